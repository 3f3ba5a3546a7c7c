/*
 * Converts reference years to display texts and to positions in a choice list, and back. The list
 * has two special items followed by consecutive years, so one offset serves both directions.
 */
#include "core/reference_years.h"

#include "core/translate.h"

namespace lirvo {

namespace {
// Item i from 2 on shows the year kYearOffset + i.
constexpr int kYearOffset = kTimeRefFirstYear - 2;
}  // namespace

std::string TimeRefToStr(TTimeRef year) {
  if (year == kTimeRefUnknown) return Tr("Unbekannt");
  if (year == kTimeRefBefore1985) return Tr("vor 1985");
  return std::to_string(year);
}

std::vector<std::string> TimeRefItems() {
  std::vector<std::string> items{Tr("Unbekannt"), Tr("vor 1985")};
  for (int y = kTimeRefFirstYear; y <= kTimeRefLastYear; ++y) items.push_back(std::to_string(y));
  return items;
}

int TimeRefToItemIndex(TTimeRef year) {
  // With the offset 1983, the year 2000 is item 17.
  if (year >= kTimeRefFirstYear && year <= kTimeRefLastYear) return year - kYearOffset;
  if (year > kTimeRefUnknown && year <= kTimeRefBefore1985) return 1;
  return 0;
}

TTimeRef TimeRefFromItemIndex(int index) {
  if (index == 1) return kTimeRefBefore1985;
  // The last index, 67, gives 2050; the upper bound keeps the sum within the offered years.
  if (index >= 2 && index < kTimeRefItemCount) return static_cast<TTimeRef>(kYearOffset + index);
  return kTimeRefUnknown;
}

}  // namespace lirvo
