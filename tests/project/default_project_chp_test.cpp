// The gas CHP unit of the default project, end to end: its heat, asked by the
// fourth option of the scenario of basic materials and final energy, carries
// the share of the burdens that the Carnot efficiency of the district heat
// gives it, and its CO2 per TJ of heat agrees with the number worked out by
// hand from the plant data and the composition of the gas; against the gas
// boiler of the third option it comes out far lower.
#include "project/balance.h"
#include "core/check_flags.h"
#include "core/owners.h"
#include "processes/chp.h"
#include "processes/emission_results.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "project/scenario.h"
#include "project_test_support.h"
#include "refdata/emission_catalogue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lirvo {
namespace {

using modeltest::Headless;
using projtest::DefaultProjectFile;
using projtest::TProjectEnv;

TLirvoCollection& Collection(TCollectionSlot slot) { return *CurrentProject().Collection(slot); }

template <typename T = TRealProzess>
T& Process(const std::string& engName) {
  auto* process = dynamic_cast<T*>(Collection(TCollectionSlot::Processes).GetLirvoObjectByName(engName));
  if (!process) throw EQ6InternalError("no process " + engName);
  return *process;
}

class DefaultProjectCHP : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
  }

  /// Balances the scenario of basic materials and final energy.
  static void BalanceFinalEnergy() {
    TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
    auto* scenario = dynamic_cast<TLirvoObject*>(scenarios.GetLirvoObjectByName("Basic materials and final energy"));
    ASSERT_NE(scenario, nullptr);
    scenarios.SetActObject(scenario);
    Q6().LowerCalcState(TCalcState::OutOfDate);
    ASSERT_TRUE(CalcBalance()) << LastBalanceReport();
  }

  static double Co2(int option) {
    return ResultStores("DefaultProjectCHP").Emissions.At(eiCO2, 1).GetValue(TScope::sc_Total, option);
  }

  TProjectEnv FEnv;
};

// The unit by hand: P = 10 MW for 5000 h, all in CHP mode with 10 MW of
// power and 11 MW of heat, η = 0.4. E = 5000 × 10 = 50000, H = 5000 × 11 =
// 55000, F = 10 × 5000 / 0.4 = 125000 MWh a year. District heat at 90/70 °C
// and 9 °C outside: Tm = 20 / ln(363.15 / 343.15) = 353.0556 K, Carnot
// efficiency 70.9056 / 353.0556 = 0.200834. The heat weighs 0.200834 × 55000
// = 11045.87 against 50000 of power: its share 0.180944; heat is the main
// output, so its net efficiency is H / F = 0.44.
constexpr double kHeatShare = 0.1809438237;
constexpr double kHeatEta = 0.44;
// The North Sea gas: 87.9 % CH4, 7.5 % C2H6, 1.8 % C3H8, 0.3 % and 0.2 %
// butanes, 1.5 % CO2 and 0.8 % N2 hold 1.118 Nm³ of carbon per Nm³ and give
// 87.9 × 0.35885 + 7.5 × 0.64349 + 1.8 × 0.93213 + 0.3 × 1.23883 + 0.2 ×
// 1.23053 = 38.66468 MJ/Nm³: 1.118 × 1.9770867 kg / 38.66468 MJ = 57168.01
// kg CO2 per TJ of gas burnt.
constexpr double kGasCO2 = 57168.0146;

TEST_F(DefaultProjectCHP, TheHeatOfTheUnitCarriesItsCarnotShareOfTheCO2) {
  auto& chp = Process<TQ6CHPProcess>("Natural gas CHP unit");
  EXPECT_EQ(chp.Check(), 0u) << CheckErrorsText(chp.Check(), true);
  EXPECT_EQ(chp.GetAllocation(), TAllocation::allocFW309);
  EXPECT_FALSE(chp.MainOutputIsElectricity());
  EXPECT_NEAR(chp.EtaCarnot(), 0.200834070, 1e-9);
  EXPECT_NEAR(chp.AllocationFactor(), kHeatShare, 1e-9);
  EXPECT_NEAR(chp.Credits().GetAllocationFactor(0), 1 - kHeatShare, 1e-9);
  EXPECT_NEAR(chp.GetNetEta(), kHeatEta, 1e-12);

  BalanceFinalEnergy();
  ASSERT_EQ(GetActScenario()->CountOptions(), 4);
  EXPECT_EQ(GetActScenario()->GetOption(4)->DomName(), "Wärme aus dem BHKW");
  const int o = 4;
  // 1 TJ of heat: the unit runs for its share and burns share / 0.44 TJ of gas.
  EXPECT_NEAR(chp.GetUmsatz(o), kHeatShare, 1e-9);
  auto& pipeline = Process("Natural gas pipeline");
  EXPECT_NEAR(chp.NachfrageBei(&pipeline, o), kHeatShare / kHeatEta, 1e-9);
  EXPECT_NEAR(pipeline.GetUmsatz(o), kHeatShare / kHeatEta, 1e-9);
  // Its own CO2 per TJ of heat: 0.180944 / 0.44 × 57168.01 = 23509.5 kg.
  const double own = chp.GetUmsatz(o) * chp.GetEF(eiCO2);
  EXPECT_NEAR(own, kHeatShare / kHeatEta * kGasCO2, 1e-3);
  EXPECT_NEAR(own, 23509.54, 0.01);
  // The rest comes from the production of the gas, 1200 kg per TJ, and a
  // little from the pipeline.
  auto& field = Process("Natural gas production");
  EXPECT_GE(field.GetUmsatz(o), pipeline.GetUmsatz(o));
  EXPECT_LT(field.GetUmsatz(o), 1.01 * pipeline.GetUmsatz(o));
  const double line = pipeline.GetUmsatz(o) * pipeline.GetEF(eiCO2);
  EXPECT_LT(line, 1e-4 * own);
  EXPECT_NEAR(Co2(o), own + line + 1200 * field.GetUmsatz(o), 1e-9 * Co2(o));

  // The boiler's heat (option 3, with 1 TJ of diesel beside it) emits 56100 /
  // 0.9 = 62333 kg at the boiler alone: well above the CHP heat.
  auto& boiler = Process("Natural gas boiler");
  EXPECT_NEAR(boiler.GetUmsatz(3) * boiler.GetEF(eiCO2), 56100 / 0.9, 1e-6);
  EXPECT_LT(Co2(o), 0.5 * boiler.GetUmsatz(3) * boiler.GetEF(eiCO2));
  EXPECT_EQ(chp.GetUmsatz(3), 0);
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
}

}  // namespace
}  // namespace lirvo
