#include "processes/cost_record.h"

#include <cmath>
#include <limits>

namespace lirvo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TCost::TCost(double aScaling, double aInterestRate)
    : FScaling(aScaling), FInterestRate(aInterestRate) {}

double TCost::SumInvest() const { return (ProcessInvest + FilterInvest) * FScaling; }

double TCost::AnnuityFactor() const {
  // A period of 0 (or a negative one) would divide by zero; there is no
  // meaningful yearly share then.
  if (!(FProjectTime > 0) || !std::isfinite(FProjectTime)) return kNaN;
  const double a = std::pow(1.0 + FInterestRate, FProjectTime);
  if (a == 1.0) return 1.0 / FProjectTime;  // no interest: straight-line depreciation
  return FInterestRate * a / (a - 1.0);
}

double TCost::Annuity() const {
  // Without investment there is no capital cost, whatever the period.
  const double invest = SumInvest();
  if (invest == 0) return 0;
  return AnnuityFactor() * invest;
}

double TCost::GetYearly(TKindOfCost c) const {
  switch (c) {
    case TKindOfCost::c_Invest:
      return SumInvest();
    case TKindOfCost::c_Annuity:
      return Annuity();
    case TKindOfCost::c_Fixed:
      return (ProcessFixed + FilterFixed) * FScaling;
    case TKindOfCost::c_Var:
      return (ProcessVar + FilterVar) * FTurnover;
    case TKindOfCost::c_Fuel:
      return FYearlyFuel;
    case TKindOfCost::c_Aux:
      return FAux;
    case TKindOfCost::c_Credit:
      return FCredit;
    case TKindOfCost::c_Product:
      return FYearlyFuel + FAux - FCredit;
    case TKindOfCost::c_Transport:
      return FTransport;
    case TKindOfCost::c_Sum:
      return Annuity() + GetYearly(TKindOfCost::c_Fixed) + GetYearly(TKindOfCost::c_Var) +
             FYearlyFuel + FAux - FCredit + FTransport;
  }
  return 0;
}

double TCost::PerOutput(double yearly) const { return FTurnover == 0 ? kNaN : yearly / FTurnover; }

double TCost::GetSpec(TKindOfCost c) const { return PerOutput(GetYearly(c)); }

void TCost::AddAuxCost(double value) {
  if (value < 0)
    FCredit -= value;
  else
    FAux += value;  // NaN lands here too
}

}  // namespace lirvo
