// The workbook layer's cell comments, number formats, red font, column widths
// and references into other workbooks, written and read back; the helpers
// every exchange shares (sheet names, the sheet password, open workbooks).
#include "command_output.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"
#include "exchange/workbook/workbook.h"
#include "exchange/workbook/zip_builder.h"
#include "../memory_bound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace lirvo {
namespace {

namespace fs = std::filesystem;

// Writes workbooks and reads them back, comparing cells, styles, comments, widths, protection and
// links with what went in. One table of cells feeds both the sample workbook and the checks on it;
// other tests look at the raw parts inside the zip file or give the reader packages put together
// by hand, among them some that would need far too much memory. The last tests cover the shared
// helpers. Files go to a temporary folder named after the process id, so test runs at the same
// time do not overwrite each other's files.
fs::path TempDir() {
  const fs::path dir = fs::temp_directory_path() / ("workbook_layer_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

using test::CommandOutput;

/// One part of a saved workbook, as the zip file holds it.
std::string Part(const fs::path& file, const std::string& part) {
  // Option -p prints the part's bytes and nothing else. For a part that does not exist the error
  // text is dropped, so the searches in the tests find nothing and fail.
  return CommandOutput("unzip -p '" + file.string() + "' '" + part + "' 2>/dev/null");
}

// A folder, the workbook in brackets, the sheet and the cell. This one and kRasterNext point into
// the same workbook and must share a link; kBeside has no folder, so it counts as another workbook
// although the file name is the same.
const std::string kRaster = "+'/some/folder/[Datenraster.xlsx]en'!A6";
const std::string kBeside = "+'[Datenraster.xlsx]meta0'!$A$28";
const std::string kRasterNext = "+'/some/folder/[Datenraster.xlsx]en'!A7";
// Two workbooks in one formula, with a text literal between them and a sheet name that needs
// quotes because of its blank.
const std::string kTwoBooks = "'[Datenraster.xlsx]meta0'!B3&\" / \"&'/x y/[Other book.xlsx]Blatt 1'!C4";

// One cell as SampleWorkbook writes it and as the test expects it back. What only labels a
// failure.
struct TCellCase {
  const char* What;
  int Row, Column;
  TWorkbookCell Cell;
  TCellStyle Style;
  const char* Comment;
};

// Each entry needs its own position, or a later one would overwrite an earlier one. Two entries
// are special: a formula without a computed value and a position with style and comment but no
// content.
const TCellCase kCells[] = {
    {"number", 1, 1, {42.0, ""}, {}, ""},
    {"two decimals", 1, 2, {3.14159, ""}, {"0.00", false}, ""},
    {"scientific in red", 1, 3, {-1.5e-7, ""}, {"0.00E+00", true}, "klein"},
    {"text with comment", 2, 1, {std::string("Kraftwerk <Kohle>"), ""}, {}, "Kommentar mit\nzwei Zeilen & <Zeichen>"},
    {"boolean", 2, 2, {true, ""}, {}, ""},
    {"date", 2, 3, {DateSerialNumber(2024, 2, 29), ""}, {kDateNumberFormat, false}, ""},
    {"own format", 3, 1, {1234.5, ""}, {"#,##0.000 \"kg\"", false}, ""},
    {"formula", 3, 2, {7.0, "A1/6"}, {}, ""},
    {"link with folder", 4, 1, {std::string("Steinkohle"), kRaster}, {}, ""},
    {"link beside", 4, 2, {12.5, kBeside}, {"0.00", false}, ""},
    {"two links", 4, 3, {std::string("a / b"), kTwoBooks}, {}, ""},
    {"link not computed", 5, 1, {std::monostate{}, "SUM('[Datenraster.xlsx]meta0'!A1:A9)"}, {}, ""},
    {"style only", 6, 6, {}, {"0.00", true}, "nur Format"},
};

TWorkbook SampleWorkbook() {
  TWorkbook book;
  auto& cells = book.AddSheet("Zellen");
  for (const auto& c : kCells) {
    // The style-only entry gets no cell, so the sheet ends up with one cell fewer than the table
    // has entries.
    if (c.Cell != TWorkbookCell{}) cells.SetCell(c.Row, c.Column, c.Cell);
    cells.SetStyle(c.Row, c.Column, c.Style);
    cells.SetComment(c.Row, c.Column, c.Comment);
  }
  cells.SetColumnWidth(1, 30);
  cells.SetColumnWidth(3, 12.75);
  auto& locked = book.AddSheet("Gesperrt");
  // The leading equals sign is dropped when the formula is stored: the cell is expected back as
  // kRasterNext alone, with its plus sign kept.
  locked.SetFormula(1, 1, "=" + kRasterNext, std::string("Braunkohle"));
  // The comment sits on a position that has neither value nor style.
  locked.SetComment(2, 2, "geschützt");
  locked.Protect("geheim");
  return book;
}

// Goes over the same table that filled the workbook, so a new entry in kCells is written and
// checked without further code.
TEST(WorkbookLayer, GivesEveryKindOfCellBackAfterSaveAndOpen) {
  const fs::path file = TempDir() / "kinds.xlsx";
  SampleWorkbook().Save(file);
  const TWorkbook read = TWorkbook::Open(file);
  const TWorksheet* cells = read.FindSheet("Zellen");
  ASSERT_TRUE(cells);
  for (const auto& c : kCells) {
    EXPECT_EQ(cells->Cell(c.Row, c.Column), c.Cell) << c.What;
    EXPECT_EQ(cells->Style(c.Row, c.Column), c.Style) << c.What;
    EXPECT_EQ(cells->Comment(c.Row, c.Column), c.Comment) << c.What;
  }
  // Twelve cells for thirteen entries: reading a style or a comment must not create an empty cell.
  EXPECT_EQ(cells->Cells().size(), std::size(kCells) - 1);
  EXPECT_EQ(cells->ColumnWidth(1), 30.0);
  EXPECT_EQ(cells->ColumnWidth(3), 12.75);
  // A column whose width was never set has no width at all, rather than a default number.
  EXPECT_FALSE(cells->ColumnWidth(2));
  const TWorksheet* locked = read.FindSheet("Gesperrt");
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->Cell(1, 1), (TWorkbookCell{std::string("Braunkohle"), kRasterNext}));
  EXPECT_EQ(locked->Comment(2, 2), "geschützt");
  EXPECT_TRUE(locked->IsProtected());
  EXPECT_TRUE(locked->PasswordMatches("geheim"));
  // A second round trip changes nothing.
  EXPECT_EQ(TWorkbook::FromBytes(read.Bytes(), "again").FindSheet("Zellen")->Cells(), cells->Cells());
}

TEST(WorkbookLayer, KeepsReferencesToOtherWorkbooksAsLinkParts) {
  const fs::path file = TempDir() / "links.xlsx";
  const TWorkbook book = SampleWorkbook();
  // Workbooks are listed in the order of first use, each pair of folder and name once. Four
  // formulas of the first sheet and one of the second thus give three entries, and their positions
  // are the numbers [1] to [3] in the saved formulas.
  EXPECT_EQ(ExternalWorkbooks(book),
            (std::vector<TExternalWorkbook>{{"/some/folder/", "Datenraster.xlsx"}, {"", "Datenraster.xlsx"},
                                            {"/x y/", "Other book.xlsx"}}));
  book.Save(file);
  // The list above is checked in any case; only the look into the zip file needs the tool.
  if (CommandOutput("command -v unzip").empty()) GTEST_SKIP() << "unzip is not installed";
  const std::string sheet = Part(file, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<f>+[1]en!A6</f>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<f>+[2]meta0!$A$28</f>"), std::string::npos) << sheet;
  // Quotes stay only where the sheet name needs them, so meta0 loses them and Blatt 1 keeps them.
  // The ampersand is escaped for XML.
  EXPECT_NE(sheet.find("<f>[2]meta0!B3&amp;\" / \"&amp;'[3]Blatt 1'!C4</f>"), std::string::npos) << sheet;
  const std::string raster = Part(file, "xl/externalLinks/externalLink1.xml");
  EXPECT_NE(raster.find(R"(<sheetName val="en"/>)"), std::string::npos) << raster;
  // The link part keeps the last known value of each referenced cell. A6 comes from the first
  // sheet and A7 from the locked one, so values are gathered over the whole workbook and ordered
  // by row.
  EXPECT_NE(raster.find(R"(<row r="6"><cell r="A6" t="str"><v>Steinkohle</v></cell></row>)"
                        R"(<row r="7"><cell r="A7" t="str"><v>Braunkohle</v></cell></row>)"),
            std::string::npos)
      << raster;
  const std::string beside = Part(file, "xl/externalLinks/externalLink2.xml");
  EXPECT_NE(beside.find(R"(<sheetName val="meta0"/>)"), std::string::npos) << beside;
  // The dollar signs of $A$28 are gone in the cell's address, and a number carries no text type.
  EXPECT_NE(beside.find(R"(<cell r="A28"><v>12.5</v></cell>)"), std::string::npos) << beside;
  // A workbook with a folder gets a full file address; the one beside it, checked next, keeps its
  // bare name and so can move along with the file.
  EXPECT_NE(Part(file, "xl/externalLinks/_rels/externalLink1.xml.rels")
                .find(R"(Target="file:///some/folder/Datenraster.xlsx" TargetMode="External")"),
            std::string::npos);
  EXPECT_NE(Part(file, "xl/externalLinks/_rels/externalLink2.xml.rels").find(R"(Target="Datenraster.xlsx")"),
            std::string::npos);
  // Blanks in folder and file name have to be written as %20 in an address.
  EXPECT_NE(Part(file, "xl/externalLinks/_rels/externalLink3.xml.rels").find("file:///x%20y/Other%20book.xlsx"),
            std::string::npos);
  EXPECT_NE(Part(file, "xl/workbook.xml").find("<externalReferences>"), std::string::npos);
}

TEST(WorkbookLayer, WritesAWorkbookWithoutExtrasAsBefore) {
  TWorkbook book;
  // The bracket holds a number and not a file name, so there is no workbook to make a link part
  // for.
  book.AddSheet("Nur Werte").SetFormula(1, 1, "[1]Prozesse!$B$2", std::string("Kohle"));
  const fs::path file = TempDir() / "plain.xlsx";
  book.Save(file);
  if (CommandOutput("command -v unzip").empty()) GTEST_SKIP() << "unzip is not installed";
  const std::string list = CommandOutput("unzip -Z1 '" + file.string() + "'");
  // The whole list is compared, order included: a styles, comments or link part written without
  // need would fail here.
  EXPECT_EQ(list, "[Content_Types].xml\n_rels/.rels\nxl/workbook.xml\nxl/_rels/workbook.xml.rels\nxl/worksheets/sheet1.xml\n");
  // A formula already in the file's form stays as it is.
  EXPECT_EQ(TWorkbook::Open(file).FindSheet("Nur Werte")->Cell(1, 1).Formula, "[1]Prozesse!$B$2");
}

// The package is put together by hand to hold forms that the writer does not produce itself. It
// also lacks the content types and the root relationships, so the reader has to find its parts
// without them.
TEST(WorkbookLayer, ReadsLinksCommentsAndStylesAsOtherProgramsWriteThem) {
  // A drive path as a file address, a quoted sheet name, shared strings, a
  // link without a readable target, styles by palette index and a rich comment.
  const char* const ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
  const std::string rels = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  TZipBuilder zip;
  // rId9 has no entry among the relationships, so the second external workbook cannot be resolved.
  zip.Add("xl/workbook.xml", std::string("<workbook ") + ns +
                                 R"(><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets>)"
                                 R"(<externalReferences><externalReference r:id="rId3"/><externalReference r:id="rId9"/>)"
                                 R"(</externalReferences></workbook>)");
  // A target with a leading slash counts from the root of the package, the others from the folder
  // xl. The types are cut down to their last word, so the reader has to go by the ending.
  zip.Add("xl/_rels/workbook.xml.rels",
          rels + R"(<Relationship Id="rId1" Type="x/worksheet" Target="/xl/worksheets/sheet1.xml"/>)"
                 R"(<Relationship Id="rId2" Type="x/styles" Target="styles.xml"/>)"
                 R"(<Relationship Id="rId3" Type="x/externalLink" Target="externalLinks/externalLink1.xml"/>)"
                 R"(</Relationships>)");
  // A cell's s attribute counts the xf entries from 0. Entry 1 joins format 170 with the font in
  // palette colour 10, which is red; entry 2 uses the built-in number format 11, read as 0.00E+00.
  zip.Add("xl/styles.xml", std::string("<styleSheet ") + ns +
                               R"(><numFmts><numFmt numFmtId="170" formatCode="0.000"/></numFmts>)"
                               R"(<fonts><font><sz val="11"/></font><font><color indexed="10"/></font></fonts>)"
                               R"(<cellXfs><xf numFmtId="0" fontId="0"/><xf numFmtId="170" fontId="1"/>)"
                               R"(<xf numFmtId="11" fontId="0"/></cellXfs></styleSheet>)");
  zip.Add("xl/externalLinks/externalLink1.xml",
          std::string("<externalLink ") + ns + R"(><externalBook r:id="rId1"><sheetNames><sheetName val="Mein Blatt"/>)"
                                               R"(</sheetNames></externalBook></externalLink>)");
  // The address mixes backslashes with an escaped blank. It has to come out as folder C:/Daten/
  // and file Raster 1.xlsx.
  zip.Add("xl/externalLinks/_rels/externalLink1.xml.rels",
          rels + R"(<Relationship Id="rId1" Type="x/externalLinkPath" Target="file:///C:\Daten\Raster%201.xlsx" )"
                 R"(TargetMode="External"/></Relationships>)");
  // One col element covers columns 2 and 3. C1 holds both an unresolved link and the same kind of
  // bracket inside a text literal, and rId7 has no relationship, so it cannot lead to the
  // comments.
  zip.Add("xl/worksheets/sheet1.xml",
          std::string("<worksheet ") + ns +
              R"(><cols><col min="2" max="3" width="15.5" customWidth="1"/></cols><sheetData><row r="1">)"
              R"(<c r="A1" s="1"><f>'[1]Mein Blatt'!B2*2</f><v>4</v></c><c r="B1" s="2" t="s"><v>0</v></c>)"
              R"(<c r="C1"><f>[2]X!A1+"[1]a!b"</f><v>1</v></c></row></sheetData>)"
              R"(<legacyDrawing r:id="rId7"/></worksheet>)");
  // The target counts from the worksheets folder, so it leads to xl/comments7.xml; the part is
  // found by its type and not by its name.
  zip.Add("xl/worksheets/_rels/sheet1.xml.rels",
          rels + R"(<Relationship Id="rId5" Type="http://x/comments" Target="../comments7.xml"/></Relationships>)");
  zip.Add("xl/sharedStrings.xml", std::string("<sst ") + ns + R"(><si><t>geteilt</t></si></sst>)");
  // The comment consists of two runs with different formatting. Their texts are joined, and the
  // blank at the start of the second one is kept.
  zip.Add("xl/comments7.xml", std::string("<comments ") + ns +
                                  R"(><authors><author>A</author></authors><commentList><comment ref="B1" authorId="0">)"
                                  R"(<text><r><rPr><b/></rPr><t>A:</t></r><r><t xml:space="preserve"> fett</t></r></text>)"
                                  R"(</comment></commentList></comments>)");
  const TWorkbook read = TWorkbook::FromBytes(zip.Finish(), "fremd.xlsx");
  const TWorksheet& sheet = *read.FindSheet("S");
  EXPECT_EQ(sheet.Cell(1, 1), (TWorkbookCell{4.0, "'C:/Daten/[Raster 1.xlsx]Mein Blatt'!B2*2"}));
  EXPECT_EQ(sheet.Style(1, 1), (TCellStyle{"0.000", true}));
  // The cell stores only the number 0, which is the place of its text among the shared strings.
  EXPECT_EQ(sheet.Cell(1, 2).Value, TCellValue{std::string("geteilt")});
  EXPECT_EQ(sheet.Style(1, 2), (TCellStyle{"0.00E+00", false}));
  EXPECT_EQ(sheet.Comment(1, 2), "A: fett");
  // A link without its part keeps its number; a string literal is no reference.
  EXPECT_EQ(sheet.Cell(1, 3).Formula, "[2]X!A1+\"[1]a!b\"");
  EXPECT_EQ(sheet.ColumnWidth(2), 15.5);
  EXPECT_EQ(sheet.ColumnWidth(3), 15.5);
  EXPECT_FALSE(sheet.ColumnWidth(4));
}

// ---- Workbooks that ask for far more memory than their size ------------------------------------

const char* const kSheetNs = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                             R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

/// A workbook whose sheets (named S1, S2 ...) are all the part `sheetXml`,
/// listed `times` times, with `shared` as its shared strings.
std::string WorkbookOfParts(const std::string& sheetXml, int times, const std::string& shared) {
  // All the sheets have their own name and id but lead to the same part. With times at 1 this is
  // an ordinary workbook, which the tests use as the counterpart.
  TZipBuilder zip;
  std::string sheets, rels = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  for (int i = 1; i <= times; ++i) {
    sheets += "<sheet name=\"S" + std::to_string(i) + "\" sheetId=\"" + std::to_string(i) + "\" r:id=\"rId" +
              std::to_string(i) + "\"/>";
    rels += "<Relationship Id=\"rId" + std::to_string(i) + "\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
  }
  zip.Add("xl/workbook.xml", std::string("<workbook ") + kSheetNs + "><sheets>" + sheets + "</sheets></workbook>");
  zip.Add("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
  zip.Add("xl/worksheets/sheet1.xml", sheetXml);
  // The text is the only shared string, so cells reach it with the index 0. An empty text leaves
  // the part out.
  if (!shared.empty()) zip.Add("xl/sharedStrings.xml", std::string("<sst ") + kSheetNs + "><si><t>" + shared + "</t></si></sst>");
  return zip.Finish();
}

/// A sheet of `cells` cells in column A, each `cell` (the inside of <c>).
std::string SheetOfCells(int cells, const std::string& attributes, const std::string& inside) {
  // Each cell gets a row of its own, so the number of cells is also the last row.
  std::string xml = std::string("<worksheet ") + kSheetNs + "><sheetData>";
  for (int row = 1; row <= cells; ++row)
    xml += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\" " + attributes + ">" + inside +
           "</c></row>";
  return xml + "</sheetData></worksheet>";
}

/// What the tests below allow the reader to take: the reader's own bound
/// on the cells it builds (128 MiB) with room for the parts it parses.
constexpr std::uint64_t kReadBound = 256ull << 20;

// Refusal alone is not enough: the reader has to give up before it has taken the memory. Each case
// therefore runs under a heap limit, and the counterparts at the end show that the limits do not
// hit large but acceptable workbooks.
TEST(WorkbookLayer, AmplifyingWorkbooksAreRefusedWithinAStatedMemoryBound) {
  // A few kilobytes that would take 512 MiB or 16 GiB once every cell holds
  // its copy of the 8 MiB text, and a sheet of 4 MiB listed as four sheets.
  const std::string longText(8 << 20, 'x');
  const std::string wideSheet = SheetOfCells(8000, "t=\"inlineStr\"", "<is><t>" + std::string(500, 'y') + "</t></is>");
  // The text in why must follow directly after the workbook's name in the error message.
  const struct {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"64 cells showing one 8 MiB shared string", WorkbookOfParts(SheetOfCells(64, "t=\"s\"", "<v>0</v>"), 1, longText),
       "part xl/worksheets/sheet1.xml of the workbook is too large to read: its cells would take more than 128 MiB"},
      {"2000 cells showing one 8 MiB shared string",
       WorkbookOfParts(SheetOfCells(2000, "t=\"s\"", "<v>0</v>"), 1, longText),
       "part xl/worksheets/sheet1.xml of the workbook is too large to read"},
      {"one sheet part listed as four sheets", WorkbookOfParts(wideSheet, 4, ""),
       "part xl/workbook.xml of the workbook is naming the part xl/worksheets/sheet1.xml for two sheets"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Long runs of one letter compress very well, so the file size gives no hint of the memory
    // needed.
    ASSERT_LT(c.bytes.size(), 1u << 20) << "the workbook itself is small";
    // The function run under the limit returns an empty text on success and otherwise the reason
    // for the failure.
    const test::TBoundedRun run = test::RunWithinMemory(kReadBound, [&]() -> std::string {
      try {
        (void)TWorkbook::FromBytes(c.bytes, "gross.xlsx");
      } catch (const EQ6Error& e) {
        const std::string what = e.what();
        return what.find(std::string("gross.xlsx: ") + c.why) == std::string::npos ? "refused as: " + what : "";
      }
      // Reached only if nothing was thrown, which is a failure for each of these cases.
      return "read";
    });
    EXPECT_EQ(run.Failure, "");
    RecordProperty(std::string("peak heap growth (bytes), ") + c.name, std::to_string(run.PeakGrowth));
  }
  // What stays within the bound is read as it is: eight cells showing one
  // 8 MiB text, the wide sheet once.
  const test::TBoundedRun run = test::RunWithinMemory(kReadBound, [&]() -> std::string {
    // Eight copies of 8 MiB make 64 MiB, half of the 128 MiB allowed for cells.
    const TWorkbook eight = TWorkbook::FromBytes(WorkbookOfParts(SheetOfCells(8, "t=\"s\"", "<v>0</v>"), 1, longText), "a");
    // The last of the eight cells is checked, so reading has to go all the way down.
    if (eight.FindSheet("S1")->Cell(8, 1).Value != TCellValue{longText}) return "the long text was not read";
    const TWorkbook wide = TWorkbook::FromBytes(WorkbookOfParts(wideSheet, 1, ""), "b");
    if (wide.FindSheet("S1")->Cells().size() != 8000) return "the wide sheet was not read whole";
    return {};
  });
  EXPECT_EQ(run.Failure, "");
}

TEST(WorkbookLayer, OnlyTheSheetsAskedForAreRead) {
  TWorkbook book;
  book.AddSheet("Gebraucht").SetText(1, 1, "ja");
  book.AddSheet("Andere").SetText(1, 1, "nein");
  book.AddSheet("Auch").SetNumber(2, 2, 3);
  // Names are matched without regard to case, and one that does not exist is passed over. The
  // sheets come back in the order of the workbook and not of the request.
  const TWorkbook read = TWorkbook::FromBytes(book.Bytes(), "teil.xlsx", {"gebraucht", "AUCH", "fehlt"});
  EXPECT_EQ(read.SheetNames(), (std::vector<std::string>{"Gebraucht", "Auch"}));
  EXPECT_EQ(read.FindSheet("Auch")->Cell(2, 2).Value, TCellValue{3.0});
  // A sheet not asked for is not even looked at: one part listed as three
  // sheets is refused, one of them alone is read.
  const std::string listed = WorkbookOfParts(SheetOfCells(2, "", "<v>7</v>"), 3, "");
  // Without a selection all three entries are followed, and the second one names a part that is
  // already taken.
  EXPECT_THROW((void)TWorkbook::FromBytes(listed, "dreifach.xlsx"), EQ6Error);
  const TWorkbook one = TWorkbook::FromBytes(listed, "dreifach.xlsx", {"S2"});
  EXPECT_EQ(one.SheetNames(), std::vector<std::string>{"S2"});
  EXPECT_EQ(one.FindSheet("S2")->Cell(2, 1).Value, TCellValue{7.0});
}

// Taking away the last property of a position must also remove its entry, or empty styles and
// comments would pile up in the sheet.
TEST(WorkbookLayer, CommentsStylesAndWidthsAreTakenAway) {
  TWorkbook book;
  auto& sheet = book.AddSheet("S");
  sheet.SetNumber(1, 1, 2);
  sheet.SetComment(1, 1, "weg");
  sheet.SetRedFont(1, 1, true);
  sheet.SetNumberFormat(1, 1, "0.00");
  sheet.SetColumnWidth(1, 20);
  sheet.RemoveComment(1, 1);
  // Style is one entry for font and format: switching off the red font must leave the number
  // format alone.
  sheet.SetRedFont(1, 1, false);
  EXPECT_EQ(sheet.Style(1, 1), (TCellStyle{"0.00", false}));
  // An empty format is the default. As the red font is already off, nothing is left of the style
  // and its entry goes.
  sheet.SetNumberFormat(1, 1, "");
  // A width of 0 takes the setting away instead of hiding the column.
  sheet.SetColumnWidth(1, 0);
  EXPECT_TRUE(sheet.Comments().empty());
  EXPECT_TRUE(sheet.Styles().empty());
  EXPECT_TRUE(sheet.ColumnWidths().empty());
  sheet.SetComment(2, 2, "x");
  sheet.SetColumnWidth(2, 1e9);
  // Widths are cut to 255, the largest that a column can have in Excel.
  EXPECT_EQ(sheet.ColumnWidth(2), 255.0);
  sheet.Clear();
  EXPECT_TRUE(sheet.Cells().empty() && sheet.Comments().empty() && sheet.ColumnWidths().empty());
  // Rows and columns count from 1, and 16384 is the last column, so both calls lie just outside
  // the sheet.
  EXPECT_THROW(sheet.SetComment(0, 1, "x"), EQ6Error);
  EXPECT_THROW(sheet.SetColumnWidth(16385, 3), EQ6Error);
}

// The first input holds four of the characters and the second the other five. Each is replaced by
// one underscore, so the length stays the same.
TEST(WorkbookHelpers, SanitizeSheetNameReplacesTheNineCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"a:b/c[d]", "a_b_c_d_"}, {"\\?*><", "_____"}, {"Kohle (2024)", "Kohle (2024)"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(SanitizeSheetName(in), out) << in;
}

TEST(WorkbookHelpers, AddNamedWorksheetAppendsAndCutsTo31Characters) {
  TWorkbook book;
  book.AddSheet("Erstes");
  const std::string forty = "Emissionen/Jahr:Kraftwerke in Europa und";
  ASSERT_EQ(forty.size(), 40u);
  // Slash and colon are replaced, and the name is cut to its first 31 characters; the caller gets
  // the name actually used from the sheet.
  TWorksheet& sheet = AddNamedWorksheet(book, forty);
  EXPECT_EQ(sheet.Name(), "Emissionen_Jahr_Kraftwerke in E");
  EXPECT_EQ(book.SheetNames().back(), sheet.Name());
  EXPECT_EQ(AddNamedWorksheet(book, std::string(40, 'x') + "ä").Name(), std::string(31, 'x'));
  // The limit counts characters and not bytes: 30 letters and one umlaut are 31 characters but 32
  // bytes in UTF-8. A cut by bytes would split the umlaut.
  EXPECT_EQ(AddNamedWorksheet(book, std::string(30, 'y') + "äöü").Name(), std::string(30, 'y') + "ä");
  // Sheet names that differ only in case collide. The refused call adds nothing, which leaves the
  // first sheet and the three added ones.
  EXPECT_THROW(AddNamedWorksheet(book, "erstes"), EQ6Error);
  EXPECT_EQ(book.SheetCount(), 4u);
}

TEST(WorkbookHelpers, ProtectsWithTheSheetPasswordOfTheSettings) {
  TScopedContext context;
  // Every character moves by the given number of codes, digits as well: K becomes L and 5 becomes
  // 6. A negative number moves back.
  EXPECT_EQ(ShiftCharacters("Kp5Rmv", 1), "Lq6Snw");
  EXPECT_EQ(ShiftCharacters("b", -1), "a");
  EXPECT_EQ(SheetPassword().size(), 6u);
  TWorkbook book;
  book.AddSheet("A");
  book.AddSheet("B");
  ProtectAllWorksheets(book);
  EXPECT_TRUE(book.Sheet(0).IsProtected() && book.Sheet(1).IsProtected());
  EXPECT_TRUE(book.Sheet(1).PasswordMatches(SheetPassword()));
  // A later run rebuilds the same password and takes the protection away.
  const TWorkbook again = TWorkbook::FromBytes(book.Bytes(), "x");
  // The workbook has been written and read twice by now, so the protection must have survived both
  // rounds.
  TWorkbook copy = TWorkbook::FromBytes(again.Bytes(), "y");
  UnprotectAllWorksheets(copy);
  EXPECT_FALSE(copy.Sheet(0).IsProtected() || copy.Sheet(1).IsProtected());
  // Another password in the settings cannot take the old protection away.
  GetInitFile().WriteString("Excel", "SheetPassword", "anders");
  // The password is taken from the settings at each call, so the change counts at once.
  EXPECT_EQ(SheetPassword(), "anders");
  // This sheet is still locked with the earlier password. The failed attempt must leave it
  // protected.
  EXPECT_THROW(UnprotectWorksheet(book.Sheet(0)), EQ6Error);
  EXPECT_TRUE(book.Sheet(0).IsProtected());
  // The copy was unlocked before the change, so it can be locked again and gets the new password.
  ProtectWorksheet(copy.Sheet(0));
  EXPECT_TRUE(copy.Sheet(0).PasswordMatches("anders"));
  UnprotectWorksheet(copy.Sheet(0));
  EXPECT_FALSE(copy.Sheet(0).IsProtected());
}

// Open workbooks are kept by file, and a second request gets the same object with its unsaved
// changes. Changes reach the disk only through Save.
TEST(WorkbookHelpers, OpenWorkbookGivesTheOpenOneBack) {
  const fs::path dir = TempDir() / "open";
  fs::create_directories(dir / "other");
  TWorkbook book;
  book.AddSheet("Eins").SetNumber(1, 1, 1);
  book.Save(dir / "mappe.xlsx");
  book.Save(dir / "other" / "mappe.xlsx");
  TOpenWorkbooks open;
  auto first = OpenWorkbook(open, dir / "mappe.xlsx", false);
  EXPECT_FALSE(first.AlreadyOpen);
  first.Book.FindSheet("Eins")->SetNumber(1, 1, 2);
  // The detour over the other folder leads to the same file, so paths have to be resolved before
  // they are compared.
  auto second = OpenWorkbook(open, dir / "other" / ".." / "mappe.xlsx", true);
  EXPECT_TRUE(second.AlreadyOpen);
  // The same address, not an equal copy: otherwise two holders could change the workbook without
  // seeing each other's work.
  EXPECT_EQ(&second.Book, &first.Book);
  EXPECT_EQ(second.Book.FindSheet("Eins")->Cell(1, 1).Value, TCellValue{2.0});
  // The same name in another folder is another workbook.
  EXPECT_FALSE(OpenWorkbook(open, dir / "other" / "mappe.xlsx", true).AlreadyOpen);
  EXPECT_EQ(open.Count(), 2u);
  // The second request asked for read-only, but the workbook was first opened for writing and can
  // still be saved.
  open.Save(dir / "mappe.xlsx");
  EXPECT_EQ(TWorkbook::Open(dir / "mappe.xlsx").FindSheet("Eins")->Cell(1, 1).Value, TCellValue{2.0});
  EXPECT_THROW(open.Save(dir / "other" / "mappe.xlsx"), EQ6Error);  // read-only
  open.Close(dir / "mappe.xlsx");
  EXPECT_FALSE(open.IsOpen(dir / "mappe.xlsx"));
  EXPECT_THROW(OpenWorkbook(open, dir / "fehlt.xlsx", false), EQ6Error);
}

}  // namespace
}  // namespace lirvo
