/// The font-name choice of the rich-text formatting bars.
#ifndef UI_FRAMEWORK_RICHTEXT_FONT_COMBO_H
#define UI_FRAMEWORK_RICHTEXT_FONT_COMBO_H

#include <QFontComboBox>

#include <cstdint>

namespace lirvo {

/// Which fonts the list offers by how they are drawn: scalable (outline)
/// fonts stand for TrueType fonts, bitmap fonts for device fonts.
enum class TFontCategories : std::uint8_t { fcAll, fcTrueType, fcDevice };
/// Which fonts the list offers by their pitch.
enum class TFontPitchStyles : std::uint8_t { fpAll, fpFixed, fpVariable };

/// A combo box of the font families of the screen, sorted by name; the font
/// database keeps it current when fonts come or go.
class TQ6FontComboBox : public QFontComboBox {
  Q_OBJECT

 public:
  explicit TQ6FontComboBox(QWidget* parent = nullptr);

  /// The selected family; empty without selection.
  QString FontName() const;
  /// Selects the family `name` when the list has it; otherwise keeps the selection.
  void SetFontName(const QString& name);

  bool PreviewFont() const { return FPreviewFont; }
  /// With preview every name is written in its own font; without (the
  /// default), all in the control's font.
  void SetPreviewFont(bool preview);
  TFontCategories FontCategories() const { return FCategories; }
  void SetFontCategories(TFontCategories categories);
  TFontPitchStyles FontPitchStyles() const { return FPitchStyles; }
  void SetFontPitchStyles(TFontPitchStyles styles);

 private:
  void ApplyFilters();

  bool FPreviewFont = false;
  TFontCategories FCategories = TFontCategories::fcAll;
  TFontPitchStyles FPitchStyles = TFontPitchStyles::fpAll;
};

}  // namespace lirvo

#endif
