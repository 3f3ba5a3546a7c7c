/// The connection to a project database: the kept choice of the target (an
/// SQLite file or a PostgreSQL server) and an open database of either kind.
#ifndef EXCHANGE_DATABASE_DATABASE_CONNECTION_H
#define EXCHANGE_DATABASE_DATABASE_CONNECTION_H

#include "exchange/database/database_tables.h"

#include "core/clock.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

/// The kind of a database connection. The file kind is an SQLite file, the
/// two server kinds a PostgreSQL server on this machine (its socket) or on
/// the network; kind 3 is never chosen and counts as neither.
enum class TKindConnection { ckNone = 0, ckAccess = 1, ckLocalSQL = 2, ckLocalSQL2005Deprecated = 3, ckSQLServer = 4 };

/// The kept choice of the target database while the program runs. Nothing
/// of it is written to disk; the password lives only in this object.
class TSelConnection {
 public:
  TKindConnection KindConnection = TKindConnection::ckNone;
  std::string FileName;    ///< the SQLite file
  std::string ServerName;  ///< the server's host name or address (network kind)
  int Port = 0;            ///< the server's port; 0: the default
  std::string DBName;      ///< the database on the server
  std::string UserName;
  std::string PassWord;
  /// Log in with user name and password; otherwise without a password (the
  /// socket peer's identity or the user's password file).
  bool UsePassWord = false;
  bool FileMustExist = false;
  bool DBReadOnly = false;

  /// True for the two server kinds.
  bool IsSQL() const;
  /// "DB: " + file name for a file, "SQL-Server: " + database name for a
  /// server kind, empty otherwise.
  std::string Description() const;
  /// The address of a server kind's database (a libpq URI), every value
  /// percent-encoded (a quote, blank or backslash in a value stays part of
  /// it): user and password (only with UsePassWord), host (network kind
  /// only; the local kind goes through the local socket), port, database.
  std::string ServerParameters() const;
};

/// The databases of the server `choice` names that its user may connect to,
/// in name order, read from the server's catalogue; the templates a server
/// makes new databases from are left out. Logs in as the choice says, into
/// the server's maintenance database "postgres" first, then into the
/// database the choice names. EQ6Error "Cannot access system database" for
/// a choice of no server kind; EQ6Error "Connection to DB failed" with the
/// server's answer when no log-in works.
std::vector<std::string> ServerDatabaseNames(const TSelConnection& choice);

/// The folders where this machine's PostgreSQL servers keep their sockets
/// (a libpq host may name such a folder).
inline const std::vector<std::string> kSocketFolders{"/run/postgresql", "/var/run/postgresql", "/tmp"};
/// The servers the connection dialog offers: `recent` first, then each of
/// `socketFolders` that holds a server's socket (".s.PGSQL.<port>"); every
/// name once, empty ones left out. Servers elsewhere on the network do not
/// announce themselves and are not found.
std::vector<std::string> KnownServerNames(const std::vector<std::string>& recent,
                                          const std::vector<std::string>& socketFolders = kSocketFolders);

/// The ISO text of a date value: "YYYY-MM-DD HH:MM:SS" and the fraction of
/// the second with `digits` digits (9 keep every bit of the value, 6 is what
/// a PostgreSQL timestamp holds).
std::string DateToIso(TDateTime date, int digits);
/// The date value of an ISO text as DateToIso writes it (also with a "T"
/// or fewer digits); none for a text that is no date.
std::optional<TDateTime> IsoToDate(const std::string& text);

/// An open project database: an SQLite file or a PostgreSQL database.
class TProjectDatabase {
 public:
  struct TImpl;

  ~TProjectDatabase();
  TProjectDatabase(const TProjectDatabase&) = delete;
  TProjectDatabase& operator=(const TProjectDatabase&) = delete;

  /// Opens the database the choice names; the file kind (and ckNone) opens
  /// the SQLite file, created empty when it is missing unless `mustExist`.
  /// EQ6Error "Fehler beim Anlegen der leeren Datenbank" for a file that
  /// must exist and does not, or cannot be created; EQ6Error with the
  /// server's answer when a server refuses the connection.
  [[nodiscard]] static std::unique_ptr<TProjectDatabase> Open(const TSelConnection& choice, bool mustExist);
  /// Opens (or creates) the SQLite file `fileName`.
  [[nodiscard]] static std::unique_ptr<TProjectDatabase> OpenFile(const std::string& fileName, bool mustExist);

  TDbDialect Dialect() const;
  /// The names of the database's tables (of its default schema on a server).
  std::vector<std::string> TableNames();
  /// True when a table of exactly this name exists (case-sensitive).
  bool TableExists(const std::string& name);
  /// Creates `table` when it does not exist.
  void EnsureTable(TDbTable& table);
  /// Deletes every row of the table `name` when it exists.
  void ClearTable(const std::string& name);
  /// The number of rows of the table `name`; 0 when it does not exist.
  long long CountRows(const std::string& name);
  /// Runs a statement without parameters (definitions only; values are
  /// always bound).
  void Execute(const std::string& sql);

  void Begin();
  void Commit();
  void Rollback();

  /// What the row writers changed to make a value fit ("column NAME: 300
  /// characters, cut to 255"), oldest first, since the last call.
  std::vector<std::string> TakeNotes();

  TImpl& Impl() { return *FImpl; }

 private:
  explicit TProjectDatabase(std::unique_ptr<TImpl> impl);
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace lirvo

#endif
