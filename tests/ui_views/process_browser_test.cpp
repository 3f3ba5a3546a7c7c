// The process browser on the bundled project: its filter controls, the
// single-process calculation and a screenshot.
#include "ui/views/browser/process_browser.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/model_test_support.h"
#include "core/ui_services.h"
#include "core/units.h"
#include "processes/process.h"
#include "project/generic_scenario.h"
#include "ui/framework/windows/child_window.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/chain/chain_graphic.h"
#include "ui/framework/controls/process_filter.h"
#include "ui/framework/controls/size_classes.h"
#include "ui/views/view_windows.h"
#include "ui/framework/controls/entry_field.h"
#include "ui_framework/dialog_test_support.h"
#include "ui_framework/shell_test_support.h"
#include "temp_folder.h"
#include "ui/framework/reports/framed_print.h"
#include "ui/framework/grids/grid_model.h"
#include "core/bitmap.h"
#include "ui/framework/controls/glyphs.h"
#include "ui/framework/controls/object_glyph.h"
#include "project/project.h"
#include "refdata/balance_products.h"
#include "refdata/locations.h"
#include "refdata/product_collection.h"
#include "ui/framework/reports/printing.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QMenu>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QTabWidget>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

// Starts a shell on the bundled project for each test; a browser test opens the window, sets the
// active object or the filter, and checks pages or rows against the collection. The child windows
// close in the destructor's body, before Shell itself is destroyed.
class ProcessBrowserOnBundledProject : public ::testing::Test {
 protected:
  ProcessBrowserOnBundledProject() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
  }
  ~ProcessBrowserOnBundledProject() override { Shell.Form->CloseAllChildWindows(); }

  TFormProcessList* Open() { return dynamic_cast<TFormProcessList*>(WindowManager().Show(TWindowKind::Processes)); }

  TStartedShell Shell;
};

TEST_F(ProcessBrowserOnBundledProject, ListsEveryProcessAndNarrowsByType) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  const int all = ProjectCollection(TCollectionSlot::Processes)->Count();
  EXPECT_EQ(browser->Model().rowCount(), all);
  EXPECT_EQ(browser->cbProcType->count(), kProcessTypeCount);
  EXPECT_EQ(browser->cbTimeRef->count(), kTimeRefBucketCount);
  browser->cbProcType->setCurrentIndex(kProcMixer);
  browser->FillList();
  EXPECT_GT(browser->Model().rowCount(), 0);
  EXPECT_LT(browser->Model().rowCount(), all);
  // A type other than combustion clears the standard; the standard narrows the type to combustion.
  if (browser->cbStandards->count() > 1) {
    // Checked when there is a standard besides entry 0. The two boxes act on each other at once,
    // with no FillList in between, and giving up the standard leaves a null GUID in the filter.
    browser->cbStandards->setCurrentIndex(1);
    EXPECT_EQ(browser->cbProcType->currentIndex(), kProcCombustion);
    browser->cbProcType->setCurrentIndex(kProcMixer);
    EXPECT_EQ(browser->cbStandards->currentIndex(), 0);
    EXPECT_TRUE(browser->Filter().Process.Standard.IsNull());
  }
  browser->cbProcType->setCurrentIndex(kProcAll);
  browser->FillList();
  EXPECT_EQ(browser->Model().rowCount(), all);
  const QString dir = LIRVO_SCREENSHOT_DIR;
  QDir().mkpath(dir);
  browser->resize(1100, 700);
  browser->PageControl->setCurrentIndex(2);
  EXPECT_TRUE(browser->grab().save(dir + "/process_browser.png"));
}

TEST_F(ProcessBrowserOnBundledProject, TheSingleProcessCalculationLeavesTheBalanceOutOfDate) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  browser->SetActObject(processes->Object(0));
  // The balance is brought to its full state first; the state expected afterwards is then a step
  // back caused by the single run.
  Q6().ReachCalcState(TCalcState::ResultsComputed);
  browser->CalculateActProcess();
  // The run's own rule: the balance's results are gone, the product lists stay filtered.
  EXPECT_EQ(Q6().CalcState(), TCalcState::ProductListsFiltered);
  EXPECT_FALSE(browser->hvResults->toPlainText().isEmpty());
}

TEST_F(ProcessBrowserOnBundledProject, PicturesOfLinkedObjectsAreTheFlagsAndTheObjectsOwn) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  const TQ6Window& window = *browser;
  // The picture names a process's page gives its location and category
  // ("loc:{GUID}", "cat:{GUID}" as their image tags write them).
  const QRegularExpression source(QStringLiteral("src=\"([^\"]*)\""));
  // Takes the picture name out of the tag the object itself writes, so the test asks for what a
  // page would ask for. A tag without a src gives an empty name.
  const auto nameIn = [&source](const std::string& tag) {
    return source.match(QString::fromStdString(tag)).captured(1);
  };
  // Two null images compare equal, so the loop would also pass if no flag were found; the counts
  // tell how much was really compared, and flags must end above 0.
  int flags = 0;
  int pictures = 0;
  TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  for (int i = 0; i < processes->Count(); ++i) {
    const auto* process = dynamic_cast<const TProzess*>(processes->Object(i));
    ASSERT_NE(process, nullptr);
    const TQ6Location& location = process->GetLocation();
    const QImage flag = window.GetHtmlImage(nameIn(location.GetImageTag()));
    EXPECT_EQ(flag, LocationFlagImage(location)) << process->GetName();
    flags += flag.isNull() ? 0 : 1;
    if (const TLirvoObject* category = process->GetCategory()) {
      const QImage picture = window.GetHtmlImage(nameIn(category->GetImageTag()));
      // A category without a bitmap of its own must give a null picture; with one, the picture
      // must equal that bitmap turned into an image.
      const TBitmap* own = category->GetBitmap(TBitmapSource::bmp_Self);
      EXPECT_EQ(picture.isNull(), own == nullptr) << category->GetName();
      if (own) {
        EXPECT_EQ(picture, ImageOf(*own));
      }
      pictures += picture.isNull() ? 0 : 1;
    }
  }
  EXPECT_GT(flags, 0) << "no process of the bundled project lies in a country with a flag";
  // Names without an object go on to the window's own pictures: the badge
  // of the active process stays on its page.
  EXPECT_TRUE(window.GetHtmlImage(QStringLiteral("prd:{00000000-0000-0000-0000-000000000001}")).isNull());
  // The badge name takes the GUID without its braces: one character off each end, so size - 2 are
  // left.
  const std::string guid = processes->Object(0)->GUIDString();
  EXPECT_FALSE(
      window.GetHtmlImage(QString::fromStdString("badge:" + guid.substr(1, guid.size() - 2))).isNull());
  std::cout << "[          ] pictures of linked objects: " << flags << " flags, " << pictures << " categories\n";
}

/// The pages of a PDF file: its page objects ("/Type /Page", not "/Pages").
int PdfPageCount(const std::string& pdf) {
  int pages = 0;
  // "/Type /Page" is 11 characters long, so at + 11 is the character behind it: an s there makes
  // it a node of the page tree, which is not counted. One tree node and three pages give four
  // finds and the answer 3. The search needs the page objects to stand uncompressed in the file.
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at + 11, 1, "s") != 0) ++pages;
  return pages;
}

/// True when some pixel of `rows` of `image` is not white.
bool InkIn(const QImage& image, int top, int bottom) {
  // The row bottom itself is not looked at, and both ends are held to the image's height. The
  // pixels are compared with opaque white, so the image must have been filled with white before
  // painting.
  for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
  return false;
}

// The left text holds the names of the placeholders. Replacing one after the other would put the
// right text into the left one, so text already inserted must not be searched again.
TEST(PageFrameLine, TheTextsTakeThePlaceholdersOnceWhateverTheyHold) {
  QTextDocument line;
  line.setHtml(PageFrameLine(QStringLiteral("Anlage #right und #left"), QStringLiteral("Seite 7")));
  EXPECT_EQ(line.toPlainText().simplified().toStdString(), "Anlage #right und #left Seite 7");
}

TEST_F(ProcessBrowserOnBundledProject, TheResultsPagePrintsWithHeaderAndFooter) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  TLirvoObject* process = ProjectCollection(TCollectionSlot::Processes)->Object(0);
  browser->SetActObject(process);
  browser->CalculateActProcess();
  ASSERT_FALSE(browser->hvResults->toPlainText().isEmpty());

  // The header names the process, the footer the date and the page.
  const TPageFrame frame = browser->ResultsPageFrame();
  QTextDocument header;
  header.setHtml(frame.Header(1));
  EXPECT_EQ(header.toPlainText().trimmed().toStdString(), process->GetName());
  QTextDocument footer;
  footer.setHtml(frame.Footer(3));
  EXPECT_TRUE(footer.toPlainText().contains(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)));
  EXPECT_TRUE(footer.toPlainText().trimmed().endsWith(QStringLiteral("Seite 3")));

  // A page painted as the printer gets it: ink at the top, in the body and at the bottom.
  QImage page(595, 842, QImage::Format_RGB32);
  // A new QImage holds undefined pixels; without the fill InkIn could find ink that nobody
  // painted.
  page.fill(Qt::white);
  const TFramedPages pages(*browser->hvResults->document(), page, page.size(), frame);
  ASSERT_GE(pages.PageCount(), 2);
  {
    // The block ends the painter before the image is saved and its pixels are read.
    QPainter painter(&page);
    pages.PaintPage(painter, 2);
  }
  const QString dir = LIRVO_SCREENSHOT_DIR;
  QDir().mkpath(dir);
  EXPECT_TRUE(page.save(dir + "/process_browser_results_print.png"));
  // Three bands of the 842 rows: the first 20 for the header, 100 to 699 for the report, the last
  // 22 for the footer.
  EXPECT_TRUE(InkIn(page, 0, 20));
  EXPECT_TRUE(InkIn(page, 100, 700));
  EXPECT_TRUE(InkIn(page, 820, 842));

  // Printed to a PDF file: every page, or the pages chosen; elsewhere the info page prints.
  const test::TTempFolder folder;
  const std::filesystem::path pdf = folder.Path() / "ergebnisse.pdf";
  // Read by the chooser through a reference at each print, so the test changes it between prints.
  // Left as made, it prints the whole report.
  TPrintAnswer answer;
  int maxPage = 0;
  // Takes the place of the print dialog: it sends the printer to a PDF file, hands over the answer
  // and agrees by returning true. It refers to locals of the test, so the former chooser is put
  // back at the end.
  const TPrinterChooser before = SetPrinterChooser([&](QPrinter& printer, int, int max, TPrintAnswer& chosen) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    chosen = answer;
    maxPage = max;
    return true;
  });
  const auto printed = [&] {
    // The old file goes first, so a print that writes nothing gives an empty string and not the
    // result of the print before.
    std::filesystem::remove(pdf);
    browser->PrintObject();
    std::ifstream in(pdf, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  browser->PageControl->setCurrentWidget(browser->hvResults->parentWidget());
  const std::string all = printed();
  ASSERT_EQ(all.substr(0, 5), "%PDF-");
  EXPECT_EQ(maxPage, 9999);
  const int allPages = PdfPageCount(all);
  EXPECT_GE(allPages, 2);
  // From page 2 to page 2, both included: one page.
  answer = TPrintAnswer{TPrintRange::PageRange, 2, 2};
  EXPECT_EQ(PdfPageCount(printed()), 1);
  // Back to the whole document, as the range would otherwise stay for the info page too.
  answer = TPrintAnswer{TPrintRange::AllPages, 0, 0};
  browser->PageControl->setCurrentIndex(0);
  const std::string info = printed();
  EXPECT_EQ(info.substr(0, 5), "%PDF-");
  EXPECT_GE(PdfPageCount(info), 1);
  SetPrinterChooser(before);
}

/// Copies of the first processes under the name "Kopie N", which nothing uses.
std::vector<TLirvoObject*> AddCopies(TLirvoCollection& processes, int count) {
  std::vector<TLirvoObject*> copies;
  // A count of 0 adds nothing, which the comparison test relies on when the project is large
  // enough already.
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<TLirvoObject> copy = processes.Object(i)->Duplicate();
    copy->SetDomName("Kopie " + std::to_string(i + 1));
    copy->SetEngName("Kopie " + std::to_string(i + 1));
    // With the owner cleared a copy counts as the user's own: DeleteAllShown deletes such copies
    // and spares one with another user's GUID.
    copy->SetOwnerGUID(TGUID{});
    copies.push_back(&processes.AddObject(std::move(copy)));
  }
  return copies;
}

TEST_F(ProcessBrowserOnBundledProject, TheComparisonTakesTheFirstTwentyRowsInListOrder) {
  TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  // More rows than a comparison takes, whatever the project holds.
  const int shown = std::max(25, processes->Count());
  AddCopies(*processes, shown - processes->Count());
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  ASSERT_EQ(browser->Model().rowCount(), shown);
  std::vector<TProzess*> rows;
  browser->ForEachVisibleObject([&](TLirvoObject& object) { rows.push_back(dynamic_cast<TProzess*>(&object)); });
  const int scenariosBefore = ProjectCollection(TCollectionSlot::Scenarios)->Count();

  auto* scenario = dynamic_cast<TLirvoScenario*>(browser->CreateComparisonScenario());
  ASSERT_NE(scenario, nullptr);
  TLirvoCollection* scenarios = ProjectCollection(TCollectionSlot::Scenarios);
  EXPECT_EQ(scenarios->Count(), scenariosBefore + 1);
  EXPECT_EQ(scenarios->ActObject(), scenario);
  EXPECT_TRUE(scenarios->Modified());
  EXPECT_EQ(scenario->DomName().rfind("Szenario ", 0), 0u) << scenario->DomName();
  EXPECT_EQ(scenario->EngName().rfind("Scenario ", 0), 0u) << scenario->EngName();
  for (int i = 1; i <= 20; ++i) {
    TLirvoScenarioOption* option = scenario->GenericOption(i);
    ASSERT_NE(option, nullptr) << i;
    EXPECT_EQ(option->DomName(), rows[i - 1]->DomName()) << i;
    int demands = 0;
    for (TLirvoDemand group : kAllDemandGroups) {
      // A demand of one display unit is 1 / w() in base units, w() being the number of display
      // units in one base unit: 0.001 at w() = 1000.
      for (int k = 0; k < option->GetCountDemands(group); ++k) {
        ++demands;
        // One display unit of the output, in base units.
        EXPECT_DOUBLE_EQ(option->GetDemand(group, k), 1.0 / rows[i - 1]->ErzeugnisEinheit().w()) << i;
      }
    }
    // A flue-gas treatment has no product a scenario could ask for.
    EXPECT_EQ(demands, DemandGroupOf(*rows[i - 1]) ? 1 : 0) << rows[i - 1]->GetName();
  }
}

TEST_F(ProcessBrowserOnBundledProject, TheComparisonLeavesOutOnlyWhatFitsNoDemandGroupAndNamesItOnce) {
  // Four copies of bundled processes; two of them are coal trains whose
  // output was made a residue, which no demand group of a scenario takes.
  TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  auto slag = std::make_unique<TReststoff>();
  slag->InitValues();
  slag->SetDomName("Schlacke");
  slag->SetEngName("Slag");
  TLirvoObject& residue = ProjectProducts()->AddObject(std::move(slag));
  // A and B are copies of the same transport and differ in the residue alone, so leaving B out can
  // have no other cause. Fitting and unfitting copies alternate, so the options must close up over
  // the gap.
  const struct {
    const char* Original;
    const char* Copy;
    bool Residue;
  } copies[] = {{"Kohle-Bahntransport Rotterdam–Kraftwerk", "Kopie A", false},
                {"Kohle-Bahntransport Rotterdam–Kraftwerk", "Kopie B", true},
                {"Stromnetz", "Kopie C", false},
                {"Eisenerz-Bahntransport", "Kopie D", true}};
  for (const auto& c : copies) {
    auto* original = dynamic_cast<TLirvoObject*>(processes->GetLirvoObjectByName(c.Original));
    ASSERT_NE(original, nullptr) << c.Original;
    std::unique_ptr<TLirvoObject> copy = original->Duplicate();
    copy->SetDomName(c.Copy);
    copy->SetEngName(c.Copy);
    copy->SetOwnerGUID(TGUID{});
    auto& process = dynamic_cast<TProzess&>(processes->AddObject(std::move(copy)));
    if (c.Residue) process.SetErzeugnis(&residue);
  }
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  browser->Filter().SetSearchWords("Kopie");
  browser->FillList();
  ASSERT_EQ(browser->Model().rowCount(), 4);
  const std::size_t messagesBefore = Shell.UI().Texts().size();

  auto* scenario = dynamic_cast<TLirvoScenario*>(browser->CreateComparisonScenario());
  ASSERT_NE(scenario, nullptr);
  EXPECT_EQ(ProjectCollection(TCollectionSlot::Scenarios)->ActObject(), scenario);
  // One option per process that fits, in list order, each asking one unit
  // of the process's output.
  ASSERT_EQ(scenario->CountOptions(), 2);
  const char* const fitting[] = {"Kopie A", "Kopie C"};
  for (int i = 1; i <= 2; ++i) {
    TLirvoScenarioOption* option = scenario->GenericOption(i);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->DomName(), fitting[i - 1]);
    ASSERT_EQ(option->GetCountDemands(TLirvoDemand::gdEnergy), 1);
    // The demand is followed to the process it is linked to: the option must not just bear the
    // right name but ask that very process for its output.
    const auto* process = dynamic_cast<const TProzess*>(option->GetDemandInput(TLirvoDemand::gdEnergy, 0)->GetLinkObject());
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->GetName(), fitting[i - 1]);
    EXPECT_DOUBLE_EQ(option->GetDemand(TLirvoDemand::gdEnergy, 0), 1.0 / process->ErzeugnisEinheit().w());
  }
  // One message names both left out.
  const std::vector<std::string>& texts = Shell.UI().Texts();
  ASSERT_EQ(texts.size(), messagesBefore + 1);
  EXPECT_EQ(texts.back(), "Kopie B, Kopie D kann (hier) nicht eingefügt werden.");
}

TEST_F(ProcessBrowserOnBundledProject, DeleteAllShownAsksAndSparesWhatIsUsedOrNotTheUsers) {
  TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  const int original = processes->Count();
  std::vector<TLirvoObject*> copies = AddCopies(*processes, 3);
  copies[2]->SetOwnerGUID(modeltest::TestGUID(0x0E, 9));  // another user's: not to be deleted
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  THeadlessUI& ui = Shell.UI();

  // Unfiltered: refused.
  EXPECT_EQ(browser->DeleteAllShown(), 0);
  ASSERT_FALSE(ui.Texts().empty());
  EXPECT_EQ(ui.Texts().back(), "Please filter list");
  EXPECT_EQ(processes->Count(), original + 3);

  // The original processes are used by one another or by scenarios: the
  // first shown one used from outside the list blocks the deletion.
  browser->Filter().SetSearchWords("Strommix");
  browser->FillList();
  ASSERT_EQ(browser->Model().rowCount(), 1);
  EXPECT_EQ(browser->DeleteAllShown(), 0);
  EXPECT_NE(ui.Texts().back().find("uses one of the shown processes."), std::string::npos) << ui.Texts().back();
  EXPECT_EQ(processes->Count(), original + 3);

  // The copies, used by nobody: No keeps them, Yes deletes the user's own only.
  browser->Filter().SetSearchWords("Kopie");
  browser->FillList();
  ASSERT_EQ(browser->Model().rowCount(), 3);
  ui.ScriptAnswers({TMsgResult::No});
  EXPECT_EQ(browser->DeleteAllShown(), 0);
  EXPECT_EQ(processes->Count(), original + 3);
  ui.ScriptAnswers({TMsgResult::Yes});
  // Of the three rows two are deleted; copies[0] and copies[1] point to nothing from here on, so
  // the checks below use copies[2] alone.
  EXPECT_EQ(browser->DeleteAllShown(), 2);
  EXPECT_EQ(processes->Count(), original + 1);
  EXPECT_NE(processes->GetLirvoObjectByGUID(copies[2]->GetGUID()), nullptr);
  // The list has shrunk from 3 rows to 1 without a FillList in the test: it is refreshed along
  // with the deletion.
  EXPECT_EQ(browser->Model().rowCount(), 1);
}

TEST_F(ProcessBrowserOnBundledProject, TheChainPageAndWindowFollowTheActiveProcess) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  // Two processes in turn, so that a chain page which stayed with the first would be noticed.
  for (int i : {0, 1}) {
    TLirvoObject* process = processes->Object(i);
    browser->SetActObject(process);
    browser->ShowActObject();
    EXPECT_EQ(browser->ChainPage()->Root(), process->GetGUID());
    EXPECT_FALSE(browser->ChainPage()->Layout().Empty());
  }
  // "Prozesskettenbild" opens a window of its own on the active process.
  QAction* chain = browser->PopupMenu()->findChild<QAction*>("ActChainGraphic");
  ASSERT_NE(chain, nullptr);
  ASSERT_TRUE(chain->isEnabled());
  chain->trigger();
  auto* window = dynamic_cast<TFormTree*>(ActiveChildWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->View().Root(), processes->Object(1)->GetGUID());
}


TEST_F(ProcessBrowserOnBundledProject, ThePagesFollowAChangeOfAnObjectTheProcessLinksTo) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  // The first process whose page names an object it links to: a product, a
  // source, a category or a reference.
  TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  TLirvoObject* process = nullptr;
  TLirvoObject* linked = nullptr;
  // Stops at the first hit with process and linked as a pair; process is then also the active
  // object of the browser. The conditions on linked end the loops over the processes and the
  // candidates, the break the one over the slots.
  for (int i = 0; i < processes->Count() && !linked; ++i) {
    process = processes->Object(i);
    browser->SetActObject(process);
    browser->ShowActObject();
    const QString page = browser->hvInfo->toHtml();
    for (TCollectionSlot slot : {TCollectionSlot::Products, TCollectionSlot::Sources, TCollectionSlot::Categories,
                                 TCollectionSlot::References}) {
      TLirvoCollection* list = ProjectCollection(slot);
      for (int j = 0; list && j < list->Count() && !linked; ++j) {
        TLirvoObject* candidate = list->Object(j);
        // Both must hold: the link, because the browser goes by it when an object changes, and the
        // name in the page, because the test watches it there. The search is in HTML, where a name
        // with a character such as & is written differently and would not be found.
        if (process->HasLinkTo(candidate) && page.contains(QString::fromStdString(candidate->GetName())))
          linked = candidate;
      }
      if (linked) break;
    }
  }
  ASSERT_NE(linked, nullptr) << "no process page names an object it links to";
  const std::string name = linked->DomName();
  const std::string engName = linked->EngName();
  linked->SetDomName("Umbenannt von anderswo");
  linked->SetEngName("Umbenannt von anderswo");
  // Sent by hand after the renaming; the page must follow from the notice, as the test does not
  // call ShowActObject again.
  emit ModelNotices().ObjectChanged(linked);
  EXPECT_TRUE(browser->hvInfo->toHtml().contains(QStringLiteral("Umbenannt von anderswo")));
  // An object the process does not link to leaves the page as it is.
  TLirvoObject* other = nullptr;
  // The object must be neither the process itself nor one it links to, or a rebuild of the page
  // would be right.
  for (int i = 0; i < processes->Count() && !other; ++i)
    if (processes->Object(i) != process && !process->HasLinkTo(processes->Object(i))) other = processes->Object(i);
  ASSERT_NE(other, nullptr);
  // The emptied page serves as a marker: if the notice made the browser build the page again,
  // there would be text in it.
  browser->hvInfo->clear();
  emit ModelNotices().ObjectChanged(other);
  EXPECT_TRUE(browser->hvInfo->toPlainText().isEmpty());
  linked->SetDomName(name);
  linked->SetEngName(engName);
  // The names are put back and announced, so the page is built once more, now with the old name.
  emit ModelNotices().ObjectChanged(linked);
  EXPECT_FALSE(browser->hvInfo->toHtml().contains(QStringLiteral("Umbenannt von anderswo")));
}

TEST_F(ProcessBrowserOnBundledProject, TheSizeRangeIsShownAndTypedInTheDisplayUnit) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  browser->cbProcType->setCurrentIndex(kProcEnergyConversion);
  TPhysEinheit* unit = SizeClassUnit(browser->TypeFilterSizeClass());
  ASSERT_NE(unit, nullptr);
  ASSERT_GE(unit->Count(), 2);
  const int before = unit->No();
  // Switches to a unit other than the present one: from 1 to 2, from elsewhere to 1. That takes at
  // least two units, hence the check above.
  unit->SetNo(before == 1 ? 2 : 1);
  static_cast<TQ6Window*>(browser)->UpDateUnit(*unit);
  const double factor = unit->w();
  // At a factor of 1 base and display figures are the same, and the checks below could not tell
  // them apart.
  ASSERT_NE(factor, 1.0);
  EXPECT_EQ(browser->lblSizeUnit->text().toStdString(), unit->Name());
  const double upper = browser->Filter().Process.SizeTo;
  EXPECT_DOUBLE_EQ(browser->sfPowerTo->UValue(), upper);
  // UValue is the figure in base units and stays equal to the filter's; ShownNumber is what the
  // user reads. With a factor of 1000 an upper limit of 0.5 is shown as 500.
  EXPECT_DOUBLE_EQ(browser->sfPowerTo->ShownNumber(), upper * factor);
  // A typed size is taken in the unit shown and kept in base units, for
  // this window and for the size class.
  dialogtest::TypeInto(browser->sfPowerFrom, QLocale().toString(5.0));
  // With a factor of 1000 the 5 typed is kept as 5 / 1000 = 0.005.
  EXPECT_DOUBLE_EQ(browser->Filter().Process.SizeFrom, 5.0 / factor);
  EXPECT_DOUBLE_EQ(GetSizeFrom(browser->TypeFilterSizeClass()), 5.0 / factor);
  // The chosen unit and the lower size of the class are kept outside the window, so both are put
  // back for the tests that follow.
  unit->SetNo(before);
  SetSizeFrom(browser->TypeFilterSizeClass(), 0);
}

}  // namespace
}  // namespace lirvo
