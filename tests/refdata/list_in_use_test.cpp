// "In use" of categories and references: the pages list exactly the objects
// that link to them, each under the heading of its collection.
#include "core/class_registry.h"
#include "core/context.h"
#include "core/html_writer.h"
#include "core/sources.h"
#include "object_records.h"
#include "refdata/categories.h"
#include "refdata/references.h"
#include "refdata/standards.h"

#include <gtest/gtest.h>

#include <string>

namespace lirvo {
namespace {

class ListInUseTest : public ::testing::Test {
 protected:
  ListInUseTest() {
    RegisterObjectModelClasses();
    RegisterSourceClasses();
    RegisterCategoryClasses();
    RegisterReferenceClasses();
    RegisterStandardClasses();
  }

  template <class T>
  static T& Add(TLirvoCollection& collection, const std::string& name) {
    return static_cast<T&>(collection.AddObject(modeltest::MakeObject<T>(name)));
  }
  static std::string InUse(const TLirvoCollection& collection, const TLirvoRootObject& object) {
    TQ6HtmlMemoryWriter writer;
    collection.ListInUse(&object, false, writer);
    return writer.GetText();
  }
  static bool Lists(const std::string& page, const std::string& name) { return page.find(name) != std::string::npos; }

  TScopedContext ctx;
  TCategoryCollection categories;
  TReferenceCollection references;
  TLirvoCollection products;
  TLirvoCollection processes;
  TStandardCollection standards;
  TScopedProjectCollection s1{TCollectionSlot::Categories, &categories};
  TScopedProjectCollection s2{TCollectionSlot::References, &references};
  TScopedProjectCollection s3{TCollectionSlot::Products, &products};
  TScopedProjectCollection s4{TCollectionSlot::Processes, &processes};
  TScopedProjectCollection s5{TCollectionSlot::Standards, &standards};
};

TEST_F(ListInUseTest, CategoryListsTheProductsProcessesAndStandardsThatUseIt) {
  auto& plants = Add<TCategory>(categories, "Kraftwerk");
  auto& fuels = Add<TCategory>(categories, "Brennstoffe");
  fuels.SetGeneralOC(TCategoryOC::OCProduct);
  Add<TLirvoObject>(processes, "Kessel").SetCategory(&plants);
  Add<TLirvoObject>(processes, "Leitung").SetCategory(nullptr);
  Add<TLirvoObject>(products, "Kohle").SetCategory(&fuels);
  auto& standard = Add<TStandard>(standards, "TA Luft");
  standard.RegulationCollection().AddObject(modeltest::MakeObject<TRegulation>("Grossfeuerung"));
  standard.GetRegulation(0)->SetValidTec(&plants);
  Add<TStandard>(standards, "Kleinfeuerung");

  const std::string page = InUse(categories, plants);
  EXPECT_TRUE(Lists(page, "Kessel")) << page;
  EXPECT_TRUE(Lists(page, "TA Luft")) << page;
  EXPECT_FALSE(Lists(page, "Leitung"));
  EXPECT_FALSE(Lists(page, "Kohle"));
  EXPECT_FALSE(Lists(page, "Kleinfeuerung"));

  const std::string fuelPage = InUse(categories, fuels);
  EXPECT_TRUE(Lists(fuelPage, "Kohle")) << fuelPage;
  EXPECT_FALSE(Lists(fuelPage, "Kessel"));
  EXPECT_FALSE(Lists(fuelPage, "TA Luft"));
}

TEST_F(ListInUseTest, ReferenceListsEveryUserAmongThemCategoriesAndOtherReferences) {
  auto& book = Add<TReference>(references, "Buch");
  auto& review = Add<TReference>(references, "Rezension");
  review.AddRef(&book);
  Add<TReference>(references, "Aufsatz");
  Add<TLirvoObject>(processes, "Kessel").AddRef(&book);
  Add<TLirvoObject>(processes, "Leitung");
  Add<TCategory>(categories, "Kraftwerk").AddRef(&book);
  Add<TCategory>(categories, "Heizwerk");
  Add<TStandard>(standards, "TA Luft").AddRef(&book);

  const std::string page = InUse(references, book);
  for (const char* user : {"Kessel", "Kraftwerk", "Rezension", "TA Luft"}) EXPECT_TRUE(Lists(page, user)) << user;
  for (const char* other : {"Leitung", "Heizwerk", "Aufsatz"}) EXPECT_FALSE(Lists(page, other)) << other;
  // Processes come before categories, as WirdGebraucht asks them.
  EXPECT_LT(page.find("Kessel"), page.find("Kraftwerk"));

  // Asked directly, the references list only the references that cite it.
  TQ6HtmlMemoryWriter direct;
  references.ListInUse(&book, true, direct);
  EXPECT_TRUE(Lists(direct.GetText(), "Rezension"));
  EXPECT_FALSE(Lists(direct.GetText(), "Kessel"));
}

}  // namespace
}  // namespace lirvo
