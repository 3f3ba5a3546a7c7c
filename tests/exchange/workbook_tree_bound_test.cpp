// Workbooks of a few hundred kilobytes whose parts unpack to hundreds of
// megabytes of markup: tens of millions of empty shared strings, a sheet of
// tens of millions of empty elements, one large sheet part listed as four
// sheets; and of hundreds of megabytes of text: one long shared string, the
// list of sheets and its relationships padded, a long text in every part, a
// part in UTF-16 that the parser converts into a copy of its own.
// Each is refused naming its part, in a child process whose heap may
// grow by a stated bound; the peak is measured there. The parts are made
// piece by piece as libzip packs them, so the test never holds them whole.
#include "core/errors.h"
#include "exchange/workbook/workbook.h"
#include "../memory_bound.h"
#include "generated_workbook.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace lirvo {
namespace {

using test::Fixed;
using test::ListedParts;
using test::Padded;
using test::TGeneratedPart;
using test::ZipOf;

const char* const kNs = test::kSheetNamespaces;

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

/// A sheet part whose cell A1 shows the shared string 0.
TGeneratedPart SharedCellSheet() {
  return Fixed(std::string("<worksheet ") + kNs + R"(><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row>)" +
               "</sheetData></worksheet>");
}

/// Shared strings of one item of `bytes` characters.
TGeneratedPart LongSharedString(std::uint64_t bytes) {
  return Padded(std::string("<sst ") + kNs + "><si><t>", 'w', bytes, "</t></si></sst>");
}

/// A sheet part whose cell B1 holds a text of `bytes` characters (and A1 the
/// shared string 0).
TGeneratedPart LongTextSheet(std::uint64_t bytes) {
  return Padded(std::string("<worksheet ") + kNs +
                    R"(><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>)",
                'z', bytes, "</t></is></c></row></sheetData></worksheet>");
}

/// What the reader may take of the workbooks of hundreds of megabytes of
/// text: less than a part may unpack to (256 MiB), so that no part is ever
/// held whole twice, nor long beside another.
constexpr std::uint64_t kTextBound = 256ull << 20;

TEST(WorkbookTreeBound, WorkbooksOfHundredsOfMegabytesOfTextAreRefusedWithinAStatedMemoryBound) {
  constexpr std::uint64_t kLong = 250'000'000;  // beyond what a part's tree may take, within what a part may unpack to
  constexpr std::uint64_t kShort = 120'000'000; // within what a part's tree may take
  const std::string tree = "of the workbook is too large to read: its XML tree would take more than 128 MiB";
  const std::string held = "of the workbook is too large to read: with what is read already, the workbook would take "
                           "more than 192 MiB";
  // One text of 250 MB among the shared strings, shown by a cell.
  auto longShared = ListedParts(1, 0);
  longShared.emplace_back("xl/worksheets/sheet1.xml", SharedCellSheet());
  longShared.emplace_back("xl/sharedStrings.xml", LongSharedString(kLong));
  // The list of sheets and its relationships padded with 250 MB of blanks
  // each, the sheet a plain one.
  auto paddedList = ListedParts(1, kLong);
  paddedList.emplace_back("xl/worksheets/sheet1.xml",
                          Fixed(std::string("<worksheet ") + kNs + R"(><sheetData><row r="1"><c r="A1"><v>1</v></c></row>)" +
                                "</sheetData></worksheet>"));
  // 250 MB of text in each of the four parts read.
  auto textEverywhere = ListedParts(1, kLong);
  textEverywhere.emplace_back("xl/worksheets/sheet1.xml", LongTextSheet(kLong));
  textEverywhere.emplace_back("xl/sharedStrings.xml", LongSharedString(kLong));
  // 120 MB among the shared strings and 120 MB in a cell: each part within
  // what its tree may take, the string kept beside the part it comes from.
  auto textInTwoParts = ListedParts(1, 0);
  textInTwoParts.emplace_back("xl/worksheets/sheet1.xml", LongTextSheet(kShort));
  textInTwoParts.emplace_back("xl/sharedStrings.xml", LongSharedString(kShort));
  const struct {
    const char* Name;
    std::string Bytes;
    std::uint64_t PackedAtMost;
    std::string Why;
  } cases[] = {
      {"one shared string of 250 MB", ZipOf(longShared), 256u << 10, "part xl/sharedStrings.xml " + tree},
      {"the list and its relationships padded with 250 MB each", ZipOf(paddedList), 511u << 10,
       "part xl/workbook.xml " + tree},
      {"250 MB of text in every part", ZipOf(textEverywhere), 1u << 20, "part xl/workbook.xml " + tree},
      {"a shared string and a cell of 120 MB each", ZipOf(textInTwoParts), 256u << 10,
       "part xl/sharedStrings.xml " + held},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_LE(c.Bytes.size(), c.PackedAtMost) << "the workbook itself is small";
    RecordProperty(std::string("workbook bytes, ") + c.Name, std::to_string(c.Bytes.size()));
    const test::TBoundedRun run = test::RunWithinMemory(kTextBound, [&]() -> std::string {
      try {
        (void)TWorkbook::FromBytes(c.Bytes, "text.xlsx");
      } catch (const EQ6Error& e) {
        const std::string what = e.what();
        return what.find("text.xlsx: " + c.Why) == std::string::npos ? "refused as: " + what : "";
      }
      return "read";
    });
    EXPECT_EQ(run.Failure, "");
    RecordProperty(std::string("peak heap growth (bytes), ") + c.Name, std::to_string(run.PeakGrowth));
  }
}

TEST(WorkbookTreeBound, PartsOfMuchTextEachWithinItsBoundAreReadOneAtATime) {
  // Three sheets, each part 100 MB of blanks beside its one cell: read, each
  // part let go before the next is read.
  constexpr std::uint64_t kPadding = 100'000'000;
  auto parts = ListedParts(3, 0);
  for (int i = 1; i <= 3; ++i)
    parts.emplace_back("xl/worksheets/sheet" + std::to_string(i) + ".xml",
                       Padded(std::string("<worksheet ") + kNs + R"(><sheetData><row r="1"><c r="A1"><v>)" +
                                  std::to_string(i) + "</v></c></row></sheetData>",
                              ' ', kPadding, "</worksheet>"));
  const std::string bytes = ZipOf(parts);
  const test::TBoundedRun run = test::RunWithinMemory(kTextBound, [&]() -> std::string {
    const TWorkbook book = TWorkbook::FromBytes(bytes, "vier.xlsx");
    if (book.SheetCount() != 3) return "sheets: " + std::to_string(book.SheetCount());
    for (int i = 1; i <= 3; ++i)
      if (book.Sheet(static_cast<std::size_t>(i - 1)).Cell(1, 1).Value != TCellValue{double(i)})
        return "sheet " + std::to_string(i) + " was not read as it is";
    return {};
  });
  EXPECT_EQ(run.Failure, "");
  RecordProperty("peak heap growth (bytes), three sheets of 100 MB", std::to_string(run.PeakGrowth));
}

/// `ascii` as a part in UTF-16 (little-endian) holds it.
std::string Utf16(const std::string& ascii) {
  std::string wide;
  for (const char c : ascii) {
    wide += c;
    wide += '\0';
  }
  return wide;
}

/// A sheet part in UTF-16 whose cell A1 holds `count` euro signs: two bytes
/// each in the part, three in UTF-8.
TGeneratedPart EuroSheetInUtf16(std::uint64_t count) {
  return TGeneratedPart(std::string("\xFF\xFE") +
                            Utf16(std::string("<worksheet ") + kNs +
                                  R"(><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>)"),
                        "\xAC\x20", Utf16("</t></is></c></row></sheetData></worksheet>"), count);
}

TEST(WorkbookTreeBound, APartInUTF16CountsTheCopyItIsConvertedInto) {
  // The parser turns a part in UTF-16 into UTF-8 in a buffer of its own,
  // beside the part's text. 60 million euro signs are 120 MB in the part,
  // within what a part's tree may take, and 180 MB in UTF-8: 300 MB at
  // once, beyond the bound. With its copy counted the part is refused
  // before the copy is made.
  auto parts = ListedParts(1, 0);
  parts.emplace_back("xl/worksheets/sheet1.xml", EuroSheetInUtf16(60'000'000));
  const std::string bytes = ZipOf(parts);
  EXPECT_LE(bytes.size(), 512u << 10) << "the workbook itself is small";
  const test::TBoundedRun run = test::RunWithinMemory(kTextBound, [&]() -> std::string {
    try {
      (void)TWorkbook::FromBytes(bytes, "utf16.xlsx");
    } catch (const EQ6Error& e) {
      const std::string what = e.what();
      return what.find("utf16.xlsx: part xl/worksheets/sheet1.xml of the workbook is too large to read: its XML tree "
                       "would take more than 128 MiB") == std::string::npos
                 ? "refused as: " + what
                 : "";
    }
    return "read";
  });
  EXPECT_EQ(run.Failure, "");
  RecordProperty("peak heap growth (bytes), a sheet of 120 MB in UTF-16", std::to_string(run.PeakGrowth));
  // 18 million euro signs are 36 MB in the part and 54 MB in UTF-8: with its
  // copy counted once the part takes 108 MB, within what a part's tree may
  // take, and is read (counted twice, 180 MB, it would be refused).
  constexpr std::uint64_t kEuros = 18'000'000;
  auto within = ListedParts(1, 0);
  within.emplace_back("xl/worksheets/sheet1.xml", EuroSheetInUtf16(kEuros));
  const std::string withinBytes = ZipOf(within);
  const test::TBoundedRun read = test::RunWithinMemory(kTextBound, [&]() -> std::string {
    const TWorkbook book = TWorkbook::FromBytes(withinBytes, "utf16.xlsx");
    if (book.SheetCount() != 1) return "sheets: " + std::to_string(book.SheetCount());
    const auto cell = book.Sheet(0).Cell(1, 1);
    const auto* text = std::get_if<std::string>(&cell.Value);
    if (!text || text->size() != 3 * kEuros) return "cell A1 is not 18 million euro signs";
    for (std::size_t at = 0; at < text->size(); at += 3)
      if (text->compare(at, 3, "\u20AC") != 0) return "cell A1 is not 18 million euro signs";
    return {};
  });
  EXPECT_EQ(read.Failure, "");
  RecordProperty("peak heap growth (bytes), a sheet of 36 MB in UTF-16", std::to_string(read.PeakGrowth));
  // A sheet in UTF-16 within the bound is read, its text in UTF-8.
  auto small = ListedParts(1, 0);
  small.emplace_back("xl/worksheets/sheet1.xml", EuroSheetInUtf16(1000));
  const TWorkbook book = TWorkbook::FromBytes(ZipOf(small), "utf16.xlsx");
  ASSERT_EQ(book.SheetCount(), 1u);
  std::string euros;
  for (int i = 0; i < 1000; ++i) euros += "\u20AC";
  EXPECT_EQ(book.Sheet(0).Cell(1, 1).Value, TCellValue{euros});
}

TEST(WorkbookTreeBound, ANumberFormatTakenByManyCellStylesCountsOnceForEachStyle) {
  // A format of 1 MB taken by 60 000 cell styles: 60 GB once each style
  // holds its copy; refused at the styles part within the bound.
  std::vector<std::pair<std::string, TGeneratedPart>> parts;
  parts.emplace_back("xl/workbook.xml", Fixed(std::string("<workbook ") + kNs +
                                              R"(><sheets><sheet name="S1" sheetId="1" r:id="rId1"/></sheets></workbook>)"));
  parts.emplace_back("xl/_rels/workbook.xml.rels",
                     Fixed(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                           R"(<Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>)"
                           R"(<Relationship Id="rId2" Type="x/styles" Target="styles.xml"/></Relationships>)"));
  parts.emplace_back("xl/worksheets/sheet1.xml", SharedCellSheet());
  parts.emplace_back("xl/styles.xml",
                     TGeneratedPart(std::string("<styleSheet ") + kNs + R"(><numFmts><numFmt numFmtId="164" formatCode=")" +
                                        std::string(1'000'000, '0') + R"("/></numFmts><cellXfs>)",
                                    R"(<xf numFmtId="164"/>)", "</cellXfs></styleSheet>", 60'000));
  const std::string bytes = ZipOf(parts);
  EXPECT_LT(bytes.size(), 64u << 10);
  const test::TBoundedRun run = test::RunWithinMemory(kTextBound, [&]() -> std::string {
    try {
      (void)TWorkbook::FromBytes(bytes, "formate.xlsx");
    } catch (const EQ6Error& e) {
      const std::string what = e.what();
      return what.find("formate.xlsx: part xl/styles.xml of the workbook is too large to read") == std::string::npos
                 ? "refused as: " + what
                 : "";
    }
    return "read";
  });
  EXPECT_EQ(run.Failure, "");
}

TEST(WorkbookTreeBound, AMessageShowsALongValueFromTheFileCut) {
  // A cell address of a megabyte: the refusal names the start of it.
  std::vector<std::pair<std::string, TGeneratedPart>> parts = ListedParts(1, 0);
  parts.emplace_back("xl/worksheets/sheet1.xml",
                     Padded(std::string("<worksheet ") + kNs + R"(><sheetData><row r="1"><c r="A)", '9', 1'000'000,
                            R"("><v>1</v></c></row></sheetData></worksheet>)"));
  try {
    (void)TWorkbook::FromBytes(ZipOf(parts), "adresse.xlsx");
    ADD_FAILURE() << "read";
  } catch (const EQ6Error& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("adresse.xlsx: part xl/worksheets/sheet1.xml of the workbook is holding a cell with the address "
                        "\"A999"),
              std::string::npos)
        << what.substr(0, 200);
    EXPECT_LT(what.size(), 200u);
  }
}

}  // namespace
}  // namespace lirvo
