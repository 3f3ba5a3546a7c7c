/*
 * Takes scenario and option records through storing and loading and checks bytes, links and
 * errors. A test either stores a built object and loads it back, or puts a record together by hand
 * in the layout of a given file version. Demands refer to their processes by name in older records
 * and by GUID in newer ones, so the fixture's processes must exist before a load. A second fixture
 * builds on the first and does the same with whole part files in a temporary directory.
 */
#include "core/collection_reader.h"
#include "core/errors.h"
#include "core/file_extensions.h"
#include "core/part_file.h"
#include "core/safe_file.h"
#include "project/generic_scenario.h"
#include "project/scenario_collection.h"
#include "refdata/object_records.h"
#include "scenario_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using scenariotest::LoadAs;
using scenariotest::MakeScenario;
using recordtest::OldObjectRecord;
using modeltest::StoredRecord;
using linktest::TBytes;
using modeltest::TestGUID;
using scenariotest::TScenarioProject;
using linktest::TTestProcess;

class ScenarioRecordTest : public ::testing::Test {
 protected:
  ScenarioRecordTest()
      : gas(project.Net.AddProcess("Gas")), coal(project.Net.AddProcess("Kohle")),
        truck(project.Net.AddProcess("Lkw")) {
    // Links are stored by GUID, so fixed ones keep the stored records the same from run to run.
    gas.SetGUID(TestGUID(0xBEEF0001, 1));
    coal.SetGUID(TestGUID(0xBEEF0001, 2));
    truck.SetGUID(TestGUID(0xBEEF0001, 3));
  }

  /// Puts a demand of `value` on `process` at the end of `group`.
  static void Demand(TLirvoScenarioOption& option, TLirvoDemand group, TLirvoObject& process, double value) {
    auto link = std::make_unique<TIOLink>();
    link->SetLinkObject(&process);
    link->SetValue(value);
    option.InsertDemand(group, option.GetCountDemands(group), std::move(link));
  }

  /// A generic scenario with three options and demands in every group.
  std::unique_ptr<TLirvoScenario> FilledScenario(std::uint8_t n = 1) {
    auto scenario = MakeScenario("Szenario " + std::to_string(n), 3, n);
    // The scenario number goes into the first part of the GUID and the slot into the second, so n
    // = 2 and i = 3 give TestGUID(0x0B710002, 3). Options of different scenarios therefore never
    // share a GUID.
    for (int i = 1; i <= 3; ++i) scenario->GetOption(i)->SetGUID(TestGUID(0x0B710000 + n, static_cast<std::uint8_t>(i)));
    TLirvoScenarioOption& first = *scenario->GenericOption(1);
    Demand(first, TLirvoDemand::gdEnergy, gas, 12.5);
    Demand(first, TLirvoDemand::gdEnergy, coal, -3);
    Demand(first, TLirvoDemand::gdGoods, truck, 1e6);
    TLirvoScenarioOption& third = *scenario->GenericOption(3);
    // Each group gets a different value, 1 for the first up to 6 for the last, so groups read in
    // the wrong order show up as wrong sums. The second option stays without demands.
    for (TLirvoDemand group : kAllDemandGroups) Demand(third, group, gas, 1 + static_cast<int>(group));
    return scenario;
  }

  /// A list record as files up to version 222 hold it: demands by process name.
  static std::string NamedList(const std::vector<std::pair<std::string, double>>& entries) {
    TBytes b;
    const auto n = static_cast<std::int16_t>(entries.size());
    // The header is 21191, the count twice and half the count rounded down: 2, 2, 1 for two
    // entries, 1, 1, 0 for one and three zeros for none.
    b.I16(21191).I16(n).I16(n).I16(static_cast<std::int16_t>(n / 2));
    for (const auto& [name, value] : entries) b.I16(21160).Short(name).Dbl(value);
    return b.Str();
  }

  // Must stay declared before the references: members are initialised in declaration order, and
  // the references are bound by calls on project.Net.
  TScenarioProject project;
  TTestProcess& gas;
  TTestProcess& coal;
  TTestProcess& truck;
};

// --- Option records -----------------------------------------------------------------------

TEST_F(ScenarioRecordTest, OptionRecordRoundTripsByteForByte) {
  auto scenario = FilledScenario();
  const TLirvoScenarioOption& option = *scenario->GenericOption(1);
  const std::string bytes = StoredRecord(option);

  // The six groups follow the object record.
  TBytes groups;
  // Energy with two entries comes first, then materials with none, goods with one and three more
  // empty groups. An empty group is still written with its full header, not as a bare zero.
  groups.I16(21191).I16(2).I16(2).I16(1);
  groups.I16(21160).Guid(gas.GetGUID()).Dbl(12.5).I16(21160).Guid(coal.GetGUID()).Dbl(-3);
  groups.I16(21191).I16(0).I16(0).I16(0);
  groups.I16(21191).I16(1).I16(1).I16(0).I16(21160).Guid(truck.GetGUID()).Dbl(1e6);
  for (int g = 0; g < 3; ++g) groups.I16(21191).I16(0).I16(0).I16(0);
  // Also keeps the subtraction in the next check from wrapping round, since both sizes are
  // unsigned.
  ASSERT_GT(bytes.size(), groups.Str().size());
  EXPECT_EQ(bytes.substr(bytes.size() - groups.Str().size()), groups.Str());

  // Starts at 1 so that a load which never sets it cannot pass the check for 0 bytes left.
  std::size_t left = 1;
  auto loaded = LoadAs<TLirvoScenarioOption>(bytes, 243, &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(StoredRecord(*loaded), bytes);
  EXPECT_EQ(loaded->GetDemandInput(TLirvoDemand::gdEnergy, 1)->GetLinkObject(), &coal);
  EXPECT_EQ(loaded->NachfrageBei(&truck), 1e6);
}

TEST_F(ScenarioRecordTest, OlderOptionRecordsHoldFewerGroupsAndNameTheirProcesses) {
  struct TCase {
    int version;
    int groupsInFile;
  };
  // 221 and 222 lie on either side of the change from four groups to six. Version 222 has six
  // groups but still names its processes, so it covers the two rules apart from each other.
  for (const TCase c : {TCase{215, 4}, TCase{221, 4}, TCase{222, 6}}) {
    std::string bytes = OldObjectRecord(c.version, "Alt", TestGUID(0xA1, 1));
    bytes += NamedList({{"Gas", 4}, {"Kohle", 5}});
    // A zero tag of two bytes stands in place of the list and must load as an empty group, just
    // like the list with a zero count written for the fourth group.
    bytes += std::string(2, '\0');  // materials: no list
    bytes += NamedList({{"Lkw", 7}});
    bytes += NamedList({});
    if (c.groupsInFile == 6) bytes += NamedList({{"Gas", 8}}) + NamedList({{"Kohle", 9}});
    std::size_t left = 1;
    auto option = LoadAs<TLirvoScenarioOption>(bytes, c.version, &left);
    SCOPED_TRACE(c.version);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(option->GetCountDemands(TLirvoDemand::gdEnergy), 2);
    EXPECT_EQ(option->GetCountDemands(TLirvoDemand::gdMaterial), 0);
    EXPECT_EQ(option->GetDemandInput(TLirvoDemand::gdGoods, 0)->GetLinkObject(), &truck);
    EXPECT_EQ(option->GetCountDemands(TLirvoDemand::gdResiduals), c.groupsInFile == 6 ? 1 : 0);
    EXPECT_EQ(option->GetSum(TLirvoDemand::gdMoney), c.groupsInFile == 6 ? 9 : 0);
    // The demand on a process is summed over the groups: 4 from energy plus 8 from residuals gives
    // 12, or just 4 where the file ends after four groups.
    EXPECT_EQ(option->NachfrageBei(&gas), c.groupsInFile == 6 ? 12 : 4);
    // The source named by the old record is dropped: an option's source is its scenario's.
    EXPECT_EQ(option->GetSource(), nullptr);
    EXPECT_TRUE(option->SourceLink() == nullptr || option->SourceLink()->IsEmpty());
  }
}

TEST_F(ScenarioRecordTest, ACountBeyondTheDataIsAnErrorNamingTheFile) {
  std::string bytes = OldObjectRecord(243, "Kurz", TestGUID(0xA1, 2));
  // The header promises 40 entries but only one follows, so the load runs out of data. The error
  // must carry "proj.szn", the file name LoadAs passes in.
  bytes += TBytes().I16(21191).I16(40).I16(40).I16(20).I16(21160).Guid(gas.GetGUID()).Dbl(1).Str();
  try {
    LoadAs<TLirvoScenarioOption>(bytes, 243);
    FAIL() << "no error";
  } catch (const EQ6Error& e) {
    EXPECT_NE(std::string(e.what()).find("proj.szn"), std::string::npos) << e.what();
  }
  // A negative count must be an error too, not be taken for an empty list.
  bytes = OldObjectRecord(243, "Negativ", TestGUID(0xA1, 3)) + TBytes().I16(21191).I16(-2).I16(0).I16(0).Str();
  EXPECT_THROW(LoadAs<TLirvoScenarioOption>(bytes, 243), EQ6Error);
}

// --- Scenario records -------------------------------------------------------------------

TEST_F(ScenarioRecordTest, ScenarioRecordRoundTripsByteForByte) {
  auto scenario = FilledScenario();
  const std::string bytes = StoredRecord(*scenario);
  std::size_t left = 1;
  auto loaded = LoadAs<TLirvoScenario>(bytes, 243, &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(StoredRecord(*loaded), bytes);
  ASSERT_EQ(loaded->CountOptions(), 3);
  for (int i = 1; i <= 3; ++i) {
    // The loaded options must belong to the loaded scenario and know their slots, while their
    // GUIDs stay those of the options that were stored.
    EXPECT_EQ(loaded->GetOption(i)->OwnerIndex(), i);
    EXPECT_EQ(loaded->GetOption(i)->OptionOwner(), loaded.get());
    EXPECT_EQ(loaded->GetOption(i)->GetGUID(), scenario->GetOption(i)->GetGUID());
  }
  EXPECT_EQ(loaded->GenericOption(3)->GetSum(TLirvoDemand::gdMoney), 6);
}

/// An option record of `version` with four empty groups (files up to 221) or six.
std::string OldOptionRecord(int version, const std::string& name, std::uint8_t n) {
  // Inside a scenario record an option is preceded by its class tag, 21190. LoadAs for a single
  // option takes the record without it.
  std::string record = TBytes().I16(21190).Str() + OldObjectRecord(version, name, TestGUID(0x0B7, n));
  // An empty group takes two zero bytes, so four groups make 8 bytes and six make 12.
  record += std::string(version > 221 ? 12 : 8, '\0');
  return record;
}

TEST_F(ScenarioRecordTest, FilesOfVersions214To225CarryAShortStringAfterTheObjectRecord) {
  // 214 and 225 are the first and last versions with the extra string; 213 and 226 are their
  // neighbours without it. If the string were not skipped in the right versions, the option tags
  // would be read from the wrong place.
  for (int version : {213, 214, 220, 225, 226, 243}) {
    const bool extra = version >= 214 && version <= 225;
    std::string bytes = OldObjectRecord(version, "Alt", TestGUID(0x5C, 1));
    if (extra) bytes += TBytes().Short("verworfen").Str();
    bytes += OldOptionRecord(version, "Erste", 1);
    // A scenario record has 20 option slots. One is used here, and each of the other 19 is a
    // two-byte zero tag.
    bytes += std::string(2 * 19, '\0');
    std::size_t left = 1;
    auto scenario = LoadAs<TLirvoScenario>(bytes, version, &left);
    SCOPED_TRACE(version);
    EXPECT_EQ(left, 0u);
    ASSERT_EQ(scenario->CountOptions(), 1);
    EXPECT_EQ(scenario->GetOption(1)->DomName(), "Erste");
    EXPECT_EQ(scenario->GetOption(1)->Locale(), scenario->Locale());
  }
}

TEST_F(ScenarioRecordTest, EmptyOptionRecordsAreCompacted) {
  std::string bytes = OldObjectRecord(243, "Lücken", TestGUID(0x5C, 2));
  // The 20 slots are one empty, A, five empty, B and twelve empty. A moves from slot 2 to 1 and B
  // from slot 8 to 2, and their owner indexes must follow.
  bytes += std::string(2, '\0') + OldOptionRecord(243, "A", 1) + std::string(2 * 5, '\0') +
           OldOptionRecord(243, "B", 2) + std::string(2 * 12, '\0');
  auto scenario = LoadAs<TLirvoScenario>(bytes, 243);
  ASSERT_EQ(scenario->CountOptions(), 2);
  EXPECT_EQ(scenario->GetOption(1)->DomName(), "A");
  EXPECT_EQ(scenario->GetOption(2)->DomName(), "B");
  EXPECT_EQ(scenario->GetOption(2)->OwnerIndex(), 2);
  EXPECT_EQ(scenario->GetOption(3), nullptr);
}

TEST_F(ScenarioRecordTest, AScenarioWithoutOptionsGetsANewFirstOption) {
  // All 20 slots are empty, yet a loaded scenario must hold at least one option, so the load has
  // to make one with its own GUID and owner.
  const std::string bytes = OldObjectRecord(243, "Leer", TestGUID(0x5C, 3)) + std::string(2 * 20, '\0');
  auto scenario = LoadAs<TLirvoScenario>(bytes, 243);
  ASSERT_EQ(scenario->CountOptions(), 1);
  TScenarioOption* option = scenario->GetOption(1);
  EXPECT_NE(dynamic_cast<TLirvoScenarioOption*>(option), nullptr);
  EXPECT_FALSE(option->GetGUID().IsNull());
  EXPECT_EQ(option->OptionOwner(), scenario.get());
  EXPECT_EQ(option->OwnerIndex(), 1);
}

TEST_F(ScenarioRecordTest, ARecordThatIsNoOptionIsRefusedNamingTheSource) {
  // A plain model object (registered) in an option slot.
  std::string bytes = OldObjectRecord(243, "Fremd", TestGUID(0x5C, 4));
  // The tag 21068 belongs to a known class, so the object could be created; it is refused because
  // its class is no option. The message must name that class and the file.
  bytes += TBytes().I16(21068).Str() + OldObjectRecord(243, "Objekt", TestGUID(0x0B, 9)) + std::string(2 * 19, '\0');
  try {
    LoadAs<TLirvoScenario>(bytes, 243);
    FAIL() << "no error";
  } catch (const EQ6Error& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("proj.szn"), std::string::npos) << text;
    EXPECT_NE(text.find("TLirvoObject"), std::string::npos) << text;
  }
  // An unknown tag and a record cut short.
  bytes = OldObjectRecord(243, "Fremd", TestGUID(0x5C, 5)) + TBytes().I16(30000).Str() + std::string(2 * 19, '\0');
  EXPECT_THROW(LoadAs<TLirvoScenario>(bytes, 243), EQ6InternalError);
  // Only 7 of the 20 slot tags are there before the data ends.
  bytes = OldObjectRecord(243, "Kurz", TestGUID(0x5C, 6)) + std::string(2 * 7, '\0');
  EXPECT_THROW(LoadAs<TLirvoScenario>(bytes, 243), EQ6Error);
}

// A scenario record in an option slot used to be read, options and all,
// before its class was checked: a damaged file nesting scenarios thousands
// deep overflowed the stack instead of being refused.
TEST_F(ScenarioRecordTest, AScenarioInAnOptionSlotIsRefusedBeforeItsRecordIsRead) {
  // Each level is the object record of a scenario followed by the tag of another scenario in its
  // first slot, so the next level starts where that nested record would.
  const std::string level = OldObjectRecord(243, "Tief", TestGUID(0x5C, 7)) + TBytes().I16(21189).Str();
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += level;
  try {
    LoadAs<TLirvoScenario>(bytes, 243);
    FAIL() << "no error";
  } catch (const EQ6Error& e) {
    const std::string text = e.what();
    // "option record 1" shows that the outermost scenario refused its first slot.
    EXPECT_NE(text.find("option record 1: TLirvoScenario is no option"), std::string::npos) << text;
  }
}

TEST_F(ScenarioRecordTest, OptionsAreSavedWhateverTheLanguageShown) {
  // With this setting GetName returns the English name, so the second option shows an empty name
  // although it has a German one. An empty shown name must not make the save treat the slot as
  // unused.
  Q6().NameLanguage = -1;  // English names shown
  auto scenario = MakeScenario("Sprache", 3);
  scenario->GetOption(2)->SetDomName("Nur deutsch");
  scenario->GetOption(2)->SetEngName("");
  scenario->GetOption(3)->SetDomName("");
  scenario->GetOption(3)->SetEngName("");
  ASSERT_EQ(scenario->GetOption(2)->GetName(), "");

  auto loaded = LoadAs<TLirvoScenario>(StoredRecord(*scenario), 243);
  ASSERT_EQ(loaded->CountOptions(), 3);
  EXPECT_EQ(loaded->GetOption(2)->DomName(), "Nur deutsch");
  EXPECT_EQ(loaded->GetOption(2)->EngName(), "");
  EXPECT_EQ(loaded->GetOption(3)->DomName(), "");
  // The record that was loaded had been stored with the other setting. Equal bytes now show that
  // the setting leaves no trace in a record.
  Q6().NameLanguage = 0;
  EXPECT_EQ(StoredRecord(*loaded), StoredRecord(*scenario));
}

// --- The scenarios part file ---------------------------------------------------------------

class ScenarioPartFileTest : public ScenarioRecordTest {
 protected:
  ScenarioPartFileTest() : dir_(MakeTempFile("scenarios")) {
    // Whatever file may exist at the path has to go first, because a directory cannot be created
    // over it.
    fs::remove(dir_);
    fs::create_directories(dir_);
    base_ = (dir_ / "projekt").string();
    modeltest::UseProjectBaseName(base_);
  }
  ~ScenarioPartFileTest() override {
    // Puts the extensions back for the tests that follow, even if a check in this one failed.
    SetOldFileExtensions(false);
    fs::remove_all(dir_);
  }

  fs::path dir_;
  std::string base_;
};

TEST_F(ScenarioPartFileTest, WrittenReadAndWrittenAgainGivesTheSameBytes) {
  project.Scenarios.AddObject(FilledScenario(1));
  project.Scenarios.AddObject(MakeScenario("Zweites", 1, 2));
  ASSERT_TRUE(project.Scenarios.ExportCol(false, nullptr));
  const std::string file = base_ + ".szn";
  const std::string first = ReadWholeFile(file);

  auto reader = TQ6BinaryFileReader::Open(file);
  std::unique_ptr<TScenarioCollection> read = ReadScenarioCollection(*reader);
  ASSERT_EQ(read->Count(), 2);
  EXPECT_EQ(read->Scenario(0)->CountOptions(), 3);
  EXPECT_EQ(read->Scenario(1)->GetOption(1)->DomName(), "Option 1");
  EXPECT_EQ(reader->Remaining(), 1u);  // the end byte

  // With the first file gone, the bytes compared below can only come from the second export.
  fs::remove(file);
  ASSERT_TRUE(read->ExportCol(false, nullptr));
  EXPECT_EQ(ReadWholeFile(file), first);
}

TEST_F(ScenarioPartFileTest, OldFileExtensionsSelectTheOlderForm) {
  EXPECT_EQ(project.Scenarios.DefaultExt(), ".szn");
  // The switch takes effect at once on an existing collection, for the extension it reports and
  // for the file it writes.
  SetOldFileExtensions(true);
  EXPECT_EQ(project.Scenarios.DefaultExt(), ".scn");
  project.Scenarios.AddObject(MakeScenario("Alt", 1));
  ASSERT_TRUE(project.Scenarios.ExportCol(false, nullptr));
  EXPECT_TRUE(fs::exists(base_ + ".scn"));
}

TEST_F(ScenarioPartFileTest, APartOfAnotherCollectionOrWithForeignObjectsIsRefused) {
  project.Sources.UnknownSource();
  // A complete part file of the source collection: it is refused for being the wrong collection,
  // not for being damaged. It must be committed before the reader opens it.
  TQ6FileWriter sources(base_ + ".q6s", false);
  project.Sources.StoreBody(sources, nullptr);
  sources.Commit();
  auto reader = TQ6BinaryFileReader::Open(base_ + ".q6s");
  EXPECT_THROW(ReadScenarioCollection(*reader), EQ6Error);

  // A source inside a scenario collection.
  TQ6FileWriter mixed(base_ + ".szn", false);
  // A collection header written by hand for one object: the tag, the count twice and half the
  // count rounded down, as in the demand lists. The zero byte after the object ends the file.
  mixed.WriteInt16(kTagTScenarioCollection);
  mixed.WriteInt16(1);
  mixed.WriteInt16(1);
  mixed.WriteInt16(0);
  WriteObject(&project.Sources.UnknownSource(), mixed);
  mixed.WriteByte(0);
  mixed.Commit();
  reader = TQ6BinaryFileReader::Open(base_ + ".szn");
  try {
    (void)ReadScenarioCollection(*reader);
    FAIL() << "no error";
  } catch (const EQ6Error& e) {
    // Objects are counted from 1 in the message, so this is the first one.
    EXPECT_NE(std::string(e.what()).find("object 1"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace lirvo
