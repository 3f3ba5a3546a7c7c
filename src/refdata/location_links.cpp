/*
 * Turns a stored kind, number and GUID into a node of the installed location tree and back.
 * Finding goes through the innermost TLocationFindScope when there is one, otherwise straight to
 * the tree. Reading picks the record form by the file version, may add countries or sublocations
 * to the tree, and copies the identity of the node it settles on through SetLocation. Old files
 * give names instead, which are matched against a fixed table, then against the tree, and else
 * become new nodes. A link holds no pointer to its node; the two scopes do, so they drop what they
 * remember once a different root turns up.
 */
#include "refdata/location_links.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/utilities.h"

namespace lirvo {

namespace {

/// What an old location name stands for: a country (by its letters) or a region.
struct TOldLocationName {
  const char* Name;
  const char* Country;  // nullptr for a region
  // Read only when Country is nullptr; the 0 in the country rows is not looked at.
  std::uint8_t Region;
};

constexpr TOldLocationName kOldLocationNames[] = {
    {"EU-D", "DE", 0},      {"EU-I", "IT", 0},      {"EU-S", "SE", 0},       {"EU-A", "AT", 0},
    {"EU-CH", "CH", 0},     {"EU-GB", "GB", 0},     {"EU-NOR", "NO", 0},     {"EU-NL", "NL", 0},
    {"EU-F", "FR", 0},      {"EU-SP", "ES", 0},     {"EU", nullptr, 41},     {"GUS", nullptr, 42},
    {"AUS", "AU", 0},       {"CAN", "CA", 0},       {"MOE-PL", "PL", 0},     {"MOE-CZ", "CZ", 0},
    {"EU-GR", "GR", 0},     {"Afrika-Süd", "ZA", 0}, {"Afrika-Algerien", "DZ", 0}, {"Brasilien", "BR", 0},
};

/// The region id of a kind-0 record, or 0 (the world) after the warning.
std::uint8_t CheckedRegion(int region, const TReferrerName& referrer) {
  // The number is tested as an int before it is narrowed: 297 would otherwise turn into 41 and
  // pass for a region.
  if (IsRegionId(region)) return static_cast<std::uint8_t>(region);
  TQ6Context& context = Q6();
  // The flag is tested first, so once Ignore was chosen no further question comes up. After OK the
  // flag stays on and the next bad region asks again; either way the result is 0.
  if (context.MissingLocationWarning &&
      context.UI().Ask("Missing Location in Process: " + referrer(), TMsgButtons::OKIgnore, TMsgKind::Warning) ==
          TMsgResult::Ignore)
    context.MissingLocationWarning = false;
  return 0;
}

}  // namespace

// ---- The link ------------------------------------------------------------------------

TQ6LocationLink::TQ6LocationLink() = default;

TQ6LocationLink::TQ6LocationLink(const TQ6Location& location) { SetLocation(location); }

TQ6LocationLink::~TQ6LocationLink() = default;

TQ6LocationLink::TQ6LocationLink(const TQ6LocationLink& other)
    : FKind(other.FKind), FNumber(other.FNumber), FGUID(other.FGUID) {}

TQ6LocationLink& TQ6LocationLink::operator=(const TQ6LocationLink& other) {
  FKind = other.FKind;
  FNumber = other.FNumber;
  FGUID = other.FGUID;
  return *this;
}

TQ6Location* TQ6LocationLink::Find() const {
  TLocationFindScope* scope = TLocationFindScope::Innermost();
  if (!scope) return FindInTree();
  const TQ6Location& root = LocationTree();
  if (scope->FTree != &root) {
    // Another tree was installed: what was found in the old one is of no use.
    scope->FNumbered.clear();
    scope->FSublocations.clear();
    scope->FTree = &root;
  }
  if (FKind == TKindLocation::lSubLocation) {
    if (const auto at = scope->FSublocations.find(FGUID); at != scope->FSublocations.end()) return at->second;
    // A failed search is remembered too, as nullptr, so a node added later in the scope is not
    // found through it.
    return scope->FSublocations.emplace(FGUID, FindInTree()).first->second;
  }
  // The kind fills the upper half and the number the lower 16 bits: country 1195 of kind 1 gives
  // 65536 + 1195 = 66731. The cast to uint16_t keeps a negative number from spreading its sign
  // into the kind.
  const std::uint32_t key = (static_cast<std::uint32_t>(FKind) << 16) | static_cast<std::uint16_t>(FNumber);
  if (const auto at = scope->FNumbered.find(key); at != scope->FNumbered.end()) return at->second;
  return scope->FNumbered.emplace(key, FindInTree()).first->second;
}

TQ6Location* TQ6LocationLink::FindInTree() const {
  const TQ6Location& root = LocationTree();
  switch (FKind) {
    case TKindLocation::lRegion:
      return root.GetRegion(static_cast<std::uint8_t>(FNumber));
    case TKindLocation::lCountry:
      return root.GetCountry(static_cast<TCountryCode>(FNumber));
    case TKindLocation::lSubLocation:
      return root.GetLocationByGUID(FGUID);
  }
  return nullptr;
}

TQ6Location& TQ6LocationLink::Location() const {
  if (TQ6Location* location = Find()) return *location;
  // Made once and kept, so repeated calls give the same node. Use Find to tell a missing node from
  // a link to the world.
  if (!FStandIn) FStandIn = TQ6Location::CreateWorld();
  return *FStandIn;
}

// The kind is set first because the other two fields depend on it. Germany gives the country kind,
// number 1195 and a null GUID, so equality of region and country links rests on kind and number
// alone.
void TQ6LocationLink::SetLocation(const TQ6Location& location) {
  FKind = location.KindLocation();
  FNumber = static_cast<std::int16_t>(FKind == TKindLocation::lRegion ? location.RegionCode()
                                                                       : location.CountryCode());
  FGUID = FKind == TKindLocation::lSubLocation ? location.GetGUID() : NullGUID;
}

void TQ6LocationLink::WriteToStream(TQ6BinaryWriter& writer) const {
  // The link is written as it is held, never replaced by another place.
  if (!Find()) Q6().UI().ShowMessage("Missing Location", TMsgKind::Warning);
  writer.WriteInt8(static_cast<std::int8_t>(FKind));
  writer.WriteInt16(FNumber);
  if (FKind == TKindLocation::lSubLocation) writer.WriteGUID(FGUID);
}

void TQ6LocationLink::ReadFromStream(TQ6BinaryReader& reader, const std::string& referrer) {
  ReadFromStream(reader, TReferrerName([&referrer] { return referrer; }));
}

void TQ6LocationLink::ReadFromStream(TQ6BinaryReader& reader, const TReferrerName& referrer) {
  const int version = reader.Version();
  if (version <= 200) return;
  if (version <= 224) {
    if (const TQ6Location* location = ReadOldLocationName(reader))
      SetLocation(*location);
    else
      *this = TQ6LocationLink();
    return;
  }

  // Kept before the first read so that an error names the start of the record rather than the
  // place where the reader stopped.
  const std::size_t start = reader.Position();
  const std::int8_t kind = reader.ReadInt8();
  const std::int16_t number = reader.ReadInt16();
  // Checked before the values are used, so that a cut-off record is reported as such and not as a
  // bad kind.
  CheckNotPastEnd(reader);
  // The place of the link is put in words only for an error: every object read has a link.
  const auto where = [&reader, &referrer, start] {
    return reader.SourceName("location link") + ", location link of '" + referrer() + "' at offset " +
           std::to_string(start);
  };
  if (kind < 0 || kind > static_cast<int>(TKindLocation::lSubLocation))
    throw EQ6Error(where() + ": location kind " + std::to_string(kind) + " out of range");
  TQ6Location& root = LocationTree();

  if (kind == static_cast<int>(TKindLocation::lRegion)) {
    const std::uint8_t region = CheckedRegion(number, referrer);
    TQ6Location* node = root.GetRegion(region);
    // A valid region id can still be absent from the installed tree; the link then falls back to
    // the world.
    if (node)
      SetLocation(*node);
    else
      *this = TQ6LocationLink();
    return;
  }

  // Applies to sublocations as well, whose country may have to be created from this code further
  // down.
  if (!IsCountryCode(number)) throw EQ6Error(where() + ": country code " + std::to_string(number) + " out of range");
  const auto code = static_cast<TCountryCode>(number);
  if (kind == static_cast<int>(TKindLocation::lCountry)) {
    TCountryLookupScope* remembered = TCountryLookupScope::Active();
    SetLocation(remembered ? *remembered->FindOrCreateCountry(root, code) : *root.FindOrCreateCountry(code));
    return;
  }

  const TGUID guid = reader.ReadGUID();
  CheckNotPastEnd(reader);
  if (const TQ6Location* node = root.GetLocationByGUID(guid)) {
    // The node decides: the link takes its country code, and the number read is dropped even if it
    // differs.
    SetLocation(*node);
    return;
  }
  // An unknown sublocation is created with the GUID read, so that further
  // links to it find the same node.
  Q6().UI().ShowMessage("Location not found", TMsgKind::Warning);
  TQ6Location* country = root.FindOrCreateCountry(code);
  TQ6Location* unknown = country->CreateChildLocation(code, "Unknown");
  if (!unknown) throw EQ6InternalError("TQ6LocationLink.ReadFromStream: class not registered");
  // The GUID has to be set before SetLocation copies it into the link. When a null GUID was read,
  // the node keeps the one it has and the link takes that.
  if (!guid.IsNull()) unknown->SetGUID(guid);
  SetLocation(*unknown);
}

void ReadLocationLinkFromStream(std::unique_ptr<TQ6LocationLink>& link, TQ6BinaryReader& reader,
                                const std::string& referrer) {
  ReadLocationLinkFromStream(link, reader, TReferrerName([&referrer] { return referrer; }));
}

void ReadLocationLinkFromStream(std::unique_ptr<TQ6LocationLink>& link, TQ6BinaryReader& reader,
                                const TReferrerName& referrer) {
  // A new link refers to the world, and stays so when the version is 200 or lower and nothing is
  // read.
  if (!link) link = std::make_unique<TQ6LocationLink>();
  link->ReadFromStream(reader, referrer);
}

// ---- Remembered countries ----------------------------------------------------------------

TQ6Location* TCountryLookupScope::FindOrCreateCountry(TQ6Location& root, TCountryCode code) {
  if (&root != FRoot) {
    FRoot = &root;
    FCountries.clear();
  }
  // The code itself is the index: 1195 grows the list to 1196 slots, with those below 1101 left
  // unused.
  if (code >= FCountries.size()) FCountries.resize(code + std::size_t{1}, nullptr);
  // Taken after the resize, which may move the slots. If FindOrCreateCountry throws, the slot
  // stays nullptr and the code is searched again next time.
  TQ6Location*& country = FCountries[code];
  if (!country) country = root.FindOrCreateCountry(code);
  return country;
}

// ---- Old location names ---------------------------------------------------------------

TQ6Location* OldLocationNameToLocation(std::string_view name) {
  for (const auto& entry : kOldLocationNames) {
    // Only the whole name in the same case matches: EU-D gives country DE, EU gives region 41,
    // eu-d gives nothing.
    if (name != entry.Name) continue;
    TQ6Location& root = LocationTree();
    if (entry.Country) return root.FindOrCreateCountry(LettersToCountryCode(entry.Country));
    return root.GetRegion(entry.Region);
  }
  return nullptr;
}

TQ6Location* ReadOldLocationName(TQ6BinaryReader& reader) {
  const std::string name(TrimText(reader.ReadShortString()));
  CheckNotPastEnd(reader);
  // The string is consumed even when it is blank, so the reader stands behind the field in either
  // case.
  if (name.empty()) return nullptr;
  if (TQ6Location* location = OldLocationNameToLocation(name)) return location;
  TQ6Location& root = LocationTree();
  if (TQ6Location* location = root.FindByName(name)) return location;
  Q6().UI().ShowMessage(TrFormatArgs("Ein Objekt in '%s' wurde nicht gefunden.\r\n'%s' wird neu eingefügt.",
                                     {root.Bezeichnung(), name}));
  // Goes directly below the root, not below a country, since the old name tells none.
  auto* created = AsLocation(root.CreateChild(name, name));
  if (!created) throw EQ6InternalError("ReadOldLocationName: class not registered");
  return created;
}

}  // namespace lirvo
