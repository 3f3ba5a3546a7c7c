#include "core/folders.h"

#include "core/safe_file.h"
#include "scoped_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace lirvo {
namespace {

namespace fs = std::filesystem;

TEST(Folders, BaseFoldersFollowTheirVariablesElseTheHomeFolder) {
  TScopedEnv home("HOME", "/home/anna");
  struct TCase {
    const char* Value;  // of XDG_CONFIG_HOME; nullptr: unset
    const char* Folder;
  };
  const TCase cases[] = {{"/srv/config", "/srv/config"}, {nullptr, "/home/anna/.config"}, {"", "/home/anna/.config"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Folder);
    TScopedEnv config("XDG_CONFIG_HOME", c.Value);
    EXPECT_EQ(XdgFolder("XDG_CONFIG_HOME", ".config"), fs::path(c.Folder));
  }
  EXPECT_EQ(HomeFolder(), fs::path("/home/anna"));
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    TScopedEnv noHome("HOME", unset);
    EXPECT_EQ(HomeFolder(), fs::temp_directory_path());
    TScopedEnv noData("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(XdgFolder("XDG_DATA_HOME", ".local/share"), fs::temp_directory_path() / ".local/share");
  }
}

TEST(Folders, UserFoldersComeFromTheUserDirsFile) {
  const fs::path dir = MakeTempFile("folders");
  fs::remove(dir);
  fs::create_directories(dir / "config");
  TScopedEnv home("HOME", (dir / "home").c_str());
  TScopedEnv config("XDG_CONFIG_HOME", (dir / "config").c_str());
  WriteFileAtomically(dir / "config/user-dirs.dirs",
                      "# written by xdg-user-dirs-update\n"
                      "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                      "XDG_PICTURES_DIR=\"/srv/bilder/\"\n"
                      "XDG_TEMPLATES_DIR=\"relative/ignored\"\n"
                      "XDG_MUSIC_DIR=\"/\"\n"
                      "XDG_VIDEOS_DIR=\"/unclosed\n");
  struct TCase {
    const char* Key;
    fs::path Folder;
  };
  const TCase cases[] = {
      {"XDG_DOCUMENTS_DIR", dir / "home/Dokumente"}, {"XDG_PICTURES_DIR", "/srv/bilder"},
      {"XDG_TEMPLATES_DIR", dir / "home/Fallback"},  {"XDG_MUSIC_DIR", "/"},
      {"XDG_VIDEOS_DIR", dir / "home/Fallback"},     {"XDG_DESKTOP_DIR", dir / "home/Fallback"},
      {"XDG_DOCUMENTS", dir / "home/Fallback"},  // a key is matched whole
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(XdgUserFolder(c.Key, "Fallback"), c.Folder);
  }
  fs::remove_all(dir);
}

TEST(Folders, ExecutableDirAndInstallPrefix) {
  const fs::path exe = ExecutableDir();
  EXPECT_TRUE(fs::exists(exe / "core_tests")) << exe;
  const fs::path prefix = InstallPrefix();
  // The tests run from the build tree, not from a "bin" folder: the prefix is the program's folder.
  EXPECT_EQ(prefix, exe.filename() == "bin" ? exe.parent_path() : exe);
}

}  // namespace
}  // namespace lirvo
