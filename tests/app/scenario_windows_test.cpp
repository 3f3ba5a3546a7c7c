// The scenario list and the generic scenario window on the bundled project.
#include "ui/views/lists/scenario_list.h"
#include "ui/editors/scenario/scenario_window.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/links.h"
#include "core/settings.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "core/translate.h"
#include "exchange/clipboard/object_clipboard.h"
#include "processes/emission_results.h"
#include "processes/process.h"
#include "processes/residual_handler.h"
#include "processes/services.h"
#include "project/balance.h"
#include "project/generic_scenario.h"
#include "project/result_evaluator.h"
#include "refdata/energy_carriers.h"
#include "ui/framework/controls/drag_object.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/controls/type_ahead.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/base/shell_services.h"
#include "ui/framework/base/shell_state.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/framework/controls/list_filter.h"
#include "ui/views/lists/list_window.h"
#include "ui/views/results/air_result_windows.h"
#include "ui/views/results/result_selection.h"
#include "ui_framework/screenshot.h"
#include "ui/editors/editor_windows.h"
#include "ui/exchange/exchange_registration.h"
#include "ui/views/view_windows.h"
#include "ui_framework/dialog_test_support.h"
#include "ui_framework/shell_test_support.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

// Option 1 of this scenario has one energy demand, option 3 has three, with 0.4, 0.35 and 0.25.
// The tests below count on these figures and on there being exactly three options, so a change to
// the bundled project shows up here first.
constexpr const char* kPowerScenario = "Strombereitstellung";
// Needed for its option 3, which has two energy demands: the first supplies no fuel, the second
// comes from a process whose product is a fuel.
constexpr const char* kMaterialsScenario = "Grundstoffe und Endenergie";

// Showing the window is part of taking the picture, so a caller must be content to have it visible
// afterwards.
void Shoot(QWidget& window, const char* file) {
  test::ShowAndSaveScreenshot(window, QString::fromUtf8(file));
}

// Asks for the slot on each call and dereferences the answer at once, so a project has to be
// loaded; the fixture sees to that before a test body runs.
TLirvoCollection& Scenarios() { return *ProjectCollection(TCollectionSlot::Scenarios); }

// Walks the collection in its order and returns the first scenario with exactly this name, or
// nullptr if there is none. Objects of other classes are passed over by the cast.
TLirvoScenario* FindScenario(const std::string& name) {
  for (int i = 0; i < Scenarios().Count(); ++i)
    if (auto* scenario = dynamic_cast<TLirvoScenario*>(Scenarios().Object(i)); scenario && scenario->GetName() == name)
      return scenario;
  return nullptr;
}

// Counts whole texts, not parts of them. Whatever the interface has recorded so far is included,
// so an expected 1 also means that the text did not appear in an earlier step of the same test.
int CountOf(const THeadlessUI& ui, const std::string& text) {
  const std::vector<std::string> texts = ui.Texts();
  return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

// GoogleTest builds a new fixture object for each test, so each starts with a shell and a project
// loaded afresh. The tests may therefore change scenarios, settings and processes without putting
// them back.
class ScenarioWindowsOnBundledProject : public ::testing::Test {
 protected:
  // The bundled project is loaded with the shell; the registrations follow in the body. They have
  // to be done before a test starts, because OpenList and OpenEditor get their windows from what
  // is registered here.
  ScenarioWindowsOnBundledProject() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
    RegisterEditorWindows();
    RegisterExchangeCommands();
  }
  // A destructor's body runs before its members are destroyed, so the child windows close while
  // the shell and its project still exist. Editors from OpenEditor are locals of the test body and
  // are gone by then.
  ~ScenarioWindowsOnBundledProject() override { Shell.Form->CloseAllChildWindows(); }

  // Gives a plain pointer to a window that the window manager also knows; callers do not delete
  // it. The argument is one of the kScenarioPage values that ShowScenarios takes, while the tabs
  // are checked against TFormScenarioList's own kPage values. The result is nullptr if the window
  // shown is of another class.
  TFormScenarioList* OpenList(int page = kScenarioPageEdit) {
    auto* window = dynamic_cast<TFormScenarioList*>(WindowManager().ShowScenarios(page));
    if (window) window->resize(1000, 520);
    return window;
  }

  /// Clicks the row of `scenario` in the list as the user does.
  static void ClickScenario(TFormScenarioList& list, const TLirvoObject& scenario) {
    // The row is looked up by GUID because the list's order need not be the collection's. A failed
    // assertion leaves this helper only, not the calling test, and it can be used here because the
    // function returns void.
    const int row = list.Model().RowOf(scenario.GetGUID());
    ASSERT_GE(row, 0);
    const QModelIndex index = list.Model().index(row);
    // Making the row current lets a visible view scroll to it, so that the rectangle asked for
    // next lies within the viewport. A row that is scrolled out of view would give a point the
    // click cannot reach.
    list.lbObjects->setCurrentIndex(index);
    // Item views take mouse events on their viewport, and visualRect answers in the viewport's
    // coordinates, so the point needs no mapping.
    QTest::mouseClick(list.lbObjects->viewport(), Qt::LeftButton, {}, list.lbObjects->visualRect(index).center());
  }

  /// The scenario's editor as the edit command makes it, shown.
  static std::unique_ptr<TFormScenarioLirvo> OpenEditor(TLirvoScenario& scenario) {
    // The window is made directly by the registered factory and belongs to the caller. The result
    // is nullptr if no factory is registered for the class or if it makes a window of another
    // class.
    const TEditorWindowFactory* factory = FindEditorWindowFactory(TLirvoScenario::kClassName);
    if (factory == nullptr) return nullptr;
    std::unique_ptr<TQ6RootObjectWindow> made = (*factory)(scenario);
    made->RunSetupSequence();
    auto* window = dynamic_cast<TFormScenarioLirvo*>(made.get());
    if (window == nullptr) return nullptr;
    // Ownership moves only after the cast has succeeded: until then `made` deletes the window on
    // the early return. Without the release, both pointers would own the same window and delete it
    // twice.
    made.release();
    window->resize(1080, 540);
    window->show();
    return std::unique_ptr<TFormScenarioLirvo>(window);
  }

  /// A clean start for an edit: nothing unsaved, results computed.
  static void Settle() {
    // The starting point for two kinds of check. A real edit has to turn Modified to true and the
    // state to OutOfDate; an edit that changes nothing has to leave both as they are set here.
    // Call it right before the step under test, since any earlier edit would blur the result.
    Scenarios().SetModified(false);
    Q6().ReachCalcState(TCalcState::ResultsComputed);
  }

  // Runs in the German locale, which the German messages and window titles expected below depend
  // on.
  TStartedShell Shell;
};

// ---- The scenario list ------------------------------------------------------------------

TEST_F(ScenarioWindowsOnBundledProject, ChoosingAScenarioMakesItCurrentAndDropsTheResults) {
  TFormScenarioList* list = OpenList();
  ASSERT_NE(list, nullptr);
  // Listens to the model for the rest of the test and ends the program at the first inconsistent
  // signal or index, so the clicks and page changes below also check the model.
  QAbstractItemModelTester tester(&list->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(list->Model().rowCount(), Scenarios().Count());
  TLirvoScenario* power = FindScenario(kPowerScenario);
  TLirvoScenario* materials = FindScenario(kMaterialsScenario);
  ASSERT_NE(power, nullptr);
  ASSERT_NE(materials, nullptr);

  for (TLirvoScenario* chosen : {materials, power, power}) {  // the last one again: clicked while chosen
    SCOPED_TRACE(chosen->GetName());
    // Raised again in each round, so that OutOfDate afterwards can come only from the click of
    // this round. In the third round the scenario is already the current one, and the click still
    // has to drop the results.
    Q6().ReachCalcState(TCalcState::ResultsComputed);
    ClickScenario(*list, *chosen);
    EXPECT_EQ(Scenarios().ActObject(), chosen);
    // The collection's active object and GetActScenario are two ways to the same answer and must
    // not drift apart.
    EXPECT_EQ(GetActScenario(), chosen);
    EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  }
  list->ShowPage(TFormScenarioList::kPageResults);
  // The list sits inside a frame window, so it is the frame that has to be resized; the list
  // follows. Without a parent there is nothing to resize.
  if (QWidget* frame = list->parentWidget()) frame->resize(1120, 440);
  Shoot(*list, "scenario-list.png");
}

// Binding(1) and Binding(2) tie the two result evaluators to combo boxes. The test walks through
// the pages and compares the bound boxes by address, so a box of the wrong page is noticed even if
// its contents are alike.
TEST_F(ScenarioWindowsOnBundledProject, EachPageBindsTheEvaluatorsToItsOwnBoxes) {
  TFormScenarioList* list = OpenList(kScenarioPageContribution);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->PageControl->currentIndex(), TFormScenarioList::kPageContribution);
  struct TCase {
    int Page;
    QComboBox* Art1;
    QComboBox* Location1;
    QComboBox* Art2;
    QComboBox* Location2;
  };
  // nullptr means that the page has no such box and the binding must be empty. The order matters:
  // the trade-off page binds four boxes, so the results page after it passes only if the three it
  // lacks were really unbound. The information page at the end has to clear what the comparison
  // page had bound.
  const TCase cases[] = {
      {TFormScenarioList::kPageGraph, list->cbGrafik1, list->cbGrafikLocation, nullptr, nullptr},
      {TFormScenarioList::kPageTradeOff, list->cbTO1, list->cbTradeOffLocation1, list->cbTO5,
       list->cbTradeOffLocation2},
      {TFormScenarioList::kPageResults, nullptr, list->cbTableLocation, nullptr, nullptr},
      {TFormScenarioList::kPageContribution, list->cbCt1, list->cbContributionLocation1, list->cbCt5,
       list->cbContributionLocation2},
      {TFormScenarioList::kPageComparison, list->cbCp1, list->cbCompareLocation, nullptr, nullptr},
      {TFormScenarioList::kPageInfo, nullptr, nullptr, nullptr, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Page);
    list->ShowPage(c.Page);
    EXPECT_EQ(list->Binding(1).ComboArt(), c.Art1);
    EXPECT_EQ(list->Binding(1).ComboLocation(), c.Location1);
    EXPECT_EQ(list->Binding(2).ComboArt(), c.Art2);
    EXPECT_EQ(list->Binding(2).ComboLocation(), c.Location2);
    // A bound location box starts with the entry for all locations.
    if (c.Location1) {
      // More than one entry means that at least one location of the project follows the entry for
      // all of them.
      EXPECT_GT(c.Location1->count(), 1);
    }
  }
  // The comment page leaves the bindings of the page before it in place.
  list->ShowPage(TFormScenarioList::kPageTradeOff);
  if (QWidget* frame = list->parentWidget()) frame->resize(1120, 560);
  Shoot(*list, "scenario-list-tradeoff.png");
  list->ShowPage(TFormScenarioList::kPageComment);
  // The trade-off page was shown just before, so its box is still the bound one. This differs from
  // the information page, which clears the bindings.
  EXPECT_EQ(list->Binding(2).ComboArt(), list->cbTO5);
}

TEST_F(ScenarioWindowsOnBundledProject, TheBoxesWriteTheChoiceIntoTheEvaluator) {
  TFormScenarioList* list = OpenList(kScenarioPageGraph);
  ASSERT_NE(list, nullptr);
  // The evaluator bound to the first group of boxes. The test works on the boxes and reads the
  // evaluator, so it covers the way from the box to the evaluator.
  TGrafikErgebnis& evaluator = ResultEvaluator(1);
  // The entries 1 and 5 are chosen below by index, so the number of entries is settled first.
  ASSERT_EQ(list->cbGrafik1->count(), 8);

  list->cbGrafik1->setCurrentIndex(1);  // greenhouse gases
  EXPECT_EQ(evaluator.Art(), TVisArt::geGHG);
  EXPECT_EQ(evaluator.Sub(), 1);
  EXPECT_EQ(list->cbGrafik2->currentIndex(), 0);
  EXPECT_EQ(list->cbGrafik2->itemText(0).toStdString(), evaluator.GetErgebnisName());
  // Entries of the box count from 0 and Sub from 1, so entry 2 gives Sub 3. It also moves Sub away
  // from 1, which makes the return to 1 after the next change of the first box visible.
  list->cbGrafik2->setCurrentIndex(2);
  EXPECT_EQ(evaluator.Sub(), 3);
  list->cbGrafik1->setCurrentIndex(5);  // costs: the item starts again at 1
  EXPECT_EQ(evaluator.Art(), TVisArt::geKosten);
  EXPECT_EQ(evaluator.Sub(), 1);
  EXPECT_EQ(list->cbGrafik2->count(), 5);

  // A scope changes what is local: computed results fall back to the turnovers,
  // anything less stays as it is.
  struct TCase {
    TCalcState Before;
    TCalcState After;
  };
  int entry = 1;
  for (const TCase& c : {TCase{TCalcState::ResultsComputed, TCalcState::TurnoversComputed},
                         TCase{TCalcState::OutOfDate, TCalcState::OutOfDate}}) {
    // The first round leaves the state at TurnoversComputed. It is lowered before each round, or
    // the second one would not begin at OutOfDate.
    Q6().LowerCalcState(TCalcState::OutOfDate);
    Q6().ReachCalcState(c.Before);
    // Each round takes another entry, 1 and then 2, because a combo box reports a change only if
    // its index really changes.
    list->cbGrafikLocation->setCurrentIndex(entry++);
    EXPECT_NE(evaluator.Location(), nullptr);
    EXPECT_EQ(Q6().CalcState(), c.After);
  }
  // Entry 0 stands for all locations, which the evaluator holds as a null location.
  list->cbGrafikLocation->setCurrentIndex(0);
  EXPECT_EQ(evaluator.Location(), nullptr);
  // The same pattern as for the location: entry 0 restricts nothing and leaves an invalid code in
  // the evaluator, a later entry sets a valid one.
  list->cbGrafikNace->setCurrentIndex(1);
  EXPECT_FALSE(evaluator.NaceCode().IsInvalid());
  list->cbGrafikNace->setCurrentIndex(0);
  EXPECT_TRUE(evaluator.NaceCode().IsInvalid());

  // Bound again later, the boxes show the evaluator's choice.
  list->ShowPage(TFormScenarioList::kPageComparison);
  // Entry 5 was chosen in cbGrafik1 on the graph page. Both pages bind the same evaluator, so the
  // choice carries over, and the second box is filled with the same five items.
  EXPECT_EQ(list->cbCp1->currentIndex(), 5);
  EXPECT_EQ(list->cbCp2->count(), 5);
}

TEST_F(ScenarioWindowsOnBundledProject, ALetterTypedIntoALocationBoxChoosesTheNextLocationWithIt) {
  TFormScenarioList* list = OpenList(kScenarioPageResults);
  ASSERT_NE(list, nullptr);
  QComboBox& box = *list->cbTableLocation;
  // The second entry that begins with some letter: typing it twice goes there.
  int first = -1;
  int second = -1;
  QChar letter;
  // Starts at 1 to leave out the entry for all locations. With the entries "Berlin", "Dresden",
  // "Bremen" at 1, 2 and 3, `first` becomes 1 with the letter b, Dresden is passed over and
  // `second` becomes 3. If no other entry shares the letter, `second` stays -1 and the last part
  // of the test is left out.
  for (int i = 1; i < box.count() && second < 0; ++i) {
    const QString text = box.itemText(i).trimmed();
    if (text.isEmpty() || !text.at(0).isLetter()) continue;
    if (first < 0) {
      first = i;
      letter = text.at(0).toLower();
    } else if (text.at(0).toLower() == letter) {
      second = i;
    }
  }
  ASSERT_GT(first, 0);
  // The type-ahead reads this variable as its clock, so time passes only when the test says so and
  // the result does not depend on how fast the machine is.
  std::int64_t now = 0;
  ShellState<TTypeAhead>() = TTypeAhead([&now] { return now; });
  // A new location should lower the state to TurnoversComputed; that can be seen only from a
  // higher one.
  Q6().ReachCalcState(TCalcState::ResultsComputed);
  // The letter was made lower case above, so an entry that begins with a capital is found only if
  // the search ignores case.
  QTest::keyClick(&box, letter.toLatin1());
  EXPECT_EQ(box.currentIndex(), first);
  EXPECT_NE(ResultEvaluator(1).Location(), nullptr);
  EXPECT_EQ(Q6().CalcState(), TCalcState::TurnoversComputed);
  if (second > 0) {
    // Twice the interval lies between the two keys. The same letter then moves on to the next
    // entry that begins with it instead of staying at the first.
    now += 2 * TTypeAhead::kMinIntervalMs;
    QTest::keyClick(&box, letter.toLatin1());
    EXPECT_EQ(box.currentIndex(), second);
  }
}

TEST_F(ScenarioWindowsOnBundledProject, TheOptionBoxesChooseTheComparedOptions) {
  TFormScenarioList* list = OpenList();
  ASSERT_NE(list, nullptr);
  TLirvoScenario* power = FindScenario(kPowerScenario);
  ClickScenario(*list, *power);
  list->ShowPage(TFormScenarioList::kPageComparison);
  ASSERT_EQ(list->cbOption1->count(), power->CountOptions());
  // Options are numbered from 1 and entries of the box from 0, hence the difference of one here
  // and below: entry 2 is option 3 and entry 1 is option 2.
  EXPECT_EQ(list->cbOption1->currentIndex(), power->GetVisOptionNo(1) - 1);
  list->cbOption2->setCurrentIndex(2);
  EXPECT_EQ(power->GetVisOptionNo(2), 3);
  list->cbOption1->setCurrentIndex(1);
  EXPECT_EQ(power->GetVisOptionNo(1), 2);
  // Other pages keep their option boxes empty.
  list->ShowPage(TFormScenarioList::kPageGraph);
  EXPECT_EQ(list->cbOption1->count(), 0);
  // Emptying a combo box changes its current index as well. That change must not be written back,
  // so the scenario still compares option 2.
  EXPECT_EQ(power->GetVisOptionNo(1), 2);
}

TEST_F(ScenarioWindowsOnBundledProject, AResultButtonComputesFirstAndOpensOnlyWhatExists) {
  TFormScenarioList* list = OpenList(kScenarioPageResults);
  ASSERT_NE(list, nullptr);
  ClickScenario(*list, *FindScenario(kPowerScenario));
  ASSERT_EQ(Q6().CalcState(), TCalcState::OutOfDate);

  // A window nobody builds yet: said so, and no balance is run for it.
  const TWindowFactory previous = WindowManager().SetFactory(TWindowKind::AreaResult, {});
  list->ResultButton(TWindowKind::AreaResult)->click();
  EXPECT_EQ(CountOf(Shell.UI(), "Dieses Fenster ist noch nicht verfügbar."), 1);
  // Shows the order inside the button: whether the window exists is settled before the balance,
  // since a balance run first would have raised the state.
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);

  // A window that exists opens after the balance, which the window finds done.
  std::optional<TCalcState> seen;
  // The factory runs at the moment the window is made and notes the state it finds. The optional
  // stays empty if the factory is never called, which the failing case below relies on.
  WindowManager().SetFactory(TWindowKind::AreaResult, [&seen] {
    seen = Q6().CalcState();
    return std::make_unique<TQ6Window>();
  });
  list->ResultButton(TWindowKind::AreaResult)->click();
  // An empty optional equals no state, so this also fails if the factory was not called at all.
  EXPECT_EQ(seen, TCalcState::ResultsComputed);
  EXPECT_NE(WindowManager().Window(TWindowKind::AreaResult), nullptr);

  // A balance that fails opens nothing: here a demand names no process.
  if (QWidget* opened = WindowManager().Window(TWindowKind::AreaResult)) delete opened;
  seen.reset();
  TLirvoScenario* power = FindScenario(kPowerScenario);
  power->GenericOption(1)->InsertDemand(TLirvoDemand::gdEnergy, 0, std::make_unique<TIOLink>());
  // The successful click above left the results computed. Choosing the scenario again drops them,
  // so the next click has to run the balance and meet the demand without a process.
  ClickScenario(*list, *power);
  list->ResultButton(TWindowKind::AreaResult)->click();
  EXPECT_NE(Q6().CalcState(), TCalcState::ResultsComputed);
  // Still empty after the reset, so the factory was not even asked for a window.
  EXPECT_FALSE(seen.has_value());
  EXPECT_EQ(WindowManager().Window(TWindowKind::AreaResult), nullptr);
  // The window manager gets the factory it had before, since the replacement refers to a local
  // variable of this test.
  WindowManager().SetFactory(TWindowKind::AreaResult, previous);
}

TEST_F(ScenarioWindowsOnBundledProject, AResultWindowOpensInFrontOfTheListWithTheFocus) {
  Shell.Form->show();
  // Qt reports a focus widget only for the active window, and a test run may have no window system
  // that activates one, so it is done by hand.
  QApplication::setActiveWindow(Shell.Form.get());
  TFormScenarioList* list = OpenList(kScenarioPageResults);
  ASSERT_NE(list, nullptr);
  list->ResultButton(TWindowKind::AirResult)->setFocus();
  // Nothing closes the result window between the rounds. The first click therefore creates it and
  // the next two find it open behind the list, and both cases must end with it in front.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // The list's button has the focus, as after a click on it.
    ShowChildWindow(list);
    list->ResultButton(TWindowKind::AirResult)->setFocus();
    // Lets pending activation and focus events arrive before the click, so that they cannot undo
    // what the click does.
    QCoreApplication::processEvents();
    QTest::mouseClick(list->ResultButton(TWindowKind::AirResult), Qt::LeftButton);
    QCoreApplication::processEvents();
    TQ6Window* result = WindowManager().Window(TWindowKind::AirResult);
    ASSERT_NE(result, nullptr);
    QMdiArea& area = Shell.Form->MdiArea();
    ASSERT_NE(area.activeSubWindow(), nullptr);
    EXPECT_EQ(area.activeSubWindow()->widget(), result);
    // StackingOrder lists the windows from the bottom to the top, so the last one lies in front.
    // Being active and being in front are separate things and are checked separately.
    EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).back()->widget(), result);
    QWidget* focus = QApplication::focusWidget();
    // The focus may be on the window itself or on a control inside it. No focus at all fails the
    // check, and the message then says so.
    EXPECT_TRUE(focus == result || result->isAncestorOf(focus))
        << (focus ? focus->metaObject()->className() : "no focus");
  }
}

TEST_F(ScenarioWindowsOnBundledProject, TheListButtonKeepsThePageTheUserChoseTheMenuCommandsTurnIt) {
  // Goes through the main window's action as a menu or toolbar click would, then lets queued
  // events run so that the checks see the finished result.
  const auto trigger = [this](const char* action) {
    Shell.Form->FindAction(QString::fromLatin1(action))->trigger();
    QCoreApplication::processEvents();
  };
  trigger("ActScenarios");
  auto* list = dynamic_cast<TFormScenarioList*>(WindowManager().Window(TWindowKind::Scenarios));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->PageControl->currentIndex(), TFormScenarioList::kPageInfo);  // a new list opens on its Info page
  // Stands for the user's own choice. The page is one the list does not open on, so a command that
  // turned the page back would be noticed.
  list->PageControl->setCurrentIndex(TFormScenarioList::kPageComparison);
  trigger("ActScenarios");
  EXPECT_EQ(WindowManager().Window(TWindowKind::Scenarios), list);
  EXPECT_EQ(list->PageControl->currentIndex(), TFormScenarioList::kPageComparison);
  trigger("MnuScenarioResults");
  EXPECT_EQ(list->PageControl->currentIndex(), TFormScenarioList::kPageResults);
  // The current page is now Results, set by a menu command, and the user's earlier choice was
  // Comparison. Staying on Results shows that the button leaves the page alone and does not return
  // to a remembered one.
  trigger("ActScenarios");
  EXPECT_EQ(list->PageControl->currentIndex(), TFormScenarioList::kPageResults);
  trigger("MnuScenarioEdit");
  EXPECT_EQ(list->PageControl->currentIndex(), TFormScenarioList::kPageInfo);
}

/// A headless user interface whose editors open (as stand-ins kept by GUID):
/// a kept copy stays only once its editor is open.
class TOpeningEditorsUI : public THeadlessUI {
 public:
  bool OpenEditor(TLirvoObject& object) override {
    FWindows.push_back(std::make_unique<TStandInEditor>());
    Editors().Open(object.GetGUID(), *FWindows.back());
    return true;
  }

 private:
  struct TStandInEditor : IObjectEditor {
    void BringToFront() override {}
    void ObjectDestroyed() override {}
  };
  std::vector<std::unique_ptr<TStandInEditor>> FWindows;
};

TEST_F(ScenarioWindowsOnBundledProject, AfterCopyAndEditTheListShowsTheCopyAtOnce) {
  TOpeningEditorsUI ui;
  Q6().SetUI(&ui);
  // Puts the shell's own interface back when the test ends, also when a failed assertion leaves it
  // early. It is declared after `ui` and so destroyed before it, which means that Q6 never keeps a
  // pointer to a destroyed interface.
  struct TBack {
    ~TBack() { Q6().SetUI(&Previous); }
    IUserInterface& Previous;
  } back{Shell.UI()};
  TFormScenarioList* list = OpenList();
  ASSERT_NE(list, nullptr);
  TLirvoScenario* power = FindScenario(kPowerScenario);
  ASSERT_NE(power, nullptr);
  ClickScenario(*list, *power);
  list->ShowActObject();
  // Because the scenario cannot be edited, the edit command below has to offer a copy. With an
  // editable one the scripted answer would not be needed.
  ASSERT_FALSE(power->CanEdit());  // the bundled scenarios are system data
  const int before = Scenarios().Count();
  // Shown and total number are the same while no filter is set, hence one argument for both
  // places.
  EXPECT_EQ(list->LblCount->text(), QStringLiteral("(%1/%1)").arg(before));
  // The answer has to be ready beforehand, because EditActObject asks for the names while it runs.
  ui.ScriptGenericCopies({TGenericCopyAnswer{"Meine Strombereitstellung", "My power supply", true}});
  list->EditActObject();
  ASSERT_EQ(Scenarios().Count(), before + 1);
  TLirvoObject* copy = list->ActObject();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->DomName(), "Meine Strombereitstellung");
  // At once: the count, the selected row and the info page are the copy's.
  EXPECT_FALSE(list->ShowPending());
  // The test processes no events between the command and these checks, so what they see was
  // brought up to date within the command itself.
  EXPECT_EQ(list->LblCount->text(), QStringLiteral("(%1/%1)").arg(before + 1));
  const QModelIndex current = list->lbObjects->currentIndex();
  ASSERT_TRUE(current.isValid());
  // The selection is compared by object, not by row number, since a new entry may shift the rows.
  EXPECT_EQ(list->Model().ObjectAt(current.row()), copy);
  EXPECT_TRUE(list->hvInfo->toPlainText().contains(QStringLiteral("Meine Strombereitstellung")));
}

TEST_F(ScenarioWindowsOnBundledProject, TheReferenceFilterListsTheScenariosReferringToIt) {
  TFormScenarioList* list = OpenList(kScenarioPageEdit);
  ASSERT_NE(list, nullptr);
  TLirvoScenario* power = FindScenario(kPowerScenario);
  const TLirvoCollection& references = *ProjectCollection(TCollectionSlot::References);
  ASSERT_GT(references.Count(), 0);
  auto* reference = dynamic_cast<TLirvoObject*>(references.Object(0));
  ASSERT_NE(reference, nullptr);
  // Creates the single hit the filter is expected to find; the check for one row also requires
  // that no other bundled scenario refers to this reference.
  power->AddRef(reference);
  // One entry more than there are references: entry 0 means no filter, so entry 1 is the reference
  // at index 0.
  ASSERT_EQ(list->cbReference->count(), references.Count() + 1);

  list->cbReference->setCurrentIndex(1);
  EXPECT_EQ(list->Filter().Reference, reference->GetGUID());
  list->FillList();
  ASSERT_EQ(list->Model().rowCount(), 1);
  EXPECT_EQ(list->Model().ObjectAt(0), power);

  // Resetting the filter forgets the reference too.
  list->ResetFilterFromButton();
  list->FillList();
  // The filter, the box and the rows must agree again. A forgotten reference in the filter would
  // keep the list at one row although the box shows none.
  EXPECT_TRUE(list->Filter().Reference.IsNull());
  EXPECT_EQ(list->cbReference->currentIndex(), 0);
  EXPECT_EQ(list->Model().rowCount(), Scenarios().Count());
}

// ---- The generic scenario window --------------------------------------------------------

TEST_F(ScenarioWindowsOnBundledProject, ADemandTypedIntoTheTableGoesThroughTheOption) {
  TFormScenarioList* list = OpenList();
  ASSERT_NE(list, nullptr);
  TLirvoScenario* power = FindScenario(kPowerScenario);
  ClickScenario(*list, *power);
  std::unique_ptr<TFormScenarioLirvo> window = OpenEditor(*power);
  ASSERT_NE(window, nullptr);
  QAbstractItemModelTester options(&window->tblOptions->Model(),
                                   QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester energy(&window->TblEnergy->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(window->windowTitle().toStdString(), "Szenario 'Strombereitstellung'");
  EXPECT_EQ(window->tblOptions->Model().rowCount(), power->CountOptions());
  Shoot(*window, "scenario-window-options.png");

  // Option 3 holds three energy demands; the table shows them and their sum.
  window->tblOptions->setCurrentIndex(window->tblOptions->Model().index(2, 1));
  // Model rows count from 0 and options from 1, so the model row 2 chosen above is option 3.
  ASSERT_EQ(window->ActOpt(), 3);
  EXPECT_EQ(window->LabelActOption->text().toStdString(), power->GetNumberedOptionName(3));
  TQ6OneColTable& table = *window->TblEnergy;
  TLirvoScenarioOption& option = *power->GenericOption(3);
  ASSERT_EQ(table.ActiveLines(), 3);
  const double w = table.Einheit().w();
  // Demands are stored in an internal unit, and w() is the factor to the unit shown. Table rows
  // count from 1, so the three entries fill rows 1 to 3 and row 4 is the sum, here 1.0 * w.
  EXPECT_NEAR(table.RowValue(4), (0.4 + 0.35 + 0.25) * w, 1e-12);

  Settle();
  // The table's page has to be in front, so that its cell editor is visible and can take the keys.
  window->PageControl->setCurrentWidget(window->TabSheetDaten);
  const QModelIndex cell = table.Model().index(1, 1);  // the second entry's value
  table.setCurrentIndex(cell);
  table.edit(cell);
  // The in-place editor exists only after edit() has opened the cell, so it is looked up
  // afterwards.
  auto* editor = table.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  dialogtest::TypeInto(editor, "250");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the view hands the value over after the key
  // The number typed is in the shown unit and is divided by w on its way into the option. This
  // replaces the stored 0.35 of the second entry.
  EXPECT_NEAR(option.GetDemand(TLirvoDemand::gdEnergy, 1), 250 / w, 1e-12);
  EXPECT_TRUE(Scenarios().Modified());
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  // The sums follow: the table's sum row and the option's column of the options table.
  EXPECT_NEAR(table.RowValue(4), 0.4 * w + 250 + 0.25 * w, 1e-9);
  // The raw value is read instead of the cell's text, which would be rounded for display.
  const QVariant sum = window->tblOptions->Model().data(window->tblOptions->Model().index(2, 2),
                                                        TGridModel::RawValueRole);
  EXPECT_NEAR(sum.toDouble(), option.GetSum(TLirvoDemand::gdEnergy) * DemandUnit(TLirvoDemand::gdEnergy).w(), 1e-9);
  Shoot(*window, "scenario-window-demands.png");
}

TEST_F(ScenarioWindowsOnBundledProject, AValueThatIsNoNumberOrNoChangeWritesNothing) {
  TLirvoScenario* power = FindScenario(kPowerScenario);
  std::unique_ptr<TFormScenarioLirvo> window = OpenEditor(*power);
  ASSERT_NE(window, nullptr);
  TQ6OneColTable& table = *window->TblEnergy;
  TLirvoScenarioOption& option = *power->GenericOption(1);
  ASSERT_EQ(table.ActiveLines(), 1);
  const double before = option.GetDemand(TLirvoDemand::gdEnergy, 0);
  // The text a user gets when opening the cell. Confirming it untouched must count as no change,
  // even if it shows fewer digits than the stored value has.
  const QString unchanged = table.Model().data(table.Model().index(0, 1), Qt::EditRole).toString();
  struct TCase {
    int Row;  ///< model row: 0 the entry, 1 the sum row
    QVariant Value;
  };
  // Three ways to end up without a change: text that is no number, a valid number on the sum row,
  // which belongs to no entry, and the present value entered again, once as text and once as a
  // number.
  const TCase cases[] = {{0, QString("abc")}, {0, QString("")}, {0, QString("1,2,3")},
                         {1, QVariant(5.0)},  {0, unchanged},   {0, QVariant(before * table.Einheit().w())}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value.toString().toStdString());
    // Repeated for each case, so that a write by one of them cannot hide behind an earlier one.
    Settle();
    table.Model().setData(table.Model().index(c.Row, 1), c.Value);
    // Compared exactly and without a tolerance: a value converted to the shown unit and back, or
    // taken from rounded text, could differ in its last digits and would mean that something was
    // written.
    EXPECT_EQ(option.GetDemand(TLirvoDemand::gdEnergy, 0), before);
    EXPECT_FALSE(Scenarios().Modified());
    EXPECT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);
  }
}

TEST_F(ScenarioWindowsOnBundledProject, FuelsAreShownOnTheUpperHeatingValueWhenTheSettingsSaySo) {
  TLirvoScenario* materials = FindScenario(kMaterialsScenario);
  std::unique_ptr<TFormScenarioLirvo> window = OpenEditor(*materials);
  ASSERT_NE(window, nullptr);
  window->SetActOpt(3);
  TLirvoScenarioOption& option = *materials->GenericOption(3);
  ASSERT_EQ(option.GetCountDemands(TLirvoDemand::gdEnergy), 2);
  // Entry 0 supplies no fuel (a boiler's heat), entry 1 does (a refinery's oil).
  auto* refinery = dynamic_cast<TProzess*>(option.GetDemandInput(TLirvoDemand::gdEnergy, 1)->GetLinkObject());
  ASSERT_NE(refinery, nullptr);
  const auto* fuel = dynamic_cast<const TBrennstoff*>(refinery->GetErzeugnis());
  ASSERT_NE(fuel, nullptr);

  Q6().Settings().SetCalcLHV(false);
  // The ratio of the lower to the upper heating value, below 1. The same demand is therefore a
  // larger number on the upper value: with a factor of 0.9, a stored 100 is shown as about 111.1,
  // and an entered 200 is stored as 180.
  const double factor = fuel->LHVHHVFactor();
  ASSERT_LT(factor, 1.0);
  option.SetDemand(TLirvoDemand::gdEnergy, 1, 100);
  EXPECT_NEAR(window->ShownDemand(TLirvoDemand::gdEnergy, 1), 100 / factor, 1e-9);
  // A demand that is no fuel has no second heating value and passes through unchanged. ShownDemand
  // and EnterDemand convert the heating value only; the unit factor of the table is not part of
  // them.
  EXPECT_EQ(window->ShownDemand(TLirvoDemand::gdEnergy, 0), option.GetDemand(TLirvoDemand::gdEnergy, 0));
  // Reads the colour the model gives for the value cell of a model row. The colour marks the cells
  // whose number was converted.
  const auto background = [&](int row) {
    return window->TblEnergy->Model().data(window->TblEnergy->Model().index(row, 1), Qt::BackgroundRole)
        .value<QColor>();
  };
  EXPECT_EQ(background(1), BgrToQColor(Q6().Settings().HhvColor()));
  EXPECT_EQ(background(0), QColor(Qt::white));
  window->EnterDemand(TLirvoDemand::gdEnergy, 1, 200);
  EXPECT_NEAR(option.GetDemand(TLirvoDemand::gdEnergy, 1), 200 * factor, 1e-9);

  // The setting changes while the window is open. Values and colours follow at once because they
  // are worked out when asked for.
  Q6().Settings().SetCalcLHV(true);
  EXPECT_EQ(window->ShownDemand(TLirvoDemand::gdEnergy, 1), option.GetDemand(TLirvoDemand::gdEnergy, 1));
  EXPECT_EQ(background(1), QColor(Qt::white));
}

TEST_F(ScenarioWindowsOnBundledProject, OptionCommandsInsertDeleteAndMoveOptions) {
  TLirvoScenario* power = FindScenario(kPowerScenario);
  std::unique_ptr<TFormScenarioLirvo> window = OpenEditor(*power);
  ASSERT_NE(window, nullptr);
  // Positions shift with each command below, so the options are followed by their GUIDs.
  const TGUID first = power->GetOption(1)->GetGUID();
  const TGUID second = power->GetOption(2)->GetGUID();
  const TGUID third = power->GetOption(3)->GetGUID();

  // A new option at the active row 2 pushes the later ones down.
  Settle();
  window->tblOptions->setCurrentIndex(window->tblOptions->Model().index(1, 1));
  Shell.UI().ScriptNewNames({TNewNameAnswer{"Windpark", "Wind farm", 1031}});
  window->MnuNew->trigger();
  // The order is now first, Windpark, second, third.
  ASSERT_EQ(power->CountOptions(), 4);
  EXPECT_EQ(power->GetOption(2)->DomName(), "Windpark");
  EXPECT_EQ(power->GetOption(2)->EngName(), "Wind farm");
  EXPECT_EQ(power->GetOption(3)->GetGUID(), second);
  EXPECT_EQ(window->ActOpt(), 2);
  EXPECT_EQ(window->tblOptions->Model().rowCount(), 4);
  EXPECT_TRUE(Scenarios().Modified());
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);

  // Cancelled names insert nothing.
  window->NewOption();
  // Only one answer was scripted and the first command used it up, so this second request for
  // names ends as a cancel.
  EXPECT_EQ(power->CountOptions(), 4);

  // Up on row 4 swaps it with row 3; the active row stays.
  window->tblOptions->setCurrentIndex(window->tblOptions->Model().index(3, 1));
  window->MnuUp->trigger();
  // Before the move, rows 3 and 4 held second and third; now they hold third and second. The
  // active row number stays 4 and so points to the other option.
  EXPECT_EQ(power->GetOption(3)->GetGUID(), third);
  EXPECT_EQ(power->GetOption(4)->GetGUID(), second);
  EXPECT_EQ(window->tblOptions->ActiveCell().y(), 4);

  // Deleting row 2 makes row 1 current.
  window->tblOptions->setCurrentIndex(window->tblOptions->Model().index(1, 1));
  window->DeleteOption();
  // Without Windpark the order is first, third, second.
  ASSERT_EQ(power->CountOptions(), 3);
  EXPECT_EQ(window->ActOpt(), 1);
  EXPECT_EQ(power->GetOption(1)->GetGUID(), first);

  // The only option stays.
  power->DeleteOption(3);
  // Taken from the back, so that the deletion of option 3 does not renumber option 2 before its
  // turn.
  power->DeleteOption(2);
  // The two options were deleted on the scenario itself, so the window's table is brought into
  // line by hand.
  window->UpdateOptionTable();
  // The menu works out which entries are enabled when it is about to show. The signal is sent by
  // hand, so that no menu really pops up and waits for the user.
  emit window->tblOptions->PopupMenu()->aboutToShow();
  EXPECT_FALSE(window->MnuDelete->isEnabled());
  // The command has to refuse on its own as well, since it can be called without going through the
  // disabled menu entry.
  window->DeleteOption();
  EXPECT_EQ(power->CountOptions(), 1);
}

TEST_F(ScenarioWindowsOnBundledProject, RenamingAnOptionWritesBothNamesThroughTheOption) {
  TLirvoScenario* power = FindScenario(kPowerScenario);
  std::unique_ptr<TFormScenarioLirvo> window = OpenEditor(*power);
  ASSERT_NE(window, nullptr);
  window->SetActOpt(2);
  const std::string oldDom = power->GetOption(2)->DomName();
  const std::string oldEng = power->GetOption(2)->EngName();

  // Unchanged names write nothing.
  Settle();
  // The handler is set up before the command, because the modal dialog keeps the command from
  // returning until it is closed.
  dialogtest::OnNextDialog<TDlgRename>([](TDlgRename& d) { d.accept(); });
  window->MnuRename->trigger();
  EXPECT_FALSE(Scenarios().Modified());
  EXPECT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);

  dialogtest::OnNextDialog<TDlgRename>([&](TDlgRename& d) {
    // The dialog starts with the present names. That is why accepting it untouched, as above,
    // changes nothing, and why the English name survives when only the other one is typed.
    EXPECT_EQ(d.EditNewDomestic()->text().toStdString(), oldDom);
    EXPECT_EQ(d.EditNewEnglish()->text().toStdString(), oldEng);
    dialogtest::TypeInto(d.EditNewDomestic(), "Braunkohle neu");
    d.accept();
  });
  window->MnuRename->trigger();
  EXPECT_EQ(power->GetOption(2)->DomName(), "Braunkohle neu");
  EXPECT_EQ(power->GetOption(2)->EngName(), oldEng);
  EXPECT_TRUE(Scenarios().Modified());
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  // The label shows the name with its number and the table shows the plain name; both have to
  // follow the new name.
  EXPECT_EQ(window->LabelActOption->text().toStdString(), power->GetNumberedOptionName(2));
  EXPECT_EQ(window->tblOptions->Model().data(window->tblOptions->Model().index(1, 1)).toString().toStdString(),
            "Braunkohle neu");
}

TEST_F(ScenarioWindowsOnBundledProject, ATwentyFirstOptionIsRefusedWithAMessage) {
  TLirvoScenario* power = FindScenario(kPowerScenario);
  std::unique_ptr<TFormScenarioLirvo> window = OpenEditor(*power);
  ASSERT_NE(window, nullptr);
  while (power->CountOptions() < kMaxOptions) power->InsertOption(power->CountOptions() + 1);
  window->UpdateOptionTable();
  emit window->tblOptions->PopupMenu()->aboutToShow();
  EXPECT_FALSE(window->MnuNew->isEnabled());

  // Taken before the command, so that exactly one more text afterwards means the refusal alone.
  const std::size_t questions = Shell.UI().Records().size();
  window->NewOption();
  // The limit holds in the command too, not just in the greyed menu entry.
  EXPECT_EQ(power->CountOptions(), kMaxOptions);
  const std::vector<std::string> texts = Shell.UI().Texts();
  ASSERT_EQ(texts.size(), questions + 1);  // the refusal, and no name was asked for
  EXPECT_NE(texts.back().find("20 Optionen"), std::string::npos);
}

TEST_F(ScenarioWindowsOnBundledProject, ThePreviousAndNextButtonsStayInsideTheOptions) {
  TLirvoScenario* power = FindScenario(kPowerScenario);
  std::unique_ptr<TFormScenarioLirvo> window = OpenEditor(*power);
  ASSERT_NE(window, nullptr);
  struct TCase {
    QToolButton* Button;
    int ActOpt;
    bool PrevEnabled;
    bool NextEnabled;
  };
  // The window opens on option 1, which has none before it.
  EXPECT_FALSE(window->BtnPrevOption->isEnabled());
  // One walk over the three options and not four separate cases: 1 to 2, 2 to 3, back to 2, back
  // to 1. Each click starts where the one before ended, so the order of the rows matters.
  const TCase cases[] = {{window->BtnNextOption, 2, true, true},
                         {window->BtnNextOption, 3, true, false},
                         {window->BtnPrevOption, 2, true, true},
                         {window->BtnPrevOption, 1, false, true}};
  for (const TCase& c : cases) {
    c.Button->click();
    EXPECT_EQ(window->ActOpt(), c.ActOpt);
    EXPECT_EQ(window->BtnPrevOption->isEnabled(), c.PrevEnabled);
    EXPECT_EQ(window->BtnNextOption->isEnabled(), c.NextEnabled);
    // The options table and the demand tables must move along with the buttons; otherwise the
    // window would show the demands of one option under the name of another.
    EXPECT_EQ(window->tblOptions->ActiveCell().y(), c.ActOpt);
    EXPECT_EQ(window->TblEnergy->ActiveLines(),
              power->GenericOption(c.ActOpt)->GetCountDemands(TLirvoDemand::gdEnergy));
  }
}

TEST_F(ScenarioWindowsOnBundledProject, OptionsDeletedElsewhereLeaveNoCurrentOptionBehind) {
  TLirvoScenario* power = FindScenario(kPowerScenario);
  std::unique_ptr<TFormScenarioLirvo> window = OpenEditor(*power);
  ASSERT_NE(window, nullptr);
  window->SetActOpt(3);
  // Deleted on the scenario, past the window, while the window still has this option as its
  // current one.
  power->DeleteOption(3);
  window->UpdateObj(*power);  // the notice the scenario sends to open windows
  // Number 3 no longer exists, so the window falls back to the last option that does.
  EXPECT_EQ(window->ActOpt(), 2);
  // Compares the objects themselves: the window must not hold on to the option that was deleted.
  EXPECT_EQ(window->ActOption(), power->GetOption(2));
  EXPECT_EQ(window->tblOptions->Model().rowCount(), 2);
  EXPECT_EQ(window->LabelActOption->text().toStdString(), power->GetNumberedOptionName(2));
  EXPECT_FALSE(window->BtnNextOption->isEnabled());
  EXPECT_EQ(window->TblEnergy->ActiveLines(), power->GenericOption(2)->GetCountDemands(TLirvoDemand::gdEnergy));
}

TEST_F(ScenarioWindowsOnBundledProject, DeletingADemandTakesItOutOfTheOption) {
  TLirvoScenario* power = FindScenario(kPowerScenario);
  std::unique_ptr<TFormScenarioLirvo> window = OpenEditor(*power);
  ASSERT_NE(window, nullptr);
  window->SetActOpt(3);
  Settle();
  TQ6OneColTable& table = *window->TblEnergy;
  table.setCurrentIndex(table.Model().index(0, 1));
  table.FindMenuAction("MnuDeleteDemand")->trigger();
  TLirvoScenarioOption& option = *power->GenericOption(3);
  ASSERT_EQ(option.GetCountDemands(TLirvoDemand::gdEnergy), 2);
  // The entry that was second has moved up to the first place.
  EXPECT_EQ(option.GetDemandName(TLirvoDemand::gdEnergy, 0), "Braunkohle-Kraftwerk");
  EXPECT_EQ(table.ActiveLines(), 2);
  EXPECT_TRUE(Scenarios().Modified());
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  // The sum row holds no entry.
  table.setCurrentIndex(table.Model().index(2, 1));
  // With two demands left, model row 2 is the sum row. The command is called directly and has to
  // find out for itself that there is no entry to delete.
  window->DeleteDemand(TLirvoDemand::gdEnergy);
  EXPECT_EQ(option.GetCountDemands(TLirvoDemand::gdEnergy), 2);
}

/// The first process of the project whose demands go to `group` (nullopt: to no group).
TLirvoObject* ProcessOfGroup(std::optional<TLirvoDemand> group) {
  // The group is compared as an optional, so nullopt matches just the processes for which no
  // demand group is found. The first match in the collection's order is taken; with none, the
  // result is nullptr.
  const TLirvoCollection& processes = *ProjectCollection(TCollectionSlot::Processes);
  for (int i = 0; i < processes.Count(); ++i)
    if (auto* process = dynamic_cast<TLirvoObject*>(processes.Object(i)); process && DemandGroupOf(*process) == group)
      return process;
  return nullptr;
}

/// Sends a drag carrying `data` onto `target` and, when it is accepted,
/// drops it; answers the acceptance.
bool DropData(QWidget& target, const QMimeData& data) {
  // A fixed point near the corner of the target, in its own coordinates. The callers choose the
  // place in the list by the active row, not by this point.
  const QPoint at(10, 10);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers the event at once, so the acceptance can be read directly afterwards. A
  // target that refuses the entering drag gets no drop, as with a real drag.
  QApplication::sendEvent(&target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &drop);
  return drop.isAccepted();
}

/// Sends a drag of `object` onto `target` and, when it is accepted, drops it; answers the acceptance.
bool DragAndDrop(QWidget& target, const TLirvoObject& object) {
  // The mime data has to outlive both events, which only point to it.
  const std::unique_ptr<QMimeData> data = TQ6DragObject(object.GetGUID(), object.GetName()).ToMimeData();
  return DropData(target, *data);
}

TEST_F(ScenarioWindowsOnBundledProject, ADroppedProcessJoinsTheListThatFitsIt) {
  TLirvoScenario* power = FindScenario(kPowerScenario);
  std::unique_ptr<TFormScenarioLirvo> window = OpenEditor(*power);
  ASSERT_NE(window, nullptr);
  window->SetActOpt(3);
  window->PageControl->setCurrentWidget(window->TabSheetDaten);
  TLirvoScenarioOption& option = *power->GenericOption(3);
  TLirvoObject* energy = ProcessOfGroup(TLirvoDemand::gdEnergy);
  TLirvoObject* material = ProcessOfGroup(TLirvoDemand::gdMaterial);
  ASSERT_NE(energy, nullptr);
  ASSERT_NE(material, nullptr);

  // Onto the energy table with its second row active: before the second entry.
  Settle();
  window->TblEnergy->setCurrentIndex(window->TblEnergy->Model().index(1, 1));
  ASSERT_TRUE(DragAndDrop(*window->TblEnergy->viewport(), *energy));
  ASSERT_EQ(option.GetCountDemands(TLirvoDemand::gdEnergy), 4);
  EXPECT_EQ(option.GetDemandInput(TLirvoDemand::gdEnergy, 1)->GetLinkObject(), energy);
  // A dropped process brings no amount, so its demand begins at 0; what was the second entry moves
  // to index 2.
  EXPECT_EQ(option.GetDemand(TLirvoDemand::gdEnergy, 1), 0);
  EXPECT_EQ(option.GetDemandName(TLirvoDemand::gdEnergy, 2), "Braunkohle-Kraftwerk");
  EXPECT_EQ(window->TblEnergy->ActiveLines(), 4);
  EXPECT_TRUE(Scenarios().Modified());
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);

  // Onto the notebook: the list of the process's kind, whose page comes to the front.
  window->OvcNotebook1->setCurrentIndex(TFormScenarioLirvo::PageOf(TLirvoDemand::gdMoney));
  // The money page is in front and a material process is dropped on the notebook, so neither page
  // nor table hints at the right list; it has to come from the process.
  ASSERT_TRUE(DragAndDrop(*window->OvcNotebook1, *material));
  ASSERT_EQ(option.GetCountDemands(TLirvoDemand::gdMaterial), 1);
  EXPECT_EQ(option.GetDemandInput(TLirvoDemand::gdMaterial, 0)->GetLinkObject(), material);
  EXPECT_EQ(window->OvcNotebook1->currentIndex(), TFormScenarioLirvo::PageOf(TLirvoDemand::gdMaterial));

  // What is no process of the project is refused while it is dragged.
  auto* product = dynamic_cast<TLirvoObject*>(ProjectCollection(TCollectionSlot::Products)->Object(0));
  ASSERT_NE(product, nullptr);
  EXPECT_FALSE(DragAndDrop(*window->OvcNotebook1, *product));
  EXPECT_EQ(option.GetCountDemands(TLirvoDemand::gdMaterial), 1);

  // The process decides the list, not the table it is dropped on.
  ASSERT_TRUE(DragAndDrop(*window->TblMaterial->viewport(), *energy));
  EXPECT_EQ(option.GetCountDemands(TLirvoDemand::gdMaterial), 1);
  // Three entries at the start, one from the drop on the energy table and one from this drop on
  // the material table make five.
  EXPECT_EQ(option.GetCountDemands(TLirvoDemand::gdEnergy), 5);
  EXPECT_EQ(window->OvcNotebook1->currentIndex(), TFormScenarioLirvo::PageOf(TLirvoDemand::gdEnergy));

  // A process that fits no list is refused with a message.
  // A process that fits no list is refused with a message: one whose output
  // is neither an energy carrier nor a material.
  auto* misfit = dynamic_cast<TProzess*>(energy);
  const TLirvoCollection& products = *ProjectCollection(TCollectionSlot::Products);
  // `misfit` is the same process as `energy`. It is given one product after another until no
  // demand group fits it. This comes last because the steps above need the process as it was.
  for (int i = 0; i < products.Count() && DemandGroupOf(*misfit).has_value(); ++i)
    if (TLirvoObject* product = dynamic_cast<TLirvoObject*>(products.Object(i));
        !IsOfProductType(*product, kTypeEnergyCarriers) && !IsOfProductType(*product, kTypeMaterials))
      misfit->SetErzeugnis(product);
  ASSERT_FALSE(DemandGroupOf(*misfit).has_value());
  // The drop counts as accepted although nothing is inserted: while it is dragged it only has to
  // be a process, and whether it fits a list is settled when it is dropped.
  EXPECT_TRUE(DragAndDrop(*window->OvcNotebook1, *misfit));  // any process may be dragged here
  EXPECT_EQ(CountOf(Shell.UI(), misfit->GetName() + " kann (hier) nicht eingefügt werden."), 1);
  EXPECT_EQ(option.GetCountDemands(TLirvoDemand::gdEnergy), 5);
}

TEST_F(ScenarioWindowsOnBundledProject, TheSpecificInputBoxShowsOnlyOnTheTransportPages) {
  TLirvoScenario* power = FindScenario(kPowerScenario);
  std::unique_ptr<TFormScenarioLirvo> window = OpenEditor(*power);
  ASSERT_NE(window, nullptr);
  // isVisible is true only if the parents are visible too, so the box could never count as shown
  // while its page is behind another.
  window->PageControl->setCurrentWidget(window->TabSheetDaten);
  for (const TLirvoDemand group : kAllDemandGroups) {
    window->OvcNotebook1->setCurrentIndex(TFormScenarioLirvo::PageOf(group));
    const bool transport = group == TLirvoDemand::gdPerson || group == TLirvoDemand::gdGoods;
    EXPECT_EQ(window->cbSpecific->isVisible(), transport);
  }
  // Noted with the box in its initial state. Unticking has to give another unit, and ticking again
  // has to bring this one back, which also shows that the box starts out ticked.
  const std::string performance = window->TblPerson->Einheit().BracketName();
  window->cbSpecific->setChecked(false);
  EXPECT_FALSE(window->SpecificInput());
  EXPECT_NE(window->TblPerson->Einheit().BracketName(), performance);
  EXPECT_EQ(window->TblGoods->Einheit().BracketName(), window->TblPerson->Einheit().BracketName());
  window->cbSpecific->setChecked(true);
  EXPECT_EQ(window->TblPerson->Einheit().BracketName(), performance);
}

// ---- From the list through the editor to the results ------------------------------------

TEST_F(ScenarioWindowsOnBundledProject, AChangedDemandReachesTheAirAndGreenhouseGasTables) {
  TFormScenarioList* list = OpenList(kScenarioPageResults);
  ASSERT_NE(list, nullptr);
  TLirvoScenario* power = FindScenario(kPowerScenario);
  ClickScenario(*list, *power);
  std::unique_ptr<TFormScenarioLirvo> editor = OpenEditor(*power);
  ASSERT_NE(editor, nullptr);
  editor->SetActOpt(1);
  TLirvoScenarioOption& option = *power->GenericOption(1);
  // Gives results to compare with. Without a successful balance, the value read next would mean
  // nothing.
  ASSERT_TRUE(CalcBalance());
  const double co2Before = EmissionResults("test").At(eiCO2Equ, 1).GetValue(TScope::sc_Total, 1);
  ASSERT_NE(co2Before, 0);
  const double before = option.GetDemand(TLirvoDemand::gdEnergy, 0);
  // The added 1 makes sure that the amount changes even if the old one is 0, where doubling alone
  // would do nothing.
  editor->EnterDemand(TLirvoDemand::gdEnergy, 0, 2 * editor->ShownDemand(TLirvoDemand::gdEnergy, 0) + 1);
  ASSERT_NE(option.GetDemand(TLirvoDemand::gdEnergy, 0), before);
  // The edit has dropped the results, so the first button below has to compute them anew before
  // its window opens.
  ASSERT_NE(Q6().CalcState(), TCalcState::ResultsComputed);

  for (TWindowKind kind : {TWindowKind::AirResult, TWindowKind::GHGResult}) {
    list->ResultButton(kind)->click();
    ASSERT_EQ(Q6().CalcState(), TCalcState::ResultsComputed) << ::testing::PrintToString(Shell.UI().Texts());
    auto* window = dynamic_cast<TFormEmissionResult*>(WindowManager().Window(kind));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->OptionRows(), power->CountOptions());
    // Options count from 1 and model rows from 0, hence the shift in the row; the column is passed
    // on as it is.
    const auto shown = [&](int col, int row) {
      return window->Model().index(row - 1, col).data(TGridModel::RawValueRole).toDouble();
    };
    for (int row = 1; row <= power->CountOptions(); ++row)
      for (int col = 1; col <= window->GetColumnCount(); ++col) {
        double parts = 0;
        // The total has to come last. `parts` gathers the local and the global share, and after
        // the loop the window still shows the total, with which the sum is then compared.
        for (TScope scope : {TScope::sc_Local, TScope::sc_Global, TScope::sc_Total}) {
          window->SetScope(scope);
          double expected = 0;
          // An index of 0 means that the column belongs to no emission. It is then a product
          // column, and these follow the fixed ones: with three fixed columns, column 4 is product
          // 0.
          if (const int ei = window->ColumnEmissionIndex(col))
            expected = EmissionResults("test").At(ei, 1).GetValue(scope, row);
          else
            expected = window->Product(col - window->FixedColumnCount() - 1)->GetErg(row, scope, 1);
          // Results are stored in the internal unit and the table shows them in the mass unit, so
          // the expected value is converted in the same way.
          expected *= UnitMass().w();
          EXPECT_DOUBLE_EQ(shown(col, row), expected) << window->GetColumnName(col).toStdString();
          if (scope != TScope::sc_Total) parts += shown(col, row);
        }
        // The tolerance grows with the size of the numbers. If both shares are 0, it is 0 as well
        // and the total must be exactly 0.
        EXPECT_NEAR(parts, shown(col, row), 1e-12 * std::fabs(parts)) << "column " << col << ", option " << row;
      }
  }
  // The tables above are compared with the results they are filled from, so they would also agree
  // on old figures. This shows that the new demand really went into the balance.
  EXPECT_NE(EmissionResults("test").At(eiCO2Equ, 1).GetValue(TScope::sc_Total, 1), co2Before);
}


// ---- The process choice and the clipboard ------------------------------------------------

/// The first process of the project that is of class `T` and not of class `Not`.
template <class T, class Not = void>
TLirvoObject* FirstProcessOf() {
  const TLirvoCollection& processes = *ProjectCollection(TCollectionSlot::Processes);
  for (int i = 0; i < processes.Count(); ++i) {
    TLirvoObject* object = processes.Object(i);
    if (dynamic_cast<T*>(object) == nullptr) continue;
    // Decided at compile time because of the default `void`: a cast to void* succeeds for any
    // object, so without this condition no process would ever be returned.
    if constexpr (!std::is_void_v<Not>)
      if (dynamic_cast<Not*>(object) != nullptr) continue;
    return object;
  }
  return nullptr;
}

TEST_F(ScenarioWindowsOnBundledProject, NewAndEditChooseTheSupplierInTheProcessChoice) {
  TLirvoScenario* power = FindScenario(kPowerScenario);
  std::unique_ptr<TFormScenarioLirvo> window = OpenEditor(*power);
  ASSERT_NE(window, nullptr);
  window->SetActOpt(3);
  TLirvoScenarioOption& option = *power->GenericOption(3);
  const int before = option.GetCountDemands(TLirvoDemand::gdEnergy);
  ASSERT_GE(before, 2);
  // The entry now in row 2. It is followed through the test to show that it moves down by one and
  // is later offered for editing.
  TLirvoObject* second = option.GetDemandInput(TLirvoDemand::gdEnergy, 1)->ResolveQuietly();
  TLirvoObject* chosen = ProcessOfGroup(TLirvoDemand::gdEnergy);
  ASSERT_NE(chosen, nullptr);
  TQ6OneColTable& table = *window->TblEnergy;

  // "Neu" on row 2 puts a demand of 0 before the entry of that row.
  Settle();
  table.setCurrentIndex(table.Model().index(1, 1));
  // The choice is scripted before the command, which asks for it while it runs.
  Shell.UI().ScriptProcessChoices({{TChoiceResult::OK, chosen}});
  table.FindMenuAction("MnuNewDemand")->trigger();
  ASSERT_EQ(option.GetCountDemands(TLirvoDemand::gdEnergy), before + 1);
  EXPECT_EQ(option.GetDemandInput(TLirvoDemand::gdEnergy, 1)->ResolveQuietly(), chosen);
  EXPECT_EQ(option.GetDemand(TLirvoDemand::gdEnergy, 1), 0.0);
  EXPECT_EQ(option.GetDemandInput(TLirvoDemand::gdEnergy, 2)->ResolveQuietly(), second);
  EXPECT_EQ(table.ActiveLines(), before + 1);
  ASSERT_FALSE(Shell.UI().ProcessChoices().empty());
  EXPECT_EQ(Shell.UI().ProcessChoices().back().Kind, TSupplierKind::Energy);
  // A new demand must have a supplier, so the choice offers no entry for none.
  EXPECT_FALSE(Shell.UI().ProcessChoices().back().OfferNone);
  EXPECT_TRUE(Scenarios().Modified());
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);

  // A cancelled choice changes nothing.
  table.FindMenuAction("MnuNewDemand")->trigger();
  // The single scripted answer has been used, so this second choice ends as a cancel.
  EXPECT_EQ(option.GetCountDemands(TLirvoDemand::gdEnergy), before + 1);

  // "Bearbeiten" on row 3 offers the entry's supplier and keeps the amount.
  Settle();
  const double amount = option.GetDemand(TLirvoDemand::gdEnergy, 2);
  table.setCurrentIndex(table.Model().index(2, 1));
  Shell.UI().ScriptProcessChoices({{TChoiceResult::OK, chosen}});
  table.FindMenuAction("MnuEdit")->trigger();
  // `second` stands in row 3 since the insertion above, and the choice has to open with it.
  EXPECT_EQ(Shell.UI().ProcessChoices().back().Process, second);
  EXPECT_EQ(option.GetDemandInput(TLirvoDemand::gdEnergy, 2)->ResolveQuietly(), chosen);
  // Only the supplier is exchanged; the amount stays with the demand.
  EXPECT_EQ(option.GetDemand(TLirvoDemand::gdEnergy, 2), amount);
  EXPECT_TRUE(Scenarios().Modified());

  // On the sum row there is nothing to edit: no choice is asked.
  const std::size_t asked = Shell.UI().ProcessChoices().size();
  // With n demands the entries have the model rows 0 to n - 1, so row n is the sum.
  table.setCurrentIndex(table.Model().index(option.GetCountDemands(TLirvoDemand::gdEnergy), 1));
  table.FindMenuAction("MnuEdit")->trigger();
  EXPECT_EQ(Shell.UI().ProcessChoices().size(), asked);

  // Each table asks for its own kind of supplier.
  window->tblMoney->FindMenuAction("MnuNewDemand")->trigger();
  EXPECT_EQ(Shell.UI().ProcessChoices().back().Kind, TSupplierKind::Money);
}

TEST_F(ScenarioWindowsOnBundledProject, ACopiedProcessIsPastedOntoTheDemandListItFits) {
  TLirvoScenario* power = FindScenario(kPowerScenario);
  std::unique_ptr<TFormScenarioLirvo> window = OpenEditor(*power);
  ASSERT_NE(window, nullptr);
  window->SetActOpt(1);
  window->PageControl->setCurrentWidget(window->TabSheetDaten);
  TLirvoScenarioOption& option = *power->GenericOption(1);
  const TLirvoCollection& processes = *ProjectCollection(TCollectionSlot::Processes);
  TLirvoObject* energy = ProcessOfGroup(TLirvoDemand::gdEnergy);
  ASSERT_NE(energy, nullptr);
  // The process goes to the clipboard under the tag of the process collection, which marks it as a
  // process for the paste.
  ASSERT_TRUE(CopyObjectToClipboard(energy, processes.RegID(), true));

  // The energy table takes it, the money table does not.
  emit window->tblMoney->PopupMenu()->aboutToShow();
  // Whether pasting is possible is worked out when the menu is about to show, so the signal has to
  // come before each look at the entry.
  EXPECT_FALSE(window->tblMoney->FindMenuAction("MnuPasteProcess")->isEnabled());
  emit window->TblEnergy->PopupMenu()->aboutToShow();
  EXPECT_TRUE(window->TblEnergy->FindMenuAction("MnuPasteProcess")->isEnabled());
  Settle();
  const int before = option.GetCountDemands(TLirvoDemand::gdEnergy);
  // The active row is the sum row, so the new demand goes behind the existing ones and is found at
  // index `before`.
  window->TblEnergy->setCurrentIndex(window->TblEnergy->Model().index(before, 1));
  window->TblEnergy->FindMenuAction("MnuPasteProcess")->trigger();
  ASSERT_EQ(option.GetCountDemands(TLirvoDemand::gdEnergy), before + 1);
  // The demand is on the project's own process, not on the clipboard's copy.
  EXPECT_EQ(option.GetDemandInput(TLirvoDemand::gdEnergy, before)->ResolveQuietly(), energy);
  EXPECT_TRUE(Scenarios().Modified());

  // A paste the list refuses says so and changes nothing.
  emit window->tblMoney->PopupMenu()->aboutToShow();
  // EditPaste names no table. The money table's menu was opened last, so the paste goes there and
  // is refused.
  window->EditPaste();
  EXPECT_EQ(CountOf(Shell.UI(), TrFormat("%s kann (hier) nicht eingefügt werden.", energy->GetName())), 1);
  EXPECT_EQ(option.GetCountDemands(TLirvoDemand::gdMoney), power->GenericOption(1)->GetCountDemands(TLirvoDemand::gdMoney));

  // Residue treatment takes a general service, not a residue handler.
  if (TLirvoObject* handler = FirstProcessOf<TResidualHandler>()) {
    ASSERT_TRUE(CopyObjectToClipboard(handler, processes.RegID(), true));
    emit window->TblResiduals->PopupMenu()->aboutToShow();
    // As with EditPaste, the answer is for the table whose menu was opened last, here the one for
    // residues.
    EXPECT_FALSE(window->GetCanPaste());
  }
  // Money services are left out, because the test needs a general service.
  if (TLirvoObject* service = FirstProcessOf<TQ6BasicService, TMoneyService>()) {
    ASSERT_TRUE(CopyObjectToClipboard(service, processes.RegID(), true));
    emit window->TblResiduals->PopupMenu()->aboutToShow();
    EXPECT_TRUE(window->GetCanPaste());
  }
  // Leaves no process behind for a later test that looks at what can be pasted.
  ClearObjectClipboard();
}

TEST_F(ScenarioWindowsOnBundledProject, OptionsAreCopiedCutAndPastedWithinTheirKindOfScenario) {
  TLirvoScenario* power = FindScenario(kPowerScenario);
  std::unique_ptr<TFormScenarioLirvo> window = OpenEditor(*power);
  ASSERT_NE(window, nullptr);
  const int count = power->CountOptions();
  TScenarioOption* first = power->GetOption(1);
  const std::string name = first->GetName();

  window->tblOptions->setCurrentIndex(window->tblOptions->Model().index(0, 1));
  window->MnuCopy->trigger();
  emit window->tblOptions->PopupMenu()->aboutToShow();
  ASSERT_TRUE(window->MnuPaste->isEnabled());
  Settle();
  window->tblOptions->setCurrentIndex(window->tblOptions->Model().index(count - 1, 1));
  window->MnuPaste->trigger();
  ASSERT_EQ(power->CountOptions(), count + 1);
  // Pasting inserts before the active row. With three options and the last row active, the copy
  // becomes option 3 and the old third one moves to 4.
  TScenarioOption* pasted = power->GetOption(count);
  EXPECT_EQ(pasted->GetName(), name);
  // Two independent options: the copy has an identity of its own.
  EXPECT_NE(pasted->GetGUID(), first->GetGUID());
  // A new GUID alone could also belong to an empty option; the equal sum shows that the demands
  // were copied as well.
  EXPECT_EQ(dynamic_cast<TLirvoScenarioOption*>(pasted)->GetSum(TLirvoDemand::gdEnergy),
            dynamic_cast<TLirvoScenarioOption*>(first)->GetSum(TLirvoDemand::gdEnergy));
  EXPECT_TRUE(Scenarios().Modified());

  // Cut copies and deletes the option of the active row.
  window->tblOptions->setCurrentIndex(window->tblOptions->Model().index(count - 1, 1));
  const TGUID cut = power->GetOption(count)->GetGUID();
  window->MnuCut->trigger();
  EXPECT_EQ(power->CountOptions(), count);
  // The count alone would also be right if a different option had been deleted, so the GUIDs are
  // searched for the one that was cut.
  for (int i = 1; i <= power->CountOptions(); ++i) EXPECT_NE(power->GetOption(i)->GetGUID(), cut);

  // An option of another kind of scenario is not offered.
  CopyObjectToClipboard(first, kTagTLirvoCollection, true);
  emit window->tblOptions->PopupMenu()->aboutToShow();
  // The same option is on the clipboard as before, now under another collection's tag. The tag
  // alone decides that it is not offered here.
  EXPECT_FALSE(window->MnuPaste->isEnabled());
  ClearObjectClipboard();
}


TEST_F(ScenarioWindowsOnBundledProject, AProcessDraggedFromTheProcessListBecomesADemand) {
  auto* list = dynamic_cast<TFormList*>(WindowManager().Show(TWindowKind::Processes));
  ASSERT_NE(list, nullptr);
  TLirvoScenario* power = FindScenario(kPowerScenario);
  std::unique_ptr<TFormScenarioLirvo> window = OpenEditor(*power);
  ASSERT_NE(window, nullptr);
  window->SetActOpt(1);
  window->PageControl->setCurrentWidget(window->TabSheetDaten);
  TLirvoScenarioOption& option = *power->GenericOption(1);
  TLirvoObject* energy = ProcessOfGroup(TLirvoDemand::gdEnergy);
  ASSERT_NE(energy, nullptr);

  // The list's view starts a drag with what its model gives for the row.
  TQ6ObjectListModel& model = list->Model();
  const QModelIndex row = model.index(model.RowOf(energy->GetGUID()));
  ASSERT_TRUE(row.isValid());
  // A drag in Qt needs both: the model has to allow it for the row, and the view has to have
  // dragging switched on.
  EXPECT_TRUE(model.flags(row).testFlag(Qt::ItemIsDragEnabled));
  EXPECT_TRUE(list->lbObjects->dragEnabled());
  // mimeData leaves its result to the caller to delete, hence the unique_ptr. Taking the data from
  // the real model checks that what the list gives is what the demand table accepts.
  const std::unique_ptr<QMimeData> data(model.mimeData({row}));
  ASSERT_NE(data, nullptr);

  Settle();
  const int before = option.GetCountDemands(TLirvoDemand::gdEnergy);
  EXPECT_TRUE(DropData(*window->TblEnergy->viewport(), *data));
  ASSERT_EQ(option.GetCountDemands(TLirvoDemand::gdEnergy), before + 1);
  // The demand is tied to the project's own process: the drag carries data about it, and the drop
  // has to find the object again.
  EXPECT_EQ(option.GetDemandInput(TLirvoDemand::gdEnergy, before)->ResolveQuietly(), energy);
  EXPECT_TRUE(Scenarios().Modified());
}

}  // namespace
}  // namespace lirvo
