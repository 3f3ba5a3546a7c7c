// The energy-system scenario window on the bundled project's regional power
// system: its tables show the current option's balance, and every edit goes
// through the option's setters.
#include "ui/editors/scenario/em_scenario_window.h"

#include "core/context.h"
#include "ui_framework/screenshot.h"
#include "core/translate.h"
#include "core/lirvo_collection.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/conversion.h"
#include "processes/process.h"
#include "processes/transport.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/windows/object_window.h"
#include "ui/framework/grids/table_grid.h"
#include "ui/editors/editor_windows.h"
#include "ui/exchange/exchange_registration.h"
#include "ui/views/view_windows.h"
#include "ui_framework/shell_test_support.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

// Builds the GUID of an object in the bundled project: D1 is the same for each call and the last
// byte of D4 carries `n`, so the tests name an object by a small number.
TGUID BundledGUID(std::uint8_t n) {
  TGUID g;
  g.D1 = 0x4C49525F;
  g.D4[7] = n;
  return g;
}

TLirvoCollection& Scenarios() { return *ProjectCollection(TCollectionSlot::Scenarios); }

double Raw(TQ6BasicTable& table, int row, int col) {
  return table.Model().data(table.Model().index(row, col), TGridModel::RawValueRole).toDouble();
}

// Writes through the model with EditRole, the way a cell editor commits its input. The result is
// the model's verdict: false means that it refused the value.
bool Set(TQ6BasicTable& table, int row, int col, const QVariant& value) {
  return table.Model().setData(table.Model().index(row, col), value, Qt::EditRole);
}

// Starts a shell on the bundled project for each test and looks up the scenario the tests work on.
// A test opens the window with Open(), calls Settle() before an edit and ExpectEdited() after it.
class EMScenarioWindowOnBundledProject : public ::testing::Test {
 protected:
  // The project must be loaded before the scenario can be looked up, and the editor windows must
  // be registered before Open() asks for a factory. Scenario stays nullptr if the GUID is not
  // found or belongs to another class; Open() checks for that.
  EMScenarioWindowOnBundledProject() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
    RegisterEditorWindows();
    RegisterExchangeCommands();
    Scenario = dynamic_cast<TEMScenario*>(Scenarios().GetLirvoObjectByGUID(BundledGUID(170)));
  }
  // The destructor body runs before the members are destroyed, so Shell.Form still exists here.
  ~EMScenarioWindowOnBundledProject() override { Shell.Form->CloseAllChildWindows(); }

  // Makes the window through the registered factory, as found by class name, instead of
  // constructing it directly. Returns nullptr when the factory or the scenario is missing or the
  // factory makes another class of window, so callers assert on the result first.
  std::unique_ptr<TFormScenarioEM> Open() {
    const TEditorWindowFactory* factory = FindEditorWindowFactory(TEMScenario::kClassName);
    if (factory == nullptr || Scenario == nullptr) return nullptr;
    std::unique_ptr<TQ6RootObjectWindow> made = (*factory)(*Scenario);
    made->RunSetupSequence();
    auto* window = dynamic_cast<TFormScenarioEM*>(made.get());
    if (window == nullptr) return nullptr;
    // Ownership is given up only after the cast has succeeded; on the early return above, `made`
    // still owns the window and deletes it.
    made.release();
    window->resize(1180, 560);
    window->show();
    return std::unique_ptr<TFormScenarioEM>(window);
  }

  /// Nothing unsaved, results computed: what an edit must undo.
  static void Settle() {
    // Both marks have to be reset, or ExpectEdited() would pass on what an earlier edit left
    // behind.
    Scenarios().SetModified(false);
    Q6().ReachCalcState(TCalcState::ResultsComputed);
  }
  // An edit has to leave two traces: the scenario collection counts as unsaved and the computed
  // results as out of date.
  static void ExpectEdited() {
    EXPECT_TRUE(Scenarios().Modified());
    EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  }

  TStartedShell Shell;
  // Points into the project's collection; the fixture does not own it.
  TEMScenario* Scenario = nullptr;
};

TEST_F(EMScenarioWindowOnBundledProject, ShowsTheOptionsAndTheBalanceOfTheCurrentOne) {
  std::unique_ptr<TFormScenarioEM> window = Open();
  ASSERT_NE(window, nullptr);
  // The tester checks the model's consistency when it is constructed and aborts on a violation. It
  // lives for one pass of the loop, so it does not watch later changes.
  for (TQ6BasicTable* table : {window->tblOptions, window->tblTransport, window->tblSupply, window->tblBalance})
    QAbstractItemModelTester tester(&table->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  TEMScenarioOption& first = *Scenario->EMOption(1);
  // The option keeps its demands in MW and TJ while the tables show them in the selected units.
  // Expected cells are therefore the option's value times the unit's factor, and a typed value is
  // multiplied in the same way.
  const double mw = UnitPower().w();
  const double tj = UnitEnergy().w();

  EXPECT_EQ(window->tblOptions->Model().rowCount(), 4);
  EXPECT_EQ(window->tblOptions->Model().columnCount(), 7);
  EXPECT_DOUBLE_EQ(Raw(*window->tblOptions, 0, 3), first.GetDemand(TDemandTyp::dtTJEl) * tj);
  // Column 6 is the flag that tells whether the option's balance closes.
  EXPECT_TRUE(window->tblOptions->Model().data(window->tblOptions->Model().index(0, 6), TGridModel::RawValueRole)
                  .toBool());

  // Transport: the demand, the grid's losses, the demand with losses.
  ASSERT_EQ(window->tblTransport->Model().rowCount(), 3);
  // Row 0 is the demand, row 1 the single link and row 2 the total; column 3 holds power and
  // column 4 annual energy.
  EXPECT_DOUBLE_EQ(Raw(*window->tblTransport, 0, 3), first.GetDemand(TDemandTyp::dtMWEl) * mw);
  EXPECT_DOUBLE_EQ(Raw(*window->tblTransport, 1, 4), first.TDLoss(1, TDemandTyp::dtTJEl) * tj);
  EXPECT_DOUBLE_EQ(Raw(*window->tblTransport, 2, 4), first.GetFullDemand(TDemandTyp::dtTJEl) * tj);
  // Generation: three plants and their sum; the balance: what the exchange supplies.
  ASSERT_EQ(window->tblSupply->Model().rowCount(), 4);
  // The sum follows the three plants, so it stands in row 3.
  EXPECT_DOUBLE_EQ(Raw(*window->tblSupply, 3, 4), first.GetGeneration(TDemandTyp::dtTJEl) * tj);
  EXPECT_DOUBLE_EQ(Raw(*window->tblBalance, 0, 3), first.GetGridEx(TDemandTyp::dtTJEl) * tj);
  // The entry for no connection comes first, so index 0 in the grid cell means no grid.
  EXPECT_EQ(window->GridChoices(true).front().toStdString(), "keine Anbindung");
  EXPECT_TRUE(window->GridChoices(true).contains("Stromaustausch Verbundnetz"));

  // The page and the tab must be current, and the pending layout and paint events handled, before
  // the window is grabbed for the screenshot.
  window->PageControl->setCurrentWidget(window->TabSheetDaten);
  window->nbEMData->setCurrentIndex(1);
  QCoreApplication::processEvents();
  test::SaveScreenshot(*window, QStringLiteral("em_scenario_window.png"));
}

TEST_F(EMScenarioWindowOnBundledProject, DemandsHoursAndGridsGoThroughTheOption) {
  std::unique_ptr<TFormScenarioEM> window = Open();
  ASSERT_NE(window, nullptr);
  TEMScenarioOption& first = *Scenario->EMOption(1);
  const double mw = UnitPower().w();

  Settle();
  ASSERT_TRUE(Set(*window->tblTransport, 0, 3, 5000.0 * mw));  // the row "Bedarf"
  EXPECT_DOUBLE_EQ(first.GetDemand(TDemandTyp::dtMWEl), 5000);
  ExpectEdited();
  // The demand typed in the transport table must show up in the options table as well; both read
  // the same option.
  EXPECT_DOUBLE_EQ(Raw(*window->tblOptions, 0, 2), 5000 * mw);
  // 2600 MW of plants and 2000 MW of interconnectors fall short of 5250 MW.
  EXPECT_FALSE(first.OKAll());
  // The flag cell follows OKAll(): with 5 % losses 5000 MW becomes 5250 MW, against 2600 + 2000 =
  // 4600 MW.
  EXPECT_FALSE(window->tblOptions->Model().data(window->tblOptions->Model().index(0, 6), TGridModel::RawValueRole)
                   .toBool());
  EXPECT_FALSE(Set(*window->tblTransport, 1, 3, 1.0));  // a loss is computed, not typed

  Settle();
  // Kept so that the refused inputs below can be shown to leave the hours untouched.
  const double hours = first.GetPPHours(1);
  EXPECT_FALSE(Set(*window->tblSupply, 0, 2, 9999.0));  // more hours than a year has: refused, not bent
  EXPECT_DOUBLE_EQ(first.GetPPHours(1), hours);
  EXPECT_FALSE(Set(*window->tblSupply, 0, 2, 8761.0));  // one hour more than a year has
  EXPECT_DOUBLE_EQ(first.GetPPHours(1), hours);
  // The upper bound is inclusive: 365 * 24 = 8760 hours are accepted, 8761 are not.
  ASSERT_TRUE(Set(*window->tblSupply, 0, 2, 8760.0));
  EXPECT_DOUBLE_EQ(first.GetPPHours(1), 8760);
  ExpectEdited();
  Settle();
  // Table rows count from 0 and the option's plants from 1, so row 2 is plant 3. Column 1 is the
  // number of units.
  ASSERT_TRUE(Set(*window->tblSupply, 2, 1, 3));
  EXPECT_EQ(first.GetPPCount(3), 3);
  ExpectEdited();
  // The sum row must already include the new count; dividing by the factor turns the shown power
  // back into MW.
  EXPECT_DOUBLE_EQ(Raw(*window->tblSupply, 3, 3) / mw, first.GetGeneration(TDemandTyp::dtMWEl));

  Settle();
  // The cell takes an index into GridChoices(), not a name or an object.
  ASSERT_TRUE(Set(*window->tblBalance, 0, 1, 0));  // "keine Anbindung"
  EXPECT_EQ(first.GridEl(), nullptr);
  EXPECT_EQ(Raw(*window->tblBalance, 0, 3), 0);
  ExpectEdited();
  // The position is looked up by name, so the test does not depend on the order of the grids in
  // the list.
  const int exchange = static_cast<int>(window->GridChoices(true).indexOf("Stromaustausch Verbundnetz"));
  ASSERT_TRUE(Set(*window->tblBalance, 0, 1, exchange));
  ASSERT_NE(first.GridEl(), nullptr);
  EXPECT_EQ(first.GridEl()->GetName(), "Stromaustausch Verbundnetz");
}

TEST_F(EMScenarioWindowOnBundledProject, SameDemandCopiesOptionOnesDemandAndLocksTheOthers) {
  std::unique_ptr<TFormScenarioEM> window = Open();
  ASSERT_NE(window, nullptr);
  Settle();
  // click() toggles the box and emits its signals as a user's click does, so the window's own
  // handler is what sets the scenario.
  window->cbSameDemand->click();
  EXPECT_TRUE(Scenario->SameDemand());
  ExpectEdited();
  // Starts at 2 because option 1 is the source of the copy; each demand type is compared, not just
  // the power and energy the tables show.
  for (int o = 2; o <= Scenario->CountOptions(); ++o)
    for (TDemandTyp dt : kAllDemandTyps)
      EXPECT_EQ(Scenario->EMOption(o)->GetDemand(dt), Scenario->EMOption(1)->GetDemand(dt)) << o;
  // Tells from the item flags whether a cell of the options table can be edited, without trying to
  // write to it.
  auto editable = [&](int row, int col) {
    return (window->tblOptions->Model().flags(window->tblOptions->Model().index(row, col)) & Qt::ItemIsEditable) != 0;
  };
  // Option 1 stays editable since its demand now drives the others; a demand typed into another
  // row would break the equality.
  EXPECT_TRUE(editable(0, 3));
  EXPECT_FALSE(editable(1, 3));
  // A demand typed for option 1 reaches every option.
  ASSERT_TRUE(Set(*window->tblOptions, 0, 3, 50000.0 * UnitEnergy().w()));
  EXPECT_DOUBLE_EQ(Scenario->EMOption(4)->GetDemand(TDemandTyp::dtTJEl), 50000);
}

TEST_F(EMScenarioWindowOnBundledProject, DeletingAPlantOrALineTakesItOutOfTheOption) {
  std::unique_ptr<TFormScenarioEM> window = Open();
  ASSERT_NE(window, nullptr);
  TEMScenarioOption& first = *Scenario->EMOption(1);
  // DeleteSupply() acts on the current row, so the row is selected first. Row 1 is the second
  // plant.
  window->tblSupply->setCurrentIndex(window->tblSupply->Model().index(1, 1));  // the lignite plant
  window->DeleteSupply();
  EXPECT_EQ(first.AnzahlPP(), 2);
  // The plants behind the deleted one move up: the gas plant goes from position 3 to 2, and the
  // table keeps two plants and the sum.
  EXPECT_EQ(first.GetPPName(2), "Erdgas-GuD-Kraftwerk");
  EXPECT_EQ(window->tblSupply->Model().rowCount(), 3);
  window->tblTransport->setCurrentIndex(window->tblTransport->Model().index(0, 3));  // the row "Bedarf": nothing
  window->DeleteTransport();
  EXPECT_EQ(first.AnzahlTD(), 1);
  window->tblTransport->setCurrentIndex(window->tblTransport->Model().index(1, 3));
  window->DeleteTransport();
  EXPECT_EQ(first.AnzahlTD(), 0);
  // Without links, the demand and the demand with losses remain.
  EXPECT_EQ(window->tblTransport->Model().rowCount(), 2);
}

TEST_F(EMScenarioWindowOnBundledProject, AdjustingAPlantsHoursClosesItsAnnualEnergyWithinItsRange) {
  std::unique_ptr<TFormScenarioEM> window = Open();
  ASSERT_NE(window, nullptr);
  TEMScenarioOption& first = *Scenario->EMOption(1);
  // 2025: 800 MW of hard coal for 5500 h, 1000 MW of lignite for 6500 h and
  // 800 MW of gas for 3000 h give 47 880 TJ; the grid loses 5 % of the demand.
  struct TCase {
    // Counts from 1 like the option's plants, so it serves both AdjustSupply() and GetPPHours(); 4
    // is the sum row behind the three plants.
    int Row;
    double DemandTJ;
    // What AdjustSupply() returns: 0 nothing adjusted, 1 already closed, 2 hours lowered, 3 hours
    // raised, 4 stopped at the lower limit, 5 stopped at the upper limit.
    int Result;
    double Hours;  // of the plant afterwards
    const char* Message;
  };
  const TCase cases[] = {
      // 60 000 TJ: 15 120 TJ short; gas: 15 120 / 800 / 0.0036 = 5250 h more.
      {3, 60000, 3, 8250, "die Nutzungsstunden wurden erhöht"},
      {1, 60000, 5, 8760, "die Nutzungsstunden erreichen den oberen Grenzwert"},  // 5500 + 5250 > 8760
      // 30 000 TJ: 16 380 TJ too much; lignite: 16 380 / 1000 / 0.0036 = 4550 h less.
      {2, 30000, 2, 1950, "die Nutzungsstunden wurden verringert"},
      {3, 30000, 4, 0.01, "die Nutzungsstunden erreichen den unteren Grenzwert"},  // 5687.5 h > 3000 h
      {4, 60000, 0, 0, "Keine Anpassung durchgeführt"},  // the sum row
  };
  // The starting hours of plants 1 to 3. They are set again for each case, since the case before
  // has changed one of them.
  const double hours[] = {5500, 6500, 3000};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Row);
    for (int i = 1; i <= 3; ++i) first.SetPPHours(i, hours[i - 1]);
    first.SetDemand(TDemandTyp::dtTJEl, c.DemandTJ);
    // Comes after the setters above, so that ExpectEdited() sees the marks of the adjustment and
    // not those of the preparation.
    Settle();
    EXPECT_EQ(window->AdjustSupply(c.Row), c.Result);
    const std::string shown = Shell.UI().Texts().back();
    EXPECT_NE(shown.find(c.Message), std::string::npos) << shown;
    // The sum row has no hours of its own and nothing was edited, so the remaining checks do not
    // apply.
    if (c.Result == 0) continue;
    EXPECT_NEAR(first.GetPPHours(c.Row), c.Hours, 1e-9);
    ExpectEdited();
  }
  // Once closed, the balance needs nothing more.
  for (int i = 1; i <= 3; ++i) first.SetPPHours(i, hours[i - 1]);
  first.SetDemand(TDemandTyp::dtTJEl, 60000);
  ASSERT_EQ(window->AdjustSupply(3), 3);
  // With 8250 h of gas the plants give (800 * 5500 + 1000 * 6500 + 800 * 8250) * 0.0036 = 63 000
  // TJ, which is 60 000 TJ plus 5 % losses.
  EXPECT_NEAR(first.GetGeneration(TDemandTyp::dtTJEl), first.GetFullDemand(TDemandTyp::dtTJEl), 1e-6);
  EXPECT_EQ(window->AdjustSupply(3), 1);
  EXPECT_EQ(Shell.UI().Texts().back(), "Anpassung war bereits erfolgt");
}

TEST_F(EMScenarioWindowOnBundledProject, OptionsChangedElsewhereAreShownAndLeaveNoCurrentOptionBehind) {
  std::unique_ptr<TFormScenarioEM> window = Open();
  ASSERT_NE(window, nullptr);
  // The last option is made current and then deleted, so the window's option number points past
  // the end until UpdateObj() moves it to the new last option.
  window->SetActOpt(4);
  Scenario->DeleteOption(4);
  window->UpdateObj(*Scenario);  // the notice the scenario sends to open windows
  EXPECT_EQ(window->ActOpt(), 3);
  EXPECT_EQ(window->ActEMOption(), Scenario->EMOption(3));
  EXPECT_EQ(window->tblOptions->Model().rowCount(), 3);
  // A plant deleted elsewhere leaves the generation table.
  Scenario->EMOption(3)->DeletePP(1);
  // The window must also react to a notice that names one of the scenario's options instead of the
  // scenario itself.
  window->UpdateObj(*Scenario->EMOption(3));
  EXPECT_EQ(window->tblSupply->Model().rowCount(), 3);
}


/// A process of the project of class `T` other than `other`; nullptr when none.
template <class T>
T* AnotherProcess(const TLirvoObject* other) {
  const TLirvoCollection& processes = *ProjectCollection(TCollectionSlot::Processes);
  // Takes the first match in collection order; passing nullptr as `other` excludes nothing.
  for (int i = 0; i < processes.Count(); ++i)
    if (auto* process = dynamic_cast<T*>(processes.Object(i)); process && process != other) return process;
  return nullptr;
}

TEST_F(EMScenarioWindowOnBundledProject, NewAndEditChoosePlantsAndLinesInTheProcessChoice) {
  std::unique_ptr<TFormScenarioEM> window = Open();
  ASSERT_NE(window, nullptr);
  TEMScenarioOption& first = *Scenario->EMOption(1);
  const int plants = first.AnzahlPP();
  // Kept as pointers because the insertion below shifts the positions. `last` is already in the
  // option, so the test also shows that one process may stand in it twice.
  TUmwandlung* last = first.GetPPObject(plants);
  TUmwandlung* plant1 = first.GetPPObject(1);

  // A new plant goes before the plant of the active row.
  Settle();
  window->tblSupply->setCurrentIndex(window->tblSupply->Model().index(0, 1));
  // The answer has to be scripted before the action is triggered, because the triggered command
  // asks for the process at once.
  Shell.UI().ScriptProcessChoices({{TChoiceResult::OK, last}});
  window->tblSupply->FindMenuAction("MnuSupplyNew")->trigger();
  ASSERT_EQ(first.AnzahlPP(), plants + 1);
  EXPECT_EQ(first.GetPPObject(1), last);
  EXPECT_EQ(first.GetPPObject(2), plant1);
  EXPECT_EQ(first.GetPPCount(1), 1);
  EXPECT_EQ(Shell.UI().ProcessChoices().back().Kind, TSupplierKind::Energy);
  // One row for each plant, now one more than before, plus the sum row.
  EXPECT_EQ(window->tblSupply->Model().rowCount(), plants + 2);
  ExpectEdited();

  // "Bearbeiten" offers the plant's process; a process that is no conversion is refused.
  TTransport* line = first.AnzahlTD() > 0 ? first.GetTDProcess(1) : AnotherProcess<TTransport>(nullptr);
  ASSERT_NE(line, nullptr);
  Settle();
  window->tblSupply->setCurrentIndex(window->tblSupply->Model().index(0, 1));
  Shell.UI().ScriptProcessChoices({{TChoiceResult::OK, line}});
  window->tblSupply->FindMenuAction("MnuSupplyEdit")->trigger();
  EXPECT_EQ(Shell.UI().ProcessChoices().back().Process, last);
  EXPECT_EQ(first.GetPPObject(1), last);
  // A refused choice must not mark the scenarios as modified, so Settle() ran just before.
  EXPECT_FALSE(Scenarios().Modified());
  EXPECT_EQ(Shell.UI().Texts().back(), TrFormat("%s kann (hier) nicht eingefügt werden.", line->GetName()));
  Shell.UI().ScriptProcessChoices({{TChoiceResult::OK, plant1}});
  window->tblSupply->FindMenuAction("MnuSupplyEdit")->trigger();
  EXPECT_EQ(first.GetPPObject(1), plant1);
  ExpectEdited();

  // A new line from the row "Bedarf" becomes the first link.
  const int lines = first.AnzahlTD();
  // Differs from `line`, so that the later edit of the link visibly changes its process.
  TTransport* other = AnotherProcess<TTransport>(line);
  ASSERT_NE(other, nullptr);
  Settle();
  window->tblTransport->setCurrentIndex(window->tblTransport->Model().index(0, 3));
  Shell.UI().ScriptProcessChoices({{TChoiceResult::OK, line}});
  window->tblTransport->FindMenuAction("MnuTransportNew")->trigger();
  ASSERT_EQ(first.AnzahlTD(), lines + 1);
  EXPECT_EQ(first.GetTDProcess(1), line);
  EXPECT_EQ(Shell.UI().ProcessChoices().back().Kind, TSupplierKind::EnergyTransport);
  ExpectEdited();
  // "Bearbeiten" on the link's row gives it another transport.
  Settle();
  // Row 0 is the demand, so the first link stands in row 1.
  window->tblTransport->setCurrentIndex(window->tblTransport->Model().index(1, 3));
  Shell.UI().ScriptProcessChoices({{TChoiceResult::OK, other}});
  window->tblTransport->FindMenuAction("MnuTransportEdit")->trigger();
  EXPECT_EQ(first.GetTDProcess(1), other);
  ExpectEdited();
  // A plant is no line.
  Shell.UI().ScriptProcessChoices({{TChoiceResult::OK, plant1}});
  window->tblTransport->FindMenuAction("MnuTransportEdit")->trigger();
  EXPECT_EQ(first.GetTDProcess(1), other);

  // The menus follow the rows: on "Bedarf" there is no link to edit.
  window->tblTransport->setCurrentIndex(window->tblTransport->Model().index(0, 3));
  // Emitting the signal by hand runs the handlers that update the actions without opening the
  // menu, which would wait for input.
  emit window->tblTransport->PopupMenu()->aboutToShow();
  EXPECT_FALSE(window->tblTransport->FindMenuAction("MnuTransportEdit")->isEnabled());
  EXPECT_TRUE(window->tblTransport->FindMenuAction("MnuTransportNew")->isEnabled());
  EXPECT_TRUE(window->tblTransport->FindMenuAction("MnuTransportCopy")->isEnabled());
}

}  // namespace
}  // namespace lirvo
