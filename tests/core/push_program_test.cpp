// Compiled pushes: the chains of factors a process's remainder passes
// through, and the programs of bookings and checks built from them.
#include "core/push_program.h"

#include "core/link_targets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace lirvo {
namespace {

/// Records every amount booked on it.
class TRecordingProcess : public ILinkedProcess {
 public:
  void AddNachfrage(double Zusaetzlich) override { Demands.push_back(Zusaetzlich); }
  void BestimmeVorleistung() override {}
  TLirvoObject* GetErzeugnis() const override { return nullptr; }
  std::vector<double> Demands;
};

// One step of a chain: the amount is divided by Value when Divide is true and multiplied by it
// otherwise.
struct TFactorStep {
  double Value;
  bool Divide;
};

// Times and Over return a grown copy and leave their chain as it is, so each result has to be
// assigned. Without steps the chain passes the amount on unchanged; with more than eight it is no
// longer valid.
TPushChain ChainOf(const std::vector<TFactorStep>& steps) {
  TPushChain chain;
  for (const TFactorStep& step : steps) chain = step.Divide ? chain.Over(step.Value) : chain.Times(step.Value);
  return chain;
}

TEST(PushChainTest, AppliesItsFactorsLeftToRightBitForBit) {
  struct TCase {
    std::vector<TFactorStep> Steps;
    double X;
    double Expected;
  };
  // The second and third cases reach 7.5 by different ways, 10 × 3 ÷ 4 and 10 ÷ 4 × 3. The last
  // one runs 1000, 1, 2.5, -2.5, -0.3125.
  const std::vector<TCase> cases = {
      {{}, 0.1, 0.1},
      {{{3, false}, {4, true}}, 10, 7.5},
      {{{4, true}, {3, false}}, 10, 7.5},
      // (0.1 × 3) ÷ 3 and (0.1 ÷ 3) × 3 differ in the last bit: the order is
      // part of the result.
      {{{3, false}, {3, true}}, 0.1, 0.30000000000000004 / 3},
      {{{3, true}, {3, false}}, 0.1, 0.1},
      {{{0.001, false}, {2.5, false}, {-1, false}, {8, true}}, 1000, -0.3125},
  };
  // If these two were equal, the cases on the order of factors would pass for either order and
  // prove nothing.
  ASSERT_NE(0.30000000000000004 / 3, 0.1);
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const TPushChain chain = ChainOf(cases[c].Steps);
    // EXPECT_EQ is needed here: EXPECT_DOUBLE_EQ tolerates a few units in the last place and would
    // hide a changed order.
    EXPECT_EQ(chain.Apply(cases[c].X), cases[c].Expected) << "case " << c;
    EXPECT_TRUE(chain.Valid()) << "case " << c;
    ASSERT_EQ(chain.Size(), cases[c].Steps.size()) << "case " << c;
    for (std::size_t f = 0; f < chain.Size(); ++f) {
      EXPECT_EQ(chain.Factor(f).Value, cases[c].Steps[f].Value) << "case " << c << ", factor " << f;
      EXPECT_EQ(chain.Factor(f).Divide, cases[c].Steps[f].Divide) << "case " << c << ", factor " << f;
    }
  }
}

TEST(PushChainTest, HoldsEightFactorsAndRefusesTheNinth) {
  // Every second factor divides, up to the last place the chain has.
  std::vector<TFactorStep> steps;
  // The factors are 2 to 9, and those at odd places divide, so the eighth is a division by 9.
  for (int f = 0; f < 8; ++f) steps.push_back({static_cast<double>(f + 2), f % 2 == 1});
  const TPushChain full = ChainOf(steps);
  ASSERT_TRUE(full.Valid());
  ASSERT_EQ(full.Size(), 8u);
  EXPECT_TRUE(full.Factor(7).Divide);
  EXPECT_EQ(full.Factor(7).Value, 9);
  EXPECT_FALSE(full.Factor(6).Divide);
  // 2 / 3 × 4 / 5 × 6 / 7 × 8 / 9, step by step from 315.
  EXPECT_EQ(full.Apply(315), ((((((315.0 * 2) / 3) * 4) / 5) * 6) / 7 * 8) / 9);

  // Growing a full chain does not throw; it returns a chain marked invalid, which the caller has
  // to ask about.
  const TPushChain over = full.Times(10);
  EXPECT_FALSE(over.Valid());
  EXPECT_TRUE(full.Valid()) << "growing a chain leaves the one it grew from";
  TRecordingProcess target;
  TPushProgram program;
  program.Book(target, full);
  EXPECT_TRUE(program.Usable());
  // One invalid chain makes the whole program unusable, even when it belongs to a check and the
  // booking before it was fine.
  program.Check(over);
  EXPECT_FALSE(program.Usable());
}

TEST(PushChainTest, StartsWithTheFactorsItAppliesFirstInTheSameWay) {
  std::vector<TFactorStep> nine;
  for (int f = 0; f < 9; ++f) nine.push_back({2, false});
  struct TCase {
    const char* Name;
    std::vector<TFactorStep> Chain;
    std::vector<TFactorStep> Prefix;
    bool Starts;
  };
  const std::vector<TCase> cases = {
      {"itself", {{3, false}, {4, true}}, {{3, false}, {4, true}}, true},
      {"its first factor", {{3, false}, {4, true}}, {{3, false}}, true},
      {"the remainder", {{3, false}}, {}, true},
      {"the same factor dividing", {{3, false}, {4, true}}, {{3, true}}, false},
      {"another factor", {{3, false}, {4, true}}, {{4, true}}, false},
      {"the factors in another order", {{3, false}, {4, true}}, {{4, true}, {3, false}}, false},
      {"a longer chain", {{3, false}}, {{3, false}, {4, true}}, false},
      {"an undefined factor", {{std::nan(""), false}}, {{std::nan(""), false}}, false},
      {"a chain grown past its room", nine, nine, false},
  };
  // Value and direction have to agree factor by factor. A NaN is unequal even to itself, and a
  // chain past its room does not even start with itself, so neither can count as covered.
  for (const TCase& c : cases) EXPECT_EQ(ChainOf(c.Chain).StartsWith(ChainOf(c.Prefix)), c.Starts) << c.Name;
}

TEST(PushProgramTest, ACheckIsCoveredByAPushFromTheGivenIndexOn) {
  TRecordingProcess target;
  // The empty chain stands for the remainder itself; the chains below grow from it without
  // changing it.
  const TPushChain rest;
  TPushProgram program;
  program.Book(target, rest.Times(3));
  program.Check(rest.Times(5).Over(2));
  program.Book(target, rest.Over(7).Times(2));
  // The pushes are 0: × 3, 1: × 5 ÷ 2 and 2: ÷ 7 × 2. A chain is covered when a push at or after
  // the given index starts with it.
  EXPECT_TRUE(program.Covers(rest.Times(3), 0));
  EXPECT_FALSE(program.Covers(rest.Times(3), 1)) << "the push before the index counts";
  EXPECT_TRUE(program.Covers(rest.Times(5), 1)) << "by a check";
  EXPECT_TRUE(program.Covers(rest.Over(7), 1));
  // Every valid chain starts with the empty one, so push 2 covers it; from index 3 on there is no
  // push left.
  EXPECT_TRUE(program.Covers(rest, 2));
  EXPECT_FALSE(program.Covers(rest, 3));
  // The program divides by 7 but never multiplies by it.
  EXPECT_FALSE(program.Covers(rest.Times(7), 0));
  // Why a covered check adds nothing: an amount that is not finite stays so
  // through every further factor, whatever it is.
  const double inf = std::numeric_limits<double>::infinity();
  // Infinity times zero and infinity divided by infinity give NaN, which is not finite either.
  for (const double x : {inf, -inf, std::nan("")})
    for (const double factor : {0.0, -0.0, 1e-300, 1.0, 1e300, inf, std::nan("")}) {
      EXPECT_FALSE(std::isfinite(rest.Times(factor).Apply(x))) << x << " × " << factor;
      EXPECT_FALSE(std::isfinite(rest.Over(factor).Apply(x))) << x << " ÷ " << factor;
    }
}

TEST(PushProgramTest, KeepsBookingsAndChecksInTheirOrder) {
  TRecordingProcess a;
  TRecordingProcess b;
  TPushProgram program;
  const TPushChain rest;
  // More pushes than a program makes room for at first.
  const int pushes = 20;
  // The pushes take turns: a booking on a, a booking on b, a check. The first factor is the index
  // itself, so a push in the wrong place shows below.
  for (int i = 0; i < pushes; ++i) {
    if (i % 3 == 2)
      program.Check(rest.Times(i));
    else
      program.Book(i % 3 == 0 ? a : b, rest.Times(i).Over(2));
  }
  ASSERT_EQ(program.Size(), static_cast<std::size_t>(pushes));
  for (int i = 0; i < pushes; ++i) {
    const auto at = static_cast<std::size_t>(i);
    // A check has no target and gives null.
    const ILinkedProcess* expected = i % 3 == 2 ? nullptr : (i % 3 == 0 ? &a : &b);
    EXPECT_EQ(program.Target(at), expected) << "push " << i;
    EXPECT_EQ(program.Chain(at).Size(), i % 3 == 2 ? 1u : 2u) << "push " << i;
    EXPECT_EQ(program.Chain(at).Factor(0).Value, i) << "push " << i;
  }

  ASSERT_TRUE(program.Run(4));
  // i × 4 / 2 for the bookings of each target, in order.
  EXPECT_EQ(a.Demands, (std::vector<double>{0, 6, 12, 18, 24, 30, 36}));
  // Push 1 gives 1 × 4 ÷ 2 = 2, push 4 gives 8, and so on up to 38 from push 19. The checks
  // between them book nothing.
  EXPECT_EQ(b.Demands, (std::vector<double>{2, 8, 14, 20, 26, 32, 38}));
}

TEST(PushProgramTest, BooksNothingWhenAnAmountIsNotFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  struct TCase {
    const char* Name;
    double Rest;
    // A zero here stands for a division by zero; other values multiply.
    double CheckedFactor;  ///< of the check after the first booking
    int Pushes;            ///< beyond the amounts a program keeps on the stack, too
  };
  const std::vector<TCase> cases = {
      {"check overflows", 1e300, 1e10, 3},
      {"check divides by zero", 1, 0, 3},
      {"remainder is not a number", std::nan(""), 1, 3},
      {"check overflows, long program", 1e300, 1e10, 40},
      {"remainder infinite, long program", inf, 1, 40},
  };
  for (const TCase& c : cases) {
    TRecordingProcess target;
    TPushProgram program;
    const TPushChain rest;
    // This amount is finite in the overflow and division cases, so a run that booked as it went
    // would leave it on the target. All amounts must be worked out before the first booking.
    program.Book(target, rest);
    program.Check(c.CheckedFactor == 0 ? rest.Over(0) : rest.Times(c.CheckedFactor));
    // Starts at 2 because the booking and the check above are already two pushes.
    for (int i = 2; i < c.Pushes; ++i) program.Book(target, rest.Times(0.5));
    EXPECT_FALSE(program.Run(c.Rest)) << c.Name;
    EXPECT_TRUE(target.Demands.empty()) << c.Name << ": a booking before the failing amount was made";
  }
}

TEST(PushProgramTest, RunsProgramsLongerThanItsStackRoom) {
  TRecordingProcess target;
  TPushProgram program;
  const int pushes = 40;
  for (int i = 0; i < pushes; ++i) program.Book(target, TPushChain().Times(i + 1));
  ASSERT_TRUE(program.Run(0.5));
  ASSERT_EQ(target.Demands.size(), static_cast<std::size_t>(pushes));
  // Each push has a factor of its own, so a lost, doubled or swapped amount is noticed.
  for (int i = 0; i < pushes; ++i) EXPECT_EQ(target.Demands[static_cast<std::size_t>(i)], 0.5 * (i + 1));
}

}  // namespace
}  // namespace lirvo
