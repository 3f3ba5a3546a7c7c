// The vehicle and mixer editors on the bundled project: the vehicle's
// emission table by driving mode and fuel with the rows a fuel decides, the
// mixers' basis switch, input commands and output choice, the question a new
// vehicle mixer asks, and one table over every vehicle and mixer kind: its
// own window, the model's values on each page, and edits that change the
// model and drop the results.
#include "ui/editors/process/mixer_windows.h"
#include "ui/editors/process/process_window.h"
#include "ui/editors/process/vehicle_window.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/energy_conversion.h"
#include "processes/mixer.h"
#include "processes/pipeline.h"
#include "processes/vehicle.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "refdata/gas_fuels.h"
#include "refdata/solid_liquid_fuels.h"
#include "ui/editors/models/mixer_input_models.h"
#include "ui/editors/models/vehicle_emission_model.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/grids/table_grid.h"
#include "ui_editors/process_dialog_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBrowser>

#include <functional>
#include <string>

namespace lirvo {
namespace {

using dialogtest::OnNextDialog;

/// The recording interface with scripted process and product choices.
using TScriptedUI = dialogtest::TScriptedChoiceUI;

/// Answers every process choice with `process` (and no transport).
std::function<TChoiceResult(TProcessChoice&)> Choose(TLirvoObject* process) {
  // The pointer is captured by value, so the answer can outlive this call, but the object itself
  // must still exist when the question comes. Product and transport are cleared so that no preset
  // in the choice slips through.
  return [process](TProcessChoice& choice) {
    choice.Process = process;
    choice.Product = nullptr;
    choice.Transport = nullptr;
    return TChoiceResult::OK;
  };
}

// Fixture for the vehicle and mixer tests. Its builders add processes with known figures to the
// project, and its helpers take grid rows counted from 1, the way Cell and EditRight do, while the
// Qt model index counts from 0.
class VehicleMixerEditorTest : public dialogtest::ProcessDialogTest {
 protected:
  void SetUp() override {
    ProcessDialogTest::SetUp();
    // The base class has already put its own interface in place. It is released and replaced by
    // Scripted, so that the choices made in these tests are answered by the script a test sets.
    Installed.reset();
    Installed.emplace(Scripted);
    Q6().MakerMode = true;  // the bundled objects are generic: no copy question
  }
  void TearDown() override {
    // The mode lives in the object Q6() returns, not in the fixture, so it is switched back here;
    // otherwise the next test would start with it on.
    Q6().MakerMode = false;
    ProcessDialogTest::TearDown();
  }

  template <class W>
  W& Open(TProzess& process) {
    return dialogtest::OpenEditorOf<W>(process);
  }

  /// A freight train on diesel and natural gas with three driving modes.
  TGueterVerkehr& Train() {
    auto& train = AddProcess<TGueterVerkehr>(TNewProcessKind::GueterVerkehr, "Güterzug");
    train.SetFuel(1, &Product<TFBrennstoff>("Diesel"));
    train.SetFuel(2, &Product<TGas>("Erdgas"));
    // The number of modes is set before the loops fill modes 1 to 3. The factor depends on both
    // indices: mode 3 with fuel 2 gets 0.001 * 3 * 2 = 0.006, the figure the column test looks
    // for.
    train.SetCountModes(3);
    for (int m = 1; m <= 3; ++m)
      for (int nf = 1; nf <= 2; ++nf) {
        train.SetFahrLeistung(m, nf, 1000 * m);
        train.SetSpezVerbrauch(m, nf, 10);
        train.SetEFDM(TEI_All(2), m, nf, 0.001 * m * nf);  // NOx
      }
    return train;
  }
  /// An electric car: its fuel is no fuel, so it owns all its factors.
  TPersonenVerkehr& Car(const std::string& name = "Elektro-Pkw") {
    // One fuel and one mode give the smallest table, 1 * 1 + 2 = 3 columns. The investment is not
    // zero, so the cost page has a figure per vehicle to show.
    auto& car = AddProcess<TPersonenVerkehr>(TNewProcessKind::PersonenVerkehr, name);
    car.SetFuel(1, &Product<TImmateriellerET>("Strom"));
    car.SetEFDM(TEI_All(1), 1, 1, 2e-5);
    car.SetInvest(0, 25000);  // per car
    return car;
  }
  /// An energy mixer of two suppliers with 30 % and 50 %.
  TEDispatcher& PowerMix() {
    auto& mix = AddProcess<TEDispatcher>(TNewProcessKind::EDispatcher, "Strom-Mixer");
    mix.SetErzeugnis(&Product<TImmateriellerET>("Strom"));
    // The shares add up to 0.8. The missing 0.2 is what the adjust command has to find.
    mix.AddEingang(&Process<TEUmwandlung>("Erdgas-GuD-Kraftwerk"), nullptr, 0.3);
    mix.AddEingang(&Process<TEUmwandlung>("Steinkohle-Kraftwerk Mischkohle"), nullptr, 0.5);
    return mix;
  }

  static void Type(QAbstractItemModel& model, int gridRow, int col, double value) {
    // Row 1 of the grid is row 0 of the model; columns are not shifted. A failed ASSERT leaves
    // only this helper, so the calling test carries on after it.
    ASSERT_TRUE(model.setData(model.index(gridRow - 1, col), value)) << gridRow << "/" << col;
  }
  // Makes a cell current, which is how the menu commands know the row they work on. Row 1 of the
  // grid becomes model row 0 here too.
  static void Activate(TQ6BasicTable& table, int gridRow, int col) {
    table.setCurrentIndex(table.model()->index(gridRow - 1, col));
  }
  /// Runs `edit` with the results computed and the project saved, then
  /// expects the project changed and the results out of date.
  void ExpectEditDropsResults(const std::function<void()>& edit, const std::string& what) {
    // Both states are put to the opposite of what is expected before the edit runs. Without that,
    // a change left over from building the processes would let an edit pass that reports nothing.
    Processes->SetModified(false);
    Q6().RestoreCalcState(TCalcState::ResultsComputed);
    edit();
    EXPECT_TRUE(Processes->Modified()) << what;
    EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate) << what;
  }

  // Tests set the answers here and read the recorded questions from Asked. The test framework
  // builds a new fixture for each test, so neither carries over.
  TScriptedUI Scripted;
};

// ---- Vehicle ----

TEST_F(VehicleMixerEditorTest, TwoFuelsAndThreeModesGiveEightColumns) {
  TGueterVerkehr& train = Train();
  auto& window = Open<TFormVerkehrsmittel>(train);
  TVehicleEmissionModel& model = window.EmissionModel();
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Two leading columns, the row names and the average, are followed by one column per fuel and
  // mode: 2 + 2 * 3 = 8.
  ASSERT_EQ(model.columnCount(), 8);
  EXPECT_EQ(model.rowCount(), TVehicleEmissionModel::kBuiltInRows + train.CountAir());
  const QString unit = QString::fromStdString(train.ErzeugnisEFaktor().BracketName());
  // The modes run within each fuel, so with three modes the column is 2 + (fuel - 1) * 3 + (mode -
  // 1). Fuel 2 in mode 3 lands in 2 + 3 + 2 = 7.
  const QString headings[] = {unit,
                              "Durchschnitt",
                              "innerorts\nDiesel",
                              "außerorts\nDiesel",
                              "Autobahn\nDiesel",
                              "innerorts\nErdgas",
                              "außerorts\nErdgas",
                              "Autobahn\nErdgas"};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), headings[c]) << c;
  const double uf = train.ErzeugnisEFaktor().w();
  // NOx (row 2) of fuel 2 on the motorway, and the average the vehicle derives.
  EXPECT_DOUBLE_EQ(model.Cell(7, 2).ciFloat, 0.006 * uf);
  // Column 1 is compared with the vehicle's own average instead of a fixed number, since only the
  // display of the derived value is under test here.
  EXPECT_DOUBLE_EQ(model.Cell(1, 2).ciFloat, train.GetEF(TEI_All(2)) * uf);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Verkehrsmittel 'Güterzug'"));

  // Nine modes for two fuels make 2 + 2 * 9 = 20 columns in the same model object. Column 6 is now
  // mode 5 of the first fuel; with three modes it was mode 2 of the second.
  train.SetCountModes(9);  // the window follows the model's notice
  ASSERT_EQ(model.columnCount(), 20);
  EXPECT_EQ(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("außerorts (50% Beladung)\nDiesel"));
}

TEST_F(VehicleMixerEditorTest, AFuelDrivenVehicleLocksTheRowsItsFuelsDecide) {
  TGueterVerkehr& train = Train();
  auto& window = Open<TFormVerkehrsmittel>(train);
  TVehicleEmissionModel& model = window.EmissionModel();
  // Column 0 holds the row names and is skipped. EditRight takes the column first and counts rows
  // from 1, so row 1 here is the row that model.index(0, ...) addresses below.
  for (const int row : {1, 3, 4, 10})  // SO2, HCl, HF, CO2
    for (int c = 1; c < model.columnCount(); ++c) EXPECT_EQ(model.EditRight(c, row), TCanEdit::ce_ReadOnly) << row;
  EXPECT_EQ(model.EditRight(1, 2), TCanEdit::ce_ReadOnly);  // the average is derived
  EXPECT_EQ(model.EditRight(2, 2), TCanEdit::ce_ReadWrite);
  EXPECT_FALSE(model.setData(model.index(0, 3), 1.0));  // SO2 refused, nothing raised
  const double uf = train.ErzeugnisEFaktor().w();
  // Column 5 is 2 + 3 + 0, the second fuel in its first mode. The typed value is in the displayed
  // unit, so the vehicle must hold 0.5 / uf.
  ExpectEditDropsResults([&] { Type(model, 2, 5, 0.5); }, "NOx of fuel 2 in town");
  EXPECT_DOUBLE_EQ(train.GetEFDM(TEI_All(2), 1, 2), 0.5 / uf);

  // The counterpart to the train: row 1 is locked there by the fuels, but electricity decides
  // nothing, so the same row takes input here and the value reaches the car.
  TPersonenVerkehr& car = Car();
  auto& carWindow = Open<TFormVerkehrsmittel>(car);
  EXPECT_EQ(carWindow.EmissionModel().columnCount(), 3);
  EXPECT_EQ(carWindow.EmissionModel().EditRight(2, 1), TCanEdit::ce_ReadWrite);
  Type(carWindow.EmissionModel(), 1, 2, 4.0);
  EXPECT_DOUBLE_EQ(car.GetEFDM(TEI_All(1), 1, 1), 4.0 / uf);
}

TEST_F(VehicleMixerEditorTest, UserDefinedRowsAreAddedAndOnlyTheyDeleted) {
  TPersonenVerkehr& car = Car();
  auto& window = Open<TFormVerkehrsmittel>(car);
  TVehicleEmissionModel& model = window.EmissionModel();
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The product is finished and named before Products takes ownership. The pointer kept for the
  // script comes from the reference AddObject returns, as the unique_ptr is empty after the move.
  auto made = std::make_unique<TAirEmission>();
  made->FinishCreation();
  made->SetDomName("Benzol");
  TLirvoObject* benzene = &Products->AddObject(std::move(made));
  Scripted.OnSelectProduct = [benzene] { return benzene; };
  const int before = car.CountAir();
  // The script returns the same product both times, and both calls add a row: the table accepts a
  // product more than once.
  window.MnuAirNewClick();
  window.MnuAirNewClick();
  ASSERT_EQ(car.CountAir(), before + 2);
  EXPECT_EQ(model.rowCount(), TVehicleEmissionModel::kBuiltInRows + before + 2);
  // Grid rows count from 1, so the last row has the same number as the row count. A user-defined
  // row has a single value in column 1; its mode columns are hidden.
  const int last = TVehicleEmissionModel::kBuiltInRows + before + 2;
  EXPECT_EQ(model.EditRight(1, last), TCanEdit::ce_ReadWrite);
  EXPECT_EQ(model.EditRight(2, last), TCanEdit::ce_Hidden);
  // The index of GetUDEAir counts from 0 among the user-defined rows: after two additions the last
  // one is before + 1.
  Type(model, last, 1, 3.0);
  EXPECT_DOUBLE_EQ(car.GetUDEAir(before + 1), 3.0 / car.ErzeugnisEFaktor().w());
  // The menu state follows the active row only once UpdateAirMenu has run. The command is then
  // called although its entry is disabled, to show that the handler itself refuses this row.
  Activate(*window.tblEmission, 20, 1);
  window.UpdateAirMenu();
  EXPECT_FALSE(window.MnuAirDelete->isEnabled());
  window.MnuAirDeleteClick();
  EXPECT_EQ(car.CountAir(), before + 2);
  Activate(*window.tblEmission, last, 1);
  window.UpdateAirMenu();
  EXPECT_TRUE(window.MnuAirDelete->isEnabled());
  window.MnuAirDeleteClick();
  EXPECT_EQ(car.CountAir(), before + 1);
  EXPECT_EQ(model.rowCount(), TVehicleEmissionModel::kBuiltInRows + before + 1);
}

TEST_F(VehicleMixerEditorTest, TheInputButtonChoosesEveryFuelAndShowsThemJoined) {
  TGueterVerkehr& train = Train();
  auto& window = Open<TFormVerkehrsmittel>(train);
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  auto& pipeline = Process<TPipeline>("Erdgas-Pipeline");
  int asked = 0;
  // The two answers go to fuels 1 and 2 in the order asked. Cancelling the third question ends the
  // round, and the two sources already chosen stay in place.
  Scripted.OnSelectProcess = [&](TProcessChoice& choice) {
    ++asked;
    if (asked == 3) return TChoiceResult::Cancel;
    // The two pointers have unrelated static types as far as the conditional operator goes;
    // casting one to the common base lets the other convert to it.
    choice.Process = asked == 1 ? static_cast<TLirvoObject*>(&refinery) : &pipeline;
    return TChoiceResult::OK;
  };
  window.BtnInputClick();
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(train.GetFuelSource(1), &refinery);
  EXPECT_EQ(train.GetFuelSource(2), &pipeline);
  EXPECT_EQ(window.BtnInput->text(), QStringLiteral("Raffinerie/Erdgas-Pipeline"));
  EXPECT_EQ(window.LblIn->text(), QString::fromStdString(train.InputProductName()));
}

// ---- Mixers ----

TEST_F(VehicleMixerEditorTest, TwoInputsDisableTheBasisSwitchUntilOneIsLeft) {
  TEDispatcher& mix = PowerMix();
  auto& window = Open<TFormMixer>(mix);
  QAbstractItemModelTester tester(&window.InputModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Several inputs can only be shares of a whole, so the switch to absolute values stays disabled
  // until a single input is left.
  EXPECT_FALSE(window.rgBase->isEnabled());
  EXPECT_EQ(window.InputModel().rowCount(), 3);  // two inputs and the sum
  // Each change of the active row is followed by UpdateMixerMenu, which sets the entries for that
  // row. Row 1 can be deleted but not moved up, row 3 allows neither, and row 2 can move.
  Activate(*window.tblInputs, 1, 2);
  window.UpdateMixerMenu();
  EXPECT_FALSE(window.MnuUp->isEnabled());
  EXPECT_TRUE(window.MnuDelete->isEnabled());
  Activate(*window.tblInputs, 3, 2);  // the sum row
  window.UpdateMixerMenu();
  EXPECT_FALSE(window.MnuUp->isEnabled());
  EXPECT_FALSE(window.MnuDelete->isEnabled());
  Activate(*window.tblInputs, 2, 2);
  window.UpdateMixerMenu();
  EXPECT_TRUE(window.MnuUp->isEnabled());
  ExpectEditDropsResults([&] { window.MoveInputUp(); }, "move up");
  EXPECT_EQ(mix.GetNthInputProcess(0)->DomName(), "Steinkohle-Kraftwerk Mischkohle");
  // After the move the coal plant is the first input. Row 1 is made active again so that the
  // deletion certainly hits it and the gas plant remains.
  Activate(*window.tblInputs, 1, 2);
  ExpectEditDropsResults([&] { window.DeleteInput(); }, "delete");
  EXPECT_EQ(mix.AnzahlEingaenge(), 1);
  EXPECT_TRUE(window.rgBase->isEnabled());
  window.UpdateMixerMenu();
  EXPECT_FALSE(window.MnuDelete->isEnabled());
  // Called in spite of the disabled entry: the handler keeps the rule by itself, so a mixer that
  // has an input cannot lose its last one this way.
  window.DeleteInput();  // the last input stays
  EXPECT_EQ(mix.AnzahlEingaenge(), 1);
}

TEST_F(VehicleMixerEditorTest, AdjustSetsTheActiveInputToTheRestOfHundredPercent) {
  TEDispatcher& mix = PowerMix();
  auto& window = Open<TFormMixer>(mix);
  TMixerInputModel& model = window.InputModel();
  // Cell takes the column before the row: (2, 1) is the value of the first input, (2, 3) that of
  // the sum row, 30 + 50 = 80.
  EXPECT_DOUBLE_EQ(model.Cell(2, 1).ciFloat, 30);  // shares shown in per cent
  EXPECT_DOUBLE_EQ(model.Cell(2, 3).ciFloat, 80);  // the sum row
  Activate(*window.tblInputs, 1, 2);
  window.UpdateMixerMenu();
  EXPECT_TRUE(window.MnuAdjust->isVisible());
  EXPECT_TRUE(window.MnuAdjust->isEnabled());
  // The active input takes what the others leave: 100 - 50 = 50, held in the mixer as 0.5. The
  // second input keeps its 50 %.
  ExpectEditDropsResults([&] { window.AdjustInput(); }, "adjust");
  EXPECT_DOUBLE_EQ(mix.GetInputValue(0), 0.5);
  EXPECT_DOUBLE_EQ(model.Cell(2, 1).ciFloat, 50);
  window.UpdateMixerMenu();
  EXPECT_FALSE(window.MnuAdjust->isEnabled());  // exactly 100 % now

  // The input is removed in the mixer directly, not through the window's command, so the window is
  // told to refresh. With one input left, the change to absolute values is allowed.
  mix.DeleteEingang(1);
  window.RefreshInputs();
  ExpectEditDropsResults([&] { window.rgBaseClick(1); }, "absolute values");
  EXPECT_FALSE(mix.ProzentBezug());
  // The stored 0.5 is not converted by the switch, only read differently: shown as 50 before, it
  // now appears as 0.5 times the unit's factor. Without percentages there is no rest to fill, so
  // the adjust entry disappears.
  EXPECT_DOUBLE_EQ(model.Cell(2, 1).ciFloat, 0.5 * mix.ErzeugnisEinheit().w());
  window.UpdateMixerMenu();
  EXPECT_FALSE(window.MnuAdjust->isVisible());
  EXPECT_EQ(window.rbUnit->text(), QString::fromStdString(mix.ErzeugnisEinheit().Name()));
}

TEST_F(VehicleMixerEditorTest, TheFuelMixersOutputIsFixed) {
  auto& blend = Process<TFuelMixer>("Steinkohle-Mischung");
  auto& window = Open<TFormMixer>(blend);
  EXPECT_FALSE(window.cbOutput->isEnabled());
  // isHidden() reports whether the widget itself was hidden, whereas isVisible() would also be
  // false when a parent is not on screen.
  EXPECT_TRUE(window.cbOutputSelectable->isHidden());
  EXPECT_EQ(window.cbOutput->currentText(), QStringLiteral("Steinkohle"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Mixer 'Steinkohle-Mischung'"));

  TEDispatcher& mix = PowerMix();
  auto& mixWindow = Open<TFormMixer>(mix);
  EXPECT_TRUE(mixWindow.cbOutput->isEnabled());
  EXPECT_FALSE(mixWindow.cbOutputSelectable->isHidden());
  EXPECT_FALSE(mixWindow.cbOutputSelectable->isEnabled());  // power is no fuel to mix
  EXPECT_EQ(mixWindow.cbOutput->currentText(), QStringLiteral("Strom"));
  // findText gives -1 for a missing entry. The ASSERT stops the test there, so the handler is
  // never called with an invalid index.
  const int heat = mixWindow.cbOutput->findText(QStringLiteral("Wärme"));
  ASSERT_GE(heat, 0);
  ExpectEditDropsResults([&] { mixWindow.cbOutputChange(heat); }, "output");
  EXPECT_EQ(mix.GetErzeugnis()->DomName(), "Wärme");
}

// The cost page of an open editor follows a change further up its chain,
// made in another window. The blend plant (η 0.4) burns 2.5 TJ of blend per
// TJ of power at 13 687.27 €; the blend's line 1 (60 % Ruhr coal, 37.2467 t
// per TJ) railed 100 km by the diesel freight train at 0.008 061 8 € per
// t·km costs 18.0166 € more per TJ of blend, 2.5 × 18.0166 = 45.04 € more
// per TJ of power: 13 732.31 €; at 200 km 13 777.35 €.
TEST_F(VehicleMixerEditorTest, AnOpenCostPageShowsTheCostAfterAChangeFurtherUpTheChain) {
  auto& blend = Process<TFuelMixer>("Steinkohle-Mischung");
  auto& plant = Process<TEUmwandlung>("Steinkohle-Kraftwerk Mischkohle");
  auto& train = Process<TGueterVerkehr>("Diesel-Güterzug");
  auto& plantWindow = Open<TFormRealProcess>(plant);
  // The cost page has to be the current one from the start: the first half of the test is about a
  // page that is updated while it is being looked at.
  plantWindow.PageControl->setCurrentWidget(plantWindow.TabSheetCost);
  // The text is read anew on each call, so the same lambda serves before and after the changes.
  // Num brings the figure into the form it is compared in.
  const auto shows = [&plantWindow](const char* figure) {
    return plantWindow.hvCosts->toPlainText().contains(Num(figure));
  };
  EXPECT_TRUE(shows("13.6873E3")) << plantWindow.hvCosts->toPlainText().toStdString();

  auto& blendWindow = Open<TFormMixer>(blend);
  Scripted.OnSelectProcess = [&train](TProcessChoice& choice) {
    choice.Transport = &train;  // the supplier stays as preset
    return TChoiceResult::OK;
  };
  Activate(*blendWindow.tblInputs, 1, TAuxGridModel::kSupplier);
  blendWindow.EditInput();
  ASSERT_EQ(blend.GetTransportSystem(0), &train);
  Type(blendWindow.InputModel(), 1, TAuxGridModel::kDistance, 100.0);
  ASSERT_DOUBLE_EQ(blend.GetTransportLength(0), 100);
  QCoreApplication::processEvents();  // the page is written anew once the edits are done
  EXPECT_TRUE(shows("13.7323E3")) << plantWindow.hvCosts->toPlainText().toStdString();
  if (QWidget* frame = plantWindow.parentWidget()) frame->resize(1020, 700);
  plantWindow.resize(1000, 660);
  QCoreApplication::processEvents();  // the layouts follow a resize only then
  SaveScreenshot(plantWindow, "process-editor-cost-after-mixer-change.png");

  // Changed while another page is shown: current as soon as it is shown again.
  plantWindow.PageControl->setCurrentWidget(plantWindow.TabSheetDaten);
  // The events are processed while the cost page is hidden, so no pending update is left for
  // later. Returning to the page must bring the new figure: 13 687.27 + 2 * 45.04 = 13 777.35 €.
  Type(blendWindow.InputModel(), 1, TAuxGridModel::kDistance, 200.0);
  QCoreApplication::processEvents();
  plantWindow.PageControl->setCurrentWidget(plantWindow.TabSheetCost);
  EXPECT_TRUE(shows("13.7774E3")) << plantWindow.hvCosts->toPlainText().toStdString();
}

TEST_F(VehicleMixerEditorTest, TheFirstInputOfAnEmptyVehicleMixerAsksForItsKind) {
  // A mixer without inputs gives no hint whether it carries passengers or goods, which is why the
  // first input needs the question.
  auto& fleet = AddProcess<TVDispatcher>(TNewProcessKind::VDispatcher, "Pkw-Flotte");
  TPersonenVerkehr& car = Car();
  auto& window = Open<TFormTSMixer>(fleet);
  Scripted.OnSelectProcess = Choose(&car);
  bool asked = false;
  // The callback is registered before EditNew, because the dialog opens inside that call and has
  // to be answered there. The asked flag proves afterwards that it really appeared.
  OnNextDialog<TDlgAskDispatcher>([&asked](TDlgAskDispatcher& dialog) {
    asked = true;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Frage"));
    EXPECT_FALSE(dialog.OKBtn->isEnabled());
    dialogtest::Click(dialog.rgQuestionButtons->button(0));  // passenger transport
    EXPECT_TRUE(dialog.OKBtn->isEnabled());
    dialogtest::Click(dialog.OKBtn);
  });
  ExpectEditDropsResults([&] { window.EditNew(); }, "first input");
  EXPECT_TRUE(asked);
  // The answer from the dialog decides which suppliers are offered: passenger transport leads to
  // the kind Person, and no transport is asked for.
  ASSERT_EQ(Scripted.Asked.size(), 1u);
  EXPECT_EQ(Scripted.Asked[0].Kind, TSupplierKind::Person);
  EXPECT_FALSE(Scripted.Asked[0].WithTransport);
  ASSERT_EQ(fleet.AnzahlEingaenge(), 1);
  EXPECT_EQ(fleet.GetNthInputProcess(0), &car);
  // The next input follows the first: no question.
  window.EditNew();
  // Choosing the same car again is accepted and makes a second input, so the table has two input
  // rows and the sum row. The kind now comes from the input already present.
  ASSERT_EQ(Scripted.Asked.size(), 2u);
  EXPECT_EQ(Scripted.Asked[1].Kind, TSupplierKind::Person);
  EXPECT_EQ(fleet.AnzahlEingaenge(), 2);
  EXPECT_EQ(window.tblInputs->Model().rowCount(), 3);
  EXPECT_EQ(window.tblInputs->Model().RowName(1), QStringLiteral("Elektro-Pkw"));
}

// ---- Every kind ----

TEST_F(VehicleMixerEditorTest, EachKindOpensItsWindowShowsAndTakesTheModelsValues) {
  // Each case holds a function, not a process, so a process is built or looked up only when its
  // turn comes. The lambdas state TProzess& as return type; without it they would return a copy.
  struct TCase {
    std::function<TProzess&()> process;
    const char* window;
  };
  const TCase cases[] = {
      {[&]() -> TProzess& { return Process<TGueterVerkehr>("Diesel-Güterzug"); }, "FormVerkehrsmittel"},
      {[&]() -> TProzess& { return Process<TPersonenVerkehr>("Pkw Diesel"); }, "FormVerkehrsmittel"},
      {[&]() -> TProzess& { return Train(); }, "FormVerkehrsmittel"},
      {[&]() -> TProzess& { return Car(); }, "FormVerkehrsmittel"},
      {[&]() -> TProzess& { return Process<TFuelMixer>("Steinkohle-Mischung"); }, "FormMixer"},
      {[&]() -> TProzess& { return PowerMix(); }, "FormMixer"},
      {[&]() -> TProzess& {
         auto& fleet = AddProcess<TVDispatcher>(TNewProcessKind::VDispatcher, "Flotte");
         fleet.AddEingang(&Car("Pkw"), nullptr, 1);
         return fleet;
       },
       "FormTSMixer"},
  };
  for (const TCase& c : cases) {
    TProzess& process = c.process();
    const std::string name = process.DomName();
    process.Edit();
    auto* window = dynamic_cast<TFormProcess*>(Scripted.FindEditor(process.GetGUID()));
    ASSERT_NE(window, nullptr) << name;
    EXPECT_EQ(window->objectName(), c.window) << name;
    // Editing again must find the window already open for this GUID and not create a second one.
    process.Edit();
    EXPECT_EQ(Scripted.FindEditor(process.GetGUID()), window) << "one window per object: " << name;
    // The metadata page.
    EXPECT_EQ(window->cbTecStatus->currentIndex(), static_cast<int>(process.GetTecStatus())) << name;
    // The next status modulo 4 differs from the current one, with 3 wrapping round to 0, so there
    // is always a real change to detect.
    const int status = (static_cast<int>(process.GetTecStatus()) + 1) % 4;
    ExpectEditDropsResults([&] { window->ChooseTecStatus(status); }, name + " status");
    EXPECT_EQ(static_cast<int>(process.GetTecStatus()), status) << name;

    if (auto* vehicleWindow = dynamic_cast<TFormVerkehrsmittel*>(window)) {
      auto& vehicle = dynamic_cast<TVerkehrsmittel&>(process);
      const double uf = vehicle.ErzeugnisEFaktor().w();
      TVehicleEmissionModel& model = vehicleWindow->EmissionModel();
      // Column 2 is the first mode of the first fuel, which every vehicle here has, so one check
      // fits them all.
      EXPECT_DOUBLE_EQ(model.Cell(2, 2).ciFloat, vehicle.GetEFDM(TEI_All(2), 1, 1) * uf) << name;
      // The general form of the column rule: 2 * 3 + 2 = 8 for the train built here, 1 * 1 + 2 = 3
      // for the electric car.
      EXPECT_EQ(model.columnCount(), vehicle.FuelCount() * vehicle.CountModes() + 2) << name;
      ExpectEditDropsResults([&] { Type(model, 2, 2, 7.0); }, name + " NOx");
      EXPECT_DOUBLE_EQ(vehicle.GetEFDM(TEI_All(2), 1, 1), 7.0 / uf) << name;
      EXPECT_FALSE(vehicleWindow->hvCapacity->toPlainText().isEmpty()) << name;
      EXPECT_FALSE(vehicleWindow->hvCosts->toPlainText().isEmpty()) << name;
      // Investment is given per vehicle.
      EXPECT_EQ(vehicleWindow->hvCosts->toPlainText().contains(QStringLiteral("/Fahrzeug")),
                vehicle.GetInvestSum() != 0)
          << name;
    } else {
      // The casts are to references, so a window or process that is no mixer throws and fails the
      // test at once instead of passing on a null pointer.
      auto& mixerWindow = dynamic_cast<TFormCustomMixer&>(*window);
      auto& mixer = dynamic_cast<TDispatcher&>(process);
      TGridModel& model = mixerWindow.GetInputTable().Model();
      ASSERT_EQ(model.rowCount(), mixer.AnzahlEingaenge() + 1) << name;
      // The vehicle mixer shows its suppliers as row names, which puts the value in column 1. The
      // other mixers use column 0 for the supplier and have the value in column 2.
      const int valueCol = dynamic_cast<TFormTSMixer*>(window) ? 1 : 2;
      EXPECT_DOUBLE_EQ(model.Cell(valueCol, 1).ciFloat, mixer.GetInputValue(0) * 100) << name;
      const QString supplier = valueCol == 1 ? model.RowName(1) : model.Cell(0, 1).AsVariant().toString();
      EXPECT_EQ(supplier, QString::fromStdString(mixer.GetNthInputProcess(0)->GetName())) << name;
      EXPECT_EQ(mixerWindow.rbPercent->isChecked(), mixer.ProzentBezug()) << name;
      // All mixers in the list work in per cent, so a typed 25 must arrive as 0.25.
      ExpectEditDropsResults([&] { Type(model, 1, valueCol, 25.0); }, name + " value");
      EXPECT_DOUBLE_EQ(mixer.GetInputValue(0), 0.25) << name;
    }
  }
}

// ---- Screenshots ----

TEST_F(VehicleMixerEditorTest, ScreenshotsOfTheVehicleAndMixerWindows) {
  struct TShot {
    std::function<TProzess&()> process;
    const char* file;
    int page;
  };
  const TShot shots[] = {
      {[&]() -> TProzess& { return Train(); }, "vehicle-editor-emissions.png", 4},
      {[&]() -> TProzess& { return Process<TGueterVerkehr>("Diesel-Güterzug"); }, "vehicle-editor-train.png", 2},
      {[&]() -> TProzess& { return Process<TPersonenVerkehr>("Pkw Diesel"); }, "vehicle-editor-car-emissions.png",
       4},
      {[&]() -> TProzess& { return Car(); }, "vehicle-editor-data.png", 2},
      {[&]() -> TProzess& { return Process<TFuelMixer>("Steinkohle-Mischung"); }, "mixer-editor-fuel.png", 2},
      {[&]() -> TProzess& { return PowerMix(); }, "mixer-editor-energy.png", 2},
      {[&]() -> TProzess& {
         auto& fleet = AddProcess<TVDispatcher>(TNewProcessKind::VDispatcher, "Flotte");
         // The shares 0.6 and 0.4 add up to 1, so the picture shows a complete mixture.
         fleet.AddEingang(&Car(), nullptr, 0.6);
         fleet.AddEingang(&AddProcess<TPersonenVerkehr>(TNewProcessKind::PersonenVerkehr, "Bus"), nullptr, 0.4);
         return fleet;
       },
       "mixer-editor-vehicles.png", 2},
  };
  for (const TShot& shot : shots) {
    TProzess& process = shot.process();
    process.Edit();
    auto* window = dynamic_cast<TFormProcess*>(Scripted.FindEditor(process.GetGUID()));
    // A missing window ends the whole test here, and the remaining pictures are not taken.
    ASSERT_NE(window, nullptr) << shot.file;
    window->PageControl->setCurrentIndex(shot.page);
    // The parent, if there is one, is made somewhat larger than the window, 1020 x 700 around 1000
    // x 660, so that it does not cut the window off.
    if (QWidget* frame = window->parentWidget()) frame->resize(1020, 700);
    window->resize(1000, 660);
    QCoreApplication::processEvents();  // the layouts follow a resize only then
    SaveScreenshot(*window, shot.file);
  }
}

}  // namespace
}  // namespace lirvo
