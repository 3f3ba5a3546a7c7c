/// The selection lists of the result charts and scenario windows as item
/// models: the emission kinds of one list (fixed kinds, then the project's
/// user products of that list) and the options of a scenario.
#ifndef UI_FRAMEWORK_CONTROLS_SELECTION_LISTS_H
#define UI_FRAMEWORK_CONTROLS_SELECTION_LISTS_H

#include "core/guid.h"
#include "refdata/emission_catalogue.h"

#include <QAbstractListModel>

class QComboBox;

namespace lirvo {

class TLirvoObject;
class TScenario;

/// One emission selection list: the fixed kinds in list order, then the
/// products of the product collection's filtered list of that kind. The
/// number of product rows is taken at Refresh (the lists change when the
/// product collection filters again); names are read whenever asked.
class TEmissionListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum TRole {
    /// The fixed emission index of the row; no value for a product row.
    EmissionIndexRole = Qt::UserRole + 1,
    /// The GUID of a product row as text; no value for a fixed kind.
    GuidRole,
  };

  explicit TEmissionListModel(TEmissionList list, QObject* parent = nullptr);

  TEmissionList List() const { return FList; }
  /// Takes the product rows anew from the product collection.
  void Refresh();
  /// The product of `row`; nullptr for a fixed kind, outside the rows, or
  /// when the filtered list no longer reaches it. Borrowed.
  TLirvoObject* ProductAt(int row) const;
  /// How many rows are fixed kinds.
  int FixedCount() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  /// The number of products in the collection's filtered list now; 0 without products.
  int LiveProductCount() const;

  TEmissionList FList;
  int FProductRows = 0;
};

/// The options of one scenario, by slot: "GetOptionName" of 1..CountOptions.
/// The scenario is held by GUID and found again on every access; Refresh
/// takes the number of options anew.
class TScenarioOptionModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit TScenarioOptionModel(QObject* parent = nullptr);

  /// Lists the options of `scenario` (none for nullptr).
  void SetScenario(const TScenario* scenario);
  /// The listed scenario, looked up in the scenario collection; nullptr when
  /// it is not there (any more). Borrowed.
  TScenario* Scenario() const;
  /// Takes the number of options anew (after an option was inserted or deleted).
  void Refresh();

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  TGUID FScenario;
  int FRows = 0;
};

/// Shows the emission selection list `list` in `combo` (a model the combo
/// owns) and selects the entry at the 1-based `position`.
void FillEmissionCombo(QComboBox& combo, TEmissionList list, int position);
/// Shows the options of `scenario` in `combo` (a model the combo owns) and
/// selects the entry of option `newIndex` (1-based).
void FillOptionCombo(QComboBox& combo, const TScenario& scenario, int newIndex);

}  // namespace lirvo

#endif
