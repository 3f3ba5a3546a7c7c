#include "ui/framework/shell/project_commands.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/folders.h"
#include "core/lirvo_collection.h"
#include "core/safe_file.h"
#include "core/settings.h"
#include "core/ui_services.h"
#include "project/project.h"
#include "project/project_io.h"
#include "ui/framework/base/project_store.h"
#include "ui/framework/base/shell_services.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/child_window.h"
#include "ui/framework/windows/object_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <sstream>
#include <system_error>

namespace lirvo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTemplatesFile = "lirvodata.ini";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

/// The text of a small list file of the installation; empty when it is
/// missing or unusable (read through the guard of outside files).
std::string ReadListFile(const fs::path& file) {
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 20;
  std::error_code ec;
  if (!fs::exists(file, ec)) return {};
  try {
    return ReadWholeFile(file, kLimit);
  } catch (const EQ6Error&) {
    return {};
  }
}

/// The name=value lines of `section` of an INI file, in file order.
std::vector<std::pair<std::string, std::string>> SectionLines(const fs::path& file, const std::string& section) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::istringstream in(ReadListFile(file));
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      inside = line.back() == ']' && Lower(Trim(line.substr(1, line.size() - 2))) == section;
      continue;
    }
    const auto equals = line.find('=');
    if (!inside || equals == std::string::npos || equals == 0) continue;
    lines.emplace_back(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
  }
  return lines;
}

/// Switches the backups off for its lifetime, however the load it guards
/// ends: a template is no project of the user's to back up.
class TNoBackups {
 public:
  explicit TNoBackups(TQ6InitFile& settings) : FSettings(settings), FPrevious(settings.CreateBackup()) {
    FSettings.SetCreateBackup(false);
  }
  ~TNoBackups() { FSettings.SetCreateBackup(FPrevious); }
  TNoBackups(const TNoBackups&) = delete;
  TNoBackups& operator=(const TNoBackups&) = delete;

 private:
  TQ6InitFile& FSettings;
  bool FPrevious;
};

/// The view-state file of a project: the products file with ".xml".
fs::path ViewStateFileOf(const std::string& productsFile) {
  return fs::path(productsFile).replace_extension(".xml");
}

/// The products collection of the current project; nullptr without one. Borrowed.
TLirvoCollection* CurrentProducts() {
  TProject* project = FindCurrentProject();
  return project ? project->Collection(TCollectionSlot::Products) : nullptr;
}

/// The full name of the products file of the current project; "" when it has none.
std::string CurrentProductsFile() {
  const TLirvoCollection* products = CurrentProducts();
  if (!products || products->FileName().empty()) return {};
  return products->DirName() + products->FileName();
}

void Tell(const QString& text, TMsgKind kind = TMsgKind::Information) {
  Q6().UI().ShowMessage(text.toStdString(), kind);
}

/// Closes the windows of the main MDI area, the last first, letting each
/// close complete before the next; false when one stayed open.
bool CloseMdiChildren() {
  QMdiArea* area = MainMdiArea();
  if (!area) return true;
  const QList<QMdiSubWindow*> children = area->subWindowList();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    (*it)->close();
    QCoreApplication::processEvents();
  }
  return area->subWindowList().isEmpty();
}

QString ShowOpenDialog(QWidget* owner, const QString& title, const QString& start, const QString& filter) {
  const std::unique_ptr<QFileDialog> dialog = TProjectCommands::CreateOpenDialog(owner, title, start, filter);
  if (dialog->exec() != QDialog::Accepted) return {};
  return dialog->selectedFiles().value(0);
}

/// What the name box of `dialog` holds: the text of Qt's own dialog, or the
/// file a native one has chosen.
QString NameBoxText(const QFileDialog& dialog) {
  if (const auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) return edit->text();
  const QString chosen = dialog.selectedFiles().value(0);
  return QFileInfo(chosen).isDir() ? QString() : chosen;
}

/// The file type of `dialog` became `filter`: a name there takes its
/// extension, so that the file opened is of the type the user chose.
void FollowFileType(QFileDialog& dialog, const QString& filter) {
  const bool backup = filter == TProjectCommands::BackupFilter();
  dialog.setDefaultSuffix(backup ? QStringLiteral("~prd") : QStringLiteral("prd"));
  const QString name = NameBoxText(dialog);
  if (name.isEmpty()) return;
  const QString switched = TProjectCommands::NameForFileType(name, backup);
  if (switched != name) dialog.selectFile(switched);
}

QString ShowSaveDialog(QWidget* owner, const QString& title, const QString& start, const QString& filter) {
  QFileDialog dialog(owner, title, start, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Saving asks itself, naming every file of the chosen name it would replace
  // or take for its own, and never for the open project's own files.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDefaultSuffix(QStringLiteral("prd"));
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

/// The dialog "Neues Projekt anlegen": the template names in a list that
/// fills it, OK and Cancel below.
std::optional<int> ShowTemplateDialog(QWidget* owner, const QStringList& names) {
  QDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("DlgProjectNew"));
  dialog.setWindowTitle(_("Neues Projekt anlegen"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(_("Witte wählen sie eine Vorlage"), &dialog));
  auto* list = new QListWidget(&dialog);
  list->setObjectName(QStringLiteral("ListBox1"));
  list->addItems(names);
  list->setCurrentRow(0);
  layout->addWidget(list, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return std::nullopt;
  return list->currentRow();
}

}  // namespace

// ---- Recently used list -----------------------------------------------------------------

void TRecentProjects::Load() {
  FEntries.clear();
  TQ6InitFile& settings = Q6().Settings();
  for (int i = 1; i <= kMaxEntries; ++i) {
    const std::string file = settings.ReadString(kSection, "File" + std::to_string(i), "");
    if (file.empty() || std::find(FEntries.begin(), FEntries.end(), file) != FEntries.end()) continue;
    FEntries.push_back(file);
  }
}

void TRecentProjects::Add(const std::string& file) {
  if (file.empty()) return;
  std::erase(FEntries, file);
  FEntries.insert(FEntries.begin(), file);
  if (FEntries.size() > static_cast<std::size_t>(kMaxEntries)) FEntries.resize(kMaxEntries);
  Save();
}

void TRecentProjects::Remove(const std::string& file) {
  if (std::erase(FEntries, file) > 0) Save();
}

void TRecentProjects::Replace(const std::string& old, const std::string& file) {
  // The same file may be listed under another spelling of its folder.
  std::erase_if(FEntries, [&](const std::string& entry) {
    std::error_code ec;
    return entry == old || fs::equivalent(entry, old, ec) || fs::equivalent(entry, file, ec);
  });
  Add(file);
}

void TRecentProjects::Save() const {
  TQ6InitFile& settings = Q6().Settings();
  settings.EraseSection(kSection);
  for (std::size_t i = 0; i < FEntries.size(); ++i)
    settings.WriteString(kSection, "File" + std::to_string(i + 1), FEntries[i]);
}

// ---- The question of every road -----------------------------------------------------------

bool StoreInputAndAskSaveChanges(const std::function<bool()>& save) {
  const TFocusedInputStored input;
  bool goOn = false;
  try {
    goOn = AskSaveChanges(save);
  } catch (const EAbort&) {
    // The overwrite question of the save was cancelled.
  }
  if (!goOn) input.GiveFocusBack();
  return goOn;
}

// ---- Construction -----------------------------------------------------------------------

TProjectCommands::TProjectCommands(QWidget* owner, std::function<bool()> closeChildWindows)
    : QObject(owner), FOwner(owner), FCloseChildWindows(std::move(closeChildWindows)) {
  if (!FCloseChildWindows) FCloseChildWindows = &CloseMdiChildren;
  FDialogs.OpenFile = [this](const QString& title, const QString& start, const QString& filter) {
    return ShowOpenDialog(FOwner, title, start, filter);
  };
  FDialogs.SaveFile = [this](const QString& title, const QString& start, const QString& filter) {
    return ShowSaveDialog(FOwner, title, start, filter);
  };
  FDialogs.ChooseTemplate = [this](const QStringList& names) { return ShowTemplateDialog(FOwner, names); };
  FRecent.Load();
}

TProjectCommands::~TProjectCommands() = default;

// ---- Steps shared by the roads ------------------------------------------------------------

bool TProjectCommands::CloseChildWindows() {
  if (FCloseChildWindows()) return true;
  Tell(_("Ein Fenster lässt sich nicht schließen; das geladene Projekt bleibt."), TMsgKind::Warning);
  return false;
}

bool TProjectCommands::AskSaveChanges() {
  // Yes saves the way "Speichern" does, so a template or a bundled project
  // asks for a new name instead of being overwritten.
  return StoreInputAndAskSaveChanges([this] { return Save(); });
}

QString TProjectCommands::StartFile() const {
  if (const std::string current = CurrentProductsFile(); !current.empty()) return ToQString(current);
  return ToQString(LastProjectFile());
}

QString TProjectCommands::SaveStartFile() const {
  // A backup copy is saved over its project, or under another name: never
  // under a backup name, which no save writes.
  std::string current = BackupCopyProjectFile();
  if (current.empty()) current = CurrentProductsFile();
  if (current.empty()) return StartFile();
  if (!SaveNeedsNewName(current)) return ToQString(current);
  const QString documents = ToQString(XdgUserFolder("XDG_DOCUMENTS_DIR", "Documents").string());
  return QDir(documents).filePath(QFileInfo(ToQString(current)).fileName());
}

void TProjectCommands::HoldRestoredProject(const std::string& backupFile, const std::string& projectFile) {
  // Nothing is left to lead back to the old copy: an entry or a "Speichern"
  // of it later would write it over the work saved in the project since.
  SetProjectFileName(projectFile);
  FRecent.Replace(backupFile, CurrentProductsFile());
  RebuildRecentMenu();
}

bool TProjectCommands::OpenProject(const std::string& fileName, bool addToRecent) {
  TQ6ProjectStore& store = ProjectStore();
  // The previous project's view state is written before anything is read, so
  // reopening the same project reads what was just chosen.
  store.Store();
  const bool opened = OpenProjectFile(fileName);
  if (opened) {
    // A failed load keeps the previous project and with it its view state.
    store.Close();
    store.SetXMLFileName(CurrentProjectFacts().Loaded ? ViewStateFileOf(fileName) : fs::path());
    store.Open();
    if (addToRecent) {
      FRecent.Add(fileName);
      RebuildRecentMenu();
    }
  }
  emit ProjectChanged();
  return opened;
}

// ---- Roads ------------------------------------------------------------------------------

bool TProjectCommands::OpenFromDialog() {
  const QString chosen = FDialogs.OpenFile(_("Öffne Projekt"), StartFile(), OpenFilter());
  if (chosen.isEmpty()) return false;
  if (!AskSaveChanges() || !CloseChildWindows()) return false;
  return OpenProject(QFileInfo(chosen).absoluteFilePath().toStdString(), true);
}

bool TProjectCommands::OpenRecent(const std::string& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    Tell(_("Projekt: '%s' wurde zwischenzeitlich gelöscht/verschoben.").replace(QStringLiteral("%s"), ToQString(file)));
    FRecent.Remove(file);
    RebuildRecentMenu();
    return false;
  }
  if (!AskSaveChanges() || !CloseChildWindows()) return false;
  const bool opened = OpenProject(file, false);
  if (opened) {
    FRecent.Add(file);
    RebuildRecentMenu();
  }
  return opened;
}

bool TProjectCommands::OpenDropped(const QMimeData& data) {
  const std::optional<std::string> file = DroppedProject(data);
  if (!file) return false;
  if (!AskSaveChanges() || !CloseChildWindows()) return false;
  return OpenProject(*file, true);
}

bool TProjectCommands::OpenFromCommandLine(const std::string& file) {
  if (!CloseChildWindows()) return false;
  return OpenProject(QFileInfo(ToQString(file)).absoluteFilePath().toStdString(), true);
}

bool TProjectCommands::NewFromTemplate() {
  if (!AskSaveChanges() || !CloseChildWindows()) return false;
  const std::vector<TProjectTemplate> templates = Templates();
  if (templates.empty()) return false;
  QStringList names;
  for (const TProjectTemplate& entry : templates) names << ToQString(entry.Name);
  const std::optional<int> chosen = FDialogs.ChooseTemplate(names);
  if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(templates.size())) return false;

  TQ6InitFile& settings = Q6().Settings();
  const std::string lastProject = settings.ProjectFN();
  bool opened = false;
  {
    const TNoBackups noBackups(settings);
    opened = OpenProject(templates[static_cast<std::size_t>(*chosen)].File, false);
  }
  if (!opened) return false;
  // The template is no project of the user's: it keeps no file name (so
  // saving asks for one), no view-state file, and does not become the last project.
  if (TLirvoCollection* products = CurrentProducts()) products->SetFileName("");
  settings.WriteString("files", "project", lastProject);
  TQ6ProjectStore& store = ProjectStore();
  store.Close();
  store.SetXMLFileName({});
  emit ProjectChanged();
  Tell(_("Bitte speichern sie das Projekt unter einem neuen Names ab"));
  return true;
}

// ---- Saving and the other commands ----------------------------------------------------------

bool TProjectCommands::Save() {
  // What is still in the focused field belongs to what is saved; the field
  // keeps the focus, so the user types on.
  const TFocusedInputStored input;
  const bool saved = SaveStored();
  input.GiveFocusBack();
  return saved;
}

bool TProjectCommands::SaveAs() {
  const TFocusedInputStored input;
  const bool saved = SaveStoredAs();
  input.GiveFocusBack();
  return saved;
}

bool TProjectCommands::SaveStored() {
  if (!CheckProjectLoaded()) return false;
  const std::string file = CurrentProductsFile();
  if (file.empty() || SaveNeedsNewName(file)) return SaveStoredAs();
  // A project opened read-only, or one another program has open, is saved
  // under another name, as the user was told when it was opened.
  if (const std::optional<TSaveRefusal> refusal = ProjectSaveRefusal()) {
    Tell(ToQString(refusal->Text), TMsgKind::Warning);
    return SaveStoredAs();
  }
  // Saved in place, a backup copy replaces its project's files.
  const std::string restores = BackupCopyProjectFile();
  bool saved = false;
  try {
    saved = SaveProject(false);
  } catch (const EAbort&) {
    return false;
  }
  if (!saved) return false;
  if (!restores.empty()) HoldRestoredProject(file, restores);
  emit ProjectSaved();
  return true;
}

bool TProjectCommands::SaveStoredAs() {
  if (!CheckProjectLoaded()) return false;
  const QString chosen = FDialogs.SaveFile(_("Speichern unter"), SaveStartFile(), SaveFilter());
  if (chosen.isEmpty()) return false;
  // A save writes a project's own files, whatever backup name was chosen:
  // "p.~prd" saves, and is kept, as "p.prd".
  QFileInfo info(NameForFileType(chosen, false));
  std::string name = info.absoluteFilePath().toStdString();
  if (info.suffix().isEmpty()) name += kProductsExt;
  if (SaveNeedsNewName(name)) {
    Tell(_("Die Projekte des Programms werden nicht überschrieben; bitte wählen Sie einen anderen Ordner."),
         TMsgKind::Warning);
    return false;
  }

  TQ6InitFile& settings = Q6().Settings();
  const std::string previousFile = CurrentProductsFile();
  const std::string previousProject = settings.ProjectFN();
  const std::string backupOf = BackupCopyProjectFile();
  SetProjectFileName(name);
  bool saved = false;
  try {
    saved = SaveProject(false);
  } catch (const EAbort&) {
    saved = false;
  }
  if (!saved) {
    if (TLirvoCollection* products = CurrentProducts()) products->SetFileName(previousFile);
    settings.WriteString("files", "project", previousProject);
    return false;
  }
  // The new project keeps its view state in its own file; the old file stays.
  TQ6ProjectStore& store = ProjectStore();
  store.MoveTo(ViewStateFileOf(name));
  store.Store();
  // The project now lives under the new name: it is what the user opens next.
  // A backup copy saved over its own project is that project from now on.
  std::error_code ec;
  if (!backupOf.empty() && fs::equivalent(name, backupOf, ec)) {
    HoldRestoredProject(previousFile, name);
  } else {
    FRecent.Add(name);
    RebuildRecentMenu();
  }
  emit ProjectSaved();
  emit ProjectChanged();
  return true;
}

bool TProjectCommands::Append() {
  if (!CheckProjectLoaded()) return false;
  const QString chosen = FDialogs.OpenFile(_("Projekt hinzuladen"), StartFile(), OpenFilter());
  if (chosen.isEmpty()) return false;
  bool appended = true;
  try {
    ImportProjectData(QFileInfo(chosen).absoluteFilePath().toStdString());
  } catch (const std::exception& e) {
    // What was appended before the failure stays.
    ShowIgnoredException(chosen.toStdString(), e);
    appended = false;
  }
  emit ProjectChanged();
  return appended;
}

bool TProjectCommands::QueryClose() { return AskSaveChanges(); }

bool TProjectCommands::PrepareExit() {
  // List windows write their filters into the store as they close.
  if (!CloseChildWindows()) return false;
  ProjectStore().Store();
  return true;
}

// ---- Wiring --------------------------------------------------------------------------------

void TProjectCommands::AcceptDropsOn(QWidget& window) {
  window.setAcceptDrops(true);
  window.installEventFilter(this);
}

bool TProjectCommands::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!drag->mimeData() || !DroppedProject(*drag->mimeData())) return QObject::eventFilter(watched, event);
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const std::optional<std::string> file = drop->mimeData() ? DroppedProject(*drop->mimeData()) : std::nullopt;
      if (!file) return QObject::eventFilter(watched, event);
      drop->acceptProposedAction();
      // The questions and the load run once the drag source let go.
      QTimer::singleShot(0, this, [this, name = *file] {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(ToQString(name))});
        OpenDropped(data);
      });
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

void TProjectCommands::ShowRecentIn(QMenu& menu, QAction* after) {
  FRecentMenu = &menu;
  FRecentAfter = after;
  connect(&menu, &QMenu::aboutToShow, this, &TProjectCommands::RebuildRecentMenu);
  RebuildRecentMenu();
}

void TProjectCommands::RebuildRecentMenu() {
  for (QAction* action : FRecentActions) {
    if (FRecentMenu) FRecentMenu->removeAction(action);
    action->deleteLater();
  }
  FRecentActions.clear();
  if (!FRecentMenu || FRecent.Entries().empty()) return;
  const QList<QAction*> actions = FRecentMenu->actions();
  const qsizetype afterIndex = FRecentAfter ? actions.indexOf(FRecentAfter.data()) : -1;
  QAction* before = afterIndex >= 0 && afterIndex + 1 < actions.size() ? actions[afterIndex + 1] : nullptr;
  auto* separator = new QAction(this);
  separator->setSeparator(true);
  FRecentMenu->insertAction(before, separator);
  FRecentActions.push_back(separator);
  int number = 1;
  for (const std::string& file : FRecent.Entries()) {
    auto* entry = new QAction(QStringLiteral("&%1 %2").arg(number).arg(ToQString(file)), this);
    entry->setObjectName(QStringLiteral("MnuMRU%1").arg(number));
    entry->setStatusTip(_("Wähle eines der zuletzt geöffneten Projekte"));
    connect(entry, &QAction::triggered, this, [this, file] { OpenRecent(file); });
    FRecentMenu->insertAction(before, entry);
    FRecentActions.push_back(entry);
    ++number;
  }
}

// ---- Facts -------------------------------------------------------------------------------

QString TProjectCommands::OpenFilter() { return ProjectFilter() + QStringLiteral(";;") + BackupFilter(); }

QString TProjectCommands::ProjectFilter() { return _("Lirvo-Projekt") + QStringLiteral(" (*.prd *.PRD)"); }

QString TProjectCommands::BackupFilter() { return _("Lirvo-Backup-Projekt") + QStringLiteral(" (*.~prd *.~PRD)"); }

std::unique_ptr<QFileDialog> TProjectCommands::CreateOpenDialog(QWidget* owner, const QString& title,
                                                                const QString& start, const QString& filter) {
  auto dialog = std::make_unique<QFileDialog>(owner, title, start, filter);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setDefaultSuffix(QStringLiteral("prd"));
  QFileDialog* shown = dialog.get();
  connect(shown, &QFileDialog::filterSelected, shown,
          [shown](const QString& chosen) { FollowFileType(*shown, chosen); });
  return dialog;
}

QString TProjectCommands::NameForFileType(const QString& name, bool backup) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return name;
  const QString ext = name.mid(dot + 1);
  const auto isProducts = [](QStringView text) { return text.compare(QLatin1String("prd"), Qt::CaseInsensitive) == 0; };
  if (backup && isProducts(ext)) return name.left(dot + 1) + QLatin1Char('~') + ext;
  if (!backup && ext.startsWith(QLatin1Char('~')) && isProducts(QStringView(ext).mid(1)))
    return name.left(dot + 1) + ext.mid(1);
  return name;
}

QString TProjectCommands::SaveFilter() { return ProjectFilter(); }

std::optional<std::string> TProjectCommands::DroppedProject(const QMimeData& data) {
  if (!data.hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data.urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  const QString file = urls.front().toLocalFile();
  if (file.size() <= 5) return std::nullopt;
  if (QFileInfo(file).suffix().toLower() != QLatin1String("prd")) return std::nullopt;
  return file.toStdString();
}

std::vector<TProjectTemplate> TProjectCommands::ReadTemplates(const fs::path& iniFile, const std::string& code) {
  std::vector<TProjectTemplate> templates;
  std::error_code ec;
  if (!fs::exists(iniFile, ec)) return templates;
  auto lines = SectionLines(iniFile, Lower(code));
  if (lines.empty()) lines = SectionLines(iniFile, "en");
  for (auto& [name, value] : lines) {
    fs::path file(value);
    if (file.is_relative()) file = iniFile.parent_path() / file;
    templates.push_back({std::move(name), file.lexically_normal().string()});
  }
  return templates;
}

std::vector<TProjectTemplate> TProjectCommands::Templates() {
  const std::string code = Lower(CurrentDataLanguageCode()).substr(0, 2);
  std::vector<TProjectTemplate> templates = ReadTemplates(Q6().UserDataDir() / kTemplatesFile, code);
  for (TProjectTemplate& entry : ReadTemplates(Q6().InstallDataDir() / kTemplatesFile, code))
    templates.push_back(std::move(entry));
  return templates;
}

}  // namespace lirvo
