/// The export of the loaded project into a project database: every selected
/// collection, the location tree, the reference links, the sources and the
/// owners, in one transaction and in one of three update modes.
#ifndef EXCHANGE_DATABASE_DATABASE_EXPORT_H
#define EXCHANGE_DATABASE_DATABASE_EXPORT_H

#include <string>
#include <vector>

namespace lirvo {

class IProgress;
class TProject;
class TProjectDatabase;

/// How rows already in the database are treated.
enum class TQ6UpdateMode {
  umClear = 0,   ///< every table of the export is emptied, then every object written
  umAppend = 1,  ///< only objects without a row are written
  umNewer = 2,   ///< also objects changed more than 2 s after their row's LASTCHANGE
};

/// The parts of the project an export writes.
struct TExportSelection {
  bool Categories = true;
  bool Locations = true;
  bool Externalities = true;
  bool CostFactors = true;
  bool GHGFactors = true;
  bool Scenarios = true;
  bool Processes = true;
  bool Products = true;
  bool References = true;
  bool Sources = true;
  bool Owners = true;
  bool Standards = true;
  /// Each process's results for one unit of its output in
  /// "proc_sum_emissions" (each process is computed: slow on a large project).
  bool Results = false;
};

/// What an export did.
struct TExportResult {
  /// The transaction was committed (false after Cancel or a failure: then
  /// the database is as it was before).
  bool Committed = false;
  bool Cancelled = false;
  /// Rows written (inserted or rewritten) per table, in the order written.
  std::vector<std::pair<std::string, long long>> Written;
  /// "Problems exporting <name>\r\n<cause>" for each object that could not
  /// be written (the export went on without it), and for each text that was
  /// cut to fit its column (the object was written with the cut text).
  std::vector<std::string> Problems;
  /// The cause that ended the export, empty when none did.
  std::string Failure;

  long long WrittenTo(const std::string& table) const;
};

/// Moves the notes of texts cut to fit their columns (TProjectDatabase::TakeNotes)
/// into `result`'s problems, under `what` (the object or export that wrote them).
void ListCuts(TProjectDatabase& db, const std::string& what, TExportResult& result);

/// The rule of "newer": the object's last change lies more than 2 seconds
/// after the row's.
bool ChangedAfterRow(double objectChange, double rowChange);

/// Writes the selected parts of `project` into `db` in one transaction,
/// committed at the end. Cancel in `progress` (may be nullptr) or an error
/// while a process or a table is written rolls the whole export back; an
/// error on one object of another collection is listed and the export goes
/// on. Tables are created when missing, in the database's dialect.
TExportResult ExportProjectToDatabase(TProject& project, TProjectDatabase& db, TQ6UpdateMode mode,
                                      const TExportSelection& selection, IProgress* progress);

}  // namespace lirvo

#endif
