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
#include "ui/framework/shell/main_form.h"

#include <gtest/gtest.h>

#include <QAction>

#include <filesystem>
#include <fstream>

namespace lirvo {
namespace {

using shelltest::BundledProject;
using shelltest::TStartedShell;
using test::TTempFolder;

bool Told(THeadlessUI& ui, const std::string& text) {
  for (const auto& record : ui.Records())
    if (record.text.find(text) != std::string::npos) return true;
  return false;
}

TEST(RasterCommands, UpdateLoadAndUnloadTheChosenRaster) {
  RegisterExchangeCommands();
  TStartedShell shell("de_DE.UTF-8", {});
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
  shell.UI().ScriptOpenFiles({{file}, {file}});
  update->trigger();
  EXPECT_FALSE(DataRaster().DataRasterLoaded);
  EXPECT_EQ(shell.UI().DialogTitles().back(), "Lade Datenraster");
  EXPECT_FALSE(TWorkbook::Open(file).FindSheet("prod")->Cells().size() < 5);
  load->trigger();
  ASSERT_TRUE(DataRaster().DataRasterLoaded);
  EXPECT_FALSE(DataRaster().ProcessLinks.empty());
  EXPECT_EQ(DataRaster().RasterFolder, (folder.Path() / "").string());
  // Either command unloads a loaded raster without asking for a file.
  const std::size_t dialogs = shell.UI().DialogTitles().size();
  update->trigger();
  EXPECT_FALSE(DataRaster().DataRasterLoaded);
  EXPECT_TRUE(DataRaster().ProcessLinks.empty());
  EXPECT_EQ(shell.UI().DialogTitles().size(), dialogs);
  EXPECT_TRUE(Told(shell.UI(), "Das Datenraster ist entladen."));
  // Cancel in the dialog does nothing.
  load->trigger();
  EXPECT_FALSE(DataRaster().DataRasterLoaded);
}

TEST(RasterCommands, ADamagedRasterIsNamedAndNothingChanges) {
  RegisterExchangeCommands();
  TStartedShell shell("de_DE.UTF-8", {});
  ASSERT_TRUE(shell.Form->OpenProject(BundledProject().string()));
  TTempFolder folder;
  const std::filesystem::path file = folder.Path() / "kaputt.xlsx";
  std::ofstream(file, std::ios::binary) << "kein Arbeitsblatt";
  shell.UI().ScriptOpenFiles({{file}, {file}});
  shell.Form->FindAction(QStringLiteral("MnuLoadDataRaster"))->trigger();
  EXPECT_FALSE(DataRaster().DataRasterLoaded);
  EXPECT_TRUE(Told(shell.UI(), "kaputt.xlsx"));
  shell.Form->FindAction(QStringLiteral("MnuUpdateDataraster"))->trigger();
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "kein Arbeitsblatt");
}

}  // namespace
}  // namespace lirvo
