/// What the results step asks of each process again in every option and
/// view, kept for the length of the step.
#ifndef PROCESSES_BOOKING_SCOPE_H
#define PROCESSES_BOOKING_SCOPE_H

#include "core/context.h"
#include "processes/process.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace lirvo {

/// The answers a process gave while booking in a booking scope: the three
/// equivalent emission factors and the factors of the residue lines, whether
/// each residue line is treated, and its scope in each result view. Each is
/// asked on first need and kept.
class TBookingRow {
 public:
  /// The emission factor `ei`, an equivalent (eiTOPP, eiSO2Equ, eiCO2Equ) or
  /// a residue (kEIResFirst..kEIResLast): `ask()` the first time, the kept
  /// answer afterwards.
  template <typename TAsk>
  double Factor(TEI_All ei, TAsk&& ask) {
    const std::size_t slot = ei < 0 ? static_cast<std::size_t>(ei - eiTOPP)
                                    : kEquivalents + static_cast<std::size_t>(ei - kEIResFirst);
    const auto bit = static_cast<std::uint8_t>(1u << slot);
    if (!(FFactorsKnown & bit)) {
      FFactors[slot] = ask();
      FFactorsKnown |= bit;
    }
    return FFactors[slot];
  }
  /// Whether residue line `ei` (kEIResFirst..kEIResLast) is treated, asked once.
  template <typename TAsk>
  bool Handled(TEI_All ei, TAsk&& ask) {
    const auto bit = static_cast<std::uint8_t>(1u << (ei - kEIResFirst));
    if (!(FHandledKnown & bit)) {
      if (ask()) FHandled |= bit;
      FHandledKnown |= bit;
    }
    return (FHandled & bit) != 0;
  }
  /// The scope in result view `ge` (1..2), asked once.
  template <typename TAsk>
  TScope Scope(int ge, TAsk&& ask) {
    std::int8_t& kept = FScope[static_cast<std::size_t>(ge - 1)];
    if (kept < 0) kept = static_cast<std::int8_t>(ask());
    return static_cast<TScope>(kept);
  }

 private:
  static constexpr std::size_t kEquivalents = 3;
  static constexpr std::size_t kResidues = kEIResLast - kEIResFirst + 1;
  static_assert(kEquivalents + kResidues <= 8, "one bit per kept factor");
  std::array<double, kEquivalents + kResidues> FFactors{};
  std::uint8_t FFactorsKnown = 0;
  std::uint8_t FHandledKnown = 0;
  std::uint8_t FHandled = 0;
  std::array<std::int8_t, 2> FScope{-1, -1};
};

/// The results step books every process for every option and view; what it
/// asks of a process then (factors summed over other factors and the factor
/// sets, links of residue lines, the place and NACE code against a view's
/// filter) does not change while the step runs, as nothing edits the project
/// meanwhile. While a booking scope lasts, the process it books answers
/// these from its row, asked on first need, so the same code gives the same
/// numbers, bit for bit, at a fraction of the lookups; and the product cost
/// of a process that options ask for is walked once. Scopes nest; the
/// innermost one is used. A scope must not outlive its processes.
class TBookingScope : public TNestedScope<TBookingScope, TLayer::Processes> {
 public:
  /// Rows for `processes` (borrowed), in this order.
  explicit TBookingScope(std::vector<TProzess*> processes);

  const std::vector<TProzess*>& Processes() const { return FProcesses; }

  /// Runs `book` with the process at `index`, its row in reach of RowOf.
  template <typename TBook>
  void Book(std::size_t index, TBook&& book) {
    const TBooking booking(*this, index);
    book(*FProcesses[index]);
  }

  /// The row of `process` while the innermost scope books it; nullptr
  /// otherwise (outside a scope, or another process asks). Borrowed.
  static TBookingRow* RowOf(const TProzess& process);
  /// GetErzeugnisKosten of `process`; inside a scope, walked only on the
  /// first ask. Only for asks from outside any cost walk: inside one, a
  /// cycle of suppliers answers differently.
  static double ProductCost(TProzess& process);

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  /// Marks a process as the one booking, and none again at its end.
  class TBooking {
   public:
    TBooking(TBookingScope& scope, std::size_t index) : FScope(scope) { FScope.FCurrent = index; }
    ~TBooking() { FScope.FCurrent = kNone; }
    TBooking(const TBooking&) = delete;
    TBooking& operator=(const TBooking&) = delete;

   private:
    TBookingScope& FScope;
  };

  std::vector<TProzess*> FProcesses;
  std::vector<TBookingRow> FRows;
  std::size_t FCurrent = kNone;
  std::unordered_map<const TProzess*, double> FProductCosts;
};

}  // namespace lirvo

#endif
