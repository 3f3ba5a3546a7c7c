// Writes the seed corpus of the workbook fuzz target into the folder given as
// the only argument (created when missing): workbooks as the program writes
// them, with every kind of cell, several sheets and a protected sheet,
// comments, number formats, a red font, column widths and links to other
// workbooks.
#include "exchange/workbook/workbook.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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
  for (const auto& [name, book] : seeds) {
    const std::string bytes = book->Bytes();
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
      return 1;
    }
  }
  std::printf("3 seed files in %s\n", dir.c_str());
  return 0;
}
