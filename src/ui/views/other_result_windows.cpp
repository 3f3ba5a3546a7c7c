#include "ui/views/other_result_windows.h"

#include "core/context.h"
#include "core/html_writer.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "project/em_scenario.h"
#include "project/result_arrays.h"
#include "project/scenario.h"
#include "refdata/factor_sets.h"
#include "refdata/nace.h"
#include "refdata/product_collection.h"
#include "ui/framework/html_viewer.h"
#include "ui/framework/ui_text.h"
#include "ui/framework/window_manager.h"

#include <QLabel>
#include <QLayout>

#include <cmath>

namespace lirvo {

namespace {

/// Result view the windows read.
constexpr int kView = 1;

/// Employment factors are given per million of currency.
constexpr double kPerMillion = 1e-6;

constexpr int kInvestItems = 5;

int Division(const TNaceCode& sector) { return sector.IsInvalid() ? 0 : sector.Division; }

double SectorFactor(const TNaceCode& sector) { return ProjectActEmploymentFactor(Division(sector)); }

/// The yearly output without reporting a plant that has none; 0 then.
double QuietYearlyOutput(const TRealProzess& plant) { return plant.JahresMenge(plant.Benutzung()); }

/// Column 1..4 of a plant's employment.
double EmploymentKind(const TPlantEmployment& e, int col) {
  switch (col) {
    case 1: return e.Direct;
    case 2: return e.Invest;
    case 3: return e.Fixed;
    case 4: return e.Var;
    default: return e.Sum();
  }
}

bool InScope(const TProzess& process, TScope scope) {
  return scope == TScope::sc_Total || process.GetScope(kView) == scope;
}

std::string MissingFactorNote(int division) { return "Missing Employment Factor for NACE " + std::to_string(division); }

/// The energy-system columns of the cost window.
constexpr int kInvestColumn = 4;
constexpr int kSpecificCostColumn = 5;

/// The display currency per display unit of energy for costs; follows both
/// display choices whenever it is read.
class TCostPerEnergy : public TSimpleUnit {
 public:
  TCostPerEnergy() : TSimpleUnit(std::string(), 1, NullGUID) {}
  std::string Name() const override { return UnitCurrency().Name() + "/" + UnitEnergyForCosts().Name(); }
  double w() const override { return UnitCurrency().w() / UnitEnergyForCosts().w(); }
};

const TSimpleUnit& CostPerEnergyUnit() {
  static const TCostPerEnergy unit;
  return unit;
}

/// Option `opt` of the window's scenario when that is an energy-system
/// scenario; nullptr otherwise. Borrowed.
const TEMScenarioOption* BoundEMOption(const TFormResult& window, int opt) {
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
  if (col == kSpecificCostColumn && FIsEMScenario) return CostPerEnergyUnit();
  return Unit();
}

void TFormResultCost::BindColumns() { FIsEMScenario = dynamic_cast<const TEMScenario*>(BoundScenario()) != nullptr; }

double TFormResultCost::ItemValue(int col, int opt, TScope scope) const {
  switch (col) {
    case 1: return SumInternalCosts(opt, scope, kView);
    case 2: return SumExternalCosts(opt, scope, kView);
    case 3: return SumInternalCosts(opt, scope, kView) + SumExternalCosts(opt, scope, kView);
    case kInvestColumn:
      if (const TEMScenarioOption* option = BoundEMOption(*this, opt)) return option->InvestCost(scope);
      return 0;
    case kSpecificCostColumn:
      if (const TEMScenarioOption* option = BoundEMOption(*this, opt)) return option->GetSpecificCost(scope, kView);
      return 0;
    default: return 0;
  }
}

TCompleteness TFormResultCost::ItemCompleteness(int, int) const { return TCompleteness::cpFull; }

TExplanation TFormResultCost::ExplainCell(int col, int row) const {
  TExplanation explanation;
  explanation.CellValue = CellValue(col, row);
  return explanation;
}

void TFormResultCost::Explain(int col, int row) {
  if (col < 1 || col > GetColumnCount() || row < 1 || row > OptionRows() || !ShowsValues()) return;
  const TScenario* scenario = BoundScenario();
  const std::string title =
      TrFormatArgs("Erkläre Wert für '%s' bei Option '%s'; Betrachtungshorizont '%s'",
                   {GetColumnName(col).toStdString(), scenario ? scenario->GetOptionName(row) : std::string(),
                    ScopeText(Scope()).toStdString()});
  const TScope scope = Scope();
  if (col == kInvestColumn || col == kSpecificCostColumn) {
    const TEMScenarioOption* option = BoundEMOption(*this, row);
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
    if (col != 2) WriteInternalCostTable(writer, row, kView);
    if (col != 1) WriteExternalCostTable(writer, row, scope, kView);
  });
}

// ---- Employment -----------------------------------------------------------------------

bool CountsForEmployment(const TProzess& process) {
  return dynamic_cast<const TRealProzess*>(&process) && process.ClassName() != "TFilter";
}

TPlantEmployment PlantEmployment(const TRealProzess& plant, double u) {
  TPlantEmployment e;
  if (u == 0) return e;
  double yearly = QuietYearlyOutput(plant);
  if (yearly == 0) yearly = 1;  // named once by the window, counted per unit output
  e.Direct = plant.GetEmployees(1) * u / yearly;
  double invest = 0;
  for (int k = 0; k < kInvestItems; ++k)
    invest += plant.GetInvest(k) * SectorFactor(plant.GetNaceInvest(k)) * kPerMillion;
  if (invest != 0) {
    // Without a lifetime the investment has nothing to be spread over.
    e.Invest = plant.Lebensdauer() > 0 ? invest * plant.ScalingValue() * u / (yearly * plant.Lebensdauer())
                                       : std::nan("");
  }
  e.Fixed = plant.ScalingValue() * plant.FixKosten() * SectorFactor(plant.NaceFix()) * kPerMillion * u / yearly;
  e.Var = plant.VarKosten() * SectorFactor(plant.NaceVar()) * kPerMillion * u;
  return e;
}

TFormResultEmployment::TFormResultEmployment() { setObjectName(QStringLiteral("FormResultEmployment")); }

QString TFormResultEmployment::GetTitle() const { return _("Beschäftigungseffekte"); }

QString TFormResultEmployment::GetColumnName(int col) const {
  switch (col) {
    case 1: return _("direkte Beschäftigungseffekte");
    case 2: return _("investive Beschäftigungseffekte");
    case 3: return _("betriebliche Beschäftigungseffekte") + QLatin1Char(' ') + _("Fixe Kosten");
    case 4: return _("betriebliche Beschäftigungseffekte") + QLatin1Char(' ') + _("Variable Kosten");
    case 5: return _("Summe Beschäftigungseffekte");
    default: return {};
  }
}

const TSimpleUnit& TFormResultEmployment::Unit() const { return UnitEmployment(); }

template <typename F>
void TFormResultEmployment::ForEachPlant(int opt, TScope scope, F visit) const {
  const TProcessCollection* processes = ProjectProcesses();
  if (!processes) return;
  processes->ForEachProcess([&](TProzess& process) {
    if (!CountsForEmployment(process) || !InScope(process, scope)) return;
    const double u = process.GetUmsatz(opt);
    if (u == 0) return;
    visit(static_cast<const TRealProzess&>(process), u);
  });
}

double TFormResultEmployment::ItemValue(int col, int opt, TScope scope) const {
  double sum = 0;
  ForEachPlant(opt, scope, [&](const TRealProzess& plant, double u) {
    sum += EmploymentKind(PlantEmployment(plant, u), col);
  });
  return sum;
}

TCompleteness TFormResultEmployment::ItemCompleteness(int, int) const { return TCompleteness::cpFull; }

TExplanation TFormResultEmployment::ExplainCell(int col, int row) const {
  TExplanation explanation;
  explanation.CellValue = CellValue(col, row);
  if (col == 5) {
    // The sum is explained by its four kinds.
    for (int kind = 1; kind <= 4; ++kind) {
      TContribution part;
      part.Name = GetColumnName(kind).toStdString();
      part.Amount = CellValue(kind, row);
      explanation.Rows.push_back(std::move(part));
    }
    return explanation;
  }
  ForEachPlant(row, Scope(), [&](const TRealProzess& plant, double u) {
    const TPlantEmployment e = PlantEmployment(plant, u);
    const auto add = [&](double amount, std::optional<TNaceCode> sector) {
      TContribution line;
      line.Name = plant.GetName();
      line.Amount = amount;
      if (sector && SectorFactor(*sector) == 0) line.Note = MissingFactorNote(Division(*sector));
      explanation.Rows.push_back(std::move(line));
    };
    switch (col) {
      case 1:
        if (plant.GetEmployees(1) != 0) add(e.Direct, std::nullopt);
        break;
      case 2: {
        double yearly = QuietYearlyOutput(plant);
        if (yearly == 0) yearly = 1;
        const double life = yearly * plant.Lebensdauer();
        for (int k = 0; k < kInvestItems; ++k) {
          const double invest = plant.ScalingValue() * plant.GetInvest(k);
          if (invest == 0) continue;
          const double share = life > 0 ? u / life : std::nan("");
          add(invest * share * SectorFactor(plant.GetNaceInvest(k)) * kPerMillion, plant.GetNaceInvest(k));
        }
        break;
      }
      case 3:
        if (plant.ScalingValue() * plant.FixKosten() != 0) add(e.Fixed, plant.NaceFix());
        break;
      case 4:
        if (plant.VarKosten() != 0) add(e.Var, plant.NaceVar());
        break;
      default: break;
    }
  });
  return explanation;
}

bool TFormResultEmployment::RefreshForCurrentScenario() {
  const bool shown = TFormResult::RefreshForCurrentScenario();
  CheckPlants();
  return shown;
}

void TFormResultEmployment::CheckPlants() {
  FMissing.clear();
  std::vector<std::string> withoutOutput;
  const TScenario* scenario = BoundScenario();
  const TProcessCollection* processes = ProjectProcesses();
  if (scenario && processes) {
    processes->ForEachProcess([&](TProzess& process) {
      if (!CountsForEmployment(process)) return;
      bool used = false;
      for (int opt = 1; opt <= scenario->CountOptions(); ++opt) used = used || process.GetUmsatz(opt) != 0;
      if (!used) return;
      const auto& plant = static_cast<const TRealProzess&>(process);
      if (QuietYearlyOutput(plant) == 0) withoutOutput.push_back(plant.GetName());
      const auto check = [&](const TNaceCode& sector, bool needed) {
        if (needed && SectorFactor(sector) == 0) FMissing.insert(Division(sector));
      };
      for (int k = 0; k < kInvestItems; ++k) check(plant.GetNaceInvest(k), plant.GetInvest(k) != 0);
      check(plant.NaceFix(), plant.ScalingValue() * plant.FixKosten() != 0);
      check(plant.NaceVar(), plant.VarKosten() != 0);
    });
  }
  if (!lblMissing) {
    lblMissing = new QLabel(this);
    lblMissing->setObjectName(QStringLiteral("lblMissingFactors"));
    lblMissing->setWordWrap(true);
    if (layout()) layout()->addWidget(lblMissing);
  }
  QStringList divisions;
  for (int division : FMissing) divisions << ToQString(MissingFactorNote(division));
  lblMissing->setText(divisions.join(QStringLiteral("; ")));
  lblMissing->setVisible(!FMissing.empty());

  if (withoutOutput.empty()) return;
  std::string names;
  for (const std::string& name : withoutOutput) names += (names.empty() ? "" : ", ") + name;
  Q6().UI().ShowMessage(TrFormat("Fehler bei Leistungsangaben\r\nProzess: %s", names), TMsgKind::Error);
}

// ---- Land use -------------------------------------------------------------------------

TFormResultOther::TFormResultOther() { setObjectName(QStringLiteral("FormResultOther")); }

QString TFormResultOther::GetTitle() const { return _("Flächeninanspruchnahme"); }

QString TFormResultOther::GetColumnName(int col) const {
  if (col != 1) return {};
  return Scope() == TScope::sc_Total ? _("total") : _("lokal");
}

const TSimpleUnit& TFormResultOther::Unit() const { return UnitArea(); }

double TFormResultOther::ItemValue(int col, int opt, TScope scope) const {
  double sum = 0;
  const TProcessCollection* processes = ProjectProcesses();
  if (col != 1 || !processes) return 0;
  processes->ForEachProcess([&](TProzess& process) {
    if (dynamic_cast<const TRealProzess*>(&process) && InScope(process, scope)) sum += process.GetArea(opt);
  });
  return sum;
}

TCompleteness TFormResultOther::ItemCompleteness(int, int) const { return TCompleteness::cpFull; }

TExplanation TFormResultOther::ExplainCell(int col, int row) const {
  TExplanation explanation;
  explanation.CellValue = CellValue(col, row);
  const TProcessCollection* processes = ProjectProcesses();
  if (col != 1 || !processes) return explanation;
  processes->ForEachProcess([&](TProzess& process) {
    if (!dynamic_cast<const TRealProzess*>(&process) || !InScope(process, Scope())) return;
    const double area = process.GetArea(row);
    if (area == 0) return;
    TContribution line;
    line.Name = process.GetName();
    line.Amount = area;
    explanation.Rows.push_back(std::move(line));
  });
  return explanation;
}

// ---- Residues and water pollutants ----------------------------------------------------

namespace {

template <int First, int Last>
std::vector<TEI_All> IndexRange() {
  std::vector<TEI_All> columns;
  for (int ei = First; ei <= Last; ++ei) columns.push_back(static_cast<TEI_All>(ei));
  return columns;
}

}  // namespace

TFormResultResiduals::TFormResultResiduals() : TFormEmissionResult(IndexRange<kEIResFirst, kEIResLast>(), true, true) {
  setObjectName(QStringLiteral("FormResultResiduals"));
}

QString TFormResultResiduals::GetTitle() const { return _("Reststoffe"); }

std::vector<TBilanzProdukt*> TFormResultResiduals::ColumnProducts() const {
  return ProjectFilteredProducts(&TProductCollection::CountRes, &TProductCollection::GetFilteredRes);
}

double TFormResultResiduals::ProductFactor(const TProzess& process, const TBilanzProdukt& product) const {
  return process.GetEFRes(&product);
}

bool TFormResultResiduals::BooksProduct(TProzess& process, const TBilanzProdukt& product) const {
  return process.GetEFRes(&product) != 0;
}

bool TFormResultResiduals::PassesOn(const TProzess& process, TEI_All ei) const { return process.GetIsHandled(ei); }

TFormResultSewage::TFormResultSewage() : TFormEmissionResult(IndexRange<kEISewFirst, kEISewLast>(), true, true) {
  setObjectName(QStringLiteral("FormResultSewage"));
}

QString TFormResultSewage::GetTitle() const { return _("Flüssige Reststoffe"); }

std::vector<TBilanzProdukt*> TFormResultSewage::ColumnProducts() const {
  return ProjectFilteredProducts(&TProductCollection::CountSew, &TProductCollection::GetFilteredSew);
}

double TFormResultSewage::ProductFactor(const TProzess& process, const TBilanzProdukt& product) const {
  return process.GetEFSew(&product);
}

bool TFormResultSewage::BooksProduct(TProzess& process, const TBilanzProdukt& product) const {
  return process.GetEFSew(&product) != 0;
}

void RegisterOtherResultWindows() {
  TWindowManager& manager = WindowManager();
  manager.SetFactory(TWindowKind::CostResult, [] { return TFormResult::CreateOne<TFormResultCost>(); });
  manager.SetFactory(TWindowKind::EmploymentResult, [] { return TFormResult::CreateOne<TFormResultEmployment>(); });
  manager.SetFactory(TWindowKind::AreaResult, [] { return TFormResult::CreateOne<TFormResultOther>(); });
  manager.SetFactory(TWindowKind::ResidualsResult, [] { return TFormResult::CreateOne<TFormResultResiduals>(); });
  manager.SetFactory(TWindowKind::SewageResult, [] { return TFormResult::CreateOne<TFormResultSewage>(); });
}

}  // namespace lirvo
