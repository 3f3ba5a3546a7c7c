/// The options a contribution analysis inserts, followed by their number, so
/// that a process kind can add to them after the real process has made them.
#ifndef PROCESSES_OPTION_TRACKER_H
#define PROCESSES_OPTION_TRACKER_H

#include "core/errors.h"
#include "processes/process.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace lirvo {

/// Hands the real process's contribution analysis a scenario and follows
/// where the options it inserts end up, so that a process kind (a transport,
/// a vehicle) can add to options by their number afterwards. It keeps the scenario's rule for
/// inserting: the position is clamped to 1..20 and the options from there
/// on move one place down, the last one dropping out.
class TOptionTracker : public IAnalysisScenario {
 public:
  explicit TOptionTracker(IAnalysisScenario& scenario) : FScenario(scenario) {}

  IAnalysisOption& InsertOption(int Opt) override {
    IAnalysisOption& option = FScenario.InsertOption(Opt);
    const std::size_t p = static_cast<std::size_t>(std::clamp(Opt, kFirstOption, kLastOption) - 1);
    for (std::size_t k = FAt.size() - 1; k > p; --k) FAt[k] = FAt[k - 1];
    FAt[p] = &option;
    return option;
  }

  /// The option now at number `Opt` when it was inserted through the
  /// tracker; nullptr otherwise (also outside 1..20). Borrowed.
  IAnalysisOption* At(int Opt) const {
    if (Opt < kFirstOption || Opt > kLastOption) return nullptr;
    return FAt[static_cast<std::size_t>(Opt - 1)];
  }

 private:
  IAnalysisScenario& FScenario;
  std::array<IAnalysisOption*, kOptionCount> FAt{};
};

/// The option at number `Opt`; EQ6InternalError naming `routine` when none
/// was inserted there through the tracker.
inline IAnalysisOption& TrackedOption(const TOptionTracker& tracker, int Opt, const char* routine) {
  IAnalysisOption* option = tracker.At(Opt);
  if (!option) throw EQ6InternalError(routine);
  return *option;
}

}  // namespace lirvo

#endif
