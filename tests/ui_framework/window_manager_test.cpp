// The window manager: one window per kind, created on first use and shown
// again later, the scenario hub's pages, result windows refreshed when opened
// again, and the main window's commands that open them; closing all child
// windows stops at a window that refuses.
#include "ui/framework/windows/window_manager.h"

#include "core/context.h"
#include "core/ui_services.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/windows/result_window.h"
#include "shell_test_support.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using windowtest::FlushDeletes;
using windowtest::TWindowTestBed;

/// A window with pages that records the pages it was turned to.
class TPagedWindow : public TQ6Window {
 public:
  void ShowPage(int page) override { Pages.push_back(page); }
  std::vector<int> Pages;
};

/// A factory that counts the windows it made, and what it saw while making them.
struct TCountingFactory {
  int Made = 0;
  bool BusyWhileMaking = false;
  TWindowFactory Make() {
    return [this] {
      ++Made;
      BusyWhileMaking = Q6().Busy();
      auto window = std::make_unique<TPagedWindow>();
      window->setWindowTitle(QStringLiteral("Liste %1").arg(Made));
      return window;
    };
  }
};

TEST(WindowManager, OpensOneWindowPerKindAndANewOneAfterItClosed) {
  TWindowTestBed bed;
  TWindowManager manager;
  TCountingFactory products;
  manager.SetFactory(TWindowKind::Products, products.Make());

  TQ6Window* first = manager.Show(TWindowKind::Products);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(manager.Show(TWindowKind::Products), first);
  EXPECT_EQ(products.Made, 1);
  EXPECT_EQ(bed.OpenWindows(), 1);
  EXPECT_EQ(manager.Window(TWindowKind::Products), first);

  // Closed: the holder counts it as gone at once and empties when it is deleted.
  QPointer<TQ6Window> closed = first;
  ASSERT_TRUE(first->parentWidget()->close());
  EXPECT_EQ(manager.Window(TWindowKind::Products), nullptr);
  FlushDeletes();
  EXPECT_TRUE(closed.isNull());
  TQ6Window* second = manager.Show(TWindowKind::Products);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(products.Made, 2);
  EXPECT_EQ(second->windowTitle(), QStringLiteral("Liste 2"));
  // Opened again before Qt deleted the closed one: still a new window.
  second->parentWidget()->close();
  EXPECT_NE(manager.Show(TWindowKind::Products), second);
  EXPECT_EQ(products.Made, 3);
}

TEST(WindowManager, ShowsAMinimisedWindowRestoredAndInFront) {
  TWindowTestBed bed;
  TWindowManager manager;
  TCountingFactory sources, owners;
  manager.SetFactory(TWindowKind::Sources, sources.Make());
  manager.SetFactory(TWindowKind::Owners, owners.Make());
  TQ6Window* list = manager.Show(TWindowKind::Sources);
  list->parentWidget()->showMinimized();
  manager.Show(TWindowKind::Owners);
  ASSERT_TRUE(list->parentWidget()->isMinimized());

  EXPECT_EQ(manager.Show(TWindowKind::Sources), list);
  EXPECT_FALSE(list->parentWidget()->isMinimized());
  EXPECT_EQ(bed.Area.activeSubWindow()->widget(), list);
  EXPECT_EQ(sources.Made, 1);
}

TEST(WindowManager, TheScenarioHubTurnsToTheAskedPageOnEveryCall) {
  TWindowTestBed bed;
  TWindowManager manager;
  TCountingFactory scenarios;
  manager.SetFactory(TWindowKind::Scenarios, scenarios.Make());
  auto* hub = static_cast<TPagedWindow*>(manager.ShowScenarios(kScenarioPageEdit));
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(manager.ShowScenarios(kScenarioPageResults), hub);
  EXPECT_EQ(manager.ShowScenarios(kScenarioPageTradeOff), hub);
  EXPECT_EQ(hub->Pages, (std::vector<int>{0, 3, 7}));
  EXPECT_EQ(scenarios.Made, 1);
}

TEST(WindowManager, AKindWithoutItsWindowYetSaysSo) {
  TWindowTestBed bed;
  TWindowManager manager;
  for (const TWindowKind kind : {TWindowKind::Products, TWindowKind::FuelBalance, TWindowKind::Scenarios}) {
    bed.UI.Log.Clear();
    EXPECT_EQ(manager.Show(kind), nullptr);
    EXPECT_EQ(bed.UI.Texts(), std::vector<std::string>{"Dieses Fenster ist noch nicht verfügbar."});
  }
  EXPECT_EQ(bed.OpenWindows(), 0);
}

TEST(WindowManager, TheLocationTreeIsBuiltWhileTheProgramIsBusy) {
  TWindowTestBed bed;
  TWindowManager manager;
  TCountingFactory locations, owners;
  manager.SetFactory(TWindowKind::Locations, locations.Make());
  manager.SetFactory(TWindowKind::Owners, owners.Make());
  manager.Show(TWindowKind::Locations);
  manager.Show(TWindowKind::Owners);
  EXPECT_TRUE(locations.BusyWhileMaking);
  EXPECT_FALSE(owners.BusyWhileMaking);
  EXPECT_FALSE(Q6().Busy());
  EXPECT_FALSE(bed.UI.IsBusy());
}

/// A result window that refills itself while `CanRefill` says so.
class TProbeResult : public TResultWindow {
 public:
  explicit TProbeResult(const bool& canRefill) : FCanRefill(canRefill) {
    setWindowTitle(QStringLiteral("Luftschadstoffe"));
  }
  int Refills = 0;

 protected:
  bool RefreshForCurrentScenario() override {
    if (!FCanRefill) return false;
    ++Refills;
    setWindowTitle(QStringLiteral("Luftschadstoffe %1").arg(Refills));
    return true;
  }

 private:
  const bool& FCanRefill;
};

TEST(WindowManager, AResultWindowOpenedAgainRefillsOrShowsItIsOutOfDate) {
  TWindowTestBed bed;
  TWindowManager manager;
  bool canRefill = true;
  int made = 0;
  manager.SetFactory(TWindowKind::AirResult, [&] {
    ++made;
    return std::make_unique<TProbeResult>(canRefill);
  });
  auto* window = static_cast<TProbeResult*>(manager.Show(TWindowKind::AirResult));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Refills, 0);  // a new window fills itself as it is built

  // Another scenario or a new calculation: opened again, it refills.
  EXPECT_EQ(manager.Show(TWindowKind::AirResult), window);
  EXPECT_EQ(window->Refills, 1);
  EXPECT_FALSE(window->IsOutOfDate());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Luftschadstoffe 1"));

  // It cannot refill: the caption says it is out of date.
  canRefill = false;
  manager.Show(TWindowKind::AirResult);
  EXPECT_TRUE(window->IsOutOfDate());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Luftschadstoffe 1 – nicht aktuell"));
  canRefill = true;
  manager.Show(TWindowKind::AirResult);
  EXPECT_FALSE(window->IsOutOfDate());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Luftschadstoffe 2"));
  EXPECT_EQ(made, 1);

  // An edit drops the results: the open window shows it is out of date.
  Q6().ReachCalcState(TCalcState::ResultsComputed);
  EXPECT_FALSE(window->IsOutOfDate());
  Q6().LowerCalcState(TCalcState::OutOfDate);
  EXPECT_TRUE(window->IsOutOfDate());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Luftschadstoffe 2 – nicht aktuell"));
}

TEST(WindowManager, ResultKindsAreTheTenResultWindows) {
  int results = 0;
  for (std::size_t i = 0; i < kWindowKindCount; ++i) results += IsResultKind(static_cast<TWindowKind>(i)) ? 1 : 0;
  EXPECT_EQ(results, 10);
  EXPECT_FALSE(IsResultKind(TWindowKind::Scenarios));
  EXPECT_TRUE(IsResultKind(TWindowKind::AirResult));
  EXPECT_TRUE(IsResultKind(TWindowKind::FuelBalance));
}

/// A window that refuses to close while `Refuse` is set, counting the questions.
class TStubbornWindow : public TQ6Window {
 public:
  bool ReadyToClose() override {
    ++Asked;
    return !Refuse;
  }
  bool Refuse = true;
  int Asked = 0;
};

/// The started program with the bundled project open.
struct TShellWithProject {
  TShellWithProject() : Shell("de_DE.UTF-8", {}) {
    EXPECT_FALSE(Shell.Failure.has_value());
    EXPECT_TRUE(Shell.Form->OpenProject(shelltest::BundledProject().string()));
    Shell.UI().Clear();
  }
  ~TShellWithProject() { FlushDeletes(); }
  QAction& Action(const char* name) { return *Shell.Form->FindAction(QString::fromLatin1(name)); }
  shelltest::TStartedShell Shell;
};

TEST(WindowManager, CloseAllChildWindowsStopsAtAWindowThatRefusesAndSaysSo) {
  TShellWithProject program;
  TLirvoMainForm& form = *program.Shell.Form;
  auto* older = new TQ6Window;
  auto* stubborn = new TStubbornWindow;
  auto* newer = new TQ6Window;
  for (TQ6Window* window : {older, static_cast<TQ6Window*>(stubborn), newer}) ShowChildWindow(window);
  stubborn->setWindowTitle(QStringLiteral("Szenario 100% Wind"));
  QPointer<TQ6Window> olderGuard = older, newerGuard = newer;

  EXPECT_FALSE(form.CloseAllChildWindows());
  EXPECT_EQ(stubborn->Asked, 1);  // asked once, not again and again
  EXPECT_TRUE(newer->IsClosing());   // the newest went first
  EXPECT_FALSE(older->IsClosing());  // the older one was not reached
  EXPECT_EQ(program.Shell.UI().Texts(),
            std::vector<std::string>{
                "Das Fenster 'Szenario 100% Wind' kann nicht geschlossen werden; der Befehl wird abgebrochen."});

  stubborn->Refuse = false;
  EXPECT_TRUE(form.CloseAllChildWindows());
  FlushDeletes();
  EXPECT_TRUE(form.MdiArea().subWindowList().isEmpty());
  EXPECT_TRUE(olderGuard.isNull() && newerGuard.isNull());
  EXPECT_TRUE(form.CloseAllChildWindows());  // nothing left: nothing to refuse
}

TEST(WindowManager, TheMainWindowsCommandsOpenTheirWindows) {
  TCountingFactory products, owners, scenarios;
  {
    shelltest::TStartedShell bare("de_DE.UTF-8", {});
    WindowManager().SetFactory(TWindowKind::Products, products.Make());
    // Without a project only the user list can open.
    EXPECT_FALSE(bare.Form->FindAction(QStringLiteral("ActProducts"))->isEnabled());
    EXPECT_TRUE(bare.Form->FindAction(QStringLiteral("MnuUsers"))->isEnabled());
    // Run all the same (the command of another caller), it says why not.
    for (const TOpenerCommand& command : OpenerCommands())
      if (std::string(command.Action) == "ActProducts") RunOpenerCommand(command);
    EXPECT_EQ(products.Made, 0);
    EXPECT_EQ(bare.UI().Texts(), std::vector<std::string>{"Kein Projekt geladen"});
    bare.Form->CloseAllChildWindows();
  }
  TShellWithProject program;
  WindowManager().SetFactory(TWindowKind::Products, products.Make());
  WindowManager().SetFactory(TWindowKind::Owners, owners.Make());
  WindowManager().SetFactory(TWindowKind::Scenarios, scenarios.Make());
  // The data commands take their states as their menu opens; each list
  // command needs objects in its collection, and the bundled project fills
  // every one.
  emit program.Shell.Form->FindMenu(QStringLiteral("MnuTopData"))->aboutToShow();
  for (const char* name : {"ActProducts", "ActProcesses", "ActReferences", "ActStandards", "ActCosts", "ActGHG",
                           "ActExternalities", "ActLocations", "MnuSources", "MnuUsers", "ActScenarios"})
    EXPECT_TRUE(program.Action(name).isEnabled()) << name;

  program.Action("ActProducts").trigger();
  program.Action("ActProducts").trigger();
  EXPECT_EQ(products.Made, 1);
  program.Action("MnuUsers").trigger();
  EXPECT_EQ(owners.Made, 1);
  program.Action("ActScenarios").trigger();
  program.Action("ActGraph").trigger();
  ASSERT_EQ(scenarios.Made, 1);
  auto* hub = dynamic_cast<TPagedWindow*>(WindowManager().Window(TWindowKind::Scenarios));
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(hub->Pages, (std::vector<int>{kScenarioPageEdit, kScenarioPageGraph}));
  EXPECT_TRUE(program.Shell.UI().Texts().empty());
  EXPECT_EQ(program.Shell.Form->MdiArea().subWindowList().size(), 3);

  program.Action("ActLocations").trigger();  // no window yet
  EXPECT_EQ(program.Shell.UI().Texts(), std::vector<std::string>{"Dieses Fenster ist noch nicht verfügbar."});
  EXPECT_TRUE(program.Shell.Form->CloseAllChildWindows());
}

}  // namespace
}  // namespace lirvo
