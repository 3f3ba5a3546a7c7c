/// The label beside an entry field that names the field's display unit.
#ifndef UI_FRAMEWORK_CONTROLS_UNIT_LABEL_H
#define UI_FRAMEWORK_CONTROLS_UNIT_LABEL_H

#include <QLabel>

namespace lirvo {

/// A label that sizes itself to its text; it reads "[-]" until a field gives
/// it a unit.
class TQ6UnitLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TQ6UnitLabel(QWidget* parent = nullptr);

  /// Shows `text` and takes the size it needs.
  void SetCaption(const QString& text);
};

}  // namespace lirvo

#endif
