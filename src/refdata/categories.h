/// Categories of products and processes: the category (a model object with a
/// small picture and the set of product or process kinds it may be used for),
/// the project's category collection (part file ".cat"), and the project-level
/// operations that load the collection and give objects a fitting category.
#ifndef REFDATA_CATEGORIES_H
#define REFDATA_CATEGORIES_H

#include "core/bitmap.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {

class IProgress;

/// The object class of a category: what kind of objects it groups.
enum class TCategoryOC : std::uint8_t { OCProduct = 0, OCProcess = 1, OCUndefined = 2 };

/// Number of positions of the selectable-for set (positions 1..20).
inline constexpr int nSelectable = 20;
/// The selectable-for set; position p is element p - 1.
using TSelectable = std::array<bool, nSelectable>;
/// Positions a product category uses (1..9).
inline constexpr int kProductSelectable = 9;
/// The Int16 in a category record that announces a picture (else 0).
inline constexpr std::int16_t kCategoryBitmapMarker = 21174;
/// Side the pictures of categories should have (one side suffices).
inline constexpr int kCategoryBitmapSide = 24;

/// The class tag of the product kind at `position` of a product category's set;
/// 0 for a position without kind and for positions outside 1..20.
std::int16_t SelectableProductKind(int position);
/// The class tag of the process kind at `position` of a process category's
/// set; 0 for a position without kind (7 and 16) and outside 1..20.
std::int16_t SelectableProcessKind(int position);

/// A category (tag 21172). Categories form a hierarchy by name prefix: a
/// category whose name begins with another's lies below it.
///
/// Record after the object record: class byte; the picture's file name (8-bit
/// text with UInt16 length; up to version 221 nine bytes, zero-terminated);
/// the 20 position bytes; Int16 21174 and a BMP file image, or Int16 0 (a
/// device-independent bitmap record up to version 216); up to version 227
/// three Booleans that are skipped.
class TCategory : public TLirvoObject {
  LIRVO_CLASS_NAME(TCategory)
  LIRVO_CLASS_TAG(kTagTCategory)

  TCategory();
  ~TCategory() override;

  // Class, picture and set.

  TCategoryOC GeneralOC() const { return FGeneralOC; }
  /// Sets the object class and notifies.
  void SetGeneralOC(TCategoryOC oc);
  /// True for a process category.
  bool IsProcessCategory() const { return FGeneralOC == TCategoryOC::OCProcess; }
  /// The positions the category's kind uses: 9 for a product category, 20 otherwise.
  int MaxSelectable() const;

  /// The file the picture was loaded from; empty when none.
  const std::string& BMFilename() const { return FFileName; }
  /// Loads the picture from `file`: nothing when the file does not exist;
  /// otherwise the name is kept and a picture that CheckBitmap accepts replaces
  /// the old one (and notifies); a rejected one is dropped. A file that is no
  /// BMP picture raises EQ6Error naming it (the name is kept).
  void SetBMFilename(const std::string& file);
  /// The picture; nullptr when the category has none. Owned by the category.
  const TBitmap* Bitmap() const { return FBitmap.get(); }
  /// The picture's file in an HTML export, relative to the site's folder
  /// ("bmp/" + GUID text + ".bmp"); empty when the category has no picture.
  std::string SiteBitmapFile() const;
  /// Takes `bitmap` (may be nullptr) as the picture and notifies; no check.
  void SetBitmap(std::unique_ptr<TBitmap> bitmap);
  /// Whether `bitmap` fits as a category picture: none shows "Fehlendes Bitmap
  /// bei Kategorie: %s"; neither side 24 pixels shows "Falsche Bitmapgröße
  /// (%dx%d) bei Kategorie: %s"; both answer false.
  bool CheckBitmap(const TBitmap* bitmap) const;

  /// Whether `position` (1..20) is set; ERangeError outside.
  bool GetSelectable(int position) const;
  /// Sets or clears `position` (1..20) and notifies; ERangeError outside.
  void SetSelectable(int position, bool value);
  /// The translated name of the kind at `position` in the column of the
  /// category's class (products for OCProduct, processes otherwise);
  /// "(reserviert)" for a position without kind. ERangeError outside 1..20.
  std::string GetSelectableString(int position) const;
  /// The set as 20 digits, "1" for a set position, position 1 first (the
  /// database column "SELECTABLE").
  std::string SelectableDigits() const;
  /// The set positions from 1 to MaxSelectable, in order: what the
  /// description lists as "Wählbar für " rows.
  std::vector<int> ListedSelectablePositions() const;

  /// The model object's page without its metadata (a category's owner and
  /// source say nothing), then "Produktkategorie" or "Prozesskategorie" and a
  /// row "Wählbar für " for each listed position.
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;

  // Hierarchy and matching.

  /// True for none, for this category itself, and when this category's name
  /// begins with the other's name. A category without a name lies below no
  /// other category.
  bool IsA(const TCategory* other) const;
  /// The first category of the project's category collection, other than this
  /// one, of which this one IsA; this category itself when there is none (or
  /// no collection is loaded). Borrowed.
  const TCategory* ParentCategory() const;
  /// Whether the category fits `object`: for a product category, a set
  /// position 1..9 names a kind of which the object is an instance; for a
  /// process category, the same over the process positions; never for
  /// OCUndefined. Kinds are found through the registered classes, so
  /// subclasses count; a kind whose class is not registered matches nothing.
  bool Matches(const TLirvoRootObject& object) const;
  /// Whether a set position 1..9 names exactly the product class with tag
  /// `classTag` (no inheritance; the category's own class is not looked at).
  bool MatchesProductType(std::int16_t classTag) const;
  /// Whether a set process position names exactly the process class with tag
  /// `classTag` (no inheritance; the category's own class is not looked at).
  bool MatchesProcessType(std::int16_t classTag) const;

  // Inherited operations.

  /// Inherited, and `other` is a category of the same class whose set holds
  /// every position set here.
  bool IsReplaceableWith(const TLirvoSimpleObject* other) const override;
  /// The picture for any source; nullptr when none. Borrowed.
  const TBitmap* GetBitmap(TBitmapSource source) const override;
  /// The project's category collection; nullptr while none is loaded. Borrowed.
  TLirvoSimpleCollection* OwnCollection() const override;
  /// Inherited, then a process category without file name, set or picture.
  void InitValues() override;
  /// The record in the newest form.
  void Store(TQ6BinaryWriter& writer) const override;
  /// The record by reader.Version(). A class byte outside the enumeration, a
  /// picture marker other than 0 and 21174 and a damaged picture raise EQ6Error
  /// naming the file, the category and the value. In maker mode the picture
  /// is checked (CheckBitmap shows its messages).
  void Load(TQ6BinaryReader& reader) override;

 private:
  static void CheckPosition(int position, const char* routine);
  void LoadBitmap(TQ6BinaryReader& reader, const std::string& source);

  TCategoryOC FGeneralOC = TCategoryOC::OCProcess;
  std::string FFileName;
  TSelectable FSelectable{};
  std::unique_ptr<TBitmap> FBitmap;
};

/// The project's categories (tag 21173, part file ".cat", table "categories",
/// "Kategorien", HTML folder "cat", 1 bitmap, links may be re-pointed, new
/// objects TCategory).
class TCategoryCollection : public TLirvoCollection {
  LIRVO_CLASS_NAME(TCategoryCollection)
  LIRVO_CLASS_TAG(kTagTCategoryCollection)

  TCategoryCollection();

  /// The category at `index`; nullptr when that object is no category.
  /// ERangeError out of range. Borrowed.
  TCategory* Category(int index) const;

  /// When `oldObject` IsReplaceableWith `newObject`: replaces it in the
  /// products (product category) or processes (process category), then in the
  /// standards, each when loaded; the number of replacements. A category of
  /// class OCUndefined is the internal error "TCategoryCollection.Change".
  /// Otherwise the message "Kann '%s' nicht durch '%s' ersetzen." and 0.
  int ChangeAllObjects(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  /// The first user of `object`: a category of this collection, else a
  /// product, a process or a standard (each when loaded); nullptr when none. Borrowed.
  TLirvoObject* WirdGebraucht(const TLirvoRootObject* object) const override;
  /// The objects that link to `object`: with `directOnly` the categories of
  /// this collection that do; otherwise the products, processes and
  /// standards that do, each collection under its own heading (when loaded).
  void ListInUse(const TLirvoRootObject* object, bool directOnly, TQ6CustomHtmlWriter& writer) const override;
  /// For projects older than version 226: the first product category that
  /// names resources gets the positions of air emissions (1), residues (3) and
  /// waste-water emissions (9) that no product category names yet, and the
  /// message "Kategorien wurden für neue Datentypen angepasst." is shown when
  /// any was added. Nothing without such a resource category.
  void CreateFixedItems();
};

/// Reads the project's category part file (".cat", or its backup; display
/// name "Kategorien") and sorts it by name; a missing file gives a new empty
/// collection (with the message "Datei '%s' nicht vorhanden " unless `quiet`).
/// An empty `baseName` means the project base name. Damaged files, another
/// collection class and objects other than categories raise EQ6Error. The
/// caller owns the collection and puts it into the categories slot.
[[nodiscard]] std::unique_ptr<TCategoryCollection> LoadCategoriesPart(IProgress* progress, bool quiet,
                                                                      const std::string& baseName = {},
                                                                      bool backup = false);

/// Gives a product or process the first category of the project's collection
/// that Matches it, with the message "Neue Kategorie '%s' wird zugeordnet zu
/// '%s'." unless `quiet`; without a fitting category the message "Keine
/// passende Kategorie gefunden". True when a category was assigned; false also
/// when no category collection is loaded (then nothing is shown).
bool ReassignCategories(TLirvoObject& object, bool quiet);

/// Saves the picture of every category that has one to "bmp/" + GUID text +
/// ".bmp" under `exportFolder` (the HTML export), creating "bmp" when missing.
void SaveCategoryBitmaps(const TCategoryCollection& categories, const std::filesystem::path& exportFolder);

/// Registers TCategory and TCategoryCollection.
void RegisterCategoryClasses();

}  // namespace lirvo

#endif
