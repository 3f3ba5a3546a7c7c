/// Chemical formulas in labels and cells: "H2O" with a subscript 2, "SO4 2-"
/// with a subscript 4 and the charge raised.
#ifndef UI_FRAMEWORK_CONTROLS_CHEM_LABEL_H
#define UI_FRAMEWORK_CONTROLS_CHEM_LABEL_H

#include <QLabel>
#include <QString>

#include <cstdint>
#include <vector>

class QPainter;
class QRect;

namespace lirvo {

/// How a piece of a formula is drawn.
enum class TChemPieceKind : std::uint8_t {
  Normal,     ///< base font on the line
  Subscript,  ///< small font, lowered: a count after an element or ")"
  Charge,     ///< small font, raised: a "+" or "-" after a digit, letter, ")" or sign
};

struct TChemPiece {
  QString Text;
  TChemPieceKind Kind = TChemPieceKind::Normal;
  bool operator==(const TChemPiece&) const = default;
};

/// Splits a formula into the pieces it is drawn in: runs of letters and runs
/// of digits stay together, every other character is a piece of its own. A
/// digit run is a subscript right after an element (a letter or ")"); a
/// blank, "(", ",", "." or ";" ends the element, so the digits after it are a
/// leading count in the base font. "SO4 2-" gives "SO", sub "4", " ", "2"
/// and the charge "-".
std::vector<TChemPiece> SplitChemText(const QString& text);

/// Draws `text` as a formula with its top at `y`, from `x` on, each piece
/// clipped to `rect` (its top and bottom) and to its own width, in the
/// painter's font (the small font has 8/10 of its size). Answers the x after
/// the last piece.
int DrawChemText(QPainter& painter, const QRect& rect, int x, const QString& text, int y);

/// A label that draws its caption as a chemical formula at the top left, in
/// its own font, greyed when disabled.
class TQ6ChemLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TQ6ChemLabel(QWidget* parent = nullptr);
  explicit TQ6ChemLabel(const QString& text, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace lirvo

#endif
