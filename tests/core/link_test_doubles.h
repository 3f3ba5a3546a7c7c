// Small stand-ins for products and processes, a byte builder and a project
// with product and process collections in their slots: what the link and
// link-list tests share.
#ifndef TESTS_CORE_LINK_TEST_DOUBLES_H
#define TESTS_CORE_LINK_TEST_DOUBLES_H

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/link_targets.h"
#include "model_test_support.h"

#include <memory>
#include <string>
#include <vector>

namespace lirvo::linktest {

/// A product with a specific weight.
class TTestProduct : public TLirvoObject, public ILinkedProduct {
 public:
  TTestProduct(const std::string& name, double specWeight) : FSpecWeight(specWeight) {
    FinishCreation();
    SetDomName(name);
    SetEngName(name);
  }
  double GetSpecWeight() const override { return FSpecWeight; }

 private:
  double FSpecWeight;
};

/// A process that records the demand it gets and the steps it is asked to run.
class TTestProcess : public TLirvoObject, public ILinkedProcess {
 public:
  explicit TTestProcess(const std::string& name, TLirvoObject* output = nullptr) : FOutput(output) {
    FinishCreation();
    SetDomName(name);
    SetEngName(name);
  }
  void AddNachfrage(double Zusaetzlich) override { Demands.push_back(Zusaetzlich); }
  void BestimmeVorleistung() override { ++Steps; }
  TLirvoObject* GetErzeugnis() const override { return FOutput; }

  double TotalDemand() const {
    double sum = 0;
    for (double d : Demands) sum += d;
    return sum;
  }

  std::vector<double> Demands;
  int Steps = 0;

 private:
  TLirvoObject* FOutput;
};

/// Builds byte strings in the file format.
class TBytes {
 public:
  TBytes& I16(std::int16_t v) { return Put([&](TQ6BinaryWriter& w) { w.WriteInt16(v); }); }
  TBytes& Byte(std::uint8_t v) { return Put([&](TQ6BinaryWriter& w) { w.WriteByte(v); }); }
  TBytes& Dbl(double v) { return Put([&](TQ6BinaryWriter& w) { w.WriteDouble(v); }); }
  TBytes& Guid(const TGUID& g) { return Put([&](TQ6BinaryWriter& w) { w.WriteGUID(g); }); }
  TBytes& Short(const std::string& s) { return Put([&](TQ6BinaryWriter& w) { w.WriteShortString(s); }); }
  std::string Str() const { return FWriter.Data(); }

 private:
  template <typename F>
  TBytes& Put(F f) {
    f(FWriter);
    return *this;
  }
  TQ6MemoryBinaryWriter FWriter;
};

/// A project with a product and a process collection in their slots.
class TTestProject {
 public:
  TTestProject()
      : FProductSlot(TCollectionSlot::Products, &Products), FProcessSlot(TCollectionSlot::Processes, &Processes) {}

  TTestProduct& AddProduct(const std::string& name, double specWeight) {
    return Add(Products, std::make_unique<TTestProduct>(name, specWeight));
  }
  TTestProcess& AddProcess(const std::string& name, TLirvoObject* output = nullptr) {
    return Add(Processes, std::make_unique<TTestProcess>(name, output));
  }

  TLirvoCollection Products;
  TLirvoCollection Processes;

 private:
  template <typename T>
  static T& Add(TLirvoCollection& collection, std::unique_ptr<T> object) {
    T& result = *object;
    collection.AddObject(std::move(object));
    return result;
  }

  TScopedProjectCollection FProductSlot;
  TScopedProjectCollection FProcessSlot;
};

}  // namespace lirvo::linktest

#endif
