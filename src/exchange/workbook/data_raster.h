/// The data raster: the workbook that lists the project's master data, one
/// object per row with its name and GUID(s), on sheets by kind. Per-object
/// workbooks name other objects by formulas into its rows; to write and to
/// resolve them the raster's rows are loaded into the link tables here.
#ifndef EXCHANGE_WORKBOOK_DATA_RASTER_H
#define EXCHANGE_WORKBOOK_DATA_RASTER_H

#include "core/guid.h"
#include "refdata/nace.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lirvo {

class TWorkbook;

/// One raster row of an object.
struct TExcelLink {
  std::string Name;
  std::string Cell;   ///< the row's link cell, such as "A6"
  std::string Sheet;  ///< the raster sheet
  /// Slot 1: the row's GUID; slots 2 to 4: the object's variants for the
  /// reference years 2010, 2020 and 2030 (index 0 is slot 1).
  std::array<TGUID, 4> aGUID{};
  int CountGUID = 1;  ///< how many GUIDs the row gave (1..4)
  bool operator==(const TExcelLink&) const = default;
};

struct TNaceLink {
  std::string Name;
  std::string Cell;
  TNaceCode id;
  bool operator==(const TNaceLink& other) const {
    return Name == other.Name && Cell == other.Cell && id.Marker == other.id.Marker &&
           id.Division == other.id.Division && id.Group == other.id.Group && id.Class == other.id.Class;
  }
};

struct TSnapLink {
  std::string Name;
  std::string Cell;
  std::int32_t id = 0;  ///< the six-digit code as first part * 65536 + second * 256 + third
  bool operator==(const TSnapLink&) const = default;
};

using TExcelLinks = std::vector<TExcelLink>;

/// The raster's state while the program runs (one per context).
struct TDataRasterState {
  /// The raster's file name without folder.
  std::string RasterFileName;
  /// The raster's folder with its trailing separator; empty before the first load or update.
  std::string RasterFolder;
  bool DataRasterLoaded = false;
  TExcelLinks ProcessLinks, ProductLinks, OwnerLinks, ReferenceLinks, SourceLinks, LocationLinks, CategoryLinks,
      TechnologyLinks;
  std::vector<TNaceLink> NaceLinks;
  std::vector<TSnapLink> SnapLinks;

  /// The eight tables of object rows, in the order above.
  std::array<TExcelLinks*, 8> ObjectTables() {
    return {&ProcessLinks, &ProductLinks, &OwnerLinks,    &ReferenceLinks,
            &SourceLinks,  &LocationLinks, &CategoryLinks, &TechnologyLinks};
  }
};

/// The raster state of the current context (created on first use, with the
/// initial file name of InitDataRasterName).
TDataRasterState& DataRaster();

/// "l-dataraster_<ll>.xlsx" with the first two letters of the user's
/// language ($LC_ALL, $LC_MESSAGES or $LANG; "en" when none names one).
std::string InitDataRasterName();

/// Sets RasterFileName and RasterFolder from the path of the raster.
void SetDataRasterPath(const std::filesystem::path& path);

/// Reads every link table from the raster workbook `path`. The tables are
/// replaced only when the whole raster was read: a raster that is missing,
/// damaged, lacks a sheet or holds a bad GUID or code raises EQ6Error naming
/// the file (and sheet and cell) and leaves the tables and the loaded state as
/// they were.
void LoadDataRaster(const std::filesystem::path& path);
/// The same from a workbook in memory; `label` names it in errors.
void LoadDataRaster(const TWorkbook& book, const std::string& label);

/// Empties all tables; the raster counts as not loaded.
void ClearDataRasterLinks();

/// How to load a raster: the menu command, the raster beside the bundled
/// project, and the update that writes a new one.
std::string DataRasterLoadHint();
/// True when the raster is loaded; otherwise shows "Bitte zunächst
/// Datenraster laden" followed by DataRasterLoadHint() and answers false.
bool CheckDataRasterLoaded();

/// Fills the GUID slots after CountGUID with the GUID of slot CountGUID.
void FillGUIDSlots(TExcelLinks& table);

/// Rewrites the raster's object sheets ("en", "mat", "trans", "ent", "em",
/// "prod", "lit0", "loc", "nam", "org") from the current project and the
/// owner list; the other sheets and the columns beside the rewritten ones stay
/// as they were, and so does each sheet's protection (the sheet "en" is left
/// unprotected). A raster that does not exist yet is made with every sheet.
/// The file is replaced only when everything was written: a damaged raster or
/// one without one of these sheets raises EQ6Error naming the file and leaves
/// it as it was. Sets the raster's name and folder; the link tables stay.
void UpdateDataRaster(const std::filesystem::path& path);
/// The same on a workbook in memory; `label` names it in errors.
void UpdateDataRaster(TWorkbook& book, const std::string& label);
/// A raster with every sheet, its title and column heads, the project's
/// sources and categories, the NACE and SNAP codes and the review states;
/// the object sheets stay empty until UpdateDataRaster.
TWorkbook NewDataRasterWorkbook();

/// The sheets of the raster, in the order the load reads them (the second
/// pass over "mat" aside), and "meta0".
inline constexpr const char* kRasterSheets[] = {"en",  "mat",  "trans", "ent",  "org", "nam", "source", "prod",
                                                "lit0", "loc", "tech",  "nace", "snap", "em", "meta0"};

}  // namespace lirvo

#endif
