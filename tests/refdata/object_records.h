/// Test helpers for the reference-data records: the start of a model object's
/// record (simple record and object record) as files of older versions hold it.
#ifndef TESTS_REFDATA_OBJECT_RECORDS_H
#define TESTS_REFDATA_OBJECT_RECORDS_H

#include "../core/model_test_support.h"
#include "core/binary_writer.h"
#include "core/guid.h"

#include <string>

namespace lirvo::test {

/// The simple record and object record of a model object named `name` with the
/// domestic comment `comment`, laid out as files of `version` hold them (212
/// and later): no references, source "Lit" (by name before 229, else none),
/// quality 2, last change 40000, locale 1031, reviewer null, status 0.
inline std::string OldObjectRecord(int version, const std::string& name, const TGUID& guid,
                                   const std::string& comment = {}) {
  TQ6MemoryBinaryWriter w;
  if (version >= 230) {
    w.WriteGUID(guid);
    w.WriteWideString(name);
    w.WriteWideString(name);
  } else if (version >= 223) {
    w.WriteGUID(guid);
    w.WriteShortString(name);
    w.WriteShortString(name);
  } else {
    w.WriteShortString(name);
  }
  w.WriteAnsiString(comment);
  if (version >= 223) w.WriteAnsiString(comment);
  w.WriteBoolean(false);                  // system data
  if (version >= 216) w.WriteInt32(0);    // colour
  if (version > 225) w.WriteGUID(guid);   // owner
  if (version > 229) {
    w.WriteWord(0);                       // no references
  } else {
    for (int i = 0; i < 3; ++i) {         // three empty reference slots
      if (version > 222) w.WriteGUID(NullGUID);
      else w.WriteShortString("");
    }
  }
  if (version >= 229) w.WriteGUID(NullGUID);  // source link
  else w.WriteShortString("Lit");
  w.WriteByte(2);                             // quality
  if (version >= 221) w.WriteDouble(40000);
  if (version >= 222) w.WriteWord(1031);
  if (version >= 230) w.WriteGUID(NullGUID);  // reviewer
  if (version >= 232) w.WriteByte(0);         // review status
  return w.Data();
}

}  // namespace lirvo::test

#endif
