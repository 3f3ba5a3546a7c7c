/*
 * Keeps the product and process kinds as two constant tables and answers from them which kinds a
 * filter value enables and which one starts checked. Products name their preselection in
 * CheckedFor, while for processes the first enabled entry wins, so the order of the rows matters
 * in both tables. The process questions also ask a caller-supplied test whether the kind can be
 * created now.
 */
#include "ui/framework/dialogs/new_object_kinds.h"

#include "ui/framework/base/ui_text.h"

#include <algorithm>
#include <array>

namespace lirvo {

namespace {

// The first row doubles as the fallback of ProductKindChecked(), so it must stay in front. The
// CheckedFor sets do not overlap: filter 5 enables kinds 3 and 4 but checks 3. As a mask,
// Filters({0, 1, 4}) is 1 + 2 + 16 = 19.
constexpr std::array<TNewKindEntry, 9> kProductKinds{{
    // Checked for every filter value the others do not claim.
    {1, N_("Fest-/Flüssigbrennstoff"), Filters({0, 1, 2, 3}), 0, true},
    {2, N_("Gas"), Filters({0, 1, 4}), Filters({4}), true},
    {3, N_("Nichtbrennstoff"), Filters({0, 1, 5}), Filters({5}), true},
    {4, N_("Immaterieller Energieträger"), Filters({0, 1, 5}), 0, true},
    {5, N_("Stoff"), Filters({0, 6}), Filters({6}), true},
    {6, N_("Ressource"), Filters({0, 7}), Filters({7}), true},
    {7, N_("nutzerdefinierte Emission in Luft"), Filters({0, 8}), Filters({8}), true},
    {8, N_("nutzerdefinierter Reststoff"), Filters({0, 9}), Filters({9}), true},
    {9, N_("nutzerdefinierte Emission in Abwasser"), Filters({0, 10}), Filters({10}), true},
}};

// Row order decides both the place in the dialog and the preselection: filter 10 enables kinds 8
// to 11, and 8 is checked because it comes first.
constexpr std::array<TNewKindEntry, 19> kProcessKinds{{
    {1, N_("Verbrennung"), Filters({0, 1}), 0, true},
    {2, N_("Energieumwandlung"), Filters({0, 2}), 0, true},
    {3, N_("Materialumwandlung"), Filters({0, 3}), 0, true},
    {4, N_("Energiegewinnung"), Filters({0, 7, 8}), 0, true},
    {5, N_("Materialgewinnung"), Filters({0, 7, 9}), 0, true},
    {6, N_("Güterverkehrsdienstleistung"), Filters({0, 15}), 0, true},
    {7, N_("Personenverkehrsdienstleistung"), Filters({0, 16}), 0, true},
    {8, N_("Energiemixer"), Filters({0, 10, 11}), 0, true},
    {9, N_("Materialmixer"), Filters({0, 10, 12}), 0, true},
    {10, N_("Transportdienstleistungsmixer"), Filters({0, 10, 13}), 0, true},
    {11, N_("Brennstoffmixer"), Filters({0, 10, 11}), 0, true},
    {12, N_("Immaterieller Transport"), Filters({0, 4, 6}), 0, true},
    {13, N_("Materialtransport"), Filters({0, 4}), 0, true},
    {14, N_("Pipeline"), Filters({0, 4, 5}), 0, true},
    {15, N_("Rauchgasbehandlung"), Filters({0, 14}), 0, true},
    {16, N_("Reststoffbehandlungsanlage"), Filters({0, 17}), 0, true},
    {17, N_("Monetäre Dienstleistung"), Filters({0, 18}), 0, true},
    // The service kind has no class of its own that a project file could
    // read back, so no filter ever offers it.
    {18, N_("sonstige Dienstleistung"), 0, 0, false},
    {19, N_("Kraft-Wärme-Kopplung"), Filters({0, 1}), 0, true},
}};

// Searches by Number, not by position; the result points into the constant table, or is null for
// an unknown number.
const TNewKindEntry* FindKind(std::span<const TNewKindEntry> kinds, int kind) {
  const auto found = std::find_if(kinds.begin(), kinds.end(), [kind](const TNewKindEntry& e) { return e.Number == kind; });
  return found == kinds.end() ? nullptr : &*found;
}

}  // namespace

std::span<const TNewKindEntry> NewProductKinds() { return kProductKinds; }

std::span<const TNewKindEntry> NewProcessKinds() { return kProcessKinds; }

bool ProductKindEnabled(int kind, unsigned filter) {
  const TNewKindEntry* entry = FindKind(kProductKinds, kind);
  return entry && InFilterSet(entry->EnabledFor, filter);
}

// Filter 4 yields kind 2; filter 2 is in no CheckedFor set and yields kind 1.
int ProductKindChecked(unsigned filter) {
  for (const TNewKindEntry& entry : kProductKinds)
    if (InFilterSet(entry.CheckedFor, filter)) return entry.Number;
  return kProductKinds.front().Number;
}

bool ProcessKindEnabled(int kind, unsigned filter, const TProcessKindAvailable& available) {
  const TNewKindEntry* entry = FindKind(kProcessKinds, kind);
  // The test runs last, just for kinds that have a class and fit the filter. An empty one counts
  // as available, since calling an empty std::function would throw.
  return entry && entry->HasClass && InFilterSet(entry->EnabledFor, filter) && (!available || available(kind));
}

// Goes through ProcessKindEnabled(), so a preselected kind is never a disabled one.
int ProcessKindChecked(unsigned filter, const TProcessKindAvailable& available) {
  for (const TNewKindEntry& entry : kProcessKinds)
    if (ProcessKindEnabled(entry.Number, filter, available)) return entry.Number;
  return 0;
}

}  // namespace lirvo
