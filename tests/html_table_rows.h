// The rows of the tables in an HTML page the model wrote, for tests that
// check what a report shows.
#ifndef TESTS_HTML_TABLE_ROWS_H
#define TESTS_HTML_TABLE_ROWS_H

#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace lirvo::test {

/// The cells of each table row, tags stripped, by the row's first cell; a
/// later row with the same first cell replaces an earlier one.
inline std::map<std::string, std::vector<std::string>> Rows(const std::string& html) {
  std::map<std::string, std::vector<std::string>> rows;
  static const std::regex row("<tr[^>]*>([\\s\\S]*?)</tr>");
  static const std::regex cell("<td[^>]*>([\\s\\S]*?)</td>");
  static const std::regex tag("<[^>]*>");
  for (std::sregex_iterator r(html.begin(), html.end(), row), end; r != end; ++r) {
    const std::string inner = (*r)[1];
    std::vector<std::string> cells;
    for (std::sregex_iterator c(inner.begin(), inner.end(), cell); c != end; ++c)
      cells.push_back(std::regex_replace(std::string((*c)[1]), tag, ""));
    if (!cells.empty()) rows[cells[0]] = cells;
  }
  return rows;
}

/// The number in a cell, also in the exported form's engineering notation
/// ("750*10<sup>-3</sup>", which reads "750*10-3" once the tags are gone).
inline double CellNumber(const std::string& text) {
  char* end = nullptr;
  const double mantissa = std::strtod(text.c_str(), &end);
  const std::string rest(end);
  if (rest.rfind("*10", 0) != 0) return mantissa;
  return mantissa * std::pow(10.0, std::strtol(rest.c_str() + 3, nullptr, 10));
}

}  // namespace lirvo::test

#endif
