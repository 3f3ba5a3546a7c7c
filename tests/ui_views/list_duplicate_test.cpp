// "Duplikat erstellen" in the list windows, on the bundled project: the copy
// of even another user's system data is the user's own, carries the names of
// the dialog and a GUID of its own, and joins the original's collection.
#include "ui/views/lists/list_window.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/owners.h"
#include "core/ui_services.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/view_windows.h"
#include "ui_framework/dialog_test_support.h"
#include "ui_framework/shell_test_support.h"
#include "ui_views/record_like.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>

#include <gtest/gtest.h>

namespace lirvo {
namespace {

using dialogtest::OnNextDialog;
using dialogtest::TypeInto;
using shelltest::TStartedShell;

// Starts a shell with the bundled project as its argument, lets it tick once and then registers
// the view windows, which has to happen before a test asks the window manager for a list.
class ListDuplicateOnBundledProject : public ::testing::Test {
 protected:
  ListDuplicateOnBundledProject() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
  }
  // The body of the destructor runs before the members are destroyed, so the list windows are
  // closed while the shell and its main form still exist.
  ~ListDuplicateOnBundledProject() override { Shell.Form->CloseAllChildWindows(); }

  TStartedShell Shell;
};

TEST_F(ListDuplicateOnBundledProject, TheCopyOfAnotherUsersObjectIsTheUsersOwnUnderTheNewNames) {
  auto* window = dynamic_cast<TFormList*>(WindowManager().Show(TWindowKind::References));
  ASSERT_NE(window, nullptr);
  TLirvoCollection* references = window->Collection();
  TLirvoObject* original = nullptr;
  // Takes the first reference the user may not edit. The assertion after the loop stops the test
  // if there is none, since the rest would prove nothing with an object of the user's own.
  for (int i = 0; i < references->Count() && original == nullptr; ++i)
    if (!references->Object(i)->CanEdit()) original = references->Object(i);
  ASSERT_NE(original, nullptr) << "the bundled project has no reference of another user";
  // Gives the original a system flag and a colour, so that a copy that took them over would show
  // up in the checks below.
  original->SetProtected(true, 0x00FF00);
  window->SetActObject(original);
  references->SetModified(false);
  // A list one row high: the copy's row comes at the end, out of view.
  window->show();
  // One row plus the frame above and below it: a row of 17 pixels with a frame of 1 gives 19. With
  // the list scrolled to the top, a row further down can come into view only if the command
  // scrolls to it.
  window->lbObjects->setFixedHeight(window->lbObjects->sizeHintForRow(0) + 2 * window->lbObjects->frameWidth());
  window->lbObjects->scrollToTop();
  ASSERT_GE(references->Count(), 2);
  const int count = references->Count();
  QAction* action = window->PopupMenu()->findChild<QAction*>("ActDuplicate");
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->isEnabled());

  // Registered before the action is triggered, because the dialog runs inside it. The old names
  // are checked as the preset text before the new ones are typed over them.
  OnNextDialog<TDlgAskDuplicate>([&](TDlgAskDuplicate& dialog) {
    EXPECT_NE(dialog.LblHeader()->text().toStdString().find(original->GetName()), std::string::npos);
    EXPECT_EQ(dialog.EdtDomName()->text().toStdString(), original->DomName());
    EXPECT_EQ(dialog.EdtEngName()->text().toStdString(), original->EngName());
    TypeInto(dialog.EdtDomName(), "Zzz Kopie der Referenz");
    TypeInto(dialog.EdtEngName(), "Zzz copy of the reference");
    dialog.accept();
  });
  // Goes through the menu action and not straight to the method, so the link between the two is
  // tested as well.
  action->trigger();

  ASSERT_EQ(references->Count(), count + 1);
  TLirvoObject* copy = references->ActObject();
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, original);
  EXPECT_EQ(copy->DomName(), "Zzz Kopie der Referenz");
  EXPECT_EQ(copy->EngName(), "Zzz copy of the reference");
  EXPECT_NE(copy->GetGUID(), original->GetGUID());
  EXPECT_FALSE(copy->SystemDaten());
  EXPECT_EQ(copy->GetColor(), 0);
  EXPECT_TRUE(copy->CanEdit());
  const TQ6Owner* user = OwnerList()->ActUser();
  // Without a logged-in user the copy goes to the guest owner, so the test holds in both
  // situations.
  EXPECT_EQ(copy->OwnerGUID(), user ? user->GetGUID() : GuestOwnerGUID);
  // Both sides pass through the same helper with the original as second argument, so they are
  // compared in the same form and not as raw records.
  EXPECT_EQ(copytest::RecordLike(*copy, *original), copytest::RecordLike(*original, *original)) << "the rest of the record is the original's";
  EXPECT_TRUE(references->Modified());
  // The original is untouched.
  EXPECT_TRUE(original->SystemDaten());
  EXPECT_FALSE(original->CanEdit());
  // Listed, selected and about to be shown.
  const int row = window->Model().RowOf(copy->GetGUID());
  ASSERT_GE(row, 0);
  EXPECT_EQ(window->lbObjects->currentIndex().row(), row);
  // ... and scrolled into view, so the analyst sees what was made.
  EXPECT_TRUE(window->lbObjects->viewport()->rect().intersects(
      window->lbObjects->visualRect(window->lbObjects->currentIndex())));
  EXPECT_TRUE(window->ShowPending());
}

TEST_F(ListDuplicateOnBundledProject, CancelOrNoActiveObjectChangesNothing) {
  auto* window = dynamic_cast<TFormList*>(WindowManager().Show(TWindowKind::Products));
  ASSERT_NE(window, nullptr);
  TLirvoCollection* products = window->Collection();
  products->SetModified(false);
  const int count = products->Count();
  // The other way out of the dialog: it is rejected without typing, after which neither the number
  // of products nor the modified flag may have changed.
  OnNextDialog<TDlgAskDuplicate>([](TDlgAskDuplicate& dialog) { dialog.reject(); });
  window->DuplicateActObject();
  EXPECT_EQ(products->Count(), count);
  EXPECT_FALSE(products->Modified());

  products->SetActObject(nullptr);
  // The menu is asked for after the active object is dropped, so the disabled state belongs to the
  // situation without one.
  EXPECT_FALSE(window->PopupMenu()->findChild<QAction*>("ActDuplicate")->isEnabled());
  window->DuplicateActObject();  // no dialog opens: it would fail the test
  EXPECT_EQ(products->Count(), count);
}

}  // namespace
}  // namespace lirvo
