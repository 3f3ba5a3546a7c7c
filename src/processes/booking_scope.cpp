#include "processes/booking_scope.h"

#include "core/context.h"

#include <utility>

namespace lirvo {

namespace {

/// The innermost booking scope of the context; nullptr outside one.
struct TBookingScopes final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Processes;
  TBookingScope* Current = nullptr;
};

TBookingScope*& CurrentBookingScope() { return Q6().Part<TBookingScopes>().Current; }

}  // namespace

TBookingScope::TBookingScope(std::vector<TProzess*> processes)
    : FProcesses(std::move(processes)), FRows(FProcesses.size()), FOuter(CurrentBookingScope()) {
  CurrentBookingScope() = this;
}

TBookingScope::~TBookingScope() { CurrentBookingScope() = FOuter; }

TBookingRow* TBookingScope::RowOf(const TProzess& process) {
  TBookingScope* scope = CurrentBookingScope();
  if (!scope || scope->FCurrent >= scope->FProcesses.size()) return nullptr;
  // Only the process being booked has its row in reach: one it asks about
  // in turn is answered the ordinary way.
  if (scope->FProcesses[scope->FCurrent] != &process) return nullptr;
  return &scope->FRows[scope->FCurrent];
}

double TBookingScope::ProductCost(TProzess& process) {
  TBookingScope* scope = CurrentBookingScope();
  if (!scope) return process.GetErzeugnisKosten();
  if (const auto at = scope->FProductCosts.find(&process); at != scope->FProductCosts.end()) return at->second;
  const double cost = process.GetErzeugnisKosten();
  scope->FProductCosts.emplace(&process, cost);
  return cost;
}

}  // namespace lirvo
