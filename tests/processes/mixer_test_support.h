/// Helpers of the mixer tests: the process environment with the mixers, the
/// fuels and the mixed fuels registered, and a supplier kind whose answers to
/// the questions a mixer passes on are set by the test.
#ifndef TESTS_PROCESSES_MIXER_TEST_SUPPORT_H
#define TESTS_PROCESSES_MIXER_TEST_SUPPORT_H

#include "process_test_support.h"
#include "processes/mixed_fuels.h"
#include "processes/mixer.h"
#include "refdata/solid_liquid_fuels.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace lirvo::mixertest {

using processtest::TTestProcess;

/// A supplier with fixed answers: product cost, cost without input, net
/// efficiency, SNAP code; re-bookings of cumulative energy demand are summed.
class TAnsweringProcess : public TTestProcess {
 public:
  double GetErzeugnisKosten() override { return Cost; }
  double GetProcessCostNoInput() override { return CostNoInput; }
  double GetNetEta() override { return Eta; }
  void KeaUmbuchung(double r, int /*Opt*/, int /*ge*/) override { Kea += r; }
  bool MatchesSnap(std::int32_t aSnap) const override { return aSnap == Snap; }

  double Cost = 0;
  double CostNoInput = 0;
  double Eta = 1;
  double Kea = 0;
  std::int32_t Snap = -1;
};

/// The process environment with the fuel, mixer and mixed-fuel classes.
class TMixerEnv : public processtest::TProcessEnv {
 public:
  TMixerEnv() {
    RegisterFuelClasses();
    RegisterMixerClasses();
    RegisterNaceClasses();  // process pages name the NACE sector
  }

  /// A new object of class T, named `name`, added to its collection (the
  /// processes for a process, else the products).
  template <typename T>
  T& Make(const std::string& name) {
    auto object = std::make_unique<T>();
    object->FinishCreation();
    object->SetDomName(name);
    object->SetEngName(name);
    if constexpr (std::is_base_of_v<TProzess, T>)
      return static_cast<T&>(Processes().AddObject(std::move(object)));
    else
      return static_cast<T&>(Products().AddObject(std::move(object)));
  }

  /// A supplier with fixed answers delivering `product` (may be nullptr).
  TAnsweringProcess& Supplier(const std::string& name, TLirvoObject* product = nullptr) {
    TAnsweringProcess& p = Make<TAnsweringProcess>(name);
    if (product) p.SetErzeugnis(product);
    return p;
  }
};

/// Writes `object`, reads it back at the current file version and writes
/// the copy: the whole record is read and the copy's record is the same.
template <typename T>
void ExpectRoundTrip(const T& object) {
  const std::string bytes = modeltest::StoredRecord(object);
  bool consumed = false;
  auto copy = modeltest::LoadAt<T>(bytes, 243, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(modeltest::StoredRecord(*copy), bytes);
}

}  // namespace lirvo::mixertest

#endif
