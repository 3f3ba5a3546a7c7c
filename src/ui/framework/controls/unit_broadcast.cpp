#include "ui/framework/controls/unit_broadcast.h"

#include "ui/framework/base/shell_state.h"

#include <QWidget>

namespace lirvo {

namespace {

/// True when `widget` lies in `container` itself, not in a window nested in it.
bool InSameWindow(const QWidget& widget, const QWidget& container) {
  for (const QWidget* w = &widget; w && w != &container; w = w->parentWidget())
    if (w->isWindow()) return false;
  return true;
}

}  // namespace

void RefreshUnitControls(QWidget& container, const TEinheit& unit) {
  for (QWidget* child : container.findChildren<QWidget*>()) {
    auto* control = dynamic_cast<IUnitDisplayControl*>(child);
    if (control && InSameWindow(*child, container)) control->UpDateUnit(unit);
  }
}

TUnitBroadcast& UnitBroadcast() { return ShellState<TUnitBroadcast>(); }

}  // namespace lirvo
