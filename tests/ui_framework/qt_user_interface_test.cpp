// The Qt side of the model's user-interface seam: questions answered through
// real message boxes, the progress window and its Cancel while the program
// is busy, the clipboard, and exceptions that reach the event loop.
#include "ui/framework/shell/qt_user_interface.h"
#include "core/context.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <string>

namespace lirvo {
namespace {

/// Clicks the button with `caption` of the message box that opens next.
void ClickInNextMessageBox(const QString& caption, QString* text = nullptr) {
  // The zero timer fires only once an event loop runs, so the call has to come before the Ask or
  // ShowMessage that blocks. The loop of the message box then runs the lambda, and by that time
  // the box is the active modal widget. What `text` points to must live until then.
  QTimer::singleShot(0, [caption, text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A failed assertion leaves only this lambda; the test that scheduled it goes on.
    ASSERT_NE(box, nullptr);
    if (text) *text = box->text();
    // The caption is compared with the full button text, mnemonic sign included: "&Ja" matches,
    // "Ja" does not.
    for (QAbstractButton* button : box->buttons())
      if (button->text() == caption) return button->click();
    ADD_FAILURE() << "no button " << caption.toStdString();
    // Without this, the box would stay open and the test would sit in it until the watchdog closes
    // it after 40 looks 250 ms apart.
    box->reject();
  });
}

/// Presses Escape in the message box that opens next.
void EscapeNextMessageBox() {
  // Scheduled like the click above: it needs the loop of a box that is opened after this call.
  QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
}

TEST(QtUserInterface, AsksWithRealMessageBoxes) {
  TScopedContext context;
  TQtUserInterface ui;
  QString shown;
  ClickInNextMessageBox("&Nein", &shown);
  EXPECT_EQ(ui.Ask("Soll der Link gelöscht werden ?", TMsgButtons::YesNo), TMsgResult::No);
  EXPECT_EQ(shown.toStdString(), "Soll der Link gelöscht werden ?");
  ClickInNextMessageBox("&Ja");
  EXPECT_EQ(ui.Ask("?", TMsgButtons::YesNoCancel), TMsgResult::Yes);
  ClickInNextMessageBox("&Alle");
  EXPECT_EQ(ui.Ask("?", TMsgButtons::OKAbortAll), TMsgResult::All);
  ClickInNextMessageBox("&Ignorieren");
  EXPECT_EQ(ui.Ask("?", TMsgButtons::OKIgnore), TMsgResult::Ignore);
  // Escape gives the safe answer.
  EscapeNextMessageBox();
  EXPECT_EQ(ui.Ask("?", TMsgButtons::YesNoCancel), TMsgResult::Cancel);
  EscapeNextMessageBox();
  // This box has no Cancel button, so Escape has to come back as No.
  EXPECT_EQ(ui.Ask("?", TMsgButtons::YesNo), TMsgResult::No);
  ClickInNextMessageBox("OK", &shown);
  ui.ShowMessage("Kein Projekt geladen");
  EXPECT_EQ(shown.toStdString(), "Kein Projekt geladen");
}

/// A shown button outside any progress window that counts the clicks it gets.
struct TCountedButton {
  TCountedButton() {
    Button.show();
    // The lambda keeps `this`, so the counter has to stay where it was made; the QPushButton
    // member already rules out copying. The connection ends with Button.
    QObject::connect(&Button, &QPushButton::clicked, [this] { ++Clicks; });
  }
  QPushButton Button{QStringLiteral("Anderswo")};
  int Clicks = 0;
};

TEST(QtUserInterface, AProgressWindowHoldsInputBackExceptItsCancel) {
  TScopedContext context;
  TQtUserInterface ui;
  TCountedButton elsewhere;
  {
    // The inner block sets how long the progress window lives. Its end destroys `progress`, and
    // that alone gives back the input and the cursor checked after the block.
    const auto progress = ui.CreateProgressWindow("Laden der Daten", 3, true);
    EXPECT_TRUE(ui.IsBusy());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QTest::mouseClick(&elsewhere.Button, Qt::LeftButton);
    EXPECT_EQ(elsewhere.Clicks, 0);
    TFormProgress* window = nullptr;
    // The window is looked up among the top-level widgets, since only its own Cancel button can
    // show that this one click gets through.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* form = qobject_cast<TFormProgress*>(w); form && form->isVisible()) window = form;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), "Laden der Daten");
    progress->SetMessage("Produkte", true);
    // Checked before the click, so that the true below can only come from the Cancel button.
    EXPECT_FALSE(progress->Cancelled());
    QTest::mouseClick(window->CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(progress->Cancelled());
  }
  EXPECT_FALSE(ui.IsBusy());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  QTest::mouseClick(&elsewhere.Button, Qt::LeftButton);
  // Exactly one: the click made while the window was up was dropped, not kept for later.
  EXPECT_EQ(elsewhere.Clicks, 1);
}

// The holds act like a count: SetBusy(true) makes 1, the progress window 2, SetBusy(false) leaves
// 1, and the end of the block 0.
TEST(QtUserInterface, BusyScopesNestWithProgressWindows) {
  TScopedContext context;
  TQtUserInterface ui;
  TCountedButton elsewhere;
  ui.SetBusy(true);
  QTest::mouseClick(&elsewhere.Button, Qt::LeftButton);
  // Space presses a push button too, so the keyboard must be held back like the mouse.
  QTest::keyClick(&elsewhere.Button, Qt::Key_Space);
  EXPECT_EQ(elsewhere.Clicks, 0);
  {
    const auto progress = ui.CreateProgressWindow("Bilanz", 1, false);
    ui.SetBusy(false);
    EXPECT_TRUE(ui.IsBusy());  // the progress window still holds the program
    EXPECT_FALSE(progress->Cancelled());
  }
  EXPECT_FALSE(ui.IsBusy());
  ui.SetBusy(false);  // one end too many changes nothing
  EXPECT_FALSE(ui.IsBusy());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  QTest::mouseClick(&elsewhere.Button, Qt::LeftButton);
  EXPECT_EQ(elsewhere.Clicks, 1);
}

TEST(QtUserInterface, PutsHtmlAndTextOnTheClipboard) {
  TQtUserInterface ui;
  ui.SetClipboardHtml("<table><tr><td>CO2</td></tr></table>", "CO2");
  // The plain alternative comes back, not the markup.
  EXPECT_EQ(ui.ClipboardText(), "CO2");
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->html().contains("<td>CO2</td>"));
  // An empty HTML part puts text alone on the clipboard, and the HTML of the call before must be
  // gone as well.
  ui.SetClipboardHtml("", "nur Text");
  EXPECT_EQ(ui.ClipboardText(), "nur Text");
  EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasHtml());
}

/// An object whose event handler fails.
class TFailingObject : public QObject {
 public:
  bool event(QEvent* event) override {
    // The event type picks the failure: User throws an error with a text, User + 1 an abort, and
    // other events are handled as usual.
    if (event->type() == QEvent::User) throw EQ6Error("Ungültiger Wert");
    if (event->type() == QEvent::User + 1) throw EAbort();
    return QObject::event(event);
  }
};

TEST(QtUserInterface, AnExceptionInTheEventLoopIsShownAndTheProgramGoesOn) {
  TScopedContext context;
  THeadlessUI headless;
  // Declared after `headless`, so it is destroyed first and the installed interface never outlives
  // its object.
  TScopedUserInterface installed(headless);
  TFailingObject failing;
  QEvent event(QEvent::User);
  // sendEvent goes through the notify() of the application object, so no running event loop is
  // needed. False means the event counts as not handled.
  EXPECT_FALSE(QCoreApplication::sendEvent(&failing, &event));
  ASSERT_EQ(headless.Texts().size(), 1u);
  EXPECT_NE(headless.Texts()[0].find("Ungültiger Wert"), std::string::npos);
  // A cancelled operation ends silently.
  QEvent cancelled(static_cast<QEvent::Type>(QEvent::User + 1));
  EXPECT_FALSE(QCoreApplication::sendEvent(&failing, &cancelled));
  // Still the one text of the first event; the abort added none.
  EXPECT_EQ(headless.Texts().size(), 1u);
}

}  // namespace
}  // namespace lirvo
