// The property page of a category: its class and the kinds it is offered for.
#include "refdata/categories.h"

#include "core/html_writer.h"
#include "core/translate.h"

namespace lirvo {

void TCategory::EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks,
                               bool useExpHtml, int flags) {
  // The bit is added to the caller's flags with OR, so the rest of what the caller asked for still
  // reaches the inherited page.
  TLirvoObject::EnumProperties(styled, writer, withToggles, showLinks, useExpHtml,
                               flags | property_flags::kMetaCollapsed);
  switch (FGeneralOC) {
    case TCategoryOC::OCProduct: writer.WriteTextHtmlCr(THtmlStyle::hstNone, Tr("Produktkategorie")); break;
    case TCategoryOC::OCProcess: writer.WriteTextHtmlCr(THtmlStyle::hstNone, Tr("Prozesskategorie")); break;
    // An undefined class gets no heading line, but its set positions are still listed below.
    case TCategoryOC::OCUndefined: break;
  }
  TQ6HtmlTable table(writer, useExpHtml, showLinks);
  // With no position set, the table is created and closed without rows.
  for (int position : ListedSelectablePositions()) {
    table.NewLine();
    table.Field(Tr("Wählbar für "), TQ6Align::xalLeft);
    table.Field(GetSelectableString(position), TQ6Align::xalLeft);
  }
  table.Close();
}

}  // namespace lirvo
