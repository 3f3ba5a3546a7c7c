// The application object of the test program: every test runs with one
// TLirvoApplication on the offscreen platform, as the test command does, and
// with the watchdog that closes a modal dialog nobody answers.
#include "modal_watchdog.h"

#include "ui/framework/shell/application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace lirvo {

namespace test {
namespace {

TModalWatchdog* gWatchdog = nullptr;

/// Whether `dialog` may be shown by the platform instead of by Qt: such a
/// dialog has no window of Qt's own to be the active modal one.
bool MayBeNative(const QDialog& dialog) {
  return qobject_cast<const QFileDialog*>(&dialog) || qobject_cast<const QColorDialog*>(&dialog) ||
         qobject_cast<const QFontDialog*>(&dialog) || qobject_cast<const QMessageBox*>(&dialog);
}

/// The modal dialog a test waits in now; nullptr when the test is not inside
/// an event loop of its own or no modal dialog is up.
QWidget* WaitingDialog() {
  if (QThread::currentThread()->loopLevel() == 0) return nullptr;
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(widget);
        dialog && MayBeNative(*dialog) && dialog->testAttribute(Qt::WA_ShowModal) && dialog->isModal())
      return dialog;
  return nullptr;
}

}  // namespace

TModalWatchdog::TModalWatchdog(int interval, int checks) : FChecks(checks) {
  FTimer.setInterval(interval);
  QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] { Look(); });
  FTimer.start();
}

std::pair<int, int> TModalWatchdog::SetLimit(int interval, int checks) {
  const std::pair<int, int> previous{FTimer.interval(), FChecks};
  FTimer.setInterval(interval);
  FChecks = checks;
  FLooks = 0;
  return previous;
}

void TModalWatchdog::Look() {
  QWidget* waiting = WaitingDialog();
  if (waiting != FWaiting) {
    FWaiting = waiting;
    FLooks = 0;
  }
  if (!waiting || ++FLooks < FChecks) return;
  const std::string name = waiting->windowTitle().toStdString() + " (" + waiting->metaObject()->className() + ")";
  FClosed.push_back(name);
  ADD_FAILURE() << "A modal dialog waited unanswered for " << FChecks << " looks " << FTimer.interval()
                << " ms apart and was closed: " << name;
  FWaiting = nullptr;
  FLooks = 0;
  if (auto* dialog = qobject_cast<QDialog*>(waiting))
    dialog->done(QDialog::Rejected);
  else
    waiting->close();
}

TModalWatchdog* ModalWatchdog() { return gWatchdog; }

}  // namespace test

namespace {

/// Drops the offscreen platform's note that it cannot size windows to their
/// hints; everything else is printed as usual.
QtMessageHandler gPreviousHandler = nullptr;

void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QStringLiteral("propagateSizeHints"))) return;
  if (gPreviousHandler)
    gPreviousHandler(type, context, message);
  else
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

class TQtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // a test run needs no display
    gPreviousHandler = qInstallMessageHandler(FilterMessages);
    FApp = std::make_unique<TLirvoApplication>(FArgc, FArgv);
    // A dialog that waits 10 s inside a test waits for nobody.
    FWatchdog = std::make_unique<test::TModalWatchdog>(250, 40);
    test::gWatchdog = FWatchdog.get();
  }
  void TearDown() override {
    test::gWatchdog = nullptr;
    FWatchdog.reset();
    FApp.reset();
  }

 private:
  int FArgc = 1;
  char FName[19] = "ui_framework_tests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<TLirvoApplication> FApp;
  std::unique_ptr<test::TModalWatchdog> FWatchdog;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

}  // namespace
}  // namespace lirvo
