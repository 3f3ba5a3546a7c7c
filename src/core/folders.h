/// The folders the program finds by itself: the home folder, the XDG base and
/// user folders, the folder of the program file and the install prefix.
#ifndef CORE_FOLDERS_H
#define CORE_FOLDERS_H

#include <filesystem>
#include <string>
#include <string_view>

namespace lirvo {

/// The user's home folder: $HOME; when that is unset or empty, the home
/// folder the user database (getpwuid_r) gives the real user; the temporary
/// folder only when neither names one. Every part of the program that needs
/// the home folder asks here.
std::filesystem::path HomeFolder();

/// The folder an XDG base variable names (XDG_CONFIG_HOME, XDG_DATA_HOME);
/// HomeFolder() / `fallback` (".config", ".local/share") when it is unset or empty.
std::filesystem::path XdgFolder(const char* var, const char* fallback);

/// A folder of the XDG user-dirs file ($XDG_CONFIG_HOME/user-dirs.dirs, lines
/// such as XDG_DOCUMENTS_DIR="$HOME/Documents"), without a trailing '/';
/// HomeFolder() / `fallback` when the file does not name it as an absolute or
/// $HOME-relative path.
std::filesystem::path XdgUserFolder(std::string_view key, const char* fallback);

/// The folder of the running program file; the current folder when it cannot be found.
std::filesystem::path ExecutableDir();

/// The install prefix: the parent of the program's "bin" folder, else the
/// program's folder itself.
std::filesystem::path InstallPrefix();

/// The install prefix of a program file in `programFolder` (InstallPrefix for
/// the running program): the parent of a "bin" folder other than "/bin", else
/// `programFolder` itself.
std::filesystem::path InstallPrefixOf(const std::filesystem::path& programFolder);

/// True when `folder` holds every file of the user: it is the root, the home
/// folder or a folder above it (however either is named, PathLiesBelow).
bool HoldsTheHomeFolder(const std::filesystem::path& folder);

/// The folder of installed program files of a program file in `programFolder`:
/// its install prefix when that is an install tree of the program (it holds
/// "share/lirvo") and does not hold the user's home folder; otherwise
/// `programFolder` itself, unless that holds the home folder; otherwise none
/// (empty). A program in "~/bin", "/bin" or a folder of projects' "bin" never
/// makes the user's projects its own.
std::filesystem::path ProgramFilesFolder(const std::filesystem::path& programFolder);

/// `path` as the system finds it: absolute (from the working folder), its
/// folder without ".", ".." or linked folders as far as it exists, its own
/// name kept: a file reached through a link of that name lies where the link
/// lies, which is where a save that replaces it writes. A path that cannot be
/// made absolute stays as given.
std::filesystem::path PathAsFound(const std::filesystem::path& path);

/// True when `path` is `folder` or lies below it, both as the system finds
/// them: `path` as PathAsFound spells it (a path that names a folder, and
/// `folder` itself, with every link resolved as far as it exists), so that
/// no spelling of either, through links, "." or "..", changes the answer.
/// False for an empty folder.
bool PathLiesBelow(const std::filesystem::path& path, const std::filesystem::path& folder);

/// True when `folder` exists and holds no file (subfolders do not count): the
/// place an export of many files may write into. Otherwise shows "Bitte wählen
/// sie ein leeres Verzeichnis für den %s Export." with `kindText` ("HTML",
/// "SPOLD") and answers false.
bool ChooseExportDirectory(const std::filesystem::path& folder, const std::string& kindText);

}  // namespace lirvo

#endif
