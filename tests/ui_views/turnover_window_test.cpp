// The turnover window: its list, sort orders and filter of small values,
// on hand-made rows and on the computed bundled project; the explanation of a
// turnover by the demands behind it.
#include "ui/views/results/turnover_window.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/units.h"
#include "processes/mixer.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "project/balance.h"
#include "project/generic_scenario.h"
#include "project/scenario.h"
#include "ui/framework/grids/grid_model.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/view_windows.h"
#include "ui_framework/shell_test_support.h"
#include "ui_views/result_window_support.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDir>
#include <QPalette>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- The list without a window --------------------------------------------------------

std::vector<std::string> Names(const std::vector<TTurnoverItem>& items) {
  std::vector<std::string> names;
  for (const TTurnoverItem& item : items) names.push_back(item.ProcName);
  return names;
}

TEST(TurnoverList, SortOrdersBreakTiesByProcessName) {
  // Collection order deliberately differs from every sort order.
  const std::vector<TTurnoverItem> rows{
      {"b-Kessel", "Wärme", "TJ", 5, {}},  {"a-Netz", "Strom", "TJ", 5, {}},  {"Zug", "Transport", "tkm", 7, {}},
      {"c-Mine", "Kohle", "t", 2, {}},     {"d-Mine", "Kohle", "t", 9, {}},   {"A-Werk", "Strom", "TJ", 0.5, {}},
  };
  struct TCase {
    TTurnoverSort Order;
    std::vector<std::string> Expected;
  };
  const TCase cases[] = {
      // Ordinal comparison: capitals before small letters.
      {TTurnoverSort::Alpha, {"A-Werk", "Zug", "a-Netz", "b-Kessel", "c-Mine", "d-Mine"}},
      {TTurnoverSort::Product, {"c-Mine", "d-Mine", "A-Werk", "a-Netz", "Zug", "b-Kessel"}},
      {TTurnoverSort::Unit, {"A-Werk", "a-Netz", "b-Kessel", "c-Mine", "d-Mine", "Zug"}},
      // Within a unit the largest first; equal amounts (5, 5) by name.
      {TTurnoverSort::Value, {"a-Netz", "b-Kessel", "A-Werk", "d-Mine", "c-Mine", "Zug"}},
  };
  for (const TCase& c : cases) {
    std::vector<TTurnoverItem> items = rows;
    SortTurnoverItems(items, c.Order);
    EXPECT_EQ(Names(items), c.Expected) << static_cast<int>(c.Order);
  }
}

TEST(TurnoverList, AProcessIsListedWhenSomeOptionExceedsTheThreshold) {
  struct TCase {
    std::vector<double> Turnovers;
    double W, MinValue;
    bool Listed;
  };
  const TCase cases[] = {
      {{0, 0, 0}, 1, 0, false},      // no turnover in any option
      {{0, -3e-9, 0}, 1, 0, true},   // any turnover, of either sign
      {{1.0, 0.2}, 1, 1.0, false},   // 1.0 is not above the threshold
      {{0.0, 1.0001}, 1, 1.0, true},
      {{0.5}, 3, 1.0, true},         // compared in the display unit
      {{2.0}, 0.4, 1.0, false},
      {{-4}, 1, 1.0, true},
      {{kNaN}, 1, 0, false},         // an undefined turnover is not a value
  };
  for (const TCase& c : cases)
    EXPECT_EQ(IsListedTurnover(c.Turnovers, c.W, c.MinValue), c.Listed)
        << ::testing::PrintToString(c.Turnovers) << " w " << c.W << " min " << c.MinValue;
}

TEST(TurnoverList, AnExplanationAlertsWhenItsDemandsMissTheTurnover) {
  struct TCase {
    double Turnover, Load;
    std::vector<double> Demands;
    double Scenario;
    bool Alert;
  };
  const TCase cases[] = {
      {10, 1, {6, 4}, 0, false},
      {10, 1, {6}, 4, false},           // the option's own demand completes it
      {10, 1, {6, 4}, 0.02, true},      // 0.2 % off
      {10, 1, {6, 4.005}, 0, false},    // within the tolerance of 0.1 %
      {10, 2, {12, 8}, 0, false},       // a vehicle: demands are of turnover × load
      {0, 1, {1}, 0, true},             // nothing to compare with: not a number
  };
  for (const TCase& c : cases) {
    TTurnoverExplanation explanation;
    explanation.Turnover = c.Turnover;
    explanation.Load = c.Load;
    explanation.Shown = c.Turnover * c.Load;
    for (double d : c.Demands) explanation.Processes.push_back({"p", d});
    explanation.ScenarioDemand = c.Scenario;
    EXPECT_EQ(explanation.Alert(), c.Alert) << c.Turnover << " " << c.Scenario;
  }
}

// ---- On the computed bundled project --------------------------------------------------

class TurnoverWindowOnBundledProject : public resulttest::BundledProjectWindows {
 protected:
  TScenario* OtherScenario(const TScenario& scenario) {
    for (int i = 0; i < Scenarios().Count(); ++i) {
      auto* other = dynamic_cast<TScenario*>(Scenarios().Object(i));
      if (other && other != &scenario && other->CountOptions() != scenario.CountOptions()) return other;
    }
    return nullptr;
  }
  TFormTurnover* Open() {
    auto* window = dynamic_cast<TFormTurnover*>(WindowManager().Show(TWindowKind::Turnover));
    if (window) {
      if (QWidget* frame = window->parentWidget()) frame->resize(1000 + 16, 460 + 40);
      window->resize(1000, 460);
    }
    return window;
  }
  static double Shown(const TFormTurnover& window, int col, int row) {
    return window.Model().index(row - 1, col).data(TGridModel::RawValueRole).toDouble();
  }
  /// The largest turnover of `process` over the options, in its display unit.
  static double LargestShown(const TProzess& process, int options) {
    double largest = 0;
    for (int opt = 1; opt <= options; ++opt)
      largest = std::max(largest, std::fabs(process.GetUmsatz(opt) * process.ErzeugnisEinheit().w()));
    return largest;
  }
  static TFormHtmlViewer* LastReport() {
    TFormHtmlViewer* last = nullptr;
    for (QWidget* window : ChildWindows())
      if (auto* report = qobject_cast<TFormHtmlViewer*>(window)) last = report;
    return last;
  }
  /// The row of the process named `name`; 0 when the window does not list it.
  static int RowOf(const TFormTurnover& window, const std::string& name) {
    for (int row = 1; row <= window.Model().rowCount(); ++row)
      if (window.RowProcess(row)->GetName() == name) return row;
    return 0;
  }
  /// The demand the explanation names `customer` with; 0 when it names none.
  static double DemandOf(const TTurnoverExplanation& explanation, const std::string& customer) {
    for (const TTurnoverDemand& row : explanation.Processes)
      if (row.Name == customer) return row.Demand;
    return 0;
  }
  static TProzess& ProcessNamed(const std::string& name) {
    auto* process = dynamic_cast<TProzess*>(ProjectCollection(TCollectionSlot::Processes)->GetLirvoObjectByName(name));
    if (!process) throw EQ6InternalError("no bundled process " + name);
    return *process;
  }
};

TEST_F(TurnoverWindowOnBundledProject, RowsAreTheProcessesWithATurnoverAndCellsTheirTurnovers) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
  TFormTurnover* window = Open();
  ASSERT_NE(window, nullptr);
  QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Umsatz aller Prozesse – Szenario 'Strombereitstellung'"));
  const int options = scenario->CountOptions();
  ASSERT_EQ(options, 3);
  // Three options: the columns 3 to 5 only.
  ASSERT_EQ(window->Model().columnCount(), 6);
  for (int opt = 1; opt <= options; ++opt)
    EXPECT_EQ(window->Model().headerData(opt + 2, Qt::Horizontal).toString().toStdString(),
              scenario->GetOptionName(opt));

  int expectedRows = 0;
  ProjectProcesses()->ForEachProcess([&](TProzess& process) {
    if (LargestShown(process, options) > 0) ++expectedRows;
  });
  ASSERT_GT(expectedRows, 3);
  ASSERT_EQ(window->Model().rowCount(), expectedRows);
  EXPECT_EQ(window->SortOrder(), TTurnoverSort::Alpha);
  EXPECT_TRUE(window->SortAction(TTurnoverSort::Alpha)->isChecked());
  for (int row = 1; row <= expectedRows; ++row) {
    TProzess* process = window->RowProcess(row);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(window->Model().index(row - 1, 0).data().toString().toStdString(), process->GetName());
    EXPECT_EQ(window->Model().index(row - 1, 2).data().toString().toStdString(), process->ErzeugnisEinheitName());
    if (row > 1) {
      EXPECT_LE(window->Items()[static_cast<std::size_t>(row - 2)].ProcName, process->GetName());
    }
    for (int opt = 1; opt <= options; ++opt)
      EXPECT_DOUBLE_EQ(Shown(*window, opt + 2, row), process->GetUmsatz(opt) * process->ErzeugnisEinheit().w())
          << process->GetName() << " option " << opt;
  }
}

TEST_F(TurnoverWindowOnBundledProject, SortingByAmountAndTheSmallValueFilter) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr);
  TFormTurnover* window = Open();
  ASSERT_NE(window, nullptr);
  const int allRows = window->Model().rowCount();

  // A click on an option heading sorts by amount.
  window->HeadingClicked(4);
  EXPECT_EQ(window->SortOrder(), TTurnoverSort::Value);
  EXPECT_TRUE(window->SortAction(TTurnoverSort::Value)->isChecked());
  EXPECT_FALSE(window->SortAction(TTurnoverSort::Alpha)->isChecked());
  const auto& items = window->Items();
  for (std::size_t i = 1; i < items.size(); ++i) {
    const TTurnoverItem& a = items[i - 1];
    const TTurnoverItem& b = items[i];
    ASSERT_LE(a.UnitName, b.UnitName);
    if (a.UnitName == b.UnitName) {
      EXPECT_GE(a.Turnover, b.Turnover) << a.ProcName << " before " << b.ProcName;
    }
  }
  window->HeadingClicked(1);
  EXPECT_EQ(window->SortOrder(), TTurnoverSort::Product);

  // The filter leaves out every process whose largest turnover is 1 or less.
  window->FilterAction()->trigger();
  EXPECT_TRUE(window->HidesSmallValues());
  EXPECT_TRUE(window->FilterAction()->isChecked());
  EXPECT_EQ(window->SortOrder(), TTurnoverSort::Alpha);
  int expected = 0;
  ProjectProcesses()->ForEachProcess([&](TProzess& process) {
    if (LargestShown(process, scenario->CountOptions()) > 1.0) ++expected;
  });
  EXPECT_EQ(window->Model().rowCount(), expected);
  EXPECT_LT(expected, allRows) << "the bundled project has turnovers of 1 or less";
  for (int row = 1; row <= window->Model().rowCount(); ++row)
    EXPECT_GT(LargestShown(*window->RowProcess(row), scenario->CountOptions()), 1.0);
  window->FilterAction()->trigger();
  EXPECT_EQ(window->Model().rowCount(), allRows);
}

TEST_F(TurnoverWindowOnBundledProject, ExplanationsAddUpToTheTurnovers) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr);
  TFormTurnover* window = Open();
  ASSERT_NE(window, nullptr);
  int explained = 0;
  for (int row = 1; row <= window->Model().rowCount(); ++row) {
    TProzess* process = window->RowProcess(row);
    for (int opt = 1; opt <= scenario->CountOptions(); ++opt) {
      if (process->GetUmsatz(opt) == 0) continue;
      const TTurnoverExplanation explanation = ExplainTurnover(*process, *scenario, opt);
      // The refinery turns over only its main product's share of the diesel
      // it is asked for (heavy fuel oil is allocated by energy).
      if (process->GetName() == "Raffinerie") {
        EXPECT_LT(explanation.Allocation, 1);
        EXPECT_NEAR(explanation.ProcessDemand() * explanation.Allocation, explanation.Shown,
                    1e-9 * explanation.Shown);
      }
      EXPECT_FALSE(explanation.Alert()) << process->GetName() << " option " << opt << ": " << explanation.Sum()
                                        << " for " << explanation.Shown;
      ++explained;
    }
  }
  EXPECT_GT(explained, 5);

  // The refinery's report ends its demands with the main output's share, no alert.
  for (int row = 1; row <= window->Model().rowCount(); ++row)
    if (window->RowProcess(row)->GetName() == "Raffinerie") window->Explain(3, row);
  ASSERT_NE(LastReport(), nullptr);
  EXPECT_NE(LastReport()->Text().find("Hauptoutput"), std::string::npos);
  EXPECT_EQ(LastReport()->Text().find("Bilanzierte Differenz"), std::string::npos);

  // The report of one cell: demand rows, no alert.
  window->Explain(3, 1);
  TFormHtmlViewer* report = LastReport();
  ASSERT_NE(report, nullptr);
  const std::string& text = report->Text();
  EXPECT_NE(text.find("Nachfrage von"), std::string::npos);
  EXPECT_NE(text.find("Prozessnachfrage"), std::string::npos);
  EXPECT_EQ(text.find("Bilanzierte Differenz"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_NE(report->Viewer().palette().color(QPalette::Base), QColor(Qt::red));
}

TEST_F(TurnoverWindowOnBundledProject, VehiclesAndAnEnergySystemsLinesAreExplainedByWhatTheirCustomersBooked) {
  // Hard coal of the bundled project: 37.2467 t per TJ (lower heating value 26.848 MJ/kg).
  // "Kohlemischung": 1 TJ of electricity of the blend plant (η 0.4) burns 2.5 TJ of the blend, 40 %
  // of it (1 TJ) Colombian coal shipped 8500 km, then railed 300 km:
  //   the train 1 × 37.2467 × 300 = 11 174.0 t·km, the ship 1 × 37.2467 × 8500 = 316 596.7 t·km.
  // "Grundstoffe und Endenergie", steel: the steel works books 1.5 kg of ore per kg on 1 000 kg of steel
  // at its allocated share 1 / 1.28: 1 171.875 kg of ore railed 1 800 km, 2 109.375 t·km.
  // "Regionales Stromsystem", 2025: the option's line carries its 60 000 TJ and the 5 % loss on them,
  // 63 000 TJ, without a push; the plants and mines take 4 392.49 TJ of their own power from the grid,
  // which asks the mix for them and their loss: 1.05 × 4 392.49 = 4 612.11 TJ.
  struct TCase {
    const char* Scenario;
    const char* Process;
    double Turnover;       // as shown, t·km or TJ
    const char* Customer;  // nullptr: the option's own demand
    double Demand;
    double Tolerance;
  };
  const TCase cases[] = {
      {"Kohlemischung", "Diesel-Güterzug", 11174.0, "Kohle-Bahntransport Rotterdam–Kraftwerk", 11174.0, 0.05},
      {"Kohlemischung", "Massengutschiff", 316596.7, "Kohle-Verschiffung Kolumbien–Rotterdam", 316596.7, 0.05},
      {"Grundstoffe und Endenergie", "Diesel-Güterzug", 2109.375, "Eisenerz-Bahntransport", 2109.375, 1e-6},
      {"Regionales Stromsystem", "Stromnetz", 67392.49, nullptr, 63000, 0.005},
      {"Regionales Stromsystem", "Strommix", 19732.11, "Stromnetz", 4612.11, 0.005},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Scenario) + " / " + c.Process);
    TScenario* scenario = Compute(c.Scenario);
    ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
    TFormTurnover* window = Open();
    ASSERT_NE(window, nullptr);
    const int row = RowOf(*window, c.Process);
    ASSERT_GT(row, 0);
    EXPECT_NEAR(Shown(*window, 3, row), c.Turnover, c.Tolerance);
    const TTurnoverExplanation explanation = ExplainTurnover(*window->RowProcess(row), *scenario, 1);
    EXPECT_NEAR(c.Customer ? DemandOf(explanation, c.Customer) : explanation.ScenarioDemand, c.Demand, c.Tolerance);
    window->Explain(3, row);
    ASSERT_NE(LastReport(), nullptr);
    EXPECT_EQ(LastReport()->Text().find("Bilanzierte Differenz"), std::string::npos) << LastReport()->Text();
  }
}

TEST_F(TurnoverWindowOnBundledProject, ATransportOnAFuelMixersLineIsAskedByTheMixer) {
  // Line 1 of the blend (60 % from the Ruhr mine) railed by the diesel freight train over 100 km:
  // 2.5 TJ of blend per TJ of electricity, 0.6 × 2.5 × 37.2467 t/TJ × 100 km = 5 587.0 t·km more
  // on the train, asked by the blend.
  TProzess& train = ProcessNamed("Diesel-Güterzug");
  auto& blend = dynamic_cast<TDispatcher&>(ProcessNamed("Steinkohle-Mischung"));
  blend.SetTransportSystem(0, &train);
  blend.SetTransportLength(0, 100);

  TScenario* scenario = Compute("Kohlemischung");
  ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
  TFormTurnover* window = Open();
  ASSERT_NE(window, nullptr);
  const int row = RowOf(*window, "Diesel-Güterzug");
  ASSERT_GT(row, 0);
  EXPECT_NEAR(Shown(*window, 3, row), 11174.0 + 5587.0, 0.1);
  const TTurnoverExplanation explanation = ExplainTurnover(train, *scenario, 1);
  EXPECT_NEAR(DemandOf(explanation, "Steinkohle-Mischung"), 5587.0, 0.05);
  EXPECT_NEAR(DemandOf(explanation, "Kohle-Bahntransport Rotterdam–Kraftwerk"), 11174.0, 0.05);
  window->Explain(3, row);
  ASSERT_NE(LastReport(), nullptr);
  EXPECT_EQ(LastReport()->Text().find("Bilanzierte Differenz"), std::string::npos) << LastReport()->Text();
}

TEST_F(TurnoverWindowOnBundledProject, EveryTurnoverOfEveryBundledScenarioAddsUp) {
  int scenarios = 0;
  for (int i = 0; i < Scenarios().Count(); ++i) {
    auto* scenario = dynamic_cast<TScenario*>(Scenarios().Object(i));
    if (!scenario) continue;
    SCOPED_TRACE(scenario->GetName());
    ASSERT_EQ(Compute(scenario->GetName()), scenario) << ::testing::PrintToString(Shell.UI().Texts());
    TFormTurnover* window = Open();
    ASSERT_NE(window, nullptr);
    for (int row = 1; row <= window->Model().rowCount(); ++row) {
      TProzess* process = window->RowProcess(row);
      for (int opt = 1; opt <= scenario->CountOptions(); ++opt) {
        if (process->GetUmsatz(opt) == 0) continue;
        const TTurnoverExplanation explanation = ExplainTurnover(*process, *scenario, opt);
        EXPECT_FALSE(explanation.Alert()) << process->GetName() << " option " << opt << ": " << explanation.Sum()
                                          << " for " << explanation.Shown;
      }
    }
    ++scenarios;
  }
  EXPECT_GE(scenarios, 5);
}

TEST_F(TurnoverWindowOnBundledProject, ADemandChangedAfterTheBalanceShowsTheDifference) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr);
  TFormTurnover* window = Open();
  ASSERT_NE(window, nullptr);
  auto* option = dynamic_cast<TLirvoScenarioOption*>(scenario->GetOption(1));
  ASSERT_NE(option, nullptr);
  // The first demand of option 1 and the row of its process.
  TLirvoDemand group{};
  TLirvoObject* target = nullptr;
  for (TLirvoDemand g : kAllDemandGroups)
    if (!target && option->GetCountDemands(g) > 0 && option->GetDemandInput(g, 0)) {
      group = g;
      target = option->GetDemandInput(g, 0)->GetLinkObject();
    }
  ASSERT_NE(target, nullptr);
  int row = 0;
  for (int r = 1; r <= window->Model().rowCount(); ++r)
    if (window->RowProcess(r) == target) row = r;
  ASSERT_GT(row, 0);

  window->Explain(3, row);
  TFormHtmlViewer* agreeing = LastReport();
  ASSERT_NE(agreeing, nullptr);
  EXPECT_EQ(agreeing->Text().find("Soll"), std::string::npos);

  option->SetDemand(group, 0, option->GetDemand(group, 0) * 2);
  // The turnovers are still the scenario's own: the window explains them.
  ASSERT_TRUE(window->ShowsValues());
  window->Explain(3, row);
  TFormHtmlViewer* report = LastReport();
  ASSERT_NE(report, nullptr);
  ASSERT_NE(report, agreeing);
  EXPECT_NE(report->Text().find("Szenarionachfrage"), std::string::npos);
  EXPECT_NE(report->Text().find("Soll"), std::string::npos);
  EXPECT_NE(report->Text().find("Bilanzierte Differenz"), std::string::npos);
  EXPECT_NE(agreeing->Viewer().palette().color(QPalette::Base), QColor(Qt::red));
  EXPECT_EQ(report->Viewer().palette().color(QPalette::Base), QColor(Qt::red));
}

TEST_F(TurnoverWindowOnBundledProject, AZeroTurnoverIsNotExplained) {
  // A scenario whose options use different processes has zero cells.
  TFormTurnover* window = nullptr;
  int zeroCol = 0, zeroRow = 0;
  for (int i = 0; i < Scenarios().Count() && !zeroRow; ++i) {
    auto* scenario = dynamic_cast<TScenario*>(Scenarios().Object(i));
    if (!scenario || Compute(scenario->GetName()) != scenario) continue;
    window = Open();
    ASSERT_NE(window, nullptr);
    for (int row = 1; row <= window->Model().rowCount() && !zeroRow; ++row)
      for (int opt = 1; opt <= scenario->CountOptions() && !zeroRow; ++opt)
        if (window->RowProcess(row)->GetUmsatz(opt) == 0) {
          zeroCol = opt + 2;
          zeroRow = row;
        }
  }
  ASSERT_GT(zeroRow, 0) << "no scenario of the bundled project has a process unused in one option";
  window->Explain(zeroCol, zeroRow);
  TFormHtmlViewer* report = LastReport();
  ASSERT_NE(report, nullptr);
  EXPECT_NE(report->Text().find("Null-Werte brauchen nicht"), std::string::npos) << report->Text();
  EXPECT_EQ(report->Text().find("Nachfrage von"), std::string::npos);

  // The name columns explain nothing.
  const auto before = ChildWindows().size();
  window->Explain(1, zeroRow);
  EXPECT_EQ(ChildWindows().size(), before);
}

TEST_F(TurnoverWindowOnBundledProject, AnotherScenarioComputedLeavesTheCellsEmptyUntilOpenedAgain) {
  TScenario* first = Compute("Strombereitstellung");
  ASSERT_NE(first, nullptr);
  TScenario* second = OtherScenario(*first);
  ASSERT_NE(second, nullptr) << "the bundled project needs a scenario with another number of options";
  TFormTurnover* window = Open();
  ASSERT_NE(window, nullptr);
  QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  const int firstRows = window->Model().rowCount();

  ASSERT_EQ(Compute(second->GetName()), second) << ::testing::PrintToString(Shell.UI().Texts());
  EXPECT_FALSE(window->ShowsValues());
  EXPECT_EQ(window->BoundScenario(), first);
  EXPECT_EQ(window->Model().rowCount(), firstRows);
  for (int row = 1; row <= firstRows; ++row)
    for (int col = 3; col < window->Model().columnCount(); ++col)
      EXPECT_TRUE(window->Model().index(row - 1, col).data().toString().isEmpty()) << col << ", " << row;
  const auto before = ChildWindows().size();
  window->Explain(3, 1);
  EXPECT_EQ(ChildWindows().size(), before);

  EXPECT_EQ(WindowManager().Show(TWindowKind::Turnover), window);
  EXPECT_TRUE(window->ShowsValues());
  EXPECT_FALSE(window->IsOutOfDate());
  EXPECT_EQ(window->BoundScenario(), second);
  EXPECT_EQ(window->Model().columnCount(), 3 + second->CountOptions());
  for (int row = 1; row <= window->Model().rowCount(); ++row) {
    TProzess* process = window->RowProcess(row);
    // A vehicle's turnover is shown as the transport service: vehicle km times its load.
    const auto* real = dynamic_cast<const TRealProzess*>(process);
    const double load = real && real->IsVehicle() ? process->GetBeladung() : 1.0;
    for (int opt = 1; opt <= second->CountOptions(); ++opt)
      EXPECT_DOUBLE_EQ(Shown(*window, opt + 2, row),
                       process->GetUmsatz(opt) * load * process->ErzeugnisEinheit().w());
  }
}

TEST_F(TurnoverWindowOnBundledProject, ScreenshotOfTheTurnovers) {
  ASSERT_NE(Compute("Strombereitstellung"), nullptr);
  TFormTurnover* window = Open();
  ASSERT_NE(window, nullptr);
  window->Sort(TTurnoverSort::Value);
  QDir().mkpath(LIRVO_SCREENSHOT_DIR);
  EXPECT_TRUE(window->grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/turnover_window.png"));
}

}  // namespace
}  // namespace lirvo
