/// The post-iteration after a demand push: the process with the largest
/// weighted open demand is pushed again and again within a budget set by the
/// precision digits.
#ifndef PROCESSES_POST_ITERATION_H
#define PROCESSES_POST_ITERATION_H

#include "core/context.h"

#include <cstdint>
#include <memory>

namespace lirvo {

class TProcessCollection;
class TProzess;
class TRemainderWatch;

/// What FindMaxRestProcess found.
struct TMaxRest {
  TProzess* Process = nullptr;  ///< largest weighted remainder; none when all are 0. Borrowed.
  double MaxRest = 0;           ///< its weighted remainder |w × RestMenge|
  double WeightedSum = 0;       ///< sum over all processes of |w × UmgesMenge|
};

/// Scans the processes in collection order with their weight factors w: the
/// process whose |w × RestMenge| is strictly the largest (ties keep the
/// earlier one; a remainder of 0 is never chosen) and the weighted sum.
TMaxRest FindMaxRestProcess(const TProcessCollection& processes);

/// What a post-iteration came to.
struct TPostIterationResult {
  std::int64_t Rounds = 0;  ///< processes pushed
  /// Whether the remainders ended negligible: none left, or all of them
  /// together, weighted, below `Threshold` of the weighted sum. False when
  /// the budget ran out first.
  bool Negligible = true;
  /// The weighted remainders over the weighted sum at the end: 0 without
  /// remainders, infinite when nothing was converted.
  double RestShare = 0;
  double Threshold = 0;  ///< FullEps × 1e-4
};

/// The share of the weighted throughput below which the post-iteration
/// counts the remainders negligible: FullEps × 1e-4 of the settings. The
/// balance settles nothing finer than that.
double PostIterationThreshold();

/// Rounds beyond the precision digits' budget that a post-iteration may take
/// per process of its collection.
inline constexpr std::int64_t kPostIterationRoundsPerProcess = 20;

/// Threshold T := FullEps × 1e-4. First the rounds of the precision digits:
/// budget B := NachIterationen of the settings; while B > 0: push
/// (BestimmeVorleistung) the process of FindMaxRestProcess, or end when
/// there is none; end when the weighted sum is 0; cap B at 1000 once
/// |MaxRest / WeightedSum| < T; B := B - 1. Then further rounds of the same
/// kind while the remainders are not negligible, up to
/// kPostIterationRoundsPerProcess rounds per process: negligible means that
/// the weighted remainders, all of them together, lie below T of the
/// weighted sum (with a weighted sum of 0 nothing is negligible). A fixed
/// budget can't reach every remainder of a large network, and the largest
/// remainder alone says little there: thousands of remainders each below T
/// of the sum leave every supplier's turnover short by their sum. The
/// weight factors are read once at the start (they follow from the
/// processes' data, which a push does not change). Each round chooses what
/// FindMaxRestProcess would, without scanning: the processes report their
/// changes to a watch that keeps the largest remainder in a tree.
TPostIterationResult PostIterate(TProcessCollection& processes);
/// PostIterate over the project's processes; nothing while none are loaded.
TPostIterationResult PostIterate();

/// While it lives, the post-iterations over `processes` share one watch:
/// the processes and their weight factors are read, and the processes told
/// of the watch, once for all of them instead of once each. For a stretch
/// in which no process's data changes and no process is added or removed
/// (the options of one turnover step); each post-iteration still starts
/// from the quantities as it finds them. Scopes nest; the innermost one
/// serves the post-iterations over its collection. A scope must not outlive
/// the processes of its collection.
class TPostIterationScope : public TNestedScope<TPostIterationScope, TLayer::Processes> {
 public:
  explicit TPostIterationScope(const TProcessCollection& processes);
  ~TPostIterationScope();

  /// The watch of the post-iterations over `processes`, made on first use;
  /// nullptr for another collection. Borrowed.
  TRemainderWatch* WatchFor(const TProcessCollection& processes);

 private:
  const TProcessCollection& FProcesses;
  std::unique_ptr<TRemainderWatch> FWatch;
};

/// Tells a running post-iteration that the running quantities of the
/// process in `slot` changed (the process calls it).
void NoteQuantitiesChanged(TRemainderWatch& watch, std::int32_t slot);

/// What the post-iterations of the running context took since the last
/// reset: for the profile of a balance.
struct TPostIterationFigures {
  double Seconds = 0;
  std::int64_t Rounds = 0;
  std::int64_t ExtraRounds = 0;  ///< rounds beyond the precision digits' budget
  std::int64_t FullScans = 0;    ///< rounds whose weighted sum needed a scan of every process
  std::int64_t NotNegligible = 0;  ///< post-iterations whose budget ran out first
};
TPostIterationFigures& PostIterationFigures();

}  // namespace lirvo

#endif
