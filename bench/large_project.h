// The generated project the benchmarks measure on: energy conversions over
// 500 products, each with a location, a source and an efficiency, in chains
// of 50 where each is supplied by the one before; built in a context of its
// own with a temporary folder.
#ifndef BENCH_LARGE_PROJECT_H
#define BENCH_LARGE_PROJECT_H

#include "core/context.h"
#include "core/sources.h"
#include "core/unit_table.h"
#include "processes/energy_conversion.h"
#include "processes/process.h"
#include "project/project.h"
#include "refdata/energy_carriers.h"
#include "refdata/locations.h"
#include "refdata/name_library.h"
#include "refdata/references.h"
#include "project_test_support.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace lirvo::bench {

inline constexpr int kProducts = 500;

inline TGUID Guid(std::uint32_t kind, std::uint32_t n) {
  TGUID guid;
  guid.D1 = kind;
  guid.D2 = static_cast<std::uint16_t>(n >> 16);
  guid.D3 = static_cast<std::uint16_t>(n);
  guid.D4[7] = 1;
  return guid;
}

class TLargeProject {
 public:
  /// `beforeProject` runs in the new context before the project is made
  /// (program state the measured code expects to find).
  explicit TLargeProject(int processes, const std::function<void()>& beforeProject = {}) : FProcesses(processes) {
    DataLanguage().Load("EN");
    BuildUnitTable();
    RegisterAllModelClasses();
    const std::filesystem::path placeholder = MakeTempFile("bench");
    std::filesystem::remove(placeholder);
    std::filesystem::create_directories(placeholder);
    FDir = placeholder;
    if (beforeProject) beforeProject();
    Build();
  }
  ~TLargeProject() {
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
  }
  TLargeProject(const TLargeProject&) = delete;
  TLargeProject& operator=(const TLargeProject&) = delete;

  const std::filesystem::path& Dir() const { return FDir; }
  int Processes() const { return FProcesses; }
  /// How many objects an export writes rows for (collections and owners).
  int Objects() const { return FProcesses + kProducts + 2; }

 private:
  void Build() {
    (void)SetCurrentProject(TProject::CreateEmpty());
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
    const TQ6Location& germany = *CurrentProject().LocationTree()->GetCountry(LettersToCountryCode("DE"));
    TProzess* previous = nullptr;
    for (int i = 0; i < FProcesses; ++i) {
      auto& process = projtest::AddTo<TEUmwandlung>(TCollectionSlot::Processes, "Prozess " + std::to_string(i),
                                                    Guid(0x50524F43, static_cast<std::uint32_t>(i)));
      process.SetErzeugnis(products[static_cast<std::size_t>(i % kProducts)]);
      process.SetLocation(germany);
      process.SetSource(&source);
      process.SetEta(0.9);
      if (previous && i % 50 != 0) process.SetInputProcess(previous);
      previous = &process;
    }
  }

  TScopedContext FContext;
  std::filesystem::path FDir;
  int FProcesses;
};

}  // namespace lirvo::bench

#endif
