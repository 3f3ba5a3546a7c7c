/*
 * Keeps objects in a tree in which a node owns its first child and its right sibling and points
 * back at its parent without owning it. InsertChild and Insert both end in LinkAfter, which sets
 * these links; Extract takes a node out with its subtree, while Delete leaves the children to the
 * parent. Store writes a tree depth first and Load reads it back in the same order; FixUp has to
 * follow, as Load sets no parent links. Destruction, search, listing, Store and Load keep a list
 * of pending nodes instead of recursing, so that long chains and deep trees do not use up the call
 * stack.
 */
#include "core/hierarchic_object.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/owning_cast.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/utilities.h"

#include <string_view>

namespace lirvo {

namespace {

/// A new node of the class registered under `tag`; nullptr when the tag is
/// not registered or its class is no tree node.
[[nodiscard]] std::unique_ptr<TQ6HierachicObject> CreateNode(std::int16_t tag) {
  return OwningCastOrNull<TQ6HierachicObject>(ObjectClasses().Create(tag));
}

}  // namespace

std::string FillComboText(TFillCombo filler) {
  switch (filler) {
    case TFillCombo::fc_All:
      return Tr("Alle");
    case TFillCombo::fc_None:
      return Tr("Keine");
    // Both give an empty text, and FillItems adds no leading entry for them.
    case TFillCombo::fc_Nothing:
    case TFillCombo::fc_Blank:
      break;
  }
  return {};
}

// Adds `id` into the byte that belongs to `level`: parent 0x01020000 with level 2 and id 3 gives
// 0x01020300. As it is a sum, that byte must still be 0 in `parentId`, or the carry would change
// the parent's part. A level outside 1 to 3 raises an error that names `routine`.
std::int32_t PackedTreeId(std::int32_t parentId, int level, std::uint8_t id, const char* routine) {
  switch (level) {
    case 1:
      return parentId + (id << 16);
    case 2:
      return parentId + (id << 8);
    case 3:
      return parentId + id;
    default:
      throw EQ6InternalError(routine);
  }
}

// Reads entries parted by ';', each a number, a bracketed list of numbers and ranges, or both.
// "5(1-3,7);(2)" gives an entry with Id 5 and the children 1, 2, 3 and 7, then one with the child
// 2 whose Id keeps its default. An empty or blank text gives no entries; anything malformed raises
// an error that quotes the whole text.
std::vector<TTreeTableEntry> ParseTreeTable(std::string_view text) {
  std::vector<TTreeTableEntry> entries;
  std::size_t pos = 0;
  const auto fail = [text]() { return EQ6InternalError("ParseTreeTable: '" + std::string(text) + "'"); };
  const auto skipBlanks = [&]() {
    while (pos < text.size() && text[pos] == ' ') ++pos;
  };
  const auto number = [&]() {
    skipBlanks();
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') throw fail();
    int value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      value = value * 10 + (text[pos++] - '0');
      // Tested after each digit, so that a long run of digits stops here before `value` can
      // overflow.
      if (value > 255) throw fail();
    }
    return value;
  };
  skipBlanks();
  while (pos < text.size()) {
    TTreeTableEntry entry;
    if (text[pos] != '(') entry.Id = number();
    skipBlanks();
    if (pos < text.size() && text[pos] == '(') {
      ++pos;
      for (;;) {
        const int first = number();
        int last = first;
        skipBlanks();
        if (pos < text.size() && text[pos] == '-') {
          ++pos;
          last = number();
          skipBlanks();
        }
        if (last < first) throw fail();
        for (int id = first; id <= last; ++id) entry.Children.push_back(id);
        if (pos < text.size() && text[pos] == ',') {
          ++pos;
          continue;
        }
        if (pos < text.size() && text[pos] == ')') {
          ++pos;
          break;
        }
        throw fail();
      }
    }
    if (entry.Id < 0 && entry.Children.empty()) throw fail();
    entries.push_back(std::move(entry));
    skipBlanks();
    if (pos < text.size()) {
      if (text[pos] != ';') throw fail();
      ++pos;
      skipBlanks();
      // A ';' must be followed by another entry: "1;" is refused.
      if (pos >= text.size()) throw fail();
    }
  }
  return entries;
}

TQ6HierachicObject::~TQ6HierachicObject() {
  // Long sibling chains and deep trees are taken apart node by node, so that
  // destruction never recurses.
  std::vector<std::unique_ptr<TQ6HierachicObject>> pending;
  if (FChild) pending.push_back(std::move(FChild));
  if (FRightSib) pending.push_back(std::move(FRightSib));
  while (!pending.empty()) {
    std::unique_ptr<TQ6HierachicObject> node = std::move(pending.back());
    pending.pop_back();
    // Both links leave the node before it dies at the end of this turn, so its own destructor
    // finds nothing to take apart.
    if (node->FChild) pending.push_back(std::move(node->FChild));
    if (node->FRightSib) pending.push_back(std::move(node->FRightSib));
  }
}

// ---- Links ---------------------------------------------------------------------

TQ6HierachicObject* TQ6HierachicObject::LeftSib() const {
  // Siblings link only to the right, so the left one is found by walking from the parent's first
  // child, at a cost that grows with the position. Null means a first child or a node without a
  // parent. For a node that is missing from its parent's chain the walk ends at the last child,
  // which is why OwningSlot checks its result.
  if (!FParent) return nullptr;
  TQ6HierachicObject* left = nullptr;
  for (TQ6HierachicObject* node = FParent->Child(); node && node != this; node = node->RightSib()) left = node;
  return left;
}

TQ6HierachicObject* TQ6HierachicObject::First() const {
  const TQ6HierachicObject* root = GetRoot();
  return root ? root->Child() : nullptr;
}

int TQ6HierachicObject::Count() const {
  int count = 0;
  ForEach([&count](const TQ6HierachicObject&) { ++count; });
  return count;
}

// ---- Class-level answers ---------------------------------------------------------

bool TQ6HierachicObject::GetCanInsert() const { return false; }
bool TQ6HierachicObject::GetCanRename() const { return false; }
bool TQ6HierachicObject::GetIsReadOnly() const { return true; }
// While this is false, InsertIntoChain appends at the end of the chain; true makes it place new
// nodes by name.
bool TQ6HierachicObject::Sorted() const { return false; }

// ---- Building and removing ---------------------------------------------------------

void TQ6HierachicObject::InitValues() {
  // Destroys everything below and to the right of the node. FParent is cleared without taking the
  // node out of its parent's chain, so this is for a node that is in no tree.
  TLirvoSimpleObject::InitValues();
  FParent = nullptr;
  FChild.reset();
  FRightSib.reset();
}

// The child gets this node's own class; null comes back when that class is not registered as a
// tree node. The names must be set before InsertChild, which may sort by them. The tree owns the
// returned node, which can lie deeper than a direct child when a sorted chain already has its
// name.
TQ6HierachicObject* TQ6HierachicObject::CreateChild(const std::string& domName, const std::string& engName) {
  std::unique_ptr<TQ6HierachicObject> node = CreateNode(RegID());
  if (!node) return nullptr;
  node->InitValues();
  node->SetDomName(domName);
  node->SetEngName(engName.empty() ? domName : engName);
  return &InsertChild(std::move(node));
}

// Puts `node` behind `after`, or first under `parent` when `after` is null. The rest of the chain
// has to move into the node before the slot takes the node; the other way round the slot would
// destroy that rest. A right sibling the node brings along is destroyed, its children stay.
TQ6HierachicObject& TQ6HierachicObject::LinkAfter(TQ6HierachicObject& parent, TQ6HierachicObject* after,
                                                  std::unique_ptr<TQ6HierachicObject> node) {
  std::unique_ptr<TQ6HierachicObject>& slot = after ? after->FRightSib : parent.FChild;
  node->FParent = &parent;
  node->FRightSib = std::move(slot);
  slot = std::move(node);
  return *slot;
}

TQ6HierachicObject& TQ6HierachicObject::InsertChild(std::unique_ptr<TQ6HierachicObject> node) {
  if (!node) throw EQ6InternalError("TQ6HierachicObject.InsertChild");
  // InsertIntoChain needs a first node to ask for Sorted and to compare with, so an empty chain is
  // handled here.
  if (!FChild) return LinkAfter(*this, nullptr, std::move(node));
  return *InsertIntoChain(*this, FChild.get(), std::move(node));
}

// Adds `node` among this node's siblings, searching from this node to the right. In a sorted chain
// B, D, F a call on F with A puts A between D and F, so start at the first sibling to keep the
// whole chain in order. A null `node` is passed over, but a node without a parent cannot have
// siblings and raises.
TQ6HierachicObject* TQ6HierachicObject::Insert(std::unique_ptr<TQ6HierachicObject> node) {
  if (!node) return nullptr;
  if (!FParent) throw EQ6InternalError("TQ6HierachicObject.Insert");
  return InsertIntoChain(*FParent, this, std::move(node));
}

TQ6HierachicObject* TQ6HierachicObject::InsertIntoChain(TQ6HierachicObject& parent, TQ6HierachicObject* start,
                                                        std::unique_ptr<TQ6HierachicObject> node) {
  // The node before `start`, so that a new node can be linked in before it.
  TQ6HierachicObject* left = nullptr;
  for (TQ6HierachicObject* n = parent.Child(); n && n != start; n = n->RightSib()) left = n;

  // In a sorted chain B, D a new C passes B, which becomes `left`, meets the greater D and is
  // linked behind B. If `left` is still null, the node becomes the parent's first child. A node of
  // an equal name goes below its namesake, where the search begins again one level down.
  for (TQ6HierachicObject* current = start;; current = current->RightSib()) {
    if (!current->Sorted()) {
      TQ6HierachicObject* last = current;
      while (last->RightSib()) last = last->RightSib();
      return &LinkAfter(parent, last, std::move(node));
    }
    const int order = CompareObjectNames(*current, *node);
    if (order == 0) return &current->InsertChild(std::move(node));
    if (order > 0) return &LinkAfter(parent, left, std::move(node));
    if (!current->RightSib()) return &LinkAfter(parent, current, std::move(node));
    left = current;
  }
}

// Finds the one pointer that owns this node: the left sibling's FRightSib, or the parent's FChild
// for a first child. The reference is good only until that chain changes.
std::unique_ptr<TQ6HierachicObject>& TQ6HierachicObject::OwningSlot(const char* routine) {
  if (!FParent) throw EQ6InternalError(routine);
  TQ6HierachicObject* left = LeftSib();
  std::unique_ptr<TQ6HierachicObject>& slot = left ? left->FRightSib : FParent->FChild;
  if (slot.get() != this) throw EQ6InternalError(routine);  // not in its parent's chain
  return slot;
}

std::unique_ptr<TQ6HierachicObject> TQ6HierachicObject::Extract() {
  std::unique_ptr<TQ6HierachicObject>& slot = OwningSlot("TQ6HierachicObject.Extract");
  // Ownership must leave the slot first: assigning FRightSib to a slot that still held this node
  // would destroy it. The children stay with the node, and a caller that drops the result destroys
  // them with it.
  std::unique_ptr<TQ6HierachicObject> self = std::move(slot);
  slot = std::move(FRightSib);
  FParent = nullptr;
  return self;
}

// The object is gone when this returns, so no caller may touch it again. The children do not fill
// the gap it leaves: InsertChild sorts them in by name or appends them at the end of the parent's
// chain.
void TQ6HierachicObject::Delete() {
  if (!FParent) throw EQ6InternalError("TQ6HierachicObject.Delete");
  TQ6HierachicObject* parent = FParent;
  // Detach completely before anything is destroyed: the chain closes over the
  // gap, then the children leave the node one by one for the parent's chain.
  std::unique_ptr<TQ6HierachicObject> self = Extract();
  std::unique_ptr<TQ6HierachicObject> child = std::move(FChild);
  while (child) {
    // Taken out before the insertion, because LinkAfter overwrites the child's FRightSib and would
    // destroy the children still waiting.
    std::unique_ptr<TQ6HierachicObject> next = std::move(child->FRightSib);
    child->FParent = nullptr;
    parent->InsertChild(std::move(child));
    child = std::move(next);
  }
  self.reset();  // destroys this node, which holds nothing any more
}

// ---- Navigation and search ---------------------------------------------------------

bool TQ6HierachicObject::IsA(const TQ6HierachicObject* node) const {
  // Null counts as an ancestor of every node, and a node counts as its own.
  if (!node) return true;
  for (const TQ6HierachicObject* n = this; n; n = n->FParent)
    if (n == node) return true;
  return false;
}

// Looks at this node, its right siblings and all that lies below them, but not at left siblings or
// parents; start at the root to cover a tree. A node's child is pushed last and so comes before
// its sibling, and of several nodes with one GUID the first in that order is found. The null GUID
// is never found, even where a root carries it.
TQ6HierachicObject* TQ6HierachicObject::GetLirvoObject(const TGUID& guid) const {
  if (guid.IsNull()) return nullptr;
  TQ6HierachicObject* found = nullptr;
  std::vector<TQ6HierachicObject*> pending{const_cast<TQ6HierachicObject*>(this)};
  while (!pending.empty() && !found) {
    TQ6HierachicObject* node = pending.back();
    pending.pop_back();
    if (node->GetGUID() == guid) found = node;
    if (node->FRightSib) pending.push_back(node->FRightSib.get());
    if (node->FChild) pending.push_back(node->FChild.get());
  }
  return found;
}

// ---- Choice lists ------------------------------------------------------------

void TQ6HierachicObject::FillItems(TComboItems& items, TFillCombo filler, int identLevel, int childLevel,
                                   bool limitDepth, bool listStart) const {
  // The leading entry has no object. Two blanks stand for each level, and `identLevel` must not be
  // negative, as it is cast to an unsigned length.
  if (filler == TFillCombo::fc_All || filler == TFillCombo::fc_None)
    items.push_back({std::string(static_cast<std::size_t>(identLevel) * 2, ' ') + FillComboText(filler), nullptr});
  struct TStep {
    const TQ6HierachicObject* Node;
    int Indent;
    int Depth;
  };
  // The list covers this node's right siblings too, at the same indent. `Depth` is how many levels
  // may still follow: with `childLevel` 1 the children are listed at depth 0 and their own
  // children are left out.
  std::vector<TStep> pending{{this, identLevel, childLevel}};
  while (!pending.empty()) {
    const TStep step = pending.back();
    pending.pop_back();
    const TQ6HierachicObject& node = *step.Node;
    // The sibling goes in before the child, so that the child's whole subtree is listed first, in
    // the order a tree is read.
    if (node.FRightSib) pending.push_back({node.FRightSib.get(), step.Indent, step.Depth});
    if (node.FChild && (!limitDepth || step.Depth > 0))
      pending.push_back({node.FChild.get(), step.Indent + 1, step.Depth - 1});
    // A start node that is not listed still counts for the indent: its children stand one level
    // further in.
    if (listStart || &node != this)
      items.push_back({std::string(static_cast<std::size_t>(step.Indent) * 2, ' ') + node.GetName(),
                       const_cast<TQ6HierachicObject*>(&node)});
  }
}

void TQ6HierachicObject::FillComboBox(TComboItems& items, TFillCombo filler, int identLevel, int childLevel) const {
  // A root is never listed.
  FillItems(items, filler, identLevel, childLevel, true, FParent != nullptr);
}

// Lists all levels; the 0 for the depth has no effect, since the limit is off.
void TQ6HierachicObject::FillSimpleComboBox(TComboItems& items, TFillCombo filler, int level) const {
  FillItems(items, filler, level, 0, false, FParent != nullptr);
}

// Index of the first entry that holds this node or bears its name, -1 for none. The blanks
// FillItems indents with are trimmed before names are compared. An earlier entry of the same name
// wins over the node's own.
int TQ6HierachicObject::SetupComboBox(const TComboItems& items) const {
  const std::string name = GetName();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].Object == this || TrimText(items[i].Text, " ") == name) return static_cast<int>(i);
  return -1;
}

// ---- Names, replacing -------------------------------------------------------------

void TQ6HierachicObject::Reload() {
  ForEach([](TQ6HierachicObject& node) { node.ReloadNode(); });
}

void TQ6HierachicObject::ReloadNode() {}

// Swaps the references in the processes collection alone; both nodes stay where they are in their
// trees. Without that collection the count is 0, and the user is told the result in either case.
int TQ6HierachicObject::ReplaceWith(TQ6HierachicObject& newNode) {
  TLirvoCollection* processes = Q6().ProjectCollections.Get(TCollectionSlot::Processes);
  const int count = processes ? processes->ChangeAllObjects(this, &newNode) : 0;
  if (count == 0)
    Q6().UI().ShowMessage(Tr("Es wurden keine Objekte ersetzt"));
  else
    Q6().UI().ShowMessage(TrFormat("Es wurden %d Objekte ersetzt", std::to_string(count)));
  return count;
}

// ---- Persistence ----------------------------------------------------------------

bool TQ6HierachicObject::FixUpNode() {
  // The root keeps its GUID as it is: a tree's root may stand for the null GUID.
  if (!FParent) return true;
  return TLirvoSimpleObject::FixUp();
}

// Sets the parent links that Load leaves open: a child gets the node itself, a right sibling the
// node's own parent. This relies on ForEach reaching a node before its child and sibling, since
// FixUpNode tells a root by its missing parent. The result is this node's own answer, not a
// summary of the tree.
bool TQ6HierachicObject::FixUp() {
  bool result = true;
  ForEach([this, &result](TQ6HierachicObject& node) {
    if (node.FChild) node.FChild->FParent = &node;
    if (node.FRightSib) node.FRightSib->FParent = node.FParent;
    const bool ok = node.FixUpNode();
    if (&node == this) result = ok;
  });
  return result;
}

void TQ6HierachicObject::StoreNode(TQ6BinaryWriter& writer) const { TLirvoSimpleObject::Store(writer); }

void TQ6HierachicObject::LoadNode(TQ6BinaryReader& reader) { TLirvoSimpleObject::Load(reader); }

// Writes no class tag for the start node, so whoever loads it must know its class. For R with the
// children A and B the order is: record R, tag and record A, an empty slot, tag and record B, then
// three empty slots for B's child, B's sibling and R's sibling.
void TQ6HierachicObject::Store(TQ6BinaryWriter& writer) const {
  StoreNode(writer);
  // The slots still to write, the next one last: a node's child slot comes
  // right after its record, its sibling slot after the child's whole subtree.
  std::vector<const TQ6HierachicObject*> pending{FRightSib.get(), FChild.get()};
  while (!pending.empty()) {
    const TQ6HierachicObject* node = pending.back();
    pending.pop_back();
    if (!node) {
      writer.WriteTag();
      continue;
    }
    // Load takes this tag for an empty slot and would then read the node's record as tags, so such
    // a node must not be written.
    if (node->RegID() == kTagNone) throw EQ6InternalError("unknown object class");
    writer.WriteInt16(node->RegID());
    node->StoreNode(writer);
    pending.push_back(node->FRightSib.get());
    pending.push_back(node->FChild.get());
  }
}

// Call it on a node of the stored class, then FixUp on the result. The slot addresses in `pending`
// stay valid because nodes live on the heap and do not move when they are linked in.
void TQ6HierachicObject::Load(TQ6BinaryReader& reader) {
  LoadNode(reader);
  CheckNotPastEnd(reader);
  // The slots still to read, the next one last (the mirror of Store).
  std::vector<std::unique_ptr<TQ6HierachicObject>*> pending{&FRightSib, &FChild};
  while (!pending.empty()) {
    std::unique_ptr<TQ6HierachicObject>& slot = *pending.back();
    pending.pop_back();
    const std::int16_t tag = reader.ReadInt16();
    CheckNotPastEnd(reader);
    if (tag == kTagNone) continue;
    std::unique_ptr<TQ6HierachicObject> node = CreateNode(tag);
    if (!node) {
      // The tag's two bytes are already read, so the offset is set back to where the tag begins.
      throw EQ6Error(reader.SourceName("tree record") + ": class tag " + std::to_string(tag) + " at offset " +
                     std::to_string(reader.Position() - 2) + " is no tree node class");
    }
    // The node is linked in only once its record is read, so an error up to here frees it and
    // leaves the slot as it was. FinishLoading runs before the children are read and without a
    // parent link, so it cannot count on either.
    node->LoadNode(reader);
    CheckNotPastEnd(reader);
    node->FinishLoading();
    slot = std::move(node);
    pending.push_back(&slot->FRightSib);
    pending.push_back(&slot->FChild);
  }
}

// Lists everything below this node, but neither the node itself nor its siblings. The indent is
// made of blanks, which only show because the lines stand in a preformatted block.
void TQ6HierachicObject::WriteToHtml(const std::filesystem::path& file) const {
  TComboItems lines;
  if (FChild) FChild->FillItems(lines, TFillCombo::fc_Nothing, 1, 0, false, true);
  TQ6Html html(file);
  html.Head(Bezeichnung());
  html.Body();
  html.Header(1, Bezeichnung());
  html.Tag(TQ6Tag::htPre);
  for (const TComboItem& line : lines) {
    html.Writer().WriteHtmlCr(THtmlStyle::hstNone, {line.Text});
    html.Writer().WriteHtmlCr();
  }
  html.Close();
}

std::string TQ6HierachicObject::GetImageTag() const {
  const TLirvoSimpleCollection* collection = OwnCollection();
  std::string extension = collection ? collection->DefaultExt() : std::string();
  if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
  // At most three letters of the extension, without its dot, then a colon and the GUID: ".abcd"
  // gives "abc:{...}", and no collection gives ":{...}". The same key serves as link and as image
  // source.
  const std::string key = extension.substr(0, 3) + ":" + GUIDToString(GetGUID());
  return "<a href=\"" + key + "\"><img border=\"0\" src=\"" + key + "\" width=\"24\" height=\"24\"></a>";
}

}  // namespace lirvo
