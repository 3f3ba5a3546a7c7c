#include "ui/editors/editor_windows.h"

#include "project/em_scenario.h"
#include "project/generic_scenario.h"
#include "ui/editors/dialogs/process_dialog_table.h"
#include "ui/editors/scenario/em_scenario_window.h"
#include "ui/editors/scenario/scenario_window.h"
#include "ui/framework/object_window.h"

#include <string>
#include <string_view>

namespace lirvo {
namespace {

struct TEditorRow {
  std::string_view className;
  TEditorWindowFactory (*factory)();
};

/// The editor window of each model class that has one of its own.
constexpr TEditorRow kEditorTable[] = {
    {TLirvoScenario::kClassName, &EditorWindowFactory<TFormScenarioLirvo>},
    {TEMScenario::kClassName, &EditorWindowFactory<TFormScenarioEM>},
};

}  // namespace

void RegisterEditorWindows() {
  for (const TEditorRow& row : kEditorTable) SetEditorWindowFactory(std::string(row.className), row.factory());
  RegisterProcessDialogs();
}

}  // namespace lirvo
