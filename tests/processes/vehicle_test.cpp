// Vehicles: defaults, mileage totals and shares, the demand push in vehicle
// kilometres, emission factors per mode and from the fuels, the load factor
// guard, and the record of every layout.
#include "processes/vehicle.h"

#include "core/binary_writer.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/owners.h"
#include "core/settings.h"
#include "core/unit_table.h"
#include "processes/chain_drawing.h"
#include "processes/cost_record.h"
#include "processes/transport.h"
#include "refdata/emission_catalogue.h"
#include "refdata/snap.h"
#include "conversion_test_support.h"
#include "mixer_test_support.h"
#include "real_process_test_support.h"
#include "html_table_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using mixertest::ExpectRoundTrip;
using mixertest::TAnsweringProcess;
using mixertest::TMixerEnv;
using modeltest::LoadAt;
using modeltest::StoredRecord;

/// A fuel whose emission factors per lower heating value are given (kg/TJ).
class TTestFuel : public TFBrennstoff {
 public:
  double GetHu() const override { return Hu; }
  double BrEFSO2LHV() const override { return SO2; }
  double BrEFHClLHV() const override { return 0; }
  double BrEFHFLHV() const override { return 0; }
  double BrEFCO2LHV() const override { return CO2; }
  double SO2 = 0;
  double CO2 = 0;
  double Hu = 43;  ///< MJ/kg
};

class TVehicleEnv : public TMixerEnv {
 public:
  TVehicleEnv() {
    RegisterVehicleClasses();
    RegisterTransportClasses();
    RegisterSnapClasses();  // the page names the SNAP node
    SnapTree();
  }
  TGUID NextProcessGUID() {
    TGUID guid;
    guid.D1 = 0x56454849;  // "VEHI"
    guid.D4[7] = ++FCount;
    return guid;
  }

 private:
  std::uint8_t FCount = 0;
};

struct TVehicleTest : ::testing::Test {
  void SetUp() override { Q6().IncludeTransport = true; }
  void TearDown() override { Q6().IncludeTransport = true; }
  /// A car on a diesel bought at 20000 per TJ, using 2 MJ/km, with variable
  /// costs of 0.5 per km and 1.5 persons aboard.
  TPersonenVerkehr& CarWithCosts() {
    auto& car = env.Make<TPersonenVerkehr>("Pkw");
    car.SetFuel(1, &env.Make<TNichtBrennstoff>("Diesel"));
    car.SetUseInputCost(false);
    car.SetInputCost(20000);  // per TJ
    car.SetSpezVerbrauch(1, 1, 2);
    car.SetVarKosten(0.5);  // per km
    car.SetBeladung(1.5);
    return car;
  }
  TVehicleEnv env;
};

TEST_F(TVehicleTest, NewVehicleDrivesTenThousandKilometresOnItsOnlyFuel) {
  auto& car = env.Make<TPersonenVerkehr>("Pkw");
  EXPECT_EQ(car.GetLeistung(), 10000);
  EXPECT_EQ(car.JahresMenge(1234), 10000);
  EXPECT_EQ(car.GetFuelShare(1), 1);
  EXPECT_EQ(car.GetBeladung(), 1);
  EXPECT_EQ(car.CountModes(), 1);
  EXPECT_EQ(car.FuelCount(), 1);
  EXPECT_THROW(car.SetLeistung(5), ERangeError);
}

TEST_F(TVehicleTest, AllZeroMileageKeepsTotalsAndSharesFinite) {
  auto& truck = env.Make<TGueterVerkehr>("Lkw");
  truck.SetFahrLeistung(1, 1, 0);
  truck.SetSpezVerbrauch(1, 1, 5);
  EXPECT_EQ(truck.GetLeistung(), 10000);
  EXPECT_EQ(truck.GetFahrLeistung(1, 0), 0.001);
  EXPECT_EQ(truck.GetFahrLeistung(0, 1), 0.001);
  EXPECT_DOUBLE_EQ(truck.GetFuelShare(1), 0.001 / 10000);
  EXPECT_EQ(truck.GetSpezVerbrauch(0, 0), 0);
  EXPECT_EQ(truck.GetSpezVerbrauch(0, 1), 0);
}

TEST_F(TVehicleTest, ModeAndFuelZeroAreRefusedBySetters) {
  auto& truck = env.Make<TGueterVerkehr>("Lkw");
  for (auto [dm, nf] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{10, 1}, std::pair{1, 4}}) {
    EXPECT_THROW(truck.SetSpezVerbrauch(dm, nf, 1), ERangeError) << dm << "," << nf;
    EXPECT_THROW(truck.SetFahrLeistung(dm, nf, 1), ERangeError) << dm << "," << nf;
  }
  EXPECT_EQ(truck.GetLeistung(), 10000);
}

TEST_F(TVehicleTest, LoadFactorNotAboveZeroIsRefusedAndFlagged) {
  auto& truck = env.Make<TGueterVerkehr>("Lkw");
  truck.SetBeladung(12);
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(truck.SetBeladung(bad), EQ6Error) << bad;
    EXPECT_EQ(truck.GetBeladung(), 12);
  }
  EXPECT_FALSE(HasFlag(truck.Check(), TCheckFlag::FaultyOutput));

  // A record holding 0 is read (it is data), but the check refuses it and a
  // demand does not divide by it.
  std::string bytes = StoredRecord(truck);
  const std::string twelve = [] {
    TQ6MemoryBinaryWriter w;
    w.WriteDouble(12);
    return w.Data();
  }();
  const std::string zero(8, '\0');
  const auto at = bytes.find(twelve);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 8, zero);
  auto copy = LoadAt<TGueterVerkehr>(bytes, 243);
  EXPECT_EQ(copy->GetBeladung(), 0);
  EXPECT_TRUE(HasFlag(copy->Check(), TCheckFlag::FaultyOutput));
  EXPECT_THROW(copy->AddNachfrage(10), EQ6Error);
}

TEST_F(TVehicleTest, DemandInPersonKilometresPushesFuelPerVehicleKilometre) {
  auto& diesel = env.Make<TNichtBrennstoff>("Diesel");
  auto& refinery = env.Supplier("Raffinerie", &diesel);
  auto& car = env.Make<TPersonenVerkehr>("Pkw");
  car.SetFuel(1, &diesel);
  car.SetFuelSource(1, &refinery);
  car.SetBeladung(1.5);
  car.SetSpezVerbrauch(1, 1, 2);
  car.Update();
  car.AddNachfrage(100);
  EXPECT_DOUBLE_EQ(car.RestMenge(), 100 / 1.5);
  car.AddVorleistung();
  EXPECT_DOUBLE_EQ(refinery.RestMenge(), 100 / 1.5 * 2 * 1e-6);
  // Net efficiency: person km per TJ of fuel.
  EXPECT_DOUBLE_EQ(car.GetNetEta(), 1.5 * 1e6 / 2);
}

TEST_F(TVehicleTest, ProductCostIsPerPersonKilometre) {
  TPersonenVerkehr& car = CarWithCosts();
  // (0.5 + 2 MJ/km × 20000 per TJ × 1e-6) per km, over 1.5 persons.
  EXPECT_DOUBLE_EQ(car.GetErzeugnisKosten(), (0.5 + 0.04) / 1.5);
}

TEST_F(TVehicleTest, AuxiliaryProductsCountPerThousandVehicleKilometres) {
  // A car of 10 000 km a year using 2 kg of lubricant per 1000 km at 3 € per
  // kg, carried 50 km by a van whose service costs 0.4 € per tonne km.
  auto& oil = env.Make<TMaterial>("Schmieröl");
  oil.SetVarKosten(3);
  auto& works = env.Supplier("Schmierölwerk", &oil);
  auto& van = env.Supplier("Lieferwagen");
  van.Cost = 0.4;
  auto& car = env.Make<TPersonenVerkehr>("Pkw");
  car.SetFuel(1, &env.Make<TNichtBrennstoff>("Diesel"));
  car.SetUseInputCost(false);
  car.SetBeladung(1.5);
  car.SetAPSource(1, &works);
  car.SetAPVerbrauch(1, 2);
  car.SetAPTransportSystem(1, &van);
  car.SetAPLength(1, 50);
  ASSERT_EQ(car.GetLeistung(), 10000);

  // 10 × 1000 km: 20 kg of oil, 60 € a year; 20 kg over 50 km is 1 t km, 0.4 €.
  const std::unique_ptr<TCost> r = car.GetCostData(car.Benutzung(), 1);
  EXPECT_DOUBLE_EQ(r->GetYearly(TKindOfCost::c_Aux), 60);
  EXPECT_DOUBLE_EQ(r->GetYearly(TKindOfCost::c_Transport), 0.4);
  // Nothing else costs: 60.4 € over 10 000 km and 1.5 persons.
  EXPECT_DOUBLE_EQ(car.GetErzeugnisKosten(), 60.4 / 10000 / 1.5);

  // The push and the demand the car answers for its suppliers agree: 300
  // person km are 200 vehicle km, 0.4 kg of oil, 0.02 t km.
  car.Update();
  car.AddNachfrage(300);
  car.AddVorleistung();
  EXPECT_DOUBLE_EQ(works.RestMenge(), 0.4);
  EXPECT_DOUBLE_EQ(van.RestMenge(), 0.02);
  car.SetUmsatz(1);
  EXPECT_DOUBLE_EQ(car.NachfrageBei(&works, 1), 0.4);
  EXPECT_DOUBLE_EQ(car.NachfrageBei(&van, 1), 0.02);

  // The contribution analysis of 300 person km moves the same amounts out of
  // the process's own option.
  conversiontest::TRecordingScenario analysis;
  car.CreateAnalysisOptions(analysis, 1, 1, 300);
  ASSERT_GE(analysis.Options.size(), 5u);
  EXPECT_DOUBLE_EQ(analysis.Options[1]->DemandOn(works), 0.4);
  EXPECT_DOUBLE_EQ(analysis.Options[2]->DemandOn(van), 0.02);
  EXPECT_DOUBLE_EQ(analysis.Options[0]->DemandOn(works), -0.4);

  // The page shows the lubricant per vehicle km: 2 kg per 1000 km.
  TQ6HtmlMemoryWriter writer;
  car.EnumProperties(true, writer, false, false, false, 0);
  const auto rows = test::Rows(writer.GetText());
  const std::string oilName = EncodeHtmlChars("Schmieröl");
  ASSERT_TRUE(rows.count(oilName)) << writer.GetText();
  const std::vector<std::string>& oilRow = rows.at(oilName);
  ASSERT_GE(oilRow.size(), 4u);
  EXPECT_NEAR(std::strtod(oilRow[2].c_str(), nullptr), 0.002 * UnitMass().w() / UnitLength().w(), 1e-12);
  EXPECT_EQ(oilRow[3], EncodeHtmlChars(UnitMass().Name() + "/" + UnitLength().Name()));
}

TEST_F(TVehicleTest, WithoutTransportsAVehicleTakesNoDemand) {
  auto& car = env.Make<TPersonenVerkehr>("Pkw");
  Q6().IncludeTransport = false;
  car.AddNachfrage(100);
  EXPECT_EQ(car.RestMenge(), 0);
}

TEST_F(TVehicleTest, FuelsInSlotsOneAndThreePushByTheirMileageShares) {
  auto& diesel = env.Make<TNichtBrennstoff>("Diesel");
  auto& gas = env.Make<TNichtBrennstoff>("Erdgas");
  auto& refinery = env.Supplier("Raffinerie", &diesel);
  auto& grid = env.Supplier("Gasnetz", &gas);
  auto& bus = env.Make<TPersonenVerkehr>("Bus");
  bus.SetFuel(1, &diesel);
  bus.SetFuelSource(1, &refinery);
  bus.SetFuel(3, &gas);
  bus.SetFuelSource(3, &grid);
  bus.SetFahrLeistung(1, 1, 6000);
  bus.SetFahrLeistung(1, 3, 4000);
  bus.SetSpezVerbrauch(1, 1, 2);
  bus.SetSpezVerbrauch(1, 3, 5);
  EXPECT_EQ(bus.FuelCount(), 2);
  EXPECT_FALSE(bus.CanCalcInputBased());
  EXPECT_DOUBLE_EQ(bus.GetFuelShare(1), 0.6);
  EXPECT_DOUBLE_EQ(bus.GetFuelShare(3), 0.4);
  EXPECT_EQ(bus.GetFuelShare(2), 0);
  // Mean over all km: (6000 × 2 + 4000 × 5) / 10000.
  EXPECT_DOUBLE_EQ(bus.GetSpezVerbrauch(0, 0), 3.2);
  bus.Update();
  bus.AddNachfrage(100);
  bus.AddVorleistung();
  EXPECT_DOUBLE_EQ(refinery.RestMenge(), 2 * 100 * 1e-6 * 0.6);
  EXPECT_DOUBLE_EQ(grid.RestMenge(), 5 * 100 * 1e-6 * 0.4);
  bus.SetUmsatz(1);
  EXPECT_DOUBLE_EQ(bus.NachfrageBei(&grid, 1), 5 * 100 * 1e-6 * 0.4);

  // The contribution analysis of 150 person km (100 bus km at 1.5 persons):
  // each fuel moves from the bus's own option to the supply chain, the gas
  // (20 000 kg per TJ) carried 300 km by a tanker to the transport option.
  auto& tanker = env.Supplier("Tanker");
  gas.SetSpecWeight(20000);
  bus.SetFuelTransport(3, &tanker);
  bus.SetFuelTransportLength(3, 300);
  bus.SetBeladung(1.5);
  conversiontest::TRecordingScenario analysis;
  bus.CreateAnalysisOptions(analysis, 1, 1, 150);
  ASSERT_GE(analysis.Options.size(), 5u);
  const double gasTJ = 5 * 100 * 1e-6 * 0.4;
  const double freight = 20000 * gasTJ * 300 / 1000;  // t km
  EXPECT_DOUBLE_EQ(analysis.Options[4]->DemandOn(refinery), 2 * 100 * 1e-6 * 0.6);
  EXPECT_DOUBLE_EQ(analysis.Options[4]->DemandOn(grid), gasTJ);
  EXPECT_DOUBLE_EQ(analysis.Options[2]->DemandOn(tanker), freight);
  EXPECT_DOUBLE_EQ(analysis.Options[0]->DemandOn(grid), -gasTJ);
  EXPECT_DOUBLE_EQ(analysis.Options[0]->DemandOn(tanker), -freight);
  EXPECT_DOUBLE_EQ(analysis.Options[0]->DemandOn(bus), 150);
}

// A plug-in hybrid drives 15 000 km a year, half on petrol (2.4 MJ/km) and
// half on electricity (0.72 MJ/km). 7500 km × 2.4 MJ = 0.018 TJ of petrol at
// 25 000 €/TJ cost 450 €; 7500 km × 0.72 MJ = 0.0054 TJ of electricity at
// 83 333.3 €/TJ cost 450 € more: 900 € a year. One price of 30 000 €/TJ
// entered for all the energy (0.0234 TJ) makes 702 €.
TEST_F(TVehicleTest, YearlyFuelCostIsEachFuelsPriceTimesItsOwnConsumption) {
  struct TCase {
    const char* Name;
    bool LookedUp;            ///< prices from the fuels or their suppliers
    bool PetrolFromSupplier;  ///< petrol has no price: its refinery's cost counts
    double Yearly;
  } const cases[] = {
      {"prices of the fuels", true, false, 900},
      {"petrol at its refinery's cost", true, true, 900},
      {"one price entered", false, false, 702},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto& petrol = env.Make<TNichtBrennstoff>("Benzin");
    auto& power = env.Make<TNichtBrennstoff>("Strom");
    auto& refinery = env.Supplier("Raffinerie", &petrol);
    refinery.Cost = 25000;
    if (!c.PetrolFromSupplier) petrol.SetVarKosten(25000);
    power.SetVarKosten(250000.0 / 3);
    auto& car = env.Make<TPersonenVerkehr>("Plug-in-Hybrid");
    car.SetFuel(1, &petrol);
    car.SetFuelSource(1, &refinery);
    car.SetFuel(2, &power);
    car.SetFahrLeistung(1, 1, 7500);
    car.SetFahrLeistung(1, 2, 7500);
    car.SetSpezVerbrauch(1, 1, 2.4);
    car.SetSpezVerbrauch(1, 2, 0.72);
    car.SetUseInputCost(c.LookedUp);
    if (!c.LookedUp) car.SetInputCost(30000);
    const std::unique_ptr<TCost> r = car.GetCostData(car.Benutzung(), 1);
    EXPECT_NEAR(r->GetYearly(TKindOfCost::c_Fuel), c.Yearly, 1e-9);
    EXPECT_DOUBLE_EQ(r->YearlyTurnover(), 15000);
  }
}

// 1.5E6 person km at 1.5 persons a vehicle are 1E6 vehicle km. A car burning
// 2 MJ/km of a fuel of 1E6 / 42.8 kg/TJ (42.8 MJ/kg) carried 200 km takes
// 2 TJ = 46 729 kg: 9 345.8 t km. A bus burning 5 MJ/km of gas (20 000 kg/TJ,
// carried 300 km as its third fuel) on 40 % of its km takes 2 TJ = 40 000 kg:
// 12 000 t km. The demand the vehicle answers for the fuel's transport is
// what the push booked there.
TEST_F(TVehicleTest, FuelTransportIsAskedPerVehicleKilometreAsThePushBooksIt) {
  struct TCase {
    int Slot;
    double SpecWeight;  ///< kg/TJ
    double Length;      ///< km
    double TonneKm;
  } const cases[] = {
      {1, 1e6 / 42.8, 200, 2 * (1e6 / 42.8) * 200 / 1000},
      {3, 20000, 300, 2 * 20000 * 300 / 1000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Slot);
    auto& fuel = env.Make<TNichtBrennstoff>("Treibstoff");
    fuel.SetSpecWeight(c.SpecWeight);
    auto& source = env.Supplier("Quelle", &fuel);
    auto& tanker = env.Supplier("Tankwagen");
    auto& vehicle = env.Make<TPersonenVerkehr>("Fahrzeug");
    vehicle.SetBeladung(1.5);
    if (c.Slot == 1) {
      vehicle.SetFuel(1, &fuel);
      vehicle.SetFuelSource(1, &source);
      vehicle.SetSpezVerbrauch(1, 1, 2);
    } else {
      auto& diesel = env.Make<TNichtBrennstoff>("Diesel");
      vehicle.SetFuel(1, &diesel);
      vehicle.SetFuelSource(1, &env.Supplier("Raffinerie", &diesel));
      vehicle.SetFahrLeistung(1, 1, 6000);
      vehicle.SetSpezVerbrauch(1, 1, 2);
      vehicle.SetFuel(3, &fuel);
      vehicle.SetFuelSource(3, &source);
      vehicle.SetFahrLeistung(1, 3, 4000);
      vehicle.SetSpezVerbrauch(1, 3, 5);
    }
    vehicle.SetFuelTransport(c.Slot, &tanker);
    vehicle.SetFuelTransportLength(c.Slot, c.Length);
    vehicle.Update();
    vehicle.AddNachfrage(1.5e6);
    ASSERT_DOUBLE_EQ(vehicle.RestMenge(), 1e6);
    vehicle.AddVorleistung();
    EXPECT_NEAR(tanker.RestMenge(), c.TonneKm, 1e-9 * c.TonneKm);
    EXPECT_NEAR(source.RestMenge(), 2, 1e-12);
    vehicle.SetUmsatz(1);
    EXPECT_NEAR(vehicle.NachfrageBei(&tanker, 1), c.TonneKm, 1e-9 * c.TonneKm);
    EXPECT_NEAR(vehicle.NachfrageBei(&source, 1), 2, 1e-12);
  }
}

TEST_F(TVehicleTest, ModeFactorsAverageByMileageAndModeZeroIsTheProcessFactor) {
  auto& truck = env.Make<TGueterVerkehr>("Lkw");
  truck.SetFuel(1, &env.Make<TNichtBrennstoff>("Strom"));
  truck.SetCountModes(3);
  const double mileage[] = {1000, 2000, 7000};
  const double nox[] = {1, 2, 3};
  for (int m = 1; m <= 3; ++m) {
    truck.SetFahrLeistung(m, 1, mileage[m - 1]);
    truck.SetEFDM(2, m, 1, nox[m - 1]);
    truck.SetEFDM(13, m, 1, 10 * m);
  }
  // (1000 × 1 + 2000 × 2 + 7000 × 3) / 10000 and ten times that for 13.
  EXPECT_DOUBLE_EQ(truck.GetEF(2), 2.6);
  EXPECT_DOUBLE_EQ(truck.GetEF(13), 26);
  for (TEI_All ei : {TEI_All{2}, TEI_All{13}, TEI_All{40}})
    for (int nf = 1; nf <= 3; ++nf) EXPECT_EQ(truck.GetEFDM(ei, 0, nf), truck.GetEF(ei)) << int(ei) << "," << nf;
  EXPECT_EQ(truck.GetEFDM(2, 3, 1), 3);
  EXPECT_THROW(truck.GetEFDM(10, 1, 1), ERangeError);
  EXPECT_THROW(truck.GetEFDM(-1, 1, 1), ERangeError);
}

TEST_F(TVehicleTest, FuelDrivenVehicleTakesSulphurAndCarbonFromItsFuel) {
  auto fuelOwned = std::make_unique<TTestFuel>();
  fuelOwned->FinishCreation();
  fuelOwned->SetDomName("Diesel");
  auto& diesel = static_cast<TTestFuel&>(env.Products().AddObject(std::move(fuelOwned)));
  diesel.SO2 = 50;      // kg/TJ
  diesel.CO2 = 74000;   // kg/TJ
  auto& car = env.Make<TPersonenVerkehr>("Pkw");
  car.SetFuel(1, &diesel);
  car.SetSpezVerbrauch(1, 1, 2);
  ASSERT_TRUE(car.FuelDriven());
  // 2 MJ/km × 74000 kg/TJ × 1e-6 TJ/MJ.
  EXPECT_DOUBLE_EQ(car.GetEF(12), 0.148);
  EXPECT_DOUBLE_EQ(car.GetEF(1), 2 * 50 * 1e-6);
  EXPECT_DOUBLE_EQ(car.GetEFDM(12, 1, 1), 0.148);
  for (TEI_All ei : {TEI_All{1}, TEI_All{3}, TEI_All{4}, TEI_All{10}, TEI_All{12}}) {
    EXPECT_THROW(car.SetEF(ei, 1), EQ6InternalError) << int(ei);
    EXPECT_THROW(car.SetEFDM(ei, 1, 1, 1), EQ6InternalError) << int(ei);
  }
  EXPECT_NO_THROW(car.SetEFDM(2, 1, 1, 0.4));
  EXPECT_DOUBLE_EQ(car.GetEF(2), 0.4);

  // On a vehicle whose slots hold no fuel of the fuel classes SO2 is stored.
  auto& tram = env.Make<TPersonenVerkehr>("Tram");
  tram.SetFuel(1, &env.Make<TNichtBrennstoff>("Strom"));
  ASSERT_FALSE(tram.FuelDriven());
  tram.SetEFDM(1, 1, 1, 0.25);
  EXPECT_EQ(tram.GetEFDM(1, 1, 1), 0.25);
  EXPECT_DOUBLE_EQ(tram.GetEF(1), 0.25);
}

TEST_F(TVehicleTest, MillionPersonKilometresBecomePersonKilometres) {
  auto& car = env.Make<TPersonenVerkehr>("Pkw");
  ASSERT_TRUE(UnitPersonTransport().Change("Mio P.km"));
  EXPECT_DOUBLE_EQ(car.DemandToOutputUnits(false, 1000), 1000 / 1e-6);
  ASSERT_TRUE(UnitPersonTransport().Change("P.km"));
  EXPECT_DOUBLE_EQ(car.DemandToOutputUnits(false, 1000), 1000);
}

TEST_F(TVehicleTest, DoubleWayDocumentsTheDataOnly) {
  auto& truck = env.Make<TGueterVerkehr>("Lkw");
  truck.SetEFDM(2, 1, 1, 0.5);
  const double before = truck.GetEF(2);
  truck.SetIsDoubleWay(true);
  EXPECT_TRUE(truck.IsDoubleWay());
  EXPECT_EQ(truck.GetEF(2), before);
  EXPECT_EQ(truck.GetLeistung(), 10000);
}

TEST_F(TVehicleTest, ModeCaptions) {
  auto& truck = env.Make<TGueterVerkehr>("Lkw");
  EXPECT_EQ(truck.HeaderDrivingMode(2), "Durchschnitt");
  truck.SetCountModes(3);
  EXPECT_EQ(truck.HeaderDrivingMode(3), "Autobahn");
  truck.SetCountModes(9);
  EXPECT_EQ(truck.HeaderDrivingMode(5), "außerorts (50% Beladung)");
  EXPECT_EQ(truck.HeaderDrivingMode(7), "innerorts (volle Beladung)");
}

TEST_F(TVehicleTest, MaterialTransportBooksFuelAndCarbonPerTonneKilometre) {
  auto fuelOwned = std::make_unique<TTestFuel>();
  fuelOwned->FinishCreation();
  fuelOwned->SetDomName("Diesel");
  auto& diesel = static_cast<TTestFuel&>(env.Products().AddObject(std::move(fuelOwned)));
  diesel.CO2 = 74000;  // kg/TJ
  auto& refinery = env.Supplier("Raffinerie", &diesel);
  auto& train = env.Make<TGueterVerkehr>("Güterzug");
  train.SetFuel(1, &diesel);
  train.SetFuelSource(1, &refinery);
  train.SetSpezVerbrauch(1, 1, 10);  // MJ per train km
  train.SetBeladung(20);             // t per train
  auto& coal = env.Make<TNichtBrennstoff>("Kohle");
  coal.SetSpecWeight(40000);  // kg/TJ
  auto& haul = env.Make<TMatTransport>("Kohlebahn");
  haul.SetErzeugnis(&coal);
  haul.SetMotor(&train);
  haul.SetEntfernung(200);

  haul.Update();
  train.Update();
  haul.AddNachfrage(1);  // TJ of coal
  haul.AddVorleistung();
  // 40 t over 200 km = 8000 tkm, 20 t a train: 400 train km.
  EXPECT_DOUBLE_EQ(train.RestMenge(), 400);
  train.AddVorleistung();
  // 400 km × 10 MJ/km.
  EXPECT_DOUBLE_EQ(refinery.RestMenge(), 400 * 10 * 1e-6);
  // 10 MJ/km × 74 kg/GJ = 0.74 kg per train km, 0.037 kg per tonne km.
  EXPECT_DOUBLE_EQ(train.GetEF(12), 0.74);
  EXPECT_DOUBLE_EQ(train.GetEF(12) / train.GetBeladung(), 0.037);
  EXPECT_EQ(&train.SpecEFaktor(), &UnitTransportEmissionGoods());
}

std::string Page(TVerkehrsmittel& vehicle) {
  TQ6HtmlMemoryWriter writer;
  vehicle.EnumProperties(true, writer, false, false, false, 0);
  return writer.GetText();
}

TEST_F(TVehicleTest, CapacityRowsFollowFuelsAndModes) {
  auto& car = env.Make<TPersonenVerkehr>("Pkw");
  car.SetFuel(1, &env.Make<TNichtBrennstoff>("Diesel"));
  car.SetBeladung(1.5);
  const std::string carPage = Page(car);
  EXPECT_NE(carPage.find("Besetzungsgrad"), std::string::npos);
  EXPECT_EQ(carPage.find("alle Treibstoffe"), std::string::npos);  // one fuel, one mode
  EXPECT_EQ(carPage.find("R&uuml;ckfahrt"), std::string::npos);

  auto& truck = env.Make<TGueterVerkehr>("Lkw");
  truck.SetFuel(1, &env.Make<TNichtBrennstoff>("Diesel 2"));
  truck.SetFuel(2, &env.Make<TNichtBrennstoff>("Erdgas"));
  truck.SetCountModes(3);
  truck.SetIsDoubleWay(true);
  const std::string truckPage = Page(truck);
  EXPECT_NE(truckPage.find("alle Treibstoffe"), std::string::npos);
  EXPECT_NE(truckPage.find("Autobahn"), std::string::npos);
  EXPECT_NE(truckPage.find("Tonnage"), std::string::npos);
  EXPECT_NE(truckPage.find("colspan=\"6\""), std::string::npos);  // three modes + 3
}

// ---- Report tables ---------------------------------------------------------------------------

using TRow = std::vector<std::string>;

/// The rows of the one table `write` fills, in order, cells with their tags
/// stripped; `html` receives the page.
template <typename F>
std::vector<TRow> TableRows(F write, bool exported = false, std::string* html = nullptr) {
  TQ6HtmlMemoryWriter writer;
  {
    TQ6HtmlTable table(writer, exported);
    write(table);
    table.Close();
  }
  const std::string page = writer.GetText();
  if (html) *html = page;
  std::vector<TRow> rows;
  static const std::regex row("<tr[^>]*>([\\s\\S]*?)</tr>");
  static const std::regex cell("<td[^>]*>([\\s\\S]*?)</td>");
  static const std::regex tag("<[^>]*>");
  for (std::sregex_iterator r(page.begin(), page.end(), row), end; r != end; ++r) {
    const std::string inner = (*r)[1];
    TRow cells;
    for (std::sregex_iterator c(inner.begin(), inner.end(), cell); c != end; ++c)
      cells.push_back(std::regex_replace(std::string((*c)[1]), tag, ""));
    if (!cells.empty()) rows.push_back(cells);
  }
  return rows;
}

/// An expected cell: a text as written (escaped; "" is the empty cell), or a
/// number shown in about `Digits` characters.
struct TCell {
  TCell(const char* text) : Text(text) {}
  TCell(std::string text) : Text(std::move(text)) {}
  TCell(double value, int digits = 9) : Value(value), Digits(digits), IsNumber(true) {}
  std::string Text;
  double Value = 0;
  int Digits = 9;
  bool IsNumber = false;
};

void ExpectRows(const std::vector<TRow>& rows, const std::vector<std::vector<TCell>>& expected) {
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r) + ": " + (rows[r].empty() ? std::string() : rows[r][0]));
    ASSERT_EQ(rows[r].size(), expected[r].size());
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const TCell& x = expected[r][c];
      if (!x.IsNumber) {
        EXPECT_EQ(rows[r][c], x.Text.empty() ? "&nbsp;" : EncodeHtmlChars(x.Text)) << "cell " << c;
        continue;
      }
      char* end = nullptr;
      const double shown = std::strtod(rows[r][c].c_str(), &end);
      EXPECT_NE(end, rows[r][c].c_str()) << "cell " << c << ": " << rows[r][c];
      EXPECT_NEAR(shown, x.Value, std::abs(x.Value) * std::pow(10.0, 2 - x.Digits) + 1e-12)
          << "cell " << c << ": " << rows[r][c];
    }
  }
}

/// A liquid fuel of 43 MJ/kg and 0.8 kg/l.
TFBrennstoff& LiquidFuel(TVehicleEnv& env, const std::string& name) {
  auto owned = std::make_unique<TTestFuel>();
  owned->FinishCreation();
  owned->SetDomName(name);
  owned->Hu = 43;
  owned->SetIsLiquid(true);
  owned->SetDensity(0.8);
  return static_cast<TFBrennstoff&>(env.Products().AddObject(std::move(owned)));
}

TEST_F(TVehicleTest, CapacityTableByFuelsAndModes) {
  const std::string consumption = UnitTransportConsumption().Name();
  const std::string power = UnitTransportPower().Name();
  const std::string litres = UnitLiquidVolume().Name() + "/100 " + UnitLength().Name();
  const std::string percent = UnitPercent().Name();
  const auto c = [](double mjPerKm) { return TCell(mjPerKm * UnitTransportConsumption().w()); };
  const auto l = [](double litresPer100) {
    return TCell(litresPer100 * UnitLiquidVolume().w() / UnitLength().w());
  };
  const auto p = [](double kmPerYear) { return TCell(kmPerYear * UnitTransportPower().w()); };
  const auto share = [](double fraction) { return TCell(fraction * UnitPercent().w(), 5); };
  const std::vector<TCell> life{"Lebensdauer", TCell(12.0, 5), "a"};
  const std::vector<TCell> area{"Flächeninanspruchnahme", TCell(0.0), UnitArea().Name()};
  const std::vector<TCell> staff{"Beschäftigte", TCell(0.0), UnitOccupancy().Name()};

  // A car on one liquid fuel, one mode: 2.58 MJ/km of 43 MJ/kg at 0.8 kg/l
  // is 7.5 l per 100 km; no mode columns, no shares.
  auto& car = env.Make<TPersonenVerkehr>("Pkw");
  car.SetFuel(1, &LiquidFuel(env, "Benzin"));
  car.SetSpezVerbrauch(1, 1, 2.58);
  car.SetLebensdauer(12);
  car.SetBeladung(1.5);
  ExpectRows(TableRows([&](TQ6HtmlTable& t) { car.EnumCapacity(t); }),
             {{"spezifischer Verbrauch", "Benzin", c(2.58), consumption},
              {"", "", l(7.5), litres},
              {"Fahrleistung", "Benzin", p(10000), power},
              life, area, staff,
              {"Besetzungsgrad", TCell(1.5, 4), "Personen"}});

  // A truck on a liquid fuel and a gas, three modes: diesel 2000 km in each
  // mode at 4.3, 8.6 and 12.9 MJ/km (12.5, 25 and 37.5 l per 100 km), gas
  // 4000 km in town at 5 MJ/km.
  auto& truck = env.Make<TGueterVerkehr>("Lkw");
  truck.SetFuel(1, &LiquidFuel(env, "Diesel"));
  truck.SetFuel(2, &env.Make<TNichtBrennstoff>("Erdgas"));
  truck.SetCountModes(3);
  const double diesel[] = {4.3, 8.6, 12.9};
  for (int m = 1; m <= 3; ++m) {
    truck.SetFahrLeistung(m, 1, 2000);
    truck.SetSpezVerbrauch(m, 1, diesel[m - 1]);
  }
  truck.SetFahrLeistung(1, 2, 4000);
  truck.SetSpezVerbrauch(1, 2, 5);
  truck.SetLebensdauer(12);
  truck.SetBeladung(18);
  ExpectRows(TableRows([&](TQ6HtmlTable& t) { truck.EnumCapacity(t); }),
             {{"", "", "Durchschnitt", "innerorts", "außerorts", "Autobahn"},
              {"spezifischer Verbrauch", "Diesel", c(8.6), c(4.3), c(8.6), c(12.9), consumption},
              {"", "", l(25), l(12.5), l(25), l(37.5), litres},
              {"spezifischer Verbrauch", "Erdgas", c(5), c(5), c(0), c(0), consumption},
              // (6000 × 8.6 + 4000 × 5) / 10 000; in town (2000 × 4.3 + 4000 × 5) / 6000.
              {"spezifischer Verbrauch", "alle Treibstoffe", c(7.16), c(28.6 / 6), c(8.6), c(12.9), consumption},
              {"Fahrleistung", "Diesel", "", p(2000), p(2000), p(2000), power},
              {"Fahrleistung", "Erdgas", "", p(4000), p(0), p(0), power},
              {"Fahrleistung", "Diesel", "", share(0.2), share(0.2), share(0.2), percent},
              {"Fahrleistung", "Erdgas", "", share(0.4), share(0), share(0), percent},
              {"Fahrleistung (alle Treibstoffe)", p(10000), power},
              life, area, staff,
              {"Tonnage", TCell(18 * UnitTonnage().w(), 6), UnitTonnage().Name()},
              {"Bei der Angabe der Aufwendungen wird die Rückfahrt nicht berücksichtigt"}});

  // One fuel that is not liquid, three modes: the shares, the only fuel's 100 % first.
  auto& tram = env.Make<TPersonenVerkehr>("Tram");
  tram.SetFuel(1, &env.Make<TNichtBrennstoff>("Strom"));
  tram.SetCountModes(3);
  for (int m = 1; m <= 3; ++m) {
    tram.SetFahrLeistung(m, 1, 10000 * m);
    tram.SetSpezVerbrauch(m, 1, 10);
  }
  tram.SetLebensdauer(12);
  ExpectRows(TableRows([&](TQ6HtmlTable& t) { tram.EnumCapacity(t); }),
             {{"", "", "Durchschnitt", "innerorts", "außerorts", "Autobahn"},
              {"spezifischer Verbrauch", "Strom", c(10), c(10), c(10), c(10), consumption},
              {"Fahrleistung", "Strom", p(60000), p(10000), p(20000), p(30000), power},
              {"Fahrleistung", "Strom", share(1), share(1.0 / 6), share(2.0 / 6), share(3.0 / 6), percent},
              life, area, staff,
              {"Besetzungsgrad", TCell(1.0, 4), "Personen"}});
}

TEST_F(TVehicleTest, DirectEmissionTableByFuelAndMode) {
  auto& truck = env.Make<TGueterVerkehr>("Lkw");
  truck.SetFuel(1, &env.Make<TNichtBrennstoff>("Strom"));
  truck.SetCountModes(3);
  const double mileage[] = {1000, 2000, 7000};
  for (int m = 1; m <= 3; ++m) {
    truck.SetFahrLeistung(m, 1, mileage[m - 1]);
    truck.SetEFDM(2, m, 1, m);  // NOx, kg/km
  }
  truck.SetEFDM(13, 4, 1, 5);  // CH4 of a mode not in use: no process factor, no row
  truck.SetEF(35, 0.01);       // a residue, kg/km
  truck.SetBeladung(20);
  const TPhysEinheit& perKm = UnitTransportEmission();
  const TPhysEinheit& perTkm = UnitTransportEmissionGoods();
  const auto k = [&](double v) { return TCell(v * perKm.w()); };
  const std::vector<TRow> rows = TableRows([&](TQ6HtmlTable& t) { truck.EnumDirectEmissions(t); });
  ASSERT_GE(rows.size(), 3u);
  ExpectRows({rows[0], rows[1], rows[2]},
             {{"", "Durchschnitt", "Einheit", "", "Einheit", "innerorts", "außerorts", "Autobahn"},
              {"", "", "", "", "", "Strom", "Strom", "Strom"},
              {"", "", "", "", "", "[" + perKm.Name() + "]", "[" + perKm.Name() + "]", "[" + perKm.Name() + "]"}});
  std::map<std::string, TRow> byName;
  for (std::size_t r = 3; r < rows.size(); ++r) byName[rows[r][0]] = rows[r];
  // NOx: (1000 × 1 + 2000 × 2 + 7000 × 3) / 10 000 = 2.6 kg/km, 0.13 kg/tkm.
  const std::string nox = EncodeHtmlChars(GetEmissionName(2));
  ASSERT_TRUE(byName.count(nox));
  ExpectRows({byName.at(nox)}, {{GetEmissionName(2), k(2.6), perKm.Name(), TCell(0.13 * perTkm.w()), perTkm.Name(),
                                  k(1), k(2), k(3)}});
  const std::string residue = EncodeHtmlChars(GetEmissionName(35));
  ASSERT_TRUE(byName.count(residue));
  ExpectRows({byName.at(residue)},
             {{GetEmissionName(35), k(0.01), perKm.Name(), TCell(0.0005 * perTkm.w()), perTkm.Name()}});
  EXPECT_EQ(byName.count(EncodeHtmlChars(GetEmissionName(13))), 0u);
  EXPECT_EQ(byName.count(EncodeHtmlChars(GetEmissionName(12))), 0u);
  for (const auto& [name, row] : byName)
    if (name != nox) {
      EXPECT_EQ(row.size(), 5u) << name;  // aggregates and residues: no mode cells
    }
}

TEST_F(TVehicleTest, MainInputRowsNameEachFuelPlainOrAsLinks) {
  auto& diesel = env.Make<TNichtBrennstoff>("Diesel");
  auto& gas = env.Make<TNichtBrennstoff>("Erdgas");
  auto& refinery = env.Supplier("Raffinerie", &diesel);
  auto& ship = env.Supplier("Tanker");
  auto& bus = env.Make<TPersonenVerkehr>("Bus");
  bus.SetFuel(1, &diesel);
  bus.SetFuelSource(1, &refinery);
  bus.SetFuel(3, &gas);  // no supplier, carried by the tanker
  bus.SetFuelTransport(3, &ship);
  bus.SetFahrLeistung(1, 1, 6000);
  bus.SetFahrLeistung(1, 3, 4000);
  for (const bool exported : {false, true}) {
    SCOPED_TRACE(exported ? "exported" : "plain");
    std::string html;
    const std::vector<TRow> rows = TableRows([&](TQ6HtmlTable& t) { bus.EnumMainInput(t); }, exported, &html);
    ASSERT_EQ(rows.size(), 3u) << html;
    EXPECT_EQ(rows[0], TRow{"Hauptinput"});
    const TRow dieselRow{"Diesel", "Raffinerie"};
    EXPECT_EQ(TRow(rows[1].begin(), rows[1].begin() + 2), dieselRow);
    EXPECT_NEAR(std::strtod(rows[1][2].c_str(), nullptr), 60, 1e-9);
    EXPECT_EQ(rows[1].size(), 3u);  // no transport
    ASSERT_EQ(rows[2].size(), 5u);
    EXPECT_EQ(rows[2][0], "Erdgas");
    EXPECT_EQ(rows[2][1], "Fuelsource");
    EXPECT_NEAR(std::strtod(rows[2][2].c_str(), nullptr), 40, 1e-9);
    EXPECT_NE(rows[2][2].find(UnitPercent().Name()), std::string::npos);
    EXPECT_EQ(rows[2][3], "&nbsp;");
    EXPECT_EQ(rows[2][4], "Tanker");
    const TLirvoObject* linked[] = {&diesel, &gas, &refinery, &ship};
    for (const TLirvoObject* object : linked)
      EXPECT_EQ(html.find(object->GetHtmlLink()) != std::string::npos, exported) << object->GetName();
  }
}

TEST_F(TVehicleTest, CostTableEndsWithTheCostPerTransportService) {
  TPersonenVerkehr& car = CarWithCosts();
  const std::vector<TRow> rows = TableRows([&](TQ6HtmlTable& t) { car.EnumCostDetails(t); });
  ASSERT_FALSE(rows.empty());
  // (0.5 + 2 MJ/km × 20000 per TJ × 1e-6) per km, over 1.5 persons.
  ExpectRows({rows.back()}, {{"", "", "=", TCell(0.54 / 1.5 * UnitCurrency().w() / UnitPersonTransport().w()),
                              UnitCurrency().Name() + "/" + UnitPersonTransport().Name()}});
}

// The result page of 1 person km (the standard demand) of a car carrying 2
// persons: 0.5 car km. Per car km it emits 0.2 kg of NOx and leaves 0.01 kg
// of residue and 0.004 kg of waste water; its fuel's supplier leaves
// nothing. Each block shows the car's own 0.1, 0.005 and 0.002 kg as direct,
// all of the sum, and nothing upstream.
TEST_F(TVehicleTest, ResultPageCountsEveryBlockPerVehicleKilometre) {
  // The network's check asks a category and a known owner of each process.
  auto owners = std::make_unique<TQ6Ownerlist>();
  owners->AddDefaultEntries();
  (void)SetOwnerList(std::move(owners));
  TLirvoCollection categories;
  const TScopedProjectCollection categorySlot(TCollectionSlot::Categories, &categories);
  auto category = std::make_unique<TLirvoObject>();
  category->FinishCreation();
  TLirvoObject& vehicles = categories.AddObject(std::move(category));

  auto& diesel = env.Make<TNichtBrennstoff>("Diesel");
  auto& refinery = env.Supplier("Raffinerie", &diesel);
  auto& car = env.Make<TPersonenVerkehr>("Pkw");
  for (TProzess* p : {static_cast<TProzess*>(&car), static_cast<TProzess*>(&refinery)}) {
    p->SetCategory(&vehicles);
    p->SetOwnerGUID(SystemOwnerGUID);
  }
  car.SetFuel(1, &diesel);
  car.SetFuelSource(1, &refinery);
  car.SetSpezVerbrauch(1, 1, 2);
  car.SetBeladung(2);
  car.SetEFDM(2, 1, 1, 0.2);  // NOx
  car.SetEF(36, 0.01);
  car.SetEF(40, 0.004);
  ASSERT_EQ(GetInitFile().StandardDemand(), 1);
  ASSERT_EQ(car.DemandToOutputUnits(false, 1), 1);

  TQ6HtmlMemoryWriter writer;
  car.EnumResult(writer, THtmlStyle::hstNone, false, false);
  const auto rows = test::Rows(writer.GetText());
  const double w = UnitMass().w();
  for (const auto& [ei, perCarKm] : {std::pair{2, 0.2}, std::pair{36, 0.01}, std::pair{40, 0.004}}) {
    SCOPED_TRACE(ei);
    const auto row = rows.find(EncodeHtmlChars(GetEmissionName(ei)));
    ASSERT_NE(row, rows.end()) << writer.GetText();
    ASSERT_GE(row->second.size(), 4u);
    const double own = perCarKm * 0.5 * w;
    EXPECT_NEAR(std::strtod(row->second[1].c_str(), nullptr), own, 1e-9 * own);
    EXPECT_NEAR(std::strtod(row->second[2].c_str(), nullptr), 0, 1e-9 * own);
    EXPECT_NEAR(std::strtod(row->second[3].c_str(), nullptr), own, 1e-9 * own);
  }
}

// ---- Record -----------------------------------------------------------------------------------

TEST_F(TVehicleTest, RecordsAreWrittenReadAndWrittenAgainByteForByte) {
  auto& diesel = env.Make<TNichtBrennstoff>("Diesel");
  auto& gas = env.Make<TNichtBrennstoff>("Erdgas");
  auto& refinery = env.Supplier("Raffinerie", &diesel);
  auto& grid = env.Supplier("Gasnetz", &gas);
  auto& ship = env.Supplier("Schiff");

  auto& truck = env.Make<TGueterVerkehr>("Lkw");
  truck.SetFuel(1, &diesel);
  truck.SetFuelSource(1, &refinery);
  truck.SetFuel(2, &gas);
  truck.SetFuelSource(2, &grid);
  truck.SetFuelTransport(2, &ship);
  truck.SetFuelTransportLength(2, 120);
  truck.SetCountModes(3);
  for (int m = 1; m <= 3; ++m)
    for (int nf = 1; nf <= 2; ++nf) {
      truck.SetFahrLeistung(m, nf, 1000 * m + nf);
      truck.SetSpezVerbrauch(m, nf, m + 0.1 * nf);
      truck.SetEFDM(2, m, nf, 0.01 * m);
      truck.SetEFDM(13, m, nf, 0.002 * nf);
    }
  truck.SetBeladung(18);
  truck.SetIsDoubleWay(true);
  truck.SetAPSource(3, &refinery);
  truck.SetAPVerbrauch(3, 0.7);
  ExpectRoundTrip(truck);

  auto copy = LoadAt<TGueterVerkehr>(StoredRecord(truck), 243);
  EXPECT_EQ(copy->GetFuelSource(2), &grid);
  EXPECT_EQ(copy->GetFuelTransport(2), &ship);
  EXPECT_EQ(copy->GetFuelTransportLength(2), 120);
  EXPECT_EQ(copy->GetFahrLeistung(3, 2), 3002);
  EXPECT_EQ(copy->GetEFDM(13, 2, 2), 0.004);
  EXPECT_EQ(copy->GetAPVerbrauch(3), 0.7);
  EXPECT_TRUE(copy->IsDoubleWay());
  EXPECT_DOUBLE_EQ(copy->GetEF(2), truck.GetEF(2));

  // Three modes against one: two more consumptions for each of three fuels
  // and two more blocks of 99 values.
  auto& single = env.Make<TGueterVerkehr>("Lkw 1");
  auto& triple = env.Make<TGueterVerkehr>("Lkw 3");
  triple.SetCountModes(3);
  EXPECT_EQ(StoredRecord(triple).size() - StoredRecord(single).size(), (2 * 3 + 2 * kValuesPerMode) * 8u);
  EXPECT_EQ(kValuesPerMode, 99);

  // A vehicle without main input, last changed long after 2007, a passenger
  // vehicle, and one that followed it in the same stream.
  auto& lonely = env.Make<TPersonenVerkehr>("Ohne Eingang");
  lonely.SetLastModified(46000);
  ASSERT_EQ(lonely.InputLink(), nullptr);
  ExpectRoundTrip(lonely);
}

/// Writes the record of a freight vehicle as a file of `version` (237..241)
/// holds it: no main input (followed, as those writers left it, by the rest
/// of an empty link record), capacity 8000, factors 1..9 and 12..34 equal to
/// their index, one or `modes` driving modes, two fuels from 239.
std::string OldVehicle(int version, int modes, TVehicleEnv& env, const TGUID& fuel2) {
  TQ6MemoryBinaryWriter w;
  realtest::WriteOldObjectRecord(w, version, "Altlaster", env.NextProcessGUID());
  realtest::WriteOldBaseProcessPart(w, version);
  auto nace = [&w](int division) {
    TNaceCode code;
    code.Division = static_cast<std::uint8_t>(division);
    code.Marker = 255;
    code.Write(w);
  };
  if (version >= 238) {
    for (int ni = 0; ni < nInvest; ++ni) {
      w.WriteDouble(0);
      nace(29);
    }
    w.WriteDouble(0);
    nace(74);
    w.WriteDouble(0);
    nace(74);
  } else {
    for (int k = 0; k < 3; ++k) w.WriteDouble(0);
  }
  w.WriteGUID(NullGUID);  // no main input ...
  w.WriteDouble(0);       // ... and the rest of an empty record
  w.WriteDouble(0);
  w.WriteGUID(NullGUID);
  w.WriteDouble(8000);  // capacity
  w.WriteDouble(5000);
  w.WriteDouble(12);
  w.WriteInt16(0);  // no materials
  w.WriteInt16(0);  // no credits
  w.WriteDouble(0);
  for (int ei = 1; ei <= 9; ++ei) w.WriteDouble(ei);
  for (int ei = 12; ei <= 34; ++ei) w.WriteDouble(ei);
  for (int ei = 35; ei <= 39; ++ei) {
    w.WriteGUID(NullGUID);
    w.WriteDouble(0);
    w.WriteGUID(NullGUID);
    w.WriteDouble(0);
  }
  for (int ei = 40; ei <= 45; ++ei) w.WriteDouble(0);
  for (int k = 0; k < 3; ++k) w.WriteInt16(0);  // air, residue, water lists
  w.WriteBoolean(false);
  w.WriteBoolean(false);
  nace(60);
  w.WriteInt32(0x070100);
  w.WriteDouble(0);
  // Vehicle.
  w.WriteGUID(NullGUID);  // fuel 1
  if (version >= 239) {
    w.WriteGUID(fuel2);
    w.WriteGUID(NullGUID);
  }
  if (version >= 240) {
    w.WriteGUID(NullGUID);
    w.WriteGUID(NullGUID);
  }
  const int count = version >= 238 ? (modes == 3 ? 0 : modes) : 1;  // a stored 0 means three
  if (version >= 238) {
    w.WriteByte(static_cast<std::uint8_t>(count));
    const int fuels = version >= 239 ? 3 : 1;
    for (int nf = 1; nf <= fuels; ++nf)
      for (int m = 1; m <= modes; ++m) w.WriteDouble(10 * nf + m);
  } else {
    w.WriteDouble(11);
  }
  w.WriteDouble(20);  // load
  const int aux = version >= 237 ? 50 : 10;
  for (int i = 0; i < aux; ++i) w.WriteGUID(NullGUID);
  w.WriteDouble(7);  // fuel cost
  w.WriteDouble(0);
  if (version >= 238) {
    const int mileageFuels = version >= 239 ? 3 : 1;
    const int factorFuels = version >= 240 ? 3 : 1;
    for (int m = 1; m <= modes; ++m) {
      for (int nf = 1; nf <= mileageFuels; ++nf) w.WriteDouble(nf == 1 ? 1000 * m : nf == 2 ? 100 * m : 0);
      for (int ei = 1; ei <= 9; ++ei)
        for (int nf = 1; nf <= factorFuels; ++nf) w.WriteDouble(ei + 0.1 * m);
      for (int ei = 12; ei <= 34; ++ei)
        for (int nf = 1; nf <= factorFuels; ++nf) w.WriteDouble(ei + 0.1 * m);
    }
  }
  if (version >= 241) w.WriteBoolean(false);
  return w.Data();
}

TEST_F(TVehicleTest, OlderRecordsReadAtTheirVersionGates) {
  auto& gas = env.Make<TNichtBrennstoff>("Erdgas");
  gas.SetGUID(realtest::ProductGUID(9));
  struct TRow {
    int Version, Modes;
    int CountRead;
    double Consumption12;  // consumption of mode 1, fuel 2 (0 before two fuels)
    double Mileage11;      // mileage of mode 1, fuel 1
    double Ef2Mode1;       // factor 2 of mode 1, fuel 1
    bool Fuel2;
    bool DoubleWay;
  };
  const TRow rows[] = {
      {237, 1, 1, 0, 8000, 2, false, true},      // mileage from the capacity, factors from the process
      {238, 3, 3, 0, 1000, 2.1, false, false},   // a stored 0 is three modes
      {238, 1, 1, 0, 1000, 2.1, false, true},
      {239, 2, 2, 21, 1000, 2.1, true, false},   // fuels 2 and 3, no suppliers
      {240, 3, 3, 21, 1000, 2.1, true, false},
      {241, 1, 1, 21, 1000, 2.1, true, false},   // the flag as written
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Version);
    bool consumed = false;
    auto truck = LoadAt<TGueterVerkehr>(OldVehicle(row.Version, row.Modes, env, gas.GetGUID()), row.Version, &consumed);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(truck->CountModes(), row.CountRead);
    EXPECT_EQ(truck->GetSpezVerbrauch(1, 1), 11);
    EXPECT_EQ(truck->GetSpezVerbrauch(1, 2), row.Consumption12);
    EXPECT_EQ(truck->GetFahrLeistung(1, 1), row.Mileage11);
    EXPECT_EQ(truck->GetEFDM(2, 1, 1), row.Ef2Mode1);
    EXPECT_EQ(truck->GetFuel(2) == &gas, row.Fuel2);
    EXPECT_EQ(truck->GetFuelSource(2), nullptr);
    EXPECT_EQ(truck->GetBeladung(), 20);
    EXPECT_EQ(truck->FuelCost(), 7);
    EXPECT_EQ(truck->IsDoubleWay(), row.DoubleWay);
    EXPECT_EQ(truck->InputLink(), nullptr);
    // Read once, the newest layout is stable.
    const std::string newest = StoredRecord(*truck);
    EXPECT_EQ(StoredRecord(*LoadAt<TGueterVerkehr>(newest, 243)), newest);
  }
}

TEST_F(TVehicleTest, ModeCountAboveNineIsRefusedNamingTheFile) {
  std::string bytes = OldVehicle(241, 1, env, TGUID{});
  auto truck = LoadAt<TGueterVerkehr>(bytes, 241);
  ASSERT_NE(truck, nullptr);
  // The mode count sits after the real part, three fuels and two supplies.
  const std::string tail = [] {
    TQ6MemoryBinaryWriter w;
    w.WriteByte(1);
    w.WriteDouble(11);
    return w.Data();
  }();
  const auto at = bytes.find(tail);
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 10;
  try {
    LoadAt<TGueterVerkehr>(bytes, 241);
    FAIL() << "no error";
  } catch (const EQ6Error& e) {
    EXPECT_NE(std::string(e.what()).find("driving mode count 10"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("test.dat"), std::string::npos) << e.what();
  }
}

// A vehicle draws the suppliers of its second fuel one row above on the
// right and of its third on the left, each with its fuel's arrow into the
// box and the mark of the fuel's transport where there is one; the first
// fuel is the main input above.
TEST_F(TVehicleTest, TheChainDrawingShowsTheSecondAndThirdFuelsSuppliers) {
  auto& diesel = env.Make<TNichtBrennstoff>("Diesel");
  auto& bio = env.Make<TNichtBrennstoff>("Bio <B100> & Öl");
  auto& gas = env.Make<TNichtBrennstoff>("Erdgas");
  auto& refinery = env.Supplier("Raffinerie", &diesel);
  auto& mill = env.Supplier("Ölmühle & <Presse>", &bio);
  auto& grid = env.Supplier("Gasnetz", &gas);
  auto& tanker = env.Supplier("Tankwagen", nullptr);
  auto& bus = env.Make<TPersonenVerkehr>("Bus");
  bus.SetFuel(1, &diesel);
  bus.SetFuelSource(1, &refinery);
  bus.SetFuel(2, &bio);
  bus.SetFuelSource(2, &mill);
  bus.SetFuel(3, &gas);
  bus.SetFuelSource(3, &grid);
  bus.SetFuelTransport(3, &tanker);
  TSetTreeIterate inputs;
  inputs.set(static_cast<std::size_t>(TTreeIterate::tiInputs));
  TChainDrawing drawing;
  bus.FillTree(drawing, 200, 300, TQ6Align::xalNone, inputs);
  struct TDrawn {
    TChainSpotKind kind;
    int x, y, x2, y2;
    std::string text;
    bool operator==(const TDrawn&) const = default;
  };
  std::vector<TDrawn> drawn;
  for (const TChainHotSpot& s : drawing.HotSpots()) drawn.push_back({s.Kind, s.X, s.Y, s.X2, s.Y2, s.Text});
  constexpr auto kBox = TChainSpotKind::Process;
  constexpr auto kArrow = TChainSpotKind::Product;
  constexpr auto kMark = TChainSpotKind::Transport;
  // The input 300 - 15 - 20 = 265 (box 2 below), its arrow from 300 - 15.
  const std::vector<TDrawn> expected = {
      {kBox, 200, 302, 0, 0, "Bus"},
      {kBox, 200, 267, 0, 0, "Raffinerie"},
      {kArrow, 200, 285, 200, 300, "Diesel"},
      {kBox, 300, 285, 0, 0, "Ölmühle & <Presse>"},
      {kArrow, 300, 292, 200, 300, "Bio <B100> & Öl"},
      {kBox, 100, 285, 0, 0, "Gasnetz"},
      {kArrow, 100, 292, 200, 300, "Erdgas"},
      {kMark, 100, 285, 0, 0, "Tankwagen"},
  };
  ASSERT_EQ(drawn.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(drawn[i] == expected[i]) << drawn[i].text << " (" << drawn[i].x << "," << drawn[i].y << ")-("
                                         << drawn[i].x2 << "," << drawn[i].y2 << ")";
  }
  EXPECT_EQ(drawing.HotSpots()[3].Align, TQ6Align::xalLeft);
  EXPECT_EQ(drawing.HotSpots()[5].Align, TQ6Align::xalRight);
}

}  // namespace
}  // namespace lirvo
