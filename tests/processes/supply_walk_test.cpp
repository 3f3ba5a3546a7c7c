// The steps of supply walks nest far deeper than the machine stack would
// hold, and an error at the bottom reaches the caller through every step.
#include "processes/supply_walk.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <string>

namespace lirvo {
namespace {

/// 1 + 2 + ... + n, each term a step that awaits the step of the rest.
TSupplyStep<long long> SumDown(int n) {
  if (n == 0) co_return 0;
  const long long rest = co_await SumDown(n - 1);
  co_return n + rest;
}

/// Counts the steps alive for its own lifetime.
class TAlive {
 public:
  explicit TAlive(int& alive) : FAlive(alive) { ++FAlive; }
  ~TAlive() { --FAlive; }
  TAlive(const TAlive&) = delete;
  TAlive& operator=(const TAlive&) = delete;

 private:
  int& FAlive;
};

/// A step `n` levels above one that raises an error.
TSupplyStep<int> FailBelow(int n, int& alive) {
  TAlive counted(alive);
  if (n == 0) throw EQ6Error("Grund erreicht");
  const int below = co_await FailBelow(n - 1, alive);
  co_return below + 1;
}

TEST(SupplyWalk, StepsNestFarDeeperThanTheMachineStackWouldHold) {
  EXPECT_EQ(SumDown(100000).Run(), 100000LL * 100001 / 2);

  // The error of the deepest step reaches the caller through every step
  // above it, each of which ends on the way as in an unwinding call.
  int alive = 0;
  try {
    FailBelow(100000, alive).Run();
    ADD_FAILURE() << "no error";
  } catch (const EQ6Error& e) {
    EXPECT_NE(std::string(e.what()).find("Grund erreicht"), std::string::npos);
  }
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace lirvo
