#include "project/balance.h"

#include "core/errors.h"
#include "core/links.h"
#include "core/settings.h"
#include "processes/energy_conversion.h"
#include "processes/extraction.h"
#include "refdata/energy_carriers.h"
#include "processes/turnover_list.h"
#include "project/generic_scenario.h"
#include "project/scenario_collection.h"
#include "processes/process_test_support.h"
#include "result_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using resulttest::TResultEnv;

constexpr TScope sc_Local = TScope::sc_Local;
constexpr TScope sc_Global = TScope::sc_Global;
constexpr TScope sc_Total = TScope::sc_Total;

/// A process of a hand-built network: the process tests' kind (each input
/// asks its supplier for `factor` units per unit of remainder), whose results
/// step books fixed factors per unit of turnover (CO2 into emission index 1,
/// fossil KEA, a resource, area once per option) and the employment.
class TNetProcess : public processtest::TTestProcess {
 public:
  TCheckFlags Check() override { return Flags; }
  double GetErzeugnisKosten() override { return Cost; }

  void AddSchadstoffe(int Opt, int ge) override {
    if (ThrowOnBooking) throw EQ6Error("booking failed in " + GetName());
    const double u = GetUmsatz(Opt);
    const TScope sc = GetScope(ge);
    EmissionResults("test").At(1, ge).AddValue(sc, Opt, Co2 * u);
    ResourceResults("test").KEA.At(TRessourceKind::trk_fos, ge).AddValue(sc, Opt, Kea * u);
    if (Resource) Resource->AddUmsatz(TRessourceUmsatz::tru_Ressource, sc, Opt, ge, ResourceUse * u);
    if (ge == 1) AddArea(Opt, AreaFactor * u);
  }
  void AddEmployment(int Opt, double r) override { AddEmploymentIndirect(Opt, Jobs * r); }

  double Co2 = 1, Kea = 2, ResourceUse = 0, AreaFactor = 3, Jobs = 0.5, Cost = 0;
  TRessource* Resource = nullptr;
  TCheckFlags Flags = 0;
  bool ThrowOnBooking = false;
};

/// A generic option whose findings the test sets (owner and source are not
/// what these tests are about).
class TTestOption : public TLirvoScenarioOption {
 public:
  TTestOption() { FinishCreation(); }
  TCheckFlags Check() override { return Flags; }
  TCheckFlags Flags = 0;
};

/// The result environment with a scenario collection.
class TBalanceEnv : public TResultEnv {
 public:
  TBalanceEnv() {
    RegisterScenarioClasses();
    Evaluator(1).SetLocation(Germany);
    AddProduct<TImmateriellerET>("Strom");  // a project without products counts as not loaded
  }
  TScenarioCollection Scenarios;

  TNetProcess& Net(const std::string& name, const TQ6Location* location = nullptr) {
    auto process = std::make_unique<TNetProcess>();
    process->FinishCreation();
    process->SetDomName(name);
    process->SetEngName(name);
    process->SetLocation(location ? *location : *Germany);
    return static_cast<TNetProcess&>(Processes.AddObject(std::move(process)));
  }

  /// A generic scenario with `options` options, added and active.
  TLirvoScenario& Scenario(int options) {
    auto scenario = std::make_unique<TLirvoScenario>();
    scenario->FinishCreation();
    scenario->SetDomName("Szenario");
    scenario->SetEngName("Scenario");
    for (int i = 1; i <= options; ++i) scenario->InsertOption(i, std::make_unique<TTestOption>());
    auto& added = static_cast<TLirvoScenario&>(Scenarios.AddObject(std::move(scenario)));
    Scenarios.SetActObject(&added);
    return added;
  }

  static void Demand(TLirvoScenario& scenario, int Opt, TProzess& process, double value) {
    TLirvoScenarioOption& option = *scenario.GenericOption(Opt);
    auto link = std::make_unique<TIOLink>();
    link->SetLinkObject(&process);
    link->SetValue(value);
    option.InsertDemand(TLirvoDemand::gdEnergy, option.GetCountDemands(TLirvoDemand::gdEnergy), std::move(link));
  }

  THeadlessUI& UI() { return dynamic_cast<THeadlessUI&>(Q6().UI()); }

 private:
  TScopedProjectCollection FScenarioSlot{TCollectionSlot::Scenarios, &Scenarios};
};

/// Everything the results step produces for a few processes and options.
std::map<std::string, double> Snapshot(TBalanceEnv& env, const std::vector<TNetProcess*>& processes, int options) {
  std::map<std::string, double> s;
  for (int o = 1; o <= options; ++o) {
    const std::string n = std::to_string(o);
    for (int ge = 1; ge <= 2; ++ge) {
      const std::string g = n + "/" + std::to_string(ge);
      for (TScope sc : {sc_Local, sc_Global}) {
        const std::string k = g + "/" + std::to_string(static_cast<int>(sc));
        s["co2 " + k] = env.Stores().Emissions.At(1, ge).GetValue(sc, o);
        s["kea " + k] = env.Stores().Resources.KEA.At(TRessourceKind::trk_fos, ge).GetValue(sc, o);
        s["cost " + k] = SumInternalCosts(o, sc, ge);
      }
    }
    for (TNetProcess* p : processes) {
      s["turnover " + p->GetName() + n] = p->GetUmsatz(o);
      s["area " + p->GetName() + n] = p->GetArea(o);
      s["jobs " + p->GetName() + n] = p->GetEmploymentI(o);
      s["fuel " + p->GetName() + n] = p->GetKosten(o, TKindOfCost::c_Fuel);
      if (p->Resource) s["share " + p->GetName() + n] = p->Resource->GetErgAnteil(sc_Total, o, 1);
    }
  }
  return s;
}

TEST(Balance, AChainIsExactInEveryOption) {
  TBalanceEnv env;
  TNetProcess& a = env.Net("A");
  TNetProcess& b = env.Net("B");
  TNetProcess& c = env.Net("C");
  a.AddInput(b, 0.5);
  b.AddInput(c, 2);
  a.Cost = 3;
  TLirvoScenario& scenario = env.Scenario(2);
  TBalanceEnv::Demand(scenario, 1, a, 10);
  TBalanceEnv::Demand(scenario, 2, b, 4);

  ASSERT_TRUE(CalcBalance()) << ::testing::PrintToString(env.UI().Texts());
  EXPECT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);
  const double expected[2][3] = {{10, 5, 10}, {0, 4, 8}};
  for (int o = 1; o <= 2; ++o) {
    SCOPED_TRACE(o);
    EXPECT_NEAR(a.GetUmsatz(o), expected[o - 1][0], 1e-12);
    EXPECT_NEAR(b.GetUmsatz(o), expected[o - 1][1], 1e-12);
    EXPECT_NEAR(c.GetUmsatz(o), expected[o - 1][2], 1e-12);
    const double total = expected[o - 1][0] + expected[o - 1][1] + expected[o - 1][2];
    EXPECT_NEAR(env.Stores().Emissions.At(1, 1).GetValue(sc_Total, o), total, 1e-9);
    EXPECT_NEAR(env.Stores().Resources.KEA.At(TRessourceKind::trk_fos, 1).GetValue(sc_Total, o), 2 * total, 1e-9);
    EXPECT_NEAR(c.GetArea(o), 3 * expected[o - 1][2], 1e-9);
    EXPECT_NEAR(c.GetEmploymentI(o), 0.5 * expected[o - 1][2], 1e-9);
  }
  EXPECT_DOUBLE_EQ(a.GetKosten(1, TKindOfCost::c_Fuel), 30);  // product cost 3 × demand 10
  EXPECT_DOUBLE_EQ(a.GetKosten(2, TKindOfCost::c_Fuel), 0);

  // At state 6 nothing is computed again: no progress window.
  const auto progressBefore = env.UI().ProgressMessages().size();
  EXPECT_TRUE(CalcBalance());
  EXPECT_EQ(env.UI().ProgressMessages().size(), progressBefore);
}

TEST(Balance, LoopsLieWithinThePrecisionOfTheExactSolution) {
  // Each network: its inputs (consumer, supplier, factor), a demand of 1 on
  // the first process and the exact turnovers.
  struct TInput {
    int Consumer, Supplier;
    double Factor;
  };
  struct TCase {
    const char* Name;
    std::vector<TInput> Inputs;
    std::vector<double> Exact;
  };
  const TCase cases[] = {
      // x_A = 1 + 0.4 x_B, x_B = 0.5 x_A
      {"two-process loop", {{0, 1, 0.5}, {1, 0, 0.4}}, {1 / 0.8, 0.5 / 0.8}},
      // A supplies half of itself (the check of a real process flags this,
      // but once it passes the push must still end): x_A = 1 / (1 - 0.5).
      {"self-loop", {{0, 0, 0.5}, {0, 1, 1}}, {2, 2}},
  };
  for (const TCase& c : cases)
    for (int digits : {1, 2, 3}) {
      SCOPED_TRACE(std::string(c.Name) + ", digits " + std::to_string(digits));
      TBalanceEnv env;
      GetInitFile().SetStellen(digits);
      std::vector<TNetProcess*> net;
      for (std::size_t k = 0; k < c.Exact.size(); ++k) net.push_back(&env.Net(std::string(1, char('A' + k))));
      for (const TInput& in : c.Inputs)
        net[static_cast<std::size_t>(in.Consumer)]->AddInput(*net[static_cast<std::size_t>(in.Supplier)], in.Factor);
      TLirvoScenario& scenario = env.Scenario(1);
      TBalanceEnv::Demand(scenario, 1, *net[0], 1);
      ASSERT_TRUE(CalcBalance());
      for (std::size_t k = 0; k < c.Exact.size(); ++k)
        EXPECT_NEAR(net[k]->GetUmsatz(1), c.Exact[k], GetInitFile().FullEps() * c.Exact[0]) << k;
    }
}

TEST(Balance, ResourceSharesFollowTheLargestAbsoluteUse) {
  TBalanceEnv env;
  std::vector<TNetProcess*> users;
  const double uses[] = {4, 2, -1, 0};
  for (int i = 0; i < 4; ++i) {
    TNetProcess& p = env.Net("P" + std::to_string(i));
    p.Resource = &env.AddProduct<TRessource>("R" + std::to_string(i));
    p.ResourceUse = uses[i];
    users.push_back(&p);
  }
  TLirvoScenario& scenario = env.Scenario(2);
  for (TNetProcess* p : users) TBalanceEnv::Demand(scenario, 1, *p, 1);
  TBalanceEnv::Demand(scenario, 2, *users[3], 1);  // option 2 uses no resource at all
  ASSERT_TRUE(CalcBalance());
  const double shares[] = {100, 50, -25, 0};
  for (int i = 0; i < 4; ++i)
    for (TScope sc : {sc_Local, sc_Total}) {
      EXPECT_NEAR(users[static_cast<std::size_t>(i)]->Resource->GetErgAnteil(sc, 1, 1), shares[i], 1e-9) << i;
      EXPECT_EQ(users[static_cast<std::size_t>(i)]->Resource->GetErgAnteil(sc, 2, 1), 0) << i;
    }
  EXPECT_EQ(users[0]->Resource->GetErgAnteil(sc_Global, 1, 1), 0);  // nothing abroad
}

/// A network with costs, a loop, two locations and a resource.
struct TStateFixture {
  explicit TStateFixture(TBalanceEnv& env)
      : a(env.Net("A")), b(env.Net("B", env.France)), c(env.Net("C")) {
    a.AddInput(b, 0.5);
    b.AddInput(c, 0.8);
    c.AddInput(b, 0.25);
    a.Cost = 2;
    c.Cost = 5;
    c.Resource = &env.AddProduct<TRessource>("Erdgas");
    c.ResourceUse = 1.5;
    TLirvoScenario& scenario = env.Scenario(2);
    TBalanceEnv::Demand(scenario, 1, a, 10);
    TBalanceEnv::Demand(scenario, 2, c, 7);
    TBalanceEnv::Demand(scenario, 2, a, 1);
  }
  std::vector<TNetProcess*> All() { return {&a, &b, &c}; }
  TNetProcess& a;
  TNetProcess& b;
  TNetProcess& c;
};

TEST(Balance, AResultsStepOnItsOwnEqualsAFullRun) {
  TBalanceEnv env;
  TStateFixture net(env);
  ASSERT_TRUE(CalcBalance());
  const auto full = Snapshot(env, net.All(), 2);
  EXPECT_GT(full.at("area C1"), 0);
  EXPECT_GT(full.at("kea 1/1/0"), 0);

  // A factor set changed: only the results step runs again.
  Q6().LowerCalcState(TCalcState::TurnoversComputed);
  const int pushes = net.a.Pushes;
  ASSERT_TRUE(CalcBalance());
  EXPECT_EQ(net.a.Pushes, pushes);  // no turnover step
  EXPECT_EQ(Snapshot(env, net.All(), 2), full);

  // And twice in a row: still nothing booked twice.
  Q6().LowerCalcState(TCalcState::TurnoversComputed);
  ASSERT_TRUE(CalcBalance());
  EXPECT_EQ(Snapshot(env, net.All(), 2), full);

  // A fresh full run gives the same again.
  Q6().LowerCalcState(TCalcState::OutOfDate);
  ASSERT_TRUE(CalcBalance());
  EXPECT_GT(net.a.Pushes, pushes);
  EXPECT_EQ(Snapshot(env, net.All(), 2), full);
}

TEST(Balance, LocalAndGlobalAddUpToTotalForEmissionsAndCosts) {
  TBalanceEnv env;
  TStateFixture net(env);
  ASSERT_TRUE(CalcBalance());
  for (int o = 1; o <= 2; ++o)
    for (int ge = 1; ge <= 2; ++ge) {
      SCOPED_TRACE(std::to_string(o) + "/" + std::to_string(ge));
      const TSchadArray& co2 = env.Stores().Emissions.At(1, ge);
      EXPECT_DOUBLE_EQ(co2.GetValue(sc_Local, o) + co2.GetValue(sc_Global, o), co2.GetValue(sc_Total, o));
      EXPECT_DOUBLE_EQ(SumInternalCosts(o, sc_Local, ge) + SumInternalCosts(o, sc_Global, ge),
                       SumInternalCosts(o, sc_Total, ge));
    }
  // View 1 filters Germany: B in France is global.
  const TSchadArray& co2 = env.Stores().Emissions.At(1, 1);
  EXPECT_NEAR(co2.GetValue(sc_Global, 1), net.b.GetUmsatz(1), 1e-9);
  EXPECT_NEAR(co2.GetValue(sc_Local, 1), net.a.GetUmsatz(1) + net.c.GetUmsatz(1), 1e-9);
  EXPECT_DOUBLE_EQ(SumInternalCosts(2, sc_Local, 1), 5 * 7 + 2 * 1);
  EXPECT_DOUBLE_EQ(SumInternalCosts(2, sc_Global, 1), 0);
}

TEST(Balance, FaultyProcessesStopTheBalanceAndAreReported) {
  TBalanceEnv env;
  TNetProcess& warned = env.Net("Nur Warnung");
  TNetProcess& first = env.Net("Erster Fehler");
  TNetProcess& fine = env.Net("Gut");
  TNetProcess& second = env.Net("Zweiter Fehler");
  warned.Flags = TProcessCollection::kWarningFlags;
  first.Flags = 0x400000;
  second.Flags = 0x4000 | 0x40000;
  TLirvoScenario& scenario = env.Scenario(1);
  TBalanceEnv::Demand(scenario, 1, fine, 1);

  EXPECT_FALSE(CalcBalance());
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  ASSERT_FALSE(env.UI().Texts().empty());
  EXPECT_EQ(env.UI().Texts().back(), "Fehler in Prozess:\r\nErster Fehler");
  ASSERT_EQ(env.UI().Reports().size(), 1u);
  const THeadlessUI::TReport& report = env.UI().Reports()[0];
  EXPECT_EQ(report.Title, "Fehler in Prozess:\r\nErster Fehler");
  EXPECT_NE(report.Html.find("Erster Fehler"), std::string::npos);
  EXPECT_NE(report.Html.find("Zweiter Fehler"), std::string::npos);
  EXPECT_EQ(report.Html.find("Nur Warnung"), std::string::npos);
  EXPECT_EQ(fine.GetUmsatz(1), 0);

  // Warning bits alone do not stop the balance.
  first.Flags = 0;
  second.Flags = 0;
  EXPECT_TRUE(CalcBalance());
  EXPECT_NEAR(fine.GetUmsatz(1), 1, 1e-12);
  EXPECT_TRUE(LastBalanceReport().empty());
}

TEST(Balance, OptionsWhoseRemaindersStayAboveNegligibleAreNamedInTheReport) {
  // A process that supplies 0.9999 of itself converges far more slowly than
  // the post-iteration's budget at 0 digits allows (10 rounds, then 20 per
  // process); its option is named in the balance report, which is shown.
  // The other option's chain ends with nothing left over.
  TBalanceEnv env;
  GetInitFile().SetStellen(0);
  TNetProcess& loop = env.Net("Schleife");
  TNetProcess& user = env.Net("Verbraucher");
  TNetProcess& supplier = env.Net("Lieferant");
  loop.AddInput(loop, 0.9999);
  user.AddInput(supplier, 0.5);
  TLirvoScenario& slow = env.Scenario(2);
  slow.GetOption(1)->SetDomName("Langsam");
  slow.GetOption(2)->SetDomName("Schnell");
  TBalanceEnv::Demand(slow, 1, loop, 1);
  TBalanceEnv::Demand(slow, 2, user, 1);

  ASSERT_TRUE(CalcBalance());
  EXPECT_TRUE(env.UI().Texts().empty());
  ASSERT_EQ(env.UI().Reports().size(), 1u);
  const THeadlessUI::TReport& report = env.UI().Reports()[0];
  EXPECT_EQ(report.Title, "Nachiteration nicht abgeschlossen");
  EXPECT_EQ(report.Html, LastBalanceReport());
  EXPECT_NE(report.Html.find("Option 'Langsam': Nach 70 Nachiterationen"), std::string::npos) << report.Html;
  EXPECT_EQ(report.Html.find("Schnell"), std::string::npos);
  EXPECT_NEAR(user.GetUmsatz(2), 1, 1e-12);
  EXPECT_NEAR(supplier.GetUmsatz(2), 0.5, 1e-12);
  EXPECT_LT(loop.GetUmsatz(1), 0.9 / (1 - 0.9999));  // far from the exact 10000

  // A balance whose remainders all end negligible has nothing to report.
  TLirvoScenario& fast = env.Scenario(1);
  TBalanceEnv::Demand(fast, 1, user, 2);
  Q6().LowerCalcState(TCalcState::OutOfDate);
  ASSERT_TRUE(CalcBalance());
  EXPECT_TRUE(LastBalanceReport().empty());
  EXPECT_EQ(env.UI().Reports().size(), 1u);
}

TEST(Balance, AFaultyOptionIsNamedWithItsScenario) {
  TBalanceEnv env;
  TNetProcess& p = env.Net("P");
  TLirvoScenario& scenario = env.Scenario(3);
  TBalanceEnv::Demand(scenario, 1, p, 1);
  static_cast<TTestOption*>(scenario.GenericOption(2))->Flags = 0x400000;
  static_cast<TTestOption*>(scenario.GenericOption(3))->Flags = 0x400000;
  static_cast<TTestOption*>(scenario.GenericOption(1))->Flags = TProcessCollection::kWarningFlags;
  EXPECT_FALSE(CalcBalance());
  EXPECT_EQ(env.UI().Texts().back(),
            "Option '" + scenario.GenericOption(2)->GetName() + "' in Szenario 'Szenario' nicht richtig definiert");
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  EXPECT_EQ(p.GetUmsatz(1), 0);  // nothing calculated
}

TEST(Balance, AnExceptionInOptionTwoOfThreeKeepsTheStateReached) {
  TBalanceEnv env;
  TNetProcess& a = env.Net("A");
  TNetProcess& broken = env.Net("Kaputt");
  TLirvoScenario& scenario = env.Scenario(3);
  for (int o = 1; o <= 3; ++o) TBalanceEnv::Demand(scenario, o, a, o);
  TBalanceEnv::Demand(scenario, 2, broken, 1);
  broken.ThrowOnPush = true;

  EXPECT_FALSE(CalcBalance());
  EXPECT_EQ(Q6().CalcState(), TCalcState::ProductListsFiltered);
  const std::string shown = env.UI().Texts().back();
  EXPECT_NE(shown.find("Bilanzierungsfehler"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Option 2"), std::string::npos) << shown;
  EXPECT_NE(shown.find("push failed in Kaputt"), std::string::npos) << shown;
  EXPECT_EQ(env.Stores().Emissions.At(1, 1).GetValue(sc_Total, 1), 0);  // no results claimed

  // The next balance repeats the turnover step in full.
  broken.ThrowOnPush = false;
  ASSERT_TRUE(CalcBalance());
  for (int o = 1; o <= 3; ++o) EXPECT_NEAR(a.GetUmsatz(o), o, 1e-12) << o;
  EXPECT_NEAR(broken.GetUmsatz(2), 1, 1e-12);
}

TEST(Balance, AFailedResultsStepIsRepeatedFromClearedStores) {
  TBalanceEnv env;
  TStateFixture net(env);
  ASSERT_TRUE(CalcBalance());
  const auto full = Snapshot(env, net.All(), 2);

  Q6().LowerCalcState(TCalcState::TurnoversComputed);
  net.c.ThrowOnBooking = true;  // A and B have booked when C fails
  EXPECT_FALSE(CalcBalance());
  EXPECT_EQ(Q6().CalcState(), TCalcState::TurnoversComputed);
  EXPECT_NE(env.UI().Texts().back().find("booking failed in C"), std::string::npos);

  net.c.ThrowOnBooking = false;
  ASSERT_TRUE(CalcBalance());
  EXPECT_EQ(Snapshot(env, net.All(), 2), full);
}

TEST(Balance, TheProgramIsBusyThroughoutHoweverTheBalanceEnds) {
  TBalanceEnv env;
  TStateFixture net(env);
  modeltest::TBusyWatcher ui;
  TScopedUserInterface installed(ui);

  ASSERT_TRUE(CalcBalance());
  EXPECT_TRUE(ui.BusyAtEveryMessage()) << ui.BusyAtMessages.size();
  EXPECT_EQ(ui.Changes, (std::vector<bool>{true, false}));
  EXPECT_FALSE(Q6().Busy());

  // An error in the middle fails the balance; the busy state ends all the same.
  for (int failAt : {1, 3}) {
    SCOPED_TRACE(failAt);
    Q6().LowerCalcState(TCalcState::OutOfDate);
    ui.Restart();
    ui.FailAtMessage = failAt;
    EXPECT_FALSE(CalcBalance());
    EXPECT_NE(ui.Texts().back().find("interrupted"), std::string::npos) << ui.Texts().back();
    EXPECT_EQ(ui.BusyAtMessages.size(), static_cast<std::size_t>(failAt));
    EXPECT_TRUE(ui.BusyAtEveryMessage());
    EXPECT_EQ(ui.Changes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Q6().Busy());
  }
}

TEST(Balance, WithoutAScenarioTheStateIsOutOfDate) {
  TBalanceEnv env;
  TScopedProjectCollection none(TCollectionSlot::Scenarios, nullptr);
  Q6().ReachCalcState(TCalcState::ResultsComputed);
  EXPECT_FALSE(CalcBalance());
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  EXPECT_EQ(env.UI().Texts().back(), "Es wurde kein Szenario definiert oder selektiert");
  EXPECT_FALSE(CalcBalance());
}

TEST(Balance, GenericOptionsUseATurnoverCacheOnlyWhileItIsValid) {
  TBalanceEnv env;
  TNetProcess& a = env.Net("A");
  TNetProcess& b = env.Net("B");
  a.AddInput(b, 2);
  TLirvoScenario& scenario = env.Scenario(1);
  TBalanceEnv::Demand(scenario, 1, a, 5);
  Q6().UseTurnoverLists = true;

  a.CalcStandardDemand(1, false);  // builds the cache: A 1, B 2 per unit
  ASSERT_NE(a.TurnoverList(), nullptr);
  ASSERT_TRUE(a.TurnoverList()->Check());
  a.Pushes = 0;
  ASSERT_TRUE(CalcBalance());
  EXPECT_EQ(a.Pushes, 0);  // scaled, not pushed
  EXPECT_NEAR(b.GetUmsatz(1), 10, 1e-9);

  // A change in the chain makes the cache stale: the demand is pushed.
  a.SetInputFactor(0, 3);
  ASSERT_FALSE(a.TurnoverList()->Check());
  ASSERT_TRUE(CalcBalance());
  EXPECT_GT(a.Pushes, 0);
  EXPECT_NEAR(b.GetUmsatz(1), 15, 1e-9);
}

TEST(GenericOptionCosts, SpecificCostIsTheSumOfTheGroupsWeightedMeans) {
  TBalanceEnv env;
  TNetProcess& ten = env.Net("Zehn");
  TNetProcess& twenty = env.Net("Zwanzig");
  TNetProcess& four = env.Net("Vier");
  TNetProcess& none = env.Net("Null");
  ten.Cost = 10;
  twenty.Cost = 20;
  four.Cost = 4;
  none.Cost = 99;
  TLirvoScenario& scenario = env.Scenario(1);
  TLirvoScenarioOption& option = *scenario.GenericOption(1);
  const auto put = [&option](TLirvoDemand group, TProzess& process, double value) {
    auto link = std::make_unique<TIOLink>();
    link->SetLinkObject(&process);
    link->SetValue(value);
    option.InsertDemand(group, option.GetCountDemands(group), std::move(link));
  };
  put(TLirvoDemand::gdEnergy, ten, 2);
  put(TLirvoDemand::gdEnergy, twenty, 3);
  EXPECT_DOUBLE_EQ(option.GetSpecificCost(TScope::sc_Total, 1), 16);  // (2 × 10 + 3 × 20) / 5
  put(TLirvoDemand::gdMaterial, four, 1);
  EXPECT_DOUBLE_EQ(option.GetSpecificCost(TScope::sc_Total, 1), 20);
  put(TLirvoDemand::gdMoney, none, 1);
  put(TLirvoDemand::gdMoney, none, -1);  // sums to 0: adds nothing
  EXPECT_DOUBLE_EQ(option.GetSpecificCost(TScope::sc_Total, 1), 20);
}

TEST(GenericOptionCosts, FuelAndInvestmentCostsOfAnOption) {
  TBalanceEnv env;
  TNetProcess& fuel = env.Net("Brennstoff");
  fuel.Cost = 5;
  resulttest::TBookingProcess& plant = env.Add("Anlage", *env.Germany, 35);
  plant.SetInvest(0, 1000);  // per MW; 1 MW for 5000 h over 20 years: 360 TJ
  TLirvoScenario& scenario = env.Scenario(2);
  TBalanceEnv::Demand(scenario, 1, fuel, 10);
  TBalanceEnv::Demand(scenario, 2, plant, 36);
  scenario.AddCosts(1);
  scenario.AddCosts(2);
  EXPECT_DOUBLE_EQ(fuel.GetKosten(1, TKindOfCost::c_Fuel), 50);
  EXPECT_DOUBLE_EQ(fuel.GetKosten(1, TKindOfCost::c_Invest), 0);  // not a real process
  EXPECT_NEAR(plant.GetKosten(2, TKindOfCost::c_Invest), 1000 * 1 * 36 / 360.0, 1e-9);
  EXPECT_EQ(plant.GetKosten(1, TKindOfCost::c_Invest), 0);
}

/// A process of a real kind T in a deep chain; its check is not what the
/// test is about (owners, sources and categories are not set up).
template <typename T>
class TChainLink : public T {
 public:
  TCheckFlags Check() override { return 0; }
};

TEST(Balance, AChainAsDeepAsThePushGoesBalancesWithItsCostsAndEmissions) {
  // 65535 nested steps are as deep as the demand push walks: that many
  // product conversions and an extraction at the end, each needing 1.00001 kg
  // of the next one's output per kg. No product has a price, so the cost of
  // the first asks the whole chain down to the extraction.
  constexpr int kLinks = 65535;
  constexpr double kInput = 1.00001;
  constexpr double kDemand = 2;
  TBalanceEnv env;
  // A selected set of GHG factors: without one each factor looked up would
  // make a list of its own, a cost that 65535 processes multiply.
  TGHGCollection ghg;
  TScopedProjectCollection ghgSlot(TCollectionSlot::GHGFactors, &ghg);
  auto factors = std::make_unique<TGHGFactor>();
  factors->FinishCreation();
  ghg.AddObject(std::move(factors));
  ghg.EnsureSelected();
  auto& steel = env.AddProduct<TMaterial>("Stahl");
  auto& ore = env.AddProduct<TRessource>("Erz");
  ore.SetKind(TRessourceKind::trk_ren);
  std::vector<TUmwandlung*> chain;
  chain.reserve(kLinks);
  for (int i = 1; i <= kLinks; ++i) {
    std::unique_ptr<TUmwandlung> link;
    if (i < kLinks)
      link = std::make_unique<TChainLink<TPUmwandlung>>();
    else
      link = std::make_unique<TChainLink<TPPGewinnung>>();
    // The constructor's values: what a new object gets besides does not
    // matter here, and 65535 of them would take their time.
    link->SetGUID(Q6().NewGUID());
    link->SetDomName("Stufe " + std::to_string(i));
    link->SetEngName("Stage " + std::to_string(i));
    link->SetLocation(*env.Germany);
    link->SetErzeugnis(&steel);
    link->SetEta(i < kLinks ? 1 / kInput : 1);
    link->SetVarKosten(0.5);  // per kg
    link->SetEF(eiCO2, 0.25);  // kg per kg
    TUmwandlung& added = static_cast<TUmwandlung&>(env.Processes.AddObject(std::move(link)));
    if (!chain.empty()) chain.back()->SetInputProcess(&added);
    chain.push_back(&added);
  }
  chain.back()->SetInputProduct(&ore);
  TLirvoScenario& scenario = env.Scenario(1);
  TBalanceEnv::Demand(scenario, 1, *chain.front(), kDemand);

  ASSERT_TRUE(CalcBalance()) << ::testing::PrintToString(env.UI().Texts());
  // Stage k runs kDemand × kInput^(k-1); the stages together a geometric sum.
  const double last = kDemand * std::pow(kInput, kLinks - 1);
  const double sum = kDemand * (std::pow(kInput, kLinks) - 1) / (kInput - 1);
  EXPECT_NEAR(chain.back()->GetUmsatz(1), last, last * 1e-9);
  EXPECT_NEAR(env.Stores().Resources.KSA.At(TRessourceKind::trk_ren, 1).GetValue(sc_Total, 1), last, last * 1e-9);
  EXPECT_NEAR(env.Stores().Emissions.At(eiCO2, 1).GetValue(sc_Total, 1), 0.25 * sum, sum * 1e-9);
  // Each stage costs its own 0.5 per kg and kInput kg of the next stage's
  // output: what the demand costs is 0.5 × the same geometric sum.
  EXPECT_NEAR(chain.front()->GetKosten(1, TKindOfCost::c_Fuel), 0.5 * sum, sum * 1e-9);
}

}  // namespace
}  // namespace lirvo
