// The codes a client reads after a call, against the README's table: an
// index past what an object has, a write a process keeps no place for, a
// value inside the documented limits, an energy-system option the plants
// cannot meet. Every code but 0 comes with a status that names the member.
#include "bundled_server_fixture.h"
#include "automation/lirvo_automation.h"
#include "automation/lirvo_server.h"
#include "automation/member_table.h"
#include "core/context.h"
#include "core/guid.h"
#include "core/value_checks.h"
#include "processes/combustion.h"
#include "processes/extraction.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "processes/vehicle.h"
#include "project/em_scenario.h"
#include "project/scenario_collection.h"
#include "refdata/product_collection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lirvo::automation {
namespace {

/// Members a walk leaves alone: they load, save, open sessions or change
/// what every other call sees.
const std::set<std::string, std::less<>> kNotWalked = {"LoadProject", "SaveProject", "OpenSession",
                                                        "ReleaseSession", "SetLanguage", "SetAccuracy",
                                                        "ResetUnits", "CalcStandardDemand"};

/// The status of every failed call of `row` ends its first line with this.
std::string SuffixOf(const TMemberDescriptor& row) { return row.Suffix.empty() ? " at " + row.Name : row.Suffix; }

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\r')); }

/// Whether argument `k` of `row` is an index after the first argument: a
/// number that picks an entry, a slot or a kind (not a written value, not
/// the flag of GetCoupleFactor).
bool IsLaterIndex(const TMemberDescriptor& row, std::size_t k) {
  const TArgument& argument = row.In[k];
  if (k == 0 || argument.Type != 'i') return false;
  if (argument.Name == "value" || argument.Name == "NoCredit") return false;
  return !(row.Name.starts_with("Set") && k + 1 == row.In.size());
}

class TCodesTest : public TBundledServerTest {
 protected:
  std::int32_t Position(const char* member, const std::string& name) {
    const std::int32_t position = std::get<std::int32_t>(Value(member, {name}));
    EXPECT_GE(position, 0) << name;
    return position;
  }
  template <typename T>
  std::int32_t FirstProcess() {
    const TProcessCollection& processes = *ProjectProcesses();
    for (int i = 0; i < processes.Count(); ++i)
      if (dynamic_cast<const T*>(processes.Process(i))) return i;
    ADD_FAILURE() << "no process of the class in the bundled project";
    return 0;
  }
  /// The values the walk gives the first argument of `row`: every object it
  /// addresses, or every option of the current scenario.
  std::vector<std::int32_t> FirstValues(const TMemberDescriptor& row) {
    const std::string_view name = row.In[0].Name;
    int count = 3;
    if (name == "Opt" || name == "NoOpt" || name == "id") {
      count = std::get<std::int32_t>(Value("GetCountOptions"));
      std::vector<std::int32_t> options;
      for (std::int32_t opt = 1; opt <= count; ++opt) options.push_back(opt);
      return options;
    }
    if (name == "i" || name == "Proc")
      count = row.Name.find("Product") != std::string::npos && row.Name.find("Process") == std::string::npos
                  ? ProjectProducts()->Count()
                  : ProjectProcesses()->Count();
    std::vector<std::int32_t> values;
    for (std::int32_t v = 0; v < count; ++v) values.push_back(v);
    return values;
  }
};

TEST_F(TCodesTest, EveryIndexPastWhatAnObjectHasAnswersIndexOutOfRange) {
  // Driven by the member table: a new member with an index is walked too.
  // For every object (or option) the first argument reaches, a call whose
  // indexes all name something answers without code; the same call with one
  // index past every range answers ge_IndexOutOfRange, reads the preset, and
  // says why naming the member. A write may instead refuse the class (-8).
  int walked = 0;
  int checked = 0;
  for (const std::string& scenario : {std::string(), std::string("Regionales Stromsystem")}) {
    SCOPED_TRACE(scenario);
    Value("SetActScenario", {scenario.empty() ? std::int32_t{0} : Position("GetScenarioIndex", scenario)});
    ASSERT_EQ(LastError(), ge_OK);
    for (const TMemberDescriptor& row : MemberTable()) {
      if (kNotWalked.contains(row.Name) || row.In.empty() || row.In[0].Type != 'i') continue;
      std::vector<std::size_t> indexes;
      for (std::size_t k = 0; k < row.In.size(); ++k)
        if (IsLaterIndex(row, k)) indexes.push_back(k);
      if (indexes.empty()) continue;
      const bool write = row.Name.starts_with("Set");
      // A write is walked with what its read answers, so a call that takes
      // its indexes changes nothing.
      const TMemberDescriptor* read = write ? FindMember("Get" + row.Name.substr(3)) : &row;
      if (!read) continue;
      ++walked;
      for (const std::int32_t first : FirstValues(row)) {
        // Indexes that name something: 0 or 1 in each, the first combination answered without code.
        std::vector<TValue> base;
        for (std::size_t combination = 0; combination < (1u << indexes.size()) && base.empty(); ++combination) {
          std::vector<TValue> args{first};
          for (std::size_t k = 1; k < read->In.size(); ++k) {
            const auto at = std::find(indexes.begin(), indexes.end(), k);
            if (at != indexes.end())
              args.emplace_back(static_cast<std::int32_t>((combination >> (at - indexes.begin())) & 1u));
            else if (read->In[k].Type == 'i')
              args.emplace_back(std::int32_t{0});
            else
              args.emplace_back(std::string("{00000000-0000-0000-0000-000000000000}"));
          }
          const TOutcome outcome = Call(read->Name, args);
          if (!outcome.Fault && LastError() == ge_OK) {
            base = args;
            if (write) base.push_back(outcome.Result);
          }
          Status();
        }
        if (base.empty()) continue;  // the object has nothing of the kind: nothing to go past
        for (const std::size_t k : indexes) {
          // Just below the first and far past the last: an emission index starts at -3.
          const bool emission = row.In[k].Enumeration == "LirvoEmissionIndex";
          for (const std::int32_t past : {std::int32_t{99999}, emission ? kEIFirst - 1 : std::int32_t{-1}}) {
            std::vector<TValue> args = base;
            args[k] = past;
            const std::string call = row.Name + " " + std::to_string(first) + ", argument " +
                                     std::string(row.In[k].Name) + " = " + std::to_string(past);
            const TOutcome outcome = Call(row.Name, args);
            const std::int32_t code = LastError();
            const std::string status = Status();
            ++checked;
            if (write)
              EXPECT_TRUE(code == ge_IndexOutOfRange || code == ge_WrongParameter) << call << ": " << code;
            else
              EXPECT_EQ(code, ge_IndexOutOfRange) << call << ": " << status;
            EXPECT_TRUE(FirstLine(status).ends_with(SuffixOf(row))) << call << ": " << status;
            EXPECT_GT(FirstLine(status).size(), SuffixOf(row).size()) << call << ": no reason";
            if (!outcome.Fault && row.Out) {
              EXPECT_EQ(outcome.Result, row.Preset) << call;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(walked, 40);
  EXPECT_GT(checked, 4000);
}

TEST_F(TCodesTest, TheReportedIndexCasesAnswerIndexOutOfRange) {
  // The hard coal extraction and the other cases as a client met them.
  const std::int32_t extraction = FirstProcess<TGewinnung>();
  const std::int32_t vehicle = FirstProcess<TVerkehrsmittel>();
  struct TCase {
    const char* member;
    std::vector<TValue> args;
    TValue preset;
  };
  const TCase cases[] = {
      {"GetProcessAuxFactor", {extraction, std::int32_t{99999}}, 0.0},
      {"GetProcessCoupleRatio", {extraction, std::int32_t{-1}}, 0.0},
      {"GetProcessEFByDM", {extraction, std::int32_t{ei_CO2}, std::int32_t{99999}, std::int32_t{0}}, 0.0},
      {"GetProcessOutput", {extraction, std::int32_t{-1}}, GUIDToString(NullGUID)},
      {"GetProcessReference", {extraction, std::int32_t{99999}}, std::string()},
      {"GetProcessInputValue", {extraction, std::int32_t{-1}}, 0.0},
      {"GetCoupleFactor", {extraction, std::int32_t{-1}, std::int32_t{0}}, 0.0},
      {"GetProcessFuelGUID", {extraction, std::int32_t{4}}, std::string()},
      {"GetProcessEmployees", {vehicle, std::int32_t{6}}, 0.0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(Value(c.member, c.args), c.preset);
    EXPECT_EQ(LastError(), ge_IndexOutOfRange);
    const std::string status = Status();
    EXPECT_TRUE(status.ends_with(SuffixOf(*FindMember(c.member)))) << status;
  }
}

TEST_F(TCodesTest, WritesAProcessKeepsNoPlaceForSayWhy) {
  const std::int32_t extraction = FirstProcess<TGewinnung>();
  const std::int32_t vehicle = FirstProcess<TVerkehrsmittel>();
  const double capacity = std::get<double>(Value("GetProcessPower", {vehicle}));
  struct TCase {
    const char* member;
    std::vector<TValue> args;
    const char* reason;
  };
  const TCase cases[] = {
      // Its own capacity written back: a vehicle's follows from its mileage.
      {"SetProcessPower", {vehicle, capacity}, "follows from its mileage"},
      {"SetProcessPower", {vehicle, 150000.0}, "follows from its mileage"},
      {"SetProcessInputTransportLength", {extraction, 0.0}, "keeps no input transport: it has no main input link"},
      {"SetProcessInputProcessGUID", {extraction, GUIDToString(NullGUID)},
       "keeps no main input process: it is an extraction"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_FALSE(Call(c.member, c.args).Fault);
    EXPECT_EQ(LastError(), ge_WrongParameter);
    const std::string status = Status();
    EXPECT_NE(status.find(c.reason), std::string::npos) << status;
    EXPECT_EQ(status.find("internal error"), std::string::npos) << status;
    EXPECT_TRUE(status.ends_with(SuffixOf(*FindMember(c.member)))) << status;
  }
  EXPECT_EQ(Value("GetProcessPower", {vehicle}), TValue{capacity});
}

TEST_F(TCodesTest, TheEfficiencyLimitsAreThoseOfTheNetEfficiencyTheMemberTakes) {
  // A combustion whose flue-gas stages take energy off its output: its net
  // efficiency is below its efficiency, so the largest net efficiency has
  // an efficiency a little above the same limit behind it.
  const TProcessCollection& processes = *ProjectProcesses();
  std::int32_t plant = -1;
  for (int i = 0; i < processes.Count() && plant < 0; ++i) {
    auto* combustion = dynamic_cast<TVerbrennung*>(processes.Process(i));
    if (combustion && combustion->NetEtaAt(1.0) < 1.0) plant = i;
  }
  ASSERT_GE(plant, 0) << "no combustion with flue-gas stages in the bundled project";
  for (const double net : {kMaxEfficiency, kMinEfficiency}) {
    SCOPED_TRACE(net);
    Value("SetProcessEta", {plant, net});
    EXPECT_EQ(LastError(), ge_OK) << Status();
    EXPECT_NEAR(std::get<double>(Value("GetProcessEta", {plant})), net, 1e-9 * net);
  }
  // Beyond the limits: refused, nothing changes.
  for (const double net : {kMaxEfficiency * (1 + 1e-12), kMinEfficiency * (1 - 1e-9)}) {
    SCOPED_TRACE(net);
    Value("SetProcessEta", {plant, net});
    EXPECT_EQ(LastError(), ge_WrongParameter);
    EXPECT_TRUE(Status().ends_with(" at ProcessEta"));
    EXPECT_NEAR(std::get<double>(Value("GetProcessEta", {plant})), kMinEfficiency, 1e-9 * kMinEfficiency);
  }
}

TEST_F(TCodesTest, AnEnergySystemOptionThePlantsCannotMeetSaysWhichDemandAndWhy) {
  Q6().MakerMode = true;
  Value("SetActScenario", {Position("GetScenarioIndex", "Regionales Stromsystem")});
  ASSERT_EQ(Value("Recalc"), TValue{true}) << Status();
  auto* scenario = dynamic_cast<TEMScenario*>(dynamic_cast<TScenarioCollection*>(
                                                  Q6().ProjectCollections.Get(TCollectionSlot::Scenarios))
                                                  ->ActObject());
  ASSERT_NE(scenario, nullptr);
  const std::string option = scenario->EMOption(1)->GetName();
  struct TCase {
    const char* member;
    std::vector<TValue> args;
    const char* demand;  ///< the demand named, as the option's window names it
  };
  // A capacity no plant of the option has, and the output of nine units
  // where the demand takes that of one.
  const TCase cases[] = {
      {"SetDemandElMW", {std::int32_t{1}, 1e6}, "elektrische Leistung: Kraftwerke "},
      {"SetPPCount", {std::int32_t{1}, std::int32_t{1}, std::int32_t{9}}, "elektrische Arbeit: Kraftwerke "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.member);
    const TValue before = Value("Get" + std::string(c.member).substr(3),
                                std::vector<TValue>(c.args.begin(), c.args.end() - 1));
    Value(c.member, c.args);
    ASSERT_EQ(LastError(), ge_OK) << Status();
    EXPECT_EQ(Value("Recalc"), TValue{false});
    EXPECT_EQ(LastError(), ge_InternalError);
    const std::string status = Status();
    EXPECT_NE(status.find("Option '" + option + "'"), std::string::npos) << status;
    EXPECT_NE(status.find(c.demand), std::string::npos) << status;
    EXPECT_NE(status.find("Bedarf mit Verlusten"), std::string::npos) << status;
    std::vector<TValue> back = c.args;
    back.back() = before;
    Value(c.member, back);
    ASSERT_EQ(LastError(), ge_OK) << Status();
    EXPECT_EQ(Value("Recalc"), TValue{true}) << Status();
  }
}

TEST_F(TCodesTest, TheReadmeTableNamesEveryCode) {
  // The README of the source tree: its table of codes lists every code of
  // the enumeration, and none that is not one.
  std::ifstream readme(LIRVO_README);
  ASSERT_TRUE(readme) << "README.md not found";
  const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
  const std::size_t automation = text.find("## Automation");
  ASSERT_NE(automation, std::string::npos);
  const std::string section = text.substr(automation, text.find("\n## ", automation + 1) - automation);
  std::set<std::int32_t> documented;
  const std::regex row(R"(\n\s*\| (-?\d+) \| )");
  for (auto it = std::sregex_iterator(section.begin(), section.end(), row); it != std::sregex_iterator(); ++it)
    documented.insert(std::stoi((*it)[1]));
  std::set<std::int32_t> codes;
  for (const TEnumeration& enumeration : Enumerations())
    if (enumeration.Name == "LirvoErrorCodes")
      for (const auto& [name, number] : enumeration.Values) codes.insert(number);
  EXPECT_EQ(documented, codes);
}

}  // namespace
}  // namespace lirvo::automation
