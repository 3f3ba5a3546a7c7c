/// The turnover window: the throughput of every process in every option of
/// the computed scenario, one row per process in the display unit of its
/// output, with sort orders, a filter of small values and the explanation of
/// a turnover by the demands that make it up.
#ifndef UI_VIEWS_RESULTS_TURNOVER_WINDOW_H
#define UI_VIEWS_RESULTS_TURNOVER_WINDOW_H

#include "core/guid.h"
#include "project/result_figures.h"
#include "ui/framework/windows/result_window.h"
#include "ui/views/results/turnover_model.h"

#include <QString>

#include <string>
#include <vector>

class QAction;

namespace lirvo {

class TProzess;
class TQ6BasicTable;
class TScenario;

/// The turnover window: a table over a turnover model (turnover_model.h),
/// bound to the scenario the window was filled for, with the sort orders and
/// the filter in its popup. Opening it again refills it for the current
/// scenario; its "Berechnen" computes and refills it for its own.
///
/// Grid: column 0 the process, 1 the product, 2 the unit, 3.. the options;
/// data row r is list row r - 1.
class TFormTurnover : public TResultWindow {
  Q_OBJECT

 public:
  TFormTurnover();
  ~TFormTurnover() override;

  TQ6BasicTable& Table() const { return *TblTurnover; }
  TTurnoverModel& Model() const { return *FModel; }
  const std::vector<TTurnoverItem>& Items() const { return FModel->Items(); }
  TTurnoverSort SortOrder() const { return FModel->SortOrder(); }
  bool HidesSmallValues() const { return FModel->HidesSmallValues(); }
  /// The scenario the rows belong to; nullptr when none (or gone). Borrowed.
  TScenario* BoundScenario() const { return FModel->BoundScenario(); }
  int OptionCount() const { return FModel->OptionCount(); }
  /// True while the cells show values: the processes hold the bound
  /// scenario's turnovers (TurnoverScenario) with as many options as columns.
  bool ShowsValues() const { return FModel->ShowsValues(); }
  /// The process of data row `row`; nullptr outside the list or when gone.
  TProzess* RowProcess(int row) const { return FModel->RowProcess(row); }
  /// The value option cell (col, row) shows, in display units.
  double CellValue(int col, int row) const { return FModel->CellValue(col, row); }

  /// Sorts the rows as the popup items do.
  void Sort(TTurnoverSort order);
  /// Switches the filter of values up to 1 on or off, then sorts by name.
  void SetHideSmallValues(bool hide);
  /// The click on heading cell `col`.
  void HeadingClicked(int col);
  /// The popup item of a sort order or of the filter (borrowed).
  QAction* SortAction(TTurnoverSort order) const;
  QAction* FilterAction() const { return miHideSmallValues; }
  /// The explanation of an option cell as a report window; nothing for the
  /// name columns and while the cells show no values.
  void Explain(int col, int row);

  void UpDateUnit(const TEinheit& unit) override;
  void ProjectReplaced() override;
  /// Out of date while the processes do not hold the bound scenario's
  /// turnovers as the model is now (another scenario computed, or a change).
  void CalcStateChanged(TCalcState state) override;

 protected:
  bool RefreshForCurrentScenario() override;
  /// Computes the bound scenario, which stays what it is, or the current
  /// one when the window has none.
  bool RefreshForOwnScenario() override;
  TCalcState NeededCalcState() const override;
  const TLirvoRootObject* ShownScenario() const override;

 private:
  void BuildControls();
  /// Binds the rows to `scenario` after its turnovers were brought up to
  /// date (`computed`: they are); answers whether the cells show values.
  bool Refill(const TScenario* scenario, bool computed);
  /// Whether the processes hold the bound scenario's turnovers as the model is now.
  bool Holds() const;
  /// Checks the popup item of the model's sort order.
  void ShowSortOrder();

  TQ6BasicTable* TblTurnover = nullptr;
  TTurnoverModel* FModel = nullptr;  ///< owned by the table
  QAction* miSortAlpha = nullptr;
  QAction* miSortProduct = nullptr;
  QAction* miSortUnit = nullptr;
  QAction* miSortValue = nullptr;
  QAction* miHideSmallValues = nullptr;
};

/// Puts the turnover window's factory into the window manager.
void RegisterTurnoverWindow();

}  // namespace lirvo

#endif
