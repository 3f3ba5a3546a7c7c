#include "core/demand_errors.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

namespace lirvo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DemandErrors, NumbersHaveSixDigitsAndAPointWhateverTheLocale) {
  struct TCase {
    double Value;
    const char* Text;
  };
  const TCase cases[] = {
      {1.5, "1.5"},      {-0.25, "-0.25"}, {123456789, "1.23457e+08"}, {1e20, "1e+20"}, {1e-7, "1e-07"},
      {100000, "100000"}, {0, "0"},       {kNaN, "nan"},               {kInf, "inf"}, {-kInf, "-inf"},
  };
  // A German numeric locale, where the machine has one, must not turn the point into a comma.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(DemandNumberText(c.Value), c.Text);
  }
  if (german) std::setlocale(LC_NUMERIC, before.c_str());
}

TEST(DemandErrors, TheMessageNamesTheProcessAndTheNumbersInTheirPlaces) {
  struct TCase {
    EQ6Error Error;
    const char* Message;
  };
  const TCase cases[] = {
      {NonFiniteDemandError("the demand %g for process '%s' is not a finite number", "Kessel", {kNaN}),
       "Q6: Demand push stopped: the demand nan for process 'Kessel' is not a finite number"},
      {NonFiniteDemandError("process '%s' passes %g through its residue line with amount %g, which is not a finite "
                            "number",
                            "Werk", {2.5, -kInf}),
       "Q6: Demand push stopped: process 'Werk' passes 2.5 through its residue line with amount -inf, which is "
       "not a finite number"},
      {NonFiniteDemandError("the throughput of process '%s' is not a finite number", "100% Wind"),
       "Q6: Demand push stopped: the throughput of process '100% Wind' is not a finite number"},
      // A placeholder without a value, and a lone percent sign, stay as they are.
      {NonFiniteDemandError("%g of %s at 5%", "A"), "Q6: Demand push stopped: %g of A at 5%"},
  };
  for (const TCase& c : cases) EXPECT_EQ(std::string(c.Error.what()), c.Message);
}

}  // namespace
}  // namespace lirvo
