/// The font of the program's HTML views.
#ifndef UI_FRAMEWORK_BASE_HTML_VIEW_FONT_H
#define UI_FRAMEWORK_BASE_HTML_VIEW_FONT_H

#include <QFont>

namespace lirvo {

/// The font of the program's HTML views: the settings' HTML font name and
/// size (the program's defaults while there are no settings).
QFont HtmlViewFont();

}  // namespace lirvo

#endif
