/// The rich-text formatting bar (font, size, colour, bold, italic, underline,
/// alignment, bullets) that acts on one text edit, the stand-alone format tool
/// window that offers it to the rich edits of other windows, and the colour
/// choice of the system-data check boxes.
#ifndef UI_FRAMEWORK_RICHTEXT_FORMAT_BAR_H
#define UI_FRAMEWORK_RICHTEXT_FORMAT_BAR_H

#include "core/root_object.h"

#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTextCharFormat;
class QToolButton;

namespace lirvo {

class TQ6FontComboBox;
class TQ6IndentRuler;

/// A formatting bar. It formats the selection of its target edit (with no
/// selection, the attributes the next typed text gets) and follows the
/// attributes at the cursor. Its buttons take no focus, so the edit keeps it.
class TQ6FormatBar : public QWidget {
  Q_OBJECT

 public:
  explicit TQ6FormatBar(QWidget* parent = nullptr);

  /// The edit formatted now; nullptr for none. Borrowed.
  QTextEdit* Target() const { return FTarget; }
  /// Makes `edit` the edit formatted and shows its attributes; nullptr for none.
  void SetTarget(QTextEdit* edit);
  /// Shows the attributes at the cursor of the target (nothing without one).
  void Synchronise();

  // The handlers of the controls; each does nothing while the bar writes
  // into its own controls, and nothing without a target.
  void FontNameChanged();
  /// The integer in the size edit becomes the size; any other text is
  /// reported as a conversion error and changes nothing.
  void FontSizeChanged();
  void ColourChanged();
  void StyleButtonClicked();
  /// `tag`: 0 left, 1 right, 2 centred.
  void AlignmentClicked(int tag);
  void BulletClicked();

  TQ6FontComboBox* cbFontName;
  QLineEdit* edtFontSize;
  QSpinBox* udFontSize;
  QComboBox* cbColor;
  QToolButton* btnBold;
  QToolButton* btnItalic;
  QToolButton* btnUnderline;
  QToolButton* btnLeft;
  QToolButton* btnCenter;
  QToolButton* btnRight;
  QToolButton* btnBullets;

 private:
  void MergeFormat(const QTextCharFormat& format);
  QToolButton* MakeButton(const QString& text, const QString& hint);
  void SelectColour(const QColor& colour);

  QPointer<QTextEdit> FTarget;
  QButtonGroup* FAlignment;
  QMetaObject::Connection FCursorConnection;
  QMetaObject::Connection FFormatConnection;
  bool FUpdating = false;
};

/// The format tool window "Format": a formatting bar that floats above the
/// rich edit it serves.
class TtbFormat : public QWidget {
  Q_OBJECT

 public:
  explicit TtbFormat(QWidget* parent = nullptr);
  TQ6FormatBar& Bar() const { return *FBar; }
  /// The indent ruler under the bar, following the same edit.
  TQ6IndentRuler& Ruler() const { return *FRuler; }
  /// The edit it formats; nullptr for none. Borrowed.
  QTextEdit* ActRichEdit() const { return FBar->Target(); }

 private:
  TQ6FormatBar* FBar;
  TQ6IndentRuler* FRuler;
};

/// Shows the format tool window (made on first use) directly above `edit`,
/// formatting it; the window stays until the program ends.
void ShowFormatToolbar(QTextEdit& edit);
/// Hides the format tool window and lets go of its edit; nothing when it was never made.
void HideFormatToolbar();
/// The format tool window; nullptr before its first use. Borrowed.
TtbFormat* FormatToolbar();

/// Asks for a colour, starting from `colour` ($BBGGRR): the chosen one on
/// OK, nullopt on Cancel.
std::optional<TColor> SelectColor(TColor colour);
/// Answers SelectColor in place of the colour dialog (tests); an empty one
/// restores the dialog. Answers the one installed before.
using TColorChooser = std::function<std::optional<TColor>(TColor)>;
TColorChooser SetColorChooser(TColorChooser chooser);

/// $BBGGRR to a QColor and back.
QColor ColorFromTColor(TColor colour);
TColor TColorFromColor(const QColor& colour);

}  // namespace lirvo

#endif
