/*
 * Gives access to the cumulative results by resource kind and view, and holds the one installed
 * set of stores in a file-wide pointer. That pointer is borrowed, so whoever installs a set must
 * keep it alive and take it out before destroying it. Booking code has to run between those two
 * steps, since ResourceResults throws when nothing is installed.
 */
#include "processes/resource_results.h"

#include "core/errors.h"
#include "refdata/balance_products.h"

#include <cstddef>
#include <string>

namespace lirvo {

namespace {

TResourceResults* gResourceResults = nullptr;

}  // namespace

const TSchadArray& TCumulativeResults::At(TRessourceKind kind, int ge) const {
  const int k = static_cast<int>(kind);
  if (k < 0 || k >= kKindCount)
    throw ERangeError("TCumulativeResults.At: resource kind " + std::to_string(k) + " out of range");
  if (ge < 1 || ge > 2)
    throw ERangeError("TCumulativeResults.At: result view " + std::to_string(ge) + " out of range");
  // Views count from 1 and the array from 0, so view 2 is element 1.
  return FArrays[static_cast<std::size_t>(k)][static_cast<std::size_t>(ge - 1)];
}

TSchadArray& TCumulativeResults::At(TRessourceKind kind, int ge) {
  // The cast is legal because this overload is only called on a non-const object.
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

TResourceResults& ResourceResults(const char* routine) {
  if (!gResourceResults) throw EQ6InternalError(std::string(routine) + ": no cumulative result stores installed");
  return *gResourceResults;
}

bool HasResourceResults() { return gResourceResults != nullptr; }

TResourceResults* SetResourceResults(TResourceResults* results) {
  // Returning the old pointer lets nested installations be undone in reverse order.
  TResourceResults* previous = gResourceResults;
  gResourceResults = results;
  return previous;
}

}  // namespace lirvo
