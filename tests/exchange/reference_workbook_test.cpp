// References from a reference workbook of the data raster, on the bundled
// project: the user's own rows update the user's references whose last change
// is not after the workbook's date and make the missing ones; another user's
// workbook is refused outside maker mode; the rows end at the first without
// name or text; the count is told. One workbook goes through LibreOffice
// before it is read, as a user's edited workbook would.
#include "exchange/workbook/reference_workbook.h"

#include "exchange/workbook/data_raster.h"
#include "exchange/workbook/object_workbooks.h"
#include "exchange/workbook/raster_links.h"
#include "exchange/workbook/workbook.h"

#include "command_output.h"
#include "core/lirvo_collection.h"
#include "core/owners.h"
#include "core/settings.h"
#include "core/workbook_exchange.h"
#include "project/project_test_support.h"
#include "refdata/references.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using modeltest::Headless;

const TGUID kUser = projtest::TestGUID(61, 1);
const TGUID kOtherUser = projtest::TestGUID(61, 2);
// The workbook's date and the dates of the references around it (days since 30.12.1899).
constexpr double kBookDate = 46000.5;
constexpr double kOlder = kBookDate - 10;
constexpr double kNewer = kBookDate + 5;

struct TRow {
  std::string Name, Text;
};

class ReferenceWorkbook : public ::testing::Test {
 protected:
  void SetUp() override {
    Q6().SetSettingsFile(Env.Dir / "lirvo.ini");
    Q6().MakerMode = false;
    ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
    InstallObjectWorkbooks();
    TQ6Ownerlist& owners = *OwnerList();
    owners.AddOwner(kUser, owners.RootOwner()->GetGUID(), "Tester", "");
    owners.AddOwner(kOtherUser, owners.RootOwner()->GetGUID(), "Jemand", "");
    Q6().Settings().SetUserId(kUser);
    // The user cell links to the user's row of a raster written from this project.
    const fs::path raster = Env.Dir / "raster.xlsx";
    UpdateDataRaster(raster);
    LoadDataRaster(raster);
    References().SetModified(false);
    Headless().Clear();
  }
  void TearDown() override {
    Q6().MakerMode = false;
    ClearDataRasterLinks();
  }

  static TReferenceCollection& References() { return *CurrentProject().References(); }

  /// A reference of `owner` last changed at `date`, added to the project.
  static TReference& Add(const std::string& name, const TGUID& owner, double date, const std::string& comment) {
    auto made = std::make_unique<TReference>();
    made->FinishCreation();
    made->SetGUID(Q6().NewGUID());
    made->SetDomName(name);
    made->SetEngName(name);
    made->SetCommentDom(comment);
    made->SetOwnerGUID(owner);
    made->SetLastModified(date);
    return dynamic_cast<TReference&>(References().AddObject(std::move(made)));
  }

  /// The references of the project named `name`.
  static std::vector<TReference*> Named(const std::string& name) {
    std::vector<TReference*> found;
    for (int i = 0; i < References().Count(); ++i)
      if (TReference* reference = References().Reference(i); reference && reference->GetName() == name)
        found.push_back(reference);
    return found;
  }

  /// A reference workbook of `user` dated kBookDate with `rows` from row 9.
  fs::path Workbook(const std::string& name, const TGUID& user, const std::vector<TRow>& rows) {
    TWorkbook book;
    TWorksheet& id = book.AddSheet("ID");
    WriteObjectLink(id, OwnerList()->FindOwner(user), kReferenceOwnerColumn, kReferenceOwnerRow);
    id.SetNumber(kReferenceDateRow, kReferenceDateColumn, kBookDate);
    TWorksheet& lit = book.AddSheet("lit");
    lit.SetText(8, 1, "Name");
    lit.SetText(8, 2, "Text");
    int row = kReferenceFirstRow;
    for (const TRow& r : rows) {
      if (!r.Name.empty()) lit.SetText(row, 1, r.Name);
      if (!r.Text.empty()) lit.SetText(row, 2, r.Text);
      ++row;
    }
    const fs::path file = Env.Dir / (name + ".xlsx");
    book.Save(file);
    return file;
  }

  projtest::TProjectEnv Env;
};

TEST_F(ReferenceWorkbook, TheUsersRowsUpdateTheUsersOlderReferencesAndMakeTheMissingOnes) {
  TReference& older = Add("Alpha", kUser, kOlder, "alt A");
  TReference& newer = Add("Delta", kUser, kNewer, "neuer D");
  TReference& others = Add("Gamma", kOtherUser, kOlder, "fremd G");
  const int before = References().Count();
  // Row 13 is empty: the row after it is never read.
  const fs::path file = Workbook("eigene", kUser,
                                 {{"Alpha", "Text A"}, {"Beta", "Text B"}, {"Gamma", "Text G"}, {"Delta", "Text D"},
                                  {"", ""}, {"Epsilon", "Text E"}});
  ASSERT_EQ(ImportReferenceWorkbook(file), 3);
  EXPECT_EQ(Headless().Texts(), std::vector<std::string>{"3 Referenzen importiert"});

  // The user's older reference takes the text and the workbook's date.
  EXPECT_EQ(older.CommentDom(), "Text A");
  EXPECT_EQ(older.GetLastModified(), kBookDate);
  // One changed after the workbook was written keeps its text and date.
  EXPECT_EQ(newer.CommentDom(), "neuer D");
  EXPECT_EQ(newer.GetLastModified(), kNewer);
  // Another user's reference of the same name is not the user's: it stays,
  // and the user gets a reference of that name.
  EXPECT_EQ(others.CommentDom(), "fremd G");
  const std::vector<TReference*> gammas = Named("Gamma");
  ASSERT_EQ(gammas.size(), 2u);
  EXPECT_EQ(gammas[1]->OwnerGUID(), kUser);
  EXPECT_EQ(gammas[1]->CommentDom(), "Text G");
  // A new reference: the user's, dated as the workbook, the active one.
  const std::vector<TReference*> betas = Named("Beta");
  ASSERT_EQ(betas.size(), 1u);
  EXPECT_EQ(betas[0]->OwnerGUID(), kUser);
  EXPECT_EQ(betas[0]->CommentDom(), "Text B");
  EXPECT_EQ(betas[0]->GetLastModified(), kBookDate);
  EXPECT_EQ(References().ActObject(), gammas[1]);
  EXPECT_TRUE(Named("Epsilon").empty());
  EXPECT_EQ(References().Count(), before + 2);
  EXPECT_TRUE(References().Modified());

  // The same workbook again: the references are as new as the workbook now,
  // so each takes the text once more and nothing is made.
  Headless().Clear();
  ASSERT_EQ(ImportReferenceWorkbook(file), 3);
  EXPECT_EQ(References().Count(), before + 2);
}

TEST_F(ReferenceWorkbook, WhatIsRefusedOrEmptyChangesNothing) {
  struct TCase {
    const char* Case;
    TGUID User;
    bool LinkedUser;
    std::vector<TRow> Rows;
    std::vector<std::string> Messages;
  };
  const std::vector<TCase> cases{
      {"another user's workbook", kOtherUser, true, {{"Zeta", "Text Z"}},
       {"Sie können nur ihre eigenen Daten importieren"}},
      {"a user cell that links to no user of the raster", kUser, false, {{"Zeta", "Text Z"}}, {}},
      {"a first row with a name and no text", kUser, true, {{"Zeta", ""}, {"Eta", "Text E"}},
       {"Keine Referenzen importiert"}},
      {"no rows", kUser, true, {}, {"Keine Referenzen importiert"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    Headless().Clear();
    TReference& mine = Add("Zeta", kUser, kOlder, "alt Z");
    const int before = References().Count();
    fs::path file = Workbook("abgelehnt", c.User, c.Rows);
    if (!c.LinkedUser) {
      TWorkbook book = TWorkbook::Open(file);
      book.FindSheet("ID")->SetText(kReferenceOwnerRow, kReferenceOwnerColumn, "Tester");
      book.Save(file);
    }
    const std::optional<int> count = ImportReferenceWorkbook(file);
    EXPECT_EQ(count.value_or(-1), c.Messages.empty() || c.User == kOtherUser ? -1 : 0);
    EXPECT_EQ(Headless().Texts(), c.Messages);
    EXPECT_EQ(References().Count(), before);
    EXPECT_EQ(mine.CommentDom(), "alt Z");
    EXPECT_EQ(mine.GetLastModified(), kOlder);
    EXPECT_FALSE(References().Modified());
  }
}

TEST_F(ReferenceWorkbook, TheMakerImportsAnotherUsersRowsAsThatUsers) {
  Q6().MakerMode = true;
  TReference& others = Add("Theta", kOtherUser, kOlder, "alt");
  const fs::path file = Workbook("hersteller", kOtherUser, {{"Theta", "neu"}, {"Iota", "Text I"}});
  ASSERT_EQ(ImportReferenceWorkbook(file), 2);
  EXPECT_EQ(others.CommentDom(), "neu");
  ASSERT_EQ(Named("Iota").size(), 1u);
  EXPECT_EQ(Named("Iota")[0]->OwnerGUID(), kOtherUser);
}

// The references' file holds 32 767: a workbook whose new rows would take the
// collection beyond is refused whole before anything is added, with the
// message every road that adds an object gives; up to the cap it is read.
TEST_F(ReferenceWorkbook, AWorkbookBeyondWhatTheFileHoldsIsRefusedBeforeAnythingIsAdded) {
  TReference& known = Add("Kappa", kUser, kOlder, "alt K");
  while (References().Count() < kMaxCollectionObjects - 2)
    Add("Füllung " + std::to_string(References().Count()), kOtherUser, kOlder, "");
  const std::string cap = "Referenzen: at most 32767 objects, as many as its file holds";
  const struct {
    const char* Case;
    std::vector<TRow> Rows;
    int Imported;  ///< -1: refused
  } cases[] = {
      // 32 765 and five new ones would be 32 770.
      {"five new rows", {{"Lambda", "L"}, {"My", "M"}, {"Ny", "N"}, {"Xi", "X"}, {"Omikron", "O"}}, -1},
      // Room for two and three new rows: refused whole, not two added before
      // the third fails.
      {"one new row more than there is room for", {{"Lambda", "L"}, {"Kappa", "neu K"}, {"My", "M"}, {"Ny", "N"}}, -1},
      // A name twice and a known one make two new: 32 767.
      {"two new rows up to the cap", {{"Lambda", "L"}, {"My", "M"}, {"Lambda", "L2"}, {"Kappa", "neu K"}}, 4},
      {"the 32 768th", {{"Pi", "P"}}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    Headless().Clear();
    References().SetModified(false);
    const int before = References().Count();
    const fs::path file = Workbook("voll", kUser, c.Rows);
    if (c.Imported < 0) {
      try {
        ImportReferenceWorkbook(file);
        ADD_FAILURE() << "no error";
      } catch (const EQ6Error& error) {
        EXPECT_EQ(std::string(error.what()), "Q6: " + cap);
      }
      EXPECT_EQ(References().Count(), before);
      EXPECT_TRUE(Headless().Texts().empty());
      EXPECT_FALSE(References().Modified());
    } else {
      EXPECT_EQ(ImportReferenceWorkbook(file), c.Imported);
      EXPECT_EQ(References().Count(), kMaxCollectionObjects);
      EXPECT_EQ(Headless().Texts(), std::vector<std::string>{"4 Referenzen importiert"});
    }
  }
  EXPECT_EQ(known.CommentDom(), "neu K");
  EXPECT_EQ(Named("Lambda").size(), 1u);
  EXPECT_TRUE(Named("Pi").empty() && Named("Xi").empty() && Named("Ny").empty());
}

TEST_F(ReferenceWorkbook, AWorkbookWithoutADateIsRefusedNamingTheCell) {
  TReference& mine = Add("Kappa", kUser, kOlder, "alt");
  fs::path file = Workbook("ohnedatum", kUser, {{"Kappa", "neu"}});
  TWorkbook book = TWorkbook::Open(file);
  book.FindSheet("ID")->SetText(kReferenceDateRow, kReferenceDateColumn, "gestern");
  book.Save(file);
  try {
    ImportReferenceWorkbook(file);
    ADD_FAILURE() << "no error";
  } catch (const EQ6Error& error) {
    EXPECT_NE(std::string(error.what()).find("ID!I2"), std::string::npos) << error.what();
  }
  EXPECT_EQ(mine.CommentDom(), "alt");
  EXPECT_TRUE(Named("Kappa").size() == 1);
}

// The collection's own import reaches the workbook through the installed
// exchange; without the data raster it asks for it first.
TEST_F(ReferenceWorkbook, TheCollectionsImportReadsTheWorkbookOnceTheRasterIsLoaded) {
  const fs::path file = Workbook("liste", kUser, {{"Lambda", "Text L"}});
  References().ImportFromExcel(file.string());
  EXPECT_EQ(Headless().Texts(), std::vector<std::string>{"1 Referenzen importiert"});
  ASSERT_EQ(Named("Lambda").size(), 1u);
  ClearDataRasterLinks();
  Headless().Clear();
  References().ImportFromExcel(Workbook("liste2", kUser, {{"My", "Text M"}}).string());
  // One message, the one that asks for the raster (and says how to load one).
  ASSERT_EQ(Headless().Texts().size(), 1u);
  EXPECT_EQ(Headless().Texts()[0].rfind("Bitte zunächst Datenraster laden", 0), 0u) << Headless().Texts()[0];
  EXPECT_TRUE(Named("My").empty());
}

// A workbook the user edited and saved with LibreOffice: its link formula,
// date and rows come back through the suite's own file.
TEST_F(ReferenceWorkbook, AWorkbookSavedByLibreOfficeIsRead) {
  if (test::CommandOutput("command -v soffice 2>/dev/null").empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  TReference& mine = Add("Ny", kUser, kOlder, "alt");
  const fs::path file = Workbook("buero", kUser, {{"Ny", "Text N"}, {"Xi", "Text X"}});
  const fs::path out = Env.Dir / "office";
  fs::create_directories(out / "profile");
  const std::string command = "LC_ALL=C.UTF-8 LANG=C.UTF-8 HOME='" + out.string() +
                              "' soffice --headless --norestore -env:UserInstallation=file://" +
                              (out / "profile").string() + " --convert-to xlsx --outdir '" + out.string() + "' '" +
                              file.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  ASSERT_TRUE(fs::exists(out / "buero.xlsx"));
  ASSERT_EQ(ImportReferenceWorkbook(out / "buero.xlsx"), 2) << (Headless().Texts().empty() ? "" : Headless().Texts()[0]);
  EXPECT_EQ(mine.CommentDom(), "Text N");
  EXPECT_EQ(mine.GetLastModified(), kBookDate);
  ASSERT_EQ(Named("Xi").size(), 1u);
}

}  // namespace
}  // namespace lirvo
