/// The program-wide notice that a display unit changed, for entry fields and
/// dialogs that show values in display units and are no child windows.
#ifndef UI_FRAMEWORK_UNIT_BROADCAST_H
#define UI_FRAMEWORK_UNIT_BROADCAST_H

#include "core/units.h"

#include <QObject>

namespace lirvo {

/// The hub that repeats every change of a display unit. The user interface
/// emits UnitChanged after the child windows have refilled; whoever shows
/// values in display units connects to it (and is disconnected when it goes).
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

/// Tells everyone who shows values in display units that `unit` changed, each
/// once: every child window, the newest first, then every open OK/Cancel
/// dialog (UpDateUnit), then the hub's signal (the main window's status line,
/// entry fields). A dialog listens to no other road, so it refreshes once.
void TellUnitChange(const TEinheit& unit);

}  // namespace lirvo

#endif
