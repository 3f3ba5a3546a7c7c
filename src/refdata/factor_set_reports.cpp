// The property pages of the factor sets: what a set weighs the results with.
#include "refdata/factor_sets.h"

#include "core/html_writer.h"
#include "core/number_format.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "refdata/emission_catalogue.h"
#include "refdata/locations.h"
#include "refdata/name_library.h"

#include <cstdint>
#include <string>

namespace lirvo {

namespace {

THtmlStyle SectionStyle(bool styled) { return styled ? THtmlStyle::hstHeader3 : THtmlStyle::hstNone; }

/// A row of an emission's name and its factor, for factors that are set.
void FactorRow(TQ6HtmlTable& table, int ei, double factor) {
  // The test precedes NewLine, so an unset factor leaves no empty row behind.
  if (factor == 0) return;
  table.NewLine();
  table.Field(GetEmissionName(ei), TQ6Align::xalLeft);
  table.Field(factor, TQ6Align::xalRight);
}

}  // namespace

void TCostFactor::EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks,
                                 bool useExpHtml, int flags) {
  TQ6Factor::EnumProperties(styled, writer, withToggles, showLinks, useExpHtml, flags);
  writer.Headline(SectionStyle(styled), Tr("Daten"));
  // A link that finds no location still gets its line, with an empty name.
  const TQ6Location* location = FLocation.Find();
  writer.WriteHtmlCr(THtmlStyle::hstNone, {Tr("Ortsbezug"), location ? location->GetName() : std::string()});
  // The same unit serves the caption and the division in the table, so label and numbers agree.
  // With a weight w() of 0.5, a stored factor of 8.4 is shown as 16.80.
  const TSimpleUnit& currency = UnitCurrency();
  writer.WriteTextHtmlCr(THtmlStyle::hstNone,
                         Tr("Beschäftigungfaktor") + " [" + Tr("Personen") + "/1000000 " + currency.Name() + "]");
  TQ6HtmlTable table(writer, useExpHtml, showLinks);
  for (int division = kTopNaceFirst; division <= kTopNaceLast; ++division) {
    const double factor = GetEmploymentFactor(division);
    // A set that still has its initial values shows two rows here, divisions 29 and 74, because
    // the other divisions start at 0.
    if (factor == 0) continue;
    const auto code = static_cast<std::uint8_t>(division);
    table.NewLine();
    table.Field(NaceCodeToText(TNaceCode{0, code, 0, 0}), TQ6Align::xalLeft);
    table.Field(NaceName(NaceRecordBits(0, code, 0, 0)), TQ6Align::xalLeft);
    // Stored per million of the base currency; shown per million of the chosen one.
    table.Field(FloatToFixedWidth(10, 2, true, factor / currency.w()), TQ6Align::xalRight);
  }
  // Closing the table first puts the interest rate on a line of its own behind it.
  table.Close();
  if (FInterestRate != 0)
    writer.WriteHtmlCr(THtmlStyle::hstNone, {Tr("Zinssatz"), FInterestRate, UnitPercent(), UnitYear()});
}

// The loops leave out 10 and 11: a GHG set holds no factor of its own for these dust fractions,
// and GetFactor would raise ERangeError for them.
void TGHGFactor::EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks,
                                bool useExpHtml, int flags) {
  TQ6Factor::EnumProperties(styled, writer, withToggles, showLinks, useExpHtml, flags);
  writer.WriteTextHtmlCr(THtmlStyle::hstNone, Tr("Treibhausgasfaktoren"));
  TQ6HtmlTable table(writer, useExpHtml, showLinks);
  for (int ei = 1; ei <= 9; ++ei) FactorRow(table, ei, GetFactor(ei));
  for (int ei = 12; ei <= 34; ++ei) FactorRow(table, ei, GetFactor(ei));
  table.Close();
}

void TExternalities::EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks,
                                    bool useExpHtml, int flags) {
  TQ6Factor::EnumProperties(styled, writer, withToggles, showLinks, useExpHtml, flags);
  writer.WriteTextHtmlCr(THtmlStyle::hstNone, Tr("Vermiedene Kosten/Schadenskosten"));
  TQ6HtmlTable table(writer, useExpHtml, showLinks);
  // Handles one emission per call and drops zero values before a row is begun. The currency and
  // mass units are passed along with the value, as these factors are costs per mass.
  auto row = [&](int ei, double value) {
    if (value == 0) return;
    table.NewLine();
    table.Field(GetEmissionName(ei), TQ6Align::xalLeft);
    table.Fields(value, UnitCurrency(), UnitMass());
  };
  // CO2 has a field of its own and belongs to none of the three groups, so its value is passed
  // directly. The loops keep to the range of each accessor, which raises outside it; 10, 11 and
  // 13..34 have no damage cost in a set.
  row(12, FCO2Factor);
  for (int ei = 1; ei <= 9; ++ei) row(ei, GetFixFactor(ei));
  for (int ei = 35; ei <= 39; ++ei) row(ei, GetResFactor(ei));
  for (int ei = 40; ei <= 45; ++ei) row(ei, GetSewFactor(ei));
  table.Close();
}

}  // namespace lirvo
