/// Mixers: processes that deliver their output by drawing it from several
/// supplying processes in fixed proportions (an electricity mix, a blend of
/// coal qualities, a fleet of vehicles). The common base (`TDispatcher`) and
/// its four kinds: energy, material, vehicle and fuel mixer.
#ifndef PROCESSES_MIXER_H
#define PROCESSES_MIXER_H

#include "core/link_lists.h"
#include "processes/process.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {

class TBrennstoff;

/// The questions a mixer answers by asking its suppliers. Each has its own
/// guard, so a walk that meets the mixer again (mixers supplying each other)
/// answers neutrally instead of running round the circle.
enum class TMixerWalk : std::uint8_t {
  Unit,         ///< ErzeugnisEinheit through the first input
  Kea,          ///< KeaUmbuchung
  NetEta,       ///< GetNetEta
  CostNoInput,  ///< GetProcessCostNoInput
  Category,     ///< CheckInputCategory
  Nace,         ///< MatchesNaceCode
  Snap,         ///< MatchesSnap
  Beladung,     ///< load factor of a vehicle mixer
  Goods,        ///< goods or passenger transport of a vehicle mixer
  Freight,      ///< CarriedFreightCostStep
};
inline constexpr std::size_t kMixerWalkCount = 10;

/// Base of the mixers (class code "A15"; it answers the base process's tag,
/// only its kinds are created and stored).
///
/// Inputs are transport links: the supplier (a process), the input value,
/// the distance and the transport process that carries the input. The values
/// are shares of one (`FProzentBezug` true, the default) or absolute amounts
/// in the output unit; the weight of input i is its value divided by the
/// basis `FBezug`, the sum of all values. A mixer has no technology of its
/// own: it passes demand, cumulative energy demand and cost questions on to
/// its suppliers by their weights, and books nothing itself.
///
/// Every question that walks the suppliers is guarded per mixer: when the
/// walk comes back to a mixer that is still answering it (mixers supplying
/// each other), the inner answer is neutral (0, false, no re-booking, the
/// kind's input unit), and Check flags such a circle as a faulty mixer, so
/// the balance never runs with it.
///
/// Record after the base process's: the transport link collection (Int16 0
/// without list), Boolean FProzentBezug, the NACE code (four bytes, read
/// from version 233). Older files get the unknown country "ZZ" as location.
/// What the output choice of a mixer's editor offers: the products to
/// choose from, or one fixed entry when the output is not chosen there.
struct TMixerOutputList {
  /// The products offered, in the products collection's order; empty with a fixed entry.
  std::vector<TLirvoObject*> Products;
  /// The one entry shown instead of a choice; empty when products are offered.
  std::string FixedEntry;
  /// The entry shown as chosen; nullptr for none (or the fixed entry).
  TLirvoObject* Selected = nullptr;
  /// Whether the user may change the choice.
  bool Enabled = true;
};

class TDispatcher : public TProzess {
  LIRVO_CLASS_NAME(TDispatcher)

  ~TDispatcher() override;

  /// The pattern of the class's workbook template ("process_mix_%s").
  std::string ExcelTemplate() const override;

  // ---- Inputs (No counts from 0) -------------------------------------------------------

  /// Number of inputs; 0 without list.
  int AnzahlEingaenge() const { return FEingaenge ? FEingaenge->Count() : 0; }
  /// The input list; nullptr until the first input is added. Owned by the mixer.
  TTransLinkCollection* Eingaenge() const { return FEingaenge.get(); }
  /// Input No; nullptr for an absent input. A negative No raises
  /// EQ6InternalError "TDispatcher.GetTransportLink1". Borrowed.
  TTransportLink* GetTransportLink(int No) const;
  /// Supplier, supplier's output product, value, distance and transport
  /// process of input No; nullptr or 0 for an absent input or supplier.
  TProzess* GetNthInputProcess(int No) const;
  TLirvoObject* GetNthInputProduct(int No) const;
  double GetInputValue(int No) const;
  double GetTransportLength(int No) const;
  TProzess* GetTransportSystem(int No) const;
  /// Value := r, UpdateSum, ObjectChanged; nothing for an absent input.
  void SetInputValue(int No, double r);
  /// An existing input gets `aProc` as supplier unless that is the mixer
  /// itself (then it keeps its supplier), ObjectChanged either way; an absent
  /// input is inserted at No (AddEingang with value 0).
  void SetNthInputProcess(int No, TProzess* aProc);
  /// Distance or transport process of input No, ObjectChanged; nothing for
  /// an absent input. No transport process also clears its GUID and name.
  void SetTransportLength(int No, double r);
  void SetTransportSystem(int No, TProzess* aProc);
  /// Basis of the values: true shares, false absolute amounts.
  bool ProzentBezug() const { return FProzentBezug; }
  /// Sets the basis (no value is converted), ObjectChanged.
  void SetProzentBezug(bool value);
  /// UpdateSum, then the basis.
  double Sum();
  /// The basis as last computed.
  double Bezug() const { return FBezug; }
  /// The weight of input No: its value / the basis; 0 for an absent input
  /// and while the basis is 0 (an unbalanced mixer passes nothing on). On
  /// absolute amounts the values themselves are no weights: every answer
  /// per unit of output weighs the suppliers by this, as the push does.
  double Weight(int No) const;
  /// Creates the list on first use and inserts a link from `aProc` carried
  /// by `aTrans` with `aValue` at `Pos` (-1 appends); UpdateSum, ObjectChanged.
  /// A position beyond the count raises ERangeError.
  void AddEingang(TProzess* aProc, TProzess* aTrans, double aValue, int Pos = -1);
  /// Frees input No, ObjectChanged; nothing for an absent input.
  void DeleteEingang(int No);
  /// Swaps inputs No and No - 1 when 0 < No < count, ObjectChanged: the order
  /// decides the output unit and the kind of a vehicle mixer.
  void MoveUpEingang(int No);
  /// True when an output product is linked; otherwise shows "Bitte zunächst
  /// ein Erzeugnis wählen" and answers false.
  bool CheckOutputChosen() const;

  // ---- What the kinds answer -------------------------------------------------------------

  /// Unit family of the input values and the default output unit; energy here.
  virtual TPhysEinheit& EingangEinheit() const;
  /// Check flags of the output: MissingProduct without output product.
  /// Only reports; PrepareOutput derives the output first.
  virtual TCheckFlags CheckOutput();
  /// Derives the output from the inputs before a check; nothing here.
  virtual void PrepareOutput();
  /// The kind code written with each input row of the project database.
  virtual int KindOfInput() const = 0;
  /// Recomputes the basis: the sum of all values, 0 without list.
  virtual void UpdateSum();
  /// Asks for the supplier of a new input; nullptr when nothing was chosen
  /// (always here: the kinds ask).
  virtual TProzess* SelectNewInput();
  /// Lets the user change supplier and transport of input No: the process
  /// choice of energy suppliers when the output is counted in energy, else
  /// of material suppliers, preset with the input's; OK sets both. Nothing
  /// for an absent input.
  virtual void EditEingang(int No);
  /// What the editor's output choice offers.
  virtual TMixerOutputList FillOutputList() const = 0;

  // ---- The base process's questions ----------------------------------------------------

  /// "A15".
  std::string GetClassCode() const override;
  /// The first input's supplier's output unit; else (and when the question
  /// comes back round a circle of mixers) EingangEinheit.
  TPhysEinheit& ErzeugnisEinheit() const override;
  /// Passes d = RestMenge / basis to every input link (value × d to the
  /// supplier, and its freight to the transport process while transports
  /// count).
  void AddVorleistung() override;
  /// The same distribution as a program, for the four mixers (which book
  /// nothing of their own).
  bool CompilePush(TPushProgram& program) override;
  /// What the push passes input line `No` (0-based) per unit of remainder:
  /// value / basis to the supplier and its freight to the transport process
  /// while transports count; nothing without a basis.
  void CompileInputLine(TPushProgram& program, int No);
  /// Every input link's step in order: the supplier, then its transport.
  void IterVorleistung() override;
  /// 0 while the calculation is out of date; else the throughput of option
  /// Opt times the weights of the inputs whose supplier is `aProc`, and of
  /// the freight (Freight) of the inputs whose transport process it is.
  double NachfrageBei(const TProzess* aProc, int Opt) override;
  /// The freight input No books on its transport process per unit of demand
  /// its link passes on (RestMenge / basis), as the push sends it: value ×
  /// mass × distance of the supplier's output; 0 for an absent input, without
  /// transport process or while transports do not count.
  double Freight(int No) const;
  /// Re-books r × weight on every supplier; nothing on re-entry.
  void KeaUmbuchung(double r, int Opt, int ge) final;
  TSupplyStep<void> KeaUmbuchungStep(double r, int Opt, int ge) override;
  /// The cost of a unit of output as the push draws it (UnitCostStep); 0 on
  /// re-entry.
  double GetErzeugnisKosten() final;
  TSupplyStep<double> ErzeugnisKostenStep() override;
  /// The cost of the freight of the carried inputs per unit of output, as
  /// the push books it: each input's own freight (FreightCostStep) and, by
  /// its value, what its supplier carries in turn (a mixer among the
  /// suppliers), over the basis; 0 while the basis is 0 and on re-entry.
  TSupplyStep<double> CarriedFreightCostStep() override;
  /// The empty record with the cost of a unit of output (UnitCostStep) as
  /// its variable process cost.
  TSupplyStep<std::unique_ptr<TCost>> CostDataStep(double ActBenutzung, double ActScaling) override;
  /// Sum of weight × supplier's answer; 0 on re-entry.
  double GetNetEta() override;
  double GetProcessCostNoInput() override;
  /// Whether any supplier's output lies in `aCat`; false on re-entry.
  bool CheckInputCategory(const TLirvoObject* aCat) const override;
  /// Whether any supplier matches; false without inputs and on re-entry.
  bool MatchesNaceCode(const TNaceCode& aNaceCode) const override;
  bool MatchesSnap(std::int32_t aSnap) const override;
  /// Per input No an option FirstOption + No named after the supplier with
  /// what the push sends on that line for Menge (CompileInputLine): the
  /// supplier's share and, while transports count, its freight.
  void CreateAnalysisOptions(IAnalysisScenario& aScen, int FirstOption, int Level, double Menge) override;

  /// A mixer has no factors, input line or SNAP code of its own:
  /// EQ6InternalError naming the setter.
  void StoreEF(TEI_All ei, double value) override;
  void SetEFAir(TLirvoObject* aEmi, double value) override;
  void SetEFSew(TLirvoObject* aSew, double value) override;
  void SetEFRes(TLirvoObject* aRes, double value) override;
  void SetInputProcess(TProzess* aProc) override;
  void SetInputProduct(TLirvoObject* aProduct) override;
  void SetSnapCode(std::int32_t code) override;

  // ---- Model object behaviour ----------------------------------------------------------

  /// The base process's flags; FaultyMixer without input list, for a
  /// self-supplier, for a circle of mixers, for shares whose sum lies
  /// further than CalcEps from 1 or absolute values summing to almost 0.
  /// Then CheckOutput. Only reports: PrepareCheck brings the mixer up to
  /// date with its inputs beforehand.
  TCheckFlags Check() override;
  /// Brings the mixer up to date with its inputs before a check: the basis
  /// (UpdateSum); without a NACE code of its own the first supplier's; on
  /// the unknown country the location its first two suppliers share (mixers
  /// of old files); then PrepareOutput. Changes the mixer through its setters.
  void PrepareCheck();
  /// True when another mixer reaches this one again through mixer suppliers
  /// (or the mixer supplies itself).
  bool InSupplierCircle() const;
  /// Base defaults, no input list, basis 0, shares.
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;
  /// The base answer, or `item` is a supplier or transport process of an input.
  bool HasLinkTo(const TLirvoRootObject* item) const override;
  /// The base replacements, then suppliers and transport processes.
  int Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;

  // ---- Reports -------------------------------------------------------------------------

  /// The object's page, then the suppliers ("Lieferanten") and the costs
  /// ("Kosten") sections.
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;
  /// The row of input i (only with a supplier): supplier, value and, when
  /// carried, transport process and distance.
  virtual void EnumInputRow(int i, TQ6HtmlTable& table) const;
  /// Per input supplier, weight in per cent and the cost of a unit it
  /// delivers: its product cost and, for a carried input, its freight, then
  /// the transport process and that freight; then the sum row with the
  /// mixer's own product cost, which the rows add up to by their weights.
  void EnumCostDetails(TQ6HtmlTable& table);
  /// The mixer's box; with tiInputs (and y ≥ 40) the first supplier above
  /// it, continuing its chain, the others alternately left and right.
  void FillTree(TChainDrawing& drawing, int x, int y, TQ6Align align, TSetTreeIterate iterate) const override;
  /// Line width of input i: the weight × 10 rounded (halves to even), 1..10.
  int ShareLineWidth(int i) const;

 protected:
  TDispatcher();

  /// The cost of the freight of input No per unit of demand its link passes
  /// on: Freight × the transport process's product cost; 0 without freight.
  TSupplyStep<double> FreightCostStep(int No);
  /// What input No costs per unit of demand its link passes on: value ×
  /// supplier's product cost and its freight's cost; 0 without supplier.
  TSupplyStep<double> LineCostStep(int No);
  /// The cost of a unit of output as the push draws it: the inputs' line
  /// costs (LineCostStep) over the basis, so an input without supplier,
  /// which draws nothing, costs nothing; 0 while the basis is 0.
  TSupplyStep<double> UnitCostStep();

  /// Marks a walk of this mixer for the lifetime of the guard; Reentered()
  /// when the mixer was already answering that question.
  class TWalkGuard {
   public:
    TWalkGuard(const TDispatcher& mixer, TMixerWalk walk);
    ~TWalkGuard();
    TWalkGuard(const TWalkGuard&) = delete;
    TWalkGuard& operator=(const TWalkGuard&) = delete;
    bool Reentered() const { return FReentered; }

   private:
    const TDispatcher& FMixer;
    std::size_t FBit;
    bool FReentered;
  };

  /// The input list, created on first use.
  TTransLinkCollection& EnsureInputs();

 private:
  std::unique_ptr<TTransLinkCollection> FEingaenge;
  bool FProzentBezug = true;
  double FBezug = 0;
  mutable std::bitset<kMixerWalkCount> FWalking;
};

/// What kind of fuel all inputs of an energy mixer deliver.
enum class TEnergyMix : std::uint8_t { emOther, emGas, emSolid };

/// An energy mixer (tag 21155): a mix of energy carriers. When all inputs
/// deliver gaseous or all solid or liquid fuels and the output is set to
/// follow the inputs, its output is a mixed fuel of its own that is
/// recomputed from the inputs (UpdateFuelMix).
///
/// Record after the mixer's: Boolean FIsOutputSelectable, Byte FEnergyMix
/// (read from files above version 235).
class TEDispatcher : public TDispatcher {
  LIRVO_CLASS_NAME(TEDispatcher)
  LIRVO_CLASS_TAG(kTagTEDispatcher)

  TEDispatcher();
  ~TEDispatcher() override;

  /// The output product as a fuel; nullptr without output. An output that is
  /// no fuel raises EQ6InternalError.
  TBrennstoff* MixedFuel() const;
  TEnergyMix EnergyMix() const { return FEnergyMix; }
  /// Stores the kind; another kind than emOther makes the output follow the
  /// inputs. Then UpdateFuelMix.
  void SetEnergyMix(TEnergyMix value);
  /// Whether the user chooses the output product.
  bool IsOutputSelectable() const { return GetIsOutputSelectable(); }
  virtual bool GetIsOutputSelectable() const;
  /// While the inputs are fuels of one kind the field takes `value` and
  /// UpdateFuelMix runs; otherwise the output stays selectable. ObjectChanged.
  void SetIsOutputSelectable(bool value);
  /// DetermineEnergyMix is not emOther.
  bool CanMixFuel() const;
  /// The kind of fuel all inputs deliver: emGas or emSolid when every input's
  /// supplier delivers a gas or every one a solid or liquid fuel; emOther
  /// otherwise, without inputs and when an input has no supplier.
  TEnergyMix DetermineEnergyMix() const;
  /// Derives the output from the inputs (nothing while the output is
  /// selectable or the mixer is being read): one input gives its product;
  /// fuels of one kind give this mixer's own mixed fuel (made when the output
  /// is none, another product or another mixer's mixed fuel), recomputed and
  /// renamed; anything else leaves the output as it is.
  void UpdateFuelMix();

  TPhysEinheit& EingangEinheit() const override;
  /// Recomputes the kind of fuel and runs UpdateFuelMix.
  void PrepareOutput() override;
  int KindOfInput() const override { return 33; }
  /// An energy supplier, once an output product is chosen.
  TProzess* SelectNewInput() override;
  /// Selectable: the energy carriers, the output chosen; else the output's
  /// name alone, fixed.
  TMixerOutputList FillOutputList() const override;
  /// The base sum, then UpdateFuelMix.
  void UpdateSum() override;
  double GetWeightFactor() const override;
  /// On absolute values with a fuel output: every value × LHV/HHV factor of
  /// the input's product / that of the output. Shares are left as they are.
  void ConvertToLHV() override;

  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;

  /// The mixer's page; then, while the output follows the inputs and is a
  /// fuel, the headline "Mischbrennstoff" and the fuel's content rows.
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;

 private:
  /// A new mixed fuel of the kind, added to the products and made this
  /// mixer's output; answers it (borrowed), nullptr when no product
  /// collection is loaded.
  TLirvoObject* MakeMixedFuel(TEnergyMix kind);

  TEnergyMix FEnergyMix = TEnergyMix::emOther;
  bool FIsOutputSelectable = true;
};

/// A material mixer (tag 21156): a mix of material products, counted in mass.
class TPDispatcher : public TDispatcher {
  LIRVO_CLASS_NAME(TPDispatcher)
  LIRVO_CLASS_TAG(kTagTPDispatcher)

  TPDispatcher();
  TPhysEinheit& EingangEinheit() const override;
  int KindOfInput() const override { return 34; }
  /// A material supplier, once an output product is chosen.
  TProzess* SelectNewInput() override;
  /// The materials, the output chosen.
  TMixerOutputList FillOutputList() const override;
  double GetWeightFactor() const override;
};

/// A vehicle mixer (tag 21157): a fleet of passenger or freight vehicles
/// delivering a transport service. It has no output product: its output is
/// the goods or the passenger transport its first supplier delivers.
class TVDispatcher : public TDispatcher {
  LIRVO_CLASS_NAME(TVDispatcher)
  LIRVO_CLASS_TAG(kTagTVDispatcher)

  TVDispatcher();

  TPhysEinheit& EingangEinheit() const override;
  int KindOfInput() const override { return 35; }
  /// A goods-transport supplier.
  TProzess* SelectNewInput() override;
  /// The choice of goods or (for a passenger mixer) passenger transports,
  /// preset with the supplier; OK sets the supplier only.
  void EditEingang(int No) override;
  /// The transport service's name alone, fixed.
  TMixerOutputList FillOutputList() const override;
  double GetWeightFactor() const override;
  bool HasOutputProduct() const override;
  TCheckFlags CheckOutput() override;
  /// Goods-transport family for a goods mixer, else person-transport family.
  TPhysEinheit& ErzeugnisEinheit() const override;
  /// "Gütertransport-Dienstleistung" or "Personentransport-Dienstleistung", translated.
  std::string ErzeugnisName() const override;
  /// The goods- or passenger-transport GUID.
  TGUID GetErzeugnisGUID() const override;
  /// Sum over the inputs of weight × supplier's load factor, counting
  /// vehicles and vehicle mixers only; 0 on re-entry.
  double GetBeladung() const override;
  /// The first input with a supplier decides: a vehicle mixer answers its
  /// own, any other supplier whether it is a freight vehicle; true without
  /// suppliers and on re-entry.
  bool GoodsTransport() const;
  /// A vehicle mixer never counts a return trip.
  bool IsDoubleWay() const { return false; }
  /// No transport cells.
  void EnumInputRow(int i, TQ6HtmlTable& table) const override;
};

/// A fuel mixer (tag 21192): the fuels a combustion burns together. Its
/// output is never chosen: the combustion reads the fuels and shares of its
/// inputs directly.
class TFuelMixer : public TEDispatcher {
  LIRVO_CLASS_NAME(TFuelMixer)
  LIRVO_CLASS_TAG(kTagTFuelMixer)

  TFuelMixer();

  int KindOfInput() const override { return 36; }
  /// A fuel supplier. No output product is asked for first: a fuel
  /// mixer's output is never chosen.
  TProzess* SelectNewInput() override;
  bool GetIsOutputSelectable() const override;
  bool HasOutputProduct() const override;
  TCheckFlags CheckOutput() override;
  /// Nothing: the combustion reads the inputs, not an output.
  void PrepareOutput() override;
  /// The output product's name; without one "Brennstoffmischung" and the
  /// mixer's name.
  std::string ErzeugnisName() const override;
};

/// The goods- and passenger-transport product GUIDs of the vehicle mixers.
TGUID GoodsTransportGUID();
TGUID PassengerTransportGUID();

/// Registers the mixers and the mixed fuels in the object class registry.
void RegisterMixerClasses();

}  // namespace lirvo

#endif
