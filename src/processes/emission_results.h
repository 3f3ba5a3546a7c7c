/// The balance's result arrays of the built-in emission indexes: one
/// `TSchadArray` per emission index -3..45 and result view 1..2, holding per
/// option the local and global sums and the completeness of the entry. The
/// processes book their direct emissions into them; the balance layer owns
/// the arrays and installs them for the processes to find.
#ifndef PROCESSES_EMISSION_RESULTS_H
#define PROCESSES_EMISSION_RESULTS_H

#include "refdata/balance_products.h"

#include <array>

namespace lirvo {

/// One balance entry: per option 0..20 the local and the global sum and the
/// completeness of what was booked.
class TSchadArray {
 public:
  /// Books `value` for option `Opt` (0..20) in `scope`: NaN only marks the
  /// option partial (cpPart, which then stays); a non-zero value adds to the
  /// local or global sum and marks the option full unless it is partial; 0
  /// marks an option without a mark cpZero. sc_Total raises EAbort
  /// "TSchadArray.AddValue.Total"; an option outside 0..20 ERangeError.
  void AddValue(TScope scope, int Opt, double value);
  /// The local or global sum of option `Opt`, or for sc_Total both;
  /// ERangeError outside 0..20.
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
  /// Clears every array.
  void Clear();

 private:
  static constexpr int kIndexCount = kLastIndex - kFirstIndex + 1;
  std::array<std::array<TSchadArray, kResultViewCount>, kIndexCount> FArrays{};
};

/// The result arrays the balance layer installed (borrowed). Booking without
/// installed arrays is a programming error: EQ6InternalError naming `routine`.
TEmissionResults& EmissionResults(const char* routine);
/// Installs `results` (borrowed, may be nullptr) and answers the previous ones.
TEmissionResults* SetEmissionResults(TEmissionResults* results);

/// Owns a set of result arrays and installs it for its lifetime (tests and the
/// balance driver); the previous installation comes back afterwards.
class TScopedEmissionResults {
 public:
  TScopedEmissionResults() : FPrevious(SetEmissionResults(&FResults)) {}
  ~TScopedEmissionResults() { SetEmissionResults(FPrevious); }
  TScopedEmissionResults(const TScopedEmissionResults&) = delete;
  TScopedEmissionResults& operator=(const TScopedEmissionResults&) = delete;

  TEmissionResults& Results() { return FResults; }

 private:
  TEmissionResults FResults;
  TEmissionResults* FPrevious;
};

}  // namespace lirvo

#endif
