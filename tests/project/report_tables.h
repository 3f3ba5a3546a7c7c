// Reading back the tables of the program's HTML reports: the cells of every
// row as plain text, and the numbers the cells show in engineering notation
// ("1.23450*10<sup>3</sup>"), so that tests assert on what the user sees.
#ifndef TESTS_PROJECT_REPORT_TABLES_H
#define TESTS_PROJECT_REPORT_TABLES_H

#include "core/text_encoding.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace lirvo::reporttest {

/// The text of HTML character references: &amp; &lt; &gt; &quot; &nbsp; (a
/// blank) and numeric references become the characters they stand for.
inline std::string DecodeEntities(const std::string& html) {
  std::string out;
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html[i] != '&') {
      out += html[i];
      continue;
    }
    const std::size_t end = html.find(';', i);
    if (end == std::string::npos) {
      out += html.substr(i);
      break;
    }
    const std::string name = html.substr(i + 1, end - i - 1);
    if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "quot") out += '"';
    else if (name == "nbsp") out += ' ';
    else if (!name.empty() && name[0] == '#') AppendUtf8(out, static_cast<char32_t>(std::stoul(name.substr(1))));
    else out += "&" + name + ";";
    i = end;
  }
  return out;
}

/// One cell: its markup as written and its plain text.
struct TCell {
  std::string Html;
  std::string Text;  ///< tags removed, references decoded, blanks at the ends trimmed
};

using TRow = std::vector<TCell>;

/// The rows of every table in `html`, in document order.
inline std::vector<TRow> TableRows(const std::string& html) {
  std::vector<TRow> rows;
  static const std::regex kRow(R"(<tr>([\s\S]*?)</tr>)");
  static const std::regex kCell(R"(<td[^>]*>([\s\S]*?)</td>)");
  static const std::regex kTag(R"(<[^>]*>)");
  for (auto r = std::sregex_iterator(html.begin(), html.end(), kRow); r != std::sregex_iterator(); ++r) {
    TRow row;
    const std::string inner = (*r)[1];
    for (auto c = std::sregex_iterator(inner.begin(), inner.end(), kCell); c != std::sregex_iterator(); ++c) {
      TCell cell;
      cell.Html = (*c)[1];
      std::string text = DecodeEntities(std::regex_replace(cell.Html, kTag, ""));
      const std::size_t first = text.find_first_not_of(' ');
      const std::size_t last = text.find_last_not_of(' ');
      cell.Text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
      row.push_back(std::move(cell));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

/// The number a cell shows ("-1.5*10<sup>-3</sup>", "12.3000", "Nan"), read
/// with either decimal separator; nothing when the cell shows no number.
inline std::optional<double> CellNumber(const TCell& cell) {
  static const std::regex kEng(R"(^\s*(-?[0-9]+(?:[.,][0-9]*)?)(?:\*10<sup>(-?[0-9]+)</sup>)?\s*$)");
  if (cell.Html == "Nan") return std::nan("");
  std::smatch m;
  if (!std::regex_match(cell.Html, m, kEng)) return std::nullopt;
  std::string mantissa = m[1];
  for (char& c : mantissa)
    if (c == ',') c = '.';
  const int exponent = m[2].matched ? std::stoi(m[2]) : 0;
  double value = 0;
  std::from_chars(mantissa.data(), mantissa.data() + mantissa.size(), value);  // whatever the C locale
  return value * std::pow(10.0, exponent);
}

}  // namespace lirvo::reporttest

#endif
