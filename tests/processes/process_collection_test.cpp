/*
 * Tests that a process collection answers by index with the objects it holds now, although it may
 * keep the results of earlier reads. One test reads the collection, edits it, reads it again and
 * then appends, comparing name lists each time. Objects that are no process are mixed in: they
 * take up an index but answer null. The others check the range errors and that Update runs once
 * per process.
 */
#include "processes/process_collection.h"

#include "process_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirvo {
namespace {

using processtest::TProcessEnv;
using processtest::TTestProcess;

/// The names of what Process answers at every index ("-" for no process).
std::vector<std::string> ProcessNames(const TProcessCollection& processes) {
  std::vector<std::string> names;
  for (int i = 0; i < processes.Count(); ++i) {
    const TProzess* process = processes.Process(i);
    names.push_back(process ? process->GetName() : "-");
  }
  return names;
}

/// A product, for an object of the collection that is no process.
std::unique_ptr<TProdukt> Stranger(const std::string& name) {
  auto product = std::make_unique<TProdukt>();
  product->SetDomName(name);
  product->SetEngName(name);
  return product;
}

TEST(ProcessCollection, ProcessFollowsEveryChangeOfTheCollection) {
  // Each edit after the collection was read once: Process must answer the
  // object now at each index, never the one kept from before.
  struct TCase {
    const char* edit;
    void (*apply)(TProcessEnv&);
    std::vector<std::string> expected;
  };
  const TCase cases[] = {
      {"append", [](TProcessEnv& env) { env.Add("D"); }, {"A", "B", "C", "D"}},
      {"insert at the front",
       [](TProcessEnv& env) {
         auto p = std::make_unique<TTestProcess>();
         p->SetDomName("Z");
         p->SetEngName("Z");
         env.Processes().Insert(0, std::move(p));
       },
       {"Z", "A", "B", "C"}},
      {"insert a stranger in the middle", [](TProcessEnv& env) { env.Processes().Insert(1, Stranger("S")); },
       {"A", "-", "B", "C"}},
      {"append a stranger", [](TProcessEnv& env) { env.Processes().Add(Stranger("S")); }, {"A", "B", "C", "-"}},
      {"delete the first", [](TProcessEnv& env) { env.Processes().Delete(0); }, {"B", "C"}},
      {"extract the last", [](TProcessEnv& env) { env.Processes().Extract(2).reset(); }, {"A", "B"}},
      {"move forward", [](TProcessEnv& env) { env.Processes().Move(0, 2); }, {"B", "C", "A"}},
      {"move back", [](TProcessEnv& env) { env.Processes().Move(2, 0); }, {"C", "A", "B"}},
      {"sort by name",
       [](TProcessEnv& env) {
         // Renaming A to X puts the names out of order (X, B, C), so ReSort has something to move;
         // sorting A, B, C would pass even if nothing happened.
         env.Processes().Process(0)->SetDomName("X");
         env.Processes().Process(0)->SetEngName("X");
         env.Processes().ReSort();
       },
       {"B", "C", "X"}},
      {"clear", [](TProcessEnv& env) { env.Processes().Clear(); }, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.edit);
    TProcessEnv env;
    for (const char* name : {"A", "B", "C"}) env.Add(name);
    // This read has to come before the edit: it gives the collection results to keep, which the
    // edit must then make stale.
    EXPECT_EQ(ProcessNames(env.Processes()), (std::vector<std::string>{"A", "B", "C"}));
    c.apply(env);
    EXPECT_EQ(ProcessNames(env.Processes()), c.expected);
    // Appending afterwards extends what is kept, whatever came before.
    env.Add("E");
    // After "clear" the expected list is just E, and after "append a stranger" it is A, B, C, -,
    // E.
    std::vector<std::string> appended = c.expected;
    appended.push_back("E");
    EXPECT_EQ(ProcessNames(env.Processes()), appended);
  }
}

TEST(ProcessCollection, ProcessOutOfRangeRaises) {
  TProcessEnv env;
  env.Add("A");
  EXPECT_NE(env.Processes().Process(0), nullptr);
  EXPECT_THROW(env.Processes().Process(1), ERangeError);
  EXPECT_THROW(env.Processes().Process(-1), ERangeError);
  // Index 0 has been answered before, so a result kept past the deletion would show here as a
  // missing error.
  env.Processes().Delete(0);
  EXPECT_THROW(env.Processes().Process(0), ERangeError);
}

/// A process whose Update counts its calls.
class TCountingProcess : public TTestProcess {
 public:
  void Update() override {
    TTestProcess::Update();
    ++Updates;
  }
  int Updates = 0;
};

TEST(ProcessCollection, UpdateReachesEveryObjectOnce) {
  TProcessEnv env;
  std::vector<TCountingProcess*> counted;
  for (int i = 0; i < 3; ++i) {
    auto process = std::make_unique<TCountingProcess>();
    counted.push_back(process.get());
    env.Processes().AddObject(std::move(process));
    if (i == 0) env.Processes().Add(Stranger("S"));  // no process: not in the way
  }
  // The order is now process 0, S, process 1, process 2; moving index 3 to the front gives process
  // 2, process 0, S, process 1. Update therefore runs after a reorder and with a stranger between
  // processes.
  env.Processes().Move(3, 0);
  env.Processes().Update();
  // The raw pointers stay valid because the objects moved into the collection live as long as env.
  for (const TCountingProcess* p : counted) EXPECT_EQ(p->Updates, 1);
}

}  // namespace
}  // namespace lirvo
