// What the tests of product and process workbooks share: the bundled project
// with the workbook exchange installed and a data raster that lists none of
// its objects (links travel as names with GUID notes), and the balance
// figures a round trip must leave as they were.
#ifndef TESTS_EXCHANGE_OBJECT_WORKBOOK_FIXTURE_H
#define TESTS_EXCHANGE_OBJECT_WORKBOOK_FIXTURE_H

#include "exchange/workbook/data_raster.h"
#include "exchange/workbook/object_workbooks.h"
#include "exchange/workbook/workbook.h"

#include "core/model_test_support.h"
#include "processes/emission_results.h"
#include "project/balance.h"
#include "project/project_test_support.h"
#include "project/scenario_collection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lirvo::objwbtest {

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline double Number(const TWorksheet& sheet, int row, int column) {
  return std::get<double>(sheet.Cell(row, column).Value);
}

/// CO2 (index 12) and the CO2 equivalent of options 1 to 3 of the first
/// scenario of the current project, computed afresh.
inline std::vector<double> BalanceFigures() {
  auto& scenarios = *dynamic_cast<TScenarioCollection*>(Q6().ProjectCollections.Get(TCollectionSlot::Scenarios));
  scenarios.SetActObject(scenarios.Scenario(0));
  EXPECT_TRUE(CalcBalance());
  std::vector<double> figures;
  for (int opt = 1; opt <= 3; ++opt)
    for (int ei : {12, -1}) figures.push_back(EmissionResults("test").At(ei, 1).GetValue(TScope::sc_Total, opt));
  return figures;
}

class TObjectWorkbookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
    InstallObjectWorkbooks();
    LoadDataRaster(NewDataRasterWorkbook(), "l-dataraster_en.xlsx");
    Q6().MakerMode = true;
    modeltest::Headless().Clear();
  }

  void TearDown() override { ClearDataRasterLinks(); }

  /// The bundled project loaded again: every object afresh.
  void ReloadProject() {
    std::string failure;
    ASSERT_TRUE(LoadProject(projtest::DefaultProjectFile().string(), true, &failure)) << failure;
  }

  TLirvoCollection& Collection(TCollectionSlot slot) { return *CurrentProject().Collection(slot); }
  TLirvoCollection& Processes() { return Collection(TCollectionSlot::Processes); }

  std::filesystem::path Workbook(const std::string& name) { return FEnv.Dir / (name + ".xlsx"); }

  /// The workbook of `object`, exported to `file` and opened with every sheet unprotected.
  static TWorkbook ExportedUnprotected(TLirvoObject& object, const std::filesystem::path& file) {
    EXPECT_TRUE(object.ExportToExcel(file, true, false, nullptr));
    TWorkbook book = TWorkbook::Open(file);
    for (const std::string& name : book.SheetNames()) book.FindSheet(name)->Unprotect();
    return book;
  }

  /// Saves `book` to `file` dated after `object`'s last change, so that the
  /// import asks nothing, and imports it.
  static TLirvoObject* ImportAsNewer(TWorkbook& book, const std::filesystem::path& file, const TLirvoObject& object) {
    book.FindSheet("ID")->SetNumber(9, 2, object.GetLastModified() + 1);
    book.Save(file);
    bool isNew = true;
    return ImportProcessWorkbook(file, isNew);
  }

  projtest::TProjectEnv FEnv;
};

}  // namespace lirvo::objwbtest

#endif
