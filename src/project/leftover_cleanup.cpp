#include "project/leftover_cleanup.h"

#include "core/errors.h"
#include "core/file_extensions.h"
#include "core/file_state.h"
#include "core/safe_file.h"
#include "core/save_journal.h"
#include "core/translate.h"
#include "project/project_io.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace lirvo {

namespace fs = std::filesystem;

namespace {

/// What the name of a folder of leftovers adds to the project's name.
constexpr const char* kSetAsideSuffix = ".unfinished-save";

/// Nothing lies under the name, not even a link.
bool IsGone(const fs::path& file) {
  std::error_code ec;
  return !fs::exists(fs::symlink_status(file, ec));
}

/// The cause the system gave for the failure `error` (errno), or that it gave none.
std::string SystemCause(int error) {
  return error != 0 ? std::string(std::strerror(error)) : Tr("das System nennt keinen Grund");
}

std::string CannotMakeFolderText(const fs::path& folder, int error) {
  return TrFormatArgs("Der Ordner '%s' kann nicht angelegt werden: %s", {folder.string(), SystemCause(error)});
}

/// The hidden name a folder of leftovers of the project `base` has while it
/// is filled: ".<name>.unfinished-save." and six letters or digits.
std::string SetAsideFolderStem(const std::string& base) {
  return fs::path(base).filename().string() + kSetAsideSuffix;
}

/// Keeps `file` under its own name in `folder`: a second link to the very
/// file, or where the file system has no such links a copy with its bytes,
/// permissions and last-write time (EFileAccessError naming both and the
/// cause otherwise).
void KeepIn(const fs::path& file, const fs::path& folder) {
  const fs::path kept = folder / file.filename();
  if (::link(file.c_str(), kept.c_str()) == 0) return;
  const int linkError = errno;
  const auto failed = [&](const std::string& cause) {
    return EFileAccessError(TrFormatArgs("Die Datei '%s' kann nicht in den Ordner '%s' übernommen werden: %s",
                                         {file.string(), folder.string(), cause}));
  };
  if (linkError != EXDEV && linkError != EPERM && linkError != EOPNOTSUPP && linkError != EMLINK &&
      linkError != ENOSYS)
    throw failed(SystemCause(linkError));
  try {
    TCopyBeside copy(file, kept);
    copy.PutInPlace();
  } catch (const EFileAccessError& e) {
    throw failed(CauseForUser(e));
  }
}

/// `name` is one a folder of leftovers of the project `base` has: the hidden
/// name while it is filled, or a name SetAsideFolderName gives.
bool IsSetAsideFolderName(const std::string& name, const std::string& base) {
  const std::string stem = SetAsideFolderStem(base);
  if (name == stem || IsTempNameBeside(name, stem)) return true;
  const std::string numbered = stem + "-";
  return name.size() > numbered.size() && name.starts_with(numbered) &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(numbered.size()), name.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

/// The folder `folder` of leftovers of the project `base` keeps nothing that
/// is not beside the project still, nor anything of anybody else: every
/// entry is a regular file under the name of a leftover (the journal, a
/// temporary file of a part) with the bytes of the file of that name beside
/// the project, or a copy of one that was under way. A save stopped before
/// its own journal took over leaves such a folder: under its hidden name
/// while it was filled; under its final name once filled, and then no
/// journal that would remove those files may lie beside the project (the
/// journal's name holds the journal the folder keeps, or, when it keeps
/// none, nothing), and an empty one is a user's own.
bool IsRedundantSetAside(const fs::path& folder, const std::string& base, const std::vector<fs::path>& savedParts) {
  const fs::path beside = FolderOf(base);
  const fs::path journal = base + kSaveJournalExt;
  std::vector<std::string> partNames;
  for (const fs::path& part : savedParts) partNames.push_back(part.filename().string());
  const auto isLeftoverName = [&](const std::string& name) {
    return name == journal.filename().string() ||
           std::any_of(partNames.begin(), partNames.end(),
                       [&](const std::string& part) { return IsTempNameBeside(name, part); });
  };
  bool keepsJournal = false;
  std::size_t entries = 0;
  std::error_code ec;
  for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
    ++entries;
    const std::string name = entry->path().filename().string();
    if (!fs::is_regular_file(entry->symlink_status(ec))) return false;
    if (isLeftoverName(name)) {
      const TFileState kept = ReadFileState(entry->path(), false);
      if (kept.Kind != TFileState::TKind::File || kept != ReadFileState(beside / name, false)) return false;
      keepsJournal = keepsJournal || name == journal.filename().string();
      continue;
    }
    // The copy of a leftover (where the file system links no files) stopped
    // half-way: ".<leftover>." and six letters or digits.
    const std::string copied = name.size() > 8 ? name.substr(1, name.size() - 8) : std::string();
    if (!isLeftoverName(copied) || !IsTempNameBeside(name, copied) || IsGone(beside / copied)) return false;
  }
  if (ec) return false;
  // Filled, the folder took its final name before the save's journal was written.
  if (IsTempNameBeside(folder.filename().string(), SetAsideFolderStem(base))) return true;
  return entries > 0 && (keepsJournal || IsGone(journal));
}

}  // namespace

std::string CauseForUser(const std::exception& e) {
  const std::string_view text = e.what();
  constexpr std::string_view kInternalPrefix = "Q6: ";
  return std::string(text.starts_with(kInternalPrefix) ? text.substr(kInternalPrefix.size()) : text);
}

fs::path SetAsideFolderName(const std::string& base) {
  const fs::path first = base + kSetAsideSuffix;
  fs::path folder = first;
  for (int n = 2; !IsGone(folder); ++n) folder = first.string() + "-" + std::to_string(n);
  return folder;
}

TSetAside::TSetAside(const TLeftovers& left, const std::string& base, IPartWriteObserver* observer) {
  const fs::path folder = FolderOf(base);
  std::string pattern = (folder / ("." + SetAsideFolderStem(base) + ".XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw EFileAccessError(CannotMakeFolderText(SetAsideFolderName(base), errno));
  FFolder.Path = pattern;
  std::size_t step = 0;
  for (const fs::path& file : left.Files) {
    if (observer) observer->BeforeSetAsideStep(file, step++);
    KeepIn(file, FFolder.Path);
  }
  SyncFolder(FFolder.Path);
  const fs::path named = SetAsideFolderName(base);
  if (observer) observer->BeforeSetAsideStep(named, step);
  if (std::rename(FFolder.Path.c_str(), named.c_str()) != 0) throw EFileAccessError(CannotMakeFolderText(named, errno));
  FFolder.Path = named;
  SyncFolder(folder);
}

TSetAside::TFolder::~TFolder() {
  if (Kept || Path.empty()) return;
  std::error_code ec;
  fs::remove_all(Path, ec);
  SyncFolder(FolderOf(Path));
}

void RemoveWhatStoppedSavesLeft(const std::string& base, const std::vector<fs::path>& savedParts) {
  const fs::path folder = FolderOf(base);
  const fs::path journal = base + kSaveJournalExt;
  std::vector<fs::path> files, folders;
  std::error_code ec;
  for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
    const fs::path path = entry->path();
    std::error_code kind;
    if (IsJournalLeftBeside(path, journal)) files.push_back(path);
    else if (fs::is_directory(entry->symlink_status(kind)) && IsSetAsideFolderName(path.filename().string(), base))
      folders.push_back(path);
  }
  bool removed = false;
  for (const fs::path& file : files) removed = fs::remove(file, ec) || removed;
  for (const fs::path& aside : folders)
    if (IsRedundantSetAside(aside, base, savedParts)) removed = fs::remove_all(aside, ec) > 0 || removed;
  if (removed) SyncFolder(folder);
}

void RemoveLeftBackupCopies(const std::string& base, const std::vector<fs::path>& backups) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(FolderOf(base), ec)) {
    const std::string name = entry.path().filename().string();
    const bool left = std::any_of(backups.begin(), backups.end(), [&name](const fs::path& backup) {
      return IsTempNameBeside(name, backup.filename().string());
    });
    std::error_code kind;
    if (left && entry.symlink_status(kind).type() == fs::file_type::regular) fs::remove(entry.path(), kind);
  }
}

}  // namespace lirvo
