// The property page of an emission standard: its regulations with their
// power range, categories and limits.
#include "refdata/standards.h"

#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/number_format.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "refdata/categories.h"
#include "refdata/emission_catalogue.h"

#include <string>

namespace lirvo {

namespace {

/// The label of a kind of limit on a page.
const char* KindLabel(TKindOfStandard kind) {
  // The labels are only marked for translation here and EnumRule passes the chosen one through Tr.
  // With no default branch, a kind outside the enumeration falls through to the empty label below.
  switch (kind) {
    case TKindOfStandard::kos_EConc: return N_("Emissionkonzentration");
    case TKindOfStandard::kos_IConc: return N_("Immisionkonzentration");
    case TKindOfStandard::kos_ERate: return N_("Emissionrate");
    case TKindOfStandard::kos_EFactor: return N_("Emissionfaktor");
    case TKindOfStandard::kos_ScrubRate: return N_("Abscheidegrad");
  }
  return "";
}

}  // namespace

void TRule::EnumRule(TQ6CustomHtmlWriter& writer, bool useHtmlExp) const {
  // The dust fractions are limited as dust.
  const int named = (FWhat == 10 || FWhat == 11) ? eiStaub : FWhat;
  // The heading is put together as plain text and encoded once, when the line is written. Encoding
  // a part of it here would encode that part twice.
  std::string head = GetEmissionName(named) + ": ";
  if (FKind == TKindOfStandard::kos_IConc) head += Tr(FPeak ? N_("spitze") : N_("mittel")) + " ";
  head += Tr(KindLabel(FKind)) + " ";
  const TEinheit& unit = GetUnit();
  // The number is the program's own markup (HTML exponents); the texts are data.
  std::string tail = " " + EncodeHtmlChars(unit.Name());
  // Only an emission factor depends on its basis, so other kinds end with the unit name.
  if (FKind == TKindOfStandard::kos_EFactor) tail += " " + EncodeHtmlChars(Tr(FOutputBased ? N_("out") : N_("in")));
  const TEngStyle style = useHtmlExp ? TEngStyle::Html : TEngStyle::Plain;
  // FValue is held in the base unit of the kind and the display unit's factor converts it for the
  // page. For a removal rate the factor is 1, so 95 shows as 95 %.
  writer.WriteMarkup(EncodeHtmlChars(head) + FloatToEng(9, style, FValue * unit.w()) + tail);
  writer.WriteHtmlCr();
}

// Writes a block inside the standard's page and does not call the inherited page. The toggle, link
// and flag arguments have no effect here.
void TRegulation::EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool /*withToggles*/,
                                 bool /*showLinks*/, bool useExpHtml, int /*flags*/) {
  writer.WriteTextHtmlCr(styled ? THtmlStyle::hstBold : THtmlStyle::hstNone, GetName());
  const TPhysEinheit& power = UnitPower();
  // Both bounds are stored in MW and multiplied by the factor of the power unit chosen for
  // display.
  writer.WriteTextHtmlCr(THtmlStyle::hstNone, Tr("Leistung von") + " " +
                                                  FloatToEng(9, TEngStyle::Plain, FPowerFrom * power.w()) + " " +
                                                  Tr("Leistung bis") + " " +
                                                  FloatToEng(9, TEngStyle::Plain, FPowerTo * power.w()) + " " +
                                                  power.Name());
  // A category that is not set and one that no longer resolves both give nullptr, and the line is
  // then left out.
  if (const TCategory* technology = ValidTec())
    writer.WriteTextHtmlCr(THtmlStyle::hstNone, Tr("Technologie:") + " " + technology->GetName());
  if (const TCategory* fuel = ValidFuel())
    writer.WriteTextHtmlCr(THtmlStyle::hstNone, Tr("Brennstoff:") + " " + fuel->GetName());
  for (const auto& rule : FRules) rule->EnumRule(writer, useExpHtml);
}

void TStandard::EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks,
                               bool useExpHtml, int flags) {
  TLirvoObject::EnumProperties(styled, writer, withToggles, showLinks, useExpHtml, flags);
  writer.Headline(THtmlStyle::hstHeader3, Tr("Regulierungen") + ":");
  // Regulations appear in collection order. The null test skips an object that is not a
  // regulation.
  for (int i = 0; i < CountRegulations(); ++i) {
    if (TRegulation* regulation = GetRegulation(i))
      regulation->EnumProperties(styled, writer, false, false, useExpHtml, 0);
  }
  writer.WriteHtmlCr();
}

}  // namespace lirvo
