/*
 * Connects model classes with the windows that edit them. A constant table pairs class names with
 * functions that yield a window factory, and RegisterEditorWindows walks it, calls each function
 * and files the result with the window framework under the class name. No window is opened here;
 * the framework receives factories to use later. Several classes may share one window type, as the
 * conversions, vehicles and mixers do, yet each still needs its own row. The opener for comment
 * windows is set separately, after the table.
 */
#include "ui/editors/editor_windows.h"

#include "processes/chp.h"
#include "processes/combustion.h"
#include "processes/energy_conversion.h"
#include "processes/extraction.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "processes/pipeline.h"
#include "processes/residual_handler.h"
#include "processes/services.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
#include "project/em_scenario.h"
#include "project/generic_scenario.h"
#include "refdata/balance_products.h"
#include "refdata/categories.h"
#include "refdata/energy_carriers.h"
#include "refdata/factor_sets.h"
#include "refdata/gas_fuels.h"
#include "refdata/references.h"
#include "refdata/solid_liquid_fuels.h"
#include "refdata/standards.h"
#include "ui/editors/process/combustion_window.h"
#include "ui/editors/process/conversion_windows.h"
#include "ui/editors/process/filter_window.h"
#include "ui/editors/process/process_window.h"
#include "ui/editors/process/mixer_windows.h"
#include "ui/editors/process/transport_windows.h"
#include "ui/editors/process/vehicle_window.h"
#include "ui/editors/product/fuel_windows.h"
#include "ui/editors/product/product_windows.h"
#include "ui/editors/refdata/category_window.h"
#include "ui/editors/refdata/factor_set_windows.h"
#include "ui/editors/refdata/reference_windows.h"
#include "ui/editors/refdata/standard_window.h"
#include "ui/editors/scenario/em_scenario_window.h"
#include "ui/editors/scenario/scenario_window.h"
#include "ui/framework/windows/object_info.h"
#include "ui/framework/windows/object_window.h"

#include <string>
#include <string_view>

namespace lirvo {
namespace {

// Holds a pointer to a function that returns the factory, not the factory itself, so the table can
// be a compile-time constant and a factory comes into being when the row is registered. Any
// function without parameters that returns a TEditorWindowFactory fits, which is how
// ReferenceEditorFactory stands beside the template instances. The className member is a view that
// owns no characters, so a row must name a constant such as kClassName and not a temporary string.
struct TEditorRow {
  std::string_view className;
  TEditorWindowFactory (*factory)();
};

/// The editor window of each model class that has one of its own. A class
/// is named exactly: a class derived from one listed here has a row of its
/// own. Every process kind of a project has its window; the base classes of
/// processes have none.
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
    {TUmwandlung::kClassName, &EditorWindowFactory<TFormConversion>},
    {TEUmwandlung::kClassName, &EditorWindowFactory<TFormConversion>},
    {TPUmwandlung::kClassName, &EditorWindowFactory<TFormConversion>},
    {TGewinnung::kClassName, &EditorWindowFactory<TFormConversion>},
    {TPEGewinnung::kClassName, &EditorWindowFactory<TFormConversion>},
    {TPPGewinnung::kClassName, &EditorWindowFactory<TFormConversion>},
    {TResidualHandler::kClassName, &EditorWindowFactory<TFormConversion>},
    {TMoneyService::kClassName, &EditorWindowFactory<TFormMoneyService>},
    {TQ6Service::kClassName, &EditorWindowFactory<TFormService>},
    {TVerbrennung::kClassName, &EditorWindowFactory<TFormCombustion>},
    {TQ6CHPProcess::kClassName, &EditorWindowFactory<TFormCombustion>},
    {TVerkehrsmittel::kClassName, &EditorWindowFactory<TFormVerkehrsmittel>},
    {TPersonenVerkehr::kClassName, &EditorWindowFactory<TFormVerkehrsmittel>},
    {TGueterVerkehr::kClassName, &EditorWindowFactory<TFormVerkehrsmittel>},
    {TEDispatcher::kClassName, &EditorWindowFactory<TFormMixer>},
    {TPDispatcher::kClassName, &EditorWindowFactory<TFormMixer>},
    {TFuelMixer::kClassName, &EditorWindowFactory<TFormMixer>},
    {TVDispatcher::kClassName, &EditorWindowFactory<TFormTSMixer>},
    {TImmatTransport::kClassName, &EditorWindowFactory<TFormImmatTransport>},
    {TMatTransport::kClassName, &EditorWindowFactory<TFormMatTransport>},
    {TPipeline::kClassName, &EditorWindowFactory<TFormPipeline>},
    {TFilter::kClassName, &EditorWindowFactory<TFormFilter>},
    {TStandard::kClassName, &EditorWindowFactory<TFormStandard>},
    {TCostFactor::kClassName, &EditorWindowFactory<TFormCostFactor>},
    {TGHGFactor::kClassName, &EditorWindowFactory<TFormGHGFactor>},
    {TExternalities::kClassName, &EditorWindowFactory<TFormExternality>},
    {TReference::kClassName, &ReferenceEditorFactory},
    {TCategory::kClassName, &EditorWindowFactory<TFormCategory>},
};

}  // namespace

// For the TSewage row, for example, EditorWindowFactory<TFormResidual> is called and its factory
// is filed under TSewage's class name; the TReststoff row makes a second call for the same window
// type. The order of rows has no effect while each class is listed once. A later registration
// takes the place of an earlier one, so this has to run after the generic editors are registered.
void RegisterEditorWindows() {
  // The name is turned into an owning std::string explicitly, because a string_view does not
  // convert to one by itself.
  for (const TEditorRow& row : kEditorTable) SetEditorWindowFactory(std::string(row.className), row.factory());
  // The lambda captures nothing and can therefore be kept for as long as the program runs.
  // Whatever CreateFromObj returns is dropped, so no ownership of the window is held here.
  SetCommentWindowOpener([](TLirvoObject& object) { TFormInfoComment::CreateFromObj(object); });
}

}  // namespace lirvo
