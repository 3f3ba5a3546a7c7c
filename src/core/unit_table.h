/// The program's built-in units: the plain units, the unit families with their
/// entries and the currency, built once at start-up (after the settings) and
/// freed at program end (before the settings), when changed display choices are
/// written to the settings section "units" (the currency also to "currency").
///
/// TUnitTable owns every unit. BuildUnitTable()/FreeUnitTable() create and free
/// the table of the current context (a context tears its table down before its
/// settings); the accessors UnitEnergy(), UnitMass(), ..., UnitCurrency()
/// forward to it and raise EQ6InternalError while none is built.
#ifndef CORE_UNIT_TABLE_H
#define CORE_UNIT_TABLE_H

#include "core/units.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {

/// The built-in unit families, in the order they are created.
enum class TUnitFamily : std::uint8_t {
  Ratio,
  Energy,
  EnergyForCosts,
  Mass,
  Area,
  Length,
  Width,
  EmissionFactor,
  MassFactor,
  EnergyMassFactor,
  Power,
  PowerForCosts,
  MassPower,
  TransportPower,
  HeatingValueSolidFuel,
  HeatingValueGases,
  TransportConsumptionPerT,
  TransportConsumption,
  TransportEmission,
  TransportEmissionPerson,
  TransportEmissionGoods,
  Tonnage,
  Occupancy,
  Employment,
  SpecificFlueGas,
  Volume,
  VolumeFlow,
  LiquidVolume,
  AmbientConcentration,
  EmissionRate,
  PersonTransport,
  GoodsTransport,
  Density,
};
inline constexpr std::size_t kUnitFamilyCount = static_cast<std::size_t>(TUnitFamily::Density) + 1;

/// The built-in plain units, in the order they are created.
enum class TPlainUnit : std::uint8_t {
  MgPerNm3,
  Percent,
  PercentValue,
  VolPercent,
  Val,
  Metre,
  Hour,
  Year,
  HoursPerYear,
  PercentPer100Km,
  Vehicle,
  Km,
  MioEuro,
  Celsius,
};
inline constexpr std::size_t kPlainUnitCount = static_cast<std::size_t>(TPlainUnit::Celsius) + 1;

/// Every built-in unit. Creating it reads the display choices (and the user
/// currencies) from the settings of the current context; destroying it writes
/// the choices that changed.
class TUnitTable {
 public:
  TUnitTable();
  ~TUnitTable();
  TUnitTable(const TUnitTable&) = delete;
  TUnitTable& operator=(const TUnitTable&) = delete;

  TPhysEinheit& Family(TUnitFamily f) const { return *FFamilies[static_cast<std::size_t>(f)]; }
  TEinheit& Plain(TPlainUnit u) const { return *FPlain[static_cast<std::size_t>(u)]; }
  TWaehrung& Currency() const { return *FCurrency; }

  /// The family with this settings key ("energy", "currency", ...); nullptr when none.
  TPhysEinheit* FindFamily(const std::string& iniBez) const;
  /// The families in creation order, the currency last (borrowed).
  std::vector<TPhysEinheit*> Families() const;

  /// Writes every changed display choice now.
  void SaveChangedChoices();
  /// Names the units, the families' entries and captions whose names are
  /// translated texts ("Fahrzeug", "Personen", "Länge", "tSKE" ...) in the
  /// current user-interface language; a family whose shown name changes is
  /// announced as after a change of its choice.
  void RetranslateNames();

 private:
  std::array<std::unique_ptr<TEinheit>, kPlainUnitCount> FPlain;
  std::array<std::unique_ptr<TPhysEinheit>, kUnitFamilyCount> FFamilies;
  std::unique_ptr<TWaehrung> FCurrency;
};

/// Builds the unit table of the current context from its settings (a table
/// built before is freed first).
void BuildUnitTable();
/// Frees the current context's unit table, saving changed display choices;
/// nothing happens when none is built.
void FreeUnitTable();
/// True while the current context has a unit table.
bool UnitTableBuilt();
/// The current context's unit table; raises EQ6InternalError when none is built.
TUnitTable& UnitTable();
/// RetranslateNames of the current context's table (nothing when none is built).
void RetranslateUnitNames();

// The program's units. Each raises EQ6InternalError while no table is built.
TEinheit& UnitMgPerNm3();
TEinheit& UnitPercent();       ///< "%", factor 100: a fraction shown in per cent
TEinheit& UnitPercentValue();  ///< "%", factor 1: a value already in per cent
TEinheit& UnitVolPercent();
TEinheit& UnitVal();
TEinheit& UnitMetre();
TEinheit& UnitHour();
TEinheit& UnitYear();
TEinheit& UnitHoursPerYear();
TEinheit& UnitPercentPer100Km();
TEinheit& UnitVehicle();
TEinheit& UnitKm();
TEinheit& UnitMioEuro();
TEinheit& UnitCelsius();

TPhysEinheit& UnitRatio();
TPhysEinheit& UnitEnergy();
TPhysEinheit& UnitEnergyForCosts();
TPhysEinheit& UnitMass();
TPhysEinheit& UnitArea();
TPhysEinheit& UnitLength();
TPhysEinheit& UnitWidth();
TPhysEinheit& UnitEmissionFactor();
TPhysEinheit& UnitMassFactor();
TPhysEinheit& UnitEnergyMassFactor();
TPhysEinheit& UnitPower();
TPhysEinheit& UnitPowerForCosts();
TPhysEinheit& UnitMassPower();
TPhysEinheit& UnitTransportPower();
TPhysEinheit& UnitHeatingValueSolidFuel();
TPhysEinheit& UnitHeatingValueGases();
TPhysEinheit& UnitTransportConsumptionPerT();
TPhysEinheit& UnitTransportConsumption();
TPhysEinheit& UnitTransportEmission();
TPhysEinheit& UnitTransportEmissionPerson();
TPhysEinheit& UnitTransportEmissionGoods();
TPhysEinheit& UnitTonnage();
TPhysEinheit& UnitOccupancy();
TPhysEinheit& UnitEmployment();
TPhysEinheit& UnitSpecificFlueGas();
TPhysEinheit& UnitVolume();
TPhysEinheit& UnitVolumeFlow();
TPhysEinheit& UnitLiquidVolume();
TPhysEinheit& UnitAmbientConcentration();
TPhysEinheit& UnitEmissionRate();
TPhysEinheit& UnitPersonTransport();
TPhysEinheit& UnitGoodsTransport();
TPhysEinheit& UnitDensity();
TWaehrung& UnitCurrency();

}  // namespace lirvo

#endif
