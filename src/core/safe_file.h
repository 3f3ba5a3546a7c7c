/// Writing files so that a failure never leaves a half-written file behind.
#ifndef CORE_SAFE_FILE_H
#define CORE_SAFE_FILE_H

#include "core/binary_reader.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

namespace lirvo {

struct TFileRecord;

/// Closes a file descriptor when it goes out of scope.
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd) : FFd(fd) {}
  ~TFileDescriptor() {
    if (FFd >= 0) ::close(FFd);
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  int Get() const { return FFd; }

 private:
  int FFd;
};

/// A file written to a temporary file in the target's folder and renamed into
/// place by Commit. Destroyed uncommitted, it removes the temporary file and the
/// target stays as it was. Write errors raise EQ6Error naming the file.
class TAtomicFile {
 public:
  explicit TAtomicFile(std::filesystem::path target);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  void Write(const void* data, std::size_t count);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
  /// Flushes to disk; the target is not touched yet (for saves of several files
  /// that rename only when all were written).
  void Flush();
  /// Flushes and renames the temporary file over the target.
  void Commit();
  /// Flushes and closes the temporary file, which keeps the target's
  /// permissions, without renaming it: whoever calls this renames it (see
  /// TSaveJournal) and tells so by Adopted. Writing after it is an internal error.
  void Close();
  /// The temporary file was renamed by someone else: the destructor leaves it.
  void Adopted() { FTemp.clear(); }
  /// The temporary file beside the target (empty once renamed).
  const std::filesystem::path& TempPath() const { return FTemp; }
  const std::filesystem::path& Target() const { return FTarget; }
  std::size_t Size() const { return FSize; }

 private:
  std::filesystem::path FTarget, FTemp;
  std::FILE* FFile = nullptr;
  std::size_t FSize = 0;
  bool FFlushed = false;
};

/// Writes the whole file atomically.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

/// The largest file the program reads whole when the setting "system"/
/// "maxfilemb" (MiB) does not say otherwise: far above the largest real
/// project part, far below what would exhaust the memory of the machine.
inline constexpr std::uint64_t kDefaultMaxFileSize = std::uint64_t{2048} << 20;
/// The largest file the program reads whole: the setting "system"/"maxfilemb"
/// in MiB (at least 1), kDefaultMaxFileSize when it is unset.
std::uint64_t MaxFileSize();

/// The one way files from outside (projects and their parts, owner files,
/// settings, pictures, exchange files) are read: the file is opened without
/// blocking (a FIFO without writer never holds the program), anything but a
/// regular file (device, FIFO, socket, folder; also behind a symbolic link)
/// is refused, and so is a file larger than `limit` bytes, before a byte is
/// read. Raises EFileAccessError naming the file and the cause. With
/// `record`, it receives what was read: the state of the bytes returned and
/// the identity of the file they came from (see RecordReadFile).
[[nodiscard]] TFileBytes ReadRegularFile(const std::filesystem::path& file, std::uint64_t limit,
                                         TFileRecord* record = nullptr);
/// Reads the whole file through ReadRegularFile with MaxFileSize(), resp. `limit`.
std::string ReadWholeFile(const std::filesystem::path& file);
std::string ReadWholeFile(const std::filesystem::path& file, std::uint64_t limit);

/// Reads a file that lies beside a file the user chose (the comment files
/// beside a workbook): nullopt when there is none; like ReadRegularFile
/// otherwise, and a symbolic link that leads out of the file's folder is
/// refused too (EFileAccessError naming the file).
[[nodiscard]] std::optional<std::string> ReadSideFile(const std::filesystem::path& file, std::uint64_t limit);
/// Raises EFileAccessError naming `file` when it is a symbolic link that
/// leads out of its folder (or nowhere); anything else passes.
void RefuseLinkOutOfFolder(const std::filesystem::path& file);

/// A file opened to append to (created when missing) without following a
/// symbolic link and without blocking (a FIFO without reader never holds the
/// program); anything but a regular file is refused. Closed when it goes.
/// Raises EFileAccessError naming the file and the cause.
class TAppendFile {
 public:
  explicit TAppendFile(std::filesystem::path file);
  ~TAppendFile();
  TAppendFile(const TAppendFile&) = delete;
  TAppendFile& operator=(const TAppendFile&) = delete;
  /// The file held something when it was opened.
  bool WasEmpty() const { return FWasEmpty; }
  /// Writes all of `bytes` (EFileAccessError naming the file otherwise).
  void Write(std::string_view bytes);

 private:
  std::filesystem::path FFile;
  int FFd = -1;
  bool FWasEmpty = true;
};

/// A new unique empty file in the user's temporary folder ($TMPDIR or /tmp),
/// named prefix + random characters + suffix.
std::filesystem::path MakeTempFile(const std::string& prefix, const std::string& suffix = "");
/// Creates a new empty hidden file with a unique name in the folder of
/// `target` (".name.XXXXXX"), so that a rename onto `target` stays on one
/// file system. Answers the open descriptor (the caller closes it) and stores
/// the file's path in `path`; -1 (errno set) when no file could be made.
int OpenTempBeside(const std::filesystem::path& target, std::string& path);
/// A copy of the regular file `source` in a new temporary file beside
/// `target` (see OpenTempBeside), with the source's bytes, permissions and
/// last-write time, flushed to disk; PutInPlace renames it over `target`.
/// Destroyed before, it removes the temporary file and `target` stays as it
/// was; a copy that fails at any step leaves no temporary file. Several
/// copies made first and put in place only when every one was made replace
/// a set of files all or nothing. Raises EFileAccessError
/// naming the file and the cause when the source is no readable regular
/// file, the copy cannot be written (a full disk) or not put in place.
class TCopyBeside {
 public:
  TCopyBeside(const std::filesystem::path& source, std::filesystem::path target);
  ~TCopyBeside();
  TCopyBeside(const TCopyBeside&) = delete;
  TCopyBeside& operator=(const TCopyBeside&) = delete;
  void PutInPlace();
  const std::filesystem::path& Target() const { return FTarget; }

 private:
  std::filesystem::path FTarget, FTemp;
};

/// The folder `file` lies in: its parent path, "." for a bare file name.
std::filesystem::path FolderOf(const std::filesystem::path& file);
/// `name` is the name of a temporary file that OpenTempBeside makes for the
/// file named `target` (a file name, no folder): ".<target>." and six
/// letters or digits.
bool IsTempNameBeside(const std::string& name, const std::string& target);

}  // namespace lirvo

#endif
