/// NACE codes (economic activities, revision 1.1): the four-byte code record
/// with its text form, the fixed NACE tree built in code with its section
/// letters, and the program-wide tree with the set of valid divisions.
#ifndef REFDATA_NACE_H
#define REFDATA_NACE_H

#include "core/hierarchic_object.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lirvo {

class TQ6BinaryReader;
class TQ6BinaryWriter;

/// The division numbers employment factors are indexed by.
inline constexpr int kTopNaceFirst = 1;
inline constexpr int kTopNaceLast = 100;
/// True for the divisions kTopNaceFirst..kTopNaceLast.
constexpr bool IsTopNaceDivision(int division) { return division >= kTopNaceFirst && division <= kTopNaceLast; }

/// A NACE code as stored in files: marker (0 a code is set, 255 none),
/// division, group digit, class digit.
struct TNaceCode {
  std::uint8_t Marker = 0;
  std::uint8_t Division = 0;
  std::uint8_t Group = 0;
  std::uint8_t Class = 0;

  /// Repairs an old code with division 0 and a group set (the group becomes
  /// the division); true when it changed something.
  bool Fix();
  /// The marker says "no code".
  bool IsInvalid() const { return Marker == 255; }
  /// The marker is 0 and the code is not of the old form (division 0, group set).
  bool IsValid() const { return Marker == 0 && !(Division == 0 && Group != 0); }
  /// All four bytes 0.
  void Clear() { *this = TNaceCode{}; }
  /// Marker 255, the rest 0.
  void SetInvalid() { *this = TNaceCode{255, 0, 0, 0}; }
  /// The four bytes in order.
  void Read(TQ6BinaryReader& reader);
  void Write(TQ6BinaryWriter& writer) const;

  friend bool operator==(const TNaceCode&, const TNaceCode&) = default;
};

/// division << 16 + group << 8 + class (the marker is ignored): the value
/// codes are compared by.
std::int32_t NaceCodeToInt(const TNaceCode& code);
/// Marker from bits 24-31, division 16-23, group 8-15, class 0-7.
TNaceCode IntToNaceCode(std::int32_t value);
/// "35.11", "2.01", "15": the division, then "." with group and class digit
/// when either is set (the class only when set).
std::string NaceCodeToText(const TNaceCode& code);
/// The code of a text as NaceCodeToText writes it (blanks around it allowed):
/// the part before "." is the division, of the characters after it the first
/// is the group and the second the class. EConvertError for a part that is no
/// number, ERangeError for a value above 255.
TNaceCode TextToNaceCode(std::string_view text);
/// The code of an activity index of old process files (division and group);
/// four zero bytes for an index not in the table.
TNaceCode OldNaceIndexToCode(int index);

/// The section letter of a division ("" for 0); EQ6InternalError
/// "TQ6Nace.CodeLetter1" for a division that does not exist.
std::string NaceSectionLetter(int division);
/// The subsection letter of a division ("" for 0); EQ6InternalError
/// "TQ6Nace.CodeLetter2" for a division that does not exist.
std::string NaceSubsectionLetter(int division);

/// The divisions that name employment-factor rows (0..103).
using TNaceDivisionSet = std::bitset<104>;

/// A node of the NACE tree: root (level 0), division, group or class.
class TQ6Nace : public TQ6HierachicObject {
  LIRVO_CLASS_NAME(TQ6Nace)
  LIRVO_CLASS_TAG(kTagTQ6Nace)

 public:
  TQ6Nace();
  ~TQ6Nace() override;

  /// The node's number within its parent.
  std::uint8_t Id() const { return FId; }
  const TNaceCode& Code() const { return FNaceCode; }
  /// 0 root, 1 division, 2 group, 3 class.
  std::uint8_t Level() const { return FLevel; }
  /// 0 for the root; else the parent's FullId plus the id shifted by level
  /// (division << 16, group << 8, class). EQ6InternalError "TQ6Nace.GetFullId"
  /// for a level above 3.
  std::int32_t FullId() const;
  /// Section letter of the node's division.
  std::string cl1() const { return NaceSectionLetter(FNaceCode.Division); }
  /// Subsection letter of the node's division.
  std::string cl2() const { return NaceSubsectionLetter(FNaceCode.Division); }
  /// NaceCodeToText of the node's code.
  std::string GetCodeText() const { return NaceCodeToText(FNaceCode); }
  /// cl1 + cl2 + " " + code text + " " + name ("DA 15.11 <name>").
  std::string NameExtended() const;

  /// "Nace Codes" in the user's language.
  std::string Bezeichnung() const override;
  /// "nace_codes".
  std::string DefTableName() const override;
  /// The program-wide NACE tree (NaceTree()). Borrowed.
  TQ6HierachicObject* GetRoot() const override;
  /// Adds the filler entry (fc_All, fc_None), then this node and its following
  /// siblings, each as code text, a blank and name, without indentation (the
  /// root is not listed); children are visited while `childLevel` is above 1
  /// (10 lists the whole tree, 2 the divisions).
  void FillComboBox(TComboItems& items, TFillCombo filler, int identLevel, int childLevel) const override;

  /// A new node one level below with `id` as its number: the division below
  /// the root, the group below a division, the class below a group; named from
  /// the name library. EQ6InternalError "TQ6Nace.CreateChildWithId" below a
  /// class. Borrowed from the tree.
  TQ6Nace& CreateChildWithId(std::uint8_t id);
  /// A new node two levels below without the level between: below the root a
  /// group, below a division a class with group 0. EQ6InternalError
  /// "TQ6Nace.CreateChildWithId" on other levels. Borrowed from the tree.
  TQ6Nace& CreateEnkelWithId(std::uint8_t id);
  /// CreateChildWithId for each id from `first` to `last`.
  void CreateChilds(std::uint8_t first, std::uint8_t last);

 protected:
  /// Every node but the root takes the library's name of its code.
  void ReloadNode() override;

 private:
  TQ6Nace& AddNode(std::uint8_t id, std::uint8_t level, const TNaceCode& code);

  std::uint8_t FId = 0;
  TNaceCode FNaceCode;
  std::uint8_t FLevel = 0;
};

/// The index of the first entry from index 1 on whose node has the code of
/// `code` (NaceCodeToInt); -1 when none matches (the selection stays).
int SelectNaceInCombo(const TComboItems& items, const TNaceCode& code);

/// The node of `code` in the program-wide tree (codes compared by
/// NaceCodeToInt, the marker ignored); nullptr when the tree has no such code.
/// Borrowed.
const TQ6Nace* FindNaceNode(const TNaceCode& code);
/// The name of the sector of `code` in the data language; the code's text
/// when the tree has no such code.
std::string NaceSectorName(const TNaceCode& code);

/// Registers TQ6Nace in the object class registry.
void RegisterNaceClasses();

/// The NACE tree and the divisions that build it.
struct TNaceTreeData {
  std::unique_ptr<TQ6Nace> Root;
  TNaceDivisionSet ValidDivisions;
};

/// A new NACE tree: the root ("NaceCodes", domestic "Nace Codes"), division 0,
/// then every division with its groups and classes in ascending order, named
/// from the name library. Needs TQ6Nace registered.
TNaceTreeData BuildNaceTree();

/// The program-wide NACE tree (the current context's); built on first use.
/// Borrowed until freed.
TQ6Nace& NaceTree();
/// True while the current context's NACE tree is built.
bool HasNaceTree();
/// The divisions of the program-wide tree that name employment-factor rows.
const TNaceDivisionSet& ValidNaceDivisions();
/// Frees the program-wide tree (the next use builds it again).
void FreeNaceTree();

/// Loads the name library of another data language (letters or a language
/// code, see LoadCountryNamesLibrary) and refreshes the names of the NACE and
/// SNAP trees that are built. Answers the letters in use; raises
/// ENameLibraryError when no library can be loaded (the old one stays).
const std::string& ChangeDataLanguage(std::string_view languageCode);

}  // namespace lirvo

#endif
