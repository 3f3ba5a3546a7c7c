/// The commands and usage queries of the process collection.
#include "processes/process_collection_commands.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/ui_services.h"
#include "processes/process_collection.h"
#include "processes/prozess.h"

#include <string>

namespace lirvo {

namespace {

TLirvoCollection* Scenarios() { return ProjectCollection(TCollectionSlot::Scenarios); }

}  // namespace

int UpdateCreditLinks(TProcessCollection& processes) {
  int changed = 0;
  for (int i = 0; i < processes.Count(); ++i)
    if (TProzess* process = processes.Process(i)) changed += process->UpdateCreditLinks();
  if (changed <= 0) {
    Q6().UI().ShowMessage("No Credit Links changed");
    return changed;
  }
  Q6().UI().ShowMessage(std::to_string(changed) + " Credit Links changed");
  processes.SetModified(true);
  return changed;
}

// The inherited answers are called by their qualified names: the collection's
// own overrides forward here, and a virtual call would come straight back.

TLirvoObject* ProcessesWirdGebraucht(const TProcessCollection& processes, const TLirvoRootObject* object) {
  if (TLirvoObject* user = processes.TLirvoCollection::WirdGebraucht(object)) return user;
  const TLirvoCollection* scenarios = Scenarios();
  return scenarios ? scenarios->WirdGebraucht(object) : nullptr;
}

int ProcessesChangeAllObjects(TProcessCollection& processes, TLirvoRootObject* oldObject,
                              TLirvoRootObject* newObject) {
  int count = processes.ChangeObjects(oldObject, newObject);
  if (TLirvoCollection* scenarios = Scenarios()) count += scenarios->ChangeAllObjects(oldObject, newObject);
  return count;
}

void ProcessesListInUse(const TProcessCollection& processes, const TLirvoRootObject* object, bool directOnly,
                        TQ6CustomHtmlWriter& writer) {
  processes.TLirvoCollection::ListInUse(object, directOnly, writer);
  if (directOnly) return;
  if (const TLirvoCollection* scenarios = Scenarios()) scenarios->ListInUse(object, true, writer);
}

}  // namespace lirvo
