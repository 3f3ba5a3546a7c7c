// What a combustion plant and a flue-gas treatment ask of the user, the fuel
// price of a plant burning several fuels, and the emission-standards report.
#include "processes/combustion.h"

#include "combustion_test_support.h"
#include "core/model_test_support.h"
#include "core/settings.h"
#include "processes/combustion_standards.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "refdata/standards.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using combustiontest::TCombustionEnv;
using modeltest::Headless;

TEST(CombustionChoices, TheInputIsChosenAmongFuelSuppliersWithProductAndTransport) {
  TCombustionEnv env;
  auto& coal = env.Fuel("Steinkohle");
  auto& lignite = env.Fuel("Braunkohle");
  auto& plant = env.Plant(coal);
  auto& pit = env.Add("Tagebau", &lignite);
  auto& train = env.Add("Zug");
  TProzess* before = plant.GetInputProcess();
  Headless().Clear();
  Headless().ScriptProcessChoices({{TChoiceResult::Cancel}, {TChoiceResult::OK, &pit, &lignite, &train}});
  plant.SelectInput();  // Cancel changes nothing
  EXPECT_EQ(plant.GetInputProcess(), before);
  EXPECT_EQ(plant.GetFuel(1), &coal);
  plant.SelectInput();
  EXPECT_EQ(plant.GetInputProcess(), &pit);
  EXPECT_EQ(plant.GetInputProduct(), &lignite);
  EXPECT_EQ(plant.GetInputTransportSystem(), &train);
  EXPECT_EQ(plant.GetFuel(1), &lignite) << "the new fuel is burnt at once";
  ASSERT_EQ(Headless().ProcessChoices().size(), 2u);
  const TProcessChoice& asked = Headless().ProcessChoices()[1];
  EXPECT_EQ(asked.Kind, TSupplierKind::Fuel);
  EXPECT_TRUE(asked.WithProduct);
  EXPECT_TRUE(asked.WithTransport);
  EXPECT_EQ(asked.Product, &coal) << "preset with the current fuel";
}

TEST(CombustionChoices, ATreatmentsOutputIsNotChosenAndNothingIsSaid) {
  TCombustionEnv env;
  auto& stage = env.AddKind<TFilter>("Wäscher");
  Headless().Clear();
  stage.SelectOutput();
  EXPECT_TRUE(Headless().Texts().empty());
  EXPECT_TRUE(Headless().ProcessChoices().empty());
  EXPECT_EQ(stage.ErzeugnisName(), "gereinigtes Abgas");
}

/// A fuel mixer whose suppliers name no price for the mix.
class TUnpricedFuelMixer : public TFuelMixer {
 public:
  TSupplyStep<double> ErzeugnisKostenStep() override { co_return 0.0; }
};

TEST(CombustionCost, SeveralFuelsWithoutASupplierPriceCostTheirSharesOfTheFuelPrices) {
  TCombustionEnv env;
  auto& coal = env.Fuel("Steinkohle");
  auto& lignite = env.Fuel("Braunkohle");
  coal.SetVarKosten(4);
  lignite.SetVarKosten(2);
  auto& mixer = env.AddKind<TUnpricedFuelMixer>("Brennstoffe");
  mixer.AddEingang(&env.Add("Zeche", &coal), nullptr, 1);
  mixer.AddEingang(&env.Add("Tagebau", &lignite), nullptr, 1);
  auto& plant = env.AddKind<TVerbrennung>("Kessel");
  plant.InitValues();
  plant.SetEta(0.4);
  plant.SetInputProcess(&mixer);
  plant.VerbrennungsRechnung();
  ASSERT_EQ(plant.GetCountFuels(), 2);
  ASSERT_EQ(mixer.ErzeugnisKostenStep().Run(), 0);
  // 0.5 × 4 + 0.5 × 2 = 3 per unit of fuel.
  EXPECT_DOUBLE_EQ(plant.GetInputCost(), 3);

  // With three parts of lignite to one of hard coal: 0.25 × 4 + 0.75 × 2 = 2.5.
  mixer.SetInputValue(1, 3);
  plant.VerbrennungsRechnung();
  EXPECT_DOUBLE_EQ(plant.GetInputCost(), 2.5);

  // A price entered by hand still wins when the input price is not looked up.
  plant.SetUseInputCost(false);
  plant.SetInputCost(7);
  EXPECT_DOUBLE_EQ(plant.GetInputCost(), 7);
}

TEST(CombustionCost, SeveralFuelsTakeTheSuppliersPriceWhenItHasOne) {
  TCombustionEnv env;
  auto& mixer = env.CoalAndLigniteMixer();
  // The mines sell their fuels at 6 and 1: the mixer prices the mix in equal parts at 3.5.
  dynamic_cast<TProdukt&>(*mixer.GetNthInputProcess(0)->GetErzeugnis()).SetVarKosten(6);
  dynamic_cast<TProdukt&>(*mixer.GetNthInputProcess(1)->GetErzeugnis()).SetVarKosten(1);
  auto& plant = env.AddKind<TVerbrennung>("Kessel");
  plant.InitValues();
  plant.SetEta(0.4);
  plant.SetInputProcess(&mixer);
  plant.VerbrennungsRechnung();
  ASSERT_EQ(plant.GetCountFuels(), 2);
  ASSERT_DOUBLE_EQ(mixer.GetErzeugnisKosten(), 3.5);
  EXPECT_DOUBLE_EQ(plant.GetInputCost(), 3.5);
}

TEST(CombustionCost, OneFuelCostsWhatTheConversionSays) {
  TCombustionEnv env;
  auto& coal = env.Fuel("Steinkohle");
  coal.SetVarKosten(5);
  auto& plant = env.Plant(coal);
  plant.VerbrennungsRechnung();
  ASSERT_EQ(plant.GetCountFuels(), 1);
  EXPECT_DOUBLE_EQ(plant.GetInputCost(), 5);
}

}  // namespace
}  // namespace lirvo
