/// Run-time translation of the program's German texts (GNU gettext, domain "default").
#ifndef CORE_TRANSLATE_H
#define CORE_TRANSLATE_H

#include <initializer_list>
#include <string>

namespace lirvo {

/// The German source text translated into the user-interface language; the
/// text itself when no catalogue has it.
std::string Tr(const char* german);
inline std::string Tr(const std::string& german) { return Tr(german.c_str()); }

/// Marks a German text for the catalogues where it sits in a table and is
/// translated later, when it is shown (`Tr(entry.Caption)`).
constexpr const char* N_(const char* german) { return german; }

/// Fills the placeholders "%s" and "%d" of the translated pattern, from left
/// to right, with the arguments (numbers come as their text); an argument's
/// own text is never searched again. Surplus placeholders stay as they are,
/// surplus arguments are dropped.
std::string TrFormatArgs(const char* german, std::initializer_list<std::string> args);

/// TrFormatArgs with one argument: fills the first "%s" or "%d".
std::string TrFormat(const char* german, const std::string& arg);

/// Binds the catalogues under localeDir (<dir>/<ll>/LC_MESSAGES/default.mo) and
/// switches the current context to the language ("" or "de" = German source
/// texts). A new context starts German, without catalogues.
void SetupTranslation(const std::string& localeDir, const std::string& language);

/// The current context's user-interface language code ("de" when untranslated).
std::string CurrentUiLanguage();

}  // namespace lirvo

#endif
