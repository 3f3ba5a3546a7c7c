/// The fuel balance of a computed scenario: how much energy of each fuel
/// product the combustion plants and the vehicles take in every option,
/// formed from the turnovers the processes hold, with the takes of each
/// process kept so that a cell can be explained by exactly what made it.
#ifndef PROJECT_FUEL_BALANCE_H
#define PROJECT_FUEL_BALANCE_H

#include "core/guid.h"

#include <string>
#include <vector>

namespace lirvo {

class TProcessCollection;
class TProductCollection;

/// One process's take of a fuel in one option, in TJ on the lower heating value.
struct TFuelUse {
  std::string ProcName;
  TGUID Proc;
  /// The fuel slot of the plant (1..10) or of the vehicle (1..3).
  int Slot = 0;
  /// NaN when the take is not defined: a plant with a turnover but without a
  /// net efficiency to divide by.
  double Amount = 0;
};

/// One fuel product and its takes per option.
struct TFuelBalanceRow {
  TGUID Fuel;
  std::string FuelName;
  /// The fuel's ratio of lower to upper heating value, for showing the
  /// amounts on the upper one.
  double LHVHHVFactor = 1;
  /// The takes of each option; index 0 is option 1. Takes of 0 are left out.
  std::vector<std::vector<TFuelUse>> Uses;

  /// The sum of the takes of option `opt` (1..); NaN when one of them is not
  /// defined; 0 for an option outside the balance.
  double Amount(int opt) const;
  /// The takes of option `opt`, largest first, the undefined ones last; none
  /// for an option outside the balance.
  std::vector<TFuelUse> SortedUses(int opt) const;
};

/// The balance: one row per fuel product of the product collection, in
/// collection order.
class TFuelBalance {
 public:
  /// Forms the balance of options 1..`options` (at most 20) from the
  /// turnovers the processes hold now: for a combustion plant, per fuel slot
  /// in use, turnover × fuel share / net efficiency; for a vehicle, per fuel
  /// slot holding a fuel product, turnover (vehicle km) × the fuel's mean
  /// specific consumption (MJ per km driven on it) × its share of the mileage
  /// / 10^6. Fuels of processes that are no row's are skipped.
  static TFuelBalance Compute(const TProductCollection& products, const TProcessCollection& processes, int options);

  int Options() const { return FOptions; }
  const std::vector<TFuelBalanceRow>& Rows() const { return FRows; }

 private:
  int FOptions = 0;
  std::vector<TFuelBalanceRow> FRows;
};

/// The take of a combustion plant's fuel slot: turnover × share / net
/// efficiency; NaN when the net efficiency is 0 or not a number.
double CombustionFuelUse(double turnover, double share, double netEta);

}  // namespace lirvo

#endif
