#include "core/translate.h"

#include "core/context.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace lirvo {

namespace {

constexpr const char* kDomain = "default";

/// The user-interface language of a context: German source texts and no
/// catalogue until SetupTranslation.
struct TTranslationPart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Core;
  std::string Language = "de";
  std::string LocaleDir;
  bool Bound = false;
};

TTranslationPart& Translation() { return Q6().Part<TTranslationPart>(); }

/// gettext keeps its catalogue folder and language for the whole process;
/// points them at this context's choice when another context moved them.
void ApplyToGettext(const TTranslationPart& t) {
  const char* dir = bindtextdomain(kDomain, nullptr);
  if (!dir || t.LocaleDir != dir) {
    bindtextdomain(kDomain, t.LocaleDir.c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
  }
  const char* language = std::getenv("LANGUAGE");
  if (language && t.Language == language) return;
  setenv("LANGUAGE", t.Language.c_str(), 1);
  textdomain(kDomain);  // clears glibc's cache after the language changed
}

}  // namespace

std::string Tr(const char* german) {
  const TTranslationPart& t = Translation();
  if (!t.Bound || t.Language == "de") return german;
  ApplyToGettext(t);
  return dgettext(kDomain, german);
}

namespace {

/// The position of the first "%s" or "%d" from `from` on; npos when none.
std::size_t FindPlaceholder(const std::string& pattern, std::size_t from) {
  for (auto pos = pattern.find('%', from); pos != std::string::npos && pos + 1 < pattern.size();
       pos = pattern.find('%', pos + 1))
    if (pattern[pos + 1] == 's' || pattern[pos + 1] == 'd') return pos;
  return std::string::npos;
}

}  // namespace

std::string TrFormatArgs(const char* german, std::initializer_list<std::string> args) {
  const std::string pattern = Tr(german);
  std::string out;
  std::size_t from = 0;
  for (const std::string& arg : args) {
    const auto pos = FindPlaceholder(pattern, from);
    if (pos == std::string::npos) break;
    out.append(pattern, from, pos - from);
    out += arg;
    from = pos + 2;
  }
  out.append(pattern, from, std::string::npos);
  return out;
}

std::string TrFormat(const char* german, const std::string& arg) { return TrFormatArgs(german, {arg}); }

void SetupTranslation(const std::string& localeDir, const std::string& language) {
  // glibc ignores catalogues in the C locale; C.UTF-8 always exists.
  const char* current = std::setlocale(LC_MESSAGES, nullptr);
  if (!current || std::strcmp(current, "C") == 0 || std::strcmp(current, "POSIX") == 0)
    std::setlocale(LC_MESSAGES, "C.UTF-8");
  TTranslationPart& t = Translation();
  t.LocaleDir = localeDir;
  t.Language = language.empty() ? "de" : language;
  t.Bound = true;
  bindtextdomain(kDomain, t.LocaleDir.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
  setenv("LANGUAGE", t.Language.c_str(), 1);
  textdomain(kDomain);  // clears glibc's cache after the language changed
}

std::string CurrentUiLanguage() { return Translation().Language; }

}  // namespace lirvo
