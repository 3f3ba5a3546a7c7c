#include "core/file_state.h"

#include "core/checksum.h"
#include "core/safe_file.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lirvo {

namespace fs = std::filesystem;

namespace {

/// The size and checksum of the bytes of the open regular file `fd`, read
/// from where it stands to its end; something else when they cannot be read.
TFileState StateOfOpenFile(int fd) {
  TChecksum64 sum;
  std::uint64_t size = 0;
  std::vector<char> buffer(std::size_t{256} << 10);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return kOtherFileState;
    if (n == 0) break;
    sum.Add(buffer.data(), static_cast<std::size_t>(n));
    size += static_cast<std::uint64_t>(n);
  }
  return {TFileState::TKind::File, size, sum.Value()};
}

/// Opens `file` to read it without waiting on a FIFO.
int OpenToRead(const fs::path& file, bool followLinks) {
  return ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
}

bool SameIdentity(const TFileRecord& record, const struct stat& st) {
  return record.Inode != 0 && record.Device == static_cast<std::uint64_t>(st.st_dev) &&
         record.Inode == static_cast<std::uint64_t>(st.st_ino) &&
         record.Length == static_cast<std::uint64_t>(st.st_size) &&
         record.ModifiedSeconds == static_cast<std::int64_t>(st.st_mtim.tv_sec) &&
         record.ModifiedNanoseconds == static_cast<std::int64_t>(st.st_mtim.tv_nsec);
}

}  // namespace

TFileState ReadFileState(const fs::path& file, bool followLinks) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return errno == ENOENT ? TFileState{} : kOtherFileState;
  if (S_ISLNK(st.st_mode) ? !followLinks : !S_ISREG(st.st_mode)) return kOtherFileState;
  TFileDescriptor fd(OpenToRead(file, followLinks));
  if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return kOtherFileState;
  return StateOfOpenFile(fd.Get());
}

TFileRecord RecordFile(const fs::path& file) {
  TFileRecord record;
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) {
    if (errno != ENOENT) record.State = kOtherFileState;
    return record;
  }
  // What lies there is taken from the open file, so that its identity and its bytes are of one file.
  TFileDescriptor fd(OpenToRead(file, true));
  if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0) {
    record.State = kOtherFileState;  // a link that leads nowhere, a file that cannot be read
    return record;
  }
  record.Device = static_cast<std::uint64_t>(st.st_dev);
  record.Inode = static_cast<std::uint64_t>(st.st_ino);
  record.Length = static_cast<std::uint64_t>(st.st_size);
  record.ModifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  record.ModifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  record.State = S_ISREG(st.st_mode) ? StateOfOpenFile(fd.Get()) : kOtherFileState;
  return record;
}

TFileRecord RecordReadFile(int fd, const struct stat& before, std::string_view data) {
  TFileRecord record;
  record.State = {TFileState::TKind::File, data.size(), Checksum64(data)};
  struct stat after {};
  if (::fstat(fd, &after) != 0) return record;
  const bool unchanged = after.st_size == before.st_size && after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
                         after.st_mtim.tv_nsec == before.st_mtim.tv_nsec &&
                         static_cast<std::uint64_t>(after.st_size) == data.size();
  if (!unchanged) return record;
  record.Device = static_cast<std::uint64_t>(after.st_dev);
  record.Inode = static_cast<std::uint64_t>(after.st_ino);
  record.Length = static_cast<std::uint64_t>(after.st_size);
  record.ModifiedSeconds = static_cast<std::int64_t>(after.st_mtim.tv_sec);
  record.ModifiedNanoseconds = static_cast<std::int64_t>(after.st_mtim.tv_nsec);
  return record;
}

bool StillAsRecorded(const fs::path& file, const TFileRecord& record) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return errno == ENOENT && record.State.Kind == TFileState::TKind::None;
  if (record.State.Kind == TFileState::TKind::None) return false;
  if (::stat(file.c_str(), &st) != 0) return false;  // a link that leads nowhere now
  if (SameIdentity(record, st)) return true;
  // Another file, or this one touched: still so when it holds the same bytes
  // (a copy put back, a save of unchanged data).
  return record.State.Kind == TFileState::TKind::File && ReadFileState(file, true) == record.State;
}

}  // namespace lirvo
