// The class-level answers of every collection class: display name, database
// table, part-file extension, HTML folder, bitmaps, whether links may be
// re-pointed and the class of new objects. Table names, extensions and
// folders reach files and databases, so they must never change by accident.
#include "core/class_tags.h"
#include "core/context.h"
#include "core/file_extensions.h"
#include "core/lirvo_collection.h"
#include "core/restore_on_exit.h"
#include "core/sources.h"
#include "processes/process_collection.h"
#include "project/scenario_collection.h"
#include "refdata/categories.h"
#include "refdata/factor_sets.h"
#include "refdata/product_collection.h"
#include "refdata/references.h"
#include "refdata/standards.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

// One row of the table below. The rows are brace-initialised by position, so a field that is added
// or moved here has to be added or moved in each row too; two neighbouring strings swapped would
// still compile.
struct TExpectedInfo {
  // A factory rather than an object: the collection is made only when its row is checked, while
  // the test's context exists.
  std::function<std::unique_ptr<TLirvoCollection>()> Make;
  std::string Bezeichnung;
  std::string TableName;
  std::string Ext;  ///< with the current file extensions
  std::string HtmlDir;
  int Bitmaps;
  bool CanModifyLinks;
  // kTagNone where no single class is the default for new objects, as for products and processes.
  std::int16_t ObjectTag;
};

// T needs a default constructor and must derive from TLirvoCollection: the lambda returns a
// unique_ptr to T, which std::function converts to one to the base.
template <typename T>
std::function<std::unique_ptr<TLirvoCollection>()> Maker() {
  return [] { return std::make_unique<T>(); };
}

TEST(CollectionInfo, EveryCollectionClassAnswersItsConstants) {
  TScopedContext ctx;
  // A new collection class is pinned only once it has a row here. The base class and the
  // regulations expect an empty extension and the folder "defaultdir".
  const std::vector<TExpectedInfo> expected = {
      {Maker<TLirvoCollection>(), "TLirvoCollection", "TLirvoCollection", "", "defaultdir", 0, false, kTagNone},
      {Maker<TSourceCollection>(), "Quellen", "sources", ".q6s", "sou", 1, false, kTagTQ6Source},
      {Maker<TCategoryCollection>(), "Kategorien", "categories", ".cat", "cat", 1, true, kTagTCategory},
      {Maker<TReferenceCollection>(), "Referenzen", "reference", ".ref", "ref", 1, true, kTagTReference},
      {Maker<TStandardCollection>(), "Standards", "standards", ".std", "std", 0, false, kTagTStandard},
      {Maker<TRegulationCollection>(), "Regeln", "Regeln", "", "defaultdir", 0, false, kTagTRegulation},
      {Maker<TProductCollection>(), "Produkte", "products", ".prd", "prd", 1, true, kTagNone},
      {Maker<TProcessCollection>(), "Prozesse", "processes", ".prz", "prc", 2, true, kTagNone},
      {Maker<TScenarioCollection>(), "Szenarien", "scenarios", ".szn", "scn", 1, false, kTagTLirvoScenario},
      {Maker<TGHGCollection>(), "Treibhausgasfaktoren", "ghg_factors", ".ghg", "gwp", 1, false, kTagTGHGFactor},
      {Maker<TCostCollection>(), "Ökonomische Kennwerte", "economic_factors", ".cst", "mny", 2, false,
       kTagTCostFactor},
      {Maker<TExternalitiesCollection>(), "Externalitäten", "externalities", ".ext", "ext", 1, false,
       kTagTExternalities},
  };
  for (const TExpectedInfo& e : expected) {
    const std::unique_ptr<TLirvoCollection> c = e.Make();
    // Names the class in each failure; as the checks are EXPECTs, one run shows the mismatches of
    // all rows.
    SCOPED_TRACE(std::string(c->ClassName()));
    EXPECT_EQ(c->BezeichnungSource(), e.Bezeichnung);
    EXPECT_EQ(c->DefTableName(), e.TableName);
    EXPECT_EQ(c->DefaultExt(), e.Ext);
    EXPECT_EQ(c->HtmlDirName(), e.HtmlDir);
    EXPECT_EQ(c->NumberBitmaps(), e.Bitmaps);
    EXPECT_EQ(c->CanModifyLinks(), e.CanModifyLinks);
    EXPECT_EQ(c->DefaultObjectTag(), e.ObjectTag);
  }
}

TEST(CollectionInfo, ProcessesAndScenariosNameTheirFilesInTheFormInUse) {
  TScopedContext ctx;
  // The switch changes the extension alone: processes go from .prz to .prc, scenarios from .szn to
  // .scn. It must come before the calls, since DefaultExt follows the setting.
  SetOldFileExtensions(true);
  EXPECT_EQ(TProcessCollection().DefaultExt(), ".prc");
  EXPECT_EQ(TScenarioCollection().DefaultExt(), ".scn");
}

}  // namespace
}  // namespace lirvo
