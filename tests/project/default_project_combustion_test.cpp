// The hard coal and lignite power plants of the default project burn their
// coal in combustions with three flue-gas treatment stages: their SO2 and NOx
// after treatment, the gypsum of the scrubber and the limestone it draws from
// the quarry, worked out by hand from the coal's flue gas, air demand and
// heating value and from the stages' data.
#include "core/owners.h"
#include "processes/combustion.h"
#include "processes/filter.h"
#include "project/balance.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "project/scenario.h"
#include "project_test_support.h"
#include "refdata/balance_products.h"
#include "refdata/emission_catalogue.h"
#include "refdata/energy_carriers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using projtest::DefaultProjectFile;
using projtest::Named;
using projtest::TProjectEnv;
namespace fs = std::filesystem;

TLirvoCollection& Collection(TCollectionSlot slot) { return *CurrentProject().Collection(slot); }

TVerbrennung& Plant(const std::string& engName) { return Named<TVerbrennung>(TCollectionSlot::Processes, engName); }

class DefaultProjectCombustion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
  }

  TProjectEnv FEnv;
};

/// A plant as the default project builds it: gross efficiency, raw NOx in
/// mg/Nm³ at 6 % O2.
struct TPlantCase {
  const char* EngName;
  double Eta;
  double RawNOx;
};

constexpr TPlantCase kPlants[] = {{"Hard coal power plant", 0.38, 600}, {"Lignite power plant", 0.36, 400}};

// The stages: SCR (NOx 85 %), precipitator (dust 99.8 %), scrubber (SO2 95 %,
// stoichiometry 1.05 of limestone of 2 / 0.10009 Val per kg); their energy
// in TJ per Nm³ comes off the plant's output.
constexpr double kStageEnergy = 2e-9 + 1.5e-9 + 1.2e-8;
constexpr double kSulphurShare[] = {0.008, 0.003};     // hard coal 0.8 %, lignite 0.3 % sulphur
constexpr double kChlorineShare[] = {0.001, 0.0002};  // and 0.1 %, 0.02 % chlorine

TEST_F(DefaultProjectCombustion, BothCoalPlantsCleanTheirFlueGasInThreeStages) {
  for (const TPlantCase& c : kPlants) {
    SCOPED_TRACE(c.EngName);
    TVerbrennung& plant = Plant(c.EngName);
    EXPECT_EQ(plant.GetFilter(1)->EngName(), "SCR denitrification");
    EXPECT_EQ(plant.GetFilter(2)->EngName(), "Electrostatic precipitator");
    EXPECT_EQ(plant.GetFilter(3)->EngName(), "Flue-gas desulphurisation");
    EXPECT_EQ(plant.GetFilter(3)->SorbensSource()->EngName(), "Limestone quarry");
    EXPECT_EQ(plant.GetFilter(3)->Sorbens()->EngName(), "Limestone");
    EXPECT_EQ(plant.FilterEnergy(), 0) << "the plant's own output runs the stages";
    EXPECT_EQ(plant.FilterGenerations(3), 2) << "a scrubber of 20 years in a plant of 40";
  }
}

TEST_F(DefaultProjectCombustion, SO2AndNOxAfterTreatmentAndTheGypsumPerTJOfElectricity) {
  for (std::size_t k = 0; k < std::size(kPlants); ++k) {
    const TPlantCase& c = kPlants[k];
    SCOPED_TRACE(c.EngName);
    TVerbrennung& plant = Plant(c.EngName);
    plant.Update();
    ASSERT_EQ(plant.GetCountFuels(), 1);
    const TBrennstoff& coal = *plant.GetFuel(1);
    // Flue gas at 6 % O2: λ = A / L × 6 / 15 + 1, V = A + L (λ − 1) Nm³ per kg.
    const double a = coal.Abgas(), l = coal.Luft(), hu = coal.GetHu();
    const double lambda = a / l * 6 / 15 + 1;
    const double volume = (a + l * (lambda - 1)) / hu;  // Nm³ per MJ of coal
    EXPECT_NEAR(plant.SpAgO2LHV(1), volume, 1e-12 * volume);
    // The stages' energy per TJ of coal at the gross efficiency comes off it.
    const double eta = c.Eta - volume * 1e6 * kStageEnergy;
    EXPECT_NEAR(plant.GetNetEta(), eta, 1e-12);

    // SO2 of the coal, kg per TJ: the sulphur burnt to SO2 over the heating value.
    const double so2 = kSulphurShare[k] * 64.0628 / 32.064 / hu * 1e6;
    EXPECT_NEAR(plant.GetEF(eiSO2), so2 * (1 - 0.95) / eta, 1e-9 * so2 / eta);
    // NOx: the raw gas times the flue gas, less the SCR's 85 %.
    EXPECT_NEAR(plant.GetEF(eiNOx), c.RawNOx * volume * (1 - 0.85) / eta, 1e-9 * c.RawNOx * volume / eta);

    // Gypsum: every Val of SO2 removed (2 per mol) leaves 0.0400311 kg of
    // sulphate and takes 1.05 × 0.10009 / 2 kg of limestone with it; the
    // scrubber's 98 % of the HCl (one Val per mol) add chloride, 0.03646097 kg a Val.
    const double hcl = kChlorineShare[k] * 36.46097 / 35.453 / hu * 1e6;
    const double valSO2 = 2000 * 0.95 * so2 / 64.0628 / eta;
    const double valHCl = 1000 * 0.98 * hcl / 36.46097 / eta;
    const double limestone = 1.05 * 0.10009 / 2;
    const double gypsum = (0.0400311 + limestone) * valSO2 + (0.03646097 + limestone) * valHCl;
    EXPECT_NEAR(plant.TRealProzess::GetEF(eiREAReststoff), gypsum, 1e-9 * gypsum);
    EXPECT_NEAR(plant.SorbensConsum(3), limestone * (valSO2 + valHCl), 1e-9 * valSO2);
    EXPECT_EQ(plant.SorbensConsum(1), 0) << "the SCR's ammonia is not modelled as a sorbent";
  }
}

TEST_F(DefaultProjectCombustion, TheQuarryDeliversTheScrubbersLimestone) {
  TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
  scenarios.SetActObject(scenarios.Object(0));
  Q6().LowerCalcState(TCalcState::OutOfDate);
  ASSERT_TRUE(CalcBalance()) << LastBalanceReport();
  // In the electricity scenario only the two plants ask for limestone; they
  // run for the option and for the grid power of the mines and of each other.
  TVerbrennung& coal = Plant("Hard coal power plant");
  TVerbrennung& lignite = Plant("Lignite power plant");
  const auto& quarry = Named<TProzess>(TCollectionSlot::Processes, "Limestone quarry");
  for (int o = 1; o <= 3; ++o) {
    SCOPED_TRACE(o);
    const double expected = coal.GetUmsatz(o) * coal.SorbensConsum(3) + lignite.GetUmsatz(o) * lignite.SorbensConsum(3);
    EXPECT_GT(expected, 0);
    EXPECT_NEAR(quarry.GetUmsatz(o), expected, 1e-6 * expected);
    // Each stage treats the flue gas of both plants.
    const auto& scrubber = Named<TProzess>(TCollectionSlot::Processes, "Flue-gas desulphurisation");
    const double fluegas = coal.GetUmsatz(o) * coal.StageFluegasPerOutput() +
                           lignite.GetUmsatz(o) * lignite.StageFluegasPerOutput();
    EXPECT_NEAR(scrubber.GetUmsatz(o), fluegas, 1e-6 * fluegas);
  }
}

}  // namespace
}  // namespace lirvo
