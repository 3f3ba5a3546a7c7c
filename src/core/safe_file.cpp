#include "core/safe_file.h"

#include "core/errors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace lirvo {

namespace {

std::string SystemReason() { return std::strerror(errno); }

std::filesystem::path TempFolder() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? std::filesystem::path(t) : std::filesystem::path("/tmp");
}

}  // namespace

int OpenTempBeside(const std::filesystem::path& target, std::string& path) {
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + string.
  std::string name = ".";
  name += target.filename().string();
  name += ".XXXXXX";
  path = (folder / name).string();
  return ::mkstemp(path.data());
}

TAtomicFile::TAtomicFile(std::filesystem::path target) : FTarget(std::move(target)) {
  std::string pattern;
  const int fd = OpenTempBeside(FTarget, pattern);
  if (fd < 0) throw EQ6Error("Cannot create file '" + FTarget.string() + "': " + SystemReason());
  FTemp = pattern;
  FFile = fdopen(fd, "wb");
  if (!FFile) {
    ::close(fd);
    std::filesystem::remove(FTemp);
    throw EQ6Error("Cannot create file '" + FTarget.string() + "': " + SystemReason());
  }
}

TAtomicFile::~TAtomicFile() {
  if (FFile) std::fclose(FFile);
  if (!FTemp.empty()) {
    std::error_code ec;
    std::filesystem::remove(FTemp, ec);
  }
}

void TAtomicFile::Write(const void* data, std::size_t count) {
  if (!FFile) throw EQ6InternalError("TAtomicFile.Write");
  if (count && std::fwrite(data, 1, count, FFile) != count)
    throw EQ6Error("Schreibfehler: '" + FTarget.string() + "': " + SystemReason());
  FSize += count;
  FFlushed = false;
}

void TAtomicFile::Flush() {
  if (!FFile) throw EQ6InternalError("TAtomicFile.Flush");
  if (std::fflush(FFile) != 0 || fsync(fileno(FFile)) != 0)
    throw EQ6Error("Schreibfehler: '" + FTarget.string() + "': " + SystemReason());
  FFlushed = true;
}

void TAtomicFile::Commit() {
  if (!FFlushed) Flush();
  // Keep the permissions an existing target had.
  std::error_code ec;
  auto perms = std::filesystem::status(FTarget, ec).permissions();
  if (!ec && std::filesystem::exists(FTarget)) std::filesystem::permissions(FTemp, perms, ec);
  else fchmod(fileno(FFile), 0644);
  if (std::fclose(FFile) != 0) {
    FFile = nullptr;
    throw EQ6Error("Schreibfehler: '" + FTarget.string() + "': " + SystemReason());
  }
  FFile = nullptr;
  if (std::rename(FTemp.c_str(), FTarget.c_str()) != 0)
    throw EQ6Error("Cannot replace '" + FTarget.string() + "': " + SystemReason());
  FTemp.clear();
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  TAtomicFile f(target);
  f.Write(bytes);
  f.Commit();
}

std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw EQ6Error("Cannot open file '" + file.string() + "': " + SystemReason());
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw EQ6Error("Cannot read file '" + file.string() + "'");
  return std::move(ss).str();
}

std::filesystem::path MakeTempFile(const std::string& prefix, const std::string& suffix) {
  std::string pattern = (TempFolder() / (prefix + "XXXXXX" + suffix)).string();
  int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
  if (fd < 0) throw EQ6Error("Cannot create a temporary file in '" + TempFolder().string() + "': " + SystemReason());
  ::close(fd);
  return pattern;
}

}  // namespace lirvo
