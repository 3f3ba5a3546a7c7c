/// The members that load and save the project. A load clears the current
/// scenario, whether it succeeds; the windows bound to the old project close
/// before it and the main window refreshes after it.
#include "automation/lirvo_automation.h"
#include "automation/member_handlers.h"
#include "automation/member_support.h"
#include "automation/session_state.h"
#include "core/errors.h"
#include "project/project.h"
#include "project/project_io.h"
#include "ui/framework/shell/command_line.h"
#include "ui/framework/base/shell_services.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace lirvo::automation {

namespace project_members {

namespace {

/// `fileName` is the backup copy of a products file: ".~prd" in any case.
bool IsBackupProductsName(const std::string& fileName) {
  std::string ext = std::filesystem::path(fileName).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".~prd";
}

/// The holder of a project's lock, in the status's language.
std::string HolderText(const TLockHolder& holder) {
  return holder.Program + " (process " + std::to_string(holder.Pid) + ", user " + holder.User + ", host " +
         holder.Host + ")";
}

/// "a, b": the file names (without folder) of `files`.
std::string FileNames(const std::vector<std::string>& files) {
  std::string names;
  for (const std::string& file : files)
    names += (names.empty() ? "" : ", ") + std::filesystem::path(file).filename().string();
  return names;
}

/// The parts and the backup copies of `parts`, each as FileNames.
std::pair<std::string, std::string> PartAndBackupNames(const std::vector<TBackedUpMissingPart>& parts) {
  std::vector<std::string> files, backups;
  for (const TBackedUpMissingPart& part : parts) {
    files.push_back(part.Part);
    backups.push_back(part.Backup);
  }
  return {FileNames(files), FileNames(backups)};
}

/// `file` when it is a file, otherwise empty.
std::string ExistingFile(const std::string& file) {
  std::error_code error;
  return std::filesystem::is_regular_file(file, error) ? file : std::string();
}

/// The way back to the backup copies: the backup project `wayBack` loaded
/// and saved; empty without one.
std::string WayBackText(const std::string& wayBack) {
  if (wayBack.empty()) return {};
  return "; the way back to them: LoadProject " + wayBack + ", then SaveProject";
}

/// What a load says of files that may be of two saves (a save journal left
/// as it is beside them): read-only, the journal stays, and the last whole
/// copy `wholeCopy` (empty: none) is the way back.
std::string TwoSavesText(const std::string& wholeCopy) {
  std::string text = "Loaded read-only: its files may be of two saves; the save journal and its temporary files stay "
                     "as they are";
  if (!wholeCopy.empty())
    text += "; the last whole copy is the backup copy " + wholeCopy + ": LoadProject " + wholeCopy +
            ", then SaveProject, restores the project";
  return text + "; do not remove the save journal or its temporary files before the project is restored";
}

/// Why a save under the name `base` does not go ahead over `files`, which
/// are not the project's own (FilesASaveWouldTake); empty without any.
std::string FilesOfTheNameText(const std::string& base, const TFilesOfTheName& files) {
  if (files.Empty()) return {};
  std::string why = "files lie under the name " + base + " that are not the project's";
  if (!files.Replaced.empty()) why += "; the save would replace or remove " + FileNames(files.Replaced);
  if (!files.Kept.empty()) why += "; the save would take for the project's " + FileNames(files.Kept);
  return why;
}

}  // namespace

void LoadProject(TSessionState& state, TCall& call) {
  // One rule with the command line: the name's extension becomes .prd
  // (ProductsFileOf); a backup copy's ".~prd" is kept, since loading it and
  // saving it is the way back to a whole project.
  const std::string& given = call.Text(0);
  const std::string fileName = given.empty()             ? std::string()
                               : IsBackupProductsName(given) ? given
                                                             : ProductsFileOf(given);
  state.FActScenario = NullGUID;
  std::error_code error;
  if (fileName.empty() || !std::filesystem::exists(fileName, error)) {
    state.Fail(ge_FileNotFound, fileName.empty() ? std::string("No file name") : "There is no file " + fileName);
    return;
  }
  if (state.FHooks.ProjectClosing) state.FHooks.ProjectClosing();
  TLoadReport report;
  bool loaded = false;
  try {
    loaded = ::lirvo::LoadProject(fileName, true, report);
  } catch (const std::exception& e) {
    // The products file could not be read: the previous project stays.
    if (state.FHooks.ProjectLoaded) state.FHooks.ProjectLoaded();
    state.Fail(ge_FileNotFound, std::string("Not loaded: ") + e.what());
    throw;
  } catch (...) {
    if (state.FHooks.ProjectLoaded) state.FHooks.ProjectLoaded();
    throw;
  }
  if (state.FHooks.ProjectLoaded) state.FHooks.ProjectLoaded();
  if (!loaded) {
    // The file named gave no project: the client hears why in code and status too.
    try {
      if (report.Error) std::rethrow_exception(report.Error);
      throw EFileError(report.Failure.empty() ? "LoadProject: " + fileName + " not loaded" : report.Failure);
    } catch (const std::exception& e) {
      state.Fail(ge_FileNotFound, std::string("Not loaded: ") + e.what());
      throw;
    }
  }
  // What the load found besides the project, the weightiest code first: a
  // project another program holds cannot be saved under its name.
  std::int32_t code = ge_OK;
  std::string status;
  const auto add = [&](LirvoErrorCodes found, const std::string& text) {
    if (code == ge_OK) code = found;
    status += (status.empty() ? "" : "; ") + text;
  };
  if (report.HeldBy) add(ge_ProjectInUse, "Loaded read-only: open for writing in " + HolderText(*report.HeldBy));
  if (!report.HeldBy && !report.LockProblem.empty()) add(ge_ProjectInUse, "Loaded read-only: " + report.LockProblem);
  if (!report.JournalNotice.empty()) {
    add(ge_SaveJournalRefused, "Save journal not carried out: " + report.JournalNotice);
    // Its files may be of two saves: they are not saved over, and the
    // journal stays, until the backup copy, read whole, is saved over them;
    // on read-only media too, as the window says.
    if (report.FilesOfTwoSaves)
      add(ge_SaveJournalRefused, TwoSavesText(report.LastWholeCopy));
    else if (!report.HeldBy && report.LockProblem.empty())
      add(ge_SaveJournalRefused, "Loaded the backup copy: SaveProject writes every part of the project whole and "
                                 "sets the save journal and its temporary files aside");
  }
  if (!report.MissingParts.empty()) {
    add(ge_LoadedWithMissingParts, "Loaded with missing parts: " + FileNames(report.MissingParts));
    // As the window's warning does: what holds them still, and that a save does not write them empty.
    if (!report.BackedUpMissingParts.empty())
      status += "; their backup copies hold their data still: " +
                PartAndBackupNames(report.BackedUpMissingParts).second +
                "; SaveProject does not write them empty" + WayBackText(report.WayBack);
  }
  // The backup copy lacks parts: what it holds is not the backup set alone.
  if (!report.PartsReadFromProject.empty())
    add(ge_LoadedWithMissingParts, "Loaded the backup copy with parts read from the project, as they are now: " +
                                       FileNames(report.PartsReadFromProject));
  if (code != ge_OK) return state.Fail(code, status);
  state.FLastLirvoError = ge_OK;
  state.FStatus = "Loaded";
}

void SaveProject(TSessionState& state, TCall&) {
  const TProject* project = FindCurrentProject();
  if (!project || !project->IsLoaded()) {
    state.Fail(ge_NoProject, "Not saved: no project loaded");
    throw EQ6Error("SaveProject: no project loaded");
  }
  const std::filesystem::path productsFile = project->BaseName() + kProductsExt;
  // The projects shipped with the program are templates, never overwritten.
  if (SaveNeedsNewName(productsFile)) {
    state.Fail(ge_CannotEdit, "Not saved: " + productsFile.string() +
                                  " belongs to the program's own files; load a copy of it to save changes");
    throw EFileError("SaveProject: " + productsFile.string() + " belongs to the program's own files");
  }
  // Files another program has open (or had when they were read) are its to
  // write; a project opened read-only for want of a lock, or beside a save
  // journal not carried out, stays so too; files another program saved since
  // they were read are not saved over.
  if (const std::optional<TSaveRefusal> refusal = ProjectSaveRefusal()) {
    std::string why = "opened read-only: " + refusal->Problem;
    if (refusal->Holder) why = "open for writing in " + HolderText(*refusal->Holder);
    if (!refusal->Changed.empty())
      why = refusal->Changed.string() + " has changed since the project was loaded or last saved";
    state.Fail(ge_ProjectInUse, "Not saved: " + why);
    throw EFileError("SaveProject: " + productsFile.string() + " not saved: " + why);
  }
  // A part missing at the load is not written empty over what its backup copy holds.
  if (const std::vector<TBackedUpMissingPart> emptied = MissingPartsASaveWouldEmpty(); !emptied.empty()) {
    const auto [parts, backups] = PartAndBackupNames(emptied);
    state.Fail(ge_LoadedWithMissingParts, "Not saved: " + parts + " missing; " +
                                              "their backup copies hold their data still: " + backups +
                                              "; a save would write them empty" +
                                              WayBackText(ExistingFile(BackupFileName(project->BaseName(),
                                                                                      kProductsExt))));
    throw EFileError("SaveProject: " + productsFile.string() + " not saved: " + parts +
                     " would be written empty over their backup copies " + backups);
  }
  // Files of the name that are not the project's are the user's to give
  // up: a save without anyone to ask leaves them, and says so.
  if (const std::string why = FilesOfTheNameText(project->BaseName(), FilesASaveWouldTake()); !why.empty()) {
    state.Fail(ge_FilesOfTheNameKept, "Not saved: " + why);
    throw EFileError("SaveProject: " + productsFile.string() + " not saved: " + why);
  }
  std::string failure, setAside;
  if (!::lirvo::SaveProject(true, &failure, &setAside)) {
    if (failure.empty()) failure = "SaveProject: " + productsFile.string() + " not saved";
    // Where the leftovers of a save that did not end are now.
    if (!setAside.empty()) failure += " " + setAside;
    throw EFileError(failure);
  }
  state.FLastLirvoError = ge_OK;
  state.FStatus = "saved";
  if (!setAside.empty()) state.FStatus += "; " + setAside;
}

}  // namespace project_members

}  // namespace lirvo::automation
