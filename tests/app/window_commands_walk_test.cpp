// Every popup and menu command of the list windows, both scenario windows and
// the process browser on the bundled project, triggered once as a user would
// (maker mode, so that the administration items show too): a command must do
// something, and none may answer that it is not available. Questions are
// answered by the recording interface, dialogs are cancelled, the file
// dialogs' hooks answer a file in a temporary folder, printing and colours
// are cancelled. A file dialog opened past the hooks fails the walk: on a
// desktop it may be the platform's own, which no test can answer.
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/ui_services.h"
#include "project/em_scenario.h"
#include "ui/editors/editor_windows.h"
#include "ui/exchange/exchange_registration.h"
#include "ui/framework/richtext/format_bar.h"
#include "ui/framework/windows/object_window.h"
#include "ui/framework/reports/printing.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/lists/list_commands.h"
#include "ui/views/lists/list_window.h"
#include "ui/views/lists/location_tree.h"
#include "ui/views/lists/owner_list.h"
#include "ui/views/lists/source_list.h"
#include "ui/views/view_windows.h"
#include "ui_framework/shell_test_support.h"
#include "temp_folder.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMetaMethod>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

/// Answers that say a command is missing, in the program's languages.
const char* const kNotAvailable[] = {"nicht verfügbar", "noch nicht", "not yet", "not available"};

bool SaysNotAvailable(const std::string& text) {
  for (const char* marker : kNotAvailable)
    if (text.find(marker) != std::string::npos) return true;
  return false;
}

/// Closes whatever modal window opens while a command runs by cancelling
/// it; a file dialog among them is noted, since the file dialogs belong
/// behind the hooks the walk answers.
class TModalAnswerer {
 public:
  TModalAnswerer() {
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Answer(); });
  }
  void Start() {
    Opened.clear();
    FileDialogs.clear();
    FTimer.start();
  }
  void Stop() { FTimer.stop(); }
  std::vector<std::string> Opened;
  /// The titles of the file dialogs opened past the hooks.
  std::vector<std::string> FileDialogs;

 private:
  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    Opened.push_back(modal->metaObject()->className());
    if (qobject_cast<QFileDialog*>(modal)) FileDialogs.push_back(modal->windowTitle().toStdString());
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }
  QTimer FTimer;
};

/// Whether anything listens to the command's trigger (a command connected
/// to nothing is dead). The check is protected in QObject: it is reached
/// through a member pointer named in a class of our own.
struct TListeners : QObject {
  static bool Triggered(const QAction& action) {
    constexpr auto connected = &TListeners::isSignalConnected;
    return (action.*connected)(QMetaMethod::fromSignal(&QAction::triggered));
  }
};

/// The path of every command of `menu` ("Administration/Farbe"), as the
/// menu shows it now.
void CollectCommands(QMenu& menu, const QString& prefix, std::vector<QString>& paths) {
  emit menu.aboutToShow();
  for (QAction* action : menu.actions()) {
    if (action->isSeparator() || !action->isVisible()) continue;
    const QString path = prefix.isEmpty() ? action->text() : prefix + u'/' + action->text();
    if (action->menu())
      CollectCommands(*action->menu(), path, paths);
    else
      paths.push_back(path);
  }
}

QAction* FindCommand(QMenu& menu, const QString& path) {
  emit menu.aboutToShow();
  const QString first = path.section(u'/', 0, 0);
  const QString rest = path.section(u'/', 1);
  for (QAction* action : menu.actions()) {
    if (action->isSeparator() || action->text() != first) continue;
    if (rest.isEmpty()) return action->menu() ? nullptr : action;
    if (action->menu()) return FindCommand(*action->menu(), rest);
  }
  return nullptr;
}

/// A window under walk: opens it (again when a command closed it) and
/// answers its popup menus, fresh.
struct TWalkedWindow {
  std::string Name;
  std::function<QWidget*()> Open;
  std::function<std::vector<QMenu*>(QWidget&)> Menus;
};

template <typename T>
std::vector<QMenu*> PopupOf(QWidget& window) {
  if (auto* typed = dynamic_cast<T*>(&window)) return {typed->PopupMenu()};
  return {};
}

/// Every popup menu a window keeps (its tables' menus).
std::vector<QMenu*> KeptPopups(QWidget& window) {
  std::vector<QMenu*> menus;
  for (QMenu* menu : window.findChildren<QMenu*>())
    if (!qobject_cast<QMenu*>(menu->parent()) && menu->menuAction()->associatedObjects().isEmpty())
      menus.push_back(menu);
  return menus;
}

class WindowCommandsWalk : public ::testing::Test {
 protected:
  WindowCommandsWalk() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
    RegisterEditorWindows();
    RegisterExchangeCommands();
    Q6().MakerMode = true;
    FPrinter = SetPrinterChooser([](QPrinter&, int, int, TPrintAnswer&) { return false; });
    FColor = SetColorChooser([](TColor) { return std::optional<TColor>(); });
    TListFileDialogs files;
    files.ChooseFolder = [this](QWidget*, const QString&, const std::filesystem::path&) {
      return std::optional<std::filesystem::path>(Folder.Path());
    };
    files.ChooseSaveFile = [this](QWidget*, const QString&, const QString&) {
      return std::optional<std::filesystem::path>(Folder.Path() / "walk.out");
    };
    files.ChooseOpenFile = [](QWidget*, const QString&, const QString&) {
      return std::optional<std::filesystem::path>();
    };
    FFiles = SetListFileDialogs(std::move(files));
  }
  ~WindowCommandsWalk() override {
    Shell.Form->CloseAllChildWindows();
    SetListFileDialogs(FFiles);
    SetColorChooser(FColor);
    SetPrinterChooser(FPrinter);
    Q6().MakerMode = false;
  }

  /// The editor of the first scenario of the class, shown.
  static QWidget* OpenScenario(bool energySystem) {
    TLirvoCollection& scenarios = *ProjectCollection(TCollectionSlot::Scenarios);
    for (int i = 0; i < scenarios.Count(); ++i) {
      TLirvoObject& scenario = *scenarios.Object(i);
      if ((dynamic_cast<TEMScenario*>(&scenario) != nullptr) != energySystem) continue;
      const TEditorWindowFactory* factory = FindEditorWindowFactory(scenario.ClassName());
      if (!factory) continue;
      std::unique_ptr<TQ6RootObjectWindow> made = (*factory)(scenario);
      made->RunSetupSequence();
      made->resize(1100, 560);
      made->show();
      return made.release();  // closes itself
    }
    return nullptr;
  }

  /// Triggers every enabled command of `walked`; answers the findings.
  void Walk(const TWalkedWindow& walked) {
    SCOPED_TRACE(walked.Name);
    QPointer<QWidget> window = walked.Open();
    ASSERT_NE(window, nullptr);
    std::vector<std::pair<int, QString>> commands;
    const std::vector<QMenu*> menus = walked.Menus(*window);
    ASSERT_FALSE(menus.empty());
    for (std::size_t m = 0; m < menus.size(); ++m) {
      std::vector<QString> paths;
      CollectCommands(*menus[m], {}, paths);
      for (const QString& path : paths) commands.emplace_back(static_cast<int>(m), path);
    }
    for (const auto& [m, path] : commands) {
      if (!window) window = walked.Open();
      ASSERT_NE(window, nullptr);
      const std::vector<QMenu*> now = walked.Menus(*window);
      if (static_cast<std::size_t>(m) >= now.size()) continue;
      QAction* action = FindCommand(*now[static_cast<std::size_t>(m)], path);
      const std::string where = walked.Name + ": " + path.toStdString();
      if (!action) continue;  // the menu changed with an earlier command
      if (!action->isEnabled()) {
        ++Disabled;
        continue;
      }
      EXPECT_TRUE(TListeners::Triggered(*action))
          << where << " is connected to nothing";
      Shell.UI().Clear();
      Answerer.Start();
      action->trigger();
      QCoreApplication::processEvents();
      Answerer.Stop();
      ++Triggered;
      for (const std::string& text : Shell.UI().Texts()) {
        EXPECT_FALSE(SaysNotAvailable(text)) << where << " says: " << text;
      }
      for (const std::string& title : Answerer.FileDialogs)
        ADD_FAILURE() << where << " opened the file dialog \"" << title << "\" past the file-dialog hooks";
    }
    std::cout << "[          ] " << walked.Name << ": " << commands.size() << " commands\n";
    Shell.Form->CloseAllChildWindows();
  }

  test::TTempFolder Folder;
  TStartedShell Shell;
  TModalAnswerer Answerer;
  int Triggered = 0;
  int Disabled = 0;

 private:
  TPrinterChooser FPrinter;
  TColorChooser FColor;
  TListFileDialogs FFiles;
};

TEST_F(WindowCommandsWalk, EveryCommandOfTheListsScenariosAndBrowserDoesSomething) {
  std::vector<TWalkedWindow> windows;
  // The scenario windows first: the scenario list's "Aufräumen" removes
  // every scenario, since nothing refers to one.
  windows.push_back({"generic scenario", [] { return OpenScenario(false); }, KeptPopups});
  windows.push_back({"energy-system scenario", [] { return OpenScenario(true); }, KeptPopups});
  const std::pair<TWindowKind, const char*> lists[] = {
      {TWindowKind::Products, "products"},        {TWindowKind::Processes, "process browser"},
      {TWindowKind::References, "references"},    {TWindowKind::Standards, "standards"},
      {TWindowKind::CostFactors, "cost factors"}, {TWindowKind::GHGFactors, "greenhouse-gas factors"},
      {TWindowKind::Externalities, "externalities"}, {TWindowKind::Categories, "categories"},
      {TWindowKind::Scenarios, "scenario list"}};
  for (const auto& [kind, name] : lists)
    windows.push_back({name, [kind]() -> QWidget* { return WindowManager().Show(kind); }, PopupOf<TFormList>});
  windows.push_back({"locations", [] { return static_cast<QWidget*>(WindowManager().Show(TWindowKind::Locations)); },
                     PopupOf<TFormLocations>});
  windows.push_back({"owners", [] { return static_cast<QWidget*>(WindowManager().Show(TWindowKind::Owners)); },
                     PopupOf<TFormOwnerList>});
  windows.push_back({"sources", [] { return static_cast<QWidget*>(WindowManager().Show(TWindowKind::Sources)); },
                     PopupOf<TFormSourceList>});
  for (const TWalkedWindow& window : windows) ASSERT_NO_FATAL_FAILURE(Walk(window));
  EXPECT_GT(Triggered, 100);
  std::cout << "[          ] commands triggered: " << Triggered << ", disabled at the time: " << Disabled << "\n";
}

}  // namespace
}  // namespace lirvo
