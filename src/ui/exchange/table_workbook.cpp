#include "ui/exchange/table_workbook.h"

#include "core/errors.h"
#include "exchange/workbook/workbook.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string_view>

namespace lirvo {

namespace {

/// True when `file` holds a workbook, or what claims to be one (a zip file or
/// an old binary workbook): such a file is never replaced by the export, only
/// changed when it can be read. Anything else there is replaced, as the save
/// dialog asked.
bool HoldsAWorkbook(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return false;
  std::ifstream in(file, std::ios::binary);
  char head[4] = {};
  in.read(head, sizeof head);
  return in.gcount() == 4 && (std::string_view(head, 4) == std::string_view("PK\x03\x04", 4) ||
                              std::string_view(head, 4) == std::string_view("\xD0\xCF\x11\xE0", 4));
}

/// The workbook already in `file`, or none when there is no readable workbook there.
std::optional<TWorkbook> ExistingWorkbook(const std::filesystem::path& file) {
  if (!HoldsAWorkbook(file)) return std::nullopt;
  try {
    return TWorkbook::Open(file);
  } catch (const EQ6Error&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<std::string> TableExportSheetChoices(const std::filesystem::path& file) {
  std::vector<std::string> sheets;
  if (const auto book = ExistingWorkbook(file)) sheets = book->SheetNames();
  if (std::find(sheets.begin(), sheets.end(), kExportSheetName) == sheets.end()) sheets.push_back(kExportSheetName);
  return sheets;
}

void ExportTableToWorkbook(const TQ6BasicTable& table, const std::filesystem::path& file,
                           const std::string& sheetName) {
  // Every cell is read before the file is touched: a failing cell leaves it as it was.
  TWorkbook book;
  TWorksheet& sheet = book.AddSheet(sheetName);
  // Grid column c goes to sheet column c + 1, grid row r to sheet row r + 1.
  const int colCount = table.ColCount();
  const int rowLimit = table.RowLimit();
  for (int col = 0; col < colCount; ++col) sheet.SetText(1, col + 1, table.GetColName(col).toStdString());
  for (int row = 1; row < rowLimit; ++row) sheet.SetText(row + 1, 1, table.GetRowName(row).toStdString());
  for (int row = 1; row < rowLimit; ++row)
    for (int col = 1; col < colCount; ++col) {
      const TQ6CellInfo cell = table.CellInfo(col, row);
      switch (cell.ct) {
        case TColType::ct_Fix:
        case TColType::ct_Double: sheet.SetNumber(row + 1, col + 1, cell.ciFloat); break;
        case TColType::ct_Long:
        case TColType::ct_Index: sheet.SetNumber(row + 1, col + 1, cell.ciLong); break;
        case TColType::ct_CheckBox: sheet.SetBoolean(row + 1, col + 1, cell.ciChecked); break;
        case TColType::ct_Wide: sheet.SetText(row + 1, col + 1, cell.ciWide.toStdString()); break;
        case TColType::ct_String:
        case TColType::ct_ComboBox: sheet.SetText(row + 1, col + 1, cell.ciName.toStdString()); break;
      }
    }
  try {
    // The table's sheet joins the workbook already there; its other sheets
    // stay as they were, part for part.
    if (HoldsAWorkbook(file))
      PutSheetIntoWorkbookFile(file, sheet);
    else
      book.Save(file);
  } catch (const EQ6Error& error) {
    const std::string text = error.what();
    if (text.find(file.string()) != std::string::npos) throw;
    throw EQ6Error(file.string() + ": " + text);
  }
}

}  // namespace lirvo
