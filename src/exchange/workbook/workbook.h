/// Workbooks (.xlsx) read and written as a whole: sheets by name, cells with
/// numbers, texts, booleans and formulas with their cached values, cell
/// comments, number formats, a red font, column widths, references into other
/// workbooks, and sheet protection with the legacy password hash. Workbooks
/// from outside are untrusted: their parts are read into memory by name, with
/// sizes and XML depth capped.
///
/// A reference into another workbook is kept in a formula in the form a user
/// sees it: `'/some/folder/[Datenraster.xlsx]en'!A6`, or without a folder
/// `'[Datenraster.xlsx]meta0'!A28` (a workbook beside this one). The file
/// holds it as `[1]en!A6` with a link part naming the target file, its sheets
/// and the values last seen there; saving and reading translate between both.
#ifndef EXCHANGE_WORKBOOK_WORKBOOK_H
#define EXCHANGE_WORKBOOK_WORKBOOK_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace lirvo {

/// What a cell holds (or, for a formula, what it showed when last computed).
using TCellValue = std::variant<std::monostate, double, std::string, bool>;

struct TWorkbookCell {
  TCellValue Value;
  std::string Formula;  ///< without the leading '='; empty for a plain value
  bool operator==(const TWorkbookCell&) const = default;
};

/// The legacy 16-bit hash a sheet's protection password is stored as.
std::uint16_t LegacySheetPasswordHash(const std::string& password);

/// The serial number of a date (1900 date system, as spreadsheets count it:
/// 1 March 1900 is 61).
double DateSerialNumber(int year, int month, int day);

/// How a cell is shown: its number format ("" is General; "0.00", "0.00E+00",
/// "dd.mm.yyyy" ...) and whether its font is red.
struct TCellStyle {
  std::string NumberFormat;
  bool RedFont = false;
  bool operator==(const TCellStyle&) const = default;
};

/// The number format `SetDate` gives a cell.
inline constexpr const char* kDateNumberFormat = "dd.mm.yyyy";
/// The number format `SetDateTime` gives a cell.
inline constexpr const char* kDateTimeNumberFormat = "dd.mm.yyyy hh:mm:ss";

class TWorksheet {
 public:
  explicit TWorksheet(std::string name) : FName(std::move(name)) {}
  const std::string& Name() const { return FName; }

  void SetNumber(int row, int column, double value);
  void SetText(int row, int column, std::string text);
  void SetBoolean(int row, int column, bool value);
  /// A formula ("A1+1" or "=A1+1") with the value it shows until recomputed.
  void SetFormula(int row, int column, std::string formula, TCellValue cached);
  /// Puts a whole cell; raises EQ6Error for an address outside the sheet.
  void SetCell(int row, int column, TWorkbookCell cell);
  /// The cell at (row, column); an empty cell when nothing is there.
  TWorkbookCell Cell(int row, int column) const;
  /// Empties every cell of the rectangle (inclusive).
  void ClearRange(int firstRow, int firstColumn, int lastRow, int lastColumn);
  const std::map<std::pair<int, int>, TWorkbookCell>& Cells() const { return FCells; }
  /// A date as its serial number, shown with kDateNumberFormat.
  void SetDate(int row, int column, int year, int month, int day);
  /// A moment as its serial number (days since 30.12.1899, the time as the
  /// fraction), shown with kDateTimeNumberFormat.
  void SetDateTime(int row, int column, double serial);

  /// The comment (note) of a cell; an empty text removes it.
  void SetComment(int row, int column, std::string text);
  void RemoveComment(int row, int column) { FComments.erase({row, column}); }
  /// The cell's comment; empty when it has none.
  std::string Comment(int row, int column) const;
  const std::map<std::pair<int, int>, std::string>& Comments() const { return FComments; }

  /// The cell's number format; "" (General) takes it away.
  void SetNumberFormat(int row, int column, std::string format);
  void SetRedFont(int row, int column, bool red);
  void SetStyle(int row, int column, TCellStyle style);
  /// The cell's style; the default style when it has none.
  TCellStyle Style(int row, int column) const;
  const std::map<std::pair<int, int>, TCellStyle>& Styles() const { return FStyles; }

  /// The width of a column in characters (as spreadsheets count them); a
  /// width of 0 or less gives the column its default width back.
  void SetColumnWidth(int column, double width);
  /// The width set for the column; nullopt for a column of default width.
  std::optional<double> ColumnWidth(int column) const;
  const std::map<int, double>& ColumnWidths() const { return FColumnWidths; }

  /// Removes every cell, comment, style and column width; the name and the
  /// protection stay.
  void Clear();

  void Protect(const std::string& password) { FProtectionHash = LegacySheetPasswordHash(password); }
  void Unprotect() { FProtectionHash.reset(); }
  bool IsProtected() const { return FProtectionHash.has_value(); }
  /// True when the sheet is unprotected or `password` is its password.
  bool PasswordMatches(const std::string& password) const;
  std::optional<std::uint16_t> ProtectionHash() const { return FProtectionHash; }
  void SetProtectionHash(std::optional<std::uint16_t> hash) { FProtectionHash = hash; }

 private:
  friend class TWorkbook;
  void CheckAddress(int row, int column) const;

  std::string FName;
  std::map<std::pair<int, int>, TWorkbookCell> FCells;  ///< by (row, column)
  std::map<std::pair<int, int>, std::string> FComments;
  std::map<std::pair<int, int>, TCellStyle> FStyles;  ///< only cells of a style other than the default
  std::map<int, double> FColumnWidths;
  std::optional<std::uint16_t> FProtectionHash;
};

/// One workbook a formula refers to: the folder as the formula names it
/// (empty for "beside this workbook"; ends in '/' otherwise) and the file name.
struct TExternalWorkbook {
  std::string Folder;
  std::string File;
  bool operator==(const TExternalWorkbook&) const = default;
  auto operator<=>(const TExternalWorkbook&) const = default;
};

/// The workbooks the formulas of `book`'s sheets refer to, in the order the
/// file numbers them ([1], [2] ...): first appearance, sheet by sheet, row by row.
class TWorkbook;
std::vector<TExternalWorkbook> ExternalWorkbooks(const TWorkbook& book);

class TWorkbook {
 public:
  TWorkbook() = default;
  /// Reads the workbook `file`. Raises EQ6Error naming the file (and the
  /// part) for a file that is not a readable workbook; an old binary .xls
  /// is refused with the advice to save it as .xlsx first. What is read is
  /// bounded, each share counted before it is taken: the list of sheets is
  /// checked first (each sheet a part of its own); a part's element tree with
  /// the text it points into takes at most 128 MiB (the size the part unpacks
  /// to counted before it is unpacked, its elements as it is unpacked), and
  /// only one part is held at a time; the shared strings, the styles and the
  /// cells read (their texts and a share per string and cell) take at most
  /// 128 MiB together; all that reading holds at once at most 192 MiB; beyond
  /// that the workbook is refused naming the part. Texts read keep only the
  /// characters XML may carry, as the writer does.
  static TWorkbook Open(const std::filesystem::path& file);
  /// Reads only the sheets named in `sheets` (without case; the others are
  /// left out of the workbook read), all when it is empty. For readers that
  /// never write the workbook back.
  static TWorkbook Open(const std::filesystem::path& file, const std::vector<std::string>& sheets);
  /// Reads a workbook from the bytes of its zip file; `label` names it in
  /// errors; `sheets` as for Open.
  static TWorkbook FromBytes(const std::string& bytes, const std::string& label,
                             const std::vector<std::string>& sheets = {});

  /// Adds an empty sheet; raises EQ6Error for a name a workbook cannot hold
  /// (a character XML cannot carry among them) or one already taken (names
  /// compare without case, as spreadsheets do).
  TWorksheet& AddSheet(const std::string& name);
  TWorksheet* FindSheet(const std::string& name);
  const TWorksheet* FindSheet(const std::string& name) const;
  void RenameSheet(const std::string& oldName, const std::string& newName);
  void RemoveSheet(const std::string& name);
  std::vector<std::string> SheetNames() const;
  std::size_t SheetCount() const { return FSheets.size(); }
  /// The sheet at `index` (from 0, in the workbook's order).
  TWorksheet& Sheet(std::size_t index) { return *FSheets.at(index); }
  const TWorksheet& Sheet(std::size_t index) const { return *FSheets.at(index); }

  std::string Bytes() const;
  /// Writes beside the target and renames into place: a failure leaves what was there.
  void Save(const std::filesystem::path& file) const;

 private:
  void CheckNewName(const std::string& name, const TWorksheet* except) const;
  std::vector<std::unique_ptr<TWorksheet>> FSheets;
};

/// Puts `sheet` into the workbook `file`: a sheet of the same name (without
/// case) is replaced, otherwise the sheet is appended. Every other part of
/// the file stays as it was, also what this layer does not know (charts,
/// styles, names, pictures of other sheets). The sheet brings its cells,
/// column widths and protection (no comments, styles or links). Raises
/// EQ6Error naming the file when it is not a workbook this layer reads; the
/// file is written atomically.
void PutSheetIntoWorkbookFile(const std::filesystem::path& file, const TWorksheet& sheet);

// --- helpers every exchange with workbooks shares ----------------------------

/// `name` with every ':', '\', '/', '?', '*', '>', '<', '[' and ']' replaced
/// by '_'; nothing else changes. Serves file names of exported data too.
std::string SanitizeSheetName(std::string name);

/// Appends a worksheet after the last sheet, named with the first 31
/// characters of the sanitised `name` (without the characters XML cannot
/// carry). Raises EQ6Error (adding nothing) when
/// the workbook has a sheet of that name already or the name stays unusable.
TWorksheet& AddNamedWorksheet(TWorkbook& book, const std::string& name);

/// `text` with each character's code (its low 8 bits) moved by `offset`.
std::string ShiftCharacters(const std::string& text, std::int8_t offset);

/// The password the program protects its worksheets with: the setting
/// [Excel] SheetPassword when present, else the program's own default. It
/// keeps users from changing cells by mistake; it is no secret.
std::string SheetPassword();

/// Protects the sheet with SheetPassword().
void ProtectWorksheet(TWorksheet& sheet);
/// Takes the protection away; raises EQ6Error when the sheet is protected with
/// another password (the sheet stays protected).
void UnprotectWorksheet(TWorksheet& sheet);
/// ProtectWorksheet / UnprotectWorksheet on every sheet, first to last.
void ProtectAllWorksheets(TWorkbook& book);
void UnprotectAllWorksheets(TWorkbook& book);

/// The workbooks a piece of work holds open, by file. Opening a file that is
/// open already gives the open workbook (with its unsaved changes) instead of
/// reading it again, so a caller closes only what it opened itself.
class TOpenWorkbooks {
 public:
  struct TOpened {
    TWorkbook& Book;
    bool AlreadyOpen;  ///< it was open before this call
  };
  /// Finds `file` among the open workbooks (the same file under the same
  /// absolute path) or reads it (TWorkbook::Open). A workbook opened read-only
  /// refuses Save.
  TOpened Open(const std::filesystem::path& file, bool readOnly);
  bool IsOpen(const std::filesystem::path& file) const;
  /// Saves the open workbook of `file` into its file; EQ6Error when it is
  /// not open or was opened read-only.
  void Save(const std::filesystem::path& file) const;
  /// Forgets the workbook of `file` without saving it.
  void Close(const std::filesystem::path& file);
  std::size_t Count() const { return FBooks.size(); }

 private:
  struct TEntry {
    std::filesystem::path File;
    bool ReadOnly;
    std::unique_ptr<TWorkbook> Book;
  };
  const TEntry* Find(const std::filesystem::path& file) const;
  std::vector<TEntry> FBooks;
};

/// OpenWorkbook as the exchanges call it: `open.Open(file, readOnly)`.
inline TOpenWorkbooks::TOpened OpenWorkbook(TOpenWorkbooks& open, const std::filesystem::path& file, bool readOnly) {
  return open.Open(file, readOnly);
}

}  // namespace lirvo

#endif
