// Workbooks written and read back: every kind of cell, sheets by name, sheet
// protection, and damaged or foreign files refused with the file and part named.
#include "command_output.h"
#include "core/errors.h"
#include "core/safe_file.h"
#include "exchange/workbook/workbook.h"
#include "exchange/workbook/zip_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace lirvo {
namespace {

namespace fs = std::filesystem;

// Saves workbooks and reads them back, and feeds the reader damaged input to see how it refuses.
// One table of cells fills the sample workbook, and that workbook serves the round trip, the
// truncated-file case and the comparison with node, so a changed table entry can affect several
// expectations. Hand-made zip archives supply faults that the writer itself would not produce.
// Refusals are expected as EQ6Error, and the tests check the message text as well as the type.
fs::path TempDir() {
  const fs::path dir = fs::temp_directory_path() / ("workbook_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

// One cell to write and expect back; What only labels a failure.
struct TCellCase {
  const char* What;
  // Both count from 1, so row 1, column 1 is A1.
  int Row, Column;
  TWorkbookCell Cell;
};

// Values chosen because they are easily lost: 0.1 + 0.2 needs 17 significant digits, "007" must
// not turn into the number 7, and the outer spaces must survive. Formulas stand without "=" beside
// their stored result, as 3.5 for A1/12 with 42 in A1; std::monostate marks one without a result.
// Each address may occur only once, because the round trip compares the number of cells with the
// length of this table. The last entry is the largest row and column of the .xlsx format.
const TCellCase kCells[] = {
    {"integer", 1, 1, {42.0, ""}},
    {"fraction", 1, 2, {0.1 + 0.2, ""}},
    {"negative tiny", 1, 3, {-1.5e-300, ""}},
    {"large", 2, 1, {1.7976931348623157e308, ""}},
    {"text", 2, 2, {std::string("Kraftwerk <Kohle> & \"Gas\""), ""}},
    {"text like a number", 2, 3, {std::string("007"), ""}},
    {"umlauts and spaces", 3, 1, {std::string("  Übersicht  "), ""}},
    {"true", 3, 2, {true, ""}},
    {"false", 3, 3, {false, ""}},
    {"date", 4, 1, {DateSerialNumber(2024, 1, 1), ""}},
    {"formula with number", 4, 2, {3.5, "A1/12"}},
    {"formula with text", 4, 3, {std::string("Kohle"), "[1]Prozesse!$B$2"}},
    {"formula with boolean", 5, 1, {true, "A1>1"}},
    {"formula not computed", 5, 2, {std::monostate{}, "SUM(A1:C1)"}},
    {"far corner", 1048576, 16384, {1.0, ""}},
};

TWorkbook SampleWorkbook() {
  TWorkbook book;
  auto& cells = book.AddSheet("Zellen");
  for (const auto& c : kCells) cells.SetCell(c.Row, c.Column, c.Cell);
  auto& locked = book.AddSheet("Geschützt 2024");
  locked.SetText(1, 1, "gesperrt");
  locked.Protect("geheim");
  return book;
}

TEST(Workbook, GivesEveryCellBackAfterSaveAndOpen) {
  const fs::path file = TempDir() / "cells.xlsx";
  SampleWorkbook().Save(file);
  const TWorkbook read = TWorkbook::Open(file);
  ASSERT_EQ(read.SheetNames(), (std::vector<std::string>{"Zellen", "Geschützt 2024"}));
  // The sheet was added as "Zellen", so the lookup has to ignore case.
  const TWorksheet* cells = read.FindSheet("zellen");
  ASSERT_TRUE(cells);
  // Numbers are compared exactly, without a tolerance, so the file must hold enough digits to
  // restore the same double.
  for (const auto& c : kCells) EXPECT_EQ(cells->Cell(c.Row, c.Column), c.Cell) << c.What;
  // Catches extra cells, which the loop above would not notice.
  EXPECT_EQ(cells->Cells().size(), std::size(kCells));
  const TWorksheet* locked = read.FindSheet("Geschützt 2024");
  ASSERT_TRUE(locked);
  EXPECT_TRUE(locked->IsProtected());
  EXPECT_TRUE(locked->PasswordMatches("geheim"));
  EXPECT_FALSE(locked->PasswordMatches("Geheim"));
  EXPECT_FALSE(cells->IsProtected());
}

TEST(Workbook, HashesSheetPasswordsAsSpreadsheetsDo) {
  // Hand-checked against the values spreadsheet programs store.
  EXPECT_EQ(LegacySheetPasswordHash("password"), 0x83AF);
  EXPECT_EQ(LegacySheetPasswordHash(""), 0xCE4B);
}

// The values fit a plain count of days from 30 December 1899: the next day is 1, and 1 March 1900
// is 1 + 1 + 31 + 28 = 61. Spreadsheets that count a 29 February 1900 agree from that March on.
TEST(Workbook, NumbersDatesFromTheSpreadsheetZero) {
  EXPECT_EQ(DateSerialNumber(1900, 3, 1), 61);
  EXPECT_EQ(DateSerialNumber(2024, 1, 1), 45292);
  EXPECT_EQ(DateSerialNumber(1899, 12, 31), 1);
}

TEST(Workbook, KeepsSheetNamesApartAndClearsRanges) {
  TWorkbook book;
  auto& sheet = book.AddSheet("Daten");
  EXPECT_THROW(book.AddSheet("DATEN"), EQ6Error);
  // In turn: empty, a slash, brackets, apostrophes at the ends, and 32 characters where 31 is the
  // limit.
  for (const char* bad : {"", "a/b", "x[1]", "'quoted'", "1234567890123456789012345678901x"})
    EXPECT_THROW(book.AddSheet(bad), EQ6Error) << bad;
  book.AddSheet("Andere");
  // Renaming follows the same rule as adding: a name that differs only in case is taken.
  EXPECT_THROW(book.RenameSheet("Andere", "daten"), EQ6Error);
  // The sheet keeps its place in the order, and the reference "sheet" is used further on, so it
  // must stay valid after another sheet is added and after the rename.
  book.RenameSheet("Daten", "Stammdaten");
  EXPECT_EQ(book.SheetNames(), (std::vector<std::string>{"Stammdaten", "Andere"}));
  for (int row = 1; row <= 4; ++row)
    for (int column = 1; column <= 4; ++column) sheet.SetNumber(row, column, row * 10 + column);
  // Clears the inner 2 by 2 block of the 4 by 4 grid, leaving 16 - 4 = 12 cells. Cleared cells are
  // no longer counted but still read as default cells. The neighbours 24 and 42 show that the
  // range stops at its bounds and does not swap rows and columns.
  sheet.ClearRange(2, 2, 3, 3);
  EXPECT_EQ(sheet.Cells().size(), 12u);
  EXPECT_EQ(sheet.Cell(2, 2), TWorkbookCell{});
  EXPECT_EQ(sheet.Cell(2, 4).Value, TCellValue{24.0});
  EXPECT_EQ(sheet.Cell(4, 2).Value, TCellValue{42.0});
}

// Packs the given parts as they are, so a test can leave parts out or put broken XML into them.
std::string ZipOf(std::initializer_list<std::pair<const char*, std::string>> parts) {
  TZipBuilder zip;
  for (const auto& [name, content] : parts) zip.Add(name, content);
  return zip.Finish();
}

// Names one sheet "A" and points to it through rId1, which the relationships below must define
// under the same id.
const char* const kBookXml =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="A" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// The target is relative to xl/, so the reader looks for xl/worksheets/sheet1.xml, the name that
// the missing-part case expects in the message.
const char* const kRelsXml =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="x" Target="worksheets/sheet1.xml"/></Relationships>)";

TEST(Workbook, RefusesDamagedWorkbooksNamingFileAndPart) {
  const std::string good = SampleWorkbook().Bytes();
  std::string nested;
  // Opening and closing tags balance, so the depth of 200 is what the reader has to object to.
  for (int i = 0; i < 200; ++i) nested += "<a>";
  for (int i = 0; i < 200; ++i) nested += "</a>";
  struct {
    const char* What;
    std::string Bytes;
    // Text that the error message must contain; nullptr means that the workbook must open.
    const char* Expected;
  } cases[] = {
      {"not a zip", "hello", "not a workbook"},
      {"cut short", good.substr(0, good.size() / 2), "not a workbook"},
      {"no workbook part", ZipOf({{"x.xml", "<x/>"}}), "xl/workbook.xml"},
      {"broken XML", ZipOf({{"xl/workbook.xml", "<workbook><sheets>"}}), "xl/workbook.xml"},
      {"sheet part missing", ZipOf({{"xl/workbook.xml", kBookXml}, {"xl/_rels/workbook.xml.rels", kRelsXml}}),
       "xl/worksheets/sheet1.xml"},
      {"nested too deeply",
       ZipOf({{"xl/workbook.xml", kBookXml}, {"xl/_rels/workbook.xml.rels", kRelsXml}, {"xl/worksheets/sheet1.xml", nested}}),
       "nested too deeply"},
      {"entity declared",
       ZipOf({{"xl/workbook.xml", kBookXml},
              {"xl/_rels/workbook.xml.rels", kRelsXml},
              {"xl/worksheets/sheet1.xml",
               R"(<!DOCTYPE w [<!ENTITY x SYSTEM "file:///etc/passwd">]><worksheet><sheetData><row r="1">)"
               R"(<c r="A1" t="inlineStr"><is><t>&x;</t></is></c></row></sheetData></worksheet>)"}}),
       nullptr},
      {"bad address",
       ZipOf({{"xl/workbook.xml", kBookXml},
              {"xl/_rels/workbook.xml.rels", kRelsXml},
              {"xl/worksheets/sheet1.xml", R"(<worksheet><sheetData><row><c r="A0"><v>1</v></c></row></sheetData></worksheet>)"}}),
       "address"},
      {"old binary", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'), "save it as .xlsx"},
  };
  for (const auto& c : cases) {
    try {
      const TWorkbook book = TWorkbook::FromBytes(c.Bytes, "Mappe.xlsx");
      // The entity case reads, but the entity stays unexpanded: nothing outside the part is read.
      ASSERT_EQ(c.Expected, nullptr) << c.What;
      // std::get requires the cell to hold text. The entity points to /etc/passwd, where an entry
      // for root is usual, so "root" in the cell would mean that the file had been read.
      const auto value = book.FindSheet("A")->Cell(1, 1).Value;
      EXPECT_EQ(std::get<std::string>(value).find("root"), std::string::npos) << c.What;
    } catch (const EQ6Error& error) {
      // A case that should open but throws ends here, with the reader's message in the failure.
      ASSERT_NE(c.Expected, nullptr) << c.What << ": " << error.what();
      const std::string message = error.what();
      EXPECT_NE(message.find("Mappe.xlsx"), std::string::npos) << c.What << ": " << message;
      EXPECT_NE(message.find(c.Expected), std::string::npos) << c.What << ": " << message;
    }
  }
}

TEST(Workbook, RefusesXlsFilesWithAdvice) {
  const fs::path file = TempDir() / "alt.xls";
  // Nothing in this content marks an old workbook, so the advice has to come from the file name.
  WriteFileAtomically(file, "anything");
  try {
    TWorkbook::Open(file);
    // Reached only when Open does not throw.
    FAIL() << "an .xls file was read";
  } catch (const EQ6Error& error) {
    EXPECT_NE(std::string(error.what()).find("save it as .xlsx first"), std::string::npos) << error.what();
  }
}

TEST(Workbook, SaveLeavesTheOldFileWhenTheWorkbookCannotBeWritten) {
  const fs::path file = TempDir() / "old.xlsx";
  WriteFileAtomically(file, "old content");
  // The failed save must leave the target as it was, which the next line checks by reading it
  // back.
  EXPECT_THROW(TWorkbook{}.Save(file), EQ6Error);  // a workbook without sheets
  EXPECT_EQ(ReadWholeFile(file), "old content");
}

using test::CommandOutput;

TEST(Workbook, OutsideReaderSeesTheSameValues) {
  if (CommandOutput("node -e \"require('xlsx'); console.log('ok')\" 2>/dev/null") != "ok\n")
    GTEST_SKIP() << "node with the npm package xlsx is not available (set NODE_PATH to its node_modules)";
  const fs::path file = TempDir() / "outside.xlsx";
  SampleWorkbook().Save(file);
  const std::string script = TempDir() / "read.js";
  {
    // The block ends the stream's life, so the script is written out before node runs it.
    std::ofstream out(script);
    // Prints type, value and formula for chosen addresses, or "none" where the sheet has no such
    // cell.
    out << "const X=require('xlsx');const b=X.readFile(process.argv[2]);"
           "const s=b.Sheets['Zellen'];for(const a of ['A1','B1','B2','C2','B3','D2','B4','C4','E3']){"
           "const c=s[a];console.log(a+'='+(c?c.t+':'+c.v+(c.f?':'+c.f:''):'none'));}"
           "console.log('names='+b.SheetNames.join('|'));";
  }
  const std::string out = CommandOutput("node " + script + " " + file.string());
  // D2 and E3 were never written and must be missing. B1 shows all 17 digits of 0.1 + 0.2, C2
  // stays text, and C4 gives the stored "Kohle" together with its link formula.
  EXPECT_EQ(out,
            "A1=n:42\nB1=n:0.30000000000000004\nB2=s:Kraftwerk <Kohle> & \"Gas\"\nC2=s:007\nB3=b:true\n"
            "D2=none\nB4=n:3.5:A1/12\nC4=s:Kohle:[1]Prozesse!$B$2\nE3=none\nnames=Zellen|Geschützt 2024\n");
}

}  // namespace
}  // namespace lirvo
