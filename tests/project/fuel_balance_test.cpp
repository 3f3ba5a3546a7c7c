// The fuel balance: the fuel energy of combustion plants and vehicles per
// fuel product and option, from turnovers set by hand, each number worked out
// by hand; the takes kept for the explanation; undefined takes and the
// heating-value basis.
#include "project/fuel_balance.h"

#include "processes/combustion.h"
#include "processes/energy_conversion.h"
#include "processes/mixer.h"
#include "processes/process_collection.h"
#include "processes/vehicle.h"
#include "project/project.h"
#include "project_test_support.h"
#include "refdata/gas_fuels.h"
#include "refdata/product_collection.h"
#include "refdata/solid_liquid_fuels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using projtest::AddTo;
using projtest::TProjectEnv;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

/// Makes `u` the turnover of `process` in option `opt`.
void SetTurnover(TProzess& process, int opt, double u) {
  process.ClearMenge();
  process.AddTurnover(u);
  process.SetUmsatz(opt);
  process.ClearMenge();
}

class FuelBalance : public ::testing::Test {
 protected:
  FuelBalance() { (void)SetCurrentProject(TProject::CreateEmpty()); }

  template <typename T>
  T& Product(const std::string& name) {
    return AddTo<T>(TCollectionSlot::Products, name, Q6().NewGUID());
  }
  template <typename T>
  T& Process(const std::string& name) {
    return AddTo<T>(TCollectionSlot::Processes, name, Q6().NewGUID());
  }
  /// A supplier of `product`.
  TEUmwandlung& Supplier(const std::string& name, TProdukt& product) {
    auto& supplier = Process<TEUmwandlung>(name);
    supplier.SetErzeugnis(&product);
    supplier.SetEta(1);
    return supplier;
  }
  /// A combustion plant of efficiency `eta` fed by `supplier`.
  TVerbrennung& Plant(const std::string& name, TProzess& supplier, double eta) {
    auto& plant = Process<TVerbrennung>(name);
    plant.SetErzeugnis(&Power());
    plant.SetInputProduct(supplier.GetErzeugnis());
    plant.SetInputProcess(&supplier);
    plant.SetEta(eta);
    plant.Update();
    return plant;
  }
  TProdukt& Power() {
    if (!FPower) FPower = &Product<TImmateriellerET>("Strom");
    return *FPower;
  }
  static TFuelBalance Compute(int options) {
    return TFuelBalance::Compute(*ProjectProducts(), *ProjectProcesses(), options);
  }
  static const TFuelBalanceRow& Row(const TFuelBalance& balance, const TProdukt& fuel) {
    for (const TFuelBalanceRow& row : balance.Rows())
      if (row.Fuel == fuel.GetGUID()) return row;
    throw EQ6InternalError("no row " + fuel.GetName());
  }

  TProjectEnv FEnv;
  TProdukt* FPower = nullptr;
};

TEST_F(FuelBalance, RowsAreTheFuelProductsInCollectionOrder) {
  auto& gas = Product<TGas>("Erdgas");
  Power();
  auto& coal = Product<TFBrennstoff>("Steinkohle");
  Product<TNichtBrennstoff>("Holzpellets ohne Heizwert");
  const TFuelBalance balance = Compute(3);
  ASSERT_EQ(balance.Rows().size(), 2u);
  EXPECT_EQ(balance.Rows()[0].Fuel, gas.GetGUID());
  EXPECT_EQ(balance.Rows()[0].FuelName, gas.GetName());
  EXPECT_EQ(balance.Rows()[1].Fuel, coal.GetGUID());
  EXPECT_EQ(balance.Options(), 3);
  // Nothing burns yet: every cell 0, and no take to explain.
  for (const TFuelBalanceRow& row : balance.Rows())
    for (int opt = 1; opt <= 3; ++opt) {
      EXPECT_EQ(row.Amount(opt), 0);
      EXPECT_TRUE(row.SortedUses(opt).empty());
    }
  // Options beyond twenty do not exist.
  EXPECT_EQ(Compute(25).Options(), 20);
}

TEST_F(FuelBalance, AProjectWithoutFuelsHasNoRows) {
  auto& power = Power();
  SetTurnover(Supplier("Netz", power), 1, 4);
  EXPECT_TRUE(Compute(2).Rows().empty());
}

TEST_F(FuelBalance, APlantTakesItsTurnoverOverItsEfficiencyInEachOption) {
  auto& gas = Product<TGas>("Erdgas");
  auto& coal = Product<TFBrennstoff>("Steinkohle");
  auto& gasPlant = Plant("GuD", Supplier("Gasfeld", gas), 0.5);
  auto& coalPlant = Plant("Kohlekraftwerk", Supplier("Zeche", coal), 0.4);
  ASSERT_DOUBLE_EQ(gasPlant.GetNetEta(), 0.5);
  // Option 1: 1 TJ of gas power; option 2: 2 TJ of each; option 3: nothing.
  SetTurnover(gasPlant, 1, 1);
  SetTurnover(gasPlant, 2, 2);
  SetTurnover(coalPlant, 2, 2);
  const TFuelBalance balance = Compute(3);
  struct TCase {
    const TProdukt* Fuel;
    int Opt;
    double Amount;
  };
  const TCase cases[] = {
      {&gas, 1, 2.0},  // 1 / 0.5
      {&gas, 2, 4.0},  // 2 / 0.5
      {&gas, 3, 0.0},
      {&coal, 1, 0.0},
      {&coal, 2, 5.0},  // 2 / 0.4
      {&coal, 3, 0.0},
  };
  for (const TCase& c : cases) EXPECT_DOUBLE_EQ(Row(balance, *c.Fuel).Amount(c.Opt), c.Amount) << c.Opt;
  const std::vector<TFuelUse> uses = Row(balance, coal).SortedUses(2);
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0].ProcName, coalPlant.GetName());
  EXPECT_EQ(uses[0].Proc, coalPlant.GetGUID());
  EXPECT_EQ(uses[0].Slot, 1);
}

TEST_F(FuelBalance, AFuelInTwoSlotsOfOnePlantCountsTwiceInOneCell) {
  auto& coal = Product<TFBrennstoff>("Steinkohle");
  auto& lignite = Product<TFBrennstoff>("Braunkohle");
  auto& yard = Process<TFuelMixer>("Kohlelager");
  yard.SetErzeugnis(&coal);
  yard.AddEingang(&Supplier("Zeche Ruhr", coal), nullptr, 0.6);
  yard.AddEingang(&Supplier("Tagebau Kolumbien", coal), nullptr, 0.4);
  auto& plant = Plant("Kraftwerk Mischkohle", yard, 0.4);
  ASSERT_EQ(plant.GetCountFuels(), 2);
  SetTurnover(plant, 1, 2);
  const TFuelBalance balance = Compute(1);
  // 2 / 0.4 = 5 TJ of coal: 3 through slot 1, 2 through slot 2.
  EXPECT_DOUBLE_EQ(Row(balance, coal).Amount(1), 5.0);
  EXPECT_EQ(Row(balance, lignite).Amount(1), 0);
  const std::vector<TFuelUse> uses = Row(balance, coal).SortedUses(1);
  ASSERT_EQ(uses.size(), 2u);
  EXPECT_EQ(uses[0].Slot, 1);
  EXPECT_DOUBLE_EQ(uses[0].Amount, 3.0);
  EXPECT_EQ(uses[1].Slot, 2);
  EXPECT_DOUBLE_EQ(uses[1].Amount, 2.0);
}

TEST_F(FuelBalance, AVehicleTakesWhatItsPushBooksOnTheFuelSupplier) {
  auto& diesel = Product<TFBrennstoff>("Diesel");
  auto& gas = Product<TGas>("Erdgas");
  auto& refinery = Supplier("Raffinerie", diesel);
  auto& grid = Supplier("Gasnetz", gas);
  auto& bus = Process<TPersonenVerkehr>("Bus");
  bus.SetFuel(1, &diesel);
  bus.SetFuelSource(1, &refinery);
  bus.SetFuel(3, &gas);
  bus.SetFuelSource(3, &grid);
  // 6000 km on diesel at 2 MJ/km, 4000 km on gas at 5 MJ/km.
  bus.SetFahrLeistung(1, 1, 6000);
  bus.SetFahrLeistung(1, 3, 4000);
  bus.SetSpezVerbrauch(1, 1, 2);
  bus.SetSpezVerbrauch(1, 3, 5);
  auto& car = Process<TPersonenVerkehr>("Elektroauto mit Dieselgenerator");
  car.SetFuel(1, &diesel);
  car.SetFuel(2, &Power());  // no fuel product: no row, no take
  car.SetFahrLeistung(1, 1, 1000);
  car.SetSpezVerbrauch(1, 1, 3);
  car.SetSpezVerbrauch(1, 2, 1);
  SetTurnover(bus, 1, 100);  // vehicle km
  SetTurnover(car, 2, 1000);
  const TFuelBalance balance = Compute(2);
  // Diesel: 100 km × 0.6 × 2 MJ; gas: 100 km × 0.4 × 5 MJ; in TJ.
  EXPECT_DOUBLE_EQ(Row(balance, diesel).Amount(1), 1.2e-4);
  EXPECT_DOUBLE_EQ(Row(balance, gas).Amount(1), 2e-4);
  EXPECT_DOUBLE_EQ(Row(balance, diesel).Amount(2), 3e-3);  // 1000 km × 3 MJ
  EXPECT_EQ(Row(balance, gas).Amount(2), 0);
  ASSERT_EQ(balance.Rows().size(), 2u);

  // The same amounts the push of 100 vehicle km books on the suppliers.
  bus.Update();
  bus.AddNachfrage(100 * bus.GetBeladung());
  bus.AddVorleistung();
  EXPECT_DOUBLE_EQ(refinery.RestMenge(), Row(balance, diesel).Amount(1));
  EXPECT_DOUBLE_EQ(grid.RestMenge(), Row(balance, gas).Amount(1));
}

TEST_F(FuelBalance, APlantWithoutNetEfficiencyLeavesItsCellUndefined) {
  auto& gas = Product<TGas>("Erdgas");
  auto& field = Supplier("Gasfeld", gas);
  auto& broken = Plant("Kraftwerk ohne Wirkungsgrad", field, 0);
  auto& sound = Plant("GuD", field, 0.5);
  ASSERT_EQ(broken.GetNetEta(), 0);
  SetTurnover(sound, 1, 1);
  SetTurnover(sound, 2, 1);
  SetTurnover(broken, 2, 1);  // option 1: the broken plant runs not at all
  const TFuelBalance balance = Compute(2);
  const TFuelBalanceRow& row = Row(balance, gas);
  EXPECT_DOUBLE_EQ(row.Amount(1), 2.0);
  EXPECT_TRUE(std::isnan(row.Amount(2)));
  // The explanation lists the sound take first and the undefined one after it.
  const std::vector<TFuelUse> uses = row.SortedUses(2);
  ASSERT_EQ(uses.size(), 2u);
  EXPECT_EQ(uses[0].ProcName, sound.GetName());
  EXPECT_DOUBLE_EQ(uses[0].Amount, 2.0);
  EXPECT_EQ(uses[1].ProcName, broken.GetName());
  EXPECT_TRUE(std::isnan(uses[1].Amount));
}

TEST(FuelBalanceArithmetic, CombustionTakes) {
  struct TUse {
    double Turnover, Share, Eta, Expected;
  };
  const TUse uses[] = {
      {1, 1, 0.5, 2},      {2, 0.25, 0.4, 1.25}, {-1, 1, 0.5, -2},  // a negative turnover stays negative
      {1, 1, 0, kNaN},     {1, 1, kNaN, kNaN},   {1, 1, kInf, kNaN},
  };
  for (const TUse& u : uses) {
    const double got = CombustionFuelUse(u.Turnover, u.Share, u.Eta);
    if (std::isnan(u.Expected))
      EXPECT_TRUE(std::isnan(got)) << u.Eta;
    else
      EXPECT_DOUBLE_EQ(got, u.Expected) << u.Turnover << " " << u.Share << " " << u.Eta;
  }
}

}  // namespace
}  // namespace lirvo
