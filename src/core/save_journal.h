/// Saves of several files that are atomic together: every file is written to
/// a temporary file beside its target first; a small journal beside the
/// first target then lists the renames still to do, each with the checksum
/// of its temporary file and what its target was before the save; the
/// renames run, the folder is synced and the journal removed. A program that
/// dies during the renames leaves the journal, and the next reader completes
/// the renames before it reads anything (FinishInterruptedSave), so the files
/// are never seen half of one generation and half of another. A journal is
/// carried out only on the files its save found and with the bytes it wrote:
/// one put back from a copy after later saves, or beside a temporary file
/// changed since, is refused and touches nothing.
#ifndef CORE_SAVE_JOURNAL_H
#define CORE_SAVE_JOURNAL_H

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lirvo {

/// One rename of a save: the temporary file (flushed, of `Size` bytes) that
/// replaces `Target`; both in one folder.
struct TJournalRename {
  std::filesystem::path Temp;
  std::filesystem::path Target;
  std::uint64_t Size = 0;
};

/// The renames and removals of one save and the journal that guards them.
struct TSaveJournal {
  std::filesystem::path File;                  ///< the journal, beside the targets
  std::vector<TJournalRename> Renames;         ///< in the order they are done
  std::vector<std::filesystem::path> Removals; ///< targets no longer wanted, removed after the renames
};

/// Called before rename `index` (from 0; Renames.size() stands for the end,
/// before the journal goes): a test's way to stop a save at each step.
using TRenameHook = std::function<void(const std::filesystem::path& target, std::size_t index)>;

/// Called once the journal is written and flushed beside its name, before it
/// takes that name: a test's way to stop or fail a save there.
using TJournalHook = std::function<void(const std::filesystem::path& journal)>;

/// Writes the journal (durably), does the renames and removals, syncs the
/// folder and removes the journal. The journal records the checksum of every
/// temporary file (which must be a regular file of its recorded size: EQ6Error
/// naming it otherwise, before anything changes) and what every target and
/// every file to remove is before the first rename. The journal is written
/// beside its name and takes it by one rename, so a file under that name (the
/// journal of a save that did not end) is replaced only by a whole journal. A
/// rename that fails raises EQ6Error naming the file; the journal stays then,
/// so the next reader completes the save.
void RunSaveJournal(const TSaveJournal& journal, const TRenameHook& beforeRename = {},
                    const TJournalHook& beforeJournalInPlace = {});

/// What FinishInterruptedSave did.
enum class TJournalOutcome : std::uint8_t {
  None,        ///< no journal: the last save ended
  Completed,   ///< the renames still due were done
  Refused,     ///< the journal is not one a save of these files wrote, or cannot be carried out
               ///< as it stands (a name that is no file of the save, a temporary file missing,
               ///< cut short, not holding the bytes the save wrote or not a whole file of its
               ///< part, a target or file to remove that changed since the save, a journal of
               ///< an earlier version that recorded no checksums, no journal at all under its
               ///< name): nothing was touched, the journal stays
  Unfinished,  ///< the folder cannot be written (read-only media): nothing was touched
};

/// What a journal of a save may do. A save of several files writes only
/// these: a rename puts a temporary file that the save made for its target
/// (".<target>.XXXXXX", see OpenTempBeside), holding the bytes the journal
/// recorded and whole by `IsWholeFile`, onto one of `Targets`; a removal
/// removes one of `Removals`.
struct TJournalRules {
  std::vector<std::filesystem::path> Targets;
  std::vector<std::filesystem::path> Removals;
  /// A removal may also remove a file of the temporary form made for one of
  /// `Targets`, holding still what the journal recorded of it: one that a
  /// save which did not end left, and that the save writing the journal
  /// kept elsewhere before its journal took over.
  bool RemovesTemporaryFiles = false;
  /// True when `temp` holds a whole file of the kind `target` is; empty: every
  /// regular file of the recorded size is.
  std::function<bool(const std::filesystem::path& temp, const std::filesystem::path& target)> IsWholeFile;
};

/// Looks for the journal `journal` of an interrupted save and completes it
/// when it is one that a save under `rules` wrote and the files are as that
/// save left them: the renames done come first, each target holding the
/// bytes its save wrote and its temporary file gone; every rename still due
/// has its whole temporary file with the bytes as written and its target as
/// the save found it (or holding those bytes); every file to remove is gone
/// or as the save found it. Anything else is Refused and nothing is touched
/// (see TJournalOutcome). A file under the journal's name that is no
/// journal (a link, a FIFO, a folder, far too large, garbage) is refused
/// alike. For Refused and Unfinished, `notice` (when given) receives a
/// message that names the journal and the cause. Raises EFileAccessError
/// naming the file when a rename or removal fails.
TJournalOutcome FinishInterruptedSave(const std::filesystem::path& journal, const TJournalRules& rules,
                                      std::string* notice = nullptr);

/// `file` is a temporary file that RunSaveJournal made for the journal
/// `journal` of a save under `rules` and never put in place (the program
/// died before), and nothing but that: of the temporary form made for the
/// journal (OpenTempBeside), a regular file holding no more than the
/// beginning of a journal's head, or, byte for byte, the journal such a
/// save writes for the files as they lie now. Nothing needs it: what it
/// holds, the files beside tell again.
bool IsJournalLeftBeside(const std::filesystem::path& file, const std::filesystem::path& journal,
                         const TJournalRules& rules);

/// Syncs the folder's entries to disk (renames and removals in it); false
/// when it cannot.
bool SyncFolder(const std::filesystem::path& folder);

}  // namespace lirvo

#endif
