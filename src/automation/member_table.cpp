#include "automation/member_table.h"

#include "automation/lirvo_automation.h"
#include "automation/lirvo_server.h"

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
  t.push_back(Row("OpenSession", {}, 'o', {}, K::Fails, std::string(), &S::OpenSession,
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
