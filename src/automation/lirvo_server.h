/// The automation server's object: the state a client sees (last error code,
/// status text, current scenario, totals of the last single-process
/// calculation), the call frame every member runs in, and the work of the
/// project, scenario, option, calculation and result members. It knows
/// nothing of the bus: the bus object hands it the rows of the member table
/// and the arguments, and turns its outcome into a reply.
#ifndef AUTOMATION_LIRVO_SERVER_H
#define AUTOMATION_LIRVO_SERVER_H

#include "automation/member_table.h"
#include "core/guid.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lirvo {
class TLirvoObject;
class TLirvoScenarioOption;
class TScenario;
class TScenarioCollection;
class TScenarioOption;
class TEMScenarioOption;
enum class TDemandTyp : std::uint8_t;
}  // namespace lirvo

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

/// Raised by members whose check of a position fails the call with a list
/// index error (not the range check of a numbered slot).
class EListIndexError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

/// Raised when a project file cannot be read or written: the call fails
/// with the file error.
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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

class TLirvoServer {
 public:
  explicit TLirvoServer(TServerHooks hooks = {});

  /// The services the server was made with (a session object gets the same).
  const TServerHooks& Hooks() const { return FHooks; }
  /// Installs what the session members ask of the bus object; without them
  /// OpenSession and ReleaseSession fail.
  void SetSessionHooks(TSessionHooks hooks) { FSessionHooks = std::move(hooks); }

  /// Runs the member of `row` on `args` in the call frame: the work's
  /// failures are handled as the row says, what the model tells or asks
  /// meanwhile goes, with the safe answer to each question, to the end of
  /// the status text; a failure without handler becomes the fault.
  TOutcome Invoke(const TMemberDescriptor& row, std::vector<TValue> args);

  std::int32_t LastError() const { return FLastLirvoError; }
  const std::string& Status() const { return FStatus; }
  /// The current scenario as the server keeps it: its GUID (null for none).
  const TGUID& ActScenarioGUID() const { return FActScenario; }

  // ---- The server object ----
  void GetLasterror(TCall& call);
  void GetStatus(TCall& call);
  void GetVersion(TCall& call);
  void GetAccuracy(TCall& call);
  void SetAccuracy(TCall& call);
  void GetLanguage(TCall& call);
  void SetLanguage(TCall& call);
  void ResetUnits(TCall& call);
  void OpenSession(TCall& call);
  void ReleaseSession(TCall& call);

  // ---- Project ----
  void LoadProject(TCall& call);
  void SaveProject(TCall& call);

  // ---- Scenarios ----
  void GetCountScenarios(TCall& call);
  void GetActScenario(TCall& call);
  void SetActScenario(TCall& call);
  void GetScenarioName(TCall& call);
  void GetScenarioGUID(TCall& call);
  void GetScenarioIndex(TCall& call);
  void GetScenarioType(TCall& call);
  void GetCountOptions(TCall& call);

  // ---- Options ----
  void GetOptionName(TCall& call);
  void SetOptionName(TCall& call);
  /// The four demands of an energy-system option (ge_NoValidOption for any
  /// other option); energy_members.cpp.
  void GetDemandElMW(TCall& call);
  void SetDemandElMW(TCall& call);
  void GetDemandElTJ(TCall& call);
  void SetDemandElTJ(TCall& call);
  void GetDemandThMW(TCall& call);
  void SetDemandThMW(TCall& call);
  void GetDemandThTJ(TCall& call);
  void SetDemandThTJ(TCall& call);
  void GetDemandSum(TCall& call);
  void GetDemandCount(TCall& call);
  void GetDemand(TCall& call);
  void SetDemand(TCall& call);
  void GetDemandName(TCall& call);
  void SetDemandName(TCall& call);
  void DeleteDemands(TCall& call);
  void AddDemand(TCall& call);
  void GetCountPP(TCall& call);
  /// The plant slots of an energy-system option; a missing scenario or
  /// option, another kind of option or a slot outside 1..250 throws, which
  /// the rows' handler turns into the preset and ge_InternalError.
  void GetPPName(TCall& call);
  void GetPPHours(TCall& call);
  void SetPPHours(TCall& call);
  void GetPPCount(TCall& call);
  void SetPPCount(TCall& call);

  // ---- Calculation and results ----
  void Recalc(TCall& call);
  void EmissionName(TCall& call);
  void EmissionResult(TCall& call);
  void GetScenarioResultKEV(TCall& call);
  void GetScenarioResultArea(TCall& call);
  void CalcStandardDemand(TCall& call);
  void GetStandardEmission(TCall& call);
  void GetStandardEmissionByLoc(TCall& call);
  void GetEmploymentFactor(TCall& call);
  void GetArea(TCall& call);
  void GetKEA(TCall& call);
  void GetKSA(TCall& call);
  void GetRessourceTurnover(TCall& call);
  void GetProcessTurnover(TCall& call);

 private:
  TScenarioCollection* Scenarios() const;
  /// The current scenario, looked up by its GUID now; nullptr when it is
  /// gone (another project, deleted) or none was chosen.
  TScenario* ActScenario() const;
  /// True when a scenario was chosen but is no longer in the project.
  bool ScenarioGone() const;
  /// Sets `code`, or ge_NoValidScenario when the chosen scenario is gone.
  void SetCodeUnlessGone(std::int32_t code);
  TScenarioOption* LookupOption(std::int32_t opt);
  TLirvoScenarioOption* LookupGenericOption(std::int32_t opt);
  /// The option of a demand-entry member and the list number checked; the
  /// code says why there is none.
  TLirvoScenarioOption* LookupDemandEntry(std::int32_t opt, std::int32_t dt, std::int32_t i);
  /// Whether the client may change `object` (edit right of the automation);
  /// a refusal sets ge_CannotEdit and the status naming user and object.
  bool MayEdit(const TLirvoObject* object, const char* what);
  /// Option `opt` as an energy-system option; nullptr and ge_NoValidOption otherwise.
  TEMScenarioOption* LookupEnergyOption(std::int32_t opt);
  void EnergyDemand(TCall& call, TDemandTyp dt);
  void PutEnergyDemand(TCall& call, TDemandTyp dt);
  /// The energy-system option of a plant member's call; throws when there is none.
  TEMScenarioOption& PlantOption(const TCall& call);
  /// The balance of the server's scenario: that scenario becomes the one the
  /// balance computes (results of another one are out of date), then the
  /// balance runs. False when it did not reach its results.
  bool CalcServerBalance();
  void ApplyHandler(const TMemberDescriptor& row, const std::exception& e);
  /// Appends each text to the status, a line each.
  void AddToStatus(const std::vector<std::string>& texts);

  /// The totals of the last single-process calculation, when it ran on the
  /// current project (a load of any other clears them).
  bool StandardResultsHold() const;

  TServerHooks FHooks;
  TSessionHooks FSessionHooks;
  /// The project the single-process totals are of (Serial; 0: none).
  std::uint64_t FStandardProject = 0;
  std::int32_t FLastLirvoError = 0;
  std::string FStatus;
  TGUID FActScenario;
  std::array<double, 3> FKEA{};
  std::array<double, 3> FKEV{};
  std::array<double, 3> FKSA{};
};

/// The name of the error reply for a failure `e` of a call.
std::string ErrorNameOf(const std::exception& e);

}  // namespace lirvo::automation

#endif
