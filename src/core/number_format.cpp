/*
 * Turns numbers, and report lines of mixed values, into text, and sorts lines by a numeric value.
 * Most number texts are first built with a point by std::to_chars, and the user's separator is put
 * in afterwards, so the process locale plays no part. Rounding to 15 significant digits happens in
 * one helper that splits a number into digits and exponent; the engineering and general forms
 * build on it. A report line is assembled as plain text first, then escaped, and only then wrapped
 * in markup, so that the tags stay intact. Failures while assembling a line end the line early
 * instead of reaching the caller.
 */
#include "core/number_format.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/html_escape.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/units.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace lirvo {

namespace {

// Significant digits of the general and fixed number texts.
constexpr int kPrecision = 15;

// The value text of report lines: 9 characters, 2 decimals.
constexpr int kValueWidth = 9;
constexpr int kValueDecimals = 2;

// Values at or below this size count as zero for hiding zero values.
constexpr double kZeroLimit = 1e-30;

char DecimalSeparator() { return Q6().NumberLocale.DecimalSeparator; }

// Replaces every point, so it may only be given text whose points are all decimal separators.
std::string Localized(std::string s) {
  std::replace(s.begin(), s.end(), '.', DecimalSeparator());
  return s;
}

// The significant digits and decimal exponent of |x| rounded to `sig` significant
// digits: 999.9999999999996 at 15 digits gives "100000000000000" and 3.
struct TDecimal {
  // Neither sign nor point is stored; the point belongs after the first digit, so "12345" with
  // exponent 3 means 1234.5.
  std::string Digits;
  int Exponent = 0;
};

// Expects a finite, non-negative number: a minus sign would end up among the digits, and the text
// of an infinity has no exponent to find. The clamp keeps at least one digit and lets the longest
// text fit the buffer.
TDecimal Scientific(long double ax, int sig) {
  char buf[1024];
  auto res = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, std::clamp(sig, 1, 400) - 1);
  std::string s(buf, res.ptr);
  auto e = s.find('e');
  TDecimal d;
  d.Exponent = std::atoi(s.c_str() + e + 1);
  for (std::size_t i = 0; i < e; ++i)
    if (s[i] != '.') d.Digits += s[i];
  return d;
}

// The exponent is read after rounding, so a number just below a power of ten already counts as
// that power. Zero is given exponent 0.
int Exponent15(long double ax) { return ax == 0 ? 0 : Scientific(ax, kPrecision).Exponent; }

bool AllZero(const std::string& s) {
  return s.find_first_not_of("0.-") == std::string::npos;
}

// X in fixed notation with `decimals` decimals (a point as separator), rounded
// once to whichever is coarser: the decimals or 15 significant digits.
std::string FixedText(long double x, int decimals) {
  long double ax = std::fabs(x);
  int n = Exponent15(ax);
  std::string out;
  // n + 1 + decimals is the number of significant digits the fixed text would show. 1234.5 with 2
  // decimals needs 3 + 1 + 2 = 6, so to_chars can round it directly.
  if (ax == 0 || n + 1 + decimals <= kPrecision) {
    char buf[1024];
    auto res = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::fixed, std::clamp(decimals, 0, 400));
    out.assign(buf, res.ptr);
  } else {
    // Too many digits are asked for, so the 15 rounded ones are laid out by hand and zeros fill
    // the rest. 123456789012345.678 with 2 decimals needs 17 digits and becomes
    // "123456789012346.00".
    TDecimal d = Scientific(ax, kPrecision);
    std::string intPart, frac;
    if (d.Exponent >= 0) {
      std::string digits = d.Digits + std::string(static_cast<std::size_t>(d.Exponent) + 1, '0');
      intPart = digits.substr(0, static_cast<std::size_t>(d.Exponent) + 1);
      frac = d.Digits.size() > static_cast<std::size_t>(d.Exponent) + 1
                 ? d.Digits.substr(static_cast<std::size_t>(d.Exponent) + 1)
                 : "";
    } else {
      intPart = "0";
      // An exponent of -3 puts two zeros between the point and the first significant digit.
      frac = std::string(static_cast<std::size_t>(-d.Exponent - 1), '0') + d.Digits;
    }
    // This only pads: the branch is entered when more decimals are wanted than the 15 digits
    // supply. The count must not be negative; FloatToEng, the caller, limits it to 0 or more.
    frac.resize(static_cast<std::size_t>(decimals), '0');
    out = decimals > 0 ? intPart + "." + frac : intPart;
  }
  // A value that rounds to zero shows no sign.
  if (std::signbit(x) && !AllZero(out)) out.insert(out.begin(), '-');
  return out;
}

// The sign of e is ignored and the result is 10 to the power |e|; the caller divides or multiplies
// according to the sign.
long double Pow10(int e) {
  long double p = 1;
  for (int i = 0; i < std::abs(e); ++i) p *= 10;
  return p;
}

// ---------------------------------------------------------------------------
// Fixed-width texts

std::string NonFiniteText(double x) {
  if (std::isnan(x)) return "Nan";
  return x < 0 ? "-INF" : "INF";
}

// X in scientific form of max(w, 10) characters: sign or blank, one digit, the
// point, max(w, 10) - 9 decimals, "E", the exponent's sign and four digits.
std::string StrSci(double x, int w) {
  // Nine characters go to the sign, first digit, point, "E", exponent sign and four exponent
  // digits. With w = 12, three decimals remain and 1234 becomes " 1.234E+0003". Below w = 10 the
  // result is longer than w, which FitWidth has to settle.
  int decimals = std::max(w, 10) - 9;
  TDecimal d = Scientific(std::fabs(static_cast<long double>(x)), decimals + 1);
  std::string mant = d.Digits.substr(0, 1);
  if (decimals > 0) {
    mant += '.';
    mant += d.Digits.substr(1);
  }
  int e = std::abs(d.Exponent);
  std::string exp = std::to_string(e);
  exp.insert(exp.begin(), exp.size() < 4 ? 4 - exp.size() : 0, '0');
  return std::string(std::signbit(x) ? "-" : " ") + mant + "E" + (d.Exponent < 0 ? '-' : '+') + exp;
}

// X in fixed notation with p decimals, right-aligned in w characters (longer
// when it does not fit).
std::string StrFixed(double x, int w, int p) {
  char buf[1024];
  // A negative p counts as 0, which matters because AutomaticText subtracts up to 6 from the
  // width. The buffer holds the largest double with 400 decimals.
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, std::clamp(p, 0, 400));
  std::string s(buf, res.ptr);
  if (static_cast<int>(s.size()) < w) s.insert(s.begin(), static_cast<std::size_t>(w) - s.size(), ' ');
  return s;
}

// Removes one leading zero of the exponent of a scientific text, so that the
// text loses a character but not its value (1.00E+0010 -> 1.00E+010).
std::string DropExponentZero(std::string s) {
  auto e = s.find('E');
  // Stops when one exponent digit is left, so an exponent of zero keeps its last "0". Fixed texts
  // have no "E" and come back unchanged.
  if (e == std::string::npos || e + 3 >= s.size()) return s;
  if (s[e + 2] == '0') s.erase(e + 2, 1);
  return s;
}

std::string TrimLeft(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

std::string Trim(std::string s) {
  s = TrimLeft(std::move(s));
  // For a text without any non-blank character the search gives npos, and npos + 1 wraps to 0, so
  // everything is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The automatic branch: the decimals follow the magnitude of X.
std::string AutomaticText(int W, int d, double x) {
  // Zero has no magnitude to follow, so here alone the requested decimals count.
  if (x == 0) return "0." + std::string(static_cast<std::size_t>(std::max(d, 0)), '0');
  if (x > 0) {
    if (x < 0.01) return StrSci(x, W + 1);
    // The decimals fill the width exactly: at W = 9, 5.5 gets 7 decimals and becomes "5.5000000".
    // The negative branches below use one decimal fewer to make room for the minus sign. Rounding
    // up to 10 adds a character, which FitWidth cuts off again.
    if (x < 10) return StrFixed(x, W, W - 2);
    if (x < 100) return StrFixed(x, W, W - 3);
    if (x < 1000) return StrFixed(x, W, W - 4);
    if (x < 10000) return StrFixed(x, W, W - 5);
    if (x < 100000) return StrFixed(x, W, W - 6);
    // Two characters above W are asked for because two are given back: one exponent zero here and
    // the sign's blank in the caller's TrimLeft. Negative numbers have no such blank and ask for
    // only one.
    if (x < 9.999e9) return DropExponentZero(StrSci(x, W + 2));
    return StrSci(x, W + 1);
  }
  if (x > -0.01) return StrSci(x, W);
  if (x > -10) return StrFixed(x, W, W - 3);
  if (x > -100) return StrFixed(x, W, W - 4);
  if (x > -1000) return StrFixed(x, W, W - 5);
  if (x > -10000) return StrFixed(x, W, W - 6);
  if (x > -9.999e9) return DropExponentZero(StrSci(x, W + 1));
  return StrSci(x, W);
}

// Cuts the text to W characters; a scientific text first gives up leading
// zeros of its exponent, so that cutting never changes the value shown.
std::string FitWidth(std::string s, int W) {
  while (static_cast<int>(s.size()) > W) {
    std::string shorter = DropExponentZero(s);
    // An unchanged length means no zero is left to drop; without this test the loop would not end.
    if (shorter.size() == s.size()) break;
    s = std::move(shorter);
  }
  if (static_cast<int>(s.size()) > W) s.resize(static_cast<std::size_t>(std::max(W, 0)));
  return s;
}

// ---------------------------------------------------------------------------
// Report lines

std::size_t CodePoints(const std::string& s) {
  // Counts the bytes that are not UTF-8 continuation bytes, so an umlaut counts once.
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The second-to-last character, when it is a single byte (':' and ' ' are).
char SecondToLast(const std::string& s) {
  // Steps back over two whole UTF-8 characters. The text must not be empty; BuildLine checks for
  // two characters first. For a multi-byte character the lead byte is returned, which cannot equal
  // an ASCII character.
  std::size_t end = s.size();
  for (int k = 0; k < 2 && end > 0; ++k) {
    --end;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  }
  return s[end];
}

const TSimpleUnit& UnitAt(std::span<const TDumpValue> values, std::size_t i) {
  const TSimpleUnit* u = values[i].AsUnit();
  // Reached for a null unit, since IsUnit is true for that too. The position in the message counts
  // from 1.
  if (!u) throw EQ6InternalError("DumpToString: value " + std::to_string(i + 1) + " is no unit");
  return *u;
}

struct TLine {
  std::string Text;
  // Kept apart from an empty Text: a suppressed line gives no output, while an empty one in an
  // HTML style still gets its tags.
  bool Suppressed = false;
};

// The plain line of DumpToString, before the wrapping of the style.
TLine BuildLine(int style, std::span<const TDumpValue> values) {
  const std::string sep = style == 0 ? "\t" : " ";
  const bool zeroOn = Q6().Settings().ZeroOn();
  const std::size_t n = values.size();
  TLine line;
  // Only the number after the caption and the kind of the value behind it are tested. NaN compares
  // false and is therefore shown.
  if (n >= 3 && n <= 5 && values[1].IsFloat() && values[2].IsUnit() && std::fabs(values[1].AsFloat()) < kZeroLimit &&
      !zeroOn) {
    line.Suppressed = true;
    return line;
  }
  if (n == 0) return line;
  // A reference into the result, so the items finished before an exception are still returned.
  std::string& s = line.Text;
  try {
    s = FormatConstValue(values[0]);
    // "Masse: " and "Masse :" already carry their colon and stay as they are; a caption of one
    // character gets none.
    if (CodePoints(s) >= 2 && SecondToLast(s) != ':' && SecondToLast(s) != ' ' && n > 1) s += " :";
    std::size_t i = 1;
    while (i < n) {
      // Only floating-point values take units. An integer followed by a unit is printed as it is,
      // and the unit then appears by its class name, as does a fourth unit in a row.
      std::size_t units = 0;
      if (values[i].IsFloat())
        while (units < 3 && i + 1 + units < n && values[i + 1 + units].IsUnit()) ++units;
      if (units == 0) {
        s += sep + FormatConstValue(values[i]);
        ++i;
        continue;
      }
      double x = values[i].AsFloat();
      // All units are fetched before anything is appended, so a missing one never leaves half an
      // item in the line.
      const TSimpleUnit& u1 = UnitAt(values, i + 1);
      double shown = x * u1.w();
      std::string name = u1.Name();
      if (units == 2) {
        const TSimpleUnit& u2 = UnitAt(values, i + 2);
        shown = x * u1.w() / u2.w();
        name = DivUnitName(u1, u2);
      } else if (units == 3) {
        const TSimpleUnit& u2 = UnitAt(values, i + 2);
        const TSimpleUnit& u3 = UnitAt(values, i + 3);
        shown = x * u1.w() / u2.w() / u3.w();
        name = DivUnitName2(u1, u2, u3);
      }
      // The number before conversion decides. Two separators stand for the empty value and the
      // empty unit name, which keeps later tab columns in place.
      if (std::fabs(x) <= kZeroLimit && !zeroOn)
        s += sep + sep;
      else
        s += sep + Trim(FloatToFixedWidth(kValueWidth, kValueDecimals, true, shown)) + sep + name;
      i += 1 + units;
    }
  } catch (const std::exception& e) {
    ShowIgnoredException("DumpToString", e);
  }
  return line;
}

std::string Wrapped(int style, const std::string& html) {
  switch (style) {
    case 2: return "<B>" + html + "</B>";
    case 3: return "<H1>" + html + "</H1>";
    case 4: return "<H2>" + html + "</H2>";
    case 5: return "<H3>" + html + "</H3>";
    case 6: return "<H4>" + html + "</H4>";
    default: return html;
  }
}

// Must cover the same styles as the cases of Wrapped; DumpToString returns unescaped plain text
// for any style outside this range.
bool IsHtmlStyle(int style) { return style >= 2 && style <= 6; }

}  // namespace

// ---------------------------------------------------------------------------

std::string FloatToEng(int digits, TEngStyle style, double x) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  long double lx = x;
  int n = Exponent15(std::fabs(lx));
  // The largest multiple of 3 not above n, and the integer digits beyond the first.
  int e = (n >= 0 ? n / 3 : -((-n + 2) / 3)) * 3;
  // Lies between 0 and 2. For 0.00012, n = -4 gives e = -6 and r = 2, so the mantissa is 120 and
  // has two more integer digits to pay for.
  int r = n - e;
  int d = digits;
  if (e != 0 && style == TEngStyle::Blank) --d;
  if (e == 0) return Localized(FixedText(lx, std::max(d - r - 2, 0)));
  if (e < -999 || e > 999) throw EConvertError("FloatToEng");
  std::string expText = std::to_string(e);
  int k = 1 + static_cast<int>(expText.size());
  // For 1234.5 and 8 digits in style Plain, k = 2 and r = 0 leave q = 6, hence 4 decimals and
  // "1.2345E3". The lower limit of 2 keeps the decimals from going negative.
  int q = std::max(d - k - r, 2);
  long double mantissa = e > 0 ? lx / Pow10(e) : lx * Pow10(-e);
  std::string text = Localized(FixedText(mantissa, q - 2));
  switch (style) {
    case TEngStyle::Plain: return text + "E" + expText;
    case TEngStyle::Blank: return text + " E" + expText;
    case TEngStyle::Html: return text + "*10<sup>" + expText + "</sup>";
  }
  return text + "E" + expText;
}

std::string FloatToFixedWidth(int width, int decimals, bool useLocaleSeparator, double x) {
  const int W = width;
  const int d = decimals;
  std::string s;
  if (!std::isfinite(x)) {
    s = NonFiniteText(x);
    if (d < W - 2 && static_cast<int>(s.size()) < W) s.insert(s.begin(), static_cast<std::size_t>(W) - s.size(), ' ');
  } else if (d < W - 2) {
    // The caller fixes the decimals; the text keeps its alignment blanks.
    if (x == 0)
      s = std::string(static_cast<std::size_t>(std::max(W - 2 - d, 0)), ' ') + "0." +
          std::string(static_cast<std::size_t>(std::max(d, 0)), '0');
    else
      s = d < 0 ? StrSci(x, W) : StrFixed(x, W, d);
    // Passing the width as the decimals forces the automatic branch, so this recurses once at
    // most. With width 9 and 2 decimals, 1234567.891 needs 10 characters and becomes "1.23E+006".
    if (static_cast<int>(s.size()) > W) return FloatToFixedWidth(W, W, useLocaleSeparator, x);
  } else {
    s = TrimLeft(AutomaticText(W, d, x));
  }
  s = FitWidth(std::move(s), W);
  if (useLocaleSeparator) s = Localized(std::move(s));
  return s;
}

std::string FormatConstValue(const TDumpValue& value) {
  struct TVisitor {
    std::string operator()(std::int64_t v) const { return std::to_string(v); }
    std::string operator()(bool v) const { return v ? Tr("ja") : Tr("nein"); }
    std::string operator()(char v) const { return std::string(1, v); }
    std::string operator()(double v) const {
      if (std::isnan(v)) return "NAN";
      if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
      // Also catches negative zero. It must come before the trimming of trailing zeros, which
      // would leave no digit of a zero.
      if (v == 0) return "0";
      TDecimal d = Scientific(std::fabs(static_cast<long double>(v)), kPrecision);
      d.Digits.erase(d.Digits.find_last_not_of('0') + 1);
      std::string out = v < 0 ? "-" : "";
      int point = d.Exponent + 1;  // digits before the decimal point
      // 0.00012 has point = -3 and stays fixed, while 0.00001 has point = -4 and becomes "1E-5".
      // At the upper end, 15 integer digits are still written out.
      if (point > kPrecision || point < -3) {
        out += d.Digits.substr(0, 1);
        if (d.Digits.size() > 1) out += DecimalSeparator() + d.Digits.substr(1);
        return out + "E" + std::to_string(d.Exponent);
      }
      if (point <= 0)
        return out + "0" + DecimalSeparator() + std::string(static_cast<std::size_t>(-point), '0') + d.Digits;
      // The trimmed zeros in front of the point are put back: 1200 has the digits "12" and point =
      // 4.
      if (static_cast<int>(d.Digits.size()) <= point)
        return out + d.Digits + std::string(static_cast<std::size_t>(point) - d.Digits.size(), '0');
      return out + d.Digits.substr(0, static_cast<std::size_t>(point)) + DecimalSeparator() +
             d.Digits.substr(static_cast<std::size_t>(point));
    }
    std::string operator()(const std::string& v) const { return v; }
    // Needed even for a plain text: without this overload a unit pointer would convert to bool and
    // print as a Boolean.
    std::string operator()(const TSimpleUnit* u) const {
      return u ? u->ClassName() : "Unknown parameter at Q6 format()";
    }
    std::string operator()(TDumpValue::TUnknown) const { return "Unknown parameter at Q6 format()"; }
  };
  return std::visit(TVisitor{}, value.Value());
}

std::string DumpToString(int style, std::span<const TDumpValue> values) {
  TLine line = BuildLine(style, values);
  if (line.Suppressed) return {};
  if (!IsHtmlStyle(style)) return line.Text;
  return Wrapped(style, EncodeHtmlChars(line.Text));
}

std::string DumpToString(int style, std::initializer_list<TDumpValue> values) {
  return DumpToString(style, std::span<const TDumpValue>(values.begin(), values.size()));
}

std::string DumpToHtml(int style, std::span<const TDumpValue> values) {
  // The style still picks the separator and the tags; for styles without tags Wrapped hands the
  // escaped line through.
  TLine line = BuildLine(style, values);
  if (line.Suppressed) return {};
  return Wrapped(style, EncodeHtmlChars(line.Text));
}

std::string DumpToHtml(int style, std::initializer_list<TDumpValue> values) {
  return DumpToHtml(style, std::span<const TDumpValue>(values.begin(), values.size()));
}

void AddDouble(double& d, double x) { d += x; }

void ClearDoubles(std::span<double> a) { std::fill(a.begin(), a.end(), 0.0); }

void TFloatList::Sort() {
  const bool ascending = FAscending;
  std::stable_sort(FLines.begin(), FLines.end(), [ascending](const TLine& a, const TLine& b) {
    // Lines without a number go last in both directions (a strict order, as sorting needs).
    if (std::isnan(a.Value) || std::isnan(b.Value)) return !std::isnan(a.Value) && std::isnan(b.Value);
    // Descending order needs its own comparison: negating "less" would be true for equal values
    // and break the strict order.
    return ascending ? a.Value < b.Value : a.Value > b.Value;
  });
}

}  // namespace lirvo
