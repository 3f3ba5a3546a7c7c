/*
 * Sets the label's text and resizes the label to it, starting from "[-]".
 */
#include "ui/framework/controls/unit_label.h"

namespace lirvo {

TQ6UnitLabel::TQ6UnitLabel(QWidget* parent) : QLabel(parent) { SetCaption(QStringLiteral("[-]")); }

void TQ6UnitLabel::SetCaption(const QString& text) {
  setText(text);
  adjustSize();
}

}  // namespace lirvo
