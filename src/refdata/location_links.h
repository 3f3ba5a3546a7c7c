/// Location links (the reference of a process or factor set to a node of the
/// location tree, written by kind and number) and the location names of old
/// files.
#ifndef REFDATA_LOCATION_LINKS_H
#define REFDATA_LOCATION_LINKS_H

#include "core/context.h"
#include "core/object_memory.h"
#include "refdata/locations.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lirvo {

class TQ6BinaryReader;
class TQ6BinaryWriter;

/// Answers the name of the object that holds a location link, for messages.
using TReferrerName = std::function<std::string()>;

/// A reference to a node of the program-wide location tree, held as what the
/// file holds: the kind, the number (region id for a region, country code
/// otherwise) and, for a sublocation, its GUID. The link resolves in whatever
/// tree is installed at the time, so replacing or editing the tree never
/// leaves it dangling.
class TQ6LocationLink : public TObjectMemory {
 public:
  /// A link to the world (the root of the location tree).
  TQ6LocationLink();
  /// A link to `location`.
  explicit TQ6LocationLink(const TQ6Location& location);
  ~TQ6LocationLink();
  TQ6LocationLink(const TQ6LocationLink& other);
  TQ6LocationLink& operator=(const TQ6LocationLink& other);

  /// Links to the same node: kind, number and GUID are equal.
  bool operator==(const TQ6LocationLink& other) const {
    return FKind == other.FKind && FNumber == other.FNumber && FGUID == other.FGUID;
  }

  TKindLocation Kind() const { return FKind; }
  /// The region id (kind region) or the country code.
  int Number() const { return FNumber; }
  /// The sublocation's GUID; null for the other kinds.
  const TGUID& LocationGUID() const { return FGUID; }

  /// The linked node in the installed location tree; nullptr when the tree
  /// has no such node (a sublocation removed, another project loaded). Borrowed.
  TQ6Location* Find() const;
  /// The linked node; when the tree has none, a world node that stands outside
  /// the tree and belongs to the link. Borrowed until the link changes or dies.
  TQ6Location& Location() const;
  /// Links to `location` (its kind, number and GUID), without notification.
  void SetLocation(const TQ6Location& location);

  /// Writes kind (Int8), number (Int16) and, for a sublocation, the GUID.
  /// A link whose node is not in the tree is written as it is held, after the
  /// message "Missing Location".
  void WriteToStream(TQ6BinaryWriter& writer) const;
  /// Reads the link by the reader's version: up to 200 nothing (the link stays
  /// as it is); 201..224 an old location name; later the record WriteToStream
  /// writes. A missing country is created; an unknown sublocation GUID gives a
  /// sublocation "Unknown" with that GUID below its country (after the message
  /// "Location not found"); a region id that is no region gives the world,
  /// with the warning "Missing Location in Process: " + `referrer` while
  /// MissingLocationWarning is on (Ignore turns it off). A kind outside 0..2,
  /// a country code out of range or data cut short raise EQ6Error naming the
  /// source and the value.
  void ReadFromStream(TQ6BinaryReader& reader, const std::string& referrer);
  /// The same, with the referrer's name asked for only when a message or an
  /// error needs it (a load reads a link for every object).
  void ReadFromStream(TQ6BinaryReader& reader, const TReferrerName& referrer);

 private:
  TKindLocation FKind = TKindLocation::lRegion;
  std::int16_t FNumber = 0;
  TGUID FGUID;
  /// Find without a find scope: the walk through the installed tree.
  TQ6Location* FindInTree() const;

  /// The stand-in for a node the tree lacks, made on first need.
  mutable std::unique_ptr<TQ6Location> FStandIn;
};

/// While it lasts, TQ6LocationLink::Find answers every link to a node it
/// looked for before in the scope (same kind, number and GUID, same installed
/// tree) with the node it found then, without walking the tree again. For a
/// step that asks the places of all processes many times while nothing edits
/// the tree. Scopes nest; the innermost one is used.
class TLocationFindScope : public TNestedScope<TLocationFindScope, TLayer::Refdata> {
 private:
  friend class TQ6LocationLink;
  const TQ6Location* FTree = nullptr;  ///< the tree the nodes below were found in
  std::unordered_map<std::uint32_t, TQ6Location*> FNumbered;  ///< regions and countries by kind and number
  std::map<TGUID, TQ6Location*, TGUIDLess> FSublocations;
};

/// While one lives, reading location links remembers the country found for
/// each country code, so that a load does not search the location tree again
/// for every object it reads. Reading records only adds to the tree (a missing
/// country, an unknown sublocation), so a country found stays the answer while
/// the scope lives; nothing may take nodes out of the tree meanwhile. Scopes
/// nest: the innermost one serves.
class TCountryLookupScope : public TNestedScope<TCountryLookupScope, TLayer::Refdata> {
 public:
  /// The innermost live scope of the current context; nullptr when none. Borrowed.
  static TCountryLookupScope* Active() { return Innermost(); }
  /// FindOrCreateCountry of `root`, the second time for a code from memory. Borrowed.
  TQ6Location* FindOrCreateCountry(TQ6Location& root, TCountryCode code);

 private:
  const TQ6Location* FRoot = nullptr;
  /// The countries found, by code; nullptr for a code not asked yet.
  std::vector<TQ6Location*> FCountries;
};

/// Creates the link when `link` holds none, then reads it (ReadFromStream).
void ReadLocationLinkFromStream(std::unique_ptr<TQ6LocationLink>& link, TQ6BinaryReader& reader,
                                const std::string& referrer);
void ReadLocationLinkFromStream(std::unique_ptr<TQ6LocationLink>& link, TQ6BinaryReader& reader,
                                const TReferrerName& referrer);

/// The node of an old location name ("EU-D", "EU", "GUS", ...) in the
/// installed tree, countries created when missing; nullptr for any other name.
/// Borrowed.
TQ6Location* OldLocationNameToLocation(std::string_view name);
/// Reads an old location name (short string, trimmed): nullptr when empty;
/// otherwise OldLocationNameToLocation, else the node of that name, else a new
/// sublocation of that name below the world, after the message "Ein Objekt in
/// 'Ortsbezüge' wurde nicht gefunden. '<name>' wird neu eingefügt.". Borrowed.
TQ6Location* ReadOldLocationName(TQ6BinaryReader& reader);

}  // namespace lirvo

#endif
