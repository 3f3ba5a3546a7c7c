// Loading a large project against reading the bytes of its part files: what
// the object records, the link set-up and the repairs of a load cost beyond
// the file system.
#include "core/class_registry.h"
#include "core/context.h"
#include "core/safe_file.h"
#include "core/sources.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "processes/energy_conversion.h"
#include "processes/process_collection.h"
#include "processes/process.h"
#include "project/project.h"
#include "project/project_io.h"
#include "refdata/energy_carriers.h"
#include "refdata/locations.h"
#include "refdata/name_library.h"
#include "refdata/product_collection.h"
#include "refdata/references.h"
#include "large_project.h"
#include "project_test_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;

constexpr int kProcesses = 20000;

/// The generated project of kProcesses processes, saved in its folder.
class TSavedProject {
 public:
  TSavedProject() {
    CurrentProject().Products()->SetFileName(ProductsFile());
    std::string failure;
    if (!SaveProject(true, &failure)) throw std::runtime_error("saving the large project failed: " + failure);
  }

  std::string ProductsFile() const { return (FProject.Dir() / "large.prd").string(); }
  const fs::path& Dir() const { return FProject.Dir(); }

 private:
  bench::TLargeProject FProject{kProcesses};
};

TSavedProject& Large() {
  static TSavedProject project;
  return project;
}

/// Reads the bytes of every part file of the project in one go per file (the
/// floor under any load); answers how many.
std::int64_t ReadAllParts(const fs::path& dir) {
  std::int64_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string data(static_cast<std::size_t>(entry.file_size()), '\0');
    std::ifstream in(entry.path(), std::ios::binary);
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    if (!in) throw std::runtime_error("cannot read " + entry.path().string());
    benchmark::DoNotOptimize(data.data());
    bytes += static_cast<std::int64_t>(data.size());
  }
  return bytes;
}

void BM_RawReadOfThePartFiles(benchmark::State& state) {
  const fs::path& dir = Large().Dir();
  std::int64_t bytes = 0;
  for (auto _ : state) bytes += ReadAllParts(dir);
  state.SetBytesProcessed(bytes);
}

/// The fastest of a few raw reads of every part file, in milliseconds.
double RawReadMilliseconds(const fs::path& dir) {
  double best = 0;
  for (int i = 0; i < 20; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ReadAllParts(dir);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (i == 0 || took.count() < best) best = took.count();
  }
  return best;
}

void BM_LoadProject(benchmark::State& state) {
  const std::string file = Large().ProductsFile();
  const std::int64_t partBytes = ReadAllParts(Large().Dir());
  const double rawMilliseconds = RawReadMilliseconds(Large().Dir());
  double fastestLoad = 0;
  auto& ui = dynamic_cast<THeadlessUI&>(Q6().UI());
  ui.Clear();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::string failure;
    if (!LoadProject(file, true, &failure)) state.SkipWithError(failure.c_str());
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (fastestLoad == 0 || took.count() < fastestLoad) fastestLoad = took.count();
  }
  state.SetBytesProcessed(partBytes * static_cast<std::int64_t>(state.iterations()));
  state.counters["processes"] = static_cast<double>(CurrentProject().Processes()->Count());
  // The fastest load against the fastest raw read, both taken in this run:
  // less noisy on a shared machine than the means.
  state.counters["load_ms"] = fastestLoad;
  state.counters["raw_read_ms"] = rawMilliseconds;
  state.counters["times_raw_read"] = rawMilliseconds > 0 ? fastestLoad / rawMilliseconds : 0;
  // A sound project loads without a single message.
  state.counters["messages"] = static_cast<double>(ui.Records().size());
}

BENCHMARK(BM_RawReadOfThePartFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// A fixed number of loads, for instruction counts under a profiler (the
// first load fills the object memory the later ones reuse).
BENCHMARK(BM_LoadProject)->Name("BM_LoadProject/profile")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace lirvo

BENCHMARK_MAIN();
