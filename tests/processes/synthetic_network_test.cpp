// A small synthetic network in the shape of real supply chains: the demand
// push with its post-iteration against the exact sparse solve.
#include "synthetic_network.h"

#include "processes/demand_push.h"
#include "processes/real_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

TEST(SyntheticNetwork, LargeNetworksKeepTheirTurnoversWithinThePrecision) {
  // Thousands of processes in chains 10 to 30 deep with loops: at every
  // precision d the post-iteration goes on until the remainders are
  // negligible, and then every turnover above 1e-3 of the largest lies
  // within 10^-d of the exact one, and so does the largest deviation
  // relative to the largest turnover. (That one comes to about 0.5 to 0.7
  // × 10^-d: the remainders are left below a share of the whole network's
  // weighted throughput, and the weights count a tonne-kilometre 300 times
  // a megajoule, so the energy supply that every chain draws on is the last
  // to get its share.)
  struct TCase {
    int processes;
    std::uint32_t seed;
  };
  for (const TCase c : {TCase{2000, 3}, TCase{20000, 5}}) {
    SCOPED_TRACE(std::to_string(c.processes) + " processes");
    TNetworkShape shape;
    shape.Processes = c.processes;
    shape.Seed = c.seed;
    TSyntheticNetwork network(shape);
    const TSolveFigures exact = network.Solve();
    const TSupplierListScope compiled;  // as the balance pushes: the same bits, sooner
    for (int digits = 0; digits <= 3; ++digits) {
      SCOPED_TRACE("digits " + std::to_string(digits));
      const TPushFigures push = network.Push(digits);
      EXPECT_TRUE(push.Negligible);
      const TDeviation deviation = network.Compare(exact.Turnovers.front());
      const double precision = std::pow(10.0, -digits);
      EXPECT_LT(deviation.MaxRelativeOfLarge, precision) << "worst process " << deviation.WorstLargeProcess;
      EXPECT_LT(deviation.MaxRelativeToPeak, precision);
    }
  }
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
