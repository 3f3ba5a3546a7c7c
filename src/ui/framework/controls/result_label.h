/// The read-only label that shows a computed number in engineering notation.
#ifndef UI_FRAMEWORK_CONTROLS_RESULT_LABEL_H
#define UI_FRAMEWORK_CONTROLS_RESULT_LABEL_H

#include <QLabel>

namespace lirvo {

/// Shows its value with FloatToEng in a budget of Decimals characters, with a
/// blank before the exponent ("1.23450 E3" for 1234.5 in 10 characters).
class TQ6ResultLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TQ6ResultLabel(QWidget* parent = nullptr);

  double Value() const { return FValue; }
  void SetValue(double value);
  /// Characters of the shown number (default 10).
  int Decimals() const { return FDecimals; }
  /// Raises EQ6InternalError for a budget below 1 or above 127.
  void SetDecimals(int decimals);

 private:
  void Renew();

  double FValue = 0;
  int FDecimals = 10;
};

}  // namespace lirvo

#endif
