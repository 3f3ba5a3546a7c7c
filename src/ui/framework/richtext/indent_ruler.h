/// The indent ruler above the comment edits: three markers for the first-line,
/// left and right indent of the paragraph at the cursor, dragged with the
/// mouse.
#ifndef UI_FRAMEWORK_RICHTEXT_INDENT_RULER_H
#define UI_FRAMEWORK_RICHTEXT_INDENT_RULER_H

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class QTextBlockFormat;
class QTextEdit;

namespace lirvo {

/// A paragraph's indents in points: the first line from the left edge, the
/// other lines from the first line's indent, the right indent from the right
/// edge.
struct TParaIndents {
  int First = 0;
  int Left = 0;
  int Right = 0;
  friend bool operator==(const TParaIndents&, const TParaIndents&) = default;
};

/// The left edges of the three markers in pixels on a ruler `rulerWidth`
/// pixels wide (four pixels to three points, a gutter of six pixels).
struct TRulerMarkers {
  int First = 0;
  int Left = 0;
  int Right = 0;
  friend bool operator==(const TRulerMarkers&, const TRulerMarkers&) = default;
};
TRulerMarkers MarkersOf(const TParaIndents& indents, int rulerWidth);

/// The first-line indent of a first-line marker released at `markerLeft`,
/// `dragOfs` pixels left of the mouse.
int FirstIndentAt(int markerLeft, int dragOfs);
/// The left indent of a left marker released at `markerLeft`, given the
/// first-line indent.
int LeftIndentAt(int markerLeft, int dragOfs, int firstIndent);
/// The right indent of a right marker released at `markerLeft` on a ruler
/// `rulerWidth` pixels wide.
int RightIndentAt(int markerLeft, int dragOfs, int rulerWidth);

/// The indents of a Qt paragraph format (whose margins are pixels).
TParaIndents IndentsOf(const QTextBlockFormat& format);
/// Writes `indents` into the margins and first-line indent of `format`.
void SetIndents(QTextBlockFormat& format, const TParaIndents& indents);

/// The ruler. It follows the paragraph at the cursor of its target edit and
/// writes a dragged marker's indent into that paragraph.
class TQ6IndentRuler : public QWidget {
  Q_OBJECT

 public:
  enum class TMarker { None, First, Left, Right };

  explicit TQ6IndentRuler(QWidget* parent = nullptr);

  /// The edit whose paragraphs it shows; nullptr for none. Borrowed.
  QTextEdit* Target() const { return FTarget; }
  void SetTarget(QTextEdit* edit);
  /// Places the markers after the paragraph at the target's cursor.
  void Synchronise();
  /// The indents shown now.
  const TParaIndents& Indents() const { return FIndents; }

  QWidget* FirstMarker;
  QWidget* LeftMarker;
  QWidget* RightMarker;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* MarkerWidget(TMarker marker) const;
  TMarker MarkerAt(const QPoint& at) const;
  void PlaceMarkers();
  void Apply(const TParaIndents& indents);

  QPointer<QTextEdit> FTarget;
  QMetaObject::Connection FCursorConnection;
  TParaIndents FIndents;
  TMarker FDragging = TMarker::None;
  int FDragOfs = 0;
};

}  // namespace lirvo

#endif
