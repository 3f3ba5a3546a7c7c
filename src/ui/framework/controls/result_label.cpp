/*
 * Keeps a number and a character budget, and rebuilds the shown text through Renew whenever either
 * is set.
 */
#include "ui/framework/controls/result_label.h"

#include "core/errors.h"
#include "core/number_format.h"
#include "ui/framework/base/ui_text.h"

#include <string>

namespace lirvo {

TQ6ResultLabel::TQ6ResultLabel(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Renew();
}

void TQ6ResultLabel::SetValue(double value) {
  FValue = value;
  Renew();
}

void TQ6ResultLabel::SetDecimals(int decimals) {
  // The check comes before the assignment, so a refused budget leaves the label as it was: 0 and
  // 128 throw, 1 and 127 pass.
  if (decimals < 1 || decimals > 127)
    throw EQ6InternalError("TQ6ResultLabel.SetDecimals: " + std::to_string(decimals));
  FDecimals = decimals;
  Renew();
}

void TQ6ResultLabel::Renew() { setText(ToQString(FloatToEng(FDecimals, TEngStyle::Blank, FValue))); }

}  // namespace lirvo
