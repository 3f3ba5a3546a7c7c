/// The node class of the program's fixed reference trees (locations, NACE and
/// SNAP codes): a simple object that also knows its parent, its first child and
/// its next sibling, with the tree operations the three trees share.
#ifndef CORE_HIERARCHIC_OBJECT_H
#define CORE_HIERARCHIC_OBJECT_H

#include "core/simple_object.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lirvo {

class TQ6BinaryReader;
class TQ6BinaryWriter;
class TQ6HierachicObject;

/// The extra first entry of a choice list filled from a tree.
enum class TFillCombo { fc_Nothing, fc_Blank, fc_All, fc_None };

/// One entry of a choice list: its text and the node it stands for (nullptr
/// for the filler entry). The node is borrowed from its tree.
struct TComboItem {
  std::string Text;
  TQ6HierachicObject* Object = nullptr;
};
using TComboItems = std::vector<TComboItem>;

/// The filler entry's text: "Alle" for fc_All, "Keine" for fc_None, both in
/// the user's language; empty for the others (which add no entry).
std::string FillComboText(TFillCombo filler);

/// A node of a reference tree.
///
/// Ownership: a node owns its first child and its next sibling, so the root
/// owns its whole tree; the parent link is a plain back reference. The child
/// chain of a node starts at Child() and follows RightSib(); every node of it
/// has the same Parent().
///
/// Trees of any depth and any chain length are handled without recursion:
/// walks, searches, reading, writing and destruction use explicit work lists.
class TQ6HierachicObject : public TLirvoSimpleObject {
  LIRVO_CLASS_NAME(TQ6HierachicObject)

 public:
  /// Destroys the node's subtree and every sibling after it.
  ~TQ6HierachicObject() override;

  // ---- Links ---------------------------------------------------------------

  /// The first child; nullptr for a leaf. Borrowed.
  TQ6HierachicObject* Child() const { return FChild.get(); }
  /// The parent; nullptr for the root (and for every node of a tree read from
  /// a file until FixUp ran on its root). Borrowed.
  TQ6HierachicObject* Parent() const { return FParent; }
  /// The next sibling; nullptr for the last node of a chain. Borrowed.
  TQ6HierachicObject* RightSib() const { return FRightSib.get(); }
  /// The node before this one in its parent's child chain; nullptr for the
  /// first child and for a node without parent. Borrowed.
  TQ6HierachicObject* LeftSib() const;
  /// The first child of the class's root; nullptr when the class has no tree
  /// or the tree is empty. Borrowed.
  TQ6HierachicObject* First() const;

  /// Kept for the tree's owner; the node itself never reads it.
  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }

  /// The number of nodes in this node's subtree and in those of all following
  /// siblings, this node included (1 for a leaf without right siblings).
  int Count() const;

  // ---- Class-level answers -------------------------------------------------

  /// The database table of the tree.
  virtual std::string DefTableName() const = 0;
  /// The display name of the tree kind.
  virtual std::string Bezeichnung() const = 0;
  /// The root of the class's program-wide tree; nullptr while there is none. Borrowed.
  virtual TQ6HierachicObject* GetRoot() const = 0;
  /// May the user insert children below this node; false here.
  virtual bool GetCanInsert() const;
  /// May the user rename this node; false here.
  virtual bool GetCanRename() const;
  /// Is the node read-only for the user; true here.
  virtual bool GetIsReadOnly() const;
  /// Asked of a node of a child chain when a new node joins that chain: is the
  /// chain kept in name order; false here.
  virtual bool Sorted() const;

  bool CanInsert() const { return GetCanInsert(); }
  bool CanRename() const { return GetCanRename(); }
  bool IsReadOnly() const { return GetIsReadOnly(); }

  // ---- Building and removing -----------------------------------------------

  /// The inherited initialisation, then no parent, no child, no sibling (a
  /// subtree still attached is destroyed).
  void InitValues() override;
  /// A new node of the class registered under this node's tag, initialised,
  /// named (`engName` empty: the domestic name) and inserted below this node
  /// with InsertChild. nullptr when the tag is not registered or its class is
  /// no tree node. Borrowed from the tree.
  TQ6HierachicObject* CreateChild(const std::string& domName, const std::string& engName);
  /// Makes `node` (not null, detached) a child of this node: the first child
  /// when there is none, otherwise it joins the child chain by the chain's rule
  /// (Insert). Returns the node, borrowed from the tree.
  TQ6HierachicObject& InsertChild(std::unique_ptr<TQ6HierachicObject> node);
  /// Makes `node` (detached) join the child chain this node belongs to. In a
  /// chain that is not sorted it is appended; in a sorted one it goes after
  /// every node whose name sorts before it, and a node whose name equals a
  /// node of the chain becomes that node's child. nullptr is ignored (and
  /// answered). EQ6InternalError "TQ6HierachicObject.Insert" when this node
  /// has no parent (a root has no chain to join). Borrowed from the tree.
  TQ6HierachicObject* Insert(std::unique_ptr<TQ6HierachicObject> node);
  /// Takes this node with its subtree out of its parent's child chain and
  /// hands it to the caller; it then has no parent and no right sibling.
  /// EQ6InternalError "TQ6HierachicObject.Extract" for a node without parent.
  [[nodiscard]] std::unique_ptr<TQ6HierachicObject> Extract();
  /// Removes this node from the tree and destroys it. Its children stay in the
  /// tree: each joins the former parent's child chain by that chain's rule
  /// (InsertChild), so nothing that refers to them dangles. The node is gone
  /// afterwards; the caller must not use it again. EQ6InternalError
  /// "TQ6HierachicObject.Delete" for a node without parent.
  void Delete();

  // ---- Navigation and search -------------------------------------------------

  /// True when `node` is nullptr, this node or one of its ancestors.
  bool IsA(const TQ6HierachicObject* node) const;
  /// The node with `guid` in this node's subtree and the following siblings'
  /// subtrees (on a root: the whole tree), depth first; nullptr for the null
  /// GUID and when there is none. Borrowed.
  TQ6HierachicObject* GetLirvoObject(const TGUID& guid) const;

  /// Calls `visit(node)` for this node, its subtree, then every following
  /// sibling with its subtree, depth first (a node before its children, its
  /// children before its right sibling). The walk must not change the links.
  template <typename TVisit>
  void ForEach(TVisit&& visit) const {
    std::vector<TQ6HierachicObject*> pending{const_cast<TQ6HierachicObject*>(this)};
    while (!pending.empty()) {
      TQ6HierachicObject* node = pending.back();
      pending.pop_back();
      if (node->FRightSib) pending.push_back(node->FRightSib.get());
      if (node->FChild) pending.push_back(node->FChild.get());
      visit(*node);
    }
  }
  /// ForEach over the nodes below this one (its subtree without itself).
  template <typename TVisit>
  void ForEachBelow(TVisit&& visit) const {
    if (FChild) FChild->ForEach(std::forward<TVisit>(visit));
  }

  // ---- Choice lists ----------------------------------------------------------

  /// Adds the filler entry (fc_All, fc_None) indented by `identLevel` × 2
  /// blanks; then, unless this node has no parent (a root is never listed),
  /// the node's name with the same indentation; then its children one level
  /// deeper while `childLevel` is above 0 (with one level less); then the
  /// following siblings as this node.
  virtual void FillComboBox(TComboItems& items, TFillCombo filler, int identLevel, int childLevel) const;
  /// FillComboBox without a depth limit.
  void FillSimpleComboBox(TComboItems& items, TFillCombo filler, int level) const;
  /// The index of the first entry whose text, trimmed, equals this node's name
  /// or whose node is this one; -1 when none matches (the selection stays).
  int SetupComboBox(const TComboItems& items) const;

  // ---- Names, replacing ------------------------------------------------------

  /// Refreshes the names of this node, its subtree and the following siblings
  /// (ReloadNode on each; nothing in the base).
  void Reload();
  /// Replaces every reference to this node in the project's process
  /// collection by `newNode` and tells the user how many ("Es wurden %d
  /// Objekte ersetzt", or "Es wurden keine Objekte ersetzt"). Answers the count;
  /// 0 while no process collection is loaded.
  int ReplaceWith(TQ6HierachicObject& newNode);

  // ---- Persistence -------------------------------------------------------------

  /// Repairs the tree below and after this node: the parent links of every
  /// child and sibling, and each node's own repair (FixUpNode; a root, having
  /// no parent, answers true without repair). Answers this node's own result.
  bool FixUp() override;
  /// The node's record, then its first child and its next sibling as embedded
  /// objects (Int16 class tag and record, or Int16 0): one nested record in
  /// depth-first order. EQ6InternalError "unknown object class" for a node
  /// whose class has no tag.
  void Store(TQ6BinaryWriter& writer) const override;
  /// Reads what Store writes. Parent links stay unset (run FixUp on the root).
  /// An unknown tag, a class that is no tree node or data cut short raise
  /// EQ6Error naming the file and the value.
  void Load(TQ6BinaryReader& reader) override;
  /// Writes the tree below this node to the HTML file `file` (replaced
  /// atomically): title and level-1 heading Bezeichnung, then one
  /// preformatted block with every node below this one, depth first, its name
  /// indented by two blanks per level and followed by two line breaks.
  void WriteToHtml(const std::filesystem::path& file) const;
  /// <a href="KEY"><img border="0" src="KEY" width="24" height="24"></a> with
  /// KEY = the own collection's extension without its point, ":" and the GUID.
  std::string GetImageTag() const override;

 protected:
  TQ6HierachicObject() = default;

  /// One node's own repair; the base: the root object's repair (a null GUID
  /// gets a new one), skipped for a node without parent.
  virtual bool FixUpNode();
  /// Refreshes this node's names; nothing in the base.
  virtual void ReloadNode();
  /// Writes this node's own record (without children and siblings); the base
  /// writes the simple record.
  virtual void StoreNode(TQ6BinaryWriter& writer) const;
  /// Reads this node's own record; the base reads the simple record.
  virtual void LoadNode(TQ6BinaryReader& reader);

 private:
  /// Links `node` into the child chain of `parent` (not null) after the node
  /// `after` (nullptr: as first child).
  static TQ6HierachicObject& LinkAfter(TQ6HierachicObject& parent, TQ6HierachicObject* after,
                                       std::unique_ptr<TQ6HierachicObject> node);
  /// Insert into `parent`'s child chain, starting the comparison at `start`.
  static TQ6HierachicObject* InsertIntoChain(TQ6HierachicObject& parent, TQ6HierachicObject* start,
                                             std::unique_ptr<TQ6HierachicObject> node);
  /// The owning slot that holds this node (parent's FChild or left sibling's FRightSib).
  std::unique_ptr<TQ6HierachicObject>& OwningSlot(const char* routine);
  /// The choice-list walk from this node; `listStart` lists this node itself.
  void FillItems(TComboItems& items, TFillCombo filler, int identLevel, int childLevel, bool limitDepth,
                 bool listStart) const;

  bool FModified = false;
  std::unique_ptr<TQ6HierachicObject> FChild;
  TQ6HierachicObject* FParent = nullptr;
  std::unique_ptr<TQ6HierachicObject> FRightSib;
};

/// One entry of a tree table written as text: a node number and the numbers
/// of its children. Id -1 stands for children that hang directly from the
/// node one level up ("(1-2)").
struct TTreeTableEntry {
  int Id = -1;
  std::vector<int> Children;
};

/// Parses a tree table row such as "1 (1-3); 2; 3 (1-2, 5-7)" or "(1-2)":
/// entries separated by ";", each a number with an optional bracket of numbers
/// and ranges. EQ6InternalError "ParseTreeTable" naming the text when it does
/// not follow that form (the tables are the program's own).
std::vector<TTreeTableEntry> ParseTreeTable(std::string_view text);

/// The packed id of a node of a three-level code tree (NACE, SNAP): the packed
/// id of its parent plus the node's number shifted by its level (1: << 16,
/// 2: << 8, 3: as it is). EQ6InternalError `routine` for any other level.
std::int32_t PackedTreeId(std::int32_t parentId, int level, std::uint8_t id, const char* routine);

}  // namespace lirvo

#endif
