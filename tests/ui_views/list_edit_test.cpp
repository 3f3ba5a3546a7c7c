// Double click and rename in the list windows, on the bundled project.
#include "ui/views/list_window.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/ui_services.h"
#include "refdata/factor_sets.h"
#include "ui/framework/child_window.h"
#include "ui/framework/object_list_model.h"
#include "ui/framework/shell_services.h"
#include "ui/framework/window_manager.h"
#include "ui/views/view_windows.h"
#include "core/errors.h"
#include "ui/framework/generic_dialogs.h"
#include "ui_framework/dialog_test_support.h"
#include "ui_framework/shell_test_support.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenu>

#include <gtest/gtest.h>

namespace lirvo {
namespace {

using dialogtest::OnNextDialog;
using dialogtest::TypeInto;
using shelltest::TStartedShell;

class ListEditOnBundledProject : public ::testing::Test {
 protected:
  ListEditOnBundledProject() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
  }
  ~ListEditOnBundledProject() override { Shell.Form->CloseAllChildWindows(); }

  TStartedShell Shell;
};

TEST_F(ListEditOnBundledProject, DoubleClickOnAFactorSetSelectsItAndOpensNoEditor) {
  struct TCase {
    TWindowKind Kind;
    TCollectionSlot Slot;
  };
  int tried = 0;
  for (const TCase& c : {TCase{TWindowKind::CostFactors, TCollectionSlot::CostFactors},
                         TCase{TWindowKind::GHGFactors, TCollectionSlot::GHGFactors},
                         TCase{TWindowKind::Externalities, TCollectionSlot::Externalities}}) {
    auto* sets = dynamic_cast<TFactorCollection*>(ProjectCollection(c.Slot));
    ASSERT_NE(sets, nullptr);
    if (sets->Count() == 0) continue;
    // A second set gives the click something to change.
    if (sets->Count() < 2) sets->AddObject(sets->Object(0)->Duplicate());
    auto* window = dynamic_cast<TFormFactorList*>(WindowManager().Show(c.Kind));
    ASSERT_NE(window, nullptr);
    // A set other than the selected one, so the click has something to change.
    int row = -1;
    for (int r = 0; r < window->Model().rowCount() && row < 0; ++r) {
      auto* set = dynamic_cast<TQ6Factor*>(window->Model().ObjectAt(r));
      if (set != nullptr && set != sets->SelectedObject()) row = r;
    }
    ASSERT_GE(row, 0);
    auto* chosen = dynamic_cast<TQ6Factor*>(window->Model().ObjectAt(row));
    const auto windowsBefore = ChildWindows().size();
    emit window->lbObjects->doubleClicked(window->Model().index(row));
    EXPECT_EQ(sets->SelectedObject(), chosen);
    EXPECT_TRUE(chosen->Selected());
    int selectedCount = 0;
    for (int i = 0; i < sets->Count(); ++i)
      if (auto* set = dynamic_cast<TQ6Factor*>(sets->Object(i)); set != nullptr && set->Selected()) ++selectedCount;
    EXPECT_EQ(selectedCount, 1);
    EXPECT_EQ(ChildWindows().size(), windowsBefore);
    ++tried;
  }
  EXPECT_GT(tried, 0) << "the bundled project has no factor set";
}

}  // namespace
}  // namespace lirvo
