/// What loads and saves of a project that were stopped half-way leave beside
/// its files, and the clean-up of what of it is the program's own: the
/// temporary copies of a load's backups, the temporary file of a save's
/// journal, and the folders into which a save sets aside the leftovers of
/// a save that did not end.
#ifndef PROJECT_LEFTOVER_CLEANUP_H
#define PROJECT_LEFTOVER_CLEANUP_H

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace lirvo {

class IPartWriteObserver;
struct TJournalRules;

/// The text of `e` for the user: without the prefix the program's own
/// errors carry inside.
std::string CauseForUser(const std::exception& e);

/// The folder beside the project `base` into which a save sets aside the
/// leftovers of a save that did not end: "<name>.unfinished-save", or with
/// "-2", "-3" … the first name not taken.
std::filesystem::path SetAsideFolderName(const std::string& base);

/// `name` (without folder) is one a folder of leftovers of the project
/// `base` has: the hidden name while it is filled, or a name
/// SetAsideFolderName gives.
bool IsSetAsideFolderName(const std::string& name, const std::string& base);

/// What a save of the project `base` that did not end left beside its
/// files and a save of every part sets aside: a journal that was not
/// carried out, and the temporary files of the form a save makes for the
/// parts (its own or of a save stopped before its journal).
struct TLeftovers {
  std::vector<std::filesystem::path> Files;  ///< the temporary files, then the journal
  bool Empty() const { return Files.empty(); }
};

/// The leftovers of a save that did not end, kept under their names and
/// with their bytes in a new folder beside the project `base`: each is
/// linked (or copied) into a hidden folder, which then takes its name
/// (SetAsideFolderName). The leftovers themselves stay where they are: the
/// journal among them gives its name up only to the journal of the save
/// that sets them aside, which removes the others after its renames, so
/// that at every moment one of the two journals lies under that name.
/// Failed or destroyed before Keep, it removes the folder again (all it
/// holds are links or copies of files that lie beside the project still).
class TSetAside {
 public:
  TSetAside(const TLeftovers& left, const std::string& base, IPartWriteObserver* observer);

  /// The save's journal took over: the folder stays.
  void Keep() { FFolder.Kept = true; }
  const std::filesystem::path& Folder() const { return FFolder.Path; }

 private:
  /// The folder, removed again unless kept; a member, so that it goes also
  /// when the constructor fails half-way.
  struct TFolder {
    std::filesystem::path Path;
    std::filesystem::path Journal;  ///< the name of the journal among the leftovers
    IPartWriteObserver* Observer = nullptr;
    std::string Stem;  ///< of the folder's hidden names
    bool Kept = false;
    TFolder() = default;
    ~TFolder();
    TFolder(const TFolder&) = delete;
    TFolder& operator=(const TFolder&) = delete;
  };
  TFolder FFolder;
};

/// Removes what a save of the project `base` under `rules` (its journal's)
/// that was stopped half-way left, where it is provably the program's and
/// nothing needs it: the temporary file of a journal that never took its
/// name (IsJournalLeftBeside), and folders of leftovers that keep nothing
/// but what lies beside the project still and that the program never named
/// to the user. Anything else stays as it is. Only while holding the
/// project's lock, with any journal of its own done, in a load that opens
/// the project for writing.
void RemoveWhatStoppedSavesLeft(const std::string& base, const TJournalRules& rules, IPartWriteObserver* observer);

/// Removes the temporary copies that an earlier load of the project `base`
/// left beside the backup names of the parts `partExts` (a load killed
/// during its copies): regular files of the form a copy beside a backup name
/// takes (IsTempNameBeside) that hold the first bytes of their part, or all
/// of them; nothing else. Never raises: what cannot be looked at stays.
void RemoveLeftBackupCopies(const std::string& base, const std::vector<std::string>& partExts);

}  // namespace lirvo

#endif
