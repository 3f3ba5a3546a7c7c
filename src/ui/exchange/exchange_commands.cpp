#include "ui/exchange/exchange_commands.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/clock.h"
#include "core/unit_table.h"
#include "exchange/database/database_load.h"
#include "exchange/database/kastel_export.h"
#include "exchange/ecospold/spold_export.h"
#include "exchange/html/html_export.h"
#include "exchange/workbook/data_raster.h"
#include "project/project.h"
#include "project/project_io.h"
#include "ui/exchange/database_dialogs.h"
#include "ui/exchange/exchange_registration.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/shell/project_commands.h"
#include "ui/framework/base/shell_state.h"
#include "ui/framework/base/project_store.h"
#include "ui/framework/base/ui_text.h"

#include <QApplication>
#include <QFileInfo>

#include <algorithm>

#include <filesystem>

namespace lirvo {
namespace {

void Tell(const QString& text, TMsgKind kind = TMsgKind::Information) {
  Q6().UI().ShowMessage(text.toStdString(), kind);
}

/// The project file a project read from `choice` saves to: beside an SQLite
/// file, with its name; none for a server (saving asks for one).
std::string ProjectFileOf(const TSelConnection& choice) {
  if (choice.IsSQL()) return {};
  return std::filesystem::path(choice.FileName).replace_extension(kProductsExt).string();
}

/// The unit families whose display entries the Kastel exports set back to
/// their first (base) entries, so that the values written are read in TJ,
/// kg, P.km and t.km.
std::vector<TPhysEinheit*> KastelUnits() {
  return {&UnitEnergy(), &UnitMass(), &UnitPersonTransport(), &UnitGoodsTransport()};
}

/// Before a Kastel export: when a family shows another entry than its first,
/// asks "Einheiten auf TJ, kg, etc umstellen ?"; OK sets all of them to their
/// first entries. False when the user cancelled.
bool AskKastelUnits() {
  const std::vector<TPhysEinheit*> units = KastelUnits();
  if (std::none_of(units.begin(), units.end(), [](const TPhysEinheit* unit) { return unit->No() != 1; })) return true;
  if (Q6().UI().Ask(Tr("Einheiten auf TJ, kg, etc umstellen ?"), TMsgButtons::OKCancel) != TMsgResult::OK)
    return false;
  for (TPhysEinheit* unit : units) unit->SetNo(1);
  return true;
}

/// "Soll die Originaldokumentation als Web-Referenz gespeichert werden ?"
bool AskWebReference() {
  return Q6().UI().Ask(Tr("Soll die Originaldokumentation als Web-Referenz gespeichert werden ?"),
                       TMsgButtons::YesNo) == TMsgResult::Yes;
}

/// Shows what an export into an outside database came to.
bool TellKastelResult(const TExportResult& result, const TSelConnection& choice) {
  if (result.Committed)
    Tell(_("Export in die Datenbank abgeschlossen: %s").replace(QStringLiteral("%s"), ToQString(choice.Description())));
  else if (result.Cancelled)
    Tell(ToQString(Tr("Export abgebrochen: die Datenbank blieb unverändert.")), TMsgKind::Warning);
  else
    Tell(ToQString(Tr("Export fehlgeschlagen: die Datenbank blieb unverändert.") + "\r\n" + result.Failure),
         TMsgKind::Error);
  return result.Committed;
}

/// The database the export chooser ("scExport") offers first: the one chosen
/// last, by any of the database commands, while the program runs.
struct TKeptExportTarget {
  TSelConnection Choice;
  TKeptExportTarget() { Choice.KindConnection = TKindConnection::ckAccess; }
};

/// The database commands of the running program's main window; nullptr
/// when there is none (borrowed).
TExchangeCommands* MainWindowCommands() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (const auto* form = qobject_cast<const TLirvoMainForm*>(widget))
      if (TExchangeCommands* commands = ExchangeCommandsOf(*form)) return commands;
  return nullptr;
}

/// The folder the raster dialog starts in: the raster's own once one was
/// chosen; before, the first of the open project's folder, the bundled
/// project's folder and the installation's templates that holds a file of the
/// raster's name (the templates when none does).
std::filesystem::path DataRasterStartFolder() {
  const TDataRasterState& raster = DataRaster();
  if (!raster.RasterFolder.empty()) return raster.RasterFolder;
  const std::filesystem::path templates = Q6().InstallDataDir() / "templates";
  std::vector<std::filesystem::path> folders;
  if (TProject* project = FindCurrentProject())
    if (const TLirvoCollection* products = project->Collection(TCollectionSlot::Products);
        products && !products->FileName().empty())
      folders.emplace_back(products->DirName());
  folders.push_back(Q6().InstallDataDir() / "data");
  folders.push_back(templates);
  for (const std::filesystem::path& folder : folders) {
    std::error_code error;
    if (std::filesystem::is_regular_file(folder / raster.RasterFileName, error)) return folder;
  }
  return templates;
}

/// Workbooks only: the program reads no .xls file.
std::string RasterFilter() { return Tr("Excel-Datei") + " (*.xlsx)"; }

/// The raster to load, from the open dialog with the raster's file name;
/// none on Cancel.
std::optional<std::filesystem::path> ChooseDataRasterToLoad() {
  const std::vector<std::filesystem::path> files = Q6().UI().AskOpenFiles(
      Tr("Lade Datenraster"), DataRasterStartFolder() / DataRaster().RasterFileName, RasterFilter());
  if (files.empty()) return std::nullopt;
  return files.front();
}

/// The raster to update: an existing one, or a new file name, for which the
/// update writes a new raster; none on Cancel.
std::optional<std::filesystem::path> ChooseDataRasterToUpdate() {
  // A dialog that writes says so: the load's title would promise to read the file.
  return Q6().UI().AskFileToWrite(Tr("Datenraster speichern"), DataRasterStartFolder() / DataRaster().RasterFileName,
                                  RasterFilter());
}

/// "Lade Datenraster" and "Aktualisieren Datenraster": a loaded raster is
/// unloaded; otherwise `run` gets the raster the user chooses. A failure is
/// shown and leaves the raster as it was.
void RunDataRasterCommand(std::optional<std::filesystem::path> (*choose)(),
                          void (*run)(const std::filesystem::path& path)) {
  if (DataRaster().DataRasterLoaded) {
    ClearDataRasterLinks();
    Tell(_("Das Datenraster ist entladen."));
    return;
  }
  const std::optional<std::filesystem::path> file = choose();
  if (!file) return;
  try {
    run(*file);
  } catch (const std::exception& e) {
    Tell(ToQString(e.what()), TMsgKind::Error);
  }
}

void LoadDataRasterCommand() {
  RunDataRasterCommand(&ChooseDataRasterToLoad, [](const std::filesystem::path& path) { LoadDataRaster(path); });
}

void UpdateDataRasterCommand() {
  RunDataRasterCommand(&ChooseDataRasterToUpdate, [](const std::filesystem::path& path) { UpdateDataRaster(path); });
}

constexpr TExchangeAction kExchangeActions[] = {
    {"MnuExportHtml", &ExportProjectHtml},
    {"MnuLoadDataRaster", &LoadDataRasterCommand},
    {"MnuUpdateDataraster", &UpdateDataRasterCommand},
    {"mnuEcospold", &ExportEcoSpold},
};

}  // namespace

std::span<const TExchangeAction> ExchangeActions() { return kExchangeActions; }

bool ExportProcessKastel(TProzess& process) {
  // The main window's commands, whose chooser the menu's "KastEl" uses too.
  if (TExchangeCommands* commands = MainWindowCommands()) return commands->ExportKastelProcess(process);
  TExchangeCommands commands(nullptr, [] { return true; }, [] { return true; });
  return commands.ExportKastelProcess(process);
}

TSelConnection& TExchangeCommands::Connection() { return ShellState<TKeptExportTarget>().Choice; }

TExchangeCommands::TExchangeCommands(QWidget* owner, std::function<bool()> closeChildWindows,
                                     std::function<bool()> save)
    : QObject(owner), FOwner(owner), FCloseChildWindows(std::move(closeChildWindows)), FSave(std::move(save)) {
  FDialogs.ChooseUpdateMode = [this](TQ6UpdateMode mode) -> std::optional<TQ6UpdateMode> {
    TDlgExport dialog(FOwner);
    dialog.SetUpdateMode(mode);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.GetUpdateMode();
  };
  FDialogs.ChooseDatabase = [this](TSelConnection& choice) {
    TDlgSelectDB dialog(FOwner);
    dialog.Preset(choice);
    if (dialog.exec() != QDialog::Accepted) return false;
    choice = dialog.Choice();
    return true;
  };
}

bool TExchangeCommands::ExportDatabase() {
  if (!CheckProjectLoaded()) return false;
  const std::optional<TQ6UpdateMode> mode = FDialogs.ChooseUpdateMode(TQ6UpdateMode::umNewer);
  if (!mode) return false;
  TExportSelection selection;
  const TMsgResult results = Q6().UI().Ask(
      Tr("Sollen auch alle Ergebnisse exportiert werden ?") + "\n" + Tr("Dauert sehr lange !"), TMsgButtons::YesNo);
  selection.Results = results == TMsgResult::Yes;
  TSelConnection choice = Connection();
  choice.FileMustExist = false;
  if (!FDialogs.ChooseDatabase(choice)) return false;
  Connection() = choice;
  try {
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(choice, false);
    const std::string caption =
        TrFormatArgs("Exportiere %s", {std::filesystem::path(CurrentProject().BaseName()).filename().string()});
    std::unique_ptr<IProgress> progress = Q6().UI().CreateProgressWindow(caption, 12, true);
    const TExportResult result =
        ExportProjectToDatabase(CurrentProject(), *db, *mode, selection, progress.get());
    progress.reset();
    if (result.Committed)
      Tell(_("Export in die Datenbank abgeschlossen: %s").replace(QStringLiteral("%s"), ToQString(choice.Description())));
    return result.Committed;
  } catch (const std::exception& e) {
    Tell(ToQString(e.what()), TMsgKind::Error);
    return false;
  }
}

bool TExchangeCommands::ImportDatabase() {
  TSelConnection choice = Connection();
  choice.FileMustExist = true;
  if (!FDialogs.ChooseDatabase(choice)) return false;
  Connection() = choice;
  if (!StoreInputAndAskSaveChanges(FSave)) return false;
  if (!FCloseChildWindows()) {
    Tell(_("Ein Fenster lässt sich nicht schließen; das geladene Projekt bleibt."), TMsgKind::Warning);
    return false;
  }
  bool loaded = false;
  try {
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(choice, true);
    TQ6ProjectStore& store = ProjectStore();
    store.Store();
    const std::string projectFile = ProjectFileOf(choice);
    loaded = LoadProjectFromDatabase(*db, projectFile, false);
    if (loaded) {
      store.Close();
      store.SetXMLFileName(projectFile.empty() ? std::filesystem::path()
                                               : std::filesystem::path(projectFile).replace_extension(".xml"));
      store.Open();
    }
  } catch (const std::exception& e) {
    Tell(ToQString(e.what()), TMsgKind::Error);
  }
  emit ProjectChanged();
  return loaded;
}

bool TExchangeCommands::ChangeGUIDs() {
  if (!CheckProjectLoaded()) return false;
  if (!FixDuplicateGUIDs()) return false;
  if (!FixUpAllCollections()) {
    Tell(QStringLiteral("FixUp not successful"), TMsgKind::Error);
    return false;
  }
  Tell(QStringLiteral("First Export project to HTML ;-)"));
  TSelConnection choice = Connection();
  choice.FileMustExist = true;
  if (!FDialogs.ChooseDatabase(choice)) return false;
  Connection() = choice;
  if (!FCloseChildWindows()) return false;
  Tell(_("Changing GUIDs"));
  bool changed = false;
  try {
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(choice, true);
    changed = ChangeGUIDsFromDatabase(*db);
  } catch (const std::exception& e) {
    Tell(ToQString(e.what()), TMsgKind::Error);
  }
  if (!changed) Tell(_("Errors made while changing"), TMsgKind::Error);
  if (!FixDuplicateGUIDs()) Tell(_("Errors found after changing"), TMsgKind::Error);
  emit ProjectChanged();
  return changed;
}

bool TExchangeCommands::ExportKastel() {
  if (!CheckProjectLoaded()) return false;
  IUserInterface& ui = Q6().UI();
  if (!AskKastelUnits()) return false;
  TKastelOptions options;
  const TMsgResult results = ui.Ask(
      Tr("Sollen auch alle Ergebnisse exportiert werden ?") + "\n" + Tr("Dauert sehr lange !"), TMsgButtons::YesNoCancel);
  if (results == TMsgResult::Cancel) return false;
  options.WithResults = results == TMsgResult::Yes;
  const TMsgResult replace =
      ui.Ask(Tr("Sollen die Einträge in der Datenbank auch dann ersetzt werden, wenn sie das gleiche Datum haben ?"),
             TMsgButtons::YesNoCancel);
  if (replace == TMsgResult::Cancel) return false;
  options.ReplaceSameDate = replace == TMsgResult::Yes;
  options.WebReference = AskWebReference();
  TSelConnection choice = Connection();
  choice.FileMustExist = true;
  if (!FDialogs.ChooseDatabase(choice)) return false;
  Connection() = choice;
  try {
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(choice, true);
    std::unique_ptr<IProgress> progress = ui.CreateProgressWindow("Export 'KastEl'", 12, true);
    const TExportResult result = ExportProjectToKastel(CurrentProject(), *db, options, Q6().Clock(), progress.get());
    progress.reset();
    return TellKastelResult(result, choice);
  } catch (const std::exception& e) {
    Tell(ToQString(e.what()), TMsgKind::Error);
    return false;
  }
}

bool TExchangeCommands::ExportKastelProcess(TProzess& process) {
  if (!AskKastelUnits()) return false;
  TKastelOptions options;
  options.WithResults = true;
  options.WebReference = AskWebReference();
  TSelConnection choice = Connection();
  choice.FileMustExist = true;
  if (!FDialogs.ChooseDatabase(choice)) return false;
  Connection() = choice;
  try {
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(choice, true);
    return TellKastelResult(ExportProcessToKastel(process, *db, options, Q6().Clock()), choice);
  } catch (const std::exception& e) {
    Tell(ToQString(e.what()), TMsgKind::Error);
    return false;
  }
}

}  // namespace lirvo
