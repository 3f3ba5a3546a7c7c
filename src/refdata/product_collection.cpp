/// The product collection: filtered lists, fixed items, new products, usage
/// queries and the product look-ups over the project's products.
#include "refdata/product_collection.h"

#include "core/workbook_exchange.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "refdata/products.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace lirvo {

namespace {

// Builds and queries a project's products: it makes new ones by dialog number, adds the fixed
// items of old projects and finds who uses a product. A dialog number picks a row of the kind
// table, whose tag goes to the class registry; the row's class name serves the error text.
// FilterUD sorts the products into five lists of borrowed pointers, which the getters read and
// ObjectRemoved prunes, so it must run again after an addition or change. Usage queries and link
// changes go on to the processes collection when there is one. The look-ups at the end scan the
// products in collection order.
struct TNewProductEntry {
  std::string_view Text;
  std::int16_t Tag;
  std::string_view ClassName;
};

// By dialog number - 1.
constexpr std::array<TNewProductEntry, 9> kNewProductKinds{{
    {"Fest-/Flüssigbrennstoff", kTagTFBrennstoff, "TFBrennstoff"},
    {"Gas", kTagTGas, "TGas"},
    {"Nichtbrennstoff", kTagTNichtBrennstoff, "TNichtBrennstoff"},
    {"Immaterieller Energieträger", kTagTImmateriellerET, "TImmateriellerET"},
    {"Stoff", kTagTMaterial, "TMaterial"},
    {"Ressource", kTagTRessource, "TRessource"},
    {"nutzerdefinierte Emission in Luft", kTagTAirEmission, "TAirEmission"},
    {"nutzerdefinierter Reststoff", kTagTReststoff, "TReststoff"},
    {"nutzerdefinierte Emission in Abwasser", kTagTSewage, "TSewage"},
}};

// The GUIDs of the fixed items share one tail; only the first group differs.
constexpr TGUID FixedGUID(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3) {
  return TGUID{d1, d2, d3, {0xB4, 0x1C, 0x00, 0x80, 0xC8, 0x8D, 0x3B, 0x6A}};
}

// The three runs of five lie end to end: air emissions end in C0 to C4, residues in C5 to C9,
// sewage in CA to CE. A sixth air emission would take the GUID of the first residue.
constexpr std::uint32_t kFirstAirEmissionGUID = 0xD99903C0;
constexpr std::uint32_t kFirstResidueGUID = 0xD99903C5;
constexpr std::uint32_t kFirstSewageGUID = 0xD99903CA;
// One GUID per table entry, counted up from here: index 17, the last substance, gets 0x97CCDFF2.
constexpr std::uint32_t kFirstOzoneDepleterGUID = 0x97CCDFE1;

// The ozone-depleting substances of old projects, in GUID order.
constexpr std::array<std::string_view, 18> kOzoneDepleters{
    "CFCl3",    "CF2Cl2",   "CCl3F",    "C2F3Cl3", "C2F4Cl2", "C2F5Cl",  "CF2HCl", "C2F3HCl2", "C2F4HCl",
    "C2FH3Cl2", "C2F2H3Cl", "C3F3HCl2", "C3F3HCl2", "CCl4",   "CH3CCl3", "CF3Br",  "CHCl3",    "CH2Cl2",
};

// The filtered lists, in the order FilteredListOf numbers them.
constexpr std::size_t kFilteredListCount = 5;

// Which filtered list a product belongs to: 0 air pollutants, 1 greenhouse
// gases, 2 residues, 3 water pollutants, 4 resources; -1 for none. The classes
// exclude one another.
int FilteredListOf(const TLirvoRootObject* object) {
  // Air emissions are the one class split over two lists: a factor of 0 gives list 0, a factor of
  // 25 gives list 1. A null object fails every cast below and ends at -1.
  if (const auto* air = dynamic_cast<const TAirEmission*>(object))
    return air->Equ() != 0 ? 1 : 0;  // a factor that is not a number counts as not 0
  if (dynamic_cast<const TReststoff*>(object)) return 2;
  if (dynamic_cast<const TSewage*>(object)) return 3;
  if (dynamic_cast<const TRessource*>(object)) return 4;
  return -1;
}

}  // namespace

std::string_view NewProductKindText(int kind) {
  if (kind < 1 || kind > static_cast<int>(kNewProductKinds.size())) return {};
  return kNewProductKinds[static_cast<std::size_t>(kind - 1)].Text;
}

std::unique_ptr<TProdukt> CreateNewProduct(int kind, const std::string& domName, const std::string& engName,
                                           TLocaleId language) {
  if (kind < 1 || kind > static_cast<int>(kNewProductKinds.size()))
    throw EQ6InternalError("TProduktCollection.MakeNewLirvoObject");
  // Dialog numbers start at 1 and the table at 0, so kind 2 reads row 1, "Gas".
  const TNewProductEntry& entry = kNewProductKinds[static_cast<std::size_t>(kind - 1)];
  // The class comes from the registry by tag. RegisterProductClasses does not register TGas and
  // TFBrennstoff, so kinds 1 and 2 end in the error below until those classes are registered too.
  std::unique_ptr<TProdukt> product = CreateObjectAs<TProdukt>(entry.Tag);
  if (!product)
    throw EQ6InternalError("TProduktCollection.MakeNewLirvoObject: class " + std::string(entry.ClassName) +
                           " not registered");
  // Initial values come first and the entered names last, so the names are what the caller gave.
  product->FinishCreation();
  product->SetNames(domName, engName, language);
  return product;
}

// --- TProductCollection -------------------------------------------------------

namespace {
constexpr TCollectionInfo kProductsInfo{.Bezeichnung = N_("Produkte"),
                                        .TableName = "products",
                                        .Ext = ".prd",
                                        .HtmlDir = "prd",
                                        .Bitmaps = 1,
                                        .CanModifyLinks = true};
}  // namespace

TProductCollection::TProductCollection() : TLirvoCollection(kProductsInfo) {}

void TProductCollection::FilterUD() {
  // The order here must match the numbers FilteredListOf returns, since those numbers index this
  // array. Swapping two entries would silently fill the wrong lists.
  std::array<TFiltered*, kFilteredListCount> lists{&FFilteredAir, &FFilteredGHG, &FFilteredRes, &FFilteredSew,
                                                    &FFilteredRessources};
  // Two passes: count first, so that each list is allocated once.
  std::array<std::size_t, kFilteredListCount> counts{};
  for (const auto& item : Items()) {
    const int list = FilteredListOf(item.get());
    if (list >= 0) ++counts[static_cast<std::size_t>(list)];
  }
  for (std::size_t i = 0; i < lists.size(); ++i) {
    // The old pointers go before the refill, so a second call replaces the snapshot instead of
    // doubling it.
    lists[i]->clear();
    lists[i]->reserve(counts[i]);
  }
  for (const auto& item : Items()) {
    const int list = FilteredListOf(item.get());
    // The test for -1 must come before the conversion to size_t, which would turn it into a huge
    // index.
    if (list >= 0) lists[static_cast<std::size_t>(list)]->push_back(static_cast<TLirvoObject*>(item.get()));
  }
}

void TProductCollection::ObjectRemoved(const TLirvoRootObject& object) {
  TLirvoCollection::ObjectRemoved(object);
  // Entries are compared by address only. Without this step the lists would keep pointers to a
  // product the collection no longer holds.
  for (TFiltered* list : {&FFilteredAir, &FFilteredGHG, &FFilteredRes, &FFilteredSew, &FFilteredRessources})
    std::erase_if(*list, [&object](const TLirvoObject* entry) { return entry == &object; });
}

TLirvoObject* TProductCollection::At(const TFiltered& list, int i) {
  // The test on the signed value also catches negative numbers; -1 converted first would become a
  // huge index.
  if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<std::size_t>(i)];
}

TLirvoObject* TProductCollection::GetFilteredAir(int i) const { return At(FFilteredAir, i); }
TLirvoObject* TProductCollection::GetFilteredGHG(int i) const { return At(FFilteredGHG, i); }
TLirvoObject* TProductCollection::GetFilteredRes(int i) const { return At(FFilteredRes, i); }
TLirvoObject* TProductCollection::GetFilteredSew(int i) const { return At(FFilteredSew, i); }
TLirvoObject* TProductCollection::GetFilteredRessource(int i) const { return At(FFilteredRessources, i); }

int TProductCollection::CreateFixedItems() {
  int added = 0;
  // Takes the English name before the domestic one, the reverse of CreateNewProduct. Answers the
  // added product as a borrowed pointer, or nullptr when the GUID was already there.
  const auto addMissing = [&](std::unique_ptr<TProdukt> product, const TGUID& guid, const std::string& engName,
                              const std::string& domName) -> TProdukt* {
    // The GUID alone decides, so a renamed fixed item is not added again and a second run adds
    // nothing. The unused product is destroyed with the parameter.
    if (GetLirvoObjectByGUID(guid) != nullptr) return nullptr;
    product->MakeFixedItem(guid, engName, domName);
    // Taken before the move, because `product` is empty once AddObject has been given it.
    TProdukt* raw = product.get();
    AddObject(std::move(product));
    ++added;
    return raw;
  };
  for (std::uint32_t i = 0; i < 5; ++i) {
    std::string n(1, ' ');  // appended: GCC 12 warns falsely (-Wrestrict) on " " + string
    n += std::to_string(i + 1);
    addMissing(std::make_unique<TAirEmission>(), FixedGUID(kFirstAirEmissionGUID + i, 0xE3A1, 0x11D3),
               "Air Emission" + n, "Luftschadstoff" + n);
  }
  for (std::uint32_t i = 0; i < 5; ++i) {
    std::string n(1, ' ');  // appended: GCC 12 warns falsely (-Wrestrict) on " " + string
    n += std::to_string(i + 1);
    // Sewage is added before the residues although its GUIDs come after theirs; the order of these
    // loops sets the order in the collection.
    addMissing(std::make_unique<TSewage>(), FixedGUID(kFirstSewageGUID + i, 0xE3A1, 0x11D3), "Sewage" + n,
               "Abwasser" + n);
  }
  for (std::uint32_t i = 0; i < 5; ++i) {
    std::string n(1, ' ');  // appended: GCC 12 warns falsely (-Wrestrict) on " " + string
    n += std::to_string(i + 1);
    addMissing(std::make_unique<TReststoff>(), FixedGUID(kFirstResidueGUID + i, 0xE3A1, 0x11D3), "Residual" + n,
               "Reststoff" + n);
  }
  // The position in the table fixes the GUID, so entries must not be reordered or removed: index
  // 3, C2F3Cl3, is always 0x97CCDFE4. Names need not be unique; C3F3HCl2 stands at 11 and 12 under
  // two GUIDs.
  for (std::uint32_t i = 0; i < kOzoneDepleters.size(); ++i) {
    const std::string name(kOzoneDepleters[i]);
    TProdukt* added_item = addMissing(std::make_unique<TAirEmission>(),
                                      FixedGUID(kFirstOzoneDepleterGUID + i, 0xE471, 0x11D3), name, name);
    // Only a newly added substance gets the factor 0, which puts it among the air pollutants at
    // the next FilterUD. One that was already there keeps its own factor.
    if (added_item) static_cast<TAirEmission*>(added_item)->SetEqu(0);
  }
  return added;
}

std::unique_ptr<TLirvoSimpleObject> TProductCollection::MakeNewLirvoObject(int filter) {
  const std::optional<TNewProductAnswer> answer = Q6().UI().AskNewProduct(filter);
  if (!answer) return nullptr;
  return CreateNewProduct(answer->Kind, answer->DomName, answer->EngName, answer->Language);
}

TLirvoObject* TProductCollection::WirdGebraucht(const TLirvoRootObject* object) const {
  // Products are searched first, so when both a product and a process use the object, the product
  // is answered.
  if (TLirvoObject* user = TLirvoCollection::WirdGebraucht(object)) return user;
  const TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  return processes ? processes->WirdGebraucht(object) : nullptr;
}

// Both steps always run when processes are loaded, and their counts add up: 2 links changed in
// products and 3 in processes answer 5.
int TProductCollection::ChangeAllObjects(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int count = ChangeObjects(oldObject, newObject);
  if (TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes))
    count += processes->ChangeAllObjects(oldObject, newObject);
  return count;
}

void TProductCollection::ListInUse(const TLirvoRootObject* object, bool directOnly,
                                   TQ6CustomHtmlWriter& writer) const {
  if (directOnly) {
    TLirvoCollection::ListInUse(object, true, writer);
    return;
  }
  // The processes are asked for their direct users only, and products that link to the object are
  // not listed in this branch. Without a processes collection nothing is written.
  if (const TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes))
    processes->ListInUse(object, true, writer);
}

// --- Look-ups over the project's products -------------------------------------

TProductCollection* ProjectProducts() {
  return dynamic_cast<TProductCollection*>(ProjectCollection(TCollectionSlot::Products));
}

namespace {

// Walks the products in collection order and answers the first that is a T and passes the test, so
// the result depends on that order. The cast comes first, so the test sees only objects of class
// T.
template <typename T, typename TTest>
T* FirstProduct(TTest test) {
  const TLirvoCollection* products = ProjectCollection(TCollectionSlot::Products);
  if (products == nullptr) return nullptr;
  for (const auto& item : products->Items()) {
    auto* candidate = dynamic_cast<T*>(item.get());
    if (candidate != nullptr && test(*candidate)) return candidate;
  }
  return nullptr;
}

}  // namespace

TBrennstoff* FirstFuel() {
  return FirstProduct<TBrennstoff>([](const TBrennstoff&) { return true; });
}

TEnergietraeger* FirstNonFuelCarrier() {
  // The cast to TEnergietraeger would also let fuels through; the two class tests keep them out.
  return FirstProduct<TEnergietraeger>([](const TEnergietraeger& carrier) {
    return carrier.IsA(TProductClass::ImmateriellerET) || carrier.IsA(TProductClass::NichtBrennstoff);
  });
}

TBrennstoff* FirstLiquidFuel() {
  return FirstProduct<TBrennstoff>([](const TBrennstoff& fuel) { return fuel.IsLiquid(); });
}

void TProductCollection::ImportFromExcel(const std::string& fileName) { ImportProcessWorkbookFromList(fileName); }

}  // namespace lirvo
