/// Locations: country codes and world regions, the location tree node
/// (world, regions, countries and the user's sublocations), the program-wide
/// location tree of the current project and its part file (".ggr").
#ifndef REFDATA_LOCATIONS_H
#define REFDATA_LOCATIONS_H

#include "core/clock.h"
#include "core/hierarchic_object.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace lirvo {

class TQ6BinaryReader;
class TQ6BinaryWriter;

// ---- Country codes and regions -------------------------------------------------

/// A country as (L1 − 64) × 30 + 1070 + (L2 − 64) of its two ISO letters.
using TCountryCode = std::uint16_t;
/// "AA": the whole world.
inline constexpr TCountryCode kWorldCountryCode = 1101;
/// "ZZ": an unknown country.
inline constexpr TCountryCode kUnknownCountryCode = 1876;

/// True for a code of two letters A..Z (1101..1876 without the gaps between
/// one first letter and the next).
bool IsCountryCode(int code);
/// The code of two letters (a..z taken as A..Z). ERangeError for anything but
/// two letters.
TCountryCode LettersToCountryCode(char first, char second);
/// The same for a text of exactly two letters.
TCountryCode LettersToCountryCode(std::string_view letters);
/// The two upper-case letters of a code; ERangeError for no country code.
std::string CountryCodeToLetters(TCountryCode code);
/// The short name: the world's name for 1101, one letter for AT, BE, DE, ES,
/// FR, IT, LU, PT and SE ("A", "B", "D", ...), the two letters otherwise.
std::string CountryShortName(TCountryCode code);

/// The world region of a country (fixed table); 0 for AA, ZZ and every code
/// not in the table.
std::uint8_t CountryRegion(TCountryCode code);

/// The world regions below the world in tree order: each top region followed
/// by its sub-regions.
inline constexpr std::array<std::uint8_t, 22> kWorldRegions{10, 12, 14, 15, 16, 20, 22, 25, 26, 27, 30,
                                                            33, 35, 36, 40, 41, 42, 43, 45, 50, 51, 52};
/// True for 0 (the world) and the ids of kWorldRegions.
bool IsRegionId(int region);

/// The fixed GUID of a region: the null GUID with the last byte set to the id
/// (so the world, region 0, has the null GUID).
TGUID RegionGUID(std::uint8_t region);
/// The fixed GUID of a country: the null GUID with bytes 14 and 15 set to its
/// letters (Germany: {00000000-0000-0000-0000-000000004445}).
TGUID CountryGUID(TCountryCode code);

/// The kind of a location node.
enum class TKindLocation : std::uint8_t { lRegion = 0, lCountry = 1, lSubLocation = 2 };

// ---- The location node -----------------------------------------------------------

/// A node of the location tree. Regions and countries are fixed (named by the
/// name library in the data language, GUIDs derived from their numbers);
/// sublocations are user data with names and GUIDs of their own.
class TQ6Location : public TQ6HierachicObject {
  LIRVO_CLASS_NAME(TQ6Location)
  LIRVO_CLASS_TAG(kTagTQ6Location)

 public:
  /// A plain node (a sublocation of the world code); InitValues finishes it.
  TQ6Location();
  ~TQ6Location() override;

  /// A new world root: a region node of region 0 and code 1101 with the world
  /// GUID (the null GUID with last byte 1; FixUp turns it into region 0's
  /// GUID, the null GUID). The caller owns it.
  [[nodiscard]] static std::unique_ptr<TQ6Location> CreateWorld();

  // ---- Data ------------------------------------------------------------------

  TCountryCode CountryCode() const { return FCountryCode; }
  /// Sets the country and with it the region (CountryRegion). ERangeError
  /// for no country code.
  void SetCountryCode(TCountryCode code);
  std::uint8_t RegionCode() const { return FRegionCode; }
  TKindLocation KindLocation() const { return FKindLocation; }
  /// The parent GUID read from a location record (null otherwise).
  const TGUID& StoredParentLocation() const { return FParentLocation; }

  /// Region: the region's name; country: the country's name (both from the
  /// name library); sublocation: the stored name.
  std::string GetName() const override;
  /// Region or country: its name; sublocation: the country's short name, "-"
  /// and the name.
  std::string ShortName() const;
  /// "Region <name>", "Land <name> (<region>)" or "Ortsbezug <name>
  /// (<region>/<country>/<short name>)", the words in the user's language.
  std::string Description() const;
  /// The text that stands in for the flag picture: the country's short name;
  /// empty for the unknown country ZZ (regions: the world's name).
  std::string FlagText() const;
  /// The stored parent GUID; when it is null, a country's region GUID or a
  /// sublocation's country GUID, looked up in the node's tree (a failing
  /// lookup is reported as ignored and the stored GUID answered).
  TGUID GetParentLocation() const;

  // ---- Overrides -----------------------------------------------------------------

  /// "Ortsbezüge" in the user's language.
  std::string Bezeichnung() const override;
  /// "locations".
  std::string DefTableName() const override;
  /// The program-wide location tree (LocationTree()). Borrowed.
  TQ6HierachicObject* GetRoot() const override;
  /// False for regions (their chains keep the creation order), true for
  /// countries and sublocations (their chains are kept in name order).
  bool Sorted() const override;
  /// Countries and sublocations.
  bool GetCanInsert() const override;
  /// Sublocations only.
  bool GetCanRename() const override;
  /// Regions and countries always; a sublocation while the installed
  /// location use (InstallLocationUse) finds a process inside it.
  bool GetIsReadOnly() const override;
  /// Inherited, then code 1101, region 0, a sublocation, changed now, no parent GUID.
  void InitValues() override;
  TDateTime GetLastModified() const override { return FLastModified; }
  void SetLastModified(TDateTime date) override { FLastModified = date; }
  /// A change of a node of the tree (its names): the last change becomes
  /// now, the tree is marked modified and the windows hear of it. Nothing
  /// while loading or for a node that is not in a tree yet.
  void ObjectChanged() override;
  /// Shows the Description in a message box.
  void ShowIt() override;
  /// <a href="../loc/{GUID}.htm">short name</a>.
  std::string GetHtmlLink() const override;
  /// <a href="../loc/{GUID}.htm"><img border="0" src="loc:{GUID}" width="24" height="12"></a>.
  std::string GetImageTag() const override;

  /// The location record without its class tag: kind (Int8), country code
  /// (Int16), for a sublocation its GUID, the parent GUID (the parent's when
  /// the parent is a sublocation, else null), domestic and English name (short
  /// strings, longer names cut), last change (Double) and locale (Word); then
  /// Int16 0.
  void Store(TQ6BinaryWriter& writer) const override;
  /// Reads what Store writes. A kind outside 0..2, no country code or a wrong
  /// end tag raise EQ6Error naming the file and the value; so does data cut short.
  void Load(TQ6BinaryReader& reader) override;

  // ---- Building the tree -----------------------------------------------------

  /// A new region below this region node (EQ6InternalError
  /// "TQ6Location.CreateRegion" on another kind). Borrowed from the tree.
  TQ6Location* CreateRegion(std::uint8_t region);
  /// A new country below its region (CountryRegion of the code, searched from
  /// the root of this node's tree; region 0 is the root). EQ6InternalError
  /// "TQ6Location.CreateCountry 1" when the region is not in the tree, "… 2"
  /// when the class is not registered. Borrowed from the tree.
  TQ6Location* CreateCountry(TCountryCode code);
  /// A new node below this one: a sublocation named `name`, or for an empty
  /// name a country. On a root a sublocation goes below its country (created
  /// when missing) and a country below its region (the root when the tree
  /// lacks it). nullptr when the class is not registered. Borrowed.
  TQ6Location* CreateChildLocation(TCountryCode code, const std::string& name);
  /// The country of `code` in this node's tree; created below its region when
  /// missing. ERangeError for no country code. Borrowed from the tree.
  TQ6Location* FindOrCreateCountry(TCountryCode code);

  // ---- Searching (depth first) -------------------------------------------------

  /// The country with `code` among this node, its following siblings and,
  /// below regions, their subtrees (a country's and a sublocation's children
  /// are not searched); nullptr when there is none. Borrowed.
  TQ6Location* GetCountry(TCountryCode code) const;
  /// The region node with `region` among this node, its subtree and its
  /// following siblings (countries and sublocations are not searched below);
  /// nullptr when there is none. Borrowed.
  TQ6Location* GetRegion(std::uint8_t region) const;
  /// GetRegion of the country's region (CountryRegion).
  TQ6Location* GetRegionOfCountry(TCountryCode code) const;
  /// The node with `guid` among this node, its subtree and its following
  /// siblings; nullptr when there is none (and for the null GUID). Borrowed.
  TQ6Location* GetLocationByGUID(const TGUID& guid) const;
  /// The first node, depth first, whose name equals `name`; nullptr when none. Borrowed.
  TQ6Location* FindByName(const std::string& name) const;
  /// The root of the tree this node is in (itself when it has no parent). Borrowed.
  TQ6Location& TreeRoot() const;
  /// A user's removal of this node (not the root): its children join its
  /// parent, the tree is repaired and marked modified. The node is gone
  /// afterwards.
  void Remove();

  // ---- The location part file -------------------------------------------------

  /// Writes the record (class tag and Store) of every country and sublocation
  /// of this node, its subtree and its following siblings, depth first; regions
  /// are not written. The part file is written from the root's first child.
  void ExportToStream(TQ6BinaryWriter& writer) const;
  /// Reads one location record (class tag 21195, else EQ6Error
  /// "ReadLocationFromStream 1" naming the file and the tag). The caller owns the node.
  [[nodiscard]] static std::unique_ptr<TQ6Location> ReadLocationRecord(TQ6BinaryReader& reader);
  /// Called on a root: reads location records up to the end of the data (for
  /// files above version 224) and places every record whose GUID, and for a
  /// country whose code, is not in the tree yet (InsertLocation); the others,
  /// and region records (regions are fixed), are dropped. A sublocation whose
  /// parent GUID is not in the tree raises EQ6Error naming the file and the
  /// GUID; one whose parent GUID names a region or a country loses it and goes
  /// below its own country. Then FixUp on the tree.
  void AppendFrom(TQ6BinaryReader& reader);
  /// Called on a root: places `node` (detached) below its region (a country),
  /// below its country (a sublocation with null parent GUID; the country is
  /// created when missing) or below the node with its parent GUID. Raises
  /// EQ6InternalError "TQ6Location.InsertLocation" when that parent is not in
  /// the tree or for a region. Returns the node, borrowed from the tree.
  TQ6Location& InsertLocation(std::unique_ptr<TQ6Location> node);

 protected:
  bool FixUpNode() override;

 private:
  TCountryCode FCountryCode = kWorldCountryCode;
  std::uint8_t FRegionCode = 0;
  TKindLocation FKindLocation = TKindLocation::lSubLocation;
  TDateTime FLastModified = 0;
  TGUID FParentLocation;
};

/// `node` as a location; nullptr for nullptr or another class.
inline TQ6Location* AsLocation(TQ6HierachicObject* node) { return dynamic_cast<TQ6Location*>(node); }

/// Registers TQ6Location in the object class registry.
void RegisterLocationClasses();

/// Whether a sublocation is in use, which only the layers that know the
/// project's processes can tell; the project layer installs its answer here
/// when it registers its classes.
class ILocationUse {
 public:
  virtual ~ILocationUse() = default;
  /// True when a process of the current project lies inside `location`.
  virtual bool InUse(const TQ6Location& location) const = 0;
};
/// Installs the location use of the current context (nullptr removes it:
/// then no sublocation is in use).
void InstallLocationUse(std::unique_ptr<ILocationUse> use);

// ---- The program-wide tree -------------------------------------------------------

/// A new location tree: the world ("Locations", domestic "Ortsbezüge"), the
/// regions 10 (12, 14, 15, 16), 20 (22, 25, 26, 27), 30 (33, 35, 36), 40 (41,
/// 42, 43, 45) and 50 (51, 52) in this order, then the countries AA, DZ, DE,
/// US and ZZ. Needs TQ6Location registered. The caller owns it.
[[nodiscard]] std::unique_ptr<TQ6Location> BuildLocationTree();

/// The location tree of the current project, kept by the current context; a
/// freshly built one is installed on first use. Borrowed until the tree is
/// replaced or freed.
TQ6Location& LocationTree();
/// True while the current context has a location tree installed.
bool HasLocationTree();
/// Installs `tree` (may be nullptr) in the current context and hands the
/// previous one to the caller. Links resolve by number and GUID, so they follow
/// the new tree.
[[nodiscard]] std::unique_ptr<TQ6Location> SetLocationTree(std::unique_ptr<TQ6Location> tree);
/// Frees the installed tree.
void FreeLocationTree();

/// The location part file's extension.
inline constexpr const char* kLocationFileExt = ".ggr";

/// A new tree (BuildLocationTree) with the records of the location part file
/// `file` appended. Raises the file reader's errors and those of AppendFrom.
/// The caller owns (and usually installs) it.
[[nodiscard]] std::unique_ptr<TQ6Location> LoadLocationFile(const std::filesystem::path& file);
/// Writes the tree of `root` to `file` (header and records, from the root's
/// first child), replacing the file atomically; on an error the file stays as
/// it was.
void SaveLocationFile(const TQ6Location& root, const std::filesystem::path& file);

}  // namespace lirvo

#endif
