/// The grid model of the fuel balance: the balance formed when it was
/// filled, with the names of that scenario's options, so that what it shows
/// always belongs together, whatever is computed later.
#ifndef UI_VIEWS_RESULTS_FUEL_BALANCE_MODEL_H
#define UI_VIEWS_RESULTS_FUEL_BALANCE_MODEL_H

#include "core/guid.h"
#include "project/fuel_balance.h"
#include "ui/framework/grids/grid_kinds.h"

#include <string>
#include <vector>

namespace lirvo {

class TScenario;

/// Grid: column 0 the fuel, 1.. the options; data row r is fuel r - 1. The
/// values are read-only, in the display unit of energy on the heating value
/// the settings choose, in short engineering notation.
class TFuelBalanceModel : public TTypedGridModel {
  Q_OBJECT

 public:
  explicit TFuelBalanceModel(QObject* parent = nullptr);

  /// Forms the balance of `scenario` (nullptr: none) from the turnovers held now.
  void Fill(const TScenario* scenario);
  /// Holds nothing (another project's fuels are no more).
  void Clear();

  const TFuelBalance& Balance() const { return FBalance; }
  /// The scenario the balance was formed for; null when none.
  const TGUID& BoundScenario() const { return FScenario; }
  /// The fuel of data row `row`; nullptr outside. Borrowed.
  const TFuelBalanceRow* RowOf(int row) const;
  /// The name of option `col` (1..).
  const std::string& OptionName(int col) const { return FOptionNames.at(static_cast<std::size_t>(col - 1)); }
  /// `amount` (TJ on the lower heating value) of `fuel` as shown.
  double Shown(const TFuelBalanceRow& fuel, double amount) const;
  /// The value cell (col, row) shows; NaN when it is not defined; 0 outside.
  double CellValue(int col, int row) const;

  QString ColName(int col) const override;
  QString RowName(int row) const override;
  TCanEdit EditRight(int col, int row) const override;
  /// Values shown on the upper heating value have the settings' colour.
  std::optional<QColor> Background(int col, int row, TCanEdit edit) const override;
  TFieldFormat NumberFormat(int col, TColType ct) const override;
  int ColWidth(int col) const override;

 protected:
  TGridShape WantedShape() const override;
  void FillCell(int col, int row, TQ6CellInfo& cell) const override;

 private:
  TFuelBalance FBalance;
  TGUID FScenario;
  std::vector<std::string> FOptionNames;
};

}  // namespace lirvo

#endif
