/*
 * Moves tagged objects, whole collections and link references between a binary stream and the
 * model. A tag read from the stream selects the registered class, whose instance then loads its
 * own record; writing mirrors this with the tag first and the record after it. Collections repeat
 * the object step once per counted entry, and failures inside an entry are reported with its
 * position. Reads are followed by an end-of-data check before their values are acted on, so a
 * truncated file is reported as such and not as a strange tag or count.
 */
#include "core/collection_reader.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_cast.h"
#include "core/class_registry.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/owning_cast.h"
#include "core/ui_services.h"

#include <new>

namespace lirvo {

void RaiseUnexpectedEnd(const TQ6BinaryReader& reader) {
  // The text names the file already.
  throw EDamagedFileError({}, "Unexpected end of file '" + reader.FileName() + "'");
}

void CheckNotPastEnd(const TQ6BinaryReader& reader) {
  if (reader.ReadPastEnd()) RaiseUnexpectedEnd(reader);
}

int ReadCount(TQ6BinaryReader& reader, const char* what) {
  const std::int16_t count = reader.ReadInt16();
  // Checked before the range, so that a count cut off by the end of the file is not reported as
  // out of range.
  CheckNotPastEnd(reader);
  if (count < 0) throw EQ6Error(reader.SourceName() + ": " + what + " " + std::to_string(count) + " out of range");
  return count;
}

std::unique_ptr<TLirvoRootObject> ReadNumberedObject(TQ6BinaryReader& reader, int index) {
  // The two rethrows stand before the general handler so that EAbort and memory exhaustion leave
  // unchanged instead of being reported as a damaged record.
  try {
    return ReadObject(reader);
  } catch (const EAbort&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    // Whatever a record's reader found wrong, the cause is the damaged record.
    const std::string source = reader.SourceName();
    // Positions are shown from 1: a failure at index 0 reads "object 1".
    throw EDamagedFileError(source, "object " + std::to_string(index + 1) + ": " +
                                        EDamagedFileError::Cause(source, e.what()));
  }
}

std::unique_ptr<TLirvoCollection> ReadCollection(TQ6BinaryReader& reader, IProgress* progress) {
  const std::int16_t tag = reader.ReadInt16();
  CheckNotPastEnd(reader);
  std::unique_ptr<TLirvoCollection> result = OwningCastOrNull<TLirvoCollection>(CollectionClasses().Create(tag));
  if (!result)
    throw EDamagedFileError(reader.SourceName(), "Collection (" + std::to_string(tag - kTagBase) + ") not registered");

  const int count = ReadCount(reader, "object count");
  // Progress is optional; a null pointer only skips the messages.
  if (progress) {
    progress->SetMessage(result->Bezeichnung(), true);
    progress->SetMaxCounter(count);
  }
  // Two words without use here, read only to bring the reader to the first object's tag;
  // WriteCollection fills them with zeros.
  reader.ReadInt16();
  reader.ReadInt16();
  result->SetFileName(reader.FileName());
  for (int i = 0; i < count; ++i) {
    if (progress) progress->SetItem(i);
    std::unique_ptr<TLirvoRootObject> object = ReadNumberedObject(reader, i);
    // ReadObject answers null for the empty tag, which is valid for a single object but not for an
    // entry of a collection.
    if (!object) throw EDamagedFileError(reader.SourceName(), "object " + std::to_string(i + 1) + " is missing");
    // The collection owns each object from here on, so an exception at a later entry frees those
    // already read along with it.
    result->Add(std::move(object));
  }
  return result;
}

void RaiseWrongCollectionClass(const TQ6BinaryReader& reader, const TLirvoCollection& read, std::string_view what) {
  throw EQ6Error(reader.SourceName() + ": no " + std::string(what) + " (class " + std::string(read.ClassName()) + ")");
}

void RaiseWrongObjectClass(const TQ6BinaryReader& reader, const TLirvoCollection& read, int index,
                           std::string_view what) {
  // Dereferences the object at `index`, so that slot must be filled; ReadCollection ensures this
  // by rejecting empty entries.
  throw EQ6Error(reader.SourceName() + ", object " + std::to_string(index + 1) + ": no " + std::string(what) +
                 " (class " + std::string(read.GetObject(index)->ClassName()) + ")");
}

std::unique_ptr<TLirvoRootObject> ReadObject(TQ6BinaryReader& reader) {
  const std::int16_t tag = reader.ReadInt16();
  CheckNotPastEnd(reader);
  if (tag == kTagNone) return nullptr;
  std::unique_ptr<TLirvoRootObject> object = ObjectClasses().Create(tag);
  if (!object) {
    // Past the end an unknown tag is no class at all but the file ending early.
    if (reader.Remaining() == 0) RaiseUnexpectedEnd(reader);
    throw EDamagedFileError(reader.SourceName(), "Object-Class (" + std::to_string(tag - kTagBase) + ") not registered");
  }
  // A borrowed view for loading; `object` keeps the ownership and frees the instance if a later
  // step throws.
  auto* simple = ClassCast<TLirvoSimpleObject>(object.get());
  if (!simple) throw EQ6InternalError("Object-Class (" + std::to_string(tag - kTagBase) + ") has no record reader");
  simple->Load(reader);
  // Must precede FinishLoading, so that finishing does not run on a record that was cut short.
  CheckNotPastEnd(reader);
  simple->FinishLoading();
  return object;
}

void WriteObject(const TLirvoRootObject* object, TQ6BinaryWriter& writer) {
  if (!object) {
    writer.WriteTag();
    return;
  }
  const std::int16_t tag = object->RegID();
  // Tested before anything is written: this tag stands for "no object", and a record following it
  // would be misread as the next data.
  if (tag == kTagNone) throw EQ6InternalError("unknown object class");
  writer.WriteInt16(tag);
  object->Store(writer);
}

void WriteCollection(const TLirvoCollection* collection, TQ6BinaryWriter& writer) {
  if (!collection) {
    writer.WriteTag();
    return;
  }
  writer.WriteInt16(collection->RegID());
  // The count is stored as an Int16 and ReadCount rejects negative values; 32768 would wrap to
  // -32768 in the cast below.
  if (collection->Count() > kMaxCollectionObjects)
    throw ERangeError(collection->Bezeichnung() + ": " + std::to_string(collection->Count()) + " objects");
  writer.WriteInt16(static_cast<std::int16_t>(collection->Count()));
  writer.WriteInt16(0);
  writer.WriteInt16(0);
  for (const auto& item : collection->Items()) WriteObject(item.get(), writer);
}

TLinkRef ReadLinkTarget(TQ6BinaryReader& reader) {
  TLinkRef ref;
  // Version 222 still holds a name, 223 a GUID. Only one field gets filled, and the other keeps
  // its empty default.
  if (reader.Version() > 222) {
    ref.GUID = reader.ReadGUID();
  } else {
    ref.Name = reader.ReadShortString();
  }
  return ref;
}

void ApplyLinkRef(TLirvoLink& link, const TLinkRef& ref, bool allowZero) {
  // A GUID takes precedence; the name serves only when there is none.
  if (ref.GUID.IsNull()) {
    link.SetName(ref.Name);
  } else {
    link.SetGUID(ref.GUID);
  }
  link.SetAllowZero(allowZero);
}

void ReadLinkRef(std::unique_ptr<TLirvoLink>& link, TQ6BinaryReader& reader, bool allowZero) {
  ReadLinkRefAs(link, reader, allowZero);
  // An empty reference has reset the link to null, so there may be nothing to assign the
  // collection to.
  if (link) link->SetPCollection(TCollectionSlot::Categories);
}

void WriteLinkRef(const TLirvoLink* link, TQ6BinaryWriter& writer) {
  if (!link) {
    // Read back as a GUID, this gives an empty TLinkRef, for which ReadLinkRefAs clears the
    // owner's field.
    writer.WriteGUID(NullGUID);
    return;
  }
  link->Store(writer);
}

}  // namespace lirvo
