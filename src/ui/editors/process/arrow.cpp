/*
 * Draws a filled arrow whose start, direction and thickness follow from an angle, a width and the
 * widget's size. ArrowOutline derives the seven corners from these values alone, and TQ6Arrow
 * keeps them in FPoints. Changes of width, angle or size go through Recompute, which renews the
 * corners and asks for a repaint, while painting and Length work from the stored corners.
 */
#include "ui/editors/process/arrow.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lirvo {
namespace {

/// Where the arrow starts and how long it is, by the angle's sector.
enum class TSector { DiagonalLeft, Steep, DiagonalRight, FlatLeft, FlatRight };

// The bounds are inclusive whole degrees that join without gaps: -76 is flat, -75 diagonal.
// Whatever is left, such as 0, 14 or 180, counts as steep.
TSector SectorOf(int phi) {
  if (phi >= -105 && phi <= -76) return TSector::FlatLeft;
  if (phi >= -75 && phi <= -15) return TSector::DiagonalLeft;
  if (phi >= 15 && phi <= 75) return TSector::DiagonalRight;
  if (phi >= 76 && phi <= 105) return TSector::FlatRight;
  return TSector::Steep;
}

/// Rounds half to even, as every coordinate of the outline is rounded.
int Round(double value) { return static_cast<int>(std::lrint(value)); }

}  // namespace

std::array<QPoint, 7> ArrowOutline(QSize size, int phi, int arrowWidth) {
  const int width = size.width();
  const int height = size.height();
  const TSector sector = SectorOf(phi);
  QPoint from;
  double length = 0;
  // Positive angles lead to the left, as x takes the negative sine below, so the right-hand
  // sectors start at the right edge.
  switch (sector) {
    case TSector::Steep:
      from = {width / 2, 0};
      length = height;
      break;
    case TSector::DiagonalRight:
      from = {width, 0};
      length = std::sqrt(double(width) * width + double(height) * height) - 1;
      break;
    case TSector::DiagonalLeft:
      from = {0, 0};
      length = std::sqrt(double(width) * width + double(height) * height) - 1;
      break;
    case TSector::FlatRight:
      from = {width, height / 2};
      length = width;
      break;
    case TSector::FlatLeft:
      from = {0, height / 2};
      length = width;
      break;
  }
  const double radians = phi * std::numbers::pi / 180;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  // For a 40 x 40 box, angle 0 and width 10, across is (10, 0), shaft (0, 30) and whole (0, 40).
  // The shaft then runs from x 10 to 30, the head from 0 to 40 at y 30, and the tip is (20, 40).
  const QPoint across(Round(arrowWidth * c), Round(arrowWidth * s));
  const QPoint shaft(Round(-0.75 * length * s), Round(0.75 * length * c));
  const QPoint whole(Round(-length * s), Round(length * c));
  std::array<QPoint, 7> p;
  p[0] = from - across;
  p[1] = from + across;
  p[2] = p[1] + shaft;
  p[3] = p[2] + across;
  p[4] = from + whole;
  p[6] = p[0] + shaft;
  // Corner 5 is measured from corner 6, so 6 has to be set first.
  p[5] = p[6] - across;
  return p;
}

TQ6Arrow::TQ6Arrow(QWidget* parent) : QWidget(parent) {
  resize(40, 40);
  FArrowWidth = width() / 4;
  Recompute();
}

void TQ6Arrow::SetArrowWidth(int width) {
  FArrowWidth = std::clamp(width, 0, kMaxArrowWidth);
  Recompute();
}

void TQ6Arrow::SetPhi(int degrees) {
  FPhi = degrees;
  Recompute();
}

int TQ6Arrow::Length() const {
  const QPoint tip = FPoints[4];
  // Corners 0 and 1 lie evenly around the start point, so their middle gives it back exactly.
  const QPoint from = (FPoints[0] + FPoints[1]) / 2;
  return Round(std::hypot(tip.x() - from.x(), tip.y() - from.y()));
}

void TQ6Arrow::SetColour(const QColor& colour) {
  FColour = colour;
  update();
}

void TQ6Arrow::Recompute() {
  FPoints = ArrowOutline(size(), FPhi, FArrowWidth);
  update();
}

void TQ6Arrow::paintEvent(QPaintEvent* /*event*/) {
  if (FArrowWidth == 0) return;  // a zero share shows no arrow at all
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(FColour);
  painter.setBrush(FColour);
  painter.drawPolygon(QPolygon(QList<QPoint>(FPoints.begin(), FPoints.end())));
}

void TQ6Arrow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Recompute();
}

}  // namespace lirvo
