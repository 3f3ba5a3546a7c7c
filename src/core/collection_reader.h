/// Reading and writing tagged objects, embedded collections and link
/// references: the routines between the binary reader and the class records.
#ifndef CORE_COLLECTION_READER_H
#define CORE_COLLECTION_READER_H

#include "core/class_cast.h"
#include "core/guid.h"
#include "core/lirvo_link.h"
#include "core/owning_cast.h"

#include <memory>
#include <string>
#include <string_view>

namespace lirvo {

class IProgress;
class TLirvoCollection;
class TLirvoRootObject;
class TQ6BinaryReader;
class TQ6BinaryWriter;

/// Reads a collection body (tag, count, two ignored words, tagged objects;
/// the end byte is not read) into a new collection of the class registered
/// under its tag, whose FileName becomes the reader's file name. An unknown
/// collection tag raises EQ6InternalError "Collection (N) not registered" (N =
/// tag - 21068); a negative count EQ6Error naming the file; an empty object
/// slot EQ6InternalError "q6 file reading error"; data that end early
/// "Unexpected end of file '<file>'". The active object is not checked.
[[nodiscard]] std::unique_ptr<TLirvoCollection> ReadCollection(TQ6BinaryReader& reader, IProgress* progress);

/// Raise EQ6Error "<file>: no <what> (class <class read>)" for a collection
/// of another class than expected, and "<file>, object <index + 1>: no <what>
/// (class <class read>)" for an object of another class.
[[noreturn]] void RaiseWrongCollectionClass(const TQ6BinaryReader& reader, const TLirvoCollection& read,
                                            std::string_view what);
[[noreturn]] void RaiseWrongObjectClass(const TQ6BinaryReader& reader, const TLirvoCollection& read, int index,
                                        std::string_view what);

/// Reads a collection (ReadCollection) that must be a TCollection holding
/// only TObject objects; `collectionWhat` and `objectWhat` name them in the
/// errors of RaiseWrongCollectionClass and RaiseWrongObjectClass. The caller
/// owns the collection (its active object is not checked).
template <typename TCollection, typename TObject>
[[nodiscard]] std::unique_ptr<TCollection> ReadCollectionOf(TQ6BinaryReader& reader, IProgress* progress,
                                                            std::string_view collectionWhat,
                                                            std::string_view objectWhat) {
  std::unique_ptr<TLirvoCollection> read = ReadCollection(reader, progress);
  const auto* collection = dynamic_cast<const TCollection*>(read.get());
  if (!collection) RaiseWrongCollectionClass(reader, *read, collectionWhat);
  // Thousands of objects of a handful of classes: the class tree is asked once per class.
  for (int i = 0; i < collection->Count(); ++i)
    if (!ClassCast<TObject>(collection->GetObject(i))) RaiseWrongObjectClass(reader, *read, i, objectWhat);
  return OwningCast<TCollection>(std::move(read), "ReadCollectionOf");
}

/// Reads one tagged object: Int16 0 gives nullptr; otherwise a new object of
/// the class registered under the tag, loaded and finished. An unknown tag
/// raises EDamagedFileError "Object-Class (N) not registered" (N = tag - 21068);
/// a record or tag that runs past the end of the data raises EDamagedFileError
/// "Unexpected end of file '<file>'". The caller owns the object.
[[nodiscard]] std::unique_ptr<TLirvoRootObject> ReadObject(TQ6BinaryReader& reader);
/// ReadObject for the object at `index` (from 0) of a collection: any failure
/// of its record (EAbort and memory exhaustion aside) comes out as
/// EDamagedFileError naming the source and "object <index + 1>".
[[nodiscard]] std::unique_ptr<TLirvoRootObject> ReadNumberedObject(TQ6BinaryReader& reader, int index);

/// Writes an embedded collection: Int16 0 for none; otherwise its tag, the
/// object count, 0, 0 and every object with WriteObject (no end byte). More
/// than 32767 objects raise ERangeError.
void WriteCollection(const TLirvoCollection* collection, TQ6BinaryWriter& writer);
/// Writes Int16 0 for none; otherwise the object's tag and its record. An
/// object whose class has no tag raises EQ6InternalError "unknown object class".
void WriteObject(const TLirvoRootObject* object, TQ6BinaryWriter& writer);

/// Raises EQ6Error "Unexpected end of file '<file>'" for the reader's file.
[[noreturn]] void RaiseUnexpectedEnd(const TQ6BinaryReader& reader);
/// Raises the end-of-file error when a read of `reader` went past the end.
void CheckNotPastEnd(const TQ6BinaryReader& reader);
/// Reads an Int16 count; a negative one raises EQ6Error naming the file, `what` and the value.
int ReadCount(TQ6BinaryReader& reader, const char* what);

/// The target of a link reference as read: a GUID (files above version 222)
/// or a name (older files).
struct TLinkRef {
  TGUID GUID;
  std::string Name;
  bool IsEmpty() const { return GUID.IsNull() && Name.empty(); }
};
/// Reads a link reference by reader.Version(): a GUID, or up to version 222 a
/// short string with the target's name.
TLinkRef ReadLinkTarget(TQ6BinaryReader& reader);
/// Gives `link` the target read and `allowZero`.
void ApplyLinkRef(TLirvoLink& link, const TLinkRef& ref, bool allowZero);

/// Reads a link reference into the owner's field: an empty reference frees the
/// link and leaves the field empty; otherwise the existing link is reused or
/// a new TLink created, and gets the target and `allowZero`.
template <typename TLink>
void ReadLinkRefAs(std::unique_ptr<TLink>& link, TQ6BinaryReader& reader, bool allowZero) {
  const TLinkRef ref = ReadLinkTarget(reader);
  if (ref.IsEmpty()) {
    link.reset();
    return;
  }
  if (!link) link = std::make_unique<TLink>();
  ApplyLinkRef(*link, ref, allowZero);
}

/// ReadLinkRefAs into a plain link that resolves in the categories collection.
void ReadLinkRef(std::unique_ptr<TLirvoLink>& link, TQ6BinaryReader& reader, bool allowZero);
/// The link's record (its Store); the null GUID for none.
void WriteLinkRef(const TLirvoLink* link, TQ6BinaryWriter& writer);

}  // namespace lirvo

#endif
