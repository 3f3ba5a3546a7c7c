#include "exchange/database/process_results.h"

#include "core/check_flags.h"
#include "core/context.h"
#include "core/translate.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "processes/process_collection_commands.h"
#include "refdata/product_collection.h"

#include <cmath>
#include <exception>

namespace lirvo {

TUnitResults ComputeForOneUnit(TProzess& process) {
  // The one-unit calculation overwrites every result of the balance shown
  // before; whichever way this ends, that balance counts as gone.
  struct TBalanceResultsGone {
    ~TBalanceResultsGone() { Q6().LowerCalcState(TCalcState::ProductListsFiltered); }
  } gone;
  TUnitResults results;
  if (TProductCollection* products = ProjectProducts()) products->ClearCollection();
  if (TProcessCollection* processes = ProjectProcesses()) {
    processes->ClearCollection();
    PrepareMixersForCheck(*processes);
    const TProcessCheck check = processes->Check(false);
    if (check.Process) {
      results.Fault = Tr("Fehler in Prozess:") + " " + check.Process->GetName() + "\r\n" +
                      CheckErrorsText(check.Flags, false);
      return results;
    }
  }
  process.CalcStandardDemand(1.0, false);
  results.Computed = true;
  return results;
}

double ChainEmission(int ei) {
  double sum = 0;
  const TProcessCollection* processes = ProjectProcesses();
  if (!processes) return sum;
  processes->ForEachProcess([&](TProzess& p) {
    const double turnover = p.UmgesMenge();
    if (turnover == 0) return;
    double factor = 0;
    try {
      factor = p.GetEF(static_cast<TEI_All>(ei));
    } catch (const std::exception&) {
      // A factor that cannot be computed adds nothing, as one that is unknown.
      return;
    }
    if (!std::isnan(factor)) sum += turnover * factor;
  });
  return sum;
}

double CumulativeDemand(TRessourceUmsatz kind, TRessourceKind resourceKind) {
  double sum = 0;
  const TProductCollection* products = ProjectProducts();
  for (int i = 0; products && i < products->Count(); ++i)
    if (const auto* resource = dynamic_cast<const TRessource*>(products->Object(i));
        resource && resource->Kind() == resourceKind)
      sum += resource->GetUmsatz(TScope::sc_Total, kind, 0, 1);
  return sum;
}

}  // namespace lirvo
