/// The main window's commands that write or read outside formats. Those that
/// keep no state are one table of action name and routine; the database
/// commands: "Export Datenbank" (menu and tool bar), "Import" (a project
/// loaded from a database), "Wechsele GUIDs" (the GUIDs of a database's
/// objects given to their namesakes in the loaded project) and "KastEl"
/// (the project into an outside process database). The kept choice
/// of the database (and its password) lives in the shell's program state
/// while the program runs.
#ifndef UI_EXCHANGE_EXCHANGE_COMMANDS_H
#define UI_EXCHANGE_EXCHANGE_COMMANDS_H

#include "exchange/database/database_connection.h"
#include "exchange/database/database_export.h"

#include <QObject>

#include <functional>
#include <optional>
#include <span>

class QWidget;

namespace lirvo {

class TProzess;

/// The dialogs of the database commands; each may be replaced (tests answer
/// them without windows). Defaults show the program's dialogs.
struct TExchangeDialogs {
  /// "Export in Datenbank" preset to `mode`; the mode chosen, or none on Cancel.
  std::function<std::optional<TQ6UpdateMode>(TQ6UpdateMode mode)> ChooseUpdateMode;
  /// "Wähle Datenbank" preset with `choice`, which takes what was chosen on
  /// OK; false on Cancel (then `choice` stays as it was).
  std::function<bool(TSelConnection& choice)> ChooseDatabase;
};

/// A command of the main window's menus or tool bars that runs an export or
/// import of the exchange libraries and keeps nothing between runs.
struct TExchangeAction {
  const char* Action;  ///< the object name of the main window's action
  void (*Run)();       ///< asks what it needs through the user-interface interface
};

/// Every stateless exchange command the program has.
std::span<const TExchangeAction> ExchangeActions();

/// The process browser's Kastel command: the units and documentation
/// questions, the database (which must exist), then `process` alone with its
/// links and results.
bool ExportProcessKastel(TProzess& process);

class TExchangeCommands : public QObject {
  Q_OBJECT

 public:
  /// `owner` (may be nullptr) parents the dialogs; `closeChildWindows` closes
  /// the child windows before a project is replaced (false: one refused);
  /// `save` saves the loaded project as "Speichern" does.
  TExchangeCommands(QWidget* owner, std::function<bool()> closeChildWindows, std::function<bool()> save);

  TExchangeDialogs& Dialogs() { return FDialogs; }
  /// The kept choice of the database (scExport): the program's, shared by
  /// every command object, so that each command's chooser starts from the
  /// database chosen last while the program runs.
  static TSelConnection& Connection();

  /// "Export Datenbank": mode (preset: newer objects), database (the file is
  /// created when missing), export in one transaction. True when committed.
  bool ExportDatabase();
  /// "Import": database (which must exist), the question about unsaved
  /// changes, the child windows, the load. True when a project was read.
  bool ImportDatabase();
  /// "Wechsele GUIDs": duplicate GUIDs and links repaired first, then the
  /// database's GUIDs given to the objects of the same name.
  bool ChangeGUIDs();
  /// "KastEl" (menu): display units to their base entries, results, replacing rows
  /// of the same date, documentation references, then the database (which
  /// must exist) and the export in one transaction. True when committed.
  bool ExportKastel();
  /// The single-process Kastel export of the process browser: display units
  /// to their base entries, documentation reference, then the database
  /// (which must exist); the process is written with its results.
  bool ExportKastelProcess(TProzess& process);

 signals:
  /// A project was loaded from a database (or the attempt failed).
  void ProjectChanged();

 private:
  QWidget* FOwner;
  std::function<bool()> FCloseChildWindows;
  std::function<bool()> FSave;
  TExchangeDialogs FDialogs;
};

}  // namespace lirvo

#endif
