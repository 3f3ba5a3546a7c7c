#include "ui/framework/controls/number_text.h"

#include "core/context.h"
#include "core/number_format.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

namespace lirvo {

namespace {

QChar Separator() { return QChar::fromLatin1(Q6().NumberLocale.DecimalSeparator); }

/// Drops trailing zeros of the decimals and then a dangling separator; a text
/// without separator is an integer and keeps its zeros.
void StripDecimals(QString& text) {
  if (!text.contains(Separator())) return;
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(Separator())) text.chop(1);
}

QString FixedText(double value, int decimals) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  QString text = QString::fromLatin1(buffer);
  text.replace(QLatin1Char('.'), Separator());
  StripDecimals(text);
  if (text == QLatin1String("-0")) text = QStringLiteral("0");  // a tiny negative rounds to zero
  return text;
}

QString EngineeringText(double value, int maxLength) {
  QString text = QString::fromStdString(FloatToEng(maxLength, TEngStyle::Plain, value)).trimmed();
  const qsizetype e = text.indexOf(QLatin1Char('E'));
  if (e < 0) {
    StripDecimals(text);
    return text;
  }
  QString mantissa = text.left(e);
  QString exponent = text.mid(e + 1);
  StripDecimals(mantissa);
  QString sign;
  if (exponent.startsWith(QLatin1Char('-')) || exponent.startsWith(QLatin1Char('+'))) {
    sign = exponent.left(1);
    exponent.remove(0, 1);
  }
  while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0'))) exponent.remove(0, 1);
  return mantissa + QLatin1Char('E') + sign + exponent;
}

}  // namespace

QString FieldText(double value, const TFieldFormat& format) {
  if (!format.Scientific && std::isfinite(value)) {
    QString fixed = FixedText(value, std::max(format.Decimals, 0));
    if (fixed.size() <= format.MaxLength) return fixed;
  }
  // The notation's digits leave out a minus sign; rather than cut the
  // exponent off at the end, the figure gives up a digit for the sign.
  QString text = EngineeringText(value, format.MaxLength);
  for (int digits = format.MaxLength - 1; text.size() > format.MaxLength && digits > 0; --digits)
    text = EngineeringText(value, digits);
  return text.left(format.MaxLength);
}

std::optional<double> ParseFieldText(const QString& text) {
  QString plain = text.trimmed();
  // The user's separator is the only one: under a decimal comma "1.5" is no number.
  if (Separator() != QLatin1Char('.') && plain.contains(QLatin1Char('.'))) return std::nullopt;
  plain.replace(Separator(), QLatin1Char('.'));
  if (plain.startsWith(QLatin1Char('+'))) plain.remove(0, 1);
  if (plain.isEmpty() || plain.startsWith(QLatin1Char('+'))) return std::nullopt;
  const std::string latin = plain.toStdString();
  // from_chars alone would take "inf", "nan" and hexadecimal forms.
  static const QRegularExpression number(QStringLiteral(R"(^-?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
  if (!number.match(plain).hasMatch()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(latin.data(), latin.data() + latin.size(), value);
  if (error != std::errc() || end != latin.data() + latin.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool IsNumberPrefix(const QString& text) {
  QString plain = text.trimmed();
  if (Separator() != QLatin1Char('.') && plain.contains(QLatin1Char('.'))) return false;
  plain.replace(Separator(), QLatin1Char('.'));
  static const QRegularExpression prefix(QStringLiteral(R"(^[+-]?\d*\.?\d*([eE][+-]?\d*)?$)"));
  return prefix.match(plain).hasMatch();
}

}  // namespace lirvo
