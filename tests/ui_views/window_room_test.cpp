// Every window opens inside the room it has: result, chart and report windows
// inside the main window's work area, the help window inside the screen, on a
// main window and a screen smaller than the windows' designed sizes.
#include "core/context.h"
#include "core/html_writer.h"
#include "ui/framework/help/help_window.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/results/chart_windows.h"
#include "ui_views/result_window_support.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>

namespace lirvo {
namespace {

constexpr const char* kPowerScenario = "Strombereitstellung";

// Gives "x,y WxH" for failure messages, so a rectangle at 10,20 that is 300 wide and 200 high
// prints as "10,20 300x200".
QString Text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

class WindowRoom : public resulttest::BundledProjectWindows {};

TEST_F(WindowRoom, EveryKindOfWindowOpensInsideItsRoom) {
  TLirvoMainForm& form = *Shell.Form;
  // Smaller than every designed size below, as a main window on a small screen.
  form.resize(620, 400);
  // The form must be shown and its events handled before the viewport is measured, since layout
  // settles its size only then.
  form.show();
  QCoreApplication::processEvents();
  ASSERT_NE(Compute(kPowerScenario), nullptr);
  QMdiArea& area = form.MdiArea();
  const QRect room = area.viewport()->rect();
  // Guards the premise: with 640 x 360 or more, a window could fit without being shrunk and the
  // checks below would prove little.
  ASSERT_LT(room.width(), 640) << Text(room).toStdString();
  ASSERT_LT(room.height(), 360) << Text(room).toStdString();

  struct TCase {
    const char* Kind;
    // Deferred, so that each window opens inside the loop, after the room is measured and under
    // its own trace.
    std::function<QWidget*()> Open;
  };
  const TCase cases[] = {
      {"product list", [] { return WindowManager().Show(TWindowKind::Products); }},
      {"scenario list", [] { return WindowManager().ShowScenarios(kScenarioPageResults); }},
      {"air results", [] { return WindowManager().Show(TWindowKind::AirResult); }},
      {"cumulative demand", [] { return WindowManager().Show(TWindowKind::KEAResult); }},
      {"fuel balance", [] { return WindowManager().Show(TWindowKind::FuelBalance); }},
      {"turnover", [] { return WindowManager().Show(TWindowKind::Turnover); }},
      {"chart", [] { return ShowChart(QStringLiteral("Titel")); }},
      {"trade-off graph", [] { return ShowTradeOffGraph(); }},
      {"report", [] {
         return ShowReport(QStringLiteral("Bericht"), THtmlStyle::hstNone, [](TQ6CustomHtmlWriter&) {});
       }},
      {"help", [&form] {
         form.HelpDesk().ShowContents();
         return form.HelpDesk().Window();
       }},
  };
  // Windows are not closed between cases, so each later one opens beside those before it.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    QWidget* window = c.Open();
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    // An MDI window's parent is its subwindow frame, which lives in viewport coordinates and so
    // compares directly with the room; a top-level window has no such parent and takes the other
    // branch.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
      EXPECT_TRUE(room.contains(frame->geometry()))
          << Text(frame->geometry()).toStdString() << " in " << Text(room).toStdString();
      EXPECT_TRUE(frame->isVisible());
    } else {
      ASSERT_TRUE(window->isWindow());
      // Both rectangles are in global coordinates; the available area leaves out taskbars, and the
      // frame geometry includes the title bar and borders.
      const QRect screen = window->screen()->availableGeometry();
      EXPECT_TRUE(screen.contains(window->frameGeometry()))
          << Text(window->frameGeometry()).toStdString() << " in " << Text(screen).toStdString();
    }
  }
}

}  // namespace
}  // namespace lirvo
