/// Loading a project from a project database that the export wrote: the
/// check for a complete project, the collections read from their objects'
/// records, and the location tree rebuilt from its table.
#ifndef EXCHANGE_DATABASE_DATABASE_LOAD_H
#define EXCHANGE_DATABASE_DATABASE_LOAD_H

#include <string>
#include <vector>

namespace lirvo {

class TProjectDatabase;

/// True when `name` is in `tables` exactly (case included); when it is
/// missing and `report` is set, "Fehlende Tabelle '%s'" is shown.
bool TableInList(const std::string& name, bool report, const std::vector<std::string>& tables);

/// Reads the project in `db` into a new project and makes it the current
/// one. `projectFile` becomes the products collection's file (a later save
/// writes the part files there); empty leaves it without one.
///
/// A database lacking one of the required tables shows the first missing
/// one and "Datenbank enthält kein (vollständiges) Lirvo Projekt."; a table
/// that cannot be read or an object record that is damaged raises nothing
/// but shows "Projektlesefehler" with the cause, which names the table and
/// the object's GUID and name. Either way the answer is false and the
/// current project stays as it was. `failure` (when given) receives the
/// cause. `quiet` shows no progress window and no messages.
bool LoadProjectFromDatabase(TProjectDatabase& db, const std::string& projectFile, bool quiet,
                             std::string* failure = nullptr);

/// Gives the objects of the current project the GUIDs their namesakes have
/// in `db` (a row of the collection's table whose NAME equals the object's
/// domestic name; objects of the source "VDEW" keep theirs), set directly,
/// in the order references, categories, externalities, greenhouse-gas
/// factors, cost factors, products, processes, scenarios and, when there are
/// any, standards. Each collection changed is marked modified. False (after
/// the collections done so far) when a table is missing or cannot be read.
bool ChangeGUIDsFromDatabase(TProjectDatabase& db);

}  // namespace lirvo

#endif
