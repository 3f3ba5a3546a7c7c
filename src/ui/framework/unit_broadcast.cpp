#include "ui/framework/unit_broadcast.h"

#include "ui/framework/child_window.h"
#include "ui/framework/ok_cancel_dialog.h"

#include <QApplication>
#include <QList>
#include <QPointer>

#include <algorithm>

namespace lirvo {

TUnitBroadcast& UnitBroadcast() {
  static TUnitBroadcast hub;
  return hub;
}

void TellUnitChange(const TEinheit& unit) {
  // Lists taken first: a window that a refresh closes is not told again, one
  // opened meanwhile shows the new unit already.
  QList<QPointer<TQ6Window>> windows;
  for (TQ6Window* window : ChildWindows()) windows.append(window);
  std::reverse(windows.begin(), windows.end());
  QList<QPointer<TDlgOKCancel>> dialogs;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<TDlgOKCancel*>(top); dialog && dialog->isVisible()) dialogs.append(dialog);
  for (const QPointer<TQ6Window>& window : windows)
    if (window && !window->IsClosing()) window->UpDateUnit(unit);
  for (const QPointer<TDlgOKCancel>& dialog : dialogs)
    if (dialog) dialog->UpDateUnit(unit);
  emit UnitBroadcast().UnitChanged(&unit);
}

}  // namespace lirvo
