#include "processes/post_iteration.h"

#include "core/context.h"
#include "core/settings.h"
#include "processes/process_collection.h"
#include "processes/process.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace lirvo {

namespace {

/// A process of the collection and its weight factor.
struct TWeightedProcess {
  TProzess* Process;
  double Weight;
};

/// The processes in collection order with their weight factors. A weight
/// follows from the process's data (the unit family of its output), which no
/// demand push changes, so one reading serves every round of a
/// post-iteration; reading it anew each round cost a chain of virtual calls
/// and link look-ups per process and round.
std::vector<TWeightedProcess> WeightedProcesses(const TProcessCollection& processes) {
  std::vector<TWeightedProcess> weighted;
  weighted.reserve(static_cast<std::size_t>(processes.Count()));
  for (int i = 0; i < processes.Count(); ++i)
    if (TProzess* process = processes.Process(i)) weighted.push_back({process, process->GetWeightFactor()});
  return weighted;
}

/// The weighted sum in collection order, as the scan adds it up.
double ScannedWeightedSum(const std::vector<TWeightedProcess>& processes) {
  double sum = 0;
  for (const TWeightedProcess& p : processes) sum += std::fabs(p.Weight * p.Process->UmgesMenge());
  return sum;
}

TMaxRest FindMaxRest(const std::vector<TWeightedProcess>& processes) {
  TMaxRest found;
  for (const TWeightedProcess& p : processes) {
    found.WeightedSum += std::fabs(p.Weight * p.Process->UmgesMenge());
    const double r = std::fabs(p.Weight * p.Process->RestMenge());
    if (r > found.MaxRest) {
      found.MaxRest = r;
      found.Process = p.Process;
    }
  }
  return found;
}

struct TPostIterationProfile final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Processes;
  TPostIterationFigures Figures;
};

}  // namespace

/// The largest weighted remainder and the weighted sum of the processes of a
/// post-iteration, kept up to date as the pushes change them, instead of a
/// scan of every process each round.
///
/// Every process tells the watch when its running quantities change; before
/// each round the watch re-reads the changed ones and updates a tournament
/// tree over the collection order of the largest remainder (the earliest of
/// equal remainders wins, as in the scan). Each node holds what its
/// subtree's leaves alone decide, so an update stops climbing where a node
/// keeps its winner. A node decides among kFan children that lie side by
/// side: an update reads one group of neighbours per level, over few levels.
///
/// Whether the weighted sum is 0 follows from a count of its terms that are
/// not 0. The sum itself only decides while the budget is above the cap; a
/// second tree adds it up for those rounds. In the rounds beyond the budget
/// the sum and the sum of the weighted remainders decide; running totals
/// keep both, each change adding its difference. The tree and the totals
/// add in another order than the scan, so their sums may differ from the
/// scan's in the last bits; where that could change the decision against
/// the threshold, the round adds the sums up in collection order after all.
class TRemainderWatch {
 public:
  /// A watch over the processes of `processes`, in collection order; Restart
  /// reads them.
  explicit TRemainderWatch(const TProcessCollection& processes) {
    FProcesses.reserve(static_cast<std::size_t>(processes.Count()));
    processes.ForEachProcess([this](TProzess& process) { FProcesses.push_back({&process, 0}); });
    const std::size_t n = FProcesses.size();
    while (FLeaves < n) FLeaves *= 2;
    // Each level holds a group of kFan entries for every entry of the level
    // above, padded with remainders that never win; the top level has one.
    std::size_t count = n;
    do {
      const std::size_t groups = (count + kFan - 1) / kFan;
      FRest.emplace_back(std::max<std::size_t>(groups, 1) * kFan, -1.0);
      FAt.emplace_back(FRest.back().size(), 0);
      count = groups;
    } while (count > 1);
    FRest.emplace_back(1, -1.0);
    FAt.emplace_back(1, 0);
    for (std::size_t i = 0; i < FAt[0].size(); ++i) FAt[0][i] = static_cast<std::int32_t>(i);
    FSums.assign(2 * FLeaves, {0, 0});
    FChanged.assign(n, 0);
  }
  ~TRemainderWatch() {
    for (const TWeightedProcess& p : FProcesses)
      if (p.Process->FWatch == this) p.Process->FWatch = nullptr;
  }
  TRemainderWatch(const TRemainderWatch&) = delete;
  TRemainderWatch& operator=(const TRemainderWatch&) = delete;

  /// Tells every process of the watch (again: another watch may have taken
  /// it over meanwhile), reads them anew and builds the tree from scratch;
  /// changes reported so far are thereby taken in. The first restart reads
  /// the weight factors too, in the same pass over the processes (they
  /// follow from the processes' data, which no push changes).
  void Restart() {
    for (const std::int32_t slot : FPending) FChanged[static_cast<std::size_t>(slot)] = 0;
    FPending.clear();
    FNonZeroTerms = 0;
    for (std::size_t i = 0; i < FProcesses.size(); ++i) {
      TProzess& process = *FProcesses[i].Process;
      if (!FWeighed) FProcesses[i].Weight = process.GetWeightFactor();
      process.FWatch = this;
      process.FWatchSlot = static_cast<std::int32_t>(i);
      const TReading r = Read(i);
      FRest[0][i] = r.Rest;
      FSums[FLeaves + i] = {r.Term, r.Rest};
      if (r.Term != 0) ++FNonZeroTerms;
    }
    FWeighed = true;
    FRunning = false;
    for (std::size_t level = 1; level < FRest.size(); ++level)
      for (std::size_t group = 0; group < FRest[level - 1].size() / kFan; ++group) Decide(level, group);
    FSumsBuilt = false;
  }

  void Changed(std::int32_t slot) {
    const auto i = static_cast<std::size_t>(slot);
    if (FChanged[i]) return;
    FChanged[i] = 1;
    FPending.push_back(slot);
  }

  /// Brings the tree up to date with every change since the last call, and
  /// the sums too when `sums`: they are needed for this round.
  void Refresh(bool sums) {
    FRunning = false;
    const bool climbSums = sums && FSumsBuilt;
    for (const std::int32_t slot : FPending) {
      const auto i = static_cast<std::size_t>(slot);
      TakeIn(i);
      if (climbSums)
        for (std::size_t node = (FLeaves + i) / 2; node >= 1; node /= 2) AddUp(node);
    }
    FPending.clear();
    if (sums && !FSumsBuilt) {
      for (std::size_t node = FLeaves - 1; node >= 1; --node) AddUp(node);
      FSumsBuilt = true;
    } else if (!sums) {
      FSumsBuilt = false;
    }
  }

  /// Brings the tree up to date with every change since the last call, and
  /// running totals of the two sums: each change adds its difference, which
  /// costs one addition instead of a climb through the sum tree. The first
  /// call after a Refresh starts the totals from the leaves, in collection
  /// order.
  void RefreshRunning() {
    if (!FRunning) {
      for (const std::int32_t slot : FPending) TakeIn(static_cast<std::size_t>(slot));
      FPending.clear();
      StartTotals();
      return;
    }
    for (const std::int32_t slot : FPending) {
      const auto i = static_cast<std::size_t>(slot);
      const TSums before = FSums[FLeaves + i];
      TakeIn(i);
      const TSums& after = FSums[FLeaves + i];
      AddDifference(FTotal.Term, FTotalError.Term, after.Term, before.Term);
      AddDifference(FTotal.Rest, FTotalError.Rest, after.Rest, before.Rest);
    }
    FPending.clear();
  }

  /// Whether the weighted remainders, all of them together, are below
  /// `threshold` of the weighted sum, both added up in collection order;
  /// the sum is not 0, and the last RefreshRunning brought the totals up to
  /// date. The totals decide where their rounding can't change the answer;
  /// otherwise the sums are added up in collection order, and the totals
  /// start again from them.
  bool RestsBelowThresholdRunning(double threshold) {
    // Beside the totals' own rounding, a scan's sums lie within n rounding
    // errors of the exact ones.
    const double eps = std::numeric_limits<double>::epsilon();
    const double n = static_cast<double>(FProcesses.size() + 2);
    const double term = n * eps * FTotal.Term + FTotalError.Term;
    const double rest = n * eps * FTotal.Rest + FTotalError.Rest;
    if (std::isfinite(term) && std::isfinite(rest)) {
      if ((FTotal.Rest + rest) * (1 + 4 * eps) < threshold * (FTotal.Term - term)) return true;
      if ((FTotal.Rest - rest) > threshold * (FTotal.Term + term) * (1 + 4 * eps)) return false;
    }
    ++PostIterationFigures().FullScans;
    StartTotals();
    return FTotal.Rest < threshold * FTotal.Term;
  }

  /// The weighted remainders over the weighted sum by the running totals
  /// (RefreshRunning brought them up to date); infinite when the sum is 0
  /// and a remainder is left.
  double RunningRestShare() const {
    if (MaxRest() == 0) return 0;
    return SumIsZero() ? std::numeric_limits<double>::infinity() : FTotal.Rest / FTotal.Term;
  }

 private:
  /// Reads the process in slot i anew into the leaves and the tournament tree.
  void TakeIn(std::size_t i) {
    FChanged[i] = 0;
    const TReading r = Read(i);
    TSums& leaf = FSums[FLeaves + i];
    FNonZeroTerms += static_cast<std::int64_t>(r.Term != 0) - static_cast<std::int64_t>(leaf.Term != 0);
    leaf = {r.Term, r.Rest};
    if (FRest[0][i] == r.Rest) return;
    const auto slot = static_cast<std::int32_t>(i);
    FRest[0][i] = r.Rest;
    std::size_t group = i / kFan;
    for (std::size_t level = 1; level < FRest.size(); ++level, group /= kFan) {
      // A node that keeps another winner than the changed leaf leaves
      // every node above it as it was.
      if (!Decide(level, group) && FAt[level][group] != slot) break;
    }
  }

  /// The totals of the leaves, added up in collection order: the sums as a
  /// scan adds them; the inner nodes of the sum tree are left behind.
  void StartTotals() {
    FTotal = {0, 0};
    for (std::size_t i = 0; i < FProcesses.size(); ++i) {
      FTotal.Term += FSums[FLeaves + i].Term;
      FTotal.Rest += FSums[FLeaves + i].Rest;
    }
    // Added up in collection order, the totals lie within n rounding errors
    // of the exact sums.
    const double n = static_cast<double>(FProcesses.size() + 2) * std::numeric_limits<double>::epsilon();
    FTotalError = {n * FTotal.Term, n * FTotal.Rest};
    FRunning = true;
    FSumsBuilt = false;
  }

  /// total := total + after - before, with `error` raised by a bound of
  /// the two roundings.
  static void AddDifference(double& total, double& error, double after, double before) {
    const double added = total + after;
    total = added - before;
    error += std::numeric_limits<double>::epsilon() * (std::fabs(added) + std::fabs(total));
  }

 public:

  /// The process with the largest weighted remainder (none when every
  /// remainder is 0) and that remainder.
  TProzess* MaxProcess() const {
    return FRest.back()[0] > 0 ? FProcesses[static_cast<std::size_t>(FAt.back()[0])].Process : nullptr;
  }
  double MaxRest() const { return FRest.back()[0] > 0 ? FRest.back()[0] : 0; }
  /// The number of processes watched.
  std::size_t Count() const { return FProcesses.size(); }
  /// Whether the weighted sum is 0. A sum of terms that are never negative
  /// is 0 exactly when every term is, in whatever order it is added up (a
  /// term that is not a number makes the sum none either).
  bool SumIsZero() const { return FNonZeroTerms == 0; }

  /// |rest / weighted sum| < threshold with the weighted sum added up in
  /// collection order; the sum is not 0, and the last Refresh brought the
  /// sums up to date.
  bool BelowThreshold(double rest, double threshold) {
    const double tree = FSums[1].Term;
    if (std::isfinite(tree)) {
      // Both orders of adding lie within n rounding errors of the exact sum.
      const double slack = 4 * static_cast<double>(FProcesses.size() + 2) * std::numeric_limits<double>::epsilon();
      const double ratio = std::fabs(rest / tree);
      if (ratio * (1 + slack) < threshold) return true;
      if (ratio * (1 - slack) > threshold) return false;
    }
    ++PostIterationFigures().FullScans;
    return std::fabs(rest / ScannedWeightedSum(FProcesses)) < threshold;
  }

 private:
  static constexpr std::size_t kFan = 8;

  /// What a process contributes: its weighted remainder and its term of the
  /// weighted sum.
  struct TReading {
    double Rest;
    double Term;
  };
  /// Per node of the sum tree: the weighted sum and the weighted remainders
  /// below it.
  struct TSums {
    double Term;
    double Rest;
  };
  void AddUp(std::size_t node) {
    const TSums& left = FSums[2 * node];
    const TSums& right = FSums[2 * node + 1];
    FSums[node] = {left.Term + right.Term, left.Rest + right.Rest};
  }

  TReading Read(std::size_t i) const {
    const TWeightedProcess& p = FProcesses[i];
    const double r = std::fabs(p.Weight * p.Process->RestMenge());
    // A remainder of 0 (or not a number) is never chosen.
    return {r > 0 ? r : 0, std::fabs(p.Weight * p.Process->UmgesMenge())};
  }
  /// Sets entry `group` of `level` to the largest remainder of its group
  /// of the level below (the earliest on ties); whether the entry changed.
  bool Decide(std::size_t level, std::size_t group) {
    const double* rest = &FRest[level - 1][group * kFan];
    std::size_t best = 0;
    for (std::size_t c = 1; c < kFan; ++c)
      if (rest[c] > rest[best]) best = c;
    const std::int32_t at = FAt[level - 1][group * kFan + best];
    double& kept = FRest[level][group];
    std::int32_t& keptAt = FAt[level][group];
    const bool changed = kept != rest[best] || keptAt != at;
    kept = rest[best];
    keptAt = at;
    return changed;
  }

  std::vector<TWeightedProcess> FProcesses;
  bool FWeighed = false;  ///< whether the weights of FProcesses were read
  std::size_t FLeaves = 1;
  /// Per level from the leaves up: the largest remainder of each entry's
  /// group (at the leaves each process's own), and the slot it belongs to.
  std::vector<std::vector<double>> FRest;
  std::vector<std::vector<std::int32_t>> FAt;
  std::vector<TSums> FSums;  ///< per node: the sums below it (inner nodes while FSumsBuilt)
  bool FSumsBuilt = false;   ///< whether the inner nodes of FSums add up the leaves
  std::int64_t FNonZeroTerms = 0;
  /// While FRunning: the sums of the leaves, kept by adding each change's
  /// difference, and bounds of what that has put off in rounding.
  TSums FTotal{0, 0};
  TSums FTotalError{0, 0};
  bool FRunning = false;
  std::vector<char> FChanged;
  std::vector<std::int32_t> FPending;
};

void NoteQuantitiesChanged(TRemainderWatch& watch, std::int32_t slot) { watch.Changed(slot); }

TPostIterationFigures& PostIterationFigures() { return Q6().Part<TPostIterationProfile>().Figures; }

TMaxRest FindMaxRestProcess(const TProcessCollection& processes) {
  return FindMaxRest(WeightedProcesses(processes));
}

namespace {

/// The rounds of the precision digits' budget over the processes of `watch`;
/// the number of rounds.
std::int64_t RunBudgetRounds(TRemainderWatch& watch, double threshold) {
  int budget = GetInitFile().NachIterationen();
  std::int64_t rounds = 0;
  while (budget > 0) {
    // The sum decides only while the budget may still be capped.
    watch.Refresh(budget > 1000);
    // What decides the end of the round is read before its push.
    TProzess* const process = watch.MaxProcess();
    const bool sumIsZero = watch.SumIsZero();
    const bool cap = !sumIsZero && budget > 1000 && watch.BelowThreshold(watch.MaxRest(), threshold);
    ++rounds;
    if (process)
      process->BestimmeVorleistung();
    else
      budget = 1;
    if (sumIsZero)
      budget = 1;
    else if (cap)
      budget = 1000;
    --budget;
  }
  return rounds;
}

}  // namespace

double PostIterationThreshold() { return GetInitFile().FullEps() * 1e-4; }

namespace {

/// The post-iteration over the processes of `watch`: the rounds of the
/// precision digits' budget, then rounds of the same kind while the
/// remainders, all of them together, are not negligible, up to a budget
/// that grows with the number of processes.
TPostIterationResult RunRounds(TRemainderWatch& watch) {
  TPostIterationResult result;
  result.Threshold = PostIterationThreshold();
  result.Rounds = RunBudgetRounds(watch, result.Threshold);
  std::int64_t extra = kPostIterationRoundsPerProcess * static_cast<std::int64_t>(watch.Count());
  std::int64_t extraRounds = 0;
  for (;;) {
    watch.RefreshRunning();
    TProzess* const process = watch.MaxProcess();
    if (!process) break;
    // Nothing converted yet leaves every remainder to be pushed.
    if (!watch.SumIsZero() && watch.RestsBelowThresholdRunning(result.Threshold)) break;
    if (extra == 0) {
      result.Negligible = false;
      break;
    }
    process->BestimmeVorleistung();
    ++extraRounds;
    --extra;
  }
  result.RestShare = watch.RunningRestShare();
  result.Rounds += extraRounds;
  TPostIterationFigures& figures = PostIterationFigures();
  figures.ExtraRounds += extraRounds;
  if (!result.Negligible) ++figures.NotNegligible;
  return result;
}

}  // namespace

TPostIterationResult PostIterate(TProcessCollection& processes) {
  const auto start = std::chrono::steady_clock::now();
  TPostIterationResult result;
  TPostIterationScope* scope = TPostIterationScope::Innermost();
  if (TRemainderWatch* kept = scope ? scope->WatchFor(processes) : nullptr) {
    kept->Restart();
    result = RunRounds(*kept);
  } else {
    TRemainderWatch watch(processes);
    watch.Restart();
    result = RunRounds(watch);
  }
  TPostIterationFigures& figures = PostIterationFigures();
  figures.Rounds += result.Rounds;
  figures.Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

TPostIterationResult PostIterate() {
  if (TProcessCollection* processes = ProjectProcesses()) return PostIterate(*processes);
  return {};
}

TPostIterationScope::TPostIterationScope(const TProcessCollection& processes) : FProcesses(processes) {}

TPostIterationScope::~TPostIterationScope() = default;

TRemainderWatch* TPostIterationScope::WatchFor(const TProcessCollection& processes) {
  if (&processes != &FProcesses) return nullptr;
  if (!FWatch) FWatch = std::make_unique<TRemainderWatch>(processes);
  return FWatch.get();
}

}  // namespace lirvo
