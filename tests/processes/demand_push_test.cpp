#include "processes/demand_push.h"

#include "core/errors.h"
#include "core/settings.h"
#include "process_test_support.h"
#include "processes/post_iteration.h"
#include "processes/turnover_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace lirvo {
namespace {

using processtest::TProcessEnv;
using processtest::TTestProcess;

/// The cut-off of the finest pass: what the precision digits promise.
double Tolerance() { return GetInitFile().FullEps(); }

TEST(DemandPush, ChainCarriesTheDemandExactly) {
  TProcessEnv env;
  std::vector<TTestProcess*> chain;
  for (int i = 0; i < 5; ++i) chain.push_back(&env.Add("P" + std::to_string(i)));
  for (int i = 0; i + 1 < 5; ++i) chain[i]->AddInput(*chain[i + 1], 1.0);

  chain[0]->CalcStandardDemand(1, false);

  for (const TTestProcess* p : chain) {
    SCOPED_TRACE(p->GetName());
    EXPECT_DOUBLE_EQ(p->GetUmsatz(0), 1.0);
    EXPECT_EQ(p->RestMenge(), 0.0);
  }
  EXPECT_EQ(Q6().IterDepth, 0);
  EXPECT_EQ(Q6().CalcState(), TCalcState::ProductListsFiltered);
  EXPECT_EQ(Q6().CalcEps, GetInitFile().FullEps());
  EXPECT_FALSE(Q6().Busy());
}

TEST(DemandPush, LoopsConvergeToTheGeometricSum) {
  TProcessEnv env;
  TTestProcess& a = env.Add("A");
  TTestProcess& b = env.Add("B");
  a.AddInput(b, 0.5);
  b.AddInput(a, 0.5);
  TTestProcess& self = env.Add("Self");
  self.AddInput(self, 0.5);

  a.CalcStandardDemand(1, false);
  const double total = 1 / (1 - 0.25);
  EXPECT_NEAR(a.GetUmsatz(0), total, total * Tolerance());
  EXPECT_NEAR(b.GetUmsatz(0), 0.5 * total, 0.5 * total * Tolerance());

  // A process that supplies itself passes on exactly its remainder: the half
  // it asks of itself returns as its next remainder, 1 + 1/2 + 1/4 + ... = 2.
  self.CalcStandardDemand(1, false);
  EXPECT_NEAR(self.GetUmsatz(0), 2.0, 2.0 * Tolerance());
  EXPECT_EQ(a.GetUmsatz(0), 0.0);  // every calculation starts from cleared quantities
}

TEST(DemandPush, SelfDemandIsNotPassedOnInTheSameStep) {
  TProcessEnv env;
  TTestProcess& p = env.Add("P");
  TTestProcess& s = env.Add("S");
  p.AddInput(p, 0.5);
  p.AddInput(s, 1.0);  // read after the self-demand arrived: still the remainder being passed on

  Q6().CalcEps = 1;  // one step, no walk
  p.AddNachfrage(1);
  p.BestimmeVorleistung();
  EXPECT_EQ(p.UmgesMenge(), 1.0);
  EXPECT_EQ(p.RestMenge(), 0.5);
  EXPECT_EQ(s.RestMenge(), 1.0);
  EXPECT_EQ(p.GetUmsatz(0), 1.5);
}

TEST(DemandPush, TinyDemandIsBookedButItsSuppliersAreNotWalked) {
  TProcessEnv env;
  TTestProcess& a = env.Add("A");
  TTestProcess& b = env.Add("B");
  a.AddInput(b, 1.0);
  Q6().CalcEps = 0.001;

  a.AddNachfrage(1e-20);
  a.BestimmeVorleistung();
  EXPECT_EQ(a.UmgesMenge(), 1e-20);
  EXPECT_EQ(a.RestMenge(), 0.0);
  EXPECT_EQ(b.RestMenge(), 1e-20);  // passed on, not walked
  EXPECT_EQ(b.UmgesMenge(), 0.0);
  EXPECT_EQ(a.Walks, 0);
  EXPECT_EQ(b.Pushes, 0);
  EXPECT_EQ(Q6().IterCount, 0);
}

TEST(DemandPush, SetUmsatzStoresThroughputAndRemainder) {
  TProcessEnv env;
  TTestProcess& p = env.Add("P");
  p.AddTurnover(3);
  p.AddNachfrage(2);
  EXPECT_EQ(p.GetUmsatz(0), 5.0);
  p.SetUmsatz(7);
  EXPECT_EQ(p.GetUmsatz(7), 5.0);
  EXPECT_THROW(p.SetUmsatz(0), ERangeError);
  EXPECT_THROW(p.GetUmsatz(21), ERangeError);
  EXPECT_THROW(p.GetUmsatz(-1), ERangeError);

  EXPECT_TRUE(p.Clear());
  EXPECT_EQ(p.GetUmsatz(7), 0.0);
  EXPECT_EQ(p.GetUmsatz(0), 0.0);
}

TEST(DemandPush, WalkFollowsTheDepthFirstOrderOfTheLinks) {
  TProcessEnv env;
  // A asks B and C; B asks D and A (a loop back). Depth first, each supplier's
  // walk finished before the next supplier starts.
  TTestProcess& a = env.Add("A");
  TTestProcess& b = env.Add("B");
  TTestProcess& c = env.Add("C");
  TTestProcess& d = env.Add("D");
  a.AddInput(b, 1);
  a.AddInput(c, 1);
  b.AddInput(d, 1);
  b.AddInput(a, 0.1);
  std::vector<std::string> steps;
  for (TTestProcess* p : {&a, &b, &c, &d}) p->Log = &steps;

  Q6().CalcEps = 0.05;
  a.AddNachfrage(1);
  a.BestimmeVorleistung();
  // A(1) B(1) D(1) A(0.1) B(0.1) D(0.1) A(0.01: stop) C(1.11) C(0: stop)
  const std::vector<std::string> expected{"A", "B", "D", "A", "B", "D", "A", "C", "C"};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(Q6().IterCount, 7);
  EXPECT_EQ(Q6().IterDepth, 0);
}

TEST(DemandPush, KeptSupplierListsWalkTheSameStepsAndNumbersAskingEachProcessOnce) {
  // The network of the walk-order test, pushed twice: plainly and with the
  // suppliers each process named on its first step kept for later ones.
  struct TRun {
    std::vector<std::string> Steps;
    std::vector<double> Turnovers;
    std::vector<int> Walks;
  };
  const auto run = [](bool keepLists) {
    TProcessEnv env;
    TTestProcess& a = env.Add("A");
    TTestProcess& b = env.Add("B");
    TTestProcess& c = env.Add("C");
    TTestProcess& d = env.Add("D");
    a.AddInput(b, 1);
    a.AddInput(c, 1);
    b.AddInput(d, 1);
    b.AddInput(a, 0.1);
    TRun result;
    for (TTestProcess* p : {&a, &b, &c, &d}) p->Log = &result.Steps;
    std::optional<TSupplierListScope> lists;
    if (keepLists) lists.emplace();
    Q6().CalcEps = 0.05;
    a.AddNachfrage(1);
    a.BestimmeVorleistung();
    a.AddNachfrage(0.5);  // a second demand walks the kept lists again
    a.BestimmeVorleistung();
    for (TTestProcess* p : {&a, &b, &c, &d}) {
      result.Turnovers.push_back(p->GetUmsatz(0));
      result.Walks.push_back(p->Walks);
    }
    return result;
  };
  const TRun plain = run(false);
  const TRun kept = run(true);
  EXPECT_EQ(kept.Steps, plain.Steps);
  EXPECT_EQ(kept.Turnovers, plain.Turnovers);  // to the bit
  EXPECT_EQ(plain.Walks, (std::vector<int>{3, 3, 2, 3}));  // every step that walked on
  EXPECT_EQ(kept.Walks, (std::vector<int>{1, 1, 1, 1}));
}

TEST(DemandPush, SupplierListsAreKeptOnlyWhileTheirScopeLasts) {
  TProcessEnv env;
  TTestProcess& a = env.Add("A");
  TTestProcess& b = env.Add("B");
  TTestProcess& c = env.Add("C");
  a.AddInput(b, 0.5);
  Q6().CalcEps = 1e-3;
  {
    const TSupplierListScope lists;
    a.AddNachfrage(1);
    a.BestimmeVorleistung();
  }
  EXPECT_EQ(c.GetUmsatz(0), 0.0);
  // An edit between two scopes: the next scope asks the process again.
  a.AddInput(c, 0.25);
  const TSupplierListScope lists;
  a.ClearMenge();
  b.ClearMenge();
  a.AddNachfrage(1);
  a.BestimmeVorleistung();
  EXPECT_EQ(b.GetUmsatz(0), 0.5);
  EXPECT_EQ(c.GetUmsatz(0), 0.25);
  EXPECT_EQ(a.Walks, 2);
}

TEST(DemandPush, AScopeWithinABatchOfAnotherSeesAndKeepsWhatEachChanged) {
  // Walks in an outer scope's batch, then in an inner scope, then in the
  // outer one again: every quantity as without any scope, to the bit.
  const auto run = [](bool scoped) {
    TProcessEnv env;
    TTestProcess& a = env.Add("A");
    TTestProcess& b = env.Add("B");
    TTestProcess& c = env.Add("C");
    for (TTestProcess* p : {&a, &b, &c}) p->Compiles = true;
    a.AddInput(b, 0.5);
    b.AddInput(c, 0.5);
    b.AddInput(a, 0.1);
    Q6().CalcEps = 1e-3;
    std::optional<TSupplierListScope> outer;
    std::optional<TSupplierListScope::TBatch> batch;
    if (scoped) {
      outer.emplace();
      batch.emplace(*outer);
    }
    std::vector<double> seen;
    const auto look = [&] {
      for (TTestProcess* q : {&a, &b, &c}) {
        seen.push_back(q->UmgesMenge());
        seen.push_back(q->RestMenge());
      }
    };
    const auto push = [](TTestProcess& p, double amount) {
      p.AddNachfrage(amount);
      p.BestimmeVorleistung();
    };
    for (int i = 0; i < 3; ++i) push(a, 1);  // over the arrays after the first
    {
      std::optional<TSupplierListScope> inner;
      if (scoped) inner.emplace();
      look();  // the batch is not over, but the inner scope's walks read the processes
      push(b, 2);
      push(b, 2);
      look();
    }
    for (int i = 0; i < 3; ++i) push(a, 1);
    batch.reset();
    look();
    return seen;
  };
  EXPECT_EQ(run(true), run(false));
}

/// What a run of pushes left: every process's quantities (or the error that
/// stopped it and the quantities at that point), how often each process
/// pushed through its own AddVorleistung, and how many ran over the arrays.
struct TPushOutcome {
  std::vector<double> Rest;
  std::vector<double> Umges;
  std::vector<int> Pushes;
  std::string Error;
  std::int32_t Steps = 0;
  std::size_t FlatPrograms = 0;
};

/// How a case is pushed: plainly, with a supplier-list scope (the flat
/// steps), or with the scope and its demands in one batch.
enum class TPushWay { Plain, Scoped, Batched };

/// A network of compilable test processes, pushed with `demands` at the
/// cut-offs given, then post-iterated.
struct TFlatCase {
  const char* Name;
  std::vector<std::tuple<int, int, double>> Inputs;  ///< booking process, supplier, factor
  std::vector<std::pair<int, TReceiveRule>> Receives;
  std::vector<std::pair<double, double>> Demands;  ///< amount on process 0, cut-off
  std::vector<std::pair<int, std::vector<TPushFactor>>> Before = {};  ///< factors before a process's inputs
};

TPushOutcome RunFlatCase(const TFlatCase& c, TPushWay way) {
  TProcessEnv env;
  std::vector<TTestProcess*> p;
  for (int i = 0; i < 7; ++i) {
    p.push_back(&env.Add(std::string(1, static_cast<char>('A' + i))));
    p.back()->Compiles = true;
  }
  for (const auto& [from, to, factor] : c.Inputs) p[static_cast<std::size_t>(from)]->AddInput(*p[static_cast<std::size_t>(to)], factor);
  for (const auto& [at, rule] : c.Receives) p[static_cast<std::size_t>(at)]->Receive = rule;
  for (const auto& [at, factors] : c.Before) p[static_cast<std::size_t>(at)]->Before = factors;
  std::optional<TSupplierListScope> lists;
  if (way != TPushWay::Plain) lists.emplace();
  TPushOutcome outcome;
  Q6().IterCount = 0;
  try {
    {
      std::optional<TSupplierListScope::TBatch> batch;
      if (way == TPushWay::Batched) batch.emplace(*lists);
      for (const auto& [amount, eps] : c.Demands) {
        Q6().CalcEps = eps;
        p[0]->AddNachfrage(amount);
        p[0]->BestimmeVorleistung();
      }
    }
    PostIterate(env.Processes());
  } catch (const EQ6Error& e) {
    outcome.Error = e.what();
  }
  for (TTestProcess* process : p) {
    outcome.Rest.push_back(process->RestMenge());
    outcome.Umges.push_back(process->UmgesMenge());
    outcome.Pushes.push_back(process->Pushes);
  }
  outcome.Steps = Q6().IterCount;
  if (lists) outcome.FlatPrograms = lists->FlatPrograms();
  EXPECT_EQ(Q6().IterDepth, 0) << c.Name;
  return outcome;
}

TEST(DemandPush, FlatStepsLeaveEveryBitAndEveryErrorAsTheObjectWay) {
  using TRule = TReceiveRule;
  const TFlatCase cases[] = {
      {"loops, self-supply and every receive rule",
       {{0, 1, 0.6}, {0, 2, 0.3}, {1, 0, 0.1}, {1, 1, 0.2}, {2, 3, 2.0}, {2, 4, 1.5}, {2, 5, 1.0}, {3, 2, 0.01},
        {4, 0, 0.125}, {0, 6, 0.05}, {6, 0, 0.5}},
       {{3, TRule::Times(0.7)}, {4, TRule::Over(3)}, {5, TRule::Dropped()}, {6, TRule::Refused()}},
       {{0.95, 0.05}, {0.05, 1e-6}, {3, 1e-9}}},
      // Compiled on a first demand; the second one overflows in a flat step,
      // after a booking on the same target: the process's own step then
      // reports it from where the step began.
      {"an amount beyond the numbers", {{0, 1, 1e150}, {1, 2, 0.5}, {1, 2, 1e150}, {2, 0, 1e-300}}, {}, {{1, 0.5}, {1e10, 0.5}}},
      {"a conversion beyond the numbers", {{0, 1, 1e10}}, {{1, TRule::Times(1e300)}}, {{1e-5, 0.5}, {1e10, 0.5}}},
      {"a throughput beyond the numbers", {{0, 1, 1e-300}}, {}, {{1.5e308, 0.5}, {1.5e308, 0.5}}},
      // Chains of every length up to the longest, dividing anywhere, into
      // conversions that multiply and divide.
      {"chains of several factors",
       {{0, 1, 0.3}, {0, 2, 0.7}, {1, 3, 0.9}, {1, 0, 0.2}, {2, 4, 1.1}, {2, 1, 0.05}, {3, 5, 0.4}, {3, 0, 0.3},
        {4, 6, 0.6}, {5, 0, 0.45}, {6, 2, 0.35}, {6, 3, 0.1}},
       {{2, TRule::Times(0.8)}, {3, TRule::Over(1.7)}, {5, TRule::Times(1.3)}},
       {{1, 0.01}, {0.5, 1e-7}},
       {{0, {{3.0, true}}},
        {1, {{1.1, false}, {3.0, true}}},
        {2, {{0.7, false}, {1.9, false}, {3.0, true}}},
        {4, {{0.3, true}, {7.0, false}, {0.2, true}, {1.5, false}, {0.9, false}, {1.1, true}, {0.6, false}}},
        {6, {{0.99, false}}}}},
      {"an intermediate factor beyond the numbers", {{0, 1, 1e-300}}, {}, {{1, 0.5}, {1e10, 0.5}},
       {{0, {{1e300, false}, {1e10, false}}}}},
      // Factors and conversions of 1 are left out: what remains is one
      // factor, or a chain that divides in the middle.
      {"factors of one",
       {{0, 1, 0.4}, {0, 2, 1.0}, {1, 2, 0.8}, {1, 0, 0.25}, {2, 3, 1.0}, {2, 0, 0.1}, {3, 1, 0.5}},
       {{1, TRule::Times(1.0)}, {2, TRule::Over(1.0)}, {3, TRule::Times(0.9)}},
       {{1, 0.01}, {0.5, 1e-7}},
       {{0, {{1.0, false}, {2.0, true}, {1.0, true}}}, {1, {{1.0, true}}}, {2, {{4.0, true}}}}},
      {"a divided chain beyond the numbers on the way", {{0, 1, 1e-300}}, {}, {{1, 0.5}, {1e10, 0.5}},
       {{0, {{1e300, false}, {1e300, false}, {1e300, true}}}}},
      // Amounts that grow from step to step until one is beyond the numbers,
      // over factors that are finite and over a divisor whose inverse isn't.
      {"amounts growing beyond the numbers", {{0, 1, 1e100}, {1, 2, 1e100}, {2, 0, 1e100}}, {}, {{1, 0.5}}},
      {"a divisor too small to invert", {{0, 1, 1e-300}, {1, 0, 0.5}}, {}, {{1, 1e-3}, {1e10, 1e-3}},
       {{0, {{1e-310, true}}}}},
      // A supplier stepped the common way whose throughput grows beyond the
      // numbers in a later walk: the walk stops there, before the next one.
      {"a supplier's throughput beyond the numbers", {{0, 1, 2.0}, {0, 2, 1e-300}}, {},
       {{0.7e308, 0.1}, {0.7e308, 0.1}}},
      // B's first step books a throughput too small to walk on; a later
      // walk reaches it with enough: its suppliers are named then.
      {"a supplier walked on first in a later walk", {{0, 1, 1e-15}, {1, 2, 0.5}, {2, 1, 0.25}, {2, 3, 0.5}}, {},
       {{1, 0.5}, {1e3, 0.5}, {1e3, 0.01}}},
  };
  for (const TFlatCase& c : cases) {
    const TPushOutcome plain = RunFlatCase(c, TPushWay::Plain);
    for (const TPushWay way : {TPushWay::Scoped, TPushWay::Batched}) {
      const TPushOutcome flat = RunFlatCase(c, way);
      SCOPED_TRACE(std::string(c.Name) + (way == TPushWay::Batched ? ", batched" : ", scoped"));
      EXPECT_EQ(flat.Error, plain.Error);
      EXPECT_EQ(flat.Rest, plain.Rest);  // to the bit, also where an error stopped the push
      EXPECT_EQ(flat.Umges, plain.Umges);
      EXPECT_EQ(flat.Steps, plain.Steps);
    }
  }
  const TPushOutcome plain = RunFlatCase(cases[0], TPushWay::Plain);
  const TPushOutcome flat = RunFlatCase(cases[0], TPushWay::Scoped);
  EXPECT_TRUE(plain.Error.empty()) << plain.Error;
  EXPECT_GT(plain.Pushes[1], 5);
  // All but A, which books on a process that must be called.
  EXPECT_EQ(flat.FlatPrograms, 6u);
  EXPECT_EQ(flat.Umges[5], 0.0);  // dropped
  for (const TFlatCase* c : {&cases[1], &cases[2], &cases[3], &cases[5], &cases[7], &cases[8], &cases[9], &cases[10]})
    EXPECT_FALSE(RunFlatCase(*c, TPushWay::Scoped).Error.empty()) << c->Name;
}

TEST(DemandPush, NonFiniteDemandStopsThePushNamingTheProcess) {
  TProcessEnv env;
  TTestProcess& a = env.Add("Kraftwerk");
  TTestProcess& b = env.Add("Kohle");
  a.AddInput(b, 0.5);
  b.AddInput(a, std::numeric_limits<double>::quiet_NaN());  // an undefined factor inside a loop

  try {
    a.CalcStandardDemand(1, false);
    FAIL() << "no error";
  } catch (const EQ6Error& e) {
    EXPECT_NE(std::string(e.what()).find("Kraftwerk"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Q6().IterDepth, 0);
  EXPECT_FALSE(Q6().Busy());

  TTestProcess& c = env.Add("Heizung");
  c.AddNachfrage(std::numeric_limits<double>::infinity());
  try {
    c.BestimmeVorleistung();
    FAIL() << "no error";
  } catch (const EQ6Error& e) {
    EXPECT_NE(std::string(e.what()).find("Heizung"), std::string::npos) << e.what();
  }
}

TEST(DemandPush, DeepChainsComputeAndTooDeepOnesEndInTheOverflowError) {
  TProcessEnv env;
  const std::vector<TTestProcess*> chain = env.AddChain(70000);
  Q6().CalcEps = 0.001;

  // 60000 nested steps: far beyond what the machine stack would hold.
  TTestProcess& start = *chain[10000];
  start.AddNachfrage(1);
  start.BestimmeVorleistung();
  EXPECT_EQ(chain.back()->GetUmsatz(0), 1.0);
  EXPECT_EQ(chain[40000]->GetUmsatz(0), 1.0);
  EXPECT_EQ(chain[9999]->GetUmsatz(0), 0.0);
  EXPECT_EQ(Q6().IterCount, 60000);
  EXPECT_EQ(Q6().IterDepth, 0);

  for (TTestProcess* p : chain) p->ClearMenge();
  Q6().IterCount = 0;
  chain.front()->AddNachfrage(1);
  EXPECT_THROW(chain.front()->BestimmeVorleistung(), EIntOverflow);
  EXPECT_EQ(Q6().IterDepth, 0);
  EXPECT_EQ(chain[65535]->UmgesMenge(), 1.0);  // the 65536th step ran, its walk did not
  EXPECT_EQ(chain[65536]->UmgesMenge(), 0.0);
}

TEST(DemandPush, TheStepCounterGoesOnPastTwoToTheThirtyFirst) {
  // A large network pushes more steps than a 32-bit number counts; only the
  // nesting is limited.
  TProcessEnv env;
  TTestProcess& a = env.Add("A");
  TTestProcess& b = env.Add("B");
  a.AddInput(b, 1);
  Q6().CalcEps = 0.001;
  constexpr std::int64_t kStart = std::numeric_limits<std::int32_t>::max() - 1;
  Q6().IterCount = kStart;
  a.AddNachfrage(1);
  a.BestimmeVorleistung();
  EXPECT_GT(Q6().IterCount, std::int64_t{std::numeric_limits<std::int32_t>::max()});
  EXPECT_EQ(b.UmgesMenge(), 1.0);
  EXPECT_EQ(Q6().IterDepth, 0);
}

}  // namespace
}  // namespace lirvo
