/*
 * Two modal questions around database exchange: which database to connect to, an SQLite file or a
 * local or remote PostgreSQL server, and how an export treats data already there. In the first,
 * the widgets hold most of the state, while the kind, the network server's name and the
 * file-must-exist flag live in members. Edits and button changes lead to UpdateState, which
 * derives what is enabled and which reason is shown. Preset writes a connection into the dialog
 * and Choice reads one out, also for listing databases and checking the connection. Accepting a
 * network server puts it at the head of the remembered names in the settings.
 */
#include "ui/exchange/database_dialogs.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/ui_services.h"
#include "ui/framework/base/ui_text.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <string>
#include <vector>

namespace lirvo {
namespace {

/// The login name of the user running the program.
QString SystemUserName() {
  // Without the variable the result is a null string, so the name field stays empty.
  const char* name = std::getenv("USER");
  return name ? QString::fromLocal8Bit(name) : QString();
}

/// A combo box that lets its owner fill the list just before it drops down.
class TDropDownCombo final : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> BeforePopup;
  void showPopup() override {
    // The hook runs before the base class opens the list, so entries it adds already show in this
    // popup.
    if (BeforePopup) BeforePopup();
    QComboBox::showPopup();
  }
};

/// The hourglass while the server is asked.
class TBusyWhile {
 public:
  // Tied to a scope, so the busy state also ends when the server call throws.
  TBusyWhile() { Q6().UI().SetBusy(true); }
  ~TBusyWhile() { Q6().UI().SetBusy(false); }
  // A copy would switch the busy state off a second time, so copying is ruled out.
  TBusyWhile(const TBusyWhile&) = delete;
  TBusyWhile& operator=(const TBusyWhile&) = delete;
};

// Frozen keys of the settings file.
constexpr const char* kRecentSection = "Datenbank";
constexpr int kRecentServers = 8;

// Slots count from 1: the keys run from "Server1" to "Server8".
std::string RecentKey(int n) { return "Server" + std::to_string(n); }

// The parent matters beyond ownership: Qt makes radio buttons with the same parent exclude each
// other.
QRadioButton* NewRadio(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QRadioButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

// The kind buttons are children of the dialog and the security buttons children of FRgSec, so the
// two sets switch independently. FRgSec must be declared before its buttons in the class, because
// members are initialised in declaration order. None of the kind buttons is checked here; Preset
// does that.
TDlgSelectDB::TDlgSelectDB(QWidget* parent)
    : TDlgOKCancel(parent),
      FRbAccess(NewRadio(_("SQLite Datenbankdatei"), "rbAccess", this)),
      FEdtAccess(NewDialogEdit("edtAccess", this)),
      FSbSelDir(new QToolButton(this)),
      FRbLocal(NewRadio(_("Lokaler PostgreSQL Server"), "rbLocal", this)),
      FRbServer(NewRadio(_("PostgreSQL Server im Netz"), "rbServer", this)),
      FCbServerName(new TDropDownCombo(this)),
      FSpPort(new QSpinBox(this)),
      FCbDBName(new TDropDownCombo(this)),
      FRgSec(new QGroupBox(_("Sicherheit"), this)),
      FRbSecurity0(NewRadio(_("Ohne Passwort anmelden (Systemnutzer oder .pgpass)"), "rgSec0", FRgSec)),
      FRbSecurity1(NewRadio(_("Nutzername und Passwort abfragen"), "rgSec1", FRgSec)),
      FEdtUsername(NewDialogEdit("edtUsername", this)),
      FEdtPassword(NewDialogEdit("edtPassword", this)),
      FBtnCheck(new QPushButton(_("Check"), this)),
      FLblReason(NewDialogLabel(QString(), "lblReason", this)) {
  setObjectName(QStringLiteral("DlgSelectDB"));
  setWindowTitle(_("Wähle Datenbank"));
  FSbSelDir->setObjectName(QStringLiteral("sbSelDir"));
  FSbSelDir->setText(QStringLiteral("..."));
  FSbSelDir->setToolTip(_("Wähle Datenbank"));
  FCbServerName->setObjectName(QStringLiteral("cbServerName"));
  FCbServerName->setEditable(true);
  FCbDBName->setObjectName(QStringLiteral("cbDBName"));
  FCbDBName->setEditable(true);
  FSpPort->setObjectName(QStringLiteral("spPort"));
  // Port 0 is the minimum, and the spin box shows its special text "Standard" in place of the
  // minimum.
  FSpPort->setRange(0, 65535);
  FSpPort->setSpecialValueText(_("Standard"));
  FEdtPassword->setEchoMode(QLineEdit::Password);
  FBtnCheck->setObjectName(QStringLiteral("btnCheck"));
  FRbSecurity0->setChecked(true);

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(FEdtAccess, 1);
  fileRow->addWidget(FSbSelDir);
  auto* server = new QFormLayout;
  server->addRow(NewDialogLabel(_("Name des Servers"), "dlServerName", this), FCbServerName);
  server->addRow(NewDialogLabel(_("Port"), "dlPort", this), FSpPort);
  server->addRow(NewDialogLabel(_("Name der Datenbank"), "dlDBName", this), FCbDBName);
  auto* security = new QVBoxLayout(FRgSec);
  security->addWidget(FRbSecurity0);
  security->addWidget(FRbSecurity1);
  auto* login = new QFormLayout;
  login->addRow(NewDialogLabel(_("Nutzername"), "lblUsername", this), FEdtUsername);
  login->addRow(NewDialogLabel(_("Passwort"), "lblPassword", this), FEdtPassword);
  security->addLayout(login);

  QVBoxLayout* content = ContentLayout();
  content->addWidget(FRbAccess);
  content->addLayout(fileRow);
  content->addSpacing(8);
  content->addWidget(FRbLocal);
  content->addWidget(FRbServer);
  content->addLayout(server);
  content->addWidget(FRgSec);
  auto* checkRow = new QHBoxLayout;
  checkRow->addStretch(1);
  checkRow->addWidget(FBtnCheck);
  content->addLayout(checkRow);
  FLblReason->setWordWrap(true);
  content->addWidget(FLblReason);
  setMinimumWidth(460);

  // A save dialog lets the user name a file that does not exist yet. The overwrite question is off
  // because picking an existing database here does not replace it. OKAllowed decides afterwards
  // whether a missing file is acceptable.
  ChooseFile = [this](const QString& start) {
    return QFileDialog::getSaveFileName(this, _("Wähle Datenbank"), start, _("SQLite Datenbank (*.sqlite *.db)"),
                                        nullptr, QFileDialog::DontConfirmOverwrite);
  };
  // A switch toggles two buttons, one off and one on; only the one going on sets the kind.
  connect(FRbAccess, &QRadioButton::toggled, this, [this](bool on) {
    if (on) SetKind(TKindConnection::ckAccess);
  });
  connect(FRbLocal, &QRadioButton::toggled, this, [this](bool on) {
    if (on) SetKind(TKindConnection::ckLocalSQL);
  });
  connect(FRbServer, &QRadioButton::toggled, this, [this](bool on) {
    if (on) SetKind(TKindConnection::ckSQLServer);
  });
  // Only text entered for a network server is kept. Otherwise the "(lokal)" that SetKind writes
  // into this field would replace the remembered name.
  connect(FCbServerName, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (FKind == TKindConnection::ckSQLServer) FServerName = text;
    UpdateState();
  });
  connect(FCbDBName, &QComboBox::editTextChanged, this, [this] { UpdateState(); });
  connect(FEdtAccess, &QLineEdit::textChanged, this, [this] { UpdateState(); });
  connect(FRbSecurity1, &QRadioButton::toggled, this, [this](bool on) {
    // Asking for a password starts from the name of the user running the program.
    if (on && FEdtPassword->text().isEmpty() && FEdtUsername->text().isEmpty())
      FEdtUsername->setText(SystemUserName());
    // Runs for both directions, since switching the button off must disable the login fields
    // again.
    UpdateState();
  });
  // The databases are asked for at each drop-down, because server, port or login may have changed
  // since; the server list below is filled only while it is empty.
  static_cast<TDropDownCombo*>(FCbDBName)->BeforePopup = [this] { FillDatabaseList(); };
  static_cast<TDropDownCombo*>(FCbServerName)->BeforePopup = [this] {
    if (FCbServerName->count() == 0) FillServerList();
  };
  connect(FSbSelDir, &QToolButton::clicked, this, &TDlgSelectDB::SelectFile);
  connect(FBtnCheck, &QPushButton::clicked, this, &TDlgSelectDB::CheckConnection);
  UpdateState();
}

void TDlgSelectDB::Preset(const TSelConnection& choice) {
  FFileMustExist = choice.FileMustExist;
  // Stored before a kind button is checked, because SetKind copies this member into the server
  // field.
  FServerName = ToQString(choice.ServerName);
  FEdtAccess->setText(ToQString(choice.FileName));
  FCbDBName->setEditText(ToQString(choice.DBName));
  FSpPort->setValue(choice.Port);
  // The login is filled before the security button is checked. When that button switches on with
  // both fields empty, its handler enters the system user's name; filling them afterwards would
  // erase it.
  FEdtUsername->setText(ToQString(choice.UserName));
  FEdtPassword->setText(ToQString(choice.PassWord));
  (choice.UsePassWord ? FRbSecurity1 : FRbSecurity0)->setChecked(true);
  switch (choice.KindConnection) {
    case TKindConnection::ckAccess: FRbAccess->setChecked(true); break;
    case TKindConnection::ckLocalSQL: FRbLocal->setChecked(true); break;
    case TKindConnection::ckSQLServer: FRbServer->setChecked(true); break;
    // A kind without a button is set directly; OKAllowed answers false for it.
    default: SetKind(choice.KindConnection); break;
  }
  // A button that was already checked sends no signal, so the state is refreshed here in any case.
  UpdateState();
}

TSelConnection TDlgSelectDB::Choice() const {
  TSelConnection choice;
  choice.KindConnection = FKind;
  choice.FileName = FEdtAccess->text().toStdString();
  // Taken from the member, not the field, which reads "(lokal)" for a local server. A network name
  // may thus be present for other kinds too; KindConnection tells whether it counts.
  choice.ServerName = FServerName.toStdString();
  choice.Port = FSpPort->value();
  choice.DBName = FCbDBName->currentText().toStdString();
  choice.UserName = FEdtUsername->text().toStdString();
  choice.PassWord = FEdtPassword->text().toStdString();
  // For a file this is false even if the password button is still checked from before.
  choice.UsePassWord = choice.IsSQL() && FRbSecurity1->isChecked();
  choice.FileMustExist = FFileMustExist;
  return choice;
}

// FKind must change before the text does, since the field's change handler looks at it. With "db1"
// entered, switching to local shows "(lokal)" but leaves FServerName at "db1"; switching back
// shows "db1" again.
void TDlgSelectDB::SetKind(TKindConnection kind) {
  FKind = kind;
  if (kind == TKindConnection::ckLocalSQL) FCbServerName->setEditText(_("(lokal)"));
  if (kind == TKindConnection::ckSQLServer) FCbServerName->setEditText(FServerName);
  UpdateState();
}

bool TDlgSelectDB::OKAllowed() const {
  if (FKind == TKindConnection::ckAccess) {
    const QString file = FEdtAccess->text();
    if (file.isEmpty()) return false;
    // A folder of that name does not count as a file.
    return !FFileMustExist || QFileInfo(file).isFile();
  }
  if (FKind == TKindConnection::ckLocalSQL) return !FCbDBName->currentText().isEmpty();
  if (FKind == TKindConnection::ckSQLServer)
    return !FCbDBName->currentText().isEmpty() && !FServerName.isEmpty();
  return false;
}

// Follows the same conditions as OKAllowed, so the two must change together. A text does not imply
// refusal: a missing file that may be created gets a notice while OK stays allowed.
QString TDlgSelectDB::Reason() const {
  if (FKind == TKindConnection::ckAccess) {
    const QString file = FEdtAccess->text();
    if (file.isEmpty()) return _("Bitte geben Sie den Namen der Datei an.");
    if (QFileInfo(file).isFile()) return {};
    if (FFileMustExist)
      return _("Die Datei '%s' gibt es nicht; gewählt werden kann nur eine vorhandene Datenbank.")
          .replace(QStringLiteral("%s"), file);
    return _("Die Datei '%s' gibt es noch nicht; sie wird beim Export angelegt.").replace(QStringLiteral("%s"), file);
  }
  const bool sql = FKind == TKindConnection::ckLocalSQL || FKind == TKindConnection::ckSQLServer;
  if (!sql) return {};
  if (FKind == TKindConnection::ckSQLServer && FServerName.isEmpty())
    return _("Bitte geben Sie den Namen des Servers an.");
  if (FCbDBName->currentText().isEmpty()) return _("Bitte geben Sie den Namen der Datenbank an.");
  return {};
}

void TDlgSelectDB::UpdateState() {
  const bool file = FKind == TKindConnection::ckAccess;
  const bool sql = FKind == TKindConnection::ckLocalSQL || FKind == TKindConnection::ckSQLServer;
  FEdtAccess->setEnabled(file);
  FSbSelDir->setEnabled(file);
  FCbDBName->setEnabled(sql);
  FSpPort->setEnabled(sql);
  FRgSec->setEnabled(sql);
  FCbServerName->setEnabled(FKind == TKindConnection::ckSQLServer);
  const bool login = sql && FRbSecurity1->isChecked();
  // The two labels have no members, so they are found by object name; renaming them in the
  // constructor would leave them enabled without any error.
  for (QWidget* widget : std::initializer_list<QWidget*>{FEdtUsername, FEdtPassword,
                                                         findChild<QLabel*>(QStringLiteral("lblUsername")),
                                                         findChild<QLabel*>(QStringLiteral("lblPassword"))})
    if (widget) widget->setEnabled(login);
  TestOK();
  // Copies the state of the OK button, so it has to come after TestOK.
  FBtnCheck->setEnabled(BtnOK()->isEnabled());
  FLblReason->setText(Reason());
  FLblReason->setVisible(!FLblReason->text().isEmpty());
}

void TDlgSelectDB::SelectFile() {
  const QString chosen = ChooseFile(FEdtAccess->text());
  // Cancelling the file dialog gives an empty string, which leaves the earlier name in place.
  if (!chosen.isEmpty()) FEdtAccess->setText(chosen);
  // Choosing the same name again sends no change signal, yet the file may have appeared or
  // vanished meanwhile.
  UpdateState();
}

// Runs just before the database list drops down. A failure leaves the list empty but keeps the
// typed name, so a database can still be named by hand.
void TDlgSelectDB::FillDatabaseList() {
  if (FKind != TKindConnection::ckLocalSQL && FKind != TKindConnection::ckSQLServer) return;
  // The text typed stays; only the list under it changes.
  const QString typed = FCbDBName->currentText();
  std::vector<std::string> names;
  std::string failure;
  {
    // The inner block ends the busy state before the message box at the end can open.
    const TBusyWhile busy;
    try {
      names = ServerDatabaseNames(Choice());
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  {
    // Clearing and refilling change the edit text; blocked signals keep those passing states from
    // reaching UpdateState, which is called once afterwards.
    const QSignalBlocker quiet(FCbDBName);
    FCbDBName->clear();
    for (const std::string& name : names) FCbDBName->addItem(ToQString(name));
    FCbDBName->setEditText(typed);
  }
  UpdateState();
  if (!failure.empty()) Q6().UI().ShowMessage(failure, TMsgKind::Error);
}

void TDlgSelectDB::FillServerList() {
  const QString typed = FCbServerName->currentText();
  // Without the blocker, clear() would report an empty text and the change handler would empty
  // FServerName. The typed text is put back at the end, so no state needs refreshing.
  const QSignalBlocker quiet(FCbServerName);
  FCbServerName->clear();
  for (const std::string& name : KnownServerNames(RecentServers())) FCbServerName->addItem(ToQString(name));
  FCbServerName->setEditText(typed);
}

// The most recent server comes first, as RememberServer stores it; empty slots are skipped.
std::vector<std::string> TDlgSelectDB::RecentServers() {
  std::vector<std::string> servers;
  for (int n = 1; n <= kRecentServers; ++n) {
    const std::string server = Q6().Settings().ReadString(kRecentSection, RecentKey(n), "");
    if (!server.empty()) servers.push_back(server);
  }
  return servers;
}

// Moves the server to the front without duplicates: with a, b, c stored, remembering b gives b, a,
// c. When eight others are stored, the last one drops out. Names are compared case-sensitively.
void TDlgSelectDB::RememberServer(const std::string& server) {
  if (server.empty()) return;
  std::vector<std::string> servers{server};
  for (const std::string& known : RecentServers())
    if (known != server && static_cast<int>(servers.size()) < kRecentServers) servers.push_back(known);
  // Writes the full range of slots, with "" beyond the end of the list: three servers fill Server1
  // to Server3 and blank Server4 to Server8.
  for (int n = 1; n <= kRecentServers; ++n)
    Q6().Settings().WriteString(kRecentSection, RecentKey(n),
                                n <= static_cast<int>(servers.size()) ? servers[static_cast<std::size_t>(n - 1)] : "");
}

// Checks again because a required file can vanish after the last UpdateState. The server is
// remembered only here, so cancelling leaves the settings as they were.
void TDlgSelectDB::accept() {
  if (!OKAllowed()) return;
  if (FKind == TKindConnection::ckSQLServer) RememberServer(FServerName.toStdString());
  TDlgOKCancel::accept();
}

void TDlgSelectDB::CheckConnection() {
  // A check opens only what is there: a file that does not exist yet is not
  // made by looking for it.
  if (FKind == TKindConnection::ckAccess && !QFileInfo(FEdtAccess->text()).isFile()) {
    // Reason is never empty here: for a file kind it has a text whenever the name is empty or
    // names no file.
    Q6().UI().ShowMessage(Reason().toStdString(), TMsgKind::Information);
    return;
  }
  // The opened database is not kept; only whether Open throws decides which message appears.
  try {
    (void)TProjectDatabase::Open(Choice(), true);
    Q6().UI().ShowMessage(_("Connection successful!").toStdString(), TMsgKind::Information);
  } catch (const std::exception& e) {
    Q6().UI().ShowMessage((_("Connection to DB failed") + QStringLiteral("\n") + ToQString(e.what())).toStdString(),
                          TMsgKind::Error);
  }
}

TDlgExport::TDlgExport(QWidget* parent)
    : TDlgOKCancel(parent),
      FRbUpdate(NewRadio(_("neuere Objekte übernehmen"), "rbUpdate", this)),
      FRbAppend(NewRadio(_("Daten an ggf. vorhandene Datenbank anhängen"), "rbAppend", this)),
      FRbClear(NewRadio(_("vorhandene Daten in Datenbank löschen"), "rbClear", this)) {
  setObjectName(QStringLiteral("DlgExport"));
  setWindowTitle(_("Export in Datenbank"));
  auto* group = new QGroupBox(_("Updatemöglichkeiten"), this);
  group->setObjectName(QStringLiteral("gbUpdate"));
  group->setToolTip(_("Wie wird der aktuelle Datenbankinhalt behandelt"));
  FRbUpdate->setToolTip(_("neuere Datensätze ersetzen vorhandene Daten in der Datenbank"));
  FRbAppend->setToolTip(
      _("Daten werden nur dann in die Datenbank übernommen, wenn sie dort noch nicht vorhanden sind"));
  FRbClear->setToolTip(_("Datenbank wird gelöscht und mit neueren Daten überschrieben"));
  auto* layout = new QVBoxLayout(group);
  for (QRadioButton* button : {FRbUpdate, FRbAppend, FRbClear}) {
    // Under the group as common parent, the three buttons exclude each other.
    button->setParent(group);
    layout->addWidget(button);
  }
  ContentLayout()->addWidget(group);
  // Unless SetUpdateMode is called or the user picks another button, the dialog answers umClear.
  FRbClear->setChecked(true);
  BtnOK()->setText(_("Export"));
}

TQ6UpdateMode TDlgExport::GetUpdateMode() const {
  if (FRbClear->isChecked()) return TQ6UpdateMode::umClear;
  if (FRbAppend->isChecked()) return TQ6UpdateMode::umAppend;
  // One of the three buttons is checked from the constructor on, so what remains is FRbUpdate.
  return TQ6UpdateMode::umNewer;
}

// Checking one button unchecks the others, so the previous mode needs no reset.
void TDlgExport::SetUpdateMode(TQ6UpdateMode mode) {
  switch (mode) {
    case TQ6UpdateMode::umClear: FRbClear->setChecked(true); break;
    case TQ6UpdateMode::umAppend: FRbAppend->setChecked(true); break;
    case TQ6UpdateMode::umNewer: FRbUpdate->setChecked(true); break;
  }
}

}  // namespace lirvo
