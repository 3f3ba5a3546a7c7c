/*
 * Keeps a tree of regions, countries and sublocations for each context, and converts between
 * country letters, codes, regions and GUIDs. BuildLocationTree makes the fixed regions and a few
 * countries; further countries appear on demand through FindOrCreateCountry, and AppendFrom adds
 * the records of a part file through InsertLocation. Nodes below the root come from the class
 * registry, so RegisterLocationClasses must run before a tree is built. Building and searching
 * start from the node's own tree, which lets them work on one that is not installed yet, while
 * LocationTree hands out the installed one and builds it on first use.
 */
#include "refdata/locations.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/html_escape.h"
#include "core/part_file.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "refdata/name_library.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace lirvo {

namespace {

constexpr int kLetterBase = 64;  // 'A' - 1

/// The countries of each world region, as in the region table.
struct TRegionCountries {
  std::uint8_t Region;
  const char* Letters;  // two letters each, separated by blanks
};

// A code in no row, such as AA or ZZ, keeps region 0 and so belongs to the root. The pairs must
// stand exactly one blank apart, also where a literal is continued on the next line, because
// RegionTable steps through them by threes.
constexpr TRegionCountries kRegionCountries[] = {
    {12, "DZ EG EH LY MA SY TN"},
    {14, "BF BJ CI CV DJ GA GH GM GN GQ GW LR MR NE NG SN"},
    {15, "AO BW CD CG LS MW MZ NA SZ ZA ZM ZW"},
    {16, "BI CF CM ER ET KE KM MG ML MU RE RW SC SD SL SO SS ST TD TZ UG"},
    {22, "CA GL US"},
    {25, "AR BO BR BZ CL CO EC FK GY MX PE PY SR UY VE"},
    {26, "CR GT HN NI PA PR SV"},
    {27, "AG AN BB BM BS CU DM DO GD GF GP GU HT JM KN LC MQ SH TT VC VG VI"},
    {33, "AE IL IQ IR JO KW LB OM PS QA SA TR YE"},
    {35, "BD BH BN BT CN ID IN KH KP KR LA LK MM MV MY NP PH PK SG TH TP TW VN"},
    {36, "AF AZ KG KZ MN TJ TM UZ"},
    {41, "AD AT BE BG CH CY CZ DE DK EE ES FI FO FR GB GR HR HU IE IS IT LI LT LU LV MC MT NL NO PL PT RO SE "
         "SI SK SM VA"},
    {42, "AM BY GE RU"},
    {43, "CS MD ME MK RS UA XK"},
    {45, "AL BA"},
    {50, "MH"},
    {51, "AU"},
    {52, "CK FJ FM JP KI NC NR NU NZ PF PG PW SB TG TK TO TV VU WS"},
};

/// Countries whose short name is a single letter.
struct TShortName {
  const char* Letters;
  const char* Short;
};
// Letters missing here are used as they are: DE is shortened to D, US stays US.
constexpr TShortName kOneLetterNames[] = {{"AT", "A"}, {"BE", "B"}, {"DE", "D"}, {"ES", "E"}, {"FR", "F"},
                                          {"IT", "I"}, {"LU", "L"}, {"PT", "P"}, {"SE", "S"}};

/// The top regions with their sub-regions, in the order the tree is built.
struct TRegionBranch {
  std::uint8_t Top;
  std::vector<std::uint8_t> Subs;
};
// BuildLocationTree creates the nodes in this order. A region named in kRegionCountries has to
// appear here too, since CreateCountry throws when the region of a country has no node.
const std::vector<TRegionBranch>& RegionBranches() {
  static const std::vector<TRegionBranch> branches{
      {10, {12, 14, 15, 16}}, {20, {22, 25, 26, 27}}, {30, {33, 35, 36}}, {40, {41, 42, 43, 45}}, {50, {51, 52}}};
  return branches;
}

/// The countries every new tree starts with.
constexpr const char* kInitialCountries[] = {"AA", "DZ", "DE", "US", "ZZ"};

// Plain ASCII tests, independent of the locale. An umlaut is no letter here, which keeps the code
// arithmetic within 1 to 26.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/// Region of every code 1101..1876.
const std::array<std::uint8_t, kUnknownCountryCode - kWorldCountryCode + 1>& RegionTable() {
  // Built on the first call and kept. The braces set the entries to 0, so codes without a row,
  // including the gaps between letter blocks, read as the world region.
  static const auto table = [] {
    std::array<std::uint8_t, kUnknownCountryCode - kWorldCountryCode + 1> result{};
    for (const auto& entry : kRegionCountries) {
      const std::string_view letters(entry.Letters);
      // Each step covers two letters and a blank, so DZ EG is read at 0 and 3. For DZ the index is
      // 1216 - 1101 = 115.
      for (std::size_t i = 0; i + 1 < letters.size(); i += 3)
        result[LettersToCountryCode(letters[i], letters[i + 1]) - kWorldCountryCode] = entry.Region;
    }
    return result;
  }();
  return table;
}

/// The location use the current context got from the project layer.
struct TLocationUsePart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Refdata;
  std::unique_ptr<ILocationUse> Use;
};

/// The context's location tree: the current project's, handed in and out by
/// the project layer (whose parts go before this one), or one built on first use.
struct TLocationTreePart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Refdata;
  std::unique_ptr<TQ6Location> Tree;
};

// Returns the owning slot itself, which may be empty; LocationTree is the one that fills it.
std::unique_ptr<TQ6Location>& ProgramLocationTree() { return Q6().Part<TLocationTreePart>().Tree; }

/// A new, plain node of the class registered for locations; nullptr when none is.
[[nodiscard]] std::unique_ptr<TQ6Location> NewLocation() { return CreateObjectAs<TQ6Location>(TQ6Location::kRegID); }

// Opens the anchor only; the callers append the closing tag.
std::string AnchorToPage(const TGUID& guid) { return "<a href=\"../loc/" + GUIDToString(guid) + ".htm\">"; }

}  // namespace

// ---- Country codes and regions ---------------------------------------------------

bool IsCountryCode(int code) {
  if (code < kWorldCountryCode || code > kUnknownCountryCode) return false;
  // Codes run in blocks of 30 of which 26 are used: 1195 gives 125 % 30 = 5, the letter E, while
  // 1127 gives 27 and is refused. Without this test CountryCodeToLetters would produce characters
  // that are not letters.
  const int second = (code - 1070) % 30;
  return second >= 1 && second <= 26;
}

TCountryCode LettersToCountryCode(char first, char second) {
  if (!IsLetter(first) || !IsLetter(second))
    throw ERangeError("Country letters '" + std::string{first, second} + "' are no country code");
  // For DE this is 4 * 30 + 1070 + 5 = 1195. AA gives 1101 and ZZ 1876, the ends of the range, and
  // lower case gives the same codes.
  return static_cast<TCountryCode>((Upper(first) - kLetterBase) * 30 + 1070 + (Upper(second) - kLetterBase));
}

TCountryCode LettersToCountryCode(std::string_view letters) {
  if (letters.size() != 2) throw ERangeError("Country letters '" + std::string(letters) + "' are no country code");
  return LettersToCountryCode(letters[0], letters[1]);
}

std::string CountryCodeToLetters(TCountryCode code) {
  if (!IsCountryCode(code)) throw ERangeError("Country code " + std::to_string(code) + " out of range");
  // Undoes the formula of LettersToCountryCode: 1195 - 1070 = 125, where 125 / 30 = 4 is D and 125
  // % 30 = 5 is E. The second letter is at most 26, so it does not carry into the first.
  return {static_cast<char>((code - 1070) / 30 + kLetterBase), static_cast<char>((code - 1070) % 30 + kLetterBase)};
}

std::string CountryShortName(TCountryCode code) {
  // The world is answered with its full name, other codes with one or two letters.
  if (code == kWorldCountryCode) return CountryName(code);
  const std::string letters = CountryCodeToLetters(code);
  for (const auto& entry : kOneLetterNames)
    if (letters == entry.Letters) return entry.Short;
  return letters;
}

std::uint8_t CountryRegion(TCountryCode code) {
  // Only the range is tested, which is what the table index needs; a code in a gap reads 0 from
  // the table.
  if (code < kWorldCountryCode || code > kUnknownCountryCode) return 0;
  return RegionTable()[code - kWorldCountryCode];
}

bool IsRegionId(int region) {
  return region == 0 || std::find(kWorldRegions.begin(), kWorldRegions.end(), region) != kWorldRegions.end();
}

TGUID RegionGUID(std::uint8_t region) {
  TGUID guid;
  guid.D4[7] = region;
  return guid;
}

// The GUID follows from the code alone, so a country has the same one in every tree and its record
// need not carry it. Germany gets 68 and 69, the character codes of D and E, in the last two
// bytes; RegionGUID sets only the last one, which keeps the two kinds apart.
TGUID CountryGUID(TCountryCode code) {
  const std::string letters = CountryCodeToLetters(code);
  TGUID guid;
  guid.D4[6] = static_cast<std::uint8_t>(letters[0]);
  guid.D4[7] = static_cast<std::uint8_t>(letters[1]);
  return guid;
}

// ---- The location node -------------------------------------------------------------

TQ6Location::TQ6Location() = default;
TQ6Location::~TQ6Location() = default;

// The node is made directly, not through the class registry. Its kind and codes are set after
// InitValues, which would otherwise leave a sublocation.
std::unique_ptr<TQ6Location> TQ6Location::CreateWorld() {
  auto world = std::make_unique<TQ6Location>();
  world->InitValues();
  world->FKindLocation = TKindLocation::lRegion;
  world->FRegionCode = 0;
  world->FCountryCode = kWorldCountryCode;
  TGUID guid;
  guid.D4[7] = 1;
  world->SetGUID(guid);
  return world;
}

void TQ6Location::SetCountryCode(TCountryCode code) {
  if (!IsCountryCode(code)) throw ERangeError("Country code " + std::to_string(code) + " out of range");
  FCountryCode = code;
  // The region follows the code, here 41 for 1195. A bad code throws before either field changes.
  FRegionCode = CountryRegion(code);
}

// Region and country names are computed from the codes; a sublocation alone uses the name held by
// the base class.
std::string TQ6Location::GetName() const {
  switch (FKindLocation) {
    case TKindLocation::lRegion:
      return RegionName(FRegionCode);
    case TKindLocation::lCountry:
      return CountryName(FCountryCode);
    case TKindLocation::lSubLocation:
      break;
  }
  return TQ6HierachicObject::GetName();
}

std::string TQ6Location::ShortName() const {
  // A sublocation Halle in Germany reads D-Halle.
  if (FKindLocation == TKindLocation::lSubLocation) return CountryShortName(FCountryCode) + "-" + GetName();
  return GetName();  // a region's or a country's name
}

std::string TQ6Location::Description() const {
  switch (FKindLocation) {
    case TKindLocation::lRegion:
      return Tr("Region") + " " + RegionName(FRegionCode);
    case TKindLocation::lCountry:
      return Tr("Land") + " " + CountryName(FCountryCode) + " (" + RegionName(FRegionCode) + ")";
    case TKindLocation::lSubLocation:
      return Tr("Ortsbezug") + " " + GetName() + " (" + RegionName(FRegionCode) + "/" + CountryName(FCountryCode) +
             "/" + CountryShortName(FCountryCode) + ")";
  }
  // Reached only when the kind holds none of the three values.
  throw EQ6InternalError("TQ6Location.GetDescription");
}

std::string TQ6Location::FlagText() const {
  // An unknown country gives an empty text. A region made by CreateRegion carries the world's code
  // and so shows the world's name.
  if (FKindLocation != TKindLocation::lRegion && FCountryCode == kUnknownCountryCode) return {};
  return CountryShortName(FCountryCode);
}

TGUID TQ6Location::GetParentLocation() const {
  // A parent named by a record wins. Otherwise it is derived from the code: the region for a
  // country, the country for a sublocation. A region gets the null GUID.
  if (!FParentLocation.IsNull()) return FParentLocation;
  try {
    const TQ6Location& root = TreeRoot();
    if (FKindLocation == TKindLocation::lCountry) {
      if (const TQ6Location* region = root.GetRegionOfCountry(FCountryCode)) return region->GetGUID();
    } else if (FKindLocation == TKindLocation::lSubLocation) {
      if (const TQ6Location* country = root.GetCountry(FCountryCode)) return country->GetGUID();
    }
  } catch (const std::exception& e) {
    ShowIgnoredException("TQ6Location.GetParentLocation", e);
  }
  return FParentLocation;
}

std::string TQ6Location::Bezeichnung() const { return Tr("Ortsbezüge"); }

std::string TQ6Location::DefTableName() const { return "locations"; }

// Answers with the installed tree even for a node of another tree. TreeRoot climbs from the node
// itself and is the one to use while a tree is being built or loaded.
TQ6HierachicObject* TQ6Location::GetRoot() const { return &LocationTree(); }

bool TQ6Location::Sorted() const { return FKindLocation != TKindLocation::lRegion; }

bool TQ6Location::GetCanInsert() const { return FKindLocation != TKindLocation::lRegion; }

// GetName ignores stored names for regions and countries, so only a sublocation has a name to
// change.
bool TQ6Location::GetCanRename() const { return FKindLocation == TKindLocation::lSubLocation; }

bool TQ6Location::GetIsReadOnly() const {
  if (FKindLocation != TKindLocation::lSubLocation) return true;
  // Without an installed ILocationUse nothing counts as used, and a sublocation is not read-only.
  const TLocationUsePart* part = Q6().FindPart<TLocationUsePart>();
  return part && part->Use && part->Use->InUse(*this);
}

// A sublocation of the world is the starting state. Code that creates another kind has to set
// kind, codes and GUID after this call, or they would be overwritten.
void TQ6Location::InitValues() {
  TQ6HierachicObject::InitValues();
  FCountryCode = kWorldCountryCode;
  FRegionCode = 0;
  FKindLocation = TKindLocation::lSubLocation;
  FLastModified = Q6().Clock().Now();
  FParentLocation = NullGUID;
}

void TQ6Location::ObjectChanged() {
  // Before the node hangs in a tree there is no root to mark, and a date read from a file must
  // survive. The root has no parent and returns here as well.
  if (Loading() || Parent() == nullptr) return;
  FLastModified = Q6().Clock().Now();
  TreeRoot().SetModified(true);
  if (Q6().NotifyWindows) Q6().UI().ObjectChanged(*this);
}

void TQ6Location::ShowIt() { Q6().UI().ShowMessage(Description()); }

// The name is escaped because it can hold characters that mean something in HTML.
std::string TQ6Location::GetHtmlLink() const { return AnchorToPage(GetGUID()) + EncodeHtmlChars(ShortName()) + "</a>"; }

std::string TQ6Location::GetImageTag() const {
  return AnchorToPage(GetGUID()) + "<img border=\"0\" src=\"loc:" + GUIDToString(GetGUID()) +
         "\" width=\"24\" height=\"12\"></a>";
}

void TQ6Location::Store(TQ6BinaryWriter& writer) const {
  writer.WriteInt8(static_cast<std::int8_t>(FKindLocation));
  // The region id is not stored; Load derives it from this code.
  writer.WriteInt16(static_cast<std::int16_t>(FCountryCode));
  if (FKindLocation == TKindLocation::lSubLocation) {
    const auto* parent = dynamic_cast<const TQ6Location*>(Parent());
    // Only a sublocation is named as parent. A null GUID stands for the node's country, which
    // InsertLocation finds by its code.
    const bool parentIsSub = parent && parent->FKindLocation == TKindLocation::lSubLocation;
    writer.WriteGUID(GetGUID());
    writer.WriteGUID(parentIsSub ? parent->GetGUID() : NullGUID);
    writer.WriteShortString(CutShortString(DomName()));
    writer.WriteShortString(CutShortString(EngName()));
    writer.WriteDouble(FLastModified);
    writer.WriteWord(static_cast<std::uint16_t>(Locale()));
  }
  // Load expects an end tag of 0 at this place. A field added above has to be read there in the
  // same position.
  writer.WriteTag();
}

void TQ6Location::Load(TQ6BinaryReader& reader) {
  const std::size_t start = reader.Position();
  const std::int8_t kind = reader.ReadInt8();
  const std::int16_t code = reader.ReadInt16();
  CheckNotPastEnd(reader);
  const std::string where =
      reader.SourceName("location record") + ", location record at offset " + std::to_string(start);
  if (kind < 0 || kind > static_cast<int>(TKindLocation::lSubLocation))
    throw EQ6Error(where + ": kind " + std::to_string(kind) + " out of range");
  if (!IsCountryCode(code)) throw EQ6Error(where + ": country code " + std::to_string(code) + " out of range");
  FKindLocation = static_cast<TKindLocation>(kind);
  // Has to precede the switch, because it also sets the region code that the region GUID is made
  // from.
  SetCountryCode(static_cast<TCountryCode>(code));
  switch (FKindLocation) {
    case TKindLocation::lRegion:
      SetGUID(RegionGUID(FRegionCode));
      break;
    case TKindLocation::lCountry:
      SetGUID(CountryGUID(FCountryCode));
      break;
    case TKindLocation::lSubLocation:
      // Order and types mirror Store. The parent is kept only as a GUID here; InsertLocation turns
      // it into a place in the tree.
      SetGUID(reader.ReadGUID());
      FParentLocation = reader.ReadGUID();
      SetDomName(reader.ReadShortString());
      SetEngName(reader.ReadShortString());
      FLastModified = reader.ReadDouble();
      SetLocaleDirect(reader.ReadWord());
      break;
  }
  // A wrong tag shows that the reader lost its place within the record. Running past the end is
  // reported first.
  const std::int16_t endTag = reader.ReadInt16();
  CheckNotPastEnd(reader);
  if (endTag != 0)
    throw EQ6Error("ReadLocationFromStream 2 (" + where + ": end tag " + std::to_string(endTag) + ")");
}

bool TQ6Location::FixUpNode() {
  const bool result = TQ6HierachicObject::FixUpNode();
  if (FKindLocation == TKindLocation::lRegion)
    SetGUID(RegionGUID(FRegionCode));
  else if (FKindLocation == TKindLocation::lCountry)
    SetGUID(CountryGUID(FCountryCode));
  return result;
}

// ---- Building the tree ---------------------------------------------------------------

TQ6Location* TQ6Location::CreateRegion(std::uint8_t region) {
  if (FKindLocation != TKindLocation::lRegion) throw EQ6InternalError("TQ6Location.CreateRegion");
  // The names stay empty because GetName computes a region's name from its code.
  auto* node = AsLocation(CreateChild({}, {}));
  if (!node) throw EQ6InternalError("TQ6Location.CreateRegion");
  node->FCountryCode = kWorldCountryCode;
  node->FRegionCode = region;
  node->FKindLocation = TKindLocation::lRegion;
  node->SetGUID(RegionGUID(region));
  return node;
}

TQ6Location* TQ6Location::CreateCountry(TCountryCode code) {
  if (!IsCountryCode(code)) throw ERangeError("Country code " + std::to_string(code) + " out of range");
  // The region is searched from the root, whichever node the call started at: 1195 goes below
  // region 41, while AA and ZZ, with region 0, go directly below the root. An existing country is
  // not looked for here; FindOrCreateCountry does that first.
  TQ6Location* region = TreeRoot().GetRegionOfCountry(code);
  if (!region) throw EQ6InternalError("TQ6Location.CreateCountry 1");
  std::unique_ptr<TQ6Location> node = NewLocation();
  if (!node) throw EQ6InternalError("TQ6Location.CreateCountry 2");
  node->InitValues();
  node->SetCountryCode(code);
  node->FKindLocation = TKindLocation::lCountry;
  node->SetGUID(CountryGUID(code));
  return static_cast<TQ6Location*>(&region->InsertChild(std::move(node)));
}

TQ6Location* TQ6Location::CreateChildLocation(TCountryCode code, const std::string& name) {
  if (!IsCountryCode(code)) throw ERangeError("Country code " + std::to_string(code) + " out of range");
  TQ6Location* parent = this;
  // Only the root redirects the new node: code 1195 with a name goes below Germany, without a name
  // below region 41. Any other node takes the child directly.
  if (!Parent()) {
    // Sublocations hang below a country (which is where the part file puts
    // them back), countries below their region.
    parent = name.empty() ? GetRegionOfCountry(code) : FindOrCreateCountry(code);
    if (!parent) parent = this;
  }
  std::unique_ptr<TQ6Location> node = NewLocation();
  // Callers have to test for nullptr here, whereas CreateCountry throws.
  if (!node) return nullptr;
  node->InitValues();
  node->SetCountryCode(code);
  node->SetDomName(name);
  node->SetEngName(name);
  if (name.empty()) {
    node->FKindLocation = TKindLocation::lCountry;
    node->SetGUID(CountryGUID(code));
  }
  return static_cast<TQ6Location*>(&parent->InsertChild(std::move(node)));
}

TQ6Location* TQ6Location::FindOrCreateCountry(TCountryCode code) {
  if (!IsCountryCode(code)) throw ERangeError("Country code " + std::to_string(code) + " out of range");
  TQ6Location& root = TreeRoot();
  if (TQ6Location* country = root.GetCountry(code)) return country;
  return root.CreateCountry(code);
}

// ---- Searching ------------------------------------------------------------------------

void TQ6Location::Remove() {
  // Fetched before Delete, since the way up through the parent links cannot be relied on
  // afterwards. Nothing below touches this node again.
  TQ6Location& root = TreeRoot();
  Delete();
  root.FixUp();
  root.SetModified(true);
}

TQ6Location& TQ6Location::TreeRoot() const {
  const TQ6HierachicObject* node = this;
  while (node->Parent()) node = node->Parent();
  // Every node of a location tree is a location.
  return *const_cast<TQ6Location*>(static_cast<const TQ6Location*>(node));
}

TQ6Location* TQ6Location::GetCountry(TCountryCode code) const {
  // Depth first along the tree's own links, without a stack to allocate:
  // every location link read or resolved asks this. Every node of a location
  // tree is a location.
  const TQ6HierachicObject* top = Parent();
  // Only regions are entered. When the start is not the root, the walk also covers its right
  // siblings.
  const TQ6HierachicObject* node = this;
  while (node) {
    const auto& location = static_cast<const TQ6Location&>(*node);
    if (location.FKindLocation == TKindLocation::lCountry) {
      if (location.FCountryCode == code) return const_cast<TQ6Location*>(&location);
    } else if (location.FKindLocation == TKindLocation::lRegion && node->Child()) {
      node = node->Child();
      continue;
    }
    // A sublocation among countries is passed over; its children hold no
    // countries. Next comes the right sibling of the node or of the nearest
    // ancestor that has one, up to this node's level.
    while (!node->RightSib() && node->Parent() != top) node = node->Parent();
    // After the last node on the start level there is no right sibling, so node becomes nullptr
    // and the walk ends.
    node = node->RightSib();
  }
  return nullptr;
}

TQ6Location* TQ6Location::GetRegion(std::uint8_t region) const {
  std::vector<const TQ6Location*> pending{this};
  while (!pending.empty()) {
    const TQ6Location* node = pending.back();
    pending.pop_back();
    // This also leaves out the node's right siblings, so among siblings the regions have to stand
    // before the countries. BuildLocationTree creates its regions before the first country.
    if (node->FKindLocation != TKindLocation::lRegion) continue;  // no regions below countries
    if (node->FRegionCode == region) return const_cast<TQ6Location*>(node);
    // The sibling is pushed first so that the child is taken first, which gives a depth-first walk
    // in tree order.
    if (const auto* right = AsLocation(node->RightSib())) pending.push_back(right);
    if (const auto* child = AsLocation(node->Child())) pending.push_back(child);
  }
  return nullptr;
}

TQ6Location* TQ6Location::GetRegionOfCountry(TCountryCode code) const { return GetRegion(CountryRegion(code)); }

TQ6Location* TQ6Location::GetLocationByGUID(const TGUID& guid) const { return AsLocation(GetLirvoObject(guid)); }

TQ6Location* TQ6Location::FindByName(const std::string& name) const {
  TQ6Location* found = nullptr;
  ForEach([&](TQ6HierachicObject& node) {
    // The walk does not stop at a hit; the test of found keeps the first match when names repeat.
    // Regions and countries take part with their computed names.
    if (!found && node.GetName() == name) found = AsLocation(&node);
  });
  return found;
}

// ---- The location part file ---------------------------------------------------------------

void TQ6Location::ExportToStream(TQ6BinaryWriter& writer) const {
  ForEach([&writer](const TQ6HierachicObject& node) {
    const auto& location = static_cast<const TQ6Location&>(node);
    if (location.FKindLocation == TKindLocation::lRegion) return;
    // ReadLocationRecord takes this tag off again before Load reads the rest.
    writer.WriteInt16(kRegID);
    location.Store(writer);
  });
}

// The node returned hangs in no tree yet and belongs to the caller; AppendFrom decides whether it
// is inserted or dropped.
std::unique_ptr<TQ6Location> TQ6Location::ReadLocationRecord(TQ6BinaryReader& reader) {
  const std::size_t start = reader.Position();
  const std::int16_t tag = reader.ReadInt16();
  CheckNotPastEnd(reader);
  if (tag != kRegID)
    throw EQ6Error("ReadLocationFromStream 1 (" + reader.SourceName("location record") + ", offset " +
                   std::to_string(start) + ": class tag " + std::to_string(tag) + ")");
  std::unique_ptr<TQ6Location> node = NewLocation();
  if (!node) throw EQ6InternalError("TQ6Location.ReadLocationRecord: class not registered");
  node->Load(reader);
  return node;
}

void TQ6Location::AppendFrom(TQ6BinaryReader& reader) {
  // For version 224 and lower no record is read and only FixUp runs.
  if (reader.Version() > 224) {
    // Collected once, so that testing a record for a duplicate is a set lookup instead of a walk
    // through the tree.
    std::set<TGUID, TGUIDLess> known;
    ForEach([&known](const TQ6HierachicObject& node) { known.insert(node.GetGUID()); });
    while (reader.Position() < reader.Size()) {
      std::unique_ptr<TQ6Location> node = ReadLocationRecord(reader);
      // Regions are fixed: a region record never adds anything.
      if (node->FKindLocation == TKindLocation::lRegion) continue;
      // A null GUID identifies no node, so records with one are not taken for duplicates of each
      // other.
      if (!node->GetGUID().IsNull() && known.count(node->GetGUID())) continue;
      // Catches a country that InsertLocation created for an earlier sublocation, whose GUID was
      // not put into known.
      if (node->FKindLocation == TKindLocation::lCountry && GetCountry(node->FCountryCode)) continue;
      const TGUID parent = node->FParentLocation;
      const TQ6Location* named = parent.IsNull() ? nullptr : GetLocationByGUID(parent);
      // A parent has to come before its children in the file, because it is searched among the
      // nodes inserted so far.
      if (!parent.IsNull() && !named)
        throw EQ6Error(reader.SourceName("location record") + ": the parent " + GUIDToString(parent) +
                       " of the location '" + node->DomName() + "' " + GUIDToString(node->GetGUID()) +
                       " is not in the tree (TQ6Location.InsertLocation)");
      // Records name only a sublocation as parent (Store writes none for a
      // country or region). A sublocation said to lie below a region or a
      // country goes below its own country, where its next record puts it
      // anyway; otherwise it would move to another node at every save.
      if (named && named->FKindLocation != TKindLocation::lSubLocation) node->FParentLocation = NullGUID;
      // Has to come before the insert, which moves the node away.
      known.insert(node->GetGUID());
      InsertLocation(std::move(node));
    }
  }
  FixUp();
}

TQ6Location& TQ6Location::InsertLocation(std::unique_ptr<TQ6Location> node) {
  if (!node) throw EQ6InternalError("TQ6Location.InsertLocation");
  TQ6Location* parent = nullptr;
  switch (node->FKindLocation) {
    case TKindLocation::lCountry:
      parent = GetRegionOfCountry(node->FCountryCode);
      break;
    case TKindLocation::lSubLocation:
      // May create the country, so a sublocation can be read before the record of its country.
      parent = node->FParentLocation.IsNull() ? FindOrCreateCountry(node->FCountryCode)
                                              : GetLocationByGUID(node->FParentLocation);
      break;
    // Leaves parent at nullptr, so a region is refused by the throw below.
    case TKindLocation::lRegion:
      break;
  }
  if (!parent) throw EQ6InternalError("TQ6Location.InsertLocation");
  return static_cast<TQ6Location&>(parent->InsertChild(std::move(node)));
}

// ---- Registration and the program-wide tree ----------------------------------------------

void RegisterLocationClasses() { RegisterObjectClass<TQ6Location>(); }

// Replaces the previous use. With nullptr, GetIsReadOnly treats sublocations as not in use.
void InstallLocationUse(std::unique_ptr<ILocationUse> use) { Q6().Part<TLocationUsePart>().Use = std::move(use); }

std::unique_ptr<TQ6Location> BuildLocationTree() {
  std::unique_ptr<TQ6Location> world = TQ6Location::CreateWorld();
  world->SetEngName("Locations");
  world->SetDomName(Tr("Ortsbezüge"));
  for (const TRegionBranch& branch : RegionBranches()) {
    TQ6Location* top = world->CreateRegion(branch.Top);
    for (std::uint8_t sub : branch.Subs) top->CreateRegion(sub);
  }
  // Has to follow the regions, since CreateCountry throws without one: DZ needs region 12, DE 41
  // and US 22, while AA and ZZ go below the root.
  for (const char* letters : kInitialCountries) world->CreateCountry(LettersToCountryCode(letters));
  return world;
}

TQ6Location& LocationTree() {
  std::unique_ptr<TQ6Location>& tree = ProgramLocationTree();
  // The slot is filled only when the build returns, so nothing that BuildLocationTree calls may
  // ask for LocationTree; it would start another build.
  if (!tree) tree = BuildLocationTree();
  return *tree;
}

bool HasLocationTree() {
  // Asks without building a tree, which LocationTree would do.
  const TLocationTreePart* part = Q6().FindPart<TLocationTreePart>();
  return part && part->Tree;
}

std::unique_ptr<TQ6Location> SetLocationTree(std::unique_ptr<TQ6Location> tree) {
  // The caller now owns the old tree and decides how long nodes borrowed from it live. Passing
  // nullptr leaves the slot empty, and the next LocationTree call builds a new tree.
  return std::exchange(ProgramLocationTree(), std::move(tree));
}

// Nodes borrowed from the tree die with it. Location links go on working, as they search by kind,
// number and GUID.
void FreeLocationTree() { ProgramLocationTree().reset(); }

std::unique_ptr<TQ6Location> LoadLocationFile(const std::filesystem::path& file) {
  TQ6BinaryFileReader reader(file);
  // The built-in tree comes first because the file adds no regions and the countries need them as
  // parents. Nothing is installed here, so the current tree stays as it was when reading throws.
  std::unique_ptr<TQ6Location> tree = BuildLocationTree();
  tree->AppendFrom(reader);
  return tree;
}

void SaveLocationFile(const TQ6Location& root, const std::filesystem::path& file) {
  TQ6FileWriter writer(file, false);
  // Starts below the root, which as a region would not be written anyway. A root without children
  // gives a file without records.
  if (const auto* first = AsLocation(root.Child())) first->ExportToStream(writer);
  // Reached only when the records were written without an exception.
  writer.Commit();
}

}  // namespace lirvo
