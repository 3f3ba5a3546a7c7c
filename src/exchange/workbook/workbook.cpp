#include "exchange/workbook/workbook.h"

#include "core/errors.h"
#include "core/safe_file.h"
#include "core/text_encoding.h"
#include "exchange/workbook/xlsx_writer.h"
#include "exchange/workbook/zip_builder.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

namespace lirvo {

namespace {

constexpr int kMaxSheetRow = 1048576;
constexpr int kMaxSheetColumn = 16384;
constexpr zip_uint64_t kMaxPartBytes = 256ull << 20;   ///< one part, unpacked
constexpr zip_uint64_t kMaxTotalBytes = 1024ull << 20; ///< all parts read, unpacked
constexpr zip_int64_t kMaxEntries = 10000;
constexpr int kMaxXmlDepth = 64;
constexpr std::size_t kMaxSheets = 4096;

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

// --- writing -------------------------------------------------------------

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

std::string WorkbookRelsXml(std::size_t sheets) {
  auto doc = NewDocument();
  auto rels = doc.append_child("Relationships");
  rels.append_attribute("xmlns") = kPackageRelNs;
  for (std::size_t i = 0; i < sheets; ++i) {
    auto rel = rels.append_child("Relationship");
    rel.append_attribute("Id") = ("rId" + std::to_string(i + 1)).c_str();
    rel.append_attribute("Type") = kSheetType;
    rel.append_attribute("Target") = SheetPartName(i).c_str();
  }
  return XmlText(doc);
}

std::string WorkbookXml(const std::vector<std::string>& names) {
  auto doc = NewDocument();
  auto book = doc.append_child("workbook");
  book.append_attribute("xmlns") = kMainNs;
  book.append_attribute("xmlns:r") = kRelNs;
  auto sheets = book.append_child("sheets");
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto sheet = sheets.append_child("sheet");
    sheet.append_attribute("name") = names[i].c_str();
    sheet.append_attribute("sheetId") = static_cast<unsigned>(i + 1);
    sheet.append_attribute("r:id") = ("rId" + std::to_string(i + 1)).c_str();
  }
  return XmlText(doc);
}

void WriteValue(pugi::xml_node cell, const TWorkbookCell& content) {
  const bool formula = !content.Formula.empty();
  if (formula) cell.append_child("f").text().set(content.Formula.c_str());
  if (const auto* text = std::get_if<std::string>(&content.Value)) {
    if (formula) {
      cell.append_attribute("t") = "str";
      cell.append_child("v").text().set(text->c_str());
    } else {
      cell.append_attribute("t") = "inlineStr";
      auto t = cell.append_child("is").append_child("t");
      t.append_attribute("xml:space") = "preserve";
      t.text().set(text->c_str());
    }
  } else if (const auto* flag = std::get_if<bool>(&content.Value)) {
    cell.append_attribute("t") = "b";
    cell.append_child("v").text().set(*flag ? "1" : "0");
  } else if (const auto* number = std::get_if<double>(&content.Value)) {
    cell.append_child("v").text().set(NumberText(*number).c_str());
  }
  // "t" must come before the children in the attribute order readers expect; pugixml keeps
  // attributes apart from children, so the order of the calls above does not matter.
}

std::string SheetXml(const TWorksheet& sheet) {
  auto doc = NewDocument();
  auto root = doc.append_child("worksheet");
  root.append_attribute("xmlns") = kMainNs;
  auto data = root.append_child("sheetData");
  pugi::xml_node row;
  int rowNumber = 0;
  for (const auto& [at, content] : sheet.Cells()) {
    if (at.first != rowNumber) {
      rowNumber = at.first;
      row = data.append_child("row");
      row.append_attribute("r") = rowNumber;
    }
    auto cell = row.append_child("c");
    cell.append_attribute("r") = CellAddress(at.first, at.second).c_str();
    WriteValue(cell, content);
  }
  if (const auto hash = sheet.ProtectionHash()) {
    char hex[8];
    const auto [end, error] = std::to_chars(hex, hex + sizeof hex, *hash, 16);
    std::string text(hex, end);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    auto protection = root.append_child("sheetProtection");
    protection.append_attribute("password") = text.c_str();
    protection.append_attribute("sheet") = "1";
    protection.append_attribute("objects") = "1";
    protection.append_attribute("scenarios") = "1";
  }
  return XmlText(doc);
}

// --- reading -------------------------------------------------------------

/// The parts of a zip file held in memory, read one by one by name.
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

  std::string Read(const std::string& name) {
    const zip_int64_t index = zip_name_locate(FArchive, name.c_str(), 0);
    if (index < 0) Fail(name, "missing");
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(FArchive, static_cast<zip_uint64_t>(index), 0, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE))
      Fail(name, "unreadable");
    if (stat.size > kMaxPartBytes || FTotal + stat.size > kMaxTotalBytes) Fail(name, "too large");
    FTotal += stat.size;
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(FArchive, static_cast<zip_uint64_t>(index), 0),
                                                            &zip_fclose);
    if (!file) Fail(name, zip_strerror(FArchive));
    std::string content(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t read = zip_fread(file.get(), content.data(), content.size());
    if (read != static_cast<zip_int64_t>(content.size())) Fail(name, "damaged");
    return content;
  }

  [[noreturn]] void Fail(const std::string& part, const std::string& why) const {
    throw EQ6Error(FLabel + ": part " + part + " of the workbook is " + why);
  }
  const std::string& Label() const { return FLabel; }

 private:
  std::string FLabel;
  zip_t* FArchive = nullptr;
  zip_uint64_t FTotal = 0;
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

/// Parses a part; no document type is read, so no entity reaches outside the part.
pugi::xml_document ParsePart(TZipReader& zip, const std::string& name) {
  const std::string text = zip.Read(name);
  pugi::xml_document doc;
  const auto result = doc.load_buffer(text.data(), text.size(), pugi::parse_default & ~pugi::parse_doctype);
  if (!result) zip.Fail(name, std::string("not well-formed XML (") + result.description() + ")");
  if (XmlDepth(doc) > kMaxXmlDepth) zip.Fail(name, "nested too deeply");
  return doc;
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

/// All text of the <t> runs below a string item (plain or rich text).
std::string StringItemText(const pugi::xml_node& item) {
  std::string text;
  if (auto t = Child(item, "t")) text = t.text().get();
  for (auto run : item.children())
    if (Is(run, "r"))
      if (auto t = Child(run, "t")) text += t.text().get();
  return text;
}

std::vector<std::string> SharedStrings(TZipReader& zip) {
  std::vector<std::string> strings;
  if (!zip.Has("xl/sharedStrings.xml")) return strings;
  const auto doc = ParsePart(zip, "xl/sharedStrings.xml");
  for (auto item : doc.document_element().children())
    if (Is(item, "si")) strings.push_back(StringItemText(item));
  return strings;
}

/// A relationship's target resolved against the folder of xl/workbook.xml.
std::string WorkbookTarget(const std::string& target) {
  if (!target.empty() && target.front() == '/') return target.substr(1);
  return "xl/" + target;
}

void ReadSheet(TZipReader& zip, const std::string& part, const std::vector<std::string>& strings, TWorksheet& sheet) {
  const auto doc = ParsePart(zip, part);
  const auto root = doc.document_element();
  for (auto row : Child(root, "sheetData").children()) {
    if (!Is(row, "row")) continue;
    for (auto c : row.children()) {
      if (!Is(c, "c")) continue;
      const auto at = ParseAddress(c.attribute("r").value());
      if (!at) zip.Fail(part, std::string("holding a cell with the address \"") + c.attribute("r").value() + "\"");
      TWorkbookCell cell;
      if (auto f = Child(c, "f")) cell.Formula = f.text().get();
      const std::string type = c.attribute("t").value();
      const auto v = Child(c, "v");
      if (type == "inlineStr") {
        cell.Value = StringItemText(Child(c, "is"));
      } else if (!v) {
        // an empty cell, or a formula not yet computed
      } else if (type == "s") {
        const auto index = ParseNumber(v.text().get());
        if (!index || *index < 0 || *index >= static_cast<double>(strings.size()))
          zip.Fail(part, "referring to a missing shared string in cell " + CellAddress(at->first, at->second));
        cell.Value = strings[static_cast<std::size_t>(*index)];
      } else if (type == "str" || type == "e") {
        cell.Value = std::string(v.text().get());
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

bool LooksLikeOldBinaryWorkbook(const std::string& bytes) {
  static const std::string kCompoundFileSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  return bytes.compare(0, kCompoundFileSignature.size(), kCompoundFileSignature) == 0;
}

}  // namespace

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
  if (row < 1 || row > kMaxSheetRow || column < 1 || column > kMaxSheetColumn)
    throw EQ6Error("worksheet \"" + FName + "\": cell row " + std::to_string(row) + ", column " +
                   std::to_string(column) + " is outside the sheet");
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
      name.back() == '\'')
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

std::vector<std::string> TWorkbook::SheetNames() const {
  std::vector<std::string> names;
  for (const auto& sheet : FSheets) names.push_back(sheet->Name());
  return names;
}

std::string TWorkbook::Bytes() const {
  if (FSheets.empty()) throw EQ6Error("a workbook needs at least one worksheet");
  TZipBuilder zip;
  zip.Add("[Content_Types].xml", ContentTypesXml(FSheets.size()));
  zip.Add("_rels/.rels", PackageRelsXml());
  zip.Add("xl/workbook.xml", WorkbookXml(SheetNames()));
  zip.Add("xl/_rels/workbook.xml.rels", WorkbookRelsXml(FSheets.size()));
  for (std::size_t i = 0; i < FSheets.size(); ++i) zip.Add(("xl/" + SheetPartName(i)).c_str(), SheetXml(*FSheets[i]));
  return zip.Finish();
}

void TWorkbook::Save(const std::filesystem::path& file) const { WriteFileAtomically(file, Bytes()); }

TWorkbook TWorkbook::Open(const std::filesystem::path& file) {
  const std::string label = file.string();
  if (Lower(file.extension().string()) == ".xls")
    throw EQ6Error(label + ": an old binary workbook (.xls); save it as .xlsx first");
  return FromBytes(ReadWholeFile(file), label);
}

TWorkbook TWorkbook::FromBytes(const std::string& bytes, const std::string& label) {
  if (LooksLikeOldBinaryWorkbook(bytes))
    throw EQ6Error(label + ": an old binary workbook (.xls); save it as .xlsx first");
  TZipReader zip(bytes, label);
  const auto book = ParsePart(zip, "xl/workbook.xml");
  const auto rels = ParsePart(zip, "xl/_rels/workbook.xml.rels");
  std::map<std::string, std::string> targets;
  for (auto rel : rels.document_element().children())
    if (Is(rel, "Relationship")) targets[rel.attribute("Id").value()] = WorkbookTarget(rel.attribute("Target").value());
  const auto strings = SharedStrings(zip);
  TWorkbook workbook;
  for (auto sheet : Child(book.document_element(), "sheets").children()) {
    if (!Is(sheet, "sheet")) continue;
    if (workbook.FSheets.size() >= kMaxSheets) zip.Fail("xl/workbook.xml", "listing too many sheets");
    const std::string name = sheet.attribute("name").value();
    std::string id;
    for (auto attribute : sheet.attributes())
      if (std::string_view(attribute.name()).ends_with(":id")) id = attribute.value();
    const auto target = targets.find(id);
    if (target == targets.end()) zip.Fail("xl/workbook.xml", "naming a sheet \"" + name + "\" without its part");
    TWorksheet* added = nullptr;
    try {
      added = &workbook.AddSheet(name);
    } catch (const EQ6Error&) {
      zip.Fail("xl/workbook.xml", "naming a sheet \"" + name + "\" a workbook cannot hold");
    }
    ReadSheet(zip, target->second, strings, *added);
  }
  if (workbook.FSheets.empty()) zip.Fail("xl/workbook.xml", "without any sheet");
  return workbook;
}

}  // namespace lirvo
