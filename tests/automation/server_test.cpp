// The server's members called in-process on the bundled project: the codes
// and status of the call frame, the current scenario held by GUID, the edit
// right of writes, and the calculation state the members leave behind.
#include "automation/lirvo_automation.h"
#include "automation/lirvo_server.h"
#include "automation/member_table.h"
#include "automation/session_state.h"
#include "core/context.h"
#include "core/guid.h"
#include "core/owners.h"
#include "core/project_lock.h"
#include "core/safe_file.h"
#include "core/settings.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "core/utilities.h"
#include "processes/combustion.h"
#include "processes/conversion.h"
#include "processes/emission_results.h"
#include "processes/energy_conversion.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "project/balance.h"
#include "project/em_scenario.h"
#include "project/generic_scenario.h"
#include "project/project.h"
#include "project/project_io.h"
#include "project/result_evaluator.h"
#include "project/scenario_collection.h"
#include "refdata/location_links.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "refdata/locations.h"
#include "refdata/product_collection.h"
#include "read_only_folder.h"
#include "temp_folder.h"
#include "ui/framework/base/shell_services.h"
#include "ui_framework/shell_test_support.h"

#include <gtest/gtest.h>


#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo::automation {
namespace {

using shelltest::BundledProject;
using shelltest::TStartedShell;

/// A started program whose settings name `user` as the current user, and a
/// server on it.
class TServerTest : public testing::Test {
 protected:
  explicit TServerTest(const TGUID& user = SystemOwnerGUID) {
    FEnv.Set("XDG_CONFIG_HOME", (FFolder.Path() / "config").c_str());
    FEnv.Set("XDG_DATA_HOME", (FFolder.Path() / "data").c_str());
    FShell = std::make_unique<TStartedShell>("de_DE.UTF-8", std::vector<std::string>{"--noreg"});
    Q6().Settings().SetUserId(user);
  }

  TOutcome Call(std::string_view member, std::vector<TValue> args = {}) {
    const TMemberDescriptor* row = FindMember(member);
    if (!row) throw std::runtime_error("no member " + std::string(member));
    return FServer.Invoke(*row, std::move(args));
  }
  /// The answer of a call that must not fail.
  TValue Value(std::string_view member, std::vector<TValue> args = {}) {
    TOutcome outcome = Call(member, std::move(args));
    EXPECT_FALSE(outcome.Fault) << member << ": " << outcome.Fault->Message;
    return outcome.Result;
  }
  std::int32_t LastError() { return std::get<std::int32_t>(Value("GetLasterror")); }
  std::string Status() { return std::get<std::string>(Value("GetStatus")); }
  double Number(std::string_view member, std::vector<TValue> args = {}) {
    return std::get<double>(Value(member, std::move(args)));
  }
  void LoadBundled() {
    Value("LoadProject", {BundledProject().string()});
    ASSERT_EQ(LastError(), ge_OK);
    Status();
  }
  TScenarioCollection& Scenarios() {
    return *dynamic_cast<TScenarioCollection*>(Q6().ProjectCollections.Get(TCollectionSlot::Scenarios));
  }
  TLirvoScenarioOption& Option(int scenario, int opt) {
    return *dynamic_cast<TLirvoScenario&>(*Scenarios().Scenario(scenario)).GenericOption(opt);
  }

  test::TTempFolder FFolder;
  shelltest::TScopedEnv FEnv;
  std::unique_ptr<TStartedShell> FShell;
  TLirvoServer FServer;
};

TEST_F(TServerTest, ReadingCodeAndStatusResetsThem) {
  Value("LoadProject", {(FFolder.Path() / "missing.prd").string()});
  EXPECT_EQ(LastError(), ge_FileNotFound);
  EXPECT_EQ(LastError(), ge_OK);
  Value("LoadProject", {BundledProject().string()});
  EXPECT_EQ(Status(), "Loaded");
  EXPECT_EQ(Status(), "");
  // The failed load left no current scenario: no position, and the reason.
  Value("LoadProject", {(FFolder.Path() / "missing.prd").string()});
  EXPECT_NE(Status().find("missing.prd"), std::string::npos);
  EXPECT_EQ(std::get<std::int32_t>(Value("GetActScenario")), -1);
  EXPECT_EQ(LastError(), ge_NoValidScenario);
  EXPECT_NE(Status().find("SetActScenario"), std::string::npos);
}

TEST_F(TServerTest, ChoosingAScenarioKeepsThePreviousOneWhenRefused) {
  EXPECT_EQ(Value("SetActScenario", {std::int32_t{0}}), TValue{});
  EXPECT_EQ(LastError(), ge_NoProject);
  LoadBundled();
  const std::int32_t count = std::get<std::int32_t>(Value("GetCountScenarios"));
  ASSERT_GE(count, 2);
  struct TCase {
    std::int32_t position;
    std::int32_t code;
    std::int32_t current;  ///< what GetActScenario answers afterwards
  };
  const TCase cases[] = {{1, ge_OK, 1}, {count, ge_IndexOutOfRange, 1}, {-1, ge_IndexOutOfRange, 1}, {0, ge_OK, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.position);
    Value("SetActScenario", {c.position});
    EXPECT_EQ(LastError(), c.code);
    EXPECT_EQ(std::get<std::int32_t>(Value("GetActScenario")), c.current);
  }
  // Choosing the scenario makes it the one the balance computes.
  EXPECT_EQ(Scenarios().ActObject(), Scenarios().Scenario(0));
}

TEST_F(TServerTest, OptionMembersAnswerTheirCodes) {
  LoadBundled();
  Value("SetActScenario", {std::int32_t{0}});
  ASSERT_EQ(LastError(), ge_OK);
  const std::int32_t count = std::get<std::int32_t>(Value("GetCountScenarios"));
  struct TCase {
    const char* member;
    std::vector<TValue> args;
    TValue answer;
    std::int32_t code;
  };
  const std::int32_t energy = gdt_Energy;
  const TCase cases[] = {
      {"GetCountOptions", {}, std::int32_t{3}, ge_OK},
      {"GetOptionName", {std::int32_t{4}}, std::string(), ge_IndexOutOfRange},
      {"GetDemandElMW", {std::int32_t{1}}, 0.0, ge_NoValidOption},
      {"GetDemandThTJ", {std::int32_t{2}}, 0.0, ge_NoValidOption},
      {"GetDemandSum", {std::int32_t{3}, energy}, 1.0, ge_OK},
      {"GetDemandSum", {std::int32_t{1}, std::int32_t{6}}, 0.0, ge_IndexOutOfRange},
      {"GetDemandSum", {std::int32_t{1}, std::int32_t{gdt_Money}}, 0.0, ge_OK},
      {"GetDemandCount", {std::int32_t{3}, energy}, std::int32_t{3}, ge_OK},
      {"GetDemand", {std::int32_t{3}, energy, std::int32_t{1}}, 0.35, ge_OK},
      {"GetDemand", {std::int32_t{3}, energy, std::int32_t{3}}, 0.0, ge_IndexOutOfRange},
      {"GetDemand", {std::int32_t{4}, energy, std::int32_t{0}}, 0.0, ge_NoValidOption},
      {"GetCountPP", {std::int32_t{1}}, std::int32_t{0}, ge_NoValidScenario},
      {"GetPPHours", {std::int32_t{1}, std::int32_t{251}}, 0.0, ge_IndexOutOfRange},
      {"GetPPCount", {std::int32_t{1}, std::int32_t{1}}, std::int32_t{0}, ge_NoValidOption},
      {"GetScenarioType", {std::int32_t{1}}, std::int32_t{gst_Simple}, ge_OK},
      {"GetScenarioType", {count}, std::int32_t{0}, ge_IndexOutOfRange},
      {"GetScenarioName", {count}, std::string(), ge_IndexOutOfRange},
      {"GetKEA", {std::int32_t{3}}, 0.0, ge_IndexOutOfRange},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " " + testing::PrintToString(c.args.size()));
    EXPECT_EQ(Value(c.member, c.args), c.answer);
    EXPECT_EQ(LastError(), c.code);
  }
  // The name of a demand belongs to its process and stays.
  const std::string name = std::get<std::string>(Value("GetDemandName", {std::int32_t{1}, energy, std::int32_t{0}}));
  EXPECT_FALSE(name.empty());
  Value("SetDemandName", {std::int32_t{1}, energy, std::int32_t{0}, std::string("Anders")});
  EXPECT_EQ(Value("GetDemandName", {std::int32_t{1}, energy, std::int32_t{0}}), TValue{name});
}

TEST_F(TServerTest, FailedCallsNameTheirKindAndLeaveCodeAndStatus) {
  LoadBundled();
  Value("SetActScenario", {std::int32_t{0}});
  Value("LoadProject", {(FFolder.Path() / "missing.prd").string()});  // leaves ge_FileNotFound
  Value("SetActScenario", {std::int32_t{0}});                         // and sets ge_OK
  Value("LoadProject", {(FFolder.Path() / "missing.prd").string()});
  Value("SetActScenario", {std::int32_t{1}});
  EXPECT_NE(Status().find("missing.prd"), std::string::npos);  // the load's, read now
  struct TCase {
    const char* member;
    std::vector<TValue> args;
    const char* error;
    std::int32_t code;  ///< what GetLasterror answers after the error reply
  };
  const TCase cases[] = {
      {"GetOptionName", {std::int32_t{21}}, kErrorRangeCheck, ge_IndexOutOfRange},
      {"GetDemand", {std::int32_t{0}, std::int32_t{0}, std::int32_t{0}}, kErrorRangeCheck, ge_IndexOutOfRange},
      {"EmissionName", {std::int32_t{46}}, kErrorRangeCheck, ge_IndexOutOfRange},
      {"EmissionResult", {std::int32_t{1}, std::int32_t{-4}}, kErrorRangeCheck, ge_IndexOutOfRange},
      {"EmissionResult", {std::int32_t{-1}, std::int32_t{12}}, kErrorRangeCheck, ge_IndexOutOfRange},
      {"GetScenarioGUID", {static_cast<std::int32_t>(Scenarios().Count())}, kErrorIndexOutOfRange,
       ge_IndexOutOfRange},
      {"GetProcessTurnover", {std::int32_t{100000}}, kErrorIndexOutOfRange, ge_IndexOutOfRange},
      {"GetScenarioIndex", {std::string("   ")}, kErrorRangeCheck, ge_IndexOutOfRange},
      {"GetScenarioIndex", {std::string("{not a GUID}")}, kErrorConversion, ge_WrongParameter},
      // A GUID after blanks does not convert; without them it is found (below).
      {"GetScenarioIndex", {std::string(" ") + GUIDToString(Scenarios().Scenario(1)->GetGUID())}, kErrorConversion,
       ge_WrongParameter},
      {"SetAccuracy", {std::int32_t{256}}, kErrorRangeCheck, ge_IndexOutOfRange},
      // The bundled project is a template of the program, never overwritten.
      {"SaveProject", {}, kErrorFile, ge_CannotEdit},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.member);
    const TOutcome outcome = Call(c.member, c.args);
    ASSERT_TRUE(outcome.Fault);
    EXPECT_EQ(outcome.Fault->ErrorName, c.error) << outcome.Fault->Message;
    EXPECT_FALSE(outcome.Fault->Message.empty());
    // A client that reads the code after the error reply learns what went wrong too.
    EXPECT_EQ(LastError(), c.code);
    const std::string status = Status();
    EXPECT_GT(status.size(), std::string(" at ").size() + std::string(c.member).size()) << status;
    EXPECT_TRUE(status.ends_with(" at " + std::string(c.member))) << status;
  }
  // The code of the last handled call is still there.
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(Value("GetScenarioIndex", {GUIDToString(Scenarios().Scenario(1)->GetGUID())}), TValue{std::int32_t{1}});
  EXPECT_EQ(Value("GetScenarioIndex", {Scenarios().Scenario(1)->GetName()}), TValue{std::int32_t{1}});
  EXPECT_EQ(Value("GetScenarioIndex", {std::string("Kein Szenario")}), TValue{std::int32_t{-1}});
}

/// Fails every save at its first part, as a full disk would.
class TFailingWrites : public IPartWriteObserver {
 public:
  void PartWritten(const std::filesystem::path& target) override {
    throw std::runtime_error("no space left for " + target.filename().string());
  }
};

TEST_F(TServerTest, SaveProjectSaysWhetherItSaved) {
  // A copy of the bundled project that the user may overwrite.
  const std::filesystem::path copy = FFolder.Path() / "copy";
  std::filesystem::create_directories(copy);
  for (const auto& entry : std::filesystem::directory_iterator(BundledProject().parent_path()))
    if (entry.path().stem() == BundledProject().stem())
      std::filesystem::copy_file(entry.path(), copy / entry.path().filename());
  const std::string products = (copy / BundledProject().filename()).string();
  Value("LoadProject", {products});
  ASSERT_EQ(LastError(), ge_OK);
  Status();
  Value("SetActScenario", {std::int32_t{0}});
  Value("SetOptionName", {std::int32_t{1}, std::string("Gespeichert")});
  Value("SaveProject");
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_EQ(Status(), "saved");

  InstallPartWriteObserver(std::make_unique<TFailingWrites>());
  Value("SetOptionName", {std::int32_t{1}, std::string("Verloren")});
  const TOutcome failed = Call("SaveProject");
  ASSERT_TRUE(failed.Fault);
  EXPECT_EQ(failed.Fault->ErrorName, kErrorFile);
  EXPECT_NE(failed.Fault->Message.find("no space left"), std::string::npos) << failed.Fault->Message;
  // The program failed, not the client: the code says so, the status why.
  EXPECT_EQ(LastError(), ge_InternalError);
  const std::string status = Status();
  // Its first line is the call's; what the model said meanwhile follows.
  EXPECT_EQ(status.substr(0, status.find('\r')), "no space left for standard.prd at SaveProject") << status;
  InstallPartWriteObserver(nullptr);

  // What the first save wrote is there.
  Value("LoadProject", {products});
  Value("SetActScenario", {std::int32_t{0}});
  EXPECT_EQ(Value("GetOptionName", {std::int32_t{1}}), TValue{std::string("Gespeichert")});
}

TEST_F(TServerTest, TheCurrentScenarioIsLookedUpAtEveryCall) {
  LoadBundled();
  Value("SetActScenario", {std::int32_t{1}});
  const TGUID second = Scenarios().Scenario(1)->GetGUID();
  // The user deletes the scenario in the windows: the server touches nothing freed.
  Scenarios().Delete(1);
  EXPECT_EQ(Value("GetActScenario"), TValue{std::int32_t{-1}});
  EXPECT_EQ(LastError(), ge_NoValidScenario);
  EXPECT_EQ(Value("GetCountOptions"), TValue{std::int32_t{0}});
  EXPECT_EQ(LastError(), ge_NoValidScenario);
  EXPECT_EQ(Value("GetOptionName", {std::int32_t{1}}), TValue{std::string()});
  EXPECT_EQ(LastError(), ge_NoValidScenario);
  EXPECT_EQ(Value("Recalc"), TValue{false});
  EXPECT_EQ(LastError(), ge_NoValidScenario);
  EXPECT_EQ(Value("EmissionResult", {std::int32_t{1}, std::int32_t{ei_CO2}}), TValue{0.0});
  EXPECT_EQ(LastError(), ge_NoValidScenario);
  // The windows reload the project: the scenario is back under its GUID.
  ASSERT_TRUE(LoadProject(BundledProject().string(), true));
  EXPECT_EQ(Value("GetActScenario"), TValue{std::int32_t{1}});
  EXPECT_EQ(FServer.ActScenarioGUID(), second);
  EXPECT_EQ(LastError(), ge_OK);
}

TEST_F(TServerTest, WritesGoThroughTheSettersAndDropTheResults) {
  LoadBundled();
  Value("SetActScenario", {std::int32_t{0}});
  ASSERT_EQ(Value("Recalc"), TValue{true});
  ASSERT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);
  const std::int32_t energy = gdt_Energy;
  Value("SetDemand", {std::int32_t{1}, energy, std::int32_t{0}, 2.5});
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_EQ(Option(0, 1).GetDemand(TLirvoDemand::gdEnergy, 0), 2.5);
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  EXPECT_TRUE(Scenarios().Modified());

  ASSERT_EQ(Value("Recalc"), TValue{true});
  const std::string process = Option(0, 2).GetDemandName(TLirvoDemand::gdEnergy, 0);
  Value("AddDemand", {std::int32_t{1}, process, 0.5});
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_EQ(Option(0, 1).GetCountDemands(TLirvoDemand::gdEnergy), 2);
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);

  // Nothing added, nothing out of date: a name that finds no process, an amount of 0.
  ASSERT_EQ(Value("Recalc"), TValue{true});
  Value("AddDemand", {std::int32_t{1}, std::string("Kein Prozess"), 1.0});
  EXPECT_EQ(LastError(), ge_IndexOutOfRange);
  EXPECT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);
  Value("AddDemand", {std::int32_t{1}, process, 0.0});
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_EQ(Option(0, 1).GetCountDemands(TLirvoDemand::gdEnergy), 2);
  EXPECT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);

  Value("SetOptionName", {std::int32_t{2}, std::string("Braunkohle neu")});
  EXPECT_EQ(Option(0, 2).DomName(), "Braunkohle neu");
  Value("DeleteDemands", {std::int32_t{3}});
  EXPECT_EQ(Option(0, 3).GetCountDemands(TLirvoDemand::gdEnergy), 0);
  EXPECT_EQ(LastError(), ge_OK);
  // An option that does not exist: the client's mistake, and why.
  Value("DeleteDemands", {std::int32_t{9}});
  EXPECT_EQ(LastError(), ge_IndexOutOfRange);
  EXPECT_NE(Status().find("Option 9"), std::string::npos);
}

/// The same on a project whose data belong to nobody the user is.
class TStrangerServerTest : public TServerTest {
 protected:
  TStrangerServerTest() : TServerTest(TGUID{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}}) {}
};

TEST_F(TStrangerServerTest, WritesOfOthersDataAreRefused) {
  LoadBundled();
  Value("SetActScenario", {std::int32_t{0}});
  const std::string scenario = Scenarios().Scenario(0)->GetName();
  const std::int32_t energy = gdt_Energy;
  struct TCase {
    const char* member;
    std::vector<TValue> args;
  };
  const TCase cases[] = {
      {"SetDemand", {std::int32_t{1}, energy, std::int32_t{0}, 7.0}},
      {"SetOptionName", {std::int32_t{1}, std::string("Fremd")}},
      {"DeleteDemands", {std::int32_t{1}}},
      {"AddDemand", {std::int32_t{1}, Option(0, 2).GetDemandName(TLirvoDemand::gdEnergy, 0), 1.0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_FALSE(Call(c.member, c.args).Fault);
    EXPECT_EQ(LastError(), ge_CannotEdit);
    const std::string status = Status();
    EXPECT_TRUE(status.starts_with("Cannot edit data, User = ")) << status;
    EXPECT_TRUE(status.ends_with(" Scenario = " + scenario + " at " + c.member)) << status;
  }
  EXPECT_EQ(Option(0, 1).GetDemand(TLirvoDemand::gdEnergy, 0), 1.0);
  EXPECT_EQ(Option(0, 1).GetCountDemands(TLirvoDemand::gdEnergy), 1);
  EXPECT_NE(Option(0, 1).DomName(), "Fremd");
  EXPECT_FALSE(Scenarios().Modified());
  // The maker may change everything.
  Q6().MakerMode = true;
  Value("SetDemand", {std::int32_t{1}, energy, std::int32_t{0}, 7.0});
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_EQ(Option(0, 1).GetDemand(TLirvoDemand::gdEnergy, 0), 7.0);
}

/// An energy conversion with a supplier that is no combustion (whose factors
/// its fuels decide) and turns over in option 1 of the current scenario; its
/// position.
std::int32_t TurningConversion() {
  const TProcessCollection* processes = ProjectProcesses();
  for (int i = 0; processes && i < processes->Count(); ++i) {
    const TProzess* process = processes->Process(i);
    if (dynamic_cast<const TEUmwandlung*>(process) && !dynamic_cast<const TVerbrennung*>(process) &&
        process->GetInputProcess() && process->GetUmsatz(1) > 0)
      return i;
  }
  return -1;
}

TEST_F(TServerTest, AChangeOfEveryKindIsInTheNextResultAndAsksToBeSaved) {
  const std::int32_t energy = gdt_Energy;
  const std::int32_t co2 = ei_CO2;
  const std::int32_t equivalent = ei_Equ;
  struct TCase {
    const char* name;
    /// Calls the setter on the loaded project with results computed.
    std::function<void(std::int32_t process)> set;
    TCollectionSlot changed;
    /// Whether the change moves option 1's CO2 equivalent (a name or a capacity does not).
    bool movesResult;
  };
  const TCase cases[] = {
      {"SetProcessEF",
       [&](std::int32_t p) { Value("SetProcessEF", {p, co2, Number("GetProcessEF", {p, co2}) + 1.0}); },
       TCollectionSlot::Processes, true},
      {"SetProcessEta", [&](std::int32_t p) { Value("SetProcessEta", {p, 0.5 * Number("GetProcessEta", {p})}); },
       TCollectionSlot::Processes, true},
      {"SetProcessPower", [&](std::int32_t p) { Value("SetProcessPower", {p, 2 * Number("GetProcessPower", {p})}); },
       TCollectionSlot::Processes, false},
      {"SetDemand", [&](std::int32_t) { Value("SetDemand", {std::int32_t{1}, energy, std::int32_t{0}, 2.5}); },
       TCollectionSlot::Scenarios, true},
      {"AddDemand",
       [&](std::int32_t) {
         Value("AddDemand", {std::int32_t{1}, Option(0, 2).GetDemandName(TLirvoDemand::gdEnergy, 0), 0.5});
       },
       TCollectionSlot::Scenarios, true},
      {"SetProcessName", [&](std::int32_t p) { Value("SetProcessName", {p, std::string("Umbenannt")}); },
       TCollectionSlot::Processes, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoadBundled();
    Value("SetActScenario", {std::int32_t{0}});
    ASSERT_EQ(Value("Recalc"), TValue{true});
    const double before = Number("EmissionResult", {std::int32_t{1}, equivalent});
    const std::int32_t process = TurningConversion();
    ASSERT_GE(process, 0);
    ASSERT_FALSE(Q6().ProjectCollections.Get(c.changed)->Modified());

    c.set(process);
    EXPECT_EQ(LastError(), ge_OK);
    EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
    EXPECT_TRUE(Q6().ProjectCollections.Get(c.changed)->Modified()) << "the project must ask to be saved";
    // The next result read is that of a balance computed afresh.
    const double read = Number("EmissionResult", {std::int32_t{1}, equivalent});
    ASSERT_EQ(Value("Recalc"), TValue{true});
    EXPECT_EQ(read, Number("EmissionResult", {std::int32_t{1}, equivalent}));
    if (c.movesResult) {
      EXPECT_NE(read, before) << "the case must change the figure it reads";
    }
  }
}

TEST_F(TServerTest, ResultsAreThoseOfTheServersScenario) {
  LoadBundled();
  Value("SetActScenario", {std::int32_t{0}});
  ASSERT_EQ(Value("Recalc"), TValue{true});
  const double electricity = Number("EmissionResult", {std::int32_t{1}, std::int32_t{ei_CO2}});
  EXPECT_GT(electricity, 0);
  // The user chooses the other scenario in the scenario list meanwhile.
  Scenarios().SetActObject(Scenarios().Scenario(1));
  EXPECT_EQ(Number("EmissionResult", {std::int32_t{1}, std::int32_t{ei_CO2}}), electricity);
  Scenarios().SetActObject(Scenarios().Scenario(1));
  ASSERT_EQ(Value("Recalc"), TValue{true});
  EXPECT_EQ(Number("EmissionResult", {std::int32_t{1}, std::int32_t{ei_CO2}}), electricity);
  // The other scenario's results differ: the comparison above means something.
  Value("SetActScenario", {std::int32_t{1}});
  EXPECT_NE(Number("EmissionResult", {std::int32_t{1}, std::int32_t{ei_CO2}}), electricity);
  // An option number beyond the scenario's options has no result.
  EXPECT_EQ(Number("EmissionResult", {std::int32_t{21}, std::int32_t{ei_CO2}}), 0.0);
  EXPECT_EQ(Number("EmissionResult", {std::int32_t{65535}, std::int32_t{ei_CO2}}), 0.0);
  EXPECT_EQ(LastError(), ge_OK);
}

TEST_F(TServerTest, ASingleProcessRunDropsTheBalanceResults) {
  LoadBundled();
  Value("SetActScenario", {std::int32_t{0}});
  ASSERT_EQ(Value("Recalc"), TValue{true});
  const double before = Number("EmissionResult", {std::int32_t{2}, std::int32_t{ei_Equ}});
  Value("CalcStandardDemand", {std::int32_t{0}});
  EXPECT_EQ(Status(), "");
  // As after every single-process run: the turnovers and results are the run's now.
  EXPECT_EQ(Q6().CalcState(), TCalcState::ProductListsFiltered);
  // The single-process values are there to read.
  double turnover = 0;
  for (std::int32_t i = 0; i < 3; ++i) turnover += Number("GetKEA", {i});
  EXPECT_GT(turnover, 0);
  EXPECT_GT(Number("GetProcessTurnover", {std::int32_t{0}}), 0);
  // The balance answers from its own results again.
  EXPECT_EQ(Number("EmissionResult", {std::int32_t{2}, std::int32_t{ei_Equ}}), before);
  // A position outside the processes: the message in the status, success.
  EXPECT_FALSE(Call("CalcStandardDemand", {std::int32_t{-1}}).Fault);
  EXPECT_NE(Status().find("-1"), std::string::npos);
}

TEST_F(TServerTest, SingleProcessResultsByLocationAndEmployment) {
  LoadBundled();
  const int processes = ProjectProcesses()->Count();
  double co2 = 0;
  for (std::int32_t i = 0; i < processes && co2 <= 0; ++i) {
    Value("CalcStandardDemand", {i});
    co2 = Number("GetStandardEmission", {std::int32_t{ei_CO2}});
  }
  ASSERT_GT(co2, 0) << "no process of the bundled project emits CO2";
  LastError();
  Status();
  struct TCase {
    std::string location;
    double share;  // of the chain's CO2
    std::int32_t code;
    const char* status;
  };
  const char* refused = "Error in location parameter at GetStandardEmissionByLoc";
  // A text that names no place of the project is refused: the chain's whole
  // sum would pass for the share standing there.
  const TCase cases[] = {
      {"", 1, ge_OK, ""},  // no place asked: every process
      {GUIDToString(LocationTree().GetGUID()), 1, ge_OK, ""},  // the world holds every process
      {"{kein GUID", 0, ge_WrongParameter, refused},
      {"DEU", 0, ge_WrongParameter, refused},  // three letters name no country
      {"Deutschland", 0, ge_WrongParameter, refused},
      {"XX", 0, ge_WrongParameter, refused},  // no such country
      {GUIDToString(TGUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}), 0, ge_WrongParameter, refused},  // no such place
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.location);
    EXPECT_DOUBLE_EQ(Number("GetStandardEmissionByLoc", {std::int32_t{ei_CO2}, c.location}), c.share * co2);
    EXPECT_EQ(LastError(), c.code);
    EXPECT_EQ(Status(), c.status);
  }
  // The share placed in Germany, worked out from the bundled project: the
  // one-unit throughputs of the processes whose place is Germany or lies
  // below it, times their CO2 factors. A process whose chain also reaches
  // beyond Germany is chosen, so that neither the whole sum nor nothing
  // passes.
  const TCountryCode germany = LettersToCountryCode("DE");
  const auto placedInGermany = [&](const TProzess& process) {
    const TQ6Location* place = process.LocationLink() ? process.LocationLink()->Find() : nullptr;
    for (int depth = 0; place != nullptr && depth < 32; ++depth) {
      if (place->CountryCode() == germany) return true;
      place = dynamic_cast<const TQ6Location*>(LocationTree().GetLirvoObject(place->GetParentLocation()));
    }
    return false;
  };
  double chainCO2 = 0;
  double expectedInGermany = 0;
  for (std::int32_t i = 0; i < processes; ++i) {
    Value("CalcStandardDemand", {i});
    chainCO2 = Number("GetStandardEmission", {std::int32_t{ei_CO2}});
    expectedInGermany = 0;
    for (int p = 0; p < processes; ++p) {
      TProzess& process = *ProjectProcesses()->Process(p);
      if (process.UmgesMenge() != 0 && placedInGermany(process))
        expectedInGermany += process.UmgesMenge() * process.GetEF(ei_CO2);
    }
    if (expectedInGermany > 0 && expectedInGermany < 0.999 * chainCO2) break;
  }
  ASSERT_GT(expectedInGermany, 0) << "no chain of the bundled project emits CO2 in Germany and elsewhere";
  ASSERT_LT(expectedInGermany, 0.999 * chainCO2) << "no chain of the bundled project emits CO2 in Germany and elsewhere";
  const double inGermany = Number("GetStandardEmissionByLoc", {std::int32_t{ei_CO2}, std::string("DE")});
  EXPECT_NEAR(inGermany, expectedInGermany, 1e-9 * chainCO2);
  // An emission index outside -3..45 fails once a process has a throughput.
  EXPECT_EQ(Call("GetStandardEmission", {std::int32_t{46}}).Fault->ErrorName, kErrorRangeCheck);

  double parts = 0;
  for (std::int32_t kind : {empl_Direct, empl_Invest, empl_UseFix, empl_UseVariable}) {
    const double value = Number("GetEmploymentFactor", {kind});
    EXPECT_GE(value, 0);
    parts += value;
  }
  EXPECT_NEAR(Number("GetEmploymentFactor", {std::int32_t{empl_Sum}}), parts, 1e-12 * std::max(1.0, parts));
  EXPECT_GE(Number("GetArea"), 0);
}

/// Every member that reads the single-process figures, with arguments that
/// name something in the bundled project.
std::vector<std::pair<const char*, std::vector<TValue>>> SingleProcessReads(std::int32_t process) {
  std::int32_t resource = -1;
  const TProductCollection& products = *ProjectProducts();
  for (int i = 0; i < products.Count() && resource < 0; ++i)
    if (dynamic_cast<const TRessource*>(products.GetObject(i))) resource = i;
  EXPECT_GE(resource, 0) << "the bundled project has no resource";
  return {
      {"GetStandardEmission", {std::int32_t{ei_CO2}}},
      {"GetStandardEmissionByLoc", {std::int32_t{ei_CO2}, std::string("DE")}},
      {"GetArea", {}},
      {"GetEmploymentFactor", {std::int32_t{empl_Sum}}},
      {"GetProcessTurnover", {process}},
      {"GetRessourceTurnover", {resource, std::int32_t{rt_KEA}}},
      {"GetKEA", {std::int32_t{0}}},
      {"GetKSA", {std::int32_t{0}}},
  };
}

TEST_F(TServerTest, ASingleProcessCalculationThatAFaultyProcessStopsAnswersACodeAndLeavesNoFigures) {
  LoadBundled();
  TProcessCollection& processes = *ProjectProcesses();
  // A combustion whose supplier delivers its fuel, and another fuel that supplier does not deliver.
  TVerbrennung* combustion = nullptr;
  TLirvoObject* otherFuel = nullptr;
  for (int i = 0; i < processes.Count() && !otherFuel; ++i) {
    combustion = dynamic_cast<TVerbrennung*>(processes.Process(i));
    if (!combustion || !ProcessYieldsProduct(combustion->GetInputProcess(), combustion, combustion->GetInputProduct()))
      continue;
    const TProductCollection& products = *ProjectProducts();
    for (int p = 0; p < products.Count() && !otherFuel; ++p) {
      auto* product = dynamic_cast<TBrennstoff*>(products.GetObject(p));
      if (product && !ProcessYieldsProduct(combustion->GetInputProcess(), combustion, product)) otherFuel = product;
    }
  }
  ASSERT_TRUE(otherFuel) << "the bundled project needs a combustion and a fuel its supplier does not deliver";
  // The plant computed: another process, whose chain emits CO2.
  std::int32_t plant = -1;
  double co2 = 0;
  for (std::int32_t i = 0; i < processes.Count() && plant < 0; ++i) {
    if (processes.Process(i) == combustion) continue;
    Value("CalcStandardDemand", {i});
    co2 = Number("GetStandardEmission", {std::int32_t{ei_CO2}});
    if (co2 > 0) plant = i;
  }
  ASSERT_GE(plant, 0) << "no process of the bundled project emits CO2";
  ASSERT_EQ(LastError(), ge_OK);
  Status();
  const auto reads = SingleProcessReads(plant);
  std::vector<double> figures;
  for (const auto& [member, args] : reads) figures.push_back(Number(member, args));

  // The combustion now burns a fuel its supplier does not deliver: nothing
  // calculates, the status names it, and the earlier figures are gone too.
  TLirvoObject* fuel = combustion->GetInputProduct();
  combustion->SetInputProduct(otherFuel);
  for (const std::int32_t position : {plant, std::int32_t{processes.IndexOf(combustion)}}) {
    SCOPED_TRACE(position);
    Value("CalcStandardDemand", {position});
    EXPECT_EQ(LastError(), ge_InternalError);
    EXPECT_EQ(Status(), "\r\nFehler in Prozess:" + combustion->GetName() + " at CalcStandardDemand");
    for (const auto& [member, args] : reads) {
      SCOPED_TRACE(member);
      EXPECT_EQ(Number(member, args), 0.0);
      EXPECT_EQ(LastError(), ge_NotCalculated);
      EXPECT_NE(Status().find("CalcStandardDemand"), std::string::npos);
    }
  }

  // Mended, with a code an earlier call left unread: the calculation answers
  // 0, and the figures are those of before.
  combustion->SetInputProduct(fuel);
  EXPECT_EQ(Number("GetKEA", {std::int32_t{3}}), 0.0);
  Value("CalcStandardDemand", {plant});
  EXPECT_EQ(LastError(), ge_OK);
  for (std::size_t k = 0; k < reads.size(); ++k) {
    SCOPED_TRACE(reads[k].first);
    EXPECT_EQ(Number(reads[k].first, reads[k].second), figures[k]);
    EXPECT_EQ(LastError(), ge_OK);
  }
  // The CO2 by hand: every process's one-unit throughput times its factor.
  double byHand = 0;
  for (int p = 0; p < processes.Count(); ++p)
    if (processes.Process(p)->UmgesMenge() != 0)
      byHand += processes.Process(p)->UmgesMenge() * processes.Process(p)->GetEF(ei_CO2);
  EXPECT_NEAR(co2, byHand, 1e-12 * co2);
}

TEST_F(TServerTest, ACalculationAfterARefusedOneAnswersOnlyItsOwnCode) {
  LoadBundled();
  const std::int32_t count = ProjectProcesses()->Count();
  Value("CalcStandardDemand", {std::int32_t{0}});
  ASSERT_EQ(LastError(), ge_OK);
  Status();
  const auto reads = SingleProcessReads(0);
  // A position past the processes calculates nothing: the figures of the
  // call before are not its answer.
  for (const std::int32_t position : {count, std::int32_t{-1}}) {
    SCOPED_TRACE(position);
    Value("CalcStandardDemand", {position});
    EXPECT_EQ(LastError(), ge_IndexOutOfRange);
    EXPECT_NE(Status().find(std::to_string(position)), std::string::npos);
    for (const auto& [member, args] : reads) {
      SCOPED_TRACE(member);
      EXPECT_EQ(Number(member, args), 0.0);
      EXPECT_EQ(LastError(), ge_NotCalculated);
      Status();
    }
  }
  // A refused one left unread, then one that calculates: only its own 0.
  Value("CalcStandardDemand", {count});
  Value("CalcStandardDemand", {std::int32_t{0}});
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_GT(Number("GetProcessTurnover", {std::int32_t{0}}), 0);
  EXPECT_EQ(LastError(), ge_OK);
}

TEST_F(TServerTest, ServerSettingsUnitsAndTheAreaResult) {
  LoadBundled();
  // Display units chosen by the user go back to the base entries.
  for (TPhysEinheit* family : {&UnitEnergy(), &UnitMass(), &UnitPersonTransport(), &UnitGoodsTransport()})
    family->SetNo(2);
  Value("ResetUnits");
  for (TPhysEinheit* family : {&UnitEnergy(), &UnitMass(), &UnitPersonTransport(), &UnitGoodsTransport()})
    EXPECT_EQ(family->No(), 1);

  Value("SetAccuracy", {std::int32_t{5}});
  EXPECT_EQ(Value("GetAccuracy"), TValue{std::int32_t{5}});
  EXPECT_TRUE(Call("SetAccuracy", {std::int32_t{256}}).Fault);
  EXPECT_EQ(Value("GetAccuracy"), TValue{std::int32_t{5}});

  Value("SetLanguage", {std::int32_t{1033}});
  EXPECT_EQ(Value("GetLanguage"), TValue{std::int32_t{1033}});
  EXPECT_EQ(CurrentDataLanguageCode(), "EN");
  // A negative locale is refused before anything changes.
  EXPECT_EQ(Call("SetLanguage", {std::int32_t{-1}}).Fault->ErrorName, kErrorRangeCheck);
  EXPECT_EQ(Value("GetLanguage"), TValue{std::int32_t{1033}});
  EXPECT_EQ(CurrentDataLanguageCode(), "EN");

  Value("SetActScenario", {std::int32_t{0}});
  ASSERT_EQ(Value("Recalc"), TValue{true});
  EXPECT_GE(Number("GetScenarioResultArea", {std::int32_t{1}}), 0);
  EXPECT_EQ(ResultEvaluator(1).Art(), TVisArt::geSonst);
  EXPECT_EQ(Call("GetScenarioResultArea", {std::int32_t{21}}).Fault->ErrorName, kErrorRangeCheck);
  // Energy use of the balance by resource kind 1..3; any other kind 0.
  double energy = 0;
  for (std::int32_t rt = 1; rt <= 3; ++rt) energy += Number("GetScenarioResultKEV", {std::int32_t{1}, rt});
  EXPECT_GT(energy, 0);
  EXPECT_EQ(Number("GetScenarioResultKEV", {std::int32_t{1}, std::int32_t{0}}), 0.0);
  EXPECT_EQ(LastError(), ge_IndexOutOfRange);
}

TEST_F(TServerTest, WhatTheModelSaysDuringACallGoesToTheStatus) {
  LoadBundled();
  Value("SetActScenario", {std::int32_t{0}});
  // An option whose demand names no process: the balance tells why it stops.
  Option(0, 1).DeleteDemands();
  auto unresolved = std::make_unique<TIOLink>();
  unresolved->SetValue(1.0);
  Option(0, 1).InsertDemand(TLirvoDemand::gdEnergy, 0, std::move(unresolved));
  EXPECT_EQ(Value("Recalc"), TValue{false});
  EXPECT_EQ(LastError(), ge_InternalError);
  const std::string status = Status();
  // In the language of the interface: German here, English through the catalogue.
  EXPECT_TRUE(status.find("nennt keinen Prozess") != std::string::npos ||
              status.find("names no process") != std::string::npos)
      << status;
  // Nobody was asked to close a dialog.
  EXPECT_TRUE(FShell->UI().Records().empty());
}

// ---- What an outside probe found ------------------------------------------------------------------

/// A copy of the bundled project in the test's folder (a project of the user's).
std::filesystem::path CopyBundled(const std::filesystem::path& folder) {
  const std::filesystem::path source = BundledProject();
  for (const auto& entry : std::filesystem::directory_iterator(source.parent_path()))
    if (entry.path().stem() == source.stem())
      std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
  return folder / source.filename();
}

TEST_F(TServerTest, UnreadableAndDamagedProjectsFailWithOneKindPerCauseNamingTheFile) {
  LoadBundled();
  const std::filesystem::path folder = FFolder.Path() / "probe";
  std::filesystem::create_directories(folder);
  const std::filesystem::path fifo = folder / "fifo.prd";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", folder / "zero.prd");
  const std::filesystem::path copy = CopyBundled(folder);
  const std::filesystem::path processes = folder / "standard.prz";
  const struct {
    const char* name;
    std::filesystem::path load;
    std::function<void()> damage;
    std::filesystem::path named;
    const char* error;
  } cases[] = {
      {"a FIFO", fifo, [] {}, fifo, kErrorFile},
      {"/dev/zero", folder / "zero.prd", [] {}, folder / "zero.prd", kErrorFile},
      {"processes behind /dev/urandom", copy,
       [&] {
         std::filesystem::remove(processes);
         std::filesystem::create_symlink("/dev/urandom", processes);
       },
       processes, kErrorFile},
      {"processes cut short", copy,
       [&] {
         std::filesystem::remove(processes);
         std::filesystem::copy_file(BundledProject().replace_extension(".prz"), processes);
         std::filesystem::resize_file(processes, 300);
       },
       processes, kErrorData},
      {"products cut short", copy,
       [&] {
         std::filesystem::remove(processes);
         std::filesystem::copy_file(BundledProject().replace_extension(".prz"), processes);
         std::filesystem::resize_file(copy, 300);
       },
       copy, kErrorData},
  };
  const std::uint64_t before = FindCurrentProject()->Serial();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    const TOutcome outcome = Call("LoadProject", {c.load.string()});
    ASSERT_TRUE(outcome.Fault);
    EXPECT_EQ(outcome.Fault->ErrorName, c.error) << outcome.Fault->Message;
    EXPECT_NE(outcome.Fault->Message.find(c.named.string()), std::string::npos) << outcome.Fault->Message;
    EXPECT_EQ(FindCurrentProject()->Serial(), before) << "the previous project stays";
    // The file named gave no project: its code and reason stay to be read.
    EXPECT_EQ(LastError(), ge_FileNotFound);
    const std::string status = Status();
    EXPECT_TRUE(status.starts_with("Not loaded: ")) << status;
    EXPECT_NE(status.find(c.named.string()), std::string::npos) << status;
    EXPECT_TRUE(status.ends_with(" at LoadProject")) << status;
  }
}

TEST_F(TServerTest, MissingPartsLoadWithTheirOwnCodeAndNames) {
  const std::filesystem::path copy = CopyBundled(FFolder.Path());
  std::filesystem::remove(std::filesystem::path(copy).replace_extension(".prz"));
  std::filesystem::remove(std::filesystem::path(copy).replace_extension(".szn"));
  Value("LoadProject", {copy.string()});
  EXPECT_EQ(LastError(), ge_LoadedWithMissingParts);
  const std::string status = Status();
  EXPECT_EQ(status, "Loaded with missing parts: standard.prz, standard.szn at LoadProject");
  EXPECT_EQ(std::get<std::int32_t>(Value("GetCountScenarios")), 0);
}

TEST_F(TServerTest, ALoadKeepsTheUsersFilesOfTheFormOfAJournalsTemporaryFile) {
  const std::filesystem::path copy = CopyBundled(FFolder.Path());
  // The user's: a journal of other files, notes; the program's: a journal's
  // temporary file stopped before its text (nothing, the head's first bytes).
  const struct {
    const char* Name;
    const char* Bytes;
    bool Ours;
  } cases[] = {
      {".standard.q6j.backup", "Lirvo save journal 2\nD\n12 standard.prz\nW -\nE\n", false},
      {".standard.q6j.mine12", "Lirvo save journal 2\nthe user's notes\n", false},
      {".standard.q6j.Ab12Cd", "", true},
      {".standard.q6j.Zz99zz", "Lirvo save", true},
  };
  for (const auto& c : cases) WriteFileAtomically(FFolder.Path() / c.Name, c.Bytes);
  for (int load = 1; load <= 2; ++load) {
    Value("LoadProject", {copy.string()});
    EXPECT_EQ(LastError(), ge_OK) << Status();
    for (const auto& c : cases) {
      const std::filesystem::path file = FFolder.Path() / c.Name;
      if (c.Ours) EXPECT_FALSE(std::filesystem::exists(file)) << c.Name;
      else EXPECT_TRUE(std::filesystem::exists(file) && ReadWholeFile(file) == c.Bytes) << c.Name;
    }
  }
}

/// Copies every part of the project `base` to its backup name (as a window
/// open makes them), but for the extensions in `without`.
void BackUp(const std::string& base, const std::vector<std::string>& without = {}) {
  for (const char* ext : {".prd", ".q6s", ".ggr", ".cat", ".ref", ".ghg", ".cst", ".ext", ".prz", ".szn", ".std"}) {
    if (!std::filesystem::exists(base + ext) || std::find(without.begin(), without.end(), ext) != without.end())
      continue;
    ASSERT_TRUE(CopyFileTo(base + ext, BackupFileName(base, ext), false));
  }
}

TEST_F(TServerTest, APartMissingAtTheLoadIsNotSavedEmptyOverItsBackupCopyAndTheWayBackStaysOpen) {
  const std::filesystem::path copy = CopyBundled(FFolder.Path());
  const std::string base = std::filesystem::path(copy).replace_extension().string();
  Value("LoadProject", {copy.string()});
  const std::int32_t processes = std::get<std::int32_t>(Value("GetCountProcesses"));
  ASSERT_GT(processes, 0);
  BackUp(base);
  const std::string backup = ReadWholeFile(base + ".~prz");
  std::filesystem::rename(base + ".prz", FFolder.Path() / "moved.prz");
  // The load names the backup copy that holds the part, as the window's warning does.
  Value("LoadProject", {copy.string()});
  EXPECT_EQ(LastError(), ge_LoadedWithMissingParts);
  EXPECT_EQ(Status(), "Loaded with missing parts: standard.prz; their backup copies hold their data still: "
                      "standard.~prz; SaveProject does not write them empty; the way back to them: LoadProject " +
                          base + ".~prd, then SaveProject at LoadProject");
  // The save refuses, naming both; nothing is written.
  const TOutcome refused = Call("SaveProject");
  ASSERT_TRUE(refused.Fault);
  EXPECT_EQ(refused.Fault->ErrorName, kErrorFile);
  EXPECT_EQ(LastError(), ge_LoadedWithMissingParts);
  const std::string status = Status();
  EXPECT_TRUE(status.starts_with("Not saved: standard.prz missing; their backup copies "
                                 "hold their data still: standard.~prz; a save would write them empty; the way back "
                                 "to them: LoadProject " +
                                 base + ".~prd, then SaveProject"))
      << status;
  EXPECT_FALSE(std::filesystem::exists(base + ".prz"));
  EXPECT_EQ(ReadWholeFile(base + ".~prz"), backup);
  // The way back brings the processes again.
  Value("LoadProject", {BackupFileName(base, ".prd")});
  EXPECT_EQ(LastError(), ge_OK) << Status();
  Value("SaveProject");
  EXPECT_EQ(LastError(), ge_OK) << Status();
  Value("LoadProject", {copy.string()});
  EXPECT_EQ(LastError(), ge_OK) << Status();
  EXPECT_EQ(std::get<std::int32_t>(Value("GetCountProcesses")), processes);
}

TEST_F(TServerTest, ABackupCopyThatLacksAPartReadsItFromTheProjectAndSavesItAsItIs) {
  // The bundled standards part holds S > 0 standards; saved, the way back
  // writes S of them, not an empty part.
  for (const bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "a folder under standard.~std" : "no standard.~std");
    const std::filesystem::path place = FFolder.Path() / (folder ? "f" : "n");
    std::filesystem::create_directories(place);
    const std::filesystem::path copy = CopyBundled(place);
    const std::string base = std::filesystem::path(copy).replace_extension().string();
    Value("LoadProject", {copy.string()});
    const int standards = CurrentProject().Collection(TCollectionSlot::Standards)->Count();
    ASSERT_GT(standards, 0);
    BackUp(base, {".std"});
    if (folder) std::filesystem::create_directory(BackupFileName(base, ".std"));
    Value("LoadProject", {BackupFileName(base, ".prd")});
    EXPECT_EQ(LastError(), ge_LoadedWithMissingParts);
    EXPECT_EQ(Status(), "Loaded the backup copy with parts read from the project, as they are now: standard.std at "
                        "LoadProject");
    EXPECT_EQ(CurrentProject().Collection(TCollectionSlot::Standards)->Count(), standards);
    Value("SaveProject");
    EXPECT_EQ(LastError(), ge_OK) << Status();
    Value("LoadProject", {copy.string()});
    EXPECT_EQ(LastError(), ge_OK) << Status();
    EXPECT_EQ(CurrentProject().Collection(TCollectionSlot::Standards)->Count(), standards);
  }
}

TEST_F(TServerTest, AJournalNotCarriedOutAndAProjectAnotherProgramHoldsHaveTheirOwnCodes) {
  const std::filesystem::path copy = CopyBundled(FFolder.Path());
  const std::filesystem::path processes = std::filesystem::path(copy).replace_extension(".prz");
  const std::filesystem::path journal = std::filesystem::path(copy).replace_extension(".q6j");
  // A journal that came with the folder would remove the processes.
  WriteFileAtomically(journal, "Lirvo save journal 2\nD\n12 standard.prz\nW -\nE\n");
  Value("LoadProject", {copy.string()});
  EXPECT_EQ(LastError(), ge_SaveJournalRefused);
  std::string status = Status();
  EXPECT_NE(status.find("'" + journal.string() + "'"), std::string::npos) << status;
  EXPECT_TRUE(status.starts_with("Save journal not carried out: ")) << status;
  EXPECT_NE(status.find("; Loaded read-only: "), std::string::npos) << status;
  EXPECT_TRUE(status.ends_with(" at LoadProject")) << status;
  EXPECT_TRUE(std::filesystem::exists(processes));
  EXPECT_GT(std::get<std::int32_t>(Value("GetCountProcesses")), 0);
  // The files are not saved over, and the journal stays for the user.
  const std::string journalText = ReadWholeFile(journal);
  const auto unsaved = std::filesystem::last_write_time(processes);
  const TOutcome refused = Call("SaveProject");
  ASSERT_TRUE(refused.Fault);
  EXPECT_EQ(refused.Fault->ErrorName, kErrorFile);
  EXPECT_NE(refused.Fault->Message.find("'" + journal.string() + "'"), std::string::npos) << refused.Fault->Message;
  EXPECT_EQ(LastError(), ge_ProjectInUse);
  status = Status();
  EXPECT_TRUE(status.starts_with("Not saved: opened read-only: ")) << status;
  EXPECT_EQ(std::filesystem::last_write_time(processes), unsaved);
  EXPECT_EQ(ReadWholeFile(journal), journalText);
  // The way back is the backup copy, read whole: loaded, it is open for
  // writing, and its save writes every part and sets the journal aside.
  const std::string base = std::filesystem::path(copy).replace_extension().string();
  for (const char* ext : {".prd", ".q6s", ".ggr", ".cat", ".ref", ".ghg", ".cst", ".ext", ".prz", ".szn", ".std"}) {
    if (!std::filesystem::exists(base + ext)) continue;
    ASSERT_TRUE(CopyFileTo(base + ext, BackupFileName(base, ext), false));
  }
  Value("LoadProject", {BackupFileName(base, ".prd")});
  EXPECT_EQ(LastError(), ge_SaveJournalRefused);
  status = Status();
  EXPECT_NE(status.find("; Loaded the backup copy: SaveProject writes every part"), std::string::npos) << status;
  // Its save killed with the journal set aside and its own journal written
  // beside the journal's name: the project is still refused, and nothing the
  // save made is left.
  class TKillBeforeJournalInPlace final : public IPartWriteObserver {
   public:
    void PartWritten(const std::filesystem::path&) override {}
    void BeforeJournalInPlace(const std::filesystem::path&) override { std::raise(SIGKILL); }
  };
  const pid_t child = ::fork();
  if (child == 0) {
    InstallPartWriteObserver(std::make_unique<TKillBeforeJournalInPlace>());
    (void)Call("SaveProject");
    ::_exit(0);
  }
  int killed = 0;
  ASSERT_EQ(::waitpid(child, &killed, 0), child);
  ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << "the save was not killed";
  // Loaded read-only, the project changes nothing beside it; the way back,
  // loaded for writing, removes what the killed save made.
  const auto leftByTheKilledSave = [&] {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(FFolder.Path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".standard.q6j.") || name.find("standard.unfinished-save") != std::string::npos)
        left.push_back(name);
    }
    return left;
  };
  const std::vector<std::string> killedSaveLeft = leftByTheKilledSave();
  EXPECT_FALSE(killedSaveLeft.empty());
  Value("LoadProject", {copy.string()});
  EXPECT_EQ(LastError(), ge_SaveJournalRefused) << Status();
  EXPECT_EQ(ReadWholeFile(journal), journalText);
  EXPECT_EQ(leftByTheKilledSave(), killedSaveLeft);
  Value("LoadProject", {BackupFileName(base, ".prd")});
  EXPECT_EQ(LastError(), ge_SaveJournalRefused);
  EXPECT_EQ(leftByTheKilledSave(), std::vector<std::string>{});
  Value("SaveProject");
  EXPECT_EQ(LastError(), ge_OK);
  const std::filesystem::path aside = base + ".unfinished-save";
  status = Status();
  EXPECT_TRUE(status.starts_with("saved; ")) << status;
  EXPECT_NE(status.find("'" + aside.string() + "'"), std::string::npos) << status;
  EXPECT_FALSE(std::filesystem::exists(journal));
  EXPECT_EQ(ReadWholeFile(aside / journal.filename()), journalText);
  EXPECT_NE(std::filesystem::last_write_time(processes), unsaved);
  Value("LoadProject", {copy.string()});
  EXPECT_EQ(LastError(), ge_OK) << Status();

  // Another program holds the project (here: a lock of its own, as another program's would be).
  LoadBundled();
  TLockAttempt other = TryLockProject(base + kLockFileExt);
  ASSERT_TRUE(other.Lock);
  const std::string pid = "process " + std::to_string(::getpid());
  Value("LoadProject", {copy.string()});
  EXPECT_EQ(LastError(), ge_ProjectInUse);
  status = Status();
  EXPECT_EQ(status.rfind("Loaded read-only: open for writing in lirvo (" + pid, 0), 0u) << status;
  EXPECT_TRUE(status.ends_with(") at LoadProject")) << status;
  EXPECT_GT(std::get<std::int32_t>(Value("GetCountProcesses")), 0);
  const auto written = std::filesystem::last_write_time(processes);
  const TOutcome saved = Call("SaveProject");
  ASSERT_TRUE(saved.Fault);
  EXPECT_EQ(saved.Fault->ErrorName, kErrorFile);
  EXPECT_NE(saved.Fault->Message.find(pid), std::string::npos) << saved.Fault->Message;
  EXPECT_EQ(LastError(), ge_ProjectInUse);
  status = Status();
  EXPECT_EQ(status.rfind("Not saved: open for writing in lirvo (" + pid, 0), 0u) << status;
  EXPECT_TRUE(status.ends_with(") at SaveProject")) << status;
  EXPECT_EQ(std::filesystem::last_write_time(processes), written);
  // Once the other program let go, a load makes the project this one's.
  other.Lock.reset();
  Value("LoadProject", {copy.string()});
  EXPECT_EQ(LastError(), ge_OK);
  Value("SaveProject");
  EXPECT_EQ(LastError(), ge_OK);
}

TEST_F(TServerTest, AJournalOnReadOnlyMediaSaysWhatTheWindowSaysTheFilesMayBeOfTwoSaves) {
  const std::filesystem::path folder = FFolder.Path() / "media";
  std::filesystem::create_directories(folder);
  const std::filesystem::path copy = CopyBundled(folder);
  const std::string base = std::filesystem::path(copy).replace_extension().string();
  const std::filesystem::path journal = base + kSaveJournalExt;
  Value("LoadProject", {copy.string()});
  ASSERT_EQ(LastError(), ge_OK) << Status();
  BackUp(base);
  // A save killed during its renames: some parts are of the new save, the
  // others of the one before, and its journal lies beside them.
  class TKillAtRename final : public IPartWriteObserver {
   public:
    void PartWritten(const std::filesystem::path&) override {}
    void BeforeRename(const std::filesystem::path&, std::size_t index) override {
      if (index == 3) std::raise(SIGKILL);
    }
  };
  Q6().Settings().SetUserName("Neuer Bearbeiter");
  const pid_t child = ::fork();
  if (child == 0) {
    InstallPartWriteObserver(std::make_unique<TKillAtRename>());
    (void)Call("SaveProject");
    ::_exit(0);
  }
  int killed = 0;
  ASSERT_EQ(::waitpid(child, &killed, 0), child);
  ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << "the save was not killed";
  ASSERT_TRUE(std::filesystem::exists(journal));
  LoadBundled();
  // On read-only media the journal cannot be carried out: the project is
  // read as its files are, and the status says what the window says.
  EXPECT_EQ(test::RunWithReadOnlyFolder(folder, [&]() -> std::string {
              Value("LoadProject", {copy.string()});
              const std::int32_t code = LastError();
              const std::string status = Status();
              if (code != ge_ProjectInUse) return "code " + std::to_string(code) + ": " + status;
              for (const std::string& said : std::vector<std::string>{
                       "Loaded read-only: ", "'" + journal.string() + "'", "its files may be of two saves",
                    "the last whole copy is the backup copy " + base + ".~prd: LoadProject " + base +
                        ".~prd, then SaveProject, restores the project",
                    "do not remove the save journal or its temporary files"})
                if (status.find(said) == std::string::npos) return "the status does not say \"" + said + "\": " + status;
              return {};
            }),
            "");
}

/// The files of `folder` with their bytes, but for the lock.
std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() != kLockFileExt) files[entry.path().filename().string()] = ReadWholeFile(entry.path());
  return files;
}

/// The bundled project copied into the new folder `folder`, and its parts
/// copied to their backup names; answers its products file.
std::filesystem::path BackedUpCopy(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path copy = CopyBundled(folder);
  BackUp(std::filesystem::path(copy).replace_extension().string());
  return copy;
}

TEST_F(TServerTest, ASaveThatWouldRemoveAProductsFileSpelledOtherwiseWritesNothingAndSaysSoOnceWithItsOwnCode) {
  const std::filesystem::path folder = FFolder.Path() / "twins";
  const std::filesystem::path copy = BackedUpCopy(folder);
  const std::string base = std::filesystem::path(copy).replace_extension().string();
  const std::string other = base + ".PRD";
  if (std::filesystem::exists(other)) GTEST_SKIP() << "the file system does not tell case apart";
  // Another project's products file: a save of these parts would leave it
  // naming them with its own products, so a save removes it only when the user agrees.
  WriteFileAtomically(other, "another project's products\n");
  const std::map<std::string, std::string> before = FilesIn(folder);
  // The project's own save and the way back, its backup copy saved over it.
  for (const std::string& load : {copy.string(), base + ".~prd"}) {
    SCOPED_TRACE(load);
    Value("LoadProject", {load});
    ASSERT_EQ(LastError(), ge_OK) << Status();
    const TOutcome outcome = Call("SaveProject");
    ASSERT_TRUE(outcome.Fault);
    EXPECT_EQ(outcome.Fault->ErrorName, kErrorFile);
    EXPECT_EQ(LastError(), ge_FilesOfTheNameKept);
    EXPECT_EQ(Status(), "Not saved: files lie under the name " + base +
                            " that are not the project's; the save would replace or remove standard.PRD at SaveProject");
    EXPECT_TRUE(FilesIn(folder) == before) << "a file changed";
  }
}

TEST(SessionState, WhatTheModelShowedIsAddedToTheStatusUnlessTheStatusSaysItAlready) {
  // A refusal the model shows and hands back as the call's failure, and a notice besides.
  TSessionState state;
  state.Fail(ge_InternalError, "Not saved: the reason at SaveProject");
  state.AddToStatus({"Not saved: the reason", "A notice"});
  EXPECT_EQ(state.FStatus, "Not saved: the reason at SaveProject\r\nA notice");
}

TEST_F(TServerTest, TheBackupCopyOfAProductsFileSpelledOtherwiseDoesNotOpenWithTheBackupsOfAnotherSave) {
  const std::filesystem::path folder = FFolder.Path() / "twins";
  const std::filesystem::path copy = BackedUpCopy(folder);
  const std::string base = std::filesystem::path(copy).replace_extension().string();
  // Saved as "standard.PRD" (the window's "Speichern unter", which removes
  // "standard.prd"): its backup copies are those of "standard.prd" still.
  std::filesystem::rename(copy, base + ".PRD");
  if (std::filesystem::exists(copy)) GTEST_SKIP() << "the file system does not tell case apart";
  // The window's next open backs it up.
  Q6().Settings().SetCreateBackup(true);
  ASSERT_TRUE(::lirvo::LoadProject(base + ".PRD", false));
  ASSERT_TRUE(std::filesystem::exists(base + ".~PRD"));
  // The products backup of the save before named the new backups of the
  // parts: it went with them, and the way back is that of "standard.PRD".
  Value("LoadProject", {base + ".~prd"});
  EXPECT_EQ(LastError(), ge_FileNotFound);
  EXPECT_EQ(Status(), "There is no file " + base + ".~prd at LoadProject");
  Value("LoadProject", {base + ".~PRD"});
  EXPECT_EQ(LastError(), ge_OK) << Status();
}

TEST_F(TServerTest, ALoadDropsTheSingleProcessTotals) {
  LoadBundled();
  Value("CalcStandardDemand", {std::int32_t{0}});
  double before = 0;
  for (std::int32_t i = 0; i < 3; ++i) before += Number("GetKEA", {i});
  ASSERT_GT(before, 0);
  EXPECT_EQ(LastError(), ge_OK);
  // Another project, and the same one again: neither has those totals.
  for (const std::filesystem::path& project : {CopyBundled(FFolder.Path()), BundledProject()}) {
    Value("LoadProject", {project.string()});
    ASSERT_EQ(LastError(), ge_OK);
    for (const char* member : {"GetKEA", "GetKSA"}) {
      SCOPED_TRACE(member);
      EXPECT_EQ(Number(member, {std::int32_t{0}}), 0.0);
      EXPECT_EQ(LastError(), ge_NotCalculated);
    }
  }
  // A load by the windows counts as well.
  Value("CalcStandardDemand", {std::int32_t{0}});
  ASSERT_TRUE(::lirvo::LoadProject(BundledProject().string(), true));
  EXPECT_EQ(Number("GetKEA", {std::int32_t{1}}), 0.0);
  EXPECT_EQ(LastError(), ge_NotCalculated);
}

TEST_F(TServerTest, ValuesThatBreakTheNextStepAreRefusedWithTheWrongParameterCode) {
  LoadBundled();
  Value("SetActScenario", {std::int32_t{0}});
  const std::int32_t energy = gdt_Energy;
  const double demand = Option(0, 3).GetDemand(TLirvoDemand::gdEnergy, 0);
  const int entries = Option(0, 3).GetCountDemands(TLirvoDemand::gdEnergy);
  const std::string process = Option(0, 3).GetDemandName(TLirvoDemand::gdEnergy, 0);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, 1e308, -1e19}) {
    SCOPED_TRACE(bad);
    Value("SetDemand", {std::int32_t{3}, energy, std::int32_t{0}, bad});
    EXPECT_EQ(LastError(), ge_WrongParameter);
    EXPECT_NE(Status().find("Demand 1 of"), std::string::npos);
    Value("AddDemand", {std::int32_t{3}, process, bad});
    EXPECT_EQ(LastError(), ge_WrongParameter);
    EXPECT_NE(Status().find("Demand of"), std::string::npos);
  }
  EXPECT_EQ(Option(0, 3).GetDemand(TLirvoDemand::gdEnergy, 0), demand);
  EXPECT_EQ(Option(0, 3).GetCountDemands(TLirvoDemand::gdEnergy), entries);
  // The balance still runs.
  EXPECT_EQ(Value("Recalc"), TValue{true});
  EXPECT_EQ(LastError(), ge_OK);

  const std::string name = std::get<std::string>(Value("GetOptionName", {std::int32_t{1}}));
  for (const std::size_t length : {std::size_t{65536}, std::size_t{100000}}) {
    SCOPED_TRACE(length);
    Value("SetOptionName", {std::int32_t{1}, std::string(length, 'x')});
    EXPECT_EQ(LastError(), ge_WrongParameter);
    EXPECT_NE(Status().find("65535"), std::string::npos);
    EXPECT_EQ(Value("GetOptionName", {std::int32_t{1}}), TValue{name});
  }
  Value("SetOptionName", {std::int32_t{1}, std::string(65535, 'x')});
  EXPECT_EQ(LastError(), ge_OK);
}

TEST_F(TServerTest, SessionMembersNeedTheBus) {
  EXPECT_EQ(Call("OpenSession").Fault->ErrorName, kErrorData);
  EXPECT_EQ(Call("ReleaseSession").Fault->ErrorName, kErrorData);
}

TEST_F(TServerTest, EnergySystemOptionsShowTheirDemandsAndPlants) {
  Q6().MakerMode = true;
  LoadBundled();
  Value("SetActScenario", {std::get<std::int32_t>(Value("GetScenarioIndex", {std::string("Regionales Stromsystem")}))});
  ASSERT_EQ(LastError(), ge_OK);
  auto* scenario = dynamic_cast<TEMScenario*>(Scenarios().ActObject());
  ASSERT_NE(scenario, nullptr);
  TEMScenarioOption& option = *scenario->EMOption(1);
  EXPECT_EQ(std::get<std::int32_t>(Value("GetCountPP", {std::int32_t{1}})), option.AnzahlPP());
  EXPECT_EQ(LastError(), ge_OK);
  Value("GetCountPP", {std::int32_t{scenario->CountOptions() + 1}});
  EXPECT_EQ(LastError(), ge_IndexOutOfRange);
  // A demand put goes through the option's setter, which recomputes its balance.
  Value("SetDemandElTJ", {std::int32_t{1}, 123.0});
  EXPECT_EQ(LastError(), ge_OK);
  EXPECT_DOUBLE_EQ(Number("GetDemandElTJ", {std::int32_t{1}}), 123.0);
  EXPECT_DOUBLE_EQ(option.GetDemand(TDemandTyp::dtTJEl), 123.0);
  ASSERT_GE(option.AnzahlPP(), 1);
  EXPECT_EQ(std::get<std::string>(Value("GetPPName", {std::int32_t{1}, std::int32_t{1}})), option.GetPPName(1));
  const double hours = option.GetPPHours(1);
  Value("SetPPCount", {std::int32_t{1}, std::int32_t{1}, std::int32_t{3}});
  EXPECT_EQ(std::get<std::int32_t>(Value("GetPPCount", {std::int32_t{1}, std::int32_t{1}})), 3);
  EXPECT_DOUBLE_EQ(Number("GetPPHours", {std::int32_t{1}, std::int32_t{1}}), hours);
  EXPECT_DOUBLE_EQ(Number("GetPPHours", {std::int32_t{1}, std::int32_t{251}}), 0.0);
  EXPECT_EQ(LastError(), ge_IndexOutOfRange);
}

}  // namespace
}  // namespace lirvo::automation

namespace lirvo::automation {
namespace {

TEST_F(TServerTest, ALoadTakesTheNameTheCommandLineTakesAndChoosesNoScenario) {
  const std::filesystem::path copy = CopyBundled(FFolder.Path());
  std::filesystem::path bare = copy;
  bare.replace_extension();
  for (const std::filesystem::path& name : {bare, std::filesystem::path(bare.string() + ".txt"), copy}) {
    SCOPED_TRACE(name.string());
    Value("LoadProject", {name.string()});
    EXPECT_EQ(LastError(), ge_OK);
    EXPECT_EQ(Status(), "Loaded");
    EXPECT_EQ(FindCurrentProject()->BaseName(), bare.string());
    // Right after a load: no scenario chosen, no position.
    EXPECT_EQ(Value("GetActScenario"), TValue{std::int32_t{-1}});
    EXPECT_EQ(LastError(), ge_NoValidScenario);
    EXPECT_FALSE(Status().empty());
  }
}

TEST_F(TServerTest, ALanguageIsALocaleId) {
  const TValue language = Value("GetLanguage");
  for (const std::int32_t refused : {99999, 0x10000}) {
    SCOPED_TRACE(refused);
    Value("SetLanguage", {refused});
    EXPECT_EQ(LastError(), ge_WrongParameter);
    EXPECT_NE(Status().find(std::to_string(refused)), std::string::npos);
    EXPECT_EQ(Value("GetLanguage"), language);
  }
}

TEST_F(TServerTest, ScenarioResultsAreComputedForTheServersScenarioWhenOutOfDate) {
  LoadBundled();
  // Without a scenario: nothing to compute.
  EXPECT_EQ(Number("GetScenarioResultKEV", {std::int32_t{1}, std::int32_t{1}}), 0.0);
  EXPECT_EQ(LastError(), ge_NoValidScenario);
  EXPECT_EQ(Number("GetScenarioResultArea", {std::int32_t{1}}), 0.0);
  EXPECT_EQ(LastError(), ge_NoValidScenario);
  // Each scenario's figures, computed by Recalc one after the other.
  struct TFigures {
    double Kev = 0;
    double Area = 0;
  };
  TFigures expected[2];
  for (std::int32_t scenario : {0, 1}) {
    Value("SetActScenario", {scenario});
    ASSERT_EQ(Value("Recalc"), TValue{true});
    for (std::int32_t rt = 1; rt <= 3; ++rt)
      expected[scenario].Kev += Number("GetScenarioResultKEV", {std::int32_t{1}, rt});
    expected[scenario].Area = Number("GetScenarioResultArea", {std::int32_t{1}});
  }
  ASSERT_NE(expected[0].Kev, expected[1].Kev) << "the two scenarios must differ for this test";
  // Choosing a scenario, or loading the project again, and reading at once.
  for (const bool reload : {false, true}) {
    for (std::int32_t scenario : {0, 1, 0}) {
      SCOPED_TRACE(scenario);
      if (reload) LoadBundled();
      Value("SetActScenario", {scenario});
      double kev = 0;
      for (std::int32_t rt = 1; rt <= 3; ++rt) kev += Number("GetScenarioResultKEV", {std::int32_t{1}, rt});
      EXPECT_EQ(kev, expected[scenario].Kev);
      EXPECT_EQ(Number("GetScenarioResultArea", {std::int32_t{1}}), expected[scenario].Area);
      EXPECT_EQ(LastError(), ge_OK);
    }
  }
}

TEST_F(TServerTest, SingleProcessFiguresWaitForTheirRun) {
  LoadBundled();
  struct TCase {
    const char* member;
    std::vector<TValue> args;
  };
  const TCase cases[] = {
      {"GetStandardEmission", {std::int32_t{ei_CO2}}},
      {"GetStandardEmissionByLoc", {std::int32_t{ei_CO2}, std::string("DE")}},
      {"GetArea", {}},
      {"GetEmploymentFactor", {std::int32_t{empl_Sum}}},
      {"GetProcessTurnover", {std::int32_t{0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(Number(c.member, c.args), 0.0);
    EXPECT_EQ(LastError(), ge_NotCalculated);
  }
}

}  // namespace
}  // namespace lirvo::automation
