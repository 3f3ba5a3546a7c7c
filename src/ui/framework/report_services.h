/// Small services that reports and exports share: the plain text of stored
/// comments, the settings of the Excel save dialog, and the grading of
/// qualitative effects in the detailed resource report.
#ifndef UI_FRAMEWORK_REPORT_SERVICES_H
#define UI_FRAMEWORK_REPORT_SERVICES_H

#include <QString>

#include <cstdint>
#include <string>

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
/// (.xlsx), opening in the user's documents folder (the program's folder is
/// not writable once installed).
TSaveDialogSettings ExcelSaveDialogSettings();

/// The grade of a qualitative effect scaled by the share it has: the sign is
/// that of grade times share; the size is |grade| (at most 4) less one for
/// each of |share| < 64, < 16, < 4 and < 1, never below 0. A share that is
/// not a number counts as below every threshold.
std::int8_t ScaleQualitativeEffect(std::int8_t grade, double share);

}  // namespace lirvo

#endif
