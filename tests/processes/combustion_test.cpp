// The combustion calculation on fuels of known composition: flue-gas volume
// at the reference O2, raw and clean gas, removal by treatment stages with
// their residues and sorbent, and the emission factors, each checked
// against numbers worked out by hand.
#include "processes/combustion.h"

#include "combustion_test_support.h"
#include "core/errors.h"
#include "core/model_test_support.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "refdata/balance_products.h"
#include "refdata/factor_sets.h"
#include "refdata/gas_fuels.h"
#include "refdata/solid_liquid_fuels.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using combustiontest::TCombustionEnv;
using combustiontest::TKnownFuel;
using modeltest::Headless;

TEST(Combustion, OneFuelWithoutStagesEmitsItsRawGas) {
  TCombustionEnv env;
  auto& fuel = env.Fuel("Steinkohle");
  auto& plant = env.Plant(fuel);
  plant.VerbrennungsRechnung();
  ASSERT_EQ(plant.GetCountFuels(), 1);
  // O2 reference 0: λ = 1, flue gas 10 Nm³/kg over 25 MJ/kg, no dilution.
  EXPECT_DOUBLE_EQ(plant.SpAgO2LHV(1), 0.4);
  EXPECT_DOUBLE_EQ(plant.Verduennung(1), 1);
  EXPECT_DOUBLE_EQ(plant.GetAKFuel(1, 1), plant.GetRGFuel(1, 1));
  // 1000 mg/Nm³ × 0.4 Nm³/MJ / 0.4 = 1000 kg per TJ of output.
  EXPECT_DOUBLE_EQ(plant.GetEF(1), 1000);
  EXPECT_DOUBLE_EQ(plant.GetEF(5), 500);  // fly ash, no other dust
  EXPECT_EQ(plant.TRealProzess::GetEF(35), 0) << "no ash without capture or stage";
  // Fossil CO2: 90000 kg/TJ of fuel / 0.4.
  EXPECT_NEAR(plant.GetEF(12), 90000 / 0.4, 1e-9 * 90000 / 0.4);
}

TEST(Combustion, NaturalGasEmitsTheCO2OfItsCarbon) {
  TCombustionEnv env;
  RegisterFuelClasses();
  auto gas = std::make_unique<TGas>();
  gas->FinishCreation();
  gas->SetDomName("Erdgas");
  for (std::size_t i = 0; i < kGasContentCount; ++i) gas->SetGasContent(static_cast<TContentGas>(i), 0);
  gas->SetGasContent(TContentGas::gcCH4, 90);
  gas->SetGasContent(TContentGas::gcC2H6, 5);
  gas->SetGasContent(TContentGas::gcN2, 5);
  auto& plant = env.Plant(dynamic_cast<TGas&>(env.AddProduct(std::move(gas))));
  plant.VerbrennungsRechnung();
  // One Nm³ of the gas holds 0.90 × 1 + 0.05 × 2 = 1 Nm³ of carbon, which
  // burns to 1 Nm³ of CO2 of 1.9770867026055705 kg; the lower heating value
  // is 90 × 0.35885 + 5 × 0.64349 = 35.51395 MJ/Nm³.
  const double perTJFuel = 1.0 * 1.9770867026055705 / 35.51395 * 1e6;
  EXPECT_NEAR(plant.GetEF(12), perTJFuel / 0.4, 1e-9 * perTJFuel / 0.4);
}

TEST(Combustion, ReferenceOxygenDilutesTheRawGas) {
  TCombustionEnv env;
  auto& plant = env.Plant(env.Fuel("Steinkohle"));
  plant.SetBezO2(6);
  plant.VerbrennungsRechnung();
  // λ = 10/9 × 6/15 + 1; V = 10 + 9 (λ − 1) = 14 Nm³/kg; 14 / 25 = 0.56.
  EXPECT_DOUBLE_EQ(plant.SpAgO2LHV(1), 0.56);
  EXPECT_DOUBLE_EQ(plant.Verduennung(1), 0.4 / 0.56);
  EXPECT_DOUBLE_EQ(plant.GetRGFuel(1, 1), 1000 * 0.4 / 0.56);
  // The mass of SO2 per unit of output does not depend on the reference.
  EXPECT_DOUBLE_EQ(plant.GetEF(1), 1000);
}

TEST(Combustion, TwoStagesRemoveInTurnAndLeaveResidueSorbentAndAsh) {
  TCombustionEnv env;
  auto& plant = env.Plant(env.Fuel("Steinkohle"));
  TProzess& lime = env.Lime();
  plant.SetFilter(1, &env.Stage("Entschwefelung", 0.5, 0.9, 0, &lime));
  plant.SetFilter(2, &env.Stage("Wäscher", 0.8, 0, 0.5, &lime));
  plant.SetRGFuel(2, 0, 200);
  plant.VerbrennungsRechnung();
  EXPECT_DOUBLE_EQ(plant.GetAF(1), 0.9);
  EXPECT_NEAR(plant.GetEF(1), 100, 1e-9);  // a tenth of 1000 leaves
  EXPECT_NEAR(plant.GetEF(2), 100, 1e-9);  // half of 200 mg NOx
  // Removed SO2 per TJ of output, in mol: 2000 × r × 0.4 / 64.0628 / 0.4,
  // r = 500 then 400 mg/Nm³; residue (c + q) per mol, q = 2 / 50.
  const double q = 2.0 / 50;
  const double mol1 = 2000 * 500 / 64.0628, mol2 = 2000 * 400 / 64.0628;
  EXPECT_NEAR(plant.TRealProzess::GetEF(36), (0.0400311 + q) * (mol1 + mol2), 1e-9 * mol1);
  // NOx adds sorbent but no residue: 4000 × 100 / 46.0055 mol.
  const double molNOx = 4000 * 100 / 46.0055;
  EXPECT_NEAR(plant.SorbensConsum(1), q * mol1, 1e-9 * mol1);
  EXPECT_NEAR(plant.SorbensConsum(2), q * (mol2 + molNOx), 1e-9 * mol2);
  // Nine tenths of the fly ash go to the ash: 450 mg/Nm³ × 0.4 / 0.4.
  EXPECT_NEAR(plant.TRealProzess::GetEF(35), 450, 1e-9);
  EXPECT_NEAR(plant.GetEF(5), 50, 1e-9);
}

TEST(Combustion, SorbentOfAStageIsSummedOverEveryFuel) {
  TCombustionEnv env;
  auto& mixer = env.CoalAndLigniteMixer();
  auto& plant = env.AddKind<TVerbrennung>("Kessel");
  plant.InitValues();
  plant.SetEta(0.4);
  plant.SetInputProcess(&mixer);
  plant.SetFilter(1, &env.Stage("Entschwefelung", 0.5, 0, 0, &env.Lime()));
  plant.VerbrennungsRechnung();
  ASSERT_EQ(plant.GetCountFuels(), 2);
  EXPECT_DOUBLE_EQ(plant.GetFuelShare(1), 0.5);
  const double q = 2.0 / 50;
  // Each fuel's removed SO2, not only the last one's: 500 and 1500 mg/Nm³,
  // each in half of the flue gas: 2000 × (0.5 × 500 + 0.5 × 1500) mg/Nm³ ×
  // 0.4 Nm³/MJ / 64.0628 / 0.4 mol per TJ of output.
  const double mol = 2000 * (0.5 * 500 + 0.5 * 1500) / 64.0628;
  EXPECT_NEAR(plant.SorbensConsum(1), q * mol, 1e-9 * mol);
  EXPECT_NEAR(plant.TRealProzess::GetEF(36), (0.0400311 + q) * mol, 1e-9 * mol);
  EXPECT_NEAR(plant.GetEF(1), 0.5 * (0.5 * 1000 + 0.5 * 3000), 1e-9);
}

/// The fuels a plant of several slots may burn, at 25 MJ/kg and an O2
/// reference of 0, so that the flue gas is Abgas / 25 Nm³/MJ: coal of 0.4,
/// coal of 0.36 (both 1000 mg SO2 and 500 mg fly ash per Nm³) and gas of
/// 0.28 Nm³/MJ without SO2 or ash.
enum TSlotFuel : std::uint8_t { sfCoal, sfCoal036, sfGas028 };

/// A plant of efficiency 0.4 burning `slots` in equal shares: one fuel from
/// its mine, several through a fuel mixer with one mine per slot (a fuel may
/// fill several slots).
TVerbrennung& PlantOfSlots(TCombustionEnv& env, const std::vector<TSlotFuel>& slots) {
  struct TData {
    double FlueGas, SO2, Fly;
  };
  static constexpr TData kData[] = {{10, 1000, 500}, {9, 1000, 500}, {7, 0, 0}};
  std::array<TKnownFuel*, std::size(kData)> fuels{};
  const auto fuelOf = [&](TSlotFuel kind) -> TKnownFuel& {
    TKnownFuel*& fuel = fuels[kind];
    if (fuel) return *fuel;
    fuel = &env.Fuel("Brennstoff " + std::to_string(kind));
    fuel->A = kData[kind].FlueGas;
    fuel->SO2 = kData[kind].SO2;
    fuel->Fly = kData[kind].Fly;
    return *fuel;
  };
  if (slots.size() == 1) return env.Plant(fuelOf(slots[0]));
  auto& mixer = env.AddKind<TFuelMixer>("Brennstoffe");
  for (std::size_t i = 0; i < slots.size(); ++i)
    mixer.AddEingang(&env.Add("Zeche " + std::to_string(i + 1), &fuelOf(slots[i])), nullptr, 1);
  auto& plant = env.AddKind<TVerbrennung>("Kessel");
  plant.InitValues();
  plant.SetEta(0.4);
  plant.SetInputProcess(&mixer);
  return plant;
}

TEST(Combustion, StagesCountEachFuelByItsShareAndRemoveTheSharedGasOnce) {
  // Stage 1 takes half the SO2 and 90 % of the dust, stage 2 80 % of the
  // SO2 left and half the NOx; both draw lime (q = 2 / 50 per mol). Raw NOx
  // 200 and other dust 100 mg/Nm³ for every fuel; η 0.4.
  struct TRow {
    const char* Name;
    std::vector<TSlotFuel> Slots;
    double Residue, Ash, Sorbent1, Sorbent2, NOx;
  };
  const double c = 0.0400311, q = 2.0 / 50;
  // One coal: SO2 500 then 400 mg/Nm³ removed, 2000 × r × 0.4 / 64.0628 /
  // 0.4 mol per TJ of output; NOx 100 removed, 4000 × 100 / 46.0055 mol;
  // ash 90 of the other dust and 450 of the fly ash, (90 + 450) × 0.4 / 0.4.
  const double coalSO2 = 2000 * 500 / 64.0628, coalSO2Second = 2000 * 400 / 64.0628;
  const double coalNOx = 4000 * 100 / 46.0055;
  const double coalResidue = (c + q) * (coalSO2 + coalSO2Second);
  const double coalSorbent2 = q * (coalSO2Second + coalNOx);
  // Coal of 0.36 and gas of 0.28 Nm³/MJ half each: the coal's SO2 is in
  // 0.5 × 0.36 = 0.18 Nm³ per MJ of the mix, the NOx and other dust in
  // 0.5 × 0.36 + 0.5 × 0.28 = 0.32; ash (90 × 0.32 + 450 × 0.18) / 0.4 =
  // 274.5; NOx 0.5 × 200 × 0.32 / 0.4 = 80 kg/TJ leave.
  const double mixSO2 = 2000 * 500 * 0.18 / 64.0628 / 0.4, mixSO2Second = 2000 * 400 * 0.18 / 64.0628 / 0.4;
  const double mixNOx = 4000 * 100 * 0.32 / 46.0055 / 0.4;
  const std::vector<TRow> rows{
      {"one coal", {sfCoal}, coalResidue, 540, q * coalSO2, coalSorbent2, 100},
      {"the same coal as two halves", {sfCoal, sfCoal}, coalResidue, 540, q * coalSO2, coalSorbent2, 100},
      {"the same coal as three thirds", {sfCoal, sfCoal, sfCoal}, coalResidue, 540, q * coalSO2, coalSorbent2, 100},
      {"coal and gas half each", {sfCoal036, sfGas028}, (c + q) * (mixSO2 + mixSO2Second), 274.5, q * mixSO2,
       q * (mixSO2Second + mixNOx), 80},
  };
  std::vector<double> oneCoal;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TCombustionEnv env;
    TVerbrennung& plant = PlantOfSlots(env, row.Slots);
    TProzess& lime = env.Lime();
    plant.SetFilter(1, &env.Stage("Entschwefelung", 0.5, 0.9, 0, &lime));
    plant.SetFilter(2, &env.Stage("Wäscher", 0.8, 0, 0.5, &lime));
    plant.SetRGFuel(2, 0, 200);
    plant.SetRGFuel(11, 0, 100);
    plant.VerbrennungsRechnung();
    ASSERT_EQ(plant.GetCountFuels(), static_cast<int>(row.Slots.size()));
    EXPECT_NEAR(plant.TRealProzess::GetEF(36), row.Residue, 1e-9 * row.Residue);
    EXPECT_NEAR(plant.TRealProzess::GetEF(35), row.Ash, 1e-9 * row.Ash);
    EXPECT_NEAR(plant.SorbensConsum(1), row.Sorbent1, 1e-9 * row.Sorbent1);
    EXPECT_NEAR(plant.SorbensConsum(2), row.Sorbent2, 1e-9 * row.Sorbent2);
    EXPECT_NEAR(plant.GetEF(2), row.NOx, 1e-9 * row.NOx);
    // However the coal is split into slots, every factor is the one coal's.
    if (row.Slots.front() != sfCoal) continue;
    std::vector<double> factors;
    for (int ei = -3; ei <= 45; ++ei) factors.push_back(plant.GetEF(static_cast<TEI_All>(ei)));
    if (oneCoal.empty()) oneCoal = factors;
    for (std::size_t i = 0; i < factors.size(); ++i)
      EXPECT_NEAR(factors[i], oneCoal[i], 1e-12 * std::fabs(oneCoal[i])) << "emission " << static_cast<int>(i) - 3;
  }
}

TEST(Combustion, AFactorEnteredOnAMixReadsBack) {
  // DeNOx stage of 75 %, inherent NOx capture 20 %, η 0.4; the raw gas is
  // x × 0.4 / (flue gas of the mix × release). One coal of 0.4 Nm³/MJ, NOx
  // 100 kg/TJ: 100 × 0.4 / (0.4 × 0.8 × 0.25) = 500 mg/Nm³. Coal of 0.36 and
  // gas of 0.28 half each burn 0.32 Nm³/MJ: NOx 100 × 0.4 / (0.32 × 0.2) =
  // 625, CH4 10 kg/TJ (nothing captured) 10 × 0.4 / 0.32 = 12.5.
  struct TRow {
    const char* Name;
    std::vector<TSlotFuel> Slots;
    int Index;
    double Factor, RawGas;
  };
  const std::vector<TRow> rows{
      {"one coal, NOx", {sfCoal}, 2, 100, 500},
      {"coal and gas, NOx", {sfCoal036, sfGas028}, 2, 100, 625},
      {"coal and gas, CH4", {sfCoal036, sfGas028}, 13, 10, 12.5},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TCombustionEnv env;
    TVerbrennung& plant = PlantOfSlots(env, row.Slots);
    plant.SetFilter(1, &env.Stage("DeNOx", 0, 0, 0.75, nullptr));
    plant.SetIC(2, 0.2);
    plant.VerbrennungsRechnung();
    plant.SetEF(row.Index, row.Factor);
    EXPECT_NEAR(plant.GetRGFuel(row.Index, 0), row.RawGas, 1e-9 * row.RawGas);
    EXPECT_NEAR(plant.GetEF(static_cast<TEI_All>(row.Index)), row.Factor, 1e-9 * row.Factor);
  }
}

TEST(Combustion, StageEnergyIsCountedOnce) {
  TCombustionEnv env;
  auto& plant = env.Plant(env.Fuel("Steinkohle"));
  plant.SetLeistung(100);  // MW
  auto& stage = env.Stage("Entstauber", 0, 0.9, 0, nullptr);
  stage.SetSpecConsum(1e-8);
  plant.SetFilter(1, &stage);
  plant.VerbrennungsRechnung();
  // Flue gas 100 MW × 0.4 Nm³/MJ × 3600 / 0.4 = 360000 Nm³/h, times 1e-8 TJ
  // per Nm³ = 0.0036 TJ/h of a plant output of 0.36 TJ/h: 1 % comes off.
  EXPECT_NEAR(plant.GetNetEta(), 0.4 * 0.99, 1e-12);
  plant.SetFilterEnergy(1);  // an auxiliary input feeds the stage instead
  plant.VerbrennungsRechnung();
  EXPECT_DOUBLE_EQ(plant.GetNetEta(), 0.4);
}

TEST(Combustion, AnEnteredFactorDerivesTheRawGasOrIsRefused) {
  TCombustionEnv env;
  auto& plant = env.Plant(env.Fuel("Steinkohle"));
  plant.SetFilter(1, &env.Stage("DeNOx", 0, 0, 0.75, nullptr));
  plant.SetIC(2, 0.2);
  plant.VerbrennungsRechnung();
  // NOx: RG = 60 / 0.4 × 0.4 / ((1 − 0.2) × (1 − 0.75)) = 300 mg/Nm³,
  // which gives back the 60 entered.
  plant.SetEF(2, 60);
  EXPECT_NEAR(plant.GetRGFuel(2, 0), 300, 1e-9);
  EXPECT_NEAR(plant.GetEF(2), 60, 1e-9);
  const double so2 = plant.GetEF(1);
  plant.SetEF(1, 5);
  EXPECT_EQ(plant.GetEF(1), so2) << "SO2 follows from the fuel";
  try {
    plant.SetEF(0, 1);
    ADD_FAILURE() << "no error";
  } catch (const EQ6InternalError& e) {
    EXPECT_NE(std::string(e.what()).find("(TVerbrennung.SetEF)"), std::string::npos) << e.what();
  }
  EXPECT_THROW(plant.SetEF(-1, 1), EQ6InternalError);
  EXPECT_THROW(plant.SetEF(11, 1), ERangeError) << "other dust is refused by the real process";
}

// A factor that no raw gas gives is refused, naming the plant, the emission
// and why, and nothing is stored: a fuel mixer whose amounts sum to 0 leaves
// the plant no flue gas to take it from, a stage that removes all NOx leaves
// none to emit. A factor of 0 needs no raw gas and is taken. Filled in, the
// amounts give the plant its flue gas back, and a factor reads back.
TEST(Combustion, AFactorNoRawGasGivesIsRefusedAndNothingIsStored) {
  struct TCase {
    const char* Name;
    bool EmptyMix;
    double NOxRemoval;
    const char* Why;
  } const cases[] = {
      {"a mixer of amounts summing to 0", true, 0.75, "ergeben kein Abgas"},
      {"a stage removing all NOx", false, 1, "vollständig zurück"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCombustionEnv env;
    TVerbrennung& plant = PlantOfSlots(env, {sfCoal036, sfGas028});
    plant.SetDomName("Kessel");  // the initial values leave it none
    plant.SetFilter(1, &env.Stage("DeNOx", 0, 0, c.NOxRemoval, nullptr));
    plant.SetRGFuel(eiNOx, 0, 200);
    auto& mixer = dynamic_cast<TFuelMixer&>(*plant.GetInputProcess());
    if (c.EmptyMix) {
      mixer.SetProzentBezug(false);
      mixer.SetInputValue(0, 0);
      mixer.SetInputValue(1, 0);
    }
    plant.VerbrennungsRechnung();
    const double stored = plant.TRealProzess::GetEF(eiNOx);
    try {
      plant.SetEF(eiNOx, 100);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidValue& e) {
      const std::string text = e.what();
      for (const std::string& part : {std::string("Kessel"), GetEmissionName(eiNOx), std::string(c.Why)})
        EXPECT_NE(text.find(part), std::string::npos) << text;
    }
    EXPECT_EQ(plant.UserRawGasValue(eiNOx), 200);
    EXPECT_EQ(plant.TRealProzess::GetEF(eiNOx), stored);
    plant.SetEF(eiNOx, 0);
    EXPECT_EQ(plant.UserRawGasValue(eiNOx), 0);
    if (!c.EmptyMix) continue;
    mixer.SetInputValue(0, 30);
    mixer.SetInputValue(1, 70);
    plant.VerbrennungsRechnung();
    plant.SetEF(eiNOx, 100);
    EXPECT_NEAR(plant.GetEF(eiNOx), 100, 1e-9);
  }
}

// The reference O2 content lies below 21 %: at 21 the flue gas would be air
// alone, diluted without end. 21, more, less than 0 or no number is refused,
// naming the plant and the field, and the content stays. At 20.9:
// λ = 10/9 × 20.9 / 0.1 + 1, V = 10 + 9 (λ − 1) = 2 100 Nm³/kg, 84 Nm³/MJ.
TEST(Combustion, AReferenceOxygenOfAirOrOutsideIsRefused) {
  TCombustionEnv env;
  auto& plant = env.Plant(env.Fuel("Steinkohle"));
  plant.SetDomName("Kessel");  // the initial values leave it none
  plant.SetBezO2(6);
  plant.VerbrennungsRechnung();
  for (const double bad : {21.0, 25.0, -1.0, std::numeric_limits<double>::quiet_NaN(), HUGE_VAL}) {
    SCOPED_TRACE(bad);
    try {
      plant.SetBezO2(bad);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidValue& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find("Kessel"), std::string::npos) << text;
      EXPECT_NE(text.find("O2-Gehalt"), std::string::npos) << text;
    }
    EXPECT_EQ(plant.BezO2(), 6);
  }
  plant.SetBezO2(20.9);
  plant.VerbrennungsRechnung();
  EXPECT_NEAR(plant.SpAgO2LHV(1), 84, 1e-9);
  EXPECT_DOUBLE_EQ(plant.GetEF(eiSO2), 1000);
}

TEST(Combustion, StackDilutionStepsAtItsHeights) {
  struct TRow {
    double Height, Average, Peak;
  };
  for (const TRow& row : std::vector<TRow>{{14.99, 0.5, 2.5},
                                           {15, 0.3, 2.25},
                                           {24.99, 0.3, 2.25},
                                           {25, 0.05, 0.5},
                                           {75, 0.0025, 0.0375},
                                           {149.99, 0.0025, 0.0375},
                                           {150, 0.001, 0.02},
                                           {std::numeric_limits<double>::quiet_NaN(), 0.5, 2.5}}) {
    SCOPED_TRACE(row.Height);
    EXPECT_EQ(DilutionFactor(TDilution::Dil_LongRange, row.Height), row.Average);
    EXPECT_EQ(DilutionFactor(TDilution::Dil_ShortRange, row.Height), row.Peak);
  }
  TCombustionEnv env;
  auto& plant = env.Plant(env.Fuel("Steinkohle"));
  EXPECT_EQ(plant.StackHeight(), 10);
  EXPECT_EQ(plant.Dilution(TDilution::Dil_ShortRange, 0), 2.5);
  plant.SetLeistung(100);
  plant.VerbrennungsRechnung();
  // 1000 kg SO2 per TJ × 100 MW × 0.0036 TJ/h per MW.
  EXPECT_NEAR(plant.GetER(1, 1), 360, 1e-9);
}

TEST(Combustion, StageGenerationsWithinThePlantLife) {
  struct TRow {
    double PlantLife, StageLife;
    int Generations;
  };
  TCombustionEnv env;
  auto& plant = env.Plant(env.Fuel("Steinkohle"));
  EXPECT_EQ(plant.FilterGenerations(1), 1) << "no stage";
  auto& stage = env.Stage("Entschwefelung", 0.9, 0, 0, nullptr);
  plant.SetFilter(1, &stage);
  for (const TRow& row : std::vector<TRow>{{20, 10, 2}, {20, 20, 1}, {20, 5, 4}, {21, 10, 3}}) {
    SCOPED_TRACE(row.StageLife);
    plant.SetLebensdauer(row.PlantLife);
    stage.SetLebensdauer(row.StageLife);
    EXPECT_EQ(plant.FilterGenerations(1), row.Generations);
  }
  stage.SetLebensdauer(1e-300);
  EXPECT_THROW(plant.FilterGenerations(1), ERangeError);
}

TEST(Combustion, IndexesOutsideTheirRangesAreRefused) {
  TCombustionEnv env;
  auto& plant = env.Plant(env.Fuel("Steinkohle"));
  plant.SetIC(2, 1.5);
  EXPECT_EQ(plant.GetIC(2), 1);
  EXPECT_EQ(plant.GetIC(15), 0);
  EXPECT_THROW(plant.SetIC(15, 0.5), EQ6InternalError);
  for (int ei : {1, 3, 4, 5, 10, 12}) EXPECT_THROW(plant.SetRGFuel(ei, 0, 1), EQ6InternalError) << ei;
  EXPECT_THROW(plant.GetReleaseFactor(5), EQ6InternalError);
  EXPECT_THROW(plant.GetFilter(4), ERangeError);
  EXPECT_THROW(plant.GetFuel(11), ERangeError);
}

// ---- Demand push and cost ------------------------------------------------------------------

/// A plant of 100 MW fed by a mine, with a fuel of 0.3 Nm³ flue gas per MJ
/// (7.5 Nm³/kg over 25 MJ/kg at an O2 reference of 0) and two stages.
struct TPushPlant {
  explicit TPushPlant(TCombustionEnv& env)
      : Coal(env.Fuel("Steinkohle")),
        Mine(env.Add("Zeche", &Coal)),
        Lime(env.Lime()),
        Power(env.Add("Netz", &env.Electricity())),
        Plant(env.Plant(Coal)),
        Desulphurisation(env.Stage("Entschwefelung", 0.5, 0, 0, &Lime)),
        Dust(env.Stage("Entstauber", 0, 0.9, 0, nullptr)) {
    Coal.A = 7.5;
    Plant.SetInputProcess(&Mine);
    Plant.SetLeistung(100);
    Plant.SetFilter(1, &Desulphurisation);
    Plant.SetFilter(2, &Dust);
    Plant.SetAESource(1, &Power);
  }
  TKnownFuel& Coal;
  TProzess& Mine;
  TProzess& Lime;
  TProzess& Power;
  TVerbrennung& Plant;
  TFilter& Desulphurisation;
  TFilter& Dust;
};

TEST(CombustionPush, EveryStageReceivesTheTreatedFlueGasAndItsSupplierTheSorbent) {
  TCombustionEnv env;
  TPushPlant p(env);
  env.Calculate(1, p.Plant, 1);
  // 1 TJ × 0.3 Nm³/MJ × 1e6 MJ/TJ / 0.4 = 750 000 Nm³ for each stage.
  EXPECT_NEAR(p.Desulphurisation.GetUmsatz(1), 750000, 1e-6);
  EXPECT_NEAR(p.Dust.GetUmsatz(1), 750000, 1e-6);
  EXPECT_NEAR(p.Plant.NachfrageBei(&p.Dust, 1), 750000, 1e-6);
  EXPECT_DOUBLE_EQ(p.Mine.GetUmsatz(1), 2.5);
  // Removed SO2: half of 1000 mg/Nm³, 2000 × 500 × 0.3 / 64.0628 / 0.4 mol
  // per TJ of output, q = 2 / 50 of sorbent per mol.
  const double sorbent = 2.0 / 50 * 2000 * 500 * 0.3 / 64.0628 / 0.4;
  EXPECT_NEAR(p.Lime.GetUmsatz(1), sorbent, 1e-9 * sorbent);
  EXPECT_NEAR(p.Plant.NachfrageBei(&p.Lime, 1), sorbent, 1e-9 * sorbent);
  // The dust stage has no sorbent supplier: nothing else reaches the quarry.
  EXPECT_EQ(p.Power.GetUmsatz(1), 0) << "no stage uses energy";
}

TEST(CombustionPush, StageEnergyIsEitherDeductedOrDemandedNeverBoth) {
  struct TRow {
    int FilterEnergy;
    double NetEta, Power;
  };
  // Flue gas 750 000 Nm³ per TJ of fuel-side output at η 0.4, times 2e-8 TJ
  // per Nm³: 0.015 TJ of stage energy per TJ of output.
  for (const TRow& row : std::vector<TRow>{{0, 0.4 * (1 - 0.015), 0}, {1, 0.4, 0.015}}) {
    SCOPED_TRACE(row.FilterEnergy);
    TCombustionEnv env;
    TPushPlant p(env);
    p.Desulphurisation.SetSpecConsum(1e-8);
    p.Dust.SetSpecConsum(1e-8);
    p.Plant.SetFilterEnergy(row.FilterEnergy);
    env.Calculate(1, p.Plant, 1);
    EXPECT_NEAR(p.Plant.GetNetEta(), row.NetEta, 1e-15);
    EXPECT_NEAR(p.Mine.GetUmsatz(1), 1 / row.NetEta, 1e-12);
    EXPECT_NEAR(p.Power.GetUmsatz(1), row.Power, 1e-15);
    EXPECT_NEAR(p.Plant.NachfrageBei(&p.Power, 1), row.Power, 1e-15);
  }
}

TEST(CombustionPush, SorbentDemandOfSeveralFuelsIsTheSumOverTheFuels) {
  TCombustionEnv env;
  auto& mixer = env.CoalAndLigniteMixer();
  auto& plant = env.AddKind<TVerbrennung>("Kessel");
  plant.InitValues();
  plant.SetEta(0.4);
  plant.SetInputProcess(&mixer);
  TProzess& lime = env.Lime();
  plant.SetFilter(1, &env.Stage("Entschwefelung", 0.5, 0, 0, &lime));
  env.Calculate(1, plant, 1);
  // Half of 1000 and of 3000 mg/Nm³ removed, each fuel in half of the flue
  // gas, 0.4 Nm³/MJ, η 0.4, q = 2 / 50.
  const double sorbent = 2.0 / 50 * 2000 * (0.5 * 500 + 0.5 * 1500) / 64.0628;
  EXPECT_NEAR(lime.GetUmsatz(1), sorbent, 1e-9 * sorbent);
}

TEST(CombustionCost, EveryStageGenerationCountsItsDiscountedInvestment) {
  struct TRow {
    double Interest, StageLife;
    double FilterInvest;
  };
  // I = 50 per MW, η 0.4: b = 125 per MW of output; plant life 20 years.
  const double h10 = std::pow(1.05, -10), h5 = std::pow(1.05, -5);
  for (const TRow& row : std::vector<TRow>{{0, 10, 2 * 125},
                                           {0, 5, 4 * 125},
                                           {0, 20, 125},
                                           {0.05, 10, 125 * (1 + h10)},
                                           {0.05, 5, 125 * (1 + h5 + h5 * h5 + h5 * h5 * h5)}}) {
    SCOPED_TRACE(testing::Message() << row.Interest << " " << row.StageLife);
    TCombustionEnv env;
    if (row.Interest != 0) {
      auto set = std::make_unique<TCostFactor>();
      set->FinishCreation();
      set->SetInterestRate(row.Interest);
      static_cast<TCostFactor&>(env.Cost().AddObject(std::move(set))).SetSelected(true);
    }
    TPushPlant p(env);
    p.Desulphurisation.SetInvest(0, 30);
    p.Desulphurisation.SetInvest(1, 20);
    p.Desulphurisation.SetLebensdauer(row.StageLife);
    p.Desulphurisation.SetFixKosten(4);
    p.Desulphurisation.SetVarKosten(2);
    p.Plant.Update();
    const std::unique_ptr<TCost> r = p.Plant.GetCostData(5000, 100);
    EXPECT_NEAR(r->FilterInvest, row.FilterInvest, 1e-12 * row.FilterInvest);
    EXPECT_DOUBLE_EQ(r->FilterFixed, 4 / 0.4);
    EXPECT_DOUBLE_EQ(r->FilterVar, 2 / 0.4);
  }
}

// ---- Fuels, references and the check -------------------------------------------------------

TEST(CombustionFuels, ANewPlantBurnsWhatTheFirstFuelSupplierDelivers) {
  TCombustionEnv env;
  env.Add("Netz", &env.Electricity());
  auto& coal = env.Fuel("Steinkohle");
  TProzess& mine = env.Add("Zeche", &coal);
  auto& plant = env.AddKind<TVerbrennung>("Kessel");
  EXPECT_EQ(plant.GetInputProcess(), &mine);
  EXPECT_EQ(plant.GetFuel(1), &coal);
  EXPECT_EQ(plant.GetCountFuels(), 1);
  EXPECT_EQ(plant.GetFuelShare(1), 1);
}

// A new plant makes the first energy carrier that is no fuel; were its output
// a fuel, the plant itself would be the first fuel supplier it looks for and
// burn its own output.
TEST(CombustionFuels, ANewPlantMakesTheFirstCarrierThatIsNoFuelAndNeverFeedsItself) {
  struct TRow {
    const char* Case;
    bool Power, Heat, Mine;
    const char* Output;  // nullptr: none
  };
  for (const TRow& row : std::vector<TRow>{{"coal first, then electricity", true, false, false, "Strom"},
                                           {"coal first, then heat with mass", false, true, false, "Fernwärme"},
                                           {"heat before electricity", true, true, false, "Fernwärme"},
                                           {"only a fuel", false, false, false, nullptr},
                                           {"a mine of the fuel", true, false, true, "Strom"}}) {
    SCOPED_TRACE(row.Case);
    TCombustionEnv env;
    auto& coal = env.Fuel("Steinkohle");
    if (row.Heat) env.Carrier("Fernwärme", 1);
    if (row.Power) env.Electricity();
    TProzess* mine = row.Mine ? &env.Add("Zeche", &coal) : nullptr;
    auto& plant = env.AddKind<TVerbrennung>("Kessel");
    // Once more now that the plant is one of the project's processes.
    plant.InitValues();
    const TLirvoObject* output = plant.GetErzeugnis();
    if (row.Output) {
      ASSERT_NE(output, nullptr);
      EXPECT_EQ(output->GetName(), row.Output);
    } else {
      EXPECT_EQ(output, nullptr);
    }
    EXPECT_EQ(plant.FirstSelectableOutput(), output);
    EXPECT_NE(plant.GetInputProcess(), &plant);
    EXPECT_EQ(plant.GetInputProcess(), mine);
    EXPECT_EQ(plant.GetFuel(1), &coal);
    EXPECT_EQ(plant.GetCountFuels(), 1);
  }
}

TEST(CombustionFuels, WithoutAFuelAtTheInputTheFirstFuelOfTheProjectIsBurnt) {
  TCombustionEnv env;
  auto& coal = env.Fuel("Steinkohle");
  auto& plant = env.AddKind<TVerbrennung>("Kessel");
  plant.SetInputProcess(&env.Add("Netz", &env.Electricity()));
  plant.TEUmwandlung::SetInputProduct(nullptr);
  plant.VerbrennungsRechnung();
  EXPECT_EQ(plant.GetFuel(1), &coal);
  EXPECT_EQ(plant.EnergyInputLink()->GetLinkObject(), &coal) << "the input product follows";
  EXPECT_DOUBLE_EQ(plant.SpAgO2LHV(1), 0.4);
}

TEST(CombustionFuels, AFuelOfNoCollectionIsRefusedAndTheInputProductCleared) {
  TCombustionEnv env;
  auto& plant = env.Plant(env.Fuel("Steinkohle"));
  plant.SetInputProcess(nullptr);
  TKnownFuel stray;
  stray.FinishCreation();
  Headless().Clear();
  plant.SetInputProduct(&stray);
  const std::vector<std::string> texts = Headless().Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Bitte zunächst Brennstoff wählen");
  EXPECT_EQ(texts[1], "Cannot SetFuels " + plant.GetName()) << plant.DomName() << plant.EngName();
  EXPECT_EQ(plant.EnergyInputLink()->GetLinkObject(), nullptr);
}

TEST(CombustionFuels, CheckNamesAMissingStageEnergySupplierAndANetEfficiencyUsedUp) {
  struct TRow {
    const char* Case;
    int FilterEnergy;
    double SpecConsum;
    TCheckFlags Expected;
  };
  for (const TRow& row : std::vector<TRow>{
           {"fine", 0, 1e-8, 0},
           {"auxiliary input 1 has a supplier", 1, 1e-8, 0},
           {"auxiliary input 2 has none", 2, 1e-8, AsFlags(TCheckFlag::WrongFlueGasEnergyLink)},
           // 360 000 Nm³/h × 1e-6 TJ per Nm³ is ten times the output of 0.36 TJ/h.
           {"the stages use more than the plant makes", 0, 1e-6, AsFlags(TCheckFlag::WrongEfficiency)}}) {
    SCOPED_TRACE(row.Case);
    TCombustionEnv env;
    TPushPlant p(env);
    p.Coal.A = 10;
    p.Desulphurisation.SetSpecConsum(row.SpecConsum);
    p.Plant.SetFilterEnergy(row.FilterEnergy);
    // The owner and category the environment leaves unset are not the plant's to check.
    const TCheckFlags own = TCheckFlag::MissingProduct | TCheckFlag::WrongEfficiency | TCheckFlag::WrongFlueGasEnergyLink;
    EXPECT_EQ(p.Plant.Check() & own, row.Expected);
  }
}

TEST(CombustionFuels, StagesAndFuelsAreLinksThatChangeAndAreFound) {
  TCombustionEnv env;
  TPushPlant p(env);
  p.Plant.Update();
  TFilter& other = env.Stage("Wäscher", 0.9, 0, 0, nullptr);
  auto& lignite = env.Fuel("Braunkohle");
  EXPECT_TRUE(p.Plant.HasLinkTo(&p.Dust));
  EXPECT_TRUE(p.Plant.HasLinkTo(&p.Coal));
  EXPECT_FALSE(p.Plant.HasLinkTo(&other));
  EXPECT_FALSE(p.Plant.HasLinkTo(&lignite));

  EXPECT_EQ(p.Plant.Change(&p.Dust, &other), 1);
  EXPECT_EQ(p.Plant.GetFilter(2), &other);
  EXPECT_EQ(p.Plant.GetFilter(1), &p.Desulphurisation);
  EXPECT_FALSE(p.Plant.HasLinkTo(&p.Dust));
  // The fuel of slot 1 and the input product are both replaced.
  EXPECT_EQ(p.Plant.Change(&p.Coal, &lignite), 2);
  EXPECT_EQ(p.Plant.GetFuel(1), &lignite);
  EXPECT_TRUE(p.Plant.HasLinkTo(&lignite));
}

TEST(CombustionFuels, DeletingAnAuxiliaryInputKeepsTheStagesOnTheirEnergy) {
  struct TRow {
    int Deleted, FilterEnergy;
  };
  // The stages draw on input 3; deleting an earlier one moves it up, a later
  // one leaves it, and deleting input 3 itself leaves the output to feed them.
  for (const TRow& row : std::vector<TRow>{{1, 2}, {2, 2}, {3, 0}, {4, 3}}) {
    SCOPED_TRACE(row.Deleted);
    TCombustionEnv env;
    TPushPlant p(env);
    for (int i = 2; i <= 4; ++i) p.Plant.SetAESource(i, &p.Power);
    p.Plant.SetFilterEnergy(3);
    p.Plant.DeleteAE(row.Deleted);
    EXPECT_EQ(p.Plant.FilterEnergy(), row.FilterEnergy);
  }
}

}  // namespace
}  // namespace lirvo
