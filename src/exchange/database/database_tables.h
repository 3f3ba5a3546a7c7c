/// The layout of the project database: column definitions, their type names
/// in the two SQL dialects (SQLite and PostgreSQL), the CREATE TABLE statement
/// and the column groups and tables every part of a project is written to.
#ifndef EXCHANGE_DATABASE_DATABASE_TABLES_H
#define EXCHANGE_DATABASE_DATABASE_TABLES_H

#include "core/project_slots.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lirvo {

/// The SQL dialect a statement is written in.
enum class TDbDialect { SQLite, PostgreSQL };

/// The field types a column definition may have.
enum class TDbFieldType {
  String,
  WideString,
  SmallInt,
  Integer,
  Word,
  Boolean,
  Float,
  Currency,
  Date,
  Time,
  DateTime,
  AutoInc,
  Blob,
  Graphic,
  Memo,
  FmtMemo,
  Guid,
};

/// One column: name, type, size (texts; 0 means 255) and whether it is required.
struct TDbField {
  std::string Name;
  TDbFieldType Type = TDbFieldType::String;
  int Size = 0;
  bool Required = false;
};

/// A table's name and its column definitions in order.
struct TDbTable {
  std::string Name;
  std::vector<TDbField> Fields;

  /// Appends a column definition.
  void Add(std::string name, TDbFieldType type, int size = 0, bool required = false);
  /// The index of the column `name` (exact, case-sensitive); none when absent.
  std::optional<std::size_t> IndexOf(std::string_view name) const;
};

/// The column type text of `field` in `dialect`. A text field of size 0
/// gets size 255 (in the definition itself). SQLite writes " NOT NULL" after
/// a required field's type, PostgreSQL never does. Auto-increment in
/// PostgreSQL raises EQ6InternalError "unknown AdoTypeName".
std::string ColumnTypeName(TDbField& field, TDbDialect dialect);
/// `name` as a quoted SQL identifier ("name", inner quotes doubled).
std::string QuoteIdentifier(std::string_view name);
/// The CREATE TABLE statement of `table`: one line per column, the last
/// without comma.
std::string CreateTableStatement(TDbTable& table, TDbDialect dialect);

// ---- Column groups --------------------------------------------------------------------------

/// Clears the definitions, then IDGUID, NAME, ENGNAME, LASTCHANGE.
void CreateObjectFields(TDbTable& table);
/// The object columns and BINDATA.
void CreateSimpleFields(TDbTable& table);
/// The simple columns and LANGID, COMMENT, ENGCOMMENT, COLOR, OWNER.
void CreateModelFields(TDbTable& table);
/// The object columns, PRODUCT, PRODUNIT, one float per emission kind
/// (aggregates -2, -1, -3 first) and the twelve cumulative columns.
void CreateResultFields(TDbTable& table);

/// The emission indexes of the result columns in their order (aggregates
/// 254, 255, 253, that is -2, -1, -3, first; fly ash 10 and other dust 11 have none).
const std::vector<int>& ResultEmissionIndexes();
/// The names of the twelve cumulative columns (KEA, KEV, KSA; each
/// non-renewable, renewable, other, sum).
const std::vector<std::string>& CumulativeFieldNames();

// ---- Tables -----------------------------------------------------------------------------------

/// The table of the collection in `slot` with its columns (CreateFields of
/// the collection); the processes' main table for the process slot.
TDbTable CollectionTable(TCollectionSlot slot);
/// The process tables besides "processes".
TDbTable DirectEmissionsTable();  ///< "proc_direct_emissions"
TDbTable ProcessInputsTable();    ///< "proc_inputs"
TDbTable ProcessOutputsTable();   ///< "proc_outputs"
TDbTable ProcessResultsTable();   ///< "proc_sum_emissions"
TDbTable LocationsTable();        ///< "locations"
TDbTable UsersTable();            ///< "users"
TDbTable ReferenceLinksTable();   ///< "reference_links"

/// The emission indexes with a column in "ghg_factors", in order.
const std::vector<int>& GhgFactorIndexes();
/// The emission indexes with a column in "externalities", in order.
const std::vector<int>& ExternalityIndexes();

}  // namespace lirvo

#endif
