/// The editor window of a flue-gas treatment technology: its cost and
/// energy data, its capacity range and lifetime, the sorbent with its
/// stoichiometry, and the removal efficiency per pollutant. Every control
/// writes into the treatment through its setter as soon as it is left or
/// changed.
#ifndef UI_EDITORS_PROCESS_FILTER_WINDOW_H
#define UI_EDITORS_PROCESS_FILTER_WINDOW_H

#include "ui/editors/object_editor_cat.h"

#include <functional>

class QLabel;

namespace lirvo {

class TFilter;
class TFilterFactorsModel;
class TQ6CustomEntryField;
class TQ6OneColTable;

/// Flue-gas treatment (`TFilter`). Unit slots 1..4: currency per power for
/// costs, currency per power for costs and year, currency per energy for
/// costs, energy per volume.
class TFormFilter : public TFormLirvoObjectCat {
  Q_OBJECT

 public:
  explicit TFormFilter(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormFilter() override;

  /// The edited treatment; nullptr once it is gone. Borrowed.
  TFilter* Filter() const;
  TFilterFactorsModel& FactorsModel() const;

  TQ6CustomEntryField* sfInvestCost;
  TQ6CustomEntryField* sfFixCost;
  TQ6CustomEntryField* sfVarCost;
  TQ6CustomEntryField* sfConsumption;
  TQ6CustomEntryField* sfCapacityFrom;
  TQ6CustomEntryField* sfCapacityTo;
  TQ6CustomEntryField* sfLifetime;
  TQ6CustomComboBox* cbSorbens;
  QLabel* LblSorbens;
  QLabel* lblStoechiometry;
  TQ6CustomEntryField* sfStoechiometry;
  QLabel* lblStoechiometryUnit;
  TQ6OneColTable* TblFactors1;

 protected:
  /// The four derived units, bound to their fields.
  void SetupData() override;
  /// The sorbent suppliers: "Keine", then every process whose output is a
  /// material with a molar mass above 0.
  void FillProcessLists() override;
  void SetSimpleData() override;
  void SetUnitData() override;
  void ShowUnitData() override;

 private:
  /// Runs `setter` on the treatment unless the window is filling its controls.
  void Store(const std::function<void(TFilter&)>& setter);
  /// Stores the number of `field` through `setter` when it holds one that differs from `current`.
  void StoreField(TQ6CustomEntryField& field, double (TFilter::*current)() const, void (TFilter::*setter)(double));
  void InvestCostExit();
  void SorbensChanged();
  /// The supplier's product in the label; stoichiometry shown only with a supplier.
  void ShowSorbens();
};

}  // namespace lirvo

#endif
