/*
 * Turns column numbers into letters and forwards the calls of a one-sheet writer to the workbook
 * it owns.
 */
#include "exchange/workbook/xlsx_writer.h"

#include "exchange/workbook/workbook.h"

namespace lirvo {

std::string ExcelColumnName(int column) {
  constexpr int kLastSheetColumn = 16384;
  if (column < 1 || column > kLastSheetColumn) return {};
  // Bijective base 26: there is no zero digit, so "Z" is followed by "AA".
  std::string name;
  // Builds the name from its last letter forward: 28 gives 'B' and leaves 1, which gives 'A', so
  // the result is "AB".
  while (column > 0) {
    name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
    column = (column - 1) / 26;
  }
  return name;
}

// Relies on FBook being declared before FSheet, so that the book exists when the sheet is added.
TXlsxSheetWriter::TXlsxSheetWriter(std::string sheetName) : FSheet(&FBook.AddSheet(sheetName)) {}

const std::string& TXlsxSheetWriter::SheetName() const { return FSheet->Name(); }
void TXlsxSheetWriter::SetText(int row, int column, std::string text) { FSheet->SetText(row, column, std::move(text)); }
void TXlsxSheetWriter::SetNumber(int row, int column, double value) { FSheet->SetNumber(row, column, value); }
void TXlsxSheetWriter::SetBoolean(int row, int column, bool value) { FSheet->SetBoolean(row, column, value); }
std::string TXlsxSheetWriter::WorkbookBytes() const { return FBook.Bytes(); }
void TXlsxSheetWriter::Save(const std::filesystem::path& file) const { FBook.Save(file); }

}  // namespace lirvo
