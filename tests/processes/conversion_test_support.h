/// Test helpers of the conversions: the real-process environment with the
/// conversion classes registered, conversions added to the process
/// collection, products with the weights the allocation rules read, a fuel,
/// electricity, a process that records re-booked energy demand, a stand-in
/// for combined heat and power, a scenario that records the demands of the
/// contribution analysis, and a writer of old conversion records.
#ifndef TESTS_PROCESSES_CONVERSION_TEST_SUPPORT_H
#define TESTS_PROCESSES_CONVERSION_TEST_SUPPORT_H

#include "core/link_targets.h"
#include "processes/energy_conversion.h"
#include "processes/real_process_test_support.h"
#include "refdata/energy_carriers.h"
#include "refdata/product_test_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lirvo::conversiontest {

using realtest::LoadAt;
using realtest::StoredRecord;
using realtest::TTestRealProcess;
using realtest::TVersionReader;

/// A fuel with a specific weight (kg per TJ).
class TTestFuel : public TBrennstoff {};

/// An energy carrier with mass whose specific weight transport links read.
using TLinkedCarrier = TNichtBrennstoff;

/// Stand-in for combined heat and power: admits FW 309 but leaves the
/// weighing to the conversion, which cannot weigh it.
class TTestCHP : public TEUmwandlung {
 protected:
  bool AcceptsAllocation(TAllocation) const override { return true; }
};

/// Stand-in for residue treatment: checks without input process.
class TTestResidualHandler : public TPUmwandlung {
 protected:
  bool NeedsInputProcess() const override { return false; }
};

/// A supplier that records the energy demand re-booked on it.
class TKeaRecorder : public TTestRealProcess {
 public:
  void KeaUmbuchung(double r, int Opt, int ge) override {
    Rebooked.push_back(r);
    LastOpt = Opt;
    LastView = ge;
  }
  std::vector<double> Rebooked;
  int LastOpt = -1;
  int LastView = -1;
};

/// A scenario that keeps its options in order and sums their demands.
class TRecordingScenario : public IAnalysisScenario {
 public:
  class TOption : public IAnalysisOption {
   public:
    void SetNames(const std::string& domName, const std::string& engName) override {
      DomName = domName;
      EngName = engName;
    }
    void AddDemand(TProzess* aProc, double Value) override {
      if (aProc && Value != 0) Demands[aProc] += Value;
    }
    double DemandOn(const TProzess& p) const {
      const auto it = Demands.find(&p);
      return it == Demands.end() ? 0 : it->second;
    }
    std::string DomName, EngName;
    std::map<const TProzess*, double> Demands;
  };

  IAnalysisOption& InsertOption(int Opt) override {
    const int at = std::clamp(Opt, 1, 20) - 1;
    const auto pos = Options.begin() + std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(Options.size()));
    return **Options.insert(pos, std::make_unique<TOption>());
  }
  /// The sum of the demands on `p` over every option.
  double TotalOn(const TProzess& p) const {
    double sum = 0;
    for (const auto& option : Options) sum += option->DemandOn(p);
    return sum;
  }

  std::vector<std::unique_ptr<TOption>> Options;
};

/// The real-process environment with the conversion classes registered.
class TConvEnv : public realtest::TRealEnv {
 public:
  TConvEnv() { RegisterConversionClasses(); }

  /// A new process of kind T named `name` with output `output` (may be
  /// nullptr: the kind's default), added to the process collection.
  template <typename T>
  T& AddKind(const std::string& name, TLirvoObject* output = nullptr) {
    auto process = std::make_unique<T>();
    process->FinishCreation();
    process->SetDomName(name);
    process->SetEngName(name);
    process->SetGUID(NextGUID());
    if (output) process->SetErzeugnis(output);
    return static_cast<T&>(Processes().AddObject(std::move(process)));
  }

  /// An energy carrier with mass: specific weight (kg/TJ), energetic value and price.
  TEnergietraeger& Carrier(const std::string& name, double specWeight, double energeticValue = 1, double price = 0) {
    auto product = realtest::MakeCarrier(name, ++FProductCount, specWeight);
    auto& carrier = dynamic_cast<TEnergietraeger&>(AddProduct(std::move(product)));
    carrier.SetEnergeticValue(energeticValue);
    carrier.SetVarKosten(price);
    return carrier;
  }
  /// An energy carrier with mass that transport links can weigh.
  TEnergietraeger& LinkedCarrier(const std::string& name, double specWeight) {
    auto product = std::make_unique<TLinkedCarrier>();
    Prepare(*product, name);
    product->SetSpecWeight(specWeight);
    return AddProduct(std::move(product));
  }
  /// Electricity (an energy carrier without mass).
  TEnergietraeger& Electricity(const std::string& name = "Strom", double price = 0) {
    auto product = std::make_unique<TImmateriellerET>();
    Prepare(*product, name);
    product->SetVarKosten(price);
    return AddProduct(std::move(product));
  }
  /// A material (specific weight 1) with a price.
  TProdukt& Material(const std::string& name, double price = 0) {
    TProdukt& material = AddProduct(realtest::MakeMaterial(name, ++FProductCount));
    material.SetVarKosten(price);
    return material;
  }
  /// A fuel of specific weight `specWeight` (kg/TJ).
  TBrennstoff& Fuel(const std::string& name, double specWeight) {
    auto product = std::make_unique<TTestFuel>();
    Prepare(*product, name);
    product->SetSpecWeight(specWeight);
    return AddProduct(std::move(product));
  }

 private:
  void Prepare(TProdukt& product, const std::string& name) {
    product.FinishCreation();
    product.SetDomName(name);
    product.SetEngName(name);
    product.SetGUID(realtest::ProductGUID(++FProductCount));
  }

  std::uint8_t FProductCount = 100;
};

/// The real process's part of a record (what TRealProzess writes), from the
/// process itself: what precedes the conversion's own fields.
inline std::string RealPart(const TRealProzess& process) {
  TQ6MemoryBinaryWriter writer;
  process.TRealProzess::Store(writer);
  return writer.Data();
}

/// Writes the object, base-process and real-process parts of a record of an
/// old file `version` (below 238): capacity `capacity`, `hours` operating
/// hours, no lines, no recovery.
inline void WriteOldRealPart(TQ6BinaryWriter& w, int version, const TGUID& guid, double capacity, double hours) {
  recordtest::TOldObject object;
  object.GUID = guid;
  object.DomName = "Altumwandlung";
  recordtest::WriteObjectRecordAt(w, version, object);
  realtest::WriteOldBaseProcessPart(w, version);
  for (int k = 0; k < 3; ++k) w.WriteDouble(0);  // investment, fixed and variable cost
  recordtest::WriteOldLinkRef(w, version);        // main input
  w.WriteDouble(capacity);
  w.WriteDouble(hours);
  w.WriteDouble(20);  // lifetime
  w.WriteInt16(0);    // no materials
  if (version >= 230) w.WriteInt16(0);  // no credits
  w.WriteDouble(0);                     // land use
  if (version <= 212) {
    for (int k = 0; k < 10; ++k) w.WriteDouble(0);
  } else {
    const int factors = 9 + (version >= 226 ? 23 : 46) + 6;
    for (int k = 0; k < factors; ++k) w.WriteDouble(0);
    if (version >= 227) {
      for (int k = 0; k < 5; ++k) {
        w.WriteGUID(NullGUID);
        w.WriteDouble(0);
        w.WriteGUID(NullGUID);
        w.WriteDouble(0);
      }
    } else {
      for (int k = 0; k < (version <= 225 ? 10 : 5); ++k) w.WriteDouble(0);
    }
    if (version <= 225)
      for (int k = 0; k < 5; ++k) w.WriteDouble(0);
  }
  w.WriteInt16(0);                      // no air list
  w.WriteInt16(0);                      // no residue list
  if (version >= 226) w.WriteInt16(0);  // no water list
  if (version >= 186) w.WriteBoolean(false);
  if (version >= 206) w.WriteBoolean(true);
  if (version >= 228) {
    for (std::uint8_t b : {255, 0, 0, 0}) w.WriteByte(b);
  } else if (version >= 225) {
    w.WriteByte(12);  // an old activity index
  } else if (version >= 220) {
    w.WriteShortString("nicht zugeordnet");
  }
  if (version >= 224) w.WriteInt32(0);
  if (version >= 231) w.WriteDouble(0);
}

/// Writes one transport link as a file of `version` holds it (a supplier
/// named `supplier`, or none for the empty text / null GUID); before 222
/// `trailingValue` says whether the value follows the name.
inline void WriteOldTransportLink(TQ6BinaryWriter& w, int version, const TLirvoObject* supplier, double value,
                                  bool trailingValue) {
  if (version > 222) {
    if (!supplier) {
      w.WriteGUID(NullGUID);
      return;
    }
    w.WriteGUID(supplier->GetGUID());
    w.WriteDouble(value);
    w.WriteDouble(0);
    w.WriteGUID(NullGUID);
    return;
  }
  w.WriteShortString(supplier ? supplier->GetName() : "");
  if (version == 222) {
    if (!supplier) return;
    w.WriteDouble(value);
    w.WriteDouble(0);
    w.WriteShortString("");
    return;
  }
  if (trailingValue) w.WriteDouble(value);
}


/// The conversion's part of an old record: no auxiliary lines, Eta 1.
inline void WriteOldConversionPart(TQ6BinaryWriter& w, int version, const TGUID& guid) {
  WriteOldRealPart(w, version, guid, 10, 4000);
  w.WriteDouble(1);
  const auto emptyLink = [&] { WriteOldTransportLink(w, version, nullptr, 0, version > 211); };
  if (version > 211) {
    for (int i = 0; i < 20; ++i) emptyLink();
  } else {
    // Two energy links with their values, two product links with theirs, a credit.
    for (int k = 0; k < 2; ++k) {
      emptyLink();
      emptyLink();
      w.WriteDouble(0);
      w.WriteDouble(0);
    }
    emptyLink();
    w.WriteDouble(0);
  }
  if (version >= 200)
    for (double d : {1000.0, 7000.0, 0.5, 50.0}) w.WriteDouble(d);
  if (version > 200) w.WriteDouble(0.8);
  if (version > 203) {
    w.WriteDouble(0);
    w.WriteDouble(0);
  }
}

}  // namespace lirvo::conversiontest

#endif
