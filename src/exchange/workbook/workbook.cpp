#include "exchange/workbook/workbook.h"

#include "core/errors.h"
#include "core/html_escape.h"
#include "core/safe_file.h"
#include "core/text_encoding.h"
#include "exchange/workbook/workbook_refs.h"
#include "exchange/workbook/xlsx_writer.h"
#include "exchange/workbook/zip_builder.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string_view>
#include <utility>

namespace lirvo {

namespace {

constexpr int kMaxSheetRow = 1048576;
constexpr int kMaxSheetColumn = 16384;
constexpr zip_uint64_t kMaxPartBytes = 256ull << 20;   ///< one part, unpacked
constexpr zip_uint64_t kMaxTotalBytes = 1024ull << 20; ///< all parts read, unpacked
constexpr zip_int64_t kMaxEntries = 10000;
constexpr int kMaxXmlDepth = 64;
constexpr std::size_t kMaxSheets = 4096;
/// What the cells read may take: their texts (values, formulas, comments,
/// number formats), the shared strings and the styles, and a share per cell.
/// A text is copied into every cell that shows it, so a few bytes of a sheet
/// can ask for gigabytes (one long shared string in many cells); real
/// workbooks of the program take a few MiB.
constexpr std::uint64_t kMaxBuiltBytes = 128ull << 20;
/// A cell's entry in its sheet's table (the table's node of 112 bytes in the
/// block it takes) and the rounding of the blocks of its texts.
constexpr std::uint64_t kCellCost = 160;
/// A shared string's entry in the table of them and the rounding of its block.
constexpr std::uint64_t kStringCost = 56;
/// An entry of a list taken from a part (relationships, sheets, formats).
constexpr std::uint64_t kEntryCost = 128;
/// What the element tree of one part may take while it is read: its text,
/// which the tree points into, and its nodes. A part of a few hundred
/// kilobytes packed can hold tens of millions of empty elements, each a node
/// of the tree, or hundreds of megabytes of text; the size is counted before
/// the part is unpacked and the nodes as it is unpacked, before any tree is
/// built.
constexpr std::uint64_t kMaxTreeBytes = 128ull << 20;
constexpr std::uint64_t kNodeCost = 64;       ///< per '<': an element, its text or its end
constexpr std::uint64_t kAttributeCost = 40;  ///< per '=': an attribute
/// What reading a workbook holds at once: the part open (one at a time, each
/// within kMaxTreeBytes), what is built (within kMaxBuiltBytes) and the lists
/// taken from the parts. The reader's peak stays near this, whatever the
/// file, beside the file's own bytes.
constexpr std::uint64_t kMaxHeldBytes = 192ull << 20;
/// The longest name a part of a zip file can have.
constexpr std::size_t kMaxPartName = 0xFFFF;
/// At most this many bytes of a value from the file go into a message.
constexpr std::size_t kQuotedLength = 60;
constexpr std::size_t kReadPiece = 1 << 20;   ///< parts are unpacked in pieces of this size

const char* const kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kPackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const kSheetType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string CellAddress(int row, int column) { return ExcelColumnName(column) + std::to_string(row); }

std::string NumberText(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) throw EQ6InternalError("TWorkbook.NumberText");
  return {buffer, end};
}

std::optional<double> ParseNumber(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

/// "B3" to (3, 2); nullopt for anything else.
std::optional<std::pair<int, int>> ParseAddress(std::string_view address) {
  std::size_t i = 0;
  long column = 0;
  while (i < address.size() && std::isupper(static_cast<unsigned char>(address[i])) && column <= kMaxSheetColumn)
    column = column * 26 + (address[i++] - 'A' + 1);
  int row = 0;
  const auto [end, error] = std::from_chars(address.data() + i, address.data() + address.size(), row);
  if (i == 0 || error != std::errc() || end != address.data() + address.size()) return std::nullopt;
  if (row < 1 || row > kMaxSheetRow || column < 1 || column > kMaxSheetColumn) return std::nullopt;
  return std::pair{row, static_cast<int>(column)};
}

const char* const kOfficeRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::size_t kMaxLinks = 1000;
constexpr std::size_t kMaxStyles = 60000;
constexpr int kFirstCustomFormatId = 164;
constexpr double kMaxColumnWidth = 255;

/// The number formats every spreadsheet knows by number.
const std::pair<int, const char*> kBuiltinFormats[] = {
    {1, "0"},          {2, "0.00"},        {3, "#,##0"},     {4, "#,##0.00"}, {9, "0%"},
    {10, "0.00%"},     {11, "0.00E+00"},   {12, "# ?/?"},    {13, "# ?\?/?\?"}, {14, "mm-dd-yy"},
    {15, "d-mmm-yy"},  {16, "d-mmm"},      {17, "mmm-yy"},   {18, "h:mm AM/PM"}, {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},      {21, "h:mm:ss"},    {22, "m/d/yy h:mm"}, {45, "mm:ss"}, {46, "[h]:mm:ss"},
    {47, "mmss.0"},    {48, "##0.0E+0"},   {49, "@"},
};

std::optional<int> BuiltinFormatId(const std::string& code) {
  for (const auto& [id, text] : kBuiltinFormats)
    if (code == text) return id;
  return std::nullopt;
}

const char* BuiltinFormatCode(int id) {
  for (const auto& [builtin, text] : kBuiltinFormats)
    if (builtin == id) return text;
  return "";
}

std::string RelType(const char* kind) { return std::string(kOfficeRelNs) + kind; }

// --- writing -------------------------------------------------------------

/// Where a reference's target lies, as the link's relationship names it: a
/// folder-less name beside this workbook, a relative path as it is, an
/// absolute path as a file address.
std::string LinkTarget(const TExternalWorkbook& book) {
  const std::string path = book.Folder + book.File;
  if (path.empty() || path.front() != '/') return path;
  std::string url = "file://";
  for (const unsigned char c : path) {
    if (std::isalnum(c) || (c != 0 && std::strchr("/-._~", c))) {
      url += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      url += hex;
    }
  }
  return url;
}

std::optional<TExternalWorkbook> LinkedWorkbook(std::string target);

/// True when the workbook a formula names can be kept as a link: its
/// relationship names it so that reading gives the same folder and file.
bool Linkable(const TBookRef& ref) {
  if (IsLinkNumber(ref.File)) return false;
  const TExternalWorkbook book{ref.Folder, ref.File};
  return LinkedWorkbook(LinkTarget(book)) == book;
}

/// One workbook the formulas refer to, as the file keeps it.
struct TLinkOut {
  TExternalWorkbook Book;
  std::vector<std::string> Sheets;
  /// Values the formulas showed for single cells of the target, by sheet.
  std::map<std::size_t, std::map<std::pair<int, int>, TCellValue>> Values;

  std::size_t SheetIndex(const std::string& sheet) {
    const auto it = std::find(Sheets.begin(), Sheets.end(), sheet);
    if (it != Sheets.end()) return static_cast<std::size_t>(it - Sheets.begin());
    Sheets.push_back(sheet);
    return Sheets.size() - 1;
  }
};

/// What the parts of a workbook being written share: its links to other
/// workbooks and the table of cell styles.
class TWritePlan {
 public:
  explicit TWritePlan(const TWorkbook& book) {
    for (std::size_t s = 0; s < book.SheetCount(); ++s) {
      const TWorksheet& sheet = book.Sheet(s);
      for (const auto& [at, cell] : sheet.Cells())
        if (!cell.Formula.empty()) CollectLinks(cell);
      for (const auto& [at, style] : sheet.Styles()) StyleIndex(style);
    }
  }

  /// The formula of `cell` as the file keeps it.
  const std::string& FileFormula(const TWorkbookCell& cell) const {
    const auto it = FFileFormulas.find(&cell);
    return it != FFileFormulas.end() ? it->second : cell.Formula;
  }

  /// Index of the style in cellXfs (0 is the default style).
  std::size_t StyleIndex(const TCellStyle& style) {
    if (style == TCellStyle{}) return 0;
    const auto it = std::find(FStyles.begin(), FStyles.end(), style);
    if (it != FStyles.end()) return static_cast<std::size_t>(it - FStyles.begin()) + 1;
    FStyles.push_back(style);
    return FStyles.size();
  }
  std::size_t StyleIndex(const TCellStyle& style) const {
    if (style == TCellStyle{}) return 0;
    return static_cast<std::size_t>(std::find(FStyles.begin(), FStyles.end(), style) - FStyles.begin()) + 1;
  }

  const std::vector<TLinkOut>& Links() const { return FLinks; }
  bool HasStyles() const { return !FStyles.empty(); }
  std::string StylesXml() const;

 private:
  /// Numbers the workbooks `cell`'s formula names and keeps the formula as
  /// the file holds it, each book's prefix replaced by its link number.
  void CollectLinks(const TWorkbookCell& cell) {
    const auto refs = FindBookRefs(cell.Formula);
    if (refs.empty()) return;
    for (const TBookRef& ref : refs) {
      if (!Linkable(ref)) continue;
      const TExternalWorkbook book{ref.Folder, ref.File};
      std::size_t link = 0;
      for (; link < FLinks.size() && !(FLinks[link].Book == book); ++link) {
      }
      if (link == FLinks.size()) FLinks.push_back({book, {}, {}});
      const std::size_t sheet = FLinks[link].SheetIndex(ref.Sheet);
      if (refs.size() == 1 && !std::holds_alternative<std::monostate>(cell.Value))
        if (const auto at = SingleCellAfter(cell.Formula, ref)) FLinks[link].Values[sheet][*at] = cell.Value;
    }
    FFileFormulas[&cell] = ReplaceBookRefs(cell.Formula, refs, [&](const TBookRef& ref) -> std::optional<std::string> {
      if (!Linkable(ref)) return std::nullopt;
      return LinkBookPrefix(LinkIndex({ref.Folder, ref.File}) + 1, ref.Sheet);
    });
  }

  std::size_t LinkIndex(const TExternalWorkbook& book) const {
    for (std::size_t i = 0; i < FLinks.size(); ++i)
      if (FLinks[i].Book == book) return i;
    throw EQ6InternalError("TWritePlan.LinkIndex");
  }

  std::vector<TLinkOut> FLinks;
  std::map<const TWorkbookCell*, std::string> FFileFormulas;  ///< formulas naming other workbooks
  std::vector<TCellStyle> FStyles;  ///< cellXfs 1..n
};

std::string TWritePlan::StylesXml() const {
  auto doc = NewDocument();
  auto root = doc.append_child("styleSheet");
  root.append_attribute("xmlns") = kMainNs;
  std::vector<std::string> custom;
  auto formatId = [&](const std::string& code) {
    if (code.empty()) return 0;
    if (const auto id = BuiltinFormatId(code)) return *id;
    auto it = std::find(custom.begin(), custom.end(), code);
    if (it == custom.end()) it = custom.insert(custom.end(), code);
    return kFirstCustomFormatId + static_cast<int>(it - custom.begin());
  };
  std::vector<int> ids;
  for (const auto& style : FStyles) ids.push_back(formatId(style.NumberFormat));
  if (!custom.empty()) {
    auto formats = root.append_child("numFmts");
    formats.append_attribute("count") = static_cast<unsigned>(custom.size());
    for (std::size_t i = 0; i < custom.size(); ++i) {
      auto format = formats.append_child("numFmt");
      format.append_attribute("numFmtId") = kFirstCustomFormatId + static_cast<int>(i);
      format.append_attribute("formatCode") = custom[i].c_str();
    }
  }
  auto fonts = root.append_child("fonts");
  fonts.append_attribute("count") = 2;
  for (const bool red : {false, true}) {
    auto font = fonts.append_child("font");
    if (red) font.append_child("color").append_attribute("rgb") = "FFFF0000";
    font.append_child("sz").append_attribute("val") = 11;
    font.append_child("name").append_attribute("val") = "Calibri";
    font.append_child("family").append_attribute("val") = 2;
  }
  auto fills = root.append_child("fills");
  fills.append_attribute("count") = 2;
  for (const char* pattern : {"none", "gray125"})
    fills.append_child("fill").append_child("patternFill").append_attribute("patternType") = pattern;
  auto borders = root.append_child("borders");
  borders.append_attribute("count") = 1;
  auto border = borders.append_child("border");
  for (const char* side : {"left", "right", "top", "bottom", "diagonal"}) border.append_child(side);
  auto styleXfs = root.append_child("cellStyleXfs");
  styleXfs.append_attribute("count") = 1;
  auto base = styleXfs.append_child("xf");
  for (const char* name : {"numFmtId", "fontId", "fillId", "borderId"}) base.append_attribute(name) = 0;
  auto xfs = root.append_child("cellXfs");
  xfs.append_attribute("count") = static_cast<unsigned>(FStyles.size() + 1);
  auto addXf = [&](int numFmtId, int fontId) {
    auto xf = xfs.append_child("xf");
    xf.append_attribute("numFmtId") = numFmtId;
    xf.append_attribute("fontId") = fontId;
    xf.append_attribute("fillId") = 0;
    xf.append_attribute("borderId") = 0;
    xf.append_attribute("xfId") = 0;
    if (numFmtId != 0) xf.append_attribute("applyNumberFormat") = 1;
    if (fontId != 0) xf.append_attribute("applyFont") = 1;
  };
  addXf(0, 0);
  for (std::size_t i = 0; i < FStyles.size(); ++i) addXf(ids[i], FStyles[i].RedFont ? 1 : 0);
  auto cellStyles = root.append_child("cellStyles");
  cellStyles.append_attribute("count") = 1;
  auto normal = cellStyles.append_child("cellStyle");
  normal.append_attribute("name") = "Normal";
  normal.append_attribute("xfId") = 0;
  normal.append_attribute("builtinId") = 0;
  return XmlText(doc);
}

std::string PackageRelsXml() {
  auto doc = NewDocument();
  auto rels = doc.append_child("Relationships");
  rels.append_attribute("xmlns") = kPackageRelNs;
  auto rel = rels.append_child("Relationship");
  rel.append_attribute("Id") = "rId1";
  rel.append_attribute("Type") = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
  rel.append_attribute("Target") = "xl/workbook.xml";
  return XmlText(doc);
}

/// A relationships part of (id, type, target, external) rows.
struct TRel {
  std::string Id, Type, Target;
  bool External = false;
};

std::string RelsXml(const std::vector<TRel>& rows) {
  auto doc = NewDocument();
  auto rels = doc.append_child("Relationships");
  rels.append_attribute("xmlns") = kPackageRelNs;
  for (const auto& row : rows) {
    auto rel = rels.append_child("Relationship");
    rel.append_attribute("Id") = row.Id.c_str();
    rel.append_attribute("Type") = row.Type.c_str();
    rel.append_attribute("Target") = row.Target.c_str();
    if (row.External) rel.append_attribute("TargetMode") = "External";
  }
  return XmlText(doc);
}

std::string RelId(std::size_t n) { return "rId" + std::to_string(n); }

/// The workbook's relationships are numbered sheets rId1..n, then the
/// styles, then the links: the id of link `link` (from 0).
std::string LinkRelId(std::size_t link, std::size_t sheets, const TWritePlan& plan) {
  return RelId(sheets + (plan.HasStyles() ? 1 : 0) + link + 1);
}

std::vector<TRel> WorkbookRels(std::size_t sheets, const TWritePlan& plan) {
  std::vector<TRel> rels;
  for (std::size_t i = 0; i < sheets; ++i) rels.push_back({RelId(i + 1), kSheetType, SheetPartName(i)});
  if (plan.HasStyles()) rels.push_back({RelId(sheets + 1), RelType("styles"), "styles.xml"});
  for (std::size_t i = 0; i < plan.Links().size(); ++i)
    rels.push_back({LinkRelId(i, sheets, plan), RelType("externalLink"),
                    "externalLinks/externalLink" + std::to_string(i + 1) + ".xml"});
  return rels;
}

std::string WorkbookXml(const std::vector<std::string>& names, const TWritePlan& plan) {
  auto doc = NewDocument();
  auto book = doc.append_child("workbook");
  book.append_attribute("xmlns") = kMainNs;
  book.append_attribute("xmlns:r") = kRelNs;
  auto sheets = book.append_child("sheets");
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto sheet = sheets.append_child("sheet");
    sheet.append_attribute("name") = names[i].c_str();
    sheet.append_attribute("sheetId") = static_cast<unsigned>(i + 1);
    sheet.append_attribute("r:id") = RelId(i + 1).c_str();
  }
  if (!plan.Links().empty()) {
    auto references = book.append_child("externalReferences");
    for (std::size_t i = 0; i < plan.Links().size(); ++i)
      references.append_child("externalReference").append_attribute("r:id") = LinkRelId(i, names.size(), plan).c_str();
  }
  return XmlText(doc);
}

void WriteCachedValue(pugi::xml_node cell, const TCellValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    cell.append_attribute("t") = "str";
    cell.append_child("v").text().set(text->c_str());
  } else if (const auto* flag = std::get_if<bool>(&value)) {
    cell.append_attribute("t") = "b";
    cell.append_child("v").text().set(*flag ? "1" : "0");
  } else if (const auto* number = std::get_if<double>(&value)) {
    cell.append_child("v").text().set(NumberText(*number).c_str());
  }
}

std::string ExternalLinkXml(const TLinkOut& link) {
  auto doc = NewDocument();
  auto root = doc.append_child("externalLink");
  root.append_attribute("xmlns") = kMainNs;
  root.append_attribute("xmlns:r") = kRelNs;
  auto book = root.append_child("externalBook");
  book.append_attribute("r:id") = "rId1";
  auto names = book.append_child("sheetNames");
  for (const auto& sheet : link.Sheets) names.append_child("sheetName").append_attribute("val") = sheet.c_str();
  auto dataSet = book.append_child("sheetDataSet");
  for (std::size_t s = 0; s < link.Sheets.size(); ++s) {
    auto data = dataSet.append_child("sheetData");
    data.append_attribute("sheetId") = static_cast<unsigned>(s);
    const auto values = link.Values.find(s);
    if (values == link.Values.end()) continue;
    pugi::xml_node row;
    int rowNumber = 0;
    for (const auto& [at, value] : values->second) {
      if (at.first != rowNumber) {
        rowNumber = at.first;
        row = data.append_child("row");
        row.append_attribute("r") = rowNumber;
      }
      auto cell = row.append_child("cell");
      cell.append_attribute("r") = CellAddress(at.first, at.second).c_str();
      WriteCachedValue(cell, value);
    }
  }
  return XmlText(doc);
}

void WriteValue(TXmlTextWriter& xml, const TWorkbookCell& content, const TWritePlan& plan) {
  const bool formula = !content.Formula.empty();
  if (const auto* text = std::get_if<std::string>(&content.Value)) {
    if (formula) {
      xml.Attribute("t", "str").EndStart().Element("f", plan.FileFormula(content)).Element("v", *text);
    } else {
      xml.Attribute("t", "inlineStr").EndStart().Open("is").EndStart();
      xml.Open("t").Attribute("xml:space", "preserve").EndStart().Text(*text).Close("t").Close("is");
    }
  } else if (const auto* flag = std::get_if<bool>(&content.Value)) {
    xml.Attribute("t", "b").EndStart();
    if (formula) xml.Element("f", plan.FileFormula(content));
    xml.Element("v", *flag ? "1" : "0");
  } else {
    xml.EndStart();
    if (formula) xml.Element("f", plan.FileFormula(content));
    if (const auto* number = std::get_if<double>(&content.Value)) xml.Element("v", NumberText(*number));
  }
  xml.Close("c");
}

std::string CommentsPartName(std::size_t sheet) { return "comments" + std::to_string(sheet + 1) + ".xml"; }
std::string DrawingPartName(std::size_t sheet) { return "drawings/vmlDrawing" + std::to_string(sheet + 1) + ".vml"; }

std::string SheetXml(const TWorksheet& sheet, const TWritePlan& plan) {
  // Written as text: a raster sheet holds tens of thousands of cells, and an
  // element tree of them costs several times the writing itself.
  TXmlTextWriter xml(256 + sheet.Cells().size() * 48);
  xml.Open("worksheet").Attribute("xmlns", kMainNs).Attribute("xmlns:r", kRelNs).EndStart();
  if (!sheet.ColumnWidths().empty()) {
    xml.Open("cols").EndStart();
    for (const auto& [column, width] : sheet.ColumnWidths())
      xml.Open("col").Attribute("min", column).Attribute("max", column).Attribute("width", NumberText(width))
          .Attribute("customWidth", 1).Empty();
    xml.Close("cols");
  }
  xml.Open("sheetData").EndStart();
  // Cells in address order: those with content and those with a style only,
  // the two sorted maps walked side by side.
  const auto& cells = sheet.Cells();
  const auto& styles = sheet.Styles();
  auto cell = cells.begin();
  auto style = styles.begin();
  int rowNumber = 0;
  while (cell != cells.end() || style != styles.end()) {
    const bool takeCell = cell != cells.end() && (style == styles.end() || cell->first <= style->first);
    const std::pair<int, int> at = takeCell ? cell->first : style->first;
    if (at.first != rowNumber) {
      if (rowNumber != 0) xml.Close("row");
      rowNumber = at.first;
      xml.Open("row").Attribute("r", rowNumber).EndStart();
    }
    xml.Open("c").Attribute("r", CellAddress(at.first, at.second));
    if (style != styles.end() && style->first == at) {
      xml.Attribute("s", static_cast<long long>(plan.StyleIndex(style->second)));
      ++style;
    }
    if (takeCell) {
      WriteValue(xml, cell->second, plan);
      ++cell;
    } else {
      xml.Empty();
    }
  }
  if (rowNumber != 0) xml.Close("row");
  xml.Close("sheetData");
  if (const auto hash = sheet.ProtectionHash()) {
    char hex[8];
    const auto [end, error] = std::to_chars(hex, hex + sizeof hex, *hash, 16);
    std::string text(hex, end);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    xml.Open("sheetProtection").Attribute("password", text).Attribute("sheet", 1).Attribute("objects", 1)
        .Attribute("scenarios", 1).Empty();
  }
  if (!sheet.Comments().empty()) xml.Open("legacyDrawing").Attribute("r:id", "rId2").Empty();
  xml.Close("worksheet");
  return xml.Finish();
}

std::string CommentsXml(const TWorksheet& sheet) {
  auto doc = NewDocument();
  auto root = doc.append_child("comments");
  root.append_attribute("xmlns") = kMainNs;
  root.append_child("authors").append_child("author").text().set("Lirvo");
  auto list = root.append_child("commentList");
  for (const auto& [at, text] : sheet.Comments()) {
    auto comment = list.append_child("comment");
    comment.append_attribute("ref") = CellAddress(at.first, at.second).c_str();
    comment.append_attribute("authorId") = 0;
    auto t = comment.append_child("text").append_child("t");
    t.append_attribute("xml:space") = "preserve";
    t.text().set(text.c_str());
  }
  return XmlText(doc);
}

/// The drawing that shows a sheet's comments as notes in spreadsheet programs
/// which place notes through it.
std::string CommentDrawingXml(const TWorksheet& sheet, std::size_t sheetIndex) {
  pugi::xml_document doc;
  auto root = doc.append_child("xml");
  root.append_attribute("xmlns:v") = "urn:schemas-microsoft-com:vml";
  root.append_attribute("xmlns:o") = "urn:schemas-microsoft-com:office:office";
  root.append_attribute("xmlns:x") = "urn:schemas-microsoft-com:office:excel";
  auto layout = root.append_child("o:shapelayout");
  layout.append_attribute("v:ext") = "edit";
  auto idmap = layout.append_child("o:idmap");
  idmap.append_attribute("v:ext") = "edit";
  idmap.append_attribute("data") = static_cast<unsigned>(sheetIndex + 1);
  auto type = root.append_child("v:shapetype");
  type.append_attribute("id") = "_x0000_t202";
  type.append_attribute("coordsize") = "21600,21600";
  type.append_attribute("o:spt") = "202";
  type.append_attribute("path") = "m,l,21600r21600,l21600,xe";
  type.append_child("v:stroke").append_attribute("joinstyle") = "miter";
  auto typePath = type.append_child("v:path");
  typePath.append_attribute("gradientshapeok") = "t";
  typePath.append_attribute("o:connecttype") = "rect";
  std::size_t shapeId = 1024 * (sheetIndex + 1);
  for (const auto& [at, text] : sheet.Comments()) {
    auto shape = root.append_child("v:shape");
    shape.append_attribute("id") = ("_x0000_s" + std::to_string(++shapeId)).c_str();
    shape.append_attribute("type") = "#_x0000_t202";
    shape.append_attribute("style") =
        "position:absolute;margin-left:59.25pt;margin-top:1.5pt;width:108pt;height:59.25pt;z-index:1;visibility:hidden";
    shape.append_attribute("fillcolor") = "#ffffe1";
    shape.append_attribute("o:insetmode") = "auto";
    shape.append_child("v:fill").append_attribute("color2") = "#ffffe1";
    auto shadow = shape.append_child("v:shadow");
    shadow.append_attribute("on") = "t";
    shadow.append_attribute("color") = "black";
    shadow.append_attribute("obscured") = "t";
    shape.append_child("v:path").append_attribute("o:connecttype") = "none";
    shape.append_child("v:textbox").append_child("div").append_attribute("style") = "text-align:left";
    auto data = shape.append_child("x:ClientData");
    data.append_attribute("ObjectType") = "Note";
    data.append_child("x:MoveWithCells");
    data.append_child("x:SizeWithCells");
    const int row = at.first - 1, column = at.second - 1;
    const std::string anchor = std::to_string(column + 1) + ", 15, " + std::to_string(std::max(row - 1, 0)) + ", 2, " +
                               std::to_string(column + 3) + ", 15, " + std::to_string(row + 3) + ", 16";
    data.append_child("x:Anchor").text().set(anchor.c_str());
    data.append_child("x:AutoFill").text().set("False");
    data.append_child("x:Row").text().set(row);
    data.append_child("x:Column").text().set(column);
  }
  return XmlText(doc);
}

std::string WorkbookContentTypesXml(const TWorkbook& book, const TWritePlan& plan) {
  pugi::xml_document doc;
  const std::string base = ContentTypesXml(book.SheetCount());
  doc.load_buffer(base.data(), base.size(), pugi::parse_default | pugi::parse_declaration);
  auto types = doc.document_element();
  auto add = [&](const std::string& part, const char* kind) {
    auto node = types.append_child("Override");
    node.append_attribute("PartName") = part.c_str();
    node.append_attribute("ContentType") =
        (std::string("application/vnd.openxmlformats-officedocument.spreadsheetml.") + kind + "+xml").c_str();
  };
  bool comments = false;
  for (std::size_t i = 0; i < book.SheetCount(); ++i)
    if (!book.Sheet(i).Comments().empty()) {
      add("/xl/" + CommentsPartName(i), "comments");
      comments = true;
    }
  if (comments) {
    auto vml = types.insert_child_after("Default", types.first_child());
    vml.append_attribute("Extension") = "vml";
    vml.append_attribute("ContentType") = "application/vnd.openxmlformats-officedocument.vmlDrawing";
  }
  if (plan.HasStyles()) add("/xl/styles.xml", "styles");
  for (std::size_t i = 0; i < plan.Links().size(); ++i)
    add("/xl/externalLinks/externalLink" + std::to_string(i + 1) + ".xml", "externalLink");
  return XmlText(doc);
}

// --- reading -------------------------------------------------------------

std::string MiB(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

/// `text` from a file as a message shows it: cut after kQuotedLength bytes
/// (at a character's start), so that a value of megabytes stays readable.
std::string Shortened(std::string_view text) {
  if (text.size() <= kQuotedLength) return std::string(text);
  std::size_t length = kQuotedLength;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return std::string(text.substr(0, length)) + "…";
}

std::string Quoted(std::string_view text) { return "\"" + Shortened(text) + "\""; }

/// Compares as Lower(a) == Lower(b) does, without copying either.
bool SameWithoutCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

/// The parts of a zip file held in memory, read one by one by name. What
/// reading the workbook holds at once is counted here before it is taken:
/// the text and tree of each part open, what the cells and strings read
/// keep, the lists taken from the parts. Beyond kMaxHeldBytes the workbook
/// is refused, naming the part.
class TZipReader {
 public:
  TZipReader(const std::string& bytes, std::string label) : FLabel(std::move(label)) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source) {
      FArchive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
      if (!FArchive) zip_source_free(source);
    }
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    if (!FArchive) throw EQ6Error(FLabel + ": not a workbook (" + why + ")");
    if (zip_get_num_entries(FArchive, 0) > kMaxEntries) throw EQ6Error(FLabel + ": too many parts in the workbook");
  }
  ~TZipReader() {
    if (FArchive) zip_discard(FArchive);
  }
  TZipReader(const TZipReader&) = delete;
  TZipReader& operator=(const TZipReader&) = delete;

  bool Has(const std::string& name) const { return zip_name_locate(FArchive, name.c_str(), 0) >= 0; }

  /// The names of the parts, in the order the file holds them.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(FArchive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
      if (const char* name = zip_get_name(FArchive, static_cast<zip_uint64_t>(i), 0)) names.emplace_back(name);
    return names;
  }

  /// The part `name`, unpacked piece by piece. `sized` (when given) learns
  /// the size the part unpacks to before anything is unpacked and may refuse
  /// it by raising; the text then takes that size at once. `piece` (when
  /// given) sees each piece as it comes and may refuse the part by raising,
  /// before the rest is unpacked.
  std::string Read(const std::string& name, const std::function<void(std::uint64_t)>& sized = {},
                   const std::function<void(std::string_view)>& piece = {}) {
    const zip_int64_t index = zip_name_locate(FArchive, name.c_str(), 0);
    if (index < 0) Fail(name, "missing");
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(FArchive, static_cast<zip_uint64_t>(index), 0, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE))
      Fail(name, "unreadable");
    if (stat.size > kMaxPartBytes || FTotal + stat.size > kMaxTotalBytes) Fail(name, "too large");
    if (sized) sized(stat.size);
    FTotal += stat.size;
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(FArchive, static_cast<zip_uint64_t>(index), 0),
                                                            &zip_fclose);
    if (!file) Fail(name, zip_strerror(FArchive));
    // Unless the size was counted, the text grows as it is unpacked: the size
    // the zip file claims is taken only once the content has come.
    std::string content;
    content.reserve(static_cast<std::size_t>(sized ? stat.size : std::min<zip_uint64_t>(stat.size, kReadPiece)));
    while (content.size() < stat.size) {
      const std::size_t want = static_cast<std::size_t>(std::min<zip_uint64_t>(stat.size - content.size(), kReadPiece));
      const std::size_t had = content.size();
      content.resize(had + want);
      const zip_int64_t read = zip_fread(file.get(), content.data() + had, want);
      if (read != static_cast<zip_int64_t>(want)) Fail(name, "damaged");
      if (piece) piece(std::string_view(content).substr(had));
    }
    return content;
  }

  /// `bytes` more are about to be held for reading `part`.
  void Hold(const std::string& part, std::uint64_t bytes) {
    if (bytes > kMaxHeldBytes - FHeld)
      Fail(part, "too large to read: with what is read already, the workbook would take more than " +
                     MiB(kMaxHeldBytes));
    FHeld += bytes;
  }
  /// `bytes` held before are given back.
  void Release(std::uint64_t bytes) { FHeld -= std::min(bytes, FHeld); }

  [[noreturn]] void Fail(const std::string& part, const std::string& why) const {
    throw EQ6Error(FLabel + ": part " + Shortened(part) + " of the workbook is " + why);
  }
  const std::string& Label() const { return FLabel; }

 private:
  std::string FLabel;
  zip_t* FArchive = nullptr;
  zip_uint64_t FTotal = 0;
  std::uint64_t FHeld = 0;
};

/// Bytes held for reading while this lives, given back at its end.
class THeld {
 public:
  explicit THeld(TZipReader& zip) : FZip(zip) {}
  ~THeld() { FZip.Release(FBytes); }
  THeld(const THeld&) = delete;
  THeld& operator=(const THeld&) = delete;
  void Add(const std::string& part, std::uint64_t bytes) {
    FZip.Hold(part, bytes);
    FBytes += bytes;
  }

 private:
  TZipReader& FZip;
  std::uint64_t FBytes = 0;
};

/// Depth of the element tree, walked without recursion.
int XmlDepth(const pugi::xml_node& root) {
  int depth = 0, deepest = 0;
  pugi::xml_node node = root.first_child();
  while (node) {
    if (node.first_child()) {
      node = node.first_child();
      deepest = std::max(deepest, ++depth);
      if (deepest > kMaxXmlDepth) return deepest;
      continue;
    }
    while (node && !node.next_sibling()) {
      node = node.parent();
      --depth;
      if (node == root) return deepest;
    }
    if (node) node = node.next_sibling();
  }
  return deepest;
}

/// True when the parser would turn a part beginning with `head` into UTF-8
/// in a buffer of its own: text in UTF-16 or UTF-32, or a declaration that
/// names another encoding.
bool MayBeConverted(std::string_view head) {
  if (head.size() >= 2 && (head[0] == '\0' || head[1] == '\0' || static_cast<unsigned char>(head[0]) >= 0xFE))
    return true;
  if (!head.starts_with("<?xml")) return false;
  const std::string declaration = Lower(std::string(head.substr(0, std::min<std::size_t>(head.find("?>"), 256))));
  return declaration.find("encoding") != std::string::npos && declaration.find("utf-8") == std::string::npos &&
         declaration.find("utf8") == std::string::npos;
}

/// A part parsed in place: the tree's names and values point into the part's
/// text, which is kept once, and both are counted as held while they live.
/// No document type is read, so no entity reaches outside the part. What the
/// part takes is counted before it is taken: the size it unpacks to before
/// anything is unpacked, its tree while it is unpacked (every '<' a node,
/// every '=' an attribute, a little more than they take), a second buffer
/// when its text must be converted; beyond kMaxTreeBytes the part is refused
/// before its tree is built.
class TPartXml {
 public:
  TPartXml(TZipReader& zip, const std::string& name, unsigned extraFlags = 0) : FHeld(zip) {
    std::uint64_t cost = 0, size = 0;
    const auto charge = [&](std::uint64_t bytes) {
      cost += bytes;
      if (cost > kMaxTreeBytes)
        zip.Fail(name, "too large to read: its XML tree would take more than " + MiB(kMaxTreeBytes) +
                           " (millions of elements or hundreds of megabytes of text?)");
      FHeld.Add(name, bytes);
    };
    bool first = true;
    FText = zip.Read(
        name,
        [&](std::uint64_t bytes) {
          size = bytes;
          charge(bytes);
        },
        [&](std::string_view piece) {
          if (std::exchange(first, false) && MayBeConverted(piece)) charge(2 * size);
          charge(kNodeCost * static_cast<std::uint64_t>(std::count(piece.begin(), piece.end(), '<')) +
                 kAttributeCost * static_cast<std::uint64_t>(std::count(piece.begin(), piece.end(), '=')));
        });
    const auto result =
        FDoc.load_buffer_inplace(FText.data(), FText.size(), (pugi::parse_default | extraFlags) & ~pugi::parse_doctype);
    if (!result) zip.Fail(name, std::string("not well-formed XML (") + result.description() + ")");
    if (XmlDepth(FDoc) > kMaxXmlDepth) zip.Fail(name, "nested too deeply");
  }
  TPartXml(const TPartXml&) = delete;
  TPartXml& operator=(const TPartXml&) = delete;

  pugi::xml_node Root() const { return FDoc.document_element(); }
  pugi::xml_document& Document() { return FDoc; }

 private:
  THeld FHeld;
  std::string FText;  ///< what the tree's names and values point into
  pugi::xml_document FDoc;
};

/// True when the program keeps `text` as it is: printable ASCII, tabs and
/// line ends (XmlSafeText leaves it alone).
bool IsPlainText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && !IsUnwritableInMarkup(byte);
  });
}

/// The size of XmlSafeText(text), counted without making it.
std::uint64_t XmlSafeSize(std::string_view text) {
  std::uint64_t size = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = NextCodePoint(text, pos);
    if (!IsUnwritableInMarkup(cp)) size += cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
  }
  return size;
}

/// The element's name without its namespace prefix.
bool Is(const pugi::xml_node& node, const char* local) {
  const char* name = node.name();
  const char* colon = std::strrchr(name, ':');
  return std::strcmp(colon ? colon + 1 : name, local) == 0;
}

pugi::xml_node Child(const pugi::xml_node& node, const char* local) {
  for (auto child : node.children())
    if (Is(child, local)) return child;
  return {};
}

/// A relationship's target resolved against the folder of xl/workbook.xml.
std::string WorkbookTarget(std::string_view target) {
  if (!target.empty() && target.front() == '/') return std::string(target.substr(1));
  return "xl/" + std::string(target);
}

/// The part a relationship of `part` points to: relative to the part's
/// folder, or from the package root for a target starting with '/'. Empty
/// for a target leaving the package.
std::string RelatedPart(const std::string& part, const std::string& target) {
  std::vector<std::string> names;
  std::string path = target;
  if (!path.empty() && path.front() == '/') {
    path.erase(0, 1);
  } else {
    const std::size_t slash = part.rfind('/');
    if (slash != std::string::npos) path = part.substr(0, slash + 1) + path;
  }
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t next = std::min(path.find('/', at), path.size());
    const std::string name = path.substr(at, next - at);
    if (name == "..") {
      if (names.empty()) return {};
      names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    at = next + 1;
  }
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : "/") + name;
  return joined;
}

/// "xl/worksheets/sheet1.xml" → "xl/worksheets/_rels/sheet1.xml.rels".
std::string RelsPartOf(const std::string& part) {
  const std::size_t slash = part.rfind('/');
  if (slash == std::string::npos) return "_rels/" + part + ".rels";
  return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

/// True for a relationship whose id or target no part of a zip file could
/// carry (a part's name takes at most 65 535 bytes): it names nothing the
/// workbook holds and is left out.
bool Unnameable(const pugi::xml_node& rel) {
  return std::strlen(rel.attribute("Id").value()) > kMaxPartName ||
         std::strlen(rel.attribute("Target").value()) > kMaxPartName;
}

struct TRelIn {
  std::string Target;
  bool External = false;
  bool Comments = false;  ///< of the type of cell comments
};

/// The relationships of `part` by id; none when it has no relationships
/// part. Each is held by `held` while the caller keeps the list.
std::map<std::string, TRelIn, std::less<>> PartRels(TZipReader& zip, const std::string& part, THeld& held) {
  std::map<std::string, TRelIn, std::less<>> rels;
  const std::string name = RelsPartOf(part);
  if (!zip.Has(name)) return rels;
  const TPartXml doc(zip, name);
  for (auto rel : doc.Root().children()) {
    if (!Is(rel, "Relationship") || Unnameable(rel)) continue;
    const char* id = rel.attribute("Id").value();
    const char* target = rel.attribute("Target").value();
    held.Add(name, kEntryCost + std::strlen(id) + std::strlen(target));
    rels[id] = {target, std::string_view(rel.attribute("TargetMode").value()) == "External",
                std::string_view(rel.attribute("Type").value()).ends_with("/comments")};
  }
  return rels;
}

/// The value of the attribute "r:id" (whatever its prefix), as the tree holds it.
std::string_view RelIdOf(const pugi::xml_node& node) {
  for (auto attribute : node.attributes())
    if (std::string_view(attribute.name()).ends_with(":id")) return attribute.value();
  return {};
}

/// Counts what the cells, strings and styles read keep and refuses the
/// workbook, naming the part, before they take more than kMaxBuiltBytes;
/// what they keep is held by the reader to its end.
class TBuildBudget {
 public:
  explicit TBuildBudget(TZipReader& zip) : FZip(zip) {}
  /// `bytes` more are about to be built for `part`.
  void Charge(const std::string& part, std::uint64_t bytes) {
    FUsed += bytes;
    if (FUsed > kMaxBuiltBytes)
      FZip.Fail(part, "too large to read: its cells would take more than " + MiB(kMaxBuiltBytes) +
                          " (a long text repeated in many cells?)");
    FZip.Hold(part, bytes);
  }
  /// A cell (or comment) with `bytes` of text.
  void ChargeCell(const std::string& part, std::uint64_t bytes) { Charge(part, bytes + kCellCost); }
  /// A text of `part` as the program keeps texts: only characters XML may
  /// carry (XmlSafeText), so that what is read is written back the same;
  /// charged before it is copied, and copied once.
  std::string Text(const std::string& part, std::string_view text) {
    if (IsPlainText(text)) {
      Charge(part, text.size());
      return std::string(text);
    }
    Charge(part, XmlSafeSize(text));
    return XmlSafeText(text);
  }
  TZipReader& Zip() { return FZip; }

 private:
  TZipReader& FZip;
  std::uint64_t FUsed = 0;
};

/// Calls `run` with the text of each <t> run below a string item: the plain
/// text first, then the runs of rich text.
template <typename Run>
void ForEachTextRun(const pugi::xml_node& item, Run&& run) {
  if (auto t = Child(item, "t")) run(std::string_view(t.text().get()));
  for (auto r : item.children())
    if (Is(r, "r"))
      if (auto t = Child(r, "t")) run(std::string_view(t.text().get()));
}

/// All text of the <t> runs below a string item (plain or rich text), charged
/// to `budget` before it is copied.
std::string StringItemText(const pugi::xml_node& item, const std::string& part, TBuildBudget& budget) {
  std::size_t runs = 0, length = 0;
  std::string_view only;
  ForEachTextRun(item, [&](std::string_view text) {
    ++runs;
    length += text.size();
    only = text;
  });
  if (runs <= 1) return budget.Text(part, only);
  // The runs joined first, then kept as texts are kept: the joined runs are
  // held while they are turned into the kept text.
  THeld joined(budget.Zip());
  joined.Add(part, length);
  std::string text;
  text.reserve(length);
  ForEachTextRun(item, [&](std::string_view run) { text += run; });
  return budget.Text(part, text);
}

/// The shared strings of the workbook, each charged to `budget` before it is
/// copied: millions of empty items are few bytes in the file but a table
/// entry each, and one item may hold the most of the part.
std::vector<std::string> SharedStrings(TZipReader& zip, TBuildBudget& budget) {
  std::vector<std::string> strings;
  const std::string part = "xl/sharedStrings.xml";
  if (!zip.Has(part)) return strings;
  const TPartXml doc(zip, part);
  std::size_t count = 0;
  for (auto item : doc.Root().children()) count += Is(item, "si") ? 1 : 0;
  budget.Charge(part, kStringCost * count);
  strings.reserve(count);
  for (auto item : doc.Root().children())
    if (Is(item, "si")) strings.push_back(StringItemText(item, part, budget));
  return strings;
}

/// The cell styles of a workbook's styles part, by cellXfs index; each
/// charged to `budget` before it is made.
std::vector<TCellStyle> ReadStyles(TZipReader& zip, const std::string& part, TBuildBudget& budget) {
  std::vector<TCellStyle> styles;
  if (part.empty() || !zip.Has(part)) return styles;
  const TPartXml doc(zip, part);
  const auto root = doc.Root();
  std::map<long long, std::string> formats;
  for (auto format : Child(root, "numFmts").children())
    if (Is(format, "numFmt")) {
      budget.Charge(part, kEntryCost);
      formats[format.attribute("numFmtId").as_llong()] = budget.Text(part, format.attribute("formatCode").value());
    }
  std::vector<bool> redFonts;
  for (auto font : Child(root, "fonts").children()) {
    if (!Is(font, "font")) continue;
    const auto color = Child(font, "color");
    const std::string_view rgb = color.attribute("rgb").value();
    const int indexed = color.attribute("indexed").as_int(-1);
    redFonts.push_back(((rgb.size() == 8 || rgb.size() == 6) && Lower(std::string(rgb)).ends_with("ff0000")) ||
                       indexed == 2 || indexed == 10);
    if (redFonts.size() > kMaxStyles) zip.Fail(part, "listing too many fonts");
  }
  for (auto xf : Child(root, "cellXfs").children()) {
    if (!Is(xf, "xf")) continue;
    if (styles.size() >= kMaxStyles) zip.Fail(part, "listing too many cell styles");
    const long long formatId = xf.attribute("numFmtId").as_llong();
    const auto custom = formats.find(formatId);
    const std::string_view code =
        custom != formats.end() ? std::string_view(custom->second) : BuiltinFormatCode(static_cast<int>(formatId));
    TCellStyle style;
    if (!SameWithoutCase(code, "general")) {
      budget.Charge(part, kEntryCost + code.size());
      style.NumberFormat = code;
    }
    const long long fontId = xf.attribute("fontId").as_llong();
    style.RedFont = fontId >= 0 && fontId < static_cast<long long>(redFonts.size()) && redFonts[fontId];
    styles.push_back(std::move(style));
  }
  return styles;
}

/// A workbook named by a link's relationship: the folder (ending in '/', or
/// empty) and the file; nullopt for one a formula cannot name.
std::optional<TExternalWorkbook> LinkedWorkbook(std::string target) {
  if (target.starts_with("file://")) {
    target.erase(0, 7);
    if (target.size() > 3 && target[0] == '/' && std::isalpha(static_cast<unsigned char>(target[1])) && target[2] == ':')
      target.erase(0, 1);  // file:///C:/... names a drive
    std::string decoded;
    for (std::size_t i = 0; i < target.size(); ++i) {
      unsigned value = 0;
      if (target[i] == '%' && i + 2 < target.size() &&
          std::from_chars(target.data() + i + 1, target.data() + i + 3, value, 16).ptr == target.data() + i + 3) {
        decoded += static_cast<char>(value);
        i += 2;
      } else {
        decoded += target[i];
      }
    }
    target = decoded;
  }
  std::replace(target.begin(), target.end(), '\\', '/');
  if (NeedsXmlSafeText(target)) return std::nullopt;  // no part could name it again
  const std::size_t slash = target.rfind('/');
  TExternalWorkbook book;
  book.Folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  book.File = slash == std::string::npos ? target : target.substr(slash + 1);
  if (book.File.empty() || book.File.find_first_of("[]'") != std::string::npos || book.Folder.find('\'') != std::string::npos)
    return std::nullopt;
  return book;
}

/// The workbooks the file's links name, by link number (from 1): `ids` are
/// the relationship ids of the links in the file's order. A link that cannot
/// be read or named stays out, and its formulas keep their numbers. Each
/// workbook kept is charged to `budget`.
std::map<std::size_t, TExternalWorkbook> ReadLinks(TZipReader& zip, const std::vector<std::string>& ids,
                                                   const std::map<std::string, std::string, std::less<>>& targets,
                                                   TBuildBudget& budget) {
  std::map<std::size_t, TExternalWorkbook> links;
  for (std::size_t number = 1; number <= ids.size(); ++number) {
    const auto target = targets.find(ids[number - 1]);
    if (target == targets.end() || !zip.Has(target->second)) continue;
    std::string id;  // of the relationship that names the workbook
    {
      const TPartXml doc(zip, target->second);
      const auto external = Child(doc.Root(), "externalBook");
      if (!external) continue;
      budget.Charge(target->second, RelIdOf(external).size());
      id = RelIdOf(external);
    }
    THeld held(zip);
    const auto rels = PartRels(zip, target->second, held);
    const auto rel = rels.find(id);
    if (rel == rels.end()) continue;
    budget.Charge(target->second, kEntryCost + rel->second.Target.size());
    if (auto linked = LinkedWorkbook(rel->second.Target)) links[number] = std::move(*linked);
  }
  return links;
}

/// What reading a sheet needs from the rest of the workbook.
struct TReadContext {
  std::vector<std::string> Strings;
  std::vector<TCellStyle> Styles;
  std::map<std::size_t, TExternalWorkbook> Links;

  /// The formula in the form a user sees, with the links' folders and files;
  /// each folder and file put in is charged to `budget` first (a short
  /// reference may stand for a long path), and the formula read is held
  /// while the one shown is made of it.
  std::string VisibleFormula(std::string formula, const std::string& part, TBuildBudget& budget) const {
    if (Links.empty()) return formula;
    THeld before(budget.Zip());
    before.Add(part, formula.size());
    return ReplaceBookRefs(formula, [&](const TBookRef& ref) -> std::optional<std::string> {
      if (!ref.Folder.empty() || !IsLinkNumber(ref.File)) return std::nullopt;
      const auto link = Links.find(std::stoul(ref.File));
      if (link == Links.end()) return std::nullopt;
      budget.Charge(part, link->second.Folder.size() + link->second.File.size() + ref.Sheet.size());
      return VisibleBookPrefix(link->second.Folder, link->second.File, ref.Sheet);
    });
  }
};

void ReadComments(TZipReader& zip, const std::string& part, TWorksheet& sheet, TBuildBudget& budget) {
  const TPartXml doc(zip, part);
  for (auto comment : Child(doc.Root(), "commentList").children()) {
    if (!Is(comment, "comment")) continue;
    const auto at = ParseAddress(comment.attribute("ref").value());
    if (!at) zip.Fail(part, "holding a comment on the address " + Quoted(comment.attribute("ref").value()));
    budget.ChargeCell(part, 0);
    sheet.SetComment(at->first, at->second, StringItemText(Child(comment, "text"), part, budget));
  }
}

void ReadColumnWidths(TZipReader& zip, const std::string& part, const pugi::xml_node& root, TWorksheet& sheet) {
  long long assigned = 0;
  for (auto col : Child(root, "cols").children()) {
    if (!Is(col, "col") || !col.attribute("width")) continue;
    const long long first = col.attribute("min").as_llong(), last = col.attribute("max").as_llong();
    const double width = col.attribute("width").as_double();
    if (first < 1 || last < first || last > kMaxSheetColumn) zip.Fail(part, "holding a column range outside the sheet");
    if ((assigned += last - first + 1) > 4 * kMaxSheetColumn) zip.Fail(part, "listing too many column widths");
    if (!std::isfinite(width) || width <= 0) continue;
    for (long long column = first; column <= last; ++column) sheet.SetColumnWidth(static_cast<int>(column), width);
  }
}

/// The cells, column widths and protection of the sheet part `part`.
void ReadSheetPart(TZipReader& zip, const std::string& part, const TReadContext& context, TWorksheet& sheet,
                   TBuildBudget& budget) {
  const TPartXml doc(zip, part);
  const auto root = doc.Root();
  ReadColumnWidths(zip, part, root, sheet);
  for (auto row : Child(root, "sheetData").children()) {
    if (!Is(row, "row")) continue;
    for (auto c : row.children()) {
      if (!Is(c, "c")) continue;
      const auto at = ParseAddress(c.attribute("r").value());
      if (!at) zip.Fail(part, "holding a cell with the address " + Quoted(c.attribute("r").value()));
      if (const auto s = c.attribute("s")) {
        const long long index = s.as_llong(-1);
        if (index >= 0 && index < static_cast<long long>(context.Styles.size())) {
          const TCellStyle& style = context.Styles[static_cast<std::size_t>(index)];
          budget.ChargeCell(part, style.NumberFormat.size());
          sheet.SetStyle(at->first, at->second, style);
        }
      }
      TWorkbookCell cell;
      budget.ChargeCell(part, 0);
      if (auto f = Child(c, "f")) cell.Formula = context.VisibleFormula(budget.Text(part, f.text().get()), part, budget);
      const std::string_view type = c.attribute("t").value();
      const auto v = Child(c, "v");
      if (type == "inlineStr") {
        cell.Value = StringItemText(Child(c, "is"), part, budget);
      } else if (!v) {
        // an empty cell, or a formula not yet computed
      } else if (type == "s") {
        const auto index = ParseNumber(v.text().get());
        if (!index || *index < 0 || *index >= static_cast<double>(context.Strings.size()))
          zip.Fail(part, "referring to a missing shared string in cell " + CellAddress(at->first, at->second));
        const std::string& shared = context.Strings[static_cast<std::size_t>(*index)];
        budget.Charge(part, shared.size());
        cell.Value = shared;
      } else if (type == "str" || type == "e") {
        cell.Value = budget.Text(part, v.text().get());
      } else if (type == "b") {
        cell.Value = std::string_view(v.text().get()) == "1";
      } else {
        const auto number = ParseNumber(v.text().get());
        if (!number) zip.Fail(part, "holding a number that is none in cell " + CellAddress(at->first, at->second));
        cell.Value = *number;
      }
      if (!std::holds_alternative<std::monostate>(cell.Value) || !cell.Formula.empty())
        sheet.SetCell(at->first, at->second, std::move(cell));
    }
  }
  if (auto protection = Child(root, "sheetProtection")) {
    const std::string_view hex = protection.attribute("password").value();
    std::uint16_t hash = 0;
    if (!hex.empty()) std::from_chars(hex.data(), hex.data() + hex.size(), hash, 16);
    if (protection.attribute("sheet").as_bool()) sheet.SetProtectionHash(hash);
  }
}

/// A sheet with its comments; the sheet's part is let go before its
/// comments are read.
void ReadSheet(TZipReader& zip, const std::string& part, const TReadContext& context, TWorksheet& sheet,
               TBuildBudget& budget) {
  ReadSheetPart(zip, part, context, sheet, budget);
  THeld held(zip);
  for (const auto& [id, rel] : PartRels(zip, part, held))
    if (!rel.External && rel.Comments) {
      const std::string comments = RelatedPart(part, rel.Target);
      if (comments.empty() || !zip.Has(comments)) zip.Fail(part, "pointing to comments that are missing");
      ReadComments(zip, comments, sheet, budget);
    }
}

bool LooksLikeOldBinaryWorkbook(const std::string& bytes) {
  static const std::string kCompoundFileSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  return bytes.compare(0, kCompoundFileSignature.size(), kCompoundFileSignature) == 0;
}

/// The first "<prefix><n><suffix>" (n from 1) `taken` does not hold.
template <typename Taken>
std::string FreeName(const std::string& prefix, const std::string& suffix, Taken&& taken) {
  for (std::size_t n = 1;; ++n)
    if (const std::string name = prefix + std::to_string(n) + suffix; !taken(name)) return name;
}

/// Refuses a sheet that needs parts beside its own to be put into another workbook.
void CheckValuesOnly(const TWorksheet& sheet) {
  bool links = false;
  for (const auto& [at, cell] : sheet.Cells())
    for (const TBookRef& ref : FindBookRefs(cell.Formula)) links = links || !IsLinkNumber(ref.File);
  if (!sheet.Comments().empty() || !sheet.Styles().empty() || links)
    throw EQ6InternalError("PutSheetIntoWorkbookFile: a sheet with comments, styles or links");
}

}  // namespace

void PutSheetIntoWorkbookFile(const std::filesystem::path& file, const TWorksheet& sheet) {
  CheckValuesOnly(sheet);
  const std::string label = file.string();
  const std::string bytes = ReadWholeFile(file);
  // Only a workbook this layer can read is changed; what it cannot read stays untouched.
  (void)TWorkbook::FromBytes(bytes, label);
  TWorkbook single;
  single.AddSheet(sheet.Name()) = sheet;
  const TWritePlan plan(single);
  TZipReader zip(bytes, label);
  std::map<std::string, std::string> changed;  ///< part → new content
  std::set<std::string> dropped;
  // The parts changed in place keep their declarations.
  TPartXml book(zip, "xl/workbook.xml", pugi::parse_declaration);
  TPartXml rels(zip, "xl/_rels/workbook.xml.rels", pugi::parse_declaration);
  TPartXml types(zip, "[Content_Types].xml", pugi::parse_declaration);
  auto sheets = Child(book.Root(), "sheets");
  auto relsRoot = rels.Root();
  auto relNode = [&](std::string_view id) {
    for (auto rel : relsRoot.children())
      if (Is(rel, "Relationship") && id == rel.attribute("Id").value()) return rel;
    return pugi::xml_node();
  };
  std::string part;
  for (auto node : sheets.children())
    if (Is(node, "sheet") && Lower(node.attribute("name").value()) == Lower(sheet.Name())) {
      part = WorkbookTarget(relNode(RelIdOf(node)).attribute("Target").value());
      node.attribute("name").set_value(sheet.Name().c_str());
      // The old sheet's comments and drawings are no longer its own.
      dropped.insert(RelsPartOf(part));
    }
  if (part.empty()) {
    part = FreeName("xl/worksheets/sheet", ".xml", [&](const std::string& name) { return zip.Has(name); });
    const std::string id = FreeName("rId", "", [&](const std::string& name) { return bool(relNode(name)); });
    auto rel = relsRoot.append_child("Relationship");
    rel.append_attribute("Id") = id.c_str();
    rel.append_attribute("Type") = kSheetType;
    rel.append_attribute("Target") = part.substr(3).c_str();
    unsigned sheetId = 0;
    for (auto node : sheets.children()) sheetId = std::max(sheetId, node.attribute("sheetId").as_uint());
    auto node = sheets.append_child(sheets.first_child() ? sheets.first_child().name() : "sheet");
    node.append_attribute("name") = sheet.Name().c_str();
    node.append_attribute("sheetId") = sheetId + 1;
    std::string prefix = "r";
    for (auto attribute : sheets.first_child().attributes())
      if (std::string_view(attribute.name()).ends_with(":id"))
        prefix = std::string(attribute.name()).substr(0, std::string_view(attribute.name()).find(':'));
    node.append_attribute((prefix + ":id").c_str()) = id.c_str();
    auto override = types.Root().append_child("Override");
    override.append_attribute("PartName") = ("/" + part).c_str();
    override.append_attribute("ContentType") = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
  }
  // The calculation chain names formula cells of the old sheet; programs rebuild it.
  for (auto rel = relsRoot.first_child(); rel;) {
    const auto next = rel.next_sibling();
    if (std::string_view(rel.attribute("Type").value()).ends_with("/calcChain")) {
      dropped.insert(WorkbookTarget(rel.attribute("Target").value()));
      relsRoot.remove_child(rel);
    }
    rel = next;
  }
  for (auto node = types.Root().first_child(); node;) {
    const auto next = node.next_sibling();
    const std::string name = node.attribute("PartName").value();
    if (!name.empty() && dropped.count(name.substr(1))) types.Root().remove_child(node);
    node = next;
  }
  changed["xl/workbook.xml"] = XmlText(book.Document());
  changed["xl/_rels/workbook.xml.rels"] = XmlText(rels.Document());
  changed["[Content_Types].xml"] = XmlText(types.Document());
  changed[part] = SheetXml(single.Sheet(0), plan);
  TZipBuilder out;
  for (const std::string& name : zip.Names()) {
    if (dropped.count(name) || name.ends_with('/')) continue;  // folders are implied by the part names
    const auto it = changed.find(name);
    out.Add(name.c_str(), it != changed.end() ? it->second : zip.Read(name));
    if (it != changed.end()) changed.erase(it);
  }
  for (auto& [name, content] : changed) out.Add(name.c_str(), std::move(content));
  WriteFileAtomically(file, out.Finish());
}

std::uint16_t LegacySheetPasswordHash(const std::string& password) {
  // Each byte rotated left within 15 bits by its position, all folded together.
  std::uint32_t hash = 0;
  int position = 0;
  for (const unsigned char c : password) {
    std::uint32_t value = static_cast<std::uint32_t>(c) << ++position;
    value = (value & 0x7fff) | (value >> 15);
    hash ^= value;
  }
  hash ^= static_cast<std::uint32_t>(password.size());
  hash ^= 0xCE4B;
  return static_cast<std::uint16_t>(hash);
}

double DateSerialNumber(int year, int month, int day) {
  // Days from the civil calendar (proleptic Gregorian) to 1899-12-30, the zero that keeps
  // every date from 1 March 1900 on as spreadsheets number it.
  auto daysFromCivil = [](int y, int m, int d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  };
  return static_cast<double>(daysFromCivil(year, month, day) - daysFromCivil(1899, 12, 30));
}

// --- TWorksheet ----------------------------------------------------------

void TWorksheet::SetCell(int row, int column, TWorkbookCell cell) {
  CheckAddress(row, column);
  FCells[{row, column}] = std::move(cell);
}

void TWorksheet::SetNumber(int row, int column, double value) {
  if (std::isfinite(value))
    SetCell(row, column, {value, {}});
  else
    SetCell(row, column, {std::string(std::isnan(value) ? "Nan" : value > 0 ? "INF" : "-INF"), {}});
}

void TWorksheet::SetText(int row, int column, std::string text) { SetCell(row, column, {std::move(text), {}}); }
void TWorksheet::SetBoolean(int row, int column, bool value) { SetCell(row, column, {value, {}}); }

void TWorksheet::SetFormula(int row, int column, std::string formula, TCellValue cached) {
  if (!formula.empty() && formula.front() == '=') formula.erase(0, 1);
  if (formula.empty()) throw EQ6Error("worksheet \"" + FName + "\": an empty formula");
  SetCell(row, column, {std::move(cached), std::move(formula)});
}

void TWorksheet::CheckAddress(int row, int column) const {
  if (row < 1 || row > kMaxSheetRow || column < 1 || column > kMaxSheetColumn)
    throw EQ6Error("worksheet \"" + FName + "\": cell row " + std::to_string(row) + ", column " +
                   std::to_string(column) + " is outside the sheet");
}

void TWorksheet::SetDate(int row, int column, int year, int month, int day) {
  SetNumber(row, column, DateSerialNumber(year, month, day));
  SetNumberFormat(row, column, kDateNumberFormat);
}

void TWorksheet::SetDateTime(int row, int column, double serial) {
  SetNumber(row, column, serial);
  SetNumberFormat(row, column, kDateTimeNumberFormat);
}

void TWorksheet::SetComment(int row, int column, std::string text) {
  CheckAddress(row, column);
  if (text.empty())
    FComments.erase({row, column});
  else
    FComments[{row, column}] = std::move(text);
}

std::string TWorksheet::Comment(int row, int column) const {
  const auto it = FComments.find({row, column});
  return it == FComments.end() ? std::string() : it->second;
}

void TWorksheet::SetStyle(int row, int column, TCellStyle style) {
  CheckAddress(row, column);
  if (style == TCellStyle{})
    FStyles.erase({row, column});
  else
    FStyles[{row, column}] = std::move(style);
}

void TWorksheet::SetNumberFormat(int row, int column, std::string format) {
  TCellStyle style = Style(row, column);
  style.NumberFormat = std::move(format);
  SetStyle(row, column, std::move(style));
}

void TWorksheet::SetRedFont(int row, int column, bool red) {
  TCellStyle style = Style(row, column);
  style.RedFont = red;
  SetStyle(row, column, std::move(style));
}

TCellStyle TWorksheet::Style(int row, int column) const {
  const auto it = FStyles.find({row, column});
  return it == FStyles.end() ? TCellStyle{} : it->second;
}

void TWorksheet::SetColumnWidth(int column, double width) {
  CheckAddress(1, column);
  if (!std::isfinite(width) || width <= 0)
    FColumnWidths.erase(column);
  else
    FColumnWidths[column] = std::min(width, kMaxColumnWidth);
}

std::optional<double> TWorksheet::ColumnWidth(int column) const {
  const auto it = FColumnWidths.find(column);
  if (it == FColumnWidths.end()) return std::nullopt;
  return it->second;
}

void TWorksheet::Clear() {
  FCells.clear();
  FComments.clear();
  FStyles.clear();
  FColumnWidths.clear();
}

TWorkbookCell TWorksheet::Cell(int row, int column) const {
  const auto it = FCells.find({row, column});
  return it == FCells.end() ? TWorkbookCell{} : it->second;
}

void TWorksheet::ClearRange(int firstRow, int firstColumn, int lastRow, int lastColumn) {
  for (auto it = FCells.lower_bound({firstRow, 0}); it != FCells.end() && it->first.first <= lastRow;) {
    const int column = it->first.second;
    if (column >= firstColumn && column <= lastColumn)
      it = FCells.erase(it);
    else
      ++it;
  }
}

bool TWorksheet::PasswordMatches(const std::string& password) const {
  return !FProtectionHash || *FProtectionHash == LegacySheetPasswordHash(password);
}

// --- TWorkbook -----------------------------------------------------------

void TWorkbook::CheckNewName(const std::string& name, const TWorksheet* except) const {
  const std::size_t length = Utf8ToUtf16(name).size();
  if (length == 0 || length > 31 || name.find_first_of(":\\/?*[]") != std::string::npos || name.front() == '\'' ||
      name.back() == '\'' || NeedsXmlSafeText(name))
    throw EQ6Error("worksheet name \"" + name + "\" is not allowed in a workbook");
  for (const auto& sheet : FSheets)
    if (sheet.get() != except && Lower(sheet->Name()) == Lower(name))
      throw EQ6Error("the workbook has a worksheet \"" + name + "\" already");
}

TWorksheet& TWorkbook::AddSheet(const std::string& name) {
  CheckNewName(name, nullptr);
  FSheets.push_back(std::make_unique<TWorksheet>(name));
  return *FSheets.back();
}

TWorksheet* TWorkbook::FindSheet(const std::string& name) {
  for (auto& sheet : FSheets)
    if (Lower(sheet->Name()) == Lower(name)) return sheet.get();
  return nullptr;
}

const TWorksheet* TWorkbook::FindSheet(const std::string& name) const {
  return const_cast<TWorkbook*>(this)->FindSheet(name);
}

void TWorkbook::RenameSheet(const std::string& oldName, const std::string& newName) {
  TWorksheet* sheet = FindSheet(oldName);
  if (!sheet) throw EQ6Error("the workbook has no worksheet \"" + oldName + "\"");
  CheckNewName(newName, sheet);
  sheet->FName = newName;
}

void TWorkbook::RemoveSheet(const std::string& name) {
  std::erase_if(FSheets, [&](const auto& sheet) { return Lower(sheet->Name()) == Lower(name); });
}

std::vector<TExternalWorkbook> ExternalWorkbooks(const TWorkbook& book) {
  const TWritePlan plan(book);
  std::vector<TExternalWorkbook> books;
  for (const auto& link : plan.Links()) books.push_back(link.Book);
  return books;
}

std::vector<std::string> TWorkbook::SheetNames() const {
  std::vector<std::string> names;
  for (const auto& sheet : FSheets) names.push_back(sheet->Name());
  return names;
}

std::string TWorkbook::Bytes() const {
  if (FSheets.empty()) throw EQ6Error("a workbook needs at least one worksheet");
  const TWritePlan plan(*this);
  TZipBuilder zip;
  zip.Add("[Content_Types].xml", WorkbookContentTypesXml(*this, plan));
  zip.Add("_rels/.rels", PackageRelsXml());
  zip.Add("xl/workbook.xml", WorkbookXml(SheetNames(), plan));
  zip.Add("xl/_rels/workbook.xml.rels", RelsXml(WorkbookRels(FSheets.size(), plan)));
  if (plan.HasStyles()) zip.Add("xl/styles.xml", plan.StylesXml());
  for (std::size_t i = 0; i < FSheets.size(); ++i) {
    const TWorksheet& sheet = *FSheets[i];
    const std::string part = "xl/" + SheetPartName(i);
    zip.Add(part.c_str(), SheetXml(sheet, plan));
    if (sheet.Comments().empty()) continue;
    zip.Add(RelsPartOf(part).c_str(), RelsXml({{RelId(1), RelType("comments"), "../" + CommentsPartName(i)},
                                               {RelId(2), RelType("vmlDrawing"), "../" + DrawingPartName(i)}}));
    zip.Add(("xl/" + CommentsPartName(i)).c_str(), CommentsXml(sheet));
    zip.Add(("xl/" + DrawingPartName(i)).c_str(), CommentDrawingXml(sheet, i));
  }
  for (std::size_t i = 0; i < plan.Links().size(); ++i) {
    const std::string part = "xl/externalLinks/externalLink" + std::to_string(i + 1) + ".xml";
    zip.Add(part.c_str(), ExternalLinkXml(plan.Links()[i]));
    zip.Add(RelsPartOf(part).c_str(),
            RelsXml({{RelId(1), RelType("externalLinkPath"), LinkTarget(plan.Links()[i].Book), true}}));
  }
  return zip.Finish();
}

void TWorkbook::Save(const std::filesystem::path& file) const { WriteFileAtomically(file, Bytes()); }

TWorkbook TWorkbook::Open(const std::filesystem::path& file) { return Open(file, {}); }

TWorkbook TWorkbook::Open(const std::filesystem::path& file, const std::vector<std::string>& sheets) {
  const std::string label = file.string();
  if (Lower(file.extension().string()) == ".xls")
    throw EQ6Error(label + ": an old binary workbook (.xls); save it as .xlsx first");
  return FromBytes(ReadWholeFile(file), label, sheets);
}

namespace {

/// A sheet the workbook lists and the part that holds it.
struct TListedSheet {
  std::string Name, Part;
};

/// What the reader takes from the workbook's list (xl/workbook.xml): the
/// sheets `wanted` accepts (name and relationship id) and the relationship
/// ids of the links to other workbooks, in the file's order.
struct TBookList {
  std::vector<std::pair<std::string, std::string>> Sheets;
  std::vector<std::string> Links;
};

/// The workbook's list, let go once read: it may not be too long, and what
/// is taken from it is held by `held`.
TBookList ReadBookList(TZipReader& zip, const std::function<bool(std::string_view)>& wanted, THeld& held) {
  const std::string part = "xl/workbook.xml";
  const TPartXml doc(zip, part);
  TBookList list;
  std::size_t count = 0;
  for (auto sheet : Child(doc.Root(), "sheets").children()) {
    if (!Is(sheet, "sheet")) continue;
    if (++count > kMaxSheets) zip.Fail(part, "listing too many sheets");
    const std::string_view name = sheet.attribute("name").value();
    if (!wanted(name)) continue;
    held.Add(part, kEntryCost + name.size() + RelIdOf(sheet).size());
    list.Sheets.emplace_back(name, RelIdOf(sheet));
  }
  for (auto reference : Child(doc.Root(), "externalReferences").children()) {
    if (!Is(reference, "externalReference")) continue;
    if (list.Links.size() >= kMaxLinks) zip.Fail(part, "listing too many links to other workbooks");
    held.Add(part, kEntryCost + RelIdOf(reference).size());
    list.Links.emplace_back(RelIdOf(reference));
  }
  return list;
}

/// The parts the workbook's relationships name, by id; let go once read, and
/// what is taken from it is held by `held`.
std::map<std::string, std::string, std::less<>> WorkbookTargets(TZipReader& zip, THeld& held) {
  const std::string part = "xl/_rels/workbook.xml.rels";
  const TPartXml doc(zip, part);
  std::map<std::string, std::string, std::less<>> targets;
  for (auto rel : doc.Root().children()) {
    if (!Is(rel, "Relationship") || Unnameable(rel)) continue;
    const char* id = rel.attribute("Id").value();
    const char* target = rel.attribute("Target").value();
    held.Add(part, kEntryCost + std::strlen(id) + std::strlen(target) + 3);
    targets[id] = WorkbookTarget(target);
  }
  return targets;
}

/// The sheets of the list, checked before any of them is read: each names a
/// part the file holds, and a part of its own (one part listed as several
/// sheets would be read and built once for each).
std::vector<TListedSheet> ListedSheets(TZipReader& zip, TBookList& list,
                                       const std::map<std::string, std::string, std::less<>>& targets, THeld& held) {
  const std::string part = "xl/workbook.xml";
  std::vector<TListedSheet> listed;
  std::set<std::string_view> parts;
  for (auto& [name, id] : list.Sheets) {
    const auto target = targets.find(id);
    if (target == targets.end()) zip.Fail(part, "naming a sheet " + Quoted(name) + " without its part");
    if (!parts.insert(target->second).second)
      zip.Fail(part, "naming the part " + Shortened(target->second) + " for two sheets");
    if (!zip.Has(target->second)) zip.Fail(target->second, "missing");
    held.Add(part, kEntryCost + target->second.size());
    listed.push_back({std::move(name), target->second});
  }
  return listed;
}

}  // namespace

TWorkbook TWorkbook::FromBytes(const std::string& bytes, const std::string& label,
                               const std::vector<std::string>& sheets) {
  if (LooksLikeOldBinaryWorkbook(bytes))
    throw EQ6Error(label + ": an old binary workbook (.xls); save it as .xlsx first");
  TZipReader zip(bytes, label);
  THeld held(zip);  // what is taken from the list and the relationships
  const auto wanted = [&](std::string_view name) {
    return sheets.empty() ||
           std::any_of(sheets.begin(), sheets.end(), [&](const std::string& sheet) { return SameWithoutCase(sheet, name); });
  };
  // The list and the relationships are let go before the next part is read.
  TBookList list = ReadBookList(zip, wanted, held);
  const auto targets = WorkbookTargets(zip, held);
  // The whole list is checked, and the sheets made, before any part beside
  // the list is read.
  TWorkbook workbook;
  const std::vector<TListedSheet> listed = ListedSheets(zip, list, targets, held);
  for (const TListedSheet& sheet : listed) {
    try {
      workbook.AddSheet(sheet.Name);
    } catch (const EQ6Error&) {
      zip.Fail("xl/workbook.xml", "naming a sheet " + Quoted(sheet.Name) + " a workbook cannot hold");
    }
  }
  if (workbook.FSheets.empty()) zip.Fail("xl/workbook.xml", "without any sheet");
  TBuildBudget budget(zip);
  TReadContext context;
  context.Strings = SharedStrings(zip, budget);
  for (const auto& [id, target] : targets)
    if (target.ends_with("styles.xml") && context.Styles.empty()) context.Styles = ReadStyles(zip, target, budget);
  context.Links = ReadLinks(zip, list.Links, targets, budget);
  for (std::size_t i = 0; i < listed.size(); ++i) ReadSheet(zip, listed[i].Part, context, *workbook.FSheets[i], budget);
  return workbook;
}

}  // namespace lirvo
