/*
 * Lets the user edit the inputs of a mixer in a table, as percentages or in the unit of its
 * output. TFormCustomMixer holds the commands and reaches the table through GetInputTable; the
 * derived windows create that table, hand it to InstallInputTable in their constructors and supply
 * SetInputUnit and EditNew. Table row r shows input r - 1, as row 0 is the heading. Commands
 * change the mixer first and then refresh the view, mostly through RefreshInputs, whose call of
 * UpdateDataControls also brings the output choice of TFormMixer up to date.
 */
#include "ui/editors/process/mixer_windows.h"

#include "core/context.h"
#include "core/restore_on_exit.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "ui/editors/models/mixer_input_models.h"
#include "ui/framework/dialogs/ok_cancel_dialog.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/grids/table_grid.h"
#include "ui/framework/base/ui_text.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace lirvo {
namespace {

/// The process-choice kind of new inputs of an energy, material or fuel mixer.
TSupplierKind NewInputKind(const TDispatcher& mixer) {
  // The fuel mixer is tested first, so it keeps its own kind even if it also matches a later test.
  // Whatever matches neither test gets energy suppliers.
  if (dynamic_cast<const TFuelMixer*>(&mixer)) return TSupplierKind::Fuel;
  if (dynamic_cast<const TPDispatcher*>(&mixer)) return TSupplierKind::Material;
  return TSupplierKind::Energy;
}

}  // namespace

// ---- TFormCustomMixer ----------------------------------------------------------------------

TFormCustomMixer::TFormCustomMixer(TLirvoRootObject& object, QWidget* parent) : TFormProcess(object, parent) {
  // Only the part common to both windows is built here. The input table cannot be used yet,
  // because it belongs to the derived class, whose constructor runs later.
  setObjectName(QStringLiteral("FormCustomMixer"));
  setWindowTitle(_("Mixer '%s'"));
  auto* layout = new QVBoxLayout(TabSheetDaten);
  PnlData = new QWidget(TabSheetDaten);
  PnlData->setObjectName(QStringLiteral("PnlData"));
  PnlData->setFixedHeight(65);
  auto* panel = new QHBoxLayout(PnlData);
  panel->setContentsMargins(0, 0, 0, 0);
  rgBase = new QGroupBox(_("Bezugsgröße"), PnlData);
  rgBase->setObjectName(QStringLiteral("rgBase"));
  auto* base = new QHBoxLayout(rgBase);
  rbPercent = new QRadioButton(QStringLiteral("%"), rgBase);
  rbPercent->setObjectName(QStringLiteral("rbPercent"));
  rbUnit = new QRadioButton(QStringLiteral("kWh"), rgBase);  // the output unit's name once shown
  rbUnit->setObjectName(QStringLiteral("rbUnit"));
  rgBaseButtons = new QButtonGroup(rgBase);
  // The ids carry meaning: rgBaseClick takes 0 as percent and anything else as the output unit.
  rgBaseButtons->addButton(rbPercent, 0);
  rgBaseButtons->addButton(rbUnit, 1);
  base->addWidget(rbPercent);
  base->addWidget(rbUnit);
  panel->addWidget(rgBase);
  panel->addStretch(1);
  layout->addWidget(PnlData);
  const int data = PageControl->indexOf(TabSheetDaten);
  PageControl->setTabText(data, _("Kenndaten"));
  PageControl->setTabToolTip(data, _("Kenndaten für Objekt"));
  PageControl->setCurrentWidget(TabSheetDaten);
  // idClicked comes from clicks only, so checking a button in SetSimpleData does not store the
  // basis again.
  connect(rgBaseButtons, &QButtonGroup::idClicked, this, &TFormCustomMixer::rgBaseClick);
  resize(900, 560);
}

TDispatcher* TFormCustomMixer::Mixer() const { return dynamic_cast<TDispatcher*>(Object()); }

// To be called once from the constructor of a derived window, after its table exists. The menu
// actions it creates are the ones UpdateMixerMenu switches, and their handlers call virtual
// methods, so "Neu" reaches the derived EditNew.
void TFormCustomMixer::InstallInputTable(TQ6BasicTable& table, const QString& editHint) {
  table.setObjectName(QStringLiteral("tblInputs"));
  table.SetCanInsert(true);
  MnuInsert = table.AddPopupMenuItem(_("Neu"), _("Neuen Eingang verbinden"), "MnuInsert", [this] { EditNew(); });
  MnuDelete = table.AddPopupMenuItem(_("Löschen"), _("Aktuellen Eingang löschen"), "MnuDelete",
                                     [this] { DeleteInput(); });
  MnuUp = table.AddPopupMenuItem(_("Nach oben"), _("Aktuellen Eintrag eine Position nach oben schieben"), "MnuUp",
                                 [this] { MoveInputUp(); });
  MnuAdjust = table.AddPopupMenuItem(_("Justieren"),
                                     // xgettext:no-c-format
                                     _("Den aktuellen Eingang auf den Rest zu 100% setzen"), "MnuAdjust",
                                     [this] { AdjustInput(); });
  table.PopupMenu()->addSeparator();
  MnuEdit = table.AddPopupMenuItem(_("Bearbeiten"), editHint, "MnuEdit", [this] { EditInput(); });
  table.PopupMenu()->setDefaultAction(MnuEdit);
  // The entries are enabled just before the menu opens, so they follow the active row and the
  // mixer's state at that moment.
  connect(table.PopupMenu(), &QMenu::aboutToShow, this, &TFormCustomMixer::UpdateMixerMenu);
  // The cast relies on the constructor having given the page a QVBoxLayout. Stretch 1 lets the
  // table take the height the fixed panel leaves.
  static_cast<QVBoxLayout*>(TabSheetDaten->layout())->addWidget(&table, 1);
}

// Percent is also the answer when there is no mixer, so callers get a valid unit in every case.
const TSimpleUnit& TFormCustomMixer::InputUnit() const {
  const TDispatcher* mixer = Mixer();
  if (!mixer || mixer->ProzentBezug()) return UnitPercent();
  return mixer->ErzeugnisEinheit();
}

// Row 1 gives 0, row 3 gives 2, and the heading or no active row gives -1. The upper end is not
// checked here: a row below the last input gives an index that callers must compare with
// AnzahlEingaenge().
int TFormCustomMixer::ActiveInput() const {
  const int row = GetInputTable().ActiveCell().y();
  return row >= 1 ? row - 1 : -1;
}

void TFormCustomMixer::SetSimpleData() {
  TFormProcess::SetSimpleData();
  const TRestoreOnExit updating(FUpdating, true);
  if (const TDispatcher* mixer = Mixer()) (mixer->ProzentBezug() ? rbPercent : rbUnit)->setChecked(true);
  SetInputUnit();
}

void TFormCustomMixer::UpdateDataControls() {
  TFormProcess::UpdateDataControls();
  const TDispatcher* mixer = Mixer();
  // The basis can be switched with no input or one; from two inputs on it is locked.
  rgBase->setEnabled(mixer && mixer->AnzahlEingaenge() < 2);
  GetInputTable().Model().Refresh();
}

void TFormCustomMixer::ShowUnitData() {
  TFormProcess::ShowUnitData();
  // Replaces the initial "kWh" by the name of the unit the output really has.
  if (const TDispatcher* mixer = Mixer()) rbUnit->setText(ToQString(mixer->ErzeugnisEinheit().Name()));
  SetInputUnit();
}

void TFormCustomMixer::rgBaseClick(int index) {
  TDispatcher* mixer = Mixer();
  if (FUpdating || !mixer) return;
  mixer->SetProzentBezug(index == 0);
  SetInputUnit();
}

// Painting is off while the model and the dependent controls are renewed, so the table does not
// show the steps in between. To be used after the inputs or the output changed.
void TFormCustomMixer::RefreshInputs() {
  GetInputTable().setUpdatesEnabled(false);
  GetInputTable().Model().Refresh();
  UpdateDataControls();
  GetInputTable().setUpdatesEnabled(true);
}

void TFormCustomMixer::InsertInput(TProzess& supplier, TProzess* transport) {
  TDispatcher* mixer = Mixer();
  if (!mixer) return;
  const int n = mixer->AnzahlEingaenge();
  const int at = ActiveInput();
  // The new input starts with value 0 at the position of the active row. With 3 inputs and row 2
  // active it is passed position 1; with row 4 active the index 3 names no input, and -1 is passed
  // instead.
  mixer->AddEingang(&supplier, transport, 0, at >= 0 && at < n ? at : -1);
  RefreshInputs();
}

// Does nothing here; the derived windows override it, because each asks for suppliers in its own
// way.
void TFormCustomMixer::EditNew() {}

// The focus decides what is deleted: an input while the table has it, otherwise whatever the
// process editor deletes.
void TFormCustomMixer::EditDelete() {
  if (GetInputTable().hasFocus())
    DeleteInput();
  else
    TFormProcess::EditDelete();
}

void TFormCustomMixer::DeleteInput() {
  TDispatcher* mixer = Mixer();
  const int no = ActiveInput();
  // The last remaining input cannot be deleted; with fewer than two the command does nothing.
  if (!mixer || no < 0 || no >= mixer->AnzahlEingaenge() || mixer->AnzahlEingaenge() < 2) return;
  mixer->DeleteEingang(no);
  RefreshInputs();
}

void TFormCustomMixer::MoveInputUp() {
  TDispatcher* mixer = Mixer();
  const int no = ActiveInput();
  // Input 0 has nothing above it, so moving starts at index 1.
  if (!mixer || no < 1 || no >= mixer->AnzahlEingaenge()) return;
  mixer->MoveUpEingang(no);
  RefreshInputs();
}

void TFormCustomMixer::AdjustInput() {
  TDispatcher* mixer = Mixer();
  const int no = ActiveInput();
  if (!mixer || !mixer->ProzentBezug() || no < 0 || no >= mixer->AnzahlEingaenge()) return;
  const double sum = mixer->Sum();
  if (sum == 1) return;
  // Shares are fractions, with 1 for 100 %. For shares 0.5 and 0.3 the sum is 0.8, and adjusting
  // the second gives 0.3 - 0.8 + 1 = 0.5, which completes the total. With a sum of 1 nothing is
  // stored.
  mixer->SetInputValue(no, mixer->GetInputValue(no) - sum + 1);
  GetInputTable().Model().Refresh();
}

void TFormCustomMixer::EditInput() {
  TDispatcher* mixer = Mixer();
  const int no = ActiveInput();
  if (!mixer || no < 0 || no >= mixer->AnzahlEingaenge()) return;
  mixer->EditEingang(no);
  RefreshInputs();
}

// The conditions match the guards inside the commands and must be changed together with them. With
// 3 inputs, row 1 offers everything but moving up, row 3 also moving up, and row 4 neither moving,
// deleting nor editing. Adjusting is shown only for percentages.
void TFormCustomMixer::UpdateMixerMenu() {
  TDispatcher* mixer = Mixer();
  const int n = mixer ? mixer->AnzahlEingaenge() : 0;
  const int r = GetInputTable().ActiveCell().y();
  const bool onInput = r >= 1 && r <= n;
  MnuUp->setEnabled(r > 1 && r <= n);
  MnuDelete->setEnabled(n > 1 && onInput);
  const bool percent = mixer && mixer->ProzentBezug();
  MnuAdjust->setVisible(percent);
  // percent is true only with a mixer, so testing it first keeps Sum() from being called on a null
  // pointer.
  MnuAdjust->setEnabled(percent && mixer->Sum() != 1 && onInput);
  MnuInsert->setEnabled(mixer != nullptr);
  MnuEdit->setEnabled(onInput);
}

// ---- TFormMixer ----------------------------------------------------------------------------

TFormMixer::TFormMixer(TLirvoRootObject& object, QWidget* parent) : TFormCustomMixer(object, parent) {
  setObjectName(QStringLiteral("FormMixer"));
  auto* panel = static_cast<QHBoxLayout*>(PnlData->layout());
  auto* output = new QVBoxLayout;
  LblOutput = new QLabel(_("Erzeugnis"), PnlData);
  LblOutput->setObjectName(QStringLiteral("LblOutput"));
  cbOutput = new QComboBox(PnlData);
  cbOutput->setObjectName(QStringLiteral("cbOutput"));
  cbOutput->setMinimumContentsLength(30);
  cbOutputSelectable = new QCheckBox(_("Erzeugnis auswählen"), PnlData);
  cbOutputSelectable->setObjectName(QStringLiteral("cbOutputSelectable"));
  auto* row = new QHBoxLayout;
  row->addWidget(cbOutput);
  row->addWidget(cbOutputSelectable);
  output->addWidget(LblOutput);
  output->addLayout(row);
  // Index 1 lies between the basis group and the stretch the base constructor added.
  panel->insertLayout(1, output);
  tblInputs = new TQ6BasicTable(std::make_unique<TMixerInputModel>(object), TabSheetDaten);
  tblInputs->SetHeaderLines(2);  // the distance heading breaks into two lines
  InstallInputTable(*tblInputs, _("Editieren des Mixereingangs"));
  // Both signals come from user actions only, so refilling the combo or setting the check box in
  // code does not start these handlers.
  connect(cbOutput, &QComboBox::activated, this, &TFormMixer::cbOutputChange);
  connect(cbOutputSelectable, &QCheckBox::clicked, this, &TFormMixer::cbOutputSelectableClick);
}

TQ6BasicTable& TFormMixer::GetInputTable() const { return *tblInputs; }

TMixerInputModel& TFormMixer::InputModel() const { return static_cast<TMixerInputModel&>(tblInputs->Model()); }

// Only an energy mixer that is no fuel mixer shows the check box. The fuel mixer must be tested
// first, or one that is also an energy mixer would get it.
void TFormMixer::SetupData() {
  TFormCustomMixer::SetupData();
  const TRestoreOnExit updating(FUpdating, true);
  const TDispatcher* mixer = Mixer();
  const auto* energy = dynamic_cast<const TEDispatcher*>(mixer);
  if (dynamic_cast<const TFuelMixer*>(mixer)) {
    cbOutput->setEnabled(false);
    cbOutputSelectable->hide();
  } else if (energy) {
    cbOutputSelectable->show();
    cbOutputSelectable->setEnabled(energy->CanMixFuel());
    cbOutputSelectable->setChecked(energy->IsOutputSelectable());
  } else {
    cbOutputSelectable->hide();
  }
}

void TFormMixer::FillProductLists() {
  TFormCustomMixer::FillProductLists();
  ShowOutputChoice();
}

// Fills the combo in the order of FOutputs.Products, so that a combo index is also an index into
// that list; cbOutputChange depends on this.
void TFormMixer::ShowOutputChoice() {
  const TRestoreOnExit updating(FUpdating, true);
  const TDispatcher* mixer = Mixer();
  FOutputs = mixer ? mixer->FillOutputList() : TMixerOutputList{};
  cbOutput->clear();
  if (FOutputs.Products.empty()) {
    // Without products to choose from, the single entry is only text. cbOutputChange ignores it,
    // because index 0 is not below the list size 0.
    cbOutput->addItem(ToQString(FOutputs.FixedEntry));
    cbOutput->setCurrentIndex(0);
  } else {
    for (const TLirvoObject* product : FOutputs.Products) cbOutput->addItem(ToQString(product->GetName()));
    const auto chosen = std::find(FOutputs.Products.begin(), FOutputs.Products.end(), FOutputs.Selected);
    // A selected product missing from the list leaves the combo without a selection instead of
    // showing a wrong one.
    cbOutput->setCurrentIndex(chosen == FOutputs.Products.end()
                                  ? -1
                                  : static_cast<int>(chosen - FOutputs.Products.begin()));
  }
  // A fuel mixer's output is never chosen here.
  cbOutput->setEnabled(FOutputs.Enabled && !dynamic_cast<const TFuelMixer*>(mixer));
}

void TFormMixer::UpdateDataControls() {
  TFormCustomMixer::UpdateDataControls();
  ShowOutputChoice();  // a derived output follows the inputs
  const TRestoreOnExit updating(FUpdating, true);
  const auto* energy = dynamic_cast<const TEDispatcher*>(Mixer());
  if (!energy || dynamic_cast<const TFuelMixer*>(energy)) return;
  // The output can follow the inputs only while they are fuels of one kind;
  // a derived output can always be made selectable again.
  cbOutputSelectable->setEnabled(energy->CanMixFuel() || !energy->IsOutputSelectable());
  cbOutputSelectable->setChecked(energy->IsOutputSelectable());
}

void TFormMixer::SetInputUnit() {
  const TDispatcher* mixer = Mixer();
  InputModel().SetEinheitMenge(InputUnit());
  // Percentages are shown plainly, amounts in the output unit in scientific form.
  InputModel().SetScientific(mixer && !mixer->ProzentBezug());
}

void TFormMixer::cbOutputChange(int index) {
  TDispatcher* mixer = Mixer();
  if (FUpdating || !mixer || index < 0 || index >= static_cast<int>(FOutputs.Products.size())) return;
  // The product is read from FOutputs before RefreshInputs, which rebuilds that list by way of
  // UpdateDataControls and ShowOutputChoice.
  mixer->SetErzeugnis(FOutputs.Products[static_cast<std::size_t>(index)]);
  RefreshInputs();
}

void TFormMixer::cbOutputSelectableClick(bool checked) {
  auto* energy = dynamic_cast<TEDispatcher*>(Mixer());
  if (FUpdating || !energy) return;
  energy->SetIsOutputSelectable(energy->CanMixFuel() ? checked : false);
  ShowOutputChoice();
  UpdateDataControls();
}

void TFormMixer::EditNew() {
  TDispatcher* mixer = Mixer();
  if (!mixer) return;
  TProcessChoice choice;
  choice.Kind = NewInputKind(*mixer);
  choice.WithTransport = true;
  // Cancelling leaves the mixer as it was.
  if (Q6().UI().SelectProcess(choice) != TChoiceResult::OK) return;
  TProzess* supplier = AsProzess(choice.Process);
  if (!supplier) return;
  InsertInput(*supplier, AsProzess(choice.Transport));
  ShowOutputChoice();
}

// ---- TFormTSMixer --------------------------------------------------------------------------

TFormTSMixer::TFormTSMixer(TLirvoRootObject& object, QWidget* parent) : TFormCustomMixer(object, parent) {
  setObjectName(QStringLiteral("FormTSMixer"));
  tblInputs = new TQ6OneColTable(std::make_unique<TVehicleMixerInputModel>(object), TabSheetDaten);
  tblInputs->SetHeaderLeft(_("Links"));
  tblInputs->SetScientific(false);
  InstallInputTable(*tblInputs, _("Editieren des Transportmittels"));
}

TQ6BasicTable& TFormTSMixer::GetInputTable() const { return *tblInputs; }

void TFormTSMixer::SetInputUnit() {
  const TDispatcher* mixer = Mixer();
  tblInputs->SetEinheit(InputUnit());
  tblInputs->SetScientific(mixer && !mixer->ProzentBezug());
}

// A vehicle mixer carries either goods or persons. The first input settles which, so the question
// is asked only while there is none; later inputs follow GoodsTransport(). No transport is chosen
// along with the supplier.
void TFormTSMixer::EditNew() {
  auto* mixer = dynamic_cast<TVDispatcher*>(Mixer());
  if (!mixer) return;
  bool goods = true;
  if (mixer->AnzahlEingaenge() > 0) {
    goods = mixer->GoodsTransport();
  } else {
    TDlgAskDispatcher ask(DialogParent());
    if (ask.exec() != QDialog::Accepted) return;
    goods = ask.Choice() != 0;
  }
  TProcessChoice choice;
  choice.Kind = goods ? TSupplierKind::Goods : TSupplierKind::Person;
  if (Q6().UI().SelectProcess(choice) != TChoiceResult::OK) return;
  if (TProzess* supplier = AsProzess(choice.Process)) InsertInput(*supplier, nullptr);
}

// ---- TDlgAskDispatcher ---------------------------------------------------------------------

TDlgAskDispatcher::TDlgAskDispatcher(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgAskDispatcher"));
  setWindowTitle(_("Frage"));
  // These flags give a title bar without a close button. Escape still rejects the dialog, which
  // EditNew treats as cancelling.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* layout = new QVBoxLayout(this);
  rgQuestion = new QGroupBox(_("Welche Art eines Mixer wollen sie erstellen ?"), this);
  rgQuestion->setObjectName(QStringLiteral("rgQuestion"));
  auto* items = new QVBoxLayout(rgQuestion);
  rgQuestionButtons = new QButtonGroup(this);
  const QString texts[] = {_("Personenverkehrsdienstleistungen"), _("Güterverkehrsdienstleistungen")};
  for (int i = 0; i < 2; ++i) {
    auto* item = new QRadioButton(texts[i], rgQuestion);
    item->setObjectName(QStringLiteral("rbQuestion%1").arg(i));
    // The id is the position in the texts: 0 for persons, 1 for goods, as EditNew reads it.
    rgQuestionButtons->addButton(item, i);
    items->addWidget(item);
  }
  layout->addWidget(rgQuestion);
  OKBtn = new QPushButton(_("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  // Stays disabled until an answer is clicked, so an accepted dialog has a choice.
  OKBtn->setEnabled(false);
  OKBtn->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  layout->addLayout(buttons);
  connect(rgQuestionButtons, &QButtonGroup::idClicked, this, [this] { OKBtn->setEnabled(true); });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// Gives -1 while no button is checked, so it is meaningful only after the dialog was accepted.
int TDlgAskDispatcher::Choice() const { return rgQuestionButtons->checkedId(); }

}  // namespace lirvo
