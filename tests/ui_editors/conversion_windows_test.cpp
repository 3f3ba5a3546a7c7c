// The conversion editors on the bundled project: the window each conversion
// kind opens in, the allocation group, the auxiliary energies with their
// commands and their upper-heating-value rule, the air-emission and
// greenhouse-gas tables, the residue handler's data page and the services'
// windows. Every edit is checked in the model: the process changed through
// its setters, its collection marked modified and the results out of date.
#include "ui/editors/process/conversion_windows.h"

#include "core/enum_texts.h"
#include "core/settings.h"
#include "core/units.h"
#include "processes/energy_conversion.h"
#include "processes/extraction.h"
#include "processes/pipeline.h"
#include "processes/residual_handler.h"
#include "processes/services.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
#include "refdata/balance_products.h"
#include "refdata/emission_catalogue.h"
#include "refdata/energy_carriers.h"
#include "refdata/solid_liquid_fuels.h"
#include "ui/editors/dialogs/capacity_money_service.h"
#include "ui/editors/dialogs/cost_dialogs.h"
#include "ui/editors/dialogs/resource_inputs_dialog.h"
#include "ui/editors/models/conversion_models.h"
#include "ui/editors/models/resource_inputs_model.h"
#include "ui/editors/process/process_output_table.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/grids/table_grid.h"
#include "ui/framework/help/help_pages.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/base/ui_text.h"
#include "ui_editors/process_dialog_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <cmath>
#include <functional>

namespace lirvo {
namespace {

using TScriptedUI = dialogtest::TScriptedChoiceUI;

// The fixture treats each test as a series of edits: Unchanged sets a clean baseline, the test
// edits through the window, and ExpectChanged checks both marks of the change and sets the
// baseline again. Dialog questions are answered by the callbacks set on Scripted, so a test must
// set the callback before it calls a command that asks.
class ConversionWindowTest : public dialogtest::ProcessDialogTest {
 protected:
  void SetUp() override {
    ProcessDialogTest::SetUp();
    Installed.reset();
    Installed.emplace(Scripted);
    Q6().MakerMode = true;  // the bundled processes are system data: edit them as their maker
    // Both settings belong to the global context and several tests switch them. They are read
    // here, before a test can touch them, so that TearDown can put back exactly what was found,
    // even after a test that stopped at a failed assertion.
    LHVBefore = Q6().Settings().CalcLHV();
    AllocationBefore = Q6().Settings().Allocation();
  }
  void TearDown() override {
    // The settings go back before the base class tears down, while the context that its SetUp
    // prepared is still in place.
    Q6().Settings().SetCalcLHV(LHVBefore);
    Q6().Settings().SetAllocation(AllocationBefore);
    Q6().MakerMode = false;
    ProcessDialogTest::TearDown();
  }

  /// Opens the editor of `process` through the model's road and answers it.
  template <class W = TFormConversion>
  W& Open(TProzess& process) {
    return dialogtest::OpenEditorOf<W>(process);
  }

  // Grid rows count from 1 and model rows from 0, so grid row 2 in column 1 is index(1, 1);
  // columns are the same in both. The assertion also demands that the model accepts the text. When
  // it fails it leaves this helper alone, and the calling test runs on.
  static void Type(QAbstractItemModel& model, int gridRow, int col, const QString& text) {
    ASSERT_TRUE(model.setData(model.index(gridRow - 1, col), text)) << text.toStdString();
  }
  // Reads the cell as displayed, which is how a test sees headings, names and "n/a".
  static QString Text(const QAbstractItemModel& model, int gridRow, int col) {
    return model.data(model.index(gridRow - 1, col)).toString();
  }
  // Reads the edit role, so the number does not pass through the display formatting. A cell whose
  // value cannot be converted gives 0 here, so compare against a value other than 0 where that
  // matters.
  static double Number(const QAbstractItemModel& model, int gridRow, int col) {
    return model.data(model.index(gridRow - 1, col), Qt::EditRole).toDouble();
  }

  /// `n` new air emissions among the products (the bundled project has none).
  std::vector<TAirEmission*> AirEmissions(int n) {
    static const char* const kNames[] = {"Quecksilber", "Cadmium", "Benzol", "Dioxine"};
    std::vector<TAirEmission*> made;
    for (int i = 0; i < n && i < 4; ++i) {
      auto air = std::make_unique<TAirEmission>();
      air->FinishCreation();
      air->SetNames(kNames[i], kNames[i], 0);
      made.push_back(&dynamic_cast<TAirEmission&>(Products->AddObject(std::move(air))));
    }
    return made;
  }

  /// A service of the kind that the new-process choice does not offer.
  TQ6Service& AddService(const std::string& name) {
    auto made = std::make_unique<TQ6Service>();
    made->FinishCreation();
    made->SetNames(name, name, 0);
    return dynamic_cast<TQ6Service&>(Processes->AddObject(std::move(made)));
  }

  // Clears both marks that an edit has to set. Without this step a mark left by an earlier edit,
  // or by adding a process during the preparation, would let the next check pass although the edit
  // under test did nothing.
  void Unchanged() {
    Processes->SetModified(false);
    Q6().RestoreCalcState(TCalcState::ResultsComputed);
  }
  // Uses EXPECT and not ASSERT so that the reset at the end runs after a failure too; one edit
  // that is not marked then does not blur the checks that follow. The text names the edit in the
  // failure message.
  void ExpectChanged(const char* what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(Processes->Modified());
    EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
    Unchanged();
  }

  TScriptedUI Scripted;
  bool LHVBefore = true;
  TAllocation AllocationBefore = TAllocation::allocDefault;
};

// ---- Window choice -----------------------------------------------------------------------

TEST_F(ConversionWindowTest, EachConversionKindOpensItsWindowAndEveryPageEditsTheModel) {
  // The process is given as a function and not as a reference, so that an added process comes into
  // being in its own turn of the loop and not while the table is built.
  struct TCase {
    std::function<TRealProzess&()> process;
    const char* window;
  };
  // The first four processes are looked up in the bundled project, the last three are added for
  // the test. The expected name is the object name of the window, which tells a service's window
  // from the general one that the residue handler shares.
  const TCase cases[] = {
      {[&]() -> TRealProzess& { return Process<TEUmwandlung>("Raffinerie"); }, "FormConversion"},
      {[&]() -> TRealProzess& { return Process<TPUmwandlung>("Integriertes Hüttenwerk"); }, "FormConversion"},
      {[&]() -> TRealProzess& { return Process<TPEGewinnung>("Steinkohle-Bergbau"); }, "FormConversion"},
      {[&]() -> TRealProzess& { return Process<TPPGewinnung>("Kalksteinbruch"); }, "FormConversion"},
      {[&]() -> TRealProzess& { return AddService("Beratung"); }, "FormService"},
      {[&]() -> TRealProzess& {
         return AddProcess<TMoneyService>(TNewProcessKind::MoneyService, "Versicherung");
       },
       "FormMoneyService"},
      {[&]() -> TRealProzess& {
         return AddProcess<TResidualHandler>(TNewProcessKind::ResidualHandler, "Deponie");
       },
       "FormConversion"},
  };
  auto& grid = Process<TImmatTransport>("Stromnetz");
  auto& slag = Product<TMaterial>("Hochofenschlacke");
  // Every supplier question in the loop is answered with the power grid and no transport. This is
  // what lets InsertAuxLine run without a dialog, and why the new line is later expected to have
  // the grid as its source.
  Scripted.OnSelectProcess = [&](TProcessChoice& choice) {
    choice.Process = &grid;
    choice.Transport = nullptr;
    return TChoiceResult::OK;
  };
  Scripted.OnSelectProduct = [&]() -> TLirvoObject* { return &slag; };
  for (const TCase& c : cases) {
    TRealProzess& process = c.process();
    SCOPED_TRACE(process.DomName());
    // The reference cast throws for a process that is not a conversion, so a kind added to the
    // table must derive from TUmwandlung, as the two services and the residue handler do.
    auto& conversion = dynamic_cast<TUmwandlung&>(process);
    TFormConversion& window = Open(process);
    EXPECT_EQ(window.objectName(), QString::fromLatin1(c.window));
    EXPECT_EQ(&Open(process), &window) << "a second Edit brings the same window";

    // What the pages show.
    const bool handler = dynamic_cast<TResidualHandler*>(&process) != nullptr;
    // A process without an input product has an empty name here, and the label then falls back to
    // a general word. The residue handler has its own fixed text, whatever its input name is.
    const QString input = ToQString(process.InputProductName());
    const QString shownInput = input.isEmpty() ? QStringLiteral("Eingangsprodukt") : input;
    EXPECT_EQ(window.LblIn->text(), handler ? QStringLiteral("unbehandelter Reststoff") : shownInput);
    // The buttons are tagged with the numeric value of the allocation rule. At most one can match
    // the stored rule; a stored value outside 1 to 7 would mean that no button is checked.
    for (int tag = 1; tag <= 7; ++tag)
      EXPECT_EQ(window.AllocationButton(tag)->isChecked(), static_cast<int>(conversion.OriginalAllocation()) == tag);
    EXPECT_EQ(window.cbAllowAllocationOverride->isChecked(), conversion.AllowAllocationOverride());
    QAbstractItemModel& aux = window.atAuxEnergy1->Model();
    // One row for each auxiliary line and one for the sum: a process with a single line shows two
    // rows. With no lines row 1 is already the sum, which is why the name check below is skipped
    // then.
    EXPECT_EQ(aux.rowCount(), conversion.GetMaxHE() + 1);
    if (conversion.GetMaxHE() > 0) {
      EXPECT_EQ(Text(aux, 1, 0).toStdString(), conversion.GetAESourceName(1));
    }
    QAbstractItemModel& air = window.tblEmission->Model();
    QAbstractItemModel& ghg = window.tblGHG->Model();
    // Nine fixed pollutants come first and the user-defined ones follow. The greenhouse gases have
    // a fixed count, emission indexes 12 to 34, which makes 23 rows.
    EXPECT_EQ(air.rowCount(), conversion.CountAir() + 9);
    EXPECT_EQ(ghg.rowCount(), 23);
    // The table shows stored value times heating-value factor times unit factor. Taking the unit
    // factor from the table itself keeps the check independent of the unit in which the table is
    // displayed.
    const double w = window.tblGHG->Einheit().w();
    EXPECT_DOUBLE_EQ(Number(ghg, 1, 1), conversion.GetEF(12) * HeatingValueShowFactor(conversion.GetErzeugnis()) * w);
    EXPECT_EQ(ghg.headerData(1, Qt::Horizontal).toString().toStdString(),
              conversion.ErzeugnisEFaktor().BracketName());

    // One edit on each page.
    Unchanged();
    window.AllowAllocationOverrideClick(!conversion.AllowAllocationOverride());
    ExpectChanged("Metadaten");
    EXPECT_EQ(window.cbAllowAllocationOverride->isChecked(), conversion.AllowAllocationOverride());

    // The count before the insertion is also the zero-based index of the new credit, since it is
    // appended. One row stands above the credits in the grid, so credit 0 is grid row 2 and credit
    // n is row n + 2.
    const int credit = conversion.CountCredit();
    window.ProcessOutputTable->AddCredit();
    ASSERT_EQ(conversion.CountCredit(), credit + 1);
    Type(window.ProcessOutputTable->Model(), credit + 2, 2, QStringLiteral("2"));
    EXPECT_GT(conversion.GetCreditValue(credit), 0);
    ExpectChanged("Kenndaten");

    const int line = conversion.GetMaxHE() + 1;
    window.InsertAuxLine(*window.atAuxEnergy1, line);
    ASSERT_EQ(conversion.GetAESource(line), &grid);
    Type(aux, line, 2, QStringLiteral("3"));
    EXPECT_GT(conversion.GetAEVerbrauch(line), 0);
    EXPECT_DOUBLE_EQ(static_cast<TAuxEnergyModel&>(aux).ShownAmount(line), 3);
    ExpectChanged("Hilfsprodukte");

    // Row 2 of this table is emission index 13, that is row + 11. The typed 4 has to come back
    // once the stored value is multiplied by the same two factors that the display uses.
    Type(ghg, 2, 1, QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(conversion.GetEF(13) * HeatingValueShowFactor(conversion.GetErzeugnis()) * w, 4);
    ExpectChanged("Emissionen");

    Type(window.tblSewage1->Model(), 1, 1, QStringLiteral("5"));
    ExpectChanged("Reststoffe");

    // The window is closed and its pending deletion carried out before the next kind opens, so
    // that no window of an earlier turn is still alive during the next one.
    window.close();
    windowtest::FlushDeletes();
  }
}

// ---- Allocation --------------------------------------------------------------------------

TEST_F(ConversionWindowTest, AllocationButtonsFollowTheProcessAndTheSettings) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  // Chosen because the refinery does not permit this rule: the button with tag 7 then has to be
  // bold and disabled at once. This shows that the bold font follows the settings while the
  // enabled state follows the process.
  Q6().Settings().SetAllocation(TAllocation::allocFW309);
  TFormConversion& window = Open(refinery);
  const TSetAllocation possible = refinery.PossibleAllocations();
  ASSERT_FALSE(possible.test(7)) << "only combined heat and power weighs by FW309";
  for (int tag = 1; tag <= 7; ++tag) {
    QRadioButton* button = window.AllocationButton(tag);
    SCOPED_TRACE(tag);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), window.gbAllocation);
    EXPECT_EQ(button->text().toStdString(), AllocationDescription(static_cast<TAllocation>(tag)));
    EXPECT_EQ(button->toolTip().toStdString(), AllocationHint(static_cast<TAllocation>(tag)));
    EXPECT_EQ(button->isEnabled(), possible.test(static_cast<std::size_t>(tag)));
    EXPECT_EQ(button->font().bold(), tag == 7) << "the settings' choice is bold, permitted or not";
  }
  EXPECT_EQ(window.AllocationButton(0), nullptr) << "the default rule has no button";
  EXPECT_EQ(window.AllocationButton(8), nullptr);
  EXPECT_TRUE(window.AllocationButton(static_cast<int>(TAllocation::allocEnergy))->isChecked());

  // A click on a permitted rule stores it; a disabled one changes nothing.
  const auto mass = static_cast<int>(TAllocation::allocMass);
  // The button must be enabled for the click to mean anything, because Qt ignores click() on a
  // disabled button.
  ASSERT_TRUE(window.AllocationButton(mass)->isEnabled());
  Unchanged();
  window.AllocationButton(mass)->click();
  EXPECT_EQ(refinery.OriginalAllocation(), TAllocation::allocMass);
  EXPECT_TRUE(window.AllocationButton(mass)->isChecked());
  ExpectChanged("Allokation nach Masse");
  // Calls the handler directly, since a click on the disabled button would not get that far. The
  // handler itself has to refuse a rule that the process does not permit, and the rule by mass
  // stays.
  window.AllocationClicked(7);
  EXPECT_EQ(refinery.OriginalAllocation(), TAllocation::allocMass);

  window.cbAllowAllocationOverride->click();
  EXPECT_TRUE(refinery.AllowAllocationOverride());
  ExpectChanged("Erlaube globales überschreiben");

  // The settings' rule drawn bold follows the settings when the window shows again.
  Q6().Settings().SetAllocation(TAllocation::allocMass);
  // Announces a change of the process, which makes the open window show it again. Tag 7 must lose
  // the bold font in the same pass, or two rules would look like the settings' choice.
  refinery.ObjectChanged();
  EXPECT_TRUE(window.AllocationButton(mass)->font().bold());
  EXPECT_FALSE(window.AllocationButton(7)->font().bold());
}

TEST_F(ConversionWindowTest, ExplainButtonOpensTheAllocationReport) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  TFormConversion& window = Open(refinery);
  window.sbExplainAlloation->click();
  TFormHtmlViewer* report = nullptr;
  // The report is a window of its own that the button does not hand back, so it is searched for
  // among the widgets of the application. If several viewers were open the last one found would be
  // taken; the test therefore relies on this click having opened the only one.
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* viewer = dynamic_cast<TFormHtmlViewer*>(widget)) report = viewer;
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->windowTitle().contains(QStringLiteral("Erläuterung der Allokation bei 'Raffinerie'")))
      << report->windowTitle().toStdString();
  EXPECT_FALSE(report->HoldsBusy());
  // The refinery weighs by energy in the bundled project, so the report has to contain the
  // description of that rule.
  EXPECT_TRUE(report->Viewer().toPlainText().contains(ToQString(AllocationDescription(TAllocation::allocEnergy))))
      << report->Viewer().toPlainText().toStdString();
}

// ---- Auxiliary energies ------------------------------------------------------------------

TEST_F(ConversionWindowTest, AuxiliaryEnergiesInsertEditMoveAndDeleteThroughTheProcess) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  auto& grid = Process<TImmatTransport>("Stromnetz");
  auto& pipeline = Process<TPipeline>("Erdgas-Pipeline");
  auto& truck = AddProcess<TGueterVerkehr>(TNewProcessKind::GueterVerkehr, "Lkw");
  TFormConversion& window = Open(refinery);
  TQ6BasicTable& table = *window.atAuxEnergy1;
  // The tester listens to the model's signals and checks its structure on every insertion, move
  // and removal below. In fatal mode an inconsistent model ends the run at the step that caused
  // it.
  QAbstractItemModelTester tester(&table.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The line numbers below rest on this start: one line, supplied by the power grid, with the sum
  // in row 2.
  ASSERT_EQ(refinery.GetMaxHE(), 1);
  EXPECT_EQ(Text(table.Model(), 1, 0).toStdString(), refinery.GetAESourceName(1));
  EXPECT_EQ(Text(table.Model(), 1, 1).toStdString(), refinery.GetAEProductName(1));
  EXPECT_EQ(Text(table.Model(), 2, 0), QStringLiteral("Summe"));
  EXPECT_EQ(table.Model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Energielieferant (Hilfsenergie)"));
  EXPECT_EQ(table.Model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Hilfsenergie"));
  // The distance heading breaks its long word onto a second line, never mid-line.
  EXPECT_EQ(table.Model().headerData(4, Qt::Horizontal).toString(), QStringLiteral("Transportent-\nfernung [km]"));

  std::vector<TSupplierKind> asked;
  TProzess* next = &pipeline;
  // One callback answers two different questions, told apart by the kind. The transport question
  // offers "none" and asks for no further transport; the supplier question is the reverse. The
  // expectations inside check that the window asks in the right form.
  Scripted.OnSelectProcess = [&](TProcessChoice& choice) {
    asked.push_back(choice.Kind);
    if (choice.Kind == TSupplierKind::Goods) {
      EXPECT_TRUE(choice.OfferNone);
      EXPECT_FALSE(choice.WithTransport);
      choice.Process = &truck;
    } else {
      EXPECT_FALSE(choice.OfferNone);
      EXPECT_TRUE(choice.WithTransport);
      choice.Process = next;
      choice.Transport = nullptr;
    }
    return TChoiceResult::OK;
  };
  Unchanged();
  window.InsertAuxLine(table, 1);  // before the grid
  EXPECT_EQ(refinery.GetAESource(1), &pipeline);
  EXPECT_EQ(refinery.GetAESource(2), &grid);
  EXPECT_EQ(table.Model().rowCount(), 3);
  ExpectChanged("Einfügen");

  window.MoveAuxLineUp(table, 2);
  EXPECT_EQ(refinery.GetAESource(1), &grid);
  EXPECT_EQ(refinery.GetAESource(2), &pipeline);
  ExpectChanged("Nach oben");

  window.EditAuxTransport(table, 2);
  EXPECT_EQ(refinery.GetAETransportSystem(2), &truck);
  EXPECT_EQ(Text(table.Model(), 2, 3), QStringLiteral("Lkw"));
  ExpectChanged("Transportmittel editieren");
  // The answer None is a choice in its own right: it clears the transport system of the line and
  // counts as an edit, as the check after it shows.
  Scripted.OnSelectProcess = [](TProcessChoice&) { return TChoiceResult::None; };
  window.EditAuxTransport(table, 2);
  EXPECT_EQ(refinery.GetAETransportSystem(2), nullptr) << "\"No\" removes the transport";
  ExpectChanged("kein Transportmittel");

  // Replacing the supplier changes the line in place, so both lines come from the grid afterwards
  // and the count stays at two.
  Scripted.OnSelectProcess = [&](TProcessChoice& choice) {
    EXPECT_EQ(choice.Kind, TSupplierKind::Energy);
    EXPECT_EQ(choice.Process, &pipeline) << "preset with the line's supplier";
    choice.Process = &grid;
    return TChoiceResult::OK;
  };
  window.EditAuxSource(table, 2);
  EXPECT_EQ(refinery.GetAESource(2), &grid);
  ExpectChanged("Editieren");

  // With two lines the sum is in row 3. Editing there must not even ask for a supplier, hence the
  // comparison of the question counter, and deleting there must leave both lines.
  const int choices = Scripted.ProcessChoices;
  window.EditAuxSource(table, 3);  // the sum row: no line
  EXPECT_EQ(Scripted.ProcessChoices, choices);
  window.DeleteAuxLine(table, 3);
  EXPECT_EQ(refinery.GetMaxHE(), 2);
  window.DeleteAuxLine(table, 1);
  EXPECT_EQ(refinery.GetMaxHE(), 1);
  EXPECT_EQ(table.Model().rowCount(), 2);
  ExpectChanged("Löschen");
}

TEST_F(ConversionWindowTest, AuxiliaryEnergiesFollowTheUpperHeatingValueRule) {
  // Set before the window opens, so that the models work with the upper heating value from the
  // start; TearDown restores the setting.
  Q6().Settings().SetCalcLHV(false);
  // A fuel made from power: the conversion's output sets the factor.
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  // The factor is Hu / Ho. An amount per MJ of output by the lower value becomes smaller per MJ by
  // the upper one: with a ratio of 0.9, a stored 1 is shown as 0.9. The factor must differ from 1,
  // or the test could not tell whether it was applied.
  const double diesel = dynamic_cast<TBrennstoff&>(*refinery.GetErzeugnis()).LHVHHVFactor();
  ASSERT_NE(diesel, 1.0);
  EXPECT_DOUBLE_EQ(AuxEnergyShowFactor(refinery, 1), diesel);
  TFormConversion& window = Open(refinery);
  auto& model = static_cast<TAuxEnergyModel&>(window.atAuxEnergy1->Model());
  const double w = model.ShownAmount(1) / (refinery.GetAEVerbrauch(1) * diesel);
  Type(model, 1, 2, QStringLiteral("10"));
  EXPECT_DOUBLE_EQ(refinery.GetAEVerbrauch(1), 10 / diesel / w);
  EXPECT_DOUBLE_EQ(model.ShownAmount(1), 10);
  const QColor hhv = BgrToQColor(Q6().Settings().HhvColor());
  EXPECT_EQ(model.data(model.index(0, 2), Qt::BackgroundRole).value<QColor>(), hhv);

  // Steel made with natural gas: the supplier's fuel sets the factor, power none.
  auto& steel = Process<TPUmwandlung>("Integriertes Hüttenwerk");
  // Here the auxiliary energy itself is the fuel, so the ratio works the other way round: the same
  // amount of gas is a larger number by its upper value. With a ratio of 0.9, a stored 9 is shown
  // as 10, and a typed 10 is stored as 9, apart from the unit.
  const double gas = dynamic_cast<TBrennstoff&>(*steel.GetAESource(2)->GetErzeugnis()).LHVHHVFactor();
  EXPECT_DOUBLE_EQ(AuxEnergyShowFactor(steel, 1), 1);
  EXPECT_FALSE(AuxEnergyOnUpperHeatingValue(steel, 1));
  EXPECT_DOUBLE_EQ(AuxEnergyShowFactor(steel, 2), 1 / gas);
  TFormConversion& steelWindow = Open(steel);
  auto& steelModel = static_cast<TAuxEnergyModel&>(steelWindow.atAuxEnergy1->Model());
  const double sw = steelModel.ShownAmount(1) / steel.GetAEVerbrauch(1);
  Type(steelModel, 2, 2, QStringLiteral("10"));
  EXPECT_DOUBLE_EQ(steel.GetAEVerbrauch(2), 10 * gas / sw);
  EXPECT_EQ(steelModel.data(steelModel.index(1, 2), Qt::BackgroundRole).value<QColor>(), hhv);
  // The colour marks the converted amounts alone: the gas line has it, the power line in the same
  // column must not.
  EXPECT_NE(steelModel.data(steelModel.index(0, 2), Qt::BackgroundRole).value<QColor>(), hhv);

  // Calculating with the lower heating value shows every amount as stored.
  Q6().Settings().SetCalcLHV(true);
  EXPECT_DOUBLE_EQ(AuxEnergyShowFactor(steel, 2), 1);
  EXPECT_FALSE(AuxEnergyOnUpperHeatingValue(refinery, 1));
}

/// A fuel of upper heating value 0: an amount per MJ Hu has no value per MJ
/// Ho (Hu / Ho is infinite).
class TFuelWithoutUpperValue : public TFBrennstoff {
 public:
  // Dividing 40 by 0 in floating point gives infinity and raises no error, so the ratio travels on
  // into the grids, where it has to be caught.
  double GetHu() const override { return 40; }
  double GetHo() const override { return 0; }
};

TEST_F(ConversionWindowTest, AFuelWithoutUpperHeatingValueShowsNotAvailableInTheGrids) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  auto made = std::make_unique<TFuelWithoutUpperValue>();
  made->FinishCreation();
  made->SetDomName("Brennstoff ohne Brennwert");
  auto& fuel = dynamic_cast<TFBrennstoff&>(Products->AddObject(std::move(made)));
  ASSERT_FALSE(std::isfinite(fuel.LHVHHVFactor()));
  // Making the fuel the refinery's output brings the infinite ratio into the emission tables and
  // the auxiliary line together, since all three show amounts per unit of output.
  refinery.SetErzeugnis(&fuel);
  // Known values other than 0 are stored through the setters, so that the checks below can see
  // whether a refused entry has overwritten them.
  refinery.SetEF(13, 2);
  refinery.SetAEVerbrauch(1, 0.5);
  Q6().Settings().SetCalcLHV(false);
  TFormConversion& window = Open(refinery);
  QAbstractItemModel& ghg = window.tblGHG->Model();
  QAbstractItemModel& air = window.tblEmission->Model();
  QAbstractItemModel& aux = window.atAuxEnergy1->Model();
  EXPECT_EQ(Text(ghg, 2, 1), QStringLiteral("n/a"));
  EXPECT_EQ(Text(air, 1, 1), QStringLiteral("n/a"));
  EXPECT_EQ(Text(aux, 1, 2), QStringLiteral("n/a"));
  // Nothing typed over "n/a" reaches the process.
  Unchanged();
  // A typed number is divided by the factor before it is stored, and 7 divided by infinity is 0.
  // Accepting the entry would thus replace the stored 2 by 0, so setData has to refuse it and
  // leave the process unmarked.
  EXPECT_FALSE(ghg.setData(ghg.index(1, 1), QStringLiteral("7")));
  EXPECT_FALSE(aux.setData(aux.index(0, 2), QStringLiteral("7")));
  EXPECT_EQ(refinery.GetEF(13), 2);
  EXPECT_EQ(refinery.GetAEVerbrauch(1), 0.5);
  EXPECT_FALSE(Processes->Modified());

  // The lower heating value needs no ratio: the stored values show.
  Q6().Settings().SetCalcLHV(true);
  EXPECT_DOUBLE_EQ(Number(ghg, 2, 1), 2 * window.tblGHG->Einheit().w());
  EXPECT_NE(Text(ghg, 2, 1), QStringLiteral("n/a"));
  EXPECT_NE(Text(aux, 1, 2), QStringLiteral("n/a"));
}

// ---- Air emissions and greenhouse gases --------------------------------------------------

TEST_F(ConversionWindowTest, AirTableHasNineClassicRowsAndTheUserDefinedOnes) {
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  const std::vector<TAirEmission*> air = AirEmissions(3);
  ASSERT_EQ(air.size(), 3u);
  std::size_t next = 0;
  // Hands out the emissions in order, one per question. The three clicks below use up all three,
  // so another insertion in this test would need another emission in the list.
  Scripted.OnSelectProduct = [&]() -> TLirvoObject* { return air[next++]; };
  TFormConversion& window = Open(refinery);
  QAbstractItemModel& model = window.tblEmission->Model();
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(refinery.CountAir(), 0);
  EXPECT_EQ(model.rowCount(), 9);
  for (int i = 0; i < 3; ++i) window.MnuAirNewClick();
  ASSERT_EQ(refinery.CountAir(), 3);
  EXPECT_EQ(model.rowCount(), 12);
  // In this table the row number is the emission index itself, 1 to 9; row 10 is then user-defined
  // entry 0, so an entry's index is its row minus 10.
  for (int row = 1; row <= 9; ++row) EXPECT_EQ(Text(model, row, 0).toStdString(), GetEmissionName(row)) << row;
  EXPECT_EQ(Text(model, 10, 0).toStdString(), refinery.GetNameAir(0));
  EXPECT_EQ(Text(model, 12, 0).toStdString(), refinery.GetNameAir(2));
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Schadstoff"));

  // Row 1 is SO2 through GetEF, row 10 the first user-defined emission.
  const double w = window.tblEmission->Einheit().w();
  // No heating-value factor appears in these expectations, so they hold when the setting
  // calculates with the lower value, where that factor is 1.
  EXPECT_DOUBLE_EQ(Number(model, 1, 1), refinery.GetEF(1) * w);
  Unchanged();
  Type(model, 10, 1, QStringLiteral("6"));
  EXPECT_DOUBLE_EQ(refinery.GetUDEAir(0), 6 / w);
  ExpectChanged("nutzerdefinierte Emission");
  Type(model, 2, 1, QStringLiteral("7"));
  EXPECT_DOUBLE_EQ(refinery.GetEF(2), 7 / w);
  ExpectChanged("NOx");

  // Selects a row and sends the signal that the menu sends before it opens, so the enabled state
  // is worked out without showing a menu. The selection stays, and the delete command acts on it;
  // the calls below that drop the result are made for that reason.
  const auto popupOn = [&](int row) {
    window.tblEmission->setCurrentIndex(model.index(row - 1, 1));
    emit window.tblEmission->PopupMenu()->aboutToShow();
    return window.MnuAirDelete->isEnabled();
  };
  for (int row = 1; row <= 9; ++row) EXPECT_FALSE(popupOn(row)) << row;
  EXPECT_TRUE(popupOn(10));
  const std::string first = refinery.GetNameAir(0);
  const std::string third = refinery.GetNameAir(2);
  popupOn(11);
  // Deletes entry 1 of 0 to 2. The third emission moves up to index 1, so comparing the names
  // shows that the middle one went and not a neighbour.
  window.MnuAirDeleteClick();
  ASSERT_EQ(refinery.CountAir(), 2);
  EXPECT_EQ(refinery.GetNameAir(0), first);
  EXPECT_EQ(refinery.GetNameAir(1), third) << "row 11 was user-defined entry 1";
  EXPECT_EQ(model.rowCount(), 11);
  ExpectChanged("Zeile löschen");
  popupOn(5);
  // The command is called directly although the menu item is disabled for row 5, so the handler
  // has to check the row itself.
  window.MnuAirDeleteClick();
  EXPECT_EQ(refinery.CountAir(), 2) << "a classic row is never deleted";
}

TEST_F(ConversionWindowTest, GreenhouseGasTableIsIndexesTwelveToThirtyFour) {
  Q6().Settings().SetCalcLHV(false);
  auto& refinery = Process<TEUmwandlung>("Raffinerie");
  // Must differ from 1, or the checks below would pass without any conversion.
  const double factor = HeatingValueShowFactor(refinery.GetErzeugnis());
  ASSERT_NE(factor, 1.0);
  TFormConversion& window = Open(refinery);
  QAbstractItemModel& model = window.tblGHG->Model();
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(model.rowCount(), 23);
  EXPECT_EQ(TConversionGhgModel::EmissionIndex(1), 12);
  EXPECT_EQ(TConversionGhgModel::EmissionIndex(23), 34);
  EXPECT_EQ(Text(model, 1, 0).toStdString(), GetEmissionName(12));
  EXPECT_EQ(Text(model, 23, 0).toStdString(), GetEmissionName(34));
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Treibhausgas"));
  const double w = window.tblGHG->Einheit().w();
  EXPECT_DOUBLE_EQ(Number(model, 1, 1), refinery.GetEF(12) * factor * w);
  EXPECT_EQ(model.data(model.index(0, 1), Qt::BackgroundRole).value<QColor>(),
            BgrToQColor(Q6().Settings().HhvColor()));

  // Typed on the upper heating value, read back as typed.
  Unchanged();
  Type(model, 2, 1, QStringLiteral("12.5"));
  EXPECT_DOUBLE_EQ(Number(model, 2, 1), 12.5);
  // The entry is stored per MJ of the lower heating value and in the base unit, so both factors
  // are divided out; multiplying by them again for display gives back the typed 12.5.
  EXPECT_DOUBLE_EQ(refinery.GetEF(13), 12.5 / factor / w);
  ExpectChanged("CH4");
}

// ---- Residue handler and services --------------------------------------------------------

TEST_F(ConversionWindowTest, ResidueHandlerHasNoInputToChoose) {
  auto& landfill = AddProcess<TResidualHandler>(TNewProcessKind::ResidualHandler, "Deponie");
  TFormConversion& window = Open(landfill);
  EXPECT_EQ(window.InputFrame->frameShape(), QFrame::NoFrame);
  // isHidden asks whether the button itself was hidden. Unlike isVisible it does not depend on
  // whether the page or the window is on screen.
  EXPECT_TRUE(window.BtnInput->isHidden());
  EXPECT_TRUE(window.BtnTransport->isHidden());
  EXPECT_EQ(window.LblIn->text(), QStringLiteral("unbehandelter Reststoff"));
  EXPECT_EQ(HelpContextOf(window.TabSheetDaten), 1058);
  EXPECT_EQ(HelpContextOf(window.TabSheetEmission), 1050);
  landfill.ObjectChanged();  // the window shows the process again
  EXPECT_EQ(window.LblIn->text(), QStringLiteral("unbehandelter Reststoff"));
  EXPECT_TRUE(window.BtnTransport->isHidden());

  // The counterpart: an ordinary conversion opened beside the handler keeps its input frame and
  // button, so the handler's special layout does not spread to other windows.
  TFormConversion& refinery = Open(Process<TEUmwandlung>("Raffinerie"));
  EXPECT_FALSE(refinery.BtnInput->isHidden());
  EXPECT_NE(refinery.InputFrame->frameShape(), QFrame::NoFrame);
  EXPECT_NE(HelpContextOf(refinery.TabSheetDaten), 1058);
}

TEST_F(ConversionWindowTest, MoneyServiceHasNoCostPage) {
  auto& insurance = AddProcess<TMoneyService>(TNewProcessKind::MoneyService, "Versicherung");
  auto& window = Open<TFormMoneyService>(insurance);
  for (int i = 0; i < window.PageControl->count(); ++i)
    EXPECT_NE(window.PageControl->tabText(i), QStringLiteral("Kosten"));
  // The page still exists as a member of the window, but indexOf gives -1 because it is not among
  // the tabs. The plain service below keeps its cost page, so its index is 0 or more.
  EXPECT_EQ(window.PageControl->indexOf(window.TabSheetCost), -1);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("'Versicherung'"));

  auto& advice = AddService("Beratung");
  auto& service = Open<TFormService>(advice);
  EXPECT_EQ(dynamic_cast<TFormMoneyService*>(&service), nullptr);
  EXPECT_GE(service.PageControl->indexOf(service.TabSheetCost), 0);
  EXPECT_EQ(service.windowTitle(), QStringLiteral("'Beratung'"));
}

TEST_F(ConversionWindowTest, MoneyServiceCapacityDialogTakesAPositiveAmountOfMoney) {
  auto& insurance = AddProcess<TMoneyService>(TNewProcessKind::MoneyService, "Versicherung");
  Open<TFormMoneyService>(insurance);  // the dialog of the service whose window is open
  Unchanged();
  {
    // The dialog is built directly on the process, and the block ends its life before the stored
    // amount is checked for the last time.
    TDlgCapacityMoneyService dialog(insurance);
    EXPECT_EQ(HelpContextOf(&dialog), 1006);
    ASSERT_NE(dialog.lblCapacity, nullptr);
    EXPECT_EQ(dialog.lblCapacity->text(), QStringLiteral("Bezugsgrösse"));
    EXPECT_DOUBLE_EQ(dialog.efCapacity->UValue(), 1000000);
    // The dialog must be on screen first, since the test reads from its visibility whether accept
    // closed it or refused the entry.
    dialog.show();
    dialog.efCapacity->SetUValue(0);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "a service of no money is refused";
    EXPECT_DOUBLE_EQ(insurance.GetLeistung(), 1000000);
    dialog.efCapacity->SetUValue(2500000);
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
  }
  EXPECT_DOUBLE_EQ(insurance.GetLeistung(), 2500000);
  ExpectChanged("Bezugsgrösse");
}

TEST_F(ConversionWindowTest, ResourceInputsOfAServiceMarkItChanged) {
  auto& insurance = AddProcess<TMoneyService>(TNewProcessKind::MoneyService, "Versicherung");
  auto& coal = Product<TRessource>("Steinkohle-Lagerstätte");
  auto& gas = Product<TRessource>("Erdgas-Lagerstätte");
  // Coal is entry 0 and gas entry 1, matching rows 0 and 1 of the dialog's model. Moving row 1 up
  // therefore has to bring gas to entry 0.
  insurance.AddRessource(&coal, 0);
  insurance.AddRessource(&gas, 1);
  auto& window = Open<TFormMoneyService>(insurance);
  Unchanged();
  // The first function opens the dialog and the second works in it while it is open. The changes
  // are checked before accept is called, so each edit has to reach the service at once and not
  // when the dialog closes.
  WithDialog<TDlgRessourceInputs>([&] { window.BtnInputClick(); }, [&](TDlgRessourceInputs& dialog) {
    TResourceInputsModel& model = dialog.Model();
    ASSERT_TRUE(model.setData(model.index(0, 1), QStringLiteral("2")));
    ExpectChanged("KEA");
    dialog.ResTable->setCurrentIndex(model.index(1, 1));
    dialog.MnuMoveUpClick();
    EXPECT_EQ(insurance.GetRessource(0), &gas);
    ExpectChanged("Nach oben");
    dialog.ResTableDoDelete();
    EXPECT_EQ(insurance.GetCountRessources(), 1);
    ExpectChanged("Löschen");
    // Closes the dialog, which lets the button's handler return.
    dialog.accept();
  });
}

// ---- Screenshots -------------------------------------------------------------------------

// Each pictured window of the conversion kinds shows its own process on the
// page the picture names.
TEST_F(ConversionWindowTest, ThePicturedWindowsShowTheirProcessOnTheChosenPage) {
  // The page is a pointer to a member of the common window class, so one table can name a page for
  // windows that do not exist yet; it is resolved with window.*shot.page once the window is open.
  struct TShot {
    std::function<TProzess&()> process;
    const char* file;
    QWidget* TFormRealProcess::*page;
  };
  // The added processes are made once, before the table, and the functions refer to them. The
  // refinery occurs three times and is opened again each time, which brings the same window on
  // another page.
  auto& landfill = AddProcess<TResidualHandler>(TNewProcessKind::ResidualHandler, "Deponie");
  auto& insurance = AddProcess<TMoneyService>(TNewProcessKind::MoneyService, "Versicherung");
  auto& advice = AddService("Beratung");
  const TShot shots[] = {
      {[&]() -> TProzess& { return Process<TEUmwandlung>("Raffinerie"); }, "conversion-refinery-data.png",
       &TFormRealProcess::TabSheetDaten},
      {[&]() -> TProzess& { return Process<TEUmwandlung>("Raffinerie"); }, "conversion-refinery-meta.png",
       &TFormRealProcess::TabSheetMeta},
      {[&]() -> TProzess& { return Process<TPUmwandlung>("Integriertes Hüttenwerk"); },
       "conversion-steelworks-aux.png", &TFormRealProcess::TabSheetAux},
      {[&]() -> TProzess& { return Process<TEUmwandlung>("Raffinerie"); }, "conversion-refinery-emissions.png",
       &TFormRealProcess::TabSheetEmission},
      {[&]() -> TProzess& { return Process<TPEGewinnung>("Steinkohle-Bergbau"); }, "conversion-extraction-data.png",
       &TFormRealProcess::TabSheetDaten},
      {[&]() -> TProzess& { return landfill; }, "conversion-residue-handler-data.png",
       &TFormRealProcess::TabSheetDaten},
      {[&]() -> TProzess& { return insurance; }, "conversion-money-service-data.png",
       &TFormRealProcess::TabSheetDaten},
      {[&]() -> TProzess& { return advice; }, "conversion-service-aux.png", &TFormRealProcess::TabSheetAux},
  };
  for (const TShot& shot : shots) {
    SCOPED_TRACE(shot.file);
    TProzess& process = shot.process();
    TFormConversion& window = Open(process);
    window.PageControl->setCurrentWidget(window.*shot.page);
    // A window inside a frame is limited by it, so the frame grows first and is a little larger
    // than the window; a window without a parent skips this step.
    if (QWidget* frame = window.parentWidget()) frame->resize(1020, 700);
    window.resize(1000, 660);
    QCoreApplication::processEvents();  // the layouts follow a resize only then
    EXPECT_EQ(window.ObjectGUID(), process.GetGUID());
    EXPECT_TRUE(window.windowTitle().contains(QString::fromStdString(process.DomName())))
        << window.windowTitle().toStdString();
    EXPECT_EQ(window.PageControl->currentWidget(), window.*shot.page);
    // Asks whether the page would show if the window did, so the check does not depend on the
    // window itself being on screen.
    EXPECT_TRUE((window.*shot.page)->isVisibleTo(&window));
    SaveScreenshot(window, shot.file);
  }
}

}  // namespace
}  // namespace lirvo
