/// The filter of a list window, apart from the window: which objects of its
/// collection the list shows, and how the choice is kept per collection class
/// in the project's view-state store between openings.
#ifndef UI_FRAMEWORK_CONTROLS_LIST_FILTER_H
#define UI_FRAMEWORK_CONTROLS_LIST_FILTER_H

#include "core/clock.h"
#include "core/guid.h"
#include "ui/framework/controls/process_filter.h"
#include "ui/framework/base/project_store.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lirvo {

class TLirvoRootObject;

/// Which criteria beyond the common ones a list's filter knows.
enum class TListFilterKind : std::uint8_t {
  Plain,      ///< search words, source, owner, date, data quality
  Reviewed,   ///< and reviewer, review status, reference or project
  Product,    ///< the reviewed criteria, product type and product category
  Reference,  ///< and the reference type (not kept in the store)
  Category,   ///< and the object class of the category (neither reset nor kept)
  Process,    ///< the reviewed criteria and the process browser's own (TProcessFilter)
};

/// The product types of the product list's type choice, in its order.
enum TProductTypeFilter : int {
  kTypeAll = 0,
  kTypeEnergyCarriers,
  kTypeSolidFuels,
  kTypeLiquidFuels,
  kTypeGases,
  kTypeOtherCarriers,
  kTypeMaterials,
  kTypeResources,
  kTypeAirEmissions,
  kTypeResidues,
  kTypeWaterPollutants,
};
inline constexpr int kProductTypeCount = 11;

/// The category list's choice of object class: 0 all, 1 product, 2 process categories.
enum TCategoryClassFilter : int { kCategoriesAll = 0, kProductCategories = 1, kProcessCategories = 2 };

/// A list filter. Objects it refers to (source, owner, reviewer, reference,
/// category) are held by GUID and looked up whenever it tests, so a replaced
/// project never leaves it pointing at a freed object; the null GUID stands
/// for "any".
struct TListFilter {
  static constexpr int kSearchSlots = 5;

  explicit TListFilter(TListFilterKind kind = TListFilterKind::Plain) : Kind(kind) {}

  TListFilterKind Kind;
  /// Show the objects that fail the filter instead.
  bool Inverted = false;
  TGUID Source;
  TGUID Owner;
  TUseDate UseDate = TUseDate::udNone;
  TDateTime CheckDate = 0;
  /// 0 any, k the data quality k - 1.
  int DataQuality = 0;
  /// The search words; an empty slot is not used.
  std::array<std::string, kSearchSlots> Search;
  TGUID Reviewer;
  /// The review status required; -1 any.
  int ReviewStatus = -1;
  /// A reference or project the object must refer to.
  TGUID Reference;
  /// The product type (TProductTypeFilter) or the reference type; 0 any.
  int TypFilter = 0;
  /// The product category the product must lie below.
  TGUID Category;
  /// The category list's TCategoryClassFilter.
  int CategoryClass = kCategoriesAll;
  /// The process browser's criteria (used by the Process kind only).
  TProcessFilter Process;
  /// No filter was chosen since the window opened or the filter was reset:
  /// the window then leaves nothing in the store.
  bool ShowAll = true;

  /// Cuts `text` at single blanks into at most five words, slot 1 first; two
  /// blanks in a row leave an empty slot between them, words beyond the
  /// fifth are dropped and the slots after the last filled one are cleared.
  void SetSearchWords(std::string_view text);
  /// The non-empty words joined by one blank.
  std::string GetSearchWords() const;

  /// The test itself, without the inversion.
  bool Matches(TLirvoRootObject& object) const;
  /// Whether the list shows `object`: the test's answer differs from the inversion.
  bool Shows(TLirvoRootObject& object) const { return Matches(object) != Inverted; }

  /// Back to "everything": the category list keeps its object class.
  void Reset();

  /// Reads the filter from `section` of the store. References to objects the
  /// project no longer holds read as "any"; the date is now when the test is off.
  void Load(const TQ6ProjectStore& store, const std::string& section);
  /// Writes the filter into `section`.
  void Store(TQ6ProjectStore& store, const std::string& section) const;
  /// What a closing window leaves behind: the section erased while ShowAll
  /// holds, else the filter written.
  void SaveOnClose(TQ6ProjectStore& store, const std::string& section) const;
};

/// True when `object` is of the product type `type` (TProductTypeFilter); every product for kTypeAll.
bool IsOfProductType(const TLirvoRootObject& object, int type);

}  // namespace lirvo

#endif
