/// Energy carriers: the products counted in energy units (electricity and
/// heat, non-fuel carriers, fuels) with their biogenic share, specific weight
/// and energetic value, and the abstract fuel with the combustion interface
/// that the gaseous and the solid and liquid fuels implement.
#ifndef REFDATA_ENERGY_CARRIERS_H
#define REFDATA_ENERGY_CARRIERS_H

#include "core/translate.h"
#include "refdata/products.h"

#include <cstddef>
#include <cstdint>

namespace lirvo {

/// Base of the products counted in energy units (tag 21100, abstract class code).
///
/// Record after the product record: Double ESpezGewichtLHV; above 235 Double
/// BiogenShare, up to 235 a Boolean instead (true = 1, false = 0); above 237
/// Double EnergeticValue. The writer always writes the three Doubles.
class TEnergietraeger : public TProdukt {
  LIRVO_CLASS_NAME(TEnergietraeger)
  LIRVO_CLASS_TAG(kTagTEnergietraeger)

  TEnergietraeger() = default;
  TProductClass ProductClass() const override { return TProductClass::Energietraeger; }

  /// ESpezGewichtLHV × 1000000: kg per TJ of lower heating value.
  double GetSpecWeight() const override;
  /// ESpezGewichtLHV := value / 1000000; then ObjectChanged.
  void SetSpecWeight(double value) override;
  /// The energetic value relative to a reference system.
  double GetEnergeticValue() const override { return FEnergeticValue; }
  void SetEnergeticValue(double value);

  /// Specific weight per lower heating value as stored, kg per MJ.
  double ESpezGewichtLHV() const { return FESpezGewichtLHV; }
  /// Share of biogenic origin, 0..1.
  double BiogenShare() const { return FBiogenShare; }
  /// Sets the biogenic share; below 0 raises EQ6InternalError
  /// "TEnergietraeger.SetBiogenShare less then 0", above 1 or NaN
  /// "TEnergietraeger.SetBiogenShare more then 1"; nothing changes then.
  void SetBiogenShare(double value);
  /// 1 − BiogenShare.
  double FossilShare() const { return 1.0 - FBiogenShare; }
  /// True only for a biogenic share of 1 or more (the database's "BIOGEN").
  bool FullyBiogenic() const { return FBiogenShare >= 1.0; }

  /// Product defaults, ESpezGewichtLHV 0, BiogenShare 0, EnergeticValue 1.
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;

 protected:
  /// "energetische Wertigkeit" and, when it is not 0, the efficiency of the
  /// reference system it stands for (its reciprocal, in per cent).
  void EnumClassProperties(TQ6HtmlTable& table) const override;
  /// Stores the specific weight per lower heating value (kg per MJ) without
  /// notification (initial values, loading, fuel calculations).
  void SetESpezGewichtLHVDirect(double kgPerMJ) { FESpezGewichtLHV = kgPerMJ; }
  /// Stores the energetic value without notification (initial values).
  void SetEnergeticValueDirect(double value) { FEnergeticValue = value; }

 private:
  double FBiogenShare = 0;
  double FESpezGewichtLHV = 0;
  double FEnergeticValue = 1.0;
};

/// Electricity and heat (tag 21108, "A10", flow kind 3): a fixed specific
/// weight, energetic value 2.5 by default; nothing of its own in the record.
class TImmateriellerET : public TEnergietraeger {
  LIRVO_CLASS_NAME(TImmateriellerET)
  LIRVO_CLASS_TAG(kTagTImmateriellerET)

  /// The specific weight every immaterial carrier answers, kg per TJ.
  static constexpr double kSpecWeight = 100000.0 / 3.6;

  TImmateriellerET() = default;
  TProductClass ProductClass() const override { return TProductClass::ImmateriellerET; }

  /// kSpecWeight, whatever is stored.
  double GetSpecWeight() const override;
  /// Carrier defaults, then EnergeticValue 2.5.
  void InitValues() override;
  /// The carrier record; the specific weight read is dropped (0).
  void Load(TQ6BinaryReader& reader) override;
};

/// Base of the carriers with mass (tag 21109, abstract class code).
class TMateriellerET : public TEnergietraeger {
  LIRVO_CLASS_NAME(TMateriellerET)
  LIRVO_CLASS_TAG(kTagTMateriellerET)

  TMateriellerET() = default;
  TProductClass ProductClass() const override { return TProductClass::MateriellerET; }

  /// The specific weight as the product's description shows it: GetSpecWeight
  /// × HeatingValueShowFactor, so per upper heating value when the settings
  /// choose it for a fuel (NaN for a fuel without heating values there).
  double SpecWeightShown() const;

 protected:
  /// The carrier's rows, then "spezifisches Gewicht" (SpecWeightShown, mass
  /// per energy).
  void EnumClassProperties(TQ6HtmlTable& table) const override;
};

/// A material carrier that is not burnt (tag 21110, "A11").
class TNichtBrennstoff : public TMateriellerET {
  LIRVO_CLASS_NAME(TNichtBrennstoff)
  LIRVO_CLASS_TAG(kTagTNichtBrennstoff)

  /// The specific weight per lower heating value a non-fuel carrier starts
  /// with, in kg per MJ as stored (an energy content of 1 / 29.308 MJ/kg).
  static constexpr double kDefaultESpezGewichtLHV = 29.308;

  TNichtBrennstoff() = default;
  TProductClass ProductClass() const override { return TProductClass::NichtBrennstoff; }

  /// 1000000 / GetSpecWeight in MJ per kg ("Energiegehalt"); infinite for a
  /// specific weight of 0.
  double Energiegehalt() const;

  /// Carrier defaults, then ESpezGewichtLHV kDefaultESpezGewichtLHV.
  void InitValues() override;
  /// The carrier record; a specific weight of exactly 0 becomes the default.
  void Load(TQ6BinaryReader& reader) override;

 protected:
  /// The material carrier's rows, then "Energiegehalt" in MJ per kg (left
  /// out when 0).
  void EnumClassProperties(TQ6HtmlTable& table) const override;
};

/// Constants shared by the gas and the solid-fuel formulas: the density of CO2
/// in kg/Nm³ (mg/Nm³ per ppm) and the molar mass of SO2 in g/mol.
inline constexpr double kFuelDensityCO2 = 1.9770867026055705;
inline constexpr double kFuelMolarMassSO2 = 64.0628;

/// The message of a fuel content outside 0..100 (or of contents that leave the
/// remainder outside it).
inline constexpr const char* kFuelContentError = "error in fuel content data";

/// The heavy metals of a fuel, in the order of the record.
enum class TContentHeavyMetal : std::uint8_t { hmPb, hmCd, hmHg, hmNi, hmVd, hmSe, hmTe, hmCu, hmMn, hmSn, hmAs };
inline constexpr std::size_t kHeavyMetalCount = 11;

/// Captions of the rows every fuel's description has.
inline constexpr TCaption kCaptionBiogenicCO2Share{N_("biogener CO<sub>2</sub>-Anteil"), N_("biogener CO2-Anteil")};
inline constexpr TCaption kCaptionEmissionFactorCO2{N_("Emissionsfaktor CO<sub>2</sub>"), N_("Emissionsfaktor CO2")};
inline constexpr TCaption kCaptionEmissionFactorSO2{N_("Emissionsfaktor SO<sub>2</sub>"), N_("Emissionsfaktor SO2")};

/// Base of the fuels (tag 21101, abstract class code): heating values and the
/// combustion interface. The program never creates a TBrennstoff itself; the
/// operations marked abstract raise EQ6InternalError ("Abstract call: " and
/// the routine) on an object of exactly this class.
///
/// Units: heating values in MJ/kg (solid and liquid) or MJ per norm m³
/// (gases); contents in mass or volume per cent; volumes in norm m³ per kg or
/// per norm m³ of fuel; concentrations in mg per norm m³ of flue gas; emission
/// factors in kg per TJ.
/// Record after the carrier record: Double Hu, Double Ho.
class TBrennstoff : public TMateriellerET {
  LIRVO_CLASS_NAME(TBrennstoff)
  LIRVO_CLASS_TAG(kTagTBrennstoff)

  TBrennstoff() = default;
  TProductClass ProductClass() const override { return TProductClass::Brennstoff; }

  /// GetHu / GetHo.
  double LHVHHVFactor() const override;

  // Combustion interface, in its original order.

  /// Raw-gas concentration of a heavy metal; 0 here.
  virtual double GetRohHm(TContentHeavyMetal hm) const;
  /// 1 solid or liquid, 2 gas. Abstract.
  virtual int GetFuelKind() const;
  /// Upper heating value. Abstract.
  virtual double GetHo() const;
  /// Upper heating value calculated from the composition. Abstract.
  virtual double GetHoRech() const;
  /// Lower heating value. Abstract.
  virtual double GetHu() const;
  /// Lower heating value calculated from the composition. Abstract.
  virtual double GetHuRech() const;
  /// Sets the upper heating value; here EQ6InternalError "TBrennstoff.SetHo".
  virtual void SetHo(double value);
  /// Sets the lower heating value; here EQ6InternalError "TBrennstoff.SetHu".
  virtual void SetHu(double value);
  /// Flue-gas volume. Abstract.
  virtual double Abgas() const;
  /// Combustion-air volume. Abstract.
  virtual double Luft() const;
  /// CO2 share of the flue gas. Abstract.
  virtual double VolCO2() const;
  /// Raw-gas SO2 concentration. Abstract.
  virtual double RohSO2() const;
  /// Raw-gas HCl, HF and CO2 concentrations; 0 here.
  virtual double RohHCl() const;
  virtual double RohHF() const;
  virtual double RohCO2() const;
  /// CO2 emission factor per the heating value the settings choose (read at
  /// call time), and per lower heating value. Abstract.
  virtual double BrEFCO2() const;
  virtual double BrEFCO2LHV() const;
  /// SO2 emission factor per the chosen and per lower heating value. Abstract.
  virtual double BrEFSO2() const;
  virtual double BrEFSO2LHV() const;
  /// HCl and HF emission factors per the chosen and per lower heating value; 0 here.
  virtual double BrEFHCl() const;
  virtual double BrEFHClLHV() const;
  virtual double BrEFHF() const;
  virtual double BrEFHFLHV() const;
  /// Raw-gas fly-ash concentration; 0 here.
  virtual double RohFly() const;
  /// Sum of all composition entries. Abstract.
  virtual double SumContent() const;
  /// True when SumContent lies within the calculation epsilon of 100. Abstract.
  virtual bool SumOK() const;
  /// Recomputes the heating values and the specific weight; true when the
  /// composition is complete. Abstract.
  virtual bool Verbrennungsrechnung();
  /// Rescales the composition when one entry changes from `altWert` to
  /// `neuWert`; `altWert` becomes `neuWert`. Abstract.
  virtual void GehaltUmrechnung(double neuWert, double& altWert);
  /// True for a liquid fuel (the first liquid fuel is the vehicles' default);
  /// false here.
  virtual bool IsLiquid() const;

  /// Abgas / GetHo: flue-gas volume per unit of upper heating value.
  double SpAbgasHHV() const;
  /// Abgas / GetHu: flue-gas volume per unit of lower heating value.
  double SpAbgasLHV() const;

  /// Carrier defaults, then Hu = Ho = 1.
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;

 protected:
  /// The material carrier's rows, then EnumFuelContent.
  void EnumClassProperties(TQ6HtmlTable& table) const override;
  /// The rows every fuel has: biogenic or fossil origin (the biogenic CO2
  /// share for a mixed one) and the fuel emission factors of CO2, SO2, HCl
  /// and HF (those that are 0 left out). The fuel classes add their
  /// heating values and composition.
  virtual void EnumFuelContent(TQ6HtmlTable& table) const;
  /// Raises EQ6InternalError "Abstract call: " + `routine`.
  [[noreturn]] static void AbstractCall(const char* routine);
  /// The stored heating value the settings choose (FHu or FHo), read on every call.
  double ChosenHeatingValue() const { return ShownOnUpperHeatingValue() ? FHo : FHu; }

  /// The stored lower and upper heating values (what GetHu and GetHo of the
  /// fuel classes build on); assigned without notification.
  double FHu = 1.0;
  double FHo = 1.0;
};

}  // namespace lirvo

#endif
