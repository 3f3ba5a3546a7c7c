/// The application object and the program's run from start-up to end.
#ifndef UI_FRAMEWORK_SHELL_APPLICATION_H
#define UI_FRAMEWORK_SHELL_APPLICATION_H

#include "ui/framework/base/shell_services.h"

#include <QApplication>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <signal.h>

class QSocketNotifier;

namespace lirvo {

class IUserInterface;

/// The application object. An exception that reaches the event loop is shown
/// in a message box (UncaughtExceptionText); the program goes on.
class TLirvoApplication : public QApplication {
 public:
  TLirvoApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

/// What the user reads of an exception that escaped while `receiver` handled
/// an event: the message, a blank, then "@" before the object name of the
/// receiver and of each of its parents in turn, up to the window, so that
/// the report names where it happened ("Zu groß @Edit@Panel@Form").
QString UncaughtExceptionText(const std::string& message, const QObject& receiver);

class TLirvoMainForm;

/// What a stop request did.
enum class TStopOutcome {
  Ended,     ///< the program ends (its event loop was told to, or is once the open question has returned)
  Refused,   ///< the user kept the program (the close was cancelled)
  Deferred,  ///< a long operation runs or a waiting window was closed: the request comes again after it
};

/// Closes every modal dialog that waits for the user's answer (a message,
/// a question, an editor's dialog) as its Escape would: each gives its safe
/// answer (Cancel, No) and writes nothing. Progress windows stay. Answers
/// whether one was open.
bool CloseWaitingWindows();

/// A stop signal (`signal`: SIGTERM, SIGINT or SIGHUP) reached the running
/// program of `form`. The input still pending in the focused field is stored
/// first (TFocusedInputStored), so that it counts as an unsaved change. A
/// program that serves automation ends at once; unsaved changes are dropped
/// and named on standard error. The window program closes its window as at
/// the end of a desktop session, asking about unsaved changes once (and
/// saying so on standard error); the request ends with the answer,
/// so that after Cancel the next request asks again. A further request while
/// the question is open, or while the window closes after it, ends the
/// program as the automation server ends. A modal window open at a request
/// is closed first (CloseWaitingWindows), so that the request still asks;
/// during a long operation the request waits until the operation is over.
TStopOutcome HandleStopSignal(TLirvoMainForm& form, int signal);

/// The signals that ask the program to stop: Ctrl+C, kill, and the hang-up
/// of the terminal it was started from when that terminal closes.
inline constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

/// Brings the stop requests (kStopSignals) to the event loop while it exists:
/// the signal handler only writes the signal's number into a pipe, and the
/// loop reads the pipe empty, so that each request is handled once (a pipe
/// left full would wake the loop on every turn) by HandleStopSignal. A
/// hang-up the program was started to ignore (nohup) stays ignored. At its
/// end each signal is handled again as it was before.
class TStopSignals {
 public:
  TStopSignals();
  ~TStopSignals();
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;

 private:
  /// Reads every request that waits and handles the last one.
  void Take();

  int FPipe[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> FNotifier;
  /// What each of kStopSignals did before, and whether this object took it.
  std::array<struct sigaction, kStopSignals.size()> FPrevious{};
  std::array<bool, kStopSignals.size()> FTaken{};
};

/// Shows the fault that ends the program.
using TFailureReporter = std::function<void(const TStartupFailure&)>;

/// The program in a running application object: reads the command line
/// `args` (without the program's name), installs `ui` as the model's user
/// interface, runs the start-up, shows the main window until it closes, and
/// takes everything down again. Answers the exit status: 0; 1 after a fault
/// of the start-up, which `reportFailure` showed; 2 for a command line with
/// unknown options (the usage goes to standard error).
int RunProgram(const std::vector<std::string>& args, IUserInterface& ui, const TFailureReporter& reportFailure);

/// At the end of the program: no record of the program's own formats
/// outlives the program that reads it. The clipboard is emptied when it
/// holds a copied object (the object formats) or the table block this
/// program put there.
void ClearProgramClipboard();

/// The program's entry: the application object, the Qt user interface and
/// RunProgram on the arguments Qt did not take for itself.
int RunLirvo(int argc, char** argv);

}  // namespace lirvo

#endif
