/// Link formulas into the data raster: a cell of a per-object workbook that
/// names an object refers to the object's raster row, so that the spreadsheet
/// shows its name. Here they are written for objects and resolved back, with
/// the cell readers the object importers share.
#ifndef EXCHANGE_WORKBOOK_RASTER_LINKS_H
#define EXCHANGE_WORKBOOK_RASTER_LINKS_H

#include "core/guid.h"
#include "core/safe_file.h"
#include "exchange/workbook/data_raster.h"
#include "refdata/nace.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

class TEinheit;
class TLirvoRootObject;
class TQ6Location;
class TReference;
class TWorksheet;

/// The log an import appends its lines to: a UTF-8 text file with CR LF line
/// ends, kept in memory as well.
class TImportLog {
 public:
  /// A log kept in memory only.
  TImportLog() = default;
  /// Appends to `file` (an existing log gets an empty line first); raises
  /// EFileAccessError naming the file when it cannot be opened, and when it
  /// is a symbolic link, a FIFO or anything else but a regular file.
  explicit TImportLog(const std::filesystem::path& file);
  /// Appends the line (without its line ends; CR LF follows).
  void Line(const std::string& text);
  const std::vector<std::string>& Lines() const { return FLines; }

 private:
  std::unique_ptr<TAppendFile> FFile;
  std::vector<std::string> FLines;
};

/// The log beside a workbook: "plant.xlsx" gets "plant_import_log.txt".
std::filesystem::path ImportLogFileName(const std::filesystem::path& workbook);

/// "=+'[<RasterFileName>]<sheet>'!<cell>": a fixed raster cell, without folder.
std::string RasterLinkFormula(const std::string& sheet, const std::string& cell);
/// "'<folder>[<RasterFileName>]<Sheet>'!<Cell>" of a raster row.
std::string RasterRowReference(const TExcelLink& link, const std::string& folder);

/// The sheet a formula refers to, without folder, file and quotes; empty
/// when it names none.
std::string LinkSheetName(const std::string& formula);
/// The cell a formula refers to, without "$".
std::string LinkCellAddress(const std::string& formula);
/// The row of the cell a formula refers to; EConvertError when the address
/// is not letters followed by digits.
int LinkCellRow(const std::string& formula);
/// The GUID slot (1..4) of a reference year: 2010, 2020 and 2030 have their
/// own, every other year slot 1.
int GUIDSlotOfYear(int year);

/// Writes `object` (may be nullptr) into the cell: a formula to its raster
/// row, or, when the raster does not list it, its name with its GUID in the
/// cell's note. nullptr empties the cell.
void WriteObjectLink(TWorksheet& sheet, const TLirvoRootObject* object, int column, int row);
/// A formula to the code's row of the raster's "nace" sheet; the message
/// "Unknown NACE Code d.g.c" and no change when the raster lacks it.
void WriteNaceLink(TWorksheet& sheet, const TNaceCode& code, int column, int row);
/// A formula to the code's row of the raster's "snap" sheet; no change when it lacks it.
void WriteSnapLink(TWorksheet& sheet, std::int32_t code, int column, int row);

/// The object a cell names: by its formula's raster row (the GUID slot of
/// `year` for processes and products), by the GUID in its note, or by its
/// text in the collection of `classTag` (0: no name lookup; a tag of another
/// collection raises EQ6InternalError). A text that names nothing is shown
/// as "Link auf Objekt '%s' nicht gefunden.". nullptr when none.
TLirvoRootObject* ReadLinkToObject(const TWorksheet& sheet, int column, int row, int year,
                                   std::int16_t classTag);
/// The location a cell names; the world when the cell is empty or names nothing.
TQ6Location* ReadLocationLink(const TWorksheet& sheet, int column, int row);
/// The NACE code a cell's formula refers to; a cleared code when none (a
/// link into another sheet is logged).
TNaceCode ReadNaceLink(const TWorksheet& sheet, int column, int row, TImportLog& log);
/// The SNAP code a cell's formula refers to; 0 when none.
std::int32_t ReadSnapLink(const TWorksheet& sheet, int column, int row, TImportLog& log);
/// The review state (0..3) the formula of B10 refers to on "meta0"; EQ6Error
/// "Unknown Review Link (<formula>)" for a link to another sheet.
int ReadReviewLink(const TWorksheet& sheet);
/// The slot-1 GUID of the owner row `formula` refers to; none when no owner row matches.
std::optional<TGUID> FindOwnerLinkGUID(const std::string& formula);
/// The cell's number in the family's base unit, scaled by the unit named in
/// the cell to its right; a unit the family does not know is logged and the
/// number comes back unscaled. EQ6Error naming the cell when it holds no number.
double ReadValueWithUnit(const TWorksheet& sheet, int column, int row, TImportLog& log, const TEinheit& family);
/// The reference of the project a row of a workbook's reference sheet
/// (name, comment, GUID in columns 1 to 3) names: found by GUID, else by
/// name; with `owner` only references of that owner. nullptr when none is.
TReference* FindReferenceOfRow(const TWorksheet& sheet, int row, const std::optional<TGUID>& owner = std::nullopt);
/// The reference of a row of a workbook's reference sheet: the one
/// FindReferenceOfRow finds, else one created and added to the project's
/// references (the active one, the collection marked changed; EInvalidValue
/// when the collection holds as many as its file can). A new one gets
/// `owner`. A row without GUID gets the reference's GUID written into it and
/// `changed` set. nullptr for a row without name that names no reference.
TReference* ImportReferenceRow(TWorksheet& sheet, int row, bool& changed,
                               const std::optional<TGUID>& owner = std::nullopt);
/// The whole file as bytes.
std::string ReadFileToString(const std::filesystem::path& file);

}  // namespace lirvo

#endif
