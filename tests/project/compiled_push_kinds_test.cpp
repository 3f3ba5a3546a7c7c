// The compiled pushes of the specialised process kinds: the bundled project
// (combustion plants with emission-control stages, CHP, vehicles, mixers),
// with a money service and a landfill fed by a power plant's ash line, is
// pushed option by option once through the processes' own pushes and once
// with programs, as the balance runs it. Every turnover must agree to the
// bit, and every reached process of each kind must have run its program.
#include "core/owners.h"
#include "processes/chp.h"
#include "processes/combustion.h"
#include "processes/extraction.h"
#include "processes/demand_push.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "processes/post_iteration.h"
#include "processes/process_collection.h"
#include "processes/process_factory.h"
#include "processes/residual_handler.h"
#include "processes/services.h"
#include "processes/vehicle.h"
#include "project/balance.h"
#include "project/result_evaluator.h"
#include "project/scenario.h"
#include "project_test_support.h"
#include "refdata/emission_catalogue.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace lirvo {
namespace {

using projtest::DefaultProjectFile;
using projtest::Named;
using projtest::NewProcess;

TLirvoCollection& Collection(TCollectionSlot slot) { return *CurrentProject().Collection(slot); }

/// Every process's passed-on amount and remainder, as bits.
std::vector<std::uint64_t> Quantities(TProcessCollection& processes) {
  std::vector<std::uint64_t> bits;
  processes.ForEachProcess([&](TProzess& p) {
    bits.push_back(std::bit_cast<std::uint64_t>(p.UmgesMenge()));
    bits.push_back(std::bit_cast<std::uint64_t>(p.RestMenge()));
  });
  return bits;
}

struct TKind {
  const char* name;
  std::type_index type;
};

const TKind kKinds[] = {
    {"combustion", typeid(TVerbrennung)},      {"CHP", typeid(TQ6CHPProcess)},
    {"emission control", typeid(TFilter)},     {"passenger vehicle", typeid(TPersonenVerkehr)},
    {"freight vehicle", typeid(TGueterVerkehr)}, {"energy mix", typeid(TEDispatcher)},
    {"product mix", typeid(TPDispatcher)},     {"vehicle mix", typeid(TVDispatcher)},
    {"fuel mix", typeid(TFuelMixer)},          {"money service", typeid(TMoneyService)},
    {"residue treatment", typeid(TResidualHandler)},
};

struct TKindCount {
  int reached = 0;   ///< passed something on in some option
  int compiled = 0;  ///< of those, ran a program
  int flat = 0;      ///< of those, ran over the arrays of the scope
};

TEST(CompiledPushKinds, ProgramsGiveEveryTurnoverOfTheObjectPushToTheBit) {
  projtest::TProjectEnv env;
  ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());

  // A consultancy and a landfill, which the bundled project lacks; the
  // landfill takes the hard coal power plant's ash as well.
  auto& consultancy = NewProcess<TMoneyService>(17, "Consultancy");
  auto& landfill = NewProcess<TResidualHandler>(16, "Landfill");
  landfill.SetEF(eiCH4, 0.001);
  auto& coalPlant = Named<TRealProzess>(TCollectionSlot::Processes, "Hard coal power plant");
  coalPlant.GetResidualLink(eiAsche).SetLinkObject(&landfill);
  // Energy, material and vehicle mixes, which no scenario of the bundled
  // project demands, over processes of the matching kinds.
  TProzess* mine = nullptr;
  TProzess* lorry = nullptr;
  ProjectProcesses()->ForEachProcess([&](TProzess& p) {
    if (!mine && typeid(p) == typeid(TPPGewinnung)) mine = &p;
    if (!lorry && typeid(p) == typeid(TGueterVerkehr)) lorry = &p;
  });
  ASSERT_TRUE(mine && lorry);
  const auto mix = [](int kind, const std::string& name, TProzess& first, TProzess& second) -> TDispatcher& {
    auto& mixer = NewProcess<TDispatcher>(kind, name);
    mixer.SetErzeugnis(first.GetErzeugnis());
    mixer.AddEingang(&first, nullptr, 0.3);
    mixer.AddEingang(&second, nullptr, 0.7);
    mixer.Update();
    return mixer;
  };
  TDispatcher& powerMix = mix(8, "Power mix", coalPlant, coalPlant);
  TDispatcher& materialMix = mix(9, "Material mix", *mine, *mine);
  TDispatcher& freightMix = mix(10, "Freight mix", *lorry, *lorry);
  auto services = std::make_unique<TLirvoScenario>();
  services->FinishCreation();
  services->SetDomName("Dienste");
  services->SetEngName("Services");
  for (int o = 1; o <= 5; ++o) services->InsertOption(o);
  ASSERT_TRUE(services->GenericOption(1)->AddDemand(&consultancy, 1e6));
  ASSERT_TRUE(services->GenericOption(2)->AddDemand(&coalPlant, 1));
  ASSERT_TRUE(services->GenericOption(3)->AddDemand(&powerMix, 1));
  ASSERT_TRUE(services->GenericOption(4)->AddDemand(&materialMix, 1000));
  ASSERT_TRUE(services->GenericOption(5)->AddDemand(&freightMix, 1000));
  Collection(TCollectionSlot::Scenarios).AddObject(std::move(services));

  TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
  ASSERT_GE(scenarios.Count(), 6);
  TProcessCollection& processes = *ProjectProcesses();
  std::map<std::type_index, TKindCount> counts;
  for (int s = 0; s < scenarios.Count(); ++s) {
    scenarios.SetActObject(scenarios.Object(s));
    SCOPED_TRACE("scenario " + scenarios.Object(s)->GetName());
    // The balance readies the processes and the scenario's sums.
    Q6().LowerCalcState(TCalcState::OutOfDate);
    ASSERT_TRUE(CalcBalance()) << LastBalanceReport();
    const TScenario& scenario = *GetActScenario();
    for (int o = 1; o <= scenario.CountOptions(); ++o) {
      SCOPED_TRACE("option " + std::to_string(o));
      const auto push = [&](bool compiled) {
        processes.ForEachProcess([](TProzess& p) { p.ClearMenge(); });
        Q6().IterDepth = 0;
        Q6().IterCount = 0;
        std::optional<TSupplierListScope> scope;
        if (compiled) scope.emplace();
        scenario.GetOption(o)->CalcOption();
        PostIterate(processes);
        if (compiled) {
          processes.ForEachProcess([&](TProzess& p) {
            if (p.UmgesMenge() == 0) return;
            TKindCount& count = counts[std::type_index(typeid(p))];
            ++count.reached;
            if (scope->RunsProgram(p)) ++count.compiled;
            if (scope->RunsFlat(p)) ++count.flat;
          });
        }
        return std::pair(Quantities(processes), Q6().IterCount);
      };
      const auto own = push(false);
      const auto fast = push(true);
      EXPECT_EQ(fast.first, own.first);
      EXPECT_EQ(fast.second, own.second);
    }
  }
  int kindsReached = 0;
  for (const TKind& kind : kKinds) {
    const TKindCount count = counts[kind.type];
    SCOPED_TRACE(kind.name);
    EXPECT_EQ(count.compiled, count.reached);
    EXPECT_EQ(count.flat, count.reached);
    if (count.reached > 0) ++kindsReached;
  }
  // Combustion, CHP, stages, vehicles, mixers, the service and the landfill
  // all took part.
  for (const std::type_index type : {std::type_index(typeid(TVerbrennung)), std::type_index(typeid(TQ6CHPProcess)),
                                     std::type_index(typeid(TFilter)), std::type_index(typeid(TMoneyService)),
                                     std::type_index(typeid(TResidualHandler))})
    EXPECT_GT(counts[type].reached, 0) << type.name();
  EXPECT_GT(counts[typeid(TPersonenVerkehr)].reached + counts[typeid(TGueterVerkehr)].reached, 0);
  for (const std::type_index type : {std::type_index(typeid(TEDispatcher)), std::type_index(typeid(TPDispatcher)),
                                     std::type_index(typeid(TVDispatcher)), std::type_index(typeid(TFuelMixer))})
    EXPECT_GT(counts[type].reached, 0) << type.name();
  EXPECT_GE(kindsReached, 10);
}

}  // namespace
}  // namespace lirvo
