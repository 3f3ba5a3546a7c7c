/// The base collection of the project: it owns its model objects, knows its
/// part file and whether it changed since the last save, keeps the active
/// object, and writes and appends the collection body of the part files.
#ifndef CORE_LIRVO_COLLECTION_H
#define CORE_LIRVO_COLLECTION_H

#include "core/project_slots.h"
#include "core/simple_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lirvo {

class IProgress;
class TLirvoObject;
class TQ6BinaryReader;
class TQ6BinaryWriter;

/// Which part of the part file's name GetFName answers.
enum class TPathName { pn_Full, pn_NE, pn_Name, pn_PN };

/// The class-level answers of a collection that are plain constants, given
/// once per class as static data. An empty text (or 0, false) keeps the
/// answer of the base class.
struct TCollectionInfo {
  /// The untranslated German display name (BezeichnungSource).
  std::string_view Bezeichnung{};
  /// The database table (DefTableName); empty: the display name.
  std::string_view TableName{};
  /// The part file's extension with its point (DefaultExt).
  std::string_view Ext{};
  /// The folder of the objects' pages in the HTML export (HtmlDirName).
  std::string_view HtmlDir{};
  int Bitmaps = 0;
  bool CanModifyLinks = false;
  /// The class tag of new objects (DefaultObjectTag).
  std::int16_t ObjectTag = kTagNone;
};

/// The most objects a collection's file holds: its count is a 16-bit number.
inline constexpr int kMaxCollectionObjects = 0x7FFF;

/// Base of the project collections (tag 21069).
///
/// Collection body of a part file (after the 256-byte header): Int16 the
/// collection tag, Int16 n, Int16 n, Int16 n div 2, n times the Int16 class
/// tag and the object's record, then the byte 0.
class TLirvoCollection : public TLirvoSimpleCollection {
  LIRVO_CLASS_NAME(TLirvoCollection)
  LIRVO_CLASS_TAG(kTagTLirvoCollection)

  TLirvoCollection();
  ~TLirvoCollection() override;

  // Class-level answers: the collection's TCollectionInfo, else the base's.

  std::string BezeichnungSource() const override;
  std::string DefTableName() const override;
  std::string DefaultExt() const override;
  std::string HtmlDirName() const override;
  int NumberBitmaps() const override;

  /// Changed since the last save.
  bool Modified() const { return FModified; }
  void SetModified(bool modified) { FModified = modified; }

  /// Splits a full path into the directory (with trailing separator) and the
  /// file name with extension.
  void SetFileName(const std::string& path);
  const std::string& DirName() const { return FDirName; }
  const std::string& FileName() const { return FFileName; }
  /// pn_Full: directory + base name + DefaultExt; pn_NE: base name +
  /// DefaultExt; pn_Name: the base name; pn_PN: directory + base name. The
  /// base name is the file name cut before the first occurrence of DefaultExt.
  std::string GetFName(TPathName part) const;

  /// The object at `index` as a model object; nullptr when it is another kind
  /// of object. ERangeError out of range. Borrowed.
  TLirvoObject* Object(int index) const;
  /// Takes ownership of `object` (not null), appends it and returns it: a
  /// silent store, for loading, copies in memory and the program's own items.
  TLirvoObject& AddObject(std::unique_ptr<TLirvoObject> object);
  /// An object a user or a client adds (made, copied, imported): appended as
  /// AddObject does and the collection marked changed, so that saving writes
  /// it and leaving asks for it. The counterpart of DeleteObject.
  TLirvoObject& AddAsChange(std::unique_ptr<TLirvoObject> object);
  /// Refuses one more object (EInvalidValue naming the limit) when the
  /// collection holds kMaxCollectionObjects already: its file could not hold
  /// it and every save would fail. Every road on which a user or a client
  /// adds an object asks first; a model built in memory (a benchmark's
  /// network) may grow beyond.
  void CheckRoomForAnother() const { CheckRoomFor(1); }
  /// Refuses `more` objects at once (EInvalidValue naming the limit, as
  /// CheckRoomForAnother) when they would take the collection beyond
  /// kMaxCollectionObjects: an import asks before it adds the first.
  void CheckRoomFor(int more) const;

  /// The active object of list windows and calculations; nullptr when none
  /// (also once it left the collection, however it left). Borrowed.
  TLirvoObject* ActObject() const { return FActObject; }
  /// Sets the active object (borrowed; an object of this collection or none).
  virtual void SetActObject(TLirvoObject* object);
  /// Whether users may re-point links of this collection's objects; false in the base.
  virtual bool CanModifyLinks() const;
  /// The class tag of new objects (MakeNewLirvoObject); none (0) in the base.
  virtual std::int16_t DefaultObjectTag() const;
  /// Clear on the objects in order until one answers false; true when all did.
  virtual bool ClearCollection();
  /// The first object of this collection that links to `object`; nullptr when
  /// none. Collections referred to from others extend the search. Borrowed.
  virtual TLirvoObject* WirdGebraucht(const TLirvoRootObject* object) const;
  /// Keeps the active object valid. An empty collection asks for a first
  /// object ("Die Liste '%s' ist leer, ..." then the new-name dialog); Cancel
  /// leaves the collection empty and the active object none. A missing active
  /// object becomes the first object, with the message "Kein aktuelles Objekt
  /// definiert, ..." unless `quiet`.
  virtual void CheckActObject(bool quiet);
  /// Imports objects from an Excel workbook; the base shows that it cannot.
  virtual void ImportFromExcel(const std::string& fileName);
  /// Update on every object; an exception is shown ("Updating data ") and ends the loop.
  virtual void Update();

  /// The object whose displayed name is `name`, else the first whose English
  /// name equals it exactly; nullptr when none. Borrowed.
  TLirvoRootObject* GetLirvoObjectByName(const std::string& name) const override;
  /// Change on every object the user may edit; an object with a replacement
  /// gets SetModified. The sum of the counts.
  int ChangeObjects(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  /// Asks for the names of a new object ("Neuer Name für ", language
  /// choosable, the system's default preselected) and creates it from the
  /// class registered under DefaultObjectTag; nullptr on Cancel, without such
  /// a class, or after a failure (shown with "Fehler bei Erstellung eines
  /// Objektes:"). The object is not added.
  [[nodiscard]] std::unique_ptr<TLirvoSimpleObject> MakeNewLirvoObject(int filter) override;

  /// True when no object of the collection links to `object`.
  bool CheckNoUse(const TLirvoRootObject* object) const;
  /// Removes `object` without freeing it and hands it over (nullptr when it
  /// is not in the collection): clears the active object when it is this
  /// one, sets Modified, then CheckActObject(quiet).
  [[nodiscard]] std::unique_ptr<TLirvoObject> DeleteObject(TLirvoObject* object);

  /// Writes the collection body and clears Modified; the progress item is the
  /// 1-based index of the object written. More than 32767 objects raise
  /// ERangeError after the tag.
  void Store(TQ6BinaryWriter& writer, IProgress* progress);
  /// Writes the collection body without touching Modified.
  void StoreBody(TQ6BinaryWriter& writer, IProgress* progress) const;
  /// Writes the part file GetProjectBaseName() + DefaultExt (asking before
  /// overwriting when `askOverwrite`) and clears Modified; true on success.
  /// False without a project. A failure while writing the body shows
  /// "Schreibfehler" with the cause, keeps Modified and leaves the previous
  /// file in place; a file that cannot be created and a refused overwrite
  /// (EAbort) pass to the caller.
  bool ExportCol(bool askOverwrite, IProgress* progress);
  /// Appends the objects of a collection body: a collection tag other than
  /// `expectedTag` (unless 0) shows "Falsche Daten" and appends nothing;
  /// objects of the source "VDEW" and objects already present (same GUID; in
  /// files up to version 222 same name) are dropped. The first object becomes
  /// active and Modified is set. Damaged data raise EQ6Error naming the file
  /// (a count larger than the objects present: "Unexpected end of file").
  void AppendFrom(TQ6BinaryReader& reader, std::int16_t expectedTag, IProgress* progress);
  /// AppendFrom of a file (DefaultExt appended unless the name contains it),
  /// the program busy meanwhile; a missing file shows "File <name> does not
  /// exist".
  void AppendFromFile(const std::string& fileName);
  /// Removes, pass after pass, the objects nothing in the collection links to
  /// (the active object and a last object stay), with a cancellable progress
  /// window "Aufräumen"; the program is busy meanwhile.
  void Aufraeumen();

 protected:
  /// A collection whose class-level answers come from `info` (static data of
  /// the subclass, borrowed for the collection's lifetime).
  explicit TLirvoCollection(const TCollectionInfo& info);
  /// Forgets the active object when it is the one that left.
  void ObjectRemoved(const TLirvoRootObject& object) override;

 private:
  const TCollectionInfo& FInfo;
  bool FModified = false;
  std::string FDirName;
  std::string FFileName;
  TLirvoObject* FActObject = nullptr;
};

/// The collection in `slot` of the current context; nullptr when none is loaded. Borrowed.
TLirvoCollection* ProjectCollection(TCollectionSlot slot);

/// Marks the collection `object` lives in modified when that collection
/// holds it; nothing for a copy or an object not yet added. Every change
/// notice of a model object goes through here, so that saving writes it.
void MarkHoldingCollectionModified(const TLirvoObject& object);

/// Puts a collection into a slot of the current context for its lifetime and
/// restores the previous content after (tests, temporary collections).
class TScopedProjectCollection {
 public:
  TScopedProjectCollection(TCollectionSlot slot, TLirvoCollection* collection);
  ~TScopedProjectCollection();
  TScopedProjectCollection(const TScopedProjectCollection&) = delete;
  TScopedProjectCollection& operator=(const TScopedProjectCollection&) = delete;

 private:
  TCollectionSlot FSlot;
  TLirvoCollection* FPrevious;
};

/// Registers the base model object (21068) and the base collection (21069).
void RegisterObjectModelClasses();

}  // namespace lirvo

#endif
