/// The EcoSpold 01 export: one dataset file per process of the project and
/// the four master-data files the datasets name, written into an empty
/// folder; the main window's command that asks for the folder.
#ifndef EXCHANGE_ECOSPOLD_SPOLD_EXPORT_H
#define EXCHANGE_ECOSPOLD_SPOLD_EXPORT_H

#include <filesystem>
#include <string>
#include <vector>

namespace lirvo {

class TProzess;

/// The EcoSpold 01 namespace.
inline constexpr const char* kSpoldNamespace = "http://www.EcoInvent.org/EcoSpold01";
/// The namespaces of the four master-data files.
inline constexpr const char* kSpoldUnitsNamespace = "http://www.EcoInvent.org/Units";
inline constexpr const char* kSpoldCategoriesNamespace = "http://www.EcoInvent.org/Categories";
inline constexpr const char* kSpoldRegionalCodesNamespace = "http://www.EcoInvent.org/RegionalCodes";
inline constexpr const char* kSpoldCompanyCodesNamespace = "http://www.EcoInvent.org/CompanyCodes";

/// The names of the master-data files, in the order they are written.
inline constexpr const char* kSpoldUnitsFile = "LirvoUnits.xml";
inline constexpr const char* kSpoldCategoriesFile = "LirvoCategories.xml";
inline constexpr const char* kSpoldRegionalCodesFile = "LirvoRegionalCodes.xml";
inline constexpr const char* kSpoldCompanyCodesFile = "LirvoCompanyCodes.xml";
/// The notes of an export (texts cut to the format's lengths), when there are any.
inline constexpr const char* kSpoldLogFile = "LirvoEcoSpoldExport.log";

/// Notes on what an export had to change to fit the format, one line each.
using TSpoldNotes = std::vector<std::string>;

/// Writes the four master-data files into `folder`, each the root of its
/// schema in that schema's namespace: the units (the plain units, then every
/// entry of each unit family), the project's categories under their parents,
/// the regional codes of the location tree and the company codes of the
/// processes' owners by country. A list the schema needs filled holds at
/// least the entry the datasets write for "none". Each file is replaced
/// whole; EQ6Error names the file that cannot be written.
void ExportSpoldMasterData(const std::filesystem::path& folder);

/// The dataset of `process` as the text of an XML document (UTF-8). What had
/// to be cut to fit is added to `notes`.
std::string SpoldDataset(const TProzess& process, TSpoldNotes& notes);

/// The file name of the dataset of `process`: its name with : \ / ? * > < [ ]
/// replaced by "_", without control characters, bidirectional controls
/// (U+202A..U+202E, U+2066..U+2069) and leading dots, then its GUID text in
/// braces and ".xml"; the name is cut so that the file name, and the name of
/// the temporary file written first (".<name>.XXXXXX"), fit the file systems'
/// 255 bytes.
std::string SpoldDatasetFileName(const TProzess& process);

/// Writes the dataset of `process` into `folder` (atomically: a failure leaves
/// no half-written file); a file name that had to be cut is noted in `notes`.
/// EQ6Error names the file that cannot be written.
void ExportProcessToSpold(const TProzess& process, const std::filesystem::path& folder, TSpoldNotes& notes);

/// Writes one dataset per process of the current project into `folder`,
/// with a progress window "Exportiere <project>" that offers Cancel. A
/// dataset that cannot be written is reported ("Error: " and the reason) and
/// the export goes on; after Cancel nothing more is written. The notes of the
/// whole export go to kSpoldLogFile in the folder. False when cancelled.
bool ExportAllProcessesToSpold(const std::filesystem::path& folder);

/// The main window's command (nothing but "Kein Projekt geladen" without a
/// project): asks for a folder (again until it exists and
/// holds no file; Cancel ends it), then writes the master data and every
/// process. A failure of the master data is shown and ends it.
void ExportEcoSpold();

}  // namespace lirvo

#endif
