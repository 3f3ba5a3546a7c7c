#include "project/fuel_balance.h"

#include "processes/combustion.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "processes/vehicle.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "refdata/product_collection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lirvo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// MJ per TJ: a vehicle's consumption is given in MJ per vehicle km.
constexpr double kMJPerTJ = 1e6;

constexpr int kVehicleFuels = 3;

/// The row of `fuel`; nullptr when the fuel is no row's.
TFuelBalanceRow* RowOf(std::vector<TFuelBalanceRow>& rows, const TLirvoObject* fuel) {
  if (!fuel) return nullptr;
  const auto it = std::find_if(rows.begin(), rows.end(),
                               [&](const TFuelBalanceRow& row) { return row.Fuel == fuel->GetGUID(); });
  return it == rows.end() ? nullptr : &*it;
}

void AddUse(TFuelBalanceRow& row, int opt, const TProzess& process, int slot, double amount) {
  // A take of 0 adds nothing to the cell and nothing to its explanation.
  if (amount == 0) return;
  row.Uses[static_cast<std::size_t>(opt - 1)].push_back({process.GetName(), process.GetGUID(), slot, amount});
}

void AddCombustion(std::vector<TFuelBalanceRow>& rows, TVerbrennung& plant, int options) {
  // Only the slots in use: a mixer that lost an input leaves its fuel in the
  // slot after the last, where it must not count twice.
  const int slots = plant.GetCountFuels();
  for (int nf = 1; nf <= slots; ++nf) {
    TFuelBalanceRow* row = RowOf(rows, plant.GetFuel(nf));
    if (!row) continue;
    for (int opt = 1; opt <= options; ++opt) {
      const double turnover = plant.GetUmsatz(opt);
      if (turnover == 0) continue;  // no take, whatever the efficiency
      AddUse(*row, opt, plant, nf, CombustionFuelUse(turnover, plant.GetFuelShare(nf), plant.GetNetEta()));
    }
  }
}

void AddVehicle(std::vector<TFuelBalanceRow>& rows, TVerkehrsmittel& vehicle, int options) {
  for (int nf = 1; nf <= kVehicleFuels; ++nf) {
    // Electricity or another carrier that is no fuel product takes no row.
    TFuelBalanceRow* row = RowOf(rows, dynamic_cast<TBrennstoff*>(vehicle.GetFuel(nf)));
    if (!row) continue;
    // The consumption of a fuel is per km driven on it: its share of the
    // mileage makes it per vehicle km, the take the demand push books on the
    // fuel's supplier.
    const double perVehicleKm = vehicle.GetSpezVerbrauch(0, nf) * vehicle.GetFuelShare(nf);
    for (int opt = 1; opt <= options; ++opt)
      AddUse(*row, opt, vehicle, nf, vehicle.GetUmsatz(opt) * perVehicleKm / kMJPerTJ);
  }
}

}  // namespace

double TFuelBalanceRow::Amount(int opt) const {
  if (opt < 1 || opt > static_cast<int>(Uses.size())) return 0;
  double sum = 0;
  for (const TFuelUse& use : Uses[static_cast<std::size_t>(opt - 1)]) sum += use.Amount;
  return sum;
}

std::vector<TFuelUse> TFuelBalanceRow::SortedUses(int opt) const {
  if (opt < 1 || opt > static_cast<int>(Uses.size())) return {};
  std::vector<TFuelUse> uses = Uses[static_cast<std::size_t>(opt - 1)];
  std::stable_sort(uses.begin(), uses.end(), [](const TFuelUse& a, const TFuelUse& b) {
    if (std::isnan(a.Amount) || std::isnan(b.Amount)) return !std::isnan(a.Amount) && std::isnan(b.Amount);
    return a.Amount > b.Amount;
  });
  return uses;
}

TFuelBalance TFuelBalance::Compute(const TProductCollection& products, const TProcessCollection& processes,
                                   int options) {
  TFuelBalance balance;
  balance.FOptions = std::clamp(options, 0, kMaxOption);
  for (int i = 0; i < products.Count(); ++i) {
    const auto* fuel = dynamic_cast<const TBrennstoff*>(products.Object(i));
    if (!fuel) continue;
    TFuelBalanceRow row;
    row.Fuel = fuel->GetGUID();
    row.FuelName = fuel->GetName();
    row.LHVHHVFactor = fuel->LHVHHVFactor();
    row.Uses.resize(static_cast<std::size_t>(balance.FOptions));
    balance.FRows.push_back(std::move(row));
  }
  if (balance.FRows.empty()) return balance;
  processes.ForEachProcess([&](TProzess& process) {
    if (auto* plant = dynamic_cast<TVerbrennung*>(&process))
      AddCombustion(balance.FRows, *plant, balance.FOptions);
    else if (auto* vehicle = dynamic_cast<TVerkehrsmittel*>(&process))
      AddVehicle(balance.FRows, *vehicle, balance.FOptions);
  });
  return balance;
}

double CombustionFuelUse(double turnover, double share, double netEta) {
  if (netEta == 0 || !std::isfinite(netEta)) return kNaN;
  return turnover * share / netEta;
}

}  // namespace lirvo
