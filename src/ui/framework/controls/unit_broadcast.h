/// How a change of a display unit reaches the controls that show values in
/// display units: the controls' interface, the walk over a window's or
/// dialog's controls, and the program-wide notice for dialogs.
///
/// The one route: a unit-showing control never listens for unit changes
/// itself. The window or dialog that holds it walks its controls
/// (RefreshUnitControls) when it hears of the change, so every control is
/// refreshed exactly once:
///  - child windows hear of it from the user interface (TQ6Window::UpDateUnit),
///  - open dialogs, which are no child windows, from TellUnitChange
///    (windows/unit_change.h), right after the child windows.
/// A walk stops at nested windows: a dialog opened over a window refreshes
/// its own controls.
#ifndef UI_FRAMEWORK_CONTROLS_UNIT_BROADCAST_H
#define UI_FRAMEWORK_CONTROLS_UNIT_BROADCAST_H

#include "core/units.h"

#include <QObject>

class QWidget;

namespace lirvo {

/// A control that shows values in a display unit and refreshes itself when a
/// unit changes (the numeric entry fields).
class IUnitDisplayControl {
 public:
  virtual ~IUnitDisplayControl() = default;
  /// The display choice of `unit` changed.
  virtual void UpDateUnit(const TEinheit& unit) = 0;
};

/// Tells every unit-showing control inside `container` (at any depth, in
/// group boxes and panels too, but not inside a nested window of its own)
/// that `unit` changed, each once.
void RefreshUnitControls(QWidget& container, const TEinheit& unit);

/// The hub that repeats every change of a display unit, after the child
/// windows and dialogs have refilled: for whoever only reports the change
/// (the main window's status line). Neither dialogs nor controls connect to
/// it: TellUnitChange tells dialogs, and their walk reaches the controls.
class TUnitBroadcast : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 signals:
  /// The display choice of `unit` changed (the unit is borrowed, never null).
  void UnitChanged(const lirvo::TEinheit* unit);
};

/// The one hub of the program.
TUnitBroadcast& UnitBroadcast();

}  // namespace lirvo

#endif
