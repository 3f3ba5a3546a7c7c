/*
 * Tests how part files are written, opened and named. A writer puts a 256-byte text header before
 * the body and replaces the target only on Commit; a reader checks the header, takes version and
 * creator from it and goes on at the body. The fixture gives each test a directory and settings of
 * its own, and the headless UI records the questions and errors that would otherwise be shown. The
 * tests on project parts add the lookup by base name and extension, where a missing part gives
 * null and a bad header raises.
 */
#include "core/part_file.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/safe_file.h"
#include "core/settings.h"
#include "core/ui_services.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace lirvo {
namespace {

using namespace std::string_literals;

class PartFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempFile("partfile");
    // The path is reused for a directory, so a file standing there has to go first:
    // create_directories fails on a regular file.
    std::filesystem::remove(dir_);
    std::filesystem::create_directories(dir_);
    // A private settings file: tests that change the user name write nothing shared.
    ctx_->SetSettings(std::make_unique<TQ6InitFile>(dir_ / "lirvo.ini"));
  }
  void TearDown() override {
    // The settings are let go before their directory is deleted, because lirvo.ini lies inside it.
    ctx_->ReleaseSettings();
    std::filesystem::remove_all(dir_);
  }

  // The downcast is unchecked and holds only while the context's UI is a THeadlessUI.
  THeadlessUI& UI() { return static_cast<THeadlessUI&>(Q6().UI()); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  /// Writes a part file with the current creator and one Int32 as body.
  void WritePart(const std::string& file, std::int32_t body) {
    // With false the writer replaces an existing file without asking; nothing reaches the target
    // before Commit.
    TQ6FileWriter w(file, false);
    w.WriteInt32(body);
    w.Commit();
  }
  /// The header text read back as a Windows-1252 string up to the first zero.
  static std::string HeaderText(const std::string& file) {
    // Cutting to the header first keeps body bytes out of the result when the header holds no
    // zero: find then gives npos and the whole header is returned.
    std::string bytes = ReadWholeFile(file).substr(0, kQ6FileHeaderSize);
    return bytes.substr(0, bytes.find('\0'));
  }

  TScopedContext ctx_;
  std::filesystem::path dir_;
};

TEST_F(PartFileTest, HeaderIsTheTextBlockAndBodyFollowsIt) {
  Q6().Settings().SetUserName("Anna Müller");
  std::string file = Path("p.q6p");
  WritePart(file, 42);

  std::string bytes = ReadWholeFile(file);
  // The ü is the single byte FC in the file, while the user name set above and the creator read
  // back below are UTF-8. The text takes 21 + 15 + 13 + 1 = 50 bytes, which leaves 206 zeros up to
  // the body.
  const std::string text = "Lirvo File: Generic\r\nVersion: 2.43\r\nAnna M\xFCller\r\n\x1A"s;
  ASSERT_EQ(bytes.size(), kQ6FileHeaderSize + 4);
  EXPECT_EQ(bytes.substr(0, text.size()), text);
  EXPECT_EQ(bytes.substr(text.size(), kQ6FileHeaderSize - text.size()),
            std::string(kQ6FileHeaderSize - text.size(), '\0'));
  // 42 is 2A in hexadecimal, stored with the low byte first.
  EXPECT_EQ(bytes.substr(kQ6FileHeaderSize), "\x2A\0\0\0"s);

  auto r = TQ6BinaryFileReader::Open(file);
  EXPECT_EQ(r->Version(), 243);
  EXPECT_EQ(r->Creator(), "Anna Müller");
  EXPECT_EQ(r->FileName(), file);
  // Opening leaves the reader just behind the header, so the first read takes the body.
  EXPECT_EQ(r->Position(), kQ6FileHeaderSize);
  EXPECT_EQ(r->ReadInt32(), 42);
  EXPECT_FALSE(r->ReadPastEnd());
}

// The version check of the header, version by version.
TEST_F(PartFileTest, HeaderVersionsAcceptedAndRefused) {
  struct Case {
    const char* name;
    std::string header;
    const char* abort;  // nullptr: accepted
    int version;
  };
  // The accepted range is tested at both ends: 1.30 and 2.43 open, 1.29 and 2.44 are refused. The
  // other headers show that the version has to stand before the first zero byte and on the same
  // line as its label.
  const Case cases[] = {
      {"1.29", MakeFileHeader(129, "x"), "Kann Datei nicht öffnen", 0},
      {"1.30", MakeFileHeader(130, "x"), nullptr, 130},
      {"2.43", MakeFileHeader(243, "x"), nullptr, 243},
      {"2.44", MakeFileHeader(244, "x"), "Error: File is from newer Lirvo Version", 0},
      {"no Version", "Lirvo File: Generic\r\nRevision: 2.43\r\nx\r\n\x1A" + std::string(214, '\0'),
       "Kann Datei nicht öffnen", 0},
      {"Version only after a zero byte", "Lirvo\0Version: 2.43\r\n"s + std::string(234, '\0'),
       "Kann Datei nicht öffnen", 0},
      {"CR before the blank", "Lirvo File: Generic\r\nVersion:\r\n 2.43\r\n" + std::string(218, '\0'),
       "Kann Datei nicht öffnen", 0},
      {"empty file", "", "Kann Datei nicht öffnen", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = Path("v.q6p");
    WriteFileAtomically(file, c.header);
    if (!c.abort) {
      EXPECT_EQ(TQ6BinaryFileReader(file).Version(), c.version);
      continue;
    }
    try {
      TQ6BinaryFileReader r(file);
      ADD_FAILURE() << "accepted";
    } catch (const EFileVersionError& e) {
      // The cause first, then the file it is about.
      EXPECT_EQ(std::string(e.what()).rfind(c.abort, 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
  }
}

TEST_F(PartFileTest, DamagedOrMissingFilesNameTheFile) {
  struct Case {
    const char* name;
    std::string bytes;  // "-": no file at all
    const char* part;   // expected in the message
  };
  const Case cases[] = {
      {"missing", "-", ""},  // the reason is the C library's text, in its language
      {"version no number", "Lirvo File: Generic\r\nVersion: x.yz\r\n" + std::string(221, '\0'), "'x.yz'"},
      {"header cut short", "Lirvo File: Generic\r\nVersion: 2.43\r\nx\r\n\x1A", "header cut short, 40 of 256"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = Path(std::string(c.name) + ".q6p");
    if (c.bytes != "-") WriteFileAtomically(file, c.bytes);
    try {
      TQ6BinaryFileReader r(file);
      ADD_FAILURE() << "opened";
    } catch (const EQ6Error& e) {
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
      // The empty text of the missing file is found in every message, so for that case only the
      // file name counts.
      EXPECT_NE(std::string(e.what()).find(c.part), std::string::npos) << e.what();
    }
  }
}

TEST_F(PartFileTest, CreatorLines) {
  struct Case {
    const char* name;
    std::string userName;
    bool makerMode;
    std::string creator;  // as read back
  };
  std::string longName(250, 'n');
  const Case cases[] = {
      {"empty creator reads as one CR", "", false, "\r"},
      {"plain", "Gast", false, "Gast"},
      // 36 bytes before the creator: the text is cut at 255, ^Z and CR LF lost.
      {"250 characters cut", longName, false, longName.substr(0, 255 - 36)},
      {"maker", "Gast", true, kDefaultMakerCreator},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both values are set in every round because the rounds share one context; otherwise maker
    // mode or a name would carry over into the next case.
    Q6().Settings().SetUserName(c.userName);
    Q6().MakerMode = c.makerMode;
    std::string file = Path("c.q6p");
    WritePart(file, 7);
    // At most 255 bytes of text means that a zero still ends it inside the header. With the long
    // name the full text would be 36 + 250 + 3 = 289 bytes, so 219 characters of the name remain.
    EXPECT_LE(HeaderText(file).size(), 255u);
    auto r = TQ6BinaryFileReader::Open(file);
    EXPECT_EQ(r->Version(), 243);
    EXPECT_EQ(r->Creator(), c.creator);
    EXPECT_EQ(r->ReadInt32(), 7);
  }
  EXPECT_EQ(std::string(kDefaultMakerCreator).size(), 27u);
}

TEST_F(PartFileTest, MakerCreatorComesFromTheSettings) {
  Q6().MakerMode = true;
  Q6().Settings().WriteString("system", "makercreator", "Sarnwerk Datenredaktion");
  // In maker mode the creator comes from the settings entry; without it, from the user name.
  EXPECT_EQ(HeaderCreator(), "Sarnwerk Datenredaktion");
  Q6().MakerMode = false;
  EXPECT_EQ(HeaderCreator(), Q6().Settings().UserName());
}

TEST_F(PartFileTest, OverwriteQuestionAndAtomicReplacement) {
  std::string file = Path("o.q6p");
  WriteFileAtomically(file, "old");
  const std::string question = "Datei '" + file + "' vorhanden, soll sie überschrieben werden ?";

  // Cancel (the headless default): silent abort, file untouched.
  EXPECT_THROW(TQ6FileWriter(file, true), EAbort);
  // The question is recorded even though it was answered by the default, so its text can be
  // checked after the abort.
  ASSERT_EQ(UI().Records().size(), 1u);
  EXPECT_EQ(UI().Records()[0].text, question);
  EXPECT_TRUE(UI().Records()[0].question);
  EXPECT_EQ(ReadWholeFile(file), "old");

  // OK, but written and flushed without Commit: still untouched, no stray files.
  UI().ScriptAnswers({TMsgResult::OK});
  {
    TQ6FileWriter w(file, true);
    w.WriteInt32(1);
    // Flush does not publish anything: only Commit replaces the target, and a writer destroyed
    // without it leaves the old content.
    w.Flush();
    EXPECT_EQ(ReadWholeFile(file), "old");
  }
  EXPECT_EQ(ReadWholeFile(file), "old");
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_NE(entry.path().filename().string()[0], '.') << "temporary file left: " << entry.path();

  // Not asked: replaced on Commit.
  UI().Clear();
  WritePart(file, 5);
  EXPECT_TRUE(UI().Records().empty());
  EXPECT_EQ(TQ6BinaryFileReader(file).ReadInt32(), 5);

  // Asked, but no file there: no question.
  WritePart(Path("new.q6p"), 6);
  TQ6FileWriter fresh(Path("fresh.q6p"), true);
  // A Commit without any body still creates the file.
  fresh.Commit();
  EXPECT_TRUE(UI().Records().empty());
  EXPECT_TRUE(std::filesystem::exists(Path("fresh.q6p")));
}

TEST_F(PartFileTest, PartFileNames) {
  struct Case {
    const char* ext;
    bool backup;
    const char* name;
  };
  // A backup gets a tilde after the dot, and its extension is cut to three characters: .q6to
  // becomes .~q6t.
  const Case cases[] = {{".q6s", false, "/p/proj.q6s"}, {".q6s", true, "/p/proj.~q6s"},
                        {".q6to", true, "/p/proj.~q6t"}, {".ggr", true, "/p/proj.~ggr"}};
  for (const auto& c : cases) EXPECT_EQ(ProjectPartFileName("/p/proj", c.ext, c.backup), c.name) << c.ext;
}

TEST_F(PartFileTest, OpenProjectPartFile) {
  // The two parts hold different numbers, 11 in the backup and 12 in the current file, so the
  // value read tells which one was opened.
  std::string base = Path("proj");
  WritePart(base + ".~q6s", 11);
  WritePart(base + ".q6s", 12);

  // No base name and no project: none, silently.
  EXPECT_EQ(GetProjectBaseName(), "");
  EXPECT_EQ(OpenProjectPartFile(".q6s", "Szenarien", false), nullptr);
  EXPECT_TRUE(UI().Records().empty());

  // The backup flag opens base + ".~q6s".
  auto backup = OpenProjectPartFile(".q6s", "Szenarien", false, base, true);
  ASSERT_NE(backup, nullptr);
  EXPECT_EQ(backup->FileName(), base + ".~q6s");
  EXPECT_EQ(backup->ReadInt32(), 11);

  // The project base name from the installed answer.
  modeltest::UseProjectBaseName(base);
  EXPECT_EQ(GetProjectBaseName(), base);
  auto current = OpenProjectPartFile(".q6s", "Szenarien", false);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->ReadInt32(), 12);

  // A missing part: none, with the display name in the message unless quiet.
  EXPECT_EQ(OpenProjectPartFile(".cat", "Kategorien", true), nullptr);
  EXPECT_TRUE(UI().Records().empty());
  EXPECT_EQ(OpenProjectPartFile(".cat", "Kategorien", false), nullptr);
  ASSERT_EQ(UI().Records().size(), 1u);
  EXPECT_EQ(UI().Records()[0].text, "Datei 'Kategorien' nicht vorhanden ");
  EXPECT_EQ(UI().Records()[0].kind, TMsgKind::Error);

  // An existing part with a bad header raises.
  WriteFileAtomically(base + ".ref", MakeFileHeader(244, "x"));
  // The quiet flag silences only the missing part: a header of version 2.44 aborts although the
  // flag is set.
  EXPECT_THROW(OpenProjectPartFile(".ref", "Referenzen", true), EAbort);
}

TEST_F(PartFileTest, TempHtmlFileIsNewAndUnique) {
  std::filesystem::path a = GetTempHtmlFileName(), b = GetTempHtmlFileName();
  EXPECT_NE(a, b);
  // The function creates the file along with the name, so the test has to remove both itself.
  EXPECT_TRUE(std::filesystem::exists(a));
  EXPECT_EQ(a.extension(), ".htm");
  EXPECT_EQ(a.filename().string().substr(0, 2), "q6");
  std::filesystem::remove(a);
  std::filesystem::remove(b);
}

}  // namespace
}  // namespace lirvo
