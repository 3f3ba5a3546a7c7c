// The fuel-balance window on the computed bundled project with a combustion
// plant added: its rows and columns, the fuel taken per TJ of power, units and
// heating-value basis, the explanation of a cell, and what it shows when
// another scenario is computed.
#include "ui/views/results/fuel_balance_window.h"
#include "ui/views/results/fuel_balance_model.h"
#include "ui/framework/grids/grid_model.h"

#include "core/context.h"
#include "core/ui_services.h"
#include "core/settings.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/combustion.h"
#include "processes/energy_conversion.h"
#include "processes/process_collection.h"
#include "project/generic_scenario.h"
#include "refdata/product_collection.h"
#include "refdata/gas_fuels.h"
#include "refdata/solid_liquid_fuels.h"
#include "ui/framework/windows/child_window.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/windows/window_manager.h"
#include "ui_views/result_window_support.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QCoreApplication>
#include <QLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace lirvo {
namespace {

constexpr double kEta = 0.5;

class FuelBalanceWindowOnBundledProject : public resulttest::BundledProjectWindows {
 protected:
  FuelBalanceWindowOnBundledProject() {
    // A diesel engine of efficiency 0.5 making power, asked for 1 TJ in the
    // second option of the electricity supply.
    auto& refinery = dynamic_cast<TProzess&>(*ProjectProcesses()->GetLirvoObjectByName("Raffinerie"));
    Fuel = dynamic_cast<TFBrennstoff*>(ProjectProducts()->GetLirvoObjectByName("Diesel"));
    auto engine = std::make_unique<TVerbrennung>();
    engine->FinishCreation();
    engine->SetGUID(Q6().NewGUID());
    engine->SetDomName("Dieselmotor-Kraftwerk");
    engine->SetEngName("Fuel engine plant");
    Engine = engine.get();
    ProjectProcesses()->AddObject(std::move(engine));
    Engine->SetErzeugnis(dynamic_cast<TLirvoObject*>(ProjectProducts()->GetLirvoObjectByName("Strom")));
    Engine->SetInputProduct(Fuel);
    Engine->SetInputProcess(&refinery);
    Engine->SetEta(kEta);
    Engine->SetLocation(refinery.GetLocation());
    Engine->Update();
    auto* option = dynamic_cast<TLirvoScenarioOption*>(Electricity().GetOption(2));
    if (!option || !option->AddDemand(Engine, 1)) ADD_FAILURE() << "no demand on the engine";
  }

  TScenario& Electricity() {
    return dynamic_cast<TScenario&>(*Scenarios().GetLirvoObjectByName("Strombereitstellung"));
  }

  TFormFuelBalance* Open() {
    auto* window = dynamic_cast<TFormFuelBalance*>(WindowManager().Show(TWindowKind::FuelBalance));
    if (window) {
      if (QWidget* frame = window->parentWidget()) frame->resize(620 + 16, 300 + 40);
      window->resize(620, 300);
    }
    return window;
  }
  static double Shown(const TFormFuelBalance& window, int col, int row) {
    return window.Model().index(row - 1, col).data(TGridModel::RawValueRole).toDouble();
  }
  static QString Text(const TFormFuelBalance& window, int col, int row) {
    return window.Model().index(row - 1, col).data().toString();
  }
  /// The data row of `fuel`; 0 when none.
  static int RowOf(const TFormFuelBalance& window, const TProdukt& fuel) {
    const auto& rows = window.Balance().Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].Fuel == fuel.GetGUID()) return static_cast<int>(i) + 1;
    return 0;
  }
  static TFormHtmlViewer* LastReport() {
    TFormHtmlViewer* last = nullptr;
    for (QWidget* window : ChildWindows())
      if (auto* report = qobject_cast<TFormHtmlViewer*>(window)) last = report;
    return last;
  }
  /// The engine's take of diesel in option `opt` of the window's balance; NaN when it takes none.
  double EngineTake(const TFormFuelBalance& window, int opt) const {
    for (const TFuelUse& use : window.Balance().Rows()[static_cast<std::size_t>(RowOf(window, *Fuel) - 1)].SortedUses(opt))
      if (use.Proc == Engine->GetGUID()) return use.Amount;
    return std::nan("");
  }

  resulttest::TWindowTellingUI UI;
  TScopedUserInterface Installed{UI};
  TBrennstoff* Fuel = nullptr;
  TVerbrennung* Engine = nullptr;
};

TEST_F(FuelBalanceWindowOnBundledProject, RowsAreTheFuelsAndTheEngineBurnsOneOverItsEfficiency) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(UI.Texts());
  ASSERT_NE(Fuel, nullptr);
  ASSERT_DOUBLE_EQ(Engine->GetUmsatz(2), 1.0);
  TFormFuelBalance* window = Open();
  ASSERT_NE(window, nullptr);
  QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Brennstoffbilanz – Szenario 'Strombereitstellung'"));
  EXPECT_FALSE(window->IsOutOfDate());
  EXPECT_EQ(window->UnitLabel().text(), QStringLiteral("[TJ] (Hu)"));
  // Under the unit, the window says which processes it counts, whole at its width.
  const QLabel& scope = window->ScopeLabel();
  window->window()->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(scope.isVisibleTo(window));
  for (const char* word : {"Verbrennungsanlagen", "Verkehrsmittel", "Energieumwandlungen"})
    EXPECT_TRUE(scope.text().contains(QString::fromUtf8(word))) << word;
  EXPECT_GE(scope.height(), scope.heightForWidth(scope.width()));

  // Columns: the fuel, then the three options by name.
  ASSERT_EQ(window->Model().columnCount(), 4);
  EXPECT_EQ(window->Model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Brennstoffe"));
  for (int opt = 1; opt <= 3; ++opt)
    EXPECT_EQ(window->Model().headerData(opt, Qt::Horizontal).toString().toStdString(), scenario->GetOptionName(opt));
  // Rows: every fuel product in the collection's order, and nothing else.
  std::vector<std::string> fuels;
  const TProductCollection& products = *ProjectProducts();
  for (int i = 0; i < products.Count(); ++i)
    if (dynamic_cast<const TBrennstoff*>(products.Object(i))) fuels.push_back(products.Object(i)->GetName());
  ASSERT_GE(fuels.size(), 6u);  // hard coal, lignite, gas, crude oil, diesel, heavy fuel oil
  ASSERT_EQ(window->Model().rowCount(), static_cast<int>(fuels.size()));
  for (int row = 1; row <= window->Model().rowCount(); ++row)
    EXPECT_EQ(window->Model().headerData(row - 1, Qt::Vertical).toString().toStdString(), fuels[row - 1]);

  // 1 TJ of power from diesel at 50 %: 2 TJ of diesel, in option 2 only.
  const int diesel = RowOf(*window, *Fuel);
  ASSERT_GT(diesel, 0);
  EXPECT_DOUBLE_EQ(EngineTake(*window, 2), 1 / kEta);
  EXPECT_TRUE(std::isnan(EngineTake(*window, 1)));
  EXPECT_TRUE(std::isnan(EngineTake(*window, 3)));
  // Every cell is the sum of its takes, and each take is what a turnover burns.
  for (int row = 1; row <= window->Model().rowCount(); ++row)
    for (int opt = 1; opt <= 3; ++opt) {
      double sum = 0;
      for (const TFuelUse& use : window->Balance().Rows()[static_cast<std::size_t>(row - 1)].SortedUses(opt)) {
        auto* plant = dynamic_cast<TVerbrennung*>(ProjectProcesses()->GetLirvoObjectByGUID(use.Proc));
        if (plant) {
          EXPECT_NEAR(use.Amount, plant->GetUmsatz(opt) * plant->GetFuelShare(use.Slot) / plant->GetNetEta(),
                      1e-12 * std::fabs(use.Amount));
        }
        sum += use.Amount;
      }
      EXPECT_NEAR(Shown(*window, opt, row), sum * UnitEnergy().w(), 1e-12 * std::fabs(sum)) << row << ", " << opt;
    }
  EXPECT_GE(Shown(*window, 2, diesel), 2.0);
}

TEST_F(FuelBalanceWindowOnBundledProject, UnitsAndTheUpperHeatingValue) {
  ASSERT_NE(Compute("Strombereitstellung"), nullptr);
  TFormFuelBalance* window = Open();
  ASSERT_NE(window, nullptr);
  const int diesel = RowOf(*window, *Fuel);
  const double tj = Shown(*window, 2, diesel);
  ASSERT_GT(tj, 0);

  TPhysEinheit& energy = UnitEnergy();
  const int base = energy.No();
  int gj = 0;
  for (int n = 1; n <= energy.Count(); ++n)
    if (energy.GetNthName(n) == "GJ") gj = n;
  ASSERT_GT(gj, 0);
  energy.SetNo(gj);
  window->UpDateUnit(energy);
  EXPECT_DOUBLE_EQ(Shown(*window, 2, diesel), tj * 1000);
  EXPECT_EQ(window->UnitLabel().text(), QStringLiteral("[GJ] (Hu)"));
  energy.SetNo(base);
  window->UpDateUnit(energy);

  // On the upper heating value the same fuel is more energy: Ho / Hu times.
  const double factor = Fuel->LHVHHVFactor();
  ASSERT_GT(factor, 0.8);
  ASSERT_LT(factor, 1.0);
  Q6().Settings().SetCalcLHV(false);
  window->UpDateUnit(energy);
  EXPECT_DOUBLE_EQ(Shown(*window, 2, diesel), tj / factor);
  EXPECT_EQ(window->UnitLabel().text(), QStringLiteral("[TJ] (Ho)"));
  EXPECT_EQ(window->Model().index(diesel - 1, 2).data(Qt::BackgroundRole).value<QColor>(),
            BgrToQColor(Q6().Settings().HhvColor()));
  Q6().Settings().SetCalcLHV(true);
  window->UpDateUnit(energy);
  EXPECT_DOUBLE_EQ(Shown(*window, 2, diesel), tj);
}

TEST_F(FuelBalanceWindowOnBundledProject, AnUndefinedHeatingValueRatioShowsNotAvailable) {
  // A gas that does not burn has no heating values: Hu / Ho is no number.
  auto gas = std::make_unique<TGas>();
  gas->FinishCreation();
  gas->SetGUID(Q6().NewGUID());
  gas->SetDomName("Stickstoff");
  gas->SetEngName("Nitrogen");
  gas->SetGasContent(TContentGas::gcN2, 100);
  gas->UpdateCH4Gehalt();
  TGas* unknown = gas.get();
  ProjectProducts()->AddObject(std::move(gas));
  ASSERT_FALSE(std::isfinite(unknown->LHVHHVFactor()));
  // Made from grid power, as far as the balance is concerned.
  auto works = std::make_unique<TEUmwandlung>();
  works->FinishCreation();
  works->SetGUID(Q6().NewGUID());
  works->SetDomName("Stickstoffwerk");
  works->SetEngName("Nitrogen works");
  TEUmwandlung& supplier = *works;
  ProjectProcesses()->AddObject(std::move(works));
  auto& grid = dynamic_cast<TProzess&>(*ProjectProcesses()->GetLirvoObjectByName("Stromnetz"));
  supplier.SetErzeugnis(unknown);
  supplier.SetInputProduct(grid.GetErzeugnis());
  supplier.SetInputProcess(&grid);
  supplier.SetEta(1);
  supplier.SetLocation(grid.GetLocation());
  Engine->SetInputProduct(unknown);
  Engine->SetInputProcess(&supplier);
  Engine->Update();
  Fuel = unknown;
  ASSERT_NE(Compute("Strombereitstellung"), nullptr) << ::testing::PrintToString(UI.Texts()) << LastBalanceReport();
  TFormFuelBalance* window = Open();
  ASSERT_NE(window, nullptr);
  const int diesel = RowOf(*window, *Fuel);
  // On the lower heating value the ratio is not needed.
  EXPECT_DOUBLE_EQ(EngineTake(*window, 2), 1 / kEta);
  EXPECT_TRUE(std::isfinite(window->CellValue(2, diesel)));
  Q6().Settings().SetCalcLHV(false);
  window->UpDateUnit(UnitEnergy());
  EXPECT_TRUE(std::isnan(window->CellValue(2, diesel)));
  EXPECT_EQ(Text(*window, 2, diesel), QStringLiteral("n/a"));
  EXPECT_FALSE(Text(*window, 2, diesel).contains(QStringLiteral("inf"), Qt::CaseInsensitive));
  // A zero stays a zero.
  EXPECT_EQ(window->CellValue(1, diesel), 0);
  window->Explain(2, diesel);
  TFormHtmlViewer* report = LastReport();
  ASSERT_NE(report, nullptr);
  EXPECT_NE(report->Text().find("n/a"), std::string::npos) << report->Text();
  EXPECT_EQ(report->Text().find("inf"), std::string::npos);
  EXPECT_EQ(report->Text().find("nan"), std::string::npos);
  Q6().Settings().SetCalcLHV(true);
}

TEST_F(FuelBalanceWindowOnBundledProject, ExplanationsListTheTakesAndZerosAreNotExplained) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr);
  TFormFuelBalance* window = Open();
  ASSERT_NE(window, nullptr);
  const int diesel = RowOf(*window, *Fuel);

  window->Explain(2, diesel);
  TFormHtmlViewer* report = LastReport();
  ASSERT_NE(report, nullptr);
  const std::string& text = report->Text();
  EXPECT_NE(text.find("Brennstoffbilanz"), std::string::npos) << text;
  EXPECT_NE(text.find(scenario->GetOptionName(2)), std::string::npos) << text;
  EXPECT_NE(text.find(Engine->GetName()), std::string::npos);
  EXPECT_NE(text.find("Summe"), std::string::npos);
  EXPECT_EQ(report->windowTitle().toStdString(),
            "Erkläre Wert für Brennstoffbilanz 'Diesel' bei Option '" + scenario->GetOptionName(2) + "'");

  // A zero cell: only the message, no report.
  const auto before = ChildWindows().size();
  const auto messages = UI.Texts().size();
  window->Explain(3, diesel);
  EXPECT_EQ(ChildWindows().size(), before);
  ASSERT_EQ(UI.Texts().size(), messages + 1);
  EXPECT_EQ(UI.Texts().back(), "Null-Werte brauchen nicht erklärt werden");
  // Heading cells explain nothing.
  window->Explain(0, diesel);
  window->Explain(2, 0);
  EXPECT_EQ(ChildWindows().size(), before);
  EXPECT_EQ(UI.Texts().size(), messages + 1);
}

TEST_F(FuelBalanceWindowOnBundledProject, AnotherScenarioComputedLeavesTheBalanceOfItsOwnUntilOpenedAgain) {
  TScenario* first = Compute("Strombereitstellung");
  ASSERT_NE(first, nullptr);
  TFormFuelBalance* window = Open();
  ASSERT_NE(window, nullptr);
  QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  const int diesel = RowOf(*window, *Fuel);
  const double shown = Shown(*window, 2, diesel);
  ASSERT_GE(shown, 2.0);

  // The second scenario's option 2 asks nothing of the engine; its options
  // are named otherwise.
  TScenario* second = Compute("Grundstoffe und Endenergie");
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(Engine->GetUmsatz(2), 0);
  ASSERT_NE(second->GetOptionName(2), first->GetOptionName(2));
  EXPECT_TRUE(window->IsOutOfDate());
  EXPECT_EQ(window->BoundScenario(), first->GetGUID());
  // The first scenario's numbers under the first scenario's names.
  EXPECT_EQ(window->Model().headerData(2, Qt::Horizontal).toString().toStdString(), first->GetOptionName(2));
  EXPECT_DOUBLE_EQ(Shown(*window, 2, diesel), shown);

  // Opened again: the second scenario's balance.
  EXPECT_EQ(WindowManager().Show(TWindowKind::FuelBalance), window);
  EXPECT_FALSE(window->IsOutOfDate());
  EXPECT_EQ(window->BoundScenario(), second->GetGUID());
  ASSERT_EQ(window->Model().columnCount(), second->CountOptions() + 1);
  EXPECT_EQ(window->Model().headerData(2, Qt::Horizontal).toString().toStdString(), second->GetOptionName(2));
  EXPECT_TRUE(std::isnan(EngineTake(*window, 2)));

  // The bound scenario computed anew after a change: the window fills itself.
  ASSERT_EQ(Compute("Strombereitstellung"), first);
  EXPECT_EQ(WindowManager().Show(TWindowKind::FuelBalance), window);
  auto* option = dynamic_cast<TLirvoScenarioOption*>(first->GetOption(2));
  ASSERT_NE(option, nullptr);
  int demand = -1;
  for (int i = 0; i < option->GetCountDemands(TLirvoDemand::gdEnergy); ++i)
    if (option->GetDemandInput(TLirvoDemand::gdEnergy, i)->GetLinkObject() == Engine) demand = i;
  ASSERT_GE(demand, 0);
  option->SetDemand(TLirvoDemand::gdEnergy, demand, 3);
  EXPECT_TRUE(window->IsOutOfDate());
  ASSERT_TRUE(CalcBalance());
  EXPECT_FALSE(window->IsOutOfDate());
  EXPECT_DOUBLE_EQ(EngineTake(*window, 2), 3 / kEta);
}

TEST_F(FuelBalanceWindowOnBundledProject, ScreenshotOfTheFuelBalance) {
  ASSERT_NE(Compute("Strombereitstellung"), nullptr);
  TFormFuelBalance* window = Open();
  ASSERT_NE(window, nullptr);
  Shoot(*window, "fuel_balance.png");
}

}  // namespace
}  // namespace lirvo

namespace lirvo {
namespace {

TEST_F(FuelBalanceWindowOnBundledProject, TheModelStandsWithoutItsWindowAndKeepsItsBalance) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(UI.Texts());
  TFuelBalanceModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 1);
  model.Fill(scenario);
  EXPECT_EQ(model.BoundScenario(), scenario->GetGUID());
  ASSERT_EQ(model.columnCount(), scenario->CountOptions() + 1);
  ASSERT_EQ(model.rowCount(), static_cast<int>(model.Balance().Rows().size()));
  TFormFuelBalance* window = Open();
  ASSERT_NE(window, nullptr);
  // The window shows what a model of its own forms: cell by cell the same.
  ASSERT_EQ(window->Model().rowCount(), model.rowCount());
  for (int row = 0; row < model.rowCount(); ++row)
    for (int col = 0; col < model.columnCount(); ++col)
      EXPECT_EQ(window->Model().index(row, col).data(), model.index(row, col).data()) << row << " " << col;
  // Nothing is editable, and a notice of the calculation state leaves the held balance.
  EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
  const QVariant before = model.index(0, 1).data(TGridModel::RawValueRole);
  emit ModelNotices().CalcStateChanged(TCalcState::OutOfDate);
  EXPECT_EQ(model.index(0, 1).data(TGridModel::RawValueRole), before);
  model.Clear();
  EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
}  // namespace lirvo
