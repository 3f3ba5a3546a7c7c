/*
 * Moves a combo box's selection to the next entry that begins with a typed letter, using one
 * shared search state for the program, and selects the entry that bears an object's name.
 */
#include "ui/framework/controls/type_ahead.h"

#include "core/root_object.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/base/shell_state.h"

#include <QComboBox>

namespace lirvo {

TTypeAhead::TTypeAhead(TClock clock) : FClock(clock ? std::move(clock) : TClock(&SteadyMilliseconds)) {}

bool TTypeAhead::Select(QComboBox& combo, QChar key) {
  const std::int64_t now = FClock();
  if (FLastAccepted && now - *FLastAccepted < kMinIntervalMs) return false;
  FLastAccepted = now;
  const QString letter = QString(key).toUpper();
  const int count = combo.count();
  const int start = combo.currentIndex();
  // Running up to count inclusive tries the current row last. With 4 rows and row 2 current the
  // order is 3, 0, 1, 2; with no selection (-1) it starts at row 0.
  for (int step = 1; step <= count; ++step) {
    const int row = (start + step) % count;
    if (row < 0) continue;
    if (!combo.itemText(row).trimmed().startsWith(letter, Qt::CaseInsensitive)) continue;
    combo.setCurrentIndex(row);
    emit combo.activated(row);
    return true;
  }
  return false;
}

bool SelectComboItemByFirstLetter(QComboBox& combo, QChar key) {
  return ShellState<TTypeAhead>().Select(combo, key);
}

void SelectObjectInCombo(const TLirvoRootObject* object, QComboBox& combo) {
  combo.setCurrentIndex(object ? combo.findText(ToQString(object->GetName()), Qt::MatchExactly | Qt::MatchCaseSensitive)
                               : -1);
}

}  // namespace lirvo
