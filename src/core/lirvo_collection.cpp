/*
 * Keeps the project's model objects together with their file name, a changed flag and an active
 * object, and moves them to and from part files. StoreBody produces the record layout that
 * AppendFrom reads back, while Store and ExportCol add the handling of the changed flag around it.
 * The deletion paths run through DeleteObject, which calls CheckActObject so that the active
 * object is an entry of the list again. The project slots are filled from here too, and links find
 * their targets through those slots.
 */
#include "core/lirvo_collection.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_link.h"
#include "core/lirvo_object.h"
#include "core/owning_cast.h"
#include "core/part_file.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/utilities.h"

#include <filesystem>

namespace lirvo {

namespace {

/// The name of the object's source without asking anything: the resolved
/// source's name, else the name stored by an old file.
std::string QuietSourceName(const TLirvoObject& object) {
  // Import compares this name for each object read, so it must not open a dialog; ResolveQuietly
  // ensures that. A link read by GUID has no stored name, so while its target cannot be found the
  // answer is an empty text.
  const TSourceLink* link = object.SourceLink();
  if (!link) return {};
  const TLirvoObject* source = link->ResolveQuietly();
  return source ? source->GetName() : link->StoredName();
}

constexpr const char* kVdewSource = "VDEW";

/// The base collection answers as TLirvoSimpleCollection does.
constexpr TCollectionInfo kNoCollectionInfo{};

}  // namespace

TLirvoCollection::TLirvoCollection() : TLirvoCollection(kNoCollectionInfo) {}

// FInfo is a reference, so the info must outlive the collection; a temporary passed here would
// dangle. The default constructor passes the namespace constant for that reason.
TLirvoCollection::TLirvoCollection(const TCollectionInfo& info) : FInfo(info) {}

TLirvoCollection::~TLirvoCollection() = default;

std::string TLirvoCollection::BezeichnungSource() const {
  return FInfo.Bezeichnung.empty() ? TLirvoSimpleCollection::BezeichnungSource() : std::string(FInfo.Bezeichnung);
}

std::string TLirvoCollection::DefTableName() const {
  return FInfo.TableName.empty() ? TLirvoSimpleCollection::DefTableName() : std::string(FInfo.TableName);
}

std::string TLirvoCollection::DefaultExt() const {
  return FInfo.Ext.empty() ? TLirvoSimpleCollection::DefaultExt() : std::string(FInfo.Ext);
}

std::string TLirvoCollection::HtmlDirName() const {
  return FInfo.HtmlDir.empty() ? TLirvoSimpleCollection::HtmlDirName() : std::string(FInfo.HtmlDir);
}

int TLirvoCollection::NumberBitmaps() const { return FInfo.Bitmaps; }

// Appending an empty path element gives the directory its trailing separator, so GetFName can join
// the parts by plain concatenation. A bare file name leaves the directory empty and not ".".
void TLirvoCollection::SetFileName(const std::string& path) {
  const std::filesystem::path p(path);
  FFileName = p.filename().string();
  FDirName = p.has_parent_path() ? (p.parent_path() / "").string() : std::string();
}

// The base name is cut by the file's own extension, and DefaultExt is then put in its place. With
// a stored name "net.old" and a DefaultExt of ".new", pn_NE gives "net.new" and pn_Name gives
// "net".
std::string TLirvoCollection::GetFName(TPathName part) const {
  const std::string ext = std::filesystem::path(FFileName).extension().string();
  const std::string base = ext.empty() ? FFileName : FFileName.substr(0, FFileName.find(ext));
  switch (part) {
    case TPathName::pn_Full: return FDirName + base + DefaultExt();
    case TPathName::pn_NE: return base + DefaultExt();
    case TPathName::pn_Name: return base;
    case TPathName::pn_PN: return FDirName + base;
  }
  return base;
}

TLirvoObject* TLirvoCollection::Object(int index) const { return ObjectAs<TLirvoObject>(index); }

// The reference is taken before the move because the pointer is null afterwards; the object itself
// stays at its address. FModified is untouched here, which is what sets this apart from
// AddAsChange.
TLirvoObject& TLirvoCollection::AddObject(std::unique_ptr<TLirvoObject> object) {
  TLirvoObject& added = *object;
  Add(std::move(object));
  return added;
}

TLirvoObject& TLirvoCollection::AddAsChange(std::unique_ptr<TLirvoObject> object) {
  TLirvoObject& added = AddObject(std::move(object));
  FModified = true;
  return added;
}

void TLirvoCollection::CheckRoomFor(int more) const {
  // Subtracting on the right avoids the int overflow that Count() + more could run into. With
  // 32760 objects the room is 7, so 7 more pass and 8 throw.
  if (more <= kMaxCollectionObjects - Count()) return;
  throw EInvalidValue(Bezeichnung() + ": at most " + std::to_string(kMaxCollectionObjects) +
                      " objects, as many as its file holds");
}

void TLirvoCollection::SetActObject(TLirvoObject* object) { FActObject = object; }

// Only addresses are compared. The hook covers removals that do not pass through DeleteObject, so
// FActObject does not dangle after them.
void TLirvoCollection::ObjectRemoved(const TLirvoRootObject& object) {
  if (FActObject == &object) FActObject = nullptr;
}

bool TLirvoCollection::CanModifyLinks() const { return FInfo.CanModifyLinks; }

std::int16_t TLirvoCollection::DefaultObjectTag() const { return FInfo.ObjectTag; }

// Objects ahead of the one that refuses have been cleared by then and stay cleared; nothing is
// rolled back.
bool TLirvoCollection::ClearCollection() {
  for (int i = 0; i < Count(); ++i)
    if (TLirvoObject* object = Object(i); object && !object->Clear()) return false;
  return true;
}

TLirvoObject* TLirvoCollection::WirdGebraucht(const TLirvoRootObject* object) const {
  if (!object) return nullptr;
  for (int i = 0; i < Count(); ++i)
    if (TLirvoObject* user = Object(i); user && user->HasLinkTo(object)) return user;
  return nullptr;
}

// Looks at TLirvoSimpleObject entries, a wider set than the TLirvoObject entries WirdGebraucht
// checks, and is not virtual, so a subclass that extends WirdGebraucht does not change this
// answer.
bool TLirvoCollection::CheckNoUse(const TLirvoRootObject* object) const {
  for (const auto& item : Items())
    if (const auto* user = dynamic_cast<const TLirvoSimpleObject*>(item.get()); user && user->HasLinkTo(object))
      return false;
  return true;
}

void TLirvoCollection::CheckActObject(bool quiet) {
  // An empty list is asked about even when quiet is set; the flag silences only the reset message
  // below. One successful entry ends the loop, and a null object, whether from Cancel or a failed
  // creation, leaves the function.
  while (IsEmpty()) {
    Q6().UI().ShowMessage(TrFormat(
        "Die Liste '%s' ist leer,\r\nBitte geben Sie einen Namen für ein neues Listenelement ein", Bezeichnung()));
    std::unique_ptr<TLirvoObject> object = OwningCastOrNull<TLirvoObject>(MakeNewLirvoObject(0));
    if (!object) return;  // cancelled: the collection stays empty and callers cope with that
    SetActObject(&AddAsChange(std::move(object)));
  }
  // SetActObject may have been given an object of another collection.
  if (FActObject && IndexOf(FActObject) >= 0) return;
  FActObject = nullptr;
  if (!quiet)
    Q6().UI().ShowMessage(TrFormat(
        "Kein aktuelles Objekt definiert, es wird auf erstes Listenelement der Liste '%s' zurückgesetzt",
        Bezeichnung()));
  // Goes through the virtual setter so that an override in a subclass notices the change.
  // Object(0) is null when the first entry is not a TLirvoObject, and then there is still no
  // active object.
  SetActObject(Object(0));
}

void TLirvoCollection::ImportFromExcel(const std::string& /*fileName*/) {
  Q6().UI().ShowMessage("This function is not (jet) implemented:ImportExcel");
}

// The try block surrounds the whole loop, so objects behind the failing one are not updated in
// this call.
void TLirvoCollection::Update() {
  try {
    for (int i = 0; i < Count(); ++i)
      if (TLirvoObject* object = Object(i)) object->Update();
  } catch (const std::exception& e) {
    ShowIgnoredException("Updating data ", e);
  }
}

// The displayed names of the whole list are tried before any English name. If entry 0 has the
// English name "Steel" and entry 3 is displayed as "Steel", entry 3 is returned.
TLirvoRootObject* TLirvoCollection::GetLirvoObjectByName(const std::string& name) const {
  if (TLirvoRootObject* found = TLirvoSimpleCollection::GetLirvoObjectByName(name)) return found;
  for (const auto& item : Items())
    if (const auto* object = dynamic_cast<const TLirvoSimpleObject*>(item.get()); object && object->EngName() == name)
      return item.get();
  return nullptr;
}

// Objects that may not be edited keep their links to oldObject, so a result of 0 does not prove
// that nothing refers to it any more.
int TLirvoCollection::ChangeObjects(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int count = 0;
  for (int i = 0; i < Count(); ++i) {
    TLirvoObject* object = Object(i);
    if (!object || !object->CanEdit()) continue;
    const int changed = object->Change(oldObject, newObject);
    if (changed > 0) object->SetModified();
    count += changed;
  }
  return count;
}

// The caller receives ownership and has to add the object itself, as CheckActObject does. Null
// stands for Cancel, an unregistered tag and a failure alike, and a half-built object is freed
// when a later step throws.
std::unique_ptr<TLirvoSimpleObject> TLirvoCollection::MakeNewLirvoObject(int /*filter*/) {
  try {
    const std::optional<TNewNameAnswer> answer =
        Q6().UI().AskNewName(Tr("Neuer Name für "), true, GetSystemDefaultLCID());
    if (!answer) return nullptr;
    std::unique_ptr<TLirvoSimpleObject> result = CreateObjectAs<TLirvoSimpleObject>(DefaultObjectTag());
    if (!result) return nullptr;
    result->FinishCreation();
    result->SetNames(answer->DomName, answer->EngName, answer->Language);
    return result;
  } catch (const std::exception& e) {
    ShowIgnoredException(Tr("Fehler bei Erstellung eines Objektes:"), e);
    return nullptr;
  }
}

std::unique_ptr<TLirvoObject> TLirvoCollection::DeleteObject(TLirvoObject* object) {
  // Membership is tested first, so a foreign object is neither extracted nor marks this collection
  // as changed.
  if (!object || IndexOf(object) < 0) return nullptr;
  // Extract renews the cache stamp and forgets the object as the active one.
  std::unique_ptr<TLirvoObject> removed = OwningCast<TLirvoObject>(Extract(object), "TLirvoCollection.DeleteObject");
  FModified = true;
  // Removing the last object makes this call ask the user for a new one. Callers that must not
  // open that dialog have to keep at least one object, as Aufraeumen does.
  CheckActObject(true);
  return removed;
}

void TLirvoCollection::StoreBody(TQ6BinaryWriter& writer, IProgress* progress) const {
  writer.WriteInt16(RegID());
  // This check makes the cast to 16 bits below lossless. It runs before any object is written, but
  // the tag is already in the stream.
  if (Count() > kMaxCollectionObjects) throw ERangeError(Bezeichnung() + ": " + std::to_string(Count()) + " objects");
  const auto count = static_cast<std::int16_t>(Count());
  // The header numbers are the count twice and then its half, rounded down: 5 objects give 5, 5,
  // 2. AppendFrom relies on the first and skips the other two, so all three must stay in place.
  writer.WriteInt16(count);
  writer.WriteInt16(count);
  writer.WriteInt16(static_cast<std::int16_t>(count / 2));
  for (int i = 0; i < Count(); ++i) {
    if (progress) progress->SetItem(i + 1);
    WriteObject(GetObject(i), writer);
  }
  writer.WriteByte(0);
}

void TLirvoCollection::Store(TQ6BinaryWriter& writer, IProgress* progress) {
  StoreBody(writer, progress);
  FModified = false;
}

bool TLirvoCollection::ExportCol(bool askOverwrite, IProgress* progress) {
  const std::string base = GetProjectBaseName();
  if (base.empty()) return false;
  TQ6FileWriter writer(base + DefaultExt(), askOverwrite);
  try {
    // StoreBody and not Store, because Store would clear FModified before Commit has succeeded.
    // The flag drops only once the new file is in place.
    StoreBody(writer, progress);
    writer.Commit();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // The previous file stays in place (the writer was not committed).
    Q6().UI().ShowMessage(Tr("Schreibfehler") + "\r\n" + e.what(), TMsgKind::Error);
    return false;
  }
  FModified = false;
  return true;
}

void TLirvoCollection::AppendFrom(TQ6BinaryReader& reader, std::int16_t expectedTag, IProgress* progress) {
  const std::int16_t tag = reader.ReadInt16();
  // Tested before the tag is compared, so a truncated file is reported as damaged and not as data
  // of the wrong kind.
  CheckNotPastEnd(reader);
  if (expectedTag != 0 && tag != expectedTag) {
    Q6().UI().ShowMessage(Tr("Falsche Daten"), TMsgKind::Error);
    return;
  }
  const int count = ReadCount(reader, "object count");
  reader.ReadInt16();
  reader.ReadInt16();
  CheckNotPastEnd(reader);
  if (progress) {
    progress->SetMessage(Bezeichnung(), false);
    progress->SetMaxCounter(count);
  }

  // Has to agree with TLirvoLink::Load, which switches from names to GUIDs at the same version:
  // 222 still goes by name, 223 by GUID.
  const bool byGUID = reader.Version() > 222;
  for (int i = 0; i < count; ++i) {
    if (progress) progress->IncCounter();
    // Each record is read completely before it is judged, which keeps the reader at the start of
    // the next record even when the object is then dropped.
    std::unique_ptr<TLirvoRootObject> read = ReadNumberedObject(reader, i);
    if (!read) continue;
    if (!dynamic_cast<TLirvoObject*>(read.get()))
      throw EQ6Error(reader.SourceName() + ": a " +
                     std::string(read->ClassName()) + " cannot be part of " + Bezeichnung());
    std::unique_ptr<TLirvoObject> object = OwningCast<TLirvoObject>(std::move(read), "TLirvoCollection.AppendFrom");
    if (QuietSourceName(*object) == kVdewSource) continue;
    // The lookup also sees objects added earlier in this loop, so of two records with the same
    // GUID only the first is kept. The comparison by name includes English names, since
    // GetLirvoObjectByName falls back to them.
    const bool present = byGUID ? GetLirvoObjectByGUID(object->GetGUID()) != nullptr
                                : GetLirvoObjectByName(object->GetName()) != nullptr;
    if (present) continue;
    AddObject(std::move(object));
  }
  // The active object is moved to the first entry even if another one was active before the
  // import.
  SetActObject(IsEmpty() ? nullptr : Object(0));
  FModified = true;
}

void TLirvoCollection::AppendFromFile(const std::string& fileName) {
  std::string name = fileName;
  if (name.find(DefaultExt()) == std::string::npos) name += DefaultExt();
  std::error_code ec;
  // The overload with an error code does not throw, so a path that cannot be examined is treated
  // like a missing file.
  if (!std::filesystem::is_regular_file(name, ec)) {
    Q6().UI().ShowMessage("File " + fileName + " does not exist");
    return;
  }
  TBusyScope busy;
  std::unique_ptr<TQ6BinaryFileReader> reader = TQ6BinaryFileReader::Open(name);
  // An expected tag of 0 accepts the body of any collection class; the check of each object's type
  // in AppendFrom still applies.
  AppendFrom(*reader, 0, nullptr);
}

void TLirvoCollection::Aufraeumen() {
  TBusyScope busy;
  std::unique_ptr<IProgress> progress = Q6().UI().CreateProgressWindow(Tr("Aufräumen"), Count(), true);
  bool deleted = true;
  // Deleting an object can leave its own targets unused, hence the repeated passes. Take B, A and
  // C, where A links to B and C is active: pass 1 keeps B and deletes A, pass 2 deletes B, and
  // pass 3 finds nothing and ends the loop. Objects that link to each other in a ring stay.
  for (int pass = 1; deleted && !progress->Cancelled(); ++pass) {
    deleted = false;
    progress->SetMessage(Tr("Durchlauf") + " " + std::to_string(pass), false);
    progress->ResetPosition();
    int i = 0;
    // Keeping more than one object as the condition also prevents DeleteObject from emptying the
    // list and asking for a new entry in the middle of the cleanup.
    while (i < Count() && Count() > 1 && !progress->Cancelled()) {
      TLirvoObject* object = Object(i);
      // FActObject is read afresh for each entry because DeleteObject may set it: without an
      // active object, the first deletion makes entry 0 active, and that entry is then kept.
      if (!object || object == FActObject || WirdGebraucht(object)) {
        ++i;
      } else {
        (void)DeleteObject(object);  // freed; the next object moves into index i
        deleted = true;
        progress->SetItem(Count());
      }
      // Lets the window react to Cancel. The object pointer is not used after this point, and the
      // loop condition reads Count() again.
      ProcessMessages();
      progress->IncPosition();
    }
  }
}

// ---- Slots and registration -----------------------------------------------------

TLirvoCollection* ProjectCollection(TCollectionSlot slot) { return Q6().ProjectCollections.Get(slot); }

// Set returns the former content of the slot, which the destructor puts back. Scopes on the same
// slot must therefore end in reverse order, under the same current context, and the previous
// collection must still exist by then.
TScopedProjectCollection::TScopedProjectCollection(TCollectionSlot slot, TLirvoCollection* collection)
    : FSlot(slot), FPrevious(Q6().ProjectCollections.Set(slot, collection)) {}

TScopedProjectCollection::~TScopedProjectCollection() { (void)Q6().ProjectCollections.Set(FSlot, FPrevious); }

// Must run before objects are created by tag, because MakeNewLirvoObject gets null for a tag
// without a registered class.
void RegisterObjectModelClasses() {
  RegisterObjectClass<TLirvoObject>();
  RegisterCollectionClass<TLirvoCollection>();
}

// Saving clears the flag, so the first edit after a save does the lookup again and later edits
// return early.
void MarkHoldingCollectionModified(const TLirvoObject& object) {
  auto* collection = dynamic_cast<TLirvoCollection*>(object.OwnCollection());
  // Once marked, the lookup is spared: a batch of edits costs one search.
  if (!collection || collection->Modified()) return;
  // The index alone: a new object that is not listed yet must not cost a
  // walk over the whole collection each time it changes.
  if (collection->HoldsIndexed(object)) collection->SetModified(true);
}

}  // namespace lirvo
