// The default project the program ships: it loads, balances in every option
// with plausible results, and survives a save and a reload unchanged.
#include "project/balance.h"
#include "core/owners.h"
#include "processes/emission_results.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "project_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

namespace lirvo {
namespace {

using projtest::TProjectEnv;
namespace fs = std::filesystem;

constexpr int kOptions = 3;

/// The products file of the shipped default project.
fs::path DefaultProjectFile() {
  const char* dir = std::getenv("LIRVO_DATA_DIR");
  const fs::path base = dir && *dir ? fs::path(dir) : Q6().InstallDataDir();
  return base / "data" / "standard.prd";
}

/// Balances the current project's current scenario and answers every
/// turnover and every emission result by a readable key.
std::map<std::string, double> Balance(TResultStores& stores) {
  Q6().CalcState = TCalcState::OutOfDate;
  EXPECT_TRUE(CalcBalance()) << LastBalanceReport();
  EXPECT_EQ(Q6().CalcState, TCalcState::ResultsComputed);
  std::map<std::string, double> s;
  const TLirvoCollection& processes = *CurrentProject().Collection(TCollectionSlot::Processes);
  for (int o = 1; o <= kOptions; ++o) {
    const std::string n = std::to_string(o);
    for (int i = 0; i < processes.Count(); ++i) {
      const auto& p = dynamic_cast<const TProzess&>(*processes.Object(i));
      s["turnover " + n + " " + p.GetName()] = p.GetUmsatz(o);
    }
    for (int ge = 1; ge <= 2; ++ge)
      for (int ei = TEmissionResults::kFirstIndex; ei <= TEmissionResults::kLastIndex; ++ei)
        for (TScope sc : {TScope::sc_Local, TScope::sc_Global, TScope::sc_Total})
          s["emission " + n + "/" + std::to_string(ge) + "/" + std::to_string(ei) + "/" +
            std::to_string(static_cast<int>(sc))] = stores.Emissions.At(ei, ge).GetValue(sc, o);
  }
  return s;
}

TEST(DefaultProject, BalancesPlausiblyAndSurvivesASaveUnchanged) {
  TProjectEnv env;
  auto owners = std::make_unique<TQ6Ownerlist>();
  owners->AddDefaultEntries();  // the program reads them from its owner file
  TScopedOwnerList ownerList(std::move(owners));
  TScopedResultArrays results;
  TScopedResultEvaluators evaluators;
  Q6().EmptyFactorSetWarning = false;
  const fs::path file = DefaultProjectFile();
  ASSERT_TRUE(fs::exists(file)) << file;

  std::string failure;
  ASSERT_TRUE(LoadProject(file.string(), true, &failure)) << failure;
  ASSERT_GE(CurrentProject().Collection(TCollectionSlot::Processes)->Count(), 10);
  const auto first = Balance(results.Stores());

  for (const auto& [key, value] : first) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(std::isfinite(value));
    if (key.rfind("turnover", 0) == 0) {
      EXPECT_GE(value, 0);
    }
  }
  for (int o = 1; o <= kOptions; ++o)
    for (int ge = 1; ge <= 2; ++ge)
      for (int ei = TEmissionResults::kFirstIndex; ei <= TEmissionResults::kLastIndex; ++ei) {
        const TSchadArray& a = results.Stores().Emissions.At(ei, ge);
        EXPECT_NEAR(a.GetValue(TScope::sc_Local, o) + a.GetValue(TScope::sc_Global, o),
                    a.GetValue(TScope::sc_Total, o), 1e-9 * std::abs(a.GetValue(TScope::sc_Total, o)) + 1e-12)
            << "option " << o << " view " << ge << " index " << ei;
      }
  // The mix draws on all three plants; the first option's coal reaches the
  // mine, whose power closes the loop through the grid.
  for (const char* plant : {"Hard coal power plant", "Lignite power plant", "Natural gas combined-cycle plant"})
    EXPECT_GT(first.at(std::string("turnover 3 ") + plant), 0) << plant;
  EXPECT_NEAR(first.at("turnover 3 Lignite power plant"), 0.35, 0.05);
  EXPECT_GT(first.at("turnover 1 Hard coal mining"), 1 / 0.38);
  EXPECT_GT(first.at("turnover 1 Power grid"), 1);

  // 1 TJ of coal power at 38 %: about 250 t CO2 at the plant, a little more
  // for the grid's losses and the mine's power.
  const auto co2 = [&](int o) { return results.Stores().Emissions.At(12, 1).GetValue(TScope::sc_Total, o); };
  EXPECT_GT(co2(1), 240000);
  EXPECT_LT(co2(1), 300000);
  EXPECT_GT(co2(2), co2(1));  // lignite emits more
  EXPECT_LT(co2(3), co2(2));  // the mix emits less than lignite alone

  const std::string copy = env.Base("copy") + ".prd";
  SetProjectFileName(copy);
  ASSERT_TRUE(SaveProject(true, &failure)) << failure;
  ASSERT_TRUE(LoadProject(copy, true, &failure)) << failure;
  EXPECT_EQ(Balance(results.Stores()), first);
}

}  // namespace
}  // namespace lirvo
