/// Solid and liquid fuels: the elemental composition (contents as received and
/// on the water-free and water- and ash-free bases), the heating values from the
/// composition with the ±3 % rule for entered values, flue-gas and air volumes,
/// raw-gas concentrations and fuel emission factors, and the fuel class built
/// on them.
#ifndef REFDATA_SOLID_LIQUID_FUELS_H
#define REFDATA_SOLID_LIQUID_FUELS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lirvo {

/// The contents of a solid or liquid fuel, in the order of the record.
enum class TContentSolidFuel : std::uint8_t {
  sCC,   ///< carbon
  sCH,   ///< hydrogen
  sCN,   ///< nitrogen
  sCO,   ///< oxygen
  sCS,   ///< sulphur
  sCCl,  ///< chlorine
  sCF,   ///< fluorine
  sCW,   ///< water
  sCA,   ///< ash
};
inline constexpr std::size_t kSolidFuelContentCount = 9;

/// The heavy metals of a fuel, in the order of the record.
enum class TContentHeavyMetal : std::uint8_t { hmPb, hmCd, hmHg, hmNi, hmVd, hmSe, hmTe, hmCu, hmMn, hmSn, hmAs };
inline constexpr std::size_t kHeavyMetalCount = 11;

/// The basis on which contents are shown and entered.
enum class TEditState : std::uint8_t {
  es_ar,   ///< as received
  es_wf,   ///< water-free
  es_waf,  ///< water- and ash-free
};
inline constexpr std::size_t kEditStateCount = 3;

/// Project-database columns of the contents as received, in enumeration order.
inline constexpr std::array<std::string_view, kSolidFuelContentCount> kSolidFuelDbColumns{
    "C_CONT", "H_CONT", "N_CONT", "O_CONT", "S_CONT", "CL_CONT", "F_CONT", "W_CONT", "A_CONT"};

// Molar masses (g/mol) and the density of CO2 (kg/Nm³) of the fuel formulas.
inline constexpr double kSolidFuelMolarMassCO2 = 44.00995;
inline constexpr double kSolidFuelMolarMassC = 12.01115;
inline constexpr double kSolidFuelMolarMassSO2 = 64.0628;
inline constexpr double kSolidFuelMolarMassS = 32.064;
inline constexpr double kSolidFuelMolarMassHCl = 36.46097;
inline constexpr double kSolidFuelMolarMassCl = 35.453;
inline constexpr double kSolidFuelMolarMassHF = 20.00637;
inline constexpr double kSolidFuelMolarMassF = 18.9984;
inline constexpr double kSolidFuelDensityCO2 = 1.9770867026055705;

/// The array position of a content, heavy metal or basis; EQ6InternalError
/// outside the enumeration.
std::size_t SolidFuelIndex(TContentSolidFuel sf);
std::size_t HeavyMetalIndex(TContentHeavyMetal hm);

/// A basis read from outside data; EQ6Error naming `source` and the value when
/// it is not one of the enumeration.
TEditState EditStateFromByte(std::uint8_t value, const std::string& source);

/// The heading of a content ("Kohlenstoff-Gehalt:" ...), translated; the empty
/// text outside the enumeration.
std::string SolidFuelContentName(TContentSolidFuel sf);
/// The name of a heavy metal ("Blei" ...), translated; the empty text outside
/// the enumeration.
std::string HeavyMetalName(TContentHeavyMetal hm);

/// The composition of a solid or liquid fuel, mass % as received.
struct TSolidFuelComposition {
  std::array<double, kSolidFuelContentCount> Content{};
  std::array<double, kHeavyMetalCount> HeavyMetals{};

  double operator[](TContentSolidFuel sf) const { return Content[SolidFuelIndex(sf)]; }
  double& operator[](TContentSolidFuel sf) { return Content[SolidFuelIndex(sf)]; }
  double operator[](TContentHeavyMetal hm) const { return HeavyMetals[HeavyMetalIndex(hm)]; }
  double& operator[](TContentHeavyMetal hm) { return HeavyMetals[HeavyMetalIndex(hm)]; }
};

/// Lower and upper heating value of a fuel, MJ/kg.
struct TFuelHeatingValues {
  double Hu = 0;
  double Ho = 0;
};

/// Sum of the heavy metals, mass %.
double SolidFuelHeavyMetalSum(const TSolidFuelComposition& c);
/// Sum of the nine contents and the eleven heavy metals, mass %.
double SolidFuelSumContent(const TSolidFuelComposition& c);
/// True when that sum lies within `eps` of 100.
bool SolidFuelSumOK(const TSolidFuelComposition& c, double eps);
/// Carbon as the remainder to 100 of all other contents and the heavy metals (unchecked).
double SolidFuelCarbonRemainder(const TSolidFuelComposition& c);

/// The composition part common to both heating values, MJ/kg:
/// 0.348·C + 0.938·H − 0.108·O + 0.1044·S + 0.0628·N.
double SolidFuelCoreHV(const TSolidFuelComposition& c);
/// Difference of the upper and the lower heating value, (9·H + W) · 0.025 MJ/kg.
double SolidFuelDeltaHV(const TSolidFuelComposition& c);
/// The lower heating value calculated for the chosen basis: from the
/// composition when `calcLHV`, else the stored upper value minus DeltaHV.
double SolidFuelHuRech(const TSolidFuelComposition& c, double storedHo, bool calcLHV);
/// The upper heating value calculated for the chosen basis: the stored lower
/// value plus DeltaHV when `calcLHV`, else from the composition.
double SolidFuelHoRech(const TSolidFuelComposition& c, double storedHu, bool calcLHV);
/// The ±3 % rule: the stored value of the chosen basis is kept when it lies
/// within ±3 % of the value calculated from the composition, otherwise moved
/// to the nearer bound (a NaN to the upper one); the other value follows by
/// DeltaHV.
TFuelHeatingValues SolidFuelHeatingValues(const TSolidFuelComposition& c, TFuelHeatingValues stored,
                                          bool calcLHV);

/// Water-free and water- and ash-free correction factors; a factor that comes
/// out exactly 0 is 0.01.
struct TSolidFuelCorrectionFactors {
  double Wf = 1;
  double Waf = 1;
};
TSolidFuelCorrectionFactors SolidFuelCorrectionFactors(const TSolidFuelComposition& c);

/// Flue gas, Nm³ per kg of fuel.
double SolidFuelAbgas(const TSolidFuelComposition& c);
/// Combustion air, Nm³ per kg of fuel.
double SolidFuelLuft(const TSolidFuelComposition& c);
/// CO2 share of the flue gas, volume %; NaN when the fuel gives no flue gas.
double SolidFuelVolCO2(const TSolidFuelComposition& c);

/// Mass formed per kg of fuel, mg/kg (content × 10000 × molar-mass ratio):
/// the numerators of the emission factors and raw-gas concentrations.
double SolidFuelMassCO2(const TSolidFuelComposition& c);
double SolidFuelMassSO2(const TSolidFuelComposition& c);
double SolidFuelMassHCl(const TSolidFuelComposition& c);
double SolidFuelMassHF(const TSolidFuelComposition& c);

/// An emission factor in kg/TJ: `massPerKg` (mg/kg) over `heatingValue`
/// (MJ/kg); NaN when the heating value is not positive.
double SolidFuelPerHeatingValue(double massPerKg, double heatingValue);
/// A raw-gas concentration in mg/Nm³: `massPerKg` (mg/kg) over the flue-gas
/// volume; NaN when the fuel gives no flue gas.
double SolidFuelPerFlueGas(const TSolidFuelComposition& c, double massPerKg);

/// Rescales the nine contents (not the heavy metals) by (100 − neu) / (100 − alt)
/// when 100 − alt is not 0, then sets alt := neu; `alt` may be one of the
/// contents of `c` (the factor is taken before any content changes).
void SolidFuelGehaltUmrechnung(TSolidFuelComposition& c, double neu, double& alt);

/// The rule by which fuels of files before heavy metals were stored are told to
/// be liquid: the domestic name contains "öl", "Öl" or "enzin", the English
/// name "oil" or "asoli", or the displayed name "iesel" (case-sensitive).
bool SolidFuelIsLiquidByNames(std::string_view domesticName, std::string_view englishName,
                              std::string_view displayedName);

}  // namespace lirvo

#endif
