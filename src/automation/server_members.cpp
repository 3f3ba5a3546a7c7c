/// The members of the server object itself: the last error code and the
/// status text (reading either resets it), the program's version, the
/// accuracy of numbers, the data language, the units shown, and the session
/// objects a client opens and releases.
#include "automation/lirvo_automation.h"
#include "automation/member_handlers.h"
#include "automation/member_support.h"
#include "automation/session_state.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "ui/framework/base/shell_services.h"

#include <string>

namespace lirvo::automation {

namespace {

/// The largest locale id: a 16-bit language id.
constexpr std::int32_t kLastLocaleId = 0xFFFF;

}  // namespace

namespace server_members {

void GetLasterror(TSessionState& state, TCall& call) {
  call.Result = state.FLastLirvoError;
  state.FLastLirvoError = ge_OK;
}

void GetStatus(TSessionState& state, TCall& call) {
  call.Result = state.FStatus;
  state.FStatus.clear();
}

void GetVersion(TSessionState& state, TCall& call) {
  call.Result = state.FHooks.VersionText ? state.FHooks.VersionText() : std::string();
}

void GetAccuracy(TSessionState&, TCall& call) { call.Result = static_cast<std::int32_t>(Q6().Settings().Stellen()); }

void SetAccuracy(TSessionState&, TCall& call) {
  const std::int32_t digits = call.Int(0);
  CheckRange(digits, 0, 255, "Accuracy");
  Q6().Settings().SetStellen(digits);
}

void GetLanguage(TSessionState&, TCall& call) { call.Result = static_cast<std::int32_t>(Q6().NameLanguage); }

void SetLanguage(TSessionState&, TCall& call) {
  const std::int32_t language = call.Int(0);
  // Checked before anything changes: a refused language never takes effect.
  if (language < 0) throw ERangeError("Language: locale " + std::to_string(language) + " below 0");
  // A locale id is a 16-bit language id: anything above names no language.
  if (language > kLastLocaleId)
    throw EInvalidValue("Language: " + std::to_string(language) + " is no locale id (0.." +
                        std::to_string(kLastLocaleId) + ")");
  // 0 is the system's language: the library loaded at start-up stays.
  if (language != 0) {
    if (const auto failure = ChangeDataLanguageTo(static_cast<std::uint32_t>(language)))
      throw EQ6Error(failure->Text);
  }
  Q6().NameLanguage = language;
}

void OpenSession(TSessionState& state, TCall& call) {
  if (!state.FSessionHooks.Open) throw EQ6Error("OpenSession: sessions are opened over the bus");
  call.Result = state.FSessionHooks.Open();
}

void ReleaseSession(TSessionState& state, TCall&) {
  if (!state.FSessionHooks.Release) throw EQ6Error("ReleaseSession: the server object is no session");
  state.FSessionHooks.Release();
}

void ResetUnits(TSessionState&, TCall&) {
  for (TPhysEinheit* family : {&UnitEnergy(), &UnitMass(), &UnitPersonTransport(), &UnitGoodsTransport()})
    family->SetNo(1);
}

}  // namespace server_members

}  // namespace lirvo::automation
