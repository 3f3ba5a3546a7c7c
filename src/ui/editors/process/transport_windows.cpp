/*
 * Builds the editors of transports on top of the real-process editor. Editors that show no
 * emissions drop the emission page, while the pipeline editor fills it with a loss row and a table
 * of air emissions. Editors with a drive add a row with a list, which stays without a filter until
 * a descendant's SetSimpleData passes its own predicate to FillDrives. A user's choice then goes
 * through ChooseDrive into the transport. Both steps share FUpdating, so that filling the list is
 * not taken for a choice.
 */
#include "ui/editors/process/transport_windows.h"

#include "core/restore_on_exit.h"
#include "processes/mixer.h"
#include "processes/pipeline.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
#include "refdata/energy_carriers.h"
#include "ui/editors/models/process_line_models.h"
#include "ui/editors/process/arrow.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/result_label.h"
#include "ui/framework/controls/unit_label.h"
#include "ui/framework/grids/table_grid.h"
#include "ui/framework/base/ui_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace lirvo {
namespace {

/// Goods vehicles and vehicle mixers of goods transports drive material transports.
bool IsGoodsDrive(const TLirvoRootObject* candidate, const TLirvoRootObject* /*other*/) {
  // A null candidate is refused, since both casts then yield nullptr. A vehicle mixer passes only
  // while its GoodsTransport() holds, so one mixer may be offered at one time and not at another.
  if (dynamic_cast<const TGueterVerkehr*>(candidate)) return true;
  const auto* mixer = dynamic_cast<const TVDispatcher*>(candidate);
  return mixer && mixer->GoodsTransport();
}

/// Suppliers of an immaterial energy carrier drive pipelines.
bool IsEnergyDrive(const TLirvoRootObject* candidate, const TLirvoRootObject* /*other*/) {
  // The cast only fits AsProzess, which takes a non-const pointer; nothing is changed here. A
  // process without a product fails the second cast and is refused.
  const TProzess* process = AsProzess(const_cast<TLirvoRootObject*>(candidate));
  return process && dynamic_cast<const TImmateriellerET*>(process->GetErzeugnis());
}

// removeTab takes the page out of the tabs without deleting it. TabSheetEmission and the controls
// on it therefore stay valid for base-class code that still writes to them, and hide() keeps the
// now tabless page off the window.
void HideEmissionPage(TFormRealProcess& window) {
  window.PageControl->removeTab(window.PageControl->indexOf(window.TabSheetEmission));
  window.TabSheetEmission->hide();
}

}  // namespace

// ---- TFormImmatTransport ----

TFormImmatTransport::TFormImmatTransport(TLirvoRootObject& object, QWidget* parent)
    : TFormRealProcess(object, parent) {
  setObjectName(QStringLiteral("FormImmatTransport"));
  HideEmissionPage(*this);
}

// ---- TFormBasicMatTransport ----

TFormBasicMatTransport::TFormBasicMatTransport(TLirvoRootObject& object, QWidget* parent)
    : TFormRealProcess(object, parent) {
  setObjectName(QStringLiteral("FormBasicMatTransport"));
  setWindowTitle(_("Material Transport '%s'"));
  auto* drive = new QHBoxLayout;
  LblMotor = new QLabel(_("Antrieb"), TabSheetDaten);
  cbAntrieb = new TQ6CustomComboBox(TabSheetDaten);
  cbAntrieb->setObjectName(QStringLiteral("cbAntrieb"));
  cbAntrieb->setToolTip(_("Antrieb einstellen"));
  cbAntrieb->SetListTyp(TListTyp::lt_Processes);
  cbAntrieb->SetFiller(TFillCombo::fc_None);
  cbAntrieb->setMinimumContentsLength(30);
  ArrowMotor = new TQ6Arrow(TabSheetDaten);
  ArrowMotor->setObjectName(QStringLiteral("ArrowMotor"));
  ArrowMotor->setFixedSize(40, 40);
  ArrowMotor->SetColour(QColor(0x00, 0xFF, 0xFF));
  ArrowMotor->SetArrowWidth(4);
  ArrowMotor->SetPhi(45);
  drive->addWidget(LblMotor);
  drive->addWidget(cbAntrieb);
  drive->addWidget(ArrowMotor);
  drive->addStretch(1);
  // The drive sits between the input and the capacity summary.
  if (auto* layout = qobject_cast<QVBoxLayout*>(TabSheetDaten->layout())) layout->insertLayout(1, drive);
  // QComboBox::activated reports choices of the user, not selections made by code, and it also
  // fires when the same entry is picked again.
  connect(cbAntrieb, &QComboBox::activated, this, [this] { ChooseDrive(); });
}

// The cast is made anew at each call, so callers must test the result for nullptr each time
// instead of keeping it.
TTransport* TFormBasicMatTransport::Transport() const { return dynamic_cast<TTransport*>(Object()); }

// The predicate is compared by address. The first fill finds another filter and sets this one;
// later fills pass the same function and only bring the list up to date.
void TFormBasicMatTransport::FillDrives(bool (*accepts)(const TLirvoRootObject*, const TLirvoRootObject*)) {
  const TRestoreOnExit updating(FUpdating, true);
  if (cbAntrieb->Model().Filter() == accepts)
    cbAntrieb->UpdateList();
  else
    cbAntrieb->SetFilter(accepts);
  // The selection comes after the list is filled, because the transport's drive must be in the
  // list to be selected. Without a transport or a drive, nullptr is selected.
  const TTransport* transport = Transport();
  cbAntrieb->SetActObject(transport ? transport->GetMotor() : nullptr);
}

void TFormBasicMatTransport::ChooseDrive() {
  TTransport* transport = Transport();
  if (FUpdating || !transport) return;
  transport->SetMotor(AsProzess(cbAntrieb->ActObject()));
}

// ---- TFormMatTransport ----

TFormMatTransport::TFormMatTransport(TLirvoRootObject& object, QWidget* parent)
    : TFormBasicMatTransport(object, parent) {
  setObjectName(QStringLiteral("FormMatTransport"));
  HideEmissionPage(*this);
}

void TFormMatTransport::SetSimpleData() {
  TFormBasicMatTransport::SetSimpleData();
  // The predicate belongs to this editor, so the shared base cannot fill the list itself.
  FillDrives(&IsGoodsDrive);
}

// ---- TFormPipeline ----

TFormPipeline::TFormPipeline(TLirvoRootObject& object, QWidget* parent) : TFormBasicMatTransport(object, parent) {
  setObjectName(QStringLiteral("FormPipeline"));
  setWindowTitle(_("Pipeline '%s'"));
  hvEmissions->hide();  // the table below shows the emissions and takes them
  // The cast is unchecked: it relies on the base giving the emission page a QVBoxLayout.
  auto* layout = static_cast<QVBoxLayout*>(TabSheetEmission->layout());
  pnlLoss = new QWidget(TabSheetEmission);
  pnlLoss->setObjectName(QStringLiteral("pnlLoss"));
  auto* loss = new QHBoxLayout(pnlLoss);
  loss->setContentsMargins(0, 0, 0, 0);
  rlLoss = new TQ6ResultLabel(pnlLoss);
  rlLoss->setObjectName(QStringLiteral("rlLoss"));
  rlLoss->SetDecimals(10);
  ulLoss = new TQ6UnitLabel(pnlLoss);
  ulLoss->setObjectName(QStringLiteral("ulLoss"));
  BtnPower2 = new QPushButton(_("Auslegung"), pnlLoss);
  BtnPower2->setObjectName(QStringLiteral("BtnPower2"));
  loss->addWidget(new QLabel(_("Verluste:"), pnlLoss));
  loss->addWidget(rlLoss);
  loss->addWidget(ulLoss);
  loss->addStretch(1);
  loss->addWidget(BtnPower2);
  layout->insertWidget(0, pnlLoss);
  tblAir = new TQ6BasicTable(std::make_unique<TPipelineAirModel>(object), TabSheetEmission);
  tblAir->setObjectName(QStringLiteral("tblAir"));
  tblAir->SetCanImport(false);
  tblAir->AddPopupMenuItem(_("Einfügen"), _("Neues Element in Tabelle einfügen"), "MnuNew", [this] { NewAir(); });
  // The row is read when the command runs, not when the menu is built, so the command acts on the
  // row active at that moment.
  tblAir->AddPopupMenuItem(_("Löschen"), _("Aktuelles Element aus Tabelle löschen"), "MnuDelete",
                           [this] { DeleteAir(tblAir->ActiveCell().y()); });
  layout->addWidget(tblAir, 1);
  // This second button opens the same capacity dialog as the one on the data page, through the
  // inherited handler.
  connect(BtnPower2, &QPushButton::clicked, this, &TFormPipeline::BtnPowerClick);
}

TPipeline* TFormPipeline::Pipeline() const { return dynamic_cast<TPipeline*>(Object()); }

void TFormPipeline::SetSimpleData() {
  TFormBasicMatTransport::SetSimpleData();
  FillDrives(&IsEnergyDrive);
}

void TFormPipeline::SetUnitData() {
  TFormBasicMatTransport::SetUnitData();
  ulLoss->SetCaption(QStringLiteral("%"));
}

void TFormPipeline::ShowUnitData() {
  TFormBasicMatTransport::ShowUnitData();
  // The loss is held per unit of distance and shown for the whole way: 0.01 over a distance of 500
  // shows 5, with the caption % from SetUnitData.
  if (const TPipeline* pipeline = Pipeline()) rlLoss->SetValue(pipeline->Verlust() * pipeline->Entfernung());
  tblAir->Model().Refresh();
}

void TFormPipeline::RedrawTables() {
  TFormBasicMatTransport::RedrawTables();
  // Columns 1 and 2 are repainted here, whereas ShowUnitData refreshes the whole model.
  tblAir->Model().RepaintCol(1, 1, -1);
  tblAir->Model().RepaintCol(2, 1, -1);
}

void TFormPipeline::NewAir() {
  TPipeline* pipeline = Pipeline();
  if (!pipeline || !pipeline->CreateAir()) return;
}

void TFormPipeline::DeleteAir(int r) {
  TPipeline* pipeline = Pipeline();
  if (!pipeline || r <= TPipelineAirModel::kBuiltInRows) return;
  // User-defined rows follow the built-in ones and the pipeline counts them from 0: with k
  // built-in rows, row k + 1 is index 0 and row k + 3 is index 2. Rows up to k never get here.
  pipeline->DeleteAir(r - TPipelineAirModel::kBuiltInRows - 1);
}

}  // namespace lirvo
