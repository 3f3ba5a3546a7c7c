/*
 * Writes, copies, reads and appends to files through POSIX descriptors, and turns failures into
 * exceptions with a translated message naming the file. Replacing a target goes in one direction:
 * a temporary file is made in the target's folder, filled, forced to disk and then renamed over
 * the target, while a non-empty FTemp marks a temporary file the object still has to remove.
 * Reading opens first and then checks the open descriptor for kind and size, so the file that was
 * checked is the one that is read. Writes and reads on raw descriptors loop, because the system
 * may handle fewer bytes than asked or be interrupted by a signal.
 */
#include "core/safe_file.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/file_state.h"
#include "core/settings.h"
#include "core/translate.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <memory>
#include <unistd.h>

namespace lirvo {

namespace {

// Describes errno as it stands at the moment of the call; a library call in between may change it.
std::string SystemReason() { return std::strerror(errno); }

/// What a file that is no regular file is, for the message.
std::string FileKind(mode_t mode) {
  if (S_ISDIR(mode)) return Tr("ein Ordner");
  if (S_ISCHR(mode)) return Tr("ein zeichenorientiertes Gerät");
  if (S_ISBLK(mode)) return Tr("ein blockorientiertes Gerät");
  if (S_ISFIFO(mode)) return Tr("eine benannte Pipe (FIFO)");
  if (S_ISSOCK(mode)) return Tr("ein Socket");
  return Tr("keine gewöhnliche Datei");
}

std::string CannotCreate(const std::filesystem::path& file) {
  return TrFormatArgs("Die Datei '%s' kann nicht angelegt werden: %s", {file.string(), SystemReason()});
}

// The reason is passed in rather than taken from errno because some refusals, such as a folder or
// a link out of the folder, are no system errors.
std::string CannotOpen(const std::filesystem::path& file, const std::string& reason) {
  return TrFormatArgs("Die Datei '%s' kann nicht geöffnet werden: %s", {file.string(), reason});
}

std::string TooLarge(const std::filesystem::path& file, std::uint64_t size, std::uint64_t limit) {
  return TrFormatArgs("'%s' ist größer als %s Bytes (%s); die Einstellung [system] maxfilemb erlaubt größere Dateien",
                      {file.string(), std::to_string(limit), std::to_string(size)});
}

/// The random part of a temporary file's name beside its target (mkstemp's six characters).
constexpr std::size_t kTempSuffixLength = 6;

// A TMPDIR that is set but empty counts as unset.
std::filesystem::path TempFolder() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? std::filesystem::path(t) : std::filesystem::path("/tmp");
}

}  // namespace

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// mkstemp replaces the six X in the buffer of `path` itself, so afterwards `path` names the file
// really made: for "p/book.xml" the pattern is "p/.book.xml.XXXXXX".
int OpenTempBeside(const std::filesystem::path& target, std::string& path) {
  const auto folder = FolderOf(target);
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + string.
  std::string name = ".";
  name += target.filename().string();
  name += ".XXXXXX";
  path = (folder / name).string();
  return ::mkstemp(path.data());
}

bool IsTempNameBeside(const std::string& name, const std::string& target) {
  std::string prefix = ".";  // appended: see OpenTempBeside
  prefix += target;
  prefix += '.';
  // For the target "a.xml" the prefix ".a.xml." has 7 characters, so only a name of exactly 13 can
  // match; the length test also keeps the iterator arithmetic below within the name.
  if (name.size() != prefix.size() + kTempSuffixLength || name.compare(0, prefix.size(), prefix) != 0) return false;
  // The parameter is unsigned char because isalnum is undefined for negative values, which a plain
  // char may hold for bytes above 127.
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

TAtomicFile::TAtomicFile(std::filesystem::path target) : FTarget(std::move(target)) {
  std::string pattern;
  const int fd = OpenTempBeside(FTarget, pattern);
  if (fd < 0) throw EQ6Error(CannotCreate(FTarget));
  FTemp = pattern;
  // On success the stream owns the descriptor and fclose closes both; closing `fd` separately is
  // right only when fdopen fails.
  FFile = fdopen(fd, "wb");
  if (!FFile) {
    ::close(fd);
    std::filesystem::remove(FTemp);
    throw EQ6Error(CannotCreate(FTarget));
  }
}

// After Close without Adopted the stream is gone but FTemp is still set, so the temporary file is
// removed here. The error_code form keeps a failing removal from throwing out of the destructor.
TAtomicFile::~TAtomicFile() {
  if (FFile) std::fclose(FFile);
  if (!FTemp.empty()) {
    std::error_code ec;
    std::filesystem::remove(FTemp, ec);
  }
}

void TAtomicFile::Write(const void* data, std::size_t count) {
  if (!FFile) throw EQ6InternalError("TAtomicFile.Write");
  // An empty view may carry a null pointer, so fwrite is not called for a count of 0.
  if (count && std::fwrite(data, 1, count, FFile) != count)
    throw EQ6Error(Tr("Schreibfehler") + ": '" + FTarget.string() + "': " + SystemReason());
  FSize += count;
  // Bytes written after a Flush are not on disk yet; resetting the flag makes Close flush again.
  FFlushed = false;
}

void TAtomicFile::Flush() {
  if (!FFile) throw EQ6InternalError("TAtomicFile.Flush");
  // The order matters: fflush hands the stream's buffer to the system, and only then can fsync
  // bring those bytes to disk.
  if (std::fflush(FFile) != 0 || fsync(fileno(FFile)) != 0)
    throw EQ6Error(Tr("Schreibfehler") + ": '" + FTarget.string() + "': " + SystemReason());
  FFlushed = true;
}

// Close comes first so that the contents are on disk before the name changes. FTemp is cleared
// only after a successful rename; when the rename fails, the destructor still removes the
// temporary file. The folder itself is not synced here: RunSaveJournal does that with SyncFolder.
void TAtomicFile::Commit() {
  Close();
  if (std::rename(FTemp.c_str(), FTarget.c_str()) != 0)
    throw EQ6Error(TrFormatArgs("'%s' kann nicht ersetzt werden: %s", {FTarget.string(), SystemReason()}));
  FTemp.clear();
}

void TAtomicFile::Close() {
  if (!FFile) throw EQ6InternalError("TAtomicFile.Close");
  if (!FFlushed) Flush();
  std::error_code ec;
  // mkstemp creates its file readable and writable by the owner only, so the mode must be set:
  // that of an existing target, or 0644 for a new one. This happens before fclose because fchmod
  // needs the open descriptor.
  auto perms = std::filesystem::status(FTarget, ec).permissions();
  if (!ec && std::filesystem::exists(FTarget)) std::filesystem::permissions(FTemp, perms, ec);
  else fchmod(fileno(FFile), 0644);
  const int closed = std::fclose(FFile);
  // The stream is invalid after fclose even when that reports an error; clearing the pointer
  // before the throw keeps the destructor from closing it twice.
  FFile = nullptr;
  if (closed != 0) throw EQ6Error(Tr("Schreibfehler") + ": '" + FTarget.string() + "': " + SystemReason());
}

namespace {

/// Writes all of `bytes` to `fd`, the temporary file of `target` (EFileAccessError naming `target`).
void WriteAll(int fd, const char* bytes, std::size_t count, const std::filesystem::path& target) {
  // One write may take only part of the bytes: if 400 of 1000 are taken, the next round starts at
  // byte 400 with 600 left. An interrupted call has written nothing and is repeated unchanged.
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EFileAccessError(Tr("Schreibfehler") + ": '" + target.string() + "': " + SystemReason());
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
}

/// Copies what `from` holds from its current position to its end into `to`.
void CopyBytes(int from, int to, const std::filesystem::path& source, const std::filesystem::path& target) {
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kChunk);
  for (;;) {
    const ssize_t n = ::read(from, buffer.get(), kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw EFileAccessError(
          TrFormatArgs("Die Datei '%s' kann nicht gelesen werden: %s", {source.string(), SystemReason()}));
    // A read of 0 bytes is the end of the file; a short read is not, so the loop goes on after
    // one.
    if (n == 0) return;
    WriteAll(to, buffer.get(), static_cast<std::size_t>(n), target);
  }
}

}  // namespace

TCopyBeside::TCopyBeside(const std::filesystem::path& source, std::filesystem::path target)
    : FTarget(std::move(target)) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer, possibly forever.
  const TFileDescriptor from(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (from.Get() < 0) throw EFileAccessError(CannotOpen(source, SystemReason()));
  struct stat st {};
  if (::fstat(from.Get(), &st) != 0) throw EFileAccessError(CannotOpen(source, SystemReason()));
  // The source is checked before the temporary file is made, so a refused source leaves nothing to
  // clean up.
  if (!S_ISREG(st.st_mode))
    throw EFileAccessError(CannotOpen(source, TrFormat("es ist %s, keine gewöhnliche Datei", FileKind(st.st_mode))));
  std::string temp;
  const TFileDescriptor to(OpenTempBeside(FTarget, temp));
  if (to.Get() < 0) throw EFileAccessError(CannotCreate(FTarget));
  // From here a temporary file exists, and the catch below needs its path to remove it.
  FTemp = temp;
  try {
    CopyBytes(from.Get(), to.Get(), source, FTarget);
    // The copy is the source as it was: its permissions and last-write time.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // The mask drops the file type from the mode (0100644 becomes 0644). The times are set after
    // the copying because writing would change them again, and fsync comes last so that it covers
    // bytes, mode and times.
    if (::fchmod(to.Get(), st.st_mode & 07777) != 0 || ::futimens(to.Get(), times) != 0 || ::fsync(to.Get()) != 0)
      throw EFileAccessError(Tr("Schreibfehler") + ": '" + FTarget.string() + "': " + SystemReason());
  } catch (...) {
    // The destructor does not run for a constructor that throws: the partial
    // copy (on a full disk, all the room there was) goes here.
    std::error_code ec;
    std::filesystem::remove(FTemp, ec);
    throw;
  }
}

TCopyBeside::~TCopyBeside() {
  if (FTemp.empty()) return;
  std::error_code ec;
  std::filesystem::remove(FTemp, ec);
}

void TCopyBeside::PutInPlace() {
  // FTemp is empty once the copy is in place, so a second call is an internal error.
  if (FTemp.empty()) throw EQ6InternalError("TCopyBeside.PutInPlace");
  // A failed rename leaves FTemp set, and the destructor then removes the copy.
  if (std::rename(FTemp.c_str(), FTarget.c_str()) != 0)
    throw EFileAccessError(TrFormatArgs("'%s' kann nicht ersetzt werden: %s", {FTarget.string(), SystemReason()}));
  FTemp.clear();
}

// When Write or Commit throws, the destructor of `f` removes the temporary file.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  TAtomicFile f(target);
  f.Write(bytes);
  f.Commit();
}

std::uint64_t MaxFileSize() {
  const long megabytes = Q6().Settings().ReadInteger("system", "maxfilemb", 0);
  // Zero, which also stands for an unset value, and negative numbers give the default; 64 gives 64
  // << 20 = 67108864 bytes.
  if (megabytes <= 0) return kDefaultMaxFileSize;
  return static_cast<std::uint64_t>(megabytes) << 20;
}

TFileBytes ReadRegularFile(const std::filesystem::path& file, std::uint64_t limit, TFileRecord* record) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer, possibly forever.
  TFileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) throw EFileAccessError(CannotOpen(file, SystemReason()));
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0)
    throw EFileAccessError(CannotOpen(file, SystemReason()));
  if (!S_ISREG(st.st_mode))
    throw EFileAccessError(
        CannotOpen(file, TrFormat("es ist %s, keine gewöhnliche Datei", FileKind(st.st_mode))));
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > limit) throw EFileAccessError(TooLarge(file, size, limit));
  // Read straight into a block of the file's size; the size is only a hint (a
  // file may change while it is read): the loop reads on to the end, but never
  // past the limit.
  std::size_t capacity = static_cast<std::size_t>(size) + 1;
  // The one byte beyond the size leaves room for the read that finds the end: for 100 bytes the
  // first read may fill 100 of 101, and the next asks for 1 and gets 0. With no room left, a read
  // of 0 bytes would look like the end.
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  std::size_t filled = 0;
  for (;;) {
    // The block is full only when the file gave more bytes than fstat reported. Growth stops at
    // limit + 1, enough to notice one byte too many: with a limit of 1000 and a reported size of
    // 600, the capacity goes from 601 to 1001, and filling that raises the error.
    if (filled == capacity) {
      if (filled > limit) throw EFileAccessError(TooLarge(file, filled, limit));
      const std::size_t larger = std::min<std::uint64_t>(2 * capacity, limit + 1);
      auto grown = std::make_unique_for_overwrite<char[]>(larger);
      std::memcpy(grown.get(), data.get(), filled);
      data = std::move(grown);
      capacity = larger;
    }
    const ssize_t n = ::read(fd.Get(), data.get() + filled, capacity - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EFileAccessError(
        TrFormatArgs("Die Datei '%s' kann nicht gelesen werden: %s", {file.string(), SystemReason()}));
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled > limit) throw EFileAccessError(TooLarge(file, filled, limit));
  // Made from the same descriptor and the bytes just read, not from a second look at the path,
  // which might by then name another file.
  if (record) *record = RecordReadFile(fd.Get(), st, std::string_view(data.get(), filled));
  // The block may be larger than the contents and has no terminating zero; only the first `filled`
  // bytes are defined.
  return {std::move(data), filled};
}

std::string ReadWholeFile(const std::filesystem::path& file) { return ReadWholeFile(file, MaxFileSize()); }

std::string ReadWholeFile(const std::filesystem::path& file, std::uint64_t limit) {
  TFileBytes bytes = ReadRegularFile(file, limit);
  return std::string(bytes.Data.get(), bytes.Size);
}

void RefuseLinkOutOfFolder(const std::filesystem::path& file) {
  std::error_code ec;
  // What is no link passes here, a missing file included.
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) return;
  const auto folder = FolderOf(file);
  // canonical follows the whole chain of links and fails for one that leads nowhere. The folder is
  // resolved too, since it may itself be reached through a link. The parents must be equal, so a
  // link from "p/a" to "p/sub/b" is refused as well.
  const auto target = std::filesystem::canonical(file, ec);
  // A separate code, because a successful second call would clear the error of the first.
  std::error_code folderError;
  const auto home = std::filesystem::canonical(folder, folderError);
  if (ec || folderError || target.parent_path() != home)
    throw EFileAccessError(CannotOpen(file, Tr("eine symbolische Verknüpfung aus dem Ordner heraus")));
}

std::optional<std::string> ReadSideFile(const std::filesystem::path& file, std::uint64_t limit) {
  std::error_code ec;
  // The link itself is looked at, not its target: a dangling link counts as present and is refused
  // below instead of passing for a missing file.
  const auto status = std::filesystem::symlink_status(file, ec);
  if (ec || !std::filesystem::exists(status)) return std::nullopt;
  RefuseLinkOutOfFolder(file);
  return ReadWholeFile(file, limit);
}

TAppendFile::TAppendFile(std::filesystem::path file) : FFile(std::move(file)) {
  // O_NOFOLLOW: a link of the log's name never leads the writing elsewhere;
  // O_NONBLOCK: a FIFO without reader fails at once instead of waiting.
  FFd = ::open(FFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (FFd < 0) throw EFileAccessError(CannotOpen(FFile, SystemReason()));
  struct stat st {};
  if (::fstat(FFd, &st) != 0) {
    // The reason is taken before close, which may change errno. The descriptor is closed by hand
    // because the destructor does not run when the constructor throws.
    const std::string reason = SystemReason();
    ::close(FFd);
    throw EFileAccessError(CannotOpen(FFile, reason));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(FFd);
    throw EFileAccessError(CannotOpen(FFile, TrFormat("es ist %s, keine gewöhnliche Datei", FileKind(st.st_mode))));
  }
  // Records the state at opening; Write does not update it.
  FWasEmpty = st.st_size == 0;
}

TAppendFile::~TAppendFile() {
  if (FFd >= 0) ::close(FFd);
}

// O_APPEND puts each write at the current end of the file. When a later part fails, the parts
// already written stay in the file.
void TAppendFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(FFd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw EFileAccessError(TrFormatArgs("Die Datei '%s' kann nicht geschrieben werden: %s",
                                          {FFile.string(), SystemReason()}));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::filesystem::path MakeTempFile(const std::string& prefix, const std::string& suffix) {
  std::string pattern = (TempFolder() / (prefix + "XXXXXX" + suffix)).string();
  // mkstemps needs the suffix length to find the six X before it: "pic" and ".png" give
  // "picXXXXXX.png" with a length of 4. The file stays after the close, which keeps its name
  // taken; removing it is left to the caller.
  int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
  if (fd < 0) throw EQ6Error(TrFormatArgs("In '%s' kann keine temporäre Datei angelegt werden: %s",
                                         {TempFolder().string(), SystemReason()}));
  ::close(fd);
  return pattern;
}

}  // namespace lirvo
