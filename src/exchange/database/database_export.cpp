/*
 * Writes the selected parts of a project into the tables of an open database, inside one
 * transaction that is committed as a whole or rolled back. ExportProjectToDatabase opens the
 * transaction and runs one exporter step per selected part. A step creates its table when missing,
 * reads which rows exist, decides per object whether to insert, replace or skip it, and writes
 * through prepared statements. The object steps also gather reference links, so the link step has
 * to run after the steps whose links it writes. Counts and problems collect in one shared result,
 * and cancelling travels as an exception from the step to the transaction.
 */
#include "exchange/database/database_export.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_link.h"
#include "core/lirvo_object.h"
#include "core/owners.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "exchange/database/database_rows.h"
#include "exchange/database/database_session.h"
#include "exchange/database/process_results.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "project/project.h"
#include "refdata/locations.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace lirvo {
namespace {

/// Two seconds as a part of a day.
constexpr double kNewerMargin = 2.0 / 86400.0;

/// Thrown when the user pressed Cancel: the export is rolled back.
struct TExportCancelled {};

/// Deletes the rows of one table whose IDGUID is a given GUID.
class TDeleteByGuid {
 public:
  // The statement is prepared once and bound to the member FGuid by reference, so each Delete only
  // changes the text and runs it again. An object of this class therefore has to stay where it was
  // built; the optionals below construct it in place with emplace.
  TDeleteByGuid(TProjectDatabase& db, const std::string& table) : FStatement(db.Impl().Sql) {
    FStatement.alloc();
    FStatement.prepare("DELETE FROM " + QuoteIdentifier(table) + " WHERE " + QuoteIdentifier("IDGUID") + " = :p1");
    FStatement.exchange(soci::use(FGuid));
    FStatement.define_and_bind();
  }
  void Delete(const TGUID& guid) {
    FGuid = GUIDToString(guid);
    // The argument true makes soci pass on the current value of FGuid and run the statement at
    // once.
    FStatement.execute(true);
  }

 private:
  // Declared before the statement that refers to it, so it is built first and destroyed last.
  std::string FGuid;
  soci::statement FStatement;
};

/// The reference links of one object, written after the collections.
struct TObjectReferences {
  TGUID Object;
  // In the order of the object's links; the position becomes the row number in the link table.
  std::vector<TGUID> References;
};

// Runs the single export steps against one project and one database. It owns neither, nor the
// progress or the result, so all of them must outlive it. The steps expect an open transaction and
// don't commit themselves.
class TExporter {
 public:
  TExporter(TProject& project, TProjectDatabase& db, TQ6UpdateMode mode, IProgress* progress, TExportResult& result)
      : FProject(project), FDb(db), FMode(mode), FProgress(progress), FResult(result) {}

  void Collection(TCollectionSlot slot);
  void Processes();
  void Locations();
  void ReferenceLinks();
  void Owners();
  void Results();

 private:
  /// IDGUID -> LASTCHANGE of the rows of `table` (none when the date is empty).
  std::unordered_map<std::string, std::optional<double>> ExistingRows(const TDbTable& table);
  /// Creates the table when missing and empties it in umClear mode.
  void Prepare(TDbTable& table);
  /// Whether the object with `existing` rows is written, and whether as a new row.
  std::optional<bool> Decide(const std::unordered_map<std::string, std::optional<double>>& existing,
                             const TLirvoSimpleObject& object) const;
  void Count(const std::string& table, long long rows = 1);
  // Handles pending window messages first, so that a press of Cancel can arrive before it is asked
  // for. TExportCancelled doesn't derive from std::exception, so handlers for ordinary errors let
  // it pass up to ExportProjectToDatabase.
  void CheckCancel() const {
    Q6().UI().ProcessMessages();
    if (FProgress && FProgress->Cancelled()) throw TExportCancelled{};
  }
  void Start(const std::string& message, int items) {
    if (!FProgress) return;
    FProgress->SetMessage(message, true);
    FProgress->SetMaxCounter(items);
  }
  void Item(int index) {
    if (FProgress) FProgress->SetItem(index);
  }
  bool Server() const { return FDb.Dialect() == TDbDialect::PostgreSQL; }
  void RememberReferences(const TLirvoObject& object);
  /// Lists the texts the rows of `what` had cut to fit their columns.
  void ReportCuts(const std::string& what);

  TProject& FProject;
  TProjectDatabase& FDb;
  TQ6UpdateMode FMode;
  IProgress* FProgress;
  TExportResult& FResult;
  // Filled by RememberReferences for written objects and read by ReferenceLinks; it is never
  // emptied in between, so it spans several collections.
  std::vector<TObjectReferences> FReferences;
};

// Adds to the table's entry or appends a new one, which keeps the tables in the order they were
// first counted. A count of 0 also makes an entry: a process without inputs still lists the input
// table with 0 rows.
void TExporter::Count(const std::string& table, long long rows) {
  for (auto& [name, count] : FResult.Written)
    if (name == table) {
      count += rows;
      return;
    }
  FResult.Written.emplace_back(table, rows);
}

// The table is created before it is cleared or queried, so callers can read existing rows right
// afterwards. The clearing belongs to the transaction, so a cancelled or failed export brings the
// old rows back.
void TExporter::Prepare(TDbTable& table) {
  FDb.EnsureTable(table);
  if (FMode == TQ6UpdateMode::umClear) FDb.ClearTable(table.Name);
}

// Needs a table with the columns IDGUID and LASTCHANGE, since both lookups are dereferenced
// unchecked. In umClear mode the map stays empty without a query, which makes Decide treat each
// object as new.
std::unordered_map<std::string, std::optional<double>> TExporter::ExistingRows(const TDbTable& table) {
  std::unordered_map<std::string, std::optional<double>> rows;
  if (FMode == TQ6UpdateMode::umClear) return rows;
  const TDbField& guid = table.Fields[*table.IndexOf("IDGUID")];
  const TDbField& change = table.Fields[*table.IndexOf("LASTCHANGE")];
  TTextQuery query(FDb,
                   "SELECT " + TextColumn(FDb.Dialect(), guid) + ", " + TextColumn(FDb.Dialect(), change) + " FROM " +
                       QuoteIdentifier(table.Name),
                   2);
  while (query.Next()) {
    const std::optional<std::string> date = query.Get(1);
    // A missing date and a text that is no date both end up as none. Where several rows share a
    // GUID, as for scenarios, the row read last supplies the date.
    rows[query.Text(0)] = date ? IsoToDate(*date) : std::nullopt;
  }
  return rows;
}

// Three answers: true inserts a new row, false replaces the existing one, none skips the object.
// An object without a row is written in every mode; one with a row is rewritten only in umNewer
// mode, and only when its change is clearly later than the row's.
std::optional<bool> TExporter::Decide(const std::unordered_map<std::string, std::optional<double>>& existing,
                                      const TLirvoSimpleObject& object) const {
  const auto found = existing.find(GUIDToString(object.GetGUID()));
  if (found == existing.end()) return true;
  if (FMode != TQ6UpdateMode::umNewer) return std::nullopt;
  // A row without a date is older than any change.
  if (found->second && !ChangedAfterRow(object.GetLastModified(), *found->second)) return std::nullopt;
  return false;
}

void TExporter::ReportCuts(const std::string& what) { ListCuts(FDb, what, FResult); }

// An object without references is remembered too, with an empty list, because ReferenceLinks must
// still delete the links of its earlier row. The GUID is taken from the link itself, so the
// referenced object isn't needed here.
void TExporter::RememberReferences(const TLirvoObject& object) {
  TObjectReferences links{object.GetGUID(), {}};
  for (int i = 0; i < object.CountReference(); ++i)
    if (const TReferenceLink* link = object.ReferenceLink(i)) links.References.push_back(link->StoredGUID());
  FReferences.push_back(std::move(links));
}

// Exports one collection object by object. A failing object is listed as a problem and the loop
// goes on, unlike in Processes, where an error ends the export.
void TExporter::Collection(TCollectionSlot slot) {
  TLirvoCollection* collection = FProject.Collection(slot);
  if (!collection) return;
  TDbTable table = CollectionTable(slot);
  Start(collection->Bezeichnung(), collection->Count());
  Prepare(table);
  // Read once before the loop; rows written by this export are not added to it.
  const auto existing = ExistingRows(table);
  const TDbColumns columns(table);
  TRowWriter insert(FDb, columns);
  std::optional<TRowWriter> update;
  std::optional<TDeleteByGuid> remove;
  TDbRow row(columns);
  std::vector<TDbRow> rows;
  // A scenario fills several rows, which an update by GUID can't replace one for one, so its old
  // rows are deleted and the new ones inserted.
  const bool manyRows = slot == TCollectionSlot::Scenarios;
  for (int i = 0; i < collection->Count(); ++i) {
    Item(i + 1);
    TLirvoObject* object = collection->Object(i);
    if (!object) continue;
    const std::optional<bool> asNew = Decide(existing, *object);
    if (!asNew) continue;
    // On a server a failed statement spoils the transaction: one object's
    // failure is undone to its savepoint, and the export goes on.
    if (Server()) FDb.Execute("SAVEPOINT lirvo_object");
    try {
      if (manyRows) {
        // An object of several rows replaces all of them.
        rows.clear();
        WriteScenarioRows(columns, *object, rows);
        // BINDATA is set here on the last row alone, so the object's blob isn't repeated per row.
        // This needs WriteScenarioRows to have added at least one row.
        rows.back().Set("BINDATA", ObjectBlob(*object));
        if (!*asNew) {
          // The delete statement, like the update below, is prepared only when the first existing
          // object needs it.
          if (!remove) remove.emplace(FDb, table.Name);
          remove->Delete(object->GetGUID());
        }
        for (const TDbRow& each : rows) insert.Write(each);
      } else {
        // The row is reused for all objects; without clearing, a column this object doesn't set
        // would keep the previous object's value.
        row.Clear();
        WriteObjectRow(row, *object);
        row.Set("BINDATA", ObjectBlob(*object));
        if (*asNew) {
          insert.Write(row);
        } else {
          if (!update) update.emplace(FDb, columns, TRowWriter::TKind::UpdateByGuid);
          update->Write(row);
        }
      }
      // Released before counting, so that only rows which stay in the transaction are counted and
      // only written objects have their links remembered.
      if (Server()) FDb.Execute("RELEASE SAVEPOINT lirvo_object");
      Count(table.Name, manyRows ? static_cast<long long>(rows.size()) : 1);
      RememberReferences(*object);
    } catch (const std::exception& e) {
      // On PostgreSQL this makes the transaction usable again and keeps the objects written before
      // this one.
      if (Server()) FDb.Execute("ROLLBACK TO SAVEPOINT lirvo_object");
      FResult.Problems.push_back("Problems exporting " + object->GetName() + "\r\n" + e.what());
    }
    // Also called after a failure: the notes stay in the database object until taken, and would
    // otherwise be listed under the next object's name.
    ReportCuts(object->GetName());
    CheckCancel();
  }
}

// Writes a process into up to four tables: its main row, a direct emission row for a real process,
// and its input and output rows. Decide looks at the main row alone; a skipped process leaves its
// rows in the other tables untouched.
void TExporter::Processes() {
  TLirvoCollection* processes = FProject.Collection(TCollectionSlot::Processes);
  if (!processes) return;
  TDbTable main = CollectionTable(TCollectionSlot::Processes);
  TDbTable direct = DirectEmissionsTable();
  TDbTable inputs = ProcessInputsTable();
  TDbTable outputs = ProcessOutputsTable();
  Start(processes->Bezeichnung(), processes->Count());
  for (TDbTable* table : {&main, &direct, &inputs, &outputs}) Prepare(*table);
  const auto existing = ExistingRows(main);
  // Kept apart from the main rows because a process can have a main row and no direct emission
  // row. It then gets an update in one table and an insert in the other.
  const auto existingDirect = ExistingRows(direct);
  const TDbColumns mainColumns(main), directColumns(direct), inputColumns(inputs), outputColumns(outputs);
  TRowWriter insertMain(FDb, mainColumns), insertDirect(FDb, directColumns);
  TRowWriter insertInput(FDb, inputColumns), insertOutput(FDb, outputColumns);
  std::optional<TRowWriter> updateMain, updateDirect;
  std::optional<TDeleteByGuid> deleteInputs, deleteOutputs;
  TDbRow row(mainColumns), directRow(directColumns);
  std::vector<TDbRow> linkRows;
  for (int i = 0; i < processes->Count(); ++i) {
    Item(i + 1);
    auto* process = dynamic_cast<TProzess*>(processes->Object(i));
    if (!process) continue;
    const std::optional<bool> asNew = Decide(existing, *process);
    if (!asNew) continue;
    // An error here ends the whole export (and rolls it back).
    row.Clear();
    WriteObjectRow(row, *process);
    row.Set("BINDATA", ObjectBlob(*process));
    if (*asNew) {
      insertMain.Write(row);
    } else {
      if (!updateMain) updateMain.emplace(FDb, mainColumns, TRowWriter::TKind::UpdateByGuid);
      updateMain->Write(row);
      // A rewritten process replaces its input and output rows.
      if (!deleteInputs) {
        // Both statements are always created together, so the test of the first covers the second.
        deleteInputs.emplace(FDb, inputs.Name);
        deleteOutputs.emplace(FDb, outputs.Name);
      }
      // Must come before the inserts further down, which would otherwise add the new links beside
      // the old ones or be deleted themselves.
      deleteInputs->Delete(process->GetGUID());
      deleteOutputs->Delete(process->GetGUID());
    }
    Count(main.Name);
    // Other kinds of process get no row in the direct emissions table.
    if (dynamic_cast<TRealProzess*>(process)) {
      directRow.Clear();
      WriteDirectEmissionRow(directRow, *process);
      if (existingDirect.count(GUIDToString(process->GetGUID()))) {
        if (!updateDirect) updateDirect.emplace(FDb, directColumns, TRowWriter::TKind::UpdateByGuid);
        updateDirect->Write(directRow);
      } else {
        insertDirect.Write(directRow);
      }
      Count(direct.Name);
    }
    // The same list serves inputs and then outputs, so it is emptied before each use.
    linkRows.clear();
    WriteInputRows(inputColumns, *process, linkRows);
    for (const TDbRow& input : linkRows) insertInput.Write(input);
    Count(inputs.Name, static_cast<long long>(linkRows.size()));
    linkRows.clear();
    WriteOutputRows(outputColumns, *process, linkRows);
    for (const TDbRow& output : linkRows) insertOutput.Write(output);
    Count(outputs.Name, static_cast<long long>(linkRows.size()));
    RememberReferences(*process);
    ReportCuts(process->GetName());
    CheckCancel();
  }
}

// Replaces the whole location table, whatever the mode, and compares no dates.
void TExporter::Locations() {
  if (!FProject.LocationTree()) return;
  const TQ6Location& root = *FProject.LocationTree();
  TDbTable table = LocationsTable();
  // With 0 items there is no step count to show; this part reports no single items.
  Start(root.Bezeichnung(), 0);
  FDb.EnsureTable(table);
  // The tree is one whole: its rows are replaced in every mode, so that a
  // later load never meets a sublocation twice.
  FDb.ClearTable(table.Name);
  const TDbColumns columns(table);
  TRowWriter insert(FDb, columns);
  TDbRow row(columns);
  root.ForEachBelow([&](const TQ6HierachicObject& node) {
    const auto* location = dynamic_cast<const TQ6Location*>(&node);
    // Regions get no row. The return ends only the visit of this node, not the walk.
    if (!location || location->KindLocation() == TKindLocation::lRegion) return;
    row.Clear();
    WriteLocationRow(row, *location);
    insert.Write(row);
    Count(table.Name);
    ReportCuts(location->GetName());
  });
  // Cancel is asked for once, after the walk, so a press during it takes effect only here.
  CheckCancel();
}

// Writes the links gathered so far, one row per link. Objects skipped by Decide were never
// remembered, so their links in the table stay as they are.
void TExporter::ReferenceLinks() {
  TDbTable table = ReferenceLinksTable();
  FDb.EnsureTable(table);
  if (FMode == TQ6UpdateMode::umClear) FDb.ClearTable(table.Name);
  const TDbColumns columns(table);
  TRowWriter insert(FDb, columns);
  std::optional<soci::statement> remove;
  std::string guid;
  // A cleared table has no earlier links, so the delete statement is needed only in the other
  // modes. It is bound to `guid` by reference, which is set anew before each run.
  if (FMode != TQ6UpdateMode::umClear) {
    remove.emplace(FDb.Impl().Sql);
    remove->alloc();
    remove->prepare("DELETE FROM " + QuoteIdentifier(table.Name) + " WHERE " + QuoteIdentifier("idObject") + " = :p1");
    remove->exchange(soci::use(guid));
    remove->define_and_bind();
  }
  TDbRow row(columns);
  for (const TObjectReferences& links : FReferences) {
    // A written object's links replace the ones of its earlier row.
    if (remove) {
      guid = GUIDToString(links.Object);
      remove->execute(true);
    }
    // Empty references are left out, but the numbering still counts them: the links A, empty, B
    // give the rows 1 and 3.
    for (std::size_t i = 0; i < links.References.size(); ++i) {
      if (links.References[i].IsNull()) continue;
      row.Clear();
      row.Set("idObject", links.Object);
      row.Set("iReference", links.References[i]);
      row.Set("row", static_cast<std::int64_t>(i + 1));
      insert.Write(row);
      Count(table.Name);
    }
  }
  CheckCancel();
}

// Takes the owners from the program's owner list rather than from the project. Existing entries
// aren't compared by date or rewritten.
void TExporter::Owners() {
  const TQ6Ownerlist* owners = OwnerList();
  if (!owners) return;
  TDbTable table = UsersTable();
  Start(Tr("Nutzer"), owners->Count());
  Prepare(table);
  // The GUIDs already in the table, read from its first field, which must be the GUID column. Each
  // owner handled is added too, so a GUID occurring twice in the list is written once.
  std::unordered_set<std::string> present;
  if (FMode != TQ6UpdateMode::umClear) {
    TTextQuery query(FDb, "SELECT " + TextColumn(FDb.Dialect(), table.Fields[0]) + " FROM " +
                              QuoteIdentifier(table.Name), 1);
    while (query.Next()) present.insert(query.Text(0));
  }
  const TDbColumns columns(table);
  TRowWriter insert(FDb, columns);
  TDbRow row(columns);
  for (int i = 0; i < owners->Count(); ++i) {
    Item(i + 1);
    const TQ6Owner& owner = owners->Owner(i);
    // Owners are kept once: an entry already listed stays as it is.
    if (!present.insert(GUIDToString(owner.GetGUID())).second) continue;
    row.Clear();
    WriteOwnerRow(row, owner);
    insert.Write(row);
    Count(table.Name);
    ReportCuts(owner.GetName());
  }
  CheckCancel();
}

// Computes each process for one unit and writes one result row for it. Unlike the objects, results
// have no date check: a row from an earlier export is replaced in every mode.
void TExporter::Results() {
  TProcessCollection* processes = FProject.Processes();
  if (!processes) return;
  TDbTable table = ProcessResultsTable();
  Start(Tr("Ergebnisse"), processes->Count());
  Prepare(table);
  std::unordered_set<std::string> present;
  if (FMode != TQ6UpdateMode::umClear) {
    TTextQuery query(FDb, "SELECT " + TextColumn(FDb.Dialect(), table.Fields[0]) + " FROM " +
                              QuoteIdentifier(table.Name), 1);
    while (query.Next()) present.insert(query.Text(0));
  }
  const TDbColumns columns(table);
  TRowWriter insert(FDb, columns);
  // A process's results replace those of an earlier export: one row per process.
  TDeleteByGuid remove(FDb, table.Name);
  TDbRow row(columns);
  for (int i = 0; i < processes->Count(); ++i) {
    Item(i + 1);
    TProzess* process = processes->Process(i);
    if (!process) continue;
    const TUnitResults computed = ComputeForOneUnit(*process);
    // Only a GUID found in the table needs the delete; after umClear the set is empty and none is
    // run.
    if (present.count(GUIDToString(process->GetGUID()))) remove.Delete(process->GetGUID());
    row.Clear();
    WriteResultRow(row, *process, computed.Computed);
    insert.Write(row);
    Count(table.Name);
    ReportCuts(process->GetName());
    // Without a calculation the row names the process and holds no numbers;
    // the reason is listed, once, since the same fault stops every process.
    if (!computed.Computed) {
      FResult.Problems.push_back("Problems exporting " + process->GetName() + "\r\n" + computed.Fault);
      // The remaining processes get rows without numbers and without another attempt to calculate.
      // If the fourth of ten fails, the first three keep their numbers, rows four to ten have
      // none, and a single problem is listed. Replacing the remaining rows keeps older numbers
      // from standing beside this export's.
      for (int rest = i + 1; rest < processes->Count(); ++rest)
        if (TProzess* other = processes->Process(rest)) {
          if (present.count(GUIDToString(other->GetGUID()))) remove.Delete(other->GetGUID());
          row.Clear();
          WriteResultRow(row, *other, false);
          insert.Write(row);
          Count(table.Name);
        }
      break;
    }
    CheckCancel();
  }
  // Also reached after the break above, which skips the check inside the loop.
  CheckCancel();
}

/// Rolls the transaction back unless it was committed.
class TTransaction {
 public:
  // If Begin throws, the object was never completed and its destructor doesn't run, so no rollback
  // is tried without a transaction.
  explicit TTransaction(TProjectDatabase& db) : FDb(db) { FDb.Begin(); }
  // Errors are swallowed because the destructor may run while another exception is under way, and
  // one leaving it would end the program.
  ~TTransaction() {
    if (FOpen) {
      try {
        FDb.Rollback();
      } catch (const std::exception&) {
        // The connection is gone: the server rolls back by itself.
      }
    }
  }
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;
  void Commit() {
    FDb.Commit();
    // Set only after the commit succeeded; when it throws, the transaction still counts as open
    // and the destructor rolls it back.
    FOpen = false;
  }
  void Rollback() {
    if (!FOpen) return;
    // Cleared before the rollback, so that the destructor doesn't try a failed one again. The
    // error itself goes to the caller.
    FOpen = false;
    FDb.Rollback();
  }

 private:
  TProjectDatabase& FDb;
  bool FOpen = true;
};

}  // namespace

// Gives 0 for a table that wasn't counted, and for any table after an export that wasn't
// committed, since the counts are dropped then.
long long TExportResult::WrittenTo(const std::string& table) const {
  for (const auto& [name, count] : Written)
    if (name == table) return count;
  return 0;
}

// Both values are dates in days. The margin keeps small differences from storing a date as text
// from counting as a change: against a row of 12:00:00, an object changed at 12:00:01 isn't newer,
// one changed at 12:00:03 is.
bool ChangedAfterRow(double objectChange, double rowChange) { return objectChange > rowChange + kNewerMargin; }

// Taking the notes also empties them in the database, so this belongs right after the rows of
// `what` were written. A cut is listed as a problem although the row itself was written.
void ListCuts(TProjectDatabase& db, const std::string& what, TExportResult& result) {
  for (const std::string& note : db.TakeNotes()) result.Problems.push_back("Problems exporting " + what + "\r\n" + note);
}

// Returns the outcome in the result instead of throwing for a standard exception during the
// export: exactly one of Committed, Cancelled or a failure with its text describes how it ended.
TExportResult ExportProjectToDatabase(TProject& project, TProjectDatabase& db, TQ6UpdateMode mode,
                                      const TExportSelection& selection, IProgress* progress) {
  TExportResult result;
  TExporter exporter(project, db, mode, progress, result);
  try {
    // Lives inside the outer try, so on an error its destructor has rolled back before the handler
    // below runs. A failing Begin is caught there as well.
    TTransaction transaction(db);
    try {
      if (selection.Categories) exporter.Collection(TCollectionSlot::Categories);
      if (selection.Locations) exporter.Locations();
      if (selection.Externalities) exporter.Collection(TCollectionSlot::Externalities);
      if (selection.CostFactors) exporter.Collection(TCollectionSlot::CostFactors);
      if (selection.GHGFactors) exporter.Collection(TCollectionSlot::GHGFactors);
      if (selection.Scenarios) exporter.Collection(TCollectionSlot::Scenarios);
      if (selection.Processes) exporter.Processes();
      if (selection.Products) exporter.Collection(TCollectionSlot::Products);
      if (selection.Standards) exporter.Collection(TCollectionSlot::Standards);
      // The links are written only together with the references collection, and after the steps
      // above have gathered them.
      if (selection.References) {
        exporter.Collection(TCollectionSlot::References);
        exporter.ReferenceLinks();
      }
      if (selection.Sources) exporter.Collection(TCollectionSlot::Sources);
      if (selection.Owners) exporter.Owners();
      if (selection.Results) exporter.Results();
      transaction.Commit();
      // Reached only when the commit didn't throw.
      result.Committed = true;
    } catch (const TExportCancelled&) {
      // If the rollback itself throws, Cancelled stays false and the outer handler reports the
      // export as failed.
      transaction.Rollback();
      result.Cancelled = true;
    }
  } catch (const std::exception& e) {
    result.Failure = e.what();
  }
  // Problems of single objects are shown in one message, whether or not the export was committed.
  if (!result.Problems.empty()) {
    std::string text;
    for (const std::string& problem : result.Problems) text += problem + "\r\n";
    Q6().UI().ShowMessage(text, TMsgKind::Error);
  }
  if (result.Cancelled)
    Q6().UI().ShowMessage(Tr("Export abgebrochen: die Datenbank blieb unverändert."), TMsgKind::Warning);
  else if (!result.Committed)
    Q6().UI().ShowMessage(Tr("Export fehlgeschlagen: die Datenbank blieb unverändert.") + "\r\n" + result.Failure,
                          TMsgKind::Error);
  // The rows counted along the way were rolled back, so their counts no longer hold.
  if (!result.Committed) result.Written.clear();
  return result;
}

}  // namespace lirvo
