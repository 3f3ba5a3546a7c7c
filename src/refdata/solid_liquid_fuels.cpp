/*
 * Turns a fuel's composition in mass per cent into heating values, flue-gas and air volumes,
 * concentrations and emission factors, and keeps a fuel object consistent while it is edited or
 * loaded. The free functions are plain arithmetic on a composition; the TFBrennstoff methods feed
 * them the stored fields. A content setter checks the change on a copy, stores it, then lets
 * carbon, the basis factors and the heating values follow before it reports the change.
 * Verbrennungsrechnung is the shared step that settles the heating values, so the composition must
 * be up to date before it runs.
 */
#include "refdata/solid_liquid_fuels.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/check_flags.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/value_checks.h"
#include "core/links.h"
#include "core/lirvo_collection.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "refdata/gas_fuels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace lirvo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Indexed by the numeric value of TContentSolidFuel, so the order must match the enumeration. The
// texts are only marked here; Tr translates them when a name is asked for.
constexpr std::array<const char*, kSolidFuelContentCount> kContentHeadings{
    N_("Kohlenstoff-Gehalt:"), N_("Wasserstoff-Gehalt:"), N_("Stickstoff-Gehalt:"),
    N_("Sauerstoff-Gehalt:"),  N_("Schwefel-Gehalt:"),    N_("Chlor-Gehalt:"),
    N_("Fluor-Gehalt:"),       N_("Wassergehalt:"),       N_("Asche-Gehalt:")};

constexpr std::array<const char*, kHeavyMetalCount> kHeavyMetalNames{
    N_("Blei"),     N_("Cadmium"), N_("Quecksilber"), N_("Nickel"), N_("Vanadium"), N_("Selen"),
    N_("Tellur"),   N_("Kupfer"),  N_("Mangan"),      N_("Zinn"),   N_("Arsen")};

using enum TContentSolidFuel;

}  // namespace

std::size_t SolidFuelIndex(TContentSolidFuel sf) {
  // The composition's index operators rely on this check, because std::array does not test the
  // index itself.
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
  // Tested before the cast, so that a bad byte from a file fails here with its source named and
  // not later in a switch over the basis.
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
  // The bound itself does not pass, and a NaN anywhere in the composition makes the comparison
  // false.
  return std::fabs(SolidFuelSumContent(c) - 100) < eps;
}

double SolidFuelCarbonRemainder(const TSolidFuelComposition& c) {
  // The stored carbon is not read, so a stale value there does no harm. With H 5, water 15 and the
  // rest 0 the result is 80; contents that add up to more than 100 give a negative one.
  return 100 - c[sCA] - c[sCH] - c[sCS] - c[sCO] - c[sCN] - c[sCW] - c[sCF] - c[sCCl] - SolidFuelHeavyMetalSum(c);
}

double SolidFuelCoreHV(const TSolidFuelComposition& c) {
  return 0.348 * c[sCC] + 0.938 * c[sCH] - 0.108 * c[sCO] + 0.1044 * c[sCS] + 0.0628 * c[sCN];
}

// Hydrogen burns to about nine times its mass of water, which is added to the fuel's own water;
// each per cent of water costs 0.025 MJ/kg. H 5 and water 15 give (45 + 15) * 0.025 = 1.5.
double SolidFuelDeltaHV(const TSolidFuelComposition& c) { return (9 * c[sCH] + c[sCW]) * 0.025; }

double SolidFuelHuRech(const TSolidFuelComposition& c, double storedHo, bool calcLHV) {
  // The core formula already leaves out the heat lost to water formed from hydrogen, so only the
  // fuel's own water is deducted. For C 80, H 5, water 15: 32.53 - 0.375 = 32.155. SolidFuelHoRech
  // gives 32.53 + 1.125 = 33.655 from the same composition, exactly DeltaHV more.
  return calcLHV ? SolidFuelCoreHV(c) - 0.025 * c[sCW] : storedHo - SolidFuelDeltaHV(c);
}

double SolidFuelHoRech(const TSolidFuelComposition& c, double storedHu, bool calcLHV) {
  return calcLHV ? storedHu + SolidFuelDeltaHV(c) : SolidFuelCoreHV(c) + 9 * c[sCH] * 0.025;
}

double SolidFuelClampHeatingValue(double entered, double calc) {
  // Real fuels scatter around the formula; an entered value may deviate by 3 %.
  if (entered < 0.97 * calc) entered = 0.97 * calc;
  // A NaN fails the comparison above and is caught here. For a negative calc the two bounds change
  // places and the result is 1.03 * calc, because this test runs last.
  if (entered > 1.03 * calc || std::isnan(entered)) entered = 1.03 * calc;
  return entered;
}

TFuelHeatingValues SolidFuelHeatingValues(const TSolidFuelComposition& c, TFuelHeatingValues stored,
                                          bool calcLHV) {
  TFuelHeatingValues result = stored;
  if (calcLHV) {
    // The value of the chosen basis is clamped first and the other one derived from the clamped
    // result; in the reverse order the two would no longer differ by DeltaHV.
    result.Hu = SolidFuelClampHeatingValue(stored.Hu, SolidFuelHuRech(c, stored.Ho, true));
    result.Ho = SolidFuelHoRech(c, result.Hu, true);
  } else {
    result.Ho = SolidFuelClampHeatingValue(stored.Ho, SolidFuelHoRech(c, stored.Hu, false));
    result.Hu = SolidFuelHuRech(c, result.Ho, false);
  }
  return result;
}

TSolidFuelCorrectionFactors SolidFuelCorrectionFactors(const TSolidFuelComposition& c) {
  TSolidFuelCorrectionFactors f{(100 - c[sCW]) / 100, (100 - c[sCW] - c[sCA]) / 100};
  // Contents are divided by these factors, so an exact 0, as for pure water, must not remain.
  // Water 20 and ash 10 give 0.8 and 0.7.
  if (f.Wf == 0) f.Wf = 0.01;
  if (f.Waf == 0) f.Waf = 0.01;
  return f;
}

double SolidFuelAbgas(const TSolidFuelComposition& c) {
  // Oxygen bound in the fuel lowers the volume, so a composition rich in oxygen can give zero or
  // less; the functions that divide by this result test for that. Water, ash and heavy metals have
  // no term.
  return 0.08887 * c[sCC] + 0.033174 * c[sCS] + 0.209597 * c[sCH] - 0.026408 * c[sCO] +
         0.007997 * (c[sCN] + c[sCCl] + c[sCF]);
}

double SolidFuelLuft(const TSolidFuelComposition& c) {
  return 0.088996 * c[sCC] + 0.265139 * c[sCH] + 0.03342 * c[sCS] - 0.033405 * c[sCO];
}

double SolidFuelVolCO2(const TSolidFuelComposition& c) {
  double abgas = SolidFuelAbgas(c);
  // Written as a negation so that a NaN volume is caught as well.
  if (!(abgas > 0)) return kNaN;
  // No factor 100 is needed: the content is already in per cent, and so is the result.
  return c[sCC] * kSolidFuelMolarMassCO2 / kSolidFuelMolarMassC / kFuelDensityCO2 / abgas;
}

double SolidFuelMassCO2(const TSolidFuelComposition& c) {
  // One per cent of a kilogram is 10000 mg. Carbon 80 gives 800000 mg, which times 44.00995 /
  // 12.01115 is about 2.93 million mg of CO2.
  return c[sCC] * 10000 * kSolidFuelMolarMassCO2 / kSolidFuelMolarMassC;
}

double SolidFuelMassSO2(const TSolidFuelComposition& c) {
  return c[sCS] * 10000 * kFuelMolarMassSO2 / kSolidFuelMolarMassS;
}

double SolidFuelMassHCl(const TSolidFuelComposition& c) {
  return c[sCCl] * 10000 * kSolidFuelMolarMassHCl / kSolidFuelMolarMassCl;
}

double SolidFuelMassHF(const TSolidFuelComposition& c) {
  return c[sCF] * 10000 * kSolidFuelMolarMassHF / kSolidFuelMolarMassF;
}

double SolidFuelPerHeatingValue(double massPerKg, double heatingValue) {
  // mg/MJ and kg/TJ are the same number, so no conversion follows: 2.93 million mg/kg at 30 MJ/kg
  // is about 97700 kg/TJ.
  return heatingValue > 0 ? massPerKg / heatingValue : kNaN;
}

double SolidFuelPerFlueGas(const TSolidFuelComposition& c, double massPerKg) {
  double abgas = SolidFuelAbgas(c);
  return abgas > 0 ? massPerKg / abgas : kNaN;
}

void SolidFuelGehaltUmrechnung(TSolidFuelComposition& c, double neu, double& alt) {
  if (100 - alt != 0) {
    // Changing water from 10 to 20 gives 80 / 90, so a carbon content of 72 becomes 64 and the sum
    // of the other contents shrinks to make room.
    const double factor = (100 - neu) / (100 - alt);
    for (double& content : c.Content) content *= factor;
  }
  // Must come after the loop: when alt is one of the contents, the loop has scaled it too, and
  // this puts the intended value in place.
  alt = neu;
}

bool SolidFuelIsLiquidByNames(std::string_view domesticName, std::string_view englishName,
                              std::string_view displayedName) {
  auto has = [](std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; };
  // The search is for bytes within the name, so leaving off the first letter lets "enzin" and
  // "iesel" match both capitalised and lower-case spellings.
  return has(domesticName, "öl") || has(domesticName, "Öl") || has(englishName, "oil") ||
         has(englishName, "asoli") || has(domesticName, "enzin") || has(displayedName, "iesel");
}

// --- TFBrennstoff -------------------------------------------------------------

void TFBrennstoff::CheckContentValue(double r) {
  // The negated range test also refuses NaN, which would pass a test for r < 0 or r > 100.
  if (!(r >= 0 && r <= 100)) throw ERangeError(kFuelContentError);
}

void TFBrennstoff::CheckCarbonRemainder(const TSolidFuelComposition& next) {
  CheckContentValue(SolidFuelCarbonRemainder(next));
}

void TFBrennstoff::RefuseContent(const char* what) const {
  throw ERangeError(std::string("Cannot set ") + what + " content for fuel " + GetName());
}

void TFBrennstoff::SetEditState(TEditState es) {
  FEditState = es;
  // While the object is loading, the basis is taken over without marking the collection.
  if (!Loading()) MarkHoldingCollectionModified(*this);
}

double TFBrennstoff::GetSfGehaltES(TContentSolidFuel sf, TEditState es) const {
  switch (es) {
    case TEditState::es_ar: return FComposition[sf];
    // Carbon 72 in a fuel with water 10 shows as 72 / 0.9 = 80. SolidFuelCorrectionFactors
    // replaces a zero factor, so this does not divide by 0.
    case TEditState::es_wf: return FComposition[sf] / FCorFactorWf;
    case TEditState::es_waf: return FComposition[sf] / FCorFactorWaf;
  }
  throw EQ6InternalError("TFBrennstoff.GetSfGehaltES");
}

void TFBrennstoff::SetSfContent(TContentSolidFuel sf, double r) {
  // Carbon is derived from the other contents, so a value entered for it would be overwritten at
  // once.
  if (sf == sCC) RefuseContent("C");
  CheckContentValue(r);
  TSolidFuelComposition next = FComposition;
  next[sf] = r;
  // A refused change leaves the fuel as it was, so that its composition
  // always adds up and matches its heating values.
  CheckCarbonRemainder(next);
  FComposition[sf] = r;
  UpdateCGehalt();
  UpdateCorrectionFactors();
  // UpdateCGehalt has already done this if carbon moved; the repeat covers a carbon that comes out
  // equal and otherwise changes nothing. ObjectChanged can therefore run twice for one edit.
  Verbrennungsrechnung();
  ObjectChanged();
}

void TFBrennstoff::SetSfContentES(TContentSolidFuel sf, TEditState es, double r) {
  if (sf == sCC) RefuseContent("C");
  double asReceived = r;
  switch (es) {
    case TEditState::es_ar: break;
    case TEditState::es_wf:
      if (sf == sCW) RefuseContent("water");
      // With water 10 the factor is 0.9, so hydrogen entered as 6 on the water-free basis is
      // stored as 5.4 as received.
      asReceived = r * FCorFactorWf;
      break;
    case TEditState::es_waf:
      if (sf == sCW || sf == sCA) RefuseContent("ash");
      asReceived = r * FCorFactorWaf;
      break;
    default: throw EQ6InternalError("TFBrennstoff.SetSfContentES");
  }
  CheckContentValue(asReceived);
  TSolidFuelComposition next = FComposition;
  next[sf] = asReceived;
  CheckCarbonRemainder(next);
  FComposition[sf] = asReceived;
  // The factors depend on water and ash alone. They are renewed before UpdateCGehalt, which may
  // already call ObjectChanged, so that whoever reacts to it finds current factors.
  if (sf == sCW || sf == sCA) UpdateCorrectionFactors();
  UpdateCGehalt();
  Verbrennungsrechnung();
  ObjectChanged();
}

void TFBrennstoff::SetHmContent(TContentHeavyMetal hm, double r) {
  CheckContentValue(r);
  FComposition[hm] = r;
  // The heating-value formulas do not read the heavy metals, so the effect on them comes through
  // carbon, once UpdateCGehalt has run. Until then the sum is off by the change.
  Verbrennungsrechnung();
  ObjectChanged();
}

bool TFBrennstoff::UpdateCGehalt() {
  const double c = SolidFuelCarbonRemainder(FComposition);
  CheckContentValue(c);
  // An unchanged remainder ends here, without recalculation or notification.
  if (c == FComposition[sCC]) return false;
  FComposition[sCC] = c;
  Verbrennungsrechnung();
  ObjectChanged();
  return true;
}

void TFBrennstoff::UpdateCorrectionFactors() {
  const TSolidFuelCorrectionFactors f = SolidFuelCorrectionFactors(FComposition);
  FCorFactorWf = f.Wf;
  FCorFactorWaf = f.Waf;
  // Load and SetMixture come through here as well, so the message can also appear without an edit
  // by the user.
  if (FCorFactorWf <= 0.1) Q6().UI().ShowMessage(Tr("Dieser Brennstoff ist nicht entflammbar"));
}

void TFBrennstoff::SetDensity(double value) {
  CheckQuantity(value, "Density", *this);
  FDensity = value;
  ObjectChanged();
}

void TFBrennstoff::SetIsLiquid(bool value) {
  FIsLiquid = value;
  ObjectChanged();
}

void TFBrennstoff::SetHo(double value) {
  // On the lower basis this entry does not last: Verbrennungsrechnung replaces it with FHu plus
  // DeltaHV. SetHu behaves the same way on the upper basis.
  FHo = value;
  Verbrennungsrechnung();
  ObjectChanged();
}

void TFBrennstoff::SetHu(double value) {
  FHu = value;
  Verbrennungsrechnung();
  ObjectChanged();
}

double TFBrennstoff::DeltaHV() const { return SolidFuelDeltaHV(FComposition); }

double TFBrennstoff::GetHoRech() const {
  // Goes through the virtual DeltaHV, so an override in a derived class takes effect here, which
  // it would not in SolidFuelHoRech.
  return ShownOnUpperHeatingValue() ? SolidFuelCoreHV(FComposition) + 9 * FComposition[sCH] * 0.025 : FHu + DeltaHV();
}

double TFBrennstoff::GetHuRech() const {
  return ShownOnUpperHeatingValue() ? FHo - DeltaHV() : SolidFuelCoreHV(FComposition) - 0.025 * FComposition[sCW];
}

bool TFBrennstoff::Verbrennungsrechnung() {
  // A sum that is off does not stop the calculation; it is only reported to the caller.
  const bool result = SumOK();
  if (ShownOnUpperHeatingValue()) {
    FHo = SolidFuelClampHeatingValue(FHo, GetHoRech());
    FHu = GetHuRech();
  } else {
    // GetHoRech on the next line reads FHu, so the clamp must come first. For C 80, H 5, water 15
    // and a stored 30, the calculated 32.155 lifts FHu to about 31.19, and FHo becomes about
    // 32.69.
    FHu = SolidFuelClampHeatingValue(FHu, GetHuRech());
    FHo = GetHoRech();
  }
  // A composition that does not burn has no mass per energy.
  SetESpezGewichtLHVDirect(FHu > 0 ? 1 / FHu : kNaN);
  return result;
}

void TFBrennstoff::SetMixture(const TSolidFuelComposition& c, double hu, double ho) {
  FComposition = c;
  // Unlike UpdateCGehalt this does not throw: a remainder slightly below 0, as rounding in a
  // mixture can produce, becomes 0.
  FComposition[sCC] = std::max(0.0, SolidFuelCarbonRemainder(c));
  UpdateCorrectionFactors();
  // The given values are stored without Verbrennungsrechnung, which could move them; a later
  // content or heating-value setter does apply the rule.
  FHu = hu;
  FHo = ho;
  SetESpezGewichtLHVDirect(FHu > 0 ? 1 / FHu : kNaN);
  ObjectChanged();
}

double TFBrennstoff::Abgas() const { return SolidFuelAbgas(FComposition); }
double TFBrennstoff::Luft() const { return SolidFuelLuft(FComposition); }
double TFBrennstoff::VolCO2() const { return SolidFuelVolCO2(FComposition); }
double TFBrennstoff::RohSO2() const { return SolidFuelPerFlueGas(FComposition, SolidFuelMassSO2(FComposition)); }
double TFBrennstoff::RohHCl() const { return SolidFuelPerFlueGas(FComposition, SolidFuelMassHCl(FComposition)); }
double TFBrennstoff::RohHF() const { return SolidFuelPerFlueGas(FComposition, SolidFuelMassHF(FComposition)); }
double TFBrennstoff::RohCO2() const { return SolidFuelPerFlueGas(FComposition, SolidFuelMassCO2(FComposition)); }
// Ash is counted in full and without a molar-mass ratio, since it passes through unchanged;
// GetRohHm treats the metals likewise.
double TFBrennstoff::RohFly() const { return SolidFuelPerFlueGas(FComposition, FComposition[sCA] * 10000); }

double TFBrennstoff::GetRohHm(TContentHeavyMetal hm) const {
  return SolidFuelPerFlueGas(FComposition, FComposition[hm] * 10000);
}

double TFBrennstoff::BrEFCO2() const {
  // Follows the basis chosen in the settings, while the LHV variants of these factors use FHu
  // whatever that choice is.
  return SolidFuelPerHeatingValue(SolidFuelMassCO2(FComposition), ChosenHeatingValue());
}
double TFBrennstoff::BrEFCO2LHV() const { return SolidFuelPerHeatingValue(SolidFuelMassCO2(FComposition), FHu); }
double TFBrennstoff::BrEFSO2() const {
  return SolidFuelPerHeatingValue(SolidFuelMassSO2(FComposition), ChosenHeatingValue());
}
double TFBrennstoff::BrEFSO2LHV() const { return SolidFuelPerHeatingValue(SolidFuelMassSO2(FComposition), FHu); }
double TFBrennstoff::BrEFHCl() const {
  return SolidFuelPerHeatingValue(SolidFuelMassHCl(FComposition), ChosenHeatingValue());
}
double TFBrennstoff::BrEFHClLHV() const { return SolidFuelPerHeatingValue(SolidFuelMassHCl(FComposition), FHu); }
double TFBrennstoff::BrEFHF() const {
  return SolidFuelPerHeatingValue(SolidFuelMassHF(FComposition), ChosenHeatingValue());
}
double TFBrennstoff::BrEFHFLHV() const { return SolidFuelPerHeatingValue(SolidFuelMassHF(FComposition), FHu); }

double TFBrennstoff::SumContent() const { return SolidFuelSumContent(FComposition); }

bool TFBrennstoff::SumOK() const { return SolidFuelSumOK(FComposition, Q6().CalcEps); }

void TFBrennstoff::GehaltUmrechnung(double neuWert, double& altWert) {
  SolidFuelGehaltUmrechnung(FComposition, neuWert, altWert);
}

void TFBrennstoff::InitValues() {
  TBrennstoff::InitValues();
  FComposition = TSolidFuelComposition{};
  FComposition[sCC] = 100;
  FCorFactorWf = 1.0;
  FCorFactorWaf = 1.0;
  // Pure carbon gives 34.8 by the formula, and a lower starting value is lifted to 0.97 * 34.8 =
  // 33.756. Without hydrogen and water DeltaHV is 0, so both heating values agree. The composition
  // must be set before this call.
  Verbrennungsrechnung();
  FEditState = TEditState::es_ar;
  FDensity = 1.0;
  FIsLiquid = false;
}

void TFBrennstoff::Store(TQ6BinaryWriter& writer) const {
  TBrennstoff::Store(writer);
  // The order and the widths must match the newest branch of Load. The correction factors are not
  // written, because Load derives them again.
  for (double content : FComposition.Content) writer.WriteDouble(content);
  for (double hm : FComposition.HeavyMetals) writer.WriteDouble(hm);
  writer.WriteDouble(FDensity);
  writer.WriteBoolean(FIsLiquid);
  writer.WriteByte(static_cast<std::uint8_t>(FEditState));
}

void TFBrennstoff::Load(TQ6BinaryReader& reader) {
  TBrennstoff::Load(reader);
  const int version = reader.Version();
  for (double& content : FComposition.Content) content = reader.ReadDouble();
  // These doubles are read only to move past them; skipping the loop would shift every later read.
  // Such a record leaves the heavy metals and the density as they were in the object.
  if (version >= 200 && version <= 233)
    for (std::size_t i = 0; i < kHeavyMetalCount; ++i) reader.ReadDouble();  // old values, no longer used
  if (version < 234) {
    FIsLiquid = SolidFuelIsLiquidByNames(DomName(), EngName(), GetName());
  } else {
    for (double& hm : FComposition.HeavyMetals) hm = reader.ReadDouble();
    FDensity = reader.ReadDouble();
    FIsLiquid = reader.ReadBoolean();
  }
  UpdateCorrectionFactors();
  // Versions 234 to 240 hold the metals, density and liquid flag but no basis byte, so reading one
  // there would eat into the data that follows.
  if (version > 240)
    FEditState = EditStateFromByte(reader.ReadByte(), ReaderSourceName(reader) + ", fuel '" + GetName() + "'");
  else
    FEditState = TEditState::es_ar;
  // Runs last, on the complete composition, and may move stored heating values that lie outside
  // the 3 % band. Carbon is kept as read, so a record that does not add up stays visible to Check.
  Verbrennungsrechnung();
}

std::uint32_t TFBrennstoff::Check() {
  std::uint32_t flags = TBrennstoff::Check();
  if (!SumOK()) flags |= TCheckFlag::WrongStoichiometry;
  return flags;
}

void RegisterFuelClasses() {
  RegisterObjectClass<TFBrennstoff>();
  RegisterObjectClass<TGas>();
}

std::string TFBrennstoff::ExcelTemplate() const { return "fuel_solid_%s"; }

}  // namespace lirvo
