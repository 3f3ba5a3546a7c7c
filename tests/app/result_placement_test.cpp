// Where result windows open: the user clicks the table buttons of the
// scenario list one after another, each click where the button is on the
// screen; every click opens its window, because no window opened before
// covers the next button, and every window lies inside the work area. The
// same holds for a click that moves no focus (a display whose window manager
// does not activate the window clicked), which leaves the result window
// opened last the active one.
#include "ui/views/lists/scenario_list.h"

#include "ui/editors/editor_windows.h"
#include "ui/exchange/exchange_registration.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/view_windows.h"
#include "ui_framework/screenshot.h"
#include "ui_framework/shell_test_support.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

/// Clicks at the centre of `button` as the user would: on whatever lies
/// there on the screen, the button or a window in front of it.
void ClickWhereItShows(QWidget& main, QPushButton& button) {
  const QPoint at = button.mapTo(&main, button.rect().center());
  QWidget* hit = main.childAt(at);
  ASSERT_NE(hit, nullptr);
  QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&main, at));
  QCoreApplication::processEvents();
}

TEST(ResultPlacement, EightTableButtonsInARowOpenEightWindowsThatLeaveTheButtonsFree) {
  struct TCase {
    const char* Locale;
    bool MovesFocus;  ///< the click gives the button the focus
  };
  const TCase cases[] = {{"de_DE.UTF-8", true}, {"fr_FR.UTF-8", true}, {"de_DE.UTF-8", false}};
  for (const auto& [locale, movesFocus] : cases) {
    SCOPED_TRACE(std::string(locale) + (movesFocus ? "" : ", a click that moves no focus"));
    TStartedShell shell(locale, {shelltest::BundledProject().string()}, [] {
      RegisterViewWindows();
      RegisterEditorWindows();
      RegisterExchangeCommands();
    });
    shell.Tick();
    // A main window of most of a 1400 x 900 screen, as at a first start.
    shell.Form->setGeometry(70, 45, 1260, 810);
    shell.Form->show();
    QCoreApplication::processEvents();
    auto* list = dynamic_cast<TFormScenarioList*>(WindowManager().ShowScenarios(kScenarioPageResults));
    ASSERT_NE(list, nullptr);
    QCoreApplication::processEvents();
    QMdiArea& area = shell.Form->MdiArea();
    const QRect room = area.viewport()->rect();
    const QRect buttons(list->mapTo(area.viewport(), list->OpenerControls().topLeft()),
                        list->OpenerControls().size());
    const TWindowKind kinds[] = {TWindowKind::AirResult,      TWindowKind::GHGResult,  TWindowKind::AreaResult,
                                 TWindowKind::CostResult,     TWindowKind::KEAResult,  TWindowKind::ResidualsResult,
                                 TWindowKind::FuelBalance,    TWindowKind::Turnover};
    std::set<const QMdiSubWindow*> opened;
    for (const TWindowKind kind : kinds) {
      QPushButton* button = list->ResultButton(kind);
      ASSERT_NE(button, nullptr);
      if (movesFocus)
        ClickWhereItShows(*shell.Form, *button);
      else
        button->click();
      TQ6Window* window = WindowManager().Window(kind);
      ASSERT_NE(window, nullptr) << button->text().toStdString() << ": the click landed on another window";
      auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
      ASSERT_NE(frame, nullptr);
      opened.insert(frame);
      EXPECT_TRUE(room.contains(frame->geometry())) << button->text().toStdString();
      EXPECT_FALSE(frame->geometry().intersects(buttons)) << button->text().toStdString();
    }
    EXPECT_EQ(opened.size(), 8u);
    if (movesFocus)
      test::SaveScreenshot(*shell.Form,
                           QStringLiteral("eight-result-windows-%1.png").arg(QString::fromLatin1(locale).left(2)));
    shell.Form->CloseAllChildWindows();
  }
}

}  // namespace
}  // namespace lirvo
