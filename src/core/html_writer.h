/// Writers for the HTML of reports, object descriptions and the project export:
/// a text writer with the document frame and report lines (to a file or to
/// memory), a document with a stack of nested tags, and a table built row by
/// row that can sort its rows by a value.
///
/// Every method that takes a text treats it as data and escapes it (& < > " and
/// every character from 128 on). Methods whose name says Markup take HTML the
/// program builds itself (its own tags, exponents, links made by HtmlLink) and
/// write it unescaped; characters from 128 on still become numeric references,
/// so the output is plain ASCII either way.
#ifndef CORE_HTML_WRITER_H
#define CORE_HTML_WRITER_H

#include "core/number_format.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lirvo {

class TAtomicFile;
class TSimpleUnit;

/// Style of a report line (the style byte of DumpToString).
enum class THtmlStyle : std::uint8_t {
  hstNone = 0,
  hstSimple = 1,
  hstBold = 2,
  hstHeader1 = 3,
  hstHeader2 = 4,
  hstHeader3 = 5,
  hstHeader4 = 6,
};

/// Horizontal alignment of a table cell.
enum class TQ6Align : std::uint8_t { xalNone, xalLeft, xalCenter, xalRight };

/// Tags with a fixed name.
enum class TQ6Tag : std::uint8_t { htPre };

/// One attribute of a tag: the name is the program's own (letters, digits, '-'),
/// the value is data and gets escaped and quoted.
struct THtmlAttribute {
  std::string_view name;
  std::string_view value;
};

/// The attributes as markup: for each a blank, the name, '=' and the escaped
/// value in double quotes. A name that is not a plain attribute name raises
/// EQ6InternalError.
std::string HtmlAttributes(std::initializer_list<THtmlAttribute> attributes);

/// A link to a URL taken from data (a web address, an e-mail address): the
/// escaped text as the content of an "a" element. When the URL is not one the
/// program may link to (see IsSafeHtmlLink) only the escaped text comes back.
std::string HtmlLink(std::string_view text, std::string_view url, std::string_view target = {});

/// A link the program builds itself (pages and anchors of an export, obj:
/// references): like HtmlLink without the check of the scheme. Never for URLs
/// from data.
std::string HtmlOwnLink(std::string_view text, std::string_view reference, std::string_view target = {});

/// Writes HTML text to a stream; knows the document frame, headlines and report
/// lines. Everything written is ASCII; lines end with CR LF.
class TQ6CustomHtmlWriter {
 public:
  TQ6CustomHtmlWriter() = default;
  virtual ~TQ6CustomHtmlWriter() = default;
  TQ6CustomHtmlWriter(const TQ6CustomHtmlWriter&) = delete;
  TQ6CustomHtmlWriter& operator=(const TQ6CustomHtmlWriter&) = delete;

  /// Writes a data text, escaped.
  void WriteText(std::string_view text);
  /// Writes a data text, escaped, and CR LF.
  void WritelnText(std::string_view text);
  /// Writes the program's own markup unescaped (characters from 128 on become
  /// numeric references).
  void WriteMarkup(std::string_view html);
  /// Writes the program's own markup unescaped and CR LF.
  void WritelnMarkup(std::string_view html);
  /// Writes CR LF.
  void Writeln();

  /// Writes the report line of the values (DumpToString, tab separated),
  /// escaped, and CR LF; nothing at all when the line is suppressed. Units among
  /// the values are borrowed for the call.
  void Writeln(std::initializer_list<TDumpValue> values);
  void Writeln(std::span<const TDumpValue> values);
  /// The same line without CR LF; nothing when suppressed.
  void Write(std::initializer_list<TDumpValue> values);
  void Write(std::span<const TDumpValue> values);
  /// Writes the report line of the values in the style, escaped, then "<BR>" and
  /// CR LF (also when the line is empty).
  void WriteHtmlCr(THtmlStyle style, std::initializer_list<TDumpValue> values);
  void WriteHtmlCr(THtmlStyle style, std::span<const TDumpValue> values);
  /// Writes "<BR>" and CR LF.
  void WriteHtmlCr();
  /// Writes the data text in the style (bold, or a headline of level 1..4),
  /// escaped, then "<BR>" and CR LF.
  void WriteTextHtmlCr(THtmlStyle style, std::string_view text);
  /// Writes the program's own markup (a caption such as "CO<sub>2</sub>") in the
  /// style, unescaped, then "<BR>" and CR LF.
  void WriteMarkupHtmlCr(THtmlStyle style, std::string_view html);

  /// Writes the escaped header between the tags of the style ("<b>", "<h1>" ..
  /// "<h4>"; none for the other styles) and CR LF.
  void Headline(THtmlStyle style, std::string_view header);
  /// The same for a header that is the program's own markup, unescaped.
  void HeadlineMarkup(THtmlStyle style, std::string_view html);

  /// Writes the start of a document up to "<body>", with the escaped header as its title.
  void WriteHTMLHeader(std::string_view header);
  /// Writes "</body>" and "</html>".
  void WriteHTMLFooter();

 protected:
  /// Appends bytes to the stream.
  virtual void DoWrite(std::string_view bytes) = 0;

 private:
  /// Writes the line of DumpToString: the values joined, escaped, wrapped in the tags of the style.
  void WriteValueLine(THtmlStyle style, std::span<const TDumpValue> values, bool always, std::string_view ending);
};

/// Writes HTML into a new file. The file appears complete at Close (or when the
/// writer is destroyed normally); a writer destroyed while an exception is on
/// its way leaves no file behind, and an existing file of that name untouched.
class TQ6HtmlFileWriter : public TQ6CustomHtmlWriter {
 public:
  /// Prepares the file; an empty name means a new temporary file "q6*.htm".
  /// Raises EQ6Error when the folder cannot be written.
  explicit TQ6HtmlFileWriter(const std::filesystem::path& fileName = {});
  /// Closes the file as Close does unless an exception is being thrown; a
  /// failure of that close is reported (ShowIgnoredException).
  ~TQ6HtmlFileWriter() override;

  /// The name of the file written.
  const std::filesystem::path& FileName() const { return FFileName; }
  /// Puts the written file in place; later writes raise EQ6InternalError.
  /// Raises EQ6Error when the file cannot be written.
  void Close();
  bool Closed() const { return !FFile; }

 protected:
  void DoWrite(std::string_view bytes) override;

 private:
  void DropTemporaryName() noexcept;

  std::filesystem::path FFileName;
  bool FTemporary;  ///< the name was made up here, its placeholder file created
  std::unique_ptr<TAtomicFile> FFile;
  int FUncaught;
};

/// Writes HTML into memory, for the clipboard and the viewer.
class TQ6HtmlMemoryWriter : public TQ6CustomHtmlWriter {
 public:
  /// Everything written so far.
  const std::string& GetText() const { return FText; }
  /// Empties the written text.
  void Clear() { FText.clear(); }
  /// Puts the written document on the clipboard as HTML, with the plain text beside it.
  void CopyToClipboard(const std::string& plain = {}) const;

 protected:
  void DoWrite(std::string_view bytes) override { FText.append(bytes); }

 private:
  std::string FText;
};

/// A document in a file with a stack of nested, indented tags (the pages of the
/// project export). It starts with the "html" tag open; Close (or normal
/// destruction) closes every open tag and puts the file in place.
class TQ6Html {
 public:
  /// Creates the file (an empty name: a temporary file) and opens "html". The
  /// generator meta line goes into the first head the document opens.
  explicit TQ6Html(const std::filesystem::path& fileName = {});
  /// Closes as Close does unless an exception is being thrown (then no file is left).
  ~TQ6Html();
  TQ6Html(const TQ6Html&) = delete;
  TQ6Html& operator=(const TQ6Html&) = delete;

  /// The writer of the file (owned by the document).
  TQ6HtmlFileWriter& Writer() { return *FWriter; }

  /// Opens a tag without attributes; the name must be a plain tag name
  /// (EQ6InternalError otherwise).
  void Tag(std::string_view name);
  /// Opens a tag with escaped, quoted attributes.
  void Tag(std::string_view name, std::initializer_list<THtmlAttribute> attributes);
  /// Opens a tag of fixed name ("pre").
  void Tag(TQ6Tag tag);
  /// Opens a tag written as given, the program's own markup: "<" + text + ">";
  /// the name pushed is the text up to its first blank.
  void TagMarkup(std::string_view tagText);
  /// Closes the innermost open tag. Raises EAbort "unmatched html tag" when none is open.
  void UnTag();

  /// Writes the head with the escaped title.
  void Head(std::string_view title);
  /// Writes the title element with the escaped text.
  void Title(std::string_view text);
  /// Writes a headline of level 1..6 (EQ6InternalError for others) with the escaped text.
  void Header(int level, std::string_view text);
  /// Opens the body; a colour ($BBGGRR) other than -1 becomes its background colour.
  void Body(std::int32_t bgColor = -1);
  /// Writes an image element with the escaped file name; width and height only when not 0.
  void InlineImage(std::string_view fileName, int width = 0, int height = 0);
  /// Writes a link to a URL from data on three lines (opening tag, escaped name,
  /// "</a>"); a URL the program may not link to gives only the escaped name.
  void WriteLink(std::string_view linkName, std::string_view linkReference, std::string_view target = {});
  /// Writes a link the program built itself (pages of the export), unchecked.
  void WriteOwnLink(std::string_view linkName, std::string_view linkReference, std::string_view target = {});
  /// Writes a data text, escaped, and CR LF.
  void WriteText(std::string_view text);
  /// Writes the program's own markup unescaped and CR LF.
  void WriteMarkup(std::string_view html);

  /// The names of the open tags, innermost last.
  const std::vector<std::string>& TagList() const { return FTagList; }
  /// Closes every open tag, innermost first, and puts the file in place.
  void Close();

 private:
  void Indent();
  /// Pushes the opened tag; the first "head" gets the generator meta line.
  void Opened(std::string_view name);
  void WriteLinkLines(std::string_view linkName, std::string_view linkReference, std::string_view target);

  std::vector<std::string> FTagList;
  std::unique_ptr<TQ6HtmlFileWriter> FWriter;
  int FUncaught;
  bool FGeneratorWritten = false;
};

/// The room in pixels each table cell keeps around its text.
inline constexpr int kHtmlCellPadding = 3;

/// A table written row by row to a writer (borrowed; it must outlive the table).
/// Rows can be buffered and written sorted by a value, largest first.
class TQ6HtmlTable {
 public:
  /// Writes the opening table tag with the cell padding; border and width
  /// only when not 0.
  TQ6HtmlTable(TQ6CustomHtmlWriter& writer, bool useExpHtml = false, bool showLinks = false, int border = 0,
               int width = 0);
  /// Closes the table as Close does unless an exception is being thrown.
  ~TQ6HtmlTable();
  TQ6HtmlTable(const TQ6HtmlTable&) = delete;
  TQ6HtmlTable& operator=(const TQ6HtmlTable&) = delete;

  /// Finishes the open row and opens a new one.
  void NewLine();
  /// A cell with a data text, escaped; "&nbsp;" for the empty text.
  void Field(std::string_view text, TQ6Align align = TQ6Align::xalNone, bool bold = false);
  /// A cell with the program's own markup (a link from HtmlLink, a caption with
  /// sub- and superscripts), unescaped; "&nbsp;" for the empty text.
  void FieldMarkup(std::string_view html, TQ6Align align = TQ6Align::xalNone, bool bold = false);
  /// A cell with the decimal text of the number.
  void Field(int value, TQ6Align align = TQ6Align::xalNone, bool bold = false);
  /// A cell with the number in engineering notation of about `digits` characters.
  /// While sorting, the first number of a row without a sort value becomes its sort value.
  void Field(double value, TQ6Align align, bool bold = false, int digits = 9);
  /// A right-aligned cell: the value in the display unit, directly followed by the unit's name.
  void Field(double value, const TSimpleUnit& unit, bool bold = false);
  /// A number cell (value in the display unit, right-aligned) and a cell with the unit's name.
  void Fields(double value, const TSimpleUnit& e, bool bold = false, int digits = 9);
  /// The same for the ratio unit e1/e2.
  void Fields(double value, const TSimpleUnit& e1, const TSimpleUnit& e2, bool bold = false, int digits = 9);
  /// The same for the unit e1/(e2*e3).
  void Fields(double value, const TSimpleUnit& e1, const TSimpleUnit& e2, const TSimpleUnit& e3, bool bold = false,
              int digits = 9);
  /// A cell spanning `cols` columns with a data text, escaped.
  void ColSpan(std::string_view text, int cols);
  /// A cell spanning `cols` columns with the program's own markup.
  void ColSpanMarkup(std::string_view html, int cols);
  /// A cell with "Unbekannt" (translated); the row counts as having a sort value.
  void FieldUnknown();
  /// When the value is not 0: a new row with the header, the value and the unit's name.
  void PropertyLine(std::string_view header, double value, const TSimpleUnit& unit);

  /// Finishes the open row.
  void LineReady();
  /// Finishes the open row and buffers the following rows for sorting. While
  /// already sorting it shows "Cannot start sorting this table" and keeps the
  /// rows buffered so far.
  void StartSort();
  /// Finishes the open row and writes the buffered rows, largest value first
  /// (rows without a number last); shows "Cannot sort this table" when not sorting.
  void Sort();
  /// Finishes the open row and writes "</table>". Rows still buffered (Sort was
  /// not called) are written unsorted after the message "Table not sorted".
  void Close();

  /// Sort value of the open row.
  double LineValue() const { return FLineValue; }
  void SetLineValue(double value);
  bool Sorting() const { return FSorting; }
  bool UseExpHtml() const { return FUseExpHtml; }
  /// Whether the callers write object names as links.
  bool ShowLinks() const { return FShowLinks; }

 private:
  void FinishLine();
  void AppendCell(std::string_view attributes, std::string_view content, bool bold);
  std::string NumberText(double value, int digits) const;

  bool FSorting = false;
  std::string FActLine;
  double FLineValue = 0;
  bool FLineHasValue = false;
  std::vector<std::pair<double, std::string>> FLines;
  TQ6CustomHtmlWriter& wr;
  bool FLineReady = true;
  bool FUseExpHtml;
  bool FShowLinks;
  bool FClosed = false;
  int FUncaught;
};

}  // namespace lirvo

#endif
