/// The base process of the supply-chain network: what every process has
/// whatever its kind (output product, location, technology status, reference
/// year, NACE code, the two running quantities of the demand push and the
/// per-option accumulators of throughput, cost, land use and employment), its
/// record, the demand push and bookings every kind shares, and the small
/// unit-level helpers of the process model.
#ifndef PROCESSES_PROCESS_H
#define PROCESSES_PROCESS_H

#include "core/link_targets.h"
#include "core/lirvo_object.h"
#include "core/push_program.h"
#include "processes/cost_record.h"
#include "processes/supply_walk.h"
#include "refdata/balance_products.h"
#include "refdata/emission_catalogue.h"
#include "refdata/nace.h"

#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace lirvo {

class TPhysEinheit;
class TProcessCollection;
class TProductLink;
class TQ6Location;
class TQ6LocationLink;
class TQ6HtmlTable;
class TChainDrawing;
enum class TQ6Align : std::uint8_t;
class TQ6TurnoverList;
class TRemainderWatch;
class TSupplierListScope;
class TTransportLink;

/// The integer-overflow error of the demand push: more nested steps than the
/// 16-bit depth counter holds, or more steps than the 32-bit step counter.
class EIntOverflow : public std::overflow_error {
 public:
  explicit EIntOverflow(const std::string& what) : std::overflow_error(what) {}
};

// ---- Options, enumerations, small types ------------------------------------------

/// Analysis options of a scenario are numbered 1..20 (`nOption1`); option 0
/// stands for the calculation in progress where an operation allows it.
inline constexpr int kFirstOption = 1;
inline constexpr int kLastOption = kMaxOption;

/// Result views (`nge`): the two result evaluators, numbered 1..2.
inline constexpr int kFirstResultView = 1;
inline constexpr int kLastResultView = 2;

/// What a balance books on a process for one option: its turnover, the
/// cost accumulators of the kinds c_Invest .. c_Fuel, its area and its
/// indirect and direct employment.
struct TProzessOptionFigures {
  double Umsatz = 0;
  std::array<double, kCostAccumulatorKinds> Kosten{};
  double Area = 0;
  double EmploymentI = 0;
  double EmploymentD = 0;
};

/// Technology status of a process.
enum class TTecStatus : std::uint8_t { tsOld, tsStock, tsNew, tsBat };

/// Reference year of the data; 1899 marks a missing year.
using TTimeRef = std::uint16_t;
inline constexpr TTimeRef kTimeRefMissing = 1899;
inline constexpr TTimeRef kTimeRefLast = 2050;

namespace property_flags {
/// Sections of a process's property page that its flags fold.
inline constexpr int kCostsCollapsed = 0x20;
inline constexpr int kEmissionsCollapsed = 0x80;
inline constexpr int kLinksCollapsed = 0x100;
}  // namespace property_flags

/// Which links the process-chain drawing follows.
enum class TTreeIterate : std::uint8_t { tiInputs, tiAux, tiOutput, tiCredits };
using TSetTreeIterate = std::bitset<4>;

/// Kind of goods a pipeline carries.
enum class TTypeOfTransport : std::uint8_t { tofNone, tofGas, tofLiquid, tofMaterial };

/// Post-iteration weight of a remainder counted in energy (1 / 29.308).
inline constexpr double kEnergyWeightFactor = 0.03412037668895865;

/// Text of a cost kind ("Investitionskosten" .. "Gesamtkosten"), translated;
/// EQ6InternalError "CostName" for a value outside the enumeration.
std::string CostName(TKindOfCost kind);
/// Text of a technology status ("Alt", "Bestand", "Neu", "Beste verfügbare
/// Technik (BvT)"), translated; EQ6InternalError "TecStatusToString" otherwise.
std::string TecStatusToString(TTecStatus status);

/// The first energy carrier of the project's products; nullptr when there is
/// none or no product collection is loaded. Borrowed.
TLirvoObject* FirstEnergyCarrier();
/// The first material of the project's products; nullptr when none. Borrowed.
TLirvoObject* FirstMaterialProduct();
/// For the 50 auxiliary slots (element 0 is slot 1): the highest slot number
/// whose link exists and resolves (quietly) to an object; 0 when none does.
int HighestUsedLink(std::span<const std::unique_ptr<TTransportLink>> links);

class TProzess;

/// True when `aProc` exists, is not `aConversion`, and its output product is
/// of the class of `aProduct` and in the same category.
bool ProcessYieldsProduct(const TProzess* aProc, const TProzess* aConversion, const TLirvoObject* aProduct);

// ---- What the model reads of the result evaluators ----------------------------------

/// The filter of one result view: the location (nullptr: the whole world) and
/// the NACE code (not set: every activity). The location is borrowed from the
/// location tree and valid during the call that asked for it.
struct TResultViewFilter {
  const TQ6Location* Location = nullptr;
  TNaceCode NaceCode;
};
/// The filters of the result views, which the result evaluators of the project
/// layer hold; that layer installs its answer here when it registers its classes.
class IResultViews {
 public:
  virtual ~IResultViews() = default;
  /// The filter of result view `ge` (1..2).
  virtual TResultViewFilter ViewFilter(int ge) const = 0;
};
/// Installs the result views of the current context (nullptr removes them:
/// then every view filters nothing).
void InstallResultViews(std::unique_ptr<IResultViews> views);
/// The filter of result view `ge`; ERangeError outside 1..2.
TResultViewFilter ResultViewFilter(int ge);

// ---- What the contribution analysis needs of a generic scenario ---------------------

/// One option of a generic scenario as the contribution analysis fills it.
class IAnalysisOption {
 public:
  virtual ~IAnalysisOption() = default;
  virtual void SetNames(const std::string& domName, const std::string& engName) = 0;
  /// Adds a demand of `Value` on `aProc`; nothing for none or 0. The demand
  /// costs what `aProc` costs on its own, as a demand typed by the user: the
  /// option keeps nothing beside what its file holds.
  virtual void AddDemand(TProzess* aProc, double Value) = 0;
};

/// A generic scenario as the contribution analysis fills it.
class IAnalysisScenario {
 public:
  virtual ~IAnalysisScenario() = default;
  /// Inserts a new option with its defaults at `Opt` (clamped to 1..20),
  /// shifting the later ones; answers it (owned by the scenario).
  virtual IAnalysisOption& InsertOption(int Opt) = 0;
};

// ---- The base process -----------------------------------------------------------------

/// Base of every process of the network (tag 21138).
///
/// Demand push. A demand is booked with AddNachfrage on `RestMenge`;
/// BestimmeVorleistung runs one demand step: AddVorleistung passes
/// `RestMenge` (times the kind's input factors) to the suppliers' AddNachfrage,
/// the remainder moves to `UmgesMenge`, and unless what arrived is negligible
/// (|CalcEps × UmgesMenge| ≥ |rest|, or ≤ 3.6e-14) IterVorleistung names the
/// suppliers to walk, depth first, one level deeper.
///
/// Contract for process kinds:
/// - AddVorleistung reads RestMenge() and books on suppliers only (links'
///   AddDemand); it never walks them. During it RestMenge() stays the amount
///   being passed on: demand the process books on itself (a self-supply) is
///   kept apart and becomes its next remainder.
/// - IterVorleistung only calls BestimmeVorleistung of suppliers (directly or
///   through links' Iterate), in the kind's order, choosing them from the
///   process's data, never from amounts. The walk runs on an explicit work
///   stack in exactly that order, so networks of any depth never exhaust the
///   machine stack.
/// - An override of AddNachfrage converts the amount and books it through
///   TProzess::AddNachfrage.
///
/// Ownership: the process owns its output link, location link and turnover
/// list; the process collection owns the process.
class TProzess : public TLirvoObject, public ILinkedProcess {
  LIRVO_CLASS_NAME(TProzess)
  LIRVO_CLASS_TAG(kTagTProzess)

  TProzess();
  ~TProzess() override;

  // ---- Output product ----------------------------------------------------------------

  /// Itself: every process takes demand through links.
  ILinkedProcess* AsLinkedProcess() override { return this; }
  TLirvoObject* ModelObject() override { return this; }
  /// Every kind of process is a process (AsProzess).
  TObjectFamily ObjectFamily() const final { return TObjectFamily::Process; }

  /// The output product; nullptr without link or target. Borrowed.
  TLirvoObject* GetErzeugnis() const override;
  /// Links `product` (creating the link on first use), then ObjectChanged.
  void SetErzeugnis(TLirvoObject* product);
  /// The output link; nullptr when none was made. Owned by the process.
  TProductLink* ErzeugnisLink() const { return FLErzeugnis.get(); }
  /// The name of the output link (its stored name when unresolved); empty without link.
  virtual std::string ErzeugnisName() const;
  /// The output name; for a fuel followed by " (Heizwert)" when the
  /// calculation uses lower heating values, else " (Brennwert)".
  std::string ErzeugnisNameHV() const;
  /// The display name of the output unit family (ErzeugnisEinheit).
  virtual std::string ErzeugnisEinheitName() const;

  // ---- Location, NACE, status ------------------------------------------------------

  /// The location; the link is created on first use on the world country
  /// (code 1101) of the location tree. Borrowed from the tree.
  TQ6Location& GetLocation() const;
  /// Links `location` (creating the link), then ObjectChanged.
  void SetLocation(const TQ6Location& location);
  /// Drops the location link, so that the process names no location (the
  /// next GetLocation answers the world), then ObjectChanged.
  void ClearLocation();
  /// The location link; nullptr until one is made. Owned by the process.
  TQ6LocationLink* LocationLink() const { return FLLocation.get(); }
  /// True when `aLoc` is nullptr or the process's location lies inside it.
  bool MatchesLocation(const TQ6Location* aLoc) const;

  TTecStatus GetTecStatus() const { return FTecStatus; }
  /// Stores the status; tsOld also sets the reference year to 2000. ObjectChanged.
  void SetTecStatus(TTecStatus status);
  TTimeRef GetTimeRef() const { return FTimeRef; }
  void SetTimeRef(TTimeRef year);

  // ---- Running quantities and per-option accumulators ----------------------------

  /// Demand booked on the process and not yet passed upstream.
  double RestMenge() const { return FRestMenge; }
  /// Throughput accumulated in the running calculation (output units).
  double UmgesMenge() const { return FUmgesMenge; }
  /// UmgesMenge := 0, RestMenge := 0.
  void ClearMenge();
  /// FUmsatz[Opt] := UmgesMenge + RestMenge; ERangeError outside 1..20.
  void SetUmsatz(int Opt);
  /// Makes room for the figures of options 1..`options` at once, before a
  /// balance books them one option after the other.
  void ReserveOptionFigures(int options) { FOptionFigures.reserve(static_cast<std::size_t>(options)); }
  /// Opt 0: UmgesMenge + RestMenge; 1..20 the stored throughput; else ERangeError.
  double GetUmsatz(int Opt) const;
  /// UmgesMenge += Value (scaling a cached chain instead of pushing).
  void AddTurnover(double Value);
  /// Land use of option Opt (1..20); ERangeError outside.
  double GetArea(int Opt) const;
  void AddArea(int Opt, double r);
  /// Cost accumulator of option Opt (1..20) and kind c_Invest..c_Fuel; ERangeError otherwise.
  double GetKosten(int Opt, TKindOfCost kind) const;
  void AddCost(int Opt, TKindOfCost kind, double r);
  /// Zeroes the cost accumulators of options 1..20.
  void ClearCost();
  /// Indirect and direct employment of option Opt (1..20).
  double GetEmploymentI(int Opt) const;
  double GetEmploymentD(int Opt) const;

  // ---- Demand push -----------------------------------------------------------------

  /// Books more demand on RestMenge (output units). Non-finite amounts are
  /// refused by the push (EQ6Error naming the process).
  void AddNachfrage(double Zusaetzlich) override;
  /// What AddNachfrage does with an amount, for compiled pushes that book
  /// on this process; the base books it as it is. Every override of
  /// AddNachfrage overrides this too.
  virtual TReceiveRule ReceiveRule() const;
  /// One demand step (see the class comment). A non-finite remainder or
  /// throughput raises EQ6Error naming the process; more than 65535 nested
  /// steps raise EIntOverflow.
  void BestimmeVorleistung() final;
  /// BestimmeVorleistung of a calculation at precision `eps`: the step and
  /// the walk below it cut off at `eps`, whatever the context's precision.
  void PushWithPrecision(double eps);
  /// Passes RestMenge to the suppliers; the base lets the user interface
  /// process pending messages and books nothing.
  virtual void AddVorleistung();
  /// Names the suppliers to walk; nothing in the base.
  virtual void IterVorleistung();
  /// Adds to `program` exactly the bookings AddVorleistung makes (same
  /// targets, order and arithmetic); false when the kind can't be written as
  /// a program. A kind that books otherwise than the class it derives from
  /// must override this (or PushKind): the base answers false.
  virtual bool CompilePush(TPushProgram& program);
  /// The class whose AddVorleistung and CompilePush this process runs; a
  /// program is used only where it is the class that wrote CompilePush.
  /// Subclasses that add no bookings of their own (a test probe, say) may
  /// answer their base's.
  virtual const std::type_info& PushKind() const { return typeid(*this); }
  /// Starts loading the parts of the object that CompilePush reads, all at
  /// once, so that they arrive together instead of one cache miss after
  /// another; changes nothing. The base asks for nothing.
  virtual void PrefetchPushData() const {}
  /// The same for what the results step reads of the process (its figures,
  /// its place and what it books per unit of turnover), asked while the
  /// process before it is booked.
  virtual void PrefetchResultData() const;
  /// The single-process calculation for a demand of `DemandFactor` display
  /// units of the output (two passes and the post-iteration, or the valid
  /// turnover list), option-0 bookings, then the turnover list rebuilt per
  /// unit of demand. Busy flag and state are restored on every way out.
  void CalcStandardDemand(double DemandFactor, bool UseInput);
  /// A demand x in display units of the output as output units: x / w of
  /// ErzeugnisEinheit; for a fuel on the upper-heating-value basis also
  /// times its LHV/HHV factor. The base ignores UseInput.
  virtual double DemandToOutputUnits(bool UseInput, double x) const;
  /// The share of a demand that the process takes as its own throughput,
  /// and so the share of its own burdens a unit of demand carries: a process
  /// that splits its burdens with co-products books only its main output's
  /// share (its allocation factor); 1 in the base.
  virtual double OwnBurdenShare() const { return 1; }
  /// The cached chain per unit of demand; nullptr before the first standard
  /// calculation. Owned by the process.
  TQ6TurnoverList* TurnoverList() const { return FTurnoverList.get(); }

  // ---- Bookings --------------------------------------------------------------------

  /// Books the results of option Opt for result view ge; the base lets the
  /// user interface process pending messages.
  virtual void AddSchadstoffe(int Opt, int ge);
  /// Per-option resource booking; nothing in the base.
  virtual void BookResourceUse(int Opt, int ge);
  /// User-defined emissions into the product balances; nothing in the base.
  virtual void AddOutputBalances(int Opt, int ge);
  /// Re-books cumulative energy demand r of option Opt, result view ge, on
  /// the suppliers; nothing in the base.
  virtual void KeaUmbuchung(double r, int Opt, int ge);
  /// The re-booking as a step of a supply walk; the base runs KeaUmbuchung.
  /// A kind that passes the re-booking on to its suppliers overrides this
  /// step (awaiting theirs) and runs it from a final KeaUmbuchung, so chains
  /// of any length pass it on without the machine stack.
  virtual TSupplyStep<void> KeaUmbuchungStep(double r, int Opt, int ge);
  /// Books the employment of throughput r in option Opt; nothing in the base.
  virtual void AddEmployment(int Opt, double r);
  /// True for a kind whose cumulative energy demand is re-booked on its
  /// suppliers after a single-process calculation (KeaUmbuchung with its
  /// throughput; energy-using product conversions); false in the base.
  virtual bool RebooksKea() const;
  /// sc_Local when the location lies inside result view ge's location and
  /// MatchesNaceCode accepts its NACE code, else sc_Global. ERangeError
  /// outside 1..2.
  TScope GetScope(int ge) const;

  // ---- Virtual answers of every process kind ----------------------------------------

  /// Class code of the spreadsheet templates; empty in the base.
  virtual std::string GetClassCode() const;
  /// True when an output product is linked.
  virtual bool HasOutputProduct() const;
  /// Direct cumulative energy / material factor of `aProduct`; NaN in the base.
  virtual double DirectKeaFactor(const TLirvoObject* aProduct, TRessourceKind kind) const;
  virtual double DirectKsaFactor(const TLirvoObject* aProduct, TRessourceKind kind) const;
  /// Load factor; 1 in the base.
  virtual double GetBeladung() const;
  virtual void SetBeladung(double value);
  /// Emission factor per output unit: the aggregates -3, -2, -1 (also as
  /// 253..255) and dust (5 = 10 + 11) from the plain factors, 0 otherwise.
  virtual double GetEF(TEI_All ei) const;
  /// Factors of user-defined emissions; NaN in the base.
  virtual double GetEFAir(const TLirvoObject* aEmi) const;
  virtual double GetEFSew(const TLirvoObject* aSew) const;
  virtual double GetEFRes(const TLirvoObject* aRes) const;
  /// Sets emission factor `ei` (StoreEF) and tells of the change
  /// (ObjectChanged): the road of every user, client and importer.
  void SetEF(TEI_All ei, double value);
  /// Stores emission factor `ei` and tells nobody: for the calculation's own
  /// derived factors and for reading records. Abstract (EQ6InternalError) in
  /// the base.
  virtual void StoreEF(TEI_All ei, double value);
  /// Setters of the factors of user-defined emissions; abstract
  /// (EQ6InternalError) in the base.
  virtual void SetEFAir(TLirvoObject* aEmi, double value);
  virtual void SetEFSew(TLirvoObject* aSew, double value);
  virtual void SetEFRes(TLirvoObject* aRes, double value);
  /// GUID of the output product; the null GUID without one.
  virtual TGUID GetErzeugnisGUID() const;
  /// Cost per output unit with and without input costs; abstract here.
  virtual double GetErzeugnisKosten();
  /// The cost per output unit as a step of a supply walk; the base answers
  /// GetErzeugnisKosten. A kind whose cost asks its suppliers' costs
  /// overrides this step (awaiting theirs) and runs it from a final
  /// GetErzeugnisKosten, so cost chains of any length need no machine stack.
  virtual TSupplyStep<double> ErzeugnisKostenStep();
  /// What a unit of output costs its customer beyond its product's price:
  /// the freight its own deliveries carry it with. Nothing here: a plant's
  /// customer pays the transport of its own input line. A mixer answers the
  /// freight of its carried inputs.
  virtual TSupplyStep<double> CarriedFreightCostStep();
  virtual double GetProcessCostNoInput();
  /// Main input product and supplier; nullptr in the base. Borrowed.
  virtual TLirvoObject* GetInputProduct() const;
  virtual TProzess* GetInputProcess() const;
  virtual void SetInputProcess(TProzess* aProc);
  virtual void SetInputProduct(TLirvoObject* aProduct);
  /// Whether `product` may be the main input product: the base takes any;
  /// a kind that works one class of product only (an extraction its
  /// resource) answers for that class, and its setter refuses anything
  /// else, as its window offers nothing else.
  virtual bool TakesInputProduct(const TLirvoObject& product) const;
  /// The class of product TakesInputProduct admits, with its article, in
  /// the words of a refusal ("a resource"); "a product" in the base.
  virtual std::string InputProductClass() const;
  /// EInvalidValue naming `product`, this process and InputProductClass
  /// when TakesInputProduct refuses `product`; nullptr (no input) passes.
  void CheckInputProductTaken(const TLirvoObject* product) const;
  /// Whether residue index ei is treated; false in the base.
  virtual bool GetIsHandled(TEI_All ei) const;
  /// Net efficiency; 1 in the base.
  virtual double GetNetEta();
  /// Sets what GetNetEta answers. Refused in the base (EInvalidValue
  /// "TProzess.SetNetEta", nothing changes): only conversions have an
  /// efficiency of their own.
  virtual void SetNetEta(double value);
  virtual TNaceCode GetNaceCode() const;
  /// Stores the code, ObjectChanged.
  virtual void SetNaceCode(const TNaceCode& code);
  /// SNAP code; -1 in the base.
  virtual std::int32_t GetSnapCode() const;
  virtual void SetSnapCode(std::int32_t code);
  virtual bool CanCalcInputBased() const;
  virtual bool CheckInputCategory(const TLirvoObject* aCat) const;
  /// False without output product; else whether the output product's
  /// category lies inside `aCat`.
  virtual bool CheckOutputCategory(const TLirvoObject* aCat) const;
  virtual bool CheckSize(double SizeFrom, double SizeTo) const;
  /// The process's own category lies inside `aCat`; false without category.
  virtual bool CheckTechnologyCategory(const TLirvoObject* aCat) const;
  /// Unit family of the emission factors: "mass factor" when the output is
  /// counted in mass, else "emission factor".
  virtual TPhysEinheit& ErzeugnisEFaktor() const;
  /// Unit family of the output; energy in the base.
  virtual TPhysEinheit& ErzeugnisEinheit() const;
  /// External cost of Menge output units; 0 in the base.
  virtual double ExterneKosten(double Menge);
  virtual bool FuelDriven() const;
  /// The cost record of one plant (CostDataStep run as a walk of its own).
  /// The caller owns it.
  [[nodiscard]] std::unique_ptr<TCost> GetCostData(double ActBenutzung, double ActScaling);
  /// The cost record as a step of a supply walk: here EmptyCostRecord; the
  /// kinds add what they cost, awaiting their suppliers' costs.
  virtual TSupplyStep<std::unique_ptr<TCost>> CostDataStep(double ActBenutzung, double ActScaling);
  /// Post-iteration weight: kEnergyWeightFactor for energy output, 1 for
  /// mass, 10 otherwise.
  virtual double GetWeightFactor() const;
  virtual bool HasCredit() const;
  /// Unit family of the capacity ("power").
  virtual TPhysEinheit& LeistungEinheit() const;
  /// Whether the process belongs to NACE code `aNaceCode`; abstract here.
  virtual bool MatchesNaceCode(const TNaceCode& aNaceCode) const;
  virtual bool MatchesSnap(std::int32_t aSnap) const;
  /// What the process demands of `aProc` in option Opt; abstract here.
  virtual double NachfrageBei(const TProzess* aProc, int Opt);
  /// ErzeugnisEinheit.
  virtual TPhysEinheit& Umsatzeinheit() const;
  /// Number of credit links changed; 0 in the base.
  virtual int UpdateCreditLinks();
  /// Replaces every factor 1..45 by GetEF / the output's LHV/HHV factor
  /// through StoreEF when that factor differs from 1 (a unit of output on
  /// the lower heating value carries more emission than one on the upper);
  /// one change notice. Nothing when the factor is not a positive number.
  virtual void ConvertToLHV();
  /// Fills options of `aScen` for the contribution analysis; nothing in the base.
  virtual void CreateAnalysisOptions(IAnalysisScenario& aScen, int FirstOption, int Level, double Menge);
  /// What the push of this process sends on for a demand of `demand` on it,
  /// booking by booking in the order the push books them: `visit`(target,
  /// line, amount) with the amounts its compiled program books, after the
  /// process took its own share of the demand (ReceiveRule) and with the
  /// program-wide switches as they stand; a target that drops what it is
  /// sent is not visited (VisitBookings). Nothing is visited when the
  /// process takes none of the demand. False, with nothing visited, for a
  /// kind whose push can't be compiled.
  template <class TVisit>
  bool VisitPushes(double demand, TVisit&& visit);
  /// Compiles the push into `program` (emptied first) and answers the
  /// remainder it books from for a demand of `demand`: 0 when the process
  /// takes none of it; nothing when the push can't be compiled or the
  /// process refuses the demand (its push reports that in a balance).
  std::optional<double> PushedPerDemand(TPushProgram& program, double demand);

  // ---- Model object behaviour ---------------------------------------------------------

  /// The project's process collection; nullptr while none is loaded. Borrowed.
  TLirvoSimpleCollection* OwnCollection() const override;
  /// Category bitmap for bmp_Self, the output product's for bmp_Output.
  const TBitmap* GetBitmap(TBitmapSource source) const override;
  /// Inherited defaults, no location or output link, ClearMenge; a new
  /// process also gets a fitting category (silently) and the source
  /// "unbekannt"; tsStock, year 1899, no turnover list.
  void InitValues() override;
  /// The object record, then: Boolean true, output link, category link,
  /// location link, Int16 status, Int16 year.
  void Store(TQ6BinaryWriter& writer) const override;
  /// Reads the record by reader.Version(). A status outside the enumeration
  /// or a year outside 1899..2050 raise EQ6Error naming the source.
  void Load(TQ6BinaryReader& reader) override;
  /// Inherited check, 0x400000 without output, 0x4000 without category (then
  /// tries to assign one, 0x40000000 when it did), 0x2000000 for an invalid NACE code.
  TCheckFlags Check() override;
  /// ClearMenge, the turnovers of options 1..20 zeroed, then ClearResults; true.
  bool Clear() override;
  /// Zeroes what the results step of a balance books on the process (area,
  /// employment, costs and what a kind adds), keeping the turnovers and the
  /// running quantities, so the step can run again on its own.
  virtual void ClearResults();
  /// Inherited count, +1 when the output product was `oldObject` (it becomes
  /// `newObject`), +1 when the location was (replaced by a location only).
  int Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  /// Inherited links, output product, location, input product or process.
  bool HasLinkTo(const TLirvoRootObject* item) const override;
  /// `other` is a process with the same output product, or else the same category.
  bool IsReplaceableWith(const TLirvoSimpleObject* other) const override;
  /// Inherited repair and the output link must resolve.
  bool FixUp() override;

  // ---- Reports --------------------------------------------------------------------------

  /// The object's metadata rows, then location, technology (with a
  /// category), technology status and reference year.
  void EnumMeta(TQ6HtmlTable& table) const override;
  /// The result report of one standard demand (the settings' standard demand):
  /// the opening line and the blocks of air emissions, greenhouse gases,
  /// residues and waste water, each with the columns "direkt" (the process
  /// alone: the share of its own emissions the demand books on it, so only
  /// the main output's share where co-products carry theirs), "Vorkette"
  /// (its chain) and "Summe", then land use and
  /// employment of the whole chain; a faulty process of the
  /// network replaces the report by its name and check texts. The
  /// calculation replaces the results of every process and product, so the
  /// balance's results are out of date afterwards (the calculation state
  /// drops below the computed turnovers).
  void EnumResult(TQ6CustomHtmlWriter& writer, THtmlStyle style, bool useExpHtml, bool useEnergyInput) override;
  /// A line about an output the result report leaves out, for the report's
  /// standard demand taken as output or, with `useEnergyInput`, as input;
  /// nothing for most processes.
  virtual void EnumUnUsedByProduct(TQ6CustomHtmlWriter& writer, bool useEnergyInput) const;
  /// The air-emission and greenhouse-gas blocks; usable after a standard calculation.
  void EnumResultEmission(TQ6CustomHtmlWriter& writer, THtmlStyle style, bool useExpHtml, bool useEnergyInput);
  /// The residue and waste-water blocks; usable after a standard calculation.
  void EnumResultResidual(TQ6CustomHtmlWriter& writer, THtmlStyle style, bool useExpHtml, bool useEnergyInput);
  /// The share of `aProc` in this process's emissions into the air: with
  /// this process's standard demand calculated (throughputs kept as option 1)
  /// and then aProc's own throughput in that network calculated alone
  /// (option 2), per emission the amount aProc emits itself, the amount of
  /// aProc with its chain, this process's total, and the two shares in per
  /// cent. A process that does not supply this one shows 0 throughout.
  /// The user-defined air emissions and greenhouse gases follow the
  /// indexes: aProc's own amount, the amount of aProc with its chain, this
  /// process's total and the shares; a product whose factor at aProc is
  /// undefined shows only the total. Nothing without aProc. Like EnumResult
  /// it replaces the results of the balance. False, with nothing written,
  /// when the old results cannot be cleared.
  bool EnumContribution(TQ6CustomHtmlWriter& writer, TProzess* aProc, bool useExpHtml);
  /// Opens a report window with EnumContribution, captioned with its first
  /// line; when the old results cannot be cleared, a message instead.
  /// Nothing without aProc.
  void ShowContribution(TProzess* aProc);
  /// The resource block: cumulative energy demand (KEA), energy consumption
  /// (KEV, energy family) and material demand (KSA, mass family) of the
  /// project's resources in scope `sc`, per resource kind and summed; with
  /// `showHeader` each group under its bold title. With `dumpDetails` a
  /// second table lists every resource's non-zero totals. Usable after a
  /// calculation.
  void EnumResultKEA(TQ6CustomHtmlWriter& writer, THtmlStyle style, bool useExpHtml, bool dumpDetails, TScope sc,
                     bool showHeader);
  /// The land-use block: the area the real processes of the network occupy
  /// for their throughputs (size × area per size unit × throughput / yearly
  /// output); nothing at all when that is exactly 0. Usable after a standard
  /// calculation.
  void EnumResultArea(TQ6CustomHtmlWriter& writer, THtmlStyle style, bool useExpHtml);
  /// The employment block: direct, investive and operational (fixed and
  /// variable cost) employment of the real processes of the network for their
  /// throughputs, and their sum, in persons. Flue-gas treatments are left out:
  /// their plants are counted with the combustion they serve. Usable after a
  /// standard calculation.
  void EnumResultEmployment(TQ6CustomHtmlWriter& writer, THtmlStyle style, bool useExpHtml);

  // ---- Process-chain diagram ------------------------------------------------------------

  /// Places the process in a chain diagram: its box at (x, y + 2) on the side
  /// `align` and, with tiOutput, the arrow of its output product below it
  /// (from y + 32 up to y + 16). Kinds with suppliers add them.
  virtual void FillTree(TChainDrawing& drawing, int x, int y, TQ6Align align, TSetTreeIterate iterate) const;

 protected:
  /// Adds to the employment accumulators of option Opt (1..20).
  void AddEmploymentIndirect(int Opt, double r);
  void AddEmploymentDirect(int Opt, double r);
  /// The record CostDataStep starts from: a new empty record of size
  /// ActScaling (interest rate of the selected economic factor set).
  std::unique_ptr<TCost> EmptyCostRecord(double ActScaling) const;
  /// Raises the abstract-method error for `operation`.
  [[noreturn]] void Abstract(const char* operation) const;
  /// Drops the output link (kinds whose output is no product keep none).
  void DropErzeugnisLink();

  /// Recursion guard of the input-cost lookup of transports.
  std::int32_t FInputCostIteration = 0;

 private:
  friend class TDemandPush;
  friend class TSupplierListScope;
  friend class TRemainderWatch;

  /// Steps 1-3 of the demand step: passes the remainder on and moves it to
  /// UmgesMenge; true when the suppliers are to be walked.
  bool PushStep(double eps, const TPushProgram* program = nullptr);
  /// Whether a step that passed `rest` on, leaving `throughput`, walks its
  /// suppliers: the remainder was not negligible against the throughput.
  static bool WalksOn(double rest, double throughput, double eps) {
    // Below kNegligibleThroughput the throughput of a process counts as nothing at all.
    constexpr double kNegligibleThroughput = 3.6e-14;
    const double b = std::fabs(eps * throughput);
    return b < std::fabs(rest) && b > kNegligibleThroughput;
  }
  /// The error of a step that left a throughput or remainder that is not a
  /// finite number.
  EQ6Error NonFiniteThroughputError() const;
  void CalcDemand(double x, bool Hold);
  void EnsureLocationLink() const;
  /// GetScope without a booking scope: the view's filter asked each time.
  TScope FindScope(int ge) const;
  static int OptionIndex(int Opt, const char* routine);
  /// The figures of option `Opt`; nullptr when nothing was booked on it yet
  /// (all of them 0). ERangeError outside 1..20.
  const TProzessOptionFigures* Figures(int Opt, const char* routine) const;
  /// The figures of option `Opt`, made (as 0) when absent.
  TProzessOptionFigures& FiguresToBook(int Opt, const char* routine);

  mutable std::unique_ptr<TQ6LocationLink> FLLocation;
  /// Options 1..size: a balance uses a few of the 20 options, and a million
  /// processes would otherwise carry all of them.
  std::vector<TProzessOptionFigures> FOptionFigures;
  TTecStatus FTecStatus = TTecStatus::tsStock;
  TTimeRef FTimeRef = kTimeRefMissing;
  std::unique_ptr<TQ6TurnoverList> FTurnoverList;
  TNaceCode FNaceCode;
  std::unique_ptr<TProductLink> FLErzeugnis;
  double FUmgesMenge = 0;
  double FRestMenge = 0;
  /// Demand the process booked on itself while passing its remainder on.
  double FSelfDemand = 0;
  bool FPassingOn = false;
  /// The post-iteration that is told of every change of the running
  /// quantities, and this process's place in it; none outside one.
  TRemainderWatch* FWatch = nullptr;
  std::int32_t FWatchSlot = 0;
  /// The innermost supplier-list scope that keeps this process's suppliers,
  /// program and (between its walks, as a copy) quantities, and their place
  /// in it; none outside one.
  TSupplierListScope* FKeptBy = nullptr;
  std::int32_t FKeptSlot = 0;
  void QuantitiesChanged();
  /// Before the quantities change here: a supplier-list scope that holds a
  /// newer copy writes it back and lets go of it.
  void TakeBackQuantities();
};

/// The badge beside a process's icon, as data a painter draws: a 24 x 24
/// box whose upper half is coloured by the review status and carries the
/// reference year, and whose lower half is white with the location's flag.
struct TProcessBadge {
  TColor Colour = 0xFFFFFF;  ///< $BBGGRR of the upper half
  std::string Year;          ///< black text of the upper half; empty before 1900
  bool HasLocation = false;  ///< whether the lower half shows the location's flag
};
/// The badge of `process`: yellow while in review, lime when reviewed, red
/// when revoked, white otherwise.
TProcessBadge ProcessBadge(const TProzess& process);

/// The plain factors of one process (GetEF of the fixed indexes 1..9 and the
/// greenhouse gases 12..34), each asked once when made. While it lasts, the
/// weighted sums of that process (GetEF of the equivalents) take their terms
/// from here instead of asking GetEF for each again: whoever asks a process
/// for its sums and its plain factors alike asks every plain factor once.
/// Nothing may change the process's factors while it lasts. They nest; the
/// innermost one serves its process only.
class TKnownFactors {
 public:
  explicit TKnownFactors(const TProzess& process);
  ~TKnownFactors();
  TKnownFactors(const TKnownFactors&) = delete;
  TKnownFactors& operator=(const TKnownFactors&) = delete;

  /// Whether `ei` is one of the plain factors kept.
  static constexpr bool Kept(int ei) {
    return (ei >= kEIFixFirst && ei <= kEIFixLast) || (ei >= kEIGhgFirst && ei <= kEIGhgLast);
  }
  /// GetEF of `ei` (Kept) as asked when made.
  double Of(int ei) const { return FFactors[static_cast<std::size_t>(ei)]; }
  /// The innermost one if it serves `process`; nullptr otherwise. Borrowed.
  static const TKnownFactors* For(const TProzess& process);

 private:
  const TProzess& FProcess;
  const TKnownFactors* FOuter;
  std::array<double, kEIGhgLast + 1> FFactors{};
};

/// `object` as a process; nullptr for none or another class.
inline TProzess* AsProzess(TLirvoRootObject* object) {
  return object && object->ObjectFamily() == TObjectFamily::Process ? static_cast<TProzess*>(object) : nullptr;
}
inline const TProzess* AsProzess(const TLirvoRootObject* object) {
  return object && object->ObjectFamily() == TObjectFamily::Process ? static_cast<const TProzess*>(object) : nullptr;
}
/// The process that takes demand through `target`; nullptr for none or a
/// stand-in that is no process.
inline TProzess* LinkedProzess(ILinkedProcess* target) { return target ? AsProzess(target->ModelObject()) : nullptr; }

/// The bookings of `program` for a remainder of `rest` that reach a
/// process, in the program's order: `visit`(target, line, amount).
/// A target that drops what it is sent (a vehicle while transports don't
/// count) gets nothing when the program runs, and is left out here as well.
template <class TVisit>
void VisitBookings(const TPushProgram& program, double rest, TVisit&& visit) {
  for (std::size_t i = 0; i < program.Size(); ++i) {
    TProzess* target = LinkedProzess(program.Target(i));
    if (!target || target->ReceiveRule().Kind == TReceiveRule::TKind::Drop) continue;
    visit(*target, program.Line(i), program.Chain(i).Apply(rest));
  }
}

template <class TVisit>
bool TProzess::VisitPushes(double demand, TVisit&& visit) {
  TPushProgram program;
  const std::optional<double> rest = PushedPerDemand(program, demand);
  if (!rest) return false;
  VisitBookings(program, *rest, visit);
  return true;
}

/// Registers TProzess and the process collection in the class registries.
void RegisterProcessClasses();

}  // namespace lirvo

#endif
