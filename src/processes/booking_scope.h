/// What the results step asks of each process again in every option and
/// view, kept for the length of the step.
#ifndef PROCESSES_BOOKING_SCOPE_H
#define PROCESSES_BOOKING_SCOPE_H

#include "core/context.h"
#include "processes/emission_results.h"
#include "processes/process.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace lirvo {

class TBookingScope;

/// One line of what a process books per unit of turnover: emission index
/// `Index` (-3..45) with a factor that is not 0.
struct TEmissionLine {
  double Factor = 0;
  int Index = 0;
};

/// One booking of a process's own emission lines on a product's balance,
/// per unit of turnover.
struct TBalanceLine {
  TBilanzProdukt* Product = nullptr;  ///< borrowed
  double Factor = 0;
};

/// Collects what a process books per unit of turnover, in its order.
class TEmissionPlanBuilder {
 public:
  /// Emission index `ei` (-3..45) is booked with factor `ef`. Inline: a plan
  /// takes one for each index of every process.
  void Factor(int ei, double ef) {
    // A factor of 0 books a·0, which only marks its entry: kept as a bit, it
    // needs no line of its own and no multiplication per option.
    const std::uint64_t bit = std::uint64_t{1} << (ei - TEmissionResults::kFirstIndex);
    if (ef == 0) {
      FZeroIndexes |= bit;
      return;
    }
    FLineIndexes |= bit;
    FLines.push_back({ef, ei});
  }
  /// `product` is booked with `value`; a product without a balance (or none)
  /// takes nothing and is left out.
  void Balance(TLirvoObject* product, double value);

 private:
  friend class TBookingScope;
  TEmissionPlanBuilder(TBookingScope& scope, std::vector<TEmissionLine>& lines) : FScope(scope), FLines(lines) {}
  TBookingScope& FScope;
  std::vector<TEmissionLine>& FLines;  ///< the scope's
  std::uint64_t FLineIndexes = 0;
  std::uint64_t FZeroIndexes = 0;
};

/// The emission entries (as bits of index - TEmissionResults::kFirstIndex)
/// per option and view whose mark is known to be set, so that booking a 0
/// on them changes nothing; for one result store between two clears.
struct TKnownMarks {
  const TEmissionResults* Results = nullptr;
  std::uint64_t Clears = 0;
  std::array<std::array<std::uint64_t, kResultViewCount>, kOptionCount> Set{};
};

/// What a process books into the emission arrays and product balances per
/// unit of turnover in a booking scope: the factors that are not 0, the
/// indexes whose factor is 0 (they only mark their entry), and the balance
/// lines. Valid until the scope compiles the next plan.
class TEmissionPlan {
 public:
  /// Books `a` times each factor in option `Opt` (1..20), view `ge` (1..2)
  /// and `scope` (sc_Local or sc_Global), exactly as TSchadArray::AddValue
  /// and TBilanzProdukt::AddBilanz book them one by one.
  void Book(TEmissionResults& results, int Opt, int ge, TScope scope, double a) const;

 private:
  friend class TBookingScope;
  std::span<const TEmissionLine> FLines;
  std::uint64_t FLineIndexes = 0;
  std::uint64_t FZeroIndexes = 0;
  std::span<const TBalanceLine> FBalances;
  TKnownMarks* FMarks = nullptr;
};

/// The answers a process gave while booking in a booking scope: its scope in
/// each result view, asked on first need and kept, and whether the scope
/// holds its emission plan.
class TBookingRow {
 public:
  /// The scope in result view `ge` (1..2), asked once.
  template <typename TAsk>
  TScope Scope(int ge, TAsk&& ask) {
    std::int8_t& kept = FScope[static_cast<std::size_t>(ge - 1)];
    if (kept < 0) kept = static_cast<std::int8_t>(ask());
    return static_cast<TScope>(kept);
  }

 private:
  friend class TBookingScope;
  std::array<std::int8_t, 2> FScope{-1, -1};
  /// -1 while the scope holds no plan of this process, else whether the
  /// plan leaves treated residues out.
  std::int8_t FPlanExcludesTreated = -1;
};

/// The results step books every process for every option and view; what it
/// asks of a process then (factors summed over other factors and the factor
/// sets, links of residue lines, the place and NACE code against a view's
/// filter) does not change while the step runs, as nothing edits the project
/// meanwhile. While a booking scope lasts, the process it books answers
/// these from its row, asked on first need: its emission factors and balance
/// lines are compiled into a plan that the options and views it books in a
/// row book from, so the same numbers come out, bit for bit, at a fraction
/// of the lookups; and the product cost of a process that options ask for is
/// walked once. Scopes nest; the innermost one is used. A scope must not
/// outlive its processes.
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
  /// The emission plan of `process` while the innermost scope books it,
  /// compiled by `compile(builder)` on the first ask (and again should
  /// `excludesTreated` differ from the compiled plan's, or the plan of
  /// another process have been compiled since); none otherwise.
  template <typename TCompile>
  static std::optional<TEmissionPlan> EmissionPlan(const TProzess& process, bool excludesTreated,
                                                   TCompile&& compile) {
    TBookingRow* row = RowOf(process);
    if (!row) return std::nullopt;
    TBookingScope& scope = *Innermost();
    if (row->FPlanExcludesTreated != static_cast<std::int8_t>(excludesTreated)) {
      TEmissionPlanBuilder builder = scope.StartPlan(*row);
      compile(builder);
      scope.EndPlan(*row, builder, excludesTreated);
    }
    return scope.Plan();
  }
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

  friend class TEmissionPlanBuilder;
  TEmissionPlanBuilder StartPlan(TBookingRow& row);
  void EndPlan(TBookingRow& row, const TEmissionPlanBuilder& builder, bool excludesTreated);
  TEmissionPlan Plan();

  std::vector<TProzess*> FProcesses;
  std::vector<TBookingRow> FRows;
  /// The lines of the plan compiled last, and its row (nullptr before the
  /// first). A process books all its options and views in a row: holding
  /// one plan, the lines stay in the cache instead of growing into fresh
  /// memory with every process.
  std::vector<TEmissionLine> FLines;
  std::vector<TBalanceLine> FBalances;
  std::uint64_t FLineIndexes = 0;
  std::uint64_t FZeroIndexes = 0;
  TBookingRow* FPlanned = nullptr;
  TKnownMarks FMarks;
  std::size_t FCurrent = kNone;
  std::unordered_map<const TProzess*, double> FProductCosts;
};

}  // namespace lirvo

#endif
