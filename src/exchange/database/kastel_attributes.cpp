/*
 * Collects the descriptive rows of one process as texts or as numbers with a unit.
 * KastelAttributes tests the concrete type and hands the process to the matching group functions,
 * which append to one shared list; the order of their calls is the order of the rows. The list
 * itself drops empty texts and zeros, so the group functions pass on what they read without
 * checking it first.
 */
#include "exchange/database/kastel_attributes.h"

#include "core/enum_texts.h"
#include "core/lirvo_object.h"
#include "core/number_format.h"
#include "core/reference_years.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "processes/conversion.h"
#include "processes/process.h"
#include "processes/real_process.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
#include "refdata/solid_liquid_fuels.h"

namespace lirvo {
namespace {

// A row made here fills either Attribute or the pair Value and Unit, not both; the exporter relies
// on this to know which columns to leave empty.
class TAttributeList {
 public:
  void Text(std::string name, const std::string& text) {
    if (text.empty()) return;
    FItems.push_back({std::move(name), text, std::nullopt, std::nullopt});
  }
  void Value(std::string name, const std::string& unit, double x) {
    // The comparison is exact, so a tiny number such as 1e-20 is still listed, and NaN passes
    // because it compares unequal to 0.
    if (x == 0) return;
    FItems.push_back({std::move(name), std::nullopt, FloatToFixedWidth(12, 8, false, x), unit});
  }
  /// `x` in base units shown in the display unit of its family.
  void Unit(std::string name, const TSimpleUnit& unit, double x) { Value(std::move(name), unit.Name(), x * unit.w()); }
  // Moves the rows out, so it is to be called once, after the last row was added.
  std::vector<TKastelAttribute> Take() { return std::move(FItems); }

 private:
  std::vector<TKastelAttribute> FItems;
};

// A null object and an object without category both give the empty text, which Text then drops.
std::string CategoryName(const TLirvoObject* object) {
  const TLirvoObject* category = object ? object->GetCategory() : nullptr;
  return category ? category->GetName() : std::string{};
}

void RealProcessAttributes(TRealProzess& process, TAttributeList& list) {
  if (const TLirvoObject* input = process.GetInputProduct()) list.Text("Brenn-/Einsatzstoff", CategoryName(input));
  const TLirvoObject* output = process.GetErzeugnis();
  // The process's own output name stands in only when there is no output product. A product
  // without category gives an empty text and thus no row.
  list.Text("Produkt", output ? CategoryName(output) : process.ErzeugnisName());
  list.Text("Jahr", TimeRefToStr(process.GetTimeRef()));
  list.Unit(Tr("Leistung"), process.LeistungEinheit(), process.GetLeistung());
  list.Value(Tr("Auslastung"), "h/a", process.Benutzung());
  list.Value(Tr("Lebensdauer"), "a", process.Lebensdauer());
  // The area is multiplied by the scaling value here, while VehicleAttributes passes a vehicle's
  // area unscaled.
  list.Unit(Tr("Flächeninanspruchnahme"), UnitArea(), process.ScalingValue() * process.Flaeche());
  if (process.HasCredit() && process.GetAllocation() != TAllocation::allocNone)
    list.Text(Tr("Verwendete Allokation"), AllocationDescription(process.GetAllocation()));
}

void TransportAttributes(TTransport& transport, TAttributeList& list) {
  list.Unit(Tr("Länge"), UnitLength(), transport.Entfernung());
  list.Unit(Tr("Verlust"), UnitPercentPer100Km(), transport.Verlust());
}

/// What a vehicle's first fuel is, in the words of the outside database.
std::string DriveText(const TVerkehrsmittel& vehicle) {
  const TLirvoObject* fuel = vehicle.GetFuel(1);
  const std::string name = fuel ? fuel->GetName() : std::string{};
  // The search is for a part of the name, and "Benzin" is tried first, so a name holding both
  // words gives "Benzin". Without a first fuel the name is empty and the row is dropped.
  if (name.find("Benzin") != std::string::npos) return "Benzin";
  if (name.find("Diesel") != std::string::npos) return "Diesel";
  return name;
}

/// Whether one of the vehicle's fuels is a liquid.
bool BurnsLiquid(const TVerkehrsmittel& vehicle) {
  // Fuel slots count from 1 up to and including nFuelVehicle; the cast gives null for an empty
  // slot, which is then passed over.
  for (int nf = 1; nf <= nFuelVehicle; ++nf)
    if (const auto* fuel = dynamic_cast<const TFBrennstoff*>(vehicle.GetFuel(nf)); fuel && fuel->IsLiquid())
      return true;
  return false;
}

void VehicleAttributes(TVerkehrsmittel& vehicle, TAttributeList& list) {
  list.Unit(Tr("spezifischer Verbrauch"), UnitTransportConsumption(), vehicle.GetSpezVerbrauch(0, 0));
  // The consumption once more in litres per 100 km, by the first fuel's heating
  // value and density; a fuel without either has no volume to give.
  const auto* first = dynamic_cast<const TFBrennstoff*>(vehicle.GetFuel(1));
  if (first && BurnsLiquid(vehicle) && first->GetHu() > 0 && first->Density() > 0)
    list.Value(Tr("spezifischer Verbrauch"), UnitLiquidVolume().Name() + "/100 " + UnitLength().Name(),
               LitresPer100Km(vehicle.GetSpezVerbrauch(0, 0), *first));
  list.Unit(Tr("Fahrleistung"), UnitTransportPower(), vehicle.GetLeistung());
  list.Value(Tr("Lebensdauer"), "a", vehicle.Lebensdauer());
  list.Unit(Tr("Flächeninanspruchnahme"), UnitArea(), vehicle.Flaeche());
  list.Text("Kraftstoff/Antrieb", DriveText(vehicle));
  if (vehicle.CountModes() > 1) list.Text("Straßenkategorie", "Durchschnittswert");
  // Persons are a plain count, whereas a freight load is converted to the display unit. A vehicle
  // of neither kind gets no load row.
  if (dynamic_cast<const TPersonenVerkehr*>(&vehicle))
    list.Value(Tr("Besetzungsgrad"), "Personen", vehicle.GetBeladung());
  else if (dynamic_cast<const TGueterVerkehr*>(&vehicle))
    list.Unit(Tr("Tonnage"), UnitTonnage(), vehicle.GetBeladung());
}

}  // namespace

std::vector<TKastelAttribute> KastelAttributes(TProzess& process) {
  TAttributeList list;
  // The special kinds must be tested before TRealProzess, because the first match ends the chain
  // and keeps a vehicle from getting the plant rows.
  if (auto* vehicle = dynamic_cast<TVerkehrsmittel*>(&process)) {
    VehicleAttributes(*vehicle, list);
  } else if (auto* carrier = dynamic_cast<TMatTransport*>(&process)) {
    // A material transport names its vehicle instead of the plant's figures.
    TransportAttributes(*carrier, list);
    if (const TProzess* motor = carrier->GetMotor()) list.Text(Tr("Transportsystem"), motor->GetName());
  } else if (auto* real = dynamic_cast<TRealProzess*>(&process)) {
    RealProcessAttributes(*real, list);
    // Material transports were handled above, so only the other transports get here; they have the
    // plant rows and the two transport rows.
    if (auto* transport = dynamic_cast<TTransport*>(real)) TransportAttributes(*transport, list);
    if (auto* conversion = dynamic_cast<TUmwandlung*>(real)) {
      list.Unit(Tr("Nutzungsgrad"), UnitPercent(), conversion->GetNetEta());
      list.Unit(Tr("gesicherte Leistung"), UnitPercent(), conversion->FirmShare());
    }
  }
  return list.Take();
}

}  // namespace lirvo
