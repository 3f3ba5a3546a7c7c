#include "processes/supply_walk.h"

#include "core/errors.h"

#include <vector>

namespace lirvo::supplywalk {

namespace {

/// The steps of the innermost running walk, the one to resume last; nullptr
/// outside a walk.
thread_local std::vector<std::coroutine_handle<>>* gSteps = nullptr;

/// Installs a walk's stack for its lifetime and puts back the enclosing one.
class TWalkScope {
 public:
  explicit TWalkScope(std::vector<std::coroutine_handle<>>& steps) : FPrevious(std::exchange(gSteps, &steps)) {}
  ~TWalkScope() { gSteps = FPrevious; }
  TWalkScope(const TWalkScope&) = delete;
  TWalkScope& operator=(const TWalkScope&) = delete;

 private:
  std::vector<std::coroutine_handle<>>* FPrevious;
};

}  // namespace

void Push(std::coroutine_handle<> step) {
  if (!gSteps) throw EQ6InternalError("supplywalk.Push");
  gSteps->push_back(step);
}

void Drive(std::coroutine_handle<> first) {
  std::vector<std::coroutine_handle<>> steps{first};
  TWalkScope scope(steps);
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
