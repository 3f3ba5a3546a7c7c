// Writes the seed corpus of the workbook fuzz target into the folder given as
// the only argument (created when missing): workbooks as the program writes
// them, with every kind of cell, several sheets and a protected sheet,
// comments, number formats, a red font, column widths and links to other
// workbooks; and a workbook whose cells show one long shared string.
#include "exchange/workbook/workbook.h"
#include "exchange/workbook/zip_builder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

/// A workbook as other programs write it: a text kept once among the shared
/// strings (1 MiB, a few kilobytes packed) and shown by many cells, so that
/// the fuzzer starts from a workbook that asks for much more than its size.
std::string LargeSharedString() {
  const char* const ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
  lirvo::TZipBuilder zip;
  zip.Add("xl/workbook.xml", std::string("<workbook ") + ns +
                                 R"(><sheets><sheet name="Geteilt" sheetId="1" r:id="rId1"/></sheets></workbook>)");
  zip.Add("xl/_rels/workbook.xml.rels",
          R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)");
  zip.Add("xl/sharedStrings.xml",
          std::string("<sst ") + ns + "><si><t>" + std::string(1 << 20, 'x') + "</t></si><si><t>kurz</t></si></sst>");
  std::string sheet = std::string("<worksheet ") + ns + "><sheetData>";
  for (int row = 1; row <= 200; ++row)
    sheet += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\" t=\"s\"><v>" +
             (row % 50 == 0 ? "1" : "0") + "</v></c></row>";
  zip.Add("xl/worksheets/sheet1.xml", sheet + "</sheetData></worksheet>");
  return zip.Finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir(argv[1]);
  std::filesystem::create_directories(dir);
  lirvo::TWorkbook cells;
  auto& sheet = cells.AddSheet("Zellen");
  sheet.SetNumber(1, 1, 42);
  sheet.SetNumber(1, 2, -1.25e-7);
  sheet.SetText(2, 1, "Kohle & <Gas>");
  sheet.SetBoolean(2, 2, true);
  sheet.SetNumber(3, 1, lirvo::DateSerialNumber(2024, 2, 29));
  sheet.SetFormula(3, 2, "A1*2", 84.0);
  sheet.SetFormula(4, 1, "[1]Prozesse!$B$2", std::string("Kraftwerk"));
  auto& locked = cells.AddSheet("Geschützt");
  locked.SetText(1, 1, "x");
  locked.Protect("geheim");
  lirvo::TWorkbook linked;
  auto& links = linked.AddSheet("Verweise");
  links.SetFormula(1, 1, "+'/some/folder/[Datenraster.xlsx]en'!A6", std::string("Steinkohle"));
  links.SetFormula(1, 2, "+'[Datenraster.xlsx]meta0'!$A$28", 12.5);
  links.SetFormula(2, 1, "'[Datenraster.xlsx]meta0'!B3&\" / \"&'/x y/[Other book.xlsx]Blatt 1'!C4", std::string("a"));
  links.SetComment(1, 1, "aus dem Datenraster");
  links.SetComment(3, 3, "ohne Wert");
  links.SetNumberFormat(1, 2, "0.00");
  links.SetNumberFormat(2, 2, "0.00E+00");
  links.SetRedFont(2, 2, true);
  links.SetDate(3, 1, 2024, 2, 29);
  links.SetNumberFormat(4, 4, "#,##0.000 \"kg\"");
  links.SetColumnWidth(1, 30);
  links.SetColumnWidth(5, 8.5);
  lirvo::ProtectWorksheet(linked.AddSheet("Gesperrt"));
  lirvo::TWorkbook single;
  single.AddSheet("Blatt").SetText(1, 1, "eins");
  const std::pair<const char*, const lirvo::TWorkbook*> seeds[] = {{"cells.xlsx", &cells}, {"single.xlsx", &single}, {"linked.xlsx", &linked}};
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [name, book] : seeds) files.emplace_back(name, book->Bytes());
  files.emplace_back("shared-string.xlsx", LargeSharedString());
  for (const auto& [name, bytes] : files) {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
      return 1;
    }
  }
  std::printf("%zu seed files in %s\n", files.size(), dir.c_str());
  return 0;
}
