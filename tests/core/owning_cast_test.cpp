/*
 * Tests the two casts that hand a unique_ptr from one class of a hierarchy to another: OwningCast,
 * which throws when the object is of another class, and OwningCastOrNull, which then returns null.
 * The shapes share one count, raised in the constructor of TShape and lowered in its destructor,
 * so a count of zero after a failed cast shows that the refused object was freed and not leaked.
 */
#include "core/owning_cast.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lirvo {
namespace {

/// Counts the living objects, so that a test sees what was freed.
struct TShape {
  TShape() { ++Living; }
  // Virtual because objects are deleted through a pointer to the base; it also makes the class
  // polymorphic, which run-time type checks need.
  virtual ~TShape() { --Living; }
  static inline int Living = 0;
};
struct TCircle : TShape {};
struct TDisc : TCircle {};
struct TSquare : TShape {};

TEST(OwningCast, AnObjectOfTheClassChangesHandsUnchanged) {
  {
    auto disc = std::make_unique<TDisc>();
    TDisc* address = disc.get();
    std::unique_ptr<TShape> shape = std::move(disc);

    std::unique_ptr<TCircle> circle = OwningCast<TCircle>(std::move(shape), "Test");
    EXPECT_EQ(circle.get(), address);  // a base of the object's class will do
    EXPECT_EQ(shape, nullptr);
    // The cast down succeeds because the object was made as a TDisc, though the pointer passed in
    // is typed TCircle.
    std::unique_ptr<TDisc> back = OwningCastOrNull<TDisc>(std::move(circle));
    EXPECT_EQ(back.get(), address);
    EXPECT_EQ(TShape::Living, 1);
  }
  EXPECT_EQ(TShape::Living, 0);
}

TEST(OwningCast, NothingGivesNothing) {
  EXPECT_EQ(OwningCast<TCircle>(std::unique_ptr<TShape>(), "Test"), nullptr);
  EXPECT_EQ(OwningCastOrNull<TCircle>(std::unique_ptr<TShape>()), nullptr);
}

TEST(OwningCast, AnObjectOfAnotherClassIsFreedAndRaisesNamingTheRoutine) {
  std::unique_ptr<TShape> square = std::make_unique<TSquare>();
  try {
    (void)OwningCast<TCircle>(std::move(square), "TDrawing.AddCircle");
    ADD_FAILURE() << "no error";
  } catch (const EQ6InternalError& e) {
    EXPECT_NE(std::string(e.what()).find("TDrawing.AddCircle"), std::string::npos) << e.what();
  }
  EXPECT_EQ(square, nullptr);
  EXPECT_EQ(TShape::Living, 0);

  // A base object is no object of a class derived from it either.
  EXPECT_THROW((void)OwningCast<TDisc>(std::unique_ptr<TShape>(std::make_unique<TCircle>()), "Test"),
               EQ6InternalError);
  EXPECT_EQ(TShape::Living, 0);
}

TEST(OwningCast, OrNullFreesAnObjectOfAnotherClass) {
  std::unique_ptr<TShape> square = std::make_unique<TSquare>();
  EXPECT_EQ(OwningCastOrNull<TCircle>(std::move(square)), nullptr);
  EXPECT_EQ(square, nullptr);
  EXPECT_EQ(TShape::Living, 0);
}

}  // namespace
}  // namespace lirvo
