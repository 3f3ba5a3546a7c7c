// The process editors' "Auslegung", "Kosten editieren" and input buttons
// open their dialogs themselves: with a user interface installed that offers
// no dialog of its own and fails every choice it is asked for, each button
// still shows its dialog, and what is typed there reaches the process, marks
// the project's processes modified and tells the change.
#include "core/lirvo_collection.h"
#include "processes/energy_conversion.h"
#include "processes/services.h"
#include "refdata/balance_products.h"
#include "ui/editors/dialogs/capacity_dialog_base.h"
#include "ui/editors/dialogs/cost_dialogs.h"
#include "ui/editors/dialogs/resource_inputs_dialog.h"
#include "ui/editors/models/resource_inputs_model.h"
#include "ui/editors/process/conversion_windows.h"
#include "ui/editors/process/process_window.h"
#include "ui/framework/controls/entry_field.h"
#include "ui_editors/process_dialog_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>

#include <algorithm>

namespace lirvo {
namespace {

using dialogtest::Click;
using dialogtest::TypeInto;

/// A user interface without windows: it records messages as the headless one
/// does, counts change notices, and fails the test when the model asks it to
/// choose a supplier or a product (none of the three buttons may).
class TNoDialogsUI : public THeadlessUI {
 public:
  TChoiceResult SelectProcess(TProcessChoice& /*choice*/) override {
    ADD_FAILURE() << "a process choice was asked of the model's user interface";
    return TChoiceResult::Cancel;
  }
  bool SelectProduct(const TProductFilter& /*filter*/, const std::string& caption,
                     TLirvoObject*& /*product*/) override {
    ADD_FAILURE() << "a product choice was asked of the model's user interface: " << caption;
    return false;
  }
  void ObjectChanged(const TLirvoRootObject& object) override { Changed.push_back(object.GetGUID()); }
  int NoticesOf(const TLirvoRootObject& object) const {
    return static_cast<int>(std::count(Changed.begin(), Changed.end(), object.GetGUID()));
  }
  std::vector<TGUID> Changed;
};

class EditorDialogButtonsTest : public dialogtest::ProcessDialogTest {
 protected:
  // The bundled project's processes are editable as they are, without a copy.
  void SetUp() override {
    ProcessDialogTest::SetUp();
    Q6().MakerMode = true;
  }
  void TearDown() override {
    Q6().MakerMode = false;
    ProcessDialogTest::TearDown();
  }
  /// Opens the editor of `process` under the Qt interface, sized as the
  /// editor screenshots are, and then installs the interface without dialogs
  /// for the button presses; the project's processes start unmodified.
  template <class W = TFormRealProcess>
  W& OpenThenWithoutDialogs(TProzess& process, const QString& picture) {
    W& window = dialogtest::OpenEditorOf<W>(process);
    window.PageControl->setCurrentIndex(2);
    if (QWidget* frame = window.parentWidget()) frame->resize(1020, 700);
    window.resize(1000, 660);
    QCoreApplication::processEvents();
    SaveScreenshot(window, picture);
    Installed.reset();
    Installed.emplace(NoDialogs);
    Processes->SetModified(false);
    return window;
  }
  /// The change reached the model: the collection is modified and the
  /// process was told changed.
  void ExpectChanged(const TProzess& process) const {
    EXPECT_TRUE(Processes->Modified());
    EXPECT_GE(NoDialogs.NoticesOf(process), 1);
  }

  TNoDialogsUI NoDialogs;
};

TEST_F(EditorDialogButtonsTest, TheDesignDataButtonOpensTheDialogAndOKWritesTheLifetime) {
  auto& boiler = Process<TEUmwandlung>("Erdgas-Heizkessel");
  TFormRealProcess& window = OpenThenWithoutDialogs(boiler, "editor-buttons-process-editor.png");
  ASSERT_NE(boiler.Lebensdauer(), 33);
  WithDialog<TDlgCapacityBase>([&] { window.BtnPower->click(); }, [&](TDlgCapacityBase& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Auslegungsdaten 'Erdgas-Heizkessel'"));
    SaveScreenshot(dialog, "editor-buttons-capacity-dialog.png");
    TypeInto(dialog.findChild<TQ6CustomEntryField*>(QStringLiteral("sfLifetime")), QStringLiteral("33"));
    Click(dialog.BtnOK());
  });
  EXPECT_EQ(boiler.Lebensdauer(), 33);  // years, as typed
  ExpectChanged(boiler);
  EXPECT_TRUE(NoDialogs.Texts().empty());
}

TEST_F(EditorDialogButtonsTest, TheCostButtonOpensTheDialogAndOKWritesTheFixedCost) {
  auto& boiler = Process<TEUmwandlung>("Erdgas-Heizkessel");
  TFormRealProcess& window = OpenThenWithoutDialogs(boiler, "editor-buttons-cost-editor.png");
  const double before = boiler.FixKosten();
  WithDialog<TDlgCostProcess>([&] { window.btnEditCost->click(); }, [&](TDlgCostProcess& dialog) {
    SaveScreenshot(dialog, "editor-buttons-cost-dialog.png");
    TypeInto(dialog.efFixedCost, QStringLiteral("4711"));
    Click(dialog.BtnOK());
  });
  EXPECT_NE(boiler.FixKosten(), before);
  ExpectChanged(boiler);

  // Without an input product the button only says what is missing.
  auto& bare = AddProcess<TEUmwandlung>(TNewProcessKind::EUmwandlung, "Ohne Input");
  Installed.reset();
  Installed.emplace(UI);
  TFormRealProcess& bareWindow = OpenThenWithoutDialogs(bare, "editor-buttons-cost-bare.png");
  bareWindow.btnEditCost->click();  // would wait for a dialog if one opened
  EXPECT_EQ(NoDialogs.Texts(), std::vector<std::string>{"Bitte zunächst Input Produkt wählen"});
}

TEST_F(EditorDialogButtonsTest, AServicesInputButtonOpensTheResourceInputsThatWriteAtOnce) {
  auto& bank = AddProcess<TMoneyService>(TNewProcessKind::MoneyService, "Bank");
  bank.AddRessource(&Product<TRessource>("Steinkohle-Lagerstätte"), 0);
  TFormRealProcess& window = OpenThenWithoutDialogs<TFormMoneyService>(bank, "editor-buttons-service-editor.png");
  WithDialog<TDlgRessourceInputs>([&] { window.BtnInput->click(); }, [&](TDlgRessourceInputs& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ressourceneingabe 'Bank'"));
    SaveScreenshot(dialog, "editor-buttons-resource-inputs.png");
    TResourceInputsModel& model = dialog.Model();
    ASSERT_EQ(model.rowCount(), 2);  // the resource and the sum row
    EXPECT_TRUE(model.setData(model.index(0, 1), 2 * model.EnergyUnit().w()));
    dialog.accept();
  });
  EXPECT_DOUBLE_EQ(bank.GetResShareKEA(0), 2);
  ExpectChanged(bank);
}

}  // namespace
}  // namespace lirvo
