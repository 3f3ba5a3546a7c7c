// The hard coal and lignite power plants of the default project burn their
// coal in combustions with three flue-gas treatment stages: their SO2 and NOx
// after treatment, the gypsum of the scrubber and the limestone it draws from
// the quarry, worked out by hand from the coal's flue gas, air demand and
// heating value and from the stages' data. The project's emission standard,
// the limits of the Industrial Emissions Directive for new plants on solid
// fuels, names its source, reaches both coal plants by their fuel and their
// thermal input, and tells a plant that keeps its band from one that does not,
// whatever O2 content the plant's figures are shown at.
#include "core/owners.h"
#include "processes/chp.h"
#include "processes/combustion.h"
#include "processes/combustion_standards.h"
#include "processes/filter.h"
#include "processes/process_factory.h"
#include "project/balance.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "project/scenario.h"
#include "project_test_support.h"
#include "refdata/balance_products.h"
#include "refdata/emission_catalogue.h"
#include "refdata/categories.h"
#include "refdata/energy_carriers.h"
#include "refdata/factor_sets.h"
#include "refdata/standards.h"

#include <gtest/gtest.h>

#include <iterator>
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

// ---- The emission standard -----------------------------------------------------------------

/// A band of total rated thermal input and its limits for coal, lignite and
/// other solid fuels, mg/Nm³ in dry flue gas at 6 % O2, as Directive
/// 2010/75/EU, Annex V, Part 2 states them for new plants.
struct TBand {
  const char* EngName;
  const char* DomName;
  double From, To;
  double SO2, NOx, Dust;
};

constexpr TBand kBands[] = {{"50 to 100 MW", "50 bis 100 MW", 50, 100, 400, 300, 20},
                            {"100 to 300 MW", "100 bis 300 MW", 100, 300, 200, 200, 20},
                            {"above 300 MW", "über 300 MW", 300, 1e5, 150, 150, 10}};

/// The one standard of the project.
TStandard& BundledStandard() {
  TStandardCollection* standards = ProjectStandards();
  if (!standards || standards->Count() != 1 || !standards->Standard(0))
    throw EQ6InternalError("the project holds not exactly one standard");
  return *standards->Standard(0);
}

TEST_F(DefaultProjectCombustion, TheStandardHoldsTheDirectivesLimitsForSolidFuelsAndNamesItsSource) {
  ASSERT_NE(ProjectStandards(), nullptr);
  ASSERT_EQ(ProjectStandards()->Count(), 1);
  const TStandard& standard = BundledStandard();
  EXPECT_EQ(standard.EngName(), "IED, new plants on solid fuels");
  EXPECT_EQ(standard.DomName(), "IE-Richtlinie, Neuanlagen mit festen Brennstoffen");
  ASSERT_EQ(standard.CountReference(), 1);
  const TLirvoObject* source = standard.GetReference(0);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->EngName(), "Directive 2010/75/EU (industrial emissions)");
  EXPECT_NE(source->CommentEng().find("Directive 2010/75/EU of the European Parliament and of the Council of 24 "
                                      "November 2010 on industrial emissions"),
            std::string::npos)
      << source->CommentEng();
  EXPECT_NE(source->CommentEng().find("OJ L 334, 17.12.2010"), std::string::npos) << source->CommentEng();
  EXPECT_NE(source->CommentDom().find("ABl. L 334 vom 17.12.2010"), std::string::npos) << source->CommentDom();

  const auto& solidFuels = Named<TCategory>(TCollectionSlot::Categories, "Energy carriers: solid fuels");
  ASSERT_EQ(standard.CountRegulations(), static_cast<int>(std::size(kBands)));
  for (int i = 0; i < standard.CountRegulations(); ++i) {
    const TBand& band = kBands[i];
    SCOPED_TRACE(band.EngName);
    const TRegulation& regulation = *standard.GetRegulation(i);
    EXPECT_EQ(regulation.EngName(), band.EngName);
    EXPECT_EQ(regulation.DomName(), band.DomName);
    EXPECT_EQ(regulation.PowerFrom(), band.From);
    EXPECT_EQ(regulation.PowerTo(), band.To);
    EXPECT_EQ(regulation.ValidFuel(), &solidFuels);
    EXPECT_EQ(regulation.ValidTec(), nullptr);
    ASSERT_EQ(regulation.CountRules(), 3);
    const std::pair<TEI_All, double> limits[] = {{eiSO2, band.SO2}, {eiNOx, band.NOx}, {eiStaub, band.Dust}};
    for (int r = 0; r < 3; ++r) {
      const TRule& rule = *regulation.GetRule(r);
      EXPECT_EQ(rule.Kind(), TKindOfStandard::kos_EConc);
      EXPECT_EQ(rule.What(), limits[r].first);
      EXPECT_EQ(rule.Value(), limits[r].second);
      EXPECT_EQ(rule.VolO2(), 6);
    }
  }
  // The coal of both plants is a solid fuel; the gas is not.
  for (const char* fuel : {"Hard coal", "Lignite"})
    EXPECT_EQ(Named<TLirvoObject>(TCollectionSlot::Products, fuel).GetCategory(), &solidFuels) << fuel;
  const auto* gasCategory =
      dynamic_cast<const TCategory*>(Named<TLirvoObject>(TCollectionSlot::Products, "Natural gas").GetCategory());
  ASSERT_NE(gasCategory, nullptr);
  EXPECT_FALSE(gasCategory->IsA(&solidFuels));
  EXPECT_EQ(solidFuels.ParentCategory(), &Named<TCategory>(TCollectionSlot::Categories, "Energy carriers"));
}

/// What the standard's test tells of a plant: whether it keeps the standard
/// and which bands apply to it.
struct TVerdict {
  bool Kept = false;
  std::vector<std::string> Applying;
};

TVerdict Verdict(TVerbrennung& plant) {
  plant.Update();
  const TStandard& standard = BundledStandard();
  TVerdict verdict;
  verdict.Kept = TestStandard(standard, plant, nullptr, TTestStandard::ts_None);
  const std::string report = StandardsCheckReport(plant);
  for (int i = 0; i < standard.CountRegulations(); ++i) {
    const std::string name = standard.GetRegulation(i)->GetName();
    if (report.find("Regelung '" + name + "' ist anwendbar") != std::string::npos) verdict.Applying.push_back(name);
  }
  return verdict;
}

// The plants' clean gas by hand, at their 6 % O2: NOx is the raw gas less the
// SCR's 85 % (hard coal 600 → 90, lignite 400 → 60 mg/Nm³); SO2 is the
// coal's sulphur as SO2 per Nm³ of flue gas less the scrubber's 95 %. Both
// burn far more than 300 MW (800 / 0.38 and 1000 / 0.36 MW of coal less the
// stages' energy), so the band above 300 MW applies, and they keep it.
TEST_F(DefaultProjectCombustion, BothCoalPlantsKeepTheLimitsOfTheBandAbove300MW) {
  for (std::size_t k = 0; k < std::size(kPlants); ++k) {
    const TPlantCase& c = kPlants[k];
    SCOPED_TRACE(c.EngName);
    TVerbrennung& plant = Plant(c.EngName);
    const TVerdict verdict = Verdict(plant);
    EXPECT_TRUE(verdict.Kept);
    EXPECT_EQ(verdict.Applying, std::vector<std::string>{"above 300 MW"});
    EXPECT_GT(plant.OutputPower() / plant.GetNetEta(), 2000);
    const TBrennstoff& coal = *plant.GetFuel(1);
    const double a = coal.Abgas(), l = coal.Luft(), hu = coal.GetHu();
    const double lambda = a / l * 6 / 15 + 1;
    const double volume = (a + l * (lambda - 1)) / hu;  // Nm³ per MJ of coal
    // kg of SO2 per TJ of coal over Nm³ per MJ: mg/Nm³ of raw gas.
    const double so2 = kSulphurShare[k] * 64.0628 / 32.064 / hu * 1e6 / volume;
    EXPECT_NEAR(plant.GetAKFuel(eiNOx, 1), c.RawNOx * 0.15, 1e-9 * c.RawNOx);
    EXPECT_NEAR(plant.GetAKFuel(eiSO2, 1), so2 * 0.05, 1e-9 * so2);
    EXPECT_LT(so2 * 0.05, 150);
    EXPECT_LT(plant.GetAKFuel(eiFlugasche, 1) + plant.GetAKFuel(eiAndererStaub, 1), 10);
  }
}

// The hard coal plant at other sizes and with more NOx in its raw gas: the
// band of its thermal input decides, and NOx after the SCR's 85 % is
// 0.15 × the raw gas against that band's limit.
TEST_F(DefaultProjectCombustion, TheBandOfTheThermalInputDecidesTheNOxLimit) {
  const struct {
    double Capacity;  // MW of electricity at η 0.38
    double RawNOx;    // mg/Nm³ at 6 % O2
    const char* Band;
    bool Kept;
  } kCases[] = {
      {800, 600, "above 300 MW", true},     // 90 against 150
      {800, 1100, "above 300 MW", false},   // 165 against 150
      {80, 1100, "100 to 300 MW", true},    // about 211 MW of coal: 165 against 200
      {80, 1400, "100 to 300 MW", false},   // 210 against 200
      {30, 1900, "50 to 100 MW", true},     // about 79 MW of coal: 285 against 300
      {30, 2100, "50 to 100 MW", false},    // 315 against 300
  };
  TVerbrennung& plant = Plant("Hard coal power plant");
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.Capacity) + " MW, raw NOx " + std::to_string(c.RawNOx));
    plant.SetLeistung(c.Capacity);
    plant.SetRGFuel(eiNOx, 0, c.RawNOx);
    const TVerdict verdict = Verdict(plant);
    EXPECT_NEAR(plant.GetAKFuel(eiNOx, 1), 0.15 * c.RawNOx, 1e-9 * c.RawNOx);
    EXPECT_EQ(verdict.Applying, std::vector<std::string>{c.Band});
    EXPECT_EQ(verdict.Kept, c.Kept);
  }
  // Under 50 MW of thermal input the directive does not apply.
  plant.SetLeistung(15);
  plant.SetRGFuel(eiNOx, 0, 5000);
  const TVerdict small = Verdict(plant);
  EXPECT_TRUE(small.Kept);
  EXPECT_TRUE(small.Applying.empty());
}

// ---- Verdicts whatever O2 the figures are shown at ------------------------------------------

/// A plant the test builds or changes before a rule is tested on it.
enum class TProbePlant {
  HardCoalAt6,  ///< the bundled hard coal plant as it is, at 6 % O2
  HardCoalAt3,  ///< the same plant showing its figures at 3 % O2
  NewCoal,      ///< a new combustion (0 % O2) of 30 MW at η 0.4 on hard coal with the three stages
  NewGasBoiler  ///< a new combustion of 10 MW at η 0.9 on natural gas, no stages
};

TVerbrennung& ProbePlant(TProbePlant kind) {
  const auto R = TCollectionSlot::Processes;
  if (kind == TProbePlant::HardCoalAt6 || kind == TProbePlant::HardCoalAt3) {
    TVerbrennung& plant = Plant("Hard coal power plant");
    plant.SetBezO2(kind == TProbePlant::HardCoalAt3 ? 3 : 6);
    plant.Update();
    return plant;
  }
  const bool coal = kind == TProbePlant::NewCoal;
  auto& plant = projtest::NewProcess<TVerbrennung>(static_cast<int>(TNewProcessKind::Verbrennung),
                                                   coal ? "New coal plant" : "New gas boiler");
  EXPECT_EQ(plant.BezO2(), 0) << "a new combustion shows its figures at 0 % O2";
  plant.SetInputProduct(&Named<TLirvoObject>(TCollectionSlot::Products, coal ? "Hard coal" : "Natural gas"));
  plant.SetInputProcess(&Named<TProzess>(R, coal ? "Hard coal mining" : "Natural gas pipeline"));
  plant.SetEta(coal ? 0.4 : 0.9);
  plant.SetLeistung(coal ? 30 : 10);
  if (coal) {
    plant.SetFilter(1, &Named<TFilter>(R, "SCR denitrification"));
    plant.SetFilter(2, &Named<TFilter>(R, "Electrostatic precipitator"));
    plant.SetFilter(3, &Named<TFilter>(R, "Flue-gas desulphurisation"));
  }
  plant.Update();
  return plant;
}

/// Whether `plant` keeps a lone rule of `kind` on `what` with `limit`, at
/// `volO2` for a concentration, per output or per input for a factor.
bool KeepsLimit(TVerbrennung& plant, TKindOfStandard kind, TEI_All what, double volO2, bool outputBased,
                double limit) {
  TStandard standard;
  standard.FinishCreation();
  auto regulation = std::make_unique<TRegulation>();
  regulation->FinishCreation();
  regulation->SetPowerTo(1e9);
  TRule& rule = regulation->NewRule(0);
  rule.SetKind(kind);
  rule.SetWhat(what);
  rule.SetVolO2(volO2);
  rule.SetOutputBased(outputBased);
  rule.SetValue(limit);
  standard.RegulationCollection().AddObject(std::move(regulation));
  return TestStandard(standard, plant, nullptr, TTestStandard::ts_None);
}

// Hard coal (C 68, H 4.2, O 6.5, S 0.8, N 1.4, Cl 0.1, water 9, ash 10 %):
// 6.79035 Nm³ of stoichiometric flue gas and 26.848 MJ per kg, so 100000 mg
// of ash per kg is 14726.78 mg/Nm³ of raw fly ash at 0 % O2. At O2 b the
// excess air makes the flue gas 21 / (21 − b) times as much, so a
// concentration goes with 21 − b. Dust after the precipitator's 99.8 % and
// the scrubber's 50 % is 0.001 of the raw gas, and 0.8 of it when a fifth
// falls out as bottom ash (the bundled plants):
//   bundled plant at 6 %: 14726.78 × 15/21 × 0.0008 = 8.4153;
//   at 3 %: 14726.78 × 18/21 × 0.0008 = 10.0984, which is 8.4153 at 6 %;
//   new plant at 0 %: 14726.78 × 0.001 = 14.7268, which is 10.5191 at 6 %.
// The new plant burns 30 / (0.4 − 0.252918 Nm³/MJ × 1e6 × 1.55e-8 TJ/Nm³ of
// the stages) = 75.74 MW of coal: the band of 50 to 100 MW, dust 20.
// NOx of the bundled plant per TJ of coal: 90 mg/Nm³ × 0.354085 Nm³/MJ at
// 6 % O2 = 31.8677 kg, the net efficiency's share of its factor per TJ of
// electricity.
// Natural gas (CH4 87.9, C2H6 7.5, C3H8 1.8, C4 0.5, CO2 1.5, N2 0.8 %):
// 111.8 % of carbon atoms, 1.118 × 1.97709 = 2.21038 kg CO2 per Nm³ of
// 38.66468 MJ: 57168.01 kg per TJ of gas, 63520.02 per TJ of heat at η 0.9;
// per 9.24216 Nm³ of flue gas at 0 % O2 239163.1 mg/Nm³. Its CO2 equivalent
// holds that CO2 (a weight of 1) and nothing else (no raw CH4 or N2O).
TEST_F(DefaultProjectCombustion, AVerdictDoesNotDependOnTheOxygenTheFlueGasIsShownAt) {
  using K = TKindOfStandard;
  const struct {
    const char* Case;
    TProbePlant Plant;
    K Kind;
    TEI_All What;
    double VolO2;
    bool OutputBased;
    double Tested;     // the figure the limit is held against, worked by hand
    const char* Band;  // the bundled standard's band, which the plant keeps; nullptr: no band applies
  } kCases[] = {
      {"dust of the bundled plant at 6 %", TProbePlant::HardCoalAt6, K::kos_EConc, eiStaub, 6, true, 8.4153,
       "above 300 MW"},
      {"dust of the bundled plant at 3 %, against 6 %", TProbePlant::HardCoalAt3, K::kos_EConc, eiStaub, 6, true,
       8.4153, "above 300 MW"},
      {"dust of the bundled plant at 3 %, against 3 %", TProbePlant::HardCoalAt3, K::kos_EConc, eiStaub, 3, true,
       10.0984, "above 300 MW"},
      {"dust of a new plant at 0 %, against 6 %", TProbePlant::NewCoal, K::kos_EConc, eiStaub, 6, true, 10.5191,
       "50 to 100 MW"},
      {"dust of a new plant at 0 %, against 0 %", TProbePlant::NewCoal, K::kos_EConc, eiStaub, 0, true, 14.7268,
       "50 to 100 MW"},
      {"NOx per TJ of coal", TProbePlant::HardCoalAt6, K::kos_EFactor, eiNOx, 6, false, 31.8677, "above 300 MW"},
      {"CO2 equivalent per TJ of heat", TProbePlant::NewGasBoiler, K::kos_EFactor, eiCO2Equ, 6, true, 63520.02,
       nullptr},
      {"CO2 equivalent per TJ of gas", TProbePlant::NewGasBoiler, K::kos_EFactor, eiCO2Equ, 6, false, 57168.01,
       nullptr},
      {"CO2 equivalent in the flue gas", TProbePlant::NewGasBoiler, K::kos_EConc, eiCO2Equ, 0, true, 239163.1,
       nullptr},
  };
  ASSERT_DOUBLE_EQ(ProjectActGHP(eiCO2), 1);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Case);
    TVerbrennung& plant = ProbePlant(c.Plant);
    EXPECT_FALSE(KeepsLimit(plant, c.Kind, c.What, c.VolO2, c.OutputBased, c.Tested * 0.999));
    EXPECT_TRUE(KeepsLimit(plant, c.Kind, c.What, c.VolO2, c.OutputBased, c.Tested * 1.001));
    const TVerdict verdict = Verdict(plant);
    EXPECT_TRUE(verdict.Kept);
    EXPECT_EQ(verdict.Applying, c.Band ? std::vector<std::string>{c.Band} : std::vector<std::string>{});
  }
}

// The limits are those of solid fuels: the gas CHP unit, of 25 MW of gas,
// lies below every band, and enlarged to 250 MW of gas it is still not
// tested, its fuel being no solid fuel.
TEST_F(DefaultProjectCombustion, TheStandardLeavesTheGasCHPUnitAlone) {
  auto& chp = Named<TQ6CHPProcess>(TCollectionSlot::Processes, "Natural gas CHP unit");
  for (const double capacity : {10.0, 100.0}) {
    SCOPED_TRACE(capacity);
    chp.SetLeistung(capacity);
    chp.SetRGFuel(eiNOx, 0, 5000);
    const TVerdict verdict = Verdict(chp);
    EXPECT_TRUE(verdict.Kept);
    EXPECT_TRUE(verdict.Applying.empty());
  }
}

}  // namespace
}  // namespace lirvo
