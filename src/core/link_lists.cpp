/*
 * Keeps links in owning, index-ordered lists and moves those lists to and from tagged binary
 * records. The base list does the storage and the bounds checks; derived lists narrow the link
 * class through Accepts and NewLink, and their accessors cast what the base returns. Links enter
 * through Add or InsertInput, which ask Accepts first, so the unchecked cast in Item holds later.
 * The free readers take a list tag, a count and the links in exactly the order the writers emit
 * them, and they append to a list that already exists.
 */
#include "core/link_lists.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/lirvo_object.h"
#include "core/link_targets.h"
#include "core/translate.h"
#include "core/ui_services.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace lirvo {

namespace {

/// The relative tags an input collection record may start with: the old
/// input-list classes (46..50) and the valued link list (123).
bool IsInputListTag(int relativeTag) { return (relativeTag >= 46 && relativeTag <= 50) || relativeTag == 123; }

/// Raises EQ6InternalError naming `routine` unless `list` may hold `link`.
void CheckAccepted(const TLinkList& list, const TLirvoLink& link, const char* routine) {
  // Accepts is virtual, so the most derived list decides. This check at insertion is what lets
  // Item use static_cast instead of testing the class on each access.
  if (!list.Accepts(link)) throw EQ6InternalError(routine);
}

/// The Int16 count of a list record; more than 32767 links raise ERangeError.
std::int16_t ListCount(const TLinkList& list, const char* what) {
  // Tested on the int count before narrowing: 32768 links would otherwise turn into a negative
  // Int16 in the record.
  if (list.Count() > std::numeric_limits<std::int16_t>::max())
    throw ERangeError(std::string(what) + ": " + std::to_string(list.Count()) + " links do not fit a list record");
  return static_cast<std::int16_t>(list.Count());
}

// The count goes out twice, then half of it rounded down: 5 links give 5, 5, 2. The readers use
// the first word and discard the other two, but all three must be present to keep the record
// aligned.
void WriteCountWords(TQ6BinaryWriter& writer, std::int16_t n) {
  writer.WriteInt16(n);
  writer.WriteInt16(n);
  writer.WriteInt16(static_cast<std::int16_t>(n / 2));
}

/// Reads the rest of an input collection or valued link list record, after
/// its non-zero list tag, into `list`.
void ReadValuedItems(TLinkList& list, TQ6BinaryReader& reader, int tag, int warningNumber) {
  // Brings both tag forms to one range before the test: the 21191 written by WriteValuedLinkList
  // becomes 123, while a tag already stored as 123 stays as it is.
  if (tag > kTagBase) tag -= kTagBase;
  if (!IsInputListTag(tag))
    Q6().UI().ShowMessage("Possible Data Error at Input Collection " + std::to_string(warningNumber),
                          TMsgKind::Warning);
  // Only this first count drives the loop; the two words read next are consumed just to reach the
  // first item.
  const int n = ReadCount(reader, "link list");
  reader.ReadInt16();
  reader.ReadInt16();
  CheckNotPastEnd(reader);
  for (int i = 0; i < n; ++i) {
    reader.ReadInt16();  // the item tag says nothing the list does not know
    // The list picks the link class, since the item tag is dropped. The reference cast below
    // throws std::bad_cast if that class is not a valued link, so callers must pass a list whose
    // NewLink makes one.
    std::unique_ptr<TLirvoLink> link = list.NewLink();
    auto& valued = dynamic_cast<TValuedLink&>(*link);
    // Only the valued part is stored here, whatever the list's link class adds.
    valued.TValuedLink::Load(reader);
    // Checked before the link is added, so an item cut off by the end of the data is freed here.
    // Items appended earlier stay in the list when this raises.
    CheckNotPastEnd(reader);
    valued.SetAllowZero(false);
    list.Add(std::move(link));
  }
}

/// Reads the item tag and the link; the unknown tag comes back in `unknownTag`
/// with nullptr and nothing more read. `alsoExpected` is a second tag that
/// raises no warning (0: none).
[[nodiscard]] std::unique_ptr<TTransportLink> ReadTaggedLinkOrTag(TQ6BinaryReader& reader, std::int16_t expectedTag,
                                                                  std::int16_t alsoExpected, std::int16_t& unknownTag) {
  const std::int16_t tag = reader.ReadInt16();
  CheckNotPastEnd(reader);
  // An unexpected tag only warns, and only for versions above 227. The link is still created from
  // the tag actually read, so the class matches the record that follows.
  if (tag != expectedTag && (alsoExpected == 0 || tag != alsoExpected) && reader.Version() > 227)
    Q6().UI().ShowMessage("Error reading link", TMsgKind::Warning);
  std::unique_ptr<TTransportLink> link = CreateTaggedLink(tag);
  if (!link) {
    unknownTag = tag;
    return nullptr;
  }
  link->Load(reader);
  // Set after Load as the default for links read this way; the residual list reader switches it
  // back on for its own links.
  link->SetAllowZero(false);
  return link;
}

}  // namespace

// TLinkList

TLinkList::~TLinkList() = default;

// The index accessors go through this bounds check, so a null result here is what they turn into
// their own out-of-range answer.
TLirvoLink* TLinkList::GetLink(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return FItems[static_cast<std::size_t>(i)].get();
}

std::string TLinkList::GetName(int i) const {
  TLirvoLink* link = GetLink(i);
  return link ? link->GetName() : "Unknown link " + std::to_string(i);
}

// Both sides are compared as root object pointers, so identity decides, not name or content. The
// null test comes first because an unresolved link also yields null and would otherwise match.
bool TLinkList::InUse(const TLirvoRootObject* object) const {
  if (!object) return false;
  return std::any_of(FItems.begin(), FItems.end(), [object](const auto& link) {
    return static_cast<const TLirvoRootObject*>(link->ResolveQuietly()) == object;
  });
}

TLirvoLink* TLinkList::InsertInput(std::unique_ptr<TLirvoLink> link, int position) {
  if (!link) return nullptr;
  CheckAccepted(*this, *link, "TLinkList.InsertInput");
  // With 3 links, position 10 becomes 3 and appends, while -1 becomes 0 and inserts in front.
  const int at = std::clamp(position, 0, Count());
  auto pos = FItems.insert(FItems.begin() + at, std::move(link));
  return pos->get();
}

TLirvoLink* TLinkList::Add(std::unique_ptr<TLirvoLink> link) {
  // Unlike InsertInput, a null link is an error here. The link is held by value, so one that is
  // refused is freed as the exception leaves.
  if (!link) throw EQ6InternalError("TLinkList.Add");
  CheckAccepted(*this, *link, "TLinkList.Add");
  FItems.push_back(std::move(link));
  return FItems.back().get();
}

void TLinkList::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  // Later links move down by one index, so a loop that deletes while counting upwards must not
  // advance after a deletion.
  FItems.erase(FItems.begin() + i);
}

void TLinkList::Clear() { FItems.clear(); }

void TLinkList::Exchange(int i, int j) {
  if (i < 0 || j < 0 || i >= Count() || j >= Count()) return;
  // Only the owning pointers change places; the link objects stay where they are, so borrowed
  // pointers to them remain valid.
  std::swap(FItems[static_cast<std::size_t>(i)], FItems[static_cast<std::size_t>(j)]);
}

std::unique_ptr<TLirvoLink> TLinkList::NewLink() const { return std::make_unique<TLirvoLink>(); }

bool TLinkList::Accepts(const TLirvoLink& /*link*/) const { return true; }

// TValuedLinkList

TValuedLinkList::TValuedLinkList(TValuedLinkFactory factory) : FFactory(factory) {
  // Checked once at construction so that NewLink can call the factory without a test.
  if (!FFactory) throw EQ6InternalError("TValuedLinkList.Create");
}

double TValuedLinkList::GetValue(int i) const {
  const TValuedLink* link = GetValuedLink(i);
  return link ? link->Value() : 0;
}

void TValuedLinkList::SetValue(int i, double value) {
  TValuedLink* link = GetValuedLink(i);
  // Writing out of range raises here, whereas GetValue answers 0 and TQ6IOCollection::SetValue
  // ignores the call.
  if (!link) throw EQ6InternalError("TValuedLinkList.SetValue");
  link->SetValue(value);
}

std::unique_ptr<TLirvoLink> TValuedLinkList::NewLink() const { return FFactory(); }

bool TValuedLinkList::Accepts(const TLirvoLink& link) const { return dynamic_cast<const TValuedLink*>(&link); }

// TQ6IOCollection

double TQ6IOCollection::GetValue(int i) const {
  const TIOLink* link = GetEingang(i);
  return link ? link->Value() : 0;
}

void TQ6IOCollection::SetValue(int i, double value) {
  if (TIOLink* link = GetEingang(i)) link->SetValue(value);
}

double TQ6IOCollection::Sum() const {
  double sum = 0;
  // No null test is needed: the index is in range and neither insertion routine stores a null
  // link.
  for (int i = 0; i < Count(); ++i) sum += GetEingang(i)->Value();
  return sum;
}

std::vector<std::pair<const TSimpleUnit*, double>> TQ6IOCollection::SumsByUnit(const TUnitOf& unitOf) const {
  std::vector<std::pair<const TSimpleUnit*, double>> sums;
  for (int i = 0; i < Count(); ++i) {
    const TIOLink* link = GetEingang(i);
    // Units are told apart by address, and these addresses are returned to the caller. unitOf must
    // therefore return the same long-lived object for the same unit, not a fresh copy each time.
    const TSimpleUnit* unit = &unitOf(link->ResolveQuietly());
    auto sum = std::find_if(sums.begin(), sums.end(), [unit](const auto& s) { return s.first == unit; });
    // insert returns the iterator to the new entry, which is needed because growing the vector
    // invalidates the old one. Values 2 and 3 in one unit and 4 in another end as two entries, 5
    // and 4.
    if (sum == sums.end()) sum = sums.insert(sums.end(), {unit, 0.0});
    sum->second += link->Value();
  }
  return sums;
}

void TQ6IOCollection::EnumLinks(TQ6CustomHtmlWriter& writer, bool useExpHtml, const TUnitOf& unitOf,
                                const std::string& title, bool showLinks) const {
  try {
    const std::vector<std::pair<const TSimpleUnit*, double>> sums = SumsByUnit(unitOf);
    // Runs before the table is created, so nothing is written. An empty list also ends here, as
    // all_of is true for no elements, and so do values of 5 and -5 in the same unit.
    if (std::all_of(sums.begin(), sums.end(), [](const auto& s) { return s.second == 0; })) return;
    std::vector<const TSimpleUnit*> shown;
    TQ6HtmlTable table(writer, useExpHtml, showLinks);
    table.NewLine();
    table.Field(title, TQ6Align::xalLeft, true);
    for (int i = 0; i < Count(); ++i) {
      TIOLink* link = GetEingang(i);
      const TLirvoObject* target = link->GetLinkObject();
      if (!target) continue;
      table.NewLine();
      if (showLinks)
        table.FieldMarkup(target->GetHtmlLink(), TQ6Align::xalLeft);
      else
        table.Field(target->GetName(), TQ6Align::xalLeft);
      const TSimpleUnit& unit = unitOf(target);
      table.Fields(link->Value(), unit, false, 9);
      // Records which units have a visible row. Duplicates do no harm because the list is only
      // searched for membership.
      shown.push_back(&unit);
    }
    // Follows the order of the sums, not of the rows, and skips units whose links all failed to
    // resolve.
    for (const auto& [unit, sum] : sums) {
      if (std::find(shown.begin(), shown.end(), unit) == shown.end()) continue;
      table.NewLine();
      table.Field(Tr("Summe"), TQ6Align::xalLeft);
      table.Fields(sum, *unit, false, 9);
    }
    table.Close();
  } catch (const std::exception& e) {
    ShowIgnoredException(Tr("Anzeige der Inputlinks:"), e);
  }
}

std::unique_ptr<TLirvoLink> TQ6IOCollection::NewLink() const { return std::make_unique<TIOLink>(); }

bool TQ6IOCollection::Accepts(const TLirvoLink& link) const { return dynamic_cast<const TIOLink*>(&link); }

// TQ6CreditCollection

TLirvoObject* TQ6CreditCollection::GetCredit(int i) const {
  TCreditLink* link = GetCreditLink(i);
  return link ? link->GetLinkObject() : nullptr;
}

void TQ6CreditCollection::SetCredit(int i, TLirvoObject* process) {
  // The setters of this class drop the value when the index is out of range, so a caller that
  // needs to know must check Count first.
  if (TCreditLink* link = GetCreditLink(i)) link->SetLinkObject(process);
}

TLirvoObject* TQ6CreditCollection::GetCoProduct(int i) const {
  TCreditLink* link = GetCreditLink(i);
  return link ? link->GetProduct() : nullptr;
}

void TQ6CreditCollection::SetCoProduct(int i, TLirvoObject* product) {
  if (TCreditLink* link = GetCreditLink(i)) link->SetProduct(product);
}

double TQ6CreditCollection::GetAllocationFactor(int i) const {
  const TCreditLink* link = GetCreditLink(i);
  return link ? link->AllocationFactor() : 0;
}

void TQ6CreditCollection::SetAllocationFactor(int i, double value) {
  if (TCreditLink* link = GetCreditLink(i)) link->SetAllocationFactor(value);
}

// Appends without clearing, so a caller that wants to replace the contents must call Clear first.
// There is no list tag: a count of 0 simply adds nothing.
void TQ6CreditCollection::Load(TQ6BinaryReader& reader) {
  const int n = ReadCount(reader, "credit collection");
  CheckNotPastEnd(reader);
  for (int i = 0; i < n; ++i) {
    auto link = std::make_unique<TCreditLink>();
    link->Load(reader);
    CheckNotPastEnd(reader);
    Add(std::move(link));
  }
}

void TQ6CreditCollection::Store(TQ6BinaryWriter& writer) const {
  // ListCount runs before the write it feeds, so an oversized list leaves the output untouched.
  writer.WriteInt16(ListCount(*this, "TQ6CreditCollection.Store"));
  for (int i = 0; i < Count(); ++i) GetCreditLink(i)->Store(writer);
}

std::unique_ptr<TLirvoLink> TQ6CreditCollection::NewLink() const { return std::make_unique<TCreditLink>(); }

bool TQ6CreditCollection::Accepts(const TLirvoLink& link) const { return dynamic_cast<const TCreditLink*>(&link); }

// TTransLinkCollection

double TTransLinkCollection::GetTransportLength(int i) const {
  const TTransportLink* link = GetTransportLink(i);
  return link ? link->TransLength() : 0;
}

TLirvoObject* TTransLinkCollection::GetTransport(int i) const {
  TTransportLink* link = GetTransportLink(i);
  return link ? link->GetTransportSystem() : nullptr;
}

void TTransLinkCollection::SetTransport(int i, TLirvoObject* process) {
  if (TTransportLink* link = GetTransportLink(i)) link->SetTransportSystem(process);
}

bool TTransLinkCollection::InUse(const TLirvoRootObject* object) const {
  // Without this, a null argument would equal the null of an unresolved supplier or a missing
  // transport process and report a use.
  if (!object) return false;
  for (int i = 0; i < Count(); ++i) {
    TTransportLink* link = GetTransportLink(i);
    const TLirvoObject* supplier = link->ResolveQuietly();
    if (supplier == object) return true;
    if (static_cast<const TLirvoRootObject*>(link->GetTransportSystem()) == object) return true;
    // The cast gives null both for a supplier that did not resolve and for one that is no process;
    // either way the output product test is skipped.
    const auto* process = dynamic_cast<const ILinkedProcess*>(supplier);
    if (process && static_cast<const TLirvoRootObject*>(process->GetErzeugnis()) == object) return true;
  }
  return false;
}

std::unique_ptr<TLirvoLink> TTransLinkCollection::NewLink() const { return std::make_unique<TTransportLink>(); }

bool TTransLinkCollection::Accepts(const TLirvoLink& link) const {
  return dynamic_cast<const TTransportLink*>(&link);
}

// TResLinkCollection

TLirvoObject* TResLinkCollection::GetResidual(int i) const {
  TResidualLink* link = GetResidualLink(i);
  return link ? link->Residual() : nullptr;
}

void TResLinkCollection::SetResidual(int i, TLirvoObject* product) {
  if (TResidualLink* link = GetResidualLink(i)) link->SetResidual(product);
}

bool TResLinkCollection::InUse(const TLirvoRootObject* object) const {
  if (TTransLinkCollection::InUse(object)) return true;
  // The base call already answered false for null. The test is repeated because a link without a
  // residue product would otherwise match null in the loop below.
  if (!object) return false;
  for (int i = 0; i < Count(); ++i)
    if (static_cast<const TLirvoRootObject*>(GetResidualLink(i)->Residual()) == object) return true;
  return false;
}

std::unique_ptr<TLirvoLink> TResLinkCollection::NewLink() const { return std::make_unique<TResidualLink>(); }

bool TResLinkCollection::Accepts(const TLirvoLink& link) const { return dynamic_cast<const TResidualLink*>(&link); }

// List records

void ReadIOCollection(std::unique_ptr<TQ6IOCollection>& list, TQ6BinaryReader& reader) {
  const int tag = reader.ReadInt16();
  if (tag == 0) {
    list.reset();
    return;
  }
  // An existing list is kept and the record's links go behind its current ones; only tag 0 removes
  // it.
  if (!list) list = std::make_unique<TQ6IOCollection>();
  ReadValuedItems(*list, reader, tag, 1);
}

void ReadValuedLinkList(std::unique_ptr<TValuedLinkList>& list, TQ6BinaryReader& reader,
                        TValuedLinkFactory factory) {
  const int tag = reader.ReadInt16();
  if (tag == 0) {
    list.reset();
    return;
  }
  // The factory is used only for a list created here; an existing one goes on making links with
  // the factory it was built with.
  if (!list) list = std::make_unique<TValuedLinkList>(factory);
  ReadValuedItems(*list, reader, tag, 2);
}

void WriteValuedLinkList(const TLinkList* list, TQ6BinaryWriter& writer, std::int16_t itemTag) {
  if (!list) {
    writer.WriteInt16(0);
    return;
  }
  // The count and the class of each link are checked before the first word is written, so a
  // failure cannot leave half a record behind. An empty list still writes its tag and three zero
  // words, which keeps it distinct from no list.
  const std::int16_t n = ListCount(*list, "WriteValuedLinkList");
  for (int i = 0; i < n; ++i)
    if (!dynamic_cast<const TValuedLink*>(list->GetLink(i))) throw EQ6InternalError("WriteValuedLinkList");
  writer.WriteInt16(kTagValuedLinkList);
  WriteCountWords(writer, n);
  for (int i = 0; i < n; ++i) {
    writer.WriteInt16(itemTag);
    // The valued part only: the readers of this record know no more.
    static_cast<const TValuedLink*>(list->GetLink(i))->TValuedLink::Store(writer);
  }
}

std::unique_ptr<TTransportLink> ReadTaggedLink(TQ6BinaryReader& reader, std::int16_t expectedTag) {
  std::int16_t unknownTag = 0;
  // The 0 means no second tag is accepted silently. On null only the tag has been consumed, so the
  // caller must not go on reading links from that position.
  std::unique_ptr<TTransportLink> link = ReadTaggedLinkOrTag(reader, expectedTag, 0, unknownTag);
  if (!link) Q6().UI().ShowMessage("Internal error reading Link", TMsgKind::Error);
  return link;
}

void ReadTransLinkCollection(std::unique_ptr<TTransLinkCollection>& list, TQ6BinaryReader& reader) {
  int tag = reader.ReadInt16();
  if (tag == 0) {
    list.reset();
    return;
  }
  if (tag > kTagBase) tag -= kTagBase;
  // Both sides are compared with the base taken off: 21201 and 133 are thus the same tag. A
  // mismatch only warns, and reading goes on with the same layout.
  if (tag != kTagTransLinkCollection - kTagBase && reader.Version() > 221)
    Q6().UI().ShowMessage(Tr("Warning: possibly data error at transport link collection"), TMsgKind::Warning);
  const int n = ReadCount(reader, "transport link collection");
  reader.ReadInt16();
  reader.ReadInt16();
  CheckNotPastEnd(reader);
  // Created only once the count words have been read, so a record that ends within them leaves a
  // missing list missing.
  if (!list) list = std::make_unique<TTransLinkCollection>();
  for (int i = 0; i < n; ++i) {
    std::int16_t unknownTag = 0;
    // A residual link is a transport link too; its writer tags it as such.
    std::unique_ptr<TTransportLink> link =
        ReadTaggedLinkOrTag(reader, kTagTransportLinkItem, kTagResidualLinkItem, unknownTag);
    // Without its class the link's length is unknown, and the bytes after it
    // cannot be told apart from it: the record cannot be read on.
    if (!link)
      throw EQ6Error(ReaderSourceName(reader) + ": unknown link tag " + std::to_string(unknownTag) +
                     " in a transport link collection (link " + std::to_string(i + 1) + " of " +
                     std::to_string(n) + ")");
    CheckNotPastEnd(reader);
    list->Add(std::move(link));
  }
}

void WriteTransLinkCollection(const TTransLinkCollection* list, TQ6BinaryWriter& writer) {
  if (!list) {
    writer.WriteInt16(0);
    return;
  }
  const std::int16_t n = ListCount(*list, "WriteTransLinkCollection");
  writer.WriteInt16(kTagTransLinkCollection);
  WriteCountWords(writer, n);
  for (int i = 0; i < n; ++i) {
    const TTransportLink* link = list->GetTransportLink(i);
    // The tag comes from the link itself, so a residual link held in this list is written with its
    // own tag and is recreated as one on reading.
    writer.WriteInt16(link->ItemTag());
    link->Store(writer);
  }
}

void ReadResLinkCollection(std::unique_ptr<TResLinkCollection>& list, TQ6BinaryReader& reader) {
  const int tag = reader.ReadInt16();
  if (tag == 0) {
    list.reset();
    return;
  }
  // Compared as stored, without taking off the base as the other list readers do.
  if (tag != kTagResLinkCollection)
    Q6().UI().ShowMessage(Tr("Warning: possibly data error at residual link collection"), TMsgKind::Warning);
  // This record carries a single count word, so nothing is skipped before the first link, matching
  // WriteResLinkCollection.
  const int n = ReadCount(reader, "residual link collection");
  CheckNotPastEnd(reader);
  if (!list) list = std::make_unique<TResLinkCollection>();
  for (int i = 0; i < n; ++i) {
    std::unique_ptr<TTransportLink> link = ReadTaggedLink(reader, kTagResidualLinkItem);
    // A plain transport link has no residue fields: it cannot stand in a
    // residue list, and its shorter record leaves the rest misaligned.
    if (!link || !dynamic_cast<TResidualLink*>(link.get()))
      throw EQ6Error("Error (2) loading residual link collection");
    CheckNotPastEnd(reader);
    // Must follow ReadTaggedLink, which leaves the flag false.
    link->SetAllowZero(true);
    list->Add(std::move(link));
  }
}

void WriteResLinkCollection(const TResLinkCollection* list, TQ6BinaryWriter& writer) {
  if (!list) {
    writer.WriteInt16(0);
    return;
  }
  const std::int16_t n = ListCount(*list, "WriteResLinkCollection");
  writer.WriteInt16(kTagResLinkCollection);
  // Written directly, not through WriteCountWords: two more words here would be taken by the
  // reader as the first link's tag and data.
  writer.WriteInt16(n);
  for (int i = 0; i < n; ++i) {
    writer.WriteInt16(kTagResidualLinkItem);
    list->GetResidualLink(i)->Store(writer);
  }
}

}  // namespace lirvo
