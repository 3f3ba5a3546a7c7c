// The workbook export of tables and the .xlsx writer: the file is created
// when it doesn't exist, holds the expected sheet XML, and is written only
// when every cell could be read.
#include "exchange/workbook/workbook.h"
#include "exchange/workbook/xlsx_writer.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/safe_file.h"
#include "core/settings.h"
#include "core/ui_services.h"
#include "ui/exchange/table_workbook.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui_framework/cell_store_model.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <zip.h>

#include <filesystem>
#include <map>
#include <string>

namespace lirvo {
namespace {

namespace fs = std::filesystem;

/// The named members of a zip file; empty when it is no zip file.
std::map<std::string, std::string> ReadZip(const fs::path& file) {
  std::map<std::string, std::string> members;
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
  if (!archive) return members;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive, i, 0, &stat) != 0) continue;
    zip_file_t* member = zip_fopen_index(archive, i, 0);
    // stat.size is the unpacked length, so the string has room for the whole member and one read
    // can fill it.
    std::string content(stat.size, '\0');
    zip_fread(member, content.data(), stat.size);
    zip_fclose(member);
    // The name belongs to the archive and is copied into the map here, before zip_close frees it.
    members[stat.name] = content;
  }
  zip_close(archive);
  return members;
}

/// The cells of a sheet: address → (type attribute, value text).
std::map<std::string, std::pair<std::string, std::string>> SheetCells(const std::string& xml) {
  std::map<std::string, std::pair<std::string, std::string>> cells;
  pugi::xml_document doc;
  // An EXPECT, because the ASSERT macros need a function that returns nothing. pugixml gives null
  // nodes for missing children, so a sheet without the expected elements yields an empty map
  // rather than a crash.
  EXPECT_TRUE(doc.load_string(xml.c_str()));
  for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row"))
    for (pugi::xml_node cell : row.children("c")) {
      // A missing attribute reads as an empty text, so a number cell has the type "". Inline
      // strings keep their text in is/t, the others in v: a cell B2 without a type and with 1234.5
      // in v becomes ("", "1234.5").
      const std::string type = cell.attribute("t").value();
      const std::string value =
          type == "inlineStr" ? cell.child("is").child("t").text().get() : cell.child("v").text().get();
      cells[cell.attribute("r").value()] = {type, value};
    }
  return cells;
}

/// A table of 3 columns (names, numbers, check boxes) whose cell (2, 2)
/// cannot be read while Fails is set.
class TFailingCellModel : public test::TCellStoreModel {
 public:
  bool Fails = false;

 protected:
  void FillCell(int col, int row, TQ6CellInfo& cell) const override {
    // Column and row count from 0 here and row 0 is the heading, so (2, 2) is cell C3 of the
    // sheet. The other eight cells can be read, which leaves the export well under way when it
    // fails.
    if (Fails && col == 2 && row == 2) throw EQ6Error("cell 2,2 cannot be read");
    TCellStoreModel::FillCell(col, row, cell);
  }
};
using TExportTable = test::TStoreTable<TFailingCellModel>;

class TableExportTest : public ::testing::Test {
 protected:
  // The members are built in the order of their declaration: the context first, then the user
  // interface, then the object that is given it. The body can therefore use Q6() with the context
  // in place, and destruction runs the other way round.
  TableExportTest() : FInstalled(FUI) {
    Q6().NumberLocale.DecimalSeparator = ',';  // the file's numbers never follow it
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folder.
    Dir = fs::temp_directory_path() / ("lirvo-export-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Dir);
  }
  ~TableExportTest() override { fs::remove_all(Dir); }

  /// A table of 3 columns (names, numbers, check boxes) and 2 data rows.
  void Prepare(TExportTable& table) {
    table.SetColCount(3);
    table.SetActiveLines(2);
    TFailingCellModel& cells = table.Store();
    cells.Types = {TColType::ct_String, TColType::ct_Double, TColType::ct_CheckBox};
    // The angle brackets here and the ampersand below have to be escaped in XML, so they test the
    // writer's escaping as well.
    cells.ColNames = {{0, QStringLiteral("Name")}, {1, QStringLiteral("Wert <1>")}, {2, QStringLiteral("Wert <2>")}};
    // Data rows start at 1, after the heading in row 0. Column 0 comes from RowNames, so only
    // columns 1 and 2 are set with At.
    for (int row = 1; row <= 2; ++row) {
      cells.RowNames[row] = QStringLiteral("Zeile & %1").arg(row);
      cells.At(1, row) = TQ6CellInfo::Number(row == 1 ? 1234.5 : -0.1);
      cells.At(2, row).ct = TColType::ct_CheckBox;
      cells.At(2, row).ciChecked = row == 2;
    }
    cells.Fails = false;
  }

  fs::path Dir;

 private:
  TScopedContext FContext;
  THeadlessUI FUI;
  TScopedUserInterface FInstalled;
};

TEST_F(TableExportTest, CreatesAMissingWorkbookWithTheSheet) {
  TExportTable table;
  Prepare(table);
  const fs::path file = Dir / "neu.xlsx";
  ASSERT_FALSE(fs::exists(file));
  ExportTableToWorkbook(table, file);
  const auto members = ReadZip(file);
  ASSERT_TRUE(members.contains("[Content_Types].xml"));
  ASSERT_TRUE(members.contains("_rels/.rels"));
  ASSERT_TRUE(members.contains("xl/_rels/workbook.xml.rels"));
  ASSERT_TRUE(members.contains("xl/workbook.xml"));
  ASSERT_TRUE(members.contains("xl/worksheets/sheet1.xml"));
  pugi::xml_document book;
  ASSERT_TRUE(book.load_string(members.at("xl/workbook.xml").c_str()));
  EXPECT_STREQ(book.child("workbook").child("sheets").child("sheet").attribute("name").value(), "Lirvo Export");
  const auto cells = SheetCells(members.at("xl/worksheets/sheet1.xml"));
  using C = std::pair<std::string, std::string>;
  // Grid column 1, row 1 lands in B2, since the sheet counts from 1. Numbers have no type and keep
  // the decimal point although the locale has a comma; check boxes are booleans, 0 or 1.
  const std::map<std::string, C> expected{
      {"A1", C{"inlineStr", "Name"}},        {"B1", C{"inlineStr", "Wert <1>"}}, {"C1", C{"inlineStr", "Wert <2>"}},
      {"A2", C{"inlineStr", "Zeile & 1"}},   {"B2", C{"", "1234.5"}},           {"C2", C{"b", "0"}},
      {"A3", C{"inlineStr", "Zeile & 2"}},   {"B3", C{"", "-0.1"}},             {"C3", C{"b", "1"}},
  };
  EXPECT_EQ(cells, expected);
}

TEST_F(TableExportTest, ReplacesAnExistingFileOnlyWhenEveryCellWasRead) {
  TExportTable table;
  Prepare(table);
  const fs::path file = Dir / "alt.xlsx";
  WriteFileAtomically(file, "previous");
  // The model fails on the last cell: the file stays as it was, no temporary file is left.
  table.Store().Fails = true;
  EXPECT_THROW(ExportTableToWorkbook(table, file), EQ6Error);
  EXPECT_EQ(ReadWholeFile(file), "previous");
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);
  const fs::path missing = Dir / "nie.xlsx";
  EXPECT_THROW(ExportTableToWorkbook(table, missing), EQ6Error);
  EXPECT_FALSE(fs::exists(missing));
  // Once the cells can be read, the workbook takes the file's place.
  Prepare(table);
  ExportTableToWorkbook(table, file);
  EXPECT_EQ(SheetCells(ReadZip(file).at("xl/worksheets/sheet1.xml")).at("B2").second, "1234.5");
}

TEST_F(TableExportTest, TheSheetTakesTheChosenName) {
  TExportTable table;
  Prepare(table);
  const fs::path file = Dir / "bilanz.xlsx";
  // The colon is not allowed in a sheet name. The refusal comes without creating the file, and the
  // same name without the colon passes.
  EXPECT_THROW(ExportTableToWorkbook(table, file, "Bilanz: 2024"), EQ6Error);
  EXPECT_FALSE(fs::exists(file));
  ExportTableToWorkbook(table, file, "Bilanz 2024");
  pugi::xml_document book;
  ASSERT_TRUE(book.load_string(ReadZip(file).at("xl/workbook.xml").c_str()));
  EXPECT_STREQ(book.child("workbook").child("sheets").child("sheet").attribute("name").value(), "Bilanz 2024");
}

TEST_F(TableExportTest, AddsItsSheetToAnExistingWorkbookAndLeavesTheOthers) {
  TExportTable table;
  Prepare(table);
  const fs::path file = Dir / "mappe.xlsx";
  TWorkbook before;
  auto& first = before.AddSheet("Eingaben");
  first.SetNumber(1, 1, 7.25);
  first.SetFormula(2, 1, "A1*2", 14.5);
  auto& locked = before.AddSheet("Geschützt");
  locked.SetText(1, 1, "bleibt");
  locked.Protect("geheim");
  // The text at (9, 9) lies outside the exported 3 by 3 cells. If the export wrote into the old
  // sheet instead of replacing it, the count below would be 10, not 9.
  before.AddSheet("Lirvo Export").SetText(9, 9, "alt");
  before.Save(file);
  EXPECT_EQ(TableExportSheetChoices(file),
            (std::vector<std::string>{"Eingaben", "Geschützt", "Lirvo Export"}));

  ExportTableToWorkbook(table, file, "Bilanz");
  ExportTableToWorkbook(table, file);  // the sheet of the same name is written anew
  const TWorkbook after = TWorkbook::Open(file);
  // A new sheet goes to the end, while a replaced one keeps its place.
  EXPECT_EQ(after.SheetNames(), (std::vector<std::string>{"Eingaben", "Geschützt", "Lirvo Export", "Bilanz"}));
  for (const char* name : {"Eingaben", "Geschützt"})
    EXPECT_EQ(after.FindSheet(name)->Cells(), before.FindSheet(name)->Cells()) << name;
  EXPECT_TRUE(after.FindSheet("Geschützt")->PasswordMatches("geheim"));
  EXPECT_TRUE(after.FindSheet("Geschützt")->IsProtected());
  for (const char* name : {"Bilanz", "Lirvo Export"}) {
    const TWorksheet& sheet = *after.FindSheet(name);
    EXPECT_EQ(sheet.Cells().size(), 9u) << name;
    EXPECT_EQ(sheet.Cell(2, 2).Value, TCellValue{1234.5}) << name;
    EXPECT_EQ(sheet.Cell(3, 3).Value, TCellValue{true}) << name;
  }
}

TEST_F(TableExportTest, LeavesEveryOtherPartOfTheWorkbookAsItWas) {
  TExportTable table;
  Prepare(table);
  const fs::path file = Dir / "fremd.xlsx";
  // A workbook with what the layer keeps (comments, formats, links) and a
  // part it does not know, which other programs write (here a made-up one).
  TWorkbook before;
  auto& first = before.AddSheet("Eingaben");
  first.SetNumber(1, 1, 7.25);
  first.SetNumberFormat(1, 1, "0.00");
  first.SetRedFont(1, 1, true);
  first.SetComment(1, 1, "Hinweis");
  first.SetFormula(2, 1, "+'[Datenraster.xlsx]en'!A6", std::string("Steinkohle"));
  first.SetColumnWidth(1, 22);
  before.AddSheet("Lirvo Export").SetText(9, 9, "alt");
  before.Save(file);
  {
    auto members = ReadZip(file);
    zip_t* archive = zip_open(file.c_str(), 0, nullptr);
    ASSERT_TRUE(archive);
    // With 0 as its last argument zip_source_buffer neither copies nor frees the text. It must
    // outlive zip_close, which is the call that reads it and writes the archive.
    static const std::string extra = "<fremd>bleibt</fremd>";
    zip_file_add(archive, "customXml/item1.xml", zip_source_buffer(archive, extra.data(), extra.size(), 0), 0);
    ASSERT_EQ(zip_close(archive), 0);
  }
  // Taken after the made-up part was added, so that part is among those compared.
  const auto original = ReadZip(file);

  ExportTableToWorkbook(table, file, "Bilanz");
  ExportTableToWorkbook(table, file);  // replaces the sheet "Lirvo Export"
  const auto after = ReadZip(file);
  for (const auto& [name, content] : original) {
    // These parts have to change: the first three list the sheets and gain one for "Bilanz", and
    // sheet2.xml is the replaced "Lirvo Export". All else, such as sheet1.xml and
    // customXml/item1.xml, must match byte for byte once unpacked.
    if (name == "xl/workbook.xml" || name == "xl/_rels/workbook.xml.rels" || name == "[Content_Types].xml" ||
        name == "xl/worksheets/sheet2.xml")
      continue;
    ASSERT_TRUE(after.count(name)) << name;
    EXPECT_EQ(after.at(name), content) << name;
  }
  const TWorkbook read = TWorkbook::Open(file);
  EXPECT_EQ(read.SheetNames(), (std::vector<std::string>{"Eingaben", "Lirvo Export", "Bilanz"}));
  const TWorksheet& kept = *read.FindSheet("Eingaben");
  EXPECT_EQ(kept.Comment(1, 1), "Hinweis");
  EXPECT_EQ(kept.Style(1, 1), (TCellStyle{"0.00", true}));
  EXPECT_EQ(kept.Cell(2, 1), (TWorkbookCell{std::string("Steinkohle"), "+'[Datenraster.xlsx]en'!A6"}));
  for (const char* name : {"Bilanz", "Lirvo Export"}) {
    EXPECT_EQ(read.FindSheet(name)->Cells().size(), 9u) << name;
    EXPECT_EQ(read.FindSheet(name)->Cell(2, 2).Value, TCellValue{1234.5}) << name;
  }
}

TEST_F(TableExportTest, NeverReplacesAWorkbookItCannotRead) {
  TExportTable table;
  Prepare(table);
  const fs::path damaged = Dir / "kaputt.xlsx";
  TWorkbook book;
  book.AddSheet("A").SetNumber(1, 1, 1);
  const std::string bytes = book.Bytes();
  // A zip file has its directory at the end, so half of the bytes cannot be opened as one.
  WriteFileAtomically(damaged, bytes.substr(0, bytes.size() / 2));
  const fs::path old = Dir / "alt.xlsx";
  WriteFileAtomically(old, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
  for (const fs::path& file : {damaged, old}) {
    const std::string content = ReadWholeFile(file);
    try {
      ExportTableToWorkbook(table, file);
      // ADD_FAILURE does not leave the test, so the content is still compared and the second file
      // still gets its turn.
      ADD_FAILURE() << file << " was written";
    } catch (const EQ6Error& error) {
      EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
    }
    EXPECT_EQ(ReadWholeFile(file), content) << file;
  }
}

TEST_F(TableExportTest, AFolderThatCannotBeWrittenIsNamed) {
  TExportTable table;
  Prepare(table);
  const fs::path file = Dir / "fehlt" / "x.xlsx";
  try {
    ExportTableToWorkbook(table, file);
    FAIL() << "no error";
  } catch (const EQ6Error& error) {
    EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
  }
}

TEST(XlsxSheetWriter, RefusesNamesAndCellsAWorkbookCannotHold) {
  // The last name has 32 characters, one more than a sheet name may have.
  for (const char* name : {"", "a/b", "a[1]", "Was?", "1234567890123456789012345678901x"})
    EXPECT_THROW(TXlsxSheetWriter{name}, EQ6Error) << name;
  EXPECT_NO_THROW(TXlsxSheetWriter{"Übersicht 2024"});
  TXlsxSheetWriter sheet("Blatt");
  // Rows count from 1 to 1048576 and columns from 1 to 16384. These three calls each go one past
  // an end, and the fourth takes the last cell there is: column 16384 is XFD, as 24*676 + 6*26 + 4
  // = 16384.
  EXPECT_THROW(sheet.SetNumber(0, 1, 1), EQ6Error);
  EXPECT_THROW(sheet.SetNumber(1, 16385, 1), EQ6Error);
  EXPECT_THROW(sheet.SetNumber(1048577, 1, 1), EQ6Error);
  sheet.SetNumber(1048576, 16384, 0.1);
  // A number cell cannot hold infinity, so the writer is expected to turn it into the text INF.
  sheet.SetNumber(1, 1, std::numeric_limits<double>::infinity());
  sheet.SetText(1, 2, "  führende Blanks");
  const fs::path file = fs::temp_directory_path() / ("lirvo-xlsx-" + std::to_string(::getpid()) + ".xlsx");
  sheet.Save(file);
  const auto cells = SheetCells(ReadZip(file).at("xl/worksheets/sheet1.xml"));
  // Removed before the checks, as this test has no fixture that clears up; the cells are already
  // in memory.
  fs::remove(file);
  EXPECT_EQ(cells.at("XFD1048576").second, "0.1");
  EXPECT_EQ(cells.at("A1"), (std::pair<std::string, std::string>{"inlineStr", "INF"}));
  EXPECT_EQ(cells.at("B1").second, "  führende Blanks");
}

}  // namespace
}  // namespace lirvo
