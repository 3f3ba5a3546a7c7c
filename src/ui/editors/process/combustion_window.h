/// The editor window of combustion plants and combined heat and power
/// plants: the conversion editor whose emission page shows the flue gas of
/// the plant, with its treatment stages, the fuel whose flue gas is shown,
/// the flue-gas conditions, the energy that runs the treatment, a check
/// against the project's emission standards and the flue-gas table from raw
/// gas to the ambient concentration.
#ifndef UI_EDITORS_PROCESS_COMBUSTION_WINDOW_H
#define UI_EDITORS_PROCESS_COMBUSTION_WINDOW_H

#include "ui/editors/process/conversion_windows.h"

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;

namespace lirvo {

class TFluegasModel;
class TQ6CustomComboBox;
class TQ6CustomEntryField;
class TQ6ResultLabel;
class TVerbrennung;

/// Combustion (`TVerbrennung`) and combined heat and power (`TQ6CHPProcess`).
class TFormCombustion : public TFormCustomConversion {
  Q_OBJECT

 public:
  /// The entries of the treatment-energy list: the process output and the 50 auxiliary energies.
  static constexpr int kFilterEnergyEntries = 51;

  explicit TFormCombustion(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormCombustion() override;

  /// The edited plant; nullptr once it is gone. Borrowed.
  TVerbrennung* Combustion() const;
  TFluegasModel& FluegasModel() const;
  /// The fuel whose flue gas is shown (0: all fuels of the plant).
  int ActFuel() const { return FActFuel; }

  // The commands of the emission page, as its controls run them.
  /// Stage `stage` (1..3) := the treatment chosen in its list (none for the empty entry).
  void FilterChanged(int stage);
  void FuelChanged();
  void FilterEnergyChanged();
  void O2ContentExit();
  void StackHeightExit();
  /// The report of the plant against every emission standard of the project.
  void CheckStandardsClick();
  /// A new user-defined air emission (the plant asks for the pollutant).
  void InsertAirRow();
  /// Deletes the user-defined air emission of grid row `row`; nothing for a built-in row.
  void DeleteAirRow(int row);

  QWidget* pnlEmissionTop;
  QGroupBox* gbFilter;
  std::array<TQ6CustomComboBox*, 3> cbFilter{};
  QToolButton* sbCheckStandards;
  QGroupBox* gbFuel;
  QComboBox* cbFuel;
  QGroupBox* gbFluegasCondition;
  TQ6CustomEntryField* sfO2Content;
  TQ6ResultLabel* lblCO2Content;
  TQ6ResultLabel* lblFluegasRate;
  TQ6CustomEntryField* sfStackHeight;
  QGroupBox* gbFilterEnergy;
  QComboBox* cbFilterEnergy;
  TQ6BasicTable* TblFluegas;

  // The auxiliary-energy commands also renew the treatment-energy list.
  void DeleteAuxLine(TQ6BasicTable& table, int n) override;
  void InsertAuxLine(TQ6BasicTable& table, int n) override;
  void MoveAuxLineUp(TQ6BasicTable& table, int n) override;

 protected:
  /// Another supplier may bring other fuels: the plant recomputes itself
  /// and the fuel list, the conditions and the table start again from all fuels.
  void InputChanged() override;
  /// The plant recomputes itself; the units of the entry fields.
  void SetupData() override;
  /// The conversion's lists and FillFuels.
  void FillProductLists() override;
  /// The treatments of the project in each stage list, the plant's stage selected.
  void FillProcessLists() override;
  void SetSimpleData() override;
  void SetUnitData() override;
  void ShowUnitData() override;

 private:
  QWidget* BuildEmissionTop(QWidget& page);
  /// The fuels: "alle Brennstoffe" first when there are several; one fuel disables the list.
  void FillFuels();
  void FillFilterEnergy();
  void ShowFluegasConditions();
  int FActFuel = 0;
};

}  // namespace lirvo

#endif
