// The item models of the result and turnover tables on the bundled project,
// without their windows: every cell equals the model's own figure in the
// display unit, every model passes QAbstractItemModelTester, and the models
// repaint or refill when the model tells of a change.
#include "ui/views/results/result_grid_models.h"
#include "ui/views/results/turnover_model.h"

#include "core/context.h"
#include "core/units.h"
#include "processes/emission_results.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "project/balance.h"
#include "project/cumulative_demand.h"
#include "project/result_arrays.h"
#include "project/result_figures.h"
#include "project/scenario.h"
#include "refdata/product_collection.h"
#include "ui/framework/grids/grid_model.h"
#include "ui_views/result_window_support.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using resulttest::BundledProjectWindows;

// The view index handed to the figure functions, so the models under test have to show this same
// view for their cells to agree.
constexpr int kView = 1;
// Each scope is set on a model in turn and passed unchanged to the case's figure function, so both
// sides of a comparison speak of the same scope.
constexpr TScope kScopes[] = {TScope::sc_Local, TScope::sc_Global, TScope::sc_Total};

/// The value a model must show for item `col`, option `opt`, scope
/// `scope`, in base units, straight from the model's figures.
using TFigure = std::function<double(const TResultGridModel& model, int col, int opt, TScope scope)>;

// One line of the table of models to check: Name labels failures, Make builds a fresh, unbound
// model, and Figure works out the expected value in base units. Figure is given the model because
// in some cases only the model can say which emission, product or resource a column stands for.
struct TResultCase {
  const char* Name;
  std::function<std::unique_ptr<TResultGridModel>()> Make;
  TFigure Figure;
};

// Casts without a check, so it may be paired only with a Make that builds a TEmissionResultModel.
// A nonzero emission index marks a column with a fixed emission, while zero sends the column on to
// the filtered products.
double EmissionFigure(const TResultGridModel& model, int col, int opt, TScope scope) {
  const auto& emissions = static_cast<const TEmissionResultModel&>(model);
  if (const int ei = emissions.ColumnEmissionIndex(col))
    return EmissionResults("grid model test").At(ei, kView).GetValue(scope, opt);
  // Product columns follow the fixed ones. Columns count from 1 and products from 0, hence the
  // extra 1: with 3 fixed columns, column 4 is Product(0).
  return emissions.Product(col - emissions.FixedColumnCount() - 1)->GetErg(opt, scope, kView);
}

// Both ends are included, so Range(3, 5) yields 3, 4 and 5; a last below first yields an empty
// list. The loop runs on int because an enum has no ++ of its own.
std::vector<TEI_All> Range(int first, int last) {
  std::vector<TEI_All> columns;
  for (int ei = first; ei <= last; ++ei) columns.push_back(static_cast<TEI_All>(ei));
  return columns;
}

// Pairs each model with a figure that bypasses the model's own cell code. To cover another result
// table, add an entry here; the test loop needs no change as long as columns count from 1 and
// options are the rows.
std::vector<TResultCase> ResultCases() {
  return {
      {"air",
       [] {
         return std::make_unique<TEmissionResultModel>(
             TEmissionFamily::Air, Range(kEIFixFirst, kEIFixLast),
             TFilteredProducts{&TProductCollection::CountAir, &TProductCollection::GetFilteredAir}, true);
       },
       EmissionFigure},
      {"greenhouse gases",
       [] {
         // The CO2 equivalent goes in ahead of the single gases, so this list cannot be one Range
         // call like the neighbouring cases.
         std::vector<TEI_All> columns{eiCO2Equ};
         for (TEI_All ei : Range(kEIGhgFirst, kEIGhgLast)) columns.push_back(ei);
         return std::make_unique<TEmissionResultModel>(
             TEmissionFamily::Air, columns,
             TFilteredProducts{&TProductCollection::CountGHG, &TProductCollection::GetFilteredGHG}, false);
       },
       EmissionFigure},
      {"residues",
       [] {
         return std::make_unique<TEmissionResultModel>(
             TEmissionFamily::Residue, Range(kEIResFirst, kEIResLast),
             TFilteredProducts{&TProductCollection::CountRes, &TProductCollection::GetFilteredRes}, true);
       },
       EmissionFigure},
      {"costs", [] { return std::make_unique<TCostResultModel>(); },
       [](const TResultGridModel&, int col, int opt, TScope scope) {
         // Columns 1 and 2 are the two partial sums. Whatever comes after them is compared with
         // the total, so a fourth cost column would need a case of its own.
         switch (col) {
           case 1: return SumInternalCosts(opt, scope, kView);
           case 2: return SumExternalCosts(opt, scope, kView);
           default: return TotalCosts(opt, scope, kView);
         }
       }},
      {"employment", [] { return std::make_unique<TEmploymentResultModel>(); },
       [](const TResultGridModel&, int col, int opt, TScope scope) { return OptionEmployment(opt, scope, kView, col); }},
      {"land use", [] { return std::make_unique<TAreaResultModel>(); },
       [](const TResultGridModel&, int, int opt, TScope scope) { return OptionArea(opt, scope, kView); }},
      {"cumulative energy demand", [] { return std::make_unique<TCumulativeDemandModel>(); },
       [](const TResultGridModel&, int col, int opt, TScope scope) {
         // The sum column has no kind behind it and must be sorted out before KindOf is asked.
         if (col == TCumulativeDemandModel::kSumColumn) return CumulativeSum(TRessourceType::rtKEV, scope, opt);
         return CumulativeKindValue(TRessourceType::rtKEV, TCumulativeDemandModel::KindOf(col), scope, opt);
       }},
      {"raw materials per resource",
       [] {
         // Type and detail are set before the test binds the model. In detailed form a column
         // stands for a single resource, which is why the figure below asks ColumnResource instead
         // of KindOf.
         auto model = std::make_unique<TCumulativeDemandModel>();
         model->SetRessourceType(TRessourceType::rtMaterial);
         model->SetDetailed(true);
         return model;
       },
       [](const TResultGridModel& model, int col, int opt, TScope scope) {
         const auto& demand = static_cast<const TCumulativeDemandModel&>(model);
         if (col == TCumulativeDemandModel::kSumColumn) return CumulativeSum(TRessourceType::rtMaterial, scope, opt);
         return ResourceValue(*demand.ColumnResource(col), TRessourceType::rtMaterial, scope, opt);
       }},
  };
}

class GridModels : public BundledProjectWindows {
 protected:
  // Takes rows counted from 1, as the grid models do, and turns them into Qt's rows from 0;
  // columns pass unchanged because column 0 holds the names. The raw role gives the number before
  // it is formatted as text. A cell without a number reads as 0.
  static double Raw(const QAbstractItemModel& model, int col, int row) {
    return model.index(row - 1, col).data(TGridModel::RawValueRole).toDouble();
  }
};

TEST_F(GridModels, EveryResultModelShowsTheModelsFiguresWithoutAWindow) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
  ASSERT_TRUE(SplitScopes());
  // Zeros would match zeros even if a model read the wrong column, so the cases with at least one
  // nonzero figure are counted and checked at the end.
  int casesWithValues = 0;
  for (const TResultCase& c : ResultCases()) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TResultGridModel> model = c.Make();
    // Attached before Bind so that it also watches the model being filled. In Fatal mode the first
    // broken model rule ends the program instead of being logged. Declared after the model, it is
    // destroyed before it.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    model->Bind(scenario);
    ASSERT_TRUE(model->ShowsValues());
    ASSERT_EQ(model->rowCount(), scenario->CountOptions());
    // The extra column is column 0 with the option names.
    ASSERT_EQ(model->columnCount(), model->ItemCount() + 1);
    ASSERT_GT(model->ItemCount(), 0);
    bool someValue = false;
    for (TScope scope : kScopes) {
      model->SetScope(scope);
      for (int col = 1; col <= model->ItemCount(); ++col) {
        // Compares just the beginning, as a header may carry more text after the item's name.
        EXPECT_TRUE(model->headerData(col, Qt::Horizontal).toString().startsWith(model->ItemName(col)));
        for (int opt = 1; opt <= model->OptionRows(); ++opt) {
          // Base units times the factor of the column's unit: a figure of 2 with a factor of 1000
          // must show as 2000.
          const double figure = c.Figure(*model, col, opt, scope) * model->ColumnUnit(col).w();
          const QModelIndex cell = model->index(opt - 1, col);
          // NaN never equals itself, so such a figure is checked by its text and the number
          // comparisons are skipped.
          if (!std::isfinite(figure)) {
            EXPECT_EQ(cell.data().toString(), "n/a") << col << ", " << opt;
            continue;
          }
          // Bit for bit: the cell is the figure times the display unit's factor.
          EXPECT_EQ(Raw(*model, col, opt), figure) << col << ", " << opt;
          // CellValue stays in base units, so it needs the same factor to reach the figure. Exact
          // equality holds because both sides multiply the same two numbers.
          EXPECT_EQ(model->CellValue(col, opt) * model->ColumnUnit(col).w(), figure);
          someValue = someValue || figure != 0;
        }
      }
    }
    if (someValue) ++casesWithValues;
    for (int opt = 1; opt <= model->OptionRows(); ++opt)
      EXPECT_EQ(model->index(opt - 1, 0).data().toString().toStdString(), scenario->GetOptionName(opt));
  }
  // Of the eight cases, up to three may be zero throughout.
  EXPECT_GE(casesWithValues, 5) << "the cases compare real numbers, not zeros";
}

TEST_F(GridModels, AResultModelRepaintsFromTheModelsNotices) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr);
  TEmploymentResultModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.Bind(scenario);
  // The spies start after Bind, so the signals of the first filling are not counted. The counts
  // below are running totals: each step must add exactly one repaint or none.
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

  // Another object's change is not this table's.
  emit ModelNotices().ObjectChanged(ProjectProcesses()->GetObject(0));
  EXPECT_EQ(changed.count(), 0);
  // The bound scenario's is (an option renamed, say).
  emit ModelNotices().ObjectChanged(scenario);
  EXPECT_EQ(changed.count(), 1);

  // Results out of date: the cells go empty and the table repaints.
  Q6().LowerCalcState(TCalcState::OutOfDate);
  // The test sends the notice itself after lowering the state. Both together may cause one
  // repaint, taking the total from 1 to 2.
  emit ModelNotices().CalcStateChanged(TCalcState::OutOfDate);
  EXPECT_EQ(changed.count(), 2);
  EXPECT_FALSE(model.ShowsValues());
  EXPECT_TRUE(model.index(0, 1).data().toString().isEmpty());
  // Values return only with a real calculation; the notice after it accounts for the third
  // repaint.
  ASSERT_TRUE(CalcBalance());
  emit ModelNotices().CalcStateChanged(TCalcState::ResultsComputed);
  EXPECT_EQ(changed.count(), 3);
  EXPECT_TRUE(model.ShowsValues());

  // A replaced project must bring a full reset, since a repaint would tell views that the old rows
  // are still valid.
  emit ModelNotices().ProjectReplaced();
  EXPECT_EQ(reset.count(), 1);
}

TEST_F(GridModels, TheTurnoverModelListsEveryTurnoverWithoutAWindow) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr);
  TTurnoverModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.Bind(scenario);
  ASSERT_TRUE(model.ShowsValues());
  const int options = scenario->CountOptions();
  ASSERT_EQ(model.columnCount(), TTurnoverModel::kFirstOptionColumn + options);

  // The rows are exactly the processes whose turnovers the model lists.
  int listed = 0;
  // Counts the expected rows by walking the processes with the listing rule itself, so a row
  // missing from or added to the model shows up as a difference.
  ProjectProcesses()->ForEachProcess([&](TProzess& process) {
    if (IsListedTurnover(OptionTurnovers(process, options), process.ErzeugnisEinheit().w(), 0)) ++listed;
  });
  ASSERT_EQ(model.rowCount(), listed);
  ASSERT_GT(listed, 0);
  for (int row = 1; row <= model.rowCount(); ++row) {
    // RowProcess counts rows from 1, while index() on the same row needs row - 1.
    TProzess* process = model.RowProcess(row);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(model.index(row - 1, 0).data().toString().toStdString(), process->GetName());
    EXPECT_EQ(model.index(row - 1, 2).data().toString().toStdString(), process->ErzeugnisEinheitName());
    for (int opt = 1; opt <= options; ++opt)
      EXPECT_EQ(Raw(model, TTurnoverModel::kFirstOptionColumn + opt - 1, row),
                ShownTurnover(*process, opt, process->ErzeugnisEinheit().w()))
          << process->GetName() << ", option " << opt;
  }

  // Sorting reorders the rows, the values go with them.
  model.Sort(TTurnoverSort::Value);
  // Starts at the second row and compares it with the one before, so a single row passes.
  for (int row = 2; row <= model.rowCount(); ++row) {
    const TTurnoverItem& a = model.Items()[static_cast<std::size_t>(row - 2)];
    const TTurnoverItem& b = model.Items()[static_cast<std::size_t>(row - 1)];
    // Unit names ascend, and turnovers fall only within one unit, as amounts in different units
    // cannot be ranked. The order (GJ, 5), (GJ, 3), (t, 9) passes: 9 may follow 3 because the unit
    // changes.
    EXPECT_TRUE(a.UnitName < b.UnitName || (a.UnitName == b.UnitName && a.Turnover >= b.Turnover));
  }
  const int sortedRow = 1;
  // Asks for the process after sorting. Had the rows moved without their values, this cell would
  // show another process's turnover.
  TProzess* first = model.RowProcess(sortedRow);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Raw(model, TTurnoverModel::kFirstOptionColumn, sortedRow),
            ShownTurnover(*first, 1, first->ErzeugnisEinheit().w()));
}

TEST_F(GridModels, TheTurnoverModelRepaintsFromTheModelsNotices) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr);
  TTurnoverModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.Bind(scenario);
  // Row 1 is used below, so an empty table has to stop the test here.
  ASSERT_GT(model.rowCount(), 0);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

  // A listed process changed: the table repaints.
  emit ModelNotices().ObjectChanged(model.RowProcess(1));
  EXPECT_EQ(changed.count(), 1);
  // An unlisted object is none of its business.
  emit ModelNotices().ObjectChanged(ProjectProducts()->GetObject(0));
  EXPECT_EQ(changed.count(), 1);
  // Results dropped: repainted, and no values until computed again.
  Q6().LowerCalcState(TCalcState::OutOfDate);
  emit ModelNotices().CalcStateChanged(TCalcState::OutOfDate);
  EXPECT_EQ(changed.count(), 2);
  // Another project: the rows stay until the next Bind, without values.
  model.Unbind();
  emit ModelNotices().ProjectReplaced();
  EXPECT_EQ(reset.count(), 1);
  EXPECT_FALSE(model.ShowsValues());
  EXPECT_TRUE(model.index(0, TTurnoverModel::kFirstOptionColumn).data().toString().isEmpty());
}

}  // namespace
}  // namespace lirvo
