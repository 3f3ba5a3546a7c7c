// Every place that counts a process's main input counts what its push sends:
// the cost page and the cost record behind the balance's costs, the demand a
// supplier and the input's transport see from the process (the turnover
// window's figures), and the balance itself. Worked on the bundled project,
// each kind with the bundled diesel freight train carrying its input 100 km.
#include "core/context.h"
#include "core/html_writer.h"
#include "processes/cost_record.h"
#include "processes/energy_conversion.h"
#include "processes/process_factory.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
#include "html_table_rows.h"
#include "project/balance.h"
#include "project/generic_scenario.h"
#include "project/scenario.h"
#include "project_test_support.h"
#include "refdata/products.h"
#include "refdata/solid_liquid_fuels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace lirvo {
namespace {

using projtest::Named;

constexpr auto P = TCollectionSlot::Products;
constexpr auto R = TCollectionSlot::Processes;

double SpecWeight(const TLirvoObject* product) {
  const auto* p = dynamic_cast<const TProdukt*>(product);
  return p ? p->GetSpecWeight() : 0;
}

class MainInputReaders : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject()); }

  /// A balance of option 1 of the first generic scenario with `amount` of
  /// `process` as its only demand, results step included.
  static void Balance(TProzess& process, double amount) {
    TLirvoCollection& scenarios = *CurrentProject().Collection(TCollectionSlot::Scenarios);
    TLirvoScenario* scenario = nullptr;
    for (int s = 0; !scenario && s < scenarios.Count(); ++s)
      scenario = dynamic_cast<TLirvoScenario*>(scenarios.GetObject(s));
    auto* option = scenario ? dynamic_cast<TLirvoScenarioOption*>(scenario->GetOption(1)) : nullptr;
    ASSERT_NE(option, nullptr);
    option->DeleteDemands();
    ASSERT_TRUE(option->AddDemand(&process, amount).has_value());
    MakeScenarioCurrent(scenarios, *scenario);
    ASSERT_TRUE(CalcBalance()) << LastBalanceReport();
  }

  projtest::TProjectEnv FEnv;
};

// The hand case: the bundled steel works (hard coal from the bundled mine,
// 0.65 kg of coal per kg of steel) with its coal carried 100 km by the diesel
// freight train. 600 t/h × 8 000 h × 0.65 = 3.12E6 t of coal a year, × 100 km
// = 3.12E8 t km at 0.00806182 €/t km = 2.5153E6 €/a; over 4.8E9 kg of steel
// 0.000524 €/kg, so the steel's product cost goes 0.33202 → 0.33255 €/kg.
// One t of steel asks 650 kg of coal, 65 t km of the train; the slag takes
// its share by mass, so a balance of 1 t books 781.25 kg on the works, and
// the push sends the mine 781.25 × 0.65 kg / 37 246.67 kg/TJ = 0.0136338 TJ,
// carried as 507.8 kg: 50.78 t km.
TEST_F(MainInputReaders, ASteelWorksPaysAndAsksTheTrainForItsCoalsMass) {
  auto& steel = Named<TPUmwandlung>(R, "Integrated steel works");
  auto& train = Named<TProzess>(R, "Diesel freight train");
  ASSERT_TRUE(steel.UsesEnergy());
  const double before = steel.GetErzeugnisKosten();
  EXPECT_NEAR(before, 0.33202, 5e-6);
  steel.SetInputTransportSystem(&train);
  steel.SetInputTransportLength(100);
  EXPECT_NEAR(train.GetErzeugnisKosten(), 0.00806182, 5e-9);

  const std::unique_ptr<TCost> cost = steel.GetCostData(steel.Benutzung(), steel.ScalingValue());
  EXPECT_NEAR(cost->YearlyTurnover(), 4.8e9, 1);
  const double yearly = 3.12e8 * 0.00806182;  // 2.51529E6 €/a
  EXPECT_NEAR(cost->VarTransport() * cost->YearlyTurnover(), yearly, 1e-6 * yearly);
  EXPECT_NEAR(cost->VarTransport(), 0.000524, 5e-7);
  TQ6HtmlMemoryWriter writer;
  steel.EnumProperties(true, writer, false, false, false, property_flags::kLinksCollapsed);
  const auto rows = test::Rows(writer.GetText());
  ASSERT_TRUE(rows.count("Transportkosten")) << writer.GetText();
  EXPECT_NEAR(test::CellNumber(rows.at("Transportkosten").at(1)), yearly, 1e-5 * yearly);
  EXPECT_NEAR(steel.GetErzeugnisKosten(), 0.33255, 5e-6);

  ASSERT_NO_FATAL_FAILURE(Balance(steel, 1000));
  EXPECT_NEAR(steel.GetUmsatz(1), 781.25, 1e-6);
  EXPECT_NEAR(steel.NachfrageBei(&train, 1), 50.78125, 1e-6);
  EXPECT_NEAR(steel.NachfrageBei(steel.GetInputProcess(), 1), 781.25 * 0.65 / 37246.67, 1e-8);
  EXPECT_NEAR(steel.MainInputMassPerOutput(), 0.65, 1e-9);
}

// One table over the kinds that push a main input, each carried 100 km by
// the train. For each, the input per unit of output is worked by hand from
// the process's own data (η, recovery, energy factor, loss); a balance of
// 10 units then checks that the supplier and the train see what the push
// sends (u × input, u × input × kg per unit × 0.1 t km), and the cost record
// carries that input at the train's cost.
struct TKindCase {
  const char* Kind;
  std::function<TRealProzess&()> Make;
  /// Input per unit of output by hand, in the supplier's unit.
  std::function<double(TRealProzess&)> Hand;
};

TEST_F(MainInputReaders, EveryReaderCountsTheMainInputThePushSends) {
  const TKindCase cases[] = {
      {"energy conversion",
       [] () -> TRealProzess& { return Named<TRealProzess>(R, "Hard coal power plant"); },
       [](TRealProzess& p) { return 1 / p.GetNetEta(); }},
      {"recovering energy conversion",
       []() -> TRealProzess& {
         // Limestone recovered into hard coal at η 0.8: the input is the
         // coal's mass, 37 246.67 kg/TJ / 0.8 = 46 558.3 kg per TJ.
         auto& coal = Named<TBrennstoff>(P, "Hard coal");
         auto& plant = projtest::NewProcess<TEUmwandlung>(static_cast<int>(TNewProcessKind::EUmwandlung), "Recovery");
         plant.SetErzeugnis(&coal);
         plant.SetInputProcess(&Named<TProzess>(R, "Limestone quarry"));
         plant.SetVerwertung(true);
         plant.SetEta(0.8);
         plant.SetLeistung(100);
         plant.SetBenutzung(5000);
         plant.Update();
         return plant;
       },
       [](TRealProzess&) { return 37246.67 / 0.8; }},
      {"product conversion on a material",
       [] () -> TRealProzess& { return Named<TRealProzess>(R, "Cement works"); },
       [](TRealProzess& p) { return 1 / dynamic_cast<TUmwandlung&>(p).Eta(); }},
      {"product conversion on an energy carrier",
       [] () -> TRealProzess& { return Named<TRealProzess>(R, "Integrated steel works"); },
       // 0.65 kg of coal per kg of steel, over 37 246.67 kg/TJ.
       [](TRealProzess&) { return 0.65 / 37246.67; }},
      {"transport with a loss",
       [] () -> TRealProzess& { return Named<TRealProzess>(R, "Power grid"); },
       // 5 % lost on the way: 1.05 per unit delivered.
       [](TRealProzess&) { return 1.05; }},
      {"pipeline",
       [] () -> TRealProzess& { return Named<TRealProzess>(R, "Natural gas pipeline"); },
       [](TRealProzess&) { return 1.001; }},
  };
  auto& train = Named<TProzess>(R, "Diesel freight train");
  for (const TKindCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    TRealProzess& p = c.Make();
    p.SetInputTransportSystem(&train);
    p.SetInputTransportLength(100);
    TProzess* input = p.GetInputProcess();
    ASSERT_NE(input, nullptr);
    const double hand = c.Hand(p);
    const double kg = SpecWeight(p.InputLink()->GetProduct());
    const double tkmPerUnit = hand * kg * 0.1;

    const std::unique_ptr<TCost> cost = p.GetCostData(p.Benutzung(), p.ScalingValue());
    const double trainCost = train.GetErzeugnisKosten();
    // Where the train's own chain leads back to the process its cost is
    // undefined (a circle); the others pay the carried mass at its cost.
    if (!std::isnan(trainCost)) {
      EXPECT_NEAR(cost->VarTransport(), tkmPerUnit * trainCost, 1e-6 * tkmPerUnit * trainCost + 1e-15);
    }
    ASSERT_NO_FATAL_FAILURE(Balance(p, 10));
    const double u = p.GetUmsatz(1);
    ASSERT_GT(u, 0);
    EXPECT_NEAR(p.NachfrageBei(input, 1), u * hand, 1e-6 * u * hand);
    EXPECT_NEAR(p.NachfrageBei(&train, 1), u * tkmPerUnit, 1e-6 * u * tkmPerUnit + 1e-15);
  }
}

// A vehicle pays the carriage of its fuel that its push books. The bundled
// diesel car runs 4 000, 5 000 and 3 000 km a year at 2.4, 1.8 and 2.2 MJ/km:
// 25 200 MJ, 2.1 MJ per vehicle km, all of it diesel (fuel 1). Carried
// 100 km by the diesel freight train: 0.0252 TJ × kg/TJ of diesel × 0.1 t km
// per kg a year at the train's 0.00806182 €/t km; the car's cost per person
// km rises by that over 12 000 km and its 1.5 persons. Without the carriage
// in the cost record the transport cost stays 0.
TEST_F(MainInputReaders, AVehiclePaysTheCarriageOfItsFuel) {
  auto& car = Named<TVerkehrsmittel>(R, "Diesel passenger car");
  auto& train = Named<TProzess>(R, "Diesel freight train");
  const double kgPerTJ = SpecWeight(car.GetFuel(1));
  ASSERT_GT(kgPerTJ, 20000);
  const double before = car.GetErzeugnisKosten();
  car.SetFuelTransport(1, &train);
  car.SetFuelTransportLength(1, 100);
  const double trainCost = train.GetErzeugnisKosten();
  EXPECT_NEAR(trainCost, 0.00806182, 5e-9);
  const double yearly = 0.0252 * kgPerTJ * 0.1 * trainCost;  // about 0.474 €/a

  const std::unique_ptr<TCost> cost = car.GetCostData(car.Benutzung(), car.ScalingValue());
  EXPECT_NEAR(cost->YearlyTurnover(), 12000, 1e-9);
  EXPECT_NEAR(cost->VarTransport() * cost->YearlyTurnover(), yearly, 1e-9 * yearly);
  EXPECT_NEAR(car.GetErzeugnisKosten() - before, yearly / 12000 / 1.5, 1e-9 * yearly);
  // The balance asks the train for the same carriage: 1 000 person km are
  // 666.67 vehicle km, each carrying 2.1e-6 TJ of diesel 100 km.
  ASSERT_NO_FATAL_FAILURE(Balance(car, 1000));
  const double km = car.GetUmsatz(1);
  EXPECT_NEAR(km, 1000 / 1.5, 1e-6);
  EXPECT_NEAR(car.NachfrageBei(&train, 1), km * 2.1e-6 * kgPerTJ * 0.1, 1e-6);
}

}  // namespace
}  // namespace lirvo
