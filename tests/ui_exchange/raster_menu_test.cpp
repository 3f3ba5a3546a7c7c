// The Extras menu's data raster items: the submenu needs processes, and its
// load item is checked while a raster is loaded (the shell asks the exchange
// library through the query the registration installs).
#include "core/lirvo_object.h"
#include "exchange/workbook/data_raster.h"
#include "processes/process_collection.h"
#include "project/project.h"
#include "ui/exchange/exchange_registration.h"
#include "ui/framework/shell/main_form.h"
#include "ui_framework/shell_test_support.h"
#include "ui_framework/window_test_support.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMenu>

#include <gtest/gtest.h>

namespace lirvo {
namespace {

using shelltest::BundledProject;
using shelltest::TStartedShell;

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
    windowtest::FlushDeletes();
  }
  THeadlessUI& UI() { return Shell.UI(); }
  QAction& Action(const char* name) { return *Form.FindAction(QString::fromLatin1(name)); }
  void Open(const char* menu) { emit Form.FindMenu(QString::fromLatin1(menu))->aboutToShow(); }
};

TEST(MainFormStates, TheDataRasterNeedsProcessesAndItsLoadItemShowsWhetherOneIsLoaded) {
  TShownShell rig;
  RegisterExchangeCommands();
  rig.Open("MnuTopExtras");
  EXPECT_FALSE(rig.Action("MnuDataRaster").isEnabled());
  ASSERT_TRUE(rig.Form.OpenProject(BundledProject().string()));
  rig.Open("MnuTopExtras");
  EXPECT_TRUE(rig.Action("MnuDataRaster").isEnabled());
  EXPECT_TRUE(rig.Action("MnuUpdateDataraster").isVisible());
  QAction& load = rig.Action("MnuLoadDataRaster");
  ASSERT_TRUE(load.isCheckable());
  for (const bool loaded : {true, false, true}) {
    DataRaster().DataRasterLoaded = loaded;
    rig.Open("MnuTopExtras");
    EXPECT_EQ(load.isChecked(), loaded);
  }
  // With a raster loaded the command unloads it, and the mark goes.
  rig.UI().Clear();
  load.trigger();
  EXPECT_FALSE(DataRaster().DataRasterLoaded);
  EXPECT_FALSE(load.isChecked());
  // Without one it asks for the workbook; Cancel loads nothing and sets no mark.
  load.trigger();
  EXPECT_EQ(rig.UI().DialogTitles().size(), 1u);
  EXPECT_FALSE(DataRaster().DataRasterLoaded);
  EXPECT_FALSE(load.isChecked());
  // Products without a single process: nothing for the raster to hold.
  TLirvoCollection& processes = *CurrentProject().Processes();
  while (processes.Count() > 0) (void)processes.DeleteObject(processes.Object(0));
  ASSERT_GT(CurrentProject().Collection(TCollectionSlot::Products)->Count(), 0);
  rig.Open("MnuTopExtras");
  EXPECT_FALSE(rig.Action("MnuDataRaster").isEnabled());
}

// ---- Status bar --------------------------------------------------------------------------

}  // namespace
}  // namespace lirvo
