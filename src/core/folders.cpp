#include "core/folders.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/safe_file.h"
#include "core/translate.h"
#include "core/ui_services.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace lirvo {

namespace fs = std::filesystem;

namespace {

/// The home folder the user database gives the real user; empty when it
/// has none that is an absolute path.
fs::path UserDatabaseHome() {
  const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 1024);
  passwd entry{};
  passwd* found = nullptr;
  int error = 0;
  // Entries from a directory service can be longer than the system's hint.
  while ((error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (std::size_t{1} << 20))
    buffer.resize(buffer.size() * 2);
  if (error != 0 || !found || !found->pw_dir || found->pw_dir[0] != '/') return {};
  return found->pw_dir;
}

}  // namespace

fs::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // Without HOME (a service, "env -i", a cron job) the user's files are
  // still where the user database says: a stand-in folder would make the
  // rules that keep the user's files apart from the program's see none.
  if (fs::path home = UserDatabaseHome(); !home.empty()) return home;
  return fs::temp_directory_path();
}

fs::path XdgFolder(const char* var, const char* fallback) {
  const char* value = std::getenv(var);
  return value && *value ? fs::path(value) : HomeFolder() / fallback;
}

namespace {

/// The user's folder list; empty when it is missing or unusable.
std::string ReadUserDirsFile() {
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 20;
  const fs::path file = XdgFolder("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs";
  std::error_code ec;
  if (!fs::exists(file, ec)) return {};
  try {
    return ReadWholeFile(file, kLimit);
  } catch (const EQ6Error&) {
    return {};  // the standard folders apply
  }
}

}  // namespace

fs::path XdgUserFolder(std::string_view key, const char* fallback) {
  const std::string home = HomeFolder().string();
  // Read through the guard: a FIFO or device in its place must not hold the program.
  std::istringstream in(ReadUserDirsFile());
  const std::string prefix = std::string(key) + "=\"";
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    const auto end = line.find('"', prefix.size());
    if (end == std::string::npos) continue;
    std::string value = line.substr(prefix.size(), end - prefix.size());
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (value.empty() || value.front() != '/') continue;  // only absolute or $HOME-relative paths are valid
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return value;
  }
  return fs::path(home) / fallback;
}

fs::path ExecutableDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

fs::path InstallPrefix() { return InstallPrefixOf(ExecutableDir()); }

fs::path InstallPrefixOf(const fs::path& programFolder) {
  const fs::path& dir = programFolder;
  if (dir.filename() == "bin" && dir.has_parent_path() && dir.parent_path() != dir.root_path())
    return dir.parent_path();
  return dir;
}

bool HoldsTheHomeFolder(const fs::path& folder) {
  return folder == folder.root_path() || PathLiesBelow(HomeFolder(), folder);
}

fs::path ProgramFilesFolder(const fs::path& programFolder) {
  // A prefix is taken for the program's own only where the program itself is
  // installed there with its data: a "bin" folder alone (a copy in ~/bin, in
  // /data/bin beside the projects) says nothing about its parent's files.
  const fs::path prefix = InstallPrefixOf(programFolder);
  std::error_code ec;
  if (prefix != programFolder && fs::is_directory(prefix / "share" / "lirvo", ec) && !HoldsTheHomeFolder(prefix))
    return prefix;
  return HoldsTheHomeFolder(programFolder) ? fs::path() : programFolder;
}

fs::path PathAsFound(const fs::path& path) {
  std::error_code ec;
  const fs::path whole = fs::absolute(path, ec);
  if (ec) return path;
  const fs::path name = whole.filename();
  if (name.empty() || name == "." || name == "..") {
    const fs::path found = fs::weakly_canonical(whole, ec);
    return ec ? whole.lexically_normal() : found;
  }
  const fs::path folder = fs::weakly_canonical(whole.parent_path(), ec);
  return (ec ? whole.parent_path().lexically_normal() : folder) / name;
}

namespace {

/// A folder as the system finds it, every link resolved as far as it exists.
fs::path FolderAsFound(const fs::path& folder) {
  std::error_code ec;
  const fs::path whole = fs::absolute(folder, ec);
  if (ec) return folder.lexically_normal();
  const fs::path found = fs::weakly_canonical(whole, ec);
  return ec ? whole.lexically_normal() : found;
}

}  // namespace

bool PathLiesBelow(const fs::path& path, const fs::path& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  const fs::path file = fs::is_directory(path, ec) ? FolderAsFound(path) : PathAsFound(path);
  const fs::path root = FolderAsFound(folder);
  auto f = file.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++f) {
    if (r->empty()) continue;  // a trailing separator
    if (f == file.end() || *f != *r) return false;
  }
  return true;
}

bool ChooseExportDirectory(const std::filesystem::path& folder, const std::string& kindText) {
  std::error_code ec;
  bool empty = std::filesystem::is_directory(folder, ec);
  if (empty) {
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (!it->is_directory(ec)) {
        empty = false;
        break;
      }
    if (ec) empty = false;
  }
  if (!empty) Q6().UI().ShowMessage(TrFormat("Bitte wählen sie ein leeres Verzeichnis für den %s Export.", kindText));
  return empty;
}


}  // namespace lirvo
