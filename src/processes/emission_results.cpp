/*
 * Keeps, per option, the local and global sums of a balance and a mark of how complete they are,
 * and hands out the stores held by the current context. A booking goes from ResultStores through
 * an At call to one TSchadArray, where AddValue updates the mark first and the sum second.
 * CreateResultArrays has to run before a store is asked for, otherwise ResultStores raises
 * EQ6InternalError. Option, index and view checks come before the array access, so a bad one
 * raises ERangeError with nothing changed.
 */
#include "processes/emission_results.h"

#include "core/context.h"
#include "core/errors.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace lirvo {

namespace {

// Options, views and indexes come from the program, never from files: a bad
// one is a programming error, reported with the routine's name.
std::size_t OptionIndex(int Opt, const char* routine) {
  // The test is made on the signed value, since a negative option turned into size_t would become
  // a huge index.
  if (Opt < 0 || Opt > kMaxOption)
    throw ERangeError(std::string(routine) + ": option " + std::to_string(Opt) + " out of range");
  return static_cast<std::size_t>(Opt);
}

/// The context's result stores; the part exists from CreateResultArrays on.
struct TResultStoresPart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Processes;
  TResultStores Stores;
};

}  // namespace

// ---- TSchadArray ----------------------------------------------------------------------

void TSchadArray::AddValue(TScope scope, int Opt, double value) {
  const std::size_t opt = OptionIndex(Opt, "TSchadArray.AddValue");
  TCompleteness& mark = FCompleteness[opt];
  // NaN is tested first because NaN != 0 holds and would otherwise mark the option full. Booking
  // 0, 5, NaN and 3 moves the mark through cpZero, cpFull, cpPart and cpPart, and the sum ends at
  // 8.
  if (std::isnan(value))
    mark = TCompleteness::cpPart;
  else if (value == 0 && mark == TCompleteness::cpNone)
    mark = TCompleteness::cpZero;
  else if (value != 0 && mark != TCompleteness::cpPart)
    mark = TCompleteness::cpFull;
  // The mark stays even when the scope is refused: the booking caller's
  // error must not hide that the option received a contribution.
  if (scope != TScope::sc_Local && scope != TScope::sc_Global) throw EAbort("TSchadArray.AddValue.Total");
  // A NaN added once would turn the sum into NaN for good, so it lives on only in the mark.
  if (std::isnan(value) || value == 0) return;
  (scope == TScope::sc_Local ? FLocal : FGlobal)[opt] += value;
}

double TSchadArray::GetValue(TScope scope, int Opt) const {
  const std::size_t opt = OptionIndex(Opt, "TSchadArray.GetValue");
  switch (scope) {
    case TScope::sc_Local:
      return FLocal[opt];
    case TScope::sc_Global:
      return FGlobal[opt];
    case TScope::sc_Total:
      // The total is formed on reading and stored nowhere, so it cannot drift from its two parts.
      return FLocal[opt] + FGlobal[opt];
  }
  return 0;  // no other scope holds a value
}

TCompleteness TSchadArray::GetCompleteness(int Opt) const {
  return FCompleteness[OptionIndex(Opt, "TSchadArray.GetCompleteness")];
}

void TSchadArray::Clear() {
  FLocal.fill(0);
  FGlobal.fill(0);
  FCompleteness.fill(TCompleteness::cpNone);
}

// ---- TEmissionResults -----------------------------------------------------------------

const TSchadArray& TEmissionResults::At(int ei, int ge) const {
  if (ei < kFirstIndex || ei > kLastIndex)
    throw ERangeError("TEmissionResults.At: emission index " + std::to_string(ei) + " out of range");
  if (ge < 1 || ge > kResultViewCount)
    throw ERangeError("TEmissionResults.At: result view " + std::to_string(ge) + " out of range");
  // Both indexes are shifted to start at 0: emission index -3 is slot 0 and 45 is slot 48, view 1
  // is slot 0.
  return FArrays[static_cast<std::size_t>(ei - kFirstIndex)][static_cast<std::size_t>(ge - 1)];
}

TSchadArray& TEmissionResults::At(int ei, int ge) {
  // Casting const away is allowed because this object is not const here; the range checks stay in
  // one place.
  return const_cast<TSchadArray&>(static_cast<const TEmissionResults&>(*this).At(ei, ge));
}

void TEmissionResults::Clear() {
  // Counts calls, even when the arrays were already empty. Clearing a single TSchadArray obtained
  // from At does not raise the count.
  ++FClears;
  for (auto& views : FArrays)
    for (TSchadArray& array : views) array.Clear();
}

// ---- TCumulativeResults ---------------------------------------------------------------

const TSchadArray& TCumulativeResults::At(TRessourceKind kind, int ge) const {
  // An enum can carry a value outside its named ones, so the number itself is checked before it
  // becomes an index.
  const int k = static_cast<int>(kind);
  if (k < 0 || k >= kRessourceKindCount)
    throw ERangeError("TCumulativeResults.At: resource kind " + std::to_string(k) + " out of range");
  if (ge < 1 || ge > kResultViewCount)
    throw ERangeError("TCumulativeResults.At: result view " + std::to_string(ge) + " out of range");
  return FArrays[static_cast<std::size_t>(k)][static_cast<std::size_t>(ge - 1)];
}

TSchadArray& TCumulativeResults::At(TRessourceKind kind, int ge) {
  return const_cast<TSchadArray&>(static_cast<const TCumulativeResults&>(*this).At(kind, ge));
}

void TCumulativeResults::Clear() {
  for (auto& views : FArrays)
    for (TSchadArray& array : views) array.Clear();
}

void TResourceResults::Clear() {
  KEA.Clear();
  KEV.Clear();
  KSA.Clear();
}

void TResultStores::Clear() {
  Emissions.Clear();
  Resources.Clear();
}

// ---- The context's stores -------------------------------------------------------------

void CreateResultArrays() { Q6().Part<TResultStoresPart>(); }

void FreeResultArrays() { Q6().DropPart<TResultStoresPart>(); }

TResultStores& ResultStores(const char* routine) {
  // Only looks the part up, so a booking made too early fails here instead of filling stores
  // nobody created.
  TResultStoresPart* part = Q6().FindPart<TResultStoresPart>();
  if (!part) throw EQ6InternalError(std::string(routine) + ": no result stores created");
  return part->Stores;
}

TEmissionResults& EmissionResults(const char* routine) { return ResultStores(routine).Emissions; }

TResourceResults& ResourceResults(const char* routine) { return ResultStores(routine).Resources; }

}  // namespace lirvo
