/// The two concrete conversions: the energy conversion (`TEUmwandlung`),
/// whose output is an energy carrier and whose main input is an energy input
/// product, and the product conversion (`TPUmwandlung`), whose output is a
/// material counted in mass and whose main input is a raw product, converted
/// between mass and energy when that raw product is an energy carrier with
/// mass.
#ifndef PROCESSES_ENERGY_CONVERSION_H
#define PROCESSES_ENERGY_CONVERSION_H

#include "processes/conversion.h"

#include <memory>
#include <string>

namespace lirvo {

class TProductLink;

/// Energy conversion (tag 21141, class code "A6").
///
/// Its main supplier receives r / η for a demand r (η the net efficiency);
/// with the recovery flag the input is counted in mass: r × s / η, s the
/// specific weight of the output fuel.
///
/// Record: the conversion's, then the energy input product's link reference
/// (the null GUID for none; a name in files before 223).
///
/// Ownership: the process owns its energy input link.
class TEUmwandlung : public TUmwandlung {
  LIRVO_CLASS_NAME(TEUmwandlung)
  LIRVO_CLASS_TAG(kTagTEUmwandlung)

  TEUmwandlung();
  /// The product choice "Erzeugnis" over the energy carriers.
  void SelectOutput() override;
  ~TEUmwandlung() override;

  /// "A6".
  std::string GetClassCode() const override;
  /// The product of the energy input link when it resolves, else the
  /// supplier's output product; nullptr without either. Borrowed.
  TLirvoObject* GetInputProduct() const override;
  /// Links `Value` (borrowed) as the energy input product; ObjectChanged.
  void SetInputProduct(TLirvoObject* Value) override;
  /// The energy input link; nullptr until an input product is set. Owned.
  TProductLink* EnergyInputLink() const { return FLEnergieInput.get(); }
  /// The first energy carrier of the project's products (the output of a
  /// new energy conversion); nullptr when none. Borrowed.
  TLirvoObject* FirstSelectableOutput() const override;
  /// Stores the recovery flag (the input is then counted in mass of the
  /// output fuel) and notifies.
  using TRealProzess::SetVerwertung;
  /// True: a standard demand may be given in input units.
  bool CanCalcInputBased() const override;
  /// The base conversion into output units; with UseInput the result is
  /// also turned into output by OutputForMainInput (x units of main input
  /// yield x × η, x × η / specific weight of the output fuel when the input
  /// is recovered).
  double DemandToOutputUnits(bool UseInput, double x) const override;
  /// MissingProduct without input product; InputDiffersFromSupplier unless
  /// the input process yields the input product (and is not this process).
  virtual TCheckFlags CheckInputProduct();
  /// The conversion's flags, MissingProcess without input process, the
  /// input product's flags; FaultyOutput when the recovery flag is set and
  /// the output is no fuel.
  TCheckFlags Check() override;
  /// The conversion's answer plus what the push sends the input process:
  /// MainInputFor(throughput).
  double NachfrageBei(const TProzess* aProc, int Opt) override;
  /// The conversion's push, then the main input gets RestMenge / η (with
  /// the recovery flag RestMenge × specific weight of the output fuel / η).
  /// A net efficiency of 0 or no number, or a recovery without output fuel,
  /// stops the push with EQ6Error naming the process.
  void AddVorleistung() override;
  bool CompilePush(TPushProgram& program) override;
  /// Passes what the push passed on for r × allocation factor (its
  /// MainInputChain) on to the input process; nothing without one. Runs
  /// KeaUmbuchungStep.
  void KeaUmbuchung(double r, int Opt, int ge) final;
  TSupplyStep<void> KeaUmbuchungStep(double r, int Opt, int ge) override;
  /// Capacity as energy per hour (capacity × 3600 × 1e-6), at least 1e-30.
  double CapacityPerHour() const;

  /// The conversion's initial values; the capacity range ends at 1e6.
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;

 protected:
  /// The bookings of TEUmwandlung::AddVorleistung as a program, for every
  /// kind that runs them (no check of the kind).
  bool CompileEnergyConversionPushes(TPushProgram& program);
  /// Over the net efficiency, and first times the output fuel's specific
  /// weight when the input is recovered (counted in mass). EQ6Error naming
  /// the process for a recovery without output fuel or a net efficiency of
  /// 0 or no number.
  TPushChain MainInputChain() const override;

 private:
  /// The output fuel's mass per energy; EQ6Error when the output is no fuel.
  double RecoveredFuelWeight() const;
  std::unique_ptr<TProductLink> FLEnergieInput;
};

/// Product conversion (tag 21143, class code "A7"); output and capacity are
/// counted in mass (kg, t/h).
///
/// Its main supplier receives r / η for a demand r, or r × (1 / s_in) / η
/// when the raw product is an energy carrier with mass of specific weight
/// s_in: a mass demand becomes an energy demand on the carrier's supplier.
/// The same energy factor 1 / s_in scales the input price and the re-booked
/// cumulative energy demand.
///
/// Record: the conversion's, then the raw product's link reference.
///
/// Ownership: the process owns its raw product link.
class TPUmwandlung : public TUmwandlung {
  LIRVO_CLASS_NAME(TPUmwandlung)
  LIRVO_CLASS_TAG(kTagTPUmwandlung)

  /// The product choice "Erzeugnis" over the materials.
  void SelectOutput() override;
  /// The process choice for material or energy suppliers with product and
  /// transport; OK sets all three, then UpdateEnergyFactor.
  void SelectInput() override;

  TPUmwandlung();
  ~TPUmwandlung() override;

  /// "A7".
  std::string GetClassCode() const override;
  /// The product of the raw product link when it resolves, else the
  /// supplier's output product; nullptr without either. Borrowed.
  TLirvoObject* GetInputProduct() const override;
  /// Links `Value` (borrowed) as the raw product; ObjectChanged.
  void SetInputProduct(TLirvoObject* Value) override;
  /// The raw product link; nullptr until a raw product is set. Owned.
  TProductLink* RawProductLink() const { return FLRohProdukt.get(); }
  /// The first material of the project's products; nullptr when none. Borrowed.
  TLirvoObject* FirstSelectableOutput() const override;
  /// Mass (kg); capacity and plant size in mass per hour (t/h).
  TPhysEinheit& ErzeugnisEinheit() const override;
  TPhysEinheit& LeistungEinheit() const override;
  TPhysEinheit& ScalingUnit() const override;
  /// Whether the raw product is an energy carrier with mass.
  bool UsesEnergy() const { return FUsesEnergy; }
  /// Energy per unit mass of the raw product (1 / its specific weight when it
  /// is an energy carrier with mass, else 1).
  double EnergyFactor() const { return FEnergyFactor; }
  /// Recomputes UsesEnergy and EnergyFactor from the raw product (nothing
  /// while loading or without raw product).
  void UpdateEnergyFactor();
  /// True while the raw product is an energy carrier with mass.
  bool RebooksKea() const override;
  /// Capacity (t/h) × hours × 1000: kg per year.
  double JahresMenge(double ActBenutzung) const override;
  /// The conversion's answer plus MainInputFor(throughput) for the input process.
  double NachfrageBei(const TProzess* aProc, int Opt) override;
  /// The conversion's push, then the main input gets RestMenge (× energy
  /// factor when using energy) / Eta. An efficiency of 0 or no number, or an
  /// energy factor that is no finite number, stops the push with EQ6Error.
  void AddVorleistung() override;
  bool CompilePush(TPushProgram& program) override;
  /// Passes r × energy factor / Eta (its MainInputChain) on to the input process; nothing
  /// without one; EQ6InternalError "TPUmwandlung.KeaUmbuchung" when the
  /// process does not use energy. Runs KeaUmbuchungStep.
  void KeaUmbuchung(double r, int Opt, int ge) final;
  TSupplyStep<void> KeaUmbuchungStep(double r, int Opt, int ge) override;
  /// The conversion's flags; InputDiffersFromSupplier when the input
  /// process yields neither a material nor a fuel; without raw product it is
  /// taken from the input process (InputDiffersFromSupplier | Repaired);
  /// WrongEfficiency when the raw product's specific weight gives no finite
  /// energy factor.
  TCheckFlags Check() override;

  void InitValues() override;
  /// The conversion's update, then UpdateEnergyFactor.
  void Update() override;
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;

 protected:
  /// Whether the check needs an input process; a residue treatment does not.
  virtual bool NeedsInputProcess() const;
  /// The bookings of TPUmwandlung::AddVorleistung as a program, for every
  /// kind that runs them (no check of the kind).
  bool CompileProductConversionPushes(TPushProgram& program);
  /// Times the energy factor (when using energy), over Eta: a mass demand
  /// becomes an energy demand on the carrier's supplier. EQ6Error naming the
  /// process for an efficiency of 0 or an energy factor that is no number.
  TPushChain MainInputChain() const override;
  /// The energy factor while using energy (TJ of the carrier per kg counted),
  /// else 1 (InputFactor).
  double SupplierUnitsPerOwnInputUnit() const override;

 private:
  /// The factor the input demand and price are scaled by: the energy factor
  /// when using energy, else 1; EQ6Error naming the process when it is no
  /// finite number.
  double InputFactor() const;

  double FEnergyFactor = 1;
  std::unique_ptr<TProductLink> FLRohProdukt;
  bool FUsesEnergy = false;
};

}  // namespace lirvo

#endif
