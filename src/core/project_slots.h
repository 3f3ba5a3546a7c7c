/// The slots through which the model reaches the project's collections. Core
/// cannot know the project: the project layer puts its collections into these
/// slots (borrowed pointers held by the context) and links resolve in whatever
/// collection their slot holds at the time they are used.
#ifndef CORE_PROJECT_SLOTS_H
#define CORE_PROJECT_SLOTS_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace lirvo {

class TLirvoCollection;

/// One slot per collection kind of a project, in the order in which walks over
/// all collections visit them.
enum class TCollectionSlot : std::uint8_t {
  Products,
  Processes,
  Scenarios,
  Categories,
  References,
  Externalities,
  GHGFactors,
  CostFactors,
  Standards,
  Sources,
};
inline constexpr std::size_t kCollectionSlotCount = 10;

/// Every slot in walking order.
inline constexpr std::array<TCollectionSlot, kCollectionSlotCount> kAllCollectionSlots{
    TCollectionSlot::Products,      TCollectionSlot::Processes,  TCollectionSlot::Scenarios,
    TCollectionSlot::Categories,    TCollectionSlot::References, TCollectionSlot::Externalities,
    TCollectionSlot::GHGFactors,    TCollectionSlot::CostFactors, TCollectionSlot::Standards,
    TCollectionSlot::Sources,
};

/// The borrowed collections of the loaded project, one per slot; nullptr while
/// a collection is not loaded. Whoever fills a slot empties it before the
/// collection is destroyed.
class TProjectSlots {
 public:
  /// The collection in `slot`; nullptr when none is loaded. Borrowed.
  TLirvoCollection* Get(TCollectionSlot slot) const { return FSlots[static_cast<std::size_t>(slot)]; }
  /// Puts `collection` (borrowed, may be nullptr) into `slot` and answers what it held.
  [[nodiscard]] TLirvoCollection* Set(TCollectionSlot slot, TLirvoCollection* collection) {
    TLirvoCollection*& entry = FSlots[static_cast<std::size_t>(slot)];
    TLirvoCollection* previous = entry;
    entry = collection;
    return previous;
  }
  /// Empties every slot.
  void Clear() { FSlots.fill(nullptr); }

 private:
  std::array<TLirvoCollection*, kCollectionSlotCount> FSlots{};
};

}  // namespace lirvo

#endif
