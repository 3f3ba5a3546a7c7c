#include "refdata/gas_fuels.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lirvo {
namespace {

using enum TContentGas;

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

TEST(GasComponentTable, SampleRowsAsPrinted) {
  const auto& h2 = GasComponent(gcH2);
  EXPECT_EQ(h2.PlainName, "H2");
  EXPECT_EQ(h2.HtmlName, "H<sub>2</sub>");
  EXPECT_EQ(h2.DbColumn, "H2_C");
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
  EXPECT_EQ(GasComponent(gcCO).HHV, GasComponent(gcCO).LHV);
  EXPECT_EQ(GasComponent(gcCO2).Density, 1.977);
  EXPECT_EQ(GasComponent(gcN2).Density, 1.2505);
  EXPECT_EQ(GasComponent(gcC4Hi).DbColumn, "C4HI_C");
  EXPECT_EQ(kGasDensityCO2, 1.9770867026055705);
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
  EXPECT_THROW(GasComponent(static_cast<TContentGas>(14)), EQ6InternalError);
}

TEST(GasComputation, PureMethane) {
  auto x = Gas({{gcCH4, 100}});
  EXPECT_DOUBLE_EQ(GasHuRech(x), 35.885);
  EXPECT_DOUBLE_EQ(GasHoRech(x), 39.819);
  EXPECT_DOUBLE_EQ(GasSpezMasse(x), 0.72);
  EXPECT_DOUBLE_EQ(GasAbgas(x), 8.5538);
  EXPECT_DOUBLE_EQ(GasLuft(x), 9.5611);
  EXPECT_DOUBLE_EQ(GasAbgasCO2(x), 100);
  EXPECT_DOUBLE_EQ(GasVolCO2(x), 100 / 8.5538);
  EXPECT_EQ(GasNMVOCGehalt(x), 0);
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
  EXPECT_DOUBLE_EQ(GasAbgasCO2(x), 107);
  EXPECT_DOUBLE_EQ(GasNMVOCGehalt(x), 7);
  EXPECT_NEAR(GasVolCO2(x), 12.018468004760212, 1e-12);
  // Per lower and per upper heating value.
  EXPECT_NEAR(GasBrEFCO2(x, GasHuRech(x)), 56912.106916214645, 1e-8);
  EXPECT_NEAR(GasBrEFCO2(x, GasHoRech(x)), 51420.3475870732, 1e-8);
}

TEST(GasComputation, BiogasWithHydrogenSulphideByHand) {
  const auto& x = kBiogas;
  EXPECT_DOUBLE_EQ(GasHuRech(x), 21.577826);
  EXPECT_DOUBLE_EQ(GasHoRech(x), 23.942188);
  EXPECT_DOUBLE_EQ(GasAbgas(x), 5.543673);
  EXPECT_NEAR(GasBrEFSO2(x, GasHuRech(x)), 268.0738767320036, 1e-10);
  EXPECT_NEAR(GasBrEFSO2(x, GasHoRech(x)), 241.60078716567688, 1e-10);
  EXPECT_NEAR(GasRohSO2(x), 1043.4330212602047, 1e-9);
  EXPECT_NEAR(GasRohCO2(x), 349505.6379684478, 1e-7);
}

TEST(GasComputation, NoFlueGasOrHeatingValueGivesNaN) {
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
  EXPECT_NEAR(x[GasIndex(gcCH4)], 89 * 90.0 / 97.5, 1e-12);
  // A share of 100 leaves nothing to rescale.
  auto pure = Gas({{gcCH4, 100}});
  GasGehaltUmrechnung(pure, 40, pure[GasIndex(gcCH4)]);
  EXPECT_EQ(pure[GasIndex(gcCH4)], 40);
}

}  // namespace
}  // namespace lirvo
