/// The energy-system scenario and its option: an option describes the supply
/// of one year or variant (electric and thermal demand as capacity and annual
/// energy, transport and distribution links that carry shares of it with
/// losses, plant links with unit counts and full-load hours, and an electric
/// and a thermal grid that supply what the plants leave open), keeps its
/// energy balance after every change and pushes the plants' and grids' annual
/// energy into the process network. The scenario can present its options as
/// the years of a time series.
#ifndef PROJECT_EM_SCENARIO_H
#define PROJECT_EM_SCENARIO_H

#include "core/links.h"
#include "project/scenario.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

class TProzess;
class TQ6CustomHtmlWriter;
class TRealProzess;
class TTransport;
class TUmwandlung;

/// The four demand kinds of an energy-system option, in the order of their
/// storage: electric capacity (MW), electric annual energy (TJ), thermal
/// capacity (MW), thermal annual energy (TJ).
enum class TDemandTyp : std::uint8_t { dtMWEl, dtTJEl, dtMWTh, dtTJTh };
inline constexpr int kDemandTypCount = 4;
inline constexpr std::array<TDemandTyp, kDemandTypCount> kAllDemandTyps{TDemandTyp::dtMWEl, TDemandTyp::dtTJEl,
                                                                       TDemandTyp::dtMWTh, TDemandTyp::dtTJTh};

/// Transport and distribution slots 1..nTD, plant slots 1..nPP.
inline constexpr int nTD = 20;
inline constexpr int nPP = 250;
/// The most units one plant slot may count: far beyond the plants of any
/// energy system (a count a client got wrong, such as 2^31 - 1, is refused).
inline constexpr int kMaxPlantUnits = 100'000'000;

/// MW running one hour give 0.0036 TJ.
inline constexpr double kTJPerMWh = 0.0036;

/// Whether a product counts as electric (an immaterial energy carrier);
/// every other product counts as thermal. False for none.
bool IsElectricProduct(const TLirvoObject* product);

/// A transport and distribution link: a transport process (electric line,
/// material transport or pipeline) carrying `Share` of the demand over
/// `Length` km in `No` parallel lines.
///
/// Record: the link, Double Length, Double Share (the line count is derived).
class TTDDefinition : public TProcessLink {
 public:
  TTDDefinition() { ClearValues(); }

  double Length() const { return FLength; }
  void SetLength(double km) { FLength = km; }
  /// The share of the demand carried, a fraction.
  double Share() const { return FShare; }
  void SetShare(double share) { FShare = share; }
  /// The number of parallel lines found by the last balance.
  int No() const { return FNo; }
  /// Whether the last balance found a target of no capacity, which can carry
  /// nothing (the line count is then 0).
  bool CapacityMissing() const { return FCapacityMissing; }

  /// The target as a transport; nullptr without one. Borrowed.
  TTransport* Transport() const;
  /// Share × demand × Length × the target's loss per km / 100 when the target
  /// is an electric line (`electric`) or a pipeline (not `electric`); 0 otherwise.
  double GetLoss(double demand, bool electric) const;
  /// Derives the line count for `demand` (MW) of the target's kind: the
  /// integer part of Share × demand / capacity − CalcEps + 1, at most
  /// 2147483647 and at least 0. A target without capacity gets 0 lines and
  /// the capacity flag; a link without target keeps its count.
  void CalcLineCount(double demand);

  /// Null link, Length 100, Share 1, no lines.
  void Clear() override;
  void Load(TQ6BinaryReader& reader) override;
  void Store(TQ6BinaryWriter& writer) const override;

 private:
  void ClearValues();

  double FLength = 100;
  double FShare = 1;
  int FNo = 0;
  bool FCapacityMissing = false;
};

/// A plant link: `No` units of a conversion running `h` full-load hours.
///
/// Record: the link, Int32 No, Double h (older files: Int16 for both).
class TPPDefinition : public TProcessLink {
 public:
  TPPDefinition() { ClearValues(); }

  int No() const { return FNo; }
  void SetNo(int count) { FNo = count; }
  double h() const { return Fh; }
  /// Stores `hours` clamped to the target's range of full-load hours (0..8760
  /// without a conversion target), and never past the hours of a year.
  void Seth(double hours);
  /// Stores `hours` as it is (records of files).
  void SethDirect(double hours) { Fh = hours; }

  /// The target as a conversion; nullptr without one. Borrowed.
  TUmwandlung* Conversion() const;
  /// One unit's main output at capacity, in MW: what a combustion's fuel at
  /// capacity yields of its main output (OutputPower; for a CHP the heat or
  /// the electricity, whichever is main, not its electric capacity), the
  /// capacity of any other conversion; 0 without a conversion target.
  double OutputPower() const;
  /// The capacity of all units in MW of the electric (`electric`) or the
  /// thermal kind: OutputPower × No × the target's outputs of the kind per
  /// unit of its main output (its co-products as the plant data give them),
  /// times its firm share when `firm`; 0 without a conversion target.
  double GetCapacity(bool electric, bool firm) const;
  double MWEl() const { return GetCapacity(true, false); }
  double MWTh() const { return GetCapacity(false, false); }
  double FirmEl() const { return GetCapacity(true, true); }
  double FirmTh() const { return GetCapacity(false, true); }
  double TJEl() const { return MWEl() * Fh * kTJPerMWh; }
  double TJTh() const { return MWTh() * Fh * kTJPerMWh; }
  /// The annual output the plants are asked for: No × OutputPower × h ×
  /// 0.0036, in the target's output units; 0 without a conversion target.
  double AnnualOutput() const;
  /// Whether the option counts co-product i (from 0) of the target as
  /// supply: every co-product that names a product counts towards the
  /// capacity of its kind. False without a conversion target.
  bool CountsCoProduct(int i) const;
  /// The share of the target's burdens that the outputs the option counts
  /// carry: 1 less the allocation factors of the co-products it does not
  /// count. 1 without a conversion target.
  double CountedShare() const;
  /// The throughput the option books on the target for its annual output:
  /// AnnualOutput × CountedShare, the plant with all it supplies to the
  /// option, not the main output's allocated share alone.
  double BookedOutput() const { return AnnualOutput() * CountedShare(); }

  /// Null link, one unit, 5000 hours.
  void Clear() override;
  void Load(TQ6BinaryReader& reader) override;
  void Store(TQ6BinaryWriter& writer) const override;

 private:
  void ClearValues();

  int FNo = 1;
  double Fh = 5000;
};

/// The option of an energy-system scenario (tag 21179).
///
/// Only the leading slots whose links have targets count (AnzahlTD,
/// AnzahlPP). Every setter recomputes the balance (CalcSum) and marks the
/// option changed. CalcOption uses the values of the last CalcSum.
///
/// Record after the model object's record: Boolean OKAll, 4 Booleans of the
/// flags, 4 Doubles each of demand, grid exchange and generation, the
/// electric and the thermal grid link, 250 plant records (6 up to version
/// 204), 20 transport records (from version 208 on). The stored flags, grid
/// exchange and generation are recomputed after reading.
class TEMScenarioOption : public TScenarioOption {
  LIRVO_CLASS_NAME(TEMScenarioOption)
  LIRVO_CLASS_TAG(kTagTEMScenarioOption)

  TEMScenarioOption();
  ~TEMScenarioOption() override;

  // ---- Demand and balance ------------------------------------------------------------

  double GetDemand(TDemandTyp dt) const { return FDemand[Index(dt)]; }
  /// Stores the demand, CalcSum, ObjectChanged. A demand other than 0 outside
  /// kMinSystemDemand..kMaxSystemDemand (negative, subnormal, not finite)
  /// raises EInvalidValue and changes nothing.
  void SetDemand(TDemandTyp dt, double r);
  /// Demand plus transport and distribution losses.
  double GetFullDemand(TDemandTyp dt) const { return FDemand[Index(dt)] + FLoss[Index(dt)]; }
  double GetGeneration(TDemandTyp dt) const { return FGeneration[Index(dt)]; }
  double GetGridEx(TDemandTyp dt) const { return FGridEx[Index(dt)]; }
  double GetSumLoss(TDemandTyp dt) const { return FLoss[Index(dt)]; }
  /// The balance flag of the last CalcSum.
  bool GetOK(TDemandTyp dt) const { return FOK[Index(dt)]; }
  /// CalcSum, then whether all four flags hold.
  bool OKAll();
  /// Why the balance refuses the option, in the interface's language: the
  /// first demand the plants and the grid do not meet (what they give and
  /// what is asked, losses included), or the first line without capacity.
  /// Empty when neither is the case.
  std::string WhyNotMet();
  /// Recomputes losses, line counts, generation, grid exchange and the flags.
  void CalcSum();

  // ---- Grids -------------------------------------------------------------------------

  /// The electric and the thermal grid process; nullptr for none. Borrowed.
  TProzess* GridEl() const;
  TProzess* GridTh() const;
  /// Set a grid (nullptr removes it); CalcSum, ObjectChanged.
  void SetGridEl(TProzess* process);
  void SetGridTh(TProzess* process);

  // ---- Transport and distribution slots (1..20) --------------------------------------

  int AnzahlTD() const;
  /// The link of slot i; nullptr for a slot without link object or outside 1..20. Borrowed.
  TTDDefinition* GetTDDefinition(int i) const;
  TTransport* GetTDProcess(int i) const;
  std::string GetTDName(int i) const;
  double GetTDLength(int i) const;
  double GetTDShare(int i) const;
  int GetTDCount(int i) const;
  /// Create the link when the slot is empty, store, CalcSum, ObjectChanged.
  /// ERangeError outside 1..20.
  void SetTDLength(int i, double r);
  void SetTDShare(int i, double r);
  /// Creates the link when missing and sets its target only.
  void SetTDObject(int i, TProzess* process);
  /// Inserts a link to `process` at position i (brought into 1..AnzahlTD + 1)
  /// with the process's transport distance and share 1; nothing for none or
  /// when all 20 slots are used. CalcSum, ObjectChanged.
  void InsertTD(int i, TProzess* process);
  /// Clears used slot i, moves the later used links down; CalcSum.
  /// ERangeError outside 1..20; nothing for an unused slot.
  void DeleteTD(int i);
  /// Lets the user choose another energy-transport process for used slot i
  /// in the process choice, preset with the current one; on OK the link
  /// takes it, the losses and line counts follow and the option counts as
  /// changed. True when the link changed; nothing outside the used slots. A
  /// process that is no transport is refused with a message.
  bool EditTD(int i);
  /// The loss of slot i in demand kind `dt`: pipelines count for the thermal
  /// kinds, electric lines for the electric kinds.
  double TDLoss(int i, TDemandTyp dt) const;

  // ---- Plant slots (1..250) ----------------------------------------------------------

  int AnzahlPP() const;
  TPPDefinition* GetPPDefinition(int i) const;
  TUmwandlung* GetPPObject(int i) const;
  std::string GetPPName(int i) const;
  int GetPPCount(int i) const;
  double GetPPHours(int i) const;
  /// MWEl, TJEl, MWTh or TJTh of slot i; 0 for an empty slot.
  double GetPPGeneration(TDemandTyp dt, int i) const;
  /// Store, CalcSum, ObjectChanged. ERangeError outside 1..250;
  /// EInvalidValue, changing nothing, for a slot past the plants
  /// (1..AnzahlPP), a count outside 0..kMaxPlantUnits, or hours outside more
  /// than 0 up to 8760 or outside the plant's range of operating hours.
  void SetPPCount(int i, int count);
  void SetPPHours(int i, double r);
  void SetPPObject(int i, TProzess* process);
  /// Inserts a plant link to `process` at position i with one unit and the
  /// process's full-load hours; as InsertTD.
  void InsertPP(int i, TProzess* process);
  /// As DeleteTD for the plant slots.
  void DeletePP(int i);
  /// Changes the full-load hours of plant `row` (1..plants) so that the
  /// annual energy of its kind (electric for electricity, thermal for heat)
  /// closes, within the plant's range of hours. Answers 0 nothing done (no
  /// plant, no kind, no demand of the kind, no energy of the plant), 1
  /// already balanced, 2 hours lowered, 3 raised, 4 held at the lower bound,
  /// 5 at the upper bound.
  int AdjustHours(int row);
  /// As EditTD for plant slot i, over energy processes; a process that is no
  /// conversion can't run as a plant and is refused with a message. The
  /// whole balance of the option follows.
  bool EditPP(int i);

  // ---- Balance -----------------------------------------------------------------------

  /// What the option asks of `process`: the output pushed into each plant
  /// slot that names it (its AnnualOutput, electric and thermal plants
  /// alike), the demand booked on the sources of its negative auxiliary
  /// energies and on the credited processes of the co-products it counts
  /// (when the plant allocates by credit), the grid exchange of the grid it
  /// is, the throughput of each line slot that names it (UnpushedTurnover),
  /// the construction materials of the whole lines and of the plants beyond
  /// their throughput, and a pipeline line's pumping energy.
  double NachfrageBei(const TLirvoObject* process) const override;
  /// For a plant: what the plant slots that name it book beyond its main
  /// output's allocated share of their annual output (BookedOutput less
  /// AllocationFactor × AnnualOutput).
  double UnallocatedTurnover(const TProzess& process) const override;
  /// For a line: its share of the energy the option's lines carry, per line
  /// slot that names it, booked as its throughput without a push.
  double UnpushedTurnover(const TProzess& process) const override;
  void DeleteDemands() override;
  /// The option's part of the turnover step: the lines' throughput and the
  /// construction materials of the whole lines and plants, the plants' and
  /// grids' annual energy pushed upstream.
  void CalcOption() override;
  /// Books into option `Opt` the land the option's lines and plants occupy
  /// beyond what their throughput books in the same results step: all `No`
  /// lines over their length, all units of a plant at their capacity.
  void AddOwnAreas(int Opt) const;
  /// The option's internal costs of scope `sc` and view `ge` per TJ of
  /// electric and thermal annual demand; 0 without a number in a scenario or
  /// without demand.
  double GetSpecificCost(TScope sc, int ge) const override;
  /// Calls `visit` (process, investment) for each plant and line whose
  /// process lies in `sc` under result view 1 (all for sc_Total), with the
  /// investment the results step books on it: its units (lines over their
  /// length) times the plant's investment with what it carries
  /// (TRealProzess::PlantInvest).
  void ForEachInvestment(TScope sc, const std::function<void(const TRealProzess&, double)>& visit) const;
  /// The sum of ForEachInvestment.
  double InvestCost(TScope sc) const override;
  /// Electric plus thermal annual demand.
  std::optional<double> EnergyDemandTJ() const override;

  // ---- Reports -----------------------------------------------------------------------

  /// The option's description; the flag value 8 selects the compact form.
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;
  /// The investment table of the plants and lines in `sc`, with the sum.
  void EnumInvestCost(TQ6CustomHtmlWriter& writer, bool useExpHtml, bool showLinks, TScope sc, int ge) const;
  /// Internal costs, annual demand and their quotient; nothing without
  /// demand or without a number in a scenario.
  void EnumVarCost(TQ6CustomHtmlWriter& writer, bool useExpHtml, bool showLinks, TScope sc, int ge) const;

  // ---- Model object ------------------------------------------------------------------

  /// Inherited flags; WrongOption when the balance does not hold or a line
  /// has no capacity; MissingProduction for lines without any plant.
  TCheckFlags Check() override;
  int Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  bool HasLinkTo(const TLirvoRootObject* item) const override;
  bool FixUp() override;
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;

 private:
  static std::size_t Index(TDemandTyp dt) { return static_cast<std::size_t>(dt); }
  static void CheckTD(int i, const char* routine);
  static void CheckPP(int i, const char* routine);
  /// EInvalidValue for slot `i` past the option's plants (1..AnzahlPP).
  void CheckPlantValue(int i) const;
  TTDDefinition& TDSlot(int i);
  TPPDefinition& PPSlot(int i);
  void CalcLosses();
  void SetGrid(std::unique_ptr<TProcessLink>& link, TProzess* process);
  void BookTDLink(const TTDDefinition& link);
  void BookPlantLink(const TPPDefinition& link);

  std::unique_ptr<TProcessLink> FLGridEl;
  std::unique_ptr<TProcessLink> FLGridTh;
  std::array<std::unique_ptr<TTDDefinition>, nTD> FTD;
  std::array<std::unique_ptr<TPPDefinition>, nPP> FPP;
  std::array<bool, kDemandTypCount> FOK{};
  std::array<double, kDemandTypCount> FDemand{};
  std::array<double, kDemandTypCount> FGeneration{};
  std::array<double, kDemandTypCount> FGridEx{};
  std::array<double, kDemandTypCount> FLoss{};
};

/// The energy-system scenario (tag 21178): options of the class
/// TEMScenarioOption, optionally the years of a time series.
///
/// Record: the model object's record, Int16 option count (ignored when
/// reading), Int16 start year, Int16 number of years, Int16 step, Int16 0,
/// Boolean time series, then the option slots. Whether all options share
/// option 1's demand is derived when reading.
class TEMScenario : public TScenario {
  LIRVO_CLASS_NAME(TEMScenario)
  LIRVO_CLASS_TAG(kTagTEMScenario)

  TEMScenario() = default;

  /// Option `i` (1..20) as an energy-system option; nullptr for an empty slot. Borrowed.
  TEMScenarioOption* EMOption(int i) const;

  bool TimeTable() const { return FTimeTable; }
  void SetTimeTable(bool value);
  bool SameDemand() const { return FSameDemand; }
  /// Stores the flag and copies option 1's demand into the others when set.
  void SetSameDemand(bool value);
  int StartYear() const { return FStartYear; }
  int NumberOfYear() const { return FNumberOfYear; }
  int StepYear() const { return FStepYear; }
  /// The year fields are kept as 16-bit numbers in the scenario file: a value
  /// outside -32768..32767 is refused with a message and not stored; false then.
  bool SetStartYear(int year);
  bool SetNumberOfYear(int count);
  bool SetStepYear(int step);
  /// StartYear + (n − 1) × StepYear; EIntOverflow when that leaves the int range.
  int YearOfOption(int n) const;
  /// Copies option 1's four demands into options 2..count when SameDemand is set.
  void CheckDemand();

  /// "Jahr %d" with the option's year for a time series; the option's name otherwise.
  std::string GetOptionName(int optNo) const override;
  TScenarioOption* InsertOption(int opt, std::unique_ptr<TScenarioOption> newOpt = nullptr) override;
  [[nodiscard]] std::unique_ptr<TScenarioOption> CreateOption() const override;
  bool OptionFits(const TScenarioOption& option) const override;
  /// Books line and plant costs into option `Opt`: the plants' units run
  /// the option's hours; the lines' capital and fixed cost over their number
  /// and length and their variable cost on what they carry in the option,
  /// not the energy they carry, which the plants and the exchange book; and
  /// the grids' fuel cost of their exchange.
  void AddCosts(int Opt) const override;
  /// For each plant the employment of its own yearly output is taken back
  /// and the direct employees of its units booked.
  void AddOwnEmployees(int Opt) const override;
  /// The land the option's whole lines and plants occupy beyond their
  /// throughput (TEMScenarioOption::AddOwnAreas).
  void AddOwnAreas(int Opt) const override;
  /// Inherited flags OR the flags of every option.
  TCheckFlags Check() override;
  /// The model object's page, the heading of the options, then the options.
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;
  void InitValues() override;
  /// ERangeError when a year field does not fit into 16 bits (the setters refuse such values before).
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;

 private:
  bool DemandsEqualOptionOne() const;
  bool SetYearField(int& field, int value);

  bool FTimeTable = false;
  bool FSameDemand = false;
  int FStartYear = 2000;
  int FNumberOfYear = 20;
  int FStepYear = 1;
};

/// Registers the energy-system scenario and its option with the class registry.
void RegisterEMScenarioClasses();

}  // namespace lirvo

#endif
