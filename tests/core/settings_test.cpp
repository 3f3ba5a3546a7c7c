/*
 * Exercises the user settings against a real INI file in a temporary folder, through two layers:
 * TQ6InitFile with its typed values, and TIniStore, which reads and writes single keys. Many tests
 * change values in an inner block, so that the end of the instance brings them into the file, and
 * then open a second instance on the same path to see what arrived. The later tests go to
 * TIniStore directly and cover escaped keys, older files, merging with a second writer and writes
 * that must leave the file alone.
 */
#include "core/settings.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/ini_store.h"
#include "core/safe_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <string>

namespace lirvo {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempFile("settings") ;
    // The unique path is wanted as a folder, so a plain file left there has to go first;
    // create_directories cannot turn a file into a folder.
    std::filesystem::remove(dir_);
    std::filesystem::create_directories(dir_);
    // The inner folder is not created here: a test that saves straight away also proves that the
    // settings code makes missing parent folders itself.
    file_ = dir_ / "Sarnwerk" / "lirvo.ini";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string FileText() { return std::filesystem::exists(file_) ? ReadWholeFile(file_) : ""; }

  // Built before SetUp and destroyed after TearDown, so changes to Q6() such as the decimal
  // separator end with the test.
  TScopedContext ctx_;
  std::filesystem::path dir_, file_;
};

TEST_F(SettingsTest, FreshUserGetsDefaults) {
  TQ6InitFile s(file_);
  EXPECT_EQ(s.Stellen(), 2);
  EXPECT_EQ(s.NachKomma(), 2);
  EXPECT_DOUBLE_EQ(s.FullEps(), 0.001);
  EXPECT_DOUBLE_EQ(s.HalfEps(), 0.1);
  EXPECT_EQ(s.NachIterationen(), 1000);
  EXPECT_EQ(s.UserName(), "Gast");
  EXPECT_EQ(s.UserId(), NullGUID);
  EXPECT_EQ(s.ListWidth(), 372);
  EXPECT_DOUBLE_EQ(s.StandardDemand(), 1.0);
  EXPECT_TRUE(s.ToolbarOn());
  EXPECT_FALSE(s.ZeroOn());
  EXPECT_TRUE(s.CalcLHV());
  EXPECT_EQ(s.HhvColor(), 0xFFFF);
  EXPECT_TRUE(s.InfoExclude().Empty());
  EXPECT_TRUE(s.CreateBackup());
  EXPECT_EQ(s.Allocation(), TAllocation::allocDefault);
  EXPECT_EQ(s.HtmlFontName(), "Tahoma");
  EXPECT_EQ(s.HtmlFontSize(), 10);
  // A form without a stored position gets a fixed window of 800 by 600 at 50/50, neither minimised
  // nor maximised.
  auto pos = s.RestoreFormPosition("FormNeverSaved");
  EXPECT_EQ(pos.Left, 50);
  EXPECT_EQ(pos.Top, 50);
  EXPECT_EQ(pos.Width, 800);
  EXPECT_EQ(pos.Height, 600);
  EXPECT_FALSE(pos.Iconic || pos.Zoomed);
}

TEST_F(SettingsTest, EpsilonsAndBudgetFollowDigits) {
  struct Case { int digits; double full, half; int iter; };
  // With d digits the full epsilon is 10^-(d+1) and the half one 10^-(d/2 rounded up), so d = 3
  // gives 0.0001 and 0.01. The iterations are 10^(d+1) but stop at 10000, which is why 3 and 6
  // digits share a budget.
  const Case cases[] = {{0, 0.1, 1.0, 10}, {1, 0.01, 0.1, 100}, {2, 0.001, 0.1, 1000},
                        {3, 0.0001, 0.01, 10000}, {6, 1e-7, 1e-3, 10000}};
  // One instance serves all cases, so the setter must recompute the derived values at once,
  // without a reload.
  TQ6InitFile s(file_);
  for (const auto& c : cases) {
    s.SetStellen(c.digits);
    EXPECT_DOUBLE_EQ(s.FullEps(), c.full) << c.digits;
    EXPECT_DOUBLE_EQ(s.HalfEps(), c.half) << c.digits;
    EXPECT_EQ(s.NachIterationen(), c.iter) << c.digits;
    EXPECT_DOUBLE_EQ(Q6().CalcEps, c.full) << "setter moves the calculation cut-off";
  }
}

// Setting a value to what it already is counts as no change, so the instance ends without creating
// the file.
TEST_F(SettingsTest, NothingWrittenWhenNothingChanged) {
  { TQ6InitFile s(file_); s.SetUserName(s.UserName()); }
  EXPECT_FALSE(std::filesystem::exists(file_));
}

// The third character of the stored text is the toolbar flag and the fifth the zero flag. The
// second instance sets only the toolbar, so "00001" becomes "00101": the zero flag has to be
// carried over from the file.
TEST_F(SettingsTest, ExtrasWrittenFromTheTwoFlags) {
  { TQ6InitFile s(file_); s.SetToolbarOn(false); s.SetZeroOn(true); }
  EXPECT_EQ(TQ6InitFile(file_).ReadString("system", "extras", ""), "00001");
  { TQ6InitFile s(file_); s.SetToolbarOn(true); }
  EXPECT_EQ(TQ6InitFile(file_).ReadString("system", "extras", ""), "00101");
}

TEST_F(SettingsTest, OnlyChangedCachedValuesOverwriteAnotherInstance) {
  // Opened before the second instance writes, so it starts from the defaults; the pointer lets the
  // test choose the moment of its end.
  auto a = std::make_unique<TQ6InitFile>(file_);
  {
    TQ6InitFile b(file_);
    b.SetUserName("Bert");
    b.SetListWidth(500);
  }
  // Only the digits were changed here. Were all cached values written back at the end, "Gast" and
  // 372 would replace "Bert" and 500.
  a->SetStellen(4);
  a.reset();
  TQ6InitFile c(file_);
  EXPECT_EQ(c.UserName(), "Bert");
  EXPECT_EQ(c.ListWidth(), 500);
  EXPECT_EQ(c.Stellen(), 4);
}

TEST_F(SettingsTest, DoubleFormAndLocaleIndependentReadBack) {
  // The width is fixed: a blank or minus, one digit, the point, 14 decimals, E, the exponent's
  // sign and four exponent digits, together 1 + 1 + 1 + 14 + 1 + 1 + 4 = 23 characters.
  EXPECT_EQ(SettingsDoubleText(1.0), " 1.00000000000000E+0000");
  EXPECT_EQ(SettingsDoubleText(-2.5e-12), "-2.50000000000000E-0012");
  EXPECT_EQ(SettingsDoubleText(1.0).size(), 23u);
  { TQ6InitFile s(file_); s.SetStandardDemand(2.5); }
  for (char sep : {'.', ','}) {
    // The file holds a point whatever the user's separator is, so reading must not go through the
    // number locale.
    Q6().NumberLocale.DecimalSeparator = sep;
    EXPECT_DOUBLE_EQ(TQ6InitFile(file_).StandardDemand(), 2.5) << sep;
  }
  TQ6InitFile s(file_);
  // Text that is no number gives the caller's default, just as a missing key does.
  s.WriteString("x", "bad", "abc");
  EXPECT_DOUBLE_EQ(s.ReadDouble("x", "bad", 7.0), 7.0);
  EXPECT_DOUBLE_EQ(s.ReadDouble("x", "missing", 8.0), 8.0);
}

TEST_F(SettingsTest, ValuesPersistAcrossInstances) {
  TGUID user = StringToGUID("{0123ABCD-4567-89AB-CDEF-0123456789AB}");
  {
    TQ6InitFile s(file_);
    s.SetUserName("Anna Ä");
    s.SetNachKomma(4);
    s.SetCalcLHV(false);
    s.SetUserId(user);
    // Each index has its own stored object, so index 4 still reads as NullGUID below.
    s.SetActObjectId(3, user);
    s.SetAllocation(TAllocation::allocMass);
    s.SaveFormPosition("FormMain", {10, 20, 300, 400, false, true});
  }
  TQ6InitFile s(file_);
  EXPECT_EQ(s.UserName(), "Anna Ä");
  EXPECT_EQ(s.NachKomma(), 4);
  EXPECT_FALSE(s.CalcLHV());
  EXPECT_EQ(s.UserId(), user);
  EXPECT_EQ(s.GetActObjectId(3), user);
  EXPECT_EQ(s.GetActObjectId(4), NullGUID);
  EXPECT_EQ(s.Allocation(), TAllocation::allocMass);
  auto p = s.RestoreFormPosition("FormMain");
  EXPECT_EQ(p.Left, 10);
  EXPECT_EQ(p.Height, 400);
  EXPECT_TRUE(p.Zoomed);
  // Reading back would also succeed if writer and reader agreed on some other form; the raw text
  // pins the key and the braced upper-case GUID.
  EXPECT_NE(FileText().find("userid={0123ABCD-4567-89AB-CDEF-0123456789AB}"), std::string::npos);
}

TEST_F(SettingsTest, ProjectFileNameLosesQuotesAndExtensionOnly) {
  TQ6InitFile s(file_);
  s.SetProjectFN("\"/home/a/proj.prd\"");
  EXPECT_EQ(s.ProjectFN(), "/home/a/proj");
  // The extension is cut only at the very end, so ".prd" inside a folder name stays.
  s.SetProjectFN("/home/x.prd/proj");
  EXPECT_EQ(s.ProjectFN(), "/home/x.prd/proj");
}

TEST_F(SettingsTest, ToggleSwitchesInformationParts) {
  TQ6InitFile s(file_);
  // The last letter sets the direction: 'm' adds the part to the excluded ones and 'p' takes it
  // out again. An unknown middle or last letter is an internal error, while a text that is too
  // short raises ERangeError.
  s.Toggle("tcm");
  EXPECT_TRUE(s.InfoExclude().Contains(nEnumExclude::ExcludeCosts));
  s.Toggle("tcp");
  EXPECT_TRUE(s.InfoExclude().Empty());
  EXPECT_THROW(s.Toggle("txm"), EQ6InternalError);
  try {
    s.Toggle("tcx");
    FAIL();
  } catch (const EQ6InternalError& e) {
    EXPECT_STREQ(e.what(), "Q6: (internal error) TQ6InitFile.Toggle 1");
  }
  EXPECT_THROW(s.Toggle("tc"), ERangeError);
}

TEST_F(SettingsTest, MalformedUserIdFailsLoudly) {
  TQ6InitFile s(file_);
  // Stored text that is no GUID must raise, unlike a missing entry, which quietly reads as
  // NullGUID.
  s.WriteString("system", "userid", "nonsense");
  EXPECT_THROW(s.UserId(), EConvertError);
}

TEST_F(SettingsTest, KeysWithAnyCharacterSurviveARestart) {
  // Keys the INI form cannot hold as they are: '=' ends a key, a line starting
  // with ';' is a comment and one starting with '[' may be a section.
  const std::string keys[] = {"a=b", "=", "x==", "=lead", "tail=", ";not a comment", "[not a section]",
                              "two\nlines\r", "back\\=slash\\", "a\\b", "plain", ""};
  {
    TQ6InitFile s(file_);
    // Each value repeats its key, so two keys that were escaped to the same text would show up as
    // a wrong value.
    for (const std::string& key : keys) s.WriteString("Fenster", key, "value of " + key);
    s.WriteString("Fenster", "starts", "\\=x=y");  // a value that looks like a key going on
  }
  TQ6InitFile s(file_);
  for (const std::string& key : keys) EXPECT_EQ(s.ReadString("Fenster", key, "lost"), "value of " + key) << key;
  EXPECT_EQ(s.ReadString("Fenster", "starts", "lost"), "\\=x=y");
  EXPECT_EQ(s.ReadString("Fenster", "a_b", "none"), "none");  // no longer written under another name
  TIniStore store(file_);
  // The 12 keys plus "starts" make 13 entries; a key split, merged or stored twice would change
  // the count.
  EXPECT_EQ(store.ReadSection("Fenster").size(), std::size(keys) + 1);
}

TEST_F(SettingsTest, FilesWrittenBeforeKeysWereEscapedReadAsBefore) {
  // Lines as the earlier writer wrote them: the first '=' ends the key, values
  // escape backslashes and line breaks, keys have no escapes.
  std::filesystem::create_directories(file_.parent_path());
  // The critical line is "path\=": a backslash before '=' must still end the key "path\" here,
  // although it can also be the start of an escaped '='. In the value of "odd" an unknown escape
  // just loses its backslash.
  WriteFileAtomically(file_,
                      "[system]\n"
                      "user=Anna\n"
                      "path\\=C:\\\\Daten\\\\\n"
                      "note=\\\\=x\n"
                      "lines=one\\ntwo\\r\n"
                      "formula==A1+B1\n"
                      "a_b=was a=b\n"
                      "=empty key\n"
                      "; a comment=1\n"
                      "odd=\\q\n");
  TIniStore store(file_);
  const std::map<std::string, std::string> expected{
      {"user", "Anna"},    {"path\\", "C:\\Daten\\"}, {"note", "\\=x"}, {"lines", "one\ntwo\r"},
      {"formula", "=A1+B1"}, {"a_b", "was a=b"},      {"", "empty key"}, {"odd", "q"},
  };
  // Comparing the whole map also shows that the comment line, although it contains '=', did not
  // become an entry.
  EXPECT_EQ(store.ReadSection("system"), expected);
}

TEST_F(SettingsTest, AHoldLooksAtTheFileOnceAndWritesStillMerge) {
  std::filesystem::create_directories(file_.parent_path());
  TIniStore ours(file_);
  TIniStore other(file_);  // another program on the same file
  other.Write("system", "user", "Anna");
  EXPECT_EQ(ours.Read("system", "user"), "Anna");  // outside a hold every read looks
  {
    const TIniStore::THold hold;
    EXPECT_EQ(ours.Read("system", "user"), "Anna");
    other.Write("system", "user", "Bert");
    EXPECT_EQ(ours.Read("system", "user"), "Anna");  // as it was when the hold began
    {
      const TIniStore::THold inner;  // a nested hold changes nothing
      EXPECT_EQ(ours.Read("system", "user"), "Anna");
    }
    // A write re-reads the file first: the other program's value survives.
    ours.Write("system", "lang", "EN");
    EXPECT_EQ(ours.Read("system", "user"), "Bert");
    EXPECT_EQ(ours.Read("system", "lang"), "EN");
    // The re-read done for our own write does not end the hold: this later change stays unseen
    // until the hold is over.
    other.Write("system", "user", "Carla");
    EXPECT_EQ(ours.Read("system", "user"), "Bert");
  }
  EXPECT_EQ(ours.Read("system", "user"), "Carla");
  {
    // The next hold looks once more.
    const TIniStore::THold hold;
    // Written after the hold began but before its first read, and still seen: the one look at the
    // file happens at that first read.
    other.Write("system", "user", "Dora");
    EXPECT_EQ(ours.Read("system", "user"), "Dora");
  }
}

TEST_F(SettingsTest, WritingWhatIsStoredLeavesTheFileAsItIs) {
  // Every file is replaced whole on a write, so a new inode tells a rewrite.
  const auto inode = [&] {
    struct stat st {};
    return ::stat(file_.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  TIniStore(file_).Write("files", "project", "/daten/werk");
  const auto written = inode();
  // A missing file gives inode 0, so without this check the comparison below could pass with no
  // file at all.
  ASSERT_NE(written, 0u);

  TIniStore again(file_);
  again.Write("files", "project", "/daten/werk");
  EXPECT_EQ(inode(), written);
  // Another value is a change, and so is a new key even with an empty value.
  again.Write("files", "project", "/daten/neu");
  EXPECT_NE(inode(), written);
  again.Write("files", "note", "");
  TIniStore later(file_);
  EXPECT_EQ(later.Read("files", "note"), "");
  EXPECT_EQ(later.Read("files", "project"), "/daten/neu");
}

}  // namespace
}  // namespace lirvo
