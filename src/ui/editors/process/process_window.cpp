/*
 * Shows a process in an editor window and passes each change on to the setters of the process.
 * TFormProcess handles status, time, NACE and location; TFormRealProcess adds the pages for input
 * and output, auxiliary products, emissions, residues and costs. Constructors build the widgets,
 * and the set-up methods then fill them while FUpdating keeps handlers from writing values back.
 * Handlers fetch the process anew and do nothing once it is gone. The cost table is refreshed
 * lazily: changes of other objects mark it stale, and it is rewritten when its page is in front.
 */
#include "ui/editors/process/process_window.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/links.h"
#include "core/reference_years.h"
#include "core/restore_on_exit.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/extraction.h"
#include "processes/mixer.h"
#include "processes/real_process.h"
#include "processes/vehicle.h"
#include "refdata/location_links.h"
#include "refdata/locations.h"
#include "refdata/nace.h"
#include "refdata/snap.h"
#include "ui/editors/dialogs/process_dialog_table.h"
#include "ui/editors/dialogs/resource_inputs_dialog.h"
#include "ui/editors/models/process_line_models.h"
#include "ui/editors/models/process_output_model.h"
#include "ui/editors/process/arrow.h"
#include "ui/editors/process/new_location_dialog.h"
#include "ui/editors/process/process_output_table.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/glyphs.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/window_browser.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lirvo {
namespace {

constexpr int kInputHintLength = 30;
constexpr double kMaxTransportLength = 40000;  // km: half the way round the earth and back

/// Fills `combo` with the texts of `items`.
void FillCombo(QComboBox& combo, const TComboItems& items) {
  // Clearing first lets the lists be filled again at each set-up; entry i of the combo box then
  // matches items[i], which the Choose methods depend on.
  combo.clear();
  for (const TComboItem& item : items) combo.addItem(ToQString(item.Text));
}

QTextBrowser* NewHtmlView(const char* name, QWidget* parent) {
  auto* view = new QTextBrowser(parent);
  view->setObjectName(QString::fromLatin1(name));
  // The view must not follow links by itself, as it would then replace the generated table with
  // the link's target.
  view->setOpenLinks(false);
  return view;
}

QLabel* NewPicture(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFixedSize(25, 25);
  label->setScaledContents(true);
  return label;
}

TQ6Arrow* NewArrow(const char* name, const QColor& colour, int width, const QString& hint, QWidget* parent) {
  auto* arrow = new TQ6Arrow(parent);
  arrow->setObjectName(QString::fromLatin1(name));
  arrow->SetColour(colour);
  arrow->SetArrowWidth(width);
  arrow->setToolTip(hint);
  return arrow;
}

/// Writes one HTML table through `fill` and shows it in `view`.
template <class TFill>
void ShowHtmlTable(QTextBrowser& view, TFill&& fill) {
  TQ6HtmlMemoryWriter writer;
  {
    // The inner block ends the table's life before the text is read, so that whatever its
    // destructor writes is part of the HTML.
    TQ6HtmlTable table(writer);
    fill(table);
  }
  view.setHtml(QString::fromUtf8(writer.GetText().c_str()));
}

}  // namespace

// ---- TFormProcess ------------------------------------------------------------------------

TFormProcess::TFormProcess(TLirvoRootObject& object, QWidget* parent) : TFormLirvoObjectCat(object, parent) {
  setObjectName(QStringLiteral("FormProcess"));
  // The category box sits in the group the base class built; its parent is taken so that the new
  // fields land in the same group.
  FGroup = cbCategory->parentWidget();
  auto* form = FForm = new QFormLayout;
  cbTecStatus = new QComboBox(FGroup);
  cbTecStatus->setObjectName(QStringLiteral("cbTecStatus"));
  cbTimeRef = new QComboBox(FGroup);
  cbTimeRef->setObjectName(QStringLiteral("cbTimeRef"));
  cbNACE = new QComboBox(FGroup);
  cbNACE->setObjectName(QStringLiteral("cbNACE"));
  cbNACE->setToolTip(_("Auswahl des NACE Codes"));
  cbLocation = new QComboBox(FGroup);
  cbLocation->setObjectName(QStringLiteral("cbLocation"));
  cbLocation->setToolTip(_("Auswahl des Ortsbezugs"));
  btnNewLocation = new QToolButton(FGroup);
  btnNewLocation->setObjectName(QStringLiteral("btnNewLocation"));
  btnNewLocation->setText(QStringLiteral("+"));
  btnNewLocation->setToolTip(_("Neuen Ortsbezug erstellen"));
  auto* location = new QHBoxLayout;
  location->addWidget(cbLocation, 1);
  location->addWidget(btnNewLocation);
  for (QComboBox* combo : {cbTecStatus, cbTimeRef, cbNACE, cbLocation}) combo->setMinimumContentsLength(24);
  form->addRow(_("Tech. Status"), cbTecStatus);
  form->addRow(_("Zeitbezug"), cbTimeRef);
  form->addRow(_("NACE"), cbNACE);
  form->addRow(_("Ortsbezug"), location);
  if (auto* layout = qobject_cast<QBoxLayout*>(FGroup->layout())) layout->addLayout(form);

  // The activated signal comes from the user's choice and not from setCurrentIndex, so filling the
  // lists does not reach these handlers by this way.
  connect(cbTecStatus, &QComboBox::activated, this, &TFormProcess::ChooseTecStatus);
  connect(cbTimeRef, &QComboBox::activated, this, &TFormProcess::ChooseTimeRef);
  connect(cbNACE, &QComboBox::activated, this, &TFormProcess::ChooseNace);
  connect(cbLocation, &QComboBox::activated, this, &TFormProcess::ChooseLocation);
  connect(btnNewLocation, &QToolButton::clicked, this, &TFormProcess::NewLocation);
}

TFormProcess::~TFormProcess() = default;

// Derived anew from the edited object at every call, so callers must expect nullptr and should not
// keep the pointer.
TProzess* TFormProcess::Process() const { return AsProzess(Object()); }

// Fills the two fixed lists even when the process is gone and then selects its values. The
// position in the status list is the enum value, which ChooseTecStatus casts back; a new status
// has to be added in both places.
void TFormProcess::SetupData() {
  TFormLirvoObjectCat::SetupData();
  const TRestoreOnExit updating(FUpdating, true);
  const TProzess* process = Process();
  cbTecStatus->clear();
  for (int i = 0; i < 4; ++i) cbTecStatus->addItem(ToQString(TecStatusToString(static_cast<TTecStatus>(i))));
  cbTimeRef->clear();
  for (const std::string& text : TimeRefItems()) cbTimeRef->addItem(ToQString(text));
  if (!process) return;
  cbTecStatus->setCurrentIndex(static_cast<int>(process->GetTecStatus()));
  cbTimeRef->setCurrentIndex(TimeRefToItemIndex(process->GetTimeRef()));
}

// Fills the lists that come from the reference trees. It refills them completely, as the trees may
// have gained nodes since the last call.
void TFormProcess::SetSimpleData() {
  TFormLirvoObjectCat::SetSimpleData();
  const TRestoreOnExit updating(FUpdating, true);
  const TProzess* process = Process();
  FNaceItems.clear();
  if (HasNaceTree()) NaceTree().FillComboBox(FNaceItems, TFillCombo::fc_Nothing, 0, 10);
  FillCombo(*cbNACE, FNaceItems);
  FillLocations();
  if (!process) return;
  const TNaceCode code = process->GetNaceCode();
  // Entry 0 is shown when the process has no code, an invalid one or one that is not in the list.
  // This concerns the display alone; the code of the process is not changed.
  int entry = 0;
  if (NaceCodeToInt(code) != 0 && code.IsValid()) {
    for (std::size_t i = 0; i < FNaceItems.size(); ++i) {
      const auto* node = dynamic_cast<const TQ6Nace*>(FNaceItems[i].Object);
      if (node && node->Code() == code) entry = static_cast<int>(i);
    }
  }
  cbNACE->setCurrentIndex(FNaceItems.empty() ? -1 : entry);
}

// Separate from SetSimpleData because NewLocation needs the list again after the tree has grown.
// It sets FUpdating itself, so it can be called alone or from within another update.
void TFormProcess::FillLocations() {
  const TRestoreOnExit updating(FUpdating, true);
  FLocationItems.clear();
  if (HasLocationTree()) LocationTree().FillComboBox(FLocationItems, TFillCombo::fc_None, 0, 100);
  // Even without a location tree the list gets the "none" entry, so that index 0 exists for the
  // selection below.
  if (FLocationItems.empty()) FLocationItems.push_back({FillComboText(TFillCombo::fc_None), nullptr});
  FillCombo(*cbLocation, FLocationItems);
  const TProzess* process = Process();
  // The link may be absent, or may not find its location; both cases end at entry 0.
  const TQ6Location* own = process && process->LocationLink() ? process->LocationLink()->Find() : nullptr;
  int entry = 0;
  for (std::size_t i = 0; own && i < FLocationItems.size(); ++i)
    if (FLocationItems[i].Object == own) entry = static_cast<int>(i);
  cbLocation->setCurrentIndex(entry);
}

void TFormProcess::ChooseTecStatus(int index) {
  TProzess* process = Process();
  // FUpdating blocks writes while the window fills itself, and the bounds match the four entries
  // SetupData adds.
  if (FUpdating || !process || index < 0 || index > 3) return;
  process->SetTecStatus(static_cast<TTecStatus>(index));
}

void TFormProcess::ChooseTimeRef(int index) {
  TProzess* process = Process();
  if (FUpdating || !process || index < 0) return;
  // The entry is converted back by the counterpart of TimeRefToItemIndex in SetupData; the two
  // must keep to the order of TimeRefItems.
  process->SetTimeRef(TimeRefFromItemIndex(index));
}

void TFormProcess::ChooseNace(int index) {
  TProzess* process = Process();
  if (FUpdating || !process || index < 0 || index >= static_cast<int>(FNaceItems.size())) return;
  const auto* node = dynamic_cast<const TQ6Nace*>(FNaceItems[static_cast<std::size_t>(index)].Object);
  // An entry without a NACE node changes nothing, so unlike the location the code cannot be
  // cleared here.
  if (!node) return;
  process->SetNaceCode(node->Code());
}

void TFormProcess::ChooseLocation(int index) {
  TProzess* process = Process();
  if (FUpdating || !process || index < 0 || index >= static_cast<int>(FLocationItems.size())) return;
  const auto* node = dynamic_cast<const TQ6Location*>(FLocationItems[static_cast<std::size_t>(index)].Object);
  // An entry without a location object is the "none" entry and removes the location from the
  // process.
  if (node)
    process->SetLocation(*node);
  else
    process->ClearLocation();
}

// The current location is the preselected parent in the dialog. A cancelled dialog leaves process
// and list untouched.
void TFormProcess::NewLocation() {
  TProzess* process = Process();
  if (!process) return;
  const TQ6Location* current = process->LocationLink() ? process->LocationLink()->Find() : nullptr;
  TQ6Location* made = ExecuteNewLocationDialog(current);
  if (!made) return;
  process->SetLocation(*made);
  // The list was filled before the new node existed; without filling it again the combo box could
  // not show the location just set.
  FillLocations();
}

// ---- TFormRealProcess --------------------------------------------------------------------

TFormRealProcess::TFormRealProcess(TLirvoRootObject& object, QWidget* parent) : TFormProcess(object, parent) {
  setObjectName(QStringLiteral("FormRealProcess"));
  // The title keeps a "%s" as the place for the object's name.
  setWindowTitle(_("Prozess '%s'"));
  // The category of a real process is its technology.
  if (auto* label = GroupBox()->findChild<QLabel*>()) label->setText(_("Technologie"));
  lblSNAP = new QLabel(_("SNAP"), GroupBox());
  cbSNAP = new QComboBox(GroupBox());
  cbSNAP->setObjectName(QStringLiteral("cbSNAP"));
  cbSNAP->setToolTip(_("Auswahl des SNAP Codes"));
  cbSNAP->setMinimumContentsLength(24);
  // GroupForm is the form the base constructor laid out, so SNAP becomes another row below the
  // location.
  GroupForm()->addRow(lblSNAP, cbSNAP);
  connect(cbSNAP, &QComboBox::activated, this, &TFormRealProcess::ChooseSnap);

  BuildDataPage();
  const int data = PageControl->indexOf(TabSheetDaten);
  PageControl->setTabText(data, _("Kenndaten"));
  PageControl->setTabToolTip(data, _("Kenndaten für Objekt"));
  TabSheetAux = BuildAuxPage();
  PageControl->addTab(TabSheetAux, _("Hilfsprodukte"));
  TabSheetEmission = new QWidget(PageControl);
  TabSheetEmission->setObjectName(QStringLiteral("TabSheetEmission"));
  auto* emissions = new QVBoxLayout(TabSheetEmission);
  hvEmissions = NewHtmlView("hvEmissions", TabSheetEmission);
  emissions->addWidget(hvEmissions);
  PageControl->addTab(TabSheetEmission, _("Emissionen"));
  PageControl->setTabToolTip(PageControl->indexOf(TabSheetEmission), _("Emissionsdaten für Objekt"));
  TabSheetResidual = BuildResiduePage();
  PageControl->addTab(TabSheetResidual, _("Reststoffe"));
  PageControl->setTabToolTip(PageControl->indexOf(TabSheetResidual), _("Reststoffe für Objekt"));
  TabSheetCost = BuildCostPage();
  PageControl->addTab(TabSheetCost, _("Kosten"));
  PageControl->setTabToolTip(PageControl->indexOf(TabSheetCost), _("Kostendaten für Objekt"));
  // The data page is brought to the front before the signal is connected, so building the pages
  // does not trigger the cost refresh.
  PageControl->setCurrentWidget(TabSheetDaten);
  connect(PageControl, &QTabWidget::currentChanged, this, [this] {
    // Catches up on changes that arrived while another page was in front; CostsMayHaveChanged only
    // marks them in that case.
    if (FCostsStale && PageControl->currentWidget() == TabSheetCost) ShowCosts();
  });
  resize(980, 640);
}

TFormRealProcess::~TFormRealProcess() = default;

// Fills the sheet the base class already has, while the other Build methods create their own page.
QWidget* TFormRealProcess::BuildDataPage() {
  QWidget* page = TabSheetDaten;
  auto* layout = new QVBoxLayout(page);

  InputFrame = new QFrame(page);
  InputFrame->setObjectName(QStringLiteral("InputFrame"));
  InputFrame->setFrameShape(QFrame::StyledPanel);
  auto* input = new QGridLayout(InputFrame);
  ImageIn = NewPicture("ImageIn", InputFrame);
  ImagePred = NewPicture("ImagePred", InputFrame);
  LblIn = new QLabel(_("Eingangsprodukt"), InputFrame);
  LblIn->setObjectName(QStringLiteral("LblIn"));
  LblIn->setStyleSheet(QStringLiteral("font-weight: bold"));
  BtnInput = new QPushButton(_("Wahl"), InputFrame);
  BtnInput->setObjectName(QStringLiteral("BtnInput"));
  BtnInput->setToolTip(_("Drücke hier, um den Link zum vorgelagerten Prozeß zu ändern"));
  // The general hint is saved because ShowInput replaces it by the name of a long supplier and has
  // to bring it back later.
  FSaveHintBtnInput = BtnInput->toolTip();
  BtnTransport = new QPushButton(_("Transport"), InputFrame);
  BtnTransport->setObjectName(QStringLiteral("BtnTransport"));
  LblLength = new QLabel(_("Transportentfernung"), InputFrame);
  LblLength->setObjectName(QStringLiteral("LblLength"));
  efTransportLength = new TQ6CustomEntryField(InputFrame);
  efTransportLength->setObjectName(QStringLiteral("efTransportLength"));
  efTransportLength->SetScientific(true);
  BtnPower = new QPushButton(_("Auslegung"), InputFrame);
  BtnPower->setObjectName(QStringLiteral("BtnPower"));
  input->addWidget(ImageIn, 0, 0);
  input->addWidget(LblIn, 0, 1, 1, 3);
  input->addWidget(BtnPower, 0, 5, Qt::AlignRight);
  input->addWidget(ImagePred, 1, 0);
  input->addWidget(BtnInput, 1, 1);
  input->addWidget(BtnTransport, 1, 2);
  input->addWidget(LblLength, 1, 3, Qt::AlignRight);
  input->addWidget(efTransportLength, 1, 4);
  input->setColumnStretch(1, 1);
  input->setColumnStretch(2, 1);
  // The unit label of the distance sits beside its field.
  efTransportLength->SetHasLabel(true);
  layout->addWidget(InputFrame);

  auto* middle = new QHBoxLayout;
  ArrowIn = NewArrow("ArrowIn", Qt::red, 10, _("Inputprodukt"), page);
  ArrowIn->setFixedSize(40, 80);
  middle->addWidget(ArrowIn, 0, Qt::AlignTop);
  hvCapacity = NewHtmlView("hvCapacity", page);
  middle->addWidget(hvCapacity, 1);
  layout->addLayout(middle, 1);

  auto* arrows = new QHBoxLayout;
  ArrowOut = NewArrow("ArrowOut", QColor(0x00, 0x80, 0x00), 10, _("Outputprodukt"), page);
  ArrowOut->setFixedSize(40, 56);
  ArrowWaste = NewArrow("ArrowWaste", QColor(0x80, 0x00, 0x00), 3, _("Verluste"), page);
  ArrowWaste->setFixedSize(40, 36);
  ImageOut = NewPicture("ImageOut", page);
  arrows->addWidget(ArrowOut, 0, Qt::AlignTop);
  arrows->addWidget(ImageOut, 0, Qt::AlignVCenter);
  arrows->addWidget(ArrowWaste, 0, Qt::AlignTop);
  arrows->addStretch(1);
  layout->addLayout(arrows);

  ProcessOutputTable = new TQ6ProcessOutputTable(*Object(), page);
  ProcessOutputTable->setMinimumHeight(111);
  // The table offers the command but leaves its execution to the window, which can show the new
  // output picture right after the choice.
  ProcessOutputTable->OnEditOutput = [this] {
    if (TRealProzess* process = RealProcess()) {
      process->SelectOutput();
      ShowPictures();
    }
  };
  // Co-products take the room a long capacity summary leaves.
  layout->addWidget(ProcessOutputTable, 1);

  connect(BtnInput, &QPushButton::clicked, this, &TFormRealProcess::BtnInputClick);
  connect(BtnTransport, &QPushButton::clicked, this, &TFormRealProcess::BtnTransportClick);
  connect(BtnPower, &QPushButton::clicked, this, &TFormRealProcess::BtnPowerClick);
  // The distance is taken over when the field is left, not at each key, so that half-typed numbers
  // do not reach the process.
  connect(efTransportLength, &TQ6NumberEdit::OnExit, this, &TFormRealProcess::TransportLengthEntered);
  return page;
}

// Shared by the tables of auxiliary products and building materials. The handlers keep a reference
// to the table and ask for the active line at the click, so they act on the row that is active
// then.
void TFormRealProcess::AddAuxMenu(TQ6BasicTable& table) {
  table.AddPopupMenuItem(_("Editieren"), QString(), "MnuEdit",
                         [this, &table] { EditAuxSource(table, ActiveLine(table)); });
  table.AddPopupMenuItem(_("Transportmittel editieren"), QString(), "MnuEditTransport",
                         [this, &table] { EditAuxTransport(table, ActiveLine(table)); });
  table.AddPopupMenuItem(_("Einfügen"), _("Neues Element in Tabelle einfügen"), "MnuNew",
                         [this, &table] { InsertAuxLine(table, ActiveLine(table)); });
  table.AddPopupMenuItem(_("Löschen"), _("Aktuelles Element aus Tabelle löschen"), "MnuDelete",
                         [this, &table] { DeleteAuxLine(table, ActiveLine(table)); });
  table.AddPopupMenuItem(_("Nach oben"), _("Ausgewähltes Element nach oben schieben"), "MnuUp",
                         [this, &table] { MoveAuxLineUp(table, ActiveLine(table)); });
  connect(table.PopupMenu(), &QMenu::aboutToShow, this, [this, &table] { UpdateAuxMenu(table); });
  // A double click on a name edits the line's supplier.
  connect(&table, &QAbstractItemView::doubleClicked, this, [this, &table](const QModelIndex& index) {
    if (index.column() != 2 && index.column() != 4) EditAuxSource(table, index.row() + 1);
  });
}

// Runs each time the popup opens, so the items follow the current number of lines. Moving up needs
// at least two lines; inserting stays as it is, since it also works on an empty table.
void TFormRealProcess::UpdateAuxMenu(TQ6BasicTable& table) {
  const TProcessLinesModel* model = LinesModel(table);
  const int lines = model ? model->Lines() : 0;
  // These are the object names given in AddAuxMenu; a name that is not found is passed over
  // silently, so renaming an item there must be repeated here.
  for (const char* name : {"MnuEdit", "MnuEditTransport", "MnuDelete"})
    if (QAction* action = table.FindMenuAction(QString::fromLatin1(name))) action->setEnabled(lines >= 1);
  if (QAction* up = table.FindMenuAction(QStringLiteral("MnuUp"))) up->setEnabled(lines > 1);
}

QWidget* TFormRealProcess::BuildAuxPage() {
  auto* page = new QWidget(PageControl);
  page->setObjectName(QStringLiteral("tsAux"));
  auto* layout = new QVBoxLayout(page);
  PanelAuxEnergy = new QWidget(page);
  PanelAuxEnergy->setObjectName(QStringLiteral("PanelAuxEnergy"));
  // A layout built with a widget as its parent installs itself there, so no pointer has to be
  // kept.
  new QVBoxLayout(PanelAuxEnergy);
  PanelAuxEnergy->layout()->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PanelAuxEnergy, 1);
  atAuxProduct1 = new TQ6BasicTable(std::make_unique<TAuxProductModel>(*Object()), page);
  atAuxProduct1->setObjectName(QStringLiteral("atAuxProduct1"));
  atBuilding1 = new TQ6BasicTable(std::make_unique<TBuildingMaterialModel>(*Object()), page);
  atBuilding1->setObjectName(QStringLiteral("atBuilding1"));
  for (TQ6BasicTable* table : {atAuxProduct1, atBuilding1}) {
    table->SetHeaderLines(2);
    table->verticalHeader()->hide();
    // Both tables get the same commands; the handlers tell them apart by comparing the address of
    // the table.
    AddAuxMenu(*table);
    layout->addWidget(table, 1);
  }
  return page;
}

// The residue and sewage tables both start with built-in rows that cannot be deleted, followed by
// the rows the user added. Their delete items are therefore set anew whenever the popup opens.
QWidget* TFormRealProcess::BuildResiduePage() {
  auto* page = new QWidget(PageControl);
  page->setObjectName(QStringLiteral("TabSheetResidual"));
  auto* layout = new QVBoxLayout(page);
  atResiduals1 = new TQ6BasicTable(std::make_unique<TResidueModel>(*Object()), page);
  atResiduals1->setObjectName(QStringLiteral("atResiduals1"));
  atResiduals1->SetCanInsert(false);
  atResiduals1->SetHeaderLines(2);
  atResiduals1->verticalHeader()->hide();
  atResiduals1->AddPopupMenuItem(_("Editiere Zeile"), QString(), "MnuEditResLine",
                                 [this] { EditResidueLine(atResiduals1->ActiveCell().y()); });
  atResiduals1->AddPopupMenuItem(_("Zeile einfügen"),
                                 _("Füge eine neue Zeile mit nutzerdefinierten Reststoffen ein"), "MnuResNew",
                                 [this] { NewResidue(); });
  MnuResDelete = atResiduals1->AddPopupMenuItem(
      _("Zeile löschen"), _("Lösche die aktuelle Zeile mit nutzerdefiniertem Reststoff"), "MnuResDelete",
      [this] { DeleteResidue(atResiduals1->ActiveCell().y()); });
  // Tested when the menu opens, because the active row changes without telling the menu. The
  // delete handler repeats the check.
  connect(atResiduals1->PopupMenu(), &QMenu::aboutToShow, this,
          [this] { MnuResDelete->setEnabled(atResiduals1->ActiveCell().y() > TResidueModel::kBuiltInRows); });
  connect(atResiduals1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.column() != 2 && index.column() != 4) EditResidueLine(index.row() + 1);
  });
  layout->addWidget(atResiduals1, 1);

  tblSewage1 = new TQ6OneColTable(std::make_unique<TSewageModel>(*Object()), page);
  tblSewage1->setObjectName(QStringLiteral("tblSewage1"));
  tblSewage1->SetCanInsert(false);
  tblSewage1->AddPopupMenuItem(_("Zeile einfügen"),
                               _("Füge eine neue Zeile mit nutzerdefinierten Abwasseremissionen ein"), "MnuSewNew",
                               [this] { NewSewage(); });
  MnuSewDelete = tblSewage1->AddPopupMenuItem(
      _("Zeile löschen"), _("Lösche die aktuelle Zeile mit nutzerdefinierter Abwasseremission"), "MnuSewDelete",
      [this] { DeleteSewage(tblSewage1->ActiveCell().y()); });
  connect(tblSewage1->PopupMenu(), &QMenu::aboutToShow, this,
          [this] { MnuSewDelete->setEnabled(tblSewage1->ActiveCell().y() > TSewageModel::kBuiltInRows); });
  layout->addWidget(tblSewage1, 1);
  return page;
}

QWidget* TFormRealProcess::BuildCostPage() {
  auto* page = new QWidget(PageControl);
  page->setObjectName(QStringLiteral("TabSheetCost"));
  auto* layout = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  btnEditCost = new QPushButton(_("Kosten editieren"), page);
  btnEditCost->setObjectName(QStringLiteral("btnEditCost"));
  top->addWidget(btnEditCost);
  top->addStretch(1);
  layout->addLayout(top);
  hvCosts = NewHtmlView("hvCosts", page);
  layout->addWidget(hvCosts, 1);
  connect(btnEditCost, &QPushButton::clicked, this, &TFormRealProcess::BtnEditCostClick);
  return page;
}

TRealProzess* TFormRealProcess::RealProcess() const { return AsRealProzess(Object()); }

// The casts here and in the next accessors rely on the models the Build methods install; a table
// that gets another model type needs its accessor changed too.
TAuxProductModel& TFormRealProcess::AuxModel() const { return static_cast<TAuxProductModel&>(atAuxProduct1->Model()); }
TBuildingMaterialModel& TFormRealProcess::MaterialModel() const {
  return static_cast<TBuildingMaterialModel&>(atBuilding1->Model());
}
TResidueModel& TFormRealProcess::ResidueModel() const { return static_cast<TResidueModel&>(atResiduals1->Model()); }
TSewageModel& TFormRealProcess::SewageModel() const { return static_cast<TSewageModel&>(tblSewage1->Model()); }

// The sewage table is not among the three, since its model is not a TProcessLinesModel; for it and
// for unknown tables the answer is nullptr, which callers must test.
TProcessLinesModel* TFormRealProcess::LinesModel(TQ6BasicTable& table) const {
  if (&table != atAuxProduct1 && &table != atBuilding1 && &table != atResiduals1) return nullptr;
  return static_cast<TProcessLinesModel*>(&table.Model());
}

// ---- Set-up ------------------------------------------------------------------------------

void TFormRealProcess::BuildUnits() {
  // The units are composed from the output and scaling unit of the process, so without a process
  // none are set and later lookups have to expect nullptr.
  TRealProzess* process = RealProcess();
  if (!process) return;
  const TPhysEinheit& output = process->ErzeugnisEinheit();
  const TEinheit& scaling = process->ScalingUnit();
  // An output measured in the standard energy unit gets the energy unit meant for costs. The test
  // compares addresses, so an equal unit in another object does not count. The cast gives both
  // branches a common type.
  const TSimpleUnit& outputForCosts =
      &output == &UnitEnergy() ? static_cast<const TSimpleUnit&>(UnitEnergyForCosts()) : output;
  // Unit numbers of the window start at 1 and slots at 0, hence the shift: slot 0 becomes unit 1.
  // SetUnitData and ShowUnitData look units up with the same shift. The window takes over
  // ownership.
  const auto slot = [this](TProcessUnitSlot s, std::unique_ptr<TEinheit> unit) {
    SetUnit(static_cast<int>(s) + 1, std::move(unit));
  };
  slot(TProcessUnitSlot::MassPerOutput, std::make_unique<TEinheit>(UnitMass(), &output));
  slot(TProcessUnitSlot::CurrencyPerScaling, std::make_unique<TEinheit>(UnitCurrency(), &scaling));
  // Two units follow the currency here, so the value is per scaling unit and per year.
  slot(TProcessUnitSlot::CurrencyPerScalingYear, std::make_unique<TEinheit>(UnitCurrency(), &scaling, &UnitYear()));
  slot(TProcessUnitSlot::CurrencyPerOutput, std::make_unique<TEinheit>(UnitCurrency(), &outputForCosts));
  slot(TProcessUnitSlot::CurrencyPerYear, std::make_unique<TEinheit>(UnitCurrency(), &UnitYear()));
  slot(TProcessUnitSlot::EnergyPerOutput, std::make_unique<TEinheit>(UnitEnergy(), &output));
  slot(TProcessUnitSlot::MassPerScaling, std::make_unique<TEinheit>(UnitMass(), &scaling));
}

// The units are built before anything is displayed, and the distance field gets its unit and range
// before a value is shown in it.
void TFormRealProcess::SetupData() {
  TFormProcess::SetupData();
  BuildUnits();
  efTransportLength->SetEinheit(&UnitLength());
  efTransportLength->SetLowRange(0);
  efTransportLength->SetHighRange(kMaxTransportLength);
  ShowPictures();
  ShowTransport();
  ShowHtmlViews();
}

void TFormRealProcess::SetSimpleData() {
  TFormProcess::SetSimpleData();
  const TRestoreOnExit updating(FUpdating, true);
  FSnapItems.clear();
  if (HasSnapTree()) SnapTree().FillComboBox(FSnapItems, TFillCombo::fc_None, 0, 10);
  // As with the locations, a "none" entry is guaranteed, so entry 0 is valid even without a SNAP
  // tree.
  if (FSnapItems.empty()) FSnapItems.push_back({FillComboText(TFillCombo::fc_None), nullptr});
  FillCombo(*cbSNAP, FSnapItems);
  const QFont font = HtmlViewFont();
  for (QTextBrowser* view : {hvCapacity, hvCosts, hvEmissions}) view->document()->setDefaultFont(font);
  const TRealProzess* process = RealProcess();
  if (!process) return;
  int entry = 0;
  // The code -1 means that no SNAP code is set; ChooseSnap writes the same value for the "none"
  // entry.
  if (const std::int32_t code = process->GetSnapCode(); code != -1) {
    const TQ6Snap* own = process->GetSnap();
    // The search starts behind the "none" entry. A code whose node cannot be found leaves entry 0
    // selected.
    for (std::size_t i = 1; i < FSnapItems.size(); ++i)
      if (FSnapItems[i].Object == own) entry = static_cast<int>(i);
  }
  cbSNAP->setCurrentIndex(entry);
  ShowInput();
  ShowArrows();
}

// Hands the mass unit to the residue and sewage models, which both show masses per output. The
// tables of auxiliary products and materials get their units in ShowUnitData.
void TFormRealProcess::SetUnitData() {
  TFormProcess::SetUnitData();
  const TRestoreOnExit updating(FUpdating, true);
  if (TEinheit* mass = Unit(static_cast<int>(TProcessUnitSlot::MassPerOutput) + 1)) {
    ResidueModel().SetEinheitMenge(*mass);
    SewageModel().SetEinheit(*mass);
  }
  const TRealProzess* process = RealProcess();
  // Written without regard to the focus, unlike in ShowUnitData; FUpdating keeps
  // TransportLengthEntered from taking it for an entry by the user.
  efTransportLength->SetUValue(process ? process->GetInputTransportLength() : 0);
}

void TFormRealProcess::UpdateDataControls() {
  TFormProcess::UpdateDataControls();
  ShowInput();
  ShowTransport();
  ShowArrows();
  ArrangeAuxTables();
}

// Redraws what depends on units: first the HTML views, then the tables, whose models get their
// units before they are refreshed.
void TFormRealProcess::ShowUnitData() {
  TFormProcess::ShowUnitData();
  ShowHtmlViews();
  // Auxiliary products are measured per output, building materials per scaling unit, hence the two
  // different slots.
  if (TEinheit* mass = Unit(static_cast<int>(TProcessUnitSlot::MassPerOutput) + 1)) AuxModel().SetEinheitMenge(*mass);
  if (TEinheit* material = Unit(static_cast<int>(TProcessUnitSlot::MassPerScaling) + 1))
    MaterialModel().SetEinheitMenge(*material);
  for (TQ6BasicTable* table : {static_cast<TQ6BasicTable*>(ProcessOutputTable), atAuxProduct1, atBuilding1,
                               atResiduals1, static_cast<TQ6BasicTable*>(tblSewage1)})
    table->Model().Refresh();
  const TRealProzess* process = RealProcess();
  // While the user is typing in the field it is left alone, as a refresh from elsewhere would
  // overwrite the entry.
  if (process && !efTransportLength->hasFocus()) efTransportLength->SetUValue(process->GetInputTransportLength());
}

// The panel gets no child widgets in BuildAuxPage, so it stays hidden unless something else is put
// into it. Its layout does not count, being no widget.
void TFormRealProcess::ArrangeAuxTables() {
  PanelAuxEnergy->setVisible(!PanelAuxEnergy->findChildren<QWidget*>().isEmpty());
}

void TFormRealProcess::RedrawTables() {}

// ---- Display -----------------------------------------------------------------------------

void TFormRealProcess::ShowInput() {
  const TRealProzess* process = RealProcess();
  if (!process) return;
  const QString name = ToQString(process->InputProcessName());
  // Without a supplier or product the controls fall back to their general captions from
  // BuildDataPage.
  BtnInput->setText(name.isEmpty() ? _("Wahl") : name);
  // A name of more than 30 characters may be cut off on the button, so the hint shows it in full:
  // 31 characters give the name, 30 still the saved hint.
  BtnInput->setToolTip(name.size() > kInputHintLength ? name : FSaveHintBtnInput);
  const QString product = ToQString(process->InputProductName());
  LblIn->setText(product.isEmpty() ? _("Eingangsprodukt") : product);
}

// Decides between three states: an extraction hides all transport controls, a process without
// transport shows the button alone, and one with transport also shows the distance.
void TFormRealProcess::ShowTransport() {
  const TRealProzess* process = RealProcess();
  if (!process) return;
  if (dynamic_cast<const TGewinnung*>(process)) {
    // An extraction takes its input from the deposit: nothing is hauled.
    BtnTransport->hide();
    LblLength->hide();
    efTransportLength->hide();
    return;
  }
  BtnTransport->show();
  const TProzess* transport = process->GetInputTransportSystem();
  LblLength->setVisible(transport != nullptr);
  efTransportLength->setVisible(transport != nullptr);
  if (transport) {
    const auto* goods = dynamic_cast<const TGueterVerkehr*>(transport);
    // A goods transport that counts both ways is labelled with the distance between the places,
    // any other transport with the length of the trip.
    LblLength->setText(goods && goods->IsDoubleWay() ? _("Transportentfernung") : _("Transportlänge"));
    // The placeholder is replaced after translation, so a translated text has to keep its "%s".
    BtnTransport->setText(_("Transport mit '%s'").replace(QLatin1String("%s"), ToQString(transport->GetName())));
  } else {
    BtnTransport->setText(_("kein Transport"));
  }
  // The hint repeats the caption, so a long transport name remains readable on a narrow button.
  BtnTransport->setToolTip(BtnTransport->text());
}

// Turns the efficiency into arrow widths on a scale of ten: 0.87 gives 8.7, rounded to 9, for the
// output and 1.3, rounded to 1, for the losses. Both are rounded separately, so their sum need not
// be exactly 10.
std::pair<int, int> TFormRealProcess::ArrowWidths(double eta) {
  // An infinite or undefined efficiency cannot be rounded to a whole number; both arrows then get
  // width 0.
  if (!std::isfinite(eta)) return {0, 0};
  return {static_cast<int>(std::lrint(eta * 10)), static_cast<int>(std::lrint((1 - eta) * 10))};
}

void TFormRealProcess::ShowArrows() {
  TRealProzess* process = RealProcess();
  if (!process) return;
  const auto [output, losses] = ArrowWidths(process->GetNetEta());
  ArrowOut->SetArrowWidth(output);
  ArrowWaste->SetArrowWidth(losses);
}

// Rewrites all three HTML views from the process. The costs go through ShowCosts, so that this
// refresh also clears the stale mark.
void TFormRealProcess::ShowHtmlViews() {
  TRealProzess* process = RealProcess();
  if (!process) return;
  ShowHtmlTable(*hvCapacity, [process](TQ6HtmlTable& table) { process->EnumCapacity(table); });
  ShowCosts();
  ShowHtmlTable(*hvEmissions, [process](TQ6HtmlTable& table) { process->EnumDirectEmissions(table); });
}

void TFormRealProcess::ShowCosts() {
  TRealProzess* process = RealProcess();
  if (!process) return;
  // Held while the process computes its costs: a change reported meanwhile would otherwise mark
  // the table stale again and queue another run.
  const TRestoreOnExit writing(FWritingCosts, true);
  ShowHtmlTable(*hvCosts, [process](TQ6HtmlTable& table) { process->EnumCostDetails(table); });
  // Cleared after the writing, so the mark disappears only once the view shows the new table.
  FCostsStale = false;
}

// Collects notifications into one refresh. With the cost page in front, ten changes in a row queue
// a single timer, which runs when control returns to the event loop. With another page in front
// only the mark is set, and the page-change handler of the constructor does the rest.
void TFormRealProcess::CostsMayHaveChanged() {
  if (FWritingCosts) return;
  FCostsStale = true;
  if (FCostsQueued || PageControl->currentWidget() != TabSheetCost) return;
  FCostsQueued = true;
  // Passing the window as context makes Qt drop the call if the window is destroyed first.
  QTimer::singleShot(0, this, [this] {
    FCostsQueued = false;
    // Tested again because ShowCosts may have run, or the user may have changed the page, since
    // the timer was queued.
    if (FCostsStale && PageControl->currentWidget() == TabSheetCost) ShowCosts();
  });
}

void TFormRealProcess::ShowPictures() {
  const TRealProzess* process = RealProcess();
  if (!process) return;
  const auto show = [process](QLabel& label, TBitmapSource source) {
    // A picture stays until the process has another one to show.
    if (const TBitmap* bitmap = process->GetBitmap(source)) label.setPixmap(QPixmap::fromImage(ImageOf(*bitmap)));
  };
  show(*ImageIn, TBitmapSource::bmp_Input);
  show(*ImagePred, TBitmapSource::bmp_InputLink);
  show(*ImageOut, TBitmapSource::bmp_Output);
}

// A change of the edited process itself may bring other pictures. A change of any other object may
// alter the costs, for instance through a supplier, and therefore takes the collected refresh.
void TFormRealProcess::UpdateObj(const TLirvoRootObject& object) {
  TFormProcess::UpdateObj(object);
  if (&object == Object())
    ShowPictures();
  else
    CostsMayHaveChanged();
}

// ---- Data page commands ------------------------------------------------------------------

void TFormRealProcess::BtnInputClick() {
  TRealProzess* process = RealProcess();
  if (!process) return;
  SelectProcessInput(*process);
  InputChanged();
}

// Brings everything on the data page that depends on the supplier up to date. The transport comes
// first, as it decides whether the distance field is visible at all.
void TFormRealProcess::InputChanged() {
  const TRealProzess* process = RealProcess();
  if (!process) return;
  ShowTransport();
  ShowInput();
  ShowPictures();
  efTransportLength->SetUValue(process->GetInputTransportLength());
}

void TFormRealProcess::BtnTransportClick() {
  TRealProzess* process = RealProcess();
  // ShowTransport hides the button for an extraction; the check repeats this rule for calls that
  // do not come from the button.
  if (!process || dynamic_cast<TGewinnung*>(process)) return;
  process->SelectInputTransport();
  ShowTransport();
}

void TFormRealProcess::TransportLengthEntered() {
  TRealProzess* process = RealProcess();
  // The distance belongs to the input link, so without a link there is nothing to store it in.
  if (FUpdating || !process || !process->InputLink()) return;
  const double km = efTransportLength->UValue();
  // Leaving the field without a change must not count as an edit, so the setter is called for a
  // different value only.
  if (km == process->GetInputTransportLength()) return;
  process->SetInputTransportLength(km);
}

void TFormRealProcess::BtnPowerClick() {
  TRealProzess* process = RealProcess();
  if (!process) return;
  // The capacity dialog can change efficiency, costs and emissions, which is why the arrows,
  // tables and HTML views are all renewed after it.
  EditProcessCapacity(*process);
  ShowArrows();
  RedrawTables();
  ShowHtmlViews();
}

void TFormRealProcess::BtnEditCostClick() {
  TRealProzess* process = RealProcess();
  if (!process) return;
  EditProcessCost(*process);
  // Renews all views rather than the cost table alone, and so clears a pending stale mark as well.
  ShowHtmlViews();
}

void TFormRealProcess::ChooseSnap(int index) {
  TRealProzess* process = RealProcess();
  if (FUpdating || !process || index < 0 || index >= static_cast<int>(FSnapItems.size())) return;
  const auto* node = dynamic_cast<const TQ6Snap*>(FSnapItems[static_cast<std::size_t>(index)].Object);
  // An entry without a node stands for "none" and is stored as -1, the value SetSimpleData reads
  // as no code.
  process->SetSnapCode(node ? node->FullId() : -1);
}

// ---- Auxiliary tables --------------------------------------------------------------------

int TFormRealProcess::ActiveLine(const TQ6BasicTable& table) {
  const int row = table.ActiveCell().y();
  if (row < 1 || table.IsSumRow(row)) return table.ActiveLines() + 1;
  return row;
}

void TFormRealProcess::DeleteAuxLine(TQ6BasicTable& table, int n) {
  TRealProzess* process = RealProcess();
  if (!process || n < 1) return;
  if (&table == atAuxProduct1) {
    if (n > process->GetMaxHP()) return;
    process->DeleteAP(n);
  } else if (&table == atBuilding1) {
    if (n > process->CountMaterial()) return;
    process->DeleteMaterial(n - 1);
  } else {
    return;
  }
}

// Reads supplier and transport, lets the user change both in one dialog and writes them back
// together. After a cancel no setter is called.
void TFormRealProcess::EditAuxSource(TQ6BasicTable& table, int n) {
  TRealProzess* process = RealProcess();
  if (!process || n < 1) return;
  const bool aux = &table == atAuxProduct1;
  if (!aux && &table != atBuilding1) return;
  // The upper bound also catches the line after the last, which ActiveLine gives for the sum row.
  if (n > (aux ? process->GetMaxHP() : process->CountMaterial())) return;
  TProzess* source = aux ? process->GetAPSource(n) : process->GetBMSource(n - 1);
  TProzess* transport = aux ? process->GetAPTransportSystem(n) : process->GetBMTransportSystem(n - 1);
  if (!AskAuxSupplier(TSupplierKind::Material, source, transport)) return;
  if (aux) {
    process->SetAPSource(n, source);
    process->SetAPTransportSystem(n, transport);
  } else {
    process->SetBMSource(n - 1, source);
    process->SetBMTransportSystem(n - 1, transport);
  }
}

// Changes the transport of a line and leaves its supplier alone. A nullptr after the question is a
// valid answer and removes the transport.
void TFormRealProcess::EditAuxTransport(TQ6BasicTable& table, int n) {
  TRealProzess* process = RealProcess();
  if (!process || n < 1) return;
  const bool aux = &table == atAuxProduct1;
  if (!aux && &table != atBuilding1) return;
  if (n > (aux ? process->GetMaxHP() : process->CountMaterial())) return;
  TProzess* transport = aux ? process->GetAPTransportSystem(n) : process->GetBMTransportSystem(n - 1);
  if (!AskAuxTransport(transport)) return;
  if (aux)
    process->SetAPTransportSystem(n, transport);
  else
    process->SetBMTransportSystem(n - 1, transport);
}

void TFormRealProcess::InsertAuxLine(TQ6BasicTable& table, int n) {
  TRealProzess* process = RealProcess();
  if (!process) return;
  const bool aux = &table == atAuxProduct1;
  if (!aux && &table != atBuilding1) return;
  // The clamp keeps the line inside the fixed number of auxiliary lines, so the position after a
  // full table becomes the last line.
  const int line = std::clamp(n, 1, kAuxLines);
  // Inserting shifts the following lines down, and in a full table the last one would be lost; the
  // command refuses instead.
  if (aux && process->AuxProducts().InsertWouldDrop(line)) {
    // Asking for a supplier first would only lose the user's choice.
    Q6().UI().ShowMessage(
        TrFormat("Es können höchstens %s Hilfsprodukte eingetragen werden; die Zeile wurde nicht eingefügt.",
                 std::to_string(nAux)),
        TMsgKind::Warning);
    return;
  }
  TProzess* source = nullptr;
  TProzess* transport = nullptr;
  // A new line needs a supplier, so an OK without one inserts nothing, whereas the transport may
  // be missing.
  if (!AskAuxSupplier(TSupplierKind::Material, source, transport) || !source) return;
  if (aux)
    process->InsertAuxProduct(line, source, transport);
  else
    process->AppendMaterial(source, transport);
}

// The two references carry the current choice into the dialog and the new one out of it. They are
// written after OK only, so on false the caller's values are unchanged.
bool TFormRealProcess::AskAuxSupplier(TSupplierKind kind, TProzess*& source, TProzess*& transport) {
  TProcessChoice choice;
  choice.Kind = kind;
  choice.Process = source;
  choice.Transport = transport;
  choice.WithTransport = true;
  if (Q6().UI().SelectProcess(choice) != TChoiceResult::OK) return false;
  source = AsProzess(choice.Process);
  transport = AsProzess(choice.Transport);
  return true;
}

// Three answers are possible: a cancel returns false and changes nothing, OK gives the chosen
// transport, and the offered "none" gives nullptr together with true.
bool TFormRealProcess::AskAuxTransport(TProzess*& transport) {
  TProcessChoice choice;
  choice.Kind = TSupplierKind::Goods;
  choice.Process = transport;
  choice.OfferNone = true;
  const TChoiceResult result = Q6().UI().SelectProcess(choice);
  if (result == TChoiceResult::Cancel) return false;
  transport = result == TChoiceResult::OK ? AsProzess(choice.Process) : nullptr;
  return true;
}

void TFormRealProcess::MoveAuxLineUp(TQ6BasicTable& table, int n) {
  TRealProzess* process = RealProcess();
  if (!process || n < 2) return;
  if (&table == atAuxProduct1) {
    // The number of lines in use and the fixed size of the table both limit the exchange; the
    // smaller one counts.
    if (n > std::min(process->GetMaxHP(), kAuxLines)) return;
    process->ExChangeAuxProduct(n, n - 1);
  } else if (&table == atBuilding1) {
    if (n > process->CountMaterial()) return;
    process->MoveUpMaterial(n - 1);
  } else {
    return;
  }
  table.setCurrentIndex(table.Model().index(n - 2, std::max(table.currentIndex().column(), 0)));
}

// ---- Residues and water pollutants -------------------------------------------------------

void TFormRealProcess::EditResidueLine(int r) {
  TRealProzess* process = RealProcess();
  if (!process || r < 1) return;
  TResidualLink* line = ResidueModel().Line(r);
  if (!line) return;
  TProzess* handler = AsProzess(line->GetLinkObject());
  TProzess* transport = AsProzess(line->GetTransportSystem());
  if (!TDlgReshandler::Ask(ResidueModel().LineName(r), handler, transport)) return;
  process->SetResidueTreatment(*line, handler, transport);
}

void TFormRealProcess::NewResidue() {
  TRealProzess* process = RealProcess();
  if (!process || !process->CreateResidual()) return;
}

void TFormRealProcess::DeleteResidue(int r) {
  TRealProzess* process = RealProcess();
  if (!process || r <= TResidueModel::kBuiltInRows) return;
  // The added residues count from 0 behind the built-in rows: the first row after them gives index
  // 0.
  process->DeleteResidual(r - TResidueModel::kBuiltInRows - 1);
}

void TFormRealProcess::NewSewage() {
  TRealProzess* process = RealProcess();
  if (!process || !process->CreateSewage()) return;
}

void TFormRealProcess::DeleteSewage(int r) {
  TRealProzess* process = RealProcess();
  // Built-in pollutants are refused here too, as the method can be called without the menu item
  // that is disabled for them.
  if (!process || r <= TSewageModel::kBuiltInRows) return;
  process->DeleteSewage(r - TSewageModel::kBuiltInRows - 1);
}

}  // namespace lirvo
