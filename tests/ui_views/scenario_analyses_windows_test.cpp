// The "Tabelle" buttons of the scenario list's pages "Vergleich", "Beiträge"
// and "Trade-Off" on the bundled project, pressed as the user presses them:
// each brings the balance up to date and opens its analysis in a report
// window, whose table is read back and checked against the balance's results.
#include "core/context.h"
#include "core/links.h"
#include "core/lirvo_collection.h"
#include "core/units.h"
#include "processes/emission_results.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "project/balance.h"
#include "project/generic_scenario.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "project/scenario.h"
#include "project/report_tables.h"
#include "refdata/emission_catalogue.h"
#include "refdata/locations.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/lists/scenario_list.h"
#include "ui_views/result_window_support.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using enum TVisArt;
using reporttest::CellNumber;
using reporttest::TableRows;
using reporttest::TRow;

constexpr const char* kPowerScenario = "Strombereitstellung";

class ScenarioAnalysesOnBundledProject : public resulttest::BundledProjectWindows {
 protected:
  ScenarioAnalysesOnBundledProject() {
    // Greenhouse gases against internal costs: both differ between the power options.
    ResultEvaluator(1).SetArt(geGHG);
    ResultEvaluator(1).SetSub(1);
    ResultEvaluator(2).SetArt(geKosten);
    ResultEvaluator(2).SetSub(1);
  }
  ~ScenarioAnalysesOnBundledProject() override {
    Shell.Form->CloseAllChildWindows();
    ResultEvaluator(1).SetLocation(nullptr);
  }

  /// Makes `name` the current scenario, its results out of date, and opens the list on `page`.
  TFormScenarioList* OpenList(const std::string& name, int page) {
    auto* scenario = dynamic_cast<TScenario*>(Scenarios().GetLirvoObjectByName(name));
    if (!scenario) return nullptr;
    Scenarios().SetActObject(scenario);
    Q6().LowerCalcState(TCalcState::OutOfDate);
    auto* list = dynamic_cast<TFormScenarioList*>(WindowManager().ShowScenarios(page));
    if (list) list->resize(1000, 520);
    return list;
  }

  /// Clicks button `name` of `list` and answers the report windows it opened.
  std::vector<TFormHtmlViewer*> Click(TFormScenarioList& list, const char* name) {
    std::set<TQ6Window*> before;
    for (TQ6Window* window : ChildWindows()) before.insert(window);
    auto* button = list.findChild<QPushButton*>(name);
    if (!button) return {};
    button->click();
    QCoreApplication::processEvents();
    std::vector<TFormHtmlViewer*> opened;
    for (TQ6Window* window : ChildWindows())
      if (auto* w = dynamic_cast<TFormHtmlViewer*>(window); w && !before.contains(window)) opened.push_back(w);
    return opened;
  }

  /// The greenhouse-gas result (CO2 equivalent) of option `Opt` in result
  /// view 1 as the balance booked it, in display units.
  static double BookedGHG(int Opt) {
    return EmissionResults("test").At(eiCO2Equ, 1).GetValue(TScope::sc_Total, Opt) * UnitMass().w();
  }

  /// The real processes with turnover in option `Opt`, by name.
  static std::map<std::string, const TRealProzess*> Running(int Opt) {
    std::map<std::string, const TRealProzess*> running;
    const TProcessCollection& processes = *ProjectProcesses();
    for (int i = 0; i < processes.Count(); ++i)
      if (const auto* p = processes.ObjectAs<TRealProzess>(i); p && p->GetUmsatz(Opt) != 0)
        running[p->GetName()] = p;
    return running;
  }
};

double Number(const TRow& row, std::size_t i) {
  if (i >= row.size()) return -1e300;
  return CellNumber(row[i]).value_or(-1e300);
}

/// |a - b| within the 9 characters a report cell shows.
void ExpectShown(double shown, double expected, const std::string& what) {
  EXPECT_NEAR(shown, expected, 1e-4 * std::abs(expected) + 1e-9) << what;
}

TEST_F(ScenarioAnalysesOnBundledProject, ContributionTableSumsToTheBookedResultOfTheChosenOption) {
  TFormScenarioList* list = OpenList(kPowerScenario, kScenarioPageContribution);
  ASSERT_NE(list, nullptr);
  TScenario* scenario = GetActScenario();
  ASSERT_GE(scenario->CountOptions(), 3);
  for (int Opt = 1; Opt <= 3; ++Opt) {
    SCOPED_TRACE(Opt);
    list->cbOptionComp->setCurrentIndex(Opt - 1);  // the user's choice of the option
    ASSERT_EQ(scenario->GetVisOptionNo(1), Opt);
    const std::vector<TFormHtmlViewer*> opened = Click(*list, "BtnContributionTable");
    ASSERT_EQ(opened.size(), 1u) << ::testing::PrintToString(Shell.UI().Texts());
    ASSERT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);  // the button computed first
    TFormHtmlViewer& report = *opened.front();
    EXPECT_EQ(report.windowTitle(), QString::fromUtf8("Analyse der Beiträge"));
    const std::vector<TRow> rows = TableRows(report.Text());
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[0][0].Text, scenario->GetOptionName(Opt));
    EXPECT_EQ(rows[0][1].Text, ResultEvaluator(1).GetErgebnisName());
    EXPECT_EQ(rows[0][2].Text, ResultEvaluator(2).GetErgebnisName());
    ASSERT_EQ(rows[3][0].Text, "Summe");
    // The processes' contributions add up to what the balance booked for the option.
    ExpectShown(Number(rows[3], 1), BookedGHG(Opt), "greenhouse gases");
    ExpectShown(Number(rows[3], 2), ResultEvaluator(2).GetValue(Opt).SpecInterest, "internal costs");
    // Every process named ran in the option; the rows go largest first.
    const std::map<std::string, const TRealProzess*> running = Running(Opt);
    double previous = INFINITY;
    double sum = 0;
    for (std::size_t i = 4; i < rows.size(); ++i) {
      const TRow& row = rows[i];
      ASSERT_EQ(row.size(), 5u);
      const auto process = running.find(row[0].Text);
      ASSERT_NE(process, running.end()) << row[0].Text << " did not run in option " << Opt;
      const double ghg = Number(row, 1);
      EXPECT_LE(ghg, previous) << row[0].Text;
      previous = ghg;
      sum += ghg;
      EXPECT_EQ(row[3].Text, process->second->GetLocation().GetName());
    }
    ExpectShown(sum, BookedGHG(Opt), "the rows' sum");
    if (Opt == 3) {
      report.resize(820, 420);
      if (QWidget* frame = report.parentWidget()) frame->resize(report.width() + 16, report.height() + 40);
      QCoreApplication::processEvents();
      QDir().mkpath(LIRVO_SCREENSHOT_DIR);
      report.grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/contribution_table.png");
    }
  }
}

TEST_F(ScenarioAnalysesOnBundledProject, ComparisonTableSetsTheTwoChosenOptionsSideBySide) {
  TFormScenarioList* list = OpenList(kPowerScenario, kScenarioPageComparison);
  ASSERT_NE(list, nullptr);
  TScenario* scenario = GetActScenario();
  list->cbOption1->setCurrentIndex(0);
  list->cbOption2->setCurrentIndex(2);
  const std::vector<TFormHtmlViewer*> opened = Click(*list, "BtnCompareTable");
  ASSERT_EQ(opened.size(), 1u) << ::testing::PrintToString(Shell.UI().Texts());
  EXPECT_EQ(opened.front()->windowTitle(), "Vergleichsanalyse");
  const std::vector<TRow> rows = TableRows(opened.front()->Text());
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0][0].Text, "Prozess");
  EXPECT_EQ(rows[0][1].Text, scenario->GetOptionName(1));
  EXPECT_EQ(rows[0][2].Text, scenario->GetOptionName(3));
  ASSERT_EQ(rows[1][0].Text, "Summe");
  ExpectShown(Number(rows[1], 1), BookedGHG(1), "option 1");
  ExpectShown(Number(rows[1], 2), BookedGHG(3), "option 3");
  // Every process named ran in one of the two options; the rows go by option
  // 1's value, largest first, and add up to the sums.
  const std::map<std::string, const TRealProzess*> first = Running(1);
  const std::map<std::string, const TRealProzess*> third = Running(3);
  std::array<double, 2> sums{0, 0};
  double previous = INFINITY;
  for (std::size_t i = 2; i < rows.size(); ++i) {
    const std::string& name = rows[i][0].Text;
    EXPECT_TRUE(first.contains(name) || third.contains(name)) << name;
    EXPECT_LE(Number(rows[i], 1), previous) << name;
    previous = Number(rows[i], 1);
    sums[0] += Number(rows[i], 1);
    sums[1] += Number(rows[i], 2);
  }
  ExpectShown(sums[0], BookedGHG(1), "the rows of option 1");
  ExpectShown(sums[1], BookedGHG(3), "the rows of option 3");
  // Hard coal burns in option 1 alone; the mix shares the coal plant with two others.
  EXPECT_EQ(rows[2][0].Text, "Steinkohle-Kraftwerk");
  EXPECT_GT(Number(rows[2], 1), 2 * Number(rows[2], 2));
}

TEST_F(ScenarioAnalysesOnBundledProject, TradeOffTableShowsEveryOtherOptionsMovesFromTheReference) {
  TFormScenarioList* list = OpenList(kPowerScenario, kScenarioPageTradeOff);
  ASSERT_NE(list, nullptr);
  TScenario* scenario = GetActScenario();
  for (int reference : {1, 2}) {
    SCOPED_TRACE(reference);
    list->cbTO9->setCurrentIndex(reference - 1);
    const std::vector<TFormHtmlViewer*> opened = Click(*list, "BtnTradeOffTable");
    ASSERT_EQ(opened.size(), 1u) << ::testing::PrintToString(Shell.UI().Texts());
    const std::string html = opened.front()->Text();
    EXPECT_NE(html.find("Referenz Option = " + scenario->GetOptionName(reference)), std::string::npos);
    const std::vector<TRow> rows = TableRows(html);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(2 + scenario->CountOptions() - 1));
    int row = 2;
    for (int Opt = 1; Opt <= scenario->CountOptions(); ++Opt) {
      if (Opt == reference) continue;
      const TRow& r = rows[static_cast<std::size_t>(row++)];
      EXPECT_EQ(r[0].Text, scenario->GetOptionName(Opt));
      const double dx = BookedGHG(Opt) - BookedGHG(reference);
      const double dy =
          ResultEvaluator(2).GetValue(Opt).SpecInterest - ResultEvaluator(2).GetValue(reference).SpecInterest;
      ExpectShown(Number(r, 2), dx, "greenhouse gases");
      ExpectShown(Number(r, 3), dy, "internal costs");
      ASSERT_NE(dy, 0.0);
      ExpectShown(Number(r, 1), dx / dy, "ratio");
    }
  }
}

TEST_F(ScenarioAnalysesOnBundledProject, AFailedBalanceOpensNoReport) {
  TFormScenarioList* list = OpenList(kPowerScenario, kScenarioPageContribution);
  ASSERT_NE(list, nullptr);
  // A demand that names no process stops the balance; no analysis may show stale numbers.
  auto* power = dynamic_cast<TLirvoScenario*>(GetActScenario());
  ASSERT_NE(power, nullptr);
  power->GenericOption(1)->InsertDemand(TLirvoDemand::gdEnergy, 0, std::make_unique<TIOLink>());
  for (const char* button : {"BtnContributionTable", "BtnCompareTable", "BtnTradeOffTable"}) {
    Q6().LowerCalcState(TCalcState::OutOfDate);
    EXPECT_TRUE(Click(*list, button).empty()) << button;
    EXPECT_NE(Q6().CalcState(), TCalcState::ResultsComputed) << button;
  }
}

}  // namespace
}  // namespace lirvo
