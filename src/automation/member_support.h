/// Small checks and conversions the members of the server share: the range
/// check of a numbered slot, the index check of a position, GUID texts of
/// objects that may be missing, and the lookup of an object by GUID or name.
#ifndef AUTOMATION_MEMBER_SUPPORT_H
#define AUTOMATION_MEMBER_SUPPORT_H

#include "core/guid.h"

#include <cstdint>
#include <string>

namespace lirvo {
class TLirvoList;
class TLirvoObject;
class TLirvoRootObject;
class TProzess;
}  // namespace lirvo

namespace lirvo::automation {

/// The run time's range check of a numbered slot: ERangeError naming `what`.
void CheckRange(std::int32_t value, std::int32_t low, std::int32_t high, const char* what);
/// The list index check of a position in a collection of `count` objects:
/// EListIndexError naming `what`.
void CheckPosition(std::int32_t position, int count, const char* what);
/// `text` without blanks, tabs and line ends at either end.
std::string Trim(const std::string& text);
/// The GUID of `object` as text; the null GUID's text for nullptr.
std::string GUIDText(const TLirvoRootObject* object);
/// The position in `list` of the object a client names: a text beginning
/// (after trimming) with "{" is a GUID (EConvertError when malformed), any
/// other the name, compared untrimmed. -1 when none is found or there is no
/// list; ERangeError for a text that is empty once trimmed.
std::int32_t PositionOfText(const TLirvoList* list, const std::string& text, const char* what);

/// The process whose GUID the text (trimmed) gives among the project's
/// processes; nullptr when none has it. EConvertError for a malformed text.
TProzess* ProcessByGUIDText(const std::string& text);
/// The same among the project's products.
TLirvoObject* ProductByGUIDText(const std::string& text);

}  // namespace lirvo::automation

#endif
