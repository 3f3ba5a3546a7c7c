/*
 * Checks the combustion arithmetic of gas fuels in three layers: the table of constants for single
 * components, the free functions that weigh those constants by a composition, and the TGas product
 * that caches and stores the results. A composition holds shares in percent by volume, indexed
 * through GasIndex. The same natural gas and biogas pass through the free functions first and
 * through TGas afterwards, against the same expected numbers, so a difference points to the class
 * and not to the formulas. Methane is the filler component: TGas starts as pure methane, and
 * UpdateCH4Gehalt has to follow a change of other shares before the sum is 100 again.
 */
#include "refdata/gas_fuels.h"

#include "core/check_flags.h"
#include "core/errors.h"
#include "fuel_test_support.h"
#include "refdata/emission_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace lirvo {
namespace {

using enum TContentGas;

// Components not listed stay at 0 because the array is value-initialised. A component listed twice
// keeps its last share, and nothing here checks that the shares add up to 100.
TGasComposition Gas(std::initializer_list<std::pair<TContentGas, double>> shares) {
  TGasComposition x{};
  for (auto [gc, share] : shares) x[GasIndex(gc)] = share;
  return x;
}

// A natural gas of the North Sea kind.
const TGasComposition kNaturalGas =
    Gas({{gcCH4, 89}, {gcC2H6, 5}, {gcC3H8, 1.5}, {gcC4Hn, 0.3}, {gcC4Hi, 0.2}, {gcCO2, 1.5}, {gcN2, 2.5}});
// A biogas with hydrogen sulphide.
const TGasComposition kBiogas = Gas({{gcCH4, 60}, {gcCO2, 38}, {gcN2, 1.8}, {gcH2S, 0.2}});

TEST(GasComponentTable, HeatingValuesGasVolumesAndDensitiesOfSampleComponents) {
  const auto& h2 = GasComponent(gcH2);
  EXPECT_EQ(h2.PlainName, "H2");
  EXPECT_EQ(h2.HtmlName, "H<sub>2</sub>");
  EXPECT_EQ(h2.DbColumn, "H2_C");
  // Heating values are stored per percent of share, the other columns per whole Nm³. A mixture's
  // heating value is therefore the plain sum of share times value, while flue gas, air and density
  // sums are divided by 100.
  EXPECT_EQ(h2.HHV, 0.12745);
  EXPECT_EQ(h2.LHV, 0.10784);
  EXPECT_EQ(h2.FlueGas, 1.8838);
  EXPECT_EQ(h2.Air, 2.383);
  EXPECT_EQ(h2.Density, 0.0899);
  EXPECT_EQ(h2.Carbon, 0);

  const auto& c3h6 = GasComponent(gcC3H6);
  EXPECT_EQ(c3h6.HtmlName, "C<sub>3</sub>H<sub>6</sub>");
  EXPECT_EQ(c3h6.HHV, 0.93576);
  EXPECT_EQ(c3h6.LHV, 0.87578);
  EXPECT_EQ(c3h6.FlueGas, 20.3218);
  EXPECT_EQ(c3h6.Air, 21.8665);
  EXPECT_EQ(c3h6.Density, 1.91);
  EXPECT_EQ(c3h6.Carbon, 3);

  const auto& h2s = GasComponent(gcH2S);
  EXPECT_EQ(h2s.HtmlName, "H<sub>2</sub>S");
  EXPECT_EQ(h2s.DbColumn, "H2S_C");
  EXPECT_EQ(h2s.HHV, 0.25394);
  EXPECT_EQ(h2s.LHV, 0.23413);
  EXPECT_EQ(h2s.FlueGas, 6.6965);
  EXPECT_EQ(h2s.Air, 7.2251);
  EXPECT_EQ(h2s.Density, 1.5385977426636568);

  EXPECT_EQ(GasComponent(gcCO).HtmlName, "CO");
  // Carbon monoxide holds no hydrogen, so its flue gas has no water vapour to condense and the two
  // heating values coincide.
  EXPECT_EQ(GasComponent(gcCO).HHV, GasComponent(gcCO).LHV);
  EXPECT_EQ(GasComponent(gcCO2).Density, 1.977);
  EXPECT_EQ(GasComponent(gcN2).Density, 1.2505);
  EXPECT_EQ(GasComponent(gcC4Hi).DbColumn, "C4HI_C");
  EXPECT_EQ(kFuelDensityCO2, 1.9770867026055705);
}

TEST(GasComponentTable, FuelConstantsAgreeWithTheEmissionCatalogue) {
  EXPECT_EQ(kSolidFuelMolarMassCO2, MolekularGewicht(12));
  EXPECT_DOUBLE_EQ(kGasMolarMassH2S / 22.414, KonzToPpm(8));
  // The fuels weigh the real gases, the catalogue's ppm factors the ideal
  // ones (M / 22.414): CO2 1.9771 against 1.9635, H2S 1.5386 against 1.5205.
  EXPECT_NEAR(kFuelDensityCO2 / KonzToPpm(12), 1, 0.01);
  // The ratio is 1.5386 / 1.5205 = 1.0119, outside the 0.01 that is enough for CO2 (1.0069), hence
  // the wider tolerance.
  EXPECT_NEAR(kGasDensityH2S / KonzToPpm(8), 1, 0.015);
  EXPECT_EQ(GasComponent(gcH2S).Density, kGasDensityH2S);
}

// The dry flue gas of one Nm³ of a component: what it burns to or passes on
// (CO2 of each carbon atom, SO2 of the sulphur, its own N2) and the nitrogen
// of its combustion air, 0.79 · Air. Acetylene: 2 + 0.79 · 11.9048 = 11.4048;
// carbon monoxide: 1 + 0.79 · 2.386 = 2.8849. The heavier hydrocarbons' air
// counts the real gases, so the rows hold within 0.6 %.
TEST(GasComponentTable, DryFlueGasIsTheProductsAndTheNitrogenOfTheAir) {
  struct TCase {
    TContentGas Gas;
    double Products;  // Nm³ CO2 + SO2 + N2 per Nm³
  };
  // Hydrogen has 0 products because its water is not part of the dry flue gas; what remains is
  // 0.79 · 2.383 = 1.8826 against 1.8838 in the table. CO2 and N2 count 1 as they pass through
  // unburnt.
  const TCase cases[] = {{gcH2, 0},  {gcCH4, 1},  {gcC2H6, 2}, {gcC2H4, 2}, {gcC2H2, 2},
                         {gcC3H8, 3}, {gcC3H6, 3}, {gcC4Hn, 4}, {gcC4Hi, 4}, {gcC4H8, 4},
                         {gcCO, 1},  {gcCO2, 1},  {gcN2, 1},   {gcH2S, 1}};
  for (const TCase& c : cases) {
    const TGasComponentData& d = GasComponent(c.Gas);
    SCOPED_TRACE(d.PlainName);
    const double expected = c.Products + 0.79 * d.Air;
    EXPECT_NEAR(d.FlueGas, expected, 0.006 * expected);
  }
}

TEST(GasComponentTable, ButanesShareAllButHeatingValues) {
  const auto& n = GasComponent(gcC4Hn);
  const auto& i = GasComponent(gcC4Hi);
  EXPECT_EQ(n.FlueGas, i.FlueGas);
  EXPECT_EQ(n.Air, i.Air);
  EXPECT_EQ(n.Density, i.Density);
  EXPECT_NE(n.HHV, i.HHV);
  EXPECT_NE(n.LHV, i.LHV);
}

TEST(GasComponentTable, ValueOutsideTheEnumerationIsRefused) {
  // The cast makes a value that no enumerator has; the lookup must throw instead of reading past
  // the table.
  EXPECT_THROW(GasComponent(static_cast<TContentGas>(14)), EQ6InternalError);
}

// With a share of 100 the sums reduce to methane's own table row, which makes this the simplest
// check of the scaling of each function.
TEST(GasComputation, PureMethane) {
  auto x = Gas({{gcCH4, 100}});
  EXPECT_DOUBLE_EQ(GasHuRech(x), 35.885);
  EXPECT_DOUBLE_EQ(GasHoRech(x), 39.819);
  EXPECT_DOUBLE_EQ(GasSpezMasse(x), 0.72);
  EXPECT_DOUBLE_EQ(GasAbgas(x), 8.5538);
  EXPECT_DOUBLE_EQ(GasLuft(x), 9.5611);
  EXPECT_DOUBLE_EQ(GasAbgasCO2(x), 100);
  // The CO2 content of the dry flue gas in percent is the CO2 from 100 Nm³ of gas over the flue
  // gas of one Nm³: 100 / 8.5538 = 11.69.
  EXPECT_DOUBLE_EQ(GasVolCO2(x), 100 / 8.5538);
  EXPECT_EQ(GasNMVOCGehalt(x), 0);
  // The factor 10000 joins 1e6 mg per kg with 1/100 for the percent share, so the result is mg CO2
  // per MJ, about 55095 here. The caller chooses the basis by the heating value it passes.
  EXPECT_DOUBLE_EQ(GasBrEFCO2(x, GasHuRech(x)), 100 * 1.9770867026055705 * 10000 / 35.885);
  EXPECT_EQ(GasBrEFSO2(x, GasHuRech(x)), 0);
  EXPECT_TRUE(GasSumOK(x, 0.001));
}

// Values worked out by hand (exact decimal sums of the table values).
TEST(GasComputation, NaturalGasByHand) {
  const auto& x = kNaturalGas;
  EXPECT_DOUBLE_EQ(GasSumContent(x), 100);
  EXPECT_DOUBLE_EQ(GasHuRech(x), 37.17105);
  EXPECT_DOUBLE_EQ(GasHoRech(x), 41.140966);
  EXPECT_DOUBLE_EQ(GasAbgas(x), 8.902965);
  EXPECT_DOUBLE_EQ(GasLuft(x), 9.879798);
  EXPECT_DOUBLE_EQ(GasSpezMasse(x), 0.8129175);
  // CO2 formed by 100 Nm³ of gas, counted by carbon atoms: 89 + 2 · 5 + 3 · 1.5 + 4 · (0.3 + 0.2)
  // + 1.5 = 107. It may exceed 100 because the heavier hydrocarbons give several volumes each.
  EXPECT_DOUBLE_EQ(GasAbgasCO2(x), 107);
  // Hydrocarbons other than methane: 5 + 1.5 + 0.3 + 0.2 = 7.
  EXPECT_DOUBLE_EQ(GasNMVOCGehalt(x), 7);
  EXPECT_NEAR(GasVolCO2(x), 12.018468004760212, 1e-12);
  // Per lower and per upper heating value.
  EXPECT_NEAR(GasBrEFCO2(x, GasHuRech(x)), 56912.106916214645, 1e-8);
  EXPECT_NEAR(GasBrEFCO2(x, GasHoRech(x)), 51420.3475870732, 1e-8);
}

TEST(GasComputation, BiogasWithHydrogenSulphideByHand) {
  const auto& x = kBiogas;
  // Only methane and hydrogen sulphide contribute: 60 · 0.35885 + 0.2 · 0.23413 = 21.577826.
  EXPECT_DOUBLE_EQ(GasHuRech(x), 21.577826);
  EXPECT_DOUBLE_EQ(GasHoRech(x), 23.942188);
  // CO2 and N2 add their own volume: (60 · 8.5538 + 38 + 1.8 + 0.2 · 6.6965) / 100 = 5.543673.
  EXPECT_DOUBLE_EQ(GasAbgas(x), 5.543673);
  EXPECT_NEAR(GasBrEFSO2(x, GasHuRech(x)), 268.0738767320036, 1e-10);
  EXPECT_NEAR(GasBrEFSO2(x, GasHoRech(x)), 241.60078716567688, 1e-10);
  // The raw gas concentration relates the same SO2 mass to the flue gas instead of the heat:
  // 268.0739 · 21.577826 / 5.543673 = 1043.433. It does not depend on the choice of heating value.
  EXPECT_NEAR(GasRohSO2(x), 1043.4330212602047, 1e-9);
  EXPECT_NEAR(GasRohCO2(x), 349505.6379684478, 1e-7);
}

TEST(GasComputation, NoFlueGasOrHeatingValueGivesNaN) {
  // All shares are 0, so the flue gas volume is 0 and a quotient over it has no meaning; NaN marks
  // that.
  TGasComposition empty{};
  EXPECT_TRUE(std::isnan(GasVolCO2(empty)));
  EXPECT_TRUE(std::isnan(GasRohSO2(empty)));
  EXPECT_TRUE(std::isnan(GasRohCO2(empty)));
  auto co2 = Gas({{gcCO2, 100}});
  EXPECT_EQ(GasHuRech(co2), 0);
  EXPECT_TRUE(std::isnan(GasBrEFCO2(co2, kGasNoHeatingValue)));
  EXPECT_TRUE(std::isnan(GasBrEFSO2(co2, 0)));
}

TEST(GasComputation, MethaneRemainderAndSumCheck) {
  auto x = Gas({{gcH2, 10}, {gcN2, 5}});
  EXPECT_DOUBLE_EQ(GasMethaneRemainder(x), 85);
  EXPECT_FALSE(GasSumOK(x, 0.001));
  // The sum is now 99.9995, off by 0.0005: inside a tolerance of 0.001 and outside one of 0.0001.
  x[GasIndex(gcCH4)] = 84.9995;
  EXPECT_TRUE(GasSumOK(x, 0.001));
  EXPECT_FALSE(GasSumOK(x, 0.0001));
}

TEST(GasComputation, RescalingKeepsTheSumWhenOneShareIsReplaced) {
  auto x = kNaturalGas;
  // The share passed is the one replaced: the sum stays 100.
  GasGehaltUmrechnung(x, 10, x[GasIndex(gcN2)]);
  EXPECT_EQ(x[GasIndex(gcN2)], 10);
  EXPECT_NEAR(GasSumContent(x), 100, 1e-12);
  // The other shares are scaled by what is left after the change over what was left before it,
  // (100 - 10) / (100 - 2.5), so methane goes from 89 to about 82.15 and the proportions among the
  // others stay.
  EXPECT_NEAR(x[GasIndex(gcCH4)], 89 * 90.0 / 97.5, 1e-12);
  // A share of 100 leaves nothing to rescale.
  auto pure = Gas({{gcCH4, 100}});
  GasGehaltUmrechnung(pure, 40, pure[GasIndex(gcCH4)]);
  // The scale factor would be 60 / 0 here; the replaced share must still take its new value.
  EXPECT_EQ(pure[GasIndex(gcCH4)], 40);
}

// --- the gas class ------------------------------------------------------------

using namespace fueltest;

// Builds a gas through the setters as an editor would. The methane share in x is skipped and comes
// out as the remainder, so x must add up to 100 for the gas to match it. The callers set up a
// TFuelEnv first.
std::unique_ptr<TGas> NewGas(const TGasComposition& x) {
  auto gas = producttest::MakeProduct<TGas>("Erdgas H");
  for (std::size_t i = 0; i < kGasContentCount; ++i)
    if (i != GasIndex(gcCH4)) gas->SetGasContent(static_cast<TContentGas>(i), x[i]);
  // Must come after the loop: the setters leave methane at its initial 100, and only this call
  // brings the sum back to 100.
  gas->UpdateCH4Gehalt();
  return gas;
}

TEST(Gas, NewGasIsPureMethane) {
  TFuelEnv env;
  auto gas = producttest::MakeProduct<TGas>("Methan");
  EXPECT_EQ(gas->GetGasContent(gcCH4), 100);
  EXPECT_DOUBLE_EQ(gas->GetHu(), 35.885);
  EXPECT_DOUBLE_EQ(gas->GetHo(), 39.819);
  EXPECT_DOUBLE_EQ(gas->GetSpezMasse(), 0.72);
  // Mass per unit of heat, kg per MJ of lower heating value: density over Hu, about 0.0201.
  EXPECT_DOUBLE_EQ(gas->ESpezGewichtLHV(), 0.72 / 35.885);
  EXPECT_DOUBLE_EQ(gas->Abgas(), 8.5538);
  EXPECT_DOUBLE_EQ(gas->Luft(), 9.5611);
  EXPECT_DOUBLE_EQ(gas->AbgasCO2(), 100);
  EXPECT_DOUBLE_EQ(gas->VolCO2(), 100 / 8.5538);
  EXPECT_EQ(gas->GetNMVOCGehalt(), 0);
  // Dividing by 35.885 presumes that a fresh environment reports per lower heating value.
  EXPECT_DOUBLE_EQ(gas->BrEFCO2(), 100 * 1.9770867026055705 * 10000 / 35.885);
  EXPECT_EQ(gas->BrEFHCl(), 0);
  EXPECT_EQ(gas->RohFly(), 0);
  EXPECT_EQ(gas->GetRohHm(TContentHeavyMetal::hmHg), 0);
  EXPECT_EQ(gas->GetClassCode(), "A12");
  EXPECT_EQ(gas->GetFuelKind(), 2);
  EXPECT_TRUE(gas->Verbrennungsrechnung());
  EXPECT_FALSE(HasFlag(gas->Check(), TCheckFlag::WrongStoichiometry));
}

TEST(Gas, NaturalGasOnBothHeatingValueBases) {
  TFuelEnv env;
  auto gas = NewGas(kNaturalGas);
  EXPECT_DOUBLE_EQ(gas->GetGasContent(gcCH4), 89);
  EXPECT_DOUBLE_EQ(gas->GetHu(), 37.17105);
  EXPECT_DOUBLE_EQ(gas->GetHo(), 41.140966);
  EXPECT_DOUBLE_EQ(gas->LHVHHVFactor(), 37.17105 / 41.140966);
  EXPECT_DOUBLE_EQ(gas->ESpezGewichtLHV(), 0.8129175 / 37.17105);

  UseLowerHeatingValue(true);
  EXPECT_NEAR(gas->BrEFCO2(), 56912.106916214645, 1e-8);
  // The setting is global and not copied into the gas, so the same object answers differently from
  // now on. BrEFCO2LHV ignores it. The biogas below is still read on the upper basis for this
  // reason.
  UseLowerHeatingValue(false);  // read at the next call
  EXPECT_NEAR(gas->BrEFCO2(), 51420.3475870732, 1e-8);
  EXPECT_NEAR(gas->BrEFCO2LHV(), 56912.106916214645, 1e-8);

  auto biogas = NewGas(kBiogas);
  EXPECT_NEAR(biogas->BrEFSO2(), 241.60078716567688, 1e-10);
  EXPECT_NEAR(biogas->BrEFSO2LHV(), 268.0738767320036, 1e-10);
  EXPECT_NEAR(biogas->RohSO2(), 1043.4330212602047, 1e-9);
}

TEST(Gas, MethaneIsTheRemainder) {
  TFuelEnv env;
  auto gas = producttest::MakeProduct<TGas>("Gas");
  gas->SetGasContent(gcH2, 10);
  EXPECT_EQ(gas->GetGasContent(gcCH4), 100);  // not adjusted by the setter
  EXPECT_FALSE(gas->SumOK());
  EXPECT_TRUE(HasFlag(gas->Check(), TCheckFlag::WrongStoichiometry));
  // The result tells whether methane changed: true for 100 to 90, false for the second call, which
  // finds nothing to do.
  EXPECT_TRUE(gas->UpdateCH4Gehalt());
  EXPECT_EQ(gas->GetGasContent(gcCH4), 90);
  EXPECT_FALSE(gas->UpdateCH4Gehalt());
  EXPECT_TRUE(gas->SumOK());

  // Other shares that leave no room for methane are refused; nothing changes.
  gas->SetGasContent(gcC2H6, 60);
  // The setter checks just the single share, so 10 + 60 + 60 = 130 is accepted here. The excess is
  // found by UpdateCH4Gehalt, where the remainder would be -30.
  gas->SetGasContent(gcC3H8, 60);
  try {
    gas->UpdateCH4Gehalt();
    FAIL();
  } catch (const EQ6Error& e) {
    EXPECT_EQ(std::string(e.what()), "Q6: error in fuel content data");
  }
  // The refusal comes before the assignment, so methane keeps 90 from the last good update.
  EXPECT_EQ(gas->GetGasContent(gcCH4), 90);
}

TEST(Gas, RoomLeftForAComponentIsWhatTheOthersBesidesMethaneLeave) {
  TFuelEnv env;
  auto gas = producttest::MakeProduct<TGas>("Gas");
  EXPECT_EQ(gas->GasContentRoom(gcC2H6), 100);
  gas->SetGasContent(gcH2, 10);
  gas->SetGasContent(gcN2, 25);
  gas->UpdateCH4Gehalt();
  // Methane is left out because it can give way: 100 - 10 - 25 = 65, although methane fills
  // exactly these 65 now.
  EXPECT_EQ(gas->GasContentRoom(gcC2H6), 65);
  EXPECT_EQ(gas->GasContentRoom(gcN2), 90);  // its own share does not count
  EXPECT_EQ(gas->GasContentRoom(gcCH4), 100);
}

TEST(Gas, SharesOutsideTheirRangeAreRefused) {
  TFuelEnv env;
  auto gas = producttest::MakeProduct<TGas>("Gas");
  // NaN needs a case of its own, since comparisons with it are false and a test for below 0 or
  // above 100 alone would let it pass.
  for (double bad : {120.0, -5.0, std::nan("")}) {
    EXPECT_THROW(gas->SetGasContent(gcC2H6, bad), EQ6Error) << bad;
    EXPECT_EQ(gas->GetGasContent(gcC2H6), 0);
  }
}

TEST(Gas, GasThatDoesNotBurn) {
  TFuelEnv env;
  auto gas = producttest::MakeProduct<TGas>("Stickstoff");
  gas->SetGasContent(gcN2, 100);
  gas->UpdateCH4Gehalt();
  EXPECT_EQ(gas->GetGasContent(gcCH4), 0);
  EXPECT_FALSE(gas->Verbrennungsrechnung());
  EXPECT_EQ(gas->GetHu(), 0);
  EXPECT_EQ(gas->GetHo(), 0);
  EXPECT_TRUE(std::isnan(gas->ESpezGewichtLHV()));
  EXPECT_TRUE(std::isnan(gas->BrEFCO2()));
  EXPECT_TRUE(std::isnan(gas->BrEFSO2LHV()));
  EXPECT_DOUBLE_EQ(gas->Abgas(), 1);
  // The shares add up to 100 here, so the flag covers a gas that cannot burn as well as a wrong
  // sum.
  EXPECT_TRUE(HasFlag(gas->Check(), TCheckFlag::WrongStoichiometry));

  // The cached heating values are the stand-in, as the record shows.
  TQ6MemoryBinaryWriter w;
  w.WriteDouble(kGasNoHeatingValue);
  w.WriteDouble(kGasNoHeatingValue);
  EXPECT_NE(producttest::StoredRecord(*gas).find(w.Data()), std::string::npos);
}

TEST(Gas, RecordRoundTrip) {
  TFuelEnv env;
  auto gas = NewGas(kBiogas);
  gas->SetBiogenShare(1);
  auto back = producttest::RoundTrip(*gas);
  EXPECT_EQ(back->GasContent(), gas->GasContent());
  EXPECT_EQ(back->GetHu(), gas->GetHu());
  EXPECT_EQ(back->ESpezGewichtLHV(), gas->ESpezGewichtLHV());
  EXPECT_EQ(back->BiogenShare(), 1);
}

TEST(Gas, OlderRecordsRecomputeTheHeatingValues) {
  for (int version : {243, 235, 225, 200}) {
    SCOPED_TRACE(version);
    // A new environment for each version keeps one pass from influencing the next.
    TFuelEnv env;
    TQ6MemoryBinaryWriter w;
    WriteFuelRecordAt(w, version, "Erdgas", "Natural gas", 1.0, 2.0);
    for (double share : kNaturalGas) w.WriteDouble(share);
    bool consumed = false;
    auto gas = producttest::LoadAt<TGas>(w.Data(), static_cast<std::int16_t>(version), &consumed);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(gas->GasContent(), kNaturalGas);
    // The value follows from the shares; neither 1.0 nor 2.0 written into the record comes back as
    // the heating value.
    EXPECT_DOUBLE_EQ(gas->GetHu(), 37.17105);
    EXPECT_NEAR(gas->BrEFCO2LHV(), 56912.106916214645, 1e-8);
    EXPECT_DOUBLE_EQ(gas->ESpezGewichtLHV(), 0.8129175 / 37.17105);
  }
}

TEST(Gas, RegisteredWithTheSolidFuel) {
  TFuelEnv env;
  auto gas = CreateNewObject<TGas>();
  ASSERT_NE(gas, nullptr);
  EXPECT_NE(dynamic_cast<TGas*>(gas.get()), nullptr);
  auto solid = CreateNewObject<TFBrennstoff>();
  ASSERT_NE(solid, nullptr);
  // Both classes are created and cast in one test, so one registration replacing the other would
  // show up here.
  EXPECT_NE(dynamic_cast<TFBrennstoff*>(solid.get()), nullptr);
}

}  // namespace
}  // namespace lirvo
