// One number wherever it is shown: on the bundled project, in every scenario,
// the cells of the result windows, the answers of the automation server, the
// result evaluators and the model's figures agree for every kind of result
// (emissions, costs, employment, land use, turnovers), and so do the figures
// of a single-process calculation that the server shows and the database and
// Kastel exports write.
#include "automation/lirvo_automation.h"
#include "automation/lirvo_server.h"
#include "automation/member_table.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/units.h"
#include "exchange/database/database_connection.h"
#include "exchange/database/database_export.h"
#include "exchange/database/database_tables.h"
#include "exchange/database/kastel_export.h"
#include "processes/emission_results.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "project/balance.h"
#include "project/project.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "project/result_figures.h"
#include "project/scenario.h"
#include "refdata/emission_catalogue.h"
#include "temp_folder.h"
#include "ui/views/results/air_result_windows.h"
#include "ui/views/results/other_result_windows.h"
#include "ui/views/results/turnover_window.h"
#include "ui_views/result_window_support.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace lirvo::automation {
namespace {

// Cross-checks figures by computing once through the server's commands and then reading the same
// state back through several independent routes. The fixture's helpers wrap the three kinds of
// reading: a server call, an evaluator's pair of values, and a walk over a window's cells. Each
// test first chooses the scenario through the server; the calculation that follows leaves its
// result in shared state, which the server, the model functions and the windows all read. So a
// comparison holds only until the next calculation, and the window's scope must be set before a
// cell is read.
constexpr TScope kScopes[] = {TScope::sc_Local, TScope::sc_Global, TScope::sc_Total};
constexpr int kView = 1;

/// Equal to the last bits a different order of the same additions leaves.
void ExpectClose(double a, double b, const std::string& what) {
  // An unknown figure must be unknown on both sides. EXPECT_NEAR would fail even for two NaNs,
  // because a comparison with NaN is false.
  if (std::isnan(a) || std::isnan(b)) {
    EXPECT_EQ(std::isnan(a), std::isnan(b)) << what;
    return;
  }
  // The tolerance is relative above 1 and absolute below it: around 5000 a difference of 5e-9
  // passes, while for values smaller than 1 the limit stays 1e-12, so figures near zero do not
  // need matching last bits.
  EXPECT_NEAR(a, b, 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)})) << what;
}

/// The numbers of a query on an SQLite file, read as the file holds them
/// (NULL as nothing); a value stored as text fails the test.
std::vector<std::vector<std::optional<double>>> SqliteNumbers(const std::filesystem::path& file,
                                                              const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::vector<std::optional<double>>> rows;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it has to be closed all the
    // same.
    sqlite3_close(db);
    ADD_FAILURE() << "cannot open " << file;
    return rows;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db) << ": " << sql;
    sqlite3_close(db);
    return rows;
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::vector<std::optional<double>> row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      // The type is asked before the value is read: sqlite3_column_double converts text silently,
      // so a stored '12,5' would come back as 12 and look like a number.
      const int type = sqlite3_column_type(statement, i);
      EXPECT_TRUE(type == SQLITE_NULL || type == SQLITE_FLOAT || type == SQLITE_INTEGER) << sql << " column " << i;
      row.push_back(type == SQLITE_NULL ? std::nullopt : std::optional(sqlite3_column_double(statement, i)));
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

/// A number as an export writes it: an unknown one (NaN) stays empty.
std::optional<double> Written(double value) { return std::isnan(value) ? std::nullopt : std::optional(value); }

// For GUIDs and keys made from them: the text must hold no single quote, since none is doubled
// here.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Each test gets its own fixture and so its own server, but the server works on the project the
// model functions read, which is why a scenario chosen through it also changes what GetActScenario
// and the windows give.
class ResultFigures : public resulttest::BundledProjectWindows {
 protected:
  TValue Value(std::string_view member, std::vector<TValue> args = {}) {
    // A misspelt member name throws and ends the test at once, whereas a fault reported by the
    // server is recorded as a failure and the call still returns its result. The fault's message
    // is read only when the check fails, that is, when there is a fault.
    const TMemberDescriptor* row = FindMember(member);
    if (!row) throw std::runtime_error("no member " + std::string(member));
    TOutcome outcome = FServer.Invoke(*row, std::move(args));
    EXPECT_FALSE(outcome.Fault) << member << ": " << outcome.Fault->Message;
    return outcome.Result;
  }
  double Number(std::string_view member, std::vector<TValue> args = {}) {
    // Throws if the member answers with anything but a double, so an integer or Boolean answer
    // cannot pass as a figure.
    return std::get<double>(Value(member, std::move(args)));
  }

  /// The evaluator of view 1 on category `art`, item `sub`: its two values
  /// of option `opt` in base units.
  static TResultValues Evaluated(TVisArt art, int sub, int opt) {
    // The evaluator is shared and keeps its selection, so category and item are both set and
    // ReCalc run before any value is read. Dividing by the unit's factor undoes the display unit:
    // with w = 0.001, a shown 2.5 becomes 2500. Callers compare SpecInterest with a window's local
    // scope and All with its total scope.
    TGrafikErgebnis& evaluator = ResultEvaluator(kView);
    evaluator.SetArt(art);
    evaluator.SetSub(sub);
    evaluator.ReCalc();
    const double w = evaluator.GetEinheit().w();
    const TResultValues values = evaluator.GetValue(opt);
    return {values.SpecInterest / w, values.All / w};
  }

  /// Every cell of `window` in every scope against `figure(col, opt, scope)`,
  /// exactly, and its explanation's value against the cell.
  template <typename W, typename F>
  void ExpectCells(W& window, F figure, const char* name) {
    // Columns and options count from 1. The scope is set before `figure` is called, so a `figure`
    // that reads the window itself sees the right scope. Afterwards the window stays in the last
    // scope of the list, and callers that read cells later set their own.
    for (TScope scope : kScopes) {
      window.SetScope(scope);
      for (int col = 1; col <= window.GetColumnCount(); ++col)
        for (int opt = 1; opt <= window.OptionRows(); ++opt) {
          const std::string where = std::string(name) + " column " + std::to_string(col) + ", option " +
                                    std::to_string(opt) + ", scope " + std::to_string(static_cast<int>(scope));
          const double cell = window.CellValue(col, opt);
          const double model = figure(col, opt, scope);
          // NaN is not equal to itself, so an unknown figure needs its own check; EXPECT_EQ would
          // reject two matching unknowns.
          if (std::isnan(model))
            EXPECT_TRUE(std::isnan(cell)) << where;
          else
            EXPECT_EQ(cell, model) << where;
          const TExplanation explanation = window.ExplainCell(col, opt);
          // Unknown counts as 0 on both sides here, so an explanation giving 0 for an unknown
          // cell, or the reverse, still agrees. Any other difference fails exactly.
          EXPECT_EQ(std::isnan(explanation.CellValue) ? 0.0 : explanation.CellValue, std::isnan(cell) ? 0.0 : cell)
              << where;
        }
    }
  }

  TLirvoServer FServer;
};

TEST_F(ResultFigures, WindowsServerEvaluatorsAndModelShowTheSameNumbers) {
  const int scenarios = Scenarios().Count();
  // Keeps the loop below from passing on a project with few or no scenarios.
  ASSERT_GE(scenarios, 5);
  for (std::int32_t sc = 0; sc < scenarios; ++sc) {
    SCOPED_TRACE("scenario " + std::to_string(sc));
    Value("SetActScenario", {sc});
    // The figures compared below belong to the last calculation, so the scenario just chosen is
    // calculated before any window is made.
    ASSERT_TRUE(std::get<bool>(Value("Recalc")));
    // Result view 1 splits local from global where the project allows.
    if (resulttest::ChooseSplittingLocation()) {
      // Choosing the location comes after Recalc, so the balance is calculated again; otherwise
      // the results would still date from before the choice. Where no location can be chosen, the
      // first calculation stands.
      ASSERT_TRUE(CalcBalance());
    }
    const TScenario& scenario = *GetActScenario();
    const int options = scenario.CountOptions();
    const TEmissionResults& stores = EmissionResults("ResultFigures");

    // Emissions: the stores, the server, the evaluator.
    auto air = TFormResult::CreateOne<TFormResultAir>();
    auto ghg = TFormResult::CreateOne<TFormResultGHG>();
    auto residues = TFormResult::CreateOne<TFormResultResiduals>();
    auto sewage = TFormResult::CreateOne<TFormResultSewage>();
    // The casts give the four windows one common pointer type, which the braced list needs, so
    // that a single loop can check them all.
    for (TFormEmissionResult* window :
         {static_cast<TFormEmissionResult*>(air.get()), static_cast<TFormEmissionResult*>(ghg.get()),
          static_cast<TFormEmissionResult*>(residues.get()), static_cast<TFormEmissionResult*>(sewage.get())}) {
      ASSERT_TRUE(window->ShowsValues());
      // ExpectCells takes its number of options from the window, so a window with too few rows
      // would otherwise pass with less checked, or with nothing checked at all.
      ASSERT_EQ(window->OptionRows(), options);
      ExpectCells(
          *window,
          [&](int col, int opt, TScope scope) {
            // A column with a nonzero emission index is read from the stores. Index 0 marks a
            // product column, counted from 0 after the fixed ones: with 6 fixed columns, column 7
            // is Product(0).
            if (const int ei = window->ColumnEmissionIndex(col)) return stores.At(ei, kView).GetValue(scope, opt);
            const TBilanzProdukt* product = window->Product(col - window->FixedColumnCount() - 1);
            // A column without a product must show 0, not an unknown.
            return product ? product->GetErg(opt, scope, kView) : 0.0;
          },
          window->objectName().toStdString().c_str());
    }
    for (int opt = 1; opt <= options; ++opt) {
      // The server's answer is compared with the total scope. The scope is set again in every pass
      // because the end of the previous one left the air window on local.
      air->SetScope(TScope::sc_Total);
      EXPECT_EQ(Number("EmissionResult", {std::int32_t{opt}, std::int32_t{ei_SO2}}), air->CellValue(3, opt));
      ghg->SetScope(TScope::sc_Total);
      EXPECT_EQ(Number("EmissionResult", {std::int32_t{opt}, std::int32_t{-1}}), ghg->CellValue(1, opt));
      // Item 3 of the evaluator's air category is the same pollutant as column 3 of the air
      // window. The evaluator is held to the tolerance, the server's answers above to exact
      // equality.
      const TResultValues so2 = Evaluated(TVisArt::geAir, 3, opt);
      ExpectClose(so2.All, air->CellValue(3, opt), "SO2 evaluated");
      air->SetScope(TScope::sc_Local);
      ExpectClose(so2.SpecInterest, air->CellValue(3, opt), "SO2 evaluated, local");
    }

    // Costs.
    auto cost = TFormResult::CreateOne<TFormResultCost>();
    ExpectCells(
        *cost,
        [&](int col, int opt, TScope scope) {
          switch (col) {
            case 1: return SumInternalCosts(opt, scope, kView);
            case 2: return SumExternalCosts(opt, scope, kView);
            case 3: return TotalCosts(opt, scope, kView);
            // Handing back the cell itself makes the comparison with the model trivial for these
            // columns; what ExpectCells still tests on them is that the explanation gives the
            // cell's value.
            default: return cost->CellValue(col, opt);  // the option's own figures
          }
        },
        "costs");
    for (int opt = 1; opt <= options; ++opt)
      for (int item = 1; item <= 3; ++item) {
        // Cost items 1 to 3 have the same numbers as the window's first three columns, so `item`
        // serves for both.
        const TResultValues values = Evaluated(TVisArt::geKosten, item, opt);
        cost->SetScope(TScope::sc_Total);
        ExpectClose(values.All, cost->CellValue(item, opt), "cost item " + std::to_string(item));
        cost->SetScope(TScope::sc_Local);
        ExpectClose(values.SpecInterest, cost->CellValue(item, opt), "cost item, local " + std::to_string(item));
      }

    // Employment: the window, the model's figure and its explanation, the evaluator.
    auto employment = TFormResult::CreateOne<TFormResultEmployment>();
    // The window's column number is passed straight on as the model's kind of employment, so the
    // two numberings have to stay the same.
    ExpectCells(
        *employment,
        [](int col, int opt, TScope scope) { return OptionEmployment(opt, scope, kView, col); }, "employment");
    // ExpectCells compares only an explanation's final value; this checks that its parts also add
    // up to it, in every scope and for all five kinds.
    for (TScope scope : kScopes) {
      employment->SetScope(scope);
      for (int opt = 1; opt <= options; ++opt)
        for (int col = 1; col <= 5; ++col)
          EXPECT_TRUE(employment->ExplainCell(col, opt).AddsUp()) << "employment " << col << ", option " << opt;
    }
    for (int opt = 1; opt <= options; ++opt) {
      // Items: 1 direct, 2 investive, 3 operational (fixed and variable), 4 the sum.
      const auto cells = [&](TScope scope, std::initializer_list<int> cols) {
        employment->SetScope(scope);
        double sum = 0;
        for (int col : cols) sum += employment->CellValue(col, opt);
        return sum;
      };
      // Translates evaluator items into window columns: item 3 joins columns 3 and 4, so 0.2 fixed
      // and 0.3 variable must match an evaluated 0.5, and the sum moves from column 5 to item 4.
      const std::initializer_list<int> columns[] = {{1}, {2}, {3, 4}, {5}};
      for (int item = 1; item <= 4; ++item) {
        const TResultValues values = Evaluated(TVisArt::geEmployment, item, opt);
        const auto cols = columns[item - 1];
        ExpectClose(values.All, cells(TScope::sc_Total, cols), "employment item " + std::to_string(item));
        ExpectClose(values.SpecInterest, cells(TScope::sc_Local, cols),
                    "employment item, local " + std::to_string(item));
      }
    }

    // Land use: the window, the model, the evaluator, the server.
    auto area = TFormResult::CreateOne<TFormResultOther>();
    // The model's figure does not depend on the column, so every column the window has must show
    // the same area.
    ExpectCells(*area, [](int, int opt, TScope scope) { return OptionArea(opt, scope, kView); }, "area");
    for (int opt = 1; opt <= options; ++opt) {
      area->SetScope(TScope::sc_Total);
      const double total = area->CellValue(1, opt);
      EXPECT_TRUE(area->ExplainCell(1, opt).AddsUp());
      ExpectClose(Evaluated(TVisArt::geSonst, 1, opt).All, total, "area evaluated");
      ExpectClose(Number("GetScenarioResultArea", {std::int32_t{opt}}), total, "area served");
    }

    // Turnovers: every listed process in every option.
    TFormTurnover turnover;
    // Refresh fills the list of processes, so it has to succeed before the rows are counted.
    ASSERT_TRUE(turnover.Refresh());
    for (int row = 1; row <= static_cast<int>(turnover.Items().size()); ++row) {
      TProzess* process = turnover.RowProcess(row);
      ASSERT_NE(process, nullptr);
      for (int opt = 1; opt <= options; ++opt) {
        // Two columns precede the options, so option 1 stands in column 3. The factor of the
        // process's own product unit turns the turnover into the unit shown.
        EXPECT_EQ(turnover.CellValue(2 + opt, row), ShownTurnover(*process, opt, process->ErzeugnisEinheit().w()));
        // The explanation explains the turnover the cell shows.
        ExpectClose(ExplainTurnover(*process, scenario, opt).Shown * process->ErzeugnisEinheit().w(),
                    turnover.CellValue(2 + opt, row), process->GetName() + " option " + std::to_string(opt));
      }
    }
  }
}

TEST_F(ResultFigures, TheServerAnswersTheModelsFiguresOfASingleProcess) {
  Value("SetActScenario", {std::int32_t{0}});
  const int processes = ProjectProcesses()->Count();
  int computed = 0;
  // Stops after five processes that employ somebody, which keeps the test short; those passed over
  // do not count towards the five.
  for (std::int32_t i = 0; i < processes && computed < 5; ++i) {
    // Replaces the previous process's result. The server's answers and the model's StandardDemand
    // functions below both refer to this calculation, so no other may come between them.
    Value("CalcStandardDemand", {i});
    const TPlantEmployment employment = StandardDemandEmployment();
    if (employment.Sum() == 0) continue;
    ++computed;
    SCOPED_TRACE(ProjectProcesses()->Process(i)->GetName());
    for (std::int32_t kind : {empl_Direct, empl_Invest, empl_UseFix, empl_UseVariable, empl_Sum})
      EXPECT_EQ(Number("GetEmploymentFactor", {kind}), employment.Kind(kind));
    EXPECT_EQ(Number("GetArea"), StandardDemandArea());
    EXPECT_EQ(Number("GetStandardEmission", {std::int32_t{ei_CO2}}), StandardDemandEmission(eiCO2, nullptr));
    const TStandardResources resources = StandardDemandResources();
    for (std::int32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(Number("GetKEA", {k}), resources.KEA[static_cast<std::size_t>(k)]);
      EXPECT_EQ(Number("GetKSA", {k}), resources.KSA[static_cast<std::size_t>(k)]);
    }
  }
  // Without this the test would pass with nothing compared if every process were skipped.
  EXPECT_GT(computed, 0) << "no process of the bundled project employs anybody";
}

TEST_F(ResultFigures, TheDatabaseAndKastelExportsWriteTheSingleProcessFiguresTheServerShows) {
  Value("SetActScenario", {std::int32_t{0}});
  const test::TTempFolder folder;
  // The project database with each process's results for one unit of output.
  const std::filesystem::path database = folder.Path() / "project.sqlite";
  {
    // The block ends the connection's life before SqliteNumbers opens the file by itself, so the
    // later queries read a finished database.
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::OpenFile(database.string(), false);
    TExportSelection selection;
    selection.Results = true;
    const TExportResult result = ExportProjectToDatabase(CurrentProject(), *db, TQ6UpdateMode::umClear, selection,
                                                         nullptr);
    ASSERT_TRUE(result.Committed) << result.Failure;
  }
  // A Kastel database made by its schema script, then written with results.
  const std::filesystem::path kastelFile = folder.Path() / "kastel.sqlite";
  {
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::OpenFile(kastelFile.string(), false);
    std::ifstream in(std::filesystem::path(LIRVO_EXCHANGE_TEST_DATA_DIR) / "kastel_schema_sqlite.sql");
    std::stringstream script;
    script << in.rdbuf();
    std::string statement;
    // Cuts the script at semicolons and runs each piece from its first CREATE on, which drops
    // comments before it: "-- links CREATE TABLE a" is run as "CREATE TABLE a". Pieces without
    // CREATE, such as the blank rest at the end, are skipped. The script must therefore have no
    // semicolon inside a statement or comment.
    for (std::istringstream lines(script.str()); std::getline(lines, statement, ';');)
      if (const std::size_t create = statement.find("CREATE"); create != std::string::npos)
        db->Execute(statement.substr(create));
    TKastelOptions options;
    options.WithResults = true;
    // A fixed clock keeps the export from depending on the day the test runs.
    const TFixedClock clock{EncodeDate(2040, 1, 1)};
    const TExportResult result = ExportProjectToKastel(CurrentProject(), *db, options, clock, nullptr);
    ASSERT_TRUE(result.Committed) << result.Failure;
  }

  // The database's columns: the emission kinds, then KEA, KEV, KSA by kind and summed.
  const std::vector<int>& kinds = ResultEmissionIndexes();
  const std::vector<std::string>& cumulative = CumulativeFieldNames();
  std::string columns;
  // The order of names here is the order in which the loops below read the row, by position and
  // not by name; a change to one needs the same change to the other.
  for (const int ei : kinds) columns += "\"" + EmissionFieldName(ei) + "\", ";
  for (const std::string& name : cumulative) columns += "\"" + name + "\", ";
  // Takes off the comma and space after the last name, which SQL would not accept before FROM.
  columns.resize(columns.size() - 2);
  // The Kastel rows: the chain's emissions and the cumulative demands.
  static constexpr const char* const kKastelCumulative[] = {
      "{D52283FE-1482-11D4-B41C-0080C88D3B6A}", "{D52283FF-1482-11D4-B41C-0080C88D3B6A}",
      "{39513895-AB3F-4C8E-A12E-8723E329D7AF}", "{AA4FF649-FF2F-4C5C-8D70-23160AC4D8A1}",
      "{03B94D88-1CBF-4131-BE65-98A4CFBAB903}", "{4653A5EA-1245-4A68-9C78-EBC711DAF82E}"};

  const TProcessCollection& processes = *ProjectProcesses();
  int compared = 0, kastelRows = 0;
  for (std::int32_t i = 0; i < processes.Count(); ++i) {
    TProzess& process = *processes.Process(i);
    SCOPED_TRACE(process.GetName());
    // Must come before the resources are fetched and before any GetStandardEmission, GetKEA or
    // GetKSA: they answer for the process calculated last.
    Value("CalcStandardDemand", {i});
    const TStandardResources resources = StandardDemandResources();
    // The two files name a process differently: Kastel by this key, the project database by the
    // plain GUID string.
    const std::string self = KastelKey(process.GetGUID());

    const auto rows = SqliteNumbers(database, "SELECT " + columns + " FROM \"proc_sum_emissions\" WHERE \"IDGUID\" = " +
                                                  Quoted(process.GUIDString()));
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<std::optional<double>>& row = rows[0];
    // Runs on through the emission columns and then the cumulative ones without being reset, so
    // every column must be read exactly once.
    std::size_t column = 0;
    for (const int ei : kinds) {
      const double shown = Number("GetStandardEmission", {std::int32_t{ei}});
      // An unknown figure must be NULL in the file; a 0 written in its place would fail, because
      // an empty optional differs from one holding 0.
      EXPECT_EQ(row[column++], Written(shown)) << "database, emission " << ei;
      const auto kastel =
          SqliteNumbers(kastelFile, "SELECT \"Result\" FROM \"ProcessLinks\" WHERE \"iProduct\" = " +
                                    Quoted(KastelKey(EIToGUID(ei))) + " AND \"iProcessSource\" = " + Quoted(self));
      if (kastel.empty()) continue;  // no row of its own: a flue-gas treatment, fly ash, other dust
      // The process is the source of its emissions, so process and emission together must identify
      // a single link; a second row would make the result ambiguous.
      ASSERT_EQ(kastel.size(), 1u) << ei;
      EXPECT_EQ(kastel[0][0], Written(shown)) << "Kastel, emission " << ei;
      ++kastelRows;
    }
    // KEA and KSA as the server answers them, KEV as the model's figure; the sums add the kinds in order.
    const std::array<double, 3>* sums[] = {&resources.KEA, &resources.KEV, &resources.KSA};
    // s = 0 is KEA, 1 KEV and 2 KSA, each with three kinds and then their sum, which makes twelve
    // columns after the emissions. KEV has no server call here and is compared with the model
    // alone.
    for (int s = 0; s < 3; ++s) {
      double total = 0;
      for (std::int32_t k = 0; k < 3; ++k) {
        const double figure = (*sums[s])[static_cast<std::size_t>(k)];
        if (s != 1) {
          EXPECT_EQ(Number(s == 0 ? "GetKEA" : "GetKSA", {k}), figure);
        }
        // Added in the order of the kinds because the sum is compared exactly, and another order
        // could change the last bits. One unknown kind makes the total NaN, so the sum column must
        // then be empty too.
        total += figure;
        EXPECT_EQ(row[column++], Written(figure)) << cumulative[column - 1];
      }
      EXPECT_EQ(row[column++], Written(total)) << cumulative[column - 1];
    }
    // Kastel: KEV, then KEA, by kind.
    for (std::size_t k = 0; k < 6; ++k) {
      // For the cumulative demands the process is the destination of the link, not its source as
      // with the emissions above.
      const char* guid = kKastelCumulative[k];
      const auto kastel =
          SqliteNumbers(kastelFile, "SELECT \"Result\" FROM \"ProcessLinks\" WHERE \"iProduct\" = " + Quoted(guid) +
                                    " AND \"iProcessDestination\" = " + Quoted(self));
      if (kastel.empty()) continue;
      ASSERT_EQ(kastel.size(), 1u) << guid;
      // The first three GUIDs take KEV's kinds and the last three KEA's: k = 1 reads KEV[1], k = 4
      // reads KEA[1].
      const double figure = k < 3 ? resources.KEV[k] : resources.KEA[k - 3];
      EXPECT_EQ(kastel[0][0], Written(figure)) << "Kastel, cumulative " << guid;
      ++kastelRows;
    }
    ++compared;
  }
  EXPECT_EQ(compared, processes.Count());
  // Missing Kastel rows are passed over above, so this sets a floor: more than 20 rows per process
  // on average, or over 2000 for 100 processes. An export that left out most links would fail
  // here.
  EXPECT_GT(kastelRows, 40 * compared / 2) << "most processes have their Kastel result rows";
}

}  // namespace
}  // namespace lirvo::automation
