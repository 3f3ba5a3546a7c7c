/*
 * Opens an SQLite file or a PostgreSQL database through SOCI and moves rows in and out in a form
 * that suits either dialect. A TSelConnection picks the kind; Open yields a TProjectDatabase,
 * whose session TRowWriter and TTextQuery borrow, so it must outlive them. TRowWriter prepares one
 * INSERT or UPDATE over fixed slots, and Write refills the slots and runs it for each row.
 * TTextQuery fetches its columns as text; TextColumn and BlobFromQuery are the counterparts of the
 * conversions made when writing. Names cut to their column's size are noted on the database until
 * TakeNotes collects them.
 */
#include "exchange/database/database_connection.h"

#include "core/errors.h"
#include "core/text_encoding.h"
#include "exchange/database/database_session.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace lirvo {
namespace {

constexpr const char* kCreateFailed = "Fehler beim Anlegen der leeren Datenbank";

/// `value` with every character but letters, digits and "-._~" written as
/// %XX, so that no quote, blank, backslash, colon or at sign in it can end
/// it or start another part of the connection address.
std::string PercentEncode(const std::string& value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : value) {
    // isalnum is undefined for negative values, which a plain char may have beyond ASCII. The
    // unsigned byte also gives the right digits: "a b@" becomes "a%20b%40".
    const auto b = static_cast<unsigned char>(c);
    if (std::isalnum(b) || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kDigits[b >> 4];
      encoded += kDigits[b & 15];
    }
  }
  return encoded;
}

std::string HexEncode(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Two digits for each byte, high half first, so byte i lands at 2i and 2i+1: the byte 0xAF
  // becomes "af".
  std::string hex(bytes.size() * 2, '0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    hex[2 * i] = kDigits[b >> 4];
    hex[2 * i + 1] = kDigits[b & 15];
  }
  return hex;
}

// Answers -1 for anything that is no hex digit; HexDecode tests for it before it combines two
// digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string HexDecode(const std::string& hex) {
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    // The position in the message counts hex digits, not decoded bytes.
    if (high < 0 || low < 0) throw EQ6Error("blob: no hex digits at " + std::to_string(i));
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

/// The shortest text that reads back as `value` exactly.
std::string NumberText(double value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ec == std::errc{} ? end : buffer);
}

// Wraps an error of the database library in an EQ6Error, the type that ServerDatabaseNames catches
// to go on to its next login. Being noreturn, it may stand at the end of functions that have to
// return a value.
[[noreturn]] void RaiseDatabaseError(const std::string& what, const std::exception& error) {
  throw EQ6Error(what + ": " + error.what());
}

}  // namespace

// ---- Dates ----------------------------------------------------------------------------------

std::string DateToIso(TDateTime date, int digits) {
  // Units in a second: with 6 digits the scale is 1000000, and a day has 86400000000 units. The
  // time is handled as a whole number of these units, so rounding happens once and not separately
  // for hours, minutes and seconds.
  long long scale = 1;
  for (int i = 0; i < digits; ++i) scale *= 10;
  const long long perDay = 86400LL * scale;
  long double day = std::floor(static_cast<long double>(date));
  long long units = std::llroundl((static_cast<long double>(date) - day) * static_cast<long double>(perDay));
  // A time within half a unit of midnight rounds up to a full day. Without the carry it would be
  // written as 24:00:00 of the old day instead of 00:00:00 of the next.
  if (units >= perDay) {
    units -= perDay;
    day += 1;
  }
  int year = 0, month = 0, dayOfMonth = 0;
  DecodeDate(static_cast<double>(day), year, month, dayOfMonth);
  const long long seconds = units / scale;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02lld:%02lld:%02lld", year, month, dayOfMonth, seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  std::string iso = text;
  if (digits > 0) {
    // The fraction loses its leading zeros as a number and gets them back here: 500 units with 6
    // digits become ".000500".
    const std::string fraction = std::to_string(units % scale);
    iso += "." + std::string(static_cast<std::size_t>(digits) - fraction.size(), '0') + fraction;
  }
  return iso;
}

std::optional<TDateTime> IsoToDate(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  // The separator may be a blank or a T; it is suppressed and not counted, and neither is %n. An
  // answer of 6 therefore means that all the date and time fields were read, and used tells where
  // a fraction may begin.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%*1[ T]%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second,
                  &used) < 6)
    return std::nullopt;
  long double fraction = 0;
  long double place = 0.1L;
  std::size_t i = static_cast<std::size_t>(used);
  // Each digit is worth a tenth of the one before: ".25" adds 2 * 0.1 and 5 * 0.01. Any number of
  // digits is taken, so the 6 and the 9 digits that TFillSlot writes are both read.
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, place /= 10) fraction += (text[i] - '0') * place;
  // Second 60 is let through as a leap second; the sum below simply carries it into the next
  // minute.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  // The time becomes a fraction of a day on top of the day number: 06:00:00 is 21600 seconds and
  // adds 0.25.
  const long double seconds = hour * 3600.0L + minute * 60.0L + second + fraction;
  return static_cast<double>(static_cast<long double>(EncodeDate(year, month, day)) + seconds / 86400.0L);
}

// ---- The choice -----------------------------------------------------------------------------

bool TSelConnection::IsSQL() const {
  return KindConnection == TKindConnection::ckLocalSQL || KindConnection == TKindConnection::ckSQLServer;
}

std::string TSelConnection::Description() const {
  if (KindConnection == TKindConnection::ckAccess) return "DB: " + FileName;
  if (IsSQL()) return "SQL-Server: " + DBName;
  return {};
}

std::string TSelConnection::ServerParameters() const {
  std::string address = "postgresql://";
  // Without a password the server knows the user from the system: the
  // socket's peer or the user's password file.
  if (UsePassWord && !UserName.empty()) address += PercentEncode(UserName) + ":" + PercentEncode(PassWord) + "@";
  if (KindConnection == TKindConnection::ckSQLServer) address += PercentEncode(ServerName);
  if (Port > 0) address += ":" + std::to_string(Port);
  // The closing parameter also keeps the address a list of parameters for
  // the database layer, which would otherwise take it for a single name.
  return address + "/" + PercentEncode(DBName) + "?application_name=lirvo";
}

// ---- What a server offers ------------------------------------------------------------------

std::vector<std::string> ServerDatabaseNames(const TSelConnection& choice) {
  if (!choice.IsSQL()) throw EQ6Error("Cannot access system database");
  // Listing the databases needs a login to one of them. "postgres" usually exists and is tried
  // first; the chosen database follows for servers where the user may not enter it.
  std::vector<std::string> logins{"postgres"};
  if (!choice.DBName.empty() && choice.DBName != "postgres") logins.push_back(choice.DBName);
  std::optional<EQ6Error> failure;
  for (const std::string& name : logins) {
    TSelConnection login = choice;
    login.DBName = name;
    std::unique_ptr<TProjectDatabase> db;
    try {
      db = TProjectDatabase::Open(login, true);
    } catch (const EQ6Error& error) {
      // The first failure is kept, so the user reads about the first login and not about the last
      // fallback.
      if (!failure) failure = error;
      continue;
    }
    std::vector<std::string> names;
    // Templates, databases closed to connections and those this user may not connect to are left
    // out, because choosing one could not succeed.
    TTextQuery query(*db,
                     "SELECT datname FROM pg_catalog.pg_database WHERE datallowconn AND NOT datistemplate "
                     "AND has_database_privilege(datname, 'CONNECT') ORDER BY datname",
                     1);
    while (query.Next()) names.push_back(query.Text(0));
    return names;
  }
  // Reached only when every login failed. The list of logins is never empty, so failure holds an
  // error here.
  throw *failure;
}

std::vector<std::string> KnownServerNames(const std::vector<std::string>& recent,
                                          const std::vector<std::string>& socketFolders) {
  std::vector<std::string> names;
  const auto add = [&names](const std::string& name) {
    // Keeps the order of arrival and drops empty names and repeats, so recent servers stay ahead
    // of the socket folders.
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const std::string& name : recent) add(name);
  // A folder reached by two names (/var/run is often /run) is offered once.
  std::vector<std::filesystem::path> seen;
  for (const std::string& folder : socketFolders) {
    std::error_code ec;
    // A folder that does not exist sets ec and is passed over without an exception.
    const std::filesystem::path real = std::filesystem::canonical(folder, ec);
    if (ec || std::find(seen.begin(), seen.end(), real) != seen.end()) continue;
    for (std::filesystem::directory_iterator entry(real, ec), end; !ec && entry != end; entry.increment(ec)) {
      const std::string file = entry->path().filename().string();
      // A running server keeps a socket such as ".s.PGSQL.5432" in the folder and a ".lock" file
      // beside it. The lock file alone does not count as a server.
      if (file.starts_with(".s.PGSQL.") && !file.ends_with(".lock")) {
        seen.push_back(real);
        // The folder is offered under the name it was given, while seen compares the resolved
        // path. One socket is enough, hence the break.
        add(folder);
        break;
      }
    }
  }
  return names;
}

// ---- The open database ----------------------------------------------------------------------

TProjectDatabase::TProjectDatabase(std::unique_ptr<TImpl> impl) : FImpl(std::move(impl)) {}
// Defined here, where TImpl is a complete type, as deleting it through the unique_ptr requires.
TProjectDatabase::~TProjectDatabase() = default;

std::unique_ptr<TProjectDatabase> TProjectDatabase::OpenFile(const std::string& fileName, bool mustExist) {
  std::error_code ec;
  // The overload with ec answers false on an error, so an unreadable path counts as missing and
  // does not throw a filesystem error.
  const bool exists = std::filesystem::is_regular_file(fileName, ec);
  if (fileName.empty() || (mustExist && !exists)) throw EQ6Error(kCreateFailed);
  // The file name goes into SOCI's parameter text in double quotes, which
  // cannot hold one themselves.
  if (fileName.find('"') != std::string::npos)
    throw EQ6Error(std::string(kCreateFailed) + ": " + fileName + ": a file name with '\"' cannot be used");
  auto impl = std::make_unique<TImpl>();
  impl->Dialect = TDbDialect::SQLite;
  try {
    // SQLite creates a missing file when it opens it. With mustExist false, a new name thus gives
    // an empty database.
    impl->Sql.open(*soci::factory_sqlite3(), "db=\"" + fileName + "\"");
  } catch (const std::exception& e) {
    RaiseDatabaseError(std::string(kCreateFailed) + " " + fileName, e);
  }
  return std::unique_ptr<TProjectDatabase>(new TProjectDatabase(std::move(impl)));
}

std::unique_ptr<TProjectDatabase> TProjectDatabase::Open(const TSelConnection& choice, bool mustExist) {
  // mustExist matters for files only; a server database that is missing makes the connection
  // itself fail.
  if (!choice.IsSQL()) return OpenFile(choice.FileName, mustExist);
  auto impl = std::make_unique<TImpl>();
  impl->Dialect = TDbDialect::PostgreSQL;
  try {
    impl->Sql.open(*soci::factory_postgresql(), choice.ServerParameters());
  } catch (const std::exception& e) {
    RaiseDatabaseError("Connection to DB failed", e);
  }
  return std::unique_ptr<TProjectDatabase>(new TProjectDatabase(std::move(impl)));
}

TDbDialect TProjectDatabase::Dialect() const { return FImpl->Dialect; }

std::vector<std::string> TProjectDatabase::TableNames() {
  const char* sql = FImpl->Dialect == TDbDialect::SQLite
                        ? "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"
                        : "SELECT table_name FROM information_schema.tables "
                          "WHERE table_schema = current_schema() ORDER BY table_name";
  std::vector<std::string> names;
  TTextQuery query(*this, sql, 1);
  while (query.Next()) names.push_back(query.Text(0));
  return names;
}

bool TProjectDatabase::TableExists(const std::string& name) {
  const std::vector<std::string> names = TableNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

void TProjectDatabase::EnsureTable(TDbTable& table) {
  // An existing table is kept as it is; its columns are not compared with the description.
  if (TableExists(table.Name)) return;
  const std::string sql = CreateTableStatement(table, FImpl->Dialect);
  try {
    FImpl->Sql << sql;
  } catch (const std::exception& e) {
    throw EQ6Error(std::string("Error ") + e.what() + "\r\n" + sql);
  }
}

void TProjectDatabase::ClearTable(const std::string& name) {
  // A missing table counts as already empty, just as CountRows answers 0 for it. The table itself
  // stays, only its rows go.
  if (TableExists(name)) Execute("DELETE FROM " + QuoteIdentifier(name));
}

long long TProjectDatabase::CountRows(const std::string& name) {
  if (!TableExists(name)) return 0;
  TTextQuery query(*this, "SELECT COUNT(*) FROM " + QuoteIdentifier(name), 1);
  return query.Next() ? std::stoll(query.Text(0)) : 0;
}

void TProjectDatabase::Execute(const std::string& sql) {
  try {
    FImpl->Sql << sql;
  } catch (const std::exception& e) {
    // The statement is appended to the message, since the library's text alone may not show which
    // one failed.
    throw EQ6Error(std::string(e.what()) + "\r\n" + sql);
  }
}

void TProjectDatabase::Begin() { FImpl->Sql.begin(); }
// Hands over the notes and leaves an empty list behind, so each note is reported once.
std::vector<std::string> TProjectDatabase::TakeNotes() { return std::exchange(FImpl->Notes, {}); }

void TProjectDatabase::Commit() { FImpl->Sql.commit(); }
void TProjectDatabase::Rollback() { FImpl->Sql.rollback(); }

// ---- Rows -----------------------------------------------------------------------------------

TDbColumns::TDbColumns(const TDbTable& table) : FTable(table) {
  for (std::size_t i = 0; i < FTable.Fields.size(); ++i) FIndex.emplace(FTable.Fields[i].Name, i);
}

std::size_t TDbColumns::Index(const std::string& name) const {
  const auto found = FIndex.find(name);
  // An unknown column is a mistake in the program and not in the data, hence the internal error.
  if (found == FIndex.end()) throw EQ6InternalError("table " + FTable.Name + " has no column " + name);
  return found->second;
}

namespace {

/// How a column's value is handed to the statement.
enum class TBind { Text, Number, Integer };

TBind BindOf(TDbFieldType type, TDbDialect dialect) {
  switch (type) {
    case TDbFieldType::SmallInt:
    case TDbFieldType::Integer:
    case TDbFieldType::Word:
    case TDbFieldType::Boolean:
    case TDbFieldType::AutoInc: return TBind::Integer;
    case TDbFieldType::Float:
    // PostgreSQL gets these numbers as their shortest exact text, which Placeholder casts to the
    // column's type; SQLite takes the double directly.
    case TDbFieldType::Currency: return dialect == TDbDialect::SQLite ? TBind::Number : TBind::Text;
    default: return TBind::Text;
  }
}

bool IsBlob(TDbFieldType type) { return type == TDbFieldType::Blob || type == TDbFieldType::Graphic; }
bool IsDate(TDbFieldType type) {
  return type == TDbFieldType::Date || type == TDbFieldType::Time || type == TDbFieldType::DateTime;
}

/// The placeholder of parameter `n` with the conversion its column needs.
std::string Placeholder(const TDbField& field, TDbDialect dialect, std::size_t n) {
  const std::string p = ":p" + std::to_string(n);
  // SQLite would store a bound text as text. The cast makes the value a blob with the same bytes.
  if (dialect == TDbDialect::SQLite) return IsBlob(field.Type) ? "CAST(" + p + " AS BLOB)" : p;
  // The counterpart of HexEncode in TFillSlot::SetText; the two have to change together.
  if (IsBlob(field.Type)) return "decode(" + p + ", 'hex')";
  if (IsDate(field.Type)) return "CAST(" + p + " AS timestamp)";
  if (field.Type == TDbFieldType::Float) return "CAST(" + p + " AS double precision)";
  if (field.Type == TDbFieldType::Currency) return "CAST(" + p + " AS numeric)";
  // PostgreSQL converts integer to boolean but has no such cast from bigint, so the value takes
  // the step through integer.
  if (field.Type == TDbFieldType::Boolean) return "CAST(CAST(" + p + " AS integer) AS boolean)";
  return p;
}

}  // namespace

// The buffers of one parameter. The prepared statement keeps references to them, so a slot must
// stay at its address as long as the statement lives; Write changes only the contents.
struct TRowWriter::TSlot {
  TBind Bind = TBind::Text;
  TDbFieldType Type = TDbFieldType::String;
  std::string Text;
  double Number = 0;
  long long Integer = 0;
  soci::indicator Indicator = soci::i_null;
};

TRowWriter::TRowWriter(TProjectDatabase& db, const TDbColumns& columns, TKind kind, const std::string& key)
    : FDialect(db.Dialect()), FNotes(&db.Impl().Notes), FColumns(columns) {
  const std::vector<TDbField>& fields = columns.Table().Fields;
  // An update needs one slot more than there are columns, for the key in its WHERE clause. With 3
  // columns, p1 to p3 are the new values and p4 is the key.
  FSlotCount = fields.size() + (kind == TKind::UpdateByGuid ? 1 : 0);
  FSlots = std::make_unique<TSlot[]>(FSlotCount);
  std::string sql;
  if (kind == TKind::Insert) {
    std::string names, values;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      names += (i ? ", " : "") + QuoteIdentifier(fields[i].Name);
      values += (i ? ", " : "") + Placeholder(fields[i], FDialect, i + 1);
    }
    sql = "INSERT INTO " + QuoteIdentifier(columns.Table().Name) + " (" + names + ") VALUES (" + values + ")";
  } else {
    FGuidIndex = columns.Index(key);
    sql = "UPDATE " + QuoteIdentifier(columns.Table().Name) + " SET ";
    // The key column is set as well, to the same value that the WHERE clause looks for, because
    // both slots are filled from the same field of the row.
    for (std::size_t i = 0; i < fields.size(); ++i)
      sql += (i ? ", " : "") + QuoteIdentifier(fields[i].Name) + " = " + Placeholder(fields[i], FDialect, i + 1);
    sql += " WHERE " + QuoteIdentifier(key) + " = " + Placeholder(fields[*FGuidIndex], FDialect, fields.size() + 1);
  }
  for (std::size_t i = 0; i < FSlotCount; ++i) {
    // The extra slot takes the type of the key column, so that it is bound and converted in the
    // same way.
    const TDbFieldType type = i < fields.size() ? fields[i].Type : fields[*FGuidIndex].Type;
    FSlots[i].Type = type;
    FSlots[i].Bind = BindOf(type, FDialect);
  }
  soci::session& session = db.Impl().Sql;
  try {
    // SOCI needs this order: allocate, prepare, attach the variables, then bind. The variables are
    // matched to the placeholders by position, so slots must follow the order in which the SQL
    // text names them.
    FStatement = std::make_unique<soci::statement>(session);
    FStatement->alloc();
    FStatement->prepare(sql);
    for (std::size_t i = 0; i < FSlotCount; ++i) {
      TSlot& slot = FSlots[i];
      switch (slot.Bind) {
        case TBind::Text: FStatement->exchange(soci::use(slot.Text, slot.Indicator)); break;
        case TBind::Number: FStatement->exchange(soci::use(slot.Number, slot.Indicator)); break;
        case TBind::Integer: FStatement->exchange(soci::use(slot.Integer, slot.Indicator)); break;
      }
    }
    FStatement->define_and_bind();
  } catch (const std::exception& e) {
    RaiseDatabaseError("table " + columns.Table().Name, e);
  }
}

TRowWriter::~TRowWriter() = default;

namespace {

/// Puts `value` into `slot` as its column's type asks.
struct TFillSlot {
  TDbDialect Dialect;
  std::string& Text;
  double& Number;
  long long& Integer;
  soci::indicator& Indicator;
  TDbFieldType Type;
  TBind Bind;
  int Size;
  const std::string& Column;
  std::vector<std::string>& Notes;

  void SetNumber(double v) {
    // NaN marks an unknown number and is stored as NULL.
    if (std::isnan(v)) {
      Indicator = soci::i_null;
      return;
    }
    Indicator = soci::i_ok;
    if (Bind == TBind::Number) Number = v;
    else if (Bind == TBind::Integer) Integer = std::llround(v);
    else Text = NumberText(v);
  }
  void SetInteger(std::int64_t v) {
    Indicator = soci::i_ok;
    if (Bind == TBind::Integer) Integer = v;
    else if (Bind == TBind::Number) Number = static_cast<double>(v);
    else Text = std::to_string(v);
  }
  void SetText(const std::string& text) {
    Indicator = soci::i_ok;
    std::string cut;
    // Only sized text columns are cut. Counting is in characters, not bytes: 43 characters in a
    // column of 40 are cut to 40 and leave a note saying so.
    if ((Type == TDbFieldType::String || Type == TDbFieldType::WideString) && Size > 0) {
      // The sized columns hold names (of the object or of the objects it
      // names). One too long for its column is cut at a character boundary,
      // in either dialect, and the cut is noted, rather than the object (and
      // with a process the whole export) being lost or left to the server.
      const std::size_t characters = CharacterCount(text);
      if (characters > static_cast<std::size_t>(Size)) {
        cut = CutToCharacters(text, static_cast<std::size_t>(Size));
        Notes.push_back("column " + Column + ": " + std::to_string(characters) + " characters, cut to " +
                        std::to_string(Size));
      }
    }
    const std::string& v = cut.empty() ? text : cut;
    if (Bind == TBind::Text) {
      // The hex form keeps zero bytes and bytes that are no valid text intact on the way to the
      // server.
      Text = IsBlob(Type) && Dialect == TDbDialect::PostgreSQL ? HexEncode(v) : v;
      return;
    }
    // A number column given a text: the text must read as a number.
    double number = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
    // The whole text has to be used up: "1,5" stops at the comma and is refused, and so is an
    // empty text. This error is raised before the statement runs, so the row is not written.
    if (ec != std::errc{} || end != v.data() + v.size()) throw EQ6Error("no number: '" + v + "'");
    SetNumber(number);
  }

  void operator()(std::monostate) { Indicator = soci::i_null; }
  void operator()(std::int64_t v) { SetInteger(v); }
  void operator()(double v) { SetNumber(v); }
  void operator()(const std::string& v) { SetText(v); }
  void operator()(bool v) { SetInteger(v ? 1 : 0); }
  void operator()(TDbDate v) {
    if (!std::isfinite(v.Value)) {
      Indicator = soci::i_null;
      return;
    }
    // PostgreSQL timestamps hold microseconds, so 6 digits are all it can keep. SQLite stores the
    // text itself and gets 9, which brings the date back more closely.
    SetText(DateToIso(v.Value, Dialect == TDbDialect::SQLite ? 9 : 6));
  }
  void operator()(const TGUID& v) { SetText(GUIDToString(v)); }
};

}  // namespace

long long TRowWriter::Write(const TDbRow& row) {
  const std::size_t fields = FColumns.Table().Fields.size();
  // Every slot is filled anew for each row, its indicator included; a slot passed over would send
  // the value of the previous row.
  for (std::size_t i = 0; i < FSlotCount; ++i) {
    TSlot& slot = FSlots[i];
    const TDbValue& value = i < fields ? row.At(i) : row.At(*FGuidIndex);
    const TDbField& field = i < fields ? FColumns.Table().Fields[i] : FColumns.Table().Fields[*FGuidIndex];
    // A column size of 0 is taken as 255 characters.
    std::visit(TFillSlot{FDialect, slot.Text, slot.Number, slot.Integer, slot.Indicator, slot.Type, slot.Bind,
                         field.Size == 0 ? 255 : field.Size, field.Name, *FNotes},
               value);
  }
  try {
    FStatement->execute(true);
    // For an update, 0 means that no row carries the key, which lets a caller tell a missing
    // object from a changed one.
    return FStatement->get_affected_rows();
  } catch (const soci::soci_error& e) {
    RaiseDatabaseError("table " + FColumns.Table().Name, e);
  }
}

// ---- Queries --------------------------------------------------------------------------------

TTextQuery::TTextQuery(TProjectDatabase& db, const std::string& sql, int columns, std::vector<std::string> params)
    : FParams(std::move(params)), FValues(static_cast<std::size_t>(columns)),
      FIndicators(static_cast<std::size_t>(columns), soci::i_null) {
  try {
    // The result and parameter strings are attached by reference. That is why the parameters are
    // moved into a member first and the vectors get their final size before this point; resizing
    // them later would leave the statement with dangling references.
    FStatement = std::make_unique<soci::statement>(db.Impl().Sql);
    FStatement->alloc();
    FStatement->prepare(sql);
    for (std::size_t i = 0; i < FValues.size(); ++i) FStatement->exchange(soci::into(FValues[i], FIndicators[i]));
    for (std::string& param : FParams) FStatement->exchange(soci::use(param));
    FStatement->define_and_bind();
    // Executing with true already fetches the first row, and the answer tells whether there is
    // one.
    FHasRow = FStatement->execute(true);
  } catch (const soci::soci_error& e) {
    RaiseDatabaseError(sql, e);
  }
}

TTextQuery::~TTextQuery() = default;

bool TTextQuery::Next() {
  // The first row was fetched by the constructor, so the first call only reports it. With two
  // rows, the second call fetches row 2 and the third answers false.
  if (FFirst) {
    FFirst = false;
    return FHasRow;
  }
  try {
    return FStatement->fetch();
  } catch (const soci::soci_error& e) {
    RaiseDatabaseError("fetch", e);
  }
}

std::optional<std::string> TTextQuery::Get(int i) const {
  const auto index = static_cast<std::size_t>(i);
  // Tells NULL from an empty text. The values belong to the current row and are overwritten by the
  // next call of Next; the answer is a copy.
  if (FIndicators[index] == soci::i_null) return std::nullopt;
  return FValues[index];
}

// Builds the select expression that lets TTextQuery read a column of any type into a string. On a
// server a blob arrives as hex digits, which BlobFromQuery has to decode afterwards; SQLite
// delivers its bytes unchanged.
std::string TextColumn(TDbDialect dialect, const TDbField& field) {
  const std::string name = QuoteIdentifier(field.Name);
  if (dialect == TDbDialect::SQLite) return IsBlob(field.Type) ? name : "CAST(" + name + " AS TEXT)";
  if (IsBlob(field.Type)) return "encode(" + name + ", 'hex')";
  // Cast directly, a boolean would read "true" or "false"; by way of integer it reads "1" or "0",
  // the form in which TFillSlot writes it.
  if (field.Type == TDbFieldType::Boolean) return "CAST(CAST(" + name + " AS integer) AS text)";
  return "CAST(" + name + " AS text)";
}

std::string BlobFromQuery(TDbDialect dialect, const std::string& text) {
  return dialect == TDbDialect::PostgreSQL ? HexDecode(text) : text;
}

std::string InsertionOrder(TDbDialect dialect) {
  // A server keeps no row order, and a row's place in the heap is not the
  // order it came in; the inserting transaction and its command number are.
  return dialect == TDbDialect::SQLite ? "rowid" : "CAST(CAST(xmin AS text) AS bigint), CAST(CAST(cmin AS text) AS bigint)";
}

}  // namespace lirvo
