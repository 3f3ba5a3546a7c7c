/// The process-chain picture laid out for painting: every element the
/// processes placed, with its hit rectangle, its colour class and its text,
/// the hit tests that find the element under the mouse, and the painting of
/// the whole picture on any paint device (window, SVG file, printer).
#ifndef UI_VIEWS_CHAIN_CHAIN_LAYOUT_H
#define UI_VIEWS_CHAIN_CHAIN_LAYOUT_H

#include "core/guid.h"
#include "core/project_slots.h"
#include "processes/chain_drawing.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

namespace lirvo {

class TLirvoRootObject;

/// What a product line carries, which decides its colour.
enum class TChainLineKind : std::uint8_t {
  NoObject,           ///< a line without a product
  Credit,             ///< a co-product credited to another process
  ImmaterialCarrier,  ///< an immaterial energy carrier (electricity, heat)
  EnergyCarrier,      ///< any other energy carrier
  Resource,           ///< a resource
  OtherProduct,       ///< any other product (materials)
};

/// The colours of the picture. The marks are drawn in the window colour's
/// inverse K, and each kind of product in K xor a fixed colour, so that a
/// dark window keeps every line visible; only credit lines stay black.
struct TChainColours {
  QColor Window;     ///< background, and the background of the labels
  QColor Text;       ///< the labels' text
  QColor Mark;       ///< K: the mark of the element under the mouse
  QColor Transport;  ///< transport symbols

  /// The colours on a window of colour `window` with text in `text`.
  static TChainColours ForWindow(const QColor& window, const QColor& text);
  /// The colour of a product line of `kind`.
  QColor Line(TChainLineKind kind) const;
};

/// One element of the laid-out picture.
struct TChainSpot {
  TChainSpotKind Kind = TChainSpotKind::Process;
  /// Process label: top left and bottom right of its text. Product: the two
  /// ends of the line. Transport: the corners of its 10 x 10 symbol.
  int X1 = 0;
  int Y1 = 0;
  int X2 = 0;
  int Y2 = 0;
  /// Where the mouse hits it; the right and bottom edges are outside.
  QRect HitRect;
  /// Product line: pen width (the hit tolerance, too) and colour class.
  int Width = 1;
  TChainLineKind Line = TChainLineKind::NoObject;
  /// The object's name (the label's text).
  QString Text;
  /// The object: its GUID (null for none) and the collection it lives in, so
  /// that a click looks it up afresh instead of keeping a pointer.
  TGUID Object;
  TCollectionSlot Slot = TCollectionSlot::Processes;
  /// Whether the object is a process (a click on it follows the chain).
  bool IsProcess = false;

  /// True when `point` lies on the element: inside the hit rectangle and,
  /// for a sloped product line, within its width of the line.
  bool Match(QPoint point) const;
  /// A point in the middle of the element, where a click hits it.
  QPoint Centre() const;

  /// A label of `extent` anchored at (x, y): left-aligned it starts there,
  /// right-aligned it ends there, otherwise it is centred on x.
  static TChainSpot ProcessLabel(int x, int y, TQ6Align align, const QString& text, QSize extent);
  /// A product line from (x1, y1) to (x2, y2) of pen width `width`.
  static TChainSpot ProductLine(int x1, int y1, int x2, int y2, int width, TChainLineKind line);
  /// A transport symbol centred on (x, y).
  static TChainSpot TransportSymbol(int x, int y);
};

/// Measures the text of a label: its width and height in pixels.
using TChainTextExtent = std::function<QSize(const QString& text)>;

/// The elements of one picture in drawing order.
class TChainLayout {
 public:
  /// Lays out the processes' drawing, measuring labels with `extent`.
  static TChainLayout FromDrawing(const TChainDrawing& drawing, const TChainTextExtent& extent);

  void Add(TChainSpot spot) { FSpots.push_back(std::move(spot)); }
  const std::vector<TChainSpot>& Spots() const { return FSpots; }
  bool Empty() const { return FSpots.empty(); }

  /// The index of the element under `point`: the last one drawn wins, as it
  /// lies on top; -1 when there is none.
  int SpotAt(QPoint point) const;
  /// The smallest rectangle holding every element; empty when none.
  QRect Bounds() const;

 private:
  std::vector<TChainSpot> FSpots;
};

/// The colour class of a product line carrying `product`.
TChainLineKind LineKindOf(const TLirvoRootObject* product, bool credit);

/// The font of the labels: small, as the rows of suppliers lie 15 pixels apart.
QFont ChainFont(const QFont& base);

/// Paints `layout` with `painter`, labels in `font`; the element of index
/// `marked` (none when -1) carries the mark. The background is not painted.
void PaintChain(QPainter& painter, const TChainLayout& layout, const TChainColours& colours, const QFont& font,
                int marked = -1);

}  // namespace lirvo

#endif
