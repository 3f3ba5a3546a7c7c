/// The folder of the workbooks the user chose last: one for the whole shell,
/// so that every workbook dialog (one object's export or import, a table's
/// export, the export of a whole list) opens where the last one left off.
#ifndef UI_FRAMEWORK_BASE_WORKBOOK_FOLDER_H
#define UI_FRAMEWORK_BASE_WORKBOOK_FOLDER_H

#include <filesystem>

namespace lirvo {

/// The folder a workbook was last written to or read from in this session;
/// empty before the first.
const std::filesystem::path& LastWorkbookFolder();
/// Makes `folder` the one the next workbook dialog starts in.
void SetLastWorkbookFolder(const std::filesystem::path& folder);

}  // namespace lirvo

#endif
