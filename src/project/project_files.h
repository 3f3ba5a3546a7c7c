/// The names of a project's files (its parts, their backup copies, the
/// journal of a save, the lock) and the observer that hears each step of the
/// program's writes there: what the project's reading and writing and the
/// clean-up of what stopped loads and saves left both need, below either.
#ifndef PROJECT_PROJECT_FILES_H
#define PROJECT_PROJECT_FILES_H

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace lirvo {

/// The extensions of the part files (the processes and scenarios parts also
/// exist in an older form, which is read but never written).
inline constexpr const char* kProductsExt = ".prd";
inline constexpr const char* kSourcesExt = ".q6s";
inline constexpr const char* kLocationsExt = ".ggr";
inline constexpr const char* kCategoriesExt = ".cat";
inline constexpr const char* kReferencesExt = ".ref";
inline constexpr const char* kGHGFactorsExt = ".ghg";
inline constexpr const char* kCostFactorsExt = ".cst";
inline constexpr const char* kExternalitiesExt = ".ext";
inline constexpr const char* kProcessesExt = ".prz";
inline constexpr const char* kOldProcessesExt = ".prc";
inline constexpr const char* kScenariosExt = ".szn";
inline constexpr const char* kOldScenariosExt = ".scn";
inline constexpr const char* kStandardsExt = ".std";
inline constexpr const char* kTurnoverCacheExt = ".q6to";
/// The journal of a save whose renames are under way (see core/save_journal.h).
inline constexpr const char* kSaveJournalExt = ".q6j";
/// The lock of a project open for writing (see core/project_lock.h).
inline constexpr const char* kLockFileExt = ".q6lock";

/// The name of the backup copy of a part: base + ".~" + the extension without
/// its point (".q6s" -> ".~q6s").
std::string BackupFileName(const std::string& baseName, const std::string& extension);

/// Hears of each part a save writes, after the part is in its temporary file
/// and before anything is renamed. An exception it throws fails the save as a
/// write error would: tests inject failures here.
class IPartWriteObserver {
 public:
  virtual ~IPartWriteObserver() = default;
  virtual void PartWritten(const std::filesystem::path& target) = 0;
  /// Before step `index` of setting aside what a save that did not end left
  /// (from 0): each leftover is kept (`file` names it) in a new hidden
  /// folder, then that folder takes its name (`file` names that). Tests stop
  /// or fail a save there.
  virtual void BeforeSetAsideStep(const std::filesystem::path& /*file*/, std::size_t /*index*/) {}
  /// Before step `index` of removing what stopped loads and saves left (from
  /// 0): each file removed (`file` names it), a folder's entries, then the
  /// folder. Tests stop the removal there.
  virtual void BeforeLeftoverRemoval(const std::filesystem::path& /*file*/, std::size_t /*index*/) {}
  /// The save's journal is written and flushed beside its name, before it
  /// takes the name (over the journal of a save that did not end, when one
  /// lies there): tests stop or fail a save there.
  virtual void BeforeJournalInPlace(const std::filesystem::path& /*journal*/) {}
  /// Before rename `index` of the save (from 0; the number of renames stands
  /// for the removal of the journal at the end): tests stop a save there.
  virtual void BeforeRename(const std::filesystem::path& /*target*/, std::size_t /*index*/) {}
  /// Before step `index` of the backup copies a load makes (from 0): first
  /// each part is copied beside its backup (`backup` names it), then the
  /// products backup is removed, then each other backup is put in place and
  /// the products backup last. Tests stop or fail the copies here.
  virtual void BeforeBackupStep(const std::filesystem::path& /*backup*/, std::size_t /*index*/) {}
  /// Each time a load looks again whether the program that holds the project
  /// has ended the renames of its save: tests let that save go on here;
  /// false ends the wait at once, as its time running out would.
  virtual bool WaitingForHolder() { return true; }
};
/// Installs the observer of the current context (nullptr removes it).
void InstallPartWriteObserver(std::unique_ptr<IPartWriteObserver> observer);

/// The observer of the current context; nullptr without one.
IPartWriteObserver* PartWriteObserver();

}  // namespace lirvo

#endif
