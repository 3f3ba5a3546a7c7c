/// Inside the database library: the SOCI session behind TProjectDatabase, a
/// row of values, the prepared statement that writes rows of one table with
/// every value bound, and a query whose columns are read as texts.
#ifndef EXCHANGE_DATABASE_DATABASE_SESSION_H
#define EXCHANGE_DATABASE_DATABASE_SESSION_H

#include "core/clock.h"
#include "core/guid.h"
#include "exchange/database/database_connection.h"

#include <soci/soci.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace lirvo {

struct TProjectDatabase::TImpl {
  soci::session Sql;
  TDbDialect Dialect = TDbDialect::SQLite;
  /// What the row writers changed to make a value fit ("column NAME: 300
  /// characters, cut to 255"), oldest first, until the exporter takes them.
  std::vector<std::string> Notes;
};

/// A date value (days since 1899-12-30) written to a date column.
struct TDbDate {
  TDateTime Value = 0;
};

/// One value of a row: none (NULL), a number, a text, raw bytes (blob
/// columns take texts as bytes), a flag, a date or a GUID.
using TDbValue = std::variant<std::monostate, std::int64_t, double, std::string, bool, TDbDate, TGUID>;

/// The columns of a table by name, looked up once per table.
class TDbColumns {
 public:
  explicit TDbColumns(const TDbTable& table);
  const TDbTable& Table() const { return FTable; }
  /// The index of `name`; EQ6InternalError naming the table when it has no such column.
  std::size_t Index(const std::string& name) const;
  bool Has(const std::string& name) const { return FIndex.count(name) != 0; }

 private:
  TDbTable FTable;
  std::unordered_map<std::string, std::size_t> FIndex;
};

/// The values of one row of a table; columns never set stay NULL.
class TDbRow {
 public:
  explicit TDbRow(const TDbColumns& columns) : FColumns(&columns), FValues(columns.Table().Fields.size()) {}
  void Set(const std::string& column, TDbValue value) { FValues[FColumns->Index(column)] = std::move(value); }
  /// Sets the column only when the table has it.
  void SetIfPresent(const std::string& column, TDbValue value) {
    if (FColumns->Has(column)) Set(column, std::move(value));
  }
  const TDbValue& At(std::size_t index) const { return FValues[index]; }
  const TDbColumns& Columns() const { return *FColumns; }
  void Clear() { std::fill(FValues.begin(), FValues.end(), TDbValue{}); }

 private:
  const TDbColumns* FColumns;
  std::vector<TDbValue> FValues;
};

/// Writes rows of one table through one prepared statement: an INSERT, or an
/// UPDATE of every column of the row whose key column (IDGUID unless another
/// is named) holds the row's key.
class TRowWriter {
 public:
  enum class TKind { Insert, UpdateByGuid };
  TRowWriter(TProjectDatabase& db, const TDbColumns& columns, TKind kind = TKind::Insert,
             const std::string& key = "IDGUID");
  ~TRowWriter();
  TRowWriter(const TRowWriter&) = delete;
  TRowWriter& operator=(const TRowWriter&) = delete;

  /// Binds the row's values and runs the statement; answers the number of
  /// rows it wrote (an update of a key no row has writes none).
  long long Write(const TDbRow& row);

 private:
  struct TSlot;
  TDbDialect FDialect;
  std::vector<std::string>* FNotes;
  const TDbColumns& FColumns;
  std::unique_ptr<TSlot[]> FSlots;
  std::size_t FSlotCount = 0;
  std::optional<std::size_t> FGuidIndex;
  std::unique_ptr<soci::statement> FStatement;
};

/// A SELECT whose columns are all read as texts (NULL as none); blob
/// columns come as their bytes. `params` are bound in order.
class TTextQuery {
 public:
  TTextQuery(TProjectDatabase& db, const std::string& sql, int columns, std::vector<std::string> params = {});
  ~TTextQuery();
  TTextQuery(const TTextQuery&) = delete;
  TTextQuery& operator=(const TTextQuery&) = delete;

  /// Moves to the next row; false after the last.
  bool Next();
  /// The text of column `i` of the current row; none for NULL.
  std::optional<std::string> Get(int i) const;
  /// The text, empty for NULL.
  std::string Text(int i) const { return Get(i).value_or(std::string{}); }

 private:
  std::vector<std::string> FParams;
  std::vector<std::string> FValues;
  std::vector<soci::indicator> FIndicators;
  std::unique_ptr<soci::statement> FStatement;
  bool FFirst = true;
  bool FHasRow = false;
};

/// The SQL expression that reads column `name` as text in `dialect`: blobs
/// as their bytes (PostgreSQL hands them over in hex, decoded by
/// TTextQuery's caller through BlobFromQuery), dates as ISO text.
std::string TextColumn(TDbDialect dialect, const TDbField& field);
/// The bytes of a blob column read through TextColumn.
std::string BlobFromQuery(TDbDialect dialect, const std::string& text);
/// The expression that orders the rows of a table as they were written (a
/// row rewritten on a server counts as written then).
std::string InsertionOrder(TDbDialect dialect);

}  // namespace lirvo

#endif
