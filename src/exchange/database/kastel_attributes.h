/// The attribute rows a process gives the Kastel table "ProcessAttributes":
/// named texts and numbers (with their unit) that describe the plant.
#ifndef EXCHANGE_DATABASE_KASTEL_ATTRIBUTES_H
#define EXCHANGE_DATABASE_KASTEL_ATTRIBUTES_H

#include <optional>
#include <string>
#include <vector>

namespace lirvo {

class TProzess;

/// One attribute: a text, or a number written as text with its unit.
struct TKastelAttribute {
  std::string Name;
  std::optional<std::string> Attribute;  ///< the text of a text attribute
  std::optional<std::string> Value;      ///< the number of a number attribute
  std::optional<std::string> Unit;       ///< the unit of a number attribute
};

/// The attributes of `process` in their order: a text only when it is not
/// empty, a number only when it is not exactly 0 (a number that is no
/// number is listed). Processes that are no real processes have none.
std::vector<TKastelAttribute> KastelAttributes(TProzess& process);

}  // namespace lirvo

#endif
