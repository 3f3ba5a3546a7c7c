/// The user interface's texts: German source texts, translated at run time
/// through the catalogues of the domain "default". Only literals of the user
/// interface go through `_`, never data (names, file patterns, keys).
#ifndef UI_FRAMEWORK_BASE_UI_TEXT_H
#define UI_FRAMEWORK_BASE_UI_TEXT_H

#include "core/translate.h"

#include <QString>

#include <string>

namespace lirvo {

/// The German text in the current user-interface language (`N_`, from
/// core/translate.h, marks texts of tables).
QString _(const char* german);

/// A model text (UTF-8) as a QString.
inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }

/// The heating-value basis in brackets, "(Hu)" for the lower and "(Ho)" for
/// the upper, in the user-interface language.
QString HeatingValueBasis(bool lower);

}  // namespace lirvo

#endif
