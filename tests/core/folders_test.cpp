#include "core/folders.h"

#include "core/safe_file.h"
#include "../scoped_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <pwd.h>
#include <unistd.h>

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
  // Without HOME the user's home folder is still the one the user database
  // gives the real user (read here through the other call of the C library).
  const passwd* user = ::getpwuid(::getuid());
  if (!user || !user->pw_dir || user->pw_dir[0] != '/') GTEST_SKIP() << "the user database gives no home folder";
  const fs::path userHome = user->pw_dir;
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    SCOPED_TRACE(unset ? "HOME empty" : "HOME unset");
    TScopedEnv noHome("HOME", unset);
    EXPECT_EQ(HomeFolder(), userHome);
    TScopedEnv noData("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(XdgFolder("XDG_DATA_HOME", ".local/share"), userHome / ".local/share");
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

TEST(Folders, WhatLiesBelowAFolderHoweverEitherIsNamed) {
  // real/data/a.prd; "linked" leads to "real"; "filelink.prd" beside real leads to real/data/a.prd.
  const fs::path dir = fs::canonical(fs::temp_directory_path()) / fs::path(MakeTempFile("below")).filename();
  fs::remove(dir);
  fs::create_directories(dir / "real" / "data");
  WriteFileAtomically(dir / "real" / "data" / "a.prd", "x");
  fs::create_directory_symlink(dir / "real", dir / "linked");
  fs::create_symlink(dir / "real" / "data" / "a.prd", dir / "filelink.prd");
  struct TCase {
    fs::path Path;
    fs::path Folder;
    bool Below;
  };
  const TCase cases[] = {
      {dir / "real/data/a.prd", dir / "real", true},
      {dir / "real/data/a.prd", dir / "linked", true},
      {dir / "linked/data/a.prd", dir / "real", true},
      {dir / "linked/data/a.prd", dir / "linked/", true},
      {dir / "linked/data/../data/a.prd", dir / "linked/data/..", true},
      {dir / "real/data/missing/b.prd", dir / "linked/data", true},  // not there (yet)
      {dir / "linked", dir / "real", true},                         // the folder itself, through its link
      {dir / "real", dir / "real/data", false},
      {dir / "realm/a.prd", dir / "real", false},  // a longer name is no folder below
      {dir / "real/data/a.prd", dir / "missing", false},
      {dir / "real/data/a.prd", fs::path(), false},
      // A file named through a link lies where its name does (a save that replaces it writes there).
      {dir / "filelink.prd", dir / "real", false},
      {dir / "filelink.prd", dir, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path.string() + " below " + c.Folder.string());
    EXPECT_EQ(PathLiesBelow(c.Path, c.Folder), c.Below);
  }
  EXPECT_EQ(PathAsFound(dir / "linked/data/./a.prd"), dir / "real/data/a.prd");
  EXPECT_EQ(PathAsFound(dir / "filelink.prd"), dir / "filelink.prd");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lirvo
