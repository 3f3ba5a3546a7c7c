/*
 * Finds the references to other workbooks inside a formula's text and builds the prefixes that
 * stand for them, both as the user sees them and as the file numbers them. FindBookRefs walks the
 * formula once, left to right, and gives for each reference its names and the half-open range of
 * its prefix, the '!' included. SingleCellAfter uses that range to read the address behind it, so
 * it needs the very formula the reference was found in. The functions share no state and work on
 * the text alone, without looking at a workbook.
 */
#include "exchange/workbook/workbook_refs.h"

#include <cctype>
#include <charconv>

namespace lirvo {

namespace {

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

/// Index just past the string literal or quoted name starting at `at` (its
/// closing quote included; a doubled quote stays inside), and its content.
std::pair<std::size_t, std::string> Quoted(std::string_view text, std::size_t at) {
  const char quote = text[at];
  std::string content;
  std::size_t i = at + 1;
  while (i < text.size()) {
    if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        content += quote;
        i += 2;
        continue;
      }
      return {i + 1, content};
    }
    content += text[i++];
  }
  // Without a closing quote everything to the end counts as content, which also ends the scan in
  // FindBookRefs.
  return {i, content};
}

/// Splits "<folder>[<file>]<sheet>" at the last ']' and the last '[' before it.
std::optional<TBookRef> SplitBookName(std::string_view name) {
  // Searching from the back lets the folder hold brackets itself: `/a[1]/[B.xlsx]en` gives folder
  // `/a[1]/`, file `B.xlsx` and sheet `en`.
  const std::size_t close = name.rfind(']');
  if (close == std::string_view::npos || close == 0) return std::nullopt;
  const std::size_t open = name.rfind('[', close - 1);
  if (open == std::string_view::npos) return std::nullopt;
  TBookRef ref;
  ref.Folder = name.substr(0, open);
  ref.File = name.substr(open + 1, close - open - 1);
  ref.Sheet = name.substr(close + 1);
  if (ref.File.empty() || ref.Sheet.empty()) return std::nullopt;
  return ref;
}

bool LooksLikeCellAddress(std::string_view name) {
  std::size_t i = 0;
  while (i < name.size() && std::isalpha(static_cast<unsigned char>(name[i]))) ++i;
  if (i == 0 || i > 3 || i == name.size()) return false;
  for (std::size_t k = i; k < name.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(name[k]))) return false;
  return true;
}

bool NeedsQuotes(std::string_view sheet) {
  if (sheet.empty() || std::isdigit(static_cast<unsigned char>(sheet.front()))) return true;
  for (const char c : sheet)
    if (!IsNameChar(c)) return true;
  // R and C, alone or before a digit, read as row and column in R1C1 notation: `R` and `c5` need
  // quotes, `Rate` does not.
  const bool rc = (sheet.front() == 'R' || sheet.front() == 'r' || sheet.front() == 'C' || sheet.front() == 'c') &&
                  (sheet.size() == 1 || std::isdigit(static_cast<unsigned char>(sheet[1])));
  return rc || LooksLikeCellAddress(sheet);
}

}  // namespace

std::vector<TBookRef> FindBookRefs(std::string_view formula) {
  std::vector<TBookRef> refs;
  std::size_t i = 0;
  while (i < formula.size()) {
    const char c = formula[i];
    if (c == '"') {
      i = Quoted(formula, i).first;
    } else if (c == '\'') {
      const auto [end, content] = Quoted(formula, i);
      if (end < formula.size() && formula[end] == '!' && end > i + 1 && formula[end - 1] == '\'')
        if (auto ref = SplitBookName(content)) {
          ref->Begin = i;
          ref->End = end + 1;
          refs.push_back(std::move(*ref));
        }
      i = end;
    } else if (c == '[' && (i == 0 || !(IsNameChar(formula[i - 1]) || formula[i - 1] == ']'))) {
      // A '[' right after a name character or ']' does not get here, as in the table column
      // `Table1[Sum]`. For `[1]en!A6` close is 2 and end stops at the '!' at 5, giving file `1`,
      // sheet `en` and the range 0 to 6.
      const std::size_t close = formula.find(']', i);
      std::size_t end = close == std::string_view::npos ? formula.size() : close + 1;
      while (end < formula.size() && IsNameChar(formula[end])) ++end;
      if (close != std::string_view::npos && close > i + 1 && end > close + 1 && end < formula.size() &&
          formula[end] == '!' && formula.substr(i + 1, close - i - 1).find_first_of("['\"") == std::string_view::npos) {
        TBookRef ref;
        ref.Begin = i;
        ref.End = end + 1;
        ref.File = formula.substr(i + 1, close - i - 1);
        ref.Sheet = formula.substr(close + 1, end - close - 1);
        refs.push_back(std::move(ref));
        i = end + 1;
      } else {
        ++i;
      }
    } else {
      ++i;
    }
  }
  return refs;
}

std::string QuotedName(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

std::string VisibleBookPrefix(const std::string& folder, const std::string& file, const std::string& sheet) {
  return QuotedName(folder + "[" + file + "]" + sheet) + "!";
}

std::string LinkBookPrefix(std::size_t number, const std::string& sheet) {
  const std::string book = "[" + std::to_string(number) + "]";
  // The number goes inside the quotes: link 1 gives `[1]en!` but `'[1]My data'!`.
  return NeedsQuotes(sheet) ? QuotedName(book + sheet) + "!" : book + sheet + "!";
}

bool IsLinkNumber(std::string_view file) {
  // Six digits at most keep the number well within a 32-bit int.
  if (file.empty() || file.size() > 6) return false;
  for (const char c : file)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::optional<std::pair<int, int>> SingleCellAfter(std::string_view formula, const TBookRef& ref) {
  const std::string_view head = formula.substr(0, ref.Begin);
  if (!(head.empty() || head == "+" || head == "=")) return std::nullopt;
  std::string_view rest = formula.substr(ref.End);
  std::size_t i = 0;
  if (i < rest.size() && rest[i] == '$') ++i;
  long column = 0;
  const std::size_t letters = i;
  // Letters count in base 26 without a zero: `AB` is 1*26+2 = 28. A fourth letter is left over and
  // makes the row fail to parse.
  while (i < rest.size() && std::isupper(static_cast<unsigned char>(rest[i])) && i - letters < 3)
    column = column * 26 + (rest[i++] - 'A' + 1);
  if (i == letters) return std::nullopt;
  if (i < rest.size() && rest[i] == '$') ++i;
  int row = 0;
  const auto [end, error] = std::from_chars(rest.data() + i, rest.data() + rest.size(), row);
  // The row number must reach the end of the formula, so `A6+1` and `A6:B7` are not single cells.
  if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  if (row < 1 || row > 1048576 || column < 1 || column > 16384) return std::nullopt;
  return std::pair{row, static_cast<int>(column)};
}

}  // namespace lirvo
