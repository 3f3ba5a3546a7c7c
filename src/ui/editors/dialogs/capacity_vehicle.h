/// The design-data dialog of vehicles: load, lifetime, land use, staff, the
/// return-trip flag of freight vehicles and the driving profile.
#ifndef UI_EDITORS_DIALOGS_CAPACITY_VEHICLE_H
#define UI_EDITORS_DIALOGS_CAPACITY_VEHICLE_H

#include "ui/editors/dialogs/capacity_dialogs.h"
#include "ui/editors/models/driving_profile_model.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QTableView;

namespace lirvo {

class TVerkehrsmittel;

/// "Auslegungsdaten" of a vehicle. The driving-profile table edits the
/// dialog's working copy; OK writes it into the vehicle with everything else.
class TDlgCapacityVerkehrsmittel : public TDlgCapacityPlant {
  Q_OBJECT

 public:
  explicit TDlgCapacityVerkehrsmittel(TVerkehrsmittel& process, QWidget* parent = nullptr);

  TDrivingProfile Profile;
  TDrivingProfileModel* ModesModel;
  QTableView* tblModes;
  TQ6CustomEntryField* sfTonnage;
  TQ6CustomEntryField* sfLifetime;
  TQ6CustomEntryField* sfArea;
  TQ6CustomEntryField* sfEmployees;
  QCheckBox* cbIsDoubleWay;
  QGroupBox* rgDrivingModes;
  QButtonGroup* DrivingModeButtons;

 protected:
  void SetData() override;
  /// A vehicle carries something: a load of 0 is refused before anything is written.
  bool CheckData() override;
  void GetData(TRealProzess& process) override;

 private:
  void DrivingModesClick(int index);
  /// Widens the dialog to show every column of the table, as far as it goes.
  void FitTable();
};

}  // namespace lirvo

#endif
