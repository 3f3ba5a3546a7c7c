// What the server takes from the program around it: the windows of the old
// project close before a client's load, and the service file by which the
// session bus starts the program for a client.
#include "automation/automation.h"
#include "automation/lirvo_automation.h"
#include "automation/lirvo_server.h"
#include "automation/member_table.h"
#include "automation/service_file.h"
#include "core/safe_file.h"
#include "temp_folder.h"
#include "ui_framework/shell_test_support.h"
#include "ui/framework/shell/automation_hooks.h"
#include "ui/framework/shell/command_line.h"
#include "ui/framework/windows/child_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QPointer>
#include <QProcess>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lirvo::automation {
namespace {

using shelltest::BundledProject;
using shelltest::TStartedShell;

// Loads the same project twice around one open child window, with a failed load between, so the
// window count shows which load closed it.
TEST(ProgramServices, AClientsLoadClosesTheWindowsOfTheOldProject) {
  TStartedShell shell("de_DE.UTF-8", {"--noreg"});
  TLirvoServer server(MainWindowHooks(*shell.Form));
  const TMemberDescriptor& load = *FindMember("LoadProject");
  ASSERT_FALSE(server.Invoke(load, {BundledProject().string()}).Fault);

  // QPointer turns null when the window is destroyed, so the visibility check and the delete below
  // hold whether the load hides the window or deletes it.
  QPointer<TQ6Window> window = new TQ6Window;
  ShowChildWindow(window);
  // Shows that the window is counted at all; without this, the empty list after the load would
  // prove nothing.
  ASSERT_EQ(ChildWindows().size(), 1);
  // A file that is not there replaces nothing: the window stays.
  ASSERT_FALSE(server.Invoke(load, {BundledProject().string() + ".missing"}).Fault);
  // A missing file is no Fault, so only the window count tells that this load left the old project
  // alone.
  EXPECT_EQ(ChildWindows().size(), 1);
  // Loading the path that is already open replaces the project too.
  ASSERT_FALSE(server.Invoke(load, {BundledProject().string()}).Fault);
  EXPECT_TRUE(ChildWindows().isEmpty());
  EXPECT_TRUE(!window || !window->isVisible());
  delete window.data();
}

TEST(ProgramServices, AUsersStartTellsOnceThatTheBusNameIsTaken) {
  // Another program holds the name already.
  const QString name = QStringLiteral("de.sarnwerk.LirvoTest.Taken");
  const QString holderName = QStringLiteral("other-program");
  {
    // The holder needs a connection of its own, as one connection cannot compete with itself for a
    // name. Qt keeps the connection open under holderName after this object leaves its scope, so
    // the name stays taken through both cases.
    QDBusConnection holder = QDBusConnection::connectToBus(QDBusConnection::SessionBus, holderName);
    ASSERT_TRUE(holder.isConnected());
    ASSERT_TRUE(holder.registerService(name));
  }
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    // How many messages the user must have been shown once the events have run.
    std::size_t Notices;
  };
  const TCase cases[] = {
      {"a user's start", {"--bus-name=" + name.toStdString()}, 1},
      {"without automation", {"--noreg", "--bus-name=" + name.toStdString()}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new shell for each case, so that the texts of one case are not counted in the next.
    TStartedShell shell("de_DE.UTF-8", c.Args);
    RegisterAutomation();
    std::unique_ptr<QObject> running = AutomationHooks().Start(ParseCommandLine(c.Args), *shell.Form);
    EXPECT_EQ(running, nullptr);
    // The user hears of it once the window is up, not before.
    EXPECT_TRUE(shell.UI().Texts().empty());
    // No event loop runs in the test, so the deferred notice appears only through these calls.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const std::vector<std::string> texts = shell.UI().Texts();
    // Stops the test on a wrong count, because the checks below read the first text and record.
    ASSERT_EQ(texts.size(), c.Notices);
    if (c.Notices == 0) continue;
    EXPECT_NE(texts[0].find("Die Automation ist nicht verfügbar"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(name.toStdString()), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("--noreg"), std::string::npos) << texts[0];
    EXPECT_EQ(shell.UI().Records()[0].kind, TMsgKind::Warning);
  }
  // Asking for holderName again gives the connection opened above; the name is released before
  // that connection is dropped.
  QDBusConnection::connectToBus(QDBusConnection::SessionBus, holderName).unregisterService(name);
  QDBusConnection::disconnectFromBus(holderName);
}

// Compares the whole text, line order and final newline included. The name kServiceName needs no
// --bus-name in the Exec line, while org.example.Other does, so that the started program takes the
// name the bus waits for.
TEST(ProgramServices, TheServiceFileStartsTheProgramForItsName) {
  struct TCase {
    const char* name;
    const char* program;
    const char* exec;
  };
  const TCase cases[] = {
      {kServiceName, "/usr/bin/lirvo", "/usr/bin/lirvo --automation"},
      {"org.example.Other", "/usr/bin/lirvo", "/usr/bin/lirvo --automation --bus-name=org.example.Other"},
      // The bus splits the line as a shell would.
      {kServiceName, "/opt/my tools/lirvo", "\"/opt/my tools/lirvo\" --automation"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(ServiceFileText(c.name, c.program),
              std::string("[D-BUS Service]\nName=") + c.name + "\nExec=" + c.exec + "\n");
  }
  EXPECT_EQ(ServiceFilePath("/home/u/.local/share", kServiceName),
            "/home/u/.local/share/dbus-1/services/de.sarnwerk.Lirvo.service");
}

// Runs the built program as a child process, first to write the service file and then to remove
// it, and checks the disk after each run.
TEST(ProgramServices, TheProgramWritesAndRemovesItsServiceFileAndEnds) {
  test::TTempFolder folder;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Sends the child's data and settings to the temporary folder, so the service files of whoever
  // runs the test stay untouched.
  environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(folder.Path().string()));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(folder.Path().string()));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // Replaces any inherited sanitizer options; in a build with the address sanitizer, a leak then
  // shows as a nonzero exit code.
  environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1:intercept_tls_get_addr=0"));
  const auto run = [&](const QStringList& args) {
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LIRVO_PROGRAM), args);
    // EXPECT, since ASSERT cannot be used in a lambda that returns a value. After 60 seconds
    // without an end, the QProcess destructor kills the child.
    EXPECT_TRUE(program.waitForFinished(60000)) << "the program did not end by itself";
    return program.exitCode();
  };
  const std::filesystem::path file = ServiceFilePath(folder.Path(), "org.example.Lirvo");
  EXPECT_EQ(run({QStringLiteral("--register-automation"), QStringLiteral("--bus-name=org.example.Lirvo")}), 0);
  ASSERT_TRUE(std::filesystem::exists(file));
  // The Exec line must hold the path by which the test started the program.
  EXPECT_EQ(ReadWholeFile(file), ServiceFileText("org.example.Lirvo", LIRVO_PROGRAM));
  // The bus name selects the file, so removing it takes the same name as writing it.
  EXPECT_EQ(run({QStringLiteral("--unregister-automation"), QStringLiteral("--bus-name=org.example.Lirvo")}), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace lirvo::automation
