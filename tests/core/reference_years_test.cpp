/*
 * Tests the mapping between a reference year, its display text and its place in a choice list.
 * Item 0 is the unknown year 1899, item 1 stands for everything before 1985, and from item 2 on
 * the year is the index plus 1983. Values outside these ranges fall back to unknown in both
 * directions.
 */
#include "core/reference_years.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirvo {
namespace {

TEST(ReferenceYears, TextAndItemOfEachKindOfYear) {
  struct Case {
    TTimeRef year;
    const char* text;
    int item;
  };
  // 2010 - 1983 = 27 and 2050 - 1983 = 67, the last item.
  const Case cases[] = {
      {1899, "Unbekannt", 0}, {1984, "vor 1985", 1}, {1985, "1985", 2},
      {2010, "2010", 27},     {2050, "2050", 67},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(TimeRefToStr(c.year), c.text);
    EXPECT_EQ(TimeRefToItemIndex(c.year), c.item);
    EXPECT_EQ(TimeRefFromItemIndex(c.item), c.year);
  }
}

TEST(ReferenceYears, ChoiceListHoldsTheSpecialValuesThenEveryYear) {
  auto items = TimeRefItems();
  ASSERT_EQ(items.size(), 68u);
  EXPECT_EQ(items[0], "Unbekannt");
  EXPECT_EQ(items[1], "vor 1985");
  for (int i = 2; i < 68; ++i) EXPECT_EQ(items[i], std::to_string(1983 + i));
}

TEST(ReferenceYears, EveryItemShowsItsYearAndRoundTrips) {
  const std::vector<std::string> items = TimeRefItems();
  ASSERT_EQ(static_cast<int>(items.size()), kTimeRefItemCount);
  for (int index = 0; index < kTimeRefItemCount; ++index) {
    SCOPED_TRACE(index);
    const TTimeRef year = TimeRefFromItemIndex(index);
    EXPECT_EQ(TimeRefToItemIndex(year), index);
    EXPECT_EQ(items[static_cast<std::size_t>(index)], TimeRefToStr(year));
  }
  EXPECT_EQ(TimeRefToItemIndex(2050), 67);
}

TEST(ReferenceYears, YearsNoListOffersAndMissingSelectionStayInRange) {
  // 1900..1983 lie before 1985; years outside the type's range count as unknown.
  EXPECT_EQ(TimeRefToItemIndex(1900), 1);
  EXPECT_EQ(TimeRefToItemIndex(1983), 1);
  EXPECT_EQ(TimeRefToItemIndex(2051), 0);
  EXPECT_EQ(TimeRefToItemIndex(0), 0);
  EXPECT_EQ(TimeRefToItemIndex(65535), 0);
  // The text keeps the exact year although the list has only "vor 1985" for it; going through item
  // 1 would turn 1950 into 1984.
  EXPECT_EQ(TimeRefToStr(1950), "1950");

  EXPECT_EQ(TimeRefFromItemIndex(-1), 1899);  // nothing selected
  EXPECT_EQ(TimeRefFromItemIndex(68), 1899);
  EXPECT_EQ(TimeRefFromItemIndex(-5), 1899);
}

}  // namespace
}  // namespace lirvo
