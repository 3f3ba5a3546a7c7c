/// Links from a model object to an object of a project collection: the base
/// link, which stores the target's GUID (old files: its name), resolves it
/// lazily in the collection its slot holds at the time and caches the target,
/// and the reference and source links every model object carries.
#ifndef CORE_LIRVO_LINK_H
#define CORE_LIRVO_LINK_H

#include "core/guid.h"
#include "core/object_memory.h"
#include "core/project_slots.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lirvo {

class TLirvoCollection;
class TLirvoObject;
class TLirvoRootObject;
class TQ6BinaryReader;
class TQ6BinaryWriter;

/// A link to a model object of the collection in one project slot.
///
/// The link stores the target's GUID (or, read from files up to version 222,
/// its name) and resolves it on first use in whatever collection its slot holds
/// then; a slot that holds none (the collection is not loaded yet) answers none
/// and the link resolves later. The target found is cached; the cache is
/// dropped when the slot holds another collection than the one it was found in,
/// or the collection removed objects since, and the link then resolves again by
/// GUID, so a cached target never outlives its collection.
///
/// A target that cannot be found is reported once per link (while the switch
/// `LinkWarnings` of the context is on): the stored GUID is cleared only when
/// the user confirms the deletion; otherwise the link keeps it, and writing the
/// link writes it, so saving a project never loses a link whose collection is
/// missing.
///
/// Derived classes pass their slot to the constructor and initialise their own
/// fields as their Clear does (the constructor only runs the base Clear).
class TLirvoLink : public TObjectMemory {
 public:
  /// A cleared link resolving in the collection of `slot`; none: resolves nowhere.
  explicit TLirvoLink(std::optional<TCollectionSlot> slot = std::nullopt);
  virtual ~TLirvoLink();
  TLirvoLink(const TLirvoLink&) = delete;
  TLirvoLink& operator=(const TLirvoLink&) = delete;

  /// The slot the link resolves in; none for a link without a collection.
  std::optional<TCollectionSlot> PCollection() const { return FPCollection; }
  /// Points the link at another slot; the cached target is forgotten.
  void SetPCollection(std::optional<TCollectionSlot> slot);
  /// The collection the slot holds now; nullptr when there is no slot or the
  /// collection is not loaded. Borrowed.
  TLirvoCollection* Collection() const;

  /// Whether an unresolvable target is acceptable (then it raises no warning).
  bool AllowZero() const { return FAllowZero; }
  void SetAllowZero(bool allowZero) { FAllowZero = allowZero; }

  /// The target, resolved on first use: nullptr when the collection is not
  /// loaded, when the link is empty, or when no object has the stored GUID
  /// (or name). An unresolvable target is reported once per link: "Objekt '%s'
  /// in Liste '%s' nicht gefunden" and the question "Soll der Link gelöscht
  /// werden ?" (Yes clears the stored GUID); a link that does not allow zero
  /// then warns once more with OK and Ignore (Ignore switches `LinkWarnings`
  /// off until the program ends). A name from an old file that resolves is
  /// replaced by the target's GUID. Borrowed.
  TLirvoObject* GetLinkObject();
  /// The target resolved without any question or change of the stored GUID or
  /// name; nullptr when not found. Borrowed.
  TLirvoObject* ResolveQuietly() const;
  /// Caches `object` (borrowed, may be nullptr) and stores its GUID and name;
  /// none stores the null GUID and the empty name. No change when it is the
  /// cached object already.
  void SetLinkObject(TLirvoObject* object);

  /// The target's GUID when it resolves, else the stored GUID.
  TGUID GetGUID();
  /// Stores `guid` and forgets the cached target and the stored name; no
  /// change when it equals the stored GUID.
  void SetGUID(const TGUID& guid);
  /// The target's name when it resolves, else the stored name.
  std::string GetName();
  /// Stores `name`, clears the stored GUID and forgets the cached target; no
  /// change when it equals the stored name.
  void SetName(const std::string& name);

  /// The GUID as stored, without resolving.
  const TGUID& StoredGUID() const { return FGUID; }
  /// The name as stored (old files), without resolving.
  const std::string& StoredName() const { return FName; }
  /// True when the link holds neither a target, a GUID nor a name.
  bool IsEmpty() const { return !FLinkedObject && FGUID.IsNull() && FName.empty(); }
  /// False while the link has named nothing since it was made or cleared
  /// (no target, GUID or name; in derived links nothing of their own either):
  /// then it is empty. True does not mean it names something now. Read from
  /// the head of the object, so that a push passes the many lines that were
  /// never filled without loading the rest of them.
  bool MayName() const { return FMayName; }

  /// Whether the link points to `item`, without resolving: the cached target
  /// is compared when there is a valid one, else the stored name (exactly);
  /// false for none and for a link that only holds an unresolved GUID.
  virtual bool LinkInUse(const TLirvoRootObject* item) const;
  /// Null GUID, empty name, no target, AllowZero true; the link may warn again.
  virtual void Clear();
  /// Reads the link record: the target GUID, or up to version 222 a short
  /// string with the target's name.
  virtual void Load(TQ6BinaryReader& reader);
  /// Writes the link record: the GUID of the target when it resolves (quietly),
  /// else the stored GUID.
  virtual void Store(TQ6BinaryWriter& writer) const;
  /// Resolves the link (with its warnings) and answers true.
  bool FixUp();

 protected:
  /// For a derived link that stores something it names (see MayName).
  void NoteNaming() { FMayName = true; }

 private:
  /// The object with the stored GUID, or with the stored name when the GUID is
  /// null, in `collection`; nullptr when none.
  TLirvoObject* Lookup(const TLirvoCollection& collection) const;
  /// GetLinkObject past its cached answers: resolves, warns and asks.
  TLirvoObject* Resolve();
  /// True when the cached target is still valid for what the slot holds.
  bool CacheValid(const TLirvoCollection* collection) const;
  void Forget();

  // What a push asks of every line comes first, within the object's first
  // cache line: the slot, the switches and the cached target.
  std::optional<TCollectionSlot> FPCollection;
  bool FAllowZero = true;
  bool FMayName = false;
  /// The link reported its unresolvable target already.
  bool FWarned = false;
  mutable TLirvoObject* FLinkedObject = nullptr;
  /// The CacheStamp of the collection the cached target was found in; 0 when
  /// it was set while no collection was loaded.
  mutable std::uint64_t FStamp = 0;
  TGUID FGUID;
  std::string FName;
};

/// A link to a literature reference (references collection).
class TReferenceLink : public TLirvoLink {
 public:
  TReferenceLink() : TLirvoLink(TCollectionSlot::References) {}
};

/// A link to a data source (sources collection).
class TSourceLink : public TLirvoLink {
 public:
  TSourceLink() : TLirvoLink(TCollectionSlot::Sources) {}
};

}  // namespace lirvo

#endif
