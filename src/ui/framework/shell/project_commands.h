/// The main window's commands on the project as a whole: the roads that
/// replace the loaded project (open dialog, recently used entry, dropped
/// file, command line, template), save, save as, append, the close query and
/// the exit step, and the recently used list they keep in the settings.
#ifndef UI_FRAMEWORK_SHELL_PROJECT_COMMANDS_H
#define UI_FRAMEWORK_SHELL_PROJECT_COMMANDS_H

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QFileDialog;
class QMenu;
class QMimeData;
class QWidget;

namespace lirvo {

/// The recently used projects, newest first, at most six, kept in the
/// settings section "MRU" under "File1" to "File6" and written at every change.
class TRecentProjects {
 public:
  static constexpr int kMaxEntries = 6;
  static constexpr const char* kSection = "MRU";

  /// Reads the list from the settings (empty and repeated values are skipped).
  void Load();
  const std::vector<std::string>& Entries() const { return FEntries; }
  /// Puts `file` on top (moving it when it is listed), dropping the oldest
  /// beyond six.
  void Add(const std::string& file);
  /// Removes `file` alone; nothing when it is not listed.
  void Remove(const std::string& file);
  /// Puts `file` on top in place of `old`: every entry naming the file
  /// `old` names goes (however spelled), and `file` heads the list.
  void Replace(const std::string& old, const std::string& file);

 private:
  void Save() const;

  std::vector<std::string> FEntries;
};

/// A template of "Neu ...": its name in the list and the products file it opens.
struct TProjectTemplate {
  std::string Name;
  std::string File;
};

/// The dialogs of the project commands; each member may be replaced (tests
/// answer them without windows). Defaults show the Qt dialogs.
struct TProjectDialogs {
  /// A file open dialog: title, file or folder to start at, filter; the
  /// chosen file, or "" on Cancel.
  std::function<QString(const QString& title, const QString& start, const QString& filter)> OpenFile;
  /// The save dialog, alike.
  std::function<QString(const QString& title, const QString& start, const QString& filter)> SaveFile;
  /// "Neues Projekt anlegen": the template names, the first chosen at first;
  /// the chosen index, or nullopt on Cancel.
  std::function<std::optional<int>(const QStringList& names)> ChooseTemplate;
};

/// The question about unsaved changes (AskSaveChanges) as every road of the
/// shell asks it: the input still pending in the control that has the focus
/// is stored first (TFocusedInputStored), so that the question sees what was
/// typed and not yet left; Yes runs `save`. After Cancel, also of the save's
/// own overwrite question, the control has the focus again. True when the
/// road may go on.
bool StoreInputAndAskSaveChanges(const std::function<bool()>& save);

/// The project commands of the main window. It owns no window; its dialogs
/// belong to `owner` and go through Dialogs(). Every road that replaces the
/// project first asks about unsaved changes (except the command line, when
/// nothing is loaded yet) and then closes the child windows through
/// `closeChildWindows`; when a window refuses to close the road stops and
/// says so.
class TProjectCommands : public QObject {
  Q_OBJECT

 public:
  /// `owner` (may be nullptr) parents the dialogs; `closeChildWindows` closes
  /// every child window and answers false when one refused (empty: the
  /// windows of the main MDI area, last first).
  explicit TProjectCommands(QWidget* owner, std::function<bool()> closeChildWindows = {});
  ~TProjectCommands() override;

  TProjectDialogs& Dialogs() { return FDialogs; }
  TRecentProjects& Recent() { return FRecent; }

  // ---- Roads that replace the project: true when a project was read ----------------------

  /// "Öffne Projekt": the open dialog, then the question, the windows, the
  /// load; the file joins the recently used list.
  bool OpenFromDialog();
  /// A recently used entry: a vanished file is removed from the list with a
  /// message; otherwise question, windows, load, and the entry moves to the top.
  bool OpenRecent(const std::string& file);
  /// Dropped files: exactly one local file whose extension is ".prd" in any
  /// letter case; anything else is ignored silently (false).
  bool OpenDropped(const QMimeData& data);
  /// The project named on the command line: no question (nothing is loaded
  /// yet), windows, load; the file joins the recently used list.
  bool OpenFromCommandLine(const std::string& file);
  /// "Neu ...": question, windows, the template dialog, the load without
  /// backup; the project keeps no file name, so "Speichern" asks for one and
  /// the template is never overwritten.
  bool NewFromTemplate();

  // ---- Saving and the other commands ----------------------------------------------------------

  /// "Speichern": "Kein Projekt geladen" without project; "Speichern unter"
  /// when the project has no file name or lies among the program's own files.
  /// The text still in the focused field is stored first and saved with the
  /// rest (TFocusedInputStored); the field keeps the focus. True when saved.
  bool Save();
  /// "Speichern unter...": the save dialog, then the project and its view
  /// state are written under the new name, the focused field's text with
  /// them, as in Save. A failed or cancelled save leaves the project named
  /// as before. True when saved.
  bool SaveAs();
  /// "Projekt hinzuladen": the open dialog, then the project's objects join
  /// the loaded ones; no question, windows stay open. True when appended.
  bool Append();
  /// Whether the main window may close: the question about unsaved changes
  /// (StoreInputAndAskSaveChanges; Cancel: false).
  bool QueryClose();
  /// "Beenden" before the window closes: the child windows close (false when
  /// one refused) and the view state is written.
  bool PrepareExit();

  /// The one road by which a project file is loaded: the view state of the
  /// previous project is written, the project read, the view-state store
  /// pointed at the new project's ".xml", the file added to the recently
  /// used list when `addToRecent`. True when the project was read.
  bool OpenProject(const std::string& fileName, bool addToRecent);

  // ---- Wiring into the main window -----------------------------------------------------------

  /// Makes `window` accept dropped project files (they open once the drop ended).
  void AcceptDropsOn(QWidget& window);
  /// Shows the recently used entries in `menu` after `after` (a separator
  /// first), kept up to date; entries are named "MnuMRU1" to "MnuMRU6".
  void ShowRecentIn(QMenu& menu, QAction* after);

  // ---- Facts -----------------------------------------------------------------------------

  /// The open dialog's filter, both letter cases of the extensions: the
  /// projects (ProjectFilter), then the backup projects (BackupFilter).
  static QString OpenFilter();
  static QString ProjectFilter();
  static QString BackupFilter();
  /// The open dialog of `owner` ("Öffne Projekt", "Projekt hinzuladen")
  /// before it is shown: when the file type changes, the name in its name
  /// box follows (NameForFileType) and so does the extension added to a
  /// name typed without one.
  static std::unique_ptr<QFileDialog> CreateOpenDialog(QWidget* owner, const QString& title, const QString& start,
                                                       const QString& filter);
  /// `name` with the extension of the file type chosen: "p.prd" becomes
  /// "p.~prd" for the backup projects (`backup`), "p.~prd" becomes "p.prd"
  /// for the projects, each in the letter case it has; any other name stays.
  static QString NameForFileType(const QString& name, bool backup);
  /// The save dialog's filter.
  static QString SaveFilter();
  /// The file of a drop that would open: one local file, name longer than 5
  /// characters, extension ".prd" in any case; nullopt otherwise.
  static std::optional<std::string> DroppedProject(const QMimeData& data);
  /// The templates of `iniFile` for the language `code` (section of that
  /// name, "en" when it is empty or missing), in file order; relative file
  /// names are taken from the ini file's folder. Empty when the file is missing.
  static std::vector<TProjectTemplate> ReadTemplates(const std::filesystem::path& iniFile,
                                                     const std::string& code);
  /// The templates offered now: those of the user's "lirvodata.ini" in the
  /// user data folder first, then the installation's, for the data language.
  static std::vector<TProjectTemplate> Templates();

 signals:
  /// A road loaded, tried to load or appended a project: caption, commands
  /// and version text want refreshing.
  void ProjectChanged();
  /// The project was saved (under a new name, perhaps).
  void ProjectSaved();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool CloseChildWindows();
  bool AskSaveChanges();
  /// Save and SaveAs once the focused field's input is stored.
  bool SaveStored();
  bool SaveStoredAs();
  QString StartFile() const;
  /// Where the save dialog starts: the project's own file; for a backup
  /// copy, the file of its project ("p.prd" for "p.~prd"); for a project that
  /// must not be written where it lies (a bundled one), its base name in the
  /// user's documents folder; without a file name, StartFile.
  QString SaveStartFile() const;
  /// After the backup copy `backupFile` was saved over its project's files
  /// `projectFile`: the program holds the project, under its own name, in
  /// the settings and on top of the recently used list in the copy's place.
  void HoldRestoredProject(const std::string& backupFile, const std::string& projectFile);
  void RebuildRecentMenu();

  QPointer<QWidget> FOwner;
  std::function<bool()> FCloseChildWindows;
  TProjectDialogs FDialogs;
  TRecentProjects FRecent;
  QPointer<QMenu> FRecentMenu;
  QPointer<QAction> FRecentAfter;
  std::vector<QAction*> FRecentActions;
};

}  // namespace lirvo

#endif
