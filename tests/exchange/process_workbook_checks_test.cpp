// Two cells of the process workbook on the bundled project: the main-input
// row, whose faults are logged while the process keeps its input, and the
// process-kind cell, which for every process class is either a link into a
// row of the raster's process-kind sheet or the kind's name; LibreOffice
// shows the name where a link without a cell used to show an error.
#include "object_workbook_fixture.h"

#include "command_output.h"
#include "core/class_registry.h"
#include "core/class_tags.h"
#include "core/model_test_support.h"
#include "core/translate.h"
#include "core/workbook_exchange.h"
#include "processes/conversion.h"
#include "processes/process_factory.h"
#include "processes/real_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using objwbtest::ReadText;
using objwbtest::TObjectWorkbookTest;

class ProcessWorkbookChecks : public TObjectWorkbookTest {
 protected:
  /// The first energy conversion of the project with a supplier and an input product.
  TRealProzess* ConversionWithInput() {
    for (int i = 0; i < Processes().Count(); ++i)
      if (auto* conversion = dynamic_cast<TUmwandlung*>(Processes().Object(i));
          conversion && conversion->GetInputProcess() && conversion->GetInputProduct() &&
          conversion->InputLink() != nullptr)
        return conversion;
    return nullptr;
  }
};

TEST_F(ProcessWorkbookChecks, AFaultyInputRowIsLoggedAndTheInputStays) {
  struct TCase {
    const char* Name;
    std::function<void(TWorksheet&)> Edit;
    std::vector<std::string> Lines;  // the input lines the log must hold, in order
  };
  const std::vector<TCase> cases{
      {"untouched", [](TWorksheet&) {}, {}},
      {"no supplier", [](TWorksheet& io) { io.ClearRange(4, 2, 4, 2); }, {"Missing Input Process"}},
      {"an unknown supplier",
       [](TWorksheet& io) {
         io.SetText(4, 2, "Kein solcher Prozess");
         io.RemoveComment(4, 2);  // the note would still name the supplier by its GUID
       },
       {"Missing Input Process"}},
      {"no product", [](TWorksheet& io) { io.ClearRange(4, 3, 4, 3); }, {"Missing Input Product"}},
      {"neither", [](TWorksheet& io) { io.ClearRange(4, 2, 4, 3); },
       {"Missing Input Process", "Missing Input Product"}},
      {"an amount of 0", [](TWorksheet& io) { io.SetNumber(4, 4, 0); }, {"Wrong Input Factor"}},
      {"a negative amount", [](TWorksheet& io) { io.SetNumber(4, 4, -2); }, {"Wrong Input Factor"}},
      {"an amount that is no number", [](TWorksheet& io) { io.SetText(4, 4, "viel"); }, {"Wrong Input Factor"}},
  };
  const std::vector<std::string> inputLines{"Missing Input Process", "Missing Input Product", "Wrong Input Factor"};
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRealProzess* process = ConversionWithInput();
    ASSERT_NE(process, nullptr);
    TProzess* supplier = process->GetInputProcess();
    TLirvoObject* product = process->GetInputProduct();
    const double date = process->GetLastModified();
    const std::string record = modeltest::StoredRecord(*process);
    const fs::path file = Workbook("eingang" + std::to_string(++n));
    TWorkbook book = ExportedUnprotected(*process, file);
    c.Edit(*book.FindSheet("in- out"));
    modeltest::Headless().Clear();
    ASSERT_EQ(ImportAsNewer(book, file, *process), process);
    std::vector<std::string> logged;
    const std::string log = ReadText(WorkbookSideFile(file, "_import_log.txt"));
    for (const std::string& line : inputLines)
      for (std::size_t at = log.find(line + "\r\n"); at != std::string::npos; at = log.find(line + "\r\n", at + 1))
        logged.push_back(line);
    EXPECT_EQ(logged, c.Lines) << log;
    // The input and everything else stay as they were; only the date is the workbook's.
    EXPECT_EQ(process->GetInputProcess(), supplier);
    EXPECT_EQ(process->GetInputProduct(), product);
    process->SetLastModified(date);
    EXPECT_EQ(modeltest::StoredRecord(*process), record);
  }
}

TEST_F(ProcessWorkbookChecks, APositiveAmountIsTakenWithoutALine) {
  TRealProzess* process = ConversionWithInput();
  ASSERT_NE(process, nullptr);
  const fs::path file = Workbook("menge");
  TWorkbook book = ExportedUnprotected(*process, file);
  book.FindSheet("in- out")->SetNumber(4, 4, 2.5);
  ASSERT_EQ(ImportAsNewer(book, file, *process), process);
  EXPECT_EQ(ReadText(WorkbookSideFile(file, "_import_log.txt")).find("Input"), std::string::npos);
  EXPECT_EQ(process->InputLink()->Value(), 2.5);
}

/// A process of every class the program makes, and the other service, which
/// only project files bring.
std::vector<std::unique_ptr<TProzess>> EveryProcessClass() {
  std::vector<std::unique_ptr<TProzess>> all;
  for (int kind = kFirstNewProcessKind; kind <= kLastNewProcessKind; ++kind)
    if (NewProcessKindAvailable(kind)) all.push_back(CreateNewProcess(kind, "Art " + std::to_string(kind), "Kind", 1031));
  std::unique_ptr<TProzess> service = CreateObjectAs<TProzess>(kTagTQ6Service);
  if (service) {
    service->FinishCreation();
    service->SetDomName("Art 18");
    all.push_back(std::move(service));
  }
  return all;
}

/// The kind's name as the new-process choice shows it.
std::string KindText(const TProzess& process) {
  for (int kind = kFirstNewProcessKind; kind <= kLastNewProcessKind; ++kind)
    if (NewProcessKindClassName(kind) == process.ClassName()) return Tr(std::string(NewProcessKindText(kind)));
  return {};
}

TEST_F(ProcessWorkbookChecks, TheKindCellIsALinkToARowOrTheKindsName) {
  const std::regex link(R"(\+'\[[^\]]+\]proz'!A([0-9]+))");
  std::vector<std::unique_ptr<TProzess>> processes = EveryProcessClass();
  ASSERT_EQ(processes.size(), 19u);
  int named = 0;
  for (const auto& process : processes) {
    SCOPED_TRACE(process->ClassName());
    const fs::path file = Workbook(std::string("art-") + std::string(process->ClassName()));
    const TWorkbook book = ExportedUnprotected(*process, file);
    const TWorkbookCell cell = book.FindSheet("meta")->Cell(16, 2);
    const std::string code = process->GetClassCode();
    if (code.empty()) {
      ++named;
      EXPECT_TRUE(cell.Formula.empty()) << cell.Formula;
      EXPECT_EQ(std::get<std::string>(cell.Value), KindText(*process));
      EXPECT_FALSE(KindText(*process).empty());
    } else {
      std::smatch match;
      ASSERT_TRUE(std::regex_match(cell.Formula, match, link)) << cell.Formula;
      EXPECT_EQ("A" + match[1].str(), code);
    }
  }
  // The material transport, the flue-gas treatment and the two services.
  EXPECT_EQ(named, 4);
}

TEST_F(ProcessWorkbookChecks, LibreOfficeShowsTheKindWhereTheRasterHasNoRow) {
  if (test::CommandOutput("command -v soffice 2>/dev/null").empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  const fs::path dir = FEnv.Dir / "office";
  fs::create_directories(dir / "profile");
  std::vector<std::pair<fs::path, std::string>> files;
  std::string list;
  for (const auto& process : EveryProcessClass()) {
    const bool named = process->GetClassCode().empty();
    if (!named && process->ClassName() != std::string_view("TVerbrennung")) continue;
    const fs::path file = dir / (std::string(process->ClassName()) + ".xlsx");
    ASSERT_TRUE(process->ExportToExcel(file, true, false, nullptr));
    files.emplace_back(file, named ? KindText(*process) : std::string("TVerbrennung"));
    list += " '" + file.string() + "'";
  }
  // Every sheet of every workbook to its own CSV file, cells as shown.
  const std::string command =
      "LC_ALL=C.UTF-8 LANG=C.UTF-8 HOME='" + dir.string() + "' soffice --headless --norestore " +
      "-env:UserInstallation=file://" + (dir / "profile").string() +
      " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1'"
      " --outdir '" + dir.string() + "'" + list + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const auto& [file, shown] : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string meta = ReadText(dir / (file.stem().string() + "-meta.csv"));
    ASSERT_FALSE(meta.empty());
    EXPECT_EQ(meta.find("#NAME"), std::string::npos);
    EXPECT_EQ(meta.find("Err:"), std::string::npos);
    // Row 16, column B, as the suite shows it.
    std::size_t at = 0;
    for (int row = 1; row < 16 && at != std::string::npos; ++row) at = meta.find('\n', at) + 1;
    const std::string line = meta.substr(at, meta.find('\n', at) - at);
    EXPECT_NE(line.find(shown), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace lirvo
