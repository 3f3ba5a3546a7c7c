/*
 * Produces HTML as plain text lines, for whole pages, report lines and tables. Data goes through
 * EncodeHtmlChars, while the program's own markup only has its non-ASCII characters turned into
 * references; both end in the writer's DoWrite. TQ6Html owns a file writer and keeps a stack of
 * open tags that UnTag and Close work off. TQ6HtmlTable writes to a borrowed writer row by row, or
 * holds the finished rows back between StartSort and Sort. Close completes each of them; the
 * destructors call it when it was left out, but not while an exception unwinds.
 */
#include "core/html_writer.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/html_escape.h"
#include "core/safe_file.h"
#include "core/text_encoding.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/units.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>

namespace lirvo {

namespace {

constexpr std::string_view kCrLf = "\r\n";
// The program's version as the generator line of exported documents names it.
constexpr std::string_view kProgramVersion = "2.43";

/// The program's markup as ASCII: tags and entities stay, characters from 128 on
/// become numeric references.
std::string AsciiMarkup(std::string_view html) {
  // Pure ASCII is copied as it is. Otherwise only characters from 128 on change, and an ampersand
  // stays, so text that EncodeHtmlChars has already escaped is not escaped twice.
  if (std::all_of(html.begin(), html.end(), [](char c) { return static_cast<unsigned char>(c) < 128; }))
    return std::string(html);
  std::string out;
  out.reserve(html.size() + 16);
  for (std::size_t pos = 0; pos < html.size();) {
    char32_t cp = NextCodePoint(html, pos);
    if (cp < 128) out += static_cast<char>(cp);
    else out += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
  }
  return out;
}

bool IsPlainName(std::string_view name) {
  // The empty test must come first because front() needs a character. The casts keep bytes above
  // 127 from reaching the ctype functions as negative values. "h1" and "http-equiv" pass, "1h"
  // does not.
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name.front()))) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

/// The tags that wrap a report line of the style: bold or a headline of level 1..4.
std::pair<std::string_view, std::string_view> LineTags(THtmlStyle style) {
  // A style not listed, such as hstNone, gives two empty texts, so Wrap then returns its text
  // unchanged.
  switch (style) {
    case THtmlStyle::hstBold: return {"<B>", "</B>"};
    case THtmlStyle::hstHeader1: return {"<H1>", "</H1>"};
    case THtmlStyle::hstHeader2: return {"<H2>", "</H2>"};
    case THtmlStyle::hstHeader3: return {"<H3>", "</H3>"};
    case THtmlStyle::hstHeader4: return {"<H4>", "</H4>"};
    default: return {"", ""};
  }
}

/// The tags of a headline in the style.
std::pair<std::string_view, std::string_view> HeadlineTags(THtmlStyle style) {
  switch (style) {
    case THtmlStyle::hstBold: return {"<b>", "</b>"};
    case THtmlStyle::hstHeader1: return {"<h1>", "</h1>"};
    case THtmlStyle::hstHeader2: return {"<h2>", "</h2>"};
    case THtmlStyle::hstHeader3: return {"<h3>", "</h3>"};
    case THtmlStyle::hstHeader4: return {"<h4>", "</h4>"};
    default: return {"", ""};
  }
}

std::string Wrap(THtmlStyle style, const std::string& html) {
  auto [open, close] = LineTags(style);
  return std::string(open) + html + std::string(close);
}

std::string LinkOpening(std::string_view reference, std::string_view target) {
  std::string a = "<a" + HtmlAttributes({{"href", reference}});
  if (!target.empty()) a += HtmlAttributes({{"target", target}});
  return a + ">";
}

std::string AlignAttribute(TQ6Align align) {
  // The result begins with a blank because AppendCell puts it directly behind the tag name;
  // alignments without a case add no attribute.
  switch (align) {
    case TQ6Align::xalCenter: return " align=\"center\"";
    case TQ6Align::xalRight: return " align=\"right\"";
    default: return {};
  }
}

void ShowTableMessage(const std::string& text) { Q6().UI().ShowMessage(text, TMsgKind::Warning); }

}  // namespace

// ---------------------------------------------------------------------------
// Free helpers

std::string HtmlAttributes(std::initializer_list<THtmlAttribute> attributes) {
  std::string out;
  for (const auto& a : attributes) {
    // The name is written without escaping, so it has to be a plain one. The value is escaped,
    // quotation marks included, and therefore cannot end its attribute early.
    if (!IsPlainName(a.name)) throw EQ6InternalError("HtmlAttributes: '" + std::string(a.name) + "'");
    out += ' ';
    out += a.name;
    out += "=\"" + EncodeHtmlChars(a.value) + '"';
  }
  return out;
}

std::string HtmlLink(std::string_view text, std::string_view url, std::string_view target) {
  // A reference without one of the accepted schemes keeps its text but loses the link. This also
  // applies to a relative name such as "page.htm", for which HtmlOwnLink is the function to call.
  if (!IsSafeHtmlLink(url)) return EncodeHtmlChars(text);
  return HtmlOwnLink(text, url, target);
}

std::string HtmlOwnLink(std::string_view text, std::string_view reference, std::string_view target) {
  return LinkOpening(reference, target) + EncodeHtmlChars(text) + "</a>";
}

// ---------------------------------------------------------------------------
// TQ6CustomHtmlWriter

void TQ6CustomHtmlWriter::WriteText(std::string_view text) { DoWrite(EncodeHtmlChars(text)); }

void TQ6CustomHtmlWriter::WritelnText(std::string_view text) {
  WriteText(text);
  Writeln();
}

// Tags and ampersands pass through untouched, so a data text must be escaped before it is put into
// `html`.
void TQ6CustomHtmlWriter::WriteMarkup(std::string_view html) { DoWrite(AsciiMarkup(html)); }

void TQ6CustomHtmlWriter::WritelnMarkup(std::string_view html) {
  WriteMarkup(html);
  Writeln();
}

void TQ6CustomHtmlWriter::Writeln() { DoWrite(kCrLf); }

void TQ6CustomHtmlWriter::WriteValueLine(THtmlStyle style, std::span<const TDumpValue> values, bool always,
                                         std::string_view ending) {
  std::string line = DumpToHtml(static_cast<int>(style), values);
  // Without `always` an empty result writes nothing at all, not even the ending. WriteHtmlCr sets
  // `always`, so there an empty line still produces its break.
  if (line.empty() && !always) return;
  WriteMarkup(line);
  DoWrite(ending);
}

namespace {
// The span only refers to the list's elements, which live until the caller's full expression ends;
// it must be used within that call and not be kept.
std::span<const TDumpValue> AsSpan(std::initializer_list<TDumpValue> values) {
  return {values.begin(), values.size()};
}
}  // namespace

void TQ6CustomHtmlWriter::Writeln(std::initializer_list<TDumpValue> values) { Writeln(AsSpan(values)); }

void TQ6CustomHtmlWriter::Writeln(std::span<const TDumpValue> values) {
  WriteValueLine(THtmlStyle::hstNone, values, false, kCrLf);
}

void TQ6CustomHtmlWriter::Write(std::initializer_list<TDumpValue> values) { Write(AsSpan(values)); }

void TQ6CustomHtmlWriter::Write(std::span<const TDumpValue> values) {
  WriteValueLine(THtmlStyle::hstNone, values, false, {});
}

void TQ6CustomHtmlWriter::WriteHtmlCr(THtmlStyle style, std::initializer_list<TDumpValue> values) {
  WriteHtmlCr(style, AsSpan(values));
}

void TQ6CustomHtmlWriter::WriteHtmlCr(THtmlStyle style, std::span<const TDumpValue> values) {
  WriteValueLine(style, values, true, "<BR>\r\n");
}

void TQ6CustomHtmlWriter::WriteHtmlCr() { DoWrite("<BR>\r\n"); }

void TQ6CustomHtmlWriter::WriteTextHtmlCr(THtmlStyle style, std::string_view text) {
  WriteMarkupHtmlCr(style, EncodeHtmlChars(text));
}

void TQ6CustomHtmlWriter::WriteMarkupHtmlCr(THtmlStyle style, std::string_view html) {
  DoWrite(Wrap(style, AsciiMarkup(html)));
  DoWrite("<BR>\r\n");
}

void TQ6CustomHtmlWriter::Headline(THtmlStyle style, std::string_view header) {
  // The header is escaped here and then passes AsciiMarkup, which finds only ASCII and leaves the
  // entities alone.
  HeadlineMarkup(style, EncodeHtmlChars(header));
}

void TQ6CustomHtmlWriter::HeadlineMarkup(THtmlStyle style, std::string_view html) {
  auto [open, close] = HeadlineTags(style);
  DoWrite(open);
  WriteMarkup(html);
  DoWrite(close);
  Writeln();
}

// Leaves the body and html elements open; WriteHTMLFooter has to follow after the content to close
// them.
void TQ6CustomHtmlWriter::WriteHTMLHeader(std::string_view header) {
  WritelnMarkup("<!DOCTYPE HTML>");
  WritelnMarkup("<html>");
  WritelnMarkup("<head>");
  WritelnMarkup("<meta http-equiv=\"Content-Type\"");
  // The named character set fits whatever the language of the texts: characters from 128 on are
  // written as numeric references, and ASCII bytes mean the same in ISO-8859-1.
  WritelnMarkup("content=\"text/html; charset=iso-8859-1\">");
  WriteMarkup("<title>");
  WriteText(header);
  WritelnMarkup("</title>");
  WritelnMarkup("</head>");
  WritelnMarkup("<body>");
}

void TQ6CustomHtmlWriter::WriteHTMLFooter() {
  WritelnMarkup("</body>");
  WritelnMarkup("</html>");
}

// ---------------------------------------------------------------------------
// TQ6HtmlFileWriter

TQ6HtmlFileWriter::TQ6HtmlFileWriter(const std::filesystem::path& fileName)
    : FFileName(fileName.empty() ? MakeTempFile("q6", ".htm") : fileName),
      FTemporary(fileName.empty()),
      FUncaught(std::uncaught_exceptions()) {
  try {
    FFile = std::make_unique<TAtomicFile>(FFileName);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the file made for the
    // temporary name has to be removed here.
    DropTemporaryName();
    throw;
  }
}

void TQ6HtmlFileWriter::DropTemporaryName() noexcept {
  // A file name given by the caller is left alone, as a file from earlier may exist under it. The
  // error code overload keeps remove from throwing, which this noexcept function could not let
  // out.
  if (!FTemporary) return;
  std::error_code ec;
  std::filesystem::remove(FFileName, ec);
}

TQ6HtmlFileWriter::~TQ6HtmlFileWriter() {
  if (!FFile) return;
  // While an exception unwinds, the half-written file is dropped (with the
  // empty placeholder of a temporary name).
  if (std::uncaught_exceptions() > FUncaught) {
    DropTemporaryName();
    return;
  }
  try {
    Close();
  } catch (const std::exception& e) {
    // An exception leaving a destructor would end the program, so a failed commit is reported
    // instead. A caller that must react to the failure has to call Close itself.
    ShowIgnoredException("TQ6HtmlFileWriter", e);
  }
}

void TQ6HtmlFileWriter::Close() {
  if (!FFile) return;
  // Moving the file out first makes a second Close do nothing, also when Commit throws: the
  // destructor then finds no file and does not try again. DoWrite refuses bytes from here on.
  auto file = std::move(FFile);
  file->Commit();
}

void TQ6HtmlFileWriter::DoWrite(std::string_view bytes) {
  if (!FFile) throw EQ6InternalError("TQ6HtmlFileWriter.Write after Close");
  FFile->Write(bytes);
}

// ---------------------------------------------------------------------------
// TQ6HtmlMemoryWriter

void TQ6HtmlMemoryWriter::CopyToClipboard(const std::string& plain) const {
  Q6().UI().SetClipboardHtml(FText, plain);
}

// ---------------------------------------------------------------------------
// TQ6Html

TQ6Html::TQ6Html(const std::filesystem::path& fileName)
    : FWriter(std::make_unique<TQ6HtmlFileWriter>(fileName)), FUncaught(std::uncaught_exceptions()) {
  Tag("html");
}

TQ6Html::~TQ6Html() {
  // The count is compared with the one at construction, not with zero, so an object created while
  // another exception is already unwinding still closes normally. If a new exception is the
  // reason, the tags stay open and the file writer's own destructor drops the file.
  if (!FWriter || std::uncaught_exceptions() > FUncaught) return;
  try {
    Close();
  } catch (const std::exception& e) {
    ShowIgnoredException("TQ6Html", e);
  }
}

// One blank for each open tag: with html and head open, the next line starts with two.
void TQ6Html::Indent() { FWriter->WriteMarkup(std::string(FTagList.size(), ' ')); }

void TQ6Html::Opened(std::string_view name) {
  FTagList.emplace_back(name);
  // Meta elements belong inside the head; an HTML parser that meets one before
  // the head opens a head of its own and then reports ours as misplaced.
  if (name != "head" || FGeneratorWritten) return;
  FGeneratorWritten = true;
  std::string generator = Tr("Lirvo") + " " + std::string(kProgramVersion);
  // The head is already on the stack here, so the line is indented as its content. The flag set
  // above keeps a second head from getting another generator line.
  Indent();
  FWriter->WritelnMarkup("<meta" + HtmlAttributes({{"name", "GENERATOR"}, {"content", generator}}) + ">");
}

void TQ6Html::Tag(std::string_view name) { Tag(name, {}); }

void TQ6Html::Tag(std::string_view name, std::initializer_list<THtmlAttribute> attributes) {
  if (!IsPlainName(name)) throw EQ6InternalError("TQ6Html.Tag: '" + std::string(name) + "'");
  Indent();
  FWriter->WritelnMarkup("<" + std::string(name) + HtmlAttributes(attributes) + ">");
  Opened(name);
}

void TQ6Html::Tag(TQ6Tag tag) {
  switch (tag) {
    case TQ6Tag::htPre: Tag("pre"); return;
  }
  throw EQ6InternalError("TQ6Html.Tag: tag " + std::to_string(static_cast<int>(tag)));
}

void TQ6Html::TagMarkup(std::string_view tagText) {
  // The name ends at the first blank, or with the text when there is none: "td width=5" is opened
  // in full but remembered as "td", which is what UnTag needs for the end tag.
  std::string_view name = tagText.substr(0, tagText.find(' '));
  if (!IsPlainName(name)) throw EQ6InternalError("TQ6Html.TagMarkup: '" + std::string(tagText) + "'");
  Indent();
  FWriter->WritelnMarkup("<" + std::string(tagText) + ">");
  Opened(name);
}

void TQ6Html::UnTag() {
  if (FTagList.empty()) throw EAbort("unmatched html tag");
  std::string name = std::move(FTagList.back());
  // The tag is taken off before Indent, because Tag indents before it adds one; start and end tag
  // thus get the same indentation.
  FTagList.pop_back();
  Indent();
  FWriter->WritelnMarkup("</" + name + ">");
}

void TQ6Html::Head(std::string_view title) {
  // Opening the head also writes the generator line if it is the document's first, so that line
  // precedes the title.
  Tag("head");
  Title(title);
  UnTag();
}

void TQ6Html::Title(std::string_view text) {
  Tag("title");
  WriteText(text);
  UnTag();
}

void TQ6Html::Header(int level, std::string_view text) {
  if (level < 1 || level > 6) throw EQ6InternalError("TQ6Html.Header: level " + std::to_string(level));
  std::string tag = "h";
  tag += std::to_string(level);
  Tag(tag);
  WriteText(text);
  UnTag();
}

void TQ6Html::Body(std::int32_t bgColor) {
  // -1 stands for no colour, and the attribute is left out.
  if (bgColor == -1) {
    Tag("body");
    return;
  }
  // Colours are held as $BBGGRR; HTML wants #RRGGBB.
  auto c = static_cast<std::uint32_t>(bgColor);
  // Room for "#", six digits and the closing zero. Each mask limits its part to two digits and
  // drops the highest byte: $C08040 gives 40, 80 and C0, hence "#4080C0".
  char rgb[8];
  std::snprintf(rgb, sizeof rgb, "#%02X%02X%02X", c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu);
  Tag("body", {{"bgcolor", rgb}});
}

void TQ6Html::InlineImage(std::string_view fileName, int width, int height) {
  // The image tag has no end tag and is therefore not put on the stack. A width or height of 0
  // leaves out that attribute.
  std::string img = "<img" + HtmlAttributes({{"src", fileName}});
  if (width != 0) img += HtmlAttributes({{"width", std::to_string(width)}});
  if (height != 0) img += HtmlAttributes({{"height", std::to_string(height)}});
  FWriter->WritelnMarkup(img + ">");
}

void TQ6Html::WriteLink(std::string_view linkName, std::string_view linkReference, std::string_view target) {
  if (!IsSafeHtmlLink(linkReference)) {
    WriteText(linkName);
    return;
  }
  WriteLinkLines(linkName, linkReference, target);
}

void TQ6Html::WriteOwnLink(std::string_view linkName, std::string_view linkReference, std::string_view target) {
  WriteLinkLines(linkName, linkReference, target);
}

void TQ6Html::WriteLinkLines(std::string_view linkName, std::string_view linkReference, std::string_view target) {
  // The anchor is closed right here and never enters the tag stack, so no UnTag belongs to it.
  FWriter->WritelnMarkup(LinkOpening(linkReference, target));
  WriteText(linkName);
  FWriter->WritelnMarkup("</a>");
}

void TQ6Html::WriteText(std::string_view text) { FWriter->WritelnText(text); }

void TQ6Html::WriteMarkup(std::string_view html) { FWriter->WritelnMarkup(html); }

void TQ6Html::Close() {
  if (!FWriter) return;
  while (!FTagList.empty()) UnTag();
  // The remaining tags had to be closed before this, as UnTag writes through FWriter. With FWriter
  // moved away a second Close returns at once, but the other writing methods must no longer be
  // called.
  auto writer = std::move(FWriter);
  writer->Close();
}

// ---------------------------------------------------------------------------
// TQ6HtmlTable

TQ6HtmlTable::TQ6HtmlTable(TQ6CustomHtmlWriter& writer, bool useExpHtml, bool showLinks, int border, int width)
    : wr(writer), FUseExpHtml(useExpHtml), FShowLinks(showLinks), FUncaught(std::uncaught_exceptions()) {
  // Padding keeps the texts of neighbouring cells apart: right-aligned
  // headings and figures would otherwise read as one ("directupstream chain").
  std::string open = "<table" + HtmlAttributes({{"cellpadding", std::to_string(kHtmlCellPadding)}});
  if (border != 0) open += HtmlAttributes({{"border", std::to_string(border)}});
  if (width != 0) open += HtmlAttributes({{"width", std::to_string(width)}});
  wr.WritelnMarkup(open + ">");
}

// Closing may still write rows and the end tag, so the writer has to outlive the table.
TQ6HtmlTable::~TQ6HtmlTable() {
  if (FClosed || std::uncaught_exceptions() > FUncaught) return;
  try {
    Close();
  } catch (const std::exception& e) {
    ShowIgnoredException("TQ6HtmlTable", e);
  }
}

void TQ6HtmlTable::FinishLine() {
  // Does nothing between rows, so NewLine, LineReady, StartSort, Sort and Close can all call it
  // without checking whether a row is open.
  if (FLineReady) return;
  FActLine += "</tr>";
  if (FSorting) {
    if (!FLineHasValue) {
      ShowTableMessage("Missing Line Value: \"" + FActLine + "\"");
      // A row without a sort value is kept and sorted as 0 after the warning.
      FLineValue = 0;
    }
    FLines.emplace_back(FLineValue, std::move(FActLine));
  } else {
    wr.WritelnMarkup(FActLine);
  }
  // After the move above the string's content is unspecified, so it is cleared before the next row
  // uses it.
  FActLine.clear();
  FLineValue = 0;
  FLineHasValue = false;
  FLineReady = true;
}

void TQ6HtmlTable::NewLine() {
  if (FClosed) throw EQ6InternalError("TQ6HtmlTable.NewLine after Close");
  // Ends the row before, if it is still open, so callers need not call LineReady between rows.
  FinishLine();
  FLineReady = false;
  if (FSorting) {
    // While sorting, the start tag has to stay with the cells, because the whole row is written
    // later and maybe elsewhere. Otherwise it goes out at once and FActLine collects only the
    // cells.
    FActLine = "<tr>";
  } else {
    FActLine.clear();
    wr.WritelnMarkup("<tr>");
  }
}

void TQ6HtmlTable::AppendCell(std::string_view attributes, std::string_view content, bool bold) {
  // Since Close leaves no row open, a cell added after it ends in NewLine's exception.
  if (FLineReady) NewLine();  // a cell outside a row opens one rather than getting lost
  FActLine += "<td";
  FActLine += attributes;
  FActLine += '>';
  if (bold) FActLine += "<B>";
  FActLine += content;
  if (bold) FActLine += "</B>";
  FActLine += "</td>\r\n";
}

void TQ6HtmlTable::Field(std::string_view text, TQ6Align align, bool bold) {
  AppendCell(AlignAttribute(align), text.empty() ? std::string("&nbsp;") : EncodeHtmlChars(text), bold);
}

void TQ6HtmlTable::FieldMarkup(std::string_view html, TQ6Align align, bool bold) {
  AppendCell(AlignAttribute(align), html.empty() ? std::string("&nbsp;") : AsciiMarkup(html), bold);
}

// An integer is written as text and does not give the row a sort value.
void TQ6HtmlTable::Field(int value, TQ6Align align, bool bold) { Field(std::to_string(value), align, bold); }

std::string TQ6HtmlTable::NumberText(double value, int digits) const {
  return FloatToEng(digits, FUseExpHtml ? TEngStyle::Html : TEngStyle::Plain, value);
}

void TQ6HtmlTable::Field(double value, TQ6Align align, bool bold, int digits) {
  if (FLineReady) NewLine();
  // The first number written through this overload becomes the row's sort value, unless
  // SetLineValue or FieldUnknown came before it; later numbers do not change it.
  if (FSorting && !FLineHasValue) SetLineValue(value);
  AppendCell(AlignAttribute(align), AsciiMarkup(NumberText(value, digits)), bold);
}

void TQ6HtmlTable::Field(double value, const TSimpleUnit& unit, bool bold) {
  // Number and unit name share one cell. It bypasses the number overload above, so a sorted row
  // needs its value from elsewhere.
  AppendCell(AlignAttribute(TQ6Align::xalRight),
             AsciiMarkup(NumberText(value * unit.w(), 9)) + EncodeHtmlChars(unit.Name()), bold);
}

void TQ6HtmlTable::Fields(double value, const TSimpleUnit& e, bool bold, int digits) {
  // The scaled number, not the raw `value`, is what the row may be sorted by.
  Field(value * e.w(), TQ6Align::xalRight, bold, digits);
  Field(e.Name(), TQ6Align::xalLeft, bold);
}

void TQ6HtmlTable::Fields(double value, const TSimpleUnit& e1, const TSimpleUnit& e2, bool bold, int digits) {
  // With 10 and factors of 1000 and 4 the cell shows 10 * 1000 / 4 = 2500, followed by a cell with
  // both names joined by a slash.
  Field(value * e1.w() / e2.w(), TQ6Align::xalRight, bold, digits);
  Field(e1.Name() + "/" + e2.Name(), TQ6Align::xalLeft, bold);
}

void TQ6HtmlTable::Fields(double value, const TSimpleUnit& e1, const TSimpleUnit& e2, const TSimpleUnit& e3,
                          bool bold, int digits) {
  // Both divisors are multiplied first, matching the bracket in the unit text: 12 with factors 1,
  // 2 and 3 gives 12 / 6 = 2.
  Field(value * e1.w() / (e2.w() * e3.w()), TQ6Align::xalRight, bold, digits);
  Field(e1.Name() + "/(" + e2.Name() + "*" + e3.Name() + ")", TQ6Align::xalLeft, bold);
}

void TQ6HtmlTable::ColSpan(std::string_view text, int cols) { ColSpanMarkup(EncodeHtmlChars(text), cols); }

void TQ6HtmlTable::ColSpanMarkup(std::string_view html, int cols) {
  AppendCell(HtmlAttributes({{"colspan", std::to_string(cols)}}), AsciiMarkup(html), false);
}

void TQ6HtmlTable::FieldUnknown() {
  Field(Tr("Unbekannt"), TQ6Align::xalLeft);
  // Counts as a value although none is set: FLineValue keeps its 0 unless SetLineValue gave
  // another. The row sorts there without the missing-value warning, and a later number does not
  // replace it.
  FLineHasValue = true;
}

void TQ6HtmlTable::PropertyLine(std::string_view header, double value, const TSimpleUnit& unit) {
  // A property that is exactly zero gets no row at all.
  if (value == 0) return;
  NewLine();
  Field(header, TQ6Align::xalLeft);
  Fields(value, unit, false, 9);
}

void TQ6HtmlTable::SetLineValue(double value) {
  FLineValue = value;
  FLineHasValue = true;
}

void TQ6HtmlTable::LineReady() { FinishLine(); }

void TQ6HtmlTable::StartSort() {
  // An open row must be finished before FSorting changes: its start tag is already written, so its
  // cells have to follow directly and not go into FLines.
  FinishLine();
  if (FSorting) {
    ShowTableMessage("Cannot start sorting this table");
    return;
  }
  FSorting = true;
}

void TQ6HtmlTable::Sort() {
  // Finishing first, while FSorting is still set, puts the last open row into FLines so that it is
  // sorted with the others.
  FinishLine();
  if (!FSorting) {
    ShowTableMessage("Cannot sort this table");
    return;
  }
  // Largest first; rows whose value is not a number go last, in their order.
  std::stable_sort(FLines.begin(), FLines.end(), [](const auto& a, const auto& b) {
    // A comparison with NaN is false both ways, which would make it equal to every number and
    // break the order the sort relies on; hence the tests first. The values 2, NaN, 5 come out as
    // 5, 2, NaN.
    if (std::isnan(a.first)) return false;
    if (std::isnan(b.first)) return true;
    return a.first > b.first;
  });
  FSorting = false;
  auto lines = std::move(FLines);
  FLines.clear();
  for (const auto& line : lines) wr.WritelnMarkup(line.second);
}

void TQ6HtmlTable::Close() {
  if (FClosed) return;
  FinishLine();
  if (FSorting) {
    // The rows are data; writing them unsorted beats losing them.
    ShowTableMessage("Table not sorted");
    for (const auto& line : FLines) wr.WritelnMarkup(line.second);
    FLines.clear();
    FSorting = false;
  }
  // Set before the end tag is written, so that the destructor does not try again if this write
  // throws.
  FClosed = true;
  wr.WritelnMarkup("</table>");
}

}  // namespace lirvo
