/*
 * Re-expresses a conversion per unit of its co-product by rescaling a duplicate with the credit
 * amount c. CheckCreditSwap decides whether c can serve as the scale, and SwapCredit repeats that
 * check before it writes anything. Every value is read from the original and written to the
 * duplicate, so no setter's effect is scaled a second time. Amounts are converted first; the
 * products and the credit are exchanged last.
 */
#include "processes/credit_swap.h"

#include "core/errors.h"
#include "processes/combustion.h"
#include "processes/conversion.h"
#include "refdata/products.h"

#include <cmath>

namespace lirvo {
namespace {

/// The factors a combustion derives from its fuel and its efficiency.
bool DerivedByCombustion(int ei) {
  switch (ei) {
    case 1:
    case 3:
    case 4:
    case 10:
    case 11:
    case 12:
    case 35:
    case 36: return true;
    default: return false;
  }
}

void DivideEmissionFactors(const TUmwandlung& original, TUmwandlung& duplicate, double c) {
  const bool combustion = dynamic_cast<const TVerbrennung*>(&original) != nullptr;
  for (int ei = 1; ei <= 45; ++ei) {
    if (combustion && DerivedByCombustion(ei)) continue;
    const double value = original.GetEF(static_cast<TEI_All>(ei));
    // 0 and "unknown" stay as they are; the indexes that no process stores
    // (10 and 11 outside combustion) always read 0.
    if (value == 0 || std::isnan(value)) continue;
    // Skipped factors keep what the duplicate already holds, which is why it must start as a fresh
    // copy.
    duplicate.SetEF(static_cast<TEI_All>(ei), value / c);
  }
}

void DivideLines(const TUmwandlung& original, TUmwandlung& duplicate, double c) {
  // The original's counts and indexes address the duplicate's lines, so both must hold the same
  // lines in the same order. These lists count from 0, the auxiliary slots below from 1.
  for (int i = 0; i < original.CountAir(); ++i) duplicate.SetUDEAir(i, original.GetUDEAir(i) / c);
  for (int i = 0; i < original.CountResidual(); ++i) duplicate.SetUDEResidual(i, original.GetUDEResidual(i) / c);
  for (int i = 0; i < original.CountSewage(); ++i) duplicate.SetUDESewage(i, original.GetUDESewage(i) / c);
  for (int k = 1; k <= nAux; ++k)
    if (original.GetAPSource(k) != nullptr) duplicate.SetAPVerbrauch(k, original.GetAPVerbrauch(k) / c);
  for (int k = 1; k <= nAuxEnergy; ++k)
    if (original.GetAESource(k) != nullptr) duplicate.SetAEVerbrauch(k, original.GetAEVerbrauch(k) / c);
  for (int i = 0; i < original.CountMaterial(); ++i) duplicate.SetBMBedarf(i, original.GetBMBedarf(i) / c);
}

}  // namespace

TCreditSwapCheck CheckCreditSwap(const TUmwandlung& original) {
  if (original.CountCredit() != 1) return TCreditSwapCheck::NotOneCredit;
  const double c = original.GetCreditValue(0);
  const auto* product = dynamic_cast<const TProdukt*>(original.GetCreditProduct(0));
  if (c == 0 || !std::isfinite(c) || product == nullptr) return TCreditSwapCheck::UnusableCredit;
  // Units are compared by address: both products must refer to the same unit object, not merely to
  // an equal one.
  if (&product->GetEinheit() != &original.ErzeugnisEinheit()) return TCreditSwapCheck::UnusableCredit;
  return TCreditSwapCheck::Possible;
}

void SwapCredit(TUmwandlung& original, TUmwandlung& duplicate) {
  // Passing this check guarantees that credit 0 exists and that c is a finite divisor other than
  // 0.
  if (CheckCreditSwap(original) != TCreditSwapCheck::Possible) throw EQ6InternalError("SwapCredit");
  const double c = original.GetCreditValue(0);
  TLirvoObject* coProduct = original.GetCreditProduct(0);
  TLirvoObject* mainProduct = original.GetErzeugnis();

  // The efficiency first: a combustion derives some factors from it, and
  // the factors set below are meant per unit of the new output.
  duplicate.SetEta(original.GetNetEta() * c);
  // With c = 0.5, an efficiency of 0.4 becomes 0.2 and a capacity of 100 becomes 50, while a
  // variable cost of 10 per unit becomes 20.
  duplicate.SetLeistungVon(original.LeistungVon() * c);
  duplicate.SetLeistungBis(original.LeistungBis() * c);
  duplicate.SetLeistung(original.GetLeistung() * c);
  duplicate.SetVarKosten(original.VarKosten() / c);
  duplicate.SetFixKosten(original.FixKosten() / c);
  for (int ni = 0; ni < nInvest; ++ni) duplicate.SetInvest(ni, original.GetInvest(ni) / c);
  DivideEmissionFactors(original, duplicate, c);
  DivideLines(original, duplicate, c);
  duplicate.SetFlaeche(original.Flaeche() / c);

  duplicate.SetErzeugnis(coProduct);
  // The copied credit still names the co-product, which is now the main output, so it goes before
  // index 0 is filled anew.
  duplicate.DeleteCredit(0);
  duplicate.SetCreditProduct(0, mainProduct);
  // For c = 0.5 the new credit is 2; swapping again would scale by 2 and lead back to the original
  // figures, up to rounding.
  duplicate.SetCreditValue(0, 1 / c);
}

}  // namespace lirvo
