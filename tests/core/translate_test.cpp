/*
 * Checks that each context translates into the language it chose itself, although gettext holds
 * one language per process. TCatalogues writes two small text catalogues, compiles them with
 * msgfmt and removes them at the end. The test nests a French context in an English one and looks
 * at the texts before, during and after.
 */
#include "core/translate.h"

#include "core/context.h"
#include "core/safe_file.h"
#include "core/unit_table.h"
#include "core/units.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace lirvo {
namespace {

namespace fs = std::filesystem;

/// A folder of compiled catalogues with one text, "Fahrzeug", in English and
/// French; removed at the end.
class TCatalogues {
 public:
  TCatalogues() : FDir(MakeTempFile("catalogues")) {
    fs::remove(FDir);
    // Stops at the first failure; the test then skips itself instead of failing where msgfmt is
    // missing.
    Ok = Compile("en", "Vehicle") && Compile("fr", "Véhicule");
  }
  ~TCatalogues() {
    std::error_code ec;
    // The overload with an error code keeps the destructor from throwing.
    fs::remove_all(FDir, ec);
  }
  std::string Dir() const { return FDir.string(); }
  bool Ok = false;

 private:
  bool Compile(const std::string& language, const std::string& vehicle) {
    // The layout gettext expects: language, LC_MESSAGES, then the domain's name as the file name.
    const fs::path messages = FDir / language / "LC_MESSAGES";
    fs::create_directories(messages);
    const fs::path po = FDir / (language + ".po");
    // The entry with the empty msgid is the header that declares UTF-8, needed for the "é". The
    // temporary stream closes at the end of the statement, so msgfmt finds a complete file.
    std::ofstream(po) << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                      << "msgid \"Fahrzeug\"\nmsgstr \"" << vehicle << "\"\n";
    const std::string cmd = "msgfmt -o '" + (messages / "default.mo").string() + "' '" + po.string() + "'";
    return std::system(cmd.c_str()) == 0;
  }

  fs::path FDir;
};

// gettext keeps one language for the whole process; each context still
// answers in the language it chose, whatever another context chose since.
TEST(Translation, EachContextTranslatesIntoItsOwnLanguage) {
  TCatalogues catalogues;
  if (!catalogues.Ok) GTEST_SKIP() << "msgfmt not available";
  {
    TScopedContext outer;
    EXPECT_EQ(Tr("Fahrzeug"), "Fahrzeug");
    SetupTranslation(catalogues.Dir(), "en");
    EXPECT_EQ(CurrentUiLanguage(), "en");
    EXPECT_EQ(Tr("Fahrzeug"), "Vehicle");
    {
      TScopedContext inner;
      EXPECT_EQ(CurrentUiLanguage(), "de");
      EXPECT_EQ(Tr("Fahrzeug"), "Fahrzeug") << "a new context starts with the German texts";
      SetupTranslation(catalogues.Dir(), "fr");
      EXPECT_EQ(Tr("Fahrzeug"), "Véhicule");
    }
    EXPECT_EQ(CurrentUiLanguage(), "en");
    EXPECT_EQ(Tr("Fahrzeug"), "Vehicle");
    // Unit names are translated while the table is built, so it has to be built in the context
    // whose language it should show.
    BuildUnitTable();
    EXPECT_EQ(UnitVehicle().Name(), "Vehicle");
  }
  TScopedContext after;
  EXPECT_EQ(Tr("Fahrzeug"), "Fahrzeug");
  BuildUnitTable();
  EXPECT_EQ(UnitVehicle().Name(), "Fahrzeug");
}

}  // namespace
}  // namespace lirvo
