// The fuels of the default project hold what the program derives from their
// composition, and so do the combustions that burn them: an analyst who sets
// a content to another value and back sees every heating value, plant factor
// and balance figure come back as they were. The hard coal's heating value and
// its plant's CO2 are worked out by hand from the coal's composition. A plant
// that recovers its input into hard coal pays for and carries the input's
// mass, on its cost page and in a balance.
#include "core/check_flags.h"
#include "core/html_writer.h"
#include "core/settings.h"
#include "processes/combustion.h"
#include "processes/cost_record.h"
#include "processes/energy_conversion.h"
#include "processes/mixer.h"
#include "processes/vehicle.h"
#include "project/result_figures.h"
#include "processes/process_factory.h"
#include "processes/emission_results.h"
#include "html_table_rows.h"
#include "project/balance.h"
#include "project/generic_scenario.h"
#include "project/result_arrays.h"
#include "project/scenario.h"
#include "project_test_support.h"
#include "refdata/emission_catalogue.h"
#include "refdata/gas_fuels.h"
#include "refdata/solid_liquid_fuels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using projtest::Named;
using projtest::TProjectEnv;

TLirvoCollection& Collection(TCollectionSlot slot) { return *CurrentProject().Collection(slot); }

template <typename T>
std::vector<T*> All(TCollectionSlot slot) {
  std::vector<T*> out;
  TLirvoCollection& c = Collection(slot);
  for (int i = 0; i < c.Count(); ++i)
    if (auto* object = dynamic_cast<T*>(c.Object(i))) out.push_back(object);
  return out;
}

class DefaultProjectFuels : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject()); }

  /// Every figure derived from the fuels, by a readable key: each fuel's
  /// heating values, each combustion's efficiency, flue gas and emission
  /// factors, and the CO2 equivalent of every option of the electricity
  /// scenario.
  static std::map<std::string, double> Derived() {
    std::map<std::string, double> n;
    for (TBrennstoff* fuel : All<TBrennstoff>(TCollectionSlot::Products)) {
      n[fuel->GetName() + " Hu"] = fuel->GetHu();
      n[fuel->GetName() + " Ho"] = fuel->GetHo();
    }
    Collection(TCollectionSlot::Processes).Update();
    for (TVerbrennung* plant : All<TVerbrennung>(TCollectionSlot::Processes)) {
      const std::string name = plant->GetName();
      n[name + " net eta"] = plant->GetNetEta();
      n[name + " flue gas"] = plant->SpAgO2LHV(1);
      for (int ei = 1; ei <= 36; ++ei) n[name + " EF " + std::to_string(ei)] = plant->GetEF(TEI_All(ei));
    }
    TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
    scenarios.SetActObject(scenarios.Object(0));
    Q6().LowerCalcState(TCalcState::OutOfDate);
    EXPECT_TRUE(CalcBalance()) << LastBalanceReport();
    const TSchadArray& co2Equ = ResultStores("DefaultProjectFuels").Emissions.At(eiCO2Equ, 1);
    for (int o = 1; o <= 3; ++o) n["CO2 equivalent of option " + std::to_string(o)] = co2Equ.GetValue(TScope::sc_Total, o);
    return n;
  }

  static void ExpectSame(const std::map<std::string, double>& after, const std::map<std::string, double>& before) {
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [key, value] : before) EXPECT_NEAR(after.at(key), value, 1e-12 * std::abs(value)) << key;
  }

  TProjectEnv FEnv;
};

// The heating value is computed from the composition; the stored one agrees.
TEST_F(DefaultProjectFuels, EveryFuelHoldsTheHeatingValueOfItsComposition) {
  ASSERT_TRUE(Q6().Settings().CalcLHV());
  const std::vector<TFBrennstoff*> fuels = All<TFBrennstoff>(TCollectionSlot::Products);
  ASSERT_EQ(fuels.size(), 5u);  // hard coal, lignite, crude oil, diesel, heavy fuel oil
  for (TFBrennstoff* fuel : fuels) {
    SCOPED_TRACE(fuel->GetName());
    EXPECT_NEAR(fuel->GetHu(), fuel->GetHuRech(), 1e-12 * fuel->GetHu());
    EXPECT_NEAR(fuel->GetHo(), fuel->GetHu() + fuel->DeltaHV(), 1e-12 * fuel->GetHo());
  }
  // The gas's heating values follow from its composition alone.
  for (TGas* gas : All<TGas>(TCollectionSlot::Products)) {
    SCOPED_TRACE(gas->GetName());
    EXPECT_EQ(gas->GetHu(), gas->GetHuRech());
  }

  // By hand: hard coal of 4.2 % H, 1.4 % N, 6.5 % O, 0.8 % S, 0.1 % Cl, 9 %
  // water and 10 % ash has 68 % carbon, and
  // Hu = 0.348·68 + 0.938·4.2 − 0.108·6.5 + 0.1044·0.8 + 0.0628·1.4 − 0.025·9 = 26.84804 MJ/kg.
  const auto& coal = Named<TFBrennstoff>(TCollectionSlot::Products, "Hard coal");
  EXPECT_NEAR(coal.GetSfGehalt(TContentSolidFuel::sCC), 68, 1e-12);
  EXPECT_NEAR(coal.GetHu(), 26.84804, 1e-9);
  // Its CO2: 0.68 kg of carbon a kg, × 44.00995 / 12.01115, over 26.84804 MJ:
  // 92 803.13 kg per TJ of coal, all of it fossil, none held back by the stages.
  const double co2PerTJFuel = 68 * 10000 * 44.00995 / 12.01115 / 26.84804;
  EXPECT_NEAR(co2PerTJFuel, 92803.13, 0.005);
  auto& plant = Named<TVerbrennung>(TCollectionSlot::Processes, "Hard coal power plant");
  plant.Update();
  EXPECT_NEAR(coal.BrEFCO2(), co2PerTJFuel, 1e-9 * co2PerTJFuel);
  EXPECT_NEAR(plant.GetEF(eiCO2), co2PerTJFuel / plant.GetNetEta(), 1e-9 * co2PerTJFuel);
}

// What the combustions (the gas CHP unit among them) keep of their fuels is
// what they compute afresh.
TEST_F(DefaultProjectFuels, EveryCombustionHoldsWhatItComputesFromItsFuels) {
  const std::vector<TVerbrennung*> plants = All<TVerbrennung>(TCollectionSlot::Processes);
  ASSERT_FALSE(plants.empty());
  for (TVerbrennung* plant : plants) {
    SCOPED_TRACE(plant->GetName());
    std::map<std::string, double> stored;
    stored["stored CO2"] = plant->TRealProzess::GetEF(eiCO2);
    stored["net eta"] = plant->GetNetEta();
    stored["flue gas"] = plant->SpAgO2LHV(1);
    stored["dilution"] = plant->Verduennung(1);
    stored["CO2 in flue gas"] = plant->GetBezCO2(1);
    for (int ei = 1; ei <= 36; ++ei) stored["EF " + std::to_string(ei)] = plant->GetEF(TEI_All(ei));
    plant->Update();
    std::map<std::string, double> computed;
    computed["stored CO2"] = plant->TRealProzess::GetEF(eiCO2);
    computed["net eta"] = plant->GetNetEta();
    computed["flue gas"] = plant->SpAgO2LHV(1);
    computed["dilution"] = plant->Verduennung(1);
    computed["CO2 in flue gas"] = plant->GetBezCO2(1);
    for (int ei = 1; ei <= 36; ++ei) computed["EF " + std::to_string(ei)] = plant->GetEF(TEI_All(ei));
    ExpectSame(computed, stored);
  }
}

// Content 1 (hydrogen) of each fuel set so that its computed heating value
// moves by 2 %, up or down, and back: the composition is the one it was, and
// so is every figure that follows from it.
TEST_F(DefaultProjectFuels, AContentSetToAnotherValueAndBackChangesNothing) {
  const std::map<std::string, double> before = Derived();
  for (TFBrennstoff* fuel : All<TFBrennstoff>(TCollectionSlot::Products)) {
    const double h = fuel->GetSfGehalt(TContentSolidFuel::sCH);
    // Hydrogen taken from carbon raises Hu by 0.938 − 0.348 MJ/kg a per cent.
    const double step = 0.02 * fuel->GetHuRech() / (0.938 - 0.348);
    for (double other : {h + step, h - step}) {
      SCOPED_TRACE(fuel->GetName() + " H " + std::to_string(other));
      fuel->SetSfContent(TContentSolidFuel::sCH, other);
      fuel->SetSfContent(TContentSolidFuel::sCH, h);
      ExpectSame(Derived(), before);
    }
  }
}

// Limestone recovered into hard coal at η 0.8, 100 MW for 5 000 h: 1 800 TJ a
// year. Recovered input is counted in mass of the output fuel, 37 246.67 kg
// per TJ of coal, so the plant takes 1 800 × 37 246.67 / 0.8 = 83.805E6 kg of
// limestone a year: at the quarry's 8.95154E6 € a year for 2E9 kg, 0.0044758
// € per kg, that is 375 092 € (not the 10.07 € of 2 250 units at that price),
// and carried 50 km by the freight train 4.19E6 t km. The cost page shows
// both; a balance that asks 1 TJ of the coal books their sum per TJ and asks
// 46 558 kg of the quarry and 2 328 t km of the train. The coal's market
// price is cleared, so that the balance books the plant's own cost of it.
TEST_F(DefaultProjectFuels, ARecoveredInputIsPaidAndCarriedByItsMass) {
  const auto P = TCollectionSlot::Products;
  const auto R = TCollectionSlot::Processes;
  auto& coal = Named<TBrennstoff>(P, "Hard coal");
  coal.SetVarKosten(0);
  auto& quarry = Named<TProzess>(R, "Limestone quarry");
  auto& train = Named<TProzess>(R, "Diesel freight train");
  auto& plant = projtest::NewProcess<TEUmwandlung>(static_cast<int>(TNewProcessKind::EUmwandlung), "Recovery");
  plant.SetErzeugnis(&coal);
  plant.SetInputProcess(&quarry);
  plant.SetInputTransportSystem(&train);
  plant.SetInputTransportLength(50);
  plant.SetVerwertung(true);
  plant.SetEta(0.8);
  plant.SetLeistung(100);
  plant.SetBenutzung(5000);
  plant.Update();
  const TCheckFlags flags = plant.Check();
  for (const TCheckFlag fault : {TCheckFlag::FaultyOutput, TCheckFlag::WrongEfficiency, TCheckFlag::MissingProcess,
                                 TCheckFlag::MissingProduct})
    ASSERT_FALSE(HasFlag(flags, fault)) << CheckErrorsText(flags, true);

  EXPECT_NEAR(coal.GetSpecWeight(), 37246.67, 0.01);
  const double kg = 1800 * coal.GetSpecWeight() / 0.8;
  EXPECT_NEAR(kg, 83.805e6, 1e3);
  const double price = quarry.GetErzeugnisKosten();
  EXPECT_NEAR(price, 0.0044758, 5e-8);
  const double fuel = kg * price;
  EXPECT_NEAR(fuel, 375092, 5);
  const double tonneKm = kg * 50 / 1000;
  const double transport = tonneKm * train.GetErzeugnisKosten();
  ASSERT_GT(transport, 0);

  const std::unique_ptr<TCost> cost = plant.GetCostData(plant.Benutzung(), plant.ScalingValue());
  EXPECT_NEAR(cost->YearlyTurnover(), 1800, 1e-9);
  TQ6HtmlMemoryWriter writer;
  plant.EnumProperties(true, writer, false, false, false, property_flags::kLinksCollapsed);
  const auto rows = test::Rows(writer.GetText());
  const std::string fuelRow = "Brennstoff-/Inputkosten (Limestone)";
  ASSERT_TRUE(rows.count(fuelRow)) << writer.GetText();
  EXPECT_NEAR(test::CellNumber(rows.at(fuelRow).at(1)), fuel, 1e-5 * fuel) << rows.at(fuelRow).at(1);
  ASSERT_TRUE(rows.count("Transportkosten"));
  EXPECT_NEAR(test::CellNumber(rows.at("Transportkosten").at(1)), transport, 1e-5 * transport);

  TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
  TLirvoScenario* scenario = nullptr;
  for (int s = 0; !scenario && s < scenarios.Count(); ++s)
    scenario = dynamic_cast<TLirvoScenario*>(scenarios.GetObject(s));
  auto* option = scenario ? dynamic_cast<TLirvoScenarioOption*>(scenario->GetOption(1)) : nullptr;
  ASSERT_NE(option, nullptr);
  option->DeleteDemands();
  ASSERT_TRUE(option->AddDemand(&plant, 1).has_value());
  MakeScenarioCurrent(scenarios, *scenario);
  ASSERT_TRUE(CalcBalance()) << LastBalanceReport();
  EXPECT_NEAR(quarry.GetUmsatz(1), kg / 1800, 1e-9 * kg);
  EXPECT_NEAR(plant.NachfrageBei(&train, 1), tonneKm / 1800, 1e-9 * tonneKm);
  const double perTJ = (fuel + transport) / 1800;
  EXPECT_NEAR(plant.GetKosten(1, TKindOfCost::c_Fuel), perTJ, 1e-9 * perTJ);
}

TEST_F(DefaultProjectFuels, ACarriedLineOfAFuelMixerIsAskedOfItsTransportAndPaidForByTheMixer) {
  // Line 1 of the blend (60 % from the Ruhr mine) railed 100 km by the diesel
  // freight train. Hard coal: 37.2467 t per TJ. One TJ of blend carries
  // 0.6 × 37.2467 × 100 = 2 234.80 t·km; at the train's 0.008 061 8 € per
  // t·km that is 18.02 € more than the 2 700 € of the coal. The scenario's
  // TJ of electricity (η 0.4) burns 2.5 TJ of blend: 5 587.0 t·km more on
  // the train, beside the 1 × 37.2467 × 300 = 11 174.0 t·km of the Colombian
  // coal railed from Rotterdam.
  auto& blend = Named<TFuelMixer>(TCollectionSlot::Processes, "Hard coal blend");
  auto& train = Named<TGueterVerkehr>(TCollectionSlot::Processes, "Diesel freight train");
  blend.SetTransportSystem(0, &train);
  blend.SetTransportLength(0, 100);
  EXPECT_NEAR(train.GetErzeugnisKosten(), 0.0080618, 5e-8);
  TQ6HtmlMemoryWriter writer;
  blend.EnumProperties(true, writer, false, false, false, 0);
  const auto rows = test::Rows(writer.GetText());
  ASSERT_TRUE(rows.count("Summe")) << writer.GetText();
  EXPECT_NEAR(test::CellNumber(rows.at("Summe").at(3)), 2718.02, 0.005) << rows.at("Summe").at(3);
  // The mine's row: a TJ it delivers costs 2 700 € and 37.2467 × 100 × 0.008 061 8
  // = 30.03 € of freight; 0.6 × 2 730.03 + 0.4 × 2 700 = 2 718.02, the sum.
  ASSERT_TRUE(rows.count(blend.GetNthInputProcess(0)->GetName())) << writer.GetText();
  const std::vector<std::string>& mine = rows.at(blend.GetNthInputProcess(0)->GetName());
  ASSERT_GE(mine.size(), 7u) << writer.GetText();
  EXPECT_NEAR(test::CellNumber(mine.at(3)), 2730.03, 0.005) << mine.at(3);
  EXPECT_EQ(mine.at(5), train.GetName());
  EXPECT_NEAR(test::CellNumber(mine.at(6)), 30.03, 0.005) << mine.at(6);

  TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
  auto& scenario = Named<TLirvoScenario>(TCollectionSlot::Scenarios, "Hard coal blend");
  MakeScenarioCurrent(scenarios, scenario);
  ASSERT_TRUE(CalcBalance()) << LastBalanceReport();
  const TTurnoverExplanation explanation = ExplainTurnover(train, scenario, 1);
  EXPECT_NEAR(explanation.Shown, 11174.0 + 5587.0, 0.1);
  std::map<std::string, double> asked;
  for (const TTurnoverDemand& row : explanation.Processes) asked[row.Name] = row.Demand;
  EXPECT_NEAR(asked["Hard coal blend"], 5587.0, 0.05);
  EXPECT_NEAR(asked["Coal by rail Rotterdam–power plant"], 11174.0, 0.05);
  EXPECT_FALSE(explanation.Alert()) << explanation.Sum() << " for " << explanation.Shown;
}

TEST_F(DefaultProjectFuels, ThePlantFedByAFuelMixerPaysTheFreightOfItsCarriedLine) {
  // The blend plant (η 0.4) burns 2.5 TJ of blend per TJ of electricity at
  // the hard coal's price of 2 700 €/TJ: 6 750 € of its 13 687.27 € per TJ.
  // Line 1 of the blend (60 % from the Ruhr mine) railed 100 km by the
  // diesel freight train: 0.6 × 37.2467 t × 100 km = 2 234.80 t·km per TJ
  // of blend at 0.008 061 8 €/t·km, 18.0166 € more per TJ of blend, and
  // 2.5 × 18.0166 = 45.04 € more per TJ of electricity: 13 732.31 €.
  auto& blend = Named<TFuelMixer>(TCollectionSlot::Processes, "Hard coal blend");
  auto& train = Named<TGueterVerkehr>(TCollectionSlot::Processes, "Diesel freight train");
  auto& plant = Named<TEUmwandlung>(TCollectionSlot::Processes, "Hard coal blend power plant");
  TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
  auto& scenario = Named<TLirvoScenario>(TCollectionSlot::Scenarios, "Hard coal blend");
  const auto fuelRow = [&plant] {
    TQ6HtmlMemoryWriter writer;
    plant.EnumProperties(true, writer, false, false, false, property_flags::kLinksCollapsed);
    const auto rows = test::Rows(writer.GetText());
    for (const auto& [label, cells] : rows)
      if (label.starts_with("Brennstoff-/Inputkosten")) return test::CellNumber(cells.at(3));
    ADD_FAILURE() << writer.GetText();
    return 0.0;
  };
  const auto booked = [&] {
    MakeScenarioCurrent(scenarios, scenario);
    EXPECT_TRUE(CalcBalance()) << LastBalanceReport();
    EXPECT_NEAR(plant.GetUmsatz(1), 1, 1e-12);
    return plant.GetKosten(1, TKindOfCost::c_Fuel);
  };
  EXPECT_NEAR(booked(), 13687.27, 0.005);
  const double uncarried = fuelRow();

  blend.SetTransportSystem(0, &train);
  blend.SetTransportLength(0, 100);
  const double tonnesPerTJ = Named<TFBrennstoff>(TCollectionSlot::Products, "Hard coal").GetSpecWeight() / 1000;
  EXPECT_NEAR(tonnesPerTJ, 37.2467, 5e-5);
  const double freight = 0.6 * tonnesPerTJ * 100 * train.GetErzeugnisKosten();
  EXPECT_NEAR(freight, 18.0166, 5e-5);
  EXPECT_NEAR(plant.GetInputCost(), 2700 + freight, 1e-9);
  EXPECT_NEAR(booked(), 13687.27 + 2.5 * freight, 0.005);
  EXPECT_NEAR(booked(), 13732.31, 0.005);
  // The cost page's fuel row per unit of electricity grows in the same ratio.
  EXPECT_NEAR(fuelRow(), uncarried * (2700 + freight) / 2700, 1e-4 * uncarried);
  // Without the transports switched on the line carries nothing.
  Q6().IncludeTransport = false;
  EXPECT_NEAR(plant.GetInputCost(), 2700, 1e-12);
  Q6().IncludeTransport = true;
}

TEST_F(DefaultProjectFuels, APlantFedByABlendOfBlendsPaysTheFreightOfEveryCarriedLine) {
  // An outer yard mixes 0.5 of the hard coal blend with 0.5 of the Colombian
  // coal railed from Rotterdam, that line railed 50 km more by the diesel
  // freight train; the blend's own line 1 (60 % Ruhr coal) is railed 100 km.
  // Hard coal: 37.2467 t per TJ; the train 0.008 061 8 € per t·km. Per TJ of
  // the outer blend:
  //   outer line: 0.5 × 37.2467 × 50           =   931.17 t·km,  7.5069 €
  //   inner line: 0.5 × 0.6 × 37.2467 × 100    = 1 117.40 t·km,  9.0083 €
  // so a TJ delivered costs 2 700 + 16.5152 = 2 716.515 €, the outer yard's
  // own product cost. The blend plant (η 0.4) burns 2.5 TJ per TJ of power:
  // 2 327.9 t·km (18.767 €) and 2 793.5 t·km (22.521 €), a fuel cost of
  // 6 750 + 41.288 = 6 791.288 € per TJ of power.
  auto& blend = Named<TFuelMixer>(TCollectionSlot::Processes, "Hard coal blend");
  auto& train = Named<TGueterVerkehr>(TCollectionSlot::Processes, "Diesel freight train");
  auto& rail = Named<TProzess>(TCollectionSlot::Processes, "Coal by rail Rotterdam–power plant");
  auto& plant = Named<TEUmwandlung>(TCollectionSlot::Processes, "Hard coal blend power plant");
  auto& coal = Named<TFBrennstoff>(TCollectionSlot::Products, "Hard coal");
  auto& yard = projtest::AddTo<TFuelMixer>(TCollectionSlot::Processes, "Mischkohle-Lager",
                                           projtest::TestGUID(0x59415244, 1));
  yard.SetErzeugnis(&coal);
  yard.AddEingang(&blend, nullptr, 0.5);
  yard.AddEingang(&rail, &train, 0.5);
  yard.SetTransportLength(1, 50);
  blend.SetTransportSystem(0, &train);
  blend.SetTransportLength(0, 100);
  plant.SetInputProcess(&yard);

  const double tonnesPerTJ = coal.GetSpecWeight() / 1000;
  const double perTonneKm = train.GetErzeugnisKosten();
  ASSERT_NEAR(tonnesPerTJ, 37.2467, 5e-5);
  ASSERT_NEAR(perTonneKm, 0.0080618, 5e-8);
  const double outerTonneKm = 0.5 * tonnesPerTJ * 50;
  const double innerTonneKm = 0.5 * 0.6 * tonnesPerTJ * 100;
  EXPECT_NEAR(2.5 * outerTonneKm, 2327.9, 0.05);
  EXPECT_NEAR(2.5 * innerTonneKm, 2793.5, 0.05);
  const double delivered = 2700 + (outerTonneKm + innerTonneKm) * perTonneKm;
  EXPECT_NEAR(delivered, 2716.515, 5e-4);
  EXPECT_NEAR(yard.GetErzeugnisKosten(), delivered, 1e-9 * delivered);
  EXPECT_NEAR(plant.GetInputCost(), delivered, 1e-9 * delivered);
  EXPECT_NEAR(2.5 * plant.GetInputCost(), 6791.288, 5e-4);

  // The balance books what the price counts: the freight the two yards ask
  // of the train, and the plant's cost beside it.
  TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
  MakeScenarioCurrent(scenarios, Named<TLirvoScenario>(TCollectionSlot::Scenarios, "Hard coal blend"));
  ASSERT_TRUE(CalcBalance()) << LastBalanceReport();
  ASSERT_NEAR(plant.GetUmsatz(1), 1, 1e-12);
  EXPECT_NEAR(yard.NachfrageBei(&train, 1), 2.5 * outerTonneKm, 1e-6);
  EXPECT_NEAR(blend.NachfrageBei(&train, 1), 2.5 * innerTonneKm, 1e-6);
  // 13 687.27 € per TJ of power with its fuel at 6 750 €, now 6 791.288.
  EXPECT_NEAR(plant.GetKosten(1, TKindOfCost::c_Fuel), 13687.27 + 41.288, 0.005);
}

TEST_F(DefaultProjectFuels, AnAuxiliaryLineFedByAMixerPaysTheFreightOfItsCarriedLine) {
  // The blend's line 1 (60 % Ruhr coal) railed 100 km: 0.6 × 37.2467 t ×
  // 100 km × 0.008 061 8 € per t·km = 18.0166 € per TJ of blend on top of the
  // coal's 2 700 €. A line that draws the blend pays 2 718.0166 € per TJ:
  //   cement works, kiln fuel (auxiliary energy 1) 2.1E-6 TJ per kg:
  //     0.00567 € → 0.005 707 83 € per kg;
  //   steel works, a further auxiliary product of 6E-5 TJ per kg:
  //     0.162 € → 0.163 081 € per kg.
  // The material scenario asks 1 000 kg of each (options 1 and 2) and books
  // their product cost.
  auto& blend = Named<TFuelMixer>(TCollectionSlot::Processes, "Hard coal blend");
  auto& train = Named<TGueterVerkehr>(TCollectionSlot::Processes, "Diesel freight train");
  auto& cement = Named<TPUmwandlung>(TCollectionSlot::Processes, "Cement works");
  auto& steel = Named<TPUmwandlung>(TCollectionSlot::Processes, "Integrated steel works");
  cement.SetAESource(1, &blend);
  ASSERT_NEAR(cement.GetAEVerbrauch(1), 2.1e-6, 1e-18);
  const int line = steel.GetMaxHP() + 1;
  steel.SetAPSource(line, &blend);
  steel.SetAPVerbrauch(line, 6e-5);

  struct TCase {
    TPUmwandlung* Process;
    int Option;
    double TJPerKg;
  };
  const TCase cases[] = {{&cement, 2, 2.1e-6}, {&steel, 1, 6e-5}};
  auto& scenario = Named<TLirvoScenario>(TCollectionSlot::Scenarios, "Basic materials and final energy");
  TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
  const auto booked = [&](const TCase& c) {
    MakeScenarioCurrent(scenarios, scenario);
    EXPECT_TRUE(CalcBalance()) << LastBalanceReport();
    return c.Process->GetKosten(c.Option, TKindOfCost::c_Fuel);
  };
  // What the cost page shows as auxiliary costs per kg, from the cost record.
  const auto auxPerKg = [](TPUmwandlung& process) {
    return process.GetCostData(process.Benutzung(), process.GetLeistung())->GetSpec(TKindOfCost::c_Aux);
  };
  std::map<const TProzess*, std::pair<double, double>> before;
  for (const TCase& c : cases) before[c.Process] = {auxPerKg(*c.Process), booked(c)};

  blend.SetTransportSystem(0, &train);
  blend.SetTransportLength(0, 100);
  // Hard coal of 26.848 04 MJ/kg: 1000 / 26.848 04 = 37.2467 t per TJ.
  ASSERT_NEAR(train.GetErzeugnisKosten(), 0.0080618, 5e-8);
  const double freight = 0.6 * (1000 / 26.84804) * 100 * train.GetErzeugnisKosten();
  ASSERT_NEAR(freight, 18.0166, 5e-5);
  EXPECT_NEAR(2.1e-6 * (2700 + freight), 0.0057078, 5e-8);
  EXPECT_NEAR(6e-5 * (2700 + freight), 0.163081, 5e-7);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Process->GetName());
    const double more = c.TJPerKg * freight;
    EXPECT_NEAR(auxPerKg(*c.Process) - before.at(c.Process).first, more, 1e-4 * more);
    // 1 000 kg pay the line's freight, 1 000 × TJ per kg × 18.0166 €, more.
    EXPECT_NEAR(booked(c) - before.at(c.Process).second, 1000 * more, 1e-3 * 1000 * more);
  }
}

}  // namespace
}  // namespace lirvo
