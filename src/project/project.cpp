#include "project/project.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/owning_cast.h"
#include "core/part_file.h"
#include "core/sources.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "processes/chp.h"
#include "processes/conversion.h"
#include "processes/extraction.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "processes/process_collection.h"
#include "processes/process.h"
#include "processes/residual_handler.h"
#include "processes/services.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
#include "project/em_scenario.h"
#include "project/generic_scenario.h"
#include "project/result_evaluator.h"
#include "project/scenario_collection.h"
#include "refdata/categories.h"
#include "refdata/factor_sets.h"
#include "refdata/locations.h"
#include "refdata/nace.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"
#include "refdata/references.h"
#include "refdata/snap.h"
#include "refdata/solid_liquid_fuels.h"
#include "refdata/standards.h"

#include <algorithm>
#include <cstddef>
#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace lirvo {

namespace {

std::size_t Index(TCollectionSlot slot) { return static_cast<std::size_t>(slot); }

/// True when two objects of the project's collections share a GUID. Almost
/// every load finds none: one sort of the GUIDs tells without a tree node per
/// object. Only equality matters here, so each GUID is sorted as its two
/// words (GUIDWords).
bool AnyDuplicateGUID(const TProject& project) {
  std::vector<std::array<std::uint64_t, 2>> keys;
  for (TCollectionSlot slot : kAllCollectionSlots) {
    const TLirvoCollection* collection = project.Collection(slot);
    if (!collection) continue;
    keys.reserve(keys.size() + collection->Items().size());
    for (const auto& object : collection->Items()) {
      if (object) keys.push_back(GUIDWords(object->GetGUID()));
    }
  }
  // Every load asks this of every object: a table of key positions (linear
  // probing, at most half full) answers in one pass where a sort took n log n.
  std::size_t capacity = 16;
  while (capacity < 2 * keys.size()) capacity *= 2;
  const std::size_t mask = capacity - 1;
  std::vector<std::uint32_t> table(capacity, 0);  // position + 1; 0: free
  // GUIDs made in sequence differ in a few bits anywhere in the words: every
  // bit is mixed into the low ones the table takes.
  const auto mix = [](std::uint64_t x) {
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
  };
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const auto& key = keys[k];
    std::size_t at = static_cast<std::size_t>(mix(mix(key[0]) ^ key[1])) & mask;
    for (; table[at] != 0; at = (at + 1) & mask)
      if (keys[table[at] - 1] == key) return true;
    table[at] = static_cast<std::uint32_t>(k + 1);
  }
  return false;
}

/// What the project layer knows of each slot: the collection class's tag and
/// its HTML folder (asked of the collection itself when there is one).
struct TSlotInfo {
  TCollectionSlot Slot;
  std::int16_t Tag;
  const char* HtmlDir;
};

constexpr std::array<TSlotInfo, kCollectionSlotCount> kSlotInfo{{
    {TCollectionSlot::Products, kTagTProductCollection, "prd"},
    {TCollectionSlot::Processes, kTagTProcessCollection, "prc"},
    {TCollectionSlot::Scenarios, kTagTScenarioCollection, "scn"},
    {TCollectionSlot::Categories, kTagTCategoryCollection, "cat"},
    {TCollectionSlot::References, kTagTReferenceCollection, "ref"},
    {TCollectionSlot::Externalities, kTagTExternalitiesCollection, "ext"},
    {TCollectionSlot::GHGFactors, kTagTGHGCollection, "gwp"},
    {TCollectionSlot::CostFactors, kTagTCostCollection, "mny"},
    {TCollectionSlot::Standards, kTagTStandardCollection, "std"},
    {TCollectionSlot::Sources, kTagTSourceCollection, "sou"},
}};

const TSlotInfo& InfoOf(TCollectionSlot slot) { return kSlotInfo[Index(slot)]; }

/// The order in which an object is looked up by GUID (and link texts are matched).
constexpr std::array<TCollectionSlot, kCollectionSlotCount> kFindOrder{
    TCollectionSlot::Products,   TCollectionSlot::Processes,   TCollectionSlot::GHGFactors,
    TCollectionSlot::Standards,  TCollectionSlot::Categories,  TCollectionSlot::References,
    TCollectionSlot::CostFactors, TCollectionSlot::Externalities, TCollectionSlot::Scenarios,
    TCollectionSlot::Sources,
};

/// The order in which collections are freed at program end.
constexpr std::array<TCollectionSlot, kCollectionSlotCount> kFreeOrder{
    TCollectionSlot::Externalities, TCollectionSlot::CostFactors, TCollectionSlot::GHGFactors,
    TCollectionSlot::Scenarios,     TCollectionSlot::Processes,   TCollectionSlot::Products,
    TCollectionSlot::Categories,    TCollectionSlot::Standards,   TCollectionSlot::References,
    TCollectionSlot::Sources,
};

/// The two processes whose presence marks a data set descending from the standard data.
constexpr TGUID kStandardDataMarker1{0x0E0B2B39, 0x9043, 0x11D3, {0xB2, 0xC8, 0x00, 0x80, 0xC8, 0x94, 0x1B, 0x49}};
constexpr TGUID kStandardDataMarker2{0x09E168B1, 0xA92F, 0x11D3, {0xB4, 0x2D, 0xAE, 0x71, 0x86, 0xF0, 0x92, 0x0C}};

template <typename T>
T* As(TLirvoCollection* collection) {
  return dynamic_cast<T*>(collection);
}

/// The context's current project. It goes with the context, before the
/// location tree it hands back on the way out (a lower layer's part).
struct TProjectHolder final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Project;
  std::unique_ptr<TProject> Current;
};

}  // namespace

std::int16_t CollectionTagOfSlot(TCollectionSlot slot) { return InfoOf(slot).Tag; }

// ---- TProject -------------------------------------------------------------------------------

namespace {

/// The serial number of the next project (the model runs on one thread).
std::uint64_t NextProjectSerial() {
  static std::uint64_t next = 0;
  return ++next;
}

}  // namespace

TProject::TProject() : FSerial(NextProjectSerial()) {}

TProject::~TProject() {
  if (FContext) Detach();
  for (TCollectionSlot slot : kFreeOrder) FCollections[Index(slot)].reset();
  FLocationTree.reset();
}

std::unique_ptr<TProject> TProject::CreateEmpty() {
  auto project = std::make_unique<TProject>();
  for (const TSlotInfo& info : kSlotInfo) {
    if (std::unique_ptr<TLirvoCollection> collection =
            OwningCastOrNull<TLirvoCollection>(CollectionClasses().Create(info.Tag)))
      (void)project->SetCollection(info.Slot, std::move(collection));  // a new project's slots are empty
  }
  (void)project->SetLocationTree(BuildLocationTree());
  project->MarkSaved();
  return project;
}

TLirvoCollection* TProject::Collection(TCollectionSlot slot) const { return FCollections[Index(slot)].get(); }

std::unique_ptr<TLirvoCollection> TProject::SetCollection(TCollectionSlot slot,
                                                          std::unique_ptr<TLirvoCollection> collection) {
  std::unique_ptr<TLirvoCollection> previous = std::exchange(FCollections[Index(slot)], std::move(collection));
  if (FContext) (void)FContext->ProjectCollections.Set(slot, FCollections[Index(slot)].get());
  return previous;
}

TQ6Location* TProject::LocationTree() const {
  if (!FContext) return FLocationTree.get();
  RequireOwnContext("TProject.LocationTree");
  return HasLocationTree() ? &lirvo::LocationTree() : nullptr;
}

std::unique_ptr<TQ6Location> TProject::SetLocationTree(std::unique_ptr<TQ6Location> tree) {
  if (!FContext) return std::exchange(FLocationTree, std::move(tree));
  RequireOwnContext("TProject.SetLocationTree");
  return lirvo::SetLocationTree(std::move(tree));
}

void TProject::RequireOwnContext(const char* routine) const {
  // The tree of a current project is held by its context, which only the
  // current context reaches; another one would hand out its own tree.
  if (FContext != &Q6()) throw EQ6InternalError(std::string(routine) + ": the project is current in another context");
}

TProductCollection* TProject::Products() const { return As<TProductCollection>(Collection(TCollectionSlot::Products)); }
TSourceCollection* TProject::Sources() const { return As<TSourceCollection>(Collection(TCollectionSlot::Sources)); }
TCategoryCollection* TProject::Categories() const {
  return As<TCategoryCollection>(Collection(TCollectionSlot::Categories));
}
TReferenceCollection* TProject::References() const {
  return As<TReferenceCollection>(Collection(TCollectionSlot::References));
}
TProcessCollection* TProject::Processes() const {
  return As<TProcessCollection>(Collection(TCollectionSlot::Processes));
}
TScenarioCollection* TProject::Scenarios() const {
  return As<TScenarioCollection>(Collection(TCollectionSlot::Scenarios));
}
TStandardCollection* TProject::Standards() const {
  return As<TStandardCollection>(Collection(TCollectionSlot::Standards));
}
TGHGCollection* TProject::GHGFactors() const { return As<TGHGCollection>(Collection(TCollectionSlot::GHGFactors)); }
TCostCollection* TProject::CostFactors() const { return As<TCostCollection>(Collection(TCollectionSlot::CostFactors)); }
TExternalitiesCollection* TProject::Externalities() const {
  return As<TExternalitiesCollection>(Collection(TCollectionSlot::Externalities));
}

bool TProject::IsLoaded() const { return ListCount(Collection(TCollectionSlot::Products)) > 0; }

std::string TProject::BaseName() const {
  const TLirvoCollection* products = Collection(TCollectionSlot::Products);
  if (ListCount(products) == 0 || products->FileName().empty()) return {};
  const std::string& name = products->FileName();
  const std::size_t dot = name.rfind('.');
  return products->DirName() + (dot == std::string::npos ? name : name.substr(0, dot));
}

void TProject::Attach() {
  if (FContext) throw EQ6InternalError("TProject.Attach: the project is current already");
  FContext = &Q6();
  for (const TSlotInfo& info : kSlotInfo) (void)FContext->ProjectCollections.Set(info.Slot, Collection(info.Slot));
  // A tree installed while no project was current belongs to nobody; it goes.
  (void)lirvo::SetLocationTree(std::move(FLocationTree));
}

void TProject::Detach() {
  TProjectSlots& slots = FContext->ProjectCollections;
  for (const TSlotInfo& info : kSlotInfo)
    if (slots.Get(info.Slot) == Collection(info.Slot)) (void)slots.Set(info.Slot, nullptr);
  // Its tree is taken back from its own context only; were another one
  // current, the tree stays with the context that holds it and goes with it.
  if (FContext == &Q6()) FLocationTree = lirvo::SetLocationTree(nullptr);
  FContext = nullptr;
}

// ---- Unsaved changes ----------------------------------------------------------------------------

std::string TProject::LocationRecords() const {
  const TQ6Location* tree = LocationTree();
  if (!tree) return {};
  TQ6MemoryBinaryWriter writer;
  if (const TQ6Location* first = AsLocation(tree->Child())) first->ExportToStream(writer);
  return writer.Data();
}

bool TProject::LocationsModified() const {
  const TQ6Location* tree = LocationTree();
  if (!tree) return false;
  return tree->Modified() || LocationRecords() != FSavedLocations;
}

bool TProject::HasUnsavedChanges() const {
  for (const auto& collection : FCollections)
    if (collection && collection->Modified()) return true;
  return LocationsModified();
}

void TProject::MarkSaved() {
  for (const auto& collection : FCollections)
    if (collection) collection->SetModified(false);
  if (TQ6Location* tree = LocationTree()) tree->SetModified(false);
  FSavedLocations = LocationRecords();
}

// ---- Lookups ------------------------------------------------------------------------------------

TLirvoObject* TProject::FindObjectByGuid(const TGUID& guid) const {
  try {
    for (TCollectionSlot slot : kFindOrder) {
      const TLirvoCollection* collection = Collection(slot);
      if (!collection) continue;
      if (TLirvoRootObject* found = collection->GetLirvoObjectByGUID(guid)) return dynamic_cast<TLirvoObject*>(found);
    }
  } catch (const std::exception& e) {
    Q6().UI().ShowMessage(std::string(e.what()) + " @FindQ6Object", TMsgKind::Error);
  }
  return nullptr;
}

TLirvoSimpleObject* TProject::GetObjectFromLinkText(const std::string& text) const {
  TLirvoSimpleObject* result = nullptr;
  try {
    const std::size_t brace = text.find('{');
    const std::string kind = text.substr(0, brace == std::string::npos ? text.size() : brace);
    const std::string_view guidText =
        brace == std::string::npos ? std::string_view{} : std::string_view(text).substr(brace, 38);
    const TGUID guid = StringToGUID(guidText);
    for (TCollectionSlot slot : kFindOrder) {
      const TLirvoCollection* collection = Collection(slot);
      const std::string dir = collection ? collection->HtmlDirName() : std::string(InfoOf(slot).HtmlDir);
      if (dir.empty() || kind.find(dir) == std::string::npos) continue;
      result = collection ? dynamic_cast<TLirvoSimpleObject*>(collection->GetLirvoObjectByGUID(guid)) : nullptr;
    }
    if (kind.find("loc") != std::string::npos) {
      const TQ6Location* tree = LocationTree();
      result = tree ? tree->GetLocationByGUID(guid) : nullptr;
    }
  } catch (const std::exception& e) {
    Q6().UI().ShowMessage(std::string(e.what()) + " @GetQ6Object", TMsgKind::Error);
  }
  return result;
}

// ---- Repairs ------------------------------------------------------------------------------------

bool TProject::FixUpAllCollections() {
  for (TCollectionSlot slot : kAllCollectionSlots) {
    TLirvoCollection* collection = Collection(slot);
    if (collection && !collection->FixUp()) return false;
  }
  TQ6Location* tree = LocationTree();
  return !tree || tree->FixUp();
}

// A duplicate GUID is repaired so that every link keeps the object it meant:
// a link means the first object of its own collection that holds its GUID.
//  1. The objects to renew are found first: every later holder of a GUID,
//     noting whether an earlier holder sits in the same collection.
//  2. Later holders within one collection are renewed at once: a link of that
//     collection holding the GUID means the first holder, which keeps it.
//  3. Every collection is written to memory and thrown away: writing resolves
//     each link (quietly) and keeps its target, now that every GUID names one
//     object per collection.
//  4. The later holders in other collections are renewed; the links resolved
//     in step 3 still point at them.
//  5. Every collection is rewritten from its own records, in which each link
//     carries the current GUID of its target, so that no link keeps an old
//     GUID that would resolve elsewhere (or nowhere) once its cache is dropped.
bool TProject::FixDuplicateGUIDs() {
  struct TRepair {
    TLirvoRootObject* Object;
    bool SameCollection;
    std::string Name;
  };
  if (!AnyDuplicateGUID(*this)) return true;
  std::map<TGUID, std::uint16_t, TGUIDLess> holders;  // GUID -> bit set of the slots holding it
  std::vector<TRepair> repairs;
  for (TCollectionSlot slot : kAllCollectionSlots) {
    const TLirvoCollection* collection = Collection(slot);
    if (!collection) continue;
    const auto bit = static_cast<std::uint16_t>(1u << Index(slot));
    for (const auto& object : collection->Items()) {
      if (!object) continue;
      auto [entry, isNew] = holders.try_emplace(object->GetGUID(), bit);
      if (isNew) continue;
      repairs.push_back({object.get(), (entry->second & bit) != 0, object->GetName()});
      entry->second |= bit;
    }
  }
  if (repairs.empty()) return true;

  // A new GUID must not be one the project holds already.
  auto renew = [&holders](TLirvoRootObject& object) {
    do {
      object.CreateGUID();
    } while (holders.count(object.GetGUID()) != 0);
    holders.emplace(object.GetGUID(), 0);
  };
  for (const TRepair& repair : repairs)
    if (repair.SameCollection) renew(*repair.Object);
  for (const auto& collection : FCollections) {
    if (!collection) continue;
    TQ6MemoryBinaryWriter resolveAll;
    collection->StoreBody(resolveAll, nullptr);
  }
  for (const TRepair& repair : repairs)
    if (!repair.SameCollection) renew(*repair.Object);
  RereadCollections();

  for (const TRepair& repair : repairs) Q6().UI().ShowMessage(Tr("Fixing duplicate GUID @") + repair.Name);
  Q6().UI().ShowMessage(Tr("Please save data using new filename"));
  return false;
}

void TProject::RereadCollections() {
  // Everything is written before anything is replaced: a replaced collection
  // would make the links of the ones not yet written resolve anew.
  std::array<std::string, kCollectionSlotCount> records;
  for (const TSlotInfo& info : kSlotInfo) {
    const TLirvoCollection* collection = Collection(info.Slot);
    if (!collection) continue;
    TQ6MemoryBinaryWriter writer;
    collection->StoreBody(writer, nullptr);
    records[Index(info.Slot)] = writer.Data();
  }
  std::vector<std::unique_ptr<TLirvoCollection>> replaced;
  for (const TSlotInfo& info : kSlotInfo) {
    const TLirvoCollection* old = Collection(info.Slot);
    if (!old) continue;
    TQ6MemoryReader reader(records[Index(info.Slot)]);
    std::unique_ptr<TLirvoCollection> fresh = ReadCollection(reader, nullptr);
    fresh->SetFileName(old->DirName() + old->FileName());
    if (const TLirvoObject* active = old->ActObject())
      fresh->SetActObject(dynamic_cast<TLirvoObject*>(fresh->GetLirvoObjectByGUID(active->GetGUID())));
    if (const auto* factors = dynamic_cast<const TFactorCollection*>(old)) {
      auto* freshFactors = dynamic_cast<TFactorCollection*>(fresh.get());
      const TQ6Factor* selected = factors->SelectedObject();
      if (freshFactors && selected)
        freshFactors->SetSelectedObject(
            dynamic_cast<TQ6Factor*>(freshFactors->GetLirvoObjectByGUID(selected->GetGUID())));
    }
    fresh->SetModified(true);
    replaced.push_back(SetCollection(info.Slot, std::move(fresh)));
  }
  Q6().LowerCalcState(TCalcState::OutOfDate);
}

bool TProject::CheckOutdatedData() const {
  const TLirvoCollection* processes = Collection(TCollectionSlot::Processes);
  if (!processes) return false;
  if (processes->GetLirvoObjectByGUID(kStandardDataMarker1) || processes->GetLirvoObjectByGUID(kStandardDataMarker2))
    return false;
  Q6().UI().ShowMessage(Tr("Sie arbeiten mit einem veralteten Lirvo-Datensatz") + "\r" +
                            Tr("Ein Merging der Daten mit anderen Lirvo-Projekten ist nicht möglich !"),
                        TMsgKind::Warning);
  return true;
}

// ---- The current project ------------------------------------------------------------------------

TProject* FindCurrentProject() {
  const TProjectHolder* holder = Q6().FindPart<TProjectHolder>();
  return holder ? holder->Current.get() : nullptr;
}

TProject& CurrentProject() {
  TProject* project = FindCurrentProject();
  if (!project) throw EQ6InternalError("CurrentProject: no project loaded");
  return *project;
}

bool HasCurrentProject() { return FindCurrentProject() != nullptr; }

namespace {

/// Whether a process of the current project lies inside `location`.
bool LocationInUse(const TQ6Location& location) {
  const TProject* project = FindCurrentProject();
  const TProcessCollection* processes = project ? project->Processes() : nullptr;
  if (!processes) return false;
  for (const auto& object : processes->Items()) {
    const auto* process = dynamic_cast<const TProzess*>(object.get());
    if (process && process->MatchesLocation(&location)) return true;
  }
  return false;
}

/// The part files are named after the current project's products file.
class TCurrentProjectBaseName final : public IProjectBaseName {
 public:
  std::string ProjectBaseName() const override {
    const TProject* installed = FindCurrentProject();
    return installed ? installed->BaseName() : std::string();
  }
};

/// A sublocation is in use while a process of the current project lies in it.
class TCurrentProjectLocationUse final : public ILocationUse {
 public:
  bool InUse(const TQ6Location& location) const override { return LocationInUse(location); }
};

/// A vehicle mixer carries goods when its first supplier does.
class TVehicleMixerGoods final : public IGoodsTransport {
 public:
  bool CarriesGoods(const TLirvoObject& vehicleMixer) const override {
    const auto* mixer = dynamic_cast<const TVDispatcher*>(&vehicleMixer);
    return !mixer || mixer->GoodsTransport();
  }
};

}  // namespace

std::unique_ptr<TProject> SetCurrentProject(std::unique_ptr<TProject> project) {
  std::unique_ptr<TProject>& current = Q6().Part<TProjectHolder>().Current;
  std::unique_ptr<TProject> previous = std::move(current);
  if (previous) previous->Detach();
  current = std::move(project);
  if (current) current->Attach();
  if (!Q6().ProjectLoading) Q6().UI().ProjectReplaced();  // a load tells at its end
  return previous;
}

void InstallProjectAnswers() {
  InstallProjectBaseName(std::make_unique<TCurrentProjectBaseName>());
  InstallLocationUse(std::make_unique<TCurrentProjectLocationUse>());
  InstallEvaluatorViews();
  InstallGoodsTransport(std::make_unique<TVehicleMixerGoods>());
}

// ---- Program-wide operations --------------------------------------------------------------------

bool CheckProjectLoaded() {
  // The slots are what every command works on; the current project fills
  // them, and tests may fill them with collections of their own.
  if (ListCount(ProjectCollection(TCollectionSlot::Products)) > 0) return true;
  Q6().UI().ShowMessage(Tr("Kein Projekt geladen"), TMsgKind::Warning);
  return false;
}

// Without a project these answer what an empty one would: nothing found,
// nothing to repair, nothing outdated.

TLirvoObject* FindObjectByGuid(const TGUID& guid) {
  const TProject* project = FindCurrentProject();
  return project ? project->FindObjectByGuid(guid) : nullptr;
}

TLirvoSimpleObject* GetObjectFromLinkText(const std::string& text) {
  const TProject* project = FindCurrentProject();
  return project ? project->GetObjectFromLinkText(text) : nullptr;
}

bool FixUpAllCollections() {
  TProject* project = FindCurrentProject();
  return !project || project->FixUpAllCollections();
}

bool FixDuplicateGUIDs() {
  TProject* project = FindCurrentProject();
  return !project || project->FixDuplicateGUIDs();
}

bool CheckOutdatedData() {
  const TProject* project = FindCurrentProject();
  return project && project->CheckOutdatedData();
}

void FreeGlobalCollections() { (void)SetCurrentProject(nullptr); }

// ---- Class registration -------------------------------------------------------------------------

namespace {

/// One group of classes registered together, known by one of its tags.
struct TRegistration {
  bool IsCollection;  ///< the tag names a collection class
  std::int16_t Tag;
  void (*Register)();
};

/// In the order of start-up.
constexpr TRegistration kRegistrations[] = {
    {true, kTagTLirvoCollection, RegisterObjectModelClasses},
    {false, kTagTQ6Location, RegisterLocationClasses},
    {false, kTagTQ6Snap, RegisterSnapClasses},
    {false, kTagTQ6Nace, RegisterNaceClasses},
    {false, kTagTLirvoScenario, RegisterScenarioClasses},
    {false, kTagTQ6Source, RegisterSourceClasses},
    {false, kTagTReference, RegisterReferenceClasses},
    {false, kTagTStandard, RegisterStandardClasses},
    {false, kTagTCostFactor, RegisterFactorSetClasses},
    {false, kTagTProzess, RegisterProcessClasses},
    {false, kTagTUmwandlung, RegisterConversionClasses},
    {false, kTagTImmatTransport, RegisterTransportClasses},
    {false, kTagTPEGewinnung, RegisterExtractionClasses},
    {false, kTagTProdukt, RegisterProductClasses},
    {false, kTagTFBrennstoff, RegisterFuelClasses},
    {false, kTagTEDispatcher, RegisterMixerClasses},
    {false, kTagTVerkehrsmittel, RegisterVehicleClasses},
    {false, kTagTFilter, RegisterCombustionClasses},
    {false, kTagTQ6CHPProcess, RegisterCHPClasses},
    {false, kTagTCategory, RegisterCategoryClasses},
    {false, kTagTMoneyService, RegisterServiceClasses},
    {false, kTagTResidualHandler, RegisterResidualHandlerClasses},
    {false, kTagTEMScenario, RegisterEMScenarioClasses},
};

}  // namespace

void RegisterAllModelClasses() {
  for (const TRegistration& group : kRegistrations) {
    const bool registered =
        group.IsCollection ? FindCollectionClass(group.Tag) != nullptr : FindObjectClass(group.Tag) != nullptr;
    if (!registered) group.Register();
  }
}

}  // namespace lirvo
