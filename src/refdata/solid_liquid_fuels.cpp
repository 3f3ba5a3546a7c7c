#include "refdata/solid_liquid_fuels.h"

#include "core/errors.h"
#include "core/translate.h"

#include <cmath>
#include <limits>
#include <string>

namespace lirvo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr std::array<const char*, kSolidFuelContentCount> kContentHeadings{
    "Kohlenstoff-Gehalt:", "Wasserstoff-Gehalt:", "Stickstoff-Gehalt:", "Sauerstoff-Gehalt:", "Schwefel-Gehalt:",
    "Chlor-Gehalt:",       "Fluor-Gehalt:",       "Wassergehalt:",      "Asche-Gehalt:"};

constexpr std::array<const char*, kHeavyMetalCount> kHeavyMetalNames{
    "Blei", "Cadmium", "Quecksilber", "Nickel", "Vanadium", "Selen", "Tellur", "Kupfer", "Mangan", "Zinn", "Arsen"};

using enum TContentSolidFuel;

}  // namespace

std::size_t SolidFuelIndex(TContentSolidFuel sf) {
  auto i = static_cast<std::size_t>(sf);
  if (i >= kSolidFuelContentCount) throw EQ6InternalError("SolidFuelIndex " + std::to_string(i));
  return i;
}

std::size_t HeavyMetalIndex(TContentHeavyMetal hm) {
  auto i = static_cast<std::size_t>(hm);
  if (i >= kHeavyMetalCount) throw EQ6InternalError("HeavyMetalIndex " + std::to_string(i));
  return i;
}

TEditState EditStateFromByte(std::uint8_t value, const std::string& source) {
  if (value >= kEditStateCount)
    throw EQ6Error(source + ": fuel content basis " + std::to_string(value) + " is not 0..2");
  return static_cast<TEditState>(value);
}

std::string SolidFuelContentName(TContentSolidFuel sf) {
  auto i = static_cast<std::size_t>(sf);
  return i < kSolidFuelContentCount ? Tr(kContentHeadings[i]) : std::string();
}

std::string HeavyMetalName(TContentHeavyMetal hm) {
  auto i = static_cast<std::size_t>(hm);
  return i < kHeavyMetalCount ? Tr(kHeavyMetalNames[i]) : std::string();
}

double SolidFuelHeavyMetalSum(const TSolidFuelComposition& c) {
  double sum = 0;
  for (double hm : c.HeavyMetals) sum += hm;
  return sum;
}

double SolidFuelSumContent(const TSolidFuelComposition& c) {
  double sum = 0;
  for (double content : c.Content) sum += content;
  return sum + SolidFuelHeavyMetalSum(c);
}

bool SolidFuelSumOK(const TSolidFuelComposition& c, double eps) {
  return std::fabs(SolidFuelSumContent(c) - 100) < eps;
}

double SolidFuelCarbonRemainder(const TSolidFuelComposition& c) {
  return 100 - c[sCA] - c[sCH] - c[sCS] - c[sCO] - c[sCN] - c[sCW] - c[sCF] - c[sCCl] - SolidFuelHeavyMetalSum(c);
}

double SolidFuelCoreHV(const TSolidFuelComposition& c) {
  return 0.348 * c[sCC] + 0.938 * c[sCH] - 0.108 * c[sCO] + 0.1044 * c[sCS] + 0.0628 * c[sCN];
}

double SolidFuelDeltaHV(const TSolidFuelComposition& c) { return (9 * c[sCH] + c[sCW]) * 0.025; }

double SolidFuelHuRech(const TSolidFuelComposition& c, double storedHo, bool calcLHV) {
  return calcLHV ? SolidFuelCoreHV(c) - 0.025 * c[sCW] : storedHo - SolidFuelDeltaHV(c);
}

double SolidFuelHoRech(const TSolidFuelComposition& c, double storedHu, bool calcLHV) {
  return calcLHV ? storedHu + SolidFuelDeltaHV(c) : SolidFuelCoreHV(c) + 9 * c[sCH] * 0.025;
}

TFuelHeatingValues SolidFuelHeatingValues(const TSolidFuelComposition& c, TFuelHeatingValues stored,
                                          bool calcLHV) {
  // The entered value of the chosen basis may deviate by 3 % from the formula
  // (real fuels scatter around it); the other basis follows by DeltaHV.
  auto clamp = [](double value, double calc) {
    if (value < 0.97 * calc) value = 0.97 * calc;
    if (value > 1.03 * calc || std::isnan(value)) value = 1.03 * calc;
    return value;
  };
  TFuelHeatingValues result = stored;
  if (calcLHV) {
    result.Hu = clamp(stored.Hu, SolidFuelHuRech(c, stored.Ho, true));
    result.Ho = SolidFuelHoRech(c, result.Hu, true);
  } else {
    result.Ho = clamp(stored.Ho, SolidFuelHoRech(c, stored.Hu, false));
    result.Hu = SolidFuelHuRech(c, result.Ho, false);
  }
  return result;
}

TSolidFuelCorrectionFactors SolidFuelCorrectionFactors(const TSolidFuelComposition& c) {
  TSolidFuelCorrectionFactors f{(100 - c[sCW]) / 100, (100 - c[sCW] - c[sCA]) / 100};
  if (f.Wf == 0) f.Wf = 0.01;
  if (f.Waf == 0) f.Waf = 0.01;
  return f;
}

double SolidFuelAbgas(const TSolidFuelComposition& c) {
  return 0.08887 * c[sCC] + 0.033174 * c[sCS] + 0.209597 * c[sCH] - 0.026408 * c[sCO] +
         0.007997 * (c[sCN] + c[sCCl] + c[sCF]);
}

double SolidFuelLuft(const TSolidFuelComposition& c) {
  return 0.088996 * c[sCC] + 0.265139 * c[sCH] + 0.03342 * c[sCS] - 0.033405 * c[sCO];
}

double SolidFuelVolCO2(const TSolidFuelComposition& c) {
  double abgas = SolidFuelAbgas(c);
  if (!(abgas > 0)) return kNaN;
  return c[sCC] * kSolidFuelMolarMassCO2 / kSolidFuelMolarMassC / kSolidFuelDensityCO2 / abgas;
}

double SolidFuelMassCO2(const TSolidFuelComposition& c) {
  return c[sCC] * 10000 * kSolidFuelMolarMassCO2 / kSolidFuelMolarMassC;
}

double SolidFuelMassSO2(const TSolidFuelComposition& c) {
  return c[sCS] * 10000 * kSolidFuelMolarMassSO2 / kSolidFuelMolarMassS;
}

double SolidFuelMassHCl(const TSolidFuelComposition& c) {
  return c[sCCl] * 10000 * kSolidFuelMolarMassHCl / kSolidFuelMolarMassCl;
}

double SolidFuelMassHF(const TSolidFuelComposition& c) {
  return c[sCF] * 10000 * kSolidFuelMolarMassHF / kSolidFuelMolarMassF;
}

double SolidFuelPerHeatingValue(double massPerKg, double heatingValue) {
  return heatingValue > 0 ? massPerKg / heatingValue : kNaN;
}

double SolidFuelPerFlueGas(const TSolidFuelComposition& c, double massPerKg) {
  double abgas = SolidFuelAbgas(c);
  return abgas > 0 ? massPerKg / abgas : kNaN;
}

void SolidFuelGehaltUmrechnung(TSolidFuelComposition& c, double neu, double& alt) {
  if (100 - alt != 0) {
    const double factor = (100 - neu) / (100 - alt);
    for (double& content : c.Content) content *= factor;
  }
  alt = neu;
}

bool SolidFuelIsLiquidByNames(std::string_view domesticName, std::string_view englishName,
                              std::string_view displayedName) {
  auto has = [](std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; };
  return has(domesticName, "öl") || has(domesticName, "Öl") || has(englishName, "oil") ||
         has(englishName, "asoli") || has(domesticName, "enzin") || has(displayedName, "iesel");
}

}  // namespace lirvo
