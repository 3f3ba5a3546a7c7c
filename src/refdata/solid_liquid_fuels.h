/// Solid and liquid fuels: the elemental composition (contents as received and
/// on the water-free and water- and ash-free bases), the heating values from the
/// composition with the ±3 % rule for entered values, flue-gas and air volumes,
/// raw-gas concentrations and fuel emission factors, and the fuel class built
/// on them.
#ifndef REFDATA_SOLID_LIQUID_FUELS_H
#define REFDATA_SOLID_LIQUID_FUELS_H

#include "refdata/energy_carriers.h"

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

// Molar masses (g/mol) of the fuel formulas (SO2 and the density of CO2: kFuelMolarMassSO2,
// kFuelDensityCO2).
inline constexpr double kSolidFuelMolarMassCO2 = 44.00995;
inline constexpr double kSolidFuelMolarMassC = 12.01115;
inline constexpr double kSolidFuelMolarMassS = 32.064;
inline constexpr double kSolidFuelMolarMassHCl = 36.46097;
inline constexpr double kSolidFuelMolarMassCl = 35.453;
inline constexpr double kSolidFuelMolarMassHF = 20.00637;
inline constexpr double kSolidFuelMolarMassF = 18.9984;

/// The array position of a content or a heavy metal; EQ6InternalError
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
/// Keeps an entered heating value within ±3 % of the calculated one `calc`:
/// below 0.97·calc it becomes 0.97·calc, then above 1.03·calc (or NaN) 1.03·calc.
double SolidFuelClampHeatingValue(double entered, double calc);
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

/// A fuel defined by its elemental composition: coal, lignite, wood, oils,
/// petrol, diesel (tag 21103, "A13", fuel kind 1, editor TFormSolidfuel).
///
/// Carbon is always the remainder to 100 % of the other eight contents and
/// the heavy metals (kept by SetSfContent and SetSfContentES). A heating value
/// entered on the basis the settings choose stays as entered while it lies
/// within ±3 % of the one calculated from the composition; the other value
/// follows by DeltaHV. Every heating-value-dependent operation reads the basis
/// from the settings when it is called.
///
/// Record after the fuel record: 9 Doubles contents as received; files 200 to
/// 233 then 11 Doubles of old heavy-metal values (dropped); from 234 on 11
/// Doubles heavy metals, Double Density, Boolean IsLiquid; above 240 a Byte
/// EditState. Older files take IsLiquid from the names (SolidFuelIsLiquidByNames).
class TFBrennstoff : public TBrennstoff {
  LIRVO_CLASS_NAME(TFBrennstoff)
  LIRVO_CLASS_TAG(kTagTFBrennstoff)

  /// The pattern of the class's workbook template ("fuel_solid_%s").
  std::string ExcelTemplate() const override;

  TFBrennstoff() = default;
  TProductClass ProductClass() const override { return TProductClass::FBrennstoff; }

  // Composition.

  /// The whole composition, as received.
  const TSolidFuelComposition& Composition() const { return FComposition; }
  /// A content as received, mass %.
  double GetSfGehalt(TContentSolidFuel sf) const { return FComposition[sf]; }
  /// A content on basis `es`: as received, or divided by the water-free or
  /// the water- and ash-free correction factor.
  double GetSfGehaltES(TContentSolidFuel sf, TEditState es) const;
  /// Sets a content as received, derives carbon, the correction factors and
  /// the heating values, then ObjectChanged. Refused with ERangeError, the
  /// fuel unchanged: carbon ("Cannot set C content for fuel <name>"), a value
  /// outside 0..100 or NaN, or a value that leaves carbon outside 0..100
  /// ("error in fuel content data").
  virtual void SetSfContent(TContentSolidFuel sf, double r);
  /// Sets a content given on basis `es` (converted with the correction
  /// factors as they are before the change). Refused with ERangeError, the
  /// fuel unchanged: carbon; water on the water-free basis ("Cannot set water
  /// content for fuel <name>"); water or ash on the water- and ash-free basis
  /// ("Cannot set ash content for fuel <name>"); and the values SetSfContent
  /// refuses.
  void SetSfContentES(TContentSolidFuel sf, TEditState es, double r);
  double GetHmContent(TContentHeavyMetal hm) const { return FComposition[hm]; }
  /// Stores a heavy metal (ERangeError "error in fuel content data" outside
  /// 0..100 or NaN), recomputes the heating values, ObjectChanged; carbon is
  /// not derived (call UpdateCGehalt afterwards).
  void SetHmContent(TContentHeavyMetal hm, double r);
  /// Carbon as the remainder; ERangeError "error in fuel content data" (and
  /// nothing changes) when that lies outside 0..100. True when carbon changed.
  bool UpdateCGehalt();
  /// Recomputes the correction factors; shows "Dieser Brennstoff ist nicht
  /// entflammbar" for water of 90 % or more.
  void UpdateCorrectionFactors();
  double CorFactorWf() const { return FCorFactorWf; }
  double CorFactorWaf() const { return FCorFactorWaf; }

  /// The basis the editor shows and takes contents on. Setting it marks the
  /// holding collection modified (the basis is saved) but tells nobody and
  /// leaves the results: it is no data of the balance.
  TEditState EditState() const { return FEditState; }
  void SetEditState(TEditState es);
  /// Density in kg/l (shown for liquids).
  double Density() const { return FDensity; }
  void SetDensity(double value);
  bool IsLiquid() const override { return FIsLiquid; }
  void SetIsLiquid(bool value);

  // Heating values, MJ/kg.

  int GetFuelKind() const override { return 1; }
  /// The stored values.
  double GetHo() const override { return FHo; }
  double GetHu() const override { return FHu; }
  /// Stores the entered value, then Verbrennungsrechnung (the ±3 % rule, on the
  /// basis the settings choose), ObjectChanged.
  void SetHo(double value) override;
  void SetHu(double value) override;
  /// Upper value: the stored lower value plus DeltaHV on the lower basis, from
  /// the composition on the upper basis.
  double GetHoRech() const override;
  /// Lower value: from the composition on the lower basis, the stored upper
  /// value minus DeltaHV on the upper basis.
  double GetHuRech() const override;
  /// (9·H + W) · 0.025.
  virtual double DeltaHV() const;
  /// The ±3 % rule on the chosen basis, the other value by DeltaHV, the
  /// specific weight 1 / Hu (NaN when Hu is not positive); answers SumOK.
  bool Verbrennungsrechnung() override;

  // Combustion quantities: volumes per kg of fuel, concentrations in mg/Nm³,
  // emission factors in kg/TJ. Undefined quotients (no flue gas, a heating
  // value that is not positive) are NaN.

  double Abgas() const override;
  double Luft() const override;
  double VolCO2() const override;
  double RohSO2() const override;
  double RohHCl() const override;
  double RohHF() const override;
  double RohCO2() const override;
  double RohFly() const override;
  double GetRohHm(TContentHeavyMetal hm) const override;
  double BrEFCO2() const override;
  double BrEFCO2LHV() const override;
  double BrEFSO2() const override;
  double BrEFSO2LHV() const override;
  double BrEFHCl() const override;
  double BrEFHClLHV() const override;
  double BrEFHF() const override;
  double BrEFHFLHV() const override;
  /// The nine contents and the heavy metals.
  double SumContent() const override;
  /// |SumContent − 100| below the context's CalcEps.
  bool SumOK() const override;
  /// Rescales the nine contents by (100 − neuWert) / (100 − altWert) when
  /// 100 − altWert is not 0, then altWert := neuWert. Nothing is recomputed:
  /// the caller sets the replaced content next.
  void GehaltUmrechnung(double neuWert, double& altWert) override;

  // Life cycle and record.

  /// Fuel defaults, carbon 100 and the rest 0, correction factors 1,
  /// Verbrennungsrechnung (33.756 MJ/kg on both bases), as received, density
  /// 1, solid.
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  /// Reads the record by reader.Version(); an edit basis other than 0..2
  /// raises EQ6Error naming the source and the value.
  void Load(TQ6BinaryReader& reader) override;
  /// The product's flags, plus WrongStoichiometry when the composition does
  /// not add up to 100 %.
  std::uint32_t Check() override;

 protected:
  /// The common fuel rows, then "Flüssiger Brennstoff" with the density or
  /// "Festbrennstoff", the heating values (MJ/kg), the contents as received
  /// and the heavy metals in per cent; lines of value 0 are left out.
  void EnumFuelContent(TQ6HtmlTable& table) const override;

  /// Takes a computed mixture as it stands: the contents other than carbon
  /// and the heavy metals of `c`, carbon as their remainder (at least 0), the
  /// correction factors, both heating values and the mass per energy 1 / Hu,
  /// without the ±3 % rule; then ObjectChanged.
  void SetMixture(const TSolidFuelComposition& c, double hu, double ho);

 private:
  /// ERangeError "error in fuel content data" unless carbon as the remainder
  /// of `next` lies within 0..100.
  static void CheckCarbonRemainder(const TSolidFuelComposition& next);
  /// ERangeError "error in fuel content data" for a content outside 0..100 or NaN.
  static void CheckContentValue(double r);
  /// ERangeError "Cannot set <what> content for fuel <name>".
  [[noreturn]] void RefuseContent(const char* what) const;

  TSolidFuelComposition FComposition;
  TEditState FEditState = TEditState::es_ar;
  double FDensity = 1.0;
  bool FIsLiquid = false;
  double FCorFactorWf = 1.0;
  double FCorFactorWaf = 1.0;
};

/// Registers the fuel classes of this module with the object class registry,
/// in the order of start-up: TFBrennstoff, then TGas. Call after
/// RegisterProductClasses.
void RegisterFuelClasses();

}  // namespace lirvo

#endif
