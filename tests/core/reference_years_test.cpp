#include "core/reference_years.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirvo {
namespace {

/// A combo box or list box as the reference-year functions see it.
class TFakeChoiceList : public IChoiceList {
 public:
  void AddItem(const std::string& text) override { items.push_back(text); }
  int ItemIndex() const override { return index; }
  void SetItemIndex(int i) override { index = i; }

  std::vector<std::string> items;
  int index = -1;
};

TEST(ReferenceYears, TextAndItemOfEachKindOfYear) {
  struct Case {
    TTimeRef year;
    const char* text;
    int item;
  };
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

TEST(ReferenceYears, FillAndReadBackRoundTrips) {
  for (TTimeRef year : {TTimeRef{1899}, TTimeRef{1984}, TTimeRef{1985}, TTimeRef{2010}, TTimeRef{2050}}) {
    SCOPED_TRACE(year);
    TFakeChoiceList combo, list;
    FillTimeRefComboBox(combo, year);
    FillTimeRefListBox(list, year);
    EXPECT_EQ(combo.items, TimeRefItems());
    EXPECT_EQ(list.items, TimeRefItems());
    EXPECT_EQ(TimeRefFromComboBox(combo), year);
    EXPECT_EQ(TimeRefFromListBox(list), year);
  }
  TFakeChoiceList last;
  FillTimeRefComboBox(last, 2050);
  EXPECT_EQ(last.index, 67);
}

TEST(ReferenceYears, YearsNoListOffersAndMissingSelectionStayInRange) {
  // 1900..1983 lie before 1985; years outside the type's range count as unknown.
  EXPECT_EQ(TimeRefToItemIndex(1900), 1);
  EXPECT_EQ(TimeRefToItemIndex(1983), 1);
  EXPECT_EQ(TimeRefToItemIndex(2051), 0);
  EXPECT_EQ(TimeRefToItemIndex(0), 0);
  EXPECT_EQ(TimeRefToItemIndex(65535), 0);
  EXPECT_EQ(TimeRefToStr(1950), "1950");

  TFakeChoiceList none;
  FillTimeRefListBox(none, 2000);
  none.index = -1;
  EXPECT_EQ(TimeRefFromListBox(none), 1899);
  EXPECT_EQ(TimeRefFromItemIndex(68), 1899);
  EXPECT_EQ(TimeRefFromItemIndex(-5), 1899);
}

}  // namespace
}  // namespace lirvo
