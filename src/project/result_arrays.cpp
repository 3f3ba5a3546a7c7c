#include "project/result_arrays.h"

#include "core/errors.h"
#include "core/html_writer.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/process_collection.h"
#include "processes/process.h"
#include "processes/real_process.h"
#include "refdata/balance_products.h"
#include "refdata/emission_catalogue.h"
#include "refdata/factor_sets.h"
#include "refdata/product_collection.h"

#include <array>
#include <exception>
#include <functional>

namespace lirvo {

namespace {

/// The cost kinds that make up internal costs (the investment is not one).
constexpr std::array<TKindOfCost, 4> kInternalCostKinds{TKindOfCost::c_Annuity, TKindOfCost::c_Fixed,
                                                        TKindOfCost::c_Var, TKindOfCost::c_Fuel};

/// The emission indexes priced as external costs, in the order of the cost
/// table: air pollutants, residues, water pollutants, then the CO2
/// equivalent for all greenhouse gases.
constexpr std::array<int, 21> kExternalCostIndexes{1,  2,  3,  4,  5,  6,  7,  8,  9,  35, 36,
                                                   37, 38, 39, 40, 41, 42, 43, 44, 45, -1};

/// The products whose balance carries external costs: user-defined residues,
/// air emissions and water pollutants.
bool CarriesExternalCost(const TLirvoRootObject* object) {
  return IsProductOf(object, TProductClass::Reststoff) || IsProductOf(object, TProductClass::AirEmission) ||
         IsProductOf(object, TProductClass::Sewage);
}

/// Calls `visit` for every product of the project that carries external
/// costs, in collection order.
void ForEachCostProduct(const std::function<void(const TBilanzProdukt&)>& visit) {
  const TProductCollection* products = ProjectProducts();
  if (!products) return;
  for (int i = 0; i < products->Count(); ++i) {
    const TLirvoRootObject* object = products->GetObject(i);
    if (!CarriesExternalCost(object)) continue;
    if (const auto* product = dynamic_cast<const TBilanzProdukt*>(object)) visit(*product);
  }
}

double ProductExternalCost(const TBilanzProdukt& product, int Opt, TScope Scope, int ge) {
  return product.GetErg(Opt, Scope, ge) * product.ExtKosten();
}

/// The emission result of `ei` in `Scope` times its damage cost factor.
double IndexExternalCost(int ei, int Opt, TScope Scope, int ge) {
  const double f = ProjectActExt(ei);
  const TSchadArray& array = EmissionResults("SumExternalCosts").At(ei, ge);
  double sum = 0;
  if (Scope != TScope::sc_Global) sum += array.GetValue(TScope::sc_Local, Opt) * f;
  if (Scope != TScope::sc_Local) sum += array.GetValue(TScope::sc_Global, Opt) * f;
  return sum;
}

/// Calls `visit` (process, kind, cost) for every process of the project in
/// `Scope` (every process for sc_Total, else those whose scope in view `ge`
/// is `Scope`), in collection order, and each of `kinds` whose accumulator
/// of `Opt` is not 0: the parts a cost cell adds up and its table lists.
template <std::size_t N, typename TVisit>
void ForEachCost(int Opt, TScope Scope, int ge, const std::array<TKindOfCost, N>& kinds, TVisit visit) {
  const TProcessCollection* processes = ProjectProcesses();
  for (int i = 0; processes && i < processes->Count(); ++i) {
    const TProzess* process = processes->Process(i);
    if (!process) continue;
    if (Scope != TScope::sc_Total && process->GetScope(ge) != Scope) continue;
    for (TKindOfCost kind : kinds)
      if (const double cost = process->GetKosten(Opt, kind); cost != 0) visit(*process, kind, cost);
  }
}

/// The sum of what ForEachCost visits.
template <std::size_t N>
double SumOfCosts(int Opt, TScope Scope, int ge, const std::array<TKindOfCost, N>& kinds) {
  double sum = 0;
  ForEachCost(Opt, Scope, ge, kinds, [&sum](const TProzess&, TKindOfCost, double cost) { sum += cost; });
  return sum;
}

/// A row of three cells: name, the cost in the display currency, its name.
void CostRow(TQ6HtmlTable& table, const std::string& name, double cost) {
  table.NewLine();
  table.Field(name, TQ6Align::xalLeft);
  table.Fields(cost, UnitCurrency(), false, 9);
}

}  // namespace

// ---- Cost sums ------------------------------------------------------------------------

double SumInternalCosts(int Opt, TScope Scope, int ge) { return SumOfCosts(Opt, Scope, ge, kInternalCostKinds); }

double SumInvestCosts(int Opt, TScope Scope, int ge) {
  return SumOfCosts(Opt, Scope, ge, std::array<TKindOfCost, 1>{TKindOfCost::c_Invest});
}

double SumExternalCosts(int Opt, TScope Scope, int ge) {
  double sum = 0;
  ForEachCostProduct([&](const TBilanzProdukt& product) { sum += ProductExternalCost(product, Opt, Scope, ge); });
  for (int ei : kExternalCostIndexes) sum += IndexExternalCost(ei, Opt, Scope, ge);
  return sum;
}

// ---- Cost tables ----------------------------------------------------------------------

void WriteExternalCostTable(TQ6CustomHtmlWriter& writer, int Opt, TScope Scope, int ge) {
  TQ6HtmlTable table(writer);
  table.NewLine();  // the table opens with an empty row
  double sum = 0;
  ForEachCostProduct([&](const TBilanzProdukt& product) {
    const double cost = ProductExternalCost(product, Opt, Scope, ge);
    if (cost == 0) return;
    CostRow(table, product.GetName(), cost);
    sum += cost;
  });
  for (int ei : kExternalCostIndexes) {
    double cost = 0;
    try {
      cost = IndexExternalCost(ei, Opt, Scope, ge);
    } catch (const std::exception& e) {
      // A factor that cannot be looked up is shown in its row; the table goes on.
      table.NewLine();
      table.Field(GetEmissionName(ei), TQ6Align::xalLeft);
      table.Field(e.what());
      continue;
    }
    if (cost == 0) continue;
    CostRow(table, GetEmissionName(ei), cost);
    sum += cost;
  }
  CostRow(table, Tr("Summe"), sum);
}

void WriteInternalCostTable(TQ6CustomHtmlWriter& writer, int Opt, TScope Scope, int ge) {
  TQ6HtmlTable table(writer);
  double sum = 0;
  ForEachCost(Opt, Scope, ge, kInternalCostKinds, [&](const TProzess& process, TKindOfCost kind, double cost) {
    table.NewLine();
    table.Field(process.GetName(), TQ6Align::xalLeft);
    table.Field(CostName(kind), TQ6Align::xalLeft);
    table.Fields(cost, UnitCurrency(), false, 9);
    sum += cost;
  });
  table.NewLine();
  table.Field(Tr("Summe"), TQ6Align::xalLeft);
  table.Field(std::string());
  table.Fields(sum, UnitCurrency(), false, 9);
}

void WriteFuelCostTable(TQ6CustomHtmlWriter& writer, int Opt, TScope Scope, int ge) {
  TQ6HtmlTable table(writer);
  double sum = 0;
  constexpr std::array<TKindOfCost, 1> kFuel{TKindOfCost::c_Fuel};
  ForEachCost(Opt, Scope, ge, kFuel, [&](const TProzess& process, TKindOfCost, double cost) {
    CostRow(table, process.GetName(), cost);
    sum += cost;
  });
  CostRow(table, Tr("Summe"), sum);
}

}  // namespace lirvo
