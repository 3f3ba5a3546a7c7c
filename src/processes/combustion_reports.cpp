/// The rows a combustion adds to its description: fuel input, fuels, flue
/// gas, stack and treatment stages, the pollutants from raw to clean gas
/// with rates and immission estimates, and the stages' investment.
#include "processes/combustion.h"

#include "core/html_writer.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "processes/filter.h"
#include "refdata/emission_catalogue.h"
#include "refdata/energy_carriers.h"
#include "refdata/factor_sets.h"
#include "refdata/standards.h"

#include <cmath>
#include <string>

namespace lirvo {

namespace {

// Starts a new row and fills its first cell; the Field and Fields calls that follow add cells to
// this row until the next row is started.
void Label(TQ6HtmlTable& table, const std::string& text) {
  table.NewLine();
  table.Field(text, TQ6Align::xalLeft);
}

/// A row "label emission" with `value` in `unit`; none for 0.
void EmissionRow(TQ6HtmlTable& table, const char* label, int ei, double value, const TSimpleUnit& unit) {
  // The comparison is exact, so tiny or negative values still get a row.
  if (value == 0) return;
  Label(table, Tr(label) + " " + GetEmissionName(ei));
  table.Fields(value, unit);
}

}  // namespace

// Divides the clean gas concentration by the mg/Nm³ that make one ppm: 100 mg/Nm³ at a factor of 2
// gives 50 ppm. A result of 0 means either no clean gas value or no conversion for this emission.
double TVerbrennung::GetPpm(int ei, int nf) const {
  const double mgPerPpm = KonzToPpm(ei);
  return mgPerPpm != 0 ? GetAKFuel(ei, nf) / mgPerPpm : 0;
}

void TVerbrennung::EnumCapacity(TQ6HtmlTable& table) const {
  TEUmwandlung::EnumCapacity(table);
  Label(table, Tr("Brennstoffeinsatz"));
  table.Fields(1 / Eta(), UnitRatio());
  // The net figure joins the same row only if it differs: efficiencies of 0.40 and 0.38 show 2.5
  // and then about 2.63.
  if (std::fabs(GetNetEtaValue() - Eta()) <= 1e-30) return;
  table.Field(Tr("netto"), TQ6Align::xalLeft);
  table.Fields(1 / GetNetEtaValue(), UnitRatio());
}

void TVerbrennung::EnumDirectEmissions(TQ6HtmlTable& table) const {
  for (int nf = 1; nf <= FCountFuels; ++nf) {
    const TBrennstoff* fuel = FFuel[Slot(nf)];
    Label(table, Tr("Brennstoff"));
    // An empty slot still writes a blank name, so the share stays in its column.
    table.Field(fuel ? fuel->GetName() : std::string(), TQ6Align::xalLeft);
    table.Fields(FFuelShare[Slot(nf)], UnitPercent());
    Label(table, Tr("Bezugbasis der Emissionswerte"));
    table.Fields(FBezO2, UnitPercentValue());
    table.Field("O2", TQ6Align::xalLeft);
    table.Fields(GetBezCO2(nf), UnitPercentValue());
    table.Field("CO2", TQ6Align::xalLeft);
    Label(table, Tr("Rauchgasvolumenstrom"));
    table.Fields(GetFluegasRate(nf), UnitVolumeFlow());
    table.Fields(FSpAgO2LHV[Slot(nf)], UnitSpecificFlueGas());
  }
  Label(table, Tr("Kaminhöhe"));
  table.Fields(FStackHeight, UnitMetre());

  // Kept beyond this block, because the sorbent rows at the end depend on it too.
  bool stages = false;
  for (int i = 1; i <= nFilter; ++i) stages = stages || GetFilter(i);
  if (stages) {
    Label(table, Tr("Rauchgasreinigungssysteme"));
    for (int i = 1; i <= nFilter; ++i)
      if (const TFilter* stage = GetFilter(i)) {
        Label(table, stage->GetName());
        table.Field(FilterGenerations(i), TQ6Align::xalRight);
      }
    // Holds the number of an auxiliary energy slot, counted from 1; 0 means that the stages draw
    // on the main energy.
    if (FFilterEnergy != 0) {
      Label(table, Tr("Energie für Filter "));
      const TProzess* supplier = GetAESource(FFilterEnergy);
      table.Field(supplier ? supplier->GetName() : std::string(), TQ6Align::xalLeft);
    } else {
      Label(table, Tr("Hauptenergie wird für Filter benutzt"));
    }
  }

  if (FCountFuels > 0) {
    const auto rawRows = [&](int ei) {
      for (int nf = 1; nf <= FCountFuels; ++nf) EmissionRow(table, "Rohgas", ei, GetRGFuel(ei, nf), UnitMgPerNm3());
    };
    // Only these indices have an inherent removal row. Indices 10 and 11 are passed over in the
    // raw and clean gas rows but do appear among the rates.
    for (int ei = 1; ei <= 9; ++ei) {
      rawRows(ei);
      EmissionRow(table, "Inhärente Abscheidung", ei, GetIC(ei), UnitPercent());
      EmissionRow(table, "Minderung", ei, GetAF(ei), UnitPercent());
    }
    for (int ei = 12; ei <= 34; ++ei) {
      rawRows(ei);
      EmissionRow(table, "Minderung", ei, GetAF(ei), UnitPercent());
    }
  }
  // Clean gas, rates and immissions are those of the first fuel.
  if (FCountFuels > 0) {
    const auto cleanRow = [&](int ei) {
      const double clean = GetAKFuel(ei, 1);
      if (clean == 0) return;
      EmissionRow(table, "Reingas", ei, clean, UnitMgPerNm3());
      const double ppm = GetPpm(ei, 1);
      // An emission without a ppm conversion keeps its row with the mass concentration alone.
      if (ppm == 0) return;
      table.Field(ppm, TQ6Align::xalRight);
      table.Field("ppm", TQ6Align::xalLeft);
    };
    for (int ei = 1; ei <= 9; ++ei) cleanRow(ei);
    for (int ei = 12; ei <= 34; ++ei) cleanRow(ei);
    for (int ei = 1; ei <= 12; ++ei) {
      const double rate = GetER(ei, 1);
      if (rate == 0) continue;
      Label(table, Tr("Emissionsrate") + " " + GetEmissionName(ei));
      table.Fields(rate, UnitMass(), UnitHour());
      // The yearly amount is the hourly rate times the first fuel's hours: 2 per hour over 5000
      // hours gives 10000.
      table.Fields(rate * GetFuelHours(1), UnitMass(), UnitYear());
    }
    if (ProjectStandards())
      for (int ei = 1; ei <= 12; ++ei) {
        const double rate = GetER(ei, 1);
        // The same product of rate and dilution that TestRule holds against an immission limit. An
        // average of 0 drops the whole row, peak included.
        const double average = rate * Dilution(TDilution::Dil_LongRange, 1);
        if (average == 0) continue;
        Label(table, Tr("Immisionkonzentration") + " " + GetEmissionName(ei));
        table.Fields(average, UnitAmbientConcentration());
        table.Field(Tr("Durchschnitt"), TQ6Align::xalLeft);
        table.Fields(rate * Dilution(TDilution::Dil_ShortRange, 1), UnitAmbientConcentration());
        table.Field(Tr("Spitze"), TQ6Align::xalLeft);
      }
  }

  TEUmwandlung::EnumDirectEmissions(table);

  // Must come after the inherited rows, which a plant without stages needs as well.
  if (!stages) return;
  Label(table, Tr("Sorbens Einsatz"));
  for (int i = 1; i <= nFilter; ++i)
    if (const TFilter* stage = GetFilter(i)) {
      Label(table, stage->GetName());
      // Stages count from 1 but the array from 0, so stage 1 reads element 0.
      table.Fields(FSorbensConsum[static_cast<std::size_t>(i - 1)], UnitMass(), ErzeugnisEinheit());
    }
}

void TVerbrennung::EnumCostDetails(TQ6HtmlTable& table) {
  TEUmwandlung::EnumCostDetails(table);
  EnumFilterInvestment(table);
}

void TVerbrennung::EnumFilterInvestment(TQ6HtmlTable& table) const {
  bool stages = false;
  for (int i = 1; i <= nFilter; ++i) stages = stages || GetFilter(i);
  if (!stages) return;
  const TPhysEinheit& currency = UnitCurrency();
  const double capacity = GetLeistung();
  const double firing = ThermalInput();
  // The rows are the generations the cost record counts, for the plant's
  // capacity.
  bool invested = false;
  // Generation 0 is the first installation, higher ones are replacements. `invested` carries over
  // between calls, so each stage's generation 0 has to arrive before its replacements; a stage
  // costing nothing then shows its name row but no replacements.
  ForEachStageGeneration(ProjectActInterestRate(), [&](const TFilter& stage, int k, double perSize) {
    if (k == 0) {
      Label(table, stage.GetName());
      table.Fields(perSize * capacity, currency);
      // This specific investment refers to the thermal input shown beside it, whereas the amount
      // before it is scaled by the output capacity.
      table.Fields(stage.GetInvestSum(), currency, UnitPowerForCosts());
      table.Fields(firing, UnitPowerForCosts());
      table.Field(Tr("Feuerungswärmeleistung"), TQ6Align::xalLeft);
      invested = perSize != 0;
      return;
    }
    if (!invested) return;
    table.NewLine();
    // Only the first replacement is labelled; later ones get a blank cell that keeps the columns
    // aligned.
    table.Field(k == 1 ? Tr("Reinvestition") + " " + Tr("(abdiskontiert auf Jahr der 1.Inbetriebnahme)")
                       : std::string(),
                TQ6Align::xalLeft);
    table.Fields(perSize * capacity, currency);
    table.Field(Tr("nach"), TQ6Align::xalLeft);
    // Years since the first installation: with a lifetime of 10, the second replacement falls
    // after 20.
    table.Field(k * stage.Lebensdauer(), TQ6Align::xalRight);
    table.Field(Tr("Jahren"), TQ6Align::xalLeft);
  });
  // The sum is the plant's investment as its cost record counts it.
  const double total = PlantInvest(capacity);
  Label(table, Tr("Summe"));
  table.Fields(total, currency);
  // Unlike the stages' specific figures, this one is per unit of output capacity.
  table.Fields(total / capacity, currency, UnitPowerForCosts());
}

}  // namespace lirvo
