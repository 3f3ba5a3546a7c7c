/*
 * Tests the table of physical units and currencies: factors, names, GUIDs, translation, and how
 * the user's choices survive in the settings file. A family lists entries that measure the same
 * quantity, the first being the base unit in which values are stored; the chosen entry supplies
 * Name and the factor w. BuildUnitTable reads the choices from the current context's settings and
 * FreeUnitTable saves the changed ones, so tests that prepare settings must write them before
 * building. Messages and change notices are collected by the headless user interface, where the
 * tests read them.
 */
#include "core/units.h"

#include "core/clock.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/safe_file.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_constants.h"
#include "core/unit_table.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace lirvo {
namespace {

using modeltest::Headless;

// Asks the context at each call rather than keeping a reference, so it still works after a test
// has released the settings or entered another context.
TQ6InitFile& Ini() { return Q6().Settings(); }

// UnitCurrency returns a TWaehrung, and a function pointer does not convert along with its return
// type; this wrapper lets the currencies sit in the same case tables as the other families.
TPhysEinheit& CurrencyFamily() { return UnitCurrency(); }

// Each test runs in a context of its own (private settings file) with the
// context's unit table built from it.
class UnitTableTest : public ::testing::Test {
 protected:
  // The context member is ready by the time this body runs, so the table is built inside the
  // test's own context.
  UnitTableTest() { BuildUnitTable(); }

  // Frees the table (saving changed choices), re-reads the settings file and
  // builds a new table from it.
  void Rebuild() {
    // The order matters: the choices must reach the settings before these are released, and the
    // new table must be built after that, so that it reads what the file holds and not what was in
    // memory.
    FreeUnitTable();
    Q6().ReleaseSettings();
    BuildUnitTable();
  }

  TScopedContext ctx_;
};

TEST_F(UnitTableTest, ConversionsOfTheBuiltInEntries) {
  struct Case {
    TPhysEinheit& (*family)();
    const char* entry;
    double stored;  // in the base unit
    double shown;   // in the entry
  };
  // The stored value times w gives the shown one: 2.5 TJ times 1000 is 2500 GJ. GetScalingFactor
  // is the inverse and turns typed values back: 2500 times 0.001 is 2.5.
  const Case cases[] = {
      {&UnitEnergy, "GJ", 2.5, 2500},
      {&UnitEnergy, "Quads", 1, 9.478171203133172e-7},
      {&UnitEnergy, "kWh", 1, 277777.77777777775},
      {&UnitEnergy, "tOE", 1, 23.884589662749594},
      {&UnitEnergyForCosts, "tSKE", 1, 34.12084237535656},
      {&UnitMass, "t", 1500, 1.5},
      {&UnitMass, "ng", 1, 1e12},
      {&UnitMass, "lb", 1, 2.2046226218487757},
      {&UnitArea, "acre", 1, 0.0002471053814671653},
      {&UnitLength, "mi", 1, 0.621371192237334},
      {&UnitEmissionFactor, "g/MWh", 10, 36},
      {&UnitMassFactor, "lb/tn", 1, 2000},
      {&UnitPower, "kcal/h", 1, 859845.2278589854},
      {&UnitPowerForCosts, "kW", 2, 2000},
      {&UnitMassPower, "t/a", 1, 8760},
      {&UnitHeatingValueSolidFuel, "BTU/lb", 1, 429.9226139294927},
      // A standard cubic foot is measured at 60 °F, a normal cubic metre at 0 °C:
      // 1 Nm³ = 35.3147 · 288.706 / 273.15 = 37.3258 scf and 1 MJ = 947.817 BTU, so
      // 1 MJ/Nm³ = 947.817 / 37.3258 = 25.3931 BTU/scf, and methane's upper heating value
      // of 39.819 MJ/Nm³ is 1011.13 BTU/scf (the handbook's 1 010 or so).
      {&UnitHeatingValueGases, "BTU/scfd", 1, 25.393087011542878},
      {&UnitHeatingValueGases, "BTU/scfd", 39.819, 1011.1273317126258},
      {&UnitTransportConsumptionPerT, "Wh/t.mi", 1, 447.04},
      {&UnitTransportConsumption, "kWh/mi", 1, 0.44704},
      {&UnitTransportEmission, "lb/mi", 1, 3.5479961887365965},
      {&UnitTonnage, "kg", 3, 3000},
      {&UnitEmployment, "Personenminuten", 1, 105600},
      {&UnitSpecificFlueGas, "scfd/BTU", 1, 0.03938079681077894},  // 37.3258 scf / 947.817 BTU
      {&UnitVolume, "US-gal", 1, 264.17205235814845},
      {&UnitVolumeFlow, "1000 Nm³/h", 5000, 5},
      {&UnitLiquidVolume, "US-gal", 1, 0.26417205235814845},
      {&UnitPersonTransport, "Mio P.mi", 1, 6.21371192237334e-7},
      {&UnitGoodsTransport, "t.mi", 1, 0.621371192237334},
      {&UnitRatio, "%", 0.25, 25},
      {&CurrencyFamily, "DEM", 1, 1.95583},
      {&CurrencyFamily, "ITL", 2, 3872.54},
      {&CurrencyFamily, "€cent", 2.5, 250},
  };
  for (const auto& c : cases) {
    TPhysEinheit& f = c.family();
    SCOPED_TRACE(c.entry);
    // The choice stays with the family after the case, so each case has to make its own before it
    // reads w.
    f.Change(c.entry);
    EXPECT_EQ(f.Name(), c.entry);
    EXPECT_DOUBLE_EQ(c.stored * f.w(), c.shown);
    // Typed in the entry, stored in the base unit.
    EXPECT_DOUBLE_EQ(c.shown * f.GetScalingFactor(c.entry), c.stored);
    EXPECT_DOUBLE_EQ(c.shown / f.w(), c.stored);
  }
}

// Every factor of the table, worked out afresh from the definitions of the
// units (SI values of the foot, the pound, the BTU, the calorie and the coal
// and oil equivalents) rather than read off the table: a factor rounded,
// inverted or taken from a neighbouring unit shows here. The built-in
// currencies stand at the euro's fixed conversion rates.
TEST_F(UnitTableTest, EveryFactorFollowsFromTheDefinitionsOfItsUnits) {
  constexpr double btu = 1055.05585262;         // J, international table
  constexpr double kcal = 4186.8;               // J, international table
  constexpr double kWh = 3.6e6;                 // J
  constexpr double tske = 29.3076e9;            // J, tonne of hard coal equivalent
  constexpr double toe = 41.868e9;              // J, tonne of oil equivalent
  constexpr double lb = 0.45359237;             // kg
  constexpr double shortTon = 907.18474;        // kg
  constexpr double mile = 1609.344;             // m
  constexpr double cubicFoot = 0.028316846592;  // m³
  // The gas of a normal cubic metre (0 °C) at 60 °F, where a standard cubic foot is measured.
  constexpr double scfPerNm3 = 1 / cubicFoot * (273.15 + (60 - 32) * 5.0 / 9) / 273.15;
  constexpr double foot = 0.3048;               // m
  constexpr double yard = 0.9144;               // m
  constexpr double acre = 4046.8564224;         // m²
  constexpr double usGallon = 3.785411784e-3;   // m³
  constexpr double hp = 745.69987158227022;     // W, the mechanical horsepower (550 ft·lbf/s)
  constexpr double TJ = 1e12, MJ = 1e6;
  constexpr double perMile = mile / 1000;       // km per mile: a "per mile" value is this times a "per km" one
  // A row is found by settings key and German entry name together, because names such as "kg" or
  // "%" occur or could occur in more than one family.
  struct TFactor {
    const char* key;    // the family's settings key
    const char* entry;  // the entry's German name
    double value;       // entry units per base unit
  };
  // Each value is the base unit divided by the entry, both in SI. A TJ in kWh is 1e12 / 3.6e6 =
  // 277777.8. For kg/TJ shown as g/MWh it is 1000 g times 3.6e9 J / 1e12 J = 3.6, so 10 kg/TJ
  // reads as 36 g/MWh.
  const TFactor cases[] = {
      {"", "[-]", 1},
      {"", "%", 100},
      {"", "BTU/kWh", kWh / btu},  // a heat rate: fuel over output, 3 412 BTU per kWh at a ratio of 1
      {"energy", "TJ", 1},
      {"energy", "TWh", TJ / kWh / 1e9},
      {"energy", "GWh", TJ / kWh / 1e6},
      {"energy", "MWh", TJ / kWh / 1e3},
      {"energy", "kWh", TJ / kWh},
      {"energy", "PJ", 1e-3},
      {"energy", "GJ", 1e3},
      {"energy", "MJ", 1e6},
      {"energy", "kJ", 1e9},
      {"energy", "tSKE", TJ / tske},
      {"energy", "Quads", TJ / (1e15 * btu)},
      {"energy", "MBTU", TJ / (1e6 * btu)},
      {"energy", "tOE", TJ / toe},
      {"energy for costs", "TJ", 1},
      {"energy for costs", "MWh", TJ / kWh / 1e3},
      {"energy for costs", "kWh", TJ / kWh},
      {"energy for costs", "GJ", 1e3},
      {"energy for costs", "tSKE", TJ / tske},
      {"mass", "kg", 1},
      {"mass", "g", 1e3},
      {"mass", "t", 1e-3},
      {"mass", "kt", 1e-6},
      {"mass", "mio t", 1e-9},
      {"mass", "tn", 1 / shortTon},
      {"mass", "lb", 1 / lb},
      {"mass", "mg", 1e6},
      {"mass", "µg", 1e9},
      {"mass", "ng", 1e12},
      {"area", "m²", 1},
      {"area", "cm²", 1e4},
      {"area", "ha", 1e-4},
      {"area", "km²", 1e-6},
      {"area", "sqft", 1 / (foot * foot)},
      {"area", "sqyd", 1 / (yard * yard)},
      {"area", "sqmi", 1 / (mile * mile)},
      {"area", "acre", 1 / acre},
      {"length", "km", 1},
      {"length", "mi", 1 / perMile},
      {"length", "m", 1e3},
      {"length", "mm", 1e6},
      {"length", "ft", 1000 / foot},
      {"length", "yd", 1000 / yard},
      {"width", "m", 1},
      {"emission factor", "kg/TJ", 1},
      {"emission factor", "g/MWh", 1e3 * kWh * 1e3 / TJ},
      {"emission factor", "kg/tSKE", tske / TJ},
      {"emission factor", "lb/MBTU", (1 / lb) * (1e6 * btu) / TJ},
      {"mass factor", "kg/kg", 1},
      {"mass factor", "kg/t", 1e3},
      {"mass factor", "g/kg", 1e3},
      {"mass factor", "g/t", 1e6},
      {"mass factor", "lb/tn", shortTon / lb},
      {"energy mass factor", "MJ/kg", 1},
      {"energy mass factor", "MWh/t", 1e3 * MJ / (kWh * 1e3)},
      {"energy mass factor", "tSKE/t", 1e3 * MJ / tske},
      {"energy mass factor", "MBTU/tn", shortTon * MJ / (1e6 * btu)},
      {"energy mass factor", "BTU/lb", lb * MJ / btu},
      {"power", "MW", 1},
      {"power", "kW", 1e3},
      {"power", "MJ/s", 1},
      {"power", "MBTU/h", 1e6 * 3600 / (1e6 * btu)},
      {"power", "HP", 1e6 / hp},
      {"power", "kcal/h", 1e6 * 3600 / kcal},
      {"power for costs", "MW", 1},
      {"power for costs", "kW", 1e3},
      {"mass power", "t/h", 1},
      {"mass power", "kt/h", 1e-3},
      {"mass power", "t/a", 8760},  // a year of 365 days at full load
      {"transport power", "km/a", 1},
      {"transport power", "mi/a", 1 / perMile},
      {"transport power", "Mio.km/a", 1e-6},
      {"heating value solid fuel", "MJ/kg", 1},
      {"heating value solid fuel", "kWh/kg", MJ / kWh},
      {"heating value solid fuel", "MWh/t", 1e3 * MJ / (kWh * 1e3)},
      {"heating value solid fuel", "tSKE/t", 1e3 * MJ / tske},
      {"heating value solid fuel", "MBTU/tn", shortTon * MJ / (1e6 * btu)},
      {"heating value solid fuel", "BTU/lb", lb * MJ / btu},
      {"heating value gases", "MJ/Nm³", 1},
      {"heating value gases", "kWh/Nm³", MJ / kWh},
      {"heating value gases", "BTU/scfd", MJ / btu / scfPerNm3},
      {"transport consumption per t", "MJ/t.km", 1},
      {"transport consumption per t", "Wh/t.km", MJ / 3600},
      {"transport consumption per t", "BTU/tn.mi", MJ / btu * (shortTon / 1000) * perMile},
      {"transport consumption per t", "Wh/t.mi", MJ / 3600 * perMile},
      {"transport consumption", "MJ/km", 1},
      {"transport consumption", "kWh/km", MJ / kWh},
      {"transport consumption", "Wh/km", MJ / 3600},
      {"transport consumption", "BTU/mi", MJ / btu * perMile},
      {"transport consumption", "kWh/mi", MJ / kWh * perMile},
      {"transport emission", "kg/km", 1},
      {"transport emission", "g/km", 1e3},
      {"transport emission", "g/mi", 1e3 * perMile},
      {"transport emission", "lb/mi", perMile / lb},
      {"transport emission person", "kg/Pkm", 1},
      {"transport emission person", "g/P.km", 1e3},
      {"transport emission person", "g/P.mi", 1e3 * perMile},
      {"transport emission goods", "kg/tkm", 1},
      {"transport emission goods", "g/t.km", 1e3},
      {"transport emission goods", "g/t.mi", 1e3 * perMile},
      {"Tonnage", "t", 1},
      {"Tonnage", "kg", 1e3},
      {"Besetzung", "Personen", 1},
      {"Beschäftigung", "Personenjahre", 1},
      {"Beschäftigung", "Personenminuten", 220 * 8 * 60},  // working days of a person-year
      {"specific flue gas", "Nm³/MJ", 1},
      {"specific flue gas", "Nm³/kWh", kWh / MJ},
      {"specific flue gas", "scfd/BTU", btu / MJ * scfPerNm3},
      {"volume", "Nm³", 1},
      {"volume", "l", 1e3},
      {"volume", "US-gal", 1 / usGallon},
      {"volume flow", "Nm³/h", 1},
      {"volume flow", "1000 Nm³/h", 1e-3},
      {"liquid volume", "l", 1},
      {"liquid volume", "US-gal", 1e-3 / usGallon},
      {"ambient concentration", "µg/m³", 1},
      {"emission rate", "kg/h", 1},
      {"person tansport", "P.km", 1},
      {"person tansport", "Mio P.km", 1e-6},
      {"person tansport", "P.mi", 1 / perMile},
      {"person tansport", "Mio P.mi", 1e-6 / perMile},
      {"goods transport", "tkm", 1},
      {"goods transport", "Mio. t.km", 1e-6},
      {"goods transport", "t.mi", 1 / perMile},
      {"goods transport", "Mio. t.mi", 1e-6 / perMile},
      {"density", "kg/l", 1},
      // Irrevocably fixed against the euro.
      {"currency", "€", 1},
      {"currency", "DEM", 1.95583},
      {"currency", "FRF", 6.55957},
      {"currency", "ATS", 13.7603},
      {"currency", "ITL", 1936.27},
      {"currency", "NLG", 2.20371},
      {"currency", "BEF", 40.3399},
      {"currency", "LUF", 40.3399},
      {"currency", "ESP", 166.386},
      {"currency", "PTE", 200.482},
      {"currency", "IEP", 0.787564},
      {"currency", "FIM", 5.94573},
      {"currency", "GRD", 340.75},
      {"currency", "EEK", 15.6466},
      {"currency", "MTL", 0.4293},
      {"currency", "SIT", 239.64},
      {"currency", "SKK", 30.126},
      {"currency", "CYP", 0.585274},
      {"currency", "€cent", 100},
  };
  std::map<std::pair<std::string, std::string>, double> expected;
  // A row entered twice would be dropped silently by emplace and leave one definition unused, so
  // it stops the test here.
  for (const TFactor& c : cases) ASSERT_TRUE(expected.emplace(std::pair(c.key, c.entry), c.value).second) << c.entry;
  std::size_t checked = 0;
  for (const TPhysEinheit* family : UnitTable().Families()) {
    for (int n = 1; n <= family->Count(); ++n) {
      const TUnitNode& node = family->NthEntry(n);
      // Source holds the German name of an entry that gets translated; where it is empty, Entry
      // itself is the name to look up.
      const std::string name = node.Source.empty() ? node.Entry : node.Source;
      SCOPED_TRACE("\"" + family->IniBez() + "\" " + name);
      const auto it = expected.find({family->IniBez(), name});
      // Has to stop the test, because the next check dereferences the iterator.
      ASSERT_NE(it, expected.end()) << "an entry the definitions above do not cover";
      // The tolerance grows with the value, since the factors reach from about 1e-9 to 1e12 and no
      // fixed limit would suit both ends.
      EXPECT_NEAR(family->GetNthValue(n), it->second, 1e-13 * it->second);
      ++checked;
    }
  }
  // The loop shows that each table entry has a definition; equal counts show the reverse, that no
  // definition is left without an entry.
  EXPECT_EQ(checked, expected.size());

  // A plant of 38 % takes 1 / 0.38 of fuel per output: 8 979 BTU per kWh.
  UnitRatio().Change("BTU/kWh");
  EXPECT_NEAR(1 / 0.38 * UnitRatio().w(), 8979.3, 0.05);
}

TEST_F(UnitTableTest, DefaultsOfEveryFamily) {
  struct Case {
    TPhysEinheit& (*family)();
    const char* key;
    const char* shown;  // display entry with no settings
    int count;
    int section;
    const char* caption;
  };
  // The entry shown at first need not be the base: the ratio starts on its third entry, BTU/kWh,
  // and the two transport emission families for persons and goods start on grams although their
  // base is in kilograms.
  const Case cases[] = {
      {&UnitRatio, "", "BTU/kWh", 3, 2, ""},
      {&UnitEnergy, "energy", "TJ", 13, 0, "Energie"},
      {&UnitEnergyForCosts, "energy for costs", "TJ", 5, 0, "Energie"},
      {&UnitMass, "mass", "kg", 10, 0, "Masse"},
      {&UnitArea, "area", "m²", 8, 0, "Fläche"},
      {&UnitLength, "length", "km", 6, 0, "Länge"},
      {&UnitWidth, "width", "m", 1, 0, "Breite"},
      {&UnitEmissionFactor, "emission factor", "kg/TJ", 4, 0, ""},
      {&UnitMassFactor, "mass factor", "kg/kg", 5, 0, ""},
      {&UnitEnergyMassFactor, "energy mass factor", "MJ/kg", 5, -1, ""},
      {&UnitPower, "power", "MW", 6, 1, ""},
      {&UnitPowerForCosts, "power for costs", "MW", 2, 1, ""},
      {&UnitMassPower, "mass power", "t/h", 3, 1, ""},
      {&UnitTransportPower, "transport power", "km/a", 3, 1, ""},
      {&UnitHeatingValueSolidFuel, "heating value solid fuel", "MJ/kg", 6, 1, ""},
      {&UnitHeatingValueGases, "heating value gases", "MJ/Nm³", 3, 1, ""},
      {&UnitTransportConsumptionPerT, "transport consumption per t", "MJ/t.km", 4, 2, ""},
      {&UnitTransportConsumption, "transport consumption", "MJ/km", 5, 2, ""},
      {&UnitTransportEmission, "transport emission", "kg/km", 4, 2, ""},
      {&UnitTransportEmissionPerson, "transport emission person", "g/P.km", 3, -1, ""},
      {&UnitTransportEmissionGoods, "transport emission goods", "g/t.km", 3, -1, ""},
      {&UnitTonnage, "Tonnage", "t", 2, -1, ""},
      {&UnitOccupancy, "Besetzung", "Personen", 1, -1, ""},
      {&UnitEmployment, "Beschäftigung", "Personenjahre", 2, -1, ""},
      {&UnitSpecificFlueGas, "specific flue gas", "Nm³/MJ", 3, 2, ""},
      {&UnitVolume, "volume", "Nm³", 3, -1, ""},
      {&UnitVolumeFlow, "volume flow", "Nm³/h", 2, -1, ""},
      {&UnitLiquidVolume, "liquid volume", "l", 2, -1, ""},
      {&UnitAmbientConcentration, "ambient concentration", "µg/m³", 1, -1, ""},
      {&UnitEmissionRate, "emission rate", "kg/h", 1, -1, ""},
      {&UnitPersonTransport, "person tansport", "P.km", 4, -1, ""},
      {&UnitGoodsTransport, "goods transport", "tkm", 4, -1, ""},
      {&UnitDensity, "density", "kg/l", 1, -1, ""},
      {&CurrencyFamily, "currency", "€", 19, 3, "Währung"},
  };
  // The currencies are not part of kUnitFamilyCount, hence the one more. A family added without a
  // row here stops the test.
  ASSERT_EQ(std::size(cases), kUnitFamilyCount + 1);
  for (const auto& c : cases) {
    TPhysEinheit& f = c.family();
    SCOPED_TRACE(c.key);
    EXPECT_EQ(f.IniBez(), c.key);
    EXPECT_EQ(f.Name(), c.shown);
    EXPECT_EQ(f.Count(), c.count);
    EXPECT_EQ(f.Section(), c.section);
    EXPECT_EQ(f.Caption(), c.caption);
    // The first entry is the base unit, so its factor must be 1, and its GUID serves for the
    // family as a whole.
    EXPECT_DOUBLE_EQ(f.GetNthValue(1), 1.0);
    EXPECT_EQ(f.GUID(), f.NthEntry(1).GUID);
    // Filling in a default does not count as the user's choice and must not be saved.
    EXPECT_FALSE(f.SaveIni());
    EXPECT_EQ(UnitTable().FindFamily(c.key), &f);
  }
  // An unknown key gives null, which callers have to expect.
  EXPECT_EQ(UnitTable().FindFamily("no such key"), nullptr);
}

TEST_F(UnitTableTest, PlainUnits) {
  struct Case {
    TEinheit& (*unit)();
    const char* name;
    double w;
  };
  // The two percent units differ in what they are given: UnitPercent takes a ratio, so 0.25 times
  // 100 shows 25, while UnitPercentValue takes a number that is already a percentage and leaves it
  // unchanged.
  const Case cases[] = {
      {&UnitMgPerNm3, "mg/Nm³", 1},    {&UnitPercent, "%", 100},       {&UnitPercentValue, "%", 1},
      {&UnitVolPercent, "Vol %", 1},    {&UnitVal, "Val", 1},           {&UnitMetre, "m", 1},
      {&UnitHour, "h", 1},              {&UnitYear, "a", 1},            {&UnitHoursPerYear, "h/a", 1},
      {&UnitPercentPer100Km, "%/100 km", 100}, {&UnitVehicle, "Fahrzeug", 1}, {&UnitKm, "km", 1},
      {&UnitMioEuro, "Mio. €", 1},      {&UnitCelsius, "°C", 1},
  };
  ASSERT_EQ(std::size(cases), kPlainUnitCount);
  for (const auto& c : cases) {
    TEinheit& u = c.unit();
    EXPECT_EQ(u.Name(), c.name);
    // An exact comparison is fine here, because 1 and 100 have exact binary forms.
    EXPECT_EQ(u.w(), c.w) << c.name;
    EXPECT_FALSE(u.GUID().IsNull()) << c.name;
    EXPECT_EQ(u.Count(), 1);
    // Out of range, a plain unit answers with the dash name, whereas a family falls back to its
    // last entry.
    EXPECT_EQ(u.GetNthName(5), "[-]");
    EXPECT_EQ(u.Section(), 0);
  }
  EXPECT_DOUBLE_EQ(0.25 * UnitPercent().w(), 25);
  EXPECT_DOUBLE_EQ(25 * UnitPercentValue().w(), 25);
  EXPECT_EQ(UnitPercent().BracketName(), "[%]");
  // With the language unchanged, translating again must give the same names.
  RetranslateUnitNames();
  EXPECT_EQ(UnitVehicle().Name(), "Fahrzeug");
}

// A table built in German follows each switch of the user-interface
// language: plain units, family captions and the translated entries, while a
// translated entry still answers to its German name (workbooks written under
// another language).
TEST_F(UnitTableTest, TranslatedNamesFollowTheLanguage) {
  const char* data = std::getenv("LIRVO_DATA_DIR");
  // The environment variable takes precedence over the folder compiled in, so the test can also
  // run against data kept elsewhere.
  const std::filesystem::path locale = std::filesystem::path(data ? data : LIRVO_DATA_DIR_BUILD) / "locale";
  // Without the compiled catalogues the comparisons below would fail for a reason that has nothing
  // to do with the units.
  ASSERT_TRUE(std::filesystem::exists(locale / "fr" / "LC_MESSAGES" / "default.mo"));
  UnitEnergy().SetNo(UnitEnergy().Count());  // a choice whose name stays: the last, "tOE"
  struct TCase {
    const char* language;
    const char* persons;
    const char* length;
    const char* currency;
    const char* coal;
    const char* vehicle;
  };
  // German comes last on purpose: coming back from French shows that names are translated from the
  // German source and not from the text shown before.
  const TCase cases[] = {
      {"en", "persons", "Distance", "Currency", "tce", "vehicle"},
      {"fr", "Personnes", "Longueur", "Monnaie", "tec", "véhicule"},
      {"de", "Personen", "Länge", "Währung", "tSKE", "Fahrzeug"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.language);
    SetupTranslation(locale.string(), c.language);
    RetranslateUnitNames();
    EXPECT_EQ(UnitOccupancy().Name(), c.persons);
    EXPECT_EQ(UnitLength().Caption(), c.length);
    EXPECT_EQ(UnitCurrency().Caption(), c.currency);
    EXPECT_EQ(UnitVehicle().Name(), c.vehicle);
    EXPECT_EQ(UnitEnergy().Name(), "tOE");
    // Entries count from 1, so 0 is free to mean that the translated name was not found.
    int coal = 0;
    for (int n = 1; n <= UnitEnergy().Count(); ++n)
      if (UnitEnergy().GetNthName(n) == c.coal) coal = n;
    ASSERT_GT(coal, 0);
    // Both names must lead to the same entry: in English "tce" and "tSKE" each give 34.12 tonnes
    // per TJ.
    EXPECT_DOUBLE_EQ(1 / UnitEnergy().GetScalingFactor(c.coal), 34.12084237535656);
    EXPECT_DOUBLE_EQ(1 / UnitEnergy().GetScalingFactor("tSKE"), 34.12084237535656);
    // Choosing the entry again copies its name once more, and this must be the translated one.
    UnitOccupancy().SetNo(1);
    EXPECT_EQ(UnitOccupancy().Name(), c.persons);
  }
}

// Dates shown follow the interface's language, not the German order.
TEST(DateTimeTexts, FollowTheUserInterfaceLanguage) {
  TScopedContext ctx;
  const char* data = std::getenv("LIRVO_DATA_DIR");
  const std::filesystem::path locale = std::filesystem::path(data ? data : LIRVO_DATA_DIR_BUILD) / "locale";
  // 2024-03-07 at 09:05:04; the last second of a day rounds into the next one.
  const TDateTime when = EncodeDate(2024, 3, 7) + (9 * 3600 + 5 * 60 + 4) / 86400.0;
  // Only 0.2 seconds are missing to midnight. Rounding to whole seconds has to carry through day,
  // month and year together, otherwise the text would combine the old date with 00:00:00.
  const TDateTime lateNight = EncodeDate(2023, 12, 31) + 86399.8 / 86400.0;
  struct TCase {
    const char* language;
    const char* when;
    const char* lateNight;
  };
  const TCase cases[] = {
      {"de", "07.03.2024 09:05:04", "01.01.2024 00:00:00"},
      {"en", "2024-03-07 09:05:04", "2024-01-01 00:00:00"},
      {"fr", "07/03/2024 09:05:04", "01/01/2024 00:00:00"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.language);
    SetupTranslation(locale.string(), c.language);
    EXPECT_EQ(DateTimeText(when), c.when);
    EXPECT_EQ(DateTimeText(lateNight), c.lateNight);
  }
}

// One GUID per unit, except where families deliberately share one.
TEST_F(UnitTableTest, GuidsAreFixedAndSharedOnlyWhereMeant) {
  std::map<TGUID, std::string, TGUIDLess> owner;
  std::set<std::string> sharedTwice;
  auto note = [&](const TGUID& guid, const std::string& what) {
    EXPECT_FALSE(guid.IsNull()) << what;
    // The first unit to bring a GUID stays its owner, and each later one is noted as "first =
    // later". The expected texts therefore depend on the order: plain units, then the families in
    // the order of the table.
    auto [it, fresh] = owner.emplace(guid, what);
    if (!fresh) sharedTwice.insert(it->second + " = " + what);
  };
  for (std::size_t i = 0; i < kPlainUnitCount; ++i) {
    const TEinheit& u = UnitTable().Plain(static_cast<TPlainUnit>(i));
    note(u.GUID(), "plain " + u.Name());
  }
  for (TPhysEinheit* f : UnitTable().Families())
    for (int n = 1; n <= f->Count(); ++n) note(f->NthEntry(n).GUID, f->IniBez() + "/" + f->NthEntry(n).Entry);
  // No plain unit appears here, so the plain metre has a GUID other than the "m" of lengths and
  // widths. Sharing is limited to entries that mean the same unit in two families.
  const std::set<std::string> expected = {
      "energy/TJ = energy for costs/TJ",   "energy/MWh = energy for costs/MWh", "energy/kWh = energy for costs/kWh",
      "energy/GJ = energy for costs/GJ",   "energy/tSKE = energy for costs/tSKE", "length/m = width/m",
      "power/MW = power for costs/MW",     "power/kW = power for costs/kW",     "mass/t = Tonnage/t",
      "mass/kg = Tonnage/kg",
  };
  // Comparing whole sets catches both a GUID copied by mistake and a shared one that was split.
  EXPECT_EQ(sharedTwice, expected);
  // The built-in GUIDs are constants, not made at start-up.
  EXPECT_EQ(UnitEnergy().GUID(), unitguid::EnergyTJ);
  EXPECT_EQ(UnitCurrency().GUID(), unitguid::CurrencyEUR);
  EXPECT_EQ(UnitCelsius().GUID(), unitguid::Celsius);
}

TEST_F(UnitTableTest, ScalingFactorIsCaseSensitive) {
  UnitEnergy().Change("GJ");
  EXPECT_DOUBLE_EQ(UnitEnergy().GetScalingFactor("GJ"), 0.001);
  // An empty name stands for no conversion and passes without a message.
  EXPECT_DOUBLE_EQ(UnitEnergy().GetScalingFactor(""), 1.0);
  EXPECT_TRUE(Headless().Texts().empty());
  // An unknown name also gives 1, but with an error message: the typed number is then taken over
  // unscaled, and the user has to learn of it.
  EXPECT_DOUBLE_EQ(UnitEnergy().GetScalingFactor("Gj"), 1.0);
  ASSERT_EQ(Headless().Texts().size(), 1u);
  EXPECT_EQ(Headless().Texts()[0], "Q6 error: Unit \"GJ\" cannot be converted to Unit \"Gj\"");
  EXPECT_EQ(Headless().Records()[0].kind, TMsgKind::Error);
  EXPECT_FALSE(UnitEnergy().Change("gj")) << "Change compares case-sensitively too";
  EXPECT_EQ(UnitEnergy().Name(), "GJ");

  // A plain unit knows only its own name.
  Headless().Clear();
  EXPECT_DOUBLE_EQ(UnitDash().GetScalingFactor("-"), 1.0);
  EXPECT_DOUBLE_EQ(UnitDash().GetScalingFactor(""), 1.0);
  EXPECT_TRUE(Headless().Texts().empty());
  EXPECT_DOUBLE_EQ(UnitHour().GetScalingFactor("min"), 1.0);
  ASSERT_EQ(Headless().Texts().size(), 1u);
  EXPECT_EQ(Headless().Texts()[0], "Q6 error: Unit \"h\" cannot be converted to Unit \"min\"");
}

TEST_F(UnitTableTest, DerivedAndCombinedUnitsFollowTheChoices) {
  UnitMass().Change("t");
  UnitEnergy().Change("GJ");
  // The derived unit takes name and factor at this moment: 0.001 t per kg divided by 1000 GJ per
  // TJ gives 1e-6.
  TEinheit perEnergy(UnitMass(), &UnitEnergy());
  EXPECT_EQ(perEnergy.Name(), "t/GJ");
  EXPECT_DOUBLE_EQ(perEnergy.w(), 1e-6);
  EXPECT_TRUE(perEnergy.GUID().IsNull());
  EXPECT_TRUE(perEnergy.IniBez().empty());

  // In contrast to the derived unit, this one works out its name and factor whenever it is asked.
  TCombinedUnit combined(UnitMass(), UnitEnergy());
  EXPECT_EQ(combined.Name(), "t/GJ");
  // Both units were built from "t/GJ". After the switch to kg the combined one gives 1 / 1000 =
  // 0.001 straight away, while the derived one keeps its old state.
  UnitMass().SetNo(1);  // kg
  EXPECT_EQ(combined.Name(), "kg/GJ") << "a combined unit follows at once";
  EXPECT_DOUBLE_EQ(combined.w(), 0.001);
  EXPECT_EQ(perEnergy.Name(), "t/GJ") << "a derived unit waits for AskUpdate";
  // The argument says which unit has changed. A unit that is no part of the ratio leaves it alone
  // and gives false; a part, the ratio itself or null makes it recompute.
  EXPECT_FALSE(perEnergy.AskUpdate(&UnitArea()));
  EXPECT_EQ(perEnergy.Name(), "t/GJ");
  EXPECT_TRUE(perEnergy.AskUpdate(&UnitMass()));
  EXPECT_EQ(perEnergy.Name(), "kg/GJ");
  EXPECT_DOUBLE_EQ(perEnergy.w(), 0.001);
  EXPECT_TRUE(perEnergy.AskUpdate(&perEnergy));
  UnitEnergy().SetNo(1);
  EXPECT_TRUE(perEnergy.AskUpdate(nullptr));
  EXPECT_EQ(perEnergy.Name(), "kg/TJ");

  // A divisor that is itself a ratio is put in parentheses.
  TEinheit nested(UnitMass(), &perEnergy);
  EXPECT_EQ(nested.Name(), "kg/(kg/TJ)");
  // Both masses are in kg and the energy is in TJ, so 1 / (1 / 1) = 1.
  EXPECT_DOUBLE_EQ(nested.w(), 1.0);
  // Two divisors are multiplied: their names are joined by a dot inside one pair of parentheses,
  // and a divisor that is itself a ratio keeps its own pair.
  TEinheit two(UnitMass(), &UnitLength(), &UnitTransportConsumptionPerT());
  EXPECT_EQ(two.Name(), "kg/(km.(MJ/t.km))");
  UnitLength().Change("m");
  UnitMass().Change("g");
  // Naming one part is enough to bring the whole unit up to date: the mass was switched to g as
  // well, and the new factor takes in both changes.
  EXPECT_TRUE(two.AskUpdate(&UnitLength()));
  EXPECT_DOUBLE_EQ(two.w(), 1000.0 / 1000.0 / 1.0);
  // A null divisor is left out, wherever it stands; with none at all, the unit is simply the
  // dividend.
  TEinheit onlyThird(UnitMass(), nullptr, &UnitEnergy());
  EXPECT_EQ(onlyThird.Name(), "g/TJ");
  TEinheit noDivisor(UnitMass(), nullptr);
  EXPECT_EQ(noDivisor.Name(), "g");
  EXPECT_DOUBLE_EQ(noDivisor.w(), 1000);

  // A unit divided by itself cancels out to the dash unit with factor 1, whatever entry is chosen.
  TCombinedUnit one(UnitMass(), UnitMass());
  EXPECT_EQ(one.Name(), "[-]");
  EXPECT_DOUBLE_EQ(one.w(), 1.0);
  EXPECT_EQ(DivUnitName2(UnitMass(), UnitHour(), UnitMgPerNm3()), "g/(h.(mg/Nm³))");
  // A product such as "P.km" gets parentheses too; without them the text would read as grams per
  // person, times kilometres.
  EXPECT_EQ(DivUnitName(UnitMass(), UnitPersonTransport()), "g/(P.km)");
}

TEST_F(UnitTableTest, EntriesBeyondTheEndGiveTheLastAndZeroTheFirst) {
  EXPECT_EQ(UnitMass().GetNthName(0), "kg");
  EXPECT_EQ(UnitMass().GetNthName(99), "ng");
  EXPECT_DOUBLE_EQ(UnitMass().GetNthValue(99), 1e12);
  // The number is clamped when it is set, so No gives the real position 10 afterwards and not 99.
  UnitMass().SetNo(99);
  EXPECT_EQ(UnitMass().No(), 10);
  EXPECT_EQ(UnitMass().Name(), "ng");
}

TEST_F(UnitTableTest, CurrencyInMillions) {
  UnitCurrency().Change("DEM");
  // In millions the prefix goes on the names and the factor is divided by 1e6: 1.95583 becomes
  // 1.95583e-6. The names of entries not chosen get the prefix as well.
  UnitCurrency().SetUseMio(true);
  EXPECT_EQ(UnitCurrency().Name(), "Mio. DEM");
  EXPECT_DOUBLE_EQ(UnitCurrency().w(), 1.95583e-6);
  EXPECT_EQ(UnitCurrency().GetNthName(1), "Mio. €");
  // Conversions of typed values still use the plain entries.
  EXPECT_DOUBLE_EQ(UnitCurrency().GetScalingFactor("DEM"), 1 / 1.95583);
  UnitCurrency().SetUseMio(false);
  EXPECT_EQ(UnitCurrency().Name(), "DEM");
}

TEST_F(UnitTableTest, DisplayChoicesPersistThroughTheSettings) {
  // A choice is saved as the position of its entry, so "7" means GJ only while the order TJ, TWh,
  // GWh, MWh, kWh, PJ, GJ holds. Inserting an entry before others would change what existing files
  // mean.
  UnitEnergy().SetNo(7);  // GJ
  UnitRatio().Change("%");
  UnitCurrency().Change("ATS");
  UnitCurrency().SetUseMio(true);
  UnitTonnage().Change("kg");  // not read at start, but saved like any other
  EXPECT_TRUE(UnitEnergy().SaveIni());
  Rebuild();
  EXPECT_EQ(Ini().ReadString("units", "energy", ""), "7");
  // The ratio family has an empty settings key, so its choice stands under an empty key name.
  EXPECT_EQ(Ini().ReadString("units", "", ""), "2");
  EXPECT_EQ(Ini().ReadString("units", "currency", ""), "4");
  EXPECT_EQ(Ini().ReadString("currency", "usemio", ""), "1");
  // A default that could not have been stored tells a missing key from an empty one.
  EXPECT_EQ(Ini().ReadString("units", "mass", "unset"), "unset") << "unchanged choices are not written";
  EXPECT_EQ(UnitEnergy().Name(), "GJ");
  EXPECT_EQ(UnitRatio().Name(), "%");
  EXPECT_EQ(UnitCurrency().Name(), "Mio. ATS");
  EXPECT_EQ(UnitTonnage().Name(), "t") << "the tonnage choice is not read";
  // Loading a choice must not mark it as changed, or each start would write it again.
  EXPECT_FALSE(UnitEnergy().SaveIni());
}

TEST_F(UnitTableTest, StoredChoicesOutsideTheEntries) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  // A number past the end chooses the last of the 13 entries. Zero, negative numbers and text that
  // is no number all lead to the base unit.
  const Case cases[] = {{"99", "tOE"}, {"13", "tOE"}, {"0", "TJ"}, {"-5", "TJ"}, {"abc", "TJ"}, {"4", "MWh"}};
  for (const auto& c : cases) {
    // Freed before the write, because freeing can itself save a choice under the same key.
    FreeUnitTable();
    Ini().WriteString("units", "energy", c.stored);
    BuildUnitTable();
    EXPECT_EQ(UnitEnergy().Name(), c.shown) << c.stored;
  }
}

TEST_F(UnitTableTest, UnitChangesReachTheUserInterface) {
  // SetNo and SetUseMio each send one notice, in the order of the calls.
  UnitEnergy().SetNo(2);
  UnitCurrency().SetUseMio(true);
  UnitMass().Change("t");  // Change does not tell the windows
  const auto& changed = Headless().ChangedUnits();
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0], &UnitEnergy());
  EXPECT_EQ(changed[1], &UnitCurrency());
}

TEST_F(UnitTableTest, AccessorsNeedATable) {
  FreeUnitTable();
  EXPECT_FALSE(UnitTableBuilt());
  // Without a table the accessors throw, since they return references and have no empty value to
  // offer.
  EXPECT_THROW(UnitEnergy(), EQ6InternalError);
  EXPECT_THROW(UnitCurrency(), EQ6InternalError);
  BuildUnitTable();
  EXPECT_TRUE(UnitTableBuilt());
  UnitMass().SetNo(3);
  FreeUnitTable();
  EXPECT_FALSE(UnitTableBuilt());
  FreeUnitTable();  // twice is harmless
  // Position 3 is "t". The choice was saved by the first call, and the second did not disturb it.
  EXPECT_EQ(Ini().ReadString("units", "mass", ""), "3");
}

// The table belongs to its context: the context's end saves the changed
// choices into its settings file, and the next context starts without a table.
TEST(UnitTableOfAContext, ChoicesOutliveTheContextOnlyInItsSettingsFile) {
  // Made outside both contexts, because the file is the only thing that passes from one to the
  // other.
  const auto file = MakeTempFile("units-", ".ini");
  {
    TScopedContext ctx;
    // Has to come before the table is built, since building reads the stored choices from
    // whichever settings file is set then.
    Q6().SetSettingsFile(file);
    BuildUnitTable();
    UnitMass().SetNo(3);
  }
  {
    TScopedContext ctx;
    EXPECT_FALSE(UnitTableBuilt());
    Q6().SetSettingsFile(file);
    BuildUnitTable();
    EXPECT_EQ(UnitMass().Name(), "t");
  }
  std::filesystem::remove(file);
}

// Unlike the fixture above, this one builds no table: the currency keys must be in the settings
// first, because the user's list is read during the build.
class CurrencyTest : public ::testing::Test {
 protected:
  TScopedContext ctx_;
};

TEST_F(CurrencyTest, UserListWithGapsIsSavedRenumbered) {
  // The count covers the slots to look at, not the valid ones. Slot 1 has no name and slot 4 the
  // value 0, so $, CHF, ¥ and XAU remain, and 19 built-in currencies plus 4 make 23.
  Ini().WriteString("currency", "ccount", "6");
  Ini().WriteString("currency", "cname2", "$");
  Ini().WriteDouble("currency", "cvalue2", 1.1);
  Ini().WriteString("currency", "cname3", "CHF");  // value defaults to 1, GUID made now
  Ini().WriteString("currency", "cname4", "£");
  Ini().WriteString("currency", "cvalue4", "0");  // skipped
  Ini().WriteString("currency", "cname5", "¥");
  Ini().WriteString("currency", "cvalue5", "150");
  Ini().WriteString("currency", "cguid5", "not a guid");
  Ini().WriteString("currency", "cname6", "XAU");
  Ini().WriteString("currency", "cvalue6", "0.0005");
  Ini().WriteString("currency", "cguid6", "{11111111-2222-3333-4444-555555555555}");
  {
    BuildUnitTable();
    TWaehrung& c = UnitCurrency();
    EXPECT_EQ(c.CountFixed(), 19);
    ASSERT_EQ(c.Count(), 23);
    EXPECT_EQ(c.NthEntry(20).Entry, "$");
    EXPECT_DOUBLE_EQ(c.NthEntry(20).Value, 1.1);
    // No GUID was stored for this one; a well-known symbol gets its constant. The same rescue
    // applies to the yen below, whose stored text is no GUID.
    EXPECT_EQ(c.NthEntry(20).GUID, unitguid::CurrencyDollar);
    EXPECT_EQ(c.NthEntry(21).Entry, "CHF");
    EXPECT_DOUBLE_EQ(c.NthEntry(21).Value, 1.0);
    // CHF has no such constant, so a GUID is made; in a test context these come in a predictable
    // order, and this is the first.
    EXPECT_EQ(GUIDToString(c.NthEntry(21).GUID), "{10000000-0000-4000-8000-000000000001}");
    EXPECT_EQ(c.NthEntry(22).GUID, unitguid::CurrencyYen);
    EXPECT_EQ(GUIDToString(c.NthEntry(23).GUID), "{11111111-2222-3333-4444-555555555555}");
    EXPECT_FALSE(c.SaveIni()) << "reading the list is no change";
    // Called directly, because an unchanged list would not be saved by freeing the table alone.
    c.SaveSettings();
    FreeUnitTable();
  }
  // Saving closes the gaps: the entries of slots 2, 3, 5 and 6 move to 1 to 4, each together with
  // its name, value and GUID.
  EXPECT_EQ(Ini().ReadString("currency", "ccount", ""), "4");
  EXPECT_EQ(Ini().ReadString("currency", "cname1", ""), "$");
  EXPECT_DOUBLE_EQ(Ini().ReadDouble("currency", "cvalue1", 0), 1.1);
  EXPECT_EQ(Ini().ReadString("currency", "cguid1", ""), GUIDToString(unitguid::CurrencyDollar));
  EXPECT_EQ(Ini().ReadString("currency", "cname2", ""), "CHF");
  EXPECT_EQ(Ini().ReadString("currency", "cguid2", ""), "{10000000-0000-4000-8000-000000000001}");
  EXPECT_EQ(Ini().ReadString("currency", "cname3", ""), "¥");
  EXPECT_EQ(Ini().ReadString("currency", "cname4", ""), "XAU");
  EXPECT_EQ(Ini().ReadString("currency", "usemio", ""), "0");
  // Read back: the same list, the same GUIDs.
  BuildUnitTable();
  ASSERT_EQ(UnitCurrency().Count(), 23);
  // The GUID made at the first reading was stored, so the currency keeps its identity instead of
  // getting a new one at each start.
  EXPECT_EQ(GUIDToString(UnitCurrency().NthEntry(21).GUID), "{10000000-0000-4000-8000-000000000001}");
}

TEST_F(CurrencyTest, OnlyUserCurrenciesCanBeEdited) {
  // No count is stored here, and the first slot is still read: 19 + 1 = 20 entries.
  Ini().WriteString("currency", "cname1", "$");
  Ini().WriteString("currency", "cvalue1", "1.25");
  BuildUnitTable();
  TWaehrung& c = UnitCurrency();
  ASSERT_EQ(c.Count(), 20);
  // Entries 1 to 19 are built in. Renaming, revaluing and deleting them is refused with false, and
  // a refused edit must not mark the list as changed.
  EXPECT_FALSE(c.SetNthName(13, "XXX"));
  EXPECT_EQ(c.NthEntry(13).Entry, "GRD");
  EXPECT_FALSE(c.SetNthValue(2, 2.0));
  EXPECT_DOUBLE_EQ(c.NthEntry(2).Value, 1.95583);
  EXPECT_FALSE(c.DeleteNthEntry(5));
  EXPECT_FALSE(c.SaveIni());
  EXPECT_TRUE(c.SetNthName(20, "USD"));
  EXPECT_TRUE(c.SetNthValue(20, 1.08));
  EXPECT_EQ(c.NthEntry(20).Entry, "USD");
  EXPECT_TRUE(c.SaveIni()) << "an edited user list is saved at the end";
  c.Change("USD");
  EXPECT_DOUBLE_EQ(c.w(), 1.08);
  // This becomes entry 21 and moves up to 20 once "USD" is deleted.
  c.AddEntry("CHF", 0.95, unitguid::CurrencyPound);
  EXPECT_TRUE(c.DeleteNthEntry(20));
  // The deleted entry was the chosen one. Keeping only its position would silently turn the choice
  // into CHF.
  EXPECT_EQ(c.Name(), "€") << "a deleted choice falls back to the base";
  EXPECT_EQ(c.Count(), 20);
  EXPECT_EQ(c.NthEntry(20).Entry, "CHF");
}

TEST(UnitFamilyTest, EntriesAreBoundedAndTheBaseStays) {
  TScopedContext ctx;
  // The name given here becomes entry 1, the base unit, which can never be deleted because the
  // factors of the others refer to it.
  TPhysEinheit f("kg", "test family", 0, NullGUID, "");
  EXPECT_FALSE(f.DeleteNthEntry(1));
  f.AddEntry("g", 1000, NullGUID);
  f.AddEntry("t", 0.001, NullGUID);
  f.SetNo(3);
  // Entry 2 lies before the chosen entry 3, so the position has to drop by one for "t" to stay
  // chosen.
  EXPECT_TRUE(f.DeleteNthEntry(2));
  EXPECT_EQ(f.Name(), "t") << "the choice moves with its entry";
  EXPECT_EQ(f.No(), 2);
  EXPECT_FALSE(f.DeleteNthEntry(3));
  while (f.Count() < TPhysEinheit::kMaxEntries) f.AddEntry("x", 1, NullGUID);
  // A full family throws rather than dropping the entry, so a table that has grown too long is
  // noticed at once.
  EXPECT_THROW(f.AddEntry("one too many", 1, NullGUID), EQ6InternalError);
  // The choice was changed above, and a changed family saves itself when destroyed; this keeps the
  // test from writing it.
  f.SetSaveIni(false);
}

TEST(UnitFamilyTest, DestroyingAChangedFamilySavesItsChoice) {
  TScopedContext ctx;
  {
    TPhysEinheit f("kg", "test family", 0, NullGUID, "");
    f.AddEntry("g", 1000, NullGUID);
    // Change does not tell the windows, but it does mark the choice as changed, which is what
    // makes the destructor save it.
    f.Change("g");
  }
  EXPECT_EQ(Ini().ReadString("units", "test family", ""), "2");
  TPhysEinheit f("kg", "test family", 0, NullGUID, "");
  f.AddEntry("g", 1000, NullGUID);
  // The constructor does not read the stored choice. It is loaded only after the entries have been
  // added, because position 2 means nothing while the base is the only entry.
  f.LoadSettings();
  EXPECT_EQ(f.Name(), "g");
}

}  // namespace
}  // namespace lirvo
