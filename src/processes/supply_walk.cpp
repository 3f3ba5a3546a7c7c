#include "processes/supply_walk.h"

#include "core/errors.h"
#include "core/restore_on_exit.h"

#include <vector>

namespace lirvo::supplywalk {

namespace {

using TSteps = std::vector<std::coroutine_handle<>>;

/// The steps of this thread's innermost running walk, the one to resume
/// last; nullptr outside a walk. A walk lives within one call of Drive on
/// one thread, and every step it awaits asks for it: kept per thread rather
/// than looked up in the context.
thread_local TSteps* runningSteps = nullptr;

}  // namespace

void Push(std::coroutine_handle<> step) {
  TSteps* steps = runningSteps;
  if (!steps) throw EQ6InternalError("supplywalk.Push");
  steps->push_back(step);
}

void Drive(std::coroutine_handle<> first) {
  TSteps steps{first};
  // An enclosing walk gets its stack back however this one ends.
  const TRestoreOnExit<TSteps*> running(runningSteps, &steps);
  // A step runs until it awaits another (pushed above it) or ends; an ended
  // step's caller, now on top again, takes its outcome when resumed. Steps
  // catch their own errors, so resuming never throws.
  while (!steps.empty()) {
    const std::coroutine_handle<> top = steps.back();
    if (top.done()) {
      steps.pop_back();
      continue;
    }
    top.resume();
  }
}

}  // namespace lirvo::supplywalk
