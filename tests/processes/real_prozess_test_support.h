/// Test helpers of the real process: a scoped environment with the classes,
/// unit table, trees, the project's collections and the result arrays; a
/// test-only kind derived from the real process that pushes its main input
/// one to one and its auxiliary lines by their consumption; readers that
/// claim an old format version; and products made in a separate file (the
/// balance products are kept apart from the process headers there).
#ifndef TESTS_PROCESSES_REAL_PROZESS_TEST_SUPPORT_H
#define TESTS_PROCESSES_REAL_PROZESS_TEST_SUPPORT_H

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/sources.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "processes/emission_results.h"
#include "processes/process_collection.h"
#include "processes/real_prozess.h"
#include "refdata/factor_sets.h"
#include "refdata/locations.h"
#include "refdata/nace.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"
#include "refdata/snap.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lirvo::rtest {

/// A reader over bytes in memory that claims the format version of an old file.
class TVersionReader : public TQ6BinaryReader {
 public:
  TVersionReader(std::string data, std::int16_t version, std::string fileName = "test.prz")
      : TQ6BinaryReader(std::move(data), std::move(fileName)), FVersion(version) {}
  std::int16_t Version() const override { return FVersion; }

 private:
  std::int16_t FVersion;
};

inline THeadlessUI& Headless() { return dynamic_cast<THeadlessUI&>(Q6().UI()); }

// The completeness marks of a result entry (numbered as the balance products number them).
inline constexpr auto cpNone = static_cast<TCompleteness>(0);
inline constexpr auto cpZero = static_cast<TCompleteness>(1);
inline constexpr auto cpFull = static_cast<TCompleteness>(2);
inline constexpr auto cpPart = static_cast<TCompleteness>(3);

/// The test-only kind of real process: its main input asks the supplier one
/// unit per unit of remainder, each auxiliary line its consumption.
class TTestRealProcess : public TRealProzess {
 public:
  TTestRealProcess() = default;

  void AddVorleistung() override {
    TRealProzess::AddVorleistung();
    const double rest = RestMenge();
    if (TTransportLink* input = InputLink()) input->AddDemand(rest);
    for (int i = 1; i <= nAux; ++i)
      if (TTransportLink* link = AuxProducts().Link(i)) link->AddDemand(rest);
  }
  void SetInputProduct(TLirvoObject*) override {}  // the input product is the supplier's output
  double GetInputCost() const override { return FInputCost; }
  void SetInputCost(double r) override { FInputCost = r; }
  double GetNetEta() override { return NetEta; }
  TAllocation GetAllocation() const override { return Allocation; }
  bool IsVehicle() const override { return Vehicle; }
  double GetBeladung() const override { return Vehicle ? LoadFactor : TRealProzess::GetBeladung(); }

  double NetEta = 1;
  TAllocation Allocation = TAllocation::allocNone;
  bool Vehicle = false;
  double LoadFactor = 1;

 private:
  double FInputCost = 0;
};

/// A fresh context with the classes registered, a unit table, the location
/// and SNAP trees, empty product, source and process collections and empty
/// factor-set collections in their slots, and installed result arrays.
class TRealEnv {
 public:
  TRealEnv() {
    RegisterObjectModelClasses();
    RegisterSourceClasses();
    RegisterProductClasses();
    RegisterLocationClasses();
    RegisterSnapClasses();
    RegisterFactorSetClasses();
    RegisterProcessClasses();
    FLocations = std::make_unique<TScopedLocationTree>();
    FSnap = std::make_unique<TScopedSnapTree>();
  }

  TProductCollection& Products() { return FProducts; }
  TProcessCollection& Processes() { return FProcesses; }
  TEmissionResults& Results() { return FResults.Results(); }
  TGHGCollection& Ghg() { return FGhg; }
  TCostCollection& Cost() { return FCost; }
  TExternalitiesCollection& Ext() { return FExt; }

  /// A new test process named `name` (output `product`, may be nullptr),
  /// added to the process collection.
  TTestRealProcess& Add(const std::string& name, TLirvoObject* product = nullptr) {
    auto process = std::make_unique<TTestRealProcess>();
    process->FinishCreation();
    process->SetDomName(name);
    process->SetEngName(name);
    process->SetGUID(NextGUID());
    if (product) process->SetErzeugnis(product);
    return static_cast<TTestRealProcess&>(FProcesses.AddObject(std::move(process)));
  }

  /// Takes `product` into the product collection and answers it.
  template <typename T>
  T& AddProduct(std::unique_ptr<T> product) {
    return static_cast<T&>(FProducts.AddObject(std::move(product)));
  }

  /// The demand calculation of option `Opt`: every process cleared, `demand`
  /// pushed into `process` with the fine epsilon, the post-iteration, then
  /// every throughput frozen for the option.
  void Calculate(int Opt, TProzess& process, double demand) {
    FProcesses.Update();
    for (int i = 0; i < FProcesses.Count(); ++i) FProcesses.Process(i)->ClearMenge();
    Q6().CalcEps = 1e-9;
    process.AddNachfrage(demand);
    process.BestimmeVorleistung();
    for (int i = 0; i < FProcesses.Count(); ++i) FProcesses.Process(i)->SetUmsatz(Opt);
  }

  TGUID NextGUID() {
    TGUID guid;
    guid.D1 = 0x50524F43;  // "PROC"
    guid.D4[7] = ++FGuidCount;
    return guid;
  }

 private:
  TScopedContext FContext;
  TScopedClassRegistries FRegistries;
  TScopedUnitTable FUnits;
  std::unique_ptr<TScopedLocationTree> FLocations;
  std::unique_ptr<TScopedSnapTree> FSnap;
  TProductCollection FProducts;
  TSourceCollection FSources;
  TProcessCollection FProcesses;
  TGHGCollection FGhg;
  TCostCollection FCost;
  TExternalitiesCollection FExt;
  TScopedProjectCollection FProductSlot{TCollectionSlot::Products, &FProducts};
  TScopedProjectCollection FSourceSlot{TCollectionSlot::Sources, &FSources};
  TScopedProjectCollection FProcessSlot{TCollectionSlot::Processes, &FProcesses};
  TScopedProjectCollection FGhgSlot{TCollectionSlot::GHGFactors, &FGhg};
  TScopedProjectCollection FCostSlot{TCollectionSlot::CostFactors, &FCost};
  TScopedProjectCollection FExtSlot{TCollectionSlot::Externalities, &FExt};
  TScopedEmissionResults FResults;
  std::uint8_t FGuidCount = 0;
};

/// The record a process writes (without class tag).
inline std::string StoreBytes(const TLirvoRootObject& object) {
  TQ6MemoryBinaryWriter writer;
  object.Store(writer);
  return writer.Data();
}

/// A NACE code from its three numbers.
inline TNaceCode Nace(int division, int group = 0, int cls = 0) {
  TNaceCode code;
  code.Division = static_cast<std::uint8_t>(division);
  code.Group = static_cast<std::uint8_t>(group);
  code.Class = static_cast<std::uint8_t>(cls);
  return code;
}

// ---- Products (made where the balance products are known) -------------------------

/// A new product of the kind named, with a fixed GUID {50524F44-...-n}; the
/// caller adds it to the collection.
std::unique_ptr<TProdukt> MakeMaterial(const std::string& name, std::uint8_t n);
/// An energy carrier with mass of specific weight `specWeight` (kg per TJ).
std::unique_ptr<TProdukt> MakeCarrier(const std::string& name, std::uint8_t n, double specWeight);
/// An energy carrier whose lower over upper heating value is `lhvHhv`.
std::unique_ptr<TProdukt> MakeFuelLike(const std::string& name, std::uint8_t n, double lhvHhv);
/// A user-defined air emission with its CO2, SO2 and ozone-precursor weights.
std::unique_ptr<TProdukt> MakeAirEmission(const std::string& name, std::uint8_t n, double equ, double acd = 0,
                                          double opp = 0);
std::unique_ptr<TProdukt> MakeResidue(const std::string& name, std::uint8_t n);
std::unique_ptr<TProdukt> MakeSewage(const std::string& name, std::uint8_t n);
/// The GUID MakeMaterial and the others give product `n`.
TGUID ProductGUID(std::uint8_t n);
/// The balance of a balance product for option `Opt`, scope and view.
double BalanceOf(const TLirvoObject& product, int Opt, TScope scope, int ge);
/// The completeness of a balance product for option `Opt`.
TCompleteness BalanceCompleteness(const TLirvoObject& product, int Opt);
/// Clears the balances of every product of the collection.
void ClearBalances(TProductCollection& products);

}  // namespace lirvo::rtest

#endif
