// The vehicles of the default project end to end: the transport scenario asks
// a million person or tonne kilometres of the car, the freight train and the
// bulk carrier, whose vehicle kilometres, diesel and CO2 agree with numbers
// worked out by hand; the imported coal of the blend travels by ship and rail
// and the steel works' iron ore by rail.
#include "project/balance.h"
#include "core/html_writer.h"
#include "core/owners.h"
#include "core/unit_table.h"
#include "processes/mixer.h"
#include "processes/process_collection.h"
#include "processes/process_collection_commands.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
#include "project/generic_scenario.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "project_test_support.h"
#include "refdata/emission_catalogue.h"
#include "refdata/solid_liquid_fuels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace lirvo {
namespace {

using projtest::DefaultProjectFile;
using projtest::Named;
using projtest::TProjectEnv;
using modeltest::Headless;
namespace fs = std::filesystem;

TLirvoCollection& Collection(TCollectionSlot slot) { return *CurrentProject().Collection(slot); }

TProzess& Process(const std::string& engName) { return Named<TProzess>(TCollectionSlot::Processes, engName); }

/// kg of CO2 per kg of the project's diesel: 86.279 % carbon by mass (what
/// hydrogen 13.5 %, oxygen 0.2 %, nitrogen 0.01 %, water 0.01 % and sulphur
/// 0.001 % leave), 44.00995 kg of CO2 per 12.01115 kg of carbon.
constexpr double kCo2PerKgDiesel = 0.86279 * 44.00995 / 12.01115;

/// The refinery makes diesel with heavy fuel oil (0.25 TJ per TJ of diesel)
/// allocated by energy: its turnover is 1 / 1.25 of the diesel asked.
constexpr double kRefineryShare = 1 / 1.25;

class DefaultProjectVehicles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
  }

  /// Makes the scenario named `engName` the current one and balances it.
  static TLirvoScenario& Balance(const std::string& engName) {
    auto& scenario = Named<TLirvoScenario>(TCollectionSlot::Scenarios, engName);
    Collection(TCollectionSlot::Scenarios).SetActObject(&scenario);
    Q6().LowerCalcState(TCalcState::OutOfDate);
    EXPECT_TRUE(CalcBalance()) << LastBalanceReport();
    EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
    return scenario;
  }

  static const TResultStores& Stores() { return ResultStores("DefaultProjectVehicles"); }

  TProjectEnv FEnv;
};

TEST_F(DefaultProjectVehicles, TransportServicesBurnDieselAndEmitCarbonAsWorkedOutByHand) {
  struct TCase {
    int Option;
    const char* Vehicle;
    double MJPerKm;  ///< mean consumption per vehicle km
    double Load;     ///< persons or tonnes per vehicle
  };
  const TCase cases[] = {
      // (4000 km × 2.4 + 5000 km × 1.8 + 3000 km × 2.2 MJ/km) / 12 000 km.
      {1, "Diesel passenger car", 2.1, 1.5},
      {2, "Diesel freight train", 250, 1000},
      {3, "Bulk carrier", 3600, 70000},
  };
  const double hu = Named<TFBrennstoff>(TCollectionSlot::Products, "Diesel fuel").GetHu();  // MJ/kg
  ASSERT_GT(hu, 40);
  ASSERT_LT(hu, 45);
  TLirvoScenario& scenario = Balance("Transport");
  ASSERT_EQ(scenario.CountOptions(), 3);
  TProzess& refinery = Process("Refinery");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Vehicle);
    auto& vehicle = dynamic_cast<TVerkehrsmittel&>(Process(c.Vehicle));
    // A million person or tonne km over the load.
    const double km = 1e6 / c.Load;
    EXPECT_NEAR(vehicle.GetUmsatz(c.Option), km, 1e-9 * km);
    EXPECT_DOUBLE_EQ(vehicle.GetSpezVerbrauch(0, 0), c.MJPerKm);
    // Its diesel, TJ, from the refinery (and a trace for the mines the
    // refinery's grid power reaches).
    const double diesel = km * c.MJPerKm * 1e-6;
    EXPECT_NEAR(refinery.GetUmsatz(c.Option), kRefineryShare * diesel, 1e-3 * kRefineryShare * diesel);
    // CO2 at the exhaust per person or tonne km: MJ per km over the heating
    // value is kg of diesel per km.
    const double direct = c.MJPerKm / hu * kCo2PerKgDiesel / c.Load;
    EXPECT_NEAR(vehicle.GetEF(eiCO2) / vehicle.GetBeladung(), direct, 1e-9 * direct);
    // The option adds the diesel's supply chain (refinery, crude oil, the
    // pipeline's and the refinery's grid power): about an eighth more.
    const double total = Stores().Emissions.At(eiCO2, 1).GetValue(TScope::sc_Total, c.Option) / 1e6;
    EXPECT_GT(total, 1.05 * direct);
    EXPECT_LT(total, 1.25 * direct);
  }
  // About 104 g per person km by car, 18.5 g per tonne km by rail and 3.8 g by ship.
  const auto perUnit = [&](const char* name) {
    auto& vehicle = dynamic_cast<TVerkehrsmittel&>(Process(name));
    return vehicle.GetEF(eiCO2) / vehicle.GetBeladung();
  };
  EXPECT_NEAR(perUnit("Diesel passenger car"), 0.104, 0.003);
  EXPECT_NEAR(perUnit("Diesel freight train"), 0.0185, 0.0006);
  EXPECT_NEAR(perUnit("Bulk carrier"), 0.0038, 0.0002);
}

// A vehicle that hands back part of what it burns: the freight train gives
// the refinery 0.1 TJ of diesel per 1 000 train km (a negative auxiliary
// line). The transport option's 1 000 train km then take 0.25 - 0.1 = 0.15 TJ
// of diesel, 0.8 x 0.15 = 0.12 TJ of refinery throughput. A vehicle has no
// allocation under which a credit would be booked: the command that turns
// negative lines into credits leaves its line, and the balance books the same.
TEST_F(DefaultProjectVehicles, AVehiclesNegativeLineStaysBookedThroughTheCreditCommand) {
  auto& train = dynamic_cast<TVerkehrsmittel&>(Process("Diesel freight train"));
  TProzess& refinery = Process("Refinery");
  int slot = 1;
  while (train.GetAPSource(slot) != nullptr) ++slot;
  train.SetAPSource(slot, &refinery);
  train.SetAPVerbrauch(slot, -0.1);
  for (const bool command : {false, true}) {
    SCOPED_TRACE(command ? "after the command" : "before the command");
    if (command) {
      UpdateCreditLinks(*CurrentProject().Processes());
      Headless().Clear();
    }
    EXPECT_EQ(train.CountCredit(), 0);
    EXPECT_EQ(train.GetAPVerbrauch(slot), -0.1);
    Balance("Transport");
    EXPECT_NEAR(refinery.GetUmsatz(2), kRefineryShare * 0.15, 1e-3 * kRefineryShare * 0.15);
  }
}

TEST_F(DefaultProjectVehicles, AnOptionBooksAVehiclesInvestmentPerPersonOrTonneKilometre) {
  // A vehicle's investment over the vehicle km of its life, per person or
  // tonne km over its load, as its product cost beside it:
  // car 30 000 € / (12 a × 12 000 km) / 1.5 P = 0.138889 € per P·km;
  // train 5E6 € / (30 a × 150 000 km) / 1000 t = 0.00111111 € per t·km;
  // carrier 3E7 € / (25 a × 100 000 km) / 70 000 t = 1.714286E-4 € per t·km;
  // each for 1E6 units. The process-chain graphic's investment factor reads
  // the same booking per vehicle km: 0.208333, 1.11111 and 12 €.
  struct TCase {
    int Option;
    const char* Vehicle;
    double Invest;       // € for the option's 1E6 P·km or t·km
    double PerVehicleKm;  // €
  };
  const TCase cases[] = {
      {1, "Diesel passenger car", 30e3 / (12 * 12000.0) / 1.5 * 1e6, 30e3 / (12 * 12000.0)},
      {2, "Diesel freight train", 5e6 / (30 * 150000.0) / 1000 * 1e6, 5e6 / (30 * 150000.0)},
      {3, "Bulk carrier", 30e6 / (25 * 100000.0) / 70000 * 1e6, 30e6 / (25 * 100000.0)},
  };
  Balance("Transport");
  TGrafikErgebnis& chart = ResultEvaluator(2);
  chart.SetArt(TVisArt::geKosten);
  chart.SetSub(4);  // investment
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Vehicle);
    TProzess& vehicle = Process(c.Vehicle);
    EXPECT_NEAR(vehicle.GetKosten(c.Option, TKindOfCost::c_Invest), c.Invest, 1e-9 * c.Invest);
    EXPECT_NEAR(chart.GetFaktor(vehicle, c.Option, false), c.PerVehicleKm, 1e-9 * c.PerVehicleKm);
  }
}

TEST_F(DefaultProjectVehicles, TheOptionsAskForAMillionPersonOrTonneKilometres) {
  auto& scenario = Named<TLirvoScenario>(TCollectionSlot::Scenarios, "Transport");
  struct TCase {
    int Option;
    const char* OptionName;
    const char* Vehicle;
    TLirvoDemand Group;
    TPhysEinheit& Unit;
    const char* Million;  ///< the display entry of a million units
    const char* Base;
  };
  const TCase cases[] = {
      {1, "1 Mio P.km", "Diesel passenger car", TLirvoDemand::gdPerson, UnitPersonTransport(), "Mio P.km", "P.km"},
      {2, "1 Mio t.km rail", "Diesel freight train", TLirvoDemand::gdGoods, UnitGoodsTransport(), "Mio. t.km", "tkm"},
      {3, "1 Mio t.km ship", "Bulk carrier", TLirvoDemand::gdGoods, UnitGoodsTransport(), "Mio. t.km", "tkm"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.OptionName);
    TLirvoScenarioOption* option = scenario.GenericOption(c.Option);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->EngName(), c.OptionName);
    ASSERT_EQ(option->GetCountDemands(c.Group), 1);
    EXPECT_EQ(option->GetDemandInput(c.Group, 0)->GetLinkObject(), &Process(c.Vehicle));
    // One unit entered in millions is what the option holds.
    ASSERT_TRUE(c.Unit.Change(c.Million));
    EXPECT_DOUBLE_EQ(option->GetDemand(c.Group, 0), Process(c.Vehicle).DemandToOutputUnits(false, 1));
    ASSERT_TRUE(c.Unit.Change(c.Base));
  }
}

TEST_F(DefaultProjectVehicles, TheCarsPageGivesItsDieselPerHundredKilometresByRoad) {
  auto& car = dynamic_cast<TVerkehrsmittel&>(Process("Diesel passenger car"));
  const auto& diesel = Named<TFBrennstoff>(TCollectionSlot::Products, "Diesel fuel");
  TQ6HtmlMemoryWriter writer;
  {
    TQ6HtmlTable table(writer);
    car.EnumCapacity(table);
    table.Close();
  }
  const std::string page = writer.GetText();
  for (const char* road : {"innerorts", "Autobahn"}) EXPECT_NE(page.find(road), std::string::npos) << road;
  // 2.1 MJ per km of diesel of 0.835 kg per litre: about 5.9 l per 100 km.
  const double litres = 2.1 * 100 / diesel.GetHu() / 0.835;
  EXPECT_NEAR(litres, 5.9, 0.2);
  const std::string unit = UnitLiquidVolume().Name() + "/100 " + UnitLength().Name();
  const auto at = page.find(unit);
  ASSERT_NE(at, std::string::npos) << page;
  // The row's first number is the mean over the three roads.
  const std::string row = page.substr(page.rfind("<tr", at));
  const auto number = row.find_first_of("0123456789");
  ASSERT_NE(number, std::string::npos);
  EXPECT_NEAR(std::strtod(row.c_str() + number, nullptr), litres * UnitLiquidVolume().w() / UnitLength().w(),
              1e-6 * litres);
}

TEST_F(DefaultProjectVehicles, TheImportedCoalTravelsByShipAndRailAndTheOreByRail) {
  auto& ship = dynamic_cast<TGueterVerkehr&>(Process("Bulk carrier"));
  auto& train = dynamic_cast<TGueterVerkehr&>(Process("Diesel freight train"));
  EXPECT_TRUE(ship.IsDoubleWay());
  EXPECT_TRUE(train.IsDoubleWay());

  // 1 TJ of power of the blend plant: 2.5 TJ of coal, 40 % of it Colombian,
  // shipped 8500 km in loads of 70 000 t and railed 300 km in loads of 1000 t.
  Balance("Hard coal blend");
  const double coalTonnes =
      Named<TFBrennstoff>(TCollectionSlot::Products, "Hard coal").GetSpecWeight() * 1.0 / 1000;  // t per TJ
  ASSERT_GT(coalTonnes, 35);
  ASSERT_LT(coalTonnes, 40);
  for (const char* name : {"Hard coal open-cast mining Colombia", "Coal shipping Colombia–Rotterdam",
                           "Coal by rail Rotterdam–power plant"})
    EXPECT_NEAR(Process(name).GetUmsatz(1), 1, 1e-9) << name;
  EXPECT_NEAR(ship.GetUmsatz(1), coalTonnes * 8500 / 70000, 1e-9 * ship.GetUmsatz(1));
  EXPECT_NEAR(train.GetUmsatz(1), coalTonnes * 300 / 1000, 1e-9 * train.GetUmsatz(1));
  EXPECT_EQ(dynamic_cast<TMatTransport&>(Process("Coal by rail Rotterdam–power plant")).GetMotor(), &train);

  // 1 t of steel: 1.5 kg of ore per kg on 1 / 1.28 of the burdens, railed
  // 1800 km in loads of 1000 t; no ship.
  Balance("Basic materials and final energy");
  const double oreKg = 1.5 * 1000 / 1.28;
  EXPECT_NEAR(Process("Iron ore by rail").GetUmsatz(1), oreKg, 1e-9 * oreKg);
  EXPECT_NEAR(Process("Iron ore mining").GetUmsatz(1), oreKg, 1e-9 * oreKg);
  EXPECT_NEAR(train.GetUmsatz(1), oreKg / 1000 * 1800 / 1000, 1e-9);
  EXPECT_EQ(ship.GetUmsatz(1), 0);
}

}  // namespace
}  // namespace lirvo
