// The property page of a product: its Prodcom code and characteristics.
#include "refdata/products.h"

#include "core/html_writer.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "refdata/balance_products.h"

#include <cstdio>
#include <string>

namespace lirvo {

void TProdukt::EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks,
                              bool useExpHtml, int flags) {
  TLirvoObject::EnumProperties(styled, writer, withToggles, showLinks, useExpHtml, flags);
  if (FProdcom != 0) {
    char code[17];
    std::snprintf(code, sizeof code, "%016X", static_cast<unsigned>(FProdcom));
    writer.WriteHtmlCr(THtmlStyle::hstNone, {"Prodcom", std::string(code)});
  }
  const bool collapsed = (flags & property_flags::kCapacityCollapsed) != 0;
  WriteSectionHeadline(writer, styled ? THtmlStyle::hstHeader3 : THtmlStyle::hstNone, withToggles, collapsed, "tpp",
                       "tpm", "Kenndaten");
  if (collapsed) return;
  TQ6HtmlTable table(writer, useExpHtml, showLinks);
  if (const TLirvoObject* category = GetCategory()) {
    table.NewLine();
    table.Field(Tr("Kategorie"), TQ6Align::xalLeft);
    table.Field(category->GetName(), TQ6Align::xalLeft);
  }
  // Prices are per base unit; the page shows them per the unit a price is
  // quoted in (kWh rather than TJ for energy).
  const TPhysEinheit& currency = UnitCurrency();
  const TPhysEinheit& per = UnitTable().Family(CostUnitFamily());
  auto cost = [&](const char* label, double value) {
    table.NewLine();
    table.Field(Tr(label), TQ6Align::xalLeft);
    table.Fields(value, currency, per);
  };
  cost(N_("variable Kosten:"), FVarKosten);
  if (IsA(TProductClass::BilanzProdukt)) cost(N_("externe Kosten:"), FExtKosten);
  EnumClassProperties(table);
  table.Close();
}

}  // namespace lirvo
