/*
 * Decides which objects of a collection pass a list's filter, and moves the filter's choices to
 * and from the project store. A test starts with the search words, goes on to the criteria common
 * to the lists and ends with those that the filter's kind adds; the first failure settles it.
 * Loading and storing branch on the same kind, so the kind must be set before either. Choices of
 * other objects are held as GUIDs, and a null GUID skips its criterion.
 */
#include "ui/framework/controls/list_filter.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/owners.h"
#include "refdata/balance_products.h"
#include "refdata/categories.h"
#include "refdata/energy_carriers.h"
#include "refdata/gas_fuels.h"
#include "refdata/references.h"
#include "refdata/solid_liquid_fuels.h"

#include <QString>

namespace lirvo {
namespace {

// Longest remainder, in bytes, that SetSearchWords keeps after each cut; the word before the cut
// is not limited by it.
constexpr std::size_t kMaxRest = 255;

// The kinds whose reviewer, reference and review status are loaded and stored. Matches names the
// same three kinds in its own switch, so a new reviewed kind has to be added in both places.
bool ReadsAsReviewed(TListFilterKind kind) {
  return kind == TListFilterKind::Reviewed || kind == TListFilterKind::Product || kind == TListFilterKind::Process;
}

/// `guid` when the list holds an object with it, else the null GUID: a
/// stored choice of an object the project lost means "any".
TGUID Existing(const TLirvoList* list, const TGUID& guid) {
  // A missing list counts like a missing object, so the choice reads as "any". A later Store then
  // writes the null GUID over the old choice.
  if (guid.IsNull() || list == nullptr) return {};
  return list->GetLirvoObjectByGUID(guid) != nullptr ? guid : TGUID{};
}

// An object without a source yields the null GUID, which never equals a chosen source, so such
// objects fail as soon as a source is chosen.
TGUID GuidOf(const TLirvoRootObject* object) { return object ? object->GetGUID() : TGUID{}; }

bool NameHasWords(const TLirvoRootObject& object, const std::array<std::string, TListFilter::kSearchSlots>& words) {
  // Both sides are put in upper case and each word may stand anywhere in the name, in any order:
  // "coal" and "ste" both match "Steam coal".
  const QString name = QString::fromStdString(object.GetName()).toUpper();
  for (const std::string& word : words) {
    if (word.empty()) continue;
    if (!name.contains(QString::fromStdString(word).toUpper())) return false;
  }
  return true;
}

bool MatchesCommon(const TListFilter& filter, TLirvoObject& object) {
  if (!filter.Source.IsNull() && GuidOf(object.GetSource()) != filter.Source) return false;
  if (!filter.Owner.IsNull() && object.OwnerGUID() != filter.Owner) return false;
  const TDateTime changed = object.GetLastModified();
  // Both limits include the check date itself: an object changed exactly then passes "before" as
  // well as "after".
  if (filter.UseDate == TUseDate::udBefore && changed > filter.CheckDate) return false;
  if (filter.UseDate == TUseDate::udAfter && changed < filter.CheckDate) return false;
  // The choice is one above the stored quality because 0 means any: choice 3 asks for quality 2.
  // Values outside 1 to 5 test nothing.
  if (filter.DataQuality >= 1 && filter.DataQuality <= 5 &&
      static_cast<int>(object.DataQuality()) != filter.DataQuality - 1)
    return false;
  return true;
}

bool MatchesReviewed(const TListFilter& filter, const TLirvoObject& object) {
  if (!filter.Reviewer.IsNull() && object.ReviewerGUID() != filter.Reviewer) return false;
  if (filter.ReviewStatus != -1 && static_cast<int>(object.ReviewStatus()) != filter.ReviewStatus) return false;
  if (!filter.Reference.IsNull()) {
    const TLirvoCollection* references = ProjectCollection(TCollectionSlot::References);
    const TLirvoRootObject* reference = references ? references->GetLirvoObjectByGUID(filter.Reference) : nullptr;
    // A reference that can no longer be found drops the criterion instead of emptying the list.
    if (reference != nullptr && !object.HasLinkTo(reference)) return false;
  }
  return true;
}

bool MatchesProduct(const TListFilter& filter, const TLirvoObject& object) {
  if (!IsOfProductType(object, filter.TypFilter)) return false;
  if (filter.Category.IsNull()) return true;
  const TLirvoCollection* categories = ProjectCollection(TCollectionSlot::Categories);
  // The cast passes a null pointer through, so a missing collection, a missing object and an
  // object of another class all end as null, and the category choice is then ignored.
  const auto* wanted =
      dynamic_cast<const TCategory*>(categories ? categories->GetLirvoObjectByGUID(filter.Category) : nullptr);
  const auto* own = dynamic_cast<const TCategory*>(object.GetCategory());
  // A product without a category is not excluded by a category choice.
  return wanted == nullptr || own == nullptr || own->IsA(wanted);
}

bool MatchesReference(const TListFilter& filter, const TLirvoObject& object) {
  // 0 means any here, and once a type is chosen, objects that are not references fail.
  if (filter.TypFilter == 0) return true;
  const auto* reference = dynamic_cast<const TReference*>(&object);
  return reference != nullptr && static_cast<int>(reference->RefType()) == filter.TypFilter;
}

bool MatchesCategory(const TListFilter& filter, const TLirvoObject& object) {
  if (filter.CategoryClass == kCategoriesAll) return true;
  const auto* category = dynamic_cast<const TCategory*>(&object);
  if (category == nullptr) return false;
  // Every value other than all and product asks for process categories.
  const TCategoryOC wanted =
      filter.CategoryClass == kProductCategories ? TCategoryOC::OCProduct : TCategoryOC::OCProcess;
  return category->GeneralOC() == wanted;
}

// Objects of classes derived from T count as well.
template <typename T>
bool Is(const TLirvoRootObject& object) {
  return dynamic_cast<const T*>(&object) != nullptr;
}

}  // namespace

bool IsOfProductType(const TLirvoRootObject& object, int type) {
  switch (type) {
    case kTypeEnergyCarriers: return Is<TEnergietraeger>(object);
    // Solid and liquid fuels share one class, so the class alone is not enough and IsLiquid
    // decides between the two types.
    case kTypeSolidFuels: {
      const auto* fuel = dynamic_cast<const TFBrennstoff*>(&object);
      return fuel != nullptr && !fuel->IsLiquid();
    }
    case kTypeLiquidFuels: {
      const auto* fuel = dynamic_cast<const TFBrennstoff*>(&object);
      return fuel != nullptr && fuel->IsLiquid();
    }
    case kTypeGases: return Is<TGas>(object);
    case kTypeOtherCarriers:
      return Is<TNichtBrennstoff>(object) || Is<TImmateriellerET>(object);
    case kTypeMaterials: return Is<TMaterial>(object);
    case kTypeResources: return Is<TRessource>(object);
    case kTypeAirEmissions: return Is<TAirEmission>(object);
    case kTypeResidues: return Is<TReststoff>(object);
    case kTypeWaterPollutants: return Is<TSewage>(object);
    // Covers kTypeAll and also numbers outside the list, which therefore exclude nothing.
    default: return true;
  }
}

void TListFilter::SetSearchWords(std::string_view text) {
  std::string rest(text);
  int slot = 0;
  for (; slot < kSearchSlots; ++slot) {
    const std::size_t blank = rest.find(' ');
    // The last word takes the whole remainder. The slot is advanced before leaving the loop so
    // that the clearing below starts behind it and does not wipe this word.
    if (blank == std::string::npos) {
      Search[slot] = rest;
      rest.clear();
      ++slot;
      break;
    }
    Search[slot] = rest.substr(0, blank);
    // A blank at the very end leaves an empty remainder, which the next round stores as an empty
    // slot: "gas " gives "gas" and "". With "a b c d e f" the loop ends after "e" and "f" is lost.
    rest = rest.substr(blank + 1, kMaxRest);
  }
  for (; slot < kSearchSlots; ++slot) Search[slot].clear();
}

std::string TListFilter::GetSearchWords() const {
  std::string joined;
  for (const std::string& word : Search) {
    // Empty slots are left out, so "a  b" is stored as "a b" and loads into slots 1 and 2 instead
    // of 1 and 3. The test gives the same answer, since it skips empty slots.
    if (word.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return joined;
}

bool TListFilter::Matches(TLirvoRootObject& object) const {
  // The name comes first because it is the one test that every object allows, whatever its class.
  if (!NameHasWords(object, Search)) return false;
  auto* item = dynamic_cast<TLirvoObject*>(&object);
  if (item == nullptr) return true;  // nothing but a name to test
  if (!MatchesCommon(*this, *item)) return false;
  switch (Kind) {
    case TListFilterKind::Plain: return true;
    case TListFilterKind::Reviewed: return MatchesReviewed(*this, *item);
    case TListFilterKind::Product: return MatchesReviewed(*this, *item) && MatchesProduct(*this, *item);
    case TListFilterKind::Reference: return MatchesReference(*this, *item);
    case TListFilterKind::Category: return MatchesCategory(*this, *item);
    case TListFilterKind::Process: return MatchesReviewed(*this, *item) && Process.Matches(*item);
  }
  return true;
}

// Assigning a fresh filter also clears the inversion and sets ShowAll, and it covers fields added
// later. The kind has to be passed on, or the filter would turn into a Plain one.
void TListFilter::Reset() {
  const int categoryClass = CategoryClass;
  const TListFilterKind kind = Kind;
  *this = TListFilter(kind);
  CategoryClass = categoryClass;
}

// ShowAll and CategoryClass are left as they are, and so is TypFilter for the Reference kind. A
// caller that wants the loaded choices kept on closing must clear ShowAll itself, or SaveOnClose
// erases the section.
void TListFilter::Load(const TQ6ProjectStore& store, const std::string& section) {
  Inverted = store.GetInverted(section);
  UseDate = store.GetUseDate(section);
  // Read under the same condition under which Store writes it.
  CheckDate = UseDate != TUseDate::udNone ? store.GetDate(section) : Q6().Clock().Now();
  Source = Existing(ProjectCollection(TCollectionSlot::Sources), store.GetSource(section));
  // Owners, and the reviewers below, are looked up in the owner list, not in a project collection.
  Owner = Existing(OwnerList(), store.GetQ6Owner(section));
  DataQuality = store.GetDataQuality(section);
  // Negative values are not corrected here; MatchesCommon treats them as any.
  if (DataQuality > 5) DataQuality = 0;
  SetSearchWords(store.GetFilterWord(section));
  if (ReadsAsReviewed(Kind)) {
    Reference = Existing(ProjectCollection(TCollectionSlot::References), store.GetQ6Reference(section));
    Reviewer = Existing(OwnerList(), store.GetQ6Reviewer(section));
    ReviewStatus = store.GetReviewStatus(section);
    // Accepts -1 for any and the statuses 0 to 3; a stored 4 or -2 falls back to -1.
    if (ReviewStatus < -1 || ReviewStatus > 3) ReviewStatus = -1;
  }
  if (Kind == TListFilterKind::Product) {
    Category = Existing(ProjectCollection(TCollectionSlot::Categories), store.GetQ6Categorie(section));
    TypFilter = store.GetObjectType(section);
    // The types run from 0 to 10, so 10 is kept and 11 becomes 0, any.
    if (TypFilter >= kProductTypeCount) TypFilter = 0;
  }
  if (Kind == TListFilterKind::Process) Process.Load(store, section);
}

// Must write the same fields for each kind as Load reads; a field added to one needs its partner
// in the other.
void TListFilter::Store(TQ6ProjectStore& store, const std::string& section) const {
  store.SetInverted(section, Inverted);
  store.SetUseDate(section, UseDate);
  if (UseDate != TUseDate::udNone) store.SetDate(section, CheckDate);
  store.SetSource(section, Source);
  store.SetQ6Owner(section, Owner);
  store.SetDataQuality(section, DataQuality);
  store.SetFilterWord(section, GetSearchWords());
  if (ReadsAsReviewed(Kind)) {
    store.SetQ6Reviewer(section, Reviewer);
    store.SetQ6Reference(section, Reference);
    store.SetReviewStatus(section, ReviewStatus);
  }
  if (Kind == TListFilterKind::Product) {
    store.SetQ6Categorie(section, Category);
    store.SetObjectType(section, TypFilter);
  }
  if (Kind == TListFilterKind::Process) Process.Store(store, section);
}

void TListFilter::SaveOnClose(TQ6ProjectStore& store, const std::string& section) const {
  // Reset sets ShowAll, so closing after a reset also removes choices stored by an earlier window.
  if (ShowAll)
    store.EraseSection(section);
  else
    Store(store, section);
}

}  // namespace lirvo
