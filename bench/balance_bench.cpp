// The whole balance of generated projects: for synthetic process networks of
// 1 000, 10 000 and 100 000 processes (products with deposits, processes with
// inputs, auxiliary energies, transports, loops and emission factors, spread
// over two countries) in the slots of a current project with factor sets and
// a generic scenario of three options, the time of CalcBalance from an out-of-date
// state, the time of each of its steps (check, filter, turnovers, results),
// and beside it the time of an exact sparse solve of the same turnovers and
// how far the balance's turnovers lie from the exact ones.
//
// Generation and the exact solve are not part of the timed loop. The label
// carries a hash of the bits of every turnover and booked result, so runs
// before and after a change of the code can be compared bit for bit; with
// LIRVO_BENCH_DUMP=<prefix> every turnover is also written to <prefix>.<N>.
#include "synthetic_network.h"

#include "core/class_registry.h"
#include "core/context.h"
#include "core/owners.h"
#include "core/sources.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "project/balance.h"
#include "project/generic_scenario.h"
#include "project/project.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "project/scenario_collection.h"
#include "refdata/categories.h"
#include "refdata/factor_sets.h"
#include "refdata/locations.h"
#include "refdata/name_library.h"
#include "refdata/product_collection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace lirvo {
namespace {

using TClock = std::chrono::steady_clock;
constexpr int kOptions = 3;

/// A progress window that notes the moment of every step message and of its
/// own end: the balance announces each of its steps through it.
class TStepClock : public IProgress {
 public:
  explicit TStepClock(std::vector<TClock::time_point>& marks) : FMarks(marks) {}
  ~TStepClock() override { FMarks.push_back(TClock::now()); }
  void SetMessage(const std::string& /*text*/, bool /*advance*/) override { FMarks.push_back(TClock::now()); }
  void SetMaxCounter(int /*n*/) override {}
  void SetItem(int /*i*/) override {}
  void IncCounter() override {}
  void IncPosition() override {}
  void ResetPosition() override {}
  bool Cancelled() const override { return false; }

 private:
  std::vector<TClock::time_point>& FMarks;
};

/// The headless interface whose progress windows are step clocks.
class TTimingUI : public THeadlessUI {
 public:
  std::unique_ptr<IProgress> CreateProgressWindow(const std::string& /*caption*/, int /*steps*/,
                                                  bool /*cancellable*/) override {
    return std::make_unique<TStepClock>(Marks);
  }
  /// Check, filter, turnover and results step messages, then the window's end.
  std::vector<TClock::time_point> Marks;
};

/// What one balance took, in seconds.
struct TStepTimes {
  double Check = 0, Filter = 0, Turnover = 0, Results = 0;
};

/// A current project holding a synthetic network of `n` processes, ready for
/// a balance, and the exact turnovers of its three options.
class TBalanceProject {
 public:
  explicit TBalanceProject(int n) {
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
  ~TBalanceProject() {
    // The next project starts with evaluators and stores of its own, as the
    // filter of view 1 names a location of this project's tree.
    (void)SetCurrentProject(nullptr);
    FreeResultEvaluators();
    FreeResultArrays();
    Q6().SetUI(nullptr);
  }
  TBalanceProject(const TBalanceProject&) = delete;
  TBalanceProject& operator=(const TBalanceProject&) = delete;

  int Size() const { return FNetwork->Count(); }
  const synth::TSolveFigures& Exact() const { return FExact; }
  const synth::TSyntheticNetwork& Network() const { return *FNetwork; }
  TTimingUI& UI() { return FUI; }
  TResultStores& Stores() { return ResultStores("TBalanceProject"); }

  /// One whole balance from the out-of-date state; false when it did not
  /// reach "results computed".
  bool Balance(TStepTimes& times) {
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

 private:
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

  void Build(int n) {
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

    synth::TNetworkShape shape;
    shape.Processes = n;
    shape.Inventory = true;
    FNetwork = std::make_unique<synth::TSyntheticNetwork>(shape, *project.Products(), *project.Processes());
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
    const std::vector<synth::TFinalDemand>& all = FNetwork->FinalDemands();
    std::vector<std::vector<synth::TFinalDemand>> cases(kOptions);
    cases[0] = all;
    for (std::size_t k = 0; k + 1 < all.size(); ++k) {
      if (k % 10 == 0) cases[1].push_back({all[k].Process, 3 * all[k].Amount});
      if (k % 2 == 1) cases[2].push_back({all[k].Process, 0.5 * all[k].Amount});
    }
    cases[1].push_back({all.back().Process, 10 * all.back().Amount});
    auto& scenario = Add<TLirvoScenario>(TCollectionSlot::Scenarios, "Szenario");
    for (int o = 1; o <= kOptions; ++o) {
      scenario.InsertOption(o);
      TLirvoScenarioOption& option = *scenario.GenericOption(o);
      for (const synth::TFinalDemand& demand : cases[static_cast<std::size_t>(o - 1)])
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

  TTimingUI FUI;
  std::unique_ptr<synth::TSyntheticNetwork> FNetwork;
  synth::TSolveFigures FExact;
};

/// The context and class registries of all benchmarks, and the project of the
/// size asked for last (only one project is current at a time).
class TBench {
 public:
  TBench() { BuildUnitTable(); }
  TBalanceProject& Project(int n) {
    if (!FProject || FProject->Size() != n) {
      FProject.reset();
      FProject = std::make_unique<TBalanceProject>(n);
    }
    return *FProject;
  }

 private:
  TScopedContext FContext;
  std::unique_ptr<TBalanceProject> FProject;
};

/// Made on first use; torn down at the end of main, while the program-wide
/// objects that a project's teardown uses still exist.
std::unique_ptr<TBench>& BenchHolder() {
  static std::unique_ptr<TBench> bench;
  return bench;
}

TBench& Bench() {
  if (!BenchHolder()) BenchHolder() = std::make_unique<TBench>();
  return *BenchHolder();
}

/// FNV-1a over the bits of doubles.
class THash {
 public:
  void Add(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) {
      FHash ^= (bits >> (8 * i)) & 0xFF;
      FHash *= 0x100000001B3ULL;
    }
  }
  std::uint64_t Value() const { return FHash; }

 private:
  std::uint64_t FHash = 0xCBF29CE484222325ULL;
};

/// The hash of every turnover of every option and of what the results step
/// booked: emission and cumulative results per option, view and scope, and
/// the area, employment and costs of every process.
std::uint64_t ResultHash(TBalanceProject& project) {
  THash turnovers;
  THash results;
  const TProcessCollection& processes = *CurrentProject().Processes();
  for (int o = 1; o <= kOptions; ++o) {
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
          results.Add(project.Stores().Emissions.At(ei, ge).GetValue(sc, o));
        for (int k = 0; k < kRessourceKindCount; ++k) {
          const auto kind = static_cast<TRessourceKind>(k);
          results.Add(project.Stores().Resources.KEA.At(kind, ge).GetValue(sc, o));
          results.Add(project.Stores().Resources.KEV.At(kind, ge).GetValue(sc, o));
          results.Add(project.Stores().Resources.KSA.At(kind, ge).GetValue(sc, o));
        }
      }
  }
  return turnovers.Value() ^ (results.Value() * 31);
}

/// Writes every turnover (as exact hexadecimal floats) to `file`.
void DumpTurnovers(const std::string& file) {
  std::FILE* out = std::fopen(file.c_str(), "w");
  if (!out) throw std::runtime_error("cannot write " + file);
  const TProcessCollection& processes = *CurrentProject().Processes();
  for (int i = 0; i < processes.Count(); ++i) {
    std::fprintf(out, "%d", i);
    for (int o = 1; o <= kOptions; ++o) std::fprintf(out, " %a", processes.Process(i)->GetUmsatz(o));
    std::fprintf(out, "\n");
  }
  std::fclose(out);
}

void BM_Balance(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TBalanceProject& project = Bench().Project(n);
  TStepTimes times;
  project.UI().Clear();
  for (auto _ : state) {
    if (!project.Balance(times)) {
      const auto texts = project.UI().Texts();
      state.SkipWithError(texts.empty() ? "the balance failed" : texts.front().c_str());
      return;
    }
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["check_ms"] = 1e3 * times.Check / runs;
  state.counters["filter_ms"] = 1e3 * times.Filter / runs;
  state.counters["turnover_ms"] = 1e3 * times.Turnover / runs;
  state.counters["results_ms"] = 1e3 * times.Results / runs;
  const synth::TSolveFigures& exact = project.Exact();
  state.counters["exact_ms"] = 1e3 * (exact.ProbeSeconds + exact.SolveSeconds);
  double worst = 0;
  double worstToPeak = 0;
  for (int o = 1; o <= kOptions; ++o) {
    const synth::TDeviation d =
        project.Network().Compare(exact.Turnovers[static_cast<std::size_t>(o - 1)], o);
    worst = std::max(worst, d.MaxRelative);
    worstToPeak = std::max(worstToPeak, d.MaxRelativeToPeak);
  }
  state.counters["max_rel_dev"] = worst;
  state.counters["dev_to_peak"] = worstToPeak;
  state.counters["push_steps"] = Q6().IterCount;
  state.counters["messages"] = static_cast<double>(project.UI().Records().size());
  char label[40];
  std::snprintf(label, sizeof label, "hash %016" PRIx64, ResultHash(project));
  state.SetLabel(label);
  if (const char* prefix = std::getenv("LIRVO_BENCH_DUMP"); prefix && *prefix)
    DumpTurnovers(std::string(prefix) + "." + std::to_string(n));
}

BENCHMARK(BM_Balance)->Arg(1000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Balance)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Balance)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lirvo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  lirvo::BenchHolder().reset();
  return 0;
}
