/// Workbooks (.xlsx) read and written as a whole: sheets by name, cells with
/// numbers, texts, booleans and formulas with their cached values, and sheet
/// protection with the legacy password hash. Workbooks from outside are
/// untrusted: their parts are read into memory by name, with sizes and XML
/// depth capped.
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

  void Protect(const std::string& password) { FProtectionHash = LegacySheetPasswordHash(password); }
  void Unprotect() { FProtectionHash.reset(); }
  bool IsProtected() const { return FProtectionHash.has_value(); }
  /// True when the sheet is unprotected or `password` is its password.
  bool PasswordMatches(const std::string& password) const;
  std::optional<std::uint16_t> ProtectionHash() const { return FProtectionHash; }
  void SetProtectionHash(std::optional<std::uint16_t> hash) { FProtectionHash = hash; }

 private:
  friend class TWorkbook;

  std::string FName;
  std::map<std::pair<int, int>, TWorkbookCell> FCells;  ///< by (row, column)
  std::optional<std::uint16_t> FProtectionHash;
};

class TWorkbook {
 public:
  TWorkbook() = default;
  /// Reads the workbook `file`. Raises EQ6Error naming the file (and the
  /// part) for a file that is not a readable workbook; an old binary .xls
  /// is refused with the advice to save it as .xlsx first.
  static TWorkbook Open(const std::filesystem::path& file);
  /// Reads a workbook from the bytes of its zip file; `label` names it in errors.
  static TWorkbook FromBytes(const std::string& bytes, const std::string& label);

  /// Adds an empty sheet; raises EQ6Error for a name a workbook cannot hold
  /// or one already taken (names compare without case, as spreadsheets do).
  TWorksheet& AddSheet(const std::string& name);
  TWorksheet* FindSheet(const std::string& name);
  const TWorksheet* FindSheet(const std::string& name) const;
  void RenameSheet(const std::string& oldName, const std::string& newName);
  void RemoveSheet(const std::string& name);
  std::vector<std::string> SheetNames() const;
  std::size_t SheetCount() const { return FSheets.size(); }

  std::string Bytes() const;
  /// Writes beside the target and renames into place: a failure leaves what was there.
  void Save(const std::filesystem::path& file) const;

 private:
  void CheckNewName(const std::string& name, const TWorksheet* except) const;
  std::vector<std::unique_ptr<TWorksheet>> FSheets;
};

}  // namespace lirvo

#endif
