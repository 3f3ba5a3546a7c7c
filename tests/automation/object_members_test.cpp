// The process, product, category, source and reference members called
// in-process on the bundled project, a table per pattern: reads of another
// class, positions outside a collection, refused writes, the values the model
// refuses, and the members that create and relink processes.
#include "bundled_server_fixture.h"
#include "automation/lirvo_automation.h"
#include "automation/lirvo_server.h"
#include "automation/member_table.h"
#include "core/class_registry.h"
#include "core/class_tags.h"
#include "core/context.h"
#include "core/guid.h"
#include "core/lirvo_collection.h"
#include "core/owners.h"
#include "core/owning_cast.h"
#include "core/settings.h"
#include "core/value_checks.h"
#include "processes/combustion.h"
#include "processes/conversion.h"
#include "processes/energy_conversion.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "processes/vehicle.h"
#include "project/em_scenario.h"
#include "refdata/categories.h"
#include "refdata/emission_catalogue.h"
#include "refdata/gas_fuels.h"
#include "refdata/product_collection.h"
#include "refdata/solid_liquid_fuels.h"
#include "temp_folder.h"
#include "ui_framework/shell_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lirvo::automation {
namespace {

using shelltest::BundledProject;
using shelltest::TStartedShell;

const std::string kNullGUID = GUIDToString(NullGUID);
/// A process whose cost chain does not reach the refinery.
constexpr const char* kCreditedByRefinery = "Natural gas boiler";

/// What ends the status of every failed call of `member`: its own suffix or
/// " at " and its name.
std::string SuffixOfMember(std::string_view member) {
  const TMemberDescriptor& row = *FindMember(member);
  return row.Suffix.empty() ? " at " + row.Name : row.Suffix;
}

class TObjectMembersTest : public TBundledServerTest {
 protected:
  explicit TObjectMembersTest(const TGUID& user = SystemOwnerGUID) : TBundledServerTest(user) {}

  TProcessCollection& Processes() { return *ProjectProcesses(); }
  TProductCollection& Products() { return *ProjectProducts(); }
  /// The position of the first process of class T (ASSERTs that there is one).
  template <typename T>
  std::int32_t FirstProcess() {
    for (int i = 0; i < Processes().Count(); ++i)
      if (dynamic_cast<T*>(Processes().Process(i))) return i;
    ADD_FAILURE() << "no process of the class in the bundled project";
    return 0;
  }
  template <typename T>
  std::int32_t FirstProduct() {
    for (int i = 0; i < Products().Count(); ++i)
      if (dynamic_cast<T*>(Products().Object(i))) return i;
    ADD_FAILURE() << "no product of the class in the bundled project";
    return 0;
  }
  /// A new conversion made through the members; its position.
  std::int32_t NewConversion() {
    const TValue position = Value("CreateProcess", {std::int32_t{kTagTEUmwandlung}});
    EXPECT_EQ(LastError(), ge_OK);
    return std::get<std::int32_t>(position);
  }

};

TEST_F(TObjectMembersTest, ReadsOfAnotherClassAnswerThePresetWithoutCode) {
  const std::int32_t mixer = FirstProcess<TDispatcher>();
  const std::int32_t vehicle = FirstProcess<TVerkehrsmittel>();
  const std::int32_t conversion = FirstProcess<TUmwandlung>();
  const std::int32_t one = 1;
  struct TCase {
    const char* member;
    std::vector<TValue> args;
    TValue preset;
  };
  const TCase cases[] = {
      // Real-process members on a mixer.
      {"GetProcessPower", {mixer}, 0.0},
      {"GetProcessUtilization", {mixer}, 0.0},
      {"GetProcessLocationId", {mixer}, std::string()},
      {"GetProcessSNAP", {mixer}, std::string()},
      {"GetProcessInputProductName", {mixer}, std::string()},
      {"GetProcessAuxFactor", {mixer, std::int32_t{51}}, 0.0},
      {"GetProcessAuxProcess", {mixer, one}, kNullGUID},
      {"GetInvestCost", {mixer, std::int32_t{0}}, 0.0},
      {"GetFixCost", {mixer}, 0.0},
      {"GetNACEFixCost", {mixer}, std::string()},
      {"GetProcessYearlyProduction", {mixer}, 0.0},
      {"GetProcessResourceId", {mixer}, kNullGUID},
      // Conversion members on a vehicle.
      {"GetProcessPowerFrom", {vehicle}, 0.0},
      {"GetProcessUtilizationTo", {vehicle}, 0.0},
      // Vehicle members on a conversion.
      {"GetProcessTonnage", {conversion}, 0.0},
      {"GetProcessDrivingModes", {conversion}, std::int32_t{0}},
      {"GetProcessFuelGUID", {conversion, one}, std::string()},
      {"GetProcessFuelSourceGUID", {conversion, one}, std::string()},
      {"GetProcessFahrleistung", {conversion, std::int32_t{0}, one}, 0.0},
      {"GetProcessEFByDM", {conversion, std::int32_t{ei_CO2}, std::int32_t{0}, one}, 0.0},
      // Fuel members on a product that is no fuel.
      {"GetProductDensity", {FirstProduct<TGas>()}, 0.0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(Value(c.member, c.args), c.preset);
    EXPECT_EQ(LastError(), ge_OK);
    EXPECT_EQ(Status(), "");
  }
  // An entry of a list the process does not have (no construction
  // materials on a mixer, no co-products of a conversion on a vehicle) is
  // out of range, not a silent preset.
  const TCase missing[] = {
      {"GetProcessMaterialId", {mixer, std::int32_t{0}}, std::string()},
      {"GetCoupleFactor", {vehicle, std::int32_t{0}, std::int32_t{0}}, 0.0},
  };
  for (const TCase& c : missing) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(Value(c.member, c.args), c.preset);
    EXPECT_EQ(LastError(), ge_IndexOutOfRange);
    const std::string status = Status();
    EXPECT_NE(status.find("there is none"), std::string::npos) << status;
    EXPECT_TRUE(status.ends_with(SuffixOfMember(c.member))) << status;
  }
}

TEST_F(TObjectMembersTest, PositionsOutsideACollectionFailOrAnswerThePresetAndStatus) {
  const std::int32_t past = Processes().Count();
  const std::int32_t pastProduct = Products().Count();
  // Members without handler: the call fails with the index error.
  for (const char* member : {"GetProcessGUID", "GetProcessEngName", "GetProcessRegId", "GetProcessDataQuality",
                             "GetProcessCategoryGUID", "GetProcessLocationName", "GetProcessUnitGUID"}) {
    SCOPED_TRACE(member);
    const TOutcome outcome = Call(member, {past});
    ASSERT_TRUE(outcome.Fault);
    EXPECT_EQ(outcome.Fault->ErrorName, kErrorIndexOutOfRange);
    // The error reply's code and reason are there to read afterwards too.
    EXPECT_EQ(LastError(), ge_IndexOutOfRange);
    const std::string status = Status();
    EXPECT_NE(status.find("list index"), std::string::npos) << status;
    EXPECT_TRUE(status.ends_with(" at " + std::string(member))) << status;
  }
  for (const char* member : {"GetProductGUID", "GetProductRegId", "GetProductContent"}) {
    SCOPED_TRACE(member);
    std::vector<TValue> args{pastProduct};
    if (std::string_view(member) == "GetProductContent") args.emplace_back(std::int32_t{0});
    const TOutcome outcome = Call(member, args);
    ASSERT_TRUE(outcome.Fault);
    EXPECT_EQ(outcome.Fault->ErrorName, kErrorIndexOutOfRange);
  }
  // Members with handler: the preset, the status ending in the suffix, and
  // the code of a position out of range, whatever code the row's own
  // failures carry.
  struct TCase {
    const char* member;
    std::vector<TValue> args;
    TValue preset;
    const char* suffix;
    std::int32_t code;
  };
  const TCase cases[] = {
      {"GetProcessTime", {past}, std::int32_t{1899}, " at ProcessTime", ge_IndexOutOfRange},
      {"GetProcessName", {past}, std::string(), " at Get_ProcessName", ge_IndexOutOfRange},
      {"GetProcessPower", {past}, 0.0, " at ProcessPower", ge_IndexOutOfRange},
      {"SetProcessPower", {past, 1.0}, TValue{}, " at ProcessPower", ge_IndexOutOfRange},
      {"SetProcessLifetime", {std::int32_t{-1}, 20.0}, TValue{}, " at ProcessLifetime", ge_IndexOutOfRange},
      {"SetProcessTime", {std::int32_t{99999}, std::int32_t{2000}}, TValue{}, " at ProcessTime", ge_IndexOutOfRange},
      {"GetProcessProductId", {past}, kNullGUID, "@Get_ProcessProductId", ge_IndexOutOfRange},
      {"GetProcessMaterialId", {past, std::int32_t{0}}, std::string(), " @Get_ProcessMaterialId",
       ge_IndexOutOfRange},
      {"GetFixCost", {past}, 0.0, " at FixCost", ge_IndexOutOfRange},
      {"GetProcessFuelGUID", {past, std::int32_t{1}}, std::string(), " Get_ProcessFuel", ge_IndexOutOfRange},
      {"GetProductName", {pastProduct}, std::string(), " at Get_ProductName", ge_IndexOutOfRange},
      {"GetProductCost", {pastProduct}, 0.0, " at GetProductCost", ge_IndexOutOfRange},
      {"GetSourceGUID", {std::int32_t{999999}}, kNullGUID, " at SourceGUID", ge_IndexOutOfRange},
      {"GetSourceName", {std::int32_t{-1}}, std::string(), " at SourceName", ge_IndexOutOfRange},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(Value(c.member, c.args), c.preset);
    EXPECT_EQ(LastError(), c.code);
    const std::string status = Status();
    EXPECT_NE(status.find("list index"), std::string::npos) << status;
    EXPECT_TRUE(status.ends_with(c.suffix)) << status;
  }
}

TEST_F(TObjectMembersTest, CreatedProcessesAreAppendedAndMarkedChanged) {
  const std::int32_t count = Processes().Count();
  // The abstract vehicle class is no class a client may create: the code says so.
  EXPECT_EQ(Value("CreateProcess", {std::int32_t{21151}}), TValue{std::int32_t{-1}});
  EXPECT_EQ(LastError(), ge_WrongParameter);
  const std::string refusal = Status();
  EXPECT_NE(refusal.find("21151"), std::string::npos) << refusal;
  EXPECT_TRUE(refusal.ends_with(" at CreateProcess")) << refusal;
  EXPECT_EQ(Processes().Count(), count);

  Processes().SetModified(false);
  EXPECT_EQ(Value("CreateProcess", {std::int32_t{kTagTVerbrennung}}), TValue{count});
  EXPECT_EQ(LastError(), ge_OK);
  ASSERT_EQ(Processes().Count(), count + 1);
  const TProzess& created = *Processes().Process(count);
  EXPECT_EQ(created.RegID(), kTagTVerbrennung);
  EXPECT_NE(created.GetGUID(), NullGUID);
  EXPECT_EQ(created.ReviewStatus(), TReviewStatus::rsNotReviewed);
  EXPECT_EQ(created.ReviewerGUID(), GuestOwnerGUID);
  // Saved with the project, and the current user's to complete.
  EXPECT_TRUE(Processes().Modified());
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  EXPECT_EQ(created.OwnerGUID(), SystemOwnerGUID);
  EXPECT_EQ(Value("GetProcessIndex", {GUIDToString(created.GetGUID())}), TValue{count});
  Value("SetProcessName", {count, std::string("Neu")});
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_EQ(created.DomName(), "Neu");
  EXPECT_EQ(Value("GetProcessIndex", {std::string("Neu")}), TValue{count});
  EXPECT_EQ(Value("GetProcessIndex", {std::string("Gibt es nicht")}), TValue{std::int32_t{-1}});
}

TEST_F(TObjectMembersTest, ValuesTheModelRefusesAreReportedAndChangeNothing) {
  const std::int32_t p = NewConversion();
  auto& conversion = dynamic_cast<TUmwandlung&>(*Processes().Process(p));
  const std::int32_t mixer = FirstProcess<TDispatcher>();
  const std::string fuel = GUIDToString(Products().Object(FirstProduct<TFBrennstoff>())->GetGUID());
  Value("SetProcessUtilization", {p, 5000.0});
  ASSERT_EQ(LastError(), ge_OK);
  struct TCase {
    const char* member;
    std::vector<TValue> args;
    std::int32_t code;
    const char* statusHolds;
    const char* statusEnd;
  };
  const TCase cases[] = {
      // Values outside their ranges, texts that are no GUID or code, a
      // process that takes no such value: the client's mistakes.
      {"SetProcessUtilization", {p, 9000.0}, ge_WrongParameter, "8760", " at ProcessUtilization"},
      {"SetProcessDataQuality", {p, std::int32_t{5}}, ge_WrongParameter, "", " at ProcessDataQuality"},
      {"SetProcessDataQuality", {p, std::int32_t{-1}}, ge_WrongParameter, "", " at ProcessDataQuality"},
      {"SetProcessTechnologyStatus", {p, std::int32_t{4}}, ge_WrongParameter, "", " at ProcessTechnologyStatus"},
      {"SetProcessSourceGUID", {p, kNullGUID}, ge_WrongParameter, "", " at Set_ProcessSourceGUID"},
      {"SetProcessSourceGUID", {p, std::string("keine GUID")}, ge_WrongParameter, "", " at Set_ProcessSourceGUID"},
      {"SetProcessEta", {p, 0.0}, ge_WrongParameter, "", " at ProcessEta"},
      {"SetProcessTime", {p, std::int32_t{2051}}, ge_WrongParameter, "2051", " at ProcessTime"},
      {"SetProcessNACE", {p, std::string("x1")}, ge_WrongParameter, "", " at ProcessNACE"},
      {"SetProcessNACE", {p, std::string("300.1")}, ge_WrongParameter, "", " at ProcessNACE"},
      // A mixer takes no input product: its setter's refusal reaches the client.
      {"SetProcessInputProductGUID", {mixer, fuel}, ge_WrongParameter, "keeps no input product: it is a mixer",
       " at Set_ProcessInputProductGUID"},
      // Slots outside their ranges.
      {"SetProcessEF", {p, std::int32_t{46}, 1.0}, ge_IndexOutOfRange, "", " at ProcessEF"},
      {"SetInvestCost", {p, std::int32_t{5}, 1.0}, ge_IndexOutOfRange, "", " at InvestCost"},
      {"GetInvestCost", {p, std::int32_t{5}}, ge_IndexOutOfRange, "", " at InvestCost"},
      {"GetProcessConsumption", {p, std::int32_t{10}, std::int32_t{1}}, ge_IndexOutOfRange,
       "range error driving mode", " at Get_ProcessConsumption"},
      {"GetProcessAuxMaterial", {p, std::int32_t{0}}, ge_IndexOutOfRange, "", " at Get_ProcessAuxMaterial"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_FALSE(Call(c.member, c.args).Fault);
    EXPECT_EQ(LastError(), c.code);
    const std::string status = Status();
    EXPECT_NE(status.find(c.statusHolds), std::string::npos) << status;
    EXPECT_TRUE(status.ends_with(c.statusEnd)) << status;
  }
  EXPECT_EQ(conversion.Benutzung(), 5000.0);
  EXPECT_EQ(conversion.DataQuality(), TDataQuality::dqProvisional);
  EXPECT_EQ(conversion.GetTecStatus(), TTecStatus::tsStock);
  EXPECT_NE(conversion.GetSource(), nullptr);
  EXPECT_GT(conversion.Eta(), 0.0);
  // Writes that would change nothing are refused, never answered as done.
  const std::int32_t vehicle = FirstProcess<TVerkehrsmittel>();
  const int modes = dynamic_cast<TVerkehrsmittel&>(*Processes().Process(vehicle)).CountModes();
  Value("SetProcessDrivingModes", {vehicle, std::int32_t{0}});
  EXPECT_EQ(LastError(), ge_WrongParameter);
  EXPECT_TRUE(Status().ends_with(" at Set_ProcessDrivingModes"));
  EXPECT_EQ(Value("GetProcessDrivingModes", {vehicle}), TValue{modes});
  Value("SetProcessEmployees", {p, std::int32_t{empl_Invest}, 2.0});
  EXPECT_EQ(LastError(), ge_WrongParameter);
  EXPECT_TRUE(Status().ends_with(" at ProcessEmployees"));
  Value("SetProcessEmployees", {p, std::int32_t{empl_Direct}, 2.0});
  EXPECT_EQ(Value("GetProcessEmployees", {p, std::int32_t{empl_Direct}}), TValue{2.0});
}

// A plant fed by the coal blend, whose amounts a client sets to 0, has no
// flue gas for a NOx factor to come from: the member refuses the factor with
// the plant's reason, and the plant keeps its raw gas and its factor. With
// the amounts filled in again it takes the factor and reads it back.
TEST_F(TObjectMembersTest, AFactorOnAPlantWithoutFlueGasIsRefusedAndChangesNothing) {
  const std::int32_t p = FirstProcess<TVerbrennung>();
  const std::int32_t blend = FirstProcess<TFuelMixer>();
  auto& plant = dynamic_cast<TVerbrennung&>(*Processes().Process(p));
  plant.SetInputProcess(Processes().Process(blend));
  plant.Update();
  for (const std::int32_t input : {0, 1}) Value("SetProcessInputValue", {blend, input, 0.0});
  ASSERT_EQ(LastError(), ge_OK);
  plant.Update();  // as a balance or the plant's window brings it up to date
  const double raw = plant.UserRawGasValue(eiNOx);
  const TValue factor = Value("GetProcessEF", {p, std::int32_t{ei_NOx}});
  Processes().SetModified(false);
  Value("SetProcessEF", {p, std::int32_t{ei_NOx}, 100.0});
  EXPECT_EQ(LastError(), ge_WrongParameter);
  const std::string status = Status();
  EXPECT_NE(status.find("ergeben kein Abgas"), std::string::npos) << status;
  EXPECT_NE(status.find(plant.GetName()), std::string::npos) << status;
  EXPECT_EQ(plant.UserRawGasValue(eiNOx), raw);
  EXPECT_EQ(Value("GetProcessEF", {p, std::int32_t{ei_NOx}}), factor);
  EXPECT_FALSE(Processes().Modified());

  Value("SetProcessInputValue", {blend, std::int32_t{0}, 0.6});
  Value("SetProcessInputValue", {blend, std::int32_t{1}, 0.4});
  Value("SetProcessEF", {p, std::int32_t{ei_NOx}, 100.0});
  EXPECT_EQ(LastError(), ge_OK);
  const double read = std::get<double>(Value("GetProcessEF", {p, std::int32_t{ei_NOx}}));
  EXPECT_NEAR(read, 100, 1e-9);
}

TEST_F(TObjectMembersTest, ProcessesAreCompletedThroughTheSetters) {
  const std::int32_t p = NewConversion();
  auto& conversion = dynamic_cast<TUmwandlung&>(*Processes().Process(p));
  const std::int32_t supplier = FirstProcess<TUmwandlung>();
  const std::string supplierGUID = GUIDToString(Processes().Process(supplier)->GetGUID());

  const std::string fuel = GUIDToString(Products().Object(FirstProduct<TFBrennstoff>())->GetGUID());
  Value("SetProcessInputProductGUID", {p, fuel});
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_EQ(Value("GetProcessInputProductGUID", {p}), TValue{fuel});
  Value("SetProcessEta", {p, 0.4});
  EXPECT_EQ(Value("GetProcessInputValue", {p, std::int32_t{0}}), TValue{2.5});
  EXPECT_EQ(Value("GetProcessEta", {p}), TValue{0.4});
  Value("SetProcessInputProcessGUID", {p, supplierGUID});
  EXPECT_EQ(Value("GetProcessInputProcessGUID", {p}), TValue{supplierGUID});
  EXPECT_EQ(Value("GetProcessInputProcess", {p, std::int32_t{0}}), TValue{supplierGUID});
  // Auxiliary product 1 is number 51 of the one range.
  Value("SetProcessAuxMaterial", {p, std::int32_t{1}, supplierGUID});
  Value("SetProcessAuxMaterialDemand", {p, std::int32_t{1}, 0.125});
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_EQ(Value("GetProcessAuxFactor", {p, std::int32_t{51}}), TValue{0.125});
  EXPECT_EQ(Value("GetProcessAuxProcess", {p, std::int32_t{51}}), TValue{supplierGUID});
  EXPECT_EQ(Value("GetProcessAuxMaterial", {p, std::int32_t{1}}), TValue{supplierGUID});
  EXPECT_EQ(Value("GetProcessAuxFactor", {p, std::int32_t{101}}), TValue{0.0});
  EXPECT_EQ(LastError(), ge_IndexOutOfRange);
  EXPECT_TRUE(Status().ends_with("101 outside 1..100 at GetProcessAuxFactor"));
  // Construction materials: added with a change notice, so a save keeps them.
  Processes().SetModified(false);
  Value("AddProcessMaterial", {p, supplierGUID, 3.0});
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_TRUE(Processes().Modified());
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  EXPECT_EQ(Value("GetProcessMaterialId", {p, std::int32_t{0}}), TValue{supplierGUID});
  EXPECT_EQ(Value("GetProcessMaterialUse", {p, std::int32_t{0}}), TValue{3.0});
  EXPECT_EQ(Value("GetProcessMaterialId", {p, std::int32_t{1}}), TValue{std::string()});
  EXPECT_EQ(LastError(), ge_IndexOutOfRange);
  Status();
  Value("DeleteProcessMaterials", {p});
  EXPECT_EQ(conversion.CountMaterial(), 0);
  // Descriptive data.
  Value("SetProcessDataQuality", {p, std::int32_t{4}});
  EXPECT_EQ(Value("GetProcessDataQuality", {p}), TValue{std::int32_t{4}});
  Value("SetProcessTechnologyStatus", {p, std::int32_t{0}});
  EXPECT_EQ(Value("GetProcessTime", {p}), TValue{std::int32_t{2000}});
  Value("SetProcessNACE", {p, std::string(" 35.11 ")});
  EXPECT_TRUE(std::get<std::string>(Value("GetProcessNACE", {p})).starts_with("35.11"));
  Value("SetNACEInvestCost", {p, std::int32_t{2}, std::string("41.2")});
  EXPECT_EQ(Value("GetNACEInvestCost", {p, std::int32_t{2}}), TValue{std::string("41.2")});
  Value("SetProcessCommentDom", {p, std::string("Kommentar")});
  EXPECT_EQ(Value("GetProcessCommentDom", {p}), TValue{std::string("Kommentar")});
  EXPECT_EQ(Value("GetProcessOutput", {p, std::int32_t{0}}), Value("GetProcessProductId", {p}));
  EXPECT_EQ(Value("GetProcessCoupleRatio", {p, std::int32_t{0}}), TValue{1.0});
  EXPECT_EQ(LastError(), ge_OK);
  // A single answers as the nearest 4-byte number.
  Value("SetFixCost", {p, 0.1});
  const double cost = std::get<double>(Value("GetProcessCostNoInput", {p}));
  EXPECT_EQ(cost, static_cast<double>(static_cast<float>(cost)));
}

TEST_F(TObjectMembersTest, ProductMembersReadAndChangeFuels) {
  const std::int32_t solid = FirstProduct<TFBrennstoff>();
  const std::int32_t gas = FirstProduct<TGas>();
  const auto& gasProduct = dynamic_cast<const TGas&>(*Products().Object(gas));
  // A content the fuel does not have: 0, and the code says why.
  EXPECT_EQ(Value("GetProductContent", {solid, std::int32_t{9}}), TValue{0.0});
  EXPECT_EQ(LastError(), ge_IndexOutOfRange);
  EXPECT_TRUE(Status().ends_with(" at GetProductContent"));
  EXPECT_EQ(Value("GetProductContent", {gas, std::int32_t{9}}), TValue{gasProduct.GetGasContent(TContentGas::gcC4H8)});
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_EQ(Value("GetProductContent", {gas, std::int32_t{14}}), TValue{0.0});
  EXPECT_EQ(LastError(), ge_IndexOutOfRange);
  Status();
  // A gas has no density to set: refused, not answered as done.
  Value("SetProductDensity", {gas, 7.0});
  EXPECT_EQ(LastError(), ge_WrongParameter);
  EXPECT_FALSE(Status().empty());
  EXPECT_EQ(Value("GetProductDensity", {gas}), TValue{0.0});
  Value("SetProductDensity", {solid, 0.85});
  EXPECT_EQ(Value("GetProductDensity", {solid}), TValue{0.85});
  Value("SetProductBiogenShare", {solid, 0.5});
  EXPECT_EQ(Value("GetProductBiogenShare", {solid}), TValue{0.5});
  // The setter refuses a share above 1: the call fails.
  EXPECT_TRUE(Call("SetProductBiogenShare", {solid, 1.5}).Fault || LastError() == ge_WrongParameter);
  EXPECT_EQ(Value("GetProductBiogenShare", {solid}), TValue{0.5});
  Value("SetProductCost", {solid, 12.0});
  EXPECT_EQ(Value("GetProductCost", {solid}), TValue{12.0});
  const std::string guid = std::get<std::string>(Value("GetProductGUID", {solid}));
  EXPECT_EQ(Value("GetProductIndex", {guid}), TValue{solid});
  // Categories, sources, references.
  const std::int32_t categories = std::get<std::int32_t>(Value("GetCountCategories"));
  ASSERT_GT(categories, 0);
  const TLirvoCollection& categoryList = *Q6().ProjectCollections.Get(TCollectionSlot::Categories);
  bool sawProcessCategory = false;
  for (std::int32_t c = 0; c < categories; ++c) {
    const auto* category = dynamic_cast<const TCategory*>(categoryList.Object(c));
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(Value("GetCategoryType", {c}), TValue{static_cast<std::int32_t>(category->GeneralOC())});
    if (category->IsProcessCategory()) {
      EXPECT_EQ(Value("GetCategoryType", {c}), TValue{std::int32_t{1}});
      sawProcessCategory = true;
    }
  }
  EXPECT_TRUE(sawProcessCategory);
  EXPECT_GT(std::get<std::int32_t>(Value("GetCountSources")), 0);
  EXPECT_NE(Value("GetSourceGUID", {std::int32_t{0}}), TValue{kNullGUID});
  const std::int32_t projects = std::get<std::int32_t>(Value("GetCountProjects"));
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_EQ(Value("GetProjectName", {projects}), TValue{std::string()});
  EXPECT_EQ(LastError(), ge_IndexOutOfRange);
  EXPECT_EQ(Value("GetProjectGUID", {std::int32_t{-1}}), TValue{kNullGUID});
  EXPECT_EQ(LastError(), ge_IndexOutOfRange);
  EXPECT_FALSE(Status().empty());
}

TEST_F(TObjectMembersTest, CoProductsAndVehiclesAreReadAndChanged) {
  const std::int32_t p = NewConversion();
  auto& conversion = dynamic_cast<TUmwandlung&>(*Processes().Process(p));
  TProzess& substituted = *Processes().Process(FirstProcess<TDispatcher>());
  const std::string coProduct = GUIDToString(Products().Object(FirstProduct<TFBrennstoff>())->GetGUID());
  conversion.SetCreditProduct(0, Products().Object(FirstProduct<TFBrennstoff>()));
  conversion.SetCreditValue(0, 0.3);
  conversion.SetCreditProcess(0, &substituted);
  EXPECT_EQ(Value("GetProcessOutput", {p, std::int32_t{1}}), TValue{coProduct});
  EXPECT_EQ(Value("GetProcessCoupleRatio", {p, std::int32_t{1}}), TValue{0.3});
  // Without credits, a co-product that stands in for another process counts nothing.
  EXPECT_EQ(Value("GetCoupleFactor", {p, std::int32_t{0}, std::int32_t{0}}), TValue{0.3});
  EXPECT_EQ(Value("GetCoupleFactor", {p, std::int32_t{0}, std::int32_t{1}}), TValue{0.0});
  EXPECT_EQ(LastError(), ge_OK);
  // One past the co-products: the preset, and the code that says why.
  struct TPast {
    const char* member;
    std::vector<TValue> args;
    TValue preset;
  };
  const TPast pastCoProducts[] = {
      {"GetProcessOutput", {p, std::int32_t{2}}, kNullGUID},
      {"GetProcessCoupleRatio", {p, std::int32_t{2}}, 0.0},
      {"GetCoupleFactor", {p, std::int32_t{1}, std::int32_t{0}}, 0.0},
  };
  for (const TPast& c : pastCoProducts) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(Value(c.member, c.args), c.preset);
    EXPECT_EQ(LastError(), ge_IndexOutOfRange);
    EXPECT_TRUE(Status().ends_with(SuffixOfMember(c.member)));
  }

  const std::int32_t v = FirstProcess<TVerkehrsmittel>();
  auto& vehicle = dynamic_cast<TVerkehrsmittel&>(*Processes().Process(v));
  Value("SetProcessConsumption", {v, std::int32_t{1}, std::int32_t{1}, 2.5});
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_EQ(Value("GetProcessConsumption", {v, std::int32_t{1}, std::int32_t{1}}), TValue{2.5});
  // Index 0 is the mileage-weighted mean, which the vehicle keeps itself.
  Value("SetProcessConsumption", {v, std::int32_t{0}, std::int32_t{1}, 9.0});
  EXPECT_EQ(LastError(), ge_IndexOutOfRange);
  EXPECT_TRUE(Status().ends_with(" at Set_ProcessConsumption"));
  Value("SetProcessTonnage", {v, 12.0});
  EXPECT_EQ(Value("GetProcessTonnage", {v}), TValue{12.0});
  Value("SetProcessTonnage", {v, 0.0});
  EXPECT_EQ(LastError(), ge_WrongParameter);
  EXPECT_EQ(vehicle.GetBeladung(), 12.0);
  // An empty text removes fuel 2; a GUID sets it.
  Value("SetProcessFuelGUID", {v, std::int32_t{2}, coProduct});
  EXPECT_EQ(Value("GetProcessFuelGUID", {v, std::int32_t{2}}), TValue{coProduct});
  Value("SetProcessFuelGUID", {v, std::int32_t{2}, std::string()});
  EXPECT_EQ(vehicle.GetFuel(2), nullptr);
  EXPECT_EQ(Value("GetProcessFuelGUID", {v, std::int32_t{2}}), TValue{kNullGUID});
  const std::string supplier = GUIDToString(substituted.GetGUID());
  Value("SetProcessFuelSourceGUID", {v, std::int32_t{1}, supplier});
  EXPECT_EQ(Value("GetProcessFuelSourceGUID", {v, std::int32_t{1}}), TValue{supplier});
  EXPECT_EQ(Value("GetProcessInputProcess", {v, std::int32_t{1}}), TValue{supplier});
  EXPECT_EQ(LastError(), ge_OK);
}

/// The same on a project whose data belong to nobody the user is.
class TStrangerObjectMembersTest : public TObjectMembersTest {
 protected:
  TStrangerObjectMembersTest() : TObjectMembersTest(TGUID{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}}) {}
};

TEST_F(TStrangerObjectMembersTest, WritesToOthersProcessesAndProductsAreRefused) {
  const std::int32_t p = FirstProcess<TUmwandlung>();
  const auto& process = dynamic_cast<const TUmwandlung&>(*Processes().Process(p));
  const std::int32_t fuel = FirstProduct<TFBrennstoff>();
  const std::string other = GUIDToString(Processes().Process(FirstProcess<TDispatcher>())->GetGUID());
  const std::string name = process.GetName();
  const double hours = process.Benutzung();
  const double fixed = process.FixKosten();
  const int materials = process.CountMaterial();
  const TGUID input = process.GetInputProcess() ? process.GetInputProcess()->GetGUID() : NullGUID;
  Processes().SetModified(false);
  struct TCase {
    const char* member;
    std::vector<TValue> args;
  };
  const TCase processCases[] = {
      {"SetProcessName", {p, std::string("Fremd")}},
      {"SetProcessUtilization", {p, 1000.0}},
      {"SetFixCost", {p, 99.0}},
      {"SetProcessEF", {p, std::int32_t{ei_CO2}, 99.0}},
      {"SetProcessEta", {p, 0.9}},
      {"SetProcessDataQuality", {p, std::int32_t{9}}},
      {"SetProcessInputProcessGUID", {p, other}},
      {"AddProcessMaterial", {p, other, 1.0}},
      {"DeleteProcessMaterials", {p}},
      {"SetProcessSourceGUID", {p, kNullGUID}},
  };
  for (const TCase& c : processCases) {
    SCOPED_TRACE(c.member);
    EXPECT_FALSE(Call(c.member, c.args).Fault);
    EXPECT_EQ(LastError(), ge_CannotEdit);
    const std::string status = Status();
    EXPECT_TRUE(status.starts_with("Cannot edit data, User = ")) << status;
    EXPECT_TRUE(status.ends_with(" Process = " + name + SuffixOfMember(c.member))) << status;
  }
  EXPECT_EQ(process.GetName(), name);
  EXPECT_EQ(process.Benutzung(), hours);
  EXPECT_EQ(process.FixKosten(), fixed);
  EXPECT_EQ(process.CountMaterial(), materials);
  EXPECT_EQ(process.GetInputProcess() ? process.GetInputProcess()->GetGUID() : NullGUID, input);
  EXPECT_FALSE(Processes().Modified());

  const auto& product = dynamic_cast<const TFBrennstoff&>(*Products().Object(fuel));
  const double price = product.VarKosten();
  for (const TCase& c : {TCase{"SetProductCost", {fuel, price + 1}}, TCase{"SetProductName", {fuel, std::string("X")}},
                         TCase{"SetProductDensity", {fuel, 0.1}}}) {
    SCOPED_TRACE(c.member);
    EXPECT_FALSE(Call(c.member, c.args).Fault);
    EXPECT_EQ(LastError(), ge_CannotEdit);
    EXPECT_TRUE(Status().ends_with(" Product = " + product.GetName() + SuffixOfMember(c.member)));
  }
  EXPECT_EQ(product.VarKosten(), price);
  // The maker may change everything.
  Q6().MakerMode = true;
  Value("SetFixCost", {p, 99.0});
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_EQ(process.FixKosten(), 99.0);
  Q6().MakerMode = false;
}

// The members answer what the model uses, as the process's window shows it,
// on the basis each names. By hand from the bundled data:
// - "Natural gas CHP unit" makes heat as its main output, 198 TJ a year, and
//   180 TJ of electricity: 180 / 198 = 0.909091 TJ per TJ of heat, which its
//   plant data decide (the link holds no amount); the co-product names no
//   credited process, so NoCredit changes nothing;
// - the refinery's heavy fuel oil is entered: 0.25 TJ per TJ of diesel;
// - the diesel freight train costs 5.835 EUR per train km without its inputs
//   (to four figures) and carries 1 000 t: 0.005835 EUR per t km;
// - "SCR denitrification" works its year from 300 to 3 000 MW, as its window
//   shows.
TEST_F(TObjectMembersTest, MembersAnswerTheAmountsTheModelUses) {
  const auto at = [this](const char* name) {
    const TLirvoRootObject* found = Processes().GetLirvoObjectByName(name);
    for (std::int32_t i = 0; i < Processes().Count(); ++i)
      if (found && Processes().Process(i) == found) return i;
    ADD_FAILURE() << "no process " << name << " in the bundled project";
    return std::int32_t{0};
  };
  struct TCase {
    const char* Process;
    const char* Member;
    std::vector<TValue> Args;  // after the process
    double Expected;
    double Tolerance;
  };
  const TCase cases[] = {
      {"Natural gas CHP unit", "GetProcessCoupleRatio", {std::int32_t{1}}, 180.0 / 198.0, 1e-9},
      {"Natural gas CHP unit", "GetCoupleFactor", {std::int32_t{0}, std::int32_t{0}}, 180.0 / 198.0, 1e-9},
      {"Natural gas CHP unit", "GetCoupleFactor", {std::int32_t{0}, std::int32_t{1}}, 180.0 / 198.0, 1e-9},
      {"Refinery", "GetProcessCoupleRatio", {std::int32_t{1}}, 0.25, 0},
      {"Refinery", "GetCoupleFactor", {std::int32_t{0}, std::int32_t{0}}, 0.25, 0},
      {"Diesel freight train", "GetProcessCostNoInput", {}, 0.005835, 5e-7},
      {"SCR denitrification", "GetProcessPowerFrom", {}, 300, 0},
      {"SCR denitrification", "GetProcessPowerTo", {}, 3000, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Process) + " " + c.Member);
    std::vector<TValue> args{at(c.Process)};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TValue read = Value(c.Member, args);
    EXPECT_EQ(LastError(), ge_OK);
    ASSERT_TRUE(std::holds_alternative<double>(read));
    EXPECT_NEAR(std::get<double>(read), c.Expected, c.Tolerance);
  }
  // Per unit of output, a vehicle's cost without its inputs stays below its whole cost.
  for (std::int32_t i = 0; i < Processes().Count(); ++i)
    if (dynamic_cast<const TVerkehrsmittel*>(Processes().Process(i))) {
      SCOPED_TRACE(Processes().Process(i)->GetName());
      // The member answers a 4-byte number: a cost all of its own may round above.
      EXPECT_LE(std::get<double>(Value("GetProcessCostNoInput", {i})),
                std::get<double>(Value("GetProcessOutputCost", {i})) * (1 + 1e-6));
    }
}

// A treatment's capacity range set over automation is the range it is worked
// from: "SCR denitrification" (300 to 3 000 MW) set to 100 to 500 MW answers
// 100 and 500, and its window's fields (the technology's range) read the same.
TEST_F(TObjectMembersTest, ATreatmentsCapacityRangeSetIsTheRangeReadBack) {
  auto& scr = dynamic_cast<TFilter&>(*Processes().GetLirvoObjectByName("SCR denitrification"));
  std::int32_t i = 0;
  while (Processes().Process(i) != &scr) ++i;
  Value("SetProcessPowerFrom", {i, 100.0});
  EXPECT_EQ(LastError(), ge_OK);
  Value("SetProcessPowerTo", {i, 500.0});
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_EQ(std::get<double>(Value("GetProcessPowerFrom", {i})), 100.0);
  EXPECT_EQ(std::get<double>(Value("GetProcessPowerTo", {i})), 500.0);
  EXPECT_EQ(scr.CapacityFrom(), 100.0);
  EXPECT_EQ(scr.CapacityTo(), 500.0);
}

// The refinery makes 0.25 TJ of heavy fuel oil per TJ of diesel. Its cost
// record allocates nothing, whatever rule shares its burdens in the balance:
// a co-product with a credited process is credited at that process's cost.
// Diesel costs 8 907.11 € per TJ while the oil is credited to no process;
// credited to the gas boiler (12 959.8 € per TJ of heat) it costs
// 8 907.11 − 0.25 × 12 959.8 = 5 667.15 € per TJ under every rule.
TEST_F(TObjectMembersTest, ACoProductWithACreditedProcessIsCreditedInTheCostUnderEveryRule) {
  auto& refinery = dynamic_cast<TUmwandlung&>(*Processes().GetLirvoObjectByName("Refinery"));
  auto& credited = dynamic_cast<TProzess&>(*Processes().GetLirvoObjectByName(kCreditedByRefinery));
  const auto index = [this](const TProzess& process) {
    std::int32_t i = 0;
    while (Processes().Process(i) != &process) ++i;
    return i;
  };
  const auto cost = [&](const TProzess& process) {
    const TValue read = Value("GetProcessOutputCost", {index(process)});
    EXPECT_EQ(LastError(), ge_OK);
    return std::get<double>(read);
  };
  ASSERT_EQ(refinery.GetAllocation(), TAllocation::allocEnergy);
  const double plain = cost(refinery);
  EXPECT_NEAR(plain, 8907.11, 0.005);
  refinery.SetCreditProcess(0, &credited);
  const double costOfBoiler = cost(credited);
  EXPECT_NEAR(costOfBoiler, 12959.8, 0.05);
  for (const TAllocation rule :
       {TAllocation::allocEnergy, TAllocation::allocMass, TAllocation::allocNone, TAllocation::allocCredit}) {
    SCOPED_TRACE(static_cast<int>(rule));
    refinery.SetAllocation(rule);
    ASSERT_EQ(refinery.GetAllocation(), rule);
    EXPECT_NEAR(cost(refinery), plain - 0.25 * costOfBoiler, 1e-9 * plain);
    EXPECT_NEAR(cost(refinery), 5667.15, 0.005);
  }
  // Credited to no process, the oil is credited nowhere.
  refinery.SetCreditProcess(0, nullptr);
  EXPECT_NEAR(cost(refinery), plain, 1e-9 * plain);
}

TEST_F(TObjectMembersTest, TheInputOfARecoveringConversionIsAskedInMassPerUnitOfOutput) {
  const std::int32_t p = NewConversion();
  auto& conversion = dynamic_cast<TEUmwandlung&>(*Processes().Process(p));
  auto& coal = dynamic_cast<TFBrennstoff&>(*Products().Object(FirstProduct<TFBrennstoff>()));
  conversion.SetErzeugnis(&coal);
  Value("SetProcessEta", {p, 0.4});
  ASSERT_EQ(LastError(), ge_OK);
  EXPECT_EQ(Value("GetProcessInputValue", {p, std::int32_t{0}}), TValue{2.5});
  // Recovered, the push sends the fuel's mass per unit of energy made, over η:
  // the member answers what the input is asked for, not 1 / η.
  conversion.SetVerwertung(true);
  const double kgPerTJ = coal.GetSpecWeight();
  ASSERT_GT(kgPerTJ, 1);
  const TValue read = Value("GetProcessInputValue", {p, std::int32_t{0}});
  ASSERT_EQ(LastError(), ge_OK);
  EXPECT_NEAR(std::get<double>(read), kgPerTJ / 0.4, 1e-9 * kgPerTJ);
}

// What the members answer of a process's main input is what its push sends,
// in the process's own input unit. The bundled power grid loses 5 % on the
// way: 1.05 units per unit delivered; the gas pipeline 0.1 %: 1.001. The
// bundled steel works states its efficiency as 1 / 0.65 kg of steel per kg of
// coal: 0.65 kg of coal per kg of steel, though its push asks the mine for
// TJ (0.65 kg × 26.848 MJ/kg = 1.745E-5 TJ). The steel works (600 t/h ×
// 8 000 h) with its coal carried 100 km by the diesel
// freight train pays 3.12E6 t × 100 km × 0.00806182 €/t km = 2.515E6 €/a,
// 0.000524 €/kg of its 4.8E9 kg: its product cost goes 0.33202 → 0.33255.
TEST_F(TObjectMembersTest, TheMainInputIsAnsweredAsThePushSendsIt) {
  const auto index = [this](const char* name) {
    return std::get<std::int32_t>(Value("GetProcessIndex", {std::string(name)}));
  };
  const std::int32_t steel = index("Integrated steel works");
  auto& works = dynamic_cast<TRealProzess&>(*Processes().Process(steel));
  works.SetInputTransportSystem(Processes().Process(index("Diesel freight train")));
  Value("SetProcessInputTransportLength", {steel, 100.0});
  ASSERT_EQ(LastError(), ge_OK);
  struct TCase {
    const char* process;
    const char* member;
    std::vector<TValue> more;
    double expected, tolerance;
  };
  const TCase cases[] = {
      {"Power grid", "GetProcessInputValue", {std::int32_t{0}}, 1.05, 1e-12},
      {"Natural gas pipeline", "GetProcessInputValue", {std::int32_t{0}}, 1.001, 1e-12},
      {"Integrated steel works", "GetProcessInputValue", {std::int32_t{0}}, 0.65, 1e-12},
      {"Integrated steel works", "GetProcessOutputCost", {}, 0.33255, 5e-6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.process) + " " + c.member);
    std::vector<TValue> args{index(c.process)};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const TValue read = Value(c.member, args);
    ASSERT_EQ(LastError(), ge_OK) << Status();
    EXPECT_NEAR(std::get<double>(read), c.expected, c.tolerance);
  }
}

}  // namespace
}  // namespace lirvo::automation

// ---- Numbers the model cannot go on with ----

namespace lirvo::automation {
namespace {

class TRefusedNumbersTest : public TObjectMembersTest {
 protected:
  void SetUp() override {
    Q6().MakerMode = true;
    TObjectMembersTest::SetUp();
  }
};

/// Equal, or both not a number.
bool Same(const TValue& a, const TValue& b) {
  const auto* x = std::get_if<double>(&a);
  const auto* y = std::get_if<double>(&b);
  if (x && y && std::isnan(*x) && std::isnan(*y)) return true;
  return a == b;
}

TEST_F(TRefusedNumbersTest, EveryNumericSetterRefusesWhatIsNoQuantityAndChangesNothing) {
  const std::int32_t p = NewConversion();
  const std::int32_t supplier = FirstProcess<TUmwandlung>();
  const std::string supplierGUID = GUIDToString(Processes().Process(supplier)->GetGUID());
  Value("SetProcessAuxMaterial", {p, std::int32_t{1}, supplierGUID});
  Value("SetProcessAuxMaterialDemand", {p, std::int32_t{1}, 0.5});
  const std::int32_t vehicle = FirstProcess<TVerkehrsmittel>();
  std::int32_t mixer = -1;
  for (int i = 0; i < Processes().Count() && mixer < 0; ++i)
    if (auto* m = dynamic_cast<TDispatcher*>(Processes().Process(i)); m && m->AnzahlEingaenge() > 0) mixer = i;
  ASSERT_GE(mixer, 0) << "no mixer with inputs in the bundled project";
  std::int32_t withInput = -1;
  for (int i = 0; i < Processes().Count() && withInput < 0; ++i)
    if (auto* real = dynamic_cast<TRealProzess*>(Processes().Process(i)); real && real->InputLink()) withInput = i;
  ASSERT_GE(withInput, 0);
  const std::int32_t fuel = FirstProduct<TFBrennstoff>();
  ASSERT_EQ(LastError(), ge_OK);
  const std::int32_t zero = 0;
  const std::int32_t one = 1;
  const std::int32_t co2 = ei_CO2;
  const std::int32_t methane = ei_CH4;
  struct TCase {
    const char* setter;
    std::vector<TValue> keys;  // the arguments before the value
    const char* getter;
    std::vector<TValue> getterKeys;
  };
  const TCase cases[] = {
      {"SetProcessPower", {p}, "GetProcessPower", {p}},
      {"SetProcessPowerFrom", {p}, "GetProcessPowerFrom", {p}},
      {"SetProcessPowerTo", {p}, "GetProcessPowerTo", {p}},
      {"SetProcessUtilization", {p}, "GetProcessUtilization", {p}},
      {"SetProcessUtilizationFrom", {p}, "GetProcessUtilizationFrom", {p}},
      {"SetProcessUtilizationTo", {p}, "GetProcessUtilizationTo", {p}},
      {"SetProcessEta", {p}, "GetProcessEta", {p}},
      {"SetProcessLifetime", {p}, "GetProcessLifetime", {p}},
      {"SetProcessArea", {p}, "GetProcessArea", {p}},
      {"SetFixCost", {p}, "GetFixCost", {p}},
      {"SetVariableCost", {p}, "GetVariableCost", {p}},
      {"SetInvestCost", {p, std::int32_t{2}}, "GetInvestCost", {p, std::int32_t{2}}},
      {"SetProcessEmployees", {p, std::int32_t{empl_Direct}}, "GetProcessEmployees", {p, std::int32_t{empl_Direct}}},
      {"SetProcessEF", {p, methane}, "GetProcessEF", {p, methane}},
      {"SetProcessEF", {p, co2}, "GetProcessEF", {p, co2}},
      {"SetProcessAuxMaterialDemand", {p, one}, "GetProcessAuxMaterialDemand", {p, one}},
      {"SetProcessInputTransportLength", {withInput}, "GetProcessInputTransportLength", {withInput}},
      {"SetProcessInputValue", {mixer, zero}, "GetProcessInputValue", {mixer, zero}},
      {"SetProcessEFByDM", {vehicle, methane, one, one}, "GetProcessEFByDM", {vehicle, methane, one, one}},
      {"SetProcessConsumption", {vehicle, one, one}, "GetProcessConsumption", {vehicle, one, one}},
      {"SetProcessFahrleistung", {vehicle, one, one}, "GetProcessFahrleistung", {vehicle, one, one}},
      {"SetProcessTonnage", {vehicle}, "GetProcessTonnage", {vehicle}},
      {"SetProductCost", {fuel}, "GetProductCost", {fuel}},
      {"SetProductDensity", {fuel}, "GetProductDensity", {fuel}},
      {"SetProductBiogenShare", {fuel}, "GetProductBiogenShare", {fuel}},
  };
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, 1e19, -1e19, 1e308, -1e308};
  for (const TCase& c : cases) {
    for (const double value : bad) {
      // An area per capacity may be larger than any quantity (a tiny
      // capacity makes it so), up to kMaxPerCapacity.
      if (std::string_view(c.setter) == "SetProcessArea" && std::isfinite(value) && std::abs(value) <= kMaxPerCapacity)
        continue;
      SCOPED_TRACE(std::string(c.setter) + " " + std::to_string(value));
      const TValue before = Value(c.getter, c.getterKeys);
      std::vector<TValue> args = c.keys;
      args.emplace_back(value);
      EXPECT_FALSE(Call(c.setter, args).Fault);
      EXPECT_EQ(LastError(), ge_WrongParameter);
      EXPECT_FALSE(Status().empty());
      EXPECT_TRUE(Same(Value(c.getter, c.getterKeys), before));
    }
  }
  // Construction materials: none is added.
  const int materials = dynamic_cast<TRealProzess&>(*Processes().Process(p)).CountMaterial();
  for (const double value : bad) {
    Value("AddProcessMaterial", {p, supplierGUID, value});
    EXPECT_EQ(LastError(), ge_WrongParameter);
  }
  EXPECT_EQ(dynamic_cast<TRealProzess&>(*Processes().Process(p)).CountMaterial(), materials);
  // A share outside 0..1 is the client's mistake too.
  const TValue share = Value("GetProductBiogenShare", {fuel});
  Value("SetProductBiogenShare", {fuel, -1.0});
  EXPECT_EQ(LastError(), ge_WrongParameter);
  EXPECT_EQ(Value("GetProductBiogenShare", {fuel}), share);
  // The largest values still go in.
  Value("SetFixCost", {p, kMaxQuantity});
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_EQ(Value("GetFixCost", {p}), TValue{kMaxQuantity});
  Value("SetProcessArea", {p, kMaxPerCapacity});
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_EQ(Value("GetProcessArea", {p}), TValue{kMaxPerCapacity});
}

TEST_F(TRefusedNumbersTest, EnergySystemPlantsAndDemandsRefuseWhatEveryBalanceWouldRefuse) {
  Value("SetActScenario", {std::get<std::int32_t>(Value("GetScenarioIndex", {std::string("Regionales Stromsystem")}))});
  ASSERT_EQ(LastError(), ge_OK);
  const std::int32_t opt = 1;
  const std::int32_t plants = std::get<std::int32_t>(Value("GetCountPP", {opt}));
  ASSERT_GE(plants, 1);
  const std::int32_t first = 1;
  const std::int32_t past = plants + 1;
  const TValue count = Value("GetPPCount", {opt, first});
  const TValue hours = Value("GetPPHours", {opt, first});
  const TValue demand = Value("GetDemandElTJ", {opt});
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct TCase {
    const char* member;
    std::vector<TValue> args;
  };
  const TCase cases[] = {
      {"SetPPCount", {opt, first, std::int32_t{-5}}},
      {"SetPPCount", {opt, first, std::int32_t{2147483647}}},
      {"SetPPCount", {opt, past, std::int32_t{3}}},
      {"SetPPHours", {opt, past, 4000.0}},
      {"SetPPHours", {opt, first, std::numeric_limits<double>::quiet_NaN()}},
      {"SetPPHours", {opt, first, kInf}},
      {"SetDemandElTJ", {opt, -1.0}},
      {"SetDemandElMW", {opt, std::numeric_limits<double>::quiet_NaN()}},
      {"SetDemandThTJ", {opt, 1e19}},
      {"SetDemandThMW", {opt, -kInf}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(std::string(c.member) + " case " + std::to_string(i));
    EXPECT_FALSE(Call(c.member, c.args).Fault);
    EXPECT_EQ(LastError(), ge_WrongParameter);
    EXPECT_FALSE(Status().empty());
  }
  EXPECT_EQ(Value("GetCountPP", {opt}), TValue{plants});
  EXPECT_EQ(Value("GetPPCount", {opt, first}), count);
  EXPECT_EQ(Value("GetPPHours", {opt, first}), hours);
  EXPECT_EQ(Value("GetDemandElTJ", {opt}), demand);
  EXPECT_EQ(Value("Recalc"), TValue{true});
  EXPECT_EQ(LastError(), ge_OK);
  // The most units a slot counts are taken (whether the option's energy
  // balance then closes is the balance's check), and the plants go back.
  Value("SetPPCount", {opt, first, std::int32_t{kMaxPlantUnits}});
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_EQ(Value("GetPPCount", {opt, first}), TValue{std::int32_t{kMaxPlantUnits}});
  Value("SetPPCount", {opt, first, std::get<std::int32_t>(count)});
  EXPECT_EQ(Value("Recalc"), TValue{true});
  EXPECT_EQ(LastError(), ge_OK) << Status();
}

TEST_F(TRefusedNumbersTest, AProcessPastWhatTheFileHoldsIsRefusedNamingTheLimit) {
  // Fill the collection up to the last object its file holds.
  TProcessCollection& processes = Processes();
  while (processes.Count() < kMaxCollectionObjects) {
    auto process = CreateObjectAs<TProzess>(kTagTEUmwandlung);
    process->FinishCreation();
    processes.AddObject(std::move(process));
  }
  const TValue position = Value("CreateProcess", {std::int32_t{kTagTEUmwandlung}});
  EXPECT_EQ(position, TValue{std::int32_t{-1}});
  EXPECT_EQ(LastError(), ge_WrongParameter);
  EXPECT_NE(Status().find("32767"), std::string::npos);
  EXPECT_EQ(processes.Count(), kMaxCollectionObjects);
}

}  // namespace
}  // namespace lirvo::automation
