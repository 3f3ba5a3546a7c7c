#include "exchange/workbook/xlsx_writer.h"

#include "core/errors.h"
#include "core/number_format.h"
#include "core/safe_file.h"
#include "core/text_encoding.h"
#include "exchange/workbook/zip_builder.h"

#include <pugixml.hpp>
#include <zip.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

namespace lirvo {

std::string ExcelColumnName(int column) {
  constexpr int kLastSheetColumn = 16384;
  if (column < 1 || column > kLastSheetColumn) return {};
  // Bijective base 26: there is no zero digit, so "Z" is followed by "AA".
  std::string name;
  while (column > 0) {
    name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
    column = (column - 1) / 26;
  }
  return name;
}

namespace {

constexpr int kMaxSheetRow = 1048576;
constexpr int kMaxSheetColumn = 16384;
const char* const kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kPackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

std::string RelationshipsXml(const char* type, const char* target) {
  auto doc = NewDocument();
  auto rels = doc.append_child("Relationships");
  rels.append_attribute("xmlns") = kPackageRelNs;
  auto rel = rels.append_child("Relationship");
  rel.append_attribute("Id") = "rId1";
  rel.append_attribute("Type") = type;
  rel.append_attribute("Target") = target;
  return XmlText(doc);
}

std::string WorkbookXml(const std::string& sheetName) {
  auto doc = NewDocument();
  auto book = doc.append_child("workbook");
  book.append_attribute("xmlns") = kMainNs;
  book.append_attribute("xmlns:r") = kRelNs;
  auto sheet = book.append_child("sheets").append_child("sheet");
  sheet.append_attribute("name") = sheetName.c_str();
  sheet.append_attribute("sheetId") = 1;
  sheet.append_attribute("r:id") = "rId1";
  return XmlText(doc);
}

/// Shortest text that reads back as the same double, locale-independent.
std::string NumberText(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) throw EQ6InternalError("TXlsxSheetWriter.NumberText");
  return {buffer, end};
}

}  // namespace

TXlsxSheetWriter::TXlsxSheetWriter(std::string sheetName) : FSheetName(std::move(sheetName)) {
  // A workbook counts a sheet name's length in UTF-16 units.
  const std::size_t length = Utf8ToUtf16(FSheetName).size();
  if (length == 0 || length > 31 || FSheetName.find_first_of(":\\/?*[]") != std::string::npos)
    throw EQ6Error("worksheet name \"" + FSheetName + "\" is not allowed in a workbook");
}

void TXlsxSheetWriter::Put(int row, int column, TValue value) {
  if (row < 1 || row > kMaxSheetRow || column < 1 || column > kMaxSheetColumn)
    throw EQ6Error("worksheet \"" + FSheetName + "\": cell row " + std::to_string(row) + ", column " +
                   std::to_string(column) + " is outside the sheet");
  FCells[{row, column}] = std::move(value);
}

void TXlsxSheetWriter::SetText(int row, int column, std::string text) { Put(row, column, std::move(text)); }

void TXlsxSheetWriter::SetNumber(int row, int column, double value) {
  if (std::isfinite(value))
    Put(row, column, value);
  else
    Put(row, column, FloatToEng(12, TEngStyle::Plain, value));
}

void TXlsxSheetWriter::SetBoolean(int row, int column, bool value) { Put(row, column, value); }

std::string TXlsxSheetWriter::SheetXml() const {
  auto doc = NewDocument();
  auto sheet = doc.append_child("worksheet");
  sheet.append_attribute("xmlns") = kMainNs;
  auto data = sheet.append_child("sheetData");
  pugi::xml_node row;
  int rowNumber = 0;
  for (const auto& [at, value] : FCells) {
    if (at.first != rowNumber) {
      rowNumber = at.first;
      row = data.append_child("row");
      row.append_attribute("r") = rowNumber;
    }
    auto cell = row.append_child("c");
    const std::string address = ExcelColumnName(at.second) + std::to_string(at.first);
    cell.append_attribute("r") = address.c_str();
    if (const auto* text = std::get_if<std::string>(&value)) {
      cell.append_attribute("t") = "inlineStr";
      auto t = cell.append_child("is").append_child("t");
      t.append_attribute("xml:space") = "preserve";
      t.text().set(text->c_str());
    } else if (const auto* flag = std::get_if<bool>(&value)) {
      cell.append_attribute("t") = "b";
      cell.append_child("v").text().set(*flag ? "1" : "0");
    } else {
      cell.append_child("v").text().set(NumberText(std::get<double>(value)).c_str());
    }
  }
  return XmlText(doc);
}

std::string TXlsxSheetWriter::WorkbookBytes() const {
  TZipBuilder zip;
  zip.Add("[Content_Types].xml", ContentTypesXml(1));
  zip.Add("_rels/.rels",
          RelationshipsXml("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
                           "xl/workbook.xml"));
  zip.Add("xl/workbook.xml", WorkbookXml(FSheetName));
  zip.Add("xl/_rels/workbook.xml.rels",
          RelationshipsXml("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet",
                           "worksheets/sheet1.xml"));
  zip.Add("xl/worksheets/sheet1.xml", SheetXml());
  return zip.Finish();
}

void TXlsxSheetWriter::Save(const std::filesystem::path& file) const {
  const std::string bytes = WorkbookBytes();
  WriteFileAtomically(file, bytes);
}

}  // namespace lirvo
