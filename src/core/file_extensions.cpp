#include "core/file_extensions.h"

#include "core/context.h"
#include "core/settings.h"

namespace lirvo {

bool OldFileExtensions = false;
std::string ExcelFileExt = ".xls";

std::string ProcessFileExt() { return OldFileExtensions ? ".prc" : ".prz"; }

std::string ScenarioFileExt() { return OldFileExtensions ? ".scn" : ".szn"; }

int ExcelFilterIndex() { return Q6().Settings().UseOffce2007() ? 2 : 1; }

}  // namespace lirvo
