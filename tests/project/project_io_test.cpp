#include "project/project_io.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/errors.h"
#include "core/file_extensions.h"
#include "core/part_file.h"
#include "core/restore_on_exit.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "processes/turnover_list.h"
#include "project_test_support.h"
#include "../read_only_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lirvo {
namespace {

using namespace projtest;

/// Counts the parts a save writes in `calls` and fails part number `failAt`
/// (1-based; 0: none) as a full disk would.
class TPartFailure final : public IPartWriteObserver {
 public:
  TPartFailure(int& calls, int failAt) : FCalls(calls), FFailAt(failAt) {}
  void PartWritten(const fs::path& target) override {
    if (++FCalls == FFailAt) throw EQ6Error(target.string() + ": disk full");
  }

 private:
  int& FCalls;
  int FFailAt;
};

class ProjectFiles : public ::testing::Test {
 public:
  /// Saves the sample project `name` quietly and answers its files.
  TFileSet SaveSample(const std::string& name, const std::string& tag = "") {
    MakeSampleProject(Env.Base(name), tag);
    EXPECT_TRUE(SaveProject(true));
    Headless().Clear();
    return ReadFolder(Env.Dir);
  }
  std::string File(const std::string& name) const { return (Env.Dir / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const { WriteFileAtomically(Env.Dir / name, bytes); }
  bool Exists(const std::string& name) const { return fs::exists(Env.Dir / name); }

  TProjectEnv Env;
};

/// The object counts of the collections of a project, in slot order.
std::array<int, kCollectionSlotCount> Counts(const TProject& project) {
  std::array<int, kCollectionSlotCount> counts{};
  for (TCollectionSlot slot : kAllCollectionSlots)
    counts[static_cast<std::size_t>(slot)] = ListCount(project.Collection(slot));
  return counts;
}

/// Gives `process` a turnover cache whose entries are the processes of
/// `chain`, in collection order, with the turnovers 0.5, 1, 1.5, ...
void GiveTurnoverCache(TProzess& process, const std::vector<TProzess*>& chain) {
  process.CalcStandardDemand(1, false);
  ASSERT_NE(process.TurnoverList(), nullptr);
  TProcessCollection& processes = *CurrentProject().Processes();
  for (int i = 0; i < processes.Count(); ++i) processes.Process(i)->ClearMenge();
  double turnover = 1;
  for (TProzess* member : chain) member->AddTurnover(turnover++);
  process.TurnoverList()->Build(0.5);
}

/// A part file with a valid header whose collection body breaks off.
std::string Truncated(const std::string& bytes) { return bytes.substr(0, kQ6FileHeaderSize + 9); }

const std::vector<std::string> kSampleFiles{"a.cat", "a.cst", "a.ext", "a.ggr", "a.ghg", "a.prd",
                                            "a.prz", "a.q6s", "a.ref", "a.std", "a.szn"};

// ---- Round trip -----------------------------------------------------------------------------------

TEST_F(ProjectFiles, LoadSaveLoadGivesByteIdenticalParts) {
  const TFileSet saved = SaveSample("a");
  EXPECT_EQ(Names(saved), kSampleFiles);
  const auto counts = Counts(CurrentProject());

  for (int round = 0; round < 2; ++round) {
    // Without extension the products file is meant.
    ASSERT_TRUE(LoadProject(Env.Base("a"), true));
    EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts()[0];
    TProject& loaded = CurrentProject();
    EXPECT_EQ(Counts(loaded), counts);
    EXPECT_FALSE(loaded.HasUnsavedChanges());
    EXPECT_EQ(loaded.FileVersion, kQ6FileVersion);
    EXPECT_EQ(loaded.BaseName(), Env.Base("a"));
    EXPECT_EQ(MainCaption(), Env.Base("a") + " - LIRVO");
    TProzess* plant = loaded.Processes()->Process(0);
    EXPECT_EQ(plant->GetErzeugnis()->GetGUID(), sample::kProduct);
    EXPECT_EQ(plant->GetLocation().GetName(), "Werk Nord");
    ASSERT_TRUE(SaveProject(true));
    EXPECT_EQ(ReadFolder(Env.Dir), saved) << "round " << round;
  }
}

// ---- Missing parts --------------------------------------------------------------------------------

TEST_F(ProjectFiles, MissingPartsStartEmptyWithTheirMessages) {
  struct TCase {
    const char* File;
    std::optional<TCollectionSlot> Slot;  ///< none: the locations
    const char* Message;                  ///< nullptr: silent
  };
  const TCase cases[] = {
      {"a.q6s", TCollectionSlot::Sources, "Creating new sources file"},
      {"a.ggr", std::nullopt, "Die Datei mit den Ortsbezügen wurde nicht gefunden.\r\nEine neue Datei wurde aufgebaut."},
      {"a.cat", TCollectionSlot::Categories, "Datei 'Kategorien' nicht vorhanden "},
      {"a.ref", TCollectionSlot::References, "Datei 'Referenzen' nicht vorhanden "},
      {"a.ghg", TCollectionSlot::GHGFactors, "Datei 'Treibhausgasfaktoren' nicht vorhanden "},
      {"a.cst", TCollectionSlot::CostFactors, "Datei 'Ökonomische Kennwerte' nicht vorhanden "},
      {"a.ext", TCollectionSlot::Externalities, "Datei 'Externalitäten' nicht vorhanden "},
      {"a.prz", TCollectionSlot::Processes, nullptr},
      {"a.szn", TCollectionSlot::Scenarios, nullptr},
      {"a.std", TCollectionSlot::Standards, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    SaveSample("a");
    const auto counts = Counts(CurrentProject());
    fs::remove(File(c.File));
    // The previous project's collections must not stand in for missing parts.
    MakeSampleProject(Env.Base("other"), "X");
    std::string failure;
    ASSERT_TRUE(LoadProject(File("a.prd"), true, &failure)) << failure;
    const TProject& loaded = CurrentProject();
    for (TCollectionSlot slot : kAllCollectionSlots) {
      const int count = ListCount(loaded.Collection(slot));
      ASSERT_NE(loaded.Collection(slot), nullptr);
      if (slot == TCollectionSlot::Sources && c.Slot == slot) {
        EXPECT_GT(count, 0);  // rebuilt from the names the objects carry
      } else if (c.Slot == slot) {
        EXPECT_EQ(count, 0);
      } else {
        EXPECT_EQ(count, counts[static_cast<std::size_t>(slot)]) << static_cast<int>(slot);
      }
    }
    // Without the locations part the process's sublocation comes back as "Unknown".
    EXPECT_EQ(loaded.LocationTree()->FindByName("Werk Nord") == nullptr, !c.Slot.has_value());
    if (c.Message) {
      EXPECT_TRUE(Shown(c.Message));
    } else {
      EXPECT_FALSE(Shown("nicht vorhanden"));
      EXPECT_FALSE(Shown("nicht gefunden"));
    }
    for (const auto& name : kSampleFiles) fs::remove(File(name));
  }
}

TEST_F(ProjectFiles, AMissingProductsFileChangesNothing) {
  SaveSample("a");
  TProject* before = &CurrentProject();
  EXPECT_THROW(LoadProject(File("b.prd"), true), EQ6Error);
  EXPECT_EQ(&CurrentProject(), before);
  EXPECT_FALSE(LoadProject("", true));
}

TEST_F(ProjectFiles, ScenariosAreReadWithoutProcessesAndStandardsAreAlwaysWritten) {
  SaveSample("a");
  fs::remove(File("a.prz"));
  ASSERT_TRUE(LoadProject(File("a.prd"), true));
  EXPECT_EQ(CurrentProject().Processes()->Count(), 0);
  EXPECT_EQ(CurrentProject().Scenarios()->Count(), 1);

  // Without standards the file is written empty, not left as it was.
  TStandardCollection& standards = *CurrentProject().Standards();
  (void)standards.DeleteObject(standards.Object(0));
  ASSERT_TRUE(SaveProject(true));
  ASSERT_TRUE(LoadProject(File("a.prd"), true));
  EXPECT_EQ(CurrentProject().Standards()->Count(), 0);
  EXPECT_TRUE(Exists("a.prz"));
}

TEST_F(ProjectFiles, TheFirstScenarioIsCurrentAfterLoadingWithoutANotice) {
  SaveSample("a");
  ASSERT_TRUE(LoadProject(File("a.prd"), true));
  // The files do not keep the current scenario; the balance must not report it missing.
  EXPECT_EQ(GetActScenario(), CurrentProject().Scenarios()->Object(0));
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts()[0];
}

TEST_F(ProjectFiles, TheProductsFileVersionDecidesTheRepairsAndNotices) {
  struct TCase {
    int Version;
    bool OldProcessFile;
    bool FixedItems, Upgrade, Outdated, Notice;
  };
  const TCase cases[] = {
      {243, false, false, false, false, false}, {242, false, false, true, false, false},
      {230, false, false, true, true, false},   {226, false, false, true, true, false},
      {225, false, true, true, true, false},    {216, false, true, true, true, false},
      {216, true, true, true, true, true},      {217, true, true, true, true, false},
  };
  Q6().Settings().SetCreateBackup(false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Version);
    SCOPED_TRACE(c.OldProcessFile);
    for (const auto& entry : ReadFolder(Env.Dir)) fs::remove(File(entry.first));
    SaveSample("a");
    if (c.OldProcessFile) fs::rename(File("a.prz"), File("a.prc"));
    // An empty products collection reads the same in every version.
    TQ6MemoryBinaryWriter body;
    TProductCollection().StoreBody(body, nullptr);
    Write("a.prd", MakeFileHeader(c.Version, HeaderCreator()) + body.Data());
    Headless().Clear();
    ASSERT_TRUE(LoadProject(File("a.prd"), false));
    EXPECT_EQ(CurrentProject().FileVersion, c.Version);
    EXPECT_EQ(CurrentProject().Products()->Count() > 0, c.FixedItems);
    EXPECT_EQ(Shown("Sie haben ein Lirvo Projekt mit einer älteren Dateiversion geladen."), c.Upgrade);
    EXPECT_EQ(Shown("Sie arbeiten mit einem veralteten Lirvo-Datensatz"), c.Outdated);
    EXPECT_EQ(Shown("readme.htm"), c.Notice);
  }
}

TEST_F(ProjectFiles, SaveAsWritesTheProjectUnderTheNewName) {
  SaveSample("a");
  SetProjectFileName(Env.Base("c"));
  EXPECT_EQ(Q6().Settings().ProjectFN(), Env.Base("c"));
  EXPECT_EQ(GetProjectBaseName(), Env.Base("c"));
  ASSERT_TRUE(SaveProject(true));
  const TFileSet files = ReadFolder(Env.Dir);
  for (const auto& name : kSampleFiles) {
    std::string renamed(1, 'c');  // appended: GCC 12 warns falsely (-Wrestrict) on "c" + string
    renamed += name.substr(1);
    EXPECT_EQ(files.at(renamed), files.at(name)) << name;
  }
}

// ---- Failures -------------------------------------------------------------------------------------

TEST_F(ProjectFiles, AWriteFailureInAnyPartLeavesThePreviousFiles) {
  MakeSampleProject(Env.Base("a"));
  TProcessCollection& processes = *CurrentProject().Processes();
  GiveTurnoverCache(*processes.Process(0), {processes.Process(0)});
  ASSERT_TRUE(SaveProject(true));
  const TFileSet previous = ReadFolder(Env.Dir);
  ASSERT_EQ(previous.size(), kSampleFiles.size() + 1);  // with the turnover cache

  // Every part changes: an object of every collection, the locations, the cache.
  TProject& project = CurrentProject();
  for (TCollectionSlot slot : kAllCollectionSlots) {
    TLirvoObject* object = project.Collection(slot)->Object(0);
    object->SetEngName(object->EngName() + " geändert");
  }
  project.LocationTree()->CreateChildLocation(LettersToCountryCode("US"), "Werk Ost");
  GiveTurnoverCache(*processes.Process(1), {processes.Process(0), processes.Process(1)});

  int parts = 0;
  InstallPartWriteObserver(std::make_unique<TPartFailure>(parts, 0));
  const TFileSet unchanged = ReadFolder(Env.Dir);
  ASSERT_EQ(unchanged, previous);
  for (int k = 1;; ++k) {
    int calls = 0;
    InstallPartWriteObserver(std::make_unique<TPartFailure>(calls, k));
    Headless().Clear();
    std::string failure;
    const bool saved = SaveProject(true, &failure);
    if (calls < k) {  // every part was written: no failure was injected
      EXPECT_TRUE(saved);
      EXPECT_EQ(k - 1, 12);
      break;
    }
    SCOPED_TRACE(k);
    EXPECT_FALSE(saved);
    EXPECT_NE(failure.find("disk full"), std::string::npos);
    EXPECT_TRUE(Shown("Schreibfehler"));
    EXPECT_EQ(ReadFolder(Env.Dir), previous);  // also: no temporary file left behind
    EXPECT_TRUE(project.HasUnsavedChanges());
  }
  InstallPartWriteObserver(nullptr);  // its count ended with the loop
  // The save that went through changed every part.
  const TFileSet written = ReadFolder(Env.Dir);
  for (const auto& [name, bytes] : previous) EXPECT_NE(written.at(name), bytes) << name;
  EXPECT_FALSE(project.HasUnsavedChanges());
}

TEST_F(ProjectFiles, AFailingLoadLeavesTheCurrentProjectAsItWas) {
  const TFileSet b = [this] {
    SaveSample("b", "B");
    return ReadFolder(Env.Dir);
  }();
  SaveSample("a", "A");
  for (const char* damaged : {"b.prz", "b.cat", "b.std", "b.ggr"}) {
    SCOPED_TRACE(damaged);
    ASSERT_TRUE(LoadProject(File("a.prd"), true));
    TProject& current = CurrentProject();
    current.Sources()->Object(0)->SetModified();
    Q6().ReachCalcState(TCalcState::ResultsComputed);
    const auto collections = [&current] {
      std::array<TLirvoCollection*, kCollectionSlotCount> list{};
      for (TCollectionSlot slot : kAllCollectionSlots) list[static_cast<std::size_t>(slot)] = current.Collection(slot);
      return list;
    }();
    const TQ6Location* tree = current.LocationTree();

    for (const auto& [name, bytes] : b) Write(name, name == damaged ? Truncated(bytes) : bytes);
    Headless().Clear();
    std::string failure;
    EXPECT_FALSE(LoadProject(File("b.prd"), false, &failure));
    EXPECT_NE(failure.find(damaged), std::string::npos) << failure;
    EXPECT_TRUE(Shown("Projektlesefehler"));
    EXPECT_TRUE(Shown("Daten wurden nicht bzw. nicht vollständig geladen."));

    EXPECT_EQ(&CurrentProject(), &current);
    for (TCollectionSlot slot : kAllCollectionSlots) {
      EXPECT_EQ(current.Collection(slot), collections[static_cast<std::size_t>(slot)]);
      EXPECT_EQ(ProjectCollection(slot), current.Collection(slot));
    }
    EXPECT_EQ(&LocationTree(), tree);
    EXPECT_EQ(GetProjectBaseName(), Env.Base("a"));
    EXPECT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);
    EXPECT_TRUE(current.HasUnsavedChanges());
    EXPECT_FALSE(Q6().ProjectLoading);
    EXPECT_TRUE(Q6().NotifyWindows);
    // The links of the project still resolve in its own collections.
    EXPECT_EQ(current.Processes()->Process(0)->GetErzeugnis()->DomName(), "StromA");
    EXPECT_EQ(current.Processes()->Process(0)->GetLocation().GetName(), "Werk NordA");
  }
}

/// What the user interface hears of loads: the notices, whether a load was
/// still on and which products were current when the project was told, and
/// how many objects were told to be destroyed.
class TLoadWatcher : public THeadlessUI {
 public:
  void ProjectReplaced() override {
    THeadlessUI::ProjectReplaced();
    Replaced.push_back({Q6().ProjectLoading, ProjectCollection(TCollectionSlot::Products)});
  }
  void ObjectDestroyed(const TGUID& guid) override {
    Destroyed.push_back(guid);
    THeadlessUI::ObjectDestroyed(guid);
  }
  void Reset() {
    Clear();
    Replaced.clear();
    Destroyed.clear();
  }
  std::vector<std::pair<bool, const TLirvoCollection*>> Replaced;
  std::vector<TGUID> Destroyed;
};

TEST_F(ProjectFiles, ALoadIsToldOnceAtItsEndAndNotObjectByObject) {
  const TFileSet b = [this] {
    SaveSample("b", "B");
    return ReadFolder(Env.Dir);
  }();
  SaveSample("a", "A");
  TLoadWatcher ui;
  TScopedUserInterface installed(ui);
  using K = THeadlessUI::TNoticeKind;

  // The load replaces project a: one notice, once the new project is in place.
  ASSERT_TRUE(LoadProject(File("b.prd"), true));
  ASSERT_EQ(ui.Notices().size(), 1u);
  EXPECT_EQ(ui.Notices()[0].Kind, K::ProjectReplaced);
  ASSERT_EQ(ui.Replaced.size(), 1u);
  EXPECT_FALSE(ui.Replaced[0].first);
  EXPECT_EQ(ui.Replaced[0].second, CurrentProject().Products());
  EXPECT_TRUE(ui.Destroyed.empty()) << "project a went without a notice per object";

  // A load that fails keeps project b, and says so once too.
  const TLirvoCollection* products = CurrentProject().Products();
  Write("b.prz", Truncated(b.at("b.prz")));
  ui.Reset();
  EXPECT_FALSE(LoadProject(File("b.prd"), true));
  ASSERT_EQ(ui.Notices().size(), 1u);
  EXPECT_EQ(ui.Notices()[0].Kind, K::ProjectReplaced);
  ASSERT_EQ(ui.Replaced.size(), 1u);
  EXPECT_FALSE(ui.Replaced[0].first);
  EXPECT_EQ(ui.Replaced[0].second, products);
  EXPECT_TRUE(ui.Destroyed.empty());

  // Outside a load a project is told at once, and its objects as they go.
  ui.Reset();
  std::unique_ptr<TProject> closed = SetCurrentProject(nullptr);
  ASSERT_EQ(ui.Replaced.size(), 1u);
  EXPECT_EQ(ui.Replaced[0].second, nullptr);
  std::vector<TGUID> objects;
  for (TCollectionSlot slot : kAllCollectionSlots)
    for (const auto& object : closed->Collection(slot)->Items()) objects.push_back(object->GetGUID());
  ASSERT_FALSE(objects.empty());
  closed.reset();
  for (const TGUID& guid : objects)
    EXPECT_NE(std::find(ui.Destroyed.begin(), ui.Destroyed.end(), guid), ui.Destroyed.end()) << GUIDToString(guid);
  EXPECT_TRUE(ui.Notices().size() == 1u) << "a project that goes tells no removals";
}

TEST_F(ProjectFiles, LoadAndSaveHoldTheProgramBusyHoweverTheyEnd) {
  const TFileSet b = [this] {
    SaveSample("b", "B");
    return ReadFolder(Env.Dir);
  }();
  modeltest::TBusyWatcher ui;
  TScopedUserInterface installed(ui);
  const auto busyThroughout = [&ui] {
    EXPECT_TRUE(ui.BusyAtEveryMessage()) << ui.BusyAtMessages.size();
    EXPECT_EQ(ui.Changes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Q6().Busy());
    ui.Restart();
  };

  {
    SCOPED_TRACE("load");
    ASSERT_TRUE(LoadProject(File("b.prd"), true));
    busyThroughout();
  }
  {
    SCOPED_TRACE("save");
    ASSERT_TRUE(SaveProject(true));
    busyThroughout();
  }
  {
    SCOPED_TRACE("a save that fails at its third part");
    int calls = 0;
    InstallPartWriteObserver(std::make_unique<TPartFailure>(calls, 3));
    EXPECT_FALSE(SaveProject(true));
    InstallPartWriteObserver(nullptr);
    busyThroughout();
  }
  {
    SCOPED_TRACE("a save interrupted by an error between parts");
    const TFileSet before = ReadFolder(Env.Dir);
    ui.FailAtMessage = 2;
    std::string failure;
    EXPECT_FALSE(SaveProject(true, &failure));
    EXPECT_EQ(failure, "Q6: interrupted");
    ui.FailAtMessage = 0;
    busyThroughout();
    EXPECT_EQ(ReadFolder(Env.Dir), before);
  }
  {
    SCOPED_TRACE("a load that fails on a damaged part");
    Write("b.prz", Truncated(b.at("b.prz")));
    EXPECT_FALSE(LoadProject(File("b.prd"), true));
    busyThroughout();
  }
  {
    SCOPED_TRACE("a load without products file");
    EXPECT_THROW(LoadProject(File("fehlt.prd"), true), std::exception);
    EXPECT_EQ(ui.Changes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Q6().Busy());
  }
}

TEST_F(ProjectFiles, APartOfAnotherClassIsRefusedNamingFileAndClass) {
  // Each part file replaced by the sources part: the collection class is wrong.
  const TFileSet saved = SaveSample("a");
  for (const char* part : {"a.cat", "a.prz", "a.szn", "a.std"}) {
    SCOPED_TRACE(part);
    for (const auto& [name, bytes] : saved) Write(name, name == part ? saved.at("a.q6s") : bytes);
    std::string failure;
    EXPECT_FALSE(LoadProject(File("a.prd"), true, &failure));
    EXPECT_NE(failure.find(part), std::string::npos) << failure;
    EXPECT_NE(failure.find("(class TSourceCollection)"), std::string::npos) << failure;
  }
}

TEST_F(ProjectFiles, ALoadThatThrowsLeavesTheWindowNotificationsOn) {
  // A user interface whose progress window cannot be made: the failure passes
  // out of LoadProject after the switches were set.
  class TFailingProgressUI : public THeadlessUI {
   public:
    std::unique_ptr<IProgress> CreateProgressWindow(const std::string&, int, bool) override {
      throw EQ6Error("no progress window");
    }
  };
  SaveSample("a");
  TFailingProgressUI ui;
  IUserInterface& previous = Q6().UI();
  Q6().SetUI(&ui);
  EXPECT_THROW(LoadProject(File("a.prd"), false), EQ6Error);
  EXPECT_TRUE(Q6().NotifyWindows);
  EXPECT_FALSE(Q6().ProjectLoading);
  {
    // Inside a batch edit the switch stays off until the batch ends.
    TBatchEdit batch;
    EXPECT_THROW(LoadProject(File("a.prd"), false), EQ6Error);
    EXPECT_FALSE(Q6().NotifyWindows);
  }
  EXPECT_TRUE(Q6().NotifyWindows);
  Q6().SetUI(&previous);
}

TEST_F(ProjectFiles, ALoadGivesTheLoadingSwitchBackAsItFoundIt) {
  // A load inside another one (which has the switch on) must not switch it
  // off under the outer load, whether it succeeds or fails.
  const TFileSet saved = SaveSample("a");
  for (const bool outer : {false, true}) {
    SCOPED_TRACE(outer);
    const TRestoreOnExit loading(Q6().ProjectLoading, outer);
    for (const auto& [name, bytes] : saved) Write(name, bytes);
    EXPECT_TRUE(LoadProject(File("a.prd"), true));
    EXPECT_EQ(Q6().ProjectLoading, outer);
    Write("a.cat", Truncated(saved.at("a.cat")));
    EXPECT_FALSE(LoadProject(File("a.prd"), true));
    EXPECT_EQ(Q6().ProjectLoading, outer);
  }
}

// ---- Forms of the file names ----------------------------------------------------------------------

TEST_F(ProjectFiles, OldProcessAndScenarioFilesAreReadAndSavedInTheCurrentForm) {
  const TFileSet saved = SaveSample("a");
  fs::rename(File("a.prz"), File("a.prc"));
  fs::rename(File("a.szn"), File("a.scn"));
  ASSERT_TRUE(LoadProject(File("a.prd"), true));
  EXPECT_TRUE(CurrentProject().OldProcessFile);
  EXPECT_TRUE(CurrentProject().OldScenarioFile);
  EXPECT_EQ(CurrentProject().Processes()->Count(), 2);
  EXPECT_EQ(CurrentProject().Scenarios()->Count(), 1);
  EXPECT_EQ(CurrentProject().Processes()->DefaultExt(), ".prc");

  ASSERT_TRUE(SaveProject(true));
  EXPECT_FALSE(CurrentProject().OldProcessFile);
  EXPECT_FALSE(OldFileExtensions());
  const TFileSet written = ReadFolder(Env.Dir);
  EXPECT_EQ(written.at("a.prz"), saved.at("a.prz"));
  EXPECT_EQ(written.at("a.szn"), saved.at("a.szn"));
  EXPECT_TRUE(Exists("a.prc"));
  EXPECT_TRUE(Exists("a.scn"));

  // The next load tries the current form first, whatever the last one found:
  // a project with both forms is read from its current files.
  SaveSample("b", "B");
  fs::copy_file(File("a.prc"), File("b.prc"));
  fs::remove(File("a.prz"));
  ASSERT_TRUE(LoadProject(File("a.prd"), true));
  ASSERT_TRUE(CurrentProject().OldProcessFile);
  ASSERT_TRUE(LoadProject(File("b.prd"), true));
  EXPECT_FALSE(CurrentProject().OldProcessFile);
  EXPECT_EQ(CurrentProject().Processes()->Process(0)->DomName(), "WalzwerkB");
}

// ---- Appending ----------------------------------------------------------------------------------

/// Gives every object of the current project a new GUID (links keep their targets).
void RenumberAll() {
  for (TCollectionSlot slot : kAllCollectionSlots) {
    TLirvoCollection& collection = *CurrentProject().Collection(slot);
    for (int i = 0; i < collection.Count(); ++i) collection.Object(i)->CreateGUID();
  }
}

TEST_F(ProjectFiles, AppendingTheSameProjectTwiceAddsNothingTheSecondTime) {
  MakeSampleProject(Env.Base("b"), "B");
  RenumberAll();
  CurrentProject().LocationTree()->CreateChildLocation(LettersToCountryCode("US"), "Werk West");
  ASSERT_TRUE(SaveProject(true));
  const auto countsB = Counts(CurrentProject());
  SaveSample("a", "A");
  const auto countsA = Counts(CurrentProject());
  ASSERT_TRUE(LoadProject(File("a.prd"), true));
  const int nodes = LocationTree().Count();

  // A backup name appends the regular files of the project.
  ImportProjectData(File("b.~prd"));
  const auto once = Counts(CurrentProject());
  for (std::size_t i = 0; i < kCollectionSlotCount; ++i) EXPECT_EQ(once[i], countsA[i] + countsB[i]) << i;
  EXPECT_EQ(LocationTree().Count(), nodes + 1);  // "Werk West"; "Werk Nord" has the same GUID in both
  EXPECT_TRUE(CurrentProject().HasUnsavedChanges());
  EXPECT_FALSE(Shown("does not exist"));

  ImportProjectData(File("b.prd"));
  EXPECT_EQ(Counts(CurrentProject()), once);
  EXPECT_EQ(LocationTree().Count(), nodes + 1);

  // A part that is missing is named and passed over.
  fs::remove(File("b.ref"));
  Headless().Clear();
  ImportProjectData(File("b.prd"));
  EXPECT_TRUE(Shown("File " + Env.Base("b") + " does not exist"));
  EXPECT_EQ(Counts(CurrentProject()), once);
}

TEST_F(ProjectFiles, AProjectOpenedByAnExtensionInCapitalsIsReadBackedUpAndSavedUnderThatName) {
  // "a.PRD" beside parts named as every project's (a products file renamed,
  // or saved under that name).
  SaveSample("a");
  fs::rename(File("a.prd"), File("a.PRD"));
  const TFileSet saved = ReadFolder(Env.Dir);
  EXPECT_EQ(Names(saved), (std::vector<std::string>{"a.PRD", "a.cat", "a.cst", "a.ext", "a.ggr", "a.ghg", "a.prz",
                                                     "a.q6s", "a.ref", "a.std", "a.szn"}));

  // The load backs up the parts it reads, the products under the name opened.
  Q6().Settings().SetCreateBackup(true);
  Headless().ScriptAnswers({});
  ASSERT_TRUE(LoadProject(File("a.PRD"), false));
  for (const auto& [name, bytes] : saved) {
    const std::string backup = BackupFileName("a", fs::path(name).extension().string());
    EXPECT_TRUE(Exists(backup) && ReadWholeFile(File(backup)) == bytes) << backup;
  }
  EXPECT_FALSE(BackupIsDue(File("a.PRD")));

  // A process and a product changed and saved are both there when it is opened again.
  TProject& loaded = CurrentProject();
  loaded.Processes()->Process(0)->SetDomName("Walzwerk neu");
  loaded.Products()->Object(0)->SetDomName("Strom neu");
  ASSERT_TRUE(SaveProject(true));
  EXPECT_FALSE(Exists("a.prd")) << "no second products file";
  EXPECT_EQ(Names(ReadFolder(Env.Dir)).size(), 2 * saved.size()) << "the parts and their backups, nothing else";
  ASSERT_TRUE(LoadProject(File("a.PRD"), true));
  EXPECT_EQ(CurrentProject().Processes()->Process(0)->DomName(), "Walzwerk neu");
  EXPECT_EQ(CurrentProject().Products()->Object(0)->DomName(), "Strom neu");

  // Its backup is read from the copies and saved to the regular files, the products to "a.PRD".
  ASSERT_TRUE(LoadProject(File("a.~PRD"), true));
  EXPECT_EQ(CurrentProject().Products()->Object(0)->DomName(), "Strom");
  Headless().ScriptAnswers({TMsgResult::OK});
  ASSERT_TRUE(SaveProject(false));
  EXPECT_EQ(ReadWholeFile(File("a.PRD")), ReadWholeFile(File("a.~PRD")));
  EXPECT_FALSE(Exists("a.prd"));

  // Appended, its products come from the file named.
  MakeSampleProject(Env.Base("c"), "C");
  RenumberAll();
  ASSERT_TRUE(SaveProject(true));
  const int products = CurrentProject().Products()->Count();
  Headless().Clear();
  ImportProjectData(File("a.PRD"));
  EXPECT_FALSE(Shown("does not exist"));
  EXPECT_EQ(CurrentProject().Products()->Count(), 2 * products);
}

// ---- Backups ------------------------------------------------------------------------------------

/// The backup copies among `files` (not the hidden temporary files of copies not yet in place).
TFileSet BackupsIn(const TFileSet& files) {
  TFileSet backups;
  for (const auto& [name, bytes] : files)
    if (name.find('~') != std::string::npos && !name.starts_with(".")) backups[name] = bytes;
  return backups;
}

/// The backup copy of the part file `name` ("a.prz": "a.~prz").
std::string BackupOf(const std::string& name) {
  const fs::path part(name);
  return BackupFileName(part.stem().string(), part.extension().string());
}

TEST_F(ProjectFiles, BackupNamesAndWhenBackupsAreDue) {
  EXPECT_EQ(BackupFileName("x", ".prd"), "x.~prd");
  EXPECT_EQ(BackupFileName("/p/x", ".q6s"), "/p/x.~q6s");
  EXPECT_EQ(BackupFileName("x", ".q6to"), "x.~q6t");

  SaveSample("a");
  EXPECT_TRUE(BackupIsDue(File("a.prd")));  // no backup yet
  ASSERT_TRUE(CopyFileTo(File("a.prd"), File("a.~prd"), false));
  EXPECT_TRUE(BackupIsDue(File("a.prd"))) << "a products backup alone is no backup of the project";
  for (const auto& name : kSampleFiles) ASSERT_TRUE(CopyFileTo(File(name), File(BackupOf(name)), false));
  EXPECT_FALSE(BackupIsDue(File("a.prd")));  // every copy of the same size and last-write time as its part
  EXPECT_FALSE(BackupIsDue(Env.Base("a")));
  const auto moved = [this](const std::string& name) {
    fs::last_write_time(File(name), fs::last_write_time(File(name)) + std::chrono::seconds(5));
  };
  moved("a.prd");
  EXPECT_TRUE(BackupIsDue(File("a.prd")));
  ASSERT_TRUE(CopyFileTo(File("a.prd"), File("a.~prd"), false));
  EXPECT_FALSE(BackupIsDue(File("a.prd")));
  // The products backup of one save beside a processes backup of the save before.
  moved("a.prz");
  EXPECT_TRUE(BackupIsDue(File("a.prd")));
  ASSERT_TRUE(CopyFileTo(File("a.prz"), File("a.~prz"), false));
  // A backup of a part the project no longer has, and a backup missing.
  fs::rename(File("a.std"), File("kept.std"));
  EXPECT_TRUE(BackupIsDue(File("a.prd")));
  fs::remove(File("a.~std"));
  EXPECT_FALSE(BackupIsDue(File("a.prd")));
  fs::rename(File("kept.std"), File("a.std"));
  EXPECT_TRUE(BackupIsDue(File("a.prd")));
}

TEST_F(ProjectFiles, BackupsAreMadeOnlyWhereAllowedAndDue) {
  struct TCase {
    const char* Name;
    std::function<void(ProjectFiles&)> Setup;
    const char* Open;
    bool Quiet;
    bool Backup;
  };
  const TCase cases[] = {
      {"due", [](ProjectFiles&) {}, "a.prd", false, true},
      {"quiet", [](ProjectFiles&) {}, "a.prd", true, false},
      {"setting off", [](ProjectFiles&) { Q6().Settings().SetCreateBackup(false); }, "a.prd", false, false},
      {"below the install prefix", [](ProjectFiles& t) { SetProgramFilesPath(t.Env.Dir.parent_path().string()); },
       "a.prd", false, false},
      {"below the install data folder",
       [](ProjectFiles& t) { setenv("LIRVO_DATA_DIR", t.Env.Dir.string().c_str(), 1); }, "a.prd", false, false},
      {"not due",
       [](ProjectFiles& t) {
         for (const auto& name : kSampleFiles) ASSERT_TRUE(CopyFileTo(t.File(name), t.File(BackupOf(name)), false));
       },
       "a.prd", false, false},
      {"backup project",
       [](ProjectFiles& t) {
         for (const auto& name : kSampleFiles)
           ASSERT_TRUE(CopyFileTo(t.File(name), t.File(BackupFileName("a", fs::path(name).extension().string())),
                                  false));
         fs::remove(t.File("a.~cat"));
       },
       "a.~prd", false, false},
  };
  const char* dataDir = std::getenv("LIRVO_DATA_DIR");
  const std::string savedDataDir = dataDir ? dataDir : "";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TFileSet files = SaveSample("a");
    c.Setup(*this);
    const TFileSet backupsBefore = BackupsIn(ReadFolder(Env.Dir));
    Headless().ScriptAnswers({});
    std::string failure;
    const bool loaded = LoadProject(File(c.Open), c.Quiet, &failure);
    SetProgramFilesPath({});
    setenv("LIRVO_DATA_DIR", savedDataDir.c_str(), 1);
    Q6().Settings().SetCreateBackup(true);
    // The backup project has no categories backup: it reads the project's categories instead.
    ASSERT_TRUE(loaded) << failure;
    if (!c.Backup) {
      EXPECT_EQ(BackupsIn(ReadFolder(Env.Dir)), backupsBefore) << "a backup copy was made";
    } else {
      for (const auto& name : kSampleFiles) {
        const std::string backup = BackupFileName("a", fs::path(name).extension().string());
        EXPECT_EQ(ReadWholeFile(File(backup)), files.at(name)) << backup;
        EXPECT_EQ(fs::last_write_time(File(backup)), fs::last_write_time(File(name))) << backup;
      }
      EXPECT_FALSE(BackupIsDue(File("a.prd")));
    }
    for (const auto& entry : ReadFolder(Env.Dir)) fs::remove(File(entry.first));
  }
}

TEST_F(ProjectFiles, ABackupProjectIsReadFromItsCopiesAndSavedToTheRegularFiles) {
  SaveSample("a", "A");
  for (const auto& name : kSampleFiles)
    ASSERT_TRUE(CopyFileTo(File(name), File(BackupFileName("a", fs::path(name).extension().string())), false));
  // The regular files move on: another sample put in their place (written
  // beside them, since a project that is not theirs is not saved over them
  // and their backup copies without a question).
  SaveSample("b", "Neu");
  for (const auto& name : kSampleFiles)
    fs::rename(File("b" + fs::path(name).extension().string()), File(name));
  ASSERT_TRUE(LoadProject(File("a.~prd"), true));
  EXPECT_EQ(CurrentProject().Products()->Object(0)->DomName(), "StromA");
  EXPECT_EQ(CurrentProject().BaseName(), Env.Base("a"));
  // Saving asks before it overwrites the regular products file; Cancel writes nothing.
  const TFileSet before = ReadFolder(Env.Dir);
  EXPECT_THROW(SaveProject(false), EAbort);
  EXPECT_EQ(ReadFolder(Env.Dir), before);
  Headless().ScriptAnswers({TMsgResult::OK});
  ASSERT_TRUE(SaveProject(false));
  EXPECT_EQ(ReadWholeFile(File("a.prd")), ReadWholeFile(File("a.~prd")));
}

/// A user interface that runs `Act` once, when a load about to make its
/// backup copies lets pending window events run: after the parts were read,
/// before the first copy.
class TBeforeBackupUI final : public THeadlessUI {
 public:
  std::function<void()> Act;
  void ProcessMessages() override {
    const std::vector<std::string> steps = ProgressMessages();
    if (Act && !steps.empty() && steps.back() == Tr("Erstelle Datensicherung")) std::exchange(Act, nullptr)();
  }
};

/// Makes `ui` the user interface of the current context for its lifetime.
class TUIScope {
 public:
  explicit TUIScope(IUserInterface& ui) { Q6().SetUI(&ui); }
  ~TUIScope() { Q6().SetUI(nullptr); }
  TUIScope(const TUIScope&) = delete;
  TUIScope& operator=(const TUIScope&) = delete;
};

/// Kills the process (as a power cut or `kill -9` would) before step `at` of the backup copies.
class TKillAtBackupStep final : public IPartWriteObserver {
 public:
  explicit TKillAtBackupStep(std::size_t at) : FAt(at) {}
  void PartWritten(const fs::path&) override {}
  void BeforeBackupStep(const fs::path&, std::size_t index) override {
    if (index == FAt) std::raise(SIGKILL);
  }

 private:
  std::size_t FAt;
};

/// Two saves of the sample project "a" whose every part differs (the
/// creator line of each header): their part files by name.
struct TTwoSaves {
  TFileSet First, Second;
};

class BackupSets : public ProjectFiles {
 public:
  TTwoSaves MakeTwoSaves() {
    TTwoSaves saves;
    saves.First = SaveSample("a");
    Q6().Settings().SetUserName("Neuer Bearbeiter");
    EXPECT_TRUE(SaveProject(true));
    saves.Second = ReadFolder(Env.Dir);
    for (const auto& [name, bytes] : saves.Second) EXPECT_NE(bytes, saves.First.at(name)) << name;
    return saves;
  }
  /// The folder holds the parts of `first`, backed up whole by a load, then
  /// the parts of `second` written over them (later last-write times: due).
  void BackedUpThenSavedAgain(const TTwoSaves& saves) {
    for (const auto& entry : fs::directory_iterator(Env.Dir))
      if (entry.path().extension() != kLockFileExt) fs::remove_all(entry.path());
    for (const auto& [name, bytes] : saves.First) Write(name, bytes);
    ASSERT_TRUE(LoadProject(File("a.prd"), false));
    ASSERT_EQ(BackupsIn(ReadFolder(Env.Dir)).size(), saves.First.size());
    for (const auto& [name, bytes] : saves.Second) Write(name, bytes);
    ASSERT_TRUE(BackupIsDue(File("a.prd")));
    Headless().Clear();
  }
  /// The hidden files of the folder (a copy not yet in place is one).
  std::vector<std::string> HiddenFiles() const {
    std::vector<std::string> hidden;
    for (const auto& entry : fs::directory_iterator(Env.Dir))
      if (entry.path().filename().string().starts_with(".")) hidden.push_back(entry.path().filename().string());
    return hidden;
  }
  /// Every backup copy in the folder holds its part of `parts`, and there is one for each part.
  void ExpectBackupsOf(const TFileSet& parts, const std::string& what) {
    const TFileSet backups = BackupsIn(ReadFolder(Env.Dir));
    EXPECT_EQ(backups.size(), parts.size()) << what;
    for (const auto& [name, bytes] : parts)
      EXPECT_TRUE(backups.contains(BackupOf(name)) && backups.at(BackupOf(name)) == bytes)
          << BackupOf(name) << " is no copy of " << name << " of " << what;
  }
};

TEST_F(BackupSets, ACopyThatFailsLeavesTheBackupsOfOneSaveDueAndSaysWhichFileAndWhy) {
  const TTwoSaves saves = MakeTwoSaves();
  TBeforeBackupUI ui;
  const TUIScope scope(ui);
  // Each part in turn cannot be copied (a folder lies under its name once it
  // was read), as a full disk would fail that copy.
  for (const auto& [name, bytes] : saves.Second) {
    SCOPED_TRACE(name);
    BackedUpThenSavedAgain(saves);
    ui.Clear();
    ui.Act = [&, part = name] {
      fs::rename(File(part), File("stash"));
      fs::create_directory(File(part));
    };
    ASSERT_TRUE(LoadProject(File("a.prd"), false));
    ASSERT_FALSE(ui.Act) << "the load made no backup copies";
    const std::vector<std::string> texts = ui.Texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
      return text.starts_with("Die Sicherungskopien des Projekts '" + Env.Base("a") + "' wurden nicht vollständig") &&
             text.find("'" + File(name) + "'") != std::string::npos && text.find("ein Ordner") != std::string::npos;
    })) << (texts.empty() ? std::string() : texts.back());
    ExpectBackupsOf(saves.First, "the first save, left as it was");
    EXPECT_TRUE(BackupIsDue(File("a.prd")));
    // The part is there again: the next load makes every copy anew.
    fs::remove(File(name));
    fs::rename(File("stash"), File(name));
    ASSERT_TRUE(LoadProject(File("a.prd"), false));
    ExpectBackupsOf(saves.Second, "the second save");
    EXPECT_FALSE(BackupIsDue(File("a.prd")));
  }
}

TEST_F(BackupSets, ALoadKilledDuringItsBackupCopiesLeavesNoMixedSetAndTheNextLoadMakesItWhole) {
  const TTwoSaves saves = MakeTwoSaves();
  // Eleven parts: eleven copies, the removal of the products backup, ten
  // renames and the products backup's rename last: 23 steps.
  const std::size_t steps = 2 * saves.Second.size() + 1;
  for (std::size_t at = 0; at < steps; ++at) {
    SCOPED_TRACE(at);
    BackedUpThenSavedAgain(saves);
    const pid_t child = ::fork();
    if (child == 0) {
      InstallPartWriteObserver(std::make_unique<TKillAtBackupStep>(at));
      (void)LoadProject(File("a.prd"), false);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the load was not killed";
    // Until the products backup goes (step 11) the backups are the first
    // save's; after, there is no backup project to open.
    if (at <= saves.Second.size()) {
      ExpectBackupsOf(saves.First, "the first save, before the renames");
    } else {
      EXPECT_FALSE(Exists("a.~prd"));
    }
    EXPECT_TRUE(BackupIsDue(File("a.prd")));
    ASSERT_TRUE(LoadProject(File("a.prd"), false));
    ExpectBackupsOf(saves.Second, "the second save");
    EXPECT_FALSE(BackupIsDue(File("a.prd")));
    EXPECT_EQ(HiddenFiles(), std::vector<std::string>{}) << "the copies of the killed load stay";
  }
}

/// While it lives, a write past the file size limit fails (EFBIG) instead of
/// ending the program; Fill() then lets no file grow at all, as a full disk
/// would. Gone, the limit and the signal are as they were.
class TFullDisk {
 public:
  TFullDisk() {
    ::getrlimit(RLIMIT_FSIZE, &FLimit);
    FHandler = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~TFullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &FLimit);
    std::signal(SIGXFSZ, FHandler);
  }
  TFullDisk(const TFullDisk&) = delete;
  TFullDisk& operator=(const TFullDisk&) = delete;
  void Fill() {
    const rlimit none{0, FLimit.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &none);
  }

 private:
  rlimit FLimit{};
  void (*FHandler)(int) = nullptr;
};

/// Fills `disk` before step `at` of the backup copies a load makes.
class TDiskFullAtBackupStep final : public IPartWriteObserver {
 public:
  TDiskFullAtBackupStep(TFullDisk& disk, std::size_t at) : FDisk(disk), FAt(at) {}
  void PartWritten(const fs::path&) override {}
  void BeforeBackupStep(const fs::path&, std::size_t index) override {
    if (index == FAt) FDisk.Fill();
  }

 private:
  TFullDisk& FDisk;
  std::size_t FAt;
};

TEST_F(BackupSets, ACopyThatFailsOnAFullDiskLeavesNoFileAndOpensAgainAddNone) {
  const TTwoSaves saves = MakeTwoSaves();
  const std::vector<std::string> parts = Names(saves.Second);
  // The copies come first, one step each, in the order of the backup names.
  for (std::size_t at = 0; at < parts.size(); ++at) {
    SCOPED_TRACE(at);
    BackedUpThenSavedAgain(saves);
    for (int open = 1; open <= 3; ++open) {
      SCOPED_TRACE(open);
      Headless().Clear();
      {
        TFullDisk disk;
        InstallPartWriteObserver(std::make_unique<TDiskFullAtBackupStep>(disk, at));
        ASSERT_TRUE(LoadProject(File("a.prd"), false));
        InstallPartWriteObserver(nullptr);
      }
      EXPECT_EQ(HiddenFiles(), std::vector<std::string>{}) << "a partial copy stays";
      const std::vector<std::string> texts = Headless().Texts();
      EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
        return text.starts_with("Die Sicherungskopien des Projekts '" + Env.Base("a") +
                                "' wurden nicht vollständig angelegt: Schreibfehler: '");
      })) << (texts.empty() ? std::string() : texts.back());
      ExpectBackupsOf(saves.First, "the first save, left as it was");
    }
    ASSERT_TRUE(LoadProject(File("a.prd"), false));
    ExpectBackupsOf(saves.Second, "the second save");
  }
}

/// Everything in `dir` but the lock: files with their bytes, folders as
/// "<name>/" followed by what they hold as "<name>/<file>".
TFileSet Tree(const fs::path& dir) {
  TFileSet tree;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == kLockFileExt) continue;
    if (!entry.is_directory()) {
      tree[name] = ReadWholeFile(entry.path());
      continue;
    }
    tree[name + "/"] = "";
    for (const auto& [inner, bytes] : Tree(entry.path())) tree[name + "/" + inner] = bytes;
  }
  return tree;
}

TEST_F(BackupSets, OpensRemoveOnlyTheCopiesAndJournalsTheProgramLeftAndKeepTheUsersFilesOfLikeNames) {
  const TTwoSaves saves = MakeTwoSaves();
  BackedUpThenSavedAgain(saves);
  const std::string& processes = saves.Second.at("a.prz");
  // What a killed load or save leaves holds the first bytes of what it was
  // writing: a copy of a part beside its backup name (100 of its bytes, all,
  // none), a journal's temporary file before its text (nothing, 12 bytes of
  // its head "Lirvo save journal 2\n"). The user's files of the same form
  // hold anything else: an older backup (the first save's), the copy's first
  // 100 bytes and one more, notes, a journal of other files; a copy beside
  // the old form's backup name of a part that is not there.
  const struct {
    const char* Name;
    std::string Bytes;
    bool Ours;
  } cases[] = {
      {".a.~prz.Xy12Ab", processes.substr(0, 100), true},
      {".a.~prd.q6x9Zt", saves.Second.at("a.prd"), true},
      {".a.~q6s.000000", "", true},
      {".a.q6j.Ab12Cd", "", true},
      {".a.q6j.Zz99zz", "Lirvo save j", true},
      {".a.~prz.backup", saves.First.at("a.prz"), false},
      {".a.~szn.old123", saves.First.at("a.szn"), false},
      {".a.~prz.abc123", processes.substr(0, 100) + "x", false},
      {".a.~prd.keepme", "the user's notes", false},
      {".a.~prc.ABC123", processes.substr(0, 100), false},
      {".a.q6j.backup", "Lirvo save journal 2\nR 12 0123456789abcdef\n", false},
      {".a.q6j.mine12", "Lirvo save journal 2\nD\n5 a.prz\nW -\nE\n", false},
  };
  // Other names are no leftovers at all.
  const std::vector<std::string> users = {".a.~prz.keep", ".b.~prz.Xy12Ab", ".a.~prz.Xy12Ab.old", ".a.prz~.Xy12Ab",
                                          "a.prz.Xy12Ab"};
  for (const auto& c : cases) Write(c.Name, c.Bytes);
  for (const std::string& name : users) Write(name, "the user's own " + name);
  fs::create_directory(File(".a.~cat.Dir123"));
  // The first open makes the backups, the second finds them made.
  for (int open = 1; open <= 2; ++open) {
    SCOPED_TRACE(open);
    ASSERT_TRUE(LoadProject(File("a.prd"), false));
    ExpectBackupsOf(saves.Second, "the second save");
    for (const auto& c : cases) {
      if (c.Ours) EXPECT_FALSE(Exists(c.Name)) << c.Name;
      else EXPECT_TRUE(Exists(c.Name) && ReadWholeFile(File(c.Name)) == c.Bytes) << c.Name;
    }
    for (const std::string& name : users) EXPECT_EQ(ReadWholeFile(File(name)), "the user's own " + name) << name;
    EXPECT_TRUE(fs::is_directory(File(".a.~cat.Dir123")));
  }
}

/// The project "a" beside a journal of a save that did not end, which no
/// load carries out ("a.q6j"), and that save's temporary file of the
/// processes: what a restore sets aside.
class SetAsideFolders : public BackupSets {
 public:
  static constexpr const char* kJournal = "Lirvo save journal 2\nnot carried out\n";
  static constexpr const char* kTemp = ".a.prz.Ab12Cd";
  void SetUp() override {
    const TTwoSaves saves = MakeTwoSaves();
    BackedUpThenSavedAgain(saves);
    Write("a.q6j", kJournal);
    Write(kTemp, "the processes of the save that did not end");
  }
  /// A folder `name` holding `entries`: each a second link of the file of its name beside the project ("link"), a
  /// copy of it ("copy"), or the bytes given.
  void MakeFolder(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
    fs::create_directory(File(name));
    for (const auto& [entry, how] : entries) {
      if (how == "link") fs::create_hard_link(File(entry), File(name + "/" + entry));
      else if (how == "copy") fs::copy_file(File(entry), File(name + "/" + entry));
      else Write(name + "/" + entry, how);
    }
  }
};

TEST_F(SetAsideFolders, TheWayBackRemovesOnlyAFolderItMadeAndNamedToNobodyWhoseEveryEntryIsWhatLiesBeside) {
  const std::string journal = "a.q6j";
  const struct {
    const char* Name;
    const char* Folder;
    std::vector<std::pair<std::string, std::string>> Entries;
    bool Ours;
  } cases[] = {
      {"a restore killed before its journal took over", "a.unfinished-save", {{journal, "link"}, {kTemp, "link"}},
       true},
      {"a failed restore's removal of it killed half-way", "a.unfinished-save-2", {{journal, "link"}}, true},
      {"killed while filled, a copy under way", ".a.unfinished-save.Q1w2E3",
       {{kTemp, "copy"}, {".a.q6j.Zx9Yw8", std::string(kJournal).substr(0, 20)}}, true},
      {"copies the user put back beside the project after the restore named it", "a.unfinished-save",
       {{journal, "copy"}, {kTemp, "copy"}}, false},
      {"links and the user's file of a journal's temporary form", "a.unfinished-save",
       {{journal, "link"}, {kTemp, "link"}, {".a.q6j.abc123", "Lirvo save journal 2\nthe user's\n"}}, false},
      {"the user's empty folder", "a.unfinished-save", {}, false},
      {"filled with other bytes", ".a.unfinished-save.Q1w2E3", {{kTemp, "other bytes"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeFolder(c.Folder, c.Entries);
    const TFileSet before = Tree(Env.Dir);
    // The way back: the backup copy opened, for writing.
    TLoadReport report;
    ASSERT_TRUE(LoadProject(File("a.~prd"), false, report));
    ASSERT_EQ(report.LockProblem, "");
    TFileSet expected = before;
    if (c.Ours) std::erase_if(expected, [&](const auto& e) { return e.first.starts_with(std::string(c.Folder) + "/"); });
    EXPECT_EQ(Tree(Env.Dir), expected);
    fs::remove_all(File(c.Folder));
  }
}

TEST_F(SetAsideFolders, AnOpenThatEndsReadOnlyRemovesNothing) {
  // The journal is refused: the project opens read-only. Beside it, a folder
  // of the set-aside name with a copy of the journal and the user's file of
  // a journal's temporary form, and what a stopped save of the program left.
  MakeFolder("a.unfinished-save", {{"a.q6j", "link"}, {".a.q6j.abc123", "Lirvo save journal 2\nthe user's\n"}});
  MakeFolder(".a.unfinished-save.Q1w2E3", {{"a.q6j", "link"}});
  Write(".a.q6j.Ab12Cd", "");
  const TFileSet before = Tree(Env.Dir);
  TLoadReport report;
  ASSERT_TRUE(LoadProject(File("a.prd"), false, report));
  ASSERT_NE(report.JournalNotice, "");
  EXPECT_EQ(Tree(Env.Dir), before);
  // Opened for writing (the way back), what the program left goes and the user's folder stays.
  ASSERT_TRUE(LoadProject(File("a.~prd"), false));
  EXPECT_FALSE(Exists(".a.q6j.Ab12Cd") || Exists(".a.unfinished-save.Q1w2E3"));
  EXPECT_EQ(ReadWholeFile(File("a.unfinished-save/.a.q6j.abc123")), "Lirvo save journal 2\nthe user's\n");
  EXPECT_EQ(ReadWholeFile(File("a.unfinished-save/a.q6j")), kJournal);
}

/// Kills the process (as `kill -9` or a power cut would) before step `at`
/// of removing what stopped loads and saves left.
class TKillAtRemovalStep final : public IPartWriteObserver {
 public:
  TKillAtRemovalStep(std::size_t at, std::size_t& steps) : FAt(at), FSteps(steps) {}
  void PartWritten(const fs::path&) override {}
  void BeforeLeftoverRemoval(const fs::path&, std::size_t index) override {
    FSteps = index + 1;
    if (index == FAt) std::raise(SIGKILL);
  }

 private:
  std::size_t FAt;
  std::size_t& FSteps;
};

TEST_F(SetAsideFolders, ACleanUpKilledAtAnyStepIsFinishedByTheNextOpenAndTakesNothingOfTheUsers) {
  // Two journal beginnings, a folder of a killed restore (hidden first, its
  // temporary file, the journal last, then the folder: four steps) and one
  // killed while filled (its copy, the folder: two steps): 8 steps. The
  // user's files stay.
  const auto lay = [&] {
    fs::remove_all(File("a.unfinished-save"));
    fs::remove_all(File(".a.unfinished-save.Q1w2E3"));
    Write(".a.q6j.Ab12Cd", "");
    Write(".a.q6j.Zz99zz", "Lirvo ");
    MakeFolder("a.unfinished-save", {{"a.q6j", "link"}, {kTemp, "link"}});
    MakeFolder(".a.unfinished-save.Q1w2E3", {{kTemp, "copy"}});
    Write(".a.q6j.mine12", "Lirvo save journal 2\nthe user's\n");
    Write("a.unfinished-save-2/.a.q6j.abc123", "the user's");
  };
  fs::create_directory(File("a.unfinished-save-2"));
  lay();
  const std::vector<std::string> ours = {".a.q6j.Ab12Cd", ".a.q6j.Zz99zz", "a.unfinished-save/",
                                         "a.unfinished-save/a.q6j", "a.unfinished-save/" + std::string(kTemp),
                                         ".a.unfinished-save.Q1w2E3/", ".a.unfinished-save.Q1w2E3/" + std::string(kTemp)};
  TFileSet left = Tree(Env.Dir);
  for (const std::string& name : ours) ASSERT_EQ(left.erase(name), 1u) << name;
  for (std::size_t at = 0;; ++at) {
    SCOPED_TRACE(at);
    lay();
    std::size_t steps = 0;
    const pid_t child = ::fork();
    if (child == 0) {
      InstallPartWriteObserver(std::make_unique<TKillAtRemovalStep>(at, steps));
      (void)LoadProject(File("a.~prd"), false);
      ::_exit(static_cast<int>(steps));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (!WIFSIGNALED(status)) {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 8) << "steps";
      EXPECT_EQ(at, 8u);
      break;
    }
    // Killed: the next open finishes the removal, and only what was the program's went.
    ASSERT_TRUE(LoadProject(File("a.~prd"), false));
    EXPECT_EQ(Tree(Env.Dir), left);
  }
}

TEST_F(SetAsideFolders, TheFolderARestoreSetsAsideIsMadeAsTheUserWouldMakeIt) {
  // umask 022: 0777 & ~022 = 0755; umask 027: 0750.
  const struct {
    mode_t Umask;
    fs::perms Made;
  } cases[] = {{022, static_cast<fs::perms>(0755)}, {027, static_cast<fs::perms>(0750)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Umask);
    ASSERT_TRUE(LoadProject(File("a.~prd"), false));
    const mode_t previous = ::umask(c.Umask);
    const bool saved = SaveProject(true);
    ::umask(previous);
    ASSERT_TRUE(saved);
    EXPECT_EQ(fs::status(File("a.unfinished-save")).permissions(), c.Made);
    EXPECT_EQ(ReadWholeFile(File("a.unfinished-save/a.q6j")), kJournal);
    // The next case sets the same journal aside again.
    fs::rename(File("a.unfinished-save/a.q6j"), File("a.q6j"));
    fs::rename(File("a.unfinished-save/" + std::string(kTemp)), File(kTemp));
    fs::remove(File("a.unfinished-save"));
  }
}

TEST_F(BackupSets, ABackupNameNoCopyCanTakeIsSaidOnceAndTheOtherBackupsAreMade) {
  const TTwoSaves saves = MakeTwoSaves();
  for (const std::string blocked : {"a.~std", "a.~prd"}) {
    SCOPED_TRACE(blocked);
    BackedUpThenSavedAgain(saves);
    // The user's own folder lies under the backup name.
    fs::remove(File(blocked));
    fs::create_directory(File(blocked));
    Write(blocked + "/notes.txt", "the user's own");
    ASSERT_TRUE(LoadProject(File("a.prd"), false));
    const std::vector<std::string> texts = Headless().Texts();
    std::size_t named = 0;
    for (const std::string& text : texts)
      for (std::size_t at = text.find(File(blocked)); at != std::string::npos; at = text.find(File(blocked), at + 1))
        ++named;
    EXPECT_EQ(named, 1U) << (texts.empty() ? std::string() : texts.back());
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
      return text.starts_with("Diese Sicherungskopien des Projekts '" + Env.Base("a") + "' werden nicht angelegt");
    })) << (texts.empty() ? std::string() : texts.back());
    EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
      return text.find("Das nächste Öffnen des Projekts legt sie alle neu an") != std::string::npos;
    })) << "a promise that does not come true";
    for (const auto& [name, bytes] : saves.Second) {
      if (BackupOf(name) == blocked) continue;
      EXPECT_TRUE(Exists(BackupOf(name)) && ReadWholeFile(File(BackupOf(name))) == bytes)
          << BackupOf(name) << " is no copy of the second save";
    }
    EXPECT_EQ(ReadWholeFile(File(blocked + "/notes.txt")), "the user's own");
    // The set is as whole as it can be: the next open has nothing to do and says nothing.
    EXPECT_FALSE(BackupIsDue(File("a.prd")));
    Headless().Clear();
    ASSERT_TRUE(LoadProject(File("a.prd"), false));
    EXPECT_EQ(Headless().Texts(), std::vector<std::string>{});
  }
}

/// Counts the steps of backup copies a load takes.
class TCountBackupSteps final : public IPartWriteObserver {
 public:
  explicit TCountBackupSteps(int& steps) : FSteps(steps) {}
  void PartWritten(const fs::path&) override {}
  void BeforeBackupStep(const fs::path&, std::size_t) override { ++FSteps; }

 private:
  int& FSteps;
};

TEST_F(BackupSets, AProjectOpenedReadOnlyMakesNoBackupsAndSaysNothingOfThem) {
  const TTwoSaves saves = MakeTwoSaves();
  BackedUpThenSavedAgain(saves);
  // The project is no longer this program's (its lock goes), and its folder becomes read-only.
  CurrentProject().WriteLock.reset();
  const TFileSet before = ReadFolder(Env.Dir);
  EXPECT_EQ(test::RunWithReadOnlyFolder(Env.Dir, [&]() -> std::string {
              int steps = 0;
              InstallPartWriteObserver(std::make_unique<TCountBackupSteps>(steps));
              TLoadReport report;
              if (!LoadProject(File("a.prd"), false, report)) return "not loaded: " + report.Failure;
              if (report.LockProblem.empty()) return "opened for writing";
              if (steps != 0) return "backup copies were tried";
              if (!report.BackupNotice.empty()) return "said: " + report.BackupNotice;
              for (const std::string& text : Headless().Texts())
                if (text.find("Sicherungskopie") != std::string::npos) return "said: " + text;
              return {};
            }),
            "");
  EXPECT_EQ(ReadFolder(Env.Dir), before);
}

// ---- Turnover cache ------------------------------------------------------------------------------

TEST_F(ProjectFiles, TheTurnoverCacheFileHoldsOneRecordPerCachedProcess) {
  MakeSampleProject(Env.Base("a"));
  TProcessCollection& processes = *CurrentProject().Processes();
  auto& third = AddTo<TProzess>(TCollectionSlot::Processes, "Drittes Werk", TestGUID(0x50524F43, 3));
  third.SetErzeugnis(CurrentProject().Products()->Object(0));
  TProzess* p1 = processes.Process(0);
  TProzess* p2 = processes.Process(1);
  GiveTurnoverCache(*p1, {p1, p2, &third});
  GiveTurnoverCache(third, {&third});
  ASSERT_TRUE(SaveProject(true));

  const std::string bytes = ReadWholeFile(File("a.q6to"));
  ASSERT_EQ(bytes.size(), 256u + 4 + 2 * 36 + 24 * (3 + 1));
  TQ6MemoryReader reader(bytes.substr(kQ6FileHeaderSize));
  EXPECT_EQ(reader.ReadInt32(), 2);
  struct TExpected {
    TProzess* Base;
    std::vector<std::pair<TGUID, double>> Entries;
  };
  const TExpected expected[] = {
      {p1, {{p1->GetGUID(), 0.5}, {p2->GetGUID(), 1.0}, {third.GetGUID(), 1.5}}},
      {&third, {{third.GetGUID(), 0.5}}},
  };
  for (const TExpected& record : expected) {
    EXPECT_EQ(reader.ReadInt32(), 0x1E1E1E1E);
    EXPECT_EQ(reader.ReadGUID(), record.Base->GetGUID());
    EXPECT_EQ(reader.ReadDouble(), record.Base->TurnoverList()->LastCalculation());
    ASSERT_EQ(reader.ReadInt32(), static_cast<int>(record.Entries.size()));
    for (const auto& [guid, turnover] : record.Entries) {
      EXPECT_EQ(reader.ReadGUID(), guid);
      EXPECT_EQ(reader.ReadDouble(), turnover);
    }
    EXPECT_EQ(reader.ReadInt32(), 0x0F0F0F0F);
  }
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_EQ(bytes.substr(0, kQ6FileHeaderSize), MakeFileHeader(kQ6FileVersion, HeaderCreator()));

  // Read back, no process has a cache: saving removes the file.
  ASSERT_TRUE(LoadProject(File("a.prd"), true));
  ASSERT_TRUE(SaveProject(true));
  EXPECT_FALSE(Exists("a.q6to"));
  EXPECT_TRUE(SaveTurnoverFile(nullptr));
  EXPECT_FALSE(Exists("a.q6to"));
}

TEST_F(ProjectFiles, ALocationsOrTurnoverFileThatCannotBeWrittenLeavesThePreviousOne) {
  const TFileSet saved = SaveSample("a");
  TProcessCollection& processes = *CurrentProject().Processes();
  GiveTurnoverCache(*processes.Process(0), {processes.Process(0)});
  ASSERT_TRUE(SaveTurnoverFile(nullptr));
  const TFileSet before = ReadFolder(Env.Dir);
  ASSERT_EQ(before.count("a.q6to"), 1u);
  for (const auto& save : {std::function<bool()>(SaveLocationsPart), std::function<bool()>([] {
                             return SaveTurnoverFile(nullptr);
                           })}) {
    int calls = 0;
    InstallPartWriteObserver(std::make_unique<TPartFailure>(calls, 1));
    Headless().Clear();
    EXPECT_FALSE(save());
    InstallPartWriteObserver(nullptr);
    EXPECT_TRUE(Shown("Schreibfehler"));
    EXPECT_EQ(ReadFolder(Env.Dir), before);
  }
  EXPECT_TRUE(SaveLocationsPart());
  EXPECT_EQ(ReadFolder(Env.Dir).at("a.ggr"), saved.at("a.ggr"));
}

// ---- Unsaved changes ------------------------------------------------------------------------------

TEST_F(ProjectFiles, AskSaveChangesAsksForSourcesAndLocationsToo) {
  SaveSample("a");
  EXPECT_TRUE(AskSaveChanges());
  EXPECT_TRUE(Headless().Texts().empty());

  struct TCase {
    const char* Change;
    std::function<void()> Edit;
    TMsgResult Answer;
    bool Expected;
  };
  const TCase cases[] = {
      {"source", [] { CurrentProject().Sources()->Object(0)->SetModified(); }, TMsgResult::Cancel, false},
      {"location",
       [] { CurrentProject().LocationTree()->CreateChildLocation(LettersToCountryCode("US"), "Werk Ost"); },
       TMsgResult::No, true},
      {"product", [] { CurrentProject().Products()->Object(0)->SetModified(); }, TMsgResult::Yes, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Change);
    ASSERT_TRUE(LoadProject(File("a.prd"), true));
    c.Edit();
    Headless().Clear();
    Headless().ScriptAnswers({c.Answer, TMsgResult::OK});
    EXPECT_EQ(AskSaveChanges(), c.Expected);
    ASSERT_FALSE(Headless().Records().empty());
    EXPECT_TRUE(Headless().Records()[0].question);
    EXPECT_NE(Headless().Texts()[0].find("Die Datenänderungen wurden bisher nicht gespeichert. LIRVO löscht"),
              std::string::npos);
    EXPECT_EQ(CurrentProject().HasUnsavedChanges(), c.Answer != TMsgResult::Yes);
  }
}

}  // namespace
}  // namespace lirvo
