/*
 * Rebuilds a whole project from database tables and, separately, gives the objects of the current
 * project the GUIDs of their namesakes in a database. A load checks the table names first, then
 * makes a fresh project current and fills it collection by collection through one loader, with the
 * location tree built before the processes are read. Objects come from the binary record in their
 * row, while sublocations are re-encoded from plain columns into a record and read back by the
 * ordinary location reader. Errors travel as exceptions carrying the table and object, and a
 * rollback guard puts the previous project and calculation state back unless the load reaches its
 * commit.
 */
#include "exchange/database/database_load.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_link.h"
#include "core/lirvo_object.h"
#include "core/owning_cast.h"
#include "core/restore_on_exit.h"
#include "core/settings.h"
#include "core/sources.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "exchange/database/database_connection.h"
#include "exchange/database/database_session.h"
#include "project/project.h"
#include "project/project_io.h"
#include "project/scenario_collection.h"
#include "refdata/factor_sets.h"
#include "refdata/location_links.h"
#include "refdata/locations.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <unordered_map>
#include <utility>

namespace lirvo {
namespace {

/// A blob of this size or less holds no object.
constexpr std::size_t kEmptyBlob = 32;

// The order decides which table is named when several are missing, because the check stops at the
// first one. "standards" is not listed, since a database without it still loads.
const std::vector<std::string>& RequiredTables() {
  static const std::vector<std::string> tables{"reference",        "products",    "processes",
                                               "locations",        "externalities", "economic_factors",
                                               "ghg_factors",      "scenarios",   "categories"};
  return tables;
}

/// The object of one row's record; EQ6Error naming `where` for a record that
/// is no model object, ends early or has bytes left over.
std::unique_ptr<TLirvoObject> ReadRowObject(const std::string& blob, const std::string& where) {
  // Wants the blob to be used up exactly. The early-end test comes after the read and before the
  // leftover test, so a short record gets its own message. If an object takes 100 bytes of a
  // 120-byte blob, the error says "20 bytes after the record".
  TQ6BinaryReader reader(blob, where);
  std::unique_ptr<TLirvoRootObject> read;
  try {
    read = ReadObject(reader);
  } catch (const std::exception& e) {
    throw EQ6Error(where + ": " + e.what());
  }
  if (reader.ReadPastEnd()) throw EQ6Error(where + ": the record ends early");
  if (reader.Remaining() != 0)
    throw EQ6Error(where + ": " + std::to_string(reader.Remaining()) + " bytes after the record");
  // Yields null when nothing was read or when the object is of a class outside TLirvoObject; both
  // end as the error below.
  std::unique_ptr<TLirvoObject> object = OwningCastOrNull<TLirvoObject>(std::move(read));
  if (!object) throw EQ6Error(where + ": no model object");
  return object;
}

// Fills one project from one database. It owns neither, so both must outlive it, and the progress
// pointer may be null, which is why each use tests it.
class TLoader {
 public:
  TLoader(TProjectDatabase& db, TProject& project, IProgress* progress)
      : FDb(db), FProject(project), FProgress(progress) {}

  void Collection(TCollectionSlot slot);
  void Locations();

 private:
  void Settle(TCollectionSlot slot, TLirvoCollection& collection);

  TProjectDatabase& FDb;
  TProject& FProject;
  IProgress* FProgress;
};

// Fills a new collection that stays local until it is complete. An exception on the way destroys
// it and leaves the project's slot untouched.
void TLoader::Collection(TCollectionSlot slot) {
  TDbTable table = CollectionTable(slot);
  std::unique_ptr<TLirvoCollection> collection =
      OwningCastOrNull<TLirvoCollection>(CollectionClasses().Create(CollectionTagOfSlot(slot)));
  if (!collection) throw EQ6InternalError("LoadProjectFromDatabase: no collection class for " + table.Name);
  if (FProgress) {
    FProgress->SetMessage(collection->Bezeichnung(), true);
    FProgress->ResetPosition();
  }
  const TDbDialect dialect = FDb.Dialect();
  // Dereferences the result of IndexOf unchecked, so the names passed in must be columns of the
  // slot's table definition.
  auto field = [&table](const char* name) -> const TDbField& { return table.Fields[*table.IndexOf(name)]; };
  // The select order fixes the positions used below: 0 is the GUID, 1 the name, 2 the record.
  // Sorting by insertion order keeps the objects in the sequence in which they were written.
  TTextQuery query(FDb,
                   "SELECT " + TextColumn(dialect, field("IDGUID")) + ", " + TextColumn(dialect, field("NAME")) +
                       ", " + TextColumn(dialect, field("BINDATA")) + " FROM " + QuoteIdentifier(table.Name) +
                       " ORDER BY " + InsertionOrder(dialect),
                   3);
  while (query.Next()) {
    const std::optional<std::string> data = query.Get(2);
    // A NULL record is passed over before decoding, as an empty one is after it.
    if (!data) continue;
    const std::string where = "table " + table.Name + ", object " + query.Text(0) + " '" + query.Text(1) + "'";
    std::string blob;
    try {
      blob = BlobFromQuery(dialect, *data);
    } catch (const std::exception& e) {
      throw EQ6Error(where + ": " + e.what());
    }
    // Rows that carry no record (further demand rows of a scenario) are passed over.
    if (blob.size() <= kEmptyBlob) continue;
    std::unique_ptr<TLirvoObject> object = ReadRowObject(blob, where);
    // An object that names no collection of its own is accepted. One that names a collection with
    // another RegID ends the load, so a row in the wrong table cannot slip into this collection.
    if (object->OwnCollection() && object->OwnCollection()->RegID() != collection->RegID())
      throw EQ6Error(where + ": an object of class " + std::string(object->ClassName()) + " does not belong here");
    // Asked before the add, while the local pointer still owns the object, so an exception here
    // frees it.
    collection->CheckRoomForAnother();
    collection->AddObject(std::move(object));
    if (FProgress) FProgress->IncCounter();
    Q6().UI().ProcessMessages();
  }
  // Has to come before the hand-over, because the pointer is moved into the project on the next
  // line.
  Settle(slot, *collection);
  (void)FProject.SetCollection(slot, std::move(collection));
}

// Scenarios and standards are checked only when there is at least one object, while the factor
// sets and references are checked even when empty. The cast to TFactorCollection is by reference,
// so a collection of another class in one of those slots raises std::bad_cast instead of being
// skipped.
void TLoader::Settle(TCollectionSlot slot, TLirvoCollection& collection) {
  // What a collection's own loader does after reading its part file, so
  // that both ways give the same project.
  switch (slot) {
    case TCollectionSlot::GHGFactors:
    case TCollectionSlot::CostFactors:
    case TCollectionSlot::Externalities:
      collection.CheckActObject(true);
      dynamic_cast<TFactorCollection&>(collection).EnsureSelected();
      break;
    case TCollectionSlot::References: collection.CheckActObject(true); break;
    case TCollectionSlot::Categories:
    case TCollectionSlot::Sources: collection.ReSort(); break;
    case TCollectionSlot::Standards:
    case TCollectionSlot::Scenarios:
      if (!collection.IsEmpty()) collection.CheckActObject(true);
      break;
    case TCollectionSlot::Processes: collection.Update(); break;
    case TCollectionSlot::Products: break;
  }
}

/// The location record of a sublocation row, as the location file holds it.
std::string SublocationRecord(const std::vector<std::string>& row, const std::string& where) {
  // Empty text stands for the null GUID, which is how a missing parent arrives here; other text
  // that does not parse is an error.
  auto guid = [&where](const std::string& text) {
    if (text.empty()) return TGUID{};
    const std::optional<TGUID> value = TryStringToGUID(text);
    if (!value) throw EQ6Error(where + ": no GUID '" + text + "'");
    return *value;
  };
  // The whole text has to be consumed, so "", "12a" and " 12" are all refused.
  auto number = [&where](const std::string& text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) throw EQ6Error(where + ": no number '" + text + "'");
    return value;
  };
  const TDbTable table = LocationsTable();
  // Looks a value up by its column's place in the table definition, which works because Locations
  // selects every field in that same order.
  auto column = [&](const char* name) -> const std::string& { return row[*table.IndexOf(name)]; };
  const long long code = number(column("COUNTRYCODE"));
  // Checked before the code is narrowed to 16 bits for the record.
  if (!IsCountryCode(static_cast<int>(code))) throw EQ6Error(where + ": country code " + column("COUNTRYCODE"));
  const std::optional<TDateTime> changed = IsoToDate(column("LASTCHANGE"));
  // The sequence and width of these writes are the record format that ReadLocationRecord expects;
  // moving or resizing one would shift every field after it. A LASTCHANGE that does not parse
  // becomes 0.0, and an empty LANGUANGE becomes 0.
  TQ6MemoryBinaryWriter writer;
  writer.WriteInt16(kTagTQ6Location);
  writer.WriteInt8(static_cast<std::int8_t>(TKindLocation::lSubLocation));
  writer.WriteInt16(static_cast<std::int16_t>(code));
  writer.WriteGUID(guid(column("IDGUID")));
  writer.WriteGUID(guid(column("PARENT")));
  writer.WriteShortString(CutShortString(column("NAME")));
  writer.WriteShortString(CutShortString(column("ENGNAME")));
  writer.WriteDouble(changed.value_or(0.0));
  writer.WriteWord(static_cast<std::uint16_t>(number(column("LANGUANGE").empty() ? "0" : column("LANGUANGE"))));
  writer.WriteTag();
  return writer.Data();
}

// Keeps the rows in memory and walks them twice, because a sublocation can only be hung in once
// its country exists. A country that appears only through the code of its sublocations is
// therefore created as well.
void TLoader::Locations() {
  TQ6Location& root = *FProject.LocationTree();
  if (FProgress) {
    FProgress->SetMessage(Tr("Ortsbezüge"), true);
    FProgress->ResetPosition();
  }
  TDbTable table = LocationsTable();
  std::string columns;
  for (const TDbField& field : table.Fields) columns += (columns.empty() ? "" : ", ") + TextColumn(FDb.Dialect(), field);
  TTextQuery query(FDb,
                   "SELECT " + columns + " FROM " + QuoteIdentifier(table.Name) + " ORDER BY " +
                       InsertionOrder(FDb.Dialect()),
                   static_cast<int>(table.Fields.size()));
  std::vector<std::vector<std::string>> rows;
  while (query.Next()) {
    std::vector<std::string> row;
    for (std::size_t i = 0; i < table.Fields.size(); ++i) row.push_back(query.Text(static_cast<int>(i)));
    rows.push_back(std::move(row));
  }
  const std::size_t codeColumn = *table.IndexOf("COUNTRYCODE");
  const std::size_t kindColumn = *table.IndexOf("KINDLOCATION");
  // First every country, also those named only by their sublocations.
  for (const auto& row : rows) {
    // Text that does not start with a number leaves the code at 0, and IsCountryCode then judges
    // that 0.
    int code = 0;
    std::from_chars(row[codeColumn].data(), row[codeColumn].data() + row[codeColumn].size(), code);
    if (!IsCountryCode(code))
      throw EQ6Error("table locations, object " + row[0] + ": country code '" + row[codeColumn] + "'");
    // Many rows can share one code; only the first of them creates the country.
    if (!root.GetCountry(static_cast<TCountryCode>(code))) root.CreateCountry(static_cast<TCountryCode>(code));
    if (FProgress) FProgress->IncCounter();
  }
  root.FixUp();
  // Then the sublocations, parents before their children as the export wrote them.
  for (const auto& row : rows) {
    // Country rows are finished after the first pass, so only the kind of a sublocation goes on.
    if (row[kindColumn] != std::to_string(static_cast<int>(TKindLocation::lSubLocation))) continue;
    const std::string where = "table locations, object " + row[0] + " '" + row[1] + "'";
    const std::string record = SublocationRecord(row, where);
    TQ6BinaryReader reader(record, where);
    std::unique_ptr<TQ6Location> node = TQ6Location::ReadLocationRecord(reader);
    // A null parent is valid: WriteLocationRow stores it for a sublocation that does not lie under
    // another sublocation. Any other parent must already be in the tree, so a child row placed
    // before its parent's row ends the load.
    const TGUID parent = node->StoredParentLocation();
    if (!parent.IsNull() && !root.GetLocationByGUID(parent))
      throw EQ6Error(where + ": the parent " + GUIDToString(parent) + " is not in the tree");
    // With two rows of the same GUID the first stays and the later node is freed.
    if (root.GetLocationByGUID(node->GetGUID())) continue;
    root.InsertLocation(std::move(node));
    if (FProgress) FProgress->IncCounter();
  }
  root.FixUp();
}

/// Makes a new project current; unless committed, the previous one comes
/// back as it was and the new one is freed.
class TProjectExchange {
 public:
  // Members are initialised in the order of their declaration, so the calculation state is taken
  // before the project is switched. Swapping the two fields would save the state left by the
  // switch.
  explicit TProjectExchange(std::unique_ptr<TProject> fresh)
      : FCalcState(Q6().CalcState()), FPrevious(SetCurrentProject(std::move(fresh))) {}
  // Covers every way out without a commit, including exceptions the caller does not catch; after
  // Commit it does nothing.
  ~TProjectExchange() { Rollback(); }
  TProjectExchange(const TProjectExchange&) = delete;
  TProjectExchange& operator=(const TProjectExchange&) = delete;
  void Commit() {
    // Set first, so that the destructor no longer rolls back; the previous project is freed after
    // that.
    FDone = true;
    FPrevious.reset();
  }
  // May run twice, once from the catch block and once from the destructor; FDone makes the second
  // call do nothing. The half-loaded project is freed here, so references to it end with this
  // call.
  void Rollback() {
    if (FDone) return;
    FDone = true;
    (void)SetCurrentProject(std::move(FPrevious));
    Q6().RestoreCalcState(FCalcState);
  }

 private:
  TCalcState FCalcState;
  std::unique_ptr<TProject> FPrevious;
  bool FDone = false;
};

}  // namespace

bool TableInList(const std::string& name, bool report, const std::vector<std::string>& tables) {
  if (std::find(tables.begin(), tables.end(), name) != tables.end()) return true;
  if (report) Q6().UI().ShowMessage(TrFormatArgs("Fehlende Tabelle '%s'", {name}), TMsgKind::Error);
  return false;
}

bool LoadProjectFromDatabase(TProjectDatabase& db, const std::string& projectFile, bool quiet, std::string* failure) {
  // Stays null when quiet, and the loader then skips its progress steps.
  std::unique_ptr<IProgress> progress;
  if (!quiet) {
    progress = Q6().UI().CreateProgressWindow(Tr("Laden der Daten"), 16, false);
    progress->SetMessage(Tr("Datenbank wird geprüft"), false);
  }
  std::vector<std::string> tables;
  try {
    tables = db.TableNames();
  } catch (const std::exception& e) {
    if (failure) *failure = e.what();
    if (!quiet) ShowIgnoredException(Tr("Projektlesefehler"), e);
    return false;
  }
  for (const std::string& name : RequiredTables()) {
    if (TableInList(name, !quiet, tables)) continue;
    const std::string text = Tr("Datenbank enthält kein (vollständiges) Lirvo Projekt.");
    if (failure) *failure = text + " (" + name + ")";
    if (!quiet) Q6().UI().ShowMessage(text, TMsgKind::Error);
    return false;
  }
  const bool withStandards = TableInList("standards", false, tables);

  // These guards are declared before the exchange and so are destroyed after it: even a rollback
  // from the destructor still runs with ProjectLoading set.
  TBusyScope busy;
  const TBatchEdit quietWindows;
  const TRestoreOnExit loading(Q6().ProjectLoading, true);
  auto fresh = std::make_unique<TProject>();
  // Taken before the pointer is moved away. The project itself does not move, so the reference
  // holds until a rollback frees it.
  TProject& project = *fresh;
  TProjectExchange exchange(std::move(fresh));
  try {
    TLoader loader(db, project, progress.get());
    for (const TCollectionSlot slot : {TCollectionSlot::Sources, TCollectionSlot::References, TCollectionSlot::Products,
                                       TCollectionSlot::Categories, TCollectionSlot::Externalities,
                                       TCollectionSlot::GHGFactors, TCollectionSlot::CostFactors})
      loader.Collection(slot);
    // Has to follow the loop, because loading the products puts a new collection in the slot, and
    // a name set earlier would stay with the replaced one.
    if (!projectFile.empty())
      project.Collection(TCollectionSlot::Products)->SetFileName(AbsoluteProjectPath(projectFile));
    (void)project.SetLocationTree(BuildLocationTree());
    loader.Locations();
    {
      // Thousands of processes name a handful of countries.
      const TCountryLookupScope countries;
      loader.Collection(TCollectionSlot::Processes);
    }
    loader.Collection(TCollectionSlot::Scenarios);
    project.LocationTree()->FixUp();
    // Without the table the slot still gets a newly created, empty collection of the registered
    // class.
    if (withStandards) {
      loader.Collection(TCollectionSlot::Standards);
    } else {
      (void)project.SetCollection(
          TCollectionSlot::Standards,
          OwningCastOrNull<TLirvoCollection>(CollectionClasses().Create(CollectionTagOfSlot(TCollectionSlot::Standards))));
    }
    project.FileVersion = kQ6FileVersion;
    project.Creator = Q6().MakerMode ? Tr("tarno") : Q6().Settings().UserName();
    // Comes after the loading and the two assignments, so that none of them counts as an unsaved
    // change.
    project.MarkSaved();
  } catch (const std::exception& e) {
    // Rolls back before the message is shown, so the previous project is current again while the
    // user reads it.
    exchange.Rollback();
    if (failure) *failure = e.what();
    if (!quiet) ShowIgnoredException(Tr("Projektlesefehler"), e);
    return false;
  }
  exchange.Commit();
  // Reached only by a successful load; a failed one keeps the state that the rollback restored.
  Q6().LowerCalcState(TCalcState::OutOfDate);
  return true;
}

bool ChangeGUIDsFromDatabase(TProjectDatabase& db) {
  TProject* project = FindCurrentProject();
  if (!project) return false;
  const std::vector<std::string> tables = db.TableNames();
  for (const TCollectionSlot slot :
       {TCollectionSlot::References, TCollectionSlot::Categories, TCollectionSlot::Externalities,
        TCollectionSlot::GHGFactors, TCollectionSlot::CostFactors, TCollectionSlot::Products,
        TCollectionSlot::Processes, TCollectionSlot::Scenarios, TCollectionSlot::Standards}) {
    TLirvoCollection* collection = project->Collection(slot);
    // Empty standards are skipped before the table check, so a database without that table does
    // not turn the answer to false.
    if (!collection || (slot == TCollectionSlot::Standards && collection->IsEmpty())) continue;
    const TDbTable table = CollectionTable(slot);
    if (!TableInList(table.Name, false, tables)) return false;
    // The first row of each name counts, as a search from the top finds it.
    std::unordered_map<std::string, TGUID> byName;
    // The map is complete before an object is touched, so a table that fails halfway leaves this
    // collection's GUIDs as they were. Rows whose GUID does not parse are ignored.
    try {
      TTextQuery query(db,
                       "SELECT " + TextColumn(db.Dialect(), table.Fields[1]) + ", " +
                           TextColumn(db.Dialect(), table.Fields[0]) + " FROM " + QuoteIdentifier(table.Name) +
                           " ORDER BY " + InsertionOrder(db.Dialect()),
                       2);
      while (query.Next())
        if (const std::optional<TGUID> guid = TryStringToGUID(query.Text(1))) byName.emplace(query.Text(0), *guid);
    } catch (const std::exception&) {
      return false;
    }
    for (int i = 0; i < collection->Count(); ++i) {
      TLirvoObject* object = collection->Object(i);
      if (!object) continue;
      // An object with no source link, or with one that does not resolve, is treated like any
      // other and may take a new GUID.
      const TLirvoObject* source = object->SourceLink() ? object->SourceLink()->ResolveQuietly() : nullptr;
      if (source && source->DomName() == "VDEW") continue;
      const auto found = byName.find(object->DomName());
      if (found != byName.end()) object->SetGUID(found->second);
    }
    // Set as soon as the table was read, even when no name matched.
    collection->SetModified(true);
  }
  return true;
}

}  // namespace lirvo
