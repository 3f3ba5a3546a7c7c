// The results step books every option and view of one process before the
// next process, and the employment of all options with it. Booking option
// by option through the single-option calls (CalcOptionResults for each
// view, then the scenario's AddEmployees) takes every store entry's
// contributions in the same order, so both give every result the same bits:
// on generated projects and on each scenario of the bundled project.
#include "synthetic_balance_project.h"

#include "core/settings.h"
#include "processes/booking_scope.h"
#include "processes/emission_results.h"
#include "project/balance.h"
#include "project/scenario.h"
#include "project_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace lirvo {
namespace {

/// The current scenario's results booked again, option by option, from
/// cleared stores; the hash of every result.
std::uint64_t BookOptionByOption() {
  const TScenario& scenario = *GetActScenario();
  const int count = scenario.CountOptions();
  ProjectProducts()->ClearCollection();
  ResultStores("ResultsOrder").Clear();
  ProjectProcesses()->ForEachProcess([](TProzess& p) { p.ClearResults(); });
  {
    // Options that ask the same product cost share its walk, as in the step.
    TBookingScope costs({});
    for (int o = 1; o <= count; ++o) {
      scenario.AddCosts(o);
      scenario.AddOwnAreas(o);
    }
  }
  for (int o = 1; o <= count; ++o) {
    CalcOptionResults(o, 1);
    CalcOptionResults(o, 2);
    scenario.AddEmployees(o);
  }
  return synth::BalanceHash(ResultStores("ResultsOrder"), count);
}

TEST(ResultsOrder, GeneratedProjectsGetTheBitsOfOptionByOptionBooking) {
  for (int processes : {200, 450}) {
    SCOPED_TRACE(std::to_string(processes) + " processes");
    TScopedContext context;
    BuildUnitTable();
    synth::TBalanceProject project(processes);
    synth::TStepTimes times;
    ASSERT_TRUE(project.Balance(times));
    const std::uint64_t step = synth::BalanceHash(project.Stores(), synth::kBalanceOptions);
    EXPECT_EQ(BookOptionByOption(), step);
    EXPECT_TRUE(project.UI().Texts().empty()) << project.UI().Texts().front();
  }
}

TEST(ResultsOrder, EveryBundledScenarioGetsTheBitsOfOptionByOptionBooking) {
  projtest::TProjectEnv env;
  ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
  TLirvoCollection& scenarios = *CurrentProject().Collection(TCollectionSlot::Scenarios);
  ASSERT_GE(scenarios.Count(), 5);
  for (int i = 0; i < scenarios.Count(); ++i) {
    SCOPED_TRACE("scenario " + std::to_string(i));
    scenarios.SetActObject(scenarios.Object(i));
    Q6().LowerCalcState(TCalcState::OutOfDate);
    ASSERT_TRUE(CalcBalance()) << LastBalanceReport();
    const std::uint64_t step = synth::BalanceHash(ResultStores("ResultsOrder"), GetActScenario()->CountOptions());
    EXPECT_EQ(BookOptionByOption(), step);
  }
}

}  // namespace
}  // namespace lirvo
