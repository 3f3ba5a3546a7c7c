#include "refdata/solid_liquid_fuels.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lirvo {
namespace {

using enum TContentSolidFuel;

TSolidFuelComposition Fuel(std::initializer_list<std::pair<TContentSolidFuel, double>> contents) {
  TSolidFuelComposition c;
  for (auto [sf, v] : contents) c[sf] = v;
  return c;
}

// A hard coal as received.
const TSolidFuelComposition kHardCoal =
    Fuel({{sCC, 72}, {sCH, 4.5}, {sCN, 1.3}, {sCO, 6}, {sCS, 1}, {sCCl, 0.1}, {sCW, 8}, {sCA, 7.1}});

TEST(SolidFuelTables, NamesColumnsAndConstants) {
  EXPECT_EQ(SolidFuelContentName(sCC), "Kohlenstoff-Gehalt:");
  EXPECT_EQ(SolidFuelContentName(sCW), "Wassergehalt:");
  EXPECT_EQ(SolidFuelContentName(sCA), "Asche-Gehalt:");
  EXPECT_EQ(SolidFuelContentName(static_cast<TContentSolidFuel>(9)), "");
  EXPECT_EQ(HeavyMetalName(TContentHeavyMetal::hmPb), "Blei");
  EXPECT_EQ(HeavyMetalName(TContentHeavyMetal::hmHg), "Quecksilber");
  EXPECT_EQ(HeavyMetalName(TContentHeavyMetal::hmAs), "Arsen");
  EXPECT_EQ(HeavyMetalName(static_cast<TContentHeavyMetal>(11)), "");
  EXPECT_EQ(kSolidFuelDbColumns[0], "C_CONT");
  EXPECT_EQ(kSolidFuelDbColumns[5], "CL_CONT");
  EXPECT_EQ(kSolidFuelDbColumns[8], "A_CONT");
  EXPECT_EQ(kSolidFuelMolarMassCO2, 44.00995);
  EXPECT_EQ(kSolidFuelMolarMassC, 12.01115);
  EXPECT_EQ(kSolidFuelMolarMassSO2, 64.0628);
  EXPECT_EQ(kSolidFuelMolarMassS, 32.064);
  EXPECT_EQ(kSolidFuelMolarMassHCl, 36.46097);
  EXPECT_EQ(kSolidFuelMolarMassCl, 35.453);
  EXPECT_EQ(kSolidFuelMolarMassHF, 20.00637);
  EXPECT_EQ(kSolidFuelMolarMassF, 18.9984);
  EXPECT_EQ(kSolidFuelDensityCO2, 1.9770867026055705);
}

TEST(SolidFuelTables, BasisFromAByteIsRangeChecked) {
  EXPECT_EQ(EditStateFromByte(2, "x.prd"), TEditState::es_waf);
  try {
    EditStateFromByte(3, "products.prd");
    FAIL();
  } catch (const EQ6Error& e) {
    EXPECT_NE(std::string(e.what()).find("products.prd"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find(" 3 "), std::string::npos);
  }
}

// Values worked out by hand (exact decimal arithmetic).
TEST(SolidFuelComputation, HardCoalByHand) {
  const auto& c = kHardCoal;
  EXPECT_DOUBLE_EQ(SolidFuelSumContent(c), 100);
  EXPECT_DOUBLE_EQ(SolidFuelCarbonRemainder(c), 72);
  EXPECT_DOUBLE_EQ(SolidFuelCoreHV(c), 28.81504);
  EXPECT_DOUBLE_EQ(SolidFuelDeltaHV(c), 1.2125);
  EXPECT_DOUBLE_EQ(SolidFuelHuRech(c, 0, true), 28.61504);
  EXPECT_DOUBLE_EQ(SolidFuelHoRech(c, 0, false), 29.82754);
  EXPECT_DOUBLE_EQ(SolidFuelAbgas(c), 7.2277483);
  EXPECT_DOUBLE_EQ(SolidFuelLuft(c), 7.4338275);
  EXPECT_NEAR(SolidFuelVolCO2(c), 18.46163011820387, 1e-12);

  const double lhv = 28.61504, hhv = 29.82754;
  EXPECT_NEAR(SolidFuelPerHeatingValue(SolidFuelMassCO2(c), lhv), 92194.37480892712, 1e-8);
  EXPECT_NEAR(SolidFuelPerHeatingValue(SolidFuelMassCO2(c), hhv), 88446.64102143327, 1e-8);
  EXPECT_NEAR(SolidFuelPerHeatingValue(SolidFuelMassSO2(c), lhv), 698.2225315310646, 1e-10);
  EXPECT_NEAR(SolidFuelPerHeatingValue(SolidFuelMassSO2(c), hhv), 669.8395398568797, 1e-10);
  EXPECT_NEAR(SolidFuelPerHeatingValue(SolidFuelMassHCl(c), lhv), 35.94023151405699, 1e-11);
  EXPECT_EQ(SolidFuelMassHF(c), 0);
  EXPECT_NEAR(SolidFuelPerFlueGas(c, SolidFuelMassSO2(c)), 2764.300144301189, 1e-9);
  EXPECT_NEAR(SolidFuelPerFlueGas(c, SolidFuelMassHCl(c)), 142.28928840590663, 1e-10);
  EXPECT_NEAR(SolidFuelPerFlueGas(c, c[sCA] * 10000), 9823.252976310756, 1e-9);

  auto f = SolidFuelCorrectionFactors(c);
  EXPECT_DOUBLE_EQ(f.Wf, 0.92);
  EXPECT_DOUBLE_EQ(f.Waf, 0.849);
}

TEST(SolidFuelComputation, HeatingValuesOnBothBases) {
  const auto& c = kHardCoal;
  // The calculated value itself is kept; the other follows by DeltaHV.
  auto lhv = SolidFuelHeatingValues(c, {28.61504, 0}, true);
  EXPECT_DOUBLE_EQ(lhv.Hu, 28.61504);
  EXPECT_DOUBLE_EQ(lhv.Ho, 29.82754);
  auto hhv = SolidFuelHeatingValues(c, {0, 29.82754}, false);
  EXPECT_DOUBLE_EQ(hhv.Ho, 29.82754);
  EXPECT_DOUBLE_EQ(hhv.Hu, 28.61504);
}

TEST(SolidFuelComputation, EnteredValueKeptWithinThreePerCent) {
  auto c = Fuel({{sCC, 90}, {sCA, 10}});  // calculated 31.32 MJ/kg on both bases
  const double calc = 31.32;
  struct Case {
    double entered, expected;
  };
  for (auto [entered, expected] :
       {Case{30.5, 30.5}, Case{30, 0.97 * calc}, Case{33, 1.03 * calc}, Case{NAN, 1.03 * calc}}) {
    auto lhv = SolidFuelHeatingValues(c, {entered, 1}, true);
    EXPECT_DOUBLE_EQ(lhv.Hu, expected) << entered;
    EXPECT_DOUBLE_EQ(lhv.Ho, lhv.Hu);  // no hydrogen, no water
    auto hhv = SolidFuelHeatingValues(c, {1, entered}, false);
    EXPECT_DOUBLE_EQ(hhv.Ho, expected) << entered;
  }
}

TEST(SolidFuelComputation, NewFuelOfPureCarbon) {
  auto c = Fuel({{sCC, 100}});
  for (bool calcLHV : {true, false}) {
    auto hv = SolidFuelHeatingValues(c, {1.0, 1.0}, calcLHV);
    EXPECT_DOUBLE_EQ(hv.Hu, 0.97 * 34.8);
    EXPECT_DOUBLE_EQ(hv.Ho, 0.97 * 34.8);
  }
  EXPECT_DOUBLE_EQ(SolidFuelPerHeatingValue(SolidFuelMassCO2(c), 33.756), 1000000 * 44.00995 / 12.01115 / 33.756);
}

TEST(SolidFuelComputation, UpperBasisMovesTheLowerValue) {
  auto c = kHardCoal;
  auto hv = SolidFuelHeatingValues(c, {0, 30.0}, false);
  EXPECT_EQ(hv.Ho, 30.0);
  EXPECT_DOUBLE_EQ(hv.Hu, 30.0 - (9 * 4.5 + 8) * 0.025);
}

TEST(SolidFuelComputation, UndefinedQuotientsAreNaN) {
  auto water = Fuel({{sCW, 100}});
  EXPECT_TRUE(std::isnan(SolidFuelVolCO2(water)));
  EXPECT_TRUE(std::isnan(SolidFuelPerFlueGas(water, 0)));
  EXPECT_TRUE(std::isnan(SolidFuelPerHeatingValue(0, 0)));
  EXPECT_TRUE(std::isnan(SolidFuelPerHeatingValue(5, -2.5)));
  auto f = SolidFuelCorrectionFactors(water);
  EXPECT_EQ(f.Wf, 0.01);
  EXPECT_EQ(f.Waf, 0.01);
}

TEST(SolidFuelComputation, RescalingLeavesHeavyMetalsAlone) {
  auto c = kHardCoal;
  c[TContentHeavyMetal::hmCd] = 0.5;
  SolidFuelGehaltUmrechnung(c, 12, c[sCW]);
  EXPECT_EQ(c[sCW], 12);
  EXPECT_DOUBLE_EQ(c[sCC], 72 * 88.0 / 92.0);
  EXPECT_EQ(c[TContentHeavyMetal::hmCd], 0.5);
  double full = 100;
  SolidFuelGehaltUmrechnung(c, 50, full);
  EXPECT_EQ(full, 50);
  EXPECT_DOUBLE_EQ(c[sCC], 72 * 88.0 / 92.0);
}

TEST(SolidFuelComputation, LiquidByNamesOfOldFiles) {
  EXPECT_TRUE(SolidFuelIsLiquidByNames("Heizöl EL", "", ""));
  EXPECT_TRUE(SolidFuelIsLiquidByNames("Öl", "", ""));
  EXPECT_TRUE(SolidFuelIsLiquidByNames("Kohle", "gasoline", ""));
  EXPECT_TRUE(SolidFuelIsLiquidByNames("x", "fuel oil", ""));
  EXPECT_TRUE(SolidFuelIsLiquidByNames("Benzin", "", ""));
  EXPECT_TRUE(SolidFuelIsLiquidByNames("", "", "Diesel"));
  EXPECT_FALSE(SolidFuelIsLiquidByNames("Steinkohle", "hard coal", "Steinkohle"));
  EXPECT_FALSE(SolidFuelIsLiquidByNames("ÖL", "OIL", "DIESEL"));  // case-sensitive
}

}  // namespace
}  // namespace lirvo
