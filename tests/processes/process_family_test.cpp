// Finding processes among model objects without a cast: every registered
// class answers AsProzess exactly as a dynamic_cast would, and so do the
// targets links book demand on.
#include "processes/process.h"

#include "conversion_test_support.h"
#include "process_kinds_support.h"
#include "core/class_registry.h"
#include "processes/chp.h"
#include "processes/extraction.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "processes/residual_handler.h"
#include "processes/services.h"
#include "processes/transport.h"
#include "processes/vehicle.h"

#include <gtest/gtest.h>

#include <memory>

namespace lirvo {
namespace {

/// Every process kind registered, beside the products and reference data.
class TAllKindsEnv : public conversiontest::TConvEnv {
 public:
  TAllKindsEnv() {
    processtest::RegisterSpecialisedKinds();
    RegisterMixerClasses();
    RegisterVehicleClasses();
  }
};

/// Takes demand like a process but is none.
class TStandIn : public ILinkedProcess {
 public:
  void AddNachfrage(double /*Zusaetzlich*/) override {}
  void BestimmeVorleistung() override {}
  TLirvoObject* GetErzeugnis() const override { return nullptr; }
};

TEST(ProcessFamily, AsProzessAnswersEveryRegisteredClassAsACastWould) {
  TAllKindsEnv env;
  int processes = 0;
  int others = 0;
  for (const TObjectClass& entry : ObjectClasses().Entries()) {
    SCOPED_TRACE(entry.ClassName);
    const std::unique_ptr<TLirvoRootObject> object = entry.Create();
    ASSERT_NE(object, nullptr);
    TProzess* const expected = dynamic_cast<TProzess*>(object.get());
    // The same address, too: a process is not the first base of every class.
    EXPECT_EQ(AsProzess(object.get()), expected);
    EXPECT_EQ(AsProzess(static_cast<const TLirvoRootObject*>(object.get())), expected);
    if (!expected) {
      ++others;
      continue;
    }
    ++processes;
    EXPECT_EQ(LinkedProzess(expected->AsLinkedProcess()), expected);
    EXPECT_EQ(LinkedProzess(static_cast<ILinkedProcess*>(expected)), expected);
  }
  // The kinds of all process subsystems and the products, categories and
  // reference data beside them.
  EXPECT_GE(processes, 20);
  EXPECT_GE(others, 10);
}

TEST(ProcessFamily, NoneAndStandInsAreNoProcess) {
  TAllKindsEnv env;
  EXPECT_EQ(AsProzess(static_cast<TLirvoRootObject*>(nullptr)), nullptr);
  EXPECT_EQ(AsProzess(static_cast<const TLirvoRootObject*>(nullptr)), nullptr);
  EXPECT_EQ(LinkedProzess(nullptr), nullptr);
  TStandIn standIn;
  EXPECT_EQ(LinkedProzess(&standIn), nullptr);
}

}  // namespace
}  // namespace lirvo
