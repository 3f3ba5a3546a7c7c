/// Literature and document references of a project: the reference (a text, a
/// file of some kind, a web address, a picture or a project name; its data, a
/// file name or web address, is the object's comment), the project's reference
/// collection (part file ".ref") and its loader.
#ifndef REFDATA_REFERENCES_H
#define REFDATA_REFERENCES_H

#include "core/bitmap.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace lirvo {

/// The kind of document a reference stands for.
enum class TRefType : std::uint8_t {
  rtEmpty,
  rtText,
  rtHtml,
  rtRtf,
  rtTif,
  rtPdfFile,
  rtUrl,
  rtExcel,
  rtWord,
  rtJpg,
  rtGenericFile,
  rtProject,
};
inline constexpr TRefType kLastRefType = TRefType::rtProject;

/// The display text of a type: "(empty)" for rtEmpty, else the translated
/// "Text", "Html", "Rich Text", "Tif Bild", "PDF Datei", "URL", "Excel Datei",
/// "Word Datei", "Jpg Bild", "Allgemeine Datei", "Projektname". A value
/// outside the enumeration raises EQ6InternalError "RefTypeDescription".
std::string RefTypeDescription(TRefType type);
/// True for the types that carry a picture (rtTif, rtJpg).
bool IsPictureRefType(TRefType type);

/// A reference (tag 21176).
///
/// Record after the object record: the type as a byte (read from version
/// 230 on; older references are texts), then for picture types the picture as
/// a BMP file image. A picture reference always carries a picture in its
/// record: one without picture is written with a blank 1 x 1 picture, so that
/// the record reads back with its type.
class TReference : public TLirvoObject {
  LIRVO_CLASS_NAME(TReference)
  LIRVO_CLASS_TAG(kTagTReference)

  TReference();
  ~TReference() override;

  TRefType RefType() const { return FRefType; }
  /// Sets the type and notifies; a type without picture drops the picture.
  void SetRefType(TRefType type);
  /// The picture of a picture reference; nullptr when it has none. Owned by the reference.
  const TBitmap* RefData() const { return FRefData.get(); }
  /// Takes `picture` (may be nullptr) and notifies; a reference of a type
  /// without picture refuses it with EQ6InternalError "TReference.SetRefData".
  void SetRefData(std::unique_ptr<TBitmap> picture);

  /// The reference's link in reports. rtEmpty: empty. File and web-address
  /// types (rtPdfFile, rtUrl, rtExcel, rtWord, rtGenericFile): the type's image
  /// ("<type text>.bmp"), then the escaped name; the name is an anchor to the
  /// comment's plain text only when that is a link the viewer may follow (web
  /// and mail addresses, the program's own schemes): a local file name is never
  /// written as a link. Other types: the link of the simple object.
  std::string GetHtmlLink() const override;
  /// References to a file (rtRtf, rtPdfFile, rtExcel, rtWord, rtGenericFile)
  /// show, instead of the model object's page, the type's picture, a link
  /// that opens the file and one that attaches a (new) file; the list window
  /// answers the links. The other types write the model object's page.
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;
  /// A web-address reference is shown through its own window, never here: it
  /// raises EQ6InternalError "TReference.ShowIt (URL)". A text or project
  /// reference opens the comment window where the user interface has one;
  /// the others show as every model object.
  void ShowIt() override;
  /// The project's reference collection; nullptr while none is loaded. Borrowed.
  TLirvoSimpleCollection* OwnCollection() const override;

  /// Inherited, then a text reference without picture; a new reference (not
  /// one being loaded) gets the source "unbekannt" when the sources are loaded.
  void InitValues() override;
  /// The record in the newest form.
  void Store(TQ6BinaryWriter& writer) const override;
  /// The record by reader.Version(). A type byte outside the enumeration and a
  /// damaged picture raise EQ6Error naming the file, the reference and the value.
  void Load(TQ6BinaryReader& reader) override;

 private:
  TRefType FRefType = TRefType::rtText;
  std::unique_ptr<TBitmap> FRefData;
};

/// The project's references (tag 21177, part file ".ref", table "reference",
/// "Referenzen", HTML folder "ref", 1 bitmap, links may be re-pointed, new
/// objects TReference).
class TReferenceCollection : public TLirvoCollection {
  LIRVO_CLASS_NAME(TReferenceCollection)
  LIRVO_CLASS_TAG(kTagTReferenceCollection)

  TReferenceCollection();

  /// The reference at `index`; nullptr when that object is no reference.
  /// ERangeError out of range. Borrowed.
  TReference* Reference(int index) const;

  /// Asks the user interface's new-reference dialog, its type list holding
  /// the types from "Text" to "Projektname" with entry `filter` - 1 chosen (0
  /// counts as 1); on OK a new reference with the names, language and type
  /// chosen (not added). nullptr on Cancel.
  std::unique_ptr<TLirvoSimpleObject> MakeNewLirvoObject(int filter) override;
  /// Replaces `oldObject` by `newObject` in every collection whose objects may
  /// refer to references (products, processes, scenarios, standards,
  /// categories, GHG factors, cost factors, externalities, sources and the
  /// references themselves), each when loaded; the number of replacements.
  int ChangeAllObjects(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  /// The first object that refers to `object`, asking the same collections in
  /// the same order; nullptr when none. Borrowed.
  TLirvoObject* WirdGebraucht(const TLirvoRootObject* object) const override;
  /// The objects that refer to `object`: with `directOnly` the references of
  /// this collection that do; otherwise those of every collection asked by
  /// WirdGebraucht, in the same order, each under its own heading (when loaded).
  void ListInUse(const TLirvoRootObject* object, bool directOnly, TQ6CustomHtmlWriter& writer) const override;
  /// Reads the references of a reference workbook through the installed
  /// workbook exchange (the base's message when none is installed).
  void ImportFromExcel(const std::string& fileName) override;
};

/// The collections whose objects may refer to references, in the order they
/// are asked (the references collection itself is asked last).
inline constexpr std::array<TCollectionSlot, 9> kReferenceUserSlots{
    TCollectionSlot::Products,   TCollectionSlot::Processes,     TCollectionSlot::Scenarios,
    TCollectionSlot::Standards,  TCollectionSlot::Categories,    TCollectionSlot::GHGFactors,
    TCollectionSlot::CostFactors, TCollectionSlot::Externalities, TCollectionSlot::Sources,
};

/// Reads the project's reference part file (".ref", or its backup; display
/// name "Referenzen"). A missing file shows "Datei '%s' nicht vorhanden " and
/// gives a new empty collection. Damaged files raise EQ6Error. The active
/// object is then checked (quietly). An empty `baseName` means the project base
/// name. The caller owns the collection and puts it into the references slot.
[[nodiscard]] std::unique_ptr<TReferenceCollection> LoadReferencesPart(const std::string& baseName = {},
                                                                       bool backup = false);

/// Registers TReference and TReferenceCollection.
void RegisterReferenceClasses();

}  // namespace lirvo

#endif
