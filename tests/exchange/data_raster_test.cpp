// The data raster: link formulas parsed, the raster read by its sheet rules,
// written from the bundled project and read back, links written for objects
// and resolved to the same objects, and damaged rasters refused unchanged.
#include "exchange/workbook/data_raster.h"
#include "exchange/workbook/raster_cells.h"
#include "exchange/workbook/raster_links.h"
#include "exchange/workbook/workbook.h"

#include "core/owners.h"
#include "core/safe_file.h"
#include "core/sources.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/process.h"
#include "project/project_test_support.h"
#include "refdata/categories.h"
#include "refdata/locations.h"
#include "refdata/products.h"
#include "refdata/references.h"
#include "../memory_bound.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using modeltest::Headless;
using projtest::TProjectEnv;

// The tests compare a GUID stored by one call with that of a later call, so the same n has to give
// the same GUID. n is cut to one byte, so G(256) would pass on the same value as G(0); keep the
// numbers below 256.
TGUID G(int n) { return projtest::TestGUID(0x5A, static_cast<std::uint8_t>(n)); }

// ---- Parsing link formulas ------------------------------------------------------------------

struct TFormulaCase {
  const char* Formula;
  // Empty when the text names no sheet, as for the bare "A6".
  const char* Sheet;
  // The part after the sheet with its "$" signs dropped, but otherwise as written: "a4" stays in
  // lower case, and "Kohle" or "A6B" come back although they are no cell addresses.
  const char* Address;
  int Row;  ///< -1: LinkCellRow refuses the address
};

// The rows mix "=+", "=-" and "=" with a folder and file in brackets, a bare file, an index such
// as [1], and none of these. A quote inside a quoted sheet name is doubled, so 'Emma''s' has to
// come out as Emma's.
const TFormulaCase kFormulas[] = {
    {"=+'/srv/raster/[l-dataraster_de.xlsx]en'!A6", "en", "A6", 6},
    {"=+'[l-dataraster_de.xlsx]prod'!$A$12", "prod", "A12", 12},
    {"=+'C:\\raster\\[alt.xls]meta0'!A30", "meta0", "A30", 30},
    {"=[1]org!$B$7", "org", "B7", 7},
    {"=prod!$A$12", "prod", "A12", 12},
    {"=+nam!a4", "nam", "a4", 4},
    {"=-trans!AB120", "trans", "AB120", 120},
    {"='in- out'!$B$4", "in- out", "B4", 4},
    {"='Emma''s'!C2", "Emma's", "C2", 2},
    {"=+'[l-dataraster_de.xlsx]Emma''s'!A6", "Emma's", "A6", 6},
    {"A6", "", "A6", 6},
    {"Kohle", "", "Kohle", -1},
    {"=en!A", "en", "A", -1},
    {"=en!A6B", "en", "A6B", -1},
    {"=en!", "en", "", -1},
};

TEST(RasterLinkFormulas, AreParsedWithAndWithoutFolderAndFile) {
  for (const TFormulaCase& c : kFormulas) {
    EXPECT_EQ(LinkSheetName(c.Formula), c.Sheet) << c.Formula;
    EXPECT_EQ(LinkCellAddress(c.Formula), c.Address) << c.Formula;
    if (c.Row < 0)
      EXPECT_THROW(LinkCellRow(c.Formula), EConvertError) << c.Formula;
    else
      EXPECT_EQ(LinkCellRow(c.Formula), c.Row) << c.Formula;
  }
}

// Slots count from 1, while aGUID is indexed from 0: 2020 has slot 3 and so belongs to aGUID[2].
// Years other than 2010, 2020 and 2030 in this list fall back to slot 1, those before the range as
// well as 2031 after it.
TEST(RasterLinkFormulas, GiveEachReferenceYearItsSlot) {
  const std::pair<int, int> years[] = {{1899, 1}, {2000, 1}, {2010, 2}, {2020, 3}, {2030, 4}, {2031, 1}};
  for (const auto& [year, slot] : years) EXPECT_EQ(GUIDSlotOfYear(year), slot) << year;
}

TEST(RasterLinkFormulas, NameTheRasterWithAndWithoutFolder) {
  TScopedContext context;
  SetDataRasterPath("/srv/raster/l-dataraster_de.xlsx");
  // The folder keeps its trailing slash, so that the "[" of the file name can follow it directly
  // in a row reference.
  EXPECT_EQ(DataRaster().RasterFolder, "/srv/raster/");
  EXPECT_EQ(RasterLinkFormula("meta0", "A30"), "=+'[l-dataraster_de.xlsx]meta0'!A30");
  TExcelLink link;
  link.Sheet = "en";
  link.Cell = "A6";
  // The row reference carries the folder and no "=+", whereas the link formula above names the
  // bare file and starts with "=+".
  EXPECT_EQ(RasterRowReference(link, DataRaster().RasterFolder), "'/srv/raster/[l-dataraster_de.xlsx]en'!A6");
}

TEST(RasterLinkFormulas, FillTheYearSlotsFromTheLastGivenOne) {
  TExcelLinks table(4);
  for (int i = 0; i < 4; ++i) {
    table[i].CountGUID = i + 1;
    // Row i gets i + 1 different GUIDs. Row 1, for example, starts with G(10) and G(11) in its
    // first two slots, and after filling must read G(10), G(11), G(11), G(11).
    for (int slot = 0; slot <= i; ++slot) table[i].aGUID[slot] = G(10 * i + slot);
  }
  FillGUIDSlots(table);
  for (int i = 0; i < 4; ++i)
    for (int slot = 0; slot < 4; ++slot)
      EXPECT_EQ(table[i].aGUID[slot], G(10 * i + std::min(slot, i))) << i << " " << slot;
  // Filling must not raise the count: it still tells how many slots were given, here 2, and not
  // that four now hold a GUID.
  EXPECT_EQ(table[1].CountGUID, 2);
}

// ---- Reading a raster by its sheet rules ------------------------------------------------------

/// A raster with every sheet and the rows the cases below need.
TWorkbook HandMadeRaster() {
  TWorkbook book;
  // The sheets are all added, even those that stay empty, because a load refuses a workbook that
  // lacks one; the "missing sheet" damage case below relies on that.
  for (const char* name : kRasterSheets) book.AddSheet(name);
  TWorksheet& en = *book.FindSheet("en");
  // In "en" a row holds the process name, its product and then one GUID for each year column from
  // column 3 on.
  en.SetText(6, 1, "Kraftwerk");
  en.SetText(6, 2, "Strom");
  en.SetText(6, 3, GUIDToString(G(1)));
  en.SetText(6, 4, GUIDToString(G(2)));
  en.SetText(6, 6, GUIDToString(G(3)));  // after an empty year column: not read
  // A row without a GUID gives no link but does not end the sheet, so row 8 is still read. Row 9
  // is left empty and does end it, which is why the name in row 10 must not turn up among the
  // links.
  en.SetText(7, 1, "Ohne GUID");
  en.SetText(7, 2, "Strom");
  en.SetText(8, 1, "Heizwerk");
  en.SetText(8, 2, "Wärme");
  en.SetText(8, 3, GUIDToString(G(4)));
  en.SetText(10, 1, "Nach der Lücke");
  en.SetText(10, 2, "Strom");
  en.SetText(10, 3, GUIDToString(G(5)));
  TWorksheet& mat = *book.FindSheet("mat");
  mat.SetText(7, 1, "Stahlwerk");
  mat.SetText(7, 2, "Stahl");
  // In "mat" column 3 holds the GUID of the process and column 4 that of the material, so column 4
  // is no second year here as it is in "en". One row can therefore give both a process link and a
  // product link.
  mat.SetText(7, 3, GUIDToString(G(6)));
  mat.SetText(7, 4, GUIDToString(G(7)));
  mat.SetText(150, 2, "Zement");  // material products: gaps up to row 158 do not end the sheet
  mat.SetText(150, 4, GUIDToString(G(8)));
  TWorksheet& prod = *book.FindSheet("prod");
  prod.SetText(6, 1, "Strom");
  prod.SetText(6, 2, GUIDToString(G(9)));
  TWorksheet& loc = *book.FindSheet("loc");
  // The "loc" rows cover the ways a place can be identified: a known country code, a code of two
  // letters without a country, a GUID without a code, and neither of the two.
  loc.SetText(4, 1, "DE");
  loc.SetText(4, 2, "Deutschland");
  loc.SetText(5, 1, "QQ");
  loc.SetText(5, 2, "Nirgendwo");
  loc.SetText(6, 2, "Werk");
  loc.SetText(6, 3, GUIDToString(G(10)));
  loc.SetText(7, 2, "Ohne Code");
  TWorksheet& nace = *book.FindSheet("nace");
  nace.SetText(4, 1, "01.1");
  nace.SetText(4, 2, "Landwirtschaft");
  nace.SetText(5, 1, "01.11");
  nace.SetText(5, 2, "Ackerbau");
  TWorksheet& snap = *book.FindSheet("snap");
  snap.SetText(4, 1, "0101");
  snap.SetText(4, 2, "Kraftwerke");
  snap.SetNumber(5, 1, 10203);  // a code the spreadsheet took for a number
  snap.SetText(5, 2, "Gasturbinen");
  TWorksheet& org = *book.FindSheet("org");
  org.SetText(4, 1, "Institut");
  org.SetText(4, 2, GUIDToString(G(11)));
  TWorksheet& nam = *book.FindSheet("nam");
  nam.SetText(4, 1, "Bearbeiterin");
  nam.SetText(4, 2, GUIDToString(G(12)));
  return book;
}

class RasterFixture : public ::testing::Test {
 protected:
  // A fatal failure inside the helper would only return from the helper. The macro passes it on to
  // SetUp, and googletest then skips the test body instead of running it without a project.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject()); }
  // Built anew for each test with the fixture; the tests write their files below its Dir.
  TProjectEnv FEnv;
};

TEST_F(RasterFixture, ReadsEachSheetByItsRules) {
  LoadDataRaster(HandMadeRaster(), "hand.xlsx");
  const TDataRasterState& raster = DataRaster();
  ASSERT_TRUE(raster.DataRasterLoaded);
  ASSERT_EQ(raster.ProcessLinks.size(), 3u);  // two of "en" (the gap ends it), one of "mat"
  const TExcelLink& plant = raster.ProcessLinks[0];
  EXPECT_EQ(plant.Name, "Kraftwerk");
  EXPECT_EQ(plant.Sheet, "en");
  EXPECT_EQ(plant.Cell, "A6");
  EXPECT_EQ(plant.CountGUID, 2);
  // Column 5 of the row is empty, so reading stops after G(2) and the G(3) in column 6 is ignored.
  // The two slots left over repeat the last GUID read.
  EXPECT_EQ(plant.aGUID, (std::array<TGUID, 4>{G(1), G(2), G(2), G(2)}));
  EXPECT_EQ(raster.ProcessLinks[1].Name, "Heizwerk");
  EXPECT_EQ(raster.ProcessLinks[1].aGUID, (std::array<TGUID, 4>{G(4), G(4), G(4), G(4)}));
  EXPECT_EQ(raster.ProcessLinks[2].Cell, "A7");
  ASSERT_EQ(raster.ProductLinks.size(), 3u);  // "prod", then "mat" rows 7 and 150
  EXPECT_EQ(raster.ProductLinks[1].Name, "Stahl");
  EXPECT_EQ(raster.ProductLinks[1].Cell, "B7");
  EXPECT_EQ(raster.ProductLinks[2].Cell, "B150");
  EXPECT_EQ(raster.ProductLinks[2].aGUID[0], G(8));
  ASSERT_EQ(raster.OwnerLinks.size(), 2u);
  EXPECT_EQ(raster.OwnerLinks[0].Name, "Institut");  // organisations first
  ASSERT_EQ(raster.LocationLinks.size(), 3u);        // a row with neither code nor GUID is skipped
  // The sheet gives no GUID for this row; it is derived from the letters of the country code.
  EXPECT_EQ(raster.LocationLinks[0].aGUID[0], CountryGUID(LettersToCountryCode("DE")));
  EXPECT_EQ(raster.LocationLinks[0].Cell, "B4");
  // "QQ" is made of letters and so is accepted, but it leads to no country: the link is kept with
  // a null GUID. Digits in this place are an error instead, as the damage cases show.
  EXPECT_TRUE(raster.LocationLinks[1].aGUID[0].IsNull());
  EXPECT_EQ(raster.LocationLinks[2].aGUID[0], G(10));
  ASSERT_EQ(raster.NaceLinks.size(), 2u);
  EXPECT_EQ(raster.NaceLinks[0].id.Division, 1);
  // The digits after the dot are taken one by one, the first as group and the second as class.
  // "01.1" gives 1, 1, 0 and "01.11" gives 1, 1, 1.
  EXPECT_EQ(raster.NaceLinks[0].id.Group, 1);
  EXPECT_EQ(raster.NaceLinks[0].id.Class, 0);
  EXPECT_EQ(raster.NaceLinks[1].id.Class, 1);
  ASSERT_EQ(raster.SnapLinks.size(), 2u);
  // The id packs three parts into one number, the first times 65536, the second times 256, plus
  // the third. "0101" has no third part and gives 65536 + 256 = 65792.
  EXPECT_EQ(raster.SnapLinks[0].id, 1 * 65536 + 1 * 256);
  EXPECT_EQ(raster.SnapLinks[1].id, 10 * 65536 + 20 * 256 + 30);
}

struct TDamageCase {
  const char* What;
  // Applied to a fresh copy of the hand-made raster, so one damage never hides or causes the error
  // of another. The lambdas capture nothing, which lets them convert to this plain function
  // pointer.
  void (*Damage)(TWorkbook& book);
  const char* Named;  ///< what the message names
};

// The bad rows are placed where the reader still gets to them: row 6 follows directly on the
// filled rows 4 and 5 of "nace" and "snap". Put below a gap, a bad cell might never be read and
// the case would fail for want of an error.
const TDamageCase kDamages[] = {
    {"bad GUID", [](TWorkbook& b) { b.FindSheet("trans")->SetText(6, 1, "LKW"), b.FindSheet("trans")->SetText(6, 2, "{kaputt}"); },
     "trans!B6"},
    {"missing sheet", [](TWorkbook& b) { b.RemoveSheet("snap"); }, "snap"},
    {"NACE part not a number", [](TWorkbook& b) { b.FindSheet("nace")->SetText(6, 1, "0x.1"), b.FindSheet("nace")->SetText(6, 2, "N"); }, "nace!A6"},
    {"NACE part out of range", [](TWorkbook& b) { b.FindSheet("nace")->SetText(6, 1, "999"), b.FindSheet("nace")->SetText(6, 2, "N"); }, "nace!A6"},
    {"SNAP part not a number", [](TWorkbook& b) { b.FindSheet("snap")->SetText(6, 1, "01ab"), b.FindSheet("snap")->SetText(6, 2, "S"); }, "snap!A6"},
    {"country code of digits", [](TWorkbook& b) { b.FindSheet("loc")->SetText(5, 1, "12"); }, "loc!A5"},
};

TEST_F(RasterFixture, RefusesADamagedRasterAndKeepsWhatWasLoaded) {
  LoadDataRaster(HandMadeRaster(), "hand.xlsx");
  // A copy, not a reference: it must keep the old links to compare with even if a refused load had
  // changed the table.
  const TExcelLinks before = DataRaster().ProcessLinks;
  for (const TDamageCase& c : kDamages) {
    TWorkbook book = HandMadeRaster();
    c.Damage(book);
    try {
      LoadDataRaster(book, "kaputt.xlsx");
      ADD_FAILURE() << c.What << ": no error";
    } catch (const EQ6Error& e) {
      // The user needs both the file and the place to repair it, so the message must name the
      // workbook and also the sheet or cell.
      EXPECT_NE(std::string(e.what()).find("kaputt.xlsx"), std::string::npos) << c.What << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.Named), std::string::npos) << c.What << ": " << e.what();
    }
    EXPECT_TRUE(DataRaster().DataRasterLoaded) << c.What;
    EXPECT_EQ(DataRaster().ProcessLinks, before) << c.What;
  }
}

TEST_F(RasterFixture, AMissingOrDamagedFileChangesNothing) {
  const fs::path missing = FEnv.Dir / "fehlt.xlsx";
  EXPECT_THROW(LoadDataRaster(missing), EQ6Error);
  // Nothing was loaded earlier in this test, so the flag must still be false after the failed
  // load.
  EXPECT_FALSE(DataRaster().DataRasterLoaded);
  const fs::path damaged = FEnv.Dir / "kaputt.xlsx";
  // The text starts with the four bytes that open a ZIP entry, so looking at the start of the file
  // is not enough to tell that it is no workbook.
  const std::string garbage = "PK\x03\x04 das ist kein Arbeitsmappe";
  std::ofstream(damaged, std::ios::binary) << garbage;
  try {
    // An update creates the raster when the file does not exist, but a file that exists and cannot
    // be read must raise an error and not be replaced by a new raster.
    UpdateDataRaster(damaged);
    ADD_FAILURE() << "no error";
  } catch (const EQ6Error& e) {
    EXPECT_NE(std::string(e.what()).find("kaputt.xlsx"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadWholeFile(damaged), garbage);
  EXPECT_THROW(LoadDataRaster(damaged), EQ6Error);
  EXPECT_FALSE(DataRaster().DataRasterLoaded);
  // A workbook that is not a raster (it lacks the sheets) is refused unchanged as well.
  const fs::path other = FEnv.Dir / "andere.xlsx";
  TWorkbook book;
  book.AddSheet("Tabelle1").SetText(1, 1, "fremd");
  book.Save(other);
  // Taken after saving, so the comparison is with the exact bytes on disk and would also notice a
  // workbook saved again with equal content.
  const std::string bytes = ReadWholeFile(other);
  EXPECT_THROW(UpdateDataRaster(other), EQ6Error);
  EXPECT_EQ(ReadWholeFile(other), bytes);
}

TEST_F(RasterFixture, TheLoadReadsOnlyTheSheetsItNeeds) {
  // A raster with a large sheet for the user's eyes beside the sheets the
  // load reads: 100 cells of 256 KiB each, some 75 MiB once parsed and built.
  TWorkbook book = HandMadeRaster();
  TWorksheet& overview = book.AddSheet("Übersicht");
  for (int row = 1; row <= 100; ++row) overview.SetText(row, 1, std::string(256 << 10, 'u'));
  const fs::path file = FEnv.Dir / "gross.xlsx";
  book.Save(file);
  // 32ull << 20 is 32 MiB, well below what building the large sheet would take, so the load can
  // only finish within the bound if it leaves that sheet out. The checks sit inside the lambda and
  // report through its returned text, where an empty one means success.
  const test::TBoundedRun run = test::RunWithinMemory(32ull << 20, [&]() -> std::string {
    LoadDataRaster(file);
    if (!DataRaster().DataRasterLoaded) return "not loaded";
    if (DataRaster().NaceLinks.size() != 2) return "the nace sheet was not read";
    return {};
  });
  EXPECT_EQ(run.Failure, "");
}

TEST_F(RasterFixture, UnloadsAndAsksForALoadedRaster) {
  LoadDataRaster(HandMadeRaster(), "hand.xlsx");
  EXPECT_TRUE(CheckDataRasterLoaded());
  // Forgets the messages shown so far, so the text looked for at the end must come from the check
  // made after unloading.
  Headless().Clear();
  ClearDataRasterLinks();
  EXPECT_TRUE(DataRaster().ProcessLinks.empty());
  EXPECT_TRUE(DataRaster().NaceLinks.empty());
  EXPECT_FALSE(CheckDataRasterLoaded());
  EXPECT_TRUE(projtest::Shown("Bitte zunächst Datenraster laden"));
}

// ---- The raster of the bundled project --------------------------------------------------------

template <typename T>
std::vector<const T*> ObjectsOf(TCollectionSlot slot) {
  // The result keeps the order of the collection, which the tests on front() and back() depend on.
  // The cast also accepts classes derived from T and drops the rest. The pointers are borrowed
  // from the project and must not be deleted.
  std::vector<const T*> found;
  const TLirvoCollection* collection = CurrentProject().Collection(slot);
  for (int i = 0; i < collection->Count(); ++i)
    if (const auto* object = dynamic_cast<const T*>(collection->Object(i))) found.push_back(object);
  return found;
}

// Returns the first object of type T that passes `fits`, or the first one at all when `fits` is
// left out; nullptr when there is none, so callers have to check. `fits` is a function pointer and
// takes only lambdas without captures.
template <typename T>
const T* FirstOf(TCollectionSlot slot, bool (*fits)(const T&) = nullptr) {
  for (const T* object : ObjectsOf<T>(slot))
    if (!fits || fits(*object)) return object;
  return nullptr;
}

// GUID and name must match in the same row, and the GUID in the first slot. An object entered as a
// later year's variant does not count as listed.
bool Lists(const TExcelLinks& table, const TLirvoRootObject& object) {
  for (const TExcelLink& link : table)
    if (link.aGUID[0] == object.GetGUID() && link.Name == object.GetName()) return true;
  return false;
}

TEST_F(RasterFixture, TheRasterWrittenFromTheProjectLoadsBackItsObjects) {
  const fs::path file = FEnv.Dir / "l-dataraster_de.xlsx";
  UpdateDataRaster(file);
  EXPECT_EQ(DataRaster().RasterFileName, "l-dataraster_de.xlsx");
  EXPECT_FALSE(DataRaster().DataRasterLoaded);  // the update leaves the tables alone
  LoadDataRaster(file);
  // A copy, because the tables are cleared and loaded a second time below and the two states are
  // compared then.
  const TDataRasterState first = DataRaster();
  ASSERT_TRUE(first.DataRasterLoaded);
  // Appending an empty path to a folder adds the trailing separator that RasterFolder carries.
  EXPECT_EQ(first.RasterFolder, (FEnv.Dir / "").string());
  EXPECT_FALSE(first.ProcessLinks.empty());
  EXPECT_FALSE(first.ProductLinks.empty());
  EXPECT_FALSE(first.LocationLinks.empty());
  EXPECT_FALSE(first.OwnerLinks.empty());
  EXPECT_FALSE(first.NaceLinks.empty());
  EXPECT_FALSE(first.SnapLinks.empty());
  for (const TProzess* process : ObjectsOf<TProzess>(TCollectionSlot::Processes)) {
    // Processes are expected in the raster when they and their product have a name and the product
    // is an energy carrier or a material, the kinds kept in "en" and "mat". The others are skipped
    // here without saying whether they are listed.
    if (process->GetErzeugnis() && !process->ErzeugnisName().empty() && !process->GetName().empty() &&
        (dynamic_cast<const TEnergietraeger*>(process->GetErzeugnis()) ||
         dynamic_cast<const TMaterial*>(process->GetErzeugnis()))) {
      EXPECT_TRUE(Lists(first.ProcessLinks, *process)) << process->GetName();
    }
  }
  for (const TEnergietraeger* product : ObjectsOf<TEnergietraeger>(TCollectionSlot::Products))
    EXPECT_TRUE(Lists(first.ProductLinks, *product)) << product->GetName();
  // Comparing two truth values checks both directions: text references have to be listed, and
  // references of another type must not be.
  for (const TReference* reference : ObjectsOf<TReference>(TCollectionSlot::References))
    EXPECT_EQ(Lists(first.ReferenceLinks, *reference), reference->RefType() == TRefType::rtText)
        << reference->GetName();
  for (const TQ6Source* source : ObjectsOf<TQ6Source>(TCollectionSlot::Sources))
    EXPECT_TRUE(Lists(first.SourceLinks, *source)) << source->GetName();
  for (int i = 0; i < OwnerList()->Count(); ++i)
    EXPECT_TRUE(Lists(first.OwnerLinks, OwnerList()->Owner(i))) << OwnerList()->Owner(i).GetName();
  // Comparing the counts shows that each location below the root got a row of its own and that no
  // row was added or lost.
  int locations = 0;
  LocationTree().ForEachBelow([&](const TQ6HierachicObject&) { ++locations; });
  EXPECT_EQ(static_cast<int>(first.LocationLinks.size()), locations);

  // A second update over the written raster, and a load, give the same tables.
  ClearDataRasterLinks();
  // This time the file exists, so the update has to recognise its own rows. Appending them again
  // or losing year columns would make the tables differ.
  UpdateDataRaster(file);
  LoadDataRaster(file);
  const TDataRasterState& second = DataRaster();
  EXPECT_EQ(second.ProcessLinks, first.ProcessLinks);
  EXPECT_EQ(second.ProductLinks, first.ProductLinks);
  EXPECT_EQ(second.OwnerLinks, first.OwnerLinks);
  EXPECT_EQ(second.ReferenceLinks, first.ReferenceLinks);
  EXPECT_EQ(second.SourceLinks, first.SourceLinks);
  EXPECT_EQ(second.LocationLinks, first.LocationLinks);
  EXPECT_EQ(second.CategoryLinks, first.CategoryLinks);
  EXPECT_EQ(second.TechnologyLinks, first.TechnologyLinks);
  EXPECT_EQ(second.NaceLinks, first.NaceLinks);
  EXPECT_EQ(second.SnapLinks, first.SnapLinks);

  // The sheets keep their protection; "en" is left open.
  const TWorkbook written = TWorkbook::Open(file);
  EXPECT_FALSE(written.FindSheet("en")->IsProtected());
}

TEST_F(RasterFixture, TheUpdateKeepsProtectionYearColumnsAndUntouchedSheets) {
  TWorkbook book = NewDataRasterWorkbook();
  // Both sheets are protected before the update, but the outcome differs: "prod" must come back
  // protected with the same password, while "en" ends up open.
  book.FindSheet("prod")->Protect("geheim");
  book.FindSheet("en")->Protect("geheim");
  // The year variants stay with their process, wherever its row moves to.
  const TProzess* supplier = FirstOf<TProzess>(TCollectionSlot::Processes, [](const TProzess& p) {
    return dynamic_cast<const TEnergietraeger*>(p.GetErzeugnis()) != nullptr;
  });
  ASSERT_TRUE(supplier);
  // The supplier is put in row 9 on purpose, with a year variant in column 4. The update writes it
  // to row 6, and the variant has to move along rather than stay behind in row 9.
  book.FindSheet("en")->SetText(9, 3, GUIDToString(supplier->GetGUID()));
  book.FindSheet("en")->SetText(9, 4, GUIDToString(G(2)));
  book.FindSheet("en")->SetText(7, 3, GUIDToString(G(3)));  // an object the project no longer has
  book.FindSheet("en")->SetText(7, 5, GUIDToString(G(4)));
  book.FindSheet("tech")->SetText(4, 1, "Von Hand");
  UpdateDataRaster(book, "raster.xlsx");
  EXPECT_TRUE(book.FindSheet("prod")->IsProtected());
  EXPECT_TRUE(book.FindSheet("prod")->PasswordMatches("geheim"));
  EXPECT_FALSE(book.FindSheet("en")->IsProtected());
  EXPECT_EQ(RasterCellText(*book.FindSheet("en"), 6, 3), GUIDToString(supplier->GetGUID()));
  EXPECT_EQ(RasterCellText(*book.FindSheet("en"), 6, 4), GUIDToString(G(2)));
  // Rows move during the update, so the whole sheet is searched: the variant of the dropped
  // process must not have been left anywhere or handed to another process.
  for (const auto& [address, cell] : book.FindSheet("en")->Cells())
    EXPECT_NE(cell.Value, TCellValue(GUIDToString(G(4)))) << address.first;
  EXPECT_EQ(RasterCellText(*book.FindSheet("tech"), 4, 1), "Von Hand");
  // Energy carriers from A6 and materials from D6, side by side.
  const auto carriers = ObjectsOf<TEnergietraeger>(TCollectionSlot::Products);
  const auto materials = ObjectsOf<TMaterial>(TCollectionSlot::Products);
  ASSERT_FALSE(carriers.empty());
  ASSERT_FALSE(materials.empty());
  EXPECT_EQ(RasterCellText(*book.FindSheet("prod"), 6, 1), carriers.front()->GetName());
  EXPECT_EQ(RasterCellText(*book.FindSheet("prod"), 6, 4), materials.front()->GetName());
  // The last material stands in row 6 + count - 1, so three materials would fill rows 6 to 8. Its
  // GUID is in column 5, right beside the name in column 4.
  EXPECT_EQ(RasterCellText(*book.FindSheet("prod"), 6 + static_cast<int>(materials.size()) - 1, 5),
            GUIDToString(materials.back()->GetGUID()));
}

// ---- Links written and resolved ---------------------------------------------------------------

class RasterLinks : public RasterFixture {
 protected:
  void SetUp() override {
    RasterFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here before the project is used.
    if (HasFatalFailure()) return;
    File = FEnv.Dir / "l-dataraster_de.xlsx";
    // The order matters: the update writes the file but leaves the tables in memory alone, and the
    // load then fills the tables in which links are looked up.
    UpdateDataRaster(File);
    LoadDataRaster(File);
    // Drops messages from the preparation, so that tests expecting no message see just their own.
    Headless().Clear();
  }
  fs::path File;
  TWorksheet Sheet{"ID"};
};

struct TKindCase {
  const char* What;
  // A function rather than a pointer, because the table is built before a test has loaded the
  // project. It is called again whenever the object is needed.
  const TLirvoRootObject* (*Object)();
  const char* Sheet;
  std::int16_t ClassTag;
};

const TKindCase kKinds[] = {
    {"energy supplier",
     []() -> const TLirvoRootObject* {
       return FirstOf<TProzess>(TCollectionSlot::Processes, [](const TProzess& p) {
         return dynamic_cast<const TEnergietraeger*>(p.GetErzeugnis()) != nullptr;
       });
     },
     "en", kTagTProcessCollection},
    {"material supplier",
     []() -> const TLirvoRootObject* {
       return FirstOf<TProzess>(TCollectionSlot::Processes, [](const TProzess& p) {
         return dynamic_cast<const TMaterial*>(p.GetErzeugnis()) != nullptr;
       });
     },
     "mat", kTagTProcessCollection},
    {"energy carrier", []() -> const TLirvoRootObject* { return FirstOf<TEnergietraeger>(TCollectionSlot::Products); },
     "prod", kTagTProductCollection},
    {"reference",
     []() -> const TLirvoRootObject* {
       // Limited to text references, as other types do not get a row in the raster and could not
       // be linked.
       return FirstOf<TReference>(TCollectionSlot::References,
                                  [](const TReference& r) { return r.RefType() == TRefType::rtText; });
     },
     "lit0", kTagTReferenceCollection},
    {"owner", []() -> const TLirvoRootObject* { return OwnerList()->RootOwner(); }, "org", kTagTQ6Ownerlist},
};

TEST_F(RasterLinks, AnObjectsLinkResolvesBackToIt) {
  int row = 1;
  for (const TKindCase& c : kKinds) {
    const TLirvoRootObject* object = c.Object();
    ASSERT_TRUE(object) << c.What << ": the bundled project has none";
    // The link functions take the column before the row, while the methods of the sheet itself,
    // such as Cell(row, 2) below, take the row first.
    WriteObjectLink(Sheet, object, 2, row);
    const TWorkbookCell cell = Sheet.Cell(row, 2);
    // The stored formula has no leading "=". rfind with position 0 can match only at the very
    // start, so this tests the prefix up to the "!" and leaves the cell address open.
    EXPECT_EQ(cell.Formula.rfind("+'" + (FEnv.Dir / "").string() + "[l-dataraster_de.xlsx]" + c.Sheet + "'!", 0), 0u)
        << c.What << ": " << cell.Formula;
    EXPECT_EQ(cell.Value, TCellValue(object->GetName())) << c.What;
    EXPECT_EQ(ReadLinkToObject(Sheet, 2, row, 2000, 0), object) << c.What;
    ++row;
  }
  // Written into a workbook and read back, the links keep their targets.
  const fs::path saved = FEnv.Dir / "objekt.xlsx";
  TWorkbook book;
  book.AddSheet("ID");
  *book.FindSheet("ID") = Sheet;
  book.Save(saved);
  const TWorkbook read = TWorkbook::Open(saved);
  row = 1;
  // The same object must be found again, not an equal one, so pointers are compared. The project
  // has stayed loaded, which keeps them valid.
  for (const TKindCase& c : kKinds) EXPECT_EQ(ReadLinkToObject(*read.FindSheet("ID"), 2, row++, 2000, 0), c.Object()) << c.What;
  EXPECT_TRUE(Headless().Texts().empty());
}

TEST_F(RasterLinks, ALocationLinkResolvesBackToIt) {
  const TQ6Location* germany = LocationTree().GetCountry(1195);
  ASSERT_TRUE(germany);
  WriteObjectLink(Sheet, germany, 3, 2);
  EXPECT_EQ(LinkSheetName("=" + Sheet.Cell(2, 3).Formula), "loc");
  EXPECT_EQ(ReadLocationLink(Sheet, 3, 2), germany);
  // Without a formula the text itself is tried, as a name here and as a country code further down.
  // Row 4 is never written and shows that an empty cell stands for the whole world.
  Sheet.SetText(3, 3, "Deutschland");
  EXPECT_EQ(ReadLocationLink(Sheet, 3, 3), germany);
  EXPECT_EQ(ReadLocationLink(Sheet, 3, 4), LocationTree().GetCountry(kWorldCountryCode));
  Sheet.SetText(5, 3, "FR");
  EXPECT_EQ(ReadLocationLink(Sheet, 3, 5), LocationTree().GetCountry(LettersToCountryCode("FR")));
}

TEST_F(RasterLinks, ProcessesResolveToTheVariantOfTheReferenceYear) {
  const TProzess* base = FirstOf<TProzess>(TCollectionSlot::Processes, [](const TProzess& p) {
    return dynamic_cast<const TEnergietraeger*>(p.GetErzeugnis()) != nullptr;
  });
  const auto processes = ObjectsOf<TProzess>(TCollectionSlot::Processes);
  ASSERT_GE(processes.size(), 3u);
  // The variant has to differ from the base, or the years could not be told apart. If the last
  // process happens to be the base, the first one is taken.
  const TProzess* variant2020 = processes.back() == base ? processes.front() : processes.back();
  TExcelLink& row = DataRaster().ProcessLinks.front();
  // Makes sure that the first row really belongs to the base before its year slot is changed.
  ASSERT_EQ(row.aGUID[0], base->GetGUID());
  // Index 2 is slot 3, the one for 2020. Index 0 stays as it was, so the year 2000 still leads to
  // the base.
  row.aGUID[2] = variant2020->GetGUID();
  // Exported for 2020, the variant finds the row; read for 2020 it comes back, for 2000 the base.
  WriteObjectLink(Sheet, variant2020, 1, 1);
  EXPECT_EQ(LinkCellAddress("=" + Sheet.Cell(1, 1).Formula), row.Cell);
  EXPECT_EQ(ReadLinkToObject(Sheet, 1, 1, 2020, 0), variant2020);
  EXPECT_EQ(ReadLinkToObject(Sheet, 1, 1, 2000, 0), base);
}

TEST_F(RasterLinks, AnObjectMissingFromTheRasterIsWrittenByNameAndFoundByItsNote) {
  // Added after the raster was written and loaded, so the tables have no row for it and no formula
  // can be made.
  auto& process = projtest::AddTo<TProzess>(TCollectionSlot::Processes, "Neues Werk", G(40));
  WriteObjectLink(Sheet, &process, 2, 3);
  EXPECT_TRUE(Sheet.Cell(3, 2).Formula.empty());
  EXPECT_EQ(RasterCellText(Sheet, 3, 2), process.GetName());
  EXPECT_EQ(Sheet.Comment(3, 2), GUIDToString(process.GetGUID()));
  // Both names are changed, so the name left in the cell no longer fits and just the GUID in the
  // note can lead back to the process.
  process.SetDomName("Umbenannt");
  process.SetEngName("Umbenannt");
  EXPECT_EQ(ReadLinkToObject(Sheet, 2, 3, 2000, 0), &process);
  // nullptr empties the cell and its note.
  WriteObjectLink(Sheet, nullptr, 2, 3);
  EXPECT_EQ(Sheet.Cell(3, 2), TWorkbookCell{});
  EXPECT_TRUE(Sheet.Comment(3, 2).empty());
}

TEST_F(RasterLinks, APlainNameIsLookedUpInTheCollectionOfItsClass) {
  const TLirvoRootObject* product = FirstOf<TEnergietraeger>(TCollectionSlot::Products);
  Sheet.SetText(1, 1, product->GetName());
  EXPECT_EQ(ReadLinkToObject(Sheet, 1, 1, 2000, kTagTProductCollection), product);
  EXPECT_TRUE(Headless().Texts().empty());
  // With class tag 0 there is no collection to search for a plain name. The result is nullptr and
  // the user is shown the name. A tag that stands for no known class is a programming error and
  // throws instead.
  EXPECT_EQ(ReadLinkToObject(Sheet, 1, 1, 2000, 0), nullptr);
  EXPECT_TRUE(projtest::Shown("'" + product->GetName() + "'"));
  EXPECT_THROW(ReadLinkToObject(Sheet, 1, 1, 2000, 4711), EQ6InternalError);
  EXPECT_EQ(ReadLinkToObject(Sheet, 1, 2, 2000, kTagTProductCollection), nullptr);  // empty cell: silent
}

TEST_F(RasterLinks, CodesAndReviewStatesResolve) {
  // at() throws when the raster has fewer codes than expected, where an index would read past the
  // end.
  const TNaceLink nace = DataRaster().NaceLinks.at(3);
  WriteNaceLink(Sheet, nace.id, 1, 1);
  TImportLog log;
  const TNaceCode read = ReadNaceLink(Sheet, 1, 1, log);
  EXPECT_EQ(read.Division, nace.id.Division);
  EXPECT_EQ(read.Group, nace.id.Group);
  EXPECT_EQ(read.Class, nace.id.Class);
  const TSnapLink snap = DataRaster().SnapLinks.at(2);
  WriteSnapLink(Sheet, snap.id, 1, 2);
  EXPECT_EQ(ReadSnapLink(Sheet, 1, 2, log), snap.id);
  EXPECT_TRUE(log.Lines().empty());
  // A link into another sheet is logged and gives nothing.
  Sheet.SetFormula(3, 1, "=+'[l-dataraster_de.xlsx]snap'!B5", std::string("x"));
  EXPECT_EQ(ReadNaceLink(Sheet, 1, 3, log).Division, 0);
  // Column 1, row 1 still holds the NACE link written above, which is the wrong sheet for a SNAP
  // code.
  EXPECT_EQ(ReadSnapLink(Sheet, 1, 1, log), 0);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Wrong Link to Nace Table", "Wrong Link to Snap Table"}));
  // An unknown NACE code leaves the cell and says so.
  WriteNaceLink(Sheet, TNaceCode{0, 99, 9, 9}, 1, 4);
  EXPECT_EQ(Sheet.Cell(4, 1), TWorkbookCell{});
  EXPECT_TRUE(projtest::Shown("Unknown NACE Code 99.9.9"));

  // In column A the rows 28 to 31 stand for the states 0 to 3. Column B gives 0 even in row 30, so
  // the row alone does not decide.
  const std::pair<const char*, int> reviews[] = {{"A28", 0}, {"A29", 1}, {"A30", 2}, {"A31", 3}, {"B30", 0}};
  for (const auto& [cell, state] : reviews) {
    // ReadReviewLink is given no position; it finds the link in row 10, column 2, so the test must
    // write it exactly there.
    Sheet.SetFormula(10, 2, RasterLinkFormula("meta0", cell), std::string("Status"));
    EXPECT_EQ(ReadReviewLink(Sheet), state) << cell;
  }
  // The address A30 would be valid in "meta0"; the sheet alone makes this link unknown.
  Sheet.SetFormula(10, 2, RasterLinkFormula("org", "A30"), std::string("Status"));
  try {
    ReadReviewLink(Sheet);
    ADD_FAILURE() << "no error";
  } catch (const EQ6Error& e) {
    EXPECT_EQ(std::string(e.what()), "Q6: Unknown Review Link (=+'[l-dataraster_de.xlsx]org'!A30)");
  }
}

TEST_F(RasterLinks, OwnersAreFoundByTheirLinkFormula) {
  const TQ6Owner* root = OwnerList()->RootOwner();
  WriteObjectLink(Sheet, root, 2, 3);
  // The lookup expects a formula as typed, so the "=" missing from the stored text is put back.
  EXPECT_EQ(FindOwnerLinkGUID("=" + Sheet.Cell(3, 2).Formula), root->GetGUID());
  EXPECT_FALSE(FindOwnerLinkGUID("=+'[l-dataraster_de.xlsx]org'!A999").has_value());
}

TEST_F(RasterLinks, ValuesAreScaledByTheUnitBesideThem) {
  const TEinheit& energy = UnitEnergy();
  ASSERT_GE(energy.Count(), 2);
  const std::string unit = energy.GetNthName(2);
  Sheet.SetNumber(1, 1, 3.0);
  Sheet.SetText(1, 2, unit);
  TImportLog log;
  EXPECT_DOUBLE_EQ(ReadValueWithUnit(Sheet, 1, 1, log, energy), 3.0 * energy.GetScalingFactor(unit));
  Sheet.SetText(1, 2, "Ellen");
  // A unit that is not in the table leaves the number unscaled and is logged by name, so the
  // import can go on. A value that is no number stops it with an error.
  EXPECT_DOUBLE_EQ(ReadValueWithUnit(Sheet, 1, 1, log, energy), 3.0);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("Ellen"), std::string::npos);
  Sheet.SetText(1, 1, "drei");
  EXPECT_THROW(ReadValueWithUnit(Sheet, 1, 1, log, energy), EQ6Error);
}

TEST_F(RasterLinks, AReferenceRowIsCreatedOnceAndGetsItsGuid) {
  Sheet.SetText(6, 1, "Neues Handbuch");
  Sheet.SetText(6, 2, "Seite 12");
  // The import has to write the new GUID into a protected sheet and leave the protection with its
  // password in place afterwards.
  Sheet.Protect("geheim");
  bool changed = false;
  const int before = CurrentProject().References()->Count();
  TReference* made = ImportReferenceRow(Sheet, 6, changed);
  ASSERT_TRUE(made);
  EXPECT_TRUE(changed);
  EXPECT_EQ(made->CommentDom(), "Seite 12");
  EXPECT_EQ(CurrentProject().References()->Count(), before + 1);
  // The GUID goes into column 3 of the row. It is what ties the row to the reference in later
  // imports, when the name may have changed.
  EXPECT_EQ(RasterCellText(Sheet, 6, 3), GUIDToString(made->GetGUID()));
  EXPECT_TRUE(Sheet.PasswordMatches("geheim"));
  // Renamed in the workbook, the row still finds it by its GUID.
  Sheet.SetText(6, 1, "Anderer Name");
  // Reset first, since the second import is expected to leave the flag alone and an old true would
  // look like a change.
  changed = false;
  EXPECT_EQ(ImportReferenceRow(Sheet, 6, changed), made);
  EXPECT_FALSE(changed);
  EXPECT_EQ(CurrentProject().References()->Count(), before + 1);
  EXPECT_EQ(ImportReferenceRow(Sheet, 7, changed), nullptr);
}

TEST(ImportLog, AppendsBlocksWithAnEmptyLineBetween) {
  // The process id keeps test runs that happen at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("raster_log_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = ImportLogFileName(dir / "anlage.xlsx");
  EXPECT_EQ(file.filename(), "anlage_import_log.txt");
  { TImportLog(file).Line("Importdate: 1"); }
  { TImportLog(file).Line("Importdate: 2 – Ümlaut"); }
  // Lines end in CR LF. Opening the log a second time appends, with the empty line placed before
  // the new block, so the file neither starts nor ends with one.
  EXPECT_EQ(ReadWholeFile(file), "Importdate: 1\r\n\r\nImportdate: 2 – Ümlaut\r\n");
  fs::remove_all(dir);
}

TEST(ImportLog, ALogThatIsNoRegularFileIsRefusedWithoutWaitingOrWritingElsewhere) {
  const fs::path dir = fs::temp_directory_path() / ("raster_log_" + std::to_string(::getpid()));
  const fs::path outside = fs::temp_directory_path() / ("raster_log_outside_" + std::to_string(::getpid()));
  const fs::path file = ImportLogFileName(dir / "anlage.xlsx");
  const struct {
    const char* name;
    // Runs after the folder has been set up afresh. The lambdas hold `file`, `dir` and `outside`
    // by reference, so these have to outlive the table.
    std::function<void()> make;
    const char* why;
  } cases[] = {
      {"a FIFO without reader", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, ""},
      {"a FIFO with a reader", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "eine benannte Pipe (FIFO)"},
      {"a link to a file outside the folder", [&] { fs::create_symlink(outside, file); }, ""},
      {"a link to a file beside it", [&] { fs::create_symlink(dir / "other.txt", file); }, ""},
      {"a folder", [&] { fs::create_directory(file); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case puts something else at the same path, so what the last one left has to go first.
    // Removing a link does not remove its target, hence the two other files are written anew for
    // each case.
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteFileAtomically(outside, "not the log");
    WriteFileAtomically(dir / "other.txt", "not the log either");
    c.make();
    // A reader keeps the FIFO open (without blocking) while the log is opened.
    const int reader = std::string(c.name) == "a FIFO with a reader" ? ::open(file.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    try {
      TImportLog log(file);
      log.Line("Importdate: 1");
      ADD_FAILURE() << "written";
    } catch (const EFileAccessError& e) {
      EXPECT_NE(std::string(e.what()).find("'" + file.string() + "'"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
    if (reader >= 0) ::close(reader);
    // Checked for each case, since a log that followed one of the links would have added its line
    // to one of these two files.
    EXPECT_EQ(ReadWholeFile(outside), "not the log");
    EXPECT_EQ(ReadWholeFile(dir / "other.txt"), "not the log either");
  }
  fs::remove_all(dir);
  // This file lies beside the test folder, not in it, so it has to be removed separately.
  fs::remove(outside);
}

}  // namespace
}  // namespace lirvo
