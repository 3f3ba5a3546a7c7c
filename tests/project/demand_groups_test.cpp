/*
 * Checks how a scenario option files the demand on a process into a demand group, and how the
 * entries are then summed, edited, repointed and written to HTML. The doubles carry the class
 * names and tags of process kinds, so the grouping meets them as it would those kinds. The fixture
 * registers them and installs the answer on goods transport, both of which lie outside the test
 * object and are set up again for each test. A test makes products first, then the processes that
 * put them out, then a scenario whose options take the demands.
 */
#include "core/class_registry.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "project/generic_scenario.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "scenario_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lirvo {
namespace {

using scenariotest::MakeScenario;
using scenariotest::TScenarioProject;
using linktest::TTestProcess;

// Stand-ins for the process kinds that have demand groups of their own.

class TFreightDouble : public TTestProcess {
  // With the tag of TGueterVerkehr, the double counts as a freight vehicle wherever the kind is
  // asked by tag. The optional output product lets a test set the kind against the product.
  LIRVO_CLASS_NAME(TGueterVerkehr)
  LIRVO_CLASS_TAG(kTagTGueterVerkehr)
  explicit TFreightDouble(const std::string& name = "Lkw", TLirvoObject* output = nullptr)
      : TTestProcess(name, output) {}
};

/// A freight vehicle of a class of its own (another tag).
class TSpecialFreightDouble : public TFreightDouble {
  // The tag differs from the freight tag and there is no output product, so the goods group
  // expected of this double can only come from its base class.
  LIRVO_CLASS_NAME(TSpecialFreight)
  LIRVO_CLASS_TAG(30001)
  TSpecialFreightDouble() : TFreightDouble("Schwerlast") {}
};

// Has no output product, so only its kind can lead to the person group.
class TPassengerDouble : public TTestProcess {
  LIRVO_CLASS_NAME(TPersonenVerkehr)
  LIRVO_CLASS_TAG(kTagTPersonenVerkehr)
  TPassengerDouble() : TTestProcess("Bus") {}
};

class TResidualDouble : public TTestProcess {
  LIRVO_CLASS_NAME(TResidualHandler)
  LIRVO_CLASS_TAG(kTagTResidualHandler)
  TResidualDouble() : TTestProcess("Deponie") {}
};

class TFlueGasStageDouble : public TTestProcess {
  LIRVO_CLASS_NAME(TFilter)
  LIRVO_CLASS_TAG(kTagTFilter)
  TFlueGasStageDouble() : TTestProcess("Entschwefelung") {}
};

/// Not registered: counted by its own tag.
class TMoneyDouble : public TTestProcess {
  LIRVO_CLASS_NAME(TMoneyService)
  LIRVO_CLASS_TAG(kTagTMoneyService)
  TMoneyDouble() : TTestProcess("Versicherung") {}
};

// One tag covers mixers of goods and of persons, so the tag alone cannot settle the group; the
// installed goods transport answer has to.
class TVehicleMixerDouble : public TTestProcess {
  LIRVO_CLASS_NAME(TVDispatcher)
  LIRVO_CLASS_TAG(kTagTVDispatcher)
  explicit TVehicleMixerDouble(bool goods = true) : TTestProcess(goods ? "Güter-Mix" : "Personen-Mix"), Goods(goods) {}
  // Read by TDoubleGoodsTransport: true leads to gdGoods, false to gdPerson.
  bool Goods;
};

/// The answer the vehicles would give: the test double says what it carries.
class TDoubleGoodsTransport final : public IGoodsTransport {
 public:
  bool CarriesGoods(const TLirvoObject& mixer) const override {
    // The cast to a reference throws std::bad_cast for any other class, so this answer may be
    // asked only about TVehicleMixerDouble objects.
    return dynamic_cast<const TVehicleMixerDouble&>(mixer).Goods;
  }
};

// Gives the product the same name in both languages, so that a test does not depend on the
// language shown. The caller owns the result until it hands it to AddProduct.
template <typename T>
std::unique_ptr<T> MakeProduct(const std::string& name) {
  auto product = std::make_unique<T>();
  product->FinishCreation();
  product->SetDomName(name);
  product->SetEngName(name);
  return product;
}

class DemandGroupTest : public ::testing::Test {
 protected:
  // The project member is already constructed when this body runs. Installing the answer for every
  // test also replaces the null one that a test may have left behind.
  DemandGroupTest() {
    RegisterObjectClass<TFreightDouble>();
    RegisterObjectClass<TSpecialFreightDouble>();
    RegisterObjectClass<TPassengerDouble>();
    RegisterObjectClass<TResidualDouble>();
    RegisterObjectClass<TFlueGasStageDouble>();
    RegisterObjectClass<TVehicleMixerDouble>();
    InstallGoodsTransport(std::make_unique<TDoubleGoodsTransport>());
  }

  // The collection takes ownership and the tests keep the reference. The static_cast is unchecked
  // and relies on AddObject returning the very object it was given.
  template <typename T, typename... Args>
  T& AddProcess(Args&&... args) {
    return static_cast<T&>(project.Net.Processes.AddObject(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  TLirvoObject& AddProduct(std::unique_ptr<TLirvoObject> product) {
    return project.Net.Products.AddObject(std::move(product));
  }

  // Owns the processes and products the demands point to. Scenarios held in a test's local
  // variables are destroyed before it, so their links do not outlive their targets.
  TScenarioProject project;
};

TEST_F(DemandGroupTest, AddDemandFilesTheDemandByProcessKindThenByOutputProduct) {
  TLirvoObject& steel = AddProduct(MakeProduct<TMaterial>("Stahl"));
  TLirvoObject& power = AddProduct(MakeProduct<TImmateriellerET>("Strom"));
  TLirvoObject& dust = AddProduct(MakeProduct<TAirEmission>("Staub"));
  struct TCase {
    TLirvoObject* process;
    std::optional<TLirvoDemand> group;
  };
  // The freight double puts out steel, which alone would mean gdMaterial, as for the Walzwerk. The
  // last two cases have no special kind and either an output no group takes or no output at all,
  // so they expect no group.
  const TCase cases[] = {
      {&AddProcess<TFreightDouble>("Lkw", &steel), TLirvoDemand::gdGoods},  // the kind before the product
      {&AddProcess<TSpecialFreightDouble>(), TLirvoDemand::gdGoods},
      {&AddProcess<TPassengerDouble>(), TLirvoDemand::gdPerson},
      {&AddProcess<TResidualDouble>(), TLirvoDemand::gdResiduals},
      // A flue-gas stage has no output product: its treated flue gas is
      // asked for among the treatments.
      {&AddProcess<TFlueGasStageDouble>(), TLirvoDemand::gdResiduals},
      {&AddProcess<TMoneyDouble>(), TLirvoDemand::gdMoney},
      {&AddProcess<TVehicleMixerDouble>(true), TLirvoDemand::gdGoods},
      {&AddProcess<TVehicleMixerDouble>(false), TLirvoDemand::gdPerson},
      {&project.Net.AddProcess("Walzwerk", &steel), TLirvoDemand::gdMaterial},
      {&project.Net.AddProcess("Kraftwerk", &power), TLirvoDemand::gdEnergy},
      {&project.Net.AddProcess("Filter", &dust), std::nullopt},
      {&project.Net.AddProcess("Ohne Produkt"), std::nullopt},
  };
  auto scenario = MakeScenario("Gruppen", 1);
  TLirvoScenarioOption& option = *scenario->GenericOption(1);
  int expectedEntries = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.process->GetName());
    EXPECT_EQ(DemandGroupOf(*c.process), c.group);
    if (!c.group) {
      // Refused, naming the process, rather than left out of the balance.
      try {
        option.AddDemand(c.process, 2.5);
        // Reached only if AddDemand does not throw. ADD_FAILURE records the failure and carries
        // on, so the remaining cases still run.
        ADD_FAILURE() << "a demand no group fits was taken";
      } catch (const EQ6Error& e) {
        EXPECT_EQ(std::string(e.what()), "Q6: " + c.process->GetName() + " kann (hier) nicht eingefügt werden.");
      }
      continue;
    }
    EXPECT_EQ(option.AddDemand(c.process, 2.5), c.group);
    ++expectedEntries;
    // A new demand goes to the end of its group. The freight double, the special one and the goods
    // mixer share gdGoods, so their entries are expected at 0, 1 and 2.
    const int last = option.GetCountDemands(*c.group) - 1;
    EXPECT_EQ(option.GetDemandInput(*c.group, last)->GetLinkObject(), c.process);
    EXPECT_EQ(option.GetDemand(*c.group, last), 2.5);
  }
  // The sum over the groups shows that each accepted demand was filed once and that the refused
  // ones left no entry: 10 of the 12 cases count.
  int entries = 0;
  for (TLirvoDemand group : kAllDemandGroups) entries += option.GetCountDemands(group);
  EXPECT_EQ(entries, expectedEntries);
}

TEST_F(DemandGroupTest, AVehicleMixerNeedsTheGoodsTransportAnswer) {
  TLirvoObject& mixer = AddProcess<TVehicleMixerDouble>(true);
  // Takes away the fixture's answer. Without it the mixer's group cannot be told, and an error is
  // expected rather than a default group.
  InstallGoodsTransport(nullptr);
  EXPECT_THROW(DemandGroupOf(mixer), EQ6InternalError);
}

TEST_F(DemandGroupTest, DemandsOfZeroOrOnNoProcessAreIgnoredAndRepeatedOnesAdd) {
  TLirvoObject& steel = AddProduct(MakeProduct<TMaterial>("Stahl"));
  TTestProcess& mill = project.Net.AddProcess("Walzwerk", &steel);
  // The scenario goes into the project's collection here, because the test watches that
  // collection's modified flag.
  TScenario& scenario = static_cast<TScenario&>(project.Scenarios.AddObject(MakeScenario("Summe", 1)));
  auto& option = static_cast<TLirvoScenarioOption&>(*scenario.GetOption(1));
  // Set after the setup, which may itself touch the flag and the calculation state. From here on a
  // change in either comes from AddDemand alone.
  project.Scenarios.SetModified(false);
  Q6().ReachCalcState(TCalcState::ResultsComputed);

  EXPECT_EQ(option.AddDemand(&mill, 0), std::nullopt);
  EXPECT_EQ(option.AddDemand(nullptr, 4), std::nullopt);
  EXPECT_EQ(option.GetCountDemands(TLirvoDemand::gdMaterial), 0);
  EXPECT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);

  // Both entries stay, 4 and -1.5, rather than being merged; only the sums give 2.5. A negative
  // demand counts as a demand, unlike zero.
  option.AddDemand(&mill, 4);
  option.AddDemand(&mill, -1.5);
  EXPECT_EQ(option.GetCountDemands(TLirvoDemand::gdMaterial), 2);
  EXPECT_EQ(option.NachfrageBei(&mill), 2.5);
  EXPECT_EQ(option.GetSum(TLirvoDemand::gdMaterial), 2.5);
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  EXPECT_TRUE(project.Scenarios.Modified());
}

TEST_F(DemandGroupTest, EntriesAreEditedByIndexAndOutOfRangeIsIgnored) {
  TLirvoObject& power = AddProduct(MakeProduct<TImmateriellerET>("Strom"));
  TTestProcess& plant = project.Net.AddProcess("Kraftwerk", &power);
  auto scenario = MakeScenario("Bearbeiten", 1);
  TLirvoScenarioOption& option = *scenario->GenericOption(1);
  const TLirvoDemand energy = TLirvoDemand::gdEnergy;
  option.AddDemand(&plant, 1);
  option.AddDemand(&plant, 2);

  // The entries go from 1, 2 to 1, 7; index 5 does not exist and changes nothing. Deleting index 0
  // moves the 7 down to index 0, and index -1 is ignored.
  option.SetDemand(energy, 1, 7);
  option.SetDemand(energy, 5, 9);
  option.DeleteDemand(energy, 0);
  option.DeleteDemand(energy, -1);
  ASSERT_EQ(option.GetCountDemands(energy), 1);
  EXPECT_EQ(option.GetDemand(energy, 0), 7);
  // Reads past the end give 0, a placeholder name with the index in it, or null, and do not throw.
  EXPECT_EQ(option.GetDemand(energy, 3), 0);
  EXPECT_EQ(option.GetDemandName(energy, 0), "Kraftwerk");
  EXPECT_EQ(option.GetDemandName(energy, 5), "Unknown link 5");
  EXPECT_EQ(option.GetDemandInput(energy, 1), nullptr);

  auto inserted = std::make_unique<TIOLink>();
  inserted->SetLinkObject(&plant);
  inserted->SetValue(3);
  // The option takes over the link. Inserted at index 0, the 3 comes before the 7.
  option.InsertDemand(energy, 0, std::move(inserted));
  EXPECT_EQ(option.GetDemand(energy, 0), 3);
  option.DeleteDemands();
  for (TLirvoDemand group : kAllDemandGroups) EXPECT_EQ(option.GetCountDemands(group), 0);
}

TEST_F(DemandGroupTest, ChangeRepointsEntriesAndHasLinkToFindsThem) {
  TLirvoObject& steel = AddProduct(MakeProduct<TMaterial>("Stahl"));
  TTestProcess& oldMill = project.Net.AddProcess("Alt", &steel);
  TTestProcess& newMill = project.Net.AddProcess("Neu", &steel);
  TTestProcess& other = project.Net.AddProcess("Andere", &steel);
  auto scenario = MakeScenario("Ersetzen", 2);
  scenario->GenericOption(1)->AddDemand(&oldMill, 1);
  scenario->GenericOption(2)->AddDemand(&oldMill, 2);
  scenario->GenericOption(2)->AddDemand(&other, 3);

  EXPECT_TRUE(scenario->HasLinkTo(&oldMill));
  EXPECT_FALSE(scenario->HasLinkTo(&newMill));
  // Must run before the next call: no entry points to newMill yet, so nothing is replaced and the
  // result is 0.
  EXPECT_EQ(scenario->Change(&newMill, &other), 0);
  // The result counts the entries repointed over all options, one in each of the two here. The
  // entry for the other process keeps its 3.
  EXPECT_EQ(scenario->Change(&oldMill, &newMill), 2);
  EXPECT_FALSE(scenario->HasLinkTo(&oldMill));
  EXPECT_EQ(scenario->GenericOption(2)->NachfrageBei(&newMill), 2);
  EXPECT_EQ(scenario->GenericOption(2)->NachfrageBei(&other), 3);
}

TEST_F(DemandGroupTest, HeadersAndUnitsExistForTheSixGroupsOnly) {
  EXPECT_EQ(DemandHeader(TLirvoDemand::gdEnergy), "Energienachfrage");
  EXPECT_EQ(DemandHeader(TLirvoDemand::gdMoney), "Monetäre Nachfrage");
  // Compares addresses, so the very same unit object is required, not an equal one. The cast
  // brings both sides to the same base type.
  EXPECT_EQ(&DemandUnit(TLirvoDemand::gdPerson), &static_cast<const TSimpleUnit&>(UnitPersonTransport()));
  EXPECT_EQ(&DemandUnit(TLirvoDemand::gdResiduals), &static_cast<const TSimpleUnit&>(UnitMass()));
  // A value outside the groups has to throw in each lookup instead of reading past a table.
  const auto bad = static_cast<TLirvoDemand>(6);
  EXPECT_THROW(DemandHeader(bad), EQ6InternalError);
  EXPECT_THROW(DemandUnit(bad), EQ6InternalError);
  auto scenario = MakeScenario("Falsch", 1);
  EXPECT_THROW(scenario->GenericOption(1)->GetCountDemands(bad), EQ6InternalError);
}

TEST_F(DemandGroupTest, ReportsEscapeHostileNamesAndSkipGroupsThatSumToZero) {
  TLirvoObject& power = AddProduct(MakeProduct<TImmateriellerET>("Strom"));
  TLirvoObject& steel = AddProduct(MakeProduct<TMaterial>("Stahl"));
  TTestProcess& hostile = project.Net.AddProcess("<script>alert(1)</script> & \"Co\"", &power);
  TTestProcess& mill = project.Net.AddProcess("Walzwerk", &steel);
  auto scenario = MakeScenario("Bericht", 1);
  TLirvoScenarioOption& option = *scenario->GenericOption(1);
  option.AddDemand(&hostile, 5);
  option.AddDemand(&mill, 2);
  // Brings the material group to 2 - 2 = 0. It still holds two entries, yet neither its header nor
  // the mill's name may appear in the report.
  option.AddDemand(&mill, -2);

  // The name is written with and without a link, and has to be escaped both ways.
  for (bool showLinks : {false, true}) {
    TQ6HtmlMemoryWriter writer;
    option.EnumDemands(writer, showLinks, false);
    const std::string html = writer.GetText();
    SCOPED_TRACE(html);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;Co&quot;"), std::string::npos);
    EXPECT_NE(html.find("Energienachfrage"), std::string::npos);
    EXPECT_NE(html.find("Summe"), std::string::npos);
    EXPECT_EQ(html.find("Stoffnachfrage"), std::string::npos);
    EXPECT_EQ(html.find("Walzwerk"), std::string::npos);
  }
}

// The scenario's page: its own page once, then each option under its numbered
// headline with the English name of a German scenario and its demand groups.
TEST_F(DemandGroupTest, ScenarioPageShowsEachOptionWithItsHeadlineAndDemands) {
  TLirvoObject& steel = AddProduct(MakeProduct<TMaterial>("Stahl"));
  TLirvoObject& mill = project.Net.AddProcess("Walz <werk> & \"Co\"", &steel);
  // The two escapes are the UTF-8 bytes of ä; the second ends at the r, which is no hex digit.
  auto scenario = MakeScenario("W\xC3\xA4rme <&\">", 2);
  TLirvoScenarioOption& first = *scenario->GenericOption(1);
  first.SetDomName("Gas <&>");
  first.SetEngName("Gas <&> (en)");
  first.AddDemand(&mill, 2.5);
  TScenarioOption& second = *scenario->GetOption(2);
  // With both names empty, the headline is expected to stop after the number, without the colon.
  second.SetDomName("");
  second.SetEngName("");

  auto page = [&](int flags) {
    TQ6HtmlMemoryWriter writer;
    scenario->EnumProperties(true, writer, false, false, false, flags);
    return writer.GetText();
  };
  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  const std::string html = page(0);
  SCOPED_TRACE(html);
  EXPECT_NE(html.find("<B>Definition der Szenariooptionen</B><BR>"), std::string::npos);
  EXPECT_NE(html.find("<H3>1. Option : Gas &lt;&amp;&gt; (en)</H3><BR>\r\nGas &lt;&amp;&gt; (en)<BR>"),
            std::string::npos);
  EXPECT_NE(html.find("<H3>2. Option</H3><BR>"), std::string::npos);
  EXPECT_NE(html.find("Walz &lt;werk&gt; &amp; &quot;Co&quot;"), std::string::npos);
  EXPECT_EQ(html.find("<werk>"), std::string::npos);
  // This string comes from the scenario's name and the next one from the option's; neither
  // contains the other, so both are searched for.
  EXPECT_EQ(html.find("<&\">"), std::string::npos);
  EXPECT_EQ(html.find("<&>"), std::string::npos);
  EXPECT_EQ(count(html, "Metadaten"), 1);  // options never show their metadata
  EXPECT_EQ(count(html, "Summe"), 1);      // only the first option has a demand

  EXPECT_EQ(page(property_flags::kNoNameHeadline).find(". Option"), std::string::npos);
  scenario->SetLocale(1033);
  // Finds only the separate line with the English name: in the headline </H3> stands between the
  // name and <BR>.
  EXPECT_EQ(page(0).find("Gas &lt;&amp;&gt; (en)<BR>"), std::string::npos);
}

}  // namespace
}  // namespace lirvo
