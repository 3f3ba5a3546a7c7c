#include "processes/booking_scope.h"

#include "core/context.h"

#include <utility>

namespace lirvo {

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

}  // namespace lirvo
