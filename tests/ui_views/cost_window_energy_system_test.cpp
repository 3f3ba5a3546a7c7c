// The cost window on the bundled project's regional power system: the
// investment and the specific cost of each year beside the internal and
// external costs, in the display units of currency and energy for costs, and
// the window going back to three columns for a generic scenario. Every
// cell's explanation adds up to the cell, in every scenario and scope.
#include "ui/views/results/other_result_windows.h"

#include "core/context.h"
#include "core/settings.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/cost_record.h"
#include "processes/real_process.h"
#include "project/em_scenario.h"
#include "project/report_tables.h"
#include "project/result_arrays.h"
#include "project/scenario.h"
#include "ui/framework/grids/grid_model.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/browser/process_browser.h"
#include "ui_views/result_window_support.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using reporttest::CellNumber;
using reporttest::TableRows;
using reporttest::TCell;
using reporttest::TRow;

/// The reports show six digits: a figure read back is within this share.
constexpr double kShown = 1e-5;

constexpr TScope kScopes[] = {TScope::sc_Local, TScope::sc_Global, TScope::sc_Total};

/// The flue-gas stages the two coal plants carry, worked out from the
/// bundled data: SCR 50 000 + precipitator 30 000 + scrubber 100 000 =
/// 180 000 € per MW of firing capacity, built twice in the plants' 40 years
/// (stages of 20 years), the second time discounted at 5 % over 20 years:
/// 1 + 1.05^−20 = 1.376889 generations, 247 840.11 € per MW of firing. The
/// firing capacity is the capacity over the plant's net efficiency (after
/// the stages' own power, as its window shows): coal 800 / 0.374513 =
/// 2 136.11 MW, +529 414 956 €; lignite 1 000 / 0.353768 = 2 826.71 MW,
/// +700 572 505 €.
constexpr double kCoalStages = 529414956;
constexpr double kLigniteStages = 700572505;

/// The years of the regional power system: annual demand and the investment
/// of its plants and its line, worked out from the bundled data: coal
/// 800 MW × 1.5 M€/MW = 1.2 G€ with its stages, lignite 1000 MW × 1.8 M€/MW =
/// 1.8 G€ with its stages, a gas unit 800 MW × 0.8 M€/MW = 0.64 G€, and one
/// 10 000 MW line over 100 km at 100 M€/km = 10 G€. From 2035 on two gas
/// units run: 1.486998746E10 € in 2025 and 2030, 1.550998746E10 € from 2035.
struct TYear {
  int Option;
  double DemandTJ;
  double Invest;  // €
};
constexpr TYear kYears[] = {
    {1, 60000, 1.2e9 + kCoalStages + 1.8e9 + kLigniteStages + 0.64e9 + 10e9},
    {2, 61000, 1.2e9 + kCoalStages + 1.8e9 + kLigniteStages + 0.64e9 + 10e9},
    {3, 62000, 1.2e9 + kCoalStages + 1.8e9 + kLigniteStages + 2 * 0.64e9 + 10e9},
    {4, 63000, 1.2e9 + kCoalStages + 1.8e9 + kLigniteStages + 2 * 0.64e9 + 10e9},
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

  /// The report "Erkläre Wert" opens for the cell; the viewer is closed again.
  std::string Explanation(TFormResultCost& window, int col, int row) {
    const auto before = Shell.Form->findChildren<TFormHtmlViewer*>();
    window.Explain(col, row);
    std::string html;
    for (TFormHtmlViewer* viewer : Shell.Form->findChildren<TFormHtmlViewer*>())
      if (!before.contains(viewer)) {
        html = viewer->Text();
        if (QWidget* frame = viewer->parentWidget()) frame->close();
        viewer->close();
        viewer->deleteLater();
      }
    return html;
  }

  /// The number a report cell shows ("1.72941E9", "640.000E6", "2,70000E3"
  /// or with "*10<sup>"); nothing when it shows none.
  static std::optional<double> Number(const TCell& cell) {
    if (const std::optional<double> value = CellNumber(cell)) return value;
    static const std::regex kE(R"(^(-?[0-9]+(?:[.,][0-9]*)?)(?:E(-?[0-9]+))?$)");
    std::smatch m;
    if (!std::regex_match(cell.Text, m, kE)) return std::nullopt;
    std::string mantissa = m[1];
    for (char& c : mantissa)
      if (c == ',') c = '.';
    return std::stod(mantissa) * std::pow(10.0, m[2].matched ? std::stoi(m[2]) : 0);
  }

  /// The first number of `row` after its label; nothing when it has none.
  static std::optional<double> RowFigure(const TRow& row) {
    for (std::size_t i = 1; i < row.size(); ++i)
      if (const std::optional<double> value = Number(row[i])) return value;
    return std::nullopt;
  }

  /// What an explanation adds up to: the sum of its tables' "Summe" rows; the
  /// specific cost's report ends with the quotient instead.
  static double ExplainedTotal(const std::string& html, int col) {
    const std::vector<TRow> rows = TableRows(html);
    if (col == TCostResultModel::kSpecificCostColumn)
      return rows.empty() ? std::nan("") : RowFigure(rows.back()).value_or(std::nan(""));
    double sum = 0;
    for (const TRow& row : rows)
      if (!row.empty() && row[0].Text == "Summe") sum += RowFigure(row).value_or(std::nan(""));
    return sum;
  }

  /// The figure of the row named `name`; NaN without such a row.
  static double Figure(const std::string& html, const std::string& name) {
    for (const TRow& row : TableRows(html))
      if (!row.empty() && row[0].Text == name) return RowFigure(row).value_or(std::nan(""));
    return std::nan("");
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

TEST_F(CostWindowOfAnEnergySystem, ExplainsTheInvestmentTheBalanceBooksAndTheAnnuityBesideIt) {
  // Each plant's row is the investment the results step books on it, its
  // stages included; the coal plant's annuity beside it is that sum times
  // the annuity factor of 40 years at 5 %, 0.05 × 1.05^40 / (1.05^40 − 1) =
  // 0.0582782: 1 729 414 956 × 0.0582782 = 100 787 200 € a year.
  ASSERT_NE(Compute("Regionales Stromsystem"), nullptr);
  TFormResultCost* window = Open();
  ASSERT_NE(window, nullptr);
  window->SetScope(TScope::sc_Total);
  const double w = UnitCurrency().w();
  struct TRowCase {
    const char* Name;
    double Invest;  // €, in 2025
  };
  const TRowCase cases[] = {
      {"Steinkohle-Kraftwerk", 1.2e9 + kCoalStages},
      {"Braunkohle-Kraftwerk", 1.8e9 + kLigniteStages},
      {"Erdgas-GuD-Kraftwerk", 0.64e9},
      {"Stromnetz", 10e9},
  };
  const std::string html = Explanation(*window, TCostResultModel::kInvestColumn, 1);
  for (const TRowCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_NEAR(Figure(html, c.Name), c.Invest * w, kShown * c.Invest * w) << html;
    auto* process = dynamic_cast<TRealProzess*>(ProjectProcesses()->GetLirvoObjectByName(c.Name));
    ASSERT_NE(process, nullptr);
    EXPECT_NEAR(process->GetKosten(1, TKindOfCost::c_Invest), c.Invest, 1e-8 * c.Invest);
  }
  EXPECT_NEAR(ExplainedTotal(html, TCostResultModel::kInvestColumn), kYears[0].Invest * w, kShown * kYears[0].Invest * w);
  auto* coal = dynamic_cast<TRealProzess*>(ProjectProcesses()->GetLirvoObjectByName("Steinkohle-Kraftwerk"));
  ASSERT_NE(coal, nullptr);
  EXPECT_NEAR(coal->GetKosten(1, TKindOfCost::c_Annuity), 0.0582782 * (1.2e9 + kCoalStages), 1e-6 * 1.0e8);
}

// The grid of the regional power system by hand: one line of 10 000 MW over
// 100 km at 100 M€ per km, 40 years at 5 %: 10 G€ × 0.0582782 = 582.782 M€ of
// capital cost a year, and 1.5 M€ per km fixed: 150 M€. It carries the demand
// with its 5 % loss, 1.05 × 60 000 = 63 000 TJ in 2025 and 1.05 × 62 000 =
// 65 100 TJ in 2035; at a variable cost of 2 € per TJ that is 126 000 € and
// 130 200 €. The electricity it carries is the plants' and the exchange's,
// which book it: the grid buys none of it. The year 2025 comes to the plants'
// 764.63 M€, the exchange's 102.10 M€ and the grid's 732.78 M€: 1.59951E9 €,
// 26 658.5 € per TJ demanded (the grid used to pay again for 180 000 TJ of
// the mix's power a year, 1.25278E9 €, in every year).
TEST_F(CostWindowOfAnEnergySystem, TheGridBooksItsOwnCostsNotTheEnergyItCarries) {
  auto* grid = dynamic_cast<TRealProzess*>(ProjectProcesses()->GetLirvoObjectByName("Stromnetz"));
  ASSERT_NE(grid, nullptr);
  const double w = UnitCurrency().w();
  constexpr double kAnnuity = 10e9 * 0.0582782;
  constexpr double kFixed = 1.5e6 * 100;
  /// The figure of the explanation's row of `process` and cost `kind`; NaN without one.
  const auto row = [](const std::string& html, const std::string& process, const std::string& kind) {
    for (const TRow& r : TableRows(html))
      if (r.size() > 2 && r[0].Text == process && r[1].Text == kind) return RowFigure(r).value_or(std::nan(""));
    return std::nan("");
  };
  struct TCase {
    int Option;
    double CarriedTJ;
  };
  const TCase years[] = {{1, 63000}, {3, 65100}};
  for (const double var : {0.0, 2.0}) {
    SCOPED_TRACE("variable cost " + std::to_string(var));
    grid->SetVarKosten(var);
    ASSERT_NE(Compute("Regionales Stromsystem"), nullptr);
    TFormResultCost* window = Open();
    ASSERT_NE(window, nullptr);
    window->SetScope(TScope::sc_Total);
    for (const TCase& year : years) {
      SCOPED_TRACE(year.Option);
      const std::string html = Explanation(*window, 1, year.Option);
      EXPECT_NEAR(row(html, "Stromnetz", "Kapitalkosten"), kAnnuity * w, kShown * kAnnuity * w) << html;
      EXPECT_NEAR(row(html, "Stromnetz", "Fixe Kosten"), kFixed * w, kShown * kFixed * w) << html;
      EXPECT_TRUE(std::isnan(row(html, "Stromnetz", "Brennstoff-/Inputkosten"))) << html;
      if (var == 0) {
        EXPECT_TRUE(std::isnan(row(html, "Stromnetz", "Variable Kosten"))) << html;
      } else {
        EXPECT_NEAR(row(html, "Stromnetz", "Variable Kosten"), var * year.CarriedTJ * w,
                    kShown * var * year.CarriedTJ * w)
            << html;
      }
      EXPECT_NEAR(grid->GetKosten(year.Option, TKindOfCost::c_Var), var * year.CarriedTJ, 1e-9 * year.CarriedTJ);
      EXPECT_EQ(grid->GetKosten(year.Option, TKindOfCost::c_Fuel), 0);
      // The cell and the cost per TJ demanded follow.
      const double cell = Shown(*window, 1, year.Option);
      EXPECT_NEAR(ExplainedTotal(html, 1), cell, kShown * cell);
      const double demand = year.CarriedTJ / 1.05;
      EXPECT_NEAR(Shown(*window, 5, year.Option) * demand, cell, 1e-9 * cell);
    }
    if (var == 0) {
      const double cell = Shown(*window, 1, 1);
      EXPECT_NEAR(cell, 1.59951e9 * w, 1e-5 * 1.59951e9 * w);
      EXPECT_NEAR(Shown(*window, 5, 1), 26658.5 * w, 1e-5 * 26658.5 * w);
      Shoot(*window, "cost_results_energy_system_grid.png");
    }
  }
}

TEST_F(CostWindowOfAnEnergySystem, TheChainAnalysisOfAFuelMixerExplainsItsFuelCost) {
  // "Prozesskettenanalyse" of the hard-coal blend (a fuel mixer) for 1 TJ:
  // the whole chain's internal cost is the blend's fuel cost, 1 TJ × the
  // coal's price of 2 700 €/TJ = 2 700 €, and its explanation names the
  // blend with it.
  auto* list = dynamic_cast<TFormProcessList*>(WindowManager().Show(TWindowKind::Processes));
  ASSERT_NE(list, nullptr);
  auto* blend = dynamic_cast<TProzess*>(ProjectProcesses()->GetLirvoObjectByName("Steinkohle-Mischung"));
  ASSERT_NE(blend, nullptr);
  list->SetActObject(blend);
  GetInitFile().SetStandardDemand(1);
  auto* analysis = dynamic_cast<TScenario*>(list->CreateChainAnalysisScenario());
  ASSERT_NE(analysis, nullptr);
  Scenarios().SetActObject(analysis);
  Q6().LowerCalcState(TCalcState::OutOfDate);
  ASSERT_TRUE(CalcBalance()) << ::testing::PrintToString(Shell.UI().Texts());
  TFormResultCost* window = Open();
  ASSERT_NE(window, nullptr);
  window->SetScope(TScope::sc_Total);
  const double w = UnitCurrency().w();
  ASSERT_NEAR(Shown(*window, 1, 1), 2700 * w, 1e-9 * 2700 * w);
  const std::string html = Explanation(*window, 1, 1);
  EXPECT_NEAR(Figure(html, "Steinkohle-Mischung"), 2700 * w, kShown * 2700 * w) << html;
  EXPECT_NEAR(ExplainedTotal(html, 1), 2700 * w, kShown * 2700 * w) << html;
}

TEST_F(CostWindowOfAnEnergySystem, EveryCellsExplanationAddsUpToTheCellInEveryBundledScenarioAndScope) {
  std::vector<TScenario*> scenarios;
  for (int i = 0; i < Scenarios().Count(); ++i)
    if (auto* scenario = dynamic_cast<TScenario*>(Scenarios().Object(i))) scenarios.push_back(scenario);
  ASSERT_GE(scenarios.size(), 2u);
  for (TScenario* scenario : scenarios) {
    SCOPED_TRACE(scenario->GetName());
    Scenarios().SetActObject(scenario);
    Q6().LowerCalcState(TCalcState::OutOfDate);
    ASSERT_TRUE(CalcBalance());
    SplitScopes();  // where the scenario's processes lie apart
    TFormResultCost* window = Open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->ShowsValues());
    for (TScope scope : kScopes) {
      window->SetScope(scope);
      for (int row = 1; row <= window->OptionRows(); ++row)
        for (int col = 1; col <= window->GetColumnCount(); ++col) {
          SCOPED_TRACE("option " + std::to_string(row) + ", column " + std::to_string(col) + ", scope " +
                       std::to_string(static_cast<int>(scope)));
          const double cell = Shown(*window, col, row);
          const std::string html = Explanation(*window, col, row);
          if (col == TCostResultModel::kSpecificCostColumn && cell == 0) continue;  // no demand, no report
          EXPECT_NEAR(ExplainedTotal(html, col), cell, kShown * std::fabs(cell) + 1e-9) << html;
        }
    }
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
