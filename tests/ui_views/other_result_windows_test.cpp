// The cost, employment, area, residue and water-pollutant result windows on
// the bundled project: their cells against the model's results in every
// option and scope, their explanations, and what they say about plants
// without output or employment factor.
#include "ui/views/results/other_result_windows.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/emission_results.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "project/balance.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "project/scenario.h"
#include "refdata/factor_sets.h"
#include "refdata/locations.h"
#include "refdata/nace.h"
#include "refdata/product_collection.h"
#include "ui/framework/grids/grid_model.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/lists/scenario_list.h"
#include "ui/views/view_windows.h"
#include "ui_framework/shell_test_support.h"
#include "ui_views/result_window_support.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

// Total comes last, so a loop over these scopes leaves the window showing the total.
constexpr TScope kScopes[] = {TScope::sc_Local, TScope::sc_Global, TScope::sc_Total};

// Fixture for windows on computed results. The helpers work out the expected figures from the
// processes themselves and address cells as the windows do, with options and value columns counted
// from 1.
class OtherResultWindows : public resulttest::BundledProjectWindows {
 protected:

  // Gives null when no window comes up or when it is not a W, so each test asserts on the result.
  template <typename W>
  W* Open(TWindowKind kind) {
    auto* window = dynamic_cast<W*>(WindowManager().Show(kind));
    if (window) {
      // The frame is sized only if the window has a parent; the window is then made slightly
      // smaller than it.
      if (QWidget* frame = window->parentWidget()) frame->resize(1000, 360);
      window->resize(984, 320);
    }
    return window;
  }

  // Options count from 1 and model rows from 0, so option 1 is read from model row 0. The column
  // passes unchanged because column 0 is not a value column. The raw role gives the unrounded
  // number, and a cell without a number reads as 0.
  static double Shown(const TFormResult& window, int col, int row) {
    return window.Model().index(row - 1, col).data(TGridModel::RawValueRole).toDouble();
  }
  // The cell as the user sees it, needed where a cell shows text such as "n/a" instead of a
  // number.
  static QString ShownText(const TFormResult& window, int col, int row) {
    return window.Model().index(row - 1, col).data().toString();
  }

  /// The real processes with a turnover in some option of `scenario`.
  static std::vector<TRealProzess*> UsedPlants(const TScenario& scenario) {
    std::vector<TRealProzess*> plants;
    ProjectProcesses()->ForEachProcess([&](TProzess& process) {
      auto* plant = dynamic_cast<TRealProzess*>(&process);
      if (!plant || !CountsForEmployment(process)) return;
      for (int opt = 1; opt <= scenario.CountOptions(); ++opt)
        if (process.GetUmsatz(opt) != 0) {
          // The return leaves only the lambda for this process, so a plant with turnover in
          // several options is still listed once.
          plants.push_back(plant);
          return;
        }
    });
    return plants;
  }

  /// The model's yearly employment of the plants in `scope` of kind `kind`
  /// (1..4) scaled to their turnover in `opt`.
  static double ModelEmployment(int kind, int opt, TScope scope) {
    double sum = 0;
    ProjectProcesses()->ForEachProcess([&](TProzess& process) {
      if (!CountsForEmployment(process)) return;
      // Total takes every plant that counts; the other two scopes take only those whose own scope
      // matches.
      if (scope != TScope::sc_Total && process.GetScope(1) != scope) return;
      const double u = process.GetUmsatz(opt);
      // Plants at rest are passed over before the division, so one without yearly output does no
      // harm as long as it has no turnover.
      if (u == 0) return;
      // The cast is unchecked: CountsForEmployment has to let only real processes through.
      const auto& plant = static_cast<const TRealProzess&>(process);
      // The employees belong to a full year's output and are scaled to the turnover: 10 employees
      // at a yearly output of 200 and a turnover of 50 give 2.5.
      sum += plant.GetEmployees(kind) * u / plant.MengeProJahr();
    });
    return sum;
  }

  /// A NACE division without employment factor in the active cost set.
  static int DivisionWithoutFactor() {
    // Searches downwards from 99, so the highest division without a factor is taken; 0 means that
    // each of them has one.
    for (int division = 99; division > 0; --division)
      if (ProjectActEmploymentFactor(division) == 0) return division;
    return 0;
  }

};

TEST_F(OtherResultWindows, InternalAndExternalCostsMakeTheTotalInEveryRowAndScope) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
  ASSERT_TRUE(SplitScopes());
  auto* window = Open<TFormResultCost>(TWindowKind::CostResult);
  ASSERT_NE(window, nullptr);
  // Watches the model from here on, and in fatal mode ends the program at the first inconsistency
  // while the test switches scopes.
  QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The model counts the leading option column too, so three cost columns make four;
  // GetColumnCount(), used in the tests below, leaves it out.
  ASSERT_EQ(window->Model().columnCount(), 4);  // a generic scenario: internal, external, both
  ASSERT_EQ(window->OptionRows(), scenario->CountOptions());
  const double w = UnitCurrency().w();
  // The comparisons would also hold if everything were zero, so both kinds of cost have to appear
  // somewhere.
  bool nonZeroInternal = false;
  bool nonZeroExternal = false;
  for (TScope scope : kScopes) {
    window->SetScope(scope);
    for (int row = 1; row <= scenario->CountOptions(); ++row) {
      const double internal = Shown(*window, 1, row);
      const double external = Shown(*window, 2, row);
      EXPECT_DOUBLE_EQ(internal, SumInternalCosts(row, scope, 1) * w) << "option " << row;
      EXPECT_DOUBLE_EQ(external, SumExternalCosts(row, scope, 1) * w) << "option " << row;
      // The tolerance is relative to the sum. With a sum of 0 it is 0 as well, and the total then
      // has to match exactly.
      EXPECT_NEAR(Shown(*window, 3, row), internal + external, 1e-12 * std::fabs(internal + external));
      nonZeroInternal = nonZeroInternal || internal != 0;
      nonZeroExternal = nonZeroExternal || external != 0;
    }
  }
  EXPECT_TRUE(nonZeroInternal && nonZeroExternal);
  // The scopes split every cost column.
  for (int row = 1; row <= scenario->CountOptions(); ++row)
    for (int col = 1; col <= 3; ++col) {
      double parts = 0;
      for (TScope scope : {TScope::sc_Local, TScope::sc_Global}) {
        window->SetScope(scope);
        parts += Shown(*window, col, row);
      }
      // The loop above leaves the window on the global scope, so the total has to be selected
      // before it is read.
      window->SetScope(TScope::sc_Total);
      EXPECT_NEAR(parts, Shown(*window, col, row), 1e-9 * std::fabs(parts)) << "column " << col;
    }

  // The explanation of the total shows both tables in one report.
  const std::size_t reports = Shell.Form->findChildren<TFormHtmlViewer*>().size();
  // Column 3 of option 1 is the total; both its tables have to arrive in a single new viewer.
  window->Explain(3, 1);
  EXPECT_EQ(Shell.Form->findChildren<TFormHtmlViewer*>().size(), reports + 1);

  window->SetScope(TScope::sc_Total);
  Shoot(*window, "cost-results.png");
}

TEST_F(OtherResultWindows, EmploymentIsTheTurnoversTimesTheFactorsOfEveryPlant) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr);
  ASSERT_TRUE(SplitScopes());
  auto* window = Open<TFormResultEmployment>(TWindowKind::EmploymentResult);
  ASSERT_NE(window, nullptr);
  QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(window->GetColumnCount(), 5);
  bool seen[5] = {};
  for (TScope scope : kScopes) {
    window->SetScope(scope);
    for (int row = 1; row <= scenario->CountOptions(); ++row) {
      double sum = 0;
      for (int kind = 1; kind <= 4; ++kind) {
        const double expected = ModelEmployment(kind, row, scope) * UnitEmployment().w();
        EXPECT_NEAR(Shown(*window, kind, row), expected, 1e-12 * std::fabs(expected))
            << window->GetColumnName(kind).toStdString() << ", option " << row << ", scope " << int(scope);
        // Adds up the shown values rather than the expected ones, so column 5 is held against what
        // stands beside it in the same row.
        sum += Shown(*window, kind, row);
        if (expected != 0) seen[kind - 1] = true;
      }
      EXPECT_NEAR(Shown(*window, 5, row), sum, 1e-12 * std::fabs(sum));
      // Every cell is explained by contributions that add up to it.
      for (int col = 1; col <= 5; ++col) {
        // Asked in each scope, so the contributions have to follow the scope the window is set to.
        const TExplanation e = window->ExplainCell(col, row);
        EXPECT_TRUE(e.AddsUp()) << "column " << col << ", option " << row << ": " << e.Sum() << " vs " << e.CellValue;
      }
    }
  }
  EXPECT_TRUE(seen[0] || seen[1] || seen[2] || seen[3]) << "the bundled project employs nobody";
}

TEST_F(OtherResultWindows, APlantWithoutEmploymentFactorAddsNothingAndTheWindowNamesTheDivision) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr);
  const int division = DivisionWithoutFactor();
  ASSERT_GT(division, 0);
  std::vector<TRealProzess*> plants = UsedPlants(*scenario);
  ASSERT_FALSE(plants.empty());
  TRealProzess& plant = *plants.front();
  // The search for an option with turnover ends without a bound because UsedPlants lists only
  // plants that have one.
  int opt = 1;
  while (plant.GetUmsatz(opt) == 0) ++opt;
  TNaceCode sector;
  // The division lies between 1 and 99, so the narrowing to a byte loses nothing.
  sector.Division = static_cast<std::uint8_t>(division);
  plant.SetNaceVar(sector);
  // With costs present, an employment of zero can only come from the missing factor and not from a
  // plant that spends nothing.
  plant.SetVarKosten(5000);
  // The changed plant data reach the results only through a new balance, so this comes before the
  // window is opened.
  ASSERT_TRUE(CalcBalance());

  auto* window = Open<TFormResultEmployment>(TWindowKind::EmploymentResult);
  ASSERT_NE(window, nullptr);
  window->SetScope(TScope::sc_Total);
  EXPECT_EQ(PlantEmployment(plant, plant.GetUmsatz(opt)).Var, 0);
  EXPECT_NEAR(Shown(*window, 4, opt), ModelEmployment(4, opt, TScope::sc_Total), 1e-15);
  EXPECT_TRUE(window->MissingFactorDivisions().count(division));
  // The same wording is expected in the window's label and in the note of the plant's row.
  const std::string note = "Missing Employment Factor for NACE " + std::to_string(division);
  EXPECT_FALSE(window->MissingFactorLabel().isHidden());
  EXPECT_TRUE(window->MissingFactorLabel().text().contains(QString::fromStdString(note)));

  const TExplanation e = window->ExplainCell(4, opt);
  bool named = false;
  // The plant must not simply drop out of the explanation: it stays listed with the amount 0 and
  // says why.
  for (const TContribution& row : e.Rows)
    if (row.Name == plant.GetName()) {
      named = true;
      EXPECT_EQ(row.Amount, 0);
      EXPECT_EQ(row.Note, note);
    }
  EXPECT_TRUE(named);
  EXPECT_TRUE(e.AddsUp());
}

TEST_F(OtherResultWindows, PlantsWithoutYearlyOutputAreNamedInOneMessage) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr);
  std::vector<TRealProzess*> plants = UsedPlants(*scenario);
  ASSERT_GE(plants.size(), 2u);
  // Only the capacity is taken away. The plants were chosen by their turnover before this, and two
  // are needed to show that one message names both.
  for (int i = 0; i < 2; ++i) plants[static_cast<std::size_t>(i)]->SetLeistung(0);
  CalcBalance();  // what the balance itself reports is not the window's
  // Taken after the balance has run, so its own messages are not charged to the window.
  const std::size_t before = Shell.UI().Texts().size();
  auto* window = Open<TFormResultEmployment>(TWindowKind::EmploymentResult);
  ASSERT_NE(window, nullptr);
  window->SetScope(TScope::sc_Total);
  // Reads every value cell on purpose: the affected plants are met again in many of them, and
  // still only one message may come.
  for (int row = 1; row <= window->OptionRows(); ++row)
    for (int col = 1; col <= 5; ++col) (void)Shown(*window, col, row);
  const std::vector<std::string> texts = Shell.UI().Texts();
  ASSERT_EQ(texts.size(), before + 1) << ::testing::PrintToString(texts);
  EXPECT_NE(texts.back().find(plants[0]->GetName()), std::string::npos) << texts.back();
  EXPECT_NE(texts.back().find(plants[1]->GetName()), std::string::npos) << texts.back();
  // Painting again reports nothing more.
  window->Refresh();
  EXPECT_EQ(Shell.UI().Texts().size(), before + 2) << "one message per refresh";
}

TEST_F(OtherResultWindows, AnUndefinedInvestmentEmploymentReadsNotApplicable) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr);
  std::vector<TRealProzess*> plants = UsedPlants(*scenario);
  ASSERT_FALSE(plants.empty());
  TRealProzess& plant = *plants.front();
  // Stops at the first option with turnover, which a plant from UsedPlants is sure to have.
  int opt = 1;
  while (plant.GetUmsatz(opt) == 0) ++opt;
  // An investment, a division with a factor and a lifetime of zero belong together here: without
  // an amount or a factor there would be no employment to be undefined.
  plant.SetInvest(0, 1e6);
  TNaceCode sector;
  sector.Division = 40;
  plant.SetNaceInvest(0, sector);
  plant.SetLebensdauer(0);
  CalcBalance();
  // The return value of the balance is not looked at; this state shows that there are results for
  // the window to display.
  ASSERT_EQ(Q6().CalcState(), TCalcState::ResultsComputed) << "the balance refused a plant without lifetime";
  auto* window = Open<TFormResultEmployment>(TWindowKind::EmploymentResult);
  ASSERT_NE(window, nullptr);
  window->SetScope(TScope::sc_Total);
  // Checked before the cells are read, since a missing factor would give zero employment and make
  // the expectation below fail for another reason.
  ASSERT_NE(ProjectActEmploymentFactor(40), 0) << "the bundled project has no employment factor for the energy division";
  EXPECT_EQ(ShownText(*window, 2, opt), "n/a");
  // The undefined part carries over into the sum of the row instead of being left out of it.
  EXPECT_EQ(ShownText(*window, 5, opt), "n/a");
  for (int row = 1; row <= window->OptionRows(); ++row)
    for (int col = 1; col <= 5; ++col) {
      // Lower case catches any spelling of the two words, so neither can reach the screen in some
      // other cell.
      const QString text = ShownText(*window, col, row).toLower();
      EXPECT_FALSE(text.contains("inf") || text.contains("nan")) << text.toStdString();
    }
}

TEST_F(OtherResultWindows, LandUseFollowsTheEvaluatorAndNamesItsScope) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr);
  ASSERT_TRUE(SplitScopes());
  auto* window = Open<TFormResultOther>(TWindowKind::AreaResult);
  ASSERT_NE(window, nullptr);
  QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(window->GetColumnCount(), 1);
  // The evaluator's own land use, for comparison.
  TGrafikErgebnis& view = ResultEvaluator(1);
  // The evaluator is not the test's own, so its setting is kept here and put back at the end.
  const TVisArt art = view.Art();
  view.SetArt(TVisArt::geSonst);
  // The new setting is recalculated before any area is read from the evaluator.
  view.ReCalc();
  struct TCase {
    TScope Scope;
    const char* Heading;
  };
  const TCase cases[] = {{TScope::sc_Local, "lokal"}, {TScope::sc_Global, "lokal"}, {TScope::sc_Total, "total"}};
  bool nonZero = false;
  for (const TCase& c : cases) {
    window->SetScope(c.Scope);
    // Section 1 is the first value column. Only the start of the heading is compared, so what
    // follows the scope is left open.
    EXPECT_TRUE(window->Model().headerData(1, Qt::Horizontal).toString().startsWith(c.Heading));
    for (int row = 1; row <= scenario->CountOptions(); ++row) {
      const double expected = view.GetErgArea(c.Scope, row) * UnitArea().w();
      EXPECT_NEAR(Shown(*window, 1, row), expected, 1e-12 * std::fabs(expected)) << "option " << row;
      nonZero = nonZero || expected != 0;
      EXPECT_TRUE(window->ExplainCell(1, row).AddsUp());
    }
  }
  EXPECT_TRUE(nonZero);
  view.SetArt(art);
}

TEST_F(OtherResultWindows, ResiduesAndWaterPollutantsShowTheCatalogueAndTheProjectsProducts) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr);
  ASSERT_TRUE(SplitScopes());
  const TProductCollection& products = *ProjectProducts();
  // Fixed counts the catalogue columns that come first, Products the columns of the project's own
  // products behind them; together they make up the window's columns.
  struct TCase {
    TWindowKind Kind;
    int Fixed;
    int FirstIndex;
    int Products;
  };
  const TCase cases[] = {{TWindowKind::ResidualsResult, 5, kEIResFirst, products.CountRes()},
                         {TWindowKind::SewageResult, 6, kEISewFirst, products.CountSew()}};
  bool nonZero = false;  // the bundled project has residues, though no water pollutants
  for (const TCase& c : cases) {
    auto* window = Open<TFormEmissionResult>(c.Kind);
    ASSERT_NE(window, nullptr);
    QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(window->GetColumnCount(), c.Fixed + c.Products);
    EXPECT_EQ(window->ColumnEmissionIndex(1), c.FirstIndex);
    // The catalogue columns run through consecutive indices: with five of them, column 5 has the
    // first index plus 4.
    EXPECT_EQ(window->ColumnEmissionIndex(c.Fixed), c.FirstIndex + c.Fixed - 1);
    for (TScope scope : kScopes) {
      window->SetScope(scope);
      for (int row = 1; row <= scenario->CountOptions(); ++row)
        for (int col = 1; col <= window->GetColumnCount(); ++col) {
          double expected = 0;
          // An index of 0 marks a product column. Products count from 0 behind the catalogue, so
          // with five fixed columns, column 6 belongs to product 0.
          if (const int ei = window->ColumnEmissionIndex(col))
            expected = EmissionResults("test").At(ei, 1).GetValue(scope, row);
          else
            expected = window->Product(col - c.Fixed - 1)->GetErg(row, scope, 1);
          // Both branches deliver the model's unit, so the conversion to the shown one is done
          // once for either.
          expected *= UnitMass().w();
          EXPECT_DOUBLE_EQ(Shown(*window, col, row), expected) << window->GetColumnName(col).toStdString();
          nonZero = nonZero || expected != 0;
          // The explanation is only held to the cell's value where the cell is complete.
          if (window->CellCompleteness(col, row) == TCompleteness::cpFull) {
            EXPECT_TRUE(window->ExplainCell(col, row).AddsUp())
                << window->GetColumnName(col).toStdString() << ", option " << row << ", scope " << int(scope);
          }
        }
    }
  }
  EXPECT_TRUE(nonZero);
}

TEST_F(OtherResultWindows, APassedOnResidueIsNotInThePlantsRow) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr);
  auto* window = Open<TFormResultResiduals>(TWindowKind::ResidualsResult);
  ASSERT_NE(window, nullptr);
  window->SetScope(TScope::sc_Total);
  int checked = 0;
  ProjectProcesses()->ForEachProcess([&](TProzess& process) {
    for (int ei = kEIResFirst; ei <= kEIResLast; ++ei)
      for (int opt = 1; opt <= scenario->CountOptions(); ++opt) {
        // Without turnover or without an emission factor the process contributes nothing, so its
        // absence from the explanation would say nothing about passing on.
        if (process.GetUmsatz(opt) == 0 || process.GetEF(static_cast<TEI_All>(ei)) == 0) continue;
        // Turns the emission index back into its column: the first residue index gives column 1.
        const TExplanation e = window->ExplainCell(ei - kEIResFirst + 1, opt);
        bool listed = false;
        for (const TContribution& row : e.Rows) listed = listed || row.Name == process.GetName();
        // Holds in both directions: a handled residue must be absent, and one that is not handled
        // must be listed.
        EXPECT_EQ(listed, !process.GetIsHandled(static_cast<TEI_All>(ei))) << process.GetName() << ", index " << ei;
        ++checked;
      }
  });
  // Makes sure that the conditions above did not skip every case and leave the test without a
  // single comparison.
  EXPECT_GT(checked, 0);
}

TEST_F(OtherResultWindows, TheScenarioListsButtonsOpenEachWindowComputed) {
  auto* scenario = dynamic_cast<TScenario*>(Scenarios().GetLirvoObjectByName("Strombereitstellung"));
  ASSERT_NE(scenario, nullptr);
  Scenarios().SetActObject(scenario);
  // The results are marked out of date before the list is shown, so a window with values proves
  // that opening it had them computed.
  Q6().LowerCalcState(TCalcState::OutOfDate);
  auto* list = dynamic_cast<TFormScenarioList*>(WindowManager().ShowScenarios(kScenarioPageResults));
  ASSERT_NE(list, nullptr);
  struct TCase {
    TWindowKind Kind;
    const char* ObjectName;
    int Columns;
  };
  // The column counts of the last two windows grow with the project's products, so they are taken
  // from the project and not written as fixed numbers.
  const TCase cases[] = {{TWindowKind::CostResult, "FormResultCost", 3},
                         {TWindowKind::EmploymentResult, "FormResultEmployment", 5},
                         {TWindowKind::AreaResult, "FormResultOther", 1},
                         {TWindowKind::ResidualsResult, "FormResultResiduals", 5 + ProjectProducts()->CountRes()},
                         {TWindowKind::SewageResult, "FormResultSewage", 6 + ProjectProducts()->CountSew()}};
  for (const TCase& c : cases) {
    list->ResultButton(c.Kind)->click();
    // Only looks the window up and does not show it, so it is the click that must have opened it.
    auto* window = dynamic_cast<TFormResult*>(WindowManager().Window(c.Kind));
    ASSERT_NE(window, nullptr) << c.ObjectName << ::testing::PrintToString(Shell.UI().Texts());
    EXPECT_EQ(window->objectName(), c.ObjectName);
    EXPECT_TRUE(window->ShowsValues()) << c.ObjectName;
    EXPECT_EQ(window->GetColumnCount(), c.Columns) << c.ObjectName;
    EXPECT_EQ(window->OptionRows(), scenario->CountOptions());
  }
  // Checks the messages of all the clicks together: no button may answer that its window is
  // unavailable.
  for (const std::string& text : Shell.UI().Texts()) EXPECT_EQ(text.find("nicht verfügbar"), std::string::npos) << text;
}

}  // namespace
}  // namespace lirvo
