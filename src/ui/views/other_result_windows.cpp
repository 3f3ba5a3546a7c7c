/*
 * Supplies the figures for result tables that have one row per scenario option. The cost,
 * employment and land use windows answer cell by cell through ItemValue, with columns counted from
 * 1, while the residue and water pollutant windows only hand a column range and a product list to
 * their base class. The cost window's columns depend on a flag that BindColumns sets, so the
 * column count, names and units are right only after binding. RegisterOtherResultWindows puts a
 * factory for each window into the window manager.
 */
#include "ui/views/other_result_windows.h"

#include "core/context.h"
#include "core/html_writer.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "project/em_scenario.h"
#include "project/result_arrays.h"
#include "project/result_figures.h"
#include "project/scenario.h"
#include "refdata/product_collection.h"
#include "ui/framework/html_viewer.h"
#include "ui/framework/ui_text.h"
#include "ui/framework/window_manager.h"

#include <QLabel>
#include <QLayout>


namespace lirvo {

namespace {

/// Result view the windows read.
constexpr int kView = 1;

/// The energy-system columns of the cost window.
constexpr int kInvestColumn = 4;
// GetColumnName writes these two columns as plain 4 and 5, so a renumbering has to change both
// places.
constexpr int kSpecificCostColumn = 5;

/// The display currency per display unit of energy for costs; follows both
/// display choices whenever it is read.
class TCostPerEnergy : public TSimpleUnit {
 public:
  TCostPerEnergy() : TSimpleUnit(std::string(), 1, NullGUID) {}
  std::string Name() const override { return UnitCurrency().Name() + "/" + UnitEnergyForCosts().Name(); }
  // Divides the weights just as Name() joins the names: a currency weight of 2 and an energy
  // weight of 4 give 0.5. Nothing is stored, so a changed display choice takes effect on the next
  // call.
  double w() const override { return UnitCurrency().w() / UnitEnergyForCosts().w(); }
};

const TSimpleUnit& CostPerEnergyUnit() {
  // One shared instance, because callers get a reference that has to outlive the call. It can stay
  // for the whole run since it holds no display choice itself.
  static const TCostPerEnergy unit;
  return unit;
}

/// Option `opt` of the window's scenario when that is an energy-system
/// scenario; nullptr otherwise. Borrowed.
const TEMScenarioOption* BoundEMOption(const TFormResult& window, int opt) {
  // The cast also yields null when no scenario is bound. Options count from 1 with the upper end
  // included: with three options, 1 to 3 are valid, while 0 and 4 give nullptr.
  const auto* scenario = dynamic_cast<const TEMScenario*>(window.BoundScenario());
  return scenario && opt >= 1 && opt <= scenario->CountOptions() ? scenario->EMOption(opt) : nullptr;
}

}  // namespace

// ---- Costs ----------------------------------------------------------------------------

TFormResultCost::TFormResultCost() { setObjectName(QStringLiteral("FormResultCost")); }

QString TFormResultCost::GetTitle() const { return _("Kosten"); }

QString TFormResultCost::GetColumnName(int col) const {
  switch (col) {
    case 1: return _("Interne Kosten");
    case 2: return _("Externe Kosten");
    case 3: return _("Interne + Externe Kosten");
    case 4: return FIsEMScenario ? _("Investitionskosten") : QString();
    case 5: return FIsEMScenario ? _("Variable Kosten") : QString();
    default: return {};
  }
}

const TSimpleUnit& TFormResultCost::Unit() const { return UnitCurrency(); }

const TSimpleUnit& TFormResultCost::ColumnUnit(int col) const {
  // Column 5 has its own unit only while the flag is set; the other columns share the currency.
  if (col == kSpecificCostColumn && FIsEMScenario) return CostPerEnergyUnit();
  return Unit();
}

// Sets the flag that GetColumnCount, GetColumnName and ColumnUnit read. With no scenario bound the
// cast gives null, and the window falls back to three columns.
void TFormResultCost::BindColumns() { FIsEMScenario = dynamic_cast<const TEMScenario*>(BoundScenario()) != nullptr; }

// Columns 4 and 5 look up the option themselves instead of relying on the flag, so they give 0 for
// an ordinary scenario or an option out of range.
double TFormResultCost::ItemValue(int col, int opt, TScope scope) const {
  switch (col) {
    case 1: return SumInternalCosts(opt, scope, kView);
    case 2: return SumExternalCosts(opt, scope, kView);
    case 3: return TotalCosts(opt, scope, kView);
    case kInvestColumn:
      if (const TEMScenarioOption* option = BoundEMOption(*this, opt)) return option->InvestCost(scope);
      return 0;
    case kSpecificCostColumn:
      if (const TEMScenarioOption* option = BoundEMOption(*this, opt)) return option->GetSpecificCost(scope, kView);
      return 0;
    default: return 0;
  }
}

// Cost cells are reported as complete whatever the column or option.
TCompleteness TFormResultCost::ItemCompleteness(int, int) const { return TCompleteness::cpFull; }

TExplanation TFormResultCost::ExplainCell(int col, int row) const {
  TExplanation explanation;
  explanation.CellValue = CellValue(col, row);
  return explanation;
}

void TFormResultCost::Explain(int col, int row) {
  // Columns are checked against the current count, so column 4 is refused for an ordinary
  // scenario, which has three. The row number doubles as the option number in the calls below.
  if (col < 1 || col > GetColumnCount() || row < 1 || row > OptionRows() || !ShowsValues()) return;
  const TScenario* scenario = BoundScenario();
  const std::string title =
      TrFormatArgs("Erkläre Wert für '%s' bei Option '%s'; Betrachtungshorizont '%s'",
                   {GetColumnName(col).toStdString(), scenario ? scenario->GetOptionName(row) : std::string(),
                    ScopeText(Scope()).toStdString()});
  const TScope scope = Scope();
  if (col == kInvestColumn || col == kSpecificCostColumn) {
    const TEMScenarioOption* option = BoundEMOption(*this, row);
    // Nothing is opened when the row has no energy-system option, so no empty report appears.
    if (!option) return;
    ShowReport(ToQString(title), THtmlStyle::hstHeader3, [&](TQ6CustomHtmlWriter& writer) {
      if (col == kInvestColumn)
        option->EnumInvestCost(writer, false, true, scope, kView);
      else
        option->EnumVarCost(writer, false, true, scope, kView);
    });
    return;
  }
  // The internal table lists every process's annuity, fixed, variable and
  // fuel cost: the parts the internal sum adds up.
  ShowReport(ToQString(title), THtmlStyle::hstHeader3, [&](TQ6CustomHtmlWriter& writer) {
    // The two tests together cover three columns: column 1 writes only the internal table, column
    // 2 only the external one, and column 3 passes both tests and writes both.
    if (col != 2) WriteInternalCostTable(writer, row, kView);
    if (col != 1) WriteExternalCostTable(writer, row, scope, kView);
  });
}

// ---- Employment -----------------------------------------------------------------------

TFormResultEmployment::TFormResultEmployment() { setObjectName(QStringLiteral("FormResultEmployment")); }

QString TFormResultEmployment::GetTitle() const { return _("Beschäftigungseffekte"); }

QString TFormResultEmployment::GetColumnName(int col) const {
  switch (col) {
    case 1: return _("direkte Beschäftigungseffekte");
    case 2: return _("investive Beschäftigungseffekte");
    // Columns 3 and 4 share their first phrase and differ in the cost kind appended to it, so each
    // part is translated separately.
    case 3: return _("betriebliche Beschäftigungseffekte") + QLatin1Char(' ') + _("Fixe Kosten");
    case 4: return _("betriebliche Beschäftigungseffekte") + QLatin1Char(' ') + _("Variable Kosten");
    case 5: return _("Summe Beschäftigungseffekte");
    default: return {};
  }
}

const TSimpleUnit& TFormResultEmployment::Unit() const { return UnitEmployment(); }

double TFormResultEmployment::ItemValue(int col, int opt, TScope scope) const {
  // The column number is passed on as the kind of employment, so the column order here must match
  // the numbering OptionEmployment uses.
  return OptionEmployment(opt, scope, kView, col);
}

TCompleteness TFormResultEmployment::ItemCompleteness(int, int) const { return TCompleteness::cpFull; }

TExplanation TFormResultEmployment::ExplainCell(int col, int row) const {
  TExplanation explanation = ExplainEmployment(col, row, Scope(), kView);
  // Set from the table's own value, so the explanation shows the same number as the cell.
  explanation.CellValue = CellValue(col, row);
  return explanation;
}

bool TFormResultEmployment::RefreshForCurrentScenario() {
  // The base class refreshes first, so that CheckPlants sees the scenario now bound. Its answer is
  // returned unchanged, and the check runs whatever that answer is.
  const bool shown = TFormResult::RefreshForCurrentScenario();
  CheckPlants();
  return shown;
}

// Replaces the findings of the last refresh. Without a scenario the check stays empty, which
// clears FMissing and hides the line.
void TFormResultEmployment::CheckPlants() {
  const TScenario* scenario = BoundScenario();
  TEmploymentCheck check;
  if (scenario) check = CheckEmployment(scenario->CountOptions());
  FMissing = check.MissingDivisions;
  const std::vector<std::string>& withoutOutput = check.WithoutOutput;
  // The label is made on the first check and reused afterwards. MissingFactorLabel() dereferences
  // it and so needs one refresh to have run.
  if (!lblMissing) {
    lblMissing = new QLabel(this);
    lblMissing->setObjectName(QStringLiteral("lblMissingFactors"));
    lblMissing->setWordWrap(true);
    // Without a layout the label is still a child of the window, which owns it either way.
    if (layout()) layout()->addWidget(lblMissing);
  }
  QStringList divisions;
  for (int division : FMissing) divisions << ToQString(MissingEmploymentFactorNote(division));
  lblMissing->setText(divisions.join(QStringLiteral("; ")));
  lblMissing->setVisible(!FMissing.empty());

  // The message appears only when at least one plant lacks its output, and it comes after the
  // label is up to date.
  if (withoutOutput.empty()) return;
  std::string names;
  // The separator is left out before the first name: A and B become "A, B".
  for (const std::string& name : withoutOutput) names += (names.empty() ? "" : ", ") + name;
  Q6().UI().ShowMessage(TrFormat("Fehler bei Leistungsangaben\r\nProzess: %s", names), TMsgKind::Error);
}

// ---- Land use -------------------------------------------------------------------------

TFormResultOther::TFormResultOther() { setObjectName(QStringLiteral("FormResultOther")); }

QString TFormResultOther::GetTitle() const { return _("Flächeninanspruchnahme"); }

// The heading follows the chosen scope, so it has to be read again when the scope changes.
QString TFormResultOther::GetColumnName(int col) const {
  if (col != 1) return {};
  return Scope() == TScope::sc_Total ? _("total") : _("lokal");
}

const TSimpleUnit& TFormResultOther::Unit() const { return UnitArea(); }

double TFormResultOther::ItemValue(int col, int opt, TScope scope) const {
  return col == 1 ? OptionArea(opt, scope, kView) : 0;
}

TCompleteness TFormResultOther::ItemCompleteness(int, int) const { return TCompleteness::cpFull; }

TExplanation TFormResultOther::ExplainCell(int col, int row) const {
  // Other columns have no area behind them, so they get their cell value without asking
  // ExplainArea.
  if (col != 1) {
    TExplanation explanation;
    explanation.CellValue = CellValue(col, row);
    return explanation;
  }
  TExplanation explanation = ExplainArea(row, Scope(), kView);
  explanation.CellValue = CellValue(col, row);
  return explanation;
}

// ---- Residues and water pollutants ----------------------------------------------------

namespace {

// Both ends belong to the range: First 3 and Last 5 give three columns, 3, 4 and 5. A Last below
// First gives an empty list.
template <int First, int Last>
std::vector<TEI_All> IndexRange() {
  std::vector<TEI_All> columns;
  for (int ei = First; ei <= Last; ++ei) columns.push_back(static_cast<TEI_All>(ei));
  return columns;
}

}  // namespace

TFormResultResiduals::TFormResultResiduals()
    : TFormEmissionResult(TEmissionFamily::Residue, IndexRange<kEIResFirst, kEIResLast>(), true, true) {
  setObjectName(QStringLiteral("FormResultResiduals"));
}

QString TFormResultResiduals::GetTitle() const { return _("Reststoffe"); }

std::vector<TBilanzProdukt*> TFormResultResiduals::ColumnProducts() const {
  // The two member pointers must belong to the same filter, as the count of one says how far the
  // other can be read.
  return ProjectFilteredProducts(&TProductCollection::CountRes, &TProductCollection::GetFilteredRes);
}

TFormResultSewage::TFormResultSewage()
    : TFormEmissionResult(TEmissionFamily::Sewage, IndexRange<kEISewFirst, kEISewLast>(), true, true) {
  setObjectName(QStringLiteral("FormResultSewage"));
}

QString TFormResultSewage::GetTitle() const { return _("Flüssige Reststoffe"); }

std::vector<TBilanzProdukt*> TFormResultSewage::ColumnProducts() const {
  // Same scheme as for the residues, with the matching count and getter of the sewage filter.
  return ProjectFilteredProducts(&TProductCollection::CountSew, &TProductCollection::GetFilteredSew);
}

void RegisterOtherResultWindows() {
  TWindowManager& manager = WindowManager();
  // CreateOne sits inside the lambda, so registering makes no window; one is made when the manager
  // calls the factory.
  manager.SetFactory(TWindowKind::CostResult, [] { return TFormResult::CreateOne<TFormResultCost>(); });
  manager.SetFactory(TWindowKind::EmploymentResult, [] { return TFormResult::CreateOne<TFormResultEmployment>(); });
  manager.SetFactory(TWindowKind::AreaResult, [] { return TFormResult::CreateOne<TFormResultOther>(); });
  manager.SetFactory(TWindowKind::ResidualsResult, [] { return TFormResult::CreateOne<TFormResultResiduals>(); });
  manager.SetFactory(TWindowKind::SewageResult, [] { return TFormResult::CreateOne<TFormResultSewage>(); });
}

}  // namespace lirvo
