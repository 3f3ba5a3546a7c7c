/// The combustion process (`TVerbrennung`): an energy conversion that burns
/// one fuel or a mix of up to ten and computes from the fuels' composition,
/// a reference O2 content and the user's raw-gas values the flue gas, the
/// raw and clean gas of every pollutant, the emission factors, the ash and
/// desulphurisation residues and the sorbent of up to three treatment stages.
#ifndef PROCESSES_COMBUSTION_H
#define PROCESSES_COMBUSTION_H

#include "processes/energy_conversion.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lirvo {

class TBrennstoff;
class TFilter;
class TProcessLink;

/// The number of fuel slots (1..nFuel) and of treatment stages (1..nFilter).
inline constexpr int nFuel = 10;
inline constexpr int nFilter = 3;

/// The dilution tables: the peak value (short range) and the average (long range).
enum class TDilution : std::uint8_t { Dil_ShortRange = 0, Dil_LongRange = 1 };

/// Ambient concentration (µg/m³) per emission rate (kg/h) from a stack of
/// `height` m, a step function of the height; a height that is no number
/// takes the lowest step.
double DilutionFactor(TDilution dil, double height);

/// Combustion (tag 21142, class code "A5").
///
/// Concentrations are mg/Nm³ of dry flue gas at the reference O2 content,
/// specific flue-gas volumes Nm³ per MJ of fuel, emission factors kg per
/// unit of output. The fuels come from the fuel mixer at the input (shares
/// by the mixer's amounts) or are the input product alone.
///
/// Two things differ from a plain reading of the combustion arithmetic: the
/// sorbent of a stage is summed over all fuel slots (as the residue is), each
/// slot weighted by its share of the fuel, and the stages' energy is counted
/// once, deducted from the net efficiency only when the main output feeds
/// them (FilterEnergy 0); otherwise the auxiliary input named by
/// FilterEnergy supplies it.
///
/// Record after the energy conversion's: Double BezO2, Double SpAgO2LHV of
/// slot 1, 6 Doubles of the user raw gas (NOx, other dust, CO, NMVOC, H2S,
/// NH3), 22 Doubles of greenhouse gases 13..34, 3 stage links, Int8
/// FilterEnergy, Double StackHeight, 13 Doubles of inherent capture of 1, 2,
/// 3, 4, 11, 6, 13, 7, 14, 12, 9, 8, 10. Fuels are not stored: the first
/// calculation takes them from the input again.
class TVerbrennung : public TEUmwandlung {
  LIRVO_CLASS_NAME(TVerbrennung)
  LIRVO_CLASS_TAG(kTagTVerbrennung)

  /// The pattern of the class's workbook template ("process_combustion_%s").
  std::string ExcelTemplate() const override;

  TVerbrennung();
  ~TVerbrennung() override;

  /// "A5".
  std::string GetClassCode() const override;

  /// Reference O2 content (vol-%); ObjectChanged.
  double BezO2() const { return FBezO2; }
  void SetBezO2(double value);
  /// Stack height (m); ObjectChanged.
  double StackHeight() const { return FStackHeight; }
  void SetStackHeight(double value);
  /// 0: the main output feeds the stages; 1..50 the auxiliary input that does.
  int FilterEnergy() const { return FFilterEnergy; }
  void SetFilterEnergy(int value);

  /// The number of fuel slots in use; assigns the fuels first when it is 0.
  int GetCountFuels();
  /// Fuel of slot 1..10; nullptr for an empty slot. ERangeError outside.
  TBrennstoff* GetFuel(int nf) const;
  double GetFuelShare(int nf) const;

  /// Treatment stage 1..3; nullptr when unset. ERangeError outside.
  TFilter* GetFilter(int i) const;
  /// Points stage `i` to `process` (borrowed, may be nullptr); ObjectChanged.
  void SetFilter(int i, TFilter* process);

  /// Inherent capture of emission index 1..14 (0 elsewhere); the setter
  /// stores min(r, 1) and raises EQ6InternalError "TVerbrennung.SetIC" outside.
  double GetIC(int ei) const;
  void SetIC(int ei, double r);

  /// Raw gas of `ei` for fuel slot `nf` (0 the mix).
  double GetRGFuel(int ei, int nf) const;
  /// The raw-gas value the user set for `ei` (NOx, CO, NMVOC, H2S, NH3, dust,
  /// greenhouse gases); 0 for those computed from the fuel.
  double UserRawGasValue(int ei) const {
    const double* field = UserRawGasField(ei);
    return field ? *field : 0.0;
  }
  /// Stores the user raw-gas value of 2, 6..9, 11 or 13..34 (nf is not
  /// used); EQ6InternalError "TVerbrennung.SetRG" for the fuel-derived ones.
  void SetRGFuel(int ei, int nf, double r);
  /// Combined removal of the stages: 1 − ∏(1 − removal of stage i).
  double GetAF(int ei) const;
  /// Share of the raw gas that leaves the stack; EQ6InternalError for dust (5).
  double GetReleaseFactor(int ei) const;
  /// Clean gas of `ei` for slot `nf` (0 the mix).
  double GetAKFuel(int ei, int nf) const;
  /// Clean gas of `ei` for slot `nf` in ppm by volume; 0 where the pollutant
  /// has no volume concentration (dust).
  double GetPpm(int ei, int nf) const;
  /// The main output per hour at capacity, in the capacity unit: what every
  /// figure per hour or per year of the plant (flue gas, emission rates,
  /// immissions, the standards test) multiplies a factor per unit of output
  /// by. The capacity; a kind whose capacity is not its main output says
  /// what its fuel yields of that output.
  virtual double OutputPower() const;
  /// The yearly main output of one plant run `ActBenutzung` full-load hours:
  /// OutputPower over those hours, so that every yearly figure (costs per
  /// unit, employment, land use) comes from the year of the same output as
  /// the figures per hour.
  double JahresMenge(double ActBenutzung) const override;
  /// The efficiency at which the plant makes its capacity of its fuel, which
  /// the capacity is divided by for the thermal input: the net efficiency. A
  /// kind whose net efficiency refers to another product than its capacity
  /// answers the efficiency of the capacity itself.
  virtual double CapacityEta() const;
  /// The fuel the plant burns per hour at capacity (the firing capacity that
  /// sizes the flue-gas stages): GetLeistung / CapacityEta.
  double ThermalInput() const;
  /// Flue-gas rate in Nm³/h of slot `nf` (0 the share-weighted mix): the
  /// flue gas per unit of output × OutputPower (the capacity itself is the
  /// fuel of a recovery plant).
  double GetFluegasRate(int nf) const;
  /// CO2 content (vol-%) of the flue gas at the reference O2 of slot `nf` (0 the mix).
  double GetBezCO2(int nf) const;
  /// Operating hours of slot `nf`: the hours of use times its share (0 all hours).
  double GetFuelHours(int nf) const;
  /// Specific flue-gas volume at the reference O2 per MJ of lower heating value.
  double SpAgO2LHV(int nf) const;
  /// The factor taking a fuel's raw gas to the reference O2 content.
  double Verduennung(int nf) const;
  /// Sorbent consumption of stage 1..3 per unit of output.
  double SorbensConsum(int stage) const;
  /// The net efficiency of the last calculation, read without calculating again.
  double NetEta() const;
  /// Whether the factor of emission index `ei` follows from the fuels (SO2,
  /// HCl, HF, dust, fly ash, CO2, ash, gypsum): setting it keeps nothing.
  static bool DerivesFromFuels(int ei);
  /// The name of the fuel of slot 1..10; empty for an empty slot.
  /// ERangeError outside.
  std::string GetFuelName(int nf) const;
  /// Lower over upper heating value of the fuel of slot `nf` (0 for an empty
  /// slot); for 0 the share-weighted ratio of the slots in use.
  /// ERangeError for a slot outside 1..10 or a mix without fuels.
  double GetLHVHHV(int nf) const;
  /// Emission rate in kg/h of user-defined air emission `i` (0-based):
  /// its factor × OutputPower × 0.0036.
  double GetUDEER(int i) const;
  /// Clean-gas concentration in mg/Nm³ of user-defined air emission `i`:
  /// its factor × OutputPower × 3600 over the flue-gas rate of the mix; 0
  /// while the plant has no flue gas.
  double GetUDERG(int i) const;
  /// The first energy carrier that is no fuel (a combustion makes heat or
  /// power from its fuels); nullptr when none. Borrowed.
  TLirvoObject* FirstSelectableOutput() const override;

  /// Emission factor per unit of output, computed from the current data.
  double GetEF(TEI_All ei) const override;
  /// An entered factor: 0 and indexes outside 1..45 raise EQ6InternalError;
  /// the fuel-derived 1, 3, 4, 5, 10, 12, 35 and 36 are ignored; the others
  /// go to the real process (which refuses 11), and for 2, 6..9 and 13..34
  /// the raw gas that gives the factor is stored as the user value.
  void StoreEF(TEI_All ei, double r) override;
  /// Emission factor of fuel slot `nf`; 0 is the process's GetEF.
  double GetEFFuel(int ei, int nf) const;

  /// Emission rate in kg/h: GetEFFuel × OutputPower × 0.0036.
  double GetER(int ei, int nf) const;
  /// Immission per emission rate for the stack of this plant.
  double Dilution(TDilution dil, int nf) const;
  /// Plant generations of stage `i` within the combustion's lifetime:
  /// Trunc((lifetime − 0.1) / stage lifetime) + 1; 1 without a stage.
  /// ERangeError when the count does not fit a whole number.
  int FilterGenerations(int i) const;

  /// Treated flue gas per unit of output in Nm³ (the fuels' flue gas at the
  /// reference O2, weighted by their shares, over the net efficiency unless
  /// the plant recovers its input): what every stage receives per unit.
  double StageFluegasPerOutput() const;
  /// The energy all stages use per unit of output (flue gas × SpecConsum).
  double StageEnergyPerOutput() const;

  /// The conversion's push, then per stage the treated flue gas to the stage
  /// and RestMenge × sorbent to its sorbent supplier; the stages' energy goes
  /// to the supplier of the auxiliary input FilterEnergy names (with
  /// FilterEnergy 0 the net efficiency carries it instead).
  void AddVorleistung() override;
  bool CompilePush(TPushProgram& program) override;
  /// The conversion's walk, then the stages and their sorbent suppliers.
  void IterVorleistung() override;
  /// The conversion's answer plus the flue gas of a stage, the sorbent of a
  /// stage's supplier and the stages' energy of the auxiliary supplier.
  double NachfrageBei(const TProzess* aProc, int Opt) override;
  /// The conversion's record plus the stages: their investment
  /// (InvestCarriedPerSize) and fixed cost per unit of capacity, the stage's
  /// figures per unit of firing capacity over CapacityEta; the variable cost
  /// per unit of output, over the net efficiency.
  TSupplyStep<std::unique_ptr<TCost>> CostDataStep(double ActBenutzung, double ActScaling) override;
  /// The stages' investment per unit of capacity: each generation's (the
  /// first in full, the k-th later one discounted by (1 + interest)^(−k ×
  /// stage lifetime)), the stage's figure per unit of firing capacity over
  /// CapacityEta.
  double InvestCarriedPerSize(double interestRate) const override;
  /// Calls `visit` (stage, generation k from 0, investment per unit of
  /// capacity) for every generation of every set stage, in stage order: the
  /// stage's investment per unit of firing capacity over CapacityEta, the
  /// k-th later generation discounted by (1 + interest)^(−k × stage
  /// lifetime). The cost record and the report's rows both walk it.
  void ForEachStageGeneration(double interestRate,
                              const std::function<void(const TFilter&, int, double)>& visit) const;

  /// The fuel mixer's output product when a fuel mixer feeds the plant,
  /// else the conversion's input product, else the fuel of slot 1. Borrowed.
  TLirvoObject* GetInputProduct() const override;
  /// The conversion's setter, then slot 1 takes the product as its fuel
  /// (without one, the input process's output product is set instead), and
  /// the plant is recomputed.
  void SetInputProduct(TLirvoObject* Value) override;
  /// True: the fuels' composition gives the emissions.
  bool FuelDriven() const override;
  /// The price of a unit of fuel. One fuel: the conversion's price. Several:
  /// the entered price when the input price is not looked up, else the
  /// supplier's output cost, and when that is 0 the fuels' own variable
  /// costs weighted by their shares.
  TSupplyStep<double> InputCostStep() const override;
  /// The process choice over fuel suppliers with product and transport,
  /// preset with the current input; OK sets all three (the product
  /// recomputes the plant).
  void SelectInput() override;
  /// The conversion's check of the input product when one fuel is burnt;
  /// a mix has several input products and nothing to compare.
  TCheckFlags CheckInputProduct() override;
  /// Update, then the conversion's flags; MissingProduct without fuel or
  /// with a used slot that has none, WrongEfficiency for a net efficiency
  /// not above 0, WrongFlueGasEnergyLink when FilterEnergy names an
  /// auxiliary input without supplier.
  TCheckFlags Check() override;
  /// The conversion's replacements, then stages and fuels that were
  /// `oldObject` become `newObject`; the count.
  int Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  /// The conversion's answer, or whether `item` is a stage or a fuel.
  bool HasLinkTo(const TLirvoRootObject* item) const override;
  /// Deletes auxiliary input `i`; the stages' energy input follows its slot
  /// when a later one moves up, and falls back to the main output (0) when
  /// the input that fed the stages is deleted.
  void DeleteAE(int i) override;

  /// The conversion's rows, then "Brennstoffeinsatz": fuel per unit of
  /// output, gross and, when the stages take their energy off, net.
  void EnumCapacity(TQ6HtmlTable& table) const override;
  /// Fuels, flue gas and stack, the stages and their energy, raw gas,
  /// capture and removal per fuel, clean gas, emission rates, immission
  /// estimates (with a standards collection), the real process's rows and
  /// the stages' sorbent.
  void EnumDirectEmissions(TQ6HtmlTable& table) const override;
  /// The conversion's cost rows, then the stages' investment with their
  /// discounted reinvestments.
  void EnumCostDetails(TQ6HtmlTable& table) override;
  /// The stages' investment rows: per stage the first investment for the
  /// firing capacity, each later generation discounted to the first
  /// start-up, and the sum with the plant's own; nothing without a stage.
  void EnumFilterInvestment(TQ6HtmlTable& table) const;

  /// Recomputes fuels, net efficiency, stored factors, residues and sorbent.
  void VerbrennungsRechnung();
  /// The conversion's update, then VerbrennungsRechnung.
  void Update() override;
  /// `eta` less the share of the output the flue-gas stages take when the
  /// output feeds them.
  double NetEtaAt(double eta) const override;
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  /// Reads the record of any version from 130 on. Raw-gas values of
  /// greenhouse gases the model no longer carries are dropped, and when any
  /// of them was not 0 the user is told once which positions were dropped.
  /// A stage-energy input above 50 raises EQ6Error naming the source.
  void Load(TQ6BinaryReader& reader) override;

 protected:
  /// The bookings of TVerbrennung::AddVorleistung as a program, for every
  /// kind that runs them (no check of the kind).
  bool CompileCombustionPushes(TPushProgram& program);
  /// The net efficiency VerbrennungsRechnung sets and divides every factor
  /// it stores per unit of output by (residues, sorbent, the stored
  /// factors): this class's NetEtaAt(`eta`). A kind whose main output is not
  /// the one the efficiency refers to says the net efficiency of its main
  /// output, so that what is stored is per unit of what a demand asks for.
  virtual double CalculationNetEtaAt(double eta) const;

 private:
  void LoadRawGas(TQ6BinaryReader& reader, int version);
  void LoadStagesAndCapture(TQ6BinaryReader& reader, int version);
  bool AssignFuels();
  static TBrennstoff* AsFuel(TLirvoObject* product);
  /// The first process of the collection whose output product is a fuel; nullptr when none.
  static TProzess* FirstFuelSupplier();
  double RawGasMix(int ei) const;
  /// Raw gas of `ei` for `fuel` at dilution `d`; the user values need no fuel.
  double RawGasOf(int ei, const TBrennstoff* fuel, double d) const;
  double CleanGasMix(int ei) const;
  double CleanGas(int ei, double rg10, double rg11, double rg) const;
  double FuelCO2Factor(int nf) const;
  /// The energy the flue-gas stages take per hour with `eta` as the efficiency.
  double FilterEnergyPerHour(double eta) const;
  /// What one fuel slot still carries into the next stage, in mg/Nm³ of
  /// that fuel's own flue gas.
  struct TFuelGas {
    double SO2 = 0, HCl = 0, HF = 0, Fly = 0;
  };
  /// Flue gas of the mix at the reference O2 per MJ of fuel: each slot's
  /// specific volume weighted by its share.
  double MixFluegasVolume() const;
  /// Removal by stage `stage`: the residue, ash and sorbent of each slot's
  /// own pollutants weighted by its share, the NOx and other dust all
  /// slots share removed once in the flue gas of the mix.
  void ApplyFilterStage(int stage, std::array<TFuelGas, nFuel>& gas);
  double& UserRawGas(int ei);
  /// The raw-gas value the user sets for `ei` (NOx, CO, NMVOC, H2S, NH3,
  /// dust, greenhouse gases); nullptr for those computed from the fuel.
  const double* UserRawGasField(int ei) const;
  static std::size_t Slot(int nf);

  bool FInitVerbrennung = false;
  double FBezO2 = 0;
  std::array<double, nFuel> FBezCO2{};
  int FCountFuels = 0;
  int FFilterEnergy = 0;
  std::array<TBrennstoff*, nFuel> FFuel{};
  std::array<double, nFuel> FFuelShare{};
  std::array<double, 14> FIC{};
  std::array<std::unique_ptr<TProcessLink>, nFilter> FLFilter;
  double FRohNOxP = 0, FRohStbP = 0, FRohCOP = 0, FRohNMVP = 0, FRohH2SP = 0, FRohNH3P = 0;
  std::array<double, 22> FRohGHG{};  // 13..34
  std::array<double, nFilter> FSorbensConsum{};
  std::array<double, nFuel> FSpAgO2HHV{};
  std::array<double, nFuel> FSpAgO2LHV{};
  double FStackHeight = 10;
  std::array<double, nFuel> FVerduennung{};
  // Working values of one calculation: NOx and other dust after capture.
  double FWorkNOx = 0;
  double FWorkDust = 0;
};

}  // namespace lirvo

#endif
