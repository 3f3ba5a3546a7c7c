/// The design-data dialogs of extraction processes (plant- or area-based)
/// and of combined heat and power plants.
#ifndef UI_EDITORS_DIALOGS_CAPACITY_EXTRACTION_CHP_H
#define UI_EDITORS_DIALOGS_CAPACITY_EXTRACTION_CHP_H

#include "ui/editors/dialogs/capacity_dialogs.h"

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QRadioButton;
class QTabWidget;

namespace lirvo {

class TGewinnung;
class TLirvoObject;
class TQ6CHPProcess;
class TQ6CustomComboBox;

/// "Auslegungsdaten" of an extraction: the page "Anlagenbezogene Erzeugung"
/// describes a plant like a conversion, the page "Flächenbezogene Erzeugung"
/// the area used and its yearly yield. The page shown on OK decides how the
/// process is described.
class TDlgCapacityExtraction : public TDlgCapacityPlant {
  Q_OBJECT

 public:
  explicit TDlgCapacityExtraction(TGewinnung& process, QWidget* parent = nullptr);

  QTabWidget* PageControl1;
  QWidget* tsPower;
  QWidget* tsArea;
  TPlantFields Fields;
  TQ6CustomEntryField* sfArea2;
  TQ6CustomEntryField* sfYield;
  TQ6CustomEntryField* sfLifetime2;
  TQ6CustomEntryField* sfEmployees2;

  /// The capacity an area-based extraction gets for the yearly yield `yield`
  /// (base units: TJ/a for energy, kg/a for mass): MW or t/h at 8760 hours.
  static double CapacityOfYield(double yield, bool energyBased);

 protected:
  void SetData() override;
  bool CheckData() override;
  void GetData(TRealProzess& process) override;

 private:
  bool AreaPage() const;

  bool FEnergyBased = false;
};

/// "Auslegungsdaten" of a combined heat and power plant. A product list
/// without a choice keeps the plant's product of that role; OK is refused,
/// naming the list, when that leaves the plant without its main output or
/// its co-product.
class TDlgCapacityCHP : public TDlgCapacityPlant {
  Q_OBJECT

 public:
  explicit TDlgCapacityCHP(TQ6CHPProcess& process, QWidget* parent = nullptr);

  QGroupBox* rgKindOfCHP;
  QButtonGroup* KindButtons;
  TQ6CustomEntryField* sfPel;
  TQ6CustomEntryField* sfPth;
  TQ6CustomEntryField* sfPelCHP;
  TQ6CustomEntryField* sfNUse;
  TQ6CustomEntryField* sfNCHP;
  TQ6CustomEntryField* sfEta;
  TQ6CustomEntryField* sfLifetime;
  TQ6CustomEntryField* sfArea;
  TQ6CustomEntryField* sfEmployees;
  TQ6CustomEntryField* sfTReturn;
  TQ6CustomEntryField* sfTFlow;
  TQ6CustomEntryField* sfTAmbient;
  TQ6CustomEntryField* sfTSteam;
  TQ6CustomComboBox* cbElectricity;
  TQ6CustomComboBox* cbHeat;
  QRadioButton* rbElectricity;
  QRadioButton* rbHeat;

 protected:
  void SetData() override;
  bool CheckData() override;
  void GetData(TRealProzess& process) override;

 private:
  /// The electricity and the heat OK would give the plant; nullptr for none.
  struct TProducts {
    TLirvoObject* Power = nullptr;
    TLirvoObject* Heat = nullptr;
  };
  TProducts ChosenProducts() const;
  /// The refusal of OK for the list under `caption` that gives no product.
  static QString NoProductText(const QAbstractButton& caption);
  /// Shows the network temperatures of the chosen kind of plant.
  void KindOfCHPClick(int index);
};

}  // namespace lirvo

#endif
