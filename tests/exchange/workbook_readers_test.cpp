// Workbooks the layer writes, read by outside programs: LibreOffice converts
// every sheet to CSV, and node reads the cells with the npm package xlsx.
// Both must show the values (and cached names of links) the layer wrote.
#include "command_output.h"
#include "exchange/workbook/workbook.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace lirvo {
namespace {

namespace fs = std::filesystem;

// Writes one sample workbook and compares what LibreOffice and node report about it with fixed
// expected text. Each reader test probes for its program first and skips when it is missing, so a
// run without them proves little. The tests share a temporary directory named after the process id
// and work in subdirectories of their own, which keeps equal file names such as mappe.xlsx apart.
// The order within a test is fixed: build the workbook, save it, run the outside program, compare
// its output.
fs::path TempDir() {
  const fs::path dir = fs::temp_directory_path() / ("workbook_readers_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

using test::CommandOutput;

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The shell prints where it finds soffice and prints nothing when it finds none, so empty output
// means not installed.
bool HaveLibreOffice() { return !CommandOutput("command -v soffice 2>/dev/null").empty(); }
// A failing require ends the script before it prints, so "ok" proves that both node and the
// package load.
bool HaveNodeXlsx() { return CommandOutput("node -e \"require('xlsx'); console.log('ok')\" 2>/dev/null") == "ok\n"; }

/// Converts every sheet of `file` to "<name>-<sheet>.csv" in `dir`, cells as
/// shown, in a LibreOffice profile and home of its own under `dir`.
::testing::AssertionResult ConvertToCsv(const fs::path& dir, const fs::path& file) {
  fs::create_directories(dir / "profile");
  // The field separator and text quote are given as character codes, 44 for the comma and 34 for
  // the double quote; the expected texts below depend on both.
  const std::string command =
      "LC_ALL=C.UTF-8 LANG=C.UTF-8 HOME='" + dir.string() + "' soffice --headless --norestore " +
      "-env:UserInstallation=file://" + (dir / "profile").string() +
      " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1'"
      " --outdir '" + dir.string() + "' '" + file.string() + "' >/dev/null 2>&1";
  // The failure carries the whole command, so it can be repeated by hand.
  if (std::system(command.c_str()) != 0) return ::testing::AssertionFailure() << command;
  return ::testing::AssertionSuccess();
}

/// The workbook both readers read: the cell kinds, links into the data
/// raster with their cached names, and a protected sheet.
TWorkbook ReaderWorkbook(const fs::path& rasterFolder) {
  TWorkbook book;
  auto& values = book.AddSheet("Werte");
  values.SetText(1, 1, "Kraftwerk \"Nord\"; Kohle");
  values.SetNumber(1, 2, 42);
  values.SetNumber(1, 3, 3.14159);
  values.SetNumberFormat(1, 3, "0.00");
  values.SetBoolean(1, 4, true);
  values.SetDate(1, 5, 2024, 2, 29);
  // The third argument is the result stored beside the formula: B1 holds 42, so 84.
  values.SetFormula(1, 6, "=B1*2", 84.0);
  values.SetNumber(2, 1, 0.000123);
  values.SetNumberFormat(2, 1, "0.00E+00");
  values.SetRedFont(2, 1, true);
  // The tests never create the raster folder, so a reader can show "Steinkohle" only from the
  // value stored with the link.
  values.SetFormula(2, 2, "+'" + rasterFolder.string() + "/[Datenraster.xlsx]en'!A6", std::string("Steinkohle"));
  values.SetFormula(2, 3, "+'[Datenraster.xlsx]meta0'!A28", 12.5);
  values.SetComment(2, 3, "aus dem Datenraster");
  values.SetColumnWidth(1, 28);
  auto& locked = AddNamedWorksheet(book, "Gesperrt");
  locked.SetText(1, 1, "gesperrt");
  locked.SetFormula(1, 2, "+'" + rasterFolder.string() + "/[Datenraster.xlsx]en'!B7", std::string("Braunkohle"));
  // Both readers are expected to show this sheet's cells without being given the password.
  locked.Protect("geheim");
  return book;
}

TEST(WorkbookReaders, AtLeastOneOutsideReaderIsThere) {
  if (!HaveLibreOffice() && !HaveNodeXlsx())
    GTEST_SKIP() << "neither LibreOffice (soffice) nor node with the npm package xlsx is installed: "
                    "the workbooks are not checked by an outside reader";
}

TEST(WorkbookReaders, LibreOfficeShowsTheValuesAndCachedLinkNames) {
  if (!HaveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  const fs::path dir = TempDir() / "soffice";
  fs::create_directories(dir);
  const fs::path file = dir / "mappe.xlsx";
  ReaderWorkbook(dir / "raster").Save(file);
  // Every sheet to its own CSV file, cells as shown, UTF-8, in a profile of its own.
  ASSERT_TRUE(ConvertToCsv(dir, file));
  // Number formats decide the text: 3.14159 under "0.00" gives 3.14, and 0.000123 under "0.00E+00"
  // gives 1.23E-04. Quotes inside the first text are doubled. The second row has three cells and
  // is filled with empty fields up to column F, the last one used in row 1.
  EXPECT_EQ(FileText(dir / "mappe-Werte.csv"),
            "\"Kraftwerk \"\"Nord\"\"; Kohle\",42,3.14,TRUE,29.02.2024,84\n"
            "1.23E-04,Steinkohle,12.5,,,\n");
  EXPECT_EQ(FileText(dir / "mappe-Gesperrt.csv"), "gesperrt,Braunkohle\n");
}

TEST(WorkbookReaders, LibreOfficeOpensAWorkbookWithASheetPutIntoIt) {
  if (!HaveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  const fs::path dir = TempDir() / "soffice-put";
  fs::create_directories(dir);
  const fs::path file = dir / "mappe.xlsx";
  ReaderWorkbook(dir / "raster").Save(file);
  // It holds only two cells, so anything left of the old "Werte" would show up as extra fields or
  // lines in the CSV.
  TWorksheet added("Werte");  // replaces the sheet of that name
  added.SetText(1, 1, "neu");
  added.SetNumber(1, 2, 0.5);
  PutSheetIntoWorkbookFile(file, added);
  TWorksheet appended("Tabelle");
  appended.SetBoolean(2, 2, false);
  PutSheetIntoWorkbookFile(file, appended);
  ASSERT_TRUE(ConvertToCsv(dir, file));
  EXPECT_EQ(FileText(dir / "mappe-Werte.csv"), "neu,0.5\n");
  // The untouched sheet must keep its cached link name although the file was changed twice.
  EXPECT_EQ(FileText(dir / "mappe-Gesperrt.csv"), "gesperrt,Braunkohle\n");
  // Only B2 is set, so row 1 and column A appear as empty fields.
  EXPECT_EQ(FileText(dir / "mappe-Tabelle.csv"), ",\n,FALSE\n");
}

TEST(WorkbookReaders, NodeXlsxReadsTheSameValues) {
  if (!HaveNodeXlsx()) GTEST_SKIP() << "node with the npm package xlsx is not available (tools/run_tests.sh sets NODE_PATH)";
  const fs::path dir = TempDir() / "node";
  fs::create_directories(dir);
  const fs::path file = dir / "mappe.xlsx";
  ReaderWorkbook(dir / "raster").Save(file);
  const fs::path script = dir / "read.js";
  {
    // The inner block closes the stream, so the script is completely on disk before node starts.
    std::ofstream out(script);
    // Prints sheet!address=type:value, then the number format unless it is General, then the
    // formula. Keys starting with "!" are sheet properties, not cells. Addresses sort as text, so
    // A2 comes before B1.
    out << "const X=require('xlsx');const b=X.readFile(process.argv[2],{cellNF:true,cellText:false});"
           "for(const n of b.SheetNames){const s=b.Sheets[n];"
           "for(const a of Object.keys(s).filter(k=>k[0]!=='!').sort()){const c=s[a];"
           "console.log(n+'!'+a+'='+c.t+':'+c.v+(c.z&&c.z!=='General'?'|'+c.z:'')+(c.f?'|='+c.f:''));}}";
  }
  const std::string out = CommandOutput("node '" + script.string() + "' '" + file.string() + "'");
  const std::string raster = (dir / "raster").string();
  // Links come back with a number in place of the file: both links into the raster folder share
  // [1], and the one without a folder gets [2]. The leading "=" of "=B1*2" is not part of the
  // stored formula, while the "+" of the links is. 29 February 2024 is 45351, which is 59 days
  // after 45292 for 1 January.
  EXPECT_EQ(out,
            "Werte!A1=s:Kraftwerk \"Nord\"; Kohle\n"
            "Werte!A2=n:0.000123|0.00E+00\n"
            "Werte!B1=n:42\n"
            "Werte!B2=s:Steinkohle|=+[1]en!A6\n"
            "Werte!C1=n:3.14159|0.00\n"
            "Werte!C2=n:12.5|=+[2]meta0!A28\n"
            "Werte!D1=b:true\n"
            "Werte!E1=n:45351|dd.mm.yyyy\n"
            "Werte!F1=n:84|=B1*2\n"
            "Gesperrt!A1=s:gesperrt\n"
            "Gesperrt!B1=s:Braunkohle|=+[1]en!B7\n")
      << out;
}

}  // namespace
}  // namespace lirvo
