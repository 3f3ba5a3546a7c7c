/// The automation server's object: the state a client sees (last error code,
/// status text, current scenario, totals of the last single-process
/// calculation), the call frame every member runs in, and the work of every
/// member: project, scenarios, options, calculation and results here, energy
/// systems, processes and products in files of their own. It knows
/// nothing of the bus: the bus object hands it the rows of the member table
/// and the arguments, and turns its outcome into a reply.
#ifndef AUTOMATION_LIRVO_SERVER_H
#define AUTOMATION_LIRVO_SERVER_H

#include "automation/member_table.h"
#include "core/guid.h"
#include "project/result_figures.h"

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
class TProzess;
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

  // ---- Processes: finding, identity, links and inputs (process_members.cpp) ----
  void GetCountProcesses(TCall& call);
  void GetProcessIndex(TCall& call);
  void CreateProcess(TCall& call);
  void GetProcessGUID(TCall& call);
  void GetProcessName(TCall& call);
  void SetProcessName(TCall& call);
  void GetProcessEngName(TCall& call);
  void SetProcessEngName(TCall& call);
  void GetProcessRegId(TCall& call);
  void GetProcessCategoryGUID(TCall& call);
  void GetProcessOwnerGUID(TCall& call);
  void GetProcessSourceGUID(TCall& call);
  void SetProcessSourceGUID(TCall& call);
  void GetProcessComment(TCall& call);
  void GetProcessCommentDom(TCall& call);
  void SetProcessCommentDom(TCall& call);
  void GetProcessCommentEng(TCall& call);
  void SetProcessCommentEng(TCall& call);
  void GetProcessReference(TCall& call);
  void GetProcessLocationName(TCall& call);
  void GetProcessLocationId(TCall& call);
  void SetProcessLocationId(TCall& call);
  void GetProcessDataQuality(TCall& call);
  void SetProcessDataQuality(TCall& call);
  void GetProcessTechnologyStatus(TCall& call);
  void SetProcessTechnologyStatus(TCall& call);
  void GetProcessTime(TCall& call);
  void SetProcessTime(TCall& call);
  void GetProcessSNAP(TCall& call);
  void GetProcessNACE(TCall& call);
  void SetProcessNACE(TCall& call);
  void GetProcessOutput(TCall& call);
  void GetProcessUnitGUID(TCall& call);
  void GetProcessOutputUnit(TCall& call);
  void GetProcessProductName(TCall& call);
  void GetProcessProductId(TCall& call);
  void GetProcessOutputCategory(TCall& call);
  void GetProcessCoupleRatio(TCall& call);
  void GetCoupleFactor(TCall& call);
  void GetProcessResourceId(TCall& call);
  void GetProcessResourceName(TCall& call);
  void GetProcessInputCategory(TCall& call);
  void GetProcessInputProcess(TCall& call);
  void GetProcessInputProcessGUID(TCall& call);
  void SetProcessInputProcessGUID(TCall& call);
  void GetProcessInputProcessName(TCall& call);
  void GetProcessInputProductGUID(TCall& call);
  void SetProcessInputProductGUID(TCall& call);
  void GetProcessInputProductName(TCall& call);
  void GetProcessInputValue(TCall& call);
  void SetProcessInputValue(TCall& call);
  void GetProcessInputTransportLength(TCall& call);
  void SetProcessInputTransportLength(TCall& call);
  void GetProcessAuxProcess(TCall& call);
  void GetProcessAuxProduct(TCall& call);
  void GetProcessAuxFactor(TCall& call);
  void GetProcessAuxMaterial(TCall& call);
  void SetProcessAuxMaterial(TCall& call);
  void GetProcessAuxMaterialDemand(TCall& call);
  void SetProcessAuxMaterialDemand(TCall& call);
  void GetProcessMaterialId(TCall& call);
  void GetProcessMaterialUse(TCall& call);
  void AddProcessMaterial(TCall& call);
  void DeleteProcessMaterials(TCall& call);

  // ---- Processes: technical data, costs, emission factors, vehicles
  // (process_data_members.cpp) ----
  void GetProcessPower(TCall& call);
  void SetProcessPower(TCall& call);
  void GetProcessPowerFrom(TCall& call);
  void SetProcessPowerFrom(TCall& call);
  void GetProcessPowerTo(TCall& call);
  void SetProcessPowerTo(TCall& call);
  void GetProcessUtilization(TCall& call);
  void SetProcessUtilization(TCall& call);
  void GetProcessUtilizationFrom(TCall& call);
  void SetProcessUtilizationFrom(TCall& call);
  void GetProcessUtilizationTo(TCall& call);
  void SetProcessUtilizationTo(TCall& call);
  void GetProcessYearlyProduction(TCall& call);
  void GetProcessEta(TCall& call);
  void SetProcessEta(TCall& call);
  void GetProcessLifetime(TCall& call);
  void SetProcessLifetime(TCall& call);
  void GetProcessArea(TCall& call);
  void SetProcessArea(TCall& call);
  void GetProcessEmployees(TCall& call);
  void SetProcessEmployees(TCall& call);
  void GetInvestCost(TCall& call);
  void SetInvestCost(TCall& call);
  void GetFixCost(TCall& call);
  void SetFixCost(TCall& call);
  void GetVariableCost(TCall& call);
  void SetVariableCost(TCall& call);
  void GetProcessOutputCost(TCall& call);
  void GetProcessCostNoInput(TCall& call);
  void GetNACEInvestCost(TCall& call);
  void SetNACEInvestCost(TCall& call);
  void GetNACEFixCost(TCall& call);
  void SetNACEFixCost(TCall& call);
  void GetNACEVarCost(TCall& call);
  void SetNACEVarCost(TCall& call);
  void GetProcessEF(TCall& call);
  void SetProcessEF(TCall& call);
  void GetProcessEFByDM(TCall& call);
  void SetProcessEFByDM(TCall& call);
  void GetProcessConsumption(TCall& call);
  void SetProcessConsumption(TCall& call);
  void GetProcessFahrleistung(TCall& call);
  void SetProcessFahrleistung(TCall& call);
  void GetProcessDrivingModes(TCall& call);
  void SetProcessDrivingModes(TCall& call);
  void GetProcessTonnage(TCall& call);
  void SetProcessTonnage(TCall& call);
  void GetProcessFuelGUID(TCall& call);
  void SetProcessFuelGUID(TCall& call);
  void GetProcessFuelSourceGUID(TCall& call);
  void SetProcessFuelSourceGUID(TCall& call);

  // ---- Products, categories, sources, references (product_members.cpp) ----
  void GetCountProducts(TCall& call);
  void GetProductIndex(TCall& call);
  void GetProductName(TCall& call);
  void SetProductName(TCall& call);
  void GetProductGUID(TCall& call);
  void GetProductRegId(TCall& call);
  void GetProductCategoryGUID(TCall& call);
  void GetProductCost(TCall& call);
  void SetProductCost(TCall& call);
  void GetProductContent(TCall& call);
  void SetProductContent(TCall& call);
  void GetProductBiogenShare(TCall& call);
  void SetProductBiogenShare(TCall& call);
  void GetProductDensity(TCall& call);
  void SetProductDensity(TCall& call);
  void GetCountCategories(TCall& call);
  void GetCategoryName(TCall& call);
  void GetCategoryGUID(TCall& call);
  void GetCategoryType(TCall& call);
  void GetCountSources(TCall& call);
  void GetSourceGUID(TCall& call);
  void GetSourceName(TCall& call);
  void GetCountReferences(TCall& call);
  void GetReferenceGUID(TCall& call);
  void GetReferenceName(TCall& call);
  void GetCountProjects(TCall& call);
  void GetProjectName(TCall& call);
  void GetProjectGUID(TCall& call);

  /// The automation's edit right of a process or product: the maker mode, or
  /// an owner or reviewer that belongs to the current user. No object: false
  /// without code or status; a refusal sets ge_CannotEdit and the status
  /// naming user and object.
  bool CheckProcessEditRight(const TProzess* process);
  bool CheckProductEditRight(const TLirvoObject* product);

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
  /// Whether the balance's results answer a result member: computed for the
  /// server's scenario when out of date (CalcServerBalance). No scenario
  /// sets ge_NoValidScenario, a balance that did not get there
  /// ge_NotCalculated.
  bool BalanceAnswers();
  void ApplyHandler(const TMemberDescriptor& row, const std::exception& e);
  /// The process at position `i` of the project's processes (nullptr for an
  /// entry that is no process); EListIndexError outside the collection.
  TProzess* ProcessAt(std::int32_t i) const;
  /// ProcessAt(i) when the client may change it (CheckProcessEditRight);
  /// nullptr otherwise.
  TProzess* EditableProcess(std::int32_t i);
  /// The product at position `i` of the project's products; EListIndexError
  /// outside the collection.
  TLirvoObject* ProductAt(std::int32_t i) const;
  /// A value the member refuses: nothing changes, ge_WrongParameter and the
  /// status `text`.
  void RefuseValue(const std::string& text);
  /// Appends each text to the status, a line each.
  void AddToStatus(const std::vector<std::string>& texts);

  /// The totals of the last single-process calculation, when it ran on the
  /// current project (a load of any other clears them).
  bool StandardResultsHold() const;
  /// StandardResultsHold, else ge_NotCalculated.
  bool StandardRunHolds();
  /// Answers entry Int(0) (0..2) of the cumulative totals `sums` of the
  /// single-process demand, or sets the error of a wrong index or of totals
  /// out of date.
  void AnswerCumulativeSum(TCall& call, const std::array<double, 3>& sums);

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
  /// What the last single-process calculation left in processes and
  /// resources: a session's figures stay its own while others compute.
  TStandardDemandRun FStandardRun;
};

/// The name of the error reply for a failure `e` of a call.
std::string ErrorNameOf(const std::exception& e);

}  // namespace lirvo::automation

#endif
