/// The project's product collection: its filtered sub-lists of the balance
/// products, the fixed products that old projects refer to, the creation of
/// new products by kind, the usage queries that go on to the processes, and the
/// product look-ups that processes use as defaults.
#ifndef REFDATA_PRODUCT_COLLECTION_H
#define REFDATA_PRODUCT_COLLECTION_H

#include "core/lirvo_collection.h"
#include "core/simple_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {

class TBrennstoff;
class TEnergietraeger;
class TProdukt;

/// The kinds of product the new-product dialog offers, by their number there.
enum class TNewProductKind : std::uint8_t {
  SolidFuel = 1,         ///< "Fest-/Flüssigbrennstoff", TFBrennstoff
  Gas = 2,               ///< "Gas", TGas
  NonFuel = 3,           ///< "Nichtbrennstoff", TNichtBrennstoff
  ImmaterialCarrier = 4, ///< "Immaterieller Energieträger", TImmateriellerET
  Material = 5,          ///< "Stoff", TMaterial
  Resource = 6,          ///< "Ressource", TRessource
  AirEmission = 7,       ///< "nutzerdefinierte Emission in Luft", TAirEmission
  Residue = 8,           ///< "nutzerdefinierter Reststoff", TReststoff
  Sewage = 9,            ///< "nutzerdefinierte Emission in Abwasser", TSewage
};

/// The dialog text of a kind ("Gas", "Stoff", ...), untranslated; empty for
/// a number outside 1..9.
std::string_view NewProductKindText(int kind);

/// A new product of dialog kind `kind` (1..9), initial values set (new GUID),
/// named `domName` / `engName`, with locale `language`; not added to any
/// collection. Any other kind raises EQ6InternalError
/// "TProduktCollection.MakeNewLirvoObject"; a kind whose class is not
/// registered (fuels not loaded) raises EQ6InternalError naming the class.
[[nodiscard]] std::unique_ptr<TProdukt> CreateNewProduct(int kind, const std::string& domName,
                                                         const std::string& engName, TLocaleId language);

/// The products of a project (tag 21099, ".prd").
///
/// Besides the collection it keeps five filtered lists, a snapshot taken by
/// FilterUD: user-defined air pollutants, greenhouse gases, residues, water
/// pollutants and resources, each in collection order. They hold borrowed
/// pointers: a product that leaves the collection leaves them too, one that
/// is added or changed waits for the next FilterUD; before the first FilterUD
/// they are empty.
class TProductCollection : public TLirvoCollection {
  LIRVO_CLASS_NAME(TProductCollection)
  LIRVO_CLASS_TAG(kTagTProductCollection)

  /// Table "products", "Produkte", HTML folder "prd", 1 bitmap; links of
  /// products may be re-pointed.
  TProductCollection();

  // Filtered lists.

  /// Rebuilds the five lists and counts from the products in collection order.
  void FilterUD();
  int CountAir() const { return static_cast<int>(FFilteredAir.size()); }
  int CountGHG() const { return static_cast<int>(FFilteredGHG.size()); }
  int CountRes() const { return static_cast<int>(FFilteredRes.size()); }
  int CountSew() const { return static_cast<int>(FFilteredSew.size()); }
  int CountRessources() const { return static_cast<int>(FFilteredRessources.size()); }
  /// The i-th (0-based) product of a list; nullptr when i is out of range. Borrowed.
  TLirvoObject* GetFilteredAir(int i) const;
  TLirvoObject* GetFilteredGHG(int i) const;
  TLirvoObject* GetFilteredRes(int i) const;
  TLirvoObject* GetFilteredSew(int i) const;
  TLirvoObject* GetFilteredRessource(int i) const;

  // Fixed items and new products.

  /// Adds the fixed products of old projects that are missing (by GUID), in
  /// their order: five air emissions, five water pollutants, five residues,
  /// eighteen ozone-depleting substances. Answers how many were added.
  int CreateFixedItems();
  /// Asks the user interface's new-product dialog with `filter`; nullptr on
  /// Cancel, else the new product of the chosen kind, named as entered (not
  /// yet added).
  std::unique_ptr<TLirvoSimpleObject> MakeNewLirvoObject(int filter) override;

  // Usage queries.

  /// The first product that links to `object`, else the answer of the
  /// processes collection (when loaded); nullptr when nothing uses it. Borrowed.
  TLirvoObject* WirdGebraucht(const TLirvoRootObject* object) const override;
  /// Imports one process workbook (ImportProcessWorkbookFromList).
  void ImportFromExcel(const std::string& fileName) override;
  /// Re-points links in the products, then in the processes (when loaded);
  /// the number of replacements.
  int ChangeAllObjects(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  /// Direct only: the products that link to `object`. Otherwise the
  /// processes that use it (when loaded): a product's users are processes.
  void ListInUse(const TLirvoRootObject* object, bool directOnly, TQ6CustomHtmlWriter& writer) const override;

 protected:
  /// The inherited step, then the product leaves the filtered lists.
  void ObjectRemoved(const TLirvoRootObject& object) override;

 private:
  using TFiltered = std::vector<TLirvoObject*>;
  static TLirvoObject* At(const TFiltered& list, int i);

  TFiltered FFilteredAir;
  TFiltered FFilteredGHG;
  TFiltered FFilteredRes;
  TFiltered FFilteredSew;
  TFiltered FFilteredRessources;
};

/// The project's product collection; nullptr while none is loaded. Borrowed.
TProductCollection* ProjectProducts();

/// The first fuel of the project's products; nullptr when there is none or no
/// collection. Borrowed.
TBrennstoff* FirstFuel();
/// The first immaterial or non-fuel carrier; nullptr when none. Borrowed.
TEnergietraeger* FirstNonFuelCarrier();
/// The first fuel that is liquid; nullptr when none. Borrowed.
TBrennstoff* FirstLiquidFuel();

}  // namespace lirvo

#endif
