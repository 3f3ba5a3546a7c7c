// The property page of a real process: its links, characteristics, direct
// emissions and costs.
#include "processes/real_process.h"

#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "processes/cost_record.h"
#include "refdata/emission_catalogue.h"
#include "refdata/nace.h"
#include "refdata/snap.h"

#include <cmath>
#include <optional>
#include <string>

namespace lirvo {

namespace {

/// A unit of its own name and factor 1, for years and hours a year.
class TFixedUnit : public TSimpleUnit {
 public:
  explicit TFixedUnit(std::string name) : TSimpleUnit(std::move(name), 1, TGUID{}) {}
};

/// An object as a cell: its page link in the exported form, else its name.
void ObjectField(TQ6HtmlTable& table, const TLirvoObject* object, bool asLink) {
  // A missing object still takes up a cell, so the figures that follow in the row stay under their
  // own headings.
  if (!object) {
    table.Field("");
    return;
  }
  if (asLink)
    table.FieldMarkup(object->GetHtmlLink(), TQ6Align::xalLeft);
  else
    table.Field(object->GetName(), TQ6Align::xalLeft);
}

// Starts its own line but leaves it open after the one cell, so callers begin a new line before
// they write the first data row below it.
void BoldRow(TQ6HtmlTable& table, const std::string& text) {
  table.NewLine();
  table.Field(text, TQ6Align::xalLeft, true);
}

/// The transport process and the distance of a link, in the last two cells.
void TransportFields(TQ6HtmlTable& table, const TProzess* transport, double distance, bool asLink) {
  // With no transport process, or a distance of 0, the row simply ends early. That shifts nothing,
  // because callers write these cells last.
  if (!transport || distance == 0) return;
  ObjectField(table, transport, asLink);
  table.Fields(distance, UnitLength());
}

/// A value per output unit: `value` in `unit` per the process's output unit, 9 digits.
void PerOutputFields(TQ6HtmlTable& table, double value, const TSimpleUnit& unit, const TSimpleUnit& output) {
  table.Fields(value, unit, output);
}

/// The name of a cost item's sector; nothing for a sector not set.
std::string SectorText(const TNaceCode& code) { return code.IsInvalid() ? std::string() : NaceSectorName(code); }

}  // namespace

// The base class writes its part first, then come the four sections in fixed order. A collapsed
// section keeps its headline and loses only its content, so the expensive part, such as the cost
// calculation, is not run for it.
void TRealProzess::EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks,
                                  bool useExpHtml, int flags) {
  using namespace property_flags;
  TProzess::EnumProperties(styled, writer, withToggles, showLinks, useExpHtml, flags);
  const THtmlStyle style = styled ? THtmlStyle::hstHeader3 : THtmlStyle::hstNone;

  const bool linksCollapsed = (flags & kLinksCollapsed) != 0;
  WriteSectionHeadline(writer, style, withToggles, linksCollapsed, "tlp", "tlm", "Verknüpfungen");
  // This section opens and closes its own tables because it may need a second one for the credits.
  // The sections below get one table each, opened and closed here.
  if (!linksCollapsed) EnumLinksSection(writer, useExpHtml, showLinks);

  const bool capacityCollapsed = (flags & kCapacityCollapsed) != 0;
  WriteSectionHeadline(writer, style, withToggles, capacityCollapsed, "tpp", "tpm", "Kenndaten");
  if (!capacityCollapsed) {
    TQ6HtmlTable table(writer, useExpHtml, showLinks);
    EnumCapacity(table);
    table.Close();
  }

  // Unlike the other sections, this one loses its headline too when the process has no direct
  // emissions.
  if (HasDirectEmissions()) {
    const bool emissionsCollapsed = (flags & kEmissionsCollapsed) != 0;
    WriteSectionHeadline(writer, style, withToggles, emissionsCollapsed, "tep", "tem", "Direkte Emissionen");
    if (!emissionsCollapsed) {
      TQ6HtmlTable table(writer, useExpHtml, showLinks);
      EnumDirectEmissions(table);
      table.Close();
    }
  }

  const bool costsCollapsed = (flags & kCostsCollapsed) != 0;
  WriteSectionHeadline(writer, style, withToggles, costsCollapsed, "tcp", "tcm", "Kosten");
  if (!costsCollapsed) {
    TQ6HtmlTable table(writer, useExpHtml, showLinks);
    EnumCostDetails(table);
    table.Close();
  }
}

void TRealProzess::EnumLinksSection(TQ6CustomHtmlWriter& writer, bool useExpHtml, bool showLinks) const {
  {
    TQ6HtmlTable table(writer, useExpHtml, showLinks);
    table.NewLine();
    // An empty heading bypasses Tr but still gets a cell. The demand needs two cells, one for the
    // figure and one for its unit, so six headings cover five named columns and every row has to
    // follow that layout.
    for (const char* column :
         {N_("Produkt"), N_("liefernder Prozess"), N_("Bedarf"), "", N_("Transport mit"), N_("Länge")})
      table.Field(*column ? Tr(column) : std::string(), TQ6Align::xalNone, true);
    // These three fill the same table in reading order: input, auxiliary links, output. Each
    // starts its own lines, so one that writes nothing leaves no gap. EnumMainInput is overridden
    // in TResidualHandler, whose row then appears here.
    EnumMainInput(table);
    EnumAuxLinks(table);
    EnumMainOutput(table);
    table.Close();
  }
  // Without co-products the credits table is never opened, so its heading row does not appear
  // either.
  if (CountCredit() == 0) return;
  TQ6HtmlTable credits(writer, useExpHtml, showLinks);
  credits.NewLine();
  for (const char* column : {N_("Koppelprodukt"), N_("Menge"), "", N_("Gutschrift bei")})
    credits.Field(*column ? Tr(column) : std::string(), TQ6Align::xalNone, true);
  const TPhysEinheit& output = ErzeugnisEinheit();
  for (int i = 0; i < CountCredit(); ++i) {
    const TLirvoObject* product = GetCreditProduct(i);
    credits.NewLine();
    credits.Field(product ? product->GetName() : std::string(), TQ6Align::xalLeft);
    // A co-product that AsProdukt does not yield as a product has no unit of its own here, so its
    // amount is shown in the unit of the main output.
    const auto* co = AsProdukt(product);
    const TPhysEinheit& unit = co ? co->GetEinheit() : output;
    // An amount that cannot be given is marked unknown instead of being shown as 0. The unit text
    // is then put together by hand, which keeps the row at the same two cells and the credited
    // process in its column.
    if (const std::optional<double> amount = CoProductPerOutput(i)) {
      credits.Fields(*amount, unit, output);
    } else {
      credits.FieldUnknown();
      credits.Field(unit.Name() + "/" + output.Name(), TQ6Align::xalLeft);
    }
    ObjectField(credits, GetCreditProcess(i), useExpHtml);
  }
  credits.Close();
}

void TRealProzess::EnumMeta(TQ6HtmlTable& table) const {
  TProzess::EnumMeta(table);
  table.NewLine();
  table.Field(Tr("SNAP Code"), TQ6Align::xalLeft);
  // The row is written even when no SNAP entry is set; its value cell is then blank.
  const TQ6Snap* snap = GetSnap();
  table.Field(snap ? snap->GetName() : std::string(), TQ6Align::xalLeft);
}

void TRealProzess::EnumMainInput(TQ6HtmlTable& table) const {
  // Without an input link the whole block is left out. With a link whose product cannot be found,
  // the heading stands alone.
  if (!InputLink()) return;
  BoldRow(table, Tr("Hauptinput"));
  const TLirvoObject* product = GetInputProduct();
  if (!product) return;
  table.NewLine();
  ObjectField(table, product, table.UseExpHtml());
  ObjectField(table, GetInputProcess(), table.UseExpHtml());
  // The main input has no demand figure in this table, so two blank cells stand in for the figure
  // and its unit and keep the transport under its heading.
  table.Field("");
  table.Field("");
  if (GetInputTransportLength() > 0) TransportFields(table, GetInputTransportSystem(), GetInputTransportLength(), table.UseExpHtml());
}

void TRealProzess::EnumAuxLinks(TQ6HtmlTable& table) const {
  // A vehicle's auxiliary products count per vehicle km, not per person or tonne km.
  const TPhysEinheit& output = IsVehicle() ? Umsatzeinheit() : ErzeugnisEinheit();
  bool headed = false;
  // Auxiliary slots are numbered from 1 to nAux inclusive, whereas the materials further down
  // count from 0. Slots without a source process are passed over.
  for (int i = 1; i <= nAux; ++i) {
    const TProzess* source = GetAPSource(i);
    if (!source) continue;
    // The heading waits for the first slot that has a source, so a process whose slots are all
    // empty shows no heading.
    if (!headed) BoldRow(table, Tr("Hilfsmaterial "));
    headed = true;
    table.NewLine();
    ObjectField(table, source->GetErzeugnis(), table.ShowLinks());
    ObjectField(table, source, table.ShowLinks());
    // The stored consumption refers to AuxProductBasis units of output, and the division brings it
    // down to one. With a basis of 1000, for instance, a stored 5 would be shown as 0.005.
    PerOutputFields(table, GetAPVerbrauch(i) / AuxProductBasis(), UnitMass(), output);
    TransportFields(table, GetAPTransportSystem(i), GetAPLength(i), table.ShowLinks());
  }
  if (CountMaterial() == 0) return;
  BoldRow(table, Tr("Aufwendungen zur Herstellung"));
  for (int i = 0; i < CountMaterial(); ++i) {
    const TProzess* source = GetBMSource(i);
    if (!source) continue;
    table.NewLine();
    ObjectField(table, source->GetErzeugnis(), table.ShowLinks());
    ObjectField(table, source, table.ShowLinks());
    // Material is spent once on making the process, so its demand is given per scaling unit and
    // not per unit of output like the auxiliary products above.
    table.Fields(GetBMBedarf(i), UnitMass(), ScalingUnit());
    TransportFields(table, GetBMTransportSystem(i), GetBMLength(i), table.ShowLinks());
  }
}

void TRealProzess::EnumMainOutput(TQ6HtmlTable& table) const {
  if (!ErzeugnisLink()) return;
  BoldRow(table, Tr("Hauptoutput"));
  table.NewLine();
  if (table.UseExpHtml()) {
    if (const TLirvoObject* output = GetErzeugnis()) table.FieldMarkup(output->GetHtmlLink(), TQ6Align::xalLeft);
  } else {
    table.Field(ErzeugnisName(), TQ6Align::xalLeft);
  }
}

void TRealProzess::EnumCapacity(TQ6HtmlTable& table) const {
  static const TFixedUnit hoursPerYear("h/a");
  static const TFixedUnit years("a");
  auto row = [&table](const char* label, double value, const TSimpleUnit& unit) {
    table.NewLine();
    table.Field(Tr(label), TQ6Align::xalLeft);
    table.Fields(value, unit);
  };
  row(N_("Leistung"), GetLeistung(), LeistungEinheit());
  row(N_("Auslastung"), FBenutzung, hoursPerYear);
  row(N_("Lebensdauer"), FLebensdauer, years);
  // FFlaeche is held per scaling unit, so it is multiplied up to the whole process: 50 per unit at
  // a scaling value of 20 gives 1000.
  row(N_("Flächeninanspruchnahme"), ScalingValue() * FFlaeche, UnitArea());
  row(N_("Beschäftigte"), GetEmployees(1), UnitOccupancy());
}

void TRealProzess::EnumDirectEmissions(TQ6HtmlTable& table) const {
  const TPhysEinheit& mass = UnitMass();
  const TPhysEinheit& output = ErzeugnisEinheit();
  // Each index ends in one of three ways: an undetermined factor gets a row with a word in place
  // of a number, a factor of 0 gets no row, and any other factor is shown as mass per output unit.
  auto indexRow = [&](int i) {
    const double factor = GetEF(static_cast<TEI_All>(i));
    // NaN stands for an undetermined factor. It needs its own test because NaN compares unequal to
    // 0, so the zero check below would let it through to be printed as a number.
    if (std::isnan(factor)) {
      table.NewLine();
      table.Field(GetEmissionName(i), TQ6Align::xalLeft);
      table.Field(Tr("Unbestimmt"), TQ6Align::xalRight);
      return;
    }
    if (factor == 0) return;
    table.NewLine();
    table.Field(GetEmissionName(i), TQ6Align::xalLeft);
    table.Fields(factor, mass, output);
  };
  auto userRow = [&](const std::string& name, double factor) {
    if (factor == 0) return;
    table.NewLine();
    table.Field(name, TQ6Align::xalLeft);
    table.Fields(factor, mass, output);
  };
  // The sequence of these loops is the row order on the page. Named air entries follow index 34,
  // residual entries follow 39 and sewage entries follow 45, so each list closes its group.
  // Indexes 0, 10 and 11 are not asked for; a new index must be added to the range of its group to
  // appear.
  for (int i : {-1, -2, -3}) indexRow(i);
  for (int i = 1; i <= 9; ++i) indexRow(i);
  for (int i = 12; i <= 34; ++i) indexRow(i);
  for (int i = 0; i < CountAir(); ++i) userRow(GetNameAir(i), GetUDEAir(i));
  for (int i = 35; i <= 39; ++i) indexRow(i);
  for (int i = 0; i < CountResidual(); ++i) userRow(GetNameResidual(i), GetUDEResidual(i));
  for (int i = 40; i <= 45; ++i) indexRow(i);
  for (int i = 0; i < CountSewage(); ++i) userRow(GetNameSewage(i), GetUDESewage(i));
}

// Writes two blocks with different sources. Investments come straight from the process's own
// slots, while the yearly costs come from a cost calculation made for this call.
void TRealProzess::EnumCostDetails(TQ6HtmlTable& table) {
  const TPhysEinheit& currency = UnitCurrency();
  table.NewLine();
  if (GetInvestSum() != 0) {
    for (int n = 0; n < nInvest; ++n) {
      if (GetInvest(n) == 0) continue;
      table.NewLine();
      table.Field(n == 0 ? Tr("Investitionskosten") : std::string(), TQ6Align::xalLeft);
      // Investments are stored per scaling unit. A slot of 1200 at a scaling value of 5 appears
      // first as the total of 6000, then as 1200 per scaling unit.
      table.Fields(GetInvest(n) * ScalingValue(), currency);
      table.Fields(GetInvest(n), currency, ScalingUnit());
      table.Field(SectorText(GetNaceInvest(n)), TQ6Align::xalLeft);
    }
    table.NewLine();
    table.Field(Tr("Summe"), TQ6Align::xalLeft);
    table.Fields(GetInvestSum() * ScalingValue(), currency);
    table.Fields(GetInvestSum(), currency, ScalingUnit());
  }
  // One calculation, at the process's own utilisation and size, serves all the yearly rows. The
  // row lambda reads it by reference, so it must stay alive until the last of them.
  const std::unique_ptr<TCost> r = GetCostData(FBenutzung, ScalingValue());
  // Energy is priced per the units costs are quoted in.
  TPhysEinheit* perUnit = &Umsatzeinheit();
  // This compares addresses, not names or factors: only the shared UnitEnergy object itself is
  // exchanged for the cost unit.
  if (perUnit == &UnitEnergy()) perUnit = &UnitEnergyForCosts();
  static const TFixedUnit years("a");
  const double yearlyOutput = MengeProJahr();
  // Shows a yearly cost twice, per year and per unit of turnover. A cost of 1,000,000 with a
  // yearly output of 50,000 gives 20 per unit. Kinds that cost nothing are skipped, and the sector
  // comes last so that it can be left out.
  auto row = [&](const std::string& label, TKindOfCost kind, const std::string& sector) {
    const double yearly = r->GetYearly(kind);
    if (yearly == 0) return;
    table.NewLine();
    table.Field(label, TQ6Align::xalLeft);
    table.Fields(yearly, currency, years);
    table.Fields(yearly / yearlyOutput, currency, *perUnit);
    if (!sector.empty()) table.Field(sector, TQ6Align::xalLeft);
  };
  row(Tr("Kapitalkosten"), TKindOfCost::c_Annuity, {});
  row(Tr("Fixe Kosten"), TKindOfCost::c_Fixed, SectorText(FFixCostSector));
  row(Tr("Transportkosten"), TKindOfCost::c_Transport, {});
  row(Tr("Variable Kosten"), TKindOfCost::c_Var, SectorText(FVarCostSector));
  std::string fuel = Tr("Brennstoff-/Inputkosten");
  // The input's name is added in brackets only if there is one, which avoids an empty pair of
  // brackets.
  if (const std::string input = InputProductName(); !input.empty()) fuel += " (" + input + ")";
  row(fuel, TKindOfCost::c_Fuel, {});
  row(Tr("Hilfsenergie- und -produktkosten"), TKindOfCost::c_Aux, {});
  row(Tr("Gutschriften"), TKindOfCost::c_Credit, {});
  // The total is read from the cost record like the other kinds; it is not added up from the rows
  // above.
  row(Tr("Summe"), TKindOfCost::c_Sum, {});
  // This figure is set on the product itself and does not come from the calculation above, so it
  // is shown per output unit without conversion by yearly output.
  if (const auto* product = AsProdukt(GetErzeugnis()); product && product->VarKosten() != 0) {
    table.NewLine();
    table.Field(Tr("Festgelegte Erzeugniskosten"), TQ6Align::xalLeft);
    table.Fields(product->VarKosten(), currency, ErzeugnisEinheit());
  }
}

}  // namespace lirvo
