/// The members of energy-system scenarios: the four demands of an option
/// (ge_NoValidOption for an option of any other kind) and its plant slots.
/// A plant member on a missing scenario or option, or another kind of
/// option, answers its preset with the failure's code and status; a slot
/// outside 1..250 is an index out of range.
#include "automation/lirvo_automation.h"
#include "automation/member_handlers.h"
#include "automation/member_support.h"
#include "automation/session_state.h"
#include "core/errors.h"
#include "project/em_scenario.h"

#include <string>

namespace lirvo::automation {

namespace {

constexpr int kFirstPlant = 1;
constexpr int kLastPlant = 250;

TEMScenarioOption* AsEnergyOption(TScenarioOption* option) { return dynamic_cast<TEMScenarioOption*>(option); }

/// Option `opt` as an energy-system option; nullptr and the failure
/// (ge_NoValidOption for a missing option or one of another kind) otherwise.
TEMScenarioOption* LookupEnergyOption(TSessionState& state, std::int32_t opt) {
  TScenarioOption* option = LookupOption(state, opt, ge_NoValidOption);
  if (!option) return nullptr;
  TEMScenarioOption* energy = AsEnergyOption(option);
  if (!energy)
    state.Fail(ge_NoValidOption, "Option " + std::to_string(opt) + " of '" + state.ActScenario()->GetName() +
                                     "' is no energy-system option");
  return energy;
}

void EnergyDemand(TSessionState& state, TCall& call, TDemandTyp dt) {
  const TEMScenarioOption* option = LookupEnergyOption(state, call.Int(0));
  if (!option) return;
  state.FLastLirvoError = ge_OK;
  call.Result = option->GetDemand(dt);
}

void PutEnergyDemand(TSessionState& state, TCall& call, TDemandTyp dt) {
  TEMScenarioOption* option = LookupEnergyOption(state, call.Int(0));
  if (!option) return;
  state.FLastLirvoError = ge_OK;
  // The option's setter recomputes its energy balance and marks it changed.
  if (state.MayEdit(option->OptionOwner(), "Scenario")) option->SetDemand(dt, call.Double(1));
}

/// The energy-system option of a plant member's call; nullptr and the
/// failure when there is none. A number outside its range throws.
TEMScenarioOption* PlantOption(TSessionState& state, const TCall& call) {
  const std::int32_t plant = call.Int(1);
  TEMScenarioOption* option = LookupEnergyOption(state, call.Int(0));
  if (plant < kFirstPlant || plant > kLastPlant)
    throw ERangeError("power plant: " + std::to_string(plant) + " outside 1..250");
  return option;
}

}  // namespace

namespace energy_members {

void GetDemandElMW(TSessionState& state, TCall& call) { EnergyDemand(state, call, TDemandTyp::dtMWEl); }
void SetDemandElMW(TSessionState& state, TCall& call) { PutEnergyDemand(state, call, TDemandTyp::dtMWEl); }
void GetDemandElTJ(TSessionState& state, TCall& call) { EnergyDemand(state, call, TDemandTyp::dtTJEl); }
void SetDemandElTJ(TSessionState& state, TCall& call) { PutEnergyDemand(state, call, TDemandTyp::dtTJEl); }
void GetDemandThMW(TSessionState& state, TCall& call) { EnergyDemand(state, call, TDemandTyp::dtMWTh); }
void SetDemandThMW(TSessionState& state, TCall& call) { PutEnergyDemand(state, call, TDemandTyp::dtMWTh); }
void GetDemandThTJ(TSessionState& state, TCall& call) { EnergyDemand(state, call, TDemandTyp::dtTJTh); }
void SetDemandThTJ(TSessionState& state, TCall& call) { PutEnergyDemand(state, call, TDemandTyp::dtTJTh); }

void GetCountPP(TSessionState& state, TCall& call) {
  TScenario* current = state.ActScenario();
  auto* scenario = dynamic_cast<TEMScenario*>(current);
  if (!scenario) {
    if (current)
      state.Fail(ge_NoValidScenario, "'" + current->GetName() + "' is no energy-system scenario: it has no plants");
    else
      state.FailNoScenario();
    return;
  }
  const std::int32_t id = call.Int(0);
  if (id < 1 || id > scenario->CountOptions()) {
    state.Fail(ge_IndexOutOfRange, "Option " + std::to_string(id) + ": '" + scenario->GetName() + "' has " +
                                       std::to_string(scenario->CountOptions()) + " options");
    return;
  }
  const TEMScenarioOption* option = scenario->EMOption(id);
  state.FLastLirvoError = ge_OK;
  call.Result = option ? std::int32_t{option->AnzahlPP()} : std::int32_t{0};
}

void GetPPName(TSessionState& state, TCall& call) {
  if (const TEMScenarioOption* option = PlantOption(state, call)) call.Result = option->GetPPName(call.Int(1));
}

void GetPPHours(TSessionState& state, TCall& call) {
  if (const TEMScenarioOption* option = PlantOption(state, call)) call.Result = option->GetPPHours(call.Int(1));
}

void GetPPCount(TSessionState& state, TCall& call) {
  if (const TEMScenarioOption* option = PlantOption(state, call))
    call.Result = std::int32_t{option->GetPPCount(call.Int(1))};
}

void SetPPHours(TSessionState& state, TCall& call) {
  TEMScenarioOption* option = PlantOption(state, call);
  if (option && state.MayEdit(option->OptionOwner(), "Scenario")) option->SetPPHours(call.Int(1), call.Double(2));
}

void SetPPCount(TSessionState& state, TCall& call) {
  TEMScenarioOption* option = PlantOption(state, call);
  if (option && state.MayEdit(option->OptionOwner(), "Scenario")) option->SetPPCount(call.Int(1), call.Int(2));
}

}  // namespace energy_members

}  // namespace lirvo::automation
