/*
 * Checks a cost record against figures worked out by hand. One helper builds a small plant that
 * several tests start from, changing a single input and reading the yearly or specific values
 * again. Specific values are the yearly ones divided by the yearly output. Results that cannot be
 * computed are expected as NaN, not as zero or an error.
 */
#include "processes/cost_record.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lirvo {
namespace {

using enum TKindOfCost;

// A 2 MW plant, 10 % interest, written off over 2 years:
//   investment (800 + 200) × 2 = 2000, annuity factor 0.1 × 1.21 / 0.21 = 0.57619...
//   capital cost 2000 × 0.121 / 0.21 = 1152.380952..., fixed (30 + 20) × 2 = 100,
//   variable (3 + 1) × 50 = 200, fuel 400, auxiliaries 60, credits 10 + 40 = 50,
//   transport 25; sum 1887.380952...
TCost SmallPlant() {
  TCost c(2, 0.1);
  c.SetProjectTime(2);
  c.ProcessInvest = 800;
  c.FilterInvest = 200;
  c.ProcessFixed = 30;
  c.FilterFixed = 20;
  c.ProcessVar = 3;
  c.FilterVar = 1;
  c.SetYearlyTurnover(50);
  c.SetYearlyFuel(400);
  c.AddAuxCost(60);
  c.AddAuxCost(-10);  // income: a credit of 10
  c.AddCredit(40);
  c.AddTransportCost(25);
  return c;
}

TEST(CostRecord, HandCheckedPlant) {
  const TCost c = SmallPlant();
  const double annuity = 2000 * 0.121 / 0.21;
  // The product cost is fuel plus auxiliaries less credits, 400 + 60 − 50 = 410. The sum adds 100
  // + 200 + 410 + 25 = 735 to the annuity; the investment itself is not counted, as the annuity
  // already carries it.
  struct {
    TKindOfCost Kind;
    double Yearly;
  } const expected[] = {
      {c_Invest, 2000}, {c_Annuity, annuity}, {c_Fixed, 100},    {c_Var, 200},       {c_Fuel, 400},
      {c_Aux, 60},      {c_Credit, 50},       {c_Product, 410},  {c_Transport, 25},  {c_Sum, annuity + 735},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(static_cast<int>(e.Kind));
    EXPECT_NEAR(c.GetYearly(e.Kind), e.Yearly, 1e-9);
    EXPECT_NEAR(c.GetSpec(e.Kind), e.Yearly / 50, 1e-9);
  }
  EXPECT_NEAR(c.GetYearly(c_Sum), 1887.380952, 1e-6);
  EXPECT_NEAR(c.AnnuityFactor(), 0.576190476, 1e-9);
  EXPECT_EQ(c.SumInvest(), c.GetYearly(c_Invest));
  EXPECT_DOUBLE_EQ(c.VarAuxCost(), 1.2);
  EXPECT_DOUBLE_EQ(c.VarCredit(), 1.0);
  EXPECT_DOUBLE_EQ(c.VarTransport(), 0.5);
  EXPECT_EQ(c.GetYearly(static_cast<TKindOfCost>(10)), 0);
}

TEST(CostRecord, AnnuityFactor) {
  // At a rate of 0 the annuity formula becomes 0 / 0, so this case needs a rule of its own.
  TCost c(1, 0);
  c.ProcessInvest = 1000;
  // A new record writes off over 20 years; without interest straight-line.
  EXPECT_DOUBLE_EQ(c.GetYearly(c_Annuity), 1000.0 / 20);
  // 5 % over 20 years: 0.05 × 1.05^20 / (1.05^20 − 1).
  TCost d(1, 0.05);
  EXPECT_NEAR(d.AnnuityFactor(), 0.0802426, 1e-7);
  // 8 % over 10 years: 1.08^10 = 2.158925, 0.08 × 2.158925 / 1.158925 = 0.149029.
  TCost e(1, 0.08);
  e.SetProjectTime(10);
  EXPECT_NEAR(e.AnnuityFactor(), 0.149029, 1e-6);
}

TEST(CostRecord, NegativeAuxiliaryCostIsACredit) {
  TCost c = SmallPlant();
  const double sum = c.GetYearly(c_Sum);
  c.AddAuxCost(-3);
  EXPECT_EQ(c.GetYearly(c_Aux), 60);
  EXPECT_EQ(c.GetYearly(c_Credit), 53);
  EXPECT_NEAR(c.GetYearly(c_Sum), sum - 3, 1e-9);
  // NaN is not less than 0, so it must land in the auxiliaries and leave the credits at 53.
  c.AddAuxCost(NAN);
  EXPECT_TRUE(std::isnan(c.GetYearly(c_Aux)));
  EXPECT_EQ(c.GetYearly(c_Credit), 53);
}

TEST(CostRecord, ZeroOutputAndZeroPeriodGiveNoValue) {
  TCost c = SmallPlant();
  // Plain division would give infinity for 400 / 0; NaN is expected for every specific value
  // instead.
  c.SetYearlyTurnover(0);
  EXPECT_TRUE(std::isnan(c.GetSpec(c_Sum)));
  EXPECT_TRUE(std::isnan(c.GetSpec(c_Fuel)));
  EXPECT_TRUE(std::isnan(c.VarAuxCost()));
  EXPECT_TRUE(std::isnan(c.VarCredit()));
  EXPECT_TRUE(std::isnan(c.VarTransport()));
  EXPECT_EQ(c.GetYearly(c_Fuel), 400);  // yearly values stay

  TCost d = SmallPlant();
  // With no years the annuity's divisor is 1.1^0 − 1 = 0. The NaN spreads to the sum, but not to
  // fixed costs, which ignore the period.
  d.SetProjectTime(0);
  EXPECT_TRUE(std::isnan(d.GetYearly(c_Annuity)));
  EXPECT_TRUE(std::isnan(d.GetYearly(c_Sum)));
  EXPECT_EQ(d.GetYearly(c_Fixed), 100);

  // A plant without investment has no capital cost, whatever its period.
  TCost e(5, 0.05);
  // Zero times an undefined factor would still be NaN, so a zero investment has to give 0 here.
  // The sum is then 2 × 5 = 10.
  e.SetProjectTime(0);
  e.ProcessFixed = 2;
  EXPECT_EQ(e.GetYearly(c_Annuity), 0);
  EXPECT_EQ(e.GetYearly(c_Sum), 10);
}

}  // namespace
}  // namespace lirvo
