/*
 * Checks the fuel formulas first as plain functions on a composition and then through
 * TFBrennstoff, which must give the same numbers. One hard coal, kHardCoal, carries most of the
 * expected values, so a change of its contents touches both halves and the old-file records. In
 * the class tests, contents go in through the setters, carbon takes up what is left to 100 %, and
 * heating values and emission figures are read back. UseLowerHeatingValue sets which heating value
 * leads. The last tests write records in older layouts by hand and load them.
 */
#include "refdata/solid_liquid_fuels.h"

#include "core/check_flags.h"
#include "core/errors.h"
#include "fuel_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace lirvo {
namespace {

using enum TContentSolidFuel;

// A content listed twice takes the later value, since each pair is assigned and not added.
// Contents left out keep the default of a new composition.
TSolidFuelComposition Fuel(std::initializer_list<std::pair<TContentSolidFuel, double>> contents) {
  TSolidFuelComposition c;
  for (auto [sf, v] : contents) c[sf] = v;
  return c;
}

// A hard coal as received.
const TSolidFuelComposition kHardCoal =
    Fuel({{sCC, 72}, {sCH, 4.5}, {sCN, 1.3}, {sCO, 6}, {sCS, 1}, {sCCl, 0.1}, {sCW, 8}, {sCA, 7.1}});

// Contents run from 0 to 8 and heavy metals from 0 to 10, so 9 and 11 are the first indexes past
// the end; they must give an empty name and not read beyond the table.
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
  EXPECT_EQ(kFuelMolarMassSO2, 64.0628);
  EXPECT_EQ(kSolidFuelMolarMassS, 32.064);
  EXPECT_EQ(kSolidFuelMolarMassHCl, 36.46097);
  EXPECT_EQ(kSolidFuelMolarMassCl, 35.453);
  EXPECT_EQ(kSolidFuelMolarMassHF, 20.00637);
  EXPECT_EQ(kSolidFuelMolarMassF, 18.9984);
  EXPECT_EQ(kFuelDensityCO2, 1.9770867026055705);
}

// 2 is the highest basis, so 3 is the first byte refused. The search for 3 includes the blanks
// around it, so that a digit inside another word does not count.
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
  // The heating values hang together: DeltaHV is (9 · 4.5 + 8) · 0.025 = 1.2125, the lower value
  // is the core value less the water's 8 · 0.025, so 28.81504 - 0.2 = 28.61504, and the upper one
  // is 28.61504 + 1.2125 = 29.82754.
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
  // Masses are in mg per kg of fuel, 10000 for each per cent, so dividing by MJ/kg gives mg/MJ,
  // which equals kg/TJ. For CO2, 72 · 10000 · 44.00995 / 12.01115 is about 2638146, and over
  // 28.61504 about 92194.
  EXPECT_NEAR(SolidFuelPerHeatingValue(SolidFuelMassCO2(c), lhv), 92194.37480892712, 1e-8);
  EXPECT_NEAR(SolidFuelPerHeatingValue(SolidFuelMassCO2(c), hhv), 88446.64102143327, 1e-8);
  EXPECT_NEAR(SolidFuelPerHeatingValue(SolidFuelMassSO2(c), lhv), 698.2225315310646, 1e-10);
  EXPECT_NEAR(SolidFuelPerHeatingValue(SolidFuelMassSO2(c), hhv), 669.8395398568797, 1e-10);
  EXPECT_NEAR(SolidFuelPerHeatingValue(SolidFuelMassHCl(c), lhv), 35.94023151405699, 1e-11);
  EXPECT_EQ(SolidFuelMassHF(c), 0);
  // Here the same masses are divided by SolidFuelAbgas: 10000 · 64.0628 / 32.064 = 19979.7, over
  // 7.2277483 gives 2764.3. Ash needs no molar ratio, so its 7.1 % goes in as 71000 mg.
  EXPECT_NEAR(SolidFuelPerFlueGas(c, SolidFuelMassSO2(c)), 2764.300144301189, 1e-9);
  EXPECT_NEAR(SolidFuelPerFlueGas(c, SolidFuelMassHCl(c)), 142.28928840590663, 1e-10);
  EXPECT_NEAR(SolidFuelPerFlueGas(c, c[sCA] * 10000), 9823.252976310756, 1e-9);

  // Wf is the share left without water, 1 - 0.08, and Waf the share left without water and ash, 1
  // - 0.08 - 0.071.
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
  // Carbon counts 0.348 MJ/kg for each per cent, so the band runs from 30.3804 to 32.2596. 30.5
  // lies inside and stays, while 30 and 33 move to the nearer bound. NaN ends at the upper bound,
  // so an unusable entry still yields a number.
  auto c = Fuel({{sCC, 90}, {sCA, 10}});  // calculated 31.32 MJ/kg on both bases
  const double calc = 31.32;
  struct Case {
    double entered, expected;
  };
  for (auto [entered, expected] :
       {Case{30.5, 30.5}, Case{30, 0.97 * calc}, Case{33, 1.03 * calc}, Case{std::nan(""), 1.03 * calc}}) {
    auto lhv = SolidFuelHeatingValues(c, {entered, 1}, true);
    EXPECT_DOUBLE_EQ(lhv.Hu, expected) << entered;
    EXPECT_DOUBLE_EQ(lhv.Ho, lhv.Hu);  // no hydrogen, no water
    auto hhv = SolidFuelHeatingValues(c, {1, entered}, false);
    EXPECT_DOUBLE_EQ(hhv.Ho, expected) << entered;
  }
}

TEST(SolidFuelComputation, NewFuelOfPureCarbon) {
  // The entry 1.0 is far below the 34.8 calculated for pure carbon and is raised to the lower
  // bound, 33.756. The class tests expect the same figure from a new fuel.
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

// Pure water leaves no flue gas to divide by and a heating value of 100 · -0.025 = -2.5, so these
// quotients answer NaN, not infinity or a negative emission factor. The correction factors would
// be 0 and are held at 0.01, which keeps conversions to a dry basis from dividing by zero.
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
  // Raising water from 8 to 12 % leaves 88 instead of 92 parts for the rest, so carbon drops to
  // about 68.87. The third argument is a reference: it holds the old content on entry and the new
  // one on return.
  SolidFuelGehaltUmrechnung(c, 12, c[sCW]);
  EXPECT_EQ(c[sCW], 12);
  EXPECT_DOUBLE_EQ(c[sCC], 72 * 88.0 / 92.0);
  EXPECT_EQ(c[TContentHeavyMetal::hmCd], 0.5);
  // An old content of 100 would make the divisor 100 - 100 zero. The value itself is then set and
  // carbon stays as it is.
  double full = 100;
  SolidFuelGehaltUmrechnung(c, 50, full);
  EXPECT_EQ(full, 50);
  EXPECT_DOUBLE_EQ(c[sCC], 72 * 88.0 / 92.0);
}

// One hit among the three names is enough, even when another speaks of coal.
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

// --- the fuel class -----------------------------------------------------------

using namespace fueltest;

/// A fuel with the contents of `c` set through the editor's setter (carbon follows).
std::unique_ptr<TFBrennstoff> NewFuel(const TSolidFuelComposition& c, const std::string& name = "Steinkohle") {
  auto fuel = producttest::MakeProduct<TFBrennstoff>(name);
  // The loop starts at 1 because index 0 is carbon, which SetSfContent refuses with ERangeError. A
  // new fuel is 100 % carbon; the other contents of kHardCoal add up to 28 and leave 72. Heavy
  // metals in c are not copied.
  for (std::size_t i = 1; i < kSolidFuelContentCount; ++i) {
    auto sf = static_cast<TContentSolidFuel>(i);
    if (c[sf] != 0) fuel->SetSfContent(sf, c[sf]);
  }
  return fuel;
}

/// The message of the range error `action` raises; empty when none is raised.
template <typename F>
std::string RangeErrorOf(F action) {
  // Another type of exception passes through and fails the calling test.
  try {
    action();
  } catch (const ERangeError& e) {
    return e.what();
  }
  return {};
}

// Pure carbon has neither hydrogen nor water to set the two heating values apart, so both are
// 33.756 whichever basis leads.
TEST(FBrennstoff, NewFuelIsCarbonOnBothBases) {
  for (bool lhv : {true, false}) {
    SCOPED_TRACE(lhv ? "lower" : "upper");
    TFuelEnv env;
    UseLowerHeatingValue(lhv);
    auto fuel = producttest::MakeProduct<TFBrennstoff>("Koks");
    EXPECT_EQ(fuel->GetSfGehalt(sCC), 100);
    EXPECT_DOUBLE_EQ(fuel->GetHu(), 33.756);
    EXPECT_DOUBLE_EQ(fuel->GetHo(), 33.756);
    EXPECT_DOUBLE_EQ(fuel->ESpezGewichtLHV(), 1 / 33.756);
    EXPECT_DOUBLE_EQ(fuel->BrEFCO2(), 1000000 * 44.00995 / 12.01115 / 33.756);
    EXPECT_EQ(fuel->CorFactorWf(), 1);
    EXPECT_EQ(fuel->CorFactorWaf(), 1);
    EXPECT_EQ(fuel->EditState(), TEditState::es_ar);
    EXPECT_EQ(fuel->Density(), 1);
    EXPECT_FALSE(fuel->IsLiquid());
    EXPECT_EQ(fuel->GetClassCode(), "A13");
    EXPECT_EQ(fuel->GetFuelKind(), 1);
    EXPECT_FALSE(HasFlag(fuel->Check(), TCheckFlag::WrongStoichiometry));
  }
}

TEST(FBrennstoff, HardCoalOnTheLowerBasis) {
  TFuelEnv env;
  UseLowerHeatingValue(true);
  auto coal = NewFuel(kHardCoal);
  EXPECT_DOUBLE_EQ(coal->GetSfGehalt(sCC), 72);
  EXPECT_TRUE(coal->SumOK());
  EXPECT_DOUBLE_EQ(coal->GetHuRech(), 28.61504);
  // The calculated value is entered exactly, since the factors below are worked out per 28.61504
  // MJ/kg. Another value within 3 % would be kept and would shift them.
  coal->SetHu(28.61504);
  EXPECT_EQ(coal->GetHu(), 28.61504);
  EXPECT_DOUBLE_EQ(coal->GetHo(), 29.82754);
  EXPECT_DOUBLE_EQ(coal->ESpezGewichtLHV(), 1 / 28.61504);
  EXPECT_DOUBLE_EQ(coal->CorFactorWf(), 0.92);
  EXPECT_DOUBLE_EQ(coal->CorFactorWaf(), 0.849);
  EXPECT_DOUBLE_EQ(coal->Abgas(), 7.2277483);
  EXPECT_DOUBLE_EQ(coal->Luft(), 7.4338275);
  EXPECT_NEAR(coal->VolCO2(), 18.46163011820387, 1e-12);
  EXPECT_NEAR(coal->BrEFCO2(), 92194.37480892712, 1e-8);
  EXPECT_NEAR(coal->BrEFSO2(), 698.2225315310646, 1e-10);
  EXPECT_NEAR(coal->BrEFHCl(), 35.94023151405699, 1e-11);
  EXPECT_EQ(coal->BrEFHF(), 0);
  EXPECT_NEAR(coal->RohSO2(), 2764.300144301189, 1e-9);
  EXPECT_NEAR(coal->RohHCl(), 142.28928840590663, 1e-10);
  EXPECT_NEAR(coal->RohFly(), 9823.252976310756, 1e-9);
  // The basis is read when asked: per upper heating value now.
  UseLowerHeatingValue(false);
  EXPECT_NEAR(coal->BrEFCO2(), 88446.64102143327, 1e-8);
  EXPECT_NEAR(coal->BrEFSO2(), 669.8395398568797, 1e-10);
  // The LHV variants do not follow the switch: CO2 still reads 92194 here, while BrEFCO2 now
  // divides by 29.82754 and reads 88447.
  EXPECT_NEAR(coal->BrEFCO2LHV(), 92194.37480892712, 1e-8);
  EXPECT_NEAR(coal->BrEFSO2LHV(), 698.2225315310646, 1e-10);
}

TEST(FBrennstoff, HardCoalOnTheUpperBasis) {
  TFuelEnv env;
  UseLowerHeatingValue(false);
  auto coal = NewFuel(kHardCoal);
  EXPECT_DOUBLE_EQ(coal->GetHoRech(), 29.82754);
  coal->SetHo(29.82754);
  EXPECT_EQ(coal->GetHo(), 29.82754);
  EXPECT_DOUBLE_EQ(coal->GetHu(), 28.61504);
  EXPECT_NEAR(coal->BrEFCO2(), 88446.64102143327, 1e-8);
  EXPECT_NEAR(coal->BrEFCO2LHV(), 92194.37480892712, 1e-8);
  // An entered upper value moves the lower one by (9·H + W) · 0.025.
  coal->SetHo(30);
  EXPECT_EQ(coal->GetHo(), 30);
  EXPECT_DOUBLE_EQ(coal->GetHu(), 30 - (9 * 4.5 + 8) * 0.025);
}

TEST(FBrennstoff, EnteredHeatingValueWithinThreePerCent) {
  TFuelEnv env;
  UseLowerHeatingValue(true);
  auto fuel = producttest::MakeProduct<TFBrennstoff>("Kohle");
  // Solved backwards for a round figure: carbon must be 31 / 0.348 = 89.08 %, and ash takes the
  // other 10.92 %. Ash, unlike water, keeps Hu and Ho equal.
  fuel->SetSfContent(sCA, 100 - 31 / 0.348);  // calculated lower value 31 MJ/kg
  EXPECT_NEAR(fuel->GetHuRech(), 31, 1e-12);
  struct Case {
    double Entered, Expected;
  };
  // 30 lies 3.2 % below 31 and so is moved to the bound like 29.
  for (auto [entered, expected] : {Case{30.5, 30.5}, Case{30, 30.07}, Case{29, 30.07}, Case{33, 31.93}}) {
    fuel->SetHu(entered);
    EXPECT_NEAR(fuel->GetHu(), expected, 1e-12) << entered;
    EXPECT_EQ(fuel->GetHo(), fuel->GetHu());  // no hydrogen, no water
  }
}

TEST(FBrennstoff, RefusedContentsLeaveTheFuelUnchanged) {
  TFuelEnv env;
  auto coal = NewFuel(kHardCoal);
  coal->SetHu(28.61504);
  // Taken once before the attempts and compared once after them, so a refused setter that left
  // even one stored field changed shows up.
  const std::string before = producttest::StoredRecord(*coal);
  const std::string name = coal->GetName();
  const std::string contentError = "error in fuel content data";

  EXPECT_EQ(RangeErrorOf([&] { coal->SetSfContent(sCC, 50); }), "Cannot set C content for fuel " + name);
  EXPECT_EQ(RangeErrorOf([&] { coal->SetSfContent(sCA, 80); }), contentError);  // carbon would be -0.9
  EXPECT_EQ(RangeErrorOf([&] { coal->SetSfContent(sCH, -1); }), contentError);
  EXPECT_EQ(RangeErrorOf([&] { coal->SetSfContent(sCH, std::nan("")); }), contentError);
  EXPECT_EQ(RangeErrorOf([&] { coal->SetHmContent(TContentHeavyMetal::hmPb, -0.1); }), contentError);
  EXPECT_EQ(RangeErrorOf([&] { coal->SetSfContentES(sCC, TEditState::es_ar, 1); }),
            "Cannot set C content for fuel " + name);
  EXPECT_EQ(RangeErrorOf([&] { coal->SetSfContentES(sCW, TEditState::es_wf, 1); }),
            "Cannot set water content for fuel " + name);
  EXPECT_EQ(RangeErrorOf([&] { coal->SetSfContentES(sCW, TEditState::es_waf, 1); }),
            "Cannot set ash content for fuel " + name);
  EXPECT_EQ(RangeErrorOf([&] { coal->SetSfContentES(sCA, TEditState::es_waf, 1); }),
            "Cannot set ash content for fuel " + name);
  // 100 % sulfur without water and ash is 84.9 % as received. The other contents add 27, and
  // carbon would be -11.9.
  EXPECT_EQ(RangeErrorOf([&] { coal->SetSfContentES(sCS, TEditState::es_waf, 100); }), contentError);
  EXPECT_EQ(producttest::StoredRecord(*coal), before);
}

TEST(FBrennstoff, ContentsOnTheDryBases) {
  TFuelEnv env;
  auto coal = NewFuel(kHardCoal);
  // The setter multiplies by the factor of the basis and the getter divides by it: 2 · 0.92 = 1.84
  // as received. Carbon gives up the extra 0.84 and reaches 71.16.
  coal->SetSfContentES(sCS, TEditState::es_wf, 2);
  EXPECT_DOUBLE_EQ(coal->GetSfGehalt(sCS), 1.84);
  EXPECT_DOUBLE_EQ(coal->GetSfGehaltES(sCS, TEditState::es_wf), 2);
  EXPECT_DOUBLE_EQ(coal->GetSfGehalt(sCC), 71.16);
  coal->SetSfContentES(sCN, TEditState::es_waf, 1);
  EXPECT_DOUBLE_EQ(coal->GetSfGehalt(sCN), 0.849);
  EXPECT_DOUBLE_EQ(coal->GetSfGehaltES(sCN, TEditState::es_waf), 1);
  // Carbon alone makes room for the new water. Sulfur stays at 1.84 as received, but seen
  // water-free it rises to 1.84 / 0.8 = 2.3. Waf becomes 1 - 0.2 - 0.071 = 0.729.
  coal->SetSfContentES(sCW, TEditState::es_ar, 20);
  EXPECT_DOUBLE_EQ(coal->CorFactorWf(), 0.8);
  EXPECT_DOUBLE_EQ(coal->CorFactorWaf(), 0.729);
  EXPECT_DOUBLE_EQ(coal->GetSfGehaltES(sCS, TEditState::es_wf), 2.3);
  EXPECT_TRUE(coal->SumOK());
}

TEST(FBrennstoff, WetFuelAndFuelThatDoesNotBurn) {
  TFuelEnv env;
  auto fuel = producttest::MakeProduct<TFBrennstoff>("Schlamm");
  // With 5 % carbon the formula gives 5 · 0.348 - 95 · 0.025 = -0.635 MJ/kg. The setter shows its
  // message but still takes the content.
  fuel->SetSfContent(sCW, 95);
  EXPECT_EQ(producttest::Headless().Texts(), std::vector<std::string>{"Dieser Brennstoff ist nicht entflammbar"});
  EXPECT_EQ(fuel->GetSfGehalt(sCC), 5);

  fuel->SetSfContent(sCW, 100);
  EXPECT_EQ(fuel->GetSfGehalt(sCC), 0);
  EXPECT_EQ(fuel->CorFactorWf(), 0.01);
  EXPECT_EQ(fuel->CorFactorWaf(), 0.01);
  EXPECT_LT(fuel->GetHu(), 0);  // only the evaporation of the water
  EXPECT_TRUE(std::isnan(fuel->ESpezGewichtLHV()));
  EXPECT_TRUE(std::isnan(fuel->BrEFCO2()));
  EXPECT_TRUE(std::isnan(fuel->VolCO2()));
  EXPECT_TRUE(std::isnan(fuel->RohSO2()));
}

// SetHmContent does not move carbon, so 0.5 % mercury makes the sum 100.5 and Check flags it.
// UpdateCGehalt settles the sum, 72 - 0.5 = 71.5, and returns whether carbon changed, hence false
// the second time. Code that sets metals has to call it afterwards.
TEST(FBrennstoff, HeavyMetalsLeaveCarbonToTheCaller) {
  TFuelEnv env;
  auto coal = NewFuel(kHardCoal);
  const double carbon = coal->GetSfGehalt(sCC);
  coal->SetHmContent(TContentHeavyMetal::hmHg, 0.5);
  EXPECT_EQ(coal->GetSfGehalt(sCC), carbon);
  EXPECT_FALSE(coal->SumOK());
  EXPECT_TRUE(HasFlag(coal->Check(), TCheckFlag::WrongStoichiometry));
  EXPECT_TRUE(coal->UpdateCGehalt());
  EXPECT_DOUBLE_EQ(coal->GetSfGehalt(sCC), 71.5);
  EXPECT_TRUE(coal->SumOK());
  EXPECT_FALSE(coal->UpdateCGehalt());
  EXPECT_DOUBLE_EQ(coal->GetRohHm(TContentHeavyMetal::hmHg), 5000 / coal->Abgas());
}

TEST(FBrennstoff, RecordRoundTrip) {
  TFuelEnv env;
  auto oil = NewFuel(Fuel({{sCH, 13}, {sCS, 0.2}, {sCW, 0.1}}), "Heizöl");
  oil->SetHmContent(TContentHeavyMetal::hmNi, 0.001);
  oil->UpdateCGehalt();
  oil->SetDensity(0.85);
  oil->SetIsLiquid(true);
  oil->SetEditState(TEditState::es_waf);
  oil->SetHu(42.5);
  auto back = producttest::RoundTrip(*oil);
  EXPECT_EQ(back->Composition().Content, oil->Composition().Content);
  EXPECT_EQ(back->Composition().HeavyMetals, oil->Composition().HeavyMetals);
  EXPECT_EQ(back->Density(), 0.85);
  EXPECT_TRUE(back->IsLiquid());
  EXPECT_EQ(back->EditState(), TEditState::es_waf);
  // Compared with the value the oil holds and not with 42.5, as SetHu may move an entry to the 3 %
  // bound.
  EXPECT_EQ(back->GetHu(), oil->GetHu());
  EXPECT_EQ(back->GetHo(), oil->GetHo());
  EXPECT_EQ(back->CorFactorWf(), oil->CorFactorWf());
}

// The record of a version-`version` file holding the hard coal, named as given.
std::string OldFuelRecord(int version, const std::string& name, const std::string& engName,
                          std::uint8_t editState = 1) {
  // Every layout starts with the common part and the nine contents. Versions 200 to 233 add eleven
  // Doubles that the loader drops; 234 and later have eleven heavy metals, the density and the
  // liquid flag instead, and those above 240 a basis byte as well. The filler 99 would show up as
  // a metal content if it were read as one.
  TQ6MemoryBinaryWriter w;
  WriteFuelRecordAt(w, version, name, engName, 28.61504, 29.82754);
  for (double content : kHardCoal.Content) w.WriteDouble(content);
  if (version >= 200 && version <= 233)
    for (int i = 0; i < 11; ++i) w.WriteDouble(99);  // old values, dropped
  if (version >= 234) {
    for (int i = 0; i < 11; ++i) w.WriteDouble(i == 2 ? 0.0001 : 0);  // mercury
    w.WriteDouble(0.9);
    w.WriteBoolean(true);
  }
  if (version > 240) w.WriteByte(editState);
  return w.Data();
}

TEST(FBrennstoff, OlderLayouts) {
  struct Case {
    int Version;
    const char* Name;
    const char* EngName;
    bool Liquid;
    double Mercury, Density;
    TEditState Basis;
  };
  // The versions sit on both sides of each layout change: 199 and 200, 233 and 234, 240 and 241.
  // From 234 on the stored flag decides, so even Steinkohle is liquid there; before that the names
  // decide, and mercury, density and basis fall back to 0, 1 and es_ar.
  const Case cases[] = {
      {243, "Steinkohle", "Hard coal", true, 0.0001, 0.9, TEditState::es_wf},
      {241, "Steinkohle", "Hard coal", true, 0.0001, 0.9, TEditState::es_wf},
      {240, "Steinkohle", "Hard coal", true, 0.0001, 0.9, TEditState::es_ar},
      {234, "Steinkohle", "Hard coal", true, 0.0001, 0.9, TEditState::es_ar},
      {233, "Heizöl EL", "Fuel oil", true, 0, 1, TEditState::es_ar},
      {233, "Steinkohle", "Hard coal", false, 0, 1, TEditState::es_ar},
      {233, "Ottokraftstoff", "Gasoline", true, 0, 1, TEditState::es_ar},
      {233, "Diesel", "Diesel", true, 0, 1, TEditState::es_ar},
      {200, "Benzin", "Petrol", true, 0, 1, TEditState::es_ar},
      {199, "Braunkohle", "Lignite", false, 0, 1, TEditState::es_ar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Version) + " " + c.Name);
    TFuelEnv env;
    UseLowerHeatingValue(true);
    bool consumed = false;
    auto fuel = producttest::LoadAt<TFBrennstoff>(OldFuelRecord(c.Version, c.Name, c.EngName),
                                            static_cast<std::int16_t>(c.Version), &consumed);
    // Checking values alone would miss a reader that stops before the end of the record.
    EXPECT_TRUE(consumed);
    // Carbon is taken as stored and not worked out again, even where 0.0001 % mercury lifts the
    // sum slightly above 100.
    EXPECT_EQ(fuel->Composition().Content, kHardCoal.Content);
    EXPECT_EQ(fuel->IsLiquid(), c.Liquid);
    EXPECT_EQ(fuel->GetHmContent(TContentHeavyMetal::hmHg), c.Mercury);
    EXPECT_EQ(fuel->Density(), c.Density);
    EXPECT_EQ(fuel->EditState(), c.Basis);
    EXPECT_DOUBLE_EQ(fuel->CorFactorWf(), 0.92);
    EXPECT_EQ(fuel->GetHu(), 28.61504);  // within 3 % of the formula: kept
    EXPECT_DOUBLE_EQ(fuel->GetHo(), 29.82754);
    EXPECT_DOUBLE_EQ(fuel->ESpezGewichtLHV(), 1 / 28.61504);
  }
}

// OldFuelRecord writes the byte unchecked, so 3 reaches the loader, which has to refuse it and not
// cast it to TEditState.
TEST(FBrennstoff, BasisOutsideItsEnumerationIsRefused) {
  TFuelEnv env;
  try {
    producttest::LoadAt<TFBrennstoff>(OldFuelRecord(243, "Steinkohle", "Hard coal", 3), 243);
    FAIL();
  } catch (const EQ6Error& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("test.prd"), std::string::npos) << text;
    EXPECT_NE(text.find("basis 3"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace lirvo
