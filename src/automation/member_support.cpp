#include "automation/member_support.h"

#include "automation/lirvo_server.h"
#include "core/errors.h"
#include "core/lirvo_list.h"
#include "core/lirvo_object.h"
#include "core/root_object.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "refdata/product_collection.h"

namespace lirvo::automation {

void CheckRange(std::int32_t value, std::int32_t low, std::int32_t high, const char* what) {
  if (value < low || value > high)
    throw ERangeError(std::string(what) + ": " + std::to_string(value) + " outside " + std::to_string(low) + ".." +
                      std::to_string(high));
}

void CheckPosition(std::int32_t position, int count, const char* what) {
  if (position < 0 || position >= count)
    throw EListIndexError(std::string(what) + ": list index " + std::to_string(position) + " out of bounds (" +
                          std::to_string(count) + ")");
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string GUIDText(const TLirvoRootObject* object) { return GUIDToString(object ? object->GetGUID() : NullGUID); }

std::int32_t PositionOfText(const TLirvoList* list, const std::string& text, const char* what) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) throw ERangeError(std::string(what) + ": empty text");
  const TLirvoRootObject* found = nullptr;
  if (trimmed.front() == '{') {
    const TGUID guid = StringToGUID(trimmed);
    if (list) found = list->GetLirvoObjectByGUID(guid);
  } else if (list) {
    found = list->GetLirvoObjectByName(text);
  }
  return found ? list->IndexOf(found) : -1;
}

TProzess* ProcessByGUIDText(const std::string& text) {
  const TGUID guid = StringToGUID(Trim(text));
  const TProcessCollection* processes = ProjectProcesses();
  return processes ? AsProzess(processes->GetLirvoObjectByGUID(guid)) : nullptr;
}

TLirvoObject* ProductByGUIDText(const std::string& text) {
  const TGUID guid = StringToGUID(Trim(text));
  const TProductCollection* products = ProjectProducts();
  return products ? dynamic_cast<TLirvoObject*>(products->GetLirvoObjectByGUID(guid)) : nullptr;
}

}  // namespace lirvo::automation
