/// The dialogs of the project database: the choice of the database
/// ("Wähle Datenbank": an SQLite file or a PostgreSQL server on this machine
/// or on the network) and the choice of the update mode of an export
/// ("Export in Datenbank").
#ifndef UI_EXCHANGE_DATABASE_DIALOGS_H
#define UI_EXCHANGE_DATABASE_DIALOGS_H

#include "exchange/database/database_connection.h"
#include "exchange/database/database_export.h"
#include "ui/framework/dialogs/ok_cancel_dialog.h"

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace lirvo {

/// "Wähle Datenbank": the kind, the file or the server, database, security
/// and login of a project database. OK is enabled when the choice names a
/// database (for a file that must exist: an existing file).
class TDlgSelectDB : public TDlgOKCancel {
  Q_OBJECT

 public:
  explicit TDlgSelectDB(QWidget* parent = nullptr);

  /// Shows `choice` (kind, file, server, port, database, user, password,
  /// security and the file-must-exist flag).
  void Preset(const TSelConnection& choice);
  /// The choice as it stands in the dialog.
  TSelConnection Choice() const;
  TKindConnection Kind() const { return FKind; }
  /// Chooses the file from a file dialog; replaceable (tests).
  std::function<QString(const QString& start)> ChooseFile;

  /// The database list (dropping down `cbDBName` fills it): the databases
  /// of the chosen server, read once the log-in works; a server that cannot
  /// be reached leaves the list empty and shows the connection's message.
  /// Nothing for a file.
  void FillDatabaseList();
  /// The server list (dropping down an empty `cbServerName` fills it): the
  /// servers used recently, then this machine's socket folders.
  void FillServerList();
  /// The servers chosen in this dialog before, most recent first (settings
  /// section "Datenbank", keys "Server1" to "Server8"; never a password).
  static std::vector<std::string> RecentServers();
  /// Puts `server` first in RecentServers.
  static void RememberServer(const std::string& server);
  /// OK: a network server chosen is remembered for the server list.
  void accept() override;

  QRadioButton* RbAccess() const { return FRbAccess; }
  QRadioButton* RbLocal() const { return FRbLocal; }
  QRadioButton* RbServer() const { return FRbServer; }
  QLineEdit* EdtAccess() const { return FEdtAccess; }
  QComboBox* CbServerName() const { return FCbServerName; }
  QComboBox* CbDBName() const { return FCbDBName; }
  QSpinBox* SpPort() const { return FSpPort; }
  QRadioButton* RbWindowsSecurity() const { return FRbSecurity0; }
  QRadioButton* RbPassword() const { return FRbSecurity1; }
  QLineEdit* EdtUsername() const { return FEdtUsername; }
  QLineEdit* EdtPassword() const { return FEdtPassword; }
  QPushButton* BtnCheck() const { return FBtnCheck; }
  /// The line under the fields that says why OK is disabled, or that a new
  /// file will be made by the export.
  QLabel* LblReason() const { return FLblReason; }
  /// Its text for the fields as they are; empty when there is nothing to say.
  QString Reason() const;

 protected:
  bool OKAllowed() const override;

 private:
  void SetKind(TKindConnection kind);
  void UpdateState();
  void SelectFile();
  void CheckConnection();

  TKindConnection FKind = TKindConnection::ckNone;
  bool FFileMustExist = false;
  QString FServerName;
  QRadioButton* FRbAccess;
  QLineEdit* FEdtAccess;
  QToolButton* FSbSelDir;
  QRadioButton* FRbLocal;
  QRadioButton* FRbServer;
  QComboBox* FCbServerName;
  QSpinBox* FSpPort;
  QComboBox* FCbDBName;
  QGroupBox* FRgSec;
  QRadioButton* FRbSecurity0;
  QRadioButton* FRbSecurity1;
  QLineEdit* FEdtUsername;
  QLineEdit* FEdtPassword;
  QPushButton* FBtnCheck;
  QLabel* FLblReason;
};

/// "Export in Datenbank": how the database's present content is treated.
class TDlgExport : public TDlgOKCancel {
  Q_OBJECT

 public:
  explicit TDlgExport(QWidget* parent = nullptr);
  TQ6UpdateMode GetUpdateMode() const;
  void SetUpdateMode(TQ6UpdateMode mode);

  QRadioButton* RbUpdate() const { return FRbUpdate; }
  QRadioButton* RbAppend() const { return FRbAppend; }
  QRadioButton* RbClear() const { return FRbClear; }

 private:
  QRadioButton* FRbUpdate;
  QRadioButton* FRbAppend;
  QRadioButton* FRbClear;
};

}  // namespace lirvo

#endif
