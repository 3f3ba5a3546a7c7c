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

TProzess* TProcessCollection::FirstProcessOfClass(TInstanceTest isInstance) const {
  if (!isInstance) return nullptr;
  if (isInstance == FFirstOfClassTest) return FFirstOfClass;
  FFirstOfClass = nullptr;
  for (int i = 0; i < Count() && !FFirstOfClass; ++i)
    if (TProzess* process = Process(i); process && isInstance(*process)) FFirstOfClass = process;
  FFirstOfClassTest = isInstance;
  return FFirstOfClass;
}

void TProcessCollection::ObjectInserted(const TLirvoRootObject& object, int index) {
  TLirvoCollection::ObjectInserted(object, index);
  if (!FFirstOfClassTest) return;
  // An object appended after the first of the class kept changes nothing;
  // only one inserted before it (or the first one at all) takes its place.
  if (FFirstOfClass && index == Count() - 1) return;
  const TProzess* process = AsProzess(&object);
  if (!process || !FFirstOfClassTest(object)) return;
  if (!FFirstOfClass || index < IndexOf(FFirstOfClass)) FFirstOfClass = const_cast<TProzess*>(process);
}

void TProcessCollection::ObjectRemoved(const TLirvoRootObject& object) {
  TLirvoCollection::ObjectRemoved(object);
  // Another object leaving keeps the first of the class first.
  if (&object == FFirstOfClass) FFirstOfClassTest = nullptr;
}

void TProcessCollection::OrderChanged() {
  TLirvoCollection::OrderChanged();
  FFirstOfClassTest = nullptr;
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
