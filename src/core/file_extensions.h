/// Extensions of the project part files that exist in two forms, the extension
/// of the program's own Excel workbooks, and the filter of Excel open dialogs
/// (its text and the choice selected at first; the windows set them on their dialogs).
#ifndef CORE_FILE_EXTENSIONS_H
#define CORE_FILE_EXTENSIONS_H

#include <string>
#include <string_view>

namespace lirvo {

/// True selects the older extensions of the processes and scenarios parts
/// (".prc", ".scn"); false (in a new context) the newer ones (".prz", ".szn").
/// The part loaders flip it when a file is missing under the current form;
/// saving clears it. Kept by the current context.
bool OldFileExtensions();
void SetOldFileExtensions(bool value);

/// Appended to the names of the program's own Excel workbooks (the object
/// classes' templates, the data raster workbook). The program writes only
/// .xlsx workbooks, and its reader refuses a name ending in ".xls".
inline constexpr std::string_view ExcelFileExt = ".xlsx";

/// ".prc" while OldFileExtensions is set, else ".prz".
std::string ProcessFileExt();
/// ".scn" while OldFileExtensions is set, else ".szn".
std::string ScenarioFileExt();

/// The filter of Excel open dialogs (not translated): pairs of description and
/// pattern, all separated by '|'. Workbooks (.xlsx) only: the program reads
/// no .xls file (one typed in is refused with the advice to save it as
/// .xlsx), so no choice offers one. Only dialogs that open files get it.
inline constexpr const char* kExcelFileFilter = "Excel-Datei (*.xlsx)|*.xlsx";

/// The choice of kExcelFileFilter an open dialog selects at first, counted
/// from 1: the second when the settings prefer the newer Excel format
/// (UseOffce2007), else the first; a dialog takes its last choice when the
/// filter has fewer.
int ExcelFilterIndex();

}  // namespace lirvo

#endif
