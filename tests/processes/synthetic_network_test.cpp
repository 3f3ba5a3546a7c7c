// A small synthetic network in the shape of real supply chains: the demand
// push with its post-iteration against the exact sparse solve.
#include "synthetic_network.h"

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

}  // namespace
}  // namespace lirvo::synth
