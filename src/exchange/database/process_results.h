/// The life-cycle results of one process for one unit of its output, as the
/// database exports write them: the process is computed alone (every other
/// balance result is gone afterwards); the chain's emission totals and
/// cumulative demands are then the single-process figures every other reader
/// shows (StandardDemandEmission, StandardDemandResources).
#ifndef EXCHANGE_DATABASE_PROCESS_RESULTS_H
#define EXCHANGE_DATABASE_PROCESS_RESULTS_H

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

}  // namespace lirvo

#endif
