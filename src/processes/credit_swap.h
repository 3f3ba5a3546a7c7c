/// The duplicate of a conversion with its main product and its co-product
/// swapped: the same plant, described per unit of the former co-product.
#ifndef PROCESSES_CREDIT_SWAP_H
#define PROCESSES_CREDIT_SWAP_H

namespace lirvo {

class TUmwandlung;

/// Whether a conversion's credit can become its main product.
enum class TCreditSwapCheck {
  Possible,
  /// Not exactly one co-product credit: which one to swap is unclear.
  NotOneCredit,
  /// The credit's amount is 0 or no number, it names no product, or its
  /// product is measured in another unit family than the output.
  UnusableCredit,
};

/// Whether SwapCredit can describe `original` per unit of its co-product.
TCreditSwapCheck CheckCreditSwap(const TUmwandlung& original);

/// Rewrites `duplicate`, a fresh duplicate of `original`, so that it
/// describes the same plant per unit of `original`'s co-product. With c
/// units of co-product per unit of main product, one unit of the new output
/// comes with 1 / c units of the former main product and the plant is
/// unchanged: the efficiency is multiplied by c; the capacity and its range,
/// being measured in the new output, are multiplied by c; everything given
/// per output unit or per unit of capacity (variable and fixed cost, the
/// five investment items, emission factors 1 to 45, the user-defined air,
/// residue and water amounts, the auxiliary products and energies that have
/// a supplier, the construction materials and the land use) is divided by
/// c. A combustion keeps the factors it derives from its fuel and
/// efficiency (1, 3, 4, 10, 11, 12, 35, 36), which follow the new
/// efficiency by themselves. The new main product is the former co-product;
/// the only credit is the former main product with the amount 1 / c and no
/// crediting process. Only for a Possible CheckCreditSwap; otherwise
/// EQ6InternalError "SwapCredit" and nothing changes.
void SwapCredit(TUmwandlung& original, TUmwandlung& duplicate);

}  // namespace lirvo

#endif
