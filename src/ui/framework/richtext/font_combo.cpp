/*
 * A font combo box that can draw each name in its own font and narrow its list by kind and pitch.
 * Both category setters store their choice and go through ApplyFilters, which rebuilds the list
 * and reselects the former family. The delegate asks the box for the preview state on each
 * drawing, so switching it needs only a repaint.
 */
#include "ui/framework/richtext/font_combo.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>

namespace lirvo {

namespace {

/// Writes each family name in the control's font, or in its own font while
/// the combo box previews fonts.
class TFontNameDelegate : public QStyledItemDelegate {
 public:
  // Keeps a reference to the box, which as its parent deletes the delegate.
  explicit TFontNameDelegate(const TQ6FontComboBox& combo) : QStyledItemDelegate(nullptr), FCombo(combo) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!FCombo.PreviewFont()) return;
    QFont font(index.data(Qt::DisplayRole).toString());
    // Only the family changes; the size stays that of the list.
    font.setPointSizeF(option->font.pointSizeF());
    option->font = font;
  }

 private:
  const TQ6FontComboBox& FCombo;
};

}  // namespace

TQ6FontComboBox::TQ6FontComboBox(QWidget* parent) : QFontComboBox(parent) {
  auto* delegate = new TFontNameDelegate(*this);
  delegate->setParent(this);
  setItemDelegate(delegate);
}

QString TQ6FontComboBox::FontName() const { return currentIndex() < 0 ? QString() : currentText(); }

void TQ6FontComboBox::SetFontName(const QString& name) {
  // MatchFixedString ignores case, so "arial" finds "Arial".
  const int row = findText(name, Qt::MatchFixedString);
  if (row >= 0) setCurrentIndex(row);
}

void TQ6FontComboBox::SetPreviewFont(bool preview) {
  FPreviewFont = preview;
  view()->viewport()->update();
}

void TQ6FontComboBox::SetFontCategories(TFontCategories categories) {
  FCategories = categories;
  ApplyFilters();
}

void TQ6FontComboBox::SetFontPitchStyles(TFontPitchStyles styles) {
  FPitchStyles = styles;
  ApplyFilters();
}

void TQ6FontComboBox::ApplyFilters() {
  // AllFonts is zero, so each flag narrows the list: fcTrueType with fpFixed leaves scalable
  // monospaced fonts.
  FontFilters filters = AllFonts;
  if (FCategories == TFontCategories::fcTrueType) filters |= ScalableFonts;
  if (FCategories == TFontCategories::fcDevice) filters |= NonScalableFonts;
  if (FPitchStyles == TFontPitchStyles::fpFixed) filters |= MonospacedFonts;
  if (FPitchStyles == TFontPitchStyles::fpVariable) filters |= ProportionalFonts;
  // Read before setFontFilters, which rebuilds the list and may move the selection.
  const QString selected = FontName();
  setFontFilters(filters);
  SetFontName(selected);
}

}  // namespace lirvo
