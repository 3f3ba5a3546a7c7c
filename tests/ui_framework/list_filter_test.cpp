// The list filter on a small fixture of products with known names, sources,
// owners, dates and qualities, and its keeping in the view-state file.
#include "ui/framework/controls/list_filter.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/sources.h"
#include "core/ui_services.h"
#include "core/model_test_support.h"
#include "refdata/balance_products.h"
#include "refdata/categories.h"
#include "refdata/gas_fuels.h"
#include "refdata/product_collection.h"
#include "refdata/solid_liquid_fuels.h"
#include "ui/framework/base/project_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace lirvo {
namespace {

using modeltest::MakeObject;
using modeltest::TestGUID;

// Each owner has two of the constructor's four products: kOwnerA "Stahl warmgewalzt" and "Erdgas",
// kOwnerB "Heizöl leicht" and "Steinkohle". TestGUID's first argument differs by kind of object
// (0x0A owners, 0x50 sources, 0xCA categories, 0x9D products), so the small numbers may repeat
// between kinds.
const TGUID kOwnerA = TestGUID(0x0A, 1);
const TGUID kOwnerB = TestGUID(0x0A, 2);

/// Four products and two sources in their project slots, a category tree
/// "Energie" > "Energie Flüssig" and "Materialien".
class ListFilterFixture : public ::testing::Test {
 protected:
  ListFilterFixture()
      : FInstalled(FUI),
        FSourceSlot(TCollectionSlot::Sources, &Sources),
        FProductSlot(TCollectionSlot::Products, &Products),
        FCategorySlot(TCollectionSlot::Categories, &Categories) {
    S1 = &Sources.AddObject(MakeObject<TQ6Source>("Umweltamt", TestGUID(0x50, 1)));
    S2 = &Sources.AddObject(MakeObject<TQ6Source>("Hersteller", TestGUID(0x50, 2)));
    Energy = AddCategory("Energie", 1);
    LiquidEnergy = AddCategory("Energie Flüssig", 2);
    Materials = AddCategory("Materialien", 3);

    // The expected sets below rest on these rows. Two products share the date 200.0, so a date
    // test at 200.0 meets its boundary, and "Erdgas" has no source, so a source criterion must
    // cope with a missing one.
    Add<TMaterial>("Stahl warmgewalzt", S1, kOwnerA, 100.0, TDataQuality::dqGood);
    Add<TFBrennstoff>("Heizöl leicht", S2, kOwnerB, 200.0, TDataQuality::dqRoughEstimate, true);
    Add<TFBrennstoff>("Steinkohle", S1, kOwnerB, 300.0, TDataQuality::dqVeryGood);
    Add<TGas>("Erdgas", nullptr, kOwnerA, 200.0, TDataQuality::dqProvisional);
  }

  // The number n must differ from category to category, as it makes the GUID. No parent link is
  // set here: the shared beginning of the names is what ties "Energie Flüssig" to "Energie".
  TCategory* AddCategory(const std::string& name, std::uint8_t n) {
    auto category = MakeObject<TCategory>(name, TestGUID(0xCA, n));
    category->SetGeneralOC(TCategoryOC::OCProduct);
    return static_cast<TCategory*>(&Categories.AddObject(std::move(category)));
  }

  template <typename T>
  TLirvoObject& Add(const std::string& name, TLirvoObject* source, const TGUID& owner, TDateTime changed,
                    TDataQuality quality, bool liquid = false) {
    // The count is read before the object is added, so the first product gets 1 and the fifth 5.
    // The numbers stay distinct while no product is removed and fewer than 256 are added.
    auto object = MakeObject<T>(name, TestGUID(0x9D, static_cast<std::uint8_t>(Products.Count() + 1)));
    // The condition is resolved at compile time because the other product types need not have
    // SetIsLiquid; for them the liquid argument has no effect.
    if constexpr (std::is_same_v<T, TFBrennstoff>) object->SetIsLiquid(liquid);
    if (source) object->SetSource(source);
    object->SetOwnerGUID(owner);
    object->SetDataQuality(quality);
    object->SetLastModified(changed);
    return Products.AddObject(std::move(object));
  }

  // A set makes the comparison independent of the collection's order. Two products of the same
  // name would count as one, so added products need names of their own.
  std::set<std::string> Shown(const TListFilter& filter) {
    std::set<std::string> names;
    for (int i = 0; i < Products.Count(); ++i)
      if (filter.Shows(*Products.Object(i))) names.insert(Products.Object(i)->GetName());
    return names;
  }

  // The order of declaration matters: members are built from top to bottom and destroyed in
  // reverse. FUI must exist before FInstalled takes it, and the collections must come before the
  // slots that hold their addresses, so that the slots go first at the end.
  TScopedContext FContext;
  THeadlessUI FUI;
  TScopedUserInterface FInstalled;
  TSourceCollection Sources;
  TProductCollection Products;
  TCategoryCollection Categories;
  TScopedProjectCollection FSourceSlot;
  TScopedProjectCollection FProductSlot;
  TScopedProjectCollection FCategorySlot;
  TLirvoObject* S1 = nullptr;
  TLirvoObject* S2 = nullptr;
  TCategory* Energy = nullptr;
  TCategory* LiquidEnergy = nullptr;
  TCategory* Materials = nullptr;
};

using TNames = std::set<std::string>;
const TNames kAll{"Stahl warmgewalzt", "Heizöl leicht", "Steinkohle", "Erdgas"};

TEST_F(ListFilterFixture, CommonCriteriaAsATableOfCases) {
  struct TCase {
    const char* Name;
    std::function<void(TListFilter&)> Set;
    TNames Expected;
  };
  // Words match as parts of a name and must be found together. In "s t a h l xx yy" only the first
  // five count: "Steinkohle" fails for want of an "a", "Erdgas" of a "t" and "Heizöl leicht" of an
  // "s". Had "xx" been kept, nothing would be shown.
  const std::vector<TCase> cases = {
      {"empty filter", [](TListFilter&) {}, kAll},
      {"one word, other case", [](TListFilter& f) { f.SetSearchWords("stahl"); }, {"Stahl warmgewalzt"}},
      {"two words in any order", [](TListFilter& f) { f.SetSearchWords("KOHLE stein"); }, {"Steinkohle"}},
      {"umlaut upper-cased, double blank", [](TListFilter& f) { f.SetSearchWords("ÖL  heiz"); }, {"Heizöl leicht"}},
      {"words beyond the fifth are dropped", [](TListFilter& f) { f.SetSearchWords("s t a h l xx yy"); },
       {"Stahl warmgewalzt"}},
      {"a word nobody has", [](TListFilter& f) { f.SetSearchWords("kupfer"); }, {}},
      {"source", [this](TListFilter& f) { f.Source = S1->GetGUID(); }, {"Stahl warmgewalzt", "Steinkohle"}},
      {"owner", [](TListFilter& f) { f.Owner = kOwnerB; }, {"Heizöl leicht", "Steinkohle"}},
      {"before keeps the same moment",
       [](TListFilter& f) {
         // The limit belongs to both directions: with 200.0, "before" keeps 100, 200 and 200,
         // while "after" keeps 200, 200 and 300.
         f.UseDate = TUseDate::udBefore;
         f.CheckDate = 200.0;
       },
       {"Stahl warmgewalzt", "Heizöl leicht", "Erdgas"}},
      {"after keeps the same moment",
       [](TListFilter& f) {
         f.UseDate = TUseDate::udAfter;
         f.CheckDate = 200.0;
       },
       {"Heizöl leicht", "Steinkohle", "Erdgas"}},
      {"date off ignores the date", [](TListFilter& f) { f.CheckDate = 1e9; }, kAll},
      {"last data quality choice", [](TListFilter& f) { f.DataQuality = 5; }, {"Heizöl leicht"}},
      {"first data quality after 'Alle'", [](TListFilter& f) { f.DataQuality = 1; }, {"Erdgas"}},
      {"inverted empty filter", [](TListFilter& f) { f.Inverted = true; }, {}},
      {"inverted source",
       [this](TListFilter& f) {
         // Inverting turns round the final answer. S1 alone selects "Stahl warmgewalzt" and
         // "Steinkohle", so the other two remain, "Erdgas" among them although it has no source.
         f.Inverted = true;
         f.Source = S1->GetGUID();
       },
       {"Heizöl leicht", "Erdgas"}},
      {"source and owner together",
       [this](TListFilter& f) {
         // Criteria narrow each other: S1 leaves steel and hard coal, kOwnerB leaves heating oil
         // and hard coal, and "Steinkohle" is the one in both.
         f.Source = S1->GetGUID();
         f.Owner = kOwnerB;
       },
       {"Steinkohle"}},
  };
  for (const TCase& c : cases) {
    TListFilter filter;
    c.Set(filter);
    EXPECT_EQ(Shown(filter), c.Expected) << c.Name;
  }
}

TEST_F(ListFilterFixture, ProductTypeWithCategory) {
  // A second liquid fuel without category and one filed under materials.
  Add<TFBrennstoff>("Diesel", nullptr, kOwnerA, 1.0, TDataQuality::dqGood, true);
  TLirvoObject& wrongShelf = Add<TFBrennstoff>("Altöl", nullptr, kOwnerA, 1.0, TDataQuality::dqGood, true);
  wrongShelf.SetCategory(Materials);
  // The name must be spelled as in the constructor, since the result of the lookup is used at
  // once.
  dynamic_cast<TLirvoObject*>(Products.GetLirvoObjectByName("Heizöl leicht"))->SetCategory(LiquidEnergy);
  dynamic_cast<TLirvoObject*>(Products.GetLirvoObjectByName("Steinkohle"))->SetCategory(Energy);

  struct TCase {
    int Type;
    TCategory* Category;
    TNames Expected;
  };
  // A category also takes in the one below it, but not the reverse: "Heizöl leicht" passes for
  // Energy, "Steinkohle" fails for LiquidEnergy. A product without a category passes whichever is
  // chosen, which is why "Diesel" stays in with Materials.
  const std::vector<TCase> cases = {
      {kTypeLiquidFuels, nullptr, {"Heizöl leicht", "Diesel", "Altöl"}},
      {kTypeLiquidFuels, Energy, {"Heizöl leicht", "Diesel"}},
      {kTypeLiquidFuels, LiquidEnergy, {"Heizöl leicht", "Diesel"}},
      {kTypeSolidFuels, Energy, {"Steinkohle"}},
      {kTypeSolidFuels, LiquidEnergy, {}},
      {kTypeAll, LiquidEnergy, {"Heizöl leicht", "Diesel", "Stahl warmgewalzt", "Erdgas"}},
      {kTypeMaterials, nullptr, {"Stahl warmgewalzt"}},
      {kTypeGases, nullptr, {"Erdgas"}},
      {kTypeEnergyCarriers, Materials, {"Altöl", "Diesel", "Erdgas"}},
      {kTypeAirEmissions, nullptr, {}},
  };
  for (const TCase& c : cases) {
    TListFilter filter(TListFilterKind::Product);
    filter.TypFilter = c.Type;
    // Without a category the GUID keeps its default, which leaves this criterion off.
    if (c.Category) filter.Category = c.Category->GetGUID();
    EXPECT_EQ(Shown(filter), c.Expected) << "type " << c.Type << " category "
                                         << (c.Category ? c.Category->GetName() : "none");
  }
}

TEST(ListFilterSearchWords, SlotsAsCutAtSingleBlanks) {
  struct TCase {
    const char* Text;
    std::array<std::string, 5> Slots;
    const char* Joined;
  };
  // Each single blank cuts, so "a  b" leaves an empty slot between its words. Joining skips empty
  // slots, so the text read back can be shorter than the text set.
  const std::vector<TCase> cases = {
      {"", {"", "", "", "", ""}, ""},
      {"kohle", {"kohle", "", "", "", ""}, "kohle"},
      {"a  b", {"a", "", "b", "", ""}, "a b"},
      {"a b c d e f g", {"a", "b", "c", "d", "e"}, "a b c d e"},
      {"a ", {"a", "", "", "", ""}, "a"},
  };
  for (const TCase& c : cases) {
    TListFilter filter;
    filter.SetSearchWords(c.Text);
    EXPECT_EQ(filter.Search, c.Slots) << c.Text;
    EXPECT_EQ(filter.GetSearchWords(), c.Joined) << c.Text;
  }
}

TEST(ListFilterSearchWords, ShorterTextClearsTheSlotsBehindIt) {
  TListFilter filter;
  filter.SetSearchWords("eins zwei drei vier fünf");
  // The second call has to overwrite the slots of the first; a leftover "zwei" would go on
  // narrowing the list.
  filter.SetSearchWords("eins");
  EXPECT_EQ(filter.Search, (std::array<std::string, 5>{"eins", "", "", "", ""}));
}

TEST_F(ListFilterFixture, RoundTripThroughTheViewStateFile) {
  QTemporaryDir dir;
  const auto file = std::filesystem::path(dir.path().toStdString()) / "demo.q6v";
  TListFilter chosen(TListFilterKind::Product);
  chosen.Inverted = true;
  chosen.Source = S2->GetGUID();
  chosen.UseDate = TUseDate::udAfter;
  // The half day checks that the time is kept along with the date.
  chosen.CheckDate = EncodeDate(2021, 6, 30) + 0.5;
  chosen.DataQuality = 3;
  // The two blanks leave an empty slot, which is gone after reading: "heiz öl" is expected below.
  chosen.SetSearchWords("heiz  öl");
  chosen.ReviewStatus = 2;
  chosen.TypFilter = kTypeLiquidFuels;
  chosen.Category = Energy->GetGUID();
  // Marks the filter as holding a choice. Reset sets ShowAll back to true, and closing a reset
  // filter erases its section.
  chosen.ShowAll = false;
  {
    // The inner block ends this store before a second one opens the file, so the values read below
    // come from the disk.
    TQ6ProjectStore store;
    store.SetXMLFileName(file);
    chosen.SaveOnClose(store, "TProductCollection");
    ASSERT_TRUE(store.Store());
  }
  TQ6ProjectStore store;
  store.SetXMLFileName(file);
  store.Open();
  TListFilter read(TListFilterKind::Product);
  read.Load(store, "TProductCollection");
  EXPECT_TRUE(read.Inverted);
  EXPECT_EQ(read.Source, S2->GetGUID());
  EXPECT_EQ(read.UseDate, TUseDate::udAfter);
  EXPECT_DOUBLE_EQ(read.CheckDate, chosen.CheckDate);
  EXPECT_EQ(read.DataQuality, 3);
  EXPECT_EQ(read.GetSearchWords(), "heiz öl");
  EXPECT_EQ(read.ReviewStatus, 2);
  EXPECT_EQ(read.TypFilter, kTypeLiquidFuels);
  EXPECT_EQ(read.Category, Energy->GetGUID());
  EXPECT_EQ(Shown(read), Shown(chosen));
}

TEST_F(ListFilterFixture, ObjectsTheProjectLostReadAsAny) {
  TQ6ProjectStore store;
  // The fixture has no object numbered 99. Loading must drop such a GUID, because a source that no
  // product has would leave the list empty.
  store.SetSource("TProductCollection", TestGUID(0x50, 99));
  store.SetQ6Categorie("TProductCollection", TestGUID(0xCA, 99));
  TListFilter read(TListFilterKind::Product);
  read.Load(store, "TProductCollection");
  EXPECT_TRUE(read.Source.IsNull());
  EXPECT_TRUE(read.Category.IsNull());
  EXPECT_EQ(Shown(read), kAll);
}

TEST(ListFilterStore, ClosingWithoutChoiceErasesTheSection) {
  TQ6ProjectStore store;
  TListFilter chosen;
  chosen.SetSearchWords("kohle");
  chosen.ShowAll = false;
  chosen.SaveOnClose(store, "TStandardCollection");
  EXPECT_TRUE(store.SectionExists("TStandardCollection"));
  // The section written above must exist first, so that the second closing shows it being removed
  // and not merely never written.
  chosen.Reset();
  EXPECT_TRUE(chosen.ShowAll);
  chosen.SaveOnClose(store, "TStandardCollection");
  EXPECT_FALSE(store.SectionExists("TStandardCollection"));
}

TEST(ListFilterStore, ThePlainFilterLeavesTheReviewedKeysAlone) {
  TQ6ProjectStore store;
  TListFilter plain;
  plain.ReviewStatus = 2;
  plain.TypFilter = 3;  // a reference type: never kept
  plain.Store(store, "S");
  // A missing key reads as an empty text, so these checks show that nothing was written although
  // both fields were set.
  EXPECT_EQ(store.ReadText("S", "reviewstatus"), "");
  EXPECT_EQ(store.ReadText("S", "objecttype"), "");
  EXPECT_EQ(store.ReadText("S", "date"), "");  // the date test is off
}

TEST(ListFilterReset, TheCategoryListKeepsItsObjectClass) {
  TListFilter filter(TListFilterKind::Category);
  filter.CategoryClass = kProcessCategories;
  // Changed so that the test can tell a Reset that clears the criteria from one that does nothing;
  // CategoryClass and Kind must survive it.
  filter.Inverted = true;
  filter.Reset();
  EXPECT_EQ(filter.CategoryClass, kProcessCategories);
  EXPECT_FALSE(filter.Inverted);
  EXPECT_EQ(filter.Kind, TListFilterKind::Category);
}

}  // namespace
}  // namespace lirvo
