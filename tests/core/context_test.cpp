/*
 * Checks what a TScopedContext holds while Q6() returns it: its parts, calculation state, busy
 * flag and user interface. Parts are reached by type through Q6(), and the traced ones write to
 * the vector behind gTeardown when destroyed, so that their order can be compared. For state and
 * busy changes a TWatchingUI is installed through TScopedUserInterface and keeps what the context
 * tells it. The tests lean on block ends, which destroy a context or put the earlier interface
 * back.
 */
#include "core/context.h"
#include "core/ui_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirvo {
namespace {

// While this is null the destructors record nothing, so parts can be used in tests that do not
// look at the order. A test that sets it must reset it before its vector dies.
std::vector<std::string>* gTeardown = nullptr;

// N only makes distinct types within a layer, as parts are found by type. The log entry is layer,
// point, N: TTracedPart<TLayer::Core, 2> writes "0.2".
template <TLayer L, int N>
struct TTracedPart final : TContextPart {
  static constexpr TLayer kLayer = L;
  int Value = 0;
  ~TTracedPart() override {
    if (gTeardown) gTeardown->push_back(std::to_string(static_cast<int>(L)) + "." + std::to_string(N));
  }
};

using TCorePartA = TTracedPart<TLayer::Core, 1>;
using TCorePartB = TTracedPart<TLayer::Core, 2>;
using TRefdataPart = TTracedPart<TLayer::Refdata, 1>;
using TProjectPart = TTracedPart<TLayer::Project, 1>;

/// A project-layer part that still reads a core part while it goes.
struct TLeaningPart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Project;
  ~TLeaningPart() override {
    // The value shows that the original core part is still alive: one created anew at this point
    // would report 0, not the 3 stored by the test.
    if (gTeardown) gTeardown->push_back("leaning sees " + std::to_string(Q6().Part<TCorePartA>().Value));
  }
};

TEST(ContextParts, CreatedOnFirstUseAndOwnedByTheirContext) {
  TScopedContext outer;
  EXPECT_EQ(Q6().FindPart<TCorePartA>(), nullptr);
  Q6().Part<TCorePartA>().Value = 7;
  EXPECT_EQ(&Q6().Part<TCorePartA>(), Q6().FindPart<TCorePartA>());
  {
    // The inner context starts without parts, so the 7 set outside is not visible here; it is
    // found again once this block ends.
    TScopedContext inner;
    EXPECT_EQ(Q6().FindPart<TCorePartA>(), nullptr);
    EXPECT_EQ(Q6().Part<TCorePartA>().Value, 0);
  }
  EXPECT_EQ(Q6().Part<TCorePartA>().Value, 7);
  Q6().DropPart<TCorePartA>();
  EXPECT_EQ(Q6().FindPart<TCorePartA>(), nullptr);
  EXPECT_EQ(Q6().Part<TCorePartA>().Value, 0);
}

TEST(ContextParts, HigherLayersGoFirstNewestFirstWithinALayer) {
  std::vector<std::string> teardown;
  gTeardown = &teardown;
  {
    TScopedContext ctx;
    Q6().Part<TCorePartA>().Value = 3;
    Q6().Part<TLeaningPart>();
    Q6().Part<TRefdataPart>();
    Q6().Part<TCorePartB>();
    Q6().Part<TProjectPart>();
  }
  gTeardown = nullptr;
  // Created were 0.1, leaning, 1.1, 0.2, 3.1. Layer 3 goes first, its newest part before the
  // leaning one, then layer 1, then layer 0 from newest to oldest.
  EXPECT_EQ(teardown, (std::vector<std::string>{"3.1", "leaning sees 3", "1.1", "0.2", "0.1"}));
}

/// Records the calculation states and busy changes it is told of.
class TWatchingUI : public THeadlessUI {
 public:
  void CalcStateChanged(TCalcState state) override { States.push_back(state); }
  void SetBusy(bool busy) override { Busy.push_back(busy); }
  std::vector<TCalcState> States;
  std::vector<bool> Busy;
};

TEST(ContextCalcState, NamedChangesAreCountedAndTold) {
  TScopedContext ctx;
  TWatchingUI ui;
  TScopedUserInterface installed(ui);
  Q6().ReachCalcState(TCalcState::ResultsComputed);
  Q6().LowerCalcState(TCalcState::TurnoversComputed);
  Q6().LowerCalcState(TCalcState::ResultsComputed);  // not above: no change
  // Restoring the level already held tells the interface nothing, so States stays at two entries.
  Q6().RestoreCalcState(TCalcState::TurnoversComputed);
  EXPECT_EQ(ui.States, (std::vector<TCalcState>{TCalcState::ResultsComputed, TCalcState::TurnoversComputed}));
  EXPECT_EQ(Q6().CalcStateDrops(), 1u);
}

TEST(ContextCalcState, ModelChangesCountEveryChangeButNotAnotherCurrentScenario) {
  TScopedContext ctx;
  TWatchingUI ui;
  TScopedUserInterface installed(ui);
  using enum TCalcState;
  Q6().ReachCalcState(ResultsComputed);
  // Another scenario current: the state drops, the model is the same.
  Q6().CurrentScenarioChanged();
  EXPECT_EQ(Q6().CalcState(), OutOfDate);
  EXPECT_EQ(Q6().CalcStateDrops(), 1u);
  EXPECT_EQ(Q6().ModelChanges(ResultsComputed), 0u);
  // A change counts even when the state is out of date already, for the
  // levels it reaches: the filter of a result view leaves the turnovers.
  Q6().LowerCalcState(OutOfDate);
  // Lowering to a level counts for the levels above it. The call before this one hits results and
  // turnovers, this one results alone, which gives 2 and 1.
  Q6().LowerCalcState(TurnoversComputed);
  EXPECT_EQ(Q6().CalcStateDrops(), 1u);
  EXPECT_EQ(Q6().ModelChanges(ResultsComputed), 2u);
  EXPECT_EQ(Q6().ModelChanges(TurnoversComputed), 1u);
  // What a loaded project restores was computed elsewhere.
  Q6().RestoreCalcState(ResultsComputed);
  EXPECT_EQ(Q6().ModelChanges(TurnoversComputed), 2u);
  // Three entries for five calls: the two lowerings made while already out of date change the
  // model counts but are not told.
  EXPECT_EQ(ui.States, (std::vector<TCalcState>{ResultsComputed, OutOfDate, ResultsComputed}));
}

TEST(ContextBusy, NestedScopesTellTheOutermostOnlyAndEndOnThrow) {
  TScopedContext ctx;
  TWatchingUI ui;
  TScopedUserInterface installed(ui);
  try {
    TBusyScope outer;
    {
      TBusyScope inner;
      EXPECT_TRUE(Q6().Busy());
    }
    EXPECT_TRUE(Q6().Busy());
    // Unwinding destroys the outer scope before the handler runs, and that alone must end the busy
    // state.
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(Q6().Busy());
  EXPECT_EQ(ui.Busy, (std::vector<bool>{true, false}));
}

TEST(ContextUI, ScopedInterfaceIsRestored) {
  TScopedContext ctx;
  IUserInterface* before = &Q6().UI();
  {
    THeadlessUI call;
    // Declared after `call`, so it is destroyed first and the context lets go of the interface
    // before that object dies.
    TScopedUserInterface installed(call);
    EXPECT_EQ(&Q6().UI(), &call);
  }
  EXPECT_EQ(&Q6().UI(), before);
}

}  // namespace
}  // namespace lirvo
