// Vehicles and combustions of the bundled project through their workbooks:
// the vehicle's own sheets and the combustion's sheet of an older template.
#include "exchange/workbook/object_workbooks.h"
#include "object_workbook_fixture.h"
#include "exchange/workbook/data_raster.h"
#include "exchange/workbook/raster_cells.h"
#include "exchange/workbook/workbook.h"

#include "core/model_test_support.h"
#include "core/unit_table.h"
#include "core/workbook_exchange.h"
#include "processes/combustion.h"
#include "processes/emission_results.h"
#include "processes/vehicle.h"
#include "project/balance.h"
#include "project/project_test_support.h"
#include "project/scenario_collection.h"
#include "refdata/emission_catalogue.h"
#include "refdata/solid_liquid_fuels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using modeltest::Headless;
using objwbtest::BalanceFigures;
using objwbtest::Number;
using objwbtest::ReadText;

// Sends single processes out to a workbook and back, with the test changing cells in between, and
// checks which figures the import takes over, which it leaves and what it logs. Export picks the
// file and hands back an editable workbook; Import saves that workbook under the same path and
// reads it into the project. Both share File, as does Log, so Export has to come first. The
// combustion tests at the end reuse this path, with one exported workbook prepared for each test
// during set-up.
class VehicleWorkbooks : public objwbtest::TObjectWorkbookTest {
 protected:
  /// The process of class T named `name` in one of the data languages.
  template <typename T>
  T* Named(const std::string& name) {
    // The first object of class T whose name fits in either language wins; objects of other
    // classes are passed over by the cast. Without a match the result is null, so the tests assert
    // it before use.
    for (int i = 0; i < Processes().Count(); ++i)
      if (auto* object = dynamic_cast<T*>(Processes().Object(i));
          object != nullptr && (object->DomName() == name || object->EngName() == name))
        return object;
    return nullptr;
  }

  template <typename T>
  T* FirstOf() {
    // Unlike Named, this also passes over objects without an owner and takes the first that has
    // one.
    for (int i = 0; i < Processes().Count(); ++i)
      if (auto* object = dynamic_cast<T*>(Processes().Object(i)); object != nullptr && object->GetOwner() != nullptr)
        return object;
    return nullptr;
  }

  /// Exports `process` and opens its workbook with every sheet unprotected.
  TWorkbook Export(TProzess& process, const std::string& name) {
    File = Workbook(name);
    TWorkbook book = ExportedUnprotected(process, File);
    // Newer than the stored object, so the import asks nothing.
    book.FindSheet("ID")->SetNumber(9, 2, process.GetLastModified() + 1);
    return book;
  }

  // Writes the edited cells to disk first, because the import reads the file and not the workbook
  // in memory. The tests compare the returned object with the exported one to show that it was
  // updated in place.
  TLirvoObject* Import(TWorkbook& book) {
    book.Save(File);
    bool isNew = true;
    return ImportProcessWorkbook(File, isNew);
  }

  // The log's path is derived from File, so this is read after Import, for the workbook exported
  // last.
  std::string Log() { return ReadText(WorkbookSideFile(File, "_import_log.txt")); }

  fs::path File;
};

// The vehicles are exported before the project is reloaded. From then on they are looked up by
// GUID, and the old object pointers are not used again.
TEST_F(VehicleWorkbooks, TheDieselCarAndTheFreightTrainComeBackUnchangedAndTheBalanceToo) {
  const std::vector<std::string> names{"Pkw Diesel", "Diesel-Güterzug"};
  const std::vector<double> balance = BalanceFigures();
  std::vector<std::string> before;
  std::vector<TGUID> guids;
  for (const std::string& name : names) {
    auto* vehicle = Named<TVerkehrsmittel>(name);
    ASSERT_NE(vehicle, nullptr) << name;
    before.push_back(modeltest::StoredRecord(*vehicle));
    guids.push_back(vehicle->GetGUID());
    ASSERT_TRUE(vehicle->ExportToExcel(FEnv.Dir / (name + ".xlsx"), true, false, nullptr)) << name;
  }
  ASSERT_NO_FATAL_FAILURE(ReloadProject());
  for (std::size_t i = 0; i < names.size(); ++i) {
    // These workbooks keep the date they were exported with, unlike those from Export, so the
    // import's question is answered here, once for each file.
    Headless().ScriptAnswers({TMsgResult::Yes});
    bool isNew = true;
    TLirvoObject* imported = ImportProcessWorkbook(FEnv.Dir / (names[i] + ".xlsx"), isNew);
    ASSERT_EQ(imported, Processes().GetLirvoObjectByGUID(guids[i])) << names[i];
    EXPECT_EQ(modeltest::StoredRecord(*imported), before[i]) << names[i];
  }
  // The figures are compared without a tolerance: a change in the last digit of one of them fails
  // the test.
  EXPECT_EQ(BalanceFigures(), balance);
}

TEST_F(VehicleWorkbooks, TheDataSheetHoldsMileageLoadLifetimeConsumptionAndLandUse) {
  auto* car = Named<TPersonenVerkehr>("Pkw Diesel");
  ASSERT_NE(car, nullptr);
  TWorkbook book = Export(*car, "car");
  const TWorksheet& data = *book.FindSheet("data");
  // The sheet shows figures in the display unit: the stored value times the unit's factor w(). The
  // import has to divide by the same factor.
  EXPECT_DOUBLE_EQ(Number(data, 4, 2), car->GetLeistung() * car->LeistungEinheit().w());
  EXPECT_DOUBLE_EQ(Number(data, 5, 2), car->GetBeladung());
  EXPECT_EQ(CellValueText(data, 5, 3), "Personen");
  EXPECT_DOUBLE_EQ(Number(data, 6, 2), car->Lebensdauer());
  // Consumption has its own unit family, and the indices 0, 0 give the mean that the sheet shows
  // in row 7.
  const TPhysEinheit& consumption = UnitTable().Family(TUnitFamily::TransportConsumption);
  EXPECT_DOUBLE_EQ(Number(data, 7, 2), car->GetSpezVerbrauch(0, 0) * consumption.w());
  EXPECT_EQ(CellValueText(data, 7, 3), consumption.Name());
  EXPECT_EQ(CellValueText(data, 10, 3), UnitTable().Family(TUnitFamily::Area).Name() + "/" + car->ScalingUnit().Name());
  // The real process's area row means nothing for a vehicle.
  EXPECT_EQ(CellValueText(data, 15, 2), "");
  // The template names the rows as the vehicle fills them.
  EXPECT_EQ(CellValueText(data, 7, 1), "Mean consumption");
  EXPECT_EQ(CellValueText(data, 10, 1), "Land use");

  // Twice the mileage and half again the consumption: spread over the modes,
  // whose profile stays.
  ASSERT_EQ(car->CountModes(), 3);
  // Import changes the car itself, so the old figures have to be taken before it.
  const double mileage = car->GetLeistung();
  const double mean = car->GetSpezVerbrauch(0, 0);
  // Share and ratio describe the profile over the modes. If the first mode covers 30 % of the
  // mileage before the import, it must still cover 30 % of the doubled mileage.
  const double share1 = car->GetFahrLeistung(1, 1) / mileage;
  const double ratio = car->GetSpezVerbrauch(1, 1) / car->GetSpezVerbrauch(3, 1);
  TWorksheet& sheet = *book.FindSheet("data");
  sheet.SetNumber(4, 2, 2 * Number(sheet, 4, 2));
  sheet.SetNumber(7, 2, 1.5 * Number(sheet, 7, 2));
  sheet.SetNumber(10, 2, 12.5);
  ASSERT_EQ(Import(book), car);
  // The tolerance grows with the mileage, since the value went through a unit factor and back.
  EXPECT_NEAR(car->GetLeistung(), 2 * mileage, 1e-9 * mileage);
  EXPECT_NEAR(car->GetFahrLeistung(1, 1) / car->GetLeistung(), share1, 1e-12);
  EXPECT_NEAR(car->GetSpezVerbrauch(0, 0), 1.5 * mean, 1e-9 * mean);
  EXPECT_NEAR(car->GetSpezVerbrauch(1, 1) / car->GetSpezVerbrauch(3, 1), ratio, 1e-12);
  // The reverse of the export: 12.5 in the display unit is stored as 12.5 divided by the area
  // factor.
  EXPECT_NEAR(car->Flaeche(), 12.5 / UnitTable().Family(TUnitFamily::Area).w(), 1e-12);
}

// The data sheet is read from top to bottom, and text in a number cell stops it. Changes in rows
// 5, 6 and 10 therefore show one value taken, one refused and one never reached.
TEST_F(VehicleWorkbooks, AnUnreadableLifetimeIsLoggedAndEndsTheDataSheetBeforeTheLandUse) {
  auto* train = Named<TGueterVerkehr>("Diesel-Güterzug");
  ASSERT_NE(train, nullptr);
  TWorkbook book = Export(*train, "train");
  TWorksheet& data = *book.FindSheet("data");
  const double lifetime = train->Lebensdauer();
  const double area = train->Flaeche();
  const double load = train->GetBeladung();
  data.SetNumber(5, 2, 2 * Number(data, 5, 2));  // read before the lifetime: taken
  data.SetText(6, 2, "lang");
  data.SetNumber(10, 2, 99);  // after it: not read
  ASSERT_EQ(Import(book), train);
  EXPECT_NEAR(train->GetBeladung(), 2 * load, 1e-9 * load);
  // Exact comparison is right here and for the area: neither value may be written at all, while
  // the load above was converted on its way.
  EXPECT_EQ(train->Lebensdauer(), lifetime);
  EXPECT_EQ(train->Flaeche(), area);
  const std::string log = Log();
  // The log line names sheet, cell and the text found there, and ends with CR LF.
  EXPECT_NE(log.find("No number in cell data!B6: \"lang\"\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Wrong"), std::string::npos) << log;
}

// Checks the written factors first, then imports changed numbers and units. A factor that cannot
// be read costs only its own row here; the rows below it are still read.
TEST_F(VehicleWorkbooks, FactorsArePerDrivenKilometreAndComeBackInTheRowTheyWereWrittenIn) {
  auto* car = Named<TPersonenVerkehr>("Pkw Diesel");
  ASSERT_NE(car, nullptr);
  TWorkbook book = Export(*car, "car");
  TWorksheet& emi1 = *book.FindSheet("emi1");
  // Row 5 NOx, 6 dust, 7 CO, 13 CO2: as the real process writes them, per km.
  const std::string unit = UnitTable().Family(TUnitFamily::Mass).Name() + "/km";
  // Sheet rows and emission indices are numbered differently, so each pair ties a row to its
  // index: row 5 holds index 2, row 13 index 12.
  for (const auto& [row, index] : std::vector<std::pair<int, TEI_All>>{{5, 2}, {6, 5}, {7, 6}, {13, 12}}) {
    EXPECT_DOUBLE_EQ(Number(emi1, row, 2), car->GetEF(index) * UnitTable().Family(TUnitFamily::Mass).w()) << row;
    EXPECT_EQ(CellValueText(emi1, row, 3), unit) << row;
  }
  // With a factor of zero there would be no profile over the modes to compare later.
  ASSERT_GT(car->GetEF(2), 0);
  const double nox = car->GetEF(2);
  const double co = car->GetEF(6);
  const double so2 = car->GetEF(1);
  const double profile = car->GetEFDM(2, 1, 1) / car->GetEFDM(2, 3, 1);
  // NOx as 250 g/km; dust unreadable; CO the next row, doubled; SO2 comes from
  // the fuel and is not read.
  emi1.SetNumber(5, 2, 250);
  // The unit in column 3 decides how the number is read: 250 g/km becomes 0.25 kg/km.
  emi1.SetText(5, 3, "g/km");
  emi1.SetText(6, 2, "viel");
  emi1.SetNumber(7, 2, 2 * Number(emi1, 7, 2));
  emi1.SetNumber(4, 2, 99);
  emi1.SetNumber(14, 2, 0.001);  // CH4 per metre
  // 0.001 kg per metre times 1000 metres gives the 1.0 kg/km expected below for index 13.
  emi1.SetText(14, 3, "kg/m");
  ASSERT_EQ(Import(book), car);
  EXPECT_NEAR(car->GetEF(13), 1.0, 1e-12);
  EXPECT_NEAR(car->GetEF(2), 0.25, 1e-12);
  EXPECT_NEAR(car->GetEFDM(2, 1, 1) / car->GetEFDM(2, 3, 1), profile, 1e-12);
  // Makes sure that 0.25 is not simply the value the car had before.
  EXPECT_NE(car->GetEF(2), nox);
  EXPECT_NEAR(car->GetEF(6), 2 * co, 1e-12 * co);
  EXPECT_EQ(car->GetEF(1), so2);
  const std::string log = Log();
  EXPECT_NE(log.find("Cannot read Emission Factor for " + GetEmissionName(5) + "\r\n"), std::string::npos) << log;
}

// A residue row carries more than a factor: column 5 names the transport system and column 6 gives
// the distance. The import has to find the ship by that name and link the residue to it.
TEST_F(VehicleWorkbooks, OtherEmissionsWaterAndResiduesComeFromTheSecondSheet) {
  auto* train = Named<TGueterVerkehr>("Diesel-Güterzug");
  auto* ship = Named<TGueterVerkehr>("Massengutschiff");
  ASSERT_NE(train, nullptr);
  ASSERT_NE(ship, nullptr);
  TWorkbook book = Export(*train, "train");
  TWorksheet& emi2 = *book.FindSheet("emi2");
  // 2 g/km is stored as 0.002 kg/km.
  emi2.SetNumber(13, 2, 2);  // index 40, 2 g per km
  emi2.SetText(13, 3, "g/km");
  emi2.SetNumber(21, 2, 0.5);  // residue 36, kg per km, to the ship 40 km away
  emi2.SetText(21, 3, "kg/km");
  emi2.SetText(21, 5, ship->GetName());
  emi2.SetNumber(21, 6, 40);
  // Only this row is skipped: the residue in row 21 is still read after it.
  emi2.SetText(14, 2, "etwas");  // index 41: logged, left
  const double water41 = train->GetEF(41);
  ASSERT_EQ(Import(book), train);
  EXPECT_NEAR(train->GetEF(40), 0.002, 1e-15);
  EXPECT_EQ(train->GetEF(41), water41);
  EXPECT_DOUBLE_EQ(train->GetEF(36), 0.5);
  EXPECT_EQ(train->GetResidualLink(36).GetTransportSystem(), ship);
  EXPECT_DOUBLE_EQ(train->GetResidualLink(36).TransLength(), 40);
  EXPECT_NE(Log().find("Cannot read Emission Factor for " + GetEmissionName(41)), std::string::npos) << Log();
}

// ---- A combustion's "emi0" sheet of the older template -------------------------------

class OldCombustionSheet : public VehicleWorkbooks {
 protected:
  void SetUp() override {
    // The search for a combustion walks the project's processes, so the base set-up has to run
    // before it. If no plant is found, the assertion here keeps the test body from running.
    VehicleWorkbooks::SetUp();
    Plant = FirstOf<TVerbrennung>();
    ASSERT_NE(Plant, nullptr);
    Book = Export(*Plant, "combustion");
  }

  TVerbrennung* Plant = nullptr;
  TWorkbook Book;
};

// Each edited row stands for one outcome of the conversion: a capture worked out, extra dust, a
// remark, or the fuel's biogenic share. The plant is checked first and then the sheet that the
// import saved.
TEST_F(OldCombustionSheet, APlaceholderFlueGasVolumeConvertsTheRawAndCleanGasIntoCaptures) {
  // The raw gas values come from the fuel; the clean gas values written below are set relative to
  // them, so the results do not depend on which plant was found.
  const double so2 = Plant->GetRGFuel(1, 0);
  const double flyAsh = Plant->GetRGFuel(10, 0);
  const double hf = Plant->GetRGFuel(4, 0);
  ASSERT_GT(so2, 0);
  ASSERT_GT(flyAsh, 0);
  const double icHf = Plant->GetIC(4);
  const double icCo2 = Plant->GetIC(12);
  // An older sheet: the placeholder volume and the clean gas where the
  // capture is to come from.
  TWorksheet& emi0 = *Book.FindSheet("emi0");
  // Exactly 1000 counts as the placeholder and starts the conversion.
  emi0.SetNumber(22, 2, 1000);
  // A quarter of the raw gas is left, so the capture is 1 - 1/4 = 0.75.
  emi0.SetNumber(4, 3, so2 / 4);         // SO2: three quarters captured
  // 1.25 times the fly ash less the fly ash itself leaves 0.25 times as other dust, expected under
  // index 11.
  emi0.SetNumber(7, 3, flyAsh * 1.25);   // dust beyond the fly ash: other dust
  // The added 1 keeps the clean gas above the raw gas even if the raw value is zero. No capture
  // can follow from that, so the old one stays.
  emi0.SetNumber(10, 3, hf * 2 + 1);     // HF clean gas above the raw gas: a remark
  // A remark already in the cell must survive; the import adds its own text behind it.
  emi0.SetText(10, 6, "alt:");
  emi0.SetNumber(14, 3, 0);              // CO2: the fuel's biogenic share, when it has one
  // The import writes a note into this sheet, so it has to get past the protection and leave the
  // sheet protected afterwards.
  Book.FindSheet("emi1")->Protect(SheetPassword());
  ASSERT_EQ(Import(Book), Plant);
  EXPECT_TRUE(projtest::Shown("Data for flue gas volume is missing"));

  EXPECT_NEAR(Plant->GetIC(1), 0.75, 1e-12);
  EXPECT_EQ(Plant->GetIC(4), icHf);
  EXPECT_NEAR(Plant->UserRawGasValue(11), flyAsh * 0.25, 1e-12 * flyAsh);
  const TBrennstoff* fuel = Plant->GetFuel(1);
  ASSERT_NE(fuel, nullptr);
  // A biogenic share above 1 is capped at 1, since a capture cannot exceed the whole. Without a
  // share the earlier capture stays.
  EXPECT_EQ(Plant->GetIC(12), fuel->BiogenShare() > 0 ? std::min(fuel->BiogenShare(), 1.0) : icCo2);

  // The converted sheet is saved with the workbook.
  const TWorkbook saved = TWorkbook::Open(File);
  const TWorksheet& sheet = *saved.FindSheet("emi0");
  // The placeholder has given way to the volume calculated for the fuel.
  EXPECT_DOUBLE_EQ(Number(sheet, 22, 2), Plant->SpAgO2LHV(1));
  EXPECT_DOUBLE_EQ(Number(sheet, 4, 2), so2);
  EXPECT_EQ(sheet.Comment(4, 2), "Calculated from fuel");
  EXPECT_NEAR(Number(sheet, 4, 5), 0.75, 1e-12);
  // The other dust stays a formula, so it follows later changes of the clean gas in C7.
  EXPECT_EQ(sheet.Cell(7, 2).Formula, "C7 - B6");
  EXPECT_EQ(CellValueText(sheet, 10, 6), "alt: Wert bitte überprüfen");
  EXPECT_EQ(CellValueText(sheet, 34, 1), "Daten wurden aus Blatt \"emi1\" übertragen.");
  EXPECT_EQ(CellValueText(*saved.FindSheet("emi1"), 20, 1), "Data transferred to \"em1\"");
  EXPECT_TRUE(saved.FindSheet("emi1")->IsProtected());
}

TEST_F(OldCombustionSheet, AVolumeJustAboveThePlaceholderIsReadAsItIs) {
  TWorksheet& emi0 = *Book.FindSheet("emi0");
  emi0.SetNumber(22, 2, 1000.1);
  // Clean gas of zero would give a capture of 1 if the sheet were converted. The unchanged capture
  // below therefore shows that 1000.1 no longer counts as the placeholder.
  emi0.SetNumber(4, 3, 0);
  const double so2Capture = Plant->GetIC(1);
  ASSERT_EQ(Import(Book), Plant);
  EXPECT_FALSE(projtest::Shown("Data for flue gas volume is missing"));
  EXPECT_EQ(Plant->GetIC(1), so2Capture);
  EXPECT_DOUBLE_EQ(Number(*TWorkbook::Open(File).FindSheet("emi0"), 22, 2), 1000.1);
}

}  // namespace
}  // namespace lirvo
