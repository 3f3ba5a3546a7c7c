// The project database on a generated project of 20 000 processes: the
// export (mode clear) into a new SQLite file and, when the test server's
// address is given (LIRVO_TEST_PG* as tools/run_tests.sh sets them), into a
// PostgreSQL database, and the load back, beside a bare prepared-statement
// insert of the same rows in one transaction. Times per 1 000 objects.
// The export with results computes every process alone for one unit of its
// output (a walk over the whole project per process), so it runs on a
// project of 1 000 processes beside the bare insert of the same rows,
// results rows included.
#include "core/context.h"
#include "core/sources.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "exchange/database/database_export.h"
#include "exchange/database/database_load.h"
#include "exchange/database/database_rows.h"
#include "exchange/database/process_results.h"
#include "processes/energy_conversion.h"
#include "processes/process.h"
#include "project/project.h"
#include "project/project_io.h"
#include "refdata/energy_carriers.h"
#include "refdata/locations.h"
#include "refdata/name_library.h"
#include "refdata/references.h"
#include "large_project.h"
#include "project_test_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;

constexpr int kProcesses = 20000;
constexpr int kResultProcesses = 1000;

using bench::TLargeProject;

std::unique_ptr<TLargeProject>& LargeHolder() {
  static std::unique_ptr<TLargeProject> project;
  return project;
}

/// The project of `processes` processes, made current; the one made before
/// (of another size) goes first, so that one context is open at a time.
TLargeProject& Large(int processes = kProcesses) {
  std::unique_ptr<TLargeProject>& project = LargeHolder();
  if (!project || project->Processes() != processes) {
    project.reset();
    project = std::make_unique<TLargeProject>(processes);
  }
  return *project;
}

/// The project made last, whatever its size.
TLargeProject& CurrentLarge() { return LargeHolder() ? *LargeHolder() : Large(); }

/// A new empty database of the kind: an SQLite file, or a fresh database on
/// the test server; none when the server is not given.
std::optional<TSelConnection> NewDatabase(bool server, const std::string& name) {
  TSelConnection choice;
  if (!server) {
    choice.KindConnection = TKindConnection::ckAccess;
    choice.FileName = (CurrentLarge().Dir() / (name + ".sqlite")).string();
    fs::remove(choice.FileName);
    return choice;
  }
  const char* port = std::getenv("LIRVO_TEST_PGPORT");
  if (!port || !*port) return std::nullopt;
  choice.KindConnection = TKindConnection::ckSQLServer;
  choice.ServerName = std::getenv("LIRVO_TEST_PGHOST") ? std::getenv("LIRVO_TEST_PGHOST") : "127.0.0.1";
  choice.Port = std::atoi(port);
  choice.UserName = std::getenv("LIRVO_TEST_PGUSER") ? std::getenv("LIRVO_TEST_PGUSER") : "postgres";
  choice.PassWord = std::getenv("LIRVO_TEST_PGPASSWORD") ? std::getenv("LIRVO_TEST_PGPASSWORD") : "";
  choice.UsePassWord = true;
  choice.DBName = "postgres";
  std::unique_ptr<TProjectDatabase> admin = TProjectDatabase::Open(choice, true);
  admin->Execute("DROP DATABASE IF EXISTS \"" + name + "\"");
  admin->Execute("CREATE DATABASE \"" + name + "\"");
  choice.DBName = name;
  return choice;
}

/// The rows of the large tables (processes with their direct emissions and
/// outputs, products, and with `results` each process's results row) as the
/// export writes them, computed once, outside the timing.
struct TPreparedRows {
  TDbColumns Processes{CollectionTable(TCollectionSlot::Processes)};
  TDbColumns Direct{DirectEmissionsTable()};
  TDbColumns Outputs{ProcessOutputsTable()};
  TDbColumns Products{CollectionTable(TCollectionSlot::Products)};
  TDbColumns Results{ProcessResultsTable()};
  std::vector<TDbRow> ProcessRows, DirectRows, OutputRows, ProductRows, ResultRows;
  explicit TPreparedRows(bool results) {
    auto fill = [](const TDbColumns& columns, TLirvoCollection& collection, std::vector<TDbRow>& rows) {
      for (int i = 0; i < collection.Count(); ++i) {
        TDbRow row(columns);
        WriteObjectRow(row, *collection.Object(i));
        row.Set("BINDATA", ObjectBlob(*collection.Object(i)));
        rows.push_back(std::move(row));
      }
    };
    TLirvoCollection& processes = *CurrentProject().Collection(TCollectionSlot::Processes);
    fill(Processes, processes, ProcessRows);
    fill(Products, *CurrentProject().Collection(TCollectionSlot::Products), ProductRows);
    for (int i = 0; i < processes.Count(); ++i) {
      auto& process = dynamic_cast<TProzess&>(*processes.Object(i));
      TDbRow direct(Direct);
      WriteDirectEmissionRow(direct, process);
      DirectRows.push_back(std::move(direct));
      WriteOutputRows(Outputs, process, OutputRows);
      if (!results) continue;
      TDbRow row(Results);
      WriteResultRow(row, process, ComputeForOneUnit(process).Computed);
      ResultRows.push_back(std::move(row));
    }
  }
  /// The tables the rows go to, made in `db` when missing.
  void EnsureTables(TProjectDatabase& db) const {
    for (TDbTable table : {CollectionTable(TCollectionSlot::Processes), DirectEmissionsTable(), ProcessOutputsTable(),
                           CollectionTable(TCollectionSlot::Products)})
      db.EnsureTable(table);
    if (ResultRows.empty()) return;
    TDbTable results = ProcessResultsTable();
    db.EnsureTable(results);
  }
  /// Inserts every row, one prepared statement per table, in one transaction.
  void InsertAll(TProjectDatabase& db) const {
    db.Begin();
    Insert(db, Processes, ProcessRows);
    Insert(db, Direct, DirectRows);
    Insert(db, Outputs, OutputRows);
    Insert(db, Products, ProductRows);
    if (!ResultRows.empty()) Insert(db, Results, ResultRows);
    db.Commit();
  }
  /// Inserts `rows` into their table through one prepared statement.
  static void Insert(TProjectDatabase& db, const TDbColumns& columns, const std::vector<TDbRow>& rows) {
    TRowWriter insert(db, columns);
    for (const TDbRow& row : rows) insert.Write(row);
  }
};

double PerThousand(double milliseconds, int objects) { return milliseconds * 1000.0 / objects; }

void RunExport(benchmark::State& state, bool server, bool results) {
  TLargeProject& project = Large(results ? kResultProcesses : kProcesses);
  TExportSelection selection;
  selection.Results = results;
  double fastest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::optional<TSelConnection> choice = NewDatabase(server, "lirvo_bench_export");
    if (!choice) {
      state.SkipWithError("no PostgreSQL server given (LIRVO_TEST_PGPORT)");
      return;
    }
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(*choice, false);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const TExportResult result =
        ExportProjectToDatabase(CurrentProject(), *db, TQ6UpdateMode::umClear, selection, nullptr);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (!result.Committed) state.SkipWithError(result.Failure.c_str());
    if (results && result.WrittenTo("proc_sum_emissions") != project.Processes())
      state.SkipWithError("not every process got its results row");
    if (fastest == 0 || took.count() < fastest) fastest = took.count();
  }
  state.counters["ms_per_1000"] = PerThousand(fastest, project.Objects());
}

void BM_Export(benchmark::State& state, bool server) { RunExport(state, server, false); }
void BM_ExportResults(benchmark::State& state, bool server) { RunExport(state, server, true); }

/// The same rows of the large tables, inserted through one prepared
/// statement per table in one transaction: the floor under the export.
void RunBareInsert(benchmark::State& state, bool server, bool results) {
  TLargeProject& project = Large(results ? kResultProcesses : kProcesses);
  static std::unique_ptr<TPreparedRows> rows;
  static bool rowsWithResults = false;
  if (!rows || rowsWithResults != results) {
    rows.reset();
    rows = std::make_unique<TPreparedRows>(results);
    rowsWithResults = results;
  }
  double fastest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::optional<TSelConnection> choice = NewDatabase(server, "lirvo_bench_bare");
    if (!choice) {
      state.SkipWithError("no PostgreSQL server given (LIRVO_TEST_PGPORT)");
      return;
    }
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(*choice, false);
    rows->EnsureTables(*db);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    rows->InsertAll(*db);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (fastest == 0 || took.count() < fastest) fastest = took.count();
  }
  state.counters["ms_per_1000"] = PerThousand(fastest, project.Objects());
}

void BM_BareInsert(benchmark::State& state, bool server) { RunBareInsert(state, server, false); }
void BM_BareInsertResults(benchmark::State& state, bool server) { RunBareInsert(state, server, true); }

void BM_Load(benchmark::State& state, bool server) {
  TLargeProject& project = Large();
  const std::optional<TSelConnection> choice = NewDatabase(server, "lirvo_bench_load");
  if (!choice) {
    state.SkipWithError("no PostgreSQL server given (LIRVO_TEST_PGPORT)");
    return;
  }
  {
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(*choice, false);
    ExportProjectToDatabase(CurrentProject(), *db, TQ6UpdateMode::umClear, TExportSelection{}, nullptr);
  }
  // Loading replaces the current project: the large one comes back after.
  std::unique_ptr<TProject> kept = SetCurrentProject(std::make_unique<TProject>());
  double fastest = 0;
  for (auto _ : state) {
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(*choice, true);
    const auto start = std::chrono::steady_clock::now();
    std::string failure;
    if (!LoadProjectFromDatabase(*db, {}, true, &failure)) state.SkipWithError(failure.c_str());
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (fastest == 0 || took.count() < fastest) fastest = took.count();
  }
  state.counters["processes"] = static_cast<double>(CurrentProject().Processes()->Count());
  state.counters["ms_per_1000"] = PerThousand(fastest, project.Objects());
  (void)SetCurrentProject(std::move(kept));
}

BENCHMARK_CAPTURE(BM_Export, sqlite, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BareInsert, sqlite, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Load, sqlite, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Export, postgresql, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BareInsert, postgresql, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Load, postgresql, true)->Unit(benchmark::kMillisecond)->Iterations(3);
// Last: these make the project of kResultProcesses current.
BENCHMARK_CAPTURE(BM_ExportResults, sqlite, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BareInsertResults, sqlite, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ExportResults, postgresql, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BareInsertResults, postgresql, true)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace lirvo

BENCHMARK_MAIN();
