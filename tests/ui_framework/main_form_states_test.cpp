// The main window's commands that follow the project and the active child
// window: the routing of the edit commands, the enabled states, the status
// bar's clicks, the display-unit broadcast, exceptions that reach the event
// loop, the wiring of the project commands, a screenshot with a menu open and
// one of the title of an open backup copy.
#include "ui/framework/shell/main_form.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "project/project.h"
#include "core/settings.h"
#include "core/ui_services.h"
#include "exchange/workbook/data_raster.h"
#include "core/units.h"
#include "shell_test_support.h"
#include "ui/framework/shell/application.h"
#include "ui/framework/windows/child_window.h"
#include "ui/framework/controls/drag_object.h"
#include "ui/framework/shell/edit_routing.h"
#include "ui/framework/dialogs/ok_cancel_dialog.h"
#include "ui/framework/shell/project_commands.h"
#include "typing_window.h"
#include "window_test_support.h"
#include "../temp_folder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <stdlib.h>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using shelltest::BundledProject;
using shelltest::TStartedShell;
using windowtest::FlushDeletes;
using windowtest::TRecordingQtUI;

/// A child window that records which routed operation reached it and
/// answers the capability flags it is given.
class TRecordingWindow : public TQ6Window {
 public:
  std::vector<std::string> Calls;
  std::set<std::string> Can;
  int UnitNotices = 0;

  void EditCopy() override { Calls.push_back("EditCopy"); }
  void EditCut() override { Calls.push_back("EditCut"); }
  void EditDelete() override { Calls.push_back("EditDelete"); }
  void EditNew() override { Calls.push_back("EditNew"); }
  void EditPaste() override { Calls.push_back("EditPaste"); }
  void EditRename() override { Calls.push_back("EditRename"); }
  void EditUndo() override { Calls.push_back("EditUndo"); }
  void PrintObject() override { Calls.push_back("PrintObject"); }
  void WriteFile() override { Calls.push_back("WriteFile"); }
  void UpDateUnit(const TEinheit&) override { ++UnitNotices; }

 protected:
  bool GetCanCopy() const override { return Can.contains("Copy"); }
  bool GetCanCut() const override { return Can.contains("Cut"); }
  bool GetCanDelete() const override { return Can.contains("Delete"); }
  bool GetCanNew() const override { return Can.contains("New"); }
  bool GetCanPaste() const override { return Can.contains("Paste"); }
  bool GetCanRename() const override { return Can.contains("Rename"); }
  bool GetCanUndo() const override { return Can.contains("Undo"); }
  bool GetCanWrite() const override { return Can.contains("Write"); }
};

/// An OK/Cancel dialog that counts its unit notices.
class TCountingDialog : public TDlgOKCancel {
 public:
  int UnitNotices = 0;
  void UpDateUnit(const TEinheit& unit) override {
    ++UnitNotices;
    TDlgOKCancel::UpDateUnit(unit);
  }
};

/// A started program whose main window is shown, so that child windows
/// become active and the status bar is laid out.
struct TShownShell {
  TStartedShell Shell{"de_DE.UTF-8", {}};
  TLirvoMainForm& Form = *Shell.Form;

  TShownShell() {
    Form.resize(900, 600);
    Form.show();
    QCoreApplication::processEvents();
  }
  ~TShownShell() {
    Form.MdiArea().closeAllSubWindows();
    FlushDeletes();
  }
  THeadlessUI& UI() { return Shell.UI(); }
  /// A new recording window, shown in the MDI area and active.
  TRecordingWindow& OpenWindow() {
    auto* window = new TRecordingWindow;  // Qt owns it: deleted when it closes
    window->setAttribute(Qt::WA_DeleteOnClose);
    ShowChildWindow(window);
    QCoreApplication::processEvents();
    return *window;
  }
  QAction& Action(const char* name) { return *Form.FindAction(QString::fromLatin1(name)); }
  void Open(const char* menu) { emit Form.FindMenu(QString::fromLatin1(menu))->aboutToShow(); }
};

// ---- Routing -----------------------------------------------------------------------------

TEST(MainFormRouting, EachEditCommandReachesTheActiveWindowElseSaysWhyNot) {
  const struct {
    const char* Action;
    const char* Operation;
    const char* Message;
  } kCases[] = {
      {"ActUndo", "EditUndo", "Kann letzte Aktion nicht rückgängig machen."},
      {"ActCut", "EditCut", "Hier kann nichts ausgeschnitten werden."},
      {"ActDelete", "EditDelete", "Nichts ausgewählt, das gelöscht werden kann."},
      {"ActCopy", "EditCopy", "Nichts ausgewählt, das kopiert werden kann."},
      {"ActPaste", "EditPaste", "Nichts ausgewählt, wo der Inhalt der Zwischenablage hineinkopiert werden kann."},
      {"ActNew", "EditNew", "Hier kann nichts neues eingefügt werden."},
      {"ActRename", "EditRename", "Nichts ausgewählt, das umbenannt werden kann."},
      {"ActPrint", "PrintObject", "Nichts ausgewählt, das gedruckt werden kann."},
      {"MnuWriteWindow", "WriteFile", "Nichts ausgewählt, das in eine Datei geschrieben werden kann."},
  };
  TShownShell rig;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Action);
    // Without a child window: the message, nothing else. Print and the
    // window's Save are disabled then; the command itself still checks.
    ASSERT_EQ(rig.Form.ActiveLirvoWindow(), nullptr);
    rig.UI().Clear();
    if (rig.Action(c.Action).isEnabled()) {
      rig.Action(c.Action).trigger();
    } else {
      const TEditRoute* route = FindEditRoute(c.Action);
      ASSERT_NE(route, nullptr);
      RunEditRoute(*route, rig.Form.ActiveLirvoWindow());
    }
    EXPECT_EQ(rig.UI().Texts(), std::vector<std::string>{c.Message});

    // With one: the window's operation, no message.
    TRecordingWindow& window = rig.OpenWindow();
    window.Can = {"Write"};
    ASSERT_EQ(rig.Form.ActiveLirvoWindow(), &window);
    rig.Form.UpdateActionStates();
    rig.Open("MnuTopWindow");
    rig.UI().Clear();
    ASSERT_TRUE(rig.Action(c.Action).isEnabled());
    rig.Action(c.Action).trigger();
    EXPECT_EQ(window.Calls, std::vector<std::string>{c.Operation});
    EXPECT_TRUE(rig.UI().Texts().empty());
    window.CloseWithoutAsking();
    FlushDeletes();
    QCoreApplication::processEvents();
    rig.Form.UpdateActionStates();
    rig.Open("MnuTopWindow");
  }
}

TEST(MainFormRouting, CtrlCWithoutAChildWindowSaysNothingIsSelected) {
  TShownShell rig;
  rig.Form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.Form));
  QTest::keyClick(&rig.Form, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(rig.UI().Texts(), std::vector<std::string>{"Nichts ausgewählt, das kopiert werden kann."});
}

// ---- Enabled states ----------------------------------------------------------------------

TEST(MainFormStates, OpeningEditTakesTheActiveWindowsFlags) {
  TShownShell rig;
  const char* const kEdit[] = {"ActUndo", "ActCut", "ActDelete", "ActCopy", "ActPaste", "ActNew", "ActRename"};
  rig.Open("MnuTopEdit");
  for (const char* name : kEdit) EXPECT_FALSE(rig.Action(name).isEnabled()) << name << " without a window";

  TRecordingWindow& window = rig.OpenWindow();
  window.Can = {"Copy", "Paste"};
  rig.Open("MnuTopEdit");
  // Cut in the window base needs Copy and Delete; this window answers its own.
  const std::set<std::string> enabled{"ActCopy", "ActPaste"};
  for (const char* name : kEdit) EXPECT_EQ(rig.Action(name).isEnabled(), enabled.contains(name)) << name;
  window.Can = {"Undo", "Cut", "Delete", "New", "Rename"};
  // Nothing changes before the menu opens again.
  EXPECT_TRUE(rig.Action("ActCopy").isEnabled());
  rig.Open("MnuTopEdit");
  for (const char* name : kEdit) EXPECT_EQ(rig.Action(name).isEnabled(), !enabled.contains(name)) << name;

  EXPECT_TRUE(rig.Action("ActPrint").isEnabled());
  EXPECT_TRUE(rig.Action("ActPrintSetup").isEnabled());
  rig.Open("MnuTopWindow");
  EXPECT_FALSE(rig.Action("MnuWriteWindow").isEnabled());
  window.Can.insert("Write");
  rig.Open("MnuTopWindow");
  EXPECT_TRUE(rig.Action("MnuWriteWindow").isEnabled());
}

TEST(MainFormStates, ListAndDataCommandsFollowTheCollections) {
  // The bundled project fills every collection, its emission standard
  // included. The owner file gives the user list its entries without a project.
  const struct {
    const char* Action;
    bool WithoutProject;
    bool Bundled;
  } kCases[] = {
      {"ActProducts", false, true},   {"ActProcesses", false, true},     {"ActScenarios", false, true},
      {"ActReferences", false, true}, {"ActStandards", false, true},     {"ActCosts", false, true},
      {"ActGHG", false, true},        {"ActExternalities", false, true}, {"ActLocations", false, true},
      {"MnuSources", false, true},    {"MnuCategories", false, false},   {"MnuUsers", true, true},
      {"ActSave", false, true},
  };
  TShownShell rig;
  rig.Open("MnuTopData");
  for (const auto& c : kCases) EXPECT_EQ(rig.Action(c.Action).isEnabled(), c.WithoutProject) << c.Action;
  EXPECT_FALSE(rig.Form.FindMenu("MnuTopScenarios")->menuAction()->isVisible());

  ASSERT_TRUE(rig.Form.OpenProject(BundledProject().string()));
  rig.Open("MnuTopData");
  for (const auto& c : kCases) EXPECT_EQ(rig.Action(c.Action).isEnabled(), c.Bundled) << c.Action;
  // The toolbar's buttons are the same commands.
  auto* lists = rig.Form.findChild<QToolBar*>(QStringLiteral("PanelLists"));
  ASSERT_NE(lists, nullptr);
  EXPECT_TRUE(lists->widgetForAction(&rig.Action("ActStandards"))->isEnabled());
  EXPECT_TRUE(rig.Form.FindMenu("MnuTopScenarios")->menuAction()->isVisible());
  EXPECT_FALSE(rig.Action("MnuCategories").isVisible());
}

TEST(MainFormStates, CategoriesAreTheMakersAlone) {
  TStartedShell shell("de_DE.UTF-8", {});
  Q6().MakerMode = true;
  TLirvoMainForm form(shell.Plan);
  ASSERT_TRUE(form.OpenProject(BundledProject().string()));
  emit form.FindMenu("MnuTopData")->aboutToShow();
  EXPECT_TRUE(form.FindAction("MnuCategories")->isVisible());
  EXPECT_TRUE(form.FindAction("MnuCategories")->isEnabled());
}

TEST(MainFormStates, TheOutsideExportsAreTheMakersAndTheExportUsers) {
  // The export user is a setting of the installation (lirvodata.ini), the
  // user id one of the user's settings.
  const std::string user = "{5C3A1E20-9B7D-4F11-8E2A-0123456789AB}";
  const std::string other = "{5C3A1E20-9B7D-4F11-8E2A-0123456789AC}";
  const std::string null = "{00000000-0000-0000-0000-000000000000}";
  struct TCase {
    bool Maker;
    std::optional<std::string> Installation;  ///< the section "installation"; none: no file
    std::string UserId;                       ///< empty: none set
    bool Shown;
  };
  const TCase cases[] = {
      {false, std::nullopt, user, false},
      {false, "maker=0\n", user, false},
      {false, "exportuser=\n", user, false},
      {false, "exportuser=" + user + "\n", user, true},
      {false, "exportuser=" + other + "\n", user, false},
      {false, "exportuser=Kastel\n", user, false},
      {false, "exportuser=" + user + "\n", "", false},
      // The null GUID matches nobody, not even a user without an id.
      {false, "exportuser=" + null + "\n", null, false},
      {true, std::nullopt, user, true},
      {true, "exportuser=" + other + "\n", user, true},
  };
  TShownShell rig;
  ASSERT_TRUE(rig.Form.OpenProject(BundledProject().string()));
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Maker ? "maker, " : "") << c.Installation.value_or("no file") << " user "
                                    << c.UserId);
    test::TTempFolder installation;
    if (c.Installation) std::ofstream(installation.Path() / "lirvodata.ini") << "[installation]\n" << *c.Installation;
    shelltest::TScopedEnv env;
    env.Set("LIRVO_DATA_DIR", installation.Path().c_str());
    Q6().MakerMode = c.Maker;
    Q6().Settings().WriteString("system", "userid", c.UserId);
    rig.Open("MnuTopFile");
    rig.Open("MnuExport");
    EXPECT_EQ(rig.Action("MnuKastEl").isVisible(), c.Shown);
    EXPECT_EQ(rig.Action("mnuEcospold").isVisible(), c.Shown);
    // The database export is the maker's alone; the web site everyone's.
    EXPECT_EQ(rig.Action("MnuExportDatabase").isVisible(), c.Maker);
    EXPECT_TRUE(rig.Action("MnuExportHtml").isVisible());
  }
  Q6().MakerMode = false;
}

TEST(MainFormStatusBar, TheBasisPanelSwitchesOnlyWithoutWindowsOrForTheMaker) {
  const struct {
    bool WindowOpen;
    bool Maker;
    bool Switches;
  } kCases[] = {{false, false, true}, {true, false, false}, {false, true, true}, {true, true, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "window " << c.WindowOpen << ", maker " << c.Maker);
    TShownShell rig;
    Q6().MakerMode = c.Maker;
    if (c.WindowOpen) rig.OpenWindow();
    const bool before = Q6().Settings().CalcLHV();
    ASSERT_TRUE(before);
    Q6().ReachCalcState(TCalcState::ResultsComputed);
    const QLabel* basis = rig.Form.StatusPanel(1);
    const QPoint middle = basis->geometry().center();
    QTest::mouseMove(rig.Form.statusBar(), middle);
    QTest::mouseClick(rig.Form.statusBar(), Qt::LeftButton, {}, middle);
    EXPECT_EQ(Q6().Settings().CalcLHV(), c.Switches ? !before : before);
    // Results balanced on the other basis are no longer up to date.
    EXPECT_EQ(Q6().CalcState(), c.Switches ? TCalcState::OutOfDate : TCalcState::ResultsComputed);
    EXPECT_EQ(rig.Form.StatusPanelText(1).toStdString(),
              c.Switches ? "Brennwert-bezogene Eingabe" : "Heizwert-bezogene Eingabe");
  }
}

TEST(MainFormStatusBar, AClickOnAPanelsEdgeDoesNothing) {
  TShownShell rig;
  const QRect basis = rig.Form.StatusPanel(1)->geometry();
  for (const int x : {basis.left(), basis.left() + basis.width()}) {
    rig.Form.StatusBarClick(x);
    EXPECT_TRUE(Q6().Settings().CalcLHV()) << x;
  }
  rig.Form.StatusBarClick(basis.left() + 1);
  EXPECT_FALSE(Q6().Settings().CalcLHV());
  // The version panel takes no click.
  rig.Form.StatusBarClick(rig.Form.StatusPanel(0)->geometry().center().x());
  EXPECT_FALSE(Q6().Settings().CalcLHV());
}

// ---- Units -------------------------------------------------------------------------------

TEST(MainFormUnits, AUnitChangeReachesEveryWindowAndAnOpenDialogOnce) {
  TShownShell rig;
  TRecordingQtUI qtUI;
  TScopedUserInterface installed(qtUI);
  TPhysEinheit mass("kg", "", -1, TGUID{5, 0, 0, {}}, "Masse");
  mass.AddEntry("t", 0.001, TGUID{6, 0, 0, {}});
  mass.SetSaveIni(false);
  TRecordingWindow& first = rig.OpenWindow();
  TRecordingWindow& second = rig.OpenWindow();
  TCountingDialog dialog;
  dialog.show();

  mass.SetNo(2);  // the model tells the user interface
  EXPECT_EQ(first.UnitNotices, 1);
  EXPECT_EQ(second.UnitNotices, 1);
  EXPECT_EQ(dialog.UnitNotices, 1);
  EXPECT_EQ(rig.Form.StatusPanelText(3).toStdString(), "Einheit geändert in 't'");

  rig.Form.UpdateUnit(mass);
  EXPECT_EQ(first.UnitNotices, 2);
  EXPECT_EQ(dialog.UnitNotices, 2);
  dialog.hide();
  rig.Form.UpdateUnit(mass);
  EXPECT_EQ(dialog.UnitNotices, 2);  // a closed dialog hears nothing
}

// ---- Exceptions --------------------------------------------------------------------------

/// A control that fails on the event of the test.
class TFailingControl : public QWidget {
 public:
  using QWidget::QWidget;
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw std::runtime_error("Wert zu groß");
    return QWidget::event(event);
  }
};

TEST(MainFormExceptions, AnEscapedExceptionNamesTheControlAndItsOwners) {
  TScopedContext context;
  THeadlessUI ui;
  TScopedUserInterface installed(ui);
  QWidget form;
  form.setObjectName(QStringLiteral("FormScenario"));
  QWidget panel(&form);
  panel.setObjectName(QStringLiteral("PanelTop"));
  auto* control = new TFailingControl(&panel);
  control->setObjectName(QStringLiteral("EditAmount"));

  QEvent failing(QEvent::User);
  EXPECT_FALSE(QCoreApplication::sendEvent(control, &failing));
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Wert zu groß @EditAmount@PanelTop@FormScenario"});
  // The program goes on: the next event is handled as usual.
  QEvent fine(QEvent::User);
  QCoreApplication::sendEvent(&panel, &fine);
  EXPECT_EQ(ui.Texts().size(), 1u);
}

// ---- Project commands --------------------------------------------------------------------

TEST(MainFormProjectCommands, OpenAndSaveGoThroughTheCommands) {
  TShownShell rig;
  TProjectCommands& commands = rig.Form.ProjectCommands();
  int opened = 0, saved = 0;
  commands.Dialogs().OpenFile = [&](const QString&, const QString&, const QString&) {
    ++opened;
    return QString::fromStdString(BundledProject().string());
  };
  commands.Dialogs().SaveFile = [&](const QString&, const QString&, const QString&) {
    ++saved;
    return QString();  // cancelled
  };
  commands.Dialogs().ChooseTemplate = [](const QStringList&) { return std::optional<int>(0); };

  EXPECT_FALSE(rig.Action("ActSave").isEnabled());
  rig.Action("ActOpen").trigger();
  EXPECT_EQ(opened, 1);
  ASSERT_TRUE(CurrentProjectFacts().Loaded);
  EXPECT_TRUE(rig.Action("ActSave").isEnabled());
  EXPECT_TRUE(rig.Action("ActProducts").isEnabled());
  EXPECT_EQ(rig.Form.windowTitle().toStdString(), shelltest::BundledBase() + " - LIRVO");
  ASSERT_FALSE(commands.Recent().Entries().empty());
  EXPECT_EQ(commands.Recent().Entries().front(), BundledProject().string());

  // A project from a template has no name: Save asks for one.
  rig.Action("ActNewProject").trigger();
  ASSERT_TRUE(CurrentProjectFacts().Loaded);
  EXPECT_EQ(rig.Form.windowTitle().toStdString(), "Unbenanntes Projekt - LIRVO");
  rig.Action("ActSave").trigger();
  EXPECT_EQ(saved, 1);
}

TEST(MainFormProjectCommands, ExitClosesTheWindowsAndTheFrame) {
  TShownShell rig;
  TRecordingWindow& window = rig.OpenWindow();
  QPointer<TRecordingWindow> watch(&window);
  rig.Action("ActExit").trigger();
  FlushDeletes();
  EXPECT_TRUE(watch.isNull());
  EXPECT_FALSE(rig.Form.isVisible());
}

/// A child window that notes, when it is asked to close, how many questions
/// the user had been asked by then.
class TQuestionWitness : public TQ6Window {
 public:
  explicit TQuestionWitness(const THeadlessUI& ui) : FUI(ui) {}
  bool ReadyToClose() override {
    QuestionsBefore = 0;
    for (const THeadlessUI::TRecord& record : FUI.Records()) QuestionsBefore += record.question ? 1 : 0;
    return true;
  }
  int QuestionsBefore = -1;

 private:
  const THeadlessUI& FUI;
};

TEST(MainFormProjectCommands, TheQuestionAboutChangesComesWhileEveryWindowIsOpen) {
  // "Beenden" and the close button alike: Cancel leaves every window open.
  for (const bool exitCommand : {true, false}) {
    SCOPED_TRACE(exitCommand ? "Beenden" : "close button");
    TShownShell rig;
    ASSERT_TRUE(rig.Form.OpenProject(BundledProject().string()));
    CurrentProject().Collection(TCollectionSlot::Products)->SetModified(true);
    rig.UI().Clear();
    QPointer<TQuestionWitness> first(new TQuestionWitness(rig.UI()));
    QPointer<TQuestionWitness> second(new TQuestionWitness(rig.UI()));
    ShowChildWindow(first);
    ShowChildWindow(second);
    const auto close = [&] {
      if (exitCommand)
        rig.Action("ActExit").trigger();
      else
        rig.Form.close();
      FlushDeletes();
    };
    rig.UI().ScriptAnswers({TMsgResult::Cancel});
    close();
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(first->QuestionsBefore, -1);  // never asked to close
    EXPECT_EQ(ChildWindows().size(), 2);
    EXPECT_TRUE(rig.Form.isVisible());

    // No: the windows close after the one question, and so does the frame.
    rig.UI().ScriptAnswers({TMsgResult::No});
    int firstAsked = -1;
    QObject::connect(first.data(), &TQ6Window::Closing, [&] { firstAsked = first->QuestionsBefore; });
    close();
    EXPECT_EQ(firstAsked, 2);  // Cancel's question and No's
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(rig.Form.isVisible());
  }
}

// Text typed into a field and not yet left is a change like any other: each
// road that asks about unsaved changes stores it first, so that the question
// comes; Cancel leaves the field with the focus, for the user to type on.
TEST(MainFormProjectCommands, EveryRoadThatAsksAboutChangesStoresTheTextOfTheFocusedFieldFirst) {
  const QString bundled = QString::fromStdString(BundledProject().string());
  const struct {
    const char* Road;
    std::function<void(TShownShell&)> Take;
  } roads[] = {
      {"close button", [](TShownShell& rig) { rig.Form.close(); }},
      {"Beenden", [](TShownShell& rig) { rig.Action("ActExit").trigger(); }},
      {"open dialog",
       [&bundled](TShownShell& rig) {
         rig.Form.ProjectCommands().Dialogs().OpenFile = [&bundled](const QString&, const QString&,
                                                                    const QString&) { return bundled; };
         rig.Form.ProjectCommands().OpenFromDialog();
       }},
      {"recent entry", [](TShownShell& rig) { rig.Form.ProjectCommands().OpenRecent(BundledProject().string()); }},
      {"dropped file",
       [&bundled](TShownShell& rig) {
         QMimeData drop;
         drop.setUrls({QUrl::fromLocalFile(bundled)});
         rig.Form.ProjectCommands().OpenDropped(drop);
       }},
      {"template",
       [](TShownShell& rig) {
         rig.Form.ProjectCommands().Dialogs().ChooseTemplate = [](const QStringList&) { return std::nullopt; };
         rig.Form.ProjectCommands().NewFromTemplate();
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.Road);
    TShownShell rig;
    ASSERT_TRUE(rig.Form.OpenProject(BundledProject().string()));
    const QString typed = QStringLiteral("Getippt, nicht verlassen");
    const QPointer<shelltest::TTypingWindow> window = shelltest::TypeWithoutLeaving(rig.Form, typed);
    ASSERT_FALSE(window.isNull());
    ASSERT_FALSE(CurrentProject().HasUnsavedChanges());
    rig.UI().Clear();
    rig.UI().ScriptAnswers({TMsgResult::Cancel});

    road.Take(rig);
    FlushDeletes();
    const auto& records = rig.UI().Records();
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const THeadlessUI::TRecord& record) {
                              return record.question &&
                                     record.text.rfind("Die Datenänderungen wurden bisher nicht gespeichert.", 0) == 0;
                            }),
              1);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(ProjectProcesses()->Process(0)->DomName(), typed.toStdString());
    EXPECT_TRUE(CurrentProject().HasUnsavedChanges());
    EXPECT_TRUE(rig.Form.isVisible());
    EXPECT_TRUE(window && window->Field->hasFocus());
  }
}

// "Speichern" and "Speichern unter" (whose tool button and menu take no text
// from a number field) save the text still in the focused field with the
// rest, and the field keeps the focus for the user to type on.
TEST(MainFormProjectCommands, SavingSavesTheTextOfTheFocusedFieldAndLeavesItFocused) {
  for (const char* action : {"ActSave", "ActSaveAs"}) {
    SCOPED_TRACE(action);
    test::TTempFolder folder;
    for (const auto& entry : fs::directory_iterator(BundledProject().parent_path()))
      if (entry.path().stem() == BundledProject().stem())
        fs::copy_file(entry.path(), folder.Path() / entry.path().filename());
    const fs::path copy = folder.Path() / BundledProject().filename();
    const fs::path other = folder.Path() / "anders.prd";
    TShownShell rig;
    rig.Form.ProjectCommands().Dialogs().SaveFile = [&other](const QString&, const QString&, const QString&) {
      return QString::fromStdString(other.string());
    };
    ASSERT_TRUE(rig.Form.OpenProject(copy.string()));
    const QString typed = QStringLiteral("Getippt, nicht verlassen");
    const QPointer<shelltest::TTypingWindow> window = shelltest::TypeWithoutLeaving(rig.Form, typed);
    ASSERT_FALSE(window.isNull());

    rig.Action(action).trigger();
    EXPECT_FALSE(CurrentProject().HasUnsavedChanges());
    EXPECT_TRUE(window && window->Field->hasFocus());
    // The saved files hold the text.
    ASSERT_TRUE(rig.Form.OpenProject((std::string_view(action) == "ActSave" ? copy : other).string()));
    EXPECT_EQ(ProjectProcesses()->Process(0)->DomName(), typed.toStdString());
  }
}

// ---- Windows in the client area --------------------------------------------------------------

/// A child window with a designed size and a minimum size.
class TSizedWindow : public TQ6Window {
 public:
  TSizedWindow(QSize designed, QSize least, std::string positionName = {})
      : FLeast(least), FPositionName(std::move(positionName)) {
    setObjectName(QStringLiteral("FormSized"));
    resize(designed);
  }
  int GetMinWidth() const override { return FLeast.width(); }
  int GetMinHeight() const override { return FLeast.height(); }
  std::string PositionName() const override { return FPositionName; }

 private:
  QSize FLeast;
  std::string FPositionName;
};

QMdiSubWindow* FrameOf(const QWidget& window) { return qobject_cast<QMdiSubWindow*>(window.parentWidget()); }

TEST(MainFormWindows, ANewWindowOpensInsideTheAreaAtItsDesignedSizeInFrontWithTheFocus) {
  TShownShell rig;
  QMdiArea& area = rig.Form.MdiArea();
  const QRect room = area.viewport()->rect();
  auto* small = new TSizedWindow({400, 300}, {100, 80});
  ShowChildWindow(small);
  QCoreApplication::processEvents();
  ASSERT_NE(FrameOf(*small), nullptr);
  EXPECT_TRUE(room.contains(FrameOf(*small)->geometry()));
  EXPECT_EQ(small->size(), QSize(400, 300));

  // Larger than the area: as large as the area, all of it in sight.
  auto* large = new TSizedWindow({room.width() + 300, room.height() + 200}, {100, 80});
  ShowChildWindow(large);
  QCoreApplication::processEvents();
  EXPECT_EQ(FrameOf(*large)->geometry(), room);
  EXPECT_EQ(area.activeSubWindow(), FrameOf(*large));
  EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).back(), FrameOf(*large));
  EXPECT_TRUE(large->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == large);

  // Opening the first again puts it in front, with the focus.
  ShowChildWindow(small);
  QCoreApplication::processEvents();
  EXPECT_EQ(area.activeSubWindow(), FrameOf(*small));
  EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).back(), FrameOf(*small));
  EXPECT_TRUE(small->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == small);
}

TEST(MainFormWindows, AStoredPositionIsTakenAndPulledBackIntoTheArea) {
  TShownShell rig;
  const QRect room = rig.Form.MdiArea().viewport()->rect();
  const struct {
    const char* Case;
    TFormPosition Stored;
    QRect Expected;
  } kCases[] = {
      {"inside", {30, 40, 300, 200}, QRect(30, 40, 300, 200)},
      {"right of the area", {room.width() + 500, 10, 300, 200}, QRect(room.width() - 300, 10, 300, 200)},
      {"above and left", {-400, -90, 300, 200}, QRect(0, 0, 300, 200)},
      {"larger than the area", {-10, -10, room.width() + 50, room.height() + 40}, room},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Case);
    Q6().Settings().SaveFormPosition("FormSizedKept", c.Stored);
    auto* window = new TSizedWindow({500, 400}, {100, 80}, "FormSizedKept");
    ShowChildWindow(window);
    QCoreApplication::processEvents();
    EXPECT_EQ(FrameOf(*window)->geometry(), c.Expected);
    // Where the user leaves it is kept for the next time.
    FrameOf(*window)->setGeometry(20, 25, 310, 220);
    FrameOf(*window)->close();
    FlushDeletes();
    const TFormPosition kept = Q6().Settings().RestoreFormPosition("FormSizedKept");
    EXPECT_EQ(QRect(kept.Left, kept.Top, kept.Width, kept.Height), QRect(20, 25, 310, 220));
  }
}

TEST(MainFormWindows, TilingAndCascadingKeepEveryWindowInsideTheAreaAtAUsableSize) {
  // The cells themselves, for a few counts and rooms.
  const QRect wide(0, 0, 1200, 700);
  const QList<QRect> two = TileCells(wide, 2, Qt::Horizontal, {320, 200});
  EXPECT_EQ(two, (QList<QRect>{QRect(0, 0, 600, 700), QRect(600, 0, 600, 700)}));
  const QList<QRect> five = TileCells(wide, 5, Qt::Horizontal, {320, 200});  // three fit side by side
  EXPECT_EQ(five, (QList<QRect>{QRect(0, 0, 400, 350), QRect(400, 0, 400, 350), QRect(800, 0, 400, 350),
                                QRect(0, 350, 600, 350), QRect(600, 350, 600, 350)}));
  const QList<QRect> stacked = TileCells(wide, 4, Qt::Vertical, {320, 200});  // three fit one above another
  EXPECT_EQ(stacked.size(), 4);
  for (const QRect& cell : stacked) {
    EXPECT_TRUE(wide.contains(cell));
    EXPECT_GE(cell.height(), 200);
  }
  const QList<QRect> cascade = CascadeCells(wide, 4, 30);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cascade[i].topLeft(), QPoint(30 * i, 30 * i));
    EXPECT_TRUE(wide.contains(cascade[i]));
    EXPECT_GE(cascade[i].width(), wide.width() * 2 / 3);
  }

  // In the window: six windows of the program's usual sizes.
  TShownShell rig;
  QMdiArea& area = rig.Form.MdiArea();
  std::vector<TSizedWindow*> windows;
  for (int i = 0; i < 6; ++i) {
    windows.push_back(new TSizedWindow({865, 403}, {300, 150}));
    ShowChildWindow(windows.back());
  }
  QCoreApplication::processEvents();
  const QRect room = area.viewport()->rect();
  for (const char* command : {"MnuTileVertical", "MnuTileHorizontal", "MnuCascade"}) {
    SCOPED_TRACE(command);
    rig.Action(command).trigger();
    QCoreApplication::processEvents();
    for (TSizedWindow* window : windows) {
      const QRect frame = FrameOf(*window)->geometry();
      EXPECT_TRUE(room.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
      EXPECT_GE(window->width(), 300);
      EXPECT_GE(window->height(), 150);
    }
  }
  // The active window stays in front of the cascade.
  EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).back(), area.activeSubWindow());
}

TEST(MainFormWindows, AClosedWindowHandsTheFrontToTheWindowActiveBeforeIt) {
  // The windows in the order the user made them: a list, the scenarios, a
  // result window, then an explanation opened from the result window.
  TShownShell rig;
  QMdiArea& area = rig.Form.MdiArea();
  const auto open = [](const char* name) {
    auto* window = new TSizedWindow({300, 200}, {100, 80});
    window->setObjectName(QString::fromLatin1(name));
    ShowChildWindow(window);
    QCoreApplication::processEvents();
    return window;
  };
  const auto active = [&area] {
    QMdiSubWindow* frame = area.activeSubWindow();
    return frame && frame->widget() ? frame->widget()->objectName().toStdString() : std::string("none");
  };
  const auto close = [](TSizedWindow* window) {
    FrameOf(*window)->close();
    QCoreApplication::processEvents();
    FlushDeletes();
  };
  TSizedWindow* processes = open("Processes");
  TSizedWindow* scenarios = open("Scenarios");
  TSizedWindow* result = open("Result");
  TSizedWindow* explanation = open("Explanation");
  ASSERT_EQ(active(), "Explanation");
  close(explanation);
  EXPECT_EQ(active(), "Result");
  // The user goes back to the processes and opens an editor there.
  ShowChildWindow(processes);
  QCoreApplication::processEvents();
  TSizedWindow* editor = open("Editor");
  close(editor);
  EXPECT_EQ(active(), "Processes");
  // And through the scenarios to the result: the result gives the front back to the scenarios.
  ShowChildWindow(scenarios);
  ShowChildWindow(result);
  QCoreApplication::processEvents();
  close(result);
  EXPECT_EQ(active(), "Scenarios");
  EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).back(), area.activeSubWindow());
}

TEST(MainFormWindows, ANewWindowGoesBesideTheControlsItsOpenerKeepsFree) {
  const QRect room(0, 0, 1200, 700);
  const QSize least(300, 150);
  struct TCase {
    const char* Name;
    QRect KeepFree;
    QSize Wanted;
    QRect Expected;
  };
  const TCase cases[] = {
      // Buttons across the top: below them, a little smaller than wanted so
      // that the next windows can step down in the strip.
      {"below", QRect(0, 0, 1200, 250), {800, 400}, QRect(0, 250, 790, 390)},
      // A narrow opener on the left: right of it.
      {"right", QRect(0, 0, 400, 700), {700, 500}, QRect(400, 0, 700, 500)},
      // Room on the left only.
      {"left", QRect(700, 0, 500, 700), {900, 500}, {}},
      // No strip holds the least size: the largest, on its far side.
      {"no room", QRect(50, 50, 1100, 600), {600, 400}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QRect cell = CellBeside(c.Wanted, least, c.KeepFree, room, 20, 0);
    EXPECT_TRUE(room.contains(cell));
    EXPECT_GE(cell.width(), least.width());
    EXPECT_GE(cell.height(), least.height());
    if (std::string(c.Name) != "no room") {
      EXPECT_FALSE(cell.intersects(c.KeepFree)) << cell.x() << "," << cell.y() << " " << cell.width() << "x"
                                                << cell.height();
    }
    if (!c.Expected.isNull()) {
      EXPECT_EQ(cell, c.Expected);
    }
  }
  // Windows opened one after another step down, each title in sight, all beside the buttons.
  const QRect buttons(0, 0, 1200, 250);
  QRect previous;
  for (int i = 0; i < 4; ++i) {
    const QRect cell = CellBeside({800, 400}, least, buttons, room, 20, i);
    EXPECT_TRUE(room.contains(cell));
    EXPECT_FALSE(cell.intersects(buttons));
    if (i > 0) {
      EXPECT_EQ(cell.topLeft(), previous.topLeft() + QPoint(20, 20));
    }
    previous = cell;
  }
}

// ---- Drops -------------------------------------------------------------------------------

TEST(MainFormDrops, ADraggedObjectSaysWhatADropWillDo) {
  TShownShell rig;
  const TQ6DragObject object(TGUID{7, 0, 0, {}}, "Erdgas");
  const std::unique_ptr<QMimeData> data = object.ToMimeData();
  QWidget* client = rig.Form.MdiArea().viewport();
  const struct {
    Qt::KeyboardModifiers Keys;
    const char* Hint;
  } kCases[] = {{Qt::ShiftModifier, "Erdgas editieren"}, {Qt::NoModifier, "Erdgas anzeigen"}};
  for (const auto& c : kCases) {
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, c.Keys);
    QCoreApplication::sendEvent(client, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(rig.Form.StatusPanelText(3).toStdString(), c.Hint);
  }
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(client, &leave);
  EXPECT_TRUE(rig.Form.StatusPanelText(3).isEmpty());
}

// ---- Screenshot --------------------------------------------------------------------------

TEST(MainFormScreenshot, TheDataMenuOverTheBundledProject) {
  TStartedShell shell("de_DE.UTF-8", {"--lang=de", BundledProject().string()});
  TLirvoMainForm& form = *shell.Form;
  form.resize(960, 640);
  form.show();
  shell.Tick();
  QCoreApplication::processEvents();
  ASSERT_TRUE(CurrentProjectFacts().Loaded);

  QMenu* data = form.FindMenu("MnuTopData");
  const QRect item = form.menuBar()->actionGeometry(data->menuAction());
  data->popup(form.menuBar()->mapToGlobal(item.bottomLeft()));
  QCoreApplication::processEvents();
  ASSERT_TRUE(data->isVisible());
  QImage shot = form.grab().toImage();
  {
    QPainter painter(&shot);
    painter.drawPixmap(form.mapFromGlobal(data->pos()), data->grab());
  }
  data->hide();
  const fs::path folder = LIRVO_SCREENSHOT_DIR;
  fs::create_directories(folder);
  const fs::path file = folder / "main-window-menu.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
  // The menu items the project allows are enabled.
  EXPECT_TRUE(form.FindAction("ActProducts")->isEnabled());
  EXPECT_TRUE(form.FindAction("ActCosts")->isEnabled());
}

/// The window as the user sees it, its title above it: offscreen windows
/// have no frame of their own to show it.
QImage WithTitleBar(QWidget& window) {
  const QImage client = window.grab().toImage();
  constexpr int kBar = 28;
  QImage shot(client.width(), client.height() + kBar, QImage::Format_RGB32);
  shot.fill(window.palette().color(QPalette::Dark));
  QPainter painter(&shot);
  painter.setPen(window.palette().color(QPalette::BrightText));
  painter.drawText(QRect(8, 0, client.width() - 16, kBar), Qt::AlignVCenter | Qt::AlignLeft, window.windowTitle());
  painter.drawImage(0, kBar, client);
  return shot;
}

TEST(MainFormScreenshot, TheTitleOfAnOpenBackupCopyUntilItIsSavedOverItsProject) {
  test::TTempFolder folder;
  for (const auto& entry : fs::directory_iterator(BundledProject().parent_path()))
    if (entry.path().stem() == BundledProject().stem())
      fs::copy_file(entry.path(), folder.Path() / entry.path().filename());
  const fs::path project = folder.Path() / BundledProject().filename();
  const std::string base = fs::path(project).replace_extension().string();
  TShownShell rig;
  Q6().Settings().SetCreateBackup(true);
  ASSERT_TRUE(rig.Form.OpenProject(project.string()));
  ASSERT_TRUE(rig.Form.OpenProject(base + ".~prd"));
  EXPECT_EQ(rig.Form.windowTitle().toStdString(), "Sicherungskopie des Projekts " + base + " - LIRVO");
  const fs::path screenshots = LIRVO_SCREENSHOT_DIR;
  fs::create_directories(screenshots);
  ASSERT_TRUE(WithTitleBar(rig.Form).save(QString::fromStdString((screenshots / "main-window-backup-copy.png").string()),
                                          "PNG"));
  // Saved over its project, the window holds the project.
  rig.UI().Clear();
  rig.UI().ScriptAnswers({TMsgResult::OK});
  rig.Action("ActSave").trigger();
  ASSERT_EQ(rig.UI().Records().size(), 1u);
  EXPECT_TRUE(rig.UI().Records().front().text.starts_with("Geöffnet ist die Sicherungskopie"));
  EXPECT_EQ(rig.Form.windowTitle().toStdString(), base + " - LIRVO");
}

}  // namespace
}  // namespace lirvo
