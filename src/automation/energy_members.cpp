/// The members of energy-system scenarios: the four demands of an option and
/// its plant slots.
#include "automation/lirvo_automation.h"
#include "automation/lirvo_server.h"
#include "core/errors.h"
#include "project/em_scenario.h"

#include <string>

namespace lirvo::automation {

namespace {

constexpr int kFirstPlant = 1;
constexpr int kLastPlant = 250;

TEMScenarioOption* AsEnergyOption(TScenarioOption* option) { return dynamic_cast<TEMScenarioOption*>(option); }

}  // namespace

TEMScenarioOption* TLirvoServer::LookupEnergyOption(std::int32_t opt) {
  TEMScenarioOption* option = AsEnergyOption(LookupOption(opt));
  if (!option) SetCodeUnlessGone(ge_NoValidOption);
  return option;
}

void TLirvoServer::EnergyDemand(TCall& call, TDemandTyp dt) {
  const TEMScenarioOption* option = LookupEnergyOption(call.Int(0));
  if (!option) return;
  FLastLirvoError = ge_OK;
  call.Result = option->GetDemand(dt);
}

void TLirvoServer::PutEnergyDemand(TCall& call, TDemandTyp dt) {
  TEMScenarioOption* option = LookupEnergyOption(call.Int(0));
  if (!option) return;
  FLastLirvoError = ge_OK;
  // The option's setter recomputes its energy balance and marks it changed.
  if (MayEdit(option->OptionOwner(), "Scenario")) option->SetDemand(dt, call.Double(1));
}

void TLirvoServer::GetDemandElMW(TCall& call) { EnergyDemand(call, TDemandTyp::dtMWEl); }
void TLirvoServer::SetDemandElMW(TCall& call) { PutEnergyDemand(call, TDemandTyp::dtMWEl); }
void TLirvoServer::GetDemandElTJ(TCall& call) { EnergyDemand(call, TDemandTyp::dtTJEl); }
void TLirvoServer::SetDemandElTJ(TCall& call) { PutEnergyDemand(call, TDemandTyp::dtTJEl); }
void TLirvoServer::GetDemandThMW(TCall& call) { EnergyDemand(call, TDemandTyp::dtMWTh); }
void TLirvoServer::SetDemandThMW(TCall& call) { PutEnergyDemand(call, TDemandTyp::dtMWTh); }
void TLirvoServer::GetDemandThTJ(TCall& call) { EnergyDemand(call, TDemandTyp::dtTJTh); }
void TLirvoServer::SetDemandThTJ(TCall& call) { PutEnergyDemand(call, TDemandTyp::dtTJTh); }

void TLirvoServer::GetCountPP(TCall& call) {
  auto* scenario = dynamic_cast<TEMScenario*>(ActScenario());
  if (!scenario) {
    FLastLirvoError = ge_NoValidScenario;
    return;
  }
  const std::int32_t id = call.Int(0);
  if (id < 1 || id > scenario->CountOptions()) {
    FLastLirvoError = ge_IndexOutOfRange;
    return;
  }
  const TEMScenarioOption* option = scenario->EMOption(id);
  FLastLirvoError = ge_OK;
  call.Result = option ? std::int32_t{option->AnzahlPP()} : std::int32_t{0};
}

TEMScenarioOption& TLirvoServer::PlantOption(const TCall& call) {
  auto* scenario = dynamic_cast<TEMScenario*>(ActScenario());
  if (!ActScenario()) throw EQ6Error("power plant: no current scenario");
  const std::int32_t opt = call.Int(0);
  const std::int32_t plant = call.Int(1);
  if (opt < 1 || opt > kMaxOptions)
    throw ERangeError("option: " + std::to_string(opt) + " outside 1.." + std::to_string(kMaxOptions));
  if (plant < kFirstPlant || plant > kLastPlant)
    throw ERangeError("power plant: " + std::to_string(plant) + " outside 1..250");
  TEMScenarioOption* option = scenario ? scenario->EMOption(opt) : nullptr;
  if (!option)
    throw EQ6Error("power plant: option " + std::to_string(opt) + " of '" + ActScenario()->GetName() +
                   "' is no energy-system option");
  return *option;
}

void TLirvoServer::GetPPName(TCall& call) { call.Result = PlantOption(call).GetPPName(call.Int(1)); }
void TLirvoServer::GetPPHours(TCall& call) { call.Result = PlantOption(call).GetPPHours(call.Int(1)); }
void TLirvoServer::GetPPCount(TCall& call) {
  call.Result = std::int32_t{PlantOption(call).GetPPCount(call.Int(1))};
}

void TLirvoServer::SetPPHours(TCall& call) {
  TEMScenarioOption& option = PlantOption(call);
  if (MayEdit(option.OptionOwner(), "Scenario")) option.SetPPHours(call.Int(1), call.Double(2));
}

void TLirvoServer::SetPPCount(TCall& call) {
  TEMScenarioOption& option = PlantOption(call);
  if (MayEdit(option.OptionOwner(), "Scenario")) option.SetPPCount(call.Int(1), call.Int(2));
}

}  // namespace lirvo::automation
