/// SNAP codes (emission-source nomenclature: sector, sub-sector, activity):
/// the fixed SNAP tree built in code and the program-wide tree.
#ifndef REFDATA_SNAP_H
#define REFDATA_SNAP_H

#include "core/hierarchic_object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lirvo {

/// A packed SNAP id: level-1 id << 16 + level-2 id << 8 + level-3 id.
constexpr std::int32_t SnapFullId(int level1, int level2, int level3) {
  return level1 << 16 | level2 << 8 | level3;
}

/// A node of the SNAP tree: root (level 0), sector, sub-sector or activity.
class TQ6Snap : public TQ6HierachicObject {
  LIRVO_CLASS_NAME(TQ6Snap)
  LIRVO_CLASS_TAG(kTagTQ6Snap)

 public:
  TQ6Snap();
  ~TQ6Snap() override;

  /// The node's number within its parent.
  std::uint8_t Id() const { return FId; }
  /// 0 root, 1..3.
  std::uint8_t Level() const { return FLevel; }
  /// 0 for the root; else the parent's FullId plus the id shifted by level.
  /// EQ6InternalError "TQ6Snap.GetFullId" for a level above 3.
  std::int32_t FullId() const;
  /// The root: its stored name; other nodes: the id path ("1.2.3"), a blank
  /// and the stored name.
  std::string GetName() const override;

  /// "SNAP Codes" in the user's language.
  std::string Bezeichnung() const override;
  /// "SNAPCODES".
  std::string DefTableName() const override;
  /// The program-wide SNAP tree (SnapTree()). Borrowed.
  TQ6HierachicObject* GetRoot() const override;
  /// Adds the filler entry (fc_All, fc_None; not indented), then every node of
  /// this node's tree below the root, depth first, each as GetName; all
  /// levels, whatever `childLevel` says.
  void FillComboBox(TComboItems& items, TFillCombo filler, int identLevel, int childLevel) const override;

  /// A new node one level below with `id` as its number, named from the name
  /// library. EQ6InternalError "TQ6Snap.CreateChildWithId" below level 3.
  /// Borrowed from the tree.
  TQ6Snap& CreateChildWithId(std::uint8_t id);

 protected:
  /// Every node but the root takes the library's name of its full id.
  void ReloadNode() override;

 private:
  std::uint8_t FId = 0;
  std::uint8_t FLevel = 0;
};

/// The node of a full id in the program-wide tree: the sector of bits 16-23
/// (nullptr when they are 0 or the sector is missing), its sub-sector of bits
/// 8-15 when set, and that one's activity of bits 0-7 when set; nullptr when
/// a step is missing. Borrowed.
TQ6Snap* FindSnapByFullId(std::int32_t fullId);
/// The index of the first entry from index 1 on whose node has `fullId`; -1
/// when none matches (the selection stays).
int SelectSnapInCombo(const TComboItems& items, std::int32_t fullId);

/// Registers TQ6Snap in the object class registry.
void RegisterSnapClasses();

/// A new SNAP tree: the root ("Snap Codes", domestic "SNAP Codes") and every
/// sector with its sub-sectors and activities in ascending order, named from
/// the name library. Needs TQ6Snap registered. The caller owns it.
[[nodiscard]] std::unique_ptr<TQ6Snap> BuildSnapTree();

/// The program-wide SNAP tree (the current context's); built on first use.
/// Borrowed until freed.
TQ6Snap& SnapTree();
/// True while the current context's SNAP tree is built.
bool HasSnapTree();
/// Frees the program-wide tree (the next use builds it again).
void FreeSnapTree();

}  // namespace lirvo

#endif
