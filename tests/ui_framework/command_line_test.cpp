// The command line: how arguments are read, and what a started program shows
// for each form of it (language item, user-interface and data language,
// project) on systems of several languages.
#include "ui/framework/shell/command_line.h"
#include "shell_test_support.h"

#include <gtest/gtest.h>

#include <QMdiArea>

#include <string>
#include <vector>

namespace lirvo {
namespace {

using shelltest::BundledBase;
using shelltest::TStartedShell;

// Each row gives the arguments and the whole result expected, so an option that leaks into another
// field fails as well. The value of --lang is cut at the underscore and put in small letters, so
// "pt_BR" gives "pt". A word starting with two dashes that is not recognised goes to Unknown,
// while "-embedding" with one dash counts as a project. After a bare "--" even "--noreg" is a
// project, and the "--" itself is dropped.
TEST(CommandLine, ReadsOptionsAndProjects) {
  struct TCase {
    std::vector<std::string> args;
    // Without a value no language was asked for. An empty "--lang=" also leaves it so, and its
    // full text goes to Unknown.
    std::optional<std::string> language;
    bool noReg, automation, help;
    std::vector<std::string> projects;
    std::vector<std::string> unknown;
  };
  const TCase cases[] = {
      {{}, std::nullopt, false, false, false, {}, {}},
      {{"--lang=DE"}, "de", false, false, false, {}, {}},
      {{"--lang=pt_BR"}, "pt", false, false, false, {}, {}},
      {{"--lang="}, std::nullopt, false, false, false, {}, {"--lang="}},
      {{"--noreg", "a.prd"}, std::nullopt, true, false, false, {"a.prd"}, {}},
      {{"--automation"}, std::nullopt, false, true, false, {}, {}},
      {{"-Embedding"}, std::nullopt, false, true, false, {}, {}},
      // Case matters: in lower case it is a file name.
      {{"-embedding"}, std::nullopt, false, false, false, {"-embedding"}, {}},
      {{"--Embedding"}, std::nullopt, false, false, false, {}, {"--Embedding"}},
      {{"a.prd", "b.prd"}, std::nullopt, false, false, false, {"a.prd", "b.prd"}, {}},
      {{"--", "--noreg"}, std::nullopt, false, false, false, {"--noreg"}, {}},
      {{"--help"}, std::nullopt, false, false, true, {}, {}},
  };
  for (const TCase& c : cases) {
    // The rows share the same checks, so the trace is what tells which arguments failed.
    SCOPED_TRACE(testing::PrintToString(c.args));
    const TCommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.Language, c.language);
    EXPECT_EQ(line.NoReg, c.noReg);
    EXPECT_EQ(line.Automation, c.automation);
    EXPECT_EQ(line.Help, c.help);
    EXPECT_EQ(line.Projects, c.projects);
    EXPECT_EQ(line.Unknown, c.unknown);
  }
}

// The options combine: "--unregister-automation" with "--bus-name=a.b" sets both the flag and the
// name. Registering is a flag apart from Automation, and behind "--" the same word is only a
// project name.
TEST(CommandLine, ReadsTheAutomationOptions) {
  struct TCase {
    std::vector<std::string> args;
    std::optional<std::string> busName;
    bool registerAutomation, unregisterAutomation;
    std::vector<std::string> projects;
    std::vector<std::string> unknown;
  };
  const TCase cases[] = {
      {{"--automation", "--bus-name=org.example.Lirvo2"}, "org.example.Lirvo2", false, false, {}, {}},
      // A name is needed; without one the option is not ours.
      {{"--bus-name="}, std::nullopt, false, false, {}, {"--bus-name="}},
      {{"--register-automation"}, std::nullopt, true, false, {}, {}},
      {{"--unregister-automation", "--bus-name=a.b"}, "a.b", false, true, {}, {}},
      {{"--", "--register-automation"}, std::nullopt, false, false, {"--register-automation"}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const TCommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.BusName, c.busName);
    EXPECT_EQ(line.RegisterAutomation, c.registerAutomation);
    EXPECT_EQ(line.UnregisterAutomation, c.unregisterAutomation);
    EXPECT_EQ(line.Projects, c.projects);
    EXPECT_EQ(line.Unknown, c.unknown);
  }
}

// Only the ending after the last dot of the file name is replaced, so "demo.old.szn" becomes
// "demo.old.prd". A dot in a folder name does not count: "/p.v2/demo" has no ending and gets
// ".prd" appended.
TEST(CommandLine, ProjectNamesBecomeProductsFiles) {
  EXPECT_EQ(ProductsFileOf("/p/demo.prz"), "/p/demo.prd");
  EXPECT_EQ(ProductsFileOf("/p/demo"), "/p/demo.prd");
  EXPECT_EQ(ProductsFileOf("-embedding"), "-embedding.prd");
  EXPECT_EQ(ProductsFileOf("/p.v2/demo"), "/p.v2/demo.prd");
  EXPECT_EQ(ProductsFileOf("/p/demo.old.szn"), "/p/demo.old.prd");
  // The products file named in capitals is that file, not another one in small letters.
  EXPECT_EQ(ProductsFileOf("/p/DEMO.PRD"), "/p/DEMO.PRD");
  EXPECT_EQ(ProductsFileOf("/p/demo.Prd"), "/p/demo.Prd");
  // The ending here is "~PRD", not "PRD" in other letters, so it is replaced like any foreign
  // ending.
  EXPECT_EQ(ProductsFileOf("/p/demo.~PRD"), "/p/demo.prd");
}

/// One start of the program and what it shows after the start-up tick.
struct TStartCase {
  const char* name;
  const char* systemLocale;
  std::vector<std::string> args;  ///< "@" stands for the bundled project's base name
  // The language item with the check mark after the tick; it can differ from both languages below.
  TLanguageItem checked;
  const char* translation;
  const char* dataLanguage;
  bool projectOpened;
  // Whether the start-up timer runs after the start. The test also takes its opposite as the
  // expected automation mode.
  bool tickArmed;
};

// Every row starts a shell of its own with a system locale and arguments, checks the timer, runs
// the tick and then compares what the program shows. For "--lang=pt" on a German system that is
// the English item, the interface in "pt" and the data in "EN".
TEST(CommandLine, StartsTheProgramAsEachFormAsks) {
  const TStartCase cases[] = {
      {"no argument, German system", "de_DE.UTF-8", {}, TLanguageItem::German, "de", "DE", false, true},
      {"no argument, Czech system", "cs_CZ.UTF-8", {}, TLanguageItem::Czech, "cs", "CS", false, true},
      // Languages without an item of their own check the English one; the
      // interface keeps the system's language, the data become English.
      {"no argument, Portuguese system", "pt_PT.UTF-8", {}, TLanguageItem::English, "pt", "EN", false, true},
      {"no argument, Russian system", "ru_RU.UTF-8", {}, TLanguageItem::English, "ru", "EN", false, true},
      {"--lang=DE", "en_US.UTF-8", {"--lang=DE"}, TLanguageItem::German, "de", "DE", false, true},
      {"--lang=pt", "de_DE.UTF-8", {"--lang=pt"}, TLanguageItem::English, "pt", "EN", false, true},
      {"a processes file", "de_DE.UTF-8", {"@.prz"}, TLanguageItem::German, "de", "DE", true, true},
      // Two projects: nothing happens; the German item keeps its check mark
      // and the data language of the start stays.
      {"two projects", "cs_CZ.UTF-8", {"@.prd", "@.prd"}, TLanguageItem::German, "cs", "CS", false, true},
      {"--automation", "cs_CZ.UTF-8", {"--automation"}, TLanguageItem::German, "cs", "CS", false, false},
      {"-Embedding", "cs_CZ.UTF-8", {"-Embedding"}, TLanguageItem::German, "cs", "CS", false, false},
      {"-embedding", "de_DE.UTF-8", {"-embedding"}, TLanguageItem::German, "de", "DE", false, true},
      {"--noreg with a project", "fr_FR.UTF-8", {"--noreg", "@.prd"}, TLanguageItem::French, "fr", "FR", true, true},
  };
  for (const TStartCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args;
    // Taken by value because the placeholder is replaced in the copy: "@.prz" becomes the bundled
    // base name followed by ".prz".
    for (std::string arg : c.args) {
      if (arg.starts_with("@")) arg = BundledBase() + arg.substr(1);
      args.push_back(arg);
    }
    TStartedShell shell(c.systemLocale, args);
    ASSERT_FALSE(shell.Failure);
    // This has to be read before the tick, since afterwards the timer is stopped in every row.
    // Interval and single shot hold for the rows with an unarmed timer too.
    EXPECT_EQ(shell.Form->StartupTimer().isActive(), c.tickArmed);
    EXPECT_EQ(shell.Form->StartupTimer().interval(), 500);
    EXPECT_TRUE(shell.Form->StartupTimer().isSingleShot());
    shell.Tick();
    EXPECT_FALSE(shell.Form->StartupTimer().isActive());
    // Item, translation and data language are compared separately because they can part: an
    // automation start on a Czech system keeps the German item while both languages are Czech.
    EXPECT_EQ(shell.Form->CheckedLanguage(), c.checked);
    EXPECT_EQ(UiLanguage(), c.translation);
    EXPECT_EQ(CurrentDataLanguageCode(), c.dataLanguage);
    const TProjectFacts project = CurrentProjectFacts();
    EXPECT_EQ(project.Loaded, c.projectOpened);
    // The base name is compared only where a project was opened; the other rows expect none to be
    // loaded.
    if (c.projectOpened) {
      EXPECT_EQ(project.BaseName, BundledBase());
    }
    EXPECT_EQ(InAutomationMode(), !c.tickArmed);
  }
}

// The small-letter "-embedding" is read as a project, so the tick tries to open "-embedding.prd".
// The failure must reach the user as a message naming that file, and the title stays the plain
// program name.
TEST(CommandLine, AProjectThatCannotBeReadLeavesTheWindowWithoutProject) {
  TStartedShell shell("de_DE.UTF-8", {"-embedding"});
  shell.Tick();
  // Stops the test here if there is no message, because front() on an empty list is undefined.
  ASSERT_FALSE(shell.UI().Texts().empty());
  EXPECT_NE(shell.UI().Texts().front().find("Projektlesefehler"), std::string::npos);
  EXPECT_NE(shell.UI().Texts().front().find("-embedding.prd"), std::string::npos);
  EXPECT_FALSE(CurrentProjectFacts().Loaded);
  EXPECT_EQ(shell.Form->windowTitle().toStdString(), "LIRVO - Version 2.43");
}

// A project is given so that the effect of the tick can be seen: it must not load while the
// program is busy, and must load afterwards.
TEST(CommandLine, TheTickWaitsWhileTheProgramIsBusy) {
  TStartedShell shell("de_DE.UTF-8", {shelltest::BundledProject().string()});
  {
    // The inner block ends the busy state before the second tick.
    TBusyScope busy;
    shell.Tick();
    // The timer is single-shot, so its being active here means that the start-up is still pending
    // and not lost.
    EXPECT_TRUE(shell.Form->StartupTimer().isActive());
    EXPECT_FALSE(CurrentProjectFacts().Loaded);
  }
  shell.Tick();
  EXPECT_FALSE(shell.Form->StartupTimer().isActive());
  EXPECT_TRUE(CurrentProjectFacts().Loaded);
}

TEST(CommandLine, AnAutomationStartShowsAMinimisedWindow) {
  TStartedShell shell("de_DE.UTF-8", {"-Embedding"});
  shell.Form->ShowAsStarted();
  EXPECT_TRUE(shell.Form->isMinimized());
}

}  // namespace
}  // namespace lirvo
