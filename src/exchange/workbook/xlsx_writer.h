/// A small writer of one-sheet workbooks (.xlsx): the cells of one worksheet,
/// saved as a new workbook in one piece.
#ifndef EXCHANGE_WORKBOOK_XLSX_WRITER_H
#define EXCHANGE_WORKBOOK_XLSX_WRITER_H

#include "exchange/workbook/workbook.h"

#include <filesystem>
#include <string>

namespace lirvo {

/// The spreadsheet name of the 1-based column `column`: "A" to "Z", "AA" to
/// "ZZ", "AAA" up to "XFD" (16384), the last column a workbook has. Empty
/// outside 1..16384.
std::string ExcelColumnName(int column);

/// One worksheet saved as a new workbook in one piece: the short form of a
/// TWorkbook of a single sheet. Rows and columns count from 1, as in the
/// sheet's addresses ("B3" is row 3, column 2).
class TXlsxSheetWriter {
 public:
  /// Raises EQ6Error for a name a workbook cannot hold (empty, more than 31
  /// characters, or one of : \ / ? * [ ]).
  explicit TXlsxSheetWriter(std::string sheetName);

  const std::string& SheetName() const;

  /// Text (UTF-8); a text cell even when it looks like a number. These raise
  /// EQ6Error for a cell outside the sheet.
  void SetText(int row, int column, std::string text);
  /// A number; one that is not finite is written as its text ("Nan", "INF").
  void SetNumber(int row, int column, double value);
  void SetBoolean(int row, int column, bool value);

  /// The workbook as the bytes of its zip file.
  std::string WorkbookBytes() const;
  /// Writes the workbook to `file`, creating or replacing it; the file is
  /// written beside the target and renamed into place, so a failure leaves
  /// what was there. Raises EQ6Error naming the file.
  void Save(const std::filesystem::path& file) const;

 private:
  TWorkbook FBook;
  TWorksheet* FSheet;  ///< the book's one sheet
};

}  // namespace lirvo

#endif
