// The steps of supply walks nest far deeper than the machine stack would
// hold, and an error at the bottom reaches the caller through every step;
// the re-booking of cumulative energy demand ends a loop of main inputs with
// an error also where no transport guards it.
#include "processes/supply_walk.h"

#include "core/context.h"
#include "core/errors.h"
#include "processes/energy_conversion.h"
#include "processes/transport.h"
#include "transport_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lirvo {
namespace {

using transporttest::TKeaRecorder;
using transporttest::TTransportEnv;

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

/// A new process of kind T named `name`, as its constructor makes it (what
/// a new object gets besides does not matter here, and 65535 of them would
/// take their time), with a GUID of its own.
template <typename T>
T& Make(TTransportEnv& env, const std::string& name, TLirvoObject* product = nullptr) {
  auto process = std::make_unique<T>();
  process->SetGUID(Q6().NewGUID());
  process->SetDomName(name);
  process->SetEngName(name);
  if (product) process->SetErzeugnis(product);
  return static_cast<T&>(env.Processes().AddObject(std::move(process)));
}

/// The message of the EQ6Error that `call` raises; empty when it raises none.
template <typename F>
std::string ErrorOf(F call) {
  try {
    call();
  } catch (const EQ6Error& e) {
    return e.what();
  }
  return {};
}

TEST(SupplyWalk, AKeaReBookingLoopWithoutTransportEndsInAnErrorNamingAConversion) {
  TTransportEnv env;
  RegisterConversionClasses();
  auto& power = env.AddProduct(realtest::MakeCarrier("Strom", 1, 0));
  auto& first = Make<TEUmwandlung>(env, "Umspanner A", &power);
  auto& second = Make<TEUmwandlung>(env, "Umspanner B", &power);
  auto& source = Make<TKeaRecorder>(env, "Quelle", &power);
  first.SetInputProcess(&second);
  second.SetInputProcess(&first);

  // Around and around the loop the amount has no finite sum.
  std::string error = ErrorOf([&] { first.KeaUmbuchung(1, 1, 1); });
  EXPECT_NE(error.find("im Kreis"), std::string::npos) << error;
  EXPECT_NE(error.find("'Umspanner A'"), std::string::npos) << error;

  // With a grid on the loop the grid reports it, as it always did.
  auto& grid = Make<TImmatTransport>(env, "Netz", &power);
  second.SetInputProcess(&grid);
  grid.SetInputProcess(&first);
  error = ErrorOf([&] { first.KeaUmbuchung(1, 1, 1); });
  EXPECT_NE(error.find("Transport 'Netz'"), std::string::npos) << error;

  // Nothing stays counted: the chain, opened, passes the amount on.
  grid.SetInputProcess(&source);
  first.KeaUmbuchung(1, 1, 1);
  second.KeaUmbuchung(1, 1, 1);
  EXPECT_DOUBLE_EQ(source.Rebooked, 2);
}

}  // namespace
}  // namespace lirvo
