/*
 * Checks the NACE code record by itself, in its text, integer and binary forms, and then the NACE
 * and SNAP trees. The tree tests share a fixture that opens a context, loads a data language,
 * registers the node classes and builds both trees, in that order, because node names come from
 * the loaded language. Nodes are reached through combo box items or by code and full id. The last
 * test does without the fixture so that it can watch the trees being built, freed and built again.
 */
#include "refdata/nace.h"
#include "refdata/snap.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "refdata/name_library.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace lirvo {
namespace {

// Leaves the first byte of the record at 0, since 255 there marks an invalid code. Arguments are
// cut to one byte, so they must lie within 0 to 255.
TNaceCode Nace(int division, int group = 0, int klass = 0) {
  return {0, static_cast<std::uint8_t>(division), static_cast<std::uint8_t>(group), static_cast<std::uint8_t>(klass)};
}

// ---- The code record ----------------------------------------------------------------

TEST(NaceCode, TextForms) {
  struct TCase {
    TNaceCode Code;
    const char* Text;
  };
  // Group and class are one digit each after the dot, so 35, 1, 1 becomes 35.11. A group of 0 is
  // still written when a class follows, as in 2.01.
  for (const auto& c : {TCase{Nace(35, 1, 1), "35.11"}, TCase{Nace(35), "35"}, TCase{Nace(2, 0, 1), "2.01"},
                        TCase{Nace(15, 9), "15.9"}, TCase{Nace(0), "0"}, TCase{Nace(100), "100"}}) {
    EXPECT_EQ(NaceCodeToText(c.Code), c.Text);
    EXPECT_EQ(TextToNaceCode(c.Text), c.Code) << c.Text;
  }
  EXPECT_EQ(TextToNaceCode("  35.11 "), Nace(35, 1, 1));
  EXPECT_EQ(TextToNaceCode("35.1"), Nace(35, 1, 0));
  EXPECT_EQ(TextToNaceCode("35."), Nace(35));
  // Text of the wrong shape raises EConvertError; a whole number that does not fit the byte, such
  // as 256 or -1, raises ERangeError.
  for (const char* bad : {"", "x", "35.a", "3 5", ".5", "35.1x"}) EXPECT_THROW(TextToNaceCode(bad), EConvertError) << bad;
  for (const char* bad : {"256", "-1", "99999999999"}) EXPECT_THROW(TextToNaceCode(bad), ERangeError) << bad;
}

TEST(NaceCode, RepairValidityAndPacking) {
  // Fix moves a group without a division into the division, so 0, 5 becomes division 5. Its result
  // tells whether anything changed.
  TNaceCode old = Nace(0, 5);
  EXPECT_FALSE(old.IsValid());
  EXPECT_TRUE(old.Fix());
  EXPECT_EQ(old, Nace(5));
  EXPECT_FALSE(old.Fix());
  EXPECT_TRUE(old.IsValid());

  // A first byte of 255 makes the code invalid, and so does a group under division 0. Division 0
  // alone is valid.
  EXPECT_FALSE((TNaceCode{255, 0, 0, 0}).IsValid());
  EXPECT_FALSE(Nace(0, 3).IsValid());
  EXPECT_TRUE(Nace(0).IsValid());
  TNaceCode code = Nace(35, 1, 1);
  code.SetInvalid();
  EXPECT_TRUE(code.IsInvalid());
  EXPECT_EQ(code, (TNaceCode{255, 0, 0, 0}));
  code.Clear();
  EXPECT_EQ(code, Nace(0));

  // The division starts at bit 16 and the group at bit 8: 2293760 + 256 + 1 = 2294017. The first
  // byte is dropped here, though IntToNaceCode fills it from the top byte, so an invalid mark is
  // lost on a round trip. The binary form below keeps it.
  EXPECT_EQ(NaceCodeToInt(Nace(35, 1, 1)), (35 << 16) + (1 << 8) + 1);
  EXPECT_EQ(NaceCodeToInt(TNaceCode{255, 35, 1, 1}), NaceCodeToInt(Nace(35, 1, 1)));
  EXPECT_EQ(IntToNaceCode(0x01230405), (TNaceCode{1, 0x23, 4, 5}));

  TQ6MemoryBinaryWriter writer;
  TNaceCode{255, 7, 8, 9}.Write(writer);
  EXPECT_EQ(writer.Data(), std::string("\xFF\x07\x08\x09", 4));
  TQ6MemoryReader reader(writer.Data());
  TNaceCode read;
  read.Read(reader);
  EXPECT_EQ(read, (TNaceCode{255, 7, 8, 9}));
}

TEST(NaceCode, OldIndexTable) {
  struct TCase {
    int Index;
    TNaceCode Code;
  };
  // The old numbering has gaps such as 4 and 20. A gap, like an index outside 1 to 56, gives code
  // 0 instead of an error.
  for (const auto& c : {TCase{1, Nace(1)}, TCase{3, Nace(40)}, TCase{10, Nace(23, 2)}, TCase{19, Nace(27, 1)},
                        TCase{39, Nace(15, 9)}, TCase{56, Nace(75, 1)}, TCase{4, Nace(0)}, TCase{20, Nace(0)},
                        TCase{57, Nace(0)}, TCase{0, Nace(0)}, TCase{255, Nace(0)}, TCase{-1, Nace(0)}})
    EXPECT_EQ(OldNaceIndexToCode(c.Index), c.Code) << c.Index;
}

TEST(NaceCode, SectionLetters) {
  struct TCase {
    int Division;
    const char* Section;
    const char* Subsection;
  };
  // Letters do not rise steadily with the division: 99 gives Q, but 100 gives P.
  for (const auto& c : {TCase{0, "", ""}, TCase{1, "A", "A"}, TCase{13, "C", "B"}, TCase{15, "D", "A"},
                        TCase{17, "D", "B"}, TCase{24, "D", "G"}, TCase{35, "D", "M"}, TCase{41, "E", "A"},
                        TCase{64, "I", "A"}, TCase{99, "Q", "A"}, TCase{100, "P", "A"}}) {
    EXPECT_EQ(NaceSectionLetter(c.Division), c.Section) << c.Division;
    EXPECT_EQ(NaceSubsectionLetter(c.Division), c.Subsection) << c.Division;
  }
  for (int bad : {3, 38, 98, 101, -1}) {
    EXPECT_THROW(NaceSectionLetter(bad), EQ6InternalError) << bad;
    EXPECT_THROW(NaceSubsectionLetter(bad), EQ6InternalError) << bad;
  }
}

// ---- The trees --------------------------------------------------------------------------

/// The context with a data language, both node classes and its trees.
class CodeTrees : public ::testing::Test {
 protected:
  // The language comes first because the nodes take their names from it; otherwise the first name
  // lookup would pick the user's language and the expected names would depend on the machine.
  // NaceTree and SnapTree are called just to build the trees.
  explicit CodeTrees(const char* language = "EN") {
    DataLanguage().Load(language);
    RegisterNaceClasses();
    RegisterSnapClasses();
    NaceTree();
    SnapTree();
  }

  static std::vector<std::string> Texts(const TComboItems& items) {
    std::vector<std::string> texts;
    for (const auto& item : items) texts.push_back(item.Text);
    return texts;
  }

  // Constructed before the constructor body runs, so language and trees are set up inside it. Each
  // test gets a new fixture and thus a new context.
  TScopedContext Ctx;
};

TEST_F(CodeTrees, NaceTreeHasItsNodesInCreationOrder) {
  TQ6Nace& root = NaceTree();
  EXPECT_EQ(root.Count(), 1 + 675);
  EXPECT_EQ(root.EngName(), "NaceCodes");
  EXPECT_EQ(root.DomName(), "Nace Codes");
  EXPECT_EQ(root.FullId(), 0);

  // Nodes per division (the division itself included).
  std::map<int, int> perDivision;
  std::vector<int> divisions;
  // Count includes the node itself, and on a first child it also takes in the right siblings and
  // what lies below them. Adding 1 for the division therefore covers the whole branch, while a
  // childless division counts as 1.
  for (auto* node = static_cast<TQ6Nace*>(root.Child()); node; node = static_cast<TQ6Nace*>(node->RightSib())) {
    divisions.push_back(node->Code().Division);
    perDivision[node->Code().Division] = node->Child() ? 1 + node->Child()->Count() : 1;
  }
  EXPECT_EQ(divisions.size(), 64u);
  EXPECT_EQ(divisions.front(), 0);
  EXPECT_EQ(divisions.back(), 100);
  EXPECT_EQ(perDivision[0], 1);
  EXPECT_EQ(perDivision[1], 1 + 5 + 3 + 5 + 2);
  EXPECT_EQ(perDivision[2], 3);
  EXPECT_EQ(perDivision[15], 1 + 9 + 32);
  EXPECT_EQ(perDivision[51], 1 + 7 + 45);
  EXPECT_EQ(perDivision[74], 1 + 8 + 10);
  EXPECT_EQ(perDivision[93], 6);
  EXPECT_EQ(perDivision[100], 1);

  // Every node has its library name, its code and a full id that matches it.
  root.ForEachBelow([](TQ6HierachicObject& node) {
    const auto& nace = static_cast<TQ6Nace&>(node);
    EXPECT_FALSE(nace.GetName().empty()) << nace.GetCodeText();
    EXPECT_EQ(nace.FullId(), NaceCodeToInt(nace.Code())) << nace.GetCodeText();
    // The level must grow but may skip a step: 2.01, at level 3, hangs directly under division 2
    // at level 1.
    EXPECT_GT(nace.Level(), static_cast<const TQ6Nace*>(nace.Parent())->Level());
  });
}

TEST_F(CodeTrees, NaceNodesAnswerCodesLettersAndNames) {
  TComboItems items;
  NaceTree().FillComboBox(items, TFillCombo::fc_All, 0, 10);
  ASSERT_EQ(items.size(), 1u + 675);
  EXPECT_EQ(items[0].Text, "Alle");
  EXPECT_EQ(items[1].Text, "0 No economic activity assigned");
  EXPECT_EQ(items[2].Text, "1 Agriculture, hunting and related service activities");
  EXPECT_EQ(items[3].Text, "1.1 Growing of crops; market gardening; horticulture");

  // The search returns an item index, or -1 when no item has the code. Index 0 holds the extra
  // entry "Alle", so a real node must come out above 0.
  const int meat = SelectNaceInCombo(items, TextToNaceCode("15.11"));
  ASSERT_GT(meat, 0);
  const auto& node = static_cast<const TQ6Nace&>(*items[meat].Object);
  EXPECT_EQ(node.Level(), 3);
  EXPECT_EQ(node.FullId(), (15 << 16) + (1 << 8) + 1);
  EXPECT_EQ(node.NameExtended(), "DA 15.11 Production and preserving of meat");
  EXPECT_EQ(SelectNaceInCombo(items, TextToNaceCode("15.19")), -1);
  EXPECT_EQ(SelectNaceInCombo(items, Nace(0)), 1);

  const int forestry = SelectNaceInCombo(items, TextToNaceCode("2.01"));
  ASSERT_GT(forestry, 0);
  // With no group node in between, the parent is the division and the grandparent the root. The
  // group byte of the full id stays 0: 131072 + 1 = 131073.
  const auto& direct = static_cast<const TQ6Nace&>(*items[forestry].Object);
  EXPECT_EQ(direct.FullId(), (2 << 16) + 1);
  EXPECT_EQ(direct.Level(), 3);
  EXPECT_EQ(direct.Parent()->Parent(), &NaceTree());
  // A class is the lowest level and refuses children; a group, here 1.1 at index 3, refuses
  // grandchildren.
  EXPECT_THROW(const_cast<TQ6Nace&>(direct).CreateChildWithId(1), EQ6InternalError);
  EXPECT_THROW(static_cast<TQ6Nace&>(*items[3].Object).CreateEnkelWithId(1), EQ6InternalError);

  items.clear();
  // The upper limit 2 leaves out level 2 itself, so just the 64 divisions follow the extra entry.
  NaceTree().FillComboBox(items, TFillCombo::fc_None, 0, 2);
  ASSERT_EQ(items.size(), 1u + 64);
  EXPECT_EQ(items[0].Text, "Keine");
  EXPECT_EQ(items[64].Text, "100 Private households as final consumers");
}

TEST_F(CodeTrees, SectorNamesComeFromTheTree) {
  struct TCase {
    const char* code;
    int level;  // of the node found; 0: none
    const char* name;
  };
  const TCase cases[] = {
      {"15.11", 3, "Production and preserving of meat"},
      {"15.1", 2, "Production, processing and preserving of meat and meat products"},
      {"2.01", 3, "Forestry and logging"},
      {"0", 1, "No economic activity assigned"},  // the division 0, never the root
      {"15.19", 0, "15.19"},
      {"38", 0, "38"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.code);
    const TNaceCode code = TextToNaceCode(c.code);
    // The root and division 0 both have the full id 0, so the expected level 1 shows that the
    // search did not stop at the root.
    const TQ6Nace* node = FindNaceNode(code);
    EXPECT_EQ(node ? node->Level() : 0, c.level);
    if (node) {
      EXPECT_EQ(node->Code(), code);
    }
    EXPECT_EQ(NaceSectorName(code), c.name);
  }
}

TEST_F(CodeTrees, ValidNaceDivisions) {
  TNaceDivisionSet expected;
  // These 21 divisions and the runs of 21, 8, 6 and 4 below make 60, fewer than the 64 nodes on
  // the tree's first level. Having a node, as division 0 does, is not enough to be in this set.
  for (int d : {1, 2, 5, 10, 11, 13, 14, 15, 40, 45, 50, 51, 52, 55, 80, 85, 95, 96, 97, 99, 100}) expected.set(d);
  for (int d = 17; d <= 37; ++d) expected.set(d);
  for (int d = 60; d <= 67; ++d) expected.set(d);
  for (int d = 70; d <= 75; ++d) expected.set(d);
  for (int d = 90; d <= 93; ++d) expected.set(d);
  EXPECT_EQ(ValidNaceDivisions(), expected);
  EXPECT_FALSE(ValidNaceDivisions().test(12));
}

TEST_F(CodeTrees, SnapTreeLevelsAndSearch) {
  int perLevel[4] = {};
  SnapTree().ForEach([&perLevel](TQ6HierachicObject& node) { ++perLevel[static_cast<TQ6Snap&>(node).Level()]; });
  EXPECT_EQ(perLevel[0], 1);
  EXPECT_EQ(perLevel[1], 12);
  EXPECT_EQ(perLevel[2], 88);
  EXPECT_EQ(perLevel[3], 469);
  EXPECT_EQ(SnapTree().GetName(), "SNAP Codes");

  // The three numbers take one byte each from bit 16 down: 262144 + 1280 + 25 = 263449.
  TQ6Snap* node = FindSnapByFullId(SnapFullId(4, 5, 25));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->FullId(), (4 << 16) + (5 << 8) + 25);
  EXPECT_EQ(node->GetName(), "4.5.25 Pesticide production");
  EXPECT_EQ(FindSnapByFullId(SnapFullId(4, 5, 24)), nullptr);
  EXPECT_EQ(FindSnapByFullId(SnapFullId(4, 0, 0))->GetName(), "4 Production processes");
  EXPECT_EQ(FindSnapByFullId(SnapFullId(9, 3, 0)), nullptr);
  EXPECT_EQ(FindSnapByFullId(SnapFullId(12, 0, 0)), nullptr);
  EXPECT_EQ(FindSnapByFullId(0), nullptr);  // sector 0 exists but cannot be found by its full id
  EXPECT_EQ(SnapTree().Child()->GetName(), "0 Not classified");
  EXPECT_EQ(FindSnapByFullId(SnapFullId(3, 2, 3))->GetName().rfind("3.2.3 ", 0), 0u);
  EXPECT_THROW(node->CreateChildWithId(1), EQ6InternalError);

  TComboItems items;
  FindSnapByFullId(SnapFullId(7, 0, 0))->FillComboBox(items, TFillCombo::fc_None, 0, 0);
  ASSERT_EQ(items.size(), 1u + 569);  // the whole tree, whichever node is asked
  EXPECT_EQ(items[0].Text, "Keine");
  EXPECT_EQ(items[1].Text, "0 Not classified");
  EXPECT_EQ(SelectSnapInCombo(items, SnapFullId(11, 25, 0)), 569);
  EXPECT_EQ(SelectSnapInCombo(items, SnapFullId(11, 26, 0)), -1);
}

class GermanCodeTrees : public CodeTrees {
 protected:
  GermanCodeTrees() : CodeTrees("DE") {}
};

TEST_F(GermanCodeTrees, NamesFollowTheDataLanguage) {
  // Fills a new box on each call, so the name reflects the latest language switch. The index is
  // used unchecked, so the code must have a node.
  const auto nace = [](const char* text) {
    TComboItems items;
    NaceTree().FillComboBox(items, TFillCombo::fc_Nothing, 0, 10);
    return items[SelectNaceInCombo(items, TextToNaceCode(text))].Object->GetName();
  };
  EXPECT_EQ(nace("15"), "Ernährungsgewerbe");
  EXPECT_EQ(nace("15.11"), "Production and preserving of meat");  // no German label: English
  EXPECT_EQ(FindSnapByFullId(SnapFullId(10, 0, 0))->GetName(), "10 Landwirtschaft");

  EXPECT_EQ(ChangeDataLanguage("EN"), "EN");
  EXPECT_EQ(nace("15"), "Manufacture of food products and beverages");
  EXPECT_EQ(FindSnapByFullId(SnapFullId(10, 0, 0))->GetName(), "10 Agriculture");
  EXPECT_EQ(NaceTree().DomName(), "Nace Codes");  // the roots keep their names

  EXPECT_EQ(ChangeDataLanguage("fr_FR.UTF-8"), "FR");
  EXPECT_EQ(FindSnapByFullId(SnapFullId(7, 0, 0))->GetName(), "7 Transport routier");
  EXPECT_EQ(nace("15"), "Manufacture of food products and beverages");
}

TEST(CodeTreeOwners, TreesAreBuiltOnFirstUseAndFreed) {
  TScopedContext ctx;
  RegisterNaceClasses();
  RegisterSnapClasses();
  // Presence must be asked before the first NaceTree or SnapTree call, because that call builds
  // the tree.
  EXPECT_FALSE(HasNaceTree());
  EXPECT_FALSE(HasSnapTree());
  NaceTree();
  SnapTree();
  EXPECT_TRUE(HasNaceTree());
  EXPECT_TRUE(HasSnapTree());
  FreeNaceTree();
  FreeSnapTree();
  EXPECT_FALSE(HasNaceTree());
  EXPECT_FALSE(HasSnapTree());
  EXPECT_EQ(ChangeDataLanguage("EN"), "EN");  // nothing to reload
  EXPECT_FALSE(HasNaceTree());
  EXPECT_EQ(NaceTree().Count(), 676);
  EXPECT_TRUE(ValidNaceDivisions().test(15));
  EXPECT_EQ(SnapTree().Count(), 570);
}

}  // namespace
}  // namespace lirvo
