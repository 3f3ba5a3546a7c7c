#include "core/class_cast.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lirvo {
namespace {

// A small class tree: Root <- Item <- Goods <- Fuel, Root <- Item <- Plant,
// and a class that holds Root twice (once through Goods, once beside it).
struct TRoot {
  virtual ~TRoot() = default;
  int RootMark = 0;
};
struct TItem : TRoot {
  int ItemMark = 1;
};
struct TGoods : TItem {
  int GoodsMark = 2;
};
struct TFuel : TGoods {
  int FuelMark = 3;
};
struct TPlant : TItem {
  int PlantMark = 4;
};
struct TSecondRoot : TRoot {
  int SecondMark = 5;
};
struct TTwice : TSecondRoot, TGoods {
  int TwiceMark = 6;
};

TEST(ClassCast, AnswersWhatDynamicCastAnswersForEveryClassAgainAndAgain) {
  std::vector<std::unique_ptr<TRoot>> objects;
  objects.push_back(std::make_unique<TRoot>());
  objects.push_back(std::make_unique<TItem>());
  objects.push_back(std::make_unique<TGoods>());
  objects.push_back(std::make_unique<TFuel>());
  objects.push_back(std::make_unique<TPlant>());
  objects.push_back(std::make_unique<TFuel>());
  objects.push_back(std::make_unique<TRoot>());
  // Three rounds: the first asks the class tree, the later ones what was kept.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    for (const auto& object : objects) {
      TRoot* root = object.get();
      const TRoot* constRoot = root;
      EXPECT_EQ(ClassCast<TGoods>(root), dynamic_cast<TGoods*>(root));
      EXPECT_EQ(ClassCast<const TGoods>(constRoot), dynamic_cast<const TGoods*>(constRoot));
      EXPECT_EQ(ClassCast<TItem>(root), dynamic_cast<TItem*>(root));
      EXPECT_EQ(ClassCast<TPlant>(root), dynamic_cast<TPlant*>(root));
    }
  }
  EXPECT_EQ(ClassCast<TGoods>(static_cast<TRoot*>(nullptr)), nullptr);
  // The object found is the whole one, its own fields in place.
  EXPECT_EQ(ClassCast<TFuel>(objects[3].get())->FuelMark, 3);
}

TEST(ClassCast, ARootHeldTwiceIsFoundFromEitherSide) {
  TTwice twice;
  TRoot* beside = static_cast<TSecondRoot*>(&twice);
  TRoot* through = static_cast<TGoods*>(&twice);
  ASSERT_NE(beside, through);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // From the root beside Goods the down-cast would land in the wrong
    // place; dynamic_cast finds Goods across, and so must ClassCast.
    EXPECT_EQ(ClassCast<TGoods>(through), static_cast<TGoods*>(&twice));
    EXPECT_EQ(ClassCast<TGoods>(beside), dynamic_cast<TGoods*>(beside));
  }
}

}  // namespace
}  // namespace lirvo
