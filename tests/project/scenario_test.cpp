/*
 * Checks how a scenario manages its options: inserting, deleting, swapping, finding and comparing
 * them, and what they take over from the scenario. The option slots are numbered from 1 to 20 and
 * stay packed, so the used ones come first and an option's owner index equals its slot. The tests
 * build scenarios with MakeScenario, change them and compare the names in slot order. The last
 * tests cover the active scenario and the signals a change sends to the collection and the
 * calculation.
 */
#include "project/scenario.h"

#include "core/errors.h"
#include "project/generic_scenario.h"
#include "scenario_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirvo {
namespace {

using modeltest::Headless;
using scenariotest::MakeScenario;
using scenariotest::TScenarioProject;

/// The names and numbers of the options, in slot order.
std::vector<std::string> Names(const TScenario& scenario) {
  std::vector<std::string> names;
  for (int i = 1; i <= scenario.CountOptions(); ++i) {
    const TScenarioOption* option = scenario.GetOption(i);
    // Checks the numbering and the owner while collecting, so every comparison through this helper
    // also proves that the slots were renumbered.
    EXPECT_EQ(option->OwnerIndex(), i);
    EXPECT_EQ(option->OptionOwner(), &scenario);
    names.push_back(option->DomName());
  }
  return names;
}

class ScenarioTest : public ::testing::Test {
 protected:
  TScenarioProject project;
};

TEST_F(ScenarioTest, InsertOptionNamesByTheGivenNumberAndKeepsTheSlotsPacked) {
  auto scenario = MakeScenario("Wärme", 0);
  // Set before the first insertion, because the new option takes the locale the scenario has at
  // that moment.
  scenario->SetLocale(1033);
  TScenarioOption* first = scenario->InsertOption(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->DomName(), "Option 1");
  EXPECT_EQ(first->EngName(), "Option 1");
  EXPECT_EQ(first->Locale(), 1033u);

  scenario->InsertOption(1);   // before the first
  scenario->InsertOption(0);   // below 1: slot 1, the name keeps the 0
  scenario->InsertOption(-4);
  scenario->InsertOption(9);   // past the end: appended
  EXPECT_EQ(Names(*scenario), (std::vector<std::string>{"Option -4", "Option 0", "Option 1", "Option 1", "Option 9"}));
  // Three of the four insertions went in front of it, which moved it from slot 1 to slot 4.
  EXPECT_EQ(scenario->GetOption(4), first);
  // A valid slot without an option answers null; only numbers outside 1 to 20 throw.
  EXPECT_EQ(scenario->GetOption(6), nullptr);

  // A given option keeps its names.
  auto named = std::make_unique<TLirvoScenarioOption>();
  named->FinishCreation();
  named->SetDomName("Biogas");
  TScenarioOption* inserted = scenario->InsertOption(2, std::move(named));
  EXPECT_EQ(inserted->DomName(), "Biogas");
  // Only the name left empty is filled in, from the number passed to InsertOption.
  EXPECT_EQ(inserted->EngName(), "Option 2");
  EXPECT_EQ(scenario->IndexOf(inserted), 2);
  EXPECT_EQ(scenario->CountOptions(), 6);
}

TEST_F(ScenarioTest, AFullScenarioRefusesAnotherOptionAndKeepsItsOwn) {
  auto scenario = MakeScenario("Voll", 20);
  TScenarioOption* last = scenario->GetOption(20);
  // A slot in the middle, the last slot and a number past the end are all refused with null and
  // not with an exception. Nothing may be pushed out of slot 20 to make room.
  for (int number : {5, 20, 21}) {
    auto extra = std::make_unique<TLirvoScenarioOption>();
    extra->FinishCreation();
    EXPECT_EQ(scenario->InsertOption(number, std::move(extra)), nullptr);
  }
  EXPECT_EQ(scenario->InsertOption(1), nullptr);
  EXPECT_EQ(scenario->CountOptions(), 20);
  EXPECT_EQ(scenario->GetOption(20), last);
  EXPECT_EQ(last->DomName(), "Option 20");
  // One message for each refusal: three from the loop and one from the call without an option.
  ASSERT_EQ(Headless().Records().size(), 4u);
  EXPECT_NE(Headless().Records()[0].text.find("Voll"), std::string::npos);
}

TEST_F(ScenarioTest, InsertRefusesAnOptionOfAnotherKind) {
  /// An option class a generic scenario does not hold.
  class TOtherOption : public TScenarioOption {
   public:
    double NachfrageBei(const TLirvoObject*) const override { return 0; }
    void DeleteDemands() override {}
    void CalcOption() override {}
    double GetSpecificCost(TScope, int) const override { return 0; }
  };
  auto scenario = MakeScenario("Art", 1);
  EXPECT_THROW(scenario->InsertOption(1, std::make_unique<TOtherOption>()), EQ6InternalError);
  EXPECT_EQ(scenario->CountOptions(), 1);
}

TEST_F(ScenarioTest, DeleteOptionKeepsTheLastOptionAndRenumbers) {
  auto scenario = MakeScenario("Löschen", 1);
  // A scenario never goes below one option, so this call does nothing.
  scenario->DeleteOption(1);
  EXPECT_EQ(scenario->CountOptions(), 1);

  scenario->InsertOption(2);
  scenario->InsertOption(3);
  // With three options these numbers are ignored without an exception, unlike in GetOption, which
  // throws for 0 and -1.
  for (int number : {0, 4, -1}) scenario->DeleteOption(number);
  EXPECT_EQ(scenario->CountOptions(), 3);
  scenario->DeleteOption(2);
  EXPECT_EQ(Names(*scenario), (std::vector<std::string>{"Option 1", "Option 3"}));
  EXPECT_EQ(scenario->GetOption(3), nullptr);
}

TEST_F(ScenarioTest, ChangeOptionsSwapsAndRenumbers) {
  auto scenario = MakeScenario("Tausch", 3);
  scenario->ChangeOptions(1, 3);
  EXPECT_EQ(Names(*scenario), (std::vector<std::string>{"Option 3", "Option 2", "Option 1"}));
  // Slot 4 exists but is empty: both numbers must lie within the count of options, here 3, not
  // just within the 20 slots.
  EXPECT_THROW(scenario->ChangeOptions(1, 4), ERangeError);
  EXPECT_THROW(scenario->ChangeOptions(0, 2), ERangeError);
}

TEST_F(ScenarioTest, OptionNumbersOutsideTheSlotsAreRefused) {
  auto scenario = MakeScenario("Grenzen", 1);
  for (int number : {0, 21, -1}) {
    EXPECT_THROW(scenario->GetOption(number), ERangeError) << number;
    EXPECT_THROW(scenario->GetOptionName(number), ERangeError) << number;
  }
  // Slot 20 is valid but empty, which gives an empty name and no error.
  EXPECT_EQ(scenario->GetOptionName(20), "");
  // Only positions 1 and 2 exist for compared options, so 0 and 3 are their nearest neighbours.
  for (int i : {0, 3}) {
    EXPECT_THROW(scenario->GetVisOptionNo(i), ERangeError);
    EXPECT_THROW(scenario->SetVisOptionNo(i, 1), ERangeError);
    EXPECT_THROW(scenario->GetVisOptionName(i), ERangeError);
  }
  // The option number may run from 0 to 20, where 0 means that no option is chosen.
  EXPECT_THROW(scenario->SetVisOptionNo(1, 21), ERangeError);
  EXPECT_THROW(scenario->SetVisOptionNo(1, -1), ERangeError);
}

TEST_F(ScenarioTest, ComparedOptionsAreLoweredToTheCountWhenRead) {
  auto scenario = MakeScenario("Vergleich", 2);
  EXPECT_EQ(scenario->GetVisOptionNo(1), 1);
  EXPECT_EQ(scenario->GetVisOptionName(2), "Option 2");
  scenario->DeleteOption(2);
  // The name has to be read before the number: GetVisOptionNo lowers the stored 2 to the count, 1,
  // and the name is then found again.
  EXPECT_EQ(scenario->GetVisOptionName(2), "");  // the stored 2, not yet lowered
  EXPECT_EQ(scenario->GetVisOptionNo(2), 1);
  EXPECT_EQ(scenario->GetVisOptionName(2), "Option 1");  // lowered and kept
  scenario->SetVisOptionNo(2, 0);
  EXPECT_EQ(scenario->GetVisOptionName(2), "");
}

TEST_F(ScenarioTest, NumberedNamesPadTheNumberToTwoCharacters) {
  auto scenario = MakeScenario("Zahlen", 12);
  for (auto [number, name] : {std::pair{7, "Gas"}, std::pair{12, "Kohle"}}) {
    scenario->GetOption(number)->SetDomName(name);
    scenario->GetOption(number)->SetEngName(name);
  }
  // The number is padded to two characters and followed by one space, so 7 gets two spaces and 12
  // gets one, and the names line up.
  EXPECT_EQ(scenario->GetNumberedOptionName(7), "7  Gas");
  EXPECT_EQ(scenario->GetNumberedOptionName(12), "12 Kohle");
  // Text longer than the width is cut, not left as it is.
  EXPECT_EQ(PadToWidth("abc", 2), "ab");
  EXPECT_EQ(PadToWidth("", 2), "  ");
}

TEST_F(ScenarioTest, IndexOfAnswersOnlyTheScenariosOwnOptions) {
  auto one = MakeScenario("Eins", 2, 1);
  auto two = MakeScenario("Zwei", 2, 2);
  EXPECT_EQ(one->IndexOf(one->GetOption(2)), 2);
  // Both scenarios have an option with the default name "Option 1", so a match by name would
  // wrongly find this one.
  EXPECT_EQ(one->IndexOf(two->GetOption(1)), -1);
  EXPECT_EQ(one->IndexOf(nullptr), -1);
}

TEST_F(ScenarioTest, FirstWrongOptionIgnoresTheWarnings) {
  /// An option with fixed findings.
  class TFlaggedOption : public TLirvoScenarioOption {
   public:
    // Derives from the generic option because a generic scenario refuses other kinds, and finishes
    // its creation here so that it can be inserted right away.
    explicit TFlaggedOption(TCheckFlags flags) : FFlags(flags) { FinishCreation(); }
    TCheckFlags Check() override { return FFlags; }

   private:
    TCheckFlags FFlags;
  };
  const TCheckFlags warnings =
      TCheckFlag::MissingEnglishName | TCheckFlag::MissingEnglishComment | TCheckFlag::UnknownNaceCode;
  auto scenario = MakeScenario("Prüfung", 0);
  scenario->InsertOption(1, std::make_unique<TFlaggedOption>(warnings));
  scenario->InsertOption(2, std::make_unique<TFlaggedOption>(0));
  EXPECT_EQ(scenario->FirstWrongOption(), nullptr);
  // Slot 4 has an error as well, but the search goes in slot order and must stop at slot 3.
  TScenarioOption* wrong = scenario->InsertOption(3, std::make_unique<TFlaggedOption>(AsFlags(TCheckFlag::MissingOwner)));
  scenario->InsertOption(4, std::make_unique<TFlaggedOption>(AsFlags(TCheckFlag::MissingProcess)));
  EXPECT_EQ(scenario->FirstWrongOption(), wrong);
}

TEST_F(ScenarioTest, ChangesOfOptionsMakeTheCalculationOutOfDateAndTheCollectionModified) {
  TScenario& scenario = static_cast<TScenario&>(project.Scenarios.AddObject(MakeScenario("Änderung", 2)));
  project.Scenarios.SetModified(false);
  Q6().ReachCalcState(TCalcState::ResultsComputed);

  scenario.GetOption(2)->SetEngName("Wind");
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  EXPECT_TRUE(project.Scenarios.Modified());

  // Every change of the slots marks the collection too.
  using TStep = void (*)(TScenario&);
  // The order matters: the insertion brings the count to 3, so the last step has an option 3 to
  // delete. With two options it would be ignored and would mark nothing.
  for (TStep step : std::initializer_list<TStep>{[](TScenario& s) { s.InsertOption(3); },
                                                 [](TScenario& s) { s.ChangeOptions(1, 2); },
                                                 [](TScenario& s) { s.DeleteOption(3); }}) {
    // Both states are reset before each step, so that no step passes on the mark of the one
    // before.
    project.Scenarios.SetModified(false);
    Q6().ReachCalcState(TCalcState::ResultsComputed);
    step(scenario);
    EXPECT_TRUE(project.Scenarios.Modified());
    EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  }
}

TEST_F(ScenarioTest, OptionsTakeTheScenariosSourceAndLocale) {
  auto scenario = MakeScenario("Quelle", 2);
  TLirvoObject* unknown = &project.Sources.UnknownSource();
  EXPECT_EQ(scenario->GetSource(), unknown);
  EXPECT_EQ(scenario->GetOption(2)->GetSource(), unknown);
  // The option has no source link of its own; its source is looked up through the owner. That is
  // why the loose option below, which has no owner, answers null.
  EXPECT_EQ(scenario->GetOption(2)->SourceLink(), nullptr);

  scenario->SetLocale(1036);
  for (int i = 1; i <= 2; ++i) EXPECT_EQ(scenario->GetOption(i)->Locale(), 1036u);

  TLirvoScenarioOption loose;
  loose.FinishCreation();
  EXPECT_EQ(loose.GetSource(), nullptr);
}

TEST_F(ScenarioTest, GetActScenarioMakesSureOfAnActiveScenario) {
  TScenario& first = static_cast<TScenario&>(project.Scenarios.AddObject(MakeScenario("Erstes", 1, 1)));
  project.Scenarios.AddObject(MakeScenario("Zweites", 1, 2));
  EXPECT_EQ(GetActScenario(), &first);
  // The first call finds no active scenario, reports this and activates the first one. The second
  // call finds it active and adds no message.
  EXPECT_EQ(Headless().Records().size(), 1u);  // "Kein aktuelles Objekt definiert, ..."
  EXPECT_EQ(GetActScenario(), &first);
  EXPECT_EQ(Headless().Records().size(), 1u);

  // With no collection in the slot there is nothing to activate, and the answer is null.
  TScopedProjectCollection none(TCollectionSlot::Scenarios, nullptr);
  EXPECT_EQ(GetActScenario(), nullptr);
}

TEST_F(ScenarioTest, AnEmptyCollectionAsksForAFirstScenario) {
  Headless().ScriptNewScenarios({TNewScenarioAnswer{"Neu", "New", 1031, 1}});
  TScenario* scenario = GetActScenario();
  ASSERT_NE(scenario, nullptr);
  EXPECT_EQ(scenario->DomName(), "Neu");
  EXPECT_EQ(project.Scenarios.Count(), 1);
  EXPECT_EQ(scenario->CountOptions(), 1);

  // Cancelled: no scenario.
  TScenarioCollection empty;
  // The only scripted answer is used up, so the dialog for this collection acts as if cancelled.
  TScopedProjectCollection slot(TCollectionSlot::Scenarios, &empty);
  EXPECT_EQ(GetActScenario(), nullptr);
}

}  // namespace
}  // namespace lirvo
