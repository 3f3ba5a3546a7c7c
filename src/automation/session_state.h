/// The state a client sees through one server object, which every member of
/// that object reads and changes: the last error code, the status text, the
/// current scenario, the totals of the last single-process calculation and
/// the services of the program around it. The server object and each
/// session object hold one of their own; the project is shared.
#ifndef AUTOMATION_SESSION_STATE_H
#define AUTOMATION_SESSION_STATE_H

#include "core/guid.h"
#include "project/result_figures.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lirvo {
class TLirvoObject;
class TScenario;
}  // namespace lirvo

namespace lirvo::automation {

/// The services the server takes from the program around it; each may be
/// empty.
struct TServerHooks {
  /// Before a client's load replaces the project: windows bound to the old
  /// project close.
  std::function<void()> ProjectClosing;
  /// After a client's load (whether it succeeded): the main window refreshes.
  std::function<void()> ProjectLoaded;
  /// The version text the main window shows.
  std::function<std::string()> VersionText;
  /// What the model told or asked since the last call, outside any call
  /// (the program serves only automation); taken at the start of each call
  /// and added to the status.
  std::function<std::vector<std::string>()> TakeMessages;
};

/// What the session members ask of the bus object, which knows the caller
/// and the object a call came to.
struct TSessionHooks {
  /// Opens a session object for the caller; answers its object path.
  std::function<std::string()> Open;
  /// Ends the session object the call came to; raises EQ6Error when the
  /// call came to the server object.
  std::function<void()> Release;
};

/// The state of one server or session object; the members change it through
/// the reference they are called with.
struct TSessionState {
  TServerHooks FHooks;
  TSessionHooks FSessionHooks;
  std::int32_t FLastLirvoError = 0;
  std::string FStatus;
  /// Whether Fail ran during the call being answered (the frame then makes
  /// the status name the member).
  bool FFailedInCall = false;
  /// The current scenario by its GUID (null for none): it is looked up at
  /// each call, so a scenario gone meanwhile is noticed.
  TGUID FActScenario;
  std::array<double, 3> FKEA{};
  std::array<double, 3> FKEV{};
  std::array<double, 3> FKSA{};
  /// The project the single-process totals are of (Serial; 0: none).
  std::uint64_t FStandardProject = 0;
  /// What the last single-process calculation left in processes and
  /// resources: a session's figures stay its own while others compute.
  TStandardDemandRun FStandardRun;

  /// The current scenario, looked up by its GUID now; nullptr when it is
  /// gone (another project, deleted) or none was chosen.
  TScenario* ActScenario() const;
  /// True when a scenario was chosen but is no longer in the project.
  bool ScenarioGone() const;
  /// Fail with `code` and `text`, or with ge_NoValidScenario and a text
  /// saying so when the chosen scenario is gone.
  void FailUnlessGone(std::int32_t code, const std::string& text);
  /// A member that needs the current scenario found none: ge_NoValidScenario
  /// with a text saying whether none was chosen or the chosen one is gone.
  void FailNoScenario();
  /// A value the member refuses: nothing changes, ge_WrongParameter and the
  /// status `text`.
  void RefuseValue(const std::string& text);
  /// A call that could not do its work: `code` (ge_NoValidScenario instead
  /// when the chosen scenario is gone) and the status `text` saying why.
  /// Every code but ge_OK comes with such a text.
  void Fail(std::int32_t code, const std::string& text);
  /// Appends each text to the status, a line each, but for a text the
  /// status holds already.
  void AddToStatus(const std::vector<std::string>& texts);
  /// Whether the client may change `object` (edit right of the automation):
  /// the maker mode, or an owner or reviewer that belongs to the current
  /// user. No object: false without code or status; a refusal sets
  /// ge_CannotEdit and the status naming user, `what` and object.
  bool MayEdit(const TLirvoObject* object, const char* what);
};

}  // namespace lirvo::automation

#endif
