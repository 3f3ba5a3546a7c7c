/// Vehicles: processes that sell a transport service by driving
/// (`TVerkehrsmittel`), and its two kinds, passenger (`TPersonenVerkehr`) and
/// freight vehicles (`TGueterVerkehr`). Turnover is counted in vehicle
/// kilometres; a demand in person or tonne kilometres is divided by the load
/// factor on arrival.
#ifndef PROCESSES_VEHICLE_H
#define PROCESSES_VEHICLE_H

#include "processes/real_process.h"

#include <array>
#include <memory>
#include <string>

namespace lirvo {

class TFBrennstoff;

/// Driving modes 0..9: 0 holds totals or averages, 1..9 the modes in use.
inline constexpr int nDrivingModes = 9;
/// Fuel slots 0..3: 0 holds totals or averages, 1..3 the fuels.
inline constexpr int nFuelVehicle = 3;
/// Values per driving mode in the record: the mileage of three fuels, then
/// nine air pollutants and 23 greenhouse gases for three fuels each.
inline constexpr int kValuesPerMode = 3 + 9 * 3 + 23 * 3;

/// [mode 0..9][fuel 0..3].
using TDrivingModeArr = std::array<std::array<double, nFuelVehicle + 1>, nDrivingModes + 1>;

/// A vehicle process (tag 21151): a real process whose output is driven
/// kilometres. Up to three fuels, fuel 1 being the main input (its supplier
/// and transport in the main input link); consumption, mileage and emission
/// factors per driving mode and fuel. The auxiliary products are given per
/// 1000 vehicle km.
///
/// The totals over modes and fuels (index 0 entries) and the process's
/// emission factors are caches, rebuilt after every change on first use.
///
/// Record after the real process's: fuel 1, fuels 2 and 3, the supply links of
/// fuels 2 and 3, the mode count, the consumptions of modes 1..count for each
/// fuel, the load factor, the 50 auxiliary-product links, fuel cost and
/// escalation, and per mode 99 values (mileage of three fuels, factors 1..9
/// and 12..34 for three fuels each). Older files are read by their version.
class TVerkehrsmittel : public TRealProzess {
  LIRVO_CLASS_NAME(TVerkehrsmittel)
  LIRVO_CLASS_TAG(kTagTVerkehrsmittel)

  /// The pattern of the class's workbook template ("process_trans_%s").
  std::string ExcelTemplate() const override;

  TVerkehrsmittel();
  ~TVerkehrsmittel() override;

  // ---- Fuels (slots 1..3) -------------------------------------------------------------

  /// The fuel product of slot `nf`; nullptr when unset. ERangeError outside 1..3.
  TLirvoObject* GetFuel(int nf) const;
  /// Links `product` as the fuel of slot `nf` (nullptr clears it).
  void SetFuel(int nf, TLirvoObject* product);
  /// The fuel's name; empty when unset.
  std::string GetFuelName(int nf) const;
  /// Slot 1: the main input's supplier; slots 2, 3: the supply link's; nullptr without.
  TProzess* GetFuelSource(int nf) const;
  void SetFuelSource(int nf, TProzess* process);
  /// The transport process of the slot's fuel; nullptr without.
  TProzess* GetFuelTransport(int nf) const;
  /// Slot 1 needs the main input link (EQ6InternalError otherwise).
  void SetFuelTransport(int nf, TProzess* process);
  /// Transport length of the slot's fuel; 0 without supply.
  double GetFuelTransportLength(int nf) const;
  void SetFuelTransportLength(int nf, double km);
  /// The number of slots holding a fuel product; at least 1.
  int FuelCount() const;
  /// Whether slot `nf` is on the walk over the fuels: slot 1 always, slots 2
  /// and 3 when they hold a fuel product.
  bool FuelInUse(int nf) const;
  /// The share of fuel `nf` in the total mileage (0..3; 0 gives 1).
  double GetFuelShare(int nf) const;

  // ---- Driving modes ----------------------------------------------------------------

  int CountModes() const { return FCountModes; }
  /// Accepts 1..9; anything else raises ERangeError "TVerkehrsmittel.SetCountModes".
  void SetCountModes(int n);
  /// Consumption in MJ per vehicle km; index 0 the mileage-weighted averages.
  double GetSpezVerbrauch(int dm, int nf) const;
  /// dm or nf 0 (or out of range) raises ERangeError; nothing is stored.
  void SetSpezVerbrauch(int dm, int nf, double value);
  /// Mileage in km/a; index 0 the totals.
  double GetFahrLeistung(int dm, int nf) const;
  void SetFahrLeistung(int dm, int nf, double value);
  /// The factor of emission `ei` for mode `dm` and fuel `nf` in kg per
  /// vehicle km; dm 0 gives GetEF. A fuel-driven vehicle derives SO2, HCl, HF
  /// and CO2 from its fuels. ERangeError for 10, 11 and the aggregates.
  double GetEFDM(TEI_All ei, int dm, int nf) const;
  /// Stores a per-mode factor; the fuel-derived indexes 1, 3, 4, 10 and 12 of a
  /// fuel-driven vehicle raise EQ6InternalError "TVerkehrsmittel.SetEFDM".
  void SetEFDM(TEI_All ei, int dm, int nf, double value);
  /// The caption of driving mode `mode` for the modes in use.
  std::string HeaderDrivingMode(int mode) const;
  /// Consumption (liquid fuels also in litres per 100 km) and mileage by fuel
  /// and (with more than one) by mode, the mileage shares when there is more
  /// than one fuel or mode, then lifetime, land use and employees.
  void EnumCapacity(TQ6HtmlTable& table) const override;
  /// Each emission whose factor is not 0, per vehicle km and per transport
  /// service; the pollutants and greenhouse gases also by fuel and mode.
  void EnumDirectEmissions(TQ6HtmlTable& table) const override;
  /// Each fuel with its supplier, its share of the mileage and its transport.
  void EnumMainInput(TQ6HtmlTable& table) const override;
  /// The real process's cost rows, then the cost per person or tonne km.
  void EnumCostDetails(TQ6HtmlTable& table) override;

  // ---- Load and fuel cost --------------------------------------------------------------

  /// Persons or tonnes per vehicle.
  double GetBeladung() const override { return FBeladung; }
  /// Refuses a value that is not above 0 (EQ6Error naming the vehicle): the
  /// demand arrival, the product cost and the net efficiency divide by it.
  void SetBeladung(double value) override;
  double FuelCost() const { return FFuelCost; }
  double FuelEscalation() const { return FFuelEscalation; }
  void SetFuelEscalation(double value);
  void SetInputCost(double r) override;
  /// Without looked-up prices the entered fuel cost; with them the fuels'
  /// variable costs (or their suppliers' product costs) per TJ, each weighted
  /// by the fuel's share of the energy burnt (by its share of the mileage
  /// when nothing is burnt).
  double GetInputCost() const override;

  /// The cost record of one vehicle (the size given is not used), its yearly
  /// fuel cost the mean consumption times the fuel cost per TJ times the
  /// mileage (with looked-up prices the sum over the fuels of price ×
  /// consumption × share of the mileage), the carriage of each fuel on its
  /// transport as the push books it, its turnover the yearly mileage.
  TSupplyStep<std::unique_ptr<TCost>> CostDataStep(double ActBenutzung, double ActScaling) override;
  /// The cost per vehicle km divided by the load: per person or tonne km.
  TSupplyStep<double> ErzeugnisKostenStep() override;
  /// The cost without inputs on the same basis: per person or tonne km.
  double GetProcessCostNoInput() override;
  /// A cost of the record (per vehicle km) per unit of output: over the
  /// load, per person or tonne km.
  double PerOutputUnit(double perVehicleKm) const override { return perVehicleKm / FBeladung; }

  // ---- The process's answers ----------------------------------------------------------

  /// The total mileage (km/a).
  double GetLeistung() const override;
  /// The capacity follows from the mileage: ERangeError "TVerkehrsmittel.SetLeistung".
  void SetLeistung(double r) override;
  /// The yearly mileage, whatever the hours.
  double JahresMenge(double ActBenutzung) const override;
  /// One vehicle.
  double ScalingValue() const override;
  /// "Fahrzeug": investment, fixed costs and building materials are given per vehicle.
  TEinheit& ScalingUnit() const override;
  /// Fuel 1's name, then "/" and the name of each further fuel.
  std::string InputProductName() const override;
  /// Fuel 1's supplier's name (empty without), then "/" and the name of
  /// each supplier of fuels 2 and 3.
  std::string InputProcessName() const override;
  TPhysEinheit& InputEinheit() const override;
  TPhysEinheit& LeistungEinheit() const override;
  TPhysEinheit& ErzeugnisEinheit() const override;
  TPhysEinheit& ErzeugnisEFaktor() const override;
  TPhysEinheit& Umsatzeinheit() const override;
  /// The unit of an emission factor per transport service.
  virtual TPhysEinheit& SpecEFaktor() const;
  bool HasOutputProduct() const override;
  bool CanCalcInputBased() const override;
  /// Whether any slot holds a fuel of the fuel classes.
  bool FuelDriven() const override;
  /// Whether any slot holds a liquid solid-or-liquid fuel.
  bool HasLiquidFuel() const;
  /// Whether slot `nf` (1..3) holds a liquid solid-or-liquid fuel.
  bool IsLiquidFuel(int nf) const;
  /// Tells how many inputs there are, then asks for the supplier, fuel and
  /// transport of each of the three slots in turn; Cancel keeps a slot.
  void SelectInput() override;
  /// Fuel 1; when unset, the main input's output (then stored as fuel 1).
  TLirvoObject* GetInputProduct() const override;
  void SetInputProduct(TLirvoObject* aProduct) override;
  /// Transport service per TJ of fuel 1; 0 without consumption.
  double GetNetEta() override;
  /// kg per vehicle km; SO2, HCl, HF and fossil CO2 of a fuel-driven vehicle
  /// from its fuels' consumption, the rest from the per-mode tables.
  double GetEF(TEI_All ei) const override;
  void StoreEF(TEI_All ei, double r) override;

  // ---- Demand push ---------------------------------------------------------------------

  /// Person or tonne km in; vehicle km (amount / load) booked while
  /// transports count; nothing otherwise.
  void AddNachfrage(double Zusaetzlich) override;
  /// All of a demand (carried at the load factor, GetBeladung) while
  /// transports count; none otherwise, as AddNachfrage books it.
  double OwnBurdenShare() const override;
  TReceiveRule ReceiveRule() const override;
  /// The real process's push, then fuels 2 and 3, fuel 1 through the main
  /// input, and the auxiliary products per 1000 vehicle km.
  void AddVorleistung() override;
  /// The push as a program, for passenger and freight vehicles (which book
  /// nothing of their own).
  bool CompilePush(TPushProgram& program) override;
  void IterVorleistung() override;
  double NachfrageBei(const TProzess* aProc, int Opt) override;

  // ---- Model object behaviour -------------------------------------------------------

  /// Real-process flags; a mode count of 0, a fuel without supplier (repaired
  /// from the first process delivering it when there is one), no main input,
  /// and a load factor not above 0 (FaultyOutput).
  TCheckFlags Check() override;
  bool HasLinkTo(const TLirvoRootObject* item) const override;
  int Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  bool FixUp() override;
  /// Marks the caches stale, then the process's notification.
  void ObjectChanged() override;
  void ConvertToLHV() override;
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  /// A stored mode count of 0 becomes 3; above 9 raises EQ6Error naming the source.
  void Load(TQ6BinaryReader& reader) override;
  /// Files older than the current version that have no main input and were
  /// last changed after 13 July 2007 carry the rest of an empty link record.
  void ReadInputLink(TQ6BinaryReader& reader) override;

 protected:
  bool IsVehicle() const override;
  /// 1000: auxiliary products are given per 1000 vehicle km.
  double AuxProductBasis() const override;
  /// Fuel 1 per vehicle km (its consumption × 1e-6 × its share of the km):
  /// the turnover is counted in vehicle km, so the load factor stays out.
  TPushChain MainInputChain() const override;

 private:
  static void CheckFuelSlot(int nf, const char* routine);
  TTransportLink* SupplyLink(int nf) const;
  TTransportLink& NeedSupplyLink(int nf);
  /// The factor of `ei` per MJ of the fuel in slot `nf`: SO2, HCl, HF and
  /// fossil CO2 of a fuel; 0 otherwise.
  double FuelFactor(int nf, TEI_All ei) const;
  void UpdateDM() const;
  void UpdateEF() const;
  void LoadModes(TQ6BinaryReader& reader);
  void LoadAux(TQ6BinaryReader& reader);

  mutable bool FUpdateNeededDM = true;
  mutable bool FUpdateNeededEF = true;
  double FBeladung = 1;
  double FFuelCost = 0;
  double FFuelEscalation = 0;
  std::array<std::unique_ptr<TProductLink>, nFuelVehicle> FLTreibstoff;
  std::array<std::unique_ptr<TTransportLink>, 2> FLFuelSource;
  mutable TDrivingModeArr FSpezVerbrauch{};
  mutable TDrivingModeArr FFahrLeistung{};
  int FCountModes = 1;
  // [ei 1..9][mode 1..9][fuel 1..3], stored from index 0.
  std::array<std::array<std::array<double, 3>, 9>, 9> FEFDMFix{};
  // [ei 12..34][mode 1..9][fuel 1..3].
  std::array<std::array<std::array<double, 3>, 9>, 23> FEFDMGHG{};
  mutable std::array<double, 9> FEFFixCache{};
  mutable std::array<double, 23> FEFGHGCache{};
  mutable int FInputCostIteration = 0;
};

/// A passenger vehicle (tag 21152): person km.
class TPersonenVerkehr : public TVerkehrsmittel {
  LIRVO_CLASS_NAME(TPersonenVerkehr)
  LIRVO_CLASS_TAG(kTagTPersonenVerkehr)

  std::string GetClassCode() const override;
  TGUID GetErzeugnisGUID() const override;
  std::string ErzeugnisName() const override;
  TPhysEinheit& ErzeugnisEinheit() const override;
  TPhysEinheit& SpecEFaktor() const override;
  /// The vehicle's rows, then the occupancy.
  void EnumCapacity(TQ6HtmlTable& table) const override;
};

/// A freight vehicle (tag 21153): tonne km. Its record adds whether the data
/// include the empty return trip.
class TGueterVerkehr : public TVerkehrsmittel {
  LIRVO_CLASS_NAME(TGueterVerkehr)
  LIRVO_CLASS_TAG(kTagTGueterVerkehr)

  bool IsDoubleWay() const { return FIsDoubleWay; }
  /// Documents the data only; enters no calculation.
  void SetIsDoubleWay(bool value);

  std::string GetClassCode() const override;
  TGUID GetErzeugnisGUID() const override;
  std::string ErzeugnisName() const override;
  TPhysEinheit& ErzeugnisEinheit() const override;
  TPhysEinheit& SpecEFaktor() const override;
  /// The vehicle's rows, then the tonnage and whether the data include the return trip.
  void EnumCapacity(TQ6HtmlTable& table) const override;
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  /// Files before 241 carry no flag: one driving mode means the data include
  /// the return trip.
  void Load(TQ6BinaryReader& reader) override;

 private:
  bool FIsDoubleWay = false;
};

/// The fuel as a liquid of known heating value and density; nullptr for
/// anything else, whose volume means nothing.
const TFBrennstoff* AsLiquidFuel(const TLirvoObject* product);
/// Consumption in MJ per km of the liquid `fuel` as litres per 100 km, in the
/// display units of liquid volume and length.
double LitresPer100Km(double mjPerKm, const TFBrennstoff& fuel);

/// Registers the vehicle, passenger and freight vehicle classes.
void RegisterVehicleClasses();

}  // namespace lirvo

#endif
