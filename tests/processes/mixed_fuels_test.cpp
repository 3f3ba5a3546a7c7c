// Mixed fuels: the composition, heating values, density and biogenic share an
// energy mixer derives from its inputs, when it makes a fuel of its own and
// when it reuses one, the shares its page shows, and what the gas mixture
// does without CO2.
#include "processes/mixed_fuels.h"

#include "core/check_flags.h"
#include "core/html_writer.h"
#include "core/settings.h"
#include "html_table_rows.h"
#include "mixer_test_support.h"
#include "processes/process_collection_commands.h"
#include "refdata/gas_fuels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using mixertest::TMixerEnv;
using S = TContentSolidFuel;

/// The heating-value basis is the lower one: an entered lower heating value
/// stays as entered while it lies within 3 % of the composition's.
class MixedFuel : public ::testing::Test {
 protected:
  void SetUp() override { Q6().Settings().SetCalcLHV(true); }

  /// A solid fuel of the composition (carbon the rest) with lower heating
  /// value `hu` and density `density`.
  TFBrennstoff& Fuel(const std::string& name, std::vector<std::pair<S, double>> contents, double hu,
                     double density = 1) {
    auto& fuel = Env.Make<TFBrennstoff>(name);
    for (auto [content, value] : contents) fuel.SetSfContent(content, value);
    fuel.SetHu(hu);
    fuel.SetDensity(density);
    return fuel;
  }

  /// An energy mixer of the fuels with the shares, whose output follows its inputs.
  TEDispatcher& Mixer(const std::string& name, std::vector<std::pair<TLirvoObject*, double>> inputs) {
    auto& mixer = Env.Make<TEDispatcher>(name);
    for (auto [fuel, share] : inputs)
      mixer.AddEingang(&Env.Supplier("Lieferant " + fuel->GetName(), fuel), nullptr, share);
    mixer.SetIsOutputSelectable(false);
    return mixer;
  }

  static TSolidFuelMix& SolidMix(TEDispatcher& mixer) {
    auto* fuel = dynamic_cast<TSolidFuelMix*>(mixer.GetErzeugnis());
    if (!fuel) throw EQ6InternalError("no solid mixed fuel");
    return *fuel;
  }

  TMixerEnv Env;
};

TEST_F(MixedFuel, EqualHeatingValuesGivePlainAveragesAndTheHarmonicMeanDensity) {
  // Carbon only (34.8 MJ/kg from the composition) and 3 % ash (33.756): 34 lies within 3 % of both.
  TFBrennstoff& a = Fuel("A", {}, 34, 1);
  TFBrennstoff& b = Fuel("B", {{S::sCA, 3}}, 34, 3);
  ASSERT_EQ(a.GetHu(), 34);
  ASSERT_EQ(b.GetHu(), 34);
  TSolidFuelMix& mix = SolidMix(Mixer("Mix", {{&a, 0.5}, {&b, 0.5}}));
  EXPECT_DOUBLE_EQ(mix.GetHu(), 34);
  EXPECT_DOUBLE_EQ(mix.GetHo(), 34);
  EXPECT_DOUBLE_EQ(mix.GetSfGehalt(S::sCA), 1.5);
  EXPECT_DOUBLE_EQ(mix.GetSfGehalt(S::sCC), 98.5);
  // 0.5 / 34 kg at 1 kg/l and as much at 3 kg/l: 2 · m / (m / 1 + m / 3) = 1.5, not 2.
  EXPECT_DOUBLE_EQ(mix.Density(), 1.5);
  EXPECT_DOUBLE_EQ(mix.GetSpecWeight(), a.GetSpecWeight());
}

TEST_F(MixedFuel, BothHeatingValuesBelongToTheMassesOfTheCountedBasis) {
  // 33 % carbon, 57 % water, 10 % ash: Hu 10, Ho 10 + 57 · 0.025 = 11.425 MJ/kg;
  // 92 % carbon, 8 % hydrogen: Hu 40, Ho 40 + 9 · 8 · 0.025 = 41.8 MJ/kg.
  TFBrennstoff& wet = Fuel("Nass", {{S::sCW, 57}, {S::sCA, 10}}, 10);
  TFBrennstoff& rich = Fuel("Reich", {{S::sCH, 8}}, 40);
  ASSERT_EQ(wet.GetHu(), 10);
  ASSERT_EQ(rich.GetHu(), 40);
  ASSERT_DOUBLE_EQ(wet.GetHo(), 11.425);
  ASSERT_DOUBLE_EQ(rich.GetHo(), 41.8);
  TSolidFuelMix& mix = SolidMix(Mixer("Mix", {{&wet, 0.5}, {&rich, 0.5}}));

  struct TCase {
    const char* Basis;
    bool CalcLHV;
    double WetShare;  // mass share of the wet fuel
    double Hu, Ho;
  };
  const TCase cases[] = {
      // m = 0.5 / 10 + 0.5 / 40 = 0.05 + 0.0125 kg: shares 0.8 and 0.2, Hu = 1 / 0.0625 = 16,
      // Ho = 0.8 · 11.425 + 0.2 · 41.8 = 9.14 + 8.36 = 17.5 (not 1 / (0.5 / 11.425 + 0.5 / 41.8) = 17.945).
      {"lower", true, 0.8, 16, 17.5},
      // m = 0.5 / 11.425 + 0.5 / 41.8: wet share 41.8 / (11.425 + 41.8) = 41.8 / 53.225,
      // Ho = 2 · 11.425 · 41.8 / 53.225 = 955.13 / 53.225, Hu = 40 − 30 · 41.8 / 53.225.
      {"upper", false, 41.8 / 53.225, 40 - 30 * 41.8 / 53.225, 955.13 / 53.225},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Basis);
    Q6().Settings().SetCalcLHV(c.CalcLHV);
    mix.UpdateMix();
    EXPECT_NEAR(mix.GetHu(), c.Hu, 1e-12);
    EXPECT_NEAR(mix.GetHo(), c.Ho, 1e-12);
    EXPECT_NEAR(mix.GetSfGehalt(S::sCW), c.WetShare * 57, 1e-12);
    EXPECT_NEAR(mix.GetSfGehalt(S::sCA), c.WetShare * 10, 1e-12);
    EXPECT_NEAR(mix.GetSfGehalt(S::sCH), (1 - c.WetShare) * 8, 1e-12);
    EXPECT_NEAR(mix.GetSfGehalt(S::sCC), c.WetShare * 33 + (1 - c.WetShare) * 92, 1e-12);
  }
  Q6().Settings().SetCalcLHV(true);
  mix.UpdateMix();
  EXPECT_DOUBLE_EQ(mix.GetSpecWeight() * 16, wet.GetSpecWeight() * 10);  // mass per energy
}

// The fuel's page shows each input's share of the energy, of the mass and of
// the volume. 30 and 70 TJ are 30 % and 70 % of the energy, as the shares 0.3
// and 0.7 are; at 10 and 40 MJ/kg that is 3 and 1.75 kg, 63.16 % and 36.84 %
// of the mass, and at 1 and 3.5 kg/l 3 and 0.5 l, 85.71 % and 14.29 % of the
// volume.
TEST_F(MixedFuel, ThePageShowsEachInputsShareOnSharesAndOnAmountsAlike) {
  TFBrennstoff& lean = Fuel("Mager", {{S::sCW, 57}, {S::sCA, 10}}, 10, 1);
  TFBrennstoff& rich = Fuel("Reich", {{S::sCH, 8}}, 40, 3.5);
  struct TCase {
    const char* Name;
    bool Shares;
    double Lean, Rich;
  } const cases[] = {{"shares 0.3 + 0.7", true, 0.3, 0.7}, {"30 + 70 TJ", false, 30, 70}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEDispatcher& mixer = Mixer(std::string("Mix ") + c.Name, {{&lean, c.Lean}, {&rich, c.Rich}});
    mixer.SetProzentBezug(c.Shares);
    TSolidFuelMix& mix = SolidMix(mixer);
    mix.UpdateMix();
    TQ6HtmlMemoryWriter writer;
    mix.EnumProperties(true, writer, false, false, false, 0);
    const auto rows = test::Rows(writer.GetText());
    ASSERT_TRUE(rows.count("Mager") && rows.count("Reich")) << writer.GetText();
    const std::vector<std::string>& first = rows.at("Mager");
    const std::vector<std::string>& second = rows.at("Reich");
    ASSERT_GE(first.size(), 7u);
    ASSERT_GE(second.size(), 7u);
    EXPECT_NEAR(test::CellNumber(first[1]), 30, 1e-9);
    EXPECT_NEAR(test::CellNumber(second[1]), 70, 1e-9);
    EXPECT_NEAR(test::CellNumber(first[3]), 300 / 4.75, 1e-3);
    EXPECT_NEAR(test::CellNumber(second[3]), 175 / 4.75, 1e-3);
    EXPECT_NEAR(test::CellNumber(first[5]), 300 / 3.5, 1e-3);
    EXPECT_NEAR(test::CellNumber(second[5]), 50 / 3.5, 1e-3);
  }
}

TEST_F(MixedFuel, TheBiogenicShareFollowsTheCarbonOfEachOrigin) {
  struct TCase {
    const char* Name;
    double BiogenA, BiogenB;
    double Expected;
  };
  for (const TCase& c : {TCase{"half biogenic", 1, 0, 0.5}, TCase{"fossil", 0, 0, 0},
                         TCase{"fully biogenic", 1, 1, 1}, TCase{"a quarter of a quarter", 0.25, 0, 0.125}}) {
    SCOPED_TRACE(c.Name);
    TFBrennstoff& a = Fuel(std::string("A ") + c.Name, {}, 34);
    TFBrennstoff& b = Fuel(std::string("B ") + c.Name, {}, 34);
    a.SetBiogenShare(c.BiogenA);
    b.SetBiogenShare(c.BiogenB);
    TSolidFuelMix& mix = SolidMix(Mixer(std::string("Mix ") + c.Name, {{&a, 0.5}, {&b, 0.5}}));
    EXPECT_DOUBLE_EQ(mix.BiogenShare(), c.Expected);
  }
}

TEST(MixtureBiogenShare, ClampsTheFossilShareToZeroToOne) {
  struct TCase {
    double Fossil;
    double Biogen;
  };
  for (const TCase& c : {TCase{0.25, 0.75}, TCase{1 + 1e-15, 0}, TCase{-1e-15, 1}, TCase{7, 0}, TCase{-3, 1},
                         TCase{std::numeric_limits<double>::quiet_NaN(), 0}}) {
    SCOPED_TRACE(c.Fossil);
    EXPECT_EQ(MixtureBiogenShare(c.Fossil), c.Biogen);
  }
}

TEST_F(MixedFuel, TheMixerReusesItsFuelAndACopyGetsOneOfItsOwn) {
  TFBrennstoff& a = Fuel("A", {}, 34);
  TFBrennstoff& b = Fuel("B", {{S::sCA, 3}}, 34);
  TEDispatcher& mixer = Mixer("Kohlemix", {{&a, 0.5}, {&b, 0.5}});
  TSolidFuelMix& fuel = SolidMix(mixer);
  EXPECT_EQ(fuel.Mixer(), &mixer);
  EXPECT_EQ(fuel.DomName(), "Brennstoffmischung Kohlemix");
  EXPECT_EQ(fuel.EngName(), "Fuel Mix Kohlemix");
  EXPECT_EQ(mixer.EnergyMix(), TEnergyMix::emSolid);
  const int products = Env.Products().Count();
  mixer.SetInputValue(0, 0.25);
  mixer.SetInputValue(1, 0.75);
  EXPECT_EQ(&SolidMix(mixer), &fuel);
  EXPECT_EQ(Env.Products().Count(), products);
  EXPECT_DOUBLE_EQ(fuel.GetSfGehalt(S::sCA), 0.75 * 3);

  // A copy of the mixer (its record read into a new process) still names the
  // first mixer's fuel; its first update makes a fuel of its own.
  for (bool maker : {false, true}) {
    SCOPED_TRACE(maker ? "maker mode" : "user mode");
    Q6().MakerMode = maker;
    modeltest::Headless().Clear();
    auto copy = modeltest::LoadAt<TEDispatcher>(modeltest::StoredRecord(mixer), 243);
    copy->SetGUID(Q6().NewGUID());
    copy->SetDomName("Kopie");
    copy->SetEngName("Kopie");
    auto& added = static_cast<TEDispatcher&>(Env.Processes().AddObject(std::move(copy)));
    ASSERT_EQ(added.GetErzeugnis(), &fuel);
    // Its check only reports: no fuel is made, no message shown.
    const int before = Env.Products().Count();
    (void)added.Check();
    EXPECT_EQ(added.GetErzeugnis(), &fuel);
    EXPECT_EQ(Env.Products().Count(), before);
    EXPECT_TRUE(modeltest::Headless().Texts().empty());
    added.UpdateFuelMix();
    TSolidFuelMix& own = SolidMix(added);
    EXPECT_NE(&own, &fuel);
    EXPECT_EQ(own.Mixer(), &added);
    EXPECT_EQ(fuel.Mixer(), &mixer);
    const std::vector<std::string> texts = modeltest::Headless().Texts();
    EXPECT_EQ(texts.size(), maker ? 1u : 0u);
    if (maker && !texts.empty()) {
      EXPECT_EQ(texts.front(), "Mixer Kopie fixed");
    }
  }
  EXPECT_EQ(Env.Products().Count(), products + 2);
}

TEST_F(MixedFuel, InputsOfMixedKindsLeaveTheOutputAlone) {
  TFBrennstoff& coal = Fuel("Kohle", {}, 34);
  auto& gas = Env.Make<TGas>("Erdgas");
  auto& mixer = Env.Make<TEDispatcher>("Mix");
  mixer.SetErzeugnis(&coal);
  mixer.AddEingang(&Env.Supplier("Grube", &coal), nullptr, 0.5);
  mixer.AddEingang(&Env.Supplier("Gasfeld", &gas), nullptr, 0.5);
  EXPECT_FALSE(mixer.CanMixFuel());
  mixer.SetIsOutputSelectable(false);
  EXPECT_TRUE(mixer.IsOutputSelectable());  // refused: not fuels of one kind
  mixer.SetEnergyMix(TEnergyMix::emSolid);  // forced: the derivation finds no common kind
  EXPECT_EQ(mixer.EnergyMix(), TEnergyMix::emOther);
  EXPECT_EQ(mixer.GetErzeugnis(), &coal);
}

TEST_F(MixedFuel, NothingIsRecomputedWhileAProjectIsRead) {
  TFBrennstoff& a = Fuel("A", {}, 34);
  TFBrennstoff& b = Fuel("B", {{S::sCA, 3}}, 34);
  TEDispatcher& mixer = Mixer("Mix", {{&a, 0.5}, {&b, 0.5}});
  TSolidFuelMix& fuel = SolidMix(mixer);
  b.SetSfContent(S::sCA, 5);
  Q6().ProjectLoading = true;
  fuel.UpdateMix();
  EXPECT_DOUBLE_EQ(fuel.GetSfGehalt(S::sCA), 1.5);
  Q6().ProjectLoading = false;
  fuel.UpdateMix();
  EXPECT_DOUBLE_EQ(fuel.GetSfGehalt(S::sCA), 2.5);
}

TEST_F(MixedFuel, UpdatingTheMixersRecomputesEveryDerivedFuel) {
  TFBrennstoff& a = Fuel("A", {}, 34);
  TFBrennstoff& b = Fuel("B", {{S::sCA, 3}}, 34);
  TSolidFuelMix& first = SolidMix(Mixer("Erster", {{&a, 0.5}, {&b, 0.5}}));
  auto& chosen = Env.Make<TFuelMixer>("Kessel");  // a fuel mixer never derives its output
  chosen.AddEingang(&Env.Supplier("Grube", &a), nullptr, 0.5);
  chosen.AddEingang(&Env.Supplier("Zeche", &b), nullptr, 0.5);
  const int products = Env.Products().Count();
  b.SetSfContent(S::sCA, 5);
  UpdateMixer(Env.Processes());
  EXPECT_DOUBLE_EQ(first.GetSfGehalt(S::sCA), 2.5);
  EXPECT_EQ(chosen.GetErzeugnis(), nullptr);
  EXPECT_EQ(Env.Products().Count(), products);
}

TEST_F(MixedFuel, ASolidMixtureRefusesAGasInput) {
  auto& gas = Env.Make<TGas>("Erdgas");
  auto& mixer = Env.Make<TEDispatcher>("Mix");
  mixer.AddEingang(&Env.Supplier("Gasfeld", &gas), nullptr, 1);
  auto& fuel = Env.Make<TSolidFuelMix>("Mischung");
  EXPECT_THROW(fuel.SetMixer(&mixer), EQ6InternalError);
}

// ---- Gas ------------------------------------------------------------------------------------

TEST_F(MixedFuel, GasesMixByVolumeAndKeepTheirFossilCarbon) {
  auto& methane = Env.Make<TGas>("Methan");
  auto& biomethane = Env.Make<TGas>("Biomethan");
  auto& hydrogen = Env.Make<TGas>("Wasserstoff");
  biomethane.SetBiogenShare(1);
  hydrogen.SetGasContent(TContentGas::gcH2, 100);
  hydrogen.SetGasContent(TContentGas::gcCH4, 0);
  ASSERT_GT(hydrogen.GetHu(), 0);

  TEDispatcher& half = Mixer("Halb", {{&methane, 0.5}, {&biomethane, 0.5}});
  auto* halfGas = dynamic_cast<TGasFuelMix*>(half.GetErzeugnis());
  ASSERT_NE(halfGas, nullptr);
  EXPECT_EQ(half.EnergyMix(), TEnergyMix::emGas);
  EXPECT_DOUBLE_EQ(halfGas->GetGasContent(TContentGas::gcCH4), 100);
  EXPECT_DOUBLE_EQ(halfGas->BiogenShare(), 0.5);
  EXPECT_EQ(halfGas->Check() & static_cast<std::uint32_t>(TCheckFlag::FaultyMixer), 0u);

  // Equal energy of methane and hydrogen: volumes in the inverse ratio of
  // their heating values on the basis the energies are counted on.
  TEDispatcher& blend = Mixer("Beimischung", {{&methane, 0.5}, {&hydrogen, 0.5}});
  auto* blendGas = dynamic_cast<TGasFuelMix*>(blend.GetErzeugnis());
  ASSERT_NE(blendGas, nullptr);
  struct TCase {
    const char* Basis;
    bool CalcLHV;
    double Hydrogen;  // volume share
  };
  // Hydrogen Hu 10.784, Ho 12.745; methane Hu 35.885, Ho 39.819 MJ/Nm³.
  for (const TCase& c : {TCase{"lower", true, 35.885 / (10.784 + 35.885)},     // 0.76892
                         TCase{"upper", false, 39.819 / (12.745 + 39.819)}}) {  // 0.75753
    SCOPED_TRACE(c.Basis);
    Q6().Settings().SetCalcLHV(c.CalcLHV);
    blendGas->UpdateMix();
    EXPECT_NEAR(blendGas->GetGasContent(TContentGas::gcH2), 100 * c.Hydrogen, 1e-9);
    EXPECT_NEAR(blendGas->GetGasContent(TContentGas::gcCH4), 100 * (1 - c.Hydrogen), 1e-9);
    EXPECT_NEAR(blendGas->BiogenShare(), 0, 1e-12);
  }
}

TEST_F(MixedFuel, AGasMixtureWithoutCarbonCountsAsFossilAndIsFlagged) {
  auto& h1 = Env.Make<TGas>("Wasserstoff 1");
  auto& h2 = Env.Make<TGas>("Wasserstoff 2");
  for (TGas* gas : {&h1, &h2}) {
    gas->SetGasContent(TContentGas::gcH2, 100);
    gas->SetGasContent(TContentGas::gcCH4, 0);
    gas->SetBiogenShare(1);
  }
  TEDispatcher& mixer = Mixer("Wasserstoffmix", {{&h1, 0.5}, {&h2, 0.5}});
  auto* gas = dynamic_cast<TGasFuelMix*>(mixer.GetErzeugnis());
  ASSERT_NE(gas, nullptr);
  EXPECT_EQ(gas->AbgasCO2(), 0);
  EXPECT_TRUE(gas->BiogenShareUndefined());
  EXPECT_EQ(gas->BiogenShare(), 0);
  EXPECT_TRUE(HasFlag(gas->Check(), TCheckFlag::FaultyMixer));
}

}  // namespace
}  // namespace lirvo
