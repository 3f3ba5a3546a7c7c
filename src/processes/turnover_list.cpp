#include "processes/turnover_list.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"
#include "processes/process_collection.h"
#include "processes/process.h"

namespace lirvo {

TQ6TurnoverList::TCalcInputs TQ6TurnoverList::CurrentInputs() {
  const TQ6Context& q6 = Q6();
  TCalcInputs inputs;
  inputs.CalcStateDrops = q6.CalcStateDrops();
  inputs.IncludeMaterialInputs = q6.IncludeMaterialInputs;
  inputs.IncludeTransport = q6.IncludeTransport;
  inputs.Resources100 = q6.Resources100;
  inputs.ExcludeTreatedResiduals = q6.ExcludeTreatedResiduals;
  inputs.CalcLHV = GetInitFile().CalcLHV();
  return inputs;
}

TProzess* TQ6TurnoverList::Find(const TGUID& guid) {
  const TProcessCollection* processes = ProjectProcesses();
  return processes ? AsProzess(processes->GetLirvoObjectByGUID(guid)) : nullptr;
}

void TQ6TurnoverList::Build(double aFactor) {
  FArray.clear();
  if (const TProcessCollection* processes = ProjectProcesses()) {
    for (int i = 0; i < processes->Count(); ++i) {
      const TProzess* process = processes->Process(i);
      if (!process || process->UmgesMenge() == 0) continue;
      FArray.push_back({process->GetGUID(), process->UmgesMenge() * aFactor});
    }
  }
  FLastCalculation = Q6().Clock().Now();
  FInputs = CurrentInputs();
  FBuilt = true;
}

int TQ6TurnoverList::Relink() const {
  int missing = 0;
  for (const TQ6Turnover& entry : FArray)
    if (!Find(entry.GUID)) ++missing;
  return missing;
}

const TQ6Turnover& TQ6TurnoverList::Entry(int i) const {
  if (i < 0 || i >= Count()) throw ERangeError("TQ6TurnoverList.Entry: index " + std::to_string(i));
  return FArray[static_cast<std::size_t>(i)];
}

TProzess* TQ6TurnoverList::EntryProcess(int i) const { return Find(Entry(i).GUID); }

void TQ6TurnoverList::AddTurnover(double Factor) {
  for (const TQ6Turnover& entry : FArray)
    if (TProzess* process = Find(entry.GUID)) process->AddTurnover(Factor * entry.Turnover);
}

bool TQ6TurnoverList::Check() const {
  if (!FBuilt) return false;
  if (!(FInputs == CurrentInputs())) return false;
  for (const TQ6Turnover& entry : FArray) {
    const TProzess* process = Find(entry.GUID);
    if (!process || process->GetLastModified() > FLastCalculation) return false;
  }
  return true;
}

}  // namespace lirvo
