// Where the users of an object are listed when a collection is asked for all
// of them: products hand over to the processes, categories to the products and
// processes, references to every collection that may cite a reference.
#include "core/context.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "refdata/categories.h"
#include "refdata/product_collection.h"
#include "refdata/references.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace lirvo {
namespace {

using TCall = std::pair<std::string, bool>;

/// A collection in a project slot that records being asked for its users.
class TRecorder : public TLirvoCollection {
 public:
  TRecorder(std::string name, std::vector<TCall>& log) : FName(std::move(name)), FLog(log) {}
  void ListInUse(const TLirvoRootObject*, bool directOnly, TQ6CustomHtmlWriter& writer) const override {
    FLog.emplace_back(FName, directOnly);
    writer.WritelnText(FName);
  }

 private:
  std::string FName;
  std::vector<TCall>& FLog;
};

struct TUsers {
  TScopedContext ctx;
  std::vector<TCall> log;
  std::vector<std::unique_ptr<TRecorder>> recorders;
  std::vector<std::unique_ptr<TScopedProjectCollection>> slots;
  void Record(TCollectionSlot slot, const std::string& name) {
    recorders.push_back(std::make_unique<TRecorder>(name, log));
    slots.push_back(std::make_unique<TScopedProjectCollection>(slot, recorders.back().get()));
  }
  std::string List(const TLirvoCollection& collection, bool directOnly) {
    TQ6HtmlMemoryWriter writer;
    collection.ListInUse(&Asked, directOnly, writer);
    return writer.GetText();
  }
  TReference Asked;  // the object asked about; nothing links to it
};

std::vector<TCall> AllDirect(std::initializer_list<const char*> names) {
  std::vector<TCall> calls;
  for (const char* name : names) calls.emplace_back(name, true);
  return calls;
}

TEST(ListInUse, ProductsHandAllUsersOverToTheProcesses) {
  TUsers t;
  t.Record(TCollectionSlot::Processes, "Prozesse");
  TProductCollection products;
  const std::string all = t.List(products, false);
  EXPECT_EQ(t.log, AllDirect({"Prozesse"}));
  EXPECT_EQ(all.find(products.Bezeichnung()), std::string::npos) << "no list of products";
  t.log.clear();
  const std::string direct = t.List(products, true);
  EXPECT_TRUE(t.log.empty());
  EXPECT_NE(direct.find(products.Bezeichnung()), std::string::npos);
}

TEST(ListInUse, CategoriesAskTheProductsThenTheProcesses) {
  TUsers t;
  t.Record(TCollectionSlot::Processes, "Prozesse");
  t.Record(TCollectionSlot::Products, "Produkte");
  TCategoryCollection categories;
  t.List(categories, false);
  EXPECT_EQ(t.log, AllDirect({"Produkte", "Prozesse"}));
  // Asked for direct users only (as the sources ask), the categories list
  // their own that cite the object.
  t.log.clear();
  EXPECT_NE(t.List(categories, true).find(categories.Bezeichnung()), std::string::npos);
  EXPECT_TRUE(t.log.empty());
}

TEST(ListInUse, ReferencesAskEveryCollectionThatMayCiteThemAndThenThemselves) {
  TUsers t;
  const std::vector<std::pair<TCollectionSlot, const char*>> users = {
      {TCollectionSlot::Products, "Produkte"},       {TCollectionSlot::Processes, "Prozesse"},
      {TCollectionSlot::Scenarios, "Szenarien"},     {TCollectionSlot::Standards, "Standards"},
      {TCollectionSlot::Categories, "Kategorien"},   {TCollectionSlot::GHGFactors, "THG"},
      {TCollectionSlot::CostFactors, "Kosten"},      {TCollectionSlot::Externalities, "Externe"},
      {TCollectionSlot::Sources, "Quellen"},
  };
  for (const auto& [slot, name] : users) t.Record(slot, name);
  TReferenceCollection references;
  const std::string all = t.List(references, false);
  EXPECT_EQ(t.log, AllDirect({"Produkte", "Prozesse", "Szenarien", "Standards", "Kategorien", "THG", "Kosten",
                              "Externe", "Quellen"}));
  EXPECT_GT(all.rfind(references.Bezeichnung()), all.find("Quellen")) << "the references come last";
  t.log.clear();
  t.List(references, true);
  EXPECT_TRUE(t.log.empty());
}

}  // namespace
}  // namespace lirvo
