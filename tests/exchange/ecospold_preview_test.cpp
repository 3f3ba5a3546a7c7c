// The preview of EcoSpold files: our own export and a file written by hand
// (inputs, outputs, co-products, air emissions, an unknown group), a file
// without "ecoSpold", and damaged and hostile files (entities, external
// entities, deep nesting, 100 MB, no regular file) refused with an error;
// the command over several chosen files.
#include "exchange/ecospold/spold_export.h"
#include "exchange/ecospold/spold_preview.h"

#include "core/errors.h"
#include "core/safe_file.h"
#include "project/project_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using modeltest::Headless;
using projtest::TProjectEnv;

fs::path HandWritten() { return fs::path(LIRVO_TEST_DATA_DIR) / "hand_written_ecospold.xml"; }

// Expected text of the one dataset in the hand-written file, compared byte for byte, CRLF line
// ends included. Two tests share it, so a change to that data file or to the preview's layout
// shows up in both.
const std::string kHandWrittenDataset =
    "Importing: no group at all\r\n"
    "Inputs:\r\n"
    "1.08 MJ natural gas, burned\r\n"
    "0.002 m3 water, cooling\r\n"
    "Air:\r\n"
    "0.056 kg Carbon dioxide, fossil\r\n"
    "3.2E-5 kg Nitrogen oxides\r\n"
    "Outputs:\r\n"
    "1 MJ heat, at boiler\r\n"
    "Koppelprodukte:\r\n"
    "0.05 kWh electricity, at boiler\r\n";

class EcoSpoldPreview : public ::testing::Test {
 protected:
  // The recorded texts outlive a single test, and the tests compare the whole list, so it has to
  // start empty.
  void SetUp() override { Headless().Clear(); }

  /// Writes `text` to a file of the test folder.
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path file = FEnv.Dir / name;
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the path goes back to a caller that reads it. Binary mode and the string's own
    // length let CRLF and NUL bytes through unchanged.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  /// The error ReadSpoldPreview raises for `file`; empty when none.
  static std::string Refusal(const fs::path& file) {
    // Only EQ6Error counts as a refusal; another exception type escapes and fails the test. A file
    // that is accepted yields an empty string, in which no expected reason can be found, so a
    // wrongly accepted file fails too.
    try {
      (void)ReadSpoldPreview(file);
    } catch (const EQ6Error& e) {
      return e.what();
    }
    return {};
  }

  TProjectEnv FEnv;
};

TEST_F(EcoSpoldPreview, AHandWrittenFileListsEachGroup) {
  PreviewEcoSpoldFile(HandWritten());
  // Comparing the whole vector also fixes the order and the number of texts: the unknown group is
  // reported first, then the dataset without that exchange.
  EXPECT_EQ(Headless().Texts(), (std::vector<std::string>{"Unknown Output\r\nType = 3\r\n0.01 kg ash <dry> & slag\r\n",
                                                         kHandWrittenDataset}));
}

TEST_F(EcoSpoldPreview, OurOwnExportShowsItsInputAndItsOutput) {
  // A fatal failure inside the helper would only return from the helper; the macro ends the test
  // before the project is used.
  ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
  TLirvoCollection& processes = *CurrentProject().Collection(TCollectionSlot::Processes);
  const fs::path out = FEnv.Dir / "out";
  fs::create_directories(out);
  int checked = 0;
  for (int i = 0; i < processes.Count() && checked < 5; ++i, ++checked) {
    const TProzess& process = *AsProzess(processes.Object(i));
    SCOPED_TRACE(process.GetName());
    TSpoldNotes notes;
    ExportProcessToSpold(process, out, notes);
    // Drops the texts of the previous round and of the export, so that the comparison sees this
    // preview alone.
    Headless().Clear();
    PreviewEcoSpoldFile(out / SpoldDatasetFileName(process));
    const std::string unit = process.ErzeugnisEinheitName();
    // Input and output both appear with the amount 1 in the product's unit. The headings for air
    // and co-products are expected even with nothing below them.
    EXPECT_EQ(Headless().Texts(),
              std::vector<std::string>{"Importing: " + process.ErzeugnisName() + "\r\nInputs:\r\n1 " + unit + " " +
                                       ObjectNameOrEmpty(process.GetInputProduct()) + "\r\nAir:\r\nOutputs:\r\n1 " +
                                       unit + " " + process.ErzeugnisName() + "\r\nKoppelprodukte:\r\n"});
  }
  // Without this check a project with no processes would skip the loop and pass; fewer than five
  // fail here.
  EXPECT_EQ(checked, 5);
}

TEST_F(EcoSpoldPreview, AFileWithoutEcoSpoldIsNoEcoSpoldFile) {
  // One text has a different root element, the other the right root with only blanks inside; both
  // must lead to the same message.
  for (const char* text : {"<?xml version=\"1.0\"?><units><unit>kg</unit></units>",
                           "<ecoSpold xmlns=\"http://www.EcoInvent.org/EcoSpold01\">  </ecoSpold>"}) {
    SCOPED_TRACE(text);
    Headless().Clear();
    const fs::path file = Write("other.xml", text);
    PreviewEcoSpoldFile(file);
    EXPECT_EQ(Headless().Texts(), std::vector<std::string>{file.string() + "\r\nis not a valid EcoSpold file"});
  }
}

TEST_F(EcoSpoldPreview, DamagedAndHostileFilesAreRefusedWithAReason) {
  // Every entity repeats the one before it ten times: a is 10 characters, b 100, c 1,000, d 10,000
  // and e 100,000. The expected reason is the declaration itself, not the size of the expanded
  // name.
  const std::string laughs =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE ecoSpold [\n<!ENTITY a \"aaaaaaaaaa\">\n"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n]>\n"
      "<ecoSpold><dataset><m/><flowData><exchange name=\"&e;\"><outputGroup>0</outputGroup></exchange>"
      "</flowData></dataset></ecoSpold>";
  const std::string external =
      "<?xml version=\"1.0\"?><!DOCTYPE ecoSpold [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
      "<ecoSpold><dataset><m/><flowData><exchange name=\"&x;\"/></flowData></dataset></ecoSpold>";
  // The 100,000 open sections sit inside the document type declaration, so it must be refused
  // without one level of recursion per section.
  std::string nestedDoctype = "<!DOCTYPE ecoSpold [";
  for (int i = 0; i < 100000; ++i) nestedDoctype += "<![ INCLUDE [";
  for (int i = 0; i < 100000; ++i) nestedDoctype += "]]>";
  nestedDoctype += "]><ecoSpold/>";
  // Has no document type declaration, so only the limit on element depth can give the expected
  // reason.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  // Reason is a fragment of the message, not all of it. The binary case passes its length, 3
  // control bytes plus 11 characters, because a plain literal would end at its leading NUL.
  const struct {
    const char* Name;
    std::string Text;
    const char* Reason;
  } cases[] = {
      {"laughs.xml", laughs, "document type declaration"},
      {"external.xml", external, "document type declaration"},
      {"nested_doctype.xml", nestedDoctype, "document type declaration"},
      {"deep.xml", deep, "nested deeper than 64"},
      {"cut.xml", "<ecoSpold><dataset><metaInformation>", "at byte"},
      {"binary.xml", std::string("\x00\x01\x02<ecoSpold/>", 14), "at byte"},
      {"empty.xml", "", "at byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path file = Write(c.Name, c.Text);
    const std::string reason = Refusal(file);
    EXPECT_NE(reason.find(file.string()), std::string::npos) << reason;
    EXPECT_NE(reason.find(c.Reason), std::string::npos) << reason;
  }
  // 100 MB (a sparse file: nothing of it is read).
  const fs::path huge = FEnv.Dir / "huge.xml";
  // The stream is closed at the end of the statement, before the file is extended to 104,857,600
  // bytes.
  std::ofstream(huge) << "<ecoSpold>";
  fs::resize_file(huge, 100u * 1024u * 1024u);
  EXPECT_NE(Refusal(huge).find("too large"), std::string::npos);
  // No regular file: a folder, a device that never ends, a missing file.
  for (const fs::path& odd : {FEnv.Dir, fs::path("/dev/zero"), FEnv.Dir / "missing.xml"})
    EXPECT_NE(Refusal(odd).find("not a readable file"), std::string::npos) << odd;
  // An entity of no declaration is left as it stands: nothing is expanded.
  const fs::path plain = Write("plain.xml",
                               "<ecoSpold><dataset><m/><flowData><exchange name=\"&x;\" unit=\"kg\" meanValue=\"1\">"
                               "<outputGroup>0</outputGroup></exchange></flowData></dataset></ecoSpold>");
  const TSpoldPreview preview = ReadSpoldPreview(plain);
  // Must be fatal: the next line indexes the first message.
  ASSERT_EQ(preview.Messages.size(), 1u);
  EXPECT_NE(preview.Messages[0].find("1 kg &x;\r\n"), std::string::npos) << preview.Messages[0];
}

TEST_F(EcoSpoldPreview, TheCommandPreviewsTheChosenFilesUntilOneCannotBeRead) {
  const fs::path bad = Write("bad.xml", "<ecoSpold>");
  // The first file gives two texts and the bad one its error. Had the command gone on to the third
  // file, two more texts would follow, so a count of three shows that it stopped.
  Headless().ScriptOpenFiles({{HandWritten(), bad, HandWritten()}});
  PreviewEcoSpoldFiles();
  const std::vector<std::string> texts = Headless().Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1], kHandWrittenDataset);
  EXPECT_NE(texts[2].find(bad.string() + ": "), std::string::npos) << texts[2];
  EXPECT_EQ(Headless().DialogTitles(), std::vector<std::string>{"Importieren aus EcoSpold Datei..."});
  // Cancel in the file dialog previews nothing.
  Headless().Clear();
  PreviewEcoSpoldFiles();
  EXPECT_TRUE(Headless().Texts().empty());
}

}  // namespace
}  // namespace lirvo
