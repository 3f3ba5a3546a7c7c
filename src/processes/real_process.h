/// The process with a real plant (`TRealProzess`): capacity, operating hours,
/// lifetime and costs; the main input with its transport, up to 50
/// auxiliary-product lines, construction materials, co-product credits, the
/// built-in residue lines, user-defined air, residue and water emissions, the
/// emission factors by emission index and the direct employees. Its record,
/// the editing of its lines, its checks and filters, and its share in a
/// balance: demand passed upstream, direct emissions, land use, costs and
/// employment.
///
/// The class is the base of every process kind with a plant (conversions,
/// transports, vehicles ...) and is never used on its own.
#ifndef PROCESSES_REAL_PROCESS_H
#define PROCESSES_REAL_PROCESS_H

#include "core/enums.h"
#include "core/link_lists.h"
#include "core/links.h"
#include "core/push_program.h"
#include "processes/process.h"
#include "refdata/nace.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lirvo {

class TQ6Snap;

/// The number of auxiliary-product slots (1..nAux).
inline constexpr int nAux = 50;
/// The number of investment items (0..nInvest-1).
inline constexpr int nInvest = 5;

/// One investment item: investment per size unit and its economic sector.
struct TInvest {
  double Invest = 0;
  TNaceCode Sector;
};
using TInvestArr = std::array<TInvest, nInvest>;

/// Whether a process with NACE code `own` passes the filter `filter`: a filter
/// that is not set passes everything; the zero code only the zero code;
/// otherwise the division must be equal, then the group unless the filter has
/// neither group nor class, then the class unless the filter has none.
bool NaceCodeMatches(const TNaceCode& own, const TNaceCode& filter);
/// Whether a process with SNAP code `own` passes the filter `filter`: a
/// negative filter passes everything; an equal code passes (and -1 passes the
/// filter 0); otherwise level by level, a filter level of 0 ending the
/// comparison successfully.
bool SnapCodeMatches(std::int32_t own, std::int32_t filter);

/// What a transport link books on its transport process per unit of demand
/// passed to it, whatever the transport switch says: the mass of the
/// supplier's output over the distance, and for a built-in residue kind its
/// own mass once more (as the links book it). 0 without transport process.
double TransportPerUnit(TTransportLink& link);

/// What a line pays for a product that has no price of its own.
enum class TUnpricedLine : std::uint8_t {
  /// The supplier's product cost, which counts the freight it carries (a
  /// main input, a vehicle's fuel); 0 without supplier.
  SupplierCost,
  /// The price alone: 0 for a product priced at 0, undefined (NaN) without
  /// a product (an auxiliary line, which is costed by prices only).
  PriceAlone,
};

/// What a buyer pays for one unit of `product` bought from `supplier`, the
/// one answer for every line that buys at a price (main input, fuels,
/// auxiliary lines): the product's price and every freight the supplier
/// carries it with (CarriedFreightCostStep, a mixer's inputs and those of
/// the mixers it draws from); a product without a price follows `unpriced`.
TSupplyStep<double> DeliveredPriceStep(const TLirvoObject* product, TProzess* supplier,
                                       TUnpricedLine unpriced = TUnpricedLine::SupplierCost);

/// The 50 auxiliary-product lines of a real process, slots 1..50, each empty
/// or holding one transport link (supplier, consumption per output unit,
/// transport process, distance). Link answers none for a slot outside 1..50;
/// the changing operations refuse one with ERangeError naming the routine.
/// Only the slots up to the highest one used take memory: most processes
/// use a few, and a project may hold a million processes.
class TAuxProductLines {
 public:
  /// The link of slot `i`; nullptr for an empty slot. Borrowed. Inline: the
  /// demand push walks all 50 slots at every step.
  TTransportLink* Link(int i) const {
    if (i < 1 || i > static_cast<int>(FSlots.size())) return nullptr;
    return FSlots[static_cast<std::size_t>(i - 1)].get();
  }
  /// The link of slot `i`, created (empty) when the slot is empty.
  TTransportLink& Need(int i);
  /// Inserts a line at slot `i`: an occupied slot i and the slots after it
  /// move down by one; the new line is cleared and gets `supplier` and
  /// `transport` (both borrowed, may be nullptr). When the move would push a
  /// line out of slot 50, nothing changes and nullptr comes back.
  TTransportLink* Insert(int i, TLirvoObject* supplier, TLirvoObject* transport);
  /// Frees the line of slot `i`; the later slots move up, slot 50 becomes empty.
  void Delete(int i);
  /// Swaps slots `i` and `j`.
  void Exchange(int i, int j);
  /// The number of occupied slots.
  int Count() const;
  /// Whether an Insert at `i` would push a line out of slot 50.
  bool InsertWouldDrop(int i) const;
  /// Every slot empty.
  void Clear();
  /// The slots up to the highest one that may be occupied (at most 50),
  /// element 0 being slot 1; the slots after them are empty.
  std::span<const std::unique_ptr<TTransportLink>> Slots() const { return FSlots; }

 private:
  static std::size_t Index(int i, const char* routine);
  /// Makes slots 1..n exist (n ≤ 50).
  void Reach(std::size_t n);
  std::vector<std::unique_ptr<TTransportLink>> FSlots;
};

/// Base of every process kind with a real plant (tag 21139).
///
/// Amounts are per unit of the process's output in base units; plant sizes
/// ("size units") are units of ScalingUnit, the capacity family "power for
/// costs" (MW) for the real process itself. One plant of capacity
/// GetLeistung running h full-load hours produces GetLeistung × h × 0.0036
/// output units a year (TJ for MW).
///
/// Record after the base process's: five investment items with sectors,
/// fixed and variable cost with sectors, the main input link, capacity,
/// hours, lifetime, construction materials, credits, land use, the factors
/// 1..9 and 12..34, the five built-in residue lines, the factors 40..45, the
/// user-defined air, residue and water lists, the recovery and input-cost
/// flags, the NACE code, the SNAP code and the direct employees. Older files
/// are read by their version.
///
/// Ownership: the process owns every link and list it holds.
class TRealProzess : public TProzess {
  LIRVO_CLASS_NAME(TRealProzess)
  LIRVO_CLASS_TAG(kTagTRealProzess)

  /// The pattern of the class's workbook template ("process_%s").
  std::string ExcelTemplate() const override;

  ~TRealProzess() override;

  // ---- Plant data ----------------------------------------------------------------------

  /// Full-load operating hours per year.
  double Benutzung() const { return FBenutzung; }
  /// Accepts 0 < x ≤ 8760 (NaN passes); otherwise EQ6InternalError
  /// "TRealProzess.SetBenutzung" and nothing is stored.
  void SetBenutzung(double x);
  /// Fixed cost per size unit and year.
  double FixKosten() const { return FFixKosten; }
  void SetFixKosten(double value);
  /// Variable cost per output unit.
  double VarKosten() const { return FVarKosten; }
  void SetVarKosten(double value);
  /// Land use per size unit (m²).
  double Flaeche() const { return FFlaeche; }
  void SetFlaeche(double value);
  /// Lifetime in years.
  double Lebensdauer() const { return FLebensdauer; }
  void SetLebensdauer(double value);
  /// Whether the price of the main input is looked up (transports and conversions read it).
  bool UseInputCost() const { return FUseInputCost; }
  void SetUseInputCost(bool value);
  /// Sectors of the fixed and the variable cost.
  TNaceCode NaceFix() const { return FFixCostSector; }
  void SetNaceFix(const TNaceCode& code);
  TNaceCode NaceVar() const { return FVarCostSector; }
  void SetNaceVar(const TNaceCode& code);
  /// Recovery flag (energy conversions and combustion then count their input as mass).
  bool Verwertung() const { return FVerwertung; }
  /// Capacity in size units.
  virtual double GetLeistung() const;
  /// Stores the capacity and notifies.
  virtual void SetLeistung(double r);
  /// Investment item `ni` (0..4) per size unit; ERangeError outside.
  double GetInvest(int ni) const;
  void SetInvest(int ni, double aVal);
  /// Sector of investment item `ni` (0..4); ERangeError outside.
  TNaceCode GetNaceInvest(int ni) const;
  void SetNaceInvest(int ni, const TNaceCode& nc);
  /// The sum of the five items (per size unit).
  double GetInvestSum() const;
  /// Direct employees of one plant.
  double DirectEmployees() const { return FDirectEmployees; }

  /// The SNAP node of the SNAP code, else the first node below the SNAP root;
  /// nullptr when the tree has none. Borrowed from the tree.
  TQ6Snap* GetSnap() const;

  // ---- Sizes and yearly output ------------------------------------------------------

  /// GetLeistung × ActBenutzung × 0.0036: the yearly output of one plant.
  virtual double JahresMenge(double ActBenutzung) const;
  /// JahresMenge(Benutzung). Exactly 0 is reported ("Fehler bei
  /// Leistungsangaben", naming the process) and answered as 1.
  double MengeProJahr() const;
  /// MengeProJahr × Lebensdauer: the output over the lifetime.
  double MengeLebensdauer() const;
  /// The unit in which the plant size is given: the capacity family "power
  /// for costs" here; kinds sized otherwise (a vehicle per vehicle) answer theirs.
  virtual TEinheit& ScalingUnit() const;
  /// The plant size in ScalingUnit: the capacity.
  virtual double ScalingValue() const;
  /// The unit of the main input: the output unit.
  virtual TPhysEinheit& InputEinheit() const;

  // ---- Main input ----------------------------------------------------------------------

  /// The main input link; nullptr until an input is chosen. Owned by the process.
  TTransportLink* InputLink() const { return FLEingang.get(); }
  /// The supplier of the main input; nullptr without link or target. Borrowed.
  TProzess* GetInputProcess() const override;
  /// The supplier's output product; nullptr without one. Borrowed.
  TLirvoObject* GetInputProduct() const override;
  /// Creates the link when missing, requires a target and links `aProc`;
  /// without input product the input product becomes its output. nullptr
  /// leaves everything as it is.
  void SetInputProcess(TProzess* aProc) override;
  /// The names of the input process and product; empty without. Kinds
  /// with several inputs name them all.
  virtual std::string InputProcessName() const;
  virtual std::string InputProductName() const;
  /// Distance and transport process of the main input; 0 and nullptr without link.
  virtual double GetInputTransportLength() const;
  virtual TProzess* GetInputTransportSystem() const;
  /// Set the distance or transport process of the main input; without main
  /// input link EQ6InternalError "TRealProzess.SetInputTransportLength" /
  /// "TRealProzess.SetInputTransportSystem".
  virtual void SetInputTransportLength(double r);
  virtual void SetInputTransportSystem(TProzess* aProc);
  /// The price of the main input; 0 here (transports and conversions answer it).
  virtual double GetInputCost() const;
  /// The price of the main input as a step of the cost walk; the base
  /// answers GetInputCost. Transports and conversions override this step
  /// (it may ask the input process's cost) and run it from a final GetInputCost.
  virtual TSupplyStep<double> InputCostStep() const;
  virtual void SetInputCost(double r) = 0;
  /// Reads and writes the main input link in the record.
  virtual void ReadInputLink(TQ6BinaryReader& reader);
  virtual void StoreInputLink(TQ6BinaryWriter& writer) const;
  /// The output of a real process is given by its kind: shows "Der Output
  /// kann nicht gewählt werden."; kinds with a choice of output override it.
  virtual void SelectOutput();
  /// The process choice for an energy supplier with its product and goods
  /// transport, preset with the current ones; OK sets all three.
  virtual void SelectInput();
  /// The process choice for a goods transport of the main input, with "No":
  /// OK sets the chosen transport, No removes it.
  virtual void SelectInputTransport();
  /// The product choice over air emissions ("Nutzerdefinierten Schadstoff"),
  /// residues ("Nutzerdefinierten Reststoff") or water pollutants
  /// ("Nutzerdefinierten Abwasserschadstoff"): a chosen product gets a new
  /// line with factor 0 (the residue line as its residue), which comes
  /// back; nullptr when cancelled. The process tells of the change.
  TLirvoLink* CreateAir();
  TLirvoLink* CreateResidual();
  TLirvoLink* CreateSewage();
  /// The default output product of a new process; nullptr here.
  virtual TLirvoObject* FirstSelectableOutput() const;
  /// Whether the description lists direct emissions; true here.
  virtual bool HasDirectEmissions() const;

  // ---- Allocation and auxiliary energies (conversions give them) -------------------

  /// allocNone.
  virtual TAllocation GetAllocation() const;
  /// Whether the balance books the co-products' credited processes: under
  /// the credit rule only. The push, the customer amounts and the
  /// energy-system option ask this; the cost record, which allocates
  /// nothing, credits every co-product with a credited process.
  bool BooksCredits() const { return GetAllocation() == TAllocation::allocCredit; }
  /// Only conversions allocate: a silent abort (EAbort "Virtual Method not
  /// allowed: TRealProzess.SetAllocation"); nothing changes.
  virtual void SetAllocation(TAllocation Value);
  /// The auxiliary-energy slots that may hold a line (1..AESlots); 0 here.
  /// A kind that gives auxiliary energies answers how many slots it keeps,
  /// so that walks over them stop at the last one that can be used.
  virtual int AESlots() const;
  /// Auxiliary energy i: none here (0, empty texts, nullptr).
  virtual double GetAELength(int i) const;
  virtual std::string GetAEProductName(int i) const;
  virtual TProzess* GetAESource(int i) const;
  virtual std::string GetAESourceName(int i) const;
  virtual TProzess* GetAETransportSystem(int i) const;
  virtual double GetAEVerbrauch(int i) const;
  /// The real process has no auxiliary energies: EQ6InternalError
  /// "TRealProzess.SetAELength" etc.
  virtual void SetAELength(int i, double r);
  virtual void SetAESource(int i, TProzess* aProc);
  virtual void SetAETransportSystem(int i, TProzess* aProc);
  virtual void SetAEVerbrauch(int i, double r);
  /// Resource answers of extraction; 0 here.
  virtual double GetResKEA(int Opt) const;
  virtual double GetResKEV() const;
  virtual double GetResKSA() const;

  // ---- Auxiliary-product lines (slots 1..50) ----------------------------------------

  /// Supplier and transport process of slot `i`; nullptr for an empty slot
  /// or a slot outside 1..50. Borrowed.
  TProzess* GetAPSource(int i) const;
  TProzess* GetAPTransportSystem(int i) const;
  /// Consumption per output unit and distance of slot `i`; 0 for an empty slot.
  double GetAPVerbrauch(int i) const;
  double GetAPLength(int i) const;
  /// The supplier's output product name and the supplier's name (its stored
  /// name when unresolved); empty for an empty slot.
  std::string GetAPProductName(int i) const;
  std::string GetAPSourceName(int i) const;
  /// Set a value of slot `i`, creating the line when the slot is empty.
  /// ERangeError outside 1..50.
  void SetAPSource(int i, TProzess* aProc);
  void SetAPTransportSystem(int i, TProzess* aTS);
  void SetAPVerbrauch(int i, double r);
  void SetAPLength(int i, double r);
  /// Inserts a line with `aProc` and transport `aGT` at slot `i` (occupied
  /// slots move down). When all room is taken, so that the line of slot 50
  /// would be lost, the user is told and nothing changes; false then.
  bool InsertAuxProduct(int i, TProzess* aProc, TProzess* aGT);
  /// Frees slot `i`; the later slots move up.
  void DeleteAP(int i);
  /// Swaps two slots.
  void ExChangeAuxProduct(int i, int j);
  /// The number of occupied slots.
  int CountAuxProducts() const;
  /// The highest slot whose supplier resolves; 0 when none.
  int GetMaxHP() const;
  /// The lines themselves.
  const TAuxProductLines& AuxProducts() const { return FLAuxProduct; }

  // ---- Construction materials (index from 0) ---------------------------------------

  /// The material collection, created on first use. Owned by the process.
  TTransLinkCollection& Material();
  /// The number of material lines; 0 without collection.
  int CountMaterial() const;
  /// Whether the balance books construction materials for the process: it
  /// has material lines and material inputs are switched on. Every booking
  /// of the process's materials, its own push or a scenario's, asks this.
  bool BooksMaterials() const;
  /// Material link `i`; nullptr without collection or out of range. Borrowed.
  TTransportLink* GetMaterialLink(int i) const;
  TProzess* GetBMSource(int i) const;
  TProzess* GetBMTransportSystem(int i) const;
  /// Demand over the lifetime per size unit.
  double GetBMBedarf(int i) const;
  double GetBMLength(int i) const;
  std::string GetBMProductName(int i) const;
  std::string GetBMSourceName(int i) const;
  /// Without link EQ6InternalError "TRealProzess.SetMaterialBedarf",
  /// "TRealProzess.SetBMLength", "TRealProzess.SetBMSource",
  /// "TRealProzess.SetBMTransportSystem"; nothing is stored.
  void SetBMBedarf(int i, double r);
  void SetBMLength(int i, double r);
  void SetBMSource(int i, TProzess* aProc);
  void SetBMTransportSystem(int i, TProzess* aProc);
  /// Appends a material line from `source` (borrowed, may be nullptr) with
  /// demand `amount` and tells of the change; answers the new line.
  TTransportLink& AddMaterial(TProzess* source, double amount);
  /// Removes material line `i`; nothing out of range.
  void DeleteMaterial(int i);
  /// Swaps lines `i` and `i - 1` when 0 < i < count.
  void MoveUpMaterial(int i);
  /// Appends a material line supplied by `aProc` and hauled by `aTS`
  /// (either may be nullptr), then ObjectChanged; answers the line (owned
  /// by the process).
  TTransportLink& AppendMaterial(TProzess* aProc, TProzess* aTS);

  // ---- Credits (index from 0) --------------------------------------------------------

  /// The credit collection (always present). Owned by the process.
  TQ6CreditCollection& Credits() const { return FCredits; }
  int CountCredit() const;
  /// Co-product, credited process and amount of credit `i`; nullptr or 0
  /// when i is not below the count.
  TLirvoObject* GetCreditProduct(int i) const;
  TProzess* GetCreditProcess(int i) const;
  double GetCreditValue(int i) const;
  /// Set a value of credit `i`: an index equal to the count appends an empty
  /// credit first; an index beyond it (or negative) is refused with
  /// ERangeError naming the routine, nothing changes. SetCreditProcess with
  /// nullptr appends nothing and changes only an existing credit.
  void SetCreditProduct(int i, TLirvoObject* aProd);
  void SetCreditValue(int i, double aVal);
  void SetCreditProcess(int i, TProzess* aProc);
  /// Appends an empty credit (no notification); answers it.
  TCreditLink& NewCredit();
  /// Removes credit `i`; nothing out of range.
  void DeleteCredit(int i);
  /// The amount of co-product `i` that comes with one unit of output, as the
  /// property page and the editor's output list state it: the entered credit
  /// value, which the balance books. A process whose plant data decide the
  /// amount answers that instead; none when no amount belongs to a unit of
  /// its output. 0 when i is not below the count.
  virtual std::optional<double> CoProductPerOutput(int i) const;
  /// Whether the amount of co-product `i` is the user's to enter (not
  /// decided by plant data). True for every credit of a plain process.
  virtual bool CoProductAmountEntered(int i) const;

  // ---- User-defined emissions (index from 0 per kind) -------------------------------

  /// The lists, created on first use. Owned by the process.
  TValuedLinkList& Air();
  TResLinkCollection& Residuals();
  TValuedLinkList& Sewages();
  int CountAir() const;
  int CountResidual() const;
  int CountSewage() const;
  /// The name of link `i`; the index as decimal text without list.
  std::string GetNameAir(int i) const;
  std::string GetNameResidual(int i) const;
  std::string GetNameSewage(int i) const;
  /// The factor of link `i`; 0 without list.
  double GetUDEAir(int i) const;
  double GetUDEResidual(int i) const;
  double GetUDESewage(int i) const;
  /// Set the factor of link `i` when the list exists (out of range:
  /// EQ6InternalError of the list).
  void SetUDEAir(int i, double r);
  void SetUDEResidual(int i, double r);
  void SetUDESewage(int i, double r);
  /// Remove link `i` when the list exists and i is in range.
  void DeleteAir(int i);
  void DeleteResidual(int i);
  void DeleteSewage(int i);

  // ---- Emission factors ------------------------------------------------------------

  /// kg per output unit: 1..9, 12..34 and 40..45 the stored factors, 35..39
  /// the amounts of the built-in residue lines, 10 and 11 zero; the
  /// aggregates -3, -2, -1 the base's sums plus the user-defined air
  /// emissions weighted with their products' OPP, Acd and Equ.
  double GetEF(TEI_All ei) const override;
  /// 1..9, 12..34, 40..45 set the factor, 35..39 the residue amount; any
  /// other index raises ERangeError "TRealProzess.SetEF " + the emission
  /// name. No notification.
  void StoreEF(TEI_All ei, double r) override;
  /// The sum of the factors of the user-defined air (water, residue) links to
  /// the product; NaN when none names it.
  double GetEFAir(const TLirvoObject* aEmi) const override;
  double GetEFSew(const TLirvoObject* aSew) const override;
  double GetEFRes(const TLirvoObject* aRes) const override;
  /// Sets the factor of the first link to the product, appending one when
  /// there is none; NaN removes the first link to it.
  void SetEFAir(TLirvoObject* aEmi, double value) override;
  void SetEFSew(TLirvoObject* aSew, double value) override;
  void SetEFRes(TLirvoObject* aRes, double value) override;
  /// The built-in residue line of `ei` (35..39), made on first use; ERangeError
  /// outside. Owned.
  TResidualLink& GetResidualLink(int ei) const;
  /// Sets the treatment process and the transport of `line`, a built-in
  /// (GetResidualLink) or user-defined (Residuals) residue line of this
  /// process, then ObjectChanged. A line of another process raises
  /// EQ6InternalError "TRealProzess.SetResidueTreatment".
  void SetResidueTreatment(TResidualLink& line, TProzess* handler, TProzess* transport);
  /// Sets the transport distance (km) of such a line, then ObjectChanged;
  /// EQ6InternalError "TRealProzess.SetResidueLength" for another's line.
  void SetResidueLength(TResidualLink& line, double km);
  /// True for 35..39 when that residue line has a treatment process.
  bool GetIsHandled(TEI_All ei) const override;
  /// True when an auxiliary consumption is negative or not a number.
  bool HasCredit() const override;

  // ---- Codes and filters -------------------------------------------------------------

  std::int32_t GetSnapCode() const override;
  void SetSnapCode(std::int32_t code) override;
  bool MatchesNaceCode(const TNaceCode& aNaceCode) const override;
  bool MatchesSnap(std::int32_t aSnap) const override;
  /// False without main input; else whether the input product's category
  /// lies inside `aCat`.
  bool CheckInputCategory(const TLirvoObject* aCat) const override;
  /// SizeFrom ≤ GetLeistung ≤ SizeTo (a NaN SizeTo opens the upper bound).
  bool CheckSize(double SizeFrom, double SizeTo) const override;

  // ---- Property page ------------------------------------------------------------------

  /// The process's page (metadata, references), then the sections
  /// "Verknüpfungen" (inputs, auxiliary products, construction materials,
  /// output, and the credits in a table of their own), "Kenndaten",
  /// "Direkte Emissionen" (when the kind has them) and "Kosten". The
  /// property_flags kLinksCollapsed, kCapacityCollapsed, kEmissionsCollapsed
  /// and kCostsCollapsed leave a section at its headline.
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;
  /// The process's metadata rows, then "SNAP Code" with the name of its SNAP node.
  void EnumMeta(TQ6HtmlTable& table) const override;
  /// The rows of the main input: product, supplier, and transport with distance.
  virtual void EnumMainInput(TQ6HtmlTable& table) const;
  /// The auxiliary products per output unit and the construction materials per size unit.
  virtual void EnumAuxLinks(TQ6HtmlTable& table) const;
  /// The row of the output product.
  virtual void EnumMainOutput(TQ6HtmlTable& table) const;
  /// Capacity, operating hours, lifetime, land use and employees.
  virtual void EnumCapacity(TQ6HtmlTable& table) const;
  /// The emission factors per output unit: "Unbestimmt" for an unknown one,
  /// no row for 0.
  virtual void EnumDirectEmissions(TQ6HtmlTable& table) const;
  /// Investment items and their sum, then the yearly cost of each kind that
  /// is not 0 (per year and per output unit), then a fixed product price.
  /// Not const: the cost record is computed.
  virtual void EnumCostDetails(TQ6HtmlTable& table);

  // ---- Process-chain diagram ------------------------------------------------------------

  /// The box of the process (see TProzess), then with tiAux the suppliers of
  /// auxiliary products on the left and of auxiliary energies on the right,
  /// one row step apart going up, and the credited processes below them
  /// (materials left, energies right); with tiInputs the main input's chain
  /// above them, as long as there is room above; with tiOutput the
  /// co-products credited to no process as arrows leaving the box.
  void FillTree(TChainDrawing& drawing, int x, int y, TQ6Align align, TSetTreeIterate iterate) const override;

  // ---- Cost --------------------------------------------------------------------------

  /// The cost record of one plant (owned by the caller): lifetime,
  /// yearly output ActScaling × JahresMenge(ActBenutzung) / ScalingValue,
  /// investment, fixed and variable cost, auxiliary products and their
  /// transports, auxiliary energies, credits.
  TSupplyStep<std::unique_ptr<TCost>> CostDataStep(double ActBenutzung, double ActScaling) override;
  /// The output product's fixed price when not 0, else the total cost per
  /// output unit of one plant; NaN when that cannot be formed (no output, or
  /// a cost chain that returns to this process). Runs ErzeugnisKostenStep.
  double GetErzeugnisKosten() final;
  TSupplyStep<double> ErzeugnisKostenStep() override;
  /// Capital, fixed and variable cost per output unit of one plant.
  double GetProcessCostNoInput() override;
  /// The investment of one plant of size `Size` (in scaling units; 0:
  /// ScalingValue), as its
  /// cost record counts it: its own items and what the plant carries with
  /// it (InvestCarriedPerSize), at the active interest rate.
  double PlantInvest(double Size) const;
  /// The investment per size unit a plant carries beside its own items
  /// (a combustion's flue-gas stages and their later generations, discounted
  /// at `interestRate` a year); 0 here.
  virtual double InvestCarriedPerSize(double interestRate) const;
  /// The investment that `amount` units of output carry, on the basis of
  /// the product cost (GetErzeugnisKosten): PlantInvest × `amount` over the
  /// output of a lifetime, in units the product cost counts (PerOutputUnit).
  /// MengeLebensdauer reports a plant without yearly output.
  double InvestFor(double amount) const;
  /// Whether a unit of output has a cost of its own, so that a demand on
  /// the process alone can be costed at its product cost and investment per
  /// unit; true here.
  virtual bool HasCostPerUnitAlone() const { return true; }
  /// Books the yearly cost of `No` plants of size `Size` (0: ScalingValue)
  /// running `Hours` (0: Benutzung) into option OptNo. Nothing for No = 0. A
  /// plant without yearly output or lifetime books nothing: the user is told
  /// which process.
  void AddKosten(int OptNo, int No, double Size, double Hours);
  /// Books the yearly cost of `No` lines of size `Size` (0: ScalingValue)
  /// that carry `Carried` output units a year between them into option
  /// OptNo: the capital and fixed cost of the whole lines and their variable
  /// cost on what they carry. What they carry is not bought here: it is made,
  /// and its cost booked, where it is made. Nothing for No = 0; a line
  /// without yearly output or lifetime books nothing, as AddKosten.
  void AddLineKosten(int OptNo, int No, double Size, double Carried);
  /// External cost of Menge output units, with the active externality set.
  double ExterneKosten(double Menge) override;

  // ---- Employment --------------------------------------------------------------------

  /// Employment of one plant of kind 1..5 (direct, investment, fixed cost,
  /// variable cost, sum); ERangeError "TRealProzess.GetEmployees" otherwise.
  double GetEmployees(int kind) const;
  /// Kind 1 sets the direct employees and notifies; another kind raises
  /// EQ6Error "TRealProzess.SetEmployees".
  void SetEmployees(int kind, double value);
  /// Books the direct employment of throughput r in option Opt (nothing for r = 0).
  void AddEmployment(int Opt, double r) override;
  /// Books the direct employees of `Count` plants spread over the lifetime.
  void AddDirectEmployment(int Opt, int Count);

  // ---- Demand and bookings ------------------------------------------------------------

  /// Passes RestMenge to the construction materials (with the material
  /// switch), to the built-in and user-defined residue lines and, for credit
  /// allocation, to the credits. A non-finite amount stops the push with
  /// EQ6Error naming this process.
  void AddVorleistung() override;
  /// Walks the auxiliary suppliers, the materials (with the switch), the
  /// credits, the built-in residue lines and the main input, in that order.
  void IterVorleistung() override;
  /// What this process asks of `aProc` in option Opt (as the push books it).
  double NachfrageBei(const TProzess* aProc, int Opt) override;
  /// Books the direct emissions and (view 1) the land use of option Opt.
  void AddSchadstoffe(int Opt, int ge) override;
  /// Books the user-defined emissions of GetUmsatz(Opt) into the products' balances.
  void AddOutputBalances(int Opt, int ge) override;
  /// The real process re-books nothing: a value above 3.6e-11 is reported.
  void KeaUmbuchung(double r, int Opt, int ge) override;

  // ---- Data conversions and analysis -------------------------------------------------

  /// The base answer: a process without allocation (a transport, a vehicle)
  /// would never book a credit, so its negative lines stay consumptions,
  /// which its balance books.
  int UpdateCreditLinks() override;
  /// The base conversion of the factors, then auxiliary consumptions and
  /// material demands with a supplier converted to lower heating values.
  void ConvertToLHV() override;
  /// Fills five options from FirstOption that split Menge of this process
  /// into its direct part and its suppliers' parts: what its push sends each
  /// supplier for Menge (VisitPushes) moves from the first option to the
  /// option of its line (supplies, transports, credits, main input), so
  /// that the first holds the process alone. Recurses into the main input
  /// process, with what the push sends it, while FirstOption < 10 (at most
  /// three levels). A FirstOption below 1 raises ERangeError before
  /// anything is inserted.
  void CreateAnalysisOptions(IAnalysisScenario& aScen, int FirstOption, int Level, double Menge) override;

  // ---- Model object behaviour ----------------------------------------------------------

  /// Base flags; 0x80 when the process supplies one of its own auxiliary
  /// lines; a missing location is repaired (0x2000, 0x40000000).
  TCheckFlags Check() override;
  bool HasLinkTo(const TLirvoRootObject* item) const override;
  /// Replaces `oldObject` by `newObject` in every reference; the count.
  int Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  /// The base's answer, and a main input link must exist.
  bool FixUp() override;
  const TBitmap* GetBitmap(TBitmapSource source) const override;
  void InitValues() override;
  /// The inherited update, then the main input amount 1.
  void Update() override;
  void Store(TQ6BinaryWriter& writer) const override;
  /// Reads the record of any version from 130 on. A NACE sector or a SNAP
  /// code outside its range raises EQ6Error naming the source and value.
  void Load(TQ6BinaryReader& reader) override;

  /// Whether the process is a vehicle (its material demand of the analysis
  /// and its shown turnover are given per load); false here.
  virtual bool IsVehicle() const;
  /// How many units of turnover the amounts of the auxiliary products are
  /// given for: 1 here; a vehicle gives them per 1000 vehicle km.
  virtual double AuxProductBasis() const;
  /// The main input per unit of output, in the supplier's unit, as the push
  /// sends it to the main input line (MainInputChain applied to one unit).
  /// Every place that counts the main input asks this: the push, the cost
  /// of the input and of its transport, the demand at the supplier and at
  /// the input's transport, the re-booked energy demand and the exports
  /// (automation asks MainInputPerOutputInOwnUnit). It is worked on the
  /// whole output, before any allocation.
  /// Outside a balance the process is brought up to date first, as
  /// GetNetEta does; a kind's refusal (an efficiency of 0) is raised.
  double MainInputPerOutput();
  /// The main input for `output` units of output: MainInputPerOutput's
  /// factors applied to `output` in the push's order, so that an amount
  /// worked from a throughput rounds as the push's booking does.
  double MainInputFor(double output);
  /// The output `input` units of main input yield: MainInputFor undone,
  /// factor by factor from the last (x over η is x × η again).
  double OutputForMainInput(double input);
  /// MainInputPerOutput in mass: that amount times the kg per unit of the
  /// product the main input line carries (0 without one), what its
  /// transport carries per unit of output.
  double MainInputMassPerOutput();
  /// MainInputPerOutput in the process's own input unit, the one its
  /// efficiency relates the output to (a product conversion counts an energy
  /// carrier in kg, where the push asks the supplier for TJ): the input per
  /// unit of output as the process states it, with the loss the push adds.
  double MainInputPerOutputInOwnUnit();
  void PrefetchPushData() const override;
  void PrefetchResultData() const override;

 protected:
  TRealProzess();

  /// The bookings of AddVorleistung of a real process as a program.
  bool CompileRealProcessPushes(TPushProgram& program);

  /// What the push hands the main input line for a remainder: the factors
  /// of MainInputPerOutput, in the order the push applies them, so that a
  /// compiled push and one worked step by step book the same figures. One
  /// unit per unit here; the kinds with a main input give theirs. EQ6Error
  /// (naming the process) for factors a push cannot work with.
  virtual TPushChain MainInputChain() const;
  /// How many units of the supplier's output one unit of main input counts
  /// as the process states it (the step of MainInputChain that changes the
  /// unit): 1 here, where both are the same unit.
  virtual double SupplierUnitsPerOwnInputUnit() const;
  /// A cost per unit of turnover (of the cost record) per unit of output,
  /// the unit the product cost counts in: the same here.
  virtual double PerOutputUnit(double perTurnoverUnit) const { return perTurnoverUnit; }
  /// What carrying the main input of `turnover` units of output costs: its
  /// mass over the input transport's distance at the transport's product
  /// cost; 0 without input transport or while transports are switched off.
  TSupplyStep<double> MainInputTransportCostStep(double turnover);

  /// Sets the investment per size unit of a cost record: the plant's own
  /// items and what it carries (InvestCarriedPerSize at the record's rate).
  void FillInvest(TCost& r) const;

  /// Stores the recovery flag and notifies (the kinds that count their input
  /// as mass offer it).
  void SetVerwertung(bool value);

  // Readers of one auxiliary line, shared by the auxiliary-product and the
  // auxiliary-energy accessors; each answers 0, nullptr or "" without a line.
  static TProzess* LineSource(TTransportLink* link);
  static TProzess* LineTransportSystem(TTransportLink* link);
  static double LineConsumption(const TTransportLink* link);
  static double LineLength(const TTransportLink* link);
  static std::string LineSourceName(TTransportLink* link);
  static std::string LineProductName(TTransportLink* link);
  /// Whether `link` (may be nullptr) names this process itself. Only the
  /// link is asked, never its target: a check of every process would
  /// otherwise visit each of their suppliers too.
  bool IsOwnLine(TTransportLink* link) const;

  /// When `link` is a negative line without transport, books its amount as a
  /// credit to its supplier and answers true (the caller then removes the
  /// line); false otherwise.
  bool MoveLineToCredit(TTransportLink* link);
  /// Turns the negative auxiliary-product lines without transport into
  /// credits of their suppliers (MoveLineToCredit); answers how many.
  int MoveAuxProductsToCredits();

 private:
  /// The section "Verknüpfungen": the table of inputs and output, and the
  /// table of credits when there are any.
  void EnumLinksSection(TQ6CustomHtmlWriter& writer, bool useExpHtml, bool showLinks) const;
  /// The user-defined emissions of old files, gathered while loading.
  struct TOldUserLinks;
  enum class TOldUserKind : std::uint8_t { Air, Residue, Water };

  void InitRealValues();
  /// The cost record of one plant of size `Size` (0: ScalingValue) run
  /// `Hours` (0: Benutzung), for booking into an option; nullptr, with the
  /// user told which process, when it has no yearly output or lifetime.
  std::unique_ptr<TCost> BookableCostData(double Size, double Hours);
  /// Whether `line` is one of this process's residue lines.
  bool OwnsResidueLine(const TResidualLink& line) const;
  /// Where the built-in residue line of `ei` (35..39, unchecked) is held;
  /// empty while the line is a cleared one.
  std::unique_ptr<TResidualLink>& ResidueLine(int ei) const {
    return FLResidual[static_cast<std::size_t>(ei - kFirstResidueIndex)];
  }
  /// Calls `visit(line)` for every built-in residue line that exists, in the
  /// order of their kinds (the missing ones are cleared lines).
  template <typename TVisit>
  void ForEachResidueLine(TVisit&& visit) const {
    for (const auto& line : FLResidual)
      if (line) visit(*line);
  }
  void LoadPlantAndCost(TQ6BinaryReader& reader);
  void LoadFactors(TQ6BinaryReader& reader, TOldUserLinks& old);
  void LoadOldGhgBlock(TQ6BinaryReader& reader, TOldUserLinks& old);
  void LoadCodes(TQ6BinaryReader& reader);
  void AddOldUserEmission(TOldUserLinks& old, TOldUserKind kind, const TGUID& identity, double amount);
  void TakeOldUserEmissions(TOldUserLinks& old);
  TTransportLink* AuxLink(int i) const { return FLAuxProduct.Link(i); }
  /// Cost per output unit of kind `kind` of one plant; NaN when the cost
  /// chain comes back to this process.
  TSupplyStep<double> PlantCostStep(TKindOfCost kind);
  void BookUserEmissions(int Opt, int ge, TScope scope, double a);
  /// Hands `sink` every emission index the process books with its factor
  /// (`sink.Factor(ei, ef)`), then its user-defined emission lines
  /// (VisitBalances), in the order they are booked; with `excludeTreated`
  /// the treated residues are left out.
  template <typename TSink>
  void VisitEmissions(TSink& sink, bool excludeTreated) const;
  /// Hands `sink` the product of every air, residue and waste-water line
  /// with its value (`sink.Balance(product, value)`), in that order; with
  /// `excludeTreated` the treated residue lines are left out.
  template <typename TSink>
  void VisitBalances(TSink& sink, bool excludeTreated) const;

  double FBenutzung = 5000;
  std::unique_ptr<TValuedLinkList> FAir;
  std::unique_ptr<TResLinkCollection> FResiduals;
  std::unique_ptr<TValuedLinkList> FSewages;
  double FFixKosten = 0;
  TNaceCode FFixCostSector;
  double FFlaeche = 0;
  TInvestArr FInvestition{};
  double FLebensdauer = 20;
  bool FUseInputCost = true;
  double FVarKosten = 0;
  TNaceCode FVarCostSector;
  bool FVerwertung = false;
  std::int32_t FSnapCode = 0;
  double FDirectEmployees = 0;
  std::unique_ptr<TTransportLink> FLEingang;
  TAuxProductLines FLAuxProduct;
  std::unique_ptr<TTransLinkCollection> FMaterial;
  std::array<double, 9> FEFFix{};
  std::array<double, 23> FEFGHG{};
  std::array<double, 6> FEFSew{};
  /// The built-in residue lines (kinds 35..39). Every process has all five,
  /// but most never name anything: a line is made when it is first asked for
  /// or read with content, and a missing one is a cleared line of its kind.
  /// Loading and freeing a large project then touch a fifth of the memory.
  mutable std::array<std::unique_ptr<TResidualLink>, 5> FLResidual;
  /// Part of the process: every process has one, and most lists stay empty.
  /// Handed out for editing from const accessors like the lists held by pointer.
  mutable TQ6CreditCollection FCredits;
  double FLeistung = 1;
  /// Set while the cost of this process is being formed: a cost chain that
  /// comes back here has no defined value.
  mutable bool FCostInProgress = false;
};

/// `object` as a real process; nullptr for none or another class.
inline TRealProzess* AsRealProzess(TLirvoRootObject* object) { return dynamic_cast<TRealProzess*>(object); }

}  // namespace lirvo

#endif
