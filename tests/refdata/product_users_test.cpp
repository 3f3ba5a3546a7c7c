// Where the users of a product are listed when the product collection is
// asked for all of them: the processes, each under its own heading.
#include "core/context.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "refdata/product_collection.h"
#include "refdata/references.h"

#include <gtest/gtest.h>

#include <memory>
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

TEST(ProductListInUse, ProductsHandAllUsersOverToTheProcesses) {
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


}  // namespace
}  // namespace lirvo
