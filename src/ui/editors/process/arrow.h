/// The small arrow graphic of the process windows: it shows input, output,
/// losses and the drive of a process, its shaft as wide as the share it stands for.
#ifndef UI_EDITORS_PROCESS_ARROW_H
#define UI_EDITORS_PROCESS_ARROW_H

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <array>

namespace lirvo {

/// The seven corners of an arrow in a box of `size` pointing at `phi` whole
/// degrees (0 = down) with half shaft width `arrowWidth`: a shaft 2w wide for
/// three quarters of the length, then a head 4w wide ending in the tip
/// (corner 4). The arrow starts at the top middle for steep angles, at a
/// corner for diagonal ones and at the middle of a side for flat ones.
std::array<QPoint, 7> ArrowOutline(QSize size, int phi, int arrowWidth);

/// An arrow of a given width and angle, filled in one colour.
class TQ6Arrow : public QWidget {
  Q_OBJECT

 public:
  /// The widest arrow; wider ones are held at it.
  static constexpr int kMaxArrowWidth = 25;

  /// A 40 x 40 arrow pointing down, a quarter as wide as the box.
  explicit TQ6Arrow(QWidget* parent = nullptr);

  int ArrowWidth() const { return FArrowWidth; }
  /// Holds the width between 0 and kMaxArrowWidth and repaints.
  void SetArrowWidth(int width);
  /// The angle in whole degrees, 0 pointing down.
  int Phi() const { return FPhi; }
  void SetPhi(int degrees);
  /// The length of the shaft and head in pixels, rounded.
  int Length() const;
  QColor Colour() const { return FColour; }
  void SetColour(const QColor& colour);
  /// The outline as it is painted.
  const std::array<QPoint, 7>& Outline() const { return FPoints; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  /// A new size lays the outline out again: the arrow fills its box.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Recompute();

  int FArrowWidth = 10;
  int FPhi = 0;
  QColor FColour = Qt::black;
  std::array<QPoint, 7> FPoints{};
};

}  // namespace lirvo

#endif
