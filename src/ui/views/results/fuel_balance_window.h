/// The fuel-balance window: the energy of every fuel product that the
/// combustion plants and vehicles take in each option of the computed
/// scenario, and the explanation of a cell by the processes that make it.
#ifndef UI_VIEWS_RESULTS_FUEL_BALANCE_WINDOW_H
#define UI_VIEWS_RESULTS_FUEL_BALANCE_WINDOW_H

#include "core/guid.h"
#include "project/fuel_balance.h"
#include "ui/framework/windows/result_window.h"

#include <QString>

#include <string>
#include <vector>

class QLabel;

namespace lirvo {

class TFuelBalanceModel;
class TGridModel;
class TQ6BasicTable;
class TScenario;

/// The fuel balance. Its grid model (TFuelBalanceModel) holds the balance
/// formed when it was filled. Opening the window again fills it for the
/// current scenario; otherwise it stays with its own scenario: computing that
/// scenario anew, or its "Berechnen", fills it for that scenario, whatever
/// is current.
class TFormFuelBalance : public TResultWindow {
  Q_OBJECT

 public:
  TFormFuelBalance();
  ~TFormFuelBalance() override;

  TQ6BasicTable& Table() const { return *TblFuelBalance; }
  TGridModel& Model() const;
  TFuelBalanceModel& BalanceModel() const;
  /// The label with the energy unit and heating-value basis (borrowed).
  QLabel& UnitLabel() const { return *LblUnit; }
  /// The line under it that says which processes the balance counts (borrowed).
  QLabel& ScopeLabel() const { return *LblScope; }
  const TFuelBalance& Balance() const;
  /// The scenario the balance was formed for; null when none.
  const TGUID& BoundScenario() const;
  /// The value cell (col, row) shows in the display unit and on the heating
  /// value the settings choose; NaN when it is not defined; 0 outside.
  double CellValue(int col, int row) const;
  /// The explanation of a value cell as a report window; a zero cell only
  /// says that zeros need no explanation; nothing for the heading cells.
  void Explain(int col, int row);

  void UpDateUnit(const TEinheit& unit) override;
  void ProjectReplaced() override;
  /// Out of date when the processes no longer hold the bound scenario's
  /// turnovers (another scenario computed, or a change since); filled again
  /// when they are computed anew.
  void CalcStateChanged(TCalcState state) override;

 protected:
  bool RefreshForCurrentScenario() override;
  /// Computes the bound scenario, which stays what it is, or the current
  /// one when the window has none.
  bool RefreshForOwnScenario() override;
  TCalcState NeededCalcState() const override;
  /// The scenario the balance was formed for.
  const TLirvoRootObject* ShownScenario() const override;

 private:
  void BuildControls();
  /// The bound scenario; nullptr when none or gone. Borrowed.
  TScenario* OwnScenario() const;
  /// Forms the balance of `scenario` from the turnovers held now, when they
  /// are that scenario's; false otherwise.
  bool Fill(const TScenario& scenario);
  void ShowUnit();

  QLabel* LblUnit = nullptr;
  QLabel* LblScope = nullptr;
  TQ6BasicTable* TblFuelBalance = nullptr;
};

/// Puts the fuel-balance window's factory into the window manager.
void RegisterFuelBalanceWindow();

}  // namespace lirvo

#endif
