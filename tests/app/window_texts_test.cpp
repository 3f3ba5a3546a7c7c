// Texts the windows show, checked in the languages of the catalogues: the
// question before the loaded project goes says what happens to it; no file
// dialog offers the .xls files the program refuses; the help pages name the
// pages of the scenario windows as their tabs read and the command that
// explains a result cell; the owner a scenario workbook shows is named in the
// language of the moment; and a narrow process browser breaks no heading of
// its results inside a word and keeps its list count in sight.
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/owners.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "exchange/workbook/data_raster.h"
#include "exchange/workbook/scenario_workbook.h"
#include "exchange/workbook/workbook.h"
#include "project/project.h"
#include "project/scenario.h"
#include "ui/editors/editor_windows.h"
#include "ui/exchange/exchange_registration.h"
#include "ui/framework/reports/report_services.h"
#include "ui/framework/base/languages.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/windows/object_window.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/browser/process_browser.h"
#include "ui/views/lists/scenario_list.h"
#include "ui/views/view_windows.h"
#include "ui_framework/screenshot.h"
#include "ui_framework/shell_test_support.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using shelltest::TStartedShell;

/// The interface languages with a catalogue.
constexpr const char* kLanguages[] = {"de", "en", "fr", "es", "cs", "pt"};

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// A pattern that offers the old Excel files: "*.xls" not followed by a letter.
bool OffersXls(const std::string& filter) { return std::regex_search(filter, std::regex(R"(\*\.xls([^a-zA-Z]|$))")); }

TEST(WindowTexts, TheQuestionBeforeTheLoadedProjectGoesSaysItsChangesAreDiscarded) {
  // "löscht" in the German id: the translations say what happens (the
  // changes are not kept), not that the project is deleted.
  struct TCase {
    const char* Language;
    std::vector<const char*> Delete;  ///< the language's stems for deleting
    const char* Discard;              ///< the word the translation uses for it
  };
  const TCase cases[] = {
      {"en", {"delete", "remove", "erase"}, "discards"},
      {"fr", {"supprim", "efface", "détrui"}, "abandonne"},
      {"es", {"elimin", "borra", "suprim"}, "descarta"},
      {"cs", {"smaž", "maže", "odstran", "vymaž"}, "zahodí"},
      {"pt", {"elimin", "apaga", "exclu", "suprim"}, "descarta"},
  };
  TStartedShell shell("de_DE.UTF-8", {shelltest::BundledProject().string()});
  shell.Tick();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Language);
    SetUiLanguage(c.Language);
    // "Beenden" with a changed project: the question comes, Cancel keeps everything.
    CurrentProject().Collection(TCollectionSlot::Products)->SetModified(true);
    shell.UI().Clear();
    shell.UI().ScriptAnswers({TMsgResult::Cancel});
    shell.Form->FindAction(QStringLiteral("ActExit"))->trigger();
    ASSERT_EQ(shell.UI().Records().size(), 1u);
    const std::string question = shell.UI().Records().front().text;
    EXPECT_NE(question.find(c.Discard), std::string::npos) << question;
    QString lower = QString::fromStdString(question).toLower();
    for (const char* stem : c.Delete) EXPECT_FALSE(lower.contains(QString::fromUtf8(stem))) << stem << ": " << question;
  }
  SetUiLanguage("de");
  CurrentProject().Collection(TCollectionSlot::Products)->SetModified(false);
}

/// The headless interface that also keeps the filters of the file dialogs.
class TFilterRecorder : public THeadlessUI {
 public:
  std::vector<std::filesystem::path> AskOpenFiles(const std::string& title, const std::filesystem::path& start,
                                                  const std::string& filter) override {
    Filters.push_back(filter);
    return THeadlessUI::AskOpenFiles(title, start, filter);
  }
  std::vector<std::string> Filters;
};

TEST(WindowTexts, NoFileDialogOffersTheXlsFilesTheProgramRefuses) {
  // The catalogues: no translation offers the pattern.
  for (const char* language : kLanguages) {
    if (std::string(language) == "de") continue;
    const std::string po = FileText(fs::path(LIRVO_PO_DIR) / (std::string(language) + ".po"));
    ASSERT_FALSE(po.empty()) << language;
    std::istringstream lines(po);
    for (std::string line; std::getline(lines, line);)
      EXPECT_FALSE(line.rfind("msgstr", 0) == 0 && OffersXls(line)) << language << ": " << line;
  }
  // The dialogs as the commands open them, in every language.
  TStartedShell shell("de_DE.UTF-8", {shelltest::BundledProject().string()}, &RegisterExchangeCommands);
  shell.Tick();
  TFilterRecorder recorder;
  TScopedUserInterface installed(recorder);
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    SetUiLanguage(language);
    recorder.Filters.clear();
    shell.Form->UpdateExtrasActions();
    for (const char* command : {"MnuLoadDataRaster", "MnuUpdateDataraster"}) {
      QAction* action = shell.Form->FindAction(QString::fromLatin1(command));
      ASSERT_TRUE(action->isEnabled()) << command;
      action->trigger();
    }
    QFileDialog open;
    open.setAcceptMode(QFileDialog::AcceptOpen);
    AddExcelFilter(open);
    for (const QString& filter : open.nameFilters()) recorder.Filters.push_back(filter.toStdString());
    ASSERT_EQ(recorder.Filters.size(), 3u);
    for (const std::string& filter : recorder.Filters) {
      EXPECT_NE(filter.find("*.xlsx"), std::string::npos) << filter;
      EXPECT_FALSE(OffersXls(filter)) << filter;
    }
  }
  SetUiLanguage("de");
}

/// The headless interface that keeps the titles of the open and the save
/// dialogs apart; both answer Cancel.
class TFileDialogTitles : public THeadlessUI {
 public:
  std::vector<std::filesystem::path> AskOpenFiles(const std::string& title, const std::filesystem::path& /*start*/,
                                                  const std::string& /*filter*/) override {
    Open.push_back(title);
    return {};
  }
  std::optional<std::filesystem::path> AskFileToWrite(const std::string& title, const std::filesystem::path& /*start*/,
                                                      const std::string& /*filter*/) override {
    Save.push_back(title);
    return std::nullopt;
  }
  std::vector<std::string> Open;
  std::vector<std::string> Save;
};

TEST(WindowTexts, TheDataRasterUpdateAsksForItsFileUnderATitleThatSaysSave) {
  // The update writes the raster it is given: its dialog is a save dialog and
  // its title says so in every language, not the load's "Load" ("Charger").
  struct TCase {
    const char* Language;
    const char* Save;  ///< the language's verb for saving a file
    const char* Load;  ///< and for loading one
  };
  const TCase cases[] = {
      {"de", "speichern", "Lade"},   {"en", "Save", "Load"},       {"fr", "Enregistrer", "Charger"},
      {"es", "Guardar", "Cargar"},   {"cs", "Uložit", "Načíst"},   {"pt", "Guardar", "Carregar"},
  };
  TStartedShell shell("de_DE.UTF-8", {shelltest::BundledProject().string()}, &RegisterExchangeCommands);
  shell.Tick();
  TFileDialogTitles titles;
  TScopedUserInterface installed(titles);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Language);
    SetUiLanguage(c.Language);
    titles.Open.clear();
    titles.Save.clear();
    shell.Form->UpdateExtrasActions();
    shell.Form->FindAction(QStringLiteral("MnuLoadDataRaster"))->trigger();
    shell.Form->FindAction(QStringLiteral("MnuUpdateDataraster"))->trigger();
    ASSERT_EQ(titles.Open.size(), 1u);
    ASSERT_EQ(titles.Save.size(), 1u);
    EXPECT_NE(titles.Open.front().find(c.Load), std::string::npos) << titles.Open.front();
    const std::string& save = titles.Save.front();
    EXPECT_NE(save.find(c.Save), std::string::npos) << save;
    EXPECT_EQ(save.find(c.Load), std::string::npos) << save;
    EXPECT_NE(save, titles.Open.front());
  }
  SetUiLanguage("de");
}

/// The captions of the tabs of `pages`, without their mnemonic marks.
std::vector<std::string> TabCaptions(const QTabWidget& pages) {
  std::vector<std::string> captions;
  for (int i = 0; i < pages.count(); ++i) captions.push_back(pages.tabText(i).remove(QLatin1Char('&')).toStdString());
  return captions;
}

TEST(WindowTexts, TheHelpNamesThePagesOfTheScenarioWindowsAsTheirTabsRead) {
  struct TCase {
    TLanguageItem Item;
    const char* Code;
    const char* ClickOnACell;  ///< what the help said of a click on a result cell
  };
  const TCase cases[] = {{TLanguageItem::German, "de", "Klick auf eine Zelle"},
                         {TLanguageItem::English, "en", "click on a cell"}};
  TStartedShell shell("de_DE.UTF-8", {shelltest::BundledProject().string()}, [] {
    RegisterViewWindows();
    RegisterEditorWindows();
  });
  shell.Tick();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Code);
    ASSERT_TRUE(shell.Form->SwitchLanguage(c.Item, std::string(c.Code)));
    const fs::path help = Q6().InstallDataDir() / "help" / c.Code;
    const std::string scenarios = FileText(help / "scenarios.htm");
    ASSERT_FALSE(scenarios.empty());
    auto* list = dynamic_cast<TFormScenarioList*>(WindowManager().ShowScenarios(kScenarioPageEdit));
    ASSERT_NE(list, nullptr);
    for (const std::string& caption : TabCaptions(*list->PageControl))
      EXPECT_NE(scenarios.find("<b>" + caption + "</b>"), std::string::npos) << "scenario list, tab " << caption;
    // The scenario window of the first scenario.
    TLirvoCollection& all = *ProjectCollection(TCollectionSlot::Scenarios);
    ASSERT_GT(all.Count(), 0);
    auto* scenario = dynamic_cast<TLirvoObject*>(all.Object(0));
    ASSERT_NE(scenario, nullptr);
    const TEditorWindowFactory* factory = FindEditorWindowFactory(scenario->ClassName());
    ASSERT_NE(factory, nullptr);
    std::unique_ptr<TQ6RootObjectWindow> editor = (*factory)(*scenario);
    editor->RunSetupSequence();
    auto* pages = editor->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    ASSERT_NE(pages, nullptr);
    for (const std::string& caption : TabCaptions(*pages))
      EXPECT_NE(scenarios.find("<b>" + caption + "</b>"), std::string::npos) << "scenario window, tab " << caption;
    editor.reset();
    // A result cell is explained by the command of its context menu.
    const std::string results = FileText(help / "results.htm");
    EXPECT_NE(results.find("<b>" + Tr("Erkläre Wert") + "</b>"), std::string::npos);
    EXPECT_EQ(results.find(c.ClickOnACell), std::string::npos);
    shell.Form->CloseAllChildWindows();
  }
  ASSERT_TRUE(shell.Form->SwitchLanguage(TLanguageItem::German, std::string("de")));
}

TEST(WindowTexts, TheOwnerOfAScenarioWorkbookIsNamedInTheLanguageOfTheMoment) {
  // The German raster names the guest "Gast"; a workbook written through it
  // in another language shows the guest in the language it is written in.
  TStartedShell shell("de_DE.UTF-8", {shelltest::BundledProject().string()});
  shell.Tick();
  for (const char* language : {"en", "fr"}) {
    SCOPED_TRACE(language);
    SetUiLanguage(language);
    LoadDataRaster(Q6().InstallDataDir() / "data" / "l-dataraster_de.xlsx");
    ASSERT_TRUE(DataRaster().DataRasterLoaded);
    TLirvoCollection& scenarios = *ProjectCollection(TCollectionSlot::Scenarios);
    auto* scenario = dynamic_cast<TScenario*>(scenarios.Object(0));
    ASSERT_NE(scenario, nullptr);
    scenario->SetOwnerGUID(GuestOwnerGUID);
    TWorkbook book = ScenarioTemplate();
    WriteScenarioWorkbook(*scenario, book);
    const auto& owner = book.FindSheet("ID")->Cell(3, 2);
    EXPECT_FALSE(owner.Formula.empty()) << "the owner is a link into the raster";
    ASSERT_TRUE(std::holds_alternative<std::string>(owner.Value));
    EXPECT_EQ(std::get<std::string>(owner.Value), Tr("Gast"));
    EXPECT_NE(Tr("Gast"), "Gast");
    ClearDataRasterLinks();
  }
  SetUiLanguage("de");
}

/// The lines of `browser`'s laid-out text that begin inside a word: the
/// word's text, where a line broke it.
std::vector<std::string> WordsBrokenAcrossLines(QTextBrowser& browser) {
  std::vector<std::string> broken;
  QTextDocument& document = *browser.document();
  document.documentLayout()->documentSize();  // lays the document out
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    if (!layout) continue;
    const QString text = block.text();
    for (int i = 1; i < layout->lineCount(); ++i) {
      const int start = layout->lineAt(i).textStart();
      if (start <= 0 || start >= text.size()) continue;
      if (text[start - 1].isLetterOrNumber() && text[start].isLetterOrNumber()) broken.push_back(text.toStdString());
    }
  }
  return broken;
}

TEST(WindowTexts, ANarrowProcessBrowserBreaksNoHeadingInsideAWordAndKeepsItsCount) {
  for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    TStartedShell shell(locale, {shelltest::BundledProject().string()}, &RegisterViewWindows);
    shell.Tick();
    shell.Form->resize(1260, 810);
    shell.Form->show();
    auto* browser = dynamic_cast<TFormProcessList*>(WindowManager().Show(TWindowKind::Processes));
    ASSERT_NE(browser, nullptr);
    browser->SetActObject(ProjectCollection(TCollectionSlot::Processes)->Object(0));
    // Tiled beside three others: a narrow window.
    auto* frame = qobject_cast<QMdiSubWindow*>(browser->parentWidget());
    ASSERT_NE(frame, nullptr);
    LetFitInto(*frame, QSize(330, 600));
    frame->resize(330, 600);
    QCoreApplication::processEvents();
    browser->PageControl->setCurrentWidget(browser->hvResults->parentWidget());
    browser->CalculateActProcess();
    QCoreApplication::processEvents();
    QTextBrowser* results = browser->hvResults;
    ASSERT_NE(results, nullptr);
    ASSERT_FALSE(results->toPlainText().isEmpty());
    EXPECT_EQ(WordsBrokenAcrossLines(*results), std::vector<std::string>{});
    // The count "(shown/all)" above the list lies whole inside the window.
    QLabel* count = browser->LblCount;
    ASSERT_TRUE(count->text().startsWith(QLatin1Char('('))) << count->text().toStdString();
    const QRect shown(count->mapTo(browser, QPoint(0, 0)), count->size());
    EXPECT_TRUE(browser->rect().contains(shown))
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height() << " in "
        << browser->width() << "x" << browser->height();
    EXPECT_GE(count->width(), count->fontMetrics().horizontalAdvance(count->text())) << count->text().toStdString();
    test::SaveScreenshot(*frame, QStringLiteral("process-results-narrow-%1.png").arg(QString::fromLatin1(locale).left(2)));
    shell.Form->CloseAllChildWindows();
  }
}

}  // namespace
}  // namespace lirvo
