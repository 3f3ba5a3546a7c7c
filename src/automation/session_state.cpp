/*
 * Finds the chosen scenario, records failures and decides on edit rights for one client's state.
 * Failures are not thrown here: every refusal ends in Fail, which stores code, text and flag, and
 * the caller must return by itself. Nothing in these methods clears those fields.
 */
#include "automation/session_state.h"

#include "automation/lirvo_automation.h"
#include "automation/member_support.h"
#include "core/context.h"
#include "core/lirvo_object.h"
#include "core/owners.h"
#include "core/settings.h"
#include "project/scenario.h"
#include "project/scenario_collection.h"

namespace lirvo::automation {

TScenario* TSessionState::ActScenario() const {
  if (FActScenario == NullGUID) return nullptr;
  TScenarioCollection* scenarios = Scenarios();
  // An object of another class under this GUID gives nullptr as well, so it counts as gone.
  return scenarios ? dynamic_cast<TScenario*>(scenarios->GetLirvoObjectByGUID(FActScenario)) : nullptr;
}

bool TSessionState::ScenarioGone() const { return FActScenario != NullGUID && !ActScenario(); }

void TSessionState::FailUnlessGone(std::int32_t code, const std::string& text) {
  if (ScenarioGone())
    FailNoScenario();
  else
    Fail(code, text);
}

void TSessionState::FailNoScenario() {
  Fail(ge_NoValidScenario, ScenarioGone()
                               ? "The chosen scenario is no longer in the project: choose one with SetActScenario"
                               : "No scenario chosen (a load clears the choice): choose one with SetActScenario");
}

void TSessionState::RefuseValue(const std::string& text) { Fail(ge_WrongParameter, text); }

void TSessionState::Fail(std::int32_t code, const std::string& text) {
  // Overwrites what an earlier failure or AddToStatus left, so the last failure wins.
  FLastLirvoError = code;
  FStatus = text;
  FFailedInCall = true;
}

// The test is for a substring: with the status "Load failed: x" the text "Load failed" is dropped,
// and so is an empty text.
void TSessionState::AddToStatus(const std::vector<std::string>& texts) {
  // A refusal the model showed and handed back as the call's failure is said once.
  for (const std::string& text : texts)
    if (FStatus.find(text) == std::string::npos) FStatus += (FStatus.empty() ? "" : "\r\n") + text;
}

bool TSessionState::MayEdit(const TLirvoObject* object, const char* what) {
  if (!object) return false;
  // Decided before the owner list is asked for, so maker mode works without one.
  if (Q6().MakerMode) return true;
  const TQ6Ownerlist* owners = OwnerList();
  // The user's own entry, never a stand-in: an unknown user may change nothing.
  const TQ6Owner* user = owners ? owners->FindOwner(Q6().Settings().UserId()) : nullptr;
  // A null GUID never matches, so an object without owner and reviewer is refused. A user that was
  // found implies that owners is not null.
  const auto belongs = [&](const TGUID& guid) {
    if (!user || guid == NullGUID) return false;
    const TQ6Owner* entry = owners->FindOwner(guid);
    return entry && entry->BelongsTo(user);
  };
  if (belongs(object->OwnerGUID()) || belongs(object->ReviewerGUID())) return true;
  const std::string userName = user ? user->GetName() : Q6().Settings().UserName();
  Fail(ge_CannotEdit, "Cannot edit data, User = " + userName + " " + what + " = " + object->GetName());
  return false;
}

}  // namespace lirvo::automation
