#include "processes/supply_walk.h"

#include "core/errors.h"
#include "core/restore_on_exit.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

namespace lirvo::supplywalk {

namespace {

using TSteps = std::vector<std::coroutine_handle<>>;

/// The steps of this thread's innermost running walk, the one to resume
/// last; nullptr outside a walk. A walk lives within one call of Drive on
/// one thread, and every step it awaits asks for it: kept per thread rather
/// than looked up in the context.
thread_local TSteps* runningSteps = nullptr;

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer sees each frame's own allocation, and its end.
constexpr bool kKeepFrames = false;
#else
constexpr bool kKeepFrames = true;
#endif

/// Frames that ended, by size class (multiples of kGrain bytes), each
/// holding the next one of its class; at most kKept per class. The model
/// runs on one thread; a thread of its own keeps its own frames. What is
/// kept when a thread ends stays with the program, as few frames as a walk
/// needed at once.
struct TKeptFrames {
  static constexpr std::size_t kGrain = 64;
  static constexpr std::size_t kClasses = 16;
  static constexpr std::size_t kKept = 256;
  struct TFree {
    TFree* Next;
  };
  std::array<TFree*, kClasses> Heads{};
  std::array<std::size_t, kClasses> Counts{};
};

thread_local TKeptFrames keptFrames;

/// The size class of `size` bytes; kClasses for a frame too large to keep.
std::size_t FrameClass(std::size_t size) {
  return size == 0 ? 0 : std::min((size - 1) / TKeptFrames::kGrain, TKeptFrames::kClasses);
}

}  // namespace

void* AllocateFrame(std::size_t size) {
  const std::size_t c = FrameClass(size);
  if (!kKeepFrames || c >= TKeptFrames::kClasses) return ::operator new(size);
  TKeptFrames& kept = keptFrames;
  if (TKeptFrames::TFree* frame = kept.Heads[c]) {
    kept.Heads[c] = frame->Next;
    --kept.Counts[c];
    return frame;
  }
  // Made at the full size of its class, so that any frame of the class fits.
  return ::operator new((c + 1) * TKeptFrames::kGrain);
}

void FreeFrame(void* frame, std::size_t size) noexcept {
  const std::size_t c = FrameClass(size);
  // Unsized: not every compiler we build with declares the sized form.
  if (!kKeepFrames || c >= TKeptFrames::kClasses) {
    ::operator delete(frame);
    return;
  }
  TKeptFrames& kept = keptFrames;
  if (kept.Counts[c] >= TKeptFrames::kKept) {
    ::operator delete(frame);
    return;
  }
  kept.Heads[c] = new (frame) TKeptFrames::TFree{kept.Heads[c]};
  ++kept.Counts[c];
}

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
