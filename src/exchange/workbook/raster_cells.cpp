/*
 * Turns worksheet cells into text, and row and column numbers into addresses. ShownText trims text
 * and spells booleans as words, while CellValueText keeps text as stored. RasterCellText and
 * RasterCellFormula search the cell map themselves, so a cell that is not there gives an empty
 * string.
 */
#include "exchange/workbook/raster_cells.h"

#include "core/errors.h"
#include "core/utilities.h"
#include "exchange/workbook/workbook.h"
#include "exchange/workbook/xlsx_writer.h"

#include <charconv>

namespace lirvo {
namespace {

// A value that is neither text, number nor boolean gives an empty string.
std::string ShownText(const TCellValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return std::string(TrimText(*text));
  if (const auto* number = std::get_if<double>(&value)) {
    // The shortest form of a double needs far fewer than 64 characters, and to_chars ignores the
    // locale, so 1.5 keeps its point everywhere.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *number);
    if (error != std::errc()) throw EQ6InternalError("RasterCellText");
    return {buffer, end};
  }
  if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "TRUE" : "FALSE";
  return {};
}

}  // namespace

std::string RasterCellAddress(int row, int column) { return ExcelColumnName(column) + std::to_string(row); }

std::string SheetCellName(const TWorksheet& sheet, int row, int column) {
  return sheet.Name() + "!" + RasterCellAddress(row, column);
}

std::string CellValueText(const TWorksheet& sheet, int row, int column) {
  const TCellValue value = sheet.Cell(row, column).Value;
  if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "1" : "0";
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (std::holds_alternative<double>(value)) return ShownText(value);
  return {};
}

std::string RasterCellText(const TWorksheet& sheet, int row, int column) {
  const auto it = sheet.Cells().find({row, column});
  return it == sheet.Cells().end() ? std::string() : ShownText(it->second.Value);
}

std::string RasterCellFormula(const TWorksheet& sheet, int row, int column) {
  const auto it = sheet.Cells().find({row, column});
  if (it == sheet.Cells().end()) return {};
  if (it->second.Formula.empty()) return ShownText(it->second.Value);
  return "=" + std::string(TrimText(it->second.Formula));
}

int LastUsedRow(const TWorksheet& sheet) {
  // The map is ordered by row, then column, so the last key has the highest row: (3, 9) and (12,
  // 1) give 12.
  return sheet.Cells().empty() ? 0 : sheet.Cells().rbegin()->first.first;
}

}  // namespace lirvo
