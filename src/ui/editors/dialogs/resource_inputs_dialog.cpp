/*
 * Contains two dialogs around the inputs and residues of processes. The first shows a service's
 * resources in a table; inserting, deleting and moving up act on the service at once, followed by
 * a refresh of the model, so there is no cancel step to undo them. The menu actions and the Insert
 * and Delete keys end in the same methods, which fetch the service from the model and give up if
 * it is null. The second is a short-lived dialog that picks two processes and hands them back
 * through reference parameters.
 */
#include "ui/editors/dialogs/resource_inputs_dialog.h"

#include "processes/process.h"
#include "processes/services.h"
#include "refdata/balance_products.h"
#include "ui/editors/models/resource_inputs_model.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/object_predicates.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/object_window.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace lirvo {

// ---- TDlgRessourceInputs -------------------------------------------------------------------

TDlgRessourceInputs::TDlgRessourceInputs(TQ6BasicService& service, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgRessourceInputs"));
  setModal(true);
  setSizeGripEnabled(true);
  setWindowTitle(ObjectCaption(_("Ressourceneingabe '%s'"), ToQString(service.GetName())));
  FModel = new TResourceInputsModel(service, this);
  ResTable = new QTableView(this);
  ResTable->setObjectName(QStringLiteral("ResTable"));
  ResTable->setModel(FModel);
  ResTable->horizontalHeader()->setDefaultSectionSize(150);
  // The cumulated-demand headings are wider than their columns: they wrap at
  // word ends inside a heading three lines high.
  ResTable->horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(int(Qt::AlignCenter) | int(Qt::TextWordWrap)));
  // Three text lines plus 6 pixels: a font height of 16 gives 54.
  ResTable->horizontalHeader()->setMinimumHeight(3 * fontMetrics().height() + 6);
  ResTable->setContextMenuPolicy(Qt::CustomContextMenu);
  BtnOK = new QPushButton(_("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ResTable, 1);
  auto* bar = new QHBoxLayout;
  bar->addStretch(1);
  bar->addWidget(BtnOK);
  bar->addStretch(1);
  layout->addLayout(bar);

  MnuResTable = new QMenu(this);
  MnuMoveUp = MnuResTable->addAction(_("Nach oben"));
  MnuMoveUp->setToolTip(_("Eintrag nach oben schieben"));
  QAction* insert = MnuResTable->addAction(_("Einfügen"));
  QAction* remove = MnuResTable->addAction(_("Löschen"));
  connect(MnuMoveUp, &QAction::triggered, this, &TDlgRessourceInputs::MnuMoveUpClick);
  connect(insert, &QAction::triggered, this, &TDlgRessourceInputs::ResTableDoInsert);
  connect(remove, &QAction::triggered, this, &TDlgRessourceInputs::ResTableDoDelete);
  // The menu state is brought up to date before the menu opens. The position comes in viewport
  // coordinates, as Qt defines for scroll areas, hence the mapping through viewport() and not
  // through the table.
  connect(ResTable, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    MnuResTablePopup();
    MnuResTable->popup(ResTable->viewport()->mapToGlobal(at));
  });
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  resize(640, 300);
}

// Splits what is left after 209 pixels among three columns, but gives none less than 80. The
// initial width of 640 yields 431 / 3 = 143 by integer division; from 449 downwards the result
// stays at 80 and the table has to scroll.
int TDlgRessourceInputs::ValueColumnWidth(int width) { return std::max((width - 209) / 3, 80); }

// Sets columns 1 to 3 alone; column 0 keeps the width it has.
void TDlgRessourceInputs::ArrangeControls() {
  const int value = ValueColumnWidth(width());
  for (int column = 1; column <= 3; ++column) ResTable->setColumnWidth(column, value);
}

void TDlgRessourceInputs::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ArrangeControls();
}

// A key arrives here when the focused widget has not consumed it, so a cell editor that handles
// Delete itself does not remove a row. Other keys go to QDialog, which deals with Escape and
// Enter.
void TDlgRessourceInputs::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Insert) return ResTableDoInsert();
  if (event->key() == Qt::Key_Delete)
    return ResTableDoDelete();
  QDialog::keyPressEvent(event);
}

// Inserts the chosen resource before the current row. Cancelling the selection, or choosing
// something that is no TRessource, leaves the list untouched.
void TDlgRessourceInputs::ResTableDoInsert() {
  TQ6BasicService* service = FModel->Service();
  if (!service) return;
  TProdukt* chosen = nullptr;
  if (!SelectProduct(ProductsOfClass<TRessource>(), _("Neue Ressource"), chosen)) return;
  auto* resource = dynamic_cast<TRessource*>(chosen);
  if (!resource) return;
  // Without a current cell the row is -1 and becomes 0, the top. The upper limit is the count
  // itself, not the last index, so with three resources a row of 3 or more appends at the end.
  const int at = std::clamp(ResTable->currentIndex().row(), 0, service->GetCountRessources());
  service->AddRessource(resource, at);
  FModel->Refresh();
  // The current cell is set after the refresh, when the model knows the new row.
  ResTable->setCurrentIndex(FModel->index(at, 1));
}

void TDlgRessourceInputs::ResTableDoDelete() {
  TQ6BasicService* service = FModel->Service();
  const int row = ResTable->currentIndex().row();
  // The table's current row need not be a resource: -1 means no current cell, and rows from the
  // count on have nothing to delete.
  if (!service || row < 0 || row >= service->GetCountRessources()) return;
  service->DeleteRessource(row);
  FModel->Refresh();
}

// Row 0 has nothing above it, so moving starts at row 1. The checks repeat those of the menu
// because the state may have changed since it opened.
void TDlgRessourceInputs::MnuMoveUpClick() {
  TQ6BasicService* service = FModel->Service();
  const int row = ResTable->currentIndex().row();
  if (!service || row < 1 || row >= service->GetCountRessources()) return;
  service->MoveUpRessource(row);
  FModel->Refresh();
  // The current cell follows the moved entry, from row 2 to row 1 for example, so that repeated
  // commands keep moving the same resource.
  ResTable->setCurrentIndex(FModel->index(row - 1, 1));
}

// Uses the same condition as MnuMoveUpClick; the two have to be changed together, or the entry
// would be offered without effect.
void TDlgRessourceInputs::MnuResTablePopup() {
  const TQ6BasicService* service = FModel->Service();
  const int row = ResTable->currentIndex().row();
  MnuMoveUp->setEnabled(service && row >= 1 && row < service->GetCountRessources());
}

// ---- TDlgReshandler ------------------------------------------------------------------------

TDlgReshandler::TDlgReshandler(const QString& residueName, QWidget* parent) : TDlgOKCancel(parent) {
  setObjectName(QStringLiteral("DlgReshandler"));
  setWindowTitle(ObjectCaption(_("Reststoffbehandlung '%s'"), residueName));
  auto* grid = new QGridLayout;
  ContentLayout()->addLayout(grid);
  cbReshandler = new TQ6CustomComboBox(this);
  cbReshandler->setObjectName(QStringLiteral("cbReshandler"));
  cbTransport = new TQ6CustomComboBox(this);
  cbTransport->setObjectName(QStringLiteral("cbTransport"));
  for (TQ6CustomComboBox* combo : {cbReshandler, cbTransport}) {
    combo->SetListTyp(TListTyp::lt_Processes);
    combo->SetFiller(TFillCombo::fc_Blank);
    combo->setMinimumContentsLength(40);
  }
  // Both combos list processes; the filters set here are what tells the two choices apart.
  cbReshandler->SetFilter(&IsResidualHandler);
  cbTransport->SetFilter(&IsGoodsTransportOrNone);
  grid->addWidget(NewDialogLabel(_("Reststoffbehandler:"), "lblResHandler", this), 0, 0);
  grid->addWidget(cbReshandler, 0, 1);
  grid->addWidget(NewDialogLabel(_("Transportmittel"), "lblTransport", this), 1, 0);
  grid->addWidget(cbTransport, 1, 1);
}

// Takes the current choice in `handler` and `transport` and returns the new one in them. After a
// cancel it returns false and both keep their values.
bool TDlgReshandler::Ask(const QString& residueName, TProzess*& handler, TProzess*& transport) {
  TDlgReshandler dialog(residueName, DialogParent());
  dialog.cbReshandler->SetActObject(handler);
  dialog.cbTransport->SetActObject(transport);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The cast also yields nullptr when no object is selected, so a caller must expect null in
  // either parameter even after true.
  handler = dynamic_cast<TProzess*>(dialog.cbReshandler->ActObject());
  transport = dynamic_cast<TProzess*>(dialog.cbTransport->ActObject());
  return true;
}

}  // namespace lirvo
