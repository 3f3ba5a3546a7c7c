#include "core/save_journal.h"

#include "core/errors.h"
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

#include <fcntl.h>
#include <unistd.h>

namespace lirvo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kJournalHead = "Lirvo save journal 1\n";
/// A journal lists a dozen names: anything larger is none of ours.
constexpr std::uint64_t kMaxJournalSize = std::uint64_t{1} << 20;
/// The random part of a temporary file's name (mkstemp's six characters).
constexpr std::size_t kTempSuffixLength = 6;

/// `name` is the name of a temporary file that OpenTempBeside makes for
/// `target`: ".<target>." and six letters or digits.
bool IsTempNameOf(const std::string& name, const std::string& target) {
  const std::string prefix = "." + target + ".";
  if (name.size() != prefix.size() + kTempSuffixLength || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

fs::path FolderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

/// "<length> <bytes>" pieces: names may hold any character but the slash.
void AppendName(std::string& out, const std::string& name) {
  out += std::to_string(name.size());
  out += ' ';
  out += name;
  out += '\n';
}

std::string JournalText(const TSaveJournal& journal) {
  std::string text(kJournalHead);
  for (const TJournalRename& rename : journal.Renames) {
    text += "R " + std::to_string(rename.Size) + '\n';
    AppendName(text, rename.Temp.filename().string());
    AppendName(text, rename.Target.filename().string());
  }
  for (const fs::path& removal : journal.Removals) {
    text += "D\n";
    AppendName(text, removal.filename().string());
  }
  text += "E\n";
  return text;
}

/// Reads the journal's text back; nullopt when it is not a complete journal.
class TJournalParser {
 public:
  explicit TJournalParser(std::string_view text) : FText(text) {}

  std::optional<TSaveJournal> Parse(const fs::path& file) {
    if (!Take(kJournalHead)) return std::nullopt;
    const fs::path folder = FolderOf(file);
    TSaveJournal journal;
    journal.File = file;
    for (;;) {
      if (Take("E\n")) return FPos == FText.size() ? std::optional(journal) : std::nullopt;
      if (Take("R ")) {
        TJournalRename rename;
        auto size = Number('\n');
        auto temp = Name();
        auto target = size ? Name() : std::nullopt;
        if (!size || !temp || !target) return std::nullopt;
        rename.Size = *size;
        rename.Temp = folder / *temp;
        rename.Target = folder / *target;
        journal.Renames.push_back(std::move(rename));
      } else if (Take("D\n")) {
        auto target = Name();
        if (!target) return std::nullopt;
        journal.Removals.push_back(folder / *target);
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
  std::optional<std::uint64_t> Number(char end) {
    const std::size_t stop = FText.find(end, FPos);
    if (stop == std::string_view::npos) return std::nullopt;
    std::uint64_t value = 0;
    const auto [last, ec] = std::from_chars(FText.data() + FPos, FText.data() + stop, value);
    if (ec != std::errc() || last != FText.data() + stop) return std::nullopt;
    FPos = stop + 1;
    return value;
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

/// A regular file (no link) of `size` bytes.
bool IsFileOfSize(const fs::path& file, std::uint64_t size) {
  std::error_code ec;
  const auto status = fs::symlink_status(file, ec);
  if (ec || !fs::is_regular_file(status)) return false;
  const auto actual = fs::file_size(file, ec);
  return !ec && actual == size;
}

bool IsGone(const fs::path& file) {
  std::error_code ec;
  return !fs::exists(fs::symlink_status(file, ec));
}

/// The first name of `journal` that no save under `rules` writes: a target
/// that is none of the rules', a temporary file that is not of the form made
/// for its target, a removal that is none of the rules'; empty when every
/// name is one of the save's.
std::string ForeignName(const TSaveJournal& journal, const TJournalRules& rules) {
  std::set<std::string> targets, removals;
  for (const fs::path& target : rules.Targets) targets.insert(target.filename().string());
  for (const fs::path& removal : rules.Removals) removals.insert(removal.filename().string());
  for (const TJournalRename& rename : journal.Renames) {
    const std::string target = rename.Target.filename().string();
    if (!targets.contains(target)) return target;
    if (!IsTempNameOf(rename.Temp.filename().string(), target)) return rename.Temp.filename().string();
  }
  for (const fs::path& removal : journal.Removals)
    if (!removals.contains(removal.filename().string())) return removal.filename().string();
  return {};
}

/// Reads the journal `file` without following a link or waiting on a FIFO;
/// the cause (for the notice) when it is no journal of a save.
std::optional<TSaveJournal> ReadJournal(const fs::path& file, std::string& cause) {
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
  std::optional<TSaveJournal> journal = TJournalParser(text).Parse(file);
  if (!journal) cause = Tr("es ist kein vollständiges Speicherprotokoll");
  return journal;
}

/// How many renames of `journal` were done: they come first, their
/// temporary file gone and their target of the recorded size. Sets `cause`
/// when a rename after them cannot be done (its temporary file is not there
/// whole): then nothing of the journal may be done.
std::size_t RenamesDone(const TSaveJournal& journal, const TJournalRules& rules, std::string& cause) {
  std::size_t done = 0;
  while (done < journal.Renames.size() && IsGone(journal.Renames[done].Temp) &&
         IsFileOfSize(journal.Renames[done].Target, journal.Renames[done].Size))
    ++done;
  for (std::size_t i = done; i < journal.Renames.size(); ++i) {
    const TJournalRename& rename = journal.Renames[i];
    const bool whole = IsFileOfSize(rename.Temp, rename.Size) &&
                       (!rules.IsWholeFile || rules.IsWholeFile(rename.Temp, rename.Target));
    if (whole) continue;
    cause = TrFormatArgs("'%s' ist keine vollständige Datei für '%s'",
                         {rename.Temp.filename().string(), rename.Target.filename().string()});
    break;
  }
  return done;
}

void FinishRemovals(const TSaveJournal& journal) {
  for (const fs::path& removal : journal.Removals) Remove(removal);
  SyncFolder(FolderOf(journal.File));
}

}  // namespace

bool SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

void RunSaveJournal(const TSaveJournal& journal, const TRenameHook& beforeRename) {
  const fs::path folder = FolderOf(journal.File);
  // The journal is in place, durably, before the first target changes.
  WriteFileAtomically(journal.File, JournalText(journal));
  SyncFolder(folder);
  for (std::size_t i = 0; i < journal.Renames.size(); ++i) {
    const TJournalRename& rename = journal.Renames[i];
    if (beforeRename) beforeRename(rename.Target, i);
    Rename(rename.Temp, rename.Target);
  }
  FinishRemovals(journal);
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
    if (notice) *notice = TrFormatArgs("Das Speicherprotokoll '%s' wird nicht ausgeführt: %s", {file.string(), cause});
    return TJournalOutcome::Refused;
  };
  std::string cause;
  const std::optional<TSaveJournal> journal = ReadJournal(file, cause);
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
  FinishRemovals(*journal);
  Remove(file);
  SyncFolder(folder);
  return TJournalOutcome::Completed;
}

}  // namespace lirvo
