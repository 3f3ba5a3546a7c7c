// The main window's "Ecospold" command on the bundled project: shown in
// maker mode only; it asks for an empty folder and writes the master data
// and a dataset per process there, with its progress window. The database
// import asks about unsaved changes as every road that replaces the project.
#include "ui/exchange/exchange_commands.h"
#include "ui/exchange/exchange_registration.h"
#include "ui/framework/shell/main_form.h"

#include "core/lirvo_collection.h"
#include "core/ui_services.h"
#include "exchange/ecospold/spold_export.h"
#include "processes/process.h"
#include "project/project.h"
#include "ui_framework/shell_test_support.h"
#include "ui_framework/typing_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using shelltest::BundledProject;
using shelltest::TStartedShell;

TEST(ExchangeCommands, TheEcospoldCommandWritesEveryProcessIntoAnEmptyFolder) {
  TStartedShell shell("de_DE.UTF-8", {}, &RegisterExchangeCommands);
  Q6().MakerMode = true;
  ASSERT_TRUE(shell.Form->OpenProject(BundledProject().string()));
  QAction* command = shell.Form->FindAction(QStringLiteral("mnuEcospold"));
  ASSERT_NE(command, nullptr);
  EXPECT_TRUE(command->isVisible());
  EXPECT_TRUE(command->isEnabled());

  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const fs::path busy = fs::path(temp.path().toStdString()) / "busy";
  const fs::path empty = fs::path(temp.path().toStdString()) / "empty";
  fs::create_directories(busy);
  fs::create_directories(empty);
  std::ofstream(busy / "readme.txt") << "x";
  shell.UI().Clear();
  // The scripted folders are handed out in order within a single trigger: the command meets "busy"
  // first, refuses it with the message checked below, asks again and takes "empty".
  shell.UI().ScriptFolders({busy, empty});
  command->trigger();

  EXPECT_EQ(shell.UI().Texts(),
            std::vector<std::string>{"Bitte wählen sie ein leeres Verzeichnis für den SPOLD Export."});
  const TLirvoCollection& processes = *CurrentProject().Collection(TCollectionSlot::Processes);
  const auto files = std::distance(fs::directory_iterator(empty), fs::directory_iterator());
  // The iterator counts the entries of the top level only. There is one dataset per process and
  // four more entries, so a project of 10 processes must give 14.
  EXPECT_EQ(files, processes.Count() + 4);
  EXPECT_TRUE(fs::exists(empty / kSpoldUnitsFile));
  EXPECT_TRUE(fs::exists(empty / SpoldDatasetFileName(*AsProzess(processes.Object(0)))));
  EXPECT_EQ(shell.UI().ProgressMessages().front(), "Exportiere standard");
  Q6().MakerMode = false;
}

TEST(ExchangeCommands, TheDatabaseImportStoresTheTextOfTheFocusedFieldBeforeItAsks) {
  TStartedShell shell("de_DE.UTF-8", {}, &RegisterExchangeCommands);
  ASSERT_TRUE(shell.Form->OpenProject(BundledProject().string()));
  const QString typed = QStringLiteral("Getippt, nicht verlassen");
  // The typed text is so far only in the field and not in the process, which is why the project
  // still counts as unchanged below. The QPointer turns null if the window is destroyed, so the
  // check at the end can tell whether it is still open.
  const QPointer<shelltest::TTypingWindow> window = shelltest::TypeWithoutLeaving(*shell.Form, typed);
  ASSERT_FALSE(window.isNull());
  ASSERT_FALSE(CurrentProject().HasUnsavedChanges());
  // Counts the calls of the first callback. Cancel must end the import before it is reached, so
  // the count has to stay at 0.
  int closes = 0;
  TExchangeCommands commands(
      shell.Form.get(),
      [&closes] {
        ++closes;
        return true;
      },
      [] { return false; });
  // Takes the dialog's place: it accepts at once and leaves the connection as it is, so the import
  // gets as far as its question.
  commands.Dialogs().ChooseDatabase = [](TSelConnection&) { return true; };
  shell.UI().Clear();
  shell.UI().ScriptAnswers({TMsgResult::Cancel});

  EXPECT_FALSE(commands.ImportDatabase());
  ASSERT_EQ(shell.UI().Records().size(), 1u);
  EXPECT_TRUE(shell.UI().Records()[0].question);
  // A backward search from position 0 can match only there, so this tests how the text starts.
  EXPECT_EQ(shell.UI().Records()[0].text.rfind("Die Datenänderungen wurden bisher nicht gespeichert.", 0), 0u);
  // Cancel stops the import but does not take back the stored text. Without storing it first the
  // project would have no change, and the question would not come up.
  EXPECT_EQ(ProjectProcesses()->Process(0)->DomName(), typed.toStdString());
  EXPECT_TRUE(CurrentProject().HasUnsavedChanges());
  EXPECT_EQ(closes, 0);
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->Field->hasFocus());
}

}  // namespace
}  // namespace lirvo
