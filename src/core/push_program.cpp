#include "core/push_program.h"

#include "core/link_targets.h"

#include <cmath>

namespace lirvo {

namespace {

/// Room for the pushes of most processes at once: a program is compiled for
/// every process of a balance, and growing it one booking at a time cost
/// more than compiling it.
constexpr std::size_t kTypicalPushes = 8;

}  // namespace

bool TPushChain::StartsWith(const TPushChain& prefix) const {
  if (!prefix.FValid || prefix.FCount > FCount) return false;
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

void TPushProgram::Add(ILinkedProcess* target, const TPushChain& chain) {
  if (!chain.Valid()) FUsable = false;
  if (FEntries.empty()) FEntries.reserve(kTypicalPushes);
  FEntries.push_back({target, chain});
}

void TPushProgram::Book(ILinkedProcess& target, const TPushChain& chain) { Add(&target, chain); }

void TPushProgram::Check(const TPushChain& chain) { Add(nullptr, chain); }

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
  for (std::size_t i = 0; i < FEntries.size(); ++i)
    if (ILinkedProcess* target = FEntries[i].Target) target->AddNachfrage(amounts[i]);
  return true;
}

}  // namespace lirvo
