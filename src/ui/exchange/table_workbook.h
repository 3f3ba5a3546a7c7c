/// A grid's table written into a workbook: the export behind every table's
/// "Export nach Excel".
#ifndef UI_EXCHANGE_TABLE_WORKBOOK_H
#define UI_EXCHANGE_TABLE_WORKBOOK_H

#include "ui/framework/grids/table_grid.h"

#include <filesystem>
#include <string>
#include <vector>

namespace lirvo {

/// Writes `table` into workbook `file` as sheet `sheetName`, creating the
/// file when there is none; a workbook already there keeps its other sheets
/// and the sheet of the same name is written anew. The file is written only
/// when every cell was read. Headings go to sheet row 1, row names to column
/// A, grid cell (c, r) to sheet column c + 1, row r + 1. Raises EQ6Error
/// naming the file.
void ExportTableToWorkbook(const TQ6BasicTable& table, const std::filesystem::path& file,
                           const std::string& sheetName = kExportSheetName);
/// The sheets offered for an export into `file`: those of the workbook there
/// and the default sheet name.
std::vector<std::string> TableExportSheetChoices(const std::filesystem::path& file);

}  // namespace lirvo

#endif
