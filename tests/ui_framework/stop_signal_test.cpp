// A stop request (SIGTERM or SIGINT) in the window program, as the signal
// pipe brings it to the event loop: the first asks about unsaved changes
// through the window's own close, a second ends the program without asking
// again, and a modal window open at a request is closed with its safe answer
// before the request goes on, so that a waiting message never holds it. The
// built program under real signals is tested with the automation tests,
// which start it on a session bus.
#include "ui/framework/shell/application.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "project/project.h"
#include "shell_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <string>

namespace lirvo {
namespace {

using shelltest::BundledProject;
using shelltest::TStartedShell;

constexpr const char* kQuestion = "Die Datenänderungen wurden bisher nicht gespeichert.";

/// The bundled project open in a started program, with an unsaved change.
struct TChangedProgram {
  TChangedProgram() {
    if (Shell.Failure || !Shell.Form->OpenProject(BundledProject().string())) return;
    CurrentProject().Collection(TCollectionSlot::Products)->SetModified(true);
    Shell.UI().Clear();
    Ready = true;
  }
  /// How often the question about unsaved changes came.
  int Questions() {
    const auto& records = Shell.UI().Records();
    return static_cast<int>(std::count_if(records.begin(), records.end(), [](const THeadlessUI::TRecord& r) {
      return r.question && r.text.rfind(kQuestion, 0) == 0;
    }));
  }

  TStartedShell Shell{"de_DE.UTF-8", {}};
  bool Ready = false;
};

/// Runs the program's event loop with `start` called from it, as the
/// program's run would; answers the loop's exit status, or nothing when it
/// still ran after ten seconds (the loop is ended then).
std::optional<int> RunLoop(const std::function<void()>& start) {
  bool gaveUp = false;
  QTimer::singleShot(0, start);
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&gaveUp] {
    gaveUp = true;
    QCoreApplication::exit(99);
  });
  guard.start(10000);
  const int status = QApplication::exec();
  if (gaveUp) return std::nullopt;
  return status;
}

TEST(StopSignal, TheFirstRequestAsksOnceAndTheSecondEndsTheProgram) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    TChangedProgram program;
    ASSERT_TRUE(program.Ready);
    // The user keeps the program: the question's Cancel.
    program.Shell.UI().ScriptAnswers({TMsgResult::Cancel});
    EXPECT_EQ(HandleStopSignal(*program.Shell.Form, signal), TStopOutcome::Refused);
    EXPECT_EQ(program.Questions(), 1);
    EXPECT_TRUE(CurrentProject().HasUnsavedChanges());

    std::optional<TStopOutcome> second;
    EXPECT_EQ(RunLoop([&] { second = HandleStopSignal(*program.Shell.Form, signal); }), 0);
    EXPECT_EQ(second, TStopOutcome::Ended);
    EXPECT_EQ(program.Questions(), 1);  // not asked again
  }
}

TEST(StopSignal, AMessageOpenAtTheFirstRequestIsClosedAndTheRequestStillAsks) {
  TChangedProgram program;
  ASSERT_TRUE(program.Ready);
  program.Shell.UI().ScriptAnswers({TMsgResult::Cancel});
  QMessageBox message(QMessageBox::Warning, QStringLiteral("LIRVO"), QStringLiteral("Eine Meldung"), QMessageBox::Ok,
                      program.Shell.Form.get());
  std::optional<TStopOutcome> first;
  int askedMeanwhile = -1;
  QTimer::singleShot(0, [&] {
    first = HandleStopSignal(*program.Shell.Form, SIGTERM);
    askedMeanwhile = program.Questions();
  });
  // Returns once the request closed the message.
  message.exec();
  EXPECT_EQ(first, TStopOutcome::Deferred);
  EXPECT_EQ(askedMeanwhile, 0);
  EXPECT_FALSE(message.isVisible());
  // Once the code that showed the message went on, the request asks.
  EXPECT_TRUE(QTest::qWaitFor([&] { return program.Questions() == 1; }, 5000));
  EXPECT_TRUE(CurrentProject().HasUnsavedChanges());

  // A second request ends the program, also while a message waits.
  QMessageBox another(QMessageBox::Warning, QStringLiteral("LIRVO"), QStringLiteral("Noch eine Meldung"),
                      QMessageBox::Ok, program.Shell.Form.get());
  EXPECT_EQ(RunLoop([&] {
              QTimer::singleShot(0, [&] { HandleStopSignal(*program.Shell.Form, SIGTERM); });
              another.exec();
            }),
            0);
  EXPECT_FALSE(another.isVisible());
  EXPECT_EQ(program.Questions(), 1);
}

TEST(StopSignal, AMessageDuringALongOperationIsClosedAndTheRequestWaitsForTheOperation) {
  TChangedProgram program;
  ASSERT_TRUE(program.Ready);
  program.Shell.UI().ScriptAnswers({TMsgResult::Cancel});
  QMessageBox message(QMessageBox::Warning, QStringLiteral("LIRVO"), QStringLiteral("Eine Meldung beim Laden"),
                      QMessageBox::Ok, program.Shell.Form.get());
  {
    // As a load that shows a notice before it ends.
    const TBusyScope busy;
    QTimer::singleShot(0, [&] { HandleStopSignal(*program.Shell.Form, SIGTERM); });
    message.exec();
    EXPECT_FALSE(message.isVisible());
    QTest::qWait(300);
    EXPECT_EQ(program.Questions(), 0);  // nothing is asked while the operation runs
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return program.Questions() == 1; }, 5000));
}

}  // namespace
}  // namespace lirvo
