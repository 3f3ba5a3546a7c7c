#include "core/enum_texts.h"

#include "core/translate.h"

#include <array>
#include <cstddef>

namespace lirvo {

namespace {

struct TAllocationText {
  const char* description;
  const char* hint;
};

// In the order of TAllocation.
constexpr std::array<TAllocationText, kAllocationCount> kAllocationTexts{{
    {"Voreingestellte Allokation", "Voreingestellte Allokation"},
    {"keine Allokation", "keine Allokation"},
    {"Allokation durch Gutschriften", "Allokation durch Anrechnung von Gutschriften"},
    {"Allokation nach Masse", "Allokation nach Masse"},
    {"Allokation nach Energie", "Allokation nach Energie"},
    {"Allokation nach Energieäquivalenten", "Allokation nach Energieäquivalenten"},
    {"Allokation nach Wert", "Allokation nach Wert"},
    {"Allokation nach FW309 (Stromverlust oder Carnot)", "Allokation nach FW309 (Stromverlust oder Carnot)"},
}};

// In the order of TReviewStatus.
constexpr std::array<const char*, 4> kReviewStatusTexts{
    "kein Review", "Review in Arbeit", "Review abgeschlossen", "Review zurückgezogen"};

// In the order of TDataQuality; dqProvisional shares the fallback text.
constexpr std::array<const char*, 5> kDataQualityTexts{
    "vorläufig (nicht fertig)", "sehr gut (validierte Daten)", "gut (Primärdaten)",
    "mittel (sekundäre/abgeleitete Daten)", "einfache Schätzung"};

/// The table entry of an enumeration value, or nullptr when the value lies outside the table.
template <typename Table, typename Enum>
const typename Table::value_type* Entry(const Table& table, Enum value) {
  auto i = static_cast<std::size_t>(value);
  return i < table.size() ? &table[i] : nullptr;
}

}  // namespace

std::string AllocationDescription(TAllocation allocation) {
  const auto* e = Entry(kAllocationTexts, allocation);
  return e ? Tr(e->description) : "Error in function AllocationDescription";
}

std::string AllocationHint(TAllocation allocation) {
  const auto* e = Entry(kAllocationTexts, allocation);
  return e ? Tr(e->hint) : "Error in function AllocationHint";
}

std::string ReviewStatusText(TReviewStatus status) {
  const auto* e = Entry(kReviewStatusTexts, status);
  return e ? Tr(*e) : std::string();
}

std::string DataQualityText(TDataQuality quality) {
  const auto* e = Entry(kDataQualityTexts, quality);
  return Tr(e ? *e : kDataQualityTexts[0]);
}

std::string YesNoText(bool value) { return Tr(value ? "ja" : "nein"); }

char BoolToDigit(bool value) { return value ? '1' : '0'; }

}  // namespace lirvo
