/// The editor windows of the three kinds of factor sets: economic factors
/// (interest rate, location, employment per NACE division), greenhouse-gas
/// potentials, and externalities (damage costs).
#ifndef UI_EDITORS_REFDATA_FACTOR_SET_WINDOWS_H
#define UI_EDITORS_REFDATA_FACTOR_SET_WINDOWS_H

#include "refdata/location_links.h"
#include "ui/framework/windows/object_editor.h"

#include <vector>

class QComboBox;
class QGroupBox;

namespace lirvo {

class TCostFactor;
class TExternalities;
class TGHGFactor;
class TQ6CustomEntryField;
class TQ6OneColTable;

/// The editor of an economic factor set. Unit slot 1 holds persons per
/// million of the currency, the unit of the employment table.
class TFormCostFactor : public TFormLirvoObject {
  Q_OBJECT

 public:
  explicit TFormCostFactor(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormCostFactor() override;

  /// The set; nullptr once it is gone. Borrowed.
  TCostFactor* CostFactor() const;
  /// Stores the location of entry `index` of the location list: "Alle"
  /// (entry 0) stores none (the world).
  void LocationChosen(int index);

  TQ6CustomEntryField* sfInterestrate;
  QComboBox* cbLocation;
  TQ6OneColTable* octEmploymentFactor;

 protected:
  void SetupData() override;
  void SetUnitData() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillLocations();
  void SelectLocation();
  void InterestExit();

  /// The location of each entry of cbLocation after "Alle".
  std::vector<TQ6LocationLink> FLocations;
};

/// The editor of a greenhouse-gas factor set: the CO2 equivalent of every
/// air pollutant and greenhouse gas but CO2 and dust.
class TFormGHGFactor : public TFormLirvoObject {
  Q_OBJECT

 public:
  explicit TFormGHGFactor(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormGHGFactor() override;

  TGHGFactor* Factor() const;

  TQ6OneColTable* tblFactor;
};

/// The editor of an externality set. Unit slot 1 holds currency per mass,
/// the unit of the CO2 field and of the three tables.
class TFormExternality : public TFormLirvoObject {
  Q_OBJECT

 public:
  explicit TFormExternality(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormExternality() override;

  TExternalities* Externalities() const;

  QGroupBox* gbCO2;
  TQ6CustomEntryField* sfCO2Ext;
  TQ6OneColTable* tblAir1;
  TQ6OneColTable* tblLiquid1;
  TQ6OneColTable* tblResidual1;

 protected:
  void SetupData() override;
  void SetUnitData() override;

 private:
  void CO2Exit();
};

}  // namespace lirvo

#endif
