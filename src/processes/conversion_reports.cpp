// How a conversion shares its burdens among its outputs, as rows of its description.
#include "processes/conversion.h"

#include "core/context.h"
#include "core/enum_texts.h"
#include "core/html_writer.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "core/link_lists.h"

#include <cmath>
#include <string>

namespace lirvo {

namespace {

/// The rules that divide the burdens by a weight of each output.
bool WeighsOutputs(TAllocation rule) {
  // Only these four rules make EnumAllocation list a share for each output; under allocCredit or
  // allocNone it stops after naming the rule.
  return rule == TAllocation::allocMass || rule == TAllocation::allocEnergy ||
         rule == TAllocation::allocEnergyContent || rule == TAllocation::allocMoney;
}

void ShareRow(TQ6HtmlTable& table, const std::string& name, double share) {
  table.NewLine();
  table.Field(name, TQ6Align::xalLeft);
  table.Fields(share, UnitPercent());
}

/// An object as a cell: its page link when the table shows links, else `name`.
void ObjectCell(TQ6HtmlTable& table, const TLirvoObject* object, const std::string& name) {
  // Both conditions are needed: callers may pass a null object, for which only the plain name can
  // be shown.
  if (object && table.ShowLinks())
    table.FieldMarkup(object->GetHtmlLink(), TQ6Align::xalLeft);
  else
    table.Field(name, TQ6Align::xalLeft);
}

/// A "from .. to" row: the first value right-aligned, "bis", the second with its unit.
void RangeRow(TQ6HtmlTable& table, const std::string& label, double from, double to, const TSimpleUnit& unit) {
  table.NewLine();
  table.Field(label, TQ6Align::xalLeft);
  // This cell is written without a unit, so the value is scaled by the unit's factor here; the
  // second value leaves that to Fields, which is given the unit itself.
  table.Field(from * unit.w(), TQ6Align::xalRight);
  table.Field(Tr("bis"), TQ6Align::xalLeft);
  table.Fields(to, unit);
}

}  // namespace

void TUmwandlung::EnumCapacity(TQ6HtmlTable& table) const {
  TRealProzess::EnumCapacity(table);
  table.NewLine();
  table.Field(Tr("Nutzungsgrad"), TQ6Align::xalLeft);
  table.Fields(FEta, UnitPercent());
  // At ordinary efficiencies the tolerance works as a test for inequality: doubles near 0.4 lie
  // about 5.6e-17 apart, far more than 1e-30. FNetEta is read as last stored; GetNetEta is not
  // called here.
  if (std::fabs(FNetEta - FEta) > 1e-30) {
    table.Field(Tr("netto"), TQ6Align::xalLeft);
    table.Fields(FNetEta, UnitPercent());
  }
  if (Q6().MakerMode) {
    RangeRow(table, Tr("Leistung von"), FLeistungVon, FLeistungBis, LeistungEinheit());
    RangeRow(table, Tr("Benutzung von"), FBenutzungVon, FBenutzungBis, UnitHoursPerYear());
  }
  // A share of 1 is the normal case, also filled in by LoadRanges for old records, and gets no
  // row; 0.9 would be shown.
  if (std::fabs(FFirmShare - 1) > Q6().CalcEps) {
    table.NewLine();
    table.Field(Tr("gesicherte Leistung"), TQ6Align::xalLeft);
    table.Fields(FFirmShare, UnitPercent());
  }
}

void TUmwandlung::EnumAuxLinks(TQ6HtmlTable& table) const {
  TRealProzess::EnumAuxLinks(table);
  if (CountAuxEnergies() == 0) return;
  table.NewLine();
  table.Field(Tr("Hilfsenergie "), TQ6Align::xalLeft, true);
  for (int i = 1; i <= nAuxEnergy; ++i) {
    const TProzess* supplier = GetAESource(i);
    // Slots count from 1 and may have gaps, so the loop visits every slot and passes over those
    // without a supplier.
    if (!supplier) continue;
    table.NewLine();
    ObjectCell(table, supplier->GetErzeugnis(), supplier->ErzeugnisName());
    ObjectCell(table, supplier, supplier->GetName());
    table.Fields(GetAEVerbrauch(i), UnitEnergy(), ErzeugnisEinheit());
    const TProzess* transport = GetAETransportSystem(i);
    // The transport cells continue the supplier's row, and appear only when there is both a
    // transport system and a distance other than 0.
    if (GetAELength(i) == 0 || !transport) continue;
    ObjectCell(table, transport, transport->GetName());
    table.Fields(GetAELength(i), UnitLength());
  }
}

void TUmwandlung::EnumAllocation(TQ6HtmlTable& table) const {
  const TAllocation used = GetAllocation();
  // HasCredit is also true when an auxiliary energy has a negative amount, so such a conversion is
  // described even under allocNone.
  if (used == TAllocation::allocNone && !HasCredit()) return;
  // With the override allowed, the rule in use can differ from the one set here, so both are
  // named.
  if (FAllowAllocationOverride) {
    table.NewLine();
    table.Field(Tr("Eingestellte Allokation"), TQ6Align::xalLeft, true);
    table.Field(AllocationDescription(FAllocation), TQ6Align::xalLeft);
  }
  table.NewLine();
  table.Field(Tr("Verwendete Allokation"), TQ6Align::xalLeft, true);
  table.Field(AllocationDescription(used), TQ6Align::xalLeft);
  if (!WeighsOutputs(used)) return;
  // The main output's share is the same factor by which AddNachfrage multiplies incoming demand.
  ShareRow(table, Tr("Hauptoutput"), FAllocationFactor);
  const TQ6CreditCollection& credits = Credits();
  for (int i = 0; i < CountCredit(); ++i) {
    // A credit without a co-product still gets its row, with an empty name, so that its share is
    // not lost from the list.
    const TLirvoObject* coProduct = credits.GetCoProduct(i);
    ShareRow(table, coProduct ? coProduct->GetName() : std::string(), credits.GetAllocationFactor(i));
  }
}

void TUmwandlung::ExplainAllocation(TQ6CustomHtmlWriter& writer) const {
  TQ6HtmlTable table(writer, true, false);
  EnumAllocation(table);
  table.Close();
}

}  // namespace lirvo
