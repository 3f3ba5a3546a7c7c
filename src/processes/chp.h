/// The combined heat and power process (`TQ6CHPProcess`): a combustion that
/// delivers electricity and heat and splits its burdens between them by
/// energy, by energy equivalents, or by the FW 309 rule (the power lost for
/// an extraction-condensing turbine, the Carnot efficiency of the heat for a
/// back-pressure turbine or a CHP unit).
#ifndef PROCESSES_CHP_H
#define PROCESSES_CHP_H

#include "processes/combustion.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lirvo {

/// The kind of CHP plant, which decides how the FW 309 rule weighs the heat.
enum class TQ6Fw309 : std::uint8_t {
  Q6FW309Stromverlust = 0,  ///< extraction-condensing turbine: by the power lost per unit of heat
  Q6Fw309Heisswasser = 1,   ///< back-pressure turbine or CHP unit on a hot-water network: Carnot of flow/return
  Q6FW309Dampf = 2,         ///< back-pressure turbine or CHP unit on a steam network: Carnot of the steam
};
inline constexpr int kFw309Count = 3;

/// The standard objects a new CHP plant looks for in the project.
inline constexpr const char* kElectricityProductGUID = "{0E0B235D-9043-11D3-B2C8-0080C8941B49}";
inline constexpr const char* kHeatProductGUID = "{0E0B24C6-9043-11D3-B2C8-0080C8941B49}";
inline constexpr const char* kCHPCategoryGUID = "{0E0B254E-9043-11D3-B2C8-0080C8941B49}";

/// Combined heat and power (tag 21213): a combustion whose main output is
/// electricity or heat, the other product being its first co-product.
///
/// Plant data: the capacity P (maximum electric capacity, MW), the hours of
/// use h, of which hc in CHP mode, the electric capacity Pc at maximum heat
/// extraction and the thermal capacity Pth; the gross electric efficiency η.
/// A year gives E = P (h − hc) + Pc hc of electricity, H = Pth hc of heat and
/// F = P h / η of fuel (capacity × hours).
///
/// The effective rule sets the shares of electricity se and heat sh: by
/// energy E : H, by energy equivalents 2.5 E : H, by FW 309 E : β H with β the
/// power-loss factor (P − Pc) / Pth of an extraction-condensing plant or the
/// Carnot efficiency of the heat. The main output carries its share (the
/// conversion's allocation factor), co-product 0 the other. The net
/// efficiency is what the year makes of its main output per unit of fuel,
/// E / F or H / F, so that a demand of either asks for the fuel of that
/// output and a year's products carry se F and sh F. An extraction-condensing
/// plant makes less electricity in CHP mode than at capacity: E / F < η.
/// Stages fed by the plant's output (FilterEnergy 0) run on its electricity
/// (fans and pumps), whichever product is called main: the S the stages take
/// in a year comes off E, and the plant delivers E − S of electricity and H
/// of heat under either label. With electricity as main output the stages'
/// energy per unit of fuel comes off the net efficiency, (E − S) / F; with
/// heat it stays H / F and the electricity that comes with the heat is
/// E − S. The weighing counts the electricity delivered, E − S, so both
/// labels split the burdens alike. A plant whose stages take more than its
/// electricity (E − S < 0) is refused by Check (StagesExceedElectricity).
/// The year of main output is the net efficiency times F, so that costs,
/// employment and land use per unit are per unit of the main output
/// delivered, and the year burns F with either main output.
///
/// Weights that sum to 0 leave both shares 0 and make Check report
/// WrongAllocationRule (the balance refuses the plant rather than dividing
/// by 0).
///
/// A demand in output units is the energy conversion's, as for every other
/// energy conversion: a single-process calculation of one unit of the main
/// output is the balance of one unit of it. The co-product that comes with
/// it is the year's co-product over the year's main output, per unit.
///
/// Record after the combustion's: Byte kind of plant, Doubles flow, return,
/// steam and ambient temperature, Pth, Pc, hc, Boolean electricity is the
/// main output (read from file version 243 on; older files keep true).
class TQ6CHPProcess : public TVerbrennung {
  LIRVO_CLASS_NAME(TQ6CHPProcess)
  LIRVO_CLASS_TAG(kTagTQ6CHPProcess)

  TQ6CHPProcess();
  ~TQ6CHPProcess() override;

  // ---- Plant data (each setter notifies) -----------------------------------------------

  /// Electric capacity at maximum heat extraction (MW); a value above the
  /// capacity is stored as the capacity.
  double PElCHP() const { return FPelCHP; }
  void SetPElCHP(double value);
  /// Thermal capacity of the heat extraction (MW).
  double PTh() const { return FPth; }
  void SetPTh(double value);
  /// Mean flow and return temperature of the hot-water network, the steam
  /// temperature and the mean ambient temperature during heat extraction (°C).
  double TempFlow() const { return FTempFlow; }
  void SetTempFlow(double value);
  double TempReturn() const { return FTempReturn; }
  void SetTempReturn(double value);
  double TempSteam() const { return FTempSteam; }
  void SetTempSteam(double value);
  double TempAmbient() const { return FTempAmbient; }
  void SetTempAmbient(double value);
  /// Hours of use in CHP mode (h/a), part of the hours of use.
  double HoursOfUseCHP() const { return FHoursOfUseCHP; }
  void SetHoursOfUseCHP(double value);
  TQ6Fw309 FW309() const { return FFW309; }
  void SetFW309(TQ6Fw309 value);
  /// Whether electricity (true) or heat is the main output.
  bool MainOutputIsElectricity() const { return FMainOutputIsElectricity; }
  void SetMainOutputIsElectricity(bool value);
  /// Pc / Pth. The setter keeps Pc and sets Pth := Pc / r; r not above 0
  /// raises EQ6InternalError "NewPowerToHeatRatio < 0".
  double PowerToHeatRatio() const;
  void SetPowerToHeatRatio(double r);

  // ---- Derived quantities ------------------------------------------------------------

  /// E, H and F of one year (capacity unit × h). F is P h without efficiency.
  double AnnualElectricity() const;
  /// The electricity a year delivers: E less what the stages the output
  /// feeds take of it, F × StageEnergyPerFuel, whichever product is main.
  double NetAnnualElectricity() const;
  double AnnualHeat() const;
  double AnnualFuel() const;
  /// (P − Pc) / Pth for an extraction-condensing plant (a thermal capacity
  /// below 1e-30 is first set to 1), 0 for the back-pressure kinds.
  double PowerLossFactor();
  /// The Carnot efficiency of the heat: 0 for an extraction-condensing plant;
  /// (Tm − Ta) / Tm with Tm the logarithmic mean of flow and return (K) on a
  /// hot-water network (equal temperatures: Tm is that temperature); (Ts − Ta)
  /// / Ts (Ts in K) on a steam network.
  double EtaCarnot() const;
  /// Whether the last weighing found weights that sum to 0.
  bool AllocationUnweighable() const { return FAllocationUnweighable; }

  // ---- Overrides ----------------------------------------------------------------------

  /// Recomputes the shares (nothing while loading): a rule outside energy,
  /// energy equivalents and FW 309 becomes FW 309 ("Allocation set to
  /// FW309"). Answers whether the effective rule differs from the own rule.
  bool UpdateAllocationFactor() override;
  /// Nothing to correct: UpdateAllocationFactor keeps the rule admissible.
  bool CheckAllocation() override;
  /// allocFW309.
  TAllocation DefaultAllocation() const override;
  /// Always energy, energy equivalents and FW 309.
  void UpdatePossibleAllocations() override;
  /// The combustion's update, then the net efficiency NetEtaAt(η) and the
  /// shares again, now that the calculation knows the flue gas whose
  /// treatment takes its share of the electricity. A nested update does
  /// nothing.
  void Update() override;
  /// The stored net efficiency, without updating first.
  double GetNetEta() override;
  /// As Update computes it: MainOutputPerFuel less StageEnergyPerFuel with
  /// electricity as main output, MainOutputPerFuel with heat (the stages run
  /// on the electricity, not on the heat).
  double NetEtaAt(double eta) const override;
  /// What a unit of fuel yields of the main output over the year at the
  /// electric efficiency `eta`: E / F (η itself for a plant that never
  /// runs), or H / F (0 without fuel).
  double MainOutputPerFuel(double eta) const;
  /// The electricity the stages take per unit of fuel when the plant's
  /// output feeds them (FilterEnergy 0), the combustion's deduction; 0
  /// otherwise and for an efficiency not above 0.
  double StageEnergyPerFuel(double eta) const;
  /// η (1 without an efficiency): the capacity is electric whichever product
  /// is main, so its fuel (ThermalInput: P / η, whichever product is the main
  /// output), the stages' firing capacity and their cost follow the electric
  /// efficiency, not the net efficiency of heat.
  double CapacityEta() const override;
  /// The main output per hour: what ThermalInput yields of it at the net
  /// efficiency, P for a back-pressure plant of electricity without stages.
  /// Every figure per hour comes from the same fuel with either main output,
  /// and so does the year (JahresMenge): E less what the stages take, or H,
  /// F of fuel with either.
  double OutputPower() const override;
  /// Changes nothing: negative auxiliary energies stay auxiliary energies. 0.
  int UpdateCreditLinks() override;
  /// The electricity product of the standard data set, else the first
  /// immaterial energy carrier; nullptr without either.
  TLirvoObject* FirstSelectableOutput() const override;
  /// The combustion's flags; WrongAllocationRule when the weights sum to 0;
  /// StagesExceedElectricity when the stages take more than the plant's
  /// electricity (NetAnnualElectricity below 0), with either main output.
  TCheckFlags Check() override;
  /// Capacity, hours, capacities, efficiency, power-loss figures,
  /// temperatures and Carnot efficiency.
  void EnumCapacity(TQ6HtmlTable& table) const override;
  /// The rule entered (when it may be overridden), the rule used, and the
  /// shares of the main output and of co-product 0, whatever the rule.
  void EnumAllocation(TQ6HtmlTable& table) const override;
  /// The co-product that comes with one unit of the main output: heat over
  /// the electricity the stages leave with electricity as main output, that
  /// electricity over heat with heat (NetAnnualElectricity either way). None
  /// when the year yields no main output (not above 0).
  std::optional<double> CoProductPerMainOutput() const;
  /// The co-product that comes with one unit of fuel: the year's co-product
  /// (the electricity the stages leave, or the heat) over the year's fuel.
  /// None when the year burns no fuel (not above 0).
  std::optional<double> CoProductPerFuel() const;
  /// Co-product 0 is the one the plant data decide: CoProductPerMainOutput,
  /// whatever amount its link holds (which is what the balance books). Any
  /// other credit as entered.
  std::optional<double> CoProductPerOutput(int i) const override;
  /// False for co-product 0, whose amount the plant data decide.
  bool CoProductAmountEntered(int i) const override;
  /// The line about the co-product that a single-process result does not
  /// count: "Unberücksichtigtes Koppelprodukt: amount unit name", the amount
  /// being the standard demand × CoProductPerMainOutput, or × CoProductPerFuel
  /// `onInput` (the standard demand being fuel then), in the energy display
  /// unit. Empty when that figure is none.
  std::string UnUsedByProductText(bool onInput = false) const;
  /// Writes UnUsedByProductText for the report's basis as a line of the
  /// result report, when there is one.
  void EnumUnUsedByProduct(TQ6CustomHtmlWriter& writer, bool useEnergyInput) const override;

  /// The initial values; a new plant also takes the first fuel supplier of
  /// the project as its input (else the first fuel), the heat product of the
  /// standard data set (else the first non-fuel carrier with mass) as its
  /// co-product and the CHP category of the standard data set.
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  /// A kind of plant outside 0..2 raises EQ6Error naming the source.
  void Load(TQ6BinaryReader& reader) override;
  /// The combustion's bookings: the plant books nothing of its own.
  bool CompilePush(TPushProgram& program) override;

 protected:
  /// Every rule may be stored: one outside the three is replaced at the next weighing.
  bool AcceptsAllocation(TAllocation rule) const override;
  /// NetEtaAt, the net efficiency Update sets, so that residues, sorbent
  /// and the stored factors are per unit of the main output the year
  /// delivers.
  double CalculationNetEtaAt(double eta) const override;

 private:
  /// The two shares of the effective rule, the electricity weighed as the
  /// year delivers it (NetAnnualElectricity); both 0 (and the flag set) when
  /// the weights sum to 0.
  void Shares(double& se, double& sh);

  bool FUpdating = false;
  bool FMainOutputIsElectricity = true;
  TQ6Fw309 FFW309 = TQ6Fw309::Q6Fw309Heisswasser;
  double FPth = 1;
  double FPelCHP = 1;
  double FTempFlow = 90;
  double FTempReturn = 70;
  double FTempSteam = 140;
  double FTempAmbient = 9;
  double FHoursOfUseCHP = 1000;
  bool FAllocationUnweighable = false;
};

/// Registers the CHP process in the object class registry.
void RegisterCHPClasses();

}  // namespace lirvo

#endif
