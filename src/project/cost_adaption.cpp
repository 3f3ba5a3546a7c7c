#include "project/cost_adaption.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/value_checks.h"
#include "processes/real_process.h"
#include "refdata/products.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lirvo {

std::optional<double> ParseCostFactor(const std::string& text) {
  std::string number = text;
  std::replace(number.begin(), number.end(), ',', '.');
  const std::size_t first = number.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(number.c_str() + first, &end);
  // Trailing blanks are fine; anything else after the number is not.
  if (end == number.c_str() + first || number.find_first_not_of(" \t", end - number.c_str()) != std::string::npos)
    return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

namespace {

/// Refuses `factor` before anything changes when a scaled cost is a value the
/// setters refuse: a conversion stopped halfway would leave some costs
/// scaled and the others not, with no way to tell which.
void CheckScaledCosts(const TLirvoCollection& products, const TLirvoCollection& processes, double factor) {
  for (int i = 0; i < products.Count(); ++i)
    if (const auto* product = dynamic_cast<const TProdukt*>(products.Object(i)))
      CheckQuantity(product->VarKosten() * factor, "Cost", *product);
  for (int i = 0; i < processes.Count(); ++i) {
    const auto* process = dynamic_cast<const TRealProzess*>(processes.Object(i));
    if (process == nullptr) continue;
    for (int item = 0; item < 5; ++item) CheckQuantity(process->GetInvest(item) * factor, "Investment", *process);
    CheckQuantity(process->FixKosten() * factor, "Fixed cost", *process);
    CheckQuantity(process->VarKosten() * factor, "Variable cost", *process);
  }
}

}  // namespace

void AdaptProjectCosts(double factor) {
  TLirvoCollection* products = ProjectCollection(TCollectionSlot::Products);
  TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  if (products == nullptr || processes == nullptr) return;
  CheckScaledCosts(*products, *processes, factor);
  {
    // One notice a collection afterwards instead of one per changed object.
    const TBatchEdit quiet;
    for (int i = 0; i < products->Count(); ++i) {
      auto* product = dynamic_cast<TProdukt*>(products->Object(i));
      if (product == nullptr) continue;
      product->SetVarKosten(product->VarKosten() * factor);
    }
    for (int i = 0; i < processes->Count(); ++i) {
      auto* process = dynamic_cast<TRealProzess*>(processes->Object(i));
      if (process == nullptr) continue;
      for (int item = 0; item < 5; ++item) process->SetInvest(item, process->GetInvest(item) * factor);
      process->SetFixKosten(process->FixKosten() * factor);
      process->SetVarKosten(process->VarKosten() * factor);
    }
  }
  products->Update();
  processes->Update();
}

}  // namespace lirvo
