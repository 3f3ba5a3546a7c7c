// The progress window and the busy state: the item counter, windows without
// Cancel, and a long operation that pumps events while the user clicks
// elsewhere, ends in an exception, or nests another operation.
#include "ui/framework/shell/qt_user_interface.h"
#include "core/context.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <memory>

namespace lirvo {
namespace {

/// The progress windows on screen, the newest last.
QList<TFormProgress*> ShownProgressWindows() {
  QList<TFormProgress*> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TFormProgress*>(w); form && form->isVisible()) windows.append(form);
  return windows;
}

QString ItemLabel(const TFormProgress& form) { return form.findChild<QLabel*>(QStringLiteral("LblItem"))->text(); }
int ItemBar(const TFormProgress& form) { return form.findChild<QProgressBar*>(QStringLiteral("ProgressBar2"))->value(); }
int StepBar(const TFormProgress& form) { return form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(); }

TEST(ProgressWindow, CountsItemsAndClearsTheItemDisplay) {
  TFormProgress form(QStringLiteral("Laden der Daten"), 4, false);
  form.SetMaxCounter(100);
  for (int i = 0; i < 7; ++i) form.IncCounter();
  EXPECT_EQ(ItemLabel(form), "7");
  EXPECT_EQ(ItemBar(form), 7);
  // A new maximum starts the count again.
  form.SetMaxCounter(50);
  EXPECT_EQ(ItemLabel(form), "");
  EXPECT_EQ(ItemBar(form), 0);
  form.IncCounter();
  EXPECT_EQ(ItemLabel(form), "1");
  // The counter goes on beyond the maximum; the bar stays full.
  form.SetMaxCounter(2);
  for (int i = 0; i < 3; ++i) form.IncCounter();
  EXPECT_EQ(ItemLabel(form), "3");
  EXPECT_EQ(ItemBar(form), 2);
  // SetItem(0) leaves the label empty rather than showing 0.
  form.SetItem(0);
  EXPECT_EQ(ItemLabel(form), "");
  EXPECT_EQ(ItemBar(form), 0);
  form.SetItem(2);
  form.ResetCounter();
  EXPECT_EQ(ItemLabel(form), "");
  form.IncCounter();
  EXPECT_EQ(ItemLabel(form), "1");
  // A message moves the step bar when asked and clears the item display.
  form.SetMessage(QStringLiteral("Produkte"), true);
  form.SetMessage(QStringLiteral("Prozesse"), false);
  EXPECT_EQ(StepBar(form), 1);
  EXPECT_EQ(ItemLabel(form), "");
  EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("LblMessage"))->text(), "Prozesse");
  form.IncPosition();
  form.IncPosition();
  form.IncPosition();
  form.IncPosition();
  EXPECT_EQ(StepBar(form), 4);  // never beyond the number of steps
  form.ResetPosition();
  EXPECT_EQ(StepBar(form), 0);
}

TEST(ProgressWindow, WithoutCancelItHasNoButtonAndSurvivesEscape) {
  TScopedContext context;
  TQtUserInterface ui;
  const auto progress = ui.CreateProgressWindow("Bilanz", 5, false);
  ASSERT_EQ(ShownProgressWindows().size(), 1);
  TFormProgress* window = ShownProgressWindows().front();
  EXPECT_EQ(window->CancelButton(), nullptr);
  EXPECT_EQ(window->findChild<QPushButton*>(), nullptr);
  QTest::keyClick(window, Qt::Key_Escape);
  window->close();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(progress->Cancelled());
}

TEST(ProgressWindow, CancelAndEscapeSetTheCallersFlag) {
  TScopedContext context;
  TQtUserInterface ui;
  {
    const auto progress = ui.CreateProgressWindow("Aufräumen", 3, true);
    TFormProgress* window = ShownProgressWindows().front();
    ASSERT_NE(window->CancelButton(), nullptr);
    EXPECT_TRUE(window->CancelButton()->isVisible());
    EXPECT_FALSE(progress->Cancelled());
    QTest::mouseClick(window->CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(progress->Cancelled());
    EXPECT_TRUE(window->isVisible());  // the operation closes it, not Cancel
  }
  const auto progress = ui.CreateProgressWindow("Aufräumen", 3, true);
  QTest::keyClick(ShownProgressWindows().front(), Qt::Key_Escape);
  EXPECT_TRUE(progress->Cancelled());
}

/// A shown window outside any progress window with a button and a menu
/// command (Ctrl+B) that count how often they ran.
struct TOtherWindow {
  TOtherWindow() {
    Command.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    Button.addAction(&Command);
    Button.show();
    QObject::connect(&Button, &QPushButton::clicked, [this] { ++Clicks; });
    QObject::connect(&Command, &QAction::triggered, [this] { ++Commands; });
  }
  /// Ctrl+B in the window, made active first as the user's click would.
  void PressShortcut() {
    QApplication::setActiveWindow(&Button);
    QTest::keyClick(&Button, Qt::Key_B, Qt::ControlModifier);
  }
  QPushButton Button{QStringLiteral("Bilanz rechnen")};
  QAction Command{QStringLiteral("Bilanz")};
  int Clicks = 0;
  int Commands = 0;
};

/// Posts a full click on `button` to the event queue, as the window system
/// delivers one.
void PostClick(QPushButton& button) {
  const QPointF at(button.rect().center());
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(&button, new QMouseEvent(type, at, button.mapToGlobal(at), Qt::LeftButton,
                                                         type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                           : Qt::NoButton,
                                                         Qt::NoModifier));
}

/// A slow operation as the model runs one: busy, a progress window, steps
/// that take time and let events run; it fails after its last step.
void SlowFailingOperation(TOtherWindow& other, std::int64_t& now, bool* sawWaitCursor, bool* sawWindow) {
  TBusyScope busy;
  const std::unique_ptr<IProgress> progress = Q6().UI().CreateProgressWindow("Bilanz", 3, true);
  PostClick(other.Button);
  QTimer::singleShot(0, [&other] {
    QTest::mouseClick(&other.Button, Qt::LeftButton);
    QTest::keyClick(&other.Button, Qt::Key_Space);
    other.PressShortcut();
  });
  for (int step = 0; step < 3; ++step) {
    progress->SetMessage("Schritt", true);
    now += 60;  // each step takes longer than the pump's interval
    Q6().UI().ProcessMessages();
  }
  *sawWaitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
  *sawWindow = ShownProgressWindows().size() == 1;
  throw EQ6Error("Bilanz fehlgeschlagen");
}

TEST(BusyState, InputToOtherWindowsWaitsAndAFailureEndsTheBusyState) {
  TScopedContext context;
  TQtUserInterface ui;
  std::int64_t now = 0;
  ui.SetPumpClock([&now] { return now; });
  TScopedUserInterface installed(ui);
  TOtherWindow other;
  bool sawWaitCursor = false, sawWindow = false;
  EXPECT_THROW(SlowFailingOperation(other, now, &sawWaitCursor, &sawWindow), EQ6Error);
  EXPECT_TRUE(sawWaitCursor);
  EXPECT_TRUE(sawWindow);
  QCoreApplication::processEvents();  // anything still queued meets an idle program
  EXPECT_EQ(other.Clicks, 0);
  EXPECT_EQ(other.Commands, 0);
  EXPECT_FALSE(ui.IsBusy());
  EXPECT_FALSE(Q6().Busy());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(ShownProgressWindows().empty());
  // Idle again, the same input reaches the window.
  QTest::mouseClick(&other.Button, Qt::LeftButton);
  EXPECT_EQ(other.Clicks, 1);
  other.PressShortcut();
  EXPECT_EQ(other.Commands, 1);
}

TEST(BusyState, NestedProgressWindowsEachEndTheirOwnPart) {
  TScopedContext context;
  TQtUserInterface ui;
  TScopedUserInterface installed(ui);
  TOtherWindow other;
  {
    const auto outer = ui.CreateProgressWindow("Laden der Daten", 2, true);
    {
      TBusyScope busy;
      const auto inner = ui.CreateProgressWindow("Bilanz", 5, false);
      EXPECT_EQ(ShownProgressWindows().size(), 2);
    }
    EXPECT_EQ(ShownProgressWindows().size(), 1);
    EXPECT_TRUE(ui.IsBusy());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QTest::mouseClick(&other.Button, Qt::LeftButton);
    EXPECT_EQ(other.Clicks, 0);
    // The outer window's Cancel still works.
    QTest::mouseClick(ShownProgressWindows().front()->CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(outer->Cancelled());
  }
  EXPECT_FALSE(ui.IsBusy());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  QTest::mouseClick(&other.Button, Qt::LeftButton);
  EXPECT_EQ(other.Clicks, 1);
}

TEST(ProgressWindow, Screenshot) {
  TScopedContext context;
  TQtUserInterface ui;
  const auto progress = ui.CreateProgressWindow("Laden der Daten", 6, true);
  progress->SetMessage("Produkte", true);
  progress->SetMessage("Prozesse", true);
  progress->SetMaxCounter(50);
  for (int i = 0; i < 17; ++i) progress->IncCounter();
  TFormProgress* window = ShownProgressWindows().front();
  EXPECT_EQ(ItemLabel(*window), "17");
  QLabel* label = window->findChild<QLabel*>(QStringLiteral("LblItem"));
  EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(QStringLiteral("17")));
  QDir().mkpath(QStringLiteral(LIRVO_SCREENSHOT_DIR));
  EXPECT_TRUE(window->grab().save(QStringLiteral(LIRVO_SCREENSHOT_DIR "/progress-window.png")));
}

}  // namespace
}  // namespace lirvo
