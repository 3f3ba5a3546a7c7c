/*
 * Turns enumeration values into display texts by using the numeric value as an index into constant
 * tables. Position is the only link between value and text, so a new or moved enumerator needs the
 * same change in its table. The tables hold German message ids, which are translated at each call.
 * Entry checks the range for all three tables, and its callers choose what a nullptr becomes.
 */
#include "core/enum_texts.h"

#include "core/translate.h"

#include <array>
#include <cstddef>

namespace lirvo {

namespace {

// The two texts differ only for allocCredit. A row missing from the table would compile and leave
// null pointers here.
struct TAllocationText {
  const char* description;
  const char* hint;
};

// In the order of TAllocation.
constexpr std::array<TAllocationText, kAllocationCount> kAllocationTexts{{
    {N_("Voreingestellte Allokation"), N_("Voreingestellte Allokation")},
    {N_("keine Allokation"), N_("keine Allokation")},
    {N_("Allokation durch Gutschriften"), N_("Allokation durch Anrechnung von Gutschriften")},
    {N_("Allokation nach Masse"), N_("Allokation nach Masse")},
    {N_("Allokation nach Energie"), N_("Allokation nach Energie")},
    {N_("Allokation nach Energieäquivalenten"), N_("Allokation nach Energieäquivalenten")},
    {N_("Allokation nach Wert"), N_("Allokation nach Wert")},
    {N_("Allokation nach FW309 (Stromverlust oder Carnot)"), N_("Allokation nach FW309 (Stromverlust oder Carnot)")},
}};

// In the order of TReviewStatus.
constexpr std::array<const char*, 4> kReviewStatusTexts{
    N_("kein Review"), N_("Review in Arbeit"), N_("Review abgeschlossen"), N_("Review zurückgezogen")};

// In the order of TDataQuality; dqProvisional shares the fallback text.
constexpr std::array<const char*, 5> kDataQualityTexts{
    N_("vorläufig (nicht fertig)"), N_("sehr gut (validierte Daten)"), N_("gut (Primärdaten)"),
    N_("mittel (sekundäre/abgeleitete Daten)"), N_("einfache Schätzung")};

/// The table entry of an enumeration value, or nullptr when the value lies outside the table.
template <typename Table, typename Enum>
const typename Table::value_type* Entry(const Table& table, Enum value) {
  // The enumerations are unsigned, so one upper check is enough: allocFW309 is 7 and gets the last
  // of eight rows, while 8 gives nullptr.
  auto i = static_cast<std::size_t>(value);
  return i < table.size() ? &table[i] : nullptr;
}

}  // namespace

std::string AllocationDescription(TAllocation allocation) {
  const auto* e = Entry(kAllocationTexts, allocation);
  // The fallback is a fixed text that does not pass through Tr.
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
  // The fallback is entry 0 and is translated too, so a stray value 5 reads just like
  // dqProvisional.
  return Tr(e ? *e : kDataQualityTexts[0]);
}

std::string YesNoText(bool value) { return value ? Tr("ja") : Tr("nein"); }

char BoolToDigit(bool value) { return value ? '1' : '0'; }

}  // namespace lirvo
