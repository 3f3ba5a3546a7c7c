#include "ui/framework/windows/unit_change.h"

#include "ui/framework/controls/unit_broadcast.h"
#include "ui/framework/dialogs/ok_cancel_dialog.h"
#include "ui/framework/windows/child_window.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>

#include <algorithm>

namespace lirvo {

void TellUnitChange(const TEinheit& unit) {
  // Lists taken first: a window that a refresh closes is not told again, one
  // opened meanwhile shows the new unit already.
  QList<QPointer<TQ6Window>> windows;
  for (TQ6Window* window : ChildWindows()) windows.append(window);
  std::reverse(windows.begin(), windows.end());
  QList<QPointer<QDialog>> dialogs;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) dialogs.append(dialog);
  for (const QPointer<TQ6Window>& window : windows)
    if (window && !window->IsClosing()) window->UpDateUnit(unit);
  for (const QPointer<QDialog>& dialog : dialogs) {
    if (!dialog) continue;
    // An OK/Cancel dialog may refill more than its unit controls.
    if (auto* okCancel = qobject_cast<TDlgOKCancel*>(dialog.data()))
      okCancel->UpDateUnit(unit);
    else
      RefreshUnitControls(*dialog, unit);
  }
  emit UnitBroadcast().UnitChanged(&unit);
}

}  // namespace lirvo
