// A combustion plant tested against emission standards: which regulations
// apply by thermal input, each kind of rule against numbers worked out by
// hand, and what the report says in each mode.
#include "processes/combustion_standards.h"

#include "combustion_test_support.h"
#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/model_test_support.h"
#include "core/settings.h"
#include "refdata/emission_catalogue.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using combustiontest::AddRegulation;
using combustiontest::Keeps;
using combustiontest::MakeStandard;
using combustiontest::TCombustionEnv;
using combustiontest::TRuleData;

/// A plant of 40 MW output burning the test coal (0.4 Nm³ flue gas per MJ at
/// an O2 reference of 0; 1000 mg SO2 per Nm³) at efficiency `eta`.
TVerbrennung& Plant(TCombustionEnv& env, double eta) {
  auto& plant = env.Plant(env.Fuel("Steinkohle"));
  plant.SetEta(eta);
  plant.SetLeistung(40);
  plant.Update();
  return plant;
}

TEST(CombustionStandards, ARegulationAppliesByTheThermalInput) {
  struct TRow {
    double Eta;
    bool Kept;
  };
  // 40 MW at 0.4 is 100 MW of input, inside 0..100, and fails the SO2 limit;
  // at 0.39 it is 102.6 MW, outside, and the regulation does not apply.
  for (const TRow& row : std::vector<TRow>{{0.4, false}, {0.39, true}}) {
    SCOPED_TRACE(row.Eta);
    TCombustionEnv env;
    TVerbrennung& plant = Plant(env, row.Eta);
    auto standard = MakeStandard();
    AddRegulation(*standard, "Großfeuerung", 0, 100, {{TKindOfStandard::kos_EConc, eiSO2, 400}});
    EXPECT_EQ(TestStandard(*standard, plant, nullptr, TTestStandard::ts_None), row.Kept);
  }
}

TEST(CombustionStandards, EachKindOfRuleAgainstTheNumbersOfThePlant) {
  struct TRow {
    const char* Case;
    TRuleData Rule;
    bool Kept;
  };
  // The plant: O2 reference 3 %, NOx raw gas 210 mg/Nm³, SO2 1000 mg/Nm³ of
  // which a stage removes 85 %, efficiency 0.5 (nothing deducted).
  // The same flue gas at more O2 holds more air, so a concentration goes
  // with 21 − O2: NOx 210 at 3 % is 210 × 15/18 = 175 at 6 % and
  // 210 × 21/18 = 245 at 0 %.
  // NOx factor: 210 × V / 0.5 kg/TJ of output with V the flue gas per MJ at
  // 3 % O2; a TJ of fuel gives 0.5 TJ of output, so per TJ of fuel it is
  // half of that (as 100 kg/TJ of output at η 0.5 are 50 per TJ of fuel).
  TCombustionEnv env;
  TVerbrennung& plant = Plant(env, 0.5);
  plant.SetBezO2(3);
  plant.SetRGFuel(eiNOx, 0, 210);
  plant.SetFilter(1, &env.Stage("Wäscher", 0.85, 0, 0, nullptr));
  plant.Update();
  const double v = plant.SpAgO2LHV(1);
  const double noxFactor = 210 * v / 0.5;
  ASSERT_NEAR(plant.GetEF(eiNOx), noxFactor, 1e-9 * noxFactor);
  const double noxRate = 40 * noxFactor * 0.0036;  // kg/h
  using K = TKindOfStandard;
  for (const TRow& row : std::vector<TRow>{
           {"concentration 175 at 6 % O2 within 200", {K::kos_EConc, eiNOx, 200}, true},
           {"concentration 175 at 6 % O2 above 174", {K::kos_EConc, eiNOx, 174}, false},
           {"concentration 245 at 0 % O2 above 244", {K::kos_EConc, eiNOx, 244, 0}, false},
           {"concentration 245 at 0 % O2 within 246", {K::kos_EConc, eiNOx, 246, 0}, true},
           {"removal 85 % short of 90 %", {K::kos_ScrubRate, eiSO2, 90}, false},
           {"removal 85 % beyond 80 %", {K::kos_ScrubRate, eiSO2, 80}, true},
           {"no NOx is removed: any positive rate fails", {K::kos_ScrubRate, eiNOx, 1}, false},
           {"factor per output", {K::kos_EFactor, eiNOx, noxFactor * 1.001}, true},
           {"factor per output exceeded", {K::kos_EFactor, eiNOx, noxFactor * 0.999}, false},
           {"factor per input exceeded", {K::kos_EFactor, eiNOx, noxFactor * 0.5 * 0.999, 6, false}, false},
           {"factor per input is half the output's", {K::kos_EFactor, eiNOx, noxFactor * 0.5 * 1.001, 6, false},
            true},
           {"rate", {K::kos_ERate, eiNOx, noxRate * 1.001}, true},
           {"rate exceeded", {K::kos_ERate, eiNOx, noxRate * 0.999}, false},
           // A stack of 10 m: 2.5 µg/m³ per kg/h at the peak, 0.5 on average.
           {"peak immission", {K::kos_IConc, eiNOx, noxRate * 2.5 * 1.001, 6, true, true}, true},
           {"peak immission exceeded", {K::kos_IConc, eiNOx, noxRate * 2.5 * 0.999, 6, true, true}, false},
           {"average immission", {K::kos_IConc, eiNOx, noxRate * 0.5 * 1.001, 6, true, false}, true}}) {
    SCOPED_TRACE(row.Case);
    EXPECT_EQ(Keeps(row.Rule, plant), row.Kept);
  }
  EXPECT_THROW(Keeps({K::kos_EConc, 0, 1}, plant), EAbort) << "a rule on no emission";
  EXPECT_THROW(Keeps({K::kos_ScrubRate, eiSO2Equ, 1}, plant), EAbort) << "no raw gas of the SO2 equivalent";
}

TEST(CombustionStandards, TheReportOfEachMode) {
  TCombustionEnv env;
  TVerbrennung& plant = Plant(env, 0.4);
  auto standard = MakeStandard();
  AddRegulation(*standard, "Erste", 0, 1e9, {{TKindOfStandard::kos_EConc, eiSO2, 2000}});
  AddRegulation(*standard, "Zweite", 0, 1e9, {{TKindOfStandard::kos_EConc, eiSO2, 500}});
  AddRegulation(*standard, "Dritte", 0, 1e9, {});
  AddRegulation(*standard, "Klein", 0, 1, {});

  TQ6HtmlMemoryWriter partial;
  EXPECT_FALSE(TestStandard(*standard, plant, &partial, TTestStandard::ts_Partial));
  const std::string text = partial.GetText();
  EXPECT_NE(text.find("Regelung 'Erste' ist anwendbar"), std::string::npos) << text;
  EXPECT_NE(text.find("Regelung 'Zweite' ist anwendbar"), std::string::npos);
  EXPECT_NE(text.find("wird nicht eingehalten"), std::string::npos) << "the failing rule";
  EXPECT_EQ(text.find("Dritte"), std::string::npos) << "the test stops at the failure";
  EXPECT_EQ(text.find("Standard 'TA Luft'"), std::string::npos) << "no summary";

  TQ6HtmlMemoryWriter full;
  EXPECT_FALSE(TestStandard(*standard, plant, &full, TTestStandard::ts_Full));
  const std::string all = full.GetText();
  EXPECT_NE(all.find("fe alle Regelungen"), std::string::npos) << all;
  EXPECT_NE(all.find("Regelung 'Dritte' ist anwendbar"), std::string::npos) << "every regulation is tested";
  EXPECT_NE(all.find("Regulierung 'Dritte' wird eingehalten"), std::string::npos) << "one without rules is kept";
  EXPECT_NE(all.find("Regelung 'Klein' ist nicht anwendbar"), std::string::npos);
  EXPECT_NE(all.find("Standard 'TA Luft' wird nicht eingehalten"), std::string::npos);

  TQ6HtmlMemoryWriter none;
  EXPECT_FALSE(TestStandard(*standard, plant, &none, TTestStandard::ts_None));
  EXPECT_EQ(none.GetText(), "");

  auto empty = MakeStandard();
  TQ6HtmlMemoryWriter kept;
  EXPECT_TRUE(TestStandard(*empty, plant, &kept, TTestStandard::ts_Full));
  EXPECT_NE(kept.GetText().find("Standard 'TA Luft' wird eingehalten"), std::string::npos) << kept.GetText();
}

/// A settings folder of the test's own while it lives: the report reads
/// the settings file, which other test programs running beside share.
class TOwnConfigFolder {
 public:
  TOwnConfigFolder()
      : FFolder(std::filesystem::temp_directory_path() / ("lirvo-standards-" + std::to_string(getpid()))) {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) FOld = old;
    std::filesystem::create_directories(FFolder);
    setenv("XDG_CONFIG_HOME", FFolder.c_str(), 1);
  }
  ~TOwnConfigFolder() {
    if (FOld)
      setenv("XDG_CONFIG_HOME", FOld->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }
  TOwnConfigFolder(const TOwnConfigFolder&) = delete;
  TOwnConfigFolder& operator=(const TOwnConfigFolder&) = delete;

 private:
  std::filesystem::path FFolder;
  std::optional<std::string> FOld;
};

TEST(CombustionStandards, TheCheckReportTestsEveryStandardOfTheProjectInTurn) {
  const TOwnConfigFolder config;
  TCombustionEnv env;
  TVerbrennung& plant = Plant(env, 0.4);  // SO2 1000 mg/Nm³
  TStandardCollection standards;
  auto strict = MakeStandard();
  strict->SetDomName("Streng");
  AddRegulation(*strict, "Alle", 0, 1e9, {{TKindOfStandard::kos_EConc, eiSO2, 400, 0}});
  auto loose = MakeStandard();
  loose->SetDomName("Locker");
  AddRegulation(*loose, "Alle", 0, 1e9, {{TKindOfStandard::kos_EConc, eiSO2, 2000, 0}});
  standards.AddObject(std::move(strict));
  standards.AddObject(std::move(loose));
  const TScopedProjectCollection slot(TCollectionSlot::Standards, &standards);

  GetInitFile().SetFullStandardTest(false);
  std::string html = StandardsCheckReport(plant);
  const auto first = html.find("<h3>Standard Streng</h3>");
  const auto second = html.find("<h3>Standard Locker</h3>");
  ASSERT_NE(first, std::string::npos) << html;
  ASSERT_NE(second, std::string::npos) << html;
  EXPECT_LT(first, second) << "in the order of the collection";
  EXPECT_NE(html.find("nicht eingehalten"), std::string::npos) << "the strict limit fails: " << html;
  // Characters from 128 on are written as references.
  EXPECT_EQ(html.find("Pr&#252;fe alle Regeln"), std::string::npos) << "the partial test reports failures only";

  GetInitFile().SetFullStandardTest(true);
  html = StandardsCheckReport(plant);
  EXPECT_NE(html.find("Pr&#252;fe alle Regeln"), std::string::npos) << html;

  // A rule on no emission stops the test; the report says why and keeps what came before.
  AddRegulation(*standards.Standard(1), "Leer", 0, 1e9, {{TKindOfStandard::kos_EConc, 0, 1}});
  html = StandardsCheckReport(plant);
  EXPECT_NE(html.find("<h3>Standard Locker</h3>"), std::string::npos);
  EXPECT_NE(html.find("Exception Rule get AK"), std::string::npos) << html;
  EXPECT_NE(html.find("</html>"), std::string::npos);

  modeltest::Headless().Clear();
  ShowStandardsCheck(plant);
  ASSERT_EQ(modeltest::Headless().Reports().size(), 1u);
  EXPECT_EQ(modeltest::Headless().Reports()[0].Title, "Überprüfung Umweltstandards: " + plant.GetName());
}

// A stored rule may hold a reference O2 content no flue gas can be shown at
// (the editors refuse one, a file may still carry it). Scaled to 21 % the
// plant's 1 000 mg SO2/Nm³ at 0 % would read 1 000 × (21 − 21)/21 = 0 and
// pass "SO2 ≤ 10 mg/Nm³"; at 30 % or no number it is no figure at all. Such
// a rule cannot be judged: the check names the rule and why, never says it or
// its standard is kept.
TEST(CombustionStandards, ARuleAtAReferenceO2NoFlueGasHasIsNeverSaidKept) {
  for (const double stored : {21.0, 30.0, std::nan("")}) {
    SCOPED_TRACE(stored);
    TCombustionEnv env;
    TVerbrennung& plant = Plant(env, 0.4);
    TStandardCollection standards;
    auto standard = MakeStandard();
    standard->SetDomName("Luft");
    TRegulation& regulation = AddRegulation(*standard, "Alle", 0, 1e9, {{TKindOfStandard::kos_EConc, eiSO2, 10, 17.25}});
    // The rule as a file holds it, its content replaced by `stored`.
    TRule& rule = *regulation.GetRule(0);
    TQ6MemoryBinaryWriter record, from, to;
    rule.Store(record);
    from.WriteDouble(17.25);
    to.WriteDouble(stored);
    std::string bytes = record.Data();
    const std::size_t at = bytes.find(from.Data());
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, from.Data().size(), to.Data());
    TQ6MemoryReader reader(bytes);
    rule.Load(reader);
    ASSERT_FALSE(rule.HoldsUsableO2());
    standards.AddObject(std::move(standard));
    const TScopedProjectCollection slot(TCollectionSlot::Standards, &standards);

    EXPECT_FALSE(TestStandard(*standards.Standard(0), plant, nullptr, TTestStandard::ts_None));
    GetInitFile().SetFullStandardTest(true);
    const std::string html = StandardsCheckReport(plant);
    EXPECT_NE(html.find("Der Bezugs-O2-Gehalt der Regel 'Alle: SO2"), std::string::npos) << html;
    EXPECT_EQ(html.find(" wird eingehalten"), std::string::npos) << html;
  }
}

TEST(CombustionStandards, WithoutStandardsTheCheckReportIsEmpty) {
  TCombustionEnv env;
  TVerbrennung& plant = Plant(env, 0.4);
  const std::string html = StandardsCheckReport(plant);
  EXPECT_EQ(html.find("<h3>"), std::string::npos);
  EXPECT_NE(html.find("</html>"), std::string::npos);
}

}  // namespace
}  // namespace lirvo
