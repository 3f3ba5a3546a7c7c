/*
 * Computes the combustion figures of a fuel gas from its volume shares in per cent, weighted with
 * the fixed component table. The free functions hold the formulas and work on a bare composition;
 * TGas passes them its stored shares. TGas also caches both heating values and the specific
 * weight, which Verbrennungsrechnung rebuilds. SetGasContent, UpdateCH4Gehalt, InitValues and Load
 * call it after writing shares, while GehaltUmrechnung leaves the caches as they were. The LHV
 * emission factors divide by the cached value, whereas volumes and concentrations come straight
 * from the shares.
 */
#include "refdata/gas_fuels.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/check_flags.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"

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
  // Guards the array accesses made with this index: a cast value such as 14 throws here instead of
  // reading past the end.
  if (i >= kGasContentCount) throw EQ6InternalError("GasIndex " + std::to_string(i));
  return i;
}

const TGasComponentData& GasComponent(TContentGas gc) { return kGasComponents[GasIndex(gc)]; }

double GasHoRech(const TGasComposition& x) {
  // No division by 100, because the table gives heating values per volume per cent: pure methane
  // yields 100 · 0.39819 = 39.819.
  return WeightedSum(x, [](const TGasComponentData& d) { return d.HHV; });
}

double GasHuRech(const TGasComposition& x) {
  return WeightedSum(x, [](const TGasComponentData& d) { return d.LHV; });
}

double GasSpezMasse(const TGasComposition& x) {
  // Density is tabulated per Nm³ of component, so the per cent shares need the division by 100.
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
  // Relies on the enumeration order: ethane to C4H8 must stay contiguous, with methane before and
  // CO after them.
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

// The per cent scale of the numerator carries through, so the quotient is already in per cent:
// pure methane gives 100 / 8.5538, about 11.69.
double GasVolCO2(const TGasComposition& x) { return PerFlueGas(GasAbgasCO2(x), GasAbgas(x)); }

double GasRohSO2(const TGasComposition& x) {
  double abgas = GasAbgas(x);
  // Written as a negation so that a NaN volume is caught as well as zero.
  if (!(abgas > 0)) return kNaN;
  // One mole of H2S gives one mole of SO2. The 10000 combines per cent to fraction (1/100), m³ to
  // litres (1000) and g to mg (1000).
  return kFuelMolarMassSO2 * Share(x, TContentGas::gcH2S) * 10000 / (abgas * kGasMolarVolumeSO2);
}

double GasRohCO2(const TGasComposition& x) {
  return PerFlueGas(GasAbgasCO2(x) * kFuelDensityCO2 * 10000, GasAbgas(x));
}

double GasBrEFCO2(const TGasComposition& x, double heatingValue) {
  if (!(heatingValue > kGasNoHeatingValue)) return kNaN;
  // Here 10000 is 1/100 for the per cent times 10^6 MJ per TJ.
  return GasAbgasCO2(x) * kFuelDensityCO2 * 10000 / heatingValue;
}

double GasBrEFSO2(const TGasComposition& x, double heatingValue) {
  if (!(heatingValue > kGasNoHeatingValue)) return kNaN;
  // H2S volume becomes H2S mass through its density, then SO2 mass through the ratio of molar
  // masses.
  return Share(x, TContentGas::gcH2S) * kGasDensityH2S * kFuelMolarMassSO2 / kGasMolarMassH2S * 10000 /
         heatingValue;
}

void GasGehaltUmrechnung(TGasComposition& x, double neu, double& alt) {
  if (std::fabs(100 - alt) >= 1e-30) {
    // Replacing 20 by 10 gives 90 / 80 = 1.125, so the other shares grow from 80 to 90 in total.
    // If alt is itself a share, the loop turns it into 22.5 before the last line sets it to 10.
    const double factor = (100 - neu) / (100 - alt);
    for (double& share : x) share *= factor;
  }
  alt = neu;
}

// --- TGas ---------------------------------------------------------------------

namespace {

// NaN fails both comparisons and is therefore rejected too.
bool ValidShare(double value) { return value >= 0 && value <= 100; }

/// A heating value as cached: 0 stands in as kGasNoHeatingValue.
double CachedHeatingValue(double value) { return value == 0 ? kGasNoHeatingValue : value; }

}  // namespace

void TGas::SetGasContent(TContentGas gc, double value) {
  const std::size_t i = GasIndex(gc);
  if (!ValidShare(value)) throw EQ6Error(kFuelContentError);
  FGasContent[i] = value;
  Verbrennungsrechnung();
  ObjectChanged();
}

bool TGas::UpdateCH4Gehalt() {
  const double m = GasMethaneRemainder(FGasContent);
  if (!ValidShare(m)) throw EQ6Error(kFuelContentError);
  double& methane = FGasContent[GasIndex(TContentGas::gcCH4)];
  // An unchanged remainder skips both the recalculation and the ObjectChanged call.
  if (m == methane) return false;
  methane = m;
  Verbrennungsrechnung();
  ObjectChanged();
  return true;
}

double TGas::GasContentRoom(TContentGas gc) const {
  const std::size_t own = GasIndex(gc);
  const std::size_t methane = GasIndex(TContentGas::gcCH4);
  if (own == methane) return 100;
  double others = 0;
  for (std::size_t i = 0; i < kGasContentCount; ++i)
    if (i != own && i != methane) others += FGasContent[i];
  // With N2 at 5 and CO2 at 3, the room for CO2 is 95. The result is negative when the other
  // shares already exceed 100.
  return 100 - others;
}

double TGas::GetNMVOCGehalt() const { return GasNMVOCGehalt(FGasContent); }
double TGas::GetSpezMasse() const { return GasSpezMasse(FGasContent); }
double TGas::AbgasCO2() const { return GasAbgasCO2(FGasContent); }
double TGas::GetHoRech() const { return GasHoRech(FGasContent); }
double TGas::GetHuRech() const { return GasHuRech(FGasContent); }

bool TGas::Verbrennungsrechnung() {
  bool result = SumOK();
  const double hu = GetHuRech();
  const double ho = GetHoRech();
  // Tests the raw results, since the cached ones are never 0. Exact comparison works because CO2
  // and N2 have heating values of exactly 0.
  if (hu == 0 || ho == 0) result = false;
  // Must precede the specific weight, which divides by FHu; pure methane gives 0.72 / 35.885,
  // about 0.0201 kg/MJ.
  FHu = CachedHeatingValue(hu);
  FHo = CachedHeatingValue(ho);
  // A gas that does not burn has no mass per energy.
  SetESpezGewichtLHVDirect(hu > 0 ? GetSpezMasse() / FHu : kNaN);
  return result;
}

double TGas::Abgas() const { return GasAbgas(FGasContent); }
double TGas::Luft() const { return GasLuft(FGasContent); }
double TGas::VolCO2() const { return GasVolCO2(FGasContent); }
double TGas::RohSO2() const { return GasRohSO2(FGasContent); }
double TGas::RohCO2() const { return GasRohCO2(FGasContent); }
double TGas::BrEFCO2() const { return GasBrEFCO2(FGasContent, ChosenHeatingValue()); }
double TGas::BrEFCO2LHV() const { return GasBrEFCO2(FGasContent, FHu); }
double TGas::BrEFSO2() const { return GasBrEFSO2(FGasContent, ChosenHeatingValue()); }
double TGas::BrEFSO2LHV() const { return GasBrEFSO2(FGasContent, FHu); }
double TGas::SumContent() const { return GasSumContent(FGasContent); }
bool TGas::SumOK() const { return GasSumOK(FGasContent, Q6().CalcEps); }

void TGas::GehaltUmrechnung(double neuWert, double& altWert) { GasGehaltUmrechnung(FGasContent, neuWert, altWert); }

void TGas::InitValues() {
  TBrennstoff::InitValues();
  FGasContent.fill(0);
  FGasContent[GasIndex(TContentGas::gcCH4)] = 100;
  Verbrennungsrechnung();
}

void TGas::Store(TQ6BinaryWriter& writer) const {
  TBrennstoff::Store(writer);
  // Load reads the shares back in this same array order, so reordering TContentGas would change
  // the meaning of stored records.
  for (double share : FGasContent) writer.WriteDouble(share);
}

void TGas::Load(TQ6BinaryReader& reader) {
  TBrennstoff::Load(reader);
  for (double& share : FGasContent) share = reader.ReadDouble();
  Verbrennungsrechnung();
}

std::uint32_t TGas::Check() {
  std::uint32_t flags = TBrennstoff::Check();
  const bool burns = GetHuRech() != 0 && GetHoRech() != 0;
  if (!SumOK() || !burns) flags |= TCheckFlag::WrongStoichiometry;
  return flags;
}

std::string TGas::ExcelTemplate() const { return "fuel_gas_%s"; }

}  // namespace lirvo
