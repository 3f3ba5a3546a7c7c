/// What the processes ask of the balance products (user-defined air
/// emissions, residues, water pollutants): the equivalence weights of an air
/// emission and the booking into a product's balance, for objects known only
/// as model objects.
#ifndef PROCESSES_BALANCE_ACCESS_H
#define PROCESSES_BALANCE_ACCESS_H

#include <cstdint>

namespace lirvo {

class TLirvoObject;
// Defined with the balance products; declared here so that this header goes
// with every process header.
enum class TScope : std::uint8_t;

/// The weight of an air-emission product in the aggregate `ei`: its
/// ozone-precursor factor for -3, its SO2 equivalent for -2, its CO2
/// equivalent for -1; 0 for any other index and for objects that are no
/// air emission (nullptr included).
double AirEmissionWeight(const TLirvoObject* product, int ei);

/// Books `value` for option `Opt` and result view `ge` in the balance of
/// `product` (TBilanzProdukt::AddBilanz); nothing for objects without a
/// balance (nullptr included).
void AddToProductBalance(TLirvoObject* product, int Opt, TScope scope, double value, int ge);

}  // namespace lirvo

#endif
