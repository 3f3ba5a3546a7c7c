// The lines of real processes through their workbooks: auxiliary inputs,
// construction materials, co-products, the factors and residue routes of
// "emi2" and the area data of extractions.
#include "exchange/workbook/object_workbooks.h"
#include "object_workbook_fixture.h"
#include "exchange/workbook/data_raster.h"
#include "exchange/workbook/raster_cells.h"
#include "exchange/workbook/raster_links.h"
#include "exchange/workbook/workbook_templates.h"

#include "core/class_registry.h"
#include "core/class_tags.h"
#include "core/errors.h"
#include "core/model_test_support.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "core/workbook_exchange.h"
#include "processes/conversion.h"
#include "processes/emission_results.h"
#include "processes/extraction.h"
#include "processes/filter.h"
#include "processes/real_process.h"
#include "project/balance.h"
#include "project/project_test_support.h"
#include "project/scenario_collection.h"
#include "refdata/balance_products.h"
#include "refdata/emission_catalogue.h"
#include "refdata/products.h"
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

class ProcessLineWorkbooks : public objwbtest::TObjectWorkbookTest {
 protected:
  template <typename T = TRealProzess>
  T* Named(const std::string& name) {
    for (int i = 0; i < Processes().Count(); ++i)
      if (auto* found = dynamic_cast<T*>(Processes().Object(i)); found != nullptr && found->GetName() == name) return found;
    ADD_FAILURE() << "no process " << name << " in the bundled project";
    return nullptr;
  }

};

/// The first auxiliary-energy slot that holds nothing.
int FreeEnergySlot(const TRealProzess& process) {
  int slot = 1;
  while (process.GetAESource(slot) != nullptr) ++slot;
  return slot;
}

TEST_F(ProcessLineWorkbooks, EveryKindOfLineComesBackIntoAFreshCopyAndTheBalanceToo) {
  auto* steel = Named("Integrated steel works");
  auto* quarry = Named<TGewinnung>("Limestone quarry");
  auto* rail = Named<TProzess>("Iron ore by rail");
  auto* cement = Named<TProzess>("Cement works");
  auto* grid = Named<TProzess>("Electricity mix");
  auto* plant = Named("Lignite power plant");
  ASSERT_TRUE(steel && quarry && rail && cement && grid && plant);
  ASSERT_GE(steel->CountCredit(), 1);
  ASSERT_NE(dynamic_cast<const TMaterial*>(quarry->GetErzeugnis()), nullptr);

  // Lines the bundled project lacks: an auxiliary output, a construction
  // material hauled by rail, a residue sent on with its route, a water factor.
  const int slot = FreeEnergySlot(*steel);
  steel->SetAESource(slot, grid);
  steel->SetAEVerbrauch(slot, -0.05);
  steel->SetAETransportSystem(slot, rail);
  steel->SetAELength(slot, 12);
  steel->AddMaterial(quarry, 2.5);
  steel->SetBMTransportSystem(0, rail);
  steel->SetBMLength(0, 120);
  TResidualLink& slag = steel->GetResidualLink(35);
  steel->SetResidueTreatment(slag, cement, rail);
  steel->SetResidueLength(slag, 40);
  steel->SetEF(35, 0.02);
  steel->SetEF(41, 0.003);
  steel->SetEF(42, std::nan(""));
  // A combustion's ash goes to the cement works (its "emi2" is the real process's).
  TResidualLink& ash = plant->GetResidualLink(35);
  plant->SetResidueTreatment(ash, cement, rail);
  plant->SetResidueLength(ash, 25);
  plant->SetEF(43, 0.001);
  // The quarry yields from an area.
  quarry->SetIsAreaBased(true);
  const double capacity = quarry->GetLeistung();
  quarry->SetLeistungVon(0.8 * capacity);
  quarry->SetLeistungBis(1.2 * capacity);
  quarry->SetEta(1);
  quarry->SetFirmShare(1);
  quarry->SetFlaeche(3.5);

  const std::vector<double> balance = BalanceFigures();
  const std::string steelRecord = modeltest::StoredRecord(*steel);
  const std::string quarryRecord = modeltest::StoredRecord(*quarry);
  const std::string plantRecord = modeltest::StoredRecord(*plant);
  const TGUID steelGuid = steel->GetGUID(), quarryGuid = quarry->GetGUID(), plantGuid = plant->GetGUID();
  ASSERT_TRUE(steel->ExportToExcel(Workbook("steel"), true, false, nullptr));
  ASSERT_TRUE(quarry->ExportToExcel(Workbook("quarry"), true, false, nullptr));
  ASSERT_TRUE(plant->ExportToExcel(Workbook("plant"), true, false, nullptr));

  // The cells, checked by hand.
  {
    const TWorkbook book = TWorkbook::Open(Workbook("steel"));
    const TWorksheet& io = *book.FindSheet("in- out");
    EXPECT_EQ(RasterCellText(io, 108, 2), "Limestone quarry");
    const TPhysEinheit& mass = quarry->ErzeugnisEinheit();
    const TPhysEinheit& power = steel->LeistungEinheit();
    EXPECT_NEAR(Number(io, 108, 4), 2.5 * mass.w() / power.w(), 1e-12);
    EXPECT_EQ(RasterCellText(io, 108, 5), mass.Name() + "/" + power.Name());
    EXPECT_EQ(RasterCellText(io, 108, 6), "Iron ore by rail");
    EXPECT_EQ(Number(io, 108, 7), 120);
    EXPECT_EQ(RasterCellText(io, 131, 2), "Electricity mix");
    EXPECT_LT(Number(io, 131, 4), 0);
    const auto* coProduct = dynamic_cast<const TProdukt*>(steel->GetCreditProduct(0));
    ASSERT_NE(coProduct, nullptr);
    EXPECT_EQ(RasterCellText(io, 41, 3), coProduct->GetName());
    EXPECT_NEAR(Number(io, 41, 4),
                steel->GetCreditValue(0) * coProduct->GetEinheit().w() / steel->ErzeugnisEinheit().w(), 1e-12);
    const TWorksheet& emi2 = *book.FindSheet("emi2");
    EXPECT_EQ(RasterCellText(emi2, 19, 1), "Residues");  // the group heads its rows
    EXPECT_EQ(RasterCellText(emi2, 20, 1), GetEmissionName(35));
    EXPECT_EQ(RasterCellText(emi2, 20, 4), "Cement works");
    EXPECT_EQ(RasterCellText(emi2, 20, 5), "Iron ore by rail");
    EXPECT_EQ(Number(emi2, 20, 6), 40);
    EXPECT_NEAR(Number(emi2, 14, 2), 0.003 * UnitMass().w() / steel->ErzeugnisEinheit().w(), 1e-15);
    EXPECT_EQ(RasterCellText(emi2, 15, 2), "nb");
  }
  {
    const TWorkbook book = TWorkbook::Open(Workbook("quarry"));
    const TWorksheet& data2 = *book.FindSheet("data2");
    // Capacity times specific area in m², as hectares; a year at full load in the shown mass.
    EXPECT_NEAR(Number(data2, 4, 2), capacity * 3.5 / 10000, 1e-12 * capacity);
    EXPECT_EQ(RasterCellText(data2, 4, 3), "ha");
    EXPECT_NEAR(Number(data2, 5, 2), capacity * 8760 * 1000 * UnitMass().w(), 1e-9 * capacity * 8760 * 1000 * UnitMass().w());
    EXPECT_EQ(RasterCellText(data2, 5, 3), quarry->ErzeugnisEinheitName() + "/a");
    EXPECT_EQ(Number(data2, 6, 2), quarry->Lebensdauer());
  }

  ASSERT_NO_FATAL_FAILURE(ReloadProject());
  for (const auto& [name, guid, record] :
       {std::tuple{"steel", steelGuid, steelRecord}, std::tuple{"quarry", quarryGuid, quarryRecord},
        std::tuple{"plant", plantGuid, plantRecord}}) {
    TLirvoObject* fresh = dynamic_cast<TLirvoObject*>(Processes().GetLirvoObjectByGUID(guid));
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(modeltest::StoredRecord(*fresh), record) << name;
    Headless().ScriptAnswers({TMsgResult::Yes});
    bool isNew = true;
    ASSERT_EQ(ImportProcessWorkbook(Workbook(name), isNew), fresh) << name;
    EXPECT_EQ(modeltest::StoredRecord(*fresh), record) << name;
  }
  EXPECT_EQ(BalanceFigures(), balance);
}

TEST_F(ProcessLineWorkbooks, AnEditedRowChangesItsLineAndADeletedRowRemovesIt) {
  auto* steel = Named<TUmwandlung>("Integrated steel works");
  auto* quarry = Named("Limestone quarry");
  ASSERT_TRUE(steel && quarry);
  ASSERT_EQ(steel->CountAuxEnergies(), 2);
  ASSERT_EQ(steel->CountAuxProducts(), 1);
  ASSERT_EQ(steel->CountCredit(), 1);
  const fs::path file = Workbook("steel");
  TWorkbook book = ExportedUnprotected(*steel, file);
  TWorksheet& io = *book.FindSheet("in- out");
  // Rows 6 and 7 the energies, row 8 the product; row 41 the co-product.
  ASSERT_EQ(RasterCellText(io, 6, 2), steel->GetAESource(1)->GetName());
  const TProzess* second = steel->GetAESource(2);
  const double use = steel->GetAEVerbrauch(1);
  io.SetNumber(6, 4, 2 * Number(io, 6, 4));
  for (int column = 2; column <= 7; ++column) WriteObjectLink(io, nullptr, column, 8);
  for (int column = 2; column <= 7; ++column) WriteObjectLink(io, nullptr, column, 41);
  // A new construction material named by its supplier, and a supplier of no material.
  const std::string unit = quarry->ErzeugnisEinheit().Name() + "/" + steel->LeistungEinheit().Name();
  io.SetText(108, 2, "Limestone quarry");
  io.SetNumber(108, 4, 4);
  io.SetText(108, 5, unit);
  io.SetText(109, 2, "Natural gas pipeline");
  io.SetNumber(109, 4, 1);
  // An auxiliary row whose supplier delivers neither energy nor material.
  io.SetText(9, 2, "Bulk carrier");
  io.SetNumber(9, 4, 1);

  ASSERT_EQ(ImportAsNewer(book, file, *steel), steel);
  EXPECT_NEAR(steel->GetAEVerbrauch(1), 2 * use, 1e-12 * use);
  EXPECT_EQ(steel->GetAESource(2), second);
  EXPECT_EQ(steel->CountAuxProducts(), 0);
  EXPECT_EQ(steel->CountCredit(), 0);
  ASSERT_EQ(steel->CountMaterial(), 1);
  EXPECT_EQ(steel->GetBMSource(0), quarry);
  EXPECT_NEAR(steel->GetBMBedarf(0), 4 / quarry->ErzeugnisEinheit().w() * steel->LeistungEinheit().w(), 1e-12);
  const std::string log = ReadText(WorkbookSideFile(file, "_import_log.txt"));
  EXPECT_NE(log.find("Unknown Material Link Natural gas pipeline\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Unknown Auxliary Link Bulk carrier\r\n"), std::string::npos) << log;

  // The row deleted again in the next export's workbook removes the material.
  TWorkbook again = ExportedUnprotected(*steel, file);
  EXPECT_EQ(RasterCellText(*again.FindSheet("in- out"), 8, 2), "");  // no stale row of the old product
  for (int column = 2; column <= 7; ++column) WriteObjectLink(*again.FindSheet("in- out"), nullptr, column, 108);
  ASSERT_EQ(ImportAsNewer(again, file, *steel), steel);
  EXPECT_EQ(steel->CountMaterial(), 0);
}

// The co-product row shows the amount the balance books per unit of output:
// the CHP's 180 TJ of electricity per 198 TJ of heat (0.909091), which its
// plant data decide, and the refinery's entered 0.25 TJ of heavy fuel oil
// per TJ of diesel. Read back unchanged, the sheet changes neither.
TEST_F(ProcessLineWorkbooks, ACoProductRowShowsTheAmountTheBalanceBooks) {
  struct TCase {
    const char* Process;
    double Shown;
  };
  const TCase cases[] = {{"Natural gas CHP unit", 180.0 / 198.0}, {"Refinery", 0.25}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Process);
    auto* process = Named<TUmwandlung>(c.Process);
    ASSERT_TRUE(process);
    const double stored = process->GetCreditValue(0);
    const fs::path file = Workbook("coproduct");
    TWorkbook book = ExportedUnprotected(*process, file);
    EXPECT_NEAR(Number(*book.FindSheet("in- out"), 41, 4), c.Shown, 1e-9 * c.Shown);
    ASSERT_EQ(ImportAsNewer(book, file, *process), process);
    EXPECT_EQ(process->GetCreditValue(0), stored);
    EXPECT_NEAR(process->CoProductPerOutput(0).value_or(0), c.Shown, 1e-9 * c.Shown);
  }
}

TEST_F(ProcessLineWorkbooks, ABadCellOfEmi2ChangesNothingAndNbMakesAFactorUnknown) {
  auto* steel = Named("Integrated steel works");
  ASSERT_NE(steel, nullptr);
  steel->SetEF(40, 0.01);
  const fs::path file = Workbook("steel");
  TWorkbook book = ExportedUnprotected(*steel, file);
  book.FindSheet("data")->SetNumber(7, 2, 4321);
  book.FindSheet("emi2")->SetText(14, 2, "viel");
  const std::string before = modeltest::StoredRecord(*steel);
  EXPECT_THROW(ImportAsNewer(book, file, *steel), EQ6Error);
  EXPECT_EQ(modeltest::StoredRecord(*steel), before);

  book.FindSheet("emi2")->SetNumber(14, 2, 0);
  book.FindSheet("emi2")->SetText(13, 2, "nb");
  ASSERT_EQ(ImportAsNewer(book, file, *steel), steel);
  EXPECT_TRUE(std::isnan(steel->GetEF(40)));
  EXPECT_EQ(steel->GetEF(41), 0);
  EXPECT_DOUBLE_EQ(steel->Benutzung(), 4321);
}

TEST_F(ProcessLineWorkbooks, AnAuxiliaryEnergyForAKindWithoutThemChangesNothing) {
  auto* rail = Named("Coal by rail Rotterdam–power plant");
  ASSERT_NE(rail, nullptr);
  const fs::path file = Workbook("rail");
  TWorkbook book = ExportedUnprotected(*rail, file);
  book.FindSheet("data")->SetNumber(7, 2, 4321);
  book.FindSheet("in- out")->SetText(6, 2, "Electricity mix");
  book.FindSheet("in- out")->SetNumber(6, 4, 0.1);
  const std::string before = modeltest::StoredRecord(*rail);
  EXPECT_THROW(ImportAsNewer(book, file, *rail), EQ6Error);
  EXPECT_EQ(modeltest::StoredRecord(*rail), before);
}

TEST_F(ProcessLineWorkbooks, AnAirEmissionOfEmi2TravelsByItsProduct) {
  auto* steel = Named("Integrated steel works");
  ASSERT_NE(steel, nullptr);
  // The project gets the air emission of the first emi2 row.
  auto made = CreateObjectAs<TLirvoObject>(kTagTAirEmission);
  ASSERT_NE(made, nullptr);
  made->FinishCreation();
  made->SetGUID(*TryStringToGUID("{78AF0A8F-2489-499F-9399-89D24983DC26}"));
  made->SetDomName("Feinstaub PM2,5");
  TLirvoObject& dust = CurrentProject().Collection(TCollectionSlot::Products)->AddObject(std::move(made));
  steel->SetEFAir(&dust, 0.25);
  const fs::path file = Workbook("steel");
  TWorkbook book = ExportedUnprotected(*steel, file);
  const TWorksheet& emi2 = *book.FindSheet("emi2");
  EXPECT_NEAR(Number(emi2, 4, 2), 0.25 * UnitMass().w() / steel->ErzeugnisEinheit().w(), 1e-15);
  EXPECT_EQ(RasterCellText(emi2, 5, 2), "");  // products the project lacks leave their rows alone

  steel->SetEFAir(&dust, std::nan(""));
  ASSERT_TRUE(std::isnan(steel->GetEFAir(&dust)));
  ASSERT_EQ(ImportAsNewer(book, file, *steel), steel);
  EXPECT_DOUBLE_EQ(steel->GetEFAir(&dust), 0.25);

  book.FindSheet("emi2")->SetText(4, 2, "nb");
  ASSERT_EQ(ImportAsNewer(book, file, *steel), steel);
  EXPECT_TRUE(std::isnan(steel->GetEFAir(&dust)));
}

TEST_F(ProcessLineWorkbooks, AnExtractionComesBackPlantBasedWhenTheYieldIsEmptied) {
  auto* quarry = Named<TGewinnung>("Limestone quarry");
  ASSERT_NE(quarry, nullptr);
  quarry->SetIsAreaBased(true);
  const fs::path file = Workbook("quarry");
  TWorkbook book = ExportedUnprotected(*quarry, file);
  // Twice the area and twice the yield: the capacity doubles, the area per unit stays.
  TWorksheet& data2 = *book.FindSheet("data2");
  const double capacity = quarry->GetLeistung(), area = quarry->Flaeche();
  data2.SetNumber(4, 2, 2 * Number(data2, 4, 2));
  data2.SetNumber(5, 2, 2 * Number(data2, 5, 2));
  data2.SetNumber(6, 2, 33);
  ASSERT_EQ(ImportAsNewer(book, file, *quarry), quarry);
  EXPECT_TRUE(quarry->IsAreaBased());
  EXPECT_NEAR(quarry->GetLeistung(), 2 * capacity, 1e-12 * capacity);
  EXPECT_NEAR(quarry->Flaeche(), area, 1e-12 * std::max(1.0, area));
  EXPECT_NEAR(quarry->LeistungVon(), 1.6 * capacity, 1e-12 * capacity);
  EXPECT_DOUBLE_EQ(quarry->Lebensdauer(), 33);
  EXPECT_DOUBLE_EQ(quarry->Eta(), 1);

  data2.SetCell(5, 2, {});
  book.FindSheet("data")->SetNumber(7, 2, 6000);
  ASSERT_EQ(ImportAsNewer(book, file, *quarry), quarry);
  EXPECT_FALSE(quarry->IsAreaBased());
  EXPECT_DOUBLE_EQ(quarry->Benutzung(), 6000);
  // Written again over the same file, the plant-based quarry leaves no yield behind.
  TWorkbook again = ExportedUnprotected(*quarry, file);
  EXPECT_EQ(RasterCellText(*again.FindSheet("data2"), 5, 2), "");
  ASSERT_EQ(ImportAsNewer(again, file, *quarry), quarry);
  EXPECT_FALSE(quarry->IsAreaBased());
}

/// A fuel of upper heating value 0: no amount of it has a value per MJ Ho.
// A treatment's capacity range read from its workbook is the range it is
// worked from: "SCR denitrification" (300 to 3 000 MW) comes back with the
// 1 000 to 2 000 MW its sheet is given, and its sheet written again shows them.
TEST_F(ProcessLineWorkbooks, ATreatmentsCapacityRangeComesBackAsTheRangeItIsWorkedFrom) {
  auto* scr = Named<TFilter>("SCR denitrification");
  ASSERT_NE(scr, nullptr);
  const fs::path file = Workbook("scr");
  TWorkbook book = ExportedUnprotected(*scr, file);
  TWorksheet& data = *book.FindSheet("data");
  ASSERT_EQ(Number(data, 5, 2), 300);
  ASSERT_EQ(Number(data, 6, 2), 3000);
  data.SetNumber(5, 2, 1000);
  data.SetNumber(6, 2, 2000);
  ASSERT_EQ(ImportAsNewer(book, file, *scr), scr);
  EXPECT_EQ(scr->CapacityFrom(), 1000);
  EXPECT_EQ(scr->CapacityTo(), 2000);
  TWorkbook again = ExportedUnprotected(*scr, file);
  EXPECT_EQ(Number(*again.FindSheet("data"), 5, 2), 1000);
  EXPECT_EQ(Number(*again.FindSheet("data"), 6, 2), 2000);
}

class TFuelWithoutUpperValue : public TFBrennstoff {
 public:
  double GetHu() const override { return 40; }
  double GetHo() const override { return 0; }
};

TEST_F(ProcessLineWorkbooks, AYieldOfAFuelWithoutUpperHeatingValueIsNotAvailableAndKeptOnImport) {
  auto* quarry = Named<TGewinnung>("Limestone quarry");
  ASSERT_NE(quarry, nullptr);
  auto made = std::make_unique<TFuelWithoutUpperValue>();
  made->FinishCreation();
  made->SetDomName("Brennstoff ohne Brennwert");
  auto& fuel = dynamic_cast<TFBrennstoff&>(Collection(TCollectionSlot::Products).AddObject(std::move(made)));
  quarry->SetErzeugnis(&fuel);
  quarry->SetIsAreaBased(true);
  const bool lower = Q6().Settings().CalcLHV();
  Q6().Settings().SetCalcLHV(false);
  const fs::path file = Workbook("quarry");
  TWorkbook book = ExportedUnprotected(*quarry, file);
  TWorksheet& data2 = *book.FindSheet("data2");
  EXPECT_EQ(RasterCellText(data2, 5, 2), Tr("nb"));
  // Read back, the plant keeps its yield; a number there has no basis to be read on.
  const double capacity = quarry->GetLeistung();
  data2.SetNumber(6, 2, 33);
  ASSERT_EQ(ImportAsNewer(book, file, *quarry), quarry);
  EXPECT_NEAR(quarry->GetLeistung(), capacity, 1e-12 * capacity);
  EXPECT_DOUBLE_EQ(quarry->Lebensdauer(), 33);
  data2.SetNumber(5, 2, 1000);
  data2.SetNumber(6, 2, 34);
  EXPECT_THROW(ImportAsNewer(book, file, *quarry), EQ6Error);
  EXPECT_DOUBLE_EQ(quarry->Lebensdauer(), 33);  // a refused workbook changes nothing
  EXPECT_NEAR(quarry->GetLeistung(), capacity, 1e-12 * capacity);
  Q6().Settings().SetCalcLHV(lower);
}

TEST_F(ProcessLineWorkbooks, LinesThatDoNotFitTheirRowsAreNotWritten) {
  auto* steel = Named("Integrated steel works");
  auto* quarry = Named<TProzess>("Limestone quarry");
  ASSERT_TRUE(steel && quarry);
  for (int i = 0; i < 21; ++i) steel->AddMaterial(quarry, 1 + i);
  TWorkbook book = BuildTemplate(*FindTemplateKind("process_%s"), "EN", "");
  EXPECT_THROW(WriteProcessSheets(*steel, book, Workbook("steel")), EQ6Error);
  steel->DeleteMaterial(20);
  EXPECT_NO_THROW(WriteProcessSheets(*steel, book, Workbook("steel")));
  EXPECT_EQ(RasterCellText(*book.FindSheet("in- out"), 127, 2), "Limestone quarry");
}

}  // namespace
}  // namespace lirvo
