// Walks along supply chains as deep as the demand push goes: the product
// cost, the units a transport takes from its input and the re-booking of
// cumulative energy demand follow chains of 65535 processes without the
// machine stack, cut loops as they always did, and leave no loop guard
// raised behind them, also when they stop with an error.
#include "processes/supply_walk.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/unit_table.h"
#include "processes/energy_conversion.h"
#include "processes/transport.h"
#include "transport_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using realtest::TTestRealProcess;
using transporttest::TKeaRecorder;
using transporttest::TTransportEnv;

/// The deepest chain the demand push walks: 65535 nested steps.
constexpr int kDeepest = 65535;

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

/// A chain as deep as the push goes: grids "Netz 1" .. "Netz 65534", each
/// fed by the next (1 km, a loss of 0.001 %, a variable cost of 0.5 per
/// unit); the test puts the supplier at the end.
class TDeepChain {
 public:
  explicit TDeepChain(TTransportEnv& env) : Power(env.AddProduct(realtest::MakeCarrier("Strom", 1, 0))) {
    Grids.reserve(kDeepest - 1);
    for (int i = 1; i < kDeepest; ++i) {
      auto& grid = Make<TImmatTransport>(env, "Netz " + std::to_string(i), &Power);
      grid.SetVarKosten(0.5);
      grid.SetVerlust(0.001);
      if (!Grids.empty()) Grids.back()->SetInputProcess(&grid);
      Grids.push_back(&grid);
    }
  }
  TImmatTransport& First() const { return *Grids.front(); }
  TImmatTransport& Last() const { return *Grids.back(); }

  TProdukt& Power;  // no price: each product cost asks the input's
  std::vector<TImmatTransport*> Grids;
};

TEST(SupplyWalk, ChainsOfTransportsAsDeepAsThePushGoes) {
  TTransportEnv env;
  TDeepChain chain(env);
  const double carried = std::pow(1.00001, kDeepest - 1);  // what the first grid asks of the end per unit

  // Product cost: each grid adds its 0.5 per unit to what its input costs
  // with the loss, down to a plant of 5 per unit.
  TTestRealProcess& plant = Make<TTestRealProcess>(env, "Kraftwerk", &chain.Power);
  plant.SetVarKosten(5);
  chain.Last().SetInputProcess(&plant);
  const double cost = 5 * carried + 0.5 * (carried - 1) / 0.00001;
  EXPECT_NEAR(chain.First().GetErzeugnisKosten(), cost, cost * 1e-9);
  // Near the far end, a loop has no defined cost, and the error of a
  // transport without distance reaches a caller 10000 grids up, naming that
  // transport; either way every guard is lowered again.
  constexpr int kDown = 10001;  // grids from `start` to the end
  TImmatTransport& start = *chain.Grids[chain.Grids.size() - kDown];
  chain.Last().SetInputProcess(chain.Grids[chain.Grids.size() - 100]);
  EXPECT_TRUE(std::isnan(start.GetErzeugnisKosten()));
  chain.Last().SetInputProcess(&plant);
  chain.Last().SetEntfernung(0);
  const std::string error = ErrorOf([&] { start.GetErzeugnisKosten(); });
  EXPECT_NE(error.find("'Netz " + std::to_string(kDeepest - 1) + "'"), std::string::npos) << error;
  chain.Last().SetEntfernung(1);
  const double down = std::pow(1.00001, kDown);
  const double rest = 5 * down + 0.5 * (down - 1) / 0.00001;
  EXPECT_NEAR(start.GetErzeugnisKosten(), rest, rest * 1e-9);

  // Units: the grids count what a product conversion at the end makes, in
  // mass; a loop at the far end falls back to energy and power.
  auto& mill = Make<TPUmwandlung>(env, "Walzwerk", &env.AddProduct(realtest::MakeMaterial("Stahl", 2)));
  chain.Last().SetInputProcess(&mill);
  EXPECT_EQ(&chain.First().ErzeugnisEinheit(), &UnitMass());
  EXPECT_EQ(&chain.First().LeistungEinheit(), &UnitMassPower());
  EXPECT_EQ(chain.First().GetWeightFactor(), 1);
  chain.Last().SetInputProcess(chain.Grids[kDeepest / 2]);
  EXPECT_EQ(&chain.First().ErzeugnisEinheit(), &UnitEnergy());
  EXPECT_EQ(&chain.First().LeistungEinheit(), &UnitPower());
  chain.Last().SetInputProcess(&mill);
  EXPECT_EQ(&chain.First().ErzeugnisEinheit(), &UnitMass());

  // Re-booked cumulative energy demand travels up with the loss of each grid.
  auto& source = Make<TKeaRecorder>(env, "Quelle", &chain.Power);
  chain.Last().SetInputProcess(&source);
  chain.First().KeaUmbuchung(2, 3, 2);
  EXPECT_NEAR(source.Rebooked, 2 * carried, 1e-9);
  EXPECT_EQ(source.LastOpt, 3);
  EXPECT_EQ(source.LastGe, 2);
  // A loop near the far end stops at the first grid met again, and every
  // guard is lowered afterwards.
  chain.Last().SetInputProcess(chain.Grids[chain.Grids.size() - 100]);
  const std::string loop = ErrorOf([&] { start.KeaUmbuchung(1, 1, 1); });
  EXPECT_NE(loop.find("Transport 'Netz " + std::to_string(chain.Grids.size() - 99) + "'"), std::string::npos) << loop;
  source.Rebooked = 0;
  chain.Last().SetInputProcess(&source);
  start.KeaUmbuchung(1, 1, 1);
  EXPECT_NEAR(source.Rebooked, down, 1e-9);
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
