// Double click and rename in the list windows, on the bundled project.
#include "ui/views/lists/list_window.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/ui_services.h"
#include "refdata/factor_sets.h"
#include "ui/framework/windows/child_window.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/base/shell_services.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/view_windows.h"
#include "core/errors.h"
#include "ui/framework/dialogs/generic_dialogs.h"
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

/// An editor window as the model sees it; the test registers it by hand.
class TFakeEditor : public IObjectEditor {
 public:
  // Left empty because the rename test needs only an editor that is registered for an object, not
  // one that can be shown.
  void BringToFront() override {}
};

// Looks the action up by its object name. The result is null if the menu has none of that name,
// and the tests use it without a check, so the name must match exactly.
QAction* PopupAction(TFormList& window, const char* name) {
  return window.PopupMenu()->findChild<QAction*>(name);
}

// The base for both groups of tests here. The project is loaded and the view windows are
// registered before a list is opened, and the destructor closes the windows while the shell is
// still alive.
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
  // Counts the kinds that were really tested. A kind without sets is skipped, and the check after
  // the loop fails if that happened to all three.
  int tried = 0;
  for (const TCase& c : {TCase{TWindowKind::CostFactors, TCollectionSlot::CostFactors},
                         TCase{TWindowKind::GHGFactors, TCollectionSlot::GHGFactors},
                         TCase{TWindowKind::Externalities, TCollectionSlot::Externalities}}) {
    auto* sets = dynamic_cast<TFactorCollection*>(ProjectCollection(c.Slot));
    ASSERT_NE(sets, nullptr);
    if (sets->Count() == 0) continue;
    // A second set gives the click something to change.
    if (sets->Count() < 2) sets->AddObject(sets->Object(0)->Duplicate());
    // Opened only after the second set was added, so that the window can list both.
    auto* window = dynamic_cast<TFormFactorList*>(WindowManager().Show(c.Kind));
    ASSERT_NE(window, nullptr);
    // A set other than the selected one, so the click has something to change.
    int row = -1;
    // Ends at the first row whose set is not the selected one. The row stays at -1 if there is
    // none, and the assertion below then stops the test before ObjectAt is called with it.
    for (int r = 0; r < window->Model().rowCount() && row < 0; ++r) {
      auto* set = dynamic_cast<TQ6Factor*>(window->Model().ObjectAt(r));
      if (set != nullptr && set != sets->SelectedObject()) row = r;
    }
    ASSERT_GE(row, 0);
    auto* chosen = dynamic_cast<TQ6Factor*>(window->Model().ObjectAt(row));
    // Noted before the click, since an editor opened by it would add a child window.
    const auto windowsBefore = ChildWindows().size();
    // Sends the signal of the view itself, so the reaction is tested without a mouse event that
    // would have to hit the right pixel.
    emit window->lbObjects->doubleClicked(window->Model().index(row));
    EXPECT_EQ(sets->SelectedObject(), chosen);
    EXPECT_TRUE(chosen->Selected());
    // Counts over the whole collection, for the chosen set being selected is not enough: the one
    // selected before must have lost its mark.
    int selectedCount = 0;
    for (int i = 0; i < sets->Count(); ++i)
      if (auto* set = dynamic_cast<TQ6Factor*>(sets->Object(i)); set != nullptr && set->Selected()) ++selectedCount;
    EXPECT_EQ(selectedCount, 1);
    EXPECT_EQ(ChildWindows().size(), windowsBefore);
    ++tried;
  }
  EXPECT_GT(tried, 0) << "the bundled project has no factor set";
}

class ListRename : public ListEditOnBundledProject {
 protected:
  TFormList* OpenReferences() {
    return dynamic_cast<TFormList*>(WindowManager().Show(TWindowKind::References));
  }
  /// A reference of the user's own, listed and active, its collection unchanged.
  TLirvoObject& OwnActiveReference(TFormList& window) {
    // Duplicates the first reference to get one the user may edit, under names that sort to the
    // top. The list is filled again before the copy is made active, so that its row exists by
    // then. The modified flag is cleared last, because the steps before it change the collection.
    TLirvoCollection* references = window.Collection();
    TLirvoObject& own = references->AddObject(references->Object(0)->Duplicate());
    own.SetNames("Aaa Eigene Quelle", "Aaa own reference", 1031);
    window.FillList();
    window.SetActObject(&own);
    references->SetModified(false);
    return own;
  }
};

TEST_F(ListRename, OkTakesTheNamesAndLanguageResortsAndMarksTheCollection) {
  auto* window = OpenReferences();
  ASSERT_NE(window, nullptr);
  TLirvoObject& own = OwnActiveReference(*window);
  TLirvoCollection* references = window->Collection();
  // The starting row matters: the move to the last row further down proves the new sorting only if
  // the reference did not stand there already.
  ASSERT_EQ(window->Model().RowOf(own.GetGUID()), 0) << "sorted first by its name";
  ASSERT_TRUE(window->CanRename());
  ASSERT_TRUE(PopupAction(*window, "ActRename")->isEnabled());

  OnNextDialog<TDlgRename>([](TDlgRename& d) {
    EXPECT_EQ(d.LblOldDomestic()->text().toStdString(), "Aaa Eigene Quelle");
    EXPECT_EQ(d.LblOldEnglish()->text().toStdString(), "Aaa own reference");
    TypeInto(d.EditNewDomestic(), "Zzz Umbenannte Quelle");
    TypeInto(d.EditNewEnglish(), "Zzz renamed reference");
    d.accept();
  });
  PopupAction(*window, "ActRename")->trigger();

  EXPECT_EQ(own.DomName(), "Zzz Umbenannte Quelle");
  EXPECT_EQ(own.EngName(), "Zzz renamed reference");
  // The value given when the reference was set up. The dialog handler leaves the language alone,
  // so OK must carry it over unchanged.
  EXPECT_EQ(own.Locale(), 1031U);
  EXPECT_TRUE(references->Modified());
  EXPECT_EQ(references->ActObject(), &own);
  // Re-sorted: the renamed reference moved to the end and stays selected there.
  const int row = window->Model().RowOf(own.GetGUID());
  EXPECT_EQ(row, window->Model().rowCount() - 1);
  EXPECT_EQ(window->lbObjects->currentIndex().row(), row);
}

TEST_F(ListRename, CancelOrUnchangedNamesLeaveTheCollectionUnmarked) {
  auto* window = OpenReferences();
  ASSERT_NE(window, nullptr);
  TLirvoObject& own = OwnActiveReference(*window);
  // The first round types another name and cancels, the second types the old name again and
  // accepts. Both must leave the name and the modified flag as they were, so pressing OK alone
  // does not count as a change.
  for (bool accept : {false, true}) {
    OnNextDialog<TDlgRename>([accept](TDlgRename& d) {
      TypeInto(d.EditNewDomestic(), accept ? "Aaa Eigene Quelle" : "Anders");
      if (accept)
        d.accept();
      else
        d.reject();
    });
    window->EditRename();
    EXPECT_EQ(own.DomName(), "Aaa Eigene Quelle") << accept;
    EXPECT_FALSE(window->Collection()->Modified()) << accept;
  }
}

TEST_F(ListRename, OnlyForAnObjectTheUserMayEditWithoutAnOpenEditor) {
  auto* window = OpenReferences();
  ASSERT_NE(window, nullptr);
  TLirvoObject& own = OwnActiveReference(*window);
  TFakeEditor editor;
  // Registers an open editor under the GUID of the reference. Renaming must be refused for as long
  // as it is there, though the object itself may be edited.
  Shell.UI().Editors().Open(own.GetGUID(), editor);
  EXPECT_FALSE(window->CanRename());
  EXPECT_FALSE(PopupAction(*window, "ActRename")->isEnabled());
  // Takes the editor out again while the local object is still alive. That renaming is possible
  // afterwards shows that the editor was the only obstacle.
  Shell.UI().Editors().Forget(own.GetGUID());
  EXPECT_TRUE(window->CanRename());

  TLirvoCollection* references = window->Collection();
  TLirvoObject* foreign = nullptr;
  for (int i = 0; i < references->Count() && foreign == nullptr; ++i)
    if (!references->Object(i)->CanEdit()) foreign = references->Object(i);
  ASSERT_NE(foreign, nullptr);
  window->SetActObject(foreign);
  EXPECT_FALSE(window->CanRename());
  EXPECT_FALSE(PopupAction(*window, "ActRename")->isEnabled());
  // Called directly, past the disabled action, the method throws instead of quietly doing nothing.
  // No dialog handler is set up, as none is expected to open.
  EXPECT_THROW(window->EditRename(), EQ6InternalError);
}

}  // namespace
}  // namespace lirvo
