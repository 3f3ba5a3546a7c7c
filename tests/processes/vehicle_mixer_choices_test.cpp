// What vehicles and mixers ask of the user and tell their editors: a
// vehicle's three fuel suppliers chosen in turn, its joined input names, its
// liquid fuels and its size unit "Fahrzeug"; a mixer's new and edited inputs
// and the output choice of each mixer kind.
#include "processes/vehicle.h"

#include "core/context.h"
#include "core/html_writer.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/transport.h"
#include "refdata/energy_carriers.h"
#include "mixer_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using mixertest::TMixerEnv;
using modeltest::Headless;

// Registers the vehicle and transport classes on top of what the base environment sets up, so that
// the test bodies need not do it.
class TChoiceEnv : public TMixerEnv {
 public:
  TChoiceEnv() {
    RegisterVehicleClasses();
    RegisterTransportClasses();
  }
};

struct VehicleChoicesTest : ::testing::Test {
  // Headless() outlives a single test, so answers, recorded questions and texts left by an earlier
  // one are cleared first. The env needs no such step: GoogleTest makes a new fixture object for
  // each test.
  void SetUp() override { Headless().Clear(); }
  TChoiceEnv env;
};

TEST_F(VehicleChoicesTest, AVehicleIsSizedAndCostedPerVehicle) {
  auto& car = env.Make<TPersonenVerkehr>("Pkw");
  car.SetInvest(0, 30000);
  EXPECT_EQ(&car.ScalingUnit(), &UnitVehicle());
  EXPECT_EQ(car.ScalingUnit().Name(), "Fahrzeug");
  TQ6HtmlMemoryWriter writer;
  {
    TQ6HtmlTable table(writer);
    car.EnumCostDetails(table);
  }
  const std::string html = writer.GetText();
  // The currency sign is written as an entity: the unit cell ends with the size unit.
  EXPECT_NE(html.find("/Fahrzeug</td>"), std::string::npos) << html;
  // The search above would also pass if both units stood on the page; this one rules out that a
  // cost is still given per unit of power.
  EXPECT_EQ(html.find("/" + UnitPowerForCosts().Name() + "</td>"), std::string::npos) << html;
}

TEST_F(VehicleChoicesTest, InputNamesJoinEveryFuelAndSupplier) {
  auto& diesel = env.Make<TFBrennstoff>("Diesel");
  auto& gas = env.Make<TGas>("Erdgas");
  auto& refinery = env.Supplier("Raffinerie", &diesel);
  auto& grid = env.Supplier("Gasnetz", &gas);
  auto& truck = env.Make<TGueterVerkehr>("Lkw");
  truck.SetFuel(1, &diesel);
  EXPECT_EQ(truck.InputProductName(), "Diesel");
  EXPECT_EQ(truck.InputProcessName(), "");
  truck.SetFuelSource(1, &refinery);
  // An empty slot between two filled ones must not leave a separator of its own: the result is
  // "Diesel/Erdgas", not "Diesel//Erdgas".
  truck.SetFuel(3, &gas);  // slot 2 stays empty
  truck.SetFuelSource(3, &grid);
  EXPECT_EQ(truck.InputProductName(), "Diesel/Erdgas");
  EXPECT_EQ(truck.InputProcessName(), "Raffinerie/Gasnetz");
  const TRealProzess& asReal = truck;  // the editor asks through the real process
  EXPECT_EQ(asReal.InputProductName(), "Diesel/Erdgas");
}

TEST_F(VehicleChoicesTest, LiquidFuelsAreToldBySlot) {
  auto& diesel = env.Make<TFBrennstoff>("Diesel");
  diesel.SetIsLiquid(true);
  auto& coal = env.Make<TFBrennstoff>("Kohle");
  auto& gas = env.Make<TGas>("Erdgas");
  auto& bus = env.Make<TPersonenVerkehr>("Bus");
  bus.SetFuel(1, &coal);
  bus.SetFuel(2, &gas);
  EXPECT_FALSE(bus.HasLiquidFuel());
  // The only liquid fuel sits in the last slot, so HasLiquidFuel has to look at all three. The
  // coal is of the same class as the diesel but was not marked liquid, so the class alone does not
  // decide.
  bus.SetFuel(3, &diesel);
  EXPECT_TRUE(bus.HasLiquidFuel());
  EXPECT_FALSE(bus.IsLiquidFuel(1));
  EXPECT_FALSE(bus.IsLiquidFuel(2));
  EXPECT_TRUE(bus.IsLiquidFuel(3));
}

TEST_F(VehicleChoicesTest, SelectInputAsksForEachOfTheThreeFuels) {
  auto& diesel = env.Make<TFBrennstoff>("Diesel");
  auto& gas = env.Make<TGas>("Erdgas");
  auto& refinery = env.Supplier("Raffinerie", &diesel);
  auto& grid = env.Supplier("Gasnetz", &gas);
  auto& ship = env.Supplier("Schiff");
  auto& truck = env.Make<TGueterVerkehr>("Lkw");
  truck.SetFuel(1, &diesel);
  // The answers are used up in order, one per fuel slot, and hold the result, the supplier, the
  // product and the transport. The cancel in the middle shows that slot 3 is still asked for after
  // slot 2 was declined.
  Headless().ScriptProcessChoices({{TChoiceResult::OK, &refinery, &diesel, &ship},
                                   {TChoiceResult::Cancel},
                                   {TChoiceResult::OK, &grid, nullptr, nullptr}});
  truck.SelectInput();
  ASSERT_EQ(Headless().Texts().size(), 1u);
  EXPECT_EQ(Headless().Texts()[0], "Anzahl der einzutragenden Inputprozesse = 3");
  // These are the questions as they were put, with their preset values, not the answers given to
  // them.
  const std::vector<TProcessChoice>& asked = Headless().ProcessChoices();
  ASSERT_EQ(asked.size(), 3u);
  // Slot 1 is preset with the first supplier of its fuel.
  EXPECT_EQ(asked[0].Process, &refinery);
  EXPECT_EQ(asked[0].Product, &diesel);
  for (const TProcessChoice& choice : asked) {
    EXPECT_EQ(choice.Kind, TSupplierKind::Energy);
    EXPECT_TRUE(choice.WithProduct);
    EXPECT_TRUE(choice.WithTransport);
  }
  EXPECT_EQ(truck.GetInputProcess(), &refinery);
  EXPECT_EQ(truck.GetInputTransportSystem(), &ship);
  EXPECT_EQ(truck.GetFuel(2), nullptr);  // cancelled
  EXPECT_EQ(truck.GetFuelSource(3), &grid);
  EXPECT_EQ(truck.GetFuel(3), &gas);  // no product chosen: the supplier's output
  // Slots 1 and 3 are filled and slot 2 is empty: the count is of fuels, not of the highest slot
  // in use.
  EXPECT_EQ(truck.FuelCount(), 2);
}

// ---- Mixers -----------------------------------------------------------------------------------

struct MixerChoicesTest : ::testing::Test {
  void SetUp() override { Headless().Clear(); }
  TChoiceEnv env;
};

TEST_F(MixerChoicesTest, NewInputsAreAskedForByKind) {
  auto& power = env.Make<TImmateriellerET>("Strom");
  auto& plant = env.Supplier("Kraftwerk", &power);
  auto& energy = env.Make<TEDispatcher>("Strommix");
  auto& material = env.Make<TPDispatcher>("Stahlmix");
  auto& vehicles = env.Make<TVDispatcher>("Flotte");
  auto& fuels = env.Make<TFuelMixer>("Kohlemischung");
  struct TCase {
    TDispatcher* mixer;
    TSupplierKind kind;
    bool answered;  // without an output product only the fuel and vehicle mixers take it
  };
  // None of the mixers has an output product yet. The energy and material mixers therefore turn
  // the chosen plant down with a text, while the vehicle and fuel mixers return it.
  const TCase cases[] = {{&energy, TSupplierKind::Energy, false},
                         {&material, TSupplierKind::Material, false},
                         {&vehicles, TSupplierKind::Goods, true},
                         {&fuels, TSupplierKind::Fuel, true}};
  for (const TCase& c : cases) {
    // Without this, the questions and texts of the previous case would be counted in this one.
    Headless().Clear();
    Headless().ScriptProcessChoices({{TChoiceResult::OK, &plant}});
    EXPECT_EQ(c.mixer->SelectNewInput(), c.answered ? &plant : nullptr) << c.mixer->GetName();
    // The question is recorded once even for the mixers that end up returning null.
    ASSERT_EQ(Headless().ProcessChoices().size(), 1u);
    EXPECT_EQ(Headless().ProcessChoices()[0].Kind, c.kind) << c.mixer->GetName();
    EXPECT_EQ(Headless().Texts().empty(), c.answered) << c.mixer->GetName();
    if (!c.answered) {
      EXPECT_EQ(Headless().Texts()[0], "Bitte zunächst ein Erzeugnis wählen");
    }
  }
  // With a product set, the same mixer accepts the same plant. The cancel that follows also gives
  // null but leaves no text, so a caller cannot take null alone as a sign that the user was told
  // something.
  energy.SetErzeugnis(&power);
  Headless().Clear();
  Headless().ScriptProcessChoices({{TChoiceResult::OK, &plant}, {TChoiceResult::Cancel}});
  EXPECT_EQ(energy.SelectNewInput(), &plant);
  EXPECT_EQ(energy.SelectNewInput(), nullptr);
  EXPECT_TRUE(Headless().Texts().empty());
}

TEST_F(MixerChoicesTest, EditingAnInputChangesSupplierAndTransport) {
  auto& power = env.Make<TImmateriellerET>("Strom");
  auto& a = env.Supplier("A", &power);
  auto& b = env.Supplier("B", &power);
  auto& ship = env.Supplier("Schiff");
  auto& mix = env.Make<TEDispatcher>("Mix");
  mix.AddEingang(&a, nullptr, 1);
  // The cancel must leave supplier A in place; the second answer then replaces the supplier and
  // sets a transport where there was none.
  Headless().ScriptProcessChoices({{TChoiceResult::Cancel}, {TChoiceResult::OK, &b, nullptr, &ship}});
  mix.EditEingang(0);
  EXPECT_EQ(mix.GetNthInputProcess(0), &a);
  mix.EditEingang(0);
  EXPECT_EQ(mix.GetNthInputProcess(0), &b);
  EXPECT_EQ(mix.GetTransportSystem(0), &ship);
  ASSERT_EQ(Headless().ProcessChoices().size(), 2u);
  // The first question is preset with the input's supplier at that time, A.
  EXPECT_EQ(Headless().ProcessChoices()[0].Process, &a);
  EXPECT_TRUE(Headless().ProcessChoices()[0].WithTransport);
  mix.EditEingang(5);  // an absent input asks nothing
  EXPECT_EQ(Headless().ProcessChoices().size(), 2u);
}

TEST_F(MixerChoicesTest, AVehicleMixerEditsOnlyTheSupplierOfItsKind) {
  auto& car = env.Make<TPersonenVerkehr>("Pkw");
  auto& bus = env.Make<TPersonenVerkehr>("Bus");
  auto& ship = env.Supplier("Schiff");
  auto& fleet = env.Make<TVDispatcher>("Flotte");
  fleet.AddEingang(&car, nullptr, 1);
  // The answer offers a ship as well, to show that a vehicle mixer takes over the new supplier and
  // ignores the transport.
  Headless().ScriptProcessChoices({{TChoiceResult::OK, &bus, nullptr, &ship}});
  fleet.EditEingang(0);
  EXPECT_EQ(fleet.GetNthInputProcess(0), &bus);
  EXPECT_EQ(fleet.GetTransportSystem(0), nullptr);
  ASSERT_EQ(Headless().ProcessChoices().size(), 1u);
  // The kind follows the vehicle being edited: a passenger vehicle asks for Person, whereas the
  // empty fleet in NewInputsAreAskedForByKind asks for Goods.
  EXPECT_EQ(Headless().ProcessChoices()[0].Kind, TSupplierKind::Person);
  EXPECT_EQ(Headless().ProcessChoices()[0].Process, &car);
}

TEST_F(MixerChoicesTest, EachKindFillsItsOutputChoice) {
  auto& power = env.Make<TImmateriellerET>("Strom");
  auto& coal = env.Make<TFBrennstoff>("Kohle");
  auto& steel = env.Make<TMaterial>("Stahl");
  auto& energy = env.Make<TEDispatcher>("Strommix");
  energy.SetErzeugnis(&power);
  TMixerOutputList list = energy.FillOutputList();
  EXPECT_TRUE(list.Enabled);
  EXPECT_EQ(list.Selected, &power);
  ASSERT_EQ(list.Products.size(), 2u);  // the energy carriers, not the steel
  // Each carrier is searched for, so the test does not depend on the order of the list.
  EXPECT_NE(std::find(list.Products.begin(), list.Products.end(), &power), list.Products.end());
  EXPECT_NE(std::find(list.Products.begin(), list.Products.end(), &coal), list.Products.end());

  auto& material = env.Make<TPDispatcher>("Stahlmix");
  list = material.FillOutputList();
  EXPECT_EQ(list.Products, (std::vector<TLirvoObject*>{&steel}));
  // No output was set on this mixer, so nothing is preselected although a product is on offer.
  EXPECT_EQ(list.Selected, nullptr);

  auto& fuels = env.Make<TFuelMixer>("Kohlemischung");
  fuels.SetErzeugnis(&coal);
  list = fuels.FillOutputList();
  // A fuel mixer offers no choice here: the list is disabled and empty, and the name of the
  // product already set is shown as the fixed entry.
  EXPECT_FALSE(list.Enabled);
  EXPECT_TRUE(list.Products.empty());
  EXPECT_EQ(list.FixedEntry, "Kohle");

  auto& fleet = env.Make<TVDispatcher>("Flotte");
  list = fleet.FillOutputList();
  EXPECT_FALSE(list.Enabled);
  // The fleet has neither inputs nor an output product, and its fixed entry names the goods
  // transport service, in line with the Goods kind an empty fleet asks for.
  EXPECT_EQ(list.FixedEntry, "Gütertransport-Dienstleistung");
}

}  // namespace
}  // namespace lirvo
