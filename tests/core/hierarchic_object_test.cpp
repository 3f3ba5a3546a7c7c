/*
 * Exercises a tree of nodes linked by parent, first child and right sibling: growth, removal,
 * search, sorted and unsorted chains, record storage, choice lists and HTML output, plus the
 * parser for a textual tree table. The fixture tests start from a bare root, grow it through
 * CreateChild and then compare pointers, counts or a one-line outline of the tree. Sorting hangs
 * on one static switch shared by the whole node class, so the fixture resets it before a test body
 * runs. Reading a stored tree takes two calls in order, Load and then FixUp, because the parent
 * links are missing in between.
 */
#include "core/hierarchic_object.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/safe_file.h"
#include "core/ui_services.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;

// As a 16-bit value this is 0x7531. Two tests rely on its bytes in a stored record, so a new
// number here needs new expected values there.
constexpr std::int16_t kTestNodeTag = 30001;

/// A tree node whose chains are sorted or not, as the test sets.
class TTestNode : public TQ6HierachicObject {
  LIRVO_CLASS_NAME(TTestNode)
  LIRVO_CLASS_TAG(kTestNodeTag)

 public:
  // Being static, it also switches nodes that are already in a tree, so a test sets it before
  // adding the first node.
  static inline bool SortedChains = false;

  std::string DefTableName() const override { return "test_nodes"; }
  std::string Bezeichnung() const override { return "Test nodes"; }
  TQ6HierachicObject* GetRoot() const override { return nullptr; }
  bool Sorted() const override { return SortedChains; }
};

using modeltest::Headless;

class HierarchicObject : public ::testing::Test {
 protected:
  // Load finds a child's class by the tag in the record, so the node class is registered before a
  // test body can read one.
  HierarchicObject() {
    RegisterObjectClass<TTestNode>();
    TTestNode::SortedChains = false;
    Root = std::make_unique<TTestNode>();
    Root->InitValues();
    Root->SetDomName("root");
  }

  // The tree owns the new node, so the returned reference ends with the node's deletion. In a
  // sorted tree the node can land a level deeper than asked, below a sibling of the same name.
  TQ6HierachicObject& Add(TQ6HierachicObject& parent, const std::string& name) {
    TQ6HierachicObject* node = parent.CreateChild(name, "");
    EXPECT_NE(node, nullptr);
    return *node;
  }

  /// The names below `node`, depth first, each indented by two blanks per level.
  static std::string Outline(const TQ6HierachicObject& node) {
    TComboItems items;
    // The node itself is left out, so its direct children already stand at level one: a root with
    // child a and grandchild a1 gives "  a|    a1|".
    node.FillSimpleComboBox(items, TFillCombo::fc_Nothing, 0);
    std::string text;
    for (const auto& item : items) text += item.Text + "|";
    return text;
  }

  // Declared before Root, so it is built first and destroyed last, and the nodes live entirely
  // within the context.
  TScopedContext Ctx;
  std::unique_ptr<TTestNode> Root;
};

TEST_F(HierarchicObject, CountsAncestryAndNavigation) {
  TQ6HierachicObject& a = Add(*Root, "a");
  TQ6HierachicObject& b = Add(*Root, "b");
  TQ6HierachicObject& c = Add(*Root, "c");
  // A count includes the node itself: root, a, b and c make 4, while c has neither children nor a
  // right sibling and gives 1.
  EXPECT_EQ(Root->Count(), 4);
  EXPECT_EQ(c.Count(), 1);
  EXPECT_EQ(a.Count(), 3);  // a and its following siblings
  TQ6HierachicObject& a1 = Add(a, "a1");
  EXPECT_EQ(Root->Count(), 5);

  EXPECT_EQ(a1.Parent(), &a);
  EXPECT_EQ(b.Parent(), Root.get());
  EXPECT_EQ(a.LeftSib(), nullptr);
  EXPECT_EQ(c.LeftSib(), &b);
  EXPECT_EQ(Root->LeftSib(), nullptr);

  // A null argument counts as an ancestor, and so does the node itself. The relation runs upwards:
  // a1 is an a, but a is not an a1.
  EXPECT_TRUE(a1.IsA(nullptr));
  EXPECT_TRUE(a1.IsA(&a1));
  EXPECT_TRUE(a1.IsA(&a));
  EXPECT_TRUE(a1.IsA(Root.get()));
  EXPECT_FALSE(a1.IsA(&b));
  EXPECT_FALSE(a.IsA(&a1));
}

TEST_F(HierarchicObject, SearchByGUIDCoversSubtreeAndFollowingSiblings) {
  TQ6HierachicObject& a = Add(*Root, "a");
  TQ6HierachicObject& b = Add(*Root, "b");
  TQ6HierachicObject& b1 = Add(b, "b1");
  TQ6HierachicObject& b11 = Add(b1, "b11");
  EXPECT_EQ(Root->GetLirvoObject(b11.GetGUID()), &b11);
  EXPECT_EQ(a.GetLirvoObject(b1.GetGUID()), &b1);  // through a's right sibling
  // The search goes down and to the right. Here a is the left sibling of b, so starting at b
  // misses it.
  EXPECT_EQ(b.GetLirvoObject(a.GetGUID()), nullptr);
  EXPECT_EQ(Root->GetLirvoObject(Ctx->NewGUID()), nullptr);
  // The null GUID never matches, not even a node that has it.
  b1.SetGUID(NullGUID);
  EXPECT_EQ(Root->GetLirvoObject(NullGUID), nullptr);
}

TEST_F(HierarchicObject, SortedChainsKeepNameOrderAndFileEqualNamesBelow) {
  TTestNode::SortedChains = true;
  for (const char* name : {"B", "A", "C"}) Add(*Root, name);
  EXPECT_EQ(Outline(*Root), "  A|  B|  C|");
  // The second "B" is requested below the root but becomes a child of the first one, so the chain
  // itself keeps one entry per name.
  TQ6HierachicObject& second = Add(*Root, "B");
  EXPECT_EQ(Outline(*Root), "  A|  B|    B|  C|");
  EXPECT_EQ(second.Parent()->GetName(), "B");
  EXPECT_EQ(Root->Child()->RightSib(), second.Parent());

  // Inserting through a later node of the chain still keeps the order.
  auto node = std::make_unique<TTestNode>();
  node->InitValues();
  node->SetDomName("AA");
  // "AA" sorts before "B", so it has to land to the left of the very node it is inserted through.
  Root->Child()->RightSib()->Insert(std::move(node));
  EXPECT_EQ(Outline(*Root), "  A|  AA|  B|    B|  C|");
}

TEST_F(HierarchicObject, UnsortedChainsKeepCreationOrder) {
  for (const char* name : {"B", "A", "C"}) Add(*Root, name);
  EXPECT_EQ(Outline(*Root), "  B|  A|  C|");
  EXPECT_EQ(Root->Insert(nullptr), nullptr);
  auto orphan = std::make_unique<TTestNode>();
  orphan->InitValues();
  EXPECT_THROW(Root->Insert(std::move(orphan)), EQ6InternalError);  // a root has no chain to join
}

TEST_F(HierarchicObject, RemovingAFirstChildLeavesTheChainClosed) {
  TQ6HierachicObject& first = Add(*Root, "first");
  TQ6HierachicObject& second = Add(*Root, "second");
  TQ6HierachicObject& third = Add(*Root, "third");
  // The root's child link has to move on to the next sibling here. Deleting the last node further
  // down instead has to clear the right link of its left neighbour.
  first.Delete();
  EXPECT_EQ(Root->Child(), &second);
  EXPECT_EQ(second.RightSib(), &third);
  EXPECT_EQ(Root->Count(), 3);
  third.Delete();
  EXPECT_EQ(second.RightSib(), nullptr);
  EXPECT_EQ(Outline(*Root), "  second|");
}

TEST_F(HierarchicObject, RemovingAnOnlyChildKeepsItsChildrenInTheTree) {
  TQ6HierachicObject& only = Add(*Root, "only");
  TQ6HierachicObject& x = Add(only, "x");
  TQ6HierachicObject& y = Add(only, "y");
  Add(x, "x1");
  // Both children rise one level and need the root as their new parent, while x1 stays below x.
  // With the root that leaves 4 nodes.
  only.Delete();
  // The children took the removed node's place; nothing points at it.
  EXPECT_EQ(Root->Child(), &x);
  EXPECT_EQ(x.RightSib(), &y);
  EXPECT_EQ(x.Parent(), Root.get());
  EXPECT_EQ(y.Parent(), Root.get());
  EXPECT_EQ(Outline(*Root), "  x|    x1|  y|");
  // Using the survivors touches no freed memory (AddressSanitizer checks).
  EXPECT_EQ(Root->Count(), 4);
  EXPECT_EQ(Root->GetLirvoObject(y.GetGUID()), &y);

  // x hands its place to x1 and y has no children to hand over, so x1 remains. Once that is gone
  // too, the root stands alone and refuses its own deletion.
  x.Delete();
  y.Delete();
  EXPECT_EQ(Outline(*Root), "  x1|");
  Root->Child()->Delete();
  EXPECT_EQ(Root->Child(), nullptr);
  EXPECT_EQ(Root->Count(), 1);
  EXPECT_THROW(Root->Delete(), EQ6InternalError);
}

TEST_F(HierarchicObject, ChildrenOfARemovedNodeJoinASortedChainByName) {
  TTestNode::SortedChains = true;
  Add(*Root, "A");
  TQ6HierachicObject& m = Add(*Root, "M");
  Add(*Root, "Z");
  Add(m, "B");
  Add(m, "Y");
  m.Delete();
  EXPECT_EQ(Outline(*Root), "  A|  B|  Y|  Z|");
}

TEST_F(HierarchicObject, ExtractHandsOverTheSubtree) {
  TQ6HierachicObject& a = Add(*Root, "a");
  Add(*Root, "b");
  Add(a, "a1");
  // Unlike Delete, which leaves the children in the tree, Extract takes them along: a and a1 make
  // the count of 2. The caller owns the result until it is moved into Insert.
  std::unique_ptr<TQ6HierachicObject> taken = a.Extract();
  EXPECT_EQ(taken->Parent(), nullptr);
  EXPECT_EQ(taken->RightSib(), nullptr);
  EXPECT_EQ(taken->Count(), 2);
  EXPECT_EQ(Outline(*Root), "  b|");
  Root->Child()->Insert(std::move(taken));
  EXPECT_EQ(Outline(*Root), "  b|  a|    a1|");
}

TEST_F(HierarchicObject, NestedRecordRoundTrip) {
  TQ6HierachicObject& a = Add(*Root, "a");
  TQ6HierachicObject& b = Add(*Root, "b");
  Add(a, "a1");
  Add(a, "a2");
  Add(b, "b1");
  // The first child's first child is a1, so this makes the tree three levels deep below the root.
  Add(*Root->Child()->Child(), "a11");

  TQ6MemoryBinaryWriter writer;
  Root->Store(writer);
  TQ6MemoryReader reader(writer.Data());
  TTestNode copy;
  copy.Load(reader);
  // Nothing left over and no read past the end together show that Load consumed exactly the bytes
  // Store wrote.
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_FALSE(reader.ReadPastEnd());
  // Parents are set by FixUp only.
  ASSERT_NE(copy.Child(), nullptr);
  EXPECT_EQ(copy.Child()->Parent(), nullptr);
  EXPECT_TRUE(copy.FixUp());
  EXPECT_EQ(copy.Child()->Child()->Parent(), copy.Child());
  EXPECT_EQ(copy.Child()->RightSib()->Parent(), &copy);
  EXPECT_EQ(Outline(copy), Outline(*Root));
  EXPECT_EQ(copy.GetLirvoObject(b.GetGUID())->GetName(), "b");

  TQ6MemoryBinaryWriter again;
  copy.Store(again);
  // Equal bytes on a second Store show that whatever goes into the record also survives Load and
  // FixUp, the GUIDs included.
  EXPECT_EQ(again.Data(), writer.Data());
  // The record is nested depth first: the first child's tag follows the root's own record.
  TQ6MemoryBinaryWriter simple;
  Root->TLirvoSimpleObject::Store(simple);
  // The size of the root's own record is the offset of the child's tag. 30001 is 0x7531, stored
  // low byte first as 31 75.
  EXPECT_EQ(writer.Data().substr(simple.Data().size(), 2), std::string("\x31\x75", 2));  // tag 30001
}

TEST_F(HierarchicObject, DamagedRecordsAreRefused) {
  Add(*Root, "a");
  TQ6MemoryBinaryWriter writer;
  Root->Store(writer);
  const std::string data = writer.Data();
  {
    // Three bytes short, the last record is incomplete, and Load has to throw instead of returning
    // a partial tree.
    TQ6MemoryReader reader(data.substr(0, data.size() - 3));
    TTestNode copy;
    EXPECT_THROW(copy.Load(reader), EQ6Error);
  }
  {
    std::string bad = data;
    TQ6MemoryBinaryWriter simple;
    Root->TLirvoSimpleObject::Store(simple);
    // Replacing the low byte 0x31 by 0x01 turns 0x7531 into 0x7501, which is the 29953 expected in
    // the message below.
    bad[simple.Data().size()] = 0x01;  // the child's tag no longer names a class
    TQ6MemoryReader reader(bad);
    TTestNode copy;
    try {
      copy.Load(reader);
      FAIL() << "no error";
    } catch (const EQ6Error& e) {
      EXPECT_NE(std::string(e.what()).find("class tag 29953"), std::string::npos) << e.what();
    }
  }
}

TEST_F(HierarchicObject, DeepTreesNeedNoRecursion) {
  // With one node per level, a recursive walk would need a stack frame for each of the 100000
  // levels. Count, search, Store, Load and FixUp all have to cope with this depth.
  constexpr int kDepth = 100000;
  TQ6HierachicObject* node = Root.get();
  for (int i = 0; i < kDepth; ++i) node = &Add(*node, "n");
  EXPECT_EQ(Root->Count(), kDepth + 1);
  EXPECT_EQ(Root->GetLirvoObject(node->GetGUID()), node);
  TQ6MemoryBinaryWriter writer;
  Root->Store(writer);
  TQ6MemoryReader reader(writer.Data());
  auto copy = std::make_unique<TTestNode>();
  copy->Load(reader);
  EXPECT_TRUE(copy->FixUp());
  EXPECT_EQ(copy->Count(), kDepth + 1);
  copy.reset();  // the destructor walks the tree without recursion too
}

TEST_F(HierarchicObject, FixUpRepairsParentsAndGUIDsButNotTheRoot) {
  TQ6HierachicObject& a = Add(*Root, "a");
  Root->SetGUID(NullGUID);
  a.SetGUID(NullGUID);
  // Both nodes lack a GUID, but just a receives one. The root keeps its null GUID and is not
  // mentioned in the messages.
  EXPECT_TRUE(Root->FixUp());
  EXPECT_TRUE(Root->GetGUID().IsNull());
  EXPECT_FALSE(a.GetGUID().IsNull());
  EXPECT_EQ(Headless().Texts(), std::vector<std::string>{"Fixed GUID for 'a'"});
}

TEST_F(HierarchicObject, ChoiceListsIndentAndNeverListTheRoot) {
  TQ6HierachicObject& a = Add(*Root, "a");
  Add(*Root, "b");
  TQ6HierachicObject& a1 = Add(a, "a1");
  Add(a1, "a11");

  TComboItems items;
  Root->FillComboBox(items, TFillCombo::fc_All, 0, 100);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].Text, "Alle");
  EXPECT_EQ(items[0].Object, nullptr);
  EXPECT_EQ(items[1].Text, "  a");
  EXPECT_EQ(items[1].Object, &a);
  EXPECT_EQ(items[2].Text, "    a1");
  EXPECT_EQ(items[3].Text, "      a11");
  EXPECT_EQ(items[4].Text, "  b");

  items.clear();
  // These arguments shift the entries by one more level and stop after the first one: "a" gets
  // four blanks instead of two, and a1 and a11 are missing.
  Root->FillComboBox(items, TFillCombo::fc_None, 1, 1);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Text, "  Keine");
  EXPECT_EQ(items[1].Text, "    a");
  EXPECT_EQ(items[2].Text, "    b");

  items.clear();
  Root->FillComboBox(items, TFillCombo::fc_Blank, 0, 100);
  // The result is the node's index in the list. This fill puts no entry in front of a, so a1 is at
  // 1; the root is not listed and gives -1.
  EXPECT_EQ(a1.SetupComboBox(items), 1);
  EXPECT_EQ(Root->SetupComboBox(items), -1);
}

TEST_F(HierarchicObject, HtmlListingOfATree) {
  TQ6HierachicObject& a = Add(*Root, "a & b");
  Add(*Root, "c");
  Add(a, "d");
  const fs::path file = MakeTempFile("tree", ".htm");
  Root->WriteToHtml(file);
  const std::string html = ReadWholeFile(file);
  fs::remove(file);
  // The offsets are the tag's length plus a line break: 7 + 2 for the title and 4 + 2 for the
  // heading, so the text must start on the very next line.
  EXPECT_EQ(html.find("Test nodes", html.find("<title>")), html.find("<title>") + 9) << html;
  EXPECT_EQ(html.find("Test nodes", html.find("<h1>")), html.find("<h1>") + 6) << html;
  const auto pre = html.find("<pre>");
  ASSERT_NE(pre, std::string::npos) << html;
  EXPECT_EQ(html.find("root"), std::string::npos);
  EXPECT_NE(html.find("  a &amp; b<BR>\r\n<BR>\r\n    d<BR>\r\n<BR>\r\n  c<BR>\r\n<BR>\r\n", pre), std::string::npos)
      << html;
}

TEST_F(HierarchicObject, ReplacingWithoutProcessesReportsNone) {
  TQ6HierachicObject& a = Add(*Root, "a");
  TQ6HierachicObject& b = Add(*Root, "b");
  EXPECT_EQ(a.ReplaceWith(b), 0);
  EXPECT_EQ(Headless().Texts(), std::vector<std::string>{"Es wurden keine Objekte ersetzt"});
}

TEST(TreeTable, ParsesRowsAndRefusesMalformedOnes) {
  // Semicolons separate rows, and the brackets hold numbers and ranges. "8 (1-2, 5-7)" expands to
  // 1, 2, 5, 6, 7, and a row without brackets has no children.
  const auto rows = ParseTreeTable("1 (1-3); 2; 8 (1-2, 5-7)");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Id, 1);
  EXPECT_EQ(rows[0].Children, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(rows[1].Children.empty());
  EXPECT_EQ(rows[2].Children, (std::vector<int>{1, 2, 5, 6, 7}));
  const auto direct = ParseTreeTable("(1-2)");
  ASSERT_EQ(direct.size(), 1u);
  // A row that has a child list but no number of its own gets the id -1.
  EXPECT_EQ(direct[0].Id, -1);
  EXPECT_TRUE(ParseTreeTable("").empty());
  // In order: a descending range, an unclosed list, a separator with no row after it, no number,
  // text after the list, an empty list, and an id that is too large.
  for (const char* bad : {"1 (3-1)", "1 (1-", "1;", "x", "1 (2) 3", "()", "256"})
    EXPECT_THROW(ParseTreeTable(bad), EQ6InternalError) << bad;
}

}  // namespace
}  // namespace lirvo
