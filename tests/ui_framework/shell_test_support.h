// Helpers of the shell tests: the application object for the whole test
// program, environment variables set for one test, and a started program
// (context, start-up, main window) taken down again at the end.
#ifndef TESTS_UI_FRAMEWORK_SHELL_TEST_SUPPORT_H
#define TESTS_UI_FRAMEWORK_SHELL_TEST_SUPPORT_H

#include "core/context.h"
#include "core/ui_services.h"
#include "ui/framework/shell/command_line.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/base/shell_services.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo::shelltest {

/// Sets environment variables for its lifetime (nullptr unsets one) and puts
/// back what was there before.
class TScopedEnv {
 public:
  TScopedEnv() = default;
  ~TScopedEnv() {
    for (const auto& [name, value] : FSaved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

  void Set(const std::string& name, const char* value) {
    if (!FSaved.contains(name)) {
      const char* old = std::getenv(name.c_str());
      FSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name.c_str(), value, 1);
    else
      unsetenv(name.c_str());
  }
  /// The user's locale: LANG = `locale`, no LC_ALL or LC_MESSAGES to override it.
  void SetSystemLocale(const char* locale) {
    Set("LANG", locale);
    Set("LC_ALL", nullptr);
    Set("LC_MESSAGES", nullptr);
    Set("LANGUAGE", nullptr);
  }

 private:
  std::map<std::string, std::optional<std::string>> FSaved;
};

/// The install data folder of the build tree.
inline std::filesystem::path DataDir() { return Q6().InstallDataDir(); }
/// The products file of the bundled project and its base name.
inline std::filesystem::path BundledProject() { return DataDir() / "data" / "standard.prd"; }
inline std::string BundledBase() { return (DataDir() / "data" / "standard").string(); }

/// A program started as the program starts, on a system with the locale
/// `systemLocale`: its own context with a headless user interface, the
/// registrations of the libraries above the framework (`registerLibraries`,
/// run in that context first, as the program's main does before it runs),
/// the user-interface language of the start, the start-up and (when it did
/// not fail) the main window for the command line. Everything is taken down
/// and the German texts are back at the end.
class TStartedShell {
 public:
  TStartedShell(const char* systemLocale, const std::vector<std::string>& args,
                const std::function<void()>& registerLibraries = {})
      : FInstalled(FUI) {
    if (registerLibraries) registerLibraries();
    FEnv.SetSystemLocale(systemLocale);
    Plan = PlanStartup(ParseCommandLine(args), SystemPrimaryLanguage());
    SetUiLanguage(StartupTranslationCode());
    Failure = RunStartup({});
    if (!Failure) Form = std::make_unique<TLirvoMainForm>(Plan);
  }
  ~TStartedShell() {
    Form.reset();
    RunShutdown();
    SetUiLanguage("de");
  }
  TStartedShell(const TStartedShell&) = delete;
  TStartedShell& operator=(const TStartedShell&) = delete;

  /// Fires the start-up tick now when it is armed (as 500 ms later it would).
  void Tick() {
    if (Form->StartupTimer().isActive()) Form->StartupTick();
  }
  THeadlessUI& UI() { return FUI; }
  TScopedEnv& Env() { return FEnv; }

  TStartPlan Plan;
  std::optional<TStartupFailure> Failure;
  std::unique_ptr<TLirvoMainForm> Form;

 private:
  TScopedEnv FEnv;
  TScopedContext FContext;
  THeadlessUI FUI;
  TScopedUserInterface FInstalled;
};

}  // namespace lirvo::shelltest

#endif
