/*
 * Reads figures out of the calculated project and breaks result values down into the contributions
 * behind them. The emission, employment and land use explanations set CellValue from the result
 * and then build their rows in a separate pass, so AddsUp can compare the two; those rows stay in
 * visiting order until SortRows is called. The employment totals and explanations rest on
 * PlantEmployment and the same plant filter. The standard-demand figures run through templates
 * that take the throughput as a function, so the live model and a kept TStandardDemandRun share
 * one formula. No results are cached here: a calculation must have filled the turnovers first, and
 * KeepStandardDemand has to be called before the next one replaces them.
 */
#include "project/result_figures.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/link_lists.h"
#include "core/links.h"
#include "core/translate.h"
#include "core/units.h"
#include "processes/conversion.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "project/result_arrays.h"
#include "project/scenario.h"
#include "refdata/balance_products.h"
#include "refdata/factor_sets.h"
#include "refdata/nace.h"
#include "refdata/product_collection.h"

#include <algorithm>
#include <cmath>

namespace lirvo {

namespace {

/// Employment factors are given per million of currency.
constexpr double kPerMillion = 1e-6;

// Investment items are read with indices 0 to 4. The plant total, its explanation rows and the
// completeness check share this bound, so that they cover the same items.
constexpr int kInvestItems = 5;

// Maps an unset code to 0, so that factor lookups and the list of missing divisions treat it as
// division 0 and do not read the field of an invalid code.
int Division(const TNaceCode& sector) { return sector.IsInvalid() ? 0 : sector.Division; }

/// Calls `visit(process)` for every process of the project, in collection order.
template <typename F>
void ForEachProjectProcess(F visit) {
  // Without a process collection nothing is visited, so the sums built on this stay 0 and the row
  // lists stay empty.
  if (const TProcessCollection* processes = ProjectProcesses()) processes->ForEachProcess(visit);
}

/// True when `process` has a turnover in `opt` and lies in `scope`.
bool Contributes(const TProzess& process, int opt, TScope scope, int view) {
  // A turnover that is NaN compares unequal to 0 and therefore passes, which lets the undefined
  // contribution show up as a row.
  return process.GetUmsatz(opt) != 0 && InResultScope(process, scope, view);
}

/// A process's row: its amount, or for an amount that is not a number its turnover.
TContribution ProcessRow(const TProzess& process, double turnover, double amount) {
  TContribution row;
  row.Name = process.GetName();
  row.Amount = amount;
  // Only an undefined amount carries its turnover, scaled to the display unit: a turnover of 5000
  // with a unit factor of 0.001 is stored as 5. For a defined amount both turnover fields keep
  // their defaults.
  if (std::isnan(amount)) {
    const TPhysEinheit& unit = process.ErzeugnisEinheit();
    row.Turnover = turnover * unit.w();
    row.TurnoverUnit = unit.Name();
  }
  return row;
}

/// True when `process` books amounts of air product `product`: one of its
/// own air emissions names it.
bool EmitsAirProduct(TProzess& process, const TBilanzProdukt& product) {
  auto* real = dynamic_cast<TRealProzess*>(&process);
  if (!real || real->CountAir() == 0) return false;
  TValuedLinkList& links = real->Air();
  // Compares link targets by object identity through SameObject and stops at the first match, so a
  // product linked twice still counts once.
  for (int i = 0; i < links.Count(); ++i)
    if (SameObject(links.GetValuedLink(i)->GetLinkObject(), &product)) return true;
  return false;
}

// Air leaves the switch and reaches the final return, which also gives the function a result for a
// value outside the enumeration.
double ProductFactor(TEmissionFamily family, const TProzess& process, const TBilanzProdukt& product) {
  switch (family) {
    case TEmissionFamily::Residue: return process.GetEFRes(&product);
    case TEmissionFamily::Sewage: return process.GetEFSew(&product);
    case TEmissionFamily::Air: break;
  }
  return process.GetEFAir(&product);
}

// Air is decided by the process's own emission links, not by the factor. For the other families a
// NaN factor is unequal to 0 and so counts as booked, which is what lets ExplainProductEmission
// list it as unknown.
bool BooksProduct(TEmissionFamily family, TProzess& process, const TBilanzProdukt& product) {
  if (family == TEmissionFamily::Air) return EmitsAirProduct(process, product);
  return ProductFactor(family, process, product) != 0;
}

/// A handled residue is passed on by the process, not booked by it.
bool PassesOn(TEmissionFamily family, const TProzess& process, TEI_All ei) {
  return family == TEmissionFamily::Residue && process.GetIsHandled(ei);
}

/// The weight of emission index `ei` (1..9, 12..34) in equivalent `equivalent`.
double SubstanceWeight(TEI_All equivalent, int ei) {
  // The default branch serves eiCO2Equ, but it also catches every other index, so a new equivalent
  // needs its own case here and in ProductWeight.
  switch (equivalent) {
    case eiTOPP: return OzonePrecursorFactor(ei);
    case eiSO2Equ: return AcidEquivalentFactor(ei);
    default: return ProjectActGHP(ei);
  }
}

/// The weight of an own air emission in equivalent `equivalent`.
double ProductWeight(TEI_All equivalent, const TAirEmission& emission) {
  switch (equivalent) {
    case eiTOPP: return emission.OPP();
    case eiSO2Equ: return emission.Acd();
    default: return emission.Equ();
  }
}

/// Calls `visit(plant, u)` for every counted plant with a turnover in option
/// `opt` that lies in `scope`.
template <typename F>
void ForEachEmployingPlant(int opt, TScope scope, int view, F visit) {
  // Visitors receive a TRealProzess through a static_cast that relies on CountsForEmployment
  // having tested the type first; keep that check ahead of the cast. A turnover of 0 is skipped,
  // while NaN is passed on.
  ForEachProjectProcess([&](TProzess& process) {
    if (!CountsForEmployment(process) || !InResultScope(process, scope, view)) return;
    const double u = process.GetUmsatz(opt);
    if (u == 0) return;
    visit(static_cast<const TRealProzess&>(process), u);
  });
}

/// The rows of one plant in the explanation of employment kind `kind` (1..4).
void AddEmploymentRows(TExplanation& explanation, const TRealProzess& plant, double u, int kind) {
  const TPlantEmployment e = PlantEmployment(plant, u);
  // Appends one row and adds a note when the sector's factor is 0. Such a row has amount 0 but is
  // listed all the same, because the note tells why the cost yields no employment. Direct
  // employment passes no sector and so gets no note.
  const auto add = [&](double amount, std::optional<TNaceCode> sector) {
    TContribution line;
    line.Name = plant.GetName();
    line.Amount = amount;
    if (sector && SectorEmploymentFactor(*sector) == 0) line.Note = MissingEmploymentFactorNote(Division(*sector));
    explanation.Rows.push_back(std::move(line));
  };
  switch (kind) {
    case 1:
      if (plant.GetEmployees(1) != 0) add(e.Direct, std::nullopt);
      break;
    case 2: {
      // The output over the plant's whole life, across which an investment is spread. With a
      // yearly output of 1000 and a lifetime of 20 it is 20000, so a turnover of 500 carries a
      // share of 0.025; an item of 2,000,000 with factor 10 then gives 2,000,000 × 0.025 × 10 ×
      // 1e-6 = 0.5.
      const double life = EmploymentYearlyOutput(plant) * plant.Lebensdauer();
      for (int k = 0; k < kInvestItems; ++k) {
        const double invest = plant.ScalingValue() * plant.GetInvest(k);
        // Tests the cost and not the resulting amount, so an item whose sector lacks a factor
        // still gets its row and note. One plant can thus have several rows with the same name.
        if (invest == 0) continue;
        // Without a positive life output the share is NaN, which makes the row undefined; Sum then
        // skips it.
        const double share = life > 0 ? u / life : std::nan("");
        add(invest * share * SectorEmploymentFactor(plant.GetNaceInvest(k)) * kPerMillion, plant.GetNaceInvest(k));
      }
      break;
    }
    case 3:
      // As with the investment items, the cost decides whether there is a row, since e.Fixed would
      // also be 0 when only the factor is missing.
      if (plant.ScalingValue() * plant.FixKosten() != 0) add(e.Fixed, plant.NaceFix());
      break;
    case 4:
      if (plant.VarKosten() != 0) add(e.Var, plant.NaceVar());
      break;
    default: break;
  }
}

}  // namespace

// ---- Explanations -------------------------------------------------------------------------

bool TContribution::Defined() const { return std::isfinite(Weighted()); }

// Skips rows that are not finite, because a single NaN would otherwise turn the whole sum into
// NaN.
double TExplanation::Sum() const {
  double sum = 0;
  for (const TContribution& row : Rows)
    if (row.Defined()) sum += row.Weighted();
  return sum;
}

// The tolerance scales with the value: for 200 and a tolerance of 0.001 the rows may be off by
// 0.2. For a value of 0 only an exact match passes, and a value that is NaN or infinite does not
// add up.
bool TExplanation::AddsUp(double tolerance) const {
  const double difference = std::fabs(CellValue - Sum());
  if (!std::isfinite(difference)) return false;
  return difference == 0 || difference <= tolerance * std::fabs(CellValue);
}

bool TExplanation::AddsUp() const { return AddsUp(Q6().CalcEps); }

void TExplanation::SortRows() {
  // Definedness is compared before size because NaN would break the strict ordering the sort
  // requires. Two undefined rows compare as equivalent, and the stable sort keeps them in their
  // order: 3, NaN, 7 becomes 7, 3, NaN.
  std::stable_sort(Rows.begin(), Rows.end(), [](const TContribution& a, const TContribution& b) {
    if (a.Defined() != b.Defined()) return a.Defined();
    return a.Defined() && a.Weighted() > b.Weighted();
  });
}

bool InResultScope(const TProzess& process, TScope scope, int view) {
  return scope == TScope::sc_Total || process.GetScope(view) == scope;
}

// ---- Emissions ----------------------------------------------------------------------------

TExplanation ExplainEmission(TEmissionFamily family, TEI_All ei, int opt, TScope scope, int view) {
  TExplanation explanation;
  // The value comes from the stored emission results, while the rows below are computed afresh
  // from turnover and factor, so a gap between the two becomes visible in AddsUp.
  explanation.CellValue = EmissionResults("ExplainEmission").At(ei, view).GetValue(scope, opt);
  ForEachProjectProcess([&](TProzess& process) {
    if (!Contributes(process, opt, scope, view)) return;
    const double turnover = process.GetUmsatz(opt);
    const double amount = turnover * process.GetEF(ei);
    // NaN is not equal to 0, so an undefined amount stays in the list and ProcessRow attaches its
    // turnover.
    if (amount == 0 || PassesOn(family, process, ei)) return;
    explanation.Rows.push_back(ProcessRow(process, turnover, amount));
  });
  return explanation;
}

TExplanation ExplainProductEmission(TEmissionFamily family, const TBilanzProdukt& product, int opt, TScope scope,
                                    int view, bool listUnknown) {
  TExplanation explanation;
  explanation.CellValue = product.GetErg(opt, scope, view);
  ForEachProjectProcess([&](TProzess& process) {
    if (!Contributes(process, opt, scope, view) || !BooksProduct(family, process, product)) return;
    const double turnover = process.GetUmsatz(opt);
    const double amount = turnover * ProductFactor(family, process, product);
    // Here an undefined amount is optional: with a turnover of 10 and a NaN factor the process
    // appears only when listUnknown is set. Leaving it out does not change Sum, which ignores
    // undefined rows.
    if (amount == 0 || (std::isnan(amount) && !listUnknown)) return;
    explanation.Rows.push_back(ProcessRow(process, turnover, amount));
  });
  return explanation;
}

TExplanation ExplainEquivalent(TEI_All ei, int opt, TScope scope, int view) {
  TExplanation explanation;
  explanation.WithFactors = true;
  const TEmissionResults& results = EmissionResults("ExplainEquivalent");
  explanation.CellValue = results.At(ei, view).GetValue(scope, opt);
  // Builds the row of one emission index from results already totalled over the processes, so this
  // explanation names substances and not plants.
  const auto addSubstance = [&](int index) {
    const double amount = results.At(index, view).GetValue(scope, opt);
    const double weight = SubstanceWeight(ei, index);
    // A greenhouse gas is listed with its result even when the factor set weighs it 0.
    const bool listedWithoutWeight = ei == eiCO2Equ && IsGhgIndex(index);
    // An amount of 50 with weight 0 is dropped for TOPP or SO2 equivalents, but kept for the CO2
    // equivalent when the index is a greenhouse gas; its row then adds 0 to the sum.
    if (amount == 0 || (weight == 0 && !listedWithoutWeight)) return;
    TContribution row;
    row.NameMarkup = EmissionHtmlName(index);
    row.Amount = amount;
    row.Factor = weight;
    explanation.Rows.push_back(std::move(row));
  };
  for (int index = kEIFixFirst; index <= kEIFixLast; ++index) addSubstance(index);
  for (int index = kEIGhgFirst; index <= kEIGhgLast; ++index) addSubstance(index);

  // The project's own air emissions count with their weights; one whose
  // weight is not a number adds nothing to the equivalent, so it is left out.
  const TProductCollection* products = ProjectProducts();
  // Without a product collection there are no own emissions to add, and the rows of the fixed
  // indices are already complete.
  if (!products) return explanation;
  const auto addProduct = [&](TLirvoObject* object) {
    const auto* emission = dynamic_cast<const TAirEmission*>(object);
    if (!emission) return;
    const double amount = emission->GetErg(opt, scope, view);
    const double weight = ProductWeight(ei, *emission);
    if (amount == 0 || weight == 0 || std::isnan(weight)) return;
    TContribution row;
    row.Name = emission->GetName();
    row.Amount = amount;
    row.Factor = weight;
    explanation.Rows.push_back(std::move(row));
  };
  // Own greenhouse gases are visited for each equivalent, since they can also carry an OPP or Acd
  // weight; addProduct drops those whose weight is 0.
  for (int i = 0; i < products->CountGHG(); ++i) addProduct(products->GetFilteredGHG(i));
  // Own air emissions outside the greenhouse gases have no CO2 weight.
  if (ei != eiCO2Equ)
    for (int i = 0; i < products->CountAir(); ++i) addProduct(products->GetFilteredAir(i));
  return explanation;
}

// ---- Costs --------------------------------------------------------------------------------

double TotalCosts(int opt, TScope scope, int view) {
  return SumInternalCosts(opt, scope, view) + SumExternalCosts(opt, scope, view);
}

// ---- Employment ---------------------------------------------------------------------------

double TPlantEmployment::Kind(int kind) const {
  switch (kind) {
    case 1: return Direct;
    case 2: return Invest;
    case 3: return Fixed;
    case 4: return Var;
    default: return Sum();
  }
}

TPlantEmployment& TPlantEmployment::operator+=(const TPlantEmployment& other) {
  Direct += other.Direct;
  Invest += other.Invest;
  Fixed += other.Fixed;
  Var += other.Var;
  return *this;
}

bool CountsForEmployment(const TProzess& process) {
  // The type is tested by cast, the exclusion by class name. The static_casts to TRealProzess in
  // the employment code depend on the first half of this condition.
  return dynamic_cast<const TRealProzess*>(&process) && process.ClassName() != "TFilter";
}

double EmploymentYearlyOutput(const TRealProzess& plant) {
  const double yearly = plant.JahresMenge(plant.Benutzung());
  // Replacing 0 by 1 keeps the divisions by yearly output finite: 4 employees and a turnover of 3
  // give 12. Such plants are found by testing JahresMenge directly, as CheckEmployment does,
  // because the replacement hides them here.
  return yearly == 0 ? 1 : yearly;
}

double SectorEmploymentFactor(const TNaceCode& sector) { return ProjectActEmploymentFactor(Division(sector)); }

TPlantEmployment PlantEmployment(const TRealProzess& plant, double u) {
  TPlantEmployment e;
  // An unused plant yields zeros in each kind, even one without a lifetime whose investive part
  // would otherwise be NaN.
  if (u == 0) return e;
  const double yearly = EmploymentYearlyOutput(plant);
  // Employees are shared out by the part of the yearly output that is used: 40 employees, a yearly
  // output of 1000 and a turnover of 250 give 10.
  e.Direct = plant.GetEmployees(1) * u / yearly;
  double invest = 0;
  for (int k = 0; k < kInvestItems; ++k)
    invest += plant.GetInvest(k) * SectorEmploymentFactor(plant.GetNaceInvest(k)) * kPerMillion;
  // A missing lifetime matters only if some investment has an employment effect. When the costs or
  // factors make the sum 0, Invest stays 0 and not NaN.
  if (invest != 0) {
    // Without a lifetime the investment has nothing to be spread over.
    e.Invest = plant.Lebensdauer() > 0 ? invest * plant.ScalingValue() * u / (yearly * plant.Lebensdauer())
                                       : std::nan("");
  }
  e.Fixed = plant.ScalingValue() * plant.FixKosten() * SectorEmploymentFactor(plant.NaceFix()) * kPerMillion * u /
            yearly;
  // Variable cost is multiplied by the turnover directly, without dividing by yearly output as the
  // fixed cost needs: a cost of 200 with factor 10 and a turnover of 1000 gives 200 × 10 × 1e-6 ×
  // 1000 = 2.
  e.Var = plant.VarKosten() * SectorEmploymentFactor(plant.NaceVar()) * kPerMillion * u;
  return e;
}

// One plant with an undefined part of the requested kind makes the whole result NaN, because
// nothing is filtered out while adding.
double OptionEmployment(int opt, TScope scope, int view, int kind) {
  double sum = 0;
  ForEachEmployingPlant(opt, scope, view,
                        [&](const TRealProzess& plant, double u) { sum += PlantEmployment(plant, u).Kind(kind); });
  return sum;
}

std::string EmploymentKindName(int kind) {
  switch (kind) {
    case 1: return Tr("direkte Beschäftigungseffekte");
    case 2: return Tr("investive Beschäftigungseffekte");
    case 3: return Tr("betriebliche Beschäftigungseffekte") + " " + Tr("Fixe Kosten");
    case 4: return Tr("betriebliche Beschäftigungseffekte") + " " + Tr("Variable Kosten");
    default: return Tr("Summe Beschäftigungseffekte");
  }
}

TExplanation ExplainEmployment(int kind, int opt, TScope scope, int view) {
  TExplanation explanation;
  // Taken from OptionEmployment, which visits the same plants as the rows below, so the value and
  // its rows share one selection.
  explanation.CellValue = OptionEmployment(opt, scope, view, kind);
  if (kind < 1 || kind > 4) {
    // The sum is explained by its four kinds.
    for (int part = 1; part <= 4; ++part) {
      TContribution row;
      row.Name = EmploymentKindName(part);
      // Each kind takes its own pass over the processes. If one kind is NaN its row is undefined,
      // and the total is NaN as well.
      row.Amount = OptionEmployment(opt, scope, view, part);
      explanation.Rows.push_back(std::move(row));
    }
    return explanation;
  }
  ForEachEmployingPlant(opt, scope, view,
                        [&](const TRealProzess& plant, double u) { AddEmploymentRows(explanation, plant, u, kind); });
  return explanation;
}

TEmploymentCheck CheckEmployment(int options) {
  TEmploymentCheck check;
  ForEachProjectProcess([&](TProzess& process) {
    if (!CountsForEmployment(process)) return;
    bool used = false;
    // One option with a turnover is enough for the plant to be checked. Scope plays no part, so
    // the findings hold for the project as a whole.
    for (int opt = 1; opt <= options; ++opt) used = used || process.GetUmsatz(opt) != 0;
    if (!used) return;
    const auto& plant = static_cast<const TRealProzess&>(process);
    // Asks JahresMenge itself, since EmploymentYearlyOutput would return 1 and hide the missing
    // output.
    if (plant.JahresMenge(plant.Benutzung()) == 0) check.WithoutOutput.push_back(plant.GetName());
    // Records a division only when a cost actually depends on it. The set keeps a division once,
    // however many plants or items lack its factor.
    const auto note = [&](const TNaceCode& sector, bool needed) {
      if (needed && SectorEmploymentFactor(sector) == 0) check.MissingDivisions.insert(Division(sector));
    };
    for (int k = 0; k < kInvestItems; ++k) note(plant.GetNaceInvest(k), plant.GetInvest(k) != 0);
    note(plant.NaceFix(), plant.ScalingValue() * plant.FixKosten() != 0);
    note(plant.NaceVar(), plant.VarKosten() != 0);
  });
  return check;
}

std::string MissingEmploymentFactorNote(int division) {
  return "Missing Employment Factor for NACE " + std::to_string(division);
}

// ---- Land use -----------------------------------------------------------------------------

double OptionArea(int opt, TScope scope, int view) {
  double sum = 0;
  ForEachProjectProcess([&](TProzess& process) {
    // Restricted to real processes but not to a turnover; an unused process contributes whatever
    // GetArea returns for the option.
    if (dynamic_cast<const TRealProzess*>(&process) && InResultScope(process, scope, view)) sum += process.GetArea(opt);
  });
  return sum;
}

TExplanation ExplainArea(int opt, TScope scope, int view) {
  TExplanation explanation;
  explanation.CellValue = OptionArea(opt, scope, view);
  ForEachProjectProcess([&](TProzess& process) {
    if (!dynamic_cast<const TRealProzess*>(&process) || !InResultScope(process, scope, view)) return;
    const double area = process.GetArea(opt);
    // Uses the same selection as OptionArea, and leaving out areas of 0 does not change the sum.
    if (area == 0) return;
    TContribution line;
    line.Name = process.GetName();
    line.Amount = area;
    explanation.Rows.push_back(std::move(line));
  });
  return explanation;
}

// ---- Turnovers ----------------------------------------------------------------------------

double TurnoverLoad(const TProzess& process) {
  const auto* real = dynamic_cast<const TRealProzess*>(&process);
  // The cast result is tested before IsVehicle is called, so a process that is not a real one
  // falls through to 1.
  return real && real->IsVehicle() ? process.GetBeladung() : 1.0;
}

double ShownTurnover(const TProzess& process, int opt, double w) {
  // A turnover of 100 with a display factor of 0.001 and a load of 1.5 is shown as 0.15.
  return process.GetUmsatz(opt) * w * TurnoverLoad(process);
}

std::vector<double> OptionTurnovers(const TProzess& process, int options) {
  std::vector<double> turnovers;
  // Options count from 1 but the vector from 0, so option 1 is found at index 0.
  for (int opt = 1; opt <= options; ++opt) turnovers.push_back(process.GetUmsatz(opt));
  return turnovers;
}

bool IsListedTurnover(const std::vector<double>& turnovers, double w, double minValue) {
  // The limit is exclusive and the sign is ignored: with factor 0.001 and a limit of 5, a turnover
  // of 5000 is not listed while -6000 is. NaN fails the comparison and does not list a process.
  return std::any_of(turnovers.begin(), turnovers.end(),
                     [&](double turnover) { return std::fabs(turnover * w) > minValue; });
}

double TTurnoverExplanation::ProcessDemand() const {
  double sum = 0;
  for (const TTurnoverDemand& row : Processes) sum += row.Demand;
  return sum;
}

bool TTurnoverExplanation::Alert(double tolerance) const {
  // Demands of 199 against a turnover of 200 with load 1 give 0.005. For a turnover of 0 the
  // division yields NaN or infinity, so the alert is raised for any finite tolerance.
  const double relative = std::fabs(Difference()) / std::fabs(Turnover);
  return std::isnan(relative) || relative > tolerance;
}

bool TTurnoverExplanation::Alert() const { return Alert(Q6().CalcEps); }

namespace {

/// What `customer` sent `process` in option `opt`: its demand for its whole
/// turnover, less the share of it that `option` booked on the customer
/// without a push (what a line carries for an energy system reaches none of
/// its suppliers).
double SentDemand(TProzess& customer, const TProzess& process, const TScenarioOption* option, int opt) {
  const double demand = customer.NachfrageBei(&process, opt);
  // The option is asked only if it exists and there is a demand to reduce.
  const double unpushed = option && demand != 0 ? option->UnpushedTurnover(customer) : 0;
  // Returning early also avoids dividing by the turnover of a customer that has none.
  if (unpushed == 0) return demand;
  // Scales the demand down to the pushed part: a demand of 100 from a customer with turnover 50,
  // of which 10 was unpushed, becomes 100 × (1 - 10 / 50) = 80.
  return demand * (1 - unpushed / customer.GetUmsatz(opt));
}

}  // namespace

TTurnoverExplanation ExplainTurnover(TProzess& process, const TScenario& scenario, int opt) {
  TTurnoverExplanation explanation;
  explanation.Turnover = process.GetUmsatz(opt);
  explanation.Load = TurnoverLoad(process);
  explanation.Shown = explanation.Turnover * explanation.Load;
  // The option may be null; the scenario figures then keep their default of 0, and SentDemand
  // returns the full demand.
  const TScenarioOption* option = scenario.GetOption(opt);
  ForEachProjectProcess([&](TProzess& other) {
    const double demand = SentDemand(other, process, option, opt);
    if (demand != 0) explanation.Processes.push_back({other.GetName(), demand});
  });
  std::stable_sort(explanation.Processes.begin(), explanation.Processes.end(),
                   [](const TTurnoverDemand& a, const TTurnoverDemand& b) { return a.Demand > b.Demand; });
  if (option) {
    explanation.ScenarioDemand = option->NachfrageBei(&process);
    explanation.ScenarioUnallocated = option->UnallocatedTurnover(process);
  }
  // Only a conversion has an allocation factor to ask for; for other processes the default of 1
  // lets the demands count in full.
  if (const auto* conversion = dynamic_cast<const TUmwandlung*>(&process))
    explanation.Allocation = conversion->AllocationFactor();
  return explanation;
}

// ---- One standard demand ------------------------------------------------------------------

namespace {

/// A throughput that is not a number counts as one.
bool HasThroughput(double value) { return !(value == 0); }

/// The throughput `of(process)` gives (HasThroughput) for the figures below:
/// the one the model holds now, or one a run kept.
template <typename Throughput>
TPlantEmployment EmploymentOf(Throughput of) {
  TPlantEmployment sum;
  ForEachProjectProcess([&](TProzess& process) {
    if (!CountsForEmployment(process)) return;
    const double throughput = of(process);
    if (!HasThroughput(throughput)) return;
    const auto& plant = static_cast<const TRealProzess&>(process);
    // Called for its report alone, with the result discarded. PlantEmployment works with
    // EmploymentYearlyOutput, which reports nothing, so removing this line would silence the
    // message.
    if (plant.JahresMenge(plant.Benutzung()) == 0) (void)plant.MengeProJahr();  // reports the plant
    sum += PlantEmployment(plant, throughput);
  });
  return sum;
}

template <typename Throughput>
double AreaOf(Throughput of) {
  double area = 0;
  ForEachProjectProcess([&](TProzess& process) {
    const auto* real = dynamic_cast<const TRealProzess*>(&process);
    const double throughput = of(process);
    if (!real || !HasThroughput(throughput)) return;
    // A throughput of 2, a scaling value of 3, an area per size of 400 and a yearly output of 1000
    // give 2 × 1200 / 1000 = 2.4.
    area += throughput * (real->ScalingValue() * real->Flaeche()) / real->MengeProJahr();
  });
  return area;
}

template <typename Throughput>
double EmissionOf(TEI_All ei, const TQ6Location* location, Throughput of) {
  double sum = 0;
  ForEachProjectProcess([&](TProzess& process) {
    const double throughput = of(process);
    // Unlike employment and land use, the emission is not limited to real processes; throughput
    // and location alone decide.
    if (!HasThroughput(throughput) || !process.MatchesLocation(location)) return;
    sum += throughput * process.GetEF(ei);
  });
  return sum;
}

// Reads the model's present state, so the functions without a run argument give the figures of
// whichever calculation was last done.
double HeldThroughput(const TProzess& process) { return process.UmgesMenge(); }

}  // namespace

TPlantEmployment StandardDemandEmployment() { return EmploymentOf(HeldThroughput); }

double StandardDemandArea() { return AreaOf(HeldThroughput); }

double StandardDemandEmission(TEI_All ei, const TQ6Location* location) {
  return EmissionOf(ei, location, HeldThroughput);
}

TStandardDemandRun KeepStandardDemand() {
  TStandardDemandRun run;
  ForEachProjectProcess([&](TProzess& process) {
    const TStandardDemandRun::TProcessFigures figures{process.UmgesMenge(), process.GetUmsatz(0)};
    // Entries with neither figure are not stored, which matches the lookups returning 0 for an
    // unknown GUID. NaN counts as a figure and is kept.
    if (HasThroughput(figures.Throughput) || HasThroughput(figures.Turnover))
      run.Processes.emplace(process.GetGUID(), figures);
  });
  if (const TProductCollection* products = ProjectProducts())
    for (int i = 0; i < products->Count(); ++i) {
      const auto* resource = dynamic_cast<const TRessource*>(products->GetObject(i));
      if (!resource) continue;
      std::array<double, kRessourceUmsatzCount> turnovers{};
      // The loop index is cast to TRessourceUmsatz and ResourceTurnover casts back, so the
      // enumerators must run from 0 without gaps up to kRessourceUmsatzCount.
      for (std::size_t k = 0; k < turnovers.size(); ++k)
        turnovers[k] = resource->GetUmsatz(TScope::sc_Total, static_cast<TRessourceUmsatz>(k), 0, 1);
      if (std::any_of(turnovers.begin(), turnovers.end(), HasThroughput))
        run.Resources.emplace(resource->GetGUID(), turnovers);
    }
  return run;
}

double TStandardDemandRun::Throughput(const TProzess& process) const {
  const auto found = Processes.find(process.GetGUID());
  return found == Processes.end() ? 0 : found->second.Throughput;
}

double TStandardDemandRun::Turnover(const TProzess& process) const {
  const auto found = Processes.find(process.GetGUID());
  return found == Processes.end() ? 0 : found->second.Turnover;
}

double TStandardDemandRun::ResourceTurnover(const TLirvoRootObject& resource, TRessourceUmsatz kind) const {
  const auto found = Resources.find(resource.GetGUID());
  // An unknown resource gives 0, whereas a kind outside the array makes at() throw
  // std::out_of_range.
  return found == Resources.end() ? 0 : found->second.at(static_cast<std::size_t>(kind));
}

TPlantEmployment StandardDemandEmployment(const TStandardDemandRun& run) {
  // The pass goes over the current collection: a process removed since the run adds nothing, and
  // one added since has throughput 0 and is skipped.
  return EmploymentOf([&](const TProzess& process) { return run.Throughput(process); });
}

double StandardDemandArea(const TStandardDemandRun& run) {
  return AreaOf([&](const TProzess& process) { return run.Throughput(process); });
}

double StandardDemandEmission(TEI_All ei, const TQ6Location* location, const TStandardDemandRun& run) {
  return EmissionOf(ei, location, [&](const TProzess& process) { return run.Throughput(process); });
}

double TStandardResources::Of(TRessourceUmsatz sum, TRessourceKind kind) const {
  // The kind serves as the array index, and at() throws for one beyond the three slots.
  const auto k = static_cast<std::size_t>(kind);
  switch (sum) {
    case TRessourceUmsatz::tru_KEA: return KEA.at(k);
    case TRessourceUmsatz::tru_KEV: return KEV.at(k);
    case TRessourceUmsatz::tru_Material: return KSA.at(k);
    default: throw EQ6InternalError("TStandardResources.Of");
  }
}

TStandardResources StandardDemandResources() {
  TStandardResources sums;
  const TProductCollection* products = ProjectProducts();
  if (!products) return sums;
  for (int i = 0; i < products->Count(); ++i) {
    const auto* resource = dynamic_cast<const TRessource*>(products->GetObject(i));
    if (!resource) continue;
    // Each resource adds to a single slot, that of its kind, in each of the three arrays.
    const auto kind = static_cast<std::size_t>(resource->Kind());
    sums.KEA.at(kind) += resource->GetUmsatz(TScope::sc_Total, TRessourceUmsatz::tru_KEA, 0, 1);
    sums.KEV.at(kind) += resource->GetUmsatz(TScope::sc_Total, TRessourceUmsatz::tru_KEV, 0, 1);
    sums.KSA.at(kind) += resource->GetUmsatz(TScope::sc_Total, TRessourceUmsatz::tru_Material, 0, 1);
  }
  return sums;
}

}  // namespace lirvo
