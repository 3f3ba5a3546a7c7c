/*
 * Specialises the common result windows for costs, employment, land use, solid residues and water
 * pollutants. The constructors hand a result model, or an index range with a product filter, to
 * the base class, which does the shared work. Two windows add behaviour of their own: the cost
 * window answers Explain with report tables, and the employment window checks the plants after
 * each refill. Registration connects a factory with each window kind.
 */
#include "ui/views/results/other_result_windows.h"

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
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/window_manager.h"

#include <QLabel>
#include <QLayout>


namespace lirvo {

namespace {

/// Result view the windows read.
constexpr int kView = 1;

}  // namespace

// ---- Costs ----------------------------------------------------------------------------

TFormResultCost::TFormResultCost() : TFormResult(std::make_unique<TCostResultModel>()) {
  setObjectName(QStringLiteral("FormResultCost"));
}

QString TFormResultCost::GetTitle() const { return _("Kosten"); }

void TFormResultCost::Explain(int col, int row) {
  // Nothing opens while the grid shows no values, since the tables would then explain figures that
  // are not on screen.
  if (col < 1 || col > GetColumnCount() || row < 1 || row > OptionRows() || !ShowsValues()) return;
  const TScenario* scenario = BoundScenario();
  const std::string title =
      TrFormatArgs("Erkläre Wert für '%s' bei Option '%s'; Betrachtungshorizont '%s'",
                   {GetColumnName(col).toStdString(), scenario ? scenario->GetOptionName(row) : std::string(),
                    ScopeText(Scope()).toStdString()});
  const TScope scope = Scope();
  // These two columns are listed by the option itself, so they are handled before the cost tables
  // and return early.
  if (col == TCostResultModel::kInvestColumn || col == TCostResultModel::kSpecificCostColumn) {
    const TEMScenarioOption* option = CostModel().EMOption(row);
    // EMOption yields null for a scenario that is not an energy system and for a row outside its
    // options; no report opens then.
    if (!option) return;
    ShowReport(ToQString(title), THtmlStyle::hstHeader3, [&](TQ6CustomHtmlWriter& writer) {
      if (col == TCostResultModel::kInvestColumn)
        option->EnumInvestCost(writer, false, true, scope, kView);
      else
        option->EnumVarCost(writer, false, true, scope, kView);
    });
    return;
  }
  // The tables list the parts the cell adds up, in the window's scope: an
  // energy system's plants book annuity, fixed, variable and fuel cost, a
  // generic scenario's processes their fuel cost alone.
  const bool energySystem = CostModel().IsEMScenario();
  ShowReport(ToQString(title), THtmlStyle::hstHeader3, [&](TQ6CustomHtmlWriter& writer) {
    // The two conditions overlap on purpose: column 1 writes the internal table, column 2 the
    // external one, and column 3 passes both tests and gets the internal table followed by the
    // external one.
    if (col != 2) {
      if (energySystem)
        WriteInternalCostTable(writer, row, scope, kView);
      else
        WriteFuelCostTable(writer, row, scope, kView);
    }
    if (col != 1) WriteExternalCostTable(writer, row, scope, kView);
  });
}

// ---- Employment -----------------------------------------------------------------------

TFormResultEmployment::TFormResultEmployment() : TFormResult(std::make_unique<TEmploymentResultModel>()) {
  setObjectName(QStringLiteral("FormResultEmployment"));
}

QString TFormResultEmployment::GetTitle() const { return _("Beschäftigungseffekte"); }

bool TFormResultEmployment::Refill(TScenario* scenario, bool computed) {
  // The base has to bind first, because CheckPlants reads the bound scenario. Its result is passed
  // on unchanged; what the check finds does not make the refill fail.
  const bool shown = TFormResult::Refill(scenario, computed);
  CheckPlants();
  return shown;
}

void TFormResultEmployment::CheckPlants() {
  const TScenario* scenario = BoundScenario();
  // Without a bound scenario the check keeps its default state, so findings of an earlier scenario
  // are cleared from FMissing and from the label.
  TEmploymentCheck check;
  if (scenario) check = CheckEmployment(scenario->CountOptions());
  FMissing = check.MissingDivisions;
  const std::vector<std::string>& withoutOutput = check.WithoutOutput;
  // The label is made on the first check and reused afterwards. MissingFactorLabel dereferences
  // this pointer, so it may be called only after a refill.
  if (!lblMissing) {
    lblMissing = new QLabel(this);
    lblMissing->setObjectName(QStringLiteral("lblMissingFactors"));
    lblMissing->setWordWrap(true);
    if (layout()) layout()->addWidget(lblMissing);
  }
  QStringList divisions;
  // FMissing is an ordered set: divisions 12 and 5 give two notes, the one for 5 first, joined by
  // "; ".
  for (int division : FMissing) divisions << ToQString(MissingEmploymentFactorNote(division));
  lblMissing->setText(divisions.join(QStringLiteral("; ")));
  lblMissing->setVisible(!FMissing.empty());

  // Missing factors stay a line in the window, whereas plants without output are reported in a
  // message on each refill that finds them.
  if (withoutOutput.empty()) return;
  std::string names;
  // The separator goes before a name once the text is no longer empty, so "A" and "B" become "A,
  // B".
  for (const std::string& name : withoutOutput) names += (names.empty() ? "" : ", ") + name;
  Q6().UI().ShowMessage(TrFormat("Fehler bei Leistungsangaben\r\nProzess: %s", names), TMsgKind::Error);
}

// ---- Land use -------------------------------------------------------------------------

TFormResultOther::TFormResultOther() : TFormResult(std::make_unique<TAreaResultModel>()) {
  setObjectName(QStringLiteral("FormResultOther"));
}

QString TFormResultOther::GetTitle() const { return _("Flächeninanspruchnahme"); }

// ---- Residues and water pollutants ----------------------------------------------------

namespace {

// Both bounds are included: First 3 and Last 5 give the columns 3, 4 and 5. A Last below First
// gives no columns.
template <int First, int Last>
std::vector<TEI_All> IndexRange() {
  std::vector<TEI_All> columns;
  for (int ei = First; ei <= Last; ++ei) columns.push_back(static_cast<TEI_All>(ei));
  return columns;
}

}  // namespace

TFormResultResiduals::TFormResultResiduals()
    : TFormEmissionResult(TEmissionFamily::Residue, IndexRange<kEIResFirst, kEIResLast>(),
                          TFilteredProducts{&TProductCollection::CountRes, &TProductCollection::GetFilteredRes}, true) {
  // The count and get functions passed above must belong to the same filter, because the product
  // list is read by running an index up to the count and handing it to the getter.
  setObjectName(QStringLiteral("FormResultResiduals"));
}

QString TFormResultResiduals::GetTitle() const { return _("Reststoffe"); }

TFormResultSewage::TFormResultSewage()
    : TFormEmissionResult(TEmissionFamily::Sewage, IndexRange<kEISewFirst, kEISewLast>(),
                          TFilteredProducts{&TProductCollection::CountSew, &TProductCollection::GetFilteredSew}, true) {
  setObjectName(QStringLiteral("FormResultSewage"));
}

QString TFormResultSewage::GetTitle() const { return _("Flüssige Reststoffe"); }

void RegisterOtherResultWindows() {
  // Only the factories are handed over here; a window is created when its factory is called.
  TWindowManager& manager = WindowManager();
  manager.SetFactory(TWindowKind::CostResult, [] { return TFormResult::CreateOne<TFormResultCost>(); });
  manager.SetFactory(TWindowKind::EmploymentResult, [] { return TFormResult::CreateOne<TFormResultEmployment>(); });
  manager.SetFactory(TWindowKind::AreaResult, [] { return TFormResult::CreateOne<TFormResultOther>(); });
  manager.SetFactory(TWindowKind::ResidualsResult, [] { return TFormResult::CreateOne<TFormResultResiduals>(); });
  manager.SetFactory(TWindowKind::SewageResult, [] { return TFormResult::CreateOne<TFormResultSewage>(); });
}

}  // namespace lirvo
