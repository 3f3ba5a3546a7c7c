/// The life-cycle results of one process for one unit of its output, as the
/// database exports write them: the process is computed alone (every other
/// balance result is gone afterwards), then the chain's emission totals and
/// cumulative demands are read from the processes and resources.
#ifndef EXCHANGE_DATABASE_PROCESS_RESULTS_H
#define EXCHANGE_DATABASE_PROCESS_RESULTS_H

#include "refdata/balance_products.h"

#include <string>

namespace lirvo {

class TProzess;

/// What computing a process for one output unit gave.
struct TUnitResults {
  /// The calculation ran; false when a process of the project is faulty.
  bool Computed = false;
  /// The faulty process's name and the text of its problem flags.
  std::string Fault;
};

/// Clears every process's and product's results, checks the processes and,
/// when none is faulty, computes `process` for a demand of one output unit.
/// The calculation state is lowered afterwards: the balance shown before is gone.
TUnitResults ComputeForOneUnit(TProzess& process);

/// The chain's total of emission `ei` after ComputeForOneUnit: the sum over
/// all processes with a turnover of turnover x factor; factors that are no
/// number or cannot be computed are passed over.
double ChainEmission(int ei);

/// The total-scope, option-0 turnover of kind `kind` over every resource of
/// resource kind `resourceKind` after ComputeForOneUnit.
double CumulativeDemand(TRessourceUmsatz kind, TRessourceKind resourceKind);

}  // namespace lirvo

#endif
