// The rows each product class adds to the characteristics of its property
// page: equivalents of air emissions, grades of resources, the molarity of
// materials, the energetic data of energy carriers and the composition of
// fuels.
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "refdata/gas_fuels.h"
#include "refdata/products.h"
#include "refdata/solid_liquid_fuels.h"

#include "core/context.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/translate.h"
#include "core/unit_table.h"

#include <cmath>
#include <string>

namespace lirvo {

namespace {

/// A row with a label and a number of 9 digits.
void NumberRow(TQ6HtmlTable& table, const std::string& label, double value) {
  table.NewLine();
  table.Field(label, TQ6Align::xalLeft);
  table.Field(value, TQ6Align::xalRight);
}

/// A row with only a label.
void LabelRow(TQ6HtmlTable& table, const std::string& label) {
  table.NewLine();
  table.Field(label, TQ6Align::xalLeft);
}

}  // namespace

// The caption is translated here, so callers pass the untranslated N_ texts. It fills one field
// only; the caller must have opened the row with NewLine.
void CaptionField(TQ6HtmlTable& table, const TCaption& caption) {
  if (table.UseExpHtml())
    table.FieldMarkup(Tr(std::string(caption.Html)), TQ6Align::xalLeft);
  else
    table.Field(Tr(std::string(caption.Plain)), TQ6Align::xalLeft);
}

// Unlike CaptionField, this opens its own row and expects both caption forms already translated,
// because neither goes through Tr here.
void CaptionPropertyLine(TQ6HtmlTable& table, std::string_view html, std::string_view plain, double value,
                         const TSimpleUnit& unit) {
  // The test comes before NewLine, so a zero value leaves no row at all. NaN does not compare
  // equal to 0 and still gets its row.
  if (value == 0) return;
  table.NewLine();
  if (table.UseExpHtml())
    table.FieldMarkup(html, TQ6Align::xalLeft);
  else
    table.Field(plain, TQ6Align::xalLeft);
  table.Fields(value, unit);
}

// ---- Balance products and materials -------------------------------------------------------

void TAirEmission::EnumClassProperties(TQ6HtmlTable& table) const {
  LabelRow(table, Tr("Äquivalente"));
  // Both forms are the same because this caption has no digits to lower. N_ only marks the text;
  // CaptionField translates it when the row is written.
  static constexpr TCaption kOzone{N_("Ozon-Vorläufer-Äquivalent"), N_("Ozon-Vorläufer-Äquivalent")};
  const std::pair<const TCaption*, double> rows[] = {
      {&kCaptionCO2Equivalent, FEqu}, {&kCaptionSO2Equivalent, FAcd}, {&kOzone, FOPP}};
  // Zero equivalents are listed too, since these rows bypass the zero test of CaptionPropertyLine.
  for (const auto& [caption, value] : rows) {
    table.NewLine();
    CaptionField(table, *caption);
    table.Field(value, TQ6Align::xalRight);
  }
}

void TRessource::EnumClassProperties(TQ6HtmlTable& table) const {
  const std::pair<const char*, int> grades[] = {
      {N_("Reststoffe"), FResidual},
      {N_("Unfall"), FAccident},
      {N_("Mikroökologie"), FMicro},
      {N_("Flächenaspekt"), FArea}};
  // The labels are translated inside the loop, so they follow the language in use when the page is
  // built. A grade of 0 keeps its row.
  for (const auto& [label, grade] : grades) {
    table.NewLine();
    table.Field(Tr(label), TQ6Align::xalLeft);
    table.Field(grade, TQ6Align::xalRight);
  }
  // An empty text ends the list after the four grades; otherwise it follows as one more row,
  // left-aligned because it is text and not a number.
  if (FJoker.empty()) return;
  table.NewLine();
  table.Field(Tr("Sonderaspekt"), TQ6Align::xalLeft);
  table.Field(FJoker, TQ6Align::xalLeft);
}

void TRessource::EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks,
                                bool useExpHtml, int flags) {
  // The general product rows come first and are written in every mode; the two GUID rows follow
  // only in maker mode and only while the kNoGuidRow bit is clear in flags.
  TProdukt::EnumProperties(styled, writer, withToggles, showLinks, useExpHtml, flags);
  if (!Q6().MakerMode || (flags & property_flags::kNoGuidRow)) return;
  writer.WriteHtmlCr(THtmlStyle::hstNone, {"Energy-GUID", GUIDToString(FEnergyGUID)});
  writer.WriteHtmlCr(THtmlStyle::hstNone, {"Material-GUID", GUIDToString(MaterialGUID())});
}

void TMaterial::EnumClassProperties(TQ6HtmlTable& table) const {
  // A molarity of 0 produces no row.
  if (FMol == 0) return;
  table.NewLine();
  table.Field(Tr("Molarität"), TQ6Align::xalLeft);
  table.Fields(FMol, UnitVal(), UnitMass());
}

// ---- Energy carriers ------------------------------------------------------------------------

void TEnergietraeger::EnumClassProperties(TQ6HtmlTable& table) const {
  NumberRow(table, Tr("energetische Wertigkeit"), FEnergeticValue);
  // The row above is written even for 0, but the reciprocal below would divide by zero, so the
  // method stops here. A value of 2.5 continues and gives 1 / 2.5 = 0.4.
  if (FEnergeticValue == 0) return;
  table.NewLine();
  table.Field(Tr("Wirkungsgrad des Referenzsystems"), TQ6Align::xalLeft);
  table.Fields(1.0 / FEnergeticValue, UnitPercent());
}

void TMateriellerET::EnumClassProperties(TQ6HtmlTable& table) const {
  TEnergietraeger::EnumClassProperties(table);
  table.NewLine();
  table.Field(Tr("spezifisches Gewicht"), TQ6Align::xalLeft);
  table.Fields(SpecWeightShown(), UnitMass(), UnitEnergy());
}

void TNichtBrennstoff::EnumClassProperties(TQ6HtmlTable& table) const {
  // The inherited call also runs TEnergietraeger's rows, so the energy content comes after the
  // energetic value and the specific weight.
  TMateriellerET::EnumClassProperties(table);
  table.PropertyLine(Tr("Energiegehalt"), Energiegehalt(), UnitHeatingValueSolidFuel());
}

void TBrennstoff::EnumClassProperties(TQ6HtmlTable& table) const {
  TMateriellerET::EnumClassProperties(table);
  EnumFuelContent(table);
}

// Holds the rows common to fuels; TGas and TFBrennstoff call it first in their own versions and
// then append their composition.
void TBrennstoff::EnumFuelContent(TQ6HtmlTable& table) const {
  table.NewLine();
  const double biogenic = BiogenShare();
  // NaN fails both range comparisons, so it is tested by name and gets the biogenic label. Shares
  // of 1 or more count as wholly biogenic, those of 0 or less as fossil; a share such as 0.3
  // reaches the last branch, which passes on the number itself.
  if (biogenic >= 1 || std::isnan(biogenic))
    table.Field(Tr("biogener Energieträger"), TQ6Align::xalLeft);
  else if (biogenic <= 0)
    table.Field(Tr("fossiler Energieträger"), TQ6Align::xalLeft);
  else
    CaptionPropertyLine(table, Tr(std::string(kCaptionBiogenicCO2Share.Html)),
                        Tr(std::string(kCaptionBiogenicCO2Share.Plain)), biogenic, UnitPercent());

  const std::string factor = Tr("Emissionsfaktor");
  const TPhysEinheit& unit = UnitEmissionFactor();
  // Fuels with a zero CO2 factor get no row for it; the same holds for SO2 below.
  CaptionPropertyLine(table, factor + " CO<sub>2</sub>", factor + " CO2", BrEFCO2(), unit);
  CaptionPropertyLine(table, factor + " SO<sub>2</sub>", factor + " SO2", BrEFSO2(), unit);
  // HCl and HF have no digits to lower; the caption is plain text in both forms.
  table.PropertyLine(factor + " HCl", BrEFHCl(), unit);
  table.PropertyLine(factor + " HF", BrEFHF(), unit);
}

// ---- Fuels ----------------------------------------------------------------------------------

void TGas::EnumFuelContent(TQ6HtmlTable& table) const {
  TBrennstoff::EnumFuelContent(table);
  const TPhysEinheit& heating = UnitHeatingValueGases();
  table.PropertyLine(Tr("Heizwert:"), GetHu(), heating);
  table.PropertyLine(Tr("Brennwert:"), GetHo(), heating);
  // FGasContent and kGasComponents are read with the same index, so both must keep the same
  // component order. Components with a share of 0 are left out by CaptionPropertyLine.
  for (std::size_t i = 0; i < kGasContentCount; ++i) {
    const TGasComponentData& component = kGasComponents[i];
    // The component names are the program's own formulas; the markup form
    // lowers their digits.
    CaptionPropertyLine(table, TrFormat("%s-Gehalt", std::string(component.HtmlName)),
                        TrFormat("%s-Gehalt", std::string(component.PlainName)), FGasContent[i],
                        UnitPercentValue());
  }
}

void TFBrennstoff::EnumFuelContent(TQ6HtmlTable& table) const {
  TBrennstoff::EnumFuelContent(table);
  table.NewLine();
  // Only liquid fuels report a density; solid ones get just their label.
  if (IsLiquid()) {
    table.Field(Tr("Flüssiger Brennstoff"), TQ6Align::xalLeft);
    table.PropertyLine(Tr("Dichte"), Density(), UnitDensity());
  } else {
    table.Field(Tr("Festbrennstoff"), TQ6Align::xalLeft);
  }
  const TPhysEinheit& heating = UnitHeatingValueSolidFuel();
  table.PropertyLine(Tr("Heizwert:"), GetHu(), heating);
  table.PropertyLine(Tr("Brennwert:"), GetHo(), heating);
  // The index is cast straight to the enumeration, so its values must run from 0 without gaps up
  // to kSolidFuelContentCount - 1. The rows appear in that order.
  for (std::size_t i = 0; i < kSolidFuelContentCount; ++i) {
    const auto content = static_cast<TContentSolidFuel>(i);
    table.PropertyLine(SolidFuelContentName(content), GetSfGehalt(content), UnitPercentValue());
  }
  // TContentHeavyMetal has to be numbered in the same way, from 0 to kHeavyMetalCount - 1.
  for (std::size_t i = 0; i < kHeavyMetalCount; ++i) {
    const auto metal = static_cast<TContentHeavyMetal>(i);
    table.PropertyLine(TrFormat("%s-Gehalt", HeavyMetalName(metal)), GetHmContent(metal), UnitPercentValue());
  }
}

}  // namespace lirvo
