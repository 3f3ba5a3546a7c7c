/// Cells as the raster and the link readers see them: a cell's shown text and
/// formula, its address, and the cell notes and font the links use. Notes,
/// red fonts and the sheet password are reached through TRasterCellHooks so
/// that the workbook layer's own comments and protection can take them over.
#ifndef EXCHANGE_WORKBOOK_RASTER_CELLS_H
#define EXCHANGE_WORKBOOK_RASTER_CELLS_H

#include <functional>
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
/// The last row that holds a cell; 0 for an empty sheet.
int LastUsedRow(const TWorksheet& sheet);

/// What the raster functions ask of a cell beyond its value.
struct TRasterCellHooks {
  /// The text of the cell's note; empty without one.
  std::function<std::string(const TWorksheet& sheet, int row, int column)> Note;
  /// Replaces the cell's note by `text`; the empty text removes it.
  std::function<void(TWorksheet& sheet, int row, int column, const std::string& text)> SetNote;
  /// Shows the cell's text in red.
  std::function<void(TWorksheet& sheet, int row, int column)> SetRedFont;
};

/// The hooks of the current context. Until the workbook layer installs its
/// own, notes live beside the worksheets in memory (they do not reach the
/// file) and red fonts are not drawn.
TRasterCellHooks& RasterCellHooks();

}  // namespace lirvo

#endif
