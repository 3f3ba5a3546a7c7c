/*
 * Builds the vehicle editor by replacing the emission text of the real-process editor with an
 * editable table. The table's model reads the vehicle directly, so the overridden steps first run
 * the base step and then tell the model how much to renew: a reset, a repaint or a refresh. The
 * popup commands change the vehicle and refresh the model afterwards.
 */
#include "ui/editors/process/vehicle_window.h"

#include "processes/vehicle.h"
#include "ui/editors/models/vehicle_emission_model.h"
#include "ui/framework/grids/table_grid.h"
#include "ui/framework/base/ui_text.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace lirvo {

TFormVerkehrsmittel::TFormVerkehrsmittel(TLirvoRootObject& object, QWidget* parent)
    : TFormRealProcess(object, parent) {
  setObjectName(QStringLiteral("FormVerkehrsmittel"));
  setWindowTitle(_("Verkehrsmittel '%s'"));
  hvEmissions->hide();  // the table below shows the factors and takes them
  tblEmission = new TQ6BasicTable(std::make_unique<TVehicleEmissionModel>(object), TabSheetEmission);
  tblEmission->setObjectName(QStringLiteral("tblEmission"));
  tblEmission->SetHeaderLines(3);
  MnuAirNew = tblEmission->AddPopupMenuItem(_("Zeile einfügen"),
                                            _("Füge eine neue Zeile mit nutzerdefinierten Emissionen ein"),
                                            "MnuAirNew", [this] { MnuAirNewClick(); });
  MnuAirDelete = tblEmission->AddPopupMenuItem(_("Zeile löschen"),
                                               _("Lösche die aktuelle Zeile mit nutzerdefinierter Emission"),
                                               "MnuAirDelete", [this] { MnuAirDeleteClick(); });
  // The state is worked out each time the popup opens, because the active row may have changed
  // since the last time.
  connect(tblEmission->PopupMenu(), &QMenu::aboutToShow, this, &TFormVerkehrsmittel::UpdateAirMenu);
  static_cast<QVBoxLayout*>(TabSheetEmission->layout())->addWidget(tblEmission, 1);
}

TVerkehrsmittel* TFormVerkehrsmittel::Vehicle() const { return dynamic_cast<TVerkehrsmittel*>(Object()); }

// The unchecked cast holds as long as the constructor gives tblEmission a TVehicleEmissionModel.
TVehicleEmissionModel& TFormVerkehrsmittel::EmissionModel() const {
  return static_cast<TVehicleEmissionModel&>(tblEmission->Model());
}

void TFormVerkehrsmittel::SetSimpleData() {
  TFormRealProcess::SetSimpleData();
  EmissionModel().Reset();  // fuels and modes decide the columns
}

void TFormVerkehrsmittel::SetUnitData() {
  TFormRealProcess::SetUnitData();
  EmissionModel().Repaint();  // the emission-factor unit scales every value
}

void TFormVerkehrsmittel::ShowUnitData() {
  TFormRealProcess::ShowUnitData();
  EmissionModel().Refresh();
}

void TFormVerkehrsmittel::RedrawTables() {
  TFormRealProcess::RedrawTables();
  EmissionModel().Refresh();  // a new fuel or mode count reshapes the table
}

void TFormVerkehrsmittel::MnuAirNewClick() {
  TVerkehrsmittel* vehicle = Vehicle();
  // If CreateAir reports that nothing was added, the table is left as it is.
  if (!vehicle || !vehicle->CreateAir()) return;
  EmissionModel().Refresh();
}

void TFormVerkehrsmittel::MnuAirDeleteClick() {
  TVerkehrsmittel* vehicle = Vehicle();
  const int row = tblEmission->ActiveCell().y();
  // The menu disables the command on built-in rows, but this method is public and can be called
  // without the menu, so it tests the row itself.
  if (!vehicle || row <= TVehicleEmissionModel::kBuiltInRows) return;
  // The vehicle counts its user-defined emissions from 0: the first row after the built-in ones
  // gives index 0, the next one 1.
  vehicle->DeleteAir(row - TVehicleEmissionModel::kBuiltInRows - 1);
  EmissionModel().Refresh();
}

void TFormVerkehrsmittel::UpdateAirMenu() {
  MnuAirDelete->setEnabled(tblEmission->ActiveCell().y() > TVehicleEmissionModel::kBuiltInRows);
}

}  // namespace lirvo
