#include "processes/cost_record.h"
#include "refdata/factor_sets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lirvo {
namespace {

using enum TKindOfCost;

/// A plant's cost sheet as a process builds it: the interest rate comes from
/// the project's selected economic factor set.
TCost PlantCost() {
  TCost c(2, ProjectActInterestRate());
  c.ProcessInvest = 500;  // investment 1000
  c.ProcessFixed = 10;    // fixed 20 per year
  c.SetYearlyFuel(30);
  return c;
}

TEST(FactorAnnuity, InterestOfTheSelectedSetMakesTheCapitalCost) {
  TScopedContext ctx;
  TCostCollection cost;
  TScopedProjectCollection slot(TCollectionSlot::CostFactors, &cost);
  auto five = std::make_unique<TCostFactor>();
  five->FinishCreation();
  five->SetInterestRate(0.05);
  auto nine = std::make_unique<TCostFactor>();
  nine->FinishCreation();
  nine->SetInterestRate(0.09);
  TCostFactor& fivePercent = static_cast<TCostFactor&>(cost.AddObject(std::move(five)));
  cost.AddObject(std::move(nine));

  // No set selected: no interest, straight-line depreciation over 20 years.
  const TCost none = PlantCost();
  EXPECT_EQ(none.InterestRate(), 0);
  EXPECT_DOUBLE_EQ(none.AnnuityFactor(), 1.0 / 20);
  EXPECT_DOUBLE_EQ(none.GetYearly(c_Annuity), 50);

  // 5 % over the default 20 years: 0.05 × 1.05^20 / (1.05^20 − 1).
  fivePercent.SetSelected(true);
  cost.SetActObject(cost.Object(1));  // the active set does not count for costs
  const TCost c = PlantCost();
  EXPECT_EQ(c.InterestRate(), 0.05);
  EXPECT_NEAR(c.AnnuityFactor(), 0.0802426, 5e-8);
  EXPECT_NEAR(c.GetYearly(c_Annuity), 80.2426, 5e-5);
  EXPECT_EQ(c.GetYearly(c_Invest), 1000);
  EXPECT_NEAR(c.GetYearly(c_Sum), 80.2426 + 20 + 30, 5e-5);
}

}  // namespace
}  // namespace lirvo
