// The numbers of a whole balance, pinned to the bit: the turnovers of every
// option and everything the results step books, hashed, on generated
// projects of a few hundred processes (at the default and a finer
// precision, where the post-iteration also ends by its cap) and on the
// bundled project. The hashes were taken from the straightforward object
// walk of the push and the full scan of the post-iteration (that of 450
// processes, whose remainders are not yet negligible when the precision's
// budget of rounds ends, from the post-iteration's watch, which the
// post-iteration tests hold to the full scan round by round); a faster
// calculation must reproduce them exactly.
#include "synthetic_balance_project.h"

#include "core/owners.h"
#include "core/settings.h"
#include "project/balance.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "project/scenario.h"
#include "project_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

namespace lirvo {
namespace {

using projtest::DefaultProjectFile;

std::string Hex(std::uint64_t hash) {
  char text[20];
  std::snprintf(text, sizeof text, "%016" PRIx64, hash);
  return text;
}

TEST(BalanceBits, GeneratedProjectsKeepEveryBitOfTheirResults) {
  struct TCase {
    int processes;
    int digits;
    const char* hash;
  };
  for (const TCase c : {TCase{200, 2, "d64390bd9da51308"}, TCase{450, 2, "c7bf50049b678cf7"},
                       TCase{300, 4, "4ea985e6dd2fee7c"}}) {
    SCOPED_TRACE(std::to_string(c.processes) + " processes, digits " + std::to_string(c.digits));
    TScopedContext context;
    BuildUnitTable();
    GetInitFile().SetStellen(c.digits);
    synth::TBalanceProject project(c.processes);
    synth::TStepTimes times;
    ASSERT_TRUE(project.Balance(times));
    EXPECT_TRUE(project.UI().Texts().empty()) << project.UI().Texts().front();
    EXPECT_EQ(Hex(synth::BalanceHash(project.Stores(), synth::kBalanceOptions)), c.hash);
    // A second balance from the out-of-date state starts from nothing that
    // the first one left behind.
    ASSERT_TRUE(project.Balance(times));
    EXPECT_EQ(Hex(synth::BalanceHash(project.Stores(), synth::kBalanceOptions)), c.hash);
    // The push is no exact solve, but it lands close to one: the hashes pin
    // a calculation, not merely some numbers.
    for (int o = 1; o <= synth::kBalanceOptions; ++o)
      EXPECT_LT(project.Network().Compare(project.Exact().Turnovers[static_cast<std::size_t>(o - 1)], o).MaxRelativeToPeak,
                c.digits >= 4 ? 1e-4 : 0.05);
  }
}

// Scenario 0's hashes follow the investment its power plants book for the
// demand: the plant's investment with its flue-gas stages, as the annuity of
// its product cost counts it (default_project_test works the figures).
// Scenario 3's ("Transport") follow the investment its vehicles book per
// person or tonne km, over their load, as the product cost beside it
// (default_project_vehicles_test works the figures).
// Scenario 4's follow the regional grid's costs: its capital, fixed and
// variable cost, no input cost for the power it carries (the cost window's
// tests work the figures).
TEST(BalanceBits, TheBundledProjectKeepsEveryBitOfItsResults) {
  struct TCase {
    int scenario;
    int digits;
    const char* hash;
  };
  projtest::TProjectEnv env;
  ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
  TLirvoCollection& scenarios = *CurrentProject().Collection(TCollectionSlot::Scenarios);
  ASSERT_GE(scenarios.Count(), 5);
  for (const TCase c : {TCase{0, 2, "1b1ec824b6690260"}, TCase{1, 2, "550bde541183d280"},
                       TCase{0, 4, "aa187315f48f99db"}, TCase{1, 4, "818c415f4241c2be"},
                       TCase{2, 2, "dcfbd41f91c5deea"}, TCase{2, 4, "7242df38d5d18014"},
                       TCase{3, 2, "bb251b1861102703"}, TCase{3, 4, "c832060051b2725d"},
                       TCase{4, 2, "802bc3c2def9a058"}, TCase{4, 4, "d3517867fcbb139d"}}) {
    SCOPED_TRACE("scenario " + std::to_string(c.scenario) + ", digits " + std::to_string(c.digits));
    GetInitFile().SetStellen(c.digits);
    scenarios.SetActObject(scenarios.Object(c.scenario));
    Q6().LowerCalcState(TCalcState::OutOfDate);
    ASSERT_TRUE(CalcBalance()) << LastBalanceReport();
    const int options = GetActScenario()->CountOptions();
    EXPECT_EQ(Hex(synth::BalanceHash(ResultStores("BalanceBits"), options)), c.hash);
  }
}

// On the upper heating value the extractions of fuels book their energy
// divided by the fuel's ratio of heating values, and the CO2 of combustion
// is turned by it: the hashes pin those figures too (and scenario 3's
// vehicle investment per person or tonne km, as above).
TEST(BalanceBits, TheBundledProjectOnTheUpperHeatingValueKeepsEveryBit) {
  struct TCase {
    int scenario;
    const char* hash;
  };
  projtest::TProjectEnv env;
  ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
  TLirvoCollection& scenarios = *CurrentProject().Collection(TCollectionSlot::Scenarios);
  GetInitFile().SetCalcLHV(false);
  for (const TCase c : {TCase{0, "690cd3370c829f5c"}, TCase{1, "e40fe898110d70b8"}, TCase{2, "09634a44fbfbfd32"},
                       TCase{3, "35dbbe0032b7bd23"}, TCase{4, "9e7eb447b16a3050"}}) {
    SCOPED_TRACE("scenario " + std::to_string(c.scenario));
    scenarios.SetActObject(scenarios.Object(c.scenario));
    Q6().LowerCalcState(TCalcState::OutOfDate);
    ASSERT_TRUE(CalcBalance()) << LastBalanceReport();
    const int options = GetActScenario()->CountOptions();
    EXPECT_EQ(Hex(synth::BalanceHash(ResultStores("BalanceBits"), options)), c.hash);
  }
  GetInitFile().SetCalcLHV(true);
}

}  // namespace
}  // namespace lirvo
