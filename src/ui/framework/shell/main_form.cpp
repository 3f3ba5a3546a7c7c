#include "ui/framework/shell/main_form.h"

#include "core/context.h"
#include "core/lirvo_object.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "ui/framework/shell/project_commands.h"
#include "ui/framework/base/shell_services.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/child_window.h"
#include "ui/framework/windows/info_windows.h"
#include "ui/framework/windows/object_editor.h"
#include "ui/framework/windows/object_info.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/framework/base/shell_state.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <string_view>

#ifndef LIRVO_VERSION
#define LIRVO_VERSION "2.43"
#endif

namespace lirvo {

namespace {

constexpr int kListButtonWidth = 115;

/// A status panel: sunken, one line, at least `width` pixels wide.
QLabel* NewPanel(QWidget* parent, int width) {
  auto* panel = new QLabel(parent);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setMinimumWidth(width);
  panel->setContentsMargins(4, 0, 4, 0);
  return panel;
}

/// A tool-bar icon of the style whose disabled form is clearly faint: grey at
/// a third of its strength (some styles draw line art disabled as dark as enabled).
QIcon ToolIcon(const QStyle& style, QStyle::StandardPixmap which) {
  const QIcon base = style.standardIcon(which);
  QIcon icon;
  for (const int size : {16, 24, 32}) {
    const QPixmap normal = base.pixmap(size, size);
    icon.addPixmap(normal, QIcon::Normal);
    QImage faint = normal.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < faint.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(faint.scanLine(y));
      for (int x = 0; x < faint.width(); ++x) {
        const int grey = 128 + qGray(line[x]) / 2;
        line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 3);
      }
    }
    icon.addPixmap(QPixmap::fromImage(faint), QIcon::Disabled);
  }
  return icon;
}

/// The $BBGGRR-free way of saying "red": the maker's version text.
QPalette VersionPalette(const QPalette& base, bool maker) {
  QPalette palette = base;
  palette.setColor(QPalette::WindowText, maker ? QColor(Qt::red) : base.color(QPalette::ButtonText));
  return palette;
}

}  // namespace

// ---- Construction --------------------------------------------------------------------

TLirvoMainForm::TLirvoMainForm(const TStartPlan& plan, QWidget* parent)
    : QMainWindow(parent), FPlan(plan), FMdiArea(new QMdiArea(this)) {
  setObjectName(QString::fromLatin1(kFormName));
  FMdiArea->setObjectName(QStringLiteral("MdiArea"));
  // A window that closes hands the front to the one the user had active
  // before it, not to whichever was made first.
  FMdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  setCentralWidget(FMdiArea);
  SetMainMdiArea(FMdiArea);
  RegisterObjectLinks();
  resize(727, 650);
  CreateMenus();
  CreateToolBars();
  CreateStatusBar();
  ConnectBuiltCommands();
  ConnectWindowOpeners();
  ConnectProjectCommands();
  ConnectRoutedCommands();
  ConnectOtherCommands();
  ConnectHelpCommands();
  ConnectMakerCommands();
  ConnectInstalledCommands();

  FVersionText = QStringLiteral(LIRVO_VERSION);
  InitLanguageMenu();
  // Every change of the active window, a dialog's included, refreshes the
  // commands; the connections end with the window.
  connect(FMdiArea, &QMdiArea::subWindowActivated, this, &TLirvoMainForm::UpdateActionStates);
  connect(qApp, &QGuiApplication::focusWindowChanged, this, &TLirvoMainForm::UpdateActionStates);
  UpdateMainCaption();

  // The open dialog starts at the last project; it is not opened.
  if (const std::string last = LastProjectFile(); !last.empty()) {
    const QFileInfo info(ToQString(last));
    FOpenDialogFile = info.fileName();
    FOpenDialogFolder = info.path();
  }

  FStartupTimer.setObjectName(QStringLiteral("tmrLoad"));
  FStartupTimer.setSingleShot(true);
  FStartupTimer.setInterval(kStartupTickMs);
  connect(&FStartupTimer, &QTimer::timeout, this, &TLirvoMainForm::StartupTick);
  if (FPlan.Minimised) {
    SetAutomationMode(true);
    FStartMinimised = true;
  } else {
    RestorePosition();
  }
  if (FPlan.TimerEnabled) FStartupTimer.start();

  RetranslateUi();
  ApplyMakerMode();
  UpdateActionStates();
  UpdateExtrasActions();
  UpdateWindowActions();
}

TLirvoMainForm::~TLirvoMainForm() {
  // The base classes' destructors close the child windows and move the
  // focus; no state handler may run on the half-destroyed window then.
  FMdiArea->disconnect(this);
  qApp->disconnect(this);
  if (!InAutomationMode()) StorePosition();
}

void TLirvoMainForm::ShowAsStarted() {
  if (FStartMinimised)
    showMinimized();
  else if (FStartMaximised)
    showMaximized();
  else
    show();
  // The notice comes with the first showing, or once the start-up step
  // that is still to run has chosen the language and opened the project.
  FNoticeDue = true;
  if (!FStartupTimer.isActive()) ShowStartupNotice();
  if (!InAutomationMode()) UpdateMainCaption();
  SetStatus();
}

QAction* TLirvoMainForm::AddCommand(QMenu* menu, const char* name, const char* caption, const char* hint,
                                    const QKeySequence& shortcut) {
  auto* action = new QAction(this);
  action->setObjectName(QString::fromLatin1(name));
  // Shortcut rule: the main window's commands answer anywhere in the main
  // window (Qt::WindowShortcut), the child windows included; a child window's
  // own commands take Qt::WidgetWithChildrenShortcut and keys of their own.
  // Two enabled actions on one key in overlapping contexts are ambiguous to
  // Qt and neither fires, so the edit keys stay with the main window, which
  // routes them to the active child window.
  action->setShortcutContext(Qt::WindowShortcut);
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  // Every command starts disabled; ConnectBuiltCommands enables those that work.
  action->setEnabled(false);
  if (menu) menu->addAction(action);
  FCommands.push_back({action, caption, hint});
  return action;
}

QMenu* TLirvoMainForm::AddMenu(QMenu* parent, const char* name, const char* caption, const char* hint) {
  auto* menu = parent ? parent->addMenu(QString()) : menuBar()->addMenu(QString());
  menu->setObjectName(QString::fromLatin1(name));
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  FMenus.push_back({menu, caption, hint});
  return menu;
}

void TLirvoMainForm::CreateMenus() {
  CreateFileMenu();
  CreateEditMenu();
  CreateDataMenu();
  CreateScenarioMenu();
  CreateExtrasMenu();
  CreateWindowMenu();
  CreateHelpMenu();
}

void TLirvoMainForm::CreateFileMenu() {
  QMenu* file = AddMenu(nullptr, "MnuTopFile", N_("&Datei"));
  AddCommand(file, "ActNewProject", N_("Neu ..."));
  AddCommand(file, "ActOpen", N_("Öffne Projekt"), nullptr, QKeySequence(Qt::CTRL | Qt::Key_O));
  AddCommand(file, "ActSave", N_("Speichern"));
  AddCommand(file, "ActSaveAs", N_("Speichern &unter..."));
  AddCommand(file, "MnuImport", N_("Import"), N_("Import aus Datenbank"));
  AddCommand(file, "MnuAppend", N_("Projekt hinzuladen"),
             N_("Weitere Projektdaten hinzuladen. Geladene Daten bleiben erhalten"));
  QMenu* exportMenu = AddMenu(file, "MnuExport", N_("Export"));
  AddCommand(exportMenu, "MnuExportDatabase", N_("Export Datenbank"));
  AddCommand(exportMenu, "MnuExportHtml", N_("Html"), N_("Export der Daten als Web"));
  AddCommand(exportMenu, "MnuKastEl", N_("KastEl"), N_("Export der Daten für 'KastEl'"));
  AddCommand(exportMenu, "mnuEcospold", N_("Ecospold"), N_("Export der Daten im Ecospold Format"));
  AddCommand(file, "MnuChangeGUID", N_("Wechsele GUIDs"));
  file->addSeparator();
  AddCommand(file, "ActPrint", N_("Drucken"));
  AddCommand(file, "ActPrintSetup", N_("&Druckereinstellungen..."));
  file->addSeparator();
  AddCommand(file, "ActExit", N_("Beenden"));
  // The tool bar's export button runs the database export; the menu shows it
  // through its own item, which maker mode alone shows.
  AddCommand(nullptr, "ActExport", N_("Export Datenbank"));
  connect(file, &QMenu::aboutToShow, this, &TLirvoMainForm::ApplyMakerMode);
  connect(exportMenu, &QMenu::aboutToShow, this, &TLirvoMainForm::ApplyMakerMode);
}

void TLirvoMainForm::CreateEditMenu() {
  QMenu* edit = AddMenu(nullptr, "MnuTopEdit", N_("&Bearbeiten"), N_("Bearbeiten von Objekten"));
  AddCommand(edit, "ActUndo", N_("Rückgängig"), nullptr, QKeySequence(Qt::ALT | Qt::Key_Backspace));
  AddCommand(edit, "ActCut", N_("&Ausschneiden"), nullptr, QKeySequence(Qt::CTRL | Qt::Key_X));
  AddCommand(edit, "ActDelete", N_("&Löschen"), nullptr, QKeySequence(Qt::CTRL | Qt::Key_Delete));
  AddCommand(edit, "ActCopy", N_("&Kopieren"), nullptr, QKeySequence(Qt::CTRL | Qt::Key_C));
  AddCommand(edit, "ActPaste", N_("&Einfügen"), nullptr, QKeySequence(Qt::CTRL | Qt::Key_V));
  AddCommand(edit, "ActNew", N_("Neu"), nullptr, QKeySequence(Qt::CTRL | Qt::Key_Insert));
  AddCommand(edit, "ActRename", N_("&Umbenennen"), nullptr, QKeySequence(Qt::CTRL | Qt::Key_R));
}

void TLirvoMainForm::CreateDataMenu() {
  QMenu* data = AddMenu(nullptr, "MnuTopData", N_("Da&ten"), N_("Anzeige der Listen zum Bearbeiten von Daten"));
  AddCommand(data, "ActProducts", N_("Produkte"), N_("Produktliste bearbeiten"), QKeySequence(Qt::CTRL | Qt::Key_P));
  AddCommand(data, "ActProcesses", N_("Prozesse"), N_("Prozessliste bearbeiten"),
             QKeySequence(Qt::CTRL | Qt::Key_Z));
  AddCommand(data, "ActReferences", N_("Referenzen"), N_("Referenzliste bearbeiten"));
  AddCommand(data, "ActStandards", N_("Standards"), N_("Emissionsstandards bearbeiten"));
  data->addSeparator();
  AddCommand(data, "ActCosts", N_("Ökonomische Kennwerte"));
  AddCommand(data, "ActGHG", N_("Treibhausgaspotenziale"));
  AddCommand(data, "ActExternalities", N_("Externe Kosten"));
  AddCommand(data, "ActLocations", N_("Ortsbezüge"));
  AddCommand(data, "MnuSources", N_("Quelle"));
  AddCommand(data, "MnuCategories", N_("Kategorien"));
  AddCommand(data, "MnuUsers", N_("Nutzer"));
  connect(data, &QMenu::aboutToShow, this, &TLirvoMainForm::ApplyMakerMode);
}

void TLirvoMainForm::CreateScenarioMenu() {
  QMenu* scenarios = AddMenu(nullptr, "MnuTopScenarios", N_("&Szenarien"),
                             N_("Editieren von Szenarien und Berechnung von Szenarioergebnissen"));
  AddCommand(scenarios, "MnuScenarioEdit", N_("Editieren"), N_("Liste der Szenarien bearbeiten"));
  AddCommand(scenarios, "MnuScenarioResults", N_("Ergebnisse"), N_("Ergebnis in Tabellenform anzeigen"));
  AddCommand(scenarios, "ActGraph", N_("Grafik"), N_("Ergebnis als Grafik anzeigen"));
  AddCommand(scenarios, "MnuScenarioComparison", N_("Vergleich"), N_("Vergleich zweier Szenariooptionen"));
  AddCommand(scenarios, "MnuScenarioContribution", N_("Beitrag"), N_("Beitrag einzelner Prozesse zu dem Ergebnis"));
  AddCommand(scenarios, "MnuScenarioTradeOff", N_("Trade Off"),
             N_("Anzeige des Trade-Offs zwische zwei gewählten Ergebnissen"));
  scenarios->setDefaultAction(FindAction(QStringLiteral("MnuScenarioEdit")));
  AddCommand(nullptr, "ActScenarios", N_("Szenarien"), N_("Liste der Szenarien bearbeiten"));
}

void TLirvoMainForm::CreateExtrasMenu() {
  QMenu* extras = AddMenu(nullptr, "MnuTopExtras", N_("E&xtras"), N_("Systemeinstellungen"));
  AddCommand(extras, "MnuSettings", N_("Einstellungen"),
             N_("Wähle interne Präzision für Rechengänge und Anzeigeoptionen"));
  AddCommand(extras, "ActUnits", N_("Einheiten"), N_("Einstellen der Maßeinheiten"));
  AddCommand(extras, "ActInfo", N_("Info"), N_("Zeige Informationen über geladenes Projekt"));
  QMenu* languages = AddMenu(extras, "MnuLanguage", N_("Sprache"));
  auto* group = new QActionGroup(this);
  group->setExclusive(true);
  for (const TLanguageEntry& entry : LanguageEntries()) {
    auto* item = new QAction(this);
    item->setObjectName(QString::fromLatin1(entry.ObjectName));
    item->setCheckable(true);
    item->setActionGroup(group);
    item->setEnabled(entry.Offered);
    item->setVisible(entry.Offered);
    languages->addAction(item);
    FLanguageItems[entry.Item] = item;
    if (entry.Offered)
      connect(item, &QAction::triggered, this, [this, language = entry.Item] { OnLanguageChosen(language); });
  }
  FLanguageItems[TLanguageItem::German]->setChecked(true);
  AddCommand(extras, "MnuAdjustCost", N_("Umrechnung Kosten"));
  AddCommand(extras, "MnuCheckTransport", N_("Wechsele Materialtransporte"), N_("Ersetze Materialtransport bei Eingängen"));
  QMenu* raster = AddMenu(extras, "MnuDataRaster", N_("Datenraster"));
  // The load item carries a check mark while a raster is loaded (its command
  // then unloads it).
  AddCommand(raster, "MnuLoadDataRaster", N_("Lade Datenraster"), N_("Lade Datenraster für Excel-Import/Exprt"))
      ->setCheckable(true);
  AddCommand(raster, "MnuUpdateDataraster", N_("Aktualisieren Datenraster"));
  connect(extras, &QMenu::aboutToShow, this, &TLirvoMainForm::ApplyMakerMode);
  connect(extras, &QMenu::aboutToShow, this, &TLirvoMainForm::UpdateExtrasActions);
}

void TLirvoMainForm::CreateWindowMenu() {
  QMenu* windows = AddMenu(nullptr, "MnuTopWindow", N_("&Fenster"), N_("Fensterverwaltung"));
  AddCommand(windows, "MnuTileHorizontal", N_("Ü&bereinander"));
  AddCommand(windows, "MnuTileVertical", N_("&Nebeneinander"));
  AddCommand(windows, "MnuCascade", N_("Über&lappend"));
  AddCommand(windows, "MnuArrangeIcons", N_("An&ordnen"));
  AddCommand(windows, "MnuCloseWindow", N_("S&chließen"));
  AddCommand(windows, "MnuWriteWindow", N_("Speichern"), N_("Aktuelles Fenster in Datei schreiben"));
  // The child windows are listed below the commands each time the menu opens.
  auto* listStart = windows->addSeparator();
  connect(windows, &QMenu::aboutToShow, this, [this, windows, listStart] {
    const QList<QAction*> actions = windows->actions();
    for (qsizetype i = actions.indexOf(listStart) + 1; i < actions.size(); ++i) {
      windows->removeAction(actions[i]);
      actions[i]->deleteLater();
    }
    const QList<QMdiSubWindow*> children = FMdiArea->subWindowList();
    listStart->setVisible(!children.isEmpty());
    for (QMdiSubWindow* child : children) {
      QAction* entry = windows->addAction(child->windowTitle());
      entry->setCheckable(true);
      entry->setChecked(child == FMdiArea->activeSubWindow());
      connect(entry, &QAction::triggered, this, [this, child] { FMdiArea->setActiveSubWindow(child); });
    }
  });
}

void TLirvoMainForm::CreateHelpMenu() {
  QMenu* help = AddMenu(nullptr, "MnuTopHelp", N_("&Hilfe"), N_("Aufruf des Hilfesystems"));
  AddCommand(help, "ActHelpContents", N_("I&nhalt"));
  AddCommand(help, "ActHelpTopicSearch", N_("Suche über Schlüssel&wort"));
  AddCommand(help, "MnuModelDoc", N_("Modelldokumentation"), N_("Modelldokumentation aufrufen"));
  help->addSeparator();
  AddCommand(help, "MnuAbout", N_("Info ..."), N_("Zeige Informationen über LIRVO"));
  AddCommand(help, "ActBrowseURLLirvo", N_("LIRVO Homepage"), N_("LIRVO Homepage besuchen"));
}

void TLirvoMainForm::CreateToolBars() {
  const struct {
    const char* Action;
    QStyle::StandardPixmap Icon;
  } kFileButtons[] = {
      {"ActOpen", QStyle::SP_DialogOpenButton},        {"ActSave", QStyle::SP_DialogSaveButton},
      {"ActPrint", QStyle::SP_FileDialogContentsView}, {"ActExport", QStyle::SP_ArrowForward},
      {"ActUnits", QStyle::SP_FileDialogDetailedView}, {"ActInfo", QStyle::SP_MessageBoxInformation},
      {"ActHelpContents", QStyle::SP_TitleBarContextHelpButton}, {"ActExit", QStyle::SP_DialogCloseButton},
  };
  QToolBar* file = addToolBar(QString());
  file->setObjectName(QStringLiteral("tbFile"));
  file->setMovable(false);
  file->setToolButtonStyle(Qt::ToolButtonIconOnly);
  for (const auto& button : kFileButtons) {
    QAction* action = FindAction(QString::fromLatin1(button.Action));
    action->setIcon(ToolIcon(*style(), button.Icon));
    file->addAction(action);
  }
  QToolBar* lists = addToolBar(QString());
  lists->setObjectName(QStringLiteral("PanelLists"));
  lists->setMovable(false);
  lists->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (const char* name : {"ActProducts", "ActProcesses", "ActScenarios", "ActReferences", "ActStandards"}) {
    QAction* action = FindAction(QString::fromLatin1(name));
    lists->addAction(action);
    lists->widgetForAction(action)->setMinimumWidth(kListButtonWidth);
  }
  FToolBars = {file, lists};
  const bool visible = ToolbarsVisible();
  for (QToolBar* bar : FToolBars) bar->setVisible(visible);
}

void TLirvoMainForm::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar"));
  bar->setSizeGripEnabled(false);
  FPanelVersion = NewPanel(bar, 32);
  FPanelBasis = NewPanel(bar, 122);
  FPanelAllocation = NewPanel(bar, 4);
  FPanelHint = NewPanel(bar, 0);
  bar->addWidget(FPanelVersion);
  bar->addWidget(FPanelBasis);
  bar->addWidget(FPanelAllocation);
  bar->addWidget(FPanelHint, 1);
}

void TLirvoMainForm::ConnectBuiltCommands() {
  WireCommand(*this, "MnuTileHorizontal", [this] { TileChildren(Qt::Vertical); });
  WireCommand(*this, "MnuTileVertical", [this] { TileChildren(Qt::Horizontal); });
  WireCommand(*this, "MnuCascade", [this] { CascadeChildren(); });
  WireCommand(*this, "MnuArrangeIcons", [this] {
    // Minimised windows line up along the bottom edge.
    int x = 0;
    for (QMdiSubWindow* child : FMdiArea->subWindowList()) {
      if (!child->isMinimized()) continue;
      child->move(x, FMdiArea->viewport()->height() - child->height());
      x += child->width();
    }
  });
  WireCommand(*this, "MnuCloseWindow", [this] { FMdiArea->closeActiveSubWindow(); });
}

namespace {

struct TInstalledMainFormCommands {
  std::map<std::string, TMainFormCommands> ByKey;
};

/// The installed commands of the libraries above the shell, by key.
std::map<std::string, TMainFormCommands>& InstalledCommands() { return ShellState<TInstalledMainFormCommands>().ByKey; }

}  // namespace

void InstallMainFormCommands(const std::string& key, TMainFormCommands install) {
  InstalledCommands()[key] = install;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TLirvoMainForm*>(widget)) install(*form);
}

void TLirvoMainForm::ConnectInstalledCommands() {
  for (const auto& [key, install] : InstalledCommands()) install(*this);
}

void TLirvoMainForm::ConnectWindowOpeners() {
  for (const TOpenerCommand& command : OpenerCommands())
    connect(FindAction(QString::fromLatin1(command.Action)), &QAction::triggered, this,
            [&command] { RunOpenerCommand(command); });
}

// ---- Texts -----------------------------------------------------------------------------

void TLirvoMainForm::RetranslateUi() {
  for (const TCommand& command : FCommands) {
    command.Action->setText(_(command.Caption));
    command.Action->setStatusTip(command.Hint ? _(command.Hint) : QString());
  }
  for (const TMenuText& menu : FMenus) {
    menu.Menu->setTitle(_(menu.Caption));
    menu.Menu->menuAction()->setStatusTip(menu.Hint ? _(menu.Hint) : QString());
  }
  FToolBars[0]->setWindowTitle(_("Datei"));
  FToolBars[1]->setWindowTitle(_("Listen"));
  SetStatus();
  UpdateMainCaption();
  InitLanguageMenu();
  ResetStatusLine();
}

void TLirvoMainForm::InitLanguageMenu() {
  for (const auto& [item, action] : FLanguageItems) {
    const QString name = ToQString(NativeLanguageName(item));
    action->setText(name);
    action->setStatusTip(_("Switch language of user interface to: %s").replace(QStringLiteral("%s"), name));
  }
}

void TLirvoMainForm::ResetStatusLine() {
  FPanelHint->setText(_("Lirvo") + QLatin1Char(' ') + FVersionText + QLatin1Char(' ') +
                      _("Lebenszyklus-Sachbilanzen von Energie-, Stoff- und Transportsystemen"));
}

bool TLirvoMainForm::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    if (tip.isEmpty())
      ResetStatusLine();
    else
      FPanelHint->setText(tip);
    return true;
  }
  return QMainWindow::event(event);
}

void TLirvoMainForm::SetStatus() {
  const TStatusFacts facts = StatusFacts();
  FPanelVersion->setText(FVersionText);
  FPanelVersion->setPalette(VersionPalette(palette(), InMakerMode()));
  FPanelBasis->setText(facts.CalcLHV ? _("Heizwert-bezogene Eingabe") : _("Brennwert-bezogene Eingabe"));
  const bool overridden = !facts.AllocationOverride.empty();
  FPanelAllocation->setText(ToQString(facts.AllocationOverride));
  FPanelAllocation->setMinimumWidth(overridden ? 160 : 4);
  FPanelAllocation->setVisible(overridden);
}

QString TLirvoMainForm::StatusPanelText(int panel) const {
  switch (panel) {
    case 0: return FPanelVersion->text();
    case 1: return FPanelBasis->text();
    case 2: return FPanelAllocation->text();
    case 3: return FPanelHint->text();
    default: return {};
  }
}

void TLirvoMainForm::UpdateMainCaption() { setWindowTitle(ToQString(MainWindowCaption())); }

// ---- Menu states ---------------------------------------------------------------------

void TLirvoMainForm::UpdateListActions() {
  const TCollectionCounts counts = CollectionCounts();
  FindMenu(QStringLiteral("MnuTopScenarios"))->menuAction()->setVisible(counts.Of(TCollectionSlot::Scenarios) > 0);
  const struct {
    const char* Action;
    TCollectionSlot Slot;
  } kLists[] = {
      {"ActProducts", TCollectionSlot::Products},     {"ActProcesses", TCollectionSlot::Processes},
      {"ActScenarios", TCollectionSlot::Scenarios},   {"ActReferences", TCollectionSlot::References},
      {"ActStandards", TCollectionSlot::Standards},
  };
  for (const auto& list : kLists) FindAction(QString::fromLatin1(list.Action))->setEnabled(counts.Of(list.Slot) > 0);
}

void TLirvoMainForm::ApplyMakerMode() {
  const bool maker = InMakerMode();
  const bool loaded = CurrentProjectFacts().Loaded;
  const auto show = [this](const char* name, bool visible) {
    FindAction(QString::fromLatin1(name))->setVisible(visible);
  };
  show("MnuChangeGUID", maker);
  show("MnuAppend", loaded);
  // The tool button and the menu entry offer the same command under one rule.
  show("MnuExportDatabase", maker);
  show("ActExport", maker);
  const bool exporter = MayExportOutside();
  show("MnuKastEl", exporter);
  show("mnuEcospold", exporter);
  show("MnuCategories", maker);
  show("MnuAdjustCost", loaded && maker);
  show("MnuCheckTransport", loaded && maker);
  FPanelVersion->setPalette(VersionPalette(palette(), maker));
}

QAction* TLirvoMainForm::FindAction(const QString& name) const {
  for (const TCommand& command : FCommands)
    if (command.Action->objectName() == name) return command.Action;
  for (const auto& [item, action] : FLanguageItems)
    if (action->objectName() == name) return action;
  for (const TMenuText& menu : FMenus)
    if (menu.Menu->objectName() == name) return menu.Menu->menuAction();
  return nullptr;
}

QMenu* TLirvoMainForm::FindMenu(const QString& name) const {
  for (const TMenuText& menu : FMenus)
    if (menu.Menu->objectName() == name) return menu.Menu;
  return nullptr;
}

std::optional<TLanguageItem> TLirvoMainForm::CheckedLanguage() const {
  for (const auto& [item, action] : FLanguageItems)
    if (action->isChecked()) return item;
  return std::nullopt;
}

// ---- Start-up, languages, project ----------------------------------------------------

void TLirvoMainForm::StartupTick() {
  FStartupTimer.stop();
  if (ProgramBusy()) {
    // A long operation holds the program: the tick comes again after it.
    FStartupTimer.start();
    return;
  }
  if (!FPlan.TooManyProjects) {
    if (FPlan.Item) SwitchLanguage(*FPlan.Item, FPlan.TranslationCode);
    if (FPlan.ProjectFile)
      FProjectCommands->OpenFromCommandLine(
          QFileInfo(ToQString(*FPlan.ProjectFile)).absoluteFilePath().toStdString());
  }
  // The notice comes once the language is chosen and the project named on
  // the command line is open: in that language, saying what is loaded, and
  // not closed again by the project's opening.
  ShowStartupNotice();
}

void TLirvoMainForm::ShowStartupNotice() {
  if (FDisclaimerShown || !FNoticeDue) return;
  FDisclaimerShown = true;
  ShowDisclaimerIfWanted();  // it knows when not to come
}

bool TLirvoMainForm::SwitchLanguage(TLanguageItem item, const std::optional<std::string>& translationCode) {
  const TLanguageEntry& entry = LanguageEntry(item);
  // The name library is the one step that can fail: it goes first, so that a
  // failure leaves both languages as they were.
  if (const auto failure = ChangeDataLanguageTo(entry.LocaleId)) {
    ReportFailure(*failure);
    return false;
  }
  if (translationCode) SetUiLanguage(*translationCode);
  RetranslateUi();
  FLanguageItems.at(item)->setChecked(true);
  FActLCID = entry.LocaleId;
  RetranslateModelTexts();
  // The units renamed themselves through the unit broadcast, whose status
  // line would say that the user changed one.
  ResetStatusLine();
  return true;
}

bool TLirvoMainForm::EditorOpen() const {
  const QList<QMdiSubWindow*> children = FMdiArea->subWindowList();
  return std::any_of(children.begin(), children.end(),
                     [](const QMdiSubWindow* child) { return dynamic_cast<IObjectEditor*>(child->widget()) != nullptr; });
}

void TLirvoMainForm::OnLanguageChosen(TLanguageItem item) {
  const TLanguageEntry& entry = LanguageEntry(item);
  // The windows are made anew in the new language; an editor the user is
  // working in does not go without a word.
  const bool agreed =
      !EditorOpen() ||
      Q6().UI().Ask(Tr("Zum Wechsel der Sprache werden alle Fenster geschlossen, auch die geöffneten Editoren. "
                       "Fortfahren?"),
                    TMsgButtons::YesNo) == TMsgResult::Yes;
  if (!agreed || !CloseAllChildWindows() || !SwitchLanguage(item, std::string(entry.TranslationCode))) {
    // The check mark moved with the click; it goes back to the language in use.
    for (const auto& [other, action] : FLanguageItems) action->setChecked(FActLCID == LanguageEntry(other).LocaleId);
  }
}

bool TLirvoMainForm::OpenProject(const std::string& fileName, bool addToRecent) {
  // The commands announce the load, which refreshes the window.
  return FProjectCommands->OpenProject(fileName, addToRecent);
}

bool TLirvoMainForm::CloseAllChildWindows() {
  // Each window is asked once, from a list taken before the first close, so
  // that a window that refuses or opens another cannot keep this going.
  QList<QPointer<QMdiSubWindow>> children;
  for (QMdiSubWindow* child : FMdiArea->subWindowList(QMdiArea::CreationOrder)) children.append(child);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    QMdiSubWindow* child = it->data();
    if (!child) continue;  // went with another window
    if (child->close()) continue;
    Q6().UI().ShowMessage(
        TrFormat("Das Fenster '%s' kann nicht geschlossen werden; der Befehl wird abgebrochen.",
                 child->windowTitle().toStdString()),
        TMsgKind::Warning);
    return false;
  }
  return true;
}

QList<QRect> TileCells(const QRect& room, int count, Qt::Orientation orientation, QSize least) {
  QList<QRect> cells;
  if (count <= 0 || room.isEmpty()) return cells;
  least = least.expandedTo(QSize(1, 1));
  // Strips along `orientation` as long as each keeps the least size; the
  // windows beyond go into further strips.
  const bool sideBySide = orientation == Qt::Horizontal;
  const int across = std::clamp((sideBySide ? room.width() / least.width() : room.height() / least.height()), 1, count);
  const int strips = (count + across - 1) / across;
  for (int i = 0; i < count; ++i) {
    const int strip = i / across;
    const int inStrip = strip == strips - 1 ? count - strip * across : across;
    const int k = i % across;
    if (sideBySide) {
      const int h = room.height() / strips, w = room.width() / inStrip;
      cells.append(QRect(room.left() + k * w, room.top() + strip * h, w, h));
    } else {
      const int w = room.width() / strips, h = room.height() / inStrip;
      cells.append(QRect(room.left() + strip * w, room.top() + k * h, w, h));
    }
  }
  return cells;
}

QList<QRect> CascadeCells(const QRect& room, int count, int step) {
  QList<QRect> cells;
  if (count <= 0 || room.isEmpty()) return cells;
  step = std::max(step, 1);
  // The offsets start again at the corner before the windows shrink below
  // two thirds of the room.
  const int steps = std::clamp(std::min(room.width(), room.height()) / 3 / step + 1, 1, count);
  const int span = step * (steps - 1);
  const QSize size(room.width() - span, room.height() - span);
  for (int i = 0; i < count; ++i) {
    const int offset = (i % steps) * step;
    cells.append(QRect(room.topLeft() + QPoint(offset, offset), size));
  }
  return cells;
}

namespace {

/// The windows of `area` that are not minimised, in `order`.
QList<QMdiSubWindow*> ArrangedChildren(const QMdiArea& area, QMdiArea::WindowOrder order) {
  QList<QMdiSubWindow*> children;
  for (QMdiSubWindow* child : area.subWindowList(order))
    if (!child->isMinimized() && !child->isHidden()) children.append(child);
  return children;
}

/// Puts `child` into `cell` as far as its minimum size allows, inside `room`.
void PlaceInCell(QMdiSubWindow& child, const QRect& cell, const QRect& room) {
  child.showNormal();
  child.setGeometry(FitInside(cell, room, child.minimumSize()));
  child.raise();
}

}  // namespace

void TLirvoMainForm::TileChildren(Qt::Orientation orientation) {
  const QList<QMdiSubWindow*> children = ArrangedChildren(*FMdiArea, QMdiArea::CreationOrder);
  if (children.isEmpty()) return;
  const QRect room = FMdiArea->viewport()->rect();
  // The cells keep a usable size of their own; a window whose controls ask
  // for more (a list window's filter page) gives way to its cell, so that
  // tiling always puts every window inside the area.
  const QSize least = QSize(kLeastTileWidth, kLeastTileHeight).boundedTo(room.size());
  const QList<QRect> cells = TileCells(room, static_cast<int>(children.size()), orientation, least);
  // Too many windows for cells of a usable size: they overlap the orderly way.
  for (const QRect& cell : cells)
    if (cell.width() < least.width() || cell.height() < least.height()) return CascadeChildren();
  for (qsizetype i = 0; i < children.size(); ++i) {
    LetFitInto(*children[i], cells[i].size());
    PlaceInCell(*children[i], cells[i], room);
  }
  if (QMdiSubWindow* active = FMdiArea->activeSubWindow()) active->raise();
}

void TLirvoMainForm::CascadeChildren() {
  // The active window ends on top.
  const QList<QMdiSubWindow*> children = ArrangedChildren(*FMdiArea, QMdiArea::StackingOrder);
  if (children.isEmpty()) return;
  const QRect room = FMdiArea->viewport()->rect();
  // Each window steps down by the height of a title bar, so every title stays visible.
  const QMdiSubWindow& first = *children.front();
  const int titleBar = first.widget() ? first.height() - first.widget()->height() : 0;
  const QList<QRect> cells = CascadeCells(room, static_cast<int>(children.size()), std::max(titleBar, 20));
  for (qsizetype i = 0; i < children.size(); ++i) PlaceInCell(*children[i], cells[i], room);
}

// ---- Window position -----------------------------------------------------------------

QRect FirstStartGeometry(const QRect& available) {
  QRect frame(0, 0, available.width() * kFirstStartShare / 100, available.height() * kFirstStartShare / 100);
  frame.moveCenter(available.center());
  return frame;
}

void TLirvoMainForm::RestorePosition() {
  const std::optional<TFormPosition> position = StoredWindowPosition(kFormName);
  if (!position) {
    // The first start: most of the screen, whatever its size, rather than
    // the stored defaults, which suit no screen in particular.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      setGeometry(FirstStartGeometry(screen->availableGeometry()));
    return;
  }
  const TFormPosition& stored = *position;
  QRect frame(stored.Left, stored.Top, std::max(stored.Width, 1), std::max(stored.Height, 1));
  // The whole window stays on a screen, whatever screen it was on before.
  const QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    frame = FitInside(frame, screen->availableGeometry(), QSize(1, 1));
  }
  setGeometry(frame);
  FStartMinimised = stored.Iconic;
  FStartMaximised = stored.Zoomed;
}

void TLirvoMainForm::StorePosition() {
  const QRect normal = isVisible() ? normalGeometry() : geometry();
  TFormPosition position;
  position.Left = normal.left();
  position.Top = normal.top();
  position.Width = normal.width();
  position.Height = normal.height();
  position.Iconic = isMinimized();
  position.Zoomed = isMaximized();
  SaveWindowPosition(kFormName, position);
}

}  // namespace lirvo
