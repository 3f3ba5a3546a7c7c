// The language box and the panel, and the small services of reports:
// comments as plain text, the Excel save dialog and the grading of
// qualitative effects.
#include "ui/framework/controls/small_controls.h"
#include "core/utilities.h"
#include "shell_test_support.h"
#include "ui/framework/reports/report_services.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/safe_file.h"
#include "core/settings.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include <pwd.h>
#include <unistd.h>

namespace lirvo {
namespace {

TEST(LocalesComboBox, ListsTheKnownLocalesSortedWithTheirIds) {
  shelltest::TScopedEnv env;
  env.SetSystemLocale("fr_FR.UTF-8");
  TQ6LocalesComboBox box;
  EXPECT_FALSE(box.isEditable());
  ASSERT_EQ(box.count(), static_cast<int>(SystemLocales().size()));
  for (int i = 1; i < box.count(); ++i)
    EXPECT_LT(QString::localeAwareCompare(box.itemText(i - 1), box.itemText(i)), 0) << i;
  const int german = box.findText(QStringLiteral("German (Germany)"));
  ASSERT_GE(german, 0);
  EXPECT_EQ(box.itemData(german).value<std::uint32_t>(), 1031u);
  // Built, it shows the user's default locale.
  EXPECT_EQ(box.LangID(), 1036u);
  EXPECT_EQ(box.currentText(), QStringLiteral("French (France)"));
}

TEST(LocalesComboBox, LangIdReadAndWritten) {
  shelltest::TScopedEnv env;
  env.SetSystemLocale("cs_CZ.UTF-8");
  TQ6LocalesComboBox box;
  struct TCase {
    std::uint32_t written;
    std::uint32_t read;
  };
  const TCase cases[] = {
      {1031, 1031},   // German (Germany)
      {3082, 3082},   // Spanish (Spain)
      {1034, 1034},   // the same country, another sort order: an item of its own
      {12345, 1034},  // unknown: the selection stays
      {1033, 1033},
      {0, 1029},      // the user's default
      {3079, 3079},   // German (Austria)
      {0x0407 + 0x10000, 3079},
  };
  for (const TCase& c : cases) {
    box.SetLangID(c.written);
    EXPECT_EQ(box.LangID(), c.read) << c.written;
  }
  box.setCurrentIndex(-1);
  EXPECT_EQ(box.LangID(), 0u);
}

TEST(Panel, HasNoFrame) {
  TQ6Panel panel;
  EXPECT_EQ(panel.frameShape(), QFrame::NoFrame);
  EXPECT_EQ(panel.frameWidth(), 0);
}

TEST(ReportServices, CommentsAsPlainText) {
  EXPECT_EQ(ConvertRichText("Erdgas aus Russland"), "Erdgas aus Russland");
  EXPECT_EQ(ConvertRichText(""), "");
  EXPECT_EQ(ConvertRichText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hallo \\b Welt\\b0\\par}"), "Hallo Welt");
  // Only a lower-case "rtf" makes the text rich text; one that is none stays.
  EXPECT_EQ(ConvertRichText("Das RTF-Format"), "Das RTF-Format");
  EXPECT_EQ(ConvertRichText("Hartfaserplatte"), "Hartfaserplatte");
}

TEST(ReportServices, ExcelSaveDialog) {
  const TSaveDialogSettings settings = ExcelSaveDialogSettings();
  EXPECT_EQ(settings.Title, QStringLiteral("Export in Excel Datei"));
  EXPECT_EQ(settings.Filter, QStringLiteral("Excel-Datei (*.xlsx)"));
  EXPECT_EQ(settings.DefaultSuffix, QStringLiteral("xlsx"));
  EXPECT_FALSE(settings.Folder.isEmpty());
}

TEST(ReportServices, WorkbookDialogsOpenWhereTheLastWorkbookWas) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const std::filesystem::path folder = scratch.filePath(QStringLiteral("books")).toStdString();
  std::filesystem::create_directory(folder);
  RememberWorkbookFolder(folder / "train.xlsx");
  EXPECT_EQ(WorkbookFolder().toStdString(), folder.string());
  EXPECT_EQ(ExcelSaveDialogSettings().Folder.toStdString(), folder.string());
  // A folder gone since falls back to one that exists.
  std::filesystem::remove(folder);
  EXPECT_NE(WorkbookFolder().toStdString(), folder.string());
  EXPECT_TRUE(QFileInfo(WorkbookFolder()).isDir());
}

TEST(ReportServices, WithoutHOMEWorkbookDialogsOpenInTheUsersHomeFolder) {
  // The home folder the user database gives the real user.
  const passwd* user = ::getpwuid(::getuid());
  if (!user || !user->pw_dir || user->pw_dir[0] != '/') GTEST_SKIP() << "the user database gives no home folder";
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const std::filesystem::path dir = scratch.path().toStdString();
  // The last workbook folder is gone, the documents folder is one in the home folder that does not exist.
  std::filesystem::create_directory(dir / "books");
  RememberWorkbookFolder(dir / "books" / "train.xlsx");
  std::filesystem::remove(dir / "books");
  WriteFileAtomically(dir / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente, nicht angelegt\"\n");
  shelltest::TScopedEnv env;
  env.Set("XDG_CONFIG_HOME", dir.c_str());
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    SCOPED_TRACE(value ? "HOME empty" : "HOME unset");
    env.Set("HOME", value);
    EXPECT_EQ(WorkbookFolder().toStdString(), user->pw_dir);
  }
}

TEST(ReportServices, ExcelOpenDialogsOfferWorkbooks) {
  TScopedContext context;
  QFileDialog open;
  open.setAcceptMode(QFileDialog::AcceptOpen);
  AddExcelFilter(open);
  // Workbooks only: the program reads no .xls file, so no choice offers one.
  EXPECT_EQ(open.nameFilters(), QStringList{QStringLiteral("Excel-Datei (*.xlsx)")});
  EXPECT_EQ(open.selectedNameFilter(), QStringLiteral("Excel-Datei (*.xlsx)"));
  Q6().Settings().SetUseOffce2007(true);
  AddExcelFilter(open);
  EXPECT_EQ(open.selectedNameFilter(), QStringLiteral("Excel-Datei (*.xlsx)"));
  QFileDialog save;
  save.setAcceptMode(QFileDialog::AcceptSave);
  try {
    AddExcelFilter(save);
    ADD_FAILURE() << "a save dialog got the filter";
  } catch (const EQ6Error& error) {
    EXPECT_NE(std::string(error.what()).find("Unregistered Object in AddExcelFilter: QFileDialog"), std::string::npos)
        << error.what();
  }
}

TEST(ReportServices, ScaleQualitativeEffect) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    int grade;
    double share;
    int expected;
  };
  const TCase cases[] = {
      {3, 10, 1},       // below 64 and below 16: two less
      {-5, 100, -4},    // |g| at most 4
      {2, -0.5, 0},     // four less, not below 0
      {0, 100, 0},
      {4, 64, 4},       // the thresholds are strict
      {4, 63.9, 3},
      {4, 16, 3},
      {4, 15.9, 2},
      {4, 4, 2},
      {4, 3.9, 1},
      {4, 1, 1},
      {4, 0.99, 0},
      {4, -64, -4},     // the sign is that of grade times share
      {-4, -100, 4},
      {-3, 20, -2},
      {127, 1000, 4},
      {-128, 1000, -4},
      {4, 0, 0},
      {4, nan, 0},      // not a number: below every threshold
      {-4, nan, 0},
      {4, std::numeric_limits<double>::infinity(), 4},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ScaleQualitativeEffect(static_cast<std::int8_t>(c.grade), c.share), c.expected)
        << c.grade << ", " << c.share;
}

}  // namespace
}  // namespace lirvo
