// Transports: the loss on the way to the supplier, the check and the refusal
// of a transport without distance, input price, units and re-booking taken
// from the supplier, the material transport's vehicle, and the classes.
#include "processes/transport.h"

#include "core/errors.h"
#include "transport_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace lirvo {
namespace {

using modeltest::Doubles;
using modeltest::GUIDBytes;
using realtest::Headless;
using realtest::LoadAt;
using realtest::TTestRealProcess;
using transporttest::TKeaRecorder;
using transporttest::TNumberedScenario;
using transporttest::TTestVehicle;
using transporttest::TTransportEnv;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// A grid fed by a power plant; the plant makes `product`.
struct TGridNet {
  explicit TGridNet(TTransportEnv& env, double km = 100, double loss = 0.05)
      : Power(env.AddProduct(realtest::MakeCarrier("Strom", 1, 0))),
        Plant(env.Add("Kraftwerk", &Power)),
        Grid(env.Make<TImmatTransport>("Netz", &Power)) {
    Grid.SetInputProcess(&Plant);
    Grid.SetEntfernung(km);
    Grid.SetVerlust(loss);
  }
  TProdukt& Power;
  TTestRealProcess& Plant;
  TImmatTransport& Grid;
};

// ---- Loss and demand push ----------------------------------------------------------------

TEST(Transport, SupplierDeliversTheTransportedAmountAndTheLoss) {
  struct TCase {
    double Km, Loss, TotalLoss;
  } const cases[] = {
      {100, 0.05, 0.05},  // 0.05 % per km over 100 km
      {20, 0.5, 0.1},
      {100, 0, 0},
      {0, 0.05, 0},  // no distance: the demand passes unchanged
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Km);
    TTransportEnv env;
    TGridNet net(env, c.Km, c.Loss);
    EXPECT_DOUBLE_EQ(net.Grid.TotalLoss(), c.TotalLoss);
    env.Calculate(1, net.Grid, 2);
    EXPECT_NEAR(net.Plant.GetUmsatz(1), 2 * (1 + c.TotalLoss), 1e-12);
    EXPECT_NEAR(net.Grid.NachfrageBei(&net.Plant, 1), 2 * (1 + c.TotalLoss), 1e-12);
  }
}

TEST(Transport, AuxiliaryLinesGetTheDeliveredAmount) {
  TTransportEnv env;
  TGridNet net(env);
  TTestRealProcess& pump = env.Add("Pumpe");
  net.Grid.SetAPSource(1, &pump);
  net.Grid.SetAPVerbrauch(1, 0.02);
  env.Calculate(1, net.Grid, 10);
  EXPECT_NEAR(pump.GetUmsatz(1), 0.2, 1e-12);  // per unit delivered, not per unit taken in
  EXPECT_NEAR(net.Plant.GetUmsatz(1), 10.5, 1e-12);
}

TEST(Transport, WithoutInputTheUserIsToldAndNoSupplierIsAsked) {
  TTransportEnv env;
  auto& grid = env.Make<TImmatTransport>("Netz");
  TTestRealProcess& pump = env.Add("Pumpe");
  grid.SetAPSource(1, &pump);
  grid.SetAPVerbrauch(1, 0.5);
  Headless().Clear();
  env.Calculate(1, grid, 4);
  ASSERT_FALSE(Headless().Texts().empty());
  EXPECT_EQ(Headless().Texts().front(), "Missing input @Netz");
  EXPECT_DOUBLE_EQ(grid.GetUmsatz(1), 4);
  EXPECT_DOUBLE_EQ(pump.GetUmsatz(1), 2);  // the rest of the push goes on
}

// ---- Distance zero: flagged and refused -------------------------------------------------------

TEST(Transport, CheckFlagsAMissingDistance) {
  struct TCase {
    double Km;
    bool Flagged;
  } const cases[] = {{0, true}, {0.0005, true}, {kNaN, true}, {-3, false}, {1, false}, {0.001, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Km);
    TTransportEnv env;
    TGridNet net(env, c.Km);
    Q6().CalcEps = 0.001;
    EXPECT_EQ(HasFlag(net.Grid.Check(), TCheckFlag::MissingLength), c.Flagged);
    EXPECT_EQ(net.Grid.DistanceIsZero(), c.Flagged);
  }
}

TEST(Transport, CostsWithoutDistanceAreRefusedNotInfinite) {
  TTransportEnv env;
  TGridNet net(env, 0);
  const auto refused = [&](auto&& call) {
    try {
      call();
    } catch (const EQ6Error& e) {
      return std::string(e.what()).find("'Netz'") != std::string::npos;
    }
    return false;
  };
  EXPECT_TRUE(refused([&] { (void)net.Grid.GetCostData(5000, 1); }));
  EXPECT_TRUE(refused([&] { net.Grid.GetErzeugnisKosten(); }));
  EXPECT_TRUE(refused([&] { net.Grid.AddKosten(1, 1, 0, 0); }));
  for (int kind = 0; kind < kCostAccumulatorKinds; ++kind)
    EXPECT_EQ(net.Grid.GetKosten(1, static_cast<TKindOfCost>(kind)), 0);

  // A customer whose auxiliary line is carried by it is refused too, instead
  // of pricing its transport with an infinite cost.
  TTestRealProcess& customer = env.Add("Kunde");
  customer.SetAPSource(1, &net.Plant);
  customer.SetAPTransportSystem(1, &net.Grid);
  customer.SetAPVerbrauch(1, 1);
  customer.SetAPLength(1, 10);
  EXPECT_THROW(customer.GetCostData(5000, 1), EQ6Error);

  net.Grid.SetEntfernung(100);
  EXPECT_TRUE(std::isfinite(net.Grid.GetCostData(5000, 100)->GetYearly(TKindOfCost::c_Sum)));
}

// ---- Cost, input price, units, re-booking ---------------------------------------------------

TEST(Transport, YearlyInputCostIncludesTheLoss) {
  TTransportEnv env;
  TGridNet net(env, 100, 0.05);
  net.Power.SetVarKosten(2);
  // 1 MW at 5000 h a year carries 18 TJ; 18.9 TJ are bought at 2 each.
  const auto cost = net.Grid.GetCostData(5000, 100);
  EXPECT_DOUBLE_EQ(cost->YearlyTurnover(), 18);
  EXPECT_NEAR(cost->GetYearly(TKindOfCost::c_Fuel), 37.8, 1e-12);
}

TEST(Transport, InputPriceComesFromTheProductOrItsSupplier) {
  TTransportEnv env;
  TGridNet net(env);
  EXPECT_THROW(net.Grid.SetInputCost(3), EQ6InternalError);
  net.Power.SetVarKosten(2);
  EXPECT_EQ(net.Grid.GetInputCost(), 2);
  net.Power.SetVarKosten(0);
  net.Plant.SetVarKosten(4);  // the plant's own cost per unit
  EXPECT_NEAR(net.Grid.GetInputCost(), 4, 1e-12);
  net.Grid.SetUseInputCost(false);
  EXPECT_EQ(net.Grid.GetInputCost(), 0);
}

TEST(Transport, TransportsThatPriceEachOtherEndWithZero) {
  TTransportEnv env;
  auto& a = env.Make<TImmatTransport>("A");
  auto& b = env.Make<TImmatTransport>("B");
  a.SetInputProcess(&b);
  b.SetInputProcess(&a);
  EXPECT_EQ(a.GetInputCost(), 0);
  EXPECT_EQ(b.GetInputCost(), 0);
}

TEST(Transport, UnitsFollowTheSupplierAndSurviveLoops) {
  TTransportEnv env;
  TGridNet net(env);
  EXPECT_EQ(&net.Grid.ErzeugnisEinheit(), &UnitEnergy());
  EXPECT_EQ(&net.Grid.LeistungEinheit(), &UnitPower());
  EXPECT_EQ(&net.Grid.ScalingUnit(), &UnitLength());
  EXPECT_EQ(net.Grid.ScalingValue(), 100);

  auto& steel = env.AddProduct(realtest::MakeMaterial("Stahl", 2));
  auto& line = env.Make<TPipeline>("Förderband", &steel);  // counted in mass
  auto& truck = env.Make<TMatTransport>("Lkw-Transport", &steel);
  truck.SetInputProcess(&line);
  EXPECT_EQ(&truck.ErzeugnisEinheit(), &UnitMass());

  auto& a = env.Make<TImmatTransport>("A");
  auto& b = env.Make<TImmatTransport>("B");
  a.SetInputProcess(&b);
  b.SetInputProcess(&a);
  EXPECT_EQ(&a.ErzeugnisEinheit(), &UnitEnergy());
  EXPECT_EQ(&a.LeistungEinheit(), &UnitPower());
  EXPECT_EQ(a.GetWeightFactor(), kEnergyWeightFactor);
}

TEST(Transport, UnitsFollowLongChainsAndLoopsAskedAgain) {
  // Chains and loops of transports of several lengths, each asked twice: the
  // second answer is the first (every transport passed is free again).
  for (const int length : {1, 4, 5, 9}) {
    SCOPED_TRACE(length);
    TTransportEnv env;
    auto& steel = env.AddProduct(realtest::MakeMaterial("Stahl", 2));
    auto& line = env.Make<TPipeline>("Förderband", &steel);  // counted in mass
    std::vector<TImmatTransport*> chain;
    std::vector<TImmatTransport*> loop;
    for (int i = 0; i < length; ++i) {
      chain.push_back(&env.Make<TImmatTransport>("Kette " + std::to_string(i)));
      loop.push_back(&env.Make<TImmatTransport>("Ring " + std::to_string(i)));
    }
    for (int i = 0; i < length; ++i) {
      const auto next = static_cast<std::size_t>(i + 1);
      chain[static_cast<std::size_t>(i)]->SetInputProcess(next < chain.size() ? static_cast<TProzess*>(chain[next])
                                                                                : &line);
      loop[static_cast<std::size_t>(i)]->SetInputProcess(loop[next % loop.size()]);
    }
    for (int ask = 0; ask < 2; ++ask) {
      EXPECT_EQ(&chain.front()->ErzeugnisEinheit(), &UnitMass());
      EXPECT_EQ(&chain.front()->LeistungEinheit(), &line.LeistungEinheit());
      EXPECT_EQ(&loop.front()->ErzeugnisEinheit(), &UnitEnergy());
      EXPECT_EQ(&loop.back()->LeistungEinheit(), &UnitPower());
    }
  }
}

TEST(Transport, KeaRebookingTravelsUpWithTheLoss) {
  TTransportEnv env;
  auto& source = env.Make<TKeaRecorder>("Quelle");
  auto& first = env.Make<TImmatTransport>("Leitung 1");
  auto& second = env.Make<TImmatTransport>("Leitung 2");
  first.SetInputProcess(&second);
  second.SetInputProcess(&source);
  first.SetEntfernung(100);
  first.SetVerlust(0.1);   // 10 %
  second.SetEntfernung(50);
  second.SetVerlust(0.1);  // 5 %
  first.KeaUmbuchung(2, 3, 2);
  EXPECT_NEAR(source.Rebooked, 2 * 1.1 * 1.05, 1e-12);
  EXPECT_EQ(source.LastOpt, 3);
  EXPECT_EQ(source.LastGe, 2);

  Headless().Clear();
  auto& lonely = env.Make<TImmatTransport>("Ohne Eingang");
  lonely.KeaUmbuchung(5, 1, 1);
  EXPECT_TRUE(Headless().Texts().empty());  // nothing to pass on, nothing to report

  second.SetInputProcess(&first);  // a loop of main inputs has no finite sum
  EXPECT_THROW(first.KeaUmbuchung(1, 1, 1), EQ6Error);
  source.Rebooked = 0;
  second.SetInputProcess(&source);
  first.KeaUmbuchung(1, 1, 1);  // the guard was lowered on the way out
  EXPECT_NEAR(source.Rebooked, 1.1 * 1.05, 1e-12);
}

// ---- Immaterial transport -------------------------------------------------------------------

TEST(Transport, GridHasNoMotor) {
  TTransportEnv env;
  TGridNet net(env);
  EXPECT_EQ(net.Grid.GetMotor(), nullptr);
  EXPECT_THROW(net.Grid.SetMotor(&net.Plant), EQ6InternalError);
  EXPECT_EQ(net.Grid.GetClassCode(), "A10");
  net.Grid.SetInputProduct(nullptr);  // the product follows the supplier
  EXPECT_EQ(net.Grid.GetInputProduct(), &net.Power);
}

// ---- Material transport ---------------------------------------------------------------------

/// Coal carried by truck: 2000 kg per TJ over 100 km, a vehicle loading 10 t.
struct TTruckNet {
  explicit TTruckNet(TTransportEnv& env, double specWeight = 2000)
      : Coal(env.AddProduct(realtest::MakeCarrier("Kohle", 3, specWeight))),
        Diesel(env.AddProduct(realtest::MakeCarrier("Diesel", 4, 1))),
        Mine(env.Add("Mine", &Coal)),
        Refinery(env.Add("Raffinerie", &Diesel)),
        Truck(env.Make<TTestVehicle>("Lkw")),
        Transport(env.Make<TMatTransport>("Kohletransport", &Coal)) {
    Truck.LoadFactor = 10;
    Truck.SetInputProcess(&Refinery);
    Transport.SetInputProcess(&Mine);
    Transport.SetEntfernung(100);
  }
  TProdukt& Coal;
  TProdukt& Diesel;
  TTestRealProcess& Mine;
  TTestRealProcess& Refinery;
  TTestVehicle& Truck;
  TMatTransport& Transport;
};

TEST(MatTransport, NewTransportTakesTheFirstFreightVehicle) {
  TTransportEnv env;
  TTruckNet net(env);
  EXPECT_EQ(net.Transport.GetMotor(), &net.Truck);  // the mine before it is no vehicle
  env.Make<TTestVehicle>("Bahn");
  EXPECT_EQ(env.Make<TMatTransport>("Zweiter").GetMotor(), &net.Truck);
  EXPECT_FALSE(HasFlag(net.Transport.Check(), TCheckFlag::NoTransportSystem));
}

TEST(MatTransport, FirstFreightVehicleFollowsAddsRemovesAndMoves) {
  TTransportEnv env;
  TProcessCollection& processes = env.Processes();
  env.Add("Mine");
  EXPECT_EQ(FirstFreightVehicle(), nullptr);
  auto& truck = env.Make<TTestVehicle>("Lkw");
  EXPECT_EQ(FirstFreightVehicle(), &truck);  // the first one added after none was asked for
  auto& train = env.Make<TTestVehicle>("Bahn");
  env.Add("Raffinerie");
  EXPECT_EQ(FirstFreightVehicle(), &truck);  // appended after it: still the truck

  // A vehicle inserted before the first takes its place; one inserted after it does not.
  auto ship = std::make_unique<TTestVehicle>();
  ship->FinishCreation();
  TLirvoRootObject& shipAdded = processes.Insert(processes.IndexOf(&truck), std::move(ship));
  EXPECT_EQ(FirstFreightVehicle(), &shipAdded);
  auto barge = std::make_unique<TTestVehicle>();
  barge->FinishCreation();
  processes.Insert(processes.IndexOf(&train), std::move(barge));
  EXPECT_EQ(FirstFreightVehicle(), &shipAdded);

  // Removing the first gives the next; removing another changes nothing.
  processes.Delete(processes.IndexOf(&shipAdded));
  EXPECT_EQ(FirstFreightVehicle(), &truck);
  processes.Delete(processes.IndexOf(&train));
  EXPECT_EQ(FirstFreightVehicle(), &truck);

  // Moves: the vehicle that comes first after the move is the answer.
  const int bargeAt = processes.IndexOf(&truck) + 1;
  ASSERT_NE(processes.Process(bargeAt), nullptr);
  TProzess* bargeAdded = processes.Process(bargeAt);
  processes.Move(bargeAt, 0);
  EXPECT_EQ(FirstFreightVehicle(), bargeAdded);
  processes.Move(0, processes.Count() - 1);
  EXPECT_EQ(FirstFreightVehicle(), &truck);

  // A new transport takes the vehicle first at its creation.
  EXPECT_EQ(env.Make<TMatTransport>("Transport").GetMotor(), &truck);
  processes.Delete(processes.IndexOf(&truck));
  EXPECT_EQ(FirstFreightVehicle(), bargeAdded);
  processes.Delete(processes.IndexOf(bargeAdded));
  EXPECT_EQ(FirstFreightVehicle(), nullptr);
  EXPECT_EQ(env.Make<TMatTransport>("Ohne").GetMotor(), nullptr);
}

TEST(MatTransport, WithoutFreightVehicleThereIsNone) {
  TTransportEnv env;
  env.Add("Mine");
  auto& none = env.Make<TMatTransport>("Ohne");
  EXPECT_EQ(none.GetMotor(), nullptr);
  EXPECT_TRUE(HasFlag(none.Check(), TCheckFlag::NoTransportSystem));
}

TEST(MatTransport, VehicleIsAskedForTheFreight) {
  TTransportEnv env;
  TTruckNet net(env);
  env.Calculate(1, net.Transport, 3);
  // 2000 kg/TJ × 3 TJ × 100 km / 1000 = 600 t·km, 60 loads of 10 t.
  EXPECT_NEAR(net.Truck.Freight, 600, 1e-9);
  EXPECT_NEAR(net.Truck.GetUmsatz(1), 60, 1e-9);
  EXPECT_NEAR(net.Refinery.GetUmsatz(1), 60, 1e-9);  // the vehicle's own chain was walked
  EXPECT_NEAR(net.Mine.GetUmsatz(1), 3, 1e-12);
  // The truck is asked for the 600 t·km the push sent it, not for its loads.
  EXPECT_NEAR(net.Transport.NachfrageBei(&net.Truck, 1), 600, 1e-9);
  EXPECT_NEAR(net.Transport.NachfrageBei(&net.Mine, 1), 3, 1e-12);

  Q6().IncludeTransport = false;
  EXPECT_EQ(net.Transport.NachfrageBei(&net.Truck, 1), 0);
  net.Truck.Freight = 0;
  env.Calculate(2, net.Transport, 3);
  EXPECT_EQ(net.Truck.GetUmsatz(2), 0);
}

TEST(MatTransport, NoFreightWithoutWeightOrOutput) {
  TTransportEnv env;
  TTruckNet weightless(env, 0);
  env.Calculate(1, weightless.Transport, 3);
  EXPECT_EQ(weightless.Truck.Freight, 0);
  EXPECT_EQ(weightless.Truck.GetUmsatz(1), 0);

  TTransportEnv other;
  TTruckNet bare(other);
  bare.Transport.SetErzeugnis(nullptr);
  other.Calculate(1, bare.Transport, 3);
  EXPECT_EQ(bare.Truck.Freight, 0);
  EXPECT_EQ(bare.Transport.NachfrageBei(&bare.Truck, 1), 0);
}

TEST(MatTransport, VehicleCostIsCountedPerFreight) {
  TTransportEnv env;
  TTruckNet net(env);
  auto& tkm = env.AddProduct(realtest::MakeMaterial("Gütertransport", 5));
  tkm.SetVarKosten(0.5);
  net.Truck.SetErzeugnis(&tkm);
  const auto cost = net.Transport.GetCostData(5000, 100);
  // 18 TJ a year × 100 km × 2000 kg/TJ / 1000 = 3600 t·km at 0.5.
  EXPECT_NEAR(cost->GetYearly(TKindOfCost::c_Transport), 1800, 1e-9);
}

TEST(MatTransport, VehicleIsALinkThatCanBeReplaced) {
  TTransportEnv env;
  TTruckNet net(env);
  auto& train = env.Make<TTestVehicle>("Bahn");
  EXPECT_TRUE(net.Transport.HasLinkTo(&net.Truck));
  EXPECT_FALSE(net.Transport.HasLinkTo(&train));
  EXPECT_GE(net.Transport.Change(&net.Truck, &train), 1);
  EXPECT_EQ(net.Transport.GetMotor(), &train);
  EXPECT_EQ(net.Transport.Change(&net.Truck, &train), 0);
}

TEST(MatTransport, AnalysisBooksTheFreightInTwoOptions) {
  struct TCase {
    int First;
    bool Raises;
    int Minus, Plus;  // options with the vehicle demand; 0 for none
  } const cases[] = {{1, false, 1, 2}, {19, false, 19, 0}, {20, true, 0, 0}, {0, true, 0, 0}, {21, true, 0, 0}};
  // From option 19 on only the first two of the five options stay in the
  // scenario, the last one inserted at 20: the supplies option, which holds
  // the freight, falls out.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.First);
    TTransportEnv env;
    TTruckNet net(env);
    TNumberedScenario scenario;
    if (c.Raises)
      EXPECT_THROW(net.Transport.CreateAnalysisOptions(scenario, c.First, 1, 10), ERangeError);
    else
      net.Transport.CreateAnalysisOptions(scenario, c.First, 1, 10);
    // 10 TJ × 100 km × 2000 kg/TJ / 1000 = 2000 t·km.
    for (int opt = 1; opt <= 20; ++opt) {
      const double expected = opt == c.Minus ? -2000 : opt == c.Plus ? 2000 : 0;
      EXPECT_DOUBLE_EQ(scenario.Demand(opt, net.Truck), expected) << "option " << opt;
    }
  }
}

// ---- Classes and records --------------------------------------------------------------------

TEST(TransportClasses, OnlyTheConcreteKindsAreRegistered) {
  TTransportEnv env;
  EXPECT_EQ(FindObjectClass(kTagTTransport), nullptr);
  EXPECT_NE(dynamic_cast<TImmatTransport*>(CreateNewObject<TImmatTransport>().get()), nullptr);
  EXPECT_NE(dynamic_cast<TMatTransport*>(CreateNewObject<TMatTransport>().get()), nullptr);
  EXPECT_NE(dynamic_cast<TPipeline*>(CreateNewObject<TPipeline>().get()), nullptr);
  EXPECT_EQ(env.Make<TMatTransport>("M").GetClassCode(), "");
}

TEST(TransportRecord, GridAndMaterialTransportAtTheCurrentLayout) {
  TTransportEnv env;
  TGridNet grid(env, 120.5, 0.025);
  const std::string gridBytes = realtest::StoredRecord(grid.Grid);
  EXPECT_EQ(gridBytes.substr(gridBytes.size() - 16), Doubles({120.5, 0.025}));
  bool consumed = false;
  auto gridCopy = LoadAt<TImmatTransport>(gridBytes, 243, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(realtest::StoredRecord(*gridCopy), gridBytes);
  EXPECT_EQ(gridCopy->Entfernung(), 120.5);
  EXPECT_EQ(gridCopy->Verlust(), 0.025);
  EXPECT_EQ(gridCopy->GetInputProcess(), &grid.Plant);

  TTruckNet truck(env);
  const std::string truckBytes = realtest::StoredRecord(truck.Transport);
  EXPECT_EQ(truckBytes.substr(truckBytes.size() - 32), Doubles({100, 0}) + GUIDBytes(truck.Truck.GetGUID()));
  auto truckCopy = LoadAt<TMatTransport>(truckBytes, 243, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(realtest::StoredRecord(*truckCopy), truckBytes);
  EXPECT_EQ(truckCopy->GetMotor(), &truck.Truck);

  // Without vehicle the link is written as the null GUID and read as none.
  auto& bare = env.Make<TMatTransport>("Ohne");
  bare.SetMotor(nullptr);
  const std::string bareBytes = realtest::StoredRecord(bare);
  EXPECT_EQ(bareBytes.substr(bareBytes.size() - 16), GUIDBytes(NullGUID));
  EXPECT_EQ(LoadAt<TMatTransport>(bareBytes, 243)->MotorLink(), nullptr);
}

TEST(TransportRecord, MaterialTransportDropsAConstructionMaterialList) {
  TTransportEnv env;
  TTruckNet net(env);
  auto& steel = env.Make<TTestRealProcess>("Stahlwerk");
  auto& link = static_cast<TTransportLink&>(*net.Transport.Material().Add(std::make_unique<TTransportLink>()));
  link.SetLinkObject(&steel);
  link.SetValue(500);
  const std::string bytes = realtest::StoredRecord(net.Transport);
  Headless().Clear();
  bool consumed = false;
  auto copy = LoadAt<TMatTransport>(bytes, 243, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(copy->CountMaterial(), 0);
  EXPECT_EQ(copy->GetMotor(), &net.Truck);  // the fields after the list are read
  ASSERT_EQ(Headless().Texts().size(), 1u);
  EXPECT_EQ(Headless().Texts()[0], "no material vector for MatTransport");
}

}  // namespace
}  // namespace lirvo
