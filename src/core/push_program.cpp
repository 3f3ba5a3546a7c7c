#include "core/push_program.h"

#include "core/link_targets.h"

#include <cmath>

namespace lirvo {

TPushChain TPushChain::With(TPushFactor factor) const {
  TPushChain chain = *this;
  if (chain.FCount == kMaxFactors) {
    chain.FValid = false;
    return chain;
  }
  chain.FFactors[chain.FCount++] = factor;
  return chain;
}

void TPushProgram::Book(ILinkedProcess& target, const TPushChain& chain) {
  if (!chain.Valid()) FUsable = false;
  FTargets.push_back(&target);
  FChains.push_back(chain);
}

void TPushProgram::Check(const TPushChain& chain) {
  if (!chain.Valid()) FUsable = false;
  FTargets.push_back(nullptr);
  FChains.push_back(chain);
}

bool TPushProgram::Run(double rest) const {
  // Most programs are short; the amounts are found before anything is booked
  // so that a failing one leaves every supplier as it was.
  constexpr std::size_t kOnStack = 32;
  std::array<double, kOnStack> small;
  std::vector<double> large;
  double* amounts = small.data();
  if (FChains.size() > kOnStack) {
    large.resize(FChains.size());
    amounts = large.data();
  }
  for (std::size_t i = 0; i < FChains.size(); ++i) {
    amounts[i] = FChains[i].Apply(rest);
    if (!std::isfinite(amounts[i])) return false;
  }
  for (std::size_t i = 0; i < FTargets.size(); ++i)
    if (FTargets[i]) FTargets[i]->AddNachfrage(amounts[i]);
  return true;
}

}  // namespace lirvo
