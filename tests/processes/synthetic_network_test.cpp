// A small synthetic network in the shape of real supply chains: the demand
// push with its post-iteration against the exact sparse solve.
#include "synthetic_network.h"

#include "processes/demand_push.h"
#include "processes/real_process.h"

#include <gtest/gtest.h>

namespace lirvo::synth {
namespace {

TEST(SyntheticNetwork, ThePushMeetsTheExactSolveWithinItsPrecision) {
  TNetworkShape shape;
  shape.Processes = 150;
  shape.Seed = 7;
  TSyntheticNetwork network(shape);  // holds a context of its own
  EXPECT_TRUE(network.Messages().empty()) << network.Messages().front();

  const TSolveFigures exact = network.Solve();
  EXPECT_GT(exact.NonZeros, 2L * network.Count());

  // At the default precision the turnovers lie within a few per cent; with
  // four digits the post-iteration brings every one close to the exact value.
  network.Push(2);
  const TDeviation coarse = network.Compare(exact.Turnovers.front());
  EXPECT_LT(coarse.MaxRelative, 0.05);

  const TPushFigures fine = network.Push(4);
  const TDeviation close = network.Compare(exact.Turnovers.front());
  EXPECT_LT(close.MaxRelative, 1e-4) << "worst process " << close.WorstProcess;
  EXPECT_LT(close.MaxRelative, coarse.MaxRelative);
  EXPECT_GE(fine.MaxDepth, shape.MinChainDepth) << "the walk goes down whole chains";
  EXPECT_GT(fine.IterCount, network.Count());
}

TEST(SyntheticNetwork, CompiledPushesBookEveryBitOfTheProcessesOwnPushes) {
  TNetworkShape shape;
  shape.Processes = 300;
  shape.Seed = 11;
  TSyntheticNetwork network(shape);
  const auto turnovers = [&] {
    std::vector<double> all;
    for (int i = 0; i < network.Count(); ++i) all.push_back(network.Turnover(i));
    return all;
  };
  const TPushFigures own = network.Push(4);
  const std::vector<double> plain = turnovers();

  const TSupplierListScope compiled;
  const TPushFigures fast = network.Push(4);
  EXPECT_EQ(turnovers(), plain);  // to the bit
  EXPECT_EQ(fast.IterCount, own.IterCount);
  // Every reached process ran its program.
  std::size_t reached = 0;
  for (int i = 0; i < network.Count(); ++i)
    if (network.Turnover(i) != 0) ++reached;
  EXPECT_GT(reached, 250u);
  EXPECT_EQ(compiled.CompiledPrograms(), reached);
}

}  // namespace
}  // namespace lirvo::synth
