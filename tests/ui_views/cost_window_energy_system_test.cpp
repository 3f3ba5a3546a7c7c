// The cost window on the bundled project's regional power system: the
// investment and the specific cost of each year beside the internal and
// external costs, in the display units of currency and energy for costs, and
// the window going back to three columns for a generic scenario.
#include "ui/views/results/other_result_windows.h"

#include "core/context.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "project/em_scenario.h"
#include "project/result_arrays.h"
#include "project/scenario.h"
#include "ui/framework/grids/grid_model.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/windows/window_manager.h"
#include "ui_views/result_window_support.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace lirvo {
namespace {

constexpr TScope kScopes[] = {TScope::sc_Local, TScope::sc_Global, TScope::sc_Total};

/// The years of the regional power system: annual demand and the investment
/// of its plants and its line, worked out from the bundled data: coal
/// 800 MW × 1.5 M€/MW = 1.2 G€, lignite 1000 MW × 1.8 M€/MW = 1.8 G€, a gas
/// unit 800 MW × 0.8 M€/MW = 0.64 G€, and one 10 000 MW line over 100 km at
/// 100 M€/km = 10 G€. From 2035 on two gas units run.
struct TYear {
  int Option;
  double DemandTJ;
  double Invest;  // €
};
constexpr TYear kYears[] = {
    {1, 60000, 1.2e9 + 1.8e9 + 0.64e9 + 10e9},
    {2, 61000, 1.2e9 + 1.8e9 + 0.64e9 + 10e9},
    {3, 62000, 1.2e9 + 1.8e9 + 2 * 0.64e9 + 10e9},
    {4, 63000, 1.2e9 + 1.8e9 + 2 * 0.64e9 + 10e9},
};

class CostWindowOfAnEnergySystem : public resulttest::BundledProjectWindows {
 protected:
  TFormResultCost* Open() {
    auto* window = dynamic_cast<TFormResultCost*>(WindowManager().Show(TWindowKind::CostResult));
    if (window) {
      if (QWidget* frame = window->parentWidget()) frame->resize(1000, 300);
      window->resize(984, 260);
    }
    return window;
  }

  static double Shown(const TFormResult& window, int col, int row) {
    return window.Model().index(row - 1, col).data(TGridModel::RawValueRole).toDouble();
  }
  static QString Heading(const TFormResult& window, int col) {
    return window.Model().headerData(col, Qt::Horizontal).toString();
  }

  /// Chooses the display entry named `name` of `unit`; false when it has none.
  static bool Choose(TPhysEinheit& unit, const std::string& name) {
    for (int n = 1; n <= unit.Count(); ++n)
      if (unit.GetNthName(n) == name) {
        unit.SetNo(n);
        return true;
      }
    return false;
  }
};

TEST_F(CostWindowOfAnEnergySystem, ShowsEachYearsInvestmentAndInternalCostPerEnergyDemanded) {
  TScenario* scenario = Compute("Regionales Stromsystem");
  ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
  auto* system = dynamic_cast<TEMScenario*>(scenario);
  ASSERT_NE(system, nullptr);
  ASSERT_EQ(scenario->CountOptions(), static_cast<int>(std::size(kYears)));
  TFormResultCost* window = Open();
  ASSERT_NE(window, nullptr);
  QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_TRUE(window->IsEMScenario());
  ASSERT_EQ(window->GetColumnCount(), 5);
  ASSERT_EQ(window->Model().columnCount(), 6);
  ASSERT_TRUE(window->ShowsValues());
  window->SetScope(TScope::sc_Total);

  const std::string currency = UnitCurrency().Name();
  ASSERT_EQ(UnitEnergyForCosts().Name(), "TJ");
  EXPECT_EQ(Heading(*window, 4), QString::fromStdString("Investitionskosten\n[" + currency + "]"));
  EXPECT_EQ(Heading(*window, 5), QString::fromStdString("Variable Kosten\n[" + currency + "/TJ]"));
  EXPECT_EQ(Heading(*window, 1), QString::fromStdString("Interne Kosten\n[" + currency + "]"));

  const double w = UnitCurrency().w();
  for (const TYear& year : kYears) {
    SCOPED_TRACE(year.Option);
    TEMScenarioOption* option = system->EMOption(year.Option);
    ASSERT_NE(option, nullptr);
    ASSERT_DOUBLE_EQ(*option->EnergyDemandTJ(), year.DemandTJ);
    // The bundled system runs one line in every year.
    ASSERT_EQ(option->GetTDCount(1), 1);
    EXPECT_NEAR(Shown(*window, 4, year.Option), year.Invest * w, 1e-9 * year.Invest * w);
    EXPECT_DOUBLE_EQ(Shown(*window, 4, year.Option), option->InvestCost(TScope::sc_Total) * w);
    // The specific cost spreads the internal costs over the annual demand.
    const double internal = Shown(*window, 1, year.Option);
    ASSERT_GT(internal, 0);
    EXPECT_NEAR(Shown(*window, 5, year.Option) * year.DemandTJ, internal, 1e-9 * internal);
    EXPECT_DOUBLE_EQ(Shown(*window, 5, year.Option), option->GetSpecificCost(TScope::sc_Total, 1) * w);
    EXPECT_NEAR(Shown(*window, 3, year.Option), internal + Shown(*window, 2, year.Option),
                1e-12 * std::fabs(internal + Shown(*window, 2, year.Option)));
  }
  // More gas units cost more to build.
  EXPECT_GT(Shown(*window, 4, 3), Shown(*window, 4, 2));

  // Per MWh the same cost is 1/277.78 of the cost per TJ; the investment
  // keeps its value.
  TPhysEinheit& energy = UnitEnergyForCosts();
  const int tj = energy.No();
  const double perTJ = Shown(*window, 5, 1);
  const double invest = Shown(*window, 4, 1);
  ASSERT_TRUE(Choose(energy, "MWh"));
  window->UpDateUnit(energy);
  EXPECT_EQ(Heading(*window, 5), QString::fromStdString("Variable Kosten\n[" + currency + "/MWh]"));
  EXPECT_NEAR(Shown(*window, 5, 1), perTJ * 3.6 / 1000, 1e-12 * perTJ);
  EXPECT_DOUBLE_EQ(Shown(*window, 4, 1), invest);
  energy.SetNo(tj);
  window->UpDateUnit(energy);
  EXPECT_DOUBLE_EQ(Shown(*window, 5, 1), perTJ);

  Shoot(*window, "cost_results_energy_system.png");
}

TEST_F(CostWindowOfAnEnergySystem, TheScopesSplitTheInvestmentAndTheSpecificCost) {
  TScenario* scenario = Compute("Regionales Stromsystem");
  ASSERT_NE(scenario, nullptr);
  ASSERT_TRUE(SplitScopes());
  TFormResultCost* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->GetColumnCount(), 5);
  auto* system = static_cast<TEMScenario*>(scenario);
  for (int row = 1; row <= scenario->CountOptions(); ++row) {
    SCOPED_TRACE(row);
    for (TScope scope : kScopes) {
      window->SetScope(scope);
      EXPECT_DOUBLE_EQ(Shown(*window, 4, row), system->EMOption(row)->InvestCost(scope) * UnitCurrency().w());
    }
    for (int col = 4; col <= 5; ++col) {
      double parts = 0;
      for (TScope scope : {TScope::sc_Local, TScope::sc_Global}) {
        window->SetScope(scope);
        parts += Shown(*window, col, row);
      }
      window->SetScope(TScope::sc_Total);
      EXPECT_NEAR(parts, Shown(*window, col, row), 1e-9 * std::fabs(parts)) << "column " << col;
    }
  }
}

TEST_F(CostWindowOfAnEnergySystem, ExplainsTheInvestmentByPlantAndTheSpecificCostByDemand) {
  ASSERT_NE(Compute("Regionales Stromsystem"), nullptr);
  TFormResultCost* window = Open();
  ASSERT_NE(window, nullptr);
  window->SetScope(TScope::sc_Total);
  struct TCase {
    int Col;
    const char* Expected[4];
  };
  const TCase cases[] = {
      {4, {"Steinkohle-Kraftwerk", "Erdgas-GuD-Kraftwerk", "Stromnetz", "Summe"}},
      {5, {"Interne Kosten", "Gesamtbedarf", "/TJ", "Variable Kosten"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Col);
    const auto before = Shell.Form->findChildren<TFormHtmlViewer*>();
    window->Explain(c.Col, 1);
    const auto after = Shell.Form->findChildren<TFormHtmlViewer*>();
    ASSERT_EQ(after.size(), before.size() + 1);
    TFormHtmlViewer* report = nullptr;
    for (TFormHtmlViewer* viewer : after)
      if (!before.contains(viewer)) report = viewer;
    ASSERT_NE(report, nullptr);
    const std::string& html = report->Text();
    for (const char* text : c.Expected) EXPECT_NE(html.find(text), std::string::npos) << text << "\n" << html;
  }
}

TEST_F(CostWindowOfAnEnergySystem, AGenericScenarioKeepsItsThreeColumns) {
  ASSERT_NE(Compute("Regionales Stromsystem"), nullptr);
  TFormResultCost* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->Model().columnCount(), 6);

  TScenario* generic = Compute("Strombereitstellung");
  ASSERT_NE(generic, nullptr);
  ASSERT_EQ(Open(), window);  // the opener refreshes the open window
  EXPECT_FALSE(window->IsEMScenario());
  EXPECT_EQ(window->GetColumnCount(), 3);
  EXPECT_EQ(window->Model().columnCount(), 4);
  EXPECT_EQ(window->OptionRows(), generic->CountOptions());
  EXPECT_TRUE(window->GetColumnName(4).isEmpty());
  EXPECT_DOUBLE_EQ(window->CellValue(4, 1), 0);
  EXPECT_DOUBLE_EQ(window->CellValue(5, 1), 0);
  for (int row = 1; row <= generic->CountOptions(); ++row)
    EXPECT_DOUBLE_EQ(Shown(*window, 1, row), SumInternalCosts(row, window->Scope(), 1) * UnitCurrency().w());

  // And back: the energy-system columns return with the scenario.
  ASSERT_NE(Compute("Regionales Stromsystem"), nullptr);
  ASSERT_EQ(Open(), window);
  EXPECT_EQ(window->Model().columnCount(), 6);
  EXPECT_GT(Shown(*window, 4, 1), 0);
}

}  // namespace
}  // namespace lirvo
