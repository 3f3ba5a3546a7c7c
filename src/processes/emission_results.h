/// The balance's result stores: one `TSchadArray` per emission index -3..45
/// and result view 1..2, and the cumulative stores of energy demand (KEA),
/// energy consumption (KEV) and material demand (KSA), one array per resource
/// kind and result view. Each array holds per option the local and global
/// sums and the completeness of the entry. The processes book into them; each
/// context holds its own stores once they were created.
#ifndef PROCESSES_EMISSION_RESULTS_H
#define PROCESSES_EMISSION_RESULTS_H

#include "refdata/balance_products.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace lirvo {

/// One balance entry: per option 0..20 the local and the global sum and the
/// completeness of what was booked.
class TSchadArray {
 public:
  /// Books `value` for option `Opt` (0..20) in `scope`: NaN only marks the
  /// option partial (cpPart, which then stays); a non-zero value adds to the
  /// local or global sum and marks the option full unless it is partial; 0
  /// marks an option without a mark cpZero. Totals are never booked: any
  /// scope but sc_Local and sc_Global raises EAbort "TSchadArray.AddValue.Total"
  /// after the mark is set, and nothing is added. An option outside 0..20
  /// raises ERangeError before anything changes.
  void AddValue(TScope scope, int Opt, double value);
  /// AddValue for an option the caller knows to lie in 0..20, into the
  /// local sum or else the global one: the same marks and sums, without the
  /// checks, for the results step's many bookings.
  void AddInRange(bool local, std::size_t opt, double value) {
    TCompleteness& mark = FCompleteness[opt];
    if (std::isnan(value)) {
      mark = TCompleteness::cpPart;
      return;
    }
    if (value == 0) {
      if (mark == TCompleteness::cpNone) mark = TCompleteness::cpZero;
      return;
    }
    if (mark != TCompleteness::cpPart) mark = TCompleteness::cpFull;
    (local ? FLocal : FGlobal)[opt] += value;
  }
  /// The local or global sum of option `Opt`, or for sc_Total both; 0 for
  /// any other scope value. ERangeError outside 0..20 (reading never grows
  /// the array).
  double GetValue(TScope scope, int Opt) const;
  /// The completeness of option `Opt`; ERangeError outside 0..20.
  TCompleteness GetCompleteness(int Opt) const;
  /// Every sum 0, every option cpNone.
  void Clear();

 private:
  std::array<double, kOptionCount> FLocal{};
  std::array<double, kOptionCount> FGlobal{};
  std::array<TCompleteness, kOptionCount> FCompleteness{};
};

/// The result arrays of every emission index -3..45 in both result views.
class TEmissionResults {
 public:
  static constexpr int kFirstIndex = -3;
  static constexpr int kLastIndex = 45;

  /// The array of emission index `ei` (-3..45) in result view `ge` (1..2);
  /// ERangeError outside.
  TSchadArray& At(int ei, int ge);
  const TSchadArray& At(int ei, int ge) const;
  /// At(ei, ge) for an index and view the caller knows to be in range.
  TSchadArray& Entry(int ei, int ge) {
    return FArrays[static_cast<std::size_t>(ei - kFirstIndex)][static_cast<std::size_t>(ge - 1)];
  }
  /// Clears every array.
  void Clear();
  /// How often the arrays were cleared: a booking that keeps what it knows
  /// of the marks knows it no longer once this changed.
  std::uint64_t Clears() const { return FClears; }

 private:
  static constexpr int kIndexCount = kLastIndex - kFirstIndex + 1;
  std::uint64_t FClears = 0;
  std::array<std::array<TSchadArray, kResultViewCount>, kIndexCount> FArrays{};
};

/// One cumulative store: a result array per resource kind (trk_fos, trk_ren,
/// trk_sec) and result view 1..2.
class TCumulativeResults {
 public:
  /// The array of resource kind `kind` in result view `ge` (1..2);
  /// ERangeError for a kind or view outside.
  TSchadArray& At(TRessourceKind kind, int ge);
  const TSchadArray& At(TRessourceKind kind, int ge) const;
  /// Clears every array.
  void Clear();

 private:
  std::array<std::array<TSchadArray, kResultViewCount>, kRessourceKindCount> FArrays{};
};

/// The three cumulative stores of a balance. The resource-using processes
/// book into them beside the resource's own turnover.
struct TResourceResults {
  TCumulativeResults KEA;  ///< cumulative energy demand
  TCumulativeResults KEV;  ///< cumulative energy consumption
  TCumulativeResults KSA;  ///< cumulative material demand

  /// Clears all three (the balance does so before its turnover step).
  void Clear();
};

/// Every result store of a balance. Not stored; the balance clears and fills
/// it, the evaluators, analyses and windows read it.
struct TResultStores {
  TEmissionResults Emissions;
  TResourceResults Resources;

  /// Clears every store.
  void Clear();
};

/// Creates the result stores of the current context, all cleared (start-up;
/// tests after creating their context). A second call leaves the stores as
/// they are.
void CreateResultArrays();
/// Frees the current context's stores (program end); nothing when none were
/// created. The context frees them with itself anyway.
void FreeResultArrays();

/// The result stores of the current context. Booking before they were
/// created is a programming error: EQ6InternalError naming `routine`.
/// Borrowed; valid until FreeResultArrays or the end of the context.
TResultStores& ResultStores(const char* routine);
/// ResultStores(routine).Emissions.
TEmissionResults& EmissionResults(const char* routine);
/// ResultStores(routine).Resources.
TResourceResults& ResourceResults(const char* routine);

}  // namespace lirvo

#endif
