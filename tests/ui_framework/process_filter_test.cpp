// The process browser's filter apart from its window: size classes, time
// buckets, the criteria over the bundled project's processes and the round
// trip of its keys through the view-state store.
#include "ui/framework/controls/process_filter.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/model_test_support.h"
#include "core/unit_table.h"
#include "processes/combustion.h"
#include "processes/conversion.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "processes/real_process.h"
#include "processes/vehicle.h"
#include "refdata/locations.h"
#include "ui/framework/controls/list_filter.h"
#include "ui/framework/controls/size_classes.h"
#include "ui/framework/base/project_store.h"
#include "ui_framework/shell_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

// Checks the process filter without its window, from the plain functions up to the stored keys.
// The size ranges are state shared by the whole program, so tests that rely on them call
// ResetSizeRanges first. The later tests run on the bundled project: they set criteria on a
// TListFilter, ask it about each process of the collection and compare the set shown with the one
// expected from the processes themselves. The last test sends the criteria through the project
// store and loads them into a second filter.
TEST(SizeClasses, DefaultsUnitsAndTheFixedClassZero) {
  ResetSizeRanges();
  struct Row {
    int Class;
    double From, To;
  };
  for (const Row& row : {Row{0, 0, 1E99}, Row{1, 0, 100000}, Row{2, 0, 1E9}, Row{3, 0, 1E9}, Row{4, 0, 1E15},
                         Row{5, 0, 0.01}, Row{6, 0, 1000}}) {
    EXPECT_EQ(GetSizeFrom(row.Class), row.From) << row.Class;
    EXPECT_EQ(GetSizeTo(row.Class), row.To) << row.Class;
  }

  // Class 0 ignores both setters: after writing 5 and 3 it still reads 0 to 1E99.
  SetSizeTo(0, 5);
  SetSizeFrom(0, 3);
  EXPECT_EQ(GetSizeFrom(0), 0);
  EXPECT_EQ(GetSizeTo(0), 1E99);
}

// A process type and a supplier kind each map to a size class, and the range belongs to the class.
// Both material mappings meet in one class, so the 7.5 written through the type is read through
// the kind, while the energy class keeps its lower end of 0.
TEST(SizeClasses, ARangeTypedForMaterialConversionsIsOfferedForMaterialSuppliers) {
  ResetSizeRanges();
  SetSizeFrom(ProcessTypeSizeClass(kProcMaterialConversion), 7.5);
  EXPECT_EQ(GetSizeFrom(SizeClassOfKind(TSelProcess::spcMaterial)), 7.5);
  EXPECT_EQ(GetSizeFrom(SizeClassOfKind(TSelProcess::spcEnergy)), 0);
  SetSizeTo(5, 3);
  SetSizeTo(6, 4);
  ResetSizeRanges();
  EXPECT_EQ(GetSizeTo(5), 0.01);
  EXPECT_EQ(GetSizeTo(6), 1000);
  EXPECT_EQ(GetSizeFrom(2), 0);
}

// The years sit on the edges of the buckets: 1984 is in bucket 2 and 1985 in 3, 1999 in 3 and 2000
// in 4, 2005 in 4 and 2006 in 5. A year may belong to no numbered bucket, as 1950 does; bucket 0
// still takes it.
TEST(TimeRefBuckets, EachYearFallsIntoItsBucketsOnly) {
  struct Row {
    int Year;
    std::set<int> Buckets;  // besides 0, which takes every year
  };
  for (const Row& row : {Row{1899, {1}}, Row{1984, {2}}, Row{1985, {3}}, Row{1987, {3}}, Row{1999, {3}},
                         Row{2000, {4}}, Row{2005, {4}}, Row{2006, {5}}, Row{2020, {6}}, Row{2021, {7}},
                         Row{2040, {8}}, Row{2050, {9}}, Row{1950, {}}}) {
    EXPECT_TRUE(InTimeRefBucket(row.Year, 0));
    for (int bucket = 1; bucket < kTimeRefBucketCount; ++bucket)
      EXPECT_EQ(InTimeRefBucket(row.Year, bucket), row.Buckets.count(bucket) == 1)
          << row.Year << " in bucket " << bucket;
  }
}

class ProcessFilterOnBundledProject : public ::testing::Test {
 protected:
  // The ranges are reset here because a value typed in an earlier test would otherwise still
  // decide which processes a filter shows.
  ProcessFilterOnBundledProject() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    ResetSizeRanges();
  }

  // The collection is fetched here and not in the constructor because the ASSERT macros need a
  // function that returns void. A failure here keeps the test body from running on a null pointer.
  void SetUp() override {
    Processes = ProjectCollection(TCollectionSlot::Processes);
    ASSERT_NE(Processes, nullptr);
    ASSERT_GT(Processes->Count(), 5);
  }

  // The cast is to a reference, so an object that is no TProzess throws std::bad_cast instead of
  // yielding null.
  TProzess& At(int i) { return dynamic_cast<TProzess&>(*Processes->Object(i)); }

  // Gathers the processes that pass the filter as a set of addresses. Tests can therefore compare
  // results by identity, and the collection's order plays no part.
  std::set<TProzess*> Shown(const TListFilter& filter) {
    std::set<TProzess*> shown;
    for (int i = 0; i < Processes->Count(); ++i)
      if (filter.Shows(At(i))) shown.insert(&At(i));
    return shown;
  }

  TStartedShell Shell;
  // Borrowed from the open project, not owned by the fixture; null until SetUp has run.
  TLirvoCollection* Processes = nullptr;
};

// Units are compared by address: the expected unit must be the very object its accessor returns,
// not an equal one. Class 0 has no unit, hence null.
TEST_F(ProcessFilterOnBundledProject, EachSizeClassIsTypedInItsUnitFamily) {
  EXPECT_EQ(SizeClassUnit(0), nullptr);
  EXPECT_EQ(SizeClassUnit(1), &UnitPower());
  EXPECT_EQ(SizeClassUnit(5), &UnitPower());
  EXPECT_EQ(SizeClassUnit(2), &UnitMassPower());
  EXPECT_EQ(SizeClassUnit(6), &UnitMassPower());
  EXPECT_EQ(SizeClassUnit(3), &UnitTransportPower());
  EXPECT_EQ(SizeClassUnit(4), static_cast<TPhysEinheit*>(&UnitCurrency()));
}

// Starts from a filter with no criteria, which must show the whole collection, then changes only
// the type. Each result is copied before the next type is set, so the sets can be compared
// afterwards.
TEST_F(ProcessFilterOnBundledProject, TypeChoicesSplitTheProcessesAsTheirKindsDo) {
  TListFilter filter(TListFilterKind::Process);
  const std::size_t all = Shown(filter).size();
  EXPECT_EQ(all, static_cast<std::size_t>(Processes->Count()));
  // Mixers and extractions are disjoint; energy and material mixers are mixers.
  filter.Process.Type = kProcMixer;
  const auto mixers = Shown(filter);
  filter.Process.Type = kProcEnergyMixer;
  const auto energyMixers = Shown(filter);
  filter.Process.Type = kProcMaterialMixer;
  const auto materialMixers = Shown(filter);
  filter.Process.Type = kProcExtraction;
  const auto extractions = Shown(filter);
  EXPECT_FALSE(mixers.empty());
  for (TProzess* p : energyMixers) EXPECT_EQ(mixers.count(p), 1u) << p->GetName();
  for (TProzess* p : materialMixers) EXPECT_EQ(mixers.count(p), 1u) << p->GetName();
  for (TProzess* p : extractions) EXPECT_EQ(mixers.count(p), 0u) << p->GetName();
  for (TProzess* p : mixers) EXPECT_NE(dynamic_cast<TDispatcher*>(p), nullptr) << p->GetName();
}

/// A new process of kind T named `name`, added to the collection.
template <typename T>
TProzess& AddKind(TLirvoCollection& processes, const std::string& name, std::uint8_t n) {
  // Ownership moves into the collection at the end, and the reference returned is to the object
  // held there. It stays usable only as long as the collection keeps that object.
  auto process = std::make_unique<T>();
  process->FinishCreation();
  process->SetDomName(name);
  process->SetEngName(name);
  // Callers pass a different n for each process, here 1 to 4, so that no two of them share a GUID.
  process->SetGUID(modeltest::TestGUID(0xB3, n));
  return dynamic_cast<TProzess&>(processes.AddObject(std::move(process)));
}

TEST_F(ProcessFilterOnBundledProject, KindsThatDeriveFromOthersAreListedUnderTheirOwnTypeOnly) {
  struct TCase {
    TProzess* Process;
    std::set<int> Types;  // the types besides "Alle" that list it
  };
  // Searched by exact class name, since a dynamic_cast would also accept derived kinds such as a
  // combustion, which is listed under another type.
  TProzess* energyConversion = nullptr;
  for (int i = 0; i < Processes->Count() && energyConversion == nullptr; ++i)
    if (At(i).ClassName() == "TEUmwandlung") energyConversion = &At(i);
  ASSERT_NE(energyConversion, nullptr);
  const TCase cases[] = {
      // A combustion is an energy conversion, but not listed as one.
      {&AddKind<TVerbrennung>(*Processes, "Feuerung", 1), {kProcCombustion}},
      {&AddKind<TFilter>(*Processes, "Rauchgasreinigung", 2), {kProcEmissionControl}},
      {&AddKind<TGueterVerkehr>(*Processes, "Lkw", 3), {kProcGoodsTransport}},
      {&AddKind<TPersonenVerkehr>(*Processes, "Bus", 4), {kProcPassengerTransport}},
      {energyConversion, {kProcEnergyConversion}},
  };
  for (const TCase& c : cases) {
    // kProcAll stays out of this loop and is asked separately below, because it lists each case
    // whatever its own type.
    for (int type = 1; type < kProcessTypeCount; ++type)
      EXPECT_EQ(IsOfProcessType(*c.Process, type), c.Types.count(type) == 1)
          << c.Process->GetName() << " as " << ProcessTypeText(type);
    EXPECT_TRUE(IsOfProcessType(*c.Process, kProcAll));
  }
}

TEST_F(ProcessFilterOnBundledProject, TheSizeRangeTestsOnlyProcessesMeasuredInTheClassUnits) {
  TListFilter filter(TListFilterKind::Process);
  // An empty range above every capacity: type "Alle" (class 1) hides the real
  // processes with energy output and keeps those with mass output.
  filter.Process.SizeFrom = 1E300;
  filter.Process.SizeTo = 1E301;
  const auto shown = Shown(filter);
  int energyReal = 0;
  int massReal = 0;
  for (int i = 0; i < Processes->Count(); ++i) {
    TProzess& p = At(i);
    // Only real processes have a capacity to compare, so the others are left out of both counts.
    if (dynamic_cast<TRealProzess*>(&p) == nullptr) continue;
    if (&p.ErzeugnisEinheit() == &UnitEnergy()) {
      ++energyReal;
      EXPECT_EQ(shown.count(&p), 0u) << p.GetName();
    } else if (&p.ErzeugnisEinheit() == &UnitMass()) {
      ++massReal;
      EXPECT_EQ(shown.count(&p), 1u) << p.GetName();
    }
  }
  // Without these counts the loop would also pass on a project where neither branch was ever
  // reached.
  EXPECT_GT(energyReal, 0);
  EXPECT_GT(massReal, 0);
  // Both ends are inclusive.
  auto* real = dynamic_cast<TRealProzess*>(&At(0));
  for (int i = 0; real == nullptr || &real->ErzeugnisEinheit() != &UnitEnergy(); ++i)
    real = dynamic_cast<TRealProzess*>(&At(i + 1));
  // Both ends equal the process's own capacity, so the range holds a single value. The process is
  // shown only if neither comparison is strict.
  filter.Process.SizeFrom = filter.Process.SizeTo = real->GetLeistung();
  EXPECT_EQ(Shown(filter).count(real), 1u);
}

TEST_F(ProcessFilterOnBundledProject, StatusTimeAndAllocationCriteria) {
  std::vector<TProzess*> real;
  for (int i = 0; i < Processes->Count() && real.size() < 2; ++i)
    if (dynamic_cast<TRealProzess*>(&At(i)) != nullptr) real.push_back(&At(i));
  ASSERT_EQ(real.size(), 2u);
  TProzess& a = *real[0];
  TProzess& b = *real[1];
  // Gives all processes a neutral start: 1950 falls into no numbered time bucket, and tsStock
  // matches neither status entry used below. Only the two processes changed afterwards can then
  // appear in the expected sets.
  for (int i = 0; i < Processes->Count(); ++i) {
    At(i).SetTimeRef(1950);
    At(i).SetTecStatus(TTecStatus::tsStock);
  }
  a.SetTimeRef(1987);
  a.SetTecStatus(TTecStatus::tsBat);
  b.SetTecStatus(TTecStatus::tsOld);
  TListFilter filter(TListFilterKind::Process);
  struct Row {
    int TecStatus, TimeRef;
    std::set<TProzess*> Expected;
  };
  // Entry 4 finds a by tsBat, entry 1 finds b by tsOld, and time bucket 3 finds a by its year
  // 1987. The last row shows that criteria must hold together: b has the status but still the year
  // 1950, and a has the year but another status, so nothing is left.
  for (const Row& row : {Row{4, 0, {&a}}, Row{1, 0, {&b}}, Row{0, 3, {&a}},
                         Row{1, 3, {}}}) {
    filter.Process.TecStatus = row.TecStatus;
    filter.Process.TimeRef = row.TimeRef;
    EXPECT_EQ(Shown(filter), row.Expected) << row.TecStatus << "/" << row.TimeRef;
  }
  // Back to 0, which takes every process, so that the allocation alone decides from here on.
  filter.Process.TecStatus = 0;
  filter.Process.TimeRef = 0;
  filter.Process.Allocation = static_cast<int>(TAllocation::allocNone);
  const auto shown = Shown(filter);
  EXPECT_FALSE(shown.empty());
  int others = 0;
  for (int i = 0; i < Processes->Count(); ++i) {
    auto* conversion = dynamic_cast<TUmwandlung*>(&At(i));
    // Once an allocation is chosen, a process that is not a conversion is hidden, even for
    // allocNone.
    if (conversion == nullptr) {
      ++others;
      EXPECT_EQ(shown.count(&At(i)), 0u) << At(i).GetName();
    } else {
      EXPECT_EQ(shown.count(&At(i)) == 1, conversion->OriginalAllocation() == TAllocation::allocNone);
    }
  }
  EXPECT_GT(others, 0) << "the bundled project needs processes that are not conversions";
}

TEST_F(ProcessFilterOnBundledProject, StoredKeysRoundTripAndNaceZeroReadsAsAll) {
  TLirvoCollection* categories = ProjectCollection(TCollectionSlot::Categories);
  ASSERT_NE(categories, nullptr);
  ASSERT_GE(categories->Count(), 2);
  TListFilter filter(TListFilterKind::Process);
  filter.Process.Type = kProcMaterialConversion;
  // The GUIDs come from categories the project really holds, because loading turns an unknown
  // category into a null GUID, as the end of this test shows.
  filter.Process.InputCat = categories->Object(0)->GetGUID();
  filter.Process.TechnologyCat = categories->Object(1)->GetGUID();
  filter.Process.TecStatus = 3;
  filter.Process.TimeRef = 6;
  filter.Process.Nace = 1502;
  filter.Process.Snap = 10203;
  filter.Process.Location = LocationTree().GetGUID();
  const std::string section = "TProcessCollection";
  filter.Store(ProjectStore(), section);
  // A fresh filter, so that the values compared below can only have come from the store.
  TListFilter back(TListFilterKind::Process);
  back.Load(ProjectStore(), section);
  EXPECT_EQ(back.Process.Type, kProcMaterialConversion);
  EXPECT_EQ(back.Process.InputCat, filter.Process.InputCat);
  // Never set on the stored filter: an unset category must come back null and not pick up one of
  // its neighbours.
  EXPECT_TRUE(back.Process.OutputCat.IsNull());
  EXPECT_EQ(back.Process.TechnologyCat, filter.Process.TechnologyCat);
  EXPECT_EQ(back.Process.TecStatus, 3);
  EXPECT_EQ(back.Process.TimeRef, 6);
  EXPECT_EQ(back.Process.Nace, 1502);
  EXPECT_EQ(back.Process.Snap, 10203);
  EXPECT_EQ(back.Process.Location, filter.Process.Location);

  // NACE entry 0 (no code) and entry 1 (the code 0) both store 0 and read back as "all".
  for (std::int32_t nace : {-1, 0}) {
    // The filter loaded into still holds 1502 from above, so reading -1 proves that Load
    // overwrites the old code and does not merely skip a stored 0.
    filter.Process.Nace = nace;
    filter.Store(ProjectStore(), section);
    EXPECT_EQ(ProjectStore().GetNaceCode(section), 0);
    back.Load(ProjectStore(), section);
    EXPECT_EQ(back.Process.Nace, -1);
  }
  // A category the project lost reads as "any".
  ProjectStore().SetQ6InputCat(section, modeltest::TestGUID(0xDEAD, 7));
  back.Load(ProjectStore(), section);
  EXPECT_TRUE(back.Process.InputCat.IsNull());
}

}  // namespace
}  // namespace lirvo
