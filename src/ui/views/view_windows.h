/// The windows of this library take their places in the program: each puts
/// its factory into the window manager's opener of its kind.
#ifndef UI_VIEWS_VIEW_WINDOWS_H
#define UI_VIEWS_VIEW_WINDOWS_H

namespace lirvo {

/// Installs the factories of every list and result window built so far; the openers of the others keep saying that their window is not
/// available yet. Calling it again changes nothing.
void RegisterViewWindows();

}  // namespace lirvo

#endif
