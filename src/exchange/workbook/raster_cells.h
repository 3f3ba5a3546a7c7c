/// Cells as the raster and the link readers see them: a cell's shown text and
/// formula and its address. Notes and red fonts are the worksheet's own
/// comments and styles.
#ifndef EXCHANGE_WORKBOOK_RASTER_CELLS_H
#define EXCHANGE_WORKBOOK_RASTER_CELLS_H

#include <string>

namespace lirvo {

class TWorksheet;

/// "B7" for row 7, column 2.
std::string RasterCellAddress(int row, int column);
/// The text the cell shows (a formula's cached value), trimmed; numbers in
/// their shortest locale-independent form.
std::string RasterCellText(const TWorksheet& sheet, int row, int column);
/// The cell's formula with its leading "=", or, for a constant, the constant
/// as RasterCellText gives it.
std::string RasterCellFormula(const TWorksheet& sheet, int row, int column);
/// "Option 1!D5": the sheet's name and the cell's address, as messages name a cell.
std::string SheetCellName(const TWorksheet& sheet, int row, int column);
/// The cell's value as it stands, untrimmed: numbers in their shortest
/// locale-independent form, booleans "1" and "0".
std::string CellValueText(const TWorksheet& sheet, int row, int column);
/// The last row that holds a cell; 0 for an empty sheet.
int LastUsedRow(const TWorksheet& sheet);

}  // namespace lirvo

#endif
