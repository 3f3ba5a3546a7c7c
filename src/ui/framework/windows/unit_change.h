/// The program-wide road of a display-unit change to the windows and dialogs
/// that show values in display units.
#ifndef UI_FRAMEWORK_WINDOWS_UNIT_CHANGE_H
#define UI_FRAMEWORK_WINDOWS_UNIT_CHANGE_H

#include "core/units.h"

namespace lirvo {

/// Tells everyone who shows values in display units that `unit` changed, each
/// once: every child window, the newest first, then every open dialog (an
/// OK/Cancel dialog through UpDateUnit, any other through the walk over its
/// unit controls), then the hub's signal (the main window's status line). A
/// dialog listens to no other road, so it refreshes once.
void TellUnitChange(const TEinheit& unit);

}  // namespace lirvo

#endif
