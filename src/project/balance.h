/// The balance driver: brings the calculation state of the current scenario
/// up to "results computed". It checks the processes and the scenario's
/// options, filters the product lists, computes the turnover of every process
/// for every option (the option's own demand push and the post-iteration) and
/// lets every process book its results per option, result view and scope.
///
/// Everything works on the collections in the project slots (products,
/// processes, scenarios) and on the context's result stores (CreateResultArrays).
#ifndef PROJECT_BALANCE_H
#define PROJECT_BALANCE_H

#include "refdata/balance_products.h"

#include <string>

namespace lirvo {

class IProgress;
class TLirvoCollection;
class TScenario;
class TScenarioOption;

/// The HTML of the last balance's report: the faulty processes its check
/// found, or the options whose post-iteration ran out of rounds before the
/// remainders were negligible; empty when there was nothing to report.
const std::string& LastBalanceReport();

/// Brings the calculation state to "results computed" for the current
/// scenario when possible and answers whether it is there afterwards. Without
/// a scenario (or a current one): the message "Es wurde kein Szenario
/// definiert oder selektiert", the state out of date, false. At state 6
/// nothing is done.
bool CalcBalance();

/// Brings the results of `scenario` into the result stores as CalcBalance
/// does for the current scenario, and answers whether they are there
/// afterwards. `scenario` does not become the current scenario: when another
/// one is current, it stays current, out of date (the stores hold the
/// results of `scenario` now). Nothing runs while the stores hold them already.
bool CalcBalanceOf(TScenario& scenario);

/// Makes `scenario` of `scenarios` the one the balance computes. A choice,
/// not a change of the model: the state drops to out of date, and results
/// computed before stay those of the scenario they were computed for.
/// Nothing happens when it is current already.
void MakeScenarioCurrent(TLirvoCollection& scenarios, TScenario& scenario);

/// The scenario whose turnovers the processes hold: the one the last
/// turnover step ran for; when that is not known (a loaded project), the
/// current scenario while the state says the turnovers are computed; nullptr
/// otherwise and while a turnover step runs. Borrowed.
TScenario* TurnoverScenario();

/// TurnoverScenario while its turnovers still hold: nothing changed the
/// model since the turnover step (choosing another current scenario is no
/// change); nullptr otherwise. Borrowed.
TScenario* HeldTurnoverScenario();

/// The scenario whose results the result stores hold, computed from the
/// model as it is: the one the last results step ran for, while nothing
/// changed the model since (choosing another current scenario is no
/// change); when that is not known (a loaded project), the current scenario
/// while the state says its results are computed; nullptr otherwise and
/// while a balance step runs. Borrowed.
TScenario* ResultsScenario();

/// The check, filter, turnover and results steps under a progress window
/// ("Bilanz", 5 steps). Each step runs only when the state is below its
/// level. A failed check changes nothing; an exception in a later step is
/// shown with the context "Bilanzierungsfehler " and leaves the state at the
/// level last reached. The program is busy throughout (TBusyScope), however
/// it ends.
void DoBalance();

/// True when a project is loaded (products and processes in their slots), no
/// process has a finding beside the warning bits and no option of the
/// current scenario has one. The first faulty process is named in the
/// message "Fehler in Prozess:" and every faulty process is listed with its
/// findings in the report; a faulty option is named with its scenario.
bool CheckScenarios();

/// The turnover step: every product and process cleared, then for each
/// option of the current scenario its demand push, the post-iteration and
/// the turnovers frozen for the option; state "turnovers computed" at the
/// end. Options whose post-iteration ran out of rounds before the
/// remainders were negligible are named in the balance report, which is
/// shown. `progress` may be nullptr. Returns early (state unchanged) without a
/// project or when clearing fails.
void CalcTurnover(IProgress* progress);

/// The results step over the turnovers of the current scenario: every store
/// the step books into is cleared first (product balances and resource data,
/// emission results, cumulative energy and material demand, process costs,
/// area and employment; the turnovers stay), then the option costs, the
/// results per option and view and the employment. State "results computed"
/// at the end. `progress` may be nullptr.
void CalcResults(IProgress* progress);

/// Books the results of option `Opt` (1..20) for result view `ge` (1..2):
/// every process's emissions and resources, the energy re-booking of
/// energy-using conversions, then the resource shares of the three scopes.
void CalcOptionResults(int Opt, int ge);

/// The result shares of all filtered resources for scope `sc`, option `Opt`
/// and view `ge`: each resource's use × 100 / the largest absolute use (only
/// uses below 1e99 count). Nothing is stored when no resource has a use.
void CalcResourceShares(TScope sc, int Opt, int ge);

}  // namespace lirvo

#endif
