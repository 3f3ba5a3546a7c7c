/// Walks along supply chains whose answer is folded back up the chain (the
/// product cost asks the suppliers' costs, the re-booking of cumulative
/// energy demand passes on to the main input): each process's part is a
/// coroutine step that awaits its suppliers' steps, and the walk resumes the
/// steps from an explicit stack, so a chain of any length needs no more of
/// the machine stack than one step.
#ifndef PROCESSES_SUPPLY_WALK_H
#define PROCESSES_SUPPLY_WALK_H

#include "core/object_memory.h"

#include <coroutine>
#include <cstddef>
#include <exception>
#include <optional>
#include <utility>

namespace lirvo {

namespace supplywalk {

/// Hands `step` to the walk that resumes the awaiting step: it runs next, and
/// its awaiting step resumes once it is done. EQ6InternalError outside a walk.
void Push(std::coroutine_handle<> step);
/// Runs `first` and every step it awaits, depth first, until `first` is done.
/// A walk may run inside a step of another (the inner one has its own stack).
void Drive(std::coroutine_handle<> first);

/// What a step leaves for its caller: its value or the error it raised.
template <typename T>
class TOutcome {
 public:
  void return_value(T value) { FValue.emplace(std::move(value)); }
  void unhandled_exception() noexcept { FError = std::current_exception(); }
  T Take() {
    if (FError) std::rethrow_exception(FError);
    return std::move(*FValue);
  }

 private:
  std::optional<T> FValue;
  std::exception_ptr FError;
};

template <>
class TOutcome<void> {
 public:
  void return_void() {}
  void unhandled_exception() noexcept { FError = std::current_exception(); }
  void Take() {
    if (FError) std::rethrow_exception(FError);
  }

 private:
  std::exception_ptr FError;
};

}  // namespace supplywalk

/// One process's step of a supply walk, answering a T (or nothing).
///
/// A step starts suspended. `co_await step` inside another step lets the
/// walk run it and answers its value, or raises its error in the awaiting
/// step, whose guards then unwind as in a plain call. Run() drives a step as
/// a walk of its own; that is how the ordinary member functions answer.
/// Locals of a step, such as the guards that cut loops of suppliers, live
/// until the step ends, across the steps it awaits, as they would in a
/// recursive call.
template <typename T>
class [[nodiscard]] TSupplyStep {
 public:
  class promise_type : public supplywalk::TOutcome<T> {
   public:
    // A walk makes and ends several frames per process it passes, always of
    // the same few sizes: the model's object memory keeps those that ended
    // for the next ones.
    static void* operator new(std::size_t size) { return AllocateObjectMemory(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { FreeObjectMemory(frame, size); }
    TSupplyStep get_return_object() { return TSupplyStep(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
  };

  TSupplyStep(TSupplyStep&& other) noexcept : FHandle(std::exchange(other.FHandle, {})) {}
  TSupplyStep& operator=(TSupplyStep&&) = delete;
  ~TSupplyStep() {
    if (FHandle) FHandle.destroy();
  }

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> /*awaiting*/) const { supplywalk::Push(FHandle); }
  T await_resume() { return FHandle.promise().Take(); }

  /// Runs the step and all it awaits; its value, or its error raised here.
  T Run() && {
    supplywalk::Drive(FHandle);
    return FHandle.promise().Take();
  }

 private:
  using Handle = std::coroutine_handle<promise_type>;
  explicit TSupplyStep(Handle handle) : FHandle(handle) {}
  Handle FHandle;
};

/// A step that answers `value` as soon as it runs.
template <typename T>
TSupplyStep<T> SupplyValue(T value) {
  co_return value;
}

}  // namespace lirvo

#endif
