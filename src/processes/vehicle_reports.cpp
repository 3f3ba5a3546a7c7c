// The parts of a vehicle's property page that depend on its fuels and driving
// modes: consumption and mileage, direct emissions by mode and fuel, the
// fuels as main inputs and the cost per transport service.
#include "processes/vehicle.h"

#include "core/html_writer.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "refdata/emission_catalogue.h"
#include "refdata/solid_liquid_fuels.h"

#include <string>

namespace lirvo {

namespace {

// Mode and fuel counters are int while the tables take std::size_t; a negative counter would wrap
// to a huge index, so only 0 and above may be passed.
std::size_t Ix(int i) { return static_cast<std::size_t>(i); }

/// A unit of its own name and factor 1.
class TFixedUnit : public TSimpleUnit {
 public:
  explicit TFixedUnit(std::string name) : TSimpleUnit(std::move(name), 1, TGUID{}) {}
};

/// An object as a cell: its page link in the exported form, else its name.
void ObjectField(TQ6HtmlTable& table, const TLirvoObject* object) {
  // A null object still gets its cell, so the cells after it keep their columns.
  if (!object)
    table.Field("");
  else if (table.UseExpHtml())
    table.FieldMarkup(object->GetHtmlLink(), TQ6Align::xalLeft);
  else
    table.Field(object->GetName(), TQ6Align::xalLeft);
}

}  // namespace

// The cast turns a null product or one of another class into nullptr. GetHu() and Density() must
// both be above zero because LitresPer100Km divides by them.
const TFBrennstoff* AsLiquidFuel(const TLirvoObject* product) {
  const auto* fuel = dynamic_cast<const TFBrennstoff*>(product);
  return fuel && fuel->IsLiquid() && fuel->GetHu() > 0 && fuel->Density() > 0 ? fuel : nullptr;
}

double LitresPer100Km(double mjPerKm, const TFBrennstoff& fuel) {
  // Energy over 100 length units is divided by GetHu() to get a mass and by Density() to get a
  // volume. With both unit factors at 1, 2 MJ/km, GetHu() 40 and Density() 0.8 give 200 / 40 / 0.8
  // = 6.25.
  return mjPerKm * 100 * UnitLiquidVolume().w() / UnitLength().w() / fuel.GetHu() / fuel.Density();
}

void TVerkehrsmittel::EnumCapacity(TQ6HtmlTable& table) const {
  // Stays ahead of the reads of FCountModes, FSpezVerbrauch and FFahrLeistung below; EnumMainInput
  // keeps the same order.
  UpdateDM();
  // With a single mode the average says it all, so the header row and the mode columns are left
  // out.
  const bool modes = FCountModes > 1;
  const bool fuels = FuelCount() > 1;
  if (modes) {
    table.NewLine();
    table.Field("");
    table.Field("");
    table.Field(Tr("Durchschnitt"), TQ6Align::xalRight);
    for (int m = 1; m <= FCountModes; ++m) table.Field(HeaderDrivingMode(m), TQ6Align::xalRight);
  }
  // The first cell a given value (or empty), then one per mode in use.
  const auto valueCells = [&](bool first, double average, auto perMode, int digits) {
    // The empty cell holds the place of the average, so the mode values stay under their headers.
    if (first)
      table.Field(average, TQ6Align::xalRight, false, digits);
    else
      table.Field("");
    if (modes)
      for (int m = 1; m <= FCountModes; ++m) table.Field(perMode(m), TQ6Align::xalRight, false, digits);
  };
  const auto label = [&](const std::string& text, const std::string& fuel) {
    table.NewLine();
    table.Field(text, TQ6Align::xalLeft);
    table.Field(fuel, TQ6Align::xalLeft);
  };

  const TPhysEinheit& consumption = UnitTransportConsumption();
  for (int nf = 1; nf <= nFuelVehicle; ++nf) {
    if (!FuelInUse(nf)) continue;
    label(Tr("spezifischer Verbrauch"), GetFuelName(nf));
    // The tables are indexed [mode][fuel] from 1, and 0 is the aggregate: [0][nf] is one fuel
    // averaged over the modes, [m][0] one mode over the fuels together, [0][0] both.
    valueCells(true, FSpezVerbrauch[0][Ix(nf)] * consumption.w(),
               [&](int m) { return FSpezVerbrauch[Ix(m)][Ix(nf)] * consumption.w(); }, 9);
    table.Field(consumption.Name(), TQ6Align::xalLeft);
    const TFBrennstoff* liquid = AsLiquidFuel(GetFuel(nf));
    if (!liquid) continue;
    label("", "");
    // The stored consumption goes in without consumption.w(), because LitresPer100Km applies the
    // volume and length factors itself.
    valueCells(true, LitresPer100Km(FSpezVerbrauch[0][Ix(nf)], *liquid),
               [&](int m) { return LitresPer100Km(FSpezVerbrauch[Ix(m)][Ix(nf)], *liquid); }, 9);
    table.Field(UnitLiquidVolume().Name() + "/100 " + UnitLength().Name(), TQ6Align::xalLeft);
  }
  if (fuels) {
    label(Tr("spezifischer Verbrauch"), Tr("alle Treibstoffe"));
    valueCells(true, FSpezVerbrauch[0][0] * consumption.w(),
               [&](int m) { return FSpezVerbrauch[Ix(m)][0] * consumption.w(); }, 9);
    table.Field(consumption.Name(), TQ6Align::xalLeft);
  }

  const TPhysEinheit& power = UnitTransportPower();
  for (int nf = 1; nf <= nFuelVehicle; ++nf) {
    if (!FuelInUse(nf)) continue;
    label(Tr("Fahrleistung"), GetFuelName(nf));
    // GetLeistung() belongs to the whole vehicle, so it fills the first cell only when one fuel is
    // in use; with several, it gets a row of its own further down.
    valueCells(!fuels, GetLeistung() * power.w(), [&](int m) { return FFahrLeistung[Ix(m)][Ix(nf)] * power.w(); },
               9);
    table.Field(power.Name(), TQ6Align::xalLeft);
  }
  if (fuels || modes) {
    // Shares of the total mileage.
    const TEinheit& percent = UnitPercent();
    // Each share is taken of the vehicle's total, not of its own mode or fuel: 5000 out of 20000
    // gives 0.25 before percent.w() is applied.
    const double total = FFahrLeistung[0][0];
    for (int nf = 1; nf <= nFuelVehicle; ++nf) {
      if (!FuelInUse(nf)) continue;
      label(Tr("Fahrleistung"), GetFuelName(nf));
      valueCells(!fuels, GetLeistung() / total * percent.w(),
                 [&](int m) { return FFahrLeistung[Ix(m)][Ix(nf)] / total * percent.w(); }, 5);
      table.Field(percent.Name(), TQ6Align::xalLeft);
    }
  }
  if (fuels) {
    table.NewLine();
    table.Field(Tr("Fahrleistung") + " (" + Tr("alle Treibstoffe") + ")", TQ6Align::xalLeft);
    table.Fields(GetLeistung(), power);
  }
  static const TFixedUnit years("a");
  table.NewLine();
  table.Field(Tr("Lebensdauer"), TQ6Align::xalLeft);
  table.Fields(Lebensdauer(), years, false, 5);
  table.NewLine();
  table.Field(Tr("Flächeninanspruchnahme"), TQ6Align::xalLeft);
  table.Fields(Flaeche(), UnitArea());
  table.NewLine();
  table.Field(Tr("Beschäftigte"), TQ6Align::xalLeft);
  table.Fields(GetEmployees(1), UnitOccupancy());
}

void TVerkehrsmittel::EnumDirectEmissions(TQ6HtmlTable& table) const {
  const TPhysEinheit& perKm = ErzeugnisEFaktor();
  const TPhysEinheit& perService = SpecEFaktor();
  // Every cell of the mode columns: for each fuel on the walk, each mode in use.
  const auto modeCells = [&](auto cell) {
    // Header rows and value rows share this walk, which keeps their columns aligned. With fuels 1
    // and 3 in use and two modes, the order is mode 1 and 2 of fuel 1, then mode 1 and 2 of fuel
    // 3.
    for (int nf = 1; nf <= nFuelVehicle; ++nf)
      if (FuelInUse(nf))
        for (int m = 1; m <= FCountModes; ++m) cell(m, nf);
  };
  const auto fiveEmpty = [&table] {
    table.NewLine();
    // Five cells cover the name, the average and its unit, and the value per service and its unit,
    // so the mode columns start at the sixth.
    for (int k = 0; k < 5; ++k) table.Field("");
  };
  table.NewLine();
  table.Field("");
  table.Field(Tr("Durchschnitt"), TQ6Align::xalRight);
  table.Field(Tr("Einheit"), TQ6Align::xalLeft);
  table.Field("");
  table.Field(Tr("Einheit"), TQ6Align::xalLeft);
  modeCells([&](int m, int) { table.Field(HeaderDrivingMode(m), TQ6Align::xalRight); });
  fiveEmpty();
  modeCells([&](int, int nf) { table.Field(GetFuelName(nf), TQ6Align::xalRight); });
  fiveEmpty();
  modeCells([&](int, int) { table.Field("[" + perKm.Name() + "]", TQ6Align::xalRight); });

  const auto row = [&](int i) {
    const TEI_All ei = static_cast<TEI_All>(i);
    const double factor = GetEF(ei);
    // The average decides: a factor of exactly zero drops the whole row, mode columns included.
    if (factor == 0) return;
    table.NewLine();
    table.Field(GetEmissionName(i), TQ6Align::xalLeft);
    table.Fields(factor, perKm);
    // Dividing by the load turns the per-distance factor into one per service: 150 at a load of
    // 1.5 becomes 100 before units.
    table.Fields(factor / FBeladung, perService);
    // Rows outside these ranges, such as -2, -1 and 35 to 45, end after the first five cells.
    if ((i >= 1 && i <= 9) || (i >= 12 && i <= 34))
      modeCells([&](int m, int nf) { table.Field(GetEFDM(ei, m, nf) * perKm.w(), TQ6Align::xalRight); });
  };
  for (int i : {-2, -1}) row(i);
  for (int i = 1; i <= 9; ++i) row(i);
  // Indices 10 and 11 get no row.
  for (int i = 12; i <= 45; ++i) row(i);
}

void TVerkehrsmittel::EnumMainInput(TQ6HtmlTable& table) const {
  UpdateDM();
  table.NewLine();
  table.Field(Tr("Hauptinput"), TQ6Align::xalLeft, true);
  for (int nf = 1; nf <= nFuelVehicle; ++nf) {
    if (!FuelInUse(nf)) continue;
    table.NewLine();
    ObjectField(table, GetFuel(nf));
    if (const TProzess* supplier = GetFuelSource(nf))
      ObjectField(table, supplier);
    else
      table.Field("Fuelsource", TQ6Align::xalLeft);
    // Row 0 sums the modes, so this is the fuel's share of the total mileage.
    table.Field(FFahrLeistung[0][Ix(nf)] / FFahrLeistung[0][0], UnitPercent());
    // The transport cells come last, so a fuel without a transport process just has a shorter row.
    if (const TProzess* transport = GetFuelTransport(nf)) {
      table.Field("");
      ObjectField(table, transport);
    }
  }
}

void TVerkehrsmittel::EnumCostDetails(TQ6HtmlTable& table) {
  // The base class goes first so that the "=" row with the cost per product unit closes the list.
  TRealProzess::EnumCostDetails(table);
  table.NewLine();
  table.Field("");
  table.Field("");
  table.Field("=", TQ6Align::xalRight);
  table.Fields(GetErzeugnisKosten(), UnitCurrency(), ErzeugnisEinheit());
}

}  // namespace lirvo
