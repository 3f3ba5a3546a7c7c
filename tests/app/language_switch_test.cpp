// Switching the language on the bundled project: in each of the six
// languages the main window's menus, the scenario list, a result window, the
// settings dialog, the units window and the editors of a combustion plant and
// of a scenario show no text that the catalogue of that language would have
// translated, and the units and settings show none left from the language
// before.
#include "core/translate.h"
#include "ui/framework/base/languages.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/windows/window_manager.h"
#include "ui_framework/screenshot.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "project/project.h"
#include "ui/framework/dialogs/settings_dialog.h"
#include "ui/framework/base/languages.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/windows/object_window.h"
#include "ui/framework/windows/units_window.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/editors/editor_windows.h"
#include "ui/exchange/exchange_registration.h"
#include "ui/views/lists/scenario_list.h"
#include "ui/views/view_windows.h"
#include "ui_editors/editor_test_support.h"
#include "ui_framework/shell_test_support.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

/// A caption as its German id reads: without the mnemonic marks and without
/// the shortcut the menus add after a tab.
std::string AsTextId(const QString& caption) {
  QString text = caption.section(QLatin1Char('\t'), 0, 0);
  text.replace(QLatin1String("&&"), QLatin1String("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1String("\x01"), QLatin1String("&"));
  return text.trimmed().toStdString();
}

/// The language menu names each language in that language itself.
bool IsLanguageItem(const QAction& action) {
  for (const TLanguageEntry& entry : LanguageEntries())
    if (action.objectName() == QLatin1String(entry.ObjectName)) return true;
  return false;
}

class TVisibleTexts {
 public:
  void Add(const QString& caption, const QObject* where = nullptr) {
    const std::string text = AsTextId(caption);
    if (text.empty()) return;
    FTexts.emplace(text, where ? where->metaObject()->className() + std::string(" ") +
                                     where->objectName().toStdString()
                               : std::string());
  }

  void AddMenu(const QMenu& menu) {
    Add(menu.title());
    for (const QAction* action : menu.actions()) {
      if (action->isSeparator() || IsLanguageItem(*action)) continue;
      Add(action->text(), action);
      Add(action->toolTip() == action->text() ? QString() : action->toolTip(), action);
      if (const QMenu* sub = action->menu()) AddMenu(*sub);
    }
  }

  void AddMainWindow(TLirvoMainForm& form) {
    for (const QAction* action : form.menuBar()->actions()) {
      Add(action->text());
      if (const QMenu* menu = action->menu()) AddMenu(*menu);
    }
    for (const QToolBar* bar : form.findChildren<QToolBar*>())
      for (const QAction* action : bar->actions()) Add(action->toolTip());
  }

  /// What a window shows of its own: title, captions, tabs, boxes, headings
  /// and the cells of its tables (the rows of a result table are named by
  /// catalogue texts too).
  void AddWindow(QWidget& window) {
    Add(window.windowTitle());
    for (const QLabel* label : window.findChildren<QLabel*>()) Add(label->text(), label);
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) Add(button->text(), button);
    for (const QGroupBox* box : window.findChildren<QGroupBox*>()) Add(box->title(), box);
    for (const QTabWidget* tabs : window.findChildren<QTabWidget*>())
      for (int i = 0; i < tabs->count(); ++i) Add(tabs->tabText(i), tabs);
    for (const QComboBox* combo : window.findChildren<QComboBox*>())
      for (int i = 0; i < combo->count(); ++i) Add(combo->itemText(i), combo);
    for (const QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) AddModel(*view);
  }

  /// The texts a translation would have changed: a German id still shown.
  /// Each with the widget that showed it.
  std::map<std::string, std::string> Untranslated() const {
    std::map<std::string, std::string> left;
    for (const auto& [text, where] : FTexts)
      if (Tr(text) != text) left.emplace(text, where);
    return left;
  }

  std::size_t Count() const { return FTexts.size(); }
  const std::map<std::string, std::string>& Texts() const { return FTexts; }

 private:
  void AddModel(const QAbstractItemView& view) {
    const QAbstractItemModel& model = *view.model();
    const int rows = std::min(model.rowCount(), 200);
    const int columns = std::min(model.columnCount(), 30);
    for (int column = 0; column < columns; ++column) Add(model.headerData(column, Qt::Horizontal).toString(), &view);
    for (int row = 0; row < rows; ++row) {
      Add(model.headerData(row, Qt::Vertical).toString(), &view);
      for (int column = 0; column < columns; ++column) Add(model.index(row, column).data().toString(), &view);
    }
  }

  std::map<std::string, std::string> FTexts;  ///< text and the widget that first showed it
};

/// The German ids of the program's catalogue (single-line entries).
std::vector<std::string> CatalogueIds() {
  std::ifstream po(LIRVO_PO_DIR "/en.po");
  std::vector<std::string> ids;
  std::string line;
  while (std::getline(po, line)) {
    if (line.rfind("msgid \"", 0) != 0 || line.size() < 9 || line.back() != '"') continue;
    std::string id;
    for (std::size_t i = 7; i + 1 < line.size(); ++i) {
      if (line[i] == '\\' && i + 2 < line.size()) {
        const char c = line[++i];
        id += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
      } else {
        id += line[i];
      }
    }
    if (!id.empty()) ids.push_back(id);
  }
  return ids;
}

/// Each catalogue text as the current language translates it.
std::map<std::string, std::string> Translations(const std::vector<std::string>& ids) {
  std::map<std::string, std::string> translated;
  for (const std::string& id : ids) translated.emplace(id, Tr(id));
  return translated;
}

/// The texts of `shown` that the language before translated one way and the
/// present language another: left over from the switch.
std::map<std::string, std::string> LeftFromBefore(const std::map<std::string, std::string>& shown,
                                                  const std::map<std::string, std::string>& before,
                                                  const std::map<std::string, std::string>& now) {
  std::set<std::string> current;
  for (const auto& [id, text] : now) current.insert(text);
  std::set<std::string> stale;
  for (const auto& [id, text] : before)
    if (now.at(id) != text && !current.count(text)) stale.insert(text);
  std::map<std::string, std::string> left;
  for (const auto& [text, where] : shown)
    if (stale.count(text)) left.emplace(text, where);
  return left;
}

std::string Listing(const std::map<std::string, std::string>& texts) {
  std::string listing;
  for (const auto& [text, where] : texts) listing += "\n  \"" + text + "\" in " + where;
  return listing;
}

using test::OpenEditor;

void Shoot(QWidget& window, const QString& file) {
  test::ShowAndSaveScreenshot(window, file);
}

class LanguageSwitch : public ::testing::Test {
 protected:
  LanguageSwitch() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
    RegisterEditorWindows();
    RegisterExchangeCommands();
    Shell.Form->resize(1200, 800);
  }
  ~LanguageSwitch() override {
    Shell.Form->CloseAllChildWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  /// The scenario list on its results page with the first scenario chosen,
  /// and the air-emission result window it opens.
  std::pair<QWidget*, QWidget*> OpenScenarioListAndResult() {
    auto* list = dynamic_cast<TFormScenarioList*>(WindowManager().ShowScenarios(kScenarioPageResults));
    if (list == nullptr) return {};
    list->resize(1000, 560);
    list->ShowResult(TWindowKind::AirResult);
    QCoreApplication::processEvents();
    QWidget* result = WindowManager().Window(TWindowKind::AirResult);
    if (result) result->resize(1000, 560);
    QCoreApplication::processEvents();
    return {list, result};
  }

  TStartedShell Shell;
};

TEST_F(LanguageSwitch, NoWindowOfTheSixLanguagesShowsATextItsCatalogueTranslates) {
  Shell.Form->show();
  const std::vector<std::string> ids = CatalogueIds();
  ASSERT_GT(ids.size(), 1000u);
  TProzess* plant = nullptr;
  CurrentProject().Processes()->ForEachProcess([&plant](TProzess& process) {
    if (!plant && process.ClassName() == "TVerbrennung") plant = &process;
  });
  ASSERT_NE(plant, nullptr);
  TLirvoObject* scenario = CurrentProject().Collection(TCollectionSlot::Scenarios)->Object(0);
  ASSERT_NE(scenario, nullptr);
  std::map<std::string, std::string> before = Translations(ids);
  for (const TLanguageEntry& entry : LanguageEntries()) {
    if (!entry.Offered) continue;
    SCOPED_TRACE(entry.TranslationCode);
    ASSERT_TRUE(Shell.Form->SwitchLanguage(entry.Item, std::string(entry.TranslationCode)));
    ASSERT_EQ(CurrentUiLanguage(), entry.TranslationCode);
    const std::map<std::string, std::string> now = Translations(ids);

    auto [list, result] = OpenScenarioListAndResult();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(result, nullptr);
    TVisibleTexts texts;
    texts.AddMainWindow(*Shell.Form);
    texts.AddWindow(*list);
    texts.AddWindow(*result);
    // The walk saw the windows, not an empty frame.
    EXPECT_GT(texts.Count(), 150u);

    // Units and settings show only texts of the program: none may be left
    // from the language before.
    TVisibleTexts ownTexts;
    TFormUnits* units = ShowUnits();
    ASSERT_NE(units, nullptr);
    for (int page = 0; page < units->Pages()->count(); ++page) {
      units->Pages()->setCurrentIndex(page);
      ownTexts.AddWindow(*units);
    }
    TFormExtras settings(Shell.Form.get(), QDir::tempPath().toStdString());
    settings.SetupValues(true);
    ownTexts.AddWindow(settings);
    // Every page's tab shows whole as the dialog opens: none behind the scroll arrows.
    settings.show();
    QCoreApplication::processEvents();
    const QTabBar& tabs = *settings.Pages()->tabBar();
    for (int page = 0; page < tabs.count(); ++page)
      EXPECT_TRUE(tabs.rect().contains(tabs.tabRect(page))) << tabs.tabText(page).toStdString();
    for (const auto& [text, where] : ownTexts.Texts()) texts.Add(QString::fromStdString(text));
    const std::map<std::string, std::string> stale = LeftFromBefore(ownTexts.Texts(), before, now);
    EXPECT_TRUE(stale.empty()) << stale.size() << " texts left from the language before:" << Listing(stale);

    const std::unique_ptr<TQ6RootObjectWindow> plantEditor = OpenEditor(*plant);
    ASSERT_NE(plantEditor, nullptr);
    texts.AddWindow(*plantEditor);
    const std::unique_ptr<TQ6RootObjectWindow> scenarioEditor = OpenEditor(*scenario);
    ASSERT_NE(scenarioEditor, nullptr);
    texts.AddWindow(*scenarioEditor);

    const std::map<std::string, std::string> left = texts.Untranslated();
    EXPECT_TRUE(left.empty()) << left.size() << " texts shown untranslated:" << Listing(left);

    const std::string code = entry.TranslationCode;
    if (code == "fr" || code == "cs" || code == "en") {
      Shoot(*Shell.Form, QString::fromStdString("language_" + code + "_main_window.png"));
      Shoot(*result, QString::fromStdString("language_" + code + "_air_results.png"));
      Shoot(*units, QString::fromStdString("language_" + code + "_units.png"));
      settings.Pages()->setCurrentIndex(3);  // the precision's steps, written as the language writes decimals
      Shoot(settings, QString::fromStdString("language_" + code + "_settings_precision.png"));
      Shoot(*plantEditor, QString::fromStdString("language_" + code + "_plant_editor.png"));
    }
    ASSERT_TRUE(Shell.Form->CloseAllChildWindows());
    before = now;
  }
}

}  // namespace
}  // namespace lirvo
