/*
 * Pins down the exact text that numbers, units and whole output lines get, and the order of a list
 * sorted by value. Tables pair inputs with the expected text, and most run under both decimal
 * separators by changing the locale of a scoped context before each call. The fixed-width and
 * single-value tests come first because the later line tests build on the same forms: a number
 * followed by a unit appears as a trimmed fixed-width text, one without a unit in the general
 * form. Line tests share a fixture of three units, whose entries decide the displayed factor and
 * name. Expected strings are compared character by character, so a changed blank, tab or exponent
 * digit fails.
 */
#include "core/number_format.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/ui_services.h"
#include "core/units.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lirvo {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

using modeltest::Headless;

TEST(FloatToEngTest, Table) {
  struct Case {
    int digits;
    TEngStyle style;
    double x;
    const char* point;  // with "." as decimal separator
    const char* comma;  // with ","
  };
  // The digit count covers the decimal point and the exponent, but not a minus sign: 1234.5 with 9
  // gives "1.23450E3", nine characters, and -1234.5 gives ten. Exponents are multiples of three,
  // so 0.00012345 becomes 123.45E-6, and from 1 up to below 1000 there is none. Blank spends one
  // place on the space and loses a decimal, while Html keeps the mantissa of Plain and does not
  // count its markup. The whole part is not cut: 123456 with 4 digits still gives the five
  // characters "123E3".
  const Case cases[] = {
      {9, TEngStyle::Plain, 1234.5, "1.23450E3", "1,23450E3"},
      {9, TEngStyle::Plain, 0.00012345, "123.45E-6", "123,45E-6"},
      {9, TEngStyle::Plain, 12.5, "12.500000", "12,500000"},
      {9, TEngStyle::Plain, 0.0, "0.0000000", "0,0000000"},
      {9, TEngStyle::Plain, 1.5e12, "1.5000E12", "1,5000E12"},
      {9, TEngStyle::Plain, -1234.5, "-1.23450E3", "-1,23450E3"},
      {9, TEngStyle::Blank, 1234.5, "1.2345 E3", "1,2345 E3"},
      {9, TEngStyle::Html, 1234.5, "1.23450*10<sup>3</sup>", "1,23450*10<sup>3</sup>"},
      // Rounds up to the next power of ten at 15 significant digits.
      {9, TEngStyle::Plain, 999.9999999999996, "1.00000E3", "1,00000E3"},
      // Style 1 without an exponent keeps all the characters.
      {9, TEngStyle::Blank, 12.5, "12.500000", "12,500000"},
      {9, TEngStyle::Plain, kNaN, "Nan", "Nan"},
      {12, TEngStyle::Plain, 1234.5, "1.23450000E3", "1,23450000E3"},
      {12, TEngStyle::Plain, 0.5, "500.00000E-3", "500,00000E-3"},
      {12, TEngStyle::Plain, 5.0, "5.0000000000", "5,0000000000"},
      {9, TEngStyle::Html, 2.5e-9, "2.5000*10<sup>-9</sup>", "2,5000*10<sup>-9</sup>"},
      // Three-digit exponents leave fewer decimals; never fewer than none.
      {9, TEngStyle::Plain, 1.5e-100, "150E-102", "150E-102"},
      {9, TEngStyle::Plain, 1.5e300, "1.500E300", "1,500E300"},
      {4, TEngStyle::Plain, 123456.0, "123E3", "123E3"},
      {2, TEngStyle::Plain, 123.0, "123", "123"},
      {9, TEngStyle::Plain, kInf, "INF", "INF"},
      {9, TEngStyle::Plain, -kInf, "-INF", "-INF"},
  };
  TScopedContext ctx;
  for (const auto& c : cases) {
    // Set again in each pass, because the pass before left the comma in place.
    ctx->NumberLocale.DecimalSeparator = '.';
    EXPECT_EQ(FloatToEng(c.digits, c.style, c.x), c.point) << c.x << " digits " << c.digits;
    ctx->NumberLocale.DecimalSeparator = ',';
    EXPECT_EQ(FloatToEng(c.digits, c.style, c.x), c.comma) << c.x << " digits " << c.digits;
  }
}

// Limited to positive numbers since a sign comes on top of the count, and to nine digits since a
// very small count can be exceeded by the whole part and exponent.
TEST(FloatToEngTest, PositiveNumbersFillTheDigitsExactly) {
  TScopedContext ctx;
  for (double x : {1.0, 12.5, 123.25, 1234.5, 98765.4, 0.5, 0.012, 3.3e-5, 7.7e8, 6.6e14})
    EXPECT_EQ(FloatToEng(9, TEngStyle::Plain, x).size(), 9u) << x;
}

TEST(FloatToFixedWidthTest, Table) {
  struct Case {
    int width, decimals;
    double x;
    const char* text;  // with "." (and "," when the locale separator is used)
  };
  // Decimals count as fixed only while they are below width - 2: {12, 8} is fixed and padded with
  // blanks, {9, 7} is already automatic. 12345678.9 with two decimals would need eleven
  // characters, so at width 9 it turns into "1.23E+007". In automatic form a minus sign costs one
  // decimal, as 5.5 and -5.5 show.
  const Case cases[] = {
      // The caller fixes the decimals: right-aligned.
      {9, 2, 1234.5678, "  1234.57"},
      {9, 2, 0.0, "     0.00"},
      {9, 2, -3.14159, "    -3.14"},
      {12, 8, 1.5, "  1.50000000"},
      {10, 2, 0.0, "      0.00"},
      {12, -1, 1234.56, " 1.235E+0003"},
      // Too long for the width: the automatic branch takes over.
      {9, 2, 12345678.9, "1.23E+007"},
      {9, 2, 1e10, "1.0E+0010"},
      // Automatic decimals (decimals >= width - 2).
      {9, 9, 5.5, "5.5000000"},
      {9, 9, -5.5, "-5.500000"},
      {9, 9, 0.001234, "1.2E-0003"},
      {9, 9, -123456.0, "-1.2E+005"},
      {9, 9, 55.5, "55.500000"},
      {9, 9, 555.5, "555.50000"},
      {9, 9, 5555.5, "5555.5000"},
      {9, 9, 55555.5, "55555.500"},
      {9, 9, 123456.0, "1.23E+005"},
      {9, 9, 9.999e9, "1.0E+0010"},
      {9, 9, -55.5, "-55.50000"},
      {9, 9, -555.5, "-555.5000"},
      {9, 9, -5555.5, "-5555.500"},
      {9, 7, 0.0, "0.0000000"},
      {12, 12, 123456.0, "1.23456E+005"},
      {12, 12, -0.001234, "-1.234E-0003"},
      // Cutting to the width never loses an exponent digit: the exponent gives
      // up a leading zero instead.
      {9, 9, -0.001234, "-1.2E-003"},
      {9, 9, -9.999e9, "-1.0E+010"},
      // Rounding up to a two-digit exponent keeps the exponent's value.
      {9, 9, 9.996e9, "1.00E+010"},
      {9, 9, -9.96e9, "-1.0E+010"},
  };
  TScopedContext ctx;
  // The locale has a comma on purpose: the calls passing false must still write a point, which a
  // locale with a point could not prove.
  ctx->NumberLocale.DecimalSeparator = ',';
  for (const auto& c : cases) {
    std::string text = FloatToFixedWidth(c.width, c.decimals, false, c.x);
    EXPECT_EQ(text, c.text) << c.x << " width " << c.width << " decimals " << c.decimals;
    EXPECT_LE(text.size(), static_cast<std::size_t>(c.width)) << c.x;
    // A text holds at most one point, so the comma form can be derived by swapping it instead of
    // keeping a second column.
    std::string comma = c.text;
    for (char& ch : comma)
      if (ch == '.') ch = ',';
    EXPECT_EQ(FloatToFixedWidth(c.width, c.decimals, true, c.x), comma) << c.x;
  }
}

// Crosses the widths with decimals on both sides of the automatic limit: 8 is automatic at widths
// 9 and 10, but fixed at 12. The values add three-digit exponents, numbers just below a power of
// ten, NaN and infinity, where an overlong text is most likely; only the length is checked.
TEST(FloatToFixedWidthTest, NeverWiderThanTheWidth) {
  TScopedContext ctx;
  for (int width : {9, 10, 12})
    for (int decimals : {-1, 0, 2, 8, width})
      for (double x : {0.0, 1e-300, -1e-300, 0.004, -0.004, 7.25, -7.25, 9999.99, -99999.9, 1.5e7, -1.5e7, 9.9999e9,
                       -9.9999e9, 3e200, -3e200, kNaN, kInf})
        EXPECT_LE(FloatToFixedWidth(width, decimals, true, x).size(), static_cast<std::size_t>(width))
            << x << " width " << width << " decimals " << decimals;
}

TEST(FormatConstValueTest, Table) {
  struct Case {
    TDumpValue value;
    const char* point;
    const char* comma;
  };
  // Doubles show up to 15 significant digits, so 0.1 + 0.2 reads 0.3 and the binary remainder
  // stays hidden. The exponent form starts at 1E15 on the large side and below 0.0001 on the small
  // side. The literal "Text" must not end up as a bool, which C++ prefers over building a
  // std::string from a pointer and which would print "ja". NaN reads "NAN" here, but "Nan" from
  // FloatToEng.
  const Case cases[] = {
      {TDumpValue(42), "42", "42"},
      {TDumpValue(std::int64_t{-9000000000}), "-9000000000", "-9000000000"},
      {TDumpValue(true), "ja", "ja"},
      {TDumpValue(false), "nein", "nein"},
      {TDumpValue('x'), "x", "x"},
      {TDumpValue("Text"), "Text", "Text"},
      {TDumpValue(std::string("m³")), "m³", "m³"},
      {TDumpValue(1234.5), "1234.5", "1234,5"},
      {TDumpValue(-2.25), "-2.25", "-2,25"},
      {TDumpValue(0.0), "0", "0"},
      {TDumpValue(0.1 + 0.2), "0.3", "0,3"},
      {TDumpValue(1.0 / 3.0), "0.333333333333333", "0,333333333333333"},
      {TDumpValue(0.0001), "0.0001", "0,0001"},
      {TDumpValue(0.00001), "1E-5", "1E-5"},
      {TDumpValue(1.5e-7), "1.5E-7", "1,5E-7"},
      {TDumpValue(1e14), "100000000000000", "100000000000000"},
      {TDumpValue(1e15), "1E15", "1E15"},
      {TDumpValue(1.5e20), "1.5E20", "1,5E20"},
      {TDumpValue(kNaN), "NAN", "NAN"},
      {TDumpValue(TDumpValue::TUnknown{}), "Unknown parameter at Q6 format()", "Unknown parameter at Q6 format()"},
  };
  TScopedContext ctx;
  for (const auto& c : cases) {
    ctx->NumberLocale.DecimalSeparator = '.';
    EXPECT_EQ(FormatConstValue(c.value), c.point);
    ctx->NumberLocale.DecimalSeparator = ',';
    EXPECT_EQ(FormatConstValue(c.value), c.comma);
  }
  // A unit on its own has no number to label, so its class name appears in place of its symbol.
  TPhysEinheit mass("kg", "mass", 0, NullGUID, "Masse");
  EXPECT_EQ(FormatConstValue(mass), "TPhysEinheit");
  EXPECT_EQ(FormatConstValue(UnitDash()), "TSimpleUnit");
}

class DumpToStringTest : public ::testing::Test {
 protected:
  // The factor converts from the base unit to the entry: 1 kg is 0.001 t and 1 TJ is 1000 GJ.
  // GoogleTest builds a new fixture for each test, so an entry selected in one test does not reach
  // the next.
  void SetUp() override {
    mass_.AddEntry("t", 0.001, NullGUID);
    energy_.AddEntry("GJ", 1000, NullGUID);
  }
  // Declared before the units, so the context exists when they are constructed and outlives them
  // on destruction.
  TScopedContext ctx_;
  TPhysEinheit mass_{"kg", "mass", 0, NullGUID, "Masse"};
  TPhysEinheit energy_{"TJ", "energy", 0, NullGUID, "Energie"};
  TPhysEinheit length_{"km", "length", 0, NullGUID, "Länge"};
};

TEST_F(DumpToStringTest, ValueLines) {
  struct Case {
    int style;
    std::vector<TDumpValue> values;
    const char* point;
    const char* comma;
  };
  // Declared ahead of the table because its rows take the address of this unit.
  TEinheit perEnergy(mass_, &energy_);  // kg/TJ
  // The first unit after a number is the numerator and further ones form the denominator, in
  // brackets once it is compound: kg/(km.(kg/TJ)). Style 0 separates by tabs, style 1 by blanks. A
  // caption gets " :" only when values follow and it is longer than one character; "Ä" counts as
  // one although it takes two bytes in UTF-8. A hidden zero that does not directly follow the
  // caption leaves the line standing even with four values.
  const Case cases[] = {
      {0, {"Summe", 1234.5, mass_}, "Summe :\t1234.50\tkg", "Summe :\t1234,50\tkg"},
      {1, {"Summe", 1234.5, mass_}, "Summe : 1234.50 kg", "Summe : 1234,50 kg"},
      {0, {"EF", 2500.0, mass_, energy_}, "EF :\t2500.00\tkg/TJ", "EF :\t2500,00\tkg/TJ"},
      {0, {"Wert", 7.0, mass_, length_, &perEnergy}, "Wert :\t7.00\tkg/(km.(kg/TJ))", "Wert :\t7,00\tkg/(km.(kg/TJ))"},
      {0, {"Menge", 3.0, mass_, &perEnergy}, "Menge :\t3.00\tkg/(kg/TJ)", "Menge :\t3,00\tkg/(kg/TJ)"},
      // A value shown in millions takes the scientific form; blanks are trimmed.
      {0, {"Summe", 12345678.9, mass_}, "Summe :\t1.23E+007\tkg", "Summe :\t1,23E+007\tkg"},
      // Mixed values; a number without a unit in the general form.
      {1, {"Zeile", 3, true, 'c', 2.5, "txt"}, "Zeile : 3 ja c 2.5 txt", "Zeile : 3 ja c 2,5 txt"},
      // The caption rule looks at the second-to-last character.
      {0, {"Wert: ", 1.0}, "Wert: \t1", "Wert: \t1"},
      {0, {"Wert :", 1.0}, "Wert :\t1", "Wert :\t1"},
      {0, {"A", 1.0}, "A\t1", "A\t1"},
      {0, {"Ä", 1.0}, "Ä\t1", "Ä\t1"},
      {0, {"Summe"}, "Summe", "Summe"},
      // Zero values hidden: with more than five values the line stays, the
      // number and unit become two separators.
      {0, {"Posten", 0.0, mass_, "a", "b", "d"}, "Posten :\t\t\ta\tb\td", "Posten :\t\t\ta\tb\td"},
      {0, {"Posten", "t", 0.0, mass_}, "Posten :\tt\t\t", "Posten :\tt\t\t"},
      // A unit not after a number is shown by its class name.
      {1, {"Einheit", mass_}, "Einheit : TPhysEinheit", "Einheit : TPhysEinheit"},
      {0, {}, "", ""},
  };
  for (const auto& c : cases) {
    ctx_->NumberLocale.DecimalSeparator = '.';
    EXPECT_EQ(DumpToString(c.style, c.values), c.point);
    ctx_->NumberLocale.DecimalSeparator = ',';
    EXPECT_EQ(DumpToString(c.style, c.values), c.comma);
  }
}

TEST_F(DumpToStringTest, UsesTheDisplayEntries) {
  // Number 2 is the entry added in SetUp. 5e6 kg/TJ is 5000 t per 1000 GJ, hence 5.00 t/GJ: the
  // numerator's factor multiplies and the denominator's divides.
  mass_.SetNo(2);    // t
  energy_.SetNo(2);  // GJ
  EXPECT_EQ(DumpToString(1, {"EF", 5e6, mass_, energy_}), "EF : 5.00 t/GJ");
  EXPECT_EQ(DumpToString(1, {"Masse", 2500.0, mass_}), "Masse : 2.50 t");
}

TEST_F(DumpToStringTest, ZeroValuesFollowZeroOn) {
  ctx_->NumberLocale.DecimalSeparator = ',';
  // An assertion rather than an expectation, because the empty results below mean nothing unless
  // zeros start out hidden.
  ASSERT_FALSE(Q6().Settings().ZeroOn());
  EXPECT_EQ(DumpToString(0, {"Caption", 0.0, mass_}), "");
  EXPECT_EQ(DumpToString(2, {"Caption", 0.0, mass_}), "") << "a suppressed line is not wrapped";
  EXPECT_EQ(DumpToString(0, {"Caption", 1e-31, mass_, energy_}), "");
  EXPECT_EQ(DumpToString(0, {"Caption", 2e-30, mass_}), "Caption :\t0,00\tkg") << "not below the limit";
  // From here the same zero lines must appear in full, including the long one that otherwise keeps
  // only its separators.
  Q6().Settings().SetZeroOn(true);
  EXPECT_EQ(DumpToString(0, {"Caption", 0.0, mass_}), "Caption :\t0,00\tkg");
  EXPECT_EQ(DumpToString(0, {"Posten", 0.0, mass_, "a", "b", "d"}), "Posten :\t0,00\tkg\ta\tb\td");
}

TEST_F(DumpToStringTest, HtmlStylesWrapAndEscape) {
  struct Case {
    int style;
    const char* text;
  };
  // Style 2 is bold and styles 3 to 6 are headings one to four, so the heading level is the style
  // minus 2. The text inside is joined by blanks as in style 1.
  const Case cases[] = {
      {2, "<B>A&lt;B &amp; m&#178; : 1.50 kg</B>"},   {3, "<H1>A&lt;B &amp; m&#178; : 1.50 kg</H1>"},
      {4, "<H2>A&lt;B &amp; m&#178; : 1.50 kg</H2>"}, {5, "<H3>A&lt;B &amp; m&#178; : 1.50 kg</H3>"},
      {6, "<H4>A&lt;B &amp; m&#178; : 1.50 kg</H4>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DumpToString(c.style, {"A<B & m²", 1.5, mass_}), c.text);
    // The line is already escaped for these styles; escaping it a second time would turn "&lt;"
    // into "&amp;lt;".
    EXPECT_EQ(DumpToHtml(c.style, {"A<B & m²", 1.5, mass_}), c.text);
  }
  // Styles 0 and 1 are plain text; their HTML form is the escaped line.
  EXPECT_EQ(DumpToString(1, {"A<B", 1.5, mass_}), "A<B : 1.50 kg");
  EXPECT_EQ(DumpToHtml(1, {"A<B", 1.5, mass_}), "A&lt;B : 1.50 kg");
  EXPECT_EQ(DumpToHtml(0, {"Caption", 0.0, mass_}), "");
}

TEST_F(DumpToStringTest, MissingUnitIsReportedAndTheLineSoFarKept) {
  // With a null unit the number before it is dropped too, yet the caption stays and the closing
  // tag is still written.
  const TSimpleUnit* missing = nullptr;
  EXPECT_EQ(DumpToString(2, {"Wert", 1.0, missing}), "<B>Wert :</B>");
  // Stops the test if nothing was reported, since the next line reads the first text.
  ASSERT_EQ(Headless().Texts().size(), 1u);
  EXPECT_NE(Headless().Texts()[0].find("DumpToString"), std::string::npos);
}

TEST(DoubleHelpersTest, AddAndClear) {
  double d = 1.5;
  AddDouble(d, 2.25);
  EXPECT_EQ(d, 3.75);
  double a[] = {1, 2, 3};
  ClearDoubles(a);
  EXPECT_EQ(a[0] + a[1] + a[2], 0.0);
}

TEST(FloatListTest, SortsByValue) {
  // Joins the texts into one word, so that an order can be compared at a glance.
  auto texts = [](const TFloatList& l) {
    std::string s;
    for (const auto& line : l.Lines()) s += line.Text;
    return s;
  };
  TFloatList list;
  EXPECT_FALSE(list.Ascending());
  list.Add("3", 3);
  list.Add("1", 1);
  // NaN compares false with every number, so a plain comparison would give it no defined place.
  list.Add("n", kNaN);
  list.Add("2", 2);
  list.Sort();
  EXPECT_EQ(texts(list), "321n");
  list.SetAscending(true);
  list.Sort();
  EXPECT_EQ(texts(list), "123n") << "lines without a number go last both ways";
  // Clear drops the lines but keeps the direction: "cab" puts the value 0 first, whereas
  // descending order would give "abc".
  list.Clear();
  list.Add("a", 1);
  list.Add("b", 1);
  list.Add("c", 0);
  list.Sort();
  EXPECT_EQ(texts(list), "cab") << "equal values keep their order";
}

}  // namespace
}  // namespace lirvo
