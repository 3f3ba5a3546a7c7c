// The workbook commands of the product list and the process browser on the
// bundled project: where they stand in the popup, the export of the active
// object through the save dialog (an existing file only after one question),
// and the import of workbooks through the collection, edited in between
// through the workbook layer.
#include "core/binary_writer.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/owners.h"
#include "core/settings.h"
#include "core/workbook_exchange.h"
#include "exchange/workbook/data_raster.h"
#include "exchange/workbook/object_workbooks.h"
#include "exchange/workbook/workbook.h"
#include "processes/conversion.h"
#include "refdata/products.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/browser/process_browser.h"
#include "ui/views/lists/list_commands.h"
#include "ui/views/lists/list_window.h"
#include "ui_views/result_window_support.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;

// Turns everything Store writes for the object into one byte string. Two equal records therefore
// mean that an import left the whole stored state alone, not just the fields a test happens to
// look at.
std::string Record(const TLirvoObject& object) {
  TQ6MemoryBinaryWriter writer;
  object.Store(writer);
  return writer.Data();
}

// Reads in binary mode so that no line-end translation can hide or invent a difference. A file
// that cannot be opened gives an empty string, so callers assert that the file exists before they
// compare.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// The top-level entries of a popup from "HTML schreiben" on: an action by
/// its object name, a submenu by its object name or else its title.
std::vector<std::string> EntriesFromHtml(QMenu& menu) {
  std::vector<std::string> entries;
  bool seen = false;
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    // The object name of a submenu sits on the QMenu, not on the action that opens it, so the two
    // cases are asked separately. The text steps in only where that name is empty.
    QString name = action->menu() ? action->menu()->objectName() : action->objectName();
    if (name.isEmpty()) name = action->text();
    // Once true, the flag stays true, so the HTML entry itself is the first one collected. A popup
    // without it yields an empty list, which then fails against every expected list below.
    seen = seen || name == QLatin1String("ActWriteHtml");
    if (seen) entries.push_back(name.toStdString());
  }
  return entries;
}

/// A workbook exchange that knows no template at all.
class TNoTemplates final : public IWorkbookExchange {
 public:
  // A missing template is told by an exception, not by an empty path. The remaining methods are
  // inert, so a test with this exchange installed sees only what the popup makes of that answer.
  fs::path TemplateFile(const TLirvoObject&) override { throw EQ6Error("no workbook template"); }
  bool WriteObject(const TLirvoObject&, const fs::path&, IProgress*) override { return false; }
  TLirvoObject* ImportProcess(const fs::path&, bool&) override { return nullptr; }
  void ImportReferences(const fs::path&) override {}
};

// Fixture with a scratch directory for the workbooks and a scripted save dialog. It changes
// process-wide state (installed exchange, raster links, maker mode, file dialogs), so the
// constructor sets a known start for each test and the destructor takes back the links, the mode
// and the dialogs.
class ListWorkbookCommands : public resulttest::BundledProjectWindows {
 protected:
  ListWorkbookCommands() {
    // The process id keeps test programs that run at the same time out of each other's files.
    // Tests within one process share the name one after another, as the destructor removes the
    // directory.
    Dir = fs::temp_directory_path() / ("lirvo-list-workbooks-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    InstallObjectWorkbooks();
    ClearDataRasterLinks();
    Q6().MakerMode = false;
    // The save dialog answers from the test and tells what it proposed.
    TListFileDialogs dialogs;
    // Records the proposal before answering, so a test can tell that a dialog was opened even when
    // no file was set for it.
    dialogs.ChooseSaveFile = [this](QWidget*, const QString& proposal, const QString&) {
      Proposals.push_back(proposal.toStdString());
      return NextSaveFile;
    };
    Previous = SetListFileDialogs(dialogs);
  }
  ~ListWorkbookCommands() override {
    // The installed dialog captures this fixture, so it has to be taken out before the members it
    // writes to are destroyed.
    SetListFileDialogs(Previous);
    Q6().MakerMode = false;
    ClearDataRasterLinks();
    std::error_code error;
    // The overload with an error code does not throw for a file system error, which a destructor
    // could not let out.
    fs::remove_all(Dir, error);
  }

  /// The current user owns `process`, and a raster that lists the project is loaded.
  void PrepareImportOf(TLirvoObject& process) {
    // The owner given to the process is the one the list finds under the current user's GUID, so
    // the user has to be added before the lookup.
    TQ6Ownerlist& owners = *OwnerList();
    process.SetOwner(owners.FindOwner(owners.AddCurrentUser().GetGUID()));
    const fs::path raster = Dir / "raster.xlsx";
    // The raster is written first and then loaded from the same file. The order matters, since the
    // scratch directory starts without one.
    UpdateDataRaster(raster);
    LoadDataRaster(raster);
  }

  // Takes the first match in collection order, so repeated calls on an unchanged project give the
  // same process. Null means the project holds no conversion; the tests assert on it before use.
  static TUmwandlung* FirstConversion() {
    TLirvoCollection& processes = *ProjectCollection(TCollectionSlot::Processes);
    for (int i = 0; i < processes.Count(); ++i)
      if (auto* conversion = dynamic_cast<TUmwandlung*>(processes.Object(i))) return conversion;
    return nullptr;
  }

  // Fetches the popup anew on each call, so the enabled state belongs to the present moment. The
  // ASSERT macros need a void function and leave only this helper: after a failure here the
  // calling test still runs on.
  static void Run(TFormList& list, const char* name) {
    QAction* action = list.PopupMenu()->findChild<QAction*>(QLatin1String(name));
    ASSERT_NE(action, nullptr) << name;
    // Triggering a disabled action does nothing, so without this check a command that was never
    // run could pass unnoticed.
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
  }

  /// `file`, opened through the workbook layer, with the full-load hours of
  /// sheet "data" set to `hours` and a last change after `process`'s own.
  static void EditHours(const fs::path& file, const TLirvoObject& process, double hours, double later = 1) {
    TWorkbook book = TWorkbook::Open(file);
    // The sheets are unprotected before any cell is set.
    for (const std::string& name : book.SheetNames()) book.FindSheet(name)->Unprotect();
    // Cells are addressed by row, then column, both counted from 1: row 7, column 2 is B7.
    book.FindSheet("data")->SetNumber(7, 2, hours);
    // The time is derived from the process's own last change rather than from the clock, so the
    // workbook comes out later whatever date the project carries.
    book.FindSheet("ID")->SetNumber(9, 2, process.GetLastModified() + later);
    book.Save(file);
  }

  // Counts messages that contain the text, not occurrences: a message that has it twice still
  // counts once. What was reported before the last Clear() of the recorder is not included.
  std::size_t Count(const std::string& text) {
    std::size_t n = 0;
    for (const std::string& message : Shell.UI().Texts()) n += message.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  fs::path Dir;
  // The answer is not used up by a dialog. It stays in force until it is assigned again, so a
  // second export in the same test meets the file the first one wrote.
  std::optional<fs::path> NextSaveFile;
  // One entry per save dialog opened; an empty list therefore shows that no dialog asked.
  std::vector<std::string> Proposals;
  // What SetListFileDialogs returned when the test's own dialogs went in; the destructor puts it
  // back.
  TListFileDialogs Previous;
};

TEST_F(ListWorkbookCommands, BothCommandsFollowHtmlInTheProductListAndTheProcessBrowser) {
  struct Case {
    TWindowKind Kind;
    bool Maker;
    std::vector<std::string> Entries;
  };
  // Position counts as well as presence: in maker mode the EcoSpold import of the process browser
  // stands between the two workbook commands, while in the product list they stay neighbours.
  const std::vector<Case> cases{
      {TWindowKind::Products, false, {"ActWriteHtml", "MnuImportExcel", "MnuExportExcel"}},
      {TWindowKind::Products, true, {"ActWriteHtml", "MnuImportExcel", "MnuExportExcel", "Administration"}},
      {TWindowKind::Processes, false, {"ActWriteHtml", "MnuImportExcel", "MnuExportExcel"}},
      {TWindowKind::Processes,
       true,
       {"ActWriteHtml", "MnuImportExcel", "ActImportEcoSpold", "MnuExportExcel", "Administration",
        "MenuSetProperties"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Kind == TWindowKind::Products ? "products" : "processes") +
                 (c.Maker ? ", maker" : ", user"));
    // Set before the window is shown and its popup fetched, because the expected entries depend on
    // the mode.
    Q6().MakerMode = c.Maker;
    auto* list = dynamic_cast<TFormList*>(WindowManager().Show(c.Kind));
    ASSERT_NE(list, nullptr);
    QMenu* popup = list->PopupMenu();
    EXPECT_EQ(EntriesFromHtml(*popup), c.Entries);
    const auto* import = popup->findChild<QAction*>("MnuImportExcel");
    const auto* save = popup->findChild<QAction*>("MnuExportExcel");
    ASSERT_NE(import, nullptr);
    ASSERT_NE(save, nullptr);
    // The captions are compared literally, down to the blank before the dots, which the export
    // caption has and the import caption has not.
    EXPECT_EQ(import->text(), QStringLiteral("Importieren aus Excel Datei..."));
    EXPECT_EQ(import->statusTip(), QStringLiteral("Element(e) aus Excel Datei importieren"));
    EXPECT_EQ(save->text(), QStringLiteral("Export in Excel Datei ..."));
    EXPECT_EQ(save->statusTip(), QStringLiteral("Aktives Element in Excel Datei exportieren"));
    EXPECT_TRUE(save->isEnabled());
  }
}

TEST_F(ListWorkbookCommands, TheProcessBrowsersObjectCommandsComeInTheirOrder) {
  auto* browser = dynamic_cast<TFormList*>(WindowManager().Show(TWindowKind::Processes));
  ASSERT_NE(browser, nullptr);
  std::vector<std::string> captions;
  for (QAction* action : browser->PopupMenu()->actions()) {
    if (action->isSeparator()) continue;
    captions.push_back((action->menu() ? action->menu()->title() : action->text()).toStdString());
    // Stops with the HTML entry included; what follows it depends on the mode and is covered by
    // the test above.
    if (captions.back() == "HTML schreiben") break;
  }
  const std::vector<std::string> expected{"Neu ...", "Kopieren", "Einfügen", "Löschen", "Umbenennen",
                                          "Prozesskettenbild", "Ergebnisse", "Bearbeiten", "Duplikat erstellen",
                                          "Duplikat mit geänderter Gutschrift", "Zeige Verknüpfungen",
                                          "Ersetze Verknüpfungen", "Erzeuge Szenario", "HTML schreiben"};
  EXPECT_EQ(captions, expected);
}

TEST_F(ListWorkbookCommands, TheExportIsOfferedOnlyForAnObjectWithATemplate) {
  auto* products = dynamic_cast<TFormList*>(WindowManager().Show(TWindowKind::Products));
  ASSERT_NE(products, nullptr);
  // An active object is needed first, otherwise the export could be disabled for want of an object
  // and the test would prove nothing about templates.
  ASSERT_NE(products->ActObject(), nullptr);
  InstallWorkbookExchange(std::make_unique<TNoTemplates>());
  QMenu* popup = products->PopupMenu();
  EXPECT_FALSE(popup->findChild<QAction*>("MnuExportExcel")->isEnabled());
  // The import needs no template of the active object, so it stays available.
  EXPECT_TRUE(popup->findChild<QAction*>("MnuImportExcel")->isEnabled());
  InstallObjectWorkbooks();
  // The popup is fetched again after the exchange has been replaced, since the state read above
  // belongs to the exchange without templates.
  EXPECT_TRUE(products->PopupMenu()->findChild<QAction*>("MnuExportExcel")->isEnabled());
}

TEST_F(ListWorkbookCommands, WithoutTheRasterNeitherCommandAsksForAFile) {
  auto* browser = dynamic_cast<TFormList*>(WindowManager().Show(TWindowKind::Processes));
  ASSERT_NE(browser, nullptr);
  // A file is set although no dialog is expected: a command that did ask would get an answer and
  // leave a trace, both in the proposals and on disk.
  NextSaveFile = Dir / "nie.xlsx";
  Shell.UI().Clear();
  Run(*browser, "MnuExportExcel");
  Run(*browser, "MnuImportExcel");
  EXPECT_TRUE(Proposals.empty());
  EXPECT_TRUE(Shell.UI().DialogTitles().empty());
  // One message from each of the two commands makes two.
  EXPECT_EQ(Count("Bitte zunächst Datenraster laden"), 2u);
  EXPECT_FALSE(fs::exists(Dir / "nie.xlsx"));
}

TEST_F(ListWorkbookCommands, AProcessGoesOutEditedAndComesBackThroughTheBrowser) {
  TUmwandlung* process = FirstConversion();
  ASSERT_NE(process, nullptr);
  PrepareImportOf(*process);
  auto* browser = dynamic_cast<TFormProcessList*>(WindowManager().Show(TWindowKind::Processes));
  ASSERT_NE(browser, nullptr);
  browser->SetActObject(process);

  // Out, proposed under the process's name.
  const fs::path file = Dir / "prozess.xlsx";
  NextSaveFile = file;
  Run(*browser, "MnuExportExcel");
  ASSERT_EQ(Proposals.size(), 1u);
  // Only the end of the proposal is checked, from the last slash on, so the proposed folder is
  // left open.
  EXPECT_TRUE(Proposals[0].ends_with("/" + process->GetName() + ".xlsx")) << Proposals[0];
  ASSERT_TRUE(fs::exists(file));
  // Row 1, column 3 of "meta" (C1) ties the workbook to its object by GUID.
  EXPECT_EQ(std::get<std::string>(TWorkbook::Open(file).FindSheet("meta")->Cell(1, 3).Value), process->GUIDString());

  // Over an existing file only after one question; No leaves it as it was.
  const std::string written = Bytes(file);
  Shell.UI().Clear();
  Shell.UI().ScriptAnswers({TMsgResult::No});
  Run(*browser, "MnuExportExcel");
  // Exactly one record in all: after No there is neither a second question nor a report of
  // success.
  ASSERT_EQ(Shell.UI().Records().size(), 1u);
  EXPECT_TRUE(Shell.UI().Records()[0].question);
  EXPECT_EQ(Shell.UI().Records()[0].text, "Soll(en) die vorhandene(n) Datei(en) überschrieben werden ?");
  EXPECT_EQ(Bytes(file), written);

  // One cell changed in the workbook comes back through the import command.
  EditHours(file, *process, 4321);
  Shell.UI().Clear();
  // The outer braces hold the dialogs in turn, the inner ones the files chosen in one dialog.
  Shell.UI().ScriptOpenFiles({{file}});
  Run(*browser, "MnuImportExcel");
  EXPECT_EQ(Shell.UI().DialogTitles(), std::vector<std::string>{"Import aus Excel Datei"});
  // Read through the pointer taken before the export, so the value shows that the import changed
  // this very object instead of putting another one in its place.
  EXPECT_DOUBLE_EQ(process->Benutzung(), 4321);
  EXPECT_EQ(Count("Excel-Daten erfolgreich importiert"), 1u);
  EXPECT_EQ(browser->ActObject(), process);
}

TEST_F(ListWorkbookCommands, WorkbooksAreReadInOrderAndADamagedOneChangesNothing) {
  TUmwandlung* process = FirstConversion();
  ASSERT_NE(process, nullptr);
  PrepareImportOf(*process);
  auto* browser = dynamic_cast<TFormProcessList*>(WindowManager().Show(TWindowKind::Processes));
  ASSERT_NE(browser, nullptr);
  browser->SetActObject(process);
  const fs::path damaged = Dir / "kaputt.xlsx";
  const fs::path good = Dir / "gut.xlsx";
  NextSaveFile = damaged;
  Run(*browser, "MnuExportExcel");
  ASSERT_TRUE(fs::exists(damaged));
  // The copy is made while the exported file is still intact; only the original is spoiled further
  // down.
  fs::copy_file(damaged, good);
  EditHours(good, *process, 1234);
  // Different hours in the two files tell which one was read. The damaged file also carries a
  // valid 9999, so an import that took over cells before meeting the bad one would show in the
  // process.
  EditHours(damaged, *process, 9999);
  {
    TWorkbook book = TWorkbook::Open(damaged);
    book.FindSheet("cost")->Unprotect();
    book.FindSheet("cost")->SetText(9, 2, "viele");  // employees: no number
    book.Save(damaged);
  }

  // The damaged workbook alone: reported, the process as it was.
  const std::string before = Record(*process);
  Shell.UI().Clear();
  Shell.UI().ScriptOpenFiles({{damaged}});
  Run(*browser, "MnuImportExcel");
  EXPECT_EQ(Record(*process), before);
  EXPECT_EQ(Count("Excel-Daten erfolgreich importiert"), 0u);
  ASSERT_FALSE(Shell.UI().Records().empty());
  EXPECT_EQ(Shell.UI().Records().back().kind, TMsgKind::Error);

  // Both, the damaged one first: it is reported and the next one is still read.
  Shell.UI().Clear();
  Shell.UI().ScriptOpenFiles({{damaged, good}});
  Run(*browser, "MnuImportExcel");
  // 1234 comes from the second file; 9999 would mean that the damaged one had been taken over
  // after all.
  EXPECT_DOUBLE_EQ(process->Benutzung(), 1234);
  // (Without editor windows here, opening the process's editor adds a last message.)
  ASSERT_GE(Shell.UI().Records().size(), 2u);
  EXPECT_EQ(Shell.UI().Records()[0].kind, TMsgKind::Error);
  // The error names the cell spoiled above: row 9, column 2 of "cost" is B9.
  EXPECT_NE(Shell.UI().Records()[0].text.find("cost!B9"), std::string::npos) << Shell.UI().Records()[0].text;
  EXPECT_EQ(Shell.UI().Records()[1].text, "Excel-Daten erfolgreich importiert");
}

TEST_F(ListWorkbookCommands, AProductGoesOutAndComesBackAndTheProductListReadsProcessWorkbooks) {
  TUmwandlung* process = FirstConversion();
  ASSERT_NE(process, nullptr);
  PrepareImportOf(*process);
  auto* products = dynamic_cast<TFormList*>(WindowManager().Show(TWindowKind::Products));
  ASSERT_NE(products, nullptr);
  TLirvoObject* product = products->ActObject();
  // The product commands are tested on whatever object is active in the list, so it has to be a
  // product for the casts below to hold.
  ASSERT_NE(dynamic_cast<TProdukt*>(product), nullptr);

  const fs::path file = Dir / "produkt.xlsx";
  NextSaveFile = file;
  Run(*products, "MnuExportExcel");
  ASSERT_TRUE(fs::exists(file));
  const TWorkbook book = TWorkbook::Open(file);
  EXPECT_EQ(std::get<std::string>(book.FindSheet("meta")->Cell(1, 2).Value), product->DomName());
  EXPECT_EQ(std::get<std::string>(book.FindSheet("meta")->Cell(1, 3).Value), product->GUIDString());

  // The product list's import reads a process workbook, as the process browser's does.
  auto* browser = dynamic_cast<TFormList*>(WindowManager().Show(TWindowKind::Processes));
  ASSERT_NE(browser, nullptr);
  // The export acts on the browser's active object, so the process has to be active there, while
  // the import below runs from the other window.
  browser->SetActObject(process);
  const fs::path processFile = Dir / "prozess.xlsx";
  NextSaveFile = processFile;
  Run(*browser, "MnuExportExcel");
  EditHours(processFile, *process, 2468);
  Shell.UI().Clear();
  Shell.UI().ScriptOpenFiles({{processFile}});
  Run(*products, "MnuImportExcel");
  EXPECT_DOUBLE_EQ(process->Benutzung(), 2468);
  EXPECT_EQ(Count("Excel-Daten erfolgreich importiert"), 1u);

  // A product's own workbook comes back into the product; no process is made of it.
  product->SetOwner(process->GetOwner());
  // The file is still there from the first export, so this one asks before overwriting and needs
  // the scripted Yes.
  NextSaveFile = file;
  Shell.UI().ScriptAnswers({TMsgResult::Yes});
  Run(*products, "MnuExportExcel");
  auto* fuel = dynamic_cast<TProdukt*>(product);
  const double price = fuel->VarKosten();
  {
    TWorkbook edited = TWorkbook::Open(file);
    for (const std::string& name : edited.SheetNames()) edited.FindSheet(name)->Unprotect();
    const double shown = std::get<double>(edited.FindSheet("cost")->Cell(4, 2).Value);
    // Twice the value plus one differs from the value itself for any price but -1: 10 becomes 21,
    // and even 0 becomes 1.
    edited.FindSheet("cost")->SetNumber(4, 2, shown * 2 + 1);
    edited.FindSheet("ID")->SetNumber(9, 2, product->GetLastModified() + 1);
    edited.Save(file);
  }
  const int processes = ProjectCollection(TCollectionSlot::Processes)->Count();
  Shell.UI().Clear();
  Shell.UI().ScriptOpenFiles({{file}});
  Run(*products, "MnuImportExcel");
  // Only a change is asked for here; the amount is checked in the workbook at the end, where it is
  // compared with the cell as it was edited.
  EXPECT_NE(fuel->VarKosten(), price);
  EXPECT_EQ(ProjectCollection(TCollectionSlot::Processes)->Count(), processes);
  EXPECT_EQ(products->ActObject(), product);
  EXPECT_EQ(Count("Excel-Daten erfolgreich importiert"), 1u);
  // Exported again, the edited price stands where it was edited.
  NextSaveFile = file;
  Shell.UI().ScriptAnswers({TMsgResult::Yes});
  // Has to be read before the export below, which overwrites the file it comes from.
  const double edited = std::get<double>(TWorkbook::Open(file).FindSheet("cost")->Cell(4, 2).Value);
  Run(*products, "MnuExportExcel");
  EXPECT_DOUBLE_EQ(std::get<double>(TWorkbook::Open(file).FindSheet("cost")->Cell(4, 2).Value), edited);
}

}  // namespace
}  // namespace lirvo
