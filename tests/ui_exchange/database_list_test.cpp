// The lists of the database choice: the databases come from the catalogue of
// the test's PostgreSQL server once the log-in works (templates and
// databases the user may not connect to are left out); a refused log-in or a
// server that is not there leaves the list empty with the connection's
// message. The servers offered are the ones used before and this machine's
// socket folders.
#include "ui/exchange/database_dialogs.h"

#include "core/context.h"
#include "core/settings.h"
#include "exchange/database/database_connection.h"
#include "ui_framework/shell_test_support.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using shelltest::TStartedShell;
using test::TTempFolder;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

/// The test server's database `dbName` as its superuser; none without a server.
std::optional<TSelConnection> Server(const std::string& dbName) {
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

std::vector<std::string> Items(const QComboBox& combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo.count(); ++i) items.push_back(combo.itemText(i).toStdString());
  return items;
}

bool Has(const std::vector<std::string>& items, const std::string& name) {
  return std::find(items.begin(), items.end(), name) != items.end();
}

/// Databases and a role made for the test on the server, dropped at the end.
class TServerObjects {
 public:
  explicit TServerObjects(const TSelConnection& admin) : FAdmin(admin) {
    Drop();
    Run("CREATE DATABASE \"lirvo liste a\"");
    Run("CREATE DATABASE lirvo_liste_b");
    Run("CREATE DATABASE lirvo_liste_geschlossen");
    Run("REVOKE CONNECT ON DATABASE lirvo_liste_geschlossen FROM PUBLIC");
    Run("CREATE ROLE lirvo_lister LOGIN PASSWORD 'lister''s pw'");
  }
  ~TServerObjects() { Drop(); }
  TServerObjects(const TServerObjects&) = delete;
  TServerObjects& operator=(const TServerObjects&) = delete;

 private:
  void Run(const std::string& sql) { TProjectDatabase::Open(FAdmin, true)->Execute(sql); }
  void Drop() {
    for (const char* sql : {"DROP DATABASE IF EXISTS \"lirvo liste a\"", "DROP DATABASE IF EXISTS lirvo_liste_b",
                            "DROP DATABASE IF EXISTS lirvo_liste_geschlossen", "DROP ROLE IF EXISTS lirvo_lister"})
      Run(sql);
  }
  TSelConnection FAdmin;
};

TEST(DatabaseLists, TheDatabaseListIsTheServersCatalogue) {
  const std::optional<TSelConnection> admin = Server("postgres");
  if (!admin) GTEST_SKIP() << "no PostgreSQL test server: " << Env("LIRVO_TEST_PG_UNAVAILABLE");
  TStartedShell shell("de_DE.UTF-8", {});
  const TServerObjects objects(*admin);

  TDlgSelectDB dialog;
  dialog.Preset(*Server("lirvo_liste_b"));
  shell.UI().Clear();
  // Dropping the list down asks the server; the name typed stays.
  dialog.show();
  dialog.CbDBName()->showPopup();
  dialog.CbDBName()->hidePopup();
  std::vector<std::string> items = Items(*dialog.CbDBName());
  EXPECT_TRUE(shell.UI().Texts().empty()) << shell.UI().Texts().front();
  EXPECT_EQ(dialog.CbDBName()->currentText().toStdString(), "lirvo_liste_b");
  for (const char* name : {"postgres", "lirvo liste a", "lirvo_liste_b", "lirvo_liste_geschlossen"})
    EXPECT_TRUE(Has(items, name)) << name;
  for (const char* name : {"template0", "template1"}) EXPECT_FALSE(Has(items, name)) << name;
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
  EXPECT_TRUE(dialog.BtnOK()->isEnabled());
  dialog.adjustSize();
  QDir().mkpath(LIRVO_SCREENSHOT_DIR);
  EXPECT_TRUE(dialog.grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/select-db-list.png"));

  // Another user sees only the databases open to it.
  TSelConnection lister = *Server("");
  lister.UserName = "lirvo_lister";
  lister.PassWord = "lister's pw";
  dialog.Preset(lister);
  dialog.FillDatabaseList();
  items = Items(*dialog.CbDBName());
  EXPECT_TRUE(Has(items, "lirvo_liste_b"));
  EXPECT_FALSE(Has(items, "lirvo_liste_geschlossen"));

  struct TRefused {
    const char* Case;
    TSelConnection Choice;
  };
  TSelConnection wrongPassword = *Server("postgres");
  wrongPassword.PassWord = "falsch";
  TSelConnection nobody = *Server("postgres");
  nobody.ServerName = "127.0.0.1";
  nobody.Port = 1;  // no server listens there
  for (const TRefused& refused : {TRefused{"a wrong password", wrongPassword}, TRefused{"no server", nobody}}) {
    SCOPED_TRACE(refused.Case);
    dialog.Preset(*Server("postgres"));
    dialog.FillDatabaseList();
    ASSERT_GT(dialog.CbDBName()->count(), 0);
    dialog.Preset(refused.Choice);
    shell.UI().Clear();
    dialog.FillDatabaseList();
    EXPECT_EQ(dialog.CbDBName()->count(), 0);
    ASSERT_EQ(shell.UI().Texts().size(), 1u);
    EXPECT_NE(shell.UI().Texts()[0].find("Connection to DB failed: "), std::string::npos) << shell.UI().Texts()[0];
    EXPECT_EQ(shell.UI().Texts()[0].find("Q6: Q6:"), std::string::npos) << shell.UI().Texts()[0];
  }

  // A file has no databases to list: the list stays as it is, nothing is said.
  TSelConnection file;
  file.KindConnection = TKindConnection::ckAccess;
  dialog.Preset(file);
  shell.UI().Clear();
  dialog.CbDBName()->addItem(QStringLiteral("bleibt"));
  dialog.FillDatabaseList();
  EXPECT_EQ(Items(*dialog.CbDBName()), std::vector<std::string>{"bleibt"});
  EXPECT_TRUE(shell.UI().Texts().empty());
}

TEST(DatabaseLists, TheServersOfferedAreTheRecentOnesThenTheSocketFolders) {
  TStartedShell shell("de_DE.UTF-8", {});
  for (const char* server : {"db1.example", "db2.example", "db1.example"}) TDlgSelectDB::RememberServer(server);
  EXPECT_EQ(TDlgSelectDB::RecentServers(), (std::vector<std::string>{"db1.example", "db2.example"}));
  for (int n = 1; n <= 9; ++n) TDlgSelectDB::RememberServer("host" + std::to_string(n));
  const std::vector<std::string> recent = TDlgSelectDB::RecentServers();
  ASSERT_EQ(recent.size(), 8u);
  EXPECT_EQ(recent.front(), "host9");
  EXPECT_EQ(recent.back(), "host2");

  // Only a folder that holds a server's socket is offered, and once.
  TTempFolder folder;
  const fs::path withSocket = folder.Path() / "run";
  const fs::path withLock = folder.Path() / "lock";
  fs::create_directories(withSocket);
  fs::create_directories(withLock);
  std::ofstream(withSocket / ".s.PGSQL.5432").put('\n');
  std::ofstream(withLock / ".s.PGSQL.5432.lock").put('\n');
  EXPECT_EQ(KnownServerNames({"a", "", "b", "a"}, {withLock.string(), withSocket.string(), withSocket.string(),
                                                  (folder.Path() / "missing").string()}),
            (std::vector<std::string>{"a", "b", withSocket.string()}));

  // OK with a network server puts it first; the dialog's list starts with it.
  TDlgSelectDB dialog;
  TSelConnection choice;
  choice.KindConnection = TKindConnection::ckSQLServer;
  choice.ServerName = "neu.example";
  choice.DBName = "lirvo";
  dialog.Preset(choice);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(TDlgSelectDB::RecentServers().front(), "neu.example");
  TDlgSelectDB again;
  again.Preset(choice);
  again.FillServerList();
  const std::vector<std::string> offered = Items(*again.CbServerName());
  ASSERT_GE(offered.size(), 8u);
  EXPECT_EQ(offered[0], "neu.example");
  EXPECT_EQ(offered[1], "host9");
  EXPECT_EQ(again.CbServerName()->currentText(), QStringLiteral("neu.example"));
}

}  // namespace
}  // namespace lirvo
