/// Data sources: the source object, the project's source collection with its
/// guaranteed source "unbekannt", and the source check after loading.
#ifndef CORE_SOURCES_H
#define CORE_SOURCES_H

#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"

#include <memory>
#include <string>

namespace lirvo {

/// The GUID of the source "unbekannt" that objects without a source refer to.
inline constexpr TGUID kUnknownSourceGUID{0x1C91A146, 0x15DC, 0x4A6C, {0xB7, 0x87, 0xB7, 0xFE, 0xA8, 0x37, 0xF7, 0xD4}};

/// Where the data of a model object come from (tag 21208); no fields of its own.
class TQ6Source : public TLirvoObject {
  LIRVO_CLASS_NAME(TQ6Source)
  LIRVO_CLASS_TAG(kTagTQ6Source)

  TQ6Source() = default;
  /// A new source (InitValues run) whose two names are `name`.
  [[nodiscard]] static std::unique_ptr<TQ6Source> CreateName(const std::string& name);

  /// The project's sources collection; nullptr while none is loaded.
  TLirvoSimpleCollection* OwnCollection() const override;
  /// True only when no object of the nine collections that may refer to
  /// sources links to this one (collections not loaded count as unused).
  bool GetCanDelete() const override;
};

/// The project's sources (tag 21207, ".q6s", table "sources", "Quellen",
/// HTML folder "sou", 1 bitmap, new objects TQ6Source).
class TSourceCollection : public TLirvoCollection {
  LIRVO_CLASS_NAME(TSourceCollection)
  LIRVO_CLASS_TAG(kTagTSourceCollection)

  TSourceCollection();
  /// Re-points links from `oldObject` to `newObject` in products, processes,
  /// scenarios, references, categories, GHG factors, cost factors,
  /// externalities and standards (which then repair their links), skipping
  /// collections not loaded; the number of replacements.
  int ChangeAllObjects(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  /// Asks for the names of a new source ("Neue Datenquelle", language
  /// choosable, the user's default preselected); nullptr on Cancel.
  [[nodiscard]] std::unique_ptr<TLirvoSimpleObject> MakeNewLirvoObject(int filter) override;
  /// With `directOnly` the sources that link to `object`; otherwise the users
  /// of `object` in every loaded collection among products, processes,
  /// scenarios, references, categories, GHG factors, cost factors,
  /// externalities and standards, in this order.
  void ListInUse(const TLirvoRootObject* object, bool directOnly, TQ6CustomHtmlWriter& writer) const override;

  /// The source "unbekannt"; created, appended and the collection marked
  /// modified when it is missing. Borrowed.
  TLirvoObject& UnknownSource();
};

/// The nine collections that may refer to sources, in the order they are asked.
inline constexpr std::array<TCollectionSlot, 9> kSourceUserSlots{
    TCollectionSlot::Products,      TCollectionSlot::Processes,   TCollectionSlot::Scenarios,
    TCollectionSlot::Categories,    TCollectionSlot::References,  TCollectionSlot::Externalities,
    TCollectionSlot::GHGFactors,    TCollectionSlot::CostFactors, TCollectionSlot::Standards,
};

/// CheckSource on every model object of `collection` in order; nothing for none.
void CheckSourcesOfCollection(TLirvoCollection* collection);
/// CheckSourcesOfCollection on the nine collections that may refer to sources.
void CheckSourcesOfAllCollections();

/// Registers TQ6Source and TSourceCollection.
void RegisterSourceClasses();

}  // namespace lirvo

#endif
