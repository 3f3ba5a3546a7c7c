/// Test helpers of the process model: a scoped environment with the classes
/// registered, a unit table, a location tree and the project's product, source
/// and process collections in their slots; and a test-only process kind that
/// pushes its inputs in proportion to its own remainder.
#ifndef TESTS_PROCESSES_PROCESS_TEST_SUPPORT_H
#define TESTS_PROCESSES_PROCESS_TEST_SUPPORT_H

#include "core/model_test_support.h"
#include "processes/process_record_reader.h"
#include "core/binary_reader.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/links.h"
#include "core/lirvo_collection.h"
#include "core/sources.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/process_collection.h"
#include "processes/process.h"
#include "refdata/locations.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lirvo::processtest {

using processreadertest::TVersionReader;
using modeltest::Headless;

/// The test-only kind: each input link asks its supplier for `factor` units
/// per unit of this process's remainder; the walk follows the inputs in the
/// order they were added. Plain emission factors come from a table; the NACE
/// filter accepts a code that is not set or one of the process's division.
class TTestProcess : public TProzess {
 public:
  /// Adds an input from `supplier` with `factor` and answers its link.
  TIOLink& AddInput(TProzess& supplier, double factor) {
    auto link = std::make_unique<TIOLink>();
    link->SetLinkObject(&supplier);
    link->SetValue(factor);
    FInputs.push_back(std::move(link));
    return *FInputs.back();
  }
  /// Changes the factor of input `i` as an edit would (last change now, calculation out of date).
  void SetInputFactor(std::size_t i, double factor) {
    FInputs.at(i)->SetValue(factor);
    SetModified();
  }

  void AddVorleistung() override {
    TProzess::AddVorleistung();
    ++Pushes;
    if (Log) Log->push_back(GetName());
    if (ThrowOnPush) throw EQ6Error("push failed in " + GetName());
    double demand = RestMenge();
    for (const TPushFactor& f : Before) demand = f.Divide ? demand / f.Value : demand * f.Value;
    for (auto& link : FInputs) link->AddDemand(demand);
  }
  void IterVorleistung() override {
    ++Walks;
    for (auto& link : FInputs) link->Iterate();
  }
  /// Only when Compiles is set: its steps after the first then run over the
  /// arrays of a supplier-list scope and neither log nor throw.
  bool CompilePush(TPushProgram& program) override {
    if (!Compiles) return false;
    TPushChain chain;
    for (const TPushFactor& f : Before) chain = f.Divide ? chain.Over(f.Value) : chain.Times(f.Value);
    for (auto& link : FInputs) link->CompileDemand(program, chain);
    return true;
  }
  /// Books as Receive says (a refusing rule books as it is).
  void AddNachfrage(double Zusaetzlich) override {
    if (Receive.Kind == TReceiveRule::TKind::Drop) return;
    if (Receive.Kind == TReceiveRule::TKind::Book && Receive.Converts)
      Zusaetzlich = Receive.Factor.Divide ? Zusaetzlich / Receive.Factor.Value : Zusaetzlich * Receive.Factor.Value;
    TProzess::AddNachfrage(Zusaetzlich);
  }
  TReceiveRule ReceiveRule() const override { return Receive; }
  bool MatchesNaceCode(const TNaceCode& code) const override {
    return code.IsInvalid() || code.Division == 0 || code.Division == GetNaceCode().Division;
  }
  TPhysEinheit& ErzeugnisEinheit() const override { return Unit ? *Unit : TProzess::ErzeugnisEinheit(); }
  double GetEF(TEI_All ei) const override {
    const auto found = Factors.find(ei);
    return found != Factors.end() ? found->second : TProzess::GetEF(ei);
  }
  void StoreEF(TEI_All ei, double value) override { Factors[ei] = value; }

  /// Applied to the remainder in turn before every input's own factor.
  std::vector<TPushFactor> Before;
  /// Output unit family; nullptr: the base process's (energy).
  TPhysEinheit* Unit = nullptr;
  std::map<int, double> Factors;
  int Pushes = 0;
  int Walks = 0;
  /// When set, every step appends the process's name.
  std::vector<std::string>* Log = nullptr;
  /// When set, the push stops with an error naming the process.
  bool ThrowOnPush = false;
  bool Compiles = false;
  TReceiveRule Receive;

 private:
  std::vector<std::unique_ptr<TIOLink>> FInputs;
};

/// Registers the classes the process tests need (before the location tree is built).
struct TProcessClasses {
  TProcessClasses() {
    RegisterObjectModelClasses();
    RegisterSourceClasses();
    RegisterProductClasses();
    RegisterLocationClasses();
    RegisterProcessClasses();
  }
};

/// A fresh context with the classes registered, a unit table (energy and
/// mass shown in their base units), a location tree, and empty product,
/// source and process collections in their slots.
class TProcessEnv {
 public:
  TProcessEnv() {
    BuildUnitTable();
    LocationTree();
    UnitEnergy().SetInitialChoice(1);
    UnitMass().SetInitialChoice(1);
  }
  TProductCollection& Products() { return FProducts; }
  TSourceCollection& Sources() { return FSources; }
  TProcessCollection& Processes() { return FProcesses; }

  /// `n` new test processes, each asking the next for one unit per unit,
  /// added to the collection. They skip the initial values of new processes
  /// (category, source, owner), which the push does not read, so that very
  /// long chains build quickly.
  std::vector<TTestProcess*> AddChain(int n) {
    std::vector<TTestProcess*> chain;
    chain.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      auto process = std::make_unique<TTestProcess>();
      process->SetGUID(Q6().NewGUID());
      chain.push_back(&static_cast<TTestProcess&>(FProcesses.AddObject(std::move(process))));
    }
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->AddInput(*chain[i + 1], 1.0);
    return chain;
  }

  /// A new test process named `name`, added to the process collection.
  TTestProcess& Add(const std::string& name) {
    auto process = std::make_unique<TTestProcess>();
    process->FinishCreation();
    process->SetDomName(name);
    process->SetEngName(name);
    return static_cast<TTestProcess&>(FProcesses.AddObject(std::move(process)));
  }

 private:
  TScopedContext FContext;
  TProcessClasses FClasses;
  TProductCollection FProducts;
  TSourceCollection FSources;
  TProcessCollection FProcesses;
  TScopedProjectCollection FProductSlot{TCollectionSlot::Products, &FProducts};
  TScopedProjectCollection FSourceSlot{TCollectionSlot::Sources, &FSources};
  TScopedProjectCollection FProcessSlot{TCollectionSlot::Processes, &FProcesses};
};

}  // namespace lirvo::processtest

#endif
