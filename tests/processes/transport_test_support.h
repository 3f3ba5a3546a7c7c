/// Test helpers of the transports: a freight vehicle that records the
/// freight it is given, a supplier that records re-booked cumulative energy
/// demand, a generic scenario that keeps its options by number, and the
/// making of transports in the test environment.
#ifndef TESTS_PROCESSES_TRANSPORT_TEST_SUPPORT_H
#define TESTS_PROCESSES_TRANSPORT_TEST_SUPPORT_H

#include "processes/pipeline.h"
#include "processes/transport.h"
#include "real_process_test_support.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lirvo::transporttest {

using realtest::TRealEnv;

/// A freight vehicle as the transports see it: it takes freight only while
/// transports count, books it per load, and remembers what it was given.
class TTestVehicle : public realtest::TTestRealProcess {
  LIRVO_CLASS_NAME(TTestVehicle)
  LIRVO_CLASS_TAG(kTagTGueterVerkehr)

  void AddNachfrage(double Zusaetzlich) override {
    if (!Q6().IncludeTransport) return;
    Freight += Zusaetzlich;
    TProzess::AddNachfrage(Zusaetzlich / LoadFactor);
  }
  // It records every booking, so a compiled push must call it.
  TReceiveRule ReceiveRule() const override { return TReceiveRule::Refused(); }
  double GetBeladung() const override { return LoadFactor; }

  double LoadFactor = 1;
  double Freight = 0;
};

/// A supplier that records the cumulative energy demand re-booked on it.
class TKeaRecorder : public realtest::TTestRealProcess {
 public:
  void KeaUmbuchung(double r, int Opt, int ge) override {
    Rebooked += r;
    LastOpt = Opt;
    LastGe = ge;
  }
  double Rebooked = 0;
  int LastOpt = -1;
  int LastGe = -1;
};

/// A generic scenario whose options keep their numbers: an insertion at a
/// number (clamped to 1..20) moves the options from there on one down, the
/// last one dropping out (it is kept alive for the test).
class TNumberedScenario : public IAnalysisScenario {
 public:
  struct TOption : IAnalysisOption {
    void SetNames(const std::string& domName, const std::string&) override { Name = domName; }
    void AddDemand(TProzess* aProc, double Value) override {
      if (aProc && Value != 0) Demands[aProc] += Value;
    }
    double On(const TProzess& p) const {
      auto it = Demands.find(&p);
      return it == Demands.end() ? 0 : it->second;
    }
    std::string Name;
    std::map<const TProzess*, double> Demands;
  };

  IAnalysisOption& InsertOption(int Opt) override {
    const std::size_t p = static_cast<std::size_t>(std::clamp(Opt, 1, 20) - 1);
    FAll.push_back(std::make_unique<TOption>());
    for (std::size_t k = FAt.size() - 1; k > p; --k) FAt[k] = FAt[k - 1];
    FAt[p] = FAll.back().get();
    return *FAt[p];
  }

  /// The demand option `Opt` (1..20) puts on `p`; 0 for an empty option.
  double Demand(int Opt, const TProzess& p) const {
    const TOption* option = FAt[static_cast<std::size_t>(Opt - 1)];
    return option ? option->On(p) : 0;
  }
  const TOption* Option(int Opt) const { return FAt[static_cast<std::size_t>(Opt - 1)]; }

 private:
  std::vector<std::unique_ptr<TOption>> FAll;
  std::array<TOption*, 20> FAt{};
};

/// The environment of the real-process tests with the transport classes and
/// the test vehicle registered.
class TTransportEnv : public TRealEnv {
 public:
  TTransportEnv() {
    RegisterTransportClasses();
    RegisterObjectClass<TTestVehicle>();
  }

  /// A new process of kind T named `name` (output `product`, may be
  /// nullptr), added to the process collection.
  template <typename T>
  T& Make(const std::string& name, TLirvoObject* product = nullptr) {
    auto process = std::make_unique<T>();
    process->FinishCreation();
    process->SetDomName(name);
    process->SetEngName(name);
    process->SetGUID(NextGUID());
    if (product) process->SetErzeugnis(product);
    return static_cast<T&>(Processes().AddObject(std::move(process)));
  }
};

}  // namespace lirvo::transporttest

#endif
