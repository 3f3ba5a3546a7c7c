#include "automation/member_table.h"

#include "automation/lirvo_automation.h"
#include "automation/lirvo_server.h"
#include "core/guid.h"

#include <algorithm>
#include <tuple>

namespace lirvo::automation {

namespace {

using K = THandlerKind;
using S = TLirvoServer;

const TArgument kOpt{"Opt", 'i', {}};
const TArgument kDt{"dt", 'i', "LirvoDemandTypes"};
const TArgument kEi{"ei", 'i', "LirvoEmissionIndex"};
const TArgument kEntry{"i", 'i', {}};
const TArgument kNoOpt{"NoOpt", 'i', {}};
const TArgument kNoPP{"NoPP", 'i', {}};

/// One row; every handled failure of these members sets ge_InternalError
/// where it sets a code, and none adds a suffix.
TMemberDescriptor Row(std::string name, std::vector<TArgument> in, char out, std::string_view outEnumeration, K kind,
                      TValue preset, THandler handler, std::string help) {
  TMemberDescriptor row;
  row.Name = std::move(name);
  row.In = std::move(in);
  row.Out = out;
  row.OutEnumeration = outEnumeration;
  row.Kind = kind;
  row.Code = ge_InternalError;
  row.Preset = std::move(preset);
  row.Handler = handler;
  row.Help = std::move(help);
  return row;
}

/// The members over processes, products, categories, sources and references.
/// Each takes the object's position first; `Get`/`Set` rows are the read and
/// write of one property.
void AddObjectMembers(std::vector<TMemberDescriptor>& t) {
  const TValue none;
  const TValue zero = std::int32_t{0};
  const TValue minusOne = std::int32_t{-1};
  const TValue zeroD = 0.0;
  const TValue empty = std::string();
  const TValue nullGuid = GUIDToString(NullGUID);
  const TArgument i{"i", 'i', {}};
  const TArgument proc{"Proc", 'i', {}};
  const TArgument sValue{"value", 's', {}};
  const TArgument dValue{"value", 'd', {}};
  const TArgument iValue{"value", 'i', {}};
  const auto arg = [](std::string_view name) { return TArgument{name, 'i', {}}; };
  const auto add = [&](std::string name, std::vector<TArgument> in, char out, TValue preset, THandler handler,
                       K kind = K::Fails, std::string suffix = {}, std::string help = {}) {
    TMemberDescriptor row = Row(std::move(name), std::move(in), out, {}, kind, std::move(preset), handler,
                                std::move(help));
    row.Suffix = std::move(suffix);
    t.push_back(std::move(row));
  };
  const K sc = K::StatusAndCode;
  const K so = K::StatusOnly;

  // Processes: finding, counting, creating.
  add("GetCountProcesses", {}, 'i', zero, &S::GetCountProcesses, K::Fails, {}, "Number of loaded Processes");
  add("GetProcessIndex", {{"pn", 's', {}}}, 'i', minusOne, &S::GetProcessIndex, K::Fails, {},
      "Position of the process of this GUID or name");
  add("CreateProcess", {arg("i")}, 'i', minusOne, &S::CreateProcess, sc, " at CreateProcess",
      "Appends a new process of the class with this tag and answers its position");
  // Identity and descriptive data.
  add("GetProcessGUID", {i}, 's', nullGuid, &S::GetProcessGUID);
  add("GetProcessName", {i}, 's', empty, &S::GetProcessName, sc, " at Get_ProcessName");
  add("SetProcessName", {i, sValue}, '\0', none, &S::SetProcessName);
  add("GetProcessEngName", {i}, 's', empty, &S::GetProcessEngName);
  add("SetProcessEngName", {i, sValue}, '\0', none, &S::SetProcessEngName);
  add("GetProcessRegId", {i}, 'i', zero, &S::GetProcessRegId, K::Fails, {}, "Internal Reg Key");
  add("GetProcessCategoryGUID", {i}, 's', nullGuid, &S::GetProcessCategoryGUID);
  add("GetProcessOwnerGUID", {i}, 's', nullGuid, &S::GetProcessOwnerGUID);
  add("GetProcessSourceGUID", {i}, 's', nullGuid, &S::GetProcessSourceGUID);
  add("SetProcessSourceGUID", {i, sValue}, '\0', none, &S::SetProcessSourceGUID, sc, " at Set_ProcessSourceGUID");
  add("GetProcessComment", {i}, 's', empty, &S::GetProcessComment);
  add("GetProcessCommentDom", {i}, 's', empty, &S::GetProcessCommentDom);
  add("SetProcessCommentDom", {i, sValue}, '\0', none, &S::SetProcessCommentDom);
  add("GetProcessCommentEng", {i}, 's', empty, &S::GetProcessCommentEng);
  add("SetProcessCommentEng", {i, sValue}, '\0', none, &S::SetProcessCommentEng);
  add("GetProcessReference", {i, arg("j")}, 's', empty, &S::GetProcessReference);
  add("GetProcessLocationName", {i}, 's', empty, &S::GetProcessLocationName, K::Fails, {}, "Location of Process");
  add("GetProcessLocationId", {i}, 's', empty, &S::GetProcessLocationId, sc, " at Get_ProcessLocationId");
  add("SetProcessLocationId", {i, sValue}, '\0', none, &S::SetProcessLocationId, sc, " at Set_ProcessLocationId");
  add("GetProcessDataQuality", {i}, 'i', minusOne, &S::GetProcessDataQuality);
  add("SetProcessDataQuality", {i, iValue}, '\0', none, &S::SetProcessDataQuality, sc, " at ProcessDataQuality");
  add("GetProcessTechnologyStatus", {i}, 'i', minusOne, &S::GetProcessTechnologyStatus);
  add("SetProcessTechnologyStatus", {i, iValue}, '\0', none, &S::SetProcessTechnologyStatus, sc,
      " at ProcessTechnologyStatus");
  add("GetProcessTime", {i}, 'i', std::int32_t{1899}, &S::GetProcessTime, so, " at ProcessTime");
  add("SetProcessTime", {i, iValue}, '\0', none, &S::SetProcessTime, so, " at ProcessTime");
  add("GetProcessSNAP", {i}, 's', empty, &S::GetProcessSNAP, sc, " at ProcessSNAP", "SNAP Code of Process");
  add("GetProcessNACE", {proc}, 's', empty, &S::GetProcessNACE, sc, " at ProcessNACE");
  add("SetProcessNACE", {proc, sValue}, '\0', none, &S::SetProcessNACE, sc, " at ProcessNACE");
  // Output side.
  add("GetProcessOutput", {i, arg("o")}, 's', nullGuid, &S::GetProcessOutput);
  add("GetProcessUnitGUID", {i}, 's', nullGuid, &S::GetProcessUnitGUID);
  add("GetProcessOutputUnit", {i}, 's', empty, &S::GetProcessOutputUnit, K::Fails, {}, "Unit of output");
  add("GetProcessProductName", {i}, 's', empty, &S::GetProcessProductName);
  add("GetProcessProductId", {i}, 's', nullGuid, &S::GetProcessProductId, so, "@Get_ProcessProductId");
  add("GetProcessOutputCategory", {i}, 's', nullGuid, &S::GetProcessOutputCategory, so,
      " at ProcessOutputCategory", "Category of process ouput");
  add("GetProcessCoupleRatio", {i, arg("o")}, 'd', zeroD, &S::GetProcessCoupleRatio);
  add("GetCoupleFactor", {i, arg("j"), arg("NoCredit")}, 'd', zeroD, &S::GetCoupleFactor, sc, " at CreditValue",
      "Couple factor for Output");
  // Input side.
  add("GetProcessResourceId", {i}, 's', nullGuid, &S::GetProcessResourceId);
  add("GetProcessResourceName", {i}, 's', empty, &S::GetProcessResourceName);
  add("GetProcessInputCategory", {i}, 's', nullGuid, &S::GetProcessInputCategory, so, " at ProcessInputCategory",
      "Category of input product");
  add("GetProcessInputProcess", {i, arg("i2")}, 's', nullGuid, &S::GetProcessInputProcess);
  add("GetProcessInputProcessGUID", {i}, 's', empty, &S::GetProcessInputProcessGUID, sc,
      " at ProcessInputProcessGUID");
  add("SetProcessInputProcessGUID", {i, sValue}, '\0', none, &S::SetProcessInputProcessGUID, sc,
      " at Set_ProcessInputProcessGUID");
  add("GetProcessInputProcessName", {proc}, 's', empty, &S::GetProcessInputProcessName, sc,
      " at Get_ProcessInputProcessName");
  add("GetProcessInputProductGUID", {i}, 's', empty, &S::GetProcessInputProductGUID, sc,
      " at Get_ProcessInputProductGUID");
  add("SetProcessInputProductGUID", {i, sValue}, '\0', none, &S::SetProcessInputProductGUID, sc,
      " at Set_ProcessInputProductGUID");
  add("GetProcessInputProductName", {proc}, 's', empty, &S::GetProcessInputProductName);
  add("GetProcessInputValue", {i, arg("j")}, 'd', zeroD, &S::GetProcessInputValue);
  add("SetProcessInputValue", {i, arg("j"), dValue}, '\0', none, &S::SetProcessInputValue);
  add("GetProcessInputTransportLength", {proc}, 'd', zeroD, &S::GetProcessInputTransportLength, sc,
      " at Get_ProcessInputTransportLength");
  add("SetProcessInputTransportLength", {proc, dValue}, '\0', none, &S::SetProcessInputTransportLength, sc,
      " at Set_ProcessInputTransportLength");
  // Auxiliary inputs and construction materials.
  add("GetProcessAuxProduct", {i, arg("a")}, 's', nullGuid, &S::GetProcessAuxProduct);
  add("GetProcessAuxProcess", {i, arg("a")}, 's', nullGuid, &S::GetProcessAuxProcess);
  add("GetProcessAuxFactor", {i, arg("a")}, 'd', zeroD, &S::GetProcessAuxFactor);
  add("GetProcessAuxMaterial", {i, arg("aux")}, 's', empty, &S::GetProcessAuxMaterial, sc,
      " at Get_ProcessAuxMaterial");
  add("SetProcessAuxMaterial", {i, arg("aux"), sValue}, '\0', none, &S::SetProcessAuxMaterial, sc,
      " at Set_ProcessAuxMaterial");
  add("GetProcessAuxMaterialDemand", {i, arg("aux")}, 'd', zeroD, &S::GetProcessAuxMaterialDemand, sc,
      " at Get_ProcessAuxMaterialDemand");
  add("SetProcessAuxMaterialDemand", {i, arg("aux"), dValue}, '\0', none, &S::SetProcessAuxMaterialDemand, sc,
      " at Set_ProcessAuxMaterialDemand");
  add("GetProcessMaterialId", {i, arg("id")}, 's', empty, &S::GetProcessMaterialId, sc, " @Get_ProcessMaterialId");
  add("GetProcessMaterialUse", {i, arg("id")}, 'd', zeroD, &S::GetProcessMaterialUse, sc,
      " @Get_ProcessMaterialUse");
  add("AddProcessMaterial", {i, {"Source", 's', {}}, {"Value", 'd', {}}}, '\0', none, &S::AddProcessMaterial, sc,
      " at AddProcessMaterial", "Appends a construction material from the process of GUID Source");
  add("DeleteProcessMaterials", {i}, '\0', none, &S::DeleteProcessMaterials, sc, " at DeleteProcessMaterials",
      "Removes every construction material");

  // Process technical data.
  const std::tuple<const char*, THandler, THandler, K, const char*, const char*, const char*> numbers[] = {
      {"ProcessPower", &S::GetProcessPower, &S::SetProcessPower, so, " at ProcessPower", " at ProcessPower", ""},
      {"ProcessPowerFrom", &S::GetProcessPowerFrom, &S::SetProcessPowerFrom, sc, " at ProcessPowerFrom",
       " at ProcessPowerFrom", ""},
      {"ProcessPowerTo", &S::GetProcessPowerTo, &S::SetProcessPowerTo, sc, " at ProcessPowerTo",
       " at ProcessPowerTo", ""},
      {"ProcessUtilization", &S::GetProcessUtilization, &S::SetProcessUtilization, sc, " at ProcessUtilization",
       " at ProcessUtilization", "Utilization of process (h/a)"},
      {"ProcessUtilizationFrom", &S::GetProcessUtilizationFrom, &S::SetProcessUtilizationFrom, sc,
       " at Get_ProcessUtilizationFrom", " at ProcessUtilizationFrom", ""},
      {"ProcessUtilizationTo", &S::GetProcessUtilizationTo, &S::SetProcessUtilizationTo, sc,
       " at Get_ProcessUtilizationTo", " at ProcessUtilizationTo", ""},
      {"ProcessEta", &S::GetProcessEta, &S::SetProcessEta, sc, " at ProcessEta", " at ProcessEta", "Effiency"},
      {"ProcessLifetime", &S::GetProcessLifetime, &S::SetProcessLifetime, so, " at ProcessLifetime",
       " at ProcessLifetime", ""},
      {"ProcessArea", &S::GetProcessArea, &S::SetProcessArea, sc, " at ProcessArea", " at ProcessArea",
       "specific area consumption"},
      {"FixCost", &S::GetFixCost, &S::SetFixCost, sc, " at FixCost", " at FixCost", ""},
      {"VariableCost", &S::GetVariableCost, &S::SetVariableCost, sc, " at VariableCost", " at VariableCost", ""},
  };
  for (const auto& [name, get, set, kind, getSuffix, setSuffix, help] : numbers) {
    add(std::string("Get") + name, {i}, 'd', zeroD, get, kind, getSuffix, help);
    add(std::string("Set") + name, {i, dValue}, '\0', none, set, kind, setSuffix, help);
  }
  add("GetProcessYearlyProduction", {i}, 'd', zeroD, &S::GetProcessYearlyProduction, sc,
      " at ProcessYearlyProduction");
  add("GetProcessEmployees", {i, {"empl", 'i', "Q6EmploymentTypes"}}, 'd', zeroD, &S::GetProcessEmployees, sc,
      " at ProcessEmployees", "Numer of Employees at process");
  add("SetProcessEmployees", {i, {"empl", 'i', "Q6EmploymentTypes"}, dValue}, '\0', none, &S::SetProcessEmployees,
      sc, " at ProcessEmployees", "Numer of Employees at process");
  t.back().Code = ge_CannotEdit;
  // Costs.
  add("GetInvestCost", {i, arg("j")}, 'd', zeroD, &S::GetInvestCost, sc, " at InvestCost");
  add("SetInvestCost", {i, arg("j"), dValue}, '\0', none, &S::SetInvestCost, sc, " at InvestCost");
  add("GetProcessOutputCost", {i}, 'd', zeroD, &S::GetProcessOutputCost, sc, " at ProcessOutputCost",
      "Specific cost of output");
  add("GetProcessCostNoInput", {proc}, 'd', zeroD, &S::GetProcessCostNoInput, sc, " at ProcessCostNoInput",
      "Specific cost without input costs, as a 4-byte number");
  add("GetNACEInvestCost", {proc, i}, 's', empty, &S::GetNACEInvestCost, sc, " at Get_NACEInvestCost");
  add("SetNACEInvestCost", {proc, i, sValue}, '\0', none, &S::SetNACEInvestCost, sc, " at Set_NACEInvestCost");
  add("GetNACEFixCost", {proc}, 's', empty, &S::GetNACEFixCost, sc, " at Get_NACEFixCost");
  add("SetNACEFixCost", {proc, sValue}, '\0', none, &S::SetNACEFixCost, sc, " at Set_NACEFixCost");
  add("GetNACEVarCost", {proc}, 's', empty, &S::GetNACEVarCost, sc, " at Get_NACEVarCost");
  add("SetNACEVarCost", {proc, sValue}, '\0', none, &S::SetNACEVarCost, sc, " at Set_NACEVarCost");
  // Emission factors.
  add("GetProcessEF", {i, kEi}, 'd', zeroD, &S::GetProcessEF, sc, " at ProcessEF");
  add("SetProcessEF", {i, kEi, dValue}, '\0', none, &S::SetProcessEF, sc, " at ProcessEF");
  add("GetProcessEFByDM", {i, kEi, arg("dm"), arg("af")}, 'd', zeroD, &S::GetProcessEFByDM, sc, " at ProcessEFByDM");
  add("SetProcessEFByDM", {i, kEi, arg("dm"), arg("af"), dValue}, '\0', none, &S::SetProcessEFByDM, sc,
      " at ProcessEFByDM");
  // Vehicles.
  add("GetProcessConsumption", {i, arg("dm"), arg("af")}, 'd', zeroD, &S::GetProcessConsumption, sc,
      " at Get_ProcessConsumption");
  add("SetProcessConsumption", {i, arg("dm"), arg("af"), dValue}, '\0', none, &S::SetProcessConsumption, sc,
      " at Set_ProcessConsumption");
  add("GetProcessFahrleistung", {i, arg("n"), arg("af")}, 'd', zeroD, &S::GetProcessFahrleistung, sc,
      " at Get_ProcessFahrleistung");
  add("SetProcessFahrleistung", {i, arg("n"), arg("af"), dValue}, '\0', none, &S::SetProcessFahrleistung, sc,
      " at Set_ProcessFahrleistung");
  add("GetProcessDrivingModes", {i}, 'i', zero, &S::GetProcessDrivingModes, sc, " at Get_ProcessDrivingModes");
  add("SetProcessDrivingModes", {i, iValue}, '\0', none, &S::SetProcessDrivingModes, sc,
      " at Set_ProcessDrivingModes");
  add("GetProcessTonnage", {i}, 'd', zeroD, &S::GetProcessTonnage, sc, " at Get_ProcessTonnage");
  add("SetProcessTonnage", {i, dValue}, '\0', none, &S::SetProcessTonnage, sc, " at Set_ProcessTonnage");
  add("GetProcessFuelGUID", {i, arg("j")}, 's', empty, &S::GetProcessFuelGUID, sc, " Get_ProcessFuel");
  add("SetProcessFuelGUID", {i, arg("j"), sValue}, '\0', none, &S::SetProcessFuelGUID, sc, " Set_ProcessFuel");
  add("GetProcessFuelSourceGUID", {i, arg("j")}, 's', empty, &S::GetProcessFuelSourceGUID, sc,
      " Get_ProcessFuelSource");
  add("SetProcessFuelSourceGUID", {i, arg("j"), sValue}, '\0', none, &S::SetProcessFuelSourceGUID, sc,
      " Set_ProcessFuelSource");

  // Products.
  add("GetCountProducts", {}, 'i', zero, &S::GetCountProducts, K::Fails, {}, "Number of loaded Products");
  add("GetProductIndex", {{"pn", 's', {}}}, 'i', minusOne, &S::GetProductIndex, K::Fails, {},
      "Position of the product of this GUID or name");
  add("GetProductName", {i}, 's', empty, &S::GetProductName, sc, " at Get_ProductName");
  add("SetProductName", {i, sValue}, '\0', none, &S::SetProductName);
  add("GetProductGUID", {i}, 's', nullGuid, &S::GetProductGUID);
  add("GetProductRegId", {i}, 'i', zero, &S::GetProductRegId);
  add("GetProductCategoryGUID", {i}, 's', nullGuid, &S::GetProductCategoryGUID);
  add("GetProductCost", {i}, 'd', zeroD, &S::GetProductCost, K::CodeOnly);
  add("SetProductCost", {i, dValue}, '\0', none, &S::SetProductCost, K::CodeOnly);
  add("GetProductContent", {i, arg("j")}, 'd', zeroD, &S::GetProductContent);
  add("SetProductContent", {i, arg("j"), dValue}, '\0', none, &S::SetProductContent);
  add("GetProductBiogenShare", {i}, 'd', zeroD, &S::GetProductBiogenShare);
  add("SetProductBiogenShare", {i, dValue}, '\0', none, &S::SetProductBiogenShare);
  add("GetProductDensity", {i}, 'd', zeroD, &S::GetProductDensity);
  add("SetProductDensity", {i, dValue}, '\0', none, &S::SetProductDensity);
  // Categories, sources, references and projects.
  add("GetCountCategories", {}, 'i', zero, &S::GetCountCategories, K::Fails, {}, "Number of loaded Categories");
  add("GetCategoryName", {i}, 's', empty, &S::GetCategoryName);
  add("GetCategoryGUID", {i}, 's', nullGuid, &S::GetCategoryGUID);
  add("GetCategoryType", {i}, 'i', zero, &S::GetCategoryType);
  add("GetCountSources", {}, 'i', zero, &S::GetCountSources);
  add("GetSourceGUID", {i}, 's', nullGuid, &S::GetSourceGUID, so, " at SourceGUID");
  add("GetSourceName", {i}, 's', empty, &S::GetSourceName, so, " at SourceName");
  add("GetCountReferences", {}, 'i', zero, &S::GetCountReferences, K::Fails, {}, "Number of references");
  add("GetReferenceGUID", {i}, 's', nullGuid, &S::GetReferenceGUID, K::Fails, {}, "GUID of Reference");
  add("GetReferenceName", {i}, 's', empty, &S::GetReferenceName, K::Fails, {}, "Name of Reference");
  add("GetCountProjects", {}, 'i', zero, &S::GetCountProjects, K::Fails, {}, "Number of projects");
  add("GetProjectName", {i}, 's', empty, &S::GetProjectName, K::Fails, {}, "Name of Project");
  add("GetProjectGUID", {i}, 's', nullGuid, &S::GetProjectGUID, K::Fails, {}, "GUID of Project");
}

std::vector<TMemberDescriptor> BuildTable() {
  const TValue none;
  const TValue zero = std::int32_t{0};
  const TValue zeroD = 0.0;
  const TValue empty = std::string();
  std::vector<TMemberDescriptor> t;
  // The server object.
  t.push_back(Row("GetLasterror", {}, 'i', "LirvoErrorCodes", K::Fails, zero, &S::GetLasterror,
                  "Last Error Code; reading it resets it"));
  t.push_back(Row("GetStatus", {}, 's', {}, K::Fails, empty, &S::GetStatus, "Status text; reading it clears it"));
  t.push_back(Row("GetVersion", {}, 's', {}, K::Fails, empty, &S::GetVersion, "Version of the program"));
  t.push_back(Row("GetAccuracy", {}, 'i', {}, K::Fails, zero, &S::GetAccuracy, "Significant digits"));
  t.push_back(Row("SetAccuracy", {{"value", 'i', {}}}, '\0', {}, K::Fails, none, &S::SetAccuracy,
                  "Significant digits (0 to 255)"));
  t.push_back(Row("GetLanguage", {}, 'i', {}, K::Fails, zero, &S::GetLanguage,
                  "Data language: 0 the system's, else a locale id"));
  t.push_back(Row("SetLanguage", {{"value", 'i', {}}}, '\0', {}, K::Fails, none, &S::SetLanguage,
                  "Data language: 0 the system's, else a locale id"));
  t.push_back(Row("ResetUnits", {}, '\0', {}, K::Fails, none, &S::ResetUnits,
                  "Energy, mass, passenger and goods transport shown in their base units"));
  // Sessions: an object of the caller's own, with its own current scenario,
  // Lasterror and Status; the project is shared.
  t.push_back(Row("OpenSession", {}, 'o', {}, K::Fails, std::string("/"), &S::OpenSession,
                  "Opens a session object for the caller (same interface, own current scenario, Lasterror and "
                  "Status) and answers its path; it ends with ReleaseSession or when the caller leaves the bus"));
  t.push_back(Row("ReleaseSession", {}, '\0', {}, K::Fails, none, &S::ReleaseSession,
                  "Ends the session object it is called on"));
  // The project.
  t.push_back(Row("LoadProject", {{"FileName", 's', {}}}, '\0', {}, K::Fails, none, &S::LoadProject,
                  "Loads a Lirvo Project from Disk"));
  t.push_back(Row("SaveProject", {}, '\0', {}, K::Fails, none, &S::SaveProject, "Save the Lirvo project to disk"));
  // Scenarios.
  t.push_back(Row("GetCountScenarios", {}, 'i', {}, K::Fails, zero, &S::GetCountScenarios, "# of loaded scenarios"));
  t.push_back(Row("GetActScenario", {}, 'i', {}, K::Fails, zero, &S::GetActScenario, "# of actual scenario"));
  t.push_back(Row("SetActScenario", {{"value", 'i', {}}}, '\0', {}, K::Fails, none, &S::SetActScenario,
                  "# of actual scenario"));
  t.push_back(Row("GetScenarioName", {{"id", 'i', {}}}, 's', {}, K::Fails, empty, &S::GetScenarioName,
                  "Name of scenario"));
  t.push_back(Row("GetScenarioGUID", {{"i", 'i', {}}}, 's', {}, K::Fails, empty, &S::GetScenarioGUID,
                  "GUID of scenario"));
  t.push_back(Row("GetScenarioIndex", {{"s", 's', {}}}, 'i', {}, K::Fails, std::int32_t{-1}, &S::GetScenarioIndex,
                  "Position of the scenario of this GUID or name"));
  t.push_back(Row("GetScenarioType", {{"id", 'i', {}}}, 'i', "LirvoScenarioTypes", K::Fails, zero,
                  &S::GetScenarioType, "Type of identified scenario"));
  t.push_back(Row("GetCountOptions", {}, 'i', {}, K::Fails, zero, &S::GetCountOptions,
                  "# of options of actual scenario"));
  // Options.
  t.push_back(Row("GetOptionName", {kOpt}, 's', {}, K::Fails, empty, &S::GetOptionName, "Name of scenario option"));
  t.push_back(Row("SetOptionName", {kOpt, {"value", 's', {}}}, '\0', {}, K::Fails, none, &S::SetOptionName,
                  "Name of scenario option"));
  const std::tuple<const char*, THandler, THandler, const char*> demands[] = {
      {"DemandElMW", &S::GetDemandElMW, &S::SetDemandElMW, "Electric capacity demand of an energy-system option, MW"},
      {"DemandElTJ", &S::GetDemandElTJ, &S::SetDemandElTJ, "Electric energy demand of an energy-system option, TJ"},
      {"DemandThMW", &S::GetDemandThMW, &S::SetDemandThMW, "Thermal capacity demand of an energy-system option, MW"},
      {"DemandThTJ", &S::GetDemandThTJ, &S::SetDemandThTJ, "Thermal energy demand of an energy-system option, TJ"}};
  for (const auto& [demand, get, set, help] : demands) {
    t.push_back(Row(std::string("Get") + demand, {kOpt}, 'd', {}, K::Fails, zeroD, get, help));
    t.push_back(Row(std::string("Set") + demand, {kOpt, {"value", 'd', {}}}, '\0', {}, K::Fails, none, set, help));
  }
  t.push_back(Row("GetDemandSum", {kOpt, kDt}, 'd', {}, K::Fails, zeroD, &S::GetDemandSum, "Sum of demand"));
  t.push_back(Row("GetDemandCount", {kOpt, kDt}, 'i', {}, K::Fails, zero, &S::GetDemandCount,
                  "# of single demands"));
  t.push_back(Row("GetDemand", {kOpt, kDt, kEntry}, 'd', {}, K::Fails, zeroD, &S::GetDemand,
                  "demand of current scenario"));
  t.push_back(Row("SetDemand", {kOpt, kDt, kEntry, {"value", 'd', {}}}, '\0', {}, K::Fails, none, &S::SetDemand,
                  "demand of current scenario"));
  t.push_back(Row("GetDemandName", {kOpt, kDt, kEntry}, 's', {}, K::Fails, empty, &S::GetDemandName,
                  "name of demand for current scenario"));
  t.push_back(Row("SetDemandName", {kOpt, kDt, kEntry, {"value", 's', {}}}, '\0', {}, K::Fails, none,
                  &S::SetDemandName, "name of demand for current scenario (changes nothing)"));
  t.push_back(Row("DeleteDemands", {kOpt}, '\0', {}, K::CodeOnly, none, &S::DeleteDemands,
                  "delete all demand of current scenario"));
  t.push_back(Row("AddDemand", {kOpt, {"ProcName", 's', {}}, {"r", 'd', {}}}, '\0', {}, K::CodeOnly, none,
                  &S::AddDemand, "add demand for current scenario"));
  t.push_back(Row("GetCountPP", {{"id", 'i', {}}}, 'i', {}, K::Fails, zero, &S::GetCountPP,
                  "# of power plants for given option"));
  t.push_back(Row("GetPPName", {kNoOpt, kNoPP}, 's', {}, K::CodeOnly, empty, &S::GetPPName,
                  "Name of power plant of identified option"));
  t.push_back(Row("GetPPHours", {kNoOpt, kNoPP}, 'd', {}, K::CodeOnly, zeroD, &S::GetPPHours,
                  "Operating hours of identified power plant"));
  t.push_back(Row("SetPPHours", {kNoOpt, kNoPP, {"value", 'd', {}}}, '\0', {}, K::CodeOnly, none, &S::SetPPHours,
                  "Operating hours of identified power plant"));
  t.push_back(Row("GetPPCount", {kNoOpt, kNoPP}, 'i', {}, K::CodeOnly, zero, &S::GetPPCount,
                  "Number of identified power plant"));
  t.push_back(Row("SetPPCount", {kNoOpt, kNoPP, {"value", 'i', {}}}, '\0', {}, K::CodeOnly, none, &S::SetPPCount,
                  "Number of identified power plant"));
  // Calculation and results.
  t.push_back(Row("Recalc", {}, 'b', {}, K::CodeOnly, false, &S::Recalc, "Recalculate selected scenario"));
  t.push_back(Row("EmissionName", {kEi}, 's', {}, K::Fails, empty, &S::EmissionName, "Name of emission"));
  t.push_back(Row("EmissionResult", {kOpt, kEi}, 'd', {}, K::Fails, zeroD, &S::EmissionResult,
                  "Amount of emission for calculated scenario"));
  t.push_back(Row("GetScenarioResultKEV", {kOpt, {"rt", 'i', {}}}, 'd', {}, K::Fails, zeroD,
                  &S::GetScenarioResultKEV, "Cumulated energy consumption by resource kind 1 to 3"));
  t.push_back(Row("GetScenarioResultArea", {{"i", 'i', {}}}, 'd', {}, K::Fails, zeroD, &S::GetScenarioResultArea,
                  "Area result of option i of the calculated scenario"));
  t.push_back(Row("CalcStandardDemand", {{"i", 'i', {}}}, '\0', {}, K::MessageOnly, none, &S::CalcStandardDemand,
                  "Life-cycle chain of one unit of the output of process i"));
  t.push_back(Row("GetStandardEmission", {kEi}, 'd', {}, K::Fails, zeroD, &S::GetStandardEmission,
                  "Emission of the single-process calculation"));
  t.push_back(Row("GetStandardEmissionByLoc", {kEi, {"loc", 's', {}}}, 'd', {}, K::Fails, zeroD,
                  &S::GetStandardEmissionByLoc,
                  "Emission of the single-process calculation inside a location (GUID or two-letter country)"));
  t.push_back(Row("GetEmploymentFactor", {{"e", 'i', "Q6EmploymentTypes"}}, 'd', {}, K::CodeOnly, zeroD,
                  &S::GetEmploymentFactor, "Calculate number of employees per unit service"));
  t.push_back(Row("GetArea", {}, 'd', {}, K::Fails, zeroD, &S::GetArea,
                  "Area of the single-process calculation"));
  t.push_back(Row("GetKEA", {{"i", 'i', {}}}, 'd', {}, K::Fails, zeroD, &S::GetKEA,
                  "Cumulated energy demand of the single-process calculation by resource kind"));
  t.push_back(Row("GetKSA", {{"i", 'i', {}}}, 'd', {}, K::Fails, zeroD, &S::GetKSA,
                  "Cumulated material demand of the single-process calculation by resource kind"));
  t.push_back(Row("GetRessourceTurnover", {{"i", 'i', {}}, {"rt", 'i', "Q6RessourceTypes"}}, 'd', {}, K::Fails,
                  zeroD, &S::GetRessourceTurnover, "Turnover of ressource use"));
  t.push_back(Row("GetProcessTurnover", {{"i", 'i', {}}}, 'd', {}, K::Fails, zeroD, &S::GetProcessTurnover,
                  "Throughput of process i in the single-process calculation"));
  AddObjectMembers(t);
  return t;
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void WriteArgument(std::string& xml, std::string_view name, char type, std::string_view direction,
                   std::string_view enumeration) {
  xml += "      <arg name=\"" + Escaped(name) + "\" type=\"" + std::string(1, type) + "\" direction=\"" +
         std::string(direction) + "\"";
  if (enumeration.empty()) {
    xml += "/>\n";
    return;
  }
  xml += ">\n        <annotation name=\"de.sarnwerk.Lirvo.Enumeration\" value=\"" + Escaped(enumeration) +
         "\"/>\n      </arg>\n";
}

}  // namespace

std::string TMemberDescriptor::InSignature() const {
  std::string signature;
  for (const TArgument& argument : In) signature += argument.Type;
  return signature;
}

const std::vector<TMemberDescriptor>& MemberTable() {
  static const std::vector<TMemberDescriptor> table = BuildTable();
  return table;
}

const TMemberDescriptor* FindMember(std::string_view name) {
  const auto& table = MemberTable();
  const auto found = std::find_if(table.begin(), table.end(), [&](const auto& row) { return row.Name == name; });
  return found == table.end() ? nullptr : &*found;
}

const std::vector<TEnumeration>& Enumerations() {
  static const std::vector<TEnumeration> enumerations{
      {"LirvoErrorCodes",
       {{"ge_OK", ge_OK},
        {"ge_FileNotFound", ge_FileNotFound},
        {"ge_NoValidOption", ge_NoValidOption},
        {"ge_IndexOutOfRange", ge_IndexOutOfRange},
        {"ge_NoProject", ge_NoProject},
        {"ge_InternalError", ge_InternalError},
        {"ge_NoValidScenario", ge_NoValidScenario},
        {"ge_NotCalculated", ge_NotCalculated},
        {"ge_WrongParameter", ge_WrongParameter},
        {"ge_CannotEdit", ge_CannotEdit},
        {"ge_LoadedWithMissingParts", ge_LoadedWithMissingParts}}},
      {"LirvoDemandTypes",
       {{"gdt_Energy", gdt_Energy},
        {"gdt_Material", gdt_Material},
        {"gdt_Goods", gdt_Goods},
        {"gdt_Person", gdt_Person},
        {"gdt_Residual", gdt_Residual},
        {"gdt_Money", gdt_Money}}},
      {"LirvoScenarioTypes", {{"gst_Simple", gst_Simple}, {"gst_Complex", gst_Complex}}},
      {"LirvoEmissionIndex",
       {{"ei_OPP", ei_OPP},         {"ei_Acd", ei_Acd},         {"ei_Equ", ei_Equ},
        {"ei_None", ei_None},       {"ei_SO2", ei_SO2},         {"ei_NOx", ei_NOx},
        {"ei_HCl", ei_HCl},         {"ei_HF", ei_HF},           {"ei_Prt", ei_Prt},
        {"ei_CO", ei_CO},           {"ei_NMV", ei_NMV},         {"ei_H2S", ei_H2S},
        {"ei_NH3", ei_NH3},         {"ei_Fly", ei_Fly},         {"ei_Stb", ei_Stb},
        {"ei_CO2", ei_CO2},         {"ei_CH4", ei_CH4},         {"ei_N2O", ei_N2O},
        {"ei_HFC23", ei_HFC23},     {"ei_HFC32", ei_HFC32},     {"ei_HFC4310", ei_HFC4310},
        {"ei_HFC125", ei_HFC125},   {"ei_HFC134", ei_HFC134},   {"ei_HFC134a", ei_HFC134a},
        {"ei_HFC152a", ei_HFC152a}, {"ei_HFC143", ei_HFC143},   {"ei_HFC143a", ei_HFC143a},
        {"ei_HFC227", ei_HFC227},   {"ei_HFC236", ei_HFC236},   {"ei_HFC245", ei_HFC245},
        {"ei_SF6", ei_SF6},         {"ei_PFMet", ei_PFMet},     {"ei_PFAet", ei_PFAet},
        {"ei_PFcBut", ei_PFcBut},   {"ei_PFHex", ei_PFHex},     {"ei_PFProp", ei_PFProp},
        {"ei_PFBut", ei_PFBut},     {"ei_PFPen", ei_PFPen},     {"ei_Ash", ei_Ash},
        {"ei_FGD", ei_FGD},         {"ei_Mud", ei_Mud},         {"ei_Waste", ei_Waste},
        {"ei_Abraum", ei_Abraum},   {"ei_P", ei_P},             {"ei_N", ei_N},
        {"ei_AOX", ei_AOX},         {"ei_CSB", ei_CSB},         {"ei_BSB5", ei_BSB5},
        {"ei_Salt", ei_Salt}}},
      {"Q6EmploymentTypes",
       {{"empl_Direct", empl_Direct},
        {"empl_Invest", empl_Invest},
        {"empl_UseFix", empl_UseFix},
        {"empl_UseVariable", empl_UseVariable},
        {"empl_Sum", empl_Sum}}},
      {"Q6RessourceTypes", {{"rt_KEV", rt_KEV}, {"rt_KEA", rt_KEA}, {"rt_Material", rt_Material}}},
  };
  return enumerations;
}

std::string InterfaceXml() {
  std::string xml = "  <interface name=\"" + std::string(kInterfaceName) + "\">\n";
  for (const TMemberDescriptor& row : MemberTable()) {
    xml += "    <method name=\"" + Escaped(row.Name) + "\">\n";
    for (const TArgument& argument : row.In)
      WriteArgument(xml, argument.Name, argument.Type, "in", argument.Enumeration);
    if (row.Out) WriteArgument(xml, "result", row.Out, "out", row.OutEnumeration);
    if (!row.Help.empty())
      xml += "      <annotation name=\"de.sarnwerk.Lirvo.Help\" value=\"" + Escaped(row.Help) + "\"/>\n";
    xml += "    </method>\n";
  }
  for (const TEnumeration& enumeration : Enumerations()) {
    std::string values;
    for (const auto& [name, number] : enumeration.Values)
      values += (values.empty() ? "" : " ") + std::string(name) + "=" + std::to_string(number);
    xml += "    <annotation name=\"de.sarnwerk.Lirvo.Enumeration." + Escaped(enumeration.Name) + "\" value=\"" +
           Escaped(values) + "\"/>\n";
  }
  xml += "  </interface>\n";
  return xml;
}

}  // namespace lirvo::automation
