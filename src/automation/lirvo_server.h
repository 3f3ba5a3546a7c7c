/// The automation server's object: the state a client sees through it (last
/// error code, status text, current scenario, totals of the last
/// single-process calculation) and the call frame every member runs in. The
/// work of the members lies in free functions by area over that state
/// (member_handlers.h), which the rows of the member table name. It knows
/// nothing of the bus: the bus object hands it a row and the arguments, and
/// turns its outcome into a reply.
#ifndef AUTOMATION_LIRVO_SERVER_H
#define AUTOMATION_LIRVO_SERVER_H

#include "automation/member_table.h"
#include "automation/session_state.h"
#include "core/guid.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lirvo::automation {

/// A call that failed outright: the error reply's name and message.
struct TFault {
  std::string ErrorName;
  std::string Message;
};

/// What a call answers: the value, or the fault that fails it.
struct TOutcome {
  TValue Result;
  std::optional<TFault> Fault;
};

class TLirvoServer {
 public:
  explicit TLirvoServer(TServerHooks hooks = {});

  /// The services the server was made with (a session object gets the same).
  const TServerHooks& Hooks() const { return FState.FHooks; }
  /// Installs what the session members ask of the bus object; without them
  /// OpenSession and ReleaseSession fail.
  void SetSessionHooks(TSessionHooks hooks) { FState.FSessionHooks = std::move(hooks); }

  /// Runs the member of `row` on `args` in the call frame: the work's
  /// failures are handled as the row says, what the model tells or asks
  /// meanwhile goes, with the safe answer to each question, to the end of
  /// the status text; a failure without handler becomes the fault, and
  /// leaves its code and a status naming the member as well.
  TOutcome Invoke(const TMemberDescriptor& row, std::vector<TValue> args);

  std::int32_t LastError() const { return FState.FLastLirvoError; }
  const std::string& Status() const { return FState.FStatus; }
  /// The current scenario as the server keeps it: its GUID (null for none).
  const TGUID& ActScenarioGUID() const { return FState.FActScenario; }

 private:
  void ApplyHandler(const TMemberDescriptor& row, const std::exception& e);

  TSessionState FState;
};

/// The name of the error reply for a failure `e` of a call.
std::string ErrorNameOf(const std::exception& e);

}  // namespace lirvo::automation

#endif
