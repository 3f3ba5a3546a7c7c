// The products of the synthetic networks.
#include "synthetic_network_products.h"

#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"

namespace lirvo::synth {

namespace {

// Builds a product of the concrete class T, finishing its creation before the one given text is
// set as both names; the factories below differ in the T they choose and hand the caller sole
// ownership through a base-class pointer.
template <typename T>
std::unique_ptr<T> Make(const std::string& name) {
  auto product = std::make_unique<T>();
  product->FinishCreation();
  product->SetDomName(name);
  product->SetEngName(name);
  return product;
}

}  // namespace

std::unique_ptr<TProdukt> MakeImmaterialCarrier(const std::string& name) { return Make<TImmateriellerET>(name); }

std::unique_ptr<TProdukt> MakeMaterialCarrier(const std::string& name, double specWeight) {
  auto carrier = Make<TNichtBrennstoff>(name);
  // The weight is passed on unchecked, while the pointer still has its concrete type; the return
  // converts it to the base type.
  carrier->SetSpecWeight(specWeight);
  return carrier;
}

std::unique_ptr<TProdukt> MakeMaterialGood(const std::string& name) { return Make<TMaterial>(name); }

}  // namespace lirvo::synth
