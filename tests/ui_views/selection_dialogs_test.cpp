// The selection dialogs of the reviewed lists: each offers what it should,
// enables OK under its rule and hands back the choice on OK only.

#include "ui/views/lists/selection_dialogs.h"

#include "core/owners.h"
#include "ui/framework/controls/object_combo.h"
#include "ui_framework/dialog_test_support.h"
#include "ui_framework/shell_test_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace lirvo {
namespace {

using dialogtest::OnNextDialog;
using dialogtest::TypeInto;
using shelltest::BundledProject;
using shelltest::TStartedShell;

// Each test gets its own started shell with the bundled project open. The Select... functions hand
// their result back through a reference argument and report OK or Cancel as their return value, so
// the tests check both. OnNextDialog has to be set up before the call that opens the dialog,
// because that call returns only once the dialog is closed.
class SelectionDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Checked before Shell.Form is used. A fatal failure in SetUp keeps the test body from
    // running.
    ASSERT_FALSE(Shell.Failure);
    ASSERT_TRUE(Shell.Form->OpenProject(BundledProject().string()));
  }
  TStartedShell Shell{"de_DE.UTF-8", {}};
};

// Button numbers count the offered methods, not the enum values: with 3 and 4 allowed there are
// two buttons, and button 1 gives allocEnergy.
TEST_F(SelectionDialogsTest, AllocationOffersOnlyTheAllowedMethods) {
  struct TCase {
    std::vector<int> Allowed;
    TAllocation Current;
    int Expected;  // buttons offered
    int Preset;    // the button checked at first
    int Click;     // the button clicked, -1 for Cancel
    TAllocation Result;
    bool Answer;
  };
  // The second case cancels: button 1 is preset for allocEnergy and the value must stay as it was.
  // The third allows all eight methods, so button 6 is preset for allocMoney and button 7 gives
  // allocFW309.
  const std::vector<TCase> cases{
      {{3, 4}, TAllocation::allocDefault, 2, 0, 1, TAllocation::allocEnergy, true},
      {{3, 4}, TAllocation::allocEnergy, 2, 1, -1, TAllocation::allocEnergy, false},
      {{0, 1, 2, 3, 4, 5, 6, 7}, TAllocation::allocMoney, 8, 6, 7, TAllocation::allocFW309, true},
  };
  for (const TCase& c : cases) {
    TSetAllocation allowed;
    for (int method : c.Allowed) allowed.set(static_cast<std::size_t>(method));
    OnNextDialog<TDlgSelect>([&](TDlgSelect& dialog) {
      EXPECT_EQ(dialog.ButtonCount(), c.Expected);
      EXPECT_EQ(dialog.Checked(), c.Preset);
      // Leaves before Button() is asked for index -1.
      if (c.Click < 0) return dialog.reject();
      dialog.Button(c.Click)->click();
      dialog.accept();
    });
    // A fresh copy per case, since SelectAllocation writes through the reference and c.Current is
    // const.
    TAllocation allocation = c.Current;
    EXPECT_EQ(SelectAllocation(allowed, allocation), c.Answer);
    EXPECT_EQ(allocation, c.Result);
  }
  TAllocation untouched = TAllocation::allocMass;
  EXPECT_FALSE(SelectAllocation({}, untouched));  // nothing to offer: no dialog
}

TEST_F(SelectionDialogsTest, DataQualityTecStatusAndTimeRefReturnTheChosenRow) {
  // dqGood presets button 2, and button 4 comes back as dqRoughEstimate.
  OnNextDialog<TDlgSelect>([](TDlgSelect& dialog) {
    EXPECT_EQ(dialog.ButtonCount(), 5);
    EXPECT_EQ(dialog.Checked(), 2);
    dialog.Button(4)->click();
    dialog.accept();
  });
  TDataQuality quality = TDataQuality::dqGood;
  EXPECT_TRUE(SelectDataQuality(quality));
  EXPECT_EQ(quality, TDataQuality::dqRoughEstimate);

  OnNextDialog<TDlgOKCancel>([](TDlgOKCancel& dialog) {
    // The list box is reached by its object name, as the handler sees the dialog only as a
    // TDlgOKCancel.
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lbTecStatus"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentRow(), 1);
    list->setCurrentRow(3);
    dialog.accept();
  });
  // The status is the row number itself: 1 preselects row 1, and row 3 comes back as 3.
  int status = 1;
  EXPECT_TRUE(SelectTecStatus(status));
  EXPECT_EQ(status, 3);

  struct TCase {
    TTimeRef Preset;
    int PresetRow;
    int Row;
    TTimeRef Year;
  };
  // Row 0 stands for 1899 and rows 1 to 67 for 1984 to 2050, so from row 1 on the year is 1983 +
  // row: 2000 sits in row 17 and row 67 gives 2050. The three cases go from the special row to a
  // year, back to it, and from the first year to the last.
  for (const TCase& c : {TCase{1899, 0, 1, 1984}, TCase{2000, 17, 0, 1899}, TCase{1984, 1, 67, 2050}}) {
    OnNextDialog<TDlgOKCancel>([&](TDlgOKCancel& dialog) {
      auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lbTimeRef"));
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->count(), 68);
      EXPECT_EQ(list->currentRow(), c.PresetRow);
      list->setCurrentRow(c.Row);
      dialog.accept();
    });
    TTimeRef year = c.Preset;
    EXPECT_TRUE(SelectTimeRef(year));
    EXPECT_EQ(year, c.Year);
  }
}

TEST_F(SelectionDialogsTest, NaceAllGivesTheAllZeroCodeNotTheUnsetMarker) {
  OnNextDialog<TDlgSelectTreeNode>([](TDlgSelectTreeNode& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Eigene Überschrift"));
    EXPECT_EQ(dialog.Combo()->currentIndex(), 0);
    EXPECT_EQ(dialog.Combo()->currentText(), QStringLiteral("Alle"));
    EXPECT_TRUE(dialog.BtnOK()->isEnabled());
    dialog.accept();
  });
  TNaceCode code;
  // Starting from the invalid marker shows that OK really writes the code: "Alle" has to replace
  // the marker with a default-constructed code.
  code.SetInvalid();
  EXPECT_TRUE(SelectNace(QStringLiteral("Eigene Überschrift"), code));
  EXPECT_EQ(code, TNaceCode{});
  EXPECT_FALSE(code.IsInvalid());
}

TEST_F(SelectionDialogsTest, LocationNeedsAnEntryChosen) {
  OnNextDialog<TDlgSelectTreeNode>([](TDlgSelectTreeNode& dialog) {
    ASSERT_GT(dialog.Combo()->count(), 0);
    EXPECT_TRUE(dialog.BtnOK()->isEnabled());
    // Text that matches no entry leaves nothing chosen, which has to disable OK.
    dialog.Combo()->setEditText(QStringLiteral("kein Ort dieses Namens"));
    EXPECT_FALSE(dialog.BtnOK()->isEnabled());
    // Calling accept() directly bypasses the disabled button, so the dialog itself has to refuse.
    // It stays open, and the second accept() below closes it.
    dialog.accept();  // refused while nothing is chosen
    EXPECT_TRUE(dialog.isVisible());
    dialog.Combo()->setCurrentIndex(1);
    EXPECT_TRUE(dialog.BtnOK()->isEnabled());
    dialog.accept();
  });
  TQ6Location* location = nullptr;
  EXPECT_TRUE(SelectLocation(location));
  EXPECT_NE(location, nullptr);
}

TEST_F(SelectionDialogsTest, ReviewReturnsTheReviewerAndTheStatus) {
  TQ6Ownerlist* owners = OwnerList();
  ASSERT_NE(owners, nullptr);
  ASSERT_GE(owners->Count(), 2);
  // Index 1 needs the two owners asserted above.
  TQ6Owner& chosen = owners->Owner(1);
  OnNextDialog<TDlgSelectReview>([&](TDlgSelectReview& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Auswahl Review"));
    EXPECT_EQ(dialog.LblSelect()->text(), QStringLiteral("Wähle 'Reviewer'"));
    // rsInProgress, passed in below, presets button 1; button 2 comes back as rsFinished.
    EXPECT_TRUE(dialog.StatusButton(1)->isChecked());
    dialog.LbObjects()->SetActObject(&chosen);
    dialog.StatusButton(2)->click();
    dialog.accept();
  });
  TQ6Owner* reviewer = nullptr;
  TReviewStatus status = TReviewStatus::rsInProgress;
  EXPECT_TRUE(SelectReview(reviewer, status));
  EXPECT_EQ(reviewer, &chosen);
  EXPECT_EQ(status, TReviewStatus::rsFinished);

  // On Cancel the reviewer from the first round has to survive.
  OnNextDialog<TDlgSelectReview>([](TDlgSelectReview& dialog) { dialog.reject(); });
  EXPECT_FALSE(SelectReview(reviewer, status));
  EXPECT_EQ(reviewer, &chosen);
}

TEST_F(SelectionDialogsTest, AskInvertedNeedsBothNames) {
  // Built directly and not run through a Select... function, so the OK button can be read after
  // each change of the fields.
  TDlgAskInverted dialog;
  dialog.SetProcessName(QStringLiteral("Kessel"));
  EXPECT_EQ(dialog.LblHeader()->text(), QStringLiteral("Erzeuge ein Duplikat mit getauschter Gutschrift von 'Kessel'"));
  struct TCase {
    const char* Dom;
    const char* Eng;
    bool OK;
  };
  for (const TCase& c : {TCase{"", "", false}, TCase{"Kessel 2", "", false}, TCase{"", "Boiler 2", false},
                         TCase{"Kessel 2", "Boiler 2", true}}) {
    // Both fields are rewritten in every case, so nothing typed for the case before counts. OK
    // needs both: either name alone leaves it disabled.
    TypeInto(dialog.EdtDomName(), QString::fromUtf8(c.Dom));
    TypeInto(dialog.EdtEngName(), QString::fromUtf8(c.Eng));
    EXPECT_EQ(dialog.BtnOK()->isEnabled(), c.OK) << c.Dom << " / " << c.Eng;
  }
}

}  // namespace
}  // namespace lirvo
