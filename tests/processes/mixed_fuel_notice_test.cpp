// A mixer updates its mixed fuel with notices off, but the fuel it makes is
// a new product every list of products must hear of.
#include "processes/mixed_fuels.h"

#include "core/settings.h"
#include "mixer_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lirvo {
namespace {

TEST(MixedFuelNotice, TheFuelAMixerMakesIsToldToTheProductLists) {
  mixertest::TMixerEnv env;
  Q6().Settings().SetCalcLHV(true);
  auto& a = env.Make<TFBrennstoff>("A");
  auto& b = env.Make<TFBrennstoff>("B");
  for (TFBrennstoff* fuel : {&a, &b}) {
    fuel->SetHu(34);
    fuel->SetDensity(1);
  }
  auto& mixer = env.Make<TEDispatcher>("Kohlemix");
  mixer.AddEingang(&env.Supplier("Lieferant A", &a), nullptr, 0.5);
  mixer.AddEingang(&env.Supplier("Lieferant B", &b), nullptr, 0.5);
  mixer.SetIsOutputSelectable(false);
  auto* made = dynamic_cast<TSolidFuelMix*>(mixer.GetErzeugnis());
  ASSERT_NE(made, nullptr);
  ASSERT_GE(env.Products().IndexOf(made), 0);

  const auto& notices = modeltest::Headless().Notices();
  const bool told = std::any_of(notices.begin(), notices.end(), [&](const THeadlessUI::TNotice& notice) {
    return notice.Kind == THeadlessUI::TNoticeKind::ObjectAdded && notice.List == &env.Products() &&
           notice.Object == made->GetGUID();
  });
  EXPECT_TRUE(told);
  // The switch is back as it was.
  EXPECT_TRUE(Q6().NotifyWindows);
}

}  // namespace
}  // namespace lirvo
