/// The user interface's texts: German source texts, translated at run time
/// through the catalogues of the domain "default". Only literals of the user
/// interface go through `_`, never data (names, file patterns, keys).
#ifndef UI_FRAMEWORK_UI_TEXT_H
#define UI_FRAMEWORK_UI_TEXT_H

#include <QString>

#include <string>

namespace lirvo {

/// The German text in the current user-interface language.
QString _(const char* german);

/// Marks a German text for the catalogues where it sits in a table and is
/// translated later, when it is shown (`_(entry.Caption)`).
constexpr const char* N_(const char* german) { return german; }

/// A model text (UTF-8) as a QString.
inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }

}  // namespace lirvo

#endif
