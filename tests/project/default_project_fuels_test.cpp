// The fuels of the default project hold what the program derives from their
// composition, and so do the combustions that burn them: an analyst who sets
// a content to another value and back sees every heating value, plant factor
// and balance figure come back as they were. The hard coal's heating value and
// its plant's CO2 are worked out by hand from the coal's composition.
#include "core/settings.h"
#include "processes/combustion.h"
#include "processes/emission_results.h"
#include "project/balance.h"
#include "project/result_arrays.h"
#include "project/scenario.h"
#include "project_test_support.h"
#include "refdata/emission_catalogue.h"
#include "refdata/gas_fuels.h"
#include "refdata/solid_liquid_fuels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using projtest::Named;
using projtest::TProjectEnv;

TLirvoCollection& Collection(TCollectionSlot slot) { return *CurrentProject().Collection(slot); }

template <typename T>
std::vector<T*> All(TCollectionSlot slot) {
  std::vector<T*> out;
  TLirvoCollection& c = Collection(slot);
  for (int i = 0; i < c.Count(); ++i)
    if (auto* object = dynamic_cast<T*>(c.Object(i))) out.push_back(object);
  return out;
}

class DefaultProjectFuels : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject()); }

  /// Every figure derived from the fuels, by a readable key: each fuel's
  /// heating values, each combustion's efficiency, flue gas and emission
  /// factors, and the CO2 equivalent of every option of the electricity
  /// scenario.
  static std::map<std::string, double> Derived() {
    std::map<std::string, double> n;
    for (TBrennstoff* fuel : All<TBrennstoff>(TCollectionSlot::Products)) {
      n[fuel->GetName() + " Hu"] = fuel->GetHu();
      n[fuel->GetName() + " Ho"] = fuel->GetHo();
    }
    Collection(TCollectionSlot::Processes).Update();
    for (TVerbrennung* plant : All<TVerbrennung>(TCollectionSlot::Processes)) {
      const std::string name = plant->GetName();
      n[name + " net eta"] = plant->GetNetEta();
      n[name + " flue gas"] = plant->SpAgO2LHV(1);
      for (int ei = 1; ei <= 36; ++ei) n[name + " EF " + std::to_string(ei)] = plant->GetEF(TEI_All(ei));
    }
    TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
    scenarios.SetActObject(scenarios.Object(0));
    Q6().LowerCalcState(TCalcState::OutOfDate);
    EXPECT_TRUE(CalcBalance()) << LastBalanceReport();
    const TSchadArray& co2Equ = ResultStores("DefaultProjectFuels").Emissions.At(eiCO2Equ, 1);
    for (int o = 1; o <= 3; ++o) n["CO2 equivalent of option " + std::to_string(o)] = co2Equ.GetValue(TScope::sc_Total, o);
    return n;
  }

  static void ExpectSame(const std::map<std::string, double>& after, const std::map<std::string, double>& before) {
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [key, value] : before) EXPECT_NEAR(after.at(key), value, 1e-12 * std::abs(value)) << key;
  }

  TProjectEnv FEnv;
};

// The heating value is computed from the composition; the stored one agrees.
TEST_F(DefaultProjectFuels, EveryFuelHoldsTheHeatingValueOfItsComposition) {
  ASSERT_TRUE(Q6().Settings().CalcLHV());
  const std::vector<TFBrennstoff*> fuels = All<TFBrennstoff>(TCollectionSlot::Products);
  ASSERT_EQ(fuels.size(), 5u);  // hard coal, lignite, crude oil, diesel, heavy fuel oil
  for (TFBrennstoff* fuel : fuels) {
    SCOPED_TRACE(fuel->GetName());
    EXPECT_NEAR(fuel->GetHu(), fuel->GetHuRech(), 1e-12 * fuel->GetHu());
    EXPECT_NEAR(fuel->GetHo(), fuel->GetHu() + fuel->DeltaHV(), 1e-12 * fuel->GetHo());
  }
  // The gas's heating values follow from its composition alone.
  for (TGas* gas : All<TGas>(TCollectionSlot::Products)) {
    SCOPED_TRACE(gas->GetName());
    EXPECT_EQ(gas->GetHu(), gas->GetHuRech());
  }

  // By hand: hard coal of 4.2 % H, 1.4 % N, 6.5 % O, 0.8 % S, 0.1 % Cl, 9 %
  // water and 10 % ash has 68 % carbon, and
  // Hu = 0.348·68 + 0.938·4.2 − 0.108·6.5 + 0.1044·0.8 + 0.0628·1.4 − 0.025·9 = 26.84804 MJ/kg.
  const auto& coal = Named<TFBrennstoff>(TCollectionSlot::Products, "Hard coal");
  EXPECT_NEAR(coal.GetSfGehalt(TContentSolidFuel::sCC), 68, 1e-12);
  EXPECT_NEAR(coal.GetHu(), 26.84804, 1e-9);
  // Its CO2: 0.68 kg of carbon a kg, × 44.00995 / 12.01115, over 26.84804 MJ:
  // 92 803.13 kg per TJ of coal, all of it fossil, none held back by the stages.
  const double co2PerTJFuel = 68 * 10000 * 44.00995 / 12.01115 / 26.84804;
  EXPECT_NEAR(co2PerTJFuel, 92803.13, 0.005);
  auto& plant = Named<TVerbrennung>(TCollectionSlot::Processes, "Hard coal power plant");
  plant.Update();
  EXPECT_NEAR(coal.BrEFCO2(), co2PerTJFuel, 1e-9 * co2PerTJFuel);
  EXPECT_NEAR(plant.GetEF(eiCO2), co2PerTJFuel / plant.GetNetEta(), 1e-9 * co2PerTJFuel);
}

// What the combustions (the gas CHP unit among them) keep of their fuels is
// what they compute afresh.
TEST_F(DefaultProjectFuels, EveryCombustionHoldsWhatItComputesFromItsFuels) {
  const std::vector<TVerbrennung*> plants = All<TVerbrennung>(TCollectionSlot::Processes);
  ASSERT_FALSE(plants.empty());
  for (TVerbrennung* plant : plants) {
    SCOPED_TRACE(plant->GetName());
    std::map<std::string, double> stored;
    stored["stored CO2"] = plant->TRealProzess::GetEF(eiCO2);
    stored["net eta"] = plant->GetNetEta();
    stored["flue gas"] = plant->SpAgO2LHV(1);
    stored["dilution"] = plant->Verduennung(1);
    stored["CO2 in flue gas"] = plant->GetBezCO2(1);
    for (int ei = 1; ei <= 36; ++ei) stored["EF " + std::to_string(ei)] = plant->GetEF(TEI_All(ei));
    plant->Update();
    std::map<std::string, double> computed;
    computed["stored CO2"] = plant->TRealProzess::GetEF(eiCO2);
    computed["net eta"] = plant->GetNetEta();
    computed["flue gas"] = plant->SpAgO2LHV(1);
    computed["dilution"] = plant->Verduennung(1);
    computed["CO2 in flue gas"] = plant->GetBezCO2(1);
    for (int ei = 1; ei <= 36; ++ei) computed["EF " + std::to_string(ei)] = plant->GetEF(TEI_All(ei));
    ExpectSame(computed, stored);
  }
}

// Content 1 (hydrogen) of each fuel set so that its computed heating value
// moves by 2 %, up or down, and back: the composition is the one it was, and
// so is every figure that follows from it.
TEST_F(DefaultProjectFuels, AContentSetToAnotherValueAndBackChangesNothing) {
  const std::map<std::string, double> before = Derived();
  for (TFBrennstoff* fuel : All<TFBrennstoff>(TCollectionSlot::Products)) {
    const double h = fuel->GetSfGehalt(TContentSolidFuel::sCH);
    // Hydrogen taken from carbon raises Hu by 0.938 − 0.348 MJ/kg a per cent.
    const double step = 0.02 * fuel->GetHuRech() / (0.938 - 0.348);
    for (double other : {h + step, h - step}) {
      SCOPED_TRACE(fuel->GetName() + " H " + std::to_string(other));
      fuel->SetSfContent(TContentSolidFuel::sCH, other);
      fuel->SetSfContent(TContentSolidFuel::sCH, h);
      ExpectSame(Derived(), before);
    }
  }
}

}  // namespace
}  // namespace lirvo
