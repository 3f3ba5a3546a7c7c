// The gas CHP unit of the default project, end to end: its heat, asked by the
// fourth option of the scenario of basic materials and final energy, carries
// the share of the burdens that the Carnot efficiency of the district heat
// gives it, and its CO2 per TJ of heat agrees with the number worked out by
// hand from the plant data and the composition of the gas; against the gas
// boiler of the third option it comes out far lower. Its year is what it
// makes of its main output and burns the same gas with either main output,
// so its yearly costs, its costs, employment and land use per unit and a
// flue-gas stage's firing capacity follow the plant; stages its output feeds
// run on its electricity, either way, and a plant whose stages take more
// than its electricity is refused. The single-process
// figures of every process, the unit in every kind of plant with either main
// output and with its stages among them, are the balance of one unit of its
// output. On every
// process's result page, asked for its output or its input, "direkt" is the
// share of its own emissions that the total counts: of the unit's own CO2,
// only its heat's share. The share of a supplier in a consumer's result is
// the throughput the consumer's demand booked on it, counted once; the
// report states what the supplier delivers for it, and the share of that it
// counts. A CHP plant made new in the project takes its electricity as its
// output and its heat as its co-product.
#include "project/balance.h"
#include "core/check_flags.h"
#include "core/guid.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/number_format.h"
#include "core/owners.h"
#include "core/settings.h"
#include "processes/chp.h"
#include "processes/energy_conversion.h"
#include "processes/filter.h"
#include "processes/emission_results.h"
#include "processes/process_collection.h"
#include "processes/process_collection_commands.h"
#include "processes/process_factory.h"
#include "project/result_arrays.h"
#include "project/generic_scenario.h"
#include "project/result_evaluator.h"
#include "project/result_figures.h"
#include "project/scenario.h"
#include "project/scenario_collection.h"
#include "html_table_rows.h"
#include "project_test_support.h"
#include "refdata/emission_catalogue.h"
#include "refdata/energy_carriers.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using modeltest::Headless;
using projtest::DefaultProjectFile;
using projtest::TProjectEnv;

TLirvoCollection& Collection(TCollectionSlot slot) { return *CurrentProject().Collection(slot); }

template <typename T = TRealProzess>
T& Process(const std::string& engName) {
  auto* process = dynamic_cast<T*>(Collection(TCollectionSlot::Processes).GetLirvoObjectByName(engName));
  if (!process) throw EQ6InternalError("no process " + engName);
  return *process;
}

class DefaultProjectCHP : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
  }

  /// Balances the scenario of basic materials and final energy.
  static void BalanceFinalEnergy() {
    TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
    auto* scenario = dynamic_cast<TLirvoObject*>(scenarios.GetLirvoObjectByName("Basic materials and final energy"));
    ASSERT_NE(scenario, nullptr);
    scenarios.SetActObject(scenario);
    Q6().LowerCalcState(TCalcState::OutOfDate);
    ASSERT_TRUE(CalcBalance()) << LastBalanceReport();
  }

  static double Co2(int option) {
    return ResultStores("DefaultProjectCHP").Emissions.At(eiCO2, 1).GetValue(TScope::sc_Total, option);
  }

  TProjectEnv FEnv;
};

// The unit by hand: P = 10 MW for 5000 h, all in CHP mode with 10 MW of
// power and 11 MW of heat, η = 0.4. E = 5000 × 10 = 50000, H = 5000 × 11 =
// 55000, F = 10 × 5000 / 0.4 = 125000 MWh a year. District heat at 90/70 °C
// and 9 °C outside: Tm = 20 / ln(363.15 / 343.15) = 353.0556 K, Carnot
// efficiency 70.9056 / 353.0556 = 0.200834. The heat weighs 0.200834 × 55000
// = 11045.87 against 50000 of power: its share 0.180944; heat is the main
// output, so its net efficiency is H / F = 0.44.
constexpr double kHeatShare = 0.1809438237;
constexpr double kHeatEta = 0.44;
// The North Sea gas: 87.9 % CH4, 7.5 % C2H6, 1.8 % C3H8, 0.3 % and 0.2 %
// butanes, 1.5 % CO2 and 0.8 % N2 hold 1.118 Nm³ of carbon per Nm³ and give
// 87.9 × 0.35885 + 7.5 × 0.64349 + 1.8 × 0.93213 + 0.3 × 1.23883 + 0.2 ×
// 1.23053 = 38.66468 MJ/Nm³: 1.118 × 1.9770867 kg / 38.66468 MJ = 57168.01
// kg CO2 per TJ of gas burnt.
constexpr double kGasCO2 = 57168.0146;

TEST_F(DefaultProjectCHP, TheHeatOfTheUnitCarriesItsCarnotShareOfTheCO2) {
  auto& chp = Process<TQ6CHPProcess>("Natural gas CHP unit");
  EXPECT_EQ(chp.Check(), 0u) << CheckErrorsText(chp.Check(), true);
  EXPECT_EQ(chp.GetAllocation(), TAllocation::allocFW309);
  EXPECT_FALSE(chp.MainOutputIsElectricity());
  EXPECT_NEAR(chp.EtaCarnot(), 0.200834070, 1e-9);
  EXPECT_NEAR(chp.AllocationFactor(), kHeatShare, 1e-9);
  EXPECT_NEAR(chp.Credits().GetAllocationFactor(0), 1 - kHeatShare, 1e-9);
  EXPECT_NEAR(chp.GetNetEta(), kHeatEta, 1e-12);

  BalanceFinalEnergy();
  ASSERT_EQ(GetActScenario()->CountOptions(), 4);
  EXPECT_EQ(GetActScenario()->GetOption(4)->DomName(), "Wärme aus dem BHKW");
  const int o = 4;
  // 1 TJ of heat: the unit runs for its share and burns share / 0.44 TJ of gas.
  EXPECT_NEAR(chp.GetUmsatz(o), kHeatShare, 1e-9);
  auto& pipeline = Process("Natural gas pipeline");
  EXPECT_NEAR(chp.NachfrageBei(&pipeline, o), kHeatShare / kHeatEta, 1e-9);
  EXPECT_NEAR(pipeline.GetUmsatz(o), kHeatShare / kHeatEta, 1e-9);
  // Its own CO2 per TJ of heat: 0.180944 / 0.44 × 57168.01 = 23509.5 kg.
  const double own = chp.GetUmsatz(o) * chp.GetEF(eiCO2);
  EXPECT_NEAR(own, kHeatShare / kHeatEta * kGasCO2, 1e-3);
  EXPECT_NEAR(own, 23509.54, 0.01);
  // The rest comes from the production of the gas, 1200 kg per TJ, and a
  // little from the pipeline.
  auto& field = Process("Natural gas production");
  EXPECT_GE(field.GetUmsatz(o), pipeline.GetUmsatz(o));
  EXPECT_LT(field.GetUmsatz(o), 1.01 * pipeline.GetUmsatz(o));
  const double line = pipeline.GetUmsatz(o) * pipeline.GetEF(eiCO2);
  EXPECT_LT(line, 1e-4 * own);
  EXPECT_NEAR(Co2(o), own + line + 1200 * field.GetUmsatz(o), 1e-9 * Co2(o));

  // The boiler's heat (option 3, with 1 TJ of diesel beside it) emits 56100 /
  // 0.9 = 62333 kg at the boiler alone: well above the CHP heat.
  auto& boiler = Process("Natural gas boiler");
  EXPECT_NEAR(boiler.GetUmsatz(3) * boiler.GetEF(eiCO2), 56100 / 0.9, 1e-6);
  EXPECT_LT(Co2(o), 0.5 * boiler.GetUmsatz(3) * boiler.GetEF(eiCO2));
  EXPECT_EQ(chp.GetUmsatz(3), 0);
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
}

// ---- Single-process figures against the balance --------------------------------------------

/// The emission indexes both roads answer alike: all but fly ash and other
/// dust, which the balance books only within dust (5), while the
/// single-process sum answers a plant's own fly-ash factor.
std::vector<TEI_All> ComparedIndexes() {
  std::vector<TEI_All> indexes;
  for (int ei = kEIFirst; ei <= kEILast; ++ei)
    if (ei != 10 && ei != 11) indexes.push_back(static_cast<TEI_All>(ei));
  return indexes;
}

/// What a single-process calculation and a balance both answer: the
/// emissions of ComparedIndexes (CO2, the CO2 equivalent and the other
/// aggregates among them) and the cumulative energy demand by resource kind.
struct TFigures {
  std::vector<double> Emissions;  // by ComparedIndexes
  std::array<double, 3> Kea{};

  double Of(TEI_All ei) const {
    const std::vector<TEI_All> indexes = ComparedIndexes();
    return Emissions.at(static_cast<std::size_t>(std::find(indexes.begin(), indexes.end(), ei) - indexes.begin()));
  }
  bool AllZero() const {
    return std::all_of(Emissions.begin(), Emissions.end(), [](double x) { return x == 0; }) &&
           std::all_of(Kea.begin(), Kea.end(), [](double x) { return x == 0; });
  }
};

/// The figures of the single-process calculation of one standard demand of 1
/// on `process`, as the automation's CalcStandardDemand, GetStandardEmission
/// and GetKEA read them.
TFigures StandardFigures(TProzess& process) {
  TFigures figures;
  const TStandardDemandOutcome run = RunStandardDemand(process, 1.0, false);
  EXPECT_TRUE(run.Computed) << "faulty: " << (run.Fault.Process ? run.Fault.Process->GetName() : "");
  const TStandardDemandRun kept = KeepStandardDemand();
  for (const TEI_All ei : ComparedIndexes()) figures.Emissions.push_back(StandardDemandEmission(ei, nullptr, kept));
  figures.Kea = StandardDemandResources().KEA;
  return figures;
}

/// The figures of option 1 of the first generic scenario when it asks one
/// unit of `process`'s output and nothing else, as the automation's
/// DeleteDemands, AddDemand, Recalc, EmissionResult and the cumulative
/// results read them. `asked` tells whether the option could ask the
/// process (a flue-gas treatment has no output an option asks).
/// Makes option 1 of the first generic scenario ask one unit of `process`'s
/// output and nothing else, and that scenario the current one; whether the
/// option could ask the process.
bool AskOnlyFrom(TProzess& process) {
  TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
  TLirvoScenario* scenario = nullptr;
  for (int s = 0; !scenario && s < scenarios.Count(); ++s)
    scenario = dynamic_cast<TLirvoScenario*>(scenarios.GetObject(s));
  auto* option = scenario ? dynamic_cast<TLirvoScenarioOption*>(scenario->GetOption(1)) : nullptr;
  if (!option) throw EQ6InternalError("no generic option");
  option->DeleteDemands();
  const bool added = option->AddDemand(&process, 1).has_value();
  MakeScenarioCurrent(scenarios, *scenario);
  return added;
}

TFigures BalanceFigures(TProzess& process, bool* asked = nullptr) {
  TFigures figures;
  const bool added = AskOnlyFrom(process);
  if (asked) *asked = added;
  EXPECT_TRUE(CalcBalance()) << LastBalanceReport();
  const TResultStores& stores = ResultStores("BalanceFigures");
  for (const TEI_All ei : ComparedIndexes())
    figures.Emissions.push_back(stores.Emissions.At(ei, 1).GetValue(TScope::sc_Total, 1));
  for (std::size_t k = 0; k < figures.Kea.size(); ++k)
    figures.Kea[k] = stores.Resources.KEA.At(static_cast<TRessourceKind>(k), 1).GetValue(TScope::sc_Total, 1);
  return figures;
}

/// Equal to 1e-9 of the larger: both roads push the same demand. The
/// emissions come out alike to the bit; the cumulative energy demand, summed
/// by resource on one road and booked on the other, may differ in the last.
void ExpectSameFigure(double standard, double balance, const std::string& what) {
  EXPECT_NEAR(standard, balance, 1e-9 * std::max(std::fabs(standard), std::fabs(balance))) << what;
}

void ExpectSameFigures(const TFigures& standard, const TFigures& balance) {
  const std::vector<TEI_All> indexes = ComparedIndexes();
  for (std::size_t k = 0; k < standard.Emissions.size(); ++k)
    ExpectSameFigure(standard.Emissions[k], balance.Emissions[k], "emission " + std::to_string(indexes[k]));
  for (std::size_t k = 0; k < standard.Kea.size(); ++k)
    ExpectSameFigure(standard.Kea[k], balance.Kea[k], "cumulative energy demand, kind " + std::to_string(k));
}

/// Makes electricity (true) or heat the plant's main output: the products
/// change roles, as the capacity dialog changes them.
void MakeMainOutput(TQ6CHPProcess& chp, bool electricity) {
  if (chp.MainOutputIsElectricity() == electricity) return;
  TLirvoObject* output = chp.GetErzeugnis();
  TLirvoObject* coProduct = chp.GetCreditProduct(0);
  chp.SetErzeugnis(coProduct);
  chp.SetCreditProduct(0, output);
  chp.SetMainOutputIsElectricity(electricity);
}

// A new CHP plant, as the process list's New… makes one, finds both products
// of the project: electricity as its output and heat as its co-product. The
// heat is a material energy carrier that is no fuel, the kind the heat list
// of the plant's capacity dialog offers, and both carry the GUIDs a new
// plant looks them up by.
TEST_F(DefaultProjectCHP, ANewCHPPlantTakesTheProjectsHeatAsItsCoProduct) {
  auto& power = projtest::Named<TLirvoObject>(TCollectionSlot::Products, "Electricity");
  auto& heat = projtest::Named<TLirvoObject>(TCollectionSlot::Products, "Heat");
  EXPECT_EQ(power.GetGUID(), StringToGUID(kElectricityProductGUID));
  EXPECT_EQ(heat.GetGUID(), StringToGUID(kHeatProductGUID));
  // The kinds the dialog's two lists take.
  EXPECT_TRUE(IsProductOf(&power, TProductClass::ImmateriellerET));
  EXPECT_TRUE(IsProductOf(&heat, TProductClass::MateriellerET));
  EXPECT_FALSE(IsProductOf(&heat, TProductClass::Brennstoff));
  EXPECT_NE(dynamic_cast<TNichtBrennstoff*>(&heat), nullptr);

  auto& chp = projtest::NewProcess<TQ6CHPProcess>(static_cast<int>(TNewProcessKind::CHPProcess), "My CHP");
  EXPECT_TRUE(chp.MainOutputIsElectricity());
  EXPECT_EQ(chp.GetErzeugnis(), &power);
  ASSERT_EQ(chp.CountCredit(), 1);
  EXPECT_EQ(chp.GetCreditProduct(0), &heat);
  // Made heat-main as its capacity dialog does it, the products change roles.
  MakeMainOutput(chp, false);
  EXPECT_EQ(chp.GetErzeugnis(), &heat);
  EXPECT_EQ(chp.GetCreditProduct(0), &power);
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
}

// The unit's figures per hour on its description come from the 25 MW of gas
// it burns (10 MW of power at 0.4), the same with either main output:
// 57168.01 kg CO2 per TJ of gas × 0.09 TJ an hour = 5145.12 kg/h, for 5000 h
// a year 25.7256E6 kg; its flue gas 25 MW × 3600 s of the gas's flue gas per
// MJ. In every kind of plant.
TEST_F(DefaultProjectCHP, TheUnitsFiguresPerHourComeFromItsGasWhicheverOutputIsMain) {
  auto& chp = Process<TQ6CHPProcess>("Natural gas CHP unit");
  ASSERT_EQ(UnitMass().w(), 1) << "amounts in kg";
  ASSERT_EQ(UnitVolumeFlow().w(), 1) << "flue gas in Nm³/h";
  for (const TQ6Fw309 kind : {TQ6Fw309::Q6FW309Stromverlust, TQ6Fw309::Q6Fw309Heisswasser, TQ6Fw309::Q6FW309Dampf})
    for (const bool electricity : {false, true}) {
      SCOPED_TRACE("kind " + std::to_string(static_cast<int>(kind)) + (electricity ? ", electricity" : ", heat"));
      chp.SetFW309(kind);
      MakeMainOutput(chp, electricity);
      chp.Update();
      EXPECT_DOUBLE_EQ(chp.ThermalInput(), 25);
      TQ6HtmlMemoryWriter writer;
      {
        TQ6HtmlTable table(writer);
        chp.EnumDirectEmissions(table);
      }
      const auto rows = test::Rows(writer.GetText());
      const auto co2 = rows.find("Emissionsrate " + GetEmissionName(eiCO2));
      ASSERT_NE(co2, rows.end()) << writer.GetText();
      ASSERT_GE(co2->second.size(), 5u);
      EXPECT_EQ(co2->second[1], "5.14512E3");
      EXPECT_EQ(co2->second[3], "25.7256E6");
      EXPECT_NEAR(chp.GetER(eiCO2, 1), kGasCO2 * 25 * 0.0036, 1e-3);
      const auto flueGas = rows.find("Rauchgasvolumenstrom");
      ASSERT_NE(flueGas, rows.end());
      EXPECT_EQ(flueGas->second[1], "28.2358E3");
      EXPECT_NEAR(chp.GetFluegasRate(1), 25 * 3600 * chp.SpAgO2LHV(1), 1e-9);
    }
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
}

/// The cells of the unit's cost section: its own cost rows, then its stages'.
std::map<std::string, std::vector<std::string>> CostRows(TQ6CHPProcess& chp) {
  TQ6HtmlMemoryWriter writer;
  {
    TQ6HtmlTable table(writer);
    chp.EnumCostDetails(table);
  }
  return test::Rows(writer.GetText());
}

// The unit's year of main output is what it makes of its main product:
// 10 MW × 5000 h = 180 TJ of power, or 11 MW × 5000 h = 198 TJ of heat;
// either way it burns 25 MW × 5000 h = 450 TJ of gas at the gas's price.
// Its yearly costs are the same with either main output, and per TJ they
// are per TJ of that product: the capital cost of 12E6 € at 5 % over 20
// years, 0.0802426 × 12E6 = 962.911E3 €/a, is 5.34951E3 €/TJ of power or
// 962.911E3 / 198 = 4.86319E3 €/TJ of heat; the fixed cost of 10 MW × 60E3
// = 600E3 €/a is 3.33333E3 or 600E3 / 198 = 3.03030E3 €/TJ. The unit's
// employment and land use in a balance are per TJ of that year too. An SCR
// stage of 50E3 € per MW of firing capacity is sized by the 25 MW of gas,
// 1.25E6 €, with either main output.
TEST_F(DefaultProjectCHP, TheUnitsYearAndItsStagesComeFromItsGasWhicheverOutputIsMain) {
  struct TCase {
    bool Electricity;
    double Year;  // TJ of the main output
    const char* Capital;
    const char* Fixed;
  };
  const std::vector<TCase> cases{{true, 180, "5.34951E3", "3.33333E3"}, {false, 198, "4.86319E3", "3.03030E3"}};
  auto& chp = Process<TQ6CHPProcess>("Natural gas CHP unit");
  auto& scr = Process<TFilter>("SCR denitrification");
  ASSERT_EQ(UnitCurrency().w(), 1) << "costs in €";
  ASSERT_EQ(UnitEnergyForCosts().w(), 1) << "costs per TJ";
  const double gas = 25 * 5000 * 0.0036;  // 450 TJ
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Electricity ? "electricity" : "heat");
    MakeMainOutput(chp, c.Electricity);
    chp.SetFilter(1, nullptr);
    chp.Update();
    EXPECT_NEAR(chp.MengeProJahr(), c.Year, 1e-9 * c.Year);
    const std::unique_ptr<TCost> cost = chp.GetCostData(chp.Benutzung(), chp.ScalingValue());
    EXPECT_NEAR(cost->GetYearly(TKindOfCost::c_Fuel), gas * chp.GetInputCost(), 1e-6);
    EXPECT_NEAR(cost->GetYearly(TKindOfCost::c_Annuity), 962.911e3, 1);
    EXPECT_NEAR(cost->GetYearly(TKindOfCost::c_Fixed), 600e3, 1e-6);
    EXPECT_NEAR(cost->GetSpec(TKindOfCost::c_Annuity), cost->GetYearly(TKindOfCost::c_Annuity) / c.Year, 1e-6);
    EXPECT_NEAR(cost->GetSpec(TKindOfCost::c_Fixed), 600e3 / c.Year, 1e-6);
    // The description states the same.
    const auto rows = CostRows(chp);
    const auto cells = [&rows](const std::string& label) {
      const auto row = rows.find(label);
      return row == rows.end() || row->second.size() < 4 ? std::vector<std::string>(4) : row->second;
    };
    EXPECT_EQ(cells("Brennstoff-/Inputkosten (Natural gas)")[1], "2.09144E6");
    EXPECT_EQ(cells("Kapitalkosten")[1], "962.911E3");
    EXPECT_EQ(cells("Kapitalkosten")[3], c.Capital);
    EXPECT_EQ(cells("Fixe Kosten")[1], "600.000E3");
    EXPECT_EQ(cells("Fixe Kosten")[3], c.Fixed);

    // In the balance, 1 TJ of the main output books the unit's share of the
    // 10 MW × 50 m² of land and the 6 employees per TJ of its year, and the
    // investment of 12E6 € per TJ of its 20 years.
    BalanceFinalEnergy();
    const double run = chp.GetUmsatz(4);
    ASSERT_GT(run, 0);
    EXPECT_NEAR(chp.GetArea(4), run * 500 / c.Year, 1e-9);
    EXPECT_NEAR(chp.GetEmploymentD(4), run * 6 / c.Year, 1e-12);
    EXPECT_NEAR(chp.GetKosten(4, TKindOfCost::c_Invest), 12e6 / (20 * c.Year), 1e-6);

    // The SCR stage: 25 MW of firing capacity, 1.25E6 €.
    chp.SetFilter(1, &scr);
    chp.Update();
    EXPECT_DOUBLE_EQ(chp.ThermalInput(), 25);
    const std::unique_ptr<TCost> withStage = chp.GetCostData(chp.Benutzung(), chp.ScalingValue());
    EXPECT_NEAR(withStage->SumInvest(), 12e6 + 1.25e6, 1e-6);
    EXPECT_NEAR(withStage->GetYearly(TKindOfCost::c_Fixed), 600e3 + 25 * 1500, 1e-6);
    const std::vector<std::string> stage = CostRows(chp)["SCR denitrification"];
    ASSERT_GE(stage.size(), 7u);
    EXPECT_EQ(stage[1], "1.25000E6");
    EXPECT_EQ(test::CellNumber(stage[5]), 25) << stage[5];
  }
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
}

// The unit with the coal plants' SCR, precipitator and scrubber, fed by its
// own output, is one plant whichever product it calls main: the stages' fans
// and pumps run on its electricity. By hand: 2e-9 + 1.5e-9 + 1.2e-8 TJ per
// Nm³ of its 0.3137311 Nm³ of flue gas per MJ of gas (28235.8 Nm³/h of 90000
// MJ/h) are 0.0048628 TJ per TJ of gas; the year burns 10 MW × 5000 h / 0.4
// = 125000 MWh = 450 TJ of gas, so the stages take 2.18827 TJ (607.85 MWh)
// of its electricity.
// - All 5000 h in CHP mode: E = 10 × 5000 = 50000 MWh = 180 TJ, of which
//   177.81173 TJ leave the plant; H = 11 × 5000 = 55000 MWh = 198 TJ.
// - 50 h in CHP mode: E = 10 × 4950 + 10 × 50 = 180 TJ again, 177.81173
//   delivered; H = 11 × 50 = 550 MWh = 1.98 TJ.
// - 8 MW of power in CHP mode, 5000 h: E = 8 × 5000 = 40000 MWh = 144 TJ,
//   141.81173 delivered; H = 198 TJ.
// Electricity as main output: net efficiency (E − S) / F, 0.4 − 0.0048628 =
// 0.3951372 (0.32 − 0.0048628 = 0.3151372 at 8 MW), 57168.01 / 0.3951372 =
// 144678.9 kg CO2 per TJ of electricity (181406.8 at 8 MW); the year is
// 0.3951372 × 450 = 177.81173 TJ, with H of heat. Heat as main output: the
// heat is whole, net efficiency H / F = 0.44 or 0.0044, 57168.01 / 0.44 =
// 129927.3 kg per TJ of heat (12.99273E6 at 50 h, where the heat is a
// hundredth of the electricity), and each TJ of it comes with (E − S) / H of
// electricity. The district heat weighs 0.200834 of its energy against the
// electricity delivered: 39.76515 / (177.81173 + 39.76515) = 0.1827637 for
// the heat at 5000 h, 0.397651 / (177.81173 + 0.397651) = 0.0022314 at 50 h,
// 39.76515 / (141.81173 + 39.76515) = 0.2189990 at 8 MW, under either
// label; so the year's own CO2 of the electricity under one label and of the
// heat under the other add up to the 450 TJ × 57168.0146 = 25725606.6 kg of
// the year's gas. The single-process figures of a unit of the main output
// are its balance.
TEST_F(DefaultProjectCHP, StagesFedByTheUnitsOutputRunOnItsElectricityWhicheverOutputIsMain) {
  struct TCase {
    const char* Name;
    bool ElectricityMain;
    double HoursOfUseCHP, PElCHP;
    double NetEta;             // with the stages
    double CO2;                // kg per TJ of the main output
    double Electricity, Heat;  // TJ a year the plant delivers
    double HeatShare;
  };
  const std::vector<TCase> cases{
      {"5000 h, electricity", true, 5000, 10, 0.3951372, 144678.9, 177.81173, 198, 0.1827637},
      {"5000 h, heat", false, 5000, 10, 0.44, 129927.3, 177.81173, 198, 0.1827637},
      {"50 h, electricity", true, 50, 10, 0.3951372, 144678.9, 177.81173, 1.98, 0.0022314},
      {"50 h, heat", false, 50, 10, 0.0044, 12992730.6, 177.81173, 1.98, 0.0022314},
      {"8 MW in CHP mode, electricity", true, 5000, 8, 0.3151372, 181406.8, 141.81173, 198, 0.2189990},
      {"8 MW in CHP mode, heat", false, 5000, 8, 0.44, 129927.3, 141.81173, 198, 0.2189990},
  };
  auto& chp = Process<TQ6CHPProcess>("Natural gas CHP unit");
  ASSERT_EQ(chp.FilterEnergy(), 0) << "the unit's own output runs its stages";
  ASSERT_EQ(UnitEnergy().w(), 1) << "amounts in TJ";
  const std::array<const char*, nFilter> stages{"SCR denitrification", "Electrostatic precipitator",
                                                "Flue-gas desulphurisation"};
  for (int i = 1; i <= nFilter; ++i) chp.SetFilter(i, &Process<TFilter>(stages[static_cast<std::size_t>(i - 1)]));
  std::map<std::string, double> ownCO2;  // of a year, by plant: the two labels' shares
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeMainOutput(chp, c.ElectricityMain);
    chp.SetHoursOfUseCHP(c.HoursOfUseCHP);
    chp.SetPElCHP(c.PElCHP);
    chp.Update();
    EXPECT_EQ(chp.Check(), 0u) << CheckErrorsText(chp.Check(), true);
    EXPECT_NEAR(chp.SpAgO2LHV(1) * 1e6 * (2e-9 + 1.5e-9 + 1.2e-8), 0.0048628, 1e-7);
    EXPECT_NEAR(chp.GetNetEta(), c.NetEta, 1e-7);
    EXPECT_NEAR(chp.GetEF(eiCO2), c.CO2, 1e-6 * c.CO2);
    EXPECT_NEAR(chp.GetEF(eiCO2), kGasCO2 / chp.GetNetEta(), 1e-9 * chp.GetEF(eiCO2));
    EXPECT_DOUBLE_EQ(chp.ThermalInput(), 25);
    // The year: its main output, the fuel a demand of it asks, and the
    // co-product that comes with it.
    const double year = chp.MengeProJahr();
    const std::optional<double> coProduct = chp.CoProductPerMainOutput();
    ASSERT_TRUE(coProduct.has_value());
    EXPECT_NEAR(year / chp.GetNetEta(), 450, 1e-9);
    EXPECT_NEAR(c.ElectricityMain ? year : year * *coProduct, c.Electricity, 1e-5);
    EXPECT_NEAR(c.ElectricityMain ? year * *coProduct : year, c.Heat, 1e-9 * c.Heat);
    const double heatShare = c.ElectricityMain ? chp.Credits().GetAllocationFactor(0) : chp.AllocationFactor();
    EXPECT_NEAR(heatShare, c.HeatShare, 1e-7);

    const TFigures standard = StandardFigures(chp);
    EXPECT_GT(standard.Of(eiCO2), 0);
    ExpectSameFigures(standard, BalanceFigures(chp));
    // The balance books the main output's share of the unit for a TJ of it.
    EXPECT_NEAR(chp.GetUmsatz(1), chp.AllocationFactor(), 1e-12);
    ownCO2[std::to_string(c.HoursOfUseCHP) + " h, " + std::to_string(c.PElCHP) + " MW"] +=
        chp.GetUmsatz(1) * chp.GetEF(eiCO2) * year;
  }
  ASSERT_EQ(ownCO2.size(), 3u);
  for (const auto& [plant, co2] : ownCO2) EXPECT_NEAR(co2, 450 * kGasCO2, 1e-9 * co2) << plant;
  EXPECT_NEAR(450 * kGasCO2, 25725606.6, 0.1);
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
}

// A plant whose stages take more electricity than it makes is refused,
// whichever product it calls main: with 0.1 MW of power in CHP mode all its
// 5000 h make 500 MWh = 1.8 TJ of electricity, and its stages take 2.18827
// TJ of it. The balance and the single-process calculation name the plant
// and the reason.
TEST_F(DefaultProjectCHP, AUnitWhoseStagesTakeMoreThanItsElectricityIsRefused) {
  const std::string reason = "Die Rauchgasbehandlung braucht mehr Strom, als die Anlage erzeugt";
  auto& chp = Process<TQ6CHPProcess>("Natural gas CHP unit");
  const std::array<const char*, nFilter> stages{"SCR denitrification", "Electrostatic precipitator",
                                                "Flue-gas desulphurisation"};
  for (int i = 1; i <= nFilter; ++i) chp.SetFilter(i, &Process<TFilter>(stages[static_cast<std::size_t>(i - 1)]));
  chp.SetPElCHP(0.1);
  for (const bool electricity : {false, true}) {
    SCOPED_TRACE(electricity ? "electricity" : "heat");
    MakeMainOutput(chp, electricity);
    chp.Update();
    EXPECT_NEAR(chp.AnnualElectricity() * 0.0036, 1.8, 1e-12);
    EXPECT_NEAR(chp.NetAnnualElectricity() * 0.0036, 1.8 - 2.18827, 1e-5);
    const TCheckFlags flags = chp.Check();
    EXPECT_TRUE(HasFlag(flags, TCheckFlag::StagesExceedElectricity)) << CheckErrorsText(flags, true);
    // With electricity as main output the net efficiency is below 0 too.
    EXPECT_EQ(HasFlag(flags, TCheckFlag::WrongEfficiency), electricity);

    Headless().Clear();
    AskOnlyFrom(chp);
    Q6().LowerCalcState(TCalcState::OutOfDate);
    EXPECT_FALSE(CalcBalance());
    const std::vector<std::string> texts = Headless().Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Fehler in Prozess:\r\nNatural gas CHP unit"), texts.end());
    ASSERT_FALSE(Headless().Reports().empty());
    const std::string report = Headless().Reports().back().Html;
    EXPECT_NE(report.find("Fehler in Prozess: Natural gas CHP unit"), std::string::npos) << report;
    EXPECT_NE(report.find(reason + "<BR>"), std::string::npos) << report;

    TQ6HtmlMemoryWriter page;
    chp.EnumResult(page, THtmlStyle::hstNone, false, false);
    const std::string html = page.GetText();
    EXPECT_EQ(html.find("Fehler in Prozess: Natural gas CHP unit<BR>"), 0u) << html;
    EXPECT_NE(html.find(reason + "<BR>"), std::string::npos) << html;
    Headless().Clear();
  }
}

TEST_F(DefaultProjectCHP, EveryProcessesSingleProcessFiguresAreTheBalanceOfOneUnitOfItsOutput) {
  const TProcessCollection& processes = *ProjectProcesses();
  ASSERT_GT(processes.Count(), 20);
  int asked = 0;
  for (int p = 0; p < processes.Count(); ++p) {
    TProzess& process = *processes.Process(p);
    SCOPED_TRACE(process.GetName());
    const TFigures standard = StandardFigures(process);
    bool added = false;
    ExpectSameFigures(standard, BalanceFigures(process, &added));
    // What no option can ask has no figures of its own either.
    if (added)
      ++asked;
    else
      EXPECT_TRUE(standard.AllZero());
  }
  EXPECT_GE(asked, processes.Count() - 3);

  // The gas CHP unit: 1 TJ of its heat, 24003.8 kg CO2 (the fourth option of
  // the final-energy scenario asks just that).
  auto& chp = Process<TQ6CHPProcess>("Natural gas CHP unit");
  const TFigures heat = StandardFigures(chp);
  const double co2 = heat.Of(eiCO2);
  EXPECT_NEAR(co2, 24003.84, 0.01);
  BalanceFinalEnergy();
  ExpectSameFigure(co2, Co2(4), "CO2 of the fourth option");
  // Its result page shows that CO2 and the electricity that comes with the
  // TJ of heat: 50000 MWh of it beside 55000 MWh of heat a year, 0.909 TJ.
  GetInitFile().SetStandardDemand(1);
  EXPECT_EQ(chp.UnUsedByProductText(), "Unberücksichtigtes Koppelprodukt: 909.1E-3 TJ Electricity");
  TQ6HtmlMemoryWriter page;
  chp.EnumResult(page, THtmlStyle::hstNone, false, false);
  const std::string html = page.GetText();
  EXPECT_NE(html.find("Unber&#252;cksichtigtes Koppelprodukt: 909.1E-3 TJ Electricity<BR>"), std::string::npos)
      << html;
  const std::size_t row = html.find("<td>CO2</td>");
  ASSERT_NE(row, std::string::npos) << html;
  EXPECT_NE(html.find("<td align=\"right\">24.0038E3</td>", row), std::string::npos) << html.substr(row, 200);
  // Its page on the input: a TJ of gas, of 125000 MWh a year, comes with
  // 0.40 TJ of the 50000 MWh of electricity.
  TQ6HtmlMemoryWriter inputPage;
  chp.EnumResult(inputPage, THtmlStyle::hstNone, false, true);
  EXPECT_NE(inputPage.GetText().find("Unber&#252;cksichtigtes Koppelprodukt: 400.0E-3 TJ Electricity<BR>"),
            std::string::npos)
      << inputPage.GetText();

  // Each kind of plant with either main output. With 8 MW of power at full
  // heat extraction instead of 10 the extraction-condensing plant loses
  // power for its heat, so its heat carries burdens too.
  chp.SetPElCHP(8);
  for (const TQ6Fw309 kind : {TQ6Fw309::Q6FW309Stromverlust, TQ6Fw309::Q6Fw309Heisswasser, TQ6Fw309::Q6FW309Dampf})
    for (const bool electricity : {true, false}) {
      SCOPED_TRACE("kind " + std::to_string(static_cast<int>(kind)) + (electricity ? ", electricity" : ", heat"));
      chp.SetFW309(kind);
      MakeMainOutput(chp, electricity);
      chp.Update();
      ASSERT_GT(chp.AllocationFactor(), 0);
      const TFigures standard = StandardFigures(chp);
      EXPECT_GT(standard.Of(eiCO2), 0);
      ExpectSameFigures(standard, BalanceFigures(chp));
    }
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
}

// ---- The result page: direct, chain and total ----------------------------------------------

/// What the push books on `process` of one unit of demand on it (the main
/// output's share for a plant that shares its burdens with co-products, per
/// vehicle kilometre for a vehicle), probed through the process's own
/// booking; the probe leaves it without quantities.
double BookedShare(TProzess& process) {
  process.ClearMenge();
  process.AddNachfrage(1);
  const double share = process.RestMenge();
  process.ClearMenge();
  return share;
}

/// The emission indexes of the rows of the result page.
const std::vector<int>& PageIndexes() {
  static const std::vector<int> indexes = [] {
    std::vector<int> all{-2, -3, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1};
    for (int i = 12; i <= 45; ++i) all.push_back(i);
    return all;
  }();
  return indexes;
}

/// Whether every process of the network runs forward and its factor for `ei`
/// is no credit: then the chain adds to the process's own emission and
/// never takes from it.
bool ChainOnlyEmits(TEI_All ei) {
  bool only = true;
  ProjectProcesses()->ForEachProcess([&](TProzess& p) {
    if (p.UmgesMenge() == 0) return;
    if (p.UmgesMenge() < 0 || p.GetEF(ei) < 0) only = false;
  });
  return only;
}

/// The direct, chain and total cells of the row `name` of a result page,
/// without the display factor; Found is false when the page has no row.
struct TPageRow {
  bool Found = false;
  bool DirectEmpty = false;
  double Direct = 0, Chain = 0, Total = 0;
};

TPageRow PageRow(const std::map<std::string, std::vector<std::string>>& rows, const std::string& name) {
  TPageRow row;
  const auto at = rows.find(EncodeHtmlChars(name));
  if (at == rows.end() || at->second.size() < 5) return row;
  const double w = UnitMass().w();
  row.Found = true;
  row.DirectEmpty = at->second[1] == "&nbsp;";
  row.Direct = row.DirectEmpty ? 0 : test::CellNumber(at->second[1]) / w;
  row.Chain = test::CellNumber(at->second[2]) / w;
  row.Total = test::CellNumber(at->second[3]) / w;
  return row;
}

/// Equal to the digits a cell shows (five significant ones at least), of
/// `scale` when that is larger.
void ExpectCell(double cell, double expected, const std::string& what, double scale = 0) {
  EXPECT_NEAR(cell, expected, 1e-4 * std::max(std::fabs(expected), std::fabs(scale)) + 1e-15) << what;
}

/// Checks the "direkt" column of `process`'s result page against what the
/// push booked on the process itself: its own factors times the demand it
/// took as its own (BookedShare of the demand in output units). Where the
/// chain only emits, the chain column is not negative. Product rows only
/// for a page on the output: on the input they are not scaled to it. The
/// page's text is left in `html`.
void ExpectDirectIsOwnShare(TProzess& process, bool onTheInput, std::string& html) {
  TQ6HtmlMemoryWriter page;
  process.EnumResult(page, THtmlStyle::hstNone, false, onTheInput);
  html = page.GetText();
  ASSERT_EQ(html.find("Fehler in Prozess"), std::string::npos) << html;
  const auto rows = test::Rows(html);
  // The whole network ran for this demand: read what it booked before the
  // probe takes the process's quantities away.
  std::vector<bool> onlyEmits;
  for (const int i : PageIndexes()) onlyEmits.push_back(ChainOnlyEmits(static_cast<TEI_All>(i)));
  const double own = process.DemandToOutputUnits(onTheInput, GetInitFile().StandardDemand()) * BookedShare(process);
  for (std::size_t k = 0; k < PageIndexes().size(); ++k) {
    const int i = PageIndexes()[k];
    const std::string name = GetEmissionName(i);
    const double factor = process.GetEF(static_cast<TEI_All>(i));
    const TPageRow row = PageRow(rows, name);
    if (std::isnan(factor)) continue;
    const double direct = factor * own;
    if (!row.Found) {
      EXPECT_EQ(direct, 0) << name;
      continue;
    }
    EXPECT_EQ(row.DirectEmpty, direct == 0) << name;
    ExpectCell(row.Direct, direct, name + " direct");
    ExpectCell(row.Direct + row.Chain, row.Total, name + " direct and chain",
               std::max(std::fabs(row.Direct), std::fabs(row.Chain)));
    if (onlyEmits[k]) {
      EXPECT_GE(row.Chain, -1e-6 * std::fabs(row.Total)) << name << " chain";
    }
  }
  if (onTheInput) return;
  const TProductCollection& products = *ProjectProducts();
  const auto productRows = [&](int count, const std::function<TLirvoObject*(int)>& product,
                               const std::function<double(const TLirvoObject*)>& factorOf) {
    for (int n = 0; n < count; ++n) {
      const TLirvoObject* balance = product(n);
      const TPageRow row = PageRow(rows, balance->GetName());
      const double factor = factorOf(balance);
      if (!row.Found || std::isnan(factor)) continue;
      ExpectCell(row.Direct, factor * own, balance->GetName() + " direct");
    }
  };
  productRows(products.CountAir(), [&](int n) { return products.GetFilteredAir(n); },
              [&](const TLirvoObject* b) { return process.GetEFAir(b); });
  productRows(products.CountGHG(), [&](int n) { return products.GetFilteredGHG(n); },
              [&](const TLirvoObject* b) { return process.GetEFAir(b); });
  productRows(products.CountRes(), [&](int n) { return products.GetFilteredRes(n); },
              [&](const TLirvoObject* b) { return process.GetEFRes(b); });
  productRows(products.CountSew(), [&](int n) { return products.GetFilteredSew(n); },
              [&](const TLirvoObject* b) { return process.GetEFSew(b); });
}

TEST_F(DefaultProjectCHP, TheDirectColumnOfEveryResultPageIsTheOwnShareTheTotalCounts) {
  GetInitFile().SetStandardDemand(1);
  const TProcessCollection& processes = *ProjectProcesses();
  int shared = 0;
  for (int p = 0; p < processes.Count(); ++p) {
    TProzess& process = *processes.Process(p);
    SCOPED_TRACE(process.GetName());
    std::string onOutput, onInput;
    ExpectDirectIsOwnShare(process, false, onOutput);
    {
      SCOPED_TRACE("on the input");
      ExpectDirectIsOwnShare(process, true, onInput);
    }
    // Only the energy conversions turn a demand on their input into output
    // (by their net efficiency); every other process counts it as output,
    // and its page asked for the input is its page for the output.
    if (!dynamic_cast<TEUmwandlung*>(&process)) {
      EXPECT_EQ(onInput, onOutput);
    } else {
      EXPECT_NE(onInput, onOutput);
    }
    const auto* conversion = dynamic_cast<const TUmwandlung*>(&process);
    if (conversion && conversion->AllocationFactor() < 1) ++shared;
  }
  // The gas CHP unit, the refinery and the steel works share their burdens.
  EXPECT_GE(shared, 3);

  // The gas CHP unit by hand: of 1 TJ of heat the unit burns 0.180944 / 0.44
  // = 0.411236 TJ of gas itself, 23509.5 kg CO2; the production of that gas
  // (1200 kg per TJ, 493.5 kg, a little more for the losses on the way) and
  // its pipeline add the rest of the 24003.8 kg of the balance, 494.3 kg.
  auto& chp = Process<TQ6CHPProcess>("Natural gas CHP unit");
  TQ6HtmlMemoryWriter page;
  chp.EnumResult(page, THtmlStyle::hstNone, false, false);
  const TPageRow co2 = PageRow(test::Rows(page.GetText()), GetEmissionName(eiCO2));
  ASSERT_TRUE(co2.Found) << page.GetText();
  EXPECT_NEAR(co2.Direct, kHeatShare / kHeatEta * kGasCO2, 0.1);
  EXPECT_NEAR(co2.Direct, 23509.5, 0.1);
  EXPECT_NEAR(co2.Chain, 494.29, 0.01);
  EXPECT_NEAR(co2.Total, 24003.8, 0.1);
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
}

// With non-stationary transport switched off a vehicle books nothing of a
// demand and the totals count none of its emissions: its page shows no
// direct emissions, and no page a negative chain.
TEST_F(DefaultProjectCHP, WithoutTransportsTheDirectColumnIsStillTheOwnShareTheTotalCounts) {
  GetInitFile().SetStandardDemand(1);
  struct TTransportsOff {
    bool was = Q6().IncludeTransport;
    TTransportsOff() { Q6().IncludeTransport = false; }
    ~TTransportsOff() { Q6().IncludeTransport = was; }
  } off;
  const TProcessCollection& processes = *ProjectProcesses();
  int vehicles = 0;
  for (int p = 0; p < processes.Count(); ++p) {
    TProzess& process = *processes.Process(p);
    SCOPED_TRACE(process.GetName());
    std::string html;
    ExpectDirectIsOwnShare(process, false, html);
    const auto* real = dynamic_cast<const TRealProzess*>(&process);
    if (!real || !real->IsVehicle()) continue;
    ++vehicles;
    for (const auto& [name, cells] : test::Rows(html)) {
      if (cells.size() == 5 && cells[4] == UnitMass().Name()) {
        EXPECT_EQ(cells[1], "&nbsp;") << name;
      }
    }
  }
  EXPECT_GE(vehicles, 2);
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
}

/// Per emission index of the contribution tables: the network's sum of
/// throughput × factor of the run just made.
std::map<int, double> NetworkSums() {
  std::map<int, double> sums;
  for (const int i : PageIndexes()) {
    if (i >= 35) continue;  // the contribution shows air emissions only
    double sum = 0;
    ProjectProcesses()->ForEachProcess([&](TProzess& p) {
      const double factor = p.GetEF(static_cast<TEI_All>(i));
      if (!std::isnan(factor)) sum += p.GetUmsatz(0) * factor;
    });
    sums[i] = sum;
  }
  return sums;
}

/// The share of `supplier` in `consumer`'s result, against two runs of its
/// own: what the consumer's standard demand books on the supplier (U), and
/// the supplier's result per throughput from a standard demand of its own.
/// The contribution is the supplier's booking U counted once: its own
/// emissions are its factors times U, with its chain the supplier's result
/// scaled to U, and "Anteiliger Umsatz" shows what the supplier delivers to
/// book U: U over the share of a demand it books, a vehicle's U (trips) at
/// its load.
void ExpectContributionIsTheFirstRunsBooking(TProzess& consumer, TProzess& supplier) {
  const double demand = GetInitFile().StandardDemand();
  ASSERT_TRUE(RunStandardDemand(consumer, demand, false).Computed);
  const double booked = supplier.GetUmsatz(0);
  ASSERT_GT(booked, 0);
  const std::map<int, double> totals = NetworkSums();
  ASSERT_TRUE(RunStandardDemand(supplier, demand, false).Computed);
  const double alone = supplier.GetUmsatz(0);
  ASSERT_GT(alone, 0);
  const std::map<int, double> ofSupplier = NetworkSums();

  TQ6HtmlMemoryWriter page;
  ASSERT_TRUE(consumer.EnumContribution(page, &supplier, false));
  const std::string html = page.GetText();
  const double delivered = booked / supplier.OwnBurdenShare() * TurnoverLoad(supplier);
  const std::string shown = FloatToEng(9, TEngStyle::Plain, delivered * supplier.ErzeugnisEinheit().w() /
                                                              HeatingValueShowFactor(supplier.GetErzeugnis()));
  EXPECT_NE(html.find(EncodeHtmlChars(shown.substr(shown.find_first_not_of(' ')))), std::string::npos)
      << shown << "\n" << html;
  const auto rows = test::Rows(html);
  const double w = UnitMass().w();
  int checked = 0;
  for (const auto& [i, total] : totals) {
    const std::string name = GetEmissionName(i);
    const auto row = rows.find(EncodeHtmlChars(name));
    if (row == rows.end()) continue;
    ASSERT_EQ(row->second.size(), 7u) << name;
    double own = supplier.GetEF(static_cast<TEI_All>(i)) * booked;
    if (std::isnan(own)) own = 0;
    const double withChain = ofSupplier.at(i) * booked / alone;
    ExpectCell(test::CellNumber(row->second[1]) / w, own, name + " own");
    ExpectCell(test::CellNumber(row->second[2]) / w, withChain, name + " with its chain");
    ExpectCell(test::CellNumber(row->second[3]) / w, total, name + " total");
    ++checked;
  }
  EXPECT_GE(checked, 3) << html;
}

// The share of a supplier in a consumer's result is the throughput the
// consumer's demand booked on it, counted once: for a supplier that keeps
// only its main output's share of a demand, for a vehicle that carries a
// load, and for a fuel shown on its upper heating value. A supplier is
// looked at in the first consumer that draws on it.
TEST_F(DefaultProjectCHP, AContributionIsTheSuppliersBookingInTheConsumersRun) {
  GetInitFile().SetStandardDemand(1);
  TProcessCollection& processes = *ProjectProcesses();
  const auto firstConsumerOf = [&](TProzess& supplier) -> TProzess* {
    for (int p = 0; p < processes.Count(); ++p) {
      TProzess& consumer = *processes.Process(p);
      if (&consumer == &supplier) continue;
      if (!RunStandardDemand(consumer, 1, false).Computed) continue;
      if (supplier.GetUmsatz(0) > 0) return &consumer;
    }
    return nullptr;
  };
  struct TCase {
    std::function<bool(TProzess&)> kind;
    const char* what;
    bool upperHeatingValue;
    std::vector<std::string> among;  // suppliers the case must have looked at
  };
  const TCase cases[] = {
      {[](TProzess& p) {
         const auto* conversion = dynamic_cast<const TUmwandlung*>(&p);
         return conversion && conversion->AllocationFactor() < 1;
       },
       "a supplier sharing its burdens", false, {"Refinery"}},
      {[](TProzess& p) {
         const auto* real = dynamic_cast<const TRealProzess*>(&p);
         return real && real->IsVehicle() && p.GetBeladung() != 1;
       },
       "a vehicle", false, {}},
      {[](TProzess& p) { return ShownOnUpperHeatingValue(p.GetErzeugnis()); }, "a fuel on its upper heating value",
       true, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    GetInitFile().SetCalcLHV(!c.upperHeatingValue);
    int pairs = 0;
    std::vector<std::string> names;
    for (int p = 0; p < processes.Count(); ++p) {
      TProzess& supplier = *processes.Process(p);
      if (!c.kind(supplier)) continue;
      TProzess* consumer = firstConsumerOf(supplier);
      if (!consumer) continue;
      SCOPED_TRACE(supplier.GetName() + " in " + consumer->GetName());
      ExpectContributionIsTheFirstRunsBooking(*consumer, supplier);
      names.push_back(supplier.GetName());
      if (++pairs == 3 && c.among.empty()) break;
    }
    EXPECT_GE(pairs, 1);
    for (const std::string& name : c.among)
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  GetInitFile().SetCalcLHV(true);
  // The suppliers of two processes that share their burdens, whose demand
  // reaches their suppliers only as their main output's share.
  for (const char* name : {"Natural gas CHP unit", "Integrated steel works"}) {
    TProzess& consumer = Process<TProzess>(name);
    int pairs = 0;
    for (int p = 0; p < processes.Count() && pairs < 2; ++p) {
      TProzess& supplier = *processes.Process(p);
      if (&supplier == &consumer) continue;
      ASSERT_TRUE(RunStandardDemand(consumer, 1, false).Computed);
      if (supplier.GetUmsatz(0) <= 0) continue;
      SCOPED_TRACE(supplier.GetName() + " in " + consumer.GetName());
      ExpectContributionIsTheFirstRunsBooking(consumer, supplier);
      ++pairs;
    }
    EXPECT_EQ(pairs, 2) << name;
  }
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
}

/// The fields of the line below "Anteiliger Umsatz" of a contribution report.
std::vector<std::string> ThroughputLineFields(const std::string& html) {
  const std::string headline = "Anteiliger Umsatz</h3>";
  const auto from = html.find(headline);
  if (from == std::string::npos) return {};
  const auto begin = html.find_first_not_of("\r\n", from + headline.size());
  const std::string line = html.substr(begin, html.find("<BR>", begin) - begin);
  std::vector<std::string> fields;
  for (std::size_t at = 0; at <= line.size();) {
    const auto tab = std::min(line.find('\t', at), line.size());
    fields.push_back(line.substr(at, tab - at));
    at = tab + 1;
  }
  return fields;
}

// "Anteiliger Umsatz" states what the supplier delivers in its output unit,
// and beside it the share it counts where it books only a share of it.
//
// The hard coal blend takes 0.4 TJ of its 1 TJ from Colombia. The hard coal
// (68 % C, 4.2 % H, 6.5 % O, 0.8 % S, 1.4 % N, 9 % water) has a lower heating
// value of 0.348 × 68 + 0.938 × 4.2 − 0.108 × 6.5 + 0.1044 × 0.8 + 0.0628 ×
// 1.4 − 0.025 × 9 = 26.84804 MJ/kg: 0.4 TJ are 14.898667 t, shipped 8500 km
// (126 638.67 t·km; 1.80912 trips at 70 000 t) and railed 300 km (4 469.60
// t·km; 4.4696 trips at 1000 t); the blend power plant burns 2.5 TJ of the
// blend for 1 TJ of power at 40 %, 2.5 times as much. The refinery's diesel
// (1 TJ with 0.25 TJ of heavy fuel oil, allocated by energy: 1 / 1.25 = 80 %
// counted) reaches the hard coal mine through the power it takes from the
// grid: the chain behind that power mines 22.156E-3 TJ of lignite (0.001 TJ
// of diesel each) and quarries 45.58 kg of limestone for the flue-gas
// scrubbers (1.1E-8 TJ each), 22.658E-6 TJ in all. A tonne km by the train
// takes 250 MJ per km at 1000 t, 0.25E-6 TJ. Checked to 1E-4: the loops
// through the grid (the refinery's own power reaches back to it through the
// lignite mine) move the fifth digit.
TEST_F(DefaultProjectCHP, TheContributionLineStatesWhatTheSupplierDeliversAndTheShareItCounts) {
  GetInitFile().SetStandardDemand(1);
  struct TCase {
    const char* consumer;
    const char* supplier;
    double delivered;     // in the supplier's output display unit
    const char* unit;
    const char* counted;  // the note beside it, or nullptr
  };
  const TCase cases[] = {
      {"Hard coal blend", "Diesel freight train", 4469.60, "tkm", nullptr},
      {"Hard coal blend", "Bulk carrier", 126638.67, "tkm", nullptr},
      {"Hard coal blend power plant", "Diesel freight train", 4469.60 / 0.4, "tkm", nullptr},
      {"Hard coal mining", "Refinery", 22.658e-6, "TJ", "(davon 80.000 % angerechnet)"},
      {"Diesel freight train", "Refinery", 0.25e-6, "TJ", "(davon 80.000 % angerechnet)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.supplier) + " in " + c.consumer);
    TProzess& consumer = Process<TProzess>(c.consumer);
    TProzess& supplier = Process<TProzess>(c.supplier);
    TQ6HtmlMemoryWriter page;
    ASSERT_TRUE(consumer.EnumContribution(page, &supplier, false));
    const std::vector<std::string> line = ThroughputLineFields(page.GetText());
    ASSERT_GE(line.size(), 4u) << page.GetText();
    EXPECT_EQ(line[0], EncodeHtmlChars(supplier.GetName()) + " :");
    EXPECT_NEAR(std::stod(line[1]) / supplier.ErzeugnisEinheit().w(), c.delivered, 1e-4 * c.delivered);
    EXPECT_EQ(line[2], c.unit);
    EXPECT_EQ(line.size(), c.counted ? 5u : 4u) << page.GetText();
    if (c.counted && line.size() == 5) {
      EXPECT_EQ(line[4], EncodeHtmlChars(c.counted));
    }
  }
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
}


}  // namespace
}  // namespace lirvo
