// The window program (no automation start) under real stop signals, started
// as a separate process on the offscreen platform: the first SIGTERM asks
// about unsaved changes and a second ends it, dropping them and saying so;
// and a message that waits for the user while the project loads does not
// hold the request.
#include "automation/lirvo_automation.h"
#include "child_program.h"
#include "core/guid.h"
#include "core/owners.h"
#include "project/project_io.h"
#include "temp_folder.h"
#include "ui_framework/shell_test_support.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QProcess>
#include <QTest>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace lirvo::automation {
namespace {

namespace fs = std::filesystem;
using shelltest::BundledProject;

constexpr int kStartSeconds = 90;  // a sanitized program starts slowly

/// The bundled project's parts copied into `folder`; answers the products file.
fs::path CopyBundled(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(BundledProject().parent_path()))
    if (entry.path().stem() == BundledProject().stem()) fs::copy_file(entry.path(), folder / entry.path().filename());
  return folder / BundledProject().filename();
}

/// The bytes of every file in `folder` but the lock, by name.
std::map<std::string, std::string> FolderContents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == kLockFileExt) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    contents[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return contents;
}

/// The window program on `project`, serving automation under `busName`; its
/// standard error is kept to be read.
class TWindowProgram : public test::TChildProgram {
 public:
  TWindowProgram(const std::filesystem::path& project, const QString& busName)
      : TChildProgram({QStringLiteral("--bus-name=") + busName, QString::fromStdString(project.string())},
                      QProcess::SeparateChannels) {}
};

bool NameOwned(const QString& busName) {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(busName).value();
}

TEST(WindowProgram, TheFirstStopSignalAsksAboutUnsavedChangesAndTheSecondEndsIt) {
  test::TTempFolder folder;
  const fs::path project = CopyBundled(folder.Path());
  const QString busName = QStringLiteral("de.sarnwerk.Lirvo.Window.p%1").arg(::getpid());
  TWindowProgram program(project, busName);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return NameOwned(busName) || program.Process().state() == QProcess::NotRunning; }, kStartSeconds * 1000));
  ASSERT_TRUE(NameOwned(busName)) << program.Process().readAllStandardError().toStdString();
  QDBusInterface server(busName, QString::fromLatin1(kObjectPath), QString::fromLatin1(kInterfaceName));
  server.setTimeout(60000);
  // The project named on the command line is open once the start-up tick ran.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return QDBusReply<int>(server.call(QStringLiteral("GetCountProcesses"))).value() > 0; }, 30000));
  const QDBusMessage renamed = server.call(QStringLiteral("SetProcessName"), 0, QStringLiteral("Geändert"));
  ASSERT_EQ(renamed.type(), QDBusMessage::ReplyMessage) << renamed.errorMessage().toStdString();
  ASSERT_EQ(QDBusReply<int>(server.call(QStringLiteral("GetLasterror"))).value(), 0);
  const auto saved = FolderContents(folder.Path());

  // The first request asks (nobody answers here): the program goes on.
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_TRUE(program.StillRunsAfter(3000)) << program.Process().readAllStandardError().toStdString();
  // The second ends it while the question waits, naming what is dropped.
  ASSERT_TRUE(program.Signal(SIGTERM));
  ASSERT_TRUE(program.Process().waitForFinished(15000)) << "the program still runs after the second SIGTERM";
  EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.Process().exitCode(), 0);
  const std::string errors = program.Process().readAllStandardError().toStdString();
  EXPECT_NE(errors.find("lirvo: SIGTERM: the unsaved changes of "), std::string::npos) << errors;
  EXPECT_NE(errors.find("standard are dropped"), std::string::npos) << errors;
  // Nothing was saved behind the user's back.
  EXPECT_EQ(FolderContents(folder.Path()), saved);
}

TEST(WindowProgram, AMessageShownWhileTheProjectLoadsDoesNotHoldTheStopSignal) {
  // A part missing: the load tells so in a message and waits for the user.
  test::TTempFolder folder;
  const fs::path project = CopyBundled(folder.Path());
  fs::path part = project;
  ASSERT_TRUE(fs::remove(part.replace_extension(".cat")));
  const QString busName = QStringLiteral("de.sarnwerk.Lirvo.Loading.p%1").arg(::getpid());
  TWindowProgram program(project, busName);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return NameOwned(busName) || program.Process().state() == QProcess::NotRunning; }, kStartSeconds * 1000));
  ASSERT_TRUE(NameOwned(busName)) << program.Process().readAllStandardError().toStdString();
  // Calls wait while the load runs, and its message holds it: the first call
  // that gets no answer at once says that the load has begun.
  QDBusInterface server(busName, QString::fromLatin1(kObjectPath), QString::fromLatin1(kInterfaceName));
  bool loading = false;
  for (int round = 0; round < 300 && !loading; ++round) {
    QDBusPendingCall call = server.asyncCall(QStringLiteral("GetCountProcesses"));
    loading = !QTest::qWaitFor([&] { return call.isFinished(); }, 3000);
    if (!loading) {
      ASSERT_EQ(QDBusReply<int>(call).value(), 0) << "the project loaded without waiting for its message";
      QTest::qWait(100);
    }
  }
  ASSERT_TRUE(loading);
  ASSERT_TRUE(program.Signal(SIGTERM));
  // The message is closed, the load ends, and with nothing unsaved the
  // window closes without a question.
  ASSERT_TRUE(program.Process().waitForFinished(15000)) << "the program still runs after SIGTERM";
  EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.Process().exitCode(), 0);
}

}  // namespace
}  // namespace lirvo::automation
