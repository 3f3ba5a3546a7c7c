// The products of the synthetic networks.
#include "synthetic_network_products.h"

#include "core/link_targets.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"

namespace lirvo::synth {

namespace {

template <typename T>
std::unique_ptr<T> Make(const std::string& name) {
  auto product = std::make_unique<T>();
  product->FinishCreation();
  product->SetDomName(name);
  product->SetEngName(name);
  return product;
}

// Products whose specific weight transport links can read, so that links
// carried by a transport process book their freight.
class TLinkedCarrier : public TNichtBrennstoff, public ILinkedProduct {
 public:
  double GetSpecWeight() const override { return TNichtBrennstoff::GetSpecWeight(); }
};

class TLinkedMaterial : public TMaterial, public ILinkedProduct {
 public:
  double GetSpecWeight() const override { return TMaterial::GetSpecWeight(); }
};

}  // namespace

std::unique_ptr<TProdukt> MakeImmaterialCarrier(const std::string& name) { return Make<TImmateriellerET>(name); }

std::unique_ptr<TProdukt> MakeMaterialCarrier(const std::string& name, double specWeight) {
  auto carrier = Make<TLinkedCarrier>(name);
  carrier->SetSpecWeight(specWeight);
  return carrier;
}

std::unique_ptr<TProdukt> MakeMaterialGood(const std::string& name) { return Make<TLinkedMaterial>(name); }

}  // namespace lirvo::synth
