// The resource inputs of a service (opened by the editors' input command)
// and the residue-treatment choice.
#include "ui/editors/dialogs/resource_inputs_dialog.h"

#include "processes/residual_handler.h"
#include "processes/services.h"
#include "refdata/balance_products.h"
#include "ui/editors/dialogs/process_dialog_table.h"
#include "ui/editors/models/resource_inputs_model.h"
#include "ui/framework/controls/object_combo.h"
#include "ui_editors/process_dialog_test_support.h"
#include "ui_framework/heading_fit.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QTableView>

namespace lirvo {
namespace {

using dialogtest::ProcessDialogTest;

using ResourceInputsTest = ProcessDialogTest;

// The service has no resources here, yet the model still reports one row, because the sum row is
// always part of the count. The second callback gets the dialog while it is open, and its closing
// accept() ends the dialog.
TEST_F(ResourceInputsTest, AServiceWithoutResourcesShowsOnlyTheSumRow) {
  auto& bank = AddProcess<TMoneyService>(TNewProcessKind::MoneyService, "Bank");
  WithDialog<TDlgRessourceInputs>([&] { SelectProcessInput(bank); }, [&](TDlgRessourceInputs& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ressourceneingabe 'Bank'"));
    EXPECT_EQ(dialog.Model().rowCount(), 1);
    EXPECT_EQ(dialog.Model().index(0, 0).data().toString(), QStringLiteral("Summe"));
    // The only row is the sum row, which has no place in the order. Opening the popup with it
    // current must therefore leave moving up disabled.
    dialog.ResTable->setCurrentIndex(dialog.Model().index(0, 1));
    dialog.MnuResTablePopup();
    EXPECT_FALSE(dialog.MnuMoveUp->isEnabled());
    dialog.accept();
  });
}

TEST_F(ResourceInputsTest, TypedSharesGoIntoTheServiceAndTheSumRowFollows) {
  auto& bank = AddProcess<TMoneyService>(TNewProcessKind::MoneyService, "Bank");
  auto& coal = Product<TRessource>("Steinkohle-Lagerstätte");
  auto& gas = Product<TRessource>("Erdgas-Lagerstätte");
  bank.AddRessource(&coal, 0);
  bank.AddRessource(&gas, 1);
  TDlgRessourceInputs dialog(bank);
  TResourceInputsModel& model = dialog.Model();
  QAbstractItemModelTester check(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(model.rowCount(), 3);
  // Input is typed in the displayed unit and kept in the service without it: 2 * w typed arrives
  // as 2. Scaling the inputs by w keeps the expectations valid whichever unit the model shows.
  const double w = model.EnergyUnit().w();
  EXPECT_TRUE(model.setData(model.index(0, 1), 2 * w));
  EXPECT_TRUE(model.setData(model.index(1, 1), 3 * w));
  EXPECT_FALSE(model.setData(model.index(2, 1), 99.0));  // the sum row takes nothing
  // Text that is not a number is refused, and the share behind that column stays 0, as the
  // GetResShareKEV check below confirms.
  EXPECT_FALSE(model.setData(model.index(0, 2), QStringLiteral("viel")));
  EXPECT_DOUBLE_EQ(bank.GetResShareKEA(0), 2);
  EXPECT_DOUBLE_EQ(bank.GetResShareKEA(1), 3);
  // The raw role gives the number before formatting: 2 * w + 3 * w = 5 * w, so neither rounding
  // nor locale affects the comparison.
  EXPECT_DOUBLE_EQ(model.index(2, 1).data(TResourceInputsModel::RawValueRole).toDouble(), 5 * w);
  EXPECT_DOUBLE_EQ(bank.GetResShareKEV(0), 0);

  // The commands act on the current row, so it is set before each of them. Gas moves from index 1
  // to 0 and is then deleted there, leaving coal and the sum row, two rows in all.
  dialog.ResTable->setCurrentIndex(model.index(1, 1));
  dialog.MnuResTablePopup();
  EXPECT_TRUE(dialog.MnuMoveUp->isEnabled());
  dialog.MnuMoveUpClick();
  EXPECT_EQ(bank.GetRessource(0), &gas);
  dialog.ResTable->setCurrentIndex(model.index(0, 1));
  dialog.ResTableDoDelete();
  EXPECT_EQ(bank.GetCountRessources(), 1);
  EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(ResourceInputsTest, TheValueColumnsShareTheWidthAtLeastEightyEach) {
  // A width of 509 leaves each column 100, above the minimum; 400 gives exactly the lower bound of
  // 80.
  EXPECT_EQ(TDlgRessourceInputs::ValueColumnWidth(509), 100);
  EXPECT_EQ(TDlgRessourceInputs::ValueColumnWidth(400), 80);
}

TEST_F(ResourceInputsTest, TheHeadingsFitTheirColumnsAtTheDialogsSize) {
  auto& bank = AddProcess<TMoneyService>(TNewProcessKind::MoneyService, "Bank");
  WithDialog<TDlgRessourceInputs>([&] { SelectProcessInput(bank); }, [&](TDlgRessourceInputs& dialog) {
    // "Kumulierter Energieaufwand [TJ/€]" and its neighbours are wider than
    // their columns: they wrap at word ends inside the three-line heading.
    const std::vector<std::string> clipped = test::ClippedHeadings(*dialog.ResTable);
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty vector.
    EXPECT_TRUE(clipped.empty()) << clipped.front();
    dialog.accept();
  });
}

TEST_F(ResourceInputsTest, TheResidueTreatmentOffersOnlyResidueHandlers) {
  auto& handler = AddProcess<TResidualHandler>(TNewProcessKind::ResidualHandler, "Deponie");
  TDlgReshandler dialog(QStringLiteral("Asche"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Reststoffbehandlung 'Asche'"));
  TQ6CustomComboBox& combo = *dialog.cbReshandler;
  // The popup is opened and closed once before counting, so that a list filled on opening is
  // complete by then.
  combo.showPopup();
  combo.hidePopup();
  ASSERT_EQ(combo.count(), 2);  // the blank entry and the one handler
  combo.setCurrentIndex(1);
  EXPECT_EQ(combo.ActObject(), &handler);
}

}  // namespace
}  // namespace lirvo
