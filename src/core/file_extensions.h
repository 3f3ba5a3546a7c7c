/// Extensions of the project part files that exist in two forms, the extension
/// of the program's own Excel workbooks, and the filter of Excel open dialogs.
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
/// classes' templates, the data raster workbook).
inline constexpr std::string_view ExcelFileExt = ".xls";

/// ".prc" while OldFileExtensions is set, else ".prz".
std::string ProcessFileExt();
/// ".scn" while OldFileExtensions is set, else ".szn".
std::string ScenarioFileExt();

/// The filter of Excel open dialogs: older workbooks only, or both formats.
inline constexpr const char* kExcelFileFilter =
    "Excel-Datei (*.xls)|*.xls|Excel-Datei (*.xlsx, *.xls)|*.xls*";

/// What AddExcelFilter needs of a file dialog; the windows adapt their dialogs to it.
class IFileDialog {
 public:
  virtual ~IFileDialog() = default;
  /// The dialog's class name, for error messages ("TOpenDialog", "TSaveDialog").
  virtual std::string ClassName() const = 0;
  /// True for a dialog that opens files.
  virtual bool IsOpenDialog() const = 0;
  /// Sets the filter: pairs of description and pattern, all separated by '|'.
  virtual void SetFilter(const std::string& filter) = 0;
  /// Selects a filter choice, counted from 1.
  virtual void SetFilterIndex(int index) = 0;
};

/// Gives an open dialog the Excel filter (kExcelFileFilter, not translated) and
/// selects its second choice when the settings prefer the newer Excel format
/// (UseOffce2007), else the first. Raises EQ6InternalError "Unregistered Object
/// in AddExcelFilter: " + the class name for a dialog that is no open dialog.
void AddExcelFilter(IFileDialog& dialog);

}  // namespace lirvo

#endif
