// The combustion calculation on fuels of known composition: flue-gas volume
// at the reference O2, raw and clean gas, removal by treatment stages with
// their residues and sorbent, and the emission factors, each checked
// against numbers worked out by hand.
#include "processes/combustion.h"

#include "conversion_test_support.h"
#include "core/errors.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "refdata/balance_products.h"
#include "refdata/gas_fuels.h"
#include "refdata/solid_liquid_fuels.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using conversiontest::TConvEnv;

/// A fuel whose composition answers are set by the test: flue gas 10 and
/// air 9 Nm³ per kg, 25 MJ/kg lower and 27 upper heating value, 1000 mg SO2
/// and 500 mg fly ash per Nm³ of stoichiometric flue gas, 15 vol-% CO2.
class TKnownFuel : public TBrennstoff {
 public:
  double Abgas() const override { return A; }
  double Luft() const override { return L; }
  double GetHu() const override { return Hu; }
  double GetHo() const override { return Ho; }
  double VolCO2() const override { return 15; }
  double RohSO2() const override { return SO2; }
  double RohHCl() const override { return 0; }
  double RohHF() const override { return 0; }
  double RohFly() const override { return Fly; }
  double RohCO2() const override { return 0; }
  double BrEFCO2() const override { return 90000; }
  double BrEFSO2() const override { return 400; }
  double BrEFHCl() const override { return 0; }
  double BrEFHF() const override { return 0; }
  double A = 10, L = 9, Hu = 25, Ho = 27, SO2 = 1000, Fly = 500;
};

class TCombustionEnv : public TConvEnv {
 public:
  TCombustionEnv() {
    RegisterCombustionClasses();
    RegisterMixerClasses();
  }
  TKnownFuel& Fuel(const std::string& name) {
    auto fuel = std::make_unique<TKnownFuel>();
    fuel->FinishCreation();
    fuel->SetDomName(name);
    fuel->SetEngName(name);
    fuel->SetGUID(realtest::ProductGUID(++FFuels));
    return static_cast<TKnownFuel&>(AddProduct(std::move(fuel)));
  }
  /// A plant of efficiency 0.4 burning `fuel`.
  TVerbrennung& Plant(TBrennstoff& fuel) {
    auto& plant = AddKind<TVerbrennung>("Kessel");
    plant.InitValues();
    plant.SetEta(0.4);
    plant.SetInputProduct(&fuel);
    return plant;
  }
  /// A treatment stage with `removal` for SO2 and dust, sorbent from `source`.
  TFilter& Stage(const std::string& name, double so2, double dust, double nox, TProzess* source) {
    auto& stage = AddKind<TFilter>(name);
    stage.SetFilterAF(1, so2);
    stage.SetFilterAF(5, dust);
    stage.SetFilterAF(2, nox);
    stage.SetStoechiometry(2);
    stage.SetSorbensSource(source);
    return stage;
  }
  /// A sorbent supplier of a material of molarity 50.
  TProzess& Lime() {
    auto& lime = dynamic_cast<TMaterial&>(Material("Kalkstein"));
    lime.SetMol(50);
    return Add("Steinbruch", &lime);
  }

 private:
  std::uint8_t FFuels = 200;
};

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
  auto& coal = env.Fuel("Steinkohle");
  auto& lignite = env.Fuel("Braunkohle");
  lignite.SO2 = 3000;
  auto& mixer = env.AddKind<TFuelMixer>("Brennstoffe");
  mixer.AddEingang(&env.Add("Zeche", &coal), nullptr, 1);
  mixer.AddEingang(&env.Add("Tagebau", &lignite), nullptr, 1);
  auto& plant = env.AddKind<TVerbrennung>("Kessel");
  plant.InitValues();
  plant.SetEta(0.4);
  plant.SetInputProcess(&mixer);
  plant.SetFilter(1, &env.Stage("Entschwefelung", 0.5, 0, 0, &env.Lime()));
  plant.VerbrennungsRechnung();
  ASSERT_EQ(plant.GetCountFuels(), 2);
  EXPECT_DOUBLE_EQ(plant.GetFuelShare(1), 0.5);
  const double q = 2.0 / 50;
  // Each fuel's removed SO2, not only the last one's: 500 and 1500 mg/Nm³.
  const double mol = 2000 * (500 + 1500) / 64.0628;
  EXPECT_NEAR(plant.SorbensConsum(1), q * mol, 1e-9 * mol);
  EXPECT_NEAR(plant.TRealProzess::GetEF(36), (0.0400311 + q) * mol, 1e-9 * mol);
  EXPECT_NEAR(plant.GetEF(1), 0.5 * (0.5 * 1000 + 0.5 * 3000), 1e-9);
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

}  // namespace
}  // namespace lirvo
