// The conversion: co-product allocation (rules and their factors, admitted
// rules, the program-wide override, the corrections of the check), the
// allocated demand, the auxiliary energies in the push and in the editing,
// credits from negative auxiliary energies, the input price with its guard
// against cycles, a net efficiency of 0, and the contribution analysis.
#include "processes/conversion.h"

#include "core/errors.h"
#include "core/link_lists.h"
#include "core/settings.h"
#include "processes/conversion_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace lirvo {
namespace {

using conversiontest::TConvEnv;
using conversiontest::TRecordingScenario;
using realtest::Headless;
using realtest::TTestRealProcess;

// The enumerator's numeric value is its position in the set, so SetOf() and the sets returned by
// PossibleAllocations() compare bit by bit.
std::size_t Bit(TAllocation rule) { return static_cast<std::size_t>(rule); }

TSetAllocation SetOf(std::initializer_list<TAllocation> rules) {
  TSetAllocation set;
  for (TAllocation rule : rules) set.set(Bit(rule));
  return set;
}

/// The messages shown so far that contain `part`.
int MessagesWith(const std::string& part) {
  // Counts messages, not occurrences: a text that contains `part` twice adds 1. Messages pile up
  // until Headless().Clear(), so a test that expects an exact number clears them first.
  int n = 0;
  for (const std::string& text : Headless().Texts())
    if (text.find(part) != std::string::npos) ++n;
  return n;
}

/// A plant with output `main` and one credit of `value` units of `coProduct`
/// per unit of output, delivered to `credited` (nullptr: no credited process).
TEUmwandlung& JointPlant(TConvEnv& env, TLirvoObject* main, TLirvoObject* coProduct, double value,
                         TProzess* credited) {
  TEUmwandlung& plant = env.AddKind<TEUmwandlung>("Kraft-Wärme", main);
  // The credit has to exist before its fields are set; on a new plant it gets index 0, which the
  // setters below address.
  plant.NewCredit();
  plant.SetCreditValue(0, value);
  plant.SetCreditProduct(0, coProduct);
  // Skipping the call leaves the credit without a credited process, a state in which credit
  // allocation is not admitted.
  if (credited) plant.SetCreditProcess(0, credited);
  return plant;
}

// ---- Allocation rules ----------------------------------------------------------------------

TEST(ConversionAllocation, EachRuleWeighsTheOutputAndTheCoProduct) {
  // Output: specific weight 2, energetic value 3, price 4. Co-product, 0.5
  // per unit of output: specific weight 6, energetic value 2, price 8.
  struct TRow {
    const char* What;
    TAllocation Rule;
    bool ZeroPrices;
    // Expected shares of the output and of the whole credit. The credit's share already includes
    // its amount of 0.5 per unit of output, so the two add up to 1 in every row.
    double Main, Credit;
  };
  const TRow rows[] = {
      {"mass: 2 / (2 + 0.5 × 6)", TAllocation::allocMass, false, 0.4, 0.6},
      {"energy: 1 / (1 + 0.5)", TAllocation::allocEnergy, false, 1 / 1.5, 0.5 / 1.5},
      {"energy content: 3 / (3 + 0.5 × 2)", TAllocation::allocEnergyContent, false, 0.75, 0.25},
      {"money: 4 / (4 + 0.5 × 8)", TAllocation::allocMoney, false, 0.5, 0.5},
      {"credit: the main output carries all", TAllocation::allocCredit, false, 1, 0},
      {"none", TAllocation::allocNone, false, 1, 0},
      {"money, every price 0: the sum 0 leaves all to the output", TAllocation::allocMoney, true, 1, 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.What);
    // A new environment for each row, so that products, processes and credits of one rule cannot
    // influence the next.
    TConvEnv env;
    TEnergietraeger& heat = env.Carrier("Wärme", 2, 3, row.ZeroPrices ? 0 : 4);
    TEnergietraeger& steam = env.Carrier("Dampf", 6, 2, row.ZeroPrices ? 0 : 8);
    TTestRealProcess& buyer = env.Add("Abnehmer", &steam);
    // The credited buyer matters for the credit row: without a credited process that rule would
    // not be admitted. The weighing rows need just the amount and the two products.
    TEUmwandlung& plant = JointPlant(env, &heat, &steam, 0.5, &buyer);
    plant.SetAllocation(row.Rule);
    EXPECT_EQ(plant.GetAllocation(), row.Rule);
    EXPECT_NEAR(plant.AllocationFactor(), row.Main, 1e-15);
    EXPECT_NEAR(plant.Credits().GetAllocationFactor(0), row.Credit, 1e-15);
    EXPECT_FALSE(plant.AllocationIsOverridden());
  }
}

// Follows one demand through the plant: the allocation factor reduces it first, and the reduced
// turnover is then divided by the net efficiency to give the demand on the supplier.
TEST(ConversionAllocation, ADemandOnAJointPlantCarriesOnlyTheMainOutputsShare) {
  TConvEnv env;
  TEnergietraeger& coal = env.Carrier("Kohle", 3000);
  TEnergietraeger& heat = env.Carrier("Wärme", 2);
  TEnergietraeger& steam = env.Carrier("Dampf", 6);
  TTestRealProcess& mine = env.Add("Mine", &coal);
  TTestRealProcess& buyer = env.Add("Abnehmer", &steam);
  TEUmwandlung& plant = JointPlant(env, &heat, &steam, 0.5, &buyer);
  plant.SetInputProcess(&mine);
  plant.SetEta(0.5);
  // Energy weighs plain amounts, 1 unit of heat against 0.5 of steam, so the specific weights 2
  // and 6 do not enter and the factor is 1 / 1.5.
  plant.SetAllocation(TAllocation::allocEnergy);

  env.Calculate(1, plant, 3);
  EXPECT_NEAR(plant.GetUmsatz(1), 2, 1e-12);  // 3 × 1 / 1.5
  EXPECT_NEAR(mine.GetUmsatz(1), 4, 1e-12);   // 2 / 0.5
  EXPECT_EQ(buyer.GetUmsatz(1), 0);           // only credit allocation pushes the credits
}

TEST(ConversionAllocation, TheProductsDecideWhichRulesAreAdmitted) {
  using A = TAllocation;
  struct TRow {
    const char* What;
    // The enumeration has no name, so code outside the struct reaches its values as TRow::Carrier
    // and so on, and a function taking one has to deduce the type.
    enum { Carrier, Electricity, Material, None } Output, CoProduct;
    bool Credited;
    bool WithCredit;
    // The complete set, not a minimum: a rule admitted in excess fails the comparison just as a
    // missing one does.
    TSetAllocation Expected;
  };
  const TRow rows[] = {
      {"without credits only none", TRow::Carrier, TRow::Carrier, true, false, SetOf({A::allocNone})},
      {"carriers with mass: all five", TRow::Carrier, TRow::Carrier, true, true,
       SetOf({A::allocNone, A::allocCredit, A::allocMass, A::allocEnergy, A::allocEnergyContent, A::allocMoney})},
      {"electricity has no mass", TRow::Carrier, TRow::Electricity, true, true,
       SetOf({A::allocNone, A::allocCredit, A::allocEnergy, A::allocEnergyContent, A::allocMoney})},
      {"materials have no energy", TRow::Material, TRow::Material, true, true,
       SetOf({A::allocNone, A::allocCredit, A::allocMass, A::allocMoney})},
      {"a credit without credited process rules out credit", TRow::Carrier, TRow::Carrier, false, true,
       SetOf({A::allocNone, A::allocMass, A::allocEnergy, A::allocEnergyContent, A::allocMoney})},
      {"a missing co-product rules out all weights", TRow::Carrier, TRow::None, true, true,
       SetOf({A::allocNone, A::allocCredit})},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.What);
    TConvEnv env;
    // `auto kind` is needed because the enumeration is unnamed. The explicit return type lets the
    // branches, which yield pointers to different product classes and nullptr, meet in one base
    // pointer.
    const auto make = [&env](auto kind, const std::string& name) -> TLirvoObject* {
      switch (kind) {
        case TRow::Carrier:
          return &env.Carrier(name, 5);
        case TRow::Electricity:
          return &env.Electricity(name);
        case TRow::Material:
          return &env.Material(name);
        case TRow::None:
          return nullptr;
      }
      // Reached by no enumerator; it gives the function a defined result on the path behind the
      // switch.
      return nullptr;
    };
    TLirvoObject* output = make(row.Output, "Hauptprodukt");
    TLirvoObject* coProduct = make(row.CoProduct, "Koppelprodukt");
    TTestRealProcess& buyer = env.Add("Abnehmer");  // no output: a missing co-product stays missing
    TEUmwandlung& plant = env.AddKind<TEUmwandlung>("Anlage", output);
    if (row.WithCredit) {
      plant.NewCredit();
      plant.SetCreditValue(0, 0.5);
      // For TRow::None the setter is not called at all, so the credit keeps the state NewCredit()
      // gave it.
      if (coProduct) plant.SetCreditProduct(0, coProduct);
      if (row.Credited) plant.SetCreditProcess(0, &buyer);
    }
    plant.Update();
    EXPECT_EQ(plant.PossibleAllocations(), row.Expected);
  }
}

TEST(ConversionAllocation, TheSettingReplacesTheOwnRuleOnlyWhereAdmitted) {
  struct TRow {
    const char* What;
    bool Allow;
    // Setting is the program-wide rule, Effective the one GetAllocation() must answer. The plant's
    // own rule is energy in every row, so an Effective of energy means that the setting did not
    // take hold.
    TAllocation Setting, Effective;
  };
  const TRow rows[] = {
      {"an admitted setting wins", true, TAllocation::allocMoney, TAllocation::allocMoney},
      {"mass is not admitted beside electricity", true, TAllocation::allocMass, TAllocation::allocEnergy},
      {"setting 0 overrides nothing", true, TAllocation::allocDefault, TAllocation::allocEnergy},
      {"FW 309 is no rule of this class", true, TAllocation::allocFW309, TAllocation::allocEnergy},
      {"override not allowed", false, TAllocation::allocMoney, TAllocation::allocEnergy},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.What);
    TConvEnv env;
    TEnergietraeger& heat = env.Carrier("Wärme", 2, 1, 4);
    TEnergietraeger& power = env.Electricity("Strom", 12);
    TTestRealProcess& grid = env.Add("Netz", &power);
    TEUmwandlung& plant = JointPlant(env, &heat, &power, 0.5, &grid);
    plant.SetAllocation(TAllocation::allocEnergy);
    // The setting is changed after the plant has its own rule, so the plant has to take it into
    // account when asked and not just when the rule is assigned.
    Q6().Settings().SetAllocation(row.Setting);
    plant.SetAllowAllocationOverride(row.Allow);
    EXPECT_EQ(plant.GetAllocation(), row.Effective);
    // The own rule survives an override, so withdrawing the setting or the permission can bring it
    // back.
    EXPECT_EQ(plant.OriginalAllocation(), TAllocation::allocEnergy);
    // Overridden means that the effective rule differs from the own one; a setting that is present
    // but not admitted does not count.
    EXPECT_EQ(plant.AllocationIsOverridden(), row.Effective != TAllocation::allocEnergy);
    if (row.Effective == TAllocation::allocMoney) {
      // The factor must follow the effective rule, not the stored one: 0.5 units of electricity at
      // price 12 weigh 6 against the heat's 4. Energy would give 1 / 1.5.
      EXPECT_DOUBLE_EQ(plant.AllocationFactor(), 0.4);  // 4 / (4 + 6)
    }
  }
}

TEST(ConversionAllocation, TheCheckCorrectsRulesThatDoNotFitTheProducts) {
  struct TRow {
    const char* What;
    bool MaterialOutput, WithCredit, Credited;
    // Rule is what the plant is given before the check, Corrected what it must hold as its own
    // rule afterwards.
    TAllocation Rule, Corrected;
    const char* Message;  // nullptr: silently
  };
  const TRow rows[] = {
      {"energy on a material output becomes mass", true, true, true, TAllocation::allocEnergy,
       TAllocation::allocMass, "Allocation of Process 'Kraft-Wärme' set to 'Allocation using Mass'"},
      {"credit without credited process becomes none", false, true, false, TAllocation::allocCredit,
       TAllocation::allocNone, "Allocation of Process 'Kraft-Wärme' set to 'no Allocation'"},
      {"no credits: none, silently", false, false, false, TAllocation::allocMass, TAllocation::allocNone, nullptr},
      {"a fitting rule stays", false, true, true, TAllocation::allocEnergy, TAllocation::allocEnergy, nullptr},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.What);
    TConvEnv env;
    // The casts bring both branches to one type, so the conditional yields a reference to the
    // product in the environment whichever branch is taken.
    TLirvoObject& output = row.MaterialOutput ? static_cast<TLirvoObject&>(env.Material("Stahl"))
                                              : static_cast<TLirvoObject&>(env.Carrier("Wärme", 2));
    TLirvoObject& coProduct = row.MaterialOutput ? static_cast<TLirvoObject&>(env.Material("Schlacke"))
                                                 : static_cast<TLirvoObject&>(env.Carrier("Dampf", 6));
    TTestRealProcess& buyer = env.Add("Abnehmer", &coProduct);
    // Both branches name the plant 'Kraft-Wärme', because the expected messages quote that name.
    TEUmwandlung& plant = row.WithCredit ? JointPlant(env, &output, &coProduct, 0.5, row.Credited ? &buyer : nullptr)
                                         : env.AddKind<TEUmwandlung>("Kraft-Wärme", &output);
    plant.SetAllocation(row.Rule);
    // Drops whatever the set-up has shown, so that the counts below cover CheckAllocation() alone.
    Headless().Clear();
    EXPECT_TRUE(plant.CheckAllocation());
    // Read through OriginalAllocation(), because the check changes the plant's own rule and not
    // merely the effective one.
    EXPECT_EQ(plant.OriginalAllocation(), row.Corrected);
    // Counts allocation messages of whatever wording, so an unexpected second one fails here; the
    // exact text is tested separately below.
    EXPECT_EQ(MessagesWith("Allocation of Process"), row.Message ? 1 : 0);
    if (row.Message) {
      EXPECT_EQ(MessagesWith(row.Message), 1);
    }
  }
}

TEST(ConversionAllocation, FW309IsLeftToCombinedHeatAndPower) {
  TConvEnv env;
  TEUmwandlung& plain = env.AddKind<TEUmwandlung>("Heizwerk");
  plain.SetAllocation(TAllocation::allocEnergy);
  // Caught by hand and not with EXPECT_THROW, because the text must name the method that refused.
  // That tells a refusal on assignment from a failure in the weighing.
  try {
    plain.SetAllocation(TAllocation::allocFW309);
    ADD_FAILURE() << "no error";
  } catch (const EQ6InternalError& e) {
    EXPECT_NE(std::string(e.what()).find("TUmwandlung.SetAllocation"), std::string::npos);
  }
  EXPECT_EQ(plain.OriginalAllocation(), TAllocation::allocEnergy);  // refused, unchanged

  // A kind that admits FW 309 but does not replace the weighing.
  conversiontest::TTestCHP& chp = env.AddKind<conversiontest::TTestCHP>("BHKW");
  try {
    chp.SetAllocation(TAllocation::allocFW309);
    ADD_FAILURE() << "no error";
  } catch (const EQ6InternalError& e) {
    EXPECT_NE(std::string(e.what()).find("TUmwandlung.UpdateAllocationFactor"), std::string::npos);
  }
}

TEST(ConversionAllocation, ARuleWithoutItsProductsLeavesTheOutputCarryingAllAndIsFlagged) {
  TConvEnv env;
  TEnergietraeger& heat = env.Carrier("Wärme", 2);
  TTestRealProcess& buyer = env.Add("Abnehmer");  // delivers no co-product
  // With nullptr as co-product there is nothing to weigh against the heat, although amount,
  // credited process and rule are all set.
  TEUmwandlung& plant = JointPlant(env, &heat, nullptr, 0.5, &buyer);
  plant.SetAllocation(TAllocation::allocMass);
  // Assigning the rule does not throw here. The plant falls back to the factors 1 and 0 and
  // reports the state through this query and through the check's flag.
  EXPECT_TRUE(plant.AllocationLacksProducts());
  EXPECT_EQ(plant.AllocationFactor(), 1);
  EXPECT_EQ(plant.Credits().GetAllocationFactor(0), 0);
  EXPECT_TRUE(HasFlag(plant.Check(), TCheckFlag::WrongAllocationRule));
}

// ---- Auxiliary energies in the push ------------------------------------------------------

/// A conversion without main input, an auxiliary energy of 0.1 from a grid,
/// one of 0.2 of a carrier (2000 kg/TJ) brought 100 km by truck, and an
/// auxiliary product of 0.3.
struct TAuxPlant {
  // The members are references to objects that `env` owns, so the environment must outlive this
  // struct.
  explicit TAuxPlant(TConvEnv& env)
      : Power(env.Electricity()),
        Oil(env.LinkedCarrier("Öl", 2000)),
        Lime(env.Material("Kalk")),
        Grid(env.Add("Netz", &Power)),
        Refinery(env.Add("Raffinerie", &Oil)),
        Truck(env.Add("Lkw")),
        Quarry(env.Add("Steinbruch", &Lime)),
        Plant(env.AddKind<TEUmwandlung>("Heizwerk")) {
    Plant.SetAESource(1, &Grid);
    Plant.SetAEVerbrauch(1, 0.1);
    // Slot 2 is still empty, so nothing moves. The insert sets supplier and transport; consumption
    // and distance follow by separate calls, since a new line starts at consumption 0.
    Plant.InsertAuxEnergy(2, &Refinery, &Truck);
    Plant.SetAEVerbrauch(2, 0.2);
    Plant.SetAELength(2, 100);
    // Auxiliary products have slots of their own: slot 1 here does not collide with slot 1 of the
    // auxiliary energies.
    Plant.SetAPSource(1, &Quarry);
    Plant.SetAPVerbrauch(1, 0.3);
  }
  // Members are initialised in the order of these declarations. The products must stay above the
  // processes, whose initialisers take the products' addresses.
  TEnergietraeger& Power;
  TEnergietraeger& Oil;
  TProdukt& Lime;
  TTestRealProcess& Grid;
  TTestRealProcess& Refinery;
  TTestRealProcess& Truck;
  TTestRealProcess& Quarry;
  TEUmwandlung& Plant;
};

TEST(ConversionAuxiliaries, EnergiesAndProductsAndTheirTransportsGetTheirDemand) {
  for (bool transports : {true, false}) {
    SCOPED_TRACE(transports);
    TConvEnv env;
    TAuxPlant f(env);
    // Set before the calculation, because the push reads it when it decides whether to book the
    // transports.
    Q6().IncludeTransport = transports;
    env.Calculate(1, f.Plant, 2);
    // Traced: an output of 2 needs 2 × 0.2 = 0.4 TJ, which weighs 800 kg; over 100 km that is 80
    // 000 kg km, or 80 tkm.
    const double tkm = transports ? 2 * 0.2 * 2000 * 100 * 0.001 : 0;  // 80 with transports
    EXPECT_NEAR(f.Grid.GetUmsatz(1), 0.2, 1e-15);
    EXPECT_NEAR(f.Refinery.GetUmsatz(1), 0.4, 1e-15);
    EXPECT_NEAR(f.Truck.GetUmsatz(1), tkm, 1e-12);
    EXPECT_NEAR(f.Quarry.GetUmsatz(1), 0.6, 1e-15);
    // What the plant asks of each supplier is what the push booked.
    EXPECT_NEAR(f.Plant.NachfrageBei(&f.Grid, 1), 0.2, 1e-15);
    EXPECT_NEAR(f.Plant.NachfrageBei(&f.Refinery, 1), 0.4, 1e-15);
    EXPECT_NEAR(f.Plant.NachfrageBei(&f.Truck, 1), tkm, 1e-12);
    EXPECT_NEAR(f.Plant.NachfrageBei(&f.Quarry, 1), 0.6, 1e-15);
  }
}

TEST(ConversionAuxiliaries, SlotsAreInsertedDeletedAndSwapped) {
  TConvEnv env;
  TAuxPlant f(env);
  TTestRealProcess& other = env.Add("Fernwärme");
  EXPECT_EQ(f.Plant.CountAuxEnergies(), 2);
  EXPECT_EQ(f.Plant.GetMaxHE(), 2);

  ASSERT_TRUE(f.Plant.InsertAuxEnergy(1, &other, nullptr));  // slot 1 used: the others move down
  EXPECT_EQ(f.Plant.GetAESource(1), &other);
  // The new line starts at 0 and must not take over the 0.1 of the line that was in this slot.
  EXPECT_EQ(f.Plant.GetAEVerbrauch(1), 0);
  EXPECT_EQ(f.Plant.GetAESource(2), &f.Grid);
  EXPECT_EQ(f.Plant.GetAESource(3), &f.Refinery);
  EXPECT_EQ(f.Plant.GetAETransportSystem(3), &f.Truck);
  // A moving line takes its transport system and distance along, not just its supplier.
  EXPECT_EQ(f.Plant.GetAELength(3), 100);

  ASSERT_TRUE(f.Plant.InsertAuxEnergy(7, &other, nullptr));  // an empty slot: nothing moves
  // GetMaxHE() is the highest slot in use, not the number of lines: with slots 1, 2, 3 and 7 taken
  // it answers 7, while CountAuxEnergies() answers 4.
  EXPECT_EQ(f.Plant.GetMaxHE(), 7);
  EXPECT_EQ(f.Plant.CountAuxEnergies(), 4);

  f.Plant.ExChangeAuxEnergy(1, 3);
  EXPECT_EQ(f.Plant.GetAESource(1), &f.Refinery);
  EXPECT_EQ(f.Plant.GetAESource(3), &other);

  // Removes the refinery, which the exchange put into slot 1. The slots behind it move up by one,
  // empty ones included: the grid goes from 2 to 1 and the line in 7 to 6.
  f.Plant.DeleteAE(1);
  EXPECT_EQ(f.Plant.GetAESource(1), &f.Grid);
  EXPECT_EQ(f.Plant.GetAESource(6), &other);
  EXPECT_EQ(f.Plant.GetAESource(7), nullptr);
  EXPECT_EQ(f.Plant.GetAESourceName(1), "Netz");
  EXPECT_EQ(f.Plant.GetAEProductName(1), "Strom");
  EXPECT_EQ(f.Plant.GetAESourceName(4), "");

  // Slots run from 1 to 50. Outside that range the getters answer an empty value, whereas setting
  // or deleting throws ERangeError.
  EXPECT_EQ(f.Plant.GetAESource(0), nullptr);
  EXPECT_EQ(f.Plant.GetAEVerbrauch(51), 0);
  EXPECT_THROW(f.Plant.SetAEVerbrauch(51, 1), ERangeError);
  EXPECT_THROW(f.Plant.DeleteAE(0), ERangeError);
}

TEST(ConversionAuxiliaries, LinesAtTheLastSlotsMoveAsAnywhereElse) {
  TConvEnv env;
  TEUmwandlung& plant = env.AddKind<TEUmwandlung>("Heizwerk");
  TTestRealProcess& grid = env.Add("Netz");
  TTestRealProcess& heat = env.Add("Fernwärme");
  plant.SetAESource(2, &grid);

  // Exchanging with an empty slot amounts to moving the line: slot 2 becomes empty and the highest
  // slot in use jumps to 50.
  plant.ExChangeAuxEnergy(2, nAuxEnergy);
  EXPECT_EQ(plant.GetAESource(2), nullptr);
  EXPECT_EQ(plant.GetAESource(nAuxEnergy), &grid);
  EXPECT_EQ(plant.GetMaxHE(), nAuxEnergy);

  // Slot 49 taken: the insert moves its line into slot 50.
  plant.DeleteAE(1);
  EXPECT_EQ(plant.GetAESource(49), &grid);
  EXPECT_EQ(plant.GetAESource(nAuxEnergy), nullptr);
  ASSERT_TRUE(plant.InsertAuxEnergy(49, &heat, nullptr));
  EXPECT_EQ(plant.GetAESource(49), &heat);
  EXPECT_EQ(plant.GetAESource(nAuxEnergy), &grid);

  // Nothing changes for the lines; the count and the highest slot must not be disturbed by
  // swapping empties.
  plant.ExChangeAuxEnergy(1, 2);  // two empty slots
  EXPECT_EQ(plant.CountAuxEnergies(), 2);
  EXPECT_EQ(plant.GetMaxHE(), nAuxEnergy);
  // No line stands behind the last slot, so nothing moves up and the highest slot in use falls
  // back to 49.
  plant.DeleteAE(nAuxEnergy);
  EXPECT_EQ(plant.GetMaxHE(), 49);
  EXPECT_EQ(plant.CountAuxEnergies(), 1);
}

TEST(ConversionAuxiliaries, AFullListRefusesAnInsertWithAMessage) {
  TConvEnv env;
  TEUmwandlung& plant = env.AddKind<TEUmwandlung>("Heizwerk");
  TTestRealProcess& grid = env.Add("Netz");
  TTestRealProcess& last = env.Add("Letzter");
  TTestRealProcess& extra = env.Add("Zusätzlich");
  // The same supplier may stand in several slots; here it fills 1 to 49.
  for (int i = 1; i < nAuxEnergy; ++i) plant.SetAESource(i, &grid);
  // A different process in the last slot makes it visible if an insert pushed the last line out.
  plant.SetAESource(nAuxEnergy, &last);
  Headless().Clear();

  // Slot 1 is in use and no slot is free for the shift, so the insert has to refuse before it
  // moves anything.
  EXPECT_FALSE(plant.InsertAuxEnergy(1, &extra, nullptr));
  EXPECT_EQ(MessagesWith("höchstens 50 Hilfsenergien"), 1);
  EXPECT_EQ(plant.GetAESource(1), &grid);
  EXPECT_EQ(plant.GetAESource(nAuxEnergy), &last);  // the 50th line is kept
  EXPECT_EQ(plant.CountAuxEnergies(), nAuxEnergy);
}

TEST(ConversionAuxiliaries, NegativeEnergiesWithoutTransportBecomeCredits) {
  TConvEnv env;
  TAuxPlant f(env);
  TEnergietraeger& heat = env.Carrier("Abwärme", 1);
  TTestRealProcess& district = env.Add("Fernwärme", &heat);
  // Moves the grid to slot 2 and the refinery with its truck to slot 3, which is why the next
  // negative value goes to slot 3.
  f.Plant.InsertAuxEnergy(1, &district, nullptr);
  f.Plant.SetAEVerbrauch(1, -0.3);
  f.Plant.SetAEVerbrauch(3, -0.2);  // has a transport: stays a line
  // Already true before a credit exists: a negative line that can become one is enough.
  EXPECT_TRUE(f.Plant.HasCredit());

  // Returns the number of lines turned into credits: 1, since the refinery's line has a transport.
  EXPECT_EQ(f.Plant.UpdateCreditLinks(), 1);
  ASSERT_EQ(f.Plant.CountCredit(), 1);
  // The sign is reversed: a consumption of -0.3 becomes a credit of 0.3.
  EXPECT_EQ(f.Plant.GetCreditValue(0), 0.3);
  EXPECT_EQ(f.Plant.GetCreditProcess(0), &district);
  // The line itself names no product; the credit takes the output of the supplier, which becomes
  // the credited process.
  EXPECT_EQ(f.Plant.GetCreditProduct(0), &heat);
  EXPECT_EQ(f.Plant.GetAESource(1), &f.Grid);  // the later lines moved up
  EXPECT_EQ(f.Plant.GetAESource(2), &f.Refinery);
  EXPECT_EQ(f.Plant.GetAEVerbrauch(2), -0.2);
  EXPECT_EQ(f.Plant.CountAuxEnergies(), 2);
}

TEST(ConversionAuxiliaries, ReferencesAreFoundAndReplaced) {
  TConvEnv env;
  TAuxPlant f(env);
  TTestRealProcess& rail = env.Add("Bahn");
  TTestRealProcess& newGrid = env.Add("Neues Netz");
  EXPECT_TRUE(f.Plant.HasLinkTo(&f.Grid));
  EXPECT_TRUE(f.Plant.HasLinkTo(&f.Truck));
  EXPECT_FALSE(f.Plant.HasLinkTo(&rail));

  // Returns how many references were replaced. Transport systems count as references just like
  // suppliers.
  EXPECT_EQ(f.Plant.Change(&f.Truck, &rail), 1);
  EXPECT_EQ(f.Plant.GetAETransportSystem(2), &rail);
  EXPECT_EQ(f.Plant.Change(&f.Grid, &newGrid), 1);
  EXPECT_EQ(f.Plant.GetAESource(1), &newGrid);
  EXPECT_FALSE(f.Plant.HasLinkTo(&f.Grid));
}

TEST(ConversionAuxiliaries, APlantSupplyingItselfIsFlagged) {
  TConvEnv env;
  TEUmwandlung& plant = env.AddKind<TEUmwandlung>("Heizwerk");
  EXPECT_FALSE(HasFlag(plant.Check(), TCheckFlag::PointsToItself));
  plant.SetAESource(4, &plant);
  EXPECT_TRUE(HasFlag(plant.Check(), TCheckFlag::PointsToItself));
}

// ---- Input price and cost ---------------------------------------------------------------

TEST(ConversionCost, TheInputPriceFollowsTheSupplierAndStopsAtACycle) {
  TConvEnv env;
  // Carrier() sets price 0 unless told otherwise, so the lookup passes on to the supplying process
  // instead of ending at the product.
  TEnergietraeger& heat = env.Carrier("Wärme", 1);
  TEnergietraeger& gas = env.Carrier("Gas", 1);
  TEUmwandlung& a = env.AddKind<TEUmwandlung>("A", &heat);
  TEUmwandlung& b = env.AddKind<TEUmwandlung>("B", &gas);
  a.SetInputProcess(&b);
  b.SetInputProcess(&a);
  a.SetEta(0.5);
  b.SetEta(0.5);
  // These stored prices are where the recursion ends once it comes back to the process that
  // started it.
  a.SetInputCost(7);
  b.SetInputCost(11);

  // A asks B's product cost, B asks A's, and A, asked again, answers its
  // stored price 7: B's cost is 7 / 0.5, A's input price 14 / 0.5.
  EXPECT_DOUBLE_EQ(a.GetInputCost(), 28);
  EXPECT_DOUBLE_EQ(a.GetInputCost(), 28);  // the guard is down again
  // The same cycle entered at B ends at B's stored 11: B's cost is 11 / 0.5 = 22, and A's cost,
  // which is B's input price, 22 / 0.5 = 44.
  EXPECT_DOUBLE_EQ(b.GetInputCost(), 44);  // 11 / 0.5 / 0.5

  // The product's own price comes first.
  gas.SetVarKosten(3);
  EXPECT_DOUBLE_EQ(a.GetInputCost(), 3);
  // Without UseInputCost the stored price.
  a.SetUseInputCost(false);
  // The stored price comes back even though gas still has its price of 3.
  EXPECT_DOUBLE_EQ(a.GetInputCost(), 7);
}

TEST(ConversionCost, TheGuardIsLoweredWhenTheLookupFails) {
  TConvEnv env;
  TEUmwandlung& a = env.AddKind<TEUmwandlung>("A", &env.Carrier("Wärme", 1));
  TEUmwandlung& b = env.AddKind<TEUmwandlung>("B", &env.Carrier("Gas", 1));
  a.SetInputProcess(&b);
  b.SetInputProcess(&a);
  a.SetInputCost(7);
  a.SetEta(0.5);
  // Makes the lookup fail in its middle: A has raised its guard and asked B, whose cost would need
  // a division by 0.
  b.SetEta(0);
  // The exception leaves through A's own lookup, so the guard must be lowered during unwinding and
  // not just on the normal way out.
  EXPECT_THROW(a.GetInputCost(), EQ6Error);
  b.SetEta(1);
  // Through B and back to A's stored 7: A's cost 7 / 0.5 is B's cost. A
  // guard left raised would answer 7 at once.
  EXPECT_DOUBLE_EQ(a.GetInputCost(), 14);
}

TEST(ConversionCost, TheCostRecordCountsTheInputAndItsTransport) {
  TConvEnv env;
  TEnergietraeger& coal = env.Carrier("Kohle", 2000, 1, 5);
  TTestRealProcess& mine = env.Add("Mine", &coal);
  TTestRealProcess& ship = env.Add("Schiff");
  ship.SetVarKosten(0.25);  // product cost of the transport per tkm
  TEUmwandlung& plant = env.AddKind<TEUmwandlung>("Kraftwerk", &env.Electricity());
  plant.SetInputProcess(&mine);
  plant.SetInputTransportSystem(&ship);
  plant.SetInputTransportLength(300);
  plant.SetEta(0.4);

  // A second electricity product with price 2, separate from the plant's own output, so that the
  // auxiliary cost has a price to count.
  TTestRealProcess& grid = env.Add("Netz", &env.Electricity("Strom", 2));
  plant.SetAESource(1, &grid);
  plant.SetAEVerbrauch(1, 0.1);

  const std::unique_ptr<TCost> cost = plant.GetCostData(5000, 1);
  const double turnover = 5000 * 0.0036;  // 18 TJ a year
  // The fuel needed for 18 TJ of output is 18 / 0.4 = 45 TJ; fuel and transport cost both build on
  // this amount.
  const double input = turnover / 0.4;
  EXPECT_DOUBLE_EQ(cost->YearlyTurnover(), turnover);
  EXPECT_DOUBLE_EQ(cost->GetYearly(TKindOfCost::c_Fuel), 5 * input);
  // Traced: 45 TJ weigh 90 000 kg, over 300 km that is 27 000 tkm, and at 0.25 per tkm the cost is
  // 6750.
  EXPECT_DOUBLE_EQ(cost->GetYearly(TKindOfCost::c_Transport), input * 2000 * 300 * 0.25 * 0.001);
  // Auxiliary energy is counted per unit of output, so it builds on the 18 TJ and not on the
  // input: 0.1 × 18 × 2 = 3.6.
  EXPECT_DOUBLE_EQ(cost->GetYearly(TKindOfCost::c_Aux), 0.1 * turnover * 2);  // the auxiliary energy
}

// ---- Lower heating values -----------------------------------------------------------------

TEST(ConversionData, LowerHeatingValuesRescaleTheEfficiencyAndTheAuxiliaryEnergies) {
  TConvEnv env;
  TProdukt& steam = env.AddProduct(realtest::MakeFuelLike("Dampf", 1, 0.9));
  TProdukt& oil = env.AddProduct(realtest::MakeFuelLike("Öl", 2, 0.95));
  TProdukt& gas = env.AddProduct(realtest::MakeFuelLike("Gas", 3, 0.8));
  TTestRealProcess& refinery = env.Add("Raffinerie", &oil);
  TTestRealProcess& field = env.Add("Gasfeld", &gas);
  TEUmwandlung& plant = env.AddKind<TEUmwandlung>("Kessel", &steam);
  plant.SetInputProcess(&refinery);
  plant.SetEta(0.4);
  plant.SetAESource(1, &field);
  plant.SetAEVerbrauch(1, 0.1);

  plant.ConvertToLHV();
  // Efficiency is output over input, so the output's factor 0.9 multiplies and the input's 0.95
  // divides: 0.4 becomes about 0.379.
  EXPECT_DOUBLE_EQ(plant.Eta(), 0.4 * 0.9 / 0.95);
  EXPECT_DOUBLE_EQ(plant.GetNetEta(), plant.Eta());
  // Consumption is per unit of output, so the auxiliary carrier's own factor 0.8 multiplies and
  // the output's 0.9 divides: 0.1 becomes about 0.089.
  EXPECT_DOUBLE_EQ(plant.GetAEVerbrauch(1), 0.1 * 0.8 / 0.9);

  // Without output product nothing changes.
  TEUmwandlung& bare = env.AddKind<TEUmwandlung>("Ohne Output");
  // Must be cleared explicitly: AddKind() without an output leaves the kind's default product in
  // place.
  bare.SetErzeugnis(nullptr);
  bare.SetEta(0.4);
  bare.ConvertToLHV();
  EXPECT_EQ(bare.Eta(), 0.4);
}

// ---- A net efficiency of 0 ---------------------------------------------------------------

TEST(ConversionEfficiency, ANetEfficiencyOfZeroIsFlaggedAndNeverDividedBy) {
  TConvEnv env;
  TEnergietraeger& coal = env.Carrier("Kohle", 2000);
  TTestRealProcess& mine = env.Add("Mine", &coal);
  TEUmwandlung& plant = env.AddKind<TEUmwandlung>("Kraftwerk", &env.Electricity());
  plant.SetInputProcess(&mine);
  plant.SetEta(0);
  EXPECT_TRUE(HasFlag(plant.Check(), TCheckFlag::WrongEfficiency));

  // The message has to name the process concerned, so the text is examined instead of just the
  // exception type.
  try {
    env.Calculate(1, plant, 1);
    ADD_FAILURE() << "no error";
  } catch (const EQ6Error& e) {
    EXPECT_NE(std::string(e.what()).find("Kraftwerk"), std::string::npos) << e.what();
  }
  // The casts give the braced list one element type, which the loop needs to deduce it from two
  // different process classes.
  for (const TProzess* p : {static_cast<TProzess*>(&plant), static_cast<TProzess*>(&mine)})
    EXPECT_TRUE(std::isfinite(p->GetUmsatz(0)));
  EXPECT_THROW(plant.GetCostData(5000, 1), EQ6Error);
  EXPECT_THROW(plant.KeaUmbuchung(1, 0, 1), EQ6Error);
  TRecordingScenario scenario;
  EXPECT_THROW(plant.CreateAnalysisOptions(scenario, 1, 1, 1), EQ6Error);
  // Unlike the calls above, this query answers 0 for an efficiency of 0 instead of throwing.
  EXPECT_EQ(plant.NachfrageBei(&mine, 1), 0);  // no throughput, nothing asked

  // What is no number the setter refuses: the efficiency stays 0, flagged.
  for (double bad : {std::nan(""), HUGE_VAL}) {
    EXPECT_THROW(plant.SetEta(bad), EInvalidValue);
    EXPECT_TRUE(HasFlag(plant.Check(), TCheckFlag::WrongEfficiency));
  }
  plant.SetEta(0.4);
  EXPECT_FALSE(HasFlag(plant.Check(), TCheckFlag::WrongEfficiency));
}

// ---- Contribution analysis ----------------------------------------------------------------

TEST(ConversionAnalysis, AuxiliaryEnergiesMoveFromTheDirectOptionToTheirOwn) {
  TConvEnv env;
  TAuxPlant f(env);
  TRecordingScenario scenario;
  f.Plant.CreateAnalysisOptions(scenario, 1, 1, 2);
  // One level takes five options, in a fixed order that the indices below rely on: the direct one
  // first, then auxiliary energies, then transport.
  ASSERT_EQ(scenario.Options.size(), 5u);  // no main input: one level
  const auto& direct = *scenario.Options[0];
  const auto& auxiliaries = *scenario.Options[1];
  const auto& transport = *scenario.Options[2];
  EXPECT_DOUBLE_EQ(direct.DemandOn(f.Plant), 2);
  // The direct option carries the plant's full demand of 2, whose push would also reach the grid.
  // The negative 0.2 takes that share out, and the auxiliary option adds it back.
  EXPECT_DOUBLE_EQ(direct.DemandOn(f.Grid), -0.2);
  EXPECT_DOUBLE_EQ(auxiliaries.DemandOn(f.Grid), 0.2);
  EXPECT_DOUBLE_EQ(auxiliaries.DemandOn(f.Refinery), 0.4);
  // The transport of what is consumed: 2 × 0.2 × 2000 kg/TJ × 100 km / 1000.
  EXPECT_DOUBLE_EQ(direct.DemandOn(f.Truck), -80);
  EXPECT_DOUBLE_EQ(transport.DemandOn(f.Truck), 80);
  // Summed over the options only the plant itself remains.
  EXPECT_DOUBLE_EQ(scenario.TotalOn(f.Plant), 2);
  // Each supplier's negative and positive demands must cancel, otherwise the split would change
  // the total result and not just its breakdown.
  for (const TProzess* p : {&f.Grid, &f.Refinery, &f.Truck, &f.Quarry}) EXPECT_DOUBLE_EQ(scenario.TotalOn(*p), 0);

  EXPECT_THROW(f.Plant.CreateAnalysisOptions(scenario, 19, 1, 2), ERangeError);
  EXPECT_THROW(f.Plant.CreateAnalysisOptions(scenario, 0, 1, 2), ERangeError);
  // Both refused calls must fail before they insert anything; the scenario still holds just the
  // five options of the first call.
  EXPECT_EQ(scenario.Options.size(), 5u);

  // Transports that the push does not book are not split off either.
  Q6().IncludeTransport = false;
  // A new scenario, because the first one already holds the options that were created with
  // transports.
  TRecordingScenario without;
  f.Plant.CreateAnalysisOptions(without, 1, 1, 2);
  EXPECT_EQ(without.Options[0]->DemandOn(f.Truck), 0);
  EXPECT_EQ(without.Options[2]->DemandOn(f.Truck), 0);
}

}  // namespace
}  // namespace lirvo
