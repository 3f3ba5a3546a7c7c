/// Writing files so that a failure never leaves a half-written file behind.
#ifndef CORE_SAFE_FILE_H
#define CORE_SAFE_FILE_H

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace lirvo {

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
/// Reads the whole file; raises EQ6Error naming the file when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& file);

/// A new unique empty file in the user's temporary folder ($TMPDIR or /tmp),
/// named prefix + random characters + suffix.
std::filesystem::path MakeTempFile(const std::string& prefix, const std::string& suffix = "");
/// Creates a new empty hidden file with a unique name in the folder of
/// `target` (".name.XXXXXX"), so that a rename onto `target` stays on one
/// file system. Answers the open descriptor (the caller closes it) and stores
/// the file's path in `path`; -1 (errno set) when no file could be made.
int OpenTempBeside(const std::filesystem::path& target, std::string& path);

}  // namespace lirvo

#endif
