#include "processes/post_iteration.h"

#include "core/settings.h"
#include "processes/process_collection.h"
#include "processes/process.h"

#include <cmath>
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

}  // namespace

TMaxRest FindMaxRestProcess(const TProcessCollection& processes) {
  return FindMaxRest(WeightedProcesses(processes));
}

void PostIterate(TProcessCollection& processes) {
  const TQ6InitFile& settings = GetInitFile();
  const double threshold = settings.FullEps() * 1e-4;
  int budget = settings.NachIterationen();
  const std::vector<TWeightedProcess> weighted = WeightedProcesses(processes);
  while (budget > 0) {
    const TMaxRest max = FindMaxRest(weighted);
    if (max.Process)
      max.Process->BestimmeVorleistung();
    else
      budget = 1;
    if (max.WeightedSum == 0)
      budget = 1;
    else if (std::fabs(max.MaxRest / max.WeightedSum) < threshold && budget > 1000)
      budget = 1000;
    --budget;
  }
}

void PostIterate() {
  if (TProcessCollection* processes = ProjectProcesses()) PostIterate(*processes);
}

}  // namespace lirvo
