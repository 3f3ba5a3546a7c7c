/*
 * Loads country, region, NACE and SNAP names from one shared library per language and looks them
 * up by number. Most tests use the data language of a context, so they open a TScopedContext
 * first, call Load with letters or a locale, and then query; a lookup with nothing loaded triggers
 * a load itself. Other tests point a TDataLanguage of their own at a prepared folder to see how
 * missing, damaged or incomplete libraries are reported. The program-wide functions are checked
 * last, on the current context.
 */
#include "refdata/name_library.h"

#include "core/context.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace lirvo {
namespace {

using TTempDir = test::TTempFolder;

namespace fs = std::filesystem;

// Turns two capital letters into a country number, with A as 1 and Z as 26. DE gives 4 * 30 + 1070
// + 5 = 1195. The range runs from AA = 1101 to ZZ = 1876, and since a first letter spans 30
// numbers but uses 26, there are unused numbers in between.
std::uint16_t Code(const char* letters) {
  return static_cast<std::uint16_t>((letters[0] - 64) * 30 + 1070 + (letters[1] - 64));
}

constexpr std::int32_t Snap(int l1, int l2, int l3) { return l1 << 16 | l2 << 8 | l3; }

/// Sets an environment variable for its lifetime.
class TScopedEnv {
 public:
  // The old value is copied before setenv, which may invalidate the pointer from getenv. The name
  // is kept as a pointer, so it must outlive this object, as a string literal does.
  TScopedEnv(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    setenv(name, value, 1);
  }
  ~TScopedEnv() {
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }

 private:
  const char* FName;
  // Empty means the variable was not set at all, which differs from being set to an empty string;
  // the destructor then removes it.
  std::optional<std::string> FOld;
};

// Expected names of one language. Germany is country 1195, World is both country 1101 and region
// 0, and Unknown is country 1876.
struct TLanguageCase {
  const char* Letters;
  const char* Germany;
  const char* World;
  const char* Unknown;
  const char* Europe;      // region 40
  const char* SnapRoad;    // SNAP sector 7
};

constexpr TLanguageCase kLanguages[] = {
    {"DE", "Deutschland", "Welt", "Unbekannt", "Europa", "Straßenverkehr"},
    {"EN", "Germany", "World", "Unknown", "Europe", "Road transport"},
    {"FR", "Allemagne", "Monde", "Inconnu", "Europe", "Transport routier"},
    {"ES", "Alemania", "Mundo", "Desconocido", "Europa", "Transporte por carretera"},
    {"CS", "Německo", "Svět", "Neznámý", "Evropa", "Silniční doprava"},
    {"PT", "Alemanha", "Mundo", "Desconhecido", "Europa", "Transporte rodoviário"},
    {"RU", "Германия", "Мир", "Неизвестно", "Европа", "Автомобильный транспорт"},
};

TEST(NameLibrary, EveryDataLanguageNamesCountriesRegionsAndSectors) {
  TScopedContext ctx;
  TDataLanguage& language = DataLanguage();
  for (const auto& c : kLanguages) {
    SCOPED_TRACE(c.Letters);
    // Load returns the letters of the language really loaded, which can differ from those asked
    // for. The same object is reloaded on each pass, so a new library must fully replace the last
    // one.
    EXPECT_EQ(language.Load(c.Letters), c.Letters);
    EXPECT_EQ(language.DataLanguageCode(), c.Letters);
    EXPECT_EQ(language.Library().FileName().filename(), std::string("Q6Countries") + c.Letters + ".so");
    EXPECT_EQ(language.CountryName(1195), c.Germany);
    EXPECT_EQ(language.CountryName(1101), c.World);
    EXPECT_EQ(language.CountryName(1876), c.Unknown);
    EXPECT_EQ(language.RegionName(0), c.World);
    EXPECT_EQ(language.RegionName(40), c.Europe);
    EXPECT_EQ(language.SnapName(Snap(7, 0, 0)), c.SnapRoad);
    // Codes without a translation of their own fall back to the English label.
    EXPECT_EQ(language.NaceName(NaceRecordBits(0, 15, 1, 1)), "Production and preserving of meat");
    EXPECT_EQ(language.SnapName(Snap(4, 5, 25)), "Pesticide production");
  }
}

TEST(NameLibrary, EnglishNamesOfCodesRegionsAndClassifications) {
  TScopedContext ctx;
  TDataLanguage& language = DataLanguage();
  language.Load("EN");
  struct TCountry {
    const char* Letters;
    const char* Name;
  };
  for (const auto& c : {TCountry{"US", "United States"}, TCountry{"DZ", "Algeria"}, TCountry{"MH", "Marshall Islands"},
                        TCountry{"AN", "Netherlands Antilles"}, TCountry{"CS", "Serbia and Montenegro"},
                        TCountry{"TP", "East Timor"}, TCountry{"XK", "Kosovo"},
                        TCountry{"QQ", "QQ"} /* no name of its own: its letters */}) {
    EXPECT_EQ(language.CountryName(Code(c.Letters)), c.Name) << c.Letters;
  }
  // These numbers lie just outside AA to ZZ and give an empty name, unlike the well-formed pair
  // QQ, which gives its letters. Within the range, 1129 is 1100 + 29, and 29 is no letter.
  EXPECT_EQ(language.CountryName(1100), "");
  EXPECT_EQ(language.CountryName(1877), "");
  EXPECT_EQ(language.CountryName(1129), "");  // second letter past Z

  EXPECT_EQ(language.RegionName(41), "Western and Central Europe");
  EXPECT_EQ(language.RegionName(52), "Japan, New Zealand and Pacific Islands");
  EXPECT_EQ(language.RegionName(11), "");

  EXPECT_EQ(language.NaceName(NaceRecordBits(0, 15, 0, 0)), "Manufacture of food products and beverages");
  EXPECT_EQ(language.NaceName(NaceRecordBits(0, 35, 1, 0)), "Building and repairing of ships and boats");
  EXPECT_EQ(language.NaceName(NaceRecordBits(0, 2, 0, 1)), "Forestry and logging");
  EXPECT_EQ(language.NaceName(NaceRecordBits(0, 100, 0, 0)), "Private households as final consumers");
  EXPECT_EQ(language.NaceName(NaceRecordBits(0, 15, 1, 9)), "");
  // The first argument is the record's leading byte. With 255 the name stays empty although 15.11
  // has one.
  EXPECT_EQ(language.NaceName(NaceRecordBits(255, 15, 1, 1)), "");  // marked "no code"

  EXPECT_EQ(language.SnapName(Snap(1, 0, 0)), "Combustion in energy and transformation industries");
  EXPECT_EQ(language.SnapName(Snap(3, 2, 3)), "Blast furnace cowpers");
  EXPECT_EQ(language.SnapName(Snap(11, 25, 0)), "Other");
  EXPECT_EQ(language.SnapName(Snap(4, 5, 24)), "");
}

TEST(NameLibrary, GermanNamesWhereTranslated) {
  TScopedContext ctx;
  TDataLanguage& language = DataLanguage();
  language.Load("DE");
  EXPECT_EQ(language.CountryName(Code("US")), "Vereinigte Staaten");
  EXPECT_EQ(language.CountryName(Code("AN")), "Niederländische Antillen");
  EXPECT_EQ(language.RegionName(12), "Nordafrika");
  EXPECT_EQ(language.NaceName(NaceRecordBits(0, 15, 0, 0)), "Ernährungsgewerbe");
  EXPECT_EQ(language.SnapName(Snap(10, 0, 0)), "Landwirtschaft");
}

// Every code the location tree uses gets a real name in every language.
TEST(NameLibrary, EveryRegionAndRegionCountryHasANameInEveryLanguage) {
  TScopedContext ctx;
  TDataLanguage& language = DataLanguage();
  const int regions[] = {0, 10, 12, 14, 15, 16, 20, 22, 25, 26, 27, 30, 33, 35, 36, 40, 41, 42, 43, 45, 50, 51, 52};
  // Each pair takes three characters, its blank included, and the loop below steps by three. The
  // blank at the end of each joined piece therefore matters: without it, all later pairs would be
  // read one character off. The last pair needs none.
  const std::string countries =
      "AA ZZ DZ EG EH LY MA SY TN BF BJ CI CV DJ GA GH GM GN GQ GW LR MR NE NG SN AO BW CD CG LS MW MZ NA SZ ZA "
      "ZM ZW BI CF CM ER ET KE KM MG ML MU RE RW SC SD SL SO SS ST TD TZ UG CA GL US AR BO BR BZ CL CO EC FK GY "
      "MX PE PY SR UY VE CR GT HN NI PA PR SV AG AN BB BM BS CU DM DO GD GF GP GU HT JM KN LC MQ SH TT VC VG VI "
      "AE IL IQ IR JO KW LB OM PS QA SA TR YE BD BH BN BT CN ID IN KH KP KR LA LK MM MV MY NP PH PK SG TH TP TW "
      "VN AF AZ KG KZ MN TJ TM UZ AD AT BE BG CH CY CZ DE DK EE ES FI FO FR GB GR HR HU IE IS IT LI LT LU LV MC "
      "MT NL NO PL PT RO SE SI SK SM VA AM BY GE RU CS MD ME MK RS UA XK AL BA MH AU CK FJ FM JP KI NC NR NU NZ "
      "PF PG PW SB TG TK TO TV VU WS";
  for (const auto& c : kLanguages) {
    language.Load(c.Letters);
    for (int region : regions)
      EXPECT_FALSE(language.RegionName(static_cast<std::uint8_t>(region)).empty()) << c.Letters << " " << region;
    for (std::size_t i = 0; i + 1 < countries.size(); i += 3) {
      const std::string letters = countries.substr(i, 2);
      const std::string name = language.CountryName(Code(letters.c_str()));
      // A country without a name comes back as its two letters, so checking for an empty string
      // would miss it. The size is in bytes, which makes Cyrillic names longer than they look.
      EXPECT_GT(name.size(), 2u) << c.Letters << " " << letters << " has no name of its own";
    }
  }
}

TEST(NameLibrary, MissingLanguageFallsBackToEnglish) {
  TScopedContext ctx;
  TDataLanguage& language = DataLanguage();
  // Letters without a library and text that names no language both end in English instead of an
  // error. This works because the English library is present.
  for (const char* letters : {"IT", "it_IT.UTF-8", "", "..", "D/", "x"}) {
    language.Load(letters);
    EXPECT_EQ(language.DataLanguageCode(), "EN") << letters;
    EXPECT_EQ(language.CountryName(1195), "Germany") << letters;
  }
  EXPECT_EQ(language.LoadLocale(1040), "EN");  // Italian
  EXPECT_EQ(language.LoadLocale(2070), "PT");
  EXPECT_EQ(language.CountryName(1195), "Alemanha");
}

TEST(NameLibrary, LanguageLetters) {
  // Several locale ids can lead to the same letters: 1031 is 0x0407 and 2055 is 0x0807, and both
  // give DE. An id with no known letters gives an empty string.
  struct TLocale {
    std::uint32_t Id;
    const char* Letters;
  };
  // The locale ids of the language menu, and two without a library.
  for (const auto& c : {TLocale{1031, "DE"}, TLocale{1033, "EN"}, TLocale{1036, "FR"}, TLocale{1034, "ES"},
                        TLocale{1029, "CS"}, TLocale{2070, "PT"}, TLocale{1049, "RU"}, TLocale{2055, "DE"},
                        TLocale{1040, "IT"}, TLocale{0x0437, ""}})
    EXPECT_EQ(LocaleIdToLanguageLetters(c.Id), c.Letters) << c.Id;

  struct TCode {
    const char* Text;
    const char* Letters;
  };
  // Three letters are cut to two, so DEU gives DE. C and POSIX are locale names without a language
  // and give nothing, even though POSIX starts with two letters.
  for (const auto& c : {TCode{"de", "DE"}, TCode{"DE", "DE"}, TCode{"pt_PT.UTF-8", "PT"}, TCode{"DEU", "DE"},
                        TCode{"C", ""}, TCode{"POSIX", ""}, TCode{"", ""}, TCode{"C.UTF-8", ""}, TCode{"1a", ""}})
    EXPECT_EQ(LanguageLettersOf(c.Text), c.Letters) << c.Text;
  EXPECT_EQ(NameLibraryFileName("DE"), "Q6CountriesDE.so");
}

TEST(NameLibrary, MissingLibraryIsASetupError) {
  TScopedContext ctx;
  TTempDir empty;
  // A separate object bound to an empty folder, so neither DE nor the English fallback can be
  // found. The error detail names the English file, the last one tried.
  TDataLanguage language(empty.Path());
  try {
    language.Load("DE");
    FAIL() << "loaded a library from an empty folder";
  } catch (const ENameLibraryError& e) {
    EXPECT_EQ(e.Text(), "Missing Country Dll");
    EXPECT_EQ(e.Caption(), "Setup Error");
    EXPECT_NE(e.Detail().find("Q6CountriesEN.so"), std::string::npos) << e.Detail();
  }
  EXPECT_FALSE(language.IsLoaded());
  EXPECT_EQ(language.DataLanguageCode(), "");
  // A lookup without a library tries the default language and fails the same way.
  EXPECT_THROW(language.CountryName(1195), ENameLibraryError);

  // A damaged file under the right name cannot be loaded either.
  std::ofstream(empty.Path() / "Q6CountriesEN.so") << "not a shared library";
  // The temporary stream was closed at the end of its statement, so the file is complete before
  // Load opens it. A file that cannot be loaded is reported with the same text as a missing one.
  try {
    language.Load("EN");
    FAIL() << "loaded a damaged library";
  } catch (const ENameLibraryError& e) {
    EXPECT_EQ(e.Text(), "Missing Country Dll");
  }
}

TEST(NameLibrary, LibraryWithoutAllExportsIsRefused) {
  TScopedContext ctx;
  TDataLanguage language(fs::path(LIRVO_BROKEN_NAME_LIBRARY_DIR));
  try {
    language.Load("EN");
    FAIL() << "accepted a library without its exports";
  } catch (const ENameLibraryError& e) {
    EXPECT_EQ(e.Text(), "Wrong Country Dll Format");
    EXPECT_EQ(e.Caption(), "Lirvo Internal Error");
    // This library can be opened but lacks functions, hence a different text from the missing
    // file. The detail lists the absent functions together in one message.
    EXPECT_NE(e.Detail().find("GetRegionName, GetNaceName, GetSnapName"), std::string::npos) << e.Detail();
  }
  EXPECT_FALSE(language.IsLoaded());
}

TEST(NameLibrary, FailedSwitchKeepsThePreviousLanguage) {
  TScopedContext ctx;
  TTempDir folder;
  fs::copy_file(Q6().InstallDataDir() / "Q6CountriesDE.so", folder.Path() / "Q6CountriesDE.so");
  // The incomplete English library is copied under the French name, so the load fails on a file
  // that exists. The folder holds no English library that could serve as a fallback.
  fs::copy_file(fs::path(LIRVO_BROKEN_NAME_LIBRARY_DIR) / "Q6CountriesEN.so", folder.Path() / "Q6CountriesFR.so");
  TDataLanguage language(folder.Path());
  language.Load("DE");
  // The current library must stay in place until the new one has been accepted; the German lookup
  // below relies on that.
  EXPECT_THROW(language.Load("FR"), ENameLibraryError);
  EXPECT_EQ(language.DataLanguageCode(), "DE");
  EXPECT_EQ(language.CountryName(1195), "Deutschland");
}

TEST(NameLibrary, ProgramWideOperations) {
  TScopedContext ctx;
  EXPECT_EQ(LoadCountryNamesLibrary("fr_FR.UTF-8"), "FR");
  EXPECT_EQ(DataLanguageCode(), "FR");
  EXPECT_EQ(CountryName(1195), "Allemagne");
  // Loading the same language again replaces the library; names keep coming.
  EXPECT_EQ(LoadCountryNamesLibrary(1036), "FR");
  EXPECT_EQ(RegionName(10), "Afrique");
  EXPECT_EQ(LoadCountryNamesLibrary(1033), "EN");
  EXPECT_EQ(NaceName(NaceRecordBits(0, 45, 0, 0)), "Construction");
  EXPECT_EQ(SnapName(Snap(9, 0, 0)), "Waste treatment and disposal");
  {
    // The data language of a nested context leaves the outer one untouched.
    TScopedContext inner;
    // A new context starts with no language, even while the outer one has English loaded. The
    // calls below act on the inner context until the block ends.
    EXPECT_FALSE(DataLanguage().IsLoaded());
    LoadCountryNamesLibrary("DE");
    EXPECT_EQ(CountryName(1195), "Deutschland");
  }
  EXPECT_EQ(DataLanguageCode(), "EN");
  EXPECT_EQ(CountryName(1195), "Germany");
}

TEST(NameLibrary, FirstLookupLoadsTheUsersLanguage) {
  TScopedContext ctx;
  // Must be set before the first lookup, which reads the user's language. LC_ALL overrides the
  // other locale variables, so the result does not depend on the machine.
  TScopedEnv lcAll("LC_ALL", "cs_CZ.UTF-8");
  TDataLanguage& language = DataLanguage();
  EXPECT_EQ(CountryName(1195), "Německo");
  EXPECT_EQ(DataLanguageCode(), "CS");
  language.Unload();
  EXPECT_FALSE(language.IsLoaded());
  // Locale id 0 stands for the user's language, so Czech is loaded again after Unload.
  EXPECT_EQ(LoadCountryNamesLibrary(0), "CS");
}

}  // namespace
}  // namespace lirvo
