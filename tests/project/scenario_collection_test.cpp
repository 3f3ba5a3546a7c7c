#include "project/scenario_collection.h"

#include "core/class_registry.h"
#include "core/errors.h"
#include "project/generic_scenario.h"
#include "scenario_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using scenariotest::TScenarioProject;

/// Installs a new-scenario dialog for the test's lifetime.
class TScopedDialog {
 public:
  explicit TScopedDialog(TNewScenarioDialog dialog) : FPrevious(SetNewScenarioDialog(std::move(dialog))) {}
  ~TScopedDialog() { (void)SetNewScenarioDialog(std::move(FPrevious)); }

 private:
  TNewScenarioDialog FPrevious;
};

/// Stands in for the energy-system scenario.
class TEnergySystemDouble : public TLirvoScenario {
  LIRVO_CLASS_NAME(TEMScenario)
  LIRVO_CLASS_TAG(kTagTEMScenario)
};

class ScenarioCollectionTest : public ::testing::Test {
 protected:
  TScenarioProject project;
};

TEST_F(ScenarioCollectionTest, ClassAnswers) {
  const TScenarioCollection& c = project.Scenarios;
  EXPECT_EQ(c.RegID(), 21090);
  EXPECT_EQ(c.DefTableName(), "scenarios");
  EXPECT_EQ(c.Bezeichnung(), "Szenarien");
  EXPECT_EQ(c.HtmlDirName(), "scn");
  EXPECT_EQ(c.NumberBitmaps(), 1);
  EXPECT_FALSE(c.CanModifyLinks());
  EXPECT_EQ(TLirvoScenario().RegID(), 21189);
  EXPECT_EQ(TLirvoScenarioOption().RegID(), 21190);

  const std::vector<std::string_view> missing = UnregisteredClasses(ObjectClasses(), CollectionClasses());
  for (std::string_view name : {"TScenarioCollection", "TLirvoScenario", "TLirvoScenarioOption"})
    EXPECT_EQ(std::count(missing.begin(), missing.end(), name), 0) << name;
}

TEST_F(ScenarioCollectionTest, NewScenarioOfTheChosenKindWithItsFirstOption) {
  std::vector<std::string> offered;
  int preselected = -1;
  TScopedDialog dialog([&](const std::vector<std::string>& kinds, int chosen) {
    offered = kinds;
    preselected = chosen;
    return std::optional<TNewScenarioAnswer>(TNewScenarioAnswer{"Verkehr", "Transport", 1036, 1});
  });
  std::unique_ptr<TLirvoSimpleObject> made = project.Scenarios.MakeNewLirvoObject(0);
  auto* scenario = dynamic_cast<TLirvoScenario*>(made.get());
  ASSERT_NE(scenario, nullptr);
  EXPECT_EQ(offered, (std::vector<std::string>{"Nur Energie (Arbeit und Leistung)", "Variantenvergleich (detailliert)"}));
  EXPECT_EQ(preselected, 1);
  EXPECT_EQ(scenario->DomName(), "Verkehr");
  EXPECT_EQ(scenario->EngName(), "Transport");
  EXPECT_EQ(scenario->Locale(), 1036u);
  EXPECT_EQ(scenario->GetSource(), &project.Sources.UnknownSource());
  ASSERT_EQ(scenario->CountOptions(), 1);
  EXPECT_EQ(scenario->GetOption(1)->DomName(), "Option 1");
  EXPECT_EQ(scenario->GetOption(1)->Locale(), 1036u);
}

TEST_F(ScenarioCollectionTest, TheEnergySystemKindComesFromItsRegisteredClass) {
  TScopedDialog dialog([](const std::vector<std::string>&, int) {
    return std::optional<TNewScenarioAnswer>(TNewScenarioAnswer{"Strom", "Power", 1031, 0});
  });
  EXPECT_THROW(project.Scenarios.MakeNewLirvoObject(0), EQ6InternalError);
  RegisterObjectClass<TEnergySystemDouble>();
  std::unique_ptr<TLirvoSimpleObject> made = project.Scenarios.MakeNewLirvoObject(0);
  ASSERT_NE(dynamic_cast<TEnergySystemDouble*>(made.get()), nullptr);
  EXPECT_EQ(static_cast<TScenario&>(*made).CountOptions(), 1);
}

TEST_F(ScenarioCollectionTest, CancelOrNoDialogMakesNothing) {
  EXPECT_EQ(project.Scenarios.MakeNewLirvoObject(0), nullptr);
  {
    TScopedDialog dialog([](const std::vector<std::string>&, int) { return std::optional<TNewScenarioAnswer>(); });
    EXPECT_EQ(project.Scenarios.MakeNewLirvoObject(0), nullptr);
  }
  TScopedDialog dialog([](const std::vector<std::string>&, int) {
    return std::optional<TNewScenarioAnswer>(TNewScenarioAnswer{"X", "X", 1031, 2});
  });
  EXPECT_THROW(project.Scenarios.MakeNewLirvoObject(0), EQ6InternalError);
}

}  // namespace
}  // namespace lirvo
