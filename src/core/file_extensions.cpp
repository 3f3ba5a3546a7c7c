#include "core/file_extensions.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"

namespace lirvo {

bool OldFileExtensions = false;
std::string ExcelFileExt = ".xls";

std::string ProcessFileExt() { return OldFileExtensions ? ".prc" : ".prz"; }

std::string ScenarioFileExt() { return OldFileExtensions ? ".scn" : ".szn"; }

void AddExcelFilter(IFileDialog& dialog) {
  if (!dialog.IsOpenDialog()) throw EQ6InternalError("Unregistered Object in AddExcelFilter: " + dialog.ClassName());
  dialog.SetFilter(kExcelFileFilter);
  dialog.SetFilterIndex(Q6().Settings().UseOffce2007() ? 2 : 1);
}

}  // namespace lirvo
