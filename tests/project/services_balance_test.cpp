// Services and a residual handler in a whole balance: the bundled project
// with a money service whose resource links reach the cumulative stores, a
// landfill that takes residue both from a demand of its own and from the
// hard coal power plant's ash line, balanced, saved, reloaded and balanced
// again to the same numbers.
#include "core/owners.h"
#include "processes/emission_results.h"
#include "processes/process_factory.h"
#include "processes/residual_handler.h"
#include "processes/services.h"
#include "project/balance.h"
#include "project/project_io.h"
#include "project/result_evaluator.h"
#include "project/scenario.h"
#include "project_test_support.h"
#include "refdata/emission_catalogue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lirvo {
namespace {

using projtest::DefaultProjectFile;
using projtest::Named;
using projtest::NewProcess;
using projtest::TProjectEnv;
using modeltest::Headless;

TLirvoCollection& Collection(TCollectionSlot slot) { return *CurrentProject().Collection(slot); }

double Kea(TRessourceKind kind, int o) {
  return ResultStores("test").Resources.KEA.At(kind, 1).GetValue(TScope::sc_Total, o);
}

double Ksa(TRessourceKind kind, int o) {
  return ResultStores("test").Resources.KSA.At(kind, 1).GetValue(TScope::sc_Total, o);
}

double Emission(int ei, int o) { return ResultStores("test").Emissions.At(ei, 1).GetValue(TScope::sc_Total, o); }

class ServicesInABalance : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject()); }

  /// Makes the scenario named `engName` the current one and balances it.
  static void Balance(const std::string& engName) {
    TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
    scenarios.SetActObject(&Named<TLirvoScenario>(TCollectionSlot::Scenarios, engName));
    Q6().LowerCalcState(TCalcState::OutOfDate);
    ASSERT_TRUE(CalcBalance()) << LastBalanceReport();
  }

  TProjectEnv FEnv;
};

TEST_F(ServicesInABalance, BooksResourceLinksAndTreatsResidueFromDemandsAndProducers) {
  // A consultancy, 1 million € a year, that counts 0.1 TJ of hard coal per
  // million € and 2 kg of wood per thousand € directly and draws nothing else.
  auto& coal = Named<TRessource>(TCollectionSlot::Products, "Hard coal deposit");
  auto wood = std::make_unique<TRessource>();
  wood->FinishCreation();
  wood->SetDomName("Holz");
  wood->SetEngName("Wood");
  wood->SetKind(TRessourceKind::trk_ren);
  auto& forest = static_cast<TRessource&>(Collection(TCollectionSlot::Products).AddObject(std::move(wood)));
  auto& consultancy = NewProcess<TMoneyService>(17, "Consultancy");
  consultancy.AddRessource(&coal, 0);
  consultancy.SetResShareKEA(0, 1e-7);
  consultancy.SetResShareKEV(0, 1e-7);
  consultancy.AddRessource(&forest, 1);
  consultancy.SetResShareKSA(1, 0.002);
  // A landfill whose compaction releases 1 g of methane per kg of residue,
  // fed by the ash line of the hard coal power plant as well.
  auto& landfill = NewProcess<TResidualHandler>(16, "Landfill");
  landfill.SetEF(eiCH4, 0.001);
  auto& coalPlant = Named<TRealProzess>(TCollectionSlot::Processes, "Hard coal power plant");
  coalPlant.GetResidualLink(eiAsche).SetLinkObject(&landfill);

  auto scenario = std::make_unique<TLirvoScenario>();
  scenario->FinishCreation();
  scenario->SetDomName("Dienste");
  scenario->SetEngName("Services");
  for (int o = 1; o <= 3; ++o) scenario->InsertOption(o);
  ASSERT_TRUE(scenario->GenericOption(1)->AddDemand(&consultancy, 1e6));
  ASSERT_EQ(scenario->GenericOption(2)->AddDemand(&landfill, 1000), TLirvoDemand::gdResiduals);
  ASSERT_TRUE(scenario->GenericOption(3)->AddDemand(&coalPlant, 1));
  Collection(TCollectionSlot::Scenarios).AddObject(std::move(scenario));

  const auto check = [&] {
    Balance("Services");
    // 1: the consultancy alone: 1e6 € × 1e-7 TJ and × 0.002 kg.
    EXPECT_DOUBLE_EQ(consultancy.GetUmsatz(1), 1e6);
    EXPECT_NEAR(Kea(TRessourceKind::trk_fos, 1), 0.1, 1e-12);
    EXPECT_NEAR(Ksa(TRessourceKind::trk_ren, 1), 2000, 1e-9);
    EXPECT_NEAR(coal.GetUmsatz(TScope::sc_Total, TRessourceUmsatz::tru_KEV, 1, 1), 0.1, 1e-12);
    // 2: one tonne of residue, 1 kg of methane.
    EXPECT_DOUBLE_EQ(landfill.GetUmsatz(2), 1000);
    EXPECT_NEAR(Emission(eiCH4, 2), 1, 1e-12);
    EXPECT_EQ(consultancy.GetUmsatz(2), 0);
    // 3: the plant's ash line (what its combustion leaves per TJ of power)
    // reaches the landfill for every unit the plant passed on.
    const double ash = coalPlant.GetResidualLink(eiAsche).Value();
    ASSERT_GT(ash, 0);
    EXPECT_NEAR(landfill.GetUmsatz(3), coalPlant.GetUmsatz(3) * ash, 1e-9 * ash);
    EXPECT_GT(landfill.GetUmsatz(3), ash);  // the plant's chain draws grid power too
  };
  check();
  const double landfillTurnover = landfill.GetUmsatz(3);

  // The same after the project was saved and read back.
  CurrentProject().Products()->SetFileName(FEnv.Base("services") + ".prd");
  std::string failure;
  ASSERT_TRUE(SaveProject(true, &failure)) << failure;
  ASSERT_TRUE(LoadProject(FEnv.Base("services") + ".prd", true, &failure)) << failure;
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
  auto& reloaded = Named<TMoneyService>(TCollectionSlot::Processes, "Consultancy");
  ASSERT_EQ(reloaded.GetCountRessources(), 2);
  EXPECT_EQ(reloaded.GetRessource(1)->EngName(), "Wood");
  Balance("Services");
  EXPECT_NEAR(Kea(TRessourceKind::trk_fos, 1), 0.1, 1e-12);
  EXPECT_NEAR(Ksa(TRessourceKind::trk_ren, 1), 2000, 1e-9);
  EXPECT_NEAR(Named<TResidualHandler>(TCollectionSlot::Processes, "Landfill").GetUmsatz(3), landfillTurnover,
              1e-9 * landfillTurnover);
}

}  // namespace
}  // namespace lirvo
