/// Test helpers for the reference-data records: the start of a model object's
/// record (simple record and object record) as files of older versions hold it.
#ifndef TESTS_REFDATA_OBJECT_RECORDS_H
#define TESTS_REFDATA_OBJECT_RECORDS_H

#include "../core/model_test_support.h"
#include "core/binary_writer.h"
#include "core/guid.h"

#include <optional>
#include <string>

namespace lirvo::recordtest {

/// Writes a link as a file of `version` holds it: the target's GUID, or up to
/// version 222 the target's name (an empty link: the null GUID or "").
inline void WriteOldLinkRef(TQ6BinaryWriter& w, int version, const TGUID& guid = NullGUID,
                            const std::string& name = {}) {
  if (version > 222)
    w.WriteGUID(guid);
  else
    w.WriteShortString(name);
}

/// What the old-layout writer puts into the model object part.
struct TOldObject {
  TGUID GUID;
  std::string DomName = "Altprodukt";
  std::string EngName = "Old product";
  std::string CommentDom = "Kommentar";
  std::optional<std::string> CommentEng;  ///< none: the domestic comment
  TGUID Owner{0x0DE0DE00, 1, 2, {}};      ///< from version 226
  TGUID Source{0x50C0, 1, 1, {}};         ///< from version 229
  std::string SourceName = "Quelle";      ///< 212..228
};

/// Writes the simple and object record of a model object as a file of
/// `version` holds it (no references; quality 2, last change 40000, locale
/// 1031, reviewer null, status 0).
inline void WriteObjectRecordAt(TQ6BinaryWriter& w, int version, const TOldObject& o) {
  if (version >= 230) {
    w.WriteGUID(o.GUID);
    w.WriteWideString(o.EngName);
    w.WriteWideString(o.DomName);
  } else if (version >= 223) {
    w.WriteGUID(o.GUID);
    w.WriteShortString(o.EngName);
    w.WriteShortString(o.DomName);
  } else {
    w.WriteShortString(o.DomName);
  }
  if (version <= 201)
    w.WriteShortString(o.CommentDom);
  else
    w.WriteAnsiString(o.CommentDom);
  if (version >= 223) w.WriteAnsiString(o.CommentEng.value_or(o.CommentDom));
  w.WriteBoolean(false);  // no system data
  if (version >= 216) w.WriteInt32(0);
  if (version >= 226) w.WriteGUID(o.Owner);
  if (version >= 202 && version <= 211) {
    for (int i = 0; i < 3; ++i) w.WriteShortString("");
    w.WriteWideString("");  // extra comment
  } else if (version >= 212) {
    if (version > 229) w.WriteWord(0);
    const int refs = version > 229 ? 0 : 3;
    for (int i = 0; i < refs; ++i) WriteOldLinkRef(w, version);
    if (version >= 229)
      w.WriteGUID(o.Source);
    else
      w.WriteShortString(o.SourceName);
  }
  if (version >= 202) w.WriteByte(2);  // quality
  if (version >= 221) w.WriteDouble(40000.0);
  if (version >= 222) w.WriteWord(1031);
  if (version >= 230) w.WriteGUID(NullGUID);  // reviewer
  if (version >= 232) w.WriteByte(0);         // review status
}

/// The simple record and object record of a model object named `name` with the
/// comment `comment`, laid out as files of `version` hold them (212 and later):
/// owned by `guid`, source "Lit" (by name before 229, else none).
inline std::string OldObjectRecord(int version, const std::string& name, const TGUID& guid,
                                   const std::string& comment = {}) {
  TQ6MemoryBinaryWriter w;
  WriteObjectRecordAt(w, version, {guid, name, name, comment, std::nullopt, guid, NullGUID, "Lit"});
  return w.Data();
}

}  // namespace lirvo::recordtest

#endif
