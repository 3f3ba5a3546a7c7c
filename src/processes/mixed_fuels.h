/// Mixed fuels: the fuel an energy mixer produces when all its inputs deliver
/// fuels of one kind. Composition, heating values, density and biogenic share
/// are not entered but computed from the mixer's inputs in its proportions.
#ifndef PROCESSES_MIXED_FUELS_H
#define PROCESSES_MIXED_FUELS_H

#include "core/links.h"
#include "refdata/gas_fuels.h"
#include "refdata/solid_liquid_fuels.h"

#include <memory>
#include <string>

namespace lirvo {

class TEDispatcher;
class TQ6HtmlTable;

/// The biogenic share of a mixture from its fossil carbon (or CO2) share:
/// 1 − f with f clamped to 0..1, a share that is not a number counting as
/// fully fossil.
double MixtureBiogenShare(double fossilShare);

/// A solid or liquid mixed fuel (tag 21211).
///
/// For inputs with energy values v_i (energy of input i per unit of mixture,
/// on the heating value the settings count on) and fuels F_i: masses
/// m_i = v_i / H_i (H the lower heating value, the upper one when the
/// settings count on it) and volumes m_i / rho_i give the density M / V, the
/// mass shares w_i = m_i / M that weight every content and heavy metal
/// (carbon the remainder), and the fossil share of the carbon. The heating
/// value counted on is the energy of the inputs per mass (1 / M on shares of
/// one), the other one the mass-weighted mean of the inputs' (Σ w_i H'_i),
/// so both belong to the same mass. Inputs without energy or a fuel without
/// heating value, density are left out of what they cannot contribute to; a
/// mixture without carbon forms no CO2 and counts as fossil.
///
/// Record after the solid fuel's: the mixer link reference (null GUID for none).
class TSolidFuelMix : public TFBrennstoff {
  LIRVO_CLASS_NAME(TSolidFuelMix)
  LIRVO_CLASS_TAG(kTagTSolidFuelMix)

  TSolidFuelMix();
  ~TSolidFuelMix() override;

  /// The energy mixer the fuel belongs to; nullptr without one. Borrowed.
  TEDispatcher* Mixer() const;
  /// Links `mixer` (borrowed, may be nullptr), then UpdateName and UpdateMix.
  void SetMixer(TEDispatcher* mixer);
  /// The mixer link; nullptr until one is made. Owned by the fuel.
  TProcessLink* MixerLink() const { return FLMixer.get(); }
  /// Locale, names ("Brennstoffmischung" + the mixer's name, "Fuel Mix " +
  /// its English name), source, owner, review status and reviewer from the mixer.
  void UpdateName();
  /// Recomputes the composition from the mixer's inputs; nothing without
  /// mixer or inputs and while a project is being read. An input whose
  /// supplier delivers no solid or liquid fuel raises EQ6InternalError.
  void UpdateMix();
  /// True while UpdateMix runs.
  bool UpdatingMix() const { return FUpdatingMix; }
  /// Set by the last UpdateMix when the mixture holds no carbon (its
  /// biogenic share is then 0).
  bool BiogenShareUndefined() const { return FBiogenUndefined; }

  /// Nothing (false) while UpdateMix runs; otherwise the solid fuel's.
  bool Verbrennungsrechnung() override;
  /// Carbon is always the remainder: setting it does nothing.
  void SetSfContent(TContentSolidFuel sf, double r) override;
  /// The product's metadata rows and "Brennstoffmixer" with the mixer's name.
  void EnumMeta(TQ6HtmlTable& table) const override;
  /// The composition table: "Lieferung", "Energie-Anteil", "Masse-Anteil"
  /// and, when every input fuel has a density above 0, "Volumenanteil"; one
  /// row per input.
  void EnumMixTable(TQ6HtmlTable& table) const;

  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;
  bool HasLinkTo(const TLirvoRootObject* item) const override;

 protected:
  void EnumClassProperties(TQ6HtmlTable& table) const override;

 private:
  std::unique_ptr<TProcessLink> FLMixer;
  bool FUpdatingMix = false;
  bool FBiogenUndefined = false;
};

/// A gaseous mixed fuel (tag 21212).
///
/// For inputs with energy values v_i and gases G_i: volumes x_i = v_i / H_i
/// (H the heating value the settings count on) normalised to shares weight
/// the fourteen components; the heating values follow from the shares. The
/// biogenic share is 1 − (fossil CO2 of the flue gas) / (CO2 of the
/// mixture's flue gas), the fossil share clamped to 0..1; a mixture whose flue gas holds no CO2 counts as fossil (biogenic
/// share 0) and Check reports it.
///
/// Record after the gas's: the mixer link reference (null GUID for none).
class TGasFuelMix : public TGas {
  LIRVO_CLASS_NAME(TGasFuelMix)
  LIRVO_CLASS_TAG(kTagTGasFuelMix)

  TGasFuelMix();
  ~TGasFuelMix() override;

  TEDispatcher* Mixer() const;
  void SetMixer(TEDispatcher* mixer);
  TProcessLink* MixerLink() const { return FLMixer.get(); }
  void UpdateName();
  /// Recomputes the shares from the mixer's inputs; nothing without mixer or
  /// inputs and while a project is being read. An input whose supplier
  /// delivers no gas raises EQ6InternalError.
  void UpdateMix();
  bool UpdatingMix() const { return FUpdatingMix; }
  /// Set by the last UpdateMix when the mixture's flue gas holds no CO2.
  bool BiogenShareUndefined() const { return FBiogenUndefined; }

  bool Verbrennungsrechnung() override;
  void EnumMeta(TQ6HtmlTable& table) const override;
  /// The gas's flags, plus FaultyMixer when the last UpdateMix found no CO2
  /// in the mixture's flue gas.
  std::uint32_t Check() override;
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;
  bool HasLinkTo(const TLirvoRootObject* item) const override;

 private:
  std::unique_ptr<TProcessLink> FLMixer;
  bool FUpdatingMix = false;
  bool FBiogenUndefined = false;
};

/// `fuel` as one of the mixed fuels; nullptr otherwise.
TEDispatcher* MixedFuelMixer(const TLirvoRootObject* fuel);

}  // namespace lirvo

#endif
