#include "refdata/gas_fuels.h"

#include "core/errors.h"

#include <cmath>
#include <limits>
#include <string>

namespace lirvo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// Σ x(c) · field(c) over all components.
template <typename Field>
double WeightedSum(const TGasComposition& x, Field field) {
  double sum = 0;
  for (std::size_t i = 0; i < kGasContentCount; ++i) sum += x[i] * field(kGasComponents[i]);
  return sum;
}

double Share(const TGasComposition& x, TContentGas gc) { return x[GasIndex(gc)]; }

/// A quantity per Nm³ of flue gas; undefined when the gas gives none.
double PerFlueGas(double numerator, double abgas) { return abgas > 0 ? numerator / abgas : kNaN; }

}  // namespace

std::size_t GasIndex(TContentGas gc) {
  auto i = static_cast<std::size_t>(gc);
  if (i >= kGasContentCount) throw EQ6InternalError("GasIndex " + std::to_string(i));
  return i;
}

const TGasComponentData& GasComponent(TContentGas gc) { return kGasComponents[GasIndex(gc)]; }

double GasHoRech(const TGasComposition& x) {
  return WeightedSum(x, [](const TGasComponentData& d) { return d.HHV; });
}

double GasHuRech(const TGasComposition& x) {
  return WeightedSum(x, [](const TGasComponentData& d) { return d.LHV; });
}

double GasSpezMasse(const TGasComposition& x) {
  return WeightedSum(x, [](const TGasComponentData& d) { return d.Density; }) / 100;
}

double GasAbgas(const TGasComposition& x) {
  return WeightedSum(x, [](const TGasComponentData& d) { return d.FlueGas; }) / 100;
}

double GasLuft(const TGasComposition& x) {
  return WeightedSum(x, [](const TGasComponentData& d) { return d.Air; }) / 100;
}

double GasAbgasCO2(const TGasComposition& x) {
  return WeightedSum(x, [](const TGasComponentData& d) { return static_cast<double>(d.Carbon); });
}

double GasNMVOCGehalt(const TGasComposition& x) {
  double sum = 0;
  for (auto gc = GasIndex(TContentGas::gcC2H6); gc <= GasIndex(TContentGas::gcC4H8); ++gc) sum += x[gc];
  return sum;
}

double GasSumContent(const TGasComposition& x) {
  double sum = 0;
  for (double share : x) sum += share;
  return sum;
}

bool GasSumOK(const TGasComposition& x, double eps) { return std::fabs(GasSumContent(x) - 100) < eps; }

double GasMethaneRemainder(const TGasComposition& x) {
  double others = 0;
  for (std::size_t i = 0; i < kGasContentCount; ++i)
    if (i != GasIndex(TContentGas::gcCH4)) others += x[i];
  return 100 - others;
}

double GasVolCO2(const TGasComposition& x) { return PerFlueGas(GasAbgasCO2(x), GasAbgas(x)); }

double GasRohSO2(const TGasComposition& x) {
  double abgas = GasAbgas(x);
  if (!(abgas > 0)) return kNaN;
  return kGasMolarMassSO2 * Share(x, TContentGas::gcH2S) * 10000 / (abgas * kGasMolarVolumeSO2);
}

double GasRohCO2(const TGasComposition& x) {
  return PerFlueGas(GasAbgasCO2(x) * kGasDensityCO2 * 10000, GasAbgas(x));
}

double GasBrEFCO2(const TGasComposition& x, double heatingValue) {
  if (!(heatingValue > kGasNoHeatingValue)) return kNaN;
  return GasAbgasCO2(x) * kGasDensityCO2 * 10000 / heatingValue;
}

double GasBrEFSO2(const TGasComposition& x, double heatingValue) {
  if (!(heatingValue > kGasNoHeatingValue)) return kNaN;
  return Share(x, TContentGas::gcH2S) * kGasDensityH2S * kGasMolarMassSO2 / kGasMolarMassH2S * 10000 /
         heatingValue;
}

void GasGehaltUmrechnung(TGasComposition& x, double neu, double& alt) {
  if (std::fabs(100 - alt) >= 1e-30) {
    const double factor = (100 - neu) / (100 - alt);
    for (double& share : x) share *= factor;
  }
  alt = neu;
}

}  // namespace lirvo
