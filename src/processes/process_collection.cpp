#include "processes/process_collection.h"

#include "processes/process_collection_commands.h"
#include "processes/process_factory.h"

#include "core/workbook_exchange.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/file_extensions.h"
#include "core/owners.h"
#include "core/translate.h"
#include "processes/process.h"

namespace lirvo {

namespace {
constexpr TCollectionInfo kProcessesInfo{.Bezeichnung = N_("Prozesse"),
                                         .TableName = "processes",
                                         .HtmlDir = "prc",
                                         .Bitmaps = 2,
                                         .CanModifyLinks = true};
}  // namespace

TProcessCollection::TProcessCollection() : TLirvoCollection(kProcessesInfo) {}

std::string TProcessCollection::DefaultExt() const { return ProcessFileExt(); }

TProzess* TProcessCollection::Process(int index) const {
  const TLirvoRootObject* object = GetObject(index);
  const auto i = static_cast<std::size_t>(index);
  // The object kept must still be the one at the index: a slot that does not
  // match is never answered from.
  if (i >= FSlots.size() || FSlots[i].Object != object) AskEveryClass();
  return FSlots[i].Process;
}

void TProcessCollection::AskEveryClass() const {
  FSlots.clear();
  FSlots.reserve(Items().size());
  for (const auto& item : Items()) FSlots.push_back({item.get(), AsProzess(item.get())});
}

void TProcessCollection::Update() {
  // Every object's update looks for its owner and reviewer; an update
  // changes no entry of the owner list.
  const TOwnerFindScope owners(OwnerList());
  try {
    for (int i = 0; i < Count(); ++i) {
      if (TProzess* process = Process(i))
        process->Update();
      else if (TLirvoObject* object = Object(i))
        object->Update();
    }
  } catch (const std::exception& e) {
    ShowIgnoredException("Updating data ", e);
  }
}

TProcessCheck TProcessCollection::Check(bool FullCheck) {
  // Every process's check looks for its owner; a check repairs processes
  // but no entry of the owner list.
  const TOwnerFindScope owners(OwnerList());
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
  // An object appended to a complete table extends it; anywhere else the
  // indexes behind it shift and the table is asked anew when next used.
  if (index == Count() - 1 && FSlots.size() == static_cast<std::size_t>(index))
    FSlots.push_back({&object, AsProzess(const_cast<TLirvoRootObject*>(&object))});
  else
    FSlots.clear();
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
  FSlots.clear();
  TLirvoCollection::ObjectRemoved(object);
  // Another object leaving keeps the first of the class first.
  if (&object == FFirstOfClass) FFirstOfClassTest = nullptr;
}

void TProcessCollection::OrderChanged() {
  FSlots.clear();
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

void TProcessCollection::ImportFromExcel(const std::string& fileName) { ImportProcessWorkbookFromList(fileName); }

}  // namespace lirvo
