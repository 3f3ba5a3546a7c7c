/*
 * Splits a formula into normal, subscript and charge pieces and paints them left to right in two
 * font sizes. SplitChemText alone decides the kinds. DrawChemText and the label's sizeHint both
 * walk its pieces with the same two fonts, so the width asked for matches the width drawn; a
 * change to fonts or offsets in one has to be made in the other.
 */
#include "ui/framework/controls/chem_label.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstdlib>

namespace lirvo {

namespace {

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool IsSign(QChar c) { return c == QLatin1Char('+') || c == QLatin1Char('-'); }

/// True when a "+" or "-" after `previous` is a charge.
bool ChargeFollows(QChar previous) {
  return IsDigit(previous) || previous.isLetter() || previous == QLatin1Char(')') || IsSign(previous);
}

/// The small font of subscripts and charges: 8/10 of the base font.
QFont SmallFont(const QFont& base) {
  QFont small = base;
  // A QFont sized in points reports a pixel size of -1, so the size is scaled in the unit it was
  // set in. Pixel sizes round down: 12 becomes 9.
  if (base.pixelSize() > 0)
    small.setPixelSize(base.pixelSize() * 8 / 10);
  else
    small.setPointSizeF(base.pointSizeF() * 0.8);
  return small;
}

/// How far below the line top a subscript starts.
int SubscriptDrop(const QFontMetrics& base, const QFontMetrics& small) {
  // With heights 20 and 16 this gives |128 - 200| / 10 = 7, so the subscript ends at 23, below the
  // base line's 20.
  return std::abs(8 * small.height() - 10 * base.height()) / 10;
}

}  // namespace

std::vector<TChemPiece> SplitChemText(const QString& text) {
  std::vector<TChemPiece> pieces;
  bool afterElement = false;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = text[i];
    if (IsDigit(c)) {
      qsizetype end = i;
      while (end < n && IsDigit(text[end])) ++end;
      // A digit run leaves afterElement as it was; only the characters handled below clear it.
      pieces.push_back({text.mid(i, end - i), afterElement ? TChemPieceKind::Subscript : TChemPieceKind::Normal});
      i = end;
      continue;
    }
    // This looks at the character before, not at afterElement, so the "-" in "SO4 2-" is a charge
    // although the blank ended the element. A sign at the start or after a blank stays normal.
    if (IsSign(c) && i > 0 && ChargeFollows(text[i - 1])) {
      pieces.push_back({QString(c), TChemPieceKind::Charge});
      ++i;
      continue;
    }
    if (c.isLetter()) {
      qsizetype end = i;
      while (end < n && text[end].isLetter()) ++end;
      pieces.push_back({text.mid(i, end - i), TChemPieceKind::Normal});
      afterElement = true;
      i = end;
      continue;
    }
    pieces.push_back({QString(c), TChemPieceKind::Normal});
    if (c == QLatin1Char(')')) afterElement = true;
    if (QStringLiteral(" (,.;").contains(c)) afterElement = false;
    ++i;
  }
  return pieces;
}

int DrawChemText(QPainter& painter, const QRect& rect, int x, const QString& text, int y) {
  const QFont base = painter.font();
  const QFont small = SmallFont(base);
  const QFontMetrics baseMetrics(base);
  const QFontMetrics smallMetrics(small);
  for (const TChemPiece& piece : SplitChemText(text)) {
    const bool isSmall = piece.Kind != TChemPieceKind::Normal;
    painter.setFont(isSmall ? small : base);
    const int width = (isSmall ? smallMetrics : baseMetrics).horizontalAdvance(piece.Text);
    int top = y;
    if (piece.Kind == TChemPieceKind::Subscript) top = y + SubscriptDrop(baseMetrics, smallMetrics);
    if (piece.Kind == TChemPieceKind::Charge) top = y - 1;
    const QRect clip(x, rect.top(), width, rect.height());
    // Each piece's clip is undone before the next; otherwise the intersected clips of neighbouring
    // pieces would leave nothing to draw in.
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.drawText(QRect(x, top, width, rect.bottom() - top + 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                     piece.Text);
    painter.restore();
    x += width;
  }
  // The last piece may have left the small font set, and the caller gets its own back.
  painter.setFont(base);
  return x;
}

TQ6ChemLabel::TQ6ChemLabel(QWidget* parent) : QLabel(parent) {}

TQ6ChemLabel::TQ6ChemLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

QSize TQ6ChemLabel::sizeHint() const {
  const QFontMetrics baseMetrics(font());
  const QFontMetrics smallMetrics(SmallFont(font()));
  int width = 0;
  for (const TChemPiece& piece : SplitChemText(text()))
    width += (piece.Kind == TChemPieceKind::Normal ? baseMetrics : smallMetrics).horizontalAdvance(piece.Text);
  // The lowered subscript can reach below the base line height, 23 against 20 in the example
  // above, so the larger one counts.
  const int height = std::max(baseMetrics.height(), SubscriptDrop(baseMetrics, smallMetrics) + smallMetrics.height());
  const QMargins margins = contentsMargins();
  return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

QSize TQ6ChemLabel::minimumSizeHint() const { return sizeHint(); }

void TQ6ChemLabel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QRect area = contentsRect();
  if (autoFillBackground()) painter.fillRect(rect(), palette().color(backgroundRole()));
  painter.setFont(font());
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  DrawChemText(painter, area, area.left(), text(), area.top());
}

}  // namespace lirvo
