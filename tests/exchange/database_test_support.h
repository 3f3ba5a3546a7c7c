// What the project-database tests share: the throwaway PostgreSQL server the
// test command starts (or the reason it is missing), a fresh database on it
// per test, plain-SQL readers through the databases' own client libraries,
// and the bit pattern of a whole balance.
#ifndef TESTS_EXCHANGE_DATABASE_TEST_SUPPORT_H
#define TESTS_EXCHANGE_DATABASE_TEST_SUPPORT_H

#include "exchange/database/database_connection.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace lirvo::dbtest {

inline std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

/// The connection to the test server's database `dbName` as its superuser
/// (with password); none when the test command started no server.
inline std::optional<TSelConnection> ServerConnection(const std::string& dbName) {
  if (Env("LIRVO_TEST_PGPORT").empty()) return std::nullopt;
  TSelConnection choice;
  choice.KindConnection = TKindConnection::ckSQLServer;
  choice.ServerName = Env("LIRVO_TEST_PGHOST");
  choice.Port = std::atoi(Env("LIRVO_TEST_PGPORT").c_str());
  choice.UserName = Env("LIRVO_TEST_PGUSER");
  choice.PassWord = Env("LIRVO_TEST_PGPASSWORD");
  choice.UsePassWord = true;
  choice.DBName = dbName;
  return choice;
}

/// Why the server cases are skipped.
inline std::string NoServerReason() {
  const std::string why = Env("LIRVO_TEST_PG_UNAVAILABLE");
  return "no PostgreSQL test server: " + (why.empty() ? std::string("tools/run_tests.sh starts one") : why);
}

/// A new, empty database `name` on the test server (dropped first when it exists).
inline TSelConnection FreshServerDatabase(const std::string& name) {
  TSelConnection admin = *ServerConnection("postgres");
  std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(admin, true);
  db->Execute("DROP DATABASE IF EXISTS \"" + name + "\"");
  db->Execute("CREATE DATABASE \"" + name + "\"");
  admin.DBName = name;
  return admin;
}

/// The rows of a plain query on an SQLite file, every value as text ("" for NULL).
inline std::vector<std::vector<std::string>> SqliteRows(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::vector<std::string>> rows;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + file);
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    const std::string message = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw std::runtime_error(message + ": " + sql);
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(statement, i));
      row.emplace_back(text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, i))) : "");
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

/// The rows of a plain query on a server database, every value as text.
inline std::vector<std::vector<std::string>> ServerRows(const TSelConnection& choice, const std::string& sql) {
  const std::string port = std::to_string(choice.Port);
  const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
  const char* values[] = {choice.ServerName.c_str(), port.c_str(), choice.DBName.c_str(), choice.UserName.c_str(),
                          choice.PassWord.c_str(), nullptr};
  PGconn* connection = PQconnectdbParams(keys, values, 0);
  std::vector<std::vector<std::string>> rows;
  if (PQstatus(connection) != CONNECTION_OK) {
    const std::string message = PQerrorMessage(connection);
    PQfinish(connection);
    throw std::runtime_error(message);
  }
  PGresult* result = PQexec(connection, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    const std::string message = PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(connection);
    throw std::runtime_error(message + ": " + sql);
  }
  for (int r = 0; r < PQntuples(result); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < PQnfields(result); ++c) row.emplace_back(PQgetvalue(result, r, c));
    rows.push_back(std::move(row));
  }
  PQclear(result);
  PQfinish(connection);
  return rows;
}

}  // namespace lirvo::dbtest

#endif
