// Every table heading and figure fits its column: in the result windows, the scenario
// editors (options and the demand tables with their unit headings) and the
// editor of every process class of the bundled project, in English, German
// and French, on the test platform's font and on a larger desktop font. A
// heading fits when the text laid out as the header lays it out (wrapped at
// word ends, in bold as the current column shows it) lies inside the
// section's width and the heading row's height, less the style's margins; a
// figure fits when its text is no wider than the room the style gives it.
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "project/balance.h"
#include "project/project.h"
#include "ui/editors/editor_windows.h"
#include "ui/exchange/exchange_registration.h"
#include "ui/framework/grids/table_grid.h"
#include "ui/framework/base/languages.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/windows/object_window.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/view_windows.h"
#include "ui_editors/editor_test_support.h"
#include "ui_framework/heading_fit.h"
#include "ui_framework/shell_test_support.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

using test::ClippedFigures;
using test::ClippedHeadings;

/// The clipped headings and figures of every table in `window`.
void CollectClipped(const QWidget& window, const std::string& where, std::vector<std::string>& clipped) {
  for (const TQ6BasicTable* table : window.findChildren<TQ6BasicTable*>()) {
    for (std::string& heading : ClippedHeadings(*table)) clipped.push_back(where + ": " + heading);
    for (std::string& figure : ClippedFigures(*table)) clipped.push_back(where + ": " + figure);
  }
}

using test::OpenEditor;

/// One object of each class in `collection`.
std::vector<TLirvoObject*> OnePerClass(TLirvoCollection& collection) {
  std::map<std::string, TLirvoObject*> first;
  for (int i = 0; i < collection.Count(); ++i) first.emplace(collection.Object(i)->ClassName(), collection.Object(i));
  std::vector<TLirvoObject*> objects;
  for (const auto& [name, object] : first) objects.push_back(object);
  return objects;
}

/// The application's font, put back at the end.
class TKeepFont {
 public:
  ~TKeepFont() { QApplication::setFont(FSaved); }

 private:
  QFont FSaved = QApplication::font();
};

class HeadingFit : public ::testing::Test {
 protected:
  HeadingFit() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
    RegisterEditorWindows();
    RegisterExchangeCommands();
    Shell.Form->resize(1200, 800);
  }
  ~HeadingFit() override {
    Shell.Form->CloseAllChildWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  TKeepFont Keep;
  TStartedShell Shell;
};

TEST_F(HeadingFit, EveryTableHeadingFitsItsColumnInEnglishGermanAndFrench) {
  Shell.Form->show();
  const TLanguageEntry* entries[3] = {};
  for (const TLanguageEntry& entry : LanguageEntries()) {
    const std::string code = entry.TranslationCode;
    if (code == "en") entries[0] = &entry;
    if (code == "de") entries[1] = &entry;
    if (code == "fr") entries[2] = &entry;
  }
  const QFont platform = QApplication::font();
  QFont desktop = platform;
  desktop.setPixelSize(16);  // a desktop's 12 point at 96 dots per inch
  const std::pair<const char*, QFont> fonts[] = {{"platform font", platform}, {"desktop font", desktop}};
  TLirvoCollection& scenarios = *CurrentProject().Collection(TCollectionSlot::Scenarios);
  TLirvoCollection& processes = *CurrentProject().Collection(TCollectionSlot::Processes);
  for (const auto& [fontName, font] : fonts) {
    QApplication::setFont(font);
    for (const TLanguageEntry* entry : entries) {
      ASSERT_NE(entry, nullptr);
      SCOPED_TRACE(std::string(entry->TranslationCode) + ", " + fontName);
      ASSERT_TRUE(Shell.Form->SwitchLanguage(entry->Item, std::string(entry->TranslationCode)));
      std::vector<std::string> clipped;
      scenarios.SetActObject(scenarios.Object(0));
      ASSERT_TRUE(CalcBalance());
      for (const TWindowKind kind :
           {TWindowKind::AirResult, TWindowKind::GHGResult, TWindowKind::CostResult, TWindowKind::AreaResult,
            TWindowKind::ResidualsResult, TWindowKind::SewageResult, TWindowKind::EmploymentResult,
            TWindowKind::KEAResult, TWindowKind::Turnover, TWindowKind::FuelBalance}) {
        TQ6Window* window = WindowManager().Show(kind);
        ASSERT_NE(window, nullptr) << static_cast<int>(kind);
        QCoreApplication::processEvents();
        CollectClipped(*window, window->windowTitle().toStdString(), clipped);
      }
      std::vector<TLirvoObject*> objects = OnePerClass(scenarios);
      const std::vector<TLirvoObject*> processObjects = OnePerClass(processes);
      objects.insert(objects.end(), processObjects.begin(), processObjects.end());
      for (TLirvoObject* object : objects) {
        const std::unique_ptr<TQ6RootObjectWindow> editor = OpenEditor(*object);
        if (editor == nullptr) continue;
        CollectClipped(*editor, std::string(object->ClassName()), clipped);
      }
      EXPECT_TRUE(clipped.empty()) << ::testing::PrintToString(clipped);
      Shell.Form->CloseAllChildWindows();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
}

}  // namespace
}  // namespace lirvo
