// The project database in the windows: the connection dialog follows the
// kind chosen (screenshots of both kinds), the export dialog's modes, and
// the main window's "Export Datenbank" and "Import" writing the bundled
// project into an SQLite file and reading it back.
#include "ui/exchange/database_dialogs.h"
#include "ui/exchange/exchange_commands.h"
#include "ui/exchange/exchange_registration.h"
#include "ui_framework/screenshot.h"

#include "core/lirvo_collection.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "exchange/database/kastel_export.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "project/project.h"
#include "ui_framework/dialog_test_support.h"
#include "ui_framework/shell_test_support.h"
#include "temp_folder.h"
#include "ui/framework/shell/main_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using shelltest::BundledProject;
using shelltest::TStartedShell;
using test::TTempFolder;

// Shows the widget before adjustSize(), so the picture has the size its contents ask for. The
// widget stays visible afterwards, and the checks that follow in a test run on a shown dialog.
void SaveScreenshot(QWidget& widget, const char* name) {
  widget.show();
  widget.adjustSize();
  test::SaveScreenshot(widget, QString::fromUtf8(name));
}

// One dialog passes through all three kinds in turn: file, server on the network, server on this
// machine. Each step starts from what the previous one left in the fields, so the blocks can't be
// reordered.
TEST(DatabaseDialogs, TheConnectionDialogFollowsTheKind) {
  TStartedShell shell("de_DE.UTF-8", {});
  TTempFolder folder;
  TDlgSelectDB dialog;
  TSelConnection file;
  file.KindConnection = TKindConnection::ckAccess;
  file.FileName = (folder.Path() / "projekt.sqlite").string();
  file.FileMustExist = true;
  dialog.Preset(file);
  EXPECT_EQ(dialog.Kind(), TKindConnection::ckAccess);
  EXPECT_TRUE(dialog.EdtAccess()->isEnabled());
  EXPECT_FALSE(dialog.CbDBName()->isEnabled());
  EXPECT_FALSE(dialog.CbServerName()->isEnabled());
  // The file must exist and does not: OK (and Check) wait for it.
  EXPECT_FALSE(dialog.BtnOK()->isEnabled());
  EXPECT_FALSE(dialog.BtnCheck()->isEnabled());
  // A single newline makes the file exist without making it a database. The OK enabled below
  // therefore rests on the file's existence, not on its contents.
  std::ofstream(file.FileName).put('\n');
  // The path to set is the one Preset() was given. QLineEdit reports a change only when the text
  // differs, so without clear() the dialog would get no signal to look for the file again.
  dialog.EdtAccess()->clear();
  dialog.EdtAccess()->setText(QString::fromStdString(file.FileName));
  EXPECT_TRUE(dialog.BtnOK()->isEnabled());
  SaveScreenshot(dialog, "select-db-file.png");

  // A server on the network: name, port and database; the password only with its security item.
  dialog.RbServer()->click();
  EXPECT_EQ(dialog.Kind(), TKindConnection::ckSQLServer);
  EXPECT_FALSE(dialog.EdtAccess()->isEnabled());
  EXPECT_TRUE(dialog.CbServerName()->isEnabled());
  EXPECT_FALSE(dialog.BtnOK()->isEnabled());
  dialog.CbServerName()->setEditText(QStringLiteral("db.example"));
  dialog.CbDBName()->setEditText(QStringLiteral("lirvo"));
  dialog.SpPort()->setValue(5433);
  // Server and database names are enough for OK; the user name and password are still empty here.
  EXPECT_TRUE(dialog.BtnOK()->isEnabled());
  EXPECT_FALSE(dialog.EdtPassword()->isEnabled());
  dialog.RbPassword()->click();
  EXPECT_TRUE(dialog.EdtPassword()->isEnabled());
  dialog.EdtUsername()->setText(QStringLiteral("ana"));
  // Apostrophe, backslash and blanks are the characters that quoting could spoil. The password
  // must come out of Choice() exactly as typed, without escapes added or characters dropped.
  dialog.EdtPassword()->setText(QStringLiteral("it's a \\ secret"));
  EXPECT_EQ(dialog.EdtPassword()->echoMode(), QLineEdit::Password);
  SaveScreenshot(dialog, "select-db-server.png");
  const TSelConnection chosen = dialog.Choice();
  EXPECT_EQ(chosen.KindConnection, TKindConnection::ckSQLServer);
  EXPECT_EQ(chosen.ServerName, "db.example");
  EXPECT_EQ(chosen.Port, 5433);
  EXPECT_EQ(chosen.DBName, "lirvo");
  EXPECT_TRUE(chosen.UsePassWord);
  EXPECT_EQ(chosen.PassWord, "it's a \\ secret");
  // The server on this machine has no name to type.
  dialog.RbLocal()->click();
  EXPECT_FALSE(dialog.CbServerName()->isEnabled());
  EXPECT_TRUE(dialog.BtnOK()->isEnabled());
  // Choice() still carries the name typed for the network server, although its field is now
  // disabled. A filled ServerName alone therefore doesn't tell a caller that the network server
  // was chosen.
  EXPECT_EQ(dialog.Choice().ServerName, "db.example");
}

// Each case presets a new dialog, so no reason text carries over from the case before. The file is
// created only after the loop, because the expected texts and the exists() check need it to be
// missing until then.
TEST(DatabaseDialogs, TheConnectionDialogSaysWhyOKWaitsAndItsCheckMakesNoFile) {
  TStartedShell shell("de_DE.UTF-8", {});
  TTempFolder folder;
  const std::string fresh = (folder.Path() / "neu.sqlite").string();
  // OK and Reason are independent: the first case expects an enabled OK together with a visible
  // text, which there announces what the export will do instead of naming an obstacle.
  struct TCase {
    const char* What;
    std::string File;
    bool MustExist;
    bool OK;
    std::string Reason;
  };
  const TCase cases[] = {
      {"a new file for the export", fresh, false, true,
       "Die Datei '" + fresh + "' gibt es noch nicht; sie wird beim Export angelegt."},
      {"a new file where a database is needed", fresh, true, false,
       "Die Datei '" + fresh + "' gibt es nicht; gewählt werden kann nur eine vorhandene Datenbank."},
      {"no file named", "", false, false, "Bitte geben Sie den Namen der Datei an."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The message list is compared as a whole below, so the messages of the previous case have to
    // go first.
    shell.UI().Clear();
    TDlgSelectDB dialog;
    TSelConnection choice;
    choice.KindConnection = TKindConnection::ckAccess;
    choice.FileName = c.File;
    choice.FileMustExist = c.MustExist;
    dialog.Preset(choice);
    EXPECT_EQ(dialog.BtnOK()->isEnabled(), c.OK);
    EXPECT_EQ(dialog.LblReason()->text().toStdString(), c.Reason);
    // The dialog hasn't been shown yet, so isVisible() would be false for every child.
    // isVisibleTo() tells whether the label would appear once the dialog does.
    EXPECT_TRUE(dialog.LblReason()->isVisibleTo(&dialog));
    // A missing file that must exist leaves the check button disabled, so that case is left out
    // here. Where the button can be clicked, its message must be word for word the text of the
    // label.
    if (dialog.BtnCheck()->isEnabled()) {
      dialog.BtnCheck()->click();
      EXPECT_EQ(shell.UI().Texts(), std::vector<std::string>{c.Reason});
    }
    EXPECT_FALSE(fs::exists(fresh));  // looking leaves nothing behind
    // This compares the pointers, not the texts. It works because c refers to the elements of the
    // array itself, so the first case holds the very same pointer as cases[0].
    if (c.What == cases[0].What) SaveScreenshot(dialog, "select-db-new-file.png");
  }
  // An existing file needs no word.
  std::ofstream(fresh).put('\n');
  TDlgSelectDB dialog;
  TSelConnection existing;
  existing.KindConnection = TKindConnection::ckAccess;
  existing.FileName = fresh;
  existing.FileMustExist = true;
  // Preset() comes after the file was written, so the dialog already finds it and has no reason to
  // show.
  dialog.Preset(existing);
  EXPECT_TRUE(dialog.BtnOK()->isEnabled());
  EXPECT_FALSE(dialog.LblReason()->isVisibleTo(&dialog));
  // A server without a name says so.
  dialog.RbServer()->click();
  // Emptied explicitly, so the check doesn't depend on what the field holds when the server is
  // selected.
  dialog.CbServerName()->setEditText(QString());
  EXPECT_FALSE(dialog.BtnOK()->isEnabled());
  EXPECT_EQ(dialog.LblReason()->text(), QStringLiteral("Bitte geben Sie den Namen des Servers an."));
}

TEST(DatabaseDialogs, TheExportDialogGivesTheModeChosen) {
  TStartedShell shell("de_DE.UTF-8", {});
  TDlgExport dialog;
  EXPECT_EQ(dialog.GetUpdateMode(), TQ6UpdateMode::umClear);
  // The dialog starts on umClear, so the list begins with another mode and ends with umClear. That
  // way every step is a real change, and the way back to the initial mode is covered too.
  for (const TQ6UpdateMode mode : {TQ6UpdateMode::umNewer, TQ6UpdateMode::umAppend, TQ6UpdateMode::umClear}) {
    dialog.SetUpdateMode(mode);
    EXPECT_EQ(dialog.GetUpdateMode(), mode);
  }
  // The loop ended on umClear, so this is a change again, and the radio button must follow it.
  dialog.SetUpdateMode(TQ6UpdateMode::umNewer);
  EXPECT_TRUE(dialog.RbUpdate()->isChecked());
  SaveScreenshot(dialog, "export-db.png");
}

// Export and import run through the window's own actions; only the two dialogs are replaced by
// functions. Both actions get the same file, so the import reads exactly what the export wrote.
TEST(DatabaseCommands, TheMainWindowExportsAndImportsTheProject) {
  TStartedShell shell("de_DE.UTF-8", {}, &RegisterExchangeCommands);
  Q6().MakerMode = true;  // the export is an administrator's command
  ASSERT_TRUE(shell.Form->OpenProject(BundledProject().string()));
  // Counted before the export, as the measure for the project read back later.
  const int products = CurrentProject().Collection(TCollectionSlot::Products)->Count();
  TTempFolder folder;
  const std::string file = (folder.Path() / "geteilt.sqlite").string();
  ASSERT_NE(ExchangeCommandsOf(*shell.Form), nullptr);
  TExchangeCommands& commands = *ExchangeCommandsOf(*shell.Form);
  std::optional<TQ6UpdateMode> preset;
  // The mode offered and the mode returned differ on purpose: the command must offer umNewer,
  // while the answer umClear stands for a user who picks something else.
  commands.Dialogs().ChooseUpdateMode = [&preset](TQ6UpdateMode mode) {
    preset = mode;
    return std::optional<TQ6UpdateMode>(TQ6UpdateMode::umClear);
  };
  int asked = 0;
  // The counter runs on over both commands: 1 after the export, 2 after the import. That shows
  // each of them asks for the database once.
  commands.Dialogs().ChooseDatabase = [&](TSelConnection& choice) {
    ++asked;
    choice.KindConnection = TKindConnection::ckAccess;
    choice.FileName = file;
    return true;
  };
  QAction* toolButton = shell.Form->FindAction(QStringLiteral("ActExport"));
  ASSERT_TRUE(toolButton->isEnabled());
  ASSERT_TRUE(toolButton->isVisible());
  toolButton->trigger();
  EXPECT_EQ(preset, TQ6UpdateMode::umNewer);
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(fs::exists(file));
  // The command object keeps the connection chosen in the dialog after the export has ended.
  EXPECT_EQ(commands.Connection().FileName, file);

  // Back from the database: a new project, named after the file.
  TProject* before = &CurrentProject();
  shell.Form->FindAction(QStringLiteral("MnuImport"))->trigger();
  EXPECT_EQ(asked, 2);
  ASSERT_NE(&CurrentProject(), before);
  EXPECT_EQ(CurrentProject().Collection(TCollectionSlot::Products)->Count(), products);
  // The base name is the file's path without its extension: "geteilt.sqlite" gives "geteilt" in
  // the same folder.
  EXPECT_EQ(CurrentProject().BaseName(), (folder.Path() / "geteilt").string());
  EXPECT_TRUE(shell.Form->FindAction(QStringLiteral("ActExport"))->isEnabled());
  // The command is an administrator's: out of maker mode neither the menu entry nor the tool button offers it.
  Q6().MakerMode = false;
  // Raised by hand in place of opening the menu, so that the actions take up the changed mode
  // before they are checked.
  emit shell.Form->FindMenu(QStringLiteral("MnuTopFile"))->aboutToShow();
  EXPECT_FALSE(shell.Form->FindAction(QStringLiteral("MnuExportDatabase"))->isVisible());
  EXPECT_FALSE(shell.Form->FindAction(QStringLiteral("ActExport"))->isVisible());
}

/// An SQLite file with the tables an outside process database has.
void CreateKastelTables(const std::string& file) {
  TSelConnection choice;
  choice.KindConnection = TKindConnection::ckAccess;
  choice.FileName = file;
  // Opened with false because the file is still to be created; the tests open it with true once it
  // exists. The connection closes when the function returns, before a command opens the file
  // itself.
  std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(choice, false);
  // One statement per Execute(). The tables stay empty, so the row counts in the tests come from
  // the exports alone.
  for (const char* sql : {
           R"(CREATE TABLE "Z_Languages" ("LangId" INTEGER, "LangName" TEXT, "LangNameLocal" TEXT, "LangNameEnglish" TEXT))",
           R"(CREATE TABLE "Reference" ("ReferenceId" TEXT, "Name" TEXT, "LastChange" TEXT, "iKind" INTEGER, "Description" TEXT))",
           R"(CREATE TABLE "Product" ("ProductId" TEXT, "Name" TEXT, "LastChange" TEXT, "EngName" TEXT, "ChemName" TEXT, "Language" INTEGER))",
           R"(CREATE TABLE "Process" ("ProcessId" TEXT, "Name" TEXT, "LastChange" TEXT, "Organization" TEXT, "EngName" TEXT,
              "Language" INTEGER, "Author" TEXT, "AllowWeb" INTEGER, "IsDummy" INTEGER, "iSpecificum" TEXT, "FuncUnit" REAL,
              "Unit" TEXT, "iProduct" TEXT, "iLocation" TEXT, "Reviewer" TEXT, "ReviewState" INTEGER, "Description" TEXT,
              "iNace" INTEGER, "ValidFrom" TEXT))",
           R"(CREATE TABLE "RefLinkProcess" ("iProcess" TEXT, "iNumber" INTEGER, "iReference" TEXT))",
           R"(CREATE TABLE "ProcessLinks" ("iProcessSource" TEXT, "iProcessDestination" TEXT, "iProduct" TEXT, "Factor" REAL,
              "Unit" TEXT, "iExchange" INTEGER, "iLinkKind" INTEGER, "aggregated" INTEGER, "Result" REAL))",
           R"(CREATE TABLE "ProcessAttributes" ("iProcess" TEXT, "Name" TEXT, "Attribute" TEXT, "Value" TEXT, "Unit" TEXT))"})
    db->Execute(sql);
}

// Three runs on one database: the first sets the row counts, the second is measured against them,
// and the third is cancelled. The order matters, since the second run's expectation is computed
// from the first.
TEST(DatabaseCommands, TheKastelCommandAsksThenExports) {
  TStartedShell shell("de_DE.UTF-8", {}, &RegisterExchangeCommands);
  ASSERT_TRUE(shell.Form->OpenProject(BundledProject().string()));
  ASSERT_NE(shell.Form->FindAction(QStringLiteral("MnuKastEl")), nullptr);
  TTempFolder folder;
  const std::string file = (folder.Path() / "kastel.sqlite").string();
  // The command insists on an existing database, as the FileMustExist check below shows, so the
  // file and its tables have to be there before it runs.
  CreateKastelTables(file);
  ASSERT_NE(ExchangeCommandsOf(*shell.Form), nullptr);
  TExchangeCommands& commands = *ExchangeCommandsOf(*shell.Form);
  bool mustExist = false;
  commands.Dialogs().ChooseDatabase = [&](TSelConnection& choice) {
    mustExist = choice.FileMustExist;
    choice.KindConnection = TKindConnection::ckAccess;
    choice.FileName = file;
    return true;
  };
  // A display unit other than the base: the first question switches it back.
  UnitMass().SetNo(2);
  // The answers follow the order of the questions: units OK, results No, same date Yes, web
  // reference No.
  shell.UI().ScriptAnswers({TMsgResult::OK, TMsgResult::No, TMsgResult::Yes, TMsgResult::No});
  EXPECT_TRUE(commands.ExportKastel());
  EXPECT_TRUE(mustExist);
  EXPECT_EQ(UnitMass().No(), 1);
  // The records also hold plain messages, such as the one at the end of the export, so the
  // questions are picked out first.
  std::vector<std::string> questions;
  for (const auto& record : shell.UI().Records())
    if (record.question) questions.push_back(record.text);
  // An ASSERT, because the lines below index the list up to entry 3.
  ASSERT_EQ(questions.size(), 4u);
  EXPECT_EQ(questions[0], "Einheiten auf TJ, kg, etc umstellen ?");
  EXPECT_EQ(questions[3], "Soll die Originaldokumentation als Web-Referenz gespeichert werden ?");
  // Looks for a part of the text in all records, so the message may stand anywhere and have more
  // words around it.
  bool done = false;
  for (const auto& record : shell.UI().Records())
    done = done || record.text.find("Export in die Datenbank abgeschlossen") != std::string::npos;
  EXPECT_TRUE(done);

  // Yes to the web reference: every process's reference links gain one to
  // its own documentation row, which the references table gets.
  TSelConnection written;
  written.KindConnection = TKindConnection::ckAccess;
  written.FileName = file;
  long long links = 0;
  long long processes = 0;
  {
    // The inner block closes this connection before the next export writes to the same file.
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(written, true);
    links = db->CountRows("RefLinkProcess");
    processes = db->CountRows("Process");
  }
  // With no process the sum links + processes would equal links, and the check for the additional
  // links would pass without showing anything.
  ASSERT_GT(processes, 0);
  // One answer fewer than before: the first run left the mass unit on its base entry, so the units
  // question doesn't come. The answers are results No, same date Yes, web reference Yes.
  shell.UI().ScriptAnswers({TMsgResult::No, TMsgResult::Yes, TMsgResult::Yes});
  EXPECT_TRUE(commands.ExportKastel());
  {
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(written, true);
    // With 100 links and 40 processes after the first run, 140 links are expected now. The old
    // links must neither be doubled nor lost.
    EXPECT_EQ(db->CountRows("RefLinkProcess"), links + processes);
    // A second export of the same processes replaces or keeps their rows, so the count stays the
    // same.
    EXPECT_EQ(db->CountRows("Process"), processes);
  }

  // Cancel at the results question ends the command before the database is chosen.
  mustExist = false;
  shell.UI().ScriptAnswers({TMsgResult::Cancel});
  EXPECT_FALSE(commands.ExportKastel());
  EXPECT_FALSE(mustExist);
}


TEST(DatabaseCommands, TheKastelChooserKeepsTheLastTargetForTheSession) {
  // The menu's "KastEl" and the process browser's "Export nach Kastel", each
  // run twice with the program's own database dialog: every run after the
  // first offers the database chosen last.
  TStartedShell shell("de_DE.UTF-8", {}, &RegisterExchangeCommands);
  ASSERT_TRUE(shell.Form->OpenProject(BundledProject().string()));
  TTempFolder folder;
  const std::string first = (folder.Path() / "kastel.sqlite").string();
  const std::string second = (folder.Path() / "kastel2.sqlite").string();
  // Both files receive an export, so both need the tables.
  CreateKastelTables(first);
  CreateKastelTables(second);
  TProzess* process = CurrentProject().Processes()->Process(0);
  ASSERT_NE(process, nullptr);
  // Every family on its base entry: no question about the units.
  for (TPhysEinheit* unit : {&UnitEnergy(), &UnitMass(), &UnitPersonTransport(), &UnitGoodsTransport()}) unit->SetNo(1);
  std::vector<std::string> offered;
  // Must be called before the command, because the dialog runs inside it and the prepared function
  // acts on the next one. It notes the path offered before overwriting it. The file name is
  // captured by value, since the function runs after choose() has returned.
  const auto choose = [&offered](const std::string& file) {
    dialogtest::OnNextDialog<TDlgSelectDB>([&offered, file](TDlgSelectDB& dialog) {
      offered.push_back(dialog.EdtAccess()->text().toStdString());
      dialog.RbAccess()->click();
      dialog.EdtAccess()->setText(QString::fromStdString(file));
      dialog.accept();
    });
  };
  // The export menu offers "KastEl" to the maker.
  Q6().MakerMode = true;
  emit shell.Form->FindMenu(QStringLiteral("MnuExport"))->aboutToShow();
  QAction* menu = shell.Form->FindAction(QStringLiteral("MnuKastEl"));
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->isEnabled());
  // The menu's command: results No, same date No, web reference No.
  shell.UI().ScriptAnswers({TMsgResult::No, TMsgResult::No, TMsgResult::No});
  choose(first);
  menu->trigger();
  // The browser's command: web reference No; it starts where the menu's ended.
  shell.UI().ScriptAnswers({TMsgResult::No});
  choose(second);
  // The browser's command runs through a free function instead of the menu action, yet it must
  // find the target the menu's command left behind.
  EXPECT_TRUE(ExportProcessKastel(*process));
  shell.UI().ScriptAnswers({TMsgResult::No, TMsgResult::No, TMsgResult::No});
  choose(first);
  menu->trigger();
  // The first entry isn't compared, as no choice precedes it. The second shows the menu's target
  // reaching the browser's command, and the third shows the browser's target reaching the menu's.
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(offered[1], first);
  EXPECT_EQ(offered[2], second);
  Q6().MakerMode = false;
}

// Two commands times five unit families make ten runs. The database is declined in each of them,
// so no export is written and only the questions and the unit entries count.
TEST(DatabaseCommands, TheKastelCommandsSetTheFamiliesOfTheirValuesBack) {
  TStartedShell shell("de_DE.UTF-8", {});
  ASSERT_TRUE(shell.Form->OpenProject(BundledProject().string()));
  // The shell was started without the registration function here, so it is called by hand, and
  // ExchangeCommandsOf() has to come after it.
  RegisterExchangeCommands();
  TExchangeCommands* installed = ExchangeCommandsOf(*shell.Form);
  ASSERT_NE(installed, nullptr);
  TExchangeCommands& commands = *installed;
  // Declining the database makes both commands return false. The units have been switched back by
  // then and must stay so.
  commands.Dialogs().ChooseDatabase = [](TSelConnection&) { return false; };
  TProzess* process = CurrentProject().Processes()->Process(0);
  ASSERT_NE(process, nullptr);
  // The families in which Kastel reads the values: energy, mass, person and
  // goods transport. Area is none of them.
  std::vector<TPhysEinheit*> kastel = {&UnitEnergy(), &UnitMass(), &UnitPersonTransport(), &UnitGoodsTransport()};
  struct TCase {
    const char* Name;
    TPhysEinheit* Unit;
    bool Asked;
  };
  const TCase cases[] = {
      {"energy", &UnitEnergy(), true},
      {"mass", &UnitMass(), true},
      {"person transport", &UnitPersonTransport(), true},
      {"goods transport", &UnitGoodsTransport(), true},
      {"area", &UnitArea(), false},
  };
  const std::pair<const char*, std::function<bool()>> kCommands[] = {
      {"KastEl", [&] { return commands.ExportKastel(); }},
      {"Export nach Kastel", [&] { return commands.ExportKastelProcess(*process); }},
  };
  for (const auto& [command, run] : kCommands) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(command) + ", " + c.Name);
      // The family needs a second entry, or SetNo(2) could not move it off its base.
      ASSERT_GE(c.Unit->Count(), 2);
      c.Unit->SetNo(2);
      shell.UI().Clear();
      // OK to the units, then No to every further question; the database is not chosen.
      shell.UI().ScriptAnswers({TMsgResult::OK, TMsgResult::No, TMsgResult::No, TMsgResult::No});
      EXPECT_FALSE(run());
      std::vector<std::string> questions;
      for (const auto& record : shell.UI().Records())
        if (record.question) questions.push_back(record.text);
      ASSERT_FALSE(questions.empty());
      // Compares two truth values: the units question must come first for the four Kastel
      // families, and something else must come first for area.
      EXPECT_EQ(questions.front() == "Einheiten auf TJ, kg, etc umstellen ?", c.Asked);
      for (TPhysEinheit* unit : kastel) EXPECT_EQ(unit->No(), 1);
      // Mass goes from 2 back to 1, while area, which the commands leave alone, is still on 2.
      EXPECT_EQ(c.Unit->No(), c.Asked ? 1 : 2);
      // Area would otherwise stay on 2. Each case is meant to begin with only its own family off
      // the base entry.
      c.Unit->SetNo(1);
    }
  }
}

TEST(DatabaseCommands, TheProcessKastelExportActsOnBothQuestions) {
  TStartedShell shell("de_DE.UTF-8", {});
  ASSERT_TRUE(shell.Form->OpenProject(BundledProject().string()));
  TProzess* process = CurrentProject().Processes()->Process(0);
  ASSERT_NE(process, nullptr);
  struct TCase {
    const char* Name;
    bool OtherUnit;                    ///< the mass family shows another entry than its first
    std::vector<TMsgResult> Answers;   ///< to the questions in their order
    // Also the expected return value: in these cases the command succeeds exactly when it gets as
    // far as the database.
    bool DatabaseAsked;
    bool WebReference;
  };
  // A case without web reference has to stand before those with one, because its link count is
  // what they are measured against.
  const TCase cases[] = {
      {"units cancelled", true, {TMsgResult::Cancel}, false, false},
      {"units set back, no web reference", true, {TMsgResult::OK, TMsgResult::No}, true, false},
      {"units set back, documentation as web reference", true, {TMsgResult::OK, TMsgResult::Yes}, true, true},
      {"base units, no web reference", false, {TMsgResult::No}, true, false},
      {"base units, web reference", false, {TMsgResult::Yes}, true, true},
  };
  std::optional<long long> plainRows;  // link rows of the export without web reference
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new folder and empty tables for each case, so the counts below belong to a single export.
    TTempFolder folder;
    const std::string file = (folder.Path() / "kastel.sqlite").string();
    CreateKastelTables(file);
    TExchangeCommands commands(nullptr, [] { return true; }, [] { return true; });
    bool asked = false;
    commands.Dialogs().ChooseDatabase = [&](TSelConnection& choice) {
      asked = true;
      EXPECT_TRUE(choice.FileMustExist);
      choice.KindConnection = TKindConnection::ckAccess;
      choice.FileName = file;
      return true;
    };
    UnitMass().SetNo(c.OtherUnit ? 2 : 1);
    shell.UI().Clear();
    // Queued one at a time in the order of the questions. With OK and Yes, the OK goes to the
    // units and the Yes to the web reference.
    for (const TMsgResult answer : c.Answers) shell.UI().ScriptAnswers({answer});
    EXPECT_EQ(commands.ExportKastelProcess(*process), c.DatabaseAsked);
    EXPECT_EQ(asked, c.DatabaseAsked);
    std::vector<std::string> questions;
    for (const auto& record : shell.UI().Records())
      if (record.question) questions.push_back(record.text);
    std::vector<std::string> expected;
    if (c.OtherUnit) expected.push_back("Einheiten auf TJ, kg, etc umstellen ?");
    if (c.DatabaseAsked) expected.push_back("Soll die Originaldokumentation als Web-Referenz gespeichert werden ?");
    EXPECT_EQ(questions, expected);
    // The condition reads as (OtherUnit and not DatabaseAsked) ? 2 : 1. Cancelling the units
    // question leaves mass on entry 2; after OK, or when it was on the base already, it is on 1.
    EXPECT_EQ(UnitMass().No(), c.OtherUnit && !c.DatabaseAsked ? 2 : 1);
    UnitMass().SetNo(1);
    // The cancelled case wrote nothing, so its tables have no rows to compare.
    if (!c.DatabaseAsked) continue;
    TSelConnection choice;
    choice.KindConnection = TKindConnection::ckAccess;
    choice.FileName = file;
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(choice, true);
    // Only the process passed in is exported, not the whole project as with ExportKastel().
    EXPECT_EQ(db->CountRows("Process"), 1);
    const long long links = db->CountRows("RefLinkProcess");
    if (!c.WebReference) {
      // Set by each case without web reference; a later case with one is compared with the latest
      // count.
      plainRows = links;
    } else {
      // The web reference is one more link: the process's own documentation.
      ASSERT_TRUE(plainRows.has_value());
      // If the plain export writes 3 links, this one must write 4.
      EXPECT_EQ(links, *plainRows + 1);
    }
  }
  ASSERT_TRUE(plainRows.has_value());
}

}  // namespace
}  // namespace lirvo
