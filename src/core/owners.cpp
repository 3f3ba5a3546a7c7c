/*
 * Keeps a list of people and institutions linked by parent GUIDs, reads and writes it as a binary
 * file, and holds one such list per context. At start-up LoadOwnerList installs an empty list,
 * fills it from the first file that loads or with default entries, then adds the current user and
 * sorts. Entries store only their parent's GUID and find the parent through the context's list, so
 * that list must be installed before parents can be followed. Text setters mark the same list
 * modified, whichever list holds the entry. Lookups by GUID pass through FindOwner, which a live
 * TOwnerFindScope answers from a small memory.
 */
#include "core/owners.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_cast.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/part_file.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"

#include <limits>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace lirvo {

namespace {

// Bytes an entry takes at least, its class tag included: tag, two GUIDs and
// eight empty wide texts in the newest form; tag, GUID, empty short string,
// empty wide text and parent GUID in the old one.
constexpr std::size_t kMinEntryBytes = 2 + 16 + 16 + 8 * 2;
// The two sums come to 50 bytes for the newest form and 37 for the old one; LoadFromFile uses them
// to test the count before it reserves memory.
constexpr std::size_t kMinOldEntryBytes = 2 + 16 + 1 + 2 + 16;
// The newest record form starts with this format version.
constexpr std::int16_t kFirstFullOwnerRecord = 234;

/// The context's owner list: none until one is loaded or installed, so that
/// each context (a test, an automation session) starts without owners.
struct TOwnerListPart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Core;
  std::unique_ptr<TQ6Ownerlist> List;
};

// Answers a reference, so that SetOwnerList and FreeOwnerList change the stored pointer itself.
std::unique_ptr<TQ6Ownerlist>& ProgramOwnerList() { return Q6().Part<TOwnerListPart>().List; }

// Without an installed list there is nothing to mark, and the call does nothing.
void MarkOwnerListModified() {
  if (TQ6Ownerlist* list = OwnerList()) list->SetModified(true);
}

std::string Quoted(const std::filesystem::path& file) { return "'" + file.string() + "'"; }

}  // namespace

// The guest entry has the null GUID, so it does not match even itself here.
bool SameOwnerGUID(const TGUID& a, const TGUID& b) { return !a.IsNull() && a == b; }

// ---------------------------------------------------------------------------
// TQ6Owner

TQ6Owner::TQ6Owner() = default;
TQ6Owner::~TQ6Owner() = default;

// Marks the list even when the new value equals the old one.
void TQ6Owner::SetText(std::string& field, const std::string& value) {
  field = value;
  MarkOwnerListModified();
}

void TQ6Owner::SetName(const std::string& value) { SetText(FName, value); }
void TQ6Owner::SetAddress(const std::string& value) { SetText(FAddress, value); }
void TQ6Owner::SetTown(const std::string& value) { SetText(FTown, value); }
void TQ6Owner::SetCountry(const std::string& value) { SetText(FCountry, value); }
void TQ6Owner::SetPhone(const std::string& value) { SetText(FPhone, value); }
void TQ6Owner::SetFax(const std::string& value) { SetText(FFax, value); }
void TQ6Owner::SetEMail(const std::string& value) { SetText(FEMail, value); }
void TQ6Owner::SetUrl(const std::string& value) { SetText(FUrl, value); }

// The null GUID is also the guest entry's GUID. Without the first test, an entry with no parent
// could get the guest as its parent.
TQ6Owner* TQ6Owner::Parent() const {
  if (FParentGUID.IsNull()) return nullptr;
  return GetOwnerByGUID(FParentGUID);
}

void TQ6Owner::SetParent(const TQ6Owner* parent) {
  FParentGUID = parent ? parent->GetGUID() : NullGUID;
  MarkOwnerListModified();
}

std::string TQ6Owner::ParentName() const {
  const TQ6Owner* parent = Parent();
  return parent ? parent->Name() : std::string();
}

// For a person below an institution below "System", the walk compares the person, the institution
// and then "System", and answers true for each of the three.
bool TQ6Owner::BelongsTo(const TQ6Owner* other) const {
  if (!other) return false;
  // Entries already passed: a damaged file may chain parents in a circle.
  std::set<const TQ6Owner*> visited;
  for (const TQ6Owner* entry = this; entry; entry = entry->Parent()) {
    if (entry == other) return true;
    // This test must follow the comparison, or asking about the root itself would answer false.
    // The root names itself as parent, so the walk has to end here.
    if (entry->GetGUID() == SystemOwnerGUID) return false;  // never above the root
    // With parents A to B to A, the third step meets A again, the insert fails and the walk ends.
    if (!visited.insert(entry).second) return false;
  }
  return false;
}

void TQ6Owner::EnumProperties(TQ6CustomHtmlWriter& writer) const {
  writer.Headline(THtmlStyle::hstHeader2, FName);
  for (const std::string* line : {&FAddress, &FTown, &FCountry, &FPhone, &FFax})
    if (!line->empty()) writer.WriteTextHtmlCr(THtmlStyle::hstNone, *line);
  // The markup calls take finished HTML, so the address is encoded here, once for the attribute
  // and once for the visible text.
  if (!FEMail.empty())
    writer.WriteMarkupHtmlCr(THtmlStyle::hstNone, "<a href=\"mailto:" + EncodeHtmlChars(FEMail) + "\">" +
                                                      EncodeHtmlChars(FEMail) + "</a>");
  if (!FUrl.empty()) {
    // An address from the owner file becomes a link only where a page may follow it.
    if (IsSafeHtmlLink(FUrl))
      writer.WriteMarkupHtmlCr(THtmlStyle::hstNone,
                               "<a href=\"" + EncodeHtmlChars(FUrl) + "\">" + EncodeHtmlChars(FUrl) + "</a>");
    else
      writer.WriteTextHtmlCr(THtmlStyle::hstNone, FUrl);
  }
  // A parent GUID that resolves to no entry still gets the row, with an empty name.
  if (FParentGUID.IsNull() || FParentGUID == SystemOwnerGUID) return;
  TQ6HtmlTable table(writer);
  table.NewLine();
  table.Field(Tr("Organisation"), TQ6Align::xalLeft);
  table.Field(ParentName(), TQ6Align::xalLeft);
  table.Close();
}

// The field order must stay the same as in ReadRecord. The class tag is written by WriteBody, and
// the owner and reviewer flags are not stored at all.
void TQ6Owner::Store(TQ6BinaryWriter& writer) const {
  writer.WriteGUID(FGUID);
  writer.WriteGUID(FParentGUID);
  for (const std::string* text : {&FName, &FAddress, &FTown, &FCountry, &FPhone, &FFax, &FEMail, &FUrl})
    writer.WriteWideString(*text);
}

void TQ6Owner::ReadRecord(TQ6BinaryReader& reader) {
  FGUID = reader.ReadGUID();
  if (reader.Version() >= kFirstFullOwnerRecord) {
    FParentGUID = reader.ReadGUID();
    for (std::string* text : {&FName, &FAddress, &FTown, &FCountry, &FPhone, &FFax, &FEMail, &FUrl})
      *text = reader.ReadString();
    return;
  }
  // The old form has the parent GUID last, not second. The texts it lacks keep their present
  // values, which are empty for the fresh entries LoadFromFile passes in.
  FName = reader.ReadShortString();
  FEMail = reader.ReadString();
  FParentGUID = reader.ReadGUID();
}

// ---------------------------------------------------------------------------
// TQ6Ownerlist

TQ6Ownerlist::TQ6Ownerlist() = default;
TQ6Ownerlist::~TQ6Ownerlist() = default;

std::string TQ6Ownerlist::BezeichnungSource() const { return N_("Nutzer"); }
std::string TQ6Ownerlist::DefTableName() const { return "users"; }
int TQ6Ownerlist::NumberBitmaps() const { return 1; }

TQ6Owner& TQ6Ownerlist::Add(std::unique_ptr<TQ6Owner> owner) {
  if (!owner) throw EQ6InternalError("TQ6Ownerlist.Add: no entry");
  return static_cast<TQ6Owner&>(TLirvoList::Add(std::move(owner)));
}

// The base list can hold other kinds of object, hence the checked cast.
TQ6Owner& TQ6Ownerlist::Owner(int index) const {
  auto* owner = dynamic_cast<TQ6Owner*>(GetObject(index));
  if (!owner) throw EQ6InternalError("TQ6Ownerlist.Owner: entry " + std::to_string(index) + " is no owner");
  return *owner;
}

// Every object's update and check asks for its owner and reviewer.
TQ6Owner* TQ6Ownerlist::FindOwner(const TGUID& guid) const {
  return FFindScope ? FFindScope->FindOwner(guid) : LookUpOwner(guid);
}

// A scope calls this directly; going through FindOwner would lead back to the scope and recurse
// without end.
TQ6Owner* TQ6Ownerlist::LookUpOwner(const TGUID& guid) const { return ClassCast<TQ6Owner>(GetLirvoObjectByGUID(guid)); }

// Scopes form a stack: each keeps the one it displaces in FOuter, and its destructor puts that one
// back. They must therefore end in the reverse order of their creation.
TOwnerFindScope::TOwnerFindScope(const TQ6Ownerlist* list) : FList(list) {
  if (!FList) return;
  FOuter = FList->FFindScope;
  FList->FFindScope = this;
}

TOwnerFindScope::~TOwnerFindScope() {
  if (FList) FList->FFindScope = FOuter;
}

// A miss is remembered as nullptr just like a hit, so an entry added while the scope lives could
// stay unseen.
TQ6Owner* TOwnerFindScope::FindOwner(const TGUID& guid) {
  const std::array<std::uint64_t, 2> key = GUIDWords(guid);
  for (std::size_t i = 0; i < FCount; ++i)
    if (FGUIDs[i] == key) return FOwners[i];
  TQ6Owner* owner = FList->LookUpOwner(guid);
  // The first eight GUIDs fill slots 0 to 7. The ninth then replaces slot 0, the tenth slot 1, and
  // after slot 7 the turn returns to 0. A hit does not change this order.
  std::size_t at = FCount;
  if (FCount < kRemembered) {
    ++FCount;
  } else {
    at = FNext;
    FNext = (FNext + 1) % kRemembered;
  }
  FGUIDs[at] = key;
  FOwners[at] = owner;
  return owner;
}

TQ6Owner* TQ6Ownerlist::GetOwnerByGUID(const TGUID& guid) const {
  if (TQ6Owner* owner = FindOwner(guid)) return owner;
  return FindOwner(FallbackOwnerGUID);
}

// Both conditions are needed: a guest entry that was given another name shows that name
// untranslated.
std::string TQ6Owner::GetName() const {
  if (GetGUID() == GuestOwnerGUID && FName == "Gast") return Tr("Gast");
  return FName;
}

std::string TQ6Ownerlist::GetOwnerName(const TGUID& guid) const {
  if (const TQ6Owner* owner = FindOwner(guid)) return owner->GetName();
  // Tested before the fallback entry, so that an unset owner reads as guest and not as an unknown
  // owner.
  if (guid.IsNull()) return Tr("Gast");
  if (const TQ6Owner* fallback = FindOwner(FallbackOwnerGUID)) return fallback->Name();
  return GUIDToString(guid);
}

TQ6Owner* TQ6Ownerlist::RootOwner() const { return FindOwner(SystemOwnerGUID); }

TQ6Owner* TQ6Ownerlist::ActUser() const { return GetOwnerByGUID(Q6().Settings().UserId()); }

void TQ6Ownerlist::LoadFromFile(const std::filesystem::path& file) {
  TQ6BinaryFileReader reader(file);
  if (reader.ReadInt16() != kTagTQ6Ownerlist) throw EQ6Error("Corrupted owner file " + file.string());

  const int count = reader.ReadInt16();
  reader.ReadInt16();  // the count again
  reader.ReadInt16();  // the count div 2
  const std::size_t minBytes = reader.Version() >= kFirstFullOwnerRecord ? kMinEntryBytes : kMinOldEntryBytes;
  // A negative count must be refused before the cast, which would turn it into a huge number. A
  // count of 100 needs at least 5000 bytes in the newest form and 3700 in the old one.
  if (reader.ReadPastEnd() || count < 0 || static_cast<std::size_t>(count) * minBytes > reader.Remaining())
    throw EQ6Error(Quoted(file) + ": owner count " + std::to_string(count) + " out of range (" +
                   std::to_string(reader.Remaining()) + " bytes remain)");

  // Entries are collected apart from the list, so an exception in the loop leaves the present
  // contents and Modified unchanged.
  std::vector<std::unique_ptr<TQ6Owner>> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::int16_t tag = reader.ReadInt16();
    if (tag != kTagTQ6Owner)
      throw EQ6Error("TQ6Ownerlist.LoadFromFile: " + Quoted(file) + ", entry " + std::to_string(i + 1) +
                     ": class tag " + std::to_string(tag) + ", expected " + std::to_string(kTagTQ6Owner));
    auto owner = std::make_unique<TQ6Owner>();
    owner->ReadRecord(reader);
    // Reads past the end only set the reader's flag, so each record is checked before it is kept.
    if (reader.ReadPastEnd())
      throw EQ6Error(Quoted(file) + ", entry " + std::to_string(i + 1) + ": unexpected end of file");
    entries.push_back(std::move(owner));
  }

  Clear();
  for (auto& owner : entries) Add(std::move(owner));
  FModified = false;
}

// The cast to 16 bits relies on StoreToFile having checked the count. The header is tag, count,
// count again and half the count: 5 entries give 5, 5, 2.
void TQ6Ownerlist::WriteBody(TQ6BinaryWriter& writer) const {
  const auto count = static_cast<std::int16_t>(Count());
  writer.WriteInt16(kTagTQ6Ownerlist);
  writer.WriteInt16(count);
  writer.WriteInt16(count);
  writer.WriteInt16(static_cast<std::int16_t>(count / 2));
  for (int i = 0; i < Count(); ++i) {
    writer.WriteInt16(kTagTQ6Owner);
    Owner(i).Store(writer);
  }
}

void TQ6Ownerlist::StoreToFile(const std::filesystem::path& file) {
  // Checked before the writer is opened, so a list of more than 32767 entries leaves the file
  // untouched.
  if (Count() > std::numeric_limits<std::int16_t>::max())
    throw ERangeError(Quoted(file) + ": " + std::to_string(Count()) + " owners, the file holds at most " +
                      std::to_string(std::numeric_limits<std::int16_t>::max()));
  TQ6FileWriter writer(file, false);
  WriteBody(writer);
  writer.Commit();
  // Reached only after Commit has succeeded; a failed write keeps the list marked as modified.
  FModified = false;
}

bool TQ6Ownerlist::WriteToFile(const std::filesystem::path& file) {
  try {
    StoreToFile(file);
    return true;
  } catch (const std::exception& e) {
    Q6().UI().ShowMessage(Tr("Schreibfehler") + "\r\n" + e.what(), TMsgKind::Error);
    return false;
  }
}

TQ6Owner& TQ6Ownerlist::AddOwner(const TGUID& guid, const TGUID& parent, const std::string& name,
                                 const std::string& email) {
  // Only an entry with exactly this GUID is renamed; the fallback entry stands
  // for unknown owners and must not take over another's name.
  if (TQ6Owner* owner = FindOwner(guid)) {
    owner->FName = name;
    return *owner;
  }
  // The fields are set directly because the setters would mark the context's list, which need not
  // be this one. FModified below marks the right list.
  auto owner = std::make_unique<TQ6Owner>();
  owner->FName = name;
  owner->SetGUID(guid);
  owner->FParentGUID = parent;
  owner->FEMail = email;
  FModified = true;
  return Add(std::move(owner));
}

// Delete comes first, so an exception from it leaves Modified as it was.
void TQ6Ownerlist::RemoveOwner(int index) {
  Delete(index);
  FModified = true;
}

// Each entry goes through AddOwner, so one that is already found gets its default name back
// instead of a duplicate.
void TQ6Ownerlist::AddDefaultEntries() {
  AddOwner(SystemOwnerGUID, SystemOwnerGUID, "System", "");
  AddOwner(MakerOwnerGUID, SystemOwnerGUID, "Sarnwerk Institut", "");
  AddOwner(GuestOwnerGUID, SystemOwnerGUID, "Gast", "");
  AddOwner(OldGuestOwnerGUID, SystemOwnerGUID, "Gast-alt", "");
}

TQ6Owner& TQ6Ownerlist::AddCurrentUser() {
  auto& settings = Q6().Settings();
  TQ6Owner& user = AddOwner(settings.UserId(), SystemOwnerGUID, settings.UserName(), "");
  // The flags are not part of the file, so they have to be set again after each load.
  user.SetIsOwner(true);
  user.SetIsReviewer(true);
  return user;
}

// ---------------------------------------------------------------------------
// The program-wide owner list

TQ6Ownerlist* OwnerList() { return ProgramOwnerList().get(); }

// The caller owns the previous list; entry pointers borrowed from it stay valid only as long as
// the caller keeps it.
std::unique_ptr<TQ6Ownerlist> SetOwnerList(std::unique_ptr<TQ6Ownerlist> list) {
  return std::exchange(ProgramOwnerList(), std::move(list));
}

void FreeOwnerList() { ProgramOwnerList().reset(); }

TQ6Owner* GetOwnerByGUID(const TGUID& guid) {
  const TQ6Ownerlist* list = OwnerList();
  return list ? list->GetOwnerByGUID(guid) : nullptr;
}

TOwnerFileLocations DefaultOwnerFileLocations() {
  return {Q6().UserDataDir() / kOwnerFileName, Q6().InstallDataDir() / kOwnerFileName};
}

namespace {

// Missing and Damaged both lead to default entries, but only Missing leads to the offer to save
// them, so that offer does not overwrite a file that failed to load.
enum class TOwnerFileResult { Loaded, Missing, Damaged };

// Tries the owner files in order; a damaged one is reported and the next tried.
TOwnerFileResult LoadFirstOwnerFile(TQ6Ownerlist& list, const TOwnerFileLocations& where) {
  bool damaged = false;
  for (const auto* file : {&where.UserFile, &where.InstallFile}) {
    std::error_code ec;
    // An error while testing for the file counts as absent, so it leads to Missing, not Damaged.
    if (file->empty() || !std::filesystem::exists(*file, ec)) continue;
    try {
      // A failed load leaves the list as it was, so the next file starts from the same contents. A
      // damaged user file followed by a good installed one still gives Loaded.
      list.LoadFromFile(*file);
      return TOwnerFileResult::Loaded;
    } catch (const std::exception& e) {
      // EAbort (header version) carries no file name; the text here adds it.
      Q6().UI().ShowMessage("Owner file " + Quoted(*file) + " not read: " + e.what(), TMsgKind::Error);
      damaged = true;
    }
  }
  return damaged ? TOwnerFileResult::Damaged : TOwnerFileResult::Missing;
}

void OfferToSaveDefaults(TQ6Ownerlist& list, const std::filesystem::path& file) {
  if (Q6().UI().Ask("Save newly created owner list ?", TMsgButtons::YesNo) != TMsgResult::Yes) return;
  // The error is not examined here; if the folder could not be made, WriteToFile reports the
  // failed write.
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  list.WriteToFile(file);
}

}  // namespace

void LoadOwnerList(const TOwnerFileLocations& where) {
  (void)SetOwnerList(std::make_unique<TQ6Ownerlist>());
  // The list is installed before it is filled, so that parent lookups and the setters' modified
  // mark already reach it.
  TQ6Ownerlist& list = *OwnerList();

  switch (LoadFirstOwnerFile(list, where)) {
    case TOwnerFileResult::Loaded:
      break;
    case TOwnerFileResult::Missing:
      Q6().UI().ShowMessage("Missing owner list\r\nCreating default entries", TMsgKind::Warning);
      list.AddDefaultEntries();
      // Runs before the current user is added, so the saved file holds just the default entries.
      OfferToSaveDefaults(list, where.UserFile);
      break;
    case TOwnerFileResult::Damaged:
      list.AddDefaultEntries();
      break;
  }

  // A stored user id that is no GUID must not stop the start: the list stays usable without an
  // entry for the user.
  try {
    list.AddCurrentUser();
  } catch (const EConvertError& e) {
    ShowIgnoredException("LoadOwnerList: user id", e);
  }
  // Comes last so that the added or renamed user is sorted in as well.
  list.ReSort();
}

void LoadOwnerList() { LoadOwnerList(DefaultOwnerFileLocations()); }

}  // namespace lirvo
