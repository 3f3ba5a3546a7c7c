// The default project the program ships, end to end: it loads without a
// notice, balances every scenario in both result views (view 1 unfiltered,
// view 2 filtered to Germany) with complete and plausible results, agrees
// with numbers worked out by hand (the hard coal blend of its fuel mixer
// among them), and survives a save and a reload unchanged.
#include "project/balance.h"
#include "core/check_flags.h"
#include "core/owners.h"
#include "processes/combustion.h"
#include "processes/cost_record.h"
#include "processes/emission_results.h"
#include "processes/mixer.h"
#include "processes/real_process.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "project/scenario.h"
#include "project_test_support.h"
#include "refdata/emission_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace lirvo {
namespace {

using projtest::DefaultProjectFile;
using projtest::TProjectEnv;
using modeltest::Headless;
namespace fs = std::filesystem;

constexpr int kScenarios = 5;  // electricity supply; basic materials and final energy; hard coal blend; transport;
                               // regional power system
constexpr int kOptions = 3;
constexpr TRessourceKind kResourceKinds[] = {TRessourceKind::trk_fos, TRessourceKind::trk_ren,
                                             TRessourceKind::trk_sec};

TLirvoCollection& Collection(TCollectionSlot slot) { return *CurrentProject().Collection(slot); }

TRealProzess& Process(const std::string& engName) {
  auto* process = dynamic_cast<TRealProzess*>(Collection(TCollectionSlot::Processes).GetLirvoObjectByName(engName));
  if (!process) throw EQ6InternalError("no process " + engName);
  return *process;
}

/// One result of an option in a view, read by scope.
struct TScoped {
  double Local = 0;
  double Global = 0;
  double Total = 0;
  TScoped& operator+=(const TScoped& other) {
    Local += other.Local;
    Global += other.Global;
    Total += other.Total;
    return *this;
  }
};

TScoped Of(const TSchadArray& a, int o) {
  return {a.GetValue(TScope::sc_Local, o), a.GetValue(TScope::sc_Global, o), a.GetValue(TScope::sc_Total, o)};
}

/// What the test reads of option `o` in result view `ge` after a balance.
struct TOptionResults {
  TScoped Co2, Ch4, N2o, Sf6, Co2Equ, InternalCosts, ExternalCosts, Employment, Kea;
};

TOptionResults Read(const TResultStores& stores, int o, int ge) {
  TOptionResults r;
  const auto emission = [&](int ei) { return Of(stores.Emissions.At(ei, ge), o); };
  r.Co2 = emission(eiCO2);
  r.Ch4 = emission(eiCH4);
  r.N2o = emission(eiN2O);
  r.Sf6 = emission(eiSF6);
  r.Co2Equ = emission(eiCO2Equ);
  const auto costs = [&](double (*sum)(int, TScope, int)) {
    return TScoped{sum(o, TScope::sc_Local, ge), sum(o, TScope::sc_Global, ge), sum(o, TScope::sc_Total, ge)};
  };
  r.InternalCosts = costs(SumInternalCosts);
  r.ExternalCosts = costs(SumExternalCosts);
  TGrafikErgebnis& e = ResultEvaluator(ge);
  e.SetArt(TVisArt::geEmployment);
  e.ReCalc();
  r.Employment = {e.GetErgEmployment(TScope::sc_Local, o, 0), e.GetErgEmployment(TScope::sc_Global, o, 0),
                  e.GetErgEmployment(TScope::sc_Total, o, 0)};
  for (TRessourceKind kind : kResourceKinds) r.Kea += Of(stores.Resources.KEA.At(kind, ge), o);
  return r;
}

/// Makes scenario `s` (from 0) the current one and balances it.
void BalanceScenario(int s) {
  TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
  scenarios.SetActObject(scenarios.Object(s));
  Q6().LowerCalcState(TCalcState::OutOfDate);
  ASSERT_TRUE(CalcBalance()) << LastBalanceReport();
  ASSERT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);
}

/// Every number of the balance of scenario `s` that a reload must reproduce, by a readable key.
std::map<std::string, double> Numbers(const TResultStores& stores, int s) {
  std::map<std::string, double> n;
  const TLirvoCollection& processes = Collection(TCollectionSlot::Processes);
  for (int o = 1; o <= kOptions; ++o) {
    const std::string key = std::to_string(s) + "/" + std::to_string(o);
    for (int i = 0; i < processes.Count(); ++i) {
      const auto& p = dynamic_cast<const TProzess&>(*processes.Object(i));
      n["turnover " + key + " " + p.GetName()] = p.GetUmsatz(o);
      for (TKindOfCost kind : {TKindOfCost::c_Invest, TKindOfCost::c_Fuel})
        n["cost " + key + "/" + std::to_string(static_cast<int>(kind)) + " " + p.GetName()] = p.GetKosten(o, kind);
    }
    for (int ge = 1; ge <= 2; ++ge) {
      const std::string view = key + "/" + std::to_string(ge);
      for (int ei = TEmissionResults::kFirstIndex; ei <= TEmissionResults::kLastIndex; ++ei) {
        const TSchadArray& a = stores.Emissions.At(ei, ge);
        const std::string emission = "emission " + view + "/" + std::to_string(ei);
        n[emission + " local"] = a.GetValue(TScope::sc_Local, o);
        n[emission + " global"] = a.GetValue(TScope::sc_Global, o);
        n[emission + " completeness"] = static_cast<int>(a.GetCompleteness(o));
      }
      const TOptionResults r = Read(stores, o, ge);
      for (const auto& [name, value] : {std::pair{"internal costs", r.InternalCosts},
                                        std::pair{"external costs", r.ExternalCosts},
                                        std::pair{"employment", r.Employment}, std::pair{"kea", r.Kea}}) {
        n[std::string(name) + " " + view + " local"] = value.Local;
        n[std::string(name) + " " + view + " global"] = value.Global;
      }
    }
  }
  return n;
}

/// The annuity factor of the cost record: interest i over n years.
double Annuity(double i, double n) { return i * std::pow(1 + i, n) / (std::pow(1 + i, n) - 1); }

/// Cost per TJ of output of a plant of 1 MW: capital (5 % interest), fixed and variable cost.
double CostPerTJ(double investPerMW, double lifetime, double fixedPerMW, double var, double hours) {
  const double yearly = hours * 0.0036;  // TJ a year per MW
  return Annuity(0.05, lifetime) * investPerMW / yearly + fixedPerMW / yearly + var;
}

/// What a plant derives from the objects it links to, as the page shows it.
struct TCombustionFacts {
  double StoredSO2;  ///< the factor the record keeps
  double SO2;
  double Ash;
  double FgdResidue;  ///< what the desulphurisation leaves
  bool operator==(const TCombustionFacts&) const = default;
};

TCombustionFacts CombustionFacts(const std::string& engName) {
  auto& plant = dynamic_cast<TVerbrennung&>(Process(engName));
  return {plant.TRealProzess::GetEF(TEI_All(1)), plant.GetEF(TEI_All(1)), plant.GetEF(TEI_All(35)),
          plant.GetEF(TEI_All(36))};
}

class DefaultProject : public ::testing::Test {
 protected:
  void SetUp() override {
    projtest::PrepareProgramState();
    ASSERT_TRUE(fs::exists(DefaultProjectFile())) << DefaultProjectFile();
    Load(DefaultProjectFile().string());
  }

  /// Loads `file` and filters result view 2 to Germany, the location of the power plants.
  void Load(const std::string& file) {
    std::string failure;
    ASSERT_TRUE(LoadProject(file, true, &failure)) << failure;
    ResultEvaluator(2).SetLocation(&Process("Hard coal power plant").GetLocation());
  }

  static const TResultStores& Stores() { return ResultStores("DefaultProject"); }

  TProjectEnv FEnv;
};

TEST_F(DefaultProject, EveryObjectPassesItsCheckAndEveryPlantHasCostsAndStaff) {
  for (TCollectionSlot slot : kAllCollectionSlots) {
    if (slot == TCollectionSlot::Sources) continue;  // a source has no source of its own
    TLirvoCollection& collection = Collection(slot);
    for (int i = 0; i < collection.Count(); ++i) {
      TLirvoObject& object = *collection.Object(i);
      const TCheckFlags flags = object.Check();
      std::string texts;
      for (const std::string& text : CheckErrorTexts(flags, true)) texts += text + "; ";
      EXPECT_EQ(flags, 0u) << object.GetName() << ": " << texts;
    }
  }
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
  // Every collection fixes its links up: a failing one would leave the
  // collections after it (the scenarios' sums among them) as read.
  EXPECT_TRUE(FixUpAllCollections());

  // Every plant has a product cost and staff; the mix only stands for shares
  // of the plants, and the fuel mixer, no plant at all, for shares of the mines.
  const TLirvoCollection& processes = Collection(TCollectionSlot::Processes);
  for (int i = 0; i < processes.Count(); ++i) {
    if (processes.Object(i)->EngName() == "Hard coal blend") {
      EXPECT_NE(dynamic_cast<const TFuelMixer*>(processes.Object(i)), nullptr);
      continue;
    }
    auto& plant = dynamic_cast<TRealProzess&>(*processes.Object(i));
    if (plant.EngName() == "Electricity mix") continue;
    SCOPED_TRACE(plant.GetName());
    const double cost = plant.GetErzeugnisKosten();
    EXPECT_TRUE(std::isfinite(cost) && cost > 0) << cost;
    EXPECT_GT(plant.GetInvestSum(), 0);
    EXPECT_GT(plant.GetEmployees(1), 0);
    EXPECT_GT(plant.GetNaceCode().Division, 0);
    EXPECT_EQ(plant.CountReference(), 1);
  }
}

TEST_F(DefaultProject, BuiltInResidueLinksAreNamedAfterTheEmissionCatalogue) {
  // The registration of the product classes gave the links the catalogue's
  // names: without them they would read "EI 35".
  const TRealProzess& plant = Process("Hard coal power plant");
  const std::pair<TEI_All, const char*> residues[] = {
      {eiAsche, "Asche"}, {eiREAReststoff, "REA-Reststoff"}, {39, "Abraum"}};
  for (const auto& [ei, name] : residues) {
    TResidualLink& link = plant.GetResidualLink(ei);
    ASSERT_EQ(link.ResidualIndex(), ei);
    EXPECT_EQ(link.GetResidualName(), name);
  }
}

// ---- Per option: plausible amounts, complete emissions, consistent scopes -------------------

/// What an option of the project must come to. Amounts per option: 1 TJ of
/// electricity; 1 t of steel; 1 t of cement; 1 TJ each of heat and diesel.
struct TOptionExpectation {
  int Scenario;
  int Option;
  double Co2Min, Co2Max;    ///< kg, all processes
  double CostMin, CostMax;  ///< internal costs, €
  double DemandOfGroup;     ///< the demand the specific cost is a mean over
};

constexpr TOptionExpectation kOptionExpectations[] = {
    {0, 1, 240e3, 300e3, 10e3, 20e3, 1},   // hard coal: 860-1080 g CO2 and 3.6-7.2 ct per kWh
    {0, 2, 300e3, 370e3, 9e3, 18e3, 1},    // lignite: 1080-1330 g per kWh
    {0, 3, 200e3, 300e3, 9e3, 20e3, 1},    // 40 % hard coal, 35 % lignite, 25 % natural gas
    {1, 1, 1.5e3, 2.2e3, 250, 700, 1000},  // blast-furnace steel: 1.5-2.2 t CO2 per t
    {1, 2, 550, 800, 30, 120, 1000},       // Portland cement: 0.55-0.8 t CO2 per t
    {1, 3, 60e3, 90e3, 15e3, 35e3, 2},     // 1 TJ of gas heat (62 t at the boiler) and 1 TJ of diesel
    {2, 1, 240e3, 260e3, 10e3, 20e3, 1},   // hard coal blend: 94.6 t per TJ of coal at 40 %, and a little grid power
};

TEST_F(DefaultProject, LoadsQuietlyAndBalancesEveryOptionCompletelyAndPlausibly) {
  // The first scenario is the current one: the files do not say which one was.
  ASSERT_EQ(Collection(TCollectionSlot::Scenarios).Count(), kScenarios);
  EXPECT_EQ(GetActScenario(), Collection(TCollectionSlot::Scenarios).Object(0));
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
  const TResultStores& stores = Stores();

  for (const TOptionExpectation& x : kOptionExpectations) {
    SCOPED_TRACE("scenario " + std::to_string(x.Scenario) + " option " + std::to_string(x.Option));
    if (x.Option == 1) {
      BalanceScenario(x.Scenario);
      EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
    }
    const int o = x.Option;

    const TLirvoCollection& processes = Collection(TCollectionSlot::Processes);
    for (int i = 0; i < processes.Count(); ++i) {
      const double u = dynamic_cast<const TProzess&>(*processes.Object(i)).GetUmsatz(o);
      EXPECT_TRUE(std::isfinite(u) && u >= 0) << processes.Object(i)->GetName() << ": " << u;
    }

    for (int ge = 1; ge <= 2; ++ge) {
      SCOPED_TRACE("view " + std::to_string(ge));
      for (int ei = TEmissionResults::kFirstIndex; ei <= TEmissionResults::kLastIndex; ++ei)
        EXPECT_NE(stores.Emissions.At(ei, ge).GetCompleteness(o), TCompleteness::cpPart) << "index " << ei;
      for (int ei : {eiCO2Equ, eiSO2Equ, eiSO2, eiNOx, eiStaub, eiCO2, eiCH4, eiN2O}) {
        EXPECT_EQ(stores.Emissions.At(ei, ge).GetCompleteness(o), TCompleteness::cpFull) << "index " << ei;
        EXPECT_GT(stores.Emissions.At(ei, ge).GetValue(TScope::sc_Total, o), 0) << "index " << ei;
      }

      const TOptionResults r = Read(stores, o, ge);
      // CO2 equivalents with the GWP100 of the fifth IPCC report, in every
      // scope; the grid's switchgear leaks SF6.
      EXPECT_GT(r.Sf6.Total, 0);
      for (auto [co2Equ, co2, ch4, n2o, sf6] :
           {std::tuple{r.Co2Equ.Local, r.Co2.Local, r.Ch4.Local, r.N2o.Local, r.Sf6.Local},
            std::tuple{r.Co2Equ.Global, r.Co2.Global, r.Ch4.Global, r.N2o.Global, r.Sf6.Global}})
        EXPECT_NEAR(co2Equ, co2 + 28 * ch4 + 265 * n2o + 23500 * sf6, 1e-9 * r.Co2Equ.Total);

      for (const auto& [name, v] :
           {std::pair{"CO2", r.Co2}, std::pair{"CO2 equivalent", r.Co2Equ},
            std::pair{"internal costs", r.InternalCosts}, std::pair{"external costs", r.ExternalCosts},
            std::pair{"employment", r.Employment}, std::pair{"cumulative energy demand", r.Kea}}) {
        SCOPED_TRACE(name);
        EXPECT_GT(v.Total, 0);
        EXPECT_NEAR(v.Local + v.Global, v.Total, 1e-9 * v.Total);
        if (ge == 1) {
          EXPECT_EQ(v.Global, 0);  // without a filter everything is local
        }
      }
      // The view filtered to Germany sees the same totals, with the Norwegian
      // gas and oil and the Swedish ore outside: every option reaches some of
      // them, at least through the gas share of the grid.
      if (ge == 2) {
        const TOptionResults unfiltered = Read(stores, o, 1);
        for (const auto& [name, filtered, all] :
             {std::tuple{"CO2", r.Co2, unfiltered.Co2},
              std::tuple{"external costs", r.ExternalCosts, unfiltered.ExternalCosts},
              std::tuple{"employment", r.Employment, unfiltered.Employment},
              std::tuple{"cumulative energy demand", r.Kea, unfiltered.Kea}}) {
          SCOPED_TRACE(name);
          EXPECT_NEAR(filtered.Total, all.Total, 1e-9 * all.Total);
          EXPECT_GT(filtered.Global, 0);
          EXPECT_GT(filtered.Local, 0);
        }
        // Internal costs are booked on the demanded processes, all of them German.
        EXPECT_EQ(r.InternalCosts.Global, 0);
      }
    }

    const TOptionResults r = Read(stores, o, 1);
    EXPECT_GE(r.Co2.Total, x.Co2Min);
    EXPECT_LE(r.Co2.Total, x.Co2Max);
    EXPECT_GE(r.InternalCosts.Total, x.CostMin);
    EXPECT_LE(r.InternalCosts.Total, x.CostMax);
    // The specific cost is the mean product cost of the option's demands.
    TGrafikErgebnis& costs = ResultEvaluator(1);
    costs.SetArt(TVisArt::geKosten);
    costs.SetSub(5);
    EXPECT_NEAR(costs.GetValue(o).All / costs.GetEinheit().w() * x.DemandOfGroup, r.InternalCosts.Total,
                1e-9 * r.InternalCosts.Total);
  }
}

// ---- Hand-checked numbers ---------------------------------------------------------------

TEST_F(DefaultProject, AgreesWithNumbersWorkedOutByHand) {
  BalanceScenario(0);
  const TResultStores& stores = Stores();
  const TOptionResults coal = Read(stores, 1, 1), lignite = Read(stores, 2, 1), mix = Read(stores, 3, 1);
  EXPECT_GT(lignite.Co2.Total, coal.Co2.Total);
  EXPECT_LT(mix.Co2.Total, coal.Co2.Total);
  EXPECT_GT(coal.Kea.Total, 1 / 0.38);
  EXPECT_GT(lignite.Kea.Total, 1 / 0.36);

  // The lignite plant: 1000 MW, 7000 h, 40 years, 1.8 million € per MW; its
  // capital cost per TJ is the annuity of the investment over a year's output.
  // Its flue-gas treatment adds, per MW of output, the stages' investment
  // (SCR 50 000, precipitator 30 000, scrubber 100 000 € per MW of firing
  // capacity) for two generations of 20 years, the second discounted by
  // 1.05^-20, their fixed cost (1500 + 800 + 3000 € per MW and year) and their
  // variable cost (30 + 5 + 60 € per TJ of coal), all over the net efficiency,
  // which the stages' energy takes off the gross 0.36.
  TRealProzess& plant = Process("Lignite power plant");
  const double eta = plant.GetNetEta();
  EXPECT_LT(eta, 0.36);
  EXPECT_GT(eta, 0.35);
  const double filterInvest = 180e3 / eta * (1 + std::pow(1.05, -20));
  const double filterFixed = 5300 / eta, filterVar = 95 / eta;
  const std::unique_ptr<TCost> record = plant.GetCostData(plant.Benutzung(), plant.GetLeistung());
  EXPECT_NEAR(Annuity(0.05, 40), 0.0582782, 1e-7);
  EXPECT_NEAR(record->GetSpec(TKindOfCost::c_Annuity), Annuity(0.05, 40) * (1.8e6 + filterInvest) / (7000 * 0.0036),
              1e-6);
  // The investment booked for 1 TJ demanded ("Inv.Kosten" of the results,
  // per unit of the plant's turnover): the plant's investment over its
  // lifetime's output, the flue-gas stages included as in the annuity above.
  // This figure moved when the stages came in: it once counted the plant's
  // own items alone (1.5E6 / 864 = 1 736.11 € coal, 1.8E6 / 1 008 =
  // 1 785.71 € lignite), beside an annuity that counted the stages too.
  // Coal: 800 MW, 6000 h, 40 years, 1.5E6 € per MW, net η 0.374512, stages
  // 180 000 × 1.376889 / 0.374512 = 661 768.7 € per MW:
  // (1.5E6 + 661 768.7) / (6000 × 0.0036 × 40) = 2 502.05 € per TJ.
  // Lignite: η 0.353768, stages 700 572.5 € per MW:
  // (1.8E6 + 700 572.5) / (7000 × 0.0036 × 40) = 2 480.73 € per TJ.
  struct TInvestCase {
    const char* plant;
    int option;
    double investPerMW, hours, byHand;
  };
  TGrafikErgebnis& investment = ResultEvaluator(1);
  investment.SetArt(TVisArt::geKosten);
  investment.SetSub(4);
  for (const TInvestCase c : {TInvestCase{"Hard coal power plant", 1, 1.5e6, 6000, 2502.05},
                              TInvestCase{"Lignite power plant", 2, 1.8e6, 7000, 2480.73}}) {
    SCOPED_TRACE(c.plant);
    TRealProzess& p = Process(c.plant);
    const double stages = 180e3 / p.GetNetEta() * (1 + std::pow(1.05, -20));
    const double perTJ = (c.investPerMW + stages) / (c.hours * 0.0036 * 40);
    EXPECT_NEAR(perTJ, c.byHand, 0.005);
    EXPECT_NEAR(investment.GetFaktor(p, c.option, false) * p.GetUmsatz(c.option), perTJ, 1e-6);
  }
  // Internal costs of 1 TJ of lignite power: the plant's own cost plus the
  // lignite mine's cost (3000 MW, 7000 h, 40 years, 400 000 € per MW,
  // 15 000 € per MW and year, 300 € per TJ) for 1 / η TJ of lignite.
  const double mineCost = CostPerTJ(400e3, 40, 15e3, 300, 7000);
  EXPECT_NEAR(lignite.InternalCosts.Total,
              CostPerTJ(1.8e6 + filterInvest, 40, 40e3 + filterFixed, 1200 + filterVar, 7000) + mineCost / eta, 1e-6);

  // Direct employment: 400 people run 25 200 TJ a year.
  TGrafikErgebnis& employment = ResultEvaluator(1);
  employment.SetArt(TVisArt::geEmployment);
  employment.SetSub(1);
  EXPECT_NEAR(employment.GetFaktor(plant, 2, false), 400.0 / 25200, 1e-12);

  // The hard coal plant burns 1 / η TJ of coal per TJ (η the net efficiency
  // after its flue-gas treatment), and the coal mine draws grid power, so the
  // loop raises the plant above its demand.
  TRealProzess& coalPlant = Process("Hard coal power plant");
  EXPECT_GT(coalPlant.GetUmsatz(1), 1);
  EXPECT_LT(coalPlant.GetUmsatz(1), 1.05);
  EXPECT_NEAR(Process("Hard coal mining").GetUmsatz(1), coalPlant.GetUmsatz(1) / coalPlant.GetNetEta(), 1e-9);
  // The gas of the mix comes from Norway: at least 0.25 / 0.57 TJ of primary energy outside Germany.
  const TOptionResults mixFiltered = Read(stores, 3, 2);
  EXPECT_GT(mixFiltered.Kea.Global, 0.25 / 0.57);
  EXPECT_LT(mixFiltered.Kea.Global, 1.1 * 0.25 / 0.57);

  // Co-products: the steel works carries 1 / (1 + 0.28) of its burdens (slag
  // by mass), the refinery 1 / (1 + 0.25) (heavy fuel oil by energy).
  BalanceScenario(1);
  EXPECT_NEAR(Process("Integrated steel works").GetUmsatz(1), 1000 / 1.28, 1e-9);
  EXPECT_NEAR(Process("Iron ore mining").GetUmsatz(1), 1.5 * 1000 / 1.28, 1e-9);
  EXPECT_NEAR(Process("Cement works").GetUmsatz(2), 1000, 1e-9);
  // The quarry also sends limestone to the coal plants' scrubbers for the
  // grid power the option draws.
  const auto scrubbers = [&](int o) {
    double sum = 0;
    for (const char* name : {"Hard coal power plant", "Lignite power plant"}) {
      auto& burner = dynamic_cast<TVerbrennung&>(Process(name));
      sum += burner.GetUmsatz(o) * burner.SorbensConsum(3);
    }
    return sum;
  };
  EXPECT_GT(scrubbers(2), 0);
  EXPECT_NEAR(Process("Limestone quarry").GetUmsatz(2), 1000 / 0.86 + scrubbers(2), 1e-9);
  EXPECT_NEAR(Process("Refinery").GetUmsatz(3), 1 / 1.25, 1e-3);  // plus a little diesel for the mines
  EXPECT_NEAR(Process("Natural gas boiler").GetUmsatz(3), 1, 1e-12);
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
}

TEST_F(DefaultProject, TheFuelMixerBlendsTheCoalOfItsPlantByItsShares) {
  BalanceScenario(2);
  auto& blend =
      dynamic_cast<TFuelMixer&>(*Collection(TCollectionSlot::Processes).GetLirvoObjectByName("Hard coal blend"));
  TRealProzess& plant = Process("Hard coal blend power plant");
  // 1 TJ of power at 40 %: 2.5 TJ of coal through the mixer, 40 % of it from
  // Colombia. The Ruhr mine's 60 % (1.5 TJ) grows by the grid power it
  // draws: 0.02 TJ per TJ of coal, 5 % grid losses, 40 % of it from the
  // hard coal plant at 38 %, which burns the mine's coal again; the lignite
  // and gas plants' own grid power adds a little more.
  EXPECT_NEAR(plant.GetUmsatz(1), 1, 1e-12);
  EXPECT_NEAR(blend.GetUmsatz(1), 1 / 0.40, 1e-9);
  EXPECT_NEAR(Process("Hard coal open-cast mining Colombia").GetUmsatz(1), 0.4 / 0.40, 1e-9);
  const double gain = 0.02 * 1.05 * 0.4 / 0.38;
  const double ruhr = Process("Hard coal mining").GetUmsatz(1);
  EXPECT_GT(ruhr, 1.5 / (1 - gain));
  EXPECT_LT(ruhr, 1.002 * 1.5 / (1 - gain));
  EXPECT_EQ(blend.NachfrageBei(&Process("Hard coal mining"), 1), 0.6 * blend.GetUmsatz(1));

  // Both mines sell the same coal at 2700 € per TJ, and so does the blend;
  // the plant pays it for 2.5 TJ on top of its own cost.
  EXPECT_DOUBLE_EQ(blend.GetErzeugnisKosten(), 2700);
  const TOptionResults r = Read(Stores(), 1, 1);
  EXPECT_NEAR(r.InternalCosts.Total, CostPerTJ(1.6e6, 40, 35e3, 1000, 6000) + 2700 / 0.40, 1e-6);
  // The plant's own CO2: 94 600 kg per TJ of coal.
  EXPECT_GT(r.Co2.Total, 94600 / 0.40);
  // Seen from Germany, the Colombian TJ of coal is the primary energy abroad,
  // with a little Norwegian gas of the grid power.
  const TOptionResults filtered = Read(Stores(), 1, 2);
  EXPECT_GT(filtered.Kea.Global, 1.0);
  EXPECT_LT(filtered.Kea.Global, 1.05);
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
}

// ---- Save and reload ------------------------------------------------------------------------

TEST_F(DefaultProject, SurvivesASaveAndReloadUnchanged) {
  std::map<std::string, double> before;
  for (int s = 0; s < kScenarios; ++s) {
    BalanceScenario(s);
    before.merge(Numbers(Stores(), s));
  }
  const std::string copy = FEnv.Base("copy") + ".prd";
  SetProjectFileName(copy);
  std::string failure;
  ASSERT_TRUE(SaveProject(true, &failure)) << failure;
  Load(copy);
  std::map<std::string, double> after;
  for (int s = 0; s < kScenarios; ++s) {
    BalanceScenario(s);
    after.merge(Numbers(Stores(), s));
  }
  EXPECT_EQ(after, before);
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
}

TEST_F(DefaultProject, ASaveRightAfterOpeningWritesTheDerivedValuesOfTheLinkedObjects) {
  // The plants' derived values (net efficiency, the emission factors behind
  // the flue-gas stages) are computed once every link of the project
  // resolves: a save right after opening writes what a save after every
  // process was brought up to date writes, byte for byte.
  const TCombustionFacts plant = CombustionFacts("Hard coal power plant");
  EXPECT_GT(plant.FgdResidue, 0);  // the desulphurisation stage is applied
  const std::string first = FEnv.Base("first") + ".prd";
  SetProjectFileName(first);
  std::string failure;
  ASSERT_TRUE(SaveProject(true, &failure)) << failure;

  Collection(TCollectionSlot::Processes).Update();
  EXPECT_EQ(CombustionFacts("Hard coal power plant"), plant);
  const std::string updated = FEnv.Base("updated") + ".prd";
  SetProjectFileName(updated);
  ASSERT_TRUE(SaveProject(true, &failure)) << failure;

  // Against the bundled files too: every part keeps its size. (The header
  // names who saved it, categories and sources come back sorted, and the
  // flue-gas stages' location references are renumbered: none of these are
  // derived values.)
  const fs::path bundled = DefaultProjectFile();
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(bundled.parent_path())) {
    if (entry.path().stem() != bundled.stem()) continue;
    const fs::path a = fs::path(first).replace_extension(entry.path().extension());
    const fs::path b = fs::path(updated).replace_extension(entry.path().extension());
    if (!fs::exists(a)) continue;  // a part the bundled project brings and a save leaves out
    ++compared;
    EXPECT_TRUE(ReadWholeFile(a) == ReadWholeFile(b)) << a.filename() << " differs from " << b.filename();
    EXPECT_EQ(fs::file_size(a), fs::file_size(entry.path())) << a.filename();
  }
  EXPECT_GE(compared, 10);
  Load(first);
  EXPECT_EQ(CombustionFacts("Hard coal power plant"), plant);
}

}  // namespace
}  // namespace lirvo
