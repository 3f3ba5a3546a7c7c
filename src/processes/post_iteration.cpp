#include "processes/post_iteration.h"

#include "core/settings.h"
#include "processes/process_collection.h"
#include "processes/prozess.h"

#include <cmath>

namespace lirvo {

TMaxRest FindMaxRestProcess(const TProcessCollection& processes) {
  TMaxRest found;
  for (int i = 0; i < processes.Count(); ++i) {
    TProzess* process = processes.Process(i);
    if (!process) continue;
    const double w = process->GetWeightFactor();
    found.WeightedSum += std::fabs(w * process->UmgesMenge());
    const double r = std::fabs(w * process->RestMenge());
    if (r > found.MaxRest) {
      found.MaxRest = r;
      found.Process = process;
    }
  }
  return found;
}

void PostIterate(TProcessCollection& processes) {
  const TQ6InitFile& settings = GetInitFile();
  const double threshold = settings.FullEps() * 1e-4;
  int budget = settings.NachIterationen();
  while (budget > 0) {
    const TMaxRest max = FindMaxRestProcess(processes);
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
