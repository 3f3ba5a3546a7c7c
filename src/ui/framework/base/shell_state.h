/// State of the windows that lasts as long as the program: kept in the
/// context as a part of the shell's layer, created on first use and torn down
/// with the context, so that a test or a new session starts from nothing.
/// What the libraries above the framework register (editor and window makers,
/// main-window commands, start-up steps, the workbook export) is such state
/// too: the program's main registers into the context the program then runs
/// in, and a test registers into its own.
#ifndef UI_FRAMEWORK_BASE_SHELL_STATE_H
#define UI_FRAMEWORK_BASE_SHELL_STATE_H

#include "core/context.h"

namespace lirvo {

/// The context part that holds one value of type T.
template <typename T>
struct TShellStatePart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Shell;
  T Value{};
};

/// The current context's value of type T, value-initialised on first use.
/// Each piece of state has a type of its own (a small struct where the
/// value's type alone would be shared), so no two pieces meet.
template <typename T>
T& ShellState() {
  return Q6().Part<TShellStatePart<T>>().Value;
}

}  // namespace lirvo

#endif
