// The part of the main window that follows the loaded project and the active
// child window: the wiring of the project commands, the enabled states of the
// commands, the routing of the edit commands to the active child window, the
// status bar's clicks, the display-unit broadcast and objects dropped onto
// the client area.
#include "ui/framework/shell/main_form.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/html_escape.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/units.h"
#include "exchange/html/html_export.h"
#include "processes/process_collection.h"
#include "project/cost_adaption.h"
#include "ui/framework/controls/drag_object.h"
#include "ui/framework/controls/unit_broadcast.h"
#include "ui/framework/dialogs/settings_dialog.h"
#include "ui/framework/help/help_window.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/reports/printing.h"
#include "ui/framework/shell/edit_routing.h"
#include "ui/framework/base/file_types.h"
#include "ui/framework/shell/project_commands.h"
#include "ui/framework/base/shell_services.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/child_window.h"
#include "ui/framework/windows/info_windows.h"
#include "ui/framework/windows/unit_change.h"
#include "ui/framework/windows/units_window.h"
#include "ui/framework/windows/window_manager.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QUrl>

#include <filesystem>

namespace lirvo {

namespace {

bool ShiftHeld(Qt::KeyboardModifiers modifiers) { return modifiers.testFlag(Qt::ShiftModifier); }

}  // namespace

// ---- Wiring --------------------------------------------------------------------------

void TLirvoMainForm::ConnectProjectCommands() {
  FProjectCommands = new TProjectCommands(this, [this] { return CloseAllChildWindows(); });
  WireCommand(*this, "ActOpen", [this] { FProjectCommands->OpenFromDialog(); });
  WireCommand(*this, "ActNewProject", [this] { FProjectCommands->NewFromTemplate(); });
  WireCommand(*this, "ActSave", [this] { FProjectCommands->Save(); });
  WireCommand(*this, "ActSaveAs", [this] { FProjectCommands->SaveAs(); });
  WireCommand(*this, "MnuAppend", [this] { FProjectCommands->Append(); });
  WireCommand(*this, "ActExit", [this] {
    // The question comes while every window is still open, so that Cancel
    // leaves the workspace as it was; only then do the windows close.
    if (!FProjectCommands->QueryClose() || !FProjectCommands->PrepareExit()) return;
    FExitAsked = true;
    close();
    FExitAsked = false;
  });
  // Save needs a project; ProjectChangedOrSaved enables it.
  FindAction(QStringLiteral("ActSave"))->setEnabled(false);
  connect(FProjectCommands, &TProjectCommands::ProjectChanged, this, &TLirvoMainForm::ProjectChangedOrSaved);
  connect(FProjectCommands, &TProjectCommands::ProjectSaved, this, &TLirvoMainForm::UpdateMainCaption);
  FProjectCommands->ShowRecentIn(*FindMenu(QStringLiteral("MnuTopFile")), FindAction(QStringLiteral("ActExit")));
  FProjectCommands->AcceptDropsOn(*this);
}

void TLirvoMainForm::ConnectMakerCommands() {
  // Both work whenever they show: ApplyMakerMode shows them only to the maker
  // with a project loaded.
  WireCommand(*this, "MnuCheckTransport", [] {
    if (auto* processes = dynamic_cast<TProcessCollection*>(ProjectCollection(TCollectionSlot::Processes)))
      processes->ReplaceTransportInputLinks();
  });
  WireCommand(*this, "MnuAdjustCost", [this] { AdjustCosts(); });
}

void TLirvoMainForm::AdjustCosts() {
  if (!Q6().MakerMode) return;
  bool ok = false;
  const QString text = QInputDialog::getText(this, _("Factor"), _("Set factor to multiply the costs elements"),
                                             QLineEdit::Normal, QStringLiteral("1.0"), &ok);
  if (!ok) return;
  const std::optional<double> factor = ParseCostFactor(text.toStdString());
  if (!factor) {
    Q6().UI().ShowMessage(Tr("Cost adaption not successful."));
    return;
  }
  try {
    const TBusyScope busy;
    AdaptProjectCosts(*factor);
  } catch (const EInvalidValue& e) {
    // Refused before any cost changed.
    Q6().UI().ShowMessage(Tr("Cost adaption not successful.") + "\r\n" + e.what(), TMsgKind::Error);
    return;
  }
  Q6().UI().ShowMessage(Tr("Cost adaption successful."));
}

void TLirvoMainForm::ProjectChangedOrSaved() {
  // The windows of the previous project are closed by now.
  FDroppedCopies.clear();
  FVersionText = QStringLiteral(LIRVO_VERSION);
  UpdateMainCaption();
  UpdateListActions();
  ApplyMakerMode();
  UpdateExtrasActions();
  SetStatus();
  const bool loaded = CurrentProjectFacts().Loaded;
  FindAction(QStringLiteral("ActSave"))->setEnabled(loaded);
  emit ProjectReplaced();
}

void TLirvoMainForm::ConnectRoutedCommands() {
  for (const TEditRoute& route : EditRoutes()) {
    QAction* action = FindAction(QString::fromLatin1(route.Action));
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, [this, &route] { RunEditRoute(route, ActiveLirvoWindow()); });
  }
  // The scenario menu's items work whenever the menu shows (it hides without
  // scenarios), and the user list needs no project; the other list commands
  // follow their collections.
  for (const char* name : {"MnuScenarioEdit", "MnuScenarioResults", "ActGraph", "MnuScenarioComparison",
                           "MnuScenarioContribution", "MnuScenarioTradeOff", "MnuUsers"})
    FindAction(QString::fromLatin1(name))->setEnabled(true);
  connect(FindMenu(QStringLiteral("MnuTopEdit")), &QMenu::aboutToShow, this, &TLirvoMainForm::UpdateEditActions);
  connect(FindMenu(QStringLiteral("MnuTopData")), &QMenu::aboutToShow, this, &TLirvoMainForm::UpdateDataActions);
  connect(FindMenu(QStringLiteral("MnuTopWindow")), &QMenu::aboutToShow, this, &TLirvoMainForm::UpdateWindowActions);
}

void TLirvoMainForm::ConnectHelpCommands() {
  FHelpDesk = new THelpDesk(this);
  WireCommand(*this, "ActHelpContents", [this] { FHelpDesk->ShowContents(); });
  // The contents need the help pages; without them the command stays off.
  std::error_code error;
  FindAction(QStringLiteral("ActHelpContents"))
      ->setEnabled(std::filesystem::is_regular_file(FHelpDesk->Pages().FileOf(kContentsHelpPage, "en"), error));
  WireCommand(*this, "ActHelpTopicSearch", [this] { FHelpDesk->ShowSearch(); });
  WireCommand(*this, "MnuModelDoc", [this] { FHelpDesk->ShowModelDocumentation(); });
}

void TLirvoMainForm::ConnectOtherCommands() {
  WireCommand(*this, "MnuSettings", &TLirvoMainForm::OpenSettings);
  WireCommand(*this, "ActUnits", [] { ShowUnits(); });
  WireCommand(*this, "ActInfo", [] { ShowProjectInfo(); });
  WireCommand(*this, "MnuAbout", [this] {
    TFormAbout about(this);
    about.exec();
  });
  WireCommand(*this, "ActPrintSetup", [this] { ShowPrinterSetup(this); });
  {
    // The project's home page is a setting, empty until someone sets it.
    const std::string homepage = Q6().Settings().ReadString(kLinksSection, kHomepageKey, "");
    QAction* browse = FindAction(QStringLiteral("ActBrowseURLLirvo"));
    connect(browse, &QAction::triggered, this, [homepage] { OpenUrlOutside(QUrl(ToQString(homepage))); });
    browse->setEnabled(!homepage.empty() && IsSafeHtmlLink(homepage));
  }
  connect(&UnitBroadcast(), &TUnitBroadcast::UnitChanged, this,
          [this](const TEinheit* unit) { ShowUnitChange(*unit); });

  // Back in the program while a long operation holds it: the hourglass again.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive && ProgramBusy() && QApplication::overrideCursor())
      QApplication::changeOverrideCursor(Qt::WaitCursor);
  });

  QStatusBar* bar = statusBar();
  bar->setMouseTracking(true);
  bar->installEventFilter(this);
  for (QLabel* panel : {FPanelVersion, FPanelBasis, FPanelAllocation, FPanelHint}) {
    // The panels let the status bar see the mouse.
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  QWidget* client = FMdiArea->viewport();
  client->setMouseTracking(true);
  client->setAcceptDrops(true);
  client->installEventFilter(this);
}

// ---- States --------------------------------------------------------------------------

TQ6Window* TLirvoMainForm::ActiveLirvoWindow() const {
  const QMdiSubWindow* frame = FMdiArea->activeSubWindow();
  auto* window = frame ? qobject_cast<TQ6Window*>(frame->widget()) : nullptr;
  return window && !window->IsClosing() ? window : nullptr;
}

void TLirvoMainForm::UpdateActionStates() {
  UpdateListActions();
  // PDF output always counts as a printer, so printing needs a window alone.
  FindAction(QStringLiteral("ActPrint"))->setEnabled(ActiveLirvoWindow() != nullptr);
  FindAction(QStringLiteral("ActPrintSetup"))->setEnabled(true);
}

void TLirvoMainForm::UpdateEditActions() {
  const TQ6Window* window = ActiveLirvoWindow();
  const struct {
    const char* Action;
    bool (TQ6Window::*Can)() const;
  } kFlags[] = {
      {"ActUndo", &TQ6Window::CanUndo},   {"ActDelete", &TQ6Window::CanDelete}, {"ActCopy", &TQ6Window::CanCopy},
      {"ActCut", &TQ6Window::CanCut},     {"ActPaste", &TQ6Window::CanPaste},   {"ActNew", &TQ6Window::CanNew},
      {"ActRename", &TQ6Window::CanRename},
  };
  for (const auto& flag : kFlags)
    FindAction(QString::fromLatin1(flag.Action))->setEnabled(window && (window->*flag.Can)());
}

void TLirvoMainForm::UpdateDataActions() {
  ApplyMakerMode();
  const TCollectionCounts counts = CollectionCounts();
  const auto enable = [this](const char* name, bool on) { FindAction(QString::fromLatin1(name))->setEnabled(on); };
  enable("ActCosts", counts.Of(TCollectionSlot::CostFactors) > 0);
  enable("ActGHG", counts.Of(TCollectionSlot::GHGFactors) > 0);
  enable("ActExternalities", counts.Of(TCollectionSlot::Externalities) > 0);
  enable("ActLocations", counts.Of(TCollectionSlot::Products) > 0);
  const bool maker = InMakerMode();
  FindAction(QStringLiteral("MnuCategories"))->setVisible(maker);
  enable("MnuCategories", maker && counts.Of(TCollectionSlot::Categories) > 0);
  enable("MnuSources", counts.Of(TCollectionSlot::Sources) > 0);
  enable("MnuUsers", counts.Owners > 0);
}

void TLirvoMainForm::UpdateExtrasActions() {
  FindAction(QStringLiteral("MnuDataRaster"))->setEnabled(CollectionCounts().Of(TCollectionSlot::Processes) > 0);
  FindAction(QStringLiteral("MnuLoadDataRaster"))->setChecked(DataRasterLoadedNow());
  FindAction(QStringLiteral("MnuUpdateDataraster"))->setVisible(true);
}

void TLirvoMainForm::UpdateWindowActions() {
  const TQ6Window* window = ActiveLirvoWindow();
  FindAction(QStringLiteral("MnuWriteWindow"))->setEnabled(window && window->CanWrite());
}

// ---- Status bar ------------------------------------------------------------------------

QLabel* TLirvoMainForm::StatusPanel(int panel) const {
  switch (panel) {
    case 0: return FPanelVersion;
    case 1: return FPanelBasis;
    case 2: return FPanelAllocation;
    case 3: return FPanelHint;
    default: return nullptr;
  }
}

void TLirvoMainForm::StatusBarClick(int x) {
  // Strictly inside a panel: a click on an edge belongs to neither.
  const auto inside = [x](const QLabel* panel) {
    if (!panel->isVisible()) return false;
    const QRect area = panel->geometry();
    return x > area.left() && x < area.left() + area.width();
  };
  if (inside(FPanelBasis)) {
    // The basis changes how every open editor shows its values, so it may only
    // change while none is open (the maker knows what he does).
    if (!ChildWindows().isEmpty() && !InMakerMode()) return;
    InvertCalcLHV();
    SetStatus();
    return;
  }
  if (inside(FPanelAllocation) && !StatusFacts().AllocationOverride.empty()) ReportChangedAllocations();
}

void TLirvoMainForm::ShowUnitChange(const TEinheit& unit) {
  FPanelHint->setText(_("Einheit geändert in '%s'").replace(QStringLiteral("%s"), ToQString(unit.Name())));
}

void TLirvoMainForm::UpdateUnit(const TEinheit& unit) { TellUnitChange(unit); }

void TLirvoMainForm::OpenSettings() {
  TFormExtras dialog(this, DesktopDataHome(), this);
  dialog.SetupValues(!FMdiArea->subWindowList().isEmpty());
  if (dialog.exec() == QDialog::Accepted) SetStatus();
}

// ---- Events --------------------------------------------------------------------------

void TLirvoMainForm::closeEvent(QCloseEvent* event) {
  // The close button asks before any window goes; "Beenden" has asked already.
  if (!FExitAsked && (!FProjectCommands->QueryClose() || !CloseAllChildWindows())) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

bool TLirvoMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == statusBar()) {
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)
      FStatusMouseX = static_cast<QMouseEvent*>(event)->position().toPoint().x();
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      StatusBarClick(FStatusMouseX);
    return QMainWindow::eventFilter(watched, event);
  }
  if (watched == FMdiArea->viewport() && ClientAreaEvent(event)) return true;
  return QMainWindow::eventFilter(watched, event);
}

bool TLirvoMainForm::ClientAreaEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
      ResetStatusLine();
      return false;
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) return false;
      OpenSettings();
      return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      const auto object = drag->mimeData() ? TQ6DragObject::FromMimeData(*drag->mimeData()) : std::nullopt;
      if (!object) return false;  // a project file goes on to the frame
      const QString name = ToQString(object->ObjectName());
      const QString hint = ShiftHeld(drag->modifiers()) ? _("%s editieren") : _("%s anzeigen");
      FPanelHint->setText(QString(hint).replace(QStringLiteral("%s"), name));
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::DragLeave:
      FPanelHint->clear();
      return false;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const auto object = drop->mimeData() ? TQ6DragObject::FromMimeData(*drop->mimeData()) : std::nullopt;
      if (!object) return false;
      drop->acceptProposedAction();
      FPanelHint->clear();
      if (ShiftHeld(drop->modifiers())) {
        if (TEditResult made = object->Edit(); made.TemporaryCopy) FDroppedCopies.push_back(std::move(made.TemporaryCopy));
      } else {
        object->Show();
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace lirvo
