// Workbooks of a few hundred kilobytes whose parts unpack to hundreds of
// megabytes of markup: tens of millions of empty shared strings, a sheet of
// tens of millions of empty elements, one large sheet part listed as four
// sheets. Each is refused naming its part, in a child process whose heap may
// grow by a stated bound; the peak is measured there. The parts are made
// piece by piece as libzip packs them, so the test never holds them whole.
#include "core/errors.h"
#include "exchange/workbook/workbook.h"
#include "../memory_bound.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lirvo {
namespace {

const char* const kNs = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

/// A part of `Head`, `Count` times `Unit` (the placeholder "#" in it replaced
/// by the running number from 1) and `Tail`, produced as it is read.
struct TGeneratedPart {
  TGeneratedPart(std::string head, std::string unit, std::string tail, std::uint64_t count)
      : Head(std::move(head)), Unit(std::move(unit)), Tail(std::move(tail)), Count(count) {}

  std::string Head, Unit, Tail;
  std::uint64_t Count = 0;
  // Reading state.
  std::uint64_t Next = 0;  ///< the next unit to make
  std::string Pending;     ///< made, not all handed out yet
  std::size_t Given = 0;   ///< of Pending
  std::string Block;       ///< a batch of units without numbers, made once
  bool TailDone = false;

  /// The next units, many at once: libzip asks for a few kilobytes at a time.
  void MakeUnits() {
    const std::uint64_t perBatch = std::max<std::uint64_t>(1, (64u << 10) / std::max<std::size_t>(Unit.size(), 1));
    const std::uint64_t batch = std::min(perBatch, Count - Next);
    Pending.clear();
    Given = 0;
    if (Unit.find('#') == std::string::npos) {
      if (Block.empty())
        for (std::uint64_t i = 0; i < perBatch; ++i) Block += Unit;
      Pending.assign(Block, 0, batch * Unit.size());
      Next += batch;
      return;
    }
    for (std::uint64_t i = 0; i < batch; ++i) {
      const std::string number = std::to_string(++Next);
      for (const char c : Unit) c == '#' ? Pending += number : Pending += c;
    }
  }

  zip_int64_t Read(char* out, zip_uint64_t length) {
    zip_uint64_t given = 0;
    while (given < length) {
      if (Given == Pending.size()) {
        if (Next < Count) {
          MakeUnits();
        } else if (!TailDone) {
          Pending = Tail;
          Given = 0;
          TailDone = true;
        } else {
          break;
        }
      }
      const std::size_t take = static_cast<std::size_t>(std::min<zip_uint64_t>(Pending.size() - Given, length - given));
      std::memcpy(out + given, Pending.data() + Given, take);
      Given += take;
      given += take;
    }
    return static_cast<zip_int64_t>(given);
  }

  static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& part = *static_cast<TGeneratedPart*>(state);
    switch (command) {
      case ZIP_SOURCE_OPEN:
        part.Next = 0;
        part.Pending = part.Head;
        part.Given = 0;
        part.TailDone = false;
        return 0;
      case ZIP_SOURCE_READ: return part.Read(static_cast<char*>(data), length);
      case ZIP_SOURCE_CLOSE: return 0;
      case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR: return 2 * sizeof(int);
      case ZIP_SOURCE_FREE: return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default: return -1;
    }
  }
};

/// The bytes of a zip file of the parts `parts` (name, part), deflated at the
/// strongest level as a packer bent on size would.
std::string ZipOf(std::vector<std::pair<std::string, TGeneratedPart>>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error(zip_error_strerror(&error));
  for (auto& [name, part] : parts) {
    zip_source_t* source = zip_source_function(archive, &TGeneratedPart::Callback, &part);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error(zip_strerror(archive));
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
  }
  if (zip_close(archive) < 0) throw std::runtime_error(zip_strerror(archive));
  zip_stat_t stat;
  zip_source_stat(buffer, &stat);
  zip_source_open(buffer);
  std::string bytes(static_cast<std::size_t>(stat.size), '\0');
  zip_source_read(buffer, bytes.data(), bytes.size());
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

TGeneratedPart Fixed(const std::string& text) { return TGeneratedPart(text, "", "", 0); }

/// A workbook of `sheets` sheets (S1, S2 ...) all held by the part `sheet`,
/// with `shared` as its shared strings when given.
std::string HostileWorkbook(int sheets, TGeneratedPart sheet, const TGeneratedPart* shared) {
  std::string list, rels = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  for (int i = 1; i <= sheets; ++i) {
    const std::string n = std::to_string(i);
    list += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
  }
  std::vector<std::pair<std::string, TGeneratedPart>> parts;
  parts.emplace_back("xl/workbook.xml", Fixed(std::string("<workbook ") + kNs + "><sheets>" + list + "</sheets></workbook>"));
  parts.emplace_back("xl/_rels/workbook.xml.rels", Fixed(rels + "</Relationships>"));
  parts.emplace_back("xl/worksheets/sheet1.xml", std::move(sheet));
  if (shared) parts.emplace_back("xl/sharedStrings.xml", *shared);
  return ZipOf(parts);
}

/// What the reader may take of these workbooks: a small share of the 128
/// MiB its element trees and its cells may take each, since every one of
/// them is refused long before either is spent.
constexpr std::uint64_t kHostileBound = 64ull << 20;

TEST(WorkbookTreeBound, WorkbooksOfMillionsOfElementsAreRefusedWithinAStatedMemoryBound) {
  const TGeneratedPart oneCell(std::string("<worksheet ") + kNs + R"(><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c>)",
                               "", "</row></sheetData></worksheet>", 0);
  // 50 million empty string items: 250 MB of markup, a table entry and a
  // tree node each.
  const TGeneratedPart emptyItems(std::string("<sst ") + kNs + ">", "<si/>", "</sst>", 50'000'000);
  // 60 million empty elements in a sheet: 240 MB of markup.
  const TGeneratedPart emptyElements(std::string("<worksheet ") + kNs + "><sheetData>", "<x/>",
                                     "</sheetData></worksheet>", 60'000'000);
  // A sheet of 400 000 cells (all the same one), some 90 MiB of
  // element tree once parsed, listed four times.
  const TGeneratedPart sameCell(std::string("<worksheet ") + kNs + R"(><sheetData><row r="1">)", R"(<c r="A1"><v>7</v></c>)",
                                "</row></sheetData></worksheet>", 400'000);
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Why;
  } cases[] = {
      {"50 million empty shared strings", HostileWorkbook(1, oneCell, &emptyItems),
       "part xl/sharedStrings.xml of the workbook is too large to read: its XML tree would take more than 128 MiB"},
      {"a sheet of 60 million empty elements", HostileWorkbook(1, emptyElements, nullptr),
       "part xl/worksheets/sheet1.xml of the workbook is too large to read: its XML tree would take more than 128 MiB"},
      {"one sheet part listed as four sheets", HostileWorkbook(4, sameCell, nullptr),
       "part xl/workbook.xml of the workbook is naming the part xl/worksheets/sheet1.xml for two sheets"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_LT(c.Bytes.size(), 512u << 10) << "the workbook itself is a few hundred kilobytes";
    RecordProperty(std::string("workbook bytes, ") + c.Name, std::to_string(c.Bytes.size()));
    const test::TBoundedRun run = test::RunWithinMemory(kHostileBound, [&]() -> std::string {
      try {
        (void)TWorkbook::FromBytes(c.Bytes, "feindlich.xlsx");
      } catch (const EQ6Error& e) {
        const std::string what = e.what();
        return what.find(std::string("feindlich.xlsx: ") + c.Why) == std::string::npos ? "refused as: " + what : "";
      }
      return "read";
    });
    EXPECT_EQ(run.Failure, "");
    RecordProperty(std::string("peak heap growth (bytes), ") + c.Name, std::to_string(run.PeakGrowth));
    // The raster load reads a few named sheets: the same refusals.
    const test::TBoundedRun named = test::RunWithinMemory(kHostileBound, [&]() -> std::string {
      try {
        (void)TWorkbook::FromBytes(c.Bytes, "feindlich.xlsx", {"S1", "S2"});
      } catch (const EQ6Error&) {
        return {};
      }
      return "read";
    });
    EXPECT_EQ(named.Failure, "");
  }
  // The four times listed sheet is read, as it is, when it is listed once.
  const TWorkbook book = TWorkbook::FromBytes(HostileWorkbook(1, sameCell, nullptr), "einmal.xlsx");
  ASSERT_EQ(book.SheetCount(), 1u);
  EXPECT_EQ(book.Sheet(0).Cells().size(), 1u);
  EXPECT_EQ(book.Sheet(0).Cell(1, 1).Value, TCellValue{7.0});
}

TEST(WorkbookTreeBound, SharedStringsCountInTheBudgetOfWhatIsBuilt) {
  // A text of 70 MB among the shared strings, shown by one cell: the table
  // of shared strings and the cell hold it once each, 140 MB together,
  // beyond the 128 MiB the texts and cells read may take.
  const TGeneratedPart items(std::string("<sst ") + kNs + "><si><t>", std::string(1 << 20, 'w'), "</t></si></sst>", 70);
  const TGeneratedPart cells(std::string("<worksheet ") + kNs + "><sheetData>",
                             R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", "</sheetData></worksheet>", 1);
  const std::string bytes = HostileWorkbook(1, cells, &items);
  const test::TBoundedRun run = test::RunWithinMemory(512ull << 20, [&]() -> std::string {
    try {
      (void)TWorkbook::FromBytes(bytes, "viele.xlsx");
    } catch (const EQ6Error& e) {
      const std::string what = e.what();
      return what.find("viele.xlsx: part xl/worksheets/sheet1.xml of the workbook is too large to read: its cells") ==
                     std::string::npos
                 ? "refused as: " + what
                 : "";
    }
    return "read";
  });
  EXPECT_EQ(run.Failure, "");
  RecordProperty("peak heap growth (bytes), shared strings and cells", std::to_string(run.PeakGrowth));
}

}  // namespace
}  // namespace lirvo
