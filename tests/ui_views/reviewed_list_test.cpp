// The reviewed list on the bundled project: its reviewer, review status and
// reference filters, and "Review" from the popup's administration submenu.
#include "ui/views/lists/list_window.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/owners.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/base/shell_services.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/lists/selection_dialogs.h"
#include "ui/views/view_windows.h"
#include "ui_framework/dialog_test_support.h"
#include "ui_framework/shell_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <set>

namespace lirvo {
namespace {

using dialogtest::OnNextDialog;
using shelltest::TStartedShell;

/// Three products with known reviews and one reference only two of them cite;
/// every other product is unreviewed and does not cite it.
class ReviewedListOnBundledProject : public ::testing::Test {
 protected:
  ReviewedListOnBundledProject() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
    // The popup offers "ActReview" only while this flag is set, as the last test checks, so it has
    // to be on before a test looks the action up.
    Q6().MakerMode = true;
  }
  // The body runs before the members are destroyed, so the windows close while Shell still exists.
  // MakerMode is reached through Q6() and not held by the fixture, so it is put back by hand for
  // the tests that follow.
  ~ReviewedListOnBundledProject() override {
    Shell.Form->CloseAllChildWindows();
    Q6().MakerMode = false;
  }

  // The ASSERT_ macros return from a void function and so cannot stand in the constructor. The
  // data is prepared first and the window opened last, so the list opens on the finished reviews
  // and citations.
  void SetUp() override {
    Products = ProjectCollection(TCollectionSlot::Products);
    ASSERT_NE(Products, nullptr);
    ASSERT_GE(Products->Count(), 3);
    TQ6Ownerlist* owners = OwnerList();
    ASSERT_NE(owners, nullptr);
    // Fills the slots in list order: the first named owner goes to Reviewer[0], the next to
    // Reviewer[1], and a filled Reviewer[1] ends the loop.
    for (int i = 0; i < owners->Count() && Reviewer[1] == nullptr; ++i) {
      TQ6Owner& owner = owners->Owner(i);
      if (owner.GetGUID().IsNull()) continue;  // the guest entry stands for "nobody"
      (Reviewer[0] == nullptr ? Reviewer[0] : Reviewer[1]) = &owner;
    }
    ASSERT_NE(Reviewer[1], nullptr) << "the bundled owner list needs two named users";

    TLirvoCollection* references = ProjectCollection(TCollectionSlot::References);
    ASSERT_NE(references, nullptr);
    ASSERT_GT(references->Count(), 0);
    // An existing reference may already be cited by other products; a new copy is cited only by
    // those that get it through AddRef below.
    Cited = &references->AddObject(references->Object(0)->Duplicate());

    for (int i = 0; i < Products->Count(); ++i) {
      Products->Object(i)->SetReviewer(nullptr);
      Products->Object(i)->SetReviewStatus(TReviewStatus::rsNotReviewed);
    }
    // Resulting data: 0 is finished by Reviewer[0], 1 is in progress by Reviewer[0], 2 is finished
    // by Reviewer[1]; 0 and 2 cite the reference. The expected sets in the tests depend on exactly
    // this layout.
    for (int i = 0; i < 3; ++i) Product[i] = Products->Object(i);
    Product[0]->SetReviewer(Reviewer[0]);
    Product[0]->SetReviewStatus(TReviewStatus::rsFinished);
    Product[1]->SetReviewer(Reviewer[0]);
    Product[1]->SetReviewStatus(TReviewStatus::rsInProgress);
    Product[2]->SetReviewer(Reviewer[1]);
    Product[2]->SetReviewStatus(TReviewStatus::rsFinished);
    Product[0]->AddRef(Cited);
    Product[2]->AddRef(Cited);

    Window = dynamic_cast<TFormProductList*>(WindowManager().Show(TWindowKind::Products));
    ASSERT_NE(Window, nullptr);
  }

  // Entries are found by the GUID text stored as their data; null selects entry 0, "any". findData
  // gives -1 for an object not in the combo, and the assertion then returns before the selection
  // is cleared. It leaves only this helper, so the calling test goes on.
  static void Choose(QComboBox& combo, const TLirvoRootObject* object) {
    const int index = object ? combo.findData(ToQString(GUIDToString(object->GetGUID()))) : 0;
    ASSERT_GE(index, 0);
    combo.setCurrentIndex(index);
  }

  /// The indices (into Product) of the rows shown; -1 for any other product.
  std::set<int> Shown() const {
    // A set ignores row order and repeats. One product outside Product adds -1 and makes the
    // comparison with an expected set fail.
    std::set<int> shown;
    for (int row = 0; row < Window->Model().rowCount(); ++row) {
      const TLirvoRootObject* object = Window->Model().ObjectAt(row);
      int index = -1;
      for (int i = 0; i < 3; ++i)
        if (object == Product[i]) index = i;
      shown.insert(index);
    }
    return shown;
  }

  // Declared first, so it is built before the other members and destroyed after them. The pointers
  // below own nothing.
  TStartedShell Shell;
  TLirvoCollection* Products = nullptr;
  TQ6Owner* Reviewer[2] = {nullptr, nullptr};
  TLirvoObject* Product[3] = {nullptr, nullptr, nullptr};
  TLirvoObject* Cited = nullptr;
  TFormProductList* Window = nullptr;
};

TEST_F(ReviewedListOnBundledProject, FiltersByReviewerReviewStatusAndReference) {
  struct TCase {
    const char* What;
    int Reviewer;       // index into Reviewer; -1 any
    int StatusEntry;    // entry of the status list: 0 any, k status k - 1
    bool CitesReference;
    std::set<int> Shown;
  };
  // The choices narrow each other: "cites it, second reviewer" meets {2} with {0, 2} and leaves
  // {2}, while "cites it, in progress" meets {1} with {0, 2} and leaves nothing. Status entry 3
  // stands for the status with value 2, rsFinished.
  const TCase cases[] = {
      {"first reviewer", 0, 0, false, {0, 1}},
      {"second reviewer", 1, 0, false, {2}},
      {"review finished", -1, 3, false, {0, 2}},
      {"review in progress", -1, 2, false, {1}},
      {"review revoked", -1, 4, false, {}},
      {"first reviewer, finished", 0, 3, false, {0}},
      {"cites the reference", -1, 0, true, {0, 2}},
      {"cites it, in progress", -1, 2, true, {}},
      {"cites it, second reviewer", 1, 0, true, {2}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case sets all three combos, "any" included, so nothing carries over from the case
    // before.
    Choose(*Window->cbReview, c.Reviewer < 0 ? nullptr : Reviewer[c.Reviewer]);
    Window->cbReviewStatus->setCurrentIndex(c.StatusEntry);
    Choose(*Window->cbReference, c.CitesReference ? Cited : nullptr);
    Window->FillList();
    EXPECT_EQ(Shown(), c.Shown);
    // These three choices alone are not kept when the window closes.
    EXPECT_TRUE(Window->Filter().ShowAll);
  }

  // The last case leaves a reviewer and the reference chosen and a single row shown, so the full
  // row count can only come back if the reset clears both.
  Window->ResetFilterFromButton();
  Window->FillList();
  EXPECT_EQ(Window->Model().rowCount(), Products->Count());
  EXPECT_EQ(Window->cbReviewStatus->currentIndex(), 0);
  EXPECT_EQ(Window->cbReview->currentIndex(), 0);
  EXPECT_EQ(Window->cbReference->currentIndex(), 0);
}

TEST_F(ReviewedListOnBundledProject, ReviewSetsReviewerAndStatusOnEveryVisibleObject) {
  // Filtering by the reference hides Product[1], which lets the test tell "every visible object"
  // from "every object" and from "the active object only".
  Choose(*Window->cbReference, Cited);
  Window->FillList();
  ASSERT_EQ(Shown(), (std::set<int>{0, 2}));
  Window->SetActObject(Product[0]);

  QAction* review = Window->PopupMenu()->findChild<QAction*>("ActReview");
  ASSERT_NE(review, nullptr);
  EXPECT_TRUE(review->isEnabled());
  EXPECT_EQ(review->text(), _("Review"));
  // The handler must be in place before trigger() opens the dialog.
  OnNextDialog<TDlgSelectReview>([&](TDlgSelectReview& dialog) {
    // Preset with the active object's review.
    EXPECT_TRUE(dialog.StatusButton(static_cast<int>(TReviewStatus::rsFinished))->isChecked());
    dialog.LbObjects()->SetActObject(Reviewer[1]);
    dialog.StatusButton(static_cast<int>(TReviewStatus::rsRevoked))->click();
    dialog.accept();
  });
  review->trigger();

  // Product[2] had Reviewer[1] from the start, so the change of reviewer shows on Product[0]; the
  // change of status shows on both.
  for (int i : {0, 2}) {
    EXPECT_EQ(Product[i]->ReviewerGUID(), Reviewer[1]->GetGUID()) << i;
    EXPECT_EQ(Product[i]->ReviewStatus(), TReviewStatus::rsRevoked) << i;
  }
  // The hidden product keeps its review.
  EXPECT_EQ(Product[1]->ReviewerGUID(), Reviewer[0]->GetGUID());
  EXPECT_EQ(Product[1]->ReviewStatus(), TReviewStatus::rsInProgress);

  // Cancel changes nothing.
  OnNextDialog<TDlgSelectReview>([](TDlgSelectReview& dialog) { dialog.reject(); });
  // The action is fetched anew because PopupMenu() answers for the state at the time of the call.
  Window->PopupMenu()->findChild<QAction*>("ActReview")->trigger();
  EXPECT_EQ(Product[0]->ReviewStatus(), TReviewStatus::rsRevoked);
}

TEST_F(ReviewedListOnBundledProject, ReviewWithNobodyChosenLeavesTheGuestAndSetsTheStatus) {
  Choose(*Window->cbReference, Cited);
  Window->FillList();
  Window->SetActObject(Product[2]);
  OnNextDialog<TDlgSelectReview>([](TDlgSelectReview& dialog) {
    // No active entry in the owner list means "nobody". Products 0 and 2 start with different
    // reviewers, so the null GUIDs expected below show that both were cleared.
    dialog.LbObjects()->SetActObject(nullptr);
    dialog.StatusButton(static_cast<int>(TReviewStatus::rsInProgress))->click();
    dialog.accept();
  });
  Window->PopupMenu()->findChild<QAction*>("ActReview")->trigger();
  for (int i : {0, 2}) {
    EXPECT_TRUE(Product[i]->ReviewerGUID().IsNull()) << i;
    EXPECT_EQ(Product[i]->ReviewStatus(), TReviewStatus::rsInProgress) << i;
  }
}

TEST_F(ReviewedListOnBundledProject, ReviewIsOnlyInTheReviewedListsAndOnlyForTheMaker) {
  EXPECT_NE(Window->PopupMenu()->findChild<QAction*>("ActReview"), nullptr);
  auto* references = dynamic_cast<TFormList*>(WindowManager().Show(TWindowKind::References));
  ASSERT_NE(references, nullptr);
  EXPECT_EQ(references->PopupMenu()->findChild<QAction*>("ActReview"), nullptr);
  // The window is already open when the mode changes, so this also checks that the menu follows
  // the flag on the next PopupMenu() call and not only when the window is created.
  Q6().MakerMode = false;
  EXPECT_EQ(Window->PopupMenu()->findChild<QAction*>("ActReview"), nullptr);
}

}  // namespace
}  // namespace lirvo
