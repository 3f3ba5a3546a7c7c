/// The figures of the balance's results that the result windows, the
/// automation server and the exports show, and the explanations of them: one
/// function per figure, computed here from the model's data so that every
/// reader shows the same number. Employment, land use and total costs per
/// option and scope; the contributions behind an emission, employment, land
/// use or turnover value; the figures of one standard demand (employment,
/// land use, emissions and resources of the single-process calculation).
#ifndef PROJECT_RESULT_FIGURES_H
#define PROJECT_RESULT_FIGURES_H

#include "core/guid.h"
#include "processes/emission_results.h"
#include "refdata/balance_products.h"
#include "refdata/emission_catalogue.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lirvo {

class TBilanzProdukt;
class TLirvoRootObject;
class TProzess;
class TQ6Location;
class TRealProzess;
class TScenario;
struct TNaceCode;

// ---- Explanations -------------------------------------------------------------------------

/// One contribution to a result value, in base units.
struct TContribution {
  /// A data text (a process or product name); escaped when written.
  std::string Name;
  /// The program's own markup of a substance ("CO<sub>2</sub>"); written in
  /// place of Name when not empty.
  std::string NameMarkup;
  /// The amount; NaN when the contribution is not defined.
  double Amount = 0;
  /// The weight of the amount in an equivalent; none for plain amounts.
  std::optional<double> Factor;
  /// For an undefined contribution: the turnover behind it, in the display
  /// unit of the process's output, and that unit's name.
  double Turnover = 0;
  std::string TurnoverUnit;
  /// A remark written after the share (a factor the amount lacks); data text.
  std::string Note;

  /// The amount times the factor (the amount without one).
  double Weighted() const { return Factor ? Amount * *Factor : Amount; }
  bool Defined() const;
};

/// What a result value consists of: the value and the contributions that add
/// up to it, all in base units.
struct TExplanation {
  double CellValue = 0;
  /// Rows with amount, factor and equivalent (the equivalent columns).
  bool WithFactors = false;
  std::vector<TContribution> Rows;

  /// The sum of the defined contributions (weighted).
  double Sum() const;
  /// True when the defined contributions give the value within `tolerance`
  /// relative to the value.
  bool AddsUp(double tolerance) const;
  /// AddsUp within the calculation tolerance of the context (CalcEps).
  bool AddsUp() const;
  /// Defined rows largest first, undefined rows after them in their order.
  void SortRows();
};

/// True when `process` lies in `scope` of result view `view` (every process
/// lies in sc_Total).
bool InResultScope(const TProzess& process, TScope scope, int view);

// ---- Emissions ----------------------------------------------------------------------------

/// The kind of amounts an emission value books: air emissions and greenhouse
/// gases, solid residues, water pollutants.
enum class TEmissionFamily { Air, Residue, Sewage };

/// The processes in `scope` with a turnover in option `opt` that book emission
/// index `ei` (1..45), with their amount (turnover × factor); a residue
/// handled by the process (passed on) has no row. The value is the emission
/// result of the index.
TExplanation ExplainEmission(TEmissionFamily family, TEI_All ei, int opt, TScope scope, int view);
/// The processes in `scope` with a turnover in option `opt` that book
/// `product`, with their amount; an amount that is not a number is listed
/// with the turnover behind it when `listUnknown`, else left out. The value
/// is the product's balance.
TExplanation ExplainProductEmission(TEmissionFamily family, const TBilanzProdukt& product, int opt, TScope scope,
                                    int view, bool listUnknown);
/// An equivalent (eiTOPP, eiSO2Equ, eiCO2Equ) by the substances and own air
/// emissions that make it up, each with its result and weight.
TExplanation ExplainEquivalent(TEI_All ei, int opt, TScope scope, int view);

// ---- Costs --------------------------------------------------------------------------------

/// Internal plus external costs of option `opt` in `scope`, base currency.
double TotalCosts(int opt, TScope scope, int view);

// ---- Employment ---------------------------------------------------------------------------

/// The employment of one plant's turnover, by kind, in person-years.
struct TPlantEmployment {
  double Direct = 0;
  double Invest = 0;
  double Fixed = 0;
  double Var = 0;
  double Sum() const { return Direct + Invest + Fixed + Var; }
  /// Kind 1 direct, 2 investive, 3 fixed-cost, 4 variable-cost; any other the sum.
  double Kind(int kind) const;
  TPlantEmployment& operator+=(const TPlantEmployment& other);
};

/// True when a process counts for employment: a real process other than a
/// flue-gas treatment.
bool CountsForEmployment(const TProzess& process);
/// The yearly output employment is spread over: the output at the plant's
/// operating hours, 1 for a plant without output. Reports nothing.
double EmploymentYearlyOutput(const TRealProzess& plant);
/// The employment factor of the active cost set for the NACE division of
/// `sector` (an unset code asks division 0), persons per million currency.
double SectorEmploymentFactor(const TNaceCode& sector);

/// The employment of `plant` for turnover `u`: direct employees × u / yearly
/// output; each cost with the employment factor of its own NACE sector (each
/// investment item's, the fixed cost's, the variable cost's) × 1e-6:
/// investment × ScalingValue × u / (yearly output × lifetime), fixed cost ×
/// ScalingValue × u / yearly output, variable cost × u. Without a lifetime
/// the investive part is undefined (NaN).
TPlantEmployment PlantEmployment(const TRealProzess& plant, double u);
/// Employment kind `kind` (TPlantEmployment::Kind) of option `opt` in
/// `scope`: the sum over the counted plants in the scope with a turnover in
/// the option of that kind of their PlantEmployment.
double OptionEmployment(int opt, TScope scope, int view, int kind);
/// The name of employment kind 1..4, "Summe Beschäftigungseffekte" for any other.
std::string EmploymentKindName(int kind);
/// The plants behind employment kind `kind` (1..4) of option `opt`, or for
/// the sum (any other kind) the four kinds; a cost whose sector has no
/// employment factor is noted on its row.
TExplanation ExplainEmployment(int kind, int opt, TScope scope, int view);

/// What keeps an employment figure from being complete.
struct TEmploymentCheck {
  /// NACE divisions of counted costs without an employment factor.
  std::set<int> MissingDivisions;
  /// Names of plants with a turnover but without yearly output.
  std::vector<std::string> WithoutOutput;
};
/// The check of the counted plants with a turnover in options 1..`options`.
TEmploymentCheck CheckEmployment(int options);
/// "Missing Employment Factor for NACE " and the division.
std::string MissingEmploymentFactorNote(int division);

// ---- Land use -----------------------------------------------------------------------------

/// The land use of option `opt` in `scope`: the sum of the real processes' area.
double OptionArea(int opt, TScope scope, int view);
/// The real processes in `scope` whose area in option `opt` is not 0.
TExplanation ExplainArea(int opt, TScope scope, int view);

// ---- Turnovers ----------------------------------------------------------------------------

/// The load a vehicle's turnover is multiplied by; 1 for every other process.
double TurnoverLoad(const TProzess& process);
/// The turnover of `process` in option `opt` as shown: × the display factor
/// `w` of its output unit × its load.
double ShownTurnover(const TProzess& process, int opt, double w);
/// The turnovers of options 1..`options` in base units.
std::vector<double> OptionTurnovers(const TProzess& process, int options);
/// Whether a process with these turnovers (base units) is listed: some
/// turnover in the display unit (factor `w`) exceeds `minValue` in magnitude.
bool IsListedTurnover(const std::vector<double>& turnovers, double w, double minValue);

/// One demand behind a turnover, in base units of the process's output.
struct TTurnoverDemand {
  std::string Name;
  double Demand = 0;
};

/// What a turnover consists of.
struct TTurnoverExplanation {
  /// The process's turnover in the option (without load).
  double Turnover = 0;
  /// The turnover as shown (× load), base units.
  double Shown = 0;
  double Load = 1;
  /// The demands of other processes, largest first.
  std::vector<TTurnoverDemand> Processes;
  /// The option's own demand on the process.
  double ScenarioDemand = 0;
  /// The share of every demand that counts as the process's turnover: a
  /// conversion with co-products allocated by a rule turns over only its main
  /// output's share of what it is asked for.
  double Allocation = 1;
  /// What the option's own demand turns over beyond the allocated share of
  /// it: an energy-system option's plant also carries the co-products the
  /// option counts as its supply.
  double ScenarioUnallocated = 0;

  double ProcessDemand() const;
  /// Process and option demands together, as far as they are turnover.
  double Sum() const { return (ProcessDemand() + ScenarioDemand) * Allocation + ScenarioUnallocated; }
  /// Sum less the shown turnover.
  double Difference() const { return Sum() - Shown; }
  /// True when the demands do not give the turnover within `tolerance`
  /// relative to it (or the comparison is not a number).
  bool Alert(double tolerance) const;
  /// Alert beyond the calculation tolerance of the context (CalcEps).
  bool Alert() const;
};

/// The explanation of `process`'s turnover in option `opt` of `scenario`
/// from the turnovers and demands held now.
TTurnoverExplanation ExplainTurnover(TProzess& process, const TScenario& scenario, int opt);

// ---- One standard demand ------------------------------------------------------------------

/// The employment of the single-process calculation: PlantEmployment of
/// every counted plant for its throughput (UmgesMenge; one that is not a
/// number counts). A plant without yearly output is reported once.
TPlantEmployment StandardDemandEmployment();
/// The land use of the single-process calculation: throughput ×
/// ScalingValue × area per size / yearly output over the real processes.
double StandardDemandArea();
/// The emission `ei` of the single-process calculation: throughput × factor
/// over the processes inside `location` (nullptr: all).
double StandardDemandEmission(TEI_All ei, const TQ6Location* location);

/// What a single-process calculation left in the processes and resources,
/// kept so that its figures can be read after the model computed something
/// else (another process, a balance): every process with a throughput or a
/// turnover, every resource with a turnover, by GUID.
struct TStandardDemandRun {
  struct TProcessFigures {
    /// UmgesMenge.
    double Throughput = 0;
    /// GetUmsatz(0): throughput and remainder.
    double Turnover = 0;
  };
  std::map<TGUID, TProcessFigures, TGUIDLess> Processes;
  /// Scope total, option 0, view 1, by TRessourceUmsatz.
  std::map<TGUID, std::array<double, kRessourceUmsatzCount>, TGUIDLess> Resources;

  /// The kept figures of `process` (0 for one the run did not reach).
  double Throughput(const TProzess& process) const;
  double Turnover(const TProzess& process) const;
  /// The kept turnover `kind` of `resource` (0 for one the run did not reach).
  double ResourceTurnover(const TLirvoRootObject& resource, TRessourceUmsatz kind) const;
};
/// The figures the processes and resources hold now.
TStandardDemandRun KeepStandardDemand();
/// The figures above of a kept run, with the processes' data of now.
TPlantEmployment StandardDemandEmployment(const TStandardDemandRun& run);
double StandardDemandArea(const TStandardDemandRun& run);
double StandardDemandEmission(TEI_All ei, const TQ6Location* location, const TStandardDemandRun& run);

/// Cumulative energy demand, energy consumption and material demand of the
/// single-process calculation by resource kind.
struct TStandardResources {
  std::array<double, 3> KEA{};
  std::array<double, 3> KEV{};
  std::array<double, 3> KSA{};

  /// The sum of `sum` (tru_KEA, tru_KEV, tru_Material) for resource kind
  /// `kind`; any other sum raises EQ6InternalError.
  double Of(TRessourceUmsatz sum, TRessourceKind kind) const;
};
/// The turnovers of the project's resources (scope total, option 0, view 1)
/// summed by resource kind.
TStandardResources StandardDemandResources();

}  // namespace lirvo

#endif
