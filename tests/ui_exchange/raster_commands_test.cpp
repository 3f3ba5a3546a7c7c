// The main window's data raster commands: the raster chosen in the open
// dialog is written from the project and loaded; a loaded raster is unloaded;
// a damaged one is refused with its name and leaves the raster unloaded.
#include "ui/exchange/exchange_commands.h"
#include "ui/exchange/exchange_registration.h"

#include "core/ui_services.h"
#include "exchange/workbook/data_raster.h"
#include "exchange/workbook/workbook.h"
#include "ui_framework/shell_test_support.h"
#include "temp_folder.h"
#include "core/lirvo_collection.h"
#include "core/enum_texts.h"
#include "core/translate.h"
#include "project/project.h"
#include "ui/framework/shell/main_form.h"

#include <gtest/gtest.h>

#include <QAction>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

namespace lirvo {
namespace {

using shelltest::BundledProject;
using shelltest::TStartedShell;
using test::TTempFolder;

// Looks for the text as a part of each record, so it finds a file name inside a longer message,
// whatever was said before or after it.
bool Told(THeadlessUI& ui, const std::string& text) {
  for (const auto& record : ui.Records())
    if (record.text.find(text) != std::string::npos) return true;
  return false;
}

TEST(RasterCommands, UpdateLoadAndUnloadTheChosenRaster) {
  TStartedShell shell("de_DE.UTF-8", {}, &RegisterExchangeCommands);
  ASSERT_TRUE(shell.Form->OpenProject(BundledProject().string()));
  QAction* load = shell.Form->FindAction(QStringLiteral("MnuLoadDataRaster"));
  QAction* update = shell.Form->FindAction(QStringLiteral("MnuUpdateDataraster"));
  ASSERT_TRUE(load && update);
  EXPECT_TRUE(load->isEnabled());
  EXPECT_TRUE(update->isEnabled());
  TTempFolder folder;
  const std::filesystem::path file = folder.Path() / "l-dataraster_de.xlsx";
  // The update fills an existing raster, the load reads it back.
  NewDataRasterWorkbook().Save(file);
  // Each inner list answers one file dialog: the first goes to the update, the second to the load.
  // After that the script is used up, and the load at the end of the test meets a cancelled
  // dialog.
  shell.UI().ScriptOpenFiles({{file}, {file}});
  update->trigger();
  // Writing a raster does not load it; that takes the separate load command.
  EXPECT_FALSE(DataRaster().DataRasterLoaded);
  EXPECT_EQ(shell.UI().DialogTitles().back(), "Datenraster speichern");
  // The workbook is opened from disk again, so this checks what the update left in the file.
  EXPECT_FALSE(TWorkbook::Open(file).FindSheet("prod")->Cells().size() < 5);
  load->trigger();
  ASSERT_TRUE(DataRaster().DataRasterLoaded);
  EXPECT_FALSE(DataRaster().ProcessLinks.empty());
  // Joining an empty name adds the trailing separator, so a folder /tmp/x is expected as /tmp/x/.
  EXPECT_EQ(DataRaster().RasterFolder, (folder.Path() / "").string());
  // Either command unloads a loaded raster without asking for a file.
  const std::size_t dialogs = shell.UI().DialogTitles().size();
  update->trigger();
  EXPECT_FALSE(DataRaster().DataRasterLoaded);
  EXPECT_TRUE(DataRaster().ProcessLinks.empty());
  // An unchanged number of titles shows that no file dialog was opened.
  EXPECT_EQ(shell.UI().DialogTitles().size(), dialogs);
  EXPECT_TRUE(Told(shell.UI(), "Das Datenraster ist entladen."));
  // Cancel in the dialog does nothing.
  load->trigger();
  EXPECT_FALSE(DataRaster().DataRasterLoaded);
}

TEST(RasterCommands, ADamagedRasterIsNamedAndNothingChanges) {
  TStartedShell shell("de_DE.UTF-8", {}, &RegisterExchangeCommands);
  ASSERT_TRUE(shell.Form->OpenProject(BundledProject().string()));
  TTempFolder folder;
  const std::filesystem::path file = folder.Path() / "kaputt.xlsx";
  std::ofstream(file, std::ios::binary) << "kein Arbeitsblatt";
  // The same damaged file answers both commands, as each asks for a file while no raster is
  // loaded.
  shell.UI().ScriptOpenFiles({{file}, {file}});
  shell.Form->FindAction(QStringLiteral("MnuLoadDataRaster"))->trigger();
  EXPECT_FALSE(DataRaster().DataRasterLoaded);
  EXPECT_TRUE(Told(shell.UI(), "kaputt.xlsx"));
  shell.Form->FindAction(QStringLiteral("MnuUpdateDataraster"))->trigger();
  std::ifstream in(file, std::ios::binary);
  // The extra brackets around the first iterator keep the line from being read as a function
  // declaration. The bytes are compared to show that the refused update did not write over the
  // file.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "kein Arbeitsblatt");
}

TEST(RasterCommands, TheBundledProjectsRasterLiesBesideItAndLoadsFromTheDialogsStart) {
  TStartedShell shell("de_DE.UTF-8", {}, &RegisterExchangeCommands);
  ASSERT_TRUE(shell.Form->OpenProject(BundledProject().string()));
  const std::filesystem::path raster = BundledProject().parent_path() / DataRaster().RasterFileName;
  ASSERT_TRUE(std::filesystem::is_regular_file(raster)) << raster;
  // The dialog starts at the raster beside the project; the user takes it.
  shell.UI().ScriptOpenFiles({{raster}});
  shell.Form->FindAction(QStringLiteral("MnuLoadDataRaster"))->trigger();
  ASSERT_FALSE(shell.UI().Starts().empty());
  EXPECT_EQ(shell.UI().Starts().back(), raster);
  ASSERT_TRUE(DataRaster().DataRasterLoaded);
  // Its rows are the project's objects.
  ASSERT_FALSE(DataRaster().ProcessLinks.empty());
  // The first GUID of each link must lead to a process of the open project; a raster made from
  // another project would fail here.
  for (const TExcelLink& link : DataRaster().ProcessLinks)
    EXPECT_NE(CurrentProject().Collection(TCollectionSlot::Processes)->GetLirvoObjectByGUID(link.aGUID[0]), nullptr)
        << link.Name;
}

TEST(RasterCommands, TheUpdateWritesANewRasterUnderANewName) {
  TStartedShell shell("de_DE.UTF-8", {}, &RegisterExchangeCommands);
  ASSERT_TRUE(shell.Form->OpenProject(BundledProject().string()));
  TTempFolder folder;
  const std::filesystem::path file = folder.Path() / "neu.xlsx";
  // The file does not exist yet. The update creates it and takes over its name as RasterFileName,
  // and the load then reads the same path.
  shell.UI().ScriptOpenFiles({{file}, {file}});
  shell.Form->FindAction(QStringLiteral("MnuUpdateDataraster"))->trigger();
  ASSERT_TRUE(std::filesystem::is_regular_file(file));
  EXPECT_EQ(DataRaster().RasterFileName, "neu.xlsx");
  shell.Form->FindAction(QStringLiteral("MnuLoadDataRaster"))->trigger();
  ASSERT_TRUE(DataRaster().DataRasterLoaded);
  EXPECT_FALSE(DataRaster().ProductLinks.empty());
}

/// Every text cell of the sheet.
std::vector<std::string> SheetTexts(const TWorksheet& sheet) {
  std::vector<std::string> texts;
  // get_if gives null for a cell that holds a number or a boolean, so those are passed over. The
  // position of a text is dropped.
  for (const auto& [at, cell] : sheet.Cells())
    if (const auto* text = std::get_if<std::string>(&cell.Value)) texts.push_back(*text);
  return texts;
}

// Compares whole texts, unlike Told: "Gast" is not found in a cell that says "Gastgeber".
bool Holds(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(RasterCommands, EachLanguagesBundledRasterHoldsTheProgramsTextsInThatLanguage) {
  // The raster a user's language picks names the guest and the review states
  // as the program names them in that language, not in its German source texts.
  struct TCase {
    const char* Locale;
    const char* Code;
  };
  for (const TCase& c : {TCase{"de_DE.UTF-8", "de"}, TCase{"en_GB.UTF-8", "en"}, TCase{"fr_FR.UTF-8", "fr"},
                         TCase{"es_ES.UTF-8", "es"}, TCase{"cs_CZ.UTF-8", "cs"}, TCase{"pt_PT.UTF-8", "pt"}}) {
    SCOPED_TRACE(c.Locale);
    // A new shell starts for each language, because the start picks the raster's file name and the
    // language of Tr.
    TStartedShell shell(c.Locale, {});
    ASSERT_EQ(DataRaster().RasterFileName, std::string("l-dataraster_") + c.Code + ".xlsx");
    const TWorkbook raster = TWorkbook::Open(BundledProject().parent_path() / DataRaster().RasterFileName);
    std::vector<std::string> owners;
    for (const char* sheet : {"nam", "org"}) {
      ASSERT_NE(raster.FindSheet(sheet), nullptr) << sheet;
      for (std::string& text : SheetTexts(*raster.FindSheet(sheet))) owners.push_back(std::move(text));
    }
    EXPECT_TRUE(Holds(owners, Tr("Gast"))) << Tr("Gast");
    if (std::string(c.Code) != "de") {
      // If the translation were equal to the source text, the check above and the one below would
      // contradict each other. German is left out for that reason.
      ASSERT_NE(Tr("Gast"), "Gast");
      EXPECT_FALSE(Holds(owners, "Gast"));
    }
    const TWorksheet* meta = raster.FindSheet("meta0");
    ASSERT_NE(meta, nullptr);
    // The four states stand in column 1 from row 28 on, in the order of their enum values: state 0
    // in row 28, state 3 in row 31.
    for (int state = 0; state < 4; ++state)
      EXPECT_EQ(meta->Cell(28 + state, 1).Value,
                TCellValue(ReviewStatusText(static_cast<TReviewStatus>(state))))
          << "row " << 28 + state;
  }
}

TEST(RasterCommands, TheMissingRasterMessageSaysHowToLoadOne) {
  struct TCase {
    const char* Language;
    const char* Command;
  };
  for (const TCase& c : {TCase{"de_DE.UTF-8", "\"Lade Datenraster\""}, TCase{"en_GB.UTF-8", "\"Load data raster\""}}) {
    TStartedShell shell(c.Language, {});
    // Clearing the links brings about the state in which no raster is loaded, which the check
    // below has to report.
    ClearDataRasterLinks();
    shell.UI().Clear();
    EXPECT_FALSE(CheckDataRasterLoaded());
    ASSERT_EQ(shell.UI().Texts().size(), 1u) << c.Language;
    const std::string text = shell.UI().Texts().front();
    EXPECT_EQ(text.rfind(Tr("Bitte zunächst Datenraster laden"), 0), 0u) << text;
    // The command's caption is written out for each language, so a message that names it in the
    // wrong language fails even when its beginning is translated.
    EXPECT_NE(text.find(c.Command), std::string::npos) << text;
    EXPECT_NE(text.find(DataRaster().RasterFileName), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace lirvo
