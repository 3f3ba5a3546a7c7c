/// Loading, saving and appending projects: the part files of a project, the
/// loaders of the parts, the backup copies made when a project is opened, the
/// turnover cache written beside a saved project, the question before unsaved
/// changes are lost and the main window's title.
#ifndef PROJECT_PROJECT_IO_H
#define PROJECT_PROJECT_IO_H

#include "core/project_lock.h"
#include "project/project_files.h"

#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

class IProgress;
class TLirvoCollection;
class TProcessCollection;
class TProject;
class TQ6BinaryWriter;
class TQ6Location;
class TScenarioCollection;
class TSourceCollection;

// ---- Loading ------------------------------------------------------------------------------

/// A part of a project that is missing while its backup copy holds it.
struct TBackedUpMissingPart {
  std::string Part;    ///< the part's file, folder and name
  std::string Backup;  ///< its backup copy, folder and name
};

/// Reads a project into a new project object and makes it the current project.
///
/// The name of a project's file in the one spelling the program keeps of it:
/// absolute (from the working folder), its folder without ".", ".." or
/// linked folders; the file's own name as given. Every name of a project
/// that comes from outside (a load, "save as", the command line, automation)
/// passes through here, so that its journal, its lock and its save compare
/// with what a load found.
std::string AbsoluteProjectPath(const std::string& fileName);

/// `fileName` names the products file; without extension ".prd" is added. The
/// products part keeps the name it was opened by ("NAME.PRD" is read, backed
/// up as "NAME.~PRD" and saved as "NAME.PRD"); the other parts are the base
/// name with their own extensions. An extension containing "~" opens a
/// backup project: every part is read from its backup copy, no backup is
/// made, and saving writes the regular files.
/// Opening the products file raises (nothing changes) when it cannot be read
/// or its version is not supported. The parts are then read in the fixed
/// order (products, sources, locations, categories, references, greenhouse-gas
/// factors, cost factors, externalities, processes, scenarios, standards);
/// meanwhile the new project is the current one, so its links resolve in its
/// own collections. Only when every part was read does the new project stay
/// current (the previous one is freed); a failure brings the previous project
/// back as it was, shows "Projektlesefehler" with the cause (unless `quiet`),
/// puts the cause into `failure` when given, and answers false. `quiet` (the
/// automation server) shows no progress window, questions or notices and
/// makes no backup. The program is busy throughout, however the load ends.
bool LoadProject(const std::string& fileName, bool quiet, std::string* failure = nullptr);

/// What a load found besides the project.
struct TLoadReport {
  /// The cause of a failed load (the failure's text, naming the file and,
  /// where there is one, the object).
  std::string Failure;
  /// The failure itself, one kind per cause: EFileAccessError (a file that
  /// cannot be read: missing rights, no regular file, too large),
  /// EFileVersionError (a version this program does not read),
  /// EDamagedFileError (damaged content); EAbort when cancelled.
  std::exception_ptr Error;
  /// The part files that were missing (file names without folder, in load
  /// order); the load went on with their empty collections.
  std::vector<std::string> MissingParts;
  /// Of the missing parts of a project (no backup project), those whose
  /// backup copies hold them still: the load makes no backup copies, and a
  /// save over them writes them empty only when the user chooses it
  /// (MissingPartsASaveWouldEmpty).
  std::vector<TBackedUpMissingPart> BackedUpMissingParts;
  /// The backup copy of the products file that leads back to those parts
  /// (opened and saved, it writes the project from its backup copies);
  /// empty when there are none or it is not there.
  std::string WayBack;
  /// A backup project: the parts its backup set lacks (no file lies under
  /// their backup names, or something that is no file, as a folder), read
  /// from the project's own files instead (their file names without folder,
  /// in load order). Saved over the project, it writes them as it read them
  /// there.
  std::vector<std::string> PartsReadFromProject;
  /// Why the journal of an interrupted save was left as it is (it names
  /// files of no part of the project, its files are not as its save left
  /// them, it is of an earlier version, or the folder is read-only); empty
  /// when there was none or it was carried out. The files, which may then be
  /// of two saves, are read as they are; the project is open read-only
  /// (InUseNotice says so), no backup is made of them, and the journal and
  /// its temporary files stay as they are.
  std::string JournalNotice;
  /// The journal was left as it is beside the files read (not by a program
  /// that holds them): they may be of two saves, and the project is open
  /// read-only (InUseNotice says so, with the way back).
  bool FilesOfTwoSaves = false;
  /// Then the last whole copy of the project: the backup copy of its
  /// products file, which, opened and saved, restores it; empty without one.
  std::string LastWholeCopy;
  /// Another program has the project open for writing (it holds its lock):
  /// the project is loaded read-only; InUseNotice says so, naming the
  /// holder. A journal of an interrupted save is then left to that program;
  /// while it is there (the holder is between the renames of its save) the
  /// load waits a few seconds for the holder to end them, so that what it
  /// reads is one save's whole; a holder that dies meanwhile leaves the
  /// project, and its journal, to this load. Should the journal stay,
  /// JournalNotice says that the files were read as they are.
  std::optional<TLockHolder> HeldBy;
  std::string InUseNotice;
  /// No lock can be had for the project's files (something other than a
  /// lock file under its name: a link, a FIFO, a folder, a file too large;
  /// a folder that cannot be written): the project is loaded read-only, as
  /// for a holder; LockProblem is the cause, InUseNotice says so.
  std::string LockProblem;
  /// Why the load made no backup copies that were due, or made them not
  /// all (unless quiet, also shown as a warning). A load that opens the
  /// project read-only makes none and says nothing of them. Temporary files of the
  /// form a save of the project makes for its parts lie beside them (a save
  /// that did not end left them): the files may be whole, or of two saves,
  /// and copies of them could replace the whole ones; it names the files and
  /// the backup copy, the project as last opened before that save. Or a
  /// copy failed: it names the file and the cause; the backups are then
  /// made anew at the next load.
  std::string BackupNotice;
};
/// LoadProject, telling what it found in `report`. Before anything is read,
/// an interrupted save of the project (its journal ".q6j") is completed or
/// rolled back; a journal that names files other than the project's parts and
/// their temporary files, one whose files are not as its save left them (a
/// part changed since, a temporary file not holding the bytes written), or
/// one that cannot be carried out on read-only media, is left as it is, said
/// in `report.JournalNotice` and (unless quiet) as a warning, and the load
/// goes on with the project read-only (a backup project, read from its
/// copies, opens for writing all the same: saved, it restores the project).
/// A successful load with missing parts names them (unless
/// quiet) in the warning "Diese Projektdateien fehlen, ihre Daten sind leer: %s";
/// when backup copies of them are there, the load makes no backup copies
/// (the project it read is not whole), and the warning names those copies,
/// the way back to them and that a save now writes the parts empty.
/// A backup project reads a part its backup set lacks from the project's
/// own file (the warning, unless quiet, names the set as such); a part
/// neither has is missing.
/// The project's lock (".q6lock" beside the products file) is taken, and held
/// for as long as the project is this program's; when another program holds
/// it, the project is read as it is and opened read-only (see
/// TLoadReport::HeldBy; unless quiet, the warning names the holder).
/// Holding the lock, the load removes what a save of the project stopped
/// half-way left that nobody needs: a journal's temporary file, and a
/// folder that save made to set leftovers aside in while they, and the
/// journal among them, still lie beside the project unchanged.

bool LoadProject(const std::string& fileName, bool quiet, TLoadReport& report);

/// The part loaders. Each reads its part of the project `baseName` (the
/// backup copy with `backup`) and answers what it read, or for a missing file
/// the empty collection (tree) the part starts with; damaged files raise
/// EQ6Error naming the file. `progress` may be nullptr.
/// The sources (".q6s"); a missing file gives an empty collection silently.
[[nodiscard]] std::unique_ptr<TSourceCollection> LoadSourcesPart(const std::string& baseName, bool backup,
                                                                 IProgress* progress);
/// Builds a new location tree and installs it in `project`, then appends the
/// records of ".ggr"; a missing file shows "Die Datei mit den Ortsbezügen
/// wurde nicht gefunden." and "Eine neue Datei wurde aufgebaut." (also when
/// quiet) and keeps the built tree.
void LoadLocationsPart(TProject& project, const std::string& baseName, bool backup, IProgress* progress);
/// The processes: ".prz" first, ".prc" only when that is missing (`oldForm`
/// tells which was read); every process is updated. A missing file gives an
/// empty collection silently.
[[nodiscard]] std::unique_ptr<TProcessCollection> LoadProcessesPart(const std::string& baseName, bool backup,
                                                                    IProgress* progress, bool& oldForm);
/// The scenarios: ".szn" first, ".scn" only when that is missing; the first
/// scenario becomes the current one. A missing file gives an empty collection
/// silently.
[[nodiscard]] std::unique_ptr<TScenarioCollection> LoadScenariosPart(const std::string& baseName, bool backup,
                                                                     IProgress* progress, bool& oldForm);
// ---- Saving -------------------------------------------------------------------------------------

/// Writes every part of the current project under its base name, and the
/// turnover cache file. False (nothing written) while no product is loaded.
/// All parts are written to temporary files first and renamed into place only
/// when every one was written, so a failure leaves the previous files as they
/// were; the renames are listed in a journal beside the products file first
/// (".q6j"), so that a save that dies during them is completed by the next
/// load. Temporary files an interrupted save left are removed first; it is shown as "Schreibfehler" with the cause, put into `failure` when
/// given, and answers false. Unless `quiet` a progress window runs.
/// Saved under a name that is not its own files' (OwnFilesBase with its
/// products file OwnProductsExt: "p.PRD" is another name than "p.prd" where
/// the file system tells case apart), the project replaces nothing that lies
/// there without the question "Unter dem Namen '%s' liegen schon Dateien. …"
/// naming every file of that name (its parts, a products file spelled
/// otherwise, the journal's name, temporary files, backup copies, folders of
/// leftovers); No raises EAbort and nothing is written, a quiet save
/// refuses. There, a file under the journal's name is no journal of the
/// program's: it is replaced, never carried out or set aside. A products
/// file spelled otherwise beside the one saved is removed with the renames
/// (its own save and the save of a backup copy over its project ask about
/// it alike), so that no products file names parts of another save. A backup
/// project saved over its project's files asks besides, naming the copy and
/// what its save replaces; Cancel raises EAbort and nothing is written.
/// Success clears the modified flags, and the processes and scenarios are
/// written in their current forms (".prz", ".szn"). The program
/// is busy while it writes, however the save ends. A save holds the project's
/// lock (ProjectSaveRefusal): files another program has open, the files a
/// project was opened read-only from, and its own files when one of them
/// changed since it read or last saved them, are not written; the refusal
/// says why.
/// A save writes every part whole, so it goes ahead beside the journal of a
/// save that did not end and was not carried out: once its parts are
/// written, that journal and the temporary files of the project's parts
/// beside it are set aside, their names and bytes kept, in a new folder
/// beside the project (SetAsideFolderName), where no load takes them for a
/// journal or a save's temporary files; so are such temporary files when a
/// backup project is saved over its regular files. They are linked (or
/// copied) there first; the journal's name is taken over only by this
/// save's journal, which removes the originals after its renames. So a save
/// stopped or failed at any step leaves that journal and its files where
/// they were, the project refused as before, or its own journal, which the
/// next load completes. `notice` receives, and unless `quiet` a message
/// says, where they are (beside the project still, after a save that failed
/// before its journal); empty when there were none.
bool SaveProject(bool quiet, std::string* failure = nullptr, std::string* notice = nullptr);
/// Files under a project's name that a save there would replace, remove or
/// take for the project's own while they are not its own, file names without
/// folder, sorted.
struct TFilesOfTheName {
  /// Replaced or removed by the save.
  std::vector<std::string> Replaced;
  /// Left lying, the saved project's from then on (backup copies among them
  /// are replaced, or removed, when the next open makes its backup copies).
  std::vector<std::string> Kept;
  bool Empty() const { return Replaced.empty() && Kept.empty(); }
};
/// The files a save of the current project under its name would take
/// (TFilesOfTheName): saved over its own files, or as a backup copy over the
/// project it is the copy of, only products files spelled otherwise ("p.PRD"
/// beside "p.prd") that the save removes; under another name every file of
/// that name. Empty without a project. SaveProject asks before it touches
/// them (No raises EAbort and nothing is written); a quiet save refuses.
TFilesOfTheName FilesASaveWouldTake();
/// The parts that a save of the current project under its name would write
/// anew over nothing while their backup copies hold them: parts missing in
/// both their forms (as when they were missing at the load: were they back,
/// the save would be refused as one over changed files) whose backup copies
/// are files. The project holds them empty, and once written so, the next
/// open replaces their backup copies too. Empty for a backup project saved
/// over its project (the way back writes them from the copies).
/// SaveProject asks before it writes them (OK writes them, Cancel raises
/// EAbort and nothing is written); a quiet save refuses.
std::vector<TBackedUpMissingPart> MissingPartsASaveWouldEmpty();
/// Why a project may not be saved under its name.
struct TSaveRefusal {
  /// The program that holds the files, or held them when they were read.
  std::optional<TLockHolder> Holder;
  /// Opened read-only without a holder: why (no lock could be had for the
  /// files when they were read, their save journal was not carried out).
  std::string Problem;
  /// The refusal for the user (translated), naming the project and the
  /// holder, the problem or the changed file.
  std::string Text;
  /// A file of the project's own that changed since the program read or
  /// last saved it (another program saved it meanwhile); empty otherwise.
  std::filesystem::path Changed;
};
/// What keeps the current project from being saved under its name, nullopt
/// when it may be (nothing is taken or changed). A project opened read-only
/// (another program held its files, no lock could be had for them, their
/// save journal was not carried out) stays so for as long as it is open:
/// once the lock is free, another program may have opened and saved the
/// files meanwhile. Saved under another name, it is the program's there.
/// Otherwise it is refused while another program holds its lock now, and
/// when a file of its own (however spelled: the file system's identity
/// tells) holds no longer what the program read there or its last save left
/// there, as when another program saved it after its lock was removed.
std::optional<TSaveRefusal> ProjectSaveRefusal();
/// The refusal of a save of the project `base` held by `holder`: "Das Projekt
/// '%s' wird nicht gespeichert: …" (translated).
std::string SaveRefusedText(const std::string& base, const TLockHolder& holder);
/// Writes only the locations part of the current project (atomically); false
/// without a base name or after "Schreibfehler", also while the journal of a
/// save that did not end lies beside the project (a save of every part ends
/// that first).
bool SaveLocationsPart();
/// Writes only the turnover cache of the current project (see
/// WriteTurnoverCache); a file that is not needed is removed. False without a
/// base name or after "Schreibfehler".
bool SaveTurnoverFile(IProgress* progress);
/// How many processes of `processes` (nullptr: none) have a turnover cache.
int CountTurnoverCaches(const TLirvoCollection* processes);
/// Writes, after the file header, the turnover cache file's body: Int32 N,
/// then for each process with a cache, in collection order, the cache record
/// (marker 0x1E1E1E1E, base process GUID, time of the calculation, Int32 M,
/// M entries of GUID and Double, marker 0x0F0F0F0F). Each cache's base GUID
/// becomes its process's GUID.
void WriteTurnoverCache(const TLirvoCollection& processes, TQ6BinaryWriter& writer, IProgress* progress);

/// Stores `fileName` as the settings' last project and as the file of the
/// products collection, so that the next save writes there; an empty name or
/// a project without products changes nothing.
void SetProjectFileName(const std::string& fileName);

// ---- Appending ----------------------------------------------------------------------------------

/// Appends the project whose products file is `fileName` to the current
/// project: its location records, then sources, categories, references,
/// standards, greenhouse-gas factors, cost factors, externalities, products
/// and processes, then (after updating every process) scenarios. Objects whose
/// GUID is present already and objects of the source "VDEW" are skipped. The
/// regular files are read even for a backup name. A missing part shows "File
/// <base> does not exist". Nothing without a file name; without a loaded
/// project only the message "Kein Projekt geladen". Read errors pass to the
/// caller (the parts appended so far stay). The program is busy meanwhile.
void ImportProjectData(const std::string& fileName);

// ---- Backups ------------------------------------------------------------------------------------

/// The folder below which the current context makes no backups (the folder
/// of installed program files, GetProgramFilesDir); set at start-up by
/// InitProgramFilesPath. Empty: no such folder.
const std::string& ProgramFilesPath();
/// Sets the folder ProgramFilesPath answers (tests).
void SetProgramFilesPath(std::string path);
/// Stores GetProgramFilesDir() as ProgramFilesPath.
void InitProgramFilesPath();
/// Whether a new backup is due for the project `fileName` (its products file,
/// ".prd" added to a name without extension): unless every backup copy is
/// its part as the last backup copied it (same size and last-write time,
/// the processes and scenarios in the form a load reads) and there is no
/// backup of a part that is missing. A set of copies stopped or failed
/// half-way is due, so the next load makes it again whole. A backup name no
/// copy can take (a folder lies there) is not waited for. Due too while a
/// backup of the products file spelled otherwise lies there ("p.~prd" beside
/// "p.~PRD" where the file system tells case apart): it names these backups
/// with the products of another save.
bool BackupIsDue(const std::string& fileName);
/// `fileName` is one of the program's own files: it lies below
/// ProgramFilesPath() or the install data folder, however either is named
/// (PathLiesBelow, case-sensitive); a data folder that holds the home folder
/// (HoldsTheHomeFolder) counts for nothing. The projects there are never
/// saved in place, nor locked, nor backed up, and keep their view state in
/// memory only.
bool IsProgramsOwnFile(const std::string& fileName);
/// Whether the load of `fileName` makes backups at all: the setting is on, the
/// load is not quiet, the file is no backup project and not one of the
/// program's own (IsProgramsOwnFile).
bool BackupAllowed(const std::string& fileName, bool quiet);
/// Copies every part of the project `fileName` (the name up to its last
/// point; its products file as named) to its backup name, in the order
/// standards, categories, products, references, greenhouse-gas factors,
/// cost factors, externalities, processes, scenarios, locations, sources;
/// the processes and scenarios in the form the current project was read in.
/// Copies keep the last-write time. The backups are one save's: every copy
/// is made into a temporary file beside its backup first, and only when all
/// were made are they put in place, the products backup removed first and
/// put back last (BackupIsDue judges a set without it due), a products
/// backup spelled otherwise removed with it for good, lest it name the new
/// copies as a backup project with the products of another save; no backup
/// is removed otherwise: that of a missing part stays (a load makes no copies
/// at all then, see LoadProject). Before anything changes, every backup
/// name is looked at: one that no copy can take (a folder lies there) is
/// left as it is and named in the answer, the others are backed up; the
/// temporary copies an earlier load left beside the backup names (killed
/// during its copies) are removed. Answers the names left and why the
/// copies were not all made (naming the file and the cause), empty when
/// every copy was made; a copy that fails leaves the backups as they were,
/// and due, and no temporary file.
std::string BackupProjectFiles(const std::string& fileName);

// ---- The user's view ----------------------------------------------------------------------------

/// True when nothing would be lost: no unsaved changes (sources and locations
/// included), or the user chose No or Yes (then the answer of SaveProject) to
/// "Die Datenänderungen wurden bisher nicht gespeichert. …"; false on Cancel.
bool AskSaveChanges();
/// The same question, where Yes runs `save` and answers what it answers (the
/// shell's save, which asks for a new name when the project must not be
/// written in place).
bool AskSaveChanges(const std::function<bool()>& save);
/// The main window's title: "%s - LIRVO" (translated) with the project base
/// name, "%s (schreibgeschützt) - LIRVO" for a project opened read-only, for
/// a backup project "Sicherungskopie des Projekts %s - LIRVO" (read-only
/// alike), or without a loaded project the product title and version.
std::string MainCaption();
/// The products file of the project whose backup copy is open ("p.prd" for
/// "p.~prd"), which a save of the copy replaces; empty when no backup copy is
/// open, also once it was saved (the project is then its own).
std::string BackupCopyProjectFile();

}  // namespace lirvo

#endif
