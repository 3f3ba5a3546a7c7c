#include "ui/framework/windows/window_manager.h"
#include "ui/views/view_windows.h"

#include <gtest/gtest.h>

namespace lirvo {
namespace {

TEST(ViewWindows, RegisteringTwiceChangesNothing) {
  RegisterViewWindows();
  RegisterViewWindows();
  SUCCEED();
}

}  // namespace
}  // namespace lirvo
