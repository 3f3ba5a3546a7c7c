// The rows of the SNAP codes, the units and the owners in tables the test
// creates with plain SQL (with a column of its own the writers must leave
// alone), on an SQLite file and on PostgreSQL: rows found by their key are
// rewritten, not doubled; names with a quote and non-ASCII letters arrive
// as they are.
#include "database_test_support.h"

#include "core/context.h"
#include "core/guid.h"
#include "core/owners.h"
#include "core/units.h"
#include "core/utilities.h"
#include "exchange/database/maker_tables.h"
#include "project/project_test_support.h"
#include "refdata/snap.h"

#include <gtest/gtest.h>

#include <iostream>

namespace lirvo {
namespace {

// Name labels the trace and the skip message of a failing or missing target. Server chooses the
// branch in NewDatabase.
struct TTarget {
  const char* Name;
  bool Server;
};
// Each test runs its whole body once per entry, so the SQLite file is still checked where no
// PostgreSQL server answers.
const TTarget kTargets[] = {{"SQLite file", false}, {"PostgreSQL", true}};

/// The tables as an outside database might hold them: the writers' columns
/// in another order, and a remark column of the database's own.
const char* const kSchema[] = {
    "CREATE TABLE \"Y_Snap\" (\"Remark\" VARCHAR(40), \"slevel\" SMALLINT, \"id\" INTEGER, \"Name\" VARCHAR(255))",
    "CREATE TABLE \"Unit\" (\"Remark\" VARCHAR(40), \"UnitID\" CHAR(38), \"Name\" VARCHAR(255), \"Description\" "
    "VARCHAR(255), \"iBaseUnit\" CHAR(38), \"Factor\" DOUBLE PRECISION, \"iAuthor\" CHAR(38), \"iController\" "
    "CHAR(38), \"LastChange\" TIMESTAMP)",
    "CREATE TABLE \"Owner\" (\"Name\" VARCHAR(255), \"AddID\" CHAR(38), \"iParent\" CHAR(38), \"LastChange\" "
    "TIMESTAMP, \"Address\" VARCHAR(255), \"Town\" VARCHAR(255), \"Country\" VARCHAR(255), \"Phone\" "
    "VARCHAR(255), \"Fax\" VARCHAR(255), \"EMail\" VARCHAR(255), \"URL\" VARCHAR(255))"};

// Gives each test a new database with the three tables of kSchema, and a way to read them back as
// text.
class MakerTables : public ::testing::Test {
 protected:
  void SetUp() override { projtest::PrepareProgramState(); }

  // Returns the connection data, not an open database: the connection used here closes on return,
  // and the tests open their own from the result. An empty result means that no server answered,
  // and the caller then passes over this target.
  std::optional<TSelConnection> NewDatabase(const TTarget& target, const std::string& name) {
    TSelConnection choice;
    if (target.Server) {
      if (!dbtest::ServerConnection("postgres")) return std::nullopt;
      choice = dbtest::FreshServerDatabase("maker_" + name);
    } else {
      // The file database goes by the kind ckAccess although its file ends in .sqlite. Rows tells
      // the two targets apart by IsSQL().
      choice.KindConnection = TKindConnection::ckAccess;
      choice.FileName = (Env.Dir / (name + ".sqlite")).string();
    }
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(choice, false);
    // Three statements, since adjacent literals join into one. They have no IF NOT EXISTS, so the
    // database must not hold these tables yet.
    for (const char* statement : kSchema) db->Execute(statement);
    return choice;
  }
  // Works from the connection data, not from the writer's open database, so a test sees what has
  // been committed. Each value comes as text, a NULL as an empty string: that is how the units
  // without a remark compare equal to "".
  std::vector<std::vector<std::string>> Rows(const TSelConnection& choice, const std::string& sql) {
    return choice.IsSQL() ? dbtest::ServerRows(choice, sql) : dbtest::SqliteRows(choice.FileName, sql);
  }

  projtest::TProjectEnv Env;
};

// The SNAP tree holds 12 sectors, 88 sub-sectors and 469 activities below
// its root; the root and sector 0 share the full id 0, so the table gets
// 1 + 12 + 88 + 469 - 1 = 569 rows, and a second export rewrites them.
TEST_F(MakerTables, TheSnapCodesHaveOneRowPerFullId) {
  // The full id packs the sector from bit 16 up, the sub-sector into bits 8 to 15 and the activity
  // into the low 8 bits. It must equal the literal 263449 in the INSERT below, or the seeded row
  // would not be the one rewritten.
  const TQ6Snap* activity = FindSnapByFullId((4 << 16) + (5 << 8) + 25);
  ASSERT_NE(activity, nullptr);
  const TQ6Snap* sector0 = nullptr;
  // Sector 0 is searched for by level and id, because its full id 0 is also the root's and would
  // not tell the two apart. The first match is kept.
  SnapTree().ForEachBelow([&](const TQ6HierachicObject& node) {
    const auto* snap = dynamic_cast<const TQ6Snap*>(&node);
    if (!sector0 && snap->Level() == 1 && snap->Id() == 0) sector0 = snap;
  });
  ASSERT_NE(sector0, nullptr);
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewDatabase(target, "snap");
    if (!choice) {
      // Printed by hand and followed by continue, because GTEST_SKIP would leave the whole test
      // and not just this target.
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    {
      std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(*choice, false);
      // A row from before the export, with an old name, no level and a remark. It shows later
      // whether the writer updates in place or replaces the row.
      db->Execute("INSERT INTO \"Y_Snap\" (\"Remark\", \"id\", \"Name\") VALUES ('kept', 263449, 'old')");
      // One transaction, as an export writes them.
      db->Begin();
      // The second round must find the rows of the first inside the same, still open transaction.
      // Each round reports 570 nodes written, one more than the table has rows, as the root and
      // sector 0 both count.
      for (int round = 0; round < 2; ++round)
        EXPECT_EQ(ExportSnapTreeToKastel(*db, SnapKastelTable(), SnapTree()), 570);
      db->Commit();
    }
    // The seeded row is one of the 569; a writer that inserted without looking would leave more.
    EXPECT_EQ(Rows(*choice, "SELECT COUNT(*) FROM \"Y_Snap\"")[0][0], "569");
    // 4.5.25: 4 × 65536 + 5 × 256 + 25 = 263449, found and rewritten, its remark kept.
    auto row = Rows(*choice, "SELECT \"Name\", \"slevel\", \"Remark\" FROM \"Y_Snap\" WHERE \"id\" = 263449");
    // An assertion, not an expectation, since the next lines index row[0].
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0], activity->GetName());
    // rfind with position 0 can match at the very start alone, so this reads as "starts with".
    EXPECT_EQ(row[0][0].rfind("4.5.25 ", 0), 0u) << row[0][0];
    EXPECT_EQ(row[0][1], "3");
    EXPECT_EQ(row[0][2], "kept");
    // The root and sector 0 both write id 0. The row must end up with the sector's name and level
    // 1, also after the second round.
    row = Rows(*choice, "SELECT \"Name\", \"slevel\" FROM \"Y_Snap\" WHERE \"id\" = 0");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0], sector0->GetName());
    EXPECT_EQ(row[0][1], "1");
    // One node alone: the sub-sector 4.5 (4 × 65536 + 5 × 256 = 263424).
    const TQ6Snap* subSector = FindSnapByFullId(263424);
    ASSERT_NE(subSector, nullptr);
    {
      std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(*choice, false);
      // Emptied so that the single row below proves two things: the writer inserts when the key is
      // absent, and it leaves out the activities under the sub-sector. There is no Begin or Commit
      // here, yet the row must be there for the next reading.
      db->Execute("DELETE FROM \"Y_Snap\"");
      ExportSnapKastelRecord(*db, SnapKastelTable(), *subSector);
    }
    row = Rows(*choice, "SELECT \"id\", \"slevel\", \"Name\" FROM \"Y_Snap\"");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0], "263424");
    EXPECT_EQ(row[0][1], "2");
    EXPECT_EQ(row[0][2], subSector->GetName());
  }
}

// A family writes one row per entry, a plain unit one row; a row found by
// its UnitID is rewritten, keeping what the database adds.
TEST_F(MakerTables, UnitsWriteARowPerEntry) {
  // The GUIDs of this test differ in their last digit, so ORDER BY "UnitID" gives the order of the
  // expected table. With braces they have 38 characters and fill CHAR(38) without padding.
  const TGUID kg = StringToGUID("{11111111-2222-4333-8444-000000000001}");
  const TGUID pound = StringToGUID("{11111111-2222-4333-8444-000000000002}");
  const TGUID tonne = StringToGUID("{11111111-2222-4333-8444-000000000003}");
  // kg is the base of its family, with factor 1. The other factors are units per base unit: 1 kg
  // is 2.20462 pounds or 0.001 t.
  TPhysEinheit mass("kg", "mass", -1, kg, "Masse");
  mass.AddEntry("Pfund 'alt' für Öl", 2.20462, pound);
  mass.AddEntry("t", 0.001, tonne);
  // With an empty description the row takes the second argument, "length", as its Description.
  TPhysEinheit keyOnly("km", "length", -1, StringToGUID("{11111111-2222-4333-8444-000000000004}"), "");
  // A plain unit has no family: its row repeats the name as Description and holds the zero GUID as
  // iBaseUnit.
  const TSimpleUnit plain("h/a", 1, StringToGUID("{11111111-2222-4333-8444-000000000005}"));
  // A currency shown in millions of marks: its rows still hold each entry as
  // it is, the name without "Mio. " and the units per euro.
  const TGUID euro = StringToGUID("{11111111-2222-4333-8444-000000000006}");
  const TGUID mark = StringToGUID("{11111111-2222-4333-8444-000000000007}");
  const TUnitNode marks[] = {{"DEM", 1.95583, mark}};
  TWaehrung currency(euro, marks);
  currency.Change("DEM");
  currency.SetUseMio(true);
  // Makes sure the display name really carries the prefix; otherwise the check for a bare "DEM"
  // would prove nothing.
  ASSERT_EQ(currency.Name(), "Mio. DEM");
  // The time is passed in, so LastChange can be compared with a fixed day.
  const TDateTime now = EncodeDate(2031, 3, 4);
  const std::string maker = GUIDToString(MakerOwnerGUID);
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewDatabase(target, "units");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    {
      std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(*choice, false);
      // The pound exists beforehand under another name. The export must change "lb" to the
      // family's entry and leave the remark.
      db->Execute("INSERT INTO \"Unit\" (\"Remark\", \"UnitID\", \"Name\") VALUES ('kept', '" + GUIDToString(pound) +
                  "', 'lb')");
      // The results add up to 3 + 1 + 1 + 2 = 7, the row count below; the seeded pound is among
      // the first three.
      EXPECT_EQ(ExportUnitToSarnDB(*db, UnitSarnTable(), mass, now), 3);
      EXPECT_EQ(ExportUnitToSarnDB(*db, UnitSarnTable(), keyOnly, now), 1);
      EXPECT_EQ(ExportUnitToSarnDB(*db, UnitSarnTable(), plain, now), 1);
      EXPECT_EQ(ExportUnitToSarnDB(*db, UnitSarnTable(), currency, now), 2);
    }
    const auto rows = Rows(*choice, "SELECT \"UnitID\", \"Name\", \"Description\", \"iBaseUnit\", \"Factor\", "
                                    "\"iAuthor\", \"iController\", \"Remark\", \"LastChange\" FROM \"Unit\" ORDER BY "
                                    "\"UnitID\"");
    ASSERT_EQ(rows.size(), 7u);
    struct TExpected {
      TGUID Id;
      const char* Name;
      const char* Description;
      TGUID Base;
      double Factor;
      const char* Remark;
    } const expected[] = {{kg, "kg", "Masse", kg, 1, ""},
                          {pound, "Pfund 'alt' für Öl", "Masse", kg, 2.20462, "kept"},
                          {tonne, "t", "Masse", kg, 0.001, ""},
                          {keyOnly.GUID(), "km", "length", keyOnly.GUID(), 1, ""},
                          {plain.GUID(), "h/a", "h/a", TGUID{}, 1, ""},
                          {euro, "€", "Währung", euro, 1, ""},
                          {mark, "DEM", "Währung", euro, 1.95583, ""}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
      SCOPED_TRACE(expected[i].Name);
      EXPECT_EQ(rows[i][0], GUIDToString(expected[i].Id));
      EXPECT_EQ(rows[i][1], expected[i].Name);
      EXPECT_EQ(rows[i][2], expected[i].Description);
      EXPECT_EQ(rows[i][3], GUIDToString(expected[i].Base));
      // Compared exactly, so the factor must survive the way through the database and its text
      // form without losing digits.
      EXPECT_EQ(std::stod(rows[i][4]), expected[i].Factor);
      EXPECT_EQ(rows[i][5], maker);
      EXPECT_EQ(rows[i][6], maker);
      EXPECT_EQ(rows[i][7], expected[i].Remark);
      // The first ten characters are the day; the time after it is not compared.
      EXPECT_EQ(rows[i][8].substr(0, 10), "2031-03-04");
    }
  }
}

// An owner's row with every contact text; one without e-mail gets "x".
TEST_F(MakerTables, OwnersAppendTheirRow) {
  TQ6Owner person;
  person.SetGUID(StringToGUID("{22222222-3333-4444-8555-000000000001}"));
  person.SetParentGUID(MakerOwnerGUID);
  person.SetName("Seán O'Brien-Müller");
  person.SetAddress("Äußere Straße 5");
  person.SetTown("Köln");
  person.SetCountry("Deutschland");
  person.SetPhone("+49 221 1234");
  person.SetFax("+49 221 1235");
  person.SetEMail("obrien@example.org");
  person.SetUrl("https://example.org/~o'brien");
  TQ6Owner guest;
  guest.SetGUID(StringToGUID("{22222222-3333-4444-8555-000000000002}"));
  guest.SetName("Gast");
  const TDateTime now = EncodeDate(2031, 3, 4);
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    // Reset for each target, because the export also changes the owner object: the guest's e-mail
    // is "x" afterwards. Without this line the second target would no longer start from an empty
    // e-mail.
    guest.SetEMail("");
    const std::optional<TSelConnection> choice = NewDatabase(target, "owners");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    {
      std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(*choice, false);
      ExportOwnerToSarnDB(*db, OwnerSarnTable(), person, now);
      ExportOwnerToSarnDB(*db, OwnerSarnTable(), guest, now);
    }
    // LastChange is selected last so that the first ten columns can be compared as one block.
    // Sorting by AddID puts the person before the guest.
    const auto rows = Rows(*choice, "SELECT \"Name\", \"AddID\", \"iParent\", \"Address\", \"Town\", \"Country\", "
                                    "\"Phone\", \"Fax\", \"EMail\", \"URL\", \"LastChange\" FROM \"Owner\" ORDER BY "
                                    "\"AddID\"");
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::string> first = {"Seán O'Brien-Müller", GUIDToString(person.GetGUID()),
                                            GUIDToString(MakerOwnerGUID), "Äußere Straße 5", "Köln", "Deutschland",
                                            "+49 221 1234", "+49 221 1235", "obrien@example.org",
                                            "https://example.org/~o'brien"};
    EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].begin() + 10), first);
    EXPECT_EQ(rows[0][10].substr(0, 10), "2031-03-04");
    EXPECT_EQ(rows[1][0], "Gast");
    // The guest was given no parent, and the row holds the zero GUID as text, not NULL.
    EXPECT_EQ(rows[1][2], GUIDToString(TGUID{}));
    EXPECT_EQ(rows[1][8], "x");
    EXPECT_EQ(guest.EMail(), "x");
  }
}

}  // namespace
}  // namespace lirvo
