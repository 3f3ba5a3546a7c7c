// A process named with characters XML cannot carry (the control characters
// but tab, line feed and carriage return, DEL, U+FFFE and U+FFFF) is exported
// to its workbook: every XML part is well-formed for xmllint, LibreOffice
// reads the name from the sheet "meta", and the program reads it back.
#include "object_workbook_fixture.h"

#include "command_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using test::CommandOutput;

class WorkbookMarkupCharacters : public objwbtest::TObjectWorkbookTest {};

/// "Kraft", every character XML cannot carry, "werk Nord".
std::string HostileName() {
  std::string name = "Kraft";
  for (char c = 1; c < 0x20; ++c)
    if (c != '\t' && c != '\n' && c != '\r') name += c;
  return name + "\x7Fwerk \xEF\xBF\xBENord\xEF\xBF\xBF";
}

/// The parts of the zip file `file`, unpacked into `dir`.
std::vector<fs::path> UnpackedParts(const fs::path& file, const fs::path& dir) {
  std::vector<fs::path> parts;
  if (std::system(("unzip -q -o '" + file.string() + "' -d '" + dir.string() + "' >/dev/null 2>&1").c_str()) != 0)
    return parts;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) parts.push_back(entry.path());
  return parts;
}

TEST_F(WorkbookMarkupCharacters, AProcessNamedWithThemGivesAWellFormedWorkbook) {
  TLirvoObject& process = *Processes().Object(0);
  process.SetDomName(HostileName());
  process.SetEngName(HostileName() + " EN");
  const fs::path file = Workbook("steuerzeichen");
  ASSERT_TRUE(process.ExportToExcel(file, true, false, nullptr));

  // The program reads the names back without the characters.
  const TWorkbook book = TWorkbook::Open(file);
  const TWorksheet* meta = book.FindSheet("meta");
  ASSERT_NE(meta, nullptr);
  bool dom = false, eng = false;
  for (const auto& [at, cell] : meta->Cells())
    if (const auto* text = std::get_if<std::string>(&cell.Value)) {
      dom = dom || *text == "Kraftwerk Nord";
      eng = eng || *text == "Kraftwerk Nord EN";
    }
  EXPECT_TRUE(dom && eng);

  if (std::system("xmllint --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  const std::vector<fs::path> parts = UnpackedParts(file, FEnv.Dir / "parts");
  ASSERT_GE(parts.size(), 5u);
  for (const fs::path& part : parts) {
    const std::string said = CommandOutput("xmllint --noout --nonet '" + part.string() + "' 2>&1 && echo well-formed");
    EXPECT_EQ(said, "well-formed\n") << part;
  }

  if (CommandOutput("command -v soffice 2>/dev/null").empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  const fs::path dir = FEnv.Dir / "office";
  fs::create_directories(dir / "profile");
  // Every sheet to its own CSV file ("<name>-<sheet>.csv"), cells as shown, UTF-8.
  const std::string command =
      "LC_ALL=C.UTF-8 LANG=C.UTF-8 HOME='" + dir.string() + "' soffice --headless --norestore " +
      "-env:UserInstallation=file://" + (dir / "profile").string() +
      " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1'"
      " --outdir '" + dir.string() + "' '" + file.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string csv = objwbtest::ReadText(dir / "steuerzeichen-meta.csv");
  EXPECT_NE(csv.find("Kraftwerk Nord"), std::string::npos) << csv;
  EXPECT_NE(csv.find("Kraftwerk Nord EN"), std::string::npos) << csv;
}

}  // namespace
}  // namespace lirvo
