// The program's start-up and end: the order of the initialisations, the
// faults that stop the program, the exit status, maker mode and the rule that
// keeps the bundled projects from being overwritten.
#include "ui/framework/base/shell_services.h"
#include "core/owners.h"
#include "core/settings.h"
#include "ui/framework/shell/application.h"
#include "shell_test_support.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using shelltest::BundledProject;
using shelltest::DataDir;
using shelltest::TScopedEnv;

/// An empty folder in the temporary folder, removed at the end.
class TTempDir {
 public:
  explicit TTempDir(const std::string& name)
      : Path(fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
    fs::remove_all(Path);
    fs::create_directories(Path);
  }
  ~TTempDir() {
    std::error_code ec;
    fs::remove_all(Path, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  fs::path Path;
};

/// Each step once; the settings before the owner list, which adds the
/// settings' user; the name library before the code trees named from it.
TEST(Startup, RunsEveryStepOnceInItsOrder) {
  TScopedEnv env;
  env.SetSystemLocale("de_DE.UTF-8");
  TScopedContext context;
  std::vector<std::string> steps;
  ASSERT_FALSE(RunStartup({}, [&](const std::string& step) { steps.push_back(step); }));
  const auto at = [&](const char* step) {
    EXPECT_EQ(std::count(steps.begin(), steps.end(), step), 1) << step;
    return std::find(steps.begin(), steps.end(), step) - steps.begin();
  };
  EXPECT_LT(at("settings"), at("owner list"));
  EXPECT_LT(at("name library"), at("NACE tree"));
  EXPECT_LT(at("name library"), at("SNAP tree"));
  EXPECT_LT(at("class registry"), at("NACE tree"));
  EXPECT_LT(at("settings"), at("units of measure"));
  EXPECT_EQ(std::set<std::string>(steps.begin(), steps.end()).size(), steps.size());
  RunShutdown();
}

TEST(Startup, TheOwnerListHoldsTheUserOfTheSettings) {
  TScopedEnv env;
  env.SetSystemLocale("de_DE.UTF-8");
  TScopedContext context;
  const TGUID user{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  {
    TQ6InitFile settings(context->SettingsFile());
    settings.SetUserName("Erika Muster");
    settings.SetUserId(user);
  }
  ASSERT_FALSE(RunStartup({}));
  ASSERT_NE(OwnerList(), nullptr);
  const TQ6Owner* actUser = OwnerList()->ActUser();
  ASSERT_NE(actUser, nullptr);
  EXPECT_EQ(actUser->Name(), "Erika Muster");
  EXPECT_TRUE(actUser->IsOwner());
  RunShutdown();
  EXPECT_EQ(OwnerList(), nullptr);
}

struct TFaultCase {
  const char* name;
  bool brokenLibrary;  ///< a library without its functions; else none at all
  const char* text;
  const char* caption;
};

TEST(Startup, AMissingOrBrokenNameLibraryEndsTheProgram) {
  const TFaultCase cases[] = {
      {"no name library", false, "Missing Country Dll", "Setup Error"},
      {"a library without its functions", true, "Wrong Country Dll Format", "Lirvo Internal Error"},
  };
  for (const TFaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir data("lirvo_startup_fault");
    if (c.brokenLibrary)
      fs::copy_file(fs::path(LIRVO_BROKEN_NAME_LIBRARY_DIR) / "Q6CountriesEN.so", data.Path / "Q6CountriesEN.so");
    TScopedEnv env;
    env.SetSystemLocale("de_DE.UTF-8");
    env.Set("LIRVO_DATA_DIR", data.Path.c_str());
    TScopedContext context;
    THeadlessUI ui;
    std::vector<TStartupFailure> shown;
    const int status = RunProgram({}, ui, [&](const TStartupFailure& f) { shown.push_back(f); });
    EXPECT_NE(status, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, c.text);
    EXPECT_EQ(shown[0].Caption, c.caption);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                             [](const QWidget* w) { return w->isVisible(); }));
    SetUiLanguage("de");
  }
}

TEST(Startup, TheProgramRunsUntilItsWindowCloses) {
  TScopedEnv env;
  env.SetSystemLocale("de_DE.UTF-8");
  TScopedContext context;
  THeadlessUI ui;
  QString title;
  // At the first turn of the event loop the start-up tick is taken at once
  // instead of after its delay; then the project is open and the window closes.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* form = dynamic_cast<TLirvoMainForm*>(w);
      if (form == nullptr || !form->isVisible()) continue;
      EXPECT_TRUE(form->StartupTimer().isActive());
      if (form->StartupTimer().isActive()) form->StartupTick();
      title = form->windowTitle();
      form->close();
    }
  });
  const int status = RunProgram({"--lang=en", BundledProject().string()}, ui, [](const TStartupFailure&) {});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(title.toStdString(), shelltest::BundledBase() + " - LIRVO");
  SetUiLanguage("de");
}

TEST(Startup, UnknownOptionsStopBeforeAnythingStarts) {
  TScopedContext context;
  THeadlessUI ui;
  bool reported = false;
  EXPECT_EQ(RunProgram({"--nore"}, ui, [&](const TStartupFailure&) { reported = true; }), 2);
  EXPECT_EQ(RunProgram({"--help"}, ui, [&](const TStartupFailure&) { reported = true; }), 0);
  EXPECT_FALSE(reported);
  EXPECT_FALSE(context->HasSettings());
}

TEST(Startup, MakerModeIsASwitchOfTheInstallation) {
  struct TCase {
    const char* content;  ///< nullptr: no file
    bool maker;
  };
  const TCase cases[] = {
      {nullptr, false},
      {"[installation]\nmaker=0\n", false},
      {"[installation]\nmaker=1\n", true},
      {"[installation]\nmaker=yes\n", false},
      {"[en]\nmaker=1\n", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "(no file)");
    TTempDir data("lirvo_maker_switch");
    if (c.content) std::ofstream(data.Path / "lirvodata.ini") << c.content;
    TScopedEnv env;
    env.Set("LIRVO_DATA_DIR", data.Path.c_str());
    TScopedContext context;
    EXPECT_EQ(IsSuperUser(), c.maker);
  }
}

TEST(Startup, TheShippedInstallationIsNotInMakerMode) {
  TScopedContext context;
  EXPECT_FALSE(IsSuperUser());
  std::error_code ec;
  const fs::perms perms = fs::status(DataDir() / "lirvodata.ini", ec).permissions();
  ASSERT_FALSE(ec);
  EXPECT_EQ(perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write), fs::perms::none);
}

TEST(Startup, BundledProjectsAreSavedUnderANewName) {
  TScopedContext context;
  TTempDir own("lirvo_own_projects");
  const fs::path data = DataDir();
  EXPECT_TRUE(SaveNeedsNewName(BundledProject()));
  EXPECT_TRUE(SaveNeedsNewName(data / "data" / ".." / "data" / "standard.prd"));
  EXPECT_TRUE(SaveNeedsNewName(data / "templates" / "new.prd"));  // not there yet: still the installation
  EXPECT_FALSE(SaveNeedsNewName(own.Path / "standard.prd"));
  // A folder whose name only begins like the install folder's is not inside it.
  EXPECT_FALSE(SaveNeedsNewName(data.string() + "-copy/standard.prd"));
}

}  // namespace
}  // namespace lirvo
