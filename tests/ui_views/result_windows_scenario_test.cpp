// Result windows stay with the scenario they were opened on. Another scenario
// made current in the scenario list, a display unit changed, that other
// scenario computed, a scope chosen, "Berechnen" clicked: each window shows
// its own scenario's figures under its own scenario's name, and the scenario
// current meanwhile stays current and unchanged.
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/emission_results.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "project/balance.h"
#include "project/fuel_balance.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "project/result_figures.h"
#include "project/scenario.h"
#include "refdata/product_collection.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/grids/grid_model.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/lists/scenario_list.h"
#include "ui/views/results/air_result_windows.h"
#include "ui/views/results/chart_windows.h"
#include "ui/views/results/fuel_balance_window.h"
#include "ui/views/results/other_result_windows.h"
#include "ui/views/results/turnover_window.h"
#include "ui_framework/screenshot.h"
#include "ui_views/result_window_support.h"

#include <QBarSet>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using enum TVisArt;

constexpr const char* kOwnName = "Strombereitstellung";       // a generic scenario, 3 options
constexpr const char* kOtherName = "Regionales Stromsystem";  // an energy-system scenario, 4 options
constexpr TScope kScopes[] = {TScope::sc_Local, TScope::sc_Global, TScope::sc_Total};
/// Result view 1 as the chart shows it: the CO2 equivalent, booked in the
/// emission results under this index.
constexpr int kChartIndex = -1;

/// A value cell as the table shows it, in display units; none when it shows no number.
std::optional<double> Cell(const QAbstractItemModel& model, int col, int row) {
  const QVariant value = model.index(row - 1, col).data(TGridModel::RawValueRole);
  if (value.typeId() != QMetaType::Double) return std::nullopt;
  return value.toDouble();
}

/// The figures of the scenario computed now, read straight from the model's
/// stores in base units: what every window must show for it.
struct TFigures {
  std::string Scenario;
  std::vector<std::string> Options;
  /// [scope][option][emission index of the compact greenhouse-gas columns]
  std::map<TScope, std::vector<std::vector<double>>> GHG;
  /// [scope][option][internal, external, total]
  std::map<TScope, std::vector<std::vector<double>>> Costs;
  TFuelBalance Fuels;
  /// Turnover of every process with one, per option.
  std::map<TGUID, std::vector<double>, TGUIDLess> Turnovers;
  /// The chart's bars: [option] local and all others.
  std::vector<std::pair<double, double>> Chart;

  static TFigures Of(const TScenario& scenario, const std::vector<int>& ghgIndexes) {
    TFigures f;
    f.Scenario = scenario.GetName();
    const int n = scenario.CountOptions();
    for (int opt = 1; opt <= n; ++opt) f.Options.push_back(scenario.GetOptionName(opt));
    for (TScope scope : kScopes)
      for (int opt = 1; opt <= n; ++opt) {
        std::vector<double>& ghg = f.GHG[scope].emplace_back();
        for (int ei : ghgIndexes) ghg.push_back(EmissionResults("test").At(ei, 1).GetValue(scope, opt));
        f.Costs[scope].push_back(
            {SumInternalCosts(opt, scope, 1), SumExternalCosts(opt, scope, 1), TotalCosts(opt, scope, 1)});
      }
    f.Fuels = TFuelBalance::Compute(*ProjectProducts(), *ProjectProcesses(), n);
    ProjectProcesses()->ForEachProcess([&](TProzess& p) {
      const std::vector<double> turnovers = OptionTurnovers(p, n);
      for (double u : turnovers)
        if (u != 0) {
          f.Turnovers[p.GetGUID()] = turnovers;
          break;
        }
    });
    const TSchadArray& chart = EmissionResults("test").At(kChartIndex, 1);
    for (int opt = 1; opt <= n; ++opt)
      f.Chart.emplace_back(chart.GetValue(TScope::sc_Local, opt), chart.GetValue(TScope::sc_Global, opt));
    return f;
  }
};

class ResultWindowsKeepTheirScenario : public resulttest::BundledProjectWindows {
 protected:
  ~ResultWindowsKeepTheirScenario() override {
    Shell.Form->CloseAllChildWindows();
    UnitMass().SetNo(FKilogram);
    UnitEnergy().SetNo(FEnergy);
    ResultEvaluator(1).SetLocation(nullptr);
  }

  static TScenario* Named(const char* name) { return dynamic_cast<TScenario*>(Scenarios().GetLirvoObjectByName(name)); }

  static bool ChooseUnit(TPhysEinheit& unit, const std::string& name) {
    for (int n = 1; n <= unit.Count(); ++n)
      if (unit.GetNthName(n) == name) {
        unit.SetNo(n);  // tells the windows
        return true;
      }
    return false;
  }

  template <typename W>
  W* Open(TWindowKind kind) {
    auto* window = dynamic_cast<W*>(WindowManager().Show(kind));
    if (window) {
      if (QWidget* frame = window->parentWidget()) frame->resize(900 + 16, 260 + 40);
      window->resize(900, 260);
    }
    return window;
  }

  /// Clicks the row of `scenario` in the scenario list, as the user chooses it.
  void ChooseInList(const TScenario& scenario) {
    const int row = List->Model().RowOf(scenario.GetGUID());
    ASSERT_GE(row, 0);
    const QModelIndex index = List->Model().index(row);
    List->lbObjects->setCurrentIndex(index);
    QTest::mouseClick(List->lbObjects->viewport(), Qt::LeftButton, {}, List->lbObjects->visualRect(index).center());
  }

  /// The caption a window of `title` on the own scenario has.
  std::string Caption(const QString& title, bool outOfDate = false) const {
    return title.toStdString() + " – Szenario '" + Own->GetName() + "'" + (outOfDate ? " – nicht aktuell" : "");
  }

  /// The greenhouse-gas window shows `f` for its scope in the display unit of mass.
  static void ExpectGHG(const TFormEmissionResult& window, const TFigures& f) {
    SCOPED_TRACE("greenhouse gases, scope " + std::to_string(int(window.Scope())));
    ASSERT_TRUE(window.ShowsValues());
    ASSERT_EQ(window.Model().rowCount(), static_cast<int>(f.Options.size()));
    for (int opt = 1; opt <= window.OptionRows(); ++opt) {
      EXPECT_EQ(window.Model().headerData(opt - 1, Qt::Vertical).toString().toStdString(), f.Options[opt - 1]);
      for (int col = 1; col <= window.GetColumnCount(); ++col) {
        const double expected = f.GHG.at(window.Scope())[opt - 1][col - 1] * UnitMass().w();
        const std::optional<double> shown = Cell(window.Model(), col, opt);
        ASSERT_TRUE(shown.has_value()) << col << ", " << opt;
        EXPECT_DOUBLE_EQ(*shown, expected) << col << ", " << opt;
      }
    }
  }

  /// The cost window shows `f` for its scope: the three columns of a generic scenario.
  static void ExpectCosts(const TFormResultCost& window, const TFigures& f) {
    SCOPED_TRACE("costs, scope " + std::to_string(int(window.Scope())));
    ASSERT_TRUE(window.ShowsValues());
    ASSERT_EQ(window.GetColumnCount(), 3);
    ASSERT_EQ(window.Model().rowCount(), static_cast<int>(f.Options.size()));
    for (int opt = 1; opt <= window.OptionRows(); ++opt) {
      EXPECT_EQ(window.Model().headerData(opt - 1, Qt::Vertical).toString().toStdString(), f.Options[opt - 1]);
      for (int col = 1; col <= 3; ++col) {
        const double expected = f.Costs.at(window.Scope())[opt - 1][col - 1] * UnitCurrency().w();
        const std::optional<double> shown = Cell(window.Model(), col, opt);
        ASSERT_TRUE(shown.has_value()) << col << ", " << opt;
        EXPECT_DOUBLE_EQ(*shown, expected) << col << ", " << opt;
      }
    }
  }

  static void ExpectFuels(const TFormFuelBalance& window, const TFigures& f) {
    SCOPED_TRACE("fuel balance");
    const auto& rows = window.Balance().Rows();
    ASSERT_EQ(window.Balance().Options(), static_cast<int>(f.Options.size()));
    ASSERT_EQ(rows.size(), f.Fuels.Rows().size());
    for (int opt = 1; opt <= window.Balance().Options(); ++opt)
      EXPECT_EQ(window.Model().headerData(opt, Qt::Horizontal).toString().toStdString(), f.Options[opt - 1]);
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (int opt = 1; opt <= window.Balance().Options(); ++opt) {
        EXPECT_EQ(rows[r].Fuel, f.Fuels.Rows()[r].Fuel);
        EXPECT_DOUBLE_EQ(rows[r].Amount(opt), f.Fuels.Rows()[r].Amount(opt)) << r << ", " << opt;
      }
  }

  static void ExpectTurnovers(const TFormTurnover& window, const TFigures& f) {
    SCOPED_TRACE("turnovers");
    ASSERT_TRUE(window.ShowsValues());
    ASSERT_EQ(window.OptionCount(), static_cast<int>(f.Options.size()));
    ASSERT_EQ(window.Items().size(), f.Turnovers.size());
    for (int opt = 1; opt <= window.OptionCount(); ++opt)
      EXPECT_EQ(window.Model().headerData(TTurnoverModel::kFirstOptionColumn + opt - 1, Qt::Horizontal)
                    .toString()
                    .toStdString(),
                f.Options[opt - 1]);
    for (int row = 1; row <= static_cast<int>(window.Items().size()); ++row) {
      const TProzess* process = window.RowProcess(row);
      ASSERT_NE(process, nullptr);
      const std::vector<double>& expected = f.Turnovers.at(process->GetGUID());
      for (int opt = 1; opt <= window.OptionCount(); ++opt)
        EXPECT_DOUBLE_EQ(window.CellValue(TTurnoverModel::kFirstOptionColumn + opt - 1, row),
                         expected[opt - 1] * process->ErzeugnisEinheit().w() * TurnoverLoad(*process))
            << process->GetName() << ", " << opt;
    }
  }

  static void ExpectChart(const TFormGraph& chart, const TFigures& f, double w) {
    SCOPED_TRACE("chart of " + f.Scenario);
    EXPECT_TRUE(chart.windowTitle().endsWith(" – Szenario '" + QString::fromStdString(f.Scenario) + "'"))
        << chart.windowTitle().toStdString();
    ASSERT_EQ(chart.Series1()->count(), static_cast<int>(f.Chart.size()));
    std::vector<std::string> categories;
    for (const QString& category : chart.Categories()) categories.push_back(category.toStdString());
    EXPECT_EQ(categories, f.Options);
    for (std::size_t i = 0; i < f.Chart.size(); ++i) {
      const auto [local, global] = f.Chart[i];
      EXPECT_DOUBLE_EQ(chart.Series1()->at(static_cast<qsizetype>(i)), local * w) << i;
      EXPECT_NEAR(chart.Series2()->at(static_cast<qsizetype>(i)), global * w, 1e-9 * std::fabs((local + global) * w));
    }
  }

  /// The other scenario is current, unchanged, and no results are claimed for it.
  void ExpectOtherStillCurrent() {
    EXPECT_EQ(GetActScenario(), Other);
    EXPECT_EQ(List->ActScenario(), Other);
    EXPECT_EQ(List->lbObjects->currentIndex().row(), List->Model().RowOf(Other->GetGUID()));
    EXPECT_FALSE(Scenarios().Modified());
    EXPECT_EQ(Other->CountOptions(), OtherOptions);
    EXPECT_NE(Q6().CalcState(), TCalcState::ResultsComputed);
  }

  resulttest::TWindowTellingUI UI;
  TScopedUserInterface Installed{UI};
  int FKilogram = UnitMass().No();
  int FEnergy = UnitEnergy().No();
  TScenario* Own = nullptr;
  TScenario* Other = nullptr;
  int OtherOptions = 0;
  TFormScenarioList* List = nullptr;
};

TEST_F(ResultWindowsKeepTheirScenario, CaptionRowsFiguresRefillsAndComputeAreTheWindowsOwnScenarios) {
  Own = Named(kOwnName);
  Other = Named(kOtherName);
  ASSERT_TRUE(Own && Other);
  OtherOptions = Other->CountOptions();
  ASSERT_NE(OtherOptions, Own->CountOptions());

  // The own scenario computed with a location that splits the scopes, the
  // chart on its CO2 equivalent; its figures read straight from the stores.
  ASSERT_EQ(Compute(kOwnName), Own) << ::testing::PrintToString(UI.Texts());
  ASSERT_TRUE(resulttest::ChooseSplittingLocation());
  ResultEvaluator(1).SetArt(geGHG);
  ResultEvaluator(1).SetSub(1);
  ASSERT_TRUE(CalcBalance());
  auto* ghg = Open<TFormResultGHG>(TWindowKind::GHGResult);
  ASSERT_NE(ghg, nullptr);
  std::vector<int> ghgIndexes;
  for (int col = 1; col <= ghg->GetColumnCount(); ++col) ghgIndexes.push_back(ghg->ColumnEmissionIndex(col));
  const TFigures own = TFigures::Of(*Own, ghgIndexes);
  double fuels = 0;
  for (const TFuelBalanceRow& row : own.Fuels.Rows())
    for (int opt = 1; opt <= own.Fuels.Options(); ++opt) fuels += std::fabs(row.Amount(opt));
  ASSERT_GT(fuels, 0) << "the own scenario burns fuels";

  auto* cost = Open<TFormResultCost>(TWindowKind::CostResult);
  auto* fuel = Open<TFormFuelBalance>(TWindowKind::FuelBalance);
  auto* turnover = Open<TFormTurnover>(TWindowKind::Turnover);
  TFormGraph* chart = ShowChart(QStringLiteral("Strom"));
  ASSERT_TRUE(cost && fuel && turnover && chart);
  chart->parentWidget()->resize(760 + 16, 420 + 40);
  chart->resize(760, 420);
  const QString ghgTitle = "Ergebnisse: " + ghg->GetTitle();
  const QString costTitle = "Ergebnisse: " + cost->GetTitle();
  const QString chartTitle = "Grafik: " + QString::fromStdString(ResultEvaluator(1).GetErgebnisName());
  EXPECT_EQ(chart->windowTitle().toStdString(), Caption(chartTitle)) << "the chart names its scenario";

  // The other scenario chosen in the list: nothing is computed, and every
  // window still shows its own scenario's figures under its name.
  List = dynamic_cast<TFormScenarioList*>(WindowManager().ShowScenarios(kScenarioPageEdit));
  ASSERT_NE(List, nullptr);
  List->resize(700, 420);
  ChooseInList(*Other);
  ASSERT_EQ(GetActScenario(), Other);
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  EXPECT_EQ(ghg->windowTitle().toStdString(), Caption(ghgTitle));
  EXPECT_EQ(cost->windowTitle().toStdString(), Caption(costTitle));
  EXPECT_EQ(fuel->windowTitle().toStdString(), Caption("Brennstoffbilanz"));
  EXPECT_EQ(turnover->windowTitle().toStdString(), Caption("Umsatz aller Prozesse"));
  EXPECT_EQ(chart->windowTitle().toStdString(), Caption(chartTitle));
  ExpectGHG(*ghg, own);
  ExpectCosts(*cost, own);
  ExpectFuels(*fuel, own);
  ExpectTurnovers(*turnover, own);
  ExpectChart(*chart, own, UnitMass().w());
  const double chartUnit = UnitMass().w();
  test::ShowAndSaveScreenshot(*cost->parentWidget(), "result-window-own-scenario-another-current.png");
  test::ShowAndSaveScreenshot(*chart->parentWidget(), "chart-window-own-scenario-another-current.png");

  // Display units changed: the refills show the own scenario's figures.
  ASSERT_TRUE(ChooseUnit(UnitMass(), "t"));
  ASSERT_TRUE(ChooseUnit(UnitEnergy(), "GJ"));
  ExpectGHG(*ghg, own);
  ExpectCosts(*cost, own);
  ExpectFuels(*fuel, own);
  ExpectTurnovers(*turnover, own);
  ExpectChart(*chart, own, chartUnit);  // drawn once, in the unit it names
  EXPECT_EQ(cost->windowTitle().toStdString(), Caption(costTitle));
  EXPECT_EQ(GetActScenario(), Other);
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);

  // The other scenario computed and drawn: the windows are out of date and
  // still name their own scenario.
  ASSERT_TRUE(CalcBalance()) << ::testing::PrintToString(UI.Texts());
  const TFigures other = TFigures::Of(*Other, ghgIndexes);
  TFormGraph* otherChart = ShowChart(QStringLiteral("Region"));
  ASSERT_NE(otherChart, nullptr);
  ExpectChart(*otherChart, other, UnitMass().w());
  for (TResultWindow* window : std::initializer_list<TResultWindow*>{ghg, cost, fuel, turnover})
    EXPECT_TRUE(window->IsOutOfDate()) << window->windowTitle().toStdString();
  EXPECT_EQ(ghg->windowTitle().toStdString(), Caption(ghgTitle, true));
  EXPECT_EQ(fuel->windowTitle().toStdString(), Caption("Brennstoffbilanz", true));
  EXPECT_FALSE(ghg->ShowsValues()) << "no figures of the other scenario under the own options";
  test::ShowAndSaveScreenshot(*ghg->parentWidget(), "result-window-own-scenario-out-of-date.png");

  // A scope chosen: the window computes its own scenario for it.
  QTest::mouseClick(&ghg->ScopeButton(TScope::sc_Global), Qt::LeftButton);
  ASSERT_EQ(ghg->Scope(), TScope::sc_Global);
  EXPECT_FALSE(ghg->IsOutOfDate());
  EXPECT_EQ(ghg->windowTitle().toStdString(), Caption(ghgTitle));
  ExpectGHG(*ghg, own);
  ExpectOtherStillCurrent();
  ExpectChart(*otherChart, other, UnitMass().w());

  // "Berechnen" in each window, the other scenario computed before each.
  struct TCase {
    TResultWindow* Window;
    QString Title;
    std::function<void()> ExpectOwnFigures;
  };
  const TCase cases[] = {
      {cost, costTitle, [&] { ExpectCosts(*cost, own); }},
      {fuel, "Brennstoffbilanz", [&] { ExpectFuels(*fuel, own); }},
      {turnover, "Umsatz aller Prozesse", [&] { ExpectTurnovers(*turnover, own); }},
      {ghg, ghgTitle, [&] { ExpectGHG(*ghg, own); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title.toStdString());
    ASSERT_TRUE(CalcBalance());
    ASSERT_TRUE(c.Window->IsOutOfDate());
    ASSERT_NE(c.Window->ComputeButton(), nullptr);
    QTest::mouseClick(c.Window->ComputeButton(), Qt::LeftButton);
    EXPECT_FALSE(c.Window->IsOutOfDate());
    EXPECT_EQ(c.Window->windowTitle().toStdString(), Caption(c.Title));
    c.ExpectOwnFigures();
    ExpectOtherStillCurrent();
  }
  test::ShowAndSaveScreenshot(*cost->parentWidget(), "result-window-own-scenario-computed.png");

  // Every scope of the cost window after the other scenario was computed.
  ASSERT_TRUE(CalcBalance());
  for (TScope scope : kScopes) {
    cost->SetScope(scope);
    EXPECT_FALSE(cost->IsOutOfDate());
    EXPECT_EQ(cost->windowTitle().toStdString(), Caption(costTitle));
    ExpectCosts(*cost, own);
  }
  ExpectOtherStillCurrent();

  // The other scenario's figures are what they were before.
  ASSERT_TRUE(CalcBalance());
  const TFigures again = TFigures::Of(*Other, ghgIndexes);
  EXPECT_EQ(again.GHG, other.GHG);
  EXPECT_EQ(again.Costs, other.Costs);
  EXPECT_EQ(again.Turnovers, other.Turnovers);
  ExpectChart(*otherChart, other, UnitMass().w());
  ExpectChart(*chart, own, chartUnit);
}

}  // namespace
}  // namespace lirvo
