#include "project/leftover_cleanup.h"

#include "core/errors.h"
#include "core/file_extensions.h"
#include "core/safe_file.h"
#include "core/save_journal.h"
#include "core/translate.h"
#include "project/project_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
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

/// Tries `make` on new hidden names ".<stem>." and six letters or digits in
/// `folder` until it succeeds (answers the name) or fails for another cause
/// than the name being taken (nullopt, errno set).
template <typename F>
std::optional<fs::path> OnHiddenName(const fs::path& folder, const std::string& stem, F&& make) {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "." + stem + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    const fs::path made = folder / name;
    if (make(made)) return made;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

/// Makes a new hidden folder ".<stem>." and six letters or digits in
/// `folder`, as the user would make a folder (what the umask allows), so
/// that whoever may read the project may read what the program later tells
/// them to look at there; EFileAccessError naming `shown` otherwise.
fs::path MakeHiddenFolder(const fs::path& folder, const std::string& stem, const fs::path& shown) {
  const std::optional<fs::path> made =
      OnHiddenName(folder, stem, [](const fs::path& name) { return ::mkdir(name.c_str(), 0777) == 0; });
  if (!made) {
    const int error = errno;
    throw EFileAccessError(CannotMakeFolderText(shown, error));
  }
  return *made;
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

// ---- Is it ours -------------------------------------------------------------------------------

/// A file opened to be read without following a link or waiting on a FIFO;
/// closed when it goes. Open() is false for anything but a regular file.
class TReadOnly {
 public:
  TReadOnly(const fs::path& file, bool followLink)
      : FFd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW))) {
    struct stat status {};
    if (FFd >= 0 && (::fstat(FFd, &status) != 0 || !S_ISREG(status.st_mode))) Close();
    if (FFd >= 0) FIdentity = {status.st_dev, status.st_ino};
  }
  ~TReadOnly() { Close(); }
  TReadOnly(const TReadOnly&) = delete;
  TReadOnly& operator=(const TReadOnly&) = delete;
  bool Open() const { return FFd >= 0; }
  /// Device and inode: two names with the same are links of one file.
  std::pair<dev_t, ino_t> Identity() const { return FIdentity; }
  /// Up to `size` bytes into `buffer`; 0 at the end, -1 on an error.
  ssize_t Read(char* buffer, std::size_t size) {
    ssize_t got;
    do got = ::read(FFd, buffer, size);
    while (got < 0 && errno == EINTR);
    return got;
  }

 private:
  void Close() {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
  }
  int FFd;
  std::pair<dev_t, ino_t> FIdentity{};
};

/// How the bytes of `copy` stand to those of `source`.
enum class TCopyOf : std::uint8_t {
  Other,   ///< something else, or no regular file, or unreadable
  Part,    ///< the first bytes of `source`, not all of them: a copy stopped half-way
  Whole,   ///< all of its bytes
  Itself,  ///< the very file, under a second name (a link)
};

/// What the regular file `copy` (not a link) holds of the regular file
/// `source` (links followed).
TCopyOf CopyOf(const fs::path& copy, const fs::path& source) {
  TReadOnly left(copy, false), original(source, true);
  if (!left.Open() || !original.Open()) return TCopyOf::Other;
  constexpr std::size_t kChunk = 64 * 1024;
  std::vector<char> mine(kChunk), theirs(kChunk);
  for (;;) {
    const ssize_t got = left.Read(mine.data(), kChunk);
    if (got < 0) return TCopyOf::Other;
    if (got == 0) break;
    // The source's bytes at the same place, however many reads they take.
    std::size_t have = 0;
    while (have < static_cast<std::size_t>(got)) {
      const ssize_t more = original.Read(theirs.data() + have, static_cast<std::size_t>(got) - have);
      if (more <= 0) return TCopyOf::Other;
      have += static_cast<std::size_t>(more);
    }
    if (!std::equal(mine.begin(), mine.begin() + got, theirs.begin())) return TCopyOf::Other;
  }
  char past = 0;
  const ssize_t rest = original.Read(&past, 1);
  if (rest < 0) return TCopyOf::Other;
  if (rest > 0) return TCopyOf::Part;
  return left.Identity() == original.Identity() ? TCopyOf::Itself : TCopyOf::Whole;
}

/// The leftovers a save of the project `base` sets aside: its journal, and
/// the temporary files of the form a save makes for the files in `rules`.
class TLeftoverNames {
 public:
  TLeftoverNames(const std::string& base, const TJournalRules& rules)
      : FJournal(fs::path(base + kSaveJournalExt).filename().string()) {
    for (const fs::path& part : rules.Targets) FParts.push_back(part.filename().string());
  }
  const std::string& Journal() const { return FJournal; }
  bool Contains(const std::string& name) const {
    return name == FJournal || std::any_of(FParts.begin(), FParts.end(), [&](const std::string& part) {
             return IsTempNameBeside(name, part);
           });
  }
  /// The leftover whose copy under way `name` is (".<leftover>." and six
  /// letters or digits); empty when it is none.
  std::string CopyUnderWay(const std::string& name) const {
    const std::string copied = name.size() > 8 ? name.substr(1, name.size() - 8) : std::string();
    return Contains(copied) && IsTempNameBeside(name, copied) ? copied : std::string();
  }

 private:
  std::string FJournal;
  std::vector<std::string> FParts;
};

/// The entries of the folder `folder` of leftovers of the project `base`
/// when every one is provably what the program put there and each holds
/// nothing that is not beside the project still, and when the program named
/// the folder to nobody; nullopt otherwise (the folder and all it holds stay).
/// A save stopped before its own journal took over leaves such a folder:
/// - under its hidden name while it was filled (never named): each entry
///   holds the bytes of the leftover of its name beside the project, or the
///   first of them (a copy under way, where the file system links no files);
/// - under its final name once filled: each entry is a second link of the
///   leftover of its name beside the project (a copy the user put back is
///   another file, and the folder stays), and no journal lies beside the
///   project but the one the folder keeps; a journal that took over from the
///   folder's save has named it to the user. An empty one is a user's own.
/// A failed save that removes its own folder, stopped half-way, leaves such
/// a folder with fewer entries (the journal goes last).
std::optional<std::vector<fs::path>> OwnSetAsideEntries(const fs::path& folder, const std::string& base,
                                                        const TLeftoverNames& names) {
  const fs::path beside = FolderOf(base);
  const bool hidden = IsTempNameBeside(folder.filename().string(), SetAsideFolderStem(base));
  std::vector<fs::path> entries;
  bool keepsJournal = false;
  std::error_code ec;
  for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
    const std::string name = entry->path().filename().string();
    const TCopyOf kept = names.Contains(name) ? CopyOf(entry->path(), beside / name) : TCopyOf::Other;
    const bool own = hidden ? kept == TCopyOf::Whole || kept == TCopyOf::Itself ||
                                  (!names.CopyUnderWay(name).empty() &&
                                   CopyOf(entry->path(), beside / names.CopyUnderWay(name)) != TCopyOf::Other)
                            : kept == TCopyOf::Itself;
    if (!own) return std::nullopt;
    keepsJournal = keepsJournal || name == names.Journal();
    entries.push_back(entry->path());
  }
  if (ec) return std::nullopt;
  if (hidden) return entries;
  if (entries.empty() || !(keepsJournal || IsGone(beside / names.Journal()))) return std::nullopt;
  return entries;
}

/// Tells `observer` of each removal in turn.
class TRemovalSteps {
 public:
  explicit TRemovalSteps(IPartWriteObserver* observer) : FObserver(observer) {}
  void Next(const fs::path& file) {
    if (FObserver) FObserver->BeforeLeftoverRemoval(file, FStep);
    ++FStep;
  }

 private:
  IPartWriteObserver* FObserver;
  std::size_t FStep = 0;
};

/// Removes `entries` of the folder `folder` of leftovers of the project
/// whose folders of leftovers have the stem `stem`, the journal among them
/// last, then the folder when that left it empty (a file put there
/// meanwhile keeps it). A folder under its final name first takes a hidden
/// one: stopped half-way, what is left is never an empty folder under that
/// name, which would be taken for the user's. True when anything went.
bool RemoveFolderOf(const fs::path& folder, std::vector<fs::path> entries, const std::string& journalName,
                    const std::string& stem, TRemovalSteps& steps) {
  std::stable_partition(entries.begin(), entries.end(),
                        [&](const fs::path& entry) { return entry.filename() != journalName; });
  fs::path at = folder;
  bool removed = false;
  if (!IsTempNameBeside(folder.filename().string(), stem)) {
    steps.Next(folder);
    const std::optional<fs::path> hidden = OnHiddenName(FolderOf(folder), stem, [&](const fs::path& name) {
      return ::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0;
    });
    if (hidden) {
      at = *hidden;
      removed = true;
    }
  }
  std::error_code ec;
  for (const fs::path& entry : entries) {
    steps.Next(at / entry.filename());
    removed = fs::remove(at / entry.filename(), ec) || removed;
  }
  steps.Next(at);
  return fs::remove(at, ec) || removed;
}

}  // namespace

std::string CauseForUser(const std::exception& e) {
  const std::string_view text = e.what();
  constexpr std::string_view kInternalPrefix = "Q6: ";
  return std::string(text.starts_with(kInternalPrefix) ? text.substr(kInternalPrefix.size()) : text);
}

bool IsSetAsideFolderName(const std::string& name, const std::string& base) {
  const std::string stem = SetAsideFolderStem(base);
  if (name == stem || IsTempNameBeside(name, stem)) return true;
  const std::string numbered = stem + "-";
  return name.size() > numbered.size() && name.starts_with(numbered) &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(numbered.size()), name.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

fs::path SetAsideFolderName(const std::string& base) {
  const fs::path first = base + kSetAsideSuffix;
  fs::path folder = first;
  for (int n = 2; !IsGone(folder); ++n) folder = first.string() + "-" + std::to_string(n);
  return folder;
}

TSetAside::TSetAside(const TLeftovers& left, const std::string& base, IPartWriteObserver* observer) {
  const fs::path folder = FolderOf(base);
  FFolder.Path = MakeHiddenFolder(folder, SetAsideFolderStem(base), SetAsideFolderName(base));
  FFolder.Journal = fs::path(base + kSaveJournalExt).filename();
  FFolder.Observer = observer;
  FFolder.Stem = SetAsideFolderStem(base);
  std::size_t step = 0;
  for (const fs::path& file : left.Files) {
    if (observer) observer->BeforeSetAsideStep(file, step++);
    KeepIn(file, FFolder.Path);
  }
  SyncFolder(FFolder.Path);
  const fs::path named = SetAsideFolderName(base);
  if (observer) observer->BeforeSetAsideStep(named, step);
  if (std::rename(FFolder.Path.c_str(), named.c_str()) != 0) {
    const int error = errno;
    throw EFileAccessError(CannotMakeFolderText(named, error));
  }
  FFolder.Path = named;
  SyncFolder(folder);
}

TSetAside::TFolder::~TFolder() {
  if (Kept || Path.empty()) return;
  // The journal goes last: stopped half-way, the folder still tells by it
  // that it is of no use, and the next load finishes the removal.
  std::vector<fs::path> entries;
  std::error_code ec;
  for (fs::directory_iterator entry(Path, ec), end; !ec && entry != end; entry.increment(ec))
    entries.push_back(entry->path());
  TRemovalSteps steps(Observer);
  RemoveFolderOf(Path, std::move(entries), Journal.string(), Stem, steps);
  SyncFolder(FolderOf(Path));
}

void RemoveWhatStoppedSavesLeft(const std::string& base, const TJournalRules& rules, IPartWriteObserver* observer) {
  const fs::path folder = FolderOf(base);
  const fs::path journal = base + kSaveJournalExt;
  const TLeftoverNames names(base, rules);
  std::vector<fs::path> files, folders;
  std::error_code ec;
  for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
    const fs::path path = entry->path();
    std::error_code kind;
    if (IsJournalLeftBeside(path, journal, rules)) files.push_back(path);
    else if (fs::is_directory(entry->symlink_status(kind)) && IsSetAsideFolderName(path.filename().string(), base))
      folders.push_back(path);
  }
  TRemovalSteps steps(observer);
  bool removed = false;
  for (const fs::path& file : files) {
    steps.Next(file);
    removed = fs::remove(file, ec) || removed;
  }
  for (const fs::path& aside : folders)
    if (const auto entries = OwnSetAsideEntries(aside, base, names))
      removed = RemoveFolderOf(aside, *entries, names.Journal(), SetAsideFolderStem(base), steps) || removed;
  if (removed) SyncFolder(folder);
}

void RemoveLeftBackupCopies(const std::string& base, const std::vector<std::string>& partExts) {
  std::vector<fs::path> removed;
  std::error_code ec;
  for (fs::directory_iterator entry(FolderOf(base), ec), end; !ec && entry != end; entry.increment(ec)) {
    const std::string name = entry->path().filename().string();
    // A copy of a part beside its backup name holds the first bytes of that part, or all.
    for (const std::string& ext : partExts)
      if (IsTempNameBeside(name, fs::path(BackupFileName(base, ext)).filename().string()) &&
          CopyOf(entry->path(), base + ext) != TCopyOf::Other) {
        removed.push_back(entry->path());
        break;
      }
  }
  for (const fs::path& copy : removed) fs::remove(copy, ec);
}

}  // namespace lirvo
