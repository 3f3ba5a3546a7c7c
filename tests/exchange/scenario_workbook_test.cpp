// Scenario workbooks: every scenario of the bundled project written and read
// back into a fresh copy of the project gives the same options, demands and
// balance (to the bit); a demand changed in the workbook comes back in the
// unit written beside it; more than 20 option sheets are chosen in a check
// list; a workbook of another user is refused outside maker mode; a bad cell
// leaves the scenario as it was and is named in the message.
#include "exchange/workbook/scenario_workbook.h"

#include "exchange/workbook/data_raster.h"
#include "exchange/workbook/object_workbooks.h"

#include "core/lirvo_collection.h"
#include "core/owners.h"
#include "core/settings.h"
#include "core/units.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "project/balance.h"
#include "project/em_scenario.h"
#include "project/generic_scenario.h"
#include "project/project_test_support.h"
#include "project/result_arrays.h"
#include "project/scenario.h"
#include "project/scenario_collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using modeltest::Headless;

const TGUID kUser = projtest::TestGUID(60, 1);
const TGUID kOtherUser = projtest::TestGUID(60, 2);

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TScenarioCollection& Scenarios() {
  return dynamic_cast<TScenarioCollection&>(*CurrentProject().Collection(TCollectionSlot::Scenarios));
}

/// The options of a scenario as text: names, demands with their bit patterns, energy-system slots.
std::vector<std::string> OptionTexts(const TScenario& scenario) {
  std::vector<std::string> texts;
  const auto bits = [](double v) { return std::to_string(std::bit_cast<std::uint64_t>(v)); };
  for (int n = 1; n <= scenario.CountOptions(); ++n) {
    const TScenarioOption* option = scenario.GetOption(n);
    texts.push_back(std::to_string(n) + " " + option->DomName() + " / " + option->EngName());
    if (const auto* generic = dynamic_cast<const TLirvoScenarioOption*>(option))
      for (const TLirvoDemand group : kAllDemandGroups)
        for (int i = 0; i < generic->GetCountDemands(group); ++i) {
          if (generic->GetDemand(group, i) == 0) continue;
          TIOLink* link = generic->GetDemandInput(group, i);
          texts.push_back("  " + std::to_string(static_cast<int>(group)) + " " + GUIDToString(link->GetGUID()) + " " +
                          bits(generic->GetDemand(group, i)));
        }
    if (const auto* em = dynamic_cast<const TEMScenarioOption*>(option)) {
      for (const TDemandTyp dt : kAllDemandTyps) texts.push_back("  demand " + bits(em->GetDemand(dt)));
      texts.push_back("  grids " + ObjectNameOrEmpty(em->GridEl()) + " " + ObjectNameOrEmpty(em->GridTh()));
      for (int i = 1; i <= em->AnzahlTD(); ++i)
        texts.push_back("  td " + em->GetTDName(i) + " " + bits(em->GetTDLength(i)) + " " + bits(em->GetTDShare(i)));
      for (int i = 1; i <= em->AnzahlPP(); ++i)
        texts.push_back("  pp " + em->GetPPName(i) + " " + std::to_string(em->GetPPCount(i)) + " " +
                        bits(em->GetPPHours(i)));
    }
  }
  return texts;
}

/// Every number the balance of `scenario` yields, as bit patterns.
std::vector<std::uint64_t> BalanceBits(TScenario& scenario) {
  std::vector<std::uint64_t> bits;
  auto add = [&bits](double value) { bits.push_back(std::bit_cast<std::uint64_t>(value)); };
  Scenarios().SetActObject(&scenario);
  Q6().LowerCalcState(TCalcState::OutOfDate);
  if (!CalcBalance()) throw std::runtime_error("balance failed: " + LastBalanceReport());
  const TProcessCollection& processes = *CurrentProject().Processes();
  for (int o = 1; o <= scenario.CountOptions(); ++o)
    for (int i = 0; i < processes.Count(); ++i) {
      const TProzess& p = *processes.Process(i);
      add(p.GetUmsatz(o));
      for (TKindOfCost kind : {TKindOfCost::c_Invest, TKindOfCost::c_Fuel}) add(p.GetKosten(o, kind));
    }
  return bits;
}

class ScenarioWorkbook : public ::testing::Test {
 protected:
  void SetUp() override {
    Q6().SetSettingsFile(Env.Dir / "lirvo.ini");
    Q6().MakerMode = false;
    LoadFresh();
  }

  /// The bundled project loaded again, the test user in the owner list and the settings.
  void LoadFresh() {
    ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
    TQ6Ownerlist& owners = *OwnerList();
    owners.AddOwner(kUser, owners.RootOwner()->GetGUID(), "Tester", "");
    owners.AddOwner(kOtherUser, owners.RootOwner()->GetGUID(), "Jemand", "");
    Q6().Settings().SetUserId(kUser);
    // The workbooks link to the rows of a data raster written from this project.
    const fs::path raster = Env.Dir / "raster.xlsx";
    fs::remove(raster);
    UpdateDataRaster(raster);
    LoadDataRaster(raster);
    Headless().Clear();
  }

  fs::path File(const std::string& name) const { return Env.Dir / (name + ".xlsx"); }

  /// The first generic scenario of the project that has demands, owned by the test user.
  TLirvoScenario& GenericScenario() {
    for (int i = 0; i < Scenarios().Count(); ++i)
      if (auto* generic = dynamic_cast<TLirvoScenario*>(Scenarios().Object(i)); generic && generic->GenericOption(1) &&
                                                                               generic->GenericOption(1)->GetSum(TLirvoDemand::gdEnergy) != 0) {
        generic->SetOwner(OwnerList()->FindOwner(kUser));
        return *generic;
      }
    throw std::runtime_error("no generic scenario with energy demands");
  }

  /// Every message shown since the last Clear, joined.
  std::string Messages() const {
    std::string all;
    for (const std::string& text : Headless().Texts()) all += text + "\n";
    return all;
  }

  projtest::TProjectEnv Env;
};

TEST_F(ScenarioWorkbook, EveryScenarioComesBackIntoAFreshCopyWithTheSameOptionsAndBalance) {
  const int count = Scenarios().Count();
  ASSERT_GT(count, 1);
  bool sawEnergySystem = false;
  bool sawGeneric = false;
  for (int s = 0; s < count; ++s) {
    SCOPED_TRACE(s);
    ASSERT_NO_FATAL_FAILURE(LoadFresh());
    TScenario& original = *dynamic_cast<TScenario*>(Scenarios().Object(s));
    sawEnergySystem |= dynamic_cast<TEMScenario*>(&original) != nullptr;
    sawGeneric |= dynamic_cast<TLirvoScenario*>(&original) != nullptr;
    original.SetOwner(OwnerList()->FindOwner(kUser));
    const TGUID guid = original.GetGUID();
    const std::string dom = original.DomName();
    const std::vector<std::string> options = OptionTexts(original);
    const std::vector<std::uint64_t> balance = BalanceBits(original);
    const fs::path file = File("scenario" + std::to_string(s));
    ExportScenarioWorkbook(original, file);

    // A fresh copy without the scenario: the import creates it anew.
    ASSERT_NO_FATAL_FAILURE(LoadFresh());
    auto* copy = dynamic_cast<TScenario*>(Scenarios().GetLirvoObjectByGUID(guid));
    ASSERT_NE(copy, nullptr);
    std::unique_ptr<TLirvoObject> removed = Scenarios().DeleteObject(copy);
    Headless().Clear();
    TScenario* imported = ImportScenarioWorkbook(Scenarios(), file);
    ASSERT_NE(imported, nullptr) << Messages();
    EXPECT_EQ(imported->GetGUID(), guid);
    EXPECT_EQ(imported->DomName(), dom);
    EXPECT_EQ(imported->RegID(), removed->RegID());
    EXPECT_EQ(Scenarios().ActObject(), imported);
    EXPECT_EQ(OptionTexts(*imported), options);
    EXPECT_TRUE(BalanceBits(*imported) == balance) << "the balances differ";
    EXPECT_NE(Messages().find("Excel-Daten erfolgreich importiert"), std::string::npos);
  }
  EXPECT_TRUE(sawEnergySystem);
  EXPECT_TRUE(sawGeneric);
}

TEST_F(ScenarioWorkbook, ADemandChangedInTheWorkbookComesBackInTheUnitBesideIt) {
  TLirvoScenario& scenario = GenericScenario();
  const TGUID guid = scenario.GetGUID();
  const fs::path file = File("changed");
  ExportScenarioWorkbook(scenario, file);
  TWorkbook book = TWorkbook::Open(file);
  // Owner, review state and processes are formulas into the raster's rows.
  EXPECT_NE(book.FindSheet("ID")->Cell(3, 2).Formula.find("raster.xlsx]"), std::string::npos);
  EXPECT_NE(book.FindSheet("ID")->Cell(10, 2).Formula.find("meta0'!A"), std::string::npos);
  EXPECT_NE(book.FindSheet("Option 1")->Cell(5, 1).Formula.find("raster.xlsx]"), std::string::npos);
  EXPECT_EQ(std::get<double>(book.FindSheet("meta")->Cell(5, 2).Value), 121);
  TWorksheet& sheet = *book.FindSheet("Option 1");
  auto* process = dynamic_cast<TProzess*>(
      CurrentProject().Collection(TCollectionSlot::Processes)->GetLirvoObjectByGUID(
          StringToGUID(std::get<std::string>(sheet.Cell(5, 2).Value))));
  ASSERT_NE(process, nullptr);
  const TPhysEinheit& unit = process->ErzeugnisEinheit();
  ASSERT_GT(unit.Count(), 1) << unit.Name();
  // 250 in the unit's second entry, written by hand as a spreadsheet program would.
  sheet.SetNumber(5, 3, 250);
  sheet.SetText(5, 4, unit.GetNthName(2));
  book.Save(file);

  Scenarios().DeleteObject(&scenario).reset();
  TScenario* imported = ImportScenarioWorkbook(Scenarios(), file);
  ASSERT_NE(imported, nullptr) << Messages();
  ASSERT_EQ(imported->GetGUID(), guid);
  const auto* option = dynamic_cast<const TLirvoScenarioOption*>(imported->GetOption(1));
  EXPECT_DOUBLE_EQ(option->NachfrageBei(process), 250 / unit.GetNthValue(2));
}

/// The office suite's program when the machine has one; empty otherwise.
fs::path OfficeProgram() {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const fs::path candidate = fs::path(folders.substr(start, end - start)) / "soffice";
    if (!candidate.parent_path().empty() && fs::exists(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

/// Converts `file` with the office suite, headless, into `format` in `outDir`; the converted file.
fs::path OfficeConvert(const fs::path& office, const fs::path& file, const std::string& format,
                       const fs::path& outDir, const fs::path& profile) {
  const std::string command = "'" + office.string() + "' -env:UserInstallation=file://" + profile.string() +
                              " --headless --norestore --convert-to '" + format + "' --outdir '" + outDir.string() +
                              "' '" + file.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  const fs::path converted = outDir / (file.stem().string() + "." + format.substr(0, format.find(':')));
  return fs::exists(converted) ? converted : fs::path();
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

TEST_F(ScenarioWorkbook, ADemandChangedByTheOfficeSuiteComesBackInTheUnitBesideIt) {
  const fs::path office = OfficeProgram();
  if (office.empty()) GTEST_SKIP() << "no office suite on this machine";
  TLirvoScenario& scenario = GenericScenario();
  const TGUID guid = scenario.GetGUID();
  const fs::path file = File("office");
  ExportScenarioWorkbook(scenario, file);
  // Marks the demand's amount and unit, so that they are found in the suite's own file.
  TWorkbook book = TWorkbook::Open(file);
  TWorksheet& sheet = *book.FindSheet("Option 1");
  auto* process = dynamic_cast<TProzess*>(CurrentProject().Collection(TCollectionSlot::Processes)->GetLirvoObjectByGUID(
      StringToGUID(std::get<std::string>(sheet.Cell(5, 2).Value))));
  ASSERT_NE(process, nullptr);
  const TPhysEinheit& unit = process->ErzeugnisEinheit();
  ASSERT_GT(unit.Count(), 1);
  sheet.SetNumber(5, 3, 987654.25);
  sheet.SetText(5, 4, "EINHEITMARKE");
  book.Save(file);

  // The suite turns the workbook into its flat document, the "user" edits
  // the amount and the unit there, and the suite writes a workbook again.
  const fs::path work = Env.Dir / "office";
  const fs::path profile = Env.Dir / "office-profile";
  fs::create_directories(work);
  const fs::path flat = OfficeConvert(office, file, "fods", work, profile);
  ASSERT_FALSE(flat.empty()) << "the office suite did not convert " << file;
  std::string text = ReadWholeFile(flat);
  ASSERT_NE(text.find("987654.25"), std::string::npos);
  ReplaceAll(text, "987654.25", "250");
  ReplaceAll(text, "EINHEITMARKE", unit.GetNthName(2));
  { std::ofstream(flat, std::ios::binary | std::ios::trunc) << text; }
  const fs::path edited = OfficeConvert(office, flat, "xlsx:Calc MS Excel 2007 XML", work / "out", profile);
  ASSERT_FALSE(edited.empty()) << "the office suite did not write the workbook";

  Scenarios().DeleteObject(&scenario).reset();
  TScenario* imported = ImportScenarioWorkbook(Scenarios(), edited);
  ASSERT_NE(imported, nullptr) << Messages();
  ASSERT_EQ(imported->GetGUID(), guid);
  const auto* option = dynamic_cast<const TLirvoScenarioOption*>(imported->GetOption(1));
  EXPECT_DOUBLE_EQ(option->NachfrageBei(process), 250 / unit.GetNthValue(2));
}

// The scenario's own export writes its comments beside the workbook and the
// import reads them back, byte for byte, into the scenario or into a new one
// when the project lacks it; an empty comment takes the file of an earlier
// export away, so that it cannot come back.
TEST_F(ScenarioWorkbook, TheCommentsGoOutBesideTheWorkbookAndComeBackByteForByte) {
  InstallObjectWorkbooks();
  TLirvoScenario& scenario = GenericScenario();
  // Rich text with 8-bit characters of the files' code page (ä ö ü ß) and line ends.
  const std::string german = "{\\rtf1\\ansi\\ansicpg1252 Gr\xFC\xDF" "e: Stra\xDF" "e, \xE4\xF6\xFC\\par\r\nZeile 2}";
  const std::string english = "{\\rtf1\\ansi Greetings\\par\r\nsecond line}";
  scenario.SetCommentDom(german);
  scenario.SetCommentEng(english);
  const fs::path file = File("kommentar");
  ASSERT_TRUE(scenario.ExportToExcel(file, false, true, nullptr));
  EXPECT_EQ(FileBytes(Env.Dir / "kommentar_cd.rtf"), german);
  EXPECT_EQ(FileBytes(Env.Dir / "kommentar_ce.rtf"), english);

  scenario.SetCommentDom("anders");
  scenario.SetCommentEng("other");
  Headless().Clear();
  TScenario* imported = ImportScenarioWorkbook(Scenarios(), file);
  ASSERT_EQ(imported, &scenario) << Messages();
  EXPECT_EQ(scenario.CommentDom(), german);
  EXPECT_EQ(scenario.CommentEng(), english);

  // Exported again without an English comment: its file goes, and the
  // import leaves the English comment the project has.
  scenario.SetCommentEng("");
  ASSERT_TRUE(scenario.ExportToExcel(file, false, true, nullptr));
  EXPECT_FALSE(fs::exists(Env.Dir / "kommentar_ce.rtf"));
  scenario.SetCommentEng("seither");
  ASSERT_EQ(ImportScenarioWorkbook(Scenarios(), file), &scenario) << Messages();
  EXPECT_EQ(scenario.CommentDom(), german);
  EXPECT_EQ(scenario.CommentEng(), "seither");

  // Into a project without the scenario: the import creates it, with both comments.
  scenario.SetCommentEng(english);
  ASSERT_TRUE(scenario.ExportToExcel(file, false, true, nullptr));
  const TGUID guid = scenario.GetGUID();
  const std::unique_ptr<TLirvoObject> removed = Scenarios().DeleteObject(&scenario);
  ASSERT_NE(removed, nullptr);
  Headless().Clear();
  TScenario* created = ImportScenarioWorkbook(Scenarios(), file);
  ASSERT_NE(created, nullptr) << Messages();
  EXPECT_NE(created, removed.get());
  EXPECT_EQ(created->GetGUID(), guid);
  EXPECT_EQ(created->CommentDom(), german);
  EXPECT_EQ(created->CommentEng(), english);
}

// The same through LibreOffice: the suite saves the workbook anew, the
// comment files stay beside it, and the import reads both.
TEST_F(ScenarioWorkbook, TheCommentsComeBackWithAWorkbookSavedByTheOfficeSuite) {
  const fs::path office = OfficeProgram();
  if (office.empty()) GTEST_SKIP() << "no office suite on this machine";
  InstallObjectWorkbooks();
  TLirvoScenario& scenario = GenericScenario();
  const std::string german = "{\\rtf1\\ansi\\ansicpg1252 Szenario f\xFCr 2030\\par}";
  const std::string english = "{\\rtf1\\ansi Scenario for 2030\\par}";
  scenario.SetCommentDom(german);
  scenario.SetCommentEng(english);
  const fs::path file = File("buero");
  ASSERT_TRUE(scenario.ExportToExcel(file, false, true, nullptr));
  const fs::path work = Env.Dir / "office-comments";
  fs::create_directories(work);
  const fs::path saved = OfficeConvert(office, file, "xlsx", work, Env.Dir / "office-comments-profile");
  ASSERT_FALSE(saved.empty());
  for (const char* suffix : {"_cd.rtf", "_ce.rtf"})
    fs::copy_file(Env.Dir / ("buero" + std::string(suffix)), work / ("buero" + std::string(suffix)));
  scenario.SetCommentDom("anders");
  scenario.SetCommentEng("other");
  ASSERT_EQ(ImportScenarioWorkbook(Scenarios(), saved), &scenario) << Messages();
  EXPECT_EQ(scenario.CommentDom(), german);
  EXPECT_EQ(scenario.CommentEng(), english);
}

TEST_F(ScenarioWorkbook, MoreThanTwentyOptionSheetsAreChosenInACheckListOfAtMostTwenty) {
  TLirvoScenario& scenario = GenericScenario();
  const fs::path file = File("many");
  ExportScenarioWorkbook(scenario, file);
  TWorkbook book = TWorkbook::Open(file);
  const TWorksheet first = *book.FindSheet("Option 1");
  // 19 option sheets (21 sheets) import without a question; 22 sheets ask.
  for (int n = 2; n <= 19; ++n) {
    TWorksheet* sheet = book.FindSheet("Option " + std::to_string(n));
    if (!sheet) sheet = &book.AddSheet("Option " + std::to_string(n));
    for (const auto& [address, cell] : first.Cells()) sheet->SetCell(address.first, address.second, cell);
  }
  ASSERT_EQ(book.SheetCount(), 21u);
  book.Save(file);
  Scenarios().DeleteObject(&scenario).reset();
  TScenario* imported = ImportScenarioWorkbook(Scenarios(), file);
  ASSERT_NE(imported, nullptr) << Messages();
  EXPECT_EQ(imported->CountOptions(), 19);
  EXPECT_TRUE(Headless().ListItems().empty());
  Scenarios().DeleteObject(imported).reset();

  for (int n = 20; n <= 21; ++n) {
    TWorksheet& sheet = book.AddSheet("Option " + std::to_string(n));
    for (const auto& [address, cell] : first.Cells()) sheet.SetCell(address.first, address.second, cell);
  }
  ASSERT_EQ(book.SheetCount(), 23u);
  book.Save(file);
  // Cancel imports nothing.
  Headless().Clear();
  const int count = Scenarios().Count();
  EXPECT_EQ(ImportScenarioWorkbook(Scenarios(), file), nullptr);
  EXPECT_EQ(Scenarios().Count(), count);
  ASSERT_EQ(Headless().ListItems().size(), 21u);
  EXPECT_EQ(Headless().ListItems().front(), "Option 1");
  EXPECT_EQ(Headless().DialogTitles().back(), "Wähle zu importierende Optionen (Maximal 20)");
  // Ticking all: the first 20 are read.
  Headless().ScriptListChoices({std::vector<bool>(21, true)});
  EXPECT_EQ(ImportScenarioWorkbook(Scenarios(), file)->CountOptions(), 20);
}

TEST_F(ScenarioWorkbook, AWorkbookOfAnotherUserIsRefusedOutsideMakerMode) {
  TLirvoScenario& scenario = GenericScenario();
  scenario.SetOwner(OwnerList()->FindOwner(kOtherUser));
  const std::vector<std::string> before = OptionTexts(scenario);
  const int options = scenario.CountOptions();
  const fs::path file = File("other");
  ExportScenarioWorkbook(scenario, file);
  const int count = Scenarios().Count();
  EXPECT_EQ(ImportScenarioWorkbook(Scenarios(), file), nullptr);
  EXPECT_NE(Messages().find("Jemand"), std::string::npos) << Messages();
  EXPECT_EQ(Scenarios().Count(), count);
  EXPECT_EQ(OptionTexts(scenario), before);

  Q6().MakerMode = true;
  Headless().Clear();
  TScenario* imported = ImportScenarioWorkbook(Scenarios(), file);
  ASSERT_EQ(imported, &scenario) << Messages();
  // The existing scenario gets the imported options in front of its own.
  EXPECT_EQ(scenario.CountOptions(), std::min(2 * options, kMaxOptions));
  EXPECT_EQ(Scenarios().Count(), count);
}

// The scenarios' file holds 32 767: the workbook of a new scenario beyond is
// refused before anything changes, with the message every road that adds an
// object gives; the 32 767th is still taken, and so is an existing one.
TEST_F(ScenarioWorkbook, ANewScenarioBeyondWhatTheFileHoldsIsRefused) {
  TLirvoScenario& scenario = GenericScenario();
  const fs::path file = File("neu");
  ExportScenarioWorkbook(scenario, file);
  while (Scenarios().Count() < kMaxCollectionObjects - 1) {
    auto filler = std::make_unique<TLirvoScenario>();
    filler->FinishCreation();
    filler->SetGUID(Q6().NewGUID());
    Scenarios().AddObject(std::move(filler));
  }
  // The workbook under a GUID no scenario has: a new scenario.
  const auto asNew = [&] {
    TWorkbook book = TWorkbook::Open(file);
    book.FindSheet("meta")->SetText(6, 2, GUIDToString(Q6().NewGUID()));
    return book;
  };
  ASSERT_NE(ImportScenarioWorkbook(Scenarios(), asNew(), "neu.xlsx"), nullptr) << Messages();
  EXPECT_EQ(Scenarios().Count(), kMaxCollectionObjects);
  Headless().Clear();
  Scenarios().SetModified(false);
  EXPECT_EQ(ImportScenarioWorkbook(Scenarios(), asNew(), "neu.xlsx"), nullptr);
  EXPECT_NE(Messages().find("Szenarien: at most 32767 objects, as many as its file holds"), std::string::npos)
      << Messages();
  EXPECT_EQ(Scenarios().Count(), kMaxCollectionObjects);
  EXPECT_FALSE(Scenarios().Modified());
  Headless().Clear();
  EXPECT_EQ(ImportScenarioWorkbook(Scenarios(), file), &scenario) << Messages();
}

struct TBadCell {
  const char* Case;
  const char* Sheet;
  int Row;
  int Column;
  TCellValue Value;
  const char* Named;  ///< the cell the message names
};

TEST_F(ScenarioWorkbook, ABadCellLeavesTheScenarioAsItWasAndIsNamed) {
  TLirvoScenario& scenario = GenericScenario();
  const fs::path file = File("bad");
  ExportScenarioWorkbook(scenario, file);
  const std::vector<std::string> before = OptionTexts(scenario);
  const TBadCell cases[] = {
      {"unknown process", "Option 1", 5, 2, std::string("{12345678-1234-1234-1234-123456789ABC}"), "Option 1!B5"},
      {"no GUID", "Option 1", 5, 2, std::string("{kaputt}"), "Option 1!B5"},
      {"no number", "Option 1", 5, 3, std::string("viel"), "Option 1!C5"},
      {"unknown unit", "Option 1", 5, 4, std::string("Eimer"), "Option 1!D5"},
      {"bad group", "Option 1", 5, 6, 9.0, "Option 1!F5"},
      {"bad scenario GUID", "meta", 6, 2, std::string("nicht-guid"), "meta!B6"},
  };
  for (const TBadCell& bad : cases) {
    SCOPED_TRACE(bad.Case);
    TWorkbook book = TWorkbook::Open(file);
    book.FindSheet(bad.Sheet)->SetCell(bad.Row, bad.Column, {bad.Value, {}});
    Headless().Clear();
    const int count = Scenarios().Count();
    EXPECT_EQ(ImportScenarioWorkbook(Scenarios(), book, "bad.xlsx"), nullptr);
    EXPECT_NE(Messages().find(bad.Named), std::string::npos) << Messages();
    EXPECT_EQ(Scenarios().Count(), count);
    EXPECT_EQ(OptionTexts(scenario), before);
  }
}

TEST_F(ScenarioWorkbook, ABadCellOfAnEnergySystemOptionLeavesTheScenarioAsItWas) {
  TEMScenario* scenario = nullptr;
  for (int i = 0; i < Scenarios().Count() && !scenario; ++i)
    if (auto* em = dynamic_cast<TEMScenario*>(Scenarios().Object(i)); em && em->EMOption(1) && em->EMOption(1)->AnzahlPP() > 0)
      scenario = em;
  ASSERT_NE(scenario, nullptr);
  scenario->SetOwner(OwnerList()->FindOwner(kUser));
  const fs::path file = File("em");
  ExportScenarioWorkbook(*scenario, file);
  const std::vector<std::string> before = OptionTexts(*scenario);
  const TBadCell cases[] = {
      {"demand no number", "Option 1", 5, 2, std::string("viel"), "Option 1!B5"},
      {"plant unknown", "Option 1", 36, 2, std::string("{12345678-1234-1234-1234-123456789ABC}"), "Option 1!B36"},
      {"plant units not whole", "Option 1", 36, 3, 1.5, "Option 1!C36"},
      {"plant hours too large", "Option 1", 36, 4, 1e300, "Option 1!D36"},
  };
  for (const TBadCell& bad : cases) {
    SCOPED_TRACE(bad.Case);
    TWorkbook book = TWorkbook::Open(file);
    book.FindSheet(bad.Sheet)->SetCell(bad.Row, bad.Column, {bad.Value, {}});
    Headless().Clear();
    EXPECT_EQ(ImportScenarioWorkbook(Scenarios(), book, "em.xlsx"), nullptr);
    EXPECT_NE(Messages().find(bad.Named), std::string::npos) << Messages();
    EXPECT_EQ(OptionTexts(*scenario), before);
  }
}

}  // namespace
}  // namespace lirvo
