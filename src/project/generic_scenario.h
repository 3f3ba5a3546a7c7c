/// The generic scenario and its option: an option lists demands on processes
/// in six demand groups (energy, materials, freight transport, passenger
/// transport, residue treatment, money-valued services), files a new demand in
/// the group that fits the process, writes its groups into the scenario file
/// and describes them as HTML tables.
#ifndef PROJECT_GENERIC_SCENARIO_H
#define PROJECT_GENERIC_SCENARIO_H

#include "core/link_lists.h"
#include "project/scenario.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lirvo {

class TQ6CustomHtmlWriter;
class TSimpleUnit;

/// The demand groups of a generic option, in the order of calculation,
/// storage and reports.
enum class TLirvoDemand : std::uint8_t { gdEnergy, gdMaterial, gdGoods, gdPerson, gdResiduals, gdMoney };
inline constexpr int kDemandGroupCount = 6;
/// Every demand group in its order.
inline constexpr std::array<TLirvoDemand, kDemandGroupCount> kAllDemandGroups{
    TLirvoDemand::gdEnergy, TLirvoDemand::gdMaterial,  TLirvoDemand::gdGoods,
    TLirvoDemand::gdPerson, TLirvoDemand::gdResiduals, TLirvoDemand::gdMoney,
};

/// The header of a group's table, translated: "Energienachfrage",
/// "Stoffnachfrage", "Nachfrage Güterdienstleistung", "Nachfrage
/// Personenverkehrsdienstleistung", "Nachfrage Reststoffbehandlung",
/// "Monetäre Nachfrage". Another value raises EQ6InternalError
/// "TLirvoScenarioOption.DemandHeader".
std::string DemandHeader(TLirvoDemand group);
/// The unit family of a group's values: energy, mass, goods transport, person
/// transport, mass, currency (the unit table must be built). Another value
/// raises EQ6InternalError "TLirvoScenarioOption.DemandUnit". Borrowed.
const TSimpleUnit& DemandUnit(TLirvoDemand group);

/// The unit a demand of `group` on `process` (borrowed, may be nullptr) is
/// counted in: its output unit for a flue-gas stage (Nm³ of flue gas, among
/// the residue treatments' kg), the group's unit (DemandUnit) otherwise.
const TSimpleUnit& DemandRowUnit(TLirvoDemand group, const TLirvoObject* process);

/// The share of its largest throughput below which a process's throughput
/// after demands that cancel is rounding, not a flow: the pieces that meet
/// there are added in sums of many terms, each of which may round by an
/// epsilon of the larger term; a few thousand such roundings are far more
/// than a push adds at one process, and far less than any flow a balance
/// at its finest precision tells apart.
inline constexpr double kCancellationRounding = 4096 * std::numeric_limits<double>::epsilon();

/// What a demand costs the option that asks it, in money: the cost booked
/// with its product and the investment it carries.
struct TDemandCost {
  double Cost = 0;
  double Invest = 0;
};

/// Whether a vehicle mixer carries goods (its inputs are freight vehicles)
/// rather than persons, which only the layer that knows vehicle mixers can
/// tell; it installs its answer here when it registers its classes.
class IGoodsTransport {
 public:
  virtual ~IGoodsTransport() = default;
  virtual bool CarriesGoods(const TLirvoObject& vehicleMixer) const = 0;
};
/// Installs the goods-transport answer of the current context (nullptr removes it).
void InstallGoodsTransport(std::unique_ptr<IGoodsTransport> answer);

/// The group a demand on `process` belongs to, by the first rule that applies:
/// a freight vehicle (the class registered under the tag of TGueterVerkehr, or
/// one derived from it): goods; a passenger vehicle (TPersonenVerkehr):
/// persons; a residue handler (TResidualHandler) or a flue-gas stage
/// (TFilter, in its own unit): residues; a money service
/// (TMoneyService): money; a vehicle mixer (TVDispatcher): goods when it
/// carries goods, else persons; otherwise by the process's output product:
/// materials for a material, energy for an energy carrier. A class whose tag
/// is not registered counts by its own tag. nullopt when nothing fits (no
/// output product, or another kind of product). A vehicle mixer while no
/// goods-transport answer is installed raises EQ6InternalError.
std::optional<TLirvoDemand> DemandGroupOf(const TLirvoObject& process);

/// Whether a process copied to the clipboard may be pasted into the demand
/// list `group`: energy wants an energy carrier as output, materials a
/// material or a material energy carrier, goods and persons an output in
/// their transport unit, residues a general service (not a residue handler,
/// not a money service) or a flue-gas stage, and money a money service. Anything that is no process fits nowhere.
bool FitsDemandOnPaste(const TLirvoObject& object, TLirvoDemand group);

/// The option of a generic scenario (tag 21190): six lists of demands, each
/// entry an input link to a process of the project with the demand (in the
/// group's unit) as its value. The lists always exist and belong to the option;
/// demand values may be negative.
///
/// Record after the model object's record: the six groups in their order,
/// each as a valued link list (Int16 21191, Int16 n, n, n div 2, then per entry
/// Int16 21160, the process GUID and the Double value; Int16 0 for none).
/// Files of version 221 and older hold only the first four groups.
class TLirvoScenarioOption : public TScenarioOption {
  LIRVO_CLASS_NAME(TLirvoScenarioOption)
  LIRVO_CLASS_TAG(kTagTLirvoScenarioOption)

  TLirvoScenarioOption();
  ~TLirvoScenarioOption() override;

  /// Appends a demand of `value` on `process` (borrowed) to the group that
  /// fits it (DemandGroupOf) and answers that group. Nothing, and nullopt, for
  /// no process or a value of 0. A process that fits no group raises EQ6Error
  /// "%s kann (hier) nicht eingefügt werden." with its name, a value that is
  /// not finite or beyond kMaxQuantity EInvalidValue (nothing added either way).
  std::optional<TLirvoDemand> AddDemand(TLirvoObject* process, double value);
  /// Takes `link` and inserts it at `position` (clamped to 0..count) of `group`.
  void InsertDemand(TLirvoDemand group, int position, std::unique_ptr<TIOLink> link);
  /// Frees entry `i` of `group`; nothing out of range.
  void DeleteDemand(TLirvoDemand group, int i);
  void DeleteDemands() override;

  /// The entries of `group`. Borrowed.
  const TQ6IOCollection& Demands(TLirvoDemand group) const;
  int GetCountDemands(TLirvoDemand group) const;
  /// The value of entry `i`; 0 out of range.
  double GetDemand(TLirvoDemand group, int i) const;
  /// Sets the value of entry `i`; nothing out of range. A value that is not
  /// finite or beyond kMaxQuantity raises EInvalidValue (nothing changes).
  void SetDemand(TLirvoDemand group, int i, double value);
  /// Makes `process` (borrowed) the supplier of entry `i`, its amount kept;
  /// nothing out of range or for no process.
  void SetDemandProcess(TLirvoDemand group, int i, TLirvoObject* process);
  /// The link of entry `i`; nullptr out of range. Borrowed.
  TIOLink* GetDemandInput(TLirvoDemand group, int i) const;
  /// What entry `i` costs the option, cost and investment in money for its
  /// whole value: at its process's product cost, with the investment the
  /// value carries (TRealProzess::InvestFor; none for other kinds); a
  /// process whose unit has no cost alone (a flue-gas stage, part of the
  /// plant it serves) costs nothing of its own here. Zero without a process
  /// or out of range.
  TDemandCost DemandCost(TLirvoDemand group, int i) const;
  /// The name of the process of entry `i` ("Unknown link " + i out of range).
  std::string GetDemandName(TLirvoDemand group, int i) const;
  /// The sum of the values of `group` counted in the group's unit
  /// (DemandRowUnit): amounts of another unit are not added to them.
  double GetSum(TLirvoDemand group) const;
  /// The sums of the values of `group` by the unit they are counted in
  /// (DemandRowUnit), the group's unit first, the others as they first come.
  std::vector<std::pair<const TSimpleUnit*, double>> SumsByUnit(TLirvoDemand group) const;
  /// The sum of the values of every entry, in all groups, whose process is `process`.
  double NachfrageBei(const TLirvoObject* process) const override;

  /// Pushes every demand into the process network in two passes: 95 % of
  /// each demand with the coarse cut-off (HalfEps), then 5 % with the fine
  /// one (FullEps), groups and entries in their order. While turnover lists
  /// are switched on, a demand on a process whose list is still valid
  /// (TQ6TurnoverList::Check) scales the list instead of pushing. An entry
  /// without a process raises EQ6Error naming the option and the entry; the
  /// push's errors pass on.
  void CalcOption() override;
  /// True for an option that asks some process for a negative amount: its
  /// demands may cancel what others send.
  bool WatchesItsPush() const override;
  /// Sets to 0 the throughput of each process that ends within rounding
  /// (kCancellationRounding) of nothing, measured against the largest
  /// throughput it had after any of the option's demands: what is left
  /// where one demand takes back what another's push sent, which would show
  /// as a supplier of its own, often negative. A real flow beside such a
  /// pair stays, unless it is itself no more than the pair's rounding.
  /// Only after a CalcOption of an option that WatchesItsPush; once.
  void SettleCancellations() override;
  /// The option's specific cost: for each group whose values do not sum to
  /// 0, the value-weighted mean product cost of its processes; the means of
  /// the groups added. Entries without a process count with cost 0. The
  /// scope and result view make no difference for this kind.
  double GetSpecificCost(TScope sc, int ge) const override;
  /// Each entry on `process` at its DemandCost over the sum of its group in
  /// the entry's unit, as GetSpecificCost adds them up; `internalCost` is
  /// not needed here.
  double SpecificCostShare(const TProzess& process, double internalCost) const override;
  /// The investment the option booked on the processes its demands name
  /// (TLirvoScenario::AddCosts), of the processes in scope `sc` under result
  /// view 1: the cell its contributions add up to.
  double InvestCost(TScope sc) const override;

  /// Writes each group whose values do not sum to 0 as an HTML table: the
  /// group's header, one row per entry (the process's link with `showLinks`,
  /// else its name, escaped; the value in its unit, DemandRowUnit) and a row
  /// "Summe" for each unit shown (TQ6IOCollection::EnumLinks).
  void EnumDemands(TQ6CustomHtmlWriter& writer, bool showLinks, bool useExpHtml) const;

  /// The option's page: its demand groups (EnumDemands).
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;

  /// Inherited values, then six empty lists.
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  /// The model object's record, then the groups (residues and money only from
  /// version 222 on); a group the file leaves out is empty. The list reader's
  /// errors pass on.
  void Load(TQ6BinaryReader& reader) override;
  /// The inherited count plus one for every entry re-pointed from `oldObject`
  /// to `newObject`.
  int Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  /// The inherited answer, or an entry's process is `item`.
  bool HasLinkTo(const TLirvoRootObject* item) const override;

 private:
  TQ6IOCollection& List(TLirvoDemand group) const;

  std::array<std::unique_ptr<TQ6IOCollection>, kDemandGroupCount> FDemandList;
  /// For SettleCancellations, in the order of the project's processes: the
  /// largest magnitude of each one's throughput after any demand of the
  /// last push. Empty outside a watched push.
  std::vector<double> FPeaks;
};

/// The generic scenario (tag 21189): options of the class TLirvoScenarioOption.
///
/// Record: the model object's record, then the option slots.
class TLirvoScenario : public TScenario {
  LIRVO_CLASS_NAME(TLirvoScenario)
  LIRVO_CLASS_TAG(kTagTLirvoScenario)

  TLirvoScenario() = default;

  /// Option `i` (1..20) as a generic option; nullptr for an empty slot. Borrowed.
  TLirvoScenarioOption* GenericOption(int i) const;

  /// The model object's page, the line "Definition der Szenariooptionen"
  /// (bold when `styled`), then the options (ShowOptions).
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;
  [[nodiscard]] std::unique_ptr<TScenarioOption> CreateOption() const override;
  /// Books the option-level costs of option `Opt` (1..20) into the
  /// processes its demands name, each demand at its DemandCost: fuel cost
  /// += its cost, investment += its investment. Nothing for an empty slot.
  void AddCosts(int Opt) const override;
  bool OptionFits(const TScenarioOption& option) const override;
  void Store(TQ6BinaryWriter& writer) const override;
  /// The scenario's record and the option slots.
  void Load(TQ6BinaryReader& reader) override;
};

}  // namespace lirvo

#endif
