/// The property page of a mixer (suppliers, costs, the mixed fuel) and its
/// branch of the process-chain drawing.
#include "processes/mixer.h"

#include "core/html_writer.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "processes/chain_drawing.h"
#include "processes/mixed_fuels.h"
#include "refdata/gas_fuels.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace lirvo {

namespace {

/// An object as a cell: its page link in the exported form, else its name.
void ObjectField(TQ6HtmlTable& table, const TLirvoObject* object, bool asLink) {
  // A null object still takes up a cell, so the cells that follow in the same row keep their
  // columns.
  if (!object) {
    table.Field("");
    return;
  }
  if (asLink)
    table.FieldMarkup(object->GetHtmlLink(), TQ6Align::xalLeft);
  else
    table.Field(object->GetName(), TQ6Align::xalLeft);
}

// The numeric value of the enumerator is its bit position in the set, here and in IterateSet, so
// the two must change together.
bool Has(TSetTreeIterate iterate, TTreeIterate what) { return iterate.test(static_cast<std::size_t>(what)); }

TSetTreeIterate IterateSet(std::initializer_list<TTreeIterate> items) {
  TSetTreeIterate set;
  for (TTreeIterate item : items) set.set(static_cast<std::size_t>(item));
  return set;
}

/// The shares of a gas mixture's components, one row each.
void GasShareRows(TQ6HtmlTable& table, const TGas& gas) {
  // Casting each index to TContentGas needs the enumerators to run from 0 without gaps. A
  // component with a zero share gets its row too.
  for (std::size_t k = 0; k < kGasContentCount; ++k) {
    const auto gc = static_cast<TContentGas>(k);
    table.NewLine();
    table.FieldMarkup(GasComponent(gc).HtmlName, TQ6Align::xalLeft);
    table.Fields(gas.GetGasContent(gc), UnitPercentValue());
  }
}

}  // namespace

// Writes the base page first, then the two sections of the mixer. A collapse flag drops only the
// table of its section; the headline is written in either case, with the collapsed state passed on
// to it.
void TDispatcher::EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks,
                                 bool useExpHtml, int flags) {
  using namespace property_flags;
  TProzess::EnumProperties(styled, writer, withToggles, showLinks, useExpHtml, flags);
  const THtmlStyle style = styled ? THtmlStyle::hstHeader3 : THtmlStyle::hstNone;

  const bool linksCollapsed = (flags & kLinksCollapsed) != 0;
  WriteSectionHeadline(writer, style, withToggles, linksCollapsed, "tlp", "tlm", "Lieferanten");
  if (!linksCollapsed && FEingaenge) {
    TQ6HtmlTable table(writer, useExpHtml, showLinks);
    table.NewLine();
    for (const char* column : {N_("Lieferant"), N_("Anteil"), "", N_("Transport mit"), N_("Länge")})
      table.Field(*column ? Tr(column) : std::string(), TQ6Align::xalNone, true);
    for (int i = 0; i < AnzahlEingaenge(); ++i) EnumInputRow(i, table);
    table.NewLine();
    table.Field(Tr("Summe"), TQ6Align::xalLeft);
    // The sum is the stored FBezug, not a total of the rows above, and it takes its unit by the
    // same test as EnumInputRow. The two choices must stay alike, or the sum would appear in
    // another unit than its parts.
    if (FProzentBezug)
      table.Fields(FBezug, UnitPercent());
    else
      table.Fields(FBezug, ErzeugnisEinheit());
    table.Close();
  }

  const bool costsCollapsed = (flags & kCostsCollapsed) != 0;
  WriteSectionHeadline(writer, style, withToggles, costsCollapsed, "tcp", "tcm", "Kosten");
  if (!costsCollapsed) {
    TQ6HtmlTable table(writer, useExpHtml, showLinks);
    EnumCostDetails(table);
    table.Close();
  }
}

// Writes the row of input i, or nothing when the input has no supplier. The transport cells come
// last, so a row without a transport simply ends after the share.
void TDispatcher::EnumInputRow(int i, TQ6HtmlTable& table) const {
  const TProzess* supplier = GetNthInputProcess(i);
  if (!supplier) return;
  table.NewLine();
  ObjectField(table, supplier, table.UseExpHtml());
  if (FProzentBezug)
    table.Fields(GetInputValue(i), UnitPercent());
  else
    table.Fields(GetInputValue(i), ErzeugnisEinheit());
  if (const TProzess* transport = GetTransportSystem(i)) {
    ObjectField(table, transport, table.UseExpHtml());
    table.Fields(GetTransportLength(i), UnitLength());
  }
}

// Writes the same row as TDispatcher, but without the transport cells.
void TVDispatcher::EnumInputRow(int i, TQ6HtmlTable& table) const {
  const TProzess* supplier = GetNthInputProcess(i);
  if (!supplier) return;
  table.NewLine();
  ObjectField(table, supplier, table.UseExpHtml());
  if (ProzentBezug())
    table.Fields(GetInputValue(i), UnitPercent());
  else
    table.Fields(GetInputValue(i), ErzeugnisEinheit());
}

// Writes one row per input: name, weight, cost per unit and, where freight arises, the transport
// and its part of that cost. Unlike the supplier table, an input without a supplier keeps its row
// here, with an empty name and a cost of 0.
void TDispatcher::EnumCostDetails(TQ6HtmlTable& table) {
  const TPhysEinheit& currency = UnitCurrency();
  const TPhysEinheit& output = ErzeugnisEinheit();
  for (int i = 0; i < AnzahlEingaenge(); ++i) {
    TProzess* supplier = GetNthInputProcess(i);
    table.NewLine();
    table.Field(supplier ? supplier->GetName() : std::string(), TQ6Align::xalLeft);
    table.Fields(Weight(i), UnitPercent());
    if (!supplier) {
      table.Fields(0.0, currency, output);
      continue;
    }
    // A unit from a carried input costs its freight on top, so that the
    // rows, weighed by their shares, add up to the sum.
    const double value = GetInputValue(i);
    // The step gives the freight of the whole input, and dividing by the input value brings it to
    // one unit: a freight of 30 on a value of 60 adds 0.5 to the supplier's unit cost. An input
    // value of 0 counts as no freight, which avoids the division by zero.
    const double freight = value != 0 ? FreightCostStep(i).Run() / value : 0;
    table.Fields(supplier->GetErzeugnisKosten() + freight, currency, output);
    if (freight == 0) continue;
    ObjectField(table, GetTransportSystem(i), table.UseExpHtml());
    table.Fields(freight, currency, output);
  }
  table.NewLine();
  table.Field(Tr("Summe"), TQ6Align::xalLeft);
  table.Field("");
  table.Field("");
  // The total comes from the mixer's own product cost and is not added up from the rows.
  table.Fields(GetErzeugnisKosten(), currency, output);
}

void TEDispatcher::EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks,
                                  bool useExpHtml, int flags) {
  TDispatcher::EnumProperties(styled, writer, withToggles, showLinks, useExpHtml, flags);
  // A selectable output gets no fuel section; below, neither does an output that is neither a
  // solid fuel mix nor a gas.
  if (GetIsOutputSelectable()) return;
  const TLirvoObject* output = GetErzeugnis();
  const auto* solid = dynamic_cast<const TSolidFuelMix*>(output);
  const auto* gas = dynamic_cast<const TGas*>(output);
  if (!solid && !gas) return;
  const THtmlStyle style = styled ? THtmlStyle::hstHeader3 : THtmlStyle::hstNone;
  // This section passes no toggle and no collapsed state, so neither withToggles nor the flags
  // affect it.
  WriteSectionHeadline(writer, style, false, false, "", "", "Gemischter Brennstoff");
  TQ6HtmlTable table(writer, useExpHtml, showLinks);
  if (solid)
    solid->EnumMixTable(table);
  else
    GasShareRows(table, *gas);
  table.Close();
}

// Turns a weight into a line width of 1 to 10, one step per tenth: 0.37 gives 3.7 and so 4, while
// 0.02 rounds to 0 and is raised to 1, which keeps a tiny share visible.
int TDispatcher::ShareLineWidth(int i) const {
  const double rounded = std::nearbyint(Weight(i) * 10);  // the default rounding: halves to even
  // This test must come before the cast: NaN passes through std::clamp unchanged, and converting
  // it to int is undefined.
  if (!std::isfinite(rounded)) return 1;
  return static_cast<int>(std::clamp(rounded, 1.0, 10.0));
}

void TDispatcher::FillTree(TChainDrawing& drawing, int x, int y, TQ6Align align, TSetTreeIterate iterate) const {
  TProzess::FillTree(drawing, x, y, align, iterate);
  const int count = AnzahlEingaenge();
  // Each mixer places its main supplier at least 24 higher, so the limit of 40 ends the climb near
  // the top edge. At y = 50 with one input the supplier lands at 26, and if that is a mixer too,
  // it draws no inputs of its own.
  if (!Has(iterate, TTreeIterate::tiInputs) || y < 40 || count == 0) return;
  // The arrow of input i runs from its end point near the supplier to the
  // mixer, with the transport mark at that end point.
  const auto arrow = [&](int i, int endX, int endY) {
    // The last two arguments are the mixer's point with y before x, the reverse of the order used
    // for the end point.
    drawing.AddProduct(endX, endY, ShareLineWidth(i), GetNthInputProduct(i), false, y, x);
    if (const TProzess* transport = GetTransportSystem(i); transport && GetTransportLength(i) != 0)
      drawing.AddTransport(endX, endY, transport);
  };
  // Height of the main supplier above the mixer; the integer division adds 16 for every two
  // further inputs. It stays above the side suppliers: four inputs give 40, while the side ones
  // reach 32.
  const int o = 16 * ((count - 1) / 2) + 24;
  const TProzess* main = GetNthInputProcess(0);
  if (!main) return;
  // Only the main supplier is asked for its own inputs, so the chain continues upwards through
  // input 0. The side suppliers get an empty set and stay single entries.
  main->FillTree(drawing, x, y - o, TQ6Align::xalNone,
                 IterateSet({TTreeIterate::tiInputs, TTreeIterate::tiAux, TTreeIterate::tiCredits}));
  arrow(0, x, y - o + 20);
  int dy = 16;
  for (int i = 1; i < count; ++i) {
    const TProzess* supplier = GetNthInputProcess(i);
    if (!supplier) return;
    // Odd inputs go to the left and even ones to the right. dy grows only after a right one, so
    // inputs 1 and 2 share the height y - 16, and 3 and 4 share y - 32.
    if (i % 2 == 1) {
      supplier->FillTree(drawing, x - 100, y - dy, TQ6Align::xalRight, {});
      arrow(i, x - 95, y - dy + 8);
    } else {
      supplier->FillTree(drawing, x + 100, y - dy, TQ6Align::xalLeft, {});
      arrow(i, x + 95, y - dy + 8);
      dy += 16;
    }
  }
}

}  // namespace lirvo
