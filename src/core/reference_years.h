/// Reference years of data: the year for which data hold, with the two special
/// values "Unbekannt" (1899) and "vor 1985" (1984), as text and as the 68 items
/// of a choice list (the windows show these in their combo and list boxes).
#ifndef CORE_REFERENCE_YEARS_H
#define CORE_REFERENCE_YEARS_H

#include <cstdint>
#include <string>
#include <vector>

namespace lirvo {

/// A reference year, 1899..2050: 1899 unknown, 1984 before 1985, 1985..2050 that year.
using TTimeRef = std::uint16_t;

inline constexpr TTimeRef kTimeRefUnknown = 1899;
inline constexpr TTimeRef kTimeRefBefore1985 = 1984;
inline constexpr TTimeRef kTimeRefFirstYear = 1985;
inline constexpr TTimeRef kTimeRefLastYear = 2050;
/// Items of a choice list: "Unbekannt", "vor 1985", then 1985..2050.
inline constexpr int kTimeRefItemCount = 2 + (kTimeRefLastYear - kTimeRefFirstYear + 1);

/// "Unbekannt" for 1899, "vor 1985" for 1984 (both translated), else the year in digits.
std::string TimeRefToStr(TTimeRef year);

/// The 68 texts of a choice list, in item order.
std::vector<std::string> TimeRefItems();
/// The item that shows a year: 1899 -> 0, 1984 -> 1, 1985..2050 -> year - 1983.
/// Years that no list offers map to the nearest meaning: 1900..1983 to
/// "vor 1985" (1), years beyond the range to "Unbekannt" (0).
int TimeRefToItemIndex(TTimeRef year);
/// The year of an item: 0 -> 1899, 1 -> 1984, i >= 2 -> 1983 + i. No selection
/// (-1) and indexes beyond the list give 1899 (unknown).
TTimeRef TimeRefFromItemIndex(int index);

}  // namespace lirvo

#endif
