/*
 * Gives the editors of conversion processes an allocation group and a table of auxiliary energies,
 * and the plain conversion editor two emission tables as well. Inherited set-up and show steps run
 * first, then each class here renews its own controls from the process. Commands on auxiliary
 * lines are told apart by table: those for atAuxEnergy1 are handled here, the others go on to the
 * base class. After an edit the model is refreshed or the allocation shown again, so the window
 * displays what the process really holds. A residue handler and a money service then lose controls
 * that have no meaning for them.
 */
#include "ui/editors/process/conversion_windows.h"

#include "core/context.h"
#include "core/enum_texts.h"
#include "core/restore_on_exit.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/units.h"
#include "processes/conversion.h"
#include "processes/residual_handler.h"
#include "ui/editors/models/conversion_models.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/grids/table_grid.h"
#include "ui/framework/help/help_pages.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/base/ui_text.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lirvo {
namespace {

/// The help context of a residue handler's data page.
constexpr int kResidualHandlerDataHelp = 1058;

// Works on a copy of the widget's font, so family and size stay as they are.
void SetBold(QWidget& widget, bool bold) {
  QFont font = widget.font();
  font.setBold(bold);
  widget.setFont(font);
}

// Taking out a tab doesn't delete its page. The page stays alive and hidden, so pointers to its
// controls remain valid for the inherited code that still fills them.
void RemovePage(TFormRealProcess& window, QWidget* page) {
  window.PageControl->removeTab(window.PageControl->indexOf(page));
  page->hide();
}

}  // namespace

// ---- TFormCustomConversion ---------------------------------------------------------------

TFormCustomConversion::TFormCustomConversion(TLirvoRootObject& object, QWidget* parent)
    : TFormRealProcess(object, parent) {
  // Constructors of derived editors run later and set their own name, so the most derived one
  // wins.
  setObjectName(QStringLiteral("FormCustomConversion"));

  // The allocation group, top right of the metadata page.
  gbAllocation = new QGroupBox(_("Allokation"), TabSheetMeta);
  gbAllocation->setObjectName(QStringLiteral("gbAllocation"));
  gbAllocation->setMinimumWidth(199);
  auto* allocation = new QVBoxLayout(gbAllocation);
  allocation->setSpacing(0);
  cbAllowAllocationOverride = new QCheckBox(_("Erlaube globales überschreiben"), gbAllocation);
  cbAllowAllocationOverride->setObjectName(QStringLiteral("cbAllowAllocationOverride"));
  allocation->addWidget(cbAllowAllocationOverride);
  FAllocationGroup = new QButtonGroup(this);
  // The first tag plus i serves as the rule's enum value, the button's group id and the number in
  // its object name. AllocationClicked turns the id straight back into a rule, so the buttons must
  // follow the enum's order without gaps.
  for (int i = 0; i < kAllocationButtons; ++i) {
    const auto rule = static_cast<TAllocation>(kFirstAllocationTag + i);
    auto* button = new QRadioButton(ToQString(AllocationDescription(rule)), gbAllocation);
    button->setObjectName(QStringLiteral("rbAllocation%1").arg(kFirstAllocationTag + i));
    button->setToolTip(ToQString(AllocationHint(rule)));
    FAllocationGroup->addButton(button, kFirstAllocationTag + i);
    FAllocationButtons[static_cast<std::size_t>(i)] = button;
    allocation->addWidget(button);
  }
  allocation->addStretch(1);
  // The German captions are wider than the group's classic width: the group
  // keeps room for the longest, the metadata column gives way.
  gbAllocation->setMinimumWidth(std::max(199, gbAllocation->sizeHint().width()));
  sbExplainAlloation = new QToolButton(TabSheetMeta);
  sbExplainAlloation->setObjectName(QStringLiteral("sbExplainAlloation"));
  sbExplainAlloation->setText(QStringLiteral("?"));
  sbExplainAlloation->setToolTip(_("Erläuterung der Allokation"));
  auto* column = new QVBoxLayout;
  auto* top = new QHBoxLayout;
  top->addWidget(gbAllocation, 1);
  top->addWidget(sbExplainAlloation, 0, Qt::AlignTop);
  column->addLayout(top);
  column->addStretch(1);
  // The column takes rows 0 to 2 of the grid's third column.
  if (auto* grid = qobject_cast<QGridLayout*>(TabSheetMeta->layout())) grid->addLayout(column, 0, 2, 3, 1);

  // The auxiliary energies, top third of the auxiliary page.
  atAuxEnergy1 = new TQ6BasicTable(std::make_unique<TAuxEnergyModel>(object), PanelAuxEnergy);
  atAuxEnergy1->setObjectName(QStringLiteral("atAuxEnergy1"));
  atAuxEnergy1->SetHeaderLines(2);
  atAuxEnergy1->verticalHeader()->hide();
  AddAuxMenu(*atAuxEnergy1);
  PanelAuxEnergy->layout()->addWidget(atAuxEnergy1);

  // These signals come from clicks only, not from setChecked, so ShowAllocation can set the
  // buttons without starting a command.
  connect(FAllocationGroup, &QButtonGroup::idClicked, this, &TFormCustomConversion::AllocationClicked);
  connect(cbAllowAllocationOverride, &QCheckBox::clicked, this,
          &TFormCustomConversion::AllowAllocationOverrideClick);
  connect(sbExplainAlloation, &QToolButton::clicked, this, &TFormCustomConversion::ExplainAllocationClick);
}

TFormCustomConversion::~TFormCustomConversion() = default;

// Gives nullptr when there is no process or it is no conversion; each user of the result tests for
// that.
TUmwandlung* TFormCustomConversion::Conversion() const { return dynamic_cast<TUmwandlung*>(RealProcess()); }

// A tag outside the range of the buttons gives nullptr. ShowAllocation walks exactly that range
// and can use the result untested, whereas AllocationClicked takes its tag from a caller and tests
// it.
QRadioButton* TFormCustomConversion::AllocationButton(int tag) const {
  const int i = tag - kFirstAllocationTag;
  return i >= 0 && i < kAllocationButtons ? FAllocationButtons[static_cast<std::size_t>(i)] : nullptr;
}

TAuxEnergyModel& TFormCustomConversion::AuxEnergyModel() const {
  // The unchecked cast holds because the constructor gave this table a TAuxEnergyModel.
  return static_cast<TAuxEnergyModel&>(atAuxEnergy1->Model());
}

TProcessLinesModel* TFormCustomConversion::LinesModel(TQ6BasicTable& table) const {
  // The base class doesn't know this table, so it has to be answered for before the call is passed
  // on.
  if (&table == atAuxEnergy1) return &AuxEnergyModel();
  return TFormRealProcess::LinesModel(table);
}

void TFormCustomConversion::SetupData() {
  TFormRealProcess::SetupData();
  ShowAllocation();
}

void TFormCustomConversion::SetSimpleData() {
  TFormRealProcess::SetSimpleData();
  AuxEnergyModel().Refresh();
}

void TFormCustomConversion::UpdateDataControls() {
  TFormRealProcess::UpdateDataControls();
  ShowAllocation();
}

void TFormCustomConversion::ShowUnitData() {
  TFormRealProcess::ShowUnitData();
  // The units are asked for by number, which is the slot's enum value plus one. If there is none,
  // the model keeps the unit it had.
  if (TEinheit* energy = Unit(static_cast<int>(TProcessUnitSlot::EnergyPerOutput) + 1))
    AuxEnergyModel().SetEinheitMenge(*energy);
  AuxEnergyModel().SetEinheitLength(UnitLength());
  // Both units must be in place before the refresh, or the lines would be shown with the old ones.
  AuxEnergyModel().Refresh();
}

void TFormCustomConversion::ArrangeAuxTables() {
  TFormRealProcess::ArrangeAuxTables();
  // Energies above, auxiliary products and building materials below: a third each.
  PanelAuxEnergy->setMinimumHeight(TabSheetAux->contentsRect().height() / 3);
}

// A button shows three independent things: enabled means the conversion permits the rule, bold
// marks the rule chosen in the settings, checked marks the conversion's own. A conversion left at
// the default therefore shows one bold button at most and none checked.
void TFormCustomConversion::ShowAllocation() {
  const TRestoreOnExit updating(FUpdating, true);
  const TUmwandlung* conversion = Conversion();
  if (!conversion) return;
  cbAllowAllocationOverride->setChecked(conversion->AllowAllocationOverride());
  const TSetAllocation possible = conversion->PossibleAllocations();
  const TAllocation own = conversion->OriginalAllocation();
  const TAllocation chosen = Q6().Settings().Allocation();
  for (int tag = kFirstAllocationTag; tag < kFirstAllocationTag + kAllocationButtons; ++tag) {
    QRadioButton* button = AllocationButton(tag);
    const auto rule = static_cast<TAllocation>(tag);
    // The set of possible rules is indexed by the rule's enum value, which is the tag.
    button->setEnabled(possible.test(static_cast<std::size_t>(tag)));
    SetBold(*button, rule == chosen);
    // The group would keep one button checked: an own rule without button
    // (the default) unchecks them all.
    FAllocationGroup->setExclusive(false);
    // Exclusive mode is off just for this line, because an exclusive group refuses to uncheck its
    // checked button.
    button->setChecked(rule == own);
    FAllocationGroup->setExclusive(true);
  }
}

void TFormCustomConversion::AllocationClicked(int tag) {
  TUmwandlung* conversion = Conversion();
  QRadioButton* button = AllocationButton(tag);
  // The enabled state stands for what the conversion permits, so a rule it rules out is turned
  // away even if the call didn't come from a click.
  if (FUpdating || !conversion || !button || !button->isEnabled()) return;
  conversion->SetAllocation(static_cast<TAllocation>(tag));
  // Reads the rule back from the conversion instead of trusting the clicked button, then the HTML
  // views are written anew with it.
  ShowAllocation();
  ShowHtmlViews();
}

void TFormCustomConversion::AllowAllocationOverrideClick(bool checked) {
  TUmwandlung* conversion = Conversion();
  // FUpdating is up while ShowAllocation sets the box, so showing a value can't store it again.
  if (FUpdating || !conversion) return;
  conversion->SetAllowAllocationOverride(checked);
  ShowHtmlViews();
}

void TFormCustomConversion::ExplainAllocationClick() {
  const TUmwandlung* conversion = Conversion();
  if (!conversion) return;
  const QString title = ToQString(TrFormat("Erläuterung der Allokation bei '%s'", conversion->GetName()));
  ShowReport(title, THtmlStyle::hstHeader3,
             [conversion](TQ6CustomHtmlWriter& writer) { conversion->ExplainAllocation(writer); });
}

// ---- Auxiliary energies ------------------------------------------------------------------

void TFormCustomConversion::DeleteAuxLine(TQ6BasicTable& table, int n) {
  if (&table != atAuxEnergy1) return TFormRealProcess::DeleteAuxLine(table, n);
  TUmwandlung* conversion = Conversion();
  // Lines count from 1 up to GetMaxHE. A number outside, such as 0 or one past the last line,
  // changes nothing.
  if (!conversion || n < 1 || n > conversion->GetMaxHE()) return;
  conversion->DeleteAE(n);
  AuxEnergyModel().Refresh();
}

void TFormCustomConversion::EditAuxSource(TQ6BasicTable& table, int n) {
  if (&table != atAuxEnergy1) return TFormRealProcess::EditAuxSource(table, n);
  TUmwandlung* conversion = Conversion();
  if (!conversion || n < 1 || n > conversion->GetMaxHE()) return;
  // The dialog starts from the line's present supplier and transport and works on these local
  // pointers, so the conversion stays untouched if it is cancelled.
  TProzess* source = conversion->GetAESource(n);
  TProzess* transport = conversion->GetAETransportSystem(n);
  // A supplier is required, but the transport may be left null and is then stored as such.
  if (!AskAuxSupplier(TSupplierKind::Energy, source, transport) || !source) return;
  conversion->SetAESource(n, source);
  conversion->SetAETransportSystem(n, transport);
  AuxEnergyModel().Refresh();
}

void TFormCustomConversion::EditAuxTransport(TQ6BasicTable& table, int n) {
  if (&table != atAuxEnergy1) return TFormRealProcess::EditAuxTransport(table, n);
  TUmwandlung* conversion = Conversion();
  if (!conversion || n < 1 || n > conversion->GetMaxHE()) return;
  TProzess* transport = conversion->GetAETransportSystem(n);
  // Only a cancelled dialog stops here: an accepted null is passed on to the conversion, unlike a
  // null supplier in EditAuxSource.
  if (!AskAuxTransport(transport)) return;
  conversion->SetAETransportSystem(n, transport);
  AuxEnergyModel().Refresh();
}

void TFormCustomConversion::InsertAuxLine(TQ6BasicTable& table, int n) {
  if (&table != atAuxEnergy1) return TFormRealProcess::InsertAuxLine(table, n);
  TUmwandlung* conversion = Conversion();
  if (!conversion) return;
  // Both start as null because a new line has nothing to offer the dialog.
  TProzess* source = nullptr;
  TProzess* transport = nullptr;
  if (!AskAuxSupplier(TSupplierKind::Energy, source, transport) || !source) return;
  // A full table refuses with a message of the process and changes nothing.
  if (!conversion->InsertAuxEnergy(std::clamp(n, 1, nAuxEnergy), source, transport)) return;
  AuxEnergyModel().Refresh();
}

void TFormCustomConversion::MoveAuxLineUp(TQ6BasicTable& table, int n) {
  if (&table != atAuxEnergy1) return TFormRealProcess::MoveAuxLineUp(table, n);
  TUmwandlung* conversion = Conversion();
  if (!conversion || n < 2 || n > std::min(conversion->GetMaxHE(), nAuxEnergy)) return;
  conversion->ExChangeAuxEnergy(n, n - 1);
  AuxEnergyModel().Refresh();
  table.setCurrentIndex(table.Model().index(n - 2, std::max(table.currentIndex().column(), 0)));
}

// ---- TFormConversion ---------------------------------------------------------------------

TFormConversion::TFormConversion(TLirvoRootObject& object, QWidget* parent) : TFormCustomConversion(object, parent) {
  setObjectName(QStringLiteral("FormConversion"));
  hvEmissions->hide();  // the tables below show the emissions and take them
  SetHelpContext(TabSheetEmission, 1050);
  EmissionSplitter = new QSplitter(Qt::Horizontal, TabSheetEmission);
  EmissionSplitter->setObjectName(QStringLiteral("EmissionSplitter"));
  tblEmission = new TQ6OneColTable(std::make_unique<TConversionAirModel>(object), EmissionSplitter);
  tblEmission->setObjectName(QStringLiteral("tblEmission"));
  tblGHG = new TQ6OneColTable(std::make_unique<TConversionGhgModel>(object), EmissionSplitter);
  tblGHG->setObjectName(QStringLiteral("tblGHG"));
  // Both tables take inserted content but no import; the commands for user-defined rows below are
  // added to the air table alone.
  for (TQ6OneColTable* table : {tblEmission, tblGHG}) {
    table->SetCanInsert(true);
    table->SetCanImport(false);
    EmissionSplitter->addWidget(table);
  }
  MnuAirNew = tblEmission->AddPopupMenuItem(_("Zeile einfügen"), _("Zeile mit nutzerdefinierter Emission einfügen"),
                                            "MnuAirNew", [this] { MnuAirNewClick(); });
  MnuAirDelete = tblEmission->AddPopupMenuItem(
      _("Zeile löschen"), _("Zeile mit nutzerdefinierter Emission löschen"), "MnuAirDelete",
      [this] { MnuAirDeleteClick(); });
  // Whether a row may be deleted depends on the active cell, so it is decided each time the menu
  // is about to open.
  connect(tblEmission->PopupMenu(), &QMenu::aboutToShow, this, &TFormConversion::MnuAirTablePopup);
  TabSheetEmission->layout()->addWidget(EmissionSplitter);
}

TFormConversion::~TFormConversion() = default;

void TFormConversion::SetupData() {
  TFormCustomConversion::SetupData();
  // The colour of factors shown on the upper heating value comes from the tables' models.
  MnuAirTablePopup();
}

void TFormConversion::SetSimpleData() {
  TFormCustomConversion::SetSimpleData();
  tblEmission->Model().Refresh();
  tblGHG->Model().Refresh();
  // The process type is known only at run time, as the same window class serves ordinary
  // conversions and residue handlers.
  if (dynamic_cast<const TResidualHandler*>(RealProcess())) {
    // A residue handler takes its untreated residue from the processes that
    // send it: there is no supplier to choose and nothing to haul.
    InputFrame->setFrameShape(QFrame::NoFrame);
    for (QWidget* control : {static_cast<QWidget*>(BtnInput), static_cast<QWidget*>(BtnTransport),
                             static_cast<QWidget*>(LblLength), static_cast<QWidget*>(efTransportLength),
                             static_cast<QWidget*>(ImagePred)})
      control->hide();
    LblIn->setText(_("unbehandelter Reststoff"));
    SetHelpContext(TabSheetDaten, kResidualHandlerDataHelp);
  }
}

void TFormConversion::UpdateDataControls() {
  TFormCustomConversion::UpdateDataControls();
  // The inherited update has just run and may have shown the transport controls or written the
  // usual caption, so both are put right again after it. For other processes its result stands.
  if (!dynamic_cast<const TResidualHandler*>(RealProcess())) return;
  for (QWidget* control : {static_cast<QWidget*>(BtnTransport), static_cast<QWidget*>(LblLength),
                           static_cast<QWidget*>(efTransportLength)})
    control->hide();
  LblIn->setText(_("unbehandelter Reststoff"));
}

void TFormConversion::SetUnitData() {
  TFormCustomConversion::SetUnitData();
  const TRealProzess* process = RealProcess();
  if (!process) return;
  // Both tables get the same unit, the one the process states for its product's emission factors,
  // so their figures can be compared.
  const TSimpleUnit& unit = process->ErzeugnisEFaktor();
  tblEmission->SetEinheit(unit);
  tblGHG->SetEinheit(unit);
}

void TFormConversion::ArrangeAuxTables() { TFormCustomConversion::ArrangeAuxTables(); }

void TFormConversion::MnuAirNewClick() {
  TRealProzess* process = RealProcess();
  // If no emission was created there is nothing new to show, and the table keeps its state and
  // selection.
  if (!process || !process->CreateAir()) return;
  tblEmission->Model().Refresh();
}

void TFormConversion::MnuAirDeleteClick() {
  TRealProzess* process = RealProcess();
  const int row = tblEmission->ActiveCell().y();
  // Built-in rows can't be deleted. The rows after them count from 1 in the grid but from 0 in the
  // process, so the first user-defined row becomes index 0.
  if (!process || row <= TConversionAirModel::kBuiltInRows) return;
  process->DeleteAir(row - TConversionAirModel::kBuiltInRows - 1);
  tblEmission->Model().Refresh();
}

void TFormConversion::MnuAirTablePopup() {
  // Uses the same limit as MnuAirDeleteClick, so the entry is offered just where the command would
  // act. Change both together.
  MnuAirDelete->setEnabled(tblEmission->ActiveCell().y() > TConversionAirModel::kBuiltInRows);
}

// ---- Services ----------------------------------------------------------------------------

TFormService::TFormService(TLirvoRootObject& object, QWidget* parent) : TFormConversion(object, parent) {
  setObjectName(QStringLiteral("FormService"));
  setWindowTitle(QStringLiteral("FormService"));
}

TFormMoneyService::TFormMoneyService(TLirvoRootObject& object, QWidget* parent) : TFormService(object, parent) {
  setObjectName(QStringLiteral("FormMoneyService"));
  setWindowTitle(QStringLiteral("FormMoneyService"));
  // Its output and capacity are money: there are no costs to edit.
  RemovePage(*this, TabSheetCost);
}

}  // namespace lirvo
