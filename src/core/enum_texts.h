/// Display texts of the shared enumerations (allocation, review status, data
/// quality) and of Boolean values, translated into the user-interface language.
#ifndef CORE_ENUM_TEXTS_H
#define CORE_ENUM_TEXTS_H

#include "core/enums.h"

#include <string>

namespace lirvo {

/// The short description of an allocation kind ("Allokation nach Masse").
/// A value outside the enumeration gives "Error in function AllocationDescription".
std::string AllocationDescription(TAllocation allocation);
/// The hint text of an allocation kind; for most kinds the description itself.
/// A value outside the enumeration gives "Error in function AllocationHint".
std::string AllocationHint(TAllocation allocation);
/// The text of a review status ("Review abgeschlossen"); empty for a value outside the enumeration.
std::string ReviewStatusText(TReviewStatus status);
/// The text of a data quality; every value without its own text (dqProvisional
/// and values outside the enumeration) reads "vorläufig (nicht fertig)".
std::string DataQualityText(TDataQuality quality);
/// "ja" or "nein".
std::string YesNoText(bool value);
/// The digit '1' or '0'.
char BoolToDigit(bool value);

}  // namespace lirvo

#endif
