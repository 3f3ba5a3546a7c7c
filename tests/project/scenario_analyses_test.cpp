// Tests of the scenario analyses: the order of their rows (NaN, zeros and
// ties), the contribution, comparison and trade-off reports read back from
// their HTML, and the page of detailed resources with its threshold.
#include "project/scenario_analyses.h"

#include "core/errors.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/model_test_support.h"
#include "core/units.h"
#include "project/generic_scenario.h"
#include "project/result_charts.h"
#include "project/result_evaluator.h"
#include "project/scenario_collection.h"
#include "report_tables.h"
#include "result_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <ios>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace lirvo::resulttest {
namespace {

using enum TVisArt;
using modeltest::Headless;
using reporttest::CellNumber;
using reporttest::TableRows;
using reporttest::TRow;

// Checks the scenario analyses from the ordering of single result items up to finished HTML
// reports. Fixtures book a few processes with turnovers, factors and costs small enough to work
// out by hand, then set two evaluators. The reports are written to memory and parsed back into
// rows of cells, so assertions see what a reader of the report sees. A TResultEnv must exist
// before a project fixture, which adds its processes to it and puts a scenario collection into the
// project's slot. NaN marks an unknown input, and in expectation tables a cell without an ordinary
// number.
const double NaN = std::numeric_limits<double>::quiet_NaN();

/// The plain texts of a row's cells.
std::vector<std::string> Texts(const TRow& row) {
  std::vector<std::string> texts;
  for (const auto& cell : row) texts.push_back(cell.Text);
  return texts;
}

/// The number of cell `i` of `row`; NaN-free failure when it shows none.
double Number(const TRow& row, std::size_t i) {
  // A fatal ASSERT needs a void function, so a non-fatal check is followed by an explicit return
  // that keeps row[i] from being read out of range. The returned -1e300 makes the caller's
  // comparison fail as well.
  EXPECT_LT(i, row.size());
  if (i >= row.size()) return -1e300;
  const std::optional<double> n = CellNumber(row[i]);
  EXPECT_TRUE(n.has_value()) << row[i].Html;
  return n.value_or(-1e300);
}

/// Relative closeness for numbers written with about 9 characters.
void ExpectShown(double shown, double expected) {
  // The relative part allows for digits lost in the printed text: 20 may be off by about 0.002.
  // The absolute 1e-12 keeps the tolerance above zero when the expected value is 0.
  EXPECT_NEAR(shown, expected, 1e-4 * std::abs(expected) + 1e-12) << "expected " << expected;
}

// ---- Row order ------------------------------------------------------------------------------

TEST(ResultItems, OrderPutsNaNFirstThenLargestFirstAndBreaksTiesByTheSecondValue) {
  struct TCase {
    double A1, A2, B1, B2;
    int Expected;  // sign of CompareResultItems(a, b)
  };
  const TCase cases[] = {
      {NaN, 0, NaN, 0, 0},     // two NaN are equal
      {NaN, 0, 5, 0, -1},      // NaN before any number
      {5, 0, NaN, 0, 1},
      {NaN, 0, -1e300, 0, -1},
      {5, 0, 3, 0, -1},        // largest first
      {3, 0, 5, 0, 1},
      {0, 0, -2, 0, -1},       // zero before a negative contribution
      {-2, 7, 0, 0, 1},        // the second value does not outweigh the first
      {4, 1, 4, 2, 1},         // tie on the first value: the second decides
      {4, 2, 4, 1, -1},
      {4, NaN, 4, 9, -1},      // ... with NaN first there too
      {4, 9, 4, NaN, 1},
      {NaN, 1, NaN, 2, 1},     // both NaN first: the second still decides
      {4, 2, 4, 2, 0},         // fully equal
      {0.0, 0, -0.0, 0, 0},    // signed zeros are equal
  };
  for (const TCase& c : cases) {
    // Both items carry a null process, so the order has to follow from the two values alone.
    const int got = CompareResultItems({c.A1, c.A2, nullptr}, {c.B1, c.B2, nullptr});
    // Reduces the result to -1, 0 or 1, because only its sign matters and not its size.
    EXPECT_EQ((got > 0) - (got < 0), c.Expected) << c.A1 << "," << c.A2 << " vs " << c.B1 << "," << c.B2;
  }
}

TEST(ResultItems, InsertLeavesOutBothZeroAndNoProcessAndSumsOnlyNumbers) {
  TResultEnv env;
  TBookingProcess& p = env.Add("p", *env.Germany, 40);
  TResultList list;
  struct TInsert {
    const TRealProzess* Von;
    double F1, F2;
    bool Kept;
  };
  const TInsert inserts[] = {
      {nullptr, 5, 5, false},  // no process
      {&p, 0, 0, false},       // both exactly 0
      {&p, -0.0, 0, false},
      {&p, 0, NaN, true},      // NaN is not 0
      {&p, NaN, 0, true},
      {&p, NaN, NaN, true},
      {&p, 2.5, 0, true},
      {&p, 0, -4, true},
      {&p, 1e-300, 0, true},   // small is not 0
  };
  std::size_t kept = 0;
  for (const TInsert& i : inserts) {
    // The count is compared after each insert, so a failure points at the very row that was
    // wrongly kept or dropped.
    list.InsertResult(i.Von, i.F1, i.F2);
    if (i.Kept) ++kept;
    EXPECT_EQ(list.Count(), kept) << i.F1 << "," << i.F2;
  }
  // The kept first values are 0, NaN, NaN, 2.5, 0 and 1e-300. A single NaN added in would turn the
  // whole sum into NaN, so unknown values have to be skipped. The 5 of the row without a process
  // must not show up either.
  EXPECT_DOUBLE_EQ(list.Sum1(), 2.5 + 1e-300);
  EXPECT_DOUBLE_EQ(list.Sum2(), -4);
}

TEST(ResultItems, SortPutsAListWithNaNZerosAndTiesInReportOrder) {
  TResultEnv env;
  const std::array<const char*, 7> names{"a", "b", "c", "d", "e", "f", "g"};
  std::vector<TBookingProcess*> p;
  for (const char* name : names) p.push_back(&env.Add(name, *env.Germany, 40));
  TResultList list;
  list.InsertResult(p[0], 0, 3);       // a zero first value
  list.InsertResult(p[1], 7, 1);
  list.InsertResult(p[2], NaN, 2);
  list.InsertResult(p[3], 7, 4);       // tie with b, larger second value
  list.InsertResult(p[4], -1, 0);
  list.InsertResult(p[5], NaN, NaN);
  list.InsertResult(p[6], 7, 1);       // full tie with b: stays behind it
  list.Sort();
  std::string order;
  for (const TResultItem& item : list.Items()) order += item.Von->GetName();
  // f (NaN, NaN) precedes c (NaN, 2) on the second value. Among the sevens d leads with 4, then b
  // and g follow in insertion order, which requires a stable sort. The zero of a comes before the
  // -1 of e.
  EXPECT_EQ(order, "fcdbgae");
}

TEST(ResultItems, AProcessWithoutTurnoverContributesNothingWhateverItsFactor) {
  struct TCase {
    double U, F, Expected;
  };
  // In floating point 0 x NaN is NaN, so a plain product would fail the first case: zero turnover
  // has to win before the factor is looked at.
  const TCase cases[] = {{0, NaN, 0}, {0, 5, 0}, {2, 5, 10}, {-2, 5, -10}, {2, 0, 0}};
  for (const TCase& c : cases) EXPECT_EQ(Contribution(c.U, c.F), c.Expected) << c.U << " x " << c.F;
  // NaN is unequal even to itself, so this case cannot sit in the table that is checked with
  // EXPECT_EQ.
  EXPECT_TRUE(std::isnan(Contribution(2, NaN)));
}

// ---- The contribution and comparison reports --------------------------------------------

/// A scenario of three options and six processes. Evaluator 1 reads SO2 in
/// Germany, evaluator 2 the internal costs everywhere. Option 1 (SO2 factor
/// x turnover; cost):
///   Unknown (DE) factor unknown x 5; cost 1
///   Berlin  (DE) 2 x 10 = 20; cost 11     Hamburg (DE) 0.5 x 40 = 20; cost 0
///   Zero    (DE) 0 x 8 = 0; cost 5        Credit  (DE) -1 x 3 = -3; cost 2
///   Lyon    (FR) outside the SO2 filter, 3 x 4; cost 0      Idle (DE) unknown x 0
/// Option 2: Hamburg 10, Lyon 4, Zero 8; the others 0.
struct TAnalysisProject {
  explicit TAnalysisProject(TResultEnv& env) {
    auto scenario = std::make_unique<TLirvoScenario>();
    scenario->FinishCreation();
    scenario->SetDomName("Szenario");
    const std::array<const char*, 3> optionNames{"Kohle", "Gas", "Wind"};
    // Options are numbered from 1 and the arrays from 0, hence the Opt - 1 here and for the
    // turnovers below.
    for (int Opt = 1; Opt <= 3; ++Opt) {
      TScenarioOption* option = scenario->InsertOption(Opt);
      option->SetDomName(optionNames[Opt - 1]);
    }
    // The plain pointer is taken before the move, which leaves the local unique_ptr empty. It does
    // not own the scenario.
    Scenario = scenario.get();
    Scenarios.AddObject(std::move(scenario));

    struct TPlant {
      const char* Name;
      bool German;
      double SO2;
      std::array<double, 2> U;
      double Cost;
    };
    const TPlant plants[] = {
        {"Unknown", true, NaN, {5, 0}, 1}, {"Berlin", true, 2, {10, 0}, 11}, {"Hamburg", true, 0.5, {40, 10}, 0},
        {"Zero", true, 0, {8, 8}, 5},      {"Credit", true, -1, {3, 0}, 2},   {"Lyon", false, 3, {4, 4}, 0},
        {"Idle", true, NaN, {0, 0}, 0},
    };
    for (const TPlant& plant : plants) {
      TBookingProcess& p = env.Add(plant.Name, plant.German ? *env.Germany : *env.France, 40);
      p.SetEF(eiSO2, plant.SO2);
      // Only options 1 and 2 get turnovers, and costs are added for option 1 alone. Option 3,
      // "Wind", is present without any booked figures.
      for (int Opt = 1; Opt <= 2; ++Opt) TResultEnv::SetTurnover(p, Opt, plant.U[Opt - 1]);
      p.AddCost(1, TKindOfCost::c_Var, plant.Cost);
    }
    // Berlin is the one plant given a data quality, so its report row shows "++" where the others
    // show "?". The reference cast throws std::bad_cast if the object found has another type.
    dynamic_cast<TBookingProcess&>(*env.Processes.GetLirvoObjectByName("Berlin"))
        .SetDataQuality(TDataQuality::dqVeryGood);
    env.Evaluator(1).SetArt(geAir);
    env.Evaluator(1).SetSub(3);  // SO2
    env.Evaluator(1).SetLocation(env.Germany);
    env.Evaluator(2).SetArt(geKosten);
    env.Evaluator(2).SetSub(1);
  }

  /// The contribution report of option 1.
  std::string ContributionReport(TResultEnv& env) {
    TResultList list;
    FillContributionList(list, 1, env.Evaluator(1), env.Evaluator(2));
    TQ6HtmlMemoryWriter wr;
    list.DokIt(wr, *Scenario, env.Evaluator(1), env.Evaluator(2));
    return wr.GetText();
  }

  /// The comparison report of options `o1` and `o2`.
  std::string ComparisonReport(TResultEnv& env, int o1, int o2) {
    // DokIt is not handed the option numbers, so the scenario's two visible options are set to the
    // same pair that fills the list. Keep both in step, or the headings and the figures could
    // belong to different options.
    Scenario->SetVisOptionNo(1, o1);
    Scenario->SetVisOptionNo(2, o2);
    TVergleichList list;
    FillComparisonList(list, o1, o2, env.Evaluator(1));
    TQ6HtmlMemoryWriter wr;
    list.DokIt(wr, *Scenario, env.Evaluator(1), env.Evaluator(2));
    return wr.GetText();
  }

  TScenarioCollection Scenarios;
  // Slot holds the address of Scenarios and so must be declared after it: members are destroyed in
  // reverse order, and the slot is released while the collection still exists.
  TScopedProjectCollection Slot{TCollectionSlot::Scenarios, &Scenarios};
  TScenario* Scenario = nullptr;
};

TEST(ContributionReport, ListsEachContributingProcessInOrderWithSumsInDisplayUnits) {
  TResultEnv env;
  TAnalysisProject project(env);
  const std::vector<TRow> rows = TableRows(project.ContributionReport(env));
  // The expected figures are in base units and the report shows display units. Scaling by the
  // units' own factors keeps the test independent of which display unit is set.
  const double wm = UnitMass().w();
  const double wc = UnitCurrency().w();
  const std::string germany = env.Germany->GetName();
  ASSERT_EQ(rows.size(), 9u);  // three headers, the sums, five processes
  EXPECT_EQ(Texts(rows[0]), (std::vector<std::string>{"Kohle", env.Evaluator(1).GetErgebnisName(),
                                                       env.Evaluator(2).GetErgebnisName(), "Ortsbezug",
                                                       "Indikator Datenqualität"}));
  EXPECT_EQ(Texts(rows[1]), (std::vector<std::string>{"", germany, ""}));  // no filter: no scope text
  EXPECT_EQ(Texts(rows[2]), (std::vector<std::string>{"Prozesse", UnitMass().BracketName(),
                                                       UnitCurrency().BracketName()}));
  EXPECT_EQ(rows[3][0].Text, "Summe");
  ExpectShown(Number(rows[3], 1), (20 + 20 + 0 - 3) * wm);  // the unknown one counts in no sum
  // Unknown's cost of 1 is part of this sum although its SO2 value is missing from the other: each
  // column leaves out its own NaN only. The total is 19.
  ExpectShown(Number(rows[3], 2), (1 + 11 + 0 + 5 + 2) * wc);
  // Expected order: Unknown leads as NaN, Berlin and Hamburg tie at 20 and are separated by cost
  // 11 against 0, Zero follows, and the negative Credit comes last.
  struct TLine {
    const char* Name;
    double SO2, Cost;  // NaN: "nicht verfügbar"
    const char* Quality;
  };
  // Lyon lies outside evaluator 1's filter and costs nothing; Idle has no turnover.
  const TLine lines[] = {{"Unknown", NaN, 1, "?"}, {"Berlin", 20, 11, "++"}, {"Hamburg", 20, 0, "?"},
                         {"Zero", 0, 5, "?"},      {"Credit", -3, 2, "?"}};
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    // Rows 0 to 3 are the three headers and the sums. The fatal check for nine rows above keeps 4
    // + i in range for the five lines.
    const TRow& row = rows[4 + i];
    const TLine& line = lines[i];
    SCOPED_TRACE(line.Name);
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[0].Text, line.Name);
    if (std::isnan(line.SO2))
      EXPECT_EQ(row[1].Text, "nicht verfügbar");
    else
      ExpectShown(Number(row, 1), line.SO2 * wm);
    ExpectShown(Number(row, 2), line.Cost * wc);
    EXPECT_EQ(row[3].Text, germany);
    EXPECT_EQ(row[4].Text, line.Quality);
  }
}

TEST(ContributionReport, WithoutASecondCategoryItsColumnsAreLeftOut) {
  TResultEnv env;
  TAnalysisProject project(env);
  env.Evaluator(2).SetArt(geKeine);  // its factors would be an internal error
  const std::vector<TRow> rows = TableRows(project.ContributionReport(env));
  ASSERT_EQ(rows.size(), 8u);  // Unknown, Berlin, Hamburg, Credit: Zero now has nothing to show
  EXPECT_EQ(Texts(rows[0]), (std::vector<std::string>{"Kohle", env.Evaluator(1).GetErgebnisName(), "Ortsbezug",
                                                       "Indikator Datenqualität"}));
  // The label and the one remaining sum. The process rows below likewise shrink from five cells to
  // four: name, value, location and quality.
  EXPECT_EQ(rows[3].size(), 2u);
  ExpectShown(Number(rows[3], 1), 37 * UnitMass().w());
  for (std::size_t i = 4; i < rows.size(); ++i) EXPECT_EQ(rows[i].size(), 4u) << rows[i][0].Text;
  EXPECT_EQ(rows[4][0].Text, "Unknown");
  EXPECT_EQ(rows[7][0].Text, "Credit");
}

TEST(ComparisonReport, SetsTheTwoOptionsSideBySideAndWritesNaNAsANumber) {
  TResultEnv env;
  TAnalysisProject project(env);
  const std::string html = project.ComparisonReport(env, 1, 2);
  EXPECT_NE(html.find("<h3>Optionenvergleich</h3>"), std::string::npos);
  const std::vector<TRow> rows = TableRows(html);
  const double wm = UnitMass().w();
  // One header, the sums and four processes. Zero contributes 0 in both options, Lyon lies outside
  // the filter and Idle has no turnover, so these three are dropped.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(Texts(rows[0]),
            (std::vector<std::string>{"Prozess", "Kohle", "Gas", "Ortsbezug", "Indikator Datenqualität"}));
  EXPECT_EQ(rows[1][0].Text, "Summe");
  ExpectShown(Number(rows[1], 1), 37 * wm);
  // Hamburg's 0.5 x 10 is the only contribution in option 2; Zero runs there too, but its factor
  // is 0.
  ExpectShown(Number(rows[1], 2), 5 * wm);
  struct TLine {
    const char* Name;
    double A, B;
  };
  // Hamburg and Berlin tie in option 1; Hamburg's 5 in option 2 puts it first.
  // Unknown ran in option 1 only: its option-2 value is 0, not unknown.
  const TLine lines[] = {{"Unknown", NaN, 0}, {"Hamburg", 20, 5}, {"Berlin", 20, 0}, {"Credit", -3, 0}};
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    const TRow& row = rows[2 + i];
    SCOPED_TRACE(lines[i].Name);
    EXPECT_EQ(row[0].Text, lines[i].Name);
    // Here the cell must parse as a number that is NaN, not as the text used in the contribution
    // report. A nearness check cannot be used, since it fails for NaN even against NaN.
    if (std::isnan(lines[i].A))
      EXPECT_TRUE(std::isnan(Number(row, 1))) << row[1].Html;
    else
      ExpectShown(Number(row, 1), lines[i].A * wm);
    ExpectShown(Number(row, 2), lines[i].B * wm);
  }
  // The search text stops before the umlaut, so it would match whichever way that letter is
  // encoded in the HTML.
  EXPECT_EQ(html.find("nicht verf"), std::string::npos);
}

TEST(ComparisonReport, AnOptionComparedWithItselfShowsEqualValues) {
  TResultEnv env;
  TAnalysisProject project(env);
  const std::vector<TRow> rows = TableRows(project.ComparisonReport(env, 2, 2));
  ASSERT_EQ(rows.size(), 3u);  // only Hamburg contributes to SO2 in Germany in option 2
  EXPECT_EQ(rows[0][1].Text, "Gas");
  EXPECT_EQ(rows[0][2].Text, "Gas");
  EXPECT_EQ(rows[2][0].Text, "Hamburg");
  // With Hamburg as the only process, the sums row and its own row show the same 5. The HTML of
  // both columns is compared as well, so formatting has to agree too and not just the rounded
  // number.
  for (const TRow& row : {rows[1], rows[2]}) {
    ExpectShown(Number(row, 1), 5 * UnitMass().w());
    EXPECT_EQ(row[1].Html, row[2].Html);
  }
}

TEST(Analyses, ShowTheirReportsUnderTheirTitlesAndLetEvaluatorErrorsThrough) {
  TResultEnv env;
  TAnalysisProject project(env);
  project.Scenario->SetVisOptionNo(1, 1);
  project.Scenario->SetVisOptionNo(2, 2);
  // Kept as a reference because the test counts on a live view: the size is read again before and
  // after each run.
  const auto& reports = Headless().Reports();
  struct TCase {
    void (*Run)(TScenario&);
    const char* Title;
  };
  const TCase cases[] = {{&DoContributionAnalysis, "Analyse der Beiträge"},
                         {&DoComparisonAnalysis, "Vergleichsanalyse"},
                         {&DoTradeOffAnalysis, "Trade-Off-Analyse"}};
  for (const TCase& c : cases) {
    const std::size_t before = reports.size();
    c.Run(*project.Scenario);
    ASSERT_EQ(reports.size(), before + 1) << c.Title;
    EXPECT_EQ(reports.back().Title, c.Title);
    // rfind with position 0 can match only at the very start, so this is a prefix test. The title
    // goes through EncodeHtmlChars because the heading is expected in escaped form.
    EXPECT_EQ(reports.back().Html.rfind("<H2>" + std::string(EncodeHtmlChars(c.Title)) + "</H2><BR>", 0), 0u)
        << reports.back().Html.substr(0, 80);
    EXPECT_FALSE(TableRows(reports.back().Html).empty()) << c.Title;
  }
  // An item the category does not have: the caller's message box, and no report.
  env.Evaluator(2).SetArt(geSonst);
  env.Evaluator(2).SetSub(2);
  const std::size_t before = reports.size();
  // The comparison analysis is not repeated here, as its list is filled from evaluator 1 alone and
  // the unusable item was set on evaluator 2.
  EXPECT_THROW(DoContributionAnalysis(*project.Scenario), EQ6InternalError);
  EXPECT_THROW(DoTradeOffAnalysis(*project.Scenario), EQ6InternalError);
  // Both exceptions have to leave before anything is shown, so no half-finished report is added.
  EXPECT_EQ(reports.size(), before);
}

/// A writer whose medium fails after `bytes` bytes.
class TFailingWriter : public TQ6CustomHtmlWriter {
 public:
  explicit TFailingWriter(std::size_t bytes) : FLeft(bytes) {}
  std::string Written;

 protected:
  void DoWrite(std::string_view bytes) override {
    // A chunk that does not fit is refused whole, so Written holds complete chunks only and stays
    // within the limit. The check has to come before the subtraction, because FLeft is unsigned
    // and would wrap to a huge allowance.
    if (bytes.size() > FLeft) throw std::ios_base::failure("disk full");
    FLeft -= bytes.size();
    Written.append(bytes);
  }

 private:
  std::size_t FLeft;
};

TEST(Analyses, AWriteErrorIsReportedWithTheReportsNameAndTheCallerGoesOn) {
  TResultEnv env;
  TAnalysisProject project(env);
  // The vector and both lists are completed before a failing writer exists, so the error in each
  // case can only arise while writing.
  TTradeOffVector m = GetTradeOffVector(*project.Scenario, env.Evaluator(1), env.Evaluator(2));
  struct TCase {
    const char* Context;
    // A std::function instead of a plain function pointer, because the lambdas capture the lists,
    // the project and the environment. They capture by reference and must not outlive this test.
    std::function<void(TQ6CustomHtmlWriter&)> Write;
  };
  TResultList contribution;
  FillContributionList(contribution, 1, env.Evaluator(1), env.Evaluator(2));
  TVergleichList comparison;
  FillComparisonList(comparison, 1, 2, env.Evaluator(1));
  const TCase cases[] = {
      {"Ergebnis der Szenarienoptionen",
       [&](TQ6CustomHtmlWriter& wr) { contribution.DokIt(wr, *project.Scenario, env.Evaluator(1), env.Evaluator(2)); }},
      {"Optionenvergleich",
       [&](TQ6CustomHtmlWriter& wr) { comparison.DokIt(wr, *project.Scenario, env.Evaluator(1), env.Evaluator(2)); }},
      {"Trade-Off Analyse",
       [&](TQ6CustomHtmlWriter& wr) {
         WriteTradeOffReport(wr, m, *project.Scenario, env.Evaluator(1), env.Evaluator(2));
       }},
  };
  for (const TCase& c : cases) {
    // Each case gets a fresh allowance. The 200 bytes must take at least the first chunk yet be
    // fewer than the report needs, so that the failure falls in the middle of the output.
    TFailingWriter wr(200);
    const std::size_t before = Headless().Texts().size();
    EXPECT_NO_THROW(c.Write(wr)) << c.Context;
    // The write error is swallowed by the report and turned into exactly one message, whose text
    // is built from the report's name and the original exception.
    ASSERT_EQ(Headless().Texts().size(), before + 1) << c.Context;
    const std::string message = Headless().Texts().back();
    EXPECT_EQ(message, IgnoredExceptionText(c.Context, std::ios_base::failure("disk full")));
    EXPECT_GT(wr.Written.size(), 0u);
  }
}

// ---- Trade-off ----------------------------------------------------------------------------

/// An option whose investment inside the filter is `Local`.
class TInvestOption : public TLirvoScenarioOption {
 public:
  // The extra 1000 is the same for every option, so it cancels in a change between two options:
  // 1100 - 1300 is -200, just as 100 - 300 is.
  double InvestCost(TScope Scope) const override { return Scope == TScope::sc_Local ? Local : Local + 1000; }
  double Local = 0;
};

/// Options "A", "B", "C": internal costs in Germany 11, 4, 20 (X), investment
/// 300, 100, 300 (Y): C's investment equals A's.
struct TTradeOffProject {
  // Creates the first count options of the table. The count may be at most 3, since each pass
  // reads element Opt - 1 of three-element arrays.
  explicit TTradeOffProject(TResultEnv& env, int count = 3) {
    auto scenario = std::make_unique<TLirvoScenario>();
    scenario->FinishCreation();
    scenario->SetDomName("Szenario");
    const std::array<double, 3> invest{300, 100, 300};
    const std::array<double, 3> cost{11, 4, 20};
    const std::array<const char*, 3> names{"A", "B", "C"};
    TBookingProcess& berlin = env.Add("Berlin", *env.Germany, 40);
    for (int Opt = 1; Opt <= count; ++Opt) {
      // The option is built here and handed over, so that the scenario holds one with a known
      // investment. Its name and Local are set before the move, after which the local pointer is
      // empty.
      auto option = std::make_unique<TInvestOption>();
      option->FinishCreation();
      option->SetDomName(names[Opt - 1]);
      option->Local = invest[Opt - 1];
      scenario->InsertOption(Opt, std::move(option));
      TResultEnv::SetTurnover(berlin, Opt, 10);
      berlin.AddCost(Opt, TKindOfCost::c_Var, cost[Opt - 1]);
      // Comes last in the pass, once this option's turnover and cost are in place.
      env.Book(Opt);
    }
    Scenario = scenario.get();
    Scenarios.AddObject(std::move(scenario));
    env.Evaluator(1).SetArt(geKosten);
    env.Evaluator(1).SetSub(1);
    env.Evaluator(1).SetLocation(env.Germany);
    // Same category as evaluator 1 with another item, so both axes are in currency and the ratio
    // does not depend on the display unit.
    env.Evaluator(2).SetArt(geKosten);
    env.Evaluator(2).SetSub(4);
  }

  std::string Report(TResultEnv& env, int reference) {
    // The reference reaches the calculation only through the scenario's first visible option, so
    // it must be set before the vector is computed.
    Scenario->SetVisOptionNo(1, reference);
    TTradeOffVector m = GetTradeOffVector(*Scenario, env.Evaluator(1), env.Evaluator(2));
    TQ6HtmlMemoryWriter wr;
    WriteTradeOffReport(wr, m, *Scenario, env.Evaluator(1), env.Evaluator(2));
    return wr.GetText();
  }

  TScenarioCollection Scenarios;
  TScopedProjectCollection Slot{TCollectionSlot::Scenarios, &Scenarios};
  TScenario* Scenario = nullptr;
};

TEST(TradeOffReport, ShowsEachOtherOptionsChangesAndTheirRatioAndNoRatioForAZeroDelta) {
  TResultEnv env;
  TTradeOffProject project(env);
  const double w = UnitCurrency().w();
  struct TLine {
    const char* Option;
    double DX, DY;
    double Ratio;  // NaN: "--------"
  };
  struct TCase {
    int Reference;
    const char* ReferenceName;
    std::vector<TLine> Lines;
  };
  // Changes are the other option minus the reference, and the ratio is DX / DY. B against A gives
  // 4 - 11 = -7 and 100 - 300 = -200, so 0.035. Swapping the two flips both signs and keeps the
  // ratio. A and C have equal investments, so DY is 0 and there is nothing to divide by.
  const TCase cases[] = {
      {1, "A", {{"B", -7, -200, 0.035}, {"C", 9, 0, NaN}}},
      {2, "B", {{"A", 7, 200, 0.035}, {"C", 16, 200, 0.08}}},
      {3, "C", {{"A", -9, 0, NaN}, {"B", -16, -200, 0.08}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Reference);
    const std::string html = project.Report(env, c.Reference);
    EXPECT_NE(html.find("Referenz Option = " + std::string(c.ReferenceName) + "<BR>"), std::string::npos) << html;
    EXPECT_NE(html.find(env.Evaluator(1).GetErgebnisName() + " " + env.Evaluator(1).GetScopeName() + " vs. " +
                        env.Evaluator(2).GetErgebnisName() + " " + env.Evaluator(2).GetScopeName()),
              std::string::npos);
    const std::vector<TRow> rows = TableRows(html);
    // Two header rows and the two options other than the reference, which gets no row of its own.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(Texts(rows[0]), (std::vector<std::string>{"Optionen", "Verh\u00e4ltnis",
                                                         env.Evaluator(1).GetErgebnisName(),
                                                         env.Evaluator(2).GetErgebnisName()}));
    const std::string currency = UnitCurrency().Name();
    EXPECT_EQ(Texts(rows[1]), (std::vector<std::string>{"", "[" + currency + "/" + currency + "]",
                                                         "[" + currency + "]", "[" + currency + "]"}));
    for (std::size_t i = 0; i < c.Lines.size(); ++i) {
      const TRow& row = rows[2 + i];
      const TLine& line = c.Lines[i];
      SCOPED_TRACE(line.Option);
      EXPECT_EQ(row[0].Text, line.Option);
      EXPECT_NE(row[0].Html.find("<B>"), std::string::npos);
      if (std::isnan(line.Ratio))
        EXPECT_EQ(row[1].Text, "--------");
      else
        ExpectShown(Number(row, 1), line.Ratio);
      // The changes are scaled to the display unit but the ratio above is not, because the same
      // currency factor stands over and under the line and cancels.
      ExpectShown(Number(row, 2), line.DX * w);
      ExpectShown(Number(row, 3), line.DY * w);
    }
  }
}

TEST(TradeOffReport, OfASingleOptionHasTheTwoHeaderRowsOnly) {
  TResultEnv env;
  TTradeOffProject project(env, 1);
  const std::vector<TRow> rows = TableRows(project.Report(env, 1));
  EXPECT_EQ(rows.size(), 2u);
}

TEST(TradeOffReport, AReferenceBeyondTheOptionsIsTheLastOption) {
  TResultEnv env;
  TTradeOffProject project(env);
  const std::string html = project.Report(env, 7);
  // The 7 also reads back as 3 from the scenario, so the limit applies to the option number itself
  // and not merely to the printed name.
  EXPECT_EQ(project.Scenario->GetVisOptionNo(1), 3);
  EXPECT_NE(html.find("Referenz Option = C<BR>"), std::string::npos);
  EXPECT_EQ(TableRows(html).size(), 4u);
}

// ---- Detailed resources ---------------------------------------------------------------------

TEST(DetailedResources, ListsResourcesAboveTheThresholdWithTurnoverShareAndGrades) {
  TResultEnv env;
  Q6().CalcEps = 0.001;  // the threshold is 100 x CalcEps = 0.1
  // The bound is exclusive and applies to the size of the share: exactly 0.1 is left out while -70
  // is listed. Weighting pulls a grade towards 0 for small shares, so 4 drops by four steps to 0
  // and 3 by one step to 2. The printed grades are negated, and a negative share flips the
  // weighted one back, as in -2 and 2.
  struct TResource {
    const char* Name;
    double Share;
    double Turnover;
    std::int8_t Residual;  // aspect 1
    const char* Line;  // after the padded name; nullptr: not listed
  };
  // Turnover in kg, share, the negated grade and the negated weighted grade.
  const TResource resources[] = {
      {"AtThreshold", 0.1, 1, 3, nullptr},
      {"JustAbove", 0.1000001, 2, 4, "\t2.00\tkg\t0.1000001\t-4\t0"},  // below 1: four steps down
      {"Large", 50, 3, 3, "\t3.00\tkg\t50\t-3\t-2"},                   // below 64 only: one step down
      {"Negative", -70, 4.5, 2, "\t4.50\tkg\t-70\t-2\t2"},             // the sign of grade times share
      {"Zero", 0, 5, 1, nullptr},
      {"Unknown", NaN, 6, 1, nullptr},
  };
  for (const TResource& r : resources) {
    auto& resource = env.AddProduct<TRessource>(r.Name);
    resource.SetResidual(r.Residual);
    resource.SetErgAnteil(TScope::sc_Local, 2, 1, r.Share);
    resource.AddUmsatz(TRessourceUmsatz::tru_Ressource, TScope::sc_Local, 2, 1, r.Turnover);
  }
  TQ6HtmlMemoryWriter wr;
  // Scope and numbers must match those used when the shares and turnovers were set in the loop
  // above.
  WriteDetailedResources(wr, TScope::sc_Local, 2, 1);
  const std::string html = wr.GetText();
  ASSERT_EQ(html.rfind("<pre>\r\n", 0), 0u) << html;
  EXPECT_NE(html.find("</pre>"), std::string::npos);
  for (const TResource& r : resources) {
    SCOPED_TRACE(r.Name);
    const std::string name = PadToWidth(r.Name, 26);
    const std::size_t at = html.find(name);
    // Tests both directions: a listed resource must be found and an unlisted one must be absent.
    EXPECT_EQ(at != std::string::npos, r.Line != nullptr);
    // Also protects the substr below, which throws std::out_of_range when given npos as its start.
    if (!r.Line || at == std::string::npos) continue;
    EXPECT_EQ(html.substr(at, html.find("\r\n", at) - at), name + r.Line);
  }
  EXPECT_NE(html.find("Ressource                 \tUmsatz\t\tAnteil\tEffekt\tgewichtet\r\n"), std::string::npos);
}

TEST(DetailedResources, AreShownAsAReportOfTheirOwn) {
  TResultEnv env;
  auto& resource = env.AddProduct<TRessource>("Kohle");
  resource.SetErgAnteil(TScope::sc_Global, 1, 1, 12);
  ShowDetailedResources(TScope::sc_Global, 1, 4);
  // Fatal on purpose, because back() on an empty container is undefined behaviour.
  ASSERT_FALSE(Headless().Reports().empty());
  EXPECT_EQ(Headless().Reports().back().Title, "Detaillierte Ressourcen");
  EXPECT_NE(Headless().Reports().back().Html.find("Kohle"), std::string::npos);
}

TEST(PadToWidth, FillsUpOrCutsByCharactersNotBytes) {
  struct TCase {
    const char* Text;
    std::size_t Width;
    const char* Expected;
  };
  // Counting bytes would pad "Öl" with one space instead of two and cut "äöü" at width 2 down to
  // "ä". The long name keeps 26 characters, which take 29 bytes in UTF-8 because of its three
  // umlauts.
  const TCase cases[] = {
      {"Kohle", 8, "Kohle   "},
      {"Kohle", 5, "Kohle"},
      {"Kohle", 3, "Koh"},
      {"", 2, "  "},
      {"Öl", 4, "Öl  "},  // two characters, three bytes
      {"Steinkohle-Förderrückstände aus dem Bergbau", 26, "Steinkohle-Förderrückständ"},
      {"äöü", 2, "äö"},
  };
  for (const TCase& c : cases) EXPECT_EQ(PadToWidth(c.Text, c.Width), c.Expected) << c.Text << " " << c.Width;
}

}  // namespace
}  // namespace lirvo::resulttest
