/*
 * Shows the turnover table in a window, drives its sorting and filtering, and writes the report
 * that breaks one turnover down into demands. Opening or recomputing first brings the turnovers up
 * to date, then binds the model, then sets the check marks from the model, which alone holds the
 * sort order. Popup items and heading clicks end in the same two methods, so marks and rows stay
 * in step. Whether the window counts as out of date is asked afresh at each change of the
 * calculation state, by comparing the bound scenario with the one whose turnovers are held.
 */
#include "ui/views/results/turnover_window.h"

#include "core/context.h"
#include "core/html_writer.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/units.h"
#include "processes/process.h"
#include "project/balance.h"
#include "project/result_figures.h"
#include "project/scenario.h"
#include "ui/framework/grids/table_grid.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/window_manager.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

#include <cmath>

namespace lirvo {

namespace {

/// The share of `part` in `total` in percent as text; "n/a" where a share
/// means nothing (a total of 0 or either not a number).
std::string ShareText(double part, double total) {
  if (!std::isfinite(part) || !std::isfinite(total) || total == 0) return "n/a";
  char buffer[64];
  // Nine significant digits: 1 of 3 gives 33.3333333, 1 of 4 gives 25.
  std::snprintf(buffer, sizeof buffer, "%.9g", part * 100 / total);
  return buffer;
}

// Amount and total must be in the same unit, as the share is their quotient. The percent sign gets
// a column of its own, so a row has five fields; rows written by hand must match that.
void WriteRow(TQ6HtmlTable& table, const std::string& name, double amount, const std::string& unit, double total,
              bool bold) {
  table.NewLine();
  table.Field(name, TQ6Align::xalNone, bold);
  table.Field(amount, TQ6Align::xalRight, bold, 9);
  table.Field(unit, TQ6Align::xalNone, bold);
  table.Field(ShareText(amount, total), TQ6Align::xalRight, bold);
  table.Field("%", TQ6Align::xalNone, bold);
}

}  // namespace

// ---- The window ----------------------------------------------------------------------

TFormTurnover::TFormTurnover() {
  setObjectName(QStringLiteral("FormTurnover"));
  SetTitle(_("Umsatz aller Prozesse"));
  BuildControls();
}

TFormTurnover::~TFormTurnover() = default;

void TFormTurnover::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto model = std::make_unique<TTurnoverModel>();
  // The plain pointer is taken before the move, which leaves the unique_ptr empty. It stays valid
  // as long as the table, the model's owner, lives.
  FModel = model.get();
  TblTurnover = new TQ6BasicTable(std::move(model), this);
  TblTurnover->setObjectName(QStringLiteral("TblTurnover"));
  TblTurnover->SetCanInsert(false);
  TblTurnover->SetCanImport(true);
  TblTurnover->SetCanExport(true);
  TblTurnover->SetHeaderLines(1);
  TblTurnover->AddExplainMenuItem([this](int col, int row) { Explain(col, row); });

  QMenu* sortMenu = TblTurnover->PopupMenu()->addMenu(_("Sortieren"));
  sortMenu->setObjectName(QStringLiteral("miSort"));
  const auto addSort = [&](const QString& caption, const QString& hint, const char* name, TTurnoverSort order) {
    QAction* action = sortMenu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setStatusTip(hint);
    action->setToolTip(hint);
    action->setCheckable(true);
    // The order is captured by value because the action outlives this call. The signal is
    // triggered, not toggled: setChecked does not emit it, so updating the marks in code cannot
    // start another sort.
    connect(action, &QAction::triggered, this, [this, order] { Sort(order); });
    return action;
  };
  miSortAlpha = addSort(_("nach Prozessname"), _("Umsatzliste nach Prozessname sortieren"), "miSortAlpha",
                        TTurnoverSort::Alpha);
  miSortProduct = addSort(_("nach Produktname"), _("Umsatzliste nach Produktname sortieren"), "miSortProduct",
                          TTurnoverSort::Product);
  miSortUnit = addSort(_("nach Einheit"), _("Umsatzliste nach 1. Einheit, 2. Prozessname sortieren"), "miSortUnit",
                       TTurnoverSort::Unit);
  miSortValue = addSort(_("nach Menge"), _("Umsatzliste nach 1. Einheit, 2. Menge sortieren"), "miSortValue",
                        TTurnoverSort::Value);
  miHideSmallValues = TblTurnover->PopupMenu()->addAction(_("Kleine Werte ausblenden"));
  miHideSmallValues->setObjectName(QStringLiteral("miHideSmallValues"));
  miHideSmallValues->setStatusTip(_("alle Zeilen mit Werten < 1 ausblenden"));
  miHideSmallValues->setCheckable(true);
  connect(miHideSmallValues, &QAction::triggered, this, [this](bool checked) { SetHideSmallValues(checked); });

  connect(TblTurnover->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int section) { HeadingClicked(section); });
  layout->addWidget(TblTurnover);
  resize(638, 385);
}

bool TFormTurnover::RefreshForCurrentScenario() {
  // Without a current scenario nothing is computed, and the null pointer goes on to Refill, which
  // empties the list.
  const bool computed = GetActScenario() && CalcBalance();
  return Refill(GetActScenario(), computed);
}

bool TFormTurnover::RefreshForOwnScenario() {
  TScenario* own = BoundScenario();
  // This is the path after a project change or when the bound scenario was deleted: the window
  // then moves to the current one.
  if (!own) return RefreshForCurrentScenario();
  const bool computed = CalcBalanceOf(*own);
  return Refill(own, computed);
}

bool TFormTurnover::Refill(const TScenario* scenario, bool computed) {
  // Binding happens even if the computation failed, so the rows then belong to the requested
  // scenario; the return value reports the failure.
  FModel->Bind(scenario);
  ShowSortOrder();
  return computed && ShowsValues();
}

bool TFormTurnover::Holds() const {
  const TScenario* bound = BoundScenario();
  return bound && bound == HeldTurnoverScenario() && ShowsValues();
}

const TLirvoRootObject* TFormTurnover::ShownScenario() const {
  return FModel ? BoundScenario() : nullptr;  // the caption is composed before the table exists
}

TCalcState TFormTurnover::NeededCalcState() const { return TCalcState::TurnoversComputed; }

void TFormTurnover::ShowSortOrder() {
  const TTurnoverSort order = FModel->SortOrder();
  // Each mark is set explicitly, since the actions form no exclusive group. This also restores the
  // mark when the user clicks the order already active, which Qt would otherwise leave unchecked.
  miSortAlpha->setChecked(order == TTurnoverSort::Alpha);
  miSortProduct->setChecked(order == TTurnoverSort::Product);
  miSortUnit->setChecked(order == TTurnoverSort::Unit);
  miSortValue->setChecked(order == TTurnoverSort::Value);
}

void TFormTurnover::Sort(TTurnoverSort order) {
  FModel->Sort(order);
  ShowSortOrder();
}

QAction* TFormTurnover::SortAction(TTurnoverSort order) const {
  switch (order) {
    case TTurnoverSort::Alpha: return miSortAlpha;
    case TTurnoverSort::Product: return miSortProduct;
    case TTurnoverSort::Unit: return miSortUnit;
    case TTurnoverSort::Value: break;
  }
  return miSortValue;
}

void TFormTurnover::SetHideSmallValues(bool hide) {
  // Needed for callers other than the popup item, whose mark Qt has already switched.
  miHideSmallValues->setChecked(hide);
  FModel->SetHideSmallValues(hide);
  // The filter puts the model back to name order, so the sort marks must follow.
  ShowSortOrder();
}

void TFormTurnover::HeadingClicked(int col) {
  switch (col) {
    case 0: Sort(TTurnoverSort::Alpha); break;
    case 1: Sort(TTurnoverSort::Product); break;
    case 2: Sort(TTurnoverSort::Unit); break;
    // A click on any option column gives the same order, by the turnover of option 1: column 5
    // ranks the rows just as column 3 does.
    default: Sort(TTurnoverSort::Value); break;
  }
}

void TFormTurnover::Explain(int col, int row) {
  const int opt = FModel->OptionOf(col);
  TProzess* process = RowProcess(row);
  const TScenario* scenario = BoundScenario();
  // Checked before explaining, because the demands would otherwise be read from turnovers that
  // belong to another scenario.
  if (!process || !scenario || opt == 0 || !ShowsValues()) return;
  const TTurnoverExplanation explanation = ExplainTurnover(*process, *scenario, opt);
  const double w = process->ErzeugnisEinheit().w();
  const std::string unit = process->ErzeugnisEinheitName();
  const double total = explanation.Shown;
  const std::string title = TrFormatArgs("Prozessumsatz '%s' Option '%s'",
                                         {process->GetName(), scenario->GetOptionName(opt)});
  // Set inside the callback and read after ShowReport returns, so the callback has to run within
  // that call. It stays false for a zero turnover.
  bool alert = false;
  TFormHtmlViewer* report = ShowReport(ToQString(title), THtmlStyle::hstHeader3, [&](TQ6CustomHtmlWriter& writer) {
    // Leaving here also keeps the shares below from dividing by zero.
    if (total == 0) {
      writer.WriteTextHtmlCr(THtmlStyle::hstNone, Tr("Null-Werte brauchen nicht erklärt werden"));
      return;
    }
    writer.Headline(THtmlStyle::hstHeader3, Tr("Nachfrage von"));
    TQ6HtmlTable table(writer);
    // Demands are in base units, and w turns them into the display unit. As the total is scaled
    // alike, w cancels out of the share: demand 20 of 50 with w 2 reads 40 and 40 %.
    for (const TTurnoverDemand& row : explanation.Processes) 
      WriteRow(table, row.Name, row.Demand * w, unit, total * w, false);
    WriteRow(table, Tr("Prozessnachfrage"), explanation.ProcessDemand() * w, unit, total * w, true);
    // Skipped at 0, and the next row at an allocation of exactly 1, where they would add nothing
    // to the explanation.
    if (explanation.ScenarioDemand != 0)
      WriteRow(table, Tr("Szenarionachfrage"), explanation.ScenarioDemand * w, unit, total * w, true);
    if (explanation.Allocation != 1)
      WriteRow(table, Tr("Hauptoutput"), explanation.Sum() * w, unit, total * w, true);
    alert = explanation.Alert();
    // Only a breakdown that does not add up gets these rows: the sum found, the turnover shown,
    // and the gap between them.
    if (alert) {
      WriteRow(table, Tr("Summe"), explanation.Sum() * w, unit, total * w, true);
      table.NewLine();
      table.Field(Tr("Soll"));
      table.Field(explanation.Shown * w, TQ6Align::xalRight, false, 9);
      table.Field(unit);
      // Written as a constant because this row is the total that the other shares refer to.
      table.Field("100", TQ6Align::xalRight);
      table.Field("%");
      WriteRow(table, Tr("Bilanzierte Differenz"), explanation.Difference() * w, unit, total * w, false);
    }
    table.Close();
    writer.WriteHtmlCr();
  });
  // The report may be null, in which case there is nothing to mark.
  if (report) report->SetAlert(alert);
}

void TFormTurnover::UpDateUnit(const TEinheit& unit) {
  TResultWindow::UpDateUnit(unit);
  // The turnovers read in the display units of the products.
  FModel->Repaint();
}

void TFormTurnover::CalcStateChanged(TCalcState /*state*/) {
  // Another scenario made current leaves the turnovers held for this one.
  MarkOutOfDate(!Holds());
}

void TFormTurnover::ProjectReplaced() {
  TResultWindow::ProjectReplaced();
  // Dropping the scenario makes the next recomputation fall back to the current one of the new
  // project.
  FModel->Unbind();
  MarkOutOfDate(true);
}

void RegisterTurnoverWindow() {
  WindowManager().SetFactory(TWindowKind::Turnover, []() -> std::unique_ptr<TQ6Window> {
    auto window = std::make_unique<TFormTurnover>();
    // A window that could not be filled is destroyed here, and the manager receives null.
    if (!window->Refresh()) return nullptr;
    return window;
  });
}

}  // namespace lirvo
