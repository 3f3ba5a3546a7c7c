#include "processes/turnover_list.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"
#include "processes/process_collection.h"
#include "processes/prozess.h"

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

void TQ6TurnoverList::Build(double aFactor) {
  FArray.clear();
  FProcs.clear();
  TProcessCollection* processes = ProjectProcesses();
  if (processes) {
    for (int i = 0; i < processes->Count(); ++i) {
      TProzess* process = processes->Process(i);
      if (!process || process->UmgesMenge() == 0) continue;
      FArray.push_back({process->GetGUID(), process->UmgesMenge() * aFactor});
      FProcs.push_back(process);
    }
  }
  // The processes just cached are those of the collection in the slot now.
  FLinkedCollection = processes;
  FLinkedStamp = processes ? processes->CacheStamp() : 0;
  FLastCalculation = Q6().Clock().Now();
  FInputs = CurrentInputs();
  FBuilt = true;
}

bool TQ6TurnoverList::LinkCurrent() const {
  const TProcessCollection* processes = ProjectProcesses();
  return FLinked && processes == FLinkedCollection && (!processes || processes->CacheStamp() == FLinkedStamp) &&
         FProcs.size() == FArray.size();
}

void TQ6TurnoverList::Relink() {
  TProcessCollection* processes = ProjectProcesses();
  FProcs.assign(FArray.size(), nullptr);
  if (processes)
    for (std::size_t i = 0; i < FArray.size(); ++i)
      FProcs[i] = AsProzess(processes->GetLirvoObjectByGUID(FArray[i].GUID));
  FLinkedCollection = processes;
  FLinkedStamp = processes ? processes->CacheStamp() : 0;
  FLinked = true;
}

const TQ6Turnover& TQ6TurnoverList::Entry(int i) const {
  if (i < 0 || i >= Count()) throw ERangeError("TQ6TurnoverList.Entry: index " + std::to_string(i));
  return FArray[static_cast<std::size_t>(i)];
}

TProzess* TQ6TurnoverList::EntryProcess(int i) {
  Entry(i);
  if (!LinkCurrent()) Relink();
  return FProcs[static_cast<std::size_t>(i)];
}

void TQ6TurnoverList::AddTurnover(double Factor) {
  if (!LinkCurrent()) Relink();
  for (std::size_t i = 0; i < FArray.size(); ++i)
    if (TProzess* process = FProcs[i]) process->AddTurnover(Factor * FArray[i].Turnover);
}

bool TQ6TurnoverList::Check() {
  if (!FBuilt) return false;
  if (!(FInputs == CurrentInputs())) return false;
  if (!LinkCurrent()) Relink();
  for (const TProzess* process : FProcs)
    if (!process || process->GetLastModified() > FLastCalculation) return false;
  return true;
}

}  // namespace lirvo
