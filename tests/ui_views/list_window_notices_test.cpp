// A list window follows objects that join or leave its collection elsewhere
// (an editor, the automation server), as the model's notices tell: rows and
// count change at once, the selection stays on its object.
#include "ui/views/lists/list_window.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "refdata/references.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/grids/grid_model.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/view_windows.h"
#include "ui_framework/shell_test_support.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QLabel>
#include <QListView>

#include <gtest/gtest.h>

namespace lirvo {
namespace {

class ListWindowNotices : public ::testing::Test {
 protected:
  ListWindowNotices() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
  }
  ~ListWindowNotices() override { Shell.Form->CloseAllChildWindows(); }

  static TLirvoCollection& References() { return *ProjectCollection(TCollectionSlot::References); }

  /// Adds a reference named `name` as an editor would and tells of it as the
  /// program's interface does.
  static TLirvoObject& AddElsewhere(const std::string& name) {
    auto object = std::make_unique<TReference>();
    object->FinishCreation();
    object->SetDomName(name);
    object->SetEngName(name);
    TLirvoObject& added = References().AddObject(std::move(object));
    emit ModelNotices().ObjectAdded(&References(), &added);
    return added;
  }

  shelltest::TStartedShell Shell;
};

TEST_F(ListWindowNotices, TheListFollowsObjectsAddedAndRemovedElsewhere) {
  auto* window = dynamic_cast<TFormList*>(WindowManager().Show(TWindowKind::References));
  ASSERT_NE(window, nullptr);
  QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  const int before = window->Model().rowCount();
  ASSERT_GT(before, 1);
  TLirvoRootObject* selected = window->Model().ObjectAt(1);
  window->lbObjects->setCurrentIndex(window->Model().index(1));

  TLirvoObject& added = AddElsewhere("Zugang von anderswo");
  EXPECT_EQ(window->Model().rowCount(), before + 1);
  EXPECT_GE(window->Model().RowOf(added.GetGUID()), 0);
  EXPECT_EQ(window->LblCount->text(), QString("(%1/%2)").arg(before + 1).arg(References().Count()));
  EXPECT_EQ(window->Model().ObjectAt(window->lbObjects->currentIndex().row()), selected);

  emit ModelNotices().ObjectRemoved(&References(), &added);
  std::unique_ptr<TLirvoObject> gone = References().DeleteObject(&added);
  gone.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(window->Model().rowCount(), before);
  EXPECT_EQ(window->LblCount->text(), QString("(%1/%2)").arg(before).arg(References().Count()));
  EXPECT_EQ(window->Model().ObjectAt(window->lbObjects->currentIndex().row()), selected);
}

}  // namespace
}  // namespace lirvo
