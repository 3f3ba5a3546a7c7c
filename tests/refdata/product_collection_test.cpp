// Tests of the product collection: filtered lists, fixed items, new products,
// usage queries, the product look-ups and the product part file.
#include "refdata/product_collection.h"

#include "core/collection_reader.h"
#include "core/errors.h"
#include "core/part_file.h"
#include "core/safe_file.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "product_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

namespace lirvo {
namespace {

using namespace producttest;

// Makes a product of class T, hands it to the collection and returns it with its own type. The
// unchecked cast relies on AddObject returning the very object it was given. The collection owns
// the product, so the reference ends with the product's removal.
template <typename T>
T& Add(TProductCollection& products, const std::string& name, std::uint8_t n) {
  return static_cast<T&>(products.AddObject(MakeProduct<T>(name, n)));
}

TEST(ProductCollection, ClassLevelAnswers) {
  TProductEnv env;
  TProductCollection& products = env.Products();
  EXPECT_EQ(products.RegID(), 21099);
  EXPECT_EQ(products.DefaultExt(), ".prd");
  EXPECT_EQ(products.Bezeichnung(), "Produkte");
  EXPECT_EQ(products.DefTableName(), "products");
  EXPECT_EQ(products.HtmlDirName(), "prd");
  EXPECT_EQ(products.NumberBitmaps(), 1);
  EXPECT_TRUE(products.CanModifyLinks());
  // The environment's collection is also the project's current one. The look-up tests below depend
  // on this, as FirstFuel and its siblings take no collection argument.
  EXPECT_EQ(ProjectProducts(), &products);
}

// Nine products of seven classes go in. An air emission is listed by its factor: 0 makes it an air
// pollutant, anything else a greenhouse gas. Coke and steel belong to none of the five lists.
TEST(ProductCollection, FilterUDSortsTheBalanceProducts) {
  TProductEnv env;
  TProductCollection& products = env.Products();
  auto& nox = Add<TAirEmission>(products, "NOx", 1);
  auto& methane = Add<TAirEmission>(products, "Methan", 2);
  methane.SetEqu(25);
  Add<TNichtBrennstoff>(products, "Koks", 3);
  auto& slag = Add<TReststoff>(products, "Schlacke", 4);
  auto& odd = Add<TAirEmission>(products, "Unbekannt", 5);
  // NaN compares unequal to 0, so this product tests the edge of the rule that splits air
  // pollutants from greenhouse gases.
  odd.SetEqu(std::numeric_limits<double>::quiet_NaN());
  auto& phosphate = Add<TSewage>(products, "Phosphat", 6);
  auto& ore = Add<TRessource>(products, "Erz", 7);
  auto& so2 = Add<TAirEmission>(products, "SO2", 8);
  Add<TMaterial>(products, "Stahl", 9);

  // Before the first FilterUD every list is empty.
  EXPECT_EQ(products.CountAir() + products.CountGHG() + products.CountRes() + products.CountSew() +
                products.CountRessources(),
            0);
  // An index outside the list answers null instead of failing, even while the list is still empty.
  EXPECT_EQ(products.GetFilteredAir(0), nullptr);

  products.FilterUD();
  ASSERT_EQ(products.CountAir(), 2);
  EXPECT_EQ(products.GetFilteredAir(0), &nox);
  EXPECT_EQ(products.GetFilteredAir(1), &so2);
  ASSERT_EQ(products.CountGHG(), 2);  // a factor that is not a number counts as greenhouse gas
  EXPECT_EQ(products.GetFilteredGHG(0), &methane);
  EXPECT_EQ(products.GetFilteredGHG(1), &odd);
  ASSERT_EQ(products.CountRes(), 1);
  EXPECT_EQ(products.GetFilteredRes(0), &slag);
  ASSERT_EQ(products.CountSew(), 1);
  EXPECT_EQ(products.GetFilteredSew(0), &phosphate);
  ASSERT_EQ(products.CountRessources(), 1);
  EXPECT_EQ(products.GetFilteredRessource(0), &ore);
  // Both lists hold two entries, so 2 is the first index past the end; -1 and 1000 cover the other
  // side and a far miss.
  for (int i : {-1, 2, 1000}) {
    EXPECT_EQ(products.GetFilteredAir(i), nullptr) << i;
    EXPECT_EQ(products.GetFilteredGHG(i), nullptr) << i;
  }
  EXPECT_EQ(products.GetFilteredRes(1), nullptr);
  EXPECT_EQ(products.GetFilteredSew(-1), nullptr);
  EXPECT_EQ(products.GetFilteredRessource(1), nullptr);

  // A product added later waits for the next FilterUD; a changed factor moves lists then.
  auto& co = Add<TAirEmission>(products, "CO", 10);
  EXPECT_EQ(products.CountAir(), 2);
  nox.SetEqu(1);
  products.FilterUD();
  // Still 2, but with other members: NOx has left for the greenhouse gases and CO has come in.
  EXPECT_EQ(products.CountAir(), 2);
  EXPECT_EQ(products.GetFilteredAir(1), &co);
  EXPECT_EQ(products.CountGHG(), 3);
  // The lists keep the order of the collection, not the order of change: NOx was added before
  // methane and therefore comes first.
  EXPECT_EQ(products.GetFilteredGHG(0), &nox);

  // A product that leaves the collection, however it leaves, leaves its list at once.
  products.Delete(products.IndexOf(&co));
  EXPECT_EQ(products.CountAir(), 1);
  EXPECT_EQ(products.GetFilteredAir(0), &so2);
  // Extract hands over ownership. Holding the result keeps methane alive although the collection
  // no longer lists it.
  std::unique_ptr<TLirvoRootObject> taken = products.Extract(&methane);
  EXPECT_EQ(products.CountGHG(), 2);
  EXPECT_EQ(products.GetFilteredGHG(1), &odd);
  products.Clear();
  EXPECT_EQ(products.CountGHG() + products.CountRes() + products.CountSew() + products.CountRessources(), 0);
}

TEST(ProductCollection, FixedItemsOfOldProjects) {
  TProductEnv env;
  TProductCollection& products = env.Products();
  // The 33 items are 5 air emissions, 5 sewage products, 5 residuals and 18 named substances, at
  // the indices 0-4, 5-9, 10-14 and 15-32.
  EXPECT_EQ(products.CreateFixedItems(), 33);
  ASSERT_EQ(products.Count(), 33);

  struct TCase {
    int Index;
    const char* GUID;
    const char* Dom;
    const char* Eng;
    TProductClass Class;
  };
  // The cases take the first and last item of each block. Items 26 and 27 share one name and
  // differ only in their GUID, so a name cannot identify a fixed item. The GUIDs do not follow the
  // index either: sewage at 5-9 has higher ones than the residuals at 10-14.
  const TCase cases[] = {
      {0, "{D99903C0-E3A1-11D3-B41C-0080C88D3B6A}", "Luftschadstoff 1", "Air Emission 1", TProductClass::AirEmission},
      {4, "{D99903C4-E3A1-11D3-B41C-0080C88D3B6A}", "Luftschadstoff 5", "Air Emission 5", TProductClass::AirEmission},
      {5, "{D99903CA-E3A1-11D3-B41C-0080C88D3B6A}", "Abwasser 1", "Sewage 1", TProductClass::Sewage},
      {9, "{D99903CE-E3A1-11D3-B41C-0080C88D3B6A}", "Abwasser 5", "Sewage 5", TProductClass::Sewage},
      {10, "{D99903C5-E3A1-11D3-B41C-0080C88D3B6A}", "Reststoff 1", "Residual 1", TProductClass::Reststoff},
      {14, "{D99903C9-E3A1-11D3-B41C-0080C88D3B6A}", "Reststoff 5", "Residual 5", TProductClass::Reststoff},
      {15, "{97CCDFE1-E471-11D3-B41C-0080C88D3B6A}", "CFCl3", "CFCl3", TProductClass::AirEmission},
      {26, "{97CCDFEC-E471-11D3-B41C-0080C88D3B6A}", "C3F3HCl2", "C3F3HCl2", TProductClass::AirEmission},
      {27, "{97CCDFED-E471-11D3-B41C-0080C88D3B6A}", "C3F3HCl2", "C3F3HCl2", TProductClass::AirEmission},
      {32, "{97CCDFF2-E471-11D3-B41C-0080C88D3B6A}", "CH2Cl2", "CH2Cl2", TProductClass::AirEmission},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Index);
    const auto* product = AsProdukt(products.GetObject(c.Index));
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(GUIDToString(product->GetGUID()), c.GUID);
    EXPECT_EQ(product->DomName(), c.Dom);
    EXPECT_EQ(product->EngName(), c.Eng);
    EXPECT_EQ(product->ProductClass(), c.Class);
    EXPECT_EQ(product->CommentDom(), "Benutzt in alten Lirvo Projekten");
    EXPECT_EQ(product->CommentEng(), "Used in old LIRVO projects");
    EXPECT_EQ(product->Locale(), 1031u);
  }
  products.FilterUD();
  // 5 numbered air emissions and 18 substances, each with the factor 0, make 23.
  EXPECT_EQ(products.CountAir(), 23);  // the ozone depleters count as air pollutants
  EXPECT_EQ(products.CountGHG(), 0);

  EXPECT_EQ(products.CreateFixedItems(), 0);  // run twice, nothing more
  EXPECT_EQ(products.Count(), 33);
}

TEST(ProductCollection, FixedItemsAddOnlyWhatIsMissing) {
  TProductEnv env;
  TProductCollection& products = env.Products();
  auto& own = Add<TSewage>(products, "Mein Abwasser", 1);
  // This is the GUID of the second sewage item: the first ends its leading group in CA, this one
  // in CB.
  own.SetGUID(StringToGUID("{D99903CB-E3A1-11D3-B41C-0080C88D3B6A}"));
  auto& other = Add<TMaterial>(products, "Stahl", 2);
  // A material takes the GUID of a fixed air emission, the one at index 19. The slot counts as
  // filled all the same, so the class plays no part in the check.
  other.SetGUID(StringToGUID("{97CCDFE5-E471-11D3-B41C-0080C88D3B6A}"));
  // 33 fixed items less the 2 GUIDs already taken leaves 31, and with the two own products the
  // collection again holds 33.
  EXPECT_EQ(products.CreateFixedItems(), 31);
  EXPECT_EQ(products.Count(), 33);
  EXPECT_EQ(products.GetLirvoObjectByGUID(own.GetGUID()), &own);
  // An existing product is left as it is; the fixed item's name does not replace the user's.
  EXPECT_EQ(own.DomName(), "Mein Abwasser");
}

TEST(ProductCollection, NewProductsByKind) {
  TProductEnv env;
  TProductCollection& products = env.Products();
  EXPECT_EQ(products.MakeNewLirvoObject(4), nullptr);  // nothing scripted: cancelled
  // The request is recorded even though it was cancelled. The assertion must stop the test, since
  // entry 0 is read next.
  ASSERT_EQ(Headless().NewObjectRequests().size(), 1u);
  EXPECT_EQ(Headless().NewObjectRequests()[0].Dialog, "Neues Produkt einfügen");
  EXPECT_EQ(Headless().NewObjectRequests()[0].Filter, 4);

  // The class comes from the kind in this answer, 6, and not from the filter 2 passed in the next
  // call.
  Headless().ScriptNewProducts({TNewProductAnswer{6, "Kies", "Gravel", 1033}});
  std::unique_ptr<TLirvoSimpleObject> made = products.MakeNewLirvoObject(2);
  // The cast only looks at the object; "made" stays its owner until the end of the test.
  auto* gravel = dynamic_cast<TRessource*>(made.get());
  ASSERT_NE(gravel, nullptr);
  EXPECT_EQ(gravel->DomName(), "Kies");
  EXPECT_EQ(gravel->EngName(), "Gravel");
  EXPECT_EQ(gravel->Locale(), 1033u);
  EXPECT_FALSE(gravel->GetGUID().IsNull());
  EXPECT_FALSE(gravel->EnergyGUID().IsNull());
  EXPECT_EQ(products.Count(), 0);  // the caller adds it

  // Kind 6 was covered above, and the fuel kinds 1 and 2 are left out because their classes are
  // registered elsewhere.
  const std::pair<int, std::string_view> kinds[] = {
      {3, "TNichtBrennstoff"}, {4, "TImmateriellerET"}, {5, "TMaterial"},
      {7, "TAirEmission"},     {8, "TReststoff"},       {9, "TSewage"},
  };
  for (const auto& [kind, name] : kinds) {
    const std::unique_ptr<TProdukt> product = CreateNewProduct(kind, "d", "e", 1031);
    EXPECT_EQ(product->ClassName(), name);
  }
  EXPECT_EQ(NewProductKindText(1), "Fest-/Flüssigbrennstoff");
  EXPECT_EQ(NewProductKindText(9), "nutzerdefinierte Emission in Abwasser");
  EXPECT_EQ(NewProductKindText(10), "");
  // The kinds run from 1 to 9, so 0 and 10 are the nearest invalid ones. The text function answers
  // 10 with an empty string, whereas creating a product throws.
  for (int kind : {0, 10}) {
    try {
      (void)CreateNewProduct(kind, "d", "e", 1031);
      FAIL() << kind;
    } catch (const EQ6InternalError& e) {
      EXPECT_NE(std::string(e.what()).find("TProduktCollection.MakeNewLirvoObject"), std::string::npos);
    }
  }
  // The fuels are registered by their own module; without it the kind cannot be made.
  try {
    (void)CreateNewProduct(2, "Erdgas", "Natural gas", 1031);
    FAIL();
  } catch (const EQ6InternalError& e) {
    EXPECT_NE(std::string(e.what()).find("TGas"), std::string::npos) << e.what();
  }
}

TEST(ProductCollection, UsageQueriesGoOnToTheProcesses) {
  TProductEnv env;
  TProductCollection& products = env.Products();
  TLirvoCollection categories, processes;
  // Declared after the collections, so it is destroyed before them and the slot does not outlast
  // the object it points to.
  TScopedProjectCollection categorySlot(TCollectionSlot::Categories, &categories);
  auto makeObject = [](const std::string& name) {
    auto object = std::make_unique<TLirvoObject>();
    object->FinishCreation();
    object->SetDomName(name);
    return object;
  };
  TLirvoObject& fuels = categories.AddObject(makeObject("Brennstoffe"));
  TLirvoObject& plants = categories.AddObject(makeObject("Kraftwerke"));
  TLirvoObject& misc = categories.AddObject(makeObject("Sonstiges"));
  auto& coke = Add<TNichtBrennstoff>(products, "Koks", 1);
  coke.SetCategory(&fuels);
  TLirvoObject& plant = processes.AddObject(makeObject("Kraftwerk"));
  plant.SetCategory(&plants);

  EXPECT_EQ(products.WirdGebraucht(&fuels), &coke);
  EXPECT_EQ(products.WirdGebraucht(&plants), nullptr);  // processes not loaded yet
  // No product uses this category, and the plant that does cannot be reached while the process
  // slot is unset, so nothing is changed.
  EXPECT_EQ(products.ChangeAllObjects(&plants, &misc), 0);
  {
    TScopedProjectCollection processSlot(TCollectionSlot::Processes, &processes);
    // No product matches, so the query goes on to the processes and returns the plant. Before the
    // slot was filled the same call gave null.
    EXPECT_EQ(products.WirdGebraucht(&plants), &plant);
    EXPECT_EQ(products.WirdGebraucht(&misc), nullptr);
    plant.SetCategory(&fuels);
    // The count spans both collections: the coke from the products and the plant from the
    // processes.
    EXPECT_EQ(products.ChangeAllObjects(&fuels, &misc), 2);
    EXPECT_EQ(coke.GetCategory(), &misc);
    EXPECT_EQ(plant.GetCategory(), &misc);
  }
}

// A fuel with fixed answers for the look-ups.
class TLookupFuel : public TBrennstoff {
 public:
  explicit TLookupFuel(bool liquid) : FLiquid(liquid) {}
  // This answer is what tells the two fuels of the look-up test apart, without setting up a
  // composition.
  bool IsLiquid() const override { return FLiquid; }

 private:
  bool FLiquid;
};

TEST(ProductLookups, FirstOfEachKind) {
  TProductEnv env;
  TProductCollection& products = env.Products();
  EXPECT_EQ(FirstFuel(), nullptr);
  EXPECT_EQ(FirstNonFuelCarrier(), nullptr);
  EXPECT_EQ(FirstLiquidFuel(), nullptr);

  Add<TMaterial>(products, "Stahl", 1);
  // The solid fuel goes in before the liquid one, so FirstFuel must return it while
  // FirstLiquidFuel has to pass over it.
  auto& solid = static_cast<TBrennstoff&>(products.AddObject(std::make_unique<TLookupFuel>(false)));
  auto& liquid = static_cast<TBrennstoff&>(products.AddObject(std::make_unique<TLookupFuel>(true)));
  auto& power = Add<TImmateriellerET>(products, "Strom", 4);
  Add<TNichtBrennstoff>(products, "Koks", 5);
  EXPECT_EQ(FirstFuel(), &solid);
  EXPECT_EQ(FirstLiquidFuel(), &liquid);
  EXPECT_EQ(FirstNonFuelCarrier(), &power);
  {
    // With no product collection in the project, the look-ups must answer null instead of reading
    // through the empty slot. The block limits this to the two checks.
    TScopedProjectCollection none(TCollectionSlot::Products, nullptr);
    EXPECT_EQ(FirstFuel(), nullptr);
    EXPECT_EQ(ProjectProducts(), nullptr);
  }
}

TEST(ProductPartFile, WrittenReadAndWrittenAgainIsIdentical) {
  TProductEnv env;
  TProductCollection& products = env.Products();
  // The fixed items and the seven products below put 40 records into the file, with various
  // optional values set.
  products.CreateFixedItems();
  auto& coke = Add<TNichtBrennstoff>(products, "Koks", 1);
  // 0.25 is exact in binary, so the value read back can be compared with plain equality.
  coke.SetBiogenShare(0.25);
  coke.SetCAS("7440-44-0");
  coke.SetProdcom(19101000);
  auto& ore = Add<TRessource>(products, "Eisenerz", 2);
  ore.SetJoker("Tagebau");
  ore.SetKind(TRessourceKind::trk_ren);
  auto& methane = Add<TAirEmission>(products, "Methan", 3);
  methane.SetEqu(25);
  methane.SetExtKosten(0.5);
  auto& power = Add<TImmateriellerET>(products, "Strom", 4);
  power.SetVarKosten(0.1);
  Add<TMaterial>(products, "Kalk", 5).SetMol(0.02);
  Add<TReststoff>(products, "Asche", 6);
  Add<TSewage>(products, "Phosphat", 7);

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lirvo_product_part";
  // Accepts a directory that already exists, for example one left by a run that stopped early.
  std::filesystem::create_directories(dir);
  // The base name decides where the export goes: the extension .prd is added to it. It must still
  // be "first" when the part file is opened for reading below.
  modeltest::UseProjectBaseName((dir / "first").string());
  ASSERT_TRUE(products.ExportCol(false, nullptr));
  EXPECT_FALSE(products.Modified());

  std::unique_ptr<TQ6BinaryFileReader> reader = OpenProjectPartFile(".prd", "Produkte", false);
  ASSERT_NE(reader, nullptr);
  std::unique_ptr<TLirvoCollection> read = ReadCollection(*reader, nullptr);
  // The reader returns the general collection type; the cast proves that the file led back to the
  // product collection class. "read" keeps the ownership.
  auto* back = dynamic_cast<TProductCollection*>(read.get());
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->Count(), products.Count());
  auto* coke2 = dynamic_cast<TNichtBrennstoff*>(back->GetLirvoObjectByGUID(coke.GetGUID()));
  ASSERT_NE(coke2, nullptr);
  EXPECT_EQ(coke2->BiogenShare(), 0.25);
  EXPECT_EQ(coke2->Prodcom(), 19101000u);
  auto* ore2 = dynamic_cast<TRessource*>(back->GetLirvoObjectByGUID(ore.GetGUID()));
  ASSERT_NE(ore2, nullptr);
  EXPECT_EQ(ore2->EnergyGUID(), ore.EnergyGUID());

  {
    // The copy takes the place of the project's products while it is exported, and only for this
    // block.
    TScopedProjectCollection slot(TCollectionSlot::Products, back);
    modeltest::UseProjectBaseName((dir / "second").string());
    ASSERT_TRUE(back->ExportCol(false, nullptr));
  }
  const std::string first = ReadWholeFile((dir / "first.prd").string());
  const std::string second = ReadWholeFile((dir / "second.prd").string());
  // Guards the comparison below, which two empty files would pass as well.
  EXPECT_GT(first.size(), 256u);
  EXPECT_EQ(first, second);
  std::filesystem::remove_all(dir);
}

TEST(ProductPartFile, DamagedRecordNamesTheFile) {
  TProductEnv env;
  TProductCollection& products = env.Products();
  auto& ore = Add<TRessource>(products, "Erz", 1);
  ore.SetKind(TRessourceKind::trk_sec);
  TQ6MemoryBinaryWriter writer;
  products.StoreBody(writer, nullptr);
  std::string bytes = writer.Data();
  // The kind is the record's last byte, before the collection's end byte.
  ASSERT_EQ(bytes[bytes.size() - 2], 2);
  // 9 is not a valid kind, so reading has to throw.
  bytes[bytes.size() - 2] = 9;
  TVersionReader reader(bytes, kQ6FileVersion, "damaged.prd");
  try {
    (void)ReadCollection(reader, nullptr);
    // Reached only if the damaged record was accepted.
    FAIL();
  } catch (const EQ6Error& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("damaged.prd"), std::string::npos) << text;
    // The file name contains no digit, so the 9 cannot come from it.
    EXPECT_NE(text.find("9"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace lirvo
