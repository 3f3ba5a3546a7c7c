/// The products of the synthetic networks.
#ifndef TESTS_PROCESSES_SYNTHETIC_NETWORK_PRODUCTS_H
#define TESTS_PROCESSES_SYNTHETIC_NETWORK_PRODUCTS_H

#include <memory>
#include <string>

namespace lirvo {
class TProdukt;
}

namespace lirvo::synth {

/// An immaterial energy carrier (electricity, transport services).
std::unique_ptr<TProdukt> MakeImmaterialCarrier(const std::string& name);
/// A material energy carrier of specific weight `specWeight` (kg per TJ).
std::unique_ptr<TProdukt> MakeMaterialCarrier(const std::string& name, double specWeight);
/// A material counted in mass.
std::unique_ptr<TProdukt> MakeMaterialGood(const std::string& name);

}  // namespace lirvo::synth

#endif
