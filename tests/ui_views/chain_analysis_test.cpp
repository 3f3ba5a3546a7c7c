// The process list's chain analysis on the bundled project, balanced as the
// user balances it: every option of a level holds what the process's push
// sends to the suppliers of that kind of line, and the first option of a
// level holds the process alone.
#include "core/context.h"
#include "core/links.h"
#include "core/settings.h"
#include "processes/combustion.h"
#include "processes/filter.h"
#include "processes/emission_results.h"
#include "processes/conversion.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "project/balance.h"
#include "project/generic_scenario.h"
#include "project/project_io.h"
#include "project/result_evaluator.h"
#include "project/result_figures.h"
#include "refdata/emission_catalogue.h"
#include "result_window_support.h"
#include "ui/views/browser/process_browser.h"
#include "ui/views/results/other_result_windows.h"
#include "ui/framework/grids/grid_model.h"
#include "core/html_writer.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "project/report_tables.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/framework/grids/grid_model.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/views/results/turnover_window.h"
#include "ui/views/lists/scenario_list.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui_framework/dialog_test_support.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <regex>
#include <utility>
#include <cmath>
#include <string>
#include <vector>

namespace lirvo {
namespace {

/// The options the analysis of a process from the process list makes:
/// option 1 is the process with its chain, then five per level.
enum TLevelOption { kDirect = 0, kSupplies = 1, kTransports = 2, kCredits = 3, kChain = 4 };
int OptionOf(int level, TLevelOption kind) { return 2 + 5 * (level - 1) + kind; }

class ChainAnalysis : public resulttest::BundledProjectWindows {
 protected:
  ChainAnalysis() {
    FIncludeMaterials = Q6().IncludeMaterialInputs;
    FIncludeTransport = Q6().IncludeTransport;
  }
  ~ChainAnalysis() override {
    Q6().IncludeMaterialInputs = FIncludeMaterials;
    Q6().IncludeTransport = FIncludeTransport;
  }

  static TProzess& Process(const std::string& name) {
    auto* process = dynamic_cast<TProzess*>(ProjectProcesses()->GetLirvoObjectByName(name));
    if (!process) throw std::runtime_error("no process " + name);
    return *process;
  }

  /// The analysis scenario of `process` for `demand` output units, made by
  /// the process list and balanced; nullptr when either fails.
  TLirvoScenario* Analyse(TProzess& process, double demand) {
    auto* browser = dynamic_cast<TFormProcessList*>(WindowManager().Show(TWindowKind::Processes));
    if (!browser) return nullptr;
    browser->SetActObject(&process);
    GetInitFile().SetStandardDemand(demand * process.ErzeugnisEinheit().w());
    auto* scenario = dynamic_cast<TLirvoScenario*>(browser->CreateChainAnalysisScenario());
    if (!scenario) return nullptr;
    Scenarios().SetActObject(scenario);
    Q6().LowerCalcState(TCalcState::OutOfDate);
    return CalcBalance() ? scenario : nullptr;
  }

  /// The throughput a demand of `demand` gives `process`: its own share, a
  /// vehicle's over its load.
  static double Received(const TProzess& process, double demand) {
    const TReceiveRule rule = process.ReceiveRule();
    if (rule.Kind == TReceiveRule::TKind::Drop) return 0;
    if (!rule.Converts) return demand;
    return rule.Factor.Divide ? demand / rule.Factor.Value : demand * rule.Factor.Value;
  }

  /// The demands option `Opt` puts on `process`, summed.
  static double Demand(TLirvoScenario& scenario, int Opt, const TProzess& process) {
    TLirvoScenarioOption* option = scenario.GenericOption(Opt);
    double sum = 0;
    if (!option) return sum;
    for (TLirvoDemand group : kAllDemandGroups)
      for (int k = 0; k < option->GetCountDemands(group); ++k)
        if (TIOLink* link = option->GetDemandInput(group, k); link && link->GetLinkObject() == &process)
          sum += option->GetDemand(group, k);
    return sum;
  }

  /// The hard coal plant's ash goes to the cement works, 50 km by the
  /// freight train; 100 t of cement per MW come by the same train over 100 km.
  static void GiveTheHardCoalPlantsAshAndCementATrain() {
    TRealProzess& plant = dynamic_cast<TRealProzess&>(Process("Steinkohle-Kraftwerk"));
    TProzess& train = Process("Diesel-Güterzug");
    TProzess& cement = Process("Zementwerk");
    TResidualLink& ash = plant.GetResidualLink(eiAsche);
    ash.SetLinkObject(&cement);
    ash.SetTransportSystem(&train);
    ash.SetTransLength(50);
    TTransportLink& material = plant.AddMaterial(&cement, 100000);
    material.SetTransportSystem(&train);
    material.SetTransLength(100);
  }

  /// Opens the turnover window on the balanced `scenario` and explains
  /// each of its cells with a turnover as the window does: "process option
  /// n" of each explanation that alerts.
  std::vector<std::string> TurnoverAlerts(TLirvoScenario& scenario) {
    // The window keeps the rows of the scenario it was opened on.
    Shell.Form->CloseAllChildWindows();
    auto* window = dynamic_cast<TFormTurnover*>(WindowManager().Show(TWindowKind::Turnover));
    if (!window) return {"no turnover window"};
    std::vector<std::string> alerts;
    for (int row = 1; row <= window->Model().rowCount(); ++row) {
      TProzess* process = window->RowProcess(row);
      for (int opt = 1; opt <= scenario.CountOptions(); ++opt) {
        if (process->GetUmsatz(opt) == 0) continue;
        if (ExplainTurnover(*process, scenario, opt).Alert())
          alerts.push_back(process->GetName() + " option " + std::to_string(opt));
      }
    }
    return alerts;
  }

  struct TLine {
    const char* Supplier;
    TLevelOption Option;
    double Amount;
  };
  struct TCase {
    const char* Process;
    double Demand;
    std::vector<TLine> Lines;
  };

  /// Balances the analysis of the case's process: each line's supplier is
  /// asked its amount in the line's option and taken out of the process's
  /// own option, which holds the process alone, at its own share.
  void ExpectEachLineSplitOff(const TCase& c) {
    SCOPED_TRACE(c.Process);
    TProzess& process = Process(c.Process);
    TLirvoScenario* scenario = Analyse(process, c.Demand);
    ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
    for (const TLine& line : c.Lines) {
      SCOPED_TRACE(line.Supplier);
      const TProzess& supplier = Process(line.Supplier);
      EXPECT_NEAR(Demand(*scenario, OptionOf(1, line.Option), supplier), line.Amount, 1e-6 * line.Amount + 5e-3);
      EXPECT_NEAR(Demand(*scenario, OptionOf(1, kDirect), supplier), -line.Amount, 1e-6 * line.Amount + 5e-3);
    }
    for (int i = 0; i < ProjectProcesses()->Count(); ++i) {
      auto* other = dynamic_cast<TProzess*>(ProjectProcesses()->Object(i));
      if (!other || other == &process) continue;
      EXPECT_NEAR(other->GetUmsatz(OptionOf(1, kDirect)), 0, 1e-9 * std::max(1.0, other->GetUmsatz(1)))
          << other->GetName();
    }
    EXPECT_NEAR(process.GetUmsatz(OptionOf(1, kDirect)), Received(process, c.Demand), 1e-9 * c.Demand);
  }

 private:
  bool FIncludeMaterials = true;
  bool FIncludeTransport = true;
};

TEST_F(ChainAnalysis, EachOptionHoldsWhatThePushSendsOnItsKindOfLine) {
  GiveTheHardCoalPlantsAshAndCementATrain();

  const TCase cases[] = {
      // Refinery: η 0.736, 0.25 TJ of heavy fuel oil per TJ allocated by
      // energy, a = 1 / 1.25 = 0.8; per 1000 TJ of diesel 800 are its own:
      // 800 / 0.736 = 1086.957 TJ of crude from the pipeline, 800 × 0.01 = 8 TJ
      // from the grid.
      {"Raffinerie", 1000, {{"Rohöl-Pipeline", kChain, 1086.957}, {"Stromnetz", kSupplies, 8}}},
      // CHP unit, FW 309: a = 0.180944 of 1000 TJ of heat over the net
      // efficiency 0.44: 411.24 TJ of gas.
      {"Erdgas-BHKW", 1000, {{"Erdgas-Pipeline", kChain, 411.24}}},
      // Power grid: 100 km × 0.05 %/km = 5 % loss: 1050 TJ from the mix.
      {"Stromnetz", 1000, {{"Strommix", kChain, 1050}}},
      // Gas pipeline: 1000 km × 0.0001 %/km = 0.1 %: 1001 TJ from the field.
      {"Erdgas-Pipeline", 1000, {{"Erdgas-Förderung", kChain, 1001}}},
  };
  for (const TCase& c : cases) ExpectEachLineSplitOff(c);
}

// A flue-gas stage's demand is held among the treatments of its option, and
// the steel works' ore comes by rail, through the ore transport that carries
// it from the mine.
TEST_F(ChainAnalysis, StagesAndTheSteelWorksOreAreSplitOffToo) {
  GiveTheHardCoalPlantsAshAndCementATrain();

  const TCase cases[] = {
      // Steel works, by mass: a = 1 / 1.28 = 0.78125 of 1000 kg of steel;
      // 1.5 kg of ore per kg by rail: 1171.875 kg, 5.4e-7 TJ of power per kg:
      // 4.21875e-4 TJ, 1e-6 TJ of gas per kg: 7.8125e-4 TJ.
      {"Integriertes Hüttenwerk",
       1000,
       {{"Eisenerz-Bahntransport", kSupplies, 1171.875},
        {"Stromnetz", kSupplies, 4.21875e-4},
        {"Erdgas-Pipeline", kSupplies, 7.8125e-4}}},
      // Hard coal plant per TJ of power: the scrubber's limestone 2621.869 kg,
      // the ash 9937.44 kg to the cement works and 9.93744 t × 50 km =
      // 496.87 t·km on the train; the cement of the plant 800 MW × 100 000 kg /
      // (800 MW × 6000 h × 0.0036 × 40 a) = 115.741 kg, carried 100 km:
      // 11.574 t·km. Each of its three flue-gas stages treats the plant's
      // 945 458 Nm³ of flue gas per TJ.
      {"Steinkohle-Kraftwerk",
       1,
       {{"SCR-Entstickung", kSupplies, 945458},
        {"Elektrofilter", kSupplies, 945458},
        {"Rauchgasentschwefelung", kSupplies, 945458},
        {"Kalksteinbruch", kSupplies, 2621.869},
        {"Zementwerk", kSupplies, 9937.44 + 115.741},
        {"Diesel-Güterzug", kTransports, 496.872 + 11.574}}},
  };
  for (const TCase& c : cases) ExpectEachLineSplitOff(c);
}

TEST_F(ChainAnalysis, MaterialsAndTransportsFollowTheirSwitches) {
  // As above: the hard coal plant's ash to the cement works by train over
  // 50 km, 100 t of cement per MW by train over 100 km. Per TJ of power:
  // 9937.44 kg of ash and 9.93744 t × 50 km = 496.872 t·km for it, carried
  // once by its own mass (the cement works' product weighs nothing of the
  // ash); 115.741 kg of cement and 11.574 t·km for it.
  GiveTheHardCoalPlantsAshAndCementATrain();
  TProzess& plant = Process("Steinkohle-Kraftwerk");
  TProzess& train = Process("Diesel-Güterzug");
  TProzess& cement = Process("Zementwerk");
  struct TCase {
    bool Materials, Transport;
    double Cement, Freight;
  } const cases[] = {
      {true, true, 9937.44 + 115.741, 496.872 + 11.574},
      {false, true, 9937.44, 496.872},
      {true, false, 9937.44 + 115.741, 0},
      {false, false, 9937.44, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Materials ? "materials" : "no materials") + ", " +
                 (c.Transport ? "transports" : "no transports"));
    Q6().IncludeMaterialInputs = c.Materials;
    Q6().IncludeTransport = c.Transport;
    TLirvoScenario* scenario = Analyse(plant, 1);
    ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
    EXPECT_NEAR(Demand(*scenario, OptionOf(1, kSupplies), cement), c.Cement, 5e-3);
    EXPECT_NEAR(Demand(*scenario, OptionOf(1, kTransports), train), c.Freight, 5e-3);
    EXPECT_NEAR(Demand(*scenario, OptionOf(1, kDirect), train), -c.Freight, 5e-3);
    EXPECT_NEAR(train.GetUmsatz(OptionOf(1, kDirect)), 0, 1e-9);
    EXPECT_NEAR(cement.GetUmsatz(OptionOf(1, kDirect)), 0, 1e-9);
    // The balance books the same freight on the train (over its load), and
    // the plant's customer amount at the train says so per TJ.
    EXPECT_NEAR(train.GetUmsatz(OptionOf(1, kTransports)), Received(train, c.Freight), 5e-6);
    const double plantTurnover = plant.GetUmsatz(1);
    ASSERT_GT(plantTurnover, 0);
    EXPECT_NEAR(plant.NachfrageBei(&train, 1) / plantTurnover, c.Freight, 5e-3);
  }
}

TEST_F(ChainAnalysis, CreditsOnlyUnderTheCreditRule) {
  // The refinery's heavy fuel oil (0.25 TJ per TJ of diesel) credited to the
  // gas boiler. By energy a = 0.8 and nothing is credited: 800 / 0.736 =
  // 1086.957 TJ of crude. Under the credit rule the diesel carries all,
  // 1000 / 0.736 = 1358.696 TJ of crude, and the boiler is credited 250 TJ.
  TUmwandlung& refinery = dynamic_cast<TUmwandlung&>(Process("Raffinerie"));
  TProzess& boiler = Process("Erdgas-Heizkessel");
  TProzess& pipeline = Process("Rohöl-Pipeline");
  refinery.SetCreditProcess(0, &boiler);
  struct TCase {
    TAllocation Rule;
    double Crude, Credit;
  } const cases[] = {{TAllocation::allocEnergy, 1086.957, 0}, {TAllocation::allocCredit, 1358.696, -250}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Rule));
    refinery.SetAllocation(c.Rule);
    TLirvoScenario* scenario = Analyse(refinery, 1000);
    ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
    EXPECT_NEAR(Demand(*scenario, OptionOf(1, kChain), pipeline), c.Crude, 1e-3);
    EXPECT_NEAR(Demand(*scenario, OptionOf(1, kCredits), boiler), c.Credit, 1e-9);
    EXPECT_NEAR(Demand(*scenario, OptionOf(1, kDirect), boiler), -c.Credit, 1e-9);
    EXPECT_NEAR(boiler.GetUmsatz(OptionOf(1, kDirect)), 0, 1e-9);
    EXPECT_NEAR(pipeline.GetUmsatz(OptionOf(1, kDirect)), 0, 1e-9);
  }
}

TEST_F(ChainAnalysis, EveryLevelOfEveryProcessSplitsOffAllItsPushSends) {
  // Whatever the kind of process and line, a level's first option holds the
  // level's process alone (at its own share) once balanced, and the five
  // options of a level ask its process for the level's amount only.
  std::vector<TProzess*> processes;
  ProjectProcesses()->ForEachProcess([&](TProzess& process) { processes.push_back(&process); });
  ASSERT_GT(processes.size(), 20u);
  for (TProzess* process : processes) {
    SCOPED_TRACE(process->GetName());
    TLirvoScenario* scenario = Analyse(*process, 1);
    ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
    // A mixer's analysis has an option per input line instead.
    TProzess* level = dynamic_cast<TRealProzess*>(process);
    for (int l = 1; level && OptionOf(l, kChain) <= scenario->CountOptions(); ++l) {
      SCOPED_TRACE("level " + std::to_string(l) + ": " + level->GetName());
      const double amount = Demand(*scenario, OptionOf(l, kDirect), *level) +
                            Demand(*scenario, OptionOf(l, kSupplies), *level) +
                            Demand(*scenario, OptionOf(l, kTransports), *level) +
                            Demand(*scenario, OptionOf(l, kCredits), *level) +
                            Demand(*scenario, OptionOf(l, kChain), *level);
      // What is moved out of the option leaves nothing behind, not even
      // the rounding of the pushes that cancel.
      for (TProzess* other : processes) {
        if (other == level)
          EXPECT_NEAR(other->GetUmsatz(OptionOf(l, kDirect)), Received(*level, amount), 1e-9 * std::fabs(amount));
        else
          EXPECT_EQ(other->GetUmsatz(OptionOf(l, kDirect)), 0) << other->GetName();
      }
      level = dynamic_cast<TRealProzess*>(level->GetInputProcess());
    }
    // No option shows a turnover that its demands don't explain.
    EXPECT_EQ(TurnoverAlerts(*scenario), std::vector<std::string>{});
  }
}

TEST_F(ChainAnalysis, WhatIsMovedOutOfAProcessLeavesExactlyNothingBehind) {
  // The refinery's own option asks the crude-oil pipeline back the
  // 1 086.957 TJ per 1000 TJ of diesel the refinery's push sends it; the
  // lignite plant's own option its SCR stage's flue gas. The pipeline, the
  // crude-oil deposit above it and the stage turn over nothing there, and
  // the turnover window has nothing to explain for them.
  const struct {
    const char* Process;
    double Demand;
    std::vector<const char*> Suppliers;
  } cases[] = {
      {"Raffinerie", 1000, {"Rohöl-Pipeline", "Erdöl-Förderung", "Stromnetz", "Strommix"}},
      {"Braunkohle-Kraftwerk", 1, {"SCR-Entstickung", "Elektrofilter", "Rauchgasentschwefelung"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Process);
    TLirvoScenario* scenario = Analyse(Process(c.Process), c.Demand);
    ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
    for (const char* name : c.Suppliers) {
      SCOPED_TRACE(name);
      TProzess& supplier = Process(name);
      EXPECT_GT(supplier.GetUmsatz(1), 0);
      EXPECT_EQ(supplier.GetUmsatz(OptionOf(1, kDirect)), 0);
    }
    EXPECT_EQ(TurnoverAlerts(*scenario), std::vector<std::string>{});
    // The window lists the suppliers for the other options; their cell of
    // the own option is 0, which it does not explain.
    auto* window = dynamic_cast<TFormTurnover*>(WindowManager().Show(TWindowKind::Turnover));
    ASSERT_NE(window, nullptr);
    if (std::string(c.Process) == "Raffinerie") {
      if (QWidget* frame = window->parentWidget()) frame->resize(1200 + 16, 460 + 40);
      window->resize(1200, 460);
      Shoot(*window, "chain_analysis_refinery_turnover.png");
    }
    for (const char* name : c.Suppliers) {
      SCOPED_TRACE(name);
      int row = 0;
      for (int r = 1; r <= window->Model().rowCount(); ++r)
        if (window->RowProcess(r)->GetName() == name) row = r;
      ASSERT_GT(row, 0);
      const int column = OptionOf(1, kDirect) + 2;
      EXPECT_EQ(window->Model().index(row - 1, column).data(TGridModel::RawValueRole).toDouble(), 0);
      window->Explain(column, row);
      TFormHtmlViewer* report = nullptr;
      for (QWidget* child : ChildWindows())
        if (auto* viewer = qobject_cast<TFormHtmlViewer*>(child)) report = viewer;
      ASSERT_NE(report, nullptr);
      EXPECT_NE(report->Text().find("Null-Werte brauchen nicht erkl&#228;rt werden"), std::string::npos) << report->Text();
      report->close();
    }
  }
}

TEST_F(ChainAnalysis, AVehicleIsAskedNoFreightWhileTransportsDontCount) {
  // Hard coal of the bundled project weighs 37.2467 t per TJ (26.848 MJ/kg):
  // per TJ the train carries it 300 km, 11 174.0 t·km; the bulk carrier
  // 8500 km, 316 596.7 t·km. Each is its transport's motor, a supply line.
  // With transports switched off the vehicles take nothing of a push, and
  // the analysis asks them nothing in any option.
  const struct {
    const char* Transport;
    const char* Vehicle;
    double Freight;
  } transports[] = {{"Kohle-Bahntransport Rotterdam–Kraftwerk", "Diesel-Güterzug", 11174.0},
                    {"Kohle-Verschiffung Kolumbien–Rotterdam", "Massengutschiff", 316596.7}};
  for (const bool counted : {true, false}) {
    Q6().IncludeTransport = counted;
    for (const auto& t : transports) {
      SCOPED_TRACE(std::string(t.Transport) + (counted ? ", transports" : ", no transports"));
      TLirvoScenario* scenario = Analyse(Process(t.Transport), 1);
      ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
      const TProzess& vehicle = Process(t.Vehicle);
      const double freight = counted ? t.Freight : 0;
      EXPECT_NEAR(Demand(*scenario, OptionOf(1, kSupplies), vehicle), freight, 0.05);
      EXPECT_NEAR(Demand(*scenario, OptionOf(1, kDirect), vehicle), -freight, 0.05);
      if (!counted) {
        for (int opt = 1; opt <= scenario->CountOptions(); ++opt)
          EXPECT_EQ(Demand(*scenario, opt, vehicle), 0) << "option " << opt;
      }
      EXPECT_EQ(vehicle.GetUmsatz(OptionOf(1, kDirect)), 0);
      EXPECT_NEAR(vehicle.GetUmsatz(OptionOf(1, kSupplies)), Received(vehicle, freight), 1e-6);
    }
  }
}

TEST_F(ChainAnalysis, AnOptionsDemandsThatCancelLeaveNothingAndARealDifferenceStays) {
  // A scenario of the user's own asks the power grid for 1000 TJ and takes
  // some of it back. The balance is linear: the grid turns over the net
  // difference times what it turns over per TJ asked (more than 1 TJ: the
  // chain behind it uses power too), and the mix 1.05 times the grid's (it
  // loses 5 %). Only where the two cancel is nothing left; a difference of
  // a millionth is well above the balance's precision.
  TProzess& grid = Process("Stromnetz");
  TProzess& mix = Process("Strommix");
  TLirvoScenario* whole = Analyse(grid, 1);
  ASSERT_NE(whole, nullptr);
  const double perTJ = grid.GetUmsatz(1);
  ASSERT_GT(perTJ, 1);
  const struct {
    double Back;
    double Net;
  } cases[] = {{-999, 1}, {-999.999, 0.001}, {-1000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Back);
    auto made = std::make_unique<TLirvoScenario>();
    made->InitValues();
    made->SetDomName("Rücknahme " + std::to_string(c.Back));
    auto* option = dynamic_cast<TLirvoScenarioOption*>(made->InsertOption(1));
    ASSERT_NE(option, nullptr);
    option->AddDemand(&grid, 1000);
    option->AddDemand(&grid, c.Back);
    auto& scenario = dynamic_cast<TLirvoScenario&>(Scenarios().AddAsChange(std::move(made)));
    Scenarios().SetActObject(&scenario);
    Q6().LowerCalcState(TCalcState::OutOfDate);
    ASSERT_TRUE(CalcBalance()) << ::testing::PrintToString(Shell.UI().Texts());
    EXPECT_NEAR(grid.GetUmsatz(1), c.Net * perTJ, 1e-6 * c.Net);
    EXPECT_NEAR(mix.GetUmsatz(1), 1.05 * grid.GetUmsatz(1), 1e-9 * c.Net);
    if (c.Net == 0) {
      ProjectProcesses()->ForEachProcess(
          [](TProzess& process) { EXPECT_EQ(process.GetUmsatz(1), 0) << process.GetName(); });
    }
    EXPECT_EQ(TurnoverAlerts(scenario), std::vector<std::string>{});
  }
}

TEST_F(ChainAnalysis, ARealFlowBesideDemandsThatCancelStays) {
  // One option asks the power grid for 1 TJ, takes it back and asks the
  // steel works for 0.1 kg; the other asks the 0.1 kg alone. The balance is
  // linear, so both balance alike, the steel works' electricity chain with
  // them: the steel works alone asks the grid 0.1 × 0.78125 × 5.4E-7 TJ =
  // 4.22E-8 TJ directly, more with the power its other suppliers use. That
  // is some 1E-7 of what the grid carried for the pair beside it: small
  // against the pair, far above anything rounding leaves.
  TProzess& grid = Process("Stromnetz");
  TProzess& steel = Process("Integriertes Hüttenwerk");
  auto made = std::make_unique<TLirvoScenario>();
  made->InitValues();
  made->SetDomName("Stahl neben einer Rücknahme");
  auto* withPair = dynamic_cast<TLirvoScenarioOption*>(made->InsertOption(1));
  auto* alone = dynamic_cast<TLirvoScenarioOption*>(made->InsertOption(2));
  ASSERT_TRUE(withPair && alone);
  withPair->AddDemand(&grid, 1);
  withPair->AddDemand(&grid, -1);
  withPair->AddDemand(&steel, 0.1);
  alone->AddDemand(&steel, 0.1);
  auto& scenario = dynamic_cast<TLirvoScenario&>(Scenarios().AddAsChange(std::move(made)));
  Scenarios().SetActObject(&scenario);
  Q6().LowerCalcState(TCalcState::OutOfDate);
  ASSERT_TRUE(CalcBalance()) << ::testing::PrintToString(Shell.UI().Texts());
  EXPECT_GT(grid.GetUmsatz(2), 0.1 * 0.78125 * 5.4e-7);
  ProjectProcesses()->ForEachProcess([](TProzess& process) {
    const double expected = process.GetUmsatz(2);
    EXPECT_NEAR(process.GetUmsatz(1), expected, 1e-6 * std::fabs(expected)) << process.GetName();
  });
  const TSchadArray& ghg = EmissionResults("test").At(eiCO2Equ, 1);
  const double expected = ghg.GetValue(TScope::sc_Total, 2);
  EXPECT_GT(expected, 0);
  EXPECT_NEAR(ghg.GetValue(TScope::sc_Total, 1), expected, 1e-6 * expected);
  EXPECT_EQ(TurnoverAlerts(scenario), std::vector<std::string>{});
}

// The hard coal plant per TJ of power, as its cost record counts it: 800 MW,
// 6000 h, 40 years, 17 280 TJ a year; net efficiency 0.38 less the stages'
// energy, 0.38 / (1 + 945 458 Nm³ × 1.55E-8 TJ/Nm³); 945 458 Nm³ of flue gas
// to each stage. A stage of 20 years is built twice in the plant's 40, the
// second time discounted by 1.05^-20; its figures are per MW of firing
// capacity (plant MW over the net efficiency) and its variable cost per TJ
// of fuel. Annuity factor of 40 years at 5 %: 0.0582782.
constexpr double kPlantMW = 800, kPlantTJPerYear = 800 * 6000 * 0.0036, kPlantYears = 40;
constexpr double kFluegas = 945458;
const double kNetEta = 0.38 / (1 + kFluegas * 1.55e-8);
const double kGenerations = 1 + std::pow(1.05, -20);
constexpr double kAnnuity = 0.0582782;

struct TStageCost {
  const char* Name;
  double Invest, Fixed, Var;  // € per MW of firing capacity, per MW and year, per TJ of fuel
  double InvestPerTJ() const { return Invest * kGenerations / kNetEta * kPlantMW / (kPlantTJPerYear * kPlantYears); }
  double CostPerTJ() const {
    return kAnnuity * kPlantYears * InvestPerTJ() + Fixed / kNetEta * kPlantMW / kPlantTJPerYear + Var / kNetEta;
  }
};
const TStageCost kStages[] = {{"SCR-Entstickung", 50e3, 1500, 30},
                              {"Elektrofilter", 30e3, 800, 5},
                              {"Rauchgasentschwefelung", 100e3, 3000, 60}};

/// The cost cells of the current scenario's options 1 to 6 (the whole and
/// the five options of level 1) as "Tabelle Kosten" shows them, internal
/// costs of every process, and the investment each option's "Tabelle"
/// shows; in euros.
struct TCostSplit {
  std::array<double, 6> Cost{};
  std::array<double, 6> Invest{};
};

// "Tabelle Kosten" of the hard coal plant's analysis at 1 TJ, on every road
// the analysis can take: made by the process list, saved and opened again,
// copied and pasted in the scenario list, and balanced again after an edit
// of a stage. The stages are part of the plant: its own record counts their
// cost and investment, and a stage's Nm³ cost nothing of their own in any
// option. So nothing but the file decides the split, and the level's five
// options add up to the whole.
class ChainAnalysisCostSplit : public ChainAnalysis {
 protected:
  TCostSplit Split() {
    TCostSplit split;
    auto* window = dynamic_cast<TFormResultCost*>(WindowManager().Show(TWindowKind::CostResult));
    if (!window) return split;
    window->SetScope(TScope::sc_Total);
    const double w = UnitCurrency().w();
    TGrafikErgebnis& invest = ResultEvaluator(2);
    invest.SetArt(TVisArt::geKosten);
    invest.SetSub(4);
    for (int Opt = 1; Opt <= 6; ++Opt) {
      split.Cost[Opt - 1] = window->Model().index(Opt - 1, 1).data(TGridModel::RawValueRole).toDouble() / w;
      split.Invest[Opt - 1] = invest.GetValue(Opt).All / w;
    }
    return split;
  }

  /// Makes `scenario` current and balances it.
  static bool Balance(TScenario& scenario) {
    Scenarios().SetActObject(&scenario);
    Q6().LowerCalcState(TCalcState::OutOfDate);
    return CalcBalance();
  }

  static void ExpectSameSplit(const TCostSplit& a, const TCostSplit& b) {
    for (std::size_t i = 0; i < a.Cost.size(); ++i) {
      EXPECT_NEAR(a.Cost[i], b.Cost[i], 1e-9 * std::fabs(a.Cost[0])) << "option " << i + 1;
      EXPECT_NEAR(a.Invest[i], b.Invest[i], 1e-9 * std::fabs(a.Invest[0])) << "option " << i + 1;
    }
  }

  /// No stage costs anything of its own in any option of the scenario.
  static void ExpectNoStageCost(const TScenario& scenario) {
    for (const TStageCost& stage : kStages) {
      const TProzess& process = Process(stage.Name);
      for (int Opt = 1; Opt <= scenario.CountOptions(); ++Opt)
        for (TKindOfCost kind : {TKindOfCost::c_Fuel, TKindOfCost::c_Invest})
          EXPECT_EQ(process.GetKosten(Opt, kind), 0) << stage.Name << " option " << Opt;
    }
  }
};

TEST_F(ChainAnalysisCostSplit, TheStagesStayInThePlantsOwnOptionMadeSavedCopiedAndEdited) {
  TProzess& plant = Process("Steinkohle-Kraftwerk");
  TLirvoScenario* made = Analyse(plant, 1);
  ASSERT_NE(made, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
  const std::string name = made->GetName();
  const TCostSplit split = Split();

  // The whole is the plant's product cost. Its own option keeps its record
  // less what moved out of it: the coal, 1 / net efficiency = 2.670143 TJ
  // at the mine's 2 700 € per TJ, the price the record pays (7 209.39 €),
  // and the limestone, 2 621.869 kg at the quarry's 0.0044758 € per kg
  // (11.73 €): 9 350.06 €. The auxiliaries' option holds the limestone
  // alone; the stages' flue gas costs nothing there.
  const double coal = 2700 / kNetEta, limestone = 2621.869 * 0.0044758;
  EXPECT_NEAR(split.Cost[0], 16571.1843, 1e-3);
  EXPECT_NEAR(split.Cost[OptionOf(1, kDirect) - 1], 16571.1843 - coal - limestone, 0.01);
  EXPECT_NEAR(split.Cost[OptionOf(1, kSupplies) - 1], limestone, 0.01);
  double parts = 0, investParts = 0;
  for (TLevelOption kind : {kDirect, kSupplies, kTransports, kCredits, kChain}) {
    parts += split.Cost[OptionOf(1, kind) - 1];
    investParts += split.Invest[OptionOf(1, kind) - 1];
  }
  EXPECT_NEAR(parts, split.Cost[0], 1e-9 * split.Cost[0]);
  // The plant's 2 502.05 € of investment per TJ, its stages' 765.94 among them.
  EXPECT_NEAR(split.Invest[0], 2502.05, 0.01);
  EXPECT_NEAR(investParts, split.Invest[0], 1e-9 * split.Invest[0]);
  ExpectNoStageCost(*made);
  // Large enough that every option's row and the cost columns show.
  if (auto* window = dynamic_cast<TFormResultCost*>(WindowManager().Show(TWindowKind::CostResult))) {
    if (QWidget* frame = window->parentWidget()) frame->resize(1100, 560);
    window->resize(1080, 520);
    Shoot(*window, "chain_analysis_hard_coal_costs.png");
  }

  {
    SCOPED_TRACE("saved and opened again");
    QTemporaryDir folder;
    const std::string file = folder.filePath(QStringLiteral("analyse.prd")).toStdString();
    SetProjectFileName(file);
    ASSERT_TRUE(SaveProject(false)) << ::testing::PrintToString(Shell.UI().Texts());
    Shell.Form->CloseAllChildWindows();
    ASSERT_TRUE(LoadProject(file, true)) << ::testing::PrintToString(Shell.UI().Texts());
    auto* opened = dynamic_cast<TScenario*>(Scenarios().GetLirvoObjectByName(name));
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(Balance(*opened)) << ::testing::PrintToString(Shell.UI().Texts());
    ExpectSameSplit(split, Split());
    ExpectNoStageCost(*opened);
  }
  {
    SCOPED_TRACE("copied and pasted");
    auto* list = dynamic_cast<TFormScenarioList*>(WindowManager().Show(TWindowKind::Scenarios));
    ASSERT_NE(list, nullptr);
    auto* original = dynamic_cast<TLirvoObject*>(Scenarios().GetLirvoObjectByName(name));
    ASSERT_NE(original, nullptr);
    Scenarios().SetActObject(original);
    list->EditCopy();
    dialogtest::OnNextDialog<TDlgRename>([](TDlgRename& dialog) {
      dialogtest::TypeInto(dialog.EditNewDomestic(), "Kopie der Analyse");
      dialogtest::TypeInto(dialog.EditNewEnglish(), "Copy of the analysis");
      dialog.accept();
    });
    list->EditPaste();
    auto* copy = dynamic_cast<TScenario*>(Scenarios().GetLirvoObjectByName("Kopie der Analyse"));
    ASSERT_NE(copy, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
    ASSERT_TRUE(Balance(*copy)) << ::testing::PrintToString(Shell.UI().Texts());
    ExpectSameSplit(split, Split());
    ExpectNoStageCost(*copy);
  }
  {
    SCOPED_TRACE("the SCR's investment doubled");
    auto& scr = dynamic_cast<TRealProzess&>(Process("SCR-Entstickung"));
    for (int ni = 0; ni < nInvest; ++ni) scr.SetInvest(ni, 2 * scr.GetInvest(ni));
    auto* opened = dynamic_cast<TScenario*>(Scenarios().GetLirvoObjectByName(name));
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(Balance(*opened)) << ::testing::PrintToString(Shell.UI().Texts());
    const TCostSplit edited = Split();
    // The plant's record counts the SCR's 50 000 € per MW of firing
    // capacity once more: its annuity over 40 years at 5 %, 0.0582782 × 40
    // × 212.76 € of investment per TJ = 495.97 €, all of it in the plant's
    // own option; the auxiliaries' option still holds the limestone alone.
    const double rise = kAnnuity * kPlantYears * kStages[0].InvestPerTJ();
    EXPECT_NEAR(edited.Cost[0] - split.Cost[0], rise, 1e-4 * rise);
    EXPECT_NEAR(edited.Cost[OptionOf(1, kDirect) - 1] - split.Cost[OptionOf(1, kDirect) - 1], rise, 1e-4 * rise);
    EXPECT_NEAR(edited.Cost[OptionOf(1, kSupplies) - 1], split.Cost[OptionOf(1, kSupplies) - 1], 1e-9);
    EXPECT_NEAR(edited.Invest[0] - split.Invest[0], kStages[0].InvestPerTJ(), 1e-4 * kStages[0].InvestPerTJ());
    ExpectNoStageCost(*opened);
  }
}

/// The number a report cell shows, "-945.458E3" or "-945.458*10<sup>3</sup>"; NaN for none.
double Shown(const reporttest::TCell& cell) {
  if (const std::optional<double> value = reporttest::CellNumber(cell)) return *value;
  static const std::regex kE(R"(^(-?[0-9]+(?:[.,][0-9]*)?)(?:E(-?[0-9]+))?$)");
  std::smatch m;
  if (!std::regex_match(cell.Text, m, kE)) return std::nan("");
  std::string mantissa = m[1];
  for (char& c : mantissa)
    if (c == ',') c = '.';
  return std::stod(mantissa) * std::pow(10.0, m[2].matched ? std::stoi(m[2]) : 0);
}

// The plant's own option on the Info page: each stage's demand in Nm³ of
// flue gas, the treatments' kilograms summed apart from them.
TEST_F(ChainAnalysis, AStagesDemandIsShownAndSummedInNm3) {
  TProzess& plant = Process("Steinkohle-Kraftwerk");
  TLirvoScenario* scenario = Analyse(plant, 1);
  ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
  TLirvoScenarioOption* direct = scenario->GenericOption(OptionOf(1, kDirect));
  ASSERT_NE(direct, nullptr);
  TQ6HtmlMemoryWriter writer;
  direct->EnumProperties(false, writer, false, false, false, 0);
  const std::vector<reporttest::TRow> rows = reporttest::TableRows(writer.GetText());
  const std::string volume = UnitVolume().Name();
  const double v = UnitVolume().w();
  int stages = 0;
  std::vector<std::pair<std::string, double>> sums;  // unit, shown sum
  for (const reporttest::TRow& row : rows) {
    if (row.size() < 3) continue;
    for (const TStageCost& stage : kStages)
      if (row[0].Text == stage.Name) {
        ++stages;
        EXPECT_EQ(row[2].Text, volume) << stage.Name;
        EXPECT_NEAR(Shown(row[1]), -kFluegas * v, 1e-5 * kFluegas * v) << stage.Name;
      }
    if (row[0].Text == "Summe") sums.emplace_back(row[2].Text, Shown(row[1]));
  }
  EXPECT_EQ(stages, 3);
  const auto sum = std::find_if(sums.begin(), sums.end(), [&](const auto& s) { return s.first == volume; });
  ASSERT_NE(sum, sums.end()) << writer.GetText();
  EXPECT_NEAR(sum->second, -3 * kFluegas * v, 1e-5 * 3 * kFluegas * v);
  // No group adds Nm³ to kilograms: the treatments' sum of the option is 0 kg.
  EXPECT_DOUBLE_EQ(direct->GetSum(TLirvoDemand::gdResiduals), 0);
  // The stages are one group's rows: one sum in Nm³, not one per row.
  EXPECT_EQ(std::count_if(sums.begin(), sums.end(), [&](const auto& s) { return s.first == volume; }), 1);
}

// "Beiträge" of every option of every process's analysis, pressed on the
// scenario list as the user presses it, with internal costs beside the
// investment, then the specific cost: what an option books on a process is
// that process's contribution, also where the option leaves the process no
// turnover (a supplier asked back what the push sent it), so every option's
// contributions add up to its cell in "Tabelle Kosten", to its investment
// and to its specific cost.
TEST_F(ChainAnalysis, EveryOptionsContributionsAddUpToItsCostCells) {
  TGrafikErgebnis& x = ResultEvaluator(1);
  TGrafikErgebnis& y = ResultEvaluator(2);
  x.SetArt(TVisArt::geKosten);
  y.SetArt(TVisArt::geKosten);
  y.SetSub(4);
  std::vector<TProzess*> processes;
  ProjectProcesses()->ForEachProcess([&](TProzess& process) { processes.push_back(&process); });
  const double w = UnitCurrency().w();
  int options = 0;
  for (TProzess* process : processes) {
    SCOPED_TRACE(process->GetName());
    TLirvoScenario* scenario = Analyse(*process, 1);
    ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
    auto* costs = dynamic_cast<TFormResultCost*>(WindowManager().Show(TWindowKind::CostResult));
    ASSERT_NE(costs, nullptr);
    costs->SetScope(TScope::sc_Total);
    auto* list = dynamic_cast<TFormScenarioList*>(WindowManager().ShowScenarios(kScenarioPageContribution));
    ASSERT_NE(list, nullptr);
    auto* button = list->findChild<QPushButton*>("BtnContributionTable");
    ASSERT_NE(button, nullptr);
    // The report the button opens; nullptr when it opened none.
    const auto press = [&]() -> TFormHtmlViewer* {
      const QList<TQ6Window*> before = ChildWindows();
      button->click();
      TFormHtmlViewer* report = nullptr;
      for (TQ6Window* window : ChildWindows())
        if (auto* viewer = dynamic_cast<TFormHtmlViewer*>(window); viewer && !before.contains(window))
          report = viewer;
      return report;
    };
    for (int Opt = 1; Opt <= scenario->CountOptions(); ++Opt) {
      SCOPED_TRACE(scenario->GetOptionName(Opt));
      ++options;
      list->cbOptionComp->setCurrentIndex(Opt - 1);
      ASSERT_EQ(scenario->GetVisOptionNo(1), Opt);
      x.SetSub(1);
      TFormHtmlViewer* report = press();
      ASSERT_NE(report, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
      std::vector<reporttest::TRow> rows = reporttest::TableRows(report->Text());
      ASSERT_GE(rows.size(), 4u);
      ASSERT_EQ(rows[3][0].Text, "Summe");
      ASSERT_GE(rows[3].size(), 3u);
      const double cell = costs->Model().index(Opt - 1, 1).data(TGridModel::RawValueRole).toDouble();
      const double invest = y.GetValue(Opt).All;
      // A shown number has nine characters; a cent is the finest a cell tells.
      EXPECT_NEAR(Shown(rows[3][1]), cell, 1e-4 * std::fabs(cell) + 0.01 * w) << "internal costs";
      EXPECT_NEAR(Shown(rows[3][2]), invest, 1e-4 * std::fabs(invest) + 0.01 * w) << "investment";
      if (process->GetName() == "Steinkohle-Kraftwerk" && Opt == OptionOf(1, kDirect)) {
        if (QWidget* frame = report->parentWidget()) frame->resize(900 + 16, 360 + 40);
        report->resize(900, 360);
        Shoot(*report, "chain_analysis_hard_coal_own_contributions.png");
      }
      report->close();

      x.SetSub(5);
      report = press();
      ASSERT_NE(report, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
      rows = reporttest::TableRows(report->Text());
      ASSERT_GE(rows.size(), 4u);
      ASSERT_EQ(rows[3][0].Text, "Summe");
      const double specific = x.GetValue(Opt).All;
      // Per kg a specific cost is a few thousandths of a euro: only the
      // nine characters shown bound it.
      EXPECT_NEAR(Shown(rows[3][1]), specific, 1e-4 * std::fabs(specific) + 1e-12) << "specific cost";
      report->close();
    }
  }
  EXPECT_GT(options, 300);
}

}  // namespace
}  // namespace lirvo
