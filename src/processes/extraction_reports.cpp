// The description rows of an extraction: the resource it takes and the
// yields of one plant or area.
#include "processes/extraction.h"

#include "core/html_writer.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "refdata/balance_products.h"

#include <string>

namespace lirvo {

namespace {

/// Years, as the lifetime and the yearly amounts are given.
const TSimpleUnit& Years() {
  static const TSimpleUnit unit("a", 1, TGUID{});
  return unit;
}

void LabelRow(TQ6HtmlTable& table, const char* label) {
  table.NewLine();
  table.Field(Tr(label), TQ6Align::xalLeft);
}

}  // namespace

void TGewinnung::EnumCapacity(TQ6HtmlTable& table) const {
  const TExtractionFigures figures = CapacityFigures();
  if (figures.Area) {
    LabelRow(table, "Fläche");
    table.Fields(*figures.Area, UnitArea());
  } else {
    TUmwandlung::EnumCapacity(table);
  }
  LabelRow(table, "Ertrag");
  table.Fields(figures.Yield, ErzeugnisEinheit(), Years());
  if (figures.YieldMass) {
    LabelRow(table, "Ertrag (Masse)");
    table.Fields(*figures.YieldMass, UnitMass(), Years());
  }
  if (figures.YieldDry) {
    LabelRow(table, "Ertrag (Trockensubstanz)");
    table.Fields(*figures.YieldDry, UnitMass(), Years());
  }
  if (figures.Lifetime) {
    LabelRow(table, "Lebensdauer");
    table.Fields(*figures.Lifetime, Years());
  }
}

void TGewinnung::EnumMainInput(TQ6HtmlTable& table) const {
  table.NewLine();
  table.Field(Tr("Primärinput"), TQ6Align::xalLeft, true);
  table.NewLine();
  const TRessource* resource = Ressource();
  table.Field(resource ? resource->GetName() : std::string(), TQ6Align::xalLeft);
}

}  // namespace lirvo
