/*
 * Tests a guard that remembers a variable's value, optionally sets a new one, and puts the old one
 * back when its scope ends, whether normally or by an exception. Nested guards on one variable
 * rely on being destroyed in reverse order.
 */
#include "core/restore_on_exit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace lirvo {
namespace {

TEST(RestoreOnExit, GivesBackTheValueItFoundOnEveryWayOut) {
  for (const bool before : {false, true}) {
    SCOPED_TRACE(before);
    bool flag = before;
    {
      TRestoreOnExit guard(flag, true);
      EXPECT_TRUE(flag);
      EXPECT_EQ(guard.Saved(), before);
    }
    EXPECT_EQ(flag, before);
    try {
      // Setting the opposite value makes sure that there is a change to undo.
      TRestoreOnExit guard(flag, !before);
      throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(flag, before);
  }
}

TEST(RestoreOnExit, NestedGuardsUnwindInOrder) {
  std::string name = "outer";
  {
    TRestoreOnExit first(name, std::string("middle"));
    {
      TRestoreOnExit second(name);  // saves only: the scope changes the value itself
      name = "inner";
      EXPECT_EQ(second.Saved(), "middle");
    }
    EXPECT_EQ(name, "middle");
  }
  EXPECT_EQ(name, "outer");
}

TEST(RestoreOnExit, APointerComesBackToNull) {
  int target = 0;
  int* current = nullptr;
  {
    TRestoreOnExit guard(current, &target);
    EXPECT_EQ(current, &target);
  }
  EXPECT_EQ(current, nullptr);
}

}  // namespace
}  // namespace lirvo
