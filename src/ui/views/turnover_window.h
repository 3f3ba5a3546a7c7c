/// The turnover window: the throughput of every process in every option of
/// the computed scenario, one row per process in the display unit of its
/// output, with sort orders, a filter of small values and the explanation of
/// a turnover by the demands that make it up.
#ifndef UI_VIEWS_TURNOVER_WINDOW_H
#define UI_VIEWS_TURNOVER_WINDOW_H

#include "core/guid.h"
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

/// Whether a process with these turnovers (options 1..n, base units) is
/// listed: some turnover in the display unit (factor `w`) exceeds `minValue`
/// in magnitude.
bool IsListedTurnover(const std::vector<double>& turnovers, double w, double minValue);

/// The load a vehicle's turnover is multiplied by; 1 for every other process.
double TurnoverLoad(const TProzess& process);

/// One demand behind a turnover, in base units of the process's output.
struct TTurnoverDemand {
  std::string Name;
  double Demand = 0;
};

/// What a turnover cell consists of.
struct TTurnoverExplanation {
  /// The process's turnover in the option (without load).
  double Turnover = 0;
  /// The turnover as the cell shows it (× load), base units.
  double Shown = 0;
  double Load = 1;
  /// The demands of other processes, largest first.
  std::vector<TTurnoverDemand> Processes;
  /// The option's own demand on the process.
  double ScenarioDemand = 0;
  /// The share of every demand that counts as the process's turnover: a
  /// conversion with co-products allocated by a rule turns over only its main
  /// output's share of what it is asked for.
  double Allocation = 1;

  double ProcessDemand() const;
  /// Process and option demands together, as far as they are turnover.
  double Sum() const { return (ProcessDemand() + ScenarioDemand) * Allocation; }
  /// Sum less the shown turnover.
  double Difference() const { return Sum() - Shown; }
  /// True when the demands do not give the turnover within the calculation
  /// tolerance (or the comparison is not a number).
  bool Alert() const;
};

/// The explanation of `process`'s turnover in option `opt` of `scenario`
/// from the turnovers and demands held now.
TTurnoverExplanation ExplainTurnover(TProzess& process, const TScenario& scenario, int opt);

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
