#include "core/file_extensions.h"

#include "core/context.h"
#include "core/settings.h"

namespace lirvo {

namespace {

/// Which form of the part extensions a context uses; it outlives a project
/// load, since the next load first tries the form the previous one ended with.
struct TFileExtensionsPart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Core;
  bool OldFileExtensions = false;
};

}  // namespace

bool OldFileExtensions() { return Q6().Part<TFileExtensionsPart>().OldFileExtensions; }

void SetOldFileExtensions(bool value) { Q6().Part<TFileExtensionsPart>().OldFileExtensions = value; }

std::string ProcessFileExt() { return OldFileExtensions() ? ".prc" : ".prz"; }

std::string ScenarioFileExt() { return OldFileExtensions() ? ".scn" : ".szn"; }

int ExcelFilterIndex() { return Q6().Settings().UseOffce2007() ? 2 : 1; }

}  // namespace lirvo
