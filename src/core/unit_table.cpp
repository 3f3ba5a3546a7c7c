#include "core/unit_table.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_constants.h"

namespace lirvo {

namespace {

namespace g = unitguid;

struct TEntryDef {
  const char* Name;
  double Value;
  TGUID Guid;
  bool Translated = false;  // a German abbreviation other languages write otherwise
};

struct TPlainDef {
  TPlainUnit Id;
  const char* Name;
  double Factor;
  TGUID Guid;
  bool Translated = false;
};

struct TFamilyDef {
  TUnitFamily Id;
  const char* Key;      // settings key in "units"; frozen to the German text where translated
  const char* Base;     // entry 1, value 1
  TGUID BaseGuid;
  const char* Caption;  // translated; nullptr: none
  int Section;          // page of the display-unit dialog, -1 none
  std::vector<TEntryDef> Entries;
  bool ReadChoice = true;
  int InitialChoice = 1;
  bool TranslatedNames = false;  // base and entry names are translated texts
};

// Display units per base unit, as the program has always used them.
constexpr double kTWh = 0.0002777777777777778;
constexpr double kGWh = 0.2777777777777778;
constexpr double kMWh = 277.77777777777777;
constexpr double kkWh = 277777.77777777775;
constexpr double kGJ = 1000;
constexpr double ktSKE = 34.12037668895864;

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

const std::vector<TFamilyDef>& FamilyDefs() {
  using F = TUnitFamily;
  static const std::vector<TFamilyDef> defs = {
      {F::Ratio, "", "[-]", g::RatioBase, nullptr, 2,
       {{"%", 100, g::RatioPercent}, {"BTU/kWh", 3798.20106, g::RatioBtuPerKWh}}, true, 3},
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
        {"Quads", 9.477774618519571e-7, g::EnergyQuads},
        {"MBTU", 947.7774618519571, g::EnergyMBTU},
        {"tOE", 23.884589662749594, g::EnergyTOE}}},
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
        {"tn", 0.0011022927689594356, g::MassTn},
        {"lb", 2.2045855379188715, g::MassLb},
        {"mg", 1000000, g::MassMg},
        {"µg", 1000000000, g::MassUg},
        {"ng", 1e12, g::MassNg}}},
      {F::Area, "area", "m²", g::AreaM2, N_("Fläche"), 0,
       {{"cm²", 10000, g::AreaCm2},
        {"ha", 0.0001, g::AreaHa},
        {"km²", 0.000001, g::AreaKm2},
        {"sqft", 10.763910416709722, g::AreaSqft},
        {"sqyd", 1.1959900463010802, g::AreaSqyd},
        {"sqmi", 3.860992796054429e-7, g::AreaSqmi},
        {"acre", 0.00024709661477637757, g::AreaAcre}}},
      {F::Length, "length", "km", g::LengthKm, N_("Länge"), 0,
       {{"mi", 0.6213688756330196, g::LengthMi},
        {"m", 1000, g::LengthM},
        {"mm", 1000000, g::LengthMm},
        {"ft", 3280.839895013123, g::LengthFt},
        {"yd", 1093.6132983377079, g::LengthYd}}},
      // Its base is the metre of the length family.
      {F::Width, "width", "m", g::LengthM, N_("Breite"), 0, {}},
      {F::EmissionFactor, "emission factor", "kg/TJ", g::EmissionFactorKgPerTJ, nullptr, 0,
       {{"g/MWh", 3.6, g::EmissionFactorGPerMWh},
        {N_("kg/tSKE"), 0.029308, g::EmissionFactorKgPerTSKE, true},
        {"lb/MBTU", 0.002326058201058201, g::EmissionFactorLbPerMBTU}}},
      {F::MassFactor, "mass factor", "kg/kg", g::MassFactorKgPerKg, nullptr, 0,
       {{"kg/t", 1000, g::MassFactorKgPerT},
        {"g/kg", 1000, g::MassFactorGPerKg},
        {"g/t", 1000000, g::MassFactorGPerT},
        {"lb/tn", 2000, g::MassFactorLbPerTn}}},
      {F::EnergyMassFactor, "energy mass factor", "MJ/kg", g::EnergyMassFactorMJPerKg, nullptr, -1,
       {{"MWh/t", 0.2777777777777778, g::EnergyMassFactorMWhPerT},
        {N_("tSKE/t"), 0.03412037668895865, g::EnergyMassFactorTSKEPerT, true},
        {"MBTU/tn", 0.8598237133920955, g::EnergyMassFactorMBTUPerTn},
        {"BTU/lb", 429.9526066350711, g::EnergyMassFactorBTUPerLb}}},
      {F::Power, "power", "MW", g::PowerMW, nullptr, 1,
       {{"kW", 1000, g::PowerKW},
        {"MJ/s", 1, g::PowerMJPerS},
        {"MBTU/h", 3.412, g::PowerMBTUPerH},
        {"HP", 1341, g::PowerHP},
        {"kcal/h", 859845.2278589854, g::PowerKcalPerH}}},
      // Shares the GUIDs of the power family.
      {F::PowerForCosts, "power for costs", "MW", g::PowerMW, nullptr, 1, {{"kW", 1000, g::PowerKW}}},
      {F::MassPower, "mass power", "t/h", g::MassPowerTPerH, nullptr, 1,
       {{"kt/h", 0.001, g::MassPowerKtPerH}, {"t/a", 8760, g::MassPowerTPerA}}},
      {F::TransportPower, "transport power", "km/a", g::TransportPowerKmPerA, nullptr, 1,
       {{"mi/a", 0.6213688756330196, g::TransportPowerMiPerA}, {"Mio.km/a", 0.000001, g::TransportPowerMioKmPerA}}},
      {F::HeatingValueSolidFuel, "heating value solid fuel", "MJ/kg", g::HeatingValueSolidMJPerKg, nullptr, 1,
       {{"kWh/kg", 0.2777777777777778, g::HeatingValueSolidKWhPerKg},
        {"MWh/t", 0.2777777777777778, g::HeatingValueSolidMWhPerT},
        {N_("tSKE/t"), 0.03412037668895865, g::HeatingValueSolidTSKEPerT, true},
        {"MBTU/tn", 0.8598237133920955, g::HeatingValueSolidMBTUPerTn},
        {"BTU/lb", 429.9526066350711, g::HeatingValueSolidBTUPerLb}}},
      {F::HeatingValueGases, "heating value gases", "MJ/Nm³", g::HeatingValueGasesMJPerNm3, nullptr, 1,
       {{"kWh/Nm³", 0.2777777777777778, g::HeatingValueGasesKWhPerNm3},
        {"BTU/scfd", 26.838068990617003, g::HeatingValueGasesBTUPerScfd}}},
      {F::TransportConsumptionPerT, "transport consumption per t", "MJ/t.km", g::TransportConsumptionPerTMJPerTKm,
       nullptr, 2,
       {{"Wh/t.km", 277.77777777777777, g::TransportConsumptionPerTWhPerTKm},
        {"BTU/tn.mi", 1383.4563548478818, g::TransportConsumptionPerTBTUPerTnMi},
        {"Wh/t.mi", 447.03333333333336, g::TransportConsumptionPerTWhPerTMi}}},
      {F::TransportConsumption, "transport consumption", "MJ/km", g::TransportConsumptionMJPerKm, nullptr, 2,
       {{"kWh/km", 0.2777777777777778, g::TransportConsumptionKWhPerKm},
        {"Wh/km", 277.77777777777777, g::TransportConsumptionWhPerKm},
        {"BTU/mi", 1525.2772249075917, g::TransportConsumptionBTUPerMi},
        {"kWh/mi", 0.44703333333333334, g::TransportConsumptionKWhPerMi}}},
      {F::TransportEmission, "transport emission", "kg/km", g::TransportEmissionKgPerKm, nullptr, 2,
       {{"g/km", 1000, g::TransportEmissionGPerKm},
        {"g/mi", 1609.32, g::TransportEmissionGPerMi},
        {"lb/mi", 3.547883597883598, g::TransportEmissionLbPerMi}}},
      {F::TransportEmissionPerson, "transport emission person", "kg/Pkm", g::TransportEmissionPersonKgPerPkm, nullptr,
       -1,
       {{"g/P.km", 1000, g::TransportEmissionPersonGPerPKm}, {"g/P.mi", 1609.32, g::TransportEmissionPersonGPerPMi}},
       true, 2},
      {F::TransportEmissionGoods, "transport emission goods", "kg/tkm", g::TransportEmissionGoodsKgPerTkm, nullptr, -1,
       {{"g/t.km", 1000, g::TransportEmissionGoodsGPerTKm}, {"g/t.mi", 1609.32, g::TransportEmissionGoodsGPerTMi}},
       true, 2},
      // The tonne and the kilogram of the mass family, the other way round.
      {F::Tonnage, "Tonnage", "t", g::MassT, nullptr, -1, {{"kg", 1000, g::MassKg}}, false},
      {F::Occupancy, "Besetzung", N_("Personen"), g::OccupancyPersons, nullptr, -1, {}, false, 1, true},
      {F::Employment, "Beschäftigung", N_("Personenjahre"), g::EmploymentPersonYears, nullptr, -1,
       {{N_("Personenminuten"), 105600, g::EmploymentPersonMinutes}}, true, 1, true},
      {F::SpecificFlueGas, "specific flue gas", "Nm³/MJ", g::SpecificFlueGasNm3PerMJ, nullptr, 2,
       {{"Nm³/kWh", 3.6, g::SpecificFlueGasNm3PerKWh}, {"scfd/BTU", 0.03726050485784261, g::SpecificFlueGasScfdPerBTU}}},
      {F::Volume, "volume", "Nm³", g::VolumeNm3, nullptr, -1,
       {{"l", 1000, g::VolumeL}, {"US-gal", 264.17205235814845, g::VolumeUSGal}}},
      {F::VolumeFlow, "volume flow", "Nm³/h", g::VolumeFlowNm3PerH, nullptr, -1,
       {{"1000 Nm³/h", 0.001, g::VolumeFlowKNm3PerH}}},
      {F::LiquidVolume, "liquid volume", "l", g::LiquidVolumeL, nullptr, -1,
       {{"US-gal", 0.26417205235814845, g::LiquidVolumeUSGal}}},
      {F::AmbientConcentration, "ambient concentration", "µg/m³", g::AmbientConcentrationUgPerM3, nullptr, -1, {},
       false},
      {F::EmissionRate, "emission rate", "kg/h", g::EmissionRateKgPerH, nullptr, -1, {}, false},
      // The key is spelled so in every settings file.
      {F::PersonTransport, "person tansport", "P.km", g::PersonTransportPKm, nullptr, -1,
       {{"Mio P.km", 0.000001, g::PersonTransportMioPKm},
        {"P.mi", 0.6213804588273308, g::PersonTransportPMi},
        {"Mio P.mi", 6.213804588273308e-7, g::PersonTransportMioPMi}}},
      {F::GoodsTransport, "goods transport", "tkm", g::GoodsTransportTKm, nullptr, -1,
       {{"Mio. t.km", 0.000001, g::GoodsTransportMioTKm},
        {"t.mi", 0.6213804588273308, g::GoodsTransportTMi},
        {"Mio. t.mi", 6.213804588273308e-7, g::GoodsTransportMioTMi}}},
      {F::Density, "density", "kg/l", g::DensityKgPerL, nullptr, -1, {}, false},
  };
  return defs;
}

// Units per euro of the built-in currencies, after the base "€".
const std::vector<TUnitNode>& CurrencyDefs() {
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

[[nodiscard]] std::unique_ptr<TEinheit> MakePlain(const TPlainDef& d) {
  return std::make_unique<TEinheit>(d.Translated ? Tr(d.Name) : std::string(d.Name), d.Factor, d.Guid);
}

[[nodiscard]] std::unique_ptr<TPhysEinheit> MakeFamily(const TFamilyDef& d) {
  auto f = std::make_unique<TPhysEinheit>(d.Base, d.Key, d.Section, d.BaseGuid,
                                          d.Caption ? Tr(d.Caption) : std::string());
  for (const auto& e : d.Entries) f->AddEntry(e.Name, e.Value, e.Guid);
  if (d.TranslatedNames) f->TranslateEntry(1, d.Base);
  for (std::size_t i = 0; i < d.Entries.size(); ++i)
    if (d.TranslatedNames || d.Entries[i].Translated) f->TranslateEntry(static_cast<int>(i) + 2, d.Entries[i].Name);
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
  std::unique_ptr<TUnitTable> Table;
};

TUnitTable* Built() {
  const TUnitTablePart* part = Q6().FindPart<TUnitTablePart>();
  return part ? part->Table.get() : nullptr;
}

TUnitTable& Current(const char* accessor) {
  TUnitTable* table = Built();
  if (!table) throw EQ6InternalError(std::string(accessor) + ": the unit table is not built");
  return *table;
}

}  // namespace

// ---------------------------------------------------------------------------
// TUnitTable

TUnitTable::TUnitTable() {
  for (const auto& d : PlainDefs()) FPlain[static_cast<std::size_t>(d.Id)] = MakePlain(d);
  for (const auto& d : FamilyDefs()) FFamilies[static_cast<std::size_t>(d.Id)] = MakeFamily(d);
  FCurrency = std::make_unique<TWaehrung>(g::CurrencyEUR, CurrencyDefs());
  FPlain[static_cast<std::size_t>(kCelsius.Id)] = MakePlain(kCelsius);
}

TUnitTable::~TUnitTable() {
  // Saved here, while every family is whole, rather than piecemeal while freeing.
  for (TPhysEinheit* f : Families()) {
    try {
      f->SaveIfChanged();
    } catch (const std::exception& e) {
      ShowIgnoredException("FreeUnitTable", e);
    }
  }
}

TPhysEinheit* TUnitTable::FindFamily(const std::string& iniBez) const {
  for (TPhysEinheit* f : Families())
    if (f->IniBez() == iniBez) return f;
  return nullptr;
}

std::vector<TPhysEinheit*> TUnitTable::Families() const {
  std::vector<TPhysEinheit*> out;
  for (const auto& f : FFamilies) out.push_back(f.get());
  out.push_back(FCurrency.get());
  return out;
}

void TUnitTable::SaveChangedChoices() {
  for (TPhysEinheit* f : Families()) f->SaveIfChanged();
}

void TUnitTable::RetranslateNames() {
  for (const auto& d : PlainDefs())
    if (d.Translated) Plain(d.Id).Rename(Tr(d.Name));
  for (const auto& d : FamilyDefs()) {
    TPhysEinheit& family = Family(d.Id);
    // Units derived from a renamed one follow as after a change of choice.
    if (family.Retranslate(d.Caption ? d.Caption : "")) Q6().UI().UnitChanged(family);
  }
  if (FCurrency->Retranslate(kCurrencyCaption)) Q6().UI().UnitChanged(*FCurrency);
}

// ---------------------------------------------------------------------------
// The context's table

void BuildUnitTable() {
  FreeUnitTable();
  Q6().Part<TUnitTablePart>().Table = std::make_unique<TUnitTable>();
}

void FreeUnitTable() {
  if (TUnitTablePart* part = Q6().FindPart<TUnitTablePart>()) part->Table.reset();
}

bool UnitTableBuilt() { return Built() != nullptr; }

TUnitTable& UnitTable() { return Current("UnitTable"); }

void RetranslateUnitNames() {
  if (TUnitTable* table = Built()) table->RetranslateNames();
}

// ---------------------------------------------------------------------------
// Accessors

#define LIRVO_PLAIN_UNIT(fn, id) \
  TEinheit& fn() { return Current(#fn).Plain(TPlainUnit::id); }
#define LIRVO_UNIT_FAMILY(fn, id) \
  TPhysEinheit& fn() { return Current(#fn).Family(TUnitFamily::id); }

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
