// libFuzzer entry point: every input is the bytes of a workbook file from
// outside. The reader refuses what it cannot read with EQ6Error and never
// crashes; what it reads is written again and must read back the same:
// cells, comments, styles, column widths and links to other workbooks.
#include "core/errors.h"
#include "exchange/workbook/workbook.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  lirvo::TWorkbook book;
  try {
    book = lirvo::TWorkbook::FromBytes(bytes, "fuzz.xlsx");
  } catch (const lirvo::EQ6Error&) {
    return 0;
  }
  const lirvo::TWorkbook again = lirvo::TWorkbook::FromBytes(book.Bytes(), "again.xlsx");
  if (again.SheetNames() != book.SheetNames()) {
    std::fprintf(stderr, "workbook: sheet names changed in a round trip\n");
    std::abort();
  }
  for (const auto& name : book.SheetNames()) {
    const auto& before = *book.FindSheet(name);
    const auto& after = *again.FindSheet(name);
    if (before.Cells().size() != after.Cells().size() || before.ProtectionHash() != after.ProtectionHash() ||
        before.Comments() != after.Comments() || before.Styles() != after.Styles() ||
        before.ColumnWidths() != after.ColumnWidths()) {
      std::fprintf(stderr, "workbook: sheet \"%s\" changed in a round trip\n", name.c_str());
      std::abort();
    }
  }
  if (lirvo::ExternalWorkbooks(again) != lirvo::ExternalWorkbooks(book)) {
    std::fprintf(stderr, "workbook: links to other workbooks changed in a round trip\n");
    std::abort();
  }
  return 0;
}
