/// References into other workbooks inside formula texts (internal to the
/// workbook library): found in either form, the one a user sees
/// (`'/folder/[Book.xlsx]Sheet'!A1`) and the one the file holds (`[1]Sheet!A1`).
#ifndef EXCHANGE_WORKBOOK_WORKBOOK_REFS_H
#define EXCHANGE_WORKBOOK_WORKBOOK_REFS_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lirvo {

/// One "book and sheet" prefix of a reference; [Begin, End) covers it up to
/// and including its '!'.
struct TBookRef {
  std::size_t Begin = 0, End = 0;
  std::string Folder;  ///< what stands before '[' ("" when nothing)
  std::string File;    ///< between '[' and ']'
  std::string Sheet;   ///< after ']'
};

/// Every book prefix of `formula` outside its string literals, in order.
std::vector<TBookRef> FindBookRefs(std::string_view formula);

/// `formula` with each book prefix replaced by what `replace` gives for it
/// (the text up to and including '!'), or kept when it gives nothing.
/// The same for prefixes `refs` found in `formula` already.
template <typename F>
std::string ReplaceBookRefs(const std::string& formula, const std::vector<TBookRef>& refs, F&& replace) {
  std::string out;
  std::size_t at = 0;
  for (const TBookRef& ref : refs) {
    out.append(formula, at, ref.Begin - at);
    if (std::optional<std::string> text = replace(ref))
      out += *text;
    else
      out.append(formula, ref.Begin, ref.End - ref.Begin);
    at = ref.End;
  }
  out.append(formula, at, std::string::npos);
  return out;
}

template <typename F>
std::string ReplaceBookRefs(const std::string& formula, F&& replace) {
  return ReplaceBookRefs(formula, FindBookRefs(formula), std::forward<F>(replace));
}

/// "'<text>'" with each quote doubled.
std::string QuotedName(std::string_view text);

/// The visible prefix `'<folder>[<file>]<sheet>'!`.
std::string VisibleBookPrefix(const std::string& folder, const std::string& file, const std::string& sheet);

/// The file's prefix `[<n>]<sheet>!`, quoted as `'[<n>]<sheet>'!` where the
/// sheet name needs it.
std::string LinkBookPrefix(std::size_t number, const std::string& sheet);

/// True for a file name that is a link number ("1", "12").
bool IsLinkNumber(std::string_view file);

/// The cell address a formula consists of after its only book prefix
/// (`+'[B.xlsx]en'!$A$6` gives (6, 1)); nullopt for any other formula.
std::optional<std::pair<int, int>> SingleCellAfter(std::string_view formula, const TBookRef& ref);

}  // namespace lirvo

#endif
