// The member table: the handling, presets and suffixes of the members, the
// agreement of every row's types, and the introspection document written
// from the table.
#include "automation/member_table.h"

#include "automation/lirvo_automation.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <set>
#include <string>

namespace lirvo::automation {
namespace {

// Looks a row up by its D-Bus name and throws when there is none. GoogleTest reports the
// exception, with the name in it, as a failure of the running test and ends that test there, so
// the cases after a missing name are not checked. Callers can use the reference without a null
// check.
const TMemberDescriptor& Row(std::string_view name) {
  const TMemberDescriptor* row = FindMember(name);
  if (!row) throw std::runtime_error("no member " + std::string(name));
  return *row;
}

/// The D-Bus type of a value.
char TypeOf(const TValue& value) {
  // Each question is for the exact alternative held; nothing is converted. An int32 of 0 gives
  // 'i', never 'd' or 'b', so a preset written as 0 where the member answers 0.0 shows up as a
  // wrong type.
  if (std::holds_alternative<std::int32_t>(value)) return 'i';
  if (std::holds_alternative<double>(value)) return 'd';
  if (std::holds_alternative<std::string>(value)) return 's';
  if (std::holds_alternative<bool>(value)) return 'b';
  // A value that holds none of the four, such as TValue{}, gives the same '\0' that a row has in
  // Out when its member answers nothing. That lets EveryRowAgreesWithItself compare presets and
  // answers in one line, writes included.
  return '\0';
}

// Pins the handling of chosen members by name. The kind decides how a client learns of a failure,
// as a failed call or as a successful one with a code or message left behind, so changing it for a
// listed member changes what existing clients see.
TEST(MemberTable, HandlesFailuresAsEachMemberNeeds) {
  const std::pair<const char*, THandlerKind> cases[] = {
      // The call fails: the client hears the cause at once.
      {"LoadProject", THandlerKind::Fails},
      {"SaveProject", THandlerKind::Fails},
      {"GetOptionName", THandlerKind::Fails},
      {"GetDemand", THandlerKind::Fails},
      {"EmissionResult", THandlerKind::Fails},
      {"EmissionName", THandlerKind::Fails},
      {"GetLasterror", THandlerKind::Fails},
      // Success with ge_InternalError.
      {"Recalc", THandlerKind::CodeOnly},
      {"DeleteDemands", THandlerKind::CodeOnly},
      {"AddDemand", THandlerKind::CodeOnly},
      {"GetPPName", THandlerKind::CodeOnly},
      {"GetPPHours", THandlerKind::CodeOnly},
      {"SetPPHours", THandlerKind::CodeOnly},
      {"GetPPCount", THandlerKind::CodeOnly},
      {"SetPPCount", THandlerKind::CodeOnly},
      // Success with the message in the status.
      {"CalcStandardDemand", THandlerKind::MessageOnly},
      {"GetEmploymentFactor", THandlerKind::CodeOnly},
      {"GetStandardEmissionByLoc", THandlerKind::Fails},
  };
  // The check in the loop is an EXPECT, so a single run lists every listed member whose kind
  // differs, each with its name from the trace.
  for (const auto& [name, kind] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Row(name).Kind, kind);
  }
}

TEST(MemberTable, PresetsAreTheAnswersOfMembersThatFindNothing) {
  // The expected values are typed as the variant holds them: std::int32_t{0} for a count, 0.0 for
  // a quantity, std::string() for a text. GetScenarioIndex has -1 for nothing found, while
  // GetActScenario has 0, which is also the number of the first scenario.
  const std::pair<const char*, TValue> cases[] = {
      {"GetScenarioIndex", std::int32_t{-1}},
      {"GetActScenario", std::int32_t{0}},
      {"GetCountOptions", std::int32_t{0}},
      {"GetScenarioName", std::string()},
      {"GetScenarioGUID", std::string()},
      {"GetOptionName", std::string()},
      {"GetDemandElMW", 0.0},
      {"GetDemandThTJ", 0.0},
      {"GetDemand", 0.0},
      {"GetDemandName", std::string()},
      {"GetPPHours", 0.0},
      {"GetPPCount", std::int32_t{0}},
      {"Recalc", false},
      {"EmissionResult", 0.0},
      {"GetKEA", 0.0},
  };
  for (const auto& [name, preset] : cases) {
    SCOPED_TRACE(name);
    // Variants are equal only when they hold the same alternative and then the same value. An
    // int32 preset of 0 for GetDemand would fail here although 0 equals 0.0 as a number.
    EXPECT_EQ(Row(name).Preset, preset);
  }
}

TEST(MemberTable, OnlyMembersThatWriteTheStatusCarryASuffix) {
  // Clients match these suffixes as they have always read; a few never
  // followed the " at " form.
  const std::map<std::string, std::string> irregular = {
      {"GetProcessProductId", "@Get_ProcessProductId"},
      {"GetProcessMaterialId", " @Get_ProcessMaterialId"},
      {"GetProcessMaterialUse", " @Get_ProcessMaterialUse"},
      {"GetProcessFuelGUID", " Get_ProcessFuel"},
      {"SetProcessFuelGUID", " Set_ProcessFuel"},
      {"GetProcessFuelSourceGUID", " Get_ProcessFuelSource"},
      {"SetProcessFuelSourceGUID", " Set_ProcessFuelSource"},
  };
  // The walk goes over the table, not over the irregular names, so an irregular member gone from
  // the table is not noticed here; CarriesEveryMemberOfTheInterface reports it, since all of these
  // names are in its list.
  for (const TMemberDescriptor& row : MemberTable()) {
    SCOPED_TRACE(row.Name);
    const bool writesStatus = row.Kind == THandlerKind::StatusAndCode || row.Kind == THandlerKind::StatusOnly;
    // The exceptions are looked up before the kind is considered, so for them the text alone
    // counts and must match to the character: "@Get_ProcessProductId" has no space in front, "
    // @Get_ProcessMaterialId" has one. A new member that writes the status belongs under the " at
    // " rule, not in the map.
    if (const auto found = irregular.find(row.Name); found != irregular.end())
      EXPECT_EQ(row.Suffix, found->second);
    else if (writesStatus)
      EXPECT_TRUE(row.Suffix.starts_with(" at ")) << row.Suffix;
    else
      EXPECT_EQ(row.Suffix, "");
  }
}

// Checks kind, suffix, code and preset together, because members that look alike differ in them:
// GetProcessIndex fails the call, whereas CreateProcess, with the same preset of -1, writes status
// and code.
TEST(MemberTable, HandlesTheObjectMembersAsTheirFamiliesDo) {
  struct TCase {
    const char* name;
    THandlerKind kind;
    // The text need not repeat the member's name: GetCoupleFactor carries " at CreditValue" and
    // GetProcessInputProductGUID " at Get_ProcessInputProductGUID". Deriving it from the name
    // would alter what clients match.
    const char* suffix;
    std::int32_t code;
    TValue preset;
  };
  // The null GUID in braces and the empty text are different answers. GetProcessGUID and
  // GetSourceGUID have the first as their preset, GetProcessInputProductGUID the second, so one
  // must not be replaced by the other for uniformity.
  const TValue nullGuid = std::string("{00000000-0000-0000-0000-000000000000}");
  const TCase cases[] = {
      {"GetProcessTime", THandlerKind::StatusOnly, " at ProcessTime", ge_InternalError, std::int32_t{1899}},
      {"GetProcessDataQuality", THandlerKind::Fails, "", ge_InternalError, std::int32_t{-1}},
      {"GetProcessIndex", THandlerKind::Fails, "", ge_InternalError, std::int32_t{-1}},
      {"CreateProcess", THandlerKind::StatusAndCode, " at CreateProcess", ge_InternalError, std::int32_t{-1}},
      {"GetProcessGUID", THandlerKind::Fails, "", ge_InternalError, nullGuid},
      {"GetProcessInputProductGUID", THandlerKind::StatusAndCode, " at Get_ProcessInputProductGUID",
       ge_InternalError, std::string()},
      {"SetProcessEmployees", THandlerKind::StatusAndCode, " at ProcessEmployees", ge_CannotEdit, TValue{}},
      {"GetProductCost", THandlerKind::CodeOnly, "", ge_InternalError, 0.0},
      {"GetSourceGUID", THandlerKind::StatusOnly, " at SourceGUID", ge_InternalError, nullGuid},
      {"GetCoupleFactor", THandlerKind::StatusAndCode, " at CreditValue", ge_InternalError, 0.0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Four separate expectations rather than one combined condition, so that a row wrong in two
    // columns reports both.
    EXPECT_EQ(Row(c.name).Kind, c.kind);
    EXPECT_EQ(Row(c.name).Suffix, c.suffix);
    EXPECT_EQ(Row(c.name).Code, c.code);
    EXPECT_EQ(Row(c.name).Preset, c.preset);
  }
}

// Compares the table with a list written out by hand, in both directions. Adding, renaming or
// removing a member therefore needs a change here as well as in the table.
TEST(MemberTable, CarriesEveryMemberOfTheInterface) {
  // A property X is read by GetX and written by SetX; methods keep their names.
  const std::set<std::string> serverAndScenarios = {
      "GetLasterror", "GetStatus", "GetVersion", "GetAccuracy", "SetAccuracy", "GetLanguage", "SetLanguage",
      "ResetUnits", "OpenSession", "ReleaseSession", "LoadProject", "SaveProject", "GetCountScenarios",
      "GetActScenario", "SetActScenario", "GetScenarioName", "GetScenarioGUID", "GetScenarioIndex",
      "GetScenarioType", "GetCountOptions", "GetOptionName", "SetOptionName", "GetDemandSum", "GetDemandCount",
      "GetDemand", "SetDemand", "GetDemandName", "SetDemandName", "DeleteDemands", "AddDemand", "GetCountPP",
      "GetPPName", "GetPPHours", "SetPPHours", "GetPPCount", "SetPPCount", "Recalc", "EmissionName",
      "EmissionResult", "GetScenarioResultKEV", "GetScenarioResultArea", "CalcStandardDemand",
      "GetStandardEmission", "GetStandardEmissionByLoc", "GetEmploymentFactor", "GetArea", "GetKEA", "GetKSA",
      "GetRessourceTurnover", "GetProcessTurnover", "GetDemandElMW", "SetDemandElMW", "GetDemandElTJ",
      "SetDemandElTJ", "GetDemandThMW", "SetDemandThMW", "GetDemandThTJ", "SetDemandThTJ",
  };
  const std::set<std::string> objects = {
      "GetCountProcesses", "GetCountProducts", "GetCountCategories", "GetProcessGUID", "GetProcessUnitGUID",
      "GetProcessOutput", "GetProcessCategoryGUID", "GetProductName", "SetProductName", "GetProductGUID",
      "GetProductCategoryGUID", "GetCategoryName", "GetCategoryGUID", "GetProcessOwnerGUID", "GetProcessRegId",
      "GetProcessProductName", "GetProcessProductId", "GetProcessResourceName", "GetProcessResourceId",
      "GetProcessInputCategory", "GetProcessOutputCategory", "GetCountSources", "GetSourceGUID",
      "GetSourceName", "GetCategoryType", "GetCoupleFactor", "GetProcessOutputCost", "GetProcessSNAP",
      "GetProcessPower", "SetProcessPower", "GetProcessEmployees", "SetProcessEmployees", "GetProcessEta",
      "SetProcessEta", "GetProcessTime", "SetProcessTime", "GetProcessLifetime", "SetProcessLifetime",
      "GetProcessUtilization", "SetProcessUtilization", "GetProcessArea", "SetProcessArea", "GetInvestCost",
      "SetInvestCost", "GetVariableCost", "SetVariableCost", "GetFixCost", "SetFixCost", "GetProcessEF",
      "SetProcessEF", "GetCountProjects", "GetProjectName", "GetProjectGUID", "GetProcessOutputUnit",
      "GetProcessReference", "GetCountReferences", "GetReferenceGUID", "GetReferenceName",
      "GetProcessLocationName", "GetProcessDataQuality", "SetProcessDataQuality", "GetProcessTechnologyStatus",
      "SetProcessTechnologyStatus", "GetProcessCoupleRatio", "GetProcessAuxProduct", "GetProcessAuxProcess",
      "GetProcessAuxFactor", "GetProcessInputProcess", "GetProductRegId", "GetProductCost", "SetProductCost",
      "GetProductContent", "SetProductContent", "GetProductBiogenShare", "SetProductBiogenShare",
      "GetProductDensity", "SetProductDensity", "GetProcessYearlyProduction", "GetProcessComment",
      "GetProcessPowerFrom", "SetProcessPowerFrom", "GetProcessPowerTo", "SetProcessPowerTo",
      "GetProcessUtilizationFrom", "SetProcessUtilizationFrom", "GetProcessUtilizationTo",
      "SetProcessUtilizationTo", "GetProcessEngName", "SetProcessEngName", "GetProcessName", "SetProcessName",
      "GetProcessCommentDom", "SetProcessCommentDom", "GetProcessCommentEng", "SetProcessCommentEng",
      "GetProcessInputProcessGUID", "SetProcessInputProcessGUID", "GetProcessInputProductGUID",
      "SetProcessInputProductGUID", "GetProcessConsumption", "SetProcessConsumption", "GetProcessFahrleistung",
      "SetProcessFahrleistung", "CreateProcess", "GetProcessLocationId", "SetProcessLocationId",
      "GetProcessEFByDM", "SetProcessEFByDM", "GetProcessDrivingModes", "SetProcessDrivingModes",
      "GetProcessTonnage", "SetProcessTonnage", "DeleteProcessMaterials", "AddProcessMaterial",
      "GetProcessAuxMaterial", "SetProcessAuxMaterial", "GetProcessAuxMaterialDemand",
      "SetProcessAuxMaterialDemand", "GetProcessIndex", "GetProductIndex", "GetProcessMaterialId",
      "GetProcessMaterialUse", "GetNACEInvestCost", "SetNACEInvestCost", "GetNACEVarCost", "SetNACEVarCost",
      "GetNACEFixCost", "SetNACEFixCost", "GetProcessNACE", "SetProcessNACE", "GetProcessSourceGUID",
      "SetProcessSourceGUID", "GetProcessCostNoInput", "GetProcessFuelSourceGUID", "SetProcessFuelSourceGUID",
      "GetProcessFuelGUID", "SetProcessFuelGUID", "GetProcessInputValue", "SetProcessInputValue",
      "GetProcessInputProcessName", "GetProcessInputTransportLength", "SetProcessInputTransportLength",
      "GetProcessInputProductName",
  };
  // A set folds a name that stands twice in the table into one, so duplicates pass here;
  // EveryRowAgreesWithItself finds them.
  std::set<std::string> table;
  for (const TMemberDescriptor& row : MemberTable()) table.insert(row.Name);
  std::set<std::string> expected = serverAndScenarios;
  expected.insert(objects.begin(), objects.end());
  // Guards the list itself: the set silently drops a name typed twice, and a name lost from both
  // list and table would otherwise leave the two in agreement. The number has to move with every
  // object member added or removed.
  EXPECT_EQ(objects.size(), 143u);
  // First the members the table lacks, then those it has beyond the list. Comparing the two sets
  // at once would fail without saying which name is at fault.
  for (const std::string& name : expected) EXPECT_TRUE(table.contains(name)) << name << " is missing";
  for (const std::string& name : table) EXPECT_TRUE(expected.contains(name)) << name << " is no member of the interface";
}

TEST(MemberTable, EveryRowAgreesWithItself) {
  std::set<std::string> names;
  // Holds views, not copies, so the enumeration names must outlive the loop that collects them.
  std::set<std::string_view> enumerations;
  for (const TEnumeration& enumeration : Enumerations()) enumerations.insert(enumeration.Name);
  for (const TMemberDescriptor& row : MemberTable()) {
    SCOPED_TRACE(row.Name);
    // insert answers false in its second part when the name is already there, so the failure is
    // reported at the later of two rows with one name.
    EXPECT_TRUE(names.insert(row.Name).second) << "twice in the table";
    EXPECT_NE(row.Handler, nullptr);
    // The preset goes out as the answer: it must have the answer's type (an
    // object path is a text inside).
    EXPECT_EQ(TypeOf(row.Preset), row.Out == 'o' ? 's' : row.Out);
    // Arguments may be int32, double, text or bool only. "iid" passes; "io" would stop at position
    // 1 and fail, since an object path is accepted as an answer but not as an argument.
    EXPECT_EQ(row.InSignature().find_first_not_of("idsb"), std::string::npos) << row.InSignature();
    if (row.Name.starts_with("Get")) {
      EXPECT_NE(row.Out, '\0') << "a read answers something";
    }
    if (row.Name.starts_with("Set")) {
      EXPECT_EQ(row.Out, '\0') << "a write answers nothing";
      // Even a property without an index needs one argument, the value itself.
      EXPECT_FALSE(row.In.empty()) << "a write takes the new value last";
    }
    for (const TArgument& argument : row.In) {
      // An empty name marks a plain argument. Any other name must be one that Enumerations()
      // lists, since clients are pointed to it by the introspection document.
      if (!argument.Enumeration.empty()) {
        EXPECT_TRUE(enumerations.contains(argument.Enumeration));
      }
    }
    if (!row.OutEnumeration.empty()) {
      EXPECT_TRUE(enumerations.contains(row.OutEnumeration));
    }
  }
}

TEST(MemberTable, EveryRowNamesAFunctionOfItsOwn) {
  // The rows name the functions of their areas; a row copied from its
  // neighbour and left pointing at the neighbour's function would answer
  // the other member's work under this member's name.
  std::map<THandler, std::string> owners;
  // The function is the key, so the second row to name it finds it taken. emplace leaves the first
  // entry in place, and the message can then name both members: the one being checked and the one
  // that had the function first.
  for (const TMemberDescriptor& row : MemberTable()) {
    const auto [entry, added] = owners.emplace(row.Handler, row.Name);
    EXPECT_TRUE(added) << row.Name << " runs the function of " << entry->second;
  }
  EXPECT_EQ(owners.size(), MemberTable().size());
}

TEST(MemberTable, PropertyWritesMatchTheirReads) {
  // SetX takes the arguments of GetX and then a value of GetX's answer type.
  for (const TMemberDescriptor& row : MemberTable()) {
    // Goes from writes to reads only; a read without a write, such as GetVersion, is a read-only
    // property and is in order.
    if (!row.Name.starts_with("Set")) continue;
    SCOPED_TRACE(row.Name);
    // Cutting off the three letters of "Set" leaves the property's name: SetDemand gives "Demand",
    // and GetDemand is looked up.
    const TMemberDescriptor* read = FindMember("Get" + row.Name.substr(3));
    // An ASSERT, because the next line dereferences the row; the first write without a read ends
    // the test.
    ASSERT_NE(read, nullptr) << "a write without its read";
    // For example, GetDemand takes three integers, "iii", and answers a double, "d", so SetDemand
    // must take "iiid". The order matters as well as the types, since the new value comes last.
    EXPECT_EQ(row.InSignature(), read->InSignature() + read->OutSignature());
  }
}

TEST(MemberTable, IntrospectionDescribesEveryMemberAndEnumeration) {
  // InterfaceXml() gives the interface element alone; the node element around it is the root that
  // a D-Bus introspection document has.
  const std::string xml = "<node>" + InterfaceXml() + "</node>";
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(xml.c_str())) << xml;
  // pugixml answers a missing child with an empty node and a missing attribute with an empty text.
  // A wrong structure therefore ends in failed comparisons below, not in a crash.
  const pugi::xml_node interface = document.child("node").child("interface");
  EXPECT_STREQ(interface.attribute("name").value(), kInterfaceName);

  std::map<std::string, pugi::xml_node> methods;
  for (const pugi::xml_node method : interface.children("method")) methods[method.attribute("name").value()] = method;
  // Equal counts, together with each row being found below, rule out a described method that the
  // table does not have.
  EXPECT_EQ(methods.size(), MemberTable().size());
  for (const TMemberDescriptor& row : MemberTable()) {
    SCOPED_TRACE(row.Name);
    // Must come before the lookup with [], which would insert an empty node for a missing name and
    // turn one clear failure into misleading ones about signatures.
    ASSERT_TRUE(methods.contains(row.Name));
    std::string in, out;
    // Joins the one-letter types in document order, so the order of the arguments is checked too.
    // For GetDemand this yields "iii" in and "d" out; a member without an answer leaves out empty,
    // as OutSignature() must be.
    for (const pugi::xml_node arg : methods[row.Name].children("arg"))
      (std::string(arg.attribute("direction").value()) == "in" ? in : out) += arg.attribute("type").value();
    EXPECT_EQ(in, row.InSignature());
    EXPECT_EQ(out, row.OutSignature());
  }
  // An enumeration argument names its enumeration.
  const pugi::xml_node dt = methods["GetDemand"].find_child_by_attribute("arg", "name", "dt");
  EXPECT_STREQ(dt.child("annotation").attribute("value").value(), "LirvoDemandTypes");

  // The numbers clients rely on, hand-copied from the contract.
  const std::pair<const char*, const char*> numbers[] = {
      {"LirvoErrorCodes", "ge_OK=0 ge_FileNotFound=-1 ge_NoValidOption=-2 ge_IndexOutOfRange=-3 ge_NoProject=-4 "
                          "ge_InternalError=-5 ge_NoValidScenario=-6 ge_NotCalculated=-7 ge_WrongParameter=-8 "
                          "ge_CannotEdit=-9 ge_LoadedWithMissingParts=-10 ge_SaveJournalRefused=-11 ge_ProjectInUse=-12 "
                          "ge_FilesOfTheNameKept=-13"},
      {"LirvoDemandTypes", "gdt_Energy=0 gdt_Material=1 gdt_Goods=2 gdt_Person=3 gdt_Residual=4 gdt_Money=5"},
      {"LirvoScenarioTypes", "gst_Simple=0 gst_Complex=1"},
      {"Q6EmploymentTypes", "empl_Direct=1 empl_Invest=2 empl_UseFix=3 empl_UseVariable=4 empl_Sum=5"},
      {"Q6RessourceTypes", "rt_KEV=0 rt_KEA=1 rt_Material=2"},
  };
  for (const auto& [name, values] : numbers) {
    SCOPED_TRACE(name);
    const pugi::xml_node annotation = interface.find_child_by_attribute(
        "annotation", "name", ("de.sarnwerk.Lirvo.Enumeration." + std::string(name)).c_str());
    // The whole text is compared, so order and single spaces count, and a new value in one of
    // these enumerations fails the test until it is added above.
    EXPECT_STREQ(annotation.attribute("value").value(), values);
  }
  const std::string emissions = interface
                                    .find_child_by_attribute("annotation", "name",
                                                             "de.sarnwerk.Lirvo.Enumeration.LirvoEmissionIndex")
                                    .attribute("value")
                                    .value();
  // Only samples of this long enumeration are checked. The space after each number closes it:
  // "ei_CO2=12 " does not match an entry such as "ei_CO2=120".
  for (const char* entry : {"ei_OPP=-3 ", "ei_Equ=-1 ", "ei_None=0 ", "ei_CO2=12 ", "ei_SF6=27 ", "ei_Ash=35 "})
    EXPECT_NE(emissions.find(entry), std::string::npos) << entry;
  // The last entry has no space after it, so it is checked at the end of the text; this also
  // notices a value appended behind it.
  EXPECT_TRUE(emissions.ends_with("ei_Salt=45"));
}

}  // namespace
}  // namespace lirvo::automation
