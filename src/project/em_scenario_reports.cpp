// What an energy-system option and scenario tell about themselves: the
// option's description (compact and full), its investment and internal-cost
// tables, and the scenario's page.
#include "project/em_scenario.h"

#include "core/html_writer.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/conversion.h"
#include "processes/transport.h"
#include "project/result_arrays.h"

#include <string>
#include <tuple>
#include <vector>

namespace lirvo {

namespace {

/// The labels of the four kinds in the loss and problem lines.
const char* KindLabel(TDemandTyp dt) {
  // The labels come back untranslated, because N_ only marks them; the caller has to pass the
  // result through Tr, as the loss table and the balance messages do.
  switch (dt) {
    case TDemandTyp::dtMWEl: return N_("elektrische Leistung");
    case TDemandTyp::dtTJEl: return N_("elektrische Arbeit");
    case TDemandTyp::dtMWTh: return N_("thermische Leistung");
    case TDemandTyp::dtTJTh: return N_("thermische Arbeit");
  }
  // Reached only for a value outside the four kinds. The switch has no default, so a compiler can
  // warn when a kind is added without a label.
  return "";
}

// Splits the kinds into power (MW) and yearly energy (TJ); a kind that is not listed here is shown
// in the energy unit by KindUnit.
bool IsPowerKind(TDemandTyp dt) { return dt == TDemandTyp::dtMWEl || dt == TDemandTyp::dtMWTh; }
// The cast to the base type gives both branches of the conditional a common type, so a reference
// to either unit can be returned.
const TSimpleUnit& KindUnit(TDemandTyp dt) {
  return IsPowerKind(dt) ? static_cast<const TSimpleUnit&>(UnitPower()) : UnitEnergy();
}
const char* ShortLabel(TDemandTyp dt) {
  return dt == TDemandTyp::dtMWEl || dt == TDemandTyp::dtTJEl ? "el" : "th";
}

/// The value converted into the display currency.
double InCurrency(double value) { return value * UnitCurrency().w(); }

}  // namespace

// Writes either the compact lines (flag bit 8) or the full description: demand, lines with their
// losses, plants, grid exchange and the balance verdict. CalcSum comes before the first figure is
// read, so keep it at the top.
void TEMScenarioOption::EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool /*withToggles*/,
                                       bool /*showLinks*/, bool useExpHtml, int flags) {
  CalcSum();
  const THtmlStyle style = styled ? THtmlStyle::hstBold : THtmlStyle::hstNone;
  auto demand = [this](TDemandTyp dt) { return GetDemand(dt); };
  // One non-zero figure is enough: 0 MW with 5 TJ still counts as an electric demand and is shown
  // with both values.
  const bool hasEl = demand(TDemandTyp::dtMWEl) != 0 || demand(TDemandTyp::dtTJEl) != 0;
  const bool hasTh = demand(TDemandTyp::dtMWTh) != 0 || demand(TDemandTyp::dtTJTh) != 0;

  // A bit test, so 8 and 12 both choose the compact form. Both paths through this block return,
  // and none of the tables below is written.
  if (flags & 8) {
    if (hasEl && hasTh) {
      // With both demands, everything goes on a single line: the name once, then value, unit and
      // short label for each kind.
      std::vector<TDumpValue> line{GetName()};
      for (TDemandTyp dt : kAllDemandTyps) {
        line.emplace_back(demand(dt));
        line.emplace_back(KindUnit(dt));
        line.emplace_back(ShortLabel(dt));
      }
      writer.WriteHtmlCr(THtmlStyle::hstNone, line);
      return;
    }
    // At most one of the two entries is present here, since the case with both has returned above.
    // An option without any demand writes nothing, not even its name.
    for (auto [mw, tj, present] : {std::tuple{TDemandTyp::dtMWEl, TDemandTyp::dtTJEl, hasEl},
                                   std::tuple{TDemandTyp::dtMWTh, TDemandTyp::dtTJTh, hasTh}}) {
      if (!present) continue;
      writer.WriteHtmlCr(THtmlStyle::hstNone, {GetName(), demand(mw), UnitPower(), ShortLabel(mw), demand(tj),
                                               UnitEnergy(), ShortLabel(tj)});
    }
    return;
  }

  if (hasEl)
    writer.WriteHtmlCr(THtmlStyle::hstNone, {Tr("Elektrischer Bedarf"), demand(TDemandTyp::dtMWEl), UnitPower(),
                                             demand(TDemandTyp::dtTJEl), UnitEnergy()});
  if (hasTh)
    writer.WriteHtmlCr(THtmlStyle::hstNone, {Tr("Thermischer Bedarf"), demand(TDemandTyp::dtMWTh), UnitPower(),
                                             demand(TDemandTyp::dtTJTh), UnitEnergy()});

  const int lines = AnzahlTD();
  if (lines > 0) {
    writer.WriteTextHtmlCr(style, Tr("Transport- und Verteilsysteme"));
    {
      // The inner block ends this table's life before the heading and the loss table use the same
      // writer.
      TQ6HtmlTable table(writer, useExpHtml, false);
      table.NewLine();
      table.Field(Tr("Prozessname"));
      table.Field("#  ");
      table.Field(Tr("Länge") + " " + UnitLength().BracketName());
      table.Field(Tr("Anteil des Bedarfs, der transportiert wird") + " %");
      for (int i = 1; i <= lines; ++i) {
        table.NewLine();
        table.Field(GetTDName(i));
        table.Field(GetTDCount(i), TQ6Align::xalRight);
        // Length is multiplied by the display unit's factor by hand, matching the unit in the
        // column heading.
        table.Field(GetTDLength(i) * UnitLength().w(), TQ6Align::xalRight);
        // The share is stored as a fraction: 0.25 appears as 25 under the % heading.
        table.Field(GetTDShare(i) * 100, TQ6Align::xalRight);
      }
      table.Close();
    }
    writer.WriteTextHtmlCr(style, Tr("Gerechnete Verluste aus Transport und Verteilung"));
    {
      TQ6HtmlTable table(writer, useExpHtml, false);
      for (TDemandTyp dt : kAllDemandTyps) table.PropertyLine(Tr(KindLabel(dt)), GetSumLoss(dt), KindUnit(dt));
      table.Close();
    }
    writer.WriteHtmlCr();
  }

  const int plants = AnzahlPP();
  if (plants > 0) {
    writer.WriteTextHtmlCr(style, Tr("Erzeugungssysteme"));
    TQ6HtmlTable table(writer, useExpHtml, false);
    table.NewLine();
    table.Field("#  ");
    table.Field(Tr("Prozess"));
    table.Field(Tr("Summe el. Leistung"), TQ6Align::xalRight);
    // The empty headings leave room for the unit that is passed along with each power value below.
    table.Field("");
    table.Field(Tr("Summe th. Leistung"), TQ6Align::xalRight);
    table.Field("");
    table.Field(Tr("Benutzungsstunden"));
    for (int i = 1; i <= plants; ++i) {
      table.NewLine();
      table.Field(GetPPCount(i), TQ6Align::xalRight);
      table.Field(GetPPName(i));
      table.Fields(GetPPGeneration(TDemandTyp::dtMWEl, i), UnitPower());
      table.Fields(GetPPGeneration(TDemandTyp::dtMWTh, i), UnitPower());
      table.Fields(GetPPHours(i), UnitHoursPerYear());
    }
    table.Close();
  }

  TProzess* gridEl = GridEl();
  TProzess* gridTh = GridTh();
  // One assigned grid process is enough for the section; a side without one gets no rows, even if
  // its exchange is not zero.
  if (gridEl || gridTh) {
    writer.WriteTextHtmlCr(style, Tr("Restbezug durch"));
    TQ6HtmlTable table(writer, useExpHtml, false);
    auto row = [&table](const std::string& label, double value, const TSimpleUnit& unit) {
      table.NewLine();
      table.Field(label);
      table.Fields(value, unit);
    };
    if (gridEl) {
      table.NewLine();
      table.Field(Tr("Elektrisch"));
      table.Field(gridEl->GetName());
      row(Tr("Restbezug elektrische Leistung"), GetGridEx(TDemandTyp::dtMWEl), UnitPower());
      row(Tr("Restbezug electrische Arbeit"), GetGridEx(TDemandTyp::dtTJEl), UnitEnergy());
    }
    if (gridTh) {
      table.NewLine();
      table.Field(Tr("Thermisch"));
      table.Field(gridTh->GetName());
      row(Tr("Restbezug thermische Leistung"), GetGridEx(TDemandTyp::dtMWTh), UnitPower());
      row(Tr("Restbezug thermische Arbeit"), GetGridEx(TDemandTyp::dtTJTh), UnitEnergy());
    }
    table.Close();
  }

  // A balanced option ends here with one sentence; otherwise each kind that fails GetOK gets its
  // own line.
  if (OKAll()) {
    writer.WriteTextHtmlCr(THtmlStyle::hstNone, Tr("Bedarf und Versorgung sind ausgeglichen."));
    return;
  }
  writer.WriteTextHtmlCr(THtmlStyle::hstNone, Tr("Bedarf und Versorgung sind nicht ausgeglichen."));
  for (TDemandTyp dt : kAllDemandTyps)
    if (!GetOK(dt))
      writer.WriteTextHtmlCr(style, Tr("Es gibt ein Bilanzierungsproblem bei ") + Tr(KindLabel(dt)));
}

// Lists the groups that ForEachInvestment visits, the same ones InvestCost adds up, so the total
// row agrees with that figure. Groups with a count of 0 or outside the scope have no row; with no
// group left, only a total of 0 is written.
void TEMScenarioOption::EnumInvestCost(TQ6CustomHtmlWriter& writer, bool useExpHtml, bool showLinks, TScope sc,
                                       int /*ge*/) const {
  TQ6HtmlTable table(writer, useExpHtml, showLinks);
  const TWaehrung& currency = UnitCurrency();
  double sum = 0;
  auto row = [&](const std::string& name, double value) {
    table.NewLine();
    table.Field(name);
    table.Field(InCurrency(value), TQ6Align::xalRight);
    table.Field(currency.Name());
    // The sum stays in the internal currency and is converted once in the total row. With a factor
    // of 2, investments of 100 and 50 show as 200 and 100, and the total as 300.
    sum += value;
  };
  ForEachInvestment(sc, [&row](const TRealProzess& process, double invest) { row(process.GetName(), invest); });
  table.NewLine();
  table.Field(Tr("Summe"), TQ6Align::xalNone, true);
  table.Field(InCurrency(sum), TQ6Align::xalRight, true);
  table.Field(currency.Name());
  table.Close();
}

// Shows how GetSpecificCost arrives at its result: internal costs, total demand and their
// quotient. The guards are the same and stand before the table is created, so without an owner or
// demand no empty table is left behind.
void TEMScenarioOption::EnumVarCost(TQ6CustomHtmlWriter& writer, bool useExpHtml, bool showLinks, TScope sc,
                                    int ge) const {
  if (!OptionOwner()) return;
  // The dereference relies on EnergyDemandTJ holding a value, which this class's version always
  // returns.
  const double demand = *EnergyDemandTJ();
  if (demand == 0) return;
  const double cost = SumInternalCosts(OwnerIndex(), sc, ge);
  const TWaehrung& currency = UnitCurrency();
  const TSimpleUnit& energy = UnitEnergy();
  TQ6HtmlTable table(writer, useExpHtml, showLinks);
  table.NewLine();
  table.Field(Tr("Interne Kosten"));
  table.Field(InCurrency(cost), TQ6Align::xalRight);
  table.Field(currency.Name());
  table.NewLine();
  table.Field(Tr("Gesamtbedarf"));
  table.Fields(demand, energy);
  table.NewLine();
  table.Field("");
  // The currency factor belongs above the line and the energy factor below it. Cost 500 with
  // factor 2 and demand 100 with factor 0.5 give 1000 / 50 = 20.
  table.Field(InCurrency(cost) / (demand * energy.w()), TQ6Align::xalRight);
  table.Field(currency.Name() + "/" + energy.Name());
  table.Close();
}

void TEMScenario::EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks,
                                 bool useExpHtml, int flags) {
  TScenario::EnumProperties(styled, writer, withToggles, showLinks, useExpHtml, flags);
  // The same list of options is headed as time slices when the scenario has a time table. N_ marks
  // both literals for translation, and Tr looks up the chosen one.
  const char* heading = TimeTable() ? N_("Definition der Zeitscheiben") : N_("Definition der Szenariooptionen");
  writer.WriteTextHtmlCr(styled ? THtmlStyle::hstBold : THtmlStyle::hstNone, Tr(heading));
  ShowOptions(styled, writer, withToggles, showLinks, useExpHtml, flags);
}

}  // namespace lirvo
