// Line editing of the real process (auxiliary products, materials, credits,
// user-defined emissions, factors), its guarded setters, its filters and
// checks, and the replacement of references.
#include "processes/real_process.h"

#include "core/errors.h"
#include "processes/real_process_test_support.h"
#include "refdata/emission_catalogue.h"
#include "refdata/location_links.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace lirvo {
namespace {

using realtest::Headless;
using realtest::Nace;
using realtest::TRealEnv;
using realtest::TTestRealProcess;

// NaN stands for "no value" here: the emission factor setters take it as a request to remove a
// line, CheckSize takes it as a missing upper bound, and SetBenutzung refuses it. It compares
// unequal even to itself, so results that may be NaN are tested with std::isnan instead of
// EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// The occupied auxiliary slots as "slot:supplier=consumption" ("-" for no supplier).
std::string Layout(const TRealProzess& p) {
  std::string text;
  for (int i = 1; i <= nAux; ++i) {
    // A slot counts as occupied once it has a link, even with no supplier. That is why a slot
    // holding just a consumption still appears, as in "7:-=2".
    if (!p.AuxProducts().Link(i)) continue;
    const TProzess* source = p.GetAPSource(i);
    if (!text.empty()) text += ' ';
    // The consumption is printed as whole tenths and the rest is cut off: 0.2 gives "=2", while
    // 0.05 would give "=0". Test values must be multiples of 0.1 to be told apart in the layout.
    text += std::to_string(i) + ':' + (source ? source->GetName() : std::string("-")) + '=' +
            std::to_string(static_cast<int>(p.GetAPVerbrauch(i) * 10));
  }
  return text;
}

/// An edit of the auxiliary lines and the layout it leaves.
struct TLineStep {
  const char* What;
  std::function<void()> Act;
  std::string Expected;
};

/// Runs `steps` in turn, each on the result of the one before.
template <std::size_t N>
void ExpectLayouts(const TRealProzess& p, const TLineStep (&steps)[N]) {
  // N is deduced from the array, so a step can be added without keeping a count. A wrong layout
  // does not stop the loop, so one faulty step can make the following ones fail too; the first
  // reported trace is the one to look at.
  for (const TLineStep& step : steps) {
    SCOPED_TRACE(step.What);
    step.Act();
    EXPECT_EQ(Layout(p), step.Expected);
  }
}

// ---- Auxiliary-product lines ---------------------------------------------------------------

TEST(RealProcessLines, AuxiliaryLinesAreEditedSlotBySlot) {
  TRealEnv env;
  TTestRealProcess& a = env.Add("A");
  TTestRealProcess& b = env.Add("B");
  TTestRealProcess& c = env.Add("C");
  TTestRealProcess& p = env.Add("P");

  // Each step acts on the result of the one before.
  const TLineStep steps[] = {
      {"a value on an empty slot makes a line without supplier", [&] { p.SetAPVerbrauch(7, 0.2); }, "7:-=2"},
      {"insert into an empty slot", [&] { p.InsertAuxProduct(3, &b, nullptr); }, "3:B=0 7:-=2"},
      {"insert into an occupied slot moves the later lines down", [&] { p.InsertAuxProduct(3, &c, nullptr); },
       "3:C=0 4:B=0 8:-=2"},
      {"a supplier for the line without one", [&] { p.SetAPSource(8, &a); }, "3:C=0 4:B=0 8:A=2"},
      {"delete moves the later lines up", [&] { p.DeleteAP(4); }, "3:C=0 7:A=2"},
      {"exchange", [&] { p.ExChangeAuxProduct(3, 7); }, "3:A=2 7:C=0"},
      {"exchange with an empty slot", [&] { p.ExChangeAuxProduct(7, 1); }, "1:C=0 3:A=2"},
      {"delete the last occupied slot of nothing", [&] { p.DeleteAP(50); }, "1:C=0 3:A=2"},
  };
  // The steps cover both directions of movement. Inserting at 3 shifts slot 3 to 4 and slot 7 to
  // 8, and deleting slot 4 then brings slot 8 back to 7 while slot 3 stays. Deleting the empty
  // slot 50 changes nothing, since no line lies behind it.
  ExpectLayouts(p, steps);
  EXPECT_EQ(p.CountAuxProducts(), 2);
  // GetMaxHP gives the highest occupied slot and CountAuxProducts the number of occupied ones.
  // With lines in slots 1 and 3 they differ, so a loop over the slots must not use the count as
  // its upper end.
  EXPECT_EQ(p.GetMaxHP(), 3);
  EXPECT_EQ(p.GetAPSourceName(3), "A");
  // Slot 2 is a gap between two lines. Reading it does not throw: it answers null, 0 and an empty
  // name.
  EXPECT_EQ(p.GetAPSource(2), nullptr);
  EXPECT_EQ(p.GetAPVerbrauch(2), 0);
  EXPECT_EQ(p.GetAPSourceName(2), "");
}

TEST(RealProcessLines, LinesAtTheLastSlotsMoveAsAnywhereElse) {
  TRealEnv env;
  TTestRealProcess& a = env.Add("A");
  TTestRealProcess& b = env.Add("B");
  TTestRealProcess& c = env.Add("C");
  TTestRealProcess& p = env.Add("P");
  p.SetAPSource(2, &a);

  // Slot 50 is the boundary for every shift. An insert into the empty slot 49 leaves the line in
  // 50 where it is, whereas an insert into the occupied slot 49 pushes its line into the free slot
  // 50. Deleting the empty slot 1 still closes the gap, so 49 and 50 become 48 and 49.
  const TLineStep steps[] = {
      {"exchange with the last slot", [&] { p.ExChangeAuxProduct(2, nAux); }, "50:A=0"},
      {"insert into the empty slot before it", [&] { p.InsertAuxProduct(49, &b, nullptr); }, "49:B=0 50:A=0"},
      {"delete it again", [&] { p.DeleteAP(49); }, "49:A=0"},
      {"insert into the occupied slot 49 moves its line to 50", [&] { p.InsertAuxProduct(49, &c, nullptr); },
       "49:C=0 50:A=0"},
      {"exchange of two empty slots", [&] { p.ExChangeAuxProduct(1, 2); }, "49:C=0 50:A=0"},
      {"delete of an empty slot moves the later lines up", [&] { p.DeleteAP(1); }, "48:C=0 49:A=0"},
  };
  ExpectLayouts(p, steps);
  EXPECT_EQ(p.GetMaxHP(), 49);
  EXPECT_EQ(p.CountAuxProducts(), 2);
}

TEST(RealProcessLines, InsertingIntoAFullListIsRefusedAndLosesNothing) {
  TRealEnv env;
  TTestRealProcess& a = env.Add("A");
  TTestRealProcess& last = env.Add("Last");
  TTestRealProcess& p = env.Add("P");
  // The last slot gets a supplier of its own. If an insert pushed the line in slot 50 off the end,
  // the check on `last` would show it, which a list of identical suppliers could not.
  for (int i = 1; i <= nAux; ++i) p.SetAPSource(i, i == nAux ? &last : &a);
  // Messages from the setup are dropped, so that the single text expected below can come from the
  // refused insert alone.
  Headless().Clear();

  // A full list is reported by the return value and a message to the user, not by an exception as
  // for a slot number outside the range. Callers have to look at the result.
  EXPECT_FALSE(p.InsertAuxProduct(3, &a, nullptr));
  EXPECT_EQ(p.CountAuxProducts(), nAux);
  EXPECT_EQ(p.GetAPSource(nAux), &last);
  ASSERT_EQ(Headless().Texts().size(), 1u);
  EXPECT_NE(Headless().Texts()[0].find("50"), std::string::npos);

  // Slot 50 emptied: the insert moves slots 3..49 down and keeps everything.
  p.DeleteAP(nAux);
  EXPECT_EQ(p.GetAPSource(49), &a);
  // The marker goes into slot 49 because the next insert has to carry it into slot 50. Slot 49
  // held `a` until now, as deleting slot 50 moved nothing.
  p.SetAPSource(49, &last);
  EXPECT_TRUE(p.InsertAuxProduct(3, nullptr, nullptr));
  EXPECT_EQ(p.GetAPSource(nAux), &last);
  // The inserted line has no supplier, yet it occupies slot 3. The count is therefore the 49 lines
  // from before plus this one, which is nAux again.
  EXPECT_EQ(p.GetAPSource(3), nullptr);
  EXPECT_EQ(p.CountAuxProducts(), nAux);
}

TEST(RealProcessLines, SlotsOutsideTheRangeAreRefused) {
  TRealEnv env;
  TTestRealProcess& p = env.Add("P");
  // Auxiliary slots are numbered from 1 to nAux, so 0 is as invalid as 51 or -1. The editing
  // methods throw for such a slot, while the getters below answer 0 or null.
  EXPECT_THROW(p.SetAPVerbrauch(0, 1), ERangeError);
  EXPECT_THROW(p.SetAPLength(51, 1), ERangeError);
  EXPECT_THROW(p.DeleteAP(51), ERangeError);
  EXPECT_THROW(p.InsertAuxProduct(-1, nullptr, nullptr), ERangeError);
  EXPECT_EQ(p.GetAPVerbrauch(51), 0);
  EXPECT_EQ(p.GetAPTransportSystem(0), nullptr);
}

// ---- Materials and credits ----------------------------------------------------------------

TEST(RealProcessLines, MaterialLinesAreEditedByIndex) {
  TRealEnv env;
  TTestRealProcess& steel = env.Add("Stahl");
  TTestRealProcess& concrete = env.Add("Beton");
  TTestRealProcess& truck = env.Add("Lkw");
  TTestRealProcess& p = env.Add("P");

  // No line yet: the setters refuse, the getters answer nothing.
  const std::pair<const char*, std::function<void()>> refused[] = {
      {"TRealProzess.SetMaterialBedarf", [&] { p.SetBMBedarf(0, 1); }},
      {"TRealProzess.SetBMLength", [&] { p.SetBMLength(0, 1); }},
      {"TRealProzess.SetBMSource", [&] { p.SetBMSource(0, &steel); }},
      {"TRealProzess.SetBMTransportSystem", [&] { p.SetBMTransportSystem(0, &truck); }},
  };
  // The message has to be examined as well as the exception type, hence the try block in place of
  // EXPECT_THROW. The name in the message need not be that of the method called: SetBMBedarf
  // reports itself as SetMaterialBedarf.
  for (const auto& [name, act] : refused) {
    try {
      act();
      ADD_FAILURE() << name;
    } catch (const EQ6InternalError& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos);
    }
  }
  EXPECT_EQ(p.GetBMSource(0), nullptr);
  EXPECT_EQ(p.GetBMBedarf(0), 0);
  EXPECT_EQ(p.GetBMSourceName(0), "");

  // Material lines are counted from 0, unlike the auxiliary slots, and the setters do not create
  // them. Two empty lines are therefore added to the list directly before any value is set.
  for (int i = 0; i < 2; ++i) p.Material().Add(std::make_unique<TTransportLink>());
  p.SetBMSource(0, &steel);
  p.SetBMBedarf(0, 300);
  p.SetBMTransportSystem(0, &truck);
  p.SetBMLength(0, 80);
  p.SetBMSource(1, &concrete);
  p.SetBMBedarf(1, 900);

  p.MoveUpMaterial(1);
  EXPECT_EQ(p.GetBMSource(0), &concrete);
  EXPECT_EQ(p.GetBMBedarf(0), 900);
  EXPECT_EQ(p.GetBMTransportSystem(0), nullptr);
  EXPECT_EQ(p.GetBMSource(1), &steel);
  EXPECT_EQ(p.GetBMBedarf(1), 300);
  EXPECT_EQ(p.GetBMTransportSystem(1), &truck);
  EXPECT_EQ(p.GetBMLength(1), 80);
  p.MoveUpMaterial(0);  // nothing above the first line
  p.MoveUpMaterial(2);  // beyond the lines
  EXPECT_EQ(p.GetBMSource(0), &concrete);

  p.DeleteMaterial(5);
  p.DeleteMaterial(0);
  EXPECT_EQ(p.CountMaterial(), 1);
  EXPECT_EQ(p.GetBMSource(0), &steel);
}

TEST(RealProcessLines, CreditsBeyondTheListAreRefused) {
  TRealEnv env;
  TTestRealProcess& mill = env.Add("Stahlwerk");
  TTestRealProcess& p = env.Add("P");
  p.SetCreditValue(0, 0.5);  // the index of the next credit appends it
  p.SetCreditProcess(1, &mill);
  // The two setters have each appended one credit, because each was given an index equal to the
  // count at that moment: 0, then 1.
  ASSERT_EQ(p.CountCredit(), 2);

  // Index 5 of two credits: the value would land nowhere.
  EXPECT_THROW(p.SetCreditValue(5, 1), ERangeError);
  EXPECT_THROW(p.SetCreditProduct(3, nullptr), ERangeError);
  EXPECT_THROW(p.SetCreditProcess(4, &mill), ERangeError);
  EXPECT_THROW(p.SetCreditValue(-1, 1), ERangeError);
  EXPECT_EQ(p.CountCredit(), 2);
  p.SetCreditProcess(4, nullptr);  // nothing to clear, nothing appended
  EXPECT_EQ(p.CountCredit(), 2);

  // With two credits, index 2 is the next free one and appends. This is the one index past the end
  // that the setters accept.
  p.SetCreditValue(2, 1);
  EXPECT_EQ(p.CountCredit(), 3);
  EXPECT_EQ(p.GetCreditValue(2), 1);
  EXPECT_EQ(p.GetCreditValue(0), 0.5);
  EXPECT_EQ(p.GetCreditProcess(1), &mill);
  // Reading beyond the list gives 0 or null and appends nothing, so the getters can be called with
  // an index the setters would refuse.
  EXPECT_EQ(p.GetCreditValue(7), 0);
  EXPECT_EQ(p.GetCreditProcess(7), nullptr);
  // Deleting credit 0 moves the mill's credit from index 1 to 0. The delete of index 9 has no
  // effect and does not throw.
  p.DeleteCredit(0);
  p.DeleteCredit(9);
  EXPECT_EQ(p.CountCredit(), 2);
  EXPECT_EQ(p.GetCreditProcess(0), &mill);
}

// ---- User-defined emissions and factors -----------------------------------------------------

TEST(RealProcessLines, UserDefinedEmissionsAreSetByProduct) {
  TRealEnv env;
  TProdukt& smoke = env.AddProduct(realtest::MakeAirEmission("Rauch", 1, 25));
  TProdukt& dust = env.AddProduct(realtest::MakeAirEmission("Feinstaub", 2, 0));
  TProdukt& ash = env.AddProduct(realtest::MakeResidue("Asche", 3));
  TTestRealProcess& p = env.Add("P");

  // Without a list the name falls back to the index written as text, here "2", and the value to 0.
  EXPECT_EQ(p.GetNameAir(2), "2");  // no list yet
  EXPECT_EQ(p.GetUDEAir(0), 0);
  // NaN means that the product has no line, which is different from a line with factor 0. Code
  // that adds up factors must test for it first, or the whole sum becomes NaN.
  EXPECT_TRUE(std::isnan(p.GetEFAir(&smoke)));

  p.SetEFAir(&smoke, 0);  // creates the line with factor 0
  EXPECT_EQ(p.CountAir(), 1);
  EXPECT_EQ(p.GetEFAir(&smoke), 0);
  p.SetEFAir(&smoke, 2);  // sets the first line
  EXPECT_EQ(p.CountAir(), 1);
  // A second line for the same product has to be added to the list directly, because SetEFAir
  // would overwrite the first one.
  p.Air().Add(std::make_unique<TAirEmissionLink>())->SetLinkObject(&smoke);
  p.SetUDEAir(1, 3);
  // GetEFAir adds up the lines of the product, 2 + 3 = 5, while SetEFAir changes just the first.
  // Reading a factor and writing it back is thus not neutral once a product has two lines: here it
  // would make the sum 5 + 3 = 8.
  EXPECT_EQ(p.GetEFAir(&smoke), 5);  // both lines of the product
  EXPECT_TRUE(std::isnan(p.GetEFAir(&dust)));
  EXPECT_EQ(p.GetNameAir(0), "Rauch");

  p.SetEFAir(&smoke, kNaN);  // removes the first line of the product
  EXPECT_EQ(p.CountAir(), 1);
  // The first line, with factor 2, is gone and the second remains with 3. One call with NaN
  // removes one line, so a product with several lines needs several calls.
  EXPECT_EQ(p.GetEFAir(&smoke), 3);

  // User-defined residues follow the same pattern: setting a factor creates the line, and NaN
  // takes it out again.
  p.SetEFRes(&ash, 0.5);
  EXPECT_EQ(p.GetEFRes(&ash), 0.5);
  EXPECT_EQ(p.Residuals().GetResidual(0), &ash);
  p.SetEFRes(&ash, kNaN);
  EXPECT_EQ(p.CountResidual(), 0);
  p.DeleteAir(3);
  p.DeleteAir(0);
  EXPECT_EQ(p.CountAir(), 0);
}

TEST(RealProcessLines, EmissionFactorsOfTheIndexes) {
  TRealEnv env;
  TTestRealProcess& p = env.Add("P");
  for (int ei : {1, 9, 12, 34, 35, 39, 40, 45}) {
    // Each index gets a different value, so a getter that returned the value left by an earlier
    // index would be noticed.
    p.SetEF(static_cast<TEI_All>(ei), ei + 0.5);
    EXPECT_EQ(p.GetEF(static_cast<TEI_All>(ei)), ei + 0.5) << ei;
  }
  EXPECT_EQ(p.GetResidualLink(39).Value(), 39.5);  // the built-in residue line holds the amount
  // Indexes 10 and 11 lie between accepted ones but cannot be set, and 0, -1 and 46 are refused as
  // well. A plain check against a lowest and a highest index would let 10 and 11 through.
  for (int ei : {10, 11, 0, -1, 46}) {
    try {
      p.SetEF(static_cast<TEI_All>(ei), 1);
      ADD_FAILURE() << ei;
    } catch (const ERangeError& e) {
      // The message carries the emission's name where the index is a known one, and the bare
      // number otherwise. The whole text is compared, so a change of its wording shows up here.
      const std::string name = IsEmissionIndex(ei) ? GetEmissionName(ei) : std::to_string(ei);
      EXPECT_EQ(std::string(e.what()), "TRealProzess.SetEF " + name);
    }
  }
  // Reading the two indexes that cannot be set does not throw; for this process they answer 0.
  EXPECT_EQ(p.GetEF(10), 0);
  EXPECT_EQ(p.GetEF(11), 0);
}

// ---- Guarded setters ------------------------------------------------------------------------

TEST(RealProcessLines, GuardedSettersRefuseAndKeepTheValue) {
  TRealEnv env;
  TTestRealProcess& p = env.Add("P");
  // The hours must be greater than 0 and at most 8760, which is 365 days of 24 hours. The list
  // holds the lower bound itself, a negative value and one just above the upper bound; 8760 is
  // accepted further down.
  const double hours[] = {0, -1, 8760.5};
  for (double h : hours) {
    EXPECT_THROW(p.SetBenutzung(h), EQ6InternalError) << h;
    // A new process starts with 5000 hours here, and a refused value must leave that untouched.
    EXPECT_EQ(p.Benutzung(), 5000);
  }
  p.SetBenutzung(8760);
  EXPECT_EQ(p.Benutzung(), 8760);
  // Hours that are not a number are refused like every such value.
  EXPECT_THROW(p.SetBenutzung(kNaN), EInvalidValue);
  EXPECT_EQ(p.Benutzung(), 8760);

  // The process has no main input yet, so there is no line to hold a transport length or system,
  // not even a null one. Clearing the input process is allowed, however, and must not create a
  // link.
  EXPECT_THROW(p.SetInputTransportLength(10), EQ6InternalError);
  EXPECT_THROW(p.SetInputTransportSystem(nullptr), EQ6InternalError);
  p.SetInputProcess(nullptr);
  EXPECT_EQ(p.InputLink(), nullptr);
  EXPECT_THROW(p.SetAllocation(TAllocation::allocMass), EAbort);
  EXPECT_THROW(p.SetAEVerbrauch(1, 1), EQ6InternalError);
  EXPECT_THROW(p.SetEmployees(2, 1), EQ6Error);
  // Unlike many getters of this process, GetEmployees throws for an index outside its range
  // instead of answering 0.
  EXPECT_THROW(p.GetEmployees(6), ERangeError);
  EXPECT_THROW(p.SetInvest(5, 1), ERangeError);

  Headless().Clear();
  p.SelectOutput();
  EXPECT_EQ(Headless().Texts(), std::vector<std::string>{"Der Output kann nicht gewählt werden."});
}

TEST(RealProcessLines, UserDefinedLinesAreAskedForByKind) {
  TRealEnv env;
  TProdukt& smoke = env.AddProduct(realtest::MakeAirEmission("Rauch", 1, 25));
  TProdukt& ash = env.AddProduct(realtest::MakeResidue("Asche", 2));
  TProdukt& salt = env.AddProduct(realtest::MakeSewage("Salz", 3));
  TTestRealProcess& p = env.Add("P");
  // The scripted answers are used up in order, one per Create call below, so adding or moving a
  // call shifts the answers of the ones after it.
  Headless().Clear();
  // Cancel, a product of the wrong kind (refused like Cancel), then the right ones.
  Headless().ScriptProductChoices({nullptr, &ash, &smoke, &ash, &salt});
  EXPECT_EQ(p.CreateAir(), nullptr);
  EXPECT_EQ(p.CreateAir(), nullptr);
  EXPECT_EQ(p.CountAir(), 0);
  // A new line is a change of the process: results computed before are out of date.
  const auto outdates = [](const std::function<TLirvoLink*()>& create) {
    // The state is set back before each edit. Without that, the first edit would leave it out of
    // date and the later checks would pass even if their own edit reported no change.
    Q6().RestoreCalcState(TCalcState::ResultsComputed);
    return create() != nullptr && Q6().CalcState() == TCalcState::OutOfDate;
  };
  EXPECT_TRUE(outdates([&] { return p.CreateAir(); }));
  EXPECT_EQ(p.CountAir(), 1);
  EXPECT_EQ(p.GetNameAir(0), "Rauch");
  EXPECT_EQ(p.GetUDEAir(0), 0);
  EXPECT_TRUE(outdates([&] { return p.CreateResidual(); }));
  // The new line is looked up at the end of the list, at index count - 1, because new residue
  // lines are appended.
  EXPECT_EQ(p.Residuals().GetResidual(p.CountResidual() - 1), &ash);
  EXPECT_TRUE(outdates([&] { return p.CreateSewage(); }));
  EXPECT_EQ(p.GetNameSewage(0), "Salz");
  // There is one prompt per call, including the cancelled and the refused one: three for air, one
  // for the residue and one for the sewage. A wrong choice is thus not followed by a second prompt
  // within the same call.
  EXPECT_EQ(Headless().Texts(),
            (std::vector<std::string>{"Nutzerdefinierten Schadstoff", "Nutzerdefinierten Schadstoff",
                                      "Nutzerdefinierten Schadstoff", "Nutzerdefinierten Reststoff",
                                      "Nutzerdefinierten Abwasserschadstoff"}));
}

TEST(RealProcessLines, TheInputIsChosenWithItsProductAndTransport) {
  TRealEnv env;
  TProdukt& coal = env.AddProduct(realtest::MakeMaterial("Kohle", 1));
  TTestRealProcess& mine = env.Add("Mine", &coal);
  TTestRealProcess& truck = env.Add("Lkw");
  TTestRealProcess& p = env.Add("P");
  Headless().Clear();
  // The first two answers serve the two SelectInput calls and the last two the transport calls.
  // Cancel and None differ: Cancel leaves the process as it is, None clears the transport.
  Headless().ScriptProcessChoices({{TChoiceResult::Cancel},
                                   {TChoiceResult::OK, &mine, &coal, &truck},
                                   {TChoiceResult::None},
                                   {TChoiceResult::OK, &truck}});
  p.SelectInput();  // Cancel changes nothing
  EXPECT_EQ(p.GetInputProcess(), nullptr);
  p.SelectInput();
  EXPECT_EQ(p.GetInputProcess(), &mine);
  EXPECT_EQ(p.GetInputProduct(), &coal);
  EXPECT_EQ(p.GetInputTransportSystem(), &truck);
  // The cancelled dialog was recorded too, so the details of the successful choice are found at
  // index 1 and those of the transport at index 2.
  ASSERT_EQ(Headless().ProcessChoices().size(), 2u);
  EXPECT_EQ(Headless().ProcessChoices()[1].Kind, TSupplierKind::Energy);
  EXPECT_TRUE(Headless().ProcessChoices()[1].WithProduct);
  // The dialog for the main input offers no "none" entry, while the one for the transport does,
  // since an input may come without transport.
  EXPECT_FALSE(Headless().ProcessChoices()[1].OfferNone);

  p.SelectInputTransport();  // "No": no transport
  EXPECT_EQ(p.GetInputTransportSystem(), nullptr);
  EXPECT_TRUE(Headless().ProcessChoices()[2].OfferNone);
  EXPECT_EQ(Headless().ProcessChoices()[2].Kind, TSupplierKind::Goods);
  p.SelectInputTransport();
  EXPECT_EQ(p.GetInputTransportSystem(), &truck);
}

// ---- Filters ----------------------------------------------------------------------------

TEST(RealProcessFilters, NaceCodes) {
  TNaceCode notSet;
  // An invalid code means "no filter" and lets everything through. It is not the same as the zero
  // code, which is a filter of its own and matches just the zero code.
  notSet.SetInvalid();
  struct TRow {
    TNaceCode Own, Filter;
    bool Matches;
  };
  const TRow rows[] = {
      {Nace(35, 1, 1), Nace(35), true},         // the division
      {Nace(35, 1, 1), Nace(35, 1), true},      // the group
      {Nace(35, 1, 1), Nace(35, 1, 1), true},   // the class
      {Nace(35, 1, 1), Nace(35, 2), false},     // another group
      {Nace(35, 1, 1), Nace(35, 1, 2), false},  // another class
      {Nace(35, 1, 1), Nace(36), false},        // another division
      {Nace(35, 1, 1), notSet, true},           // no filter
      {Nace(35, 1, 1), Nace(0), false},         // the zero code only for the zero code
      {Nace(0), Nace(0), true},
      {Nace(0), Nace(35), false},
      {Nace(35), Nace(35, 1), false},           // a broader code does not pass a narrower filter
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(NaceCodeToText(row.Own) + " / " + NaceCodeToText(row.Filter));
    EXPECT_EQ(NaceCodeMatches(row.Own, row.Filter), row.Matches);
  }
  TRealEnv env;
  TTestRealProcess& p = env.Add("P");
  p.SetNaceCode(Nace(35, 1, 1));
  EXPECT_TRUE(p.MatchesNaceCode(Nace(35)));
  EXPECT_FALSE(p.MatchesNaceCode(Nace(35, 2)));
}

TEST(RealProcessFilters, SnapCodes) {
  // Each level of a SNAP code takes one byte, so 0x010203 has the levels 1, 2 and 3. Zero bytes at
  // the end of a filter leave those levels open: 0x010200 compares the first two and accepts
  // 0x010203, but 0x010300 does not. The filter 0 is an exception, as it passes 0 and -1 but not
  // 0x010203.
  struct TRow {
    std::int32_t Own, Filter;
    bool Matches;
  };
  const TRow rows[] = {
      {0x010203, -1, true},        // no filter
      {0x010203, 0x010000, true},  // the first level
      {0x010203, 0x010200, true},  // the second level
      {0x010203, 0x010203, true},  // all levels
      {0x010203, 0x020000, false},
      {0x010203, 0x010300, false},
      {0x010203, 0x010204, false},
      {0x010000, 0x010200, false},  // a broader code does not pass a narrower filter
      {-1, 0, true},                // no code passes the filter 0
      {0, 0, true},
      {0x010203, 0, false},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.Own) + " / " + std::to_string(row.Filter));
    EXPECT_EQ(SnapCodeMatches(row.Own, row.Filter), row.Matches);
  }
  TRealEnv env;
  TTestRealProcess& p = env.Add("P");
  p.SetSnapCode(0x010203);
  EXPECT_TRUE(p.MatchesSnap(0x010000));
  EXPECT_TRUE(p.MatchesSnap(-1));
  EXPECT_NE(p.GetSnap(), nullptr);
}

TEST(RealProcessFilters, SizeAndInputCategory) {
  TRealEnv env;
  TTestRealProcess& p = env.Add("P");
  // Both bounds of CheckSize belong to the range, so a size of 50 passes 50 to 50. A NaN as the
  // upper bound leaves the range open at the top.
  p.SetLeistung(50);
  EXPECT_TRUE(p.CheckSize(10, 100));
  EXPECT_TRUE(p.CheckSize(50, 50));
  EXPECT_FALSE(p.CheckSize(60, 100));
  EXPECT_FALSE(p.CheckSize(10, 40));
  EXPECT_TRUE(p.CheckSize(10, kNaN));
  EXPECT_FALSE(p.CheckInputCategory(nullptr));  // no main input
}

// ---- Checks and references ---------------------------------------------------------------

TEST(RealProcessChecks, SelfSupplyAndMissingLocationAreFlagged) {
  TRealEnv env;
  TTestRealProcess& p = env.Add("P");
  // The flags of an untouched process serve as the baseline; without it, a flag set for every
  // process would look like a correct finding below.
  const TCheckFlags plain = p.Check();
  EXPECT_FALSE(HasFlag(plain, TCheckFlag::PointsToItself));
  EXPECT_FALSE(HasFlag(plain, TCheckFlag::MissingLocation));

  p.SetAPSource(12, &p);
  EXPECT_TRUE(HasFlag(p.Check(), TCheckFlag::PointsToItself));

  // A sublocation that left the tree: the location is repaired.
  TQ6Location* site = LocationTree().CreateChildLocation(1195, "Werk");
  ASSERT_NE(site, nullptr);
  p.SetLocation(*site);
  // Extract hands over ownership, and `removed` keeps the location alive to the end of the test.
  // Dropping the result would destroy the object the process was just given, instead of merely
  // taking it out of the tree.
  std::unique_ptr<TQ6HierachicObject> removed = site->Extract();
  const TCheckFlags flags = p.Check();
  EXPECT_TRUE(HasFlag(flags, TCheckFlag::MissingLocation));
  // Check changes the process as well as reporting on it: it flags the missing location and
  // repairs it in the same call, after which the link can be resolved again.
  EXPECT_TRUE(HasFlag(flags, TCheckFlag::Repaired));
  EXPECT_NE(p.LocationLink()->Find(), nullptr);
}

TEST(RealProcessChecks, ReferencesAreFoundAndReplaced) {
  TRealEnv env;
  TProdukt& coal = env.AddProduct(realtest::MakeCarrier("Kohle", 1, 1000));
  TProdukt& smoke = env.AddProduct(realtest::MakeAirEmission("Rauch", 2, 1));
  TProdukt& soot = env.AddProduct(realtest::MakeAirEmission("Ruß", 3, 1));
  TTestRealProcess& mine = env.Add("Mine", &coal);
  TTestRealProcess& other = env.Add("Andere Mine", &coal);
  TTestRealProcess& truck = env.Add("Lkw");
  TTestRealProcess& unused = env.Add("Unbenutzt");
  TTestRealProcess& p = env.Add("P");
  p.SetInputProcess(&other);
  // One process is used in two roles, so that the replacement below has to search different kinds
  // of links and count both.
  p.SetInputTransportSystem(&mine);  // the mine also carries the input
  p.SetAPSource(4, &mine);           // and delivers an auxiliary product
  p.SetAPTransportSystem(4, &truck);
  p.SetEFAir(&smoke, 1);

  EXPECT_TRUE(p.HasLinkTo(&mine));
  EXPECT_TRUE(p.HasLinkTo(&truck));
  EXPECT_TRUE(p.HasLinkTo(&smoke));
  EXPECT_FALSE(p.HasLinkTo(&unused));
  EXPECT_FALSE(p.HasLinkTo(nullptr));

  // The result is the number of links replaced: the input transport and the supplier in slot 4
  // give 2. The main input stays with `other`.
  EXPECT_EQ(p.Change(&mine, &unused), 2);
  EXPECT_EQ(p.GetAPSource(4), &unused);
  EXPECT_EQ(p.GetInputTransportSystem(), &unused);
  EXPECT_FALSE(p.HasLinkTo(&mine));
  EXPECT_EQ(p.Change(&smoke, &soot), 1);
  // The exchange affects the product of the emission line and keeps its factor of 1.
  EXPECT_EQ(p.GetEFAir(&soot), 1);
  EXPECT_EQ(p.Change(&mine, &unused), 0);
}

TEST(RealProcessLines, TreatmentsMaterialsAndLocationsAreSetThroughTheProcess) {
  TRealEnv env;
  TTestRealProcess& steel = env.Add("Stahl");
  TTestRealProcess& truck = env.Add("Lkw");
  TTestRealProcess& landfill = env.Add("Deponie");
  TTestRealProcess& p = env.Add("P");
  TTestRealProcess& other = env.Add("Q");
  const auto changes = [](const std::function<void()>& edit) {
    Q6().RestoreCalcState(TCalcState::ResultsComputed);
    edit();
    return Q6().CalcState() == TCalcState::OutOfDate;
  };

  EXPECT_TRUE(changes([&] { p.AppendMaterial(&steel, &truck); }));
  ASSERT_EQ(p.CountMaterial(), 1);
  EXPECT_EQ(p.GetBMSource(0), &steel);
  EXPECT_EQ(p.GetBMTransportSystem(0), &truck);

  // The built-in residue line is taken by reference from the process itself. The setters below
  // check that a line belongs to the process they are called on, so a line from elsewhere or a
  // copy would not do.
  TResidualLink& ash = p.GetResidualLink(35);
  EXPECT_TRUE(changes([&] { p.SetResidueTreatment(ash, &landfill, &truck); }));
  EXPECT_EQ(ash.GetLinkObject(), &landfill);
  EXPECT_EQ(ash.GetTransportSystem(), &truck);
  EXPECT_TRUE(changes([&] { p.SetResidueLength(ash, 40); }));
  EXPECT_EQ(ash.TransLength(), 40);
  // This creates a user-defined residue line, so that the ownership check is also tried on a line
  // from the list and not just on a built-in one.
  p.SetEFRes(&steel, 2);
  TResidualLink& own = *p.Residuals().GetResidualLink(0);
  EXPECT_TRUE(changes([&] { p.SetResidueTreatment(own, &landfill, nullptr); }));
  EXPECT_EQ(own.GetLinkObject(), &landfill);
  // Another process's line is refused and keeps its treatment.
  EXPECT_THROW(p.SetResidueTreatment(other.GetResidualLink(36), &landfill, nullptr), EQ6InternalError);
  EXPECT_THROW(p.SetResidueLength(other.GetResidualLink(36), 5), EQ6InternalError);
  // The refusal has to come before anything is written, so the foreign line still has no
  // treatment.
  EXPECT_EQ(other.GetResidualLink(36).GetLinkObject(), nullptr);

  // After GetLocation the process has a location link, which the next line makes sure of;
  // otherwise ClearLocation would have nothing to remove and the test would prove nothing.
  p.GetLocation();
  ASSERT_NE(p.LocationLink(), nullptr);
  EXPECT_TRUE(changes([&] { p.ClearLocation(); }));
  EXPECT_EQ(p.LocationLink(), nullptr);
}

}  // namespace
}  // namespace lirvo
