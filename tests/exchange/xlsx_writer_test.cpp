// The column names of workbook addresses.
#include "exchange/workbook/xlsx_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace lirvo {
namespace {

// Letters stand for digits 1 to 26 in base 26, so XFD is 24*676 + 6*26 + 4 = 16384.
TEST(ExcelColumnName, CountsLettersWithoutZero) {
  // The pairs straddle each change of length (26 and 27, 702 and 703); a column outside 1 to 16384
  // gives an empty name.
  const std::pair<int, const char*> cases[] = {{1, "A"},     {26, "Z"},     {27, "AA"}, {28, "AB"},
                                               {52, "AZ"},   {53, "BA"},    {702, "ZZ"}, {703, "AAA"},
                                               {16384, "XFD"}, {0, ""},     {-1, ""},   {16385, ""}};
  for (const auto& [column, name] : cases) EXPECT_EQ(ExcelColumnName(column), std::string(name)) << column;
}


}  // namespace
}  // namespace lirvo
