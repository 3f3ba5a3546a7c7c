// Comparing a copied model object with its original: the record with the
// parts a copy may change (identity, names, owner, change date, system flag
// and colour) taken from another object.
#ifndef TESTS_UI_VIEWS_RECORD_LIKE_H
#define TESTS_UI_VIEWS_RECORD_LIKE_H

#include "core/binary_writer.h"
#include "core/lirvo_object.h"

#include <string>

namespace lirvo::copytest {

/// The record of `object` with its GUID, names, owner, change date, system
/// flag and colour written as those of `like`; `object` is left as it was.
inline std::string RecordLike(TLirvoObject& object, const TLirvoObject& like) {
  const TGUID guid = object.GetGUID();
  const std::string dom = object.DomName(), eng = object.EngName();
  const TGUID owner = object.OwnerGUID();
  const TDateTime changed = object.GetLastModified();
  const bool system = object.SystemDaten();
  const TColor colour = object.GetColor();
  object.SetGUID(like.GetGUID());
  object.SetNames(like.DomName(), like.EngName(), object.Locale());
  object.SetOwnerGUID(like.OwnerGUID());
  object.SetLastModified(like.GetLastModified());
  object.SetProtected(like.SystemDaten(), like.GetColor());
  TQ6MemoryBinaryWriter writer;
  object.Store(writer);
  object.SetGUID(guid);
  object.SetNames(dom, eng, object.Locale());
  object.SetOwnerGUID(owner);
  object.SetLastModified(changed);
  object.SetProtected(system, colour);
  return writer.Data();
}

}  // namespace lirvo::copytest

#endif
