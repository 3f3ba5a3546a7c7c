/// The owning list of model objects that every collection derives from, with
/// its lazily built GUID index for link resolution.
#ifndef CORE_LIRVO_LIST_H
#define CORE_LIRVO_LIST_H

#include "core/class_tags.h"
#include "core/guid.h"
#include "core/root_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lirvo {

class IUserInterface;

/// Owning list of root objects. Destroying the list destroys its objects in
/// index order. Lookups by GUID use an index sorted by GUID that is built on the
/// first lookup and kept up to date by every member that adds or removes an
/// object; a GUID changed in place is still found through a linear fallback.
/// A cache stamp tells holders of borrowed objects (links) whether an object
/// may have left the list since they looked.
class TLirvoList {
 public:
  using TItems = std::vector<std::unique_ptr<TLirvoRootObject>>;

  static constexpr std::string_view kClassName = "TLirvoList";
  static constexpr std::int16_t kRegID = kTagNone;

  TLirvoList();
  virtual ~TLirvoList();
  TLirvoList(const TLirvoList&) = delete;
  TLirvoList& operator=(const TLirvoList&) = delete;

  // Class-level properties (LIRVO_CLASS_NAME / LIRVO_CLASS_TAG declare the first two).

  /// The class's name.
  virtual std::string_view ClassName() const;
  /// The class tag of the collection; 0 (no tag) in the base.
  virtual std::int16_t RegID() const;
  /// The untranslated German display name; the class name in the base.
  /// Collections override this rather than Bezeichnung.
  virtual std::string BezeichnungSource() const;
  /// The display name: BezeichnungSource() through the translation catalogue.
  std::string Bezeichnung() const;
  /// The database table name: the untranslated display name in the base, so
  /// that table names never depend on the interface language.
  virtual std::string DefTableName() const;
  /// How many pictures a list row of this collection shows; 0 in the base.
  virtual int NumberBitmaps() const;

  /// An identity of the list's contents, never 0: a new value for every list
  /// and whenever an object leaves it (Delete, Extract, Clear), so that a
  /// pointer cached under the old value is not used again. Adding, moving and
  /// sorting keep it: every object found before is still there.
  std::uint64_t CacheStamp() const { return FCacheStamp; }

  // Contents.

  int Count() const { return static_cast<int>(FItems.size()); }
  bool IsEmpty() const { return FItems.empty(); }
  /// The objects in index order (read-only view of the owning slots).
  const TItems& Items() const { return FItems; }
  /// The object at `index`; ERangeError naming the index when out of range. Borrowed.
  TLirvoRootObject* GetObject(int index) const;
  /// The object at `index` as T; nullptr when it is of another class. ERangeError as GetObject.
  template <typename T>
  T* ObjectAs(int index) const {
    return dynamic_cast<T*>(GetObject(index));
  }
  /// The name of the object at `index`; ERangeError as GetObject.
  std::string GetObjectName(int index) const;
  /// The index of `object`, -1 when it is not in the list.
  int IndexOf(const TLirvoRootObject* object) const;

  /// The first object in index order whose name equals `name` exactly
  /// (case-sensitive); nullptr when there is none. Borrowed.
  virtual TLirvoRootObject* GetLirvoObjectByName(const std::string& name) const;
  /// The object whose current GUID is `guid`; nullptr when there is none (and
  /// for an empty list). O(log n) once the index is built; when two objects
  /// share the GUID either may come back. Borrowed.
  TLirvoRootObject* GetLirvoObjectByGUID(const TGUID& guid) const;
  /// True when `object` itself is listed under its GUID in the index; a
  /// search of the index alone (an object whose GUID changed in place since
  /// it was indexed is not found).
  bool HoldsIndexed(const TLirvoRootObject& object) const;

  // Every addition passes Insert and every removal Extract or Clear; each
  // tells the user interface (ObjectAdded, ObjectRemoved before the object
  // leaves) unless a batch edit or a project load is under way.

  /// Takes ownership of `object` (not null), appends it and returns it.
  TLirvoRootObject& Add(std::unique_ptr<TLirvoRootObject> object);
  /// Takes ownership of `object` (not null) and inserts it at `index`
  /// (0..Count()); ERangeError otherwise.
  TLirvoRootObject& Insert(int index, std::unique_ptr<TLirvoRootObject> object);
  /// Destroys the object at `index`; ERangeError when out of range.
  void Delete(int index);
  /// Removes the object at `index` without destroying it and hands it to the
  /// caller; ERangeError when out of range.
  [[nodiscard]] std::unique_ptr<TLirvoRootObject> Extract(int index);
  /// Removes `object` without destroying it; nullptr when it is not in the list.
  [[nodiscard]] std::unique_ptr<TLirvoRootObject> Extract(const TLirvoRootObject* object);
  /// Moves the object at `from` to position `to`; ERangeError when either is out of range.
  void Move(int from, int to);
  /// Destroys every object, in index order. The list is empty already while
  /// they are destroyed, so that lookups from their destructors find none.
  /// Destroying the list clears it without telling the user interface.
  void Clear();

  /// FixUp on every object in index order, all of them even after a failure;
  /// true when all answered true (and for an empty list).
  virtual bool FixUp();
  /// Sorts the objects by name (CompareObjectNames); equal names keep their order.
  void ReSort();

 protected:
  /// Called for an object that has left the list (Extract, Delete, Clear)
  /// before it may be destroyed, so that subclasses drop what they keep of it
  /// (the active object, a selection). Nothing in the base.
  virtual void ObjectRemoved(const TLirvoRootObject& object);
  /// Called after `object` was inserted at `index`, so that subclasses keep
  /// what they derive from the order up to date. Nothing in the base.
  virtual void ObjectInserted(const TLirvoRootObject& object, int index);
  /// Called after objects changed places (Move, ReSort). Nothing in the base.
  virtual void OrderChanged();

 private:
  struct TShadowEntry {
    TGUID GUID;
    TLirvoRootObject* Object;
  };

  void CheckIndex(int index, const char* routine) const;
  /// Clear, telling `watcher` (may be nullptr) of each object first.
  void ClearItems(IUserInterface* watcher);
  void BuildShadowList() const;
  void DropShadowList() { FShadowList.clear(); }
  void AddToShadowList(TLirvoRootObject& object);
  void RemoveFromShadowList(const TLirvoRootObject& object);
  void RenewCacheStamp();

  TItems FItems;
  // Empty while absent; keeps its capacity so a rebuild rarely allocates.
  mutable std::vector<TShadowEntry> FShadowList;
  std::uint64_t FCacheStamp;
};

/// The number of objects of `list`, 0 for none (a collection not loaded).
int ListCount(const TLirvoList* list);

/// The comparison of names used for sorting (the program installs the user's
/// collation).
class INameCollation {
 public:
  virtual ~INameCollation() = default;
  /// Negative, 0 or positive.
  virtual int Compare(std::string_view a, std::string_view b) const = 0;
};

/// Compares the names of two objects: locale-aware and case-sensitive, by the
/// installed collation (default: the collate facet of the global C++ locale,
/// which is byte order until the program installs the user's locale). Texts the
/// collation finds equivalent are ordered by their bytes.
int CompareObjectNames(const TLirvoRootObject& a, const TLirvoRootObject& b);

/// Installs the name collation of the current context; nullptr restores the
/// default.
void InstallNameCollation(std::unique_ptr<INameCollation> collation);

}  // namespace lirvo

#endif
