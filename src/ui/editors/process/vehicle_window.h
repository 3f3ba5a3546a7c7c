/// The editor window of vehicles: the real-process editor whose emission
/// page holds the air-emission factors by driving mode and fuel.
#ifndef UI_EDITORS_PROCESS_VEHICLE_WINDOW_H
#define UI_EDITORS_PROCESS_VEHICLE_WINDOW_H

#include "ui/editors/process/process_window.h"

namespace lirvo {

class TVehicleEmissionModel;
class TVerkehrsmittel;

/// The editor of a vehicle (passenger or freight). The page "Emissionen"
/// shows `tblEmission`: per pollutant the vehicle's average and a factor per
/// fuel and driving mode; its popup inserts and deletes user-defined air
/// emissions. The capacity dialog (fuels, modes, mileage, consumption) is
/// reached through "Auslegung".
class TFormVerkehrsmittel : public TFormRealProcess {
  Q_OBJECT

 public:
  explicit TFormVerkehrsmittel(TLirvoRootObject& object, QWidget* parent = nullptr);

  /// The edited vehicle; nullptr once it is gone. Borrowed.
  TVerkehrsmittel* Vehicle() const;
  TVehicleEmissionModel& EmissionModel() const;

  /// "Zeile einfügen": the vehicle asks for the pollutant and adds a line.
  void MnuAirNewClick();
  /// "Zeile löschen": deletes the user-defined emission of the active row.
  void MnuAirDeleteClick();
  /// "Zeile löschen" is offered only on a row of a user-defined emission.
  void UpdateAirMenu();

  TQ6BasicTable* tblEmission;
  QAction* MnuAirNew;
  QAction* MnuAirDelete;

 protected:
  void SetSimpleData() override;
  void SetUnitData() override;
  void ShowUnitData() override;
  void RedrawTables() override;
};

}  // namespace lirvo

#endif
