#include "ui/views/chain/chain_layout.h"

#include "processes/process.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/base/ui_text.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lirvo {

namespace {

/// `colour` with its channels xor-ed with the $BBGGRR colour `bgr`.
QColor XorBgr(const QColor& colour, std::int32_t bgr) {
  const QColor other = BgrToQColor(bgr);
  return QColor(colour.red() ^ other.red(), colour.green() ^ other.green(), colour.blue() ^ other.blue());
}

/// A rectangle from its left and top edges to its right and bottom edges,
/// these two outside (as the hit tests want them).
QRect EdgeRect(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

/// The borrowed object as what a spot keeps of it: its GUID and its collection.
void Bind(TChainSpot& spot, const TLirvoRootObject* object) {
  if (!object) return;
  spot.Object = object->GetGUID();
  spot.IsProcess = AsProzess(object) != nullptr;
  spot.Slot = spot.IsProcess ? TCollectionSlot::Processes : TCollectionSlot::Products;
}

/// The letter T in a box: the frame filled with the brush, two rows for the
/// bar and two columns for the stem, each a pixel apart.
void DrawTransportSymbol(QPainter& painter, const TChainSpot& spot) {
  // A stroked rectangle covers one pixel more than its size: the frame ends at X2 - 1.
  painter.drawRect(QRect(spot.X1, spot.Y1, spot.X2 - spot.X1 - 1, spot.Y2 - spot.Y1 - 1));
  painter.drawLine(spot.X1 + 2, spot.Y1 + 2, spot.X2 - 3, spot.Y1 + 2);
  painter.drawLine(spot.X1 + 2, spot.Y1 + 3, spot.X2 - 3, spot.Y1 + 3);
  const int m = (spot.X1 + spot.X2) / 2;
  painter.drawLine(m, spot.Y2 - 3, m, spot.Y1 + 4);
  painter.drawLine(m - 1, spot.Y2 - 3, m - 1, spot.Y1 + 4);
}

void PaintLabel(QPainter& painter, const TChainSpot& spot, const TChainColours& colours, bool marked) {
  const QRect box(QPoint(spot.X1, spot.Y1), QPoint(spot.X2, spot.Y2));
  // The label hides the lines drawn before it, as the text stands on its own ground.
  painter.fillRect(box, colours.Window);
  painter.setPen(colours.Text);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, spot.Text);
  if (!marked) return;
  painter.setPen(QPen(colours.Mark, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(QPoint(spot.X1 - 1, spot.Y1 - 1), QPoint(spot.X2, spot.Y2)));
}

void PaintLine(QPainter& painter, const TChainSpot& spot, const TChainColours& colours, bool marked) {
  QPen pen(marked ? colours.Mark : colours.Line(spot.Line), spot.Width);
  pen.setCapStyle(Qt::FlatCap);
  // A credit is no delivery: dashed, so that it stays apart from a plain black line.
  if (spot.Line == TChainLineKind::Credit && !marked) pen.setStyle(Qt::DashLine);
  painter.setPen(pen);
  painter.drawLine(spot.X1, spot.Y1, spot.X2, spot.Y2);
}

void PaintTransport(QPainter& painter, const TChainSpot& spot, const TChainColours& colours, bool marked) {
  painter.setPen(QPen(marked ? colours.Mark : colours.Transport, 1));
  painter.setBrush(colours.Window);
  DrawTransportSymbol(painter, spot);
  painter.setBrush(Qt::NoBrush);
}

}  // namespace

// ---- Colours --------------------------------------------------------------------------------

TChainColours TChainColours::ForWindow(const QColor& window, const QColor& text) {
  TChainColours colours;
  colours.Window = window;
  colours.Text = text;
  colours.Mark = QColor(window.red() ^ 0xFF, window.green() ^ 0xFF, window.blue() ^ 0xFF);
  colours.Transport = XorBgr(colours.Mark, 0x008000);
  return colours;
}

QColor TChainColours::Line(TChainLineKind kind) const {
  switch (kind) {
    case TChainLineKind::NoObject: return Mark;
    case TChainLineKind::Credit: return QColor(Qt::black);
    case TChainLineKind::ImmaterialCarrier: return XorBgr(Mark, 0x00A5FF);
    case TChainLineKind::EnergyCarrier: return XorBgr(Mark, 0x0000FF);
    case TChainLineKind::Resource: return XorBgr(Mark, 0x408080);
    case TChainLineKind::OtherProduct: return XorBgr(Mark, 0xFF0000);
  }
  return Mark;
}

TChainLineKind LineKindOf(const TLirvoRootObject* product, bool credit) {
  // The order matters: a credited energy carrier is drawn as a credit.
  if (!product) return TChainLineKind::NoObject;
  if (credit) return TChainLineKind::Credit;
  if (dynamic_cast<const TImmateriellerET*>(product)) return TChainLineKind::ImmaterialCarrier;
  if (dynamic_cast<const TEnergietraeger*>(product)) return TChainLineKind::EnergyCarrier;
  if (dynamic_cast<const TRessource*>(product)) return TChainLineKind::Resource;
  return TChainLineKind::OtherProduct;
}

// ---- Spots ----------------------------------------------------------------------------------

TChainSpot TChainSpot::ProcessLabel(int x, int y, TQ6Align align, const QString& text, QSize extent) {
  TChainSpot spot;
  spot.Kind = TChainSpotKind::Process;
  spot.Text = text;
  const int w = extent.width();
  switch (align) {
    case TQ6Align::xalLeft: spot.X1 = x; break;
    case TQ6Align::xalRight: spot.X1 = x - w; break;
    default: spot.X1 = x - w / 2; break;
  }
  spot.X2 = spot.X1 + w;
  spot.Y1 = y;
  spot.Y2 = y + extent.height();
  spot.HitRect = EdgeRect(spot.X1, spot.Y1, spot.X2 + 1, spot.Y2 + 1);
  return spot;
}

TChainSpot TChainSpot::ProductLine(int x1, int y1, int x2, int y2, int width, TChainLineKind line) {
  TChainSpot spot;
  spot.Kind = TChainSpotKind::Product;
  spot.X1 = x1;
  spot.Y1 = y1;
  spot.X2 = x2;
  spot.Y2 = y2;
  spot.Width = width;
  spot.Line = line;
  // One pixel before the smaller and two after the larger end: the pen
  // of width 3 reaches a pixel to either side of the line.
  spot.HitRect =
      EdgeRect(std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::max(x1, x2) + 2, std::max(y1, y2) + 2);
  return spot;
}

TChainSpot TChainSpot::TransportSymbol(int x, int y) {
  TChainSpot spot;
  spot.Kind = TChainSpotKind::Transport;
  spot.X1 = x - 5;
  spot.Y1 = y - 5;
  spot.X2 = x + 5;
  spot.Y2 = y + 5;
  spot.HitRect = EdgeRect(x - 5, y - 5, x + 6, y + 6);
  return spot;
}

bool TChainSpot::Match(QPoint point) const {
  if (!HitRect.contains(point)) return false;
  if (Kind != TChainSpotKind::Product || X1 == X2) return true;
  const double px = point.x();
  const double py = point.y();
  const double slope = static_cast<double>(Y2 - Y1) / (X2 - X1);
  if (std::abs(Y1 + (px - X1) * slope - py) < Width) return true;
  // A steep line is tested across, where one row holds few of its pixels.
  if (Y1 != Y2 && std::abs(X1 + (py - Y1) * (X2 - X1) / static_cast<double>(Y2 - Y1) - px) < Width) return true;
  return false;
}

QPoint TChainSpot::Centre() const { return QPoint((X1 + X2) / 2, (Y1 + Y2) / 2); }

// ---- Layout ---------------------------------------------------------------------------------

TChainLayout TChainLayout::FromDrawing(const TChainDrawing& drawing, const TChainTextExtent& extent) {
  TChainLayout layout;
  for (const TChainHotSpot& source : drawing.HotSpots()) {
    TChainSpot spot;
    switch (source.Kind) {
      case TChainSpotKind::Process: {
        const QString text = ToQString(source.Text);
        spot = TChainSpot::ProcessLabel(source.X, source.Y, source.Align, text, extent(text));
        break;
      }
      case TChainSpotKind::Product:
        spot = TChainSpot::ProductLine(source.X, source.Y, source.X2, source.Y2, source.Width,
                                       LineKindOf(source.Object, source.Credit));
        spot.Text = ToQString(source.Text);
        break;
      case TChainSpotKind::Transport:
        spot = TChainSpot::TransportSymbol(source.X, source.Y);
        spot.Text = ToQString(source.Text);
        break;
    }
    Bind(spot, source.Object);
    layout.Add(std::move(spot));
  }
  return layout;
}

int TChainLayout::SpotAt(QPoint point) const {
  for (int i = static_cast<int>(FSpots.size()) - 1; i >= 0; --i)
    if (FSpots[static_cast<std::size_t>(i)].Match(point)) return i;
  return -1;
}

QRect TChainLayout::Bounds() const {
  QRect bounds;
  for (const TChainSpot& spot : FSpots) bounds = bounds.united(spot.HitRect);
  return bounds;
}

// ---- Painting -------------------------------------------------------------------------------

QFont ChainFont(const QFont& base) {
  QFont font(base);
  font.setPixelSize(11);
  return font;
}

void PaintChain(QPainter& painter, const TChainLayout& layout, const TChainColours& colours, const QFont& font,
                int marked) {
  painter.save();
  painter.setFont(font);
  const auto& spots = layout.Spots();
  for (std::size_t i = 0; i < spots.size(); ++i) {
    const bool mark = static_cast<int>(i) == marked;
    switch (spots[i].Kind) {
      case TChainSpotKind::Process: PaintLabel(painter, spots[i], colours, mark); break;
      case TChainSpotKind::Product: PaintLine(painter, spots[i], colours, mark); break;
      case TChainSpotKind::Transport: PaintTransport(painter, spots[i], colours, mark); break;
    }
  }
  painter.restore();
}

}  // namespace lirvo
