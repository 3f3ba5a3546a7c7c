// Tests of the trade-off analysis: the matrix of the two evaluators' values
// per option, inside their filters, and the deltas against a reference option.
#include "project/result_charts.h"

#include "core/errors.h"
#include "core/units.h"
#include "project/generic_scenario.h"
#include "project/result_evaluator.h"
#include "project/scenario_collection.h"
#include "result_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace lirvo::resulttest {
namespace {

using enum TVisArt;

/// An option whose investment inside the filter is `Local` and outside it 1000 more.
class TInvestOption : public TLirvoScenarioOption {
 public:
  double InvestCost(TScope Scope) const override { return Scope == TScope::sc_Local ? Local : Local + 1000; }
  double Local = 0;
};

/// Three options: internal costs of a plant in Germany 11, 4, 20 and of one in
/// France 7 each; investments 300, 100, 250. View 1 (internal costs) filters
/// Germany, view 2 (investment) nothing.
struct TThreeOptions {
  explicit TThreeOptions(TResultEnv& env, int count = 3, std::array<double, 3> berlinCost = {11, 4, 20},
                         double lyonCost = 7) {
    auto scenario = std::make_unique<TLirvoScenario>();
    scenario->FinishCreation();
    scenario->SetDomName("Scenario");
    const std::array<double, 3> invest{300, 100, 250};
    for (int Opt = 1; Opt <= count; ++Opt) {
      auto option = std::make_unique<TInvestOption>();
      option->FinishCreation();
      option->Local = invest[Opt - 1];
      scenario->InsertOption(Opt, std::move(option));
    }
    Scenario = scenario.get();
    Scenarios.AddObject(std::move(scenario));

    TBookingProcess& berlin = env.Add("Berlin", *env.Germany, 40);
    TBookingProcess& lyon = env.Add("Lyon", *env.France, 40);
    env.Evaluator(1).SetArt(geKosten);
    env.Evaluator(1).SetSub(1);
    env.Evaluator(1).SetLocation(env.Germany);
    env.Evaluator(2).SetArt(geKosten);
    env.Evaluator(2).SetSub(4);
    for (int Opt = 1; Opt <= count; ++Opt) {
      TResultEnv::SetTurnover(berlin, Opt, 10);
      TResultEnv::SetTurnover(lyon, Opt, 4);
      berlin.AddCost(Opt, TKindOfCost::c_Var, berlinCost[Opt - 1]);
      lyon.AddCost(Opt, TKindOfCost::c_Var, lyonCost);
      env.Book(Opt);
    }
  }

  TScenarioCollection Scenarios;
  TScopedProjectCollection Slot{TCollectionSlot::Scenarios, &Scenarios};
  TScenario* Scenario = nullptr;
};

TEST(TradeOff, MatrixHoldsEachEvaluatorsValueInsideItsFilterPerOption) {
  TResultEnv env;
  TThreeOptions three(env);
  const double w = UnitCurrency().w();
  const TTradeOffVector m = GetTradeOffVector(*three.Scenario, env.Evaluator(1), env.Evaluator(2));
  ASSERT_EQ(m.CountX(), 21);
  ASSERT_EQ(m.CountY(), 2);
  struct TRow {
    int Opt;
    double X, Y;
  };
  // Row 0 and the rows beyond the options stay 0; France's 7 is outside view 1.
  const TRow rows[] = {{0, 0, 0}, {1, 11, 300}, {2, 4, 100}, {3, 20, 250}, {4, 0, 0}, {20, 0, 0}};
  for (const TRow& row : rows) {
    EXPECT_DOUBLE_EQ(m.GetValue(row.Opt, 0), row.X * w) << row.Opt;
    EXPECT_DOUBLE_EQ(m.GetValue(row.Opt, 1), row.Y * w) << row.Opt;
  }
}

TEST(TradeOff, DeltasAreTakenAgainstTheReferenceOption) {
  TResultEnv env;
  TThreeOptions three(env);
  const double w = UnitCurrency().w();
  TTradeOffVector m = GetTradeOffVector(*three.Scenario, env.Evaluator(1), env.Evaluator(2));
  struct TCase {
    int Reference, Opt;
    double DX, DY;
  };
  const TCase cases[] = {
      {2, 1, 7, 200}, {2, 2, 0, 0}, {2, 3, 16, 150},  // option 2 as the reference
      {1, 1, 0, 0},   {1, 2, -7, -200}, {1, 3, 9, -50},
  };
  for (const TCase& c : cases) {
    m.CalcDeltas(c.Reference);
    EXPECT_DOUBLE_EQ(m.RefValX(), m.GetValue(c.Reference, 0));
    EXPECT_DOUBLE_EQ(m.GetDeltaX(c.Opt), c.DX * w) << c.Reference << "/" << c.Opt;
    EXPECT_DOUBLE_EQ(m.GetDeltaY(c.Opt), c.DY * w) << c.Reference << "/" << c.Opt;
  }
  EXPECT_THROW(m.CalcDeltas(21), ERangeError);
}

TEST(TradeOff, ASingleOptionIsItsOwnReferenceAtTheOrigin) {
  TResultEnv env;
  TThreeOptions one(env, 1);
  TTradeOffVector m = GetTradeOffVector(*one.Scenario, env.Evaluator(1), env.Evaluator(2));
  m.CalcDeltas(one.Scenario->GetVisOptionNo(1));
  EXPECT_NE(m.GetValue(1, 0), 0.0);
  EXPECT_EQ(m.GetDeltaX(1), 0.0);
  EXPECT_EQ(m.GetDeltaY(1), 0.0);
}

TEST(TradeOff, AnItemTheCategoryDoesNotHaveReachesTheCaller) {
  TResultEnv env;
  TThreeOptions three(env);
  env.Evaluator(2).SetSub(7);
  EXPECT_THROW(GetTradeOffVector(*three.Scenario, env.Evaluator(1), env.Evaluator(2)), EQ6InternalError);
}

TEST(ResultCharts, SignsAreMixedWhenAnyPartLeavesOptionOnesSide) {
  struct TCase {
    std::array<double, 3> Berlin;  // inside view 1's filter
    double Lyon;                   // outside it
    bool Mixed;
  };
  const TCase cases[] = {
      {{11, 4, 20}, 7, false},
      {{-11, -4, -20}, -7, false},
      {{11, -4, 20}, 7, true},    // one option inside the filter below 0
      {{11, 4, 20}, -7, true},    // the part outside the filter below 0
      {{0, 4, 20}, 7, false},     // option 1's side comes from all its value
      {{0, 4, 20}, -7, true},
      {{0, 0, 0}, 0, false},
  };
  for (const TCase& c : cases) {
    TResultEnv env;
    TThreeOptions three(env, 3, c.Berlin, c.Lyon);
    TGrafikErgebnis& e = env.Evaluator(1);
    e.ReCalc();
    EXPECT_EQ(GetMixedSign(e, 3), c.Mixed) << c.Berlin[0] << " " << c.Berlin[1] << " " << c.Lyon;
  }
}

}  // namespace
}  // namespace lirvo::resulttest
