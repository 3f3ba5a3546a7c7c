/// A guard that gives a variable back the value it had when the guard was
/// made, however the scope is left.
#ifndef CORE_RESTORE_ON_EXIT_H
#define CORE_RESTORE_ON_EXIT_H

#include <utility>

namespace lirvo {

/// Saves a variable's value and writes it back on destruction: the variable
/// must outlive the guard. Nested guards on one variable unwind in order, each
/// giving back what it found.
template <class T>
class [[nodiscard]] TRestoreOnExit {
 public:
  /// Saves the value; the scope may change the variable as it likes.
  [[nodiscard]] explicit TRestoreOnExit(T& variable) : FVariable(variable), FSaved(variable) {}
  /// Saves the value and sets the variable to `value` for the scope.
  [[nodiscard]] TRestoreOnExit(T& variable, T value)
      : FVariable(variable), FSaved(std::exchange(variable, std::move(value))) {}
  ~TRestoreOnExit() { FVariable = std::move(FSaved); }
  TRestoreOnExit(const TRestoreOnExit&) = delete;
  TRestoreOnExit& operator=(const TRestoreOnExit&) = delete;

  /// The value the variable had when the guard was made, and will have again.
  const T& Saved() const { return FSaved; }

 private:
  T& FVariable;
  T FSaved;
};

}  // namespace lirvo

#endif
