/*
 * Tells whether one factor chain begins another and runs a compiled list of pushes against a
 * remainder. Covers asks StartsWith entry by entry, and Run goes through the same entries in the
 * order they were added.
 */
#include "core/push_program.h"

#include "core/link_targets.h"

#include <cmath>

namespace lirvo {

bool TPushChain::StartsWith(const TPushChain& prefix) const {
  if (!prefix.FValid || prefix.FCount > FCount) return false;
  // Selects the mask bits of the prefix's factors only: 3 factors give 0b111, so a division
  // further along the longer chain does not count as a difference.
  const unsigned bits = (1u << prefix.FCount) - 1;
  if (((FDivideMask ^ prefix.FDivideMask) & bits) != 0) return false;
  for (std::uint8_t i = 0; i < prefix.FCount; ++i)
    if (!(FValues[i] == prefix.FValues[i])) return false;
  return true;
}

bool TPushProgram::Covers(const TPushChain& chain, std::size_t from) const {
  for (std::size_t i = from; i < FEntries.size(); ++i)
    if (FEntries[i].Chain.StartsWith(chain)) return true;
  return false;
}

bool TPushProgram::Run(double rest) const {
  // Most programs are short; the amounts are found before anything is booked
  // so that a failing one leaves every supplier as it was.
  constexpr std::size_t kOnStack = 32;
  std::array<double, kOnStack> small;
  std::vector<double> large;
  double* amounts = small.data();
  if (FEntries.size() > kOnStack) {
    large.resize(FEntries.size());
    amounts = large.data();
  }
  for (std::size_t i = 0; i < FEntries.size(); ++i) {
    amounts[i] = FEntries[i].Chain.Apply(rest);
    if (!std::isfinite(amounts[i])) return false;
  }
  // An entry without a target has done its work in the first loop, where its amount had to be
  // finite.
  for (std::size_t i = 0; i < FEntries.size(); ++i)
    if (ILinkedProcess* target = FEntries[i].Target) target->AddNachfrage(amounts[i]);
  return true;
}

}  // namespace lirvo
