// A stop request (SIGTERM, SIGINT or SIGHUP) in the window program, as the
// signal pipe brings it to the event loop: it asks about unsaved changes
// through the window's own close and ends with the answer, so that after
// Cancel the next request asks again; text typed into a field and not yet
// left counts as such a change; a request while the question is open ends
// the program without asking again; and a modal window open at a request is
// closed with its safe answer before the request goes on, so that a waiting
// message never holds it. The built program under real signals is tested
// with the automation tests, which start it on a session bus.
#include "ui/framework/shell/application.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "project/project.h"
#include "shell_test_support.h"
#include "typing_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace lirvo {
namespace {

using shelltest::BundledProject;
using shelltest::TStartedShell;
using shelltest::TTypingWindow;
using shelltest::TypeWithoutLeaving;

constexpr const char* kQuestion = "Die Datenänderungen wurden bisher nicht gespeichert.";

/// The headless user interface, which can let a request come while it asks.
class TAskingUI : public THeadlessUI {
 public:
  TMsgResult Ask(const std::string& text, TMsgButtons buttons, TMsgKind kind) override {
    if (WhileAsking) std::exchange(WhileAsking, {})();
    return THeadlessUI::Ask(text, buttons, kind);
  }
  /// Runs once, at the next question, before it is answered.
  std::function<void()> WhileAsking;
};

/// The bundled project open in a started program, with an unsaved change
/// unless `changed` is false.
struct TChangedProgram {
  explicit TChangedProgram(bool changed = true) {
    if (Shell.Failure || !Shell.Form->OpenProject(BundledProject().string())) return;
    if (changed) CurrentProject().Collection(TCollectionSlot::Products)->SetModified(true);
    Installed.emplace(UI);
    Ready = true;
  }
  /// How often the question about unsaved changes came.
  int Questions() const {
    const auto& records = UI.Records();
    return static_cast<int>(std::count_if(records.begin(), records.end(), [](const THeadlessUI::TRecord& r) {
      return r.question && r.text.rfind(kQuestion, 0) == 0;
    }));
  }
  TLirvoMainForm& Form() { return *Shell.Form; }

  TStartedShell Shell{"de_DE.UTF-8", {}};
  TAskingUI UI;
  std::optional<TScopedUserInterface> Installed;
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

TEST(StopSignal, EachRequestAsksAndOneWhileTheQuestionIsOpenEndsTheProgram) {
  for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"},
                                     std::pair{SIGHUP, "SIGHUP"}}) {
    SCOPED_TRACE(name);
    TChangedProgram program;
    ASSERT_TRUE(program.Ready);
    // The user keeps the program: the question's Cancel.
    program.UI.ScriptAnswers({TMsgResult::Cancel});
    EXPECT_EQ(HandleStopSignal(program.Form(), signal), TStopOutcome::Refused);
    EXPECT_EQ(program.Questions(), 1);
    EXPECT_TRUE(CurrentProject().HasUnsavedChanges());

    // The user works on and stops the program again: the request asks again.
    CurrentProject().Collection(TCollectionSlot::Scenarios)->SetModified(true);
    program.UI.ScriptAnswers({TMsgResult::Cancel});
    EXPECT_EQ(HandleStopSignal(program.Form(), signal), TStopOutcome::Refused);
    EXPECT_EQ(program.Questions(), 2);
    EXPECT_TRUE(CurrentProject().HasUnsavedChanges());

    // A request while the question is open ends the program without asking again.
    std::optional<TStopOutcome> meanwhile;
    std::optional<TStopOutcome> asking;
    program.UI.WhileAsking = [&] { meanwhile = HandleStopSignal(program.Form(), signal); };
    EXPECT_EQ(RunLoop([&] { asking = HandleStopSignal(program.Form(), signal); }), 0);
    EXPECT_EQ(meanwhile, TStopOutcome::Ended);
    EXPECT_EQ(asking, TStopOutcome::Ended);
    EXPECT_EQ(program.Questions(), 3);
    EXPECT_TRUE(CurrentProject().HasUnsavedChanges());  // nothing saved behind the user's back
  }
}

TEST(StopSignal, TextTypedIntoAFieldAndNotLeftIsStoredAndAskedAbout) {
  TChangedProgram program(false);
  ASSERT_TRUE(program.Ready);
  const QString typed = QStringLiteral("Getippt, nicht verlassen");
  const QPointer<TTypingWindow> window = TypeWithoutLeaving(program.Form(), typed);
  ASSERT_FALSE(window.isNull());
  ASSERT_FALSE(CurrentProject().HasUnsavedChanges());

  // Cancel keeps the program, with the typed text stored and the field
  // still the user's to type on.
  program.UI.ScriptAnswers({TMsgResult::Cancel});
  std::optional<TStopOutcome> outcome;
  EXPECT_EQ(RunLoop([&] {
              outcome = HandleStopSignal(program.Form(), SIGTERM);
              QCoreApplication::exit(0);
            }),
            0);
  EXPECT_EQ(outcome, TStopOutcome::Refused);
  EXPECT_EQ(program.Questions(), 1);
  EXPECT_EQ(ProjectProcesses()->Process(0)->DomName(), typed.toStdString());
  EXPECT_TRUE(CurrentProject().HasUnsavedChanges());
  EXPECT_TRUE(program.Form().isVisible());
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->Field->hasFocus());
}

TEST(StopSignal, AMessageOpenAtARequestIsClosedAndTheRequestStillAsks) {
  TChangedProgram program;
  ASSERT_TRUE(program.Ready);
  program.UI.ScriptAnswers({TMsgResult::Cancel});
  QMessageBox message(QMessageBox::Warning, QStringLiteral("LIRVO"), QStringLiteral("Eine Meldung"), QMessageBox::Ok,
                      &program.Form());
  std::optional<TStopOutcome> first;
  int askedMeanwhile = -1;
  QTimer::singleShot(0, &program.Form(), [&] {
    first = HandleStopSignal(program.Form(), SIGTERM);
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

  // A later request, while another message waits, closes it and asks again.
  QMessageBox another(QMessageBox::Warning, QStringLiteral("LIRVO"), QStringLiteral("Noch eine Meldung"),
                      QMessageBox::Ok, &program.Form());
  QTimer::singleShot(0, &program.Form(), [&] { HandleStopSignal(program.Form(), SIGTERM); });
  another.exec();
  EXPECT_FALSE(another.isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return program.Questions() == 2; }, 5000));
  EXPECT_TRUE(CurrentProject().HasUnsavedChanges());
}

TEST(StopSignal, AMessageDuringALongOperationIsClosedAndTheRequestWaitsForTheOperation) {
  {
    TChangedProgram program;
    ASSERT_TRUE(program.Ready);
    program.UI.ScriptAnswers({TMsgResult::Cancel});
    const auto message = [&](const char* text) {
      return std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("LIRVO"), QString::fromUtf8(text),
                                           QMessageBox::Ok, &program.Form());
    };
    std::optional<TStopOutcome> first;
    {
      // As a load that shows two notices before it ends.
      const TBusyScope busy;
      QTimer::singleShot(0, &program.Form(), [&] { first = HandleStopSignal(program.Form(), SIGTERM); });
      const auto notice = message("Eine Meldung beim Laden");
      notice->exec();  // returns once the request closed it
      EXPECT_FALSE(notice->isVisible());
      EXPECT_EQ(first, TStopOutcome::Deferred);
      EXPECT_EQ(program.Questions(), 0);
      // The request comes back while the operation runs: it closes the next
      // notice as well and still asks nothing.
      const auto next = message("Noch eine Meldung beim Laden");
      next->exec();
      EXPECT_FALSE(next->isVisible());
      EXPECT_EQ(program.Questions(), 0);
    }
    // Once the operation is over, the request asks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.Questions() == 1; }, 5000));
  }
  {
    // A request while the operation runs and nothing waits: it neither asks
    // nor ends the program, and asks once the operation is over.
    TChangedProgram program;
    ASSERT_TRUE(program.Ready);
    program.UI.ScriptAnswers({TMsgResult::Cancel});
    {
      const TBusyScope busy;
      EXPECT_EQ(HandleStopSignal(program.Form(), SIGTERM), TStopOutcome::Deferred);
      EXPECT_EQ(program.Questions(), 0);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.Questions() == 1; }, 5000));
  }
}

/// Handlers a program embedding the window could have installed before.
void EarlierHandler(int) {}
void OtherEarlierHandler(int) {}

/// How `signal` is handled now.
struct sigaction Disposition(int signal) {
  struct sigaction now {};
  EXPECT_EQ(::sigaction(signal, nullptr, &now), 0);
  return now;
}

/// Puts the handling of every stop signal back as it was before a test.
class TDispositionsKept {
 public:
  TDispositionsKept() {
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) FKept[i] = Disposition(kStopSignals[i]);
  }
  ~TDispositionsKept() {
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) ::sigaction(kStopSignals[i], &FKept[i], nullptr);
  }
  TDispositionsKept(const TDispositionsKept&) = delete;
  TDispositionsKept& operator=(const TDispositionsKept&) = delete;

 private:
  std::array<struct sigaction, kStopSignals.size()> FKept{};
};

/// How a stop signal was handled before the program's handling began.
struct TEarlierHandling {
  const char* Name;
  int Signal;
  void (*Handler)(int);
  int Flags;
};
const TEarlierHandling kEarlierHandlings[] = {
    {"SIGHUP to a handler of its own", SIGHUP, EarlierHandler, SA_RESTART},
    {"SIGHUP by default", SIGHUP, SIG_DFL, 0},
    {"SIGHUP ignored (nohup)", SIGHUP, SIG_IGN, 0},
    {"SIGTERM to a handler of its own", SIGTERM, OtherEarlierHandler, SA_NODEFER},
    {"SIGTERM by default", SIGTERM, SIG_DFL, 0},
    {"SIGTERM ignored", SIGTERM, SIG_IGN, 0},
    {"SIGINT to a handler of its own", SIGINT, EarlierHandler, SA_RESTART},
    {"SIGINT ignored", SIGINT, SIG_IGN, 0},
};

// The program takes the stop signals only while it runs: a hang-up it was
// started to ignore stays ignored, and when its handling ends each signal is
// handled as before (a program that embeds the window keeps its own
// handlers, a later hang-up is not written into a pipe nobody reads).
TEST(StopSignal, EachStopSignalIsHandledAsBeforeOnceTheProgramsHandlingEnds) {
  const TDispositionsKept kept;
  for (const TEarlierHandling& c : kEarlierHandlings) {
    SCOPED_TRACE(c.Name);
    struct sigaction earlier {};
    earlier.sa_handler = c.Handler;
    earlier.sa_flags = c.Flags;
    sigemptyset(&earlier.sa_mask);
    sigaddset(&earlier.sa_mask, SIGUSR2);
    ASSERT_EQ(::sigaction(c.Signal, &earlier, nullptr), 0);
    const struct sigaction before = Disposition(c.Signal);
    {
      const TStopSignals programs;
      const bool stillIgnored = c.Signal == SIGHUP && c.Handler == SIG_IGN;
      EXPECT_EQ(Disposition(c.Signal).sa_handler == c.Handler, stillIgnored);
    }
    const struct sigaction after = Disposition(c.Signal);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    EXPECT_EQ(after.sa_flags, before.sa_flags);
    EXPECT_EQ(sigismember(&after.sa_mask, SIGUSR2), 1);
  }
}

}  // namespace
}  // namespace lirvo
