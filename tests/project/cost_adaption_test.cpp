// The maker's cost conversion: the factor typed, and every cost of the
// bundled project scaled by it through the objects' setters.
#include "project/cost_adaption.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/value_checks.h"
#include "processes/real_process.h"
#include "project/project.h"
#include "project_test_support.h"
#include "refdata/products.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {
namespace {

// Covers how typed text becomes a factor, that a factor of 2 doubles the product and real-process
// costs, and that a refused factor leaves the project as it was. The two project tests follow one
// pattern: load the bundled project, record costs through the getters, clear the modified flags
// and raise the calculation state, convert, then compare. That reset has to come after the last
// setter and before the conversion, or the later checks on flags and state would say nothing about
// the conversion itself.
TEST(CostAdaption, TheFactorTyped) {
  struct TCase {
    const char* Text;
    std::optional<double> Factor;
  };
  // Point and comma both serve as decimal sign, blanks around the number are ignored, and a
  // negative factor is accepted. The whole text has to be a number, so "2x" gives no factor rather
  // than 2; 1e999, beyond the range of a double, and "nan" give none either.
  for (const TCase& c : {TCase{"1.0", 1.0}, TCase{"1,95583", 1.95583}, TCase{" 2 ", 2.0}, TCase{"-0.5", -0.5},
                         TCase{"", std::nullopt}, TCase{"zwei", std::nullopt}, TCase{"2x", std::nullopt},
                         TCase{"1e999", std::nullopt}, TCase{"nan", std::nullopt}})
    EXPECT_EQ(ParseCostFactor(c.Text), c.Factor) << c.Text;
}

TEST(CostAdaption, EveryProductAndRealProcessCostIsScaled) {
  projtest::TProjectEnv env;
  ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
  TLirvoCollection& products = *CurrentProject().Collection(TCollectionSlot::Products);
  TLirvoCollection& processes = *CurrentProject().Collection(TCollectionSlot::Processes);
  // Costs are stored by position, without names. The comparison after the conversion must
  // therefore walk the collection in the same order and skip the same objects, or its running
  // index would pair a cost with the wrong product.
  std::vector<double> productCosts;
  for (int i = 0; i < products.Count(); ++i)
    if (auto* product = dynamic_cast<TProdukt*>(products.Object(i))) productCosts.push_back(product->VarKosten());
  struct TProcessCosts {
    std::array<double, 5> Invest;
    double Fix;
    double Var;
  };
  std::vector<TProcessCosts> processCosts;
  for (int i = 0; i < processes.Count(); ++i)
    if (auto* process = dynamic_cast<TRealProzess*>(processes.Object(i)))
      processCosts.push_back({{process->GetInvest(0), process->GetInvest(1), process->GetInvest(2),
                               process->GetInvest(3), process->GetInvest(4)},
                              process->FixKosten(),
                              process->VarKosten()});
  // With no real process recorded, the comparison loop below would pass without checking anything.
  ASSERT_FALSE(processCosts.empty());
  products.SetModified(false);
  processes.SetModified(false);
  Q6().ReachCalcState(TCalcState::ResultsComputed);

  AdaptProjectCosts(2.0);

  std::size_t p = 0;
  for (int i = 0; i < products.Count(); ++i) {
    if (auto* product = dynamic_cast<TProdukt*>(products.Object(i))) {
      // Exact equality is justified because doubling a double only raises its exponent: 0.1
      // becomes exactly 2.0 * 0.1, with no rounding.
      EXPECT_EQ(product->VarKosten(), 2.0 * productCosts[p++]) << product->GetName();
    }
  }
  std::size_t r = 0;
  for (int i = 0; i < processes.Count(); ++i) {
    auto* process = dynamic_cast<TRealProzess*>(processes.Object(i));
    if (process == nullptr) continue;
    const TProcessCosts& before = processCosts[r++];
    for (int item = 0; item < 5; ++item) EXPECT_EQ(process->GetInvest(item), 2.0 * before.Invest[item]);
    EXPECT_EQ(process->FixKosten(), 2.0 * before.Fix) << process->GetName();
    EXPECT_EQ(process->VarKosten(), 2.0 * before.Var) << process->GetName();
  }
  EXPECT_TRUE(products.Modified());
  EXPECT_TRUE(processes.Modified());
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  EXPECT_TRUE(Q6().NotifyWindows);
}

TEST(CostAdaption, AFactorThatMakesOneCostTooLargeChangesNoCost) {
  projtest::TProjectEnv env;
  ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
  TLirvoCollection& products = *CurrentProject().Collection(TCollectionSlot::Products);
  TLirvoCollection& processes = *CurrentProject().Collection(TCollectionSlot::Processes);
  // The last real process holds the largest cost a process takes: twice it
  // is refused after every other cost would have been scaled.
  TRealProzess* last = nullptr;
  for (int i = 0; i < processes.Count(); ++i)
    if (auto* process = dynamic_cast<TRealProzess*>(processes.Object(i))) last = process;
  ASSERT_NE(last, nullptr);
  last->SetFixKosten(kMaxQuantity);
  // Reads the collections afresh at each call and in a fixed order, so two results can be compared
  // element by element.
  const auto costs = [&] {
    std::vector<double> all;
    for (int i = 0; i < products.Count(); ++i)
      if (auto* product = dynamic_cast<TProdukt*>(products.Object(i))) all.push_back(product->VarKosten());
    for (int i = 0; i < processes.Count(); ++i) {
      auto* process = dynamic_cast<TRealProzess*>(processes.Object(i));
      if (process == nullptr) continue;
      for (int item = 0; item < 5; ++item) all.push_back(process->GetInvest(item));
      all.push_back(process->FixKosten());
      all.push_back(process->VarKosten());
    }
    return all;
  };
  const std::vector<double> before = costs();
  // Other costs that a conversion stopped halfway would have scaled.
  ASSERT_TRUE(std::any_of(before.begin(), before.end(), [](double cost) { return cost != 0 && cost != kMaxQuantity; }));
  products.SetModified(false);
  processes.SetModified(false);
  Q6().ReachCalcState(TCalcState::ResultsComputed);

  try {
    AdaptProjectCosts(2.0);
    // Reached only if nothing was thrown. The failure is not fatal, so the checks on the costs and
    // flags still run.
    ADD_FAILURE() << "a fixed cost of twice the largest quantity was taken";
  } catch (const EInvalidValue& e) {
    // The message has to name the process whose cost was refused.
    EXPECT_NE(std::string(e.what()).find(last->GetName()), std::string::npos) << e.what();
  }
  EXPECT_EQ(costs(), before);
  EXPECT_FALSE(products.Modified());
  EXPECT_FALSE(processes.Modified());
  // A refused conversion must keep computed results valid, whereas a completed one sets the state
  // to OutOfDate.
  EXPECT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);
  EXPECT_TRUE(Q6().NotifyWindows);
}

}  // namespace
}  // namespace lirvo
