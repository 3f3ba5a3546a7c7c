// A demand on a vehicle mixer is filed as goods or passenger transport by
// what the mixer's first supplier carries: the answer the project installs
// with its classes.
#include "processes/energy_conversion.h"
#include "processes/mixer.h"
#include "project/generic_scenario.h"
#include "project/project.h"
#include "project_test_support.h"

#include <gtest/gtest.h>

namespace lirvo {
namespace {

using projtest::AddTo;
using projtest::TProjectEnv;

TEST(VehicleMixerDemand, IsFiledByTheFirstSupplierOfTheMixer) {
  TProjectEnv env;
  (void)SetCurrentProject(TProject::CreateEmpty());
  auto& fleet = AddTo<TVDispatcher>(TCollectionSlot::Processes, "Flotte", Q6().NewGUID());
  EXPECT_EQ(DemandGroupOf(fleet), TLirvoDemand::gdGoods);  // without suppliers: goods
  // A supplier that is no freight vehicle makes it a passenger fleet, also
  // when the fleet is the supplier of another one.
  auto& other = AddTo<TEUmwandlung>(TCollectionSlot::Processes, "Sonstiges", Q6().NewGUID());
  fleet.AddEingang(&other, nullptr, 1);
  EXPECT_EQ(DemandGroupOf(fleet), TLirvoDemand::gdPerson);
  auto& fleets = AddTo<TVDispatcher>(TCollectionSlot::Processes, "Flotten", Q6().NewGUID());
  fleets.AddEingang(&fleet, nullptr, 1);
  EXPECT_EQ(DemandGroupOf(fleets), TLirvoDemand::gdPerson);
}

}  // namespace
}  // namespace lirvo
