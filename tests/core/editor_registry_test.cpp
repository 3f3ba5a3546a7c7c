// The registry of open editors by object GUID that a user interface keeps.
#include "core/editor_registry.h"

#include "core/ui_services.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace lirvo {
namespace {

using modeltest::TestGUID;

/// An editor window that notes how it was told to close; `OnClose` runs then.
class TWindow : public IObjectEditor {
 public:
  explicit TWindow(std::vector<int>& closed, int id) : FClosed(closed), FId(id) {}
  void BringToFront() override {}
  void ObjectDestroyed() override {
    FClosed.push_back(FId);
    if (OnClose) OnClose();
  }
  std::function<void()> OnClose;

 private:
  std::vector<int>& FClosed;
  int FId;
};

TEST(EditorRegistry, KeepsOneEditorPerObjectAndClosesItOnce) {
  std::vector<int> closed;
  TWindow first(closed, 1), second(closed, 2), third(closed, 3);
  const TGUID a = TestGUID(0xED, 1), b = TestGUID(0xED, 2);
  TEditorRegistry editors;
  EXPECT_EQ(editors.Find(a), nullptr);

  editors.Open(a, first);
  editors.Open(b, second);
  EXPECT_EQ(editors.Find(a), &first);
  EXPECT_EQ(editors.Find(b), &second);
  editors.Open(a, third);  // replaces, without closing the one before
  EXPECT_EQ(editors.Find(a), &third);
  EXPECT_EQ(editors.Count(), 2u);
  EXPECT_TRUE(closed.empty());

  EXPECT_TRUE(editors.CloseFor(a));
  EXPECT_FALSE(editors.CloseFor(a)) << "closed once";
  EXPECT_EQ(closed, std::vector<int>{3});
  EXPECT_EQ(editors.Find(a), nullptr);

  editors.Forget(b);  // the window went by itself: it is not told
  EXPECT_FALSE(editors.CloseFor(b));
  EXPECT_EQ(closed, std::vector<int>{3});
  EXPECT_EQ(editors.Count(), 0u);
  editors.Forget(b);  // nothing to forget
}

TEST(EditorRegistry, AClosingEditorMayForgetItselfOrOpenAnother) {
  std::vector<int> closed;
  TWindow going(closed, 1), replacement(closed, 2);
  const TGUID a = TestGUID(0xED, 1), b = TestGUID(0xED, 2);
  TEditorRegistry editors;
  editors.Open(a, going);
  going.OnClose = [&] {
    editors.Forget(a);
    editors.Open(b, replacement);
  };
  EXPECT_TRUE(editors.CloseFor(a));
  EXPECT_EQ(closed, std::vector<int>{1});
  EXPECT_EQ(editors.Find(a), nullptr);
  EXPECT_EQ(editors.Find(b), &replacement);
}

}  // namespace
}  // namespace lirvo
