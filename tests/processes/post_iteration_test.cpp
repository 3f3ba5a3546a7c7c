#include "processes/post_iteration.h"

#include "core/settings.h"
#include "process_test_support.h"

#include <Eigen/SparseCore>
#include <Eigen/SparseLU>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using processtest::TProcessEnv;
using processtest::TTestProcess;

TEST(PostIteration, FindsTheLargestWeightedRemainderEarliestOnTies) {
  TProcessEnv env;
  TTestProcess& energy = env.Add("Strom");
  TTestProcess& first = env.Add("Stahl");
  TTestProcess& second = env.Add("Zement");
  TTestProcess& other = env.Add("Dienst");
  first.Unit = &UnitMass();
  second.Unit = &UnitMass();
  other.Unit = &UnitArea();  // neither energy nor mass: weight 10

  EXPECT_EQ(FindMaxRestProcess(env.Processes()).Process, nullptr);  // no remainder at all

  energy.AddNachfrage(20);  // weighted 20 / 29.308
  first.AddNachfrage(3);
  second.AddNachfrage(-3);  // the same weighted remainder: the earlier one wins
  first.AddTurnover(2);
  other.AddTurnover(-1);
  const TMaxRest max = FindMaxRestProcess(env.Processes());
  EXPECT_EQ(max.Process, &first);
  EXPECT_EQ(max.MaxRest, 3.0);
  EXPECT_DOUBLE_EQ(max.WeightedSum, 2.0 + 10.0);

  other.AddNachfrage(0.5);  // weighted 5
  EXPECT_EQ(FindMaxRestProcess(env.Processes()).Process, &other);
  EXPECT_DOUBLE_EQ(energy.GetWeightFactor(), 0.03412037668895865);
}

TEST(PostIteration, EndsAtOnceWithoutRemainders) {
  TProcessEnv env;
  TTestProcess& a = env.Add("A");
  a.AddTurnover(1);
  PostIterate(env.Processes());
  EXPECT_EQ(a.Pushes, 0);
}

TEST(PostIteration, NothingConvertedYetEndsTheDigitsBudgetButNotTheRemainders) {
  TProcessEnv env;
  TTestProcess& a = env.Add("A");
  TTestProcess& b = env.Add("B");
  a.AddNachfrage(2);
  b.AddNachfrage(1);
  // The weighted sum found before the first push is 0: that round ends the
  // digits' budget. B's remainder is half of what A converted, far from
  // negligible: the round after pushes it.
  const TPostIterationResult result = PostIterate(env.Processes());
  EXPECT_EQ(a.Pushes, 1);
  EXPECT_EQ(b.Pushes, 1);
  EXPECT_EQ(b.RestMenge(), 0.0);
  EXPECT_EQ(result.Rounds, 2);
  EXPECT_TRUE(result.Negligible);
  EXPECT_EQ(result.RestShare, 0.0);
}

TEST(PostIteration, RoundsGoOnUntilTheRemaindersAreNegligibleWithinABudgetOfTheNetworksSize) {
  // A self-supplying process keeps 0.9 of what it pushes as its next
  // remainder. Digits 0: 10 rounds of the digits' budget, then rounds while
  // the remainder is at least FullEps × 1e-4 = 1e-5 of the throughput (about
  // 90 more), up to 20 rounds per process. Alone it runs out after 30
  // rounds; beside nine idle processes it has 200 rounds beyond the budget.
  for (const int idle : {0, 9}) {
    SCOPED_TRACE(std::to_string(idle) + " idle processes");
    TProcessEnv env;
    GetInitFile().SetStellen(0);
    TTestProcess& p = env.Add("P");
    for (int i = 0; i < idle; ++i) env.Add("Idle" + std::to_string(i));
    p.AddInput(p, 0.9);
    p.AddTurnover(1);
    p.AddNachfrage(0.5);
    Q6().CalcEps = 1;  // one step per round: the push itself never walks
    const TPostIterationResult result = PostIterate(env.Processes());
    EXPECT_EQ(result.Rounds, p.Pushes);
    EXPECT_DOUBLE_EQ(result.Threshold, 1e-5);
    const double share = p.RestMenge() / p.UmgesMenge();
    EXPECT_NEAR(result.RestShare, share, 1e-9 * share);
    if (idle == 0) {
      EXPECT_EQ(p.Pushes, 10 + kPostIterationRoundsPerProcess);
      EXPECT_FALSE(result.Negligible);
      EXPECT_GT(share, 1e-5);
    } else {
      EXPECT_GT(p.Pushes, 10 + kPostIterationRoundsPerProcess);
      EXPECT_LT(p.Pushes, 10 + 10 * kPostIterationRoundsPerProcess);
      EXPECT_TRUE(result.Negligible);
      EXPECT_LT(share, 1e-5);
      // One round fewer would have left it at or above the threshold.
      const double before = p.RestMenge() / 0.9;
      EXPECT_GE(before / (p.UmgesMenge() - before), 1e-5 * (1 - 1e-9));
    }
  }
}

TEST(PostIteration, BudgetFollowsThePrecisionDigits) {
  struct TCase {
    int digits;
    int minPushes;
    int maxPushes;
  };
  // A self-supplying process never runs out of remainder: its remainder
  // halves with every push. Digits 2: the budget of 1000 rounds. Digits 3:
  // 10000 rounds, capped at 1000 more once the remainder is below FullEps ×
  // 1e-4 of the throughput (after about 25 halvings).
  for (const TCase c : {TCase{2, 1000, 1000}, TCase{3, 1010, 1040}, TCase{1, 100, 100}}) {
    SCOPED_TRACE(c.digits);
    TProcessEnv env;
    GetInitFile().SetStellen(c.digits);
    TTestProcess& p = env.Add("P");
    p.AddInput(p, 0.5);
    p.AddTurnover(1);
    p.AddNachfrage(0.5);
    Q6().CalcEps = 1;  // one step per round: the push itself never walks
    PostIterate(env.Processes());
    EXPECT_GE(p.Pushes, c.minPushes);
    EXPECT_LE(p.Pushes, c.maxPushes);
  }
}

/// One random network: process i asks supplier j for A(j, i) per unit.
struct TNetwork {
  int Size = 0;
  std::vector<std::vector<std::pair<int, double>>> Inputs;  // per process: (supplier, factor)
};

/// A random network of `n` processes with up to four inputs each, loops and
/// self-supply included; the factors of each process sum to less than 0.9,
/// so every demand converges.
TNetwork RandomNetwork(std::mt19937& random, int n) {
  TNetwork net;
  net.Size = n;
  net.Inputs.resize(static_cast<std::size_t>(n));
  std::uniform_int_distribution<int> count(0, 4);
  std::uniform_int_distribution<int> pick(0, n - 1);
  std::uniform_real_distribution<double> share(0.05, 1.0);
  for (auto& inputs : net.Inputs) {
    const int k = count(random);
    std::vector<double> raw;
    double sum = 0;
    for (int i = 0; i < k; ++i) sum += raw.emplace_back(share(random));
    std::uniform_real_distribution<double> total(0.1, 0.89);
    const double scale = k > 0 ? total(random) / sum : 0;
    for (int i = 0; i < k; ++i) inputs.emplace_back(pick(random), raw[static_cast<std::size_t>(i)] * scale);
  }
  return net;
}

/// The processes of `net` in `env`, linked as it says; with `mixedUnits`
/// every second and third of three counts in mass and area.
std::vector<TTestProcess*> AddNetwork(TProcessEnv& env, const TNetwork& net, bool mixedUnits) {
  std::vector<TTestProcess*> processes;
  for (int i = 0; i < net.Size; ++i) {
    TTestProcess& p = env.Add("P" + std::to_string(i));
    if (mixedUnits && i % 3 == 1) p.Unit = &UnitMass();
    if (mixedUnits && i % 3 == 2) p.Unit = &UnitArea();
    processes.push_back(&p);
  }
  for (int i = 0; i < net.Size; ++i)
    for (const auto& [supplier, factor] : net.Inputs[static_cast<std::size_t>(i)])
      processes[static_cast<std::size_t>(i)]->AddInput(*processes[static_cast<std::size_t>(supplier)], factor);
  return processes;
}

/// The exact throughputs for one unit of demand on process 0: (I - A) x = e0.
Eigen::VectorXd ExactThroughput(const TNetwork& net) {
  std::vector<Eigen::Triplet<double>> entries;
  for (int i = 0; i < net.Size; ++i) entries.emplace_back(i, i, 1.0);
  for (int i = 0; i < net.Size; ++i)
    for (const auto& [supplier, factor] : net.Inputs[static_cast<std::size_t>(i)])
      entries.emplace_back(supplier, i, -factor);
  Eigen::SparseMatrix<double> m(net.Size, net.Size);
  m.setFromTriplets(entries.begin(), entries.end());  // duplicates add up
  Eigen::SparseLU<Eigen::SparseMatrix<double>> solver;
  solver.compute(m);
  EXPECT_EQ(solver.info(), Eigen::Success);
  Eigen::VectorXd demand = Eigen::VectorXd::Zero(net.Size);
  demand(0) = 1;
  return solver.solve(demand);
}

TEST(DemandPushAgainstExactSolve, RandomNetworksWithLoops) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("network " + std::to_string(round));
    TProcessEnv env;
    GetInitFile().SetStellen(round % 4);  // precision digits 0..3
    std::uniform_int_distribution<int> sizes(2, 40);
    const TNetwork net = RandomNetwork(random, sizes(random));
    const std::vector<TTestProcess*> processes = AddNetwork(env, net, false);

    const Eigen::VectorXd exact = ExactThroughput(net);
    processes[0]->CalcStandardDemand(1, false);

    // The cut-off is relative to what was converted: every throughput lies
    // within FullEps of the exact one, relative to the network's largest.
    const double tolerance = GetInitFile().FullEps();
    const double largest = exact.cwiseAbs().maxCoeff();
    for (int i = 0; i < net.Size; ++i) {
      SCOPED_TRACE("process " + std::to_string(i));
      const double computed = processes[static_cast<std::size_t>(i)]->GetUmsatz(0);
      EXPECT_NEAR(computed, exact(i), tolerance * largest);
    }
  }
}

/// The weighted remainders of all processes, added up in collection order.
double WeightedRests(const TProcessCollection& processes) {
  double sum = 0;
  processes.ForEachProcess([&sum](TProzess& p) { sum += std::fabs(p.GetWeightFactor() * p.RestMenge()); });
  return sum;
}

/// The post-iteration as a full scan of every process each round: the
/// reference the watch of PostIterate must agree with round by round.
void ScanningPostIteration(const TProcessCollection& processes) {
  const double threshold = GetInitFile().FullEps() * 1e-4;
  int budget = GetInitFile().NachIterationen();
  while (budget > 0) {
    const TMaxRest max = FindMaxRestProcess(processes);
    if (max.Process)
      max.Process->BestimmeVorleistung();
    else
      budget = 1;
    if (max.WeightedSum == 0)
      budget = 1;
    else if (std::fabs(max.MaxRest / max.WeightedSum) < threshold && budget > 1000)
      budget = 1000;
    --budget;
  }
  // Beyond the budget: on while the remainders together are not negligible.
  std::int64_t extra = kPostIterationRoundsPerProcess * processes.Count();
  for (;; --extra) {
    const TMaxRest max = FindMaxRestProcess(processes);
    if (!max.Process) return;
    if (max.WeightedSum != 0 && WeightedRests(processes) < threshold * max.WeightedSum) return;
    if (extra == 0) return;
    max.Process->BestimmeVorleistung();
  }
}

/// A demand on a network before its post-iteration; one not pushed stays a
/// remainder.
struct TStart {
  int Process;
  double Amount;
  bool Pushed = true;
};

/// Books the demands `starts` on `net`, pushes them coarsely and
/// post-iterates it twice at `digits`: once by PostIterate, once by the
/// scan. Both must push the same processes in the same order, every
/// throughput equal to the bit.
void ExpectPostIterationAsTheScan(const TNetwork& net, int digits, const std::vector<TStart>& starts) {
  std::vector<std::vector<double>> throughputs;
  std::vector<std::vector<int>> pushes;
  for (const bool scan : {false, true}) {
    TProcessEnv env;
    GetInitFile().SetStellen(digits);
    const std::vector<TTestProcess*> processes = AddNetwork(env, net, true);
    Q6().CalcEps = 0.3;  // a coarse push leaves remainders all over the network
    for (const TStart& start : starts) {
      TTestProcess& process = *processes[static_cast<std::size_t>(start.Process)];
      process.AddNachfrage(start.Amount);
      if (start.Pushed) process.BestimmeVorleistung();
    }
    Q6().CalcEps = GetInitFile().FullEps();
    if (scan)
      ScanningPostIteration(env.Processes());
    else
      PostIterate(env.Processes());
    throughputs.emplace_back();
    pushes.emplace_back();
    for (TTestProcess* p : processes) {
      throughputs.back().push_back(p->GetUmsatz(0));
      pushes.back().push_back(p->Pushes);
    }
  }
  EXPECT_EQ(pushes[0], pushes[1]);
  EXPECT_EQ(throughputs[0], throughputs[1]);
}

TEST(PostIteration, EveryRoundPushesWhatAFullScanWouldPush) {
  // Random networks of mixed weights (energy, mass, other: ties between
  // processes of equal remainders occur), pushed coarsely and then
  // post-iterated both ways.
  std::mt19937 random(20261215);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE("network " + std::to_string(round));
    const int digits = 1 + round % 4;  // from 3 digits on the cap decides too
    std::uniform_int_distribution<int> sizes(2, 60);
    const TNetwork net = RandomNetwork(random, sizes(random));
    // The last process is left a remainder of the same size: a tie.
    ExpectPostIterationAsTheScan(net, digits, {{0, 1}, {net.Size - 1, 1, false}});
  }
}

TEST(PostIteration, LargeNetworksPushWhatAFullScanWouldPush) {
  // Networks deep enough that most changes of a round leave the upper part
  // of the watch's tree as it was, demanded at several places at once, at
  // precisions whose budget is capped (3 and 4 digits: the weighted sum
  // decides until the cap) and whose budget is not (2 digits).
  struct TCase {
    int size;
    int digits;
    int starts;
  };
  std::mt19937 random(20261217);
  for (const TCase c : {TCase{300, 2, 3}, TCase{300, 3, 5}, TCase{700, 4, 2}, TCase{1100, 3, 8}}) {
    SCOPED_TRACE(std::to_string(c.size) + " processes, " + std::to_string(c.digits) + " digits");
    const TNetwork net = RandomNetwork(random, c.size);
    std::uniform_int_distribution<int> pick(0, c.size - 1);
    std::vector<TStart> starts;
    for (int k = 0; k < c.starts; ++k) {
      const int start = pick(random);
      starts.push_back({start, 1.0 + start % 7});
    }
    ExpectPostIterationAsTheScan(net, c.digits, starts);
  }
}

TEST(PostIteration, TiesGoToTheEarlierProcessEveryRound) {
  // Two self-supplying processes of the same weight and remainder: the
  // remainders tie every other round, and then the earlier one is pushed.
  for (const bool scan : {false, true}) {
    SCOPED_TRACE(scan ? "scan" : "watch");
    TProcessEnv env;
    // Digits 0: 10 rounds of the budget, then 21 more until the remainders
    // together are below 1e-5 of the throughput.
    GetInitFile().SetStellen(0);
    std::vector<std::string> steps;
    TTestProcess& a = env.Add("A");
    TTestProcess& b = env.Add("B");
    for (TTestProcess* p : {&a, &b}) {
      p->AddInput(*p, 0.5);
      p->AddTurnover(1);
      p->AddNachfrage(1);
      p->Log = &steps;
    }
    Q6().CalcEps = 1;  // one step per round: the push itself never walks
    if (scan)
      ScanningPostIteration(env.Processes());
    else
      PostIterate(env.Processes());
    std::vector<std::string> inTurn;
    for (int round = 0; round < 31; ++round) inTurn.push_back(round % 2 == 0 ? "A" : "B");
    EXPECT_EQ(steps, inTurn);
  }
}


TEST(PostIteration, AScopeServesEveryOptionAsSeparatePostIterationsWould) {
  // Three options on one network, each cleared, pushed coarsely from another
  // process and post-iterated: plainly, within one scope for all options,
  // and within that scope with an inner scope over the same collection for
  // the second option (its watch takes the processes over and lets them go).
  // Same processes pushed in the same order: every throughput equal to the bit.
  enum class TMode { Plain, Scoped, Nested };
  std::mt19937 random(20261216);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("network " + std::to_string(round));
    std::uniform_int_distribution<int> sizes(3, 50);
    const TNetwork net = RandomNetwork(random, sizes(random));
    std::vector<std::vector<double>> throughputs;
    std::vector<std::vector<int>> pushes;
    for (const TMode mode : {TMode::Plain, TMode::Scoped, TMode::Nested}) {
      TProcessEnv env;
      GetInitFile().SetStellen(1 + round % 3);
      const std::vector<TTestProcess*> processes = AddNetwork(env, net, true);
      std::optional<TPostIterationScope> scope;
      if (mode != TMode::Plain) scope.emplace(env.Processes());
      throughputs.emplace_back();
      pushes.emplace_back();
      for (int option = 0; option < 3; ++option) {
        for (TTestProcess* p : processes) p->ClearMenge();
        TTestProcess& start = *processes[static_cast<std::size_t>(option * (net.Size - 1) / 2)];
        Q6().CalcEps = 0.3;
        start.AddNachfrage(1.0 + option);
        start.BestimmeVorleistung();
        Q6().CalcEps = GetInitFile().FullEps();
        if (mode == TMode::Nested && option == 1) {
          const TPostIterationScope inner(env.Processes());
          PostIterate(env.Processes());
        } else {
          PostIterate(env.Processes());
        }
        for (TTestProcess* p : processes) {
          throughputs.back().push_back(p->GetUmsatz(0));
          pushes.back().push_back(p->Pushes);
        }
      }
    }
    EXPECT_EQ(pushes[0], pushes[1]);
    EXPECT_EQ(throughputs[0], throughputs[1]);
    EXPECT_EQ(pushes[0], pushes[2]);
    EXPECT_EQ(throughputs[0], throughputs[2]);
  }
}

TEST(PostIteration, AScopeOverAnotherCollectionLeavesThePostIterationItsOwnWatch) {
  TProcessEnv env;
  TProcessCollection elsewhere;
  const TPostIterationScope scope(elsewhere);
  TTestProcess& a = env.Add("A");
  TTestProcess& b = env.Add("B");
  a.AddInput(b, 0.5);
  a.AddTurnover(1);
  a.AddNachfrage(1);
  Q6().CalcEps = 1;  // one step per round
  PostIterate(env.Processes());
  // The first round pushes A (B has nothing yet), the second the half unit
  // that reached B: a watch over the right processes saw B change.
  EXPECT_EQ(a.Pushes, 1);
  EXPECT_GE(b.Pushes, 1);
}

}  // namespace
}  // namespace lirvo
