/// The languages of the language menu: which locale each item stands for,
/// which catalogue it switches to, and its caption in its own language.
#ifndef UI_FRAMEWORK_BASE_LANGUAGES_H
#define UI_FRAMEWORK_BASE_LANGUAGES_H

#include <cstdint>
#include <span>
#include <string>

namespace lirvo {

/// The items of the menu "Sprache", in the order on screen.
enum class TLanguageItem { German, English, Czech, French, Spanish, Portuguese, Russian };

/// One item of the language menu.
struct TLanguageEntry {
  TLanguageItem Item;
  const char* ObjectName;      ///< the item's name ("MnuLangGerman")
  std::uint32_t LocaleId;      ///< the locale it stands for (its data language)
  const char* TranslationCode; ///< the catalogue its handler switches to; "" for none
  bool Offered;                ///< false: the item stays hidden and disabled
};

/// Every item, in the order on screen.
std::span<const TLanguageEntry> LanguageEntries();
/// The entry of an item.
const TLanguageEntry& LanguageEntry(TLanguageItem item);

/// The item of a primary language id: 5 Czech, 7 German, 10 Spanish, 12
/// French, any other the English item.
TLanguageItem LanguageItemOfPrimaryLanguage(int languageId);
/// The item a translation code selects: cs, de, es, fr their own, any other
/// code (pt among them) the English item.
TLanguageItem LanguageItemOfCode(const std::string& code);

/// The item's caption: the name of its language in that language, as the
/// locale table gives it ("Deutsch", "français", "čeština").
std::string NativeLanguageName(TLanguageItem item);

/// The primary language id of the user's locale ($LC_ALL, $LC_MESSAGES,
/// $LANG); 9 (English) when none names a known language.
int SystemPrimaryLanguage();
/// The user-interface language at program start: the two letters, lower-case,
/// of the user's locale; "en" when the locale names no language (C, POSIX).
std::string StartupTranslationCode();

}  // namespace lirvo

#endif
