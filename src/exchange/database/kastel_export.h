/// The export of the loaded project into an outside Kastel process database
/// (an SQLite file or a PostgreSQL database whose tables already exist):
/// languages, locations, references, products and processes with their
/// links, replacing older rows of the same objects, in one transaction.
#ifndef EXCHANGE_DATABASE_KASTEL_EXPORT_H
#define EXCHANGE_DATABASE_KASTEL_EXPORT_H

#include "core/clock.h"
#include "core/guid.h"
#include "exchange/database/database_export.h"

#include <string>

namespace lirvo {

class IProgress;
class TProject;
class TProjectDatabase;
class TProzess;

/// The choices the Kastel command asks before it exports.
struct TKastelOptions {
  /// Rows of objects are rewritten even when their dates say nothing changed.
  bool ReplaceSameDate = false;
  /// Each process also gets a documentation row in "Reference".
  bool WebReference = false;
};

/// The key every Kastel row is found by: the GUID text in braces, upper case.
std::string KastelKey(const TGUID& guid);

/// The rule that decides whether an existing row is rewritten: the object's
/// last change lies more than 2 seconds after the row's LastChange, or
/// `replaceSameDate` is set.
bool KastelRowOutdated(double objectChange, double rowChange, bool replaceSameDate);

/// Writes the project into the Kastel database `db` in one transaction:
/// Z_Languages (emptied first), Y_Location (created when missing),
/// Reference, Product with the fixed internal products, and per process
/// (flue-gas treatments excepted) its Process row, reference links and link
/// rows. A row is rewritten only when its object is newer (or with
/// ReplaceSameDate); a rewritten process first loses its old link and
/// attribute rows. `clock` gives the export's time. Cancel in `progress`
/// (may be nullptr) or any error rolls the whole export back.
TExportResult ExportProjectToKastel(TProject& project, TProjectDatabase& db, const TKastelOptions& options,
                                    const IClock& clock, IProgress* progress);

/// Writes one process alone: its Process row (always replaced), its old
/// link and attribute rows deleted, its reference links and link rows; no
/// other table. One transaction; EQ6Error when the process is a flue-gas
/// treatment, which Kastel keeps no row of.
TExportResult ExportProcessToKastel(TProzess& process, TProjectDatabase& db, const TKastelOptions& options,
                                    const IClock& clock);

}  // namespace lirvo

#endif
