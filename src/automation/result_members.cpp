/// The members that compute and answer results: the balance of the
/// session's current scenario with its emissions, resource use and area per
/// option, and the single-process calculation, whose totals and figures the
/// session keeps for itself while other sessions compute.
#include "automation/lirvo_automation.h"
#include "automation/member_handlers.h"
#include "automation/member_support.h"
#include "automation/session_state.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/translate.h"
#include "processes/emission_results.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "processes/process_collection_commands.h"
#include "project/balance.h"
#include "project/project.h"
#include "project/result_evaluator.h"
#include "project/result_figures.h"
#include "project/scenario.h"
#include "project/scenario_collection.h"
#include "refdata/emission_catalogue.h"
#include "refdata/locations.h"
#include "refdata/product_collection.h"

#include <array>
#include <string>

namespace lirvo::automation {

namespace {

/// Result arrays answer 0 for options they do not hold, up to this number.
constexpr std::int32_t kLastResultOption = 65535;

/// The totals of the last single-process calculation, when it ran on the
/// current project (a load of any other clears them).
bool StandardResultsHold(const TSessionState& state) {
  const TProject* project = FindCurrentProject();
  return project && state.FStandardProject == project->Serial();
}

/// The balance of the session's scenario: that scenario becomes the one the
/// balance computes (results of another one are out of date), then the
/// balance runs. False when it did not reach its results.
bool CalcServerBalance(TSessionState& state) {
  TScenario* scenario = state.ActScenario();
  TScenarioCollection* scenarios = Scenarios();
  if (!scenario || !scenarios) return false;
  // The user may have chosen another scenario meanwhile: its results are not ours.
  MakeScenarioCurrent(*scenarios, *scenario);
  return CalcBalance();
}

/// Whether the balance's results answer a result member: computed for the
/// session's scenario when out of date (CalcServerBalance). No scenario
/// sets ge_NoValidScenario, a balance that did not get there
/// ge_NotCalculated.
bool BalanceAnswers(TSessionState& state) {
  if (!state.ActScenario()) {
    state.FailNoScenario();
    return false;
  }
  // Results of another scenario, another project or a change are no answer.
  if (!CalcServerBalance(state)) {
    state.Fail(ge_NotCalculated, "The balance of '" + state.ActScenario()->GetName() + "' did not finish");
    return false;
  }
  return true;
}

/// Forgets the totals of the last single-process calculation.
void DropStandardRun(TSessionState& state) {
  state.FStandardProject = 0;
  state.FKEA = {};
  state.FKEV = {};
  state.FKSA = {};
  state.FStandardRun = {};
}

/// StandardResultsHold, else ge_NotCalculated.
bool StandardRunHolds(TSessionState& state) {
  if (StandardResultsHold(state)) return true;
  state.Fail(ge_NotCalculated,
             "No single-process calculation on this project: call CalcStandardDemand first (one that answers a "
             "code calculates nothing)");
  return false;
}

/// Answers entry Int(0) (0..2) of the cumulative totals `sums` of the
/// single-process demand, or sets the error of a wrong index or of totals
/// out of date.
void AnswerCumulativeSum(TSessionState& state, TCall& call, const std::array<double, 3>& sums) {
  const std::int32_t i = call.Int(0);
  if (i < 0 || i > 2) {
    state.Fail(ge_IndexOutOfRange, "Resource kind " + std::to_string(i) + " outside 0..2");
    return;
  }
  if (!StandardRunHolds(state)) return;
  call.Result = sums.at(static_cast<std::size_t>(i));
  state.FLastLirvoError = ge_OK;
}

}  // namespace

namespace result_members {

// ---- The balance of the current scenario --------------------------------------------------------

void Recalc(TSessionState& state, TCall& call) {
  call.Result = false;
  Q6().LowerCalcState(TCalcState::OutOfDate);
  if (!state.ActScenario()) {
    state.FailNoScenario();
    return;
  }
  const bool computed = CalcServerBalance(state);
  call.Result = computed;
  // What the balance told on its way out follows in the status.
  if (computed)
    state.FLastLirvoError = ge_OK;
  else
    state.Fail(ge_InternalError, "Recalc: the balance of '" + state.ActScenario()->GetName() + "' did not finish");
}

void EmissionName(TSessionState&, TCall& call) {
  const std::int32_t ei = call.Int(0);
  CheckRange(ei, kEIFirst, kEILast, "emission index");
  call.Result = GetEmissionName(ei);
}

void EmissionResult(TSessionState& state, TCall& call) {
  const std::int32_t opt = call.Int(0);
  const std::int32_t ei = call.Int(1);
  CheckRange(opt, 0, kLastResultOption, "option");
  CheckRange(ei, kEIFirst, kEILast, "emission index");
  if (!BalanceAnswers(state) || opt >= kOptionCount) return;  // no option of that number: 0
  call.Result = EmissionResults("EmissionResult").At(ei, 1).GetValue(TScope::sc_Total, opt);
}

void GetScenarioResultKEV(TSessionState& state, TCall& call) {
  const std::int32_t opt = call.Int(0);
  const std::int32_t rt = call.Int(1);
  if (rt < 1 || rt > kRessourceKindCount) {
    // Another kind answers 0, with the code that says why.
    state.Fail(ge_IndexOutOfRange,
               "Resource kind " + std::to_string(rt) + " outside 1.." + std::to_string(kRessourceKindCount));
    return;
  }
  CheckRange(opt, 0, kLastResultOption, "option");
  if (!BalanceAnswers(state) || opt >= kOptionCount) return;
  call.Result = ResourceResults("ScenarioResultKEV")
                    .KEV.At(static_cast<TRessourceKind>(rt - 1), 1)
                    .GetValue(TScope::sc_Total, opt);
}

void GetScenarioResultArea(TSessionState& state, TCall& call) {
  const std::int32_t opt = call.Int(0);
  CheckRange(opt, 0, kMaxOptions, "option");
  if (!BalanceAnswers(state)) return;
  // The evaluator keeps the category afterwards, as the result windows see it.
  TGrafikErgebnis& evaluator = ResultEvaluator(1);
  evaluator.SetArt(TVisArt::geSonst);
  evaluator.ReCalc();
  call.Result = evaluator.GetErgArea(TScope::sc_Total, opt);
}

// ---- The single-process calculation -------------------------------------------------------------

void CalcStandardDemand(TSessionState& state, TCall& call) {
  // Whatever this call gives, the totals of an earlier one are not its
  // answer: until it calculates, the single-process figures answer
  // ge_NotCalculated.
  DropStandardRun(state);
  TProcessCollection* processes = ProjectProcesses();
  const std::int32_t position = call.Int(0);
  CheckPosition(position, processes ? processes->Count() : 0, "CalcStandardDemand");
  TProzess* process = processes->Process(position);
  if (!process) return;
  const TStandardDemandOutcome run = RunStandardDemand(*process, 1.0, false);
  if (!run.Computed) {
    // A faulty process stops every single-process calculation, as the
    // balance's: the client learns which one, after what the status held.
    state.FLastLirvoError = ge_InternalError;
    state.FStatus += "\r\n" + Tr("Fehler in Prozess:") + run.Fault.Process->GetName();
    state.FFailedInCall = true;
    return;
  }
  const TProject* project = FindCurrentProject();
  state.FStandardProject = project ? project->Serial() : 0;
  const TStandardResources resources = StandardDemandResources();
  state.FKEA = resources.KEA;
  state.FKEV = resources.KEV;
  state.FKSA = resources.KSA;
  state.FStandardRun = KeepStandardDemand();
  // A code an earlier call left is no answer to this one.
  state.FLastLirvoError = ge_OK;
}

namespace {

/// The place of the project's location tree that `text` names: a GUID in
/// braces or two letters of a country; nullptr for any other text and for a
/// place the tree does not hold.
const TQ6Location* NamedLocation(const std::string& text) {
  if (!HasLocationTree()) return nullptr;
  try {
    const TQ6Location& root = LocationTree();
    if (text.front() == '{') {
      // The root, the world, is a place too: every process lies inside it.
      const TGUID guid = StringToGUID(text);
      if (guid == root.GetGUID()) return &root;
      return dynamic_cast<const TQ6Location*>(root.GetLirvoObject(guid));
    }
    if (text.size() == 2) return root.GetCountry(LettersToCountryCode(text[0], text[1]));
  } catch (const std::exception&) {
    // A malformed GUID or letters that form no country code name no place.
  }
  return nullptr;
}

}  // namespace

void GetStandardEmission(TSessionState& state, TCall& call) {
  const std::int32_t ei = call.Int(0);
  CheckRange(ei, kEIFirst, kEILast, "emission index");
  if (StandardRunHolds(state))
    call.Result = StandardDemandEmission(static_cast<TEI_All>(ei), nullptr, state.FStandardRun);
}

void GetStandardEmissionByLoc(TSessionState& state, TCall& call) {
  const std::int32_t ei = call.Int(0);
  const std::string& text = call.Text(1);
  CheckRange(ei, kEIFirst, kEILast, "emission index");
  // No text asks for no place: the sum over every process.
  const TQ6Location* location = nullptr;
  if (!text.empty()) {
    location = NamedLocation(text);
    // A text that names no place of the project is refused: the whole
    // chain's sum would pass for the share standing there.
    if (!location) {
      state.Fail(ge_WrongParameter, "Error in location parameter");
      return;
    }
  }
  if (StandardRunHolds(state))
    call.Result = StandardDemandEmission(static_cast<TEI_All>(ei), location, state.FStandardRun);
}

void GetEmploymentFactor(TSessionState& state, TCall& call) {
  if (!StandardRunHolds(state)) return;
  const TPlantEmployment employment = StandardDemandEmployment(state.FStandardRun);
  switch (call.Int(0)) {
    case empl_Direct: call.Result = employment.Direct; break;
    case empl_Invest: call.Result = employment.Invest; break;
    case empl_UseFix: call.Result = employment.Fixed; break;
    case empl_UseVariable: call.Result = employment.Var; break;
    default: call.Result = employment.Sum(); break;
  }
}

void GetArea(TSessionState& state, TCall& call) {
  if (StandardRunHolds(state)) call.Result = StandardDemandArea(state.FStandardRun);
}

void GetKEA(TSessionState& state, TCall& call) { AnswerCumulativeSum(state, call, state.FKEA); }

void GetKSA(TSessionState& state, TCall& call) { AnswerCumulativeSum(state, call, state.FKSA); }

void GetRessourceTurnover(TSessionState& state, TCall& call) {
  const TProductCollection* products = ProjectProducts();
  const std::int32_t position = call.Int(0);
  CheckPosition(position, products ? products->Count() : 0, "RessourceTurnover");
  const auto* resource = dynamic_cast<const TRessource*>(products->GetObject(position));
  const std::int32_t rt = call.Int(1);
  if (!resource) throw EInvalidValue("RessourceTurnover: product " + std::to_string(position) + " is no resource");
  CheckRange(rt, rt_KEV, rt_Material, "resource turnover kind");
  if (!StandardRunHolds(state)) return;
  constexpr TRessourceUmsatz kKinds[] = {TRessourceUmsatz::tru_KEV, TRessourceUmsatz::tru_KEA,
                                         TRessourceUmsatz::tru_Material};
  call.Result = state.FStandardRun.ResourceTurnover(*resource, kKinds[rt]);
}

void GetProcessTurnover(TSessionState& state, TCall& call) {
  const TProcessCollection* processes = ProjectProcesses();
  const std::int32_t position = call.Int(0);
  CheckPosition(position, processes ? processes->Count() : 0, "ProcessTurnover");
  const TProzess* process = processes->Process(position);
  if (process && StandardRunHolds(state)) call.Result = state.FStandardRun.Turnover(*process);
}

}  // namespace result_members

}  // namespace lirvo::automation
