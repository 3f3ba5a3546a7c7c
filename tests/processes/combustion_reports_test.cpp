// What a combustion shows in its description: the fuel input, the fuels,
// flue gas and stack, the pollutants from raw to clean gas with their rates,
// the treatment stages with their energy and sorbent, and the stages'
// investment with the discounted reinvestments, checked against numbers
// worked out by hand.
#include "processes/combustion.h"

#include "combustion_test_support.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/unit_table.h"
#include "html_table_rows.h"
#include "refdata/standards.h"
#include "refdata/emission_catalogue.h"
#include "refdata/factor_sets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using combustiontest::TCombustionEnv;
using test::Rows;

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::string Page(TVerbrennung& plant) {
  TQ6HtmlMemoryWriter writer;
  plant.EnumProperties(true, writer, false, false, false, 0);
  return writer.GetText();
}

/// The emission section alone: the cost section names the stages again.
std::string Emissions(const TVerbrennung& plant) {
  TQ6HtmlMemoryWriter writer;
  {
    TQ6HtmlTable table(writer);
    plant.EnumDirectEmissions(table);
  }
  return writer.GetText();
}

/// A number shown, which has about six significant digits.
void ExpectShown(const std::string& cell, double value) { EXPECT_NEAR(Number(cell), value, 1e-5 * std::fabs(value)) << cell; }

/// Whether any row's first cell begins with `prefix`.
bool HasRowStarting(const std::map<std::string, std::vector<std::string>>& rows, const std::string& prefix) {
  for (const auto& [first, cells] : rows)
    if (first.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(CombustionPage, OneFuelWithoutStagesShowsFuelStackRawAndCleanGasAndRates) {
  TCombustionEnv env;
  auto& plant = env.Plant(env.Fuel("Steinkohle"));
  plant.SetLeistung(100);
  plant.Update();
  const std::string page = Page(plant);
  const auto rows = Rows(page);

  ASSERT_TRUE(rows.count("Brennstoffeinsatz")) << page;
  // 1 / 0.4 TJ of fuel per TJ of output; no net value when nothing is deducted.
  ExpectShown(rows.at("Brennstoffeinsatz")[1], 2.5 * UnitRatio().w());
  EXPECT_EQ(rows.at("Brennstoffeinsatz").size(), 3u) << page;
  ASSERT_TRUE(rows.count("Brennstoff"));
  EXPECT_EQ(rows.at("Brennstoff")[1], "Steinkohle");
  EXPECT_NEAR(Number(rows.at("Brennstoff")[2]), 100, 1e-9);
  ASSERT_TRUE(rows.count(EncodeHtmlChars("Kaminhöhe")));
  EXPECT_NEAR(Number(rows.at(EncodeHtmlChars("Kaminhöhe"))[1]), 10, 1e-9);
  // 100 MW × 0.4 Nm³/MJ × 3600 / 0.4 = 360 000 Nm³/h.
  ASSERT_TRUE(rows.count("Rauchgasvolumenstrom"));
  ExpectShown(rows.at("Rauchgasvolumenstrom")[1], 360000 * UnitVolumeFlow().w());

  const std::string so2 = GetEmissionName(1);
  ASSERT_TRUE(rows.count("Rohgas " + so2)) << page;
  EXPECT_NEAR(Number(rows.at("Rohgas " + so2)[1]), 1000, 1e-9);
  ASSERT_TRUE(rows.count("Reingas " + so2));
  EXPECT_NEAR(Number(rows.at("Reingas " + so2)[1]), 1000, 1e-9);
  // 1000 kg per TJ × 100 MW × 0.0036 TJ/h per MW = 360 kg/h.
  ASSERT_TRUE(rows.count("Emissionsrate " + so2));
  ExpectShown(rows.at("Emissionsrate " + so2)[1], 360 * UnitMass().w());
  EXPECT_FALSE(rows.count("Minderung " + so2)) << "no stage, no removal";
  EXPECT_FALSE(rows.count("Rauchgasreinigungssysteme"));
  EXPECT_FALSE(rows.count("Sorbens Einsatz"));
  EXPECT_FALSE(HasRowStarting(rows, "Immisionkonzentration")) << "no standards collection, no immissions";
}

TEST(CombustionPage, CleanGasRowsAddTheVolumeConcentrationInPpm) {
  TCombustionEnv env;
  auto& plant = env.Plant(env.Fuel("Steinkohle"));
  plant.SetLeistung(100);
  plant.Update();
  const std::string so2 = GetEmissionName(1);
  // 1000 mg/Nm³ of SO2 at 64.0628 / 22.414 = 2.85816 mg/Nm³ per ppm: 349.875 ppm.
  const double ppm = 1000 / (64.0628 / 22.414);
  EXPECT_NEAR(plant.GetPpm(1, 1), ppm, 1e-9);
  const auto rows = Rows(Page(plant));
  ASSERT_TRUE(rows.count("Reingas " + so2));
  const auto& cells = rows.at("Reingas " + so2);
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_NEAR(Number(cells[3]), ppm, 1e-5);
  EXPECT_EQ(cells[4], "ppm");
  // Dust has no volume concentration: no ppm at all.
  EXPECT_EQ(plant.GetPpm(5, 1), 0);
}

TEST(CombustionPage, StagesShowTheirGenerationsEnergySorbentAndNetFuelInput) {
  TCombustionEnv env;
  auto& plant = env.Plant(env.Fuel("Steinkohle"));
  plant.SetLeistung(100);
  TProzess& lime = env.Lime();
  auto& scrubber = env.Stage("Entschwefelung", 0.5, 0, 0, &lime);
  scrubber.SetSpecConsum(1e-8);
  scrubber.SetLebensdauer(10);
  plant.SetFilter(1, &scrubber);
  plant.Update();
  const std::string page = Page(plant);
  const auto rows = Rows(page);
  const auto emissions = Rows(Emissions(plant));

  // 1 % of the output runs the stage: net 0.396.
  const auto& input = rows.at("Brennstoffeinsatz");
  ASSERT_GE(input.size(), 6u) << page;
  EXPECT_EQ(input[3], "netto");
  ExpectShown(input[4], 1 / (0.4 * 0.99) * UnitRatio().w());
  ASSERT_TRUE(rows.count("Rauchgasreinigungssysteme"));
  ASSERT_TRUE(rows.count("Entschwefelung"));
  EXPECT_TRUE(rows.count(EncodeHtmlChars("Hauptenergie wird für Filter benutzt")));
  const std::string so2 = GetEmissionName(1);
  ASSERT_TRUE(rows.count("Minderung " + so2));
  EXPECT_NEAR(Number(rows.at("Minderung " + so2)[1]), 50, 1e-9);
  EXPECT_NEAR(Number(rows.at("Reingas " + so2)[1]), 500, 1e-9);
  // The last row named after the stage is its sorbent: q × mol, q = 2 / 50,
  // 2000 × 500 mg/Nm³ × 0.4 Nm³/MJ / 64.0628 / 0.396 Val per TJ.
  ASSERT_TRUE(rows.count("Sorbens Einsatz"));
  const double sorbent = 2.0 / 50 * 2000 * 500 * 0.4 / 64.0628 / (0.4 * 0.99);
  ExpectShown(emissions.at("Entschwefelung")[1], sorbent * UnitMass().w() / UnitEnergy().w());
}

TEST(CombustionPage, TheStagesInvestmentCountsEachGenerationDiscounted) {
  TCombustionEnv env;
  auto set = std::make_unique<TCostFactor>();
  set->FinishCreation();
  set->SetInterestRate(0.05);
  static_cast<TCostFactor&>(env.Cost().AddObject(std::move(set))).SetSelected(true);
  auto& plant = env.Plant(env.Fuel("Steinkohle"));
  plant.SetLeistung(100);
  plant.SetInvest(0, 1000);
  auto& scrubber = env.Stage("Entschwefelung", 0.5, 0, 0, nullptr);
  scrubber.SetInvest(0, 50);
  scrubber.SetLebensdauer(10);
  plant.SetFilter(1, &scrubber);
  plant.Update();
  TQ6HtmlMemoryWriter writer;
  {
    TQ6HtmlTable table(writer);
    plant.EnumFilterInvestment(table);
  }
  const auto rows = Rows(writer.GetText());
  // Firing capacity 100 / 0.4 = 250 MW at 50 per MW: 12 500; one more
  // generation after 10 of the plant's 20 years, discounted by 1.05^-10.
  ASSERT_TRUE(rows.count("Entschwefelung")) << writer.GetText();
  const auto& first = rows.at("Entschwefelung");
  ExpectShown(first[1], 12500 * UnitCurrency().w());
  ExpectShown(first[5], 250 * UnitPowerForCosts().w());
  const std::string reinvest = "Reinvestition (abdiskontiert auf Jahr der 1.Inbetriebnahme)";
  ASSERT_TRUE(rows.count(reinvest));
  const auto& again = rows.at(reinvest);
  const double discounted = 12500 * std::pow(1.05, -10);
  ExpectShown(again[1], discounted * UnitCurrency().w());
  EXPECT_EQ(again[3], "nach");
  EXPECT_NEAR(Number(again[4]), 10, 1e-9);
  ASSERT_TRUE(rows.count("Summe"));
  const double total = 100 * 1000 + 12500 + discounted;
  ExpectShown(rows.at("Summe")[1], total * UnitCurrency().w());
}

TEST(CombustionPage, TwoFuelsShowRawGasPerFuelAndTheFirstFuelsCleanGasAndImmissions) {
  TCombustionEnv env;
  auto& mixer = env.CoalAndLigniteMixer();
  auto& plant = env.AddKind<TVerbrennung>("Kessel");
  plant.SetEta(0.4);
  plant.SetLeistung(100);
  plant.SetInputProcess(&mixer);
  plant.Update();
  ASSERT_EQ(plant.GetCountFuels(), 2);
  // With a standards collection the immission estimates are shown.
  TStandardCollection standards;
  const TScopedProjectCollection scope(TCollectionSlot::Standards, &standards);
  const std::string page = Emissions(plant);
  const auto rows = Rows(page);
  const std::string so2 = GetEmissionName(1);

  // One raw-gas row per fuel (the map keeps the second fuel's), the clean
  // gas of the first fuel only.
  std::size_t raw = 0;
  for (std::size_t at = page.find("Rohgas " + so2); at != std::string::npos; at = page.find("Rohgas " + so2, at + 1))
    ++raw;
  EXPECT_EQ(raw, 2u) << page;
  EXPECT_NEAR(Number(rows.at("Rohgas " + so2)[1]), 3000, 1e-9);
  EXPECT_NEAR(Number(rows.at("Reingas " + so2)[1]), 1000, 1e-9);
  // The first fuel's 1000 mg/Nm³ × 0.4 Nm³/MJ / 0.4 = 1000 kg/TJ × 0.36 TJ/h:
  // 360 kg/h, from a stack of 10 m 0.5 µg/m³ per kg/h on average, 2.5 at the peak.
  const std::string immission = "Immisionkonzentration " + so2;
  ASSERT_TRUE(rows.count(immission)) << page;
  const auto& cells = rows.at(immission);
  ASSERT_GE(cells.size(), 7u);
  ExpectShown(cells[1], 180 * UnitAmbientConcentration().w());
  EXPECT_EQ(cells[3], "Durchschnitt");
  ExpectShown(cells[4], 900 * UnitAmbientConcentration().w());
  EXPECT_EQ(cells[6], "Spitze");
}

}  // namespace
}  // namespace lirvo
