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

}  // namespace lirvo

#endif
