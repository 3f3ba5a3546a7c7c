// The window tests' safety net against a modal dialog nobody answers: the
// test program's application object comes with a watchdog that, when a
// dialog has been waiting for an answer for too long, fails the running test
// naming the dialog and closes it, so that the test goes on instead of
// blocking until the test runner kills the program.
#ifndef TESTS_UI_FRAMEWORK_MODAL_WATCHDOG_H
#define TESTS_UI_FRAMEWORK_MODAL_WATCHDOG_H

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

namespace lirvo::test {

/// Looks every `interval` ms, while an event loop runs inside the test (a
/// dialog's exec), for the modal dialog waiting there; one that is still the
/// same after `checks` looks is closed (rejected) and the test fails with its
/// title and class. The limit counts looks, not the wall clock.
class TModalWatchdog {
 public:
  TModalWatchdog(int interval, int checks);

  /// Changes the look interval (ms) and the looks a dialog may wait; answers
  /// the previous pair.
  std::pair<int, int> SetLimit(int interval, int checks);
  /// "title (class)" of every dialog closed so far, in order.
  const std::vector<std::string>& Closed() const { return FClosed; }

 private:
  void Look();

  QTimer FTimer;
  int FChecks;
  QPointer<QWidget> FWaiting;
  int FLooks = 0;
  std::vector<std::string> FClosed;
};

/// The watchdog of the test program; nullptr while no application exists.
TModalWatchdog* ModalWatchdog();

}  // namespace lirvo::test

#endif
