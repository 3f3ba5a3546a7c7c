// The energy-system scenario of the default project, end to end: the regional
// power system of four years balances, books the plants' and the exchange's
// turnovers and costs so that the result windows' specific cost comes back to
// the option's own figure, and survives a save and a reload with identical
// results. The land an option's whole plants and lines stand on reaches the
// area table beside what their throughput uses, and a CHP in an option counts
// the same power and heat whichever of them is its main output.
#include "project/balance.h"
#include "core/owners.h"
#include "processes/cost_record.h"
#include "processes/emission_results.h"
#include "processes/chp.h"
#include "processes/conversion.h"
#include "processes/energy_conversion.h"
#include "processes/pipeline.h"
#include "processes/real_process.h"
#include "processes/transport.h"
#include "project/em_scenario.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "project/result_figures.h"
#include "project_test_support.h"
#include "refdata/categories.h"
#include "refdata/emission_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace lirvo {
namespace {

using modeltest::Headless;
using modeltest::StoredRecord;
using projtest::DefaultProjectFile;
using projtest::TProjectEnv;
namespace fs = std::filesystem;

constexpr int kYears = 4;

/// The bundled objects' GUIDs {4C49525F-0000-0000-0000-0000000000NN}.
TGUID BundledGUID(std::uint8_t n) {
  TGUID g;
  g.D1 = 0x4C49525F;
  g.D4[7] = n;
  return g;
}

TLirvoCollection& Collection(TCollectionSlot slot) { return *CurrentProject().Collection(slot); }

template <typename T>
T& Bundled(TCollectionSlot slot, std::uint8_t n) {
  auto* object = dynamic_cast<T*>(Collection(slot).GetLirvoObjectByGUID(BundledGUID(n)));
  if (!object) throw EQ6InternalError("no bundled object " + std::to_string(n));
  return *object;
}

class DefaultEnergySystem : public ::testing::Test {
 protected:
  void SetUp() override {
    projtest::PrepareProgramState();
    ASSERT_TRUE(fs::exists(DefaultProjectFile())) << DefaultProjectFile();
    Load(DefaultProjectFile().string());
  }

  static void Load(const std::string& file) {
    std::string failure;
    ASSERT_TRUE(LoadProject(file, true, &failure)) << failure;
  }

  static TEMScenario& Scenario() { return Bundled<TEMScenario>(TCollectionSlot::Scenarios, 170); }
  static TRealProzess& Exchange() { return Bundled<TRealProzess>(TCollectionSlot::Processes, 171); }

  /// Makes `scenario` (the energy system by default) the current scenario and balances it.
  static void Balance(TScenario& scenario = Scenario()) {
    TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
    scenarios.SetActObject(&scenario);
    Q6().LowerCalcState(TCalcState::OutOfDate);
    ASSERT_TRUE(CalcBalance()) << LastBalanceReport();
    ASSERT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);
  }

  /// A new object of class T named `name`, of the project's first owner,
  /// added to the collection in `slot`.
  template <typename T>
  static T& New(TCollectionSlot slot, const std::string& name) {
    auto object = std::make_unique<T>();
    object->FinishCreation();
    object->SetGUID(projtest::TestGUID(0xE5A0E5A0, ++FNew));
    object->SetDomName(name);
    object->SetEngName(name);
    object->SetLocale(1033);
    object->SetOwnerGUID(OwnerList()->Owner(0).GetGUID());
    T& added = *object;
    Collection(slot).AddObject(std::move(object));
    return added;
  }

  /// A new energy system of one option, with the project's first owner.
  static TEMScenarioOption& NewSystem() {
    auto& scenario = New<TEMScenario>(TCollectionSlot::Scenarios, "System");
    auto& option = dynamic_cast<TEMScenarioOption&>(*scenario.InsertOption(1));
    option.SetOwnerGUID(OwnerList()->Owner(0).GetGUID());
    return option;
  }

  /// A new process of class T in the bundled category of energy processes,
  /// in the bundled gas pipeline's place, making `product`.
  template <typename T>
  static T& NewProcess(const std::string& name, TLirvoObject& product) {
    T& process = New<T>(TCollectionSlot::Processes, name);
    process.SetCategory(&Bundled<TCategory>(TCollectionSlot::Categories, 10));
    process.SetLocation(GasPipeline().GetLocation());
    process.SetErzeugnis(&product);
    return process;
  }

  static TPipeline& GasPipeline() { return Bundled<TPipeline>(TCollectionSlot::Processes, 30); }
  static TLirvoObject& Power() {
    return *dynamic_cast<TLirvoObject*>(
        Collection(TCollectionSlot::Products).GetLirvoObjectByGUID(StringToGUID(kElectricityProductGUID)));
  }

  /// The area table's row of `process` in option `o` (0 when it has none).
  static double AreaRow(int o, const TProzess& process) {
    for (const TContribution& row : ExplainArea(o, TScope::sc_Total, 1).Rows)
      if (row.Name == process.GetName()) return row.Amount;
    return 0;
  }

  /// The option's land use as the area table's cell and automation's
  /// GetScenarioResultArea show it (the result evaluator's land use).
  static double OptionLand(int o) {
    TGrafikErgebnis& evaluator = ResultEvaluator(1);
    evaluator.SetArt(TVisArt::geSonst);
    evaluator.ReCalc();
    const double served = evaluator.GetErgArea(TScope::sc_Total, o);
    EXPECT_NEAR(served, OptionArea(o, TScope::sc_Total, 1), 1e-9 * std::max(1.0, served));
    return served;
  }

  /// Every turnover, cost and emission of the balance, by a readable key.
  static std::map<std::string, double> Numbers() {
    std::map<std::string, double> n;
    const TLirvoCollection& processes = Collection(TCollectionSlot::Processes);
    const TResultStores& stores = ResultStores("DefaultEnergySystem");
    for (int o = 1; o <= kYears; ++o) {
      const std::string key = std::to_string(o) + " ";
      for (int i = 0; i < processes.Count(); ++i) {
        const auto& p = dynamic_cast<const TProzess&>(*processes.Object(i));
        n["turnover " + key + p.GetName()] = p.GetUmsatz(o);
        n["area " + key + p.GetName()] = p.GetArea(o);
        n["jobs " + key + p.GetName()] = p.GetEmploymentI(o) + p.GetEmploymentD(o);
        for (TKindOfCost kind : {TKindOfCost::c_Invest, TKindOfCost::c_Annuity, TKindOfCost::c_Fixed,
                                 TKindOfCost::c_Var, TKindOfCost::c_Fuel})
          n["cost " + key + std::to_string(static_cast<int>(kind)) + " " + p.GetName()] = p.GetKosten(o, kind);
      }
      for (int ge = 1; ge <= 2; ++ge)
        for (int ei = TEmissionResults::kFirstIndex; ei <= TEmissionResults::kLastIndex; ++ei)
          n["emission " + key + std::to_string(ge) + "/" + std::to_string(ei)] =
              stores.Emissions.At(ei, ge).GetValue(TScope::sc_Total, o);
    }
    return n;
  }

  TProjectEnv FEnv;
  static inline std::uint8_t FNew = 0;
};

TEST_F(DefaultEnergySystem, TheRegionalPowerSystemIsATimeSeriesOfBalancedYears) {
  TEMScenario& scenario = Scenario();
  EXPECT_EQ(scenario.GetName(), "Regional power system");
  EXPECT_EQ(scenario.Check(), 0u);
  ASSERT_EQ(scenario.CountOptions(), kYears);
  EXPECT_TRUE(scenario.TimeTable());
  EXPECT_FALSE(scenario.SameDemand());  // the demand grows
  const char* plants[] = {"Hard coal power plant", "Lignite power plant", "Natural gas combined-cycle plant"};
  for (int o = 1; o <= kYears; ++o) {
    SCOPED_TRACE(o);
    EXPECT_EQ(scenario.YearOfOption(o), 2020 + 5 * o);
    TEMScenarioOption& option = *scenario.EMOption(o);
    EXPECT_TRUE(option.OKAll());
    ASSERT_EQ(option.AnzahlPP(), 3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(option.GetPPObject(i)->GetName(), plants[i - 1]);
    ASSERT_EQ(option.AnzahlTD(), 1);
    EXPECT_EQ(option.GetTDProcess(1)->GetName(), "Power grid");
    EXPECT_EQ(option.GetTDCount(1), 1);  // 10 000 MW carry the region
    EXPECT_EQ(option.GridEl(), &Exchange());
    // 100 km of grid losing 0.05 % per km: 5 % on top of the demand.
    EXPECT_NEAR(option.GetFullDemand(TDemandTyp::dtTJEl), 1.05 * option.GetDemand(TDemandTyp::dtTJEl), 1e-6);
    EXPECT_GT(option.GetGridEx(TDemandTyp::dtTJEl), 0);  // the region imports every year
  }
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
}

TEST_F(DefaultEnergySystem, BalancesEndToEndAndBooksItsResults) {
  Balance();
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
  TEMScenario& scenario = Scenario();
  const TResultStores& stores = ResultStores("DefaultEnergySystem");
  TGrafikErgebnis& costs = ResultEvaluator(1);
  costs.SetArt(TVisArt::geKosten);
  costs.SetSub(5);  // specific cost
  for (int o = 1; o <= kYears; ++o) {
    SCOPED_TRACE(o);
    const TEMScenarioOption& option = *scenario.EMOption(o);
    // Only the option asks the exchange for power: its turnover is the grid exchange.
    const double exchanged = option.GetGridEx(TDemandTyp::dtTJEl);
    EXPECT_NEAR(Exchange().GetUmsatz(o), exchanged, 1e-9 * exchanged);
    EXPECT_NEAR(option.NachfrageBei(&Exchange()), exchanged, 1e-9 * exchanged);
    // The plants run at least what the option asks of them (the mix behind the exchange asks more).
    for (int i = 1; i <= option.AnzahlPP(); ++i) {
      const TUmwandlung& plant = *option.GetPPObject(i);
      EXPECT_GE(plant.GetUmsatz(o), option.GetPPDefinition(i)->AnnualOutput() * (1 - 1e-9)) << plant.GetName();
      EXPECT_GT(plant.GetKosten(o, TKindOfCost::c_Annuity), 0) << plant.GetName();
    }
    // The grid carries the whole demand with its losses, and more for the plants' own use.
    EXPECT_GE(option.GetTDProcess(1)->GetUmsatz(o), option.GetFullDemand(TDemandTyp::dtTJEl));
    EXPECT_NEAR(Exchange().GetKosten(o, TKindOfCost::c_Fuel), exchanged * Exchange().GetErzeugnisKosten(),
                1e-9 * exchanged * Exchange().GetErzeugnisKosten());

    EXPECT_GT(stores.Emissions.At(eiCO2, 1).GetValue(TScope::sc_Total, o), 0);
    const double internal = SumInternalCosts(o, TScope::sc_Total, 1);
    ASSERT_GT(internal, 0);
    const double demand = option.GetDemand(TDemandTyp::dtTJEl);
    EXPECT_DOUBLE_EQ(option.GetSpecificCost(TScope::sc_Total, 1), internal / demand);
    // The result window's specific cost per unit of turnover comes back to the option's figure.
    EXPECT_NEAR(costs.GetValue(o).All / costs.GetEinheit().w() * demand, internal, 1e-9 * internal);
    EXPECT_GT(option.InvestCost(TScope::sc_Total), 0);
  }
}

TEST_F(DefaultEnergySystem, SurvivesASaveAndReloadWithIdenticalResults) {
  const std::string record = StoredRecord(Scenario());
  Balance();
  const std::map<std::string, double> before = Numbers();
  const std::string copy = FEnv.Base("copy") + ".prd";
  SetProjectFileName(copy);
  std::string failure;
  ASSERT_TRUE(SaveProject(true, &failure)) << failure;
  Load(copy);
  EXPECT_EQ(StoredRecord(Scenario()), record);
  Balance();
  EXPECT_EQ(Numbers(), before);
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
}

TEST_F(DefaultEnergySystem, EachPlantStandsOnItsWholeUnitsBesideWhatTheMixRunsItFor) {
  // The hard-coal plant of 2025 by hand: one unit of 800 MW run 5500 h makes
  // 800 × 5500 × 0.0036 = 15 840 TJ for the option; the plant's own year is
  // 800 × 6000 × 0.0036 = 17 280 TJ, its land 800 MW × 100 m²/MW = 80 000 m².
  // The grid mix behind the exchange runs it for 23 732.84 − 15 840 = 7 892.84
  // TJ more, which uses 7 892.84 / 17 280 × 80 000 = 36 541.0 m². The unit
  // stands whole: 80 000 + 36 541.0 = 116 541.0 m² (the throughput alone,
  // 23 732.84 / 17 280 × 80 000, is 109 874.3).
  Balance();
  TEMScenario& scenario = Scenario();
  const TUmwandlung& coal = *scenario.EMOption(1)->GetPPObject(1);
  ASSERT_EQ(coal.GetName(), "Hard coal power plant");
  EXPECT_NEAR(coal.GetUmsatz(1), 23732.84, 0.01);
  EXPECT_NEAR(coal.GetArea(1), 116541.0, 0.1);
  EXPECT_NEAR(AreaRow(1, coal), 116541.0, 0.1);
  // Every plant in every year: its units' land, and the land of the
  // plant-years the mix asks beyond the option's, at the plant's own hours.
  for (int o = 1; o <= kYears; ++o) {
    SCOPED_TRACE(o);
    const TEMScenarioOption& option = *scenario.EMOption(o);
    for (int i = 1; i <= option.AnzahlPP(); ++i) {
      const TUmwandlung& plant = *option.GetPPObject(i);
      const double P = plant.GetLeistung();
      const double units = option.GetPPCount(i);
      const double byOption = units * P * option.GetPPHours(i) * 0.0036;
      const double year = P * plant.Benutzung() * 0.0036;
      const double land = units * P * plant.Flaeche() + (plant.GetUmsatz(o) - byOption) / year * P * plant.Flaeche();
      EXPECT_NEAR(plant.GetArea(o), land, 1e-9 * land) << plant.GetName();
    }
    OptionLand(o);
  }
}

TEST_F(DefaultEnergySystem, TwoParallelLinesStandOnTheirWholeLength) {
  // Lines of 50 MW for 5000 h carry 900 TJ a year each; 100 km at 10 m² per
  // km is 1 000 m² a line. 60 MW need two of them. The 450 TJ they carry use
  // 450 / 900 × 1 000 = 500 m² (all the window showed); the two lines stand
  // on 2 × 1 000 = 2 000 m². A gas-fired plant of 100 MW without land of its
  // own makes the 450 TJ in 1 250 h; its gas comes through the bundled
  // pipeline, which takes no land either.
  TEMScenarioOption& option = NewSystem();
  auto& line = NewProcess<TImmatTransport>("Two lines", Power());
  line.SetLeistung(50);
  line.SetBenutzung(5000);
  line.SetEntfernung(100);
  line.SetFlaeche(10);
  line.SetLebensdauer(40);
  auto& plant = NewProcess<TEUmwandlung>("Gas plant", Power());
  plant.SetInputProduct(GasPipeline().GetErzeugnis());
  plant.SetInputProcess(&GasPipeline());
  plant.SetEta(0.5);
  plant.SetLeistung(100);
  plant.SetBenutzung(5000);
  plant.SetLebensdauer(30);
  option.SetDemand(TDemandTyp::dtMWEl, 60);
  option.SetDemand(TDemandTyp::dtTJEl, 450);
  option.InsertTD(1, &line);
  option.InsertPP(1, &plant);
  option.SetPPHours(1, 1250);
  ASSERT_EQ(option.GetTDCount(1), 2);
  Balance(*option.OptionOwner());
  EXPECT_NEAR(line.GetUmsatz(1), 450, 1e-9);
  EXPECT_NEAR(line.GetArea(1), 2000, 1e-9);
  EXPECT_NEAR(AreaRow(1, line), 2000, 1e-9);
  EXPECT_NEAR(OptionLand(1), 2000, 1e-9);
}

TEST_F(DefaultEnergySystem, TheTurnoverWindowNamesWhatTheOptionBooksOnItsLinesAndOnTheMaterialsOfWholeUnits) {
  // Two lines of 100 km (no loss, 1 000 kg of cement per km over 40 years)
  // carry the option's 450 TJ, made by one gas plant of 100 MW (5 000 h, a
  // year of 1 800 TJ; 100 t of cement per MW over 30 years) run 1 250 h.
  // The lines' 450 TJ are booked without a push: their suppliers get nothing
  // of them. The cement works makes
  //   for the whole lines, booked by the option: 2 × 100 × 1 000 / 40 = 5 000 kg,
  //   for the plant beyond its throughput, by the option: (100 − 450 × 100 / 1 800) × 100 000 / 30 = 250 000 kg,
  //   for the plant's throughput, by its push: 450 × 100 × 100 000 / (1 800 × 30) = 83 333.33 kg.
  auto& cement = *dynamic_cast<TPUmwandlung*>(
      Collection(TCollectionSlot::Processes).GetLirvoObjectByName("Cement works"));
  TEMScenarioOption& option = NewSystem();
  auto& line = NewProcess<TImmatTransport>("Two lines", Power());
  line.SetLeistung(50);
  line.SetBenutzung(5000);
  line.SetEntfernung(100);
  line.SetLebensdauer(40);
  line.AddMaterial(&cement, 1000);
  auto& plant = NewProcess<TEUmwandlung>("Gas plant", Power());
  plant.SetInputProduct(GasPipeline().GetErzeugnis());
  plant.SetInputProcess(&GasPipeline());
  plant.SetEta(0.5);
  plant.SetLeistung(100);
  plant.SetBenutzung(5000);
  plant.SetLebensdauer(30);
  plant.AddMaterial(&cement, 100e3);
  option.SetDemand(TDemandTyp::dtMWEl, 60);
  option.SetDemand(TDemandTyp::dtTJEl, 450);
  option.InsertTD(1, &line);
  option.InsertPP(1, &plant);
  option.SetPPHours(1, 1250);
  ASSERT_EQ(option.GetTDCount(1), 2);
  Balance(*option.OptionOwner());

  struct TCase {
    const TProzess* Process;
    double Turnover, Option;
    const TProzess* Customer;
    double Demand;
  };
  const TCase cases[] = {
      {&line, 450, 450, nullptr, 0},
      {&cement, 338333.333, 255000, &plant, 83333.333},
      {&cement, 338333.333, 255000, &line, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Process->GetName());
    const TTurnoverExplanation explanation =
        ExplainTurnover(const_cast<TProzess&>(*c.Process), *option.OptionOwner(), 1);
    EXPECT_NEAR(explanation.Shown, c.Turnover, 1e-3);
    EXPECT_NEAR(explanation.ScenarioDemand, c.Option, 1e-6);
    double demand = 0;
    for (const TTurnoverDemand& row : explanation.Processes)
      if (c.Customer && row.Name == c.Customer->GetName()) demand = row.Demand;
    EXPECT_NEAR(demand, c.Demand, 1e-3);
    EXPECT_FALSE(explanation.Alert()) << explanation.Sum() << " for " << explanation.Shown;
  }
}

TEST_F(DefaultEnergySystem, ACHPCountsTheSamePowerAndHeatWhicheverIsMainAndStandsWhole) {
  // The bundled gas CHP unit (η 0.4, 50 m²/MW) as it is: P 10 MW, 5 000 h, all
  // in CHP mode at Pc 10 MW and Pth 11 MW: E = 50 000, H = 55 000, F = 10 ×
  // 5 000 / 0.4 = 125 000 MWh. One unit at 5 000 h in an option makes 10 MW
  // and 180 TJ of power and 11 MW and 198 TJ of heat, whichever is main:
  // heat main, its heat at capacity is what 25 MW of gas yield at H / F =
  // 0.44, 11 MW, with E / H = 0.9091 of power per unit of heat, 10 MW. Its
  // gas: 125 000 MWh = 450 TJ. It stands on 10 × 50 = 500 m².
  //
  // The same unit made an extraction-condensing plant of P 100 MW, Pc 80 MW,
  // Pth 100 MW, 5 000 h, 100 m²/MW, 100 t of cement per MW over 20 years, and
  // run 2 500 h in the option. With 1 000 h in CHP mode: E = 100 × 4 000 + 80
  // × 1 000 = 480 000, H = 100 000, F = 1 250 000 MWh. Power at capacity E /
  // h = 96 MW, 96 × 2 500 × 0.0036 = 864 TJ; heat H / h = 20 MW, 180 TJ; gas
  // 625 000 MWh = 2 250 TJ. The plant's year is 96 × 5 000 × 0.0036 = 1 728
  // TJ: the option's 864 TJ use half the plant, 5 000 m² and 250 t of cement
  // a year; the option books the other half, so the unit stands on 10 000 m²
  // and asks 100 × 100 / 20 = 500 t a year. (Counted at P, its 900 TJ made
  // 900 / 1 728 of the plant, 4.2 % too much: 5 208.3 m², 510.4 t.) With
  // 4 000 h in CHP mode: E = 420 000 (84 MW, 756 TJ), H = 400 000 MWh (80 MW,
  // 720 TJ); the same gas, land and cement (at P 19 % too much: 5 952.4 m²,
  // 547.6 t).
  //
  // Each starts at other hours; closing the main output's demand brings
  // the option to its hours (the main output's capacity sets the change).
  struct TCase {
    const char* Name;
    bool MainElectricity;
    double P, Pc, Pth, HoursCHP, Area;
    double From, Hours;
    double MWEl, TJEl, MWTh, TJTh, GasTJ, Land, CementKg;
  };
  const TCase cases[] = {
      {"bundled unit, heat main", false, 10, 10, 11, 5000, 50, 4000, 5000, 10, 180, 11, 198, 450, 500, 50e3},
      {"bundled unit, power main", true, 10, 10, 11, 5000, 50, 4000, 5000, 10, 180, 11, 198, 450, 500, 50e3},
      {"extraction-condensing, 1000 h CHP, power main", true, 100, 80, 100, 1000, 100, 2000, 2500, 96, 864, 20, 180,
       2250, 10e3, 500e3},
      {"extraction-condensing, 1000 h CHP, heat main", false, 100, 80, 100, 1000, 100, 2000, 2500, 96, 864, 20, 180,
       2250, 10e3, 500e3},
      {"extraction-condensing, 4000 h CHP, power main", true, 100, 80, 100, 4000, 100, 2000, 2500, 84, 756, 80, 720,
       2250, 10e3, 500e3},
      {"extraction-condensing, 4000 h CHP, heat main", false, 100, 80, 100, 4000, 100, 2000, 2500, 84, 756, 80, 720,
       2250, 10e3, 500e3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(DefaultProjectFile().string());
    auto& chp = *dynamic_cast<TQ6CHPProcess*>(
        Collection(TCollectionSlot::Processes).GetLirvoObjectByName("Natural gas CHP unit"));
    auto& cement = *dynamic_cast<TPUmwandlung*>(
        Collection(TCollectionSlot::Processes).GetLirvoObjectByName("Cement works"));
    TLirvoObject* power = chp.GetCreditProduct(0);
    TLirvoObject* heat = chp.GetErzeugnis();
    if (c.MainElectricity) {
      chp.SetMainOutputIsElectricity(true);
      chp.SetErzeugnis(power);
      chp.SetCreditProduct(0, heat);
    }
    chp.SetLeistung(c.P);
    chp.SetPElCHP(c.Pc);
    chp.SetPTh(c.Pth);
    chp.SetHoursOfUseCHP(c.HoursCHP);
    if (c.Pc < c.P) chp.SetFW309(TQ6Fw309::Q6FW309Stromverlust);
    chp.SetFlaeche(c.Area);
    chp.SetFirmShare(1);
    chp.AddMaterial(&cement, 100e3);
    chp.Update();
    ASSERT_DOUBLE_EQ(chp.Benutzung(), 5000);
    ASSERT_DOUBLE_EQ(chp.Lebensdauer(), 20);

    TEMScenarioOption& option = NewSystem();
    option.SetDemand(TDemandTyp::dtMWEl, c.MWEl);
    option.SetDemand(TDemandTyp::dtTJEl, c.TJEl);
    option.SetDemand(TDemandTyp::dtMWTh, c.MWTh);
    option.SetDemand(TDemandTyp::dtTJTh, c.TJTh);
    option.InsertPP(1, &chp);
    option.SetPPHours(1, c.From);
    EXPECT_EQ(option.AdjustHours(1), 3);
    EXPECT_NEAR(option.GetPPHours(1), c.Hours, 1e-9);
    option.SetPPHours(1, c.Hours);
    EXPECT_NEAR(option.GetGeneration(TDemandTyp::dtMWEl), c.MWEl, 1e-9);
    EXPECT_NEAR(option.GetGeneration(TDemandTyp::dtTJEl), c.TJEl, 1e-9);
    EXPECT_NEAR(option.GetGeneration(TDemandTyp::dtMWTh), c.MWTh, 1e-9);
    EXPECT_NEAR(option.GetGeneration(TDemandTyp::dtTJTh), c.TJTh, 1e-9);
    ASSERT_NO_FATAL_FAILURE(Balance(*option.OptionOwner()));
    EXPECT_NEAR(chp.GetUmsatz(1), c.MainElectricity ? c.TJEl : c.TJTh, 1e-9);
    // The gas the unit asks of the pipeline (the cement's chain asks a little more of it).
    EXPECT_NEAR(chp.NachfrageBei(&GasPipeline(), 1), c.GasTJ, 1e-9);
    EXPECT_NEAR(chp.GetArea(1), c.Land, 1e-9);
    EXPECT_NEAR(AreaRow(1, chp), c.Land, 1e-9);
    EXPECT_NEAR(cement.GetUmsatz(1), c.CementKg, 1e-6);
  }
}

TEST_F(DefaultEnergySystem, AnOptionBooksTheMaterialsOfItsWholePlantsAndLinesOnlyWithMaterialInputsOn) {
  // 100 t of cement per MW on the hard-coal plant (800 MW, 6 000 h, 40
  // years) and 10 t per km on the grid (one line of 100 km, 40 years). The
  // plant's year is 800 × 6 000 × 0.0036 = 17 280 TJ, its cement 800 × 100
  // 000 / 40 = 2 000 000 kg a year, 115.74 kg per TJ. The option runs the
  // plant 5 500 h in 2025, 4 000 h in 2030, 2 500 h in 2035: the rest of
  // the unit, 800 × (1 − h / 6 000) × 100 000 / 40, is the option's own,
  // 166 666.67, 666 666.67 and 1 166 666.67 kg, and the grid's whole length
  // 100 / 40 × 10 000 = 25 000 kg. With material inputs off none of it is
  // booked, and nothing else asks the cement works. With them on the 2025
  // figure stays: 191 666.67 + 23 732.84 TJ of throughput × 115.74 =
  // 2 938 523 kg, and what the cement's own chain asks of the plant and
  // the grid brings it to 2 939 195 kg.
  struct TCase {
    bool Materials;
    int Option;
    double CementKg;
  };
  const TCase cases[] = {{false, 1, 0}, {false, 2, 0}, {false, 3, 0}, {true, 1, 2939195.1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Option) + (c.Materials ? " on" : " off"));
    Load(DefaultProjectFile().string());
    TLirvoCollection& processes = Collection(TCollectionSlot::Processes);
    auto& coal = *dynamic_cast<TRealProzess*>(processes.GetLirvoObjectByName("Hard coal power plant"));
    auto& grid = *dynamic_cast<TRealProzess*>(processes.GetLirvoObjectByName("Power grid"));
    auto& cement = *dynamic_cast<TProzess*>(processes.GetLirvoObjectByName("Cement works"));
    coal.AddMaterial(&cement, 100e3);
    grid.AddMaterial(&cement, 10e3);
    Q6().IncludeMaterialInputs = c.Materials;
    ASSERT_NO_FATAL_FAILURE(Balance());
    EXPECT_NEAR(cement.GetUmsatz(c.Option), c.CementKg, 1);
  }
  Q6().IncludeMaterialInputs = true;
}

}  // namespace
}  // namespace lirvo
