// The exchange commands join the shell through their registration: on a main
// window built before or after it, once however often it runs; the database
// commands follow the loaded project; the data raster's step joins the
// start-up once.
#include "ui/exchange/exchange_registration.h"

#include "core/context.h"
#include "ui/exchange/exchange_commands.h"
#include "ui/framework/shell/main_form.h"
#include "ui_framework/shell_test_support.h"

#include <gtest/gtest.h>

#include <QAction>

#include <algorithm>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using shelltest::BundledProject;
using shelltest::TStartedShell;

/// The commands that need a loaded project, and those that ask for it themselves.
const char* const kNeedAProject[] = {"ActExport", "MnuExportDatabase", "MnuChangeGUID"};
const char* const kAlwaysOn[] = {"MnuExportHtml", "MnuLoadDataRaster", "MnuUpdateDataraster", "mnuEcospold",
                                 "MnuKastEl", "MnuImport"};

TEST(ExchangeRegistration, TheDatabaseCommandsFollowTheLoadedProject) {
  TStartedShell shell("de_DE.UTF-8", {}, &RegisterExchangeCommands);
  ASSERT_TRUE(shell.Form);
  // Several of the commands are the maker's: hidden (and so disabled) for others.
  Q6().MakerMode = true;
  TLirvoMainForm form(shell.Plan);
  for (const char* name : kNeedAProject) EXPECT_FALSE(form.FindAction(name)->isEnabled()) << name;
  for (const char* name : kAlwaysOn) EXPECT_TRUE(form.FindAction(name)->isEnabled()) << name;
  ASSERT_TRUE(form.OpenProject(BundledProject().string()));
  for (const char* name : kNeedAProject) EXPECT_TRUE(form.FindAction(name)->isEnabled()) << name;
  for (const char* name : kAlwaysOn) EXPECT_TRUE(form.FindAction(name)->isEnabled()) << name;
}

TEST(ExchangeRegistration, AWindowOfBeforeTheRegistrationGetsItsCommandsOnce) {
  TStartedShell shell("de_DE.UTF-8", {});
  ASSERT_TRUE(shell.Form);
  RegisterExchangeCommands();
  RegisterExchangeCommands();
  EXPECT_EQ(shell.Form->findChildren<TExchangeCommands*>().size(), 1);
  ASSERT_NE(ExchangeCommandsOf(*shell.Form), nullptr);
  // A window built afterwards has commands of its own.
  TLirvoMainForm second(shell.Plan);
  ASSERT_NE(ExchangeCommandsOf(second), nullptr);
  EXPECT_NE(ExchangeCommandsOf(second), ExchangeCommandsOf(*shell.Form));
  EXPECT_EQ(second.findChildren<TExchangeCommands*>().size(), 1);
}

TEST(ExchangeRegistration, TheDataRasterStepJoinsTheStartupOnce) {
  shelltest::TScopedEnv env;
  env.SetSystemLocale("de_DE.UTF-8");
  TScopedContext context;
  RegisterExchangeCommands();
  RegisterExchangeCommands();
  std::vector<std::string> steps;
  ASSERT_FALSE(RunStartup({}, [&](const std::string& step) { steps.push_back(step); }));
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "data raster name"), 1);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back(), "data raster name");
  RunShutdown();
}

}  // namespace
}  // namespace lirvo
