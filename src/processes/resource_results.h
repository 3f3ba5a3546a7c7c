/// The balance's cumulative result stores: cumulative energy demand (KEA),
/// cumulative energy consumption (KEV) and cumulative material demand (KSA),
/// each one `TSchadArray` per resource kind and result view 1..2. The
/// resource-using processes book into them beside the resource's own
/// turnover; the balance layer owns the stores and installs them for the
/// processes to find, as it does with the emission results.
#ifndef PROCESSES_RESOURCE_RESULTS_H
#define PROCESSES_RESOURCE_RESULTS_H

#include "processes/emission_results.h"

#include <array>
#include <cstdint>

namespace lirvo {

enum class TRessourceKind : std::uint8_t;

/// One cumulative store: a result array per resource kind (trk_fos, trk_ren,
/// trk_sec) and result view 1..2.
class TCumulativeResults {
 public:
  static constexpr int kKindCount = 3;

  /// The array of resource kind `kind` in result view `ge` (1..2);
  /// ERangeError for a kind or view outside.
  TSchadArray& At(TRessourceKind kind, int ge);
  const TSchadArray& At(TRessourceKind kind, int ge) const;
  /// Clears every array.
  void Clear();

 private:
  std::array<std::array<TSchadArray, 2>, kKindCount> FArrays{};
};

/// The three cumulative stores of a balance.
struct TResourceResults {
  TCumulativeResults KEA;  ///< cumulative energy demand
  TCumulativeResults KEV;  ///< cumulative energy consumption
  TCumulativeResults KSA;  ///< cumulative material demand

  /// Clears all three (the balance does so before its turnover step).
  void Clear();
};

/// The stores the balance layer installed (borrowed). Booking without
/// installed stores is a programming error: EQ6InternalError naming `routine`.
TResourceResults& ResourceResults(const char* routine);
/// True while stores are installed.
bool HasResourceResults();
/// Installs `results` (borrowed, may be nullptr) and answers the previous ones.
TResourceResults* SetResourceResults(TResourceResults* results);

/// Owns a set of stores and installs it for its lifetime (tests); the
/// previous installation comes back afterwards.
class TScopedResourceResults {
 public:
  TScopedResourceResults() : FPrevious(SetResourceResults(&FResults)) {}
  ~TScopedResourceResults() { SetResourceResults(FPrevious); }
  TScopedResourceResults(const TScopedResourceResults&) = delete;
  TScopedResourceResults& operator=(const TScopedResourceResults&) = delete;

  TResourceResults& Results() { return FResults; }

 private:
  TResourceResults FResults;
  TResourceResults* FPrevious;
};

}  // namespace lirvo

#endif
