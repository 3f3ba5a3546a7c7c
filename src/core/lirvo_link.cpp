/*
 * Resolves a stored GUID or name to an object of the collection that a project slot currently
 * holds, and caches the result. The cache is trusted only while the collection's stamp equals the
 * one noted with the target. GetLinkObject may warn the user and change the stored identity,
 * whereas ResolveQuietly touches nothing but the cache. The setters drop the cache before they
 * store a new identity, so the next access looks the target up again.
 */
#include "core/lirvo_link.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/translate.h"
#include "core/ui_services.h"

namespace lirvo {

// The qualified call makes plain that the base version runs; virtual dispatch does not reach a
// derived Clear from here.
TLirvoLink::TLirvoLink(std::optional<TCollectionSlot> slot) : FPCollection(slot) { TLirvoLink::Clear(); }

TLirvoLink::~TLirvoLink() = default;

// The stored GUID and name survive, so the same identity is looked up in the new slot.
void TLirvoLink::SetPCollection(std::optional<TCollectionSlot> slot) {
  FPCollection = slot;
  Forget();
}

TLirvoCollection* TLirvoLink::Collection() const {
  return FPCollection ? Q6().ProjectCollections.Get(*FPCollection) : nullptr;
}

// Also re-arms the warning, so a link given a new target or slot can report once more. GUID and
// name are left to the caller.
void TLirvoLink::Forget() {
  FLinkedObject = nullptr;
  FStamp = 0;
  FWarned = false;
}

bool TLirvoLink::CacheValid(const TLirvoCollection* collection) const {
  if (!FLinkedObject) return false;
  // A target set by SetLinkObject while no collection was loaded (stamp 0)
  // stays until a collection is there to confirm it; a target found in a
  // collection goes with that collection.
  if (!collection) return FStamp == 0;
  // If a target was found at stamp 7 and a removal has moved the collection to 8, the pointer may
  // be dangling and must not be used.
  return collection->CacheStamp() == FStamp;
}

// The name counts only while the GUID is null. A GUID that is not found does not fall back to the
// name, so a namesake is not picked by mistake.
TLirvoObject* TLirvoLink::Lookup(const TLirvoCollection& collection) const {
  TLirvoRootObject* found = FGUID.IsNull() ? (FName.empty() ? nullptr : collection.GetLirvoObjectByName(FName))
                                           : collection.GetLirvoObjectByGUID(FGUID);
  return dynamic_cast<TLirvoObject*>(found);
}

TLirvoObject* TLirvoLink::ResolveQuietly() const {
  if (IsEmpty()) return nullptr;
  TLirvoCollection* collection = Collection();
  if (CacheValid(collection)) return FLinkedObject;
  FLinkedObject = nullptr;
  if (!collection) return nullptr;
  FLinkedObject = Lookup(*collection);
  // A miss is not cached: without a target CacheValid is false, and the next call searches again.
  FStamp = FLinkedObject ? collection->CacheStamp() : 0;
  return FLinkedObject;
}

TLirvoObject* TLirvoLink::GetLinkObject() {
  // The demand push asks every line of a process when it first steps it:
  // a cached target and an empty line that may be empty are answered here,
  // everything else resolves.
  if (!FMayName && FAllowZero) return nullptr;
  if (FLinkedObject) {
    // CacheValid(Collection()), spelled out: this is asked for every line.
    const TLirvoCollection* collection = FPCollection ? Q6().ProjectCollections.Get(*FPCollection) : nullptr;
    if (collection ? collection->CacheStamp() == FStamp : FStamp == 0) return FLinkedObject;
  } else if (FAllowZero && IsEmpty()) {
    return nullptr;
  }
  return Resolve();
}

TLirvoObject* TLirvoLink::Resolve() {
  TLirvoCollection* collection = Collection();
  if (CacheValid(collection)) return FLinkedObject;
  FLinkedObject = nullptr;
  if (!collection) return nullptr;  // not loaded yet: resolve later, silently

  // Taken once before the dialogs, so the first message setting FWarned does not suppress the
  // second. LinkWarnings is read again below because it may have been switched off in the
  // meantime.
  const bool warn = Q6().LinkWarnings && !FWarned;
  TLirvoObject* found = Lookup(*collection);
  if (found) {
    FLinkedObject = found;
    FStamp = collection->CacheStamp();
    // From here on the link follows the GUID, so renaming the target later does not break it.
    if (FGUID.IsNull()) FGUID = found->GetGUID();  // a name from an old file becomes the GUID
    return found;
  }

  if (!FGUID.IsNull() && warn) {
    FWarned = true;
    Q6().UI().ShowMessage(TrFormatArgs("Objekt '%s' in Liste '%s' nicht gefunden",
                                       {GUIDToString(FGUID), collection->Bezeichnung()}),
                          TMsgKind::Warning);
    // Only the user's explicit Yes drops the stored target.
    if (Q6().UI().Ask(Tr("Soll der Link gelöscht werden ?"), TMsgButtons::YesNo) == TMsgResult::Yes)
      FGUID = NullGUID;
  }
  if (!FAllowZero && warn && Q6().LinkWarnings) {
    FWarned = true;
    const std::string target = FName + " \"" + GUIDToString(FGUID) + "\"";
    const TMsgResult answer =
        Q6().UI().Ask(TrFormatArgs("Objekt '%s' in Liste '%s' nicht gefunden", {target, collection->Bezeichnung()}),
                      TMsgButtons::OKIgnore, TMsgKind::Warning);
    if (answer == TMsgResult::Ignore) Q6().LinkWarnings = false;
  }
  return nullptr;
}

void TLirvoLink::SetLinkObject(TLirvoObject* object) {
  // Null does not take this shortcut: a link with an unresolved GUID has no cached target either,
  // and its GUID and name must still be cleared.
  if (object && object == FLinkedObject) return;
  Forget();
  FMayName = true;
  FLinkedObject = object;
  if (!object) {
    FName.clear();
    FGUID = NullGUID;
    return;
  }
  const TLirvoCollection* collection = Collection();
  FStamp = collection ? collection->CacheStamp() : 0;
  FName = object->GetName();
  FGUID = object->GetGUID();
}

// Goes through GetLinkObject and can therefore open dialogs; StoredGUID is the silent alternative.
TGUID TLirvoLink::GetGUID() {
  const TLirvoObject* object = GetLinkObject();
  return object ? object->GetGUID() : FGUID;
}

void TLirvoLink::SetGUID(const TGUID& guid) {
  if (guid == FGUID) return;
  Forget();
  FName.clear();
  FGUID = guid;
  FMayName = true;
}

std::string TLirvoLink::GetName() {
  const TLirvoObject* object = GetLinkObject();
  return object ? object->GetName() : FName;
}

void TLirvoLink::SetName(const std::string& name) {
  if (name == FName) return;
  Forget();
  FName = name;
  FGUID = NullGUID;
  FMayName = true;
}

bool TLirvoLink::LinkInUse(const TLirvoRootObject* item) const {
  if (!item) return false;
  if (CacheValid(Collection())) return FLinkedObject == item;
  // Reached when the cache is missing or stale. SetLinkObject also stores the name, so a link
  // whose collection has since changed is judged by name, and an object with the same name
  // matches.
  if (!FName.empty()) return item->GetName() == FName;
  return false;
}

void TLirvoLink::Clear() {
  Forget();
  FGUID = NullGUID;
  FName.clear();
  FAllowZero = true;
  FMayName = false;
}

// An empty name or null GUID read into a cleared link equals what is stored, so the setter returns
// early and MayName stays false.
void TLirvoLink::Load(TQ6BinaryReader& reader) {
  if (reader.Version() <= 222) {
    SetName(reader.ReadShortString());
  } else {
    SetGUID(reader.ReadGUID());
  }
}

void TLirvoLink::Store(TQ6BinaryWriter& writer) const {
  // Resolving quietly keeps saving free of dialogs, and a link that still holds only a name is
  // written with its target's GUID once that is found.
  const TLirvoObject* object = ResolveQuietly();
  writer.WriteGUID(object ? object->GetGUID() : FGUID);
}

// Useful only after the slot's collection is loaded; before that, Resolve returns silently and a
// stored name is not yet turned into a GUID.
bool TLirvoLink::FixUp() {
  GetLinkObject();
  return true;
}

}  // namespace lirvo
