/// The kinds the new-product and new-process dialogs offer, as data: each
/// kind's number and caption, the filter values of the calling list that
/// enable it, and which one starts checked.
#ifndef UI_FRAMEWORK_DIALOGS_NEW_OBJECT_KINDS_H
#define UI_FRAMEWORK_DIALOGS_NEW_OBJECT_KINDS_H

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>

namespace lirvo {

/// A set of filter values (0..31) as a bit mask.
using TFilterSet = std::uint32_t;

/// The set of the given filter values; values from 32 on are left out.
constexpr TFilterSet Filters(std::initializer_list<unsigned> values) {
  TFilterSet set = 0;
  for (unsigned v : values)
    if (v < 32) set |= TFilterSet{1} << v;
  return set;
}

/// True when `filter` is one of `set`.
constexpr bool InFilterSet(TFilterSet set, unsigned filter) { return filter < 32 && (set >> filter & 1U) != 0; }

/// One kind offered by a new-object dialog.
struct TNewKindEntry {
  int Number;              ///< the number the dialog answers (1..)
  const char* Caption;     ///< German, translated when shown
  TFilterSet EnabledFor;   ///< the filter values that enable the kind
  TFilterSet CheckedFor;   ///< products: the filter values that check it
  bool HasClass;           ///< processes: false when no class can be created for the kind
};

/// The nine product kinds, in the dialog's order.
std::span<const TNewKindEntry> NewProductKinds();
/// The nineteen process kinds, in the dialog's order.
std::span<const TNewKindEntry> NewProcessKinds();

/// True when the product kind `kind` is enabled under `filter`.
bool ProductKindEnabled(int kind, unsigned filter);
/// The product kind checked under `filter`: the one whose CheckedFor holds
/// it, the solid or liquid fuel for every other value (enabled or not).
int ProductKindChecked(unsigned filter);

/// Whether the model can create processes of a kind now (its class is loaded).
using TProcessKindAvailable = std::function<bool(int kind)>;
/// True when the process kind `kind` is enabled under `filter`: the filter
/// enables it, the kind has a class and `available` says the class is there.
bool ProcessKindEnabled(int kind, unsigned filter, const TProcessKindAvailable& available);
/// The first process kind enabled under `filter`, in the dialog's order; 0 when none is.
int ProcessKindChecked(unsigned filter, const TProcessKindAvailable& available);

}  // namespace lirvo

#endif
