#include "ui/framework/shell/application.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/ui_services.h"
#include "exchange/clipboard/object_clipboard.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/grids/table_clipboard.h"
#include "ui/framework/shell/automation_hooks.h"
#include "ui/framework/shell/command_line.h"
#include "ui/framework/base/languages.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/shell/qt_user_interface.h"
#include "ui/framework/base/ui_text.h"

#include <QMessageBox>
#include <QPalette>
#include <QSocketNotifier>
#include <QStringList>

#include <csignal>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>

#include <signal.h>
#include <unistd.h>

namespace lirvo {

namespace {

/// The write end of the pipe through which a stop signal reaches the event loop.
int gStopPipeWrite = -1;

/// Ends the event loop when the terminal asks the program to stop (Ctrl+C,
/// kill), so that the window position and the settings are kept as after
/// closing the window. The signal handler only writes to a pipe; the event
/// loop reads it.
class TStopSignals {
 public:
  TStopSignals() {
    if (::pipe(FPipe) != 0) return;
    gStopPipeWrite = FPipe[1];
    FNotifier = std::make_unique<QSocketNotifier>(FPipe[0], QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = [](int) {
      const char byte = 1;
      [[maybe_unused]] const auto written = ::write(gStopPipeWrite, &byte, 1);
    };
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
  }
  ~TStopSignals() {
    if (!FNotifier) return;
    for (const int signal : {SIGINT, SIGTERM}) std::signal(signal, SIG_DFL);
    FNotifier.reset();
    gStopPipeWrite = -1;
    ::close(FPipe[0]);
    ::close(FPipe[1]);
  }
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;

 private:
  int FPipe[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> FNotifier;
};

/// Installs a user interface in the model for the program's run.
class TInstalledUserInterface {
 public:
  explicit TInstalledUserInterface(IUserInterface& ui) { Q6().SetUI(&ui); }
  ~TInstalledUserInterface() { Q6().SetUI(nullptr); }
  TInstalledUserInterface(const TInstalledUserInterface&) = delete;
  TInstalledUserInterface& operator=(const TInstalledUserInterface&) = delete;
};

}  // namespace

TLirvoApplication::TLirvoApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("lirvo"));
  setOrganizationName(QStringLiteral("Sarnwerk"));
}

bool TLirvoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const EAbort&) {
    // The user cancelled; there is nothing to tell.
  } catch (const std::exception& e) {
    const QString text = receiver ? UncaughtExceptionText(e.what(), *receiver) : ToQString(e.what());
    Q6().UI().ShowMessage(text.toStdString(), TMsgKind::Error);
  }
  return false;
}

QString UncaughtExceptionText(const std::string& message, const QObject& receiver) {
  QString text = ToQString(message) + QLatin1Char(' ');
  for (const QObject* owner = &receiver; owner; owner = owner->parent()) text += QLatin1Char('@') + owner->objectName();
  return text;
}

int RunProgram(const std::vector<std::string>& args, IUserInterface& ui, const TFailureReporter& reportFailure) {
  const TCommandLine commandLine = ParseCommandLine(args);
  if (commandLine.Help) {
    std::cout << UsageText();
    return 0;
  }
  if (!commandLine.Unknown.empty()) {
    std::cerr << "lirvo: unknown option " << commandLine.Unknown.front() << "\n" << UsageText();
    return 2;
  }
  if (AutomationHooks().BeforeStart)
    if (const std::optional<int> status = AutomationHooks().BeforeStart(commandLine)) return *status;
  const TStartPlan plan = PlanStartup(commandLine, SystemPrimaryLanguage());
  if (plan.TooManyProjects) std::cerr << "lirvo: more than one project named; none is opened\n";

  TInstalledUserInterface installed(ui);
  // The units of measure take their names in the language of the start.
  SetUiLanguage(StartupTranslationCode());
  TStartupOptions options;
  options.WindowColour = QColorToBgr(QApplication::palette().color(QPalette::Base));
  if (const auto failure = RunStartup(options)) {
    reportFailure(*failure);
    RunShutdown();
    return 1;
  }
  int status = 0;
  {
    TLirvoMainForm form(plan);
    std::unique_ptr<QObject> automation;
    if (AutomationHooks().Start) automation = AutomationHooks().Start(commandLine, form);
    form.ShowAsStarted();
    status = QApplication::exec();
  }
  ClearProgramClipboard();
  RunShutdown();
  return status;
}

void ClearProgramClipboard() {
  ClearObjectClipboard();
  ClearTableClipboard();
}

int RunLirvo(int argc, char** argv) {
  TLirvoApplication app(argc, argv);
  std::vector<std::string> args;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
  TQtUserInterface ui;
  TStopSignals stopSignals;
  return RunProgram(args, ui, [](const TStartupFailure& failure) {
    QMessageBox::critical(nullptr, ToQString(failure.Caption), ToQString(failure.Text));
  });
}

}  // namespace lirvo
