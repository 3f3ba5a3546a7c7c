#include "ui/editors/editor_windows.h"

#include "project/em_scenario.h"
#include "project/generic_scenario.h"
#include "refdata/categories.h"
#include "refdata/factor_sets.h"
#include "refdata/references.h"
#include "refdata/standards.h"
#include "ui/editors/dialogs/process_dialog_table.h"
#include "ui/editors/refdata/category_window.h"
#include "ui/editors/refdata/factor_set_windows.h"
#include "ui/editors/refdata/reference_windows.h"
#include "ui/editors/refdata/standard_window.h"
#include "ui/editors/scenario/em_scenario_window.h"
#include "ui/editors/scenario/scenario_window.h"
#include "ui/framework/object_info.h"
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
    {TStandard::kClassName, &EditorWindowFactory<TFormStandard>},
    {TCostFactor::kClassName, &EditorWindowFactory<TFormCostFactor>},
    {TGHGFactor::kClassName, &EditorWindowFactory<TFormGHGFactor>},
    {TExternalities::kClassName, &EditorWindowFactory<TFormExternality>},
    {TReference::kClassName, &ReferenceEditorFactory},
    {TCategory::kClassName, &EditorWindowFactory<TFormCategory>},
};

}  // namespace

void RegisterEditorWindows() {
  for (const TEditorRow& row : kEditorTable) SetEditorWindowFactory(std::string(row.className), row.factory());
  RegisterProcessDialogs();
  SetCommentWindowOpener([](TLirvoObject& object) { TFormInfoComment::CreateFromObj(object); });
}

}  // namespace lirvo
