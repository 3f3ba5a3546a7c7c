// The indent ruler: marker positions and indents with their hand-checked
// truncations, the round trip through Qt's paragraph format, and dragging a
// marker, which indents the paragraph at the cursor of the edit.
#include "ui/framework/richtext/indent_ruler.h"

#include "ui/framework/richtext/format_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace lirvo {
namespace {

TEST(IndentRuler, MarkersOfIndents) {
  struct TCase {
    TParaIndents indents;
    int width;
    TRulerMarkers markers;
  };
  const TCase cases[] = {
      {{0, 0, 0}, 400, {2, 2, 386}},      // right: 400 - 6 - trunc(6 * 4/3)
      {{9, 12, 3}, 300, {14, 30, 282}},   // 12 + 2, trunc(21 * 4/3) + 2, 300 - 6 - trunc(9 * 4/3)
      {{10, 5, 0}, 200, {15, 22, 186}},   // trunc(13.33) + 2, trunc(20) + 2
  };
  for (const TCase& c : cases) EXPECT_EQ(MarkersOf(c.indents, c.width), c.markers) << c.width;
}

TEST(IndentRuler, IndentsOfReleasedMarkersTruncateTowardZero) {
  // Half a marker (4 pixels) left of the mouse, as a drag leaves it.
  EXPECT_EQ(FirstIndentAt(14, 4), 9);        // (14 + 4 - 6) * 3/4 = 9
  EXPECT_EQ(LeftIndentAt(30, 4, 9), 12);     // 28 * 3/4 - 9
  EXPECT_EQ(RightIndentAt(282, 4, 300), 3);  // (300 - 282 + 4 - 2) * 3/4 - 12
  EXPECT_EQ(FirstIndentAt(15, 4), 9);        // 9.75: a 10-point indent released in place loses a point
  EXPECT_EQ(FirstIndentAt(0, 4), -1);        // -1.5 toward zero, not -2
}

TEST(IndentRuler, IndentsRoundTripThroughTheParagraphFormat) {
  for (const TParaIndents indents : {TParaIndents{0, 0, 0}, TParaIndents{9, 12, 3}, TParaIndents{24, -12, 6}}) {
    QTextBlockFormat format;
    SetIndents(format, indents);
    EXPECT_EQ(IndentsOf(format), indents) << indents.First << " " << indents.Left << " " << indents.Right;
  }
  // A hanging first line: the other lines at 36 points, the first at 24.
  QTextBlockFormat format;
  SetIndents(format, {24, 12, 0});
  EXPECT_DOUBLE_EQ(format.leftMargin(), 48.0);
  EXPECT_DOUBLE_EQ(format.textIndent(), -16.0);
}

void SendMouse(QWidget& widget, QEvent::Type type, int x, int y) {
  const QPointF at(x, y);
  QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

TEST(IndentRuler, FollowsTheCursorAndDraggingIndentsItsParagraph) {
  QTextEdit edit;
  edit.setPlainText(QStringLiteral("eins\nzwei"));
  QTextCursor cursor(edit.document());
  QTextBlockFormat format = cursor.blockFormat();
  SetIndents(format, {9, 12, 3});
  cursor.setBlockFormat(format);
  edit.setTextCursor(cursor);

  TQ6IndentRuler ruler;
  ruler.resize(300, ruler.height());
  ruler.SetTarget(&edit);
  EXPECT_EQ(ruler.Indents(), (TParaIndents{9, 12, 3}));
  EXPECT_EQ(ruler.FirstMarker->x(), 14);
  EXPECT_EQ(ruler.LeftMarker->x(), 30);
  EXPECT_EQ(ruler.RightMarker->x(), 282);

  // The left marker dragged to x = 70: its left edge 66, (66 + 4 - 6) * 3/4 - 9.
  const int y = ruler.LeftMarker->geometry().center().y();
  SendMouse(ruler, QEvent::MouseButtonPress, 34, y);
  SendMouse(ruler, QEvent::MouseMove, 50, y);
  SendMouse(ruler, QEvent::MouseMove, 70, y);
  SendMouse(ruler, QEvent::MouseButtonRelease, 70, y);
  EXPECT_EQ(IndentsOf(edit.textCursor().blockFormat()), (TParaIndents{9, 39, 3}));
  EXPECT_EQ(ruler.Indents(), (TParaIndents{9, 39, 3}));

  // The first-line marker dragged to x = 6 (its left edge 2): the first line
  // at (2 + 4 - 6) * 3/4 = 0, the other lines stay at 48 points.
  const int top = ruler.FirstMarker->geometry().center().y();
  SendMouse(ruler, QEvent::MouseButtonPress, ruler.FirstMarker->geometry().center().x(), top);
  SendMouse(ruler, QEvent::MouseMove, 6, top);
  SendMouse(ruler, QEvent::MouseButtonRelease, 6, top);
  const TParaIndents afterFirst = IndentsOf(edit.textCursor().blockFormat());
  EXPECT_EQ(afterFirst.First, 0);
  EXPECT_EQ(afterFirst.First + afterFirst.Left, 48);

  // The second paragraph has no indents; the markers follow the cursor there.
  edit.moveCursor(QTextCursor::End);
  EXPECT_EQ(ruler.Indents(), (TParaIndents{0, 0, 0}));
  EXPECT_EQ(ruler.LeftMarker->x(), 2);
  // A press beside every marker drags nothing.
  SendMouse(ruler, QEvent::MouseButtonPress, 150, y);
  SendMouse(ruler, QEvent::MouseButtonRelease, 150, y);
  EXPECT_EQ(IndentsOf(edit.textCursor().blockFormat()), (TParaIndents{0, 0, 0}));
}

TEST(IndentRuler, TheFormatToolWindowRulesTheEditItServes) {
  QTextEdit edit;
  edit.setPlainText(QStringLiteral("eins"));
  QTextCursor cursor(edit.document());
  QTextBlockFormat format = cursor.blockFormat();
  SetIndents(format, {6, 3, 0});
  cursor.setBlockFormat(format);
  ShowFormatToolbar(edit);
  ASSERT_NE(FormatToolbar(), nullptr);
  EXPECT_EQ(FormatToolbar()->Ruler().Target(), &edit);
  EXPECT_EQ(FormatToolbar()->Ruler().Indents(), (TParaIndents{6, 3, 0}));
  HideFormatToolbar();
  EXPECT_EQ(FormatToolbar()->Ruler().Target(), nullptr);
  delete FormatToolbar();  // made again on next use
}

}  // namespace
}  // namespace lirvo
