#include "ui/framework/windows/window_manager.h"
#include "ui/views/view_windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace lirvo {
namespace {

std::vector<TWindowKind> KindsWithFactory() {
  std::vector<TWindowKind> kinds;
  for (std::size_t i = 0; i < kWindowKindCount; ++i) {
    const auto kind = static_cast<TWindowKind>(i);
    if (WindowManager().HasFactory(kind)) kinds.push_back(kind);
  }
  return kinds;
}

// Every single-instance window of the views has its maker after one
// registration, and a second registration neither drops nor adds one.
TEST(ViewWindows, RegisteringTwiceChangesNothing) {
  for (std::size_t i = 0; i < kWindowKindCount; ++i) WindowManager().SetFactory(static_cast<TWindowKind>(i), {});
  ASSERT_TRUE(KindsWithFactory().empty());

  RegisterViewWindows();
  const std::vector<TWindowKind> once = KindsWithFactory();
  EXPECT_EQ(once.size(), kWindowKindCount) << "a window kind without its maker after registering the views";

  RegisterViewWindows();
  EXPECT_EQ(KindsWithFactory(), once);
}

}  // namespace
}  // namespace lirvo
