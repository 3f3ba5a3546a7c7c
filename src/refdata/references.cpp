/*
 * Keeps a project's references, writes and reads their records and builds their report links. The
 * type of a reference steers whether a picture may be held and stored, whether the comment serves
 * as a link target and which window shows it. SetRefType drops a picture the new type cannot carry
 * and SetRefData refuses one for such a type, so callers set the type first and the picture
 * second. Questions about who refers to an object go to the loaded collections of
 * kReferenceUserSlots and last to the references themselves.
 */
#include "refdata/references.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/html_escape.h"
#include "core/part_file.h"
#include "core/rich_text.h"
#include "core/sources.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/utilities.h"
#include "core/workbook_exchange.h"

#include <algorithm>
#include <array>

namespace lirvo {

namespace {

// Load stops after the object record for anything below this version, so a freshly constructed
// reference keeps rtText.
constexpr int kRefTypeFromVersion = 230;

// Display texts in the order of TRefType; the first is not translated.
constexpr std::array<const char*, 12> kRefTypeTexts = {
    "(empty)",       N_("Text"),       N_("Html"),       N_("Rich Text"), N_("Tif Bild"),         N_("PDF Datei"),
    N_("URL"),       N_("Excel Datei"), N_("Word Datei"), N_("Jpg Bild"), N_("Allgemeine Datei"), N_("Projektname"),
};

/// Types whose report link points at the document the comment names.
bool LinksToDocument(TRefType type) {
  switch (type) {
    case TRefType::rtPdfFile:
    case TRefType::rtUrl:
    case TRefType::rtExcel:
    case TRefType::rtWord:
    case TRefType::rtGenericFile: return true;
    default: return false;
  }
}

std::string TrimmedPlainText(const std::string& comment) {
  return std::string(TrimText(RichTextToPlain(comment)));
}

// Prefix for load errors. Load builds it after the object record has been read, because it uses
// the reference's name.
std::string RecordSource(const TQ6BinaryReader& reader, const TReference& reference) {
  return reader.SourceName() + ", reference '" + reference.DomName() + "'";
}

}  // namespace

// The text also names the image in GetHtmlLink (rtExcel asks for "Excel Datei.bmp" when
// untranslated), so changing or translating a text changes the image file that reports refer to.
std::string RefTypeDescription(TRefType type) {
  const auto index = static_cast<std::size_t>(type);
  if (index >= kRefTypeTexts.size()) throw EQ6InternalError("RefTypeDescription");
  if (type == TRefType::rtEmpty) return kRefTypeTexts[index];
  return Tr(kRefTypeTexts[index]);
}

// Decides whether a picture follows the type byte, for Store and Load alike. Adding a type here
// would make Load expect a picture in records already written without one.
bool IsPictureRefType(TRefType type) { return type == TRefType::rtTif || type == TRefType::rtJpg; }

// --- TReference ----------------------------------------------------------------

TReference::TReference() = default;
TReference::~TReference() = default;

// The range check comes first, so a refused value leaves type and picture as they were. Switching
// between rtTif and rtJpg keeps the picture.
void TReference::SetRefType(TRefType type) {
  if (static_cast<std::size_t>(type) >= kRefTypeTexts.size()) throw EQ6InternalError("TReference.SetRefType");
  FRefType = type;
  if (!IsPictureRefType(type)) FRefData.reset();
  ObjectChanged();
}

void TReference::SetRefData(std::unique_ptr<TBitmap> picture) {
  if (picture && !IsPictureRefType(FRefType)) throw EQ6InternalError("TReference.SetRefData");
  // The previous picture is freed here, so pointers obtained earlier from RefData become invalid.
  // Passing nullptr clears the picture and is accepted for every type.
  FRefData = std::move(picture);
  ObjectChanged();
}

std::string TReference::GetHtmlLink() const {
  if (FRefType == TRefType::rtEmpty) return {};
  if (!LinksToDocument(FRefType)) return TLirvoObject::GetHtmlLink();
  std::string html = "<img src=\"" + EncodeHtmlChars(RefTypeDescription(FRefType) + ".bmp") + "\">";
  const std::string name = EncodeHtmlChars(GetName());
  const std::string target = TrimmedPlainText(Comment());
  // The link test needs the plain target; escaping follows only when the target is placed in the
  // attribute, since it would change characters such as "&".
  if (target.empty() || !IsSafeHtmlLink(target)) return html + name;
  return html + "<a href=\"" + EncodeHtmlChars(target) + "\">" + name + "</a>";
}

void TReference::ShowIt() {
  if (FRefType == TRefType::rtUrl) throw EQ6InternalError("TReference.ShowIt (URL)");
  // A text or a project name is its comment: the comment window shows it.
  if ((FRefType == TRefType::rtText || FRefType == TRefType::rtProject) && Q6().UI().ShowObjectComment(*this)) return;
  // Also reached by text and project references when ShowObjectComment returns false.
  TLirvoObject::ShowIt();
}

TLirvoSimpleCollection* TReference::OwnCollection() const { return ProjectCollection(TCollectionSlot::References); }

void TReference::InitValues() {
  TLirvoObject::InitValues();
  FRefType = TRefType::rtText;
  FRefData.reset();
  if (Loading()) return;
  // The cast yields nullptr when no sources are loaded, and the new reference is then left without
  // the unknown source.
  if (auto* sources = dynamic_cast<TSourceCollection*>(ProjectCollection(TCollectionSlot::Sources)))
    StoreSource(sources->UnknownSource());
}

void TReference::Store(TQ6BinaryWriter& writer) const {
  // Load reads in this same order: object record, type byte, picture. A change here needs a
  // matching change there and a new version limit, or existing files no longer read.
  TLirvoObject::Store(writer);
  writer.WriteByte(static_cast<std::uint8_t>(FRefType));
  if (!IsPictureRefType(FRefType)) return;
  // The record of a picture type always holds a picture: without one it would
  // not read back.
  if (FRefData) {
    FRefData->WriteBmpImage(writer);
  } else {
    TBitmap::MakeBlank(1, 1)->WriteBmpImage(writer);
  }
}

void TReference::Load(TQ6BinaryReader& reader) {
  TLirvoObject::Load(reader);
  if (reader.Version() < kRefTypeFromVersion) return;
  const std::string source = RecordSource(reader, *this);
  const std::uint8_t type = reader.ReadByte();
  // Checked before the cast, because the byte comes from the file: 11 is rtProject, the last valid
  // type, and 12 raises the error.
  if (type >= kRefTypeTexts.size()) throw EQ6Error(source + ": reference type " + std::to_string(type));
  FRefType = static_cast<TRefType>(type);
  if (IsPictureRefType(FRefType)) FRefData = TBitmap::ReadBmpImage(reader, source);
}

// --- TReferenceCollection --------------------------------------------------------

namespace {
// The extension and the display name are repeated in LoadReferencesPart; change them together.
constexpr TCollectionInfo kReferencesInfo{.Bezeichnung = N_("Referenzen"),
                                          .TableName = "reference",
                                          .Ext = ".ref",
                                          .HtmlDir = "ref",
                                          .Bitmaps = 1,
                                          .CanModifyLinks = true,
                                          .ObjectTag = kTagTReference};
}  // namespace

TReferenceCollection::TReferenceCollection() : TLirvoCollection(kReferencesInfo) {}

TReference* TReferenceCollection::Reference(int index) const { return ObjectAs<TReference>(index); }

std::unique_ptr<TLirvoSimpleObject> TReferenceCollection::MakeNewLirvoObject(int filter) {
  // The list offers the types from rtText on; entry i is type i + 1.
  std::vector<std::string> texts;
  for (std::size_t t = 1; t < kRefTypeTexts.size(); ++t) texts.push_back(RefTypeDescription(static_cast<TRefType>(t)));
  const int last = static_cast<int>(texts.size()) - 1;
  // Turns the type number into a list position and keeps it inside the list. Filter 4 (rtTif)
  // selects entry 3, filter 0 selects entry 0 (rtText), and 20 is cut to entry 10 (rtProject).
  const int preselected = std::clamp(std::max(filter, 1) - 1, 0, last);
  const std::optional<TNewReferenceAnswer> answer = Q6().UI().AskNewReference(texts, preselected);
  if (!answer) return nullptr;
  if (answer->TypeIndex < 0 || answer->TypeIndex > last)
    throw EQ6InternalError("TReferenceCollection.MakeNewLirvoObject: type entry " + std::to_string(answer->TypeIndex));
  auto reference = std::make_unique<TReference>();
  reference->FinishCreation();
  reference->SetNames(answer->DomName, answer->EngName, answer->Language);
  // The list leaves out rtEmpty, hence the plus one: entry 0 becomes rtText and entry 10 becomes
  // rtProject. The range check above keeps the cast within the enumeration.
  reference->SetRefType(static_cast<TRefType>(answer->TypeIndex + 1));
  return reference;
}

int TReferenceCollection::ChangeAllObjects(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int count = 0;
  for (TCollectionSlot slot : kReferenceUserSlots)
    if (TLirvoCollection* collection = ProjectCollection(slot)) count += collection->ChangeObjects(oldObject, newObject);
  // ChangeObjects works on a single collection, so the own references are added here once, after
  // the others.
  return count + ChangeObjects(oldObject, newObject);
}

TLirvoObject* TReferenceCollection::WirdGebraucht(const TLirvoRootObject* object) const {
  for (TCollectionSlot slot : kReferenceUserSlots) {
    const TLirvoCollection* collection = ProjectCollection(slot);
    if (!collection) continue;
    if (TLirvoObject* user = collection->WirdGebraucht(object)) return user;
  }
  // The base version must be named explicitly; an unqualified call would enter this override again
  // without end.
  return TLirvoCollection::WirdGebraucht(object);
}

void TReferenceCollection::ListInUse(const TLirvoRootObject* object, bool directOnly,
                                     TQ6CustomHtmlWriter& writer) const {
  // The other collections are asked with directOnly set, so that one treating the flag as this
  // method does lists its own objects and does not ask further collections in turn.
  if (!directOnly)
    for (TCollectionSlot slot : kReferenceUserSlots)
      if (const TLirvoCollection* collection = ProjectCollection(slot)) collection->ListInUse(object, true, writer);
  TLirvoCollection::ListInUse(object, true, writer);
}

void TReferenceCollection::ImportFromExcel(const std::string& fileName) {
  if (IWorkbookExchange* exchange = WorkbookExchange())
    exchange->ImportReferences(fileName);
  else
    TLirvoCollection::ImportFromExcel(fileName);
}

// --- Loading -------------------------------------------------------------------------

std::unique_ptr<TReferenceCollection> LoadReferencesPart(const std::string& baseName, bool backup) {
  std::unique_ptr<TQ6BinaryFileReader> reader = OpenProjectPartFile(".ref", Tr("Referenzen"), false, baseName, backup);
  // Without a reader there is no file to read and an empty collection takes its place; the check
  // of the active object below runs in both cases.
  std::unique_ptr<TReferenceCollection> result =
      reader ? ReadCollectionOf<TReferenceCollection, TReference>(*reader, nullptr, "reference collection", "reference")
             : std::make_unique<TReferenceCollection>();
  result->CheckActObject(true);
  return result;
}

void RegisterReferenceClasses() {
  RegisterObjectClass<TReference>();
  RegisterCollectionClass<TReferenceCollection>();
}

}  // namespace lirvo
