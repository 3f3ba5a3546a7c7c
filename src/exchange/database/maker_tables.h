/// The rows the maker's outside databases keep of the program's fixed
/// reference data: the SNAP codes in a Kastel database, the units and the
/// owners in the maker's own database. Each writer writes into a table
/// handed to it, whose columns are at least those its field definitions
/// give; the table names below are this program's choice, since the outside
/// databases name no table for these rows.
#ifndef EXCHANGE_DATABASE_MAKER_TABLES_H
#define EXCHANGE_DATABASE_MAKER_TABLES_H

#include "core/clock.h"
#include "exchange/database/database_tables.h"

namespace lirvo {

class TProjectDatabase;
class TQ6Owner;
class TQ6Snap;
class TSimpleUnit;

// ---- SNAP codes (Kastel) --------------------------------------------------------------------

/// Appends the SNAP code columns: "Name" (text of 255), "id" (the packed
/// full id, 32-bit integer), "slevel" (the level, 16-bit integer).
void CreateSnapKastelFields(TDbTable& table);
/// "Y_Snap", beside the NACE codes' "Y_Nace", with the SNAP code columns.
TDbTable SnapKastelTable();
/// The row of `node` in `table`: the row whose "id" is the node's full id is
/// rewritten, or a row is appended; "Name" the node's name (its id path and
/// name), "slevel" its level.
void ExportSnapKastelRecord(TProjectDatabase& db, const TDbTable& table, const TQ6Snap& node);
/// The rows of every node of `root`'s tree, the root included, depth first;
/// a node whose full id an earlier node has (the sector 0 and the root) takes
/// that row over. Answers the nodes written.
long long ExportSnapTreeToKastel(TProjectDatabase& db, const TDbTable& table, const TQ6Snap& root);

// ---- Units (the maker's database) -------------------------------------------------------------

/// Appends the unit columns: "UnitID" (GUID text), "LastChange", "Name",
/// "Description", "iBaseUnit" (GUID text), "Factor", "iAuthor" and
/// "iController" (GUID texts).
void CreateUnitSarnFields(TDbTable& table);
/// "Unit" with the unit columns.
TDbTable UnitSarnTable();
/// The rows of `unit` in `table`, each found by "UnitID" (rewritten when
/// found, else appended), "LastChange" `now`, author and controller the
/// maker's institution. A family writes one row per entry: "Name" the
/// entry's name, "Description" the family's caption (its settings key
/// without one), "iBaseUnit" the family's GUID, "Factor" the entry's units
/// per base unit. Any other unit writes one row: "Name" and "Description"
/// its name, "iBaseUnit" the null GUID, "Factor" 1. Answers the rows written.
long long ExportUnitToSarnDB(TProjectDatabase& db, const TDbTable& table, const TSimpleUnit& unit, TDateTime now);

// ---- Owners (the maker's database) ------------------------------------------------------------

/// Appends the owner columns: "Name", "AddID" (GUID), "iParent" (GUID),
/// "LastChange", "Address", "Town", "Country", "Phone", "Fax", "EMail", "URL".
void CreateOwnerSarnFields(TDbTable& table);
/// "Owner" with the owner columns.
TDbTable OwnerSarnTable();
/// Appends the row of `owner` to `table`, "LastChange" `now`. An owner
/// without e-mail address gets "x" first (the outside table requires one),
/// which marks the owner list modified.
void ExportOwnerToSarnDB(TProjectDatabase& db, const TDbTable& table, TQ6Owner& owner, TDateTime now);

}  // namespace lirvo

#endif
