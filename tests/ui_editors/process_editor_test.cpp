// The process editors on the bundled project: the window each process kind
// opens in, the common and real-process fields, the input, output,
// auxiliary, residue and water tables with their rules, the transport
// windows, the arrows and the new-location dialog. Every edit is checked in
// the model: the process changed through its setters, its collection marked
// modified and the results out of date.
#include "ui/editors/process/process_window.h"

#include "core/clock.h"
#include "core/context.h"
#include "core/html_writer.h"
#include "core/links.h"
#include "core/settings.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/chp.h"
#include "processes/energy_conversion.h"
#include "processes/extraction.h"
#include "processes/mixer.h"
#include "processes/pipeline.h"
#include "processes/residual_handler.h"
#include "processes/services.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "refdata/location_links.h"
#include "refdata/locations.h"
#include "refdata/name_library.h"
#include "refdata/snap.h"
#include "ui/editors/dialogs/capacity_dialog_base.h"
#include "ui/editors/dialogs/cost_dialogs.h"
#include "ui/editors/dialogs/resource_inputs_dialog.h"
#include "ui/editors/models/process_line_models.h"
#include "ui/editors/models/process_output_model.h"
#include "ui/editors/process/arrow.h"
#include "ui/editors/process/new_location_dialog.h"
#include "ui/editors/process/process_output_table.h"
#include "ui/editors/process/transport_windows.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui_editors/process_dialog_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTextBrowser>

#include <cmath>
#include <functional>

namespace lirvo {
namespace {

using dialogtest::OnNextDialog;

using TScriptedUI = dialogtest::TScriptedChoiceUI;

// Runs the editors with scripted answers in place of the supplier and product dialogs. A test sets
// OnSelectProcess or OnSelectProduct and the answer is given at once; with neither set, a process
// choice is cancelled and a product choice fails. Messages are read from Scripted, not from the
// base's UI, because Scripted is the interface installed while the test runs.
class ProcessEditorTest : public dialogtest::ProcessDialogTest {
 protected:
  void SetUp() override {
    ProcessDialogTest::SetUp();
    // The base has installed its own interface; that installation ends before the scripted one
    // begins, so the two scopes do not overlap.
    Installed.reset();
    Installed.emplace(Scripted);
    Q6().MakerMode = true;
  }
  void TearDown() override {
    // Put back before the base closes the windows, because the mode is held by the program context
    // and not by the fixture.
    Q6().MakerMode = false;
    ProcessDialogTest::TearDown();
  }

  /// Opens the editor of `process` through the model's road and answers it.
  template <class W = TFormRealProcess>
  W& Open(TProzess& process) {
    return dialogtest::OpenEditorOf<W>(process);
  }

  // `gridRow` counts from 1 as the tables' line numbers do, while `col` counts from 0: Type(model,
  // 3, 2, ...) writes model index (2, 2). A refused text fails the test, but the ASSERT leaves
  // only this helper, so the calling test goes on.
  static void Type(QAbstractItemModel& model, int gridRow, int col, const QString& text) {
    ASSERT_TRUE(model.setData(model.index(gridRow - 1, col), text)) << text.toStdString();
  }

  // Destroyed before the base's Installed member, which refers to it; the base's TearDown
  // therefore has to end the installation while this object still lives.
  TScriptedUI Scripted;
};

// ---- Window choice and the model's road ----

TEST_F(ProcessEditorTest, EachProcessKindOpensItsWindowOncePerObject) {
  // The process is given as a function so that the kinds the project lacks are added when their
  // turn comes, not while the table is built. The lambdas name TProzess& as their result because a
  // deduced type would be a copy.
  struct TCase {
    std::function<TProzess&()> process;
    const char* window;
  };
  const TCase cases[] = {
      {[&]() -> TProzess& { return Process<TEUmwandlung>("Raffinerie"); }, "FormConversion"},
      {[&]() -> TProzess& { return Process<TPEGewinnung>("Steinkohle-Bergbau"); }, "FormConversion"},
      {[&]() -> TProzess& { return Process<TVerbrennung>("Steinkohle-Kraftwerk"); }, "FormCombustion"},
      {[&]() -> TProzess& { return Process<TImmatTransport>("Stromnetz"); }, "FormImmatTransport"},
      {[&]() -> TProzess& { return Process<TPipeline>("Erdgas-Pipeline"); }, "FormPipeline"},
      {[&]() -> TProzess& { return AddProcess<TMatTransport>(TNewProcessKind::MatTransport, "Bahn"); },
       "FormMatTransport"},
      {[&]() -> TProzess& {
         // Shares its window class with conversion and extraction, so the object name does not
         // tell these kinds apart.
         return AddProcess<TResidualHandler>(TNewProcessKind::ResidualHandler, "Deponie");
       },
       "FormConversion"},
  };
  for (const TCase& c : cases) {
    TProzess& process = c.process();
    TFormRealProcess& window = Open(process);
    EXPECT_EQ(window.objectName(), c.window) << process.DomName();
    EXPECT_EQ(&Open(process), &window) << "a second Edit brings the same window";
  }
  // A mixer opens in a window of its own family, not in the real-process one.
  auto& blend = Process<TFuelMixer>("Steinkohle-Mischung");
  // Opened by hand, since Open would throw for a window that is not a TFormRealProcess.
  blend.Edit();
  QWidget* mixerWindow = dynamic_cast<QWidget*>(Scripted.FindEditor(blend.GetGUID()));
  ASSERT_NE(mixerWindow, nullptr);
  EXPECT_EQ(mixerWindow->objectName(), QStringLiteral("FormMixer"));
  EXPECT_EQ(dynamic_cast<TFormRealProcess*>(mixerWindow), nullptr);
}

TEST_F(ProcessEditorTest, OpeningLeavesTheProcessesUnchangedAndTheResultsOutOfDate) {
  Processes->SetModified(false);
  Q6().RestoreCalcState(TCalcState::ResultsComputed);
  TFormRealProcess& window = Open(Process<TEUmwandlung>("Raffinerie"));
  EXPECT_FALSE(Processes->Modified()) << "nothing changed, nothing to save";
  // Opening alone puts the results out of date, though nothing is modified. A test that wants to
  // see an edit do this has to set the state to ResultsComputed after opening.
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Prozess 'Raffinerie'"));
  EXPECT_EQ(window.PageControl->currentWidget(), window.TabSheetDaten);
}

// ---- Common fields ----

TEST_F(ProcessEditorTest, SnapNoneStandsForMinusOne) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  // -1 is the model's value for no code, and the list shows it as its first entry, so list
  // positions and codes are different numbers.
  refinery.SetSnapCode(-1);
  TFormRealProcess& window = Open(refinery);
  EXPECT_EQ(window.cbSNAP->currentIndex(), 0);
  EXPECT_EQ(window.cbSNAP->currentText(), QStringLiteral("Keine"));
  // Entry 2 is chosen next, so the list needs at least three entries.
  ASSERT_GT(window.cbSNAP->count(), 2);
  window.ChooseSnap(2);
  EXPECT_NE(refinery.GetSnapCode(), -1);
  // What is stored is the full id of the chosen code, not the position in the list.
  EXPECT_EQ(refinery.GetSnapCode(), refinery.GetSnap()->FullId());
  window.ChooseSnap(0);
  EXPECT_EQ(refinery.GetSnapCode(), -1);
}

TEST_F(ProcessEditorTest, OpeningAndClosingTheEditorLeaveTheLastChangeAChangeMovesIt) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  const TDateTime before = refinery.GetLastModified();
  TFormRealProcess& window = Open(refinery);
  QCoreApplication::processEvents();
  EXPECT_EQ(refinery.GetLastModified(), before);
  window.close();
  // The event loop does not deliver deferred deletions in a plain processEvents call, so they are
  // sent explicitly. After this the closed window is gone, and anything it might have written on
  // the way out would show in the next check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(refinery.GetLastModified(), before);

  // A day later by the program's clock, a stored change takes that time.
  Q6().SetClock(std::make_unique<TFixedClock>(before + 1));
  TFormRealProcess& again = Open(refinery);
  // Any stored edit would do here; the point is that the time comes from the program's clock,
  // which now stands one day after `before`.
  again.ChooseTimeRef(2);
  EXPECT_DOUBLE_EQ(refinery.GetLastModified(), before + 1);
}

TEST_F(ProcessEditorTest, LocationListOffersNoneAndEveryChoiceIsStored) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  TFormRealProcess& window = Open(refinery);
  EXPECT_EQ(window.cbLocation->itemText(0), QStringLiteral("Keine"));
  // The entry's text may hold more than the country's name, so a partial match is used. The result
  // has to be above 0, because 0 is "Keine" and -1 means not found.
  const int germany = window.cbLocation->findText(QStringLiteral("Deutschland"), Qt::MatchContains);
  ASSERT_GT(germany, 0);
  Processes->SetModified(false);
  window.ChooseLocation(germany);
  ASSERT_NE(refinery.LocationLink(), nullptr);
  EXPECT_EQ(refinery.LocationLink()->Find()->CountryCode(), LettersToCountryCode("DE"));
  EXPECT_TRUE(Processes->Modified());
  // Choosing "Keine" removes the link altogether; it does not leave a link without a target.
  window.ChooseLocation(0);
  EXPECT_EQ(refinery.LocationLink(), nullptr);
  // This list has no "Keine" entry in front: position 0 is already a status.
  window.ChooseTecStatus(0);
  EXPECT_EQ(refinery.GetTecStatus(), TTecStatus::tsOld);
  EXPECT_EQ(refinery.GetTimeRef(), 2000);
  // The reference year stands at 2000 before the choice and entry 2 makes it 1985, so the list
  // position is mapped to a year and not stored as it is.
  window.ChooseTimeRef(2);
  EXPECT_EQ(refinery.GetTimeRef(), 1985);
}

// ---- Data page ----

TEST_F(ProcessEditorTest, ExtractionHasNoTransportButton) {
  TFormRealProcess& mine = Open(Process<TPEGewinnung>("Steinkohle-Bergbau"));
  // isHidden reports an explicit hide and does not depend on whether the window is on the screen,
  // as isVisible would.
  EXPECT_TRUE(mine.BtnTransport->isHidden());
  TFormRealProcess& refinery = Open(Process<TEUmwandlung>("Raffinerie"));
  EXPECT_FALSE(refinery.BtnTransport->isHidden());
}

TEST_F(ProcessEditorTest, InputButtonShowsTheSupplierAndItsLongNameAsHint) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  TFormRealProcess& window = Open(refinery);
  const QString formHint = QStringLiteral("Drücke hier, um den Link zum vorgelagerten Prozeß zu ändern");
  auto& supplier = Process<TPEGewinnung>("Erdöl-Förderung");
  // The two lengths sit on either side of the limit. With 30 characters the button keeps the
  // form's own hint; with 31 the hint becomes the full name. The button's text is the whole name
  // in both cases.
  for (const int length : {30, 31}) {
    supplier.SetDomName(std::string(static_cast<std::size_t>(length), 'x'));
    // The change is made in the model while the window is open, so the button has to follow the
    // process and not just its own clicks.
    refinery.SetInputProcess(&supplier);
    EXPECT_EQ(window.BtnInput->text(), QString(length, 'x'));
    EXPECT_EQ(window.BtnInput->toolTip(), length > 30 ? QString(length, 'x') : formHint) << length;
  }
}

TEST_F(ProcessEditorTest, ArrowWidthsFollowTheNetEfficiency) {
  // Ten pixels are shared between output and waste. Rounding halves to even keeps the sum at 10:
  // 2.5 and 7.5 give 2 and 8, whereas rounding halves up would give 3 and 8, one too many.
  EXPECT_EQ(TFormRealProcess::ArrowWidths(0.25), std::make_pair(2, 8));  // 2.5 and 7.5 to even
  EXPECT_EQ(TFormRealProcess::ArrowWidths(0.35), std::make_pair(4, 6));  // 3.5 and 6.5 to even
  auto& plant = Process<TEUmwandlung>("Erdgas-GuD-Kraftwerk");
  TFormRealProcess& window = Open(plant);
  EXPECT_EQ(window.ArrowOut->ArrowWidth(), TFormRealProcess::ArrowWidths(plant.GetNetEta()).first);
  // Set in the model with the window already open; both arrows have to be redrawn from the new
  // efficiency, 2 wide for the output and 8 for the waste.
  plant.SetEta(0.25);
  EXPECT_EQ(window.ArrowOut->ArrowWidth(), 2);
  EXPECT_EQ(window.ArrowWaste->ArrowWidth(), 8);
}

// Needs no project, hence TEST and not the fixture. The outline runs from the two tail corners
// down the right side to the tip and back up on the left. In a 40 by 80 box the shaft lies 10 to
// either side of the middle at x = 20, so a width of 10 draws a shaft 20 wide, and the head takes
// the last 20 pixels of the height.
TEST(ArrowTest, OutlineAndWidthLimits) {
  const auto down = ArrowOutline(QSize(40, 80), 0, 10);
  EXPECT_EQ(down[4], QPoint(20, 80));  // the tip
  EXPECT_EQ(down[0], QPoint(10, 0));
  EXPECT_EQ(down[1], QPoint(30, 0));
  EXPECT_EQ(down[2], QPoint(30, 60));
  EXPECT_EQ(down[3], QPoint(40, 60));
  EXPECT_EQ(down[5], QPoint(0, 60));
  const auto diagonal = ArrowOutline(QSize(40, 40), 45, 4);
  // The two tail corners lie evenly around the start, so an x sum of 80 puts their middle at x =
  // 40, the right edge of the box.
  EXPECT_EQ(diagonal[0].x() + diagonal[1].x(), 80);  // starts at the top right corner
  TQ6Arrow arrow;
  EXPECT_EQ(arrow.ArrowWidth(), 10);
  arrow.SetArrowWidth(30);
  // Widths are held between 0 and 25: 30 becomes 25 and -2 becomes 0, without an error.
  EXPECT_EQ(arrow.ArrowWidth(), 25);
  arrow.SetArrowWidth(-2);
  EXPECT_EQ(arrow.ArrowWidth(), 0);
  arrow.resize(40, 80);
  arrow.SetPhi(0);
  // At angle 0 the arrow points straight down, so its length is the height of the widget.
  EXPECT_EQ(arrow.Length(), 80);
}

// ---- Output table ----

TEST_F(ProcessEditorTest, CoProductAmountsGoThroughBothUnitsAndBack) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  auto& slag = Product<TMaterial>("Hochofenschlacke");
  // Co-products count from 0, so the present count is the index one past the last; setting a
  // product there appends a new co-product.
  const int i = refinery.CountCredit();
  refinery.SetCreditProduct(i, &slag);
  refinery.SetCreditValue(i, 2.5);  // kg per TJ
  TFormRealProcess& window = Open(refinery);
  TProcessOutputModel& model = window.ProcessOutputTable->OutputModel();
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const int row = i + 2;
  EXPECT_EQ(model.rowCount(), refinery.CountCredit() + 1);
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Direkter Output"));
  EXPECT_EQ(model.data(model.index(row - 1, 0)).toString(), QStringLiteral("Koppelprodukt %1").arg(i + 1));
  // Units are numbered from 1, which leaves 0 to mean not found; both results are asserted before
  // they are used.
  const int tons = [] {
    for (int n = 1; n <= UnitMass().Count(); ++n)
      if (UnitMass().GetNthName(n) == "t") return n;
    return 0;
  }();
  const int gigajoules = [] {
    for (int n = 1; n <= UnitEnergy().Count(); ++n)
      if (UnitEnergy().GetNthName(n) == "GJ") return n;
    return 0;
  }();
  ASSERT_GT(tons, 0);
  ASSERT_GT(gigajoules, 0);
  // The display units are shared by the whole program, so the present choice is kept and set back
  // when each check is done.
  const int massBefore = UnitMass().No();
  const int energyBefore = UnitEnergy().No();
  UnitMass().SetNo(tons);
  EXPECT_DOUBLE_EQ(model.ShownCredit(i), 0.0025);  // t per TJ
  // Mass goes back before energy is switched, so each of the two conversions is seen alone.
  UnitMass().SetNo(massBefore);
  UnitEnergy().SetNo(gigajoules);
  EXPECT_DOUBLE_EQ(model.ShownCredit(i), 0.0025);  // kg per GJ
  EXPECT_EQ(model.data(model.index(row - 1, 3)).toString(), QStringLiteral("kg/GJ"));
  // Typing back exactly the text the cell shows must not alter the process: 0.0025 kg per GJ has
  // to come out as 2.5 kg per TJ again, in the number format the cell itself uses.
  Type(model, row, 2, model.data(model.index(row - 1, 2)).toString());
  EXPECT_NEAR(refinery.GetCreditValue(i), 2.5, 1e-12);
  // One kilogram per GJ is 1000 kg per TJ, since a TJ holds 1000 GJ.
  Type(model, row, 2, QStringLiteral("1"));
  EXPECT_DOUBLE_EQ(refinery.GetCreditValue(i), 1000);
  UnitEnergy().SetNo(energyBefore);
  EXPECT_FALSE(model.setData(model.index(0, 2), QStringLiteral("3"))) << "the direct output is always 1";
}

TEST_F(ProcessEditorTest, CreditCommandsActOnTheSelectedCoProductAndNotOnCombinedHeatAndPower) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  TFormRealProcess& window = Open(refinery);
  TQ6ProcessOutputTable& table = *window.ProcessOutputTable;
  const int before = refinery.CountCredit();
  // Stays in place for the rest of the test, so the later refusal of the heat and power plant
  // cannot be due to a cancelled choice.
  Scripted.OnSelectProduct = [&]() -> TLirvoObject* { return &Product<TMaterial>("Hochofenschlacke"); };
  table.AddCredit();
  ASSERT_EQ(refinery.CountCredit(), before + 1);
  // The new co-product is at the end; its index is the old count.
  EXPECT_EQ(refinery.GetCreditProduct(before)->DomName(), "Hochofenschlacke");
  table.setCurrentIndex(table.Model().index(0, 1));  // the direct output: the first co-product
  EXPECT_EQ(table.SelectedCredit(), 0);
  emit table.PopupMenu()->aboutToShow();
  table.ShowPopupMenu(QPoint());  // runs the enabling as the user's right click does
  table.PopupMenu()->close();
  // On the direct output SelectedCredit answers 0, which is also the first co-product's index. The
  // menu entry has to be disabled by the row itself, or a delete there could hit that co-product.
  EXPECT_FALSE(table.MnuDeleteCredit->isEnabled());
  // Co-product k is on model row k + 1, so this selects the one just added.
  table.setCurrentIndex(table.Model().index(before + 1, 1));
  table.DeleteCredit();
  EXPECT_EQ(refinery.CountCredit(), before);

  auto& chp = AddProcess<TQ6CHPProcess>(TNewProcessKind::CHPProcess, "BHKW");
  TFormRealProcess& chpWindow = Open(chp);
  chpWindow.ProcessOutputTable->ShowPopupMenu(QPoint());
  chpWindow.ProcessOutputTable->PopupMenu()->close();
  EXPECT_FALSE(chpWindow.ProcessOutputTable->MnuAddCredit->isEnabled());
  EXPECT_FALSE(chpWindow.ProcessOutputTable->MnuEditCredit->isEnabled());
  const int chpCredits = chp.CountCredit();
  // Called directly, past the disabled menu entry: the command itself has to refuse as well,
  // although a product would be supplied.
  chpWindow.ProcessOutputTable->AddCredit();
  EXPECT_EQ(chp.CountCredit(), chpCredits);
}

TEST_F(ProcessEditorTest, ACombinedHeatAndPowerPlantsCoProductAmountIsWhatItsPlantDataGiveAndIsNotTyped) {
  // The bundled gas CHP unit: 10 MW of power beside 11 MW of heat all year,
  // so a TJ of heat comes with 10 / 11 TJ of electricity and a TJ of
  // electricity with 1.1 TJ of heat. Its co-product link holds 0, which the
  // balance books and which no typing changes.
  auto& chp = Process<TQ6CHPProcess>("Erdgas-BHKW");
  ASSERT_FALSE(chp.MainOutputIsElectricity());
  // The stored amount is 0 from the start, so the numbers on display below cannot come from the
  // link and have to be derived from the plant data.
  ASSERT_EQ(chp.GetCreditValue(0), 0);
  ASSERT_EQ(UnitEnergy().w(), 1) << "amounts in TJ";
  TFormRealProcess& window = Open(chp);
  TProcessOutputModel& model = window.ProcessOutputTable->OutputModel();
  const QModelIndex amount = model.index(1, 2);
  // Heat comes first because that is how the project holds the plant, as asserted above; the
  // second round swaps the roles once.
  for (const bool electricity : {false, true}) {
    SCOPED_TRACE(electricity ? "electricity" : "heat");
    if (chp.MainOutputIsElectricity() != electricity) {
      // Held aside because the next line overwrites the main product, which then has to take the
      // co-product's place.
      TLirvoObject* output = chp.GetErzeugnis();
      chp.SetErzeugnis(chp.GetCreditProduct(0));
      chp.SetCreditProduct(0, output);
      chp.SetMainOutputIsElectricity(electricity);
      chp.Update();
    }
    // With heat as the main product the amount is 10 / 11, about 0.909; with electricity it is 11
    // / 10. The same plant data give both.
    EXPECT_NEAR(model.ShownCredit(0), electricity ? 1.1 : 10.0 / 11, 1e-12);
    EXPECT_NEAR(model.data(amount, Qt::EditRole).toDouble(), electricity ? 1.1 : 10.0 / 11, 1e-12);
    EXPECT_EQ(model.data(model.index(1, 3)).toString(), QStringLiteral("TJ/TJ"));
    EXPECT_EQ(model.EditRight(2, 2), TCanEdit::ce_ReadOnly);
    EXPECT_FALSE(model.flags(amount) & Qt::ItemIsEditable);
    // The flags keep a view from opening an editor in the cell; setData is tried too, because code
    // can call it without asking for the flags.
    EXPECT_FALSE(model.setData(amount, QStringLiteral("3")));
    EXPECT_EQ(chp.GetCreditValue(0), 0);
  }
}

// ---- Auxiliary tables ----

TEST_F(ProcessEditorTest, UpperHeatingValueRuleOnAuxiliaryAmounts) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  auto* fuel = dynamic_cast<TBrennstoff*>(refinery.GetErzeugnis());
  ASSERT_NE(fuel, nullptr);
  const double factor = fuel->LHVHHVFactor();
  // With a factor of 1 both heating values would give the same number, and the checks below would
  // hold even without a conversion.
  ASSERT_NE(factor, 1.0);
  // From here typed and shown amounts refer to the upper heating value, while the process keeps
  // storing them for the lower one.
  Q6().Settings().SetCalcLHV(false);
  // The line gets a supplier first, so there is an auxiliary line whose amount can be typed.
  refinery.SetAPSource(1, &Process<TPPGewinnung>("Kalksteinbruch"));
  TFormRealProcess& window = Open(refinery);
  TProcessLinesModel& model = static_cast<TProcessLinesModel&>(window.atAuxProduct1->Model());
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  Type(model, 1, 2, QStringLiteral("10"));
  // The typed 10 is divided on its way in and multiplied on its way out. With a factor of 1.25,
  // for instance, 8 would be stored and 10 shown again.
  EXPECT_DOUBLE_EQ(refinery.GetAPVerbrauch(1), 10 / factor);
  EXPECT_DOUBLE_EQ(model.ShownAmount(1), 10);
  EXPECT_EQ(model.data(model.index(0, 2), Qt::BackgroundRole).value<QColor>(),
            BgrToQColor(Q6().Settings().HhvColor()));
  Q6().Settings().SetCalcLHV(true);
  // The setting lies outside the model, so the model is told to show its cells anew.
  model.Repaint();
  // The stored amount has not moved; it now appears as it is, and the colour that marks upper
  // heating values is gone.
  EXPECT_DOUBLE_EQ(model.ShownAmount(1), 10 / factor);
  EXPECT_NE(model.data(model.index(0, 2), Qt::BackgroundRole).value<QColor>(),
            BgrToQColor(Q6().Settings().HhvColor()));
}

TEST_F(ProcessEditorTest, AuxiliaryLinesInsertEditMoveAndDeleteThroughTheProcess) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  TFormRealProcess& window = Open(refinery);
  TQ6BasicTable& table = *window.atAuxProduct1;
  QAbstractItemModelTester tester(&table.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  auto& quarry = Process<TPPGewinnung>("Kalksteinbruch");
  auto& mine = Process<TPPGewinnung>("Eisenerz-Bergbau");
  // The callback reads this variable by reference, so reassigning it between two inserts decides
  // which supplier the next one gets.
  TProzess* next = &quarry;
  Scripted.OnSelectProcess = [&](TProcessChoice& choice) {
    choice.Process = next;
    return TChoiceResult::OK;
  };
  // Auxiliary lines count from 1, so this is the number of the last line in use, and the inserts
  // below fill used + 1 and used + 2.
  const int used = refinery.GetMaxHP();
  window.InsertAuxLine(table, TFormRealProcess::ActiveLine(table));
  next = &mine;
  window.InsertAuxLine(table, TFormRealProcess::ActiveLine(table));
  ASSERT_EQ(refinery.GetMaxHP(), used + 2);
  EXPECT_EQ(refinery.GetAPSource(used + 1), &quarry);
  EXPECT_EQ(table.ActiveLines(), used + 2);
  // Moving line used + 2 up puts the mine on used + 1 and the quarry below it.
  window.MoveAuxLineUp(table, used + 2);
  EXPECT_EQ(refinery.GetAPSource(used + 1), &mine);
  window.MoveAuxLineUp(table, 1);  // the first row stays
  // Deletes the mine's line; the quarry below has to close the gap, so used + 1 names it again.
  window.DeleteAuxLine(table, used + 1);
  EXPECT_EQ(refinery.GetAPSource(used + 1), &quarry);

  // Building materials: an inserted line is appended through the process.
  TQ6BasicTable& materials = *window.atBuilding1;
  QAbstractItemModelTester materialTester(&materials.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The edits above have already put the results out of date, so the state is set back to make
  // this insert prove it.
  Q6().RestoreCalcState(TCalcState::ResultsComputed);
  const int count = refinery.CountMaterial();
  next = &quarry;
  window.InsertAuxLine(materials, 1);
  ASSERT_EQ(refinery.CountMaterial(), count + 1);
  EXPECT_EQ(refinery.GetBMSource(count), &quarry);
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  EXPECT_EQ(materials.ActiveLines(), count + 1);
}

TEST_F(ProcessEditorTest, AGridCellRefusesWhatIsNoQuantityAsTheSetterDoes) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  TFormRealProcess& window = Open(refinery);
  auto& quarry = Process<TPPGewinnung>("Kalksteinbruch");
  Scripted.OnSelectProcess = [&](TProcessChoice& choice) {
    choice.Process = &quarry;
    return TChoiceResult::OK;
  };
  const int line = refinery.GetMaxHP() + 1;
  TQ6BasicTable& table = *window.atAuxProduct1;
  window.InsertAuxLine(table, TFormRealProcess::ActiveLine(table));
  Type(table.Model(), line, 2, QStringLiteral("0.5"));
  // A known good amount to compare with: a refused entry has to leave exactly this value.
  ASSERT_EQ(refinery.GetAPVerbrauch(line), 0.5);
  // These texts are all finite numbers that a double can hold, so they are refused for their size
  // and not because they cannot be read. Both signs are tried.
  for (const char* text : {"1e19", "-1e19", "1e308", "-1e308"}) {
    SCOPED_TRACE(text);
    const std::size_t messages = Scripted.Texts().size();
    QAbstractItemModel& model = table.Model();
    EXPECT_FALSE(model.setData(model.index(line - 1, 2), QString::fromLatin1(text)));
    EXPECT_EQ(refinery.GetAPVerbrauch(line), 0.5);
    // Exactly one message for each refusal, and it has to name the process concerned.
    ASSERT_EQ(Scripted.Texts().size(), messages + 1);
    EXPECT_NE(Scripted.Texts().back().find("Raffinerie"), std::string::npos) << Scripted.Texts().back();
  }
}

TEST_F(ProcessEditorTest, FullAuxiliaryTableRefusesInsertBeforeAsking) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  auto& quarry = Process<TPPGewinnung>("Kalksteinbruch");
  auto& mine = Process<TPPGewinnung>("Eisenerz-Bergbau");
  // The last line gets a different supplier from the others, so an insert that pushed lines down
  // or overwrote the end would be noticed there.
  for (int i = 1; i <= nAux; ++i) refinery.SetAPSource(i, i == nAux ? &mine : &quarry);
  TFormRealProcess& window = Open(refinery);
  TQ6BasicTable& table = *window.atAuxProduct1;
  // The sum row is chosen as the place because it is where a user adds a line at the end; the next
  // assertion confirms that the row really is the sum row.
  table.setCurrentIndex(table.Model().index(table.RowLimit() - 2, 0));  // the sum row
  ASSERT_TRUE(table.IsSumRow(table.ActiveCell().y()));
  const std::size_t messages = Scripted.Texts().size();
  window.InsertAuxLine(table, TFormRealProcess::ActiveLine(table));
  // The limit is checked before the supplier dialog is shown, so the user does not pick a process
  // that is then turned down.
  EXPECT_EQ(Scripted.ProcessChoices, 0);
  EXPECT_EQ(refinery.GetAPSource(nAux), &mine) << "line 50 is kept";
  ASSERT_EQ(Scripted.Texts().size(), messages + 1);
  EXPECT_NE(Scripted.Texts().back().find("höchstens 50"), std::string::npos);
}

// ---- Residues and water ----

TEST_F(ProcessEditorTest, ResidueRowsAndTheirCommands) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  auto& slag = Product<TMaterial>("Hochofenschlacke");
  auto& ore = Product<TMaterial>("Eisenerz");
  // The process's own residues count from 1 in this setter, though GetUDEResidual below counts
  // them from 0.
  refinery.SetEFRes(&slag, 1);
  refinery.SetEFRes(&ore, 2);
  TFormRealProcess& window = Open(refinery);
  TQ6BasicTable& table = *window.atResiduals1;
  QAbstractItemModelTester tester(&table.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(table.ActiveLines(), 7);
  for (int row = 1; row <= 7; ++row) {
    table.setCurrentIndex(table.Model().index(row - 1, 0));
    // The menu's entries are enabled when it is about to show, so the signal is sent for each
    // selected row without opening the menu.
    emit table.PopupMenu()->aboutToShow();
    EXPECT_EQ(window.MnuResDelete->isEnabled(), row > 5) << row;
  }
  // A typed amount of a built-in row goes to the factor and is told.
  Q6().RestoreCalcState(TCalcState::ResultsComputed);
  Processes->SetModified(false);
  Type(table.Model(), 3, 2, QStringLiteral("0.5"));
  EXPECT_DOUBLE_EQ(refinery.GetEF(37), 0.5);
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  EXPECT_TRUE(Processes->Modified());
  Type(table.Model(), 7, 2, QStringLiteral("4"));
  EXPECT_DOUBLE_EQ(refinery.GetUDEResidual(1), 4);

  // The treatment and the distance of a line are set through the process.
  auto& landfill = AddProcess<TResidualHandler>(TNewProcessKind::ResidualHandler, "Deponie");
  auto& truck = AddProcess<TGueterVerkehr>(TNewProcessKind::GueterVerkehr, "Lkw");
  Q6().RestoreCalcState(TCalcState::ResultsComputed);
  // The action has to be armed before EditResidueLine is called, because that call does not return
  // until the dialog is closed.
  OnNextDialog<TDlgReshandler>([&](TDlgReshandler& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Reststoffbehandlung '%1'").arg(
                                        QString::fromStdString(GetEmissionName(35))));
    dialog.cbReshandler->SetActObject(&landfill);
    dialog.cbTransport->SetActObject(&truck);
    dialog.accept();
  });
  window.EditResidueLine(1);
  EXPECT_EQ(refinery.GetResidualLink(35).GetLinkObject(), &landfill);
  EXPECT_EQ(refinery.GetResidualLink(35).GetTransportSystem(), &truck);
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  Q6().RestoreCalcState(TCalcState::ResultsComputed);
  // Column 4 is the transport distance; it is stored in the residue's link beside the treatment,
  // not in the factor.
  Type(table.Model(), 1, 4, QStringLiteral("120"));
  EXPECT_DOUBLE_EQ(refinery.GetResidualLink(35).TransLength(), 120);
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);

  window.DeleteResidue(3);  // a built-in row: nothing
  EXPECT_EQ(refinery.CountResidual(), 2);
  window.DeleteResidue(6);
  EXPECT_EQ(refinery.CountResidual(), 1);
  EXPECT_EQ(table.ActiveLines(), 6);
}

TEST_F(ProcessEditorTest, FuelDrivenProcessTakesNoAmountInTheFirstTwoResidueRows) {
  auto& plant = Process<TVerbrennung>("Steinkohle-Kraftwerk");
  // The refusal below applies to a plant whose figures follow from its fuel, so the test first
  // makes sure that this one is such a plant.
  ASSERT_TRUE(plant.FuelDriven());
  TFormRealProcess& window = Open(plant);
  QAbstractItemModel& model = window.atResiduals1->Model();
  const double ash = plant.GetEF(35);
  EXPECT_FALSE(model.setData(model.index(0, 2), QStringLiteral("7")));
  EXPECT_DOUBLE_EQ(plant.GetEF(35), ash);
  Type(model, 3, 2, QStringLiteral("7"));
  EXPECT_DOUBLE_EQ(plant.GetEF(37), 7);
}

TEST_F(ProcessEditorTest, SewageRowsAndUpperHeatingValue) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  TFormRealProcess& window = Open(refinery);
  TQ6OneColTable& table = *window.tblSewage1;
  QAbstractItemModelTester tester(&table.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Six built-in rows here, against five in the residue table, followed by the process's own
  // entries.
  EXPECT_EQ(table.ActiveLines(), 6 + refinery.CountSewage());
  Q6().Settings().SetCalcLHV(false);
  // The cast to a reference throws if the main product is not a fuel, which ends the test before a
  // wrong factor is used.
  const double factor = dynamic_cast<TBrennstoff&>(*refinery.GetErzeugnis()).LHVHHVFactor();
  Type(table.Model(), 2, 1, QStringLiteral("10"));
  EXPECT_DOUBLE_EQ(refinery.GetEF(41), 10 / factor);
  Q6().Settings().SetCalcLHV(true);
  table.setCurrentIndex(table.Model().index(5, 0));
  emit table.PopupMenu()->aboutToShow();
  EXPECT_FALSE(window.MnuSewDelete->isEnabled());
}

// ---- Transports ----

TEST_F(ProcessEditorTest, TransportWindowsAndTheirEmissionPages) {
  TFormRealProcess& grid = Open<TFormImmatTransport>(Process<TImmatTransport>("Stromnetz"));
  // An index of -1 means the page is not in the tab widget at all, not merely hidden.
  EXPECT_EQ(grid.PageControl->indexOf(grid.TabSheetEmission), -1);
  auto& rail = AddProcess<TMatTransport>(TNewProcessKind::MatTransport, "Bahn");
  auto& truck = AddProcess<TGueterVerkehr>(TNewProcessKind::GueterVerkehr, "Lkw");
  auto& matWindow = Open<TFormMatTransport>(rail);
  EXPECT_EQ(matWindow.PageControl->indexOf(matWindow.TabSheetEmission), -1);
  EXPECT_EQ(matWindow.cbAntrieb->itemText(0), QStringLiteral("Keine"));
  const int lkw = matWindow.cbAntrieb->findText(QStringLiteral("Lkw"));
  // Position 0 is "Keine", so a real entry has to lie above it.
  ASSERT_GT(lkw, 0);
  EXPECT_EQ(matWindow.cbAntrieb->findText(QStringLiteral("Stromnetz")), -1) << "only goods transports drive";
  matWindow.cbAntrieb->setCurrentIndex(lkw);
  // The handler is called directly after the selection, so that the chosen drive reaches the
  // process.
  matWindow.ChooseDrive();
  EXPECT_EQ(rail.GetMotor(), &truck);
  EXPECT_EQ(matWindow.windowTitle(), QStringLiteral("Material Transport 'Bahn'"));

  auto& gas = Process<TPipeline>("Erdgas-Pipeline");
  auto& pipeWindow = Open<TFormPipeline>(gas);
  EXPECT_EQ(pipeWindow.windowTitle(), QStringLiteral("Pipeline 'Erdgas-Pipeline'"));
  EXPECT_GE(pipeWindow.PageControl->indexOf(pipeWindow.TabSheetEmission), 0);
  QAbstractItemModel& air = pipeWindow.tblAir->Model();
  QAbstractItemModelTester tester(&air, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(gas.TypeOfTransport(), TTypeOfTransport::tofGas);
  // The carbon dioxide factor has index 12 and sits on model row 9 of the air table.
  const double co2 = gas.GetEF(12);
  EXPECT_FALSE(air.setData(air.index(9, 1), QStringLiteral("5"))) << "a gas pipeline derives its CO2";
  EXPECT_DOUBLE_EQ(gas.GetEF(12), co2);
  EXPECT_EQ(air.headerData(1, Qt::Horizontal).toString().toStdString(), UnitEmissionFactor().Name());

  auto& oil = Process<TPipeline>("Rohöl-Pipeline");
  auto& oilWindow = Open<TFormPipeline>(oil);
  ASSERT_EQ(oil.TypeOfTransport(), TTypeOfTransport::tofLiquid);
  QAbstractItemModel& oilAir = oilWindow.tblAir->Model();
  // The same cell that a gas pipeline refuses accepts a number for a liquid one, so the rule
  // depends on what is transported and not on the window.
  ASSERT_TRUE(oilAir.setData(oilAir.index(9, 1), QStringLiteral("5")));
  // Typed numbers are in the display unit; dividing by the unit's factor gives what the process
  // stores.
  EXPECT_DOUBLE_EQ(oil.GetEF(12), 5 / UnitEmissionFactor().w());
}

// ---- New location ----

TEST_F(ProcessEditorTest, NewSubRegionNeedsBothNamesAndInheritsTheCountry) {
  const TQ6Location* germany = LocationTree().FindOrCreateCountry(LettersToCountryCode("DE"));
  TDlgNewLocation dialog(germany, nullptr);
  // Given a region to start from, the dialog opens on the page for a place below it.
  EXPECT_EQ(dialog.pcSelect->currentWidget(), dialog.tbSubLocation);
  EXPECT_FALSE(dialog.BtnOK()->isEnabled());
  dialog.EditNewForeign->setText(QStringLiteral("Ruhrgebiet"));
  EXPECT_FALSE(dialog.BtnOK()->isEnabled());
  dialog.EditNewEnglish->setText(QStringLiteral("Ruhr area"));
  EXPECT_TRUE(dialog.BtnOK()->isEnabled());
  // Makes the location without the dialog being run or accepted, so its result can be checked
  // directly.
  TQ6Location* made = dialog.CreateLocation();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->CountryCode(), LettersToCountryCode("DE"));
  EXPECT_EQ(made->DomName(), "Ruhrgebiet");
  EXPECT_EQ(made->EngName(), "Ruhr area");
  EXPECT_EQ(made->Parent(), germany);

  // One level deeper: the parent is now the region just made, and the country code still has to
  // come down from Germany.
  TDlgNewLocation below(made, nullptr);
  below.EditNewForeign->setText(QStringLiteral("Essen"));
  below.EditNewEnglish->setText(QStringLiteral("Essen"));
  TQ6Location* city = below.CreateLocation();
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->CountryCode(), LettersToCountryCode("DE"));

  // The process window takes a made location and lists it.
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  TFormRealProcess& window = Open(refinery);
  // Armed before NewLocation is called, since the dialog has to be filled in and accepted while
  // that call is running.
  OnNextDialog<TDlgNewLocation>([](TDlgNewLocation& shown) {
    shown.pcSelect->setCurrentWidget(shown.tbSubLocation);
    shown.EditNewForeign->setText(QStringLiteral("Raffineriegelände"));
    shown.EditNewEnglish->setText(QStringLiteral("Refinery site"));
    shown.accept();
  });
  // The process starts from a different location, so finding the new name afterwards shows that
  // the link was really replaced.
  refinery.SetLocation(*germany);
  window.NewLocation();
  ASSERT_NE(refinery.LocationLink(), nullptr);
  EXPECT_EQ(refinery.LocationLink()->Find()->DomName(), "Raffineriegelände");
  // The process's link is checked first and the list's current text second: the new location has
  // to be both stored and listed.
  EXPECT_TRUE(window.cbLocation->currentText().contains(QStringLiteral("Raffineriegelände")));
}

TEST_F(ProcessEditorTest, TheCountryListShowsEachCountrysTileBesideItsName) {
  TDlgNewLocation dialog(nullptr, nullptr);
  QComboBox& countries = *dialog.cbCountry;
  // A list that is empty or nearly so would let the loop below pass without having checked much.
  ASSERT_GT(countries.count(), 100);
  // Every country of the list has its tile: its short label.
  for (int row = 0; row < countries.count(); ++row) {
    const auto code = static_cast<std::uint16_t>(countries.itemData(row).toInt());
    ASSERT_FALSE(countries.itemIcon(row).isNull()) << countries.itemText(row).toStdString();
    // QImage's comparison also fails when only the formats differ, so the icon's image is
    // converted before it is compared. ASSERT stops at the first wrong country instead of
    // reporting each one.
    ASSERT_EQ(countries.itemIcon(row).pixmap(QSize(24, 12)).toImage().convertToFormat(QImage::Format_RGB32),
              CountryFlagImage(code))
        << countries.itemText(row).toStdString();
  }
  // Germany's tile reads "D", as the location tree's does.
  const std::uint16_t germany = LettersToCountryCode("DE");
  EXPECT_EQ(CountryShortName(germany), "D");
  const TQ6Location* inTree = LocationTree().FindOrCreateCountry(germany);
  ASSERT_NE(inTree, nullptr);
  EXPECT_EQ(CountryFlagImage(germany), LocationFlagImage(*inTree));
  // Each entry carries its country code as an int, so the code is widened before the search.
  const int row = countries.findData(int(germany));
  ASSERT_GE(row, 0);

  // A row is 18 pixels high: the tile at (1, 2), the name without the region from x = 28.
  QAbstractItemView& list = *countries.view();
  // The option is built by hand so that one row can be painted into an image without opening the
  // list. The selected state is taken off, because a highlighted row would have another background
  // than the one checked below.
  QStyleOptionViewItem option;
  option.initFrom(&list);
  option.rect = QRect(0, 0, 220, kCountryRowHeight);
  option.state &= ~QStyle::State_Selected;
  const QModelIndex index = countries.model()->index(row, 0);
  EXPECT_EQ(list.itemDelegate()->sizeHint(option, index).height(), kCountryRowHeight);
  QImage drawn(220, kCountryRowHeight, QImage::Format_RGB32);
  // A colour that the row should not contain, so a pixel the delegate leaves unpainted cannot pass
  // for background.
  drawn.fill(Qt::magenta);
  {
    // The inner block ends the painter before the image is read; painting has to be finished by
    // then.
    QPainter painter(&drawn);
    list.itemDelegate()->paint(&painter, option, index);
  }
  const QImage tile = CountryFlagImage(germany);
  EXPECT_EQ(drawn.copy(1, 2, tile.width(), tile.height()), tile);
  EXPECT_EQ(drawn.pixelColor(0, 0), option.palette.color(QPalette::Base));  // the row is cleared first
  EXPECT_EQ(countries.itemData(row, kCountryNameRole).toString().toStdString(), CountryName(germany));
  // The entry's text begins with the plain name and may go on after it; the role holds the name
  // alone, which is what the row draws.
  EXPECT_TRUE(countries.itemText(row).startsWith(countries.itemData(row, kCountryNameRole).toString()));
  int ink = 0;  // the name's letters, right of the tile
  for (int x = 28; x < drawn.width(); ++x)
    for (int y = 0; y < drawn.height(); ++y)
      ink += drawn.pixelColor(x, y).lightness() < 128 ? 1 : 0;
  EXPECT_GT(ink, 0);

  countries.setCurrentIndex(row);
  dialog.resize(420, 200);
  SaveScreenshot(dialog, "new-location-dialog.png");
  countries.showPopup();
  SaveScreenshot(list, "new-location-countries.png");
  countries.hidePopup();
}

// ---- The whole round as a new user makes it ----

/// The result report of `process` for one standard demand, with its name taken out.
std::string StandardReport(TProzess& process) {
  TQ6HtmlMemoryWriter writer;
  process.EnumResult(writer, THtmlStyle::hstNone, false, false);
  std::string text = writer.GetText();
  // Repeats until the name no longer occurs, so reports of differently named processes can be
  // compared. The name must not be empty or part of "X", or the loop would not end.
  for (std::size_t at; (at = text.find(process.DomName())) != std::string::npos;)
    text.replace(at, process.DomName().size(), "X");
  // How many steps the push took depends on where the process stands in the
  // collection, not on its data.
  return text.substr(0, text.find("Anzahl der durchgef"));
}

TEST_F(ProcessEditorTest, EditingAConversionInItsWindowEqualsTheSameEditsThroughTheModel) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  auto twinMade = refinery.Duplicate();
  // The collection takes the duplicate over and hands back a reference, which is what the test
  // works with from here on.
  auto& twin = dynamic_cast<TEUmwandlung&>(Processes->AddObject(std::move(twinMade)));
  // A name of its own keeps the twin apart from the refinery; StandardReport takes each name out
  // again before the texts are compared.
  twin.SetDomName("Raffinerie-Zwilling");
  // Taken before any edit, as proof at the end that the edits changed the report.
  const std::string before = StandardReport(twin);

  auto& oilField = Process<TPEGewinnung>("Erdöl-Förderung");
  auto& quarry = Process<TPPGewinnung>("Kalksteinbruch");
  auto& truck = AddProcess<TGueterVerkehr>(TNewProcessKind::GueterVerkehr, "Lkw");
  auto& landfill = AddProcess<TResidualHandler>(TNewProcessKind::ResidualHandler, "Deponie");
  auto& slag = Product<TMaterial>("Hochofenschlacke");
  // One callback answers both sides: the window's buttons and the twin's own calls. It goes by the
  // kind asked for, so goods get the truck, a material gets the quarry without transport, and
  // anything else gets the oil field with its product and the truck.
  Scripted.OnSelectProcess = [&](TProcessChoice& choice) {
    if (choice.Kind == TSupplierKind::Goods) {
      choice.Process = &truck;
    } else if (choice.Kind == TSupplierKind::Material) {
      choice.Process = &quarry;
      choice.Transport = nullptr;
    } else {
      choice.Process = &oilField;
      choice.Product = oilField.GetErzeugnis();
      choice.Transport = &truck;
    }
    return TChoiceResult::OK;
  };
  Scripted.OnSelectProduct = [&]() -> TLirvoObject* { return &slag; };

  TFormRealProcess& window = Open(refinery);
  int arrowNotices = 0;
  // Called after an edit in the window and before the same edit on the twin. It compares the drawn
  // arrow with the refinery's present net efficiency, then sets the collection back to unmodified
  // and the results back to computed.
  const auto step = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(Processes->Modified());
    EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
    EXPECT_EQ(window.ArrowOut->ArrowWidth(), TFormRealProcess::ArrowWidths(refinery.GetNetEta()).first);
    Processes->SetModified(false);
    Q6().RestoreCalcState(TCalcState::ResultsComputed);
    ++arrowNotices;
  };
  Processes->SetModified(false);
  Q6().RestoreCalcState(TCalcState::ResultsComputed);

  window.BtnInputClick();
  EXPECT_EQ(window.BtnInput->text(), QStringLiteral("Erdöl-Förderung"));
  step("Wahl");
  // Asks the installed interface as the button did and gets the same supplier from the callback.
  twin.SelectInput();

  window.BtnTransportClick();
  EXPECT_EQ(window.BtnTransport->text(), QStringLiteral("Transport mit 'Lkw'"));
  EXPECT_TRUE(window.efTransportLength->isVisibleTo(&window));
  window.efTransportLength->SetUValue(250);
  // Setting the value from code is followed by the handler for a finished entry, which hands the
  // 250 to the process.
  window.TransportLengthEntered();
  step("Transport");
  twin.SelectInputTransport();
  twin.SetInputTransportLength(250);

  // Lines count from 1, so the first free line is one past the last in use. On the model side that
  // is row line - 1, where the sum row stands until the insert.
  const int line = refinery.GetMaxHP() + 1;
  window.atAuxProduct1->setCurrentIndex(window.atAuxProduct1->Model().index(line - 1, 0));  // the sum row
  window.InsertAuxLine(*window.atAuxProduct1, TFormRealProcess::ActiveLine(*window.atAuxProduct1));
  Type(window.atAuxProduct1->Model(), line, 2, QStringLiteral("0.5"));
  step("Hilfsprodukt");
  // No transport is passed because the callback gives none for a material; the two sides would
  // otherwise differ.
  twin.InsertAuxProduct(line, &quarry, nullptr);
  twin.SetAPVerbrauch(line, 0.5);

  const int credit = refinery.CountCredit();
  window.ProcessOutputTable->AddCredit();
  Type(window.ProcessOutputTable->Model(), credit + 2, 2, QStringLiteral("2"));
  step("Koppelprodukt");
  twin.SetCreditProduct(credit, &slag);
  twin.SetCreditValue(credit, 2);

  OnNextDialog<TDlgReshandler>([&](TDlgReshandler& dialog) {
    // The transport list is left alone, and the twin's call below passes nullptr for it.
    dialog.cbReshandler->SetActObject(&landfill);
    dialog.accept();
  });
  window.EditResidueLine(2);
  Type(window.atResiduals1->Model(), 2, 2, QStringLiteral("0.1"));
  step("Reststoff");
  twin.SetResidueTreatment(twin.GetResidualLink(36), &landfill, nullptr);
  twin.SetEF(36, 0.1);

  // Both dialogs are accepted with nothing changed and have no counterpart on the twin, so an OK
  // without an entry must leave the report as it is.
  OnNextDialog<TDlgCapacityBase>([](TDlgCapacityBase& dialog) { dialog.accept(); });
  window.BtnPowerClick();
  OnNextDialog<TDlgCostProcessBase>([](TDlgCostProcessBase& dialog) { dialog.accept(); });
  window.BtnEditCostClick();
  EXPECT_FALSE(window.hvCapacity->toPlainText().isEmpty());
  EXPECT_FALSE(window.hvCosts->toPlainText().isEmpty());
  // The window is closed and deleted before anything is calculated, so the reports rest on the
  // model alone.
  window.close();
  windowtest::FlushDeletes();

  // The first calculation repairs what the check finds in the new processes
  // (and says so); the second shows the results.
  StandardReport(refinery);
  StandardReport(twin);
  const std::string edited = StandardReport(refinery);
  EXPECT_EQ(edited, StandardReport(twin));
  // Makes sure that the residues have reached the report; two equal reports without them would say
  // nothing about the treatment.
  EXPECT_NE(edited.find("Reststoffe"), std::string::npos);
  // Guards against both sides being equal simply because no edit had an effect.
  EXPECT_NE(edited, before);
  // Exact equality is asked for, with no tolerance: the same edits on the same data have to lead
  // to the same cost.
  EXPECT_EQ(refinery.GetErzeugnisKosten(), twin.GetErzeugnisKosten());
}

// ---- Screenshots ----

// Each pictured editor shows its own process on the page the picture names.
TEST_F(ProcessEditorTest, ThePicturedEditorsShowTheirProcessOnTheChosenPage) {
  // The process is fetched when its picture is due. A process may appear more than once with
  // another page; its window is then the one already open, turned to that page.
  struct TShot {
    std::function<TProzess&()> process;
    const char* file;
    int page;
  };
  const TShot shots[] = {
      {[&]() -> TProzess& { return Process<TEUmwandlung>("Raffinerie"); }, "process-editor-conversion.png", 2},
      {[&]() -> TProzess& { return Process<TEUmwandlung>("Raffinerie"); }, "process-editor-conversion-aux.png", 3},
      {[&]() -> TProzess& { return Process<TPipeline>("Erdgas-Pipeline"); }, "process-editor-pipeline.png", 2},
      {[&]() -> TProzess& { return Process<TPipeline>("Erdgas-Pipeline"); }, "process-editor-pipeline-air.png", 4},
      {[&]() -> TProzess& { return Process<TPEGewinnung>("Steinkohle-Bergbau"); }, "process-editor-extraction.png",
       2},
      {[&]() -> TProzess& { return Process<TPEGewinnung>("Steinkohle-Bergbau"); },
       "process-editor-extraction-meta.png", 0},
  };
  for (const TShot& shot : shots) {
    SCOPED_TRACE(shot.file);
    TProzess& process = shot.process();
    TFormRealProcess& window = Open(process);
    window.PageControl->setCurrentIndex(shot.page);
    // The frame around the window is made larger first, so that the window fits when it gets its
    // own size; a window without a parent is just resized.
    if (QWidget* frame = window.parentWidget()) frame->resize(1020, 700);
    window.resize(1000, 660);
    QCoreApplication::processEvents();  // the layouts follow a resize only then
    // Checks that the window belongs to this process before its picture is saved under the
    // process's file name.
    EXPECT_EQ(window.ObjectGUID(), process.GetGUID());
    // Only the name is looked for, because the words before it differ between window classes, such
    // as "Prozess" and "Pipeline".
    EXPECT_TRUE(window.windowTitle().contains(QString::fromStdString(process.DomName())))
        << window.windowTitle().toStdString();
    EXPECT_EQ(window.PageControl->currentIndex(), shot.page);
    EXPECT_TRUE(window.PageControl->currentWidget()->isVisibleTo(&window));
    SaveScreenshot(window, shot.file);
  }
}

}  // namespace
}  // namespace lirvo
