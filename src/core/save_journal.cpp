#include "core/save_journal.h"

#include "core/errors.h"
#include "core/file_state.h"
#include "core/translate.h"
#include "core/safe_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace lirvo {

namespace fs = std::filesystem;

namespace {

/// A journal lists, for every rename, the checksum of the temporary file as
/// the save wrote it and what the target was when the save began; for every
/// removal what the file was. Journals of earlier versions (head "... 1")
/// listed names and sizes only.
constexpr std::string_view kJournalHead = "Lirvo save journal 2\n";
constexpr std::string_view kSizesOnlyJournalHead = "Lirvo save journal 1\n";
/// A journal lists a dozen names: anything larger is none of ours.
constexpr std::uint64_t kMaxJournalSize = std::uint64_t{1} << 20;
/// A checksum in a journal: 16 hexadecimal digits.
constexpr std::size_t kSumDigits = 16;

/// What the save found at a target (or a file it removes) is there still.
/// Something that was neither nothing nor a file cannot be vouched for.
bool IsAsFound(const TFileState& found, const TFileState& now) {
  return found.Kind != TFileState::TKind::Other && found == now;
}

/// One rename of a journal as it records it.
struct TRecordedRename {
  fs::path Temp, Target;
  TFileState Written;  ///< the temporary file as the save wrote it
  TFileState Found;    ///< the target when the save began
};
/// One removal of a journal as it records it.
struct TRecordedRemoval {
  fs::path File;
  TFileState Found;  ///< the file when the save began
};
/// A journal as it records a save.
struct TJournalRecord {
  std::vector<TRecordedRename> Renames;
  std::vector<TRecordedRemoval> Removals;
};

/// Records the save `journal` is about to carry out: the checksum of each
/// temporary file (flushed, of the size the writer counted) and what each
/// target and each file to remove is now, before the first rename.
TJournalRecord RecordSave(const TSaveJournal& journal) {
  TJournalRecord record;
  for (const TJournalRename& rename : journal.Renames) {
    const TFileState written = ReadFileState(rename.Temp, false);
    if (written.Kind != TFileState::TKind::File || written.Size != rename.Size)
      throw EQ6Error(TrFormatArgs("'%s' ist keine vollständige Datei für '%s'",
                                  {rename.Temp.string(), rename.Target.filename().string()}));
    record.Renames.push_back({rename.Temp, rename.Target, written, ReadFileState(rename.Target, true)});
  }
  for (const fs::path& removal : journal.Removals) record.Removals.push_back({removal, ReadFileState(removal, true)});
  return record;
}

std::string SumText(std::uint64_t sum) {
  char digits[kSumDigits + 1] = {};
  const auto [end, ec] = std::to_chars(digits, digits + kSumDigits, sum, 16);
  (void)ec;  // 16 hexadecimal digits hold every 64-bit value
  const std::string shown(digits, end);
  return std::string(kSumDigits - shown.size(), '0') + shown;
}

/// "<length> <bytes>" pieces: names may hold any character but the slash.
void AppendName(std::string& out, const std::string& name) {
  out += std::to_string(name.size());
  out += ' ';
  out += name;
  out += '\n';
}

/// "W -" nothing, "W ?" something else, "W <size> <checksum>" a file.
void AppendState(std::string& out, const TFileState& state) {
  switch (state.Kind) {
    case TFileState::TKind::None:
      out += "W -\n";
      return;
    case TFileState::TKind::Other:
      out += "W ?\n";
      return;
    case TFileState::TKind::File:
      out += "W " + std::to_string(state.Size) + ' ' + SumText(state.Sum) + '\n';
      return;
  }
}

std::string JournalText(const TJournalRecord& record) {
  std::string text(kJournalHead);
  for (const TRecordedRename& rename : record.Renames) {
    text += "R " + std::to_string(rename.Written.Size) + ' ' + SumText(rename.Written.Sum) + '\n';
    AppendName(text, rename.Temp.filename().string());
    AppendName(text, rename.Target.filename().string());
    AppendState(text, rename.Found);
  }
  for (const TRecordedRemoval& removal : record.Removals) {
    text += "D\n";
    AppendName(text, removal.File.filename().string());
    AppendState(text, removal.Found);
  }
  text += "E\n";
  return text;
}

/// Reads the journal's text back; nullopt when it is not a complete journal.
class TJournalParser {
 public:
  explicit TJournalParser(std::string_view text) : FText(text) {}

  std::optional<TJournalRecord> Parse(const fs::path& file) {
    if (!Take(kJournalHead)) return std::nullopt;
    const fs::path folder = FolderOf(file);
    TJournalRecord record;
    for (;;) {
      if (Take("E\n")) return FPos == FText.size() ? std::optional(record) : std::nullopt;
      if (Take("R ")) {
        auto size = Number(' ');
        auto sum = size ? Sum('\n') : std::nullopt;
        auto temp = sum ? Name() : std::nullopt;
        auto target = temp ? Name() : std::nullopt;
        auto found = target ? State() : std::nullopt;
        if (!found) return std::nullopt;
        record.Renames.push_back(
            {folder / *temp, folder / *target, {TFileState::TKind::File, *size, *sum}, *found});
      } else if (Take("D\n")) {
        auto name = Name();
        auto found = name ? State() : std::nullopt;
        if (!found) return std::nullopt;
        record.Removals.push_back({folder / *name, *found});
      } else {
        return std::nullopt;
      }
    }
  }

 private:
  bool Take(std::string_view piece) {
    if (FText.substr(FPos, piece.size()) != piece) return false;
    FPos += piece.size();
    return true;
  }
  std::optional<std::uint64_t> Number(char end, int base = 10) {
    const std::size_t stop = FText.find(end, FPos);
    if (stop == std::string_view::npos || stop == FPos) return std::nullopt;
    std::uint64_t value = 0;
    const auto [last, ec] = std::from_chars(FText.data() + FPos, FText.data() + stop, value, base);
    if (ec != std::errc() || last != FText.data() + stop) return std::nullopt;
    FPos = stop + 1;
    return value;
  }
  /// Exactly kSumDigits lower-case hexadecimal digits, as SumText writes them.
  std::optional<std::uint64_t> Sum(char end) {
    const std::string_view digits = FText.substr(FPos, kSumDigits);
    const auto isDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    if (digits.size() != kSumDigits || !std::all_of(digits.begin(), digits.end(), isDigit)) return std::nullopt;
    return Number(end, 16);
  }
  std::optional<TFileState> State() {
    if (Take("W -\n")) return TFileState{};
    if (Take("W ?\n")) return kOtherFileState;
    if (!Take("W ")) return std::nullopt;
    auto size = Number(' ');
    auto sum = size ? Sum('\n') : std::nullopt;
    if (!sum) return std::nullopt;
    return TFileState{TFileState::TKind::File, *size, *sum};
  }
  std::optional<std::string> Name() {
    const auto length = Number(' ');
    if (!length || *length == 0 || *length > FText.size() - FPos) return std::nullopt;
    std::string name(FText.substr(FPos, *length));
    FPos += *length;
    if (!Take("\n") || name.find('/') != std::string::npos || name == "." || name == "..") return std::nullopt;
    return name;
  }

  std::string_view FText;
  std::size_t FPos = 0;
};

void Rename(const fs::path& from, const fs::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0)
    throw EFileAccessError(TrFormatArgs("'%s' kann nicht ersetzt werden: %s", {to.string(), std::strerror(errno)}));
}

void Remove(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  if (ec) throw EFileAccessError(TrFormatArgs("'%s' kann nicht entfernt werden: %s", {file.string(), ec.message()}));
}

bool IsGone(const fs::path& file) {
  std::error_code ec;
  return !fs::exists(fs::symlink_status(file, ec));
}

/// The first name of `record` that no save under `rules` writes: a target
/// that is none of the rules', a temporary file that is not of the form made
/// for its target, a removal that is none of the rules'; empty when every
/// name is one of the save's.
std::string ForeignName(const TJournalRecord& record, const TJournalRules& rules) {
  std::set<std::string> targets, removals;
  for (const fs::path& target : rules.Targets) targets.insert(target.filename().string());
  for (const fs::path& removal : rules.Removals) removals.insert(removal.filename().string());
  for (const TRecordedRename& rename : record.Renames) {
    const std::string target = rename.Target.filename().string();
    if (!targets.contains(target)) return target;
    if (!IsTempNameBeside(rename.Temp.filename().string(), target)) return rename.Temp.filename().string();
  }
  for (const TRecordedRemoval& removal : record.Removals) {
    const std::string name = removal.File.filename().string();
    const auto isTempOf = [&name](const std::string& target) { return IsTempNameBeside(name, target); };
    const bool temporary = rules.RemovesTemporaryFiles && std::any_of(targets.begin(), targets.end(), isTempOf);
    if (!removals.contains(name) && !temporary) return name;
  }
  return {};
}

/// Reads the journal `file` without following a link or waiting on a FIFO;
/// the cause (for the notice) when it is no journal of a save.
std::optional<TJournalRecord> ReadJournal(const fs::path& file, std::string& cause) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(file, ec))) {
    cause = Tr("es ist eine symbolische Verknüpfung");
    return std::nullopt;
  }
  std::string text;
  try {
    text = ReadWholeFile(file, kMaxJournalSize);
  } catch (const EFileAccessError& e) {
    cause = e.what();
    return std::nullopt;
  }
  std::optional<TJournalRecord> record = TJournalParser(text).Parse(file);
  if (record) return record;
  // An earlier version's journal cannot tell its save's bytes from others
  // of the same size (a journal and temporary files put back from a copy
  // after later saves): carried out, it could mix two saves.
  if (text.starts_with(kSizesOnlyJournalHead))
    cause = Tr("es stammt von einer früheren Programmversion, die nicht verzeichnete, welche Bytes das Speichern "
               "schrieb");
  else
    cause = Tr("es ist kein vollständiges Speicherprotokoll");
  return std::nullopt;
}

std::string ChangedText(const fs::path& file) {
  return TrFormatArgs("'%s' wurde seit dem Speichern, das das Protokoll verzeichnet, verändert",
                      {file.filename().string()});
}

/// The rename is done: its temporary file gone, its target (a file, no
/// link) holding the bytes the save wrote.
bool IsDone(const TRecordedRename& rename) {
  return IsGone(rename.Temp) && ReadFileState(rename.Target, false) == rename.Written;
}

/// Why `rename` cannot be carried out now; empty when it can: its temporary
/// file holds the bytes the save wrote and is a whole file of its part, and
/// its target is what the save found there (or holds those bytes already).
std::string WhyNotDue(const TRecordedRename& rename, const TJournalRules& rules) {
  const std::string temp = rename.Temp.filename().string();
  const std::string target = rename.Target.filename().string();
  const TFileState tempNow = ReadFileState(rename.Temp, false);
  const TFileState targetNow = ReadFileState(rename.Target, true);
  const bool targetAsFound = IsAsFound(rename.Found, targetNow) || targetNow == rename.Written;
  // A temporary file gone from beside a target that changed: the target is the cause.
  if (tempNow.Kind == TFileState::TKind::None && !targetAsFound) return ChangedText(rename.Target);
  if (tempNow.Kind != TFileState::TKind::File || tempNow.Size != rename.Written.Size)
    return TrFormatArgs("'%s' ist keine vollständige Datei für '%s'", {temp, target});
  if (tempNow != rename.Written)
    return TrFormatArgs("'%s' hält nicht die Bytes, die das Speichern für '%s' schrieb", {temp, target});
  if (!targetAsFound) return ChangedText(rename.Target);
  if (rules.IsWholeFile && !rules.IsWholeFile(rename.Temp, rename.Target))
    return TrFormatArgs("'%s' ist keine vollständige Datei für '%s'", {temp, target});
  return {};
}

/// How many renames of `record` were done: they come first (see IsDone).
/// Sets `cause` when anything after them cannot be carried out (see
/// WhyNotDue; a file to remove that is neither gone nor what the save
/// found): then nothing of the journal may be done.
std::size_t RenamesDone(const TJournalRecord& record, const TJournalRules& rules, std::string& cause) {
  std::size_t done = 0;
  while (done < record.Renames.size() && IsDone(record.Renames[done])) ++done;
  for (std::size_t i = done; i < record.Renames.size() && cause.empty(); ++i)
    cause = WhyNotDue(record.Renames[i], rules);
  for (std::size_t i = 0; i < record.Removals.size() && cause.empty(); ++i) {
    const TRecordedRemoval& removal = record.Removals[i];
    if (!IsGone(removal.File) && !IsAsFound(removal.Found, ReadFileState(removal.File, true)))
      cause = ChangedText(removal.File);
  }
  return done;
}

void FinishRemovals(const std::vector<fs::path>& removals, const fs::path& folder) {
  for (const fs::path& removal : removals) Remove(removal);
  SyncFolder(folder);
}

}  // namespace

bool IsJournalLeftBeside(const fs::path& file, const fs::path& journal, const TJournalRules& rules) {
  if (!IsTempNameBeside(file.filename().string(), journal.filename().string())) return false;
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return false;
  std::string text;
  try {
    text = ReadWholeFile(file, kMaxJournalSize);
  } catch (const EFileAccessError&) {
    return false;
  }
  // Stopped before its text was written: at most the head every journal begins with.
  if (text.size() <= kJournalHead.size() && kJournalHead.starts_with(text)) return true;
  // Written whole: it must be, byte for byte, the journal a save under
  // `rules` writes for the files as they lie now (every temporary file with
  // the bytes it records, every target and file to remove as it found them).
  // A user's file of the same name, or a journal of other files or of an
  // earlier state of these, holds something the files beside do not: it stays.
  const std::optional<TJournalRecord> record = TJournalParser(text).Parse(journal);
  if (!record || JournalText(*record) != text || !ForeignName(*record, rules).empty()) return false;
  for (const TRecordedRename& rename : record->Renames)
    if (ReadFileState(rename.Temp, false) != rename.Written ||
        !IsAsFound(rename.Found, ReadFileState(rename.Target, true)))
      return false;
  for (const TRecordedRemoval& removal : record->Removals)
    if (!IsAsFound(removal.Found, ReadFileState(removal.File, true))) return false;
  return true;
}

bool SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

void RunSaveJournal(const TSaveJournal& journal, const TRenameHook& beforeRename,
                    const TJournalHook& beforeJournalInPlace) {
  const fs::path folder = FolderOf(journal.File);
  // The journal is in place, durably, before the first target changes; it
  // ties each rename to the bytes written and to the target they replace.
  TAtomicFile file(journal.File);
  file.Write(JournalText(RecordSave(journal)));
  file.Flush();
  if (beforeJournalInPlace) beforeJournalInPlace(journal.File);
  file.Commit();
  SyncFolder(folder);
  for (std::size_t i = 0; i < journal.Renames.size(); ++i) {
    const TJournalRename& rename = journal.Renames[i];
    if (beforeRename) beforeRename(rename.Target, i);
    Rename(rename.Temp, rename.Target);
  }
  FinishRemovals(journal.Removals, folder);
  if (beforeRename) beforeRename(journal.File, journal.Renames.size());
  Remove(journal.File);
  SyncFolder(folder);
}

TJournalOutcome FinishInterruptedSave(const fs::path& file, const TJournalRules& rules, std::string* notice) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) return TJournalOutcome::None;
  // A journal travels with the folder (an archive, a shared folder) and a
  // file of its name may be anything: it is carried out only when it is one
  // a save of these files wrote and can be completed as it stands.
  const auto refuse = [&](const std::string& cause) {
    if (notice) *notice = TrFormatArgs("Das Speicherprotokoll '%s' wird nicht ausgeführt: %s.", {file.string(), cause});
    return TJournalOutcome::Refused;
  };
  std::string cause;
  const std::optional<TJournalRecord> journal = ReadJournal(file, cause);
  if (!journal) return refuse(cause);
  if (const std::string foreign = ForeignName(*journal, rules); !foreign.empty()) {
    if (notice)
      *notice = TrFormatArgs(
          "Das Speicherprotokoll '%s' wird nicht ausgeführt: es nennt '%s', keine Datei dieses Projekts.",
          {file.string(), foreign});
    return TJournalOutcome::Refused;
  }
  const std::size_t done = RenamesDone(*journal, rules, cause);
  if (!cause.empty()) return refuse(cause);
  const fs::path folder = FolderOf(file);
  // On read-only media nothing can be completed: the files are read as they are.
  if (::access(folder.c_str(), W_OK) != 0) {
    if (notice)
      *notice = TrFormatArgs(
          "Das unterbrochene Speichern, das '%s' verzeichnet, kann nicht abgeschlossen werden (%s); das Projekt "
          "wird gelesen, wie seine Dateien sind.",
          {file.string(), std::strerror(errno)});
    return TJournalOutcome::Unfinished;
  }
  for (std::size_t i = done; i < journal->Renames.size(); ++i)
    Rename(journal->Renames[i].Temp, journal->Renames[i].Target);
  std::vector<fs::path> removals;
  for (const TRecordedRemoval& removal : journal->Removals) removals.push_back(removal.File);
  FinishRemovals(removals, folder);
  Remove(file);
  SyncFolder(folder);
  return TJournalOutcome::Completed;
}

}  // namespace lirvo
