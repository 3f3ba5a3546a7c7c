// The energy-system scenario of the default project, end to end: the regional
// power system of four years balances, books the plants' and the exchange's
// turnovers and costs so that the result windows' specific cost comes back to
// the option's own figure, and survives a save and a reload with identical
// results.
#include "project/balance.h"
#include "core/owners.h"
#include "processes/cost_record.h"
#include "processes/emission_results.h"
#include "processes/conversion.h"
#include "processes/real_process.h"
#include "processes/transport.h"
#include "project/em_scenario.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "project_test_support.h"
#include "refdata/emission_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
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

  /// Makes the energy system the current scenario and balances it.
  static void Balance() {
    TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
    scenarios.SetActObject(&Scenario());
    Q6().LowerCalcState(TCalcState::OutOfDate);
    ASSERT_TRUE(CalcBalance()) << LastBalanceReport();
    ASSERT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);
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

}  // namespace
}  // namespace lirvo
