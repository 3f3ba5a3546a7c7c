// The help: the table of help contexts and its pages in German and English,
// the fallback to English, the message for a missing page, the search, F1 on
// a window and a dialog, the menu commands, and a screenshot of the model
// documentation.
#include "ui/framework/help/help_window.h"

#include "shell_test_support.h"
#include "ui/framework/dialogs/new_object_dialogs.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/windows/child_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <QTextBrowser>
#include <QXmlStreamReader>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using shelltest::BundledProject;
using shelltest::TStartedShell;

// Reads the page name back from the browser's source, so a test can compare what is on display
// with what the window reports in CurrentPage(). Folder and last suffix are dropped: a source
// ending in "en/results.htm" gives "results". A source that is not a local file gives an empty
// string.
std::string ShownPage(const TFormHelp& window) {
  return QFileInfo(window.Viewer().source().toLocalFile()).completeBaseName().toStdString();
}

/// The relative links of a page; fails the test when the page is not
/// well-formed.
std::vector<std::string> LinksOf(const fs::path& file) {
  QFile in(QString::fromStdString(file.string()));
  // An ASSERT macro would not compile here, since it needs a function that returns void; a file
  // that can't be opened is recorded as a failure and the function goes on.
  EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file;
  QXmlStreamReader reader(&in);
  std::vector<std::string> links;
  while (!reader.atEnd()) {
    // atEnd() also turns true after a parse error, so a malformed page ends the loop instead of
    // hanging it.
    if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("a")) {
      const QString href = reader.attributes().value(QLatin1String("href")).toString();
      // A colon marks a link with a scheme, which leads out of the help folder and is left out.
      // Everything else is returned as written: an anchor without an href adds an empty string,
      // and a fragment stays part of the name, so the file check of the caller would fail for
      // both.
      if (!href.contains(QLatin1Char(':'))) links.push_back(href.toStdString());
    }
  }
  // Has to come after the loop, because only then is it known whether reading stopped at the end
  // of the page or at an error.
  EXPECT_FALSE(reader.hasError()) << file << ": " << reader.errorString().toStdString();
  return links;
}

TEST(HelpPages, EveryContextHasItsPageInGermanAndEnglishAndEveryPageIsSound) {
  TStartedShell shell("de_DE.UTF-8", {"--lang=de"});
  const THelpPages pages(InstallHelpFolder());
  // Without this floor an empty context table would skip the loop below and leave its checks
  // unmade.
  ASSERT_GT(pages.Contexts().size(), 80u);
  // Starts with the two pages that are reached by menu command, so they count as used even if no
  // context leads to them.
  std::set<std::string> used{kContentsHelpPage, kModelHelpPage};
  for (const int context : pages.Contexts()) {
    const std::string page = pages.PageOf(context);
    used.insert(page);
    for (const char* code : {"de", "en"})
      EXPECT_EQ(pages.FileOf(page, code), InstallHelpFolder() / code / (page + ".htm")) << context << " " << code;
    // The comparison above only proves the path; this asks the disk for the German file. A missing
    // English one shows up below, when the folder's files are compared with the used pages.
    EXPECT_TRUE(fs::is_regular_file(pages.FileOf(page, "de"))) << context;
  }
  // Both languages have the same pages, each well-formed with every link
  // leading to a page of its own folder.
  for (const char* code : {"de", "en"}) {
    std::set<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(InstallHelpFolder() / code)) {
      files.insert(entry.path().stem().string());
      for (const std::string& link : LinksOf(entry.path()))
        EXPECT_TRUE(fs::is_regular_file(entry.path().parent_path() / link)) << entry.path() << " -> " << link;
    }
    // Set equality works in both directions: a page no context leads to fails as well as a context
    // whose page is missing from this language.
    EXPECT_EQ(files, used) << code;
    // One less than the pages in use, because the contents page does not list itself.
    EXPECT_EQ(pages.Contents(code).size(), used.size() - 1) << code;
  }
}

TEST(HelpPages, LookupRules) {
  TStartedShell shell("de_DE.UTF-8", {"--lang=de"});
  const THelpPages pages(InstallHelpFolder());
  struct TCase {
    int Context;
    const char* Page;
  };
  // The first three contexts have no page of their own and fall back to "index", so an unknown
  // number still opens something.
  for (const TCase& c : {TCase{0, "index"}, TCase{1, "index"}, TCase{4711, "index"}, TCase{1000, "main_window"},
                         TCase{1116, "results"}, TCase{1078, "products"}, TCase{1009, "database_export"}})
    EXPECT_EQ(pages.PageOf(c.Context), c.Page) << c.Context;
  // French has no pages of its own: English answers; the code's case doesn't matter.
  EXPECT_EQ(pages.FileOf("model", "fr"), InstallHelpFolder() / "en" / "model.htm");
  EXPECT_EQ(pages.FileOf("model", "DE"), InstallHelpFolder() / "de" / "model.htm");
  // An empty search finds nothing rather than every page.
  EXPECT_EQ(pages.Search("", "de").size(), 0u);
  const std::vector<THelpEntry> hits = pages.Search("nachiteration GEWICHT", "de");
  // Stops the test unless there is exactly one hit, as hits[0] is read next. The query has two
  // words in differing case and still has to lead to the one page.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].Page, "model");
  EXPECT_EQ(hits[0].Title, "Modelldokumentation: wie LIRVO bilanziert");
  // Search falls back to English just as FileOf does: "allocation" is looked up for French and
  // must be found on at least two pages.
  EXPECT_GE(pages.Search("allocation", "fr").size(), 2u);
}

TEST(HelpPages, AContextTableThatPointsOutOfItsFolderIsNotFollowed) {
  const fs::path root = fs::temp_directory_path() / "lirvo_help_table";
  fs::create_directories(root / "en");
  // The stream is a temporary, so the table is flushed and closed at the end of this statement,
  // before THelpPages reads the folder. Of its lines, two name a path instead of a plain page, one
  // has no numeric context, and the last ends in "\r\n".
  std::ofstream(root / "contexts.tsv") << "# context\tpage\n1200\t../../etc/passwd\n1201\tsub/page\n"
                                          "x\tpage\n1202\tmissing\r\n";
  const THelpPages pages(root);
  EXPECT_EQ(pages.PageOf(1200), "index");
  EXPECT_EQ(pages.PageOf(1201), "index");
  // The carriage return must not become part of the name. No file "missing" exists, which shows
  // that PageOf answers from the table alone and leaves the disk to later steps.
  EXPECT_EQ(pages.PageOf(1202), "missing");
  // The rejected lines leave no context behind, so 1200 and 1201 are treated like numbers that
  // were never in the table.
  EXPECT_EQ(pages.Contexts(), std::vector<int>{1202});
  fs::remove_all(root);
}

TEST(HelpWindow, AMissingPageSaysSoWithItsPathAndOpensNothing) {
  TStartedShell shell("de_DE.UTF-8", {"--lang=de"});
  const fs::path root = fs::temp_directory_path() / "lirvo_help_missing";
  // Only an English folder exists, so the window, opened in German, falls back to it. That is why
  // the message expected below is German while its path runs through "en".
  fs::create_directories(root / "en");
  std::ofstream(root / "contexts.tsv") << "1000\tmain_window\n";
  const THelpPages pages(root);
  TFormHelp window(pages, "de");
  EXPECT_FALSE(window.ShowPage("main_window"));
  ASSERT_EQ(shell.UI().Texts().size(), 1u);
  EXPECT_EQ(shell.UI().Texts()[0], "Hilfedatei nicht gefunden: \r\n" + (root / "en" / "main_window.htm").string());
  // A failed ShowPage must not record the page it was asked for as the current one.
  EXPECT_TRUE(window.CurrentPage().empty());
  fs::remove_all(root);
}

TEST(HelpWindow, ContentsSearchAndLinksBetweenPages) {
  TStartedShell shell("en_GB.UTF-8", {"--lang=en"});
  const THelpPages pages(InstallHelpFolder());
  TFormHelp window(pages, "en");
  EXPECT_GE(window.ContentsList().count(), 20);
  ASSERT_TRUE(window.ShowPage("main_window"));
  EXPECT_EQ(window.ContentsList().currentItem()->text(), "The main window");
  // The contents page has no entry of its own: no other entry stays marked.
  ASSERT_TRUE(window.ShowPage("index"));
  // Asks for the selection, since that is what the user sees as marked.
  EXPECT_TRUE(window.ContentsList().selectedItems().isEmpty());
  // A link to another page opens it in the same language.
  emit window.Viewer().anchorClicked(QUrl(QStringLiteral("results.htm")));
  // The signal is emitted directly and its result is checked without running the event loop.
  // CurrentPage() is the window's own record and ShownPage() the browser's source; the two have to
  // agree after a link is followed.
  EXPECT_EQ(window.CurrentPage(), "results");
  EXPECT_EQ(ShownPage(window), "results");
  EXPECT_TRUE(window.Viewer().toPlainText().contains("all others"));

  window.Search(QStringLiteral("post-iteration"));
  ASSERT_GE(window.SearchHits().count(), 1);
  // Searching alone opens a page: nothing in the test picks a hit before this.
  EXPECT_EQ(window.CurrentPage(), "model");
  window.Search(QStringLiteral("xyzzy"));
  ASSERT_EQ(window.SearchHits().count(), 1);
  // A search without result leaves a single line in the list, which has no flags and so can be
  // neither selected nor activated.
  EXPECT_EQ(window.SearchHits().item(0)->flags(), Qt::NoItemFlags);
  EXPECT_TRUE(shell.UI().Texts().empty());
}

/// A window that names its own help context.
class TTurnoverLikeWindow : public TQ6Window {
 public:
  // 1116 is the context that leads to "results". The class is not among those
  // EveryWindowClassOpensItsOwnPage allows in the class table, so that page can only come from the
  // number set here.
  TTurnoverLikeWindow() { SetHelpContext(this, 1116); }
};

TEST(HelpDesk, F1OpensThePageOfTheWindowOrDialogAtHand) {
  TStartedShell shell("de_DE.UTF-8", {"--lang=de", BundledProject().string()});
  TLirvoMainForm& form = *shell.Form;
  form.show();
  shell.Tick();
  THelpDesk& desk = form.HelpDesk();

  // A page of a window: its own context wins over the class table.
  TTurnoverLikeWindow window;
  // The key goes to a plain child without a context of its own, so the help has to be found
  // through the window around it. The window owns the child and deletes it.
  auto* inner = new QWidget(&window);
  QTest::keyClick(inner, Qt::Key_F1);
  ASSERT_NE(desk.Window(), nullptr);
  EXPECT_EQ(desk.Window()->CurrentPage(), "results");
  EXPECT_TRUE(desk.Window()->isVisible());

  // A dialog the program knows by its class.
  TDlgNewName dialog;
  // The help window opened before is still the one asked here; F1 in the dialog has to change its
  // page.
  QTest::keyClick(&dialog, Qt::Key_F1);
  EXPECT_EQ(desk.Window()->CurrentPage(), "new_objects");
  EXPECT_EQ(HelpContextOf(&dialog), 1012);
  // Anything else answers with the main window's page.
  QWidget stray;
  EXPECT_EQ(HelpContextOf(&stray), kMainWindowHelpContext);
  EXPECT_EQ(HelpContextOf(nullptr), kMainWindowHelpContext);

  form.FindAction("MnuModelDoc")->trigger();
  EXPECT_EQ(desk.Window()->CurrentPage(), "model");
  form.FindAction("ActHelpContents")->trigger();
  EXPECT_EQ(desk.Window()->CurrentPage(), "index");
  // Checked before the trigger, because triggering a disabled action does nothing and the step
  // would pass unnoticed.
  EXPECT_TRUE(form.FindAction("ActHelpTopicSearch")->isEnabled());
  form.FindAction("ActHelpTopicSearch")->trigger();
  EXPECT_TRUE(shell.UI().Texts().empty());
}

TEST(HelpPages, EveryWindowClassOpensItsOwnPage) {
  TStartedShell shell("de_DE.UTF-8", {"--lang=de"});
  const THelpPages pages(InstallHelpFolder());
  // Each window and dialog class the program knows, with the page an analyst
  // looks for there.
  const std::map<std::string, std::string> expected{
      {"TLirvoMainForm", "main_window"},        {"TFormMixer", "mixer"},
      {"TDlgCapacity", "process_editor"},       {"TDlgCapacityPlant", "process_editor"},
      {"TDlgCapacityVerkehrsmittel", "process_editor"},
      {"TDlgCapacityImmat", "transport"},       {"TDlgCapacityMat", "transport"},
      {"TFormMoneyService", "conversion"},      {"TDlgCapacityMoneyService", "conversion"},
      {"TDlgCapacityPipeline", "transport"},    {"TDlgCurrency", "units"},
      {"TDlgExport", "database_export"},        {"TDlgSources", "lists"},
      {"TDlgNewLocation", "locations"},         {"TDlgNewName", "new_objects"},
      {"TDlgNewProcess", "new_objects"},        {"TDlgNewProduct", "new_objects"},
      {"TDlgNewScenario", "new_objects"},       {"TFormReference", "references"},
      {"TFormReferenceHtml", "references"},     {"TDlgRename", "new_objects"},
      {"TDlgReplaceLinks", "new_objects"},      {"TDlgReshandler", "process_editor"},
      {"TDlgRessourceInputs", "process_editor"}, {"TDlgGraphSetColors", "scenarios"},
      {"TFormGraph", "scenarios"},              {"TDlgAskGeneric", "new_objects"},
      {"TDlgAskDuplicate", "new_objects"},      {"TDlgAskInverted", "new_objects"},
      {"TFormUnits", "units"},                  {"TFormCostFactor", "factor_sets"},
      {"TFormGHGFactor", "factor_sets"},        {"TFormExternality", "factor_sets"},
      {"TFormTree", "locations"},               {"TFormLocations", "locations"},
      {"TFormReferenceList", "references"},     {"TDlgCostProcess", "process_editor"},
      {"TFormProcess", "process_editor"},       {"TFormScenarioList", "scenarios"},
      {"TFormScenarioBasic", "scenarios"},      {"TFormRealProcess", "process_editor"},
      {"TFormProcessList", "process_list"},     {"TFormConversion", "conversion"},
      {"TFormBasicMatTransport", "transport"},  {"TFormImmatTransport", "transport"},
      {"TFormMatTransport", "transport"},       {"TFormPipeline", "transport"},
      {"TFormTSMixer", "mixer"},                {"TDlgAskDispatcher", "mixer"},
      {"TFormFilter", "flue_gas"},              {"TFormCombustion", "combustion"},
      {"TFormVerkehrsmittel", "vehicle"},       {"TFormResidualHandler", "conversion"},
      {"TFormEmission", "products"},            {"TFormExtras", "settings"},
      {"TFormInfo", "project_info"},            {"TFormFuelBalance", "results"},
      {"TFormGas", "products"},                 {"TFormImmat", "products"},
      {"TFormNonfuel", "products"},             {"TFormKEA", "results"},
      {"TFormList", "lists"},                   {"TFormResidual", "products"},
      {"TFormRessource", "products"},           {"TFormResult", "results"},
      {"TFormSelProcess", "process_list"},      {"TFormSolidfuel", "products"},
      {"TFormSourceList", "references"},        {"TFormStandard", "standards"},
      {"TFormStoff", "products"},               {"TFormChainGraphic", "chain_graphic"},
      {"TFormTurnover", "results"},             {"TFormResultAir", "results"},
      {"TFormResultGHG", "results"},            {"TFormResultCost", "results"},
      {"TFormProductList", "lists"},            {"TFormTradeOffGraph", "scenarios"},
  };
  std::set<std::string> listed;
  for (const auto& [className, context] : ClassHelpContexts()) {
    // Drops any namespace: "lirvo::TFormGas" becomes "TFormGas". Without a colon rfind returns
    // npos, and adding one wraps to 0, which keeps the whole name.
    const std::string name = className.substr(className.rfind(':') + 1);
    listed.insert(name);
    const auto page = expected.find(name);
    // Must stop the test here, as the next check reads through the iterator. A class newly added
    // to the program's table therefore also needs an entry in the map above.
    ASSERT_NE(page, expected.end()) << name << " has no page in this table";
    EXPECT_EQ(pages.PageOf(context), page->second) << name << " (" << context << ")";
  }
  // The opposite direction: a class that is expected here but has dropped out of the program's
  // table fails by name.
  for (const auto& [name, page] : expected) EXPECT_TRUE(listed.contains(name)) << name;
}

TEST(HelpScreenshot, TheModelDocumentation) {
  TStartedShell shell("de_DE.UTF-8", {"--lang=de", BundledProject().string()});
  shell.Form->show();
  shell.Tick();
  // The help window is fetched and dereferenced next, so the test ends here if the page could not
  // be shown.
  ASSERT_TRUE(shell.Form->HelpDesk().ShowModelDocumentation());
  TFormHelp& window = *shell.Form->HelpDesk().Window();
  window.resize(960, 640);
  // Lets the pending resize and layout work run, so that the picture is taken of the page laid out
  // at the new size.
  QCoreApplication::processEvents();
  const fs::path folder = LIRVO_SCREENSHOT_DIR;
  fs::create_directories(folder);
  // Checks only that the picture could be written, not what it shows.
  ASSERT_TRUE(window.grab().save(QString::fromStdString((folder / "help-model-documentation.png").string()), "PNG"));
}

}  // namespace
}  // namespace lirvo
