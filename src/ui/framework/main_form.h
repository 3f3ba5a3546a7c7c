/// The program's main window: the frame of all child windows with its menus,
/// tool bars and status bar, the start-up tick that applies the command line,
/// the language switch and the window position kept in the settings.
#ifndef UI_FRAMEWORK_MAIN_FORM_H
#define UI_FRAMEWORK_MAIN_FORM_H

#include "ui/framework/command_line.h"
#include "ui/framework/languages.h"

#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace lirvo {

/// The MDI main window. Its menus carry every command of the program; those
/// whose windows and dialogs do not exist yet stay disabled.
class TLirvoMainForm : public QMainWindow {
  Q_OBJECT

 public:
  /// The settings section of the window's position.
  static constexpr const char* kFormName = "LirvoMainForm";
  /// The interval of the one-shot start-up tick.
  static constexpr int kStartupTickMs = 500;

  /// Builds the window for the start-up `plan`: an automation start makes it
  /// minimised (and sets the program's automation mode) and runs no start-up
  /// tick; otherwise the stored position is restored and the tick armed.
  explicit TLirvoMainForm(const TStartPlan& plan, QWidget* parent = nullptr);
  /// Stores the window position, unless the program serves automation.
  ~TLirvoMainForm() override;

  /// Shows the window the way the start-up asks: minimised for automation,
  /// maximised or minimised when it was so at the last end, else normal.
  void ShowAsStarted();

  /// Switches the data language to the item's locale and, with a code, the
  /// user-interface language, then retranslates the window and checks the
  /// item. When the item's name library cannot be loaded the message is shown
  /// and nothing changes (false).
  bool SwitchLanguage(TLanguageItem item, const std::optional<std::string>& translationCode);
  /// Opens a project and refreshes caption, commands and version text; true
  /// when it was read (the loader reports failures itself).
  bool OpenProject(const std::string& fileName);
  /// Closes every child window, the newest first. A window that refuses to
  /// close (pending input it cannot store, a question answered No) stops it:
  /// the message names that window, and false tells the calling command to
  /// stop. True when no child window is left.
  bool CloseAllChildWindows();

  /// Caption: the project's folder and base name with " - LIRVO", or the
  /// program's description and version.
  void UpdateMainCaption();
  /// The scenario menu shows when scenarios exist; the commands that open
  /// list and scenario windows are enabled while a project is loaded (the
  /// user list always).
  void UpdateListActions();
  /// Status panels: heating-value basis and allocation override.
  void SetStatus();

  QMdiArea& MdiArea() const { return *FMdiArea; }
  /// The command or menu item with the object name `name`; nullptr when none. Borrowed.
  QAction* FindAction(const QString& name) const;
  /// The top-level menu with the object name `name`; nullptr when none. Borrowed.
  QMenu* FindMenu(const QString& name) const;
  /// The checked language item; none before the first language switch.
  std::optional<TLanguageItem> CheckedLanguage() const;
  /// The locale of the language chosen last (0 before the first switch).
  std::uint32_t ActLCID() const { return FActLCID; }
  const QString& VersionText() const { return FVersionText; }
  /// The start-up tick (tests fire it at once).
  QTimer& StartupTimer() { return FStartupTimer; }
  /// The file and folder the open dialog starts with: the last project of
  /// the settings (not opened).
  const QString& OpenDialogFile() const { return FOpenDialogFile; }
  const QString& OpenDialogFolder() const { return FOpenDialogFolder; }
  /// The texts of the status panels 0 (version) to 3 (hints).
  QString StatusPanelText(int panel) const;

 public slots:
  /// The one-shot start-up step: the language of the command line or the
  /// system, then the project named on the command line.
  void StartupTick();

 protected:
  /// Hints of commands go to the last status panel instead of covering all four.
  bool event(QEvent* event) override;

 private:
  /// A command with its German caption and hint, kept for retranslation.
  struct TCommand {
    QAction* Action;
    const char* Caption;
    const char* Hint;
  };
  struct TMenuText {
    QMenu* Menu;
    const char* Caption;
    const char* Hint;
  };

  QAction* AddCommand(QMenu* menu, const char* name, const char* caption, const char* hint = nullptr,
                      const QKeySequence& shortcut = {});
  QMenu* AddMenu(QMenu* parent, const char* name, const char* caption, const char* hint = nullptr);
  void CreateMenus();
  void CreateFileMenu();
  void CreateEditMenu();
  void CreateDataMenu();
  void CreateScenarioMenu();
  void CreateExtrasMenu();
  void CreateWindowMenu();
  void CreateHelpMenu();
  void CreateToolBars();
  void CreateStatusBar();
  void ConnectBuiltCommands();
  void ConnectWindowOpeners();
  void RetranslateUi();
  void InitLanguageMenu();
  void ApplyMakerMode();
  void ResetStatusLine();
  void TileChildren(Qt::Orientation orientation);
  void RestorePosition();
  void StorePosition();
  void OnLanguageChosen(TLanguageItem item);

  TStartPlan FPlan;
  QMdiArea* FMdiArea;
  QTimer FStartupTimer;
  std::vector<TCommand> FCommands;
  std::vector<TMenuText> FMenus;
  std::map<TLanguageItem, QAction*> FLanguageItems;
  std::vector<QToolBar*> FToolBars;
  QLabel* FPanelVersion = nullptr;
  QLabel* FPanelBasis = nullptr;
  QLabel* FPanelAllocation = nullptr;
  QLabel* FPanelHint = nullptr;
  QString FVersionText;
  QString FOpenDialogFile;
  QString FOpenDialogFolder;
  std::uint32_t FActLCID = 0;
  bool FStartMaximised = false;
  bool FStartMinimised = false;
};

}  // namespace lirvo

#endif
