/*
 * Shows the results of a scenario as a table of options by result items, and explains a single
 * cell as an HTML report. Setup builds the controls first and then refreshes; a refresh calculates
 * the balance and Bind notes the scenario's GUID, its option count and the columns. The table's
 * callbacks then fetch each cell when asked, going through ShowsValues, so a cell stays empty
 * unless the bound scenario is still the current, computed one. Values travel in base units and
 * are scaled to the display unit only for output. The product variant remembers its columns by
 * GUID and looks the products up again on use.
 */
#include "ui/views/result_window_base.h"

#include "core/context.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/number_format.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "project/balance.h"
#include "project/result_evaluator.h"
#include "project/scenario.h"
#include "refdata/product_collection.h"
#include "ui/framework/event_tables.h"
#include "ui/framework/html_viewer.h"
#include "ui/framework/ui_text.h"
#include "ui/views/short_number_table.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QHeaderView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lirvo {

namespace {

// Completeness colours of the result cells.
const QColor kNothingBooked(0x80, 0x80, 0xFF);
const QColor kUndefinedBooked(0xFF, 0x80, 0x80);

constexpr int kValueColumnWidth = 84;

/// Shares relative to a cell that is only the rounding noise of larger
/// contributions would be arbitrary numbers.
constexpr double kNoiseRatio = 1e-12;

/// Characters of a share's text.
constexpr int kShareWidth = 12;

/// The current scenario as the collection holds it, without asking for a
/// first one (the cells ask for it at every paint). Borrowed.
const TLirvoObject* CurrentScenarioQuietly() {
  // Both the collection and its current object may be missing, so callers have to expect nullptr.
  const TLirvoCollection* scenarios = ProjectCollection(TCollectionSlot::Scenarios);
  return scenarios ? scenarios->ActObject() : nullptr;
}

int ScopeId(TScope scope) { return static_cast<int>(scope); }

// Fills two cells, the number and its percent sign, also when the share is "n/a"; a note written
// after it therefore lands in the same column on either path.
void WriteShare(TQ6HtmlTable& table, double part, double total, double gross, bool bold) {
  const std::optional<double> share = SharePercent(part, total, gross);
  if (share) {
    // Percentages read best with two decimals, whatever their size.
    std::string text = FloatToFixedWidth(kShareWidth, 2, true, *share);
    // The number comes padded to kShareWidth characters; the leading blanks go, as the cell aligns
    // to the right by itself.
    text.erase(0, text.find_first_not_of(' '));
    table.Field(text, TQ6Align::xalRight, bold);
  } else {
    table.Field("n/a", TQ6Align::xalRight, bold);  // not applicable: no share of 0
  }
  table.Field("%", TQ6Align::xalNone, bold);
}

// Ready-made markup takes precedence over the plain name and is handed on as markup.
void WriteName(TQ6HtmlTable& table, const TContribution& row) {
  if (!row.NameMarkup.empty())
    table.FieldMarkup(row.NameMarkup);
  else
    table.Field(row.Name);
}

}  // namespace

// ---- Explanations ---------------------------------------------------------------------

std::optional<double> SharePercent(double part, double total, double gross) {
  // The division below needs a finite, nonzero total, and a part that is not a number has no share
  // either.
  if (!std::isfinite(part) || !std::isfinite(total) || total == 0) return std::nullopt;
  // Contributions of 1e6 and -1e6 may leave a total of 1e-7 instead of 0. Their gross is 2e6,
  // which makes the limit 2e-6, so this total yields no share. With the default gross of 0 the
  // limit is 0 and any other nonzero total passes.
  if (std::fabs(total) <= kNoiseRatio * std::fabs(gross)) return std::nullopt;
  // Shares are signed and may exceed 100: parts of 150 and -50 in a total of 100 give 150 and -50
  // percent.
  return part * 100 / total;
}

std::vector<TBilanzProdukt*> ProjectFilteredProducts(int (TProductCollection::*count)() const,
                                                     TLirvoObject* (TProductCollection::*get)(int) const) {
  const TProductCollection* products = ProjectProducts();
  if (!products) return {};
  std::vector<TBilanzProdukt*> result;
  // Entries that are not balance products are skipped, so a position in the result need not equal
  // the index in the filtered list.
  for (int i = 0, n = (products->*count)(); i < n; ++i)
    if (auto* product = dynamic_cast<TBilanzProdukt*>((products->*get)(i))) result.push_back(product);
  return result;
}

// Multiplies amounts by the unit's factor only where they are written. The shares are taken from
// unscaled values, as the factor would cancel out.
void WriteExplanation(TQ6CustomHtmlWriter& writer, const TExplanation& explanation, const TSimpleUnit& unit) {
  const double f = unit.w();
  const double total = explanation.CellValue;
  double gross = 0;
  // Adds magnitudes, so that opposite signs do not cancel: rows of 5 and -5 give a gross of 10
  // beside a sum of 0. Undefined rows have no value to add.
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
  // Empty heading above the percent signs, which WriteShare puts in a column of their own.
  table.Field("");
  for (const TContribution& row : explanation.Rows) {
    table.NewLine();
    WriteName(table, row);
    // An undefined row has neither amount nor share; without a turnover unit it ends after the
    // blank cell.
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
      // A contribution without a factor is listed with the factor 1.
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
  // The share is measured against the cell's value, not against the sum itself. If the rows add up
  // to 150 for a cell of 200, this line reads 75 percent and so reveals the gap.
  WriteShare(table, explanation.Sum(), total, gross, true);
  table.Close();
}

// ---- TFormResult ----------------------------------------------------------------------

TFormResult::TFormResult() = default;

TFormResult::~TFormResult() = default;

// Kept out of the constructor because it calls virtual methods of the derived window, such as
// GetTitle and AddTopControls. The controls have to exist before the refresh, since Bind writes to
// the scope group and the table.
void TFormResult::Setup() {
  BuildControls();
  setWindowTitle(_("Ergebnisse") + QStringLiteral(": ") + GetTitle());
  Refresh();
}

void TFormResult::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  rgScope = new QGroupBox(_("Betrachtungshorizont"), this);
  rgScope->setObjectName(QStringLiteral("rgScope"));
  auto* scopeRow = new QHBoxLayout(rgScope);
  FScopeGroup = new QButtonGroup(this);
  // ScopeId serves as button id and as array index alike, so the three scopes must have the values
  // 0 to 2.
  for (TScope scope : {TScope::sc_Local, TScope::sc_Global, TScope::sc_Total}) {
    auto* button = new QRadioButton(ScopeText(scope), rgScope);
    FScopeButtons[static_cast<std::size_t>(ScopeId(scope))] = button;
    FScopeGroup->addButton(button, ScopeId(scope));
    scopeRow->addWidget(button);
  }
  scopeRow->addStretch(1);
  auto* topRow = new QHBoxLayout;
  topRow->addWidget(rgScope);
  // The table does not exist yet at this point, so an override must not touch Table() or Model().
  AddTopControls(*topRow);
  layout->addLayout(topRow);

  tblResult = new TShortNumberTable(this);
  tblResult->setObjectName(QStringLiteral("tblResult"));
  tblResult->SetCanInsert(false);
  tblResult->SetCanPaste(false);
  tblResult->SetCanImport(false);
  tblResult->SetCanExport(true);
  tblResult->SetHeaderLines(2);
  tblResult->OnGetCanEdit = [](int, int) { return TCanEdit::ce_ReadOnly; };
  tblResult->OnGetColType = [](int col) { return col == 0 ? TColType::ct_String : TColType::ct_Double; };
  // A heading 100 pixels wide gives a column of 116, one of 60 pixels the minimum of 84. Column 0
  // keeps the width the table passes in.
  tblResult->OnGetColWidth = [this](int col, int& width) {
    if (col == 0) return;
    // A long name ("CO2-Äquivalent") keeps to one line of the heading.
    const QFontMetrics metrics(tblResult->horizontalHeader()->font());
    width = std::max(kValueColumnWidth, metrics.horizontalAdvance(GetColumnName(col)) + 16);
  };
  tblResult->OnGetColName = [this](int col) { return ColumnHeading(col); };
  tblResult->OnGetRowName = [this](int row) { return RowName(row); };
  tblResult->OnGetCellData = [this](int col, int row, TQ6CellInfo& cell) {
    if (!ShowsValues()) {
      cell.ct = TColType::ct_String;  // no value: the results are another scenario's or not computed
      return;
    }
    // Results are stored in base units; with a unit factor of 0.001 a value of 2500 is shown as
    // 2.5.
    const double value = CellValue(col, row) * ColumnUnit(col).w();
    if (!std::isfinite(value)) {
      // An undefined result (a division without a divisor) is no number to show.
      cell.ct = TColType::ct_String;
      cell.ciName = QStringLiteral("n/a");
      return;
    }
    cell.ciFloat = value;
  };
  // Marks cells with no or only partial contributions; the name column, the heading row and other
  // states keep the table's own colour.
  tblResult->OnGetCustomColor = [this](int col, int row, QColor& colour) {
    if (col < 1 || row < 1 || !ShowsValues()) return;
    switch (CellCompleteness(col, row)) {
      case TCompleteness::cpNone: colour = kNothingBooked; break;
      case TCompleteness::cpPart: colour = kUndefinedBooked; break;
      default: break;
    }
  };
  tblResult->OnDoExplain = [this](int col, int row) { Explain(col, row); };
  tblResult->RebuildPopupMenu();
  layout->addWidget(tblResult, 1);
  resize(860, 360);  // the designed size the MDI area gives a new frame

  // idClicked reports clicks but not setChecked, so Bind can select a button without starting a
  // calculation.
  connect(FScopeGroup, &QButtonGroup::idClicked, this, [this](int id) { ScopeClicked(id); });
}

TGridModel& TFormResult::Model() const { return tblResult->Model(); }

QRadioButton& TFormResult::ScopeButton(TScope scope) const {
  return *FScopeButtons[static_cast<std::size_t>(ScopeId(scope))];
}

// Checking the button in code does not emit idClicked, hence the direct call of ScopeClicked.
void TFormResult::SetScope(TScope scope) {
  ScopeButton(scope).setChecked(true);
  ScopeClicked(ScopeId(scope));
}

void TFormResult::ScopeClicked(int id) {
  // CellValue reads this field, so it has to change before the redraw. Changing the scope alone
  // does not touch the stored results.
  FScope = static_cast<TScope>(id);
  // Every scope is booked by the balance: only results out of date need a run.
  if (GetActScenario() && Q6().CalcState() != TCalcState::ResultsComputed) CalcBalance();
  tblResult->Redraw();
}

// The local scope is named after the filter of evaluator 1 if there is one; the text serves both
// the radio buttons and the report title.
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

// Looks the scenario up by GUID at each call, so a deleted scenario yields nullptr instead of a
// dangling pointer.
TScenario* TFormResult::BoundScenario() const {
  if (FScenario.IsNull()) return nullptr;
  const TLirvoCollection* scenarios = ProjectCollection(TCollectionSlot::Scenarios);
  if (!scenarios) return nullptr;
  return dynamic_cast<TScenario*>(scenarios->GetLirvoObjectByGUID(FScenario));
}

// The option count guards against edits after the last Bind: with three rows bound and a fourth
// option added, 4 differs from 3 and the cells stay empty until the window is bound again.
bool TFormResult::ShowsValues() const {
  const TScenario* bound = BoundScenario();
  return bound && bound == CurrentScenarioQuietly() && bound->CountOptions() == FOptionRows &&
         Q6().CalcState() == TCalcState::ResultsComputed;
}

// Row 0 and column 0 hold headings and names, so items start at 1; coordinates outside never reach
// ItemValue.
double TFormResult::CellValue(int col, int row) const {
  if (col < 1 || col > GetColumnCount() || row < 1 || row > FOptionRows) return 0;
  return ItemValue(col, row, FScope);
}

// Unlike the value, the completeness does not depend on the chosen scope.
TCompleteness TFormResult::CellCompleteness(int col, int row) const {
  if (col < 1 || col > GetColumnCount() || row < 1 || row > FOptionRows) return TCompleteness::cpNone;
  return ItemCompleteness(col, row);
}

void TFormResult::Explain(int col, int row) {
  if (col < 1 || col > GetColumnCount() || row < 1 || row > FOptionRows || !ShowsValues()) return;
  switch (CellCompleteness(col, row)) {
    case TCompleteness::cpNone:
      Q6().UI().ShowMessage(Tr("Es gibt keine Beiträge, die erklärt werden müssen"));
      return;
    case TCompleteness::cpZero:
      Q6().UI().ShowMessage(Tr("Null-Werte brauchen nicht erklärt werden"));
      return;
    default: break;
  }
  // Works on a copy of its own, so sorting the rows changes nothing elsewhere.
  TExplanation explanation = ExplainCell(col, row);
  explanation.SortRows();
  const TScenario* scenario = BoundScenario();
  const std::string title =
      TrFormatArgs("Erkläre Wert für '%s' bei Option '%s'; Betrachtungshorizont '%s'",
                   {GetColumnName(col).toStdString(), scenario ? scenario->GetOptionName(row) : std::string(),
                    ScopeText(FScope).toStdString()});
  const TSimpleUnit& unit = Unit();
  // The lambda refers to locals of this call and must not be used after it returns.
  TFormHtmlViewer* report = ShowReport(ToQString(title), THtmlStyle::hstHeader3, [&](TQ6CustomHtmlWriter& writer) {
    WriteExplanation(writer, explanation, unit);
  });
  if (report) report->SetAlert(!explanation.AddsUp());
}

const TSimpleUnit& TFormResult::Unit() const { return UnitMass(); }

QString TFormResult::GetUnitLabel() const { return ToQString(Unit().BracketName()); }

const TSimpleUnit& TFormResult::ColumnUnit(int /*col*/) const { return Unit(); }

// The line break matches the two header lines set for the table: the name above, the unit below.
QString TFormResult::ColumnHeading(int col) const {
  if (col == 0) return _("Option") + QLatin1Char('\n') + GetUnitLabel();
  return GetColumnName(col) + QLatin1Char('\n') + ToQString(ColumnUnit(col).BracketName());
}

QString TFormResult::RowName(int row) const {
  const TScenario* scenario = BoundScenario();
  if (!scenario || row < 1 || row > scenario->CountOptions()) return {};
  return ToQString(scenario->GetOptionName(row));
}

// Bind runs even when the calculation fails, so the option names still appear. ShowsValues has to
// follow it because it judges the scenario just bound.
bool TFormResult::RefreshForCurrentScenario() {
  const bool computed = GetActScenario() && CalcBalance();
  Bind();
  return computed && ShowsValues();
}

void TFormResult::Bind() {
  const TScenario* scenario = GetActScenario();
  FScenario = scenario ? scenario->GetGUID() : NullGUID;
  FOptionRows = scenario ? scenario->CountOptions() : 0;
  // Must precede SetColCount below, because the number of product columns depends on the list
  // taken here.
  BindColumns();

  // The local scope exists only where result view 1 filters by location or sector.
  const bool filtered = HasResultEvaluators() && ResultEvaluator(1).HasFilter();
  // Read before setEnabled overwrites it. At the first Bind no button is checked, so the window
  // counts as not filtered before and starts with the local scope if a filter exists; later
  // refreshes keep the user's choice.
  const bool wasFiltered = rgScope->isEnabled() && FScopeGroup->checkedId() >= 0;
  FScopeButtons[0]->setText(ScopeText(TScope::sc_Local));
  rgScope->setEnabled(filtered);
  if (!filtered)
    FScope = TScope::sc_Total;
  else if (!wasFiltered)
    FScope = TScope::sc_Local;
  ScopeButton(FScope).setChecked(true);

  // One column more for the option names and one row more for the heading.
  tblResult->SetColCount(GetColumnCount() + 1);
  tblResult->SetRowLimit(FOptionRows + 1);
  Model().Reset();
}

void TFormResult::BindColumns() {}

void TFormResult::AddTopControls(QBoxLayout& /*row*/) {}

// Cells are scaled when they are painted, so a new unit needs a redraw but no calculation.
void TFormResult::UpDateUnit(const TEinheit& unit) {
  TResultWindow::UpDateUnit(unit);
  tblResult->Redraw();
}

void TFormResult::CalcStateChanged(TCalcState state) {
  TResultWindow::CalcStateChanged(state);
  // Comes after the base call, whose out-of-date mark it may have to withdraw.
  if (state == TCalcState::ResultsComputed && ShowsValues()) MarkOutOfDate(false);
  tblResult->Redraw();
}

// With a null GUID BoundScenario finds nothing, which blanks values and row names while the row
// count stays until the next Bind.
void TFormResult::ProjectReplaced() {
  TResultWindow::ProjectReplaced();
  // The scenario of another project is not this window's: no values until a refresh.
  FScenario = NullGUID;
  MarkOutOfDate(true);
  tblResult->Redraw();
}

// ---- TFormProductResult ---------------------------------------------------------------

TBilanzProdukt* TFormProductResult::Product(int i) const {
  if (i < 0 || i >= ProductCount()) return nullptr;
  const TProductCollection* products = ProjectProducts();
  if (!products) return nullptr;
  // The product may have been deleted since the last refresh; the lookup or the cast then gives
  // nullptr.
  return dynamic_cast<TBilanzProdukt*>(products->GetLirvoObjectByGUID(FProducts[static_cast<std::size_t>(i)]));
}

// Replaces the whole list; its order is the order of the product columns, and Product(i) relies on
// it.
void TFormProductResult::BindColumns() {
  FProducts.clear();
  for (const TBilanzProdukt* product : ColumnProducts()) FProducts.push_back(product->GetGUID());
}

}  // namespace lirvo
