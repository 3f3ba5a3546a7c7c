/// The program's main window: the frame of all child windows with its menus,
/// tool bars and status bar, the start-up tick that applies the command line,
/// the language switch and the window position kept in the settings.
#ifndef UI_FRAMEWORK_SHELL_MAIN_FORM_H
#define UI_FRAMEWORK_SHELL_MAIN_FORM_H

#include "ui/framework/shell/command_line.h"
#include "ui/framework/base/languages.h"

#include <QAction>
#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace lirvo {

class TEinheit;
class TLirvoObject;
class THelpDesk;
class TProjectCommands;
class TQ6Window;

/// The share of the screen's width and height (in per cent) the main window
/// takes on the first start, centred.
inline constexpr int kFirstStartShare = 90;
/// The main window's frame on the first start on a screen whose available
/// area is `available`.
QRect FirstStartGeometry(const QRect& available);

/// The least size a tiled window keeps.
inline constexpr int kLeastTileWidth = 320;
inline constexpr int kLeastTileHeight = 200;
/// The cells of `count` windows tiled in `room`: side by side
/// (Qt::Horizontal) or one above another (Qt::Vertical), in strips that
/// wrap when a cell would be narrower (lower) than `least`.
QList<QRect> TileCells(const QRect& room, int count, Qt::Orientation orientation, QSize least);
/// The cells of `count` windows cascaded in `room`, each `step` pixels right
/// of and below the one before, all of one size and inside `room`.
QList<QRect> CascadeCells(const QRect& room, int count, int step);

class TLirvoMainForm;

/// Wires the commands of the main window's menus that a library above the
/// shell serves (the outside formats): it runs on every main window, once its
/// menus exist, and may run again on the same window (it then changes nothing).
using TMainFormCommands = std::function<void(TLirvoMainForm& form)>;
/// Installs `install` under `key` (the same key replaces what was there) for
/// every main window built from now on, and runs it on those that exist.
void InstallMainFormCommands(const std::string& key, TMainFormCommands install);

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
  /// The start-up notice follows, after the start-up step when that is
  /// still to run.
  void ShowAsStarted();

  /// Switches the data language to the item's locale and, with a code, the
  /// user-interface language, then retranslates the window and checks the
  /// item. When the item's name library cannot be loaded the message is shown
  /// and nothing changes (false).
  bool SwitchLanguage(TLanguageItem item, const std::optional<std::string>& translationCode);
  /// Opens a project through the project commands (the view state of the
  /// previous one is written first) and refreshes caption, commands and
  /// version text; true when it was read (the loader reports failures
  /// itself). `addToRecent` puts the file on the recently used list.
  bool OpenProject(const std::string& fileName, bool addToRecent = false);
  /// The project commands of the File menu. Borrowed; they live as long as the window.
  TProjectCommands& ProjectCommands() const { return *FProjectCommands; }
  /// The help: F1 everywhere, contents, search, model documentation. Borrowed.
  THelpDesk& HelpDesk() const { return *FHelpDesk; }
  /// Closes every child window, the newest first. A window that refuses to
  /// close (pending input it cannot store, a question answered No) stops it:
  /// the message names that window, and false tells the calling command to
  /// stop. True when no child window is left.
  bool CloseAllChildWindows();

  /// Caption: the project's folder and base name with " - LIRVO", or the
  /// program's description and version.
  void UpdateMainCaption();
  /// The scenario menu shows when scenarios exist; the product, process,
  /// scenario, reference and standards commands are enabled while their
  /// collection holds an object.
  void UpdateListActions();
  /// Status panels: heating-value basis and allocation override.
  void SetStatus();

  /// The active child window; nullptr when none is active.
  TQ6Window* ActiveLirvoWindow() const;
  /// After every change of the active window (dialogs included): the list
  /// commands, and Print while a child window is active.
  void UpdateActionStates();
  /// A display unit changed: names the change in the last status panel, then
  /// every child window (newest first) and every open OK/Cancel dialog
  /// refreshes its values, each once.
  void UpdateUnit(const TEinheit& unit);
  /// A click on the status bar at `x` (status bar coordinates): inside the
  /// input-basis panel it switches the basis, when no child window is open or
  /// in maker mode; a click on a panel's edge does nothing.
  void StatusBarClick(int x);
  /// The status bar's panel `panel` (0 to 3). Borrowed.
  QLabel* StatusPanel(int panel) const;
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
  /// Another project was loaded (or the attempt to load one failed):
  /// caption, commands and status follow, then ProjectReplaced is sent.
  void ProjectChangedOrSaved();
  /// "E&xtras": the data raster's submenu needs processes; its load item is
  /// checked while a raster is loaded.
  void UpdateExtrasActions();

 signals:
  /// The loaded project changed (ProjectChangedOrSaved).
  void ProjectReplaced();

 public slots:
  /// The one-shot start-up step: the language of the command line or the
  /// system, then the project named on the command line, then the start-up
  /// notice.
  void StartupTick();

 protected:
  /// Hints of commands go to the last status panel instead of covering all four.
  bool event(QEvent* event) override;
  /// Refuses to close while the question about unsaved changes is cancelled.
  void closeEvent(QCloseEvent* event) override;
  /// The status bar's clicks, the client area's mouse moves, right clicks
  /// and dropped model objects.
  bool eventFilter(QObject* watched, QEvent* event) override;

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
  /// Runs the installed commands of the libraries above the shell.
  void ConnectInstalledCommands();
  void RetranslateUi();
  void InitLanguageMenu();
  void ApplyMakerMode();
  void ResetStatusLine();
  // Action states, command routing, status bar and drops (main_form_states.cpp).
  void ConnectProjectCommands();
  void ConnectRoutedCommands();
  void ConnectOtherCommands();
  void ConnectHelpCommands();
  /// The maker's commands of the Extras menu.
  void ConnectMakerCommands();
  /// "Umrechnung Kosten": asks the factor and scales every cost of the project;
  /// a factor that makes a cost too large is refused with its reason, and no
  /// cost changes.
  void AdjustCosts();
  void UpdateEditActions();
  void UpdateDataActions();
  void UpdateWindowActions();
  void ShowUnitChange(const TEinheit& unit);
  void OpenSettings();
  bool ClientAreaEvent(QEvent* event);
  /// "Übereinander" (Qt::Vertical) and "Nebeneinander" (Qt::Horizontal):
  /// the windows share the client area in strips, wrapping into further
  /// strips where one would be smaller than a usable window; windows too
  /// many for the area to hold at their least size are cascaded instead.
  void TileChildren(Qt::Orientation orientation);
  /// "Überlappend": the windows step down from the corner by a title bar
  /// each, all the same size and inside the client area.
  void CascadeChildren();
  void RestorePosition();
  void StorePosition();
  /// A language item chosen: the windows close (after a question while an
  /// editor is open; No keeps everything), then the language switches.
  void OnLanguageChosen(TLanguageItem item);
  /// True while an object editor is among the child windows.
  bool EditorOpen() const;
  /// The start-up notice, once in the window's life, when the window was shown.
  void ShowStartupNotice();

  TStartPlan FPlan;
  QMdiArea* FMdiArea;
  /// Child of the window (Qt deletes it with it).
  TProjectCommands* FProjectCommands = nullptr;
  THelpDesk* FHelpDesk = nullptr;
  /// Where the mouse was last over the status bar.
  int FStatusMouseX = -1;
  /// Copies of objects the user may not edit, opened by a drop; they stay
  /// while their editors may be open, that is until the project changes.
  std::vector<std::unique_ptr<TLirvoObject>> FDroppedCopies;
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
  std::uint32_t FActLCID = 1031;  ///< German, the language checked when the window is made
  /// "Beenden" asked about unsaved changes and closed the windows: the close
  /// that follows asks nothing more.
  bool FExitAsked = false;
  /// The start-up notice comes once: at the first showing, after the
  /// start-up step when that is still to run.
  bool FDisclaimerShown = false;
  bool FNoticeDue = false;
  bool FStartMaximised = false;
  bool FStartMinimised = false;
};

/// Enables `form`'s command `name`, which starts disabled, and runs `handler`
/// when it is triggered, as long as `context` lives (the connection ends with it).
template <typename Context, typename Handler>
void WireCommand(TLirvoMainForm& form, const char* name, Context* context, Handler handler) {
  QAction* action = form.FindAction(QString::fromLatin1(name));
  action->setEnabled(true);
  QObject::connect(action, &QAction::triggered, context, std::move(handler));
}
/// Enables `form`'s command `name` and runs `handler` (a callable or a member
/// function of the form) when it is triggered.
template <typename Handler>
void WireCommand(TLirvoMainForm& form, const char* name, Handler handler) {
  WireCommand(form, name, &form, std::move(handler));
}

}  // namespace lirvo

#endif
