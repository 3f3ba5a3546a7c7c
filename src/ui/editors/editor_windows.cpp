#include "ui/editors/editor_windows.h"

#include "project/em_scenario.h"
#include "project/generic_scenario.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "refdata/gas_fuels.h"
#include "refdata/solid_liquid_fuels.h"
#include "ui/editors/dialogs/process_dialog_table.h"
#include "ui/editors/product/fuel_windows.h"
#include "ui/editors/product/product_windows.h"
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
    // Products; the fuel mixes of the mixers have no window and are not edited.
    {TRessource::kClassName, &EditorWindowFactory<TFormRessource>},
    {TMaterial::kClassName, &EditorWindowFactory<TFormStoff>},
    {TReststoff::kClassName, &EditorWindowFactory<TFormResidual>},
    {TSewage::kClassName, &EditorWindowFactory<TFormResidual>},
    {TAirEmission::kClassName, &EditorWindowFactory<TFormEmission>},
    {TImmateriellerET::kClassName, &EditorWindowFactory<TFormImmat>},
    {TNichtBrennstoff::kClassName, &EditorWindowFactory<TFormNonfuel>},
    {TGas::kClassName, &EditorWindowFactory<TFormGas>},
    {TFBrennstoff::kClassName, &EditorWindowFactory<TFormSolidfuel>},
};

}  // namespace

void RegisterEditorWindows() {
  for (const TEditorRow& row : kEditorTable) SetEditorWindowFactory(std::string(row.className), row.factory());
  RegisterProcessDialogs();
}

}  // namespace lirvo
