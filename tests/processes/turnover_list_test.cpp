/*
 * Drives a small chain of test processes through CalcStandardDemand and checks the list of
 * turnovers per unit of demand that A keeps afterwards. A first calculation pushes demand from A
 * through B to C and leaves the list; a later one can scale its entries instead, provided that
 * Check holds and Q6().UseTurnoverLists is on. Push counters tell the two paths apart, since both
 * must give the same throughputs. Other tests change a process, a setting, the project or the
 * stored bytes and see whether the list is refused, rebuilt or dropped.
 */
#include "processes/turnover_list.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/errors.h"
#include "core/settings.h"
#include "process_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lirvo {
namespace {

using processtest::TProcessEnv;
using processtest::TTestProcess;

/// A → B (0.4 per unit), B → C (0.5 per unit), and D outside the chain.
struct TChain {
  // The members are references to what env.Add returns, so env is declared before the chain.
  // Factors multiply along it: a demand of 10 on A asks 10 × 0.4 = 4 of B and 4 × 0.5 = 2 of C.
  explicit TChain(TProcessEnv& env)
      : A(env.Add("A")), B(env.Add("B")), C(env.Add("C")), D(env.Add("D")) {
    A.AddInput(B, 0.4);
    B.AddInput(C, 0.5);
  }
  // Compared before and after a calculation: an unchanged sum means the list was scaled, a larger
  // one that demand was pushed.
  int Pushes() const { return A.Pushes + B.Pushes + C.Pushes + D.Pushes; }
  TTestProcess& A;
  TTestProcess& B;
  TTestProcess& C;
  TTestProcess& D;
};

TEST(TurnoverList, CachesTheChainPerUnitOfDemand) {
  TProcessEnv env;
  TChain chain(env);
  chain.A.CalcStandardDemand(10, false);
  EXPECT_DOUBLE_EQ(chain.B.GetUmsatz(0), 4);
  EXPECT_DOUBLE_EQ(chain.C.GetUmsatz(0), 2);

  TQ6TurnoverList* list = chain.A.TurnoverList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 3);  // D converted nothing: not cached
  EXPECT_EQ(list->BaseGUID(), chain.A.GetGUID());
  EXPECT_EQ(list->Entry(0).GUID, chain.A.GetGUID());
  EXPECT_DOUBLE_EQ(list->Entry(0).Turnover, 1);
  EXPECT_DOUBLE_EQ(list->Entry(1).Turnover, 0.4);
  EXPECT_DOUBLE_EQ(list->Entry(2).Turnover, 0.2);
  EXPECT_TRUE(list->Check());

  // What the calculation left on the processes is cleared first, so that the amounts below come
  // from the list alone: 5 × 0.4 = 2 on B and 5 × 0.2 = 1 on C.
  for (TTestProcess* p : {&chain.A, &chain.B, &chain.C}) p->ClearMenge();
  list->AddTurnover(5);
  EXPECT_DOUBLE_EQ(chain.A.UmgesMenge(), 5);
  EXPECT_DOUBLE_EQ(chain.B.UmgesMenge(), 2);
  EXPECT_DOUBLE_EQ(chain.C.UmgesMenge(), 1);
  EXPECT_EQ(chain.D.UmgesMenge(), 0);

  TQ6TurnoverList fresh;
  EXPECT_FALSE(fresh.Check());  // never built
}

TEST(TurnoverList, ValidListReplacesThePushAndGivesTheSameThroughputs) {
  TProcessEnv env;
  TChain chain(env);
  Q6().UseTurnoverLists = true;
  chain.A.CalcStandardDemand(10, false);
  const int pushes = chain.Pushes();

  // The list was built at a demand of 10 but holds values per unit, so it serves 20 as well: 20 ×
  // 0.4 = 8 and 20 × 0.2 = 4.
  chain.A.CalcStandardDemand(20, false);
  EXPECT_EQ(chain.Pushes(), pushes);  // scaled, not pushed
  EXPECT_DOUBLE_EQ(chain.A.GetUmsatz(0), 20);
  EXPECT_DOUBLE_EQ(chain.B.GetUmsatz(0), 8);  // not added to the earlier 4
  EXPECT_DOUBLE_EQ(chain.C.GetUmsatz(0), 4);

  Q6().UseTurnoverLists = false;
  chain.A.CalcStandardDemand(20, false);
  EXPECT_GT(chain.Pushes(), pushes);
}

TEST(TurnoverList, ChangedOrDeletedCachedProcessMakesTheCalculationPush) {
  TProcessEnv env;
  TChain chain(env);
  Q6().UseTurnoverLists = true;
  chain.A.CalcStandardDemand(10, false);

  // The clock of the tests stands still: the change's time equals the
  // list's, yet the change is seen.
  chain.B.SetInputFactor(0, 0.25);
  EXPECT_FALSE(chain.A.TurnoverList()->Check());
  int pushes = chain.Pushes();
  chain.A.CalcStandardDemand(10, false);
  EXPECT_GT(chain.Pushes(), pushes);
  // The new factor counts: 10 × 0.4 × 0.25 = 1, where the old list would have given 2.
  EXPECT_DOUBLE_EQ(chain.C.GetUmsatz(0), 1);
  EXPECT_TRUE(chain.A.TurnoverList()->Check());  // rebuilt

  // Deleting C: the list names it by GUID and knows it is gone.
  std::unique_ptr<TLirvoObject> deleted = env.Processes().DeleteObject(&chain.C);
  ASSERT_NE(deleted, nullptr);
  // C is destroyed here and chain.C dangles. From now on the test must read A.Pushes alone,
  // because chain.Pushes() would touch C.
  deleted.reset();
  TQ6TurnoverList& list = *chain.A.TurnoverList();
  EXPECT_FALSE(list.Check());
  // Relink returns how many entries found no process. C's entry keeps its place in the list, with
  // a null process.
  EXPECT_EQ(list.Relink(), 1);
  EXPECT_EQ(list.EntryProcess(2), nullptr);
  chain.A.ClearMenge();
  chain.B.ClearMenge();
  list.AddTurnover(1);  // skips the deleted process
  EXPECT_DOUBLE_EQ(chain.B.UmgesMenge(), 0.4);
  pushes = chain.A.Pushes;
  chain.A.CalcStandardDemand(10, false);
  EXPECT_GT(chain.A.Pushes, pushes);
}

TEST(TurnoverList, SwitchesAndHeatingValueBasisInvalidate) {
  TProcessEnv env;
  TChain chain(env);
  chain.A.CalcStandardDemand(10, false);
  TQ6TurnoverList& list = *chain.A.TurnoverList();
  ASSERT_TRUE(list.Check());

  bool* switches[] = {&Q6().IncludeMaterialInputs, &Q6().IncludeTransport, &Q6().Resources100,
                      &Q6().ExcludeTreatedResiduals};
  for (bool* flag : switches) {
    *flag = !*flag;
    EXPECT_FALSE(list.Check());
    *flag = !*flag;
    EXPECT_TRUE(list.Check());  // back to what the list was built under
  }
  GetInitFile().SetCalcLHV(!GetInitFile().CalcLHV());
  EXPECT_FALSE(list.Check());
  GetInitFile().SetCalcLHV(!GetInitFile().CalcLHV());
  EXPECT_TRUE(list.Check());

  // Any drop of the calculation state: a change elsewhere in the model.
  chain.D.SetTimeRef(2001);
  // D has no entry, so looking at the listed processes alone would miss this change.
  EXPECT_FALSE(list.Check());
}

TEST(TurnoverList, AnotherProjectsProcessesAreNeverTouched) {
  TProcessEnv env;
  TChain chain(env);
  chain.A.CalcStandardDemand(10, false);
  TQ6TurnoverList& list = *chain.A.TurnoverList();
  {
    TProcessCollection other;
    // Declared after the empty collection and so destroyed before it: the slot no longer refers to
    // that collection when it goes.
    TScopedProjectCollection slot(TCollectionSlot::Processes, &other);
    EXPECT_FALSE(list.Check());
    EXPECT_EQ(list.Relink(), 3);
    list.AddTurnover(1);  // finds nothing to add to
  }
  EXPECT_EQ(chain.A.UmgesMenge(), 10);
  EXPECT_TRUE(list.Check());  // its own project is back
}

TEST(TurnoverList, ZeroDemandLeavesNoList) {
  TProcessEnv env;
  TChain chain(env);
  chain.A.CalcStandardDemand(10, false);
  ASSERT_NE(chain.A.TurnoverList(), nullptr);
  // No turnover per unit can be formed from a demand of 0, so the earlier list must go too.
  chain.A.CalcStandardDemand(0, false);
  EXPECT_EQ(chain.A.TurnoverList(), nullptr);
  EXPECT_EQ(chain.B.GetUmsatz(0), 0);
}

TEST(TurnoverList, ARecordReadsBackAsWrittenAndIsBuiltAgainBeforeUse) {
  TProcessEnv env;
  TChain chain(env);
  chain.A.CalcStandardDemand(10, false);
  const TQ6TurnoverList& list = *chain.A.TurnoverList();
  TQ6MemoryBinaryWriter writer;
  list.Save(writer);
  const std::string bytes = writer.Data();
  // Start marker 4, base GUID 16, 8 more, count 4, 24 per entry (GUID 16, double 8) and end marker
  // 4: 108 bytes for three entries.
  ASSERT_EQ(bytes.size(), 4 + 16 + 8 + 4 + 3 * 24 + 4u);

  TQ6MemoryReader reader(bytes);
  TQ6TurnoverList read;
  read.Load(reader);
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_EQ(read.BaseGUID(), list.BaseGUID());
  EXPECT_EQ(read.LastCalculation(), list.LastCalculation());
  ASSERT_EQ(read.Count(), 3);
  const double turnovers[] = {1, 0.4, 0.2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(read.Entry(i).GUID, list.Entry(i).GUID);
    EXPECT_DOUBLE_EQ(read.Entry(i).Turnover, turnovers[i]);
  }
  TQ6MemoryBinaryWriter again;
  read.Save(again);
  EXPECT_EQ(again.Data(), bytes);
  // Under which switches the list was built is not recorded: it is not trusted.
  EXPECT_FALSE(read.Check());
}

TEST(TurnoverList, DamagedRecordsAreRefused) {
  TProcessEnv env;
  TChain chain(env);
  chain.A.CalcStandardDemand(10, false);
  TQ6MemoryBinaryWriter writer;
  chain.A.TurnoverList()->Save(writer);
  const std::string bytes = writer.Data();
  struct TCase {
    const char* Name;
    std::size_t At;  // the byte changed
    char Value;
    const char* Message;
  };
  // The count takes bytes 28 to 31, lowest byte first. Writing 4 to byte 28 turns three entries
  // into four, which need 96 bytes where 72 and the end marker remain; 0x80 in byte 31 sets the
  // sign bit.
  const TCase cases[] = {
      {"start marker", 0, 0x1F, "TQ6TurnoverList.Load 1"},
      {"end marker", bytes.size() - 1, 0x1F, "TQ6TurnoverList.Load 2"},
      {"count beyond the data", 28, 0x04, "entries"},
      {"negative count", 31, static_cast<char>(0x80), "entries"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string damaged = bytes;
    damaged[c.At] = c.Value;
    TQ6MemoryReader reader(damaged);
    TQ6TurnoverList read;
    try {
      read.Load(reader);
      ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace lirvo
