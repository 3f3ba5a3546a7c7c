/*
 * Describes the members of an automation interface as data and derives both name lookup and the
 * interface description from it. BuildTable makes the rows through Row, then passes the same
 * vector to AddObjectMembers, which appends the rows over processes, products and the other
 * objects. MemberTable keeps the finished vector, FindMember searches it, and InterfaceXml walks
 * it together with Enumerations, so a new row appears in the lookup and in the description at
 * once. Handlers are stored here as pointers and are not called here.
 */
#include "automation/member_table.h"

#include "automation/lirvo_automation.h"
#include "automation/member_handlers.h"
#include "core/guid.h"

#include <algorithm>
#include <tuple>

namespace lirvo::automation {

namespace {

using K = THandlerKind;
namespace server = server_members;
namespace project = project_members;
namespace scenario = scenario_members;
namespace energy = energy_members;
namespace results = result_members;
namespace process = process_members;
namespace data = process_data_members;
namespace product = product_members;

// These arguments are shared by many rows. The name is what InterfaceXml publishes and the letter
// is a D-Bus type code, so changing one of these constants changes the published form of the
// members that use it.
const TArgument kOpt{"Opt", 'i', {}};
// The third field names an enumeration and has to match an entry of Enumerations() to the letter.
// InterfaceXml writes the name at the argument and the values in a separate annotation at the end,
// and the text is the sole link between the two.
const TArgument kDt{"dt", 'i', "LirvoDemandTypes"};
const TArgument kEi{"ei", 'i', "LirvoEmissionIndex"};
const TArgument kEntry{"i", 'i', {}};
// Same type as kOpt and differing just in the published name. D-Bus calls pass arguments by
// position, so the two are alike on the wire, but a client that reads the description sees
// different names.
const TArgument kNoOpt{"NoOpt", 'i', {}};
const TArgument kNoPP{"NoPP", 'i', {}};

/// One row; every handled failure of these members sets ge_InternalError
/// where it sets a code, and none adds a suffix.
TMemberDescriptor Row(std::string name, std::vector<TArgument> in, char out, std::string_view outEnumeration, K kind,
                      TValue preset, THandler handler, std::string help) {
  // Suffix is not touched here and keeps its default. The add helper in AddObjectMembers fills it
  // after this function returns, while the rows that BuildTable pushes directly go without one.
  TMemberDescriptor row;
  row.Name = std::move(name);
  row.In = std::move(in);
  // A zero character stands for a member without a result. InterfaceXml then writes no out
  // argument, and the rows of this kind have a default-constructed TValue as their preset.
  row.Out = out;
  row.OutEnumeration = outEnumeration;
  row.Kind = kind;
  // This is the starting value and not a fixed one: a row that needs another code is changed after
  // it has been pushed, as happens for SetProcessEmployees.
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
  // The preset has to agree with the result letter of its row: none for '\0', an int32 for 'i', a
  // double for 'd' and a string for 's'. The integers are spelled std::int32_t because the D-Bus
  // type 'i' is a signed 32-bit number.
  const TValue none;
  const TValue zero = std::int32_t{0};
  const TValue minusOne = std::int32_t{-1};
  const TValue zeroD = 0.0;
  const TValue empty = std::string();
  // GUIDs travel as text, so this preset is the printed form of the null GUID. It differs from the
  // empty preset, and the GUID readers below do not agree on which of the two they use, so look at
  // the row before relying on either.
  const TValue nullGuid = GUIDToString(NullGUID);
  const TArgument i{"i", 'i', {}};
  const TArgument proc{"Proc", 'i', {}};
  const TArgument sValue{"value", 's', {}};
  const TArgument dValue{"value", 'd', {}};
  const TArgument iValue{"value", 'i', {}};
  // Shorthand for a plain integer argument without an enumeration. Arguments of another type, or
  // with an enumeration, are written out in braces or come from the constants above.
  const auto arg = [](std::string_view name) { return TArgument{name, 'i', {}}; };
  // Pushes one row onto t. The defaults cover a member with kind K::Fails, no suffix and no help.
  // Because they are positional, a row that wants help but no suffix has to spell out K::Fails and
  // an empty suffix first. The result enumeration is fixed to empty, so a member whose result is
  // an enumeration has to go through Row instead.
  const auto add = [&](std::string name, std::vector<TArgument> in, char out, TValue preset, THandler handler,
                       K kind = K::Fails, std::string suffix = {}, std::string help = {}) {
    TMemberDescriptor row = Row(std::move(name), std::move(in), out, {}, kind, std::move(preset), handler,
                                std::move(help));
    // Row has no parameter for the suffix, so it is set on the finished row before the row is
    // moved into the vector.
    row.Suffix = std::move(suffix);
    t.push_back(std::move(row));
  };
  // Short names for the two kinds whose rows carry a suffix in this function. Rows of kind Fails
  // or CodeOnly leave the suffix empty, so changing a row's kind usually means deciding about its
  // suffix too.
  const K sc = K::StatusAndCode;
  const K so = K::StatusOnly;

  // Processes: finding, counting, creating.
  add("GetCountProcesses", {}, 'i', zero, &process::GetCountProcesses, K::Fails, {}, "Number of loaded Processes");
  // Takes text rather than a position. The preset is -1 and not 0, because a 0 could be read as a
  // position while -1 cannot.
  add("GetProcessIndex", {{"pn", 's', {}}}, 'i', minusOne, &process::GetProcessIndex, K::Fails, {},
      "Position of the process of this GUID or name");
  // Here the argument published as i is the tag of a class and not the position of a process; the
  // position is what comes back.
  add("CreateProcess", {arg("i")}, 'i', minusOne, &process::CreateProcess, sc, " at CreateProcess",
      "Appends a new process of the class with this tag and answers its position");
  // Identity and descriptive data.
  add("GetProcessGUID", {i}, 's', nullGuid, &process::GetProcessGUID);
  add("GetProcessName", {i}, 's', empty, &process::GetProcessName, sc, " at Get_ProcessName");
  add("SetProcessName", {i, sValue}, '\0', none, &process::SetProcessName);
  add("GetProcessEngName", {i}, 's', empty, &process::GetProcessEngName);
  add("SetProcessEngName", {i, sValue}, '\0', none, &process::SetProcessEngName);
  add("GetProcessRegId", {i}, 'i', zero, &process::GetProcessRegId, K::Fails, {}, "Internal Reg Key");
  add("GetProcessCategoryGUID", {i}, 's', nullGuid, &process::GetProcessCategoryGUID);
  add("GetProcessOwnerGUID", {i}, 's', nullGuid, &process::GetProcessOwnerGUID);
  add("GetProcessSourceGUID", {i}, 's', nullGuid, &process::GetProcessSourceGUID);
  // Suffixes are literal text and are not derived from the member name. Some contain Get_ or Set_,
  // others, such as the one for ProcessTime, read the same for reader and writer, so renaming a
  // member leaves its suffix as it was.
  add("SetProcessSourceGUID", {i, sValue}, '\0', none, &process::SetProcessSourceGUID, sc, " at Set_ProcessSourceGUID");
  add("GetProcessComment", {i}, 's', empty, &process::GetProcessComment);
  add("GetProcessCommentDom", {i}, 's', empty, &process::GetProcessCommentDom);
  add("SetProcessCommentDom", {i, sValue}, '\0', none, &process::SetProcessCommentDom);
  add("GetProcessCommentEng", {i}, 's', empty, &process::GetProcessCommentEng);
  add("SetProcessCommentEng", {i, sValue}, '\0', none, &process::SetProcessCommentEng);
  add("GetProcessReference", {i, arg("j")}, 's', empty, &process::GetProcessReference);
  add("GetProcessLocationName", {i}, 's', empty, &process::GetProcessLocationName, K::Fails, {}, "Location of Process");
  add("GetProcessLocationId", {i}, 's', empty, &process::GetProcessLocationId, sc, " at Get_ProcessLocationId");
  add("SetProcessLocationId", {i, sValue}, '\0', none, &process::SetProcessLocationId, sc, " at Set_ProcessLocationId");
  add("GetProcessDataQuality", {i}, 'i', minusOne, &process::GetProcessDataQuality);
  add("SetProcessDataQuality", {i, iValue}, '\0', none, &process::SetProcessDataQuality, sc, " at ProcessDataQuality");
  add("GetProcessTechnologyStatus", {i}, 'i', minusOne, &process::GetProcessTechnologyStatus);
  add("SetProcessTechnologyStatus", {i, iValue}, '\0', none, &process::SetProcessTechnologyStatus, sc,
      " at ProcessTechnologyStatus");
  // The one integer preset in the table that is neither 0 nor -1. It is written in place because
  // no other row uses it.
  add("GetProcessTime", {i}, 'i', std::int32_t{1899}, &process::GetProcessTime, so, " at ProcessTime");
  add("SetProcessTime", {i, iValue}, '\0', none, &process::SetProcessTime, so, " at ProcessTime");
  add("GetProcessSNAP", {i}, 's', empty, &process::GetProcessSNAP, sc, " at ProcessSNAP", "SNAP Code of Process");
  // proc and i are both integers in first place and differ in the published name alone, Proc
  // against i. Swapping them would leave the signature as it is but alter the interface
  // description.
  add("GetProcessNACE", {proc}, 's', empty, &process::GetProcessNACE, sc, " at ProcessNACE");
  add("SetProcessNACE", {proc, sValue}, '\0', none, &process::SetProcessNACE, sc, " at ProcessNACE");
  // Output side.
  add("GetProcessOutput", {i, arg("o")}, 's', nullGuid, &process::GetProcessOutput);
  add("GetProcessUnitGUID", {i}, 's', nullGuid, &process::GetProcessUnitGUID);
  add("GetProcessOutputUnit", {i}, 's', empty, &process::GetProcessOutputUnit, K::Fails, {}, "Unit of output");
  add("GetProcessProductName", {i}, 's', empty, &process::GetProcessProductName);
  // The suffix includes its own separator. This one starts with @ and no blank, the material rows
  // further down use a blank and @, and the fuel rows a blank alone, so code that joins the text
  // must not assume one pattern.
  add("GetProcessProductId", {i}, 's', nullGuid, &process::GetProcessProductId, so, "@Get_ProcessProductId");
  add("GetProcessOutputCategory", {i}, 's', nullGuid, &process::GetProcessOutputCategory, so,
      " at ProcessOutputCategory", "Category of process ouput");
  add("GetProcessCoupleRatio", {i, arg("o")}, 'd', zeroD, &process::GetProcessCoupleRatio);
  // The suffix names CreditValue although the member is GetCoupleFactor, one more reason why
  // suffixes are given row by row and not built from the name.
  add("GetCoupleFactor", {i, arg("j"), arg("NoCredit")}, 'd', zeroD, &process::GetCoupleFactor, sc, " at CreditValue",
      "Couple factor for Output");
  // Input side.
  add("GetProcessResourceId", {i}, 's', nullGuid, &process::GetProcessResourceId);
  add("GetProcessResourceName", {i}, 's', empty, &process::GetProcessResourceName);
  add("GetProcessInputCategory", {i}, 's', nullGuid, &process::GetProcessInputCategory, so, " at ProcessInputCategory",
      "Category of input product");
  add("GetProcessInputProcess", {i, arg("i2")}, 's', nullGuid, &process::GetProcessInputProcess);
  // Unlike GetProcessInputProcess just above, this GUID reader is preset to the empty string and
  // not to the null GUID.
  add("GetProcessInputProcessGUID", {i}, 's', empty, &process::GetProcessInputProcessGUID, sc,
      " at ProcessInputProcessGUID");
  add("SetProcessInputProcessGUID", {i, sValue}, '\0', none, &process::SetProcessInputProcessGUID, sc,
      " at Set_ProcessInputProcessGUID");
  add("GetProcessInputProcessName", {proc}, 's', empty, &process::GetProcessInputProcessName, sc,
      " at Get_ProcessInputProcessName");
  add("GetProcessInputProductGUID", {i}, 's', empty, &process::GetProcessInputProductGUID, sc,
      " at Get_ProcessInputProductGUID");
  add("SetProcessInputProductGUID", {i, sValue}, '\0', none, &process::SetProcessInputProductGUID, sc,
      " at Set_ProcessInputProductGUID");
  add("GetProcessInputProductName", {proc}, 's', empty, &process::GetProcessInputProductName);
  add("GetProcessInputValue", {i, arg("j")}, 'd', zeroD, &process::GetProcessInputValue);
  // A writer repeats the arguments of its reader and adds the new value last. The reader's
  // signature is "ii", this one's is "iid", which InSignature builds from the order of this list.
  add("SetProcessInputValue", {i, arg("j"), dValue}, '\0', none, &process::SetProcessInputValue);
  add("GetProcessInputTransportLength", {proc}, 'd', zeroD, &process::GetProcessInputTransportLength, sc,
      " at Get_ProcessInputTransportLength");
  add("SetProcessInputTransportLength", {proc, dValue}, '\0', none, &process::SetProcessInputTransportLength, sc,
      " at Set_ProcessInputTransportLength");
  // Auxiliary inputs and construction materials.
  add("GetProcessAuxProduct", {i, arg("a")}, 's', nullGuid, &process::GetProcessAuxProduct);
  add("GetProcessAuxProcess", {i, arg("a")}, 's', nullGuid, &process::GetProcessAuxProcess);
  add("GetProcessAuxFactor", {i, arg("a")}, 'd', zeroD, &process::GetProcessAuxFactor);
  add("GetProcessAuxMaterial", {i, arg("aux")}, 's', empty, &process::GetProcessAuxMaterial, sc,
      " at Get_ProcessAuxMaterial");
  add("SetProcessAuxMaterial", {i, arg("aux"), sValue}, '\0', none, &process::SetProcessAuxMaterial, sc,
      " at Set_ProcessAuxMaterial");
  add("GetProcessAuxMaterialDemand", {i, arg("aux")}, 'd', zeroD, &process::GetProcessAuxMaterialDemand, sc,
      " at Get_ProcessAuxMaterialDemand");
  add("SetProcessAuxMaterialDemand", {i, arg("aux"), dValue}, '\0', none, &process::SetProcessAuxMaterialDemand, sc,
      " at Set_ProcessAuxMaterialDemand");
  add("GetProcessMaterialId", {i, arg("id")}, 's', empty, &process::GetProcessMaterialId, sc,
      " @Get_ProcessMaterialId");
  add("GetProcessMaterialUse", {i, arg("id")}, 'd', zeroD, &process::GetProcessMaterialUse, sc,
      " @Get_ProcessMaterialUse");
  // The signature is "isd": the position of the process, the GUID text of the source process and
  // the amount. Source and Value are written out here because their names differ from the shared
  // value arguments.
  add("AddProcessMaterial", {i, {"Source", 's', {}}, {"Value", 'd', {}}}, '\0', none, &process::AddProcessMaterial, sc,
      " at AddProcessMaterial", "Appends a construction material from the process of GUID Source");
  add("DeleteProcessMaterials", {i}, '\0', none, &process::DeleteProcessMaterials, sc, " at DeleteProcessMaterials",
      "Removes every construction material");

  // Process technical data.
  const std::tuple<const char*, THandler, THandler, K, const char*, const char*, const char*> numbers[] = {
      {"ProcessPower", &data::GetProcessPower, &data::SetProcessPower, so, " at ProcessPower", " at ProcessPower", ""},
      {"ProcessPowerFrom", &data::GetProcessPowerFrom, &data::SetProcessPowerFrom, sc, " at ProcessPowerFrom",
       " at ProcessPowerFrom", ""},
      {"ProcessPowerTo", &data::GetProcessPowerTo, &data::SetProcessPowerTo, sc, " at ProcessPowerTo",
       " at ProcessPowerTo", ""},
      {"ProcessUtilization", &data::GetProcessUtilization, &data::SetProcessUtilization, sc, " at ProcessUtilization",
       " at ProcessUtilization", "Utilization of process (h/a)"},
      {"ProcessUtilizationFrom", &data::GetProcessUtilizationFrom, &data::SetProcessUtilizationFrom, sc,
       " at Get_ProcessUtilizationFrom", " at ProcessUtilizationFrom", ""},
      {"ProcessUtilizationTo", &data::GetProcessUtilizationTo, &data::SetProcessUtilizationTo, sc,
       " at Get_ProcessUtilizationTo", " at ProcessUtilizationTo", ""},
      {"ProcessEta", &data::GetProcessEta, &data::SetProcessEta, sc, " at ProcessEta", " at ProcessEta", "Effiency"},
      {"ProcessLifetime", &data::GetProcessLifetime, &data::SetProcessLifetime, so, " at ProcessLifetime",
       " at ProcessLifetime", ""},
      {"ProcessArea", &data::GetProcessArea, &data::SetProcessArea, sc, " at ProcessArea", " at ProcessArea",
       "specific area consumption"},
      {"FixCost", &data::GetFixCost, &data::SetFixCost, sc, " at FixCost", " at FixCost", ""},
      {"VariableCost", &data::GetVariableCost, &data::SetVariableCost, sc, " at VariableCost", " at VariableCost", ""},
  };
  // Turns each line of the array into a reader and a writer, so its 11 lines give 22 rows. The
  // kind and the help are common to both halves, but the suffixes are separate columns because
  // they can differ: ProcessUtilizationFrom has Get_ in the reader's suffix and not in the
  // writer's.
  for (const auto& [name, get, set, kind, getSuffix, setSuffix, help] : numbers) {
    // The prefix is made a std::string first because two character pointers cannot be added. "Get"
    // and "ProcessEta" give GetProcessEta with signature "i". An empty help text in the array
    // leads to a row without a help annotation.
    add(std::string("Get") + name, {i}, 'd', zeroD, get, kind, getSuffix, help);
    // The writer takes the same position and then a double, so SetProcessEta has signature "id"
    // and no result.
    add(std::string("Set") + name, {i, dValue}, '\0', none, set, kind, setSuffix, help);
  }
  add("GetProcessYearlyProduction", {i}, 'd', zeroD, &data::GetProcessYearlyProduction, sc,
      " at ProcessYearlyProduction");
  // The second argument selects the kind of employment. Its enumeration name matches the
  // Q6EmploymentTypes entry of Enumerations(), which gives clients the admissible names with their
  // numbers.
  add("GetProcessEmployees", {i, {"empl", 'i', "Q6EmploymentTypes"}}, 'd', zeroD, &data::GetProcessEmployees, sc,
      " at ProcessEmployees", "Numer of Employees at process");
  add("SetProcessEmployees", {i, {"empl", 'i', "Q6EmploymentTypes"}, dValue}, '\0', none, &data::SetProcessEmployees,
      sc, " at ProcessEmployees", "Numer of Employees at process");
  // Overrides the code that Row has set, for the row pushed last, which is SetProcessEmployees.
  // This line must stay directly behind that add call: a row inserted between them would receive
  // ge_CannotEdit, and SetProcessEmployees would fall back to ge_InternalError.
  t.back().Code = ge_CannotEdit;
  // Costs.
  add("GetInvestCost", {i, arg("j")}, 'd', zeroD, &data::GetInvestCost, sc, " at InvestCost");
  add("SetInvestCost", {i, arg("j"), dValue}, '\0', none, &data::SetInvestCost, sc, " at InvestCost");
  add("GetProcessOutputCost", {i}, 'd', zeroD, &data::GetProcessOutputCost, sc, " at ProcessOutputCost",
      "Specific cost of output");
  add("GetProcessCostNoInput", {proc}, 'd', zeroD, &data::GetProcessCostNoInput, sc, " at ProcessCostNoInput",
      "Specific cost without input costs, as a 4-byte number");
  // The process comes first as Proc, so i is a second index here and not the position of the
  // process. The result is text although it concerns a cost; the signatures are "ii" for reading
  // and "iis" for writing.
  add("GetNACEInvestCost", {proc, i}, 's', empty, &data::GetNACEInvestCost, sc, " at Get_NACEInvestCost");
  add("SetNACEInvestCost", {proc, i, sValue}, '\0', none, &data::SetNACEInvestCost, sc, " at Set_NACEInvestCost");
  add("GetNACEFixCost", {proc}, 's', empty, &data::GetNACEFixCost, sc, " at Get_NACEFixCost");
  add("SetNACEFixCost", {proc, sValue}, '\0', none, &data::SetNACEFixCost, sc, " at Set_NACEFixCost");
  add("GetNACEVarCost", {proc}, 's', empty, &data::GetNACEVarCost, sc, " at Get_NACEVarCost");
  add("SetNACEVarCost", {proc, sValue}, '\0', none, &data::SetNACEVarCost, sc, " at Set_NACEVarCost");
  // Emission factors.
  add("GetProcessEF", {i, kEi}, 'd', zeroD, &data::GetProcessEF, sc, " at ProcessEF");
  add("SetProcessEF", {i, kEi, dValue}, '\0', none, &data::SetProcessEF, sc, " at ProcessEF");
  // Four integers in a row, "iiii", and "iiiid" for the writer. A mistaken order of ei, dm and af
  // therefore still matches the signature and is not caught by the types. Of the three, just ei
  // has an enumeration that tells clients its values.
  add("GetProcessEFByDM", {i, kEi, arg("dm"), arg("af")}, 'd', zeroD, &data::GetProcessEFByDM, sc, " at ProcessEFByDM");
  add("SetProcessEFByDM", {i, kEi, arg("dm"), arg("af"), dValue}, '\0', none, &data::SetProcessEFByDM, sc,
      " at ProcessEFByDM");
  // Vehicles.
  add("GetProcessConsumption", {i, arg("dm"), arg("af")}, 'd', zeroD, &data::GetProcessConsumption, sc,
      " at Get_ProcessConsumption");
  add("SetProcessConsumption", {i, arg("dm"), arg("af"), dValue}, '\0', none, &data::SetProcessConsumption, sc,
      " at Set_ProcessConsumption");
  add("GetProcessFahrleistung", {i, arg("n"), arg("af")}, 'd', zeroD, &data::GetProcessFahrleistung, sc,
      " at Get_ProcessFahrleistung");
  add("SetProcessFahrleistung", {i, arg("n"), arg("af"), dValue}, '\0', none, &data::SetProcessFahrleistung, sc,
      " at Set_ProcessFahrleistung");
  add("GetProcessDrivingModes", {i}, 'i', zero, &data::GetProcessDrivingModes, sc, " at Get_ProcessDrivingModes");
  add("SetProcessDrivingModes", {i, iValue}, '\0', none, &data::SetProcessDrivingModes, sc,
      " at Set_ProcessDrivingModes");
  add("GetProcessTonnage", {i}, 'd', zeroD, &data::GetProcessTonnage, sc, " at Get_ProcessTonnage");
  add("SetProcessTonnage", {i, dValue}, '\0', none, &data::SetProcessTonnage, sc, " at Set_ProcessTonnage");
  // The suffix says ProcessFuel and leaves out both the word at and the GUID part of the member
  // name. The source rows below follow the same pattern.
  add("GetProcessFuelGUID", {i, arg("j")}, 's', empty, &data::GetProcessFuelGUID, sc, " Get_ProcessFuel");
  add("SetProcessFuelGUID", {i, arg("j"), sValue}, '\0', none, &data::SetProcessFuelGUID, sc, " Set_ProcessFuel");
  add("GetProcessFuelSourceGUID", {i, arg("j")}, 's', empty, &data::GetProcessFuelSourceGUID, sc,
      " Get_ProcessFuelSource");
  add("SetProcessFuelSourceGUID", {i, arg("j"), sValue}, '\0', none, &data::SetProcessFuelSourceGUID, sc,
      " Set_ProcessFuelSource");

  // Products.
  add("GetCountProducts", {}, 'i', zero, &product::GetCountProducts, K::Fails, {}, "Number of loaded Products");
  add("GetProductIndex", {{"pn", 's', {}}}, 'i', minusOne, &product::GetProductIndex, K::Fails, {},
      "Position of the product of this GUID or name");
  add("GetProductName", {i}, 's', empty, &product::GetProductName, sc, " at Get_ProductName");
  add("SetProductName", {i, sValue}, '\0', none, &product::SetProductName);
  add("GetProductGUID", {i}, 's', nullGuid, &product::GetProductGUID);
  add("GetProductRegId", {i}, 'i', zero, &product::GetProductRegId);
  add("GetProductCategoryGUID", {i}, 's', nullGuid, &product::GetProductCategoryGUID);
  // The price pair is the one place in this function that uses CodeOnly, and like the Fails rows
  // it has no suffix.
  add("GetProductCost", {i}, 'd', zeroD, &product::GetProductCost, K::CodeOnly);
  add("SetProductCost", {i, dValue}, '\0', none, &product::SetProductCost, K::CodeOnly);
  add("GetProductContent", {i, arg("j")}, 'd', zeroD, &product::GetProductContent);
  add("SetProductContent", {i, arg("j"), dValue}, '\0', none, &product::SetProductContent);
  add("GetProductBiogenShare", {i}, 'd', zeroD, &product::GetProductBiogenShare);
  add("SetProductBiogenShare", {i, dValue}, '\0', none, &product::SetProductBiogenShare);
  add("GetProductDensity", {i}, 'd', zeroD, &product::GetProductDensity);
  add("SetProductDensity", {i, dValue}, '\0', none, &product::SetProductDensity);
  // Categories, sources, references and projects.
  add("GetCountCategories", {}, 'i', zero, &product::GetCountCategories, K::Fails, {}, "Number of loaded Categories");
  add("GetCategoryName", {i}, 's', empty, &product::GetCategoryName);
  add("GetCategoryGUID", {i}, 's', nullGuid, &product::GetCategoryGUID);
  add("GetCategoryType", {i}, 'i', zero, &product::GetCategoryType);
  add("GetCountSources", {}, 'i', zero, &product::GetCountSources);
  // The source readers have kind StatusOnly with a suffix, whereas the readers of categories,
  // references and projects around them use the default kind. Copying a neighbouring row therefore
  // does not give the same failure settings.
  add("GetSourceGUID", {i}, 's', nullGuid, &product::GetSourceGUID, so, " at SourceGUID");
  add("GetSourceName", {i}, 's', empty, &product::GetSourceName, so, " at SourceName");
  add("GetCountReferences", {}, 'i', zero, &product::GetCountReferences, K::Fails, {}, "Number of references");
  add("GetReferenceGUID", {i}, 's', nullGuid, &product::GetReferenceGUID, K::Fails, {}, "GUID of Reference");
  add("GetReferenceName", {i}, 's', empty, &product::GetReferenceName, K::Fails, {}, "Name of Reference");
  add("GetCountProjects", {}, 'i', zero, &product::GetCountProjects, K::Fails, {}, "Number of projects");
  add("GetProjectName", {i}, 's', empty, &product::GetProjectName, K::Fails, {}, "Name of Project");
  add("GetProjectGUID", {i}, 's', nullGuid, &product::GetProjectGUID, K::Fails, {}, "GUID of Project");
}

// Collects the rows in the order in which InterfaceXml will publish them: server, project,
// scenarios, options, results, and finally the object members. Rows here call Row directly and so
// state the result enumeration themselves, empty where there is none.
std::vector<TMemberDescriptor> BuildTable() {
  const TValue none;
  const TValue zero = std::int32_t{0};
  const TValue zeroD = 0.0;
  const TValue empty = std::string();
  std::vector<TMemberDescriptor> t;
  // The server object.
  t.push_back(Row("GetLasterror", {}, 'i', "LirvoErrorCodes", K::Fails, zero, &server::GetLasterror,
                  "Last Error Code; reading it resets it"));
  t.push_back(Row("GetStatus", {}, 's', {}, K::Fails, empty, &server::GetStatus, "Status text; reading it clears it"));
  t.push_back(Row("GetVersion", {}, 's', {}, K::Fails, empty, &server::GetVersion, "Version of the program"));
  t.push_back(Row("GetAccuracy", {}, 'i', {}, K::Fails, zero, &server::GetAccuracy, "Significant digits"));
  t.push_back(Row("SetAccuracy", {{"value", 'i', {}}}, '\0', {}, K::Fails, none, &server::SetAccuracy,
                  "Significant digits (0 to 255)"));
  t.push_back(Row("GetLanguage", {}, 'i', {}, K::Fails, zero, &server::GetLanguage,
                  "Data language: 0 the system's, else a locale id"));
  t.push_back(Row("SetLanguage", {{"value", 'i', {}}}, '\0', {}, K::Fails, none, &server::SetLanguage,
                  "Data language: 0 the system's, else a locale id"));
  t.push_back(Row("ResetUnits", {}, '\0', {}, K::Fails, none, &server::ResetUnits,
                  "Energy, mass, passenger and goods transport shown in their base units"));
  // Sessions: an object of the caller's own, with its own current scenario,
  // Lasterror and Status; the project is shared.
  t.push_back(Row("OpenSession", {}, 'o', {}, K::Fails, std::string("/"), &server::OpenSession,
                  "Opens a session object for the caller (same interface, own current scenario, Lasterror and "
                  "Status) and answers its path; it ends with ReleaseSession or when the caller leaves the bus"));
  t.push_back(Row("ReleaseSession", {}, '\0', {}, K::Fails, none, &server::ReleaseSession,
                  "Ends the session object it is called on"));
  // The project.
  t.push_back(Row("LoadProject", {{"FileName", 's', {}}}, '\0', {}, K::Fails, none, &project::LoadProject,
                  "Loads a Lirvo Project from Disk"));
  t.push_back(Row("SaveProject", {}, '\0', {}, K::Fails, none, &project::SaveProject,
                  "Save the Lirvo project to disk"));
  // Scenarios.
  t.push_back(Row("GetCountScenarios", {}, 'i', {}, K::Fails, zero, &scenario::GetCountScenarios,
                  "# of loaded scenarios"));
  t.push_back(Row("GetActScenario", {}, 'i', {}, K::Fails, zero, &scenario::GetActScenario, "# of actual scenario"));
  t.push_back(Row("SetActScenario", {{"value", 'i', {}}}, '\0', {}, K::Fails, none, &scenario::SetActScenario,
                  "# of actual scenario"));
  t.push_back(Row("GetScenarioName", {{"id", 'i', {}}}, 's', {}, K::Fails, empty, &scenario::GetScenarioName,
                  "Name of scenario"));
  t.push_back(Row("GetScenarioGUID", {{"i", 'i', {}}}, 's', {}, K::Fails, empty, &scenario::GetScenarioGUID,
                  "GUID of scenario"));
  // The preset is -1 for the same reason as in GetProcessIndex: a 0 could be taken for a scenario.
  t.push_back(Row("GetScenarioIndex", {{"s", 's', {}}}, 'i', {}, K::Fails, std::int32_t{-1},
                  &scenario::GetScenarioIndex, "Position of the scenario of this GUID or name"));
  // Besides GetLasterror this is the other row with an enumeration on its result, which
  // InterfaceXml attaches to the out argument.
  t.push_back(Row("GetScenarioType", {{"id", 'i', {}}}, 'i', "LirvoScenarioTypes", K::Fails, zero,
                  &scenario::GetScenarioType, "Type of identified scenario"));
  t.push_back(Row("GetCountOptions", {}, 'i', {}, K::Fails, zero, &scenario::GetCountOptions,
                  "# of options of actual scenario"));
  // Options.
  t.push_back(Row("GetOptionName", {kOpt}, 's', {}, K::Fails, empty, &scenario::GetOptionName,
                  "Name of scenario option"));
  t.push_back(Row("SetOptionName", {kOpt, {"value", 's', {}}}, '\0', {}, K::Fails, none, &scenario::SetOptionName,
                  "Name of scenario option"));
  // The four quantities share one shape, so they are listed once here and expanded below into
  // eight members. All readers have kind Fails and a zero preset, which is why the array needs no
  // columns for them.
  const std::tuple<const char*, THandler, THandler, const char*> demands[] = {
      {"DemandElMW", &energy::GetDemandElMW, &energy::SetDemandElMW,
       "Electric capacity demand of an energy-system option, MW"},
      {"DemandElTJ", &energy::GetDemandElTJ, &energy::SetDemandElTJ,
       "Electric energy demand of an energy-system option, TJ"},
      {"DemandThMW", &energy::GetDemandThMW, &energy::SetDemandThMW,
       "Thermal capacity demand of an energy-system option, MW"},
      {"DemandThTJ", &energy::GetDemandThTJ, &energy::SetDemandThTJ,
       "Thermal energy demand of an energy-system option, TJ"}};
  // Reader and writer are pushed next to each other and share the help text. For DemandElMW the
  // loop gives GetDemandElMW with signature "i" and SetDemandElMW with "id".
  for (const auto& [demand, get, set, help] : demands) {
    t.push_back(Row(std::string("Get") + demand, {kOpt}, 'd', {}, K::Fails, zeroD, get, help));
    t.push_back(Row(std::string("Set") + demand, {kOpt, {"value", 'd', {}}}, '\0', {}, K::Fails, none, set, help));
  }
  t.push_back(Row("GetDemandSum", {kOpt, kDt}, 'd', {}, K::Fails, zeroD, &scenario::GetDemandSum, "Sum of demand"));
  t.push_back(Row("GetDemandCount", {kOpt, kDt}, 'i', {}, K::Fails, zero, &scenario::GetDemandCount,
                  "# of single demands"));
  // Option, demand type and entry come in this order in the whole group of demand members, and a
  // writer adds its value at the end. GetDemandSum and GetDemandCount cover a type as a whole and
  // stop after the second argument.
  t.push_back(Row("GetDemand", {kOpt, kDt, kEntry}, 'd', {}, K::Fails, zeroD, &scenario::GetDemand,
                  "demand of current scenario"));
  t.push_back(Row("SetDemand", {kOpt, kDt, kEntry, {"value", 'd', {}}}, '\0', {}, K::Fails, none, &scenario::SetDemand,
                  "demand of current scenario"));
  t.push_back(Row("GetDemandName", {kOpt, kDt, kEntry}, 's', {}, K::Fails, empty, &scenario::GetDemandName,
                  "name of demand for current scenario"));
  t.push_back(Row("SetDemandName", {kOpt, kDt, kEntry, {"value", 's', {}}}, '\0', {}, K::Fails, none,
                  &scenario::SetDemandName, "name of demand for current scenario (changes nothing)"));
  t.push_back(Row("DeleteDemands", {kOpt}, '\0', {}, K::CodeOnly, none, &scenario::DeleteDemands,
                  "delete all demand of current scenario"));
  // The signature is "isd": the option, a process name as text and a double. In contrast to
  // SetDemand, no demand type and no entry number are passed.
  t.push_back(Row("AddDemand", {kOpt, {"ProcName", 's', {}}, {"r", 'd', {}}}, '\0', {}, K::CodeOnly, none,
                  &scenario::AddDemand, "add demand for current scenario"));
  t.push_back(Row("GetCountPP", {{"id", 'i', {}}}, 'i', {}, K::Fails, zero, &energy::GetCountPP,
                  "# of power plants for given option"));
  // The power plant members take the option as NoOpt, while GetCountPP above publishes the same
  // kind of number as id. These are names in the description and do not affect the signature.
  t.push_back(Row("GetPPName", {kNoOpt, kNoPP}, 's', {}, K::CodeOnly, empty, &energy::GetPPName,
                  "Name of power plant of identified option"));
  t.push_back(Row("GetPPHours", {kNoOpt, kNoPP}, 'd', {}, K::CodeOnly, zeroD, &energy::GetPPHours,
                  "Operating hours of identified power plant"));
  t.push_back(Row("SetPPHours", {kNoOpt, kNoPP, {"value", 'd', {}}}, '\0', {}, K::CodeOnly, none, &energy::SetPPHours,
                  "Operating hours of identified power plant"));
  t.push_back(Row("GetPPCount", {kNoOpt, kNoPP}, 'i', {}, K::CodeOnly, zero, &energy::GetPPCount,
                  "Number of identified power plant"));
  t.push_back(Row("SetPPCount", {kNoOpt, kNoPP, {"value", 'i', {}}}, '\0', {}, K::CodeOnly, none, &energy::SetPPCount,
                  "Number of identified power plant"));
  // Calculation and results.
  t.push_back(Row("Recalc", {}, 'b', {}, K::CodeOnly, false, &results::Recalc, "Recalculate selected scenario"));
  t.push_back(Row("EmissionName", {kEi}, 's', {}, K::Fails, empty, &results::EmissionName, "Name of emission"));
  t.push_back(Row("EmissionResult", {kOpt, kEi}, 'd', {}, K::Fails, zeroD, &results::EmissionResult,
                  "Amount of emission for calculated scenario"));
  t.push_back(Row("GetScenarioResultKEV", {kOpt, {"rt", 'i', {}}}, 'd', {}, K::Fails, zeroD,
                  &results::GetScenarioResultKEV, "Cumulated energy consumption by resource kind 1 to 3"));
  t.push_back(Row("GetScenarioResultArea", {{"i", 'i', {}}}, 'd', {}, K::Fails, zeroD, &results::GetScenarioResultArea,
                  "Area result of option i of the calculated scenario"));
  // The one row of kind MessageOnly. It has no result, so the call itself hands back no figure;
  // the figures of the single-process calculation have members of their own below.
  t.push_back(Row("CalcStandardDemand", {{"i", 'i', {}}}, '\0', {}, K::MessageOnly, none, &results::CalcStandardDemand,
                  "Life-cycle chain of one unit of the output of process i"));
  t.push_back(Row("GetStandardEmission", {kEi}, 'd', {}, K::Fails, zeroD, &results::GetStandardEmission,
                  "Emission of the single-process calculation"));
  // The location is passed as text in one argument that accepts two forms, so the signature is
  // "is" in either case.
  t.push_back(Row("GetStandardEmissionByLoc", {kEi, {"loc", 's', {}}}, 'd', {}, K::Fails, zeroD,
                  &results::GetStandardEmissionByLoc,
                  "Emission of the single-process calculation inside a location (GUID or two-letter country)"));
  t.push_back(Row("GetEmploymentFactor", {{"e", 'i', "Q6EmploymentTypes"}}, 'd', {}, K::CodeOnly, zeroD,
                  &results::GetEmploymentFactor, "Calculate number of employees per unit service"));
  t.push_back(Row("GetArea", {}, 'd', {}, K::Fails, zeroD, &results::GetArea,
                  "Area of the single-process calculation"));
  t.push_back(Row("GetKEA", {{"i", 'i', {}}}, 'd', {}, K::Fails, zeroD, &results::GetKEA,
                  "Cumulated energy demand of the single-process calculation by resource kind"));
  t.push_back(Row("GetKSA", {{"i", 'i', {}}}, 'd', {}, K::Fails, zeroD, &results::GetKSA,
                  "Cumulated material demand of the single-process calculation by resource kind"));
  // Two integers with different roles: i has no enumeration, while rt is tied to Q6RessourceTypes.
  t.push_back(Row("GetRessourceTurnover", {{"i", 'i', {}}, {"rt", 'i', "Q6RessourceTypes"}}, 'd', {}, K::Fails,
                  zeroD, &results::GetRessourceTurnover, "Turnover of ressource use"));
  t.push_back(Row("GetProcessTurnover", {{"i", 'i', {}}}, 'd', {}, K::Fails, zeroD, &results::GetProcessTurnover,
                  "Throughput of process i in the single-process calculation"));
  // Appends to the same vector, so the object members come last in the table and in the published
  // description.
  AddObjectMembers(t);
  return t;
}

// Makes text fit for a double-quoted XML attribute. The input is read once, character by
// character, so an ampersand that the function itself writes is not escaped again; for the same
// reason text must pass through here once, as a second pass would escape the first one's output.
// The single quote needs no treatment inside double quotes. Bytes of UTF-8 sequences pass
// unchanged, since the four special characters are plain ASCII.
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

// Appends one argument to xml, with the enumeration as a nested annotation if it has one. The
// direction goes in without escaping because the callers pass the literals in and out.
void WriteArgument(std::string& xml, std::string_view name, char type, std::string_view direction,
                   std::string_view enumeration) {
  // The count comes first in std::string(1, type). With the two swapped, the letter 'i' would be
  // taken as a length of 105.
  xml += "      <arg name=\"" + Escaped(name) + "\" type=\"" + std::string(1, type) + "\" direction=\"" +
         std::string(direction) + "\"";
  // Without an enumeration the element closes itself and the function ends here. Otherwise the
  // opening tag is finished below, so that the annotation can be placed inside it.
  if (enumeration.empty()) {
    xml += "/>\n";
    return;
  }
  // Just the name of the enumeration is written here. Its values appear once for the whole
  // interface, in the annotations that InterfaceXml adds at the end.
  xml += ">\n        <annotation name=\"de.sarnwerk.Lirvo.Enumeration\" value=\"" + Escaped(enumeration) +
         "\"/>\n      </arg>\n";
}

}  // namespace

// Joins the type letters of the arguments in their order. AddDemand with an integer, a string and
// a double gives "isd"; a member without arguments gives the empty string. The result letter is
// not part of it.
std::string TMemberDescriptor::InSignature() const {
  std::string signature;
  for (const TArgument& argument : In) signature += argument.Type;
  return signature;
}

const std::vector<TMemberDescriptor>& MemberTable() {
  // Built on the first call and kept from then on; C++ guarantees that concurrent first calls
  // build it once. The vector is const and does not grow afterwards, so references to it and
  // pointers to its rows stay valid until static objects are destroyed at program end.
  static const std::vector<TMemberDescriptor> table = BuildTable();
  return table;
}

// Answers the row of this exact name, with case respected, or nullptr if there is none, so the
// caller has to test the result. The caller does not own the row.
const TMemberDescriptor* FindMember(std::string_view name) {
  const auto& table = MemberTable();
  // A linear search in table order. The names are not checked for duplicates when the table is
  // built; if two rows had the same name, the earlier one would be found, while InterfaceXml would
  // still publish both.
  const auto found = std::find_if(table.begin(), table.end(), [&](const auto& row) { return row.Name == name; });
  return found == table.end() ? nullptr : &*found;
}

// The names and numbers behind the enumeration fields of the table. The names are typed as text
// next to the constants, so a new constant has to be added here by hand before clients can see it,
// and the group names have to equal those used in the rows.
const std::vector<TEnumeration>& Enumerations() {
  // Built once on the first call, like the member table. The numbers come from the constants
  // themselves, so a changed constant value reaches the description without an edit here.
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
        {"ge_LoadedWithMissingParts", ge_LoadedWithMissingParts},
        {"ge_SaveJournalRefused", ge_SaveJournalRefused},
        {"ge_ProjectInUse", ge_ProjectInUse},
        {"ge_FilesOfTheNameKept", ge_FilesOfTheNameKept}}},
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

// Answers the interface element alone, indented by two spaces; the node element that encloses
// interfaces in D-Bus introspection data is not written. The text is put together anew on each
// call, methods first and enumerations after them.
std::string InterfaceXml() {
  std::string xml = "  <interface name=\"" + std::string(kInterfaceName) + "\">\n";
  for (const TMemberDescriptor& row : MemberTable()) {
    xml += "    <method name=\"" + Escaped(row.Name) + "\">\n";
    // In arguments are written in table order, which has to be the order of InSignature, since
    // clients derive the call signature from this sequence.
    for (const TArgument& argument : row.In)
      WriteArgument(xml, argument.Name, argument.Type, "in", argument.Enumeration);
    // A zero character counts as false, so members without a result get no out argument. The name
    // result is the same for all members because a row holds one result and no name for it.
    if (row.Out) WriteArgument(xml, "result", row.Out, "out", row.OutEnumeration);
    // Rows without help get no annotation, rather than one with an empty value. That concerns the
    // many property rows added without a text.
    if (!row.Help.empty())
      xml += "      <annotation name=\"de.sarnwerk.Lirvo.Help\" value=\"" + Escaped(row.Help) + "\"/>\n";
    xml += "    </method>\n";
  }
  // The enumerations belong to the interface and not to a method, so they are written once after
  // the methods, however many arguments refer to them.
  for (const TEnumeration& enumeration : Enumerations()) {
    std::string values;
    // Builds one line of name=number pairs. The separator is empty while values is still empty and
    // a blank afterwards, so two entries give one blank between them and none at either end.
    // Enumerator names contain neither blanks nor equals signs, which keeps the line easy to
    // split.
    for (const auto& [name, number] : enumeration.Values)
      values += (values.empty() ? "" : " ") + std::string(name) + "=" + std::to_string(number);
    // The group name becomes the last part of the annotation name. A client that finds
    // LirvoDemandTypes at an argument looks for the annotation that ends in that name.
    xml += "    <annotation name=\"de.sarnwerk.Lirvo.Enumeration." + Escaped(enumeration.Name) + "\" value=\"" +
           Escaped(values) + "\"/>\n";
  }
  xml += "  </interface>\n";
  return xml;
}

}  // namespace lirvo::automation
