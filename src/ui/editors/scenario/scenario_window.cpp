/*
 * Provides the basic scenario window, with an options table and a selector for the current option,
 * and the derived window that edits demands on six notebook pages. FActOptNo, counted from 1, is
 * the shared state: selecting a row, the arrow buttons and the option commands all lead to
 * SetActOpt(), and UpdateOptionTable() then brings the table back in line. Both are virtual, so
 * calls made in the basic part also redraw the demand tables of the derived window. Demands enter
 * by menu, paste or drag and drop, and all three meet in InsertDemandAtActiveRow(). FActDemand
 * remembers which demand list a paste is meant for.
 */
#include "ui/editors/scenario/scenario_window.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/links.h"
#include "core/restore_on_exit.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "exchange/clipboard/object_clipboard.h"
#include "processes/process.h"
#include "project/scenario.h"
#include "refdata/energy_carriers.h"
#include "ui/framework/controls/drag_object.h"
#include "ui/editors/models/scenario_grid_models.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/window_manager.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lirvo {
namespace {

/// One page of the notebook of demands.
struct TDemandPage {
  // Also picks the table's place in FTables through Slot(), which need not equal the page
  // position.
  TLirvoDemand Group;
  // Held untranslated, like the hint and the heading; N_ marks the text and _() translates it when
  // the pages are built.
  const char* Caption;
  const char* Hint;
  // Shown as the left header of the table, above the suppliers.
  const char* Heading;
  // Object name of the table widget, not translated.
  const char* Name;
};

/// The pages in notebook order.
constexpr std::array<TDemandPage, kDemandGroupCount> kDemandPageTable{{
    {TLirvoDemand::gdEnergy, N_("Energie"), N_("Nachfrage nach Energie"), N_("Energielieferant"), "TblEnergy"},
    {TLirvoDemand::gdMaterial, N_("Stoffe"), N_("Nachfrage nach Stoffen"), N_("Stofflieferant"), "TblMaterial"},
    {TLirvoDemand::gdPerson, N_("Personen"), N_("Nachfrage nach Personentransportdienstleistung"),
     N_("Personenverkrehr"), "TblPerson"},
    {TLirvoDemand::gdGoods, N_("Güter"), N_("Nachfrage nach Gütertransportdienstleistung"), N_("Güterverkehr"),
     "TblGoods"},
    {TLirvoDemand::gdResiduals, N_("Reststoff"), N_("Reststoffbehandlung"), N_("Reststoffbehandlung"),
     "TblResiduals"},
    {TLirvoDemand::gdMoney, N_("Geld"), N_("Monetäre Dienstleistung"), N_("Monetäre Dienstleistung"), "tblMoney"},
}};

// Index into FTables. It relies on the group values running from 0 without gaps, and must not be
// mistaken for the notebook index that PageOf() gives.
std::size_t Slot(TLirvoDemand group) { return static_cast<std::size_t>(group); }

// The two groups whose amounts can be entered in two ways, see SetSpecificInput().
bool IsTransport(TLirvoDemand group) { return group == TLirvoDemand::gdPerson || group == TLirvoDemand::gdGoods; }

}  // namespace

// ---- TFormScenarioBasic ------------------------------------------------------------------

TFormScenarioBasic::TFormScenarioBasic(TLirvoRootObject& object, QWidget* parent) : TFormLirvoObject(object, parent) {
  setWindowTitle(_("Szenario '%s'"));

  TabSheetOptions = new QWidget(PageControl);
  TabSheetOptions->setObjectName("TabSheetOptions");
  auto* optionsLayout = new QVBoxLayout(TabSheetOptions);
  PanelOptions = new QWidget(TabSheetOptions);
  PanelOptions->setObjectName("PanelOptions");
  // Constructing the layout with the panel as parent installs it, so derived windows can add their
  // own controls through PanelOptions->layout().
  new QHBoxLayout(PanelOptions);
  PanelOptions->layout()->setContentsMargins(0, 0, 0, 0);
  optionsLayout->addWidget(PanelOptions);
  tblOptions = new TQ6BasicTable(std::make_unique<TScenarioOptionsModel>(object), TabSheetOptions);
  tblOptions->setObjectName("tblOptions");
  tblOptions->SetHeaderLines(3);
  tblOptions->SetCanInsert(true);
  tblOptions->SetCanExport(true);
  tblOptions->SetCanImport(true);
  optionsLayout->addWidget(tblOptions, 1);
  // Makes this the third page; Qt appends the page instead if the notebook has fewer than two.
  PageControl->insertTab(2, TabSheetOptions, _("Optionen"));

  // The actions are kept in members because UpdateOptionCommands() enables and disables them
  // later.
  MnuNew =
      tblOptions->AddPopupMenuItem(_("Neue Option"), _("Neue Option einfügen"), "MnuNew", [this] { NewOption(); });
  MnuPaste = tblOptions->AddPopupMenuItem(_("Einfügen"), _("Option aus Zwischenabalge einfügen"), "MnuPaste",
                                          [this] { PasteOption(); });
  MnuCut = tblOptions->AddPopupMenuItem(_("Ausschneiden"), _("Aktuelle Option ausschneiden"), "MnuCut",
                                        [this] { CutOption(); });
  MnuDelete = tblOptions->AddPopupMenuItem(_("Löschen"), _("Aktuelle Option löschen"), "MnuDelete",
                                           [this] { DeleteOption(); });
  MnuCopy = tblOptions->AddPopupMenuItem(_("Kopieren"), _("Aktuelle Option in Zwischenablage kopieren"), "MnuCopy",
                                         [this] { CopyOption(); });
  MnuUp = tblOptions->AddPopupMenuItem(_("Nach oben"), _("Aktuelle Option eine Position nach oben schieben"), "MnuUp",
                                       [this] { MoveOptionUp(); });
  MnuRename = tblOptions->AddPopupMenuItem(_("Umbenennen"), QString(), "MnuRename", [this] { RenameOption(); });
  // Refreshes the command states just before the menu shows, as the clipboard may have changed
  // without any event in this window.
  connect(tblOptions->PopupMenu(), &QMenu::aboutToShow, this, [this] { UpdateOptionCommands(); });
  WatchOptionSelection();

  // Derived windows add their notebook to this layout below the selector panel and cast it to
  // QVBoxLayout, so its type must stay.
  auto* dataLayout = new QVBoxLayout(TabSheetDaten);
  PanelData = new QWidget(TabSheetDaten);
  PanelData->setObjectName("PanelData");
  auto* panel = new QHBoxLayout(PanelData);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->addWidget(new QLabel(_("Gewählte Option"), PanelData));
  BtnPrevOption = new QToolButton(PanelData);
  BtnPrevOption->setObjectName("BtnPrevOption");
  BtnPrevOption->setArrowType(Qt::LeftArrow);
  BtnPrevOption->setToolTip(_("vorhergehende Option auswählen"));
  BtnNextOption = new QToolButton(PanelData);
  BtnNextOption->setObjectName("BtnNextOption");
  BtnNextOption->setArrowType(Qt::RightArrow);
  BtnNextOption->setToolTip(_("nächste Option auswählen"));
  LabelActOption = new QLabel(PanelData);
  LabelActOption->setObjectName("LabelActOption");
  LabelActOption->setStyleSheet("font-weight: bold");
  panel->addWidget(BtnPrevOption);
  panel->addWidget(BtnNextOption);
  panel->addWidget(LabelActOption, 1);
  dataLayout->addWidget(PanelData);
  connect(BtnPrevOption, &QToolButton::clicked, this, [this] { PreviousOption(); });
  connect(BtnNextOption, &QToolButton::clicked, this, [this] { NextOption(); });
}

TFormScenarioBasic::~TFormScenarioBasic() {
  // The table outlives this part of the window and must not call back into it.
  disconnect(tblOptions->selectionModel(), nullptr, this, nullptr);
}

// Makes a click or key move in the table change the current option. The connection hangs on the
// selection model, so it has to be renewed after each change of the grid model.
void TFormScenarioBasic::WatchOptionSelection() {
  connect(tblOptions->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            const TScenario* scenario = Scenario();
            // Model rows count from 0 and options from 1: model row 2 is option 3. Rows past the
            // last option, an invalid index and the option already current leave FActOptNo alone.
            const int row = current.row() + 1;
            if (scenario && current.isValid() && row <= scenario->CountOptions() && row != FActOptNo) SetActOpt(row);
            UpdateOptionCommands();
          });
}

// The cast holds because the constructor and ChooseOptionsModel() put only models of this type or
// derived from it into the table.
TScenarioOptionsModel& TFormScenarioBasic::OptionsModel() const {
  return static_cast<TScenarioOptionsModel&>(tblOptions->Model());
}

// A Qt view gets a new selection model together with a new model. The old one is therefore
// disconnected before the swap, and watching starts again after it.
void TFormScenarioBasic::ChooseOptionsModel(std::unique_ptr<TScenarioOptionsModel> model) {
  disconnect(tblOptions->selectionModel(), nullptr, this, nullptr);
  tblOptions->SetGridModel(std::move(model));
  WatchOptionSelection();
}

TScenario* TFormScenarioBasic::Scenario() const { return dynamic_cast<TScenario*>(Object()); }

// The upper check is needed because SetActOpt() limits the number to kMaxOptions and not to the
// options present, so FActOptNo may point past the last one.
TScenarioOption* TFormScenarioBasic::ActOption() const {
  const TScenario* scenario = Scenario();
  if (scenario == nullptr || FActOptNo < 1 || FActOptNo > scenario->CountOptions()) return nullptr;
  return scenario->GetOption(FActOptNo);
}

void TFormScenarioBasic::SetupData() {
  TFormLirvoObject::SetupData();
  OptionsModel().Reset();
  // Virtual: in a derived window this already refreshes its tables, so whatever they need must be
  // ready before this set-up runs.
  SetActOpt(1);
}

// Reacts only to the scenario itself or to an option it owns, and not while the window is updating
// itself. With option 5 current and three left, option 3 becomes current; with none left the
// number goes to 1. SetActOpt() is called even for an unchanged number, so that derived windows
// show the new data.
void TFormScenarioBasic::KeepActOptInRange(const TLirvoRootObject& object) {
  const TScenario* scenario = Scenario();
  if (scenario == nullptr || FUpdating) return;
  const auto* option = dynamic_cast<const TScenarioOption*>(&object);
  if (&object != scenario && (option == nullptr || option->OptionOwner() != scenario)) return;
  // Another window changed the scenario: its options may be fewer now.
  SetActOpt(std::min(ActOpt(), std::max(scenario->CountOptions(), 1)));
}

void TFormScenarioBasic::SetActOpt(int n) {
  // FActOptNo never drops below 1, even for a scenario without options. In that case the label is
  // cleared and both arrows are disabled, since 1 is neither below 0 nor above 1.
  FActOptNo = std::clamp(n, 1, kMaxOptions);
  const TScenario* scenario = Scenario();
  if (scenario == nullptr) return;
  const int count = scenario->CountOptions();
  if (FActOptNo > count)
    LabelActOption->clear();
  else
    LabelActOption->setText(ToQString(scenario->GetNumberedOptionName(FActOptNo)));
  BtnNextOption->setEnabled(FActOptNo < count);
  BtnPrevOption->setEnabled(FActOptNo > 1);
}

// The language is set before the refresh so that the new contents use it. The row is selected
// again afterwards, and the commands come last because they depend on the active row.
void TFormScenarioBasic::UpdateOptionTable() {
  OptionsModel().SetShowEnglish(ShowEnglish());
  OptionsModel().Refresh();
  SelectOptionRow(FActOptNo);
  UpdateOptionCommands();
}

// The row the option commands work on. When the active cell is in the header or below the last
// option, the current option stands in for it.
int TFormScenarioBasic::ActiveOptionRow() const {
  const TScenario* scenario = Scenario();
  const int row = tblOptions->ActiveCell().y();
  if (scenario && row >= 1 && row <= scenario->CountOptions()) return row;
  return FActOptNo;
}

void TFormScenarioBasic::SelectOptionRow(int row) {
  // Without the blocker, moving the selection from code would run the handler of
  // WatchOptionSelection() as if the user had clicked.
  const QSignalBlocker quiet(tblOptions->selectionModel());
  // Option 3 is model row 2. If the model has no such row, the selection stays where it is.
  const QModelIndex index = tblOptions->Model().index(row - 1, 1);
  if (index.isValid()) tblOptions->setCurrentIndex(index);
}

void TFormScenarioBasic::UpdateOptionCommands() {
  const TScenario* scenario = Scenario();
  const int count = scenario ? scenario->CountOptions() : 0;
  MnuNew->setEnabled(scenario != nullptr && count < kMaxOptions);
  MnuPaste->setEnabled(CanPasteOption());
  // Cutting and deleting need at least two options, which keeps the last one in the scenario.
  MnuCut->setEnabled(count > 1);
  MnuDelete->setEnabled(count > 1);
  MnuUp->setEnabled(ActiveOptionRow() > 1);
  MnuRename->setEnabled(ActOption() != nullptr);
}

void TFormScenarioBasic::NewOption() {
  TScenario* scenario = Scenario();
  if (scenario == nullptr) return;
  const int row = ActiveOptionRow();
  if (scenario->CountOptions() >= kMaxOptions) {
    // The scenario refuses and tells the user why; no name is asked for nothing.
    scenario->InsertOption(row);
    return;
  }
  // An empty answer means the dialog was left without names, and nothing has been inserted at that
  // point.
  const std::optional<TNewNameAnswer> names =
      Q6().UI().AskNewName(_("Bezeichnung neue Option").toStdString(), false, scenario->Locale());
  if (!names) return;
  TScenarioOption* option = scenario->InsertOption(row);
  if (option == nullptr) return;
  // A name left empty does not overwrite the one the inserted option already has.
  if (!names->DomName.empty()) option->SetDomName(names->DomName);
  if (!names->EngName.empty()) option->SetEngName(names->EngName);
  // The position is asked from the option itself rather than taken from `row`, since
  // InsertOption() decides where it ends up.
  SetActOpt(option->OwnerIndex());
  UpdateOptionTable();
}

void TFormScenarioBasic::DeleteOption() {
  TScenario* scenario = Scenario();
  if (scenario == nullptr || scenario->CountOptions() <= 1) return;
  int row = ActiveOptionRow();
  scenario->DeleteOption(row);
  // Selects the option above the deleted one: after deleting option 3, option 2 becomes current.
  // After deleting option 1, its successor has moved up to number 1.
  if (row > 1) --row;
  SetActOpt(row);
  UpdateOptionTable();
}

bool TFormScenarioBasic::CanPasteOption() const {
  const TScenario* scenario = Scenario();
  // The list type must equal this scenario's class tag, the same tag that CopyOption() writes.
  return scenario != nullptr && scenario->CountOptions() < kMaxOptions && GetClipboardListType() == scenario->RegID();
}

void TFormScenarioBasic::CopyOption() {
  TScenario* scenario = Scenario();
  TScenarioOption* option = scenario ? scenario->GetOption(ActiveOptionRow()) : nullptr;
  if (option == nullptr) return;
  // The scenario's class tag as list type keeps an option to scenarios of its kind.
  CopyObjectToClipboard(option, scenario->RegID(), true);
}

void TFormScenarioBasic::CutOption() {
  const TScenario* scenario = Scenario();
  // Checked before copying, so that the clipboard keeps its content when the last option could not
  // be deleted anyway.
  if (scenario == nullptr || scenario->CountOptions() <= 1) return;
  CopyOption();
  DeleteOption();
}

// Checks the clipboard before decoding it and the decoded object before inserting it. Each early
// return leaves the scenario as it was, and the smart pointers free the pasted object.
void TFormScenarioBasic::PasteOption() {
  TScenario* scenario = Scenario();
  if (scenario == nullptr || !CanPasteOption()) return;
  std::unique_ptr<TLirvoObject> pasted;
  try {
    pasted = PasteObjectFromClipboard();
  } catch (const EQ6Error& error) {
    Q6().UI().ShowMessage(error.what(), TMsgKind::Error);
    return;
  }
  // Only a typed view of the object; `pasted` still owns it, so the refusal below needs no
  // clean-up.
  auto* option = dynamic_cast<TScenarioOption*>(pasted.get());
  // Another program may have put a record of another kind under the list type.
  if (option == nullptr || !scenario->OptionFits(*option)) {
    Q6().UI().ShowMessage(Tr("Kann nicht in diese Liste einfügen"));
    return;
  }
  // Ownership passes from the general pointer to one of the type InsertOption() takes. Nothing may
  // come between these two lines, as the object has no owner there.
  pasted.release();
  std::unique_ptr<TScenarioOption> owned(option);
  // A copy pasted into the scenario it came from must not share the original's identity.
  owned->CreateGUID();
  const int row = ActiveOptionRow();
  TScenarioOption* inserted = scenario->InsertOption(row, std::move(owned));
  // A refused insertion leaves the current option and the table unchanged.
  if (inserted == nullptr) return;
  SetActOpt(inserted->OwnerIndex());
  UpdateOptionTable();
}

void TFormScenarioBasic::MoveOptionUp() {
  TScenario* scenario = Scenario();
  const int row = ActiveOptionRow();
  // The first option has no neighbour above to change places with.
  if (scenario == nullptr || row <= 1) return;
  scenario->ChangeOptions(row, row - 1);
  SetActOpt(row);
  UpdateOptionTable();
}

void TFormScenarioBasic::RenameOption() {
  TScenario* scenario = Scenario();
  TScenarioOption* option = ActOption();
  if (scenario == nullptr || option == nullptr) return;
  const std::string oldDom = option->DomName();
  const std::string oldEng = option->EngName();
  const std::optional<TNewNameAnswer> names = AskRename(oldDom, oldEng, scenario->Locale());
  // Leaves the option untouched when the dialog was cancelled or both names came back unchanged.
  if (!names || (names->DomName == oldDom && names->EngName == oldEng)) return;
  option->SetDomName(names->DomName);
  option->SetEngName(names->EngName);
  // The number stays the same; the call is needed because the label on the data page contains the
  // option's name.
  SetActOpt(FActOptNo);
  UpdateOptionTable();
}

void TFormScenarioBasic::PreviousOption() {
  if (FActOptNo <= 1) return;
  SetActOpt(FActOptNo - 1);
  UpdateOptionTable();
}

void TFormScenarioBasic::NextOption() {
  const TScenario* scenario = Scenario();
  // Stops at the last option. The button is normally disabled there, but the count may have
  // changed since.
  if (scenario == nullptr || FActOptNo >= scenario->CountOptions()) return;
  SetActOpt(FActOptNo + 1);
  UpdateOptionTable();
}

// ---- TFormScenarioLirvo ------------------------------------------------------------------

TFormScenarioLirvo::TFormScenarioLirvo(TLirvoRootObject& object, QWidget* parent)
    : TFormScenarioBasic(object, parent) {
  cbSpecific = new QCheckBox(_("Eingabe spezifischer Transportbedarf"), PanelData);
  cbSpecific->setObjectName("cbSpecific");
  // Set before the connect() below: the handler would otherwise run SetSpecificInput() while the
  // demand tables do not exist yet.
  cbSpecific->setChecked(true);
  cbSpecific->setVisible(false);
  PanelData->layout()->addWidget(cbSpecific);
  connect(cbSpecific, &QCheckBox::toggled, this, [this](bool on) {
    // SetSpecificInput() sets this box itself under FUpdating; the check stops it from being
    // called a second time from there.
    if (!FUpdating) SetSpecificInput(on);
  });
  BuildDemandPages();
  resize(1080, 540);
}

TFormScenarioLirvo::~TFormScenarioLirvo() {
  // The tables outlive this part of the window (an open cell editor still
  // hands its value over when it goes) and must not call back into it.
  for (TQ6OneColTable* table : FTables) disconnect(&table->Model(), nullptr, this, nullptr);
  // eventFilter() reads FTables and OvcNotebook1, so no event may reach it once the members of
  // this class are gone.
  OvcNotebook1->removeEventFilter(this);
  disconnect(OvcNotebook1, nullptr, this, nullptr);
  for (TQ6OneColTable* table : FTables) table->viewport()->removeEventFilter(this);
}

// Creates one table per entry of kDemandPageTable, in that order, so the notebook index equals the
// entry's index. The tables are stored by group instead, which lets other methods find them
// without knowing the page order.
void TFormScenarioLirvo::BuildDemandPages() {
  OvcNotebook1 = new QTabWidget(TabSheetDaten);
  OvcNotebook1->setObjectName("OvcNotebook1");
  OvcNotebook1->setToolTip(_("Nachfrage nach Energie"));
  for (const TDemandPage& page : kDemandPageTable) {
    const TLirvoDemand group = page.Group;
    auto* table = new TQ6OneColTable(std::make_unique<TDemandGridModel>(*Object(), group), OvcNotebook1);
    table->setObjectName(page.Name);
    table->SetScientific(true);
    table->SetCanInsert(true);
    table->SetHeaderLeft(_(page.Heading));
    // A typed amount changes the option's sums.
    connect(&table->Model(), &TGridModel::CellEdited, this, [this] { OptionsModel().Refresh(); });
    table->AddPopupMenuItem(_("Neu"), QString(), "MnuNewDemand", [this, group] { NewDemand(group); });
    QAction* paste = table->AddPopupMenuItem(_("Einfügen"), QString(), "MnuPasteProcess", [this] { EditPaste(); });
    QAction* remove =
        table->AddPopupMenuItem(_("Löschen"), QString(), "MnuDeleteDemand", [this, group] { DeleteDemand(group); });
    table->AddPopupMenuItem(_("Bearbeiten"), _("Ändern des gewählen Bereitstellers"), "MnuEdit",
                            [this, group] { EditDemand(group); });
    connect(table->PopupMenu(), &QMenu::aboutToShow, this, [this, group, remove, paste] {
      // Must come before GetCanPaste(), which tests the clipboard process against FActDemand;
      // otherwise the test would use the list touched last.
      FActDemand = group;
      const TLirvoScenarioOption* option = ActLirvoOption();
      remove->setEnabled(option != nullptr && option->GetCountDemands(group) > 0);
      paste->setEnabled(GetCanPaste());
    });
    // A double click on a supplier's name chooses another one; the amounts are typed.
    connect(table, &QAbstractItemView::doubleClicked, this, [this, group](const QModelIndex& index) {
      // Column 0 holds the supplier names; a double click in any other column is left to the cell
      // editor.
      if (index.column() == 0) EditDemand(group);
    });
    FTables[Slot(group)] = table;
    auto* holder = new QWidget(OvcNotebook1);
    auto* layout = new QHBoxLayout(holder);
    layout->addWidget(table);
    // The stretch takes up the spare width, so the table stays at the left of the page.
    layout->addStretch(1);
    const int index = OvcNotebook1->addTab(holder, _(page.Caption));
    OvcNotebook1->setTabToolTip(index, _(page.Hint));
  }
  // The named members are second pointers to the tables in FTables, not tables of their own.
  TblEnergy = FTables[Slot(TLirvoDemand::gdEnergy)];
  TblMaterial = FTables[Slot(TLirvoDemand::gdMaterial)];
  TblPerson = FTables[Slot(TLirvoDemand::gdPerson)];
  TblGoods = FTables[Slot(TLirvoDemand::gdGoods)];
  TblResiduals = FTables[Slot(TLirvoDemand::gdResiduals)];
  tblMoney = FTables[Slot(TLirvoDemand::gdMoney)];
  static_cast<QVBoxLayout*>(TabSheetDaten->layout())->addWidget(OvcNotebook1, 1);
  // Processes dragged from a list may be dropped on the notebook and on every
  // demand table (a drop on a table the notebook would take anyway).
  OvcNotebook1->setAcceptDrops(true);
  // Installed only after the loop has filled FTables, because eventFilter() dereferences its
  // entries.
  OvcNotebook1->installEventFilter(this);
  for (TQ6OneColTable* table : FTables) {
    table->setAcceptDrops(true);
    table->viewport()->setAcceptDrops(true);
    // In a Qt item view, drag and drop events go to the viewport, so a filter on the table itself
    // would miss them.
    table->viewport()->installEventFilter(this);
  }
  // Connected after the pages were added, so building the notebook does not trigger it.
  connect(OvcNotebook1, &QTabWidget::currentChanged, this, [this] { UpdateSpecificVisibility(); });
}

TLirvoScenario* TFormScenarioLirvo::LirvoScenario() const { return dynamic_cast<TLirvoScenario*>(Object()); }

TLirvoScenarioOption* TFormScenarioLirvo::ActLirvoOption() const {
  return dynamic_cast<TLirvoScenarioOption*>(ActOption());
}

TQ6OneColTable& TFormScenarioLirvo::DemandTable(TLirvoDemand group) const { return *FTables.at(Slot(group)); }

TDemandGridModel& TFormScenarioLirvo::DemandModel(TLirvoDemand group) const {
  // Relies on BuildDemandPages() having given each of these tables a TDemandGridModel.
  return static_cast<TDemandGridModel&>(DemandTable(group).Model());
}

// Finds the notebook position by searching the page table: gdPerson gives 2 and gdGoods gives 3. A
// group without an entry would give the first page.
int TFormScenarioLirvo::PageOf(TLirvoDemand group) {
  for (std::size_t i = 0; i < kDemandPageTable.size(); ++i)
    if (kDemandPageTable[i].Group == group) return static_cast<int>(i);
  return 0;
}

void TFormScenarioLirvo::SetupData() {
  TFormScenarioBasic::SetupData();
  // Set-up starts with specific input, matching the initial state of the check box. The flag is
  // written both here and in the models, because SetUnitData() reads FSpecInput while the amounts
  // come from the models.
  FSpecInput = true;
  for (const TLirvoDemand group : kAllDemandGroups) DemandModel(group).SetSpecificInput(true);
  SetupOptionColumns();
}

void TFormScenarioLirvo::SetupOptionColumns() {
  if (Object() == nullptr) return;
  // Replaces the basic columns; ChooseOptionsModel() also takes over the selection handling for
  // the new model.
  ChooseOptionsModel(std::make_unique<TLirvoOptionsModel>(*Object()));
}

void TFormScenarioLirvo::SetSimpleData() {
  TFormScenarioBasic::SetSimpleData();
  SetActOpt(1);
}

void TFormScenarioLirvo::SetUnitData() {
  TFormScenarioBasic::SetUnitData();
  for (const TLirvoDemand group : kAllDemandGroups) {
    // Only the transport tables change their unit: with specific input off they show a length
    // unit, otherwise the unit of their group like the other tables. The cast gives both branches
    // of the conditional a common type.
    const bool perVehicle = IsTransport(group) && !FSpecInput;
    FTables[Slot(group)]->SetEinheit(perVehicle ? static_cast<const TSimpleUnit&>(UnitLength()) : DemandUnit(group));
  }
  OptionsModel().Repaint();
}

void TFormScenarioLirvo::AfterSetup() {
  TFormScenarioBasic::AfterSetup();
  PageControl->setCurrentWidget(TabSheetOptions);
  // Sets the check box for the page shown at the start, since no page change has announced it yet.
  UpdateSpecificVisibility();
}

void TFormScenarioLirvo::SetActOpt(int n) {
  TFormScenarioBasic::SetActOpt(n);
  UpdateOptionTable();
  RedrawDemandTables();
}

void TFormScenarioLirvo::UpdateOptionTable() {
  TFormScenarioBasic::UpdateOptionTable();
  RedrawDemandTables();
}

void TFormScenarioLirvo::RedrawDemandTables() {
  // All groups get the option number, including those on hidden pages, so changing the page needs
  // no refresh. Passing an unchanged number serves to redraw after an insertion or deletion.
  for (const TLirvoDemand group : kAllDemandGroups) DemandModel(group).SetActOpt(ActOpt());
}

void TFormScenarioLirvo::UpdateObj(const TLirvoRootObject& object) {
  TFormScenarioBasic::UpdateObj(object);
  KeepActOptInRange(object);
}

void TFormScenarioLirvo::UpdateSpecificVisibility() {
  const int page = OvcNotebook1->currentIndex();
  // The box concerns only the transport tables, pages 2 and 3 of the notebook.
  cbSpecific->setVisible(page == PageOf(TLirvoDemand::gdPerson) || page == PageOf(TLirvoDemand::gdGoods));
}

// Switches the transport tables between the two ways of entry, whether called from code or by the
// check box. FSpecInput has to be set first because SetUnitData() chooses the units by it; the
// models then follow, so that amounts and units match.
void TFormScenarioLirvo::SetSpecificInput(bool specific) {
  FSpecInput = specific;
  {
    // Covers only the change of the box: the inner block ends the guard before units and models
    // are updated.
    const TRestoreOnExit updating(FUpdating, true);
    cbSpecific->setChecked(specific);
  }
  SetUnitData();
  DemandModel(TLirvoDemand::gdPerson).SetSpecificInput(specific);
  DemandModel(TLirvoDemand::gdGoods).SetSpecificInput(specific);
}

double TFormScenarioLirvo::ShownDemand(TLirvoDemand group, int i) const { return DemandModel(group).ShownDemand(i); }

void TFormScenarioLirvo::EnterDemand(TLirvoDemand group, int i, double shown) {
  // When the model answers false, neither table is refreshed. Otherwise the options table is
  // refreshed too, because its sums depend on the amounts.
  if (!DemandModel(group).EnterDemand(i, shown)) return;
  DemandModel(group).Refresh();
  OptionsModel().Refresh();
}

void TFormScenarioLirvo::DeleteDemand(TLirvoDemand group) {
  TLirvoScenarioOption* option = ActLirvoOption();
  const int row = DemandTable(group).ActiveCell().y();
  if (option == nullptr || row < 1 || row > option->GetCountDemands(group)) return;
  // Table rows count from 1 and demands from 0: active row 3 deletes demand 2. The header and the
  // rows after the last demand were excluded above.
  option->DeleteDemand(group, row - 1);
  UpdateOptionTable();
  RedrawDemandTables();
}

namespace {

/// What the process choice offers for a demand list.
TSupplierKind SupplierKindOf(TLirvoDemand group) {
  // There is no default case, so a compiler can warn when a group is added without a supplier
  // kind. The return below serves only values outside the listed groups.
  switch (group) {
    case TLirvoDemand::gdEnergy: return TSupplierKind::Energy;
    case TLirvoDemand::gdMaterial: return TSupplierKind::Material;
    case TLirvoDemand::gdPerson: return TSupplierKind::Person;
    case TLirvoDemand::gdGoods: return TSupplierKind::Goods;
    case TLirvoDemand::gdResiduals: return TSupplierKind::Residuals;
    case TLirvoDemand::gdMoney: return TSupplierKind::Money;
  }
  return TSupplierKind::Energy;
}

}  // namespace

// The common end of menu, paste and drop. With four demands and active row 2, the new one goes to
// index 1, ahead of the selected one; from the header or a row past the end it goes to index 4 and
// is appended.
void TFormScenarioLirvo::InsertDemandAtActiveRow(TLirvoDemand group, TLirvoObject& process) {
  TLirvoScenarioOption* option = ActLirvoOption();
  if (option == nullptr) return;
  const int count = option->GetCountDemands(group);
  const int row = DemandTable(group).ActiveCell().y();
  // The new link refers to the process, and its ownership passes to the option with the std::move
  // below.
  auto link = std::make_unique<TIOLink>();
  link->SetLinkObject(&process);
  option->InsertDemand(group, row >= 1 && row <= count ? row - 1 : count, std::move(link));
  UpdateOptionTable();
  RedrawDemandTables();
}

void TFormScenarioLirvo::NewDemand(TLirvoDemand group) {
  FActDemand = group;
  // Tested before the choice opens, so the user is not asked for a process that could not be
  // inserted.
  if (ActLirvoOption() == nullptr) return;
  if (TLirvoObject* process = AskProcess(Q6().UI(), SupplierKindOf(group)))
    InsertDemandAtActiveRow(group, *process);
}

void TFormScenarioLirvo::EditDemand(TLirvoDemand group) {
  FActDemand = group;
  TLirvoScenarioOption* option = ActLirvoOption();
  const int row = DemandTable(group).ActiveCell().y();
  if (option == nullptr || row < 1 || row > option->GetCountDemands(group)) return;
  TLirvoObject* process =
      AskProcess(Q6().UI(), SupplierKindOf(group), option->GetDemandInput(group, row - 1)->ResolveQuietly());
  if (process == nullptr) return;
  // Exchanges the process at the same index instead of deleting and inserting, so the order of the
  // demands is kept.
  option->SetDemandProcess(group, row - 1, process);
  UpdateOptionTable();
  RedrawDemandTables();
}

bool TFormScenarioLirvo::DataPageShown() const { return PageControl->currentWidget() == TabSheetDaten; }

// Returns the project's process with the GUID of the one on the clipboard, or nullptr. The list
// type is compared first, which avoids decoding foreign content. The decoded copy is freed on
// return; the result belongs to the project's collection.
TLirvoObject* TFormScenarioLirvo::ClipboardProcess() const {
  const TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  if (processes == nullptr || GetClipboardListType() != processes->RegID()) return nullptr;
  std::unique_ptr<TLirvoObject> pasted;
  try {
    pasted = PasteObjectFromClipboard();
  } catch (const EQ6Error&) {
    // Silent, unlike PasteOption(), because this also runs whenever a menu merely asks whether
    // pasting is possible.
    return nullptr;
  }
  // The demand goes to the project's own process, not to the copy.
  return pasted ? dynamic_cast<TLirvoObject*>(processes->GetLirvoObjectByGUID(pasted->GetGUID())) : nullptr;
}

// On pages other than the data page the base decides. On the data page the answer depends on
// FActDemand, so that must name the right list beforehand.
bool TFormScenarioLirvo::GetCanPaste() const {
  if (!DataPageShown()) return TFormScenarioBasic::GetCanPaste();
  const TLirvoObject* process = ClipboardProcess();
  return ActLirvoOption() != nullptr && process != nullptr && FitsDemandOnPaste(*process, FActDemand);
}

void TFormScenarioLirvo::EditPaste() {
  if (!DataPageShown()) return TFormScenarioBasic::EditPaste();
  TLirvoObject* process = ClipboardProcess();
  if (process == nullptr) {
    Q6().UI().ShowMessage(Tr("Kein Objekt in Zwischenablage"));
    return;
  }
  // Makes the same test as GetCanPaste() but tells the user the reason, as a paste can be
  // requested without the menu having checked it.
  if (!FitsDemandOnPaste(*process, FActDemand)) {
    Q6().UI().ShowMessage(TrFormat("%s kann (hier) nicht eingefügt werden.", process->GetName()));
    return;
  }
  InsertDemandAtActiveRow(FActDemand, *process);
}

// Resolves the dragged id within this project's processes; a foreign drag, an unknown id or an
// object that is no TProzess gives nullptr. It runs on each drag move, so it shows no messages.
TLirvoObject* TFormScenarioLirvo::DraggedProcess(const QMimeData* data) {
  if (data == nullptr) return nullptr;
  const std::optional<TQ6DragObject> drag = TQ6DragObject::FromMimeData(*data);
  const TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  if (!drag || processes == nullptr) return nullptr;
  return dynamic_cast<TProzess*>(processes->GetLirvoObjectByGUID(drag->Id()));
}

bool TFormScenarioLirvo::DropProcess(TLirvoObject& process) {
  TLirvoScenarioOption* option = ActLirvoOption();
  if (option == nullptr) return false;
  // The process decides the list, not the table under the pointer: a goods transport dropped on
  // the energy table goes into the goods list.
  const std::optional<TLirvoDemand> group = DemandGroupOf(process);
  if (!group) {
    const QString name = ToQString(process.GetName());
    Q6().UI().ShowMessage(_("%s kann (hier) nicht eingefügt werden.").replace("%s", name).toStdString());
    return false;
  }
  InsertDemandAtActiveRow(*group, process);
  // Brings the page of that list to the front, so the user sees where the process went.
  OvcNotebook1->setCurrentIndex(PageOf(*group));
  return true;
}

// Handles drags for the notebook and the viewports of the demand tables; other objects and other
// events go to the base. Returning true keeps the watched widget from handling the event as well.
bool TFormScenarioLirvo::eventFilter(QObject* watched, QEvent* event) {
  const bool target =
      watched == OvcNotebook1 || std::any_of(FTables.begin(), FTables.end(), [watched](const TQ6OneColTable* table) {
        return watched == table->viewport();
      });
  if (!target) return TFormScenarioBasic::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (DraggedProcess(drag->mimeData()) != nullptr)
        drag->acceptProposedAction();
      else
        drag->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      TLirvoObject* process = DraggedProcess(drop->mimeData());
      if (process == nullptr) {
        drop->ignore();
        return true;
      }
      // Accepted before DropProcess() runs, since that may show a message. The drop counts as
      // accepted even if the process then fits no list.
      drop->acceptProposedAction();
      DropProcess(*process);
      return true;
    }
    default: return TFormScenarioBasic::eventFilter(watched, event);
  }
}

}  // namespace lirvo
