/// Test helpers of the real process: a scoped environment with the classes,
/// unit table, trees, the project's collections and the result arrays; a
/// test-only kind derived from the real process that pushes its main input
/// one to one and its auxiliary lines by their consumption; readers that
/// claim an old format version; and products made in a separate file (the
/// balance products are kept apart from the process headers there).
#ifndef TESTS_PROCESSES_REAL_PROCESS_TEST_SUPPORT_H
#define TESTS_PROCESSES_REAL_PROCESS_TEST_SUPPORT_H

#include "core/model_test_support.h"
#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/link_targets.h"
#include "core/lirvo_collection.h"
#include "core/sources.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "processes/emission_results.h"
#include "processes/process_collection.h"
#include "processes/process_record_reader.h"
#include "processes/real_process.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "refdata/factor_sets.h"
#include "refdata/locations.h"
#include "refdata/nace.h"
#include "refdata/object_records.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"
#include "refdata/snap.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lirvo::realtest {

using processreadertest::TVersionReader;
using modeltest::Headless;
using modeltest::StoredRecord;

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
  /// The same bookings as a program (its subclasses push their own way).
  bool CompilePush(TPushProgram& program) override {
    if (PushKind() != typeid(TTestRealProcess) || !CompileRealProcessPushes(program)) return false;
    const TPushChain rest;
    if (TTransportLink* input = InputLink()) {
      const TPushProgram::TLineScope main(program, TPushLine::MainInput);
      input->CompileDemand(program, rest);
    }
    for (int i = 1; i <= nAux; ++i)
      if (TTransportLink* link = AuxProducts().Link(i)) link->CompileDemand(program, rest);
    return true;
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

/// A fresh context with the model, source, product, location, SNAP,
/// factor-set and process classes registered, a unit table, and the location
/// and SNAP trees; the once-per-run warning about empty factor lists is off
/// (the tests count the messages they cause). The environments of the real
/// process and of the results build on it; it outlives their collections.
class TRealModelBase {
 protected:
  TRealModelBase() {
    RegisterObjectModelClasses();
    RegisterSourceClasses();
    RegisterProductClasses();
    RegisterLocationClasses();
    RegisterSnapClasses();
    RegisterNaceClasses();  // the NACE tree is built on its first use
    RegisterFactorSetClasses();
    RegisterProcessClasses();
    Q6().EmptyFactorSetWarning = false;
    BuildUnitTable();
    // The trees are built once their node classes are registered.
    LocationTree();
    SnapTree();
  }

 private:
  TScopedContext FContext;
};

/// The model base with empty product, source and process collections and
/// empty factor-set collections in their slots, and the context's result stores.
class TRealEnv : public TRealModelBase {
 public:
  TRealEnv() { CreateResultArrays(); }

  TProductCollection& Products() { return FProducts; }
  TProcessCollection& Processes() { return FProcesses; }
  TEmissionResults& Results() { return EmissionResults("TRealEnv"); }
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
  std::uint8_t FGuidCount = 0;
};


/// Writes the simple and object record of a model object named `name` as a
/// file of `version` holds it: no references, a source by name before 229
/// (else by GUID), quality 2, last change 40000, locale 1031.
inline void WriteOldObjectRecord(TQ6BinaryWriter& w, int version, const std::string& name, const TGUID& guid) {
  recordtest::TOldObject object;
  object.GUID = guid;
  object.DomName = name;
  object.EngName = name;
  object.CommentEng = "Comment";
  recordtest::WriteObjectRecordAt(w, version, object);
}

/// Writes the base-process part of a process record as a file of `version`
/// holds it: the flag, no output product, no category (from version 184), the
/// world as location (from 201; by name up to 224), then from version 231
/// status 1 and reference year 1899.
inline void WriteOldBaseProcessPart(TQ6BinaryWriter& w, int version) {
  w.WriteBoolean(true);
  recordtest::WriteOldLinkRef(w, version);
  if (version > 183) recordtest::WriteOldLinkRef(w, version);
  if (version > 224) {
    w.WriteInt8(0);  // the world
    w.WriteInt16(0);
  } else if (version > 200) {
    w.WriteShortString("");
  }
  if (version > 230) {
    w.WriteInt16(1);
    w.WriteInt16(1899);
  }
}

/// A new process of class T loaded from `bytes` as a file of `version` holds
/// them; `consumedAll` tells whether the whole record was read.
template <typename T = TTestRealProcess>
std::unique_ptr<T> LoadAt(const std::string& bytes, int version, bool* consumedAll = nullptr) {
  return modeltest::LoadAt<T>(bytes, version, consumedAll, "test.prz");
}

/// A NACE code from its three numbers.
inline TNaceCode Nace(int division, int group = 0, int cls = 0) {
  TNaceCode code;
  code.Division = static_cast<std::uint8_t>(division);
  code.Group = static_cast<std::uint8_t>(group);
  code.Class = static_cast<std::uint8_t>(cls);
  return code;
}

// ---- Products -------------------------------------------------------------------------

/// The GUID of test product `n`: {50524F44-0000-0000-0000-00000000000n}.
inline TGUID ProductGUID(std::uint8_t n) {
  TGUID guid;
  guid.D1 = 0x50524F44;  // "PROD"
  guid.D4[7] = n;
  return guid;
}

/// A product of class T (products are what the links see through ILinkedProduct).
template <typename T>
using TLinked = T;

/// A carrier whose lower over upper heating value is given.
class TFuelLike : public TLinked<TNichtBrennstoff> {
 public:
  double LHVHHVFactor() const override { return Factor; }
  double Factor = 1;
};

/// A new product of class T named `name` with the GUID of test product `n`;
/// the caller adds it to the collection.
template <typename T>
std::unique_ptr<T> MakeProduct(const std::string& name, std::uint8_t n) {
  auto product = std::make_unique<T>();
  product->FinishCreation();
  product->SetDomName(name);
  product->SetEngName(name);
  product->SetGUID(ProductGUID(n));
  return product;
}

inline std::unique_ptr<TProdukt> MakeMaterial(const std::string& name, std::uint8_t n) {
  return MakeProduct<TLinked<TMaterial>>(name, n);
}

/// An energy carrier with mass of specific weight `specWeight` (kg per TJ).
inline std::unique_ptr<TProdukt> MakeCarrier(const std::string& name, std::uint8_t n, double specWeight) {
  auto carrier = MakeProduct<TLinked<TNichtBrennstoff>>(name, n);
  carrier->SetSpecWeight(specWeight);
  return carrier;
}

/// An energy carrier whose lower over upper heating value is `lhvHhv`.
inline std::unique_ptr<TProdukt> MakeFuelLike(const std::string& name, std::uint8_t n, double lhvHhv) {
  auto fuel = MakeProduct<TFuelLike>(name, n);
  fuel->Factor = lhvHhv;
  return fuel;
}

/// A user-defined air emission with its CO2, SO2 and ozone-precursor weights.
inline std::unique_ptr<TProdukt> MakeAirEmission(const std::string& name, std::uint8_t n, double equ,
                                                 double acd = 0, double opp = 0) {
  auto emission = MakeProduct<TAirEmission>(name, n);
  emission->SetEqu(equ);
  emission->SetAcd(acd);
  emission->SetOPP(opp);
  return emission;
}

inline std::unique_ptr<TProdukt> MakeResidue(const std::string& name, std::uint8_t n) {
  return MakeProduct<TReststoff>(name, n);
}

inline std::unique_ptr<TProdukt> MakeSewage(const std::string& name, std::uint8_t n) {
  return MakeProduct<TSewage>(name, n);
}

/// The balance of a balance product for option `Opt`, scope and view.
inline double BalanceOf(const TLirvoObject& product, int Opt, TScope scope, int ge) {
  return dynamic_cast<const TBilanzProdukt&>(product).GetErg(Opt, scope, ge);
}

/// The completeness of a balance product for option `Opt`.
inline TCompleteness BalanceCompleteness(const TLirvoObject& product, int Opt) {
  return dynamic_cast<const TBilanzProdukt&>(product).GetCompleteness(Opt);
}

}  // namespace lirvo::realtest

#endif
