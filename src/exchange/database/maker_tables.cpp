/*
 * Writes snaps, units and owners as rows of the maker's database tables. For each kind, one
 * function lists the columns, a second wraps them into a named table description, and an export
 * function fills rows against the description its caller passes in. Snaps and units go through a
 * shared helper that updates by key and falls back to an insert, so exporting them again rewrites
 * their rows. Owners take a plain insert instead. Column names are repeated as text in the column
 * lists and the row-filling code, so a rename has to be made in both.
 */
#include "exchange/database/maker_tables.h"

#include "core/guid.h"
#include "core/owners.h"
#include "core/units.h"
#include "exchange/database/database_session.h"
#include "refdata/snap.h"

#include <cstdint>

namespace lirvo {
namespace {

/// Writes rows found by a key column: the row holding the key is rewritten,
/// or, when none does, a row is appended. Both statements are prepared once.
class TKeyedRows {
 public:
  TKeyedRows(TProjectDatabase& db, const TDbTable& table, const std::string& key)
      : FColumns(table),
        FUpdate(db, FColumns, TRowWriter::TKind::UpdateByGuid, key),
        FInsert(db, FColumns),
        FRow(FColumns) {}
  TDbRow& Row() { return FRow; }
  // The key value must already be set in the row, since the update looks for its target by it. An
  // update that reports 0 rows leads to the insert of the same values. Clearing afterwards keeps
  // one object's values out of the next row.
  void Write() {
    if (FUpdate.Write(FRow) == 0) FInsert.Write(FRow);
    FRow.Clear();
  }

 private:
  // Must stay declared first: members are built in declaration order, and both writers and the row
  // are constructed from these columns.
  TDbColumns FColumns;
  TRowWriter FUpdate;
  TRowWriter FInsert;
  TDbRow FRow;
};

/// The GUID text the maker's tables hold.
std::string GuidText(const TGUID& guid) { return GUIDToString(guid); }

void WriteSnapRow(TKeyedRows& rows, const TQ6Snap& node) {
  // Bound by reference, because Write sends the helper's own row; values set on a copy would never
  // reach the database.
  TDbRow& row = rows.Row();
  row.Set("Name", node.GetName());
  row.Set("id", std::int64_t{node.FullId()});
  row.Set("slevel", std::int64_t{node.Level()});
  rows.Write();
}

void WriteUnitRow(TKeyedRows& rows, const TGUID& id, TDateTime now, const std::string& name,
                  const std::string& description, const TGUID& base, double factor) {
  TDbRow& row = rows.Row();
  row.Set("UnitID", GuidText(id));
  row.Set("LastChange", TDbDate{now});
  row.Set("Name", name);
  row.Set("Description", description);
  row.Set("iBaseUnit", GuidText(base));
  row.Set("Factor", factor);
  // The maker's institution keeps and answers for the units.
  row.Set("iAuthor", GuidText(MakerOwnerGUID));
  row.Set("iController", GuidText(MakerOwnerGUID));
  rows.Write();
}

}  // namespace

void CreateSnapKastelFields(TDbTable& table) {
  table.Add("Name", TDbFieldType::String, 255);
  table.Add("id", TDbFieldType::Integer);
  table.Add("slevel", TDbFieldType::SmallInt);
}

TDbTable SnapKastelTable() {
  TDbTable table{"Y_Snap", {}};
  CreateSnapKastelFields(table);
  return table;
}

void ExportSnapKastelRecord(TProjectDatabase& db, const TDbTable& table, const TQ6Snap& node) {
  TKeyedRows rows(db, table, "id");
  WriteSnapRow(rows, node);
}

long long ExportSnapTreeToKastel(TProjectDatabase& db, const TDbTable& table, const TQ6Snap& root) {
  // One helper serves the whole walk, so the statements are not prepared again for each node.
  TKeyedRows rows(db, table, "id");
  long long count = 0;
  root.ForEach([&](const TQ6HierachicObject& node) {
    // Nodes of other types are passed over and not counted, so the result is the number of snaps
    // written.
    if (const auto* snap = dynamic_cast<const TQ6Snap*>(&node)) {
      WriteSnapRow(rows, *snap);
      ++count;
    }
  });
  return count;
}

void CreateUnitSarnFields(TDbTable& table) {
  table.Add("UnitID", TDbFieldType::String, 38);
  table.Add("LastChange", TDbFieldType::DateTime);
  table.Add("Name", TDbFieldType::WideString);
  table.Add("Description", TDbFieldType::WideString);
  table.Add("iBaseUnit", TDbFieldType::String, 38);
  table.Add("Factor", TDbFieldType::Float);
  table.Add("iAuthor", TDbFieldType::String, 38);
  table.Add("iController", TDbFieldType::String, 38);
}

TDbTable UnitSarnTable() {
  TDbTable table{"Unit", {}};
  CreateUnitSarnFields(table);
  return table;
}

long long ExportUnitToSarnDB(TProjectDatabase& db, const TDbTable& table, const TSimpleUnit& unit, TDateTime now) {
  TKeyedRows rows(db, table, "UnitID");
  const auto* family = dynamic_cast<const TPhysEinheit*>(&unit);
  if (!family) {
    // A unit outside any family becomes a single row: its name doubles as description and its
    // factor is 1.
    WriteUnitRow(rows, unit.GUID(), now, unit.Name(), unit.Name(), TGUID{}, 1.0);
    return 1;
  }
  const std::string description = family->Caption().empty() ? family->IniBez() : family->Caption();
  // The raw entries: a currency's names without the millions prefix.
  for (int n = 1; n <= family->Count(); ++n) {
    // Entries are numbered from 1. A family of three gives rows for 1, 2 and 3, each with the
    // family's GUID as base unit, and returns 3; an empty family writes nothing and returns 0.
    const TUnitNode& entry = family->NthEntry(n);
    WriteUnitRow(rows, entry.GUID, now, entry.Entry, description, family->GUID(), entry.Value);
  }
  return family->Count();
}

void CreateOwnerSarnFields(TDbTable& table) {
  table.Add("Name", TDbFieldType::WideString);
  // GUID columns here, so the export sets the GUIDs themselves, where the unit table takes their
  // text.
  table.Add("AddID", TDbFieldType::Guid);
  table.Add("iParent", TDbFieldType::Guid);
  table.Add("LastChange", TDbFieldType::DateTime);
  for (const char* column : {"Address", "Town", "Country", "Phone", "Fax", "EMail", "URL"})
    table.Add(column, TDbFieldType::WideString);
}

TDbTable OwnerSarnTable() {
  TDbTable table{"Owner", {}};
  CreateOwnerSarnFields(table);
  return table;
}

void ExportOwnerToSarnDB(TProjectDatabase& db, const TDbTable& table, TQ6Owner& owner, TDateTime now) {
  // This changes the caller's object, not just the row: the filled-in value remains after the
  // export, which is why the owner is not const.
  if (owner.EMail().empty()) owner.SetEMail("x");
  const TDbColumns columns(table);
  // No key lookup happens here, so each call attempts a new row even for an owner exported before.
  TRowWriter insert(db, columns);
  TDbRow row(columns);
  row.Set("Name", owner.Name());
  row.Set("AddID", owner.GetGUID());
  row.Set("iParent", owner.ParentGUID());
  row.Set("LastChange", TDbDate{now});
  row.Set("Address", owner.Address());
  row.Set("Town", owner.Town());
  row.Set("Country", owner.Country());
  row.Set("Phone", owner.Phone());
  row.Set("Fax", owner.Fax());
  row.Set("EMail", owner.EMail());
  row.Set("URL", owner.Url());
  insert.Write(row);
}

}  // namespace lirvo
