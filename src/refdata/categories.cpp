/*
 * Sorts products and processes into categories and keeps each category's picture. A category holds
 * a row of flags, and one table translates each flagged position into a product or a process
 * class, depending on the category's own class. ReassignCategories walks the project's categories
 * and gives an object the first one whose flagged classes include it, so the order of the
 * collection decides. Replacing a category and finding its users go through the project's slots
 * for products, processes and standards, and an empty slot is skipped. Records store the flags by
 * position alone, which ties files to the order of the table.
 */
#include "refdata/categories.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/part_file.h"
#include "core/text_encoding.h"
#include "core/translate.h"
#include "core/ui_services.h"

#include <cstring>
#include <filesystem>

namespace lirvo {

namespace {

/// One position of the selectable-for set: the kind a product category and
/// the kind a process category may be used for there (tag 0: none).
struct TSelectableKind {
  std::int16_t ProductTag;
  // Null, together with kTagNone, marks a position without a kind for this class;
  // GetSelectableString then shows a placeholder.
  const char* ProductText;
  std::int16_t ProcessTag;
  const char* ProcessText;
};

// An entry's place in this table is the place of its flag in stored records, so entries must not
// be moved or removed; a new kind can only take a free place. CreateFixedItems also relies on
// positions 1, 3 and 9.
constexpr std::array<TSelectableKind, nSelectable> kSelectableKinds{{
    {kTagTAirEmission, N_("Emission in Luft"), kTagTEDispatcher, N_("Energiemixer")},
    {kTagTRessource, N_("Ressource"), kTagTPDispatcher, N_("Materialmixer")},
    {kTagTReststoff, N_("Reststoff"), kTagTVDispatcher, N_("Verkehrsmitteldispatcher")},
    {kTagTImmateriellerET, N_("Immaterieller Energieträger"), kTagTFuelMixer, N_("Brennstoffmixer")},
    {kTagTFBrennstoff, N_("Festbrennstoff"), kTagTResidualHandler, N_("Reststoffbehandler")},
    {kTagTGas, N_("Gas"), kTagTMoneyService, N_("Monetärer Dienstleister")},
    {kTagTNichtBrennstoff, N_("Materieller Energieträger"), kTagNone, nullptr},
    {kTagTMaterial, N_("Material"), kTagTImmatTransport, N_("Immaterieller Transport")},
    {kTagTSewage, N_("Emission in Abwasser"), kTagTMatTransport, N_("Materialtransport")},
    {kTagNone, nullptr, kTagTPipeline, N_("Pipeline")},
    {kTagNone, nullptr, kTagTEUmwandlung, N_("Energiewandler")},
    {kTagNone, nullptr, kTagTFilter, N_("Emissionsminderung")},
    {kTagNone, nullptr, kTagTVerbrennung, N_("Verbrennung")},
    {kTagNone, nullptr, kTagTPEGewinnung, N_("Primärenergiegewinnung")},
    {kTagNone, nullptr, kTagTPPGewinnung, N_("Primärproduktgewinnung")},
    {kTagNone, nullptr, kTagNone, nullptr},
    {kTagNone, nullptr, kTagTPUmwandlung, N_("Stoffwandler")},
    {kTagNone, nullptr, kTagTGueterVerkehr, N_("Gütertransportsystem")},
    {kTagNone, nullptr, kTagTPersonenVerkehr, N_("Personentransportsystem")},
    {kTagNone, nullptr, kTagTQ6CHPProcess, N_("KWK-Prozess")},
}};

// Width in bytes of the fixed file name field in records up to version 221.
constexpr std::size_t kOldFileNameBytes = 9;
// Last version whose record ends with three flags that are read and dropped.
constexpr int kUnusedFlagsUpToVersion = 227;

bool InRange(int position) { return position >= 1 && position <= nSelectable; }

// Does no check of its own: the caller must have tested the position with InRange or
// CheckPosition, as position 0 would wrap around to a huge index.
const TSelectableKind& KindAt(int position) { return kSelectableKinds[static_cast<std::size_t>(position - 1)]; }

void Message(const std::string& text) { Q6().UI().ShowMessage(text); }

/// Where a record came from, for messages about damaged data.
std::string RecordSource(const TQ6BinaryReader& reader, const TCategory& category) {
  return reader.SourceName() + ", category '" + category.DomName() + "'";
}

TLirvoCollection* Slot(TCollectionSlot slot) { return ProjectCollection(slot); }

}  // namespace

// A position out of range answers kTagNone here, while the accessors of TCategory raise
// ERangeError for it.
std::int16_t SelectableProductKind(int position) {
  return InRange(position) ? KindAt(position).ProductTag : kTagNone;
}

std::int16_t SelectableProcessKind(int position) {
  return InRange(position) ? KindAt(position).ProcessTag : kTagNone;
}

// --- TCategory ---------------------------------------------------------------

TCategory::TCategory() = default;
TCategory::~TCategory() = default;

void TCategory::CheckPosition(int position, const char* routine) {
  if (!InRange(position)) throw ERangeError(std::string(routine) + ": position " + std::to_string(position));
}

// The flags are kept, but their meaning changes with the class: position 3 stands for residues in
// a product category and for the transport dispatcher in a process category.
void TCategory::SetGeneralOC(TCategoryOC oc) {
  FGeneralOC = oc;
  ObjectChanged();
}

// Product kinds fill only the front part of the table. Any other class, the undefined one
// included, gets the full range.
int TCategory::MaxSelectable() const {
  return FGeneralOC == TCategoryOC::OCProduct ? kProductSelectable : nSelectable;
}

void TCategory::SetBMFilename(const std::string& file) {
  std::error_code ec;
  // A missing file is ignored without a message, and both name and picture stay. The error code
  // overload keeps a failing file system query from throwing.
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return;
  // The name is kept whatever the file holds: a refused picture changes it too.
  const bool renamed = file != FFileName;
  FFileName = file;
  std::unique_ptr<TBitmap> bitmap;
  try {
    // The new picture goes into a local variable first, so the old one survives when loading fails
    // or the check refuses the new one.
    bitmap = TBitmap::LoadFromFile(file);
  } catch (const EQ6Error&) {
    // The name has changed already, so the change must be reported before the exception goes on to
    // the caller.
    if (renamed) ObjectChanged();
    throw;
  }
  if (!CheckBitmap(bitmap.get())) {
    if (renamed) ObjectChanged();
    return;
  }
  FBitmap = std::move(bitmap);
  ObjectChanged();
}

// Takes ownership of the picture without checking its size; null removes the current one.
void TCategory::SetBitmap(std::unique_ptr<TBitmap> bitmap) {
  FBitmap = std::move(bitmap);
  ObjectChanged();
}

bool TCategory::CheckBitmap(const TBitmap* bitmap) const {
  if (!bitmap) {
    Message(TrFormat("Fehlendes Bitmap bei Kategorie: %s", GetName()));
    return false;
  }
  if (bitmap->Width() != kCategoryBitmapSide && bitmap->Height() != kCategoryBitmapSide) {
    Message(TrFormatArgs("Falsche Bitmapgröße (%dx%d) bei Kategorie: %s",
                          {std::to_string(bitmap->Width()), std::to_string(bitmap->Height()), GetName()}));
    return false;
  }
  return true;
}

bool TCategory::GetSelectable(int position) const {
  CheckPosition(position, "TCategory.GetSelectable");
  return FSelectable[static_cast<std::size_t>(position - 1)];
}

void TCategory::SetSelectable(int position, bool value) {
  CheckPosition(position, "TCategory.SetSelectable");
  FSelectable[static_cast<std::size_t>(position - 1)] = value;
  ObjectChanged();
}

std::string TCategory::GetSelectableString(int position) const {
  CheckPosition(position, "TCategory.GetSelectableString");
  const TSelectableKind& kind = KindAt(position);
  // Any class other than product, the undefined one too, shows the process texts.
  const char* text = FGeneralOC == TCategoryOC::OCProduct ? kind.ProductText : kind.ProcessText;
  return Tr(text ? text : "(reserviert)");
}

// Writes one digit for each position of the whole table, position 1 first, whatever the category's
// class is.
std::string TCategory::SelectableDigits() const {
  std::string digits;
  for (bool set : FSelectable) digits += set ? '1' : '0';
  return digits;
}

// Stops at MaxSelectable, so flags a product category carries beyond the product range are not
// listed.
std::vector<int> TCategory::ListedSelectablePositions() const {
  std::vector<int> positions;
  for (int p = 1; p <= MaxSelectable(); ++p)
    if (GetSelectable(p)) positions.push_back(p);
  return positions;
}

// Kinship is read from the names alone: a category belongs to another when its name begins with
// the other's full name. No separator is needed, so "Gasnetz" belongs to "Gas". Null and the
// category itself count as a match.
bool TCategory::IsA(const TCategory* other) const {
  if (!other || other == this) return true;
  // An empty name would otherwise make its category the parent of every other.
  const std::string parent = other->GetName();
  return !parent.empty() && GetName().starts_with(parent);
}

// Returns the first match in collection order, not the closest one: with "A" listed before "AB",
// the parent of "ABC" is "A". A category without a parent answers itself and not null, so a loop
// climbing upwards must stop there.
const TCategory* TCategory::ParentCategory() const {
  const TLirvoCollection* categories = Slot(TCollectionSlot::Categories);
  if (!categories) return this;
  for (int i = 0; i < categories->Count(); ++i) {
    const auto* candidate = dynamic_cast<const TCategory*>(categories->GetObject(i));
    if (candidate && candidate != this && IsA(candidate)) return candidate;
  }
  return this;
}

bool TCategory::Matches(const TLirvoRootObject& object) const {
  // Without this exit an undefined category would be handled like a process category below.
  if (FGeneralOC == TCategoryOC::OCUndefined) return false;
  const bool products = FGeneralOC == TCategoryOC::OCProduct;
  const int last = products ? kProductSelectable : nSelectable;
  for (int p = 1; p <= last; ++p) {
    if (!FSelectable[static_cast<std::size_t>(p - 1)]) continue;
    const std::int16_t tag = products ? SelectableProductKind(p) : SelectableProcessKind(p);
    if (tag == kTagNone) continue;
    // The registry decides whether the object is an instance, whereas MatchesProductType and
    // MatchesProcessType compare tags for equality. A tag with no registered class is passed over.
    const TObjectClass* kind = FindObjectClass(tag);
    if (kind && kind->IsInstance(object)) return true;
  }
  return false;
}

bool TCategory::MatchesProductType(std::int16_t classTag) const {
  // Free positions carry kTagNone too, so a flag set on one of them would otherwise match this
  // tag. The category's class is not looked at; CreateFixedItems tests it before calling.
  if (classTag == kTagNone) return false;
  for (int p = 1; p <= kProductSelectable; ++p)
    if (FSelectable[static_cast<std::size_t>(p - 1)] && SelectableProductKind(p) == classTag) return true;
  return false;
}

bool TCategory::MatchesProcessType(std::int16_t classTag) const {
  if (classTag == kTagNone) return false;
  for (int p = 1; p <= nSelectable; ++p)
    if (FSelectable[static_cast<std::size_t>(p - 1)] && SelectableProcessKind(p) == classTag) return true;
  return false;
}

// The replacement must have the same class and at least all flags of this category. One with
// positions 1 and 3 can give way to one with 1, 3 and 9, but not the other way round.
bool TCategory::IsReplaceableWith(const TLirvoSimpleObject* other) const {
  if (!TLirvoObject::IsReplaceableWith(other)) return false;
  const auto* category = dynamic_cast<const TCategory*>(other);
  if (!category || category->FGeneralOC != FGeneralOC) return false;
  for (std::size_t i = 0; i < FSelectable.size(); ++i)
    if (FSelectable[i] && !category->FSelectable[i]) return false;
  return true;
}

const TBitmap* TCategory::GetBitmap(TBitmapSource /*source*/) const { return FBitmap.get(); }

TLirvoSimpleCollection* TCategory::OwnCollection() const { return Slot(TCollectionSlot::Categories); }

void TCategory::InitValues() {
  TLirvoObject::InitValues();
  FGeneralOC = TCategoryOC::OCProcess;
  FFileName.clear();
  FSelectable.fill(false);
  FBitmap.reset();
}

void TCategory::Store(TQ6BinaryWriter& writer) const {
  TLirvoObject::Store(writer);
  writer.WriteByte(static_cast<std::uint8_t>(FGeneralOC));
  writer.WriteAnsiString(FFileName);
  for (bool set : FSelectable) writer.WriteBoolean(set);
  // The marker tells Load whether an image follows: 0 means none, and the record ends there.
  if (!FBitmap) {
    writer.WriteInt16(0);
    return;
  }
  writer.WriteInt16(kCategoryBitmapMarker);
  FBitmap->WriteBmpImage(writer);
}

void TCategory::Load(TQ6BinaryReader& reader) {
  TLirvoObject::Load(reader);
  const int version = reader.Version();
  const std::string source = RecordSource(reader, *this);
  const std::uint8_t oc = reader.ReadByte();
  // Tested before the cast, so an unknown class in damaged data stops the load and does not slip
  // through as an undefined value.
  if (oc > static_cast<std::uint8_t>(TCategoryOC::OCUndefined))
    throw EQ6Error(source + ": category class " + std::to_string(oc));
  FGeneralOC = static_cast<TCategoryOC>(oc);
  if (version <= 221) {
    char name[kOldFileNameBytes] = {};
    reader.Read(name, sizeof name);
    // A name that fills all nine bytes has no terminator, so the length is bounded by the field.
    // The old bytes are in code page 1252 and are converted to UTF-8.
    FFileName = Cp1252ToUtf8(std::string_view(name, strnlen(name, sizeof name)));
  } else {
    FFileName = reader.ReadAnsiString();
  }
  // The count comes from the array and is not stored, so a different nSelectable would shift
  // everything read after the flags.
  for (bool& set : FSelectable) set = reader.ReadBoolean();
  const std::int16_t marker = reader.ReadInt16();
  if (marker == kCategoryBitmapMarker) {
    LoadBitmap(reader, source);
  } else if (marker != 0) {
    // With an unknown marker the length of what follows cannot be told, so reading on would only
    // produce nonsense.
    throw EQ6Error(source + ": bitmap marker " + std::to_string(marker));
  }
  if (version <= kUnusedFlagsUpToVersion)
    for (int i = 0; i < 3; ++i) reader.ReadBoolean();
}

void TCategory::LoadBitmap(TQ6BinaryReader& reader, const std::string& source) {
  // Records up to version 216 hold the picture in another layout, which needs its own reader.
  FBitmap = reader.Version() > 216 ? TBitmap::ReadBmpImage(reader, source) : TBitmap::ReadDibRecord(reader, source);
  // The result is not used: a picture that fails the check stays, and in maker mode the user is
  // merely told about it.
  if (Q6().MakerMode) CheckBitmap(FBitmap.get());
}

// --- TCategoryCollection -------------------------------------------------------

namespace {
constexpr TCollectionInfo kCategoriesInfo{.Bezeichnung = N_("Kategorien"),
                                          .TableName = "categories",
                                          .Ext = ".cat",
                                          .HtmlDir = "cat",
                                          .Bitmaps = 1,
                                          .CanModifyLinks = true,
                                          .ObjectTag = kTagTCategory};
}  // namespace

TCategoryCollection::TCategoryCollection() : TLirvoCollection(kCategoriesInfo) {}

TCategory* TCategoryCollection::Category(int index) const { return ObjectAs<TCategory>(index); }

// Returns the number of links changed, and 0 after a message when the replacement is refused.
// Links are searched in the products or the processes, as the category's class demands, and in the
// standards in both cases.
int TCategoryCollection::ChangeAllObjects(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  const auto* oldCategory = dynamic_cast<const TCategory*>(oldObject);
  if (!oldCategory || !oldCategory->IsReplaceableWith(dynamic_cast<const TLirvoSimpleObject*>(newObject))) {
    Message(TrFormatArgs("Kann '%s' nicht durch '%s' ersetzen.",
                          {ObjectNameOrEmpty(oldObject), ObjectNameOrEmpty(newObject)}));
    return 0;
  }
  TCollectionSlot users;
  switch (oldCategory->GeneralOC()) {
    case TCategoryOC::OCProduct: users = TCollectionSlot::Products; break;
    case TCategoryOC::OCProcess: users = TCollectionSlot::Processes; break;
    // An undefined category has no collection of users to search, so the request is treated as an
    // internal error.
    default: throw EQ6InternalError("TCategoryCollection.Change");
  }
  int count = 0;
  for (TCollectionSlot slot : {users, TCollectionSlot::Standards})
    if (TLirvoCollection* collection = Slot(slot)) count += collection->ChangeObjects(oldObject, newObject);
  return count;
}

// Answers the first user found, beginning with this collection; null means that no collection
// present uses the object.
TLirvoObject* TCategoryCollection::WirdGebraucht(const TLirvoRootObject* object) const {
  if (TLirvoObject* user = TLirvoCollection::WirdGebraucht(object)) return user;
  for (TCollectionSlot slot : {TCollectionSlot::Products, TCollectionSlot::Processes, TCollectionSlot::Standards}) {
    const TLirvoCollection* collection = Slot(slot);
    if (!collection) continue;
    if (TLirvoObject* user = collection->WirdGebraucht(object)) return user;
  }
  return nullptr;
}

void TCategoryCollection::ListInUse(const TLirvoRootObject* object, bool directOnly,
                                    TQ6CustomHtmlWriter& writer) const {
  // Asked by another collection: only the categories that link to the object,
  // so that a category using a source or a reference is listed there too.
  if (directOnly) {
    TLirvoCollection::ListInUse(object, true, writer);
    return;
  }
  // Passing true makes each collection list just its own direct links, as the branch above does
  // when this collection is the one being asked.
  for (TCollectionSlot slot : {TCollectionSlot::Products, TCollectionSlot::Processes, TCollectionSlot::Standards})
    if (const TLirvoCollection* collection = Slot(slot)) collection->ListInUse(object, true, writer);
}

// Makes sure that air emissions, residues and sewage each have a product category. A kind that
// none covers is added to the first category flagged for resources: if only sewage is missing,
// position 9 is set there and nothing else changes.
void TCategoryCollection::CreateFixedItems() {
  struct TFixedKind {
    std::int16_t Tag;
    int Position;
    TCategory* Found = nullptr;
  };
  // The positions must agree with the places of these tags in kSelectableKinds.
  std::array<TFixedKind, 3> kinds{{{kTagTAirEmission, 1}, {kTagTReststoff, 3}, {kTagTSewage, 9}}};
  TCategory* resources = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TCategory* category = Category(i);
    if (!category || category->GeneralOC() != TCategoryOC::OCProduct) continue;
    if (!resources && category->MatchesProductType(kTagTRessource)) resources = category;
    for (TFixedKind& kind : kinds)
      if (!kind.Found && category->MatchesProductType(kind.Tag)) kind.Found = category;
  }
  // With no resource category there is none to extend, so the collection stays as it is.
  if (!resources) return;
  bool added = false;
  for (const TFixedKind& kind : kinds) {
    if (kind.Found) continue;
    resources->SetSelectable(kind.Position, true);
    added = true;
  }
  if (!added) return;
  SetModified(true);
  Message(Tr("Kategorien wurden für neue Datentypen angepasst."));
}

// --- Project-level operations ---------------------------------------------------

std::unique_ptr<TCategoryCollection> LoadCategoriesPart(IProgress* progress, bool quiet, const std::string& baseName,
                                                        bool backup) {
  std::unique_ptr<TQ6BinaryFileReader> reader =
      OpenProjectPartFile(".cat", Tr("Kategorien"), quiet, baseName, backup);
  // Without a file to read, the caller gets an empty collection and not null.
  if (!reader) return std::make_unique<TCategoryCollection>();
  auto result = ReadCollectionOf<TCategoryCollection, TCategory>(*reader, progress, "category collection", "category");
  // ParentCategory and ReassignCategories both take the first match, so their answers depend on
  // this order.
  result->ReSort();
  return result;
}

// Returns true once a category has been assigned; otherwise the object keeps the one it had.
// `quiet` silences only the message about the new category, not the one about finding none.
bool ReassignCategories(TLirvoObject& object, bool quiet) {
  const TLirvoCollection* categories = Slot(TCollectionSlot::Categories);
  if (!categories) return false;
  for (int i = 0; i < categories->Count(); ++i) {
    auto* category = dynamic_cast<TCategory*>(categories->GetObject(i));
    if (!category || !category->Matches(object)) continue;
    if (!quiet)
      Message(TrFormatArgs("Neue Kategorie '%s' wird zugeordnet zu '%s'.", {category->GetName(), object.GetName()}));
    object.SetCategory(category);
    return true;
  }
  Message(Tr("Keine passende Kategorie gefunden"));
  return false;
}

// The name is built from the GUID, so renaming a category does not change it and two categories of
// the same name do not overwrite each other's picture.
std::string TCategory::SiteBitmapFile() const { return FBitmap ? "bmp/" + GUIDString() + ".bmp" : std::string(); }

void SaveCategoryBitmaps(const TCategoryCollection& categories, const std::filesystem::path& exportFolder) {
  bool made = false;
  for (int i = 0; i < categories.Count(); ++i) {
    const TCategory* category = categories.Category(i);
    // Categories without a picture must be left out before the path is built, because
    // SiteBitmapFile is empty for them and the path would point at the folder itself.
    if (!category || !category->Bitmap()) continue;
    const std::filesystem::path file = exportFolder / category->SiteBitmapFile();
    // The folder is made along with the first picture, so an export without pictures leaves none
    // behind. One that exists already is no error.
    if (!made) {
      std::error_code ec;
      std::filesystem::create_directories(file.parent_path(), ec);
      if (ec) throw EQ6Error(file.parent_path().string() + ": " + ec.message());
      made = true;
    }
    category->Bitmap()->SaveToFile(file);
  }
}

void RegisterCategoryClasses() {
  RegisterObjectClass<TCategory>();
  RegisterCollectionClass<TCategoryCollection>();
}

}  // namespace lirvo
