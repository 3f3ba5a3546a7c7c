// Contexts one after the other, each with a project of its own: a context
// starts from nothing an earlier one loaded, calculated or set, and a project
// that stands in the slots of one context stays with it while another one is
// current.
#include "project/project.h"

#include "core/errors.h"
#include "core/owners.h"
#include "core/part_file.h"
#include "processes/conversion.h"
#include "processes/emission_results.h"
#include "processes/process.h"
#include "project/balance.h"
#include "project/project_io.h"
#include "project/result_evaluator.h"
#include "project/scenario.h"
#include "project_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using namespace projtest;

using TGuidSet = std::set<TGUID, TGUIDLess>;

/// The GUID of every object in every slot of the current context.
TGuidSet ObjectsInTheSlots() {
  TGuidSet guids;
  for (TCollectionSlot slot : kAllCollectionSlots)
    if (const TLirvoCollection* collection = ProjectCollection(slot))
      for (const auto& object : collection->Items()) guids.insert(object->GetGUID());
  return guids;
}

TProzess& ProcessNamed(const std::string& engName) {
  auto* process = dynamic_cast<TProzess*>(ProjectProcesses()->GetLirvoObjectByName(engName));
  if (!process) throw EQ6InternalError("no process " + engName);
  return *process;
}

/// Loads the default project into the current context, filters result view 2
/// to the country of the power plants and balances the first scenario with
/// the owners the program reads from its owner file; answers every emission
/// result of its options in both views and scopes.
std::vector<double> BalanceTheDefaultProject() {
  auto owners = std::make_unique<TQ6Ownerlist>();
  owners->AddDefaultEntries();
  std::unique_ptr<TQ6Ownerlist> previousOwners = SetOwnerList(std::move(owners));
  std::string failure;
  EXPECT_TRUE(LoadProject(DefaultProjectFile().string(), true, &failure)) << failure;
  CreateResultArrays();
  CreateResultEvaluators();
  ResultEvaluator(2).SetLocation(&ProcessNamed("Hard coal power plant").GetLocation());
  EXPECT_TRUE(CalcBalance()) << LastBalanceReport();
  std::vector<double> results;
  for (int ge = 1; ge <= 2; ++ge)
    for (int ei = TEmissionResults::kFirstIndex; ei <= TEmissionResults::kLastIndex; ++ei)
      for (int o = 1; o <= 3; ++o)
        for (TScope sc : {TScope::sc_Local, TScope::sc_Global})
          results.push_back(EmissionResults("test").At(ei, ge).GetValue(sc, o));
  (void)SetOwnerList(std::move(previousOwners));
  return results;
}

TEST(ProjectContexts, ALaterContextSeesNothingOfAnEarlierOne) {
  TGuidSet firstObjects;
  TGUID firstScenario;
  std::vector<double> firstResults;
  {
    TProjectEnv env;
    firstResults = BalanceTheDefaultProject();
    ASSERT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);
    ASSERT_GT(EmissionResults("test").At(eiCO2, 1).GetValue(TScope::sc_Total, 1), 0);
    ASSERT_NE(ResultEvaluator(2).Location(), nullptr);
    ASSERT_EQ(ResultViewFilter(2).Location, ResultEvaluator(2).Location());
    firstObjects = ObjectsInTheSlots();
    ASSERT_GT(firstObjects.size(), 20u);
    firstScenario = GetActScenario()->GetGUID();
    SetProgramFilesPath(env.Dir.string());
    // A plant without efficiency fails the check and leaves a report behind.
    dynamic_cast<TUmwandlung&>(ProcessNamed("Hard coal power plant")).SetEta(0);
    EXPECT_FALSE(CheckScenarios());
    ASSERT_NE(LastBalanceReport(), "");
  }
  {
    TProjectEnv env;  // with a project of no collections
    for (TCollectionSlot slot : kAllCollectionSlots) EXPECT_EQ(ProjectCollection(slot), nullptr);
    EXPECT_EQ(GetActScenario(), nullptr);
    EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
    EXPECT_THROW(EmissionResults("test"), EQ6InternalError);
    EXPECT_FALSE(HasResultEvaluators());
    EXPECT_EQ(ResultViewFilter(2).Location, nullptr);  // the processes see no filter
    EXPECT_EQ(LastBalanceReport(), "");
    EXPECT_EQ(ProgramFilesPath(), "");

    MakeSampleProject(env.Base("sample"));
    const TGuidSet sampleObjects = ObjectsInTheSlots();
    ASSERT_TRUE(SaveProject(true));
    ASSERT_TRUE(LoadProject(env.Base("sample") + ".prd", true));
    EXPECT_EQ(ObjectsInTheSlots(), sampleObjects);
    // Only what every project holds (the unknown source) is found again.
    for (const TGUID& guid : firstObjects) {
      if (sampleObjects.count(guid)) continue;
      EXPECT_EQ(FindObjectByGuid(guid), nullptr) << GUIDToString(guid);
    }
    EXPECT_TRUE(sampleObjects.count(kUnknownSourceGUID));
    ASSERT_NE(GetActScenario(), nullptr);
    EXPECT_EQ(GetActScenario()->GetGUID(), sample::kScenario);
    EXPECT_NE(GetActScenario()->GetGUID(), firstScenario);
    EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);

    CreateResultArrays();
    CreateResultEvaluators();
    EXPECT_EQ(ResultEvaluator(2).Location(), nullptr);
    for (int ei = TEmissionResults::kFirstIndex; ei <= TEmissionResults::kLastIndex; ++ei)
      for (int o = 0; o <= kMaxOption; ++o)
        EXPECT_EQ(EmissionResults("test").At(ei, 1).GetCompleteness(o), TCompleteness::cpNone) << ei << " " << o;
  }
  {
    // Nothing of the sample project reaches back into the default one either.
    TProjectEnv env;
    EXPECT_EQ(BalanceTheDefaultProject(), firstResults);
    EXPECT_EQ(ObjectsInTheSlots(), firstObjects);
  }
}

// ---- The current project -------------------------------------------------------------------------

TEST(ProjectContexts, ReadingTheCurrentProjectNeverInstallsOne) {
  TProjectEnv env;
  (void)SetCurrentProject(nullptr);
  // Slots filled without a project (as the model's tests do) stay as they are.
  TProductCollection products;
  TScopedProjectCollection slot(TCollectionSlot::Products, &products);
  EXPECT_THROW(CurrentProject(), EQ6InternalError);
  EXPECT_EQ(FindCurrentProject(), nullptr);
  EXPECT_FALSE(SaveProject(true));
  EXPECT_FALSE(SaveLocationsPart());
  EXPECT_FALSE(SaveTurnoverFile(nullptr));
  SetProjectFileName(env.Base("elsewhere"));
  EXPECT_TRUE(AskSaveChanges());
  EXPECT_EQ(MainCaption().rfind("LIRVO - Version", 0), 0u) << MainCaption();
  EXPECT_EQ(FindObjectByGuid(sample::kProduct), nullptr);
  EXPECT_FALSE(HasCurrentProject());
  EXPECT_EQ(ProjectCollection(TCollectionSlot::Products), &products);
  EXPECT_EQ(GetProjectBaseName(), "");
}

TEST(ProjectContexts, AProjectStaysWithTheContextItIsCurrentIn) {
  TProjectEnv env;
  TProject& project = MakeSampleProject(env.Base("a"));
  TQ6Context& own = Q6();
  TQ6Location* tree = project.LocationTree();
  {
    TScopedContext other;
    EXPECT_FALSE(HasCurrentProject());
    EXPECT_TRUE(project.IsCurrent());
    for (TCollectionSlot slot : kAllCollectionSlots) EXPECT_EQ(ProjectCollection(slot), nullptr);

    // A collection replaced meanwhile goes into the slot of the project's own context.
    std::unique_ptr<TLirvoCollection> standards = std::make_unique<TStandardCollection>();
    TLirvoCollection* replacement = standards.get();
    const std::unique_ptr<TLirvoCollection> previous =
        project.SetCollection(TCollectionSlot::Standards, std::move(standards));
    EXPECT_EQ(own.ProjectCollections.Get(TCollectionSlot::Standards), replacement);
    EXPECT_EQ(ProjectCollection(TCollectionSlot::Standards), nullptr);

    // Its tree is held by its own context, which only that context reaches.
    EXPECT_THROW(project.LocationTree(), EQ6InternalError);
    EXPECT_THROW(project.SetLocationTree(nullptr), EQ6InternalError);

    // Taking this context's project (none) leaves the other context's project alone.
    EXPECT_EQ(SetCurrentProject(nullptr), nullptr);
    EXPECT_TRUE(project.IsCurrent());
    EXPECT_EQ(own.ProjectCollections.Get(TCollectionSlot::Processes), project.Processes());

    // Another project made current here takes this context's tree and slots,
    // never the other context's, and goes with this context.
    RegisterAllModelClasses();
    (void)SetCurrentProject(TProject::CreateEmpty());
    EXPECT_NE(&LocationTree(), tree);
    EXPECT_NE(ProjectCollection(TCollectionSlot::Processes), project.Processes());
    EXPECT_EQ(own.ProjectCollections.Get(TCollectionSlot::Processes), project.Processes());
  }
  EXPECT_EQ(&CurrentProject(), &project);
  EXPECT_EQ(project.LocationTree(), tree);
  EXPECT_EQ(&LocationTree(), tree);
  for (TCollectionSlot slot : kAllCollectionSlots) EXPECT_EQ(ProjectCollection(slot), project.Collection(slot));
  EXPECT_EQ(project.Processes()->Process(0)->GetLocation().GetName(), "Werk Nord");

  // Handed out, it leaves the slots of its context.
  std::unique_ptr<TProject> out = SetCurrentProject(nullptr);
  EXPECT_FALSE(out->IsCurrent());
  for (TCollectionSlot slot : kAllCollectionSlots) EXPECT_EQ(ProjectCollection(slot), nullptr);
  EXPECT_EQ(out->LocationTree(), tree);
}

}  // namespace
}  // namespace lirvo
