#include "ui/framework/shell/application.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/ui_services.h"
#include "project/project.h"
#include "exchange/clipboard/object_clipboard.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/grids/table_clipboard.h"
#include "ui/framework/shell/automation_hooks.h"
#include "ui/framework/shell/command_line.h"
#include "ui/framework/base/languages.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/shell/qt_user_interface.h"
#include "ui/framework/base/shell_services.h"
#include "ui/framework/base/shell_state.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/object_window.h"

#include <QDialog>
#include <QMessageBox>
#include <QPalette>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <array>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace lirvo {

namespace {

/// The write end of the pipe through which a stop signal reaches the event
/// loop. The one program-wide variable of the shell outside its state: a
/// signal handler may reach nothing else (no context, no allocation), and
/// the handler and the pipe belong to the process, not to a session.
int gStopPipeWrite = -1;

/// The main window of the running program; nullptr before it exists.
TLirvoMainForm* RunningMainForm() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TLirvoMainForm*>(widget)) return form;
  return nullptr;
}

}  // namespace

TStopSignals::TStopSignals() {
  if (::pipe2(FPipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
  gStopPipeWrite = FPipe[1];
  FNotifier = std::make_unique<QSocketNotifier>(FPipe[0], QSocketNotifier::Read);
  QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { Take(); });
  struct sigaction action {};
  action.sa_handler = [](int signal) {
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(gStopPipeWrite, &byte, 1);
  };
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    const int signal = kStopSignals[i];
    struct sigaction& previous = FPrevious[i];
    if (::sigaction(signal, nullptr, &previous) != 0) continue;
    if (signal == SIGHUP && previous.sa_handler == SIG_IGN) continue;
    FTaken[i] = ::sigaction(signal, &action, nullptr) == 0;
  }
}

TStopSignals::~TStopSignals() {
  if (!FNotifier) return;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i)
    if (FTaken[i]) ::sigaction(kStopSignals[i], &FPrevious[i], nullptr);
  FNotifier.reset();
  gStopPipeWrite = -1;
  ::close(FPipe[0]);
  ::close(FPipe[1]);
}

void TStopSignals::Take() {
  int signal = 0;
  unsigned char bytes[64];
  for (ssize_t got; (got = ::read(FPipe[0], bytes, sizeof bytes)) > 0;) signal = bytes[got - 1];
  if (signal == 0) return;
  if (TLirvoMainForm* form = RunningMainForm())
    HandleStopSignal(*form, signal);
  else
    QCoreApplication::exit(0);
}

namespace {

/// What the program keeps of the stop requests while it runs.
struct TStopRequests {
  enum class TStage {
    Idle,     ///< no request is being handled: the next one asks
    Closing,  ///< a request closes the window: its question is open, or the windows go after the answer
    Ending,   ///< the event loop was told to end
  };
  TStage Stage = TStage::Idle;
  /// A further request came while the window was closing: the program ends
  /// whatever the answer to the question was.
  bool EndWanted = false;
};

/// The loaded project's name when it holds unsaved changes; empty otherwise.
std::string UnsavedProjectName() {
  const TProject* project = FindCurrentProject();
  return project && project->HasUnsavedChanges() ? project->BaseName() : std::string();
}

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

bool CloseWaitingWindows() {
  bool closed = false;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    // A progress window waits for nobody: its operation runs.
    if (!dialog || !dialog->isVisible() || !dialog->isModal() || qobject_cast<TFormProgress*>(dialog)) continue;
    dialog->reject();
    closed = true;
  }
  return closed;
}

namespace {

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "SIGTERM";
  }
}

/// Ends the program's event loop; the unsaved changes of the loaded project,
/// which go with it, are named on standard error.
TStopOutcome EndProgram(int signal) {
  ShellState<TStopRequests>().Stage = TStopRequests::TStage::Ending;
  if (const std::string unsaved = UnsavedProjectName(); !unsaved.empty())
    std::cerr << "lirvo: " << SignalName(signal) << ": the unsaved changes of " << unsaved << " are dropped\n";
  QCoreApplication::exit(0);
  return TStopOutcome::Ended;
}

/// Handles the request `signal` again once the event loop has turned.
void HandleAgainLater(TLirvoMainForm& form, int signal) {
  QTimer::singleShot(100, &form, [&form, signal] { HandleStopSignal(form, signal); });
}

}  // namespace

TStopOutcome HandleStopSignal(TLirvoMainForm& form, int signal) {
  TStopRequests& requests = ShellState<TStopRequests>();
  using TStage = TStopRequests::TStage;
  if (requests.Stage == TStage::Ending) {
    QCoreApplication::exit(0);
    return TStopOutcome::Ended;
  }
  // A user who is asked and stops the program again wants it to end: the
  // question gets its safe answer, and so does whatever else the closing
  // window asks; the request that asked ends the program once the close has
  // returned.
  if (requests.Stage == TStage::Closing) {
    requests.EndWanted = true;
    if (CloseWaitingWindows() || ProgramBusy()) HandleAgainLater(form, signal);
    return TStopOutcome::Ended;
  }
  // A window that waits for an answer gets its safe answer, and a load, save
  // or calculation finishes first: the request comes again after them, when
  // the code that waited has gone on and nothing holds the program.
  const bool closed = CloseWaitingWindows();
  if (closed || ProgramBusy()) {
    HandleAgainLater(form, signal);
    return TStopOutcome::Deferred;
  }
  // What was typed into a field and not yet left is unsaved work like any
  // other: it is stored before the program asks about it or drops it.
  const TFocusedInputStored input;
  // A program that serves other programs has nobody to ask.
  if (InAutomationMode()) return EndProgram(signal);
  // As at the end of a desktop session: the window closes as by its close
  // button, which asks about unsaved changes once. The request ends with the
  // answer: after Cancel the next request asks again.
  const std::string unsaved = UnsavedProjectName();
  if (!unsaved.empty())
    std::cerr << "lirvo: " << SignalName(signal) << ": asking whether to save the changes of " << unsaved << "\n";
  requests.Stage = TStage::Closing;
  requests.EndWanted = false;
  bool closedWindow = false;
  try {
    closedWindow = form.close();
  } catch (...) {
    // A close that failed leaves the program as it was: the next request asks.
    requests.Stage = TStage::Idle;
    requests.EndWanted = false;
    throw;
  }
  const bool endWanted = std::exchange(requests.EndWanted, false);
  if (closedWindow) {
    requests.Stage = TStage::Ending;
    QCoreApplication::exit(0);
    return TStopOutcome::Ended;
  }
  if (endWanted) return EndProgram(signal);
  requests.Stage = TStage::Idle;
  if (!unsaved.empty()) std::cerr << "lirvo: " << SignalName(signal) << ": cancelled; the program goes on\n";
  input.GiveFocusBack();
  return TStopOutcome::Refused;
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
