/// The base classes of scenarios and their options: a scenario holds up to 20
/// numbered options, each one variant of the demand that the balance pushes
/// through the supply chains. Here: the option slots and their maintenance
/// (insert, delete, swap, renumber), the two compared options, the option
/// slots inside the scenario's record, and the current scenario of the project.
#ifndef PROJECT_SCENARIO_H
#define PROJECT_SCENARIO_H

#include "core/lirvo_object.h"
#include "refdata/balance_products.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

class TQ6BinaryReader;
class TQ6BinaryWriter;
class TQ6CustomHtmlWriter;
class TProzess;
class TScenario;

/// The most options a scenario holds.
inline constexpr int kMaxOptions = 20;

/// UTF-8 `text` followed by blanks up to `width` characters when shorter,
/// else its first `width` characters (never a part of one).
std::string PadToWidth(const std::string& text, std::size_t width);

/// Base of the options of a scenario (abstract). An option belongs to no
/// collection: its scenario owns it, and it takes its data source from there.
/// Every change of an option makes the calculation out of date and marks the
/// scenario's collection modified.
///
/// Record: the model object's record, then the fields of the option's kind.
/// The option's own source is never kept (it is the scenario's).
class TScenarioOption : public TLirvoObject {
  LIRVO_CLASS_NAME(TScenarioOption)

  TScenarioOption() = default;
  ~TScenarioOption() override;

  /// The scenario that owns the option; nullptr before it is inserted. Borrowed.
  TScenario* OptionOwner() const { return FOptionOwner; }
  /// The option's slot number in its scenario (1..20).
  int OwnerIndex() const { return FOwnerIndex; }

  /// The owning scenario's source; nullptr without owner. Borrowed.
  TLirvoObject* GetSource() override;
  /// Inherited values, then no owner, number 1 and no source of its own.
  void InitValues() override;
  /// The model object's record; the source read is dropped.
  void Load(TQ6BinaryReader& reader) override;
  /// Unless the option or its scenario is loading: the inherited notification
  /// (the calculation becomes out of date), then the scenario's collection is
  /// marked modified when the scenario is in it.
  void ObjectChanged() override;

  /// The option's own demand on `process` (borrowed); 0 for none.
  virtual double NachfrageBei(const TLirvoObject* process) const = 0;
  /// The turnover the option's own demand books on `process` beyond the
  /// process's allocated share of it (NachfrageBei × its allocation factor);
  /// 0 where every demand is allocated, as in the base.
  virtual double UnallocatedTurnover(const TProzess& /*process*/) const { return 0; }
  /// The part of `process`'s turnover the option books on it as throughput
  /// without pushing it upstream (a line carrying the option's energy); it
  /// is in NachfrageBei, and the process sends its suppliers only the rest.
  /// 0 where every demand is pushed, as in the base.
  virtual double UnpushedTurnover(const TProzess& /*process*/) const { return 0; }
  /// Removes every demand of the option.
  virtual void DeleteDemands() = 0;
  /// Pushes the option's demands into the process network (the turnover
  /// step of the balance); the push's errors pass on.
  virtual void CalcOption() = 0;
  /// Whether CalcOption reads the processes' throughputs between its
  /// demands (to settle cancellations after the post-iteration): the
  /// balance then lets each walk write back what it changed. False in the base.
  virtual bool WatchesItsPush() const { return false; }
  /// After the option's push and post-iteration, before its turnovers are
  /// kept: a process whose throughput the option's demands brought back to
  /// within rounding of nothing (a supplier asked back what
  /// another demand's push sent it) is set to exactly 0. Nothing in the base.
  virtual void SettleCancellations() {}
  /// The option's specific cost for scope `sc` and result view `ge` (base currency).
  virtual double GetSpecificCost(TScope sc, int ge) const = 0;
  /// The option's investment cost in scope `sc`; 0 for kinds without plants of their own.
  virtual double InvestCost(TScope /*sc*/) const { return 0; }
  /// The electric plus thermal demand in TJ of a kind that states its demand
  /// as energy; std::nullopt for every other kind.
  virtual std::optional<double> EnergyDemandTJ() const { return std::nullopt; }
  /// What `process` adds to the option's specific cost, so that the shares
  /// of the processes add up to GetSpecificCost; `internalCost` is what the
  /// option booked on the process (its internal cost accumulators). Here,
  /// for a kind that states its demand as energy, `internalCost` over that
  /// demand (`internalCost` itself for a demand of 0); 0 for other kinds.
  virtual double SpecificCostShare(const TProzess& process, double internalCost) const;

 private:
  friend class TScenario;

  TScenario* FOptionOwner = nullptr;
  int FOwnerIndex = 1;
};

/// Base of the scenarios of a project (abstract): the option slots 1..20, of
/// which 1..CountOptions() are filled, and the two compared options.
///
/// A scenario kind writes the model object's record, its own fields and then
/// StoreOptions; it reads them with Load (this class's part), its fields and
/// LoadOptions.
class TScenario : public TLirvoObject {
  LIRVO_CLASS_NAME(TScenario)

  TScenario();
  /// Frees the options of all slots.
  ~TScenario() override;

  /// The number of options (0..20).
  int CountOptions() const { return FCountOptions; }
  /// The option in slot `i` (1..20); nullptr for an empty slot. Another `i`
  /// raises ERangeError naming the routine and the number. Borrowed.
  TScenarioOption* GetOption(int i) const;
  /// The slot 1..CountOptions() that holds `option` (the last match); -1 when none.
  int IndexOf(const TScenarioOption* option) const;
  /// The name of the option in slot `optNo` (1..20); empty for an empty slot.
  virtual std::string GetOptionName(int optNo) const;
  /// The number padded to two characters, a blank and GetOptionName: "7  Gas", "12 Gas".
  std::string GetNumberedOptionName(int opt) const;

  /// The number of compared option `i` (1..2), lowered to CountOptions() (and
  /// kept) when above it. Another `i` raises ERangeError.
  int GetVisOptionNo(int i);
  /// Stores the number of compared option `i` (1..2) as it is; a number
  /// outside 0..20 or another `i` raises ERangeError.
  void SetVisOptionNo(int i, int opt);
  /// GetOptionName of the stored number of compared option `i`, not lowered;
  /// empty for an empty slot or the number 0.
  std::string GetVisOptionName(int i) const;

  /// Writes the options into the scenario's page: for every filled slot a
  /// level-3 headline "<i>. Option" with the option's name (left out with the
  /// flag kNoNameHeadline), the English name as a line when the scenario is
  /// not English and the option has one, the option's own page without
  /// metadata, and a line break.
  void ShowOptions(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                   int flags) const;

  /// A new, empty option of the scenario's option class (not initialised, not inserted).
  [[nodiscard]] virtual std::unique_ptr<TScenarioOption> CreateOption() const = 0;
  /// Whether `option` is of the scenario's option class.
  virtual bool OptionFits(const TScenarioOption& option) const = 0;

  /// Books the option-level costs of option `Opt` (1..20) into the
  /// processes (results step of the balance).
  virtual void AddCosts(int Opt) const = 0;
  /// Books the employment of option `Opt` (1..20): every process of the
  /// project adds employment for its turnover of the option
  /// (AddProcessEmployment), then the scenario's kind its own (AddOwnEmployees).
  void AddEmployees(int Opt) const;
  /// What `process` adds to the employment of option `Opt` (1..20) for its
  /// turnover of the option.
  static void AddProcessEmployment(TProzess& process, int Opt);
  /// What the scenario's kind books on employment of option `Opt` (1..20)
  /// after the processes' own; nothing here.
  virtual void AddOwnEmployees(int Opt) const;
  /// What the scenario's kind books on land use of option `Opt` (1..20)
  /// beside the area each process books for its turnover, in the same
  /// results step (whose start clears every area); nothing here.
  virtual void AddOwnAreas(int Opt) const;

  /// Inserts an option as number `opt` and answers it (borrowed). Without
  /// `newOpt` a new option of the scenario's class is created and
  /// initialised. An option without domestic name is named "Option" (translated)
  /// + " " + `opt` as given, one without English name "Option " + `opt`. The
  /// option takes the scenario as owner and its locale; `opt` is brought into
  /// 1..CountOptions() + 1 and the options from there on move up by one.
  /// A scenario that holds 20 options already refuses with a message, frees
  /// `newOpt` and answers nullptr. An option of another class raises
  /// EQ6InternalError "TScenario.InsertOption".
  virtual TScenarioOption* InsertOption(int opt, std::unique_ptr<TScenarioOption> newOpt = nullptr);
  /// Frees option `opt` and moves the later ones down; nothing for a number
  /// outside 1..CountOptions() and for the only option.
  void DeleteOption(int opt);
  /// Swaps options `opt1` and `opt2` (each 1..CountOptions(); ERangeError otherwise).
  void ChangeOptions(int opt1, int opt2);
  /// The first option in 1..CountOptions() with a finding other than a missing
  /// English name or comment or an unknown NACE code; nullptr when none. Borrowed.
  TScenarioOption* FirstWrongOption() const;

  /// Writes the 20 slots: each option as a tagged object record, an empty slot
  /// as Int16 0. Every option is written, whatever its names.
  void StoreOptions(TQ6BinaryWriter& writer) const;
  /// Reads 20 slots and packs the options that arrive into slots 1..n, each
  /// with the scenario as owner, its number and the scenario's locale. When
  /// none arrives, slot 1 gets a new, initialised option. A record whose tag
  /// names no option of the scenario's class raises EQ6Error naming the
  /// source, the slot and the class before the record is read; an unknown tag
  /// and data cut short raise the object reader's errors.
  void LoadOptions(TQ6BinaryReader& reader);

  /// The model object's record; files of versions 214 to 225 follow it with a
  /// short string that is skipped.
  void Load(TQ6BinaryReader& reader) override;
  /// Inherited values, no options, compared options 1 and 2; a new scenario
  /// (not one being loaded) gets the source "unbekannt" when the sources are loaded.
  void InitValues() override;
  /// The project's scenario collection; nullptr while none is loaded. Borrowed.
  TLirvoSimpleCollection* OwnCollection() const override;
  /// The inherited repair, then each option's in slot order; false, and the
  /// later options untouched, once one fails.
  bool FixUp() override;
  /// The inherited count plus the options' counts.
  int Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  /// The inherited answer, or any option links to `item`.
  bool HasLinkTo(const TLirvoRootObject* item) const override;
  /// The inherited change, then the same locale for every option.
  void SetLocale(TLocaleId locale) override;

 protected:
  /// Marks the scenario's collection modified (when the scenario is in it),
  /// then ObjectChanged: what every change of the option slots ends with.
  void SlotsChanged();

 private:
  static void CheckSlot(int i, const char* routine);
  void RenumberOptions();
  /// Gives `option` the scenario as owner, number `index` and the scenario's locale, quietly.
  void Adopt(TScenarioOption& option, int index);
  std::unique_ptr<TScenarioOption>& Slot(int i) { return FOption[static_cast<std::size_t>(i - 1)]; }
  const std::unique_ptr<TScenarioOption>& Slot(int i) const { return FOption[static_cast<std::size_t>(i - 1)]; }

  int FCountOptions = 0;
  std::array<std::unique_ptr<TScenarioOption>, kMaxOptions> FOption;
  std::array<int, 2> FVisOption{1, 2};
};

/// The current scenario: none when no scenario collection is loaded;
/// otherwise the collection first makes sure of an active object (an empty one
/// asks for a first scenario) and its active object is the answer (nullptr
/// when there is none or it is no scenario). Borrowed.
TScenario* GetActScenario();

}  // namespace lirvo

#endif
