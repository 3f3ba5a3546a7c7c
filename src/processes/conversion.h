/// The conversion process (`TUmwandlung`): a real process that turns the
/// product of its main input into its output with an efficiency, draws up to
/// 50 auxiliary energies from supplier processes, carries ranges of capacity
/// and operating hours, a firm share and a fuel cost, and splits the burdens
/// of joint production between its output and its co-products by an
/// allocation rule. Also the registration of the conversion classes.
#ifndef PROCESSES_CONVERSION_H
#define PROCESSES_CONVERSION_H

#include "core/enums.h"
#include "processes/real_process.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lirvo {

class TQ6CustomHtmlWriter;
class TQ6HtmlTable;

/// The number of auxiliary-energy slots (1..nAuxEnergy).
inline constexpr int nAuxEnergy = 50;

/// The set of every allocation rule but allocDefault: what a conversion
/// admits before its products have been examined.
TSetAllocation AllAllocationsButDefault();

/// Conversion with co-product allocation (tag 21140).
///
/// Efficiency. `Eta` is output per unit of main input; the demand and cost
/// arithmetic divides by the net efficiency (GetNetEta), which equals `Eta`
/// after SetEta, Load and Update (combustion computes its own). A net
/// efficiency of 0 or one that is no number makes Check answer
/// WrongEfficiency, and every division by it (demand on the main input,
/// input cost, re-booking, analysis) is refused with an EQ6Error naming the
/// process, so no infinite or undefined amount enters a balance.
///
/// Allocation. The credits of the real process are the co-products; the
/// effective rule (GetAllocation) decides the share of the burdens the main
/// output carries (AllocationFactor) and each co-product carries (the factor
/// stored in its credit link). Every demand on the conversion is scaled by
/// AllocationFactor. Update recomputes the admitted rules and the factors.
///
/// Auxiliary energies, slots 1..50, each empty or one transport link
/// (supplier, consumption per output unit, transport process, distance).
///
/// Record after the real process's: Double Eta, Int16 n and n auxiliary-
/// energy links, Int16 m and m auxiliary-product links (of the real
/// process), four range Doubles, Double firm share, Double fuel cost, Double
/// fuel escalation, Byte allocation (bits 0..6 rule, bit 7 override allowed).
/// Older files are read by their version.
///
/// Ownership: the conversion owns its auxiliary-energy links.
class TUmwandlung : public TRealProzess {
  LIRVO_CLASS_NAME(TUmwandlung)
  LIRVO_CLASS_TAG(kTagTUmwandlung)

  TUmwandlung();
  ~TUmwandlung() override;

  // ---- Efficiency and plant ranges ---------------------------------------------------

  /// Output per unit of main input.
  double Eta() const { return FEta; }
  /// Eta and net efficiency := value; ObjectChanged. Refuses (CheckEfficiency,
  /// EInvalidValue, nothing changes) a value outside the efficiencies a
  /// process may have, but 0: an efficiency not entered yet, which Check
  /// flags (WrongEfficiency) and every balance refuses naming the process.
  void SetEta(double value);
  /// The net efficiency; runs Update first while the calculation state is
  /// below "product lists filtered".
  double GetNetEta() override;
  /// The net efficiency Update would compute with `eta` as the efficiency and
  /// everything else as it is: `eta` here; kinds that compute their own
  /// (combustion, combined heat and power, extraction) say theirs. It never
  /// changes the process.
  virtual double NetEtaAt(double eta) const;
  /// Sets the efficiency whose net efficiency is `value`, inverting NetEtaAt,
  /// so that GetNetEta answers `value` afterwards (within rounding). The
  /// value GetNetEta answers now changes nothing. EInvalidValue (nothing
  /// changes) for a value outside the efficiencies a process may have, or
  /// one that no efficiency gives (a net efficiency that does not follow
  /// the efficiency, such as an extraction's while resources count at 100 %).
  void SetNetEta(double value) override;
  /// Range of operating hours per year and of capacity (capacity unit).
  /// A kind that keeps the capacity range it is worked from in fields of its
  /// own answers those.
  double BenutzungVon() const { return FBenutzungVon; }
  double BenutzungBis() const { return FBenutzungBis; }
  virtual double LeistungVon() const { return FLeistungVon; }
  virtual double LeistungBis() const { return FLeistungBis; }
  /// The ends of the range of operating hours: each from 0 up to a year's
  /// hours, otherwise EInvalidValue and nothing changes.
  void SetBenutzungVon(double value);
  void SetBenutzungBis(double value);
  /// The ends of the capacity range; a kind that answers a range of its own
  /// stores the value there, so that what is set is what is read back.
  virtual void SetLeistungVon(double value);
  virtual void SetLeistungBis(double value);
  /// Share of the capacity that is firm (1 = all).
  double FirmShare() const { return FFirmShare; }
  void SetFirmShare(double value);
  /// Escalation of the fuel cost; kept in the record, not calculated with.
  double FuelEscalation() const { return FFuelEscalation; }
  void SetFuelEscalation(double value);

  // ---- Allocation --------------------------------------------------------------------

  /// The effective rule: the program-wide setting when the override is
  /// allowed and the setting is one of the admitted rules, else the own rule.
  TAllocation GetAllocation() const override;
  /// Stores the own rule, UpdateAllocationFactor, ObjectChanged. A rule the
  /// class cannot weigh (allocFW309 outside combined heat and power) raises
  /// EQ6InternalError "TUmwandlung.SetAllocation" and nothing changes.
  void SetAllocation(TAllocation Value) override;
  /// The own rule, whatever the override says.
  TAllocation OriginalAllocation() const { return FAllocation; }
  /// The rules this process admits (bit k = rule k).
  TSetAllocation PossibleAllocations() const { return FPossibleAllocations; }
  /// Share of the burdens the main output carries (1 = all).
  double AllocationFactor() const { return FAllocationFactor; }
  /// Whether the effective rule differs from the own rule.
  bool AllocationIsOverridden() const { return FAllocationIsOverridden; }
  /// The allocation rows of the process description, each a new row of
  /// `table`: the rule entered (when it may override the default), the rule
  /// used and, for a rule that weighs the outputs, the share of the main
  /// output and of every co-product in per cent. Nothing without credits
  /// while no rule applies.
  virtual void EnumAllocation(TQ6HtmlTable& table) const;
  /// The real process's rows, then the efficiency (gross and, when it
  /// differs, net), in maker mode the capacity and use ranges, and the firm
  /// share when it is not 1.
  void EnumCapacity(TQ6HtmlTable& table) const override;
  /// The real process's rows, then under "Hilfsenergie " one row per filled
  /// auxiliary-energy slot: product, supplier, energy per output unit and
  /// the transport with its distance.
  void EnumAuxLinks(TQ6HtmlTable& table) const override;
  /// The allocation rows as a small table of their own (names, no links):
  /// what the conversion window's explain button shows.
  void ExplainAllocation(TQ6CustomHtmlWriter& writer) const;
  bool AllowAllocationOverride() const { return FAllowAllocationOverride; }
  /// Stores, UpdateAllocationFactor, ObjectChanged.
  void SetAllowAllocationOverride(bool value);
  /// Recomputes the main output's and the credits' factors for the effective
  /// rule; answers whether that rule differs from the own rule. A rule whose
  /// products are missing, or whose weights sum to exactly 0, leaves the
  /// main output carrying everything. allocFW309 raises EQ6InternalError
  /// "TUmwandlung.UpdateAllocationFactor" (only combined heat and power
  /// weighs it).
  virtual bool UpdateAllocationFactor();
  /// Corrects an own rule that does not fit the products (with a message)
  /// and any rule of a process without credits (silently); answers true.
  virtual bool CheckAllocation();
  /// The rule a new conversion starts with: allocNone.
  virtual TAllocation DefaultAllocation() const;
  /// Which rules the products admit (nothing while loading).
  virtual void UpdatePossibleAllocations();
  /// Whether the effective rule needs a product (output or co-product) that
  /// is missing, so its factors fall back to the main output carrying all.
  bool AllocationLacksProducts() const;

  // ---- Auxiliary energies (slots 1..50) ----------------------------------------------

  /// The slots kept so far (up to 50); the slots after them are empty.
  int AESlots() const override;
  /// Supplier and transport process of slot `i`; nullptr for an empty slot
  /// or one outside 1..50. Borrowed.
  TProzess* GetAESource(int i) const override;
  TProzess* GetAETransportSystem(int i) const override;
  /// Consumption per output unit and distance (km) of slot `i`; 0 for an empty slot.
  double GetAEVerbrauch(int i) const override;
  double GetAELength(int i) const override;
  /// The link's name and the supplier's output product name; empty for an
  /// empty slot.
  std::string GetAESourceName(int i) const override;
  std::string GetAEProductName(int i) const override;
  /// Set one value of slot `i`, creating the line when the slot is empty;
  /// ObjectChanged. ERangeError outside 1..50.
  void SetAESource(int i, TProzess* aProc) override;
  void SetAEVerbrauch(int i, double r) override;
  void SetAELength(int i, double r) override;
  void SetAETransportSystem(int i, TProzess* aProc) override;
  /// The highest slot whose supplier resolves; 0 when none.
  int GetMaxHE() const;
  /// The number of non-empty slots.
  int CountAuxEnergies() const;
  /// Puts supplier `aProc` and transport `aGT` (borrowed, may be nullptr)
  /// into slot `i`; a slot that holds a supplier and the slots after it move
  /// down by one first. When that would push a line out of slot 50 the user
  /// is told and nothing changes; false then.
  bool InsertAuxEnergy(int i, TProzess* aProc, TProzess* aGT);
  /// Frees slot `i`; the later slots move up, slot 50 becomes empty.
  virtual void DeleteAE(int i);
  /// Swaps slots `i` and `j`.
  void ExChangeAuxEnergy(int i, int j);
  /// The link of slot `i`; nullptr for an empty slot or one outside 1..50.
  /// Owned by the conversion. Inline: the demand push walks all 50 slots at
  /// every step.
  TTransportLink* AuxEnergyLink(int i) const {
    if (i < 1 || i > static_cast<int>(FLAuxEnergy.size())) return nullptr;
    return FLAuxEnergy[static_cast<std::size_t>(i - 1)].get();
  }
  /// The slots up to the highest one that may be occupied, element 0 being
  /// slot 1 (nullptr where empty); the slots after them are empty. For the
  /// push, which passes over every line in slot order.
  std::span<const std::unique_ptr<TTransportLink>> AuxEnergySlots() const { return FLAuxEnergy; }

  // ---- Cost --------------------------------------------------------------------------

  /// Price of one unit of main input, in its supplier's unit (the unit
  /// MainInputPerOutput counts in, the price is stored and typed in): with
  /// UseInputCost the input product's
  /// price, or when that is 0 the input process's product cost; the stored
  /// fuel cost without UseInputCost or when the lookup comes back to this
  /// process through a cycle of suppliers. Runs InputCostStep.
  double GetInputCost() const final;
  TSupplyStep<double> InputCostStep() const override;
  /// Stores the fuel cost; ObjectChanged.
  void SetInputCost(double r) override;
  /// The real process's record, the yearly input cost (MainInputFor the
  /// yearly output at InputCostStep) and the input's transport.
  TSupplyStep<std::unique_ptr<TCost>> CostDataStep(double ActBenutzung, double ActScaling) override;

  // ---- Demand and bookings -------------------------------------------------------------

  /// Books Zusaetzlich × AllocationFactor.
  void AddNachfrage(double Zusaetzlich) override;
  /// Books Zusaetzlich as it stands, without the allocation factor: a demand
  /// on the plant as a whole, for a supply system that counts the
  /// co-products as its own supply and so leaves no share of the burdens
  /// with them.
  void AddWholeNachfrage(double Zusaetzlich);
  /// AllocationFactor: what AddNachfrage books of a demand.
  double OwnBurdenShare() const override { return FAllocationFactor; }
  TReceiveRule ReceiveRule() const override;
  void PrefetchPushData() const override;
  /// The real process's push, then the auxiliary energies and the auxiliary
  /// products; the main input is pushed by the kinds.
  void AddVorleistung() override;
  /// Walks the auxiliary-energy suppliers, then as the real process.
  void IterVorleistung() override;
  /// The real process's answer plus the auxiliary energies and their transports.
  double NachfrageBei(const TProzess* aProc, int Opt) override;
  /// The real process's conversion, then negative auxiliary energies without
  /// transport become credits of their suppliers; the number of changes.
  int UpdateCreditLinks() override;
  /// The real process's answer or a negative auxiliary-energy consumption.
  bool HasCredit() const override;
  /// The real process's conversion; the efficiency and the auxiliary
  /// energies follow the lower heating values.
  void ConvertToLHV() override;
  /// The real process's options (its push holds the auxiliary energies);
  /// ERangeError, before anything is inserted, when FirstOption lies outside
  /// 1..18.
  void CreateAnalysisOptions(IAnalysisScenario& aScen, int FirstOption, int Level, double Menge) override;

  // ---- Model object behaviour ----------------------------------------------------------

  /// The real process's flags; PointsToItself when it supplies one of its
  /// own auxiliary energies; WrongEfficiency for a net efficiency of 0 or no
  /// number; then CheckAllocation, and WrongAllocationRule when the rule
  /// still lacks a product it weighs.
  TCheckFlags Check() override;
  bool HasLinkTo(const TLirvoRootObject* item) const override;
  /// The real process's replacements, then suppliers and transports of the
  /// auxiliary energies; the count.
  int Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  void InitValues() override;
  /// The real process's update, net efficiency := Eta, the admitted rules
  /// and the allocation factors.
  void Update() override;
  void Store(TQ6BinaryWriter& writer) const override;
  /// Reads the record of any version from 130 on. A slot count outside
  /// 0..50 or an allocation rule the class cannot weigh raises EQ6Error
  /// naming the source and value.
  void Load(TQ6BinaryReader& reader) override;

 protected:
  /// The bookings of AddVorleistung of a conversion (without the main input,
  /// which the kinds push) as a program.
  bool CompileConversionPushes(TPushProgram& program);
  /// One unit of main input over the net efficiency (a kind that pushes its
  /// main input gives its own chain); EQ6Error as NetEtaDivisor.
  TPushChain MainInputChain() const override;
  /// Whether the class weighs rule `rule`; every rule but allocFW309 here
  /// (combined heat and power adds it).
  virtual bool AcceptsAllocation(TAllocation rule) const;
  /// The net efficiency as a divisor: EQ6Error naming the process when it is
  /// 0 or no number.
  double NetEtaDivisor();
  /// Eta as a divisor, with the same refusal.
  double EtaDivisor() const;
  /// Refuses (EQ6Error naming the process) a divisor of 0 or no number.
  double CheckedDivisor(double eta) const;
  /// The stored net efficiency, without bringing the process up to date.
  double GetNetEtaValue() const { return FNetEta; }
  /// Kinds that weigh their outputs themselves store their own rule, the
  /// rules they admit and the main output's share here, without weighing
  /// again or notifying.
  void SetAllocationValue(TAllocation rule) { FAllocation = rule; }
  void SetPossibleAllocationsValue(TSetAllocation rules) { FPossibleAllocations = rules; }
  void SetAllocationFactorValue(double factor) {
    FAllocationFactor = factor;
    FAllocationIsOverridden = FAllocation != GetAllocation();
  }
  /// Stores a net efficiency of its own (kinds that compute one).
  void SetNetEtaValue(double value) { FNetEta = value; }
  /// The step of the re-booking that passes `r` on to the main input
  /// process `input`. A loop of main inputs has no finite sum: when the
  /// re-booking comes back to this conversion a third time it stops with
  /// EQ6Error naming it (a loop through a transport is met at the transport
  /// before and reported there, as the transport guards its own re-booking).
  TSupplyStep<void> PassKeaOn(TProzess& input, double r, int Opt, int ge);
  /// Sets the upper end of the capacity range without notification (initial values).
  void SetLeistungBisValue(double value) { FLeistungBis = value; }
  /// The initial values of this class (also run by the constructor).
  void InitConversionValues();

 private:
  struct TAllocationWeights;

  static void CheckSlot(int i, const char* routine);
  std::optional<TAllocationWeights> WeightsOf(TAllocation rule) const;
  void LoadAuxLinks(TQ6BinaryReader& reader);
  void LoadOldAuxLinks(TQ6BinaryReader& reader);
  void LoadRanges(TQ6BinaryReader& reader);
  void LoadAllocation(TQ6BinaryReader& reader);
  /// Puts a link read from the record into auxiliary-product slot `i`.
  void TakeAuxProductLink(int i, std::unique_ptr<TTransportLink> link);

  double FEta = 1;
  double FNetEta = 1;
  TSetAllocation FPossibleAllocations = AllAllocationsButDefault();
  TAllocation FAllocation = TAllocation::allocNone;
  double FBenutzungVon = 0.01;
  double FBenutzungBis = 8760;
  double FFuelCost = 0;
  double FFuelEscalation = 0;
  double FLeistungVon = 1e-6;
  double FLeistungBis = 1e9;
  double FFirmShare = 1;
  /// Slots 1..size (at most 50), the later ones empty: most conversions use
  /// a few, and a project may hold a million processes.
  std::vector<std::unique_ptr<TTransportLink>> FLAuxEnergy;
  bool FAllowAllocationOverride = false;
  bool FAllocationIsOverridden = false;
  double FAllocationFactor = 1;
  /// Set while the input price is being looked up (a cycle of suppliers
  /// that comes back here answers the stored fuel cost).
  mutable bool FInputCostLookup = false;
  /// How many re-bookings pass through this conversion at the moment.
  int FKeaPasses = 0;
};

/// `object` as a conversion; nullptr for none or another class.
inline TUmwandlung* AsUmwandlung(TLirvoRootObject* object) { return dynamic_cast<TUmwandlung*>(object); }

/// Registers the conversion, the energy conversion and the product
/// conversion in the object class registry.
void RegisterConversionClasses();

}  // namespace lirvo

#endif
