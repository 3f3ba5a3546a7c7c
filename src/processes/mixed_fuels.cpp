/// The mixed fuels of energy mixers: composition from the mixer's inputs,
/// names from the mixer, record and page rows.
#include "processes/mixed_fuels.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/check_flags.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/restore_on_exit.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "processes/mixer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace lirvo {

namespace {

/// One input of a mixture: its fuel and energy value.
template <typename TFuel>
struct TMixInput {
  const TFuel* Fuel;
  double Value;
};

/// The mixer's inputs as fuels of class TFuel; EQ6InternalError naming the
/// routine, the mixer and the input when one delivers another product.
template <typename TFuel>
std::vector<TMixInput<TFuel>> MixInputs(const TEDispatcher& mixer, const char* routine) {
  std::vector<TMixInput<TFuel>> inputs;
  for (int i = 0; i < mixer.AnzahlEingaenge(); ++i) {
    const auto* fuel = dynamic_cast<const TFuel*>(mixer.GetNthInputProduct(i));
    if (!fuel)
      throw EQ6InternalError(std::string(routine) + ": input " + std::to_string(i + 1) + " of mixer '" +
                             mixer.GetName() + "' delivers no fitting fuel");
    inputs.push_back({fuel, mixer.GetInputValue(i)});
  }
  return inputs;
}

/// A positive, finite quotient denominator.
bool Usable(double x) { return std::isfinite(x) && x > 0; }

/// The heating value the mixer's input values are counted on: the lower one
/// unless the settings choose the upper.
double CountedHeatingValue(const TBrennstoff& fuel) {
  return GetInitFile().CalcLHV() ? fuel.GetHu() : fuel.GetHo();
}

/// The heating value of the other basis.
double OtherHeatingValue(const TBrennstoff& fuel) { return GetInitFile().CalcLHV() ? fuel.GetHo() : fuel.GetHu(); }

/// Copies the identity the mixer gives its fuel.
void TakeNames(TLirvoObject& fuel, TEDispatcher& mixer) {
  fuel.SetLocale(mixer.Locale());
  fuel.SetDomName(Tr("Brennstoffmischung") + " " + mixer.DomName());
  fuel.SetEngName("Fuel Mix " + mixer.EngName());
  if (TLirvoObject* source = mixer.GetSource()) fuel.SetSource(source);
  fuel.SetOwnerGUID(mixer.OwnerGUID());
  fuel.SetReviewStatus(mixer.ReviewStatus());
  fuel.SetReviewerGUID(mixer.ReviewerGUID());
}

TEDispatcher* LinkedMixer(const TProcessLink* link) {
  return link ? dynamic_cast<TEDispatcher*>(const_cast<TProcessLink*>(link)->GetLinkObject()) : nullptr;
}

void MixerMetaRow(TQ6HtmlTable& table, const TProcessLink* link) {
  table.NewLine();
  table.Field(Tr("Brennstoffmixer"), TQ6Align::xalLeft);
  table.Field(link ? const_cast<TProcessLink*>(link)->GetName() : std::string(), TQ6Align::xalLeft);
}

}  // namespace

double MixtureBiogenShare(double fossilShare) {
  if (std::isnan(fossilShare) || fossilShare > 1) fossilShare = 1;
  if (fossilShare < 0) fossilShare = 0;
  return 1 - fossilShare;
}

TEDispatcher* MixedFuelMixer(const TLirvoRootObject* fuel) {
  if (const auto* solid = dynamic_cast<const TSolidFuelMix*>(fuel)) return solid->Mixer();
  if (const auto* gas = dynamic_cast<const TGasFuelMix*>(fuel)) return gas->Mixer();
  return nullptr;
}

// ---- Solid mixed fuel --------------------------------------------------------------------------------

TSolidFuelMix::TSolidFuelMix() = default;

TSolidFuelMix::~TSolidFuelMix() = default;

void TSolidFuelMix::InitValues() {
  TFBrennstoff::InitValues();
  FLMixer.reset();
  FUpdatingMix = false;
  FBiogenUndefined = false;
}

TEDispatcher* TSolidFuelMix::Mixer() const { return LinkedMixer(FLMixer.get()); }

void TSolidFuelMix::SetMixer(TEDispatcher* mixer) {
  if (!FLMixer) FLMixer = std::make_unique<TProcessLink>();
  FLMixer->SetLinkObject(mixer);
  UpdateName();
  UpdateMix();
}

void TSolidFuelMix::UpdateName() {
  if (TEDispatcher* mixer = Mixer()) TakeNames(*this, *mixer);
}

void TSolidFuelMix::UpdateMix() {
  if (Q6().ProjectLoading) return;
  const TEDispatcher* mixer = Mixer();
  if (!mixer || mixer->AnzahlEingaenge() == 0) return;
  const auto inputs = MixInputs<TFBrennstoff>(*mixer, "TSolidFuelMix.UpdateMix");
  const TRestoreOnExit updating(FUpdatingMix, true);

  // Masses per unit of mixture, from the energy on the basis the values are
  // counted on; an input without heating value has none. Both heating values
  // of the mixture are those of these masses: the counted one is energy per
  // mass, the other the mass-weighted mean of the inputs'.
  std::vector<double> mass(inputs.size(), 0);
  double M = 0;
  double otherEnergy = 0;
  double E = 0;
  double massWithVolume = 0;
  double V = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const TFBrennstoff& fuel = *inputs[i].Fuel;
    const double v = inputs[i].Value;
    if (!Usable(fuel.GetHu()) || !Usable(fuel.GetHo())) continue;
    mass[i] = v / CountedHeatingValue(fuel);
    M += mass[i];
    otherEnergy += mass[i] * OtherHeatingValue(fuel);
    E += v;
    // The density averages over the fuels that have one.
    if (Usable(fuel.Density())) {
      massWithVolume += mass[i];
      V += mass[i] / fuel.Density();
    }
  }
  if (!Usable(M)) return;  // nothing that burns: the composition stays as it was

  SetIsLiquid(inputs.front().Fuel->IsLiquid());
  SetEditState(inputs.front().Fuel->EditState());
  if (Usable(V)) SetDensity(massWithVolume / V);

  TSolidFuelComposition mixture;
  double fossilCarbon = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const double w = mass[i] / M;
    const TSolidFuelComposition& c = inputs[i].Fuel->Composition();
    for (std::size_t k = 0; k < kSolidFuelContentCount; ++k) mixture.Content[k] += w * c.Content[k];
    for (std::size_t k = 0; k < kHeavyMetalCount; ++k) mixture.HeavyMetals[k] += w * c.HeavyMetals[k];
    fossilCarbon += w * c[TContentSolidFuel::sCC] * inputs[i].Fuel->FossilShare();
  }
  const double counted = E / M;
  const double other = otherEnergy / M;
  if (GetInitFile().CalcLHV())
    SetMixture(mixture, counted, other);
  else
    SetMixture(mixture, other, counted);

  // Without carbon there is no CO2 whose origin would matter: fossil.
  const double carbon = GetSfGehalt(TContentSolidFuel::sCC);
  FBiogenUndefined = !Usable(carbon);
  SetBiogenShare(FBiogenUndefined ? 0 : MixtureBiogenShare(fossilCarbon / carbon));
}

bool TSolidFuelMix::Verbrennungsrechnung() {
  if (FUpdatingMix) return false;
  return TFBrennstoff::Verbrennungsrechnung();
}

void TSolidFuelMix::SetSfContent(TContentSolidFuel sf, double r) {
  if (sf == TContentSolidFuel::sCC) return;
  TFBrennstoff::SetSfContent(sf, r);
}

void TSolidFuelMix::EnumMeta(TQ6HtmlTable& table) const {
  if (FUpdatingMix) return;
  TFBrennstoff::EnumMeta(table);
  MixerMetaRow(table, FLMixer.get());
}

void TSolidFuelMix::EnumClassProperties(TQ6HtmlTable& table) const {
  if (FUpdatingMix) return;
  TFBrennstoff::EnumClassProperties(table);
  EnumMixTable(table);
}

void TSolidFuelMix::EnumMixTable(TQ6HtmlTable& table) const {
  const TEDispatcher* mixer = Mixer();
  if (!mixer || mixer->AnzahlEingaenge() == 0) return;
  std::vector<const TFBrennstoff*> fuels;
  for (int i = 0; i < mixer->AnzahlEingaenge(); ++i)
    fuels.push_back(dynamic_cast<const TFBrennstoff*>(mixer->GetNthInputProduct(i)));
  double M = 0;
  double V = 0;
  bool volumes = true;
  for (std::size_t i = 0; i < fuels.size(); ++i) {
    const TFBrennstoff* fuel = fuels[i];
    if (!fuel || !Usable(fuel->Density())) volumes = false;
    if (!fuel || !Usable(CountedHeatingValue(*fuel))) continue;
    const double m = mixer->GetInputValue(static_cast<int>(i)) / CountedHeatingValue(*fuel);
    M += m;
    if (Usable(fuel->Density())) V += m / fuel->Density();
  }
  table.NewLine();
  table.NewLine();
  table.NewLine();
  table.Field(Tr("Lieferung"), TQ6Align::xalLeft, true);
  table.Field(Tr("Energie-Anteil"), TQ6Align::xalNone, true);
  table.Field("");
  table.Field(Tr("Masse-Anteil"), TQ6Align::xalNone, true);
  table.Field("");
  if (volumes) {
    table.Field(Tr("Volumenanteil"), TQ6Align::xalNone, true);
    table.Field("");
  }
  for (std::size_t i = 0; i < fuels.size(); ++i) {
    const TFBrennstoff* fuel = fuels[i];
    table.NewLine();
    table.Field(fuel ? fuel->GetName() : std::string(), TQ6Align::xalLeft);
    // The energy share is the input's weight, on shares or on amounts alike.
    table.Fields(mixer->Weight(static_cast<int>(i)), UnitPercent());
    const double m = fuel && Usable(CountedHeatingValue(*fuel))
                         ? mixer->GetInputValue(static_cast<int>(i)) / CountedHeatingValue(*fuel)
                         : 0;
    table.Fields(Usable(M) ? m / M : 0, UnitPercent());
    if (volumes) table.Fields(Usable(V) ? m / fuel->Density() / V : 0, UnitPercent());
  }
}

void TSolidFuelMix::Store(TQ6BinaryWriter& writer) const {
  TFBrennstoff::Store(writer);
  WriteLinkRef(FLMixer.get(), writer);
}

void TSolidFuelMix::Load(TQ6BinaryReader& reader) {
  TFBrennstoff::Load(reader);
  ReadProcessLink(FLMixer, reader);
}

bool TSolidFuelMix::HasLinkTo(const TLirvoRootObject* item) const {
  return TFBrennstoff::HasLinkTo(item) || (item && Mixer() == item);
}

// ---- Gas mixed fuel ----------------------------------------------------------------------------------

TGasFuelMix::TGasFuelMix() = default;

TGasFuelMix::~TGasFuelMix() = default;

void TGasFuelMix::InitValues() {
  TGas::InitValues();
  FLMixer.reset();
  FUpdatingMix = false;
  FBiogenUndefined = false;
}

TEDispatcher* TGasFuelMix::Mixer() const { return LinkedMixer(FLMixer.get()); }

void TGasFuelMix::SetMixer(TEDispatcher* mixer) {
  if (!FLMixer) FLMixer = std::make_unique<TProcessLink>();
  FLMixer->SetLinkObject(mixer);
  UpdateName();
  UpdateMix();
}

void TGasFuelMix::UpdateName() {
  if (TEDispatcher* mixer = Mixer()) TakeNames(*this, *mixer);
}

void TGasFuelMix::UpdateMix() {
  if (Q6().ProjectLoading) return;
  const TEDispatcher* mixer = Mixer();
  if (!mixer || mixer->AnzahlEingaenge() == 0) return;
  const auto inputs = MixInputs<TGas>(*mixer, "TGasFuelMix.UpdateMix");

  // Volumes per unit of mixture, from the energy on the basis the values are
  // counted on; a gas that does not burn gives none.
  std::vector<double> volume(inputs.size(), 0);
  double X = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const double h = CountedHeatingValue(*inputs[i].Fuel);
    if (!Usable(h)) continue;
    volume[i] = inputs[i].Value / h;
    X += volume[i];
  }
  if (!Usable(X)) return;  // nothing that burns: the composition stays as it was
  for (double& x : volume) x /= X;

  double fossilCO2 = 0;
  {
    const TRestoreOnExit updating(FUpdatingMix, true);
    for (std::size_t i = 0; i < inputs.size(); ++i)
      fossilCO2 += volume[i] * inputs[i].Fuel->AbgasCO2() * inputs[i].Fuel->FossilShare();
    for (std::size_t k = 0; k < kGasContentCount; ++k) {
      const auto gc = static_cast<TContentGas>(k);
      double share = 0;
      for (std::size_t i = 0; i < inputs.size(); ++i) share += volume[i] * inputs[i].Fuel->GetGasContent(gc);
      // Rounding of the weighted sum must not push a full share past 100.
      SetGasContent(gc, std::clamp(share, 0.0, 100.0));
    }
  }
  Verbrennungsrechnung();
  // A mixture whose flue gas holds no CO2 has no carbon whose origin could
  // be told: it counts as fossil, and Check reports it.
  const double co2 = AbgasCO2();
  FBiogenUndefined = !Usable(co2);
  SetBiogenShare(FBiogenUndefined ? 0 : MixtureBiogenShare(fossilCO2 / co2));
}

bool TGasFuelMix::Verbrennungsrechnung() {
  if (FUpdatingMix) return false;
  return TGas::Verbrennungsrechnung();
}

void TGasFuelMix::EnumMeta(TQ6HtmlTable& table) const {
  if (FUpdatingMix) return;
  TGas::EnumMeta(table);
  MixerMetaRow(table, FLMixer.get());
}

std::uint32_t TGasFuelMix::Check() {
  std::uint32_t flags = TGas::Check();
  if (FBiogenUndefined) flags |= TCheckFlag::FaultyMixer;
  return flags;
}

void TGasFuelMix::Store(TQ6BinaryWriter& writer) const {
  TGas::Store(writer);
  WriteLinkRef(FLMixer.get(), writer);
}

void TGasFuelMix::Load(TQ6BinaryReader& reader) {
  TGas::Load(reader);
  ReadProcessLink(FLMixer, reader);
}

bool TGasFuelMix::HasLinkTo(const TLirvoRootObject* item) const {
  return TGas::HasLinkTo(item) || (item && Mixer() == item);
}

}  // namespace lirvo
