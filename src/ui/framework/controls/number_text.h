/// The texts of the numeric entry fields: how a number is written into a
/// field and how a typed text is read back, both with the user's decimal
/// separator.
#ifndef UI_FRAMEWORK_CONTROLS_NUMBER_TEXT_H
#define UI_FRAMEWORK_CONTROLS_NUMBER_TEXT_H

#include <QString>

#include <optional>

namespace lirvo {

/// How a field writes its numbers.
struct TFieldFormat {
  bool Scientific = true;  ///< engineering notation; otherwise fixed-point
  int Decimals = 2;        ///< decimal places of the fixed-point form
  int MaxLength = 12;      ///< characters the field holds
};

/// The text a field shows for `value`: the fixed-point form without trailing
/// zeros when it is asked for and fits, otherwise engineering notation
/// without superfluous zeros ("500E-3", "1.2345E3"); the decimal separator is
/// the user's and the text is at most MaxLength characters long.
QString FieldText(double value, const TFieldFormat& format);

/// The number in a typed text, read with the user's decimal separator:
/// optional sign, digits, one separator, an exponent ("1,5E-3" under a
/// decimal comma); blanks at both ends are ignored. Nothing for any other
/// text, for the empty text and for infinities and NaN: such a text is
/// refused, never read as 0.
std::optional<double> ParseFieldText(const QString& text);

/// True when `text` is the start of a number that more typing may complete
/// ("", "-", "1,", "2E-"), so a field need not complain yet.
bool IsNumberPrefix(const QString& text);

}  // namespace lirvo

#endif
