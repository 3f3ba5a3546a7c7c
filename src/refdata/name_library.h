/// The per-language name library: a shared library Q6Countries<LL>.so in the
/// install data folder that names countries, world regions, NACE and SNAP codes
/// in one data language, and the program-wide state that keeps one of them loaded.
#ifndef REFDATA_NAME_LIBRARY_H
#define REFDATA_NAME_LIBRARY_H

#include "core/errors.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lirvo {

/// The message texts and captions of the two start-up failures.
inline constexpr const char* kMissingCountryDll = "Missing Country Dll";
inline constexpr const char* kMissingCountryDllCaption = "Setup Error";
inline constexpr const char* kWrongCountryDllFormat = "Wrong Country Dll Format";
inline constexpr const char* kWrongCountryDllFormatCaption = "Lirvo Internal Error";

/// A name library that cannot be used. The program cannot go on without one: the
/// start-up shows Text() under Caption() as a warning and ends. what() adds the
/// file and the loader's reason for the log.
class ENameLibraryError : public EQ6Error {
 public:
  ENameLibraryError(std::string text, std::string caption, std::string detail);
  /// "Missing Country Dll" or "Wrong Country Dll Format".
  const std::string& Text() const { return FText; }
  /// "Setup Error" or "Lirvo Internal Error".
  const std::string& Caption() const { return FCaption; }
  /// The file and the reason ("…/Q6CountriesEN.so: cannot open shared object file").
  const std::string& Detail() const { return FDetail; }

 private:
  std::string FText;
  std::string FCaption;
  std::string FDetail;
};

/// One loaded name library file; unloaded by the destructor.
class TNameLibrary {
 public:
  /// Loads `file`. Throws ENameLibraryError "Missing Country Dll" when it cannot
  /// be loaded, "Wrong Country Dll Format" when one of its exports is missing.
  explicit TNameLibrary(const std::filesystem::path& file);
  ~TNameLibrary();
  TNameLibrary(const TNameLibrary&) = delete;
  TNameLibrary& operator=(const TNameLibrary&) = delete;

  /// The name of a country code (1101 the world, 1876 unknown); a code without a
  /// name of its own gives its two letters, one outside 1101..1876 "".
  std::string CountryName(std::uint16_t code) const;
  /// The name of a world region (0 = the world); "" for an unknown id.
  std::string RegionName(std::uint8_t region) const;
  /// The name of a NACE code given as the four bytes of its record, packed with
  /// NaceRecordBits; "" for an unknown code or a record marked "no code".
  std::string NaceName(std::uint32_t recordBits) const;
  /// The name of a packed SNAP id (level 1 << 16 + level 2 << 8 + level 3); "" when unknown.
  std::string SnapName(std::int32_t packedId) const;

  const std::filesystem::path& FileName() const { return FFileName; }

 private:
  struct TExports;
  std::filesystem::path FFileName;
  void* FHandle = nullptr;
  std::unique_ptr<TExports> FExports;
};

/// The four bytes of a NACE code record as the library takes them: marker in
/// bits 0-7, division 8-15, group 16-23, class 24-31.
constexpr std::uint32_t NaceRecordBits(std::uint8_t marker, std::uint8_t division, std::uint8_t group,
                                       std::uint8_t klass) {
  return std::uint32_t{marker} | std::uint32_t{division} << 8 | std::uint32_t{group} << 16 |
         std::uint32_t{klass} << 24;
}

/// The file name of the library of a language: "Q6Countries" + letters + ".so".
std::string NameLibraryFileName(std::string_view letters);

/// The two upper-case language letters of a Windows locale id, taken from the
/// language's abbreviated name (1031 → "DE", 2070 → "PT", 1049 → "RU"); "" for
/// a language without one.
std::string LocaleIdToLanguageLetters(std::uint32_t localeId);

/// The first two letters, upper-cased, of a language code, abbreviated language
/// name or POSIX locale name ("de", "DEU", "pt_PT.UTF-8" → "PT"); "" for "C",
/// "POSIX", "" and anything that does not start with two letters.
std::string LanguageLettersOf(std::string_view code);

/// The letters of the user's default language: LC_ALL, LC_MESSAGES, then LANG.
std::string SystemLanguageLetters();

/// The program-wide data language: owns the loaded name library and answers
/// the lookups through it. Exactly one library is loaded at a time. Not
/// thread-safe: loads and lookups happen on the model's thread.
class TDataLanguage {
 public:
  /// Libraries are looked for in `folder`; without one, in the install data
  /// folder of the current context at each load.
  explicit TDataLanguage(std::optional<std::filesystem::path> folder = std::nullopt);
  ~TDataLanguage();
  TDataLanguage(const TDataLanguage&) = delete;
  TDataLanguage& operator=(const TDataLanguage&) = delete;

  /// Loads the library of the language letters (upper-cased, at most two kept);
  /// when that file is missing, the English one. The previous library stays
  /// loaded, and in use, when the new one cannot be loaded: throws
  /// ENameLibraryError then. Answers the letters in use.
  const std::string& Load(std::string_view letters);
  /// Loads the library of a Windows locale id; 0 means the user's default language.
  const std::string& LoadLocale(std::uint32_t localeId);
  /// Unloads the library; the next lookup loads the user's default language again.
  void Unload();

  bool IsLoaded() const { return FLibrary != nullptr; }
  /// The letters of the loaded library ("EN" after the fallback); "" before any load.
  const std::string& DataLanguageCode() const { return FCode; }
  /// The loaded library; loads the user's default language first when none is
  /// (may throw ENameLibraryError). Borrowed until the next load or unload.
  const TNameLibrary& Library();

  std::string CountryName(std::uint16_t code) { return Library().CountryName(code); }
  std::string RegionName(std::uint8_t region) { return Library().RegionName(region); }
  std::string NaceName(std::uint32_t recordBits) { return Library().NaceName(recordBits); }
  std::string SnapName(std::int32_t packedId) { return Library().SnapName(packedId); }

 private:
  std::filesystem::path Folder() const;

  std::optional<std::filesystem::path> FFolder;
  std::unique_ptr<TNameLibrary> FLibrary;
  std::string FCode;
};

/// The program's data language, kept by the current context (created on first
/// use, unloaded with the context); it looks for libraries in the install
/// data folder.
TDataLanguage& DataLanguage();

// The operations of the program, on DataLanguage().

/// (Re)loads the name library of a Windows locale id (0: the user's default).
/// Throws ENameLibraryError. Answers the letters in use.
const std::string& LoadCountryNamesLibrary(std::uint32_t localeId);
/// (Re)loads the name library of a language code ("DE", "de_DE.UTF-8").
const std::string& LoadCountryNamesLibrary(std::string_view languageCode);
/// The letters chosen by the last load ("EN" after the fallback).
const std::string& DataLanguageCode();
std::string CountryName(std::uint16_t code);
std::string RegionName(std::uint8_t region);
std::string NaceName(std::uint32_t recordBits);
std::string SnapName(std::int32_t packedId);

}  // namespace lirvo

#endif
