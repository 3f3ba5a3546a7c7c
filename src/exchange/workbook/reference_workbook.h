/// References read from a reference workbook of the data raster: its sheet
/// "lit" lists one reference a row (name and text), its sheet "ID" names the
/// user the rows belong to and the date they were written.
#ifndef EXCHANGE_WORKBOOK_REFERENCE_WORKBOOK_H
#define EXCHANGE_WORKBOOK_REFERENCE_WORKBOOK_H

#include <filesystem>
#include <optional>

namespace lirvo {

class TWorkbook;

/// Where the cells are: the user's link in ID!C2, the date in ID!I2, the
/// rows of "lit" from row 9 (name in column A, text in column B).
inline constexpr int kReferenceOwnerRow = 2;
inline constexpr int kReferenceOwnerColumn = 3;
inline constexpr int kReferenceDateRow = 2;
inline constexpr int kReferenceDateColumn = 9;
inline constexpr int kReferenceFirstRow = 9;

/// Imports the references of `book` into the project's references: nothing
/// when the user cell links to no user of the raster; "Sie können nur ihre
/// eigenen Daten importieren" for another user's workbook outside maker
/// mode. Each row up to the first without name or text is the user's
/// reference of that name, made when the user has none; a reference whose
/// last change is not after the workbook's date takes the row's text and the
/// date. Ends with "%d Referenzen importiert" or "Keine Referenzen
/// importiert". The number of references taken; nullopt when the workbook
/// was refused. EQ6Error naming the cell for a date that is no number.
std::optional<int> ImportReferenceWorkbook(TWorkbook& book);
/// ImportReferenceWorkbook of the workbook `file`, after the check that the
/// data raster is loaded (which says so when it is not). The workbook is
/// only read, never written.
std::optional<int> ImportReferenceWorkbook(const std::filesystem::path& file);

}  // namespace lirvo

#endif
