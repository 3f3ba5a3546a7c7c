// What the combustion's editor reads of a plant: the fuel names and heating
// value ratios of its slots and of the mix, the rate and concentration of
// its user-defined air emissions, and the output a new plant starts with.
#include "processes/combustion.h"

#include "core/errors.h"
#include "processes/combustion_test_support.h"
#include "processes/mixer.h"
#include "refdata/balance_products.h"

#include <gtest/gtest.h>

namespace lirvo {
namespace {

using combustiontest::TCombustionEnv;

TEST(CombustionMembers, FuelNamesAndHeatingValueRatiosOfTheSlotsAndTheMix) {
  TCombustionEnv env;
  auto& coal = env.Fuel("Steinkohle");
  auto& lignite = env.Fuel("Braunkohle");
  lignite.Hu = 9;
  lignite.Ho = 10;
  auto& mixer = env.AddKind<TFuelMixer>("Brennstoffe");
  mixer.AddEingang(&env.Add("Zeche", &coal), nullptr, 1);
  mixer.AddEingang(&env.Add("Tagebau", &lignite), nullptr, 1);
  auto& plant = env.AddKind<TVerbrennung>("Kessel");
  plant.InitValues();
  plant.SetEta(0.4);
  plant.SetInputProcess(&mixer);
  plant.VerbrennungsRechnung();
  ASSERT_EQ(plant.GetCountFuels(), 2);
  EXPECT_EQ(plant.GetFuelName(1), "Steinkohle");
  EXPECT_EQ(plant.GetFuelName(2), "Braunkohle");
  EXPECT_EQ(plant.GetFuelName(3), "") << "an empty slot has no name";
  EXPECT_THROW(plant.GetFuelName(11), ERangeError);
  // 25/27 and 9/10, half each.
  EXPECT_DOUBLE_EQ(plant.GetLHVHHV(1), 25.0 / 27);
  EXPECT_DOUBLE_EQ(plant.GetLHVHHV(2), 0.9);
  EXPECT_DOUBLE_EQ(plant.GetLHVHHV(0), 0.5 * 25.0 / 27 + 0.5 * 0.9);
  EXPECT_EQ(plant.GetLHVHHV(3), 0);
}

TEST(CombustionMembers, UserDefinedAirEmissionsAsRateAndConcentration) {
  TCombustionEnv env;
  auto& fuel = env.Fuel("Steinkohle");
  auto& plant = env.Plant(fuel);
  plant.SetLeistung(100);  // MW
  plant.VerbrennungsRechnung();
  TProdukt& smoke = env.AddProduct(realtest::MakeAirEmission("Rauch", 150, 0));
  plant.SetEFAir(&smoke, 2);  // kg per TJ of output
  ASSERT_EQ(plant.CountAir(), 1);
  // 2 kg/TJ × 100 MW × 0.0036 TJ per MWh = 0.72 kg/h.
  EXPECT_DOUBLE_EQ(plant.GetUDEER(0), 0.72);
  // Flue gas: 100 MW × 0.4 Nm³/MJ × 3600 / 0.4 = 360000 Nm³/h; 0.72 kg/h in it.
  ASSERT_DOUBLE_EQ(plant.GetFluegasRate(0), 360000);
  EXPECT_DOUBLE_EQ(plant.GetUDERG(0), 2 * 100 * 3600 / 360000.0);
  EXPECT_EQ(plant.GetUDEER(1), 0) << "no such emission";

  // Without flue gas there is no concentration, not a division by zero.
  plant.SetLeistung(0);
  EXPECT_EQ(plant.GetUDERG(0), 0);
}

TEST(CombustionMembers, ANewPlantMakesAnEnergyThatIsNoFuel) {
  TCombustionEnv env;
  env.Fuel("Steinkohle");
  TEnergietraeger& power = env.Electricity();
  auto& plant = env.AddKind<TVerbrennung>("Kessel");
  EXPECT_EQ(plant.FirstSelectableOutput(), &power);
}

}  // namespace
}  // namespace lirvo
