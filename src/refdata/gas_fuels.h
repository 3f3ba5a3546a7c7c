/// Gaseous fuels: the fixed values of the fourteen gas components, the
/// combustion quantities of a gas composition (heating values, density,
/// flue-gas and air volumes, CO2 and SO2 in the flue gas, fuel emission
/// factors), and the gas product class built on them.
#ifndef REFDATA_GAS_FUELS_H
#define REFDATA_GAS_FUELS_H

#include "refdata/energy_carriers.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lirvo {

/// The components of a gas, in the order of the composition and the record.
enum class TContentGas : std::uint8_t {
  gcH2,
  gcCH4,
  gcC2H6,
  gcC2H4,
  gcC2H2,
  gcC3H8,
  gcC3H6,
  gcC4Hn,  ///< n-butane
  gcC4Hi,  ///< iso-butane
  gcC4H8,
  gcCO,
  gcCO2,
  gcN2,
  gcH2S,
};
inline constexpr std::size_t kGasContentCount = 14;

/// Fixed values of one gas component, per volume per cent of the component in
/// the gas (heating values) or per norm m³ of the component (volumes, density).
struct TGasComponentData {
  std::string_view PlainName;
  std::string_view HtmlName;
  std::string_view DbColumn;  ///< column of the project-database export
  double HHV;                 ///< upper heating value, MJ/Nm³ per %
  double LHV;                 ///< lower heating value, MJ/Nm³ per %
  double FlueGas;             ///< Nm³ dry flue gas per Nm³ of the component: its CO2, SO2 and
                              ///< N2, plus the nitrogen of its air (0.79 · Air)
  double Air;                 ///< Nm³ combustion air per Nm³ of the component
  double Density;             ///< kg/Nm³
  int Carbon;                 ///< carbon atoms per molecule
};

/// The component table, indexed by TContentGas.
inline constexpr std::array<TGasComponentData, kGasContentCount> kGasComponents{{
    {"H2", "H<sub>2</sub>", "H2_C", 0.12745, 0.10784, 1.8838, 2.383, 0.0899, 0},
    {"CH4", "CH<sub>4</sub>", "CH4_C", 0.39819, 0.35885, 8.5538, 9.5611, 0.72, 1},
    {"C2H6", "C<sub>2</sub>H<sub>6</sub>", "C2H6_C", 0.70293, 0.64349, 15.334, 16.8594, 1.35, 2},
    {"C2H4", "C<sub>2</sub>H<sub>4</sub>", "C2H4_C", 0.63429, 0.59476, 13.3974, 14.4158, 1.26, 2},
    {"C2H2", "C<sub>2</sub>H<sub>2</sub>", "C2H2_C", 0.58473, 0.56494, 11.4048, 11.9048, 1.17, 2},
    {"C3H8", "C<sub>3</sub>H<sub>8</sub>", "C3H8_C", 1.01234, 0.93213, 22.3114, 24.3715, 2.01, 3},
    {"C3H6", "C<sub>3</sub>H<sub>6</sub>", "C3H6_C", 0.93576, 0.87578, 20.3218, 21.8665, 1.91, 3},
    {"C4Hn", "C<sub>4</sub>H<sub>n</sub>", "C4HN_C", 1.34128, 1.23883, 29.7424, 32.3753, 2.71, 4},
    {"C4Hi", "C<sub>4</sub>H<sub>i</sub>", "C4HI_C", 1.33256, 1.23053, 29.7424, 32.3753, 2.71, 4},
    {"C4H8", "C<sub>4</sub>H<sub>8</sub>", "C4H8_C", 1.25919, 1.17771, 27.6078, 29.7063, 2.6, 4},
    {"CO", "CO", "CO_C", 0.12633, 0.12633, 2.8849, 2.386, 1.25, 1},
    {"CO2", "CO<sub>2</sub>", "CO2_C", 0, 0, 1, 0, 1.977, 1},
    {"N2", "N<sub>2</sub>", "N2_C", 0, 0, 1, 0, 1.2505, 0},
    {"H2S", "H<sub>2</sub>S", "H2S_C", 0.25394, 0.23413, 6.6965, 7.2251, 1.5385977426636568, 0},
}};

/// Density of H2S in kg/Nm³ (CO2: kFuelDensityCO2).
inline constexpr double kGasDensityH2S = 1.5385977426636568;
/// Molar mass of H2S in g/mol (SO2: kFuelMolarMassSO2).
inline constexpr double kGasMolarMassH2S = 34.07994;
/// Molar volume of SO2 in l/mol used for its raw-gas concentration.
inline constexpr double kGasMolarVolumeSO2 = 22.15;
/// Stand-in for a heating value that comes out 0 (a gas that does not burn).
inline constexpr double kGasNoHeatingValue = 1e-30;

/// The fixed values of one component; EQ6InternalError for a value outside the
/// enumeration.
const TGasComponentData& GasComponent(TContentGas gc);
/// The array position of a component; EQ6InternalError outside the enumeration.
std::size_t GasIndex(TContentGas gc);

/// Volume shares of the components in per cent, indexed by TContentGas.
using TGasComposition = std::array<double, kGasContentCount>;

/// Upper heating value from the composition, MJ/Nm³ (0 for a gas that does not burn).
double GasHoRech(const TGasComposition& x);
/// Lower heating value from the composition, MJ/Nm³.
double GasHuRech(const TGasComposition& x);
/// Density of the gas, kg/Nm³.
double GasSpezMasse(const TGasComposition& x);
/// Flue gas, Nm³ per Nm³ of gas.
double GasAbgas(const TGasComposition& x);
/// Combustion air, Nm³ per Nm³ of gas.
double GasLuft(const TGasComposition& x);
/// CO2 formed per 100 Nm³ of gas, Nm³.
double GasAbgasCO2(const TGasComposition& x);
/// Non-methane hydrocarbons, volume %.
double GasNMVOCGehalt(const TGasComposition& x);
/// Sum of all shares, volume %.
double GasSumContent(const TGasComposition& x);
/// True when the shares add up to 100 within `eps`.
bool GasSumOK(const TGasComposition& x, double eps);
/// Methane as the remainder to 100 of the other thirteen shares (unchecked).
double GasMethaneRemainder(const TGasComposition& x);

/// CO2 share of the flue gas, volume %; NaN when the gas gives no flue gas.
double GasVolCO2(const TGasComposition& x);
/// Raw-gas SO2 concentration, mg/Nm³; NaN when the gas gives no flue gas.
double GasRohSO2(const TGasComposition& x);
/// Raw-gas CO2 concentration, mg/Nm³; NaN when the gas gives no flue gas.
double GasRohCO2(const TGasComposition& x);
/// CO2 emission factor in kg/TJ per `heatingValue` (MJ/Nm³, Hu or Ho); NaN
/// when that heating value is not above the stand-in of a non-burning gas.
double GasBrEFCO2(const TGasComposition& x, double heatingValue);
/// SO2 emission factor in kg/TJ per `heatingValue`; NaN as for GasBrEFCO2.
double GasBrEFSO2(const TGasComposition& x, double heatingValue);

/// Rescales all shares by (100 − neu) / (100 − alt) when 100 − alt is not
/// (nearly) 0, then sets alt := neu; `alt` may be one of the shares of `x`
/// (the factor is taken before any share changes). Keeps the sum at 100 when
/// the share passed as `alt` is replaced.
void GasGehaltUmrechnung(TGasComposition& x, double neu, double& alt);

/// A fuel defined by its composition in volume per cent of the fourteen
/// components: natural gas, biogas, coke-oven gas, LPG (tag 21102, "A12",
/// fuel kind 2, editor TFormGas).
///
/// The heating values cannot be entered: Hu and Ho are caches of the values
/// calculated from the composition (MJ/Nm³), a value that comes out 0 cached
/// as kGasNoHeatingValue. Methane is the remainder to 100 % when the editor
/// calls UpdateCH4Gehalt. Every heating-value-dependent operation reads the
/// basis from the settings when it is called.
///
/// Record after the fuel record: the 14 shares as Doubles in TContentGas order.
class TGas : public TBrennstoff {
  LIRVO_CLASS_NAME(TGas)
  LIRVO_CLASS_TAG(kTagTGas)

  /// The pattern of the class's workbook template ("fuel_gas_%s").
  std::string ExcelTemplate() const override;

  TGas() = default;
  TProductClass ProductClass() const override { return TProductClass::Gas; }

  // Composition.

  /// All shares, volume %.
  const TGasComposition& GasContent() const { return FGasContent; }
  double GetGasContent(TContentGas gc) const { return FGasContent[GasIndex(gc)]; }
  /// Stores the share, Verbrennungsrechnung, ObjectChanged; methane is not
  /// adjusted (the editor calls UpdateCH4Gehalt). A share outside 0..100 or
  /// NaN raises EQ6Error "error in fuel content data" and changes nothing.
  void SetGasContent(TContentGas gc, double value);
  /// Methane as the remainder to 100; EQ6Error "error in fuel content data"
  /// (nothing changes) when that lies outside 0..100. True when methane changed.
  bool UpdateCH4Gehalt();
  /// The share component `gc` may have at most while methane stays the
  /// remainder: 100 less the shares of the components other than methane
  /// and `gc` (100 for methane itself).
  double GasContentRoom(TContentGas gc) const;
  /// Non-methane hydrocarbons, volume %.
  double GetNMVOCGehalt() const;
  /// Density, kg/Nm³.
  double GetSpezMasse() const;
  /// CO2 formed per 100 Nm³ of gas, Nm³.
  double AbgasCO2() const;

  // Heating values, MJ/Nm³.

  int GetFuelKind() const override { return 2; }
  /// Always the calculated values (0 for a gas that does not burn).
  double GetHo() const override { return GetHoRech(); }
  double GetHu() const override { return GetHuRech(); }
  double GetHoRech() const override;
  double GetHuRech() const override;
  /// Recomputes the caches Hu, Ho and the specific weight (density / Hu; NaN
  /// for a gas that does not burn); true when the shares add up to 100 and
  /// both heating values are non-zero.
  bool Verbrennungsrechnung() override;

  // Combustion quantities per Nm³ of gas: volumes in Nm³, concentrations in
  // mg/Nm³, emission factors in kg/TJ (per the cached heating values).
  // Undefined quotients (no flue gas, a gas that does not burn) are NaN; HCl,
  // HF, fly ash and heavy metals are 0 for gases.

  double Abgas() const override;
  double Luft() const override;
  double VolCO2() const override;
  double RohSO2() const override;
  double RohCO2() const override;
  double BrEFCO2() const override;
  double BrEFCO2LHV() const override;
  double BrEFSO2() const override;
  double BrEFSO2LHV() const override;
  double SumContent() const override;
  /// |SumContent − 100| below the context's CalcEps.
  bool SumOK() const override;
  /// Rescales all fourteen shares by (100 − neuWert) / (100 − altWert) when
  /// |100 − altWert| ≥ 1e-30, then altWert := neuWert. Nothing is recomputed:
  /// the caller sets the replaced share next.
  void GehaltUmrechnung(double neuWert, double& altWert) override;

  // Life cycle and record.

  /// Fuel defaults, pure methane, Verbrennungsrechnung.
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;
  /// The product's flags, plus WrongStoichiometry when the shares do not add
  /// up to 100 % or the gas does not burn.
  std::uint32_t Check() override;

 protected:
  /// The common fuel rows, the heating values (MJ/Nm³) and one line per
  /// component in table order ("H<sub>2</sub>-Gehalt" ...), shares in volume
  /// per cent; lines of value 0 are left out.
  void EnumFuelContent(TQ6HtmlTable& table) const override;

 private:
  TGasComposition FGasContent{};
};

}  // namespace lirvo

#endif
