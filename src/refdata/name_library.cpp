/// Loading of the per-language name libraries with dlopen and the program-wide
/// data language.
#include "refdata/name_library.h"

#include "core/context.h"
#include "core/text_encoding.h"
#include "refdata/name_library_abi.h"

#include <dlfcn.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <system_error>
#include <type_traits>
#include <utility>

namespace lirvo {

ENameLibraryError::ENameLibraryError(std::string text, std::string caption, std::string detail)
    : EQ6Error(Raw{}, text + " (" + detail + ")"),
      FText(std::move(text)),
      FCaption(std::move(caption)),
      FDetail(std::move(detail)) {}

// ---------------------------------------------------------------------------
// TNameLibrary

struct TNameLibrary::TExports {
  TGetCountryName GetCountryName = nullptr;
  TGetRegionName GetRegionName = nullptr;
  TGetNaceName GetNaceName = nullptr;
  TGetSnapName GetSnapName = nullptr;
  TFreeName FreeName = nullptr;
};

namespace {

std::string LastDlError() {
  const char* e = dlerror();
  return e ? e : "unknown reason";
}

template <typename TFunction>
void Bind(void* handle, const char* name, TFunction& function, std::string& missing) {
  dlerror();
  function = reinterpret_cast<TFunction>(dlsym(handle, name));
  if (!function) missing += (missing.empty() ? "" : ", ") + std::string(name);
}

}  // namespace

TNameLibrary::TNameLibrary(const std::filesystem::path& file)
    : FFileName(file), FExports(std::make_unique<TExports>()) {
  // RTLD_LOCAL keeps the library's symbols out of the global scope, so the
  // export names never clash with another library loaded before it.
  FHandle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!FHandle)
    throw ENameLibraryError(kMissingCountryDll, kMissingCountryDllCaption, file.string() + ": " + LastDlError());
  std::string missing;
  Bind(FHandle, "GetCountryName", FExports->GetCountryName, missing);
  Bind(FHandle, "GetRegionName", FExports->GetRegionName, missing);
  Bind(FHandle, "GetNaceName", FExports->GetNaceName, missing);
  Bind(FHandle, "GetSnapName", FExports->GetSnapName, missing);
  Bind(FHandle, "FreeName", FExports->FreeName, missing);
  if (!missing.empty()) {
    dlclose(FHandle);
    FHandle = nullptr;
    throw ENameLibraryError(kWrongCountryDllFormat, kWrongCountryDllFormatCaption,
                            file.string() + ": missing export " + missing);
  }
}

TNameLibrary::~TNameLibrary() {
  if (FHandle) dlclose(FHandle);
}

namespace {

/// Asks the library's `lookup` for the name of `key`, copies the text as UTF-8
/// and frees it in the library; empty when the library has no text.
template <typename TKey>
std::string AskName(void (*lookup)(TKey, TNameChar**), std::type_identity_t<TKey> key, TFreeName freeName) {
  TNameChar* text = nullptr;
  lookup(key, &text);
  if (!text) return {};
  std::unique_ptr<TNameChar, TFreeName> owner(text, freeName);
  return Utf16ToUtf8(std::u16string_view(text));
}

}  // namespace

std::string TNameLibrary::CountryName(std::uint16_t code) const {
  return AskName(FExports->GetCountryName, code, FExports->FreeName);
}

std::string TNameLibrary::RegionName(std::uint8_t region) const {
  return AskName(FExports->GetRegionName, region, FExports->FreeName);
}

std::string TNameLibrary::NaceName(std::uint32_t recordBits) const {
  return AskName(FExports->GetNaceName, recordBits, FExports->FreeName);
}

std::string TNameLibrary::SnapName(std::int32_t packedId) const {
  return AskName(FExports->GetSnapName, packedId, FExports->FreeName);
}

// ---------------------------------------------------------------------------
// Language letters

std::string NameLibraryFileName(std::string_view letters) {
  return "Q6Countries" + std::string(letters) + ".so";
}

namespace {

/// Primary language (low ten bits of a locale id) → the first two letters of
/// the language's abbreviated name as Windows gives it (German "DEU" → "DE").
struct TLanguageLetters {
  std::uint16_t PrimaryLanguage;
  const char* Letters;
};

constexpr std::array kLanguageLetters{
    TLanguageLetters{0x01, "AR"}, TLanguageLetters{0x02, "BG"}, TLanguageLetters{0x03, "CA"},
    TLanguageLetters{0x04, "CH"}, TLanguageLetters{0x05, "CS"}, TLanguageLetters{0x06, "DA"},
    TLanguageLetters{0x07, "DE"}, TLanguageLetters{0x08, "EL"}, TLanguageLetters{0x09, "EN"},
    TLanguageLetters{0x0A, "ES"}, TLanguageLetters{0x0B, "FI"}, TLanguageLetters{0x0C, "FR"},
    TLanguageLetters{0x0D, "HE"}, TLanguageLetters{0x0E, "HU"}, TLanguageLetters{0x0F, "IS"},
    TLanguageLetters{0x10, "IT"}, TLanguageLetters{0x11, "JP"}, TLanguageLetters{0x12, "KO"},
    TLanguageLetters{0x13, "NL"}, TLanguageLetters{0x14, "NO"}, TLanguageLetters{0x15, "PL"},
    TLanguageLetters{0x16, "PT"}, TLanguageLetters{0x18, "RO"}, TLanguageLetters{0x19, "RU"},
    TLanguageLetters{0x1A, "HR"}, TLanguageLetters{0x1B, "SK"}, TLanguageLetters{0x1D, "SV"},
    TLanguageLetters{0x1F, "TR"}, TLanguageLetters{0x22, "UK"}, TLanguageLetters{0x24, "SL"},
    TLanguageLetters{0x25, "ET"}, TLanguageLetters{0x26, "LV"}, TLanguageLetters{0x27, "LT"},
};

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

std::string LocaleIdToLanguageLetters(std::uint32_t localeId) {
  const auto primary = static_cast<std::uint16_t>(localeId & 0x3FF);
  for (const auto& entry : kLanguageLetters)
    if (entry.PrimaryLanguage == primary) return entry.Letters;
  return {};
}

std::string LanguageLettersOf(std::string_view code) {
  // "C" and "POSIX" name no language; every other code starts with its letters
  // ("de", "de_DE.UTF-8", and the abbreviated names "DEU" of the locale ids).
  if (code.size() < 2 || code == "POSIX" || !IsAsciiLetter(code[0]) || !IsAsciiLetter(code[1])) return {};
  return {Upper(code[0]), Upper(code[1])};
}

std::string SystemLanguageLetters() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return LanguageLettersOf(value);
  }
  return {};
}

// ---------------------------------------------------------------------------
// TDataLanguage

TDataLanguage::TDataLanguage(std::optional<std::filesystem::path> folder) : FFolder(std::move(folder)) {}

TDataLanguage::~TDataLanguage() = default;

std::filesystem::path TDataLanguage::Folder() const { return FFolder ? *FFolder : Q6().InstallDataDir(); }

namespace {

/// The letters as the file name takes them: upper case, at most two, and only
/// letters (anything else could name a file outside the folder).
std::string FileLetters(std::string_view letters) {
  std::string result;
  for (char c : letters.substr(0, 2)) {
    if (!IsAsciiLetter(c)) return {};
    result += Upper(c);
  }
  return result;
}

}  // namespace

const std::string& TDataLanguage::Load(std::string_view letters) {
  const auto folder = Folder();
  std::string code = FileLetters(letters);
  std::error_code ec;
  if (code.empty() || !std::filesystem::exists(folder / NameLibraryFileName(code), ec)) code = "EN";
  // The new library is loaded before the old one is released, so that a failed
  // switch leaves the program with the names it had.
  auto library = std::make_unique<TNameLibrary>(folder / NameLibraryFileName(code));
  FLibrary = std::move(library);
  FCode = std::move(code);
  return FCode;
}

const std::string& TDataLanguage::LoadLocale(std::uint32_t localeId) {
  return Load(localeId == 0 ? SystemLanguageLetters() : LocaleIdToLanguageLetters(localeId));
}

void TDataLanguage::Unload() {
  FLibrary.reset();
  FCode.clear();
}

const TNameLibrary& TDataLanguage::Library() {
  if (!FLibrary) LoadLocale(0);
  return *FLibrary;
}

// ---------------------------------------------------------------------------
// Program-wide state

namespace {

/// The data language of a context: nothing loaded until the first load or
/// lookup; the context's end unloads the library.
struct TDataLanguagePart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Refdata;
  TDataLanguage Language;
};

}  // namespace

TDataLanguage& DataLanguage() { return Q6().Part<TDataLanguagePart>().Language; }

const std::string& LoadCountryNamesLibrary(std::uint32_t localeId) { return DataLanguage().LoadLocale(localeId); }

const std::string& LoadCountryNamesLibrary(std::string_view languageCode) {
  return DataLanguage().Load(LanguageLettersOf(languageCode));
}

const std::string& DataLanguageCode() { return DataLanguage().DataLanguageCode(); }

std::string CountryName(std::uint16_t code) { return DataLanguage().CountryName(code); }

std::string RegionName(std::uint8_t region) { return DataLanguage().RegionName(region); }

std::string NaceName(std::uint32_t recordBits) { return DataLanguage().NaceName(recordBits); }

std::string SnapName(std::int32_t packedId) { return DataLanguage().SnapName(packedId); }

}  // namespace lirvo
