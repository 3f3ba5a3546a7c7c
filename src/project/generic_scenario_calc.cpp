// What a generic scenario adds to the balance: the demand push of an option,
// its specific cost, and the cost and employment bookings of the results step.
#include "project/generic_scenario.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/translate.h"
#include "core/settings.h"
#include "processes/booking_scope.h"
#include "processes/cost_record.h"
#include "processes/process_collection.h"
#include "processes/process.h"
#include "processes/real_process.h"
#include "processes/turnover_list.h"
#include "project/result_arrays.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace lirvo {

namespace {

/// The process of entry `i` of `list`; nullptr when the link resolves to none.
TProzess* EntryProcess(const TQ6IOCollection& list, int i) {
  TLirvoLink* link = list.GetLink(i);
  return link ? AsProzess(link->ResolveQuietly()) : nullptr;
}

/// One demand of `value` on `process` with the pass's `share`, pushed at
/// the pass's precision `eps`.
void DemandStep(TProzess& process, double share, double value, double eps) {
  if (Q6().UseTurnoverLists) {
    TQ6TurnoverList* cache = process.TurnoverList();
    // A cache built before a change of its chain would book stale turnovers.
    if (cache && cache->Check()) {
      cache->AddTurnover(share * value);
      return;
    }
  }
  process.AddNachfrage(share * value);
  process.PushWithPrecision(eps);
}

}  // namespace

void TLirvoScenarioOption::CalcOption() {
  struct TPass {
    double Share;
    double Eps;
  };
  const TPass passes[] = {{TQ6InitFile::ShareIteration1, GetInitFile().HalfEps()},
                          {TQ6InitFile::ShareIteration2, GetInitFile().FullEps()}};
  // Where one demand takes back what another's push sends (the chain
  // analysis moves a supplier's share out of a process's option so), the
  // two meet at the supplier and above it in pieces that need not round
  // alike: what each process carried between the demands is the scale its
  // leftover is judged against.
  const TProcessCollection* processes = ProjectProcesses();
  FPeaks.clear();
  const bool watched = processes && WatchesItsPush();
  if (watched) FPeaks.assign(static_cast<std::size_t>(processes->Count()), 0.0);
  const auto notePeaks = [&] {
    std::size_t k = 0;
    processes->ForEachProcess([&](const TProzess& p) {
      if (k < FPeaks.size()) FPeaks[k] = std::max(FPeaks[k], std::fabs(p.GetUmsatz(0)));
      ++k;
    });
  };
  for (const TPass& pass : passes) {
    for (TLirvoDemand group : kAllDemandGroups) {
      const TQ6IOCollection& list = Demands(group);
      for (int i = 0; i < list.Count(); ++i) {
        TProzess* process = EntryProcess(list, i);
        if (!process)
          throw EQ6Error(TrFormatArgs("Option '%s': Nachfrage %d der Gruppe %d nennt keinen Prozess",
                                      {GetName(), std::to_string(i + 1), std::to_string(static_cast<int>(group) + 1)}));
        DemandStep(*process, pass.Share, list.GetValue(i), pass.Eps);
        if (watched) notePeaks();
      }
    }
  }
}

bool TLirvoScenarioOption::WatchesItsPush() const {
  for (TLirvoDemand group : kAllDemandGroups) {
    const TQ6IOCollection& list = Demands(group);
    for (int i = 0; i < list.Count(); ++i)
      if (list.GetValue(i) < 0) return true;
  }
  return false;
}

void TLirvoScenarioOption::SettleCancellations() {
  const std::vector<double> peaks = std::move(FPeaks);
  FPeaks.clear();
  TProcessCollection* processes = ProjectProcesses();
  if (!processes || peaks.size() != static_cast<std::size_t>(processes->Count())) return;
  // Only what the cancelling pushes left unequal by rounding goes: the
  // post-iteration's precision is far coarser and would take real flows
  // beside a large pair that cancels (a steel works' power beside a grid
  // asked for 1 TJ and back).
  std::size_t k = 0;
  processes->ForEachProcess([&](TProzess& p) {
    const double peak = peaks[k++];
    const double turnover = p.GetUmsatz(0);
    if (turnover != 0 && std::fabs(turnover) <= kCancellationRounding * peak) p.ClearMenge();
  });
}

TDemandCost TLirvoScenarioOption::DemandCost(TLirvoDemand group, int i) const {
  const TQ6IOCollection& list = Demands(group);
  if (i < 0 || i >= list.Count()) return {};
  TProzess* process = EntryProcess(list, i);
  if (!process) return {};
  const double value = list.GetValue(i);
  auto* real = dynamic_cast<TRealProzess*>(process);
  if (!real) return {TBookingScope::ProductCost(*process) * value, 0};
  if (!real->HasCostPerUnitAlone()) return {};
  // Options that ask the same process share one walk of its cost chain. The
  // investment on the basis of the product cost beside it: a vehicle's per
  // person or tonne km, not per vehicle km.
  return {TBookingScope::ProductCost(*real) * value, real->InvestFor(value)};
}

double TLirvoScenarioOption::GetSpecificCost(TScope /*sc*/, int /*ge*/) const {
  double sum = 0;
  for (TLirvoDemand group : kAllDemandGroups) {
    const TQ6IOCollection& list = Demands(group);
    // A mean per unit: a stage's Nm³ do not weigh against the kilograms of
    // the treatments beside them.
    for (const auto& [unit, amount] : SumsByUnit(group)) {
      if (amount == 0) continue;
      double cost = 0;
      for (int i = 0; i < list.Count(); ++i)
        if (&DemandRowUnit(group, list.GetLink(i)->ResolveQuietly()) == unit) cost += DemandCost(group, i).Cost;
      sum += cost / amount;
    }
  }
  return sum;
}

double TLirvoScenarioOption::SpecificCostShare(const TProzess& process, double /*internalCost*/) const {
  double share = 0;
  for (TLirvoDemand group : kAllDemandGroups) {
    const TQ6IOCollection& list = Demands(group);
    std::vector<std::pair<const TSimpleUnit*, double>> sums;
    for (int i = 0; i < list.Count(); ++i) {
      if (EntryProcess(list, i) != &process) continue;
      if (sums.empty()) sums = SumsByUnit(group);
      const TSimpleUnit* unit = &DemandRowUnit(group, &process);
      const auto amount = std::find_if(sums.begin(), sums.end(), [unit](const auto& s) { return s.first == unit; });
      if (amount != sums.end() && amount->second != 0) share += DemandCost(group, i).Cost / amount->second;
    }
  }
  return share;
}

double TLirvoScenarioOption::InvestCost(TScope sc) const { return SumInvestCosts(OwnerIndex(), sc, 1); }

void TLirvoScenario::AddCosts(int Opt) const {
  const TLirvoScenarioOption* option = GenericOption(Opt);
  if (!option) return;
  for (TLirvoDemand group : kAllDemandGroups) {
    const TQ6IOCollection& list = option->Demands(group);
    for (int i = 0; i < list.Count(); ++i) {
      TProzess* process = EntryProcess(list, i);
      if (!process) continue;
      const TDemandCost cost = option->DemandCost(group, i);
      process->AddCost(Opt, TKindOfCost::c_Fuel, cost.Cost);
      if (dynamic_cast<TRealProzess*>(process)) process->AddCost(Opt, TKindOfCost::c_Invest, cost.Invest);
    }
  }
}

}  // namespace lirvo
