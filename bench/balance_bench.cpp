// The whole balance of generated projects: for synthetic process networks of
// 1 000, 10 000 and 100 000 processes (products with deposits, processes with
// inputs, auxiliary energies, transports, loops and emission factors, spread
// over two countries) in the slots of a current project with factor sets and
// a generic scenario of three options, the time of CalcBalance from an out-of-date
// state, the time of each of its steps (check, filter, turnovers, results),
// and beside it the time of an exact sparse solve of the same turnovers and
// how far the balance's turnovers lie from the exact ones (dev_to_peak: the
// largest deviation over the largest turnover; rel_dev_large: the largest
// relative deviation of a turnover above 1e-3 of the largest; max_rel_dev:
// that of any turnover); at the default precision (2 digits) and at 4
// digits. A profile splits the balance into the push, the post-iteration
// and the results step (push_pct, post_pct, results_pct), so the next
// bottleneck shows; post_extra counts the post-iteration's rounds beyond
// the precision digits' budget, post_short the post-iterations that ran out
// of rounds first; x_exact is the whole balance over the exact solve, peak_bytes_per_process the program's peak resident
// memory over the processes. LIRVO_BENCH_MILLION=1 adds runs of 1 000 000
// processes at 2 and at 4 digits; push_steps are the last option's steps.
// At 4 digits the last option took 750 720 194 steps, which 32 bits hold;
// the three options together take more steps than a signed 32-bit counter
// holds, so the step counter is 64 bits wide and starts again with each option.
//
// Generation and the exact solve are not part of the timed loop. The label
// carries a hash of the bits of every turnover and booked result, so runs
// before and after a change of the code can be compared bit for bit; with
// LIRVO_BENCH_DUMP=<prefix> every turnover is also written to <prefix>.<N>.
#include "synthetic_balance_project.h"

#include "core/context.h"
#include "core/settings.h"
#include "core/unit_table.h"
#include "processes/post_iteration.h"
#include "processes/process_collection.h"
#include "processes/process.h"
#include "project/project.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace lirvo {
namespace {

using synth::TBalanceProject;
using synth::TStepTimes;
constexpr int kOptions = synth::kBalanceOptions;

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

/// The peak resident memory of this program so far, in bytes (0 when unknown).
double PeakMemory() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  double kib = 0;
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atof(line + 6);
  std::fclose(status);
  return 1024 * kib;
}

/// Arguments: the number of processes and the precision digits.
void BM_Balance(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TBalanceProject& project = Bench().Project(n);
  TQ6InitFile& settings = GetInitFile();
  const int digits = settings.Stellen();
  settings.SetStellen(static_cast<int>(state.range(1)));
  TStepTimes times;
  project.UI().Clear();
  PostIterationFigures() = {};
  for (auto _ : state) {
    if (!project.Balance(times)) {
      const auto texts = project.UI().Texts();
      state.SkipWithError(texts.empty() ? "the balance failed" : texts.front().c_str());
      settings.SetStellen(digits);
      return;
    }
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["check_ms"] = 1e3 * times.Check / runs;
  state.counters["filter_ms"] = 1e3 * times.Filter / runs;
  state.counters["turnover_ms"] = 1e3 * times.Turnover / runs;
  state.counters["results_ms"] = 1e3 * times.Results / runs;
  // The profile: which share of a balance the push, the post-iteration and
  // the results step take (the rest is the check and the filter).
  const TPostIterationFigures post = PostIterationFigures();
  const double whole = times.Check + times.Filter + times.Turnover + times.Results;
  state.counters["push_ms"] = 1e3 * (times.Turnover - post.Seconds) / runs;
  state.counters["post_ms"] = 1e3 * post.Seconds / runs;
  state.counters["post_rounds"] = static_cast<double>(post.Rounds) / runs;
  state.counters["post_scans"] = static_cast<double>(post.FullScans) / runs;
  state.counters["post_extra"] = static_cast<double>(post.ExtraRounds) / runs;
  state.counters["post_short"] = static_cast<double>(post.NotNegligible) / runs;
  state.counters["push_pct"] = 100 * (times.Turnover - post.Seconds) / whole;
  state.counters["post_pct"] = 100 * post.Seconds / whole;
  state.counters["results_pct"] = 100 * times.Results / whole;
  const synth::TSolveFigures& exact = project.Exact();
  state.counters["exact_ms"] = 1e3 * (exact.ProbeSeconds + exact.SolveSeconds);
  state.counters["x_exact"] = whole / runs / (exact.ProbeSeconds + exact.SolveSeconds);
  state.counters["peak_bytes_per_process"] = PeakMemory() / n;
  double worst = 0;
  double worstToPeak = 0;
  double worstOfLarge = 0;
  for (int o = 1; o <= kOptions; ++o) {
    const synth::TDeviation d =
        project.Network().Compare(exact.Turnovers[static_cast<std::size_t>(o - 1)], o);
    worst = std::max(worst, d.MaxRelative);
    worstToPeak = std::max(worstToPeak, d.MaxRelativeToPeak);
    worstOfLarge = std::max(worstOfLarge, d.MaxRelativeOfLarge);
  }
  state.counters["max_rel_dev"] = worst;
  state.counters["dev_to_peak"] = worstToPeak;
  state.counters["rel_dev_large"] = worstOfLarge;
  state.counters["push_steps"] = Q6().IterCount;
  state.counters["messages"] = static_cast<double>(project.UI().Records().size());
  char label[40];
  std::snprintf(label, sizeof label, "hash %016" PRIx64, synth::BalanceHash(project.Stores(), kOptions));
  state.SetLabel(label);
  if (const char* prefix = std::getenv("LIRVO_BENCH_DUMP"); prefix && *prefix)
    DumpTurnovers(std::string(prefix) + "." + std::to_string(n));
  settings.SetStellen(digits);
}

BENCHMARK(BM_Balance)->Args({1000, 2})->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Balance)->Args({10000, 2})->Args({10000, 4})->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Balance)->Args({100000, 2})->Args({100000, 4})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lirvo

int main(int argc, char** argv) {
  // A million processes, for the peak memory, only on request: alone
  // (--benchmark_filter=BM_Balance/1000000), as the peak counts every run before.
  if (const char* million = std::getenv("LIRVO_BENCH_MILLION"); million && *million)
    benchmark::RegisterBenchmark("BM_Balance", lirvo::BM_Balance)
        ->Args({1000000, 2})->Args({1000000, 4})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  lirvo::BenchHolder().reset();
  return 0;
}
