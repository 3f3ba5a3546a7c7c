// The process browser on the bundled project: its filter controls, the
// single-process calculation and a screenshot.
#include "ui/views/process_browser.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "ui/framework/object_list_model.h"
#include "ui/framework/window_manager.h"
#include "ui/views/view_windows.h"
#include "ui_framework/shell_test_support.h"

#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTextBrowser>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lirvo
