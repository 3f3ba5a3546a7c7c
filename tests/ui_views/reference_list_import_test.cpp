// The reference list's workbook command on the bundled project: the import
// stands right after "HTML schreiben" (references have no workbook of their
// own to export), asks for the raster first and reads the chosen reference
// workbook into the project's references.
#include "core/context.h"
#include "core/owners.h"
#include "core/settings.h"
#include "exchange/workbook/data_raster.h"
#include "exchange/workbook/object_workbooks.h"
#include "exchange/workbook/raster_links.h"
#include "exchange/workbook/reference_workbook.h"
#include "exchange/workbook/workbook.h"
#include "project/project.h"
#include "refdata/references.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/lists/list_window.h"
#include "ui_views/result_window_support.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;

// Gives each test a scratch directory and a known global state: object workbooks installed, no
// raster links loaded and maker mode off. The raster links outlive a single test, so they are
// cleared both before and after it.
class ReferenceListImport : public resulttest::BundledProjectWindows {
 protected:
  ReferenceListImport() {
    // The process id keeps test processes running side by side out of each other's files.
    Dir = fs::temp_directory_path() / ("lirvo-reference-list-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    InstallObjectWorkbooks();
    ClearDataRasterLinks();
    Q6().MakerMode = false;
  }
  ~ReferenceListImport() override {
    ClearDataRasterLinks();
    std::error_code error;
    // The overload with an error code does not throw, so a failed removal cannot escape from the
    // destructor.
    fs::remove_all(Dir, error);
  }

  /// The popup's entries from "HTML schreiben" on, by object name.
  static std::vector<std::string> EntriesFromHtml(QMenu& menu) {
    std::vector<std::string> entries;
    bool seen = false;
    for (QAction* action : menu.actions()) {
      if (action->isSeparator()) continue;
      // A submenu is known by the name of its QMenu, a plain entry by that of its action; an entry
      // without a name is listed by its text.
      const QString name = action->menu() ? action->menu()->objectName() : action->objectName();
      // Once set, the flag stays set: entries A, ActWriteHtml, B give ActWriteHtml, B.
      seen = seen || name == QLatin1String("ActWriteHtml");
      if (seen) entries.push_back(name.isEmpty() ? action->text().toStdString() : name.toStdString());
    }
    return entries;
  }

  /// A reference workbook of the current user, with a raster that lists the user loaded.
  fs::path UsersWorkbook(const std::vector<std::pair<std::string, std::string>>& rows) {
    TQ6Ownerlist& owners = *OwnerList();
    // The user joins the owner list before the raster is written from it, so that the raster can
    // list the user the workbook links to.
    const TQ6Owner& user = owners.AddCurrentUser();
    const fs::path raster = Dir / "raster.xlsx";
    UpdateDataRaster(raster);
    // Loading the raster also changes the state of the running program: after this helper the
    // import command no longer stops to ask for it.
    LoadDataRaster(raster);
    TWorkbook book;
    TWorksheet& id = book.AddSheet("ID");
    // Mind the argument order: the link takes column before row, while SetNumber and SetText take
    // row before column.
    WriteObjectLink(id, &user, kReferenceOwnerColumn, kReferenceOwnerRow);
    id.SetNumber(kReferenceDateRow, kReferenceDateColumn, 46000);
    TWorksheet& lit = book.AddSheet("lit");
    int row = kReferenceFirstRow;
    for (const auto& [name, text] : rows) {
      lit.SetText(row, 1, name);
      // The row advances only after the second cell, so name and text share a row: the first pair
      // lands in kReferenceFirstRow, the second in the row below.
      lit.SetText(row++, 2, text);
    }
    const fs::path file = Dir / "referenzen.xlsx";
    book.Save(file);
    return file;
  }

  fs::path Dir;
};

TEST_F(ReferenceListImport, TheImportFollowsHtmlAndReadsTheChosenWorkbook) {
  auto* list = dynamic_cast<TFormReferenceList*>(WindowManager().Show(TWindowKind::References));
  ASSERT_NE(list, nullptr);
  // The menu is fetched anew in both modes, as the order of entries and the lack of an export must
  // hold for makers and users alike.
  for (const bool maker : {false, true}) {
    SCOPED_TRACE(maker ? "maker" : "user");
    Q6().MakerMode = maker;
    const std::vector<std::string> entries = EntriesFromHtml(*list->PopupMenu());
    // Stops the test before the two index accesses below if the menu is too short.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0], "ActWriteHtml");
    EXPECT_EQ(entries[1], "MnuImportExcel");
    EXPECT_EQ(list->PopupMenu()->findChild<QAction*>("MnuExportExcel"), nullptr);
  }
  // The loop ends with maker mode on, so it is switched back for the import itself.
  Q6().MakerMode = false;
  QAction* import = list->PopupMenu()->findChild<QAction*>("MnuImportExcel");
  ASSERT_NE(import, nullptr);
  EXPECT_EQ(import->text(), QStringLiteral("Importieren aus Excel Datei..."));
  EXPECT_TRUE(import->isEnabled());

  // Without the raster the command asks for it and for no file.
  Shell.UI().Clear();
  import->trigger();
  EXPECT_TRUE(Shell.UI().DialogTitles().empty());
  ASSERT_EQ(Shell.UI().Texts().size(), 1u);
  // A match at position 0 means the message starts with this text; whatever follows is left open.
  EXPECT_EQ(Shell.UI().Texts()[0].rfind("Bitte zunächst Datenraster laden", 0), 0u) << Shell.UI().Texts()[0];

  const fs::path file = UsersWorkbook({{"Handbuch Emissionsfaktoren", "Kapitel 3"}, {"Messbericht 2025", "Anlage B"}});
  // The project may hold references already, so the import is judged by the increase: two rows,
  // two more references.
  const int before = CurrentProject().References()->Count();
  Shell.UI().Clear();
  // The answer to the file dialog is laid ready before the command is triggered.
  Shell.UI().ScriptOpenFiles({{file}});
  list->PopupMenu()->findChild<QAction*>("MnuImportExcel")->trigger();
  EXPECT_EQ(Shell.UI().Texts(), std::vector<std::string>{"2 Referenzen importiert"});
  EXPECT_EQ(CurrentProject().References()->Count(), before + 2);
  // Follows one row through the import: the first column has become the name, the second the
  // comment, and the link on the ID sheet the owner.
  auto* made = dynamic_cast<TReference*>(CurrentProject().References()->GetLirvoObjectByName("Messbericht 2025"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->CommentDom(), "Anlage B");
  EXPECT_EQ(made->OwnerGUID(), Q6().Settings().UserId());
}

}  // namespace
}  // namespace lirvo
