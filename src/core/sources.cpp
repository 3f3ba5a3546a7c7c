/*
 * Creates data sources and follows their use through the other collections of the project. Each
 * collection is looked up by slot when needed, and a slot without one yields null and is passed
 * over. Two lists name the same nine slots in different orders: kChangeOrder drives replacement
 * and the usage report, kSourceUserSlots the deletion test and the check after loading. A further
 * collection that refers to sources therefore has to be entered in both.
 */
#include "core/sources.h"

#include "core/class_registry.h"
#include "core/context.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/utilities.h"

namespace lirvo {

namespace {

// 1031 is the Windows locale id for German (Germany). It is fixed so that this source does not
// take on the default locale of whoever opens the project.
constexpr TLocaleId kUnknownSourceLocale = 1031;

constexpr TCollectionInfo kSourcesInfo{.Bezeichnung = N_("Quellen"),
                                       .TableName = "sources",
                                       .Ext = ".q6s",
                                       .HtmlDir = "sou",
                                       .Bitmaps = 1,
                                       .ObjectTag = kTagTQ6Source};

/// The collections whose links to sources are re-pointed and listed, standards last.
constexpr std::array<TCollectionSlot, 9> kChangeOrder{
    TCollectionSlot::Products,    TCollectionSlot::Processes,     TCollectionSlot::Scenarios,
    TCollectionSlot::References,  TCollectionSlot::Categories,    TCollectionSlot::GHGFactors,
    TCollectionSlot::CostFactors, TCollectionSlot::Externalities, TCollectionSlot::Standards,
};

}  // namespace

// ---- TQ6Source ------------------------------------------------------------------

std::unique_ptr<TQ6Source> TQ6Source::CreateName(const std::string& name) {
  auto source = std::make_unique<TQ6Source>();
  // Has to run before the setters, because it empties both names.
  source->InitValues();
  source->SetEngName(name);
  source->SetDomName(name);
  return source;
}

TLirvoSimpleCollection* TQ6Source::OwnCollection() const { return ProjectCollection(TCollectionSlot::Sources); }

bool TQ6Source::GetCanDelete() const {
  for (TCollectionSlot slot : kSourceUserSlots) {
    const TLirvoCollection* users = ProjectCollection(slot);
    // The first collection that reports a use settles the answer, and the remaining ones are not
    // asked.
    if (users && !users->CheckNoUse(this)) return false;
  }
  return true;
}

// ---- TSourceCollection ------------------------------------------------------------

TSourceCollection::TSourceCollection() : TLirvoCollection(kSourcesInfo) {}

// Links to sources sit in other collections, so this calls ChangeObjects on those instead of on
// its own items. FixUp runs even when nothing was replaced.
int TSourceCollection::ChangeAllObjects(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int count = 0;
  for (TCollectionSlot slot : kChangeOrder)
    if (TLirvoCollection* collection = ProjectCollection(slot)) count += collection->ChangeObjects(oldObject, newObject);
  // The standards repair their links after the re-pointing.
  if (TLirvoCollection* standards = ProjectCollection(TCollectionSlot::Standards)) standards->FixUp();
  return count;
}

std::unique_ptr<TLirvoSimpleObject> TSourceCollection::MakeNewLirvoObject(int /*filter*/) {
  const std::optional<TNewNameAnswer> answer =
      Q6().UI().AskNewName(Tr("Neue Datenquelle"), true, GetUserDefaultLCID());
  if (!answer) return nullptr;
  std::unique_ptr<TQ6Source> source = TQ6Source::CreateName(answer->DomName);
  // Overwrites the English name, which CreateName had set to the domestic one, and applies the
  // chosen language.
  source->SetNames(answer->DomName, answer->EngName, answer->Language);
  return source;
}

void TSourceCollection::ListInUse(const TLirvoRootObject* object, bool directOnly,
                                  TQ6CustomHtmlWriter& writer) const {
  if (directOnly) {
    TLirvoCollection::ListInUse(object, true, writer);
    return;
  }
  // Passing true keeps each collection to its own items; with false, one that overrides this
  // method as here would ask others in turn.
  for (TCollectionSlot slot : kChangeOrder)
    if (const TLirvoCollection* collection = ProjectCollection(slot)) collection->ListInUse(object, true, writer);
}

TLirvoObject& TSourceCollection::UnknownSource() {
  // The lookup goes by GUID, so the source is still found after it has been renamed.
  if (auto* found = dynamic_cast<TLirvoObject*>(GetLirvoObjectByGUID(kUnknownSourceGUID))) return *found;
  std::unique_ptr<TQ6Source> source = TQ6Source::CreateName("unbekannt");
  // Replaces the GUID that InitValues made; without this the next call would not find the source
  // and would add another.
  source->SetGUID(kUnknownSourceGUID);
  source->SetEngName("unknown");
  source->SetLocale(kUnknownSourceLocale);
  return AddAsChange(std::move(source));
}

// ---- Source check after loading ------------------------------------------------------

void CheckSourcesOfCollection(TLirvoCollection* collection) {
  if (!collection) return;
  // Count is read again on every round, and entries without an object are skipped.
  for (int i = 0; i < collection->Count(); ++i)
    if (TLirvoObject* object = collection->Object(i)) object->CheckSource();
}

void CheckSourcesOfAllCollections() {
  // Slots that are not loaded arrive as nullptr and are turned away in CheckSourcesOfCollection.
  for (TCollectionSlot slot : kSourceUserSlots) CheckSourcesOfCollection(ProjectCollection(slot));
}

void RegisterSourceClasses() {
  RegisterObjectClass<TQ6Source>();
  RegisterCollectionClass<TSourceCollection>();
}

}  // namespace lirvo
