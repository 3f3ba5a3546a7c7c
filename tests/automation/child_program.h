// The built program started as a separate process by the tests, with
// settings and data folders of its own whose user owns the bundled data, so
// that a client may change it.
#pragma once

#include "core/guid.h"
#include "core/owners.h"
#include "temp_folder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <signal.h>

#include <filesystem>
#include <functional>
#include <fstream>

namespace lirvo::test {

class TChildProgram {
 public:
  /// Starts the program with `arguments` on the Qt platform `platform`;
  /// `channels` says what becomes of its standard error (forwarded to the
  /// test's, or kept to be read); `inChild` (when given) runs in the new
  /// process before the program starts (only async-signal-safe calls).
  TChildProgram(const QStringList& arguments, QProcess::ProcessChannelMode channels,
                const QString& platform = QStringLiteral("offscreen"), const std::function<void()>& inChild = {}) {
    const std::filesystem::path config = FFolder.Path() / "config";
    std::filesystem::create_directories(config / "Sarnwerk");
    std::filesystem::create_directories(FFolder.Path() / "data");
    std::ofstream(config / "Sarnwerk" / "lirvo.ini") << "[system]\nuserid=" << GUIDToString(SystemOwnerGUID) << "\n";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.string()));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((FFolder.Path() / "data").string()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1:intercept_tls_get_addr=0"));
    if (platform.startsWith(QLatin1String("vnc"))) {
      // Qt's remote-framebuffer platform never frees its screen's map of
      // changed areas: the leak checker passes over what that plugin
      // allocated, and over nothing else.
      const std::filesystem::path suppressions = FFolder.Path() / "lsan-suppressions";
      std::ofstream(suppressions) << "leak:libqvnc.so\n";
      environment.insert(QStringLiteral("LSAN_OPTIONS"),
                         QStringLiteral("suppressions=") + QString::fromStdString(suppressions.string()));
    }
    FProcess.setProcessEnvironment(environment);
    FProcess.setProcessChannelMode(channels);
    if (inChild) FProcess.setChildProcessModifier(inChild);
    FProcess.start(QStringLiteral(LIRVO_PROGRAM), arguments);
  }
  ~TChildProgram() {
    if (FProcess.state() == QProcess::NotRunning) return;
    FProcess.kill();
    FProcess.waitForFinished(5000);
  }
  TChildProgram(const TChildProgram&) = delete;
  TChildProgram& operator=(const TChildProgram&) = delete;

  QProcess& Process() { return FProcess; }
  bool Signal(int signal) { return ::kill(static_cast<pid_t>(FProcess.processId()), signal) == 0; }

 private:
  TTempFolder FFolder;
  QProcess FProcess;
};

}  // namespace lirvo::test
