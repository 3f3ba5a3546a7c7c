/// The lock a program holds on a project while it has it open for writing: a
/// small file beside the project that names the program, its process, user
/// and host, kept locked (an advisory lock of the open file) for as long as
/// the program holds the project, so that a lock file left by a program that
/// died is known as stale and taken over.
#ifndef CORE_PROJECT_LOCK_H
#define CORE_PROJECT_LOCK_H

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

/// Who holds a project, as the lock file says.
struct TLockHolder {
  std::string Program;
  long Pid = 0;
  std::string User;
  std::string Host;
  /// "lirvo (Prozess 4711, Benutzer anna, Rechner box)" (translated), for messages.
  std::string Describe() const;
};

struct TLockAttempt;

/// A held lock; dropping it removes the lock file (when it is still this
/// one) and gives the lock up.
class TProjectLock {
 public:
  ~TProjectLock();
  TProjectLock(const TProjectLock&) = delete;
  TProjectLock& operator=(const TProjectLock&) = delete;

  const std::filesystem::path& File() const { return FFile; }
  /// The lock file at its name is still the one this lock holds (nobody
  /// removed or replaced it meanwhile).
  bool StillHeld() const;

 private:
  friend TLockAttempt TryLockProject(const std::filesystem::path& lockFile);
  TProjectLock(std::filesystem::path file, int fd) : FFile(std::move(file)), FFd(fd) {}

  std::filesystem::path FFile;
  int FFd;
};

/// What an attempt to lock a project gave: the lock; or who else holds it;
/// or why no lock can be made at all (a read-only folder, something that is
/// no lock file under its name).
struct TLockAttempt {
  std::unique_ptr<TProjectLock> Lock;
  std::optional<TLockHolder> Holder;
  std::string Problem;
};

/// Takes the lock `lockFile` when nobody holds it. A lock file whose lock
/// nobody holds (its program died), or that names a process of this host
/// that is gone, is stale and taken over. Never waits.
[[nodiscard]] TLockAttempt TryLockProject(const std::filesystem::path& lockFile);

/// Who holds the lock `lockFile` now; nullopt when nobody does (no lock
/// file, a stale one, something else under its name). Takes nothing.
[[nodiscard]] std::optional<TLockHolder> ReadLockHolder(const std::filesystem::path& lockFile);

/// The name the lock files of the current context give their program
/// ("lirvo" unless set): the shell tells a server from a window.
void SetLockProgramName(std::string name);
const std::string& LockProgramName();

}  // namespace lirvo

#endif
