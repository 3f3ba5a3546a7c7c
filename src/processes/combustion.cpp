/// The combustion process: fuel assignment, raw and clean gas, removal by the
/// treatment stages, emission factors and the combustion calculation.
#include "processes/combustion.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/links.h"
#include "core/push_program.h"
#include "core/restore_on_exit.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/value_checks.h"
#include "processes/cost_record.h"
#include "processes/filter.h"
#include "processes/mixed_fuels.h"
#include "processes/mixer.h"
#include "processes/process_collection.h"
#include "refdata/balance_products.h"
#include "refdata/emission_catalogue.h"
#include "refdata/energy_carriers.h"
#include "refdata/product_collection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lirvo {

namespace {

/// Removal by a stage, per unit removed: mass factor k, molar mass M and
/// the residue per mol c (none for NOx, which leaves no residue).
struct TSorbentRow {
  // The emission number under which a stage's AbatementFactor is asked for this pollutant.
  int Index;
  double K;
  double MolarMass;
  double Residue;
  bool HasResidue;
};

constexpr TSorbentRow kSO2{1, 2000, 64.0628, 0.0400311, true};
constexpr TSorbentRow kHCl{3, 1000, 36.46097, 0.03646097, true};
constexpr TSorbentRow kHF{4, 1000, 20.00637, 0.02000637, true};
// HasResidue is false here, so removing NOx uses up sorbent but adds nothing to factor 36.
constexpr TSorbentRow kNOx{2, 4000, 46.0055, 0, false};

}  // namespace

TVerbrennung::TVerbrennung() = default;

TVerbrennung::~TVerbrennung() = default;

std::string TVerbrennung::GetClassCode() const { return "A5"; }

// Turns a slot number, counted from 1, into an array index. The fuel arrays are read through it,
// so a wrong number raises ERangeError instead of reaching outside the array.
std::size_t TVerbrennung::Slot(int nf) {
  if (nf < 1 || nf > nFuel) throw ERangeError("TVerbrennung: fuel slot " + std::to_string(nf));
  return static_cast<std::size_t>(nf - 1);
}

// The range test is negated so that NaN, which fails both comparisons, is refused as well. Staying
// below 21 also keeps the divisor 21 − b in AssignFuels above 0.
void TVerbrennung::SetBezO2(double value) {
  // The flue gas is shown diluted by air to this content, by 21 / (21 − O2):
  // at 21 it would be air alone, every factor and concentration no number.
  if (!(value >= 0 && value < 21))
    throw EInvalidValue(TrFormatArgs("Der O2-Gehalt von '%s' kann nicht %s Volumenprozent betragen: er muss mindestens "
                                     "0 und kleiner als 21 sein, denn bei 21 wäre das Abgas reine Luft.",
                                     {GetName(), NumberText(value)}));
  FBezO2 = value;
  ObjectChanged();
}

void TVerbrennung::SetStackHeight(double value) {
  FStackHeight = value;
  ObjectChanged();
}

// 0 means that the plant's own output feeds the stages, which lowers the net efficiency. Another
// value is the number of the auxiliary input that feeds them, as passed to GetAESource.
void TVerbrennung::SetFilterEnergy(int value) {
  FFilterEnergy = value;
  ObjectChanged();
}

// A count of 0 stands for slots not assigned yet, so they are filled on demand. If no fuel is
// found the count stays 0 and the next call tries again.
int TVerbrennung::GetCountFuels() {
  if (FCountFuels == 0) AssignFuels();
  return FCountFuels;
}

TBrennstoff* TVerbrennung::GetFuel(int nf) const { return FFuel[Slot(nf)]; }

double TVerbrennung::GetFuelShare(int nf) const { return FFuelShare[Slot(nf)]; }

// Stages count from 1. The answer is nullptr both for a stage without a link and for a link to
// something that is no TFilter, so callers test it before use.
TFilter* TVerbrennung::GetFilter(int i) const {
  if (i < 1 || i > nFilter) throw ERangeError("TVerbrennung: stage " + std::to_string(i));
  const auto& link = FLFilter[static_cast<std::size_t>(i - 1)];
  return link ? dynamic_cast<TFilter*>(link->GetLinkObject()) : nullptr;
}

// The link object is created on first use and is kept when `process` is nullptr.
void TVerbrennung::SetFilter(int i, TFilter* process) {
  if (i < 1 || i > nFilter) throw ERangeError("TVerbrennung: stage " + std::to_string(i));
  auto& link = FLFilter[static_cast<std::size_t>(i - 1)];
  if (!link) link = std::make_unique<TProcessLink>();
  link->SetLinkObject(process);
  ObjectChanged();
}

// Emissions outside 1..14 have no capture in the firing, so they answer 0 and pass in full. The
// setter raises an error for the same numbers.
double TVerbrennung::GetIC(int ei) const {
  return ei >= 1 && ei <= 14 ? FIC[static_cast<std::size_t>(ei - 1)] : 0;
}

void TVerbrennung::SetIC(int ei, double r) {
  if (ei < 1 || ei > 14) throw EQ6InternalError("TVerbrennung.SetIC");
  // Capped at 1, because 1 − capture is the part that leaves the firing and must not turn
  // negative.
  FIC[static_cast<std::size_t>(ei - 1)] = std::min(r, 1.0);
  ObjectChanged();
}

// Finds the field of a raw gas content that the user enters; nullptr tells the caller that the
// content comes from the fuel instead. The greenhouse gases 13 to 34 lie at ei − 13, so 13 is
// element 0 and 34 is element 21.
const double* TVerbrennung::UserRawGasField(int ei) const {
  switch (ei) {
    case 2: return &FRohNOxP;
    case 6: return &FRohCOP;
    case 7: return &FRohNMVP;
    case 8: return &FRohH2SP;
    case 9: return &FRohNH3P;
    case 11: return &FRohStbP;
    default: break;
  }
  if (ei >= 13 && ei <= 34) return &FRohGHG[static_cast<std::size_t>(ei - 13)];
  return nullptr;
}

// Writable access through the same table as the reader, so both agree on which numbers can be
// entered. A number derived from the fuel, such as 1 or 12, raises an error.
double& TVerbrennung::UserRawGas(int ei) {
  if (const double* field = UserRawGasField(ei)) return const_cast<double&>(*field);
  throw EQ6InternalError("TVerbrennung.SetRG");
}

// The slot number is ignored because an entered content holds for the whole flue gas, whichever
// fuel burns.
void TVerbrennung::SetRGFuel(int ei, int /*nf*/, double r) {
  UserRawGas(ei) = r;
  ObjectChanged();
}

double TVerbrennung::GetRGFuel(int ei, int nf) const {
  if (nf == 0) return RawGasMix(ei);
  const TBrennstoff* fuel = FFuel[Slot(nf)];
  if (!fuel) return 0;  // an empty slot burns nothing
  return RawGasOf(ei, fuel, FVerduennung[Slot(nf)]);
}

// `d` takes a fuel's own content to the flue gas at the reference O2 content. Entered contents are
// returned without it, since they are meant for that diluted gas already; dust (5) therefore adds
// diluted fly ash and the undiluted entry.
double TVerbrennung::RawGasOf(int ei, const TBrennstoff* fuel, double d) const {
  if (const double* user = UserRawGasField(ei)) return *user;
  if (!fuel) throw EQ6InternalError("TVerbrennung.GetRG");
  switch (ei) {
    case 1: return fuel->RohSO2() * d;
    case 3: return fuel->RohHCl() * d;
    case 4: return fuel->RohHF() * d;
    case 10: return fuel->RohFly() * d;
    case 5: return fuel->RohFly() * d + FRohStbP;
    case 12: return fuel->RohCO2() * d;
    default: throw EQ6InternalError("TVerbrennung.GetRG");
  }
}

// Fuel contents are averaged with the slots' shares, so the shares and dilutions must have been
// set by AssignFuels.
double TVerbrennung::RawGasMix(int ei) const {
  // The user's values hold for every fuel, whatever the slots hold.
  if (ei == 2 || (ei >= 6 && ei <= 9) || ei == 11 || (ei >= 13 && ei <= 34)) return RawGasOf(ei, nullptr, 0);
  double sum = 0;
  for (int nf = 1; nf <= FCountFuels; ++nf) sum += FFuelShare[Slot(nf)] * GetRGFuel(ei, nf);
  return sum;
}

// The stages stand in series, each working on what the one before let through. Removals of 0.9 and
// 0.5 keep 0.1 × 0.5 = 0.05, which makes 0.95 in total and not 1.4.
double TVerbrennung::GetAF(int ei) const {
  double kept = 1;
  for (int i = 1; i <= nFilter; ++i)
    if (const TFilter* stage = GetFilter(i)) kept *= 1 - stage->AbatementFactor(ei);
  return 1 - kept;
}

// The part of the raw gas that reaches the stack, after capture in the firing and removal by the
// stages: with 0.2 and 0.9 it is 0.8 × 0.1 = 0.08. Total dust (5) is refused because its two parts
// have different captures; CleanGas handles them one by one.
double TVerbrennung::GetReleaseFactor(int ei) const {
  if (ei == 5) throw EQ6InternalError("TVerbrennung.GetReleaseFactor");
  if (ei <= 14) return (1 - GetIC(ei)) * (1 - GetAF(ei));
  return 1 - GetAF(ei);
}

// Dust leaves as fly ash and other dust, each with its own capture.
double TVerbrennung::CleanGas(int ei, double rg10, double rg11, double rg) const {
  if (ei == 5) return GetReleaseFactor(11) * rg11 + GetReleaseFactor(10) * rg10;
  return GetReleaseFactor(ei) * rg;
}

// Clean gas content of one slot, or of the mix for slot 0. The numbers −3 and −2 are weighted sums
// of single pollutants, found by calling this method again for the same slot.
double TVerbrennung::GetAKFuel(int ei, int nf) const {
  if (nf == 0) return CleanGasMix(ei);
  const auto ak = [&](int i) { return GetAKFuel(i, nf); };
  if (ei == -3) return 1.22 * ak(2) + ak(7) + 0.11 * ak(6) + 0.014 * ak(13);
  if (ei == -2)
    return ak(1) + 0.6962515351425373 * ak(2) + 0.8785120088686614 * ak(3) + 1.601060062370135 * ak(4) +
           1.879780304777532 * ak(8) + 1.880813429466120 * ak(9);
  if (ei == 5) return CleanGas(ei, GetRGFuel(10, nf), GetRGFuel(11, nf), 0);
  return CleanGas(ei, 0, 0, GetRGFuel(ei, nf));
}

// The same as GetAKFuel but on the mixed raw gas. The weights of −3 and −2 stand in both methods
// and have to be changed together.
double TVerbrennung::CleanGasMix(int ei) const {
  const auto ak = [&](int i) { return CleanGasMix(i); };
  if (ei == -3) return 1.22 * ak(2) + ak(7) + 0.11 * ak(6) + 0.014 * ak(13);
  if (ei == -2)
    return ak(1) + 0.6962515351425373 * ak(2) + 0.8785120088686614 * ak(3) + 1.601060062370135 * ak(4) +
           1.879780304777532 * ak(8) + 1.880813429466120 * ak(9);
  if (ei == 5) return CleanGas(ei, RawGasMix(10), RawGasMix(11), 0);
  return CleanGas(ei, 0, 0, RawGasMix(ei));
}

double TVerbrennung::SpAgO2LHV(int nf) const { return FSpAgO2LHV[Slot(nf)]; }

double TVerbrennung::Verduennung(int nf) const { return FVerduennung[Slot(nf)]; }

double TVerbrennung::SorbensConsum(int stage) const {
  if (stage < 1 || stage > nFilter) throw ERangeError("TVerbrennung: stage " + std::to_string(stage));
  return FSorbensConsum[static_cast<std::size_t>(stage - 1)];
}

double TVerbrennung::NetEta() const { return GetNetEtaValue(); }

// Counts just the fossil share of the carbon. Slot 0 adds the single fuels by their shares, and an
// empty slot gives 0.
double TVerbrennung::FuelCO2Factor(int nf) const {
  if (nf == 0) {
    double sum = 0;
    for (int i = 1; i <= FCountFuels; ++i) sum += FFuelShare[Slot(i)] * FuelCO2Factor(i);
    return sum;
  }
  const TBrennstoff* fuel = FFuel[Slot(nf)];
  if (!fuel) return 0;
  // BrEFCO2 is per unit of the heating value the settings choose; the
  // plant's factors are per unit on the lower one.
  return fuel->BrEFCO2() * fuel->FossilShare() * GetReleaseFactor(12) / NetEta() / HeatingValueShowFactor(fuel);
}

// Factors 1 to 34 are worked out anew from the slots, captures and stages instead of being read
// from the stored ones: clean gas content × flue gas per unit of fuel × share, over the net
// efficiency. Code that needs the stored value has to call TRealProzess::GetEF.
double TVerbrennung::GetEF(TEI_All ei) const {
  const int i = ei;
  if (i <= 0 || i >= 35) return TEUmwandlung::GetEF(ei);
  if (i == 5) return GetEF(10) + GetEF(11);
  if (i == 12) return FuelCO2Factor(0);
  double sum = 0;
  for (int nf = 1; nf <= FCountFuels; ++nf)
    sum += GetAKFuel(i, nf) * FSpAgO2LHV[Slot(nf)] * FFuelShare[Slot(nf)] / NetEta();
  return sum;
}

double TVerbrennung::GetEFFuel(int ei, int nf) const {
  if (nf == 0) return GetEF(static_cast<TEI_All>(ei));
  if (ei == 5) return GetEF(10) + GetEF(11);
  if (ei == 12) return FuelCO2Factor(nf);
  if (ei == 35) {
    const TBrennstoff* fuel = FFuel[Slot(nf)];
    if (!fuel) return 0;
    return fuel->SpAbgasLHV() * FFuelShare[Slot(nf)] *
           (GetIC(1) * fuel->RohSO2() + GetIC(3) * fuel->RohHCl() + GetIC(4) * fuel->RohHF() +
            GetIC(11) * FRohStbP + GetIC(10) * fuel->RohFly());
  }
  // The share is left out here, so this is the factor the plant would have if it burned this fuel
  // alone. GetEF weighs the same terms by share.
  if ((ei >= 1 && ei <= 11) || ei == -3) return GetAKFuel(ei, nf) * FSpAgO2LHV[Slot(nf)] / NetEta();
  return TEUmwandlung::GetEF(static_cast<TEI_All>(ei));
}

// Numbers that follow from the fuels and the stages. StoreEF drops a value set for one of them
// without an error, so the calculation writes its own results through TRealProzess::StoreEF, which
// goes past that override.
bool TVerbrennung::DerivesFromFuels(int ei) {
  switch (ei) {
    case 1: case 3: case 4: case 5: case 10: case 12: case 35: case 36: return true;
    default: return false;
  }
}

// Setting a factor for an entered pollutant means finding the raw gas content that leads to it,
// the reverse of GetEF. Other numbers that may be set go to the conversion's own store.
void TVerbrennung::StoreEF(TEI_All ei, double r) {
  const int i = ei;
  if (i < 1 || i > 45)
    throw EQ6InternalError("Cannat set emission factor for " +
                           (i >= -3 && i <= 45 ? GetEmissionName(i) : std::to_string(i)) + "(TVerbrennung.SetEF)");
  if (DerivesFromFuels(i)) return;
  if (!(i == 2 || (i >= 6 && i <= 9) || (i >= 13 && i <= 34))) {
    TEUmwandlung::StoreEF(ei, r);
    return;
  }
  // GetEF reads a user raw gas in the flue gas of the whole mix, so the
  // raw gas that gives `r` back is taken from that volume too: the mix as it
  // is now, not as a supplier's amounts were at the last calculation.
  VerbrennungsRechnung();
  const double volume = MixFluegasVolume();
  const double released = (1 - GetIC(i)) * (1 - GetAF(i));
  // With a volume of 0.25, a net efficiency of 0.4 and 0.5 released, a factor of 50 gives 50 /
  // 0.25 × 0.4 / 0.5 = 160, and GetEF turns 160 back into 50. Zero is handled apart because 0 / 0
  // would give no number when nothing is released.
  const double raw = r == 0 ? 0 : r / volume * NetEta() / released;
  // A factor no raw gas gives is refused before anything is stored. A file
  // stores the raw gas after the factors: what a load sets here is replaced.
  if (!std::isfinite(raw) && !std::isnan(r) && !Loading()) {
    const std::string name = GetEmissionName(i);
    // Two causes lead to a raw gas without a finite value. This one is a mix without flue gas;
    // otherwise nothing of the pollutant is released.
    if (!(volume > 0) || !std::isfinite(volume))
      throw EInvalidValue(TrFormatArgs("Der Emissionsfaktor für %s von '%s' wird nicht übernommen: die Brennstoffe der "
                                       "Anlage ergeben kein Abgas, aus dem er folgen könnte (die Mengen ihres "
                                       "Brennstoffmischers ergeben zusammen 0).",
                                       {name, GetName()}));
    throw EInvalidValue(TrFormatArgs("Der Emissionsfaktor für %s von '%s' wird nicht übernommen: die Anlage hält "
                                     "diesen Stoff vollständig zurück, kein Rohgasgehalt ergibt einen anderen Faktor "
                                     "als 0.",
                                     {name, GetName()}));
  }
  TEUmwandlung::StoreEF(ei, r);
  UserRawGas(i) = raw;
}

// Flue gas per unit of the mixed fuel at the reference O2 content. Shares of 0.6 and 0.4 with
// volumes of 0.25 and 0.30 give 0.15 + 0.12 = 0.27.
double TVerbrennung::MixFluegasVolume() const {
  double volume = 0;
  for (int nf = 1; nf <= FCountFuels; ++nf) volume += FFuelShare[Slot(nf)] * FSpAgO2LHV[Slot(nf)];
  return volume;
}

TBrennstoff* TVerbrennung::AsFuel(TLirvoObject* product) { return dynamic_cast<TBrennstoff*>(product); }

// Fills the fuel slots with their shares, volumes and dilutions, which the rest of the calculation
// reads. The fuels come from a mixer's inputs, from the single supplier, or from the fallbacks
// below. False means that at least one fuel is missing, and VerbrennungsRechnung then stops.
bool TVerbrennung::AssignFuels() {
  FCountFuels = 1;
  bool ok = true;
  TProzess* input = GetInputProcess();
  if (auto* mixer = dynamic_cast<TFuelMixer*>(input)) {
    FCountFuels = 0;
    const double sum = mixer->Sum();
    for (int no = 0; no < mixer->AnzahlEingaenge(); ++no) {
      ++FCountFuels;
      const std::size_t slot = Slot(FCountFuels);  // an eleventh input is a range error
      auto* fuel = AsFuel(mixer->GetNthInputProduct(no));
      FFuel[slot] = fuel;
      if (!fuel) {
        ok = false;
        continue;
      }
      // Amounts of 3 and 1 become shares of 0.75 and 0.25. Amounts that sum to 0 give shares of 0
      // and so, with several inputs, a mix without flue gas.
      FFuelShare[slot] = sum != 0 ? mixer->GetInputValue(no) / sum : 0;
    }
    // A mixer without inputs leaves no slot to burn.
    if (FCountFuels == 0) return false;
  } else if (input) {
    // With Verwertung() the fuel is the plant's own product, so quantities per unit of product are
    // then per unit of fuel already and are not divided by the net efficiency.
    FFuel[0] = AsFuel(Verwertung() ? GetErzeugnis() : TEUmwandlung::GetInputProduct());
  } else {
    FFuel[0] = Verwertung() ? AsFuel(GetErzeugnis()) : nullptr;
  }
  // No fuel found at the input: the input product, else the first fuel of the project.
  if (!FFuel[0]) FFuel[0] = AsFuel(TEUmwandlung::GetInputProduct());
  if (!FFuel[0]) {
    FFuel[0] = FirstFuel();
    // The fallback is also entered as the input product, so that the conversion and slot 1 name
    // the same fuel.
    if (FFuel[0]) TEUmwandlung::SetInputProduct(FFuel[0]);
  }
  if (!FFuel[0]) {
    FCountFuels = 0;
    // Clears the CO2 contents so that those of an earlier fuel are not shown for a plant without
    // one.
    FBezCO2.fill(0);
    return false;
  }
  // A fuel of another project (a gas mix of a mixer included) has no data
  // here; a solid fuel mix is made by its mixer and belongs to none.
  const TProductCollection* products = ProjectProducts();
  if (products && products->IndexOf(FFuel[0]) < 0 && !dynamic_cast<TSolidFuelMix*>(FFuel[0])) {
    Q6().UI().ShowMessage(Tr("Bitte zunächst Brennstoff wählen"));
    // Cleared without the calculation the change would start: that one would
    // put the project's first fuel straight back, and the user is to choose.
    const TRestoreOnExit quiet(FInitVerbrennung, true);
    TEUmwandlung::SetInputProduct(nullptr);
    return false;
  }
  // A single fuel makes up the whole mix, whatever share stood there before, even if it is a
  // mixer's one input with the amount 0.
  if (FCountFuels == 1) FFuelShare[0] = 1;
  double co2 = 0;
  const double b = FBezO2;
  for (int nf = 1; nf <= FCountFuels; ++nf) {
    const std::size_t s = Slot(nf);
    const TBrennstoff* fuel = FFuel[s];
    if (!fuel) continue;
    const double a = fuel->Abgas();
    const double l = fuel->Luft();
    // The air ratio at which the flue gas has the O2 content b. With a = 10, l = 10 and b = 7 it
    // is 1 × 7 / 14 + 1 = 1.5, and v becomes 10 + 10 × 0.5 = 15, the same as 10 × 21 / 14. At b =
    // 0 it is 1 and v stays a.
    const double lambda = a / l * b / (21 - b) + 1;
    const double v = a + l * (lambda - 1);
    FSpAgO2LHV[s] = v / fuel->GetHu();
    FSpAgO2HHV[s] = v / fuel->GetHo();
    // Still per unit of fuel, because the net efficiency is not known yet; VerbrennungsRechnung
    // divides the stored factor afterwards.
    co2 += (1 - GetAF(12)) * fuel->FossilShare() * FFuelShare[s] * fuel->BrEFCO2();
    // The divisor is v / a, so the CO2 content falls as the volume grows: 12 becomes 8 when the
    // flue gas is diluted 1.5 times.
    FBezCO2[s] = fuel->VolCO2() / (l * (lambda - 1) / a + 1);
    // Concentration × volume must stay the same when air is added, so this ratio of the two
    // volumes scales the fuel's raw gas contents.
    FVerduennung[s] = fuel->SpAbgasLHV() / FSpAgO2LHV[s];
  }
  TRealProzess::StoreEF(12, co2);
  return ok;
}

// Flue gas per hour: power in MJ/s × Nm³ per MJ × 3600 s. For 100 MW, 0.25 Nm³/MJ and a net
// efficiency of 0.4 that is 90000 / 0.4 = 225000 Nm³/h. The division turns output into fuel and
// falls away where the product is the fuel.
double TVerbrennung::GetFluegasRate(int nf) const {
  if (nf == 0) {
    double sum = 0;
    for (int i = 1; i <= FCountFuels; ++i) sum += GetFluegasRate(i) * FFuelShare[Slot(i)];
    return sum;
  }
  const double rate = OutputPower() * FSpAgO2LHV[Slot(nf)] * 3600;
  return Verwertung() ? rate : rate / NetEta();
}

// The output is the capacity here. A plant whose capacity is not that of its main output overrides
// this, and the yearly amount, flue gas rate and hourly emissions follow.
double TVerbrennung::OutputPower() const { return GetLeistung(); }

// 0.0036 turns MWh into TJ: 100 MW over 5000 h give 1800 TJ.
double TVerbrennung::JahresMenge(double ActBenutzung) const { return OutputPower() * ActBenutzung * 0.0036; }

// The efficiency that leads from the capacity to the fuel. It is kept apart from NetEta so that a
// derived plant can give its capacity another basis; ThermalInput and the sizing of the stages
// rely on it.
double TVerbrennung::CapacityEta() const { return NetEta(); }

double TVerbrennung::ThermalInput() const { return GetLeistung() / CapacityEta(); }

double TVerbrennung::GetBezCO2(int nf) const {
  if (nf != 0) return FBezCO2[Slot(nf)];
  double sum = 0;
  for (int i = 1; i <= FCountFuels; ++i) sum += FFuelShare[Slot(i)] * FBezCO2[Slot(i)];
  return sum;
}

std::string TVerbrennung::GetFuelName(int nf) const {
  const TBrennstoff* fuel = GetFuel(nf);
  return fuel ? fuel->GetName() : std::string();
}

// The mix value demands assigned fuels: a count of 0 raises ERangeError, where the other mix sums
// would give 0.
double TVerbrennung::GetLHVHHV(int nf) const {
  if (nf != 0) {
    const TBrennstoff* fuel = GetFuel(nf);
    return fuel ? fuel->LHVHHVFactor() : 0;
  }
  if (FCountFuels < 1 || FCountFuels > nFuel) throw ERangeError("TVerbrennung: fuel count " + std::to_string(FCountFuels));
  double sum = 0;
  for (int i = 1; i <= FCountFuels; ++i) sum += FFuelShare[Slot(i)] * GetLHVHHV(i);
  return sum;
}

double TVerbrennung::GetUDEER(int i) const { return GetUDEAir(i) * OutputPower() * 0.0036; }

// The hourly emission over the hourly flue gas. The factor 3600 in place of the 0.0036 in GetUDEER
// makes the mass figure a million times larger, as from kg to mg.
double TVerbrennung::GetUDERG(int i) const {
  const double rate = GetFluegasRate(0);
  // Without flue gas there is nothing the emission could be diluted in.
  if (rate == 0 || !std::isfinite(rate)) return 0;
  return GetUDEAir(i) * OutputPower() * 3600 / rate;
}

TLirvoObject* TVerbrennung::FirstSelectableOutput() const { return FirstNonFuelCarrier(); }

double TVerbrennung::GetFuelHours(int nf) const { return nf == 0 ? Benutzung() : Benutzung() * FFuelShare[Slot(nf)]; }

// Energy the stages use per hour at full capacity: the sum of their specific consumptions × the
// flue gas per hour.
double TVerbrennung::FilterEnergyPerHour(double eta) const {
  double consum = 0;
  for (int i = 1; i <= nFilter; ++i)
    if (const TFilter* stage = GetFilter(i)) consum += stage->SpecConsum();
  // Leaving here also keeps a plant whose stages use no energy from dividing by an efficiency of
  // 0.
  if (consum == 0) return 0;
  // The fuel burnt at the gross efficiency: the net one is what this sets,
  // and taking the last one would make each calculation differ from the one before.
  double volume = 0;
  for (int nf = 1; nf <= FCountFuels; ++nf) volume += FFuelShare[Slot(nf)] * FSpAgO2LHV[Slot(nf)];
  const double rate = GetLeistung() * volume * 3600;
  return consum * (Verwertung() ? rate : rate / eta);
}

// For 100 MW the capacity per hour is 100 × 3600 × 1e-6 = 0.36; stages that take 0.018 of it give
// a deduction of 0.05, and an efficiency of 0.4 falls to 0.38. The lower bound of 1e-30 avoids a
// division by a capacity of 0.
double TVerbrennung::NetEtaAt(double eta) const {
  // As VerbrennungsRechnung computes it; before the first calculation the
  // net efficiency is the efficiency.
  if (Loading() || FInitVerbrennung) return eta;
  // The stages' energy comes off the output only when the output feeds them;
  // otherwise the auxiliary input that feeds them carries it.
  const double capacityPerHour = std::max(GetLeistung() * 3600 * 1e-6, 1e-30);
  const double deduction = FFilterEnergy == 0 ? FilterEnergyPerHour(eta) / capacityPerHour : 0;
  return (1 - deduction) * eta;
}

// Calls this class's formula by its full name, so a derived NetEtaAt does not change the
// calculation by itself. A plant that wants its own formula used here must override this method
// too, as TQ6CHPProcess does.
double TVerbrennung::CalculationNetEtaAt(double eta) const { return TVerbrennung::NetEtaAt(eta); }

double TVerbrennung::StageFluegasPerOutput() const {
  double volume = 0;
  for (int nf = 1; nf <= FCountFuels; ++nf) volume += FFuelShare[Slot(nf)] * FSpAgO2LHV[Slot(nf)];
  // Nm³ per MJ of fuel to Nm³ per TJ of output.
  return Verwertung() ? volume * 1e6 : volume * 1e6 / NetEta();
}

double TVerbrennung::StageEnergyPerOutput() const {
  double consum = 0;
  for (int i = 1; i <= nFilter; ++i)
    if (const TFilter* stage = GetFilter(i)) consum += stage->SpecConsum();
  // Without consumption the flue gas is not asked for, so a net efficiency of 0 cannot turn 0 into
  // no number.
  return consum == 0 ? 0 : StageFluegasPerOutput() * consum;
}

// Passes the plant's demand on to what serves its stages: flue gas to each stage, sorbent to the
// stage's source and energy to the auxiliary input chosen. CompileCombustionPushes and
// NachfrageBei describe the same links, so a change to one has to be made in all three.
void TVerbrennung::AddVorleistung() {
  TEUmwandlung::AddVorleistung();
  const double rest = RestMenge();
  const double fluegas = StageFluegasPerOutput() * rest;
  for (int i = 1; i <= nFilter; ++i) {
    TFilter* stage = GetFilter(i);
    if (!stage) continue;
    stage->AddNachfrage(fluegas);
    if (TProzess* sorbent = stage->SorbensSource())
      sorbent->AddNachfrage(rest * FSorbensConsum[static_cast<std::size_t>(i - 1)]);
  }
  if (FFilterEnergy == 0) return;  // the net efficiency carries it
  if (TProzess* supplier = GetAESource(FFilterEnergy)) supplier->AddNachfrage(StageEnergyPerOutput() * rest);
}

// The kind is compared exactly. A derived class is not compiled as a plain combustion, since it
// may book more, and has to override this method to take part.
bool TVerbrennung::CompilePush(TPushProgram& program) {
  return PushKind() == typeid(TVerbrennung) && CompileCombustionPushes(program);
}

// The bookings of AddVorleistung as factors on the demand. The factors are worked out now and
// written into the program, so a later change of efficiency, fuels or stages is not in it.
bool TVerbrennung::CompileCombustionPushes(TPushProgram& program) {
  if (!CompileEnergyConversionPushes(program)) return false;
  const TPushChain rest;
  const TPushChain fluegas = rest.Times(StageFluegasPerOutput());
  for (int i = 1; i <= nFilter; ++i) {
    TFilter* stage = GetFilter(i);
    if (!stage) continue;
    program.Book(*stage, fluegas);
    if (TProzess* sorbent = stage->SorbensSource())
      program.Book(*sorbent, rest.Times(FSorbensConsum[static_cast<std::size_t>(i - 1)]));
  }
  if (FFilterEnergy == 0) return true;
  if (TProzess* supplier = GetAESource(FFilterEnergy)) program.Book(*supplier, rest.Times(StageEnergyPerOutput()));
  return true;
}

// Goes on to the suppliers that AddVorleistung booked, the stages before their sorbent sources.
void TVerbrennung::IterVorleistung() {
  TEUmwandlung::IterVorleistung();
  for (int i = 1; i <= nFilter; ++i)
    if (TFilter* stage = GetFilter(i)) stage->BestimmeVorleistung();
  // A stage walks its own sorbent line, but not when its flue gas was too
  // little to pass on: the sorbent booked here must be walked all the same.
  for (int i = 1; i <= nFilter; ++i)
    if (const TFilter* stage = GetFilter(i))
      if (TProzess* sorbent = stage->SorbensSource()) sorbent->BestimmeVorleistung();
}

// What this plant asks of one given process. Each role adds its own term, so a process that serves
// two stages is counted for both.
double TVerbrennung::NachfrageBei(const TProzess* aProc, int Opt) {
  double s = TEUmwandlung::NachfrageBei(aProc, Opt);
  const double umsatz = GetUmsatz(Opt);
  // Without turnover nothing is asked for, and the amounts per output, which divide by the net
  // efficiency, are not needed.
  if (!aProc || umsatz == 0) return s;
  for (int i = 1; i <= nFilter; ++i) {
    const TFilter* stage = GetFilter(i);
    if (!stage) continue;
    if (SameObject(stage, aProc)) s += umsatz * StageFluegasPerOutput();
    if (SameObject(stage->SorbensSource(), aProc))
      s += umsatz * FSorbensConsum[static_cast<std::size_t>(i - 1)];
  }
  if (FFilterEnergy != 0 && SameObject(GetAESource(FFilterEnergy), aProc)) s += umsatz * StageEnergyPerOutput();
  return s;
}

TSupplyStep<std::unique_ptr<TCost>> TVerbrennung::CostDataStep(double ActBenutzung, double ActScaling) {
  std::unique_ptr<TCost> r = co_await TEUmwandlung::CostDataStep(ActBenutzung, ActScaling);
  r->FilterFixed = 0;
  r->FilterVar = 0;
  // The stages are sized by the fuel the capacity burns; their variable cost
  // follows the fuel of a unit of output.
  const double capacityEta = CapacityEta();
  const double eta = NetEta();
  for (int i = 1; i <= nFilter; ++i) {
    const TFilter* stage = GetFilter(i);
    if (!stage) continue;
    // Costs per unit of firing capacity become costs per unit of plant capacity: 10 at an
    // efficiency of 0.4 makes 25.
    r->FilterFixed += stage->FixKosten() / capacityEta;
    r->FilterVar += stage->VarKosten() / eta;
  }
  co_return r;
}

// Hands each generation of each stage to `visit`, with its number from 0 and its discounted
// investment per unit of capacity. At 5 % interest and a stage life of 15 years the discount is
// about 0.481, so an investment of 100 is followed by 48.1 and 23.1.
void TVerbrennung::ForEachStageGeneration(double interestRate,
                                          const std::function<void(const TFilter&, int, double)>& visit) const {
  // Each stage is built again whenever it wears out within the plant's
  // life; a later generation counts at its value in the first year.
  const double capacityEta = CapacityEta();
  for (int i = 1; i <= nFilter; ++i) {
    const TFilter* stage = GetFilter(i);
    if (!stage) continue;
    const int generations = FilterGenerations(i);
    const double discount = std::pow(1 + interestRate, -stage->Lebensdauer());
    double invest = stage->GetInvestSum() / capacityEta;
    for (int k = 0; k < generations; ++k) {
      visit(*stage, k, invest);
      invest *= discount;
    }
  }
}

double TVerbrennung::InvestCarriedPerSize(double interestRate) const {
  double sum = 0;
  ForEachStageGeneration(interestRate, [&sum](const TFilter&, int, double invest) { sum += invest; });
  return sum;
}

// Takes one stage's removal off the working contents in `gas`, FWorkNOx and FWorkDust and books
// the residue and sorbent. The next stage works on what is left, so the stages must be applied in
// order and on contents set up afresh for each calculation.
void TVerbrennung::ApplyFilterStage(int stage, std::array<TFuelGas, nFuel>& gas) {
  const TFilter* filter = GetFilter(stage);
  if (!filter) return;
  // A slot burns its share of each MJ of fuel, so what the stage takes from
  // its flue gas counts with share × its volume; the NOx and other dust are
  // one concentration in the flue gas of the whole mix.
  const auto slotVolume = [&](int nf) { return FFuelShare[Slot(nf)] * FSpAgO2LHV[Slot(nf)]; };
  const double mixVolume = MixFluegasVolume();
  double& sorbent = FSorbensConsum[static_cast<std::size_t>(stage - 1)];
  if (filter->SorbensSource()) {
    const TMaterial* material = filter->Sorbens();
    // Sorbent needed per unit of pollutant removed. Without a material, or with a Mol of 0, it is
    // 0, and the residue then consists of the row's own part alone.
    const double q = material && material->Mol() != 0 ? filter->Stoechiometry() / material->Mol() : 0;
    const auto remove = [&](const TSorbentRow& row, double& work, double v) {
      const double a = filter->AbatementFactor(row.Index);
      if (!(a > 0)) return;
      const double r = a * work;
      work -= r;
      // Removing 0.9 of an SO2 content of 1000 takes 900 and leaves 100. At a volume of 0.25 and a
      // net efficiency of 0.4, m is 2000 × 900 × 0.25 / 64.0628 / 0.4, about 17561. The division
      // by the net efficiency is done here, so factor 36 and the sorbent are not divided again at
      // the end.
      const double m = row.K * r * v / row.MolarMass / NetEta();
      if (row.HasResidue) TRealProzess::StoreEF(36, TRealProzess::GetEF(36) + (row.Residue + q) * m);
      sorbent += q * m;
    };
    for (int nf = 1; nf <= FCountFuels; ++nf) {
      TFuelGas& slot = gas[Slot(nf)];
      const double v = slotVolume(nf);
      remove(kSO2, slot.SO2, v);
      remove(kHCl, slot.HCl, v);
      remove(kHF, slot.HF, v);
    }
    remove(kNOx, FWorkNOx, mixVolume);
  }
  // Dust needs no sorbent, so this part also runs for a stage without a source. The one removal
  // factor for 11 serves both the other dust and the fly ash of each slot.
  const double a = filter->AbatementFactor(11);
  if (!(a > 0)) return;
  const double r = a * FWorkDust;
  FWorkDust -= r;
  // Added per unit of fuel, on top of the ash captured in the firing; VerbrennungsRechnung divides
  // the total by the net efficiency once the stages are done.
  TRealProzess::StoreEF(35, TRealProzess::GetEF(35) + r * mixVolume);
  for (int nf = 1; nf <= FCountFuels; ++nf) {
    double& fly = gas[Slot(nf)].Fly;
    const double removed = a * fly;
    fly -= removed;
    TRealProzess::StoreEF(35, TRealProzess::GetEF(35) + removed * slotVolume(nf));
  }
}

// Takes the first step whose bound lies above the height, so 60 m gives 0.05 on average and 0.5 at
// the peak, while exactly 15 m falls in the second step. From 150 m on the last line applies. A
// height that is no number counts as the lowest step, and a kind other than Dil_LongRange gets the
// peak value.
double DilutionFactor(TDilution dil, double height) {
  struct TStep {
    double Below;
    double Average;
    double Peak;
  };
  static constexpr TStep kSteps[] = {
      {15, 0.5, 2.5}, {25, 0.3, 2.25}, {75, 0.05, 0.5}, {150, 0.0025, 0.0375}};
  const bool average = dil == TDilution::Dil_LongRange;
  for (const TStep& step : kSteps)
    if (std::isnan(height) || height < step.Below) return average ? step.Average : step.Peak;
  return average ? 0.001 : 0.02;
}

double TVerbrennung::GetER(int ei, int nf) const { return GetEFFuel(ei, nf) * OutputPower() * 0.0036; }

double TVerbrennung::Dilution(TDilution dil, int /*nf*/) const { return DilutionFactor(dil, FStackHeight); }

// How often a stage is built within the plant's life. For 30 and 15 years, 29.9 / 15 truncates to
// 1 and gives 2 generations; without the 0.1 a third would be built just as the plant ends.
int TVerbrennung::FilterGenerations(int i) const {
  const TFilter* stage = GetFilter(i);
  if (!stage) return 1;
  const double generations = std::trunc((Lebensdauer() - 0.1) / stage->Lebensdauer()) + 1;
  // A stage life of 0 gives an infinite quotient, and converting that to int would be undefined.
  // The negated test catches NaN too.
  if (!(generations >= std::numeric_limits<int>::min() && generations <= std::numeric_limits<int>::max()))
    throw ERangeError("TVerbrennung.FilterGenerations: " + GetName());
  return static_cast<int>(generations);
}

// Works out the stored factors, residues and sorbent use. The order is fixed: the fuels give the
// flue gas, the flue gas gives the stages' energy and so the net efficiency, and the results are
// divided by that efficiency. While FInitVerbrennung is set nothing happens, which lets a caller
// make several changes and calculate once.
void TVerbrennung::VerbrennungsRechnung() {
  if (Loading() || FInitVerbrennung) return;
  if (!AssignFuels()) {
    Q6().UI().ShowMessage(Tr("Cannot SetFuels ") + GetName());
    return;
  }
  SetNetEtaValue(CalculationNetEtaAt(Eta()));
  // The factors are divided by the net efficiency, so for 0, a negative value or NaN the
  // calculation ends here. Check reports such a plant as WrongEfficiency.
  if (!(NetEta() > 0)) return;

  std::array<TFuelGas, nFuel> gas{};
  // The working contents start behind the firing's own capture, as the first stage receives them.
  FWorkNOx = (1 - GetIC(2)) * FRohNOxP;
  FWorkDust = (1 - GetIC(11)) * FRohStbP;
  double ef1 = 0, ef3 = 0, ef4 = 0, ash = 0;
  for (int nf = 1; nf <= FCountFuels; ++nf) {
    const std::size_t s = Slot(nf);
    const TBrennstoff* fuel = FFuel[s];
    if (!fuel) continue;
    const double d = FVerduennung[s];
    const double share = FFuelShare[s];
    gas[s] = {.SO2 = fuel->RohSO2() * d * (1 - GetIC(1)),
              .HCl = fuel->RohHCl() * d * (1 - GetIC(3)),
              .HF = fuel->RohHF() * d * (1 - GetIC(4)),
              .Fly = fuel->RohFly() * d * (1 - GetIC(10))};
    ef1 += fuel->BrEFSO2() * share * (1 - GetAF(1));
    ef3 += fuel->BrEFHCl() * share * (1 - GetAF(3));
    ef4 += fuel->BrEFHF() * share * (1 - GetAF(4));
    ash += fuel->SpAbgasLHV() * share *
           (GetIC(1) * fuel->RohSO2() + GetIC(3) * fuel->RohHCl() + GetIC(4) * fuel->RohHF() +
            GetIC(11) * FRohStbP + GetIC(10) * fuel->RohFly());
  }
  TRealProzess::StoreEF(35, ash);
  const double v = FSpAgO2LHV[0];
  const TBrennstoff* first = FFuel[0];
  double ef[15] = {};
  ef[1] = ef1;
  ef[3] = ef3;
  ef[4] = ef4;
  ef[2] = (1 - GetAF(2)) * FRohNOxP * v;
  ef[5] = ((1 - GetAF(5)) * FRohStbP + (1 - GetIC(10)) * (first ? first->RohFly() : 0)) * v;
  ef[6] = (1 - GetAF(6)) * FRohCOP * v;
  ef[7] = (1 - GetAF(7)) * FRohNMVP * v;
  ef[13] = (1 - GetAF(13)) * FRohGHG[0] * v;
  ef[14] = (1 - GetAF(14)) * FRohGHG[1] * v;

  // ApplyFilterStage adds to factor 36 and to the sorbent use, so both must start at 0, or each
  // calculation would pile onto the last. Factor 35 starts at the captured ash set above.
  TRealProzess::StoreEF(36, 0);
  FSorbensConsum.fill(0);
  for (int stage = 1; stage <= nFilter; ++stage) ApplyFilterStage(stage, gas);

  // Turns the factors per unit of fuel into factors per unit of output, except where the product
  // is the fuel itself.
  const double per = Verwertung() ? 1 : NetEta();
  TRealProzess::StoreEF(12, TRealProzess::GetEF(12) / per);
  for (int i : {1, 2, 3, 4, 5, 6, 7, 13, 14}) TRealProzess::StoreEF(static_cast<TEI_All>(i), ef[i] / per);
  TRealProzess::StoreEF(35, TRealProzess::GetEF(35) / per);
}

// A mixer's product goes before the product entered, because the plant then burns the mix. The
// fuel in slot 1 is the last resort.
TLirvoObject* TVerbrennung::GetInputProduct() const {
  if (const auto* mixer = dynamic_cast<const TFuelMixer*>(GetInputProcess())) return mixer->GetErzeugnis();
  if (TLirvoObject* product = TEUmwandlung::GetInputProduct()) return product;
  return FFuel[0];
}

// Clearing the product of a plant that has a supplier does not leave it empty: the supplier's
// product takes its place.
void TVerbrennung::SetInputProduct(TLirvoObject* Value) {
  {
    // One calculation, at the end, once slot 1 holds the new fuel: the one
    // the conversion's setter starts would see the old slot, and a fuel it
    // refuses would be replaced by the project's first fuel before this
    // calculation could clear the input.
    const TRestoreOnExit quiet(FInitVerbrennung, true);
    TEUmwandlung::SetInputProduct(Value);
    if (Value) {
      FFuel[0] = AsFuel(Value);
    } else if (const TProzess* input = GetInputProcess(); input && input->GetErzeugnis()) {
      FFuel[0] = AsFuel(input->GetErzeugnis());
      TEUmwandlung::SetInputProduct(input->GetErzeugnis());
    }
  }
  VerbrennungsRechnung();
}

bool TVerbrennung::FuelDriven() const { return true; }

// The fuel's cost per unit. With one fuel the conversion's own rule holds; with a mix a supplier
// cost of 0 counts as no price, and shares of 0.75 and 0.25 at costs of 4 and 8 give 5.
TSupplyStep<double> TVerbrennung::InputCostStep() const {
  if (FCountFuels <= 1 || !UseInputCost()) co_return co_await TEUmwandlung::InputCostStep();
  if (TProzess* input = GetInputProcess()) {
    const double cost = co_await input->ErzeugnisKostenStep();
    if (cost != 0) co_return cost;
  }
  // No price from the supplier: the mix costs what its fuels cost in their shares.
  double cost = 0;
  for (int nf = 1; nf <= std::min(FCountFuels, nFuel); ++nf)
    if (const TBrennstoff* fuel = FFuel[Slot(nf)]) cost += FFuelShare[Slot(nf)] * fuel->VarKosten();
  co_return cost;
}

// The dialog starts from the present input, and leaving it without OK changes nothing.
void TVerbrennung::SelectInput() {
  TProcessChoice choice;
  choice.Kind = TSupplierKind::Fuel;
  choice.Process = GetInputProcess();
  choice.Product = GetInputProduct();
  choice.Transport = GetInputTransportSystem();
  choice.WithProduct = true;
  choice.WithTransport = true;
  if (Q6().UI().SelectProcess(choice) != TChoiceResult::OK) return;
  TProzess* supplier = AsProzess(choice.Process);
  if (!supplier) return;  // nothing chosen: the input stays as it was
  SetInputProcess(supplier);
  if (choice.Product) SetInputProduct(choice.Product);
  SetInputTransportSystem(AsProzess(choice.Transport));
}

// The conversion's test looks at one input product, which says little about a mix. Check tests
// every slot in use instead and reports a count of 0 as well.
TCheckFlags TVerbrennung::CheckInputProduct() {
  return FCountFuels == 1 ? TEUmwandlung::CheckInputProduct() : 0;
}

TCheckFlags TVerbrennung::Check() {
  // The flags judge the net efficiency and the slots, so these are brought up to date first.
  Update();
  TCheckFlags flags = TEUmwandlung::Check();
  bool fuels = FCountFuels > 0;
  for (int nf = 1; nf <= FCountFuels; ++nf)
    if (!FFuel[Slot(nf)]) fuels = false;
  if (!fuels) flags |= TCheckFlag::MissingProduct;
  if (!(NetEta() > 0)) flags |= TCheckFlag::WrongEfficiency;
  if (FFilterEnergy != 0 && !GetAESource(FFilterEnergy)) flags |= TCheckFlag::WrongFlueGasEnergyLink;
  return flags;
}

// Replaces the old object in the stages and fuel slots as well, and answers how many places
// changed.
int TVerbrennung::Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  // The slots that burn the old object, taken before the conversion's change:
  // replacing the input product takes slot 1 along, and that slot counts too.
  std::array<bool, nFuel> burnt{};
  for (std::size_t s = 0; s < FFuel.size(); ++s) burnt[s] = oldObject && SameObject(FFuel[s], oldObject);
  int n = TEUmwandlung::Change(oldObject, newObject);
  if (!oldObject) return n;
  for (int i = 1; i <= nFilter; ++i)
    if (SameObject(GetFilter(i), oldObject)) {
      SetFilter(i, AsFilter(newObject));
      ++n;
    }
  for (std::size_t s = 0; s < FFuel.size(); ++s) {
    if (!burnt[s]) continue;
    // The conversion's change may have replaced this slot already, so it is written only if it
    // still holds the old fuel but counted in either case.
    if (SameObject(FFuel[s], oldObject)) FFuel[s] = dynamic_cast<TBrennstoff*>(newObject);
    if (!SameObject(FFuel[s], oldObject)) ++n;
  }
  return n;
}

// The slots count as links too, so a fuel that reaches the plant through a mixer is found here.
bool TVerbrennung::HasLinkTo(const TLirvoRootObject* item) const {
  if (TEUmwandlung::HasLinkTo(item)) return true;
  if (!item) return false;
  for (int i = 1; i <= nFilter; ++i)
    if (SameObject(GetFilter(i), item)) return true;
  for (const TBrennstoff* fuel : FFuel)
    if (SameObject(fuel, item)) return true;
  return false;
}

void TVerbrennung::DeleteAE(int i) {
  TEUmwandlung::DeleteAE(i);
  // The inputs behind the deleted one move up, and the number has to follow: stages fed by input 3
  // are fed by input 2 once input 1 is gone.
  if (FFilterEnergy > i)
    --FFilterEnergy;
  else if (FFilterEnergy == i)
    FFilterEnergy = 0;  // the input that fed the stages is gone: the output feeds them
}

void TVerbrennung::Update() {
  TEUmwandlung::Update();
  VerbrennungsRechnung();
}

void TVerbrennung::InitValues() {
  // Keeps the setters called below from starting a calculation on half-reset fields. It is lifted
  // before the first fuel is chosen, so that the final calculation runs.
  FInitVerbrennung = true;
  TEUmwandlung::InitValues();
  FFuel.fill(nullptr);
  FFuelShare.fill(0);
  FSpAgO2HHV.fill(0);
  FSpAgO2LHV.fill(0);
  FBezCO2.fill(0);
  FVerduennung.fill(0);
  FCountFuels = 0;
  FBezO2 = 0;
  FRohNOxP = FRohStbP = FRohCOP = FRohNMVP = FRohH2SP = FRohNH3P = 0;
  FRohGHG.fill(0);
  for (auto& link : FLFilter) link.reset();
  FFilterEnergy = 0;
  FStackHeight = 10;
  FIC.fill(0);
  FSorbensConsum.fill(0);
  FInitVerbrennung = false;
  // A plant being loaded gets its values from the record, so no supplier is picked for it.
  if (Loading()) return;
  // A new plant burns what the first fuel supplier of the project delivers.
  TProzess* supplier = FirstFuelSupplier();
  if (supplier) SetInputProcess(supplier);
  FFuel[0] = supplier ? AsFuel(supplier->GetErzeugnis()) : FirstFuel();
  FFuelShare[0] = 100;
  FCountFuels = 1;
  VerbrennungsRechnung();
}

// Takes the first process, in the project's order, whose product is a fuel; nullptr without a
// project or such a process.
TProzess* TVerbrennung::FirstFuelSupplier() {
  const TProcessCollection* processes = ProjectProcesses();
  if (!processes) return nullptr;
  for (int i = 0; i < processes->Count(); ++i) {
    auto* process = dynamic_cast<TProzess*>(processes->Object(i));
    if (process && AsFuel(process->GetErzeugnis())) return process;
  }
  return nullptr;
}

namespace {

// The order of the captures in the file, by emission number; changing it would make existing files
// load wrongly. 5 is missing because total dust has no capture of its own. The last entry, 10, is
// read apart from the others, as older versions lack it.
constexpr int kCaptureOrder[] = {1, 2, 3, 4, 11, 6, 13, 7, 14, 12, 9, 8, 10};

// Reads and drops values that are no longer used, so that the next read starts at the right place.
void Skip(TQ6BinaryReader& reader, int count) {
  for (int i = 0; i < count; ++i) reader.ReadDouble();
}

}  // namespace

// Writes the newest layout, which Load must read in the same order. Of the volumes just that of
// slot 1 is stored; AssignFuels works them out again.
void TVerbrennung::Store(TQ6BinaryWriter& writer) const {
  TEUmwandlung::Store(writer);
  writer.WriteDouble(FBezO2);
  writer.WriteDouble(FSpAgO2LHV[0]);
  for (double value : {FRohNOxP, FRohStbP, FRohCOP, FRohNMVP, FRohH2SP, FRohNH3P}) writer.WriteDouble(value);
  for (double value : FRohGHG) writer.WriteDouble(value);
  for (const auto& link : FLFilter) WriteLinkRef(link.get(), writer);
  writer.WriteInt8(static_cast<std::int8_t>(FFilterEnergy));
  writer.WriteDouble(FStackHeight);
  for (int ei : kCaptureOrder) writer.WriteDouble(FIC[static_cast<std::size_t>(ei - 1)]);
}

// Three layouts exist: above version 225 the fields follow one another as Store writes them, up to
// 212 two greenhouse gases stand among the other contents, and in between the gases are mixed with
// ones that are dropped.
void TVerbrennung::LoadRawGas(TQ6BinaryReader& reader, int v) {
  if (v > 225) {
    for (double* value : {&FRohNOxP, &FRohStbP, &FRohCOP, &FRohNMVP, &FRohH2SP, &FRohNH3P})
      *value = reader.ReadDouble();
    for (double& value : FRohGHG) value = reader.ReadDouble();
    return;
  }
  if (v <= 212) {
    for (double* value : {&FRohNOxP, &FRohStbP, &FRohCOP, &FRohGHG[0], &FRohNMVP, &FRohGHG[1]})
      *value = reader.ReadDouble();
    Skip(reader, 10);
    reader.ReadByte();
    Skip(reader, 3);
    return;
  }
  for (double* value : {&FRohNOxP, &FRohStbP, &FRohCOP, &FRohNMVP, &FRohH2SP, &FRohNH3P})
    *value = reader.ReadDouble();
  Skip(reader, 5);
  FRohGHG[0] = reader.ReadDouble();
  FRohGHG[1] = reader.ReadDouble();
  // Greenhouse gases the model no longer carries: dropped, but never silently.
  std::string dropped;
  const auto discard = [&](int position) {
    // The value is read in any case to keep the position, but its number is noted only if it is
    // not practically 0, so files without such gases load without a message.
    if (std::fabs(reader.ReadDouble()) > 1e-20) dropped += (dropped.empty() ? "" : ", ") + std::to_string(position);
  };
  for (int k = 1; k <= 16; ++k) discard(k);
  for (int ei = 15; ei <= 26; ++ei) FRohGHG[static_cast<std::size_t>(ei - 13)] = reader.ReadDouble();
  // Dropped positions 17 and 18 lie between gases 26 and 27, which is why the kept gases are read
  // in two runs.
  for (int k = 17; k <= 18; ++k) discard(k);
  for (int ei = 27; ei <= 34; ++ei) FRohGHG[static_cast<std::size_t>(ei - 13)] = reader.ReadDouble();
  if (!dropped.empty())
    Q6().UI().ShowMessage(TrFormatArgs("Bei Prozess '%s' wurden Rohgasgehalte nicht mehr geführter "
                                       "Treibhausgase verworfen (Positionen %s).",
                                       {GetName(), dropped}));
}

void TVerbrennung::LoadStagesAndCapture(TQ6BinaryReader& reader, int v) {
  ReadProcessLink(FLFilter[1], reader);
  ReadProcessLink(FLFilter[2], reader);
  if (v > 223) {
    const int energy = reader.ReadInt8();
    // A number outside the auxiliary inputs is refused on loading, with the source and the plant
    // named, because it is later used to look up the supplier.
    if (energy < 0 || energy > nAuxEnergy)
      throw EQ6Error(reader.SourceName() + ": combustion '" + GetName() + "': stage energy input " +
                     std::to_string(energy) + " outside 0.." + std::to_string(nAuxEnergy));
    FFilterEnergy = energy;
  }
  FStackHeight = reader.ReadDouble();
  if (v <= 212) Skip(reader, 11);
  // Twelve of the thirteen captures; Load reads the last one itself after this method, behind the
  // values skipped here.
  for (int k = 0; k < 12; ++k) FIC[static_cast<std::size_t>(kCaptureOrder[k] - 1)] = reader.ReadDouble();
  if (v <= 225) Skip(reader, 5);
  if (v <= 212) Skip(reader, 4);
}

void TVerbrennung::Load(TQ6BinaryReader& reader) {
  TEUmwandlung::Load(reader);
  const int v = reader.Version();
  // Files up to version 212 hold factors 36 and 35 ahead of the plant data. They are stored past
  // the override, which would drop them.
  if (v <= 212) {
    TRealProzess::StoreEF(36, reader.ReadDouble());
    TRealProzess::StoreEF(35, reader.ReadDouble());
  }
  FBezO2 = reader.ReadDouble();
  FSpAgO2LHV[0] = reader.ReadDouble();
  LoadRawGas(reader, v);
  if (v > 183) ReadProcessLink(FLFilter[0], reader);
  // Versions 185 to 223 knew a yes or no: yes means that the output feeds the stages, no means
  // auxiliary input 2. Later files hold the number itself, which LoadStagesAndCapture reads.
  if (v > 184 && v < 224) FFilterEnergy = reader.ReadBoolean() ? 0 : 2;
  if (v > 199) LoadStagesAndCapture(reader, v);
  // The fly ash capture, emission 10, which files up to version 205 do not have; it then keeps its
  // initial value.
  if (v > 205) FIC[9] = reader.ReadDouble();
}

std::string TVerbrennung::ExcelTemplate() const { return "process_combustion_%s"; }

}  // namespace lirvo
