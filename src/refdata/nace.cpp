/*
 * Builds the tree of NACE activity codes from fixed tables, converts codes between bytes, integers
 * and text, and finds nodes by code. The root is level 0, divisions are level 1, groups level 2
 * and classes level 3; each node's code is derived from its parent's code and its own id, and its
 * name comes from the name library. The tree lives in the current context and is built by the
 * first call of NaceTree, so RegisterNaceClasses has to run before that. Searches compare codes as
 * integers without the Marker. A change of data language loads the new names first and then
 * renames the nodes already built.
 */
#include "refdata/nace.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/translate.h"
#include "core/utilities.h"
#include "refdata/name_library.h"
#include "refdata/snap.h"

#include <charconv>
#include <utility>

namespace lirvo {

namespace {

/// How a division is created while the tree is built.
enum class TDivisionKind {
  Plain,  // named, but no employment-factor row
  Valid,  // one of ValidNaceDivisions
};

/// One division of the tree: its groups with their classes ("1 (1-3); 2"), or
/// classes directly below the division ("(1-2)").
struct TNaceDivisionRow {
  std::uint8_t Division;
  TDivisionKind Kind;
  const char* Groups;
};

constexpr TDivisionKind P = TDivisionKind::Plain;
constexpr TDivisionKind V = TDivisionKind::Valid;

// The row of division 0 has to stay first, because FindNaceNode counts on meeting it before any
// other node with code 0. An empty text gives a division without groups or classes.
constexpr TNaceDivisionRow kNaceDivisions[] = {
    {0, P, ""},
    {1, V, "1 (1-3); 2 (1-5); 3; 4 (1-2); 5"},
    {2, V, "(1-2)"},
    {5, V, "(1-2)"},
    {10, V, "1; 2; 3"},
    {11, V, "1; 2"},
    {12, P, ""},
    {13, V, "1; 2"},
    {14, V, "1 (1-3); 2 (1-2); 3; 4; 5"},
    {15, V, "1 (1-3); 2; 3 (1-3); 4 (1-3); 5 (1-2); 6 (1-2); 7 (1-2); 8 (1-9); 9 (1-8)"},
    {16, P, ""},
    {17, V, "1 (1-7); 2 (1-5); 3; 4; 5 (1-4); 6; 7 (1-2)"},
    {18, V, "1; 2 (1-4); 3"},
    {19, V, "1; 2; 3"},
    {20, V, "1; 2; 3; 4; 5 (1-2)"},
    {21, V, "1 (1-2); 2 (1-5)"},
    {22, V, "1 (1-5); 2 (1-5); 3 (1-3)"},
    {23, V, "1; 2; 3"},
    {24, V, "1 (1-7); 2; 3; 4 (1-2); 5 (1-2); 6 (1-6); 7"},
    {25, V, "1 (1-3); 2 (1-4)"},
    {26, V, "1 (1-5); 2 (1-6); 3; 4; 5 (1-3); 6 (1-6); 7; 8 (1-2)"},
    {27, V, "1; 2 (1-2); 3 (1-4); 4 (1-5); 5 (1-4)"},
    {28, V, "1 (1-2); 2 (1-2); 3; 4; 5 (1-2); 6 (1-3); 7 (1-5)"},
    {29, V, "1 (1-4); 2 (1-4); 3 (1-2); 4 (1-3); 5 (1-6); 6; 7 (1-2)"},
    {30, V, "1; 2"},
    {31, V, "1; 2; 3; 4; 5; 6 (1-2)"},
    {32, V, "1; 2; 3"},
    {33, V, "1; 2; 3; 4; 5"},
    {34, V, "1; 2; 3"},
    {35, V, "1 (1-2); 2; 3; 4 (1-3); 5"},
    {36, V, "1 (1-5); 2 (1-2); 3; 4; 5; 6 (1-3)"},
    {37, V, "1; 2"},
    {40, V, "1 (1-3); 2 (1-2); 3"},
    {41, P, ""},
    {45, V, "1 (1-2); 2 (1-5); 3 (1-4); 4 (1-5); 5"},
    {50, V, "1; 2; 3; 4; 5"},
    {51, V, "1 (1-9); 2 (1-5); 3 (1-9); 4 (1-7); 5 (1-7); 8 (1-8); 9"},
    {52, V, "1 (1-2); 2 (1-7); 3 (1-3); 4 (1-8); 5; 6 (1-3); 7 (1-4)"},
    {55, V, "1; 2 (1-3); 3; 4; 5 (1-2)"},
    {60, V, "1; 2 (1-4); 3"},
    {61, V, "1; 2"},
    {62, V, "1; 2; 3"},
    {63, V, "1 (1-2); 2 (1-3); 3; 4"},
    {64, V, "1 (1-2); 2"},
    {65, V, "1 (1-2); 2 (1-3)"},
    {66, V, "(1-3)"},
    {67, V, "1 (1-3); 2"},
    {70, V, "1 (1-2); 2; 3 (1-2)"},
    {71, V, "1; 2 (1-3); 3 (1-4); 4"},
    {72, V, "1; 2 (1-3); 3; 4; 5; 6"},
    {73, V, "1; 2"},
    {74, V, "1 (1-5); 2; 3; 4; 5; 6; 7; 8 (1-2, 5-7)"},
    {75, V, "1 (1-4); 2 (1-5); 3"},
    {80, V, "1; 2 (1-2); 3; 4 (1-2)"},
    {85, V, "1 (1-4); 2; 3 (1-2)"},
    {90, V, "(1-3)"},
    {91, V, "1 (1-2); 2; 3 (1-3)"},
    {92, V, "1 (1-3); 2; 3 (1-4); 4; 5 (1-3); 6 (1-2); 7 (1-2)"},
    {93, V, "(1-5)"},
    {95, V, ""},
    {96, V, ""},
    {97, V, ""},
    {99, V, ""},
    {100, V, ""},
};

/// A letter for a range of divisions.
struct TLetterRange {
  int First;
  int Last;
  const char* Letter;
};

// The ranges do not overlap, so their order does not matter (100 stands before 99). Numbers in the
// gaps, such as 3 or 98, have no letter and make LetterOf throw; a division added to
// kNaceDivisions needs a range here and in kSubsectionLetters.
constexpr TLetterRange kSectionLetters[] = {
    {0, 0, ""},    {1, 2, "A"},   {5, 5, "B"},   {10, 14, "C"}, {15, 37, "D"}, {40, 41, "E"},  {45, 45, "F"},
    {50, 52, "G"}, {55, 55, "H"}, {60, 64, "I"}, {65, 67, "J"}, {70, 74, "K"}, {75, 75, "L"},  {80, 80, "M"},
    {85, 85, "N"}, {90, 93, "O"}, {95, 97, "P"}, {100, 100, "P"}, {99, 99, "Q"},
};

constexpr TLetterRange kSubsectionLetters[] = {
    {0, 0, ""},     {13, 14, "B"}, {17, 18, "B"}, {19, 19, "C"}, {20, 20, "D"}, {21, 22, "E"}, {23, 23, "F"},
    {24, 24, "G"},  {25, 25, "H"}, {26, 26, "I"}, {27, 28, "J"}, {29, 29, "K"}, {30, 33, "L"}, {34, 35, "M"},
    {36, 37, "N"},  {1, 2, "A"},   {5, 5, "A"},   {10, 12, "A"}, {15, 16, "A"}, {40, 41, "A"}, {45, 45, "A"},
    {50, 52, "A"},  {55, 55, "A"}, {60, 67, "A"}, {70, 75, "A"}, {80, 80, "A"}, {85, 85, "A"}, {90, 93, "A"},
    {95, 97, "A"},  {99, 100, "A"},
};

/// The activity indexes of old process files: division and group.
struct TOldNaceIndex {
  int Index;
  std::uint8_t Division;
  std::uint8_t Group;
};

// Group 0 stands for the whole division. Several indexes share a code (16 and 19 both give
// division 27, group 1), so the mapping cannot be turned round.
constexpr TOldNaceIndex kOldNaceIndexes[] = {
    {1, 1, 0},   {2, 2, 0},   {3, 40, 0},  {6, 10, 0},  {7, 13, 0},  {8, 11, 0},  {9, 24, 0},  {10, 23, 2},
    {11, 25, 1}, {12, 25, 2}, {13, 26, 0}, {14, 26, 2}, {15, 26, 1}, {16, 27, 1}, {17, 27, 4}, {18, 27, 5},
    {19, 27, 1}, {21, 29, 0}, {22, 30, 0}, {23, 34, 0}, {24, 35, 1}, {25, 35, 3}, {26, 31, 0}, {27, 33, 0},
    {28, 28, 0}, {29, 36, 0}, {31, 20, 0}, {32, 20, 0}, {33, 21, 0}, {34, 22, 0}, {35, 19, 0}, {36, 17, 0},
    {37, 18, 0}, {38, 15, 0}, {39, 15, 9}, {40, 16, 0}, {43, 51, 0}, {44, 52, 0}, {45, 60, 1}, {46, 61, 0},
    {47, 64, 0}, {48, 60, 2}, {49, 65, 0}, {50, 66, 0}, {51, 70, 0}, {52, 55, 0}, {55, 74, 0}, {56, 75, 1},
};

// Answers the letter of the first range that holds the division, both ends included. Division 0
// has a range with an empty letter and so does not throw; a number in no range raises
// EQ6InternalError with the name passed in `routine`.
std::string LetterOf(const TLetterRange* first, const TLetterRange* last, int division, const char* routine) {
  for (const TLetterRange* range = first; range != last; ++range)
    if (division >= range->First && division <= range->Last) return range->Letter;
  throw EQ6InternalError(routine);
}

/// A decimal number as the run time's integer conversion reads it.
int ParseNumber(std::string_view part, std::string_view text) {
  int value = 0;
  const char* begin = part.data();
  const char* end = part.data() + part.size();
  // std::from_chars takes a minus sign but no plus sign, so a leading plus is skipped by hand.
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole part has to be used up: "4x", a lone "+" and an empty part end here. A number too
  // long for an int passes this test, since from_chars still moves ptr behind its digits, and is
  // reported as a range error below.
  if (part.empty() || ec == std::errc::invalid_argument || ptr != end)
    throw EConvertError("'" + std::string(part) + "' is not a valid integer value (NACE code '" + std::string(text) +
                        "')");
  // On overflow from_chars leaves value at 0, so the error code needs its own test besides the
  // limits. The limits 0 to 255 let the callers narrow the result to a byte without loss.
  if (ec == std::errc::result_out_of_range || value < 0 || value > 255)
    throw ERangeError("NACE code '" + std::string(text) + "': " + std::string(part) + " out of range");
  return value;
}

// The key under which AddNode and ReloadNode ask NaceName for a node's name; both have to build it
// the same way.
std::uint32_t RecordBits(const TNaceCode& code) {
  return NaceRecordBits(code.Marker, code.Division, code.Group, code.Class);
}

/// The context's NACE tree, built on first use.
struct TNaceTreePart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Refdata;
  // A null Root means that the tree is not built yet or was freed.
  TNaceTreeData Tree;
};

TNaceTreeData& ProgramNaceTree() { return Q6().Part<TNaceTreePart>().Tree; }

}  // namespace

// ---- The code record ---------------------------------------------------------------

bool TNaceCode::Fix() {
  // Moves a code whose number sits in Group while Division is 0: division 0, group 27 becomes
  // division 27, group 0. Class and Marker stay as they are. True means the code was changed; a
  // second call then does nothing.
  if (Division != 0 || Group == 0) return false;
  Division = Group;
  Group = 0;
  return true;
}

void TNaceCode::Read(TQ6BinaryReader& reader) {
  // One read of the four bytes, the first in the lowest bits (a load reads five codes a process).
  const auto bytes = static_cast<std::uint32_t>(reader.ReadInt32());
  // The bytes 0, 27, 4, 1 arrive as 0x01041B00 and give Marker 0, Division 27, Group 4, Class 1.
  // The order has to match Write.
  Marker = static_cast<std::uint8_t>(bytes);
  Division = static_cast<std::uint8_t>(bytes >> 8);
  Group = static_cast<std::uint8_t>(bytes >> 16);
  Class = static_cast<std::uint8_t>(bytes >> 24);
}

void TNaceCode::Write(TQ6BinaryWriter& writer) const {
  writer.WriteByte(Marker);
  writer.WriteByte(Division);
  writer.WriteByte(Group);
  writer.WriteByte(Class);
}

// Leaves the Marker out, so codes that differ in nothing else compare as equal in FindNaceNode and
// SelectNaceInCombo. Division 27, group 4, class 1 gives 27 × 65536 + 4 × 256 + 1 = 1770497.
std::int32_t NaceCodeToInt(const TNaceCode& code) { return code.Division << 16 | code.Group << 8 | code.Class; }

TNaceCode IntToNaceCode(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  // The top byte becomes the Marker. It is 0 for a value made by NaceCodeToInt, so a Marker does
  // not survive the way there and back.
  return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
          static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

std::string NaceCodeToText(const TNaceCode& code) {
  std::string text = std::to_string(code.Division);
  // A class without a group still gets the group's 0, which keeps the class in second place:
  // 27/4/1 gives "27.41", 27/4/0 gives "27.4", 2/0/1 gives "2.01" and 27/0/0 gives "27".
  // TextToNaceCode can read this back as long as group and class have one digit each, as in the
  // tree's table.
  if (code.Group != 0 || code.Class != 0) {
    text += '.';
    text += std::to_string(code.Group);
    if (code.Class != 0) text += std::to_string(code.Class);
  }
  return text;
}

TNaceCode TextToNaceCode(std::string_view text) {
  TNaceCode code;
  const std::string_view trimmed = TrimText(text, " \t");
  const auto dot = trimmed.find('.');
  // Without a dot, find answers npos and substr takes the whole text as the division. An empty
  // text raises EConvertError in ParseNumber.
  code.Division = static_cast<std::uint8_t>(ParseNumber(trimmed.substr(0, dot), text));
  if (dot == std::string_view::npos) return code;
  const std::string_view digits = trimmed.substr(dot + 1);
  // Group and class are one character each, and characters after the second are not looked at.
  // "27." reads like "27".
  if (!digits.empty()) code.Group = static_cast<std::uint8_t>(ParseNumber(digits.substr(0, 1), text));
  if (digits.size() > 1) code.Class = static_cast<std::uint8_t>(ParseNumber(digits.substr(1, 1), text));
  return code;
}

TNaceCode OldNaceIndexToCode(int index) {
  for (const auto& entry : kOldNaceIndexes)
    if (entry.Index == index) return {0, entry.Division, entry.Group, 0};
  // An index missing from the table, such as 4 or 20, gives the default code instead of an error.
  return {};
}

std::string NaceSectionLetter(int division) {
  return LetterOf(std::begin(kSectionLetters), std::end(kSectionLetters), division, "TQ6Nace.CodeLetter1");
}

std::string NaceSubsectionLetter(int division) {
  return LetterOf(std::begin(kSubsectionLetters), std::end(kSubsectionLetters), division, "TQ6Nace.CodeLetter2");
}

// ---- The node ----------------------------------------------------------------------

TQ6Nace::TQ6Nace() = default;
TQ6Nace::~TQ6Nace() = default;

std::int32_t TQ6Nace::FullId() const {
  // Ends the recursion: the id is packed level by level from the root down, and the root adds
  // nothing. A class directly below a division passes level 3 with the division's id as its parent
  // part.
  if (FLevel == 0) return 0;
  const auto* parent = dynamic_cast<const TQ6Nace*>(Parent());
  return PackedTreeId(parent ? parent->FullId() : 0, FLevel, FId, "TQ6Nace.GetFullId");
}

std::string TQ6Nace::NameExtended() const { return cl1() + cl2() + " " + GetCodeText() + " " + GetName(); }

std::string TQ6Nace::Bezeichnung() const { return Tr("Nace Codes"); }

std::string TQ6Nace::DefTableName() const { return "nace_codes"; }

// Builds the tree when the context has none yet.
TQ6HierachicObject* TQ6Nace::GetRoot() const { return &NaceTree(); }

void TQ6Nace::FillComboBox(TComboItems& items, TFillCombo filler, int /*identLevel*/, int childLevel) const {
  // This first row carries no node; SelectNaceInCombo relies on its place and skips row 0.
  if (filler == TFillCombo::fc_All || filler == TFillCombo::fc_None) items.push_back({FillComboText(filler), nullptr});
  struct TStep {
    const TQ6HierachicObject* Node;
    int Depth;
  };
  // A stack of its own replaces recursion. childLevel counts the levels to list, starting with
  // this node's own: from the root, 2 gives the divisions and 3 adds the groups.
  std::vector<TStep> pending{{this, childLevel}};
  while (!pending.empty()) {
    const TStep step = pending.back();
    pending.pop_back();
    const auto& node = static_cast<const TQ6Nace&>(*step.Node);
    // The sibling is pushed before the child, so the child is popped first and a node's subtree is
    // listed ahead of its next sibling. Siblings of the starting node are listed too.
    if (node.RightSib()) pending.push_back({node.RightSib(), step.Depth});
    if (node.Child() && step.Depth > 1) pending.push_back({node.Child(), step.Depth - 1});
    // Leaves out the starting node when it has no parent, which is the root. The items hold bare
    // pointers into the tree and must not be used after it is freed.
    if (node.Parent() || &node != this)
      items.push_back({node.GetCodeText() + " " + node.GetName(), const_cast<TQ6Nace*>(&node)});
  }
}

TQ6Nace& TQ6Nace::AddNode(std::uint8_t id, std::uint8_t level, const TNaceCode& code) {
  const std::string name = NaceName(RecordBits(code));
  // The library name serves as both the domestic and the English name. CreateChild gives no
  // TQ6Nace node unless RegisterNaceClasses has run.
  auto* node = dynamic_cast<TQ6Nace*>(CreateChild(name, name));
  if (!node) throw EQ6InternalError("TQ6Nace.CreateChildWithId: class not registered");
  node->FLevel = level;
  node->FId = id;
  node->FNaceCode = code;
  return *node;
}

TQ6Nace& TQ6Nace::CreateChildWithId(std::uint8_t id) {
  // Starts from this node's code and fills the next part: id 4 below division 27 gives 27.4, and
  // id 1 below that gives 27.41. A class (level 3) can have no children and raises the error.
  TNaceCode code = FNaceCode;
  switch (FLevel) {
    case 0:
      code = TNaceCode{0, id, 0, 0};
      break;
    case 1:
      code.Group = id;
      break;
    case 2:
      code.Class = id;
      break;
    default:
      throw EQ6InternalError("TQ6Nace.CreateChildWithId");
  }
  return AddNode(id, static_cast<std::uint8_t>(FLevel + 1), code);
}

TQ6Nace& TQ6Nace::CreateEnkelWithId(std::uint8_t id) {
  // Adds a node two levels down and leaves the part between at 0. BuildNaceTree uses this for
  // classes directly below a division: id 1 below division 2 gives code 2.01 at level 3.
  switch (FLevel) {
    case 0:
      return AddNode(id, 2, TNaceCode{0, 0, id, 0});
    case 1:
      return AddNode(id, 3, TNaceCode{0, FNaceCode.Division, 0, id});
    default:
      throw EQ6InternalError("TQ6Nace.CreateChildWithId");
  }
}

void TQ6Nace::CreateChilds(std::uint8_t first, std::uint8_t last) {
  // The counter is an int, since a byte would wrap round and never pass a `last` of 255. Nothing
  // is created when first is greater than last.
  for (int id = first; id <= last; ++id) CreateChildWithId(static_cast<std::uint8_t>(id));
}

void TQ6Nace::ReloadNode() {
  // The root's name does not come from the name library; BuildNaceTree sets it.
  if (FLevel == 0) return;
  const std::string name = NaceName(RecordBits(FNaceCode));
  SetDomName(name);
  SetEngName(name);
}

int SelectNaceInCombo(const TComboItems& items, const TNaceCode& code) {
  const std::int32_t wanted = NaceCodeToInt(code);
  // Starts at 1 because row 0 is taken to be the entry without a node. The result is the row's
  // index in `items`, or -1 when no node has the code.
  for (std::size_t i = 1; i < items.size(); ++i) {
    const auto* node = dynamic_cast<const TQ6Nace*>(items[i].Object);
    if (node && NaceCodeToInt(node->Code()) == wanted) return static_cast<int>(i);
  }
  return -1;
}

const TQ6Nace* FindNaceNode(const TNaceCode& code) {
  const std::int32_t wanted = NaceCodeToInt(code);
  // The division 0 stands first below the root, so the first match of the
  // code 0 is that division, never the root.
  const TQ6Nace* found = nullptr;
  NaceTree().ForEachBelow([&](const TQ6HierachicObject& node) {
    const auto& nace = static_cast<const TQ6Nace&>(node);
    // The walk is not stopped at a match, so the test of `found` keeps the first one from being
    // overwritten.
    if (!found && NaceCodeToInt(nace.Code()) == wanted) found = &nace;
  });
  return found;
}

std::string NaceSectorName(const TNaceCode& code) {
  const TQ6Nace* node = FindNaceNode(code);
  // A code without a node, such as division 3, is shown as its number text.
  return node ? node->GetName() : NaceCodeToText(code);
}

// Has to run before the tree is first built, since AddNode throws while the class is not
// registered.
void RegisterNaceClasses() { RegisterObjectClass<TQ6Nace>(); }

// ---- The tree ------------------------------------------------------------------------

TNaceTreeData BuildNaceTree() {
  TNaceTreeData data;
  data.Root = std::make_unique<TQ6Nace>();
  TQ6Nace& root = *data.Root;
  root.InitValues();
  root.SetEngName("NaceCodes");
  root.SetDomName(Tr("Nace Codes"));
  for (const TNaceDivisionRow& row : kNaceDivisions) {
    TQ6Nace& division = root.CreateChildWithId(row.Division);
    // The Plain rows (0, 12, 16 and 41) get a node but no bit in the set.
    if (row.Kind == TDivisionKind::Valid && row.Division <= 103) data.ValidDivisions.set(row.Division);
    for (const TTreeTableEntry& entry : ParseTreeTable(row.Groups)) {
      // A negative id marks classes listed without a group: "(1-2)" in division 2 gives 2.01 and
      // 2.02 directly below the division.
      if (entry.Id < 0) {
        for (int klass : entry.Children) division.CreateEnkelWithId(static_cast<std::uint8_t>(klass));
        continue;
      }
      TQ6Nace& group = division.CreateChildWithId(static_cast<std::uint8_t>(entry.Id));
      // Lists may have gaps: "8 (1-2, 5-7)" in division 74 gives 74.81, 74.82, 74.85, 74.86 and
      // 74.87.
      for (int klass : entry.Children) group.CreateChildWithId(static_cast<std::uint8_t>(klass));
    }
  }
  return data;
}

TQ6Nace& NaceTree() {
  TNaceTreeData& tree = ProgramNaceTree();
  // Root and ValidDivisions are replaced together, after the build has succeeded; if it throws,
  // the next call tries again.
  if (!tree.Root) tree = BuildNaceTree();
  return *tree.Root;
}

bool HasNaceTree() {
  // Looks without building, so that ChangeDataLanguage does not create a tree just to rename it.
  const TNaceTreePart* part = Q6().FindPart<TNaceTreePart>();
  return part && part->Tree.Root;
}

const TNaceDivisionSet& ValidNaceDivisions() {
  // Called for its effect: the set is filled while the tree is built.
  NaceTree();
  return ProgramNaceTree().ValidDivisions;
}

// Node pointers and the root reference handed out before are invalid afterwards. The next NaceTree
// call builds a new tree.
void FreeNaceTree() { ProgramNaceTree() = TNaceTreeData{}; }

const std::string& ChangeDataLanguage(std::string_view languageCode) {
  // The library has to be loaded before the reloads, which take their names from it. A NACE tree
  // not built yet needs no reload, as AddNode asks for the names when it is built.
  const std::string& letters = LoadCountryNamesLibrary(languageCode);
  if (HasNaceTree()) NaceTree().Reload();
  if (HasSnapTree()) SnapTree().Reload();
  return letters;
}

}  // namespace lirvo
