/*
 * Builds the column layouts of the project database's tables and turns a layout into CREATE TABLE
 * text for SQLite or PostgreSQL. The column groups nest: the model group calls the simple group,
 * which calls the object group, and a table then appends its own columns behind them.
 * CollectionTable picks the layout by slot, while the process, location, user and link tables have
 * functions of their own. The emission index lists are built once and shared, so their order is
 * also the column order. A layout stays independent of the dialect until ColumnTypeName translates
 * its fields.
 */
#include "exchange/database/database_tables.h"

#include "core/errors.h"
#include "core/utilities.h"
#include "refdata/emission_catalogue.h"

#include <utility>

namespace lirvo {
namespace {

using F = TDbFieldType;

// Prints the size as it is, so a size of 0 would give "VARCHAR(0)"; ColumnTypeName replaces 0 by
// 255 before it comes here.
std::string Sized(const char* type, int size) { return std::string(type) + "(" + std::to_string(size) + ")"; }

// The switch has no default and each enumerator returns, so the throw at the end is reached only
// by a value outside the enumeration. A new field type needs a case here and in PostgresTypeName.
std::string SqliteTypeName(const TDbField& field) {
  switch (field.Type) {
    case F::String:
    case F::WideString: return Sized("VARCHAR", field.Size);
    case F::SmallInt: return "SMALLINT";
    case F::Integer:
    case F::Word: return "INTEGER";
    case F::Boolean: return "BOOLEAN";
    case F::Float: return "DOUBLE";
    case F::Currency: return "NUMERIC";
    // Dates are ISO texts, which sort and compare as the dates they are.
    case F::Date:
    case F::Time:
    case F::DateTime: return "TEXT";
    case F::AutoInc: return "INTEGER PRIMARY KEY AUTOINCREMENT";
    case F::Blob:
    case F::Graphic: return "BLOB";
    case F::Memo:
    case F::FmtMemo: return "TEXT";
    // 38 characters hold a GUID written with its braces and hyphens: 32 hex digits, 4 hyphens and
    // 2 braces.
    case F::Guid: return "CHAR(38)";
  }
  throw EQ6InternalError("unknown AdoTypeName");
}

std::string PostgresTypeName(const TDbField& field) {
  switch (field.Type) {
    case F::String:
    case F::WideString: return Sized("varchar", field.Size);
    case F::SmallInt: return "smallint";
    case F::Integer:
    case F::Word: return "integer";
    case F::Boolean: return "boolean";
    case F::Float: return "double precision";
    // 19 digits in total with 4 behind the decimal point, which leaves 15 before it; PostgreSQL
    // rounds further decimals.
    case F::Currency: return "numeric(19,4)";
    case F::Date:
    case F::Time:
    // A pure date or a pure time also becomes a full timestamp here, whereas SQLite keeps all
    // three as text.
    case F::DateTime: return "timestamp";
    case F::Blob:
    case F::Graphic: return "bytea";
    case F::Memo:
    case F::FmtMemo: return "text";
    case F::Guid: return "char(38)";
    // Leaves the switch and so ends in the throw below; none of the tables built in this code has
    // an AutoInc column.
    case F::AutoInc: break;
  }
  throw EQ6InternalError("unknown AdoTypeName");
}

/// The emission indexes 1..9, 12..34, 35..39, 40..45 appended to `out`.
void AppendRange(std::vector<int>& out, int first, int last) {
  // Both ends are included: 35 to 39 appends five indexes. If first is greater than last, nothing
  // is appended.
  for (int i = first; i <= last; ++i) out.push_back(i);
}

// The column name comes from EmissionFieldName, so a writer that goes through the same index list
// and function meets the same columns.
void AddFloats(TDbTable& table, const std::vector<int>& emissions) {
  for (const int ei : emissions) table.Add(EmissionFieldName(ei), F::Float);
}

void AddFloats(TDbTable& table, std::initializer_list<const char*> names) {
  for (const char* name : names) table.Add(name, F::Float);
}

void ProductFields(TDbTable& table) {
  CreateModelFields(table);
  AddFloats(table, {"EXTCOST", "VARCOST"});
  table.Add("BIOGEN", F::Boolean);
  AddFloats(table, {"ESPECWEIGHT", "LHV", "HHV", "H2_C", "CH4_C", "C2H6_C", "C2H4_C", "C2H2_C", "C3H8_C",
                    "C3H6_C", "C4HN_C", "C4HI_C", "C4H8_C", "CO_C", "CO2_C", "N2_C", "H2S_C", "C_CONT", "H_CONT",
                    "N_CONT", "O_CONT", "S_CONT", "CL_CONT", "F_CONT", "W_CONT", "A_CONT", "CO2EQUIV"});
  table.Add("JOKER", F::String);
  for (const char* name : {"QRESIDUAL", "QACCIDNT", "QMICRO", "QLANDUSE"}) table.Add(name, F::SmallInt);
}

void ProcessFields(TDbTable& table) {
  CreateModelFields(table);
  table.Add("PRODUCT", F::String);
  table.Add("LOCATION", F::String);
  for (const char* name : {"TIMEREF", "NACE", "SNAP", "DATAQUAL"}) table.Add(name, F::Integer);
  table.Add("SOURCE", F::Guid);
  table.Add("TECSTATUS", F::Integer);
  table.Add("PROCTYPE", F::String);
  table.Add("TECHNOLOGY", F::Guid);
  table.Add("PROCINPUT", F::String);
  // Row writers look columns up by exact name, so this spelling has to match theirs and that of
  // existing databases.
  table.Add("ISOUCRE", F::String);
  AddFloats(table, {"ETA", "POWER", "POWERFROM", "POWERTO", "ANNUAL_H", "AH_FROM", "AH_TO", "LIFETIME", "INVEST",
                    "FIXEDCOST", "VARCOST"});
  table.Add("ISPERCENT", F::Boolean);
  table.Add("LANDUSE", F::Float);
  table.Add("FUEL", F::String);
  AddFloats(table, {"BEZUGO2", "ABGASO2", "RAWNOX", "RAWPARTIC", "RAWCO", "RAWCH4", "RAWNMVOC", "RAWN2O", "IC_SO2",
                    "IC_NOX", "IC_HCL", "IC_HF", "IC_PART", "IC_CO", "IC_CH4", "IC_NMV", "IC_N2O", "IC_CO2", "STOECH",
                    "TLOSS", "TLENGTH"});
  table.Add("TSYSTEM", F::String);
  table.Add("TDEMAND", F::Float);
  table.Add("TFUEL", F::String);
  AddFloats(table, {"TFUELDEMAND", "TONNAGE", "DISSHARE"});
  for (const char* name : {"FILTER1", "FILTER2", "FILTER3"}) table.Add(name, F::String);
}

void ScenarioFields(TDbTable& table) {
  // The group repeats in each of a scenario's rows, one per option and demand, so IDGUID is not
  // unique in this table and must not become a key.
  CreateModelFields(table);
  table.Add("OPTNO", F::SmallInt);
  table.Add("OPTNAME", F::String);
  table.Add("PRODSOURCE", F::String);
  table.Add("DEMVALUE", F::Float);
  table.Add("SUBTYP", F::SmallInt);
  table.Add("SHARE", F::Float);
  table.Add("DEMCOUNT", F::Integer);
}

}  // namespace

void TDbTable::Add(std::string name, TDbFieldType type, int size, bool required) {
  // Duplicate names are not checked here; the database would refuse the resulting CREATE TABLE.
  Fields.push_back(TDbField{std::move(name), type, size, required});
}

std::optional<std::size_t> TDbTable::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < Fields.size(); ++i)
    if (Fields[i].Name == name) return i;
  return std::nullopt;
}

std::string ColumnTypeName(TDbField& field, TDbDialect dialect) {
  // Writes the size back into the caller's definition, so later readers of the same table see 255
  // instead of 0. A copy taken before this call keeps 0. Explicit sizes such as PRODUNIT's 20
  // stay.
  if ((field.Type == F::String || field.Type == F::WideString) && field.Size == 0) field.Size = 255;
  // Returns before the NOT NULL step: idObject of "reference_links" becomes "CHAR(38) NOT NULL" in
  // SQLite but plain "char(38)" in PostgreSQL.
  if (dialect == TDbDialect::PostgreSQL) return PostgresTypeName(field);
  std::string type = SqliteTypeName(field);
  if (field.Required) type += " NOT NULL";
  return type;
}

std::string QuoteIdentifier(std::string_view name) {
  std::string quoted = "\"";
  for (const char c : name) {
    // Doubles an inner quote: a"b becomes "a""b". Quoting also keeps upper and lower case in
    // PostgreSQL, which folds unquoted names to lower case, so other statements must quote these
    // names too.
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Takes the table by non-const reference because ColumnTypeName fills in missing text sizes on the
// way. A table without name or columns raises EQ6InternalError.
std::string CreateTableStatement(TDbTable& table, TDbDialect dialect) {
  if (table.Name.empty() || table.Fields.empty()) throw EQ6InternalError("CreateTable");
  std::string sql = "CREATE TABLE " + QuoteIdentifier(table.Name) + "\n(\n";
  for (std::size_t i = 0; i < table.Fields.size(); ++i) {
    TDbField& field = table.Fields[i];
    sql += QuoteIdentifier(field.Name) + " " + ColumnTypeName(field, dialect);
    sql += i + 1 < table.Fields.size() ? ",\n" : "\n";
  }
  return sql + ");";
}

void CreateObjectFields(TDbTable& table) {
  // Drops whatever columns the table already had but keeps its name. Since the larger groups all
  // end up here, a group must be called before any column is added.
  table.Fields.clear();
  table.Add("IDGUID", F::Guid);
  table.Add("NAME", F::WideString);
  table.Add("ENGNAME", F::WideString);
  table.Add("LASTCHANGE", F::DateTime);
}

void CreateSimpleFields(TDbTable& table) {
  CreateObjectFields(table);
  table.Add("BINDATA", F::Blob);
}

// Yields ten columns: four from the object group, BINDATA and the five below. A table's own first
// column, such as OPTNO in "scenarios", therefore has index 10.
void CreateModelFields(TDbTable& table) {
  CreateSimpleFields(table);
  table.Add("LANGID", F::Integer);
  table.Add("COMMENT", F::Memo);
  table.Add("ENGCOMMENT", F::Memo);
  table.Add("COLOR", F::Integer);
  table.Add("OWNER", F::Guid);
}

// Holds 46 indexes: 3 aggregates, 9 from 1 to 9 and 34 from 12 to 45. The static is filled on the
// first call and the reference stays valid afterwards.
const std::vector<int>& ResultEmissionIndexes() {
  static const std::vector<int> indexes = [] {
    std::vector<int> out{-2, -1, -3};
    AppendRange(out, 1, 9);
    AppendRange(out, 12, 45);
    return out;
  }();
  return indexes;
}

const std::vector<std::string>& CumulativeFieldNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    // The part changes fastest: four names for KEA, then four for KEV, then four for KSA. Each
    // part passes through NameToFileName, so take the names from this list instead of spelling
    // them out.
    for (const char* sum : {"KEA", "KEV", "KSA"})
      for (const char* part : {"nichterneuerbar", "erneuerbar", "andere", "Summe"})
        out.push_back(sum + NameToFileName(part));
    return out;
  }();
  return names;
}

// Gives 64 columns: 4 object columns, PRODUCT and PRODUNIT, 46 emission columns and 12 cumulative
// ones. Both result tables of the processes use it, so a change here alters both.
void CreateResultFields(TDbTable& table) {
  CreateObjectFields(table);
  table.Add("PRODUCT", F::String);
  table.Add("PRODUNIT", F::String, 20);
  AddFloats(table, ResultEmissionIndexes());
  for (const std::string& name : CumulativeFieldNames()) table.Add(name, F::Float);
}

// Stops at 34, which gives 32 columns; 35 to 45 appear only in the result and externality lists.
const std::vector<int>& GhgFactorIndexes() {
  static const std::vector<int> indexes = [] {
    std::vector<int> out;
    AppendRange(out, 1, 9);
    AppendRange(out, 12, 34);
    return out;
  }();
  return indexes;
}

const std::vector<int>& ExternalityIndexes() {
  static const std::vector<int> indexes = [] {
    // The order is deliberate data, not a sorted range: 12 comes first, then 1 to 9, 40 to 45 and
    // 35 to 39, 21 columns in all. Sorting it would move the columns of "externalities".
    std::vector<int> out{12};
    AppendRange(out, 1, 9);
    AppendRange(out, 40, 45);
    AppendRange(out, 35, 39);
    return out;
  }();
  return indexes;
}

TDbTable CollectionTable(TCollectionSlot slot) {
  TDbTable table;
  // There is no default: a slot value outside these cases returns a table without name and
  // columns, which CreateTableStatement rejects.
  switch (slot) {
    case TCollectionSlot::Products:
      table.Name = "products";
      ProductFields(table);
      break;
    case TCollectionSlot::Processes:
      table.Name = "processes";
      ProcessFields(table);
      break;
    case TCollectionSlot::Scenarios:
      table.Name = "scenarios";
      ScenarioFields(table);
      break;
    case TCollectionSlot::Categories:
      table.Name = "categories";
      CreateModelFields(table);
      table.Add("SELECTABLE", F::String, 21);
      break;
    case TCollectionSlot::CostFactors:
      table.Name = "economic_factors";
      CreateModelFields(table);
      table.Add("IRATE", F::Float);
      break;
    case TCollectionSlot::GHGFactors:
      table.Name = "ghg_factors";
      CreateModelFields(table);
      AddFloats(table, GhgFactorIndexes());
      break;
    case TCollectionSlot::Externalities:
      table.Name = "externalities";
      CreateModelFields(table);
      AddFloats(table, ExternalityIndexes());
      break;
    case TCollectionSlot::Standards:
      table.Name = "standards";
      CreateModelFields(table);
      break;
    case TCollectionSlot::Sources:
      table.Name = "sources";
      CreateModelFields(table);
      break;
    case TCollectionSlot::References:
      table.Name = "reference";
      CreateModelFields(table);
      break;
  }
  return table;
}

TDbTable DirectEmissionsTable() {
  TDbTable table{"proc_direct_emissions", {}};
  CreateResultFields(table);
  return table;
}

TDbTable ProcessInputsTable() {
  TDbTable table{"proc_inputs", {}};
  CreateObjectFields(table);
  table.Add("KindOfInput", F::Integer);
  table.Add("INPUTGUID", F::Guid);
  table.Add("LINKINPUT", F::String);
  table.Add("INPUTVALUE", F::Float);
  table.Add("TGUID", F::Guid);
  table.Add("TSYSTEM", F::String);
  table.Add("TLENGTH", F::Float);
  return table;
}

TDbTable ProcessOutputsTable() {
  TDbTable table{"proc_outputs", {}};
  CreateObjectFields(table);
  table.Add("OUTPUTGUID", F::Guid);
  table.Add("Factor", F::Float);
  table.Add("CREDITGUID", F::Guid);
  return table;
}

TDbTable ProcessResultsTable() {
  TDbTable table{"proc_sum_emissions", {}};
  CreateResultFields(table);
  return table;
}

TDbTable LocationsTable() {
  TDbTable table{"locations", {}};
  CreateObjectFields(table);
  table.Add("SIBBLING", F::Guid);
  table.Add("CHILD", F::Guid);
  table.Add("PARENT", F::Guid);
  table.Add("COUNTRYCODE", F::Word);
  table.Add("KINDLOCATION", F::Word);
  table.Add("LANGUANGE", F::Word);
  return table;
}

TDbTable UsersTable() {
  TDbTable table{"users", {}};
  // Added by hand without the object group, so "users" has no ENGNAME or LASTCHANGE, and the
  // object columns cannot be written to it as a whole.
  table.Add("IDGUID", F::Guid);
  table.Add("NAME", F::String);
  table.Add("EMAIL", F::String);
  table.Add("PARENT", F::Guid);
  return table;
}

TDbTable ReferenceLinksTable() {
  TDbTable table{"reference_links", {}};
  // These two are the only required columns of the layouts. The table has no IDGUID, so an
  // updating TRowWriter would have to be given another key column.
  table.Add("idObject", F::Guid, 0, true);
  table.Add("iReference", F::Guid, 0, true);
  // ROW is a reserved word in PostgreSQL, so this name works there only in quotes.
  table.Add("row", F::Integer);
  return table;
}

}  // namespace lirvo
