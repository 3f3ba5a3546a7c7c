/*
 * Translates between a paragraph's indents, held in whole points, and the pixel places of three
 * draggable markers. A cursor move in the target runs Synchronise, which reads the block format
 * and places the markers; a drag goes the other way, and its release computes indents from the
 * marker places, writes them with Apply and reads them back. While FDragging names a marker,
 * Synchronise leaves the markers alone. MarkersOf and the three functions after it mirror each
 * other up to truncation, so their pixel offsets must change together.
 */
#include "ui/framework/richtext/indent_ruler.h"

#include "ui/framework/base/ui_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <cmath>

namespace lirvo {

namespace {

// Four pixels make three points; the markers stand in a gutter of six pixels.
constexpr double kPixelsPerPoint = 4.0 / 3.0;
constexpr int kGutter = 6;
constexpr int kMarkerWidth = 9;
constexpr int kMarkerHeight = 7;
constexpr int kRulerHeight = 2 * kMarkerHeight + 4;

int Truncated(double value) { return static_cast<int>(std::trunc(value)); }

/// A triangle marker: the first-line one points down from the top, the
/// others up from the bottom.
class TRulerMarker : public QWidget {
 public:
  TRulerMarker(QWidget* parent, bool pointsDown) : QWidget(parent), FPointsDown(pointsDown) {
    setFixedSize(kMarkerWidth, kMarkerHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);  // the ruler drags it
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(palette().color(QPalette::Button));
    // Corner coordinates are inclusive: the 9 by 7 widget gives 8 and 6, with the tip at x = 4.
    const int w = width() - 1, h = height() - 1;
    const QPolygon triangle = FPointsDown ? QPolygon({QPoint(0, 0), QPoint(w, 0), QPoint(w / 2, h)})
                                          : QPolygon({QPoint(w / 2, 0), QPoint(w, h), QPoint(0, h)});
    painter.drawPolygon(triangle);
  }

 private:
  bool FPointsDown;
};

}  // namespace

// First 30, Left 15, Right 30 on a ruler 300 wide give 40 + 2 = 42, 60 + 2 = 62 and 300 - 6 - 48 =
// 246. The added 2 is the gutter less half a marker (6 - 4), so the marker's middle stands at the
// indent.
TRulerMarkers MarkersOf(const TParaIndents& indents, int rulerWidth) {
  return {Truncated(indents.First * kPixelsPerPoint) + 2,
          Truncated((indents.Left + indents.First) * kPixelsPerPoint) + 2,
          rulerWidth - kGutter - Truncated((indents.Right + kGutter) * kPixelsPerPoint)};
}

// A marker at 42 with offset 4 gives 42 + 4 - 6 = 40 pixels, or 30 points. This undoes MarkersOf
// only while `dragOfs` is half a marker's width.
int FirstIndentAt(int markerLeft, int dragOfs) { return Truncated((markerLeft + dragOfs - kGutter) / kPixelsPerPoint); }

// The marker stands at the sum of both indents, so the first is taken off: 62 gives 45 - 30 = 15.
// Left of the first-line marker the result is negative, and the first line is then indented
// further than the rest.
int LeftIndentAt(int markerLeft, int dragOfs, int firstIndent) {
  return Truncated((markerLeft + dragOfs - kGutter) / kPixelsPerPoint) - firstIndent;
}

// A marker at 246 on 300 pixels gives 300 - 246 + 4 - 2 = 56 pixels, or 42 points, less 12 is 30.
int RightIndentAt(int markerLeft, int dragOfs, int rulerWidth) {
  return Truncated((rulerWidth - markerLeft + dragOfs - 2) / kPixelsPerPoint) - 12;
}

TParaIndents IndentsOf(const QTextBlockFormat& format) {
  // Qt keeps the other lines' margin and the first line's offset from it.
  const double first = format.leftMargin() + format.textIndent();
  // A left margin of 60 and a text indent of -20 put the first line at 40 pixels: First is 30,
  // Left 15.
  return {static_cast<int>(std::lround(first / kPixelsPerPoint)),
          static_cast<int>(std::lround(-format.textIndent() / kPixelsPerPoint)),
          static_cast<int>(std::lround(format.rightMargin() / kPixelsPerPoint))};
}

void SetIndents(QTextBlockFormat& format, const TParaIndents& indents) {
  format.setLeftMargin((indents.First + indents.Left) * kPixelsPerPoint);
  format.setTextIndent(-indents.Left * kPixelsPerPoint);
  format.setRightMargin(indents.Right * kPixelsPerPoint);
}

// ---- The ruler ------------------------------------------------------------------------

TQ6IndentRuler::TQ6IndentRuler(QWidget* parent)
    : QWidget(parent), FirstMarker(new TRulerMarker(this, true)), LeftMarker(new TRulerMarker(this, false)),
      RightMarker(new TRulerMarker(this, false)) {
  setObjectName(QStringLiteral("Ruler"));
  setFixedHeight(kRulerHeight);
  FirstMarker->setObjectName(QStringLiteral("FirstInd"));
  FirstMarker->setToolTip(_("Einzug erste Zeile"));
  LeftMarker->setObjectName(QStringLiteral("LeftInd"));
  LeftMarker->setToolTip(_("Einzug links"));
  RightMarker->setObjectName(QStringLiteral("RightInd"));
  RightMarker->setToolTip(_("Einzug rechts"));
  PlaceMarkers();
}

void TQ6IndentRuler::SetTarget(QTextEdit* edit) {
  if (FTarget != edit) {
    // Without this, cursor moves in the former edit would still move the markers.
    disconnect(FCursorConnection);
    FTarget = edit;
    if (edit) FCursorConnection = connect(edit, &QTextEdit::cursorPositionChanged, this, &TQ6IndentRuler::Synchronise);
  }
  Synchronise();
}

void TQ6IndentRuler::Synchronise() {
  if (FDragging != TMarker::None) return;
  FIndents = FTarget ? IndentsOf(FTarget->textCursor().blockFormat()) : TParaIndents{};
  PlaceMarkers();
}

void TQ6IndentRuler::PlaceMarkers() {
  const TRulerMarkers at = MarkersOf(FIndents, width());
  FirstMarker->move(at.First, 0);
  LeftMarker->move(at.Left, height() - kMarkerHeight);
  RightMarker->move(at.Right, height() - kMarkerHeight);
}

QWidget* TQ6IndentRuler::MarkerWidget(TMarker marker) const {
  switch (marker) {
    case TMarker::First: return FirstMarker;
    case TMarker::Left: return LeftMarker;
    case TMarker::Right: return RightMarker;
    case TMarker::None: break;
  }
  return nullptr;
}

// Where the two lower markers overlap, the left one wins.
TQ6IndentRuler::TMarker TQ6IndentRuler::MarkerAt(const QPoint& at) const {
  for (const TMarker marker : {TMarker::First, TMarker::Left, TMarker::Right})
    if (MarkerWidget(marker)->geometry().contains(at)) return marker;
  return TMarker::None;
}

void TQ6IndentRuler::mousePressEvent(QMouseEvent* event) {
  // Any other button, or a press beside the markers, leaves None, and the move and release
  // handlers then change nothing.
  FDragging = event->button() == Qt::LeftButton ? MarkerAt(event->position().toPoint()) : TMarker::None;
  QWidget* marker = MarkerWidget(FDragging);
  if (!marker) return;
  FDragOfs = marker->width() / 2;
  marker->move(event->position().toPoint().x() - FDragOfs, marker->y());
}

void TQ6IndentRuler::mouseMoveEvent(QMouseEvent* event) {
  if (QWidget* marker = MarkerWidget(FDragging)) marker->move(event->position().toPoint().x() - FDragOfs, marker->y());
}

void TQ6IndentRuler::mouseReleaseEvent(QMouseEvent* /*event*/) {
  const TMarker released = FDragging;
  // Must be cleared before Synchronise below, which returns early during a drag.
  FDragging = TMarker::None;
  TParaIndents indents = FIndents;
  switch (released) {
    case TMarker::First:
      // The other lines keep their place: the left indent follows the first.
      indents.First = FirstIndentAt(FirstMarker->x(), FDragOfs);
      // With First dragged from 30 to 15, a left marker still at 62 gives 45 - 15 = 30.
      indents.Left = LeftIndentAt(LeftMarker->x(), FDragOfs, indents.First);
      break;
    case TMarker::Left: indents.Left = LeftIndentAt(LeftMarker->x(), FDragOfs, indents.First); break;
    case TMarker::Right: indents.Right = RightIndentAt(RightMarker->x(), FDragOfs, width()); break;
    case TMarker::None: return;
  }
  Apply(indents);
  // Snaps the markers to the whole points stored, or to zero indents without a target.
  Synchronise();
}

void TQ6IndentRuler::Apply(const TParaIndents& indents) {
  if (!FTarget) return;
  QTextCursor cursor = FTarget->textCursor();
  // setBlockFormat replaces the whole format, so starting from the present one keeps alignment and
  // list membership.
  QTextBlockFormat format = cursor.blockFormat();
  SetIndents(format, indents);
  cursor.setBlockFormat(format);
  FTarget->setTextCursor(cursor);
}

void TQ6IndentRuler::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceMarkers();
}

void TQ6IndentRuler::paintEvent(QPaintEvent* /*event*/) {
  // The ruler line spans the client width less the gutter on both sides.
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Mid));
  const int y = height() / 2;
  painter.drawLine(kGutter, y, width() - kGutter, y);
  // A tick every 8 pixels is one every 6 points.
  for (int x = kGutter; x < width() - kGutter; x += 8) painter.drawLine(x, y - 1, x, y + 1);
}

}  // namespace lirvo
