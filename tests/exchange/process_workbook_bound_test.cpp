// The process import of a workbook of half a megabyte whose list of sheets
// and its relationships are padded with 250 MB of blanks each, made as it is
// packed: refused naming the list, in a child process whose heap may grow by
// 256 MiB, before a sheet is looked at; the project keeps its processes.
#include "object_workbook_fixture.h"

#include "../memory_bound.h"
#include "core/errors.h"
#include "core/model_test_support.h"
#include "generated_workbook.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace lirvo {
namespace {

using objwbtest::TObjectWorkbookTest;

using ProcessWorkbookBound = TObjectWorkbookTest;

TEST_F(ProcessWorkbookBound, AWorkbookOfAPaddedListIsRefusedWithinAStatedMemoryBound) {
  auto parts = test::ListedParts(1, 250'000'000);
  parts.emplace_back("xl/worksheets/sheet1.xml",
                     test::Fixed(std::string("<worksheet ") + test::kSheetNamespaces +
                                 R"(><sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData></worksheet>)"));
  const std::string bytes = test::ZipOf(parts);
  EXPECT_LE(bytes.size(), 511u << 10);
  const std::filesystem::path file = Workbook("gepolstert");
  {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const int processes = Processes().Count();
  const test::TBoundedRun run = test::RunWithinMemory(256ull << 20, [&]() -> std::string {
    bool isNew = false;
    try {
      (void)ImportProcessWorkbook(file, isNew);
    } catch (const EQ6Error& e) {
      const std::string what = e.what();
      return what.find(file.string() + ": part xl/workbook.xml of the workbook is too large to read") == std::string::npos
                 ? "refused as: " + what
                 : "";
    }
    return "imported";
  });
  EXPECT_EQ(run.Failure, "");
  RecordProperty("peak heap growth (bytes), process import", std::to_string(run.PeakGrowth));
  EXPECT_EQ(Processes().Count(), processes);
}

}  // namespace
}  // namespace lirvo
