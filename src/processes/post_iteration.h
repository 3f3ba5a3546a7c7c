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

/// Budget B := NachIterationen of the settings, threshold T := FullEps ×
/// 1e-4. While B > 0: push (BestimmeVorleistung) the process of
/// FindMaxRestProcess, or end when there is none; end when the weighted sum
/// is 0; cap B at 1000 once |MaxRest / WeightedSum| < T; B := B - 1. The
/// weight factors are read once at the start (they follow from the
/// processes' data, which a push does not change). Each round chooses what
/// FindMaxRestProcess would, without scanning: the processes report their
/// changes to a watch that keeps the largest remainder in a tree.
void PostIterate(TProcessCollection& processes);
/// PostIterate over the project's processes; nothing while none are loaded.
void PostIterate();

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
  std::int64_t FullScans = 0;  ///< rounds whose weighted sum needed a scan of every process
};
TPostIterationFigures& PostIterationFigures();

}  // namespace lirvo

#endif
