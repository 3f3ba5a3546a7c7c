/// The result evaluators: a result evaluator names one result of the balance
/// (a category, an item within it, and a filter of location and economic
/// activity) and computes it per option, as the value of the processes inside
/// the filter and the value of all processes; it also answers per-process
/// factors for the analyses and the result's name, unit and scope texts.
/// The program has exactly two evaluators, one per result view; their filters
/// decide which bookings of the balance are local and which global.
#ifndef PROJECT_RESULT_EVALUATOR_H
#define PROJECT_RESULT_EVALUATOR_H

#include "processes/emission_results.h"
#include "refdata/nace.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

class TEinheit;
class TProzess;
class TQ6Location;
class TQ6LocationLink;
class TSimpleUnit;
struct TResultViewFilter;

/// The result categories.
enum class TVisArt : std::uint8_t {
  geKeine,
  geAir,
  geGHG,
  geRes,
  geSew,
  geSonst,
  geKosten,
  geEmployment,
  geRessourceUse,
};

/// Where the values of an item come from.
enum class TResultStore : std::uint8_t {
  None,           ///< no such item: the values are 0
  Invalid,        ///< an item the category does not have: reading raises EQ6InternalError
  Emission,       ///< the emission results of index `Index`
  Product,        ///< the balance of product `Index` of the category's filtered list (from 0)
  Area,           ///< the evaluator's land use
  InternalCosts,  ///< the internal costs of the processes
  ExternalCosts,  ///< the external costs of products and emission indexes
  TotalCosts,     ///< internal plus external costs
  InvestCosts,    ///< the option's investment
  SpecificCosts,  ///< the option's specific cost
  Employment,     ///< the evaluator's employment of kind `Index` (1..4, 3 = operational, 4 = sum)
  KEA,            ///< cumulative energy demand
  KEV,            ///< cumulative energy consumption
  KSA,            ///< cumulative material demand
  Factors,        ///< the sum of turnover × factor over the processes (category none)
};

/// The store and index an item reads.
struct TResultSource {
  TResultStore Store = TResultStore::None;
  int Index = 0;
  friend bool operator==(const TResultSource&, const TResultSource&) = default;
};

/// The item numbering of the categories (from 1):
/// - air: 1 SO2 equivalent (-2), 2 ozone precursors (-3), 3..11 indexes 1..9,
///   from 12 the air-emission products;
/// - greenhouse gases: 1 CO2 equivalent (-1), 2..24 indexes 12..34, from 25
///   the greenhouse-gas products; item 0 is Invalid;
/// - residues: 1..5 indexes 35..39, from 6 the residue products;
/// - water pollutants: 1..6 indexes 40..45, from 7 the water-pollutant products;
///   (item 0 of air, residues and water pollutants reads index 0, "no emission")
/// - other aspects: 1 area, other items Invalid;
/// - costs: 1 internal, 2 external, 3 total, 4 investment, 5 specific; other
///   items Invalid;
/// - employment: 1 direct, 2 investive, 3 operational, 4 sum; other items None;
/// - resource use: 1 KEA, 2 KEV, 3 KSA; other items None;
/// - none: Factors.
TResultSource ResultSourceOf(TVisArt art, int sub);

/// The two values of an option: inside the filter and of all processes.
struct TResultValues {
  double SpecInterest = 0;
  double All = 0;
};

/// What a process contributes to a figure counted per unit of its turnover:
/// its turnover `u` times the factor `f`. A process without turnover
/// contributes 0, whatever its factor (an unknown factor is not a
/// contribution of a process that did not run).
double Contribution(double u, double f);

/// One result evaluator (`TGrafikErgebnis`). Not a model object, never stored.
///
/// The evaluator holds its category, item, scope and filter; the windows bind
/// their selection boxes to it and write the user's choice back through the
/// setters. Changing the filter makes the balance's results out of date (the
/// calculation state drops from "results computed" to "turnovers computed"),
/// because the scopes of the bookings depend on it.
///
/// Values of the area and employment items come from the evaluator's own
/// arrays, which ReCalc fills; every reader calls ReCalc before it reads an
/// option series.
class TGrafikErgebnis {
 public:
  /// An evaluator of result view `ge` (1..2; ERangeError otherwise): category
  /// air, item 1, scope local, no location, NACE code not set.
  explicit TGrafikErgebnis(int ge);
  ~TGrafikErgebnis();
  TGrafikErgebnis(const TGrafikErgebnis&) = delete;
  TGrafikErgebnis& operator=(const TGrafikErgebnis&) = delete;

  // ---- Selection ------------------------------------------------------------------------

  int ge() const { return Fge; }
  TVisArt Art() const { return FArt; }
  /// Sets the category; the item number stays.
  void SetArt(TVisArt Value);
  int Sub() const { return FSub; }
  /// Sets the item number (0..65535; ERangeError otherwise).
  void SetSub(int Value);
  /// The scope the scope name refers to.
  TScope Scope() const { return FScope; }
  void SetScope(TScope Value);
  /// ResultSourceOf the category and item.
  TResultSource Source() const;

  // ---- Filter -------------------------------------------------------------------------------

  /// The location filter; nullptr for all locations. A location that the
  /// installed tree no longer holds is answered by a node outside the tree,
  /// inside which no process lies. Borrowed.
  const TQ6Location* Location() const;
  /// Sets the location filter (nullptr: all locations); a change lowers the
  /// calculation state to "turnovers computed".
  void SetLocation(const TQ6Location* location);
  /// The NACE filter; a code marked "not set" (IsInvalid) matches every process.
  const TNaceCode& NaceCode() const { return FNaceCode; }
  /// Sets the NACE filter; a change lowers the calculation state to
  /// "turnovers computed".
  void SetNaceCode(const TNaceCode& code);
  /// True when a location or a NACE code is set.
  bool HasFilter() const;
  /// The filter as the processes read it for their scope.
  TResultViewFilter ViewFilter() const;

  // ---- Values ---------------------------------------------------------------------------

  /// The two values of option `Option` in the display unit of the result.
  /// EQ6InternalError for an item the category does not have.
  TResultValues GetValue(int Option);
  /// The result per unit of turnover of `Proc` in option `Opt`, in base units.
  /// With `SpecOnly` 0 for a process outside the filter. EQ6InternalError for
  /// the category none and items the category does not have.
  double GetFaktor(TProzess& Proc, int Opt, bool SpecOnly);
  /// What `Proc` contributes to the result in option `Opt`, in base units:
  /// what the option booked on it for a cost (internal costs, investment,
  /// its share of the specific cost, TScenarioOption::SpecificCostShare),
  /// whether or not the process turned
  /// over anything, so that an option's contributions add up to its cost
  /// cell; for a real process its turnover times GetFaktor otherwise
  /// (Contribution), for another kind (a mixer) nothing else. With
  /// `SpecOnly` 0 for a process outside the filter. GetFaktor's errors.
  double GetContribution(TProzess& Proc, int Opt, bool SpecOnly);
  /// Prepares the values computed by the evaluator itself (area, employment);
  /// EAbort "TGrafikErgebnis.GetFaktor" for the category none.
  void ReCalc();
  /// Land use of `Scope` and option `o` (0..20) as ReCalc left it.
  double GetErgArea(TScope Scope, int o) const;
  /// Employment of `Scope` and option `o`: kind 1 direct, 2 investive, 3
  /// fixed-cost, 4 variable-cost; any other kind the sum of the four.
  double GetErgEmployment(TScope Scope, int o, int kind) const;
  /// The arrays themselves (completeness included).
  const TSchadArray& ErgArea() const { return FErgArea; }

  // ---- Names and units --------------------------------------------------------------

  /// The display name of the item; empty for an item the category does not
  /// have. EQ6InternalError "TGrafikErgebnis.GetErgebnisName" for category none.
  std::string GetErgebnisName() const;
  /// ErgebnisName, the scope text of `Scope` and the unit's bracketed name.
  std::string GetFullErgebnisName(TScope Scope);
  /// Local: location and NACE name joined by a blank (either alone when the
  /// other is empty); global "alle anderen"; total "alle".
  std::string ScopeText(TScope Scope) const;
  /// ScopeText of the evaluator's scope.
  std::string GetScopeName() const { return ScopeText(FScope); }
  /// The location's name; empty without location.
  std::string GetLocationName() const;
  /// The NACE name of the code; empty when the code is not set.
  std::string GetNaceName() const;
  /// A short label of series `Group` of a cost chart.
  std::string GetCostName(int Group) const;
  /// The unit the values are shown in: area, currency, currency per energy
  /// for specific costs, employment, energy for KEA and KEV, mass otherwise.
  /// The specific-cost unit belongs to the evaluator and follows the display
  /// choices at every call. Borrowed.
  const TSimpleUnit& GetEinheit();

 private:
  double GetEmissionFactor(const TProzess& Proc) const;
  double GetProductFactor(const TProzess& Proc) const;
  double GetSonstFactor(const TProzess& Proc, int Opt) const;
  double GetCostFactor(TProzess& Proc, int Opt) const;
  double GetEmploymentFactor(TProzess& Proc) const;
  TResultValues ReadValues(int Opt);
  TResultValues ResourceValues(int Opt, TResultStore store) const;
  TResultValues EmploymentValues(int Opt, int kind) const;
  void ReCalcAreaAndEmployment();
  bool InsideFilter(const TProzess& Proc) const;

  TVisArt FArt = TVisArt::geAir;
  int Fge;
  int FSub = 1;
  TNaceCode FNaceCode;
  TScope FScope;
  std::unique_ptr<TQ6LocationLink> FLocation;
  TSchadArray FErgArea;
  TSchadArray FErgEmploymentDirect;
  TSchadArray FErgEmploymentInvest;
  TSchadArray FErgEmploymentFixed;
  TSchadArray FErgEmploymentVar;
  std::unique_ptr<TEinheit> FSpecificCostUnit;
};

/// The evaluator of result view `ge` (1..2) of the current context.
/// EQ6InternalError while none are created, ERangeError for another view.
/// Borrowed; valid until FreeResultEvaluators or the end of the context.
TGrafikErgebnis& ResultEvaluator(int ge);
/// True while the current context has its evaluators.
bool HasResultEvaluators();
/// Creates the two evaluators (the second set to costs) (start-up). A second
/// call leaves them in place.
void CreateResultEvaluators();
/// Frees the evaluators (program end).
void FreeResultEvaluators();
/// Installs the evaluators' filters as the processes' result views in the
/// current context (the project layer's registration does); while no
/// evaluators exist every view filters nothing.
void InstallEvaluatorViews();

}  // namespace lirvo

#endif
