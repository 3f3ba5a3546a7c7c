/// The turnover window: the throughput of every process in every option of
/// the computed scenario, one row per process in the display unit of its
/// output, with sort orders, a filter of small values and the explanation of
/// a turnover by the demands that make it up.
#ifndef UI_VIEWS_TURNOVER_WINDOW_H
#define UI_VIEWS_TURNOVER_WINDOW_H

#include "core/guid.h"
#include "project/result_figures.h"
#include "ui/framework/result_window.h"

#include <QString>

#include <string>
#include <vector>

class QAction;

namespace lirvo {

class TProzess;
class TQ6Table;
class TGridModel;
class TScenario;

/// One row of the turnover list.
struct TTurnoverItem {
  std::string ProcName;
  std::string Product;
  std::string UnitName;
  /// The turnover of option 1 in base units (the key of the amount order).
  double Turnover = 0;
  /// The process, held by GUID so that a deleted one shows nothing.
  TGUID Proc;
};

enum class TTurnoverSort { Alpha, Product, Unit, Value };

/// Sorts the rows: by name; by product, then name; by unit, then name; by
/// unit, then turnover largest first, then name. Names compare by bytes.
void SortTurnoverItems(std::vector<TTurnoverItem>& items, TTurnoverSort order);

/// The turnover table. The rows and option columns belong to the scenario the
/// window was filled for; the cells read the turnovers at every paint, and
/// only while those are that scenario's (computed for it, and no other
/// scenario computed since). Opening it again refills it for the current
/// scenario.
///
/// Grid: column 0 the process, 1 the product, 2 the unit, 3.. the options;
/// data row r is list row r - 1.
class TFormTurnover : public TResultWindow {
  Q_OBJECT

 public:
  TFormTurnover();
  ~TFormTurnover() override;

  TQ6Table& Table() const { return *TblTurnover; }
  TGridModel& Model() const;
  const std::vector<TTurnoverItem>& Items() const { return TurnoverList; }
  TTurnoverSort SortOrder() const { return FSort; }
  bool HidesSmallValues() const { return minValue > 0; }
  /// The scenario the rows belong to; nullptr when none (or gone). Borrowed.
  TScenario* BoundScenario() const;
  int OptionCount() const { return FOptions; }
  /// True while the cells show values: the processes hold the bound
  /// scenario's turnovers (TurnoverScenario) with as many options as columns.
  bool ShowsValues() const;
  /// The process of data row `row`; nullptr outside the list or when gone.
  TProzess* RowProcess(int row) const;
  /// The value option cell (col, row) shows, in display units.
  double CellValue(int col, int row) const;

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
  void CalcStateChanged(TCalcState state) override;

 protected:
  bool RefreshForCurrentScenario() override;
  TCalcState NeededCalcState() const override;

 private:
  void BuildControls();
  void FillList();
  void Bind();
  void ApplySort(TTurnoverSort order);
  QString ColumnName(int col) const;

  TQ6Table* TblTurnover = nullptr;
  QAction* miSortAlpha = nullptr;
  QAction* miSortProduct = nullptr;
  QAction* miSortUnit = nullptr;
  QAction* miSortValue = nullptr;
  QAction* miHideSmallValues = nullptr;
  double minValue = 0;
  TTurnoverSort FSort = TTurnoverSort::Alpha;
  std::vector<TTurnoverItem> TurnoverList;
  TGUID FActScen;
  int FOptions = 0;
};

/// Puts the turnover window's factory into the window manager.
void RegisterTurnoverWindow();

}  // namespace lirvo

#endif
