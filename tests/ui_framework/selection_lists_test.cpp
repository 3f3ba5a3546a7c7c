// The selection lists of the result charts and scenario windows as item
// models: emission kinds then the project's products of each list, and the
// options of a scenario.
#include "ui/framework/controls/selection_lists.h"
#include "project/scenario.h"
#include "ui/framework/base/ui_text.h"
#include "selection_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QComboBox>

#include <string>
#include <vector>

namespace lirvo {
namespace {

using namespace selectiontest;

// Runs on the project of MakeSelectionProject and adds a greenhouse gas and a residue to it.
// Together with Feinstaub from that project, the air, greenhouse gas and residue lists then hold
// one product each, and the sewage list holds none.
class SelectionListsTest : public ::testing::Test {
 protected:
  SelectionListsTest() {
    auto& lachgas = AddTo<TAirEmission>(TCollectionSlot::Products, "Lachgas", TestGUID(0x50524F44, 20));
    lachgas.SetEqu(298);  // a greenhouse gas, not an air pollutant
    Lachgas = &lachgas;
    Schlacke = &AddTo<TReststoff>(TCollectionSlot::Products, "Schlacke", TestGUID(0x50524F44, 21));
    // Filtering comes after both additions, because the models take their product rows from the
    // filtered lists.
    Products().FilterUD();
  }
  static TProductCollection& Products() {
    // Looked up at each call, as a test may replace the project. A collection of another type
    // would throw std::bad_cast here.
    return dynamic_cast<TProductCollection&>(*CurrentProject().Collection(TCollectionSlot::Products));
  }

  projtest::TProjectEnv Env;
  TSelectionProject P = MakeSelectionProject();
  // Like the pointers in P, these two borrow from the project's collection and must not be used
  // once the project is replaced.
  TAirEmission* Lachgas;
  TReststoff* Schlacke;
};

QStringList ToQStrings(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& text : texts) list << ToQString(text);
  return list;
}

TEST_F(SelectionListsTest, EachListShowsTheFixedKindsThenTheProjectsProducts) {
  struct TCase {
    TEmissionList List;
    int FixedRows;
    std::vector<const TLirvoRootObject*> Products;
  };
  const TCase cases[] = {
      {TEmissionList::Air, 11, {P.Staub}},
      {TEmissionList::Ghg, 24, {Lachgas}},
      {TEmissionList::Residue, 5, {Schlacke}},
      {TEmissionList::Sewage, 6, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.List));
    TEmissionListModel model(c.List);
    // In Fatal mode the tester aborts the program as soon as the model breaks a rule of Qt's item
    // models.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<std::string> names;
    for (const TLirvoRootObject* product : c.Products) names.push_back(product->GetName());
    EXPECT_EQ(model.FixedCount(), c.FixedRows);
    EXPECT_EQ(RowTexts(model), ToQStrings(EmissionListEntries(c.List, names)));
    for (std::size_t i = 0; i < c.Products.size(); ++i) {
      // Products start right after the fixed rows: Air fills rows 0 to 10 with kinds, so Feinstaub
      // is at 11 + 0 = 11. For Sewage the loop body does not run.
      const int row = c.FixedRows + static_cast<int>(i);
      EXPECT_EQ(model.ProductAt(row), c.Products[i]);
      EXPECT_EQ(model.index(row).data(TEmissionListModel::GuidRole).toString(),
                ToQString(GUIDToString(c.Products[i]->GetGUID())));
      EXPECT_FALSE(model.index(row).data(TEmissionListModel::EmissionIndexRole).isValid());
    }
  }
}

TEST_F(SelectionListsTest, SpotRowsCarryTheirFixedIndexes) {
  struct TCase {
    TEmissionList List;
    int Row;
    int Index;
    const char* Text;  ///< hand-written where the text is short and certain
  };
  // The positive indexes fit one shift per list: Air row - 1 (10 gives 9), Ghg row + 11 (23 gives
  // 34), Residue row + 35 (4 gives 39), Sewage row + 40 (5 gives 45). The equivalents at the top
  // of Air and Ghg have negative indexes outside this scheme.
  const TCase cases[] = {
      {TEmissionList::Air, 0, -2, "SO2-Äquivalent"}, {TEmissionList::Air, 1, -3, "TOPP-Äquivalent"},
      {TEmissionList::Air, 2, 1, nullptr},           {TEmissionList::Air, 10, 9, nullptr},
      {TEmissionList::Ghg, 0, -1, "CO2-Äquivalent"}, {TEmissionList::Ghg, 1, 12, nullptr},
      {TEmissionList::Ghg, 23, 34, nullptr},         {TEmissionList::Residue, 0, 35, nullptr},
      {TEmissionList::Residue, 4, 39, nullptr},      {TEmissionList::Sewage, 5, 45, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.List)) + "/" + std::to_string(c.Row));
    TEmissionListModel model(c.List);
    const QModelIndex index = model.index(c.Row);
    // toInt turns a missing value into 0. No case expects 0, so a row without an index fails.
    EXPECT_EQ(index.data(TEmissionListModel::EmissionIndexRole).toInt(), c.Index);
    EXPECT_EQ(model.ProductAt(c.Row), nullptr);
    EXPECT_EQ(index.data().toString(), c.Text ? QString::fromUtf8(c.Text) : ToQString(GetEmissionName(c.Index)));
  }
}

TEST_F(SelectionListsTest, FillEmissionComboSelectsTheGivenPosition) {
  QComboBox combo;
  // Positions count from 1, rows from 0: position 1 is row 0 here, and position 6 of the residue
  // list below is row 5, the first one after its 5 fixed kinds.
  FillEmissionCombo(combo, TEmissionList::Air, 1);
  EXPECT_EQ(combo.currentText(), "SO2-Äquivalent");
  EXPECT_EQ(combo.count(), 12);
  FillEmissionCombo(combo, TEmissionList::Residue, 6);
  EXPECT_EQ(combo.currentText(), ToQString(Schlacke->GetName()));

  // Without user products the air list holds the fixed kinds alone.
  (void)SetCurrentProject(TProject::CreateEmpty());
  FillEmissionCombo(combo, TEmissionList::Air, 3);
  EXPECT_EQ(combo.count(), 11);
  EXPECT_EQ(combo.currentText(), ToQString(GetEmissionName(1)));
}

TEST_F(SelectionListsTest, ProductRowsFollowTheFilteredListsAtRefresh) {
  TEmissionListModel model(TEmissionList::Residue);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  auto& asche = AddTo<TReststoff>(TCollectionSlot::Products, "Asche", TestGUID(0x50524F44, 22));
  Products().FilterUD();
  EXPECT_EQ(model.rowCount(), 6);  // not yet refreshed
  model.Refresh();
  EXPECT_EQ(model.rowCount(), 7);
  // Asche stands behind Schlacke although its name sorts first, so the product rows are not in
  // order of name.
  EXPECT_EQ(model.ProductAt(6), &asche);

  // A project replaced behind the model's back: rows find nothing, never a freed product.
  (void)SetCurrentProject(TProject::CreateEmpty());
  EXPECT_EQ(model.ProductAt(6), nullptr);
  EXPECT_EQ(model.index(6).data().toString(), "");
  model.Refresh();
  EXPECT_EQ(model.rowCount(), 5);
}

TEST_F(SelectionListsTest, TheOptionModelNamesTheScenariosOptionsBySlot) {
  auto& scenario = AddTo<TLirvoScenario>(TCollectionSlot::Scenarios, "Szenario", TestGUID(0x5343454E, 1));
  scenario.InsertOption(1);
  scenario.InsertOption(2);
  // Both language names are set, so the row reads "Wind" in German and in English data alike.
  scenario.GetOption(2)->SetDomName("Wind");
  scenario.GetOption(2)->SetEngName("Wind");

  TScenarioOptionModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.SetScenario(&scenario);
  // Option 1 keeps the name it was inserted with, so the expected text is asked from the scenario.
  // The outer parentheses keep the macro from splitting the list at its comma.
  EXPECT_EQ(RowTexts(model), (QStringList{ToQString(scenario.GetOptionName(1)), "Wind"}));
  scenario.InsertOption(3);
  model.Refresh();
  EXPECT_EQ(model.rowCount(), 3);

  QComboBox combo;
  // The last argument is the option's slot, counted from 1, so 2 selects the second entry.
  FillOptionCombo(combo, scenario, 2);
  EXPECT_EQ(combo.currentText(), "Wind");

  (void)SetCurrentProject(TProject::CreateEmpty());
  EXPECT_EQ(model.Scenario(), nullptr);
  EXPECT_EQ(model.index(0).data().toString(), "");
  model.Refresh();
  EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
}  // namespace lirvo
