#include "project/project_io.h"

#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/file_extensions.h"
#include "core/file_state.h"
#include "core/folders.h"
#include "core/ini_store.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/part_file.h"
#include "core/restore_on_exit.h"
#include "core/safe_file.h"
#include "core/save_journal.h"
#include "core/settings.h"
#include "core/sources.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/utilities.h"
#include "processes/process_collection.h"
#include "processes/process.h"
#include "processes/turnover_list.h"
#include "project/leftover_cleanup.h"
#include "project/project.h"
#include "project/scenario.h"
#include "project/scenario_collection.h"
#include "refdata/categories.h"
#include "refdata/factor_sets.h"
#include "refdata/location_links.h"
#include "refdata/locations.h"
#include "refdata/product_collection.h"
#include "refdata/references.h"
#include "refdata/standards.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace lirvo {

namespace fs = std::filesystem;

namespace {

/// The context's install prefix, below which no backups are made.
struct TBackupExclusion final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Project;
  std::string ProgramFilesPath;
};

constexpr int kLoadSteps = 13;
constexpr int kSaveSteps = 13;
constexpr const char* kProgramVersion = "2.43";

// ---- Names ------------------------------------------------------------------------------------

/// The products file to open and the base of a project's file name.
struct TProjectFile {
  std::string OpenName;  ///< the products file (".prd" added to a name without extension)
  std::string Base;      ///< folder and name without extension
  bool Backup = false;   ///< the extension holds "~": a backup project
};

/// `fileName` without the extension of its last path element.
std::string StripExtension(const std::string& fileName) {
  const std::string ext = fs::path(fileName).extension().string();
  return fileName.substr(0, fileName.size() - ext.size());
}

TProjectFile SplitProjectFile(const std::string& fileName) {
  const std::string ext = fs::path(fileName).extension().string();
  if (ext.empty()) return {fileName + kProductsExt, fileName, false};
  return {fileName, StripExtension(fileName), ext.find('~') != std::string::npos};
}

/// The extension of the products part of the project whose products file
/// is `productsFile`: ".prd" as that file spells it, so that a project
/// opened as "NAME.PRD" reads, backs up and saves its products there and not
/// in a "NAME.prd" beside it; for a backup project that of its regular file
/// (".~PRD": ".PRD"). Any other name has its products in ".prd" (an
/// extension of another part must never name the products too). The other
/// parts keep their extensions.
std::string ProductsExtOf(const std::string& productsFile) {
  std::string ext = fs::path(productsFile).extension().string();
  std::erase(ext, '~');
  const std::string_view products = kProductsExt;
  const bool isProducts = std::equal(ext.begin(), ext.end(), products.begin(), products.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
  return isProducts ? ext : kProductsExt;
}

/// The products extension of `project` (ProductsExtOf its products file).
std::string ProductsExtOf(const TProject& project) {
  const TLirvoCollection* products = project.Collection(TCollectionSlot::Products);
  return ProductsExtOf(products ? products->FileName() : std::string());
}

/// The name of the products file of the project `base` under `productsExt`,
/// or with `backup` that of its backup copy.
std::string ProductsFileName(const std::string& base, const std::string& productsExt, bool backup) {
  return backup ? BackupFileName(base, productsExt) : base + productsExt;
}

/// The names the products file of the project `base` has in every other
/// spelling of `productsExt` ("p.PRD", "p.Prd", … beside "p.prd"), or with
/// `backup` those of its backup copy ("p.~PRD", …): where the file system
/// tells case apart, each is another products file that names the same
/// other parts (the same backup copies of them).
std::vector<fs::path> OtherProductsSpellings(const std::string& base, const std::string& productsExt,
                                             bool backup = false) {
  const std::string_view lower = kProductsExt;
  std::vector<fs::path> others;
  const std::size_t letters = lower.size() - 1;  // after the point
  for (unsigned mask = 0; mask < (1u << letters); ++mask) {
    std::string ext(lower);
    for (std::size_t i = 0; i < letters; ++i)
      if (mask & (1u << i)) ext[i + 1] = static_cast<char>(std::toupper(static_cast<unsigned char>(ext[i + 1])));
    if (ext != productsExt) others.emplace_back(ProductsFileName(base, ext, backup));
  }
  return others;
}

bool FileExists(const std::string& name) {
  std::error_code ec;
  return fs::is_regular_file(name, ec);
}

/// Nothing lies under the name, not even a link.
bool IsGone(const fs::path& file) {
  std::error_code ec;
  return !fs::exists(fs::symlink_status(file, ec));
}

// ---- Backup copies ------------------------------------------------------------------------------

/// The extensions of the parts that have backup copies, in the order they
/// are copied; the processes and scenarios in their old forms with
/// `oldProcesses`, `oldScenarios`.
std::vector<std::string> BackupParts(const std::string& productsExt, bool oldProcesses, bool oldScenarios) {
  return {kStandardsExt,
          kCategoriesExt,
          productsExt,
          kReferencesExt,
          kGHGFactorsExt,
          kCostFactorsExt,
          kExternalitiesExt,
          oldProcesses ? kOldProcessesExt : kProcessesExt,
          oldScenarios ? kOldScenariosExt : kScenariosExt,
          kLocationsExt,
          kSourcesExt};
}

/// The size and last-write time of the regular file `file` (links
/// followed); nullopt for anything else.
std::optional<std::pair<std::uintmax_t, fs::file_time_type>> SizeAndTime(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return std::nullopt;
  const fs::file_time_type time = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  return std::pair(size, time);
}

/// `backup` is the copy the last backup made of `part`: nothing where the
/// part is missing, otherwise a file of the part's size and last-write time
/// (a copy keeps it).
bool IsBackupOf(const fs::path& part, const fs::path& backup) {
  if (IsGone(part)) return IsGone(backup);
  const auto partState = SizeAndTime(part);
  return partState && partState == SizeAndTime(backup);
}

/// No copy can take the name `backup`: a folder lies there (a rename puts a
/// file in place of a file, a link or a FIFO, never of a folder). What lies
/// there is the user's and stays as it is.
bool CannotTakeACopy(const fs::path& backup) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(backup, ec));
}

/// The warning that names the backup names of the project `base` no copy
/// can take (`blocked`), each once, and what the backup copy (products
/// under `productsExt`) can restore then: the other parts, while the blocked
/// ones are read from the project as it is when the copy is opened; nothing
/// when the products backup itself is blocked.
std::string BlockedBackupsText(const std::string& base, const std::string& productsExt,
                               const std::vector<fs::path>& blocked) {
  std::string joined;
  for (const fs::path& name : blocked) joined += (joined.empty() ? "" : ", ") + name.string();
  const std::string productsBackup = BackupFileName(base, productsExt);
  const bool productsBlocked = std::find(blocked.begin(), blocked.end(), fs::path(productsBackup)) != blocked.end();
  return TrFormatArgs("Diese Sicherungskopien des Projekts '%s' werden nicht angelegt, weil unter ihrem Namen ein "
                      "Ordner liegt, den keine Kopie ersetzen kann: %s. Die anderen Sicherungskopien betrifft das "
                      "nicht; benennen Sie den Ordner um, damit auch diese Dateien gesichert werden.",
                      {base, joined}) +
         " " +
         (productsBlocked
              ? Tr("Ohne die Sicherungskopie seiner Produktdatei lässt sich das Projekt aus seinen "
                   "Sicherungskopien nicht wiederherstellen.")
              : TrFormat("Die Sicherungskopie '%s' stellt nur die anderen Dateien wieder her: geöffnet liest sie die "
                         "Daten dieser Dateien aus dem Projekt, wie es dann ist, und nicht aus einer Sicherungskopie.",
                         productsBackup));
}

/// Removes the backup `backup` when there is one (EFileAccessError naming it otherwise).
void RemoveBackup(const fs::path& backup) {
  std::error_code ec;
  fs::remove(backup, ec);
  if (ec)
    throw EFileAccessError(TrFormatArgs("'%s' kann nicht entfernt werden: %s", {backup.string(), ec.message()}));
}

// ---- Reading parts ------------------------------------------------------------------------------

/// Reads a collection body that must be a `T` holding `TObject` objects only
/// (EQ6Error naming the file, object and class otherwise).
template <typename T, typename TObject = TLirvoObject>
[[nodiscard]] std::unique_ptr<T> ReadPartCollection(TQ6BinaryReader& reader, IProgress* progress) {
  return ReadCollectionOf<T, TObject>(reader, progress, T::kClassName, TObject::kClassName);
}

/// Runs `read`, which reads the part file `file`: a failure comes out as one
/// kind per cause, naming the file (what names its cause already, a cancel
/// and running out of memory pass as they are).
template <typename F>
auto ReadingPart(const std::string& file, F&& read) -> decltype(read()) {
  try {
    return read();
  } catch (const EAbort&) {
    throw;
  } catch (const EFileAccessError&) {
    throw;
  } catch (const EDamagedFileError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    throw EDamagedFileError(file, e.what());
  }
}

/// Opens the first of `current` and `old` that exists (the current form
/// first); `oldForm` tells whether the old one was opened. nullptr when neither exists.
[[nodiscard]] std::unique_ptr<TQ6BinaryFileReader> OpenEitherForm(const std::string& baseName, bool backup,
                                                                  const char* current, const char* old, bool& oldForm) {
  oldForm = false;
  if (auto reader = OpenProjectPartFile(current, {}, true, baseName, backup)) return reader;
  oldForm = true;
  if (auto reader = OpenProjectPartFile(old, {}, true, baseName, backup)) return reader;
  oldForm = false;
  return nullptr;
}

/// Reads the part in its current or old form (see OpenEitherForm) as a `T`
/// holding `TObject` objects only; an empty collection when neither file exists.
template <typename T, typename TObject>
[[nodiscard]] std::unique_ptr<T> ReadEitherFormPart(const std::string& baseName, bool backup, const char* current,
                                                    const char* old, IProgress* progress, bool& oldForm) {
  std::unique_ptr<TQ6BinaryFileReader> reader = OpenEitherForm(baseName, backup, current, old, oldForm);
  if (!reader) return std::make_unique<T>();
  return ReadingPart(reader->FileName(), [&] { return ReadPartCollection<T, TObject>(*reader, progress); });
}

/// A part of a project: its extension, and the older form it may have.
struct TLoadPart {
  const char* Ext;
  const char* OldExt;
};
/// The parts after the products file, in load order.
constexpr TLoadPart kLoadParts[] = {
    {kSourcesExt, nullptr},       {kLocationsExt, nullptr},     {kCategoriesExt, nullptr},
    {kReferencesExt, nullptr},    {kGHGFactorsExt, nullptr},    {kCostFactorsExt, nullptr},
    {kExternalitiesExt, nullptr}, {kProcessesExt, kOldProcessesExt}, {kScenariosExt, kOldScenariosExt},
    {kStandardsExt, nullptr},
};

/// The backup set of the project `base` holds `part`: a file lies under its
/// backup name in either form. A folder there (the user's) holds nothing of
/// the project's.
bool BackupSetHolds(const std::string& base, const TLoadPart& part) {
  for (const char* ext : {part.Ext, part.OldExt})
    if (ext && FileExists(ProjectPartFileName(base, ext, true))) return true;
  return false;
}

/// The project `base` has `part` under its own name in either form.
bool ProjectHolds(const std::string& base, const TLoadPart& part) {
  std::error_code ec;
  return fs::exists(base + part.Ext, ec) || (part.OldExt && fs::exists(base + part.OldExt, ec));
}

/// Whether the load of the project `file` reads `part` from its backup copy:
/// a backup project reads from its backup set what that holds, and what it
/// lacks from the project's own files, so that restoring never writes empty
/// a part the project holds.
bool ReadsBackupOf(const TProjectFile& file, const TLoadPart& part) {
  return file.Backup && BackupSetHolds(file.Base, part);
}

/// The load part of the extension `ext` (its current form).
const TLoadPart& LoadPartOf(const char* ext) {
  const auto part = std::find_if(std::begin(kLoadParts), std::end(kLoadParts),
                                 [ext](const TLoadPart& p) { return std::string_view(p.Ext) == ext; });
  if (part == std::end(kLoadParts)) throw EQ6InternalError("LoadPartOf: no part " + std::string(ext));
  return *part;
}

/// The part files of the project `file` that are not there where the load
/// reads them (file names, in load order; a part in its older form counts
/// as there): for a backup project, parts neither its backup set nor the
/// project holds, named by their backup names.
std::vector<std::string> MissingPartFiles(const TProjectFile& file) {
  std::vector<std::string> missing;
  for (const TLoadPart& part : kLoadParts) {
    if (ReadsBackupOf(file, part) || ProjectHolds(file.Base, part)) continue;
    missing.push_back(fs::path(ProjectPartFileName(file.Base, part.Ext, file.Backup)).filename().string());
  }
  return missing;
}

/// The parts the backup set of the backup project `file` lacks that the
/// project's own files hold, and the load reads from there (file names, in
/// load order; the form there is).
std::vector<std::string> PartsReadFromProject(const TProjectFile& file) {
  std::vector<std::string> read;
  if (!file.Backup) return read;
  for (const TLoadPart& part : kLoadParts) {
    if (ReadsBackupOf(file, part) || !ProjectHolds(file.Base, part)) continue;
    std::error_code ec;
    const bool current = fs::exists(file.Base + part.Ext, ec);
    read.push_back(fs::path(file.Base + (current ? part.Ext : part.OldExt)).filename().string());
  }
  return read;
}

/// The parts the project `base` is missing whose backup copies hold them
/// still (in load order): a part missing in both its forms whose backup in
/// either form is a file.
std::vector<TBackedUpMissingPart> BackupsOfMissingParts(const std::string& base) {
  std::vector<TBackedUpMissingPart> kept;
  for (const TLoadPart& part : kLoadParts) {
    if (ProjectHolds(base, part)) continue;
    for (const char* ext : {part.Ext, part.OldExt})
      if (ext && FileExists(BackupFileName(base, ext))) kept.push_back({base + part.Ext, BackupFileName(base, ext)});
  }
  return kept;
}

/// Tells the user interface of the current project when a load ends, with the
/// project loaded or the previous one kept.
class TTellProjectAtEnd {
 public:
  TTellProjectAtEnd() = default;
  ~TTellProjectAtEnd() { Q6().UI().ProjectReplaced(); }
  TTellProjectAtEnd(const TTellProjectAtEnd&) = delete;
  TTellProjectAtEnd& operator=(const TTellProjectAtEnd&) = delete;
};

/// Makes a new project current for its lifetime; unless committed, the
/// previous project comes back as it was (with the calculation state and the
/// extension switch) and the new one is freed.
class TProjectSwap {
 public:
  explicit TProjectSwap(std::unique_ptr<TProject> fresh)
      : FCalcState(Q6().CalcState()), FOldExtensions(OldFileExtensions()),
        FPrevious(SetCurrentProject(std::move(fresh))) {}
  ~TProjectSwap() { Rollback(); }
  TProjectSwap(const TProjectSwap&) = delete;
  TProjectSwap& operator=(const TProjectSwap&) = delete;

  /// The new project stays current; the previous one is freed.
  void Commit() {
    FDone = true;
    FPrevious.reset();
  }
  /// The previous project becomes current again; the new one is freed.
  void Rollback() {
    if (FDone) return;
    FDone = true;
    (void)SetCurrentProject(std::move(FPrevious));
    Q6().RestoreCalcState(FCalcState);
    SetOldFileExtensions(FOldExtensions);
  }

 private:
  TCalcState FCalcState;
  bool FOldExtensions;
  std::unique_ptr<TProject> FPrevious;
  bool FDone = false;
};

/// What the loader learns from the products file's version.
struct TVersionFacts {
  bool FixedItemsNeeded;     ///< 225 or older
  bool UpgradeWarning;       ///< below 243
  bool OlderProductNotice;   ///< 216 or older (counts with an old processes file only)
  bool OutdatedDataCheck;    ///< 230 or older
  explicit TVersionFacts(int version)
      : FixedItemsNeeded(version <= 225), UpgradeWarning(version < kQ6FileVersion),
        OlderProductNotice(version <= 216), OutdatedDataCheck(version <= 230) {}
};

/// Computes what processes derive from the objects they link to (a plant's
/// net efficiency and its emission factors behind the flue-gas stages).
/// Links resolve through the project's slots, so this runs once every part
/// is in its slot: run while the processes part is read, a plant would see
/// none of its stages and keep the values of a plant without them.
void UpdateDerivedValues(TProject& project) {
  if (TLirvoCollection* processes = project.Collection(TCollectionSlot::Processes)) processes->Update();
}

/// Reads every part into `project` (the current one) and makes the repairs
/// that belong to reading.
void ReadProjectParts(TProject& project, TQ6BinaryFileReader& productsFile, const TProjectFile& file,
                      IProgress* progress) {
  const std::string& base = file.Base;
  // The project is a new one: its slots hold nothing to hand back.
  auto fill = [&project](TCollectionSlot slot, std::unique_ptr<TLirvoCollection> collection) {
    (void)project.SetCollection(slot, std::move(collection));
  };
  // Each part from where the load reads it: a backup project's from its
  // backup copy, unless its backup set lacks it.
  const auto fromBackup = [&file](const char* ext) { return ReadsBackupOf(file, LoadPartOf(ext)); };
  const auto partFile = [&](const char* ext) { return ProjectPartFileName(base, ext, fromBackup(ext)); };
  fill(TCollectionSlot::Products, ReadingPart(productsFile.FileName(), [&] {
         return ReadPartCollection<TProductCollection>(productsFile, progress);
       }));
  project.FileVersion = productsFile.Version();
  project.Creator = productsFile.Creator();

  fill(TCollectionSlot::Sources, LoadSourcesPart(base, fromBackup(kSourcesExt), progress));
  ReadingPart(partFile(kLocationsExt),
              [&] { LoadLocationsPart(project, base, fromBackup(kLocationsExt), progress); });
  // A missing categories file says so, also to a quiet load, as the other loaders of reference data do.
  fill(TCollectionSlot::Categories, ReadingPart(partFile(kCategoriesExt), [&] {
         return LoadCategoriesPart(progress, false, base, fromBackup(kCategoriesExt));
       }));
  fill(TCollectionSlot::References, ReadingPart(partFile(kReferencesExt), [&] {
         return LoadReferencesPart(base, fromBackup(kReferencesExt));
       }));
  fill(TCollectionSlot::GHGFactors, ReadingPart(partFile(kGHGFactorsExt), [&] {
         return LoadGhgFactors(progress, base, fromBackup(kGHGFactorsExt));
       }));
  fill(TCollectionSlot::CostFactors, ReadingPart(partFile(kCostFactorsExt), [&] {
         return LoadCostFactors(progress, base, fromBackup(kCostFactorsExt));
       }));
  fill(TCollectionSlot::Externalities, ReadingPart(partFile(kExternalitiesExt), [&] {
         return LoadExternalities(progress, base, fromBackup(kExternalitiesExt));
       }));
  fill(TCollectionSlot::Processes,
       LoadProcessesPart(base, fromBackup(kProcessesExt), progress, project.OldProcessFile));
  fill(TCollectionSlot::Scenarios,
       LoadScenariosPart(base, fromBackup(kScenariosExt), progress, project.OldScenarioFile));
  fill(TCollectionSlot::Standards, ReadingPart(partFile(kStandardsExt), [&] {
         return LoadStandardsPart(progress, base, fromBackup(kStandardsExt));
       }));
  UpdateDerivedValues(project);
  // What reading itself flagged is what the files hold; repairs from here on count as changes.
  project.MarkSaved();

  if (progress) progress->SetMessage(Tr("Aufräumen und prüfen"), true);
  if (TVersionFacts(project.FileVersion).FixedItemsNeeded) {
    project.Categories()->CreateFixedItems();
    project.Products()->CreateFixedItems();
  }
  TSourceCollection& sources = *project.Sources();
  if (sources.IsEmpty()) {
    Q6().UI().ShowMessage(Tr("Creating new sources file"));
    CheckSourcesOfAllCollections();
  }
  sources.ReSort();
  project.FixDuplicateGUIDs();
}

/// The missing part files as the messages name them: "a.prz, a.szn".
std::string JoinedNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

/// The file names (without folder) of the backup copies of `kept`.
std::vector<std::string> BackupNames(const std::vector<TBackedUpMissingPart>& kept) {
  std::vector<std::string> names;
  for (const TBackedUpMissingPart& part : kept) names.push_back(fs::path(part.Backup).filename().string());
  return names;
}

/// The backup copy of the products of the project `base` (products under
/// `productsExt`) when it is there: opened and saved, it writes the project
/// from its backup copies. Empty otherwise.
std::string WayBackOf(const std::string& base, const std::string& productsExt) {
  const std::string backup = BackupFileName(base, productsExt);
  return FileExists(backup) ? backup : std::string();
}

/// The way back to the backup copies of the project `base` (products under
/// `productsExt`), after a blank; empty without the products backup.
std::string WayBackToThemText(const std::string& base, const std::string& productsExt) {
  const std::string backup = WayBackOf(base, productsExt);
  if (backup.empty()) return {};
  return " " + TrFormat("Der Weg zurück zu ihnen: öffnen Sie die Sicherungskopie '%s' mit \"Öffne Projekt\" und "
                        "dem Dateityp \"Lirvo-Backup-Projekt\" und speichern Sie sie. Sie ist das ganze Projekt, wie "
                        "es beim Anlegen der Sicherungskopien war; was seither gespeichert wurde, fehlt ihr.",
                        backup);
}

/// What a backup project `base` whose backup set lacks the parts `read`
/// says: their data come from the project's own files, as they are now, and
/// its save writes them so.
std::string PartsFromProjectText(const std::string& base, const std::string& productsExt,
                                 const std::vector<std::string>& read) {
  return TrFormatArgs("Der Sicherungskopie '%s' fehlen Dateien; geöffnet ist sie mit diesen Dateien des Projekts, "
                      "wie sie jetzt sind: %s. Gespeichert schreibt sie deren Daten so zurück, wie sie gelesen "
                      "wurden.",
                      {BackupFileName(base, productsExt), JoinedNames(read)});
}

/// What the missing-parts warning adds when backup copies hold the parts
/// still (`kept`, see BackupsOfMissingParts): that the load leaves them as
/// they are, the way back to them (the backup project, when its products
/// copy is there), and, for a project open for writing, that a save now
/// writes the parts empty.
std::string KeptBackupsText(const std::string& base, const std::string& productsExt,
                            const std::vector<TBackedUpMissingPart>& kept, bool writable) {
  std::string text = TrFormat("Die Sicherungskopien dieser Dateien halten ihre Daten noch: %s. Dieses Öffnen legt "
                              "keine Sicherungskopien an und lässt sie, wie sie sind.",
                              JoinedNames(BackupNames(kept)));
  text += WayBackToThemText(base, productsExt);
  if (writable)
    text += " " + Tr("Wird das Projekt jetzt gespeichert, schreibt das diese Dateien leer, und das nächste Öffnen "
                     "ersetzt dann auch ihre Sicherungskopien.");
  return text;
}

/// The notices after a successful load (unless quiet); `keptBackups` adds
/// to the warning of the missing parts what their backup copies still hold.
void ShowLoadNotices(const TProject& project, bool quiet, const std::vector<std::string>& missingParts,
                     const std::string& keptBackups) {
  if (quiet) return;
  if (!missingParts.empty()) {
    std::string text = TrFormat("Diese Projektdateien fehlen, ihre Daten sind leer: %s", JoinedNames(missingParts));
    if (!keptBackups.empty()) text += " " + keptBackups;
    Q6().UI().ShowMessage(text, TMsgKind::Warning);
  }
  const TVersionFacts facts(project.FileVersion);
  if (facts.OlderProductNotice && project.OldProcessFile)
    Q6().UI().ShowMessage(
        "This file seems to be an old data file of an earlier product of the LIRVO family.\r\n"
        "The calculation has changed since then.\r\n"
        "Please read 'readme.htm'.",
        TMsgKind::Warning);
  if (facts.UpgradeWarning)
    Q6().UI().ShowMessage(Tr("Sie haben ein Lirvo Projekt mit einer älteren Dateiversion geladen.") + "\r\n" +
                              Tr("Wenn sie speichern, wird das Dateiformat verändert, so dass") + "\r\n" +
                              Tr("sie nur mit der aktuellen Lirvo Version weiterarbeiten können.") + "\r\n" +
                              Tr("Besser ist es den Standarddatensatz zu laden") + "\r\n" +
                              Tr("und dann diese Daten hinzu zu laden."),
                          TMsgKind::Warning);
  if (facts.OutdatedDataCheck) project.CheckOutdatedData();
}

// ---- Writing parts --------------------------------------------------------------------------------

/// The parts of a saved project in the order they are written.
enum class TPartKind : std::uint8_t { Collection, Locations, TurnoverCache };
struct TSavePart {
  TPartKind Kind;
  TCollectionSlot Slot;
  const char* Ext;
};
constexpr TSavePart kSaveOrder[] = {
    {TPartKind::Collection, TCollectionSlot::Products, kProductsExt},
    {TPartKind::Locations, TCollectionSlot::Products, kLocationsExt},
    {TPartKind::Collection, TCollectionSlot::Sources, kSourcesExt},
    {TPartKind::Collection, TCollectionSlot::GHGFactors, kGHGFactorsExt},
    {TPartKind::Collection, TCollectionSlot::CostFactors, kCostFactorsExt},
    {TPartKind::Collection, TCollectionSlot::Externalities, kExternalitiesExt},
    {TPartKind::Collection, TCollectionSlot::Processes, kProcessesExt},
    {TPartKind::Collection, TCollectionSlot::Standards, kStandardsExt},
    {TPartKind::Collection, TCollectionSlot::Categories, kCategoriesExt},
    {TPartKind::Collection, TCollectionSlot::References, kReferencesExt},
    {TPartKind::Collection, TCollectionSlot::Scenarios, kScenariosExt},
    {TPartKind::TurnoverCache, TCollectionSlot::Processes, kTurnoverCacheExt},
};

/// The file of `part` of the project `base` whose products file has the
/// extension `productsExt`.
std::string SavedPartFile(const TSavePart& part, const std::string& base, const std::string& productsExt) {
  const bool products = part.Kind == TPartKind::Collection && part.Slot == TCollectionSlot::Products;
  return base + (products ? productsExt : part.Ext);
}

/// The files a save of the project `base` writes or removes.
std::vector<fs::path> SavedPartFiles(const std::string& base, const std::string& productsExt) {
  std::vector<fs::path> files;
  for (const TSavePart& part : kSaveOrder) files.emplace_back(SavedPartFile(part, base, productsExt));
  return files;
}

/// The key of the file `file` of the project `base` (base + extension) in
/// TProject::OwnFilesFound: its extension.
std::string OwnFileKey(const std::string& base, const fs::path& file) { return file.string().substr(base.size()); }

/// What lies now under each file a save of the project `base` (its products
/// under `productsExt`) writes or removes that a load does not read: the
/// parts that are missing, and the turnover cache. The parts there are
/// recorded as they are read (OwnFilesAsLoaded), once.
std::map<std::string, TFileRecord> RecordUnreadOwnFiles(const std::string& base, const std::string& productsExt) {
  std::map<std::string, TFileRecord> records;
  const fs::path turnoverCache = base + kTurnoverCacheExt;
  for (const fs::path& file : SavedPartFiles(base, productsExt)) {
    std::error_code ec;
    if (file == turnoverCache || !fs::exists(fs::symlink_status(file, ec)))
      records[OwnFileKey(base, file)] = RecordFile(file);
  }
  return records;
}

/// What the load of the project `base` found under each file a save of it
/// writes or removes: each part it read as that read found it (`read`),
/// the others as `unread` recorded them before the load, or, where a part
/// that was there was not read after all, as it is now.
std::map<std::string, TFileRecord> OwnFilesAsLoaded(const std::string& base, const std::string& productsExt,
                                                    const TPartReadRecords& read,
                                                    std::map<std::string, TFileRecord> unread) {
  std::map<std::string, TFileRecord> records = std::move(unread);
  for (const fs::path& file : SavedPartFiles(base, productsExt)) {
    const std::string key = OwnFileKey(base, file);
    if (const TFileRecord* found = read.Find(file)) records[key] = *found;
    else if (!records.contains(key)) records[key] = RecordFile(file);
  }
  return records;
}

/// The temporary files of the form a save of the project `base` (products
/// under `productsExt`) makes for its parts that lie beside them: left by a
/// save that did not end. File names, sorted.
std::vector<std::string> LeftSaveTemporaryFiles(const std::string& base, const std::string& productsExt) {
  std::vector<std::string> parts;
  for (const fs::path& file : SavedPartFiles(base, productsExt)) parts.push_back(file.filename().string());
  const fs::path folder = FolderOf(base);
  std::vector<std::string> left;
  std::error_code ec;
  for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
    const std::string name = entry->path().filename().string();
    if (std::any_of(parts.begin(), parts.end(), [&name](const std::string& part) {
          return IsTempNameBeside(name, part);
        }))
      left.push_back(name);
  }
  std::sort(left.begin(), left.end());
  return left;
}

/// Reads the collection body of the part of `slot` from `reader` as the
/// project's loader reads that part (its collection class, its object class).
void ReadCollectionPartAsLoaded(TQ6BinaryReader& reader, TCollectionSlot slot) {
  switch (slot) {
    case TCollectionSlot::Products:
      (void)ReadPartCollection<TProductCollection>(reader, nullptr);
      return;
    case TCollectionSlot::Sources:
      (void)ReadPartCollection<TSourceCollection>(reader, nullptr);
      return;
    case TCollectionSlot::Categories:
      (void)ReadPartCollection<TCategoryCollection, TCategory>(reader, nullptr);
      return;
    case TCollectionSlot::References:
      (void)ReadPartCollection<TReferenceCollection, TReference>(reader, nullptr);
      return;
    case TCollectionSlot::GHGFactors:
      (void)ReadPartCollection<TGHGCollection, TGHGFactor>(reader, nullptr);
      return;
    case TCollectionSlot::CostFactors:
      (void)ReadPartCollection<TCostCollection, TCostFactor>(reader, nullptr);
      return;
    case TCollectionSlot::Externalities:
      (void)ReadPartCollection<TExternalitiesCollection, TExternalities>(reader, nullptr);
      return;
    case TCollectionSlot::Processes:
      (void)ReadPartCollection<TProcessCollection, TProzess>(reader, nullptr);
      return;
    case TCollectionSlot::Scenarios:
      (void)ReadPartCollection<TScenarioCollection, TScenario>(reader, nullptr);
      return;
    case TCollectionSlot::Standards:
      (void)ReadPartCollection<TStandardCollection, TStandard>(reader, nullptr);
      return;
    default:
      throw EQ6InternalError("ReadCollectionPartAsLoaded: no part of this slot");
  }
}

/// Reads the records of a turnover cache as a save writes them.
void ReadTurnoverCache(TQ6BinaryReader& reader) {
  const std::int32_t count = reader.ReadInt32();
  // A record takes 36 bytes at least: two markers, a GUID, a time stamp, a count.
  if (count < 0 || static_cast<std::uint64_t>(count) > reader.Remaining() / 36)
    throw EQ6Error("turnover cache: count " + std::to_string(count) + " past the end of the data");
  for (std::int32_t i = 0; i < count && !reader.ReadPastEnd(); ++i) TQ6TurnoverList().Load(reader);
}

/// `temp` is a whole part file as a save writes it for `target`: the header
/// of the version this program writes, and a body that reads as the loader
/// reads that part, to its last byte and not past it. The targets of a
/// journal lie in the journal's folder: a part is known by its file name.
bool IsWholePartFile(const fs::path& temp, const fs::path& target, const std::string& base,
                     const std::string& productsExt) {
  const fs::path name = target.filename();
  const auto part = std::find_if(std::begin(kSaveOrder), std::end(kSaveOrder), [&](const TSavePart& p) {
    return name == fs::path(SavedPartFile(p, base, productsExt)).filename();
  });
  if (part == std::end(kSaveOrder)) return false;
  try {
    TQ6BinaryFileReader reader(temp);
    if (reader.Version() != kQ6FileVersion) return false;
    // The objects read are thrown away; they are read in a project of their
    // own, as a load reads them, so that nothing of the current one sees them.
    const TRestoreOnExit loading(Q6().ProjectLoading, true);
    TProjectSwap scratch(std::make_unique<TProject>());
    switch (part->Kind) {
      case TPartKind::Collection:
        ReadCollectionPartAsLoaded(reader, part->Slot);
        // A collection part ends in the end byte of its body.
        if (reader.ReadByte() != 0) return false;
        break;
      case TPartKind::Locations:
        BuildLocationTree()->AppendFrom(reader);
        break;
      case TPartKind::TurnoverCache:
        ReadTurnoverCache(reader);
        break;
    }
    return !reader.ReadPastEnd() && reader.Remaining() == 0;
  } catch (const std::exception&) {
    return false;  // no whole file of ours: the journal is refused
  }
}

/// What a journal beside the project `base` (products extension
/// `productsExt`) may do: rename whole part files of a save onto the parts,
/// remove the turnover cache (the one part a save removes).
TJournalRules SaveJournalRules(const std::string& base, const std::string& productsExt) {
  TJournalRules rules;
  rules.Targets = SavedPartFiles(base, productsExt);
  rules.Removals = {fs::path(base + kTurnoverCacheExt)};
  // A products file spelled otherwise beside the one saved would name the
  // saved parts as its own: the save removes it.
  for (const fs::path& other : OtherProductsSpellings(base, productsExt)) rules.Removals.push_back(other);
  // A save that sets aside what a save that did not end left removes those
  // temporary files through its journal, once the journal took over.
  rules.RemovesTemporaryFiles = true;
  rules.IsWholeFile = [base, productsExt](const fs::path& temp, const fs::path& target) {
    return IsWholePartFile(temp, target, base, productsExt);
  };
  return rules;
}

// ---- The lock --------------------------------------------------------------------------------

/// The lock of a project's files: held (shared with the project that holds it
/// already), or who holds it, or why there can be none.
struct TBaseLock {
  std::shared_ptr<TProjectLock> Lock;
  std::optional<TLockHolder> Holder;
  std::string Problem;
};

fs::path LockFileOf(const std::string& base) { return base + kLockFileExt; }

/// `a` and `b` are one file, however spelled.
bool SameFile(const fs::path& a, const fs::path& b) {
  if (a == b) return true;
  std::error_code ec;
  const bool same = fs::equivalent(a, b, ec);
  return !ec && same;
}

/// The project bases `a` and `b` name the same files, however spelled: as
/// the file system tells, by the identity of their products files when both
/// exist, otherwise by one name in one folder (a linked folder, a bind
/// mount, a share mounted twice name one folder).
bool SameBase(const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (a.empty() || b.empty()) return false;
  const fs::path productsA = a + kProductsExt, productsB = b + kProductsExt;
  std::error_code ec;
  if (fs::exists(productsA, ec) && fs::exists(productsB, ec)) return SameFile(productsA, productsB);
  const fs::path pathA(a), pathB(b);
  if (pathA.filename() == pathB.filename() && pathA.has_parent_path() && pathB.has_parent_path() &&
      SameFile(pathA.parent_path(), pathB.parent_path()))
    return true;
  return AbsoluteProjectPath(a) == AbsoluteProjectPath(b);
}

/// `project` holds the lock of the files of `base` still.
bool HoldsLockOf(const TProject& project, const std::string& base) {
  return project.WriteLock && SameFile(project.WriteLock->File(), LockFileOf(base)) &&
         project.WriteLock->StillHeld();
}

/// The lock of the files of `base`: the current project's when it holds it
/// still, otherwise taken anew.
TBaseLock LockOfBase(const std::string& base) {
  if (const TProject* current = FindCurrentProject(); current && HoldsLockOf(*current, base))
    return {current->WriteLock, std::nullopt, {}};
  TLockAttempt attempt = TryLockProject(LockFileOf(base));
  return {std::move(attempt.Lock), std::move(attempt.Holder), std::move(attempt.Problem)};
}

/// How long a load waits for the program that holds a project to end the
/// renames of its save (they take milliseconds), and how often it looks.
constexpr std::chrono::seconds kHolderRenamesWait{5};
constexpr std::chrono::milliseconds kHolderRenamesPoll{20};

/// `lock` names another program that holds the files of `base`: while its
/// journal is there, the holder is between the renames of its save, and
/// files read now would be of two saves. Waits for the journal to go, or for
/// the holder to let the files go (it died: the lock is taken here, and the
/// load completes its journal). A journal that stays past the wait is said
/// in `notice`.
TBaseLock AwaitHoldersRenames(const std::string& base, TBaseLock lock, std::string& notice) {
  const fs::path journal = base + kSaveJournalExt;
  const auto journalThere = [&journal] {
    std::error_code ec;
    return fs::exists(fs::symlink_status(journal, ec));
  };
  const auto until = std::chrono::steady_clock::now() + kHolderRenamesWait;
  while (lock.Holder && journalThere() && std::chrono::steady_clock::now() < until) {
    if (IPartWriteObserver* observer = PartWriteObserver(); observer && !observer->WaitingForHolder()) break;
    std::this_thread::sleep_for(kHolderRenamesPoll);
    lock = LockOfBase(base);
  }
  if (lock.Holder && journalThere())
    notice = TrFormatArgs(
        "Das Speicherprotokoll '%s' zeigt, dass %s das Projekt gerade speichert; seine Dateien werden gelesen, wie "
        "sie sind, und können aus zwei Speichervorgängen stammen.",
        {journal.string(), lock.Holder->Describe()});
  return lock;
}

/// The files of `base` are those the project was opened read-only from:
/// another program held them, or no lock could be had for them then.
bool OpenedReadOnly(const TProject& project, const std::string& base) {
  return !project.ReadOnlyBase.empty() && SameBase(base, project.ReadOnlyBase);
}

std::string InUseText(const std::string& base, const TLockHolder& holder) {
  return TrFormatArgs(
      "Das Projekt '%s' ist bereits von %s zum Bearbeiten geöffnet. Es wird schreibgeschützt geöffnet; Ihre "
      "Änderungen können Sie mit \"Speichern unter\" unter einem anderen Namen speichern.",
      {base, holder.Describe()});
}

std::string ReadOnlyText(const std::string& base, const std::string& problem) {
  return TrFormatArgs(
      "Das Projekt '%s' wird schreibgeschützt geöffnet: %s. Ihre Änderungen können Sie mit \"Speichern unter\" "
      "unter einem anderen Namen speichern.",
      {base, problem});
}

/// Why a project whose save journal was not carried out is opened read-only.
std::string JournalRefusedReason(const std::string& base) {
  return TrFormat("sein Speicherprotokoll '%s' wurde nicht ausgeführt und bleibt mit seinen temporären Dateien liegen",
                  base + kSaveJournalExt);
}

/// The way back to the last whole copy of the project `base` (products
/// under `productsExt`) when its files may be of two saves, a journal of a
/// save that did not end beside them: its backup copy, opened and saved.
/// Then what removing the journal and the temporary files would do.
std::string WayBackText(const std::string& base, const std::string& productsExt) {
  std::string text;
  if (const std::string backup = WayBackOf(base, productsExt); !backup.empty())
    text = TrFormat(
               "Die letzte vollständige Fassung des Projekts ist seine Sicherungskopie '%s'. Der Weg zurück zu ihr: "
               "öffnen Sie sie mit \"Öffne Projekt\" und dem Dateityp \"Lirvo-Backup-Projekt\" und speichern Sie "
               "sie. Das Speichern schreibt jede Datei des Projekts vollständig, legt das Speicherprotokoll und die "
               "temporären Dateien unverändert in einem eigenen Ordner beiseite und nennt ihn; danach öffnet sich das "
               "Projekt wieder zum Bearbeiten.",
               backup) +
           " ";
  return text + Tr("Entfernen Sie das Speicherprotokoll und die temporären Dateien nicht, bevor das Projekt "
                   "wiederhergestellt ist: ohne das Protokoll öffnet das Programm die Dateien, die aus zwei "
                   "Speichervorgängen stammen können, ohne Hinweis zum Bearbeiten, und ohne die temporären Dateien "
                   "ersetzt es beim Öffnen auch die Sicherungskopie durch sie.");
}

/// The read-only message of the project `base` whose save journal was not
/// carried out: why, the way back first, and "Speichern unter" for changes.
std::string JournalReadOnlyText(const std::string& base, const std::string& productsExt) {
  return TrFormatArgs("Das Projekt '%s' wird schreibgeschützt geöffnet: %s.", {base, JournalRefusedReason(base)}) +
         " " + WayBackText(base, productsExt) + " " +
         Tr("Ihre Änderungen können Sie mit \"Speichern unter\" unter einem anderen Namen speichern.");
}

/// What a backup project read while the journal of a save that did not end
/// lies beside the regular files of `base` says: saved, it restores them.
std::string BackupRestoresText(const std::string& base) {
  return TrFormat(
      "Geöffnet ist die Sicherungskopie des Projekts '%s'. Gespeichert schreibt sie jede Datei des Projekts "
      "vollständig und legt das Speicherprotokoll und die temporären Dateien unverändert in einem eigenen Ordner "
      "beiseite; danach öffnet sich das Projekt wieder zum Bearbeiten.",
      base);
}

/// The question before the backup copy `backup` of the project `base` is
/// saved over the project's files: saved, it replaces them and what was
/// saved in them since the copy was made; "Speichern unter" keeps them.
std::string RestoreQuestion(const std::string& backup, const std::string& base) {
  return TrFormatArgs(
      "Geöffnet ist die Sicherungskopie '%s' des Projekts '%s'. Gespeichert ersetzt sie die Dateien des Projekts "
      "und mit ihnen alles, was seit dem Anlegen der Sicherungskopie im Projekt gespeichert wurde. Mit \"Speichern "
      "unter\" und einem anderen Namen bleibt das Projekt, wie es ist. Soll die Sicherungskopie über das Projekt "
      "gespeichert werden ?",
      {backup, base});
}

/// Why the load of the project `base` makes no backup copies: temporary
/// files of a save that did not end lie beside it (`left`), and no journal.
/// The save may have stopped before its journal was written (the files are
/// whole, from the save before), or its journal was removed (the files may
/// be of two saves): copies of them could replace the whole ones.
std::string NoBackupText(const std::string& base, const std::string& productsExt,
                         const std::vector<std::string>& left) {
  std::string joined;
  for (const std::string& name : left) joined += (joined.empty() ? "" : ", ") + name;
  std::string text = TrFormatArgs(
      "Vom Projekt '%s' werden keine Sicherungskopien angelegt: neben ihm liegen temporäre Dateien eines "
      "Speicherns, das nicht zu Ende kam (%s), aber kein Speicherprotokoll. Seine Dateien können vollständig sein, "
      "so wie das Speichern davor sie hinterließ, wenn jenes Speichern vor seinem Protokoll abbrach; oder aus zwei "
      "Speichervorgängen stammen, wenn sein Protokoll entfernt wurde.",
      {base, joined});
  if (const std::string backup = BackupFileName(base, productsExt); FileExists(backup))
    text += " " + TrFormat(
                      "Seine Sicherungskopie '%s' ist das Projekt, wie es vor jenem Speichern zuletzt geöffnet wurde; "
                      "was danach gespeichert wurde, fehlt ihr. Mit \"Öffne Projekt\" und dem Dateityp "
                      "\"Lirvo-Backup-Projekt\" geöffnet und gespeichert, schreibt sie jede Datei des Projekts "
                      "vollständig und legt die temporären Dateien unverändert in einem eigenen Ordner beiseite.",
                      backup);
  return text + " " +
         Tr("Entfernen Sie die temporären Dateien erst, wenn Sie wissen, dass die Dateien des Projekts vollständig "
            "sind: danach ersetzt das nächste Öffnen die Sicherungskopie durch sie.");
}

// ---- Whose files a save writes over ---------------------------------------------------------

/// Whose files a save of a project writes over.
enum class TSaveOver : std::uint8_t {
  OwnFiles,    ///< those it was read from or last saved to, its products file among them
  ItsProject,  ///< a backup project's: those of the project it is the copy of (RestoreQuestion asks)
  OtherName,   ///< any other name: nothing that lies there is the program's to take for its own
};

/// Whose files a save of `project` writes over under `base`, its products
/// under `productsExt`. A products file spelled otherwise than the own one
/// ("p.PRD" for "p.prd") is another file where the file system tells case
/// apart: the parts beside it are then another products file's.
TSaveOver SaveOverOf(const TProject& project, const std::string& base, const std::string& productsExt) {
  if (!project.BackupOfBase.empty() && SameBase(base, project.BackupOfBase)) return TSaveOver::ItsProject;
  if (project.OwnFilesBase.empty() || !SameBase(base, project.OwnFilesBase)) return TSaveOver::OtherName;
  const std::string ownExt = project.OwnProductsExt.empty() ? std::string(kProductsExt) : project.OwnProductsExt;
  if (productsExt == ownExt || SameFile(base + productsExt, project.OwnFilesBase + ownExt)) return TSaveOver::OwnFiles;
  return TSaveOver::OtherName;
}

/// The products files of the project `base` spelled otherwise than
/// `productsExt` that lie beside it as files of their own (not the products
/// file itself under another spelling, as where case is not told apart):
/// they would name the parts a save writes, so the save removes them. With
/// `backup`, the backup copies of such products files: they would name the
/// backup copies of the parts, so a new set of backup copies removes them.
std::vector<fs::path> OtherProductsFiles(const std::string& base, const std::string& productsExt,
                                         bool backup = false) {
  std::vector<fs::path> files;
  for (const fs::path& other : OtherProductsSpellings(base, productsExt, backup)) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(other, ec);
    if (!fs::is_regular_file(status) && !fs::is_symlink(status)) continue;
    if (!SameFile(other, ProductsFileName(base, productsExt, backup))) files.push_back(other);
  }
  return files;
}

/// `a` and `b` are equal but for the case of their letters.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

/// `name` (without folder) is a name the files of the project whose file
/// names begin with `stem` have: a part in either form, the turnover cache,
/// the journal, a backup copy, in any case of its letters (a file system
/// that does not tell case apart takes them for one), or a temporary file
/// made for one of them.
bool IsNameOfTheProject(const std::string& name, const std::string& stem) {
  static const std::vector<std::string> kExts = [] {
    std::vector<std::string> exts = {kProductsExt, kTurnoverCacheExt, kSaveJournalExt};
    for (const TLoadPart& part : kLoadParts)
      for (const char* ext : {part.Ext, part.OldExt})
        if (ext) exts.emplace_back(ext);
    const std::size_t parts = exts.size();
    for (std::size_t i = 0; i < parts; ++i)
      if (exts[i] != kTurnoverCacheExt && exts[i] != kSaveJournalExt) exts.push_back(BackupFileName("", exts[i]));
    return exts;
  }();
  if (std::any_of(kExts.begin(), kExts.end(), [&](const std::string& ext) { return EqualIgnoringCase(name, stem + ext); }))
    return true;
  // ".<name>." and six letters or digits.
  if (name.size() <= 8 || name.front() != '.') return false;
  const std::string inner = name.substr(1, name.size() - 8);
  return inner != name && IsNameOfTheProject(inner, stem) && IsTempNameBeside(name, inner);
}

/// What lies under the name of the project `base` that a save there (its
/// products under `productsExt`) touches, file names without folder, sorted:
/// the files it replaces or removes, and the others of the name, which stay
/// and are the saved project's from then on (its backup copies, replaced or
/// removed by the next open; its parts in their old forms; folders of
/// leftovers; other temporary files). Saved over its own files, or as a
/// backup copy over the project it is the copy of, a save replaces nothing
/// that is not the project's but another products file spelled otherwise.
TFilesOfTheName FilesOfTheName(const std::string& base, const std::string& productsExt, TSaveOver over) {
  TFilesOfTheName files;
  const std::vector<fs::path> otherProducts = OtherProductsFiles(base, productsExt);
  if (over != TSaveOver::OtherName) {
    for (const fs::path& other : otherProducts) files.Replaced.push_back(other.filename().string());
    return files;
  }
  // What the save writes over or removes: its parts, a products file spelled
  // otherwise, the journal's name (its journal takes it), the temporary
  // files of its parts a save that did not end left.
  std::vector<fs::path> replaced = SavedPartFiles(base, productsExt);
  replaced.insert(replaced.end(), otherProducts.begin(), otherProducts.end());
  replaced.emplace_back(base + kSaveJournalExt);
  const std::vector<std::string> leftTemporary = LeftSaveTemporaryFiles(base, productsExt);
  const std::string stem = fs::path(base).filename().string();
  std::error_code ec;
  for (fs::directory_iterator entry(FolderOf(base), ec), end; !ec && entry != end; entry.increment(ec)) {
    const std::string name = entry->path().filename().string();
    if (!IsNameOfTheProject(name, stem) && !IsSetAsideFolderName(name, base)) continue;
    const bool replacedHere =
        std::find(leftTemporary.begin(), leftTemporary.end(), name) != leftTemporary.end() ||
        std::any_of(replaced.begin(), replaced.end(), [&](const fs::path& file) { return SameFile(entry->path(), file); });
    (replacedHere ? files.Replaced : files.Kept).push_back(name);
  }
  std::sort(files.Replaced.begin(), files.Replaced.end());
  std::sort(files.Kept.begin(), files.Kept.end());
  return files;
}

/// What a save under the name of the project `base` does to `files`.
std::string FilesOfTheNameText(const std::string& base, const TFilesOfTheName& files) {
  std::string text = TrFormat("Unter dem Namen '%s' liegen schon Dateien.", base);
  if (!files.Replaced.empty())
    text += " " + TrFormat("Das Speichern ersetzt oder entfernt diese: %s.", JoinedNames(files.Replaced));
  if (!files.Kept.empty())
    text += " " + TrFormat("Diese bleiben liegen und gehören dann zum gespeicherten Projekt; Sicherungskopien unter "
                           "ihnen ersetzt oder entfernt das nächste Öffnen: %s.",
                           JoinedNames(files.Kept));
  return text;
}

/// Before `project` is saved under `base` (products under `productsExt`,
/// over the files of `over`), where files lie that the save would replace,
/// remove or take for its own while they are not the project's: asks,
/// naming them (No raises EAbort and nothing is written), or a quiet save
/// refuses (the refusal is shown and put into `failure`; false). A backup
/// project saved over its project is asked so too, before RestoreQuestion,
/// which speaks of the project's own files only. True when the save may go on.
bool MayReplaceFilesOfTheName(const std::string& base, const std::string& productsExt, TSaveOver over, bool quiet,
                              std::string* failure) {
  const TFilesOfTheName files = FilesOfTheName(base, productsExt, over);
  if (files.Empty()) return true;
  const std::string text = FilesOfTheNameText(base, files);
  if (!quiet) {
    const std::string question = text + " " + Tr("Soll das Projekt trotzdem unter diesem Namen gespeichert werden ?");
    if (Q6().UI().Ask(question, TMsgButtons::YesNo, TMsgKind::Warning) != TMsgResult::Yes) throw EAbort();
    return true;
  }
  const std::string refusal = TrFormat("Das Projekt wird nicht unter dem Namen '%s' gespeichert.", base) + " " + text;
  Q6().UI().ShowMessage(refusal, TMsgKind::Warning);
  if (failure) *failure = refusal;
  return false;
}

/// The refusal of a save over the files of `base` that `holder` holds.
TSaveRefusal HeldRefusal(const std::string& base, const TLockHolder& holder) {
  return TSaveRefusal{holder, {}, SaveRefusedText(base, holder), {}};
}

/// Why `project` may not be saved over the files of `base` it was opened
/// read-only from; nullopt for other files. The reason is the one of the
/// load, whatever became of the lock since.
std::optional<TSaveRefusal> ReadOnlyRefusal(const TProject& project, const std::string& base) {
  if (!OpenedReadOnly(project, base)) return std::nullopt;
  if (project.HeldElsewhere)
    return HeldRefusal(base, *project.HeldElsewhere);
  return TSaveRefusal{std::nullopt, project.ReadOnlyReason,
                      TrFormatArgs("Das Projekt '%s' wurde schreibgeschützt geöffnet und wird nicht gespeichert: %s. "
                                   "Speichern Sie es mit \"Speichern unter\" unter einem anderen Namen.",
                                   {base, project.ReadOnlyReason}),
                      {}};
}

/// Why `project` may not be saved over the files of `base` when they are its
/// own (OwnFilesBase, however spelled): one of them holds no longer what this
/// program found there when it read them or last saved them. A lock proves
/// nothing about the time between: removed by hand, it let another program
/// save the files meanwhile. nullopt when each file is as found, and for
/// other files (their overwrite is asked).
std::optional<TSaveRefusal> ChangedRefusal(const TProject& project, const std::string& base) {
  const std::string productsExt = ProductsExtOf(project);
  if (SaveOverOf(project, base, productsExt) != TSaveOver::OwnFiles) return std::nullopt;
  // In the order a save writes them: the products file first.
  for (const fs::path& file : SavedPartFiles(base, productsExt)) {
    const auto found = project.OwnFilesFound.find(OwnFileKey(base, file));
    if (found == project.OwnFilesFound.end() || StillAsRecorded(file, found->second)) continue;
    return TSaveRefusal{std::nullopt, {},
                        TrFormatArgs("Das Projekt '%s' wird nicht gespeichert: seine Datei '%s' wurde seit dem Laden "
                                     "oder letzten Speichern verändert, wohl von einem anderen Programm. Speichern Sie "
                                     "es mit \"Speichern unter\" unter einem anderen Namen.",
                                     {base, file.string()}),
                        file};
  }
  return std::nullopt;
}

/// The part files of one save: each written to its temporary file and kept
/// there until every part is written; then all are put in place. Destroyed
/// before that, it removes the temporary files and the previous files stay.
class TPartSet {
 public:
  /// Starts the part `target`; with `askOverwrite` an existing file is
  /// replaced only after the question (Cancel raises EAbort).
  TQ6FileWriter& Start(const fs::path& target, bool askOverwrite) {
    FParts.push_back({target, std::make_unique<TQ6FileWriter>(target, askOverwrite)});
    return *FParts.back().Writer;
  }
  /// The part started last is complete.
  void Finish() {
    const TPart& part = FParts.back();
    if (IPartWriteObserver* observer = PartWriteObserver()) observer->PartWritten(part.Target);
    part.Writer->Flush();
  }
  /// `target` is to be removed when the parts are put in place.
  void Remove(const fs::path& target) { FRemovals.push_back(target); }
  /// `file`, left by a save that did not end and kept elsewhere meanwhile, is
  /// removed after the parts are put in place, by the journal, so that it
  /// goes only once this save's journal has taken over.
  void RemoveLeftover(const fs::path& file) { FLeftovers.push_back(file); }
  /// Puts every part in place through a journal beside the first part (the
  /// products file of a project save), then removes what is no longer
  /// wanted. When the program dies meanwhile, the next load completes it.
  void CommitAll() {
    if (FParts.empty() && FRemovals.empty()) return;
    TSaveJournal journal;
    journal.File = JournalOf(FParts.empty() ? FRemovals.front() : FParts.front().Target);
    for (const TPart& part : FParts) {
      part.Writer->Close();
      journal.Renames.push_back({part.Writer->TempPath(), part.Target, part.Writer->Size()});
      // The file renamed into place is this one: its identity and bytes stay.
      FPlaced.emplace_back(part.Target, RecordFile(part.Writer->TempPath()));
    }
    for (const fs::path& removal : FRemovals) FPlaced.emplace_back(removal, TFileRecord{});
    journal.Removals = FRemovals;
    journal.Removals.insert(journal.Removals.end(), FLeftovers.begin(), FLeftovers.end());
    IPartWriteObserver* observer = PartWriteObserver();
    const TRenameHook hook = [observer](const fs::path& target, std::size_t index) {
      if (observer) observer->BeforeRename(target, index);
    };
    const TJournalHook journalHook = [observer](const fs::path& file) {
      if (observer) observer->BeforeJournalInPlace(file);
    };
    // What lies under the journal's name before: nothing, or the journal of a save that did not end.
    const TFileRecord underJournalName = RecordFile(journal.File);
    try {
      RunSaveJournal(journal, hook, journalHook);
    } catch (...) {
      // Once the journal took its name the temporary files are its: the next load completes the save.
      FJournalInPlace = !StillAsRecorded(journal.File, underJournalName);
      if (FJournalInPlace)
        for (const TPart& part : FParts) part.Writer->Adopted();
      throw;
    }
    FJournalInPlace = true;
    for (const TPart& part : FParts) part.Writer->Adopted();
  }
  /// CommitAll put its journal in place (also when it failed after): the
  /// save is this journal's, done or to be completed by the next load.
  bool JournalInPlace() const { return FJournalInPlace; }
  /// What CommitAll leaves under each file it puts in place or removes (also
  /// when it fails half-way: its journal puts the rest in place later).
  const std::vector<std::pair<fs::path, TFileRecord>>& Placed() const { return FPlaced; }

  /// The journal of the save whose first part is `target`.
  static fs::path JournalOf(const fs::path& target) {
    fs::path journal = target;
    journal.replace_extension(kSaveJournalExt);
    return journal;
  }
  /// Before a save writes, holding the project's lock: an interrupted save of
  /// the same project is completed. Answers whether its journal was refused.
  static bool PrepareFolder(const fs::path& first, const TJournalRules& rules) {
    return FinishInterruptedSave(JournalOf(first), rules) == TJournalOutcome::Refused;
  }

 private:
  struct TPart {
    fs::path Target;
    std::unique_ptr<TQ6FileWriter> Writer;
  };
  std::vector<TPart> FParts;
  std::vector<fs::path> FRemovals;
  std::vector<fs::path> FLeftovers;
  std::vector<std::pair<fs::path, TFileRecord>> FPlaced;
  bool FJournalInPlace = false;
};

/// Keeps in `project` what a save of its own files `base` left under each
/// file it put in place or removed (see TProject::OwnFilesFound). A save
/// that failed half-way (`done`: false) left its journal, which puts the
/// rest in place at the next save or load: only the files it did put in
/// place are kept as its own, the others hold still what they held.
void KeepPlaced(TProject& project, const std::string& base, const TPartSet& parts, bool done) {
  for (const auto& [file, record] : parts.Placed())
    if (done || StillAsRecorded(file, record)) project.OwnFilesFound[OwnFileKey(base, file)] = record;
}

void WriteLocationRecords(const TQ6Location& tree, TQ6BinaryWriter& writer) {
  if (const TQ6Location* first = AsLocation(tree.Child())) first->ExportToStream(writer);
}

/// Before a backup project's products are saved as `file` of the project
/// it is the copy of, while any file of that project exists, asks
/// RestoreQuestion: the general overwrite question would not say that the
/// project's work saved since the copy goes. True when it asked and the user
/// agreed; Cancel raises EAbort; false for any other file.
bool AskBeforeRestoring(const TProject& project, const std::string& file) {
  const std::string base = StripExtension(file);
  if (project.BackupOfBase.empty() || !SameBase(base, project.BackupOfBase)) return false;
  const std::string productsExt = ProductsExtOf(project);
  const std::vector<fs::path> files = SavedPartFiles(base, productsExt);
  if (std::none_of(files.begin(), files.end(), [](const fs::path& part) { return !IsGone(part); })) return false;
  const std::string question = RestoreQuestion(BackupFileName(base, productsExt), base);
  if (Q6().UI().Ask(question, TMsgButtons::OKCancel) != TMsgResult::OK) throw EAbort();
  return true;
}

/// The parts a save of `project` over `base` would write anew while their
/// backup copies hold them (see MissingPartsASaveWouldEmpty).
std::vector<TBackedUpMissingPart> MissingPartsSavedEmpty(const TProject& project, const std::string& base) {
  if (!project.BackupOfBase.empty() && SameBase(base, project.BackupOfBase)) return {};
  return BackupsOfMissingParts(base);
}

/// The question before a save of the project `base` writes empty the parts
/// `emptied`, which are missing while their backup copies hold them: it
/// names both, what follows, and the ways that keep them.
std::string EmptiedPartsQuestion(const std::string& base, const std::string& productsExt,
                                 const std::vector<TBackedUpMissingPart>& emptied) {
  std::vector<std::string> parts;
  for (const TBackedUpMissingPart& part : emptied) parts.push_back(part.Part);
  std::vector<std::string> backups;
  for (const TBackedUpMissingPart& part : emptied) backups.push_back(part.Backup);
  std::string text = TrFormatArgs(
      "Dem Projekt '%s' fehlen diese Dateien: %s. Ihre Sicherungskopien halten ihre Daten noch: %s. "
      "Gespeichert schreibt das Projekt diese Dateien ohne diese Daten, und das nächste Öffnen ersetzt dann auch ihre "
      "Sicherungskopien.",
      {base, JoinedNames(parts), JoinedNames(backups)});
  text += WayBackToThemText(base, productsExt);
  return text + " " +
         Tr("Mit \"Speichern unter\" und einem anderen Namen bleiben die Dateien des Projekts und ihre "
            "Sicherungskopien, wie sie sind. Sollen diese Dateien trotzdem ohne ihre Daten gespeichert werden ?");
}

/// Before `project` is saved over `base`, where parts that are missing would
/// be written empty while their backup copies hold them: asks
/// EmptiedPartsQuestion (Cancel raises EAbort), or a quiet save refuses
/// (the refusal is shown and put into `failure`; false). True when the save
/// may go on.
bool MaySaveMissingPartsEmpty(const TProject& project, const std::string& base, bool quiet, std::string* failure) {
  const std::vector<TBackedUpMissingPart> emptied = MissingPartsSavedEmpty(project, base);
  if (emptied.empty()) return true;
  const std::string question = EmptiedPartsQuestion(base, ProductsExtOf(project), emptied);
  if (!quiet) {
    if (Q6().UI().Ask(question, TMsgButtons::OKCancel) != TMsgResult::OK) throw EAbort();
    return true;
  }
  const std::string refusal = TrFormat("Das Projekt '%s' wird nicht gespeichert.", base) + " " + question;
  Q6().UI().ShowMessage(refusal, TMsgKind::Warning);
  if (failure) *failure = refusal;
  return false;
}

void WriteCollectionPart(TPartSet& parts, const TProject& project, const TSavePart& part, const std::string& file,
                         bool askOverwrite, IProgress* progress) {
  const TLirvoCollection* collection = project.Collection(part.Slot);
  if (!collection) throw EQ6Error(file + ": the project holds no collection for this part");
  if (askOverwrite && AskBeforeRestoring(project, file)) askOverwrite = false;
  if (progress) {
    progress->SetMessage(collection->Bezeichnung(), true);
    progress->SetMaxCounter(collection->Count() - 1);
  }
  TQ6FileWriter& writer = parts.Start(file, askOverwrite);
  collection->StoreBody(writer, progress);
  parts.Finish();
}

/// What a save of every part of `project` over the files of `base` sets
/// aside, found before it writes a file of its own: everything a save that
/// did not end left, when its journal was refused (`journalRefused`) or the
/// project restores those files from their backup copies. Otherwise nothing:
/// files of the temporary form beside a project saved as usual may be a
/// user's own (".a.prz.keepme") and stay.
TLeftovers LeftoversToSetAside(const TProject& project, const std::string& base, const std::string& productsExt,
                               bool journalRefused) {
  TLeftovers left;
  const bool restoring = !project.BackupOfBase.empty() && SameBase(base, project.BackupOfBase);
  if (!journalRefused && !restoring) return left;
  const fs::path folder = FolderOf(base);
  for (const std::string& name : LeftSaveTemporaryFiles(base, productsExt)) left.Files.push_back(folder / name);
  if (journalRefused) left.Files.emplace_back(base + kSaveJournalExt);
  return left;
}

/// Where the leftovers of a save of the project `base` that did not end are
/// now: in `aside`, the folder that holds them; or, with none, beside the
/// project still, as a save that failed before its journal took over left them.
std::string LeftoversText(const std::string& base, const TSetAside* aside) {
  if (!aside)
    return TrFormat(
        "Das Speicherprotokoll und die temporären Dateien eines Speicherns des Projekts '%s', das nicht zu Ende kam, "
        "liegen weiter unverändert neben dem Projekt; nichts davon wurde beiseitegelegt.",
        base);
  return TrFormatArgs(
      "Das Speicherprotokoll und die temporären Dateien eines Speicherns des Projekts '%s', das nicht zu Ende kam, "
      "liegen nun unverändert im Ordner '%s'.",
      {base, aside->Folder().string()});
}

/// Writes every part of `project` under `base` into its temporary file; a
/// products file spelled otherwise beside it is removed with the renames.
void WriteEveryPart(TPartSet& parts, TProject& project, const std::string& base, const std::string& productsExt,
                    TSaveOver over, bool quiet, IProgress* progress) {
  for (const TSavePart& part : kSaveOrder) {
    ProcessMessages();  // a large project takes a while: the window stays alive between parts
    switch (part.Kind) {
      case TPartKind::Collection:
        // The files of another name were asked about before (MayReplaceFilesOfTheName);
        // a backup copy saved over its project asks RestoreQuestion here.
        WriteCollectionPart(parts, project, part, SavedPartFile(part, base, productsExt),
                            !quiet && part.Slot == TCollectionSlot::Products && over == TSaveOver::ItsProject,
                            progress);
        break;
      case TPartKind::Locations: {
        const TQ6Location* tree = project.LocationTree();
        if (!tree) throw EQ6Error(base + part.Ext + ": the project holds no location tree");
        WriteLocationRecords(*tree, parts.Start(base + part.Ext, false));
        parts.Finish();
        break;
      }
      case TPartKind::TurnoverCache: {
        const TLirvoCollection* processes = project.Collection(TCollectionSlot::Processes);
        if (CountTurnoverCaches(processes) == 0) {
          parts.Remove(base + part.Ext);
          break;
        }
        WriteTurnoverCache(*processes, parts.Start(base + part.Ext, false), progress);
        parts.Finish();
        break;
      }
    }
  }
  // Left beside the parts, it would name them as its own: a project of two saves.
  for (const fs::path& other : OtherProductsFiles(base, productsExt)) parts.Remove(other);
}

/// Writes every part of `project` under `base` and puts them in place
/// through `parts`; what a save that did not end left there is set aside
/// when it must be (LeftoversToSetAside), and `setAside` says where it is,
/// also when the save fails.
void WriteProjectParts(TPartSet& parts, TProject& project, const std::string& base, TSaveOver over, bool quiet,
                       IProgress* progress, std::string& setAside) {
  const std::string productsExt = ProductsExtOf(project);
  const std::vector<fs::path> targets = SavedPartFiles(base, productsExt);
  // Under another name, a file under the journal's name is none the program
  // knows as its own: it is neither carried out nor set aside as a journal,
  // but replaced, as the user agreed; so are the temporary files of its parts.
  const bool otherName = over == TSaveOver::OtherName;
  const bool journalRefused =
      !otherName && TPartSet::PrepareFolder(targets.front(), SaveJournalRules(base, productsExt));
  const TLeftovers left = LeftoversToSetAside(project, base, productsExt, journalRefused);
  if (otherName)
    for (const std::string& name : LeftSaveTemporaryFiles(base, productsExt)) parts.RemoveLeftover(FolderOf(base) / name);
  std::optional<TSetAside> aside;
  try {
    WriteEveryPart(parts, project, base, productsExt, over, quiet, progress);
    // Every part is written whole: what the save that did not end left is
    // kept aside, and goes from beside the project only with this save's journal.
    if (!left.Empty()) {
      aside.emplace(left, base, PartWriteObserver());
      const fs::path journal = base + kSaveJournalExt;
      for (const fs::path& file : left.Files)
        if (file != journal) parts.RemoveLeftover(file);
    }
    parts.CommitAll();
  } catch (...) {
    if (aside && parts.JournalInPlace()) aside->Keep();
    else aside.reset();
    if (!left.Empty()) setAside = LeftoversText(base, aside ? &*aside : nullptr);
    throw;
  }
  if (aside) {
    aside->Keep();
    setAside = LeftoversText(base, &*aside);
  }
}

void ReportWriteError(const std::exception& e, std::string* failure) {
  Q6().UI().ShowMessage(Tr("Schreibfehler") + "\r\n" + e.what(), TMsgKind::Error);
  if (failure) *failure = e.what();
}

/// Takes the lock of `base` into `lock` for a save of `project` there;
/// false, after the refusal is shown and put into `failure`, when the save
/// may not write there: the project was opened read-only from the files
/// (another program held them, no lock could be had, its save journal was
/// not carried out), another program holds them now, they are its own files
/// and one of them changed since it read or saved them, or no lock can be
/// made (a read-only folder).
bool LockForSave(const TProject& project, const std::string& base, TBaseLock& lock, std::string* failure) {
  // A lock that became free since the read-only load proves nothing: another
  // program may have opened and saved the files meanwhile.
  std::optional<TSaveRefusal> refusal = ReadOnlyRefusal(project, base);
  if (!refusal) {
    lock = LockOfBase(base);
    if (lock.Holder) refusal = HeldRefusal(base, *lock.Holder);
  }
  // Looked at holding the lock, so that no program that keeps to it saves between the look and the save.
  if (!refusal && lock.Lock) refusal = ChangedRefusal(project, base);
  if (refusal) {
    Q6().UI().ShowMessage(refusal->Text, TMsgKind::Warning);
    if (failure) *failure = refusal->Text;
    return false;
  }
  if (lock.Lock) return true;
  Q6().UI().ShowMessage(Tr("Schreibfehler") + "\r\n" + lock.Problem, TMsgKind::Error);
  if (failure) *failure = lock.Problem;
  return false;
}

/// Lets `write` start parts in a fresh part set and puts them in place,
/// holding the lock of `base` meanwhile; a failure is shown
/// ("Schreibfehler") and answers false, the previous files staying as they were.
bool WritePartsAlone(TProject& project, const std::string& base, const std::function<void(TPartSet&)>& write) {
  TBusyScope busy;
  TBaseLock lock;
  if (!LockForSave(project, base, lock, nullptr)) return false;
  // A part alone leaves the others as they are, and its journal would take
  // the name of one a save that did not end left: that save is ended first
  // by a save of every part.
  if (const fs::path journal = base + kSaveJournalExt; !IsGone(journal)) {
    Q6().UI().ShowMessage(Tr("Schreibfehler") + "\r\n" +
                              TrFormat("Neben dem Projekt liegt das Speicherprotokoll '%s' eines Speicherns, das nicht "
                                       "zu Ende kam; speichern Sie zuerst das ganze Projekt.",
                                       journal.string()),
                          TMsgKind::Error);
    return false;
  }
  TPartSet parts;
  const bool ownFiles = SaveOverOf(project, base, ProductsExtOf(project)) == TSaveOver::OwnFiles;
  try {
    write(parts);
    parts.CommitAll();
  } catch (const std::exception& e) {
    if (ownFiles) KeepPlaced(project, base, parts, false);
    ReportWriteError(e, nullptr);
    return false;
  }
  if (ownFiles) KeepPlaced(project, base, parts, true);
  return true;
}

/// Appends the objects of `file` to `collection`; a missing file shows "File <shown> does not exist".
void AppendPart(TLirvoCollection& collection, const std::string& file, const std::string& shown,
                IProgress* progress) {
  if (progress) progress->SetMessage(collection.Bezeichnung(), true);
  if (!FileExists(file)) {
    Q6().UI().ShowMessage(TrFormat("File %s does not exist", shown));
    return;
  }
  std::unique_ptr<TQ6BinaryFileReader> reader = TQ6BinaryFileReader::Open(file);
  collection.AppendFrom(*reader, 0, progress);
}

/// The file of a part that exists in two forms: the current one unless only the old one exists.
std::string EitherForm(const std::string& base, const char* current, const char* old) {
  if (!FileExists(base + current) && FileExists(base + old)) return base + old;
  return base + current;
}

}  // namespace

// ---- Loading ------------------------------------------------------------------------------------

std::string AbsoluteProjectPath(const std::string& fileName) {
  if (fileName.empty()) return {};
  // The file keeps its own name (a products file that is a link stays the
  // project's name); its folder is taken as the system finds it.
  return PathAsFound(fileName).string();
}

std::unique_ptr<TSourceCollection> LoadSourcesPart(const std::string& baseName, bool backup, IProgress* progress) {
  std::unique_ptr<TQ6BinaryFileReader> reader = OpenProjectPartFile(kSourcesExt, Tr("Quellen"), true, baseName, backup);
  if (!reader) return std::make_unique<TSourceCollection>();
  return ReadingPart(reader->FileName(), [&] { return ReadPartCollection<TSourceCollection>(*reader, progress); });
}

void LoadLocationsPart(TProject& project, const std::string& baseName, bool backup, IProgress* progress) {
  if (progress) progress->SetMessage(Tr("Ortsbezüge"), true);
  // The tree is installed before records are placed: nodes find their tree through the project.
  (void)project.SetLocationTree(BuildLocationTree());
  std::unique_ptr<TQ6BinaryFileReader> reader =
      OpenProjectPartFile(kLocationsExt, Tr("Ortsbezüge"), true, baseName, backup);
  if (!reader) {
    Q6().UI().ShowMessage(Tr("Die Datei mit den Ortsbezügen wurde nicht gefunden.") + "\r\n" +
                          Tr("Eine neue Datei wurde aufgebaut."));
    return;
  }
  project.LocationTree()->AppendFrom(*reader);
}

std::unique_ptr<TProcessCollection> LoadProcessesPart(const std::string& baseName, bool backup, IProgress* progress,
                                                      bool& oldForm) {
  // Thousands of processes name a handful of countries.
  const TCountryLookupScope countries;
  std::unique_ptr<TProcessCollection> processes = ReadEitherFormPart<TProcessCollection, TProzess>(
      baseName, backup, kProcessesExt, kOldProcessesExt, progress, oldForm);
  return processes;
}

std::unique_ptr<TScenarioCollection> LoadScenariosPart(const std::string& baseName, bool backup, IProgress* progress,
                                                       bool& oldForm) {
  std::unique_ptr<TScenarioCollection> scenarios = ReadEitherFormPart<TScenarioCollection, TScenario>(
      baseName, backup, kScenariosExt, kOldScenariosExt, progress, oldForm);
  // The files do not keep which scenario was current: the first one is, without
  // telling the user at the first balance that none was.
  if (!scenarios->IsEmpty()) scenarios->CheckActObject(true);
  return scenarios;
}

bool LoadProject(const std::string& fileName, bool quiet, std::string* failure) {
  TLoadReport report;
  const bool loaded = LoadProject(fileName, quiet, report);
  if (failure) *failure = report.Failure;
  return loaded;
}

bool LoadProject(const std::string& givenName, bool quiet, TLoadReport& report) {
  if (givenName.empty()) return false;
  // One spelling for one project: its journal, its lock and the names a save
  // writes are compared with what the load found.
  const std::string fileName = AbsoluteProjectPath(givenName);
  TBusyScope busy;
  const TProjectFile file = SplitProjectFile(fileName);
  // A save that died during its renames is completed (or rolled back) before
  // anything is read, so the parts read are of one generation; a journal
  // that is not the project's own, or one on read-only media, is left as it
  // is and said.
  report.JournalNotice.clear();
  report.FilesOfTwoSaves = false;
  report.LastWholeCopy.clear();
  report.InUseNotice.clear();
  report.BackupNotice.clear();
  report.LockProblem.clear();
  // The files are this program's to write from now on, unless another
  // program has them open: then the project is read as it is, read-only,
  // and a journal is left to that program, whose save may be under way.
  // The projects the program ships are never saved in place: nobody locks them.
  TBaseLock lock = IsProgramsOwnFile(file.OpenName) ? TBaseLock{} : LockOfBase(file.Base);
  if (lock.Holder) lock = AwaitHoldersRenames(file.Base, std::move(lock), report.JournalNotice);
  report.HeldBy = lock.Holder;
  // No lock to be had (something else under its name, a folder that cannot be
  // written): the project is read-only, and the user hears it now, not at the save.
  if (!lock.Holder && !lock.Lock && !lock.Problem.empty()) report.LockProblem = lock.Problem;
  if (!lock.Holder)
    (void)FinishInterruptedSave(file.Base + kSaveJournalExt, SaveJournalRules(file.Base, ProductsExtOf(file.OpenName)),
                                &report.JournalNotice);
  // A backup project is read from its copies, whole whatever the journal
  // beside the regular files: it opens for writing, and its save, which
  // writes every part whole, is the way back to a whole project.
  const bool restoring = file.Backup && !lock.Holder && report.LockProblem.empty();
  if (restoring && !report.JournalNotice.empty()) report.JournalNotice += " " + BackupRestoresText(file.Base);
  if (!report.JournalNotice.empty() && !quiet) Q6().UI().ShowMessage(report.JournalNotice, TMsgKind::Warning);
  std::string readOnlyReason = report.LockProblem;
  // A journal left as it is leaves files that may be of two saves: they are
  // read, but neither backed up nor saved over, and the journal and its
  // temporary files stay until a save of the backup copy sets them aside.
  // The lock goes with it, so that another program reads them alike instead
  // of waiting for this one.
  const bool journalRefused = !lock.Holder && !report.JournalNotice.empty() && !restoring;
  if (journalRefused && readOnlyReason.empty()) {
    readOnlyReason = JournalRefusedReason(file.Base);
    lock.Lock.reset();
  }
  // What stopped loads and saves left is cleared only by a load that opens
  // the project for writing: one that ends read-only changes nothing.
  if (lock.Lock) RemoveWhatStoppedSavesLeft(file.Base, SaveJournalRules(file.Base, ProductsExtOf(file.OpenName)),
                                             PartWriteObserver());
  const std::string productsExt = ProductsExtOf(file.OpenName);
  if (lock.Holder) report.InUseNotice = InUseText(file.Base, *lock.Holder);
  else if (!report.LockProblem.empty()) report.InUseNotice = ReadOnlyText(file.Base, readOnlyReason);
  // Files a refused journal left may be of two saves: the backup copies are the last whole project.
  report.FilesOfTwoSaves = journalRefused;
  report.LastWholeCopy = journalRefused ? WayBackOf(file.Base, productsExt) : std::string();
  if (journalRefused && report.LockProblem.empty()) report.InUseNotice = JournalReadOnlyText(file.Base, productsExt);
  else if (journalRefused) report.InUseNotice += " " + WayBackText(file.Base, productsExt);
  // What the files hold as the load reads them: a save over them later goes
  // ahead only while they hold it still. Each part is recorded from the
  // bytes read, so that the record is of what was loaded and no part is
  // read twice; what the load does not read is recorded now.
  std::optional<TPartReadRecords> partsRead;
  std::map<std::string, TFileRecord> unreadOwnFiles;
  if (!file.Backup) {
    partsRead.emplace();
    unreadOwnFiles = RecordUnreadOwnFiles(file.Base, productsExt);
  }
  TFileRecord productsRecord;
  std::unique_ptr<TQ6BinaryFileReader> productsFile =
      TQ6BinaryFileReader::Open(file.OpenName, partsRead ? &productsRecord : nullptr);
  if (partsRead) partsRead->Add(file.OpenName, productsRecord);
  report.MissingParts = MissingPartFiles(file);
  report.PartsReadFromProject = PartsReadFromProject(file);
  // A part missing while its backup copy is there: the project read is not
  // whole, and that copy is the last one of the part's data.
  report.BackedUpMissingParts = file.Backup ? std::vector<TBackedUpMissingPart>{} : BackupsOfMissingParts(file.Base);
  report.WayBack = report.BackedUpMissingParts.empty() ? std::string() : WayBackOf(file.Base, productsExt);
  const std::vector<TBackedUpMissingPart>& keptBackups = report.BackedUpMissingParts;
  // The program that holds the files made their backup copies when it opened
  // them; a project opened read-only is not this program's to back up; files
  // a journal left as they are would replace whole copies, and so would
  // files beside temporary files of a save that did not end (its journal
  // removed by the user, or its renames not begun), and a project that
  // misses a part its backups hold.
  bool makeBackup = !lock.Holder && readOnlyReason.empty() && report.JournalNotice.empty() && keptBackups.empty() &&
                    BackupAllowed(file.OpenName, quiet) && BackupIsDue(file.OpenName);
  if (makeBackup) {
    if (const std::vector<std::string> left = LeftSaveTemporaryFiles(file.Base, productsExt); !left.empty()) {
      report.BackupNotice = NoBackupText(file.Base, productsExt, left);
      makeBackup = false;
    }
  }

  // Open windows do not update for every object read, and ProjectLoading is
  // on; both switches go back to what they were however the load ends (a load
  // inside another one leaves the outer load's switch on).
  const TTellProjectAtEnd tell;
  const TBatchEdit quietWindows;
  const TRestoreOnExit loading(Q6().ProjectLoading, true);
  // Every object read starts from the settings' defaults (its owner is the
  // user); one look at the settings file serves the whole load.
  const TIniStore::THold settingsAsTheyAre;
  // Every object read starts in the user's locale: one look at the
  // environment serves the whole load.
  const TUserLocaleHold userLocaleAsItIs;
  std::unique_ptr<IProgress> progress;
  if (!quiet) {
    progress = Q6().UI().CreateProgressWindow(Tr("Laden der Daten"), kLoadSteps + (makeBackup ? 1 : 0), false);
    progress->SetMessage(Tr("Produkte"), false);
  }
  auto fresh = std::make_unique<TProject>();
  TProject& project = *fresh;
  // A load that fails gives up a lock it took with the project it read.
  project.WriteLock = std::move(lock.Lock);
  project.HeldElsewhere = lock.Holder;
  project.ReadOnlyReason = readOnlyReason;
  if (lock.Holder || !readOnlyReason.empty()) project.ReadOnlyBase = file.Base;
  TProjectSwap swap(std::move(fresh));
  try {
    ReadProjectParts(project, *productsFile, file, progress.get());
  } catch (const std::exception& e) {
    swap.Rollback();
    report.Failure = e.what();
    report.Error = std::current_exception();
    if (!quiet) {
      ShowIgnoredException(Tr("Projektlesefehler"), e);
      Q6().UI().ShowMessage(
          Tr("Daten wurden nicht bzw. nicht vollständig geladen. Bitte prüfen Sie, ob ein Backup verfügbar ist."),
          TMsgKind::Error);
    }
    return false;
  }
  swap.Commit();
  if (partsRead)
    project.OwnFilesFound = OwnFilesAsLoaded(file.Base, productsExt, *partsRead, std::move(unreadOwnFiles));
  partsRead.reset();
  // A backup read in is saved over the project's own files only when the user agrees.
  if (!file.Backup) {
    project.OwnFilesBase = project.BaseName();
    project.OwnProductsExt = productsExt;
  } else {
    project.BackupOfBase = project.BaseName();
  }
  Q6().LowerCalcState(TCalcState::OutOfDate);
  // The collection names its file in the form it was read from until the next save.
  SetOldFileExtensions(project.OldProcessFile);
  productsFile.reset();

  try {
    Q6().Settings().SetProjectFN(fileName);
    if (makeBackup) {
      if (progress) progress->SetMessage(Tr("Erstelle Datensicherung"), true);
      ProcessMessages();
      report.BackupNotice = BackupProjectFiles(file.OpenName);
    }
    if (!quiet && !report.InUseNotice.empty()) Q6().UI().ShowMessage(report.InUseNotice, TMsgKind::Warning);
    if (!quiet && !report.BackupNotice.empty()) Q6().UI().ShowMessage(report.BackupNotice, TMsgKind::Warning);
    if (!quiet && !report.PartsReadFromProject.empty())
      Q6().UI().ShowMessage(PartsFromProjectText(file.Base, productsExt, report.PartsReadFromProject),
                            TMsgKind::Warning);
    ShowLoadNotices(project, quiet, report.MissingParts,
                    keptBackups.empty()
                        ? std::string()
                        : KeptBackupsText(file.Base, productsExt, keptBackups, project.ReadOnlyBase.empty()));
  } catch (const std::exception& e) {
    // The project is loaded; what went wrong after is only reported.
    report.Failure = e.what();
    if (!quiet) ShowIgnoredException(Tr("Projektlesefehler"), e);
  }
  return true;
}

// ---- Saving -------------------------------------------------------------------------------------

int CountTurnoverCaches(const TLirvoCollection* processes) {
  if (!processes) return 0;
  int count = 0;
  for (const auto& object : processes->Items()) {
    const auto* process = dynamic_cast<const TProzess*>(object.get());
    if (process && process->TurnoverList()) ++count;
  }
  return count;
}

void WriteTurnoverCache(const TLirvoCollection& processes, TQ6BinaryWriter& writer, IProgress* progress) {
  const int count = CountTurnoverCaches(&processes);
  if (progress) {
    progress->SetMessage(Tr("Gerechnete Umsätze"), true);
    progress->SetMaxCounter(count);
  }
  writer.WriteInt32(count);
  int running = 0;
  for (const auto& object : processes.Items()) {
    const auto* process = dynamic_cast<const TProzess*>(object.get());
    TQ6TurnoverList* cache = process ? process->TurnoverList() : nullptr;
    if (!cache) continue;
    if (progress) progress->SetItem(++running);
    cache->SetBaseGUID(process->GetGUID());
    cache->Save(writer);
  }
}

bool SaveProject(bool quiet, std::string* failure, std::string* notice) {
  TProject* current = FindCurrentProject();
  if (!current || !current->IsLoaded()) return false;
  TProject& project = *current;
  const std::string base = project.BaseName();
  if (base.empty()) return false;
  TBusyScope busy;
  // No other program writes the files while this save does, and none has
  // them open to write them later.
  TBaseLock lock;
  if (!LockForSave(project, base, lock, failure)) return false;
  const std::string productsExt = ProductsExtOf(project);
  const TSaveOver over = SaveOverOf(project, base, productsExt);
  if (!MayReplaceFilesOfTheName(base, productsExt, over, quiet, failure)) return false;
  // Another name's backup copies are not the project's: they were named above.
  if (over != TSaveOver::OtherName && !MaySaveMissingPartsEmpty(project, base, quiet, failure)) return false;

  std::unique_ptr<IProgress> progress;
  if (!quiet) {
    progress = Q6().UI().CreateProgressWindow(Tr("Speichern der Daten"), kSaveSteps, false);
    progress->SetMessage(Tr("Produkte"), false);
  }
  TPartSet parts;
  std::string setAside;
  try {
    WriteProjectParts(parts, project, base, over, quiet, progress.get(), setAside);
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    if (over == TSaveOver::OwnFiles) KeepPlaced(project, base, parts, false);
    ReportWriteError(e, failure);
    // What was set aside before the failure stays where it went: the user hears where.
    if (notice) *notice = setAside;
    if (!quiet && !setAside.empty()) Q6().UI().ShowMessage(setAside);
    return false;
  }
  project.MarkSaved();
  project.OwnFilesBase = base;
  project.OwnProductsExt = productsExt;
  // The save wrote or removed every file of the project: what it left is what the next save expects.
  project.OwnFilesFound.clear();
  KeepPlaced(project, base, parts, true);
  // The project is this program's under its new name (the lock of a former
  // name goes with the last project that holds it).
  project.WriteLock = std::move(lock.Lock);
  project.HeldElsewhere.reset();
  project.ReadOnlyReason.clear();
  project.ReadOnlyBase.clear();
  // Restored once, the files are the project's own: later saves leave what lies beside them.
  project.BackupOfBase.clear();
  project.OldProcessFile = false;
  project.OldScenarioFile = false;
  SetOldFileExtensions(false);
  if (notice) *notice = setAside;
  if (!quiet && !setAside.empty()) Q6().UI().ShowMessage(setAside);
  return true;
}

TFilesOfTheName FilesASaveWouldTake() {
  const TProject* project = FindCurrentProject();
  if (!project || !project->IsLoaded()) return {};
  const std::string base = project->BaseName();
  if (base.empty()) return {};
  const std::string productsExt = ProductsExtOf(*project);
  return FilesOfTheName(base, productsExt, SaveOverOf(*project, base, productsExt));
}

std::vector<TBackedUpMissingPart> MissingPartsASaveWouldEmpty() {
  const TProject* project = FindCurrentProject();
  if (!project || !project->IsLoaded()) return {};
  return MissingPartsSavedEmpty(*project, project->BaseName());
}

std::optional<TSaveRefusal> ProjectSaveRefusal() {
  const TProject* project = FindCurrentProject();
  if (!project || !project->IsLoaded()) return std::nullopt;
  const std::string base = project->BaseName();
  if (base.empty()) return std::nullopt;
  if (std::optional<TSaveRefusal> refusal = ReadOnlyRefusal(*project, base)) return refusal;
  // Asked without taking the lock: a lock taken here and dropped at once
  // would only let another program see it come and go.
  if (!HoldsLockOf(*project, base))
    if (std::optional<TLockHolder> holder = ReadLockHolder(LockFileOf(base))) return HeldRefusal(base, *holder);
  return ChangedRefusal(*project, base);
}

std::string SaveRefusedText(const std::string& base, const TLockHolder& holder) {
  return TrFormatArgs(
      "Das Projekt '%s' wird nicht gespeichert: %s hat es zum Bearbeiten geöffnet. Speichern Sie es mit "
      "\"Speichern unter\" unter einem anderen Namen.",
      {base, holder.Describe()});
}

bool SaveLocationsPart() {
  TProject* project = FindCurrentProject();
  if (!project) return false;
  const std::string base = project->BaseName();
  const TQ6Location* tree = project->LocationTree();
  if (base.empty() || !tree) return false;
  return WritePartsAlone(*project, base, [&](TPartSet& parts) {
    WriteLocationRecords(*tree, parts.Start(base + kLocationsExt, false));
    parts.Finish();
  });
}

bool SaveTurnoverFile(IProgress* progress) {
  TProject* project = FindCurrentProject();
  const std::string base = project ? project->BaseName() : std::string();
  if (base.empty()) return false;
  return WritePartsAlone(*project, base, [&](TPartSet& parts) {
    const TLirvoCollection* processes = project->Collection(TCollectionSlot::Processes);
    if (CountTurnoverCaches(processes) == 0) {
      parts.Remove(base + kTurnoverCacheExt);
      return;
    }
    WriteTurnoverCache(*processes, parts.Start(base + kTurnoverCacheExt, false), progress);
    parts.Finish();
  });
}

void SetProjectFileName(const std::string& fileName) {
  if (fileName.empty()) return;
  TProject* project = FindCurrentProject();
  TLirvoCollection* products = project ? project->Collection(TCollectionSlot::Products) : nullptr;
  if (!products) return;
  const std::string name = AbsoluteProjectPath(fileName);
  Q6().Settings().SetProjectFN(name);
  products->SetFileName(fs::path(name).has_extension() ? name : name + kProductsExt);
}

// ---- Appending ----------------------------------------------------------------------------------

void ImportProjectData(const std::string& fileName) {
  if (fileName.empty()) return;
  if (!CheckProjectLoaded()) return;
  // The parts go into the project's own collections: slots filled without a
  // project (tests) have nothing to append to, which is a programming error.
  TBusyScope busy;
  TProject& project = CurrentProject();
  const std::string base = StripExtension(fileName);
  std::unique_ptr<IProgress> progress = Q6().UI().CreateProgressWindow(Tr("Importieren von Daten"), kLoadSteps, false);

  if (FileExists(base + kLocationsExt)) {
    progress->SetMessage(Tr("Ortsbezüge"), true);
    std::unique_ptr<TQ6BinaryFileReader> reader = TQ6BinaryFileReader::Open(base + kLocationsExt);
    if (!project.LocationTree()) (void)project.SetLocationTree(BuildLocationTree());
    project.LocationTree()->AppendFrom(*reader);
  }
  struct TAppend {
    TCollectionSlot Slot;
    const char* Ext;
    const char* OldExt;
  };
  constexpr TAppend kAppendOrder[] = {
      {TCollectionSlot::Sources, kSourcesExt, nullptr},
      {TCollectionSlot::Categories, kCategoriesExt, nullptr},
      {TCollectionSlot::References, kReferencesExt, nullptr},
      {TCollectionSlot::Standards, kStandardsExt, nullptr},
      {TCollectionSlot::GHGFactors, kGHGFactorsExt, nullptr},
      {TCollectionSlot::CostFactors, kCostFactorsExt, nullptr},
      {TCollectionSlot::Externalities, kExternalitiesExt, nullptr},
      {TCollectionSlot::Products, kProductsExt, nullptr},
      {TCollectionSlot::Processes, kProcessesExt, kOldProcessesExt},
  };
  for (const TAppend& part : kAppendOrder) {
    TLirvoCollection* collection = project.Collection(part.Slot);
    if (!collection) continue;
    // The products are those of the file named, whatever the case of its extension.
    const std::string file = part.Slot == TCollectionSlot::Products ? base + ProductsExtOf(fileName)
                             : part.OldExt ? EitherForm(base, part.Ext, part.OldExt)
                                           : base + part.Ext;
    AppendPart(*collection, file, base, progress.get());
  }
  if (TLirvoCollection* processes = project.Collection(TCollectionSlot::Processes)) processes->Update();
  if (TLirvoCollection* scenarios = project.Collection(TCollectionSlot::Scenarios))
    AppendPart(*scenarios, EitherForm(base, kScenariosExt, kOldScenariosExt), base, progress.get());
}

// ---- Backups ------------------------------------------------------------------------------------

const std::string& ProgramFilesPath() { return Q6().Part<TBackupExclusion>().ProgramFilesPath; }

void SetProgramFilesPath(std::string path) { Q6().Part<TBackupExclusion>().ProgramFilesPath = std::move(path); }

void InitProgramFilesPath() { SetProgramFilesPath(GetProgramFilesDir()); }

bool BackupIsDue(const std::string& fileName) {
  const std::string base = StripExtension(fileName);
  // The forms a load reads: the current one unless only the old one is there.
  const auto oldFormOnly = [&base](const char* current, const char* old) {
    return !FileExists(base + current) && FileExists(base + old);
  };
  const std::string productsExt = ProductsExtOf(fileName);
  for (const std::string& ext : BackupParts(productsExt, oldFormOnly(kProcessesExt, kOldProcessesExt),
                                            oldFormOnly(kScenariosExt, kOldScenariosExt)))
    if (!CannotTakeACopy(BackupFileName(base, ext)) && !IsBackupOf(base + ext, BackupFileName(base, ext)))
      return true;
  // A products backup spelled otherwise names these backups with products of another save.
  return !OtherProductsFiles(base, productsExt, true).empty();
}

bool IsProgramsOwnFile(const std::string& fileName) {
  // A data folder named (LIRVO_DATA_DIR) as "/" or above the home folder would
  // make every project of the user the program's own: it protects nothing.
  const fs::path dataDir = Q6().InstallDataDir();
  return PathLiesBelow(fileName, ProgramFilesPath()) ||
         (!HoldsTheHomeFolder(dataDir) && PathLiesBelow(fileName, dataDir));
}

bool BackupAllowed(const std::string& fileName, bool quiet) {
  if (quiet || SplitProjectFile(fileName).Backup) return false;
  if (!Q6().Settings().CreateBackup()) return false;
  return !IsProgramsOwnFile(fileName);
}

std::string BackupProjectFiles(const std::string& fileName) {
  const std::string base = StripExtension(fileName);
  const TProject* project = FindCurrentProject();
  const std::string productsExt = ProductsExtOf(fileName);
  // Before anything changes: a name no copy can take (the user's folder)
  // stays as it is and is said; the others are backed up as usual.
  std::vector<std::string> parts;
  std::vector<fs::path> blocked;
  for (const std::string& ext : BackupParts(productsExt, project && project->OldProcessFile,
                                            project && project->OldScenarioFile)) {
    if (CannotTakeACopy(BackupFileName(base, ext))) blocked.emplace_back(BackupFileName(base, ext));
    else parts.push_back(ext);
  }
  const bool productsBlocked = std::find(parts.begin(), parts.end(), productsExt) == parts.end();
  const std::vector<fs::path> otherProductsBackups = OtherProductsFiles(base, productsExt, true);
  std::string notice = blocked.empty() ? std::string() : BlockedBackupsText(base, productsExt, blocked);
  // The copies a load killed during them left beside any backup name of the
  // project (in either form), the first bytes of their parts, are of no use to anyone.
  std::vector<std::string> partExts;
  for (const bool old : {false, true})
    for (const std::string& ext : BackupParts(productsExt, old, old)) partExts.push_back(ext);
  RemoveLeftBackupCopies(base, partExts);
  IPartWriteObserver* observer = PartWriteObserver();
  std::size_t step = 0;
  const auto next = [&](const fs::path& backup) {
    if (observer) observer->BeforeBackupStep(backup, step);
    ++step;
  };
  try {
    // Every copy is made before a backup changes: a copy that fails leaves
    // the backups as they were (and due). A missing part has no copy, and
    // its backup, if any, stays (a load makes no copies then).
    std::map<std::string, std::unique_ptr<TCopyBeside>> copies;  // nullptr: the part is missing
    for (const std::string& ext : parts) {
      next(BackupFileName(base, ext));
      copies[ext] = IsGone(base + ext) ? nullptr : std::make_unique<TCopyBeside>(base + ext, BackupFileName(base, ext));
    }
    // The products backup goes first and comes back last: a set stopped
    // half-way has none, so that no one opens it as a backup project and the
    // next load finds it due. A products backup spelled otherwise ("p.~prd"
    // beside "p.~PRD", left by a save under that spelling) would name the
    // new copies with the products of another save: it goes with it, for good.
    const fs::path folder = FolderOf(base);
    const fs::path productsBackup = BackupFileName(base, productsExt);
    TCopyBeside* const productsCopy = productsBlocked ? nullptr : copies.at(productsExt).get();
    if (productsCopy) {
      next(productsBackup);
      RemoveBackup(productsBackup);
    }
    for (const fs::path& other : otherProductsBackups) {
      next(other);
      RemoveBackup(other);
    }
    if (productsCopy || !otherProductsBackups.empty()) SyncFolder(folder);
    for (const std::string& ext : parts) {
      if (ext == productsExt) continue;
      next(BackupFileName(base, ext));
      if (TCopyBeside* copy = copies.at(ext).get()) copy->PutInPlace();
    }
    SyncFolder(folder);
    if (productsCopy) {
      next(productsBackup);
      productsCopy->PutInPlace();
      SyncFolder(folder);
    }
  } catch (const std::exception& e) {
    if (!notice.empty()) notice += " ";
    notice += TrFormatArgs(
        "Die Sicherungskopien des Projekts '%s' wurden nicht vollständig angelegt: %s. Das nächste Öffnen des "
        "Projekts legt sie alle neu an.",
        {base, CauseForUser(e)});
  }
  return notice;
}

// ---- The user's view ----------------------------------------------------------------------------

bool AskSaveChanges() {
  return AskSaveChanges([] { return SaveProject(false); });
}

bool AskSaveChanges(const std::function<bool()>& save) {
  const TProject* project = FindCurrentProject();
  if (!project || !project->HasUnsavedChanges()) return true;
  const std::string text =
      TrFormat("Die Datenänderungen wurden bisher nicht gespeichert. %s löscht das geladene Projekt, wenn Sie "
               "fortfahren. ",
               "LIRVO") +
      "\r\n" + Tr("Möchten Sie jetzt lieber speichern ?");
  switch (Q6().UI().Ask(text, TMsgButtons::YesNoCancel)) {
    case TMsgResult::Yes:
      return save();
    case TMsgResult::No:
      return true;
    default:
      return false;
  }
}

std::string MainCaption() {
  if (const TProject* project = FindCurrentProject(); project && project->IsLoaded()) {
    const std::string base = project->BaseName();
    const bool readOnly = OpenedReadOnly(*project, base);
    // Saved, a backup copy replaces the project's files: the title must not
    // pass it off as the project itself.
    if (!project->BackupOfBase.empty()) {
      if (readOnly) return TrFormat("Sicherungskopie des Projekts %s (schreibgeschützt) - LIRVO", base);
      return TrFormat("Sicherungskopie des Projekts %s - LIRVO", base);
    }
    if (readOnly) return TrFormat("%s (schreibgeschützt) - LIRVO", base);
    return TrFormat("%s - LIRVO", base);
  }
  return Tr("LIRVO - Version") + " " + kProgramVersion;
}

std::string BackupCopyProjectFile() {
  const TProject* project = FindCurrentProject();
  if (!project || !project->IsLoaded() || project->BackupOfBase.empty()) return {};
  return project->BackupOfBase + ProductsExtOf(*project);
}

}  // namespace lirvo
