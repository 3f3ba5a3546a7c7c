/*
 * Runs the standard demand for one process and reports either success or a translated fault text.
 */
#include "exchange/database/process_results.h"

#include "core/check_flags.h"
#include "core/translate.h"
#include "processes/process.h"
#include "processes/process_collection_commands.h"

namespace lirvo {

TUnitResults ComputeForOneUnit(TProzess& process) {
  TUnitResults results;
  const TStandardDemandOutcome run = RunStandardDemand(process, 1.0, false);
  results.Computed = run.Computed;
  // The faulty process may be another than `process`; after a successful run Fault stays empty.
  if (!run.Computed)
    results.Fault = Tr("Fehler in Prozess:") + " " + run.Fault.Process->GetName() + "\r\n" +
                    CheckErrorsText(run.Fault.Flags, false);
  return results;
}

}  // namespace lirvo
