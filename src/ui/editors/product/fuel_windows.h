/// The editor windows of the fuels: gases by their volume shares, solid
/// and liquid fuels by their element contents. Both show the price on the
/// heating value the settings choose, the price on the other one and per
/// amount of fuel, and the biogenic share of the carbon.
#ifndef UI_EDITORS_PRODUCT_FUEL_WINDOWS_H
#define UI_EDITORS_PRODUCT_FUEL_WINDOWS_H

#include "core/unit_table.h"
#include "ui/editors/product/product_windows.h"

class QAbstractButton;
class QRadioButton;
class QVBoxLayout;

namespace lirvo {

class TBrennstoff;
class TFBrennstoff;
class TGas;
class TGasContentModel;
class TQ6BasicTable;
class TQ6OneColTable;
class TQ6ResultLabel;
class TSolidFuelContentModel;

/// What the gas and the solid-fuel window share: the group "Kosten" (the
/// price per energy on the chosen heating value, with labels for the price
/// on the other one and per amount of fuel in unit slot 2) and the group
/// "Anteil biogener Kohlenstoff". A quotient without a defined value (a
/// heating value of 0) shows "n/a"; nothing divides by 0.
class TFormFuel : public TFormProduct {
  Q_OBJECT

 public:
  ~TFormFuel() override;

  /// The edited fuel; nullptr once it is gone. Borrowed.
  TBrennstoff* Fuel() const;

  QGroupBox* gbCost;
  TQ6CustomEntryField* sfCost;
  /// The price on the heating value not chosen, and per amount of fuel.
  TQ6ResultLabel* rlCostOther;
  QLabel* lblCostOtherUnit;
  TQ6ResultLabel* rlCostAmount;
  QLabel* lblCostAmountUnit;

  QGroupBox* gbBiogen;
  QRadioButton* rbBiogen;
  QRadioButton* rbPartlyBiogen;
  QRadioButton* rbFossil;
  TQ6CustomEntryField* efBiogenShare;

  void UpDateUnit(const TEinheit& unit) override;

 protected:
  /// `costLow` is the lowest price the cost field takes (base unit).
  TFormFuel(TLirvoRootObject& object, double costLow, QWidget* parent);

  /// Unit slot 1: currency per "energy for costs"; slot 2: currency per
  /// AmountFamily.
  void SetupData() override;
  /// The biogenic share and its radio button.
  void SetSimpleData() override;
  /// The price field.
  void SetUnitData() override;
  /// The cost labels and the price field's sizing on the upper heating value.
  void ShowUnitData() override;
  /// The family the fuel is counted in per amount (volume or mass).
  virtual TUnitFamily AmountFamily() const = 0;
  /// The columns of the page "Daten", where descendants put their groups.
  QVBoxLayout& LeftColumn() const { return *FLeft; }
  QVBoxLayout& RightColumn() const { return *FRight; }
  /// Renews the price field's extension and sizing from the fuel's heating values.
  void RenewCostSizing();

 private:
  void CostExit();
  void BiogenClicked(QAbstractButton* button);
  void BiogenShareExit();
  /// Checks the radio button that fits `share` (0..1).
  void CheckBiogenButton(double share);

  QVBoxLayout* FLeft = nullptr;
  QVBoxLayout* FRight = nullptr;
};

/// Gases: price, the heating values calculated from the composition per
/// volume and per mass, the biogenic share and the table of the volume
/// shares, methane being the remainder.
class TFormGas : public TFormFuel {
  Q_OBJECT

 public:
  explicit TFormGas(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormGas() override;

  /// The edited gas; nullptr once it is gone. Borrowed.
  TGas* Gas() const;
  /// The model of the composition table.
  TGasContentModel& ContentModel() const;

  TQ6ResultLabel* rlHu;
  TQ6ResultLabel* rlHo;
  TQ6ResultLabel* rlHuMass;
  TQ6ResultLabel* rlHoMass;
  TQ6OneColTable* tblContent;

 protected:
  void ShowUnitData() override;
  TUnitFamily AmountFamily() const override;

 private:
  QLabel* FHuUnit = nullptr;
  QLabel* FHoUnit = nullptr;
  QLabel* FHuMassUnit = nullptr;
  QLabel* FHoMassUnit = nullptr;
};

/// Solid and liquid fuels: the basis contents are entered on, the heating
/// value (kept within 3 % of the one calculated from the composition), the
/// calculated heating values, density, price, solid or liquid, the biogenic
/// share and the table of the element contents on the three bases.
class TFormSolidfuel : public TFormFuel {
  Q_OBJECT

 public:
  explicit TFormSolidfuel(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormSolidfuel() override;

  /// The edited fuel; nullptr once it is gone. Borrowed.
  TFBrennstoff* SolidFuel() const;
  /// The model of the composition table.
  TSolidFuelContentModel& ContentModel() const;

  /// After the inherited update, a heating value shown more than 3 % off
  /// the one calculated now is replaced by the calculated one (and stored),
  /// and the field takes only values within 3 % from then on.
  void UpdateObj(const TLirvoRootObject& object) override;

  QGroupBox* rgInputAs;
  QButtonGroup* InputAsButtons;
  QGroupBox* gbHV;
  TQ6CustomEntryField* sfHV;
  TQ6ResultLabel* rlHoRech;
  TQ6ResultLabel* rlHuRech;
  TQ6CustomEntryField* sfDensity;
  QGroupBox* rgKindOfFuel;
  QButtonGroup* KindOfFuelButtons;
  TQ6BasicTable* tblContent;

 protected:
  void SetSimpleData() override;
  /// Price, heating value on the chosen basis (with the group caption) and density.
  void SetUnitData() override;
  void ShowUnitData() override;
  void AfterSetup() override;
  TUnitFamily AmountFamily() const override;

 private:
  void InputAsClicked(int index);
  void KindOfFuelClicked(int index);
  void HeatingValueExit();
  void DensityExit();
  /// The heating value calculated on the chosen basis.
  double CalculatedHeatingValue() const;
  /// Keeps the heating value field within 3 % of the calculated value.
  void CheckHeatingValue();

  QLabel* FHoRechUnit = nullptr;
  QLabel* FHuRechUnit = nullptr;
  bool FCheckingHV = false;
};

}  // namespace lirvo

#endif
