/*
 * Checks what a scenario collection answers about itself and how it turns the answer to its
 * new-scenario dialog into an object. Tests that need the dialog script the headless interface
 * first; the answers are used up in order, one per call, and the requests it received can be read
 * back afterwards.
 */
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

using modeltest::Headless;
using scenariotest::TScenarioProject;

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

  // The list may hold other class names without failing the test; only these three must be absent
  // from it.
  const std::vector<std::string_view> missing = UnregisteredClasses(ObjectClasses(), CollectionClasses());
  for (std::string_view name : {"TScenarioCollection", "TLirvoScenario", "TLirvoScenarioOption"})
    EXPECT_EQ(std::count(missing.begin(), missing.end(), name), 0) << name;
}

TEST_F(ScenarioCollectionTest, NewScenarioOfTheChosenKindWithItsFirstOption) {
  // The last field is an index into the choices offered: 1 picks "Variantenvergleich
  // (detailliert)". The locale 1036 must reach both the scenario and its first option.
  Headless().ScriptNewScenarios({TNewScenarioAnswer{"Verkehr", "Transport", 1036, 1}});
  std::unique_ptr<TLirvoSimpleObject> made = project.Scenarios.MakeNewLirvoObject(0);
  auto* scenario = dynamic_cast<TLirvoScenario*>(made.get());
  ASSERT_NE(scenario, nullptr);
  ASSERT_EQ(Headless().NewObjectRequests().size(), 1u);
  const THeadlessUI::TNewObjectRequest& request = Headless().NewObjectRequests()[0];
  EXPECT_EQ(request.Dialog, "Neues Szenario");
  EXPECT_EQ(request.Choices,
            (std::vector<std::string>{"Nur Energie (Arbeit und Leistung)", "Variantenvergleich (detailliert)"}));
  EXPECT_EQ(request.Preselected, 1);
  EXPECT_EQ(scenario->DomName(), "Verkehr");
  EXPECT_EQ(scenario->EngName(), "Transport");
  EXPECT_EQ(scenario->Locale(), 1036u);
  EXPECT_EQ(scenario->GetSource(), &project.Sources.UnknownSource());
  ASSERT_EQ(scenario->CountOptions(), 1);
  EXPECT_EQ(scenario->GetOption(1)->DomName(), "Option 1");
  EXPECT_EQ(scenario->GetOption(1)->Locale(), 1036u);
}

TEST_F(ScenarioCollectionTest, TheEnergySystemKindComesFromItsRegisteredClass) {
  // Two equal answers are needed because the call that throws uses one up as well. With one, the
  // second call would find nothing scripted and return null, as for Cancel.
  Headless().ScriptNewScenarios(
      {TNewScenarioAnswer{"Strom", "Power", 1031, 0}, TNewScenarioAnswer{"Strom", "Power", 1031, 0}});
  EXPECT_THROW(project.Scenarios.MakeNewLirvoObject(0), EQ6InternalError);
  RegisterObjectClass<TEnergySystemDouble>();
  std::unique_ptr<TLirvoSimpleObject> made = project.Scenarios.MakeNewLirvoObject(0);
  ASSERT_NE(dynamic_cast<TEnergySystemDouble*>(made.get()), nullptr);
  EXPECT_EQ(static_cast<TScenario&>(*made).CountOptions(), 1);
}

TEST_F(ScenarioCollectionTest, CancelMakesNothingAndAnUnknownKindIsAnError) {
  EXPECT_EQ(project.Scenarios.MakeNewLirvoObject(0), nullptr);  // nothing scripted: Cancel
  // The dialog offers two kinds, 0 and 1, so the 2 in the second answer is the first index out of
  // range.
  Headless().ScriptNewScenarios({std::nullopt, TNewScenarioAnswer{"X", "X", 1031, 2}});
  EXPECT_EQ(project.Scenarios.MakeNewLirvoObject(0), nullptr);
  EXPECT_THROW(project.Scenarios.MakeNewLirvoObject(0), EQ6InternalError);
  // Unscripted, cancelled and refused calls each count as a request.
  EXPECT_EQ(Headless().NewObjectRequests().size(), 3u);
}

}  // namespace
}  // namespace lirvo
