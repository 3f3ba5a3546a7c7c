/*
 * Runs a result window: a table of options and result items, a choice of scope, and a report
 * explaining a single cell. A refresh first has the balance calculated, then binds the model to
 * the scenario, which also settles the scopes on offer. The model decides through ShowsValues
 * whether the stores still hold this scenario's results; the window derives its out-of-date mark
 * from that and has the balance rerun when a scope is chosen without them. Explain takes the
 * contributions from the model, and WriteExplanation turns them into a table with shares.
 */
#include "ui/views/results/result_window_base.h"

#include "core/context.h"
#include "core/html_writer.h"
#include "core/number_format.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/units.h"
#include "project/balance.h"
#include "project/result_evaluator.h"
#include "project/scenario.h"
#include "ui/framework/grids/table_grid.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/base/ui_text.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lirvo {

namespace {

/// Shares relative to a cell that is only the rounding noise of larger
/// contributions would be arbitrary numbers.
constexpr double kNoiseRatio = 1e-12;

/// Characters of a share's text.
constexpr int kShareWidth = 12;

// The scope's numeric value serves both as the button's id in the group and as its index in
// FScopeButtons, so the scopes have to stay numbered from 0 without gaps.
int ScopeId(TScope scope) { return static_cast<int>(scope); }

// Writes two cells on either path, the number or "n/a" and then the percent sign, so that a note
// after them stays in its column.
void WriteShare(TQ6HtmlTable& table, double part, double total, double gross, bool bold) {
  const std::optional<double> share = SharePercent(part, total, gross);
  if (share) {
    // Percentages read best with two decimals, whatever their size.
    std::string text = FloatToFixedWidth(kShareWidth, 2, true, *share);
    // The text is padded to kShareWidth; the cell's own alignment moves it to the right, so the
    // leading blanks can go.
    text.erase(0, text.find_first_not_of(' '));
    table.Field(text, TQ6Align::xalRight, bold);
  } else {
    table.Field("n/a", TQ6Align::xalRight, bold);  // not applicable: no share of 0
  }
  table.Field("%", TQ6Align::xalNone, bold);
}

// Markup takes precedence over the plain name, for names that need formatting.
void WriteName(TQ6HtmlTable& table, const TContribution& row) {
  if (!row.NameMarkup.empty())
    table.FieldMarkup(row.NameMarkup);
  else
    table.Field(row.Name);
}

}  // namespace

// ---- Explanations ---------------------------------------------------------------------

std::optional<double> SharePercent(double part, double total, double gross) {
  // A part of 50 in a total of 200 gives 25. With contributions of opposite sign a share can
  // exceed 100 or be negative: 300 and -100 make 200, hence 150 and -50.
  if (!std::isfinite(part) || !std::isfinite(total) || total == 0) return std::nullopt;
  // With a gross of 1e6 the limit is 1e-6: a total of 1e-7 left over from large amounts cancelling
  // out gets no share.
  if (std::fabs(total) <= kNoiseRatio * std::fabs(gross)) return std::nullopt;
  return part * 100 / total;
}

// Amounts arrive in base units and are multiplied by the unit's factor only when written; shares
// are formed from the base values, where that factor would cancel out anyway.
void WriteExplanation(TQ6CustomHtmlWriter& writer, const TExplanation& explanation, const TSimpleUnit& unit) {
  const double f = unit.w();
  // Shares refer to the cell's value, not to the sum of the rows. If the rows add up to 180 and
  // the cell shows 200, the sum line reads 90 %, which reveals the gap.
  const double total = explanation.CellValue;
  // Absolute values keep contributions of opposite sign from cancelling, so gross measures the
  // size of the amounts involved. Undefined rows have no amount to add.
  double gross = 0;
  for (const TContribution& row : explanation.Rows)
    if (row.Defined()) gross += std::fabs(row.Weighted());

  TQ6HtmlTable table(writer);
  table.NewLine();
  table.Field(unit.BracketName());
  table.Field(Tr("Menge"), TQ6Align::xalRight, true);
  if (explanation.WithFactors) {
    table.Field(Tr("Faktor"), TQ6Align::xalRight, true);
    table.Field(Tr("Äquiv"), TQ6Align::xalRight, true);
  }
  table.Field(Tr("Anteil"), TQ6Align::xalRight, true);
  table.Field("");
  for (const TContribution& row : explanation.Rows) {
    table.NewLine();
    WriteName(table, row);
    // An undefined contribution has neither amount nor share; its turnover is shown instead where
    // it has a unit. The turnover is not multiplied by f, as it is in its own unit.
    if (!row.Defined()) {
      table.FieldUnknown();
      table.Field("");
      if (row.TurnoverUnit.empty()) continue;
      table.Field(row.Turnover, TQ6Align::xalRight);
      table.Field(row.TurnoverUnit);
      continue;
    }
    table.Field(row.Amount * f, TQ6Align::xalRight);
    if (explanation.WithFactors) {
      // A row without a factor counts with weight 1.
      table.Field(row.Factor.value_or(1), TQ6Align::xalRight, false, 6);
      table.Field(row.Weighted() * f, TQ6Align::xalRight);
    }
    WriteShare(table, row.Weighted(), total, gross, false);
    if (!row.Note.empty()) table.Field(row.Note);
  }
  table.NewLine();
  table.Field(Tr("Summe"), TQ6Align::xalNone, true);
  if (explanation.WithFactors) {
    table.Field("");
    table.Field("");
  }
  table.Field(explanation.Sum() * f, TQ6Align::xalRight, true);
  WriteShare(table, explanation.Sum(), total, gross, true);
  table.Close();
}

// ---- TFormResult ----------------------------------------------------------------------

TFormResult::TFormResult(std::unique_ptr<TResultGridModel> model)
    : FMadeModel(std::move(model)), FModel(FMadeModel.get()) {}

TFormResult::~TFormResult() = default;

// The controls have to exist before the refresh, since Bind reads and sets the scope box and its
// buttons.
void TFormResult::Setup() {
  BuildControls();
  SetTitle(_("Ergebnisse") + QStringLiteral(": ") + GetTitle());
  Refresh();
}

void TFormResult::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  rgScope = new QGroupBox(_("Betrachtungshorizont"), this);
  rgScope->setObjectName(QStringLiteral("rgScope"));
  auto* scopeRow = new QHBoxLayout(rgScope);
  FScopeGroup = new QButtonGroup(this);
  for (TScope scope : {TScope::sc_Local, TScope::sc_Global, TScope::sc_Total}) {
    auto* button = new QRadioButton(ScopeText(scope), rgScope);
    FScopeButtons[static_cast<std::size_t>(ScopeId(scope))] = button;
    FScopeGroup->addButton(button, ScopeId(scope));
    scopeRow->addWidget(button);
  }
  scopeRow->addStretch(1);
  auto* topRow = new QHBoxLayout;
  topRow->addWidget(rgScope);
  AddTopControls(*topRow);
  layout->addLayout(topRow);

  // Hands the model over to the table and leaves FMadeModel empty, so this can run only once; from
  // here on the window reaches the model through FModel.
  tblResult = new TQ6BasicTable(std::move(FMadeModel), this);
  tblResult->setObjectName(QStringLiteral("tblResult"));
  tblResult->SetCanInsert(false);
  tblResult->SetCanImport(false);
  tblResult->SetCanExport(true);
  tblResult->SetHeaderLines(2);
  tblResult->AddExplainMenuItem([this](int col, int row) { Explain(col, row); });
  layout->addWidget(tblResult, 1);
  resize(860, 360);  // the designed size the MDI area gives a new frame

  // idClicked comes from clicks, not from setChecked. Bind can therefore check a button without
  // starting a balance run, and SetScope has to call ScopeClicked itself.
  connect(FScopeGroup, &QButtonGroup::idClicked, this, [this](int id) { ScopeClicked(id); });
}

QRadioButton& TFormResult::ScopeButton(TScope scope) const {
  return *FScopeButtons[static_cast<std::size_t>(ScopeId(scope))];
}

void TFormResult::SetScope(TScope scope) {
  ScopeButton(scope).setChecked(true);
  ScopeClicked(ScopeId(scope));
}

void TFormResult::ScopeClicked(int id) {
  // Every scope is booked by the balance: only results the stores no longer
  // hold need a run, of the window's own scenario.
  if (TScenario* own = BoundScenario(); own && !ShowsValues()) CalcBalanceOf(*own);
  FModel->SetScope(static_cast<TScope>(id));
  // Asked again after the possible run, so a run that failed leaves the window marked.
  MarkOutOfDate(!ShowsValues());
}

// The local scope takes its text from result view 1 while that has a filter, so the text changes
// with the filter; Bind therefore sets that button's text anew.
QString TFormResult::ScopeText(TScope scope) const {
  switch (scope) {
    case TScope::sc_Local:
      if (HasResultEvaluators() && ResultEvaluator(1).HasFilter())
        return ToQString(ResultEvaluator(1).ScopeText(TScope::sc_Local));
      return _("lokal");
    case TScope::sc_Global: return _("alle anderen");
    case TScope::sc_Total: break;
  }
  return _("total");
}

void TFormResult::Explain(int col, int row) {
  // Column 0 holds the option names and the data rows count from 1, so only real value cells pass.
  if (col < 1 || col > GetColumnCount() || row < 1 || row > OptionRows() || !ShowsValues()) return;
  switch (CellCompleteness(col, row)) {
    case TCompleteness::cpNone:
      Q6().UI().ShowMessage(Tr("Es gibt keine Beiträge, die erklärt werden müssen"));
      return;
    case TCompleteness::cpZero:
      Q6().UI().ShowMessage(Tr("Null-Werte brauchen nicht erklärt werden"));
      return;
    default: break;
  }
  TExplanation explanation = ExplainCell(col, row);
  explanation.SortRows();
  const TScenario* scenario = BoundScenario();
  const std::string title =
      TrFormatArgs("Erkläre Wert für '%s' bei Option '%s'; Betrachtungshorizont '%s'",
                   {GetColumnName(col).toStdString(), scenario ? scenario->GetOptionName(row) : std::string(),
                    ScopeText(Scope()).toStdString()});
  const TSimpleUnit& unit = Unit();
  TFormHtmlViewer* report = ShowReport(ToQString(title), THtmlStyle::hstHeader3, [&](TQ6CustomHtmlWriter& writer) {
    WriteExplanation(writer, explanation, unit);
  });
  // Raises the alert when the contributions do not add up to the value they are meant to explain.
  if (report) report->SetAlert(!explanation.AddsUp());
}

// The balance runs before the model is bound, so the cells find the new results at once. Without a
// current scenario no run is started, the table is bound to none and the result is false.
bool TFormResult::RefreshForCurrentScenario() {
  const bool computed = GetActScenario() && CalcBalance();
  return Refill(GetActScenario(), computed);
}

// Stays with the window's scenario even if another one is current, and falls back to the current
// one when its own is gone.
bool TFormResult::RefreshForOwnScenario() {
  TScenario* own = BoundScenario();
  if (!own) return RefreshForCurrentScenario();
  const bool computed = CalcBalanceOf(*own);
  return Refill(own, computed);
}

// Binds even after a failed run, so that rows and columns follow the scenario. True needs both a
// successful run and stores that hold this scenario's results.
bool TFormResult::Refill(TScenario* scenario, bool computed) {
  Bind(scenario);
  return computed && ShowsValues();
}

void TFormResult::Bind(TScenario* scenario) {
  // The options or the columns may have changed since: both are taken anew.
  FModel->Bind(scenario);

  // The local scope exists only where result view 1 filters by location or sector.
  const bool filtered = HasResultEvaluators() && ResultEvaluator(1).HasFilter();
  // Must be read before setEnabled below overwrites it. Before the first Bind no button is
  // checked, which counts as unfiltered although the box starts enabled.
  const bool wasFiltered = rgScope->isEnabled() && FScopeGroup->checkedId() >= 0;
  FScopeButtons[0]->setText(ScopeText(TScope::sc_Local));
  rgScope->setEnabled(filtered);
  // A filter that has just appeared switches to local, one that persists keeps the scope chosen,
  // and a missing one forces total. Someone who picks global under a filter thus keeps it over
  // refreshes until the filter goes.
  TScope scope = FModel->Scope();
  if (!filtered)
    scope = TScope::sc_Total;
  else if (!wasFiltered)
    scope = TScope::sc_Local;
  ScopeButton(scope).setChecked(true);
  FModel->SetScope(scope);
}

// Adds nothing here. BuildControls passes the row that already holds the scope box, so added
// controls come after it.
void TFormResult::AddTopControls(QBoxLayout& /*row*/) {}

const TLirvoRootObject* TFormResult::ShownScenario() const { return BoundScenario(); }

// A repaint is enough, without a new balance: the results stay in base units and are only
// displayed differently.
void TFormResult::UpDateUnit(const TEinheit& unit) {
  TResultWindow::UpDateUnit(unit);
  // The values and headings read in the display units.
  FModel->Repaint();
}

// The state passed in is ignored; what counts is whether the stores still hold this window's
// results.
void TFormResult::CalcStateChanged(TCalcState /*state*/) {
  // Another scenario made current leaves the results held for this one.
  MarkOutOfDate(!ShowsValues());
}

void TFormResult::ProjectReplaced() {
  TResultWindow::ProjectReplaced();
  // The scenario of another project is not this window's: no values until a refresh.
  FModel->Unbind();
  // Marked without asking ShowsValues, as nothing is bound any more. RefreshForOwnScenario will
  // now take the current scenario.
  MarkOutOfDate(true);
}

}  // namespace lirvo
