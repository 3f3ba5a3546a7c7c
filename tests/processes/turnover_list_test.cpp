#include "processes/turnover_list.h"

#include "core/settings.h"
#include "process_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace lirvo {
namespace {

using processtest::TProcessEnv;
using processtest::TTestProcess;

/// A → B (0.4 per unit), B → C (0.5 per unit), and D outside the chain.
struct TChain {
  explicit TChain(TProcessEnv& env)
      : A(env.Add("A")), B(env.Add("B")), C(env.Add("C")), D(env.Add("D")) {
    A.AddInput(B, 0.4);
    B.AddInput(C, 0.5);
  }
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
  EXPECT_DOUBLE_EQ(chain.C.GetUmsatz(0), 1);
  EXPECT_TRUE(chain.A.TurnoverList()->Check());  // rebuilt

  // Deleting C: the list names it by GUID and knows it is gone.
  std::unique_ptr<TLirvoObject> deleted = env.Processes().DeleteObject(&chain.C);
  ASSERT_NE(deleted, nullptr);
  deleted.reset();
  TQ6TurnoverList& list = *chain.A.TurnoverList();
  EXPECT_FALSE(list.Check());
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
  EXPECT_FALSE(list.Check());
}

TEST(TurnoverList, AnotherProjectsProcessesAreNeverTouched) {
  TProcessEnv env;
  TChain chain(env);
  chain.A.CalcStandardDemand(10, false);
  TQ6TurnoverList& list = *chain.A.TurnoverList();
  {
    TProcessCollection other;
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
  chain.A.CalcStandardDemand(0, false);
  EXPECT_EQ(chain.A.TurnoverList(), nullptr);
  EXPECT_EQ(chain.B.GetUmsatz(0), 0);
}

}  // namespace
}  // namespace lirvo
