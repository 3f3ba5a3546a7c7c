// Tests of the product class tree and the base product: class table, kind
// queries, registration, the product record in the newest and older layouts,
// setters and the product check.
#include "refdata/products.h"

#include "core/errors.h"
#include "refdata/balance_products.h"
#include "refdata/categories.h"
#include "refdata/energy_carriers.h"
#include "product_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using namespace producttest;

// Compares a hand-written table with ProductClassInfo, class by class. Tag 21112 appears twice,
// for BilanzProdukt and Emission, so a tag alone does not identify a class. An empty code does not
// imply an empty editor either: Emission has no code but names TFormResidual.
TEST(ProductClassTree, TagCodeFlowKindUnitAndEditorOfEachClass) {
  struct TCase {
    TProductClass Class;
    std::int16_t Tag;
    std::string_view Code;
    int FlowKind;
    TUnitFamily Unit;
    std::string_view Editor;
  };
  const TCase cases[] = {
      {TProductClass::Produkt, 21098, "", 1, TUnitFamily::Energy, ""},
      {TProductClass::BilanzProdukt, 21112, "", 1, TUnitFamily::Mass, ""},
      {TProductClass::Ressource, 21113, "A5", 1, TUnitFamily::Mass, "TFormRessource"},
      {TProductClass::Emission, 21112, "", 1, TUnitFamily::Mass, "TFormResidual"},
      {TProductClass::AirEmission, 21106, "A7", 1, TUnitFamily::Mass, "TFormEmission"},
      {TProductClass::Reststoff, 21107, "A6", 7, TUnitFamily::Mass, "TFormResidual"},
      {TProductClass::Sewage, 21203, "A8", 1, TUnitFamily::Mass, "TFormResidual"},
      {TProductClass::Material, 21105, "A9", 1, TUnitFamily::Mass, "TFormStoff"},
      {TProductClass::Energietraeger, 21100, "", 2, TUnitFamily::Energy, ""},
      {TProductClass::ImmateriellerET, 21108, "A10", 3, TUnitFamily::Energy, "TFormImmat"},
      {TProductClass::MateriellerET, 21109, "", 2, TUnitFamily::Energy, ""},
      {TProductClass::NichtBrennstoff, 21110, "A11", 2, TUnitFamily::Energy, "TFormNonfuel"},
      {TProductClass::Brennstoff, 21101, "", 2, TUnitFamily::Energy, ""},
      {TProductClass::Gas, 21102, "A12", 2, TUnitFamily::Energy, "TFormGas"},
      {TProductClass::FBrennstoff, 21103, "A13", 2, TUnitFamily::Energy, "TFormSolidfuel"},
  };
  for (const TCase& c : cases) {
    const TProductClassInfo& info = ProductClassInfo(c.Class);
    SCOPED_TRACE(std::string(info.ClassName));
    EXPECT_EQ(info.RegID, c.Tag);
    EXPECT_EQ(info.ClassCode, c.Code);
    EXPECT_EQ(info.FlowKind, c.FlowKind);
    EXPECT_EQ(info.Unit, c.Unit);
    EXPECT_EQ(info.Editor, c.Editor);
  }
}

// The pairs cover a direct parent, a parent several steps up, siblings and the reverse direction.
// A class counts as its own ancestor (Sewage, Sewage), while a parent is not one of its children
// (Produkt is no Energietraeger).
TEST(ProductClassTree, IsAFollowsTheParents) {
  struct TCase {
    TProductClass Class, Ancestor;
    bool Expected;
  };
  // Material is measured by mass like the balance products and still must not count as one, so
  // kind queries cannot be replaced by a look at the unit family.
  const TCase cases[] = {
      {TProductClass::FBrennstoff, TProductClass::Brennstoff, true},
      {TProductClass::Gas, TProductClass::MateriellerET, true},
      {TProductClass::Gas, TProductClass::Energietraeger, true},
      {TProductClass::Gas, TProductClass::Produkt, true},
      {TProductClass::NichtBrennstoff, TProductClass::Brennstoff, false},
      {TProductClass::ImmateriellerET, TProductClass::MateriellerET, false},
      {TProductClass::AirEmission, TProductClass::Emission, true},
      {TProductClass::AirEmission, TProductClass::BilanzProdukt, true},
      {TProductClass::Ressource, TProductClass::Emission, false},
      {TProductClass::Ressource, TProductClass::BilanzProdukt, true},
      {TProductClass::Material, TProductClass::BilanzProdukt, false},
      {TProductClass::Produkt, TProductClass::Energietraeger, false},
      {TProductClass::Sewage, TProductClass::Sewage, true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ProductClassIsA(c.Class, c.Ancestor), c.Expected)
        << ProductClassInfo(c.Class).ClassName << " is a " << ProductClassInfo(c.Ancestor).ClassName;
}

TEST(ProductClassTree, ObjectsAnswerTheirKind) {
  TProductEnv env;
  TRessource resource;
  TNichtBrennstoff nonFuel;
  // An object outside the product tree. The queries must answer false for it, and for a null
  // pointer, instead of failing, and AsProdukt must give null.
  TLirvoObject plain;
  EXPECT_TRUE(IsProductOf(&resource, TProductClass::BilanzProdukt));
  EXPECT_FALSE(IsProductOf(&resource, TProductClass::Energietraeger));
  EXPECT_TRUE(IsProductOf(&nonFuel, TProductClass::MateriellerET));
  EXPECT_FALSE(IsProductOf(&plain, TProductClass::Produkt));
  EXPECT_FALSE(IsProductOf(nullptr, TProductClass::Produkt));
  EXPECT_EQ(AsProdukt(&plain), nullptr);
  EXPECT_EQ(nonFuel.GetClassCode(), "A11");
  EXPECT_EQ(resource.GetClassCode(), "A5");
}

// The three classes have an empty code in the class table. Asking an object of such a class for
// its code throws, so an empty code cannot slip through as a valid one.
TEST(ProductClassTree, AbstractClassesHaveNoClassCode) {
  TProductEnv env;
  TProdukt product;
  TEnergietraeger carrier;
  TBrennstoff fuel;
  EXPECT_THROW(product.GetClassCode(), EQ6InternalError);
  EXPECT_THROW(carrier.GetClassCode(), EQ6InternalError);
  EXPECT_THROW(fuel.GetClassCode(), EQ6InternalError);
}

TEST(ProductClassTree, RegistrationCreatesTheClassOfEachTag) {
  TProductEnv env;
  const std::pair<std::int16_t, std::string_view> registered[] = {
      {21098, "TProdukt"},         {21113, "TRessource"},       {21105, "TMaterial"},
      {21106, "TAirEmission"},     {21107, "TReststoff"},       {21203, "TSewage"},
      {21100, "TEnergietraeger"},  {21109, "TMateriellerET"},   {21108, "TImmateriellerET"},
      {21110, "TNichtBrennstoff"}, {21101, "TBrennstoff"},
  };
  for (const auto& [tag, name] : registered) {
    // The registry hands over a new object that the loop owns. The null check after it has to be
    // an ASSERT, because the following lines dereference the pointer.
    const std::unique_ptr<TLirvoRootObject> object = ObjectClasses().Create(tag);
    ASSERT_NE(object, nullptr) << name;
    EXPECT_EQ(object->ClassName(), name);
    EXPECT_EQ(object->RegID(), tag);
  }
  // The balance product base is never stored as such.
  EXPECT_EQ(FindObjectClass(kTagTBilanzProdukt), nullptr);
  ASSERT_NE(FindCollectionClass(kTagTProductCollection), nullptr);
  EXPECT_EQ(FindCollectionClass(kTagTProductCollection)->ClassName, "TProductCollection");
}

// The unit of the amounts and the unit of the prices are separate: electricity is measured in
// UnitEnergy but priced in the EnergyForCosts family, whereas a material uses mass for both.
TEST(ProductClassTree, UnitFamiliesAndCostUnits) {
  TProductEnv env;
  TMaterial material;
  TImmateriellerET electricity;
  TRessource resource;
  // Addresses are compared, not names: the product must hand out the shared unit object itself, so
  // that a unit chosen there also applies to the product.
  EXPECT_EQ(&material.GetEinheit(), &UnitMass());
  EXPECT_EQ(&electricity.GetEinheit(), &UnitEnergy());
  EXPECT_EQ(material.CostUnitFamily(), TUnitFamily::Mass);
  EXPECT_EQ(electricity.CostUnitFamily(), TUnitFamily::EnergyForCosts);
  // A resource belongs to the mass family by its class. This switch on the single object moves its
  // prices to energy, so the cost unit cannot be read from the class table alone.
  resource.SetUseEnergyGUID(true);
  EXPECT_EQ(resource.CostUnitFamily(), TUnitFamily::EnergyForCosts);
}

TEST(Produkt, RecordRoundTripAtNewestVersion) {
  TProductEnv env;
  auto product = MakeProduct<TProdukt>("Grundprodukt");
  product->SetExtKosten(12.5);
  product->SetVarKosten(-3.25);
  product->SetCostEsc(0.02);
  product->SetCAS("Öl-Äquivalent ß 64-17-5");
  // The largest value that fits the signed 32-bit field of the record, although the setter takes
  // an unsigned number.
  product->SetProdcom(2147483647u);
  auto back = RoundTrip(*product);
  EXPECT_EQ(back->GetGUID(), product->GetGUID());
  EXPECT_EQ(back->DomName(), "Grundprodukt");
  EXPECT_EQ(back->ExtKosten(), 12.5);
  EXPECT_EQ(back->VarKosten(), -3.25);
  EXPECT_EQ(back->CostEsc(), 0.02);
  EXPECT_EQ(back->CAS(), "Öl-Äquivalent ß 64-17-5");
  EXPECT_EQ(back->Prodcom(), 2147483647u);
}

TEST(Produkt, LongestCASSurvives) {
  TProductEnv env;
  auto product = MakeProduct<TProdukt>("Lang");
  std::string cas;
  // Even positions get a one-byte digit, odd ones a letter of two bytes in UTF-8. The 65535
  // characters thus take 32768 + 2 * 32767 = 98302 bytes, and code that mixes up the two lengths
  // would cut or misread the text.
  for (int i = 0; i < 65535; ++i) cas += i % 2 ? "ü" : "7";
  product->SetCAS(cas);
  auto back = LoadAt<TProdukt>(StoredRecord(*product), kQ6FileVersion);
  EXPECT_EQ(back->CAS(), cas);
}

// The versions sit on both sides of the limits in WriteProductRecordAt: 166/167 for OldPrimaer,
// 183/184 for the link, 206/207 for CostEsc and 225/226 for CAS and Prodcom. A limit moved by one
// version makes a row fail.
TEST(Produkt, OlderLayouts) {
  struct TCase {
    int Version;
    bool HasCostEsc, HasOldPrimaer, HasCASAndProdcom;
  };
  const TCase cases[] = {
      {243, true, true, true}, {226, true, true, true}, {225, true, true, false}, {207, true, true, false},
      {206, false, true, false}, {184, false, true, false}, {183, false, true, false}, {167, false, true, false},
      {166, false, false, false}, {150, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.Version));
    TProductEnv env;
    TQ6MemoryBinaryWriter writer;
    TOldObject o;
    o.GUID = TGUID{0xAB, 1, 2, {}};
    WriteProductRecordAt(writer, c.Version, o, TOldProduct{});
    bool consumed = false;
    auto product = LoadAt<TProdukt>(writer.Data(), static_cast<std::int16_t>(c.Version), &consumed);
    // The link written from version 184 on has no column in the table, as the category is null
    // either way. A reader that skips it wrongly shows up here or in the fields after it.
    EXPECT_TRUE(consumed);
    EXPECT_EQ(product->DomName(), "Altprodukt");
    EXPECT_EQ(product->ExtKosten(), 1.5);
    EXPECT_EQ(product->VarKosten(), 2.5);
    // A field the version does not hold must keep its initial value: version 206 gives 0.0 and
    // version 207 gives the 0.03 of TOldProduct.
    EXPECT_EQ(product->CostEsc(), c.HasCostEsc ? 0.03 : 0.0);
    EXPECT_EQ(product->OldPrimaer(), c.HasOldPrimaer);
    EXPECT_EQ(product->CAS(), c.HasCASAndProdcom ? "7732-18-5" : "");
    EXPECT_EQ(product->Prodcom(), c.HasCASAndProdcom ? 0x1234u : 0u);
    EXPECT_EQ(product->GetCategory(), nullptr);
  }
}

TEST(Produkt, NegativeProdcomInAFileIsRefused) {
  TProductEnv env;
  TQ6MemoryBinaryWriter writer;
  TOldProduct p;
  // The file field is signed but Prodcom() is unsigned. Without a check, -5 would turn into
  // 4294967291, so loading has to fail.
  p.Prodcom = -5;
  WriteProductRecordAt(writer, 243, TOldObject{}, p);
  try {
    LoadAt<TProdukt>(writer.Data(), 243);
    FAIL() << "no error";
  } catch (const EQ6Error& e) {
    // The message must name the file, which LoadAt sets to test.prd, and the refused number, so
    // that a user can find the bad record.
    EXPECT_NE(std::string(e.what()).find("test.prd"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("-5"), std::string::npos) << e.what();
  }
}

TEST(Produkt, ProdcomAboveInt32IsRefusedBySetter) {
  TProductEnv env;
  TProdukt product;
  product.FinishCreation();
  product.SetProdcom(77);
  // 2147483648 is the first value beyond the signed 32-bit field. The setter must refuse it before
  // storing anything, which the unchanged 77 shows.
  EXPECT_THROW(product.SetProdcom(2147483648u), ERangeError);
  EXPECT_EQ(product.Prodcom(), 77u);
}

TEST(Produkt, EverySetterPutsTheCalculationOutOfDate) {
  TProductEnv env;
  TAirEmission air;
  TRessource resource;
  TMaterial material;
  TNichtBrennstoff carrier;
  for (auto* p : std::initializer_list<TLirvoObject*>{&air, &resource, &material, &carrier}) p->FinishCreation();
  // The setters of the base product are tried on the emission alone, and the other objects add
  // those of their own classes. A new setter that influences results belongs in this list.
  const std::function<void()> setters[] = {
      [&] { air.SetExtKosten(1); },      [&] { air.SetVarKosten(1); },     [&] { air.SetCostEsc(1); },
      [&] { air.SetCAS("1-1-1"); },      [&] { air.SetProdcom(5); },       [&] { air.SetEqu(1); },
      [&] { air.SetAcd(1); },            [&] { air.SetOPP(1); },           [&] { resource.SetJoker("x"); },
      [&] { resource.SetResidual(1); },  [&] { resource.SetAccident(1); }, [&] { resource.SetMicro(1); },
      [&] { resource.SetArea(1); },      [&] { resource.SetKind(TRessourceKind::trk_ren); },
      [&] { material.SetMol(2); },       [&] { carrier.SetSpecWeight(3); }, [&] { carrier.SetBiogenShare(0.5); },
      [&] { carrier.SetEnergeticValue(2); },
  };
  int i = 0;
  for (const auto& set : setters) {
    // The state is raised again before each call. Otherwise the first setter would leave it
    // OutOfDate and the later ones would pass without doing anything.
    Q6().ReachCalcState(TCalcState::ResultsComputed);
    set();
    // The number counts the list row by row from 0, so "setter 8" is resource.SetJoker.
    EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate) << "setter " << i;
    ++i;
  }
}

TEST(Produkt, SpecificWeightBelongsToEnergyCarriers) {
  TProductEnv env;
  TProdukt product;
  TMaterial material;
  TAirEmission air;
  EXPECT_EQ(product.GetSpecWeight(), 0);
  EXPECT_EQ(material.GetSpecWeight(), 1);
  EXPECT_EQ(product.LHVHHVFactor(), 1);
  EXPECT_EQ(product.GetEnergeticValue(), 0);
  // The casts give the list one element type. Material and emission are included to show that they
  // inherit the refusal, hence the message names TProdukt whichever class is called.
  for (TProdukt* p : {&product, static_cast<TProdukt*>(&material), static_cast<TProdukt*>(&air)}) {
    try {
      p->SetSpecWeight(5);
      FAIL() << p->ClassName();
    } catch (const EQ6InternalError& e) {
      EXPECT_NE(std::string(e.what()).find("TProdukt.SetSpecWeight"), std::string::npos);
    }
  }
}

class ProductCheck : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the category classes are registered in the
  // context that FEnv has just opened.
  ProductCheck() { RegisterCategoryClasses(); }

  // A product category for the kinds at `positions`.
  TCategory& AddCategory(const std::string& name, std::initializer_list<int> positions) {
    auto category = std::make_unique<TCategory>();
    category->FinishCreation();
    category->SetDomName(name);
    category->SetGeneralOC(TCategoryOC::OCProduct);
    for (int p : positions) category->SetSelectable(p, true);
    // The collection takes ownership, and the returned reference stays usable as long as the
    // category is in it. Kind, name and positions are set beforehand, so the collection receives a
    // finished category.
    return static_cast<TCategory&>(FCategories.AddObject(std::move(category)));
  }

  // The order of the members matters: the environment opens the context first, then come the
  // collection and its slot. Destruction runs backwards and empties the slot before the collection
  // goes.
  TProductEnv FEnv;
  TCategoryCollection FCategories;
  TScopedProjectCollection FCategorySlot{TCollectionSlot::Categories, &FCategories};
};

// Check may report other findings as well, so the tests mask its result down to these two bits.
constexpr std::uint32_t kCategoryFlags = TProdukt::kFlagMissingCategory | TProdukt::kFlagRepaired;

TEST_F(ProductCheck, MissingCategoryIsFlaggedAndRepairedWhenOneFits) {
  AddCategory("Brennstoffe", {5, 6});
  auto product = MakeProduct<TMaterial>("Stahl");  // no category fits yet
  EXPECT_EQ(product->GetCategory(), nullptr);
  EXPECT_EQ(product->GetBitmap(TBitmapSource::bmp_Self), nullptr);
  // Creation has already looked for a category in vain. Its messages are dropped so that the next
  // comparison sees those of Check alone.
  Headless().Clear();

  EXPECT_EQ(product->Check() & kCategoryFlags, TProdukt::kFlagMissingCategory);
  EXPECT_EQ(Headless().Texts(), std::vector<std::string>{"Keine passende Kategorie gefunden"});

  TCategory& metals = AddCategory("Metalle", {8});
  Headless().Clear();
  // The call that repairs still reports the category as missing, so both bits are set. The next
  // call finds the product in order and returns neither.
  EXPECT_EQ(product->Check() & kCategoryFlags, kCategoryFlags);
  EXPECT_EQ(product->GetCategory(), &metals);
  ASSERT_EQ(Headless().Texts().size(), 1u);
  EXPECT_NE(Headless().Texts()[0].find("Metalle"), std::string::npos);
  EXPECT_EQ(product->Check() & kCategoryFlags, 0u);
}

TEST_F(ProductCheck, NewProductGetsCategoryQuietlyAndUnknownSource) {
  TCategory& fuels = AddCategory("Energieträger", {7});
  Headless().Clear();
  auto product = MakeProduct<TNichtBrennstoff>("Koks");
  EXPECT_TRUE(Headless().Texts().empty());
  EXPECT_EQ(product->GetCategory(), &fuels);
  ASSERT_NE(product->GetSource(), nullptr);
  EXPECT_EQ(product->GetSource()->GetGUID(), kUnknownSourceGUID);
  EXPECT_EQ(product->Check() & kCategoryFlags, 0u);

  // A product read from a file keeps the category the file names; none is
  // looked for, even when another would fit first.
  FCategories.Insert(0, std::make_unique<TCategory>());
  // Insert at 0 puts this category ahead of the fuels one, and position 7 makes it fit too. A
  // search on loading would therefore pick it and fail the comparison below.
  auto& first = static_cast<TCategory&>(*FCategories.GetObject(0));
  first.FinishCreation();
  first.SetGeneralOC(TCategoryOC::OCProduct);
  first.SetSelectable(7, true);
  Headless().Clear();
  auto back = LoadAt<TNichtBrennstoff>(StoredRecord(*product), kQ6FileVersion);
  EXPECT_EQ(back->GetCategory(), &fuels);
  EXPECT_TRUE(Headless().Texts().empty());
}

TEST(ProductCheckWithoutCategories, FlagStaysUnrepaired) {
  TProductEnv env;
  auto product = MakeProduct<TSewage>("Phosphat");
  // With no category collection in the slot the flag is set but no message appears, unlike the
  // case above where a collection exists and has nothing suitable.
  EXPECT_EQ(product->Check() & kCategoryFlags, TProdukt::kFlagMissingCategory);
  EXPECT_TRUE(Headless().Texts().empty());
}

}  // namespace
}  // namespace lirvo
