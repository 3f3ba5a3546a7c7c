/// Number texts shared by reports, table cells, exported rows and entry fields:
/// engineering notation, fixed-width numbers, the one-line value dump of report
/// lines, small Double helpers and the value-sorted line list of report tables.
///
/// Plain text or HTML: FloatToEng in the styles Plain and Blank, FloatToFixedWidth,
/// FormatConstValue and DumpToString in styles 0 and 1 give plain text (a caller
/// writing HTML escapes it). FloatToEng in the style Html and DumpToString in
/// styles 2..6 give HTML: the program's own markup ("*10<sup>", "<B>", "<H1>") is
/// raw, every data text inside is escaped already. DumpToHtml always gives HTML.
///
/// Numbers follow the user's decimal separator (Q6().NumberLocale), never the
/// process locale; FloatToFixedWidth uses it only when asked.
#ifndef CORE_NUMBER_FORMAT_H
#define CORE_NUMBER_FORMAT_H

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lirvo {

class TSimpleUnit;

/// How FloatToEng writes the exponent.
enum class TEngStyle : std::uint8_t {
  Plain = 0,  ///< "1.23450E3" (plain text)
  Blank = 1,  ///< "1.2345 E3": a blank before the exponent (plain text)
  Html = 2,   ///< "1.23450*10<sup>3</sup>" (HTML)
};

/// X in engineering notation: the exponent a multiple of 3, about `digits`
/// characters wide (one more for a minus sign). NaN gives "Nan", infinities
/// "INF" and "-INF". A value that rounds up to the next power of ten at 15
/// significant digits takes that power (999.9999999999996 -> "1.00000E3").
/// Raises EConvertError "FloatToEng" for an exponent beyond +-999.
std::string FloatToEng(int digits, TEngStyle style, double x);

/// X in at most `width` characters (plain text). With decimals < width - 2 the
/// caller fixes the decimals (negative: scientific form) and the text is
/// right-aligned; otherwise, or when the fixed text does not fit, the decimals
/// follow the magnitude and leading blanks are removed. With
/// useLocaleSeparator every "." becomes the user's decimal separator.
std::string FloatToFixedWidth(int width, int decimals, bool useLocaleSeparator, double x);

/// One value of a report line: an integer, Boolean, character, floating-point
/// number, text or unit. A unit is borrowed and must outlive the value.
class TDumpValue {
 public:
  /// Stands for a value of a kind the formatter does not know.
  struct TUnknown {};

  TDumpValue(bool v) : FValue(v) {}
  TDumpValue(char v) : FValue(v) {}
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  TDumpValue(T v) : FValue(static_cast<std::int64_t>(v)) {}
  template <std::floating_point T>
  TDumpValue(T v) : FValue(static_cast<double>(v)) {}
  TDumpValue(const char* v) : FValue(std::string(v ? v : "")) {}
  TDumpValue(std::string v) : FValue(std::move(v)) {}
  TDumpValue(std::string_view v) : FValue(std::string(v)) {}
  /// A unit; nullptr stands for a missing unit (an error where a unit is expected).
  TDumpValue(const TSimpleUnit* unit) : FValue(unit) {}
  TDumpValue(const TSimpleUnit& unit) : FValue(&unit) {}
  TDumpValue(TUnknown v) : FValue(v) {}

  bool IsFloat() const { return std::holds_alternative<double>(FValue); }
  bool IsUnit() const { return std::holds_alternative<const TSimpleUnit*>(FValue); }
  /// The number; 0 when the value is no floating-point number.
  double AsFloat() const { return IsFloat() ? std::get<double>(FValue) : 0.0; }
  /// The unit; nullptr when the value is no unit or a missing one.
  const TSimpleUnit* AsUnit() const { return IsUnit() ? std::get<const TSimpleUnit*>(FValue) : nullptr; }

  using TVariant = std::variant<std::int64_t, bool, char, double, std::string, const TSimpleUnit*, TUnknown>;
  const TVariant& Value() const { return FValue; }

 private:
  TVariant FValue;
};

/// The text of one value (plain text): integers in decimal, Booleans as the
/// translated "ja"/"nein", a floating-point number in the general form with up
/// to 15 significant digits and the user's decimal separator ("1234.5",
/// "1E-5", "1.5E20"), texts as they are, a unit by its class name, any other
/// kind "Unknown parameter at Q6 format()".
std::string FormatConstValue(const TDumpValue& value);

/// One report line (no line end) from mixed values: the first value as a
/// caption (" :" appended when more follow), then each value, where a
/// floating-point number followed by one, two or three units is shown in the
/// display unit (number x U.w, or U1.w / U2.w [/ U3.w]) with the unit's name.
/// Items are separated by a tab in style 0, by a blank otherwise. Returns the
/// empty text when the line shows a single zero value with its unit and zero
/// values are hidden (settings ZeroOn off). Styles 0 and 1 give plain text;
/// styles 2..6 give HTML: the escaped line wrapped in <B>, <H1>, <H2>, <H3> or
/// <H4>. A failure while building is reported (ShowIgnoredException, context
/// "DumpToString") and the line built so far is used.
std::string DumpToString(int style, std::span<const TDumpValue> values);
std::string DumpToString(int style, std::initializer_list<TDumpValue> values);

/// The line of DumpToString as HTML in every style: in styles 0 and 1 the
/// escaped plain line, in styles 2..6 the same as DumpToString. Empty when the
/// line is suppressed.
std::string DumpToHtml(int style, std::span<const TDumpValue> values);
std::string DumpToHtml(int style, std::initializer_list<TDumpValue> values);

/// d := d + x.
void AddDouble(double& d, double x);
/// Sets every element to 0.
void ClearDoubles(std::span<double> a);

/// Lines of text, each with a value to sort by (report table rows).
class TFloatList {
 public:
  struct TLine {
    std::string Text;
    double Value;
  };

  bool Ascending() const { return FAscending; }
  void SetAscending(bool ascending) { FAscending = ascending; }

  void Add(std::string text, double value) { FLines.push_back({std::move(text), value}); }
  void Clear() { FLines.clear(); }
  std::size_t Count() const { return FLines.size(); }
  bool Empty() const { return FLines.empty(); }
  const TLine& operator[](std::size_t i) const { return FLines.at(i); }
  const std::vector<TLine>& Lines() const { return FLines; }

  /// Orders the lines by value: the larger first, or the smaller first when
  /// Ascending. Lines without a number (NaN) go last in both directions; lines
  /// with equal values keep their order.
  void Sort();

 private:
  std::vector<TLine> FLines;
  bool FAscending = false;
};

}  // namespace lirvo

#endif
