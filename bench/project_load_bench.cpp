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
constexpr int kProducts = 500;

/// A context, the model classes and a saved project of kProcesses energy
/// conversions (each with an output product, a location, a source and mostly
/// a supplier) in a folder of its own.
class TLargeProject {
 public:
  TLargeProject() {
    DataLanguage().Load("EN");
    BuildUnitTable();
    RegisterAllModelClasses();
    const fs::path placeholder = MakeTempFile("bench");
    fs::remove(placeholder);
    fs::create_directories(placeholder);
    FDir = placeholder;
    Build();
  }
  ~TLargeProject() {
    std::error_code ec;
    fs::remove_all(FDir, ec);
  }

  std::string ProductsFile() const { return (FDir / "large.prd").string(); }
  const fs::path& Dir() const { return FDir; }

 private:
  static TGUID Guid(std::uint32_t kind, std::uint32_t n) {
    TGUID guid;
    guid.D1 = kind;
    guid.D2 = static_cast<std::uint16_t>(n >> 16);
    guid.D3 = static_cast<std::uint16_t>(n);
    guid.D4[7] = 1;
    return guid;
  }

  void Build() {
    (void)SetCurrentProject(TProject::CreateEmpty());
    TProject& project = CurrentProject();
    project.Products()->SetFileName(ProductsFile());
    TLirvoObject& source = projtest::AddTo<TQ6Source>(TCollectionSlot::Sources, "Quelle", Guid(0x534F5552, 1));
    // An empty reference list would ask for a first reference at every load.
    projtest::AddTo<TReference>(TCollectionSlot::References, "Handbuch", Guid(0x52454645, 1));
    std::vector<TLirvoObject*> products;
    for (int i = 0; i < kProducts; ++i) {
      auto& product = projtest::AddTo<TImmateriellerET>(TCollectionSlot::Products, "Produkt " + std::to_string(i),
                                            Guid(0x50524F44, static_cast<std::uint32_t>(i)));
      product.SetSource(&source);
      products.push_back(&product);
    }
    const TQ6Location& germany = *project.LocationTree()->GetCountry(LettersToCountryCode("DE"));
    // Energy conversions in chains of 50, each supplied by the one before.
    TProzess* previous = nullptr;
    for (int i = 0; i < kProcesses; ++i) {
      auto& process = projtest::AddTo<TEUmwandlung>(TCollectionSlot::Processes, "Prozess " + std::to_string(i),
                                        Guid(0x50524F43, static_cast<std::uint32_t>(i)));
      process.SetErzeugnis(products[static_cast<std::size_t>(i % kProducts)]);
      process.SetLocation(germany);
      process.SetSource(&source);
      process.SetEta(0.9);
      if (previous && i % 50 != 0) process.SetInputProcess(previous);
      previous = &process;
    }
    std::string failure;
    if (!SaveProject(true, &failure)) throw std::runtime_error("saving the large project failed: " + failure);
  }

  TScopedContext FContext;
  fs::path FDir;
};

TLargeProject& Large() {
  static TLargeProject project;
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
