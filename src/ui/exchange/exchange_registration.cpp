/*
 * Connects the exchange routines to the application shell. RegisterExchangeCommands hands over
 * callbacks, among them InstallOn, which receives a main form, creates its TExchangeCommands and
 * ties the menu actions to it. That object lives as a direct child of the form, and this parentage
 * is the record that the form is wired: ExchangeCommandsOf looks it up there, both for InstallOn
 * and for the process browser's Kastel export.
 */
#include "ui/exchange/exchange_registration.h"

#include "exchange/workbook/data_raster.h"
#include "exchange/workbook/object_workbooks.h"
#include "ui/exchange/exchange_commands.h"
#include "ui/exchange/table_workbook.h"
#include "ui/framework/grids/table_grid.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/shell/project_commands.h"
#include "ui/framework/base/shell_services.h"

#include <QAction>

namespace lirvo {

namespace {

/// The database commands: the maker's export and the GUID change need a
/// loaded project.
constexpr const char* kNeedAProject[] = {"ActExport", "MnuExportDatabase", "MnuChangeGUID"};

/// Wires the exchange commands of `form`'s menus, once.
void InstallOn(TLirvoMainForm& form) {
  // A second pass would create another command object and wire the same actions again.
  if (ExchangeCommandsOf(form) != nullptr) return;
  // As parent, the form deletes this object, so the callbacks may hold the form by reference.
  auto* commands = new TExchangeCommands(
      &form, [&form] { return form.CloseAllChildWindows(); }, [&form] { return form.ProjectCommands().Save(); });
  for (const TExchangeAction& command : ExchangeActions()) WireCommand(form, command.Action, commands, command.Run);
  // Triggering toggles the check mark by itself; the raster's state decides
  // it once the command has run.
  for (const char* name : {"MnuLoadDataRaster", "MnuUpdateDataraster"})
    QObject::connect(form.FindAction(QString::fromLatin1(name)), &QAction::triggered, &form,
                     &TLirvoMainForm::UpdateExtrasActions);
  WireCommand(form, "ActExport", commands, [commands] { commands->ExportDatabase(); });
  WireCommand(form, "MnuExportDatabase", commands, [commands] { commands->ExportDatabase(); });
  WireCommand(form, "MnuImport", commands, [commands] { commands->ImportDatabase(); });
  WireCommand(form, "MnuChangeGUID", commands, [commands] { commands->ChangeGUIDs(); });
  WireCommand(form, "MnuKastEl", commands, [commands] { commands->ExportKastel(); });
  // ImportDatabase emits this after a failed load too, but not when the user cancels beforehand.
  QObject::connect(commands, &TExchangeCommands::ProjectChanged, &form, &TLirvoMainForm::ProjectChangedOrSaved);
  const auto followProject = [&form] {
    const bool loaded = CurrentProjectFacts().Loaded;
    for (const char* name : kNeedAProject) form.FindAction(QString::fromLatin1(name))->setEnabled(loaded);
  };
  QObject::connect(&form, &TLirvoMainForm::ProjectReplaced, commands, followProject);
  // The signal reports later replacements only; this call sets the state for the project present
  // now.
  followProject();
}

}  // namespace

void RegisterExchangeCommands() {
  InstallObjectWorkbooks();
  AddStartupStep("data raster name", [] { (void)DataRaster(); });
  InstallTableWorkbookExport({&TableExportSheetChoices, [](const TQ6BasicTable& table, const std::filesystem::path& file,
                                                           const std::string& sheetName) {
                                ExportTableToWorkbook(table, file, sheetName);
                              }});
  // Reads the flag at each query, so loading or unloading needs no notice here.
  SetDataRasterLoadedQuery([] { return DataRaster().DataRasterLoaded; });
  InstallMainFormCommands("exchange", &InstallOn);
}

TExchangeCommands* ExchangeCommandsOf(const TLirvoMainForm& form) {
  // The empty name matches a child of any name; the result is nullptr until InstallOn has run.
  return form.findChild<TExchangeCommands*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace lirvo
