/*
 * Builds the tree of SNAP codes (sector, sub-sector, activity) from a compact table and finds its
 * nodes by a code that packs one byte per level into an integer. SnapTree builds the tree on first
 * request and keeps it in the current context until FreeSnapTree drops it, which invalidates node
 * pointers still held, for example in combo box items. Nodes are added through CreateChildWithId,
 * which sets the level and number that FullId and GetName rely on. RegisterSnapClasses has to run
 * before the first build.
 */
#include "refdata/snap.h"

#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/translate.h"
#include "refdata/name_library.h"

#include <utility>
#include <vector>

namespace lirvo {

namespace {

/// One sector: its sub-sectors with their activities ("1 (1-5); 2"); empty
/// for a sector without sub-sectors.
struct TSnapSectorRow {
  std::uint8_t Sector;
  const char* SubSectors;
};

// Numbers may have gaps: in sector 3, "2 (3-5)" gives sub-sector 2 the activities 3, 4 and 5. An
// entry without brackets, such as "7", has no activities.
constexpr TSnapSectorRow kSnapSectors[] = {
    {0, ""},
    {1, "1 (1-5); 2 (1-5); 3 (1-6); 4 (1-7); 5 (1-6)"},
    {2, "1 (1-6); 2 (1-5); 3 (1-5)"},
    {3, "1 (1-6); 2 (3-5); 3 (1-26)"},
    {4, "1 (1-5); 2 (1-10); 3 (1-9); 4 (1-16); 5 (1-23, 25-27); 6 (1-8, 10-19); 7; 8 (1-6)"},
    {5, "1 (1-3); 2 (1-2); 3 (1-3); 4 (1-2); 5 (1-3); 6 (1, 3); 7"},
    {6, "1 (1-9); 2 (1-4); 3 (1-14); 4 (1-9, 11-12); 5 (1-8)"},
    {7, "1 (1-3); 2 (1-3); 3 (1-3); 4; 5 (1-3); 6; 7"},
    {8, "1; 2 (1-3); 3 (1-4); 4 (2-4); 5 (1-4); 6; 7; 8; 9; 10"},
    {9, "2 (1-8); 4 (1-3); 7; 9 (1-2); 10 (1-3, 5-8)"},
    {10, "1 (1-6); 2 (1-6); 3 (1-5); 4 (1-15); 5 (1-15); 6 (1-4); 7 (1-3); 8; 9 (1-4); 11 (1-9); 12 (1-3); "
         "13 (1-10); 14 (1-5); 15 (1-5); 16 (1-5); 17 (1-5); 18 (1-5); 19 (1-5)"},
    {11, "1 (4-11, 15-17); 2 (4-12, 15-16); 3 (1-2); 4 (1-5); 5 (1-6); 6 (1-7); 7 (1-3); 8; 9; 10; "
         "11 (4-11, 15-17); 12 (4-12, 15-16); 21 (1-5); 22 (1-5); 23 (1-5); 24; 25"},
};

/// The context's SNAP tree, built on first use.
struct TSnapTreePart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Refdata;
  std::unique_ptr<TQ6Snap> Tree;
};

std::unique_ptr<TQ6Snap>& ProgramSnapTree() { return Q6().Part<TSnapTreePart>().Tree; }

/// The child of `parent` with `id`; nullptr when there is none.
TQ6Snap* ChildWithId(const TQ6Snap* parent, int id) {
  if (!parent) return nullptr;
  for (TQ6HierachicObject* node = parent->Child(); node; node = node->RightSib()) {
    // The unchecked cast relies on CreateChildWithId, which accepts only TQ6Snap nodes as
    // children.
    auto* snap = static_cast<TQ6Snap*>(node);
    if (snap->Id() == id) return snap;
  }
  return nullptr;
}

}  // namespace

TQ6Snap::TQ6Snap() = default;
TQ6Snap::~TQ6Snap() = default;

// Packs the numbers from the sector down by asking the parent first. Sector 4, sub-sector 6,
// activity 10 gives 4 * 65536 + 6 * 256 + 10 = 263690.
std::int32_t TQ6Snap::FullId() const {
  if (FLevel == 0) return 0;
  const auto* parent = dynamic_cast<const TQ6Snap*>(Parent());
  return PackedTreeId(parent ? parent->FullId() : 0, FLevel, FId, "TQ6Snap.GetFullId");
}

std::string TQ6Snap::GetName() const {
  const std::string stored = TQ6HierachicObject::GetName();
  if (FLevel == 0) return stored;
  std::string path;
  // Climbs to the root and puts each number in front: "10", then "6.10", then "4.6.10". The root
  // has level 0 and adds nothing.
  for (const TQ6Snap* node = this; node && node->FLevel > 0; node = dynamic_cast<const TQ6Snap*>(node->Parent()))
    path = path.empty() ? std::to_string(node->FId) : std::to_string(node->FId) + "." + path;
  return path + " " + stored;
}

std::string TQ6Snap::Bezeichnung() const { return Tr("SNAP Codes"); }

std::string TQ6Snap::DefTableName() const { return "SNAPCODES"; }

TQ6HierachicObject* TQ6Snap::GetRoot() const { return &SnapTree(); }

void TQ6Snap::FillComboBox(TComboItems& items, TFillCombo filler, int /*identLevel*/, int /*childLevel*/) const {
  if (filler == TFillCombo::fc_All || filler == TFillCombo::fc_None) items.push_back({FillComboText(filler), nullptr});
  // Starts from the top of the tree, so the list is the same whichever node is asked.
  const TQ6HierachicObject* root = this;
  while (root->Parent()) root = root->Parent();
  root->ForEachBelow([&items](TQ6HierachicObject& node) { items.push_back({node.GetName(), &node}); });
}

TQ6Snap& TQ6Snap::CreateChildWithId(std::uint8_t id) {
  // The name is looked up by packed code before the node exists, so the code is computed from this
  // node and the new level.
  const std::string name = SnapName(PackedTreeId(FullId(), FLevel + 1, id, "TQ6Snap.CreateChildWithId"));
  auto* node = dynamic_cast<TQ6Snap*>(CreateChild(name, name));
  if (!node) throw EQ6InternalError("TQ6Snap.CreateChildWithId: class not registered");
  node->FLevel = static_cast<std::uint8_t>(FLevel + 1);
  node->FId = id;
  return *node;
}

void TQ6Snap::ReloadNode() {
  // The root has no code of its own; BuildSnapTree gives it its names.
  if (FLevel == 0) return;
  const std::string name = SnapName(FullId());
  SetDomName(name);
  SetEngName(name);
}

TQ6Snap* FindSnapByFullId(std::int32_t fullId) {
  const int sectorId = (fullId >> 16) & 0xFF;
  const int subId = (fullId >> 8) & 0xFF;
  const int activityId = fullId & 0xFF;
  if (sectorId == 0) return nullptr;
  TQ6Snap* node = ChildWithId(&SnapTree(), sectorId);
  // A zero byte ends the search at the level above, so sector 4 with sub-sector 0 returns the
  // sector node even if an activity is given. A number not in the tree gives nullptr.
  if (subId == 0 || !node) return node;
  node = ChildWithId(node, subId);
  if (activityId == 0 || !node) return node;
  return ChildWithId(node, activityId);
}

int SelectSnapInCombo(const TComboItems& items, std::int32_t fullId) {
  // Entry 0 is passed over; FillComboBox puts the "all" or "none" entry there when asked for one.
  for (std::size_t i = 1; i < items.size(); ++i) {
    const auto* node = dynamic_cast<const TQ6Snap*>(items[i].Object);
    if (node && node->FullId() == fullId) return static_cast<int>(i);
  }
  return -1;
}

void RegisterSnapClasses() { RegisterObjectClass<TQ6Snap>(); }

std::unique_ptr<TQ6Snap> BuildSnapTree() {
  auto root = std::make_unique<TQ6Snap>();
  root->InitValues();
  root->SetEngName("Snap Codes");
  root->SetDomName(Tr("SNAP Codes"));
  for (const TSnapSectorRow& row : kSnapSectors) {
    TQ6Snap& sector = root->CreateChildWithId(row.Sector);
    for (const TTreeTableEntry& entry : ParseTreeTable(row.SubSectors)) {
      // Without this check the cast would turn -1 into 255.
      if (entry.Id < 0) throw EQ6InternalError("BuildSnapTree");
      TQ6Snap& sub = sector.CreateChildWithId(static_cast<std::uint8_t>(entry.Id));
      for (int activity : entry.Children) sub.CreateChildWithId(static_cast<std::uint8_t>(activity));
    }
  }
  return root;
}

TQ6Snap& SnapTree() {
  std::unique_ptr<TQ6Snap>& tree = ProgramSnapTree();
  // The tree is stored only once complete, so code run during the build must not call SnapTree or
  // GetRoot: it would start another build.
  if (!tree) tree = BuildSnapTree();
  return *tree;
}

bool HasSnapTree() {
  // Looks the part up without calling SnapTree, so the question itself does not build the tree.
  const TSnapTreePart* part = Q6().FindPart<TSnapTreePart>();
  return part && part->Tree;
}

void FreeSnapTree() { ProgramSnapTree().reset(); }

}  // namespace lirvo
