// The process browser on the bundled project: its filter controls, the
// single-process calculation and a screenshot.
#include "ui/views/process_browser.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/model_test_support.h"
#include "core/ui_services.h"
#include "core/units.h"
#include "processes/process.h"
#include "project/generic_scenario.h"
#include "ui/framework/child_window.h"
#include "ui/framework/object_list_model.h"
#include "ui/framework/window_manager.h"
#include "ui/views/chain_graphic.h"
#include "ui/views/process_filter.h"
#include "ui/views/size_classes.h"
#include "ui/views/view_windows.h"
#include "ui_framework/shell_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QTabWidget>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

class ProcessBrowserOnBundledProject : public ::testing::Test {
 protected:
  ProcessBrowserOnBundledProject() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
  }
  ~ProcessBrowserOnBundledProject() override { Shell.Form->CloseAllChildWindows(); }

  TFormProcessList* Open() { return dynamic_cast<TFormProcessList*>(WindowManager().Show(TWindowKind::Processes)); }

  TStartedShell Shell;
};

TEST_F(ProcessBrowserOnBundledProject, ListsEveryProcessAndNarrowsByType) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  const int all = ProjectCollection(TCollectionSlot::Processes)->Count();
  EXPECT_EQ(browser->Model().rowCount(), all);
  EXPECT_EQ(browser->cbProcType->count(), kProcessTypeCount);
  EXPECT_EQ(browser->cbTimeRef->count(), kTimeRefBucketCount);
  browser->cbProcType->setCurrentIndex(kProcMixer);
  browser->FillList();
  EXPECT_GT(browser->Model().rowCount(), 0);
  EXPECT_LT(browser->Model().rowCount(), all);
  // A type other than combustion clears the standard; the standard narrows the type to combustion.
  if (browser->cbStandards->count() > 1) {
    browser->cbStandards->setCurrentIndex(1);
    EXPECT_EQ(browser->cbProcType->currentIndex(), kProcCombustion);
    browser->cbProcType->setCurrentIndex(kProcMixer);
    EXPECT_EQ(browser->cbStandards->currentIndex(), 0);
    EXPECT_TRUE(browser->Filter().Process.Standard.IsNull());
  }
  browser->cbProcType->setCurrentIndex(kProcAll);
  browser->FillList();
  EXPECT_EQ(browser->Model().rowCount(), all);
  const QString dir = LIRVO_SCREENSHOT_DIR;
  QDir().mkpath(dir);
  browser->resize(1100, 700);
  browser->PageControl->setCurrentIndex(2);
  EXPECT_TRUE(browser->grab().save(dir + "/process_browser.png"));
}

TEST_F(ProcessBrowserOnBundledProject, TheSingleProcessCalculationLeavesTheBalanceOutOfDate) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  browser->SetActObject(processes->Object(0));
  Q6().ReachCalcState(TCalcState::ResultsComputed);
  browser->CalculateActProcess();
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  EXPECT_FALSE(browser->hvResults->toPlainText().isEmpty());
}

/// Copies of the first processes under the name "Kopie N", which nothing uses.
std::vector<TLirvoObject*> AddCopies(TLirvoCollection& processes, int count) {
  std::vector<TLirvoObject*> copies;
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<TLirvoObject> copy = processes.Object(i)->Duplicate();
    copy->SetDomName("Kopie " + std::to_string(i + 1));
    copy->SetEngName("Kopie " + std::to_string(i + 1));
    copy->SetOwnerGUID(TGUID{});
    copies.push_back(&processes.AddObject(std::move(copy)));
  }
  return copies;
}

TEST_F(ProcessBrowserOnBundledProject, TheComparisonTakesTheFirstTwentyRowsInListOrder) {
  TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  // More rows than a comparison takes, whatever the project holds.
  const int shown = std::max(25, processes->Count());
  AddCopies(*processes, shown - processes->Count());
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  ASSERT_EQ(browser->Model().rowCount(), shown);
  std::vector<TProzess*> rows;
  browser->ForEachVisibleObject([&](TLirvoObject& object) { rows.push_back(dynamic_cast<TProzess*>(&object)); });
  const int scenariosBefore = ProjectCollection(TCollectionSlot::Scenarios)->Count();

  auto* scenario = dynamic_cast<TLirvoScenario*>(browser->CreateComparisonScenario());
  ASSERT_NE(scenario, nullptr);
  TLirvoCollection* scenarios = ProjectCollection(TCollectionSlot::Scenarios);
  EXPECT_EQ(scenarios->Count(), scenariosBefore + 1);
  EXPECT_EQ(scenarios->ActObject(), scenario);
  EXPECT_TRUE(scenarios->Modified());
  EXPECT_EQ(scenario->DomName().rfind("Szenario ", 0), 0u) << scenario->DomName();
  EXPECT_EQ(scenario->EngName().rfind("Scenario ", 0), 0u) << scenario->EngName();
  for (int i = 1; i <= 20; ++i) {
    TLirvoScenarioOption* option = scenario->GenericOption(i);
    ASSERT_NE(option, nullptr) << i;
    EXPECT_EQ(option->DomName(), rows[i - 1]->DomName()) << i;
    int demands = 0;
    for (TLirvoDemand group : kAllDemandGroups) {
      for (int k = 0; k < option->GetCountDemands(group); ++k) {
        ++demands;
        // One display unit of the output, in base units.
        EXPECT_DOUBLE_EQ(option->GetDemand(group, k), 1.0 / rows[i - 1]->ErzeugnisEinheit().w()) << i;
      }
    }
    // A flue-gas treatment has no product a scenario could ask for.
    EXPECT_EQ(demands, DemandGroupOf(*rows[i - 1]) ? 1 : 0) << rows[i - 1]->GetName();
  }
}

TEST_F(ProcessBrowserOnBundledProject, DeleteAllShownAsksAndSparesWhatIsUsedOrNotTheUsers) {
  TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  const int original = processes->Count();
  std::vector<TLirvoObject*> copies = AddCopies(*processes, 3);
  copies[2]->SetOwnerGUID(modeltest::TestGUID(0x0E, 9));  // another user's: not to be deleted
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  THeadlessUI& ui = Shell.UI();

  // Unfiltered: refused.
  EXPECT_EQ(browser->DeleteAllShown(), 0);
  ASSERT_FALSE(ui.Texts().empty());
  EXPECT_EQ(ui.Texts().back(), "Please filter list");
  EXPECT_EQ(processes->Count(), original + 3);

  // The original processes are used by one another or by scenarios: the
  // first shown one used from outside the list blocks the deletion.
  browser->Filter().SetSearchWords("Strommix");
  browser->FillList();
  ASSERT_EQ(browser->Model().rowCount(), 1);
  EXPECT_EQ(browser->DeleteAllShown(), 0);
  EXPECT_NE(ui.Texts().back().find("uses one of the shown processes."), std::string::npos) << ui.Texts().back();
  EXPECT_EQ(processes->Count(), original + 3);

  // The copies, used by nobody: No keeps them, Yes deletes the user's own only.
  browser->Filter().SetSearchWords("Kopie");
  browser->FillList();
  ASSERT_EQ(browser->Model().rowCount(), 3);
  ui.ScriptAnswers({TMsgResult::No});
  EXPECT_EQ(browser->DeleteAllShown(), 0);
  EXPECT_EQ(processes->Count(), original + 3);
  ui.ScriptAnswers({TMsgResult::Yes});
  EXPECT_EQ(browser->DeleteAllShown(), 2);
  EXPECT_EQ(processes->Count(), original + 1);
  EXPECT_NE(processes->GetLirvoObjectByGUID(copies[2]->GetGUID()), nullptr);
  EXPECT_EQ(browser->Model().rowCount(), 1);
}

TEST_F(ProcessBrowserOnBundledProject, TheChainPageAndWindowFollowTheActiveProcess) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  for (int i : {0, 1}) {
    TLirvoObject* process = processes->Object(i);
    browser->SetActObject(process);
    browser->ShowActObject();
    EXPECT_EQ(browser->ChainPage()->Root(), process->GetGUID());
    EXPECT_FALSE(browser->ChainPage()->Layout().Empty());
  }
  // "Prozesskettenbild" opens a window of its own on the active process.
  QAction* chain = browser->PopupMenu()->findChild<QAction*>("ActChainGraphic");
  ASSERT_NE(chain, nullptr);
  ASSERT_TRUE(chain->isEnabled());
  chain->trigger();
  auto* window = dynamic_cast<TFormTree*>(ActiveChildWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->View().Root(), processes->Object(1)->GetGUID());
}


TEST_F(ProcessBrowserOnBundledProject, TheSizeRangeIsShownAndTypedInTheDisplayUnit) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  browser->cbProcType->setCurrentIndex(kProcEnergyConversion);
  TPhysEinheit* unit = SizeClassUnit(browser->TypeFilterSizeClass());
  ASSERT_NE(unit, nullptr);
  ASSERT_GE(unit->Count(), 2);
  const int before = unit->No();
  unit->SetNo(before == 1 ? 2 : 1);
  static_cast<TQ6Window*>(browser)->UpDateUnit(*unit);
  const double factor = unit->w();
  ASSERT_NE(factor, 1.0);
  EXPECT_EQ(browser->lblSizeUnit->text().toStdString(), unit->Name());
  const double upper = browser->Filter().Process.SizeTo;
  EXPECT_EQ(browser->sfPowerTo->text(), QLocale().toString(upper * factor, 'g', 6));
  // A typed size is taken in the unit shown and kept in base units.
  browser->sfPowerFrom->setText(QLocale().toString(5.0));
  emit browser->sfPowerFrom->editingFinished();
  EXPECT_DOUBLE_EQ(browser->Filter().Process.SizeFrom, 5.0 / factor);
  unit->SetNo(before);
  SetSizeFrom(browser->TypeFilterSizeClass(), 0);
}

}  // namespace
}  // namespace lirvo
