// How a change of a display unit reaches the entry fields: through the child
// window or the dialog that holds them, each field once, wherever it sits.
#include "core/context.h"
#include "core/settings.h"
#include "core/units.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/unit_label.h"
#include "ui/framework/dialogs/ok_cancel_dialog.h"
#include "ui/framework/windows/child_window.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QTest>

namespace lirvo {
namespace {

using windowtest::TWindowTestBed;

/// An entry field that counts the unit changes it is told of.
class TCountedField : public TQ6CustomEntryField {
 public:
  using TQ6CustomEntryField::TQ6CustomEntryField;
  void UpDateUnit(const TEinheit& unit) override {
    ++Refreshes;
    TQ6CustomEntryField::UpDateUnit(unit);
  }
  int Refreshes = 0;
};

TEST(UnitRoute, AUnitChangeRefreshesEachFieldOnceInWindowsAndTheDialogsOverThem) {
  TWindowTestBed bed;
  Q6().Settings().SetNachKomma(2);
  TPhysEinheit mass("kg", "unit-route-test-mass", -1, Q6().NewGUID(), "");
  mass.AddEntry("t", 0.001, Q6().NewGUID());
  TPhysEinheit time("h", "unit-route-test-time", -1, Q6().NewGUID(), "");
  time.AddEntry("min", 60, Q6().NewGUID());

  auto* window = new TQ6Window;
  ShowChildWindow(window);
  auto* inWindow = new TCountedField(new QGroupBox(window));
  inWindow->SetEinheit(&mass);
  inWindow->SetUValue(2500);

  // A dialog opened over the window, its fields in a group box and a panel in it.
  TDlgOKCancel dialog(window);
  dialog.show();
  auto* box = new QGroupBox(&dialog);
  auto* inDialog = new TCountedField(new QWidget(box));
  inDialog->SetEinheit(&mass);
  inDialog->SetUValue(2500);
  auto* typing = new TCountedField(box);
  typing->SetEinheit(&time);
  typing->SetUValue(1);
  typing->selectAll();
  QTest::keyClicks(typing, "1E");  // half typed when the unit changes

  mass.SetNo(2);  // the model tells the user interface: t

  EXPECT_EQ(inWindow->Refreshes, 1);
  EXPECT_EQ(inDialog->Refreshes, 1);
  EXPECT_EQ(typing->Refreshes, 1);
  for (TCountedField* field : {inWindow, inDialog}) {
    EXPECT_DOUBLE_EQ(field->ShownNumber(), 2.5);
    EXPECT_EQ(field->ULabel()->text(), "t");
    EXPECT_DOUBLE_EQ(field->UValue(), 2500);
  }
  // The field of another unit keeps what is being typed.
  EXPECT_EQ(typing->text(), "1E");
  EXPECT_EQ(typing->ULabel()->text(), "h");

  for (TPhysEinheit* family : {&mass, &time}) family->SetSaveIni(false);
}

}  // namespace
}  // namespace lirvo
