/// Choosing in a plain combo box by typing: the first letter of an entry
/// selects it, and a plain combo box can show a model object by its name.
#ifndef UI_FRAMEWORK_CONTROLS_TYPE_AHEAD_H
#define UI_FRAMEWORK_CONTROLS_TYPE_AHEAD_H

#include "ui/framework/base/steady_clock.h"

#include <QChar>

#include <cstdint>
#include <optional>

class QComboBox;

namespace lirvo {

class TLirvoRootObject;

/// The first-letter search of a combo box. A key counts only when at least
/// kMinInterval passed since the last key that counted, so a key held down
/// or typed twice in a hurry moves the selection once.
class TTypeAhead {
 public:
  using TClock = TMillisecondClock;
  static constexpr std::int64_t kMinIntervalMs = 100;

  /// The steady clock of the machine unless `clock` is given (tests).
  explicit TTypeAhead(TClock clock = {});

  /// Handles `key` typed into `combo`: when it counts, selects the first entry
  /// after the selected one (going round to the first after the last) whose
  /// text, blanks trimmed, begins with the letter, ignoring case, and then
  /// emits the combo's activated signal as a choice of the user would. True
  /// when an entry was selected.
  bool Select(QComboBox& combo, QChar key);

 private:
  TClock FClock;
  std::optional<std::int64_t> FLastAccepted;
};

/// TTypeAhead::Select with the program's one type-ahead (one user, one keyboard).
bool SelectComboItemByFirstLetter(QComboBox& combo, QChar key);

/// Selects the entry of `combo` whose text equals `object`'s name (no entry
/// when none does); nullptr clears the selection.
void SelectObjectInCombo(const TLirvoRootObject* object, QComboBox& combo);

}  // namespace lirvo

#endif
