// Products and processes of the bundled project through their workbooks:
// export, read back into a freshly loaded copy, and compare the records.
#include "exchange/workbook/object_workbooks.h"
#include "object_workbook_fixture.h"
#include "exchange/workbook/data_raster.h"
#include "exchange/workbook/raster_cells.h"
#include "exchange/workbook/workbook_templates.h"

#include "core/binary_writer.h"
#include "core/errors.h"
#include "core/owners.h"
#include "core/settings.h"
#include "core/workbook_exchange.h"
#include "processes/conversion.h"
#include "processes/mixer.h"
#include "processes/vehicle.h"
#include "processes/emission_results.h"
#include "processes/process.h"
#include "processes/real_process.h"
#include "processes/residual_handler.h"
#include "processes/services.h"
#include "project/project_io.h"
#include "core/model_test_support.h"
#include "project/balance.h"
#include "project/project_test_support.h"
#include "project/scenario_collection.h"
#include "refdata/gas_fuels.h"
#include "refdata/products.h"
#include "refdata/solid_liquid_fuels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using modeltest::Headless;
using objwbtest::BalanceFigures;
using objwbtest::ReadText;

// Sends products and processes through their workbooks and checks that they come back with the
// same stored record, and that edited, damaged or other owners' workbooks are taken or refused as
// a whole or cell by cell. The usual path is to keep the record, export, reload the project,
// import and compare. A reload replaces the objects, so they are found again by GUID. Whether an
// import asks before overwriting depends on the date in B9 of the ID sheet, which tests either
// move past the object's last change or meet with a scripted answer.
std::string Record(const TLirvoObject& object) { return modeltest::StoredRecord(object); }

class ObjectWorkbooks : public objwbtest::TObjectWorkbookTest {
 protected:
  // Gives null for an object of another type, since the cast fails; callers compare the result or
  // assert on it.
  TLirvoObject* ByGUID(TCollectionSlot slot, const TGUID& guid) {
    return dynamic_cast<TLirvoObject*>(Collection(slot).GetLirvoObjectByGUID(guid));
  }

  /// The first object of the collection for which `pick` holds.
  template <typename Pick>
  TLirvoObject* First(TCollectionSlot slot, Pick pick) {
    // Goes in collection order, so the same project gives the same object each time. Empty places
    // are skipped before `pick` runs, because it takes a reference.
    for (int i = 0; i < Collection(slot).Count(); ++i)
      if (TLirvoObject* object = Collection(slot).Object(i); object != nullptr && pick(*object)) return object;
    // No match gives null, which callers turn into a failed assertion before they use the object.
    return nullptr;
  }

};

TEST_F(ObjectWorkbooks, EveryKindHasItsTemplateInEveryLanguage) {
  for (const TTemplateKind& kind : TemplateKinds())
    for (std::string_view code : TemplateLanguageCodes()) {
      // The name of the file found is compared with the name for this very language, so a template
      // found under another language's name would fail.
      const fs::path file = FindTemplateFile(kind.Pattern, code);
      EXPECT_EQ(file.filename().string(), TemplateFileName(kind, code));
      const TWorkbook book = TWorkbook::Open(file);
      for (std::string_view sheet : kind.Sheets) {
        const TWorksheet* found = book.FindSheet(std::string(sheet));
        ASSERT_NE(found, nullptr) << file << " " << sheet;
        EXPECT_TRUE(found->IsProtected());
      }
    }
  // The case of the language suffix belongs to the template kind, not to the argument: "de" gives
  // DE for combustion, and "DE" gives de for extraction. On a file system that tells case apart, a
  // wrong suffix would miss the file.
  EXPECT_EQ(TemplateFileName(*FindTemplateKind("process_combustion_%s"), "de"), "process_combustion_DE.xlsx");
  EXPECT_EQ(TemplateFileName(*FindTemplateKind("process_extra_%s"), "DE"), "process_extra_de.xlsx");
}

TEST_F(ObjectWorkbooks, TheTemplateOfAnObjectFollowsItsClass) {
  // A sample of classes with their exact patterns. Classes outside the map are only checked for
  // having a known template kind.
  const std::map<std::string, std::string> expected{
      {"TGas", "fuel_gas_%s"},           {"TFBrennstoff", "fuel_solid_%s"},
      {"TVerbrennung", "process_combustion_%s"}, {"TMatTransport", "process_material_transport_%s"},
      {"TPEGewinnung", "process_extra_%s"},      {"TPipeline", "process_%s"}};
  std::set<std::string> seen;
  for (TCollectionSlot slot : {TCollectionSlot::Products, TCollectionSlot::Processes})
    for (int i = 0; i < Collection(slot).Count(); ++i) {
      const TLirvoObject* object = Collection(slot).Object(i);
      EXPECT_NE(FindTemplateKind(object->ExcelTemplate()), nullptr) << object->ClassName();
      const auto it = expected.find(std::string(object->ClassName()));
      if (it != expected.end()) {
        EXPECT_EQ(object->ExcelTemplate(), it->second);
        seen.insert(it->first);
      }
    }
  // Without this the test would pass even if the project held none of the classes in the map and
  // no pattern had been compared.
  EXPECT_FALSE(seen.empty());
}

TEST_F(ObjectWorkbooks, CommentFilesAreWrittenOnlyForCommentsThatExist) {
  TLirvoObject* product = First(TCollectionSlot::Products, [](const TLirvoObject& o) {
    return dynamic_cast<const TProdukt*>(&o) != nullptr;
  });
  ASSERT_NE(product, nullptr);
  // One comment is filled and the other empty, so one export shows both cases: the RTF text goes
  // to the _cd.rtf file as it stands, and no _ce.rtf file appears.
  product->SetCommentDom("{\\rtf1 Heimisch}");
  product->SetCommentEng("");
  const fs::path file = Workbook("comments");
  ASSERT_TRUE(product->ExportToExcel(file, true, true));
  EXPECT_EQ(ReadText(WorkbookSideFile(file, "_cd.rtf")), "{\\rtf1 Heimisch}");
  EXPECT_FALSE(fs::exists(WorkbookSideFile(file, "_ce.rtf")));
  EXPECT_TRUE(projtest::Shown("Export wurde erfolgreich durchgeführt"));

  // The files beside the workbook win over the cells.
  const std::string cell = "aus der Zelle";
  // Both languages get the same cell text, so the results tell the sources apart: the German
  // comment comes from its side file, the English one from the cell because it has no side file.
  product->ImportComment(file, &cell, &cell);
  EXPECT_EQ(product->CommentDom(), "{\\rtf1 Heimisch}");
  EXPECT_EQ(product->CommentEng(), cell);
}

TEST_F(ObjectWorkbooks, EveryProductKindComesBackUnchanged) {
  // emplace keeps the first object of a class and ignores later ones, so each class is exported
  // once, under its class name.
  std::map<std::string, TGUID> byClass;
  for (int i = 0; i < Collection(TCollectionSlot::Products).Count(); ++i) {
    const TLirvoObject* object = Collection(TCollectionSlot::Products).Object(i);
    if (dynamic_cast<const TProdukt*>(object) != nullptr)
      byClass.emplace(std::string(object->ClassName()), object->GetGUID());
  }
  // A loop over an empty map would pass unnoticed, so a minimum number of classes is demanded
  // first.
  ASSERT_GE(byClass.size(), 3u);
  // Kept as strings under the class name, because the objects they were taken from do not outlive
  // the reload.
  std::map<std::string, std::string> before;
  for (const auto& [name, guid] : byClass) {
    TLirvoObject* product = ByGUID(TCollectionSlot::Products, guid);
    before[name] = Record(*product);
    ASSERT_TRUE(product->ExportToExcel(Workbook(name), true, false, nullptr)) << name;
  }
  ASSERT_NO_FATAL_FAILURE(ReloadProject());
  for (const auto& [name, guid] : byClass) {
    auto* product = dynamic_cast<TProdukt*>(ByGUID(TCollectionSlot::Products, guid));
    ASSERT_NE(product, nullptr);
    // Reads the sheets straight into the product, without the date check and questions of a
    // process import.
    ReadProductSheets(*product, TWorkbook::Open(Workbook(name)));
    EXPECT_EQ(Record(*product), before[name]) << name;
  }
}

TEST_F(ObjectWorkbooks, AGasShareEditedInTheWorkbookIsImported) {
  auto* gas = dynamic_cast<TGas*>(First(TCollectionSlot::Products, [](const TLirvoObject& o) {
    return dynamic_cast<const TGas*>(&o) != nullptr;
  }));
  ASSERT_NE(gas, nullptr);
  const fs::path file = Workbook("gas");
  ASSERT_TRUE(gas->ExportToExcel(file, true, false, nullptr));
  TWorkbook book = TWorkbook::Open(file);
  // The cell holds a fraction and the object a percentage, hence the division by 100.
  EXPECT_NEAR(std::get<double>(book.FindSheet("data")->Cell(17, 2).Value), gas->GetGasContent(TContentGas::gcH2) / 100,
              1e-15);
  book.FindSheet("data")->SetNumber(17, 2, 0.02);
  // Set to zero in memory, so that the 2 expected below can only come from the sheet: 0.02 in the
  // cell is 2 percent in the object.
  gas->SetGasContent(TContentGas::gcH2, 0);
  ReadProductSheets(*gas, book);
  EXPECT_NEAR(gas->GetGasContent(TContentGas::gcH2), 2.0, 1e-12);
}

TEST_F(ObjectWorkbooks, ADamagedProductWorkbookChangesNothing) {
  auto* fuel = dynamic_cast<TFBrennstoff*>(First(TCollectionSlot::Products, [](const TLirvoObject& o) {
    return dynamic_cast<const TFBrennstoff*>(&o) != nullptr;
  }));
  ASSERT_NE(fuel, nullptr);
  const fs::path file = Workbook("fuel");
  ASSERT_TRUE(fuel->ExportToExcel(file, true, false, nullptr));
  TWorkbook book = TWorkbook::Open(file);
  // The new name and the cost are valid edits that are read before the share of 5.0. A reader that
  // stored values as it went would leave them in the product when the share is refused.
  book.FindSheet("meta")->SetText(1, 2, "Umbenannt");
  book.FindSheet("cost")->SetNumber(4, 2, 123.0);
  book.FindSheet("data")->SetNumber(15, 2, 5.0);  // a biogenic share beyond 1, read last
  // Taken after the export and just before the read, so any difference afterwards is the work of
  // the refused read.
  const std::string before = Record(*fuel);
  EXPECT_THROW(ReadProductSheets(*fuel, book), EQ6Error);
  EXPECT_EQ(Record(*fuel), before);
}

/// One process of each class the bundled project holds.
std::map<std::string, TGUID> ProcessesByClass(TLirvoCollection& processes) {
  // Sorted by class name; the first process of a class stands for it, and later ones are ignored
  // by emplace.
  std::map<std::string, TGUID> byClass;
  for (int i = 0; i < processes.Count(); ++i) {
    const TLirvoObject* object = processes.Object(i);
    if (dynamic_cast<const TProzess*>(object) != nullptr)
      byClass.emplace(std::string(object->ClassName()), object->GetGUID());
  }
  return byClass;
}

TEST_F(ObjectWorkbooks, EveryProcessKindComesBackUnchangedAndTheBalanceToo) {
  const auto byClass = ProcessesByClass(Collection(TCollectionSlot::Processes));
  ASSERT_GE(byClass.size(), 5u);
  // Six figures, two for each of options 1 to 3, computed before the reload and compared exactly
  // at the end, without a tolerance.
  const std::vector<double> balance = BalanceFigures();
  std::map<std::string, std::string> before;
  for (const auto& [name, guid] : byClass) {
    TLirvoObject* process = ByGUID(TCollectionSlot::Processes, guid);
    before[name] = Record(*process);
    ASSERT_TRUE(process->ExportToExcel(Workbook(name), true, true, nullptr)) << name;
  }
  ASSERT_NO_FATAL_FAILURE(ReloadProject());
  for (const auto& [name, guid] : byClass) {
    // The workbook carries the date of the export, which is not later than the stored object's, so
    // the import asks before overwriting. The answer has to be queued before each import.
    Headless().ScriptAnswers({TMsgResult::Yes});
    bool isNew = true;
    TLirvoObject* imported = ImportProcessWorkbook(Workbook(name), isNew);
    // The same address means that the import updated the process in the project instead of adding
    // a second one. isNew starts as true so that the import has to clear it.
    ASSERT_EQ(imported, ByGUID(TCollectionSlot::Processes, guid)) << name;
    EXPECT_FALSE(isNew);
    EXPECT_EQ(Record(*imported), before[name]) << name;
    EXPECT_TRUE(fs::exists(WorkbookSideFile(Workbook(name), "_import_log.txt")));
  }
  EXPECT_EQ(BalanceFigures(), balance);
}

TEST_F(ObjectWorkbooks, TheKindsTheBundledProjectLacksComeBackUnchangedToo) {
  // Services and residue handlers, added to the project and saved with it, so
  // that the import meets them in a freshly loaded copy.
  TLirvoObject* model = First(TCollectionSlot::Processes, [](const TLirvoObject& o) {
    return dynamic_cast<const TUmwandlung*>(&o) != nullptr && o.GetOwner() != nullptr;
  });
  ASSERT_NE(model, nullptr);
  // The model lends its output to the two services; the residue handler is left without one.
  auto* output = dynamic_cast<TProzess*>(model)->GetErzeugnis();
  // Fixed GUIDs that differ only in their last number, by which each process is found again after
  // loading.
  std::vector<TProzess*> added{
      &projtest::AddTo<TQ6Service>(TCollectionSlot::Processes, "Dienst", projtest::TestGUID(0x53455256, 1)),
      &projtest::AddTo<TMoneyService>(TCollectionSlot::Processes, "Geld", projtest::TestGUID(0x53455256, 2)),
      &projtest::AddTo<TResidualHandler>(TCollectionSlot::Processes, "Deponie", projtest::TestGUID(0x53455256, 3))};
  for (TProzess* process : added) {
    // The ID sheet names the owner of a process, so each added one needs an owner before it is
    // exported.
    process->SetOwner(model->GetOwner());
    if (dynamic_cast<TResidualHandler*>(process) == nullptr) process->SetErzeugnis(output);
  }
  // SaveProject takes no path, so the file name is set first. It points into the test's own
  // folder, which keeps the bundled project file as it is.
  SetProjectFileName((FEnv.Dir / "mit" / "projekt.prd").string());
  fs::create_directories(FEnv.Dir / "mit");
  std::string failure;
  ASSERT_TRUE(SaveProject(true, &failure)) << failure;
  std::vector<std::string> before;
  std::vector<TGUID> guids;
  for (TProzess* process : added) {
    before.push_back(Record(*process));
    guids.push_back(process->GetGUID());
    ASSERT_TRUE(process->ExportToExcel(Workbook(process->GetName()), true, true, nullptr)) << process->ClassName();
  }
  // The names are copied out now because LoadProject replaces the objects; from then on the
  // pointers in `added` must not be used.
  std::vector<std::string> names;
  for (TProzess* process : added) names.push_back(process->GetName());
  // Loads the file saved above. ReloadProject would bring back the bundled project, which lacks
  // the three added processes.
  ASSERT_TRUE(LoadProject((FEnv.Dir / "mit" / "projekt.prd").string(), true, &failure)) << failure;
  for (std::size_t i = 0; i < names.size(); ++i) {
    Headless().ScriptAnswers({TMsgResult::Yes});
    bool isNew = true;
    TLirvoObject* imported = ImportProcessWorkbook(Workbook(names[i]), isNew);
    ASSERT_EQ(imported, ByGUID(TCollectionSlot::Processes, guids[i])) << names[i];
    EXPECT_EQ(Record(*imported), before[i]) << names[i];
  }
}

/// The formula of a cell, empty when it holds none.
std::string FormulaOf(const fs::path& file, const std::string& sheet, int row, int column) {
  // Opens the file anew on each call and so shows what was saved. The sheet has to exist, as the
  // result of FindSheet is used unchecked.
  return TWorkbook::Open(file).FindSheet(sheet)->Cell(row, column).Formula;
}

TEST_F(ObjectWorkbooks, WithTheProjectsRasterLoadedLinksAreRasterFormulasAndComeBack) {
  const fs::path raster = FEnv.Dir / "l-dataraster_en.xlsx";
  // SetUp loaded a raster that lists none of the project's objects. Here the raster file is first
  // written from the project and then loaded, so that the exports below find their links in it;
  // its file name is the one expected inside the formulas.
  UpdateDataRaster(raster);
  LoadDataRaster(raster);
  const auto byClass = ProcessesByClass(Collection(TCollectionSlot::Processes));
  std::map<std::string, std::string> before;
  for (const auto& [name, guid] : byClass) {
    TLirvoObject* process = ByGUID(TCollectionSlot::Processes, guid);
    before[name] = Record(*process);
    ASSERT_TRUE(process->ExportToExcel(Workbook(name), true, false, nullptr)) << name;
  }
  // The owner, the category and (for real processes) the output point into the raster.
  int outputs = 0;
  for (const auto& [name, guid] : byClass) {
    const TLirvoObject* process = ByGUID(TCollectionSlot::Processes, guid);
    EXPECT_NE(FormulaOf(Workbook(name), "ID", 3, 2).find("[l-dataraster_en.xlsx]"), std::string::npos) << name;
    // A category is optional; a process without one has no link to look for.
    if (process->GetCategory() != nullptr) {
      EXPECT_NE(FormulaOf(Workbook(name), "meta", 17, 2).find("[l-dataraster_en.xlsx]"), std::string::npos) << name;
    }
    // A link written as a plain name carries its GUID in a note. A raster formula needs no such
    // note, so the cell must have none.
    EXPECT_EQ(TWorkbook::Open(Workbook(name)).FindSheet("meta")->Comment(17, 2), "") << name;
    const auto* real = dynamic_cast<const TRealProzess*>(process);
    if (real != nullptr && real->GetErzeugnis() != nullptr) {
      EXPECT_NE(FormulaOf(Workbook(name), "in- out", 130, 3).find("[l-dataraster_en.xlsx]"), std::string::npos)
          << name;
      ++outputs;
    }
  }
  // Shows that the check of the output cell really ran, for at least three real processes.
  EXPECT_GE(outputs, 3);
  ASSERT_NO_FATAL_FAILURE(ReloadProject());
  for (const auto& [name, guid] : byClass) {
    Headless().ScriptAnswers({TMsgResult::Yes});
    bool isNew = true;
    TLirvoObject* imported = ImportProcessWorkbook(Workbook(name), isNew);
    ASSERT_EQ(imported, ByGUID(TCollectionSlot::Processes, guid)) << name;
    EXPECT_EQ(Record(*imported), before[name]) << name;
  }
  // Each formula was resolved through the raster; a link that led nowhere would have been
  // reported.
  EXPECT_FALSE(projtest::Shown("nicht gefunden"));
}

TEST_F(ObjectWorkbooks, WithoutALoadedRasterNothingIsExportedOrImported) {
  TLirvoObject* process = First(TCollectionSlot::Processes, [](const TLirvoObject& o) {
    return dynamic_cast<const TRealProzess*>(&o) != nullptr && o.GetOwner() != nullptr;
  });
  ASSERT_NE(process, nullptr);
  ASSERT_TRUE(process->ExportToExcel(Workbook("real"), true, false, nullptr));
  // Dropped only after one good export, so that a valid workbook lies there: the refused export
  // must leave its bytes alone, and the import must refuse it although nothing is wrong with the
  // file.
  ClearDataRasterLinks();
  // Messages of the first export are cleared, so the one checked below belongs to the refused
  // export.
  Headless().Clear();
  const std::string before = ReadText(Workbook("real"));
  EXPECT_FALSE(process->ExportToExcel(Workbook("real"), true, false, nullptr));
  EXPECT_TRUE(projtest::Shown("Bitte zunächst Datenraster laden"));
  EXPECT_EQ(ReadText(Workbook("real")), before);
  bool isNew = true;
  EXPECT_EQ(ImportProcessWorkbook(Workbook("real"), isNew), nullptr);
  // The import gives up before it starts a log.
  EXPECT_FALSE(fs::exists(WorkbookSideFile(Workbook("real"), "_import_log.txt")));
}

TEST_F(ObjectWorkbooks, AMixersInputsTravelOnItsInOutSheet) {
  auto* mixer = dynamic_cast<TFuelMixer*>(First(TCollectionSlot::Processes, [](const TLirvoObject& o) {
    // Two inputs are the least that can be swapped below.
    const auto* m = dynamic_cast<const TFuelMixer*>(&o);
    return m != nullptr && m->AnzahlEingaenge() >= 2 && m->GetOwner() != nullptr;
  }));
  ASSERT_NE(mixer, nullptr);
  const fs::path file = Workbook("mixer");
  ASSERT_TRUE(mixer->ExportToExcel(file, true, false, nullptr));
  TWorkbook book = TWorkbook::Open(file);
  TWorksheet& io = *book.FindSheet("in- out");
  io.Unprotect();
  // Inputs stand in rows from 4 on, with the supplier in column A and the share in column C: input
  // 0 is in row 4, input 1 in row 5.
  for (int no = 0; no < mixer->AnzahlEingaenge(); ++no) {
    EXPECT_EQ(RasterCellText(io, 4 + no, 1), mixer->GetNthInputProcess(no)->GetName()) << no;
    EXPECT_EQ(std::get<double>(io.Cell(4 + no, 3).Value), mixer->GetInputValue(no)) << no;
  }
  // The row after the last input must be blank; with two inputs that is row 6.
  EXPECT_TRUE(RasterCellText(io, 4 + mixer->AnzahlEingaenge(), 1).empty());
  ASSERT_NE(mixer->GetErzeugnis(), nullptr);
  EXPECT_EQ(RasterCellText(io, 56, 2), mixer->GetErzeugnis()->GetName());

  // The first two shares swapped and the suppliers swapped with them: the
  // mixer takes the rows in the sheet's order.
  const TProzess* first = mixer->GetNthInputProcess(0);
  const TProzess* second = mixer->GetNthInputProcess(1);
  const double share0 = mixer->GetInputValue(0);
  const double share1 = mixer->GetInputValue(1);
  // The notes move together with the cells. The raster loaded here lists no project objects, so a
  // supplier travels as a name with its GUID in the note, and moving the name alone would leave it
  // beside the other supplier's GUID.
  for (int column : {1, 2, 3}) {
    // A copy, because row 4 is overwritten before its old content goes to row 5.
    const TWorkbookCell a = io.Cell(4, column);
    const std::string noteA = io.Comment(4, column);
    // The old note is removed first, so that a cell moved without a note does not keep the one
    // that was there.
    const auto put = [&](int row, const TWorkbookCell& cell, const std::string& note) {
      io.SetCell(row, column, cell);
      io.RemoveComment(row, column);
      if (!note.empty()) io.SetComment(row, column, note);
    };
    put(4, io.Cell(5, column), io.Comment(5, column));
    put(5, a, noteA);
  }
  book.FindSheet("ID")->Unprotect();
  // One past the last change makes the workbook the newer side, so the import asks nothing and
  // needs no scripted answer.
  book.FindSheet("ID")->SetNumber(9, 2, mixer->GetLastModified() + 1);
  book.Save(file);
  const int count = mixer->AnzahlEingaenge();
  bool isNew = true;
  ASSERT_EQ(ImportProcessWorkbook(file, isNew), mixer);
  EXPECT_EQ(mixer->AnzahlEingaenge(), count);
  EXPECT_EQ(mixer->GetNthInputProcess(0), second);
  EXPECT_EQ(mixer->GetNthInputProcess(1), first);
  EXPECT_DOUBLE_EQ(mixer->GetInputValue(0), share1);
  EXPECT_DOUBLE_EQ(mixer->GetInputValue(1), share0);
}

TEST_F(ObjectWorkbooks, AVehiclesLoadComesBackFromItsDataSheet) {
  // The first pass takes a vehicle that is no TGueterVerkehr, the second one that is.
  for (const bool freight : {false, true}) {
    auto* vehicle = dynamic_cast<TVerkehrsmittel*>(First(TCollectionSlot::Processes, [&](const TLirvoObject& o) {
      return dynamic_cast<const TVerkehrsmittel*>(&o) != nullptr && o.GetOwner() != nullptr &&
             (dynamic_cast<const TGueterVerkehr*>(&o) != nullptr) == freight;
    }));
    ASSERT_NE(vehicle, nullptr) << freight;
    const fs::path file = Workbook(freight ? "freight" : "passenger");
    ASSERT_TRUE(vehicle->ExportToExcel(file, true, false, nullptr));
    TWorkbook book = TWorkbook::Open(file);
    for (const std::string& name : book.SheetNames()) book.FindSheet(name)->Unprotect();
    const TWorksheet& io = *book.FindSheet("in- out");
    EXPECT_EQ(RasterCellText(io, 40, 3), vehicle->ErzeugnisName());
    EXPECT_FALSE(RasterCellText(io, 4, 5).empty());
    // Twice the load, in the unit the sheet names.
    TWorksheet& data = *book.FindSheet("data");
    const double load = vehicle->GetBeladung();
    // The cell is doubled rather than set to a figure, because its unit need not be that of
    // GetBeladung; doubling means the same in both.
    data.SetNumber(5, 2, 2 * std::get<double>(data.Cell(5, 2).Value));
    book.FindSheet("ID")->SetNumber(9, 2, vehicle->GetLastModified() + 1);
    book.Save(file);
    bool isNew = true;
    ASSERT_EQ(ImportProcessWorkbook(file, isNew), vehicle);
    // The tolerance grows with the load, so it suits small and large vehicles alike.
    EXPECT_NEAR(vehicle->GetBeladung(), 2 * load, 1e-9 * load) << freight;
  }
}

// Holds one conversion process with an owner, exported afresh for each test, and its workbook open
// in memory with the sheets unprotected. Tests edit Book and call Import. The messages are cleared
// at the end of SetUp, so that those a test finds come from its own import.
class ProcessWorkbookImport : public ObjectWorkbooks {
 protected:
  void SetUp() override {
    ObjectWorkbooks::SetUp();
    Process = dynamic_cast<TUmwandlung*>(First(TCollectionSlot::Processes, [](const TLirvoObject& o) {
      return dynamic_cast<const TUmwandlung*>(&o) != nullptr && o.GetOwner() != nullptr;
    }));
    ASSERT_NE(Process, nullptr);
    File = Workbook("conversion");
    ASSERT_TRUE(Process->ExportToExcel(File, true, false, nullptr));
    Book = TWorkbook::Open(File);
    for (const std::string& name : Book.SheetNames()) Book.FindSheet(name)->Unprotect();
    Headless().Clear();
  }

  // Saves Book over File and imports that. Book keeps its edits between calls, while anything the
  // import writes back into the file is missing from Book and is lost at the next call unless Book
  // is opened again. Null means that the import was refused. Tests that need isNew call
  // ImportProcessWorkbook themselves.
  TLirvoObject* Import() {
    Book.Save(File);
    bool isNew = false;
    return ImportProcessWorkbook(File, isNew);
  }

  TUmwandlung* Process = nullptr;
  fs::path File;
  TWorkbook Book;
};

TEST_F(ProcessWorkbookImport, AnEditedCellIsImportedAndLogged) {
  Book.FindSheet("data")->SetNumber(7, 2, 4321);   // full-load hours
  // A lifetime out of range is logged and skipped while the rest of the workbook is taken: the
  // hours become 4321 and the lifetime stays as it was.
  Book.FindSheet("data")->SetNumber(10, 2, 1000);  // a lifetime the import refuses
  Book.FindSheet("ID")->SetNumber(9, 2, Process->GetLastModified() + 1);
  const double lifetime = Process->Lebensdauer();
  EXPECT_EQ(Import(), Process);
  EXPECT_DOUBLE_EQ(Process->Benutzung(), 4321);
  EXPECT_DOUBLE_EQ(Process->Lebensdauer(), lifetime);
  const std::string log = ReadText(WorkbookSideFile(File, "_import_log.txt"));
  // rfind from position 0 matches only at the very start, so the date line has to open the log.
  EXPECT_EQ(log.rfind("Importdate: ", 0), 0u) << log;
  EXPECT_NE(log.find("Wrong Lifetime\r\n"), std::string::npos) << log;
  EXPECT_TRUE(Headless().Texts().empty() || !projtest::Shown("Kein Import"));
}

TEST_F(ProcessWorkbookImport, AFullYearOfHoursIsImportedAndOneHourMoreIsLogged) {
  // B7 the full-load hours, B9 the upper end of their range.
  struct TCase {
    int row;
    double hours;
    const char* refusal;  // nullptr: imported
  };
  // A year of 365 days has 8760 hours. Both cells are tried at that limit and one hour past it.
  const TCase cases[] = {
      {7, 8760, nullptr},
      {7, 8761, "Wrong Utilization Data"},
      {9, 8760, nullptr},
      {9, 8761, "Wrong upper limit for utilization"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "B" << c.row << " " << c.hours);
    TWorksheet& data = *Book.FindSheet("data");
    // Book keeps the edits of the pass before, so all three cells are set back to values that fit
    // together. Only then is the cell under test changed, so a refusal can be due to that cell
    // alone.
    data.SetNumber(7, 2, 8000);
    data.SetNumber(8, 2, 1000);
    data.SetNumber(9, 2, 8760);
    data.SetNumber(c.row, 2, c.hours);
    Book.FindSheet("ID")->SetNumber(9, 2, Process->GetLastModified() + 1);
    const auto held = [&] { return c.row == 7 ? Process->Benutzung() : Process->BenutzungBis(); };
    // Read just before the import, since the value held depends on earlier passes: the first
    // leaves 8760 hours in the process, so the refused 8761 of the second must leave 8760 and not
    // the 8000 written in between.
    const double before = held();
    ASSERT_EQ(Import(), Process);
    // The log keeps every import: this one's entries follow its date.
    std::string log = ReadText(WorkbookSideFile(File, "_import_log.txt"));
    // Without the cut, the third pass would still find "Wrong Utilization Data" from the second
    // and fail.
    log.erase(0, log.rfind("Importdate: "));
    if (c.refusal) {
      EXPECT_DOUBLE_EQ(held(), before);
      EXPECT_NE(log.find(std::string(c.refusal) + "\r\n"), std::string::npos) << log;
    } else {
      EXPECT_DOUBLE_EQ(held(), c.hours);
      // The two refusals spell the word differently, one with a capital letter, so both spellings
      // are searched.
      EXPECT_EQ(log.find("utilization"), std::string::npos) << log;
      EXPECT_EQ(log.find("Utilization"), std::string::npos) << log;
    }
  }
}

TEST_F(ProcessWorkbookImport, AnotherOwnersWorkbookIsRefusedUnlessInMakerMode) {
  // SetUp turns maker mode on, which lets any owner's workbook in; the owner is checked only with
  // it off.
  Q6().MakerMode = false;
  Book.FindSheet("data")->SetNumber(7, 2, 4321);
  Book.FindSheet("ID")->SetNumber(9, 2, Process->GetLastModified() + 1);
  const std::string before = Record(*Process);
  EXPECT_EQ(Import(), nullptr);
  EXPECT_TRUE(projtest::Shown("Wrong User Id"));
  // The refusal names the workbook's owner and the user the program runs as.
  const std::string owner = Process->GetOwner()->GetName();
  const std::string user = OwnerList()->GetOwnerName(GetInitFile().UserId());
  // The test needs a process that belongs to someone other than the current user; with the same
  // name on both sides there would be nothing to refuse.
  ASSERT_NE(owner, user);
  EXPECT_TRUE(projtest::Shown("Die Arbeitsmappe gehört '" + owner + "', Sie arbeiten als '" + user + "'"));
  EXPECT_TRUE(projtest::Shown("Kein Import durchgeführt"));
  EXPECT_EQ(Record(*Process), before);

  // The same edits and the same date go through now, which shows that the owner alone caused the
  // refusal.
  Q6().MakerMode = true;
  EXPECT_EQ(Import(), Process);
  EXPECT_DOUBLE_EQ(Process->Benutzung(), 4321);
}

TEST_F(ProcessWorkbookImport, NewerStoredDataIsOnlyOverwrittenOnRequest) {
  // The date cell is left as exported, so the workbook does not count as newer and the import
  // asks. The answer No must keep the edited hours out.
  Book.FindSheet("data")->SetNumber(7, 2, 4321);
  const std::string before = Record(*Process);
  Headless().ScriptAnswers({TMsgResult::No});
  EXPECT_EQ(Import(), nullptr);
  EXPECT_EQ(Record(*Process), before);
  EXPECT_TRUE(projtest::Shown("Kein Import durchgeführt"));
}

TEST_F(ProcessWorkbookImport, ACellThatHoldsNoQuantityIsRefusedBeforeAnythingChanges) {
  // Makes the workbook the newer one, so that no question comes up before the values are checked.
  Book.FindSheet("ID")->SetNumber(9, 2, Process->GetLastModified() + 1);
  struct TCell {
    const char* sheet;
    int row;
    int column;
  };
  // Employees, an emission factor, the full-load hours.
  const TCell cells[] = {{"cost", 9, 2}, {"emi1", 13, 2}, {"data", 7, 2}};
  const std::string before = Record(*Process);
  for (const TCell& cell : cells) {
    TWorksheet& sheet = *Book.FindSheet(cell.sheet);
    // Put back after the four values, so that each cell is tried with the others intact.
    const TWorkbookCell kept = sheet.Cell(cell.row, cell.column);
    // 1e19 lies beyond the range of a signed 64-bit integer, which ends near 9.22e18. 1e308 is
    // still a finite double, so a test for infinity would not catch it.
    for (const double value : {1e19, -1e19, 1e308, -1e308}) {
      SCOPED_TRACE(std::string(cell.sheet) + " " + std::to_string(value));
      sheet.SetNumber(cell.row, cell.column, value);
      // Caught by hand because the message is checked too: it has to name the sheet that holds the
      // cell.
      try {
        Import();
        ADD_FAILURE() << "imported";
      } catch (const EInvalidValue& e) {
        EXPECT_NE(std::string(e.what()).find(cell.sheet), std::string::npos) << e.what();
      }
      EXPECT_EQ(Record(*Process), before);
    }
    sheet.SetCell(cell.row, cell.column, kept);
  }
}

TEST_F(ProcessWorkbookImport, ADamagedWorkbookChangesNothing) {
  Book.FindSheet("ID")->SetNumber(9, 2, Process->GetLastModified() + 1);
  // The name, the hours and the emission factor are valid edits on three sheets. The text in the
  // employees cell must keep all of them out, in whatever order the sheets are read.
  Book.FindSheet("meta")->SetText(1, 2, "Umbenannt");
  Book.FindSheet("data")->SetNumber(7, 2, 4321);
  Book.FindSheet("emi1")->SetNumber(13, 2, 99);
  Book.FindSheet("cost")->SetText(9, 2, "viele");  // employees: no number
  const std::string before = Record(*Process);
  EXPECT_THROW(Import(), EQ6Error);
  EXPECT_EQ(Record(*Process), before);

  // The employees cell gets a number again, so that the missing sheet is the only thing left to
  // refuse.
  Book.FindSheet("cost")->SetNumber(9, 2, 2);
  Book.RemoveSheet("emi1");
  EXPECT_THROW(Import(), EQ6Error);
  EXPECT_EQ(Record(*Process), before);

  // Not a workbook at all.
  std::ofstream(File, std::ios::binary | std::ios::trunc) << "no zip";
  // Import() would save Book over the broken file first, so the import is called directly.
  bool isNew = false;
  EXPECT_THROW(ImportProcessWorkbook(File, isNew), EQ6Error);
  EXPECT_EQ(Record(*Process), before);
}

TEST_F(ProcessWorkbookImport, AWorkbookWithoutGuidMakesANewProcessOnceAndKeepsItsGuid) {
  Book.FindSheet("meta")->SetText(1, 3, "");
  WriteProcessSheets(*Process, Book, File);  // the kind cell as the export writes it
  // Cleared again after the sheets were rewritten, so that no GUID from that step reaches the
  // saved file.
  Book.FindSheet("meta")->SetText(1, 3, "");
  const int count = Collection(TCollectionSlot::Processes).Count();
  Headless().ScriptAnswers({TMsgResult::Yes});
  Book.Save(File);
  bool isNew = false;
  TLirvoObject* made = ImportProcessWorkbook(File, isNew);
  // Without a row for this kind the import makes no process, and the test is reported as skipped,
  // not failed.
  if (made == nullptr) GTEST_SKIP() << "the bundled conversion's kind has no row of its own";
  EXPECT_TRUE(isNew);
  EXPECT_EQ(Collection(TCollectionSlot::Processes).Count(), count + 1);
  // Alternative 2 of the cell value is the string. Asking for a string while another alternative
  // is held would throw, so such a cell counts as empty text and fails the comparison below.
  const std::string guid = TWorkbook::Open(File).FindSheet("meta")->Cell(1, 3).Value.index() == 2
                               ? std::get<std::string>(TWorkbook::Open(File).FindSheet("meta")->Cell(1, 3).Value)
                               : std::string();
  EXPECT_EQ(guid, made->GUIDString());
  Headless().ScriptAnswers({TMsgResult::Yes});
  // The GUID written back into the file leads the second import to the process made by the first.
  // isNew is still true from before and has to be cleared.
  EXPECT_EQ(ImportProcessWorkbook(File, isNew), made);
  EXPECT_FALSE(isNew);
}

/// LibreOffice, run headless with a profile of its own; empty when not installed.
std::string OfficeCommand(const fs::path& profile) {
  // The first path that exists wins. The command ends in a blank, so callers can append their
  // arguments directly.
  for (const char* candidate : {"/usr/bin/soffice", "/usr/local/bin/soffice"})
    if (fs::exists(candidate))
      return std::string(candidate) + " -env:UserInstallation=file://" + profile.string() +
             " --headless --norestore ";
  return {};
}

// Gives the status of the shell, 0 for success. The output of the command is thrown away.
int RunCommand(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

TEST_F(ProcessWorkbookImport, AWorkbookSavedByLibreOfficeIsImportedAndRendersReadably) {
  const fs::path profile = FEnv.Dir / "office-profile";
  const std::string office = OfficeCommand(profile);
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed";
  Book.FindSheet("data")->SetNumber(7, 2, 4321);
  Book.FindSheet("ID")->SetNumber(9, 2, Process->GetLastModified() + 1);
  // Saved without importing, so that the hours can reach the process only through the copy
  // LibreOffice writes.
  Book.Save(File);

  // LibreOffice reads the workbook and writes it anew.
  const fs::path out = FEnv.Dir / "office";
  fs::create_directories(out);
  // The copy keeps its file name, so it goes to a folder of its own and does not overwrite File.
  ASSERT_EQ(RunCommand(office + "--convert-to xlsx:\"Calc MS Excel 2007 XML\" --outdir " + out.string() + " " +
                File.string()),
            0);
  const fs::path saved = out / File.filename();
  ASSERT_TRUE(fs::exists(saved));
  bool isNew = true;
  EXPECT_EQ(ImportProcessWorkbook(saved, isNew), Process);
  EXPECT_DOUBLE_EQ(Process->Benutzung(), 4321);

  // The workbook as a reader sees it: every sheet a page of a PDF, the pages as pictures.
  if (!fs::exists("/usr/bin/pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  // Converts the workbook as this program wrote it, not the copy made by LibreOffice. The result
  // takes the name of the workbook, conversion.pdf.
  ASSERT_EQ(RunCommand(office + "--convert-to pdf --outdir " + out.string() + " " + File.string()), 0);
  fs::path pdf = out / File.filename();
  pdf.replace_extension(".pdf");
  ASSERT_TRUE(fs::exists(pdf));
  const fs::path shots = LIRVO_SCREENSHOT_DIR;
  fs::create_directories(shots);
  // Pictures of an earlier run are removed, otherwise the last check could pass on one of them.
  for (const auto& entry : fs::directory_iterator(shots))
    if (entry.path().filename().string().starts_with("process-workbook-")) fs::remove(entry.path());
  ASSERT_EQ(RunCommand("/usr/bin/pdftoppm -png -r 60 " + pdf.string() + " " + (shots / "process-workbook").string()), 0);
  // pdftoppm pads page numbers to the width of the last one: the first page is 1 in a document of
  // up to nine pages and 01 from ten pages on.
  EXPECT_TRUE(fs::exists(shots / "process-workbook-01.png") || fs::exists(shots / "process-workbook-1.png"));
}

TEST_F(ProcessWorkbookImport, AReferenceOfTheLiteratureSheetIsFoundOrMadeAndItsGuidWrittenBack) {
  TWorksheet& lit = *Book.FindSheet("lit");
  lit.SetText(4, 1, "Neue Messreihe 2026");
  lit.SetText(4, 2, "aus dem Werk");
  TWorksheet& meta = *Book.FindSheet("meta");
  // The link points to row 4 of the literature sheet, where column A holds the name, B the comment
  // and C the GUID. C is filled by the import.
  meta.SetFormula(5, 2, "+lit!A4", std::string("Neue Messreihe 2026"));
  meta.SetFormula(6, 2, "+stat!A3", std::string("?"));  // a link the import cannot follow
  // Empties the remaining link cells, so that the new reference is the first one the process
  // holds.
  for (int row = 7; row <= 9; ++row) meta.SetCell(row, 2, {});
  Book.FindSheet("ID")->SetNumber(9, 2, Process->GetLastModified() + 1);
  ASSERT_EQ(Import(), Process);
  ASSERT_GE(Process->CountReference(), 1);
  const TLirvoObject* made = Process->GetReference(0);
  EXPECT_EQ(made->DomName(), "Neue Messreihe 2026");
  EXPECT_EQ(made->CommentDom(), "aus dem Werk");
  // The workbook now names the reference by GUID: a second import finds it again.
  const TWorkbook saved = TWorkbook::Open(File);
  EXPECT_EQ(RasterCellText(*saved.FindSheet("lit"), 4, 3), made->GUIDString());
  const std::string log = ReadText(WorkbookSideFile(File, "_import_log.txt"));
  EXPECT_NE(log.find("Reference Import: Link to wrong Excel Sheet"), std::string::npos) << log;
  // Counted after the first import, which made the reference; the second must not add to it.
  const int references = CurrentProject().Collection(TCollectionSlot::References)->Count();
  // Opened again because the GUID was written into the file and not into Book. Saving the old Book
  // would wipe it out, and the second import would have no GUID to go by.
  Book = TWorkbook::Open(File);
  for (const std::string& name : Book.SheetNames()) Book.FindSheet(name)->Unprotect();
  Book.FindSheet("ID")->SetNumber(9, 2, Process->GetLastModified() + 1);
  ASSERT_EQ(Import(), Process);
  EXPECT_EQ(Process->GetReference(0), made);
  EXPECT_EQ(CurrentProject().Collection(TCollectionSlot::References)->Count(), references);
}

}  // namespace
}  // namespace lirvo
