#include "synthetic_balance_project.h"

#include "core/class_registry.h"
#include "core/context.h"
#include "core/ini_store.h"
#include "core/owners.h"
#include "core/sources.h"
#include "core/unit_table.h"
#include "processes/emission_results.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "project/balance.h"
#include "project/generic_scenario.h"
#include "project/project.h"
#include "project/result_evaluator.h"
#include "project/scenario_collection.h"
#include "refdata/categories.h"
#include "refdata/factor_sets.h"
#include "refdata/locations.h"
#include "refdata/name_library.h"
#include "refdata/product_collection.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace lirvo::synth {

namespace {

/// A new object named `name` (German; English with " (en)") in `slot` of the
/// current project.
template <typename T>
T& Add(TCollectionSlot slot, const std::string& name) {
  auto object = std::make_unique<T>();
  object->FinishCreation();
  object->SetDomName(name);
  object->SetEngName(name + " (en)");
  object->SetOwnerGUID(OwnerList()->Owner(0).GetGUID());
  T& added = *object;
  CurrentProject().Collection(slot)->AddObject(std::move(object));
  return added;
}

}  // namespace

TBalanceProject::TBalanceProject(int n) {
  Q6().SetUI(&FUI);
  DataLanguage().Load("EN");
  RegisterAllModelClasses();
  auto owners = std::make_unique<TQ6Ownerlist>();
  owners->AddDefaultEntries();
  (void)SetOwnerList(std::move(owners));
  Q6().EmptyFactorSetWarning = false;
  CreateResultArrays();
  CreateResultEvaluators();
  (void)SetCurrentProject(TProject::CreateEmpty());
  Build(n);
  // The mix and vehicle stand-ins are of no kind a category lists: their
  // creation reports that none fits, and they get the process category.
  FUI.Clear();
}

TBalanceProject::~TBalanceProject() {
  // The next project starts with evaluators and stores of its own, as the
  // filter of view 1 names a location of this project's tree.
  (void)SetCurrentProject(nullptr);
  FreeResultEvaluators();
  FreeResultArrays();
  Q6().SetUI(nullptr);
}

TResultStores& TBalanceProject::Stores() { return ResultStores("TBalanceProject"); }

bool TBalanceProject::Balance(TStepTimes& times) {
  Q6().LowerCalcState(TCalcState::OutOfDate);
  FUI.Marks.clear();
  if (!CalcBalance()) return false;
  const auto& m = FUI.Marks;
  if (m.size() != 5) throw std::runtime_error("the balance announced " + std::to_string(m.size() - 1) + " steps, not 4");
  const auto seconds = [&](std::size_t i) { return std::chrono::duration<double>(m[i + 1] - m[i]).count(); };
  times.Check += seconds(0);
  times.Filter += seconds(1);
  times.Turnover += seconds(2);
  times.Results += seconds(3);
  return true;
}

void TBalanceProject::Build(int n) {
  // Built as a project load builds: no window hears of each object added
  // or changed, and one look at the settings file serves every new object.
  const TBatchEdit quietWindows;
  const TIniStore::THold settingsAsTheyAre;
  TProject& project = CurrentProject();
  TQ6Location& germany = *project.LocationTree()->FindOrCreateCountry(LettersToCountryCode("DE"));
  TQ6Location& france = *project.LocationTree()->FindOrCreateCountry(LettersToCountryCode("FR"));
  auto& source = Add<TQ6Source>(TCollectionSlot::Sources, "Quelle");
  // Every new product and process finds its category.
  auto& goods = Add<TCategory>(TCollectionSlot::Categories, "Produkte");
  goods.SetGeneralOC(TCategoryOC::OCProduct);
  for (int position = 1; position <= kProductSelectable; ++position) goods.SetSelectable(position, true);
  auto& category = Add<TCategory>(TCollectionSlot::Categories, "Prozesse");
  category.SetGeneralOC(TCategoryOC::OCProcess);
  for (int position = 1; position <= nSelectable; ++position) category.SetSelectable(position, true);

  TNetworkShape shape;
  shape.Processes = n;
  shape.Inventory = true;
  FNetwork = std::make_unique<TSyntheticNetwork>(shape, *project.Products(), *project.Processes());
  const TGUID owner = OwnerList()->Owner(0).GetGUID();
  for (int i = 0; i < FNetwork->Count(); ++i) {
    TRealProzess& process = FNetwork->Process(i);
    process.SetEngName(process.GetName() + " (en)");
    process.SetOwnerGUID(owner);
    process.SetSource(&source);
    process.SetCategory(&category);
    // A third abroad: each view books into both scopes.
    process.SetLocation(i % 3 == 2 ? france : germany);
    TNaceCode nace;
    nace.Division = static_cast<std::uint8_t>(10 + i % 30);
    process.SetNaceCode(nace);
  }

  // Option 1: every final demand; 2: the electricity mix and every tenth
  // chain, more of each; 3: every other chain, half of each.
  const std::vector<TFinalDemand>& all = FNetwork->FinalDemands();
  std::vector<std::vector<TFinalDemand>> cases(kBalanceOptions);
  cases[0] = all;
  for (std::size_t k = 0; k + 1 < all.size(); ++k) {
    if (k % 10 == 0) cases[1].push_back({all[k].Process, 3 * all[k].Amount});
    if (k % 2 == 1) cases[2].push_back({all[k].Process, 0.5 * all[k].Amount});
  }
  cases[1].push_back({all.back().Process, 10 * all.back().Amount});
  auto& scenario = Add<TLirvoScenario>(TCollectionSlot::Scenarios, "Szenario");
  for (int o = 1; o <= kBalanceOptions; ++o) {
    scenario.InsertOption(o);
    TLirvoScenarioOption& option = *scenario.GenericOption(o);
    for (const TFinalDemand& demand : cases[static_cast<std::size_t>(o - 1)])
      if (!option.AddDemand(&FNetwork->Process(demand.Process), demand.Amount))
        throw std::runtime_error("no demand group for " + FNetwork->Process(demand.Process).GetName());
  }
  // A set of each kind of factors, as a project has: warming potentials,
  // costs and damage costs.
  auto& ghg = Add<TGHGFactor>(TCollectionSlot::GHGFactors, "IPCC");
  ghg.SetFactor(eiCH4, 25);
  ghg.SetFactor(eiCH4 + 1, 298);
  auto& costs = Add<TCostFactor>(TCollectionSlot::CostFactors, "Kosten");
  costs.SetInterestRate(0.05);
  auto& damage = Add<TExternalities>(TCollectionSlot::Externalities, "Schaden");
  damage.SetCO2Factor(0.08);
  damage.SetFixFactor(eiSO2, 10);
  damage.SetFixFactor(eiNOx, 12);

  for (TCollectionSlot slot : kAllCollectionSlots) project.Collection(slot)->CheckActObject(true);
  project.Scenarios()->SetActObject(&scenario);
  project.GHGFactors()->EnsureSelected();
  project.CostFactors()->EnsureSelected();
  project.Externalities()->EnsureSelected();
  ResultEvaluator(1).SetLocation(&germany);

  FExact = FNetwork->Solve(cases);
}

void TBitHash::Add(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) {
    FHash ^= (bits >> (8 * i)) & 0xFF;
    FHash *= 0x100000001B3ULL;
  }
}

std::uint64_t BalanceHash(const TResultStores& stores, int options) {
  TBitHash turnovers;
  TBitHash results;
  const TProcessCollection& processes = *CurrentProject().Processes();
  for (int o = 1; o <= options; ++o) {
    for (int i = 0; i < processes.Count(); ++i) {
      const TProzess& p = *processes.Process(i);
      turnovers.Add(p.GetUmsatz(o));
      results.Add(p.GetArea(o));
      results.Add(p.GetEmploymentD(o));
      for (TKindOfCost kind : {TKindOfCost::c_Invest, TKindOfCost::c_Fuel}) results.Add(p.GetKosten(o, kind));
    }
    for (int ge = 1; ge <= 2; ++ge)
      for (TScope sc : {TScope::sc_Local, TScope::sc_Global}) {
        for (int ei = TEmissionResults::kFirstIndex; ei <= TEmissionResults::kLastIndex; ++ei)
          results.Add(stores.Emissions.At(ei, ge).GetValue(sc, o));
        for (int k = 0; k < kRessourceKindCount; ++k) {
          const auto kind = static_cast<TRessourceKind>(k);
          results.Add(stores.Resources.KEA.At(kind, ge).GetValue(sc, o));
          results.Add(stores.Resources.KEV.At(kind, ge).GetValue(sc, o));
          results.Add(stores.Resources.KSA.At(kind, ge).GetValue(sc, o));
        }
      }
  }
  return turnovers.Value() ^ (results.Value() * 31);
}

}  // namespace lirvo::synth
