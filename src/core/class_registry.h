/// The class registries: which class to create for a class tag read from a
/// file. One registry for object classes, one for collection classes; both are
/// filled at start-up and only read afterwards.
#ifndef CORE_CLASS_REGISTRY_H
#define CORE_CLASS_REGISTRY_H

#include "core/class_tags.h"
#include "core/lirvo_list.h"
#include "core/owning_cast.h"
#include "core/root_object.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lirvo {

/// Shows the message about a tag registered twice: "Error while registration
/// of <kind> class " + the name of the class registered earlier.
void ReportDuplicateClassTag(std::string_view kind, const std::string& earlierName);
/// Raises EQ6InternalError: a class without a tag of its own cannot be registered.
[[noreturn]] void RefuseUntaggedClass(std::string_view kind, std::string_view className);

/// Maps class tags to factories of classes derived from TBase.
template <typename TBase>
class TClassRegistry {
 public:
  /// One registered class.
  struct TEntry {
    std::int16_t Tag;
    std::string_view ClassName;
    /// A new, plainly constructed instance; the caller owns it.
    std::unique_ptr<TBase> (*Create)();
    /// The name the duplicate-tag message shows for this class.
    std::string (*Describe)();
    /// True when the object is an instance of this class or of a class derived from it.
    bool (*IsInstance)(const TBase& object);
  };

  /// `kind` names the registry in its messages ("object", "collection").
  constexpr explicit TClassRegistry(std::string_view kind) : FKind(kind) {}
  TClassRegistry(const TClassRegistry&) = delete;
  TClassRegistry& operator=(const TClassRegistry&) = delete;

  /// Adds the class under its tag. A tag already taken keeps its first class:
  /// the message names that class and the answer is false. Tag 0 raises
  /// EQ6InternalError (it means "no object" in files).
  bool Register(const TEntry& entry) {
    if (entry.Tag == kTagNone) RefuseUntaggedClass(FKind, entry.ClassName);
    auto pos = std::lower_bound(FEntries.begin(), FEntries.end(), entry.Tag,
                                [](const TEntry& e, std::int16_t tag) { return e.Tag < tag; });
    if (pos != FEntries.end() && pos->Tag == entry.Tag) {
      ReportDuplicateClassTag(FKind, pos->Describe());
      return false;
    }
    FEntries.insert(pos, entry);
    return true;
  }

  /// The class registered under `tag`; nullptr when none is (always for 0). Borrowed.
  const TEntry* Find(std::int16_t tag) const {
    auto pos = std::lower_bound(FEntries.begin(), FEntries.end(), tag,
                                [](const TEntry& e, std::int16_t t) { return e.Tag < t; });
    return pos != FEntries.end() && pos->Tag == tag ? &*pos : nullptr;
  }

  /// A new, plainly constructed instance of the class registered under `tag`;
  /// nullptr when none is. The caller owns it.
  [[nodiscard]] std::unique_ptr<TBase> Create(std::int16_t tag) const {
    const TEntry* entry = Find(tag);
    return entry ? entry->Create() : nullptr;
  }

  /// The registered classes in tag order.
  const std::vector<TEntry>& Entries() const { return FEntries; }
  std::string_view Kind() const { return FKind; }

 private:
  std::string_view FKind;
  std::vector<TEntry> FEntries;
};

using TObjectClassRegistry = TClassRegistry<TLirvoRootObject>;
using TCollectionClassRegistry = TClassRegistry<TLirvoList>;
using TObjectClass = TObjectClassRegistry::TEntry;
using TCollectionClass = TCollectionClassRegistry::TEntry;

/// The registry of object classes of the current context.
TObjectClassRegistry& ObjectClasses();
/// The registry of collection classes of the current context.
TCollectionClassRegistry& CollectionClasses();

/// Registers the object class T (derived from TLirvoRootObject, default
/// constructible, with T::kRegID and T::kClassName) under T::kRegID. False,
/// with the message about the earlier class, when the tag is taken.
template <typename T>
bool RegisterObjectClass(TObjectClassRegistry& registry = ObjectClasses()) {
  static_assert(std::is_base_of_v<TLirvoRootObject, T>, "object classes derive from TLirvoRootObject");
  return registry.Register({T::kRegID, T::kClassName,
                            []() -> std::unique_ptr<TLirvoRootObject> { return std::make_unique<T>(); },
                            []() { return std::string(T::kClassName); },
                            [](const TLirvoRootObject& o) { return dynamic_cast<const T*>(&o) != nullptr; }});
}

/// Registers the collection class T (derived from TLirvoList, default
/// constructible, with T::kRegID and T::kClassName) under T::kRegID. False,
/// with the message naming the earlier class's Bezeichnung, when the tag is taken.
template <typename T>
bool RegisterCollectionClass(TCollectionClassRegistry& registry = CollectionClasses()) {
  static_assert(std::is_base_of_v<TLirvoList, T>, "collection classes derive from TLirvoList");
  return registry.Register({T::kRegID, T::kClassName,
                            []() -> std::unique_ptr<TLirvoList> { return std::make_unique<T>(); },
                            []() { return T().Bezeichnung(); },
                            []([[maybe_unused]] const TLirvoList& o) {
                              // Every collection is a TLirvoList: no cast to ask (and a
                              // reference's address compared with null warns).
                              if constexpr (std::is_same_v<T, TLirvoList>)
                                return true;
                              else
                                return dynamic_cast<const T*>(&o) != nullptr;
                            }});
}

/// The object class registered under `tag`; nullptr when none is (always for 0).
inline const TObjectClass* FindObjectClass(std::int16_t tag) { return ObjectClasses().Find(tag); }
/// The collection class registered under `tag`; nullptr when none is (always for 0).
inline const TCollectionClass* FindCollectionClass(std::int16_t tag) { return CollectionClasses().Find(tag); }

/// A new, plainly constructed instance of the class registered under T's own
/// tag (T::kRegID, which a subclass may inherit: it then gets the registered
/// class); nullptr when that tag is not registered. The caller owns it and
/// finishes it.
template <typename T>
[[nodiscard]] std::unique_ptr<TLirvoRootObject> CreateNewObject(
    const TObjectClassRegistry& registry = ObjectClasses()) {
  return registry.Create(T::kRegID);
}

/// A new, plainly constructed object of the class registered under `tag` when
/// that class is a T; nullptr when the tag is not registered or its class is
/// no T. The caller owns it and finishes it.
template <typename T>
[[nodiscard]] std::unique_ptr<T> CreateObjectAs(std::int16_t tag,
                                                const TObjectClassRegistry& registry = ObjectClasses()) {
  return OwningCastOrNull<T>(registry.Create(tag));
}

/// The class names of the table entries (kRegistered...Classes) whose tag is not
/// registered, or registered for a class of another name; collections first,
/// each in table order. Start-up checks with it that every class is in place.
std::vector<std::string_view> UnregisteredClasses(const TObjectClassRegistry& objects,
                                                  const TCollectionClassRegistry& collections);

}  // namespace lirvo

#endif
