#include "core/lirvo_list.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/translate.h"
#include "core/ui_services.h"

#include <algorithm>
#include <locale>

namespace lirvo {

namespace {

int GlobalLocaleCollation(std::string_view a, std::string_view b) {
  const auto& collate = std::use_facet<std::collate<char>>(std::locale());
  return collate.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}

/// The name collation installed in the current context.
struct TNameCollationPart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Core;
  std::unique_ptr<INameCollation> Collation;
};

/// The installed collation; nullptr for the default. Borrowed.
const INameCollation* InstalledCollation() {
  const TNameCollationPart* part = Q6().FindPart<TNameCollationPart>();
  return part ? part->Collation.get() : nullptr;
}

int CompareNames(const INameCollation* collation, const TLirvoRootObject& a, const TLirvoRootObject& b) {
  const std::string nameA = a.GetName();
  const std::string nameB = b.GetName();
  if (int c = collation ? collation->Compare(nameA, nameB) : GlobalLocaleCollation(nameA, nameB)) return c;
  return nameA.compare(nameB);
}

/// Process-wide rather than per context: a stamp identifies a list's contents
/// to caches, so no two lists may ever share one, whichever context made them.
std::uint64_t NextCacheStamp() {
  static std::uint64_t counter = 0;
  return ++counter;
}

bool ShadowLess(const TGUID& a, const TGUID& b) { return CompareGUIDs(a, b) < 0; }

/// The user interface that hears of single additions and removals; nullptr
/// during a batch edit or while a project loads, which ends with one
/// ProjectReplaced instead of a notice per object.
IUserInterface* ListWatcher() {
  TQ6Context& q6 = Q6();
  return q6.NotifyWindows && !q6.ProjectLoading ? &q6.UI() : nullptr;
}

}  // namespace

TLirvoList::TLirvoList() : FCacheStamp(NextCacheStamp()) {}

void TLirvoList::RenewCacheStamp() { FCacheStamp = NextCacheStamp(); }

// A list that goes away tells nobody: its owner's end (a project replaced)
// is the notice.
TLirvoList::~TLirvoList() { ClearItems(nullptr); }

std::string_view TLirvoList::ClassName() const { return kClassName; }

std::int16_t TLirvoList::RegID() const { return kRegID; }

std::string TLirvoList::BezeichnungSource() const { return std::string(ClassName()); }

std::string TLirvoList::Bezeichnung() const { return Tr(BezeichnungSource()); }

std::string TLirvoList::DefTableName() const { return BezeichnungSource(); }

int TLirvoList::NumberBitmaps() const { return 0; }

void TLirvoList::CheckIndex(int index, const char* routine) const {
  if (index < 0 || index >= Count())
    throw ERangeError(std::string(routine) + ": index " + std::to_string(index) + " out of range (count " +
                      std::to_string(Count()) + ")");
}

TLirvoRootObject* TLirvoList::GetObject(int index) const {
  CheckIndex(index, "TLirvoList.GetObject");
  return FItems[static_cast<std::size_t>(index)].get();
}

std::string TLirvoList::GetObjectName(int index) const {
  const TLirvoRootObject* object = GetObject(index);
  return object ? object->GetName() : std::string();
}

int TLirvoList::IndexOf(const TLirvoRootObject* object) const {
  if (!object) return -1;
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<std::size_t>(i)].get() == object) return i;
  return -1;
}

TLirvoRootObject* TLirvoList::GetLirvoObjectByName(const std::string& name) const {
  for (const auto& item : FItems)
    if (item && item->GetName() == name) return item.get();
  return nullptr;
}

void TLirvoList::BuildShadowList() const {
  if (!FShadowList.empty() || FItems.empty()) return;
  FShadowList.reserve(FItems.size());
  for (const auto& item : FItems)
    if (item) FShadowList.push_back({item->GetGUID(), item.get()});
  std::sort(FShadowList.begin(), FShadowList.end(),
            [](const TShadowEntry& a, const TShadowEntry& b) { return ShadowLess(a.GUID, b.GUID); });
}

// A built index follows the list entry by entry: a rebuild would cost a sort
// for every object added between lookups, as appending a file does.
void TLirvoList::AddToShadowList(TLirvoRootObject& object) {
  if (FShadowList.empty()) return;  // absent: the next lookup builds it
  const TShadowEntry entry{object.GetGUID(), &object};
  const auto at = std::upper_bound(FShadowList.begin(), FShadowList.end(), entry,
                                   [](const TShadowEntry& a, const TShadowEntry& b) { return ShadowLess(a.GUID, b.GUID); });
  FShadowList.insert(at, entry);
}

void TLirvoList::RemoveFromShadowList(const TLirvoRootObject& object) {
  // By address: the object's GUID may have changed since it was indexed.
  std::erase_if(FShadowList, [&object](const TShadowEntry& entry) { return entry.Object == &object; });
}

TLirvoRootObject* TLirvoList::GetLirvoObjectByGUID(const TGUID& guid) const {
  BuildShadowList();
  if (FShadowList.empty()) return nullptr;

  int lo = 0;
  int hi = static_cast<int>(FShadowList.size()) - 1;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareGUIDs(FShadowList[static_cast<std::size_t>(mid)].GUID, guid);
    if (c < 0) {
      lo = mid + 1;
    } else if (c == 0) {
      lo = hi = mid;
    } else {
      hi = mid - 1;
    }
  }
  TLirvoRootObject* candidate = FShadowList[static_cast<std::size_t>(lo)].Object;
  if (candidate->GetGUID() == guid) return candidate;

  // The index is stale when a GUID changed in place after it was built.
  for (const auto& item : FItems)
    if (item && item->GetGUID() == guid) return item.get();
  return nullptr;
}

bool TLirvoList::HoldsIndexed(const TLirvoRootObject& object) const {
  BuildShadowList();
  const TShadowEntry entry{object.GetGUID(), nullptr};
  const auto less = [](const TShadowEntry& a, const TShadowEntry& b) { return ShadowLess(a.GUID, b.GUID); };
  const auto [first, last] = std::equal_range(FShadowList.begin(), FShadowList.end(), entry, less);
  return std::any_of(first, last, [&object](const TShadowEntry& e) { return e.Object == &object; });
}

TLirvoRootObject& TLirvoList::Add(std::unique_ptr<TLirvoRootObject> object) {
  return Insert(Count(), std::move(object));
}

TLirvoRootObject& TLirvoList::Insert(int index, std::unique_ptr<TLirvoRootObject> object) {
  if (!object) throw EQ6InternalError("TLirvoList.Insert: no object");
  if (index < 0 || index > Count())
    throw ERangeError("TLirvoList.Insert: index " + std::to_string(index) + " out of range (count " +
                      std::to_string(Count()) + ")");
  TLirvoRootObject& added = *object;
  FItems.insert(FItems.begin() + index, std::move(object));
  AddToShadowList(added);
  ObjectInserted(added, index);
  if (IUserInterface* ui = ListWatcher()) ui->ObjectAdded(*this, added);
  return added;
}

void TLirvoList::Delete(int index) { Extract(index).reset(); }

std::unique_ptr<TLirvoRootObject> TLirvoList::Extract(int index) {
  CheckIndex(index, "TLirvoList.Extract");
  if (IUserInterface* ui = ListWatcher()) ui->ObjectRemoved(*this, *FItems[static_cast<std::size_t>(index)]);
  auto object = std::move(FItems[static_cast<std::size_t>(index)]);
  FItems.erase(FItems.begin() + index);
  // An object that leaves the list leaves the index too, freed or not, and
  // whoever cached it must look again.
  RemoveFromShadowList(*object);
  RenewCacheStamp();
  ObjectRemoved(*object);
  return object;
}

std::unique_ptr<TLirvoRootObject> TLirvoList::Extract(const TLirvoRootObject* object) {
  const int index = IndexOf(object);
  if (index < 0) return nullptr;
  return Extract(index);
}

void TLirvoList::Move(int from, int to) {
  CheckIndex(from, "TLirvoList.Move");
  CheckIndex(to, "TLirvoList.Move");
  auto first = FItems.begin();
  if (from < to)
    std::rotate(first + from, first + from + 1, first + to + 1);
  else
    std::rotate(first + to, first + from, first + from + 1);
  OrderChanged();
}

void TLirvoList::Clear() { ClearItems(ListWatcher()); }

void TLirvoList::ClearItems(IUserInterface* watcher) {
  if (watcher)
    for (const auto& item : FItems) watcher->ObjectRemoved(*this, *item);
  // The list is empty before the first destructor runs: a lookup from there
  // must neither find an object being destroyed nor index one.
  TItems items = std::move(FItems);
  FItems.clear();
  DropShadowList();
  RenewCacheStamp();
  for (const auto& item : items) ObjectRemoved(*item);
  for (auto& item : items) item.reset();  // index order
}

void TLirvoList::ObjectRemoved(const TLirvoRootObject& /*object*/) {}

void TLirvoList::ObjectInserted(const TLirvoRootObject& /*object*/, int /*index*/) {}

void TLirvoList::OrderChanged() {}

bool TLirvoList::FixUp() {
  bool all = true;
  for (const auto& item : FItems) {
    if (item && !item->FixUp()) all = false;
  }
  return all;
}

void TLirvoList::ReSort() {
  const INameCollation* collation = InstalledCollation();
  std::stable_sort(FItems.begin(), FItems.end(),
                   [collation](const auto& a, const auto& b) { return CompareNames(collation, *a, *b) < 0; });
  OrderChanged();
}

int ListCount(const TLirvoList* list) { return list ? list->Count() : 0; }

int CompareObjectNames(const TLirvoRootObject& a, const TLirvoRootObject& b) {
  return CompareNames(InstalledCollation(), a, b);
}

void InstallNameCollation(std::unique_ptr<INameCollation> collation) {
  Q6().Part<TNameCollationPart>().Collation = std::move(collation);
}

}  // namespace lirvo
