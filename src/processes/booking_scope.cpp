#include "processes/booking_scope.h"

#include "core/context.h"
#include "core/errors.h"
#include "processes/emission_results.h"

#include <bit>
#include <cmath>
#include <string>
#include <utility>

namespace lirvo {

// ---- TEmissionPlanBuilder -----------------------------------------------------------------

void TEmissionPlanBuilder::Balance(TLirvoObject* product, double value) {
  if (auto* balance = dynamic_cast<TBilanzProdukt*>(product)) FScope.FBalances.push_back({balance, value});
}

// ---- TEmissionPlan ------------------------------------------------------------------------

void TEmissionPlan::Book(TEmissionResults& results, int Opt, int ge, TScope scope, double a) const {
  // The process asked its turnover and scope of these before: they are in range.
  if (Opt < 0 || Opt > kMaxOption || ge < kFirstResultView || ge > kLastResultView ||
      (scope != TScope::sc_Local && scope != TScope::sc_Global))
    throw EQ6InternalError("TEmissionPlan.Book: option " + std::to_string(Opt) + ", view " + std::to_string(ge));
  const bool local = scope == TScope::sc_Local;
  const auto opt = static_cast<std::size_t>(Opt);
  for (const TEmissionLine& line : FLines) results.Entry(line.Index, ge).AddInRange(local, opt, a * line.Factor);
  // a·0 is 0 for every finite turnover, NaN otherwise, whatever the sign of
  // the 0. A 0 only marks an entry that has no mark yet: once every process
  // booked an entry, the later ones need not look at it again.
  const double zero = a * 0.0;
  if (FMarks->Results != &results || FMarks->Clears != results.Clears())
    *FMarks = TKnownMarks{&results, results.Clears(), {}};
  std::uint64_t& known = FMarks->Set[opt][static_cast<std::size_t>(ge - 1)];
  const std::uint64_t zeros = std::isfinite(zero) ? FZeroIndexes & ~known : FZeroIndexes;
  for (std::uint64_t rest = zeros; rest != 0; rest &= rest - 1)
    results.Entry(std::countr_zero(rest) + TEmissionResults::kFirstIndex, ge).AddInRange(local, opt, zero);
  known |= FLineIndexes | FZeroIndexes;
  for (const TBalanceLine& line : FBalances) line.Product->AddBilanz(Opt, scope, a * line.Factor, ge);
}

// ---- TBookingScope ------------------------------------------------------------------------

TBookingScope::TBookingScope(std::vector<TProzess*> processes)
    : FProcesses(std::move(processes)), FRows(FProcesses.size()) {}

TBookingRow* TBookingScope::RowOf(const TProzess& process) {
  TBookingScope* scope = Innermost();
  if (!scope || scope->FCurrent >= scope->FProcesses.size()) return nullptr;
  // Only the process being booked has its row in reach: one it asks about
  // in turn is answered the ordinary way.
  if (scope->FProcesses[scope->FCurrent] != &process) return nullptr;
  return &scope->FRows[scope->FCurrent];
}

double TBookingScope::ProductCost(TProzess& process) {
  TBookingScope* scope = Innermost();
  if (!scope) return process.GetErzeugnisKosten();
  if (const auto at = scope->FProductCosts.find(&process); at != scope->FProductCosts.end()) return at->second;
  const double cost = process.GetErzeugnisKosten();
  scope->FProductCosts.emplace(&process, cost);
  return cost;
}

TEmissionPlanBuilder TBookingScope::StartPlan(TBookingRow& row) {
  // Only the plan compiled last is kept: the process that held it compiles
  // its plan again should it book once more (the same plan, as nothing
  // edits the project meanwhile).
  if (FPlanned) FPlanned->FPlanExcludesTreated = -1;
  FPlanned = &row;
  FLines.clear();
  FBalances.clear();
  return TEmissionPlanBuilder(*this, FLines);
}

void TBookingScope::EndPlan(TBookingRow& row, const TEmissionPlanBuilder& builder, bool excludesTreated) {
  FLineIndexes = builder.FLineIndexes;
  FZeroIndexes = builder.FZeroIndexes;
  row.FPlanExcludesTreated = static_cast<std::int8_t>(excludesTreated);
}

TEmissionPlan TBookingScope::Plan() {
  TEmissionPlan plan;
  plan.FLines = FLines;
  plan.FLineIndexes = FLineIndexes;
  plan.FZeroIndexes = FZeroIndexes;
  plan.FBalances = FBalances;
  plan.FMarks = &FMarks;
  return plan;
}

}  // namespace lirvo
