/// The item model of the turnover table: the throughput of every process in
/// every option of a computed scenario, one row per process in the display
/// unit of its output, sorted and filtered as the window chooses.
#ifndef UI_VIEWS_RESULTS_TURNOVER_MODEL_H
#define UI_VIEWS_RESULTS_TURNOVER_MODEL_H

#include "core/guid.h"
#include "ui/framework/grids/grid_kinds.h"

#include <string>
#include <vector>

namespace lirvo {

class TProzess;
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
/// model was bound to; the cells read the turnovers whenever a view asks, and
/// show them only while those are that scenario's (computed for it, and no
/// other scenario computed since).
///
/// Grid: column 0 the process, 1 the product, 2 the unit, 3.. the options;
/// data row r is list row r - 1.
class TTurnoverModel : public TTypedGridModel {
  Q_OBJECT

 public:
  static constexpr int kFirstOptionColumn = 3;

  explicit TTurnoverModel(QObject* parent = nullptr);

  /// Lists the processes with a turnover in `scenario` (nullptr: none) in
  /// the order chosen and shows everything anew.
  void Bind(const TScenario* scenario);
  /// Forgets the bound scenario (another project's); the rows stay, without values.
  void Unbind();
  /// Sorts the rows.
  void Sort(TTurnoverSort order);
  /// Lists only the processes with a turnover of at least 1 (display unit)
  /// in some option, or every process with a turnover; then sorts by name.
  void SetHideSmallValues(bool hide);

  const std::vector<TTurnoverItem>& Items() const { return FItems; }
  TTurnoverSort SortOrder() const { return FSort; }
  bool HidesSmallValues() const { return FMinValue > 0; }
  /// The scenario the rows belong to; nullptr when none (or gone). Borrowed.
  TScenario* BoundScenario() const;
  int OptionCount() const { return FOptions; }
  /// True while the cells show values: the processes hold the bound
  /// scenario's turnovers (TurnoverScenario) with as many options as columns.
  bool ShowsValues() const;
  /// The process of data row `row`; nullptr outside the list or when gone. Borrowed.
  TProzess* RowProcess(int row) const;
  /// The option of grid column `col`; 0 for the name columns and outside.
  int OptionOf(int col) const;
  /// The value option cell (col, row) shows, in display units.
  double CellValue(int col, int row) const;

  QString ColName(int col) const override;
  QString RowName(int row) const override;
  TColType ColType(int col) const override;
  TCanEdit EditRight(int col, int row) const override;
  TFieldFormat NumberFormat(int col, TColType ct) const override;
  int ColWidth(int col) const override;

 protected:
  TGridShape WantedShape() const override;
  /// The bound scenario and the listed processes.
  bool Shows(const TLirvoRootObject& object) const override;
  bool ShowsResults() const override { return true; }
  void FillCell(int col, int row, TQ6CellInfo& cell) const override;

 private:
  void FillList();

  std::vector<TTurnoverItem> FItems;
  TTurnoverSort FSort = TTurnoverSort::Alpha;
  double FMinValue = 0;
  TGUID FScenario;
  int FOptions = 0;
};

}  // namespace lirvo

#endif
