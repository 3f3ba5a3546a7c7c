// The real process in a balance: bookings of a small network per option and
// result view, costs, employment, external costs, what it asks of each
// supplier, and its data conversions and contribution analysis. The numbers
// are worked out by hand in the comments.
#include "processes/real_process.h"

#include "core/errors.h"
#include "core/value_checks.h"
#include "processes/booking_scope.h"
#include "processes/real_process_test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lirvo {
namespace {

using enum TCompleteness;
using realtest::Headless;
using realtest::Nace;
using realtest::TRealEnv;
using realtest::TTestRealProcess;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// The filters of the two result views: view 1 takes every process, view 2
/// only those of NACE division 99.
class TNace99Views final : public IResultViews {
 public:
  TResultViewFilter ViewFilter(int ge) const override {
    TResultViewFilter filter;
    if (ge == 1)
      filter.NaceCode.SetInvalid();
    else
      filter.NaceCode = Nace(99);
    return filter;
  }
};

// ---- Plant size -----------------------------------------------------------------------------

TEST(RealProcessCalc, YearlyOutputOfAPlant) {
  TRealEnv env;
  TTestRealProcess& p = env.Add("Kraftwerk");
  EXPECT_DOUBLE_EQ(p.MengeProJahr(), 18);  // 1 MW × 5000 h × 0.0036 TJ/MWh
  EXPECT_DOUBLE_EQ(p.MengeLebensdauer(), 360);
  EXPECT_DOUBLE_EQ(p.JahresMenge(2000), 7.2);

  Headless().Clear();
  p.SetLeistung(0);
  EXPECT_EQ(p.MengeProJahr(), 1);  // reported and counted as 1
  EXPECT_EQ(p.MengeLebensdauer(), 20);
  ASSERT_EQ(Headless().Texts().size(), 2u);  // once per call
  EXPECT_EQ(Headless().Texts()[0], "Fehler bei Leistungsangaben\r\nProzess: Kraftwerk");
}

// ---- Bookings of a small network ------------------------------------------------------------

/// A power plant fed by a coal mine over a truck, its residues treated by a
/// dump, with factors of every kind and user-defined emissions.
struct TPlantNetwork {
  explicit TPlantNetwork(TRealEnv& env)
      : Coal(env.AddProduct(realtest::MakeCarrier("Kohle", 1, 2))),
        Smoke(env.AddProduct(realtest::MakeAirEmission("Rauch", 2, 25))),
        Ash(env.AddProduct(realtest::MakeResidue("Asche", 3))),
        Brine(env.AddProduct(realtest::MakeSewage("Sole", 4))),
        Mine(env.Add("Mine", &Coal)),
        Truck(env.Add("Lkw")),
        Dump(env.Add("Deponie")),
        Plant(env.Add("Kraftwerk")) {
    Plant.SetNaceCode(Nace(40, 1));
    Plant.SetInputProcess(&Mine);
    Plant.SetInputTransportSystem(&Truck);
    Plant.SetInputTransportLength(100);
    Plant.SetFlaeche(360);  // m² per MW: 20 m² per TJ of output
    Plant.SetEF(1, 1);      // SO2
    Plant.SetEF(2, 0.5);    // NOx
    Plant.SetEF(12, 100);   // CO2
    Plant.SetEF(13, 1);     // CH4
    Plant.SetEF(35, 3);     // treated below
    Plant.SetEF(36, 2);
    Plant.SetEF(40, 0.25);
    Plant.GetResidualLink(35).SetLinkObject(&Dump);
    Plant.SetEFAir(&Smoke, 2);
    Plant.SetEFRes(&Ash, 0.5);
    Plant.Residuals().GetResidualLink(0)->SetLinkObject(&Dump);
    Plant.SetEFSew(&Brine, 0.1);
    Mine.SetEF(1, 7);
  }

  TProdukt& Coal;
  TProdukt& Smoke;
  TProdukt& Ash;
  TProdukt& Brine;
  TTestRealProcess& Mine;
  TTestRealProcess& Truck;
  TTestRealProcess& Dump;
  TTestRealProcess& Plant;
};

TEST(RealProcessCalc, DemandReachesInputTransportAndTreatment) {
  TRealEnv env;
  TPlantNetwork n(env);
  env.Calculate(1, n.Plant, 10);
  EXPECT_DOUBLE_EQ(n.Plant.GetUmsatz(1), 10);
  EXPECT_DOUBLE_EQ(n.Mine.GetUmsatz(1), 10);  // one unit of input per unit of output
  EXPECT_DOUBLE_EQ(n.Truck.GetUmsatz(1), 2);  // 10 × 2 kg/TJ × 100 km / 1000
  EXPECT_DOUBLE_EQ(n.Dump.GetUmsatz(1), 35);  // residue 35: 30, user residue: 5
}

TEST(RealProcessCalc, EmissionsAreBookedPerOptionAndResultView) {
  TRealEnv env;
  TPlantNetwork n(env);
  InstallResultViews(std::make_unique<TNace99Views>());
  env.Calculate(1, n.Plant, 10);
  for (int ge = 1; ge <= 2; ++ge) n.Plant.AddSchadstoffe(1, ge);
  const TEmissionResults& r = env.Results();

  // View 1 takes the plant (local), view 2 does not (global).
  struct TRow {
    int Ei;
    double Value;
    TCompleteness Mark;
  };
  const TRow rows[] = {
      {1, 10, cpFull},    // SO2 1 × 10
      {2, 5, cpFull},     // NOx 0.5 × 10
      {3, 0, cpZero},     // HCl: booked as zero
      {10, 0, cpNone},    // fly ash and other dust are not booked
      {11, 0, cpNone},
      {12, 1000, cpFull},  // CO2
      {13, 10, cpFull},    // CH4
      {35, 0, cpNone},     // treated: left to the treatment
      {36, 20, cpFull},
      {40, 2.5, cpFull},
      {-1, 1500, cpFull},  // CO2 equivalent: 100 CO2 + 2 × 25 of the user-defined air emission
      {-2, 10 * (1 + 0.6962515351425373 * 0.5), cpFull},
      {-3, 10 * (1.22 * 0.5 + 0.014 * 1), cpFull},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Ei);
    EXPECT_DOUBLE_EQ(r.At(row.Ei, 1).GetValue(TScope::sc_Local, 1), row.Value);
    EXPECT_EQ(r.At(row.Ei, 1).GetValue(TScope::sc_Global, 1), 0);
    EXPECT_DOUBLE_EQ(r.At(row.Ei, 2).GetValue(TScope::sc_Global, 1), row.Value);
    EXPECT_EQ(r.At(row.Ei, 2).GetValue(TScope::sc_Local, 1), 0);
    EXPECT_EQ(r.At(row.Ei, 1).GetCompleteness(1), row.Mark);
  }
  // User-defined emissions go to their products' balances; the treated residue does not.
  EXPECT_DOUBLE_EQ(realtest::BalanceOf(n.Smoke, 1, TScope::sc_Local, 1), 20);
  EXPECT_DOUBLE_EQ(realtest::BalanceOf(n.Smoke, 1, TScope::sc_Global, 2), 20);
  EXPECT_DOUBLE_EQ(realtest::BalanceOf(n.Brine, 1, TScope::sc_Local, 1), 1);
  EXPECT_EQ(realtest::BalanceOf(n.Ash, 1, TScope::sc_Total, 1), 0);
  EXPECT_EQ(realtest::BalanceCompleteness(n.Ash, 1), cpNone);
  // Land use once, in view 1: 10 TJ × 1 MW × 360 m²/MW / 18 TJ.
  EXPECT_DOUBLE_EQ(n.Plant.GetArea(1), 200);
}

/// Every booked emission entry of options 1..2 and both views, in one list.
std::vector<double> BookedEntries(const TEmissionResults& r) {
  std::vector<double> all;
  for (int ei = -3; ei <= 45; ++ei)
    for (int ge = 1; ge <= 2; ++ge)
      for (int opt = 1; opt <= 2; ++opt)
        for (TScope sc : {TScope::sc_Local, TScope::sc_Global}) all.push_back(r.At(ei, ge).GetValue(sc, opt));
  return all;
}

TEST(RealProcessCalc, BookingScopeBooksTheSameNumbersAndKeepsWhatThePlantAnswered) {
  TRealEnv env;
  TPlantNetwork n(env);
  InstallResultViews(std::make_unique<TNace99Views>());
  env.Calculate(1, n.Plant, 10);
  env.Calculate(2, n.Plant, 4);
  const auto bookAll = [&] {
    for (int opt = 1; opt <= 2; ++opt)
      for (int ge = 1; ge <= 2; ++ge) n.Plant.AddSchadstoffe(opt, ge);
  };
  bookAll();
  const std::vector<double> plain = BookedEntries(env.Results());
  env.Results().Clear();
  {
    TBookingScope scope({&n.Mine, &n.Plant});
    for (int opt = 1; opt <= 2; ++opt)
      for (int ge = 1; ge <= 2; ++ge) scope.Book(1, [&](TProzess& p) { p.AddSchadstoffe(opt, ge); });
  }
  const std::vector<double> kept = BookedEntries(env.Results());
  ASSERT_EQ(kept.size(), plain.size());
  for (std::size_t i = 0; i < kept.size(); ++i)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(kept[i]), std::bit_cast<std::uint64_t>(plain[i])) << i;

  // Within a scope, what the plant answered first serves its later bookings:
  // its scope per view, every factor and whether each residue line is
  // treated. Only the process being booked has its row.
  env.Results().Clear();
  TBookingScope scope({&n.Mine, &n.Plant});
  EXPECT_EQ(TBookingScope::RowOf(n.Plant), nullptr);
  scope.Book(1, [&](TProzess& p) {
    EXPECT_NE(TBookingScope::RowOf(p), nullptr);
    EXPECT_EQ(TBookingScope::RowOf(n.Mine), nullptr);
    p.AddSchadstoffe(1, 1);
    p.AddSchadstoffe(1, 2);
  });
  n.Plant.SetNaceCode(Nace(99));  // now in view 2
  n.Plant.SetEF(12, 200);         // CO2 and with it the CO2 equivalent
  n.Plant.SetEF(36, 4);
  n.Plant.GetResidualLink(35).SetLinkObject(nullptr);  // no longer treated
  EXPECT_EQ(n.Plant.GetScope(2), TScope::sc_Local);  // asked outside a booking: as it is now
  scope.Book(1, [&](TProzess& p) {
    EXPECT_EQ(p.GetScope(2), TScope::sc_Global);
    p.AddSchadstoffe(2, 1);
    p.AddSchadstoffe(2, 2);
  });
  const TEmissionResults& r = env.Results();
  EXPECT_DOUBLE_EQ(r.At(12, 1).GetValue(TScope::sc_Local, 2), 4 * 100);  // the kept CO2 factor
  EXPECT_DOUBLE_EQ(r.At(-1, 1).GetValue(TScope::sc_Local, 2), 4 * 150);  // the kept equivalent
  EXPECT_DOUBLE_EQ(r.At(36, 2).GetValue(TScope::sc_Global, 2), 4 * 2);  // the kept residue factor
  EXPECT_EQ(r.At(35, 1).GetCompleteness(2), cpNone);                     // still counted as treated
}

TEST(RealProcessCalc, BookingScopeHoldsThePlanOfTheProcessBookedLast) {
  TRealEnv env;
  TPlantNetwork n(env);
  env.Calculate(1, n.Plant, 10);
  n.Plant.ClearMenge();
  n.Plant.AddTurnover(4);
  n.Plant.SetUmsatz(2);
  n.Mine.ClearMenge();
  n.Mine.AddTurnover(3);
  n.Mine.SetUmsatz(2);
  env.Results().Clear();
  const TEmissionResults& r = env.Results();
  TBookingScope scope({&n.Mine, &n.Plant});
  const auto book = [&scope](std::size_t i, int ge) { scope.Book(i, [ge](TProzess& p) { p.AddSchadstoffe(2, ge); }); };
  book(1, 1);
  n.Plant.SetEF(12, 200);  // not seen while the scope holds the plant's plan
  book(1, 2);
  EXPECT_DOUBLE_EQ(r.At(12, 2).GetValue(TScope::sc_Total, 2), 4 * 100);
  book(0, 1);  // the mine's plan takes the place of the plant's
  book(1, 2);  // compiled again: the plant's own lines, as they are now
  EXPECT_DOUBLE_EQ(r.At(12, 2).GetValue(TScope::sc_Total, 2), 4 * 100 + 4 * 200);
  EXPECT_DOUBLE_EQ(r.At(-1, 2).GetValue(TScope::sc_Total, 2), 4 * 150 + 4 * 250);  // CO2 equivalent alike
}

/// Every entry the plant's bookings of options 1..2 reach, as bits: the
/// emission arrays' sums and marks and the balances of its user-defined
/// emission products.
std::vector<std::uint64_t> BookedBits(const TEmissionResults& r, const TPlantNetwork& n) {
  std::vector<std::uint64_t> bits;
  for (int opt = 1; opt <= 2; ++opt) {
    for (int ei = -3; ei <= 45; ++ei)
      for (int ge = 1; ge <= 2; ++ge) {
        for (TScope sc : {TScope::sc_Local, TScope::sc_Global})
          bits.push_back(std::bit_cast<std::uint64_t>(r.At(ei, ge).GetValue(sc, opt)));
        bits.push_back(static_cast<std::uint64_t>(r.At(ei, ge).GetCompleteness(opt)));
      }
    for (const TProdukt* product : {&n.Smoke, &n.Ash, &n.Brine}) {
      for (int ge = 1; ge <= 2; ++ge)
        for (TScope sc : {TScope::sc_Local, TScope::sc_Global})
          bits.push_back(std::bit_cast<std::uint64_t>(realtest::BalanceOf(*product, opt, sc, ge)));
      bits.push_back(static_cast<std::uint64_t>(realtest::BalanceCompleteness(*product, opt)));
    }
  }
  return bits;
}

TEST(RealProcessCalc, BookingScopeMarksEveryEntryAsTheDirectBookingDoes) {
  // Factors of 0 (of both signs), undefined and the largest ones beside plain
  // ones, under finite throughputs (option 1) and in option 2 a throughput
  // of the plant that may be infinite or undefined (then a factor of 0 books
  // an undefined amount), after the mine marked its entries with zeros.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct TCase {
    double Turnover2;
    const char* Why;
  };
  for (const TCase c : {TCase{4, "finite throughputs"}, TCase{kInf, "an infinite throughput"},
                       TCase{-kInf, "a negative infinite throughput"}, TCase{kNaN, "an undefined throughput"}}) {
    SCOPED_TRACE(c.Why);
    TRealEnv env;
    TPlantNetwork n(env);
    InstallResultViews(std::make_unique<TNace99Views>());
    n.Plant.SetEF(3, -0.0);
    n.Plant.SetEF(4, kNaN);
    // The largest factors the setter takes; infinite amounts come from the
    // infinite throughputs of option 2.
    n.Plant.SetEF(6, kMaxQuantity);
    n.Plant.SetEF(14, -kMaxQuantity);
    n.Plant.SetEFAir(&n.Smoke, 0);
    env.Calculate(1, n.Plant, 10);
    n.Plant.ClearMenge();
    n.Plant.AddTurnover(c.Turnover2);
    n.Plant.SetUmsatz(2);
    n.Mine.ClearMenge();
    n.Mine.AddTurnover(3);
    n.Mine.SetUmsatz(2);
    const auto clear = [&] {
      env.Results().Clear();
      for (TProdukt* product : {&n.Smoke, &n.Ash, &n.Brine}) product->Clear();
    };
    for (int opt = 1; opt <= 2; ++opt)
      for (int ge = 1; ge <= 2; ++ge)
        for (TProzess* p : {static_cast<TProzess*>(&n.Mine), static_cast<TProzess*>(&n.Plant)})
          p->AddSchadstoffe(opt, ge);
    const std::vector<std::uint64_t> direct = BookedBits(env.Results(), n);
    // Some entries end cpZero, some cpPart, some cpFull: the comparison covers each mark.
    EXPECT_EQ(env.Results().At(3, 1).GetCompleteness(1), cpZero);
    EXPECT_EQ(env.Results().At(4, 1).GetCompleteness(1), cpPart);
    EXPECT_EQ(env.Results().At(6, 1).GetCompleteness(1), cpFull);
    if (!std::isfinite(c.Turnover2)) {
      EXPECT_EQ(env.Results().At(3, 1).GetCompleteness(2), cpPart);
    }
    clear();
    {
      TBookingScope scope({&n.Mine, &n.Plant});
      for (int opt = 1; opt <= 2; ++opt)
        for (int ge = 1; ge <= 2; ++ge)
          for (std::size_t i : {0u, 1u}) scope.Book(i, [&](TProzess& p) { p.AddSchadstoffe(opt, ge); });
    }
    const std::vector<std::uint64_t> planned = BookedBits(env.Results(), n);
    ASSERT_EQ(planned.size(), direct.size());
    for (std::size_t i = 0; i < planned.size(); ++i) EXPECT_EQ(planned[i], direct[i]) << i;
  }
}

TEST(RealProcessCalc, TreatedResiduesAreBookedWhenTheSwitchIsOff) {
  TRealEnv env;
  TPlantNetwork n(env);
  Q6().ExcludeTreatedResiduals = false;
  env.Calculate(1, n.Plant, 10);
  n.Plant.AddSchadstoffe(1, 1);
  EXPECT_DOUBLE_EQ(env.Results().At(35, 1).GetValue(TScope::sc_Total, 1), 30);
  EXPECT_DOUBLE_EQ(realtest::BalanceOf(n.Ash, 1, TScope::sc_Total, 1), 5);
}

TEST(RealProcessCalc, ZeroThroughputBooksNothingAndNaNMarksPartial) {
  TRealEnv env;
  TPlantNetwork n(env);
  env.Calculate(1, n.Plant, 10);
  // Option 2 was never calculated: throughput 0, not even zeros are booked.
  n.Plant.AddSchadstoffe(2, 1);
  n.Plant.AddOutputBalances(2, 1);
  for (int ei = -3; ei <= 45; ++ei) EXPECT_EQ(env.Results().At(ei, 1).GetCompleteness(2), cpNone) << ei;
  EXPECT_EQ(n.Plant.GetArea(2), 0);
  EXPECT_EQ(realtest::BalanceCompleteness(n.Smoke, 2), cpNone);

  // An undefined factor marks the entry and its aggregate partial.
  n.Plant.SetEF(7, kNaN);
  n.Plant.AddSchadstoffe(1, 1);
  EXPECT_EQ(env.Results().At(7, 1).GetCompleteness(1), cpPart);
  EXPECT_EQ(env.Results().At(-3, 1).GetCompleteness(1), cpPart);
  EXPECT_EQ(env.Results().At(1, 1).GetCompleteness(1), cpFull);
}

TEST(RealProcessCalc, OutputBalancesOfTheSingleProcessCalculation) {
  TRealEnv env;
  TPlantNetwork n(env);
  n.Plant.AddNachfrage(4);  // option 0: the running throughput
  n.Plant.AddOutputBalances(0, 1);
  EXPECT_DOUBLE_EQ(realtest::BalanceOf(n.Smoke, 0, TScope::sc_Total, 1), 8);
  EXPECT_DOUBLE_EQ(realtest::BalanceOf(n.Brine, 0, TScope::sc_Total, 1), 0.4);
  EXPECT_EQ(env.Results().At(1, 1).GetCompleteness(0), cpNone);  // only the user-defined emissions
}

// ---- Emission factors ---------------------------------------------------------------------

TEST(RealProcessCalc, UserDefinedAirEmissionsJoinTheAggregates) {
  TRealEnv env;
  TProdukt& gas = env.AddProduct(realtest::MakeAirEmission("Gas", 1, 25, 0.5, 0.25));
  TTestRealProcess& p = env.Add("P");
  p.SetEF(2, 1);  // NOx
  const double base = p.GetEF(-1);
  p.SetEFAir(&gas, 2);
  EXPECT_DOUBLE_EQ(p.GetEF(-1), base + 50);
  EXPECT_DOUBLE_EQ(p.GetEF(-2), 0.6962515351425373 + 1);
  EXPECT_DOUBLE_EQ(p.GetEF(-3), 1.22 + 0.5);
  EXPECT_EQ(p.GetEF(5), 0);  // dust is a factor of its own here
}

// ---- What the process asks of each supplier -----------------------------------------------

/// A plant with every kind of line, all suppliers leaves, so that each
/// supplier's throughput is exactly what the plant pushed to it.
struct TLineNetwork {
  explicit TLineNetwork(TRealEnv& env)
      : Coal(env.AddProduct(realtest::MakeCarrier("Kohle", 1, 2))),
        Oil(env.AddProduct(realtest::MakeCarrier("Öl", 2, 3))),
        Steel(env.AddProduct(realtest::MakeMaterial("Stahl", 3))),
        Mine(env.Add("Mine", &Coal)),
        Refinery(env.Add("Raffinerie", &Oil)),
        Mill(env.Add("Stahlwerk", &Steel)),
        Truck(env.Add("Lkw")),
        Dump(env.Add("Deponie")),
        Plant(env.Add("Kraftwerk")) {
    Plant.SetInputProcess(&Mine);
    Plant.SetInputTransportSystem(&Truck);
    Plant.SetInputTransportLength(100);
    Plant.SetAPSource(1, &Refinery);
    Plant.SetAPVerbrauch(1, 0.2);
    Plant.SetAPTransportSystem(1, &Truck);
    Plant.SetAPLength(1, 100);
    auto& steel = static_cast<TTransportLink&>(*Plant.Material().Add(std::make_unique<TTransportLink>()));
    steel.SetLinkObject(&Mill);
    steel.SetValue(1000);  // kg per MW over the lifetime
    steel.SetTransportSystem(&Truck);
    steel.SetTransLength(50);
    Plant.SetEF(35, 3);
    TResidualLink& slag = Plant.GetResidualLink(35);
    slag.SetLinkObject(&Dump);
    slag.SetTransportSystem(&Truck);
    slag.SetTransLength(10);
    Plant.SetCreditProcess(0, &Mill);
    Plant.SetCreditValue(0, 0.05);
  }

  TProdukt& Coal;
  TProdukt& Oil;
  TProdukt& Steel;
  TTestRealProcess& Mine;
  TTestRealProcess& Refinery;
  TTestRealProcess& Mill;
  TTestRealProcess& Truck;
  TTestRealProcess& Dump;
  TTestRealProcess& Plant;
};

TEST(RealProcessCalc, DemandOnEachSupplierMatchesWhatThePushBooks) {
  // Demand 10 on the plant of 18 TJ a year and 20 years (360 TJ over its life).
  struct TCase {
    const char* What;
    bool Transport, Materials;
    TAllocation Allocation;
    double Mine, Refinery, Mill, Dump, Truck;
  };
  const double steel = 10 * 1000 / 360.0;
  const TCase cases[] = {
      // Truck: aux 10 × 0.2 × 3 kg × 100 km / 1000 = 0.6; steel 27.8 t-units × 50 km / 1000;
      // slag 10 × 3 × 10 km / 1000 = 0.3; input 10 × 2 kg × 100 km / 1000 = 2.
      {"all switches on", true, true, TAllocation::allocNone, 10, 2, steel, 30, 0.6 + steel * 0.05 + 0.3 + 2},
      {"no transports", false, true, TAllocation::allocNone, 10, 2, steel, 30, 0},
      {"no materials", true, false, TAllocation::allocNone, 10, 2, 0, 30, 0.6 + 0.3 + 2},
      {"credits allocated", true, true, TAllocation::allocCredit, 10, 2, steel - 0.5, 30,
       0.6 + steel * 0.05 + 0.3 + 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRealEnv env;
    TLineNetwork n(env);
    Q6().IncludeTransport = c.Transport;
    Q6().IncludeMaterialInputs = c.Materials;
    n.Plant.Allocation = c.Allocation;
    env.Calculate(1, n.Plant, 10);
    const std::pair<TTestRealProcess*, double> expected[] = {
        {&n.Mine, c.Mine}, {&n.Refinery, c.Refinery}, {&n.Mill, c.Mill}, {&n.Dump, c.Dump}, {&n.Truck, c.Truck}};
    for (const auto& [supplier, amount] : expected) {
      SCOPED_TRACE(supplier->GetName());
      EXPECT_NEAR(supplier->GetUmsatz(1), amount, 1e-9);
      if (supplier != &n.Mine) {  // the main input itself is the kind's to answer
        EXPECT_NEAR(n.Plant.NachfrageBei(supplier, 1), amount, 1e-9);
      }
    }
  }
}

// ---- Costs --------------------------------------------------------------------------------

/// A plant of 1 MW with two investment items, fixed and variable cost, an
/// auxiliary line with a priced product and a transport, and a credit.
struct TCostNetwork {
  explicit TCostNetwork(TRealEnv& env)
      : Oil(env.AddProduct(realtest::MakeCarrier("Öl", 1, 3))),
        Steel(env.AddProduct(realtest::MakeMaterial("Stahl", 2))),
        Freight(env.AddProduct(realtest::MakeMaterial("Fracht", 3))),
        Refinery(env.Add("Raffinerie", &Oil)),
        Mill(env.Add("Stahlwerk", &Steel)),
        Truck(env.Add("Lkw", &Freight)),
        Plant(env.Add("Kraftwerk")) {
    Oil.SetVarKosten(5);
    Steel.SetVarKosten(10);
    Freight.SetVarKosten(0.2);
    Plant.SetInvest(0, 1000);
    Plant.SetNaceInvest(0, Nace(29));
    Plant.SetInvest(1, 500);
    Plant.SetNaceInvest(1, Nace(74));
    Plant.SetFixKosten(20);
    Plant.SetNaceFix(Nace(74));
    Plant.SetVarKosten(2);
    Plant.SetNaceVar(Nace(40));
    Plant.SetEmployees(1, 3);
  }
  void AddLines() {
    Plant.SetAPSource(1, &Refinery);
    Plant.SetAPVerbrauch(1, 0.1);
    Plant.SetAPTransportSystem(1, &Truck);
    Plant.SetAPLength(1, 50);
    Plant.SetCreditProcess(0, &Mill);
    Plant.SetCreditValue(0, 0.05);
  }

  TProdukt& Oil;
  TProdukt& Steel;
  TProdukt& Freight;
  TTestRealProcess& Refinery;
  TTestRealProcess& Mill;
  TTestRealProcess& Truck;
  TTestRealProcess& Plant;
};

TCostFactor& SelectCostSet(TRealEnv& env, double interest) {
  auto set = std::make_unique<TCostFactor>();
  set->FinishCreation();
  set->SetInterestRate(interest);
  set->SetEmploymentFactor(29, 4);
  set->SetEmploymentFactor(74, 10);
  set->SetEmploymentFactor(40, 2);
  auto& added = static_cast<TCostFactor&>(env.Cost().AddObject(std::move(set)));
  added.SetSelected(true);
  return added;
}

TEST(RealProcessCalc, CostRecordOfOnePlant) {
  TRealEnv env;
  TCostNetwork n(env);
  n.AddLines();
  const std::unique_ptr<TCost> r = n.Plant.GetCostData(5000, 1);
  using enum TKindOfCost;
  EXPECT_DOUBLE_EQ(r->YearlyTurnover(), 18);
  EXPECT_DOUBLE_EQ(r->GetYearly(c_Invest), 1500);
  EXPECT_DOUBLE_EQ(r->GetYearly(c_Annuity), 75);   // no economic set: 1500 / 20 years
  EXPECT_DOUBLE_EQ(r->GetYearly(c_Fixed), 20);
  EXPECT_DOUBLE_EQ(r->GetYearly(c_Var), 36);       // 2 × 18
  EXPECT_DOUBLE_EQ(r->GetYearly(c_Aux), 9);        // 0.1 × 18 × 5
  // The record allocates nothing: the co-product is credited at its credited
  // process's cost whatever rule the push follows, 0.05 × 18 × 10.
  EXPECT_DOUBLE_EQ(r->GetYearly(c_Credit), 9);
  n.Plant.Allocation = TAllocation::allocCredit;
  EXPECT_DOUBLE_EQ(n.Plant.GetCostData(5000, 1)->GetYearly(c_Credit), 9);
  n.Plant.Allocation = TAllocation::allocNone;
  // Freight of the oil: 18 × 0.1 × 3 kg × 50 km / 1000 × 0.2 per unit.
  EXPECT_DOUBLE_EQ(r->GetYearly(c_Transport), 18 * 0.1 * 3 * 0.05 * 0.2);
  EXPECT_DOUBLE_EQ(n.Plant.GetErzeugnisKosten(), (75 + 20 + 36 + 9 - 9 + 0.054) / 18);
  EXPECT_DOUBLE_EQ(n.Plant.GetProcessCostNoInput(), (75 + 20 + 36) / 18.0);

  Q6().IncludeTransport = false;
  EXPECT_EQ(n.Plant.GetCostData(5000, 1)->GetYearly(c_Transport), 0);
}

TEST(RealProcessCalc, CostsAreBookedPerPlant) {
  TRealEnv env;
  TCostNetwork n(env);
  using enum TKindOfCost;
  // Two plants of the process's own size and hours.
  n.Plant.AddKosten(1, 2, 0, 0);
  EXPECT_DOUBLE_EQ(n.Plant.GetKosten(1, c_Annuity), 150);
  EXPECT_DOUBLE_EQ(n.Plant.GetKosten(1, c_Fixed), 40);
  EXPECT_DOUBLE_EQ(n.Plant.GetKosten(1, c_Var), 72);
  EXPECT_EQ(n.Plant.GetKosten(1, c_Fuel), 0);
  EXPECT_DOUBLE_EQ(n.Plant.GetKosten(1, c_Invest), 3000);

  // One plant of 3 MW for 2000 hours, at 5 % interest.
  SelectCostSet(env, 0.05);
  const double a = std::pow(1.05, 20);
  n.Plant.AddKosten(2, 1, 3, 2000);
  EXPECT_NEAR(n.Plant.GetKosten(2, c_Annuity), 4500 * 0.05 * a / (a - 1), 1e-9);
  EXPECT_DOUBLE_EQ(n.Plant.GetKosten(2, c_Fixed), 60);
  EXPECT_DOUBLE_EQ(n.Plant.GetKosten(2, c_Var), 2 * 21.6);
  EXPECT_DOUBLE_EQ(n.Plant.GetKosten(2, c_Invest), 4500);

  n.Plant.AddKosten(3, 0, 0, 0);  // no plants
  for (int k = 0; k < kCostAccumulatorKinds; ++k) EXPECT_EQ(n.Plant.GetKosten(3, static_cast<TKindOfCost>(k)), 0);
}

TEST(RealProcessCalc, PlantsWithoutOutputOrLifetimeBookNoCost) {
  TRealEnv env;
  TCostNetwork n(env);
  using enum TKindOfCost;
  Headless().Clear();
  n.Plant.SetLeistung(0);  // no output: the yearly output is 0 × h / 0
  n.Plant.AddKosten(1, 1, 0, 0);
  n.Plant.SetLeistung(1);
  n.Plant.SetLebensdauer(0);  // no period for the capital cost
  n.Plant.AddKosten(2, 1, 0, 0);
  for (int opt : {1, 2})
    for (int k = 0; k < kCostAccumulatorKinds; ++k)
      EXPECT_EQ(n.Plant.GetKosten(opt, static_cast<TKindOfCost>(k)), 0) << opt << " " << k;
  ASSERT_EQ(Headless().Texts().size(), 2u);
  for (const std::string& text : Headless().Texts()) EXPECT_NE(text.find("'Kraftwerk'"), std::string::npos);
}

TEST(RealProcessCalc, CostCircleHasNoValueInsteadOfEndlessRecursion) {
  TRealEnv env;
  TTestRealProcess& a = env.Add("A");
  TTestRealProcess& b = env.Add("B");
  // Each credits the other, and the cost credits each at the other's cost.
  a.Allocation = TAllocation::allocCredit;
  b.Allocation = TAllocation::allocCredit;
  a.SetCreditProcess(0, &b);
  a.SetCreditValue(0, 0.1);
  b.SetCreditProcess(0, &a);
  b.SetCreditValue(0, 0.1);
  EXPECT_TRUE(std::isnan(a.GetErzeugnisKosten()));
  b.SetCreditProcess(0, nullptr);
  EXPECT_FALSE(std::isnan(a.GetErzeugnisKosten()));
}

TEST(RealProcessCalc, BookingScopeWalksEachProductCostOnce) {
  TRealEnv env;
  TCostNetwork n(env);
  n.AddLines();
  const double cost = (75 + 20 + 36 + 9 - 9 + 0.054) / 18;
  {
    TBookingScope scope({});
    EXPECT_DOUBLE_EQ(TBookingScope::ProductCost(n.Plant), cost);
    n.Oil.SetVarKosten(50);
    EXPECT_DOUBLE_EQ(TBookingScope::ProductCost(n.Plant), cost);  // the first walk's answer
    EXPECT_DOUBLE_EQ(n.Plant.GetErzeugnisKosten(), (75 + 20 + 36 + 90 - 9 + 0.054) / 18);
  }
  EXPECT_DOUBLE_EQ(TBookingScope::ProductCost(n.Plant), (75 + 20 + 36 + 90 - 9 + 0.054) / 18);
}

// ---- Employment --------------------------------------------------------------------------

TEST(RealProcessCalc, EmploymentKinds) {
  TRealEnv env;
  TCostNetwork n(env);
  SelectCostSet(env, 0);
  // Persons per million: division 29: 4, 74: 10, 40: 2.
  struct TRow {
    int Kind;
    double Value;
  };
  const TRow rows[] = {
      {1, 3},
      {2, (1000 * 4e-6 + 500 * 10e-6) * 1 / 20},  // investment spread over the lifetime
      {3, 1 * 20 * 10e-6},                         // fixed cost of 1 MW
      {4, 18 * 2 * 2e-6},                          // variable cost of 18 TJ a year
      {5, 3 + 0.00045 + 0.0002 + 0.000072},
  };
  for (const TRow& row : rows) EXPECT_NEAR(n.Plant.GetEmployees(row.Kind), row.Value, 1e-15) << row.Kind;

  n.Plant.AddEmployment(1, 9);  // 9 TJ of 18 a year: half the staff
  EXPECT_DOUBLE_EQ(n.Plant.GetEmploymentD(1), 1.5);
  n.Plant.AddEmployment(1, 0);
  n.Plant.AddDirectEmployment(1, 4);  // 4 plants: 3 × 4 / 20 years
  EXPECT_DOUBLE_EQ(n.Plant.GetEmploymentD(1), 2.1);

  Headless().Clear();
  n.Plant.SetLebensdauer(0);
  n.Plant.AddDirectEmployment(2, 4);  // reported, nothing booked
  EXPECT_EQ(n.Plant.GetEmploymentD(2), 0);
  EXPECT_EQ(Headless().Texts().size(), 1u);
  EXPECT_TRUE(std::isnan(n.Plant.GetEmployees(2)));
}

TEST(RealProcessCalc, EmploymentWithoutFactorSetsCountsOnlyDirectStaff) {
  TRealEnv env;
  TCostNetwork n(env);
  EXPECT_EQ(n.Plant.GetEmployees(2), 0);
  EXPECT_EQ(n.Plant.GetEmployees(5), 3);
}

// ---- External costs ------------------------------------------------------------------------

TEST(RealProcessCalc, ExternalCostWithAndWithoutTreatedResidues) {
  TRealEnv env;
  TPlantNetwork n(env);
  auto set = std::make_unique<TExternalities>();
  set->FinishCreation();  // CO2 0.025, SO2 2.5, NOx 2.0
  set->SetResFactor(35, 4);
  set->SetResFactor(36, 1);
  set->SetSewFactor(40, 8);
  env.Ext().AddObject(std::move(set));
  n.Smoke.SetExtKosten(0.3);
  n.Ash.SetExtKosten(0.7);
  n.Brine.SetExtKosten(2);

  // CO2 equivalent 150 × 0.025 = 3.75; SO2 2.5 + NOx 1; residue 36: 2; water 40: 2;
  // the smoke 0.6 and the brine 0.2. Treated: residue 35 (12) and the ash (0.35).
  EXPECT_NEAR(n.Plant.ExterneKosten(1), 12.05, 1e-12);
  EXPECT_NEAR(n.Plant.ExterneKosten(10), 120.5, 1e-11);
  Q6().ExcludeTreatedResiduals = false;
  EXPECT_NEAR(n.Plant.ExterneKosten(1), 12.05 + 12 + 0.35, 1e-12);
}

// ---- Data conversions ------------------------------------------------------------------

// A process without allocation (a transport, a vehicle) never books a
// credit link: its negative lines stay consumptions, which its push books.
TEST(RealProcessCalc, NegativeAuxiliaryLinesOfAProcessWithoutAllocationStayLines) {
  TRealEnv env;
  TProdukt& heat = env.AddProduct(realtest::MakeCarrier("Wärme", 1, 1));
  TTestRealProcess& supplier = env.Add("Heizwerk", &heat);
  TTestRealProcess& truck = env.Add("Lkw");
  TTestRealProcess& p = env.Add("P");
  p.SetAPSource(1, &supplier);
  p.SetAPVerbrauch(1, 0.5);
  p.SetAPSource(2, &supplier);
  p.SetAPVerbrauch(2, -0.3);
  p.SetAPSource(3, &supplier);
  p.SetAPVerbrauch(3, -0.3);
  p.SetAPTransportSystem(3, &truck);
  p.SetAPSource(4, &supplier);
  p.SetAPVerbrauch(4, -0.2);
  EXPECT_TRUE(p.HasCredit());

  EXPECT_EQ(p.UpdateCreditLinks(), 0);
  EXPECT_EQ(p.CountCredit(), 0);
  EXPECT_EQ(p.CountAuxProducts(), 4);
  EXPECT_EQ(p.GetAPVerbrauch(2), -0.3);
  EXPECT_EQ(p.GetAPVerbrauch(4), -0.2);
  EXPECT_EQ(p.GetAPSource(4), &supplier);
}

TEST(RealProcessCalc, ConversionToLowerHeatingValues) {
  TRealEnv env;
  TProdukt& own = env.AddProduct(realtest::MakeFuelLike("Strom aus Gas", 1, 0.9));
  TProdukt& gas = env.AddProduct(realtest::MakeFuelLike("Gas", 2, 0.95));
  TProdukt& steel = env.AddProduct(realtest::MakeMaterial("Stahl", 3));
  TTestRealProcess& gasWorks = env.Add("Gaswerk", &gas);
  TTestRealProcess& mill = env.Add("Stahlwerk", &steel);
  TTestRealProcess& p = env.Add("P", &own);
  p.SetEF(1, 2);
  p.SetAPSource(1, &gasWorks);
  p.SetAPVerbrauch(1, 1);
  p.SetAPVerbrauch(2, 4);  // no supplier: unchanged
  p.Material().Add(std::make_unique<TTransportLink>());
  p.SetBMSource(0, &mill);
  p.SetBMBedarf(0, 900);

  // Counted on the lower heating value the output is 0.9 of its count on the
  // upper: per unit, emissions and demands both grow by 1 / 0.9 (SO2 2 → 2.222,
  // steel 900 → 1000), a supplier's gas by 0.95 / 0.9.
  p.ConvertToLHV();
  EXPECT_DOUBLE_EQ(p.GetEF(1), 2 / 0.9);
  EXPECT_DOUBLE_EQ(p.GetAPVerbrauch(1), 0.95 / 0.9);
  EXPECT_EQ(p.GetAPVerbrauch(2), 4);
  EXPECT_DOUBLE_EQ(p.GetBMBedarf(0), 1000);
}

TEST(RealProcessCalc, UnhandledKeaRebookingIsReported) {
  TRealEnv env;
  TTestRealProcess& p = env.Add("P");
  Headless().Clear();
  p.KeaUmbuchung(1e-11, 1, 1);
  EXPECT_TRUE(Headless().Texts().empty());
  p.KeaUmbuchung(2, 1, 1);
  ASSERT_EQ(Headless().Texts().size(), 1u);
  EXPECT_EQ(Headless().Texts()[0].rfind("Unberücksichtigte Kea-Umbuchung bei 'P' ", 0), 0u);
}

TEST(RealProcessCalc, NonFiniteMaterialDemandStopsThePushNamingTheProcess) {
  TRealEnv env;
  TTestRealProcess& mill = env.Add("Stahlwerk");
  TTestRealProcess& p = env.Add("Kraftwerk");
  p.Material().Add(std::make_unique<TTransportLink>());
  p.SetBMSource(0, &mill);
  p.SetBMBedarf(0, kNaN);
  try {
    env.Calculate(1, p, 10);
    ADD_FAILURE() << "no error";
  } catch (const EQ6Error& e) {
    EXPECT_NE(std::string(e.what()).find("'Kraftwerk'"), std::string::npos) << e.what();
  }
  // A residue amount that goes nowhere is no demand: it is an emission factor.
  p.SetBMBedarf(0, 1);
  p.SetEF(37, kNaN);
  EXPECT_NO_THROW(env.Calculate(1, p, 10));
}

// ---- Contribution analysis -------------------------------------------------------------------

/// A generic scenario that records its options' names and demands.
class TRecordingScenario : public IAnalysisScenario {
 public:
  struct TOption : IAnalysisOption {
    void SetNames(const std::string& domName, const std::string& engName) override {
      Dom = domName;
      Eng = engName;
    }
    void AddDemand(TProzess* aProc, double Value) override {
      if (aProc && Value != 0) Demands[aProc->GetName()] += Value;
    }
    std::string Dom, Eng;
    std::map<std::string, double> Demands;
  };

  IAnalysisOption& InsertOption(int Opt) override {
    const int position = std::clamp(Opt, 1, 20);
    auto option = std::make_unique<TOption>();
    TOption& added = *option;
    Options.insert(Options.begin() + std::min<std::size_t>(position - 1, Options.size()), std::move(option));
    return added;
  }
  std::vector<std::unique_ptr<TOption>> Options;
};

TEST(RealProcessCalc, ContributionAnalysisSplitsEachLevel) {
  TRealEnv env;
  TLineNetwork n(env);
  TTestRealProcess& deep = env.Add("Tiefbau");
  n.Mine.SetInputProcess(&deep);
  n.Plant.Allocation = TAllocation::allocCredit;  // the credit is pushed only under the credit rule
  TRecordingScenario scenario;
  n.Plant.CreateAnalysisOptions(scenario, 1, 1, 10);
  ASSERT_EQ(scenario.Options.size(), 15u);  // three levels: plant, mine, deep mine
  EXPECT_EQ(scenario.Options[0]->Dom, "Prozess ohne Vorleistungen (1)");
  EXPECT_EQ(scenario.Options[2]->Eng, "Transport service (1)");
  EXPECT_EQ(scenario.Options[9]->Dom, "Vorleistungen (2)");

  // Per level the five options together ask Menge of the level's process only.
  const char* levels[] = {"Kraftwerk", "Mine", "Tiefbau"};
  for (int level = 0; level < 3; ++level) {
    SCOPED_TRACE(levels[level]);
    std::map<std::string, double> sum;
    for (int k = 0; k < 5; ++k)
      for (const auto& [name, value] : scenario.Options[static_cast<std::size_t>(level * 5 + k)]->Demands)
        sum[name] += value;
    for (const auto& [name, value] : sum) EXPECT_NEAR(value, name == levels[level] ? 10 : 0, 1e-12) << name;
  }
  // The plant's options: the oil, steel and the slag's dump as auxiliaries,
  // their freight as transport (the slag 10 × 3 kg over 10 km: 0.3 t·km).
  const auto& aux = scenario.Options[1]->Demands;
  EXPECT_DOUBLE_EQ(aux.at("Raffinerie"), 2);
  EXPECT_DOUBLE_EQ(aux.at("Stahlwerk"), 10 * 1000 / 360.0);
  EXPECT_DOUBLE_EQ(aux.at("Deponie"), 30);
  const auto& transport = scenario.Options[2]->Demands;
  EXPECT_NEAR(transport.at("Lkw"), 0.6 + 10 * 1000 / 360.0 * 0.05 + 2 + 0.3, 1e-12);
  EXPECT_DOUBLE_EQ(scenario.Options[3]->Demands.at("Stahlwerk"), -0.5);
  EXPECT_DOUBLE_EQ(scenario.Options[4]->Demands.at("Mine"), 10);

  TRecordingScenario late;
  n.Plant.CreateAnalysisOptions(late, 11, 1, 10);
  EXPECT_EQ(late.Options.size(), 5u);  // from option 11 on there is no room for the next level

  // Options are numbered from 1. From far below, a loop of main inputs would
  // be followed level by level until the stack ran out; it is refused first.
  deep.SetInputProcess(&n.Plant);
  TRecordingScenario below;
  EXPECT_THROW(n.Plant.CreateAnalysisOptions(below, -1000000, 1, 10), ERangeError);
  EXPECT_THROW(n.Plant.CreateAnalysisOptions(below, 0, 1, 10), ERangeError);
  EXPECT_TRUE(below.Options.empty());
}

// ---- Result arrays and factor sets not loaded -----------------------------------------------

TEST(RealProcessCalc, ResultArrayMarksCompleteness) {
  TSchadArray a;
  a.AddValue(TScope::sc_Local, 1, 0);
  EXPECT_EQ(a.GetCompleteness(1), TCompleteness::cpZero);
  a.AddValue(TScope::sc_Local, 1, 2);
  a.AddValue(TScope::sc_Global, 1, 3);
  EXPECT_EQ(a.GetCompleteness(1), TCompleteness::cpFull);
  EXPECT_EQ(a.GetValue(TScope::sc_Total, 1), 5);
  a.AddValue(TScope::sc_Local, 1, std::numeric_limits<double>::quiet_NaN());
  a.AddValue(TScope::sc_Local, 1, 1);
  EXPECT_EQ(a.GetCompleteness(1), TCompleteness::cpPart);  // stays partial
  EXPECT_EQ(a.GetValue(TScope::sc_Local, 1), 3);
  EXPECT_THROW(a.AddValue(TScope::sc_Total, 1, 1), EAbort);
  EXPECT_THROW(a.AddValue(TScope::sc_Local, 21, 1), ERangeError);
  EXPECT_EQ(a.GetCompleteness(0), TCompleteness::cpNone);
  EXPECT_THROW(TEmissionResults().At(46, 1), ERangeError);
  EXPECT_THROW(TEmissionResults().At(1, 3), ERangeError);
}

TEST(RealProcessCalc, WithoutFactorSetsLoadedTheDefaultsCount) {
  TRealEnv env;
  TTestRealProcess& p = env.Add("P");
  p.SetInvest(0, 1000);
  p.SetEF(1, 2);
  p.SetEF(12, 10);
  p.SetEmployees(1, 2);
  TScopedProjectCollection noCost(TCollectionSlot::CostFactors, nullptr);
  TScopedProjectCollection noExt(TCollectionSlot::Externalities, nullptr);
  TScopedProjectCollection noGhg(TCollectionSlot::GHGFactors, nullptr);
  EXPECT_DOUBLE_EQ(p.GetCostData(5000, 1)->GetYearly(TKindOfCost::c_Annuity), 50);  // no interest
  EXPECT_EQ(p.GetEmployees(5), 2);
  EXPECT_EQ(p.ExterneKosten(1), 0);
  EXPECT_EQ(p.GetEF(-1), 10);  // CO2 counts 1
}

TEST(RealProcessCalc, LongSupplyChainsArePushedWithoutExhaustingTheStack) {
  TRealEnv env;
  TTestRealProcess* upstream = &env.Add("P0");
  for (int i = 1; i < 20000; ++i) {
    TTestRealProcess& next = env.Add("P" + std::to_string(i));
    next.SetInputProcess(upstream);
    upstream = &next;
  }
  env.Calculate(1, *upstream, 3);
  EXPECT_DOUBLE_EQ(env.Processes().Process(0)->GetUmsatz(1), 3);
}

}  // namespace
}  // namespace lirvo
