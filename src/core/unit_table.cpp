/*
 * Builds the built-in units from constant definition lists and hands them out by reference through
 * one accessor for each unit. BuildUnitTable places a table in the context; its constructor turns
 * the definitions into objects and reads the saved display choices, so the settings must be loaded
 * before. Until then, and again after FreeUnitTable, the accessors throw. Destroying the table
 * writes changed choices back, which is why the settings must outlive it. References obtained from
 * an accessor end with the table that gave them, so they must not be kept across a rebuild.
 */
#include "core/unit_table.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_constants.h"

namespace lirvo {

namespace {

namespace g = unitguid;

// One unit of a family besides its base. The position in the list counts: the base is entry 1, so
// the first element here becomes entry 2, and both InitialChoice and the translation step rely on
// that numbering.
struct TEntryDef {
  const char* Name;
  // How many of this unit make up one base unit, so it is above 1 for units smaller than the base:
  // with base kg, g has 1000 and t has 0.001.
  double Value;
  TGUID Guid;
  bool Translated = false;  // a German abbreviation other languages write otherwise
};

// A unit without alternatives. Id picks the slot in the table, so the order of the definitions
// does not matter, but two definitions with one Id would leave only the later.
struct TPlainDef {
  TPlainUnit Id;
  const char* Name;
  // Works like Value in an entry: with 100, as for Percent, a stored 0.25 stands for 25 %; with 1
  // the stored number is already the shown one.
  double Factor;
  TGUID Guid;
  bool Translated = false;
};

// A quantity with its base unit and the units the user may choose for display. The trailing
// members have defaults, so a definition spells them out only where it departs from them; to set a
// later one, those before it must be given too.
struct TFamilyDef {
  TUnitFamily Id;
  const char* Key;      // settings key in "units"; frozen to the German text where translated
  const char* Base;     // entry 1, value 1
  TGUID BaseGuid;
  const char* Caption;  // translated; nullptr: none
  int Section;          // page of the display-unit dialog, -1 none
  std::vector<TEntryDef> Entries;
  // With false the saved choice is not read, and the family starts from InitialChoice each time
  // the table is built.
  bool ReadChoice = true;
  // Counts from 1 with the base as 1. The person and goods emission families use 2, so they start
  // with g/P.km and g/t.km and not with their kg bases.
  int InitialChoice = 1;
  bool TranslatedNames = false;  // base and entry names are translated texts
};

// The definitions the factors below are worked out from, in SI units.
constexpr double kJoulePerBtu = 1055.05585262;    // international table BTU
constexpr double kJoulePerKcal = 4186.8;          // international table calorie
// 7000 kcal/kg times 4186.8 J/kcal is 29.3076e6 J/kg; times 1000 kg gives the value for a tonne.
constexpr double kJoulePerTSKE = 29.3076e9;       // 7000 kcal per kg of hard coal equivalent
constexpr double kJoulePerToe = 41.868e9;         // 10 000 kcal per kg of oil equivalent
constexpr double kJoulePerKWh = 3.6e6;
constexpr double kKgPerLb = 0.45359237;
// 907.18474 kg, exact because the pound is defined in kilograms.
constexpr double kKgPerShortTon = 2000 * kKgPerLb;  // the "tn"
constexpr double kMetrePerFoot = 0.3048;
constexpr double kMetrePerYard = 3 * kMetrePerFoot;
constexpr double kMetrePerMile = 5280 * kMetrePerFoot;
// A US gallon is 231 cubic inches and an inch is 0.0254 m, which gives 0.003785411784 m³.
constexpr double kCubicMetrePerUSGallon = 231 * 0.0254 * 0.0254 * 0.0254;
// One horsepower is 550 foot-pounds per second. The pound there is a force, hence the standard
// gravity 9.80665 as a factor; the result is about 745.70 W.
constexpr double kWattPerHP = 550 * kMetrePerFoot * kKgPerLb * 9.80665;  // the mechanical horsepower
constexpr double kJoulePerMJ = 1e6;
constexpr double kJoulePerTJ = 1e12;

// Display units per base unit.
constexpr double kTWh = kJoulePerTJ / (1000 * 1000 * 1000 * kJoulePerKWh);
constexpr double kGWh = kJoulePerTJ / (1000 * 1000 * kJoulePerKWh);
constexpr double kMWh = kJoulePerTJ / (1000 * kJoulePerKWh);
constexpr double kkWh = kJoulePerTJ / kJoulePerKWh;
constexpr double kGJ = 1000;
// About 34.12 tSKE per TJ. Where the unit stands in the denominator, as in kg/tSKE, the family
// list uses the reciprocal, 0.0293.
constexpr double ktSKE = kJoulePerTJ / kJoulePerTSKE;
constexpr double kMBTU = kJoulePerTJ / (1e6 * kJoulePerBtu);  // a million BTU
// About 0.6214. Distances are multiplied by it; rates per distance are divided by it, because a
// mile is longer than a kilometre and takes more: 1 kg/km is 1000 / 0.6214 = 1609 g/mi.
constexpr double kMilesPerKm = 1000 / kMetrePerMile;
// A heat rate is fuel per output: a ratio of 1 is 3600 kJ of fuel per kWh
// of output, in BTU.
constexpr double kBtuPerKWhOfRatio = kJoulePerKWh / kJoulePerBtu;
// Per MJ and kg into per MBTU and short ton, per BTU and pound.
constexpr double kMBTUPerTnOfMJPerKg = kKgPerShortTon * kJoulePerMJ / (1e6 * kJoulePerBtu);
// About 429.9 BTU/lb for 1 MJ/kg. The pound is multiplied in because a pound holds less than a
// kilogram, and so less energy.
constexpr double kBTUPerLbOfMJPerKg = kKgPerLb * kJoulePerMJ / kJoulePerBtu;
constexpr double kTSKEPerTOfMJPerKg = 1000 * kJoulePerMJ / kJoulePerTSKE;
constexpr double kBTUPerMJ = kJoulePerMJ / kJoulePerBtu;
constexpr double kCubicFeetPerCubicMetre = 1 / (kMetrePerFoot * kMetrePerFoot * kMetrePerFoot);
// A normal cubic metre is measured at 0 °C, a standard cubic foot at 60 °F
// (both at 1 atm): the gas of one normal cubic metre fills 288.706 / 273.15
// times its size at 60 °F, 37.326 standard cubic feet.
constexpr double kKelvinAtZeroCelsius = 273.15;
// 28 Fahrenheit degrees above freezing are 28 / 1.8 = 15.56 K, which gives 288.71 K. Gas volumes
// scale with absolute temperature, so the ratio must be taken in kelvin.
constexpr double kKelvinAtSixtyFahrenheit = kKelvinAtZeroCelsius + (60 - 32) / 1.8;
constexpr double kStandardCubicFeetPerNormCubicMetre =
    kCubicFeetPerCubicMetre * kKelvinAtSixtyFahrenheit / kKelvinAtZeroCelsius;

// The list is made on the first call and shared from then on, so it does not depend on the order
// in which globals are set up. Names in N_() are only marked for translation here; the actual text
// is fetched when a unit is made, in the language valid then.
const std::vector<TPlainDef>& PlainDefs() {
  static const std::vector<TPlainDef> defs = {
      {TPlainUnit::MgPerNm3, "mg/Nm³", 1, g::MgPerNm3},
      {TPlainUnit::Percent, "%", 100, g::Percent},
      {TPlainUnit::PercentValue, "%", 1, g::PercentValue},
      {TPlainUnit::VolPercent, "Vol %", 1, g::VolPercent},
      {TPlainUnit::Val, "Val", 1, g::Val},
      {TPlainUnit::Metre, "m", 1, g::Metre},
      {TPlainUnit::Hour, "h", 1, g::Hour},
      {TPlainUnit::Year, "a", 1, g::Year},
      {TPlainUnit::HoursPerYear, "h/a", 1, g::HoursPerYear},
      {TPlainUnit::PercentPer100Km, "%/100 km", 100, g::PercentPer100Km},
      {TPlainUnit::Vehicle, N_("Fahrzeug"), 1, g::Vehicle, true},
      {TPlainUnit::Km, "km", 1, g::Km},
      {TPlainUnit::MioEuro, "Mio. €", 1, g::MioEuro},
  };
  return defs;
}

// Created after the families and the currency.
const TPlainDef kCelsius{TPlainUnit::Celsius, "°C", 1, g::Celsius};

// Each family of the table needs exactly one definition here. An Id without one would leave its
// slot empty, and the loops over Families() use every pointer without a null check.
const std::vector<TFamilyDef>& FamilyDefs() {
  using F = TUnitFamily;
  // Compound factors are put together from the constants above by treating numerator and
  // denominator separately. For lb/MBTU, 1 kg is 2.2046 lb and 1 TJ is 947.8 MBTU, so 1 kg/TJ
  // becomes 2.2046 / 947.8 = 0.002326. When adding an entry, append it at the end: an insertion
  // would shift the numbers of those behind it, which InitialChoice refers to.
  static const std::vector<TFamilyDef> defs = {
      {F::Ratio, "", "[-]", g::RatioBase, nullptr, 2,
       {{"%", 100, g::RatioPercent}, {"BTU/kWh", kBtuPerKWhOfRatio, g::RatioBtuPerKWh}}, true, 3},
      {F::Energy, "energy", "TJ", g::EnergyTJ, N_("Energie"), 0,
       {{"TWh", kTWh, g::EnergyTWh},
        {"GWh", kGWh, g::EnergyGWh},
        {"MWh", kMWh, g::EnergyMWh},
        {"kWh", kkWh, g::EnergyKWh},
        {"PJ", 0.001, g::EnergyPJ},
        {"GJ", kGJ, g::EnergyGJ},
        {"MJ", 1000000, g::EnergyMJ},
        {"kJ", 1000000000, g::EnergyKJ},
        {N_("tSKE"), ktSKE, g::EnergyTSKE, true},
        {"Quads", kMBTU / 1e9, g::EnergyQuads},
        {"MBTU", kMBTU, g::EnergyMBTU},
        {"tOE", kJoulePerTJ / kJoulePerToe, g::EnergyTOE}}},
      // Shares the GUIDs of the energy family: the same units, fewer choices.
      {F::EnergyForCosts, "energy for costs", "TJ", g::EnergyTJ, N_("Energie"), 0,
       {{"MWh", kMWh, g::EnergyMWh},
        {"kWh", kkWh, g::EnergyKWh},
        {"GJ", kGJ, g::EnergyGJ},
        {N_("tSKE"), ktSKE, g::EnergyTSKE, true}}},
      {F::Mass, "mass", "kg", g::MassKg, N_("Masse"), 0,
       {{"g", 1000, g::MassG},
        {"t", 0.001, g::MassT},
        {"kt", 0.000001, g::MassKt},
        {"mio t", 0.000000001, g::MassMioT},
        {"tn", 1 / kKgPerShortTon, g::MassTn},
        {"lb", 1 / kKgPerLb, g::MassLb},
        {"mg", 1000000, g::MassMg},
        {"µg", 1000000000, g::MassUg},
        {"ng", 1e12, g::MassNg}}},
      {F::Area, "area", "m²", g::AreaM2, N_("Fläche"), 0,
       {{"cm²", 10000, g::AreaCm2},
        {"ha", 0.0001, g::AreaHa},
        {"km²", 0.000001, g::AreaKm2},
        {"sqft", 1 / (kMetrePerFoot * kMetrePerFoot), g::AreaSqft},
        {"sqyd", 1 / (kMetrePerYard * kMetrePerYard), g::AreaSqyd},
        {"sqmi", 1 / (kMetrePerMile * kMetrePerMile), g::AreaSqmi},
        {"acre", 1 / (43560 * kMetrePerFoot * kMetrePerFoot), g::AreaAcre}}},
      {F::Length, "length", "km", g::LengthKm, N_("Länge"), 0,
       {{"mi", kMilesPerKm, g::LengthMi},
        {"m", 1000, g::LengthM},
        {"mm", 1000000, g::LengthMm},
        {"ft", 1000 / kMetrePerFoot, g::LengthFt},
        {"yd", 1000 / kMetrePerYard, g::LengthYd}}},
      // Its base is the metre of the length family.
      {F::Width, "width", "m", g::LengthM, N_("Breite"), 0, {}},
      {F::EmissionFactor, "emission factor", "kg/TJ", g::EmissionFactorKgPerTJ, nullptr, 0,
       {{"g/MWh", 3.6, g::EmissionFactorGPerMWh},
        {N_("kg/tSKE"), 1 / ktSKE, g::EmissionFactorKgPerTSKE, true},
        {"lb/MBTU", 1 / kKgPerLb / kMBTU, g::EmissionFactorLbPerMBTU}}},
      {F::MassFactor, "mass factor", "kg/kg", g::MassFactorKgPerKg, nullptr, 0,
       {{"kg/t", 1000, g::MassFactorKgPerT},
        {"g/kg", 1000, g::MassFactorGPerKg},
        {"g/t", 1000000, g::MassFactorGPerT},
        {"lb/tn", kKgPerShortTon / kKgPerLb, g::MassFactorLbPerTn}}},
      {F::EnergyMassFactor, "energy mass factor", "MJ/kg", g::EnergyMassFactorMJPerKg, nullptr, -1,
       {{"MWh/t", 0.2777777777777778, g::EnergyMassFactorMWhPerT},
        {N_("tSKE/t"), kTSKEPerTOfMJPerKg, g::EnergyMassFactorTSKEPerT, true},
        {"MBTU/tn", kMBTUPerTnOfMJPerKg, g::EnergyMassFactorMBTUPerTn},
        {"BTU/lb", kBTUPerLbOfMJPerKg, g::EnergyMassFactorBTUPerLb}}},
      {F::Power, "power", "MW", g::PowerMW, nullptr, 1,
       {{"kW", 1000, g::PowerKW},
        {"MJ/s", 1, g::PowerMJPerS},
        {"MBTU/h", 3.6e9 / (1e6 * kJoulePerBtu), g::PowerMBTUPerH},
        {"HP", 1e6 / kWattPerHP, g::PowerHP},
        {"kcal/h", 3.6e9 / kJoulePerKcal, g::PowerKcalPerH}}},
      // Shares the GUIDs of the power family.
      {F::PowerForCosts, "power for costs", "MW", g::PowerMW, nullptr, 1, {{"kW", 1000, g::PowerKW}}},
      {F::MassPower, "mass power", "t/h", g::MassPowerTPerH, nullptr, 1,
       {{"kt/h", 0.001, g::MassPowerKtPerH}, {"t/a", 8760, g::MassPowerTPerA}}},
      {F::TransportPower, "transport power", "km/a", g::TransportPowerKmPerA, nullptr, 1,
       {{"mi/a", kMilesPerKm, g::TransportPowerMiPerA}, {"Mio.km/a", 0.000001, g::TransportPowerMioKmPerA}}},
      {F::HeatingValueSolidFuel, "heating value solid fuel", "MJ/kg", g::HeatingValueSolidMJPerKg, nullptr, 1,
       {{"kWh/kg", 0.2777777777777778, g::HeatingValueSolidKWhPerKg},
        {"MWh/t", 0.2777777777777778, g::HeatingValueSolidMWhPerT},
        {N_("tSKE/t"), kTSKEPerTOfMJPerKg, g::HeatingValueSolidTSKEPerT, true},
        {"MBTU/tn", kMBTUPerTnOfMJPerKg, g::HeatingValueSolidMBTUPerTn},
        {"BTU/lb", kBTUPerLbOfMJPerKg, g::HeatingValueSolidBTUPerLb}}},
      {F::HeatingValueGases, "heating value gases", "MJ/Nm³", g::HeatingValueGasesMJPerNm3, nullptr, 1,
       {{"kWh/Nm³", 0.2777777777777778, g::HeatingValueGasesKWhPerNm3},
        {"BTU/scfd", kBTUPerMJ / kStandardCubicFeetPerNormCubicMetre, g::HeatingValueGasesBTUPerScfd}}},
      {F::TransportConsumptionPerT, "transport consumption per t", "MJ/t.km", g::TransportConsumptionPerTMJPerTKm,
       nullptr, 2,
       {{"Wh/t.km", 277.77777777777777, g::TransportConsumptionPerTWhPerTKm},
        {"BTU/tn.mi", kBTUPerMJ * kKgPerShortTon / 1000 / kMilesPerKm, g::TransportConsumptionPerTBTUPerTnMi},
        {"Wh/t.mi", 1e6 / 3600 / kMilesPerKm, g::TransportConsumptionPerTWhPerTMi}}},
      {F::TransportConsumption, "transport consumption", "MJ/km", g::TransportConsumptionMJPerKm, nullptr, 2,
       {{"kWh/km", 0.2777777777777778, g::TransportConsumptionKWhPerKm},
        {"Wh/km", 277.77777777777777, g::TransportConsumptionWhPerKm},
        {"BTU/mi", kBTUPerMJ / kMilesPerKm, g::TransportConsumptionBTUPerMi},
        {"kWh/mi", 1 / 3.6 / kMilesPerKm, g::TransportConsumptionKWhPerMi}}},
      {F::TransportEmission, "transport emission", "kg/km", g::TransportEmissionKgPerKm, nullptr, 2,
       {{"g/km", 1000, g::TransportEmissionGPerKm},
        {"g/mi", 1000 / kMilesPerKm, g::TransportEmissionGPerMi},
        {"lb/mi", 1 / kKgPerLb / kMilesPerKm, g::TransportEmissionLbPerMi}}},
      {F::TransportEmissionPerson, "transport emission person", "kg/Pkm", g::TransportEmissionPersonKgPerPkm, nullptr,
       -1,
       {{"g/P.km", 1000, g::TransportEmissionPersonGPerPKm}, {"g/P.mi", 1000 / kMilesPerKm, g::TransportEmissionPersonGPerPMi}},
       true, 2},
      {F::TransportEmissionGoods, "transport emission goods", "kg/tkm", g::TransportEmissionGoodsKgPerTkm, nullptr, -1,
       {{"g/t.km", 1000, g::TransportEmissionGoodsGPerTKm}, {"g/t.mi", 1000 / kMilesPerKm, g::TransportEmissionGoodsGPerTMi}},
       true, 2},
      // The tonne and the kilogram of the mass family, the other way round.
      {F::Tonnage, "Tonnage", "t", g::MassT, nullptr, -1, {{"kg", 1000, g::MassKg}}, false},
      {F::Occupancy, "Besetzung", N_("Personen"), g::OccupancyPersons, nullptr, -1, {}, false, 1, true},
      {F::Employment, "Beschäftigung", N_("Personenjahre"), g::EmploymentPersonYears, nullptr, -1,
       {{N_("Personenminuten"), 105600, g::EmploymentPersonMinutes}}, true, 1, true},
      {F::SpecificFlueGas, "specific flue gas", "Nm³/MJ", g::SpecificFlueGasNm3PerMJ, nullptr, 2,
       {{"Nm³/kWh", 3.6, g::SpecificFlueGasNm3PerKWh}, {"scfd/BTU", kStandardCubicFeetPerNormCubicMetre / kBTUPerMJ,
         g::SpecificFlueGasScfdPerBTU}}},
      {F::Volume, "volume", "Nm³", g::VolumeNm3, nullptr, -1,
       {{"l", 1000, g::VolumeL}, {"US-gal", 1 / kCubicMetrePerUSGallon, g::VolumeUSGal}}},
      {F::VolumeFlow, "volume flow", "Nm³/h", g::VolumeFlowNm3PerH, nullptr, -1,
       {{"1000 Nm³/h", 0.001, g::VolumeFlowKNm3PerH}}},
      {F::LiquidVolume, "liquid volume", "l", g::LiquidVolumeL, nullptr, -1,
       {{"US-gal", 0.001 / kCubicMetrePerUSGallon, g::LiquidVolumeUSGal}}},
      {F::AmbientConcentration, "ambient concentration", "µg/m³", g::AmbientConcentrationUgPerM3, nullptr, -1, {},
       false},
      {F::EmissionRate, "emission rate", "kg/h", g::EmissionRateKgPerH, nullptr, -1, {}, false},
      // The key is spelled so in every settings file.
      {F::PersonTransport, "person tansport", "P.km", g::PersonTransportPKm, nullptr, -1,
       {{"Mio P.km", 0.000001, g::PersonTransportMioPKm},
        {"P.mi", kMilesPerKm, g::PersonTransportPMi},
        {"Mio P.mi", kMilesPerKm / 1e6, g::PersonTransportMioPMi}}},
      {F::GoodsTransport, "goods transport", "tkm", g::GoodsTransportTKm, nullptr, -1,
       {{"Mio. t.km", 0.000001, g::GoodsTransportMioTKm},
        {"t.mi", kMilesPerKm, g::GoodsTransportTMi},
        {"Mio. t.mi", kMilesPerKm / 1e6, g::GoodsTransportMioTMi}}},
      {F::Density, "density", "kg/l", g::DensityKgPerL, nullptr, -1, {}, false},
  };
  return defs;
}

// Units per euro of the built-in currencies, after the base "€".
const std::vector<TUnitNode>& CurrencyDefs() {
  // A rate says how much of the currency one euro buys, so it can be below 1: 100 euros are
  // 195.583 DEM but only 78.7564 IEP. Turning an amount into euros is a division by the rate.
  static const std::vector<TUnitNode> defs = {
      {"DEM", 1.95583, g::CurrencyDEM}, {"FRF", 6.55957, g::CurrencyFRF},   {"ATS", 13.7603, g::CurrencyATS},
      {"ITL", 1936.27, g::CurrencyITL}, {"NLG", 2.20371, g::CurrencyNLG},   {"BEF", 40.3399, g::CurrencyBEF},
      {"LUF", 40.3399, g::CurrencyLUF}, {"ESP", 166.386, g::CurrencyESP},   {"PTE", 200.482, g::CurrencyPTE},
      {"IEP", 0.787564, g::CurrencyIEP}, {"FIM", 5.94573, g::CurrencyFIM},  {"GRD", 340.75, g::CurrencyGRD},
      {"EEK", 15.6466, g::CurrencyEEK}, {"MTL", 0.4293, g::CurrencyMTL},    {"SIT", 239.64, g::CurrencySIT},
      {"SKK", 30.126, g::CurrencySKK},  {"CYP", 0.585274, g::CurrencyCYP},  {"€cent", 100, g::CurrencyEURCent},
  };
  return defs;
}

// Translation is looked up only for names marked as translated, so a symbol such as "m" or "h"
// does not go through the catalogue and cannot be changed by an entry there.
[[nodiscard]] std::unique_ptr<TEinheit> MakePlain(const TPlainDef& d) {
  return std::make_unique<TEinheit>(d.Translated ? Tr(d.Name) : std::string(d.Name), d.Factor, d.Guid);
}

// Makes a family in a fixed order: entries first, then translated names, then the initial choice,
// and the saved choice last. The later steps refer to entries by number, so the entries must exist
// before them.
[[nodiscard]] std::unique_ptr<TPhysEinheit> MakeFamily(const TFamilyDef& d) {
  auto f = std::make_unique<TPhysEinheit>(d.Base, d.Key, d.Section, d.BaseGuid,
                                          d.Caption ? Tr(d.Caption) : std::string());
  // Adds the untranslated names, also for entries that are translated later. The order of the list
  // settles the entry numbers.
  for (const auto& e : d.Entries) f->AddEntry(e.Name, e.Value, e.Guid);
  // The base is entry 1 already, having been passed to the constructor. It is translated only in
  // the families whose names are words, such as "Personen".
  if (d.TranslatedNames) f->TranslateEntry(1, d.Base);
  // The list counts from 0 and the entries from 1 with the base in front, hence the + 2. In the
  // energy family tSKE has index 8 and is entry 10.
  for (std::size_t i = 0; i < d.Entries.size(); ++i)
    if (d.TranslatedNames || d.Entries[i].Translated) f->TranslateEntry(static_cast<int>(i) + 2, d.Entries[i].Name);
  // Must come before LoadSettings: the other way round, the built-in start value would overwrite
  // the choice that was just read.
  f->SetInitialChoice(d.InitialChoice);
  if (d.ReadChoice) f->LoadSettings();
  return f;
}

/// The context's unit table: none until BuildUnitTable, so that a use before
/// the settings are read is caught rather than served with defaults. Freed
/// with the context (before its settings), writing the changed choices.
struct TUnitTablePart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Core;
  // Let go of first, as FreeUnitTable does: while the table saves its
  // choices, the accessors no longer hand out its units.
  ~TUnitTablePart() override { Table.reset(); }
  // Null before the first build and after a release. A reset of a unique_ptr clears the pointer
  // before it deletes the object, so while the table's destructor runs, Built() already reports
  // none.
  std::unique_ptr<TUnitTable> Table;
};

// Uses FindPart, which can answer null, so that merely asking does not bring a part into being. A
// missing part and a part without a table come out the same.
TUnitTable* Built() {
  const TUnitTablePart* part = Q6().FindPart<TUnitTablePart>();
  return part ? part->Table.get() : nullptr;
}

// The common way in for the accessors. The name passed in serves only the error text, so the
// message shows which unit was asked for too early.
TUnitTable& Current(const char* accessor) {
  TUnitTable* table = Built();
  if (!table) throw EQ6InternalError(std::string(accessor) + ": the unit table is not built");
  return *table;
}

}  // namespace

// ---------------------------------------------------------------------------
// TUnitTable

TUnitTable::TUnitTable() {
  // Objects are stored by Id and not by position, so the definition lists may be sorted freely.
  for (const auto& d : PlainDefs()) FPlain[static_cast<std::size_t>(d.Id)] = MakePlain(d);
  // MakeFamily reads the saved choices, so this is the point at which the settings must be
  // available.
  for (const auto& d : FamilyDefs()) FFamilies[static_cast<std::size_t>(d.Id)] = MakeFamily(d);
  // The currency has a type of its own and therefore its own member instead of a slot in
  // FFamilies. Loops that should include it must go through Families().
  FCurrency = std::make_unique<TWaehrung>(g::CurrencyEUR, CurrencyDefs());
  FPlain[static_cast<std::size_t>(kCelsius.Id)] = MakePlain(kCelsius);
}

TUnitTable::~TUnitTable() {
  // Saved here, while every family is whole, rather than piecemeal while freeing.
  for (TPhysEinheit* f : Families()) {
    // The try is inside the loop so that one family that fails to save does not cost the others
    // their choices. An exception must not leave the destructor either, since that would end the
    // program.
    try {
      f->SaveIfChanged();
    } catch (const std::exception& e) {
      ShowIgnoredException("FreeUnitTable", e);
    }
  }
}

// Searches by settings key, comparing exactly, and returns the first match in the order of
// Families(), the currency last. The result still belongs to the table.
TPhysEinheit* TUnitTable::FindFamily(const std::string& iniBez) const {
  for (TPhysEinheit* f : Families())
    if (f->IniBez() == iniBez) return f;
  // An unknown key is an ordinary outcome here, unlike an accessor call without a table; callers
  // have to check for null.
  return nullptr;
}

// Puts together a new list at each call: the families in the order of their Ids, then the
// currency. The pointers are only lent and become invalid when the table is freed.
std::vector<TPhysEinheit*> TUnitTable::Families() const {
  std::vector<TPhysEinheit*> out;
  for (const auto& f : FFamilies) out.push_back(f.get());
  out.push_back(FCurrency.get());
  return out;
}

// Saves without ending the table. Unlike in the destructor, an exception reaches the caller, and
// the families after the failing one are then not saved.
void TUnitTable::SaveChangedChoices() {
  for (TPhysEinheit* f : Families()) f->SaveIfChanged();
}

// Changes the texts in the existing objects instead of making new ones, so references to units
// held elsewhere remain valid and the display choices are kept.
void TUnitTable::RetranslateNames() {
  // Celsius is missing from this list, which does no harm because "°C" has no translated name.
  for (const auto& d : PlainDefs())
    if (d.Translated) Plain(d.Id).Rename(Tr(d.Name));
  for (const auto& d : FamilyDefs()) {
    TPhysEinheit& family = Family(d.Id);
    // Units derived from a renamed one follow as after a change of choice.
    if (family.Retranslate(d.Caption ? d.Caption : "")) Q6().UI().UnitChanged(family);
  }
  // The currency is not in FamilyDefs, so it needs its own call. As above, the interface is told
  // only if Retranslate reports a change.
  if (FCurrency->Retranslate(kCurrencyCaption)) Q6().UI().UnitChanged(*FCurrency);
}

// ---------------------------------------------------------------------------
// The context's table

void BuildUnitTable() {
  // The old table goes first, so its destructor writes changed choices before the new table reads
  // the settings. Without this line the new table would be built from the older settings, and the
  // old one would save only afterwards.
  FreeUnitTable();
  // If the constructor throws, Table stays null because it was released above; the accessors then
  // report a missing table instead of working with a half-built one.
  Q6().Part<TUnitTablePart>().Table = std::make_unique<TUnitTable>();
}

// May be called without a table or twice in a row; there is then nothing to do. After it,
// references to units obtained earlier must no longer be used.
void FreeUnitTable() {
  if (TUnitTablePart* part = Q6().FindPart<TUnitTablePart>()) part->Table.reset();
}

// Lets code ask first where a missing table is an expected state, since UnitTable() and the
// accessors throw in that case.
bool UnitTableBuilt() { return Built() != nullptr; }

TUnitTable& UnitTable() { return Current("UnitTable"); }

// Does nothing without a table: a table built later takes its texts in the language valid at that
// time anyway.
void RetranslateUnitNames() {
  if (TUnitTable* table = Built()) table->RetranslateNames();
}

// ---------------------------------------------------------------------------
// Accessors

#define LIRVO_PLAIN_UNIT(fn, id) \
  TEinheit& fn() { return Current(#fn).Plain(TPlainUnit::id); }
// #fn turns the function's name into text, so a call of UnitEnergy() that comes too early reads
// "UnitEnergy: the unit table is not built". The macros thus keep name and message in step.
#define LIRVO_UNIT_FAMILY(fn, id) \
  TPhysEinheit& fn() { return Current(#fn).Family(TUnitFamily::id); }

// Each accessor looks up the current table at every call and remembers nothing, so a call after a
// rebuild gives the new object. A new Id needs its line here as well as its definition above.
LIRVO_PLAIN_UNIT(UnitMgPerNm3, MgPerNm3)
LIRVO_PLAIN_UNIT(UnitPercent, Percent)
LIRVO_PLAIN_UNIT(UnitPercentValue, PercentValue)
LIRVO_PLAIN_UNIT(UnitVolPercent, VolPercent)
LIRVO_PLAIN_UNIT(UnitVal, Val)
LIRVO_PLAIN_UNIT(UnitMetre, Metre)
LIRVO_PLAIN_UNIT(UnitHour, Hour)
LIRVO_PLAIN_UNIT(UnitYear, Year)
LIRVO_PLAIN_UNIT(UnitHoursPerYear, HoursPerYear)
LIRVO_PLAIN_UNIT(UnitPercentPer100Km, PercentPer100Km)
LIRVO_PLAIN_UNIT(UnitVehicle, Vehicle)
LIRVO_PLAIN_UNIT(UnitKm, Km)
LIRVO_PLAIN_UNIT(UnitMioEuro, MioEuro)
LIRVO_PLAIN_UNIT(UnitCelsius, Celsius)

LIRVO_UNIT_FAMILY(UnitRatio, Ratio)
LIRVO_UNIT_FAMILY(UnitEnergy, Energy)
LIRVO_UNIT_FAMILY(UnitEnergyForCosts, EnergyForCosts)
LIRVO_UNIT_FAMILY(UnitMass, Mass)
LIRVO_UNIT_FAMILY(UnitArea, Area)
LIRVO_UNIT_FAMILY(UnitLength, Length)
LIRVO_UNIT_FAMILY(UnitWidth, Width)
LIRVO_UNIT_FAMILY(UnitEmissionFactor, EmissionFactor)
LIRVO_UNIT_FAMILY(UnitMassFactor, MassFactor)
LIRVO_UNIT_FAMILY(UnitEnergyMassFactor, EnergyMassFactor)
LIRVO_UNIT_FAMILY(UnitPower, Power)
LIRVO_UNIT_FAMILY(UnitPowerForCosts, PowerForCosts)
LIRVO_UNIT_FAMILY(UnitMassPower, MassPower)
LIRVO_UNIT_FAMILY(UnitTransportPower, TransportPower)
LIRVO_UNIT_FAMILY(UnitHeatingValueSolidFuel, HeatingValueSolidFuel)
LIRVO_UNIT_FAMILY(UnitHeatingValueGases, HeatingValueGases)
LIRVO_UNIT_FAMILY(UnitTransportConsumptionPerT, TransportConsumptionPerT)
LIRVO_UNIT_FAMILY(UnitTransportConsumption, TransportConsumption)
LIRVO_UNIT_FAMILY(UnitTransportEmission, TransportEmission)
LIRVO_UNIT_FAMILY(UnitTransportEmissionPerson, TransportEmissionPerson)
LIRVO_UNIT_FAMILY(UnitTransportEmissionGoods, TransportEmissionGoods)
LIRVO_UNIT_FAMILY(UnitTonnage, Tonnage)
LIRVO_UNIT_FAMILY(UnitOccupancy, Occupancy)
LIRVO_UNIT_FAMILY(UnitEmployment, Employment)
LIRVO_UNIT_FAMILY(UnitSpecificFlueGas, SpecificFlueGas)
LIRVO_UNIT_FAMILY(UnitVolume, Volume)
LIRVO_UNIT_FAMILY(UnitVolumeFlow, VolumeFlow)
LIRVO_UNIT_FAMILY(UnitLiquidVolume, LiquidVolume)
LIRVO_UNIT_FAMILY(UnitAmbientConcentration, AmbientConcentration)
LIRVO_UNIT_FAMILY(UnitEmissionRate, EmissionRate)
LIRVO_UNIT_FAMILY(UnitPersonTransport, PersonTransport)
LIRVO_UNIT_FAMILY(UnitGoodsTransport, GoodsTransport)
LIRVO_UNIT_FAMILY(UnitDensity, Density)

#undef LIRVO_PLAIN_UNIT
#undef LIRVO_UNIT_FAMILY

TWaehrung& UnitCurrency() { return Current("UnitCurrency").Currency(); }

}  // namespace lirvo
