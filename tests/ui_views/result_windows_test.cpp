// The air and greenhouse-gas result windows on the bundled project, computed
// through the balance and opened as the scenario list opens them; and the
// explanation of a result cell.
#include "ui/views/results/air_result_windows.h"

#include "core/context.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/emission_results.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "project/balance.h"
#include "project/result_evaluator.h"
#include "project/scenario.h"
#include "refdata/emission_catalogue.h"
#include "refdata/locations.h"
#include "refdata/product_collection.h"
#include "ui/framework/grids/grid_model.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/view_windows.h"
#include "ui_framework/shell_test_support.h"
#include "ui_views/result_window_support.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

// Stands for an undefined value. NaN equals nothing, not even itself, so the tests below look for
// an empty optional, a completeness state or the report's text instead of comparing with it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Loops over this array end on sc_Total, so a window whose scope they set is left showing the
// total.
constexpr TScope kScopes[] = {TScope::sc_Local, TScope::sc_Global, TScope::sc_Total};

// ---- Explanations without a window ----------------------------------------------------

TEST(ResultExplanation, SharesMeanNothingOfAZeroOrUndefinedValue) {
  // Gross is the size of the contributions before they cancel. It lets SharePercent tell a small
  // total from rounding noise. An empty Expected means that no share can be stated.
  struct TCase {
    double Part, Total, Gross;
    std::optional<double> Expected;
  };
  // The share takes its sign from the quotient: -2 of 8 and 3 of -12 both give -25. Against a
  // gross of 100, a total of 1e-14 is only 1e-16 of it and gives no share, while 1e-3 is still a
  // value: 1 / 1e-3 * 100 = 1e5.
  const TCase cases[] = {
      {50, 200, 0, 25},
      {-2, 8, 0, -25},
      {3, -12, 0, -25},
      {1, 0, 0, std::nullopt},           // a cell of 0
      {1, kNaN, 0, std::nullopt},        // an undefined cell
      {kNaN, 5, 0, std::nullopt},        // an undefined contribution
      {1, 1e-14, 100, std::nullopt},     // rounding noise of +100 and -100
      {1, 1e-3, 100, 1e5},               // small, but no noise
  };
  for (const TCase& c : cases) {
    const std::optional<double> share = SharePercent(c.Part, c.Total, c.Gross);
    // This has to stop the test on a mismatch, because the block below dereferences Expected as
    // soon as a share was returned.
    ASSERT_EQ(share.has_value(), c.Expected.has_value()) << c.Part << " of " << c.Total;
    if (share) {
      // The tolerance is relative, 1e-4 for the expected 1e5. An expected share of 0 would leave
      // no tolerance at all.
      EXPECT_NEAR(*share, *c.Expected, 1e-9 * std::fabs(*c.Expected));
    }
  }
}

// Builds a contribution for the hand-made explanations. Without a factor the row counts with its
// plain amount, as in a column that is no equivalent.
TContribution Row(const char* name, double amount, std::optional<double> factor = std::nullopt) {
  TContribution row;
  row.Name = name;
  row.Amount = amount;
  row.Factor = factor;
  return row;
}

TEST(ResultExplanation, SumsLeaveOutUndefinedRowsAndSortLargestFirst) {
  TExplanation e;
  e.CellValue = 7;
  // The defined rows give 2 - 1 + 6 = 7, the cell's value. Were the NaN of "b" added, the sum
  // would be NaN and could match no cell.
  e.Rows = {Row("a", 2), Row("b", kNaN), Row("c", -1), Row("d", 6)};
  EXPECT_DOUBLE_EQ(e.Sum(), 7);
  EXPECT_TRUE(e.AddsUp());
  // Sorting gives 6, 2, -1 and then the undefined row, which has no size to be ranked by and goes
  // last.
  e.SortRows();
  std::string order;
  for (const TContribution& row : e.Rows) order += row.Name;
  EXPECT_EQ(order, "dacb");

  // Weighted rows: 10 kg NOx at 1.22 and 2 kg CO at 0.11 give 12.42.
  TExplanation equivalent;
  // The factors turn the amounts into 2 * 0.11 = 0.22 and 10 * 1.22 = 12.2. Added unweighted, the
  // same rows would come to 12 and miss the cell.
  equivalent.WithFactors = true;
  equivalent.CellValue = 12.42;
  equivalent.Rows = {Row("CO", 2, 0.11), Row("NOx", 10, 1.22)};
  EXPECT_NEAR(equivalent.Sum(), 12.42, 1e-12);
  EXPECT_TRUE(equivalent.AddsUp());
  equivalent.CellValue = 13;  // 4.5 % off: beyond any tolerance
  EXPECT_FALSE(equivalent.AddsUp());
  // The rows stay as they are and only the cell becomes undefined: no sum can confirm a NaN, so
  // AddsUp must deny it.
  equivalent.CellValue = kNaN;
  EXPECT_FALSE(equivalent.AddsUp());
}

// Writes each explanation into memory and searches the HTML. A share that cannot be stated must
// appear as "n/a", never as the text of a division by zero, and the sum line must be there in
// every case.
TEST(ResultExplanation, AReportOfAZeroCellShowsNoShares) {
  struct TCase {
    const char* Label;
    double Cell;
    std::vector<TContribution> Rows;
    bool ShowsNA;
  };
  // In the first case 5 and -5 cancel to a cell of 0, so neither has a share. In the last, 6 and 2
  // of 8 are 75 % and 25 %, and nothing is left to mark as "n/a".
  const TCase cases[] = {
      {"cancelling contributions", 0, {Row("plus", 5), Row("minus", -5)}, true},
      {"an undefined contribution only", 0, {Row("unknown", kNaN)}, true},
      {"an ordinary value", 8, {Row("six", 6), Row("two", 2)}, false},
  };
  for (const TCase& c : cases) {
    TExplanation e;
    e.CellValue = c.Cell;
    e.Rows = c.Rows;
    TQ6HtmlMemoryWriter writer;
    WriteExplanation(writer, e, UnitDash());
    const std::string& html = writer.GetText();
    EXPECT_EQ(html.find("n/a") != std::string::npos, c.ShowsNA) << c.Label << "\n" << html;
    // The search covers the whole report, so a label or row name containing these letters would
    // fail it too: "Finanz", for one, contains "nan". The row names above avoid both.
    EXPECT_EQ(html.find("inf") == std::string::npos && html.find("nan") == std::string::npos, true)
        << c.Label << "\n" << html;
    EXPECT_NE(html.find("Summe"), std::string::npos) << c.Label;
  }
}

// ---- The windows on the bundled project -----------------------------------------------

class ResultWindowsOnBundledProject : public resulttest::BundledProjectWindows {
 protected:
  // The compact switches live in Q6() and not in a window, so a test that clears them must not
  // pass them on to the next. They are set to true outright, not to a remembered value, after the
  // windows are closed.
  ~ResultWindowsOnBundledProject() override {
    Shell.Form->CloseAllChildWindows();
    Q6().CompactGHG = true;
    Q6().CompactAir = true;
  }

  /// A scenario other than `scenario` whose options differ in count or names.
  TScenario* OtherScenario(const TScenario& scenario) {
    // Returns the first match in collection order, or null. Of the names only the first option's
    // is compared: a scenario with the same count and the same first name is passed over even if
    // later names differ. The difference lets a test see from the rows whose options a window
    // shows.
    for (int i = 0; i < Scenarios().Count(); ++i) {
      auto* other = dynamic_cast<TScenario*>(Scenarios().Object(i));
      if (!other || other == &scenario) continue;
      if (other->CountOptions() != scenario.CountOptions() || other->GetOptionName(1) != scenario.GetOptionName(1))
        return other;
    }
    return nullptr;
  }

  // Shows the window of `kind` and gives it a fixed size. The result is null when the window is no
  // W, so callers assert it first. W may be a base class: TFormEmissionResult serves for both the
  // air and the greenhouse-gas window.
  template <typename W>
  W* Open(TWindowKind kind) {
    auto* window = dynamic_cast<W*>(WindowManager().Show(kind));
    if (window) Resize(*window, 1100, 420);
    return window;
  }
  /// Resizes the window and its MDI frame.
  static void Resize(QWidget& window, int width, int height) {
    // The frame is made larger than its content, 1116 by 460 for a window of 1100 by 420. A window
    // without a parent is resized alone.
    if (QWidget* frame = window.parentWidget()) frame->resize(width + 16, height + 40);
    window.resize(width, height);
  }

  /// The value the window's column `col` must show for option `opt` in
  /// `scope`, straight from the result stores, in the display unit.
  static double Expected(const TFormEmissionResult& window, int col, int opt, TScope scope) {
    // A nonzero emission index, negative ones included, names a column read from the emission
    // results; 0 means the column belongs to one of the project's own products. Columns count from
    // 1 and products from 0, so with 11 fixed columns column 12 is product 0. The stores hold base
    // units, hence the factor at the end.
    double value = 0;
    if (const int ei = window.ColumnEmissionIndex(col))
      value = EmissionResults("test").At(ei, 1).GetValue(scope, opt);
    else
      value = window.Product(col - window.FixedColumnCount() - 1)->GetErg(opt, scope, 1);
    return value * UnitMass().w();
  }

  // Reads the unformatted number. Rows count from 1 here and from 0 in the model, while `col`
  // needs no shift because model column 0 holds the option names. A cell without a number also
  // reads as 0, so emptiness has to be tested in another way.
  static double Shown(const TFormResult& window, int col, int row) {
    return window.Model().index(row - 1, col).data(TGridModel::RawValueRole).toDouble();
  }


};

// Compares the cells of both windows with the result stores for all three scopes, then checks that
// the local part and the rest make up the total.
TEST_F(ResultWindowsOnBundledProject, TablesShowTheResultStoresOfEveryOptionAndScope) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(Shell.UI().Texts());
  // The location must be set before the windows open: with a filter they start on the local scope,
  // without one on the total.
  ASSERT_TRUE(SplitScopes());

  for (TWindowKind kind : {TWindowKind::AirResult, TWindowKind::GHGResult}) {
    auto* window = Open<TFormEmissionResult>(kind);
    ASSERT_NE(window, nullptr);
    // The tester follows the model's signals through all the scope changes below and aborts the
    // run as soon as the model breaks Qt's rules for item models.
    QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(window->IsOutOfDate());
    ASSERT_EQ(window->OptionRows(), scenario->CountOptions());
    ASSERT_EQ(window->Model().rowCount(), scenario->CountOptions());
    // The extra column is column 0 with the option names.
    ASSERT_EQ(window->Model().columnCount(), window->GetColumnCount() + 1);
    EXPECT_TRUE(window->ScopeButton(TScope::sc_Local).isEnabled() &&
                window->findChild<QGroupBox*>("rgScope")->isEnabled());
    EXPECT_EQ(window->Scope(), TScope::sc_Local);  // a filtered view opens on its own scope

    for (int row = 1; row <= scenario->CountOptions(); ++row)
      EXPECT_EQ(window->Model().index(row - 1, 0).data().toString().toStdString(), scenario->GetOptionName(row));
    for (int col = 1; col <= window->GetColumnCount(); ++col)
      EXPECT_TRUE(window->Model().headerData(col, Qt::Horizontal).toString().startsWith(window->GetColumnName(col)));

    EXPECT_EQ(window->windowTitle(),
              "Ergebnisse: " + window->GetTitle() + " – Szenario '" + ToQString(scenario->GetName()) + "'");
    // These flags keep the comparison from passing on zeros alone. If the location put everything
    // on one side, the other scope would be empty and still match its store.
    bool localSeen = false;
    bool globalSeen = false;
    // Every scope is booked already: switching between them runs no balance.
    const std::size_t progressBefore = Shell.UI().ProgressMessages().size();
    // Without a message from the first computation, an unchanged count after the switches would
    // prove nothing about whether a balance ran.
    ASSERT_GT(progressBefore, 0u) << "the balance reports its steps";
    for (TScope scope : kScopes) {
      window->SetScope(scope);
      EXPECT_TRUE(window->ScopeButton(scope).isChecked());
      for (int row = 1; row <= scenario->CountOptions(); ++row)
        for (int col = 1; col <= window->GetColumnCount(); ++col) {
          const double shown = Shown(*window, col, row);
          EXPECT_DOUBLE_EQ(shown, Expected(*window, col, row, scope))
              << window->GetColumnName(col).toStdString() << ", option " << row << ", scope " << int(scope);
          if (shown != 0 && scope == TScope::sc_Local) localSeen = true;
          if (shown != 0 && scope == TScope::sc_Global) globalSeen = true;
        }
    }
    EXPECT_TRUE(localSeen && globalSeen) << "the filter splits nothing";
    EXPECT_EQ(Shell.UI().ProgressMessages().size(), progressBefore);

    // Local and all others make the total in every cell.
    for (int row = 1; row <= scenario->CountOptions(); ++row)
      for (int col = 1; col <= window->GetColumnCount(); ++col) {
        double parts = 0;
        for (TScope scope : {TScope::sc_Local, TScope::sc_Global}) {
          window->SetScope(scope);
          parts += Shown(*window, col, row);
        }
        window->SetScope(TScope::sc_Total);
        const double total = Shown(*window, col, row);
        // The tolerance shrinks with the total: for a total of 0 the two parts must cancel
        // exactly.
        EXPECT_NEAR(parts, total, 1e-12 * std::fabs(total)) << "column " << col << ", option " << row;
      }
  }
}

TEST_F(ResultWindowsOnBundledProject, WithoutAFilterOnlyTheTotalIsOffered) {
  ASSERT_NE(Compute("Strombereitstellung"), nullptr);
  // The test relies on result view 1 having no location, so this is checked as a precondition and
  // not set here.
  ASSERT_FALSE(ResultEvaluator(1).HasFilter());
  auto* window = Open<TFormResultGHG>(TWindowKind::GHGResult);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Scope(), TScope::sc_Total);
  EXPECT_TRUE(window->ScopeButton(TScope::sc_Total).isChecked());
  EXPECT_FALSE(window->findChild<QGroupBox*>("rgScope")->isEnabled());
}

// Opens both windows with the compact switches on and off and checks the column count and the
// first column, then flips the switches under the open window.
TEST_F(ResultWindowsOnBundledProject, ColumnSetsFollowTheCompactSwitches) {
  ASSERT_NE(Compute("Strombereitstellung"), nullptr);
  const TProductCollection& products = *ProjectProducts();
  struct TCase {
    TWindowKind Kind;
    bool Compact;
    int Columns;
    int FirstIndex;
  };
  // The full sets grow by one column for each product of the project that counts for the window,
  // so their widths are computed from the collection. The first column is the same in both sets.
  const TCase cases[] = {
      {TWindowKind::AirResult, true, 11, eiTOPP},
      {TWindowKind::AirResult, false, 11 + products.CountAir(), eiTOPP},
      {TWindowKind::GHGResult, true, 4, eiCO2Equ},
      {TWindowKind::GHGResult, false, 24 + products.CountGHG(), eiCO2Equ},
  };
  for (const TCase& c : cases) {
    // This has to come before Open, because the window fixes its column set when it is created.
    Q6().CompactAir = Q6().CompactGHG = c.Compact;
    auto* window = Open<TFormEmissionResult>(c.Kind);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetColumnCount(), c.Columns) << int(c.Kind) << (c.Compact ? " compact" : " full");
    EXPECT_EQ(window->ColumnEmissionIndex(1), c.FirstIndex);
    // The switch holds for the window's life: a later change leaves it be.
    Q6().CompactAir = Q6().CompactGHG = !c.Compact;
    // Even a refresh, which fills the table anew, must not pick up the flipped switches.
    window->Refresh();
    EXPECT_EQ(window->GetColumnCount(), c.Columns);
    window->CloseWithoutAsking();
    // Carries out a pending deletion now instead of in a later event loop. The next case can ask
    // for the same kind, and a window still alive would bring its old column set along.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(GetEmissionName(eiN2O), GetEmissionName(14));
}

// Follows one window through three states: out of date and current again with its own scenario,
// empty while another scenario's results are in the stores, and bound to that other scenario once
// it is opened again.
TEST_F(ResultWindowsOnBundledProject, OpenedAgainAfterAnotherScenarioWasComputedItShowsThatScenario) {
  TScenario* first = Compute("Strombereitstellung");
  ASSERT_NE(first, nullptr);
  TScenario* second = OtherScenario(*first);
  ASSERT_NE(second, nullptr) << "the bundled project needs a second scenario";
  auto* window = Open<TFormResultGHG>(TWindowKind::GHGResult);
  ASSERT_NE(window, nullptr);
  // This tester stays in place to the end, so it also watches the model while reopening replaces
  // the options.
  QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

  // A drop of the calculation state marks the window; the same scenario
  // computed again makes it current.
  Q6().LowerCalcState(TCalcState::OutOfDate);
  // The state is passed on by hand, since this fixture does not install TWindowTellingUI.
  window->CalcStateChanged(TCalcState::OutOfDate);
  EXPECT_TRUE(window->IsOutOfDate());
  EXPECT_TRUE(window->windowTitle().endsWith("nicht aktuell"));
  ASSERT_TRUE(CalcBalance());
  window->CalcStateChanged(TCalcState::ResultsComputed);
  EXPECT_FALSE(window->IsOutOfDate());
  EXPECT_FALSE(window->windowTitle().contains("nicht aktuell"));

  ASSERT_EQ(Compute(second->GetName()), second) << ::testing::PrintToString(Shell.UI().Texts());
  // The window sees the same drop and rise as before, but the results now belong to the second
  // scenario. So "computed" alone must not make it current.
  window->CalcStateChanged(TCalcState::OutOfDate);
  window->CalcStateChanged(TCalcState::ResultsComputed);
  EXPECT_TRUE(window->IsOutOfDate());
  // Until it is opened again the window still has the first scenario's
  // options: it shows none of the second one's numbers under them.
  EXPECT_FALSE(window->ShowsValues());
  for (int row = 1; row <= window->OptionRows(); ++row) {
    EXPECT_EQ(window->Model().index(row - 1, 0).data().toString().toStdString(), first->GetOptionName(row));
    for (int col = 1; col <= window->GetColumnCount(); ++col)
      EXPECT_TRUE(window->Model().index(row - 1, col).data().toString().isEmpty()) << col << ", " << row;
  }

  // Getting the same pointer back shows that Show reuses the open window and binds it to the
  // current scenario, instead of creating a second one.
  EXPECT_EQ(WindowManager().Show(TWindowKind::GHGResult), window);
  EXPECT_TRUE(window->ShowsValues());
  EXPECT_FALSE(window->IsOutOfDate());
  EXPECT_EQ(window->BoundScenario(), second);
  ASSERT_EQ(window->Model().rowCount(), second->CountOptions());
  for (int row = 1; row <= second->CountOptions(); ++row) {
    EXPECT_EQ(window->Model().index(row - 1, 0).data().toString().toStdString(), second->GetOptionName(row));
    for (int col = 1; col <= window->GetColumnCount(); ++col)
      EXPECT_DOUBLE_EQ(Shown(*window, col, row), Expected(*window, col, row, window->Scope()));
  }
}

TEST_F(ResultWindowsOnBundledProject, TheCaptionNamesTheScenarioAndAWindowOutOfDateOffersTheComputation) {
  TScenario* first = Compute("Strombereitstellung");
  ASSERT_NE(first, nullptr);
  TScenario* second = OtherScenario(*first);
  ASSERT_NE(second, nullptr);
  auto* window = Open<TFormResultGHG>(TWindowKind::GHGResult);
  ASSERT_NE(window, nullptr);
  const QString title = "Ergebnisse: " + window->GetTitle();
  EXPECT_EQ(window->windowTitle(), title + " – Szenario 'Strombereitstellung'");
  // The bar may not exist before it is first needed, so both null and hidden are accepted.
  // isVisibleTo asks about the bar relative to the window and works even if the window itself is
  // not on screen.
  EXPECT_TRUE(window->OutOfDateBar() == nullptr || !window->OutOfDateBar()->isVisibleTo(window));
  Resize(*window, 760, 300);
  Shoot(*window->parentWidget(), "ghg-results-with-scenario.png");  // the frame shows the caption

  struct TStep {
    const char* What;
    TScenario* Chosen;  // the scenario made current before the results drop
  };
  // The steps share one window. The first ends with it current again, and this is where the second
  // starts.
  for (const TStep& step : {TStep{"the same scenario", first}, TStep{"another scenario", second}}) {
    SCOPED_TRACE(step.What);
    // The scenario is chosen before the state drops, so that the window hears of the drop with the
    // other scenario already current.
    Scenarios().SetActObject(step.Chosen);
    Q6().LowerCalcState(TCalcState::OutOfDate);
    window->CalcStateChanged(TCalcState::OutOfDate);
    ASSERT_TRUE(window->IsOutOfDate());
    ASSERT_NE(window->OutOfDateBar(), nullptr);
    EXPECT_TRUE(window->OutOfDateBar()->isVisibleTo(window));
    EXPECT_FALSE(window->ShowsValues());
    EXPECT_TRUE(window->windowTitle().endsWith(" – nicht aktuell")) << window->windowTitle().toStdString();
    if (step.Chosen == first) Shoot(*window->parentWidget(), "ghg-results-out-of-date.png");

    // The window computes its own scenario; the chosen one stays current.
    QTest::mouseClick(window->ComputeButton(), Qt::LeftButton);
    EXPECT_FALSE(window->IsOutOfDate());
    EXPECT_TRUE(window->ShowsValues());
    EXPECT_FALSE(window->OutOfDateBar()->isVisibleTo(window));
    // In the second step the bound and the current scenario differ. This check and the next
    // together show that the computation neither rebinds the window nor leaves its own scenario
    // current.
    EXPECT_EQ(window->BoundScenario(), first);
    EXPECT_EQ(GetActScenario(), step.Chosen);
    EXPECT_EQ(window->windowTitle(), title + " – Szenario '" + ToQString(first->GetName()) + "'");
  }
}

TEST_F(ResultWindowsOnBundledProject, ExplanationsAddUpToTheirCells) {
  // The full set brings the single gases and the project's own products into the check, beside the
  // equivalents.
  Q6().CompactGHG = false;
  ASSERT_NE(Compute("Strombereitstellung"), nullptr);
  ASSERT_TRUE(SplitScopes());
  int explained = 0;
  for (TWindowKind kind : {TWindowKind::AirResult, TWindowKind::GHGResult}) {
    auto* window = Open<TFormEmissionResult>(kind);
    ASSERT_NE(window, nullptr);
    for (TScope scope : kScopes) {
      window->SetScope(scope);
      for (int row = 1; row <= window->OptionRows(); ++row)
        for (int col = 1; col <= window->GetColumnCount(); ++col) {
          // Cells with an undefined part, with zeros or with nothing booked are left out; the
          // tests further down cover them.
          if (window->CellCompleteness(col, row) != TCompleteness::cpFull) continue;
          const TExplanation e = window->ExplainCell(col, row);
          const double cell = window->CellValue(col, row);
          EXPECT_DOUBLE_EQ(e.CellValue, cell);
          EXPECT_NEAR(e.Sum(), cell, 1e-9 * std::fabs(cell))
              << window->GetColumnName(col).toStdString() << ", option " << row << ", scope " << int(scope);
          EXPECT_TRUE(e.AddsUp());
          // An equivalent is explained by gases weighted with factors, any other column by
          // unweighted contributions.
          EXPECT_EQ(e.WithFactors, IsEquivalentIndex(window->ColumnEmissionIndex(col)));
          ++explained;
        }
    }
  }
  // Guards against a run in which the completeness check above skipped nearly every cell and
  // nothing was compared.
  EXPECT_GT(explained, 20);
}

TEST_F(ResultWindowsOnBundledProject, ExplainValueOpensAReportOfTheContributions) {
  ASSERT_NE(Compute("Strombereitstellung"), nullptr);
  auto* window = Open<TFormResultGHG>(TWindowKind::GHGResult);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->CellCompleteness(1, 1), TCompleteness::cpFull);

  // The menu action explains the current cell. Model index (0, 1) is option 1 in column 1, the
  // same cell that was checked for completeness above.
  window->Table().setCurrentIndex(window->Model().index(0, 1));
  QAction* explain = window->Table().FindMenuAction("MenuExplain");
  ASSERT_NE(explain, nullptr);
  explain->trigger();
  // A newly opened report is the last child window. The list is checked for being empty because
  // last() must not be called on an empty one.
  auto* report = qobject_cast<TFormHtmlViewer*>(ChildWindows().isEmpty() ? nullptr : ChildWindows().last());
  ASSERT_NE(report, nullptr);
  EXPECT_FALSE(report->HoldsBusy());
  // Only the first two characters of the column name are looked for, so the title may write the
  // rest differently.
  EXPECT_TRUE(report->windowTitle().contains(window->GetColumnName(1).left(2)));
  EXPECT_TRUE(report->windowTitle().contains(ToQString(window->BoundScenario()->GetOptionName(1))));
  const std::string& html = report->Text();
  EXPECT_NE(html.find("Summe"), std::string::npos);
  EXPECT_EQ(html.find("n/a"), std::string::npos);
  // The CO2 equivalent is broken down into the gases: CO2 is among them.
  EXPECT_NE(html.find(EmissionHtmlName(eiCO2)), std::string::npos) << html;
}

TEST_F(ResultWindowsOnBundledProject, AnUndefinedCellIsExplainedWithoutShares) {
  Q6().CompactGHG = false;
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr);
  // One process emits SF6 at a factor nobody knows; every other emits none.
  TRealProzess* chosen = nullptr;
  // The first real process with a turnover in option 1 gets the unknown factor, all other real
  // processes get 0. The column then has exactly one undefined contribution and nothing else that
  // could give it a value.
  ProjectProcesses()->ForEachProcess([&](TProzess& process) {
    auto* real = dynamic_cast<TRealProzess*>(&process);
    if (!real) return;
    if (!chosen && real->GetUmsatz(1) != 0) {
      chosen = real;
      real->SetEF(eiSF6, kNaN);
    } else {
      real->SetEF(eiSF6, 0);
    }
  });
  ASSERT_NE(chosen, nullptr);
  // Emission factors do not change the turnovers, so the state drops only as far as these and the
  // balance books the emissions anew.
  Q6().LowerCalcState(TCalcState::TurnoversComputed);
  ASSERT_TRUE(CalcBalance());

  auto* window = Open<TFormResultGHG>(TWindowKind::GHGResult);
  ASSERT_NE(window, nullptr);
  int sf6 = 0;
  for (int col = 1; col <= window->GetColumnCount(); ++col)
    if (window->ColumnEmissionIndex(col) == eiSF6) sf6 = col;
  ASSERT_GT(sf6, 0);
  EXPECT_EQ(window->CellCompleteness(sf6, 1), TCompleteness::cpPart);
  // The undefined contribution is left out of the value, so the cell reads 0. Only the
  // completeness and the background tell it from a true zero.
  EXPECT_EQ(window->CellValue(sf6, 1), 0);
  EXPECT_EQ(window->Model().index(0, sf6).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0x80, 0x80));

  const int before = ChildWindows().size();
  window->Explain(sf6, 1);
  ASSERT_EQ(ChildWindows().size(), before + 1);
  auto* report = qobject_cast<TFormHtmlViewer*>(ChildWindows().last());
  ASSERT_NE(report, nullptr);
  const std::string& html = report->Text();
  EXPECT_NE(html.find("n/a"), std::string::npos) << html;
  EXPECT_NE(html.find(chosen->GetName()), std::string::npos) << html;
  EXPECT_EQ(html.find("inf"), std::string::npos) << html;
}

TEST_F(ResultWindowsOnBundledProject, CellsWithoutContributionsAreNotExplained) {
  Q6().CompactGHG = false;
  ASSERT_NE(Compute("Strombereitstellung"), nullptr);
  // With a factor of 0 everywhere the emission is still booked, which gives cpZero. A gas that no
  // process mentions gives cpNone instead, as the test of the own emissions shows.
  ProjectProcesses()->ForEachProcess([](TProzess& process) {
    if (auto* real = dynamic_cast<TRealProzess*>(&process)) real->SetEF(eiSF6, 0);
  });
  Q6().LowerCalcState(TCalcState::TurnoversComputed);
  ASSERT_TRUE(CalcBalance());
  auto* window = Open<TFormResultGHG>(TWindowKind::GHGResult);
  ASSERT_NE(window, nullptr);
  int sf6 = 0;
  for (int col = 1; col <= window->GetColumnCount(); ++col)
    if (window->ColumnEmissionIndex(col) == eiSF6) sf6 = col;
  ASSERT_EQ(window->CellCompleteness(sf6, 1), TCompleteness::cpZero);
  const int before = ChildWindows().size();
  window->Explain(sf6, 1);
  EXPECT_EQ(ChildWindows().size(), before);
  // back() on an empty list is undefined, so the test must stop here if no message came.
  ASSERT_FALSE(Shell.UI().Texts().empty());
  EXPECT_EQ(Shell.UI().Texts().back(), "Null-Werte brauchen nicht erklärt werden");
}

/// Adds an own air emission to the project's products; borrowed.
TAirEmission& AddAirEmission(const std::string& name, double equ, double opp) {
  std::unique_ptr<TProdukt> product = CreateNewProduct(7, name, name, 1031);
  // The pointer is taken before the move below empties `product`. The object itself stays where it
  // is and then belongs to the project, so the returned reference is good for as long as the
  // collection keeps it.
  auto* emission = dynamic_cast<TAirEmission*>(product.get());
  emission->SetEqu(equ);
  emission->SetOPP(opp);
  ProjectProducts()->AddObject(std::move(product));
  return *emission;
}

TEST_F(ResultWindowsOnBundledProject, OwnAirEmissionsGetColumnsAndCountInTheEquivalents) {
  Q6().CompactAir = Q6().CompactGHG = false;
  ASSERT_NE(Compute("Strombereitstellung"), nullptr);
  // Gas B: 10 CO2 and 0.5 TOPP equivalents per kg, 2 kg per unit of one
  // process's output; gas A: emitted by nobody.
  TAirEmission& a = AddAirEmission("Testgas A", 0, 0);
  TAirEmission& b = AddAirEmission("Testgas B", 10, 0.5);
  TRealProzess* emitter = nullptr;
  ProjectProcesses()->ForEachProcess([&](TProzess& process) {
    auto* real = dynamic_cast<TRealProzess*>(&process);
    // Takes the first real process with a positive turnover, so the amounts expected from it below
    // are not zero.
    if (!emitter && real && real->GetUmsatz(1) > 0) emitter = real;
  });
  ASSERT_NE(emitter, nullptr);
  emitter->SetEFAir(&b, 2);
  Q6().LowerCalcState(TCalcState::OutOfDate);
  ASSERT_TRUE(CalcBalance());
  // Read after the computation, because dropping the state to OutOfDate had the turnovers computed
  // again.
  const double turnover = emitter->GetUmsatz(1);

  // The reverse of the lookup in Expected: with 24 fixed columns, product 0 stands in column 25. A
  // result of 0 means the window has no column for the product.
  const auto columnOf = [](const TFormEmissionResult& window, const TBilanzProdukt& product) {
    for (int i = 0; i < window.ProductCount(); ++i)
      if (window.Product(i) == &product) return window.FixedColumnCount() + 1 + i;
    return 0;
  };
  // The return type is spelled out because the two returns, a pointer and nullptr, would not
  // deduce to one type. The pointer leads into the rows of `e`, so the explanation must be kept in
  // a variable while it is used.
  const auto rowNamed = [](const TExplanation& e, const std::string& name) -> const TContribution* {
    for (const TContribution& row : e.Rows)
      if (row.Name == name) return &row;
    return nullptr;
  };

  auto* ghg = Open<TFormResultGHG>(TWindowKind::GHGResult);
  ASSERT_NE(ghg, nullptr);
  const int colB = columnOf(*ghg, b);
  ASSERT_GT(colB, 0);
  EXPECT_EQ(columnOf(*ghg, a), 0);  // no greenhouse gas
  EXPECT_EQ(ghg->GetColumnName(colB), "Testgas B");
  // CellValue is compared without the display factor that Expected applies to the table's numbers.
  EXPECT_DOUBLE_EQ(ghg->CellValue(colB, 1), 2 * turnover);
  const TExplanation ofB = ghg->ExplainCell(colB, 1);
  ASSERT_EQ(ofB.Rows.size(), 1u);
  EXPECT_EQ(ofB.Rows[0].Name, emitter->GetName());
  EXPECT_DOUBLE_EQ(ofB.Rows[0].Amount, 2 * turnover);
  const TExplanation co2 = ghg->ExplainCell(1, 1);
  const TContribution* inCo2 = rowNamed(co2, "Testgas B");
  ASSERT_NE(inCo2, nullptr);
  // 2 kg per unit of output times 10 equivalents per kg make 20 per unit of turnover.
  EXPECT_DOUBLE_EQ(inCo2->Weighted(), 20 * turnover);
  EXPECT_TRUE(co2.AddsUp());

  auto* air = Open<TFormResultAir>(TWindowKind::AirResult);
  ASSERT_NE(air, nullptr);
  const TExplanation topp = air->ExplainCell(1, 1);
  ASSERT_EQ(air->ColumnEmissionIndex(1), eiTOPP);
  const TContribution* inTopp = rowNamed(topp, "Testgas B");
  ASSERT_NE(inTopp, nullptr);
  // 2 kg times 0.5 equivalents is 1 per unit, so the weighted amount equals the turnover itself.
  EXPECT_DOUBLE_EQ(inTopp->Weighted(), turnover);
  EXPECT_TRUE(topp.AddsUp());

  // Nobody emits gas A: its cells say nothing was booked and explain nothing.
  const int colA = columnOf(*air, a);
  ASSERT_GT(colA, 0);
  EXPECT_EQ(air->CellCompleteness(colA, 1), TCompleteness::cpNone);
  EXPECT_EQ(air->Model().index(0, colA).data(Qt::BackgroundRole).value<QColor>(), QColor(0x80, 0x80, 0xFF));
  const int before = ChildWindows().size();
  air->Explain(colA, 1);
  EXPECT_EQ(ChildWindows().size(), before);
  EXPECT_EQ(Shell.UI().Texts().back(), "Es gibt keine Beiträge, die erklärt werden müssen");
}

// Changes the unit of mass from kg to t and checks that the numbers and the column headings follow
// without a new balance.
TEST_F(ResultWindowsOnBundledProject, AnotherMassUnitRescalesEveryValueAtOnce) {
  ASSERT_NE(Compute("Strombereitstellung"), nullptr);
  auto* window = Open<TFormResultAir>(TWindowKind::AirResult);
  ASSERT_NE(window, nullptr);
  TPhysEinheit& mass = UnitMass();
  const int kilogram = mass.No();
  ASSERT_EQ(mass.Name(), "kg");
  int tonne = 0;
  for (int n = 1; n <= mass.Count(); ++n)
    if (mass.GetNthName(n) == "t") tonne = n;
  // The position of "t" is searched by name, as units count from 1 and 0 serves as "not found".
  ASSERT_GT(tonne, 0);
  std::vector<double> before;
  for (int col = 1; col <= window->GetColumnCount(); ++col) before.push_back(Shown(*window, col, 1));

  mass.SetNo(tonne);
  window->UpDateUnit(mass);
  for (int col = 1; col <= window->GetColumnCount(); ++col) {
    // The factor from kg to t is 1/1000: a cell showing 5000 kg must show 5 t.
    EXPECT_DOUBLE_EQ(Shown(*window, col, 1), before[static_cast<std::size_t>(col - 1)] / 1000) << col;
    EXPECT_TRUE(window->Model().headerData(col, Qt::Horizontal).toString().endsWith("[t]"));
  }
  // The unit is shared by the whole program, so it is put back for later tests. The checks since
  // the change are all EXPECTs, which do not leave the test, so this line is reached even when one
  // fails.
  mass.SetNo(kilogram);
  window->UpDateUnit(mass);
}

// Saves pictures of the compact and full greenhouse-gas tables, the air table and an explanation.
// Beyond the windows opening, nothing is checked.
TEST_F(ResultWindowsOnBundledProject, ScreenshotOfTheGreenhouseGasResults) {
  ASSERT_NE(Compute("Strombereitstellung"), nullptr);
  auto* window = Open<TFormResultGHG>(TWindowKind::GHGResult);
  ASSERT_NE(window, nullptr);
  Resize(*window, 760, 300);
  Shoot(*window, "ghg-results.png");
  window->Explain(1, 1);
  auto* report = qobject_cast<TFormHtmlViewer*>(ChildWindows().last());
  ASSERT_NE(report, nullptr);
  Resize(*report, 700, 420);
  Shoot(*report, "ghg-explanation.png");
  Q6().CompactGHG = false;
  window->CloseWithoutAsking();
  // The compact window must be gone before Open is called again, or the full column set would not
  // be built.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* full = Open<TFormResultGHG>(TWindowKind::GHGResult);
  ASSERT_NE(full, nullptr);
  Shoot(*full, "ghg-results-full.png");
  auto* air = Open<TFormResultAir>(TWindowKind::AirResult);
  ASSERT_NE(air, nullptr);
  Shoot(*air, "air-results.png");
}

}  // namespace
}  // namespace lirvo
