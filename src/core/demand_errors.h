/// The error that stops the demand push at a quantity that is no finite
/// number, with one way of writing the numbers it names.
#ifndef CORE_DEMAND_ERRORS_H
#define CORE_DEMAND_ERRORS_H

#include "core/errors.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace lirvo {

/// A quantity as the push's errors write it: six significant digits, point as
/// decimal separator whatever the locale ("1.5", "1.23457e+08", "nan", "-inf").
std::string DemandNumberText(double value);

/// EQ6Error "Nachfrageweitergabe angehalten: " + `text`, both translated into
/// the user-interface language; in the text "%s" stands for `process` and each
/// "%g" for the next of `values` (DemandNumberText); a "%g" without a value is
/// left as it is. `text` is a German message id.
[[nodiscard]] EQ6Error NonFiniteDemandError(std::string_view text, std::string_view process,
                                            std::initializer_list<double> values = {});

}  // namespace lirvo

#endif
