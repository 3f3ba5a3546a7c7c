/// The yearly cost sheet of one plant (`TCost`) and the kinds of cost it answers
/// (`TKindOfCost`): investment and its annuity, fixed and variable cost, fuel,
/// auxiliaries, credits and transport, yearly or per unit of output. A plain
/// value built on request by a process's `GetCostData` and owned by the caller;
/// never stored.
#ifndef PROCESSES_COST_RECORD_H
#define PROCESSES_COST_RECORD_H

#include <cstdint>

namespace lirvo {

/// The kinds of cost in their fixed order 0..9. The per-option accumulators of a
/// process keep only the first kCostAccumulatorKinds of them.
enum class TKindOfCost : std::uint8_t {
  c_Invest,
  c_Annuity,
  c_Fixed,
  c_Var,
  c_Fuel,
  c_Aux,
  c_Credit,
  c_Product,
  c_Transport,
  c_Sum,
};

inline constexpr int kCostKindCount = 10;
/// c_Invest .. c_Fuel.
inline constexpr int kCostAccumulatorKinds = 5;

/// The yearly cost of one plant of a process at a given size. Money is in the
/// base currency; "output units" are the process's output unit. A value that
/// cannot be computed (a capital cost without a depreciation period, a cost per
/// unit without output) is NaN, which reports show as no value.
class TCost {
 public:
  /// A record for a plant of size `aScaling` (in the process's scaling unit):
  /// every amount 0, depreciation period 20 years. `aInterestRate` is the
  /// interest rate of the selected economic factor set as a fraction per year
  /// (0.05 for 5 %; 0 when no set is selected); it turns the investment into
  /// the yearly capital cost.
  TCost(double aScaling, double aInterestRate);

  // Per-size and per-output amounts the process kinds fill in.
  double ProcessInvest = 0;  ///< investment of the process per size unit
  double ProcessFixed = 0;   ///< fixed cost of the process per size unit and year
  double ProcessVar = 0;     ///< variable cost of the process per output unit
  double FilterInvest = 0;   ///< investment of flue-gas treatment per size unit
  double FilterFixed = 0;    ///< fixed cost of flue-gas treatment per size unit and year
  double FilterVar = 0;      ///< variable cost of flue-gas treatment per output unit

  /// Sets the yearly cost of the main input (fuel or feedstock).
  void SetYearlyFuel(double value) { FYearlyFuel = value; }
  /// Sets the depreciation period in years.
  void SetProjectTime(double years) { FProjectTime = years; }
  /// The yearly output of the plant in output units.
  double YearlyTurnover() const { return FTurnover; }
  void SetYearlyTurnover(double value) { FTurnover = value; }

  double Scaling() const { return FScaling; }
  double InterestRate() const { return FInterestRate; }

  /// The investment of the whole plant: (ProcessInvest + FilterInvest) × size.
  double SumInvest() const;

  /// The yearly cost of one kind. c_Invest is the investment itself (not per
  /// year); c_Annuity its yearly capital cost; c_Product fuel + auxiliaries −
  /// credits; c_Sum capital cost + fixed + variable + fuel + auxiliaries −
  /// credits + transport. A value outside the enumeration gives 0.
  double GetYearly(TKindOfCost c) const;

  /// The cost of one kind per unit of output: GetYearly(c) / yearly output;
  /// NaN when the yearly output is 0.
  double GetSpec(TKindOfCost c) const;

  /// Auxiliary cost, credits and transport cost per unit of output; NaN when
  /// the yearly output is 0.
  double VarAuxCost() const { return PerOutput(FAux); }
  double VarCredit() const { return PerOutput(FCredit); }
  double VarTransport() const { return PerOutput(FTransport); }

  /// Adds a yearly auxiliary cost. A negative amount is income: it counts as a
  /// credit of |value| instead. NaN goes to the auxiliary cost.
  void AddAuxCost(double value);
  /// Adds a yearly credit for co-products (income, kept positive).
  void AddCredit(double value) { FCredit += value; }
  /// Adds a yearly transport cost of the inputs.
  void AddTransportCost(double value) { FTransport += value; }

  /// The share of the investment due each year: i(1+i)^n / ((1+i)^n − 1) for
  /// interest i and depreciation period n, 1/n without interest; NaN when the
  /// period is not a positive number.
  double AnnuityFactor() const;

 private:
  double PerOutput(double yearly) const;
  double Annuity() const;

  double FScaling;
  double FInterestRate;
  double FAux = 0;
  double FCredit = 0;
  double FYearlyFuel = 0;
  double FTransport = 0;
  double FTurnover = 0;
  double FProjectTime = 20;
};

}  // namespace lirvo

#endif
