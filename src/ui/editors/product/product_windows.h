/// The editor windows of the products that are no fuels: residues, water
/// pollutants and air emissions, electricity and heat, non-fuel carriers,
/// materials and resources. Each control writes into the product through
/// its setter as soon as it is left or changed; there is no OK button.
#ifndef UI_EDITORS_PRODUCT_PRODUCT_WINDOWS_H
#define UI_EDITORS_PRODUCT_PRODUCT_WINDOWS_H

#include "ui/editors/object_editor_cat.h"

#include <array>
#include <functional>

class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace lirvo {

class TProdukt;
class TQ6CustomEntryField;

/// The grid of controls on the page "Daten" of `window`, made on first use
/// at the top of the page.
QGridLayout& ProductDataGrid(TFormLirvoObject& window);

/// Base of the product windows that edit a product's price or external
/// cost: the product is looked up through the window's object on every use.
class TFormProduct : public TFormLirvoObjectCat {
  Q_OBJECT

 public:
  explicit TFormProduct(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormProduct() override;

  /// The edited product; nullptr once it is gone. Borrowed.
  TProdukt* Product() const;

 protected:
  /// The grid of the page "Daten".
  QGridLayout& DataGrid() { return ProductDataGrid(*this); }
  /// Runs `setter` on the product unless the window is filling its controls
  /// (see StoreEdit in product_controls.h).
  bool Store(const std::function<void(TProdukt&)>& setter);
};

/// Residues, water pollutants (and, below, air emissions): the external
/// cost per mass and the CAS number.
class TFormResidual : public TFormProduct {
  Q_OBJECT

 public:
  explicit TFormResidual(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormResidual() override;

  TQ6CustomEntryField* sfExtCost;
  QLineEdit* EdtCAS;

 protected:
  /// Unit slot 1: currency per mass.
  void SetupData() override;
  void SetSimpleData() override;
  void ShowUnitData() override;

 private:
  void ExtCostExit();
  void CASExit();
};

/// Air emissions: the residue window plus the CO2-, SO2- and ozone-precursor
/// equivalents.
class TFormEmission : public TFormResidual {
  Q_OBJECT

 public:
  explicit TFormEmission(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormEmission() override;

  TQ6CustomEntryField* sfGHG;
  TQ6CustomEntryField* sfAcd;
  TQ6CustomEntryField* sfOPP;

 protected:
  /// Unit slot 3: the dimensionless "-" of the equivalents.
  void SetupData() override;
  void SetSimpleData() override;

 private:
  void EquivalentExit(TQ6CustomEntryField& field);
};

/// Electricity and heat: the price per energy.
class TFormImmat : public TFormLirvoObjectCat {
  Q_OBJECT

 public:
  explicit TFormImmat(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormImmat() override;

  TQ6CustomEntryField* sfCost;

 protected:
  /// Unit slot 1: currency per "energy for costs".
  void SetupData() override;
  void SetUnitData() override;

 private:
  void CostExit();
};

/// Carriers that are not burnt: the energy content (the reciprocal of the
/// specific weight) and the price per energy.
class TFormNonfuel : public TFormProduct {
  Q_OBJECT

 public:
  /// The specific weight (kg per TJ) an energy content of 0 stores.
  static constexpr double kSpecWeightOfNoEnergy = 1e10;

  explicit TFormNonfuel(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormNonfuel() override;

  TQ6CustomEntryField* sfSpecWeight;
  TQ6CustomEntryField* sfCost;

  /// The inherited refresh, then the energy content again (a refreshed
  /// field would show a number in place of "n/a").
  void UpDateUnit(const TEinheit& unit) override;

 protected:
  /// Unit slots 1: energy per mass, 2: currency per "energy for costs".
  void SetupData() override;
  void SetUnitData() override;

 private:
  void SpecWeightExit();
  void CostExit();
};

/// Materials: the neutralisation capacity and the price per mass.
class TFormStoff : public TFormProduct {
  Q_OBJECT

 public:
  explicit TFormStoff(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormStoff() override;

  TQ6CustomEntryField* sfNeutralCap;
  TQ6CustomEntryField* sfCost;

 protected:
  /// Unit slot 1: currency per mass.
  void SetupData() override;
  void SetSimpleData() override;
  void SetUnitData() override;

 private:
  void NeutralCapExit();
  void CostExit();
};

/// Resources: the kind (non-renewable, renewable, secondary) and the four
/// assessment grades, whose group is kept out of sight.
class TFormRessource : public TFormLirvoObjectCat {
  Q_OBJECT

 public:
  explicit TFormRessource(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormRessource() override;

  QGroupBox* rgKind;
  QButtonGroup* KindButtons;
  QGroupBox* gbFactors;
  /// "Reststoff", "Unfall", "Mikroökologie", "Fläche"; -4 .. 0.
  std::array<QSlider*, 4> tbFactors{};

 protected:
  void SetSimpleData() override;

 private:
  void KindClicked(int index);
  void FactorChanged(int aspect, int value);
};

}  // namespace lirvo

#endif
