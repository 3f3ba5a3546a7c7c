/// Small services that reports and exports share: the plain text of stored
/// comments and the settings of the Excel save dialog. The grading of
/// qualitative effects comes along from the resources' header.
#ifndef UI_FRAMEWORK_REPORTS_REPORT_SERVICES_H
#define UI_FRAMEWORK_REPORTS_REPORT_SERVICES_H

#include "refdata/balance_products.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <string>

class QFileDialog;

namespace lirvo {

/// The plain text of a stored comment: a text containing "rtf" (case
/// matters) is read as rich text and reduced to its visible text; any other
/// text comes back unchanged.
std::string ConvertRichText(const std::string& text);

/// What a save dialog for an Excel export starts with.
struct TSaveDialogSettings {
  QString Title;
  QString Filter;         ///< in the form QFileDialog takes
  QString DefaultSuffix;  ///< without the dot
  QString Folder;         ///< the folder the dialog opens in
};

/// The save dialog of the Excel exports: "Export in Excel Datei", workbooks
/// (.xlsx), opening in WorkbookFolder().
TSaveDialogSettings ExcelSaveDialogSettings();

/// The folder the workbook dialogs open in: the last workbook folder of the
/// session (LastWorkbookFolder) while it exists, else the user's documents folder
/// while it exists, else the home folder; never the program's own folder,
/// which is not writable once installed.
QString WorkbookFolder();
/// Remembers the folder holding `file` for the next workbook dialog, so an
/// import opens where the export wrote.
void RememberWorkbookFolder(const std::filesystem::path& file);

/// Gives a dialog that opens workbooks the Excel filter (kExcelFileFilter)
/// and selects the choice ExcelFilterIndex names. Raises EQ6Error
/// "Unregistered Object in AddExcelFilter: " and the dialog's class for a
/// dialog that saves.
void AddExcelFilter(QFileDialog& dialog);

}  // namespace lirvo

#endif
