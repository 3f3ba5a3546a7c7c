#include "core/project_lock.h"

#include "core/context.h"
#include "core/html_escape.h"
#include "core/safe_file.h"
#include "core/translate.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lirvo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLockHead = "Lirvo project lock 1\n";
/// A lock file holds four short lines: more is none of ours.
constexpr std::size_t kMaxLockFileSize = 4096;
/// Takers that keep finding the lock file replaced under them give up.
constexpr int kMaxAttempts = 8;

struct TLockProgramPart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Core;
  std::string Name = "lirvo";
};

std::string HostName() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return "?";
  return host;
}

std::string LoginName() {
  if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name) return entry->pw_name;
  return std::to_string(::geteuid());
}

/// Lines end in LF: a name cannot break the file's layout.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

std::string LockText() {
  std::string text(kLockHead);
  text += "program=" + OneLine(LockProgramName()) + '\n';
  text += "pid=" + std::to_string(::getpid()) + '\n';
  text += "user=" + OneLine(LoginName()) + '\n';
  text += "host=" + OneLine(HostName()) + '\n';
  return text;
}

/// A lock file's values go into messages and statuses: a value in them is
/// cut to this many bytes.
constexpr std::size_t kMaxHolderValue = 200;

/// A value of a lock file's text as messages may show it: the control
/// characters markup drops go (one rule for every text from outside),
/// tabs and returns become blanks, and a long value is cut at a character.
std::string ShownValue(std::string_view value) {
  std::string text = XmlSafeText(value);
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  if (text.size() <= kMaxHolderValue) return text;
  std::size_t cut = kMaxHolderValue;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "\u2026";
}

/// The holder a lock file's text names; an unreadable text names nobody in particular.
TLockHolder ParseHolder(std::string_view text) {
  TLockHolder holder;
  if (!text.starts_with(kLockHead)) return holder;
  text.remove_prefix(kLockHead.size());
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "program") holder.Program = ShownValue(value);
    if (key == "user") holder.User = ShownValue(value);
    if (key == "host") holder.Host = ShownValue(value);
    if (key == "pid") (void)std::from_chars(value.data(), value.data() + value.size(), holder.Pid);
  }
  return holder;
}

std::string ReadHolderText(int fd) {
  std::string text(kMaxLockFileSize, '\0');
  const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

/// An advisory lock of the open file (not of the process: two opens in one
/// program exclude each other too, and a child inherits its parent's).
flock WholeFile(short type) {
  flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return lock;
}

/// Whether someone holds the advisory lock of `fd`; nullopt when the file
/// system keeps no such locks.
std::optional<bool> LockIsHeld(int fd) {
  flock probe = WholeFile(F_WRLCK);
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return std::nullopt;
  return probe.l_type != F_UNLCK;
}

bool SameFile(int fd, const fs::path& file) {
  struct stat open {}, named {};
  if (::fstat(fd, &open) != 0 || ::lstat(file.c_str(), &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

/// Closes a descriptor when it goes.
struct TFd {
  int Fd = -1;
  explicit TFd(int fd) : Fd(fd) {}
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Release() { return std::exchange(Fd, -1); }
};

/// Removes the file at its path when it goes, unless kept.
struct TRemoveUnlessKept {
  std::string Path;
  ~TRemoveUnlessKept() {
    if (!Path.empty()) ::unlink(Path.c_str());
  }
};

std::string Reason() { return std::strerror(errno); }

std::string CannotLock(const fs::path& file, const std::string& reason) {
  return TrFormatArgs("Die Sperrdatei '%s' kann nicht angelegt werden: %s", {file.string(), reason});
}

/// What the lock file found at the name says.
enum class TFound : std::uint8_t { Gone, Held, Stale, NoLockFile };

TFound Examine(const fs::path& file, TLockHolder& holder, int& openFd) {
  // O_NOFOLLOW, O_NONBLOCK: a link or a FIFO under the name never leads anywhere.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? TFound::Gone : TFound::NoLockFile;
  openFd = fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kMaxLockFileSize)
    return TFound::NoLockFile;
  holder = ParseHolder(ReadHolderText(fd));
  if (const std::optional<bool> held = LockIsHeld(fd)) return *held ? TFound::Held : TFound::Stale;
  // Without advisory locks only a process of this host can be known to be gone.
  const bool gone = holder.Host == HostName() && holder.Pid > 0 && ::kill(static_cast<pid_t>(holder.Pid), 0) != 0 &&
                    errno == ESRCH;
  return gone ? TFound::Stale : TFound::Held;
}

}  // namespace

std::string TLockHolder::Describe() const {
  return TrFormatArgs("%s (Prozess %s, Benutzer %s, Rechner %s)",
                      {Program.empty() ? std::string("?") : Program, std::to_string(Pid), User.empty() ? "?" : User,
                       Host.empty() ? "?" : Host});
}

TProjectLock::~TProjectLock() {
  if (StillHeld()) ::unlink(FFile.c_str());
  ::close(FFd);
}

bool TProjectLock::StillHeld() const { return SameFile(FFd, FFile); }

TLockAttempt TryLockProject(const fs::path& lockFile) {
  TLockAttempt attempt;
  // The lock file is made whole and locked under a temporary name, then put
  // in place by a link, which fails when the name is taken: nobody ever sees
  // a lock file without its holder's name or without its lock.
  std::string temp;
  TFd fd(OpenTempBeside(lockFile, temp));
  if (fd.Fd < 0) {
    attempt.Problem = CannotLock(lockFile, Reason());
    return attempt;
  }
  TRemoveUnlessKept tempFile{temp};
  flock lock = WholeFile(F_WRLCK);
  (void)::fcntl(fd.Fd, F_OFD_SETLK, &lock);  // a file system without locks falls back on the process id
  const std::string text = LockText();
  if (::write(fd.Fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::fchmod(fd.Fd, 0644) != 0) {
    attempt.Problem = CannotLock(lockFile, Reason());
    return attempt;
  }
  for (int i = 0; i < kMaxAttempts; ++i) {
    if (::link(temp.c_str(), lockFile.c_str()) == 0) {
      attempt.Lock.reset(new TProjectLock(lockFile, fd.Release()));
      return attempt;
    }
    if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP) {
      // A file system without hard links (some network shares): the lock
      // file is made in place, exclusively; its text follows at once.
      TFd direct(::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
      if (direct.Fd >= 0) {
        (void)::fcntl(direct.Fd, F_OFD_SETLK, &lock);
        if (::write(direct.Fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
          attempt.Problem = CannotLock(lockFile, Reason());
          ::unlink(lockFile.c_str());
          return attempt;
        }
        attempt.Lock.reset(new TProjectLock(lockFile, direct.Release()));
        return attempt;
      }
    }
    if (errno != EEXIST) {
      attempt.Problem = CannotLock(lockFile, Reason());
      return attempt;
    }
    TLockHolder holder;
    int foundFd = -1;
    const TFound found = Examine(lockFile, holder, foundFd);
    const TFd examined(foundFd);  // closed once decided
    switch (found) {
      case TFound::Gone:
        continue;
      case TFound::Held:
        attempt.Holder = holder;
        return attempt;
      case TFound::NoLockFile:
        attempt.Problem = CannotLock(lockFile, Tr("unter dem Namen liegt etwas anderes als eine Sperrdatei"));
        return attempt;
      case TFound::Stale:
        // Taken over only when the stale file is still the one examined;
        // another program taking it over meanwhile makes this one look again.
        if (!SameFile(foundFd, lockFile)) continue;
        if (::rename(temp.c_str(), lockFile.c_str()) != 0) {
          attempt.Problem = CannotLock(lockFile, Reason());
          return attempt;
        }
        tempFile.Path.clear();
        attempt.Lock.reset(new TProjectLock(lockFile, fd.Release()));
        return attempt;
    }
  }
  attempt.Problem = CannotLock(lockFile, Tr("die Sperrdatei wird fortwährend ersetzt"));
  return attempt;
}

std::optional<TLockHolder> ReadLockHolder(const fs::path& lockFile) {
  TLockHolder holder;
  int fd = -1;
  const TFound found = Examine(lockFile, holder, fd);
  const TFd close(fd);
  if (found == TFound::Held) return holder;
  return std::nullopt;
}

void SetLockProgramName(std::string name) { Q6().Part<TLockProgramPart>().Name = std::move(name); }

const std::string& LockProgramName() { return Q6().Part<TLockProgramPart>().Name; }

}  // namespace lirvo
