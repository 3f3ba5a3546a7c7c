#include "processes/process_collection.h"

#include "processes/process_collection_commands.h"
#include "processes/process_factory.h"

#include "core/class_registry.h"
#include "core/context.h"
#include "core/file_extensions.h"
#include "processes/process.h"

namespace lirvo {

namespace {
constexpr TCollectionInfo kProcessesInfo{.Bezeichnung = "Prozesse",
                                         .TableName = "processes",
                                         .HtmlDir = "prc",
                                         .Bitmaps = 2,
                                         .CanModifyLinks = true};
}  // namespace

TProcessCollection::TProcessCollection() : TLirvoCollection(kProcessesInfo) {}

std::string TProcessCollection::DefaultExt() const { return ProcessFileExt(); }

// One cast from the list's object: every pass over the processes asks this for each.
TProzess* TProcessCollection::Process(int index) const { return AsProzess(GetObject(index)); }

TProcessCheck TProcessCollection::Check(bool FullCheck) {
  for (int i = 0; i < Count(); ++i) {
    TProzess* process = Process(i);
    if (!process) continue;
    TCheckFlags flags = process->Check();
    if (!FullCheck) flags &= ~kWarningFlags;
    if (flags != 0) return {flags, process};
  }
  return {};
}

TProzess* TProcessCollection::FirstSourceFor(const TLirvoObject* product) const {
  if (!product) return nullptr;
  for (int i = 0; i < Count(); ++i) {
    TProzess* process = Process(i);
    if (process && process->GetErzeugnis() == product) return process;
  }
  return nullptr;
}

TProcessCollection* ProjectProcesses() {
  return dynamic_cast<TProcessCollection*>(ProjectCollection(TCollectionSlot::Processes));
}

void RegisterProcessCollectionClass() { RegisterCollectionClass<TProcessCollection>(); }

std::unique_ptr<TLirvoSimpleObject> TProcessCollection::MakeNewLirvoObject(int filter) {
  return MakeNewProcess(filter);
}

TLirvoObject* TProcessCollection::WirdGebraucht(const TLirvoRootObject* object) const {
  return ProcessesWirdGebraucht(*this, object);
}

int TProcessCollection::ChangeAllObjects(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  return ProcessesChangeAllObjects(*this, oldObject, newObject);
}

void TProcessCollection::ListInUse(const TLirvoRootObject* object, bool directOnly,
                                   TQ6CustomHtmlWriter& writer) const {
  ProcessesListInUse(*this, object, directOnly, writer);
}

int TProcessCollection::UpdateCreditLinks() { return lirvo::UpdateCreditLinks(*this); }

int TProcessCollection::ReplaceTransportInputLinks() { return lirvo::ReplaceTransportInputLinks(*this); }

}  // namespace lirvo
