/// A typed grid model over cells a test keeps, and a TQ6Table over it: what
/// an owner window's model does with its model objects, done with a map.
#ifndef TESTS_UI_FRAMEWORK_CELL_STORE_MODEL_H
#define TESTS_UI_FRAMEWORK_CELL_STORE_MODEL_H

#include "ui/framework/grids/grid_kinds.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace lirvo::test {

/// The cells of a typed grid as a test keeps them: column 1 numbers, column
/// 2 integers, column 3 a combo box, column 4 check boxes, column 5 texts,
/// further columns numbers (Types may say otherwise); columns named
/// "Spalte n", rows "Zeile n" unless ColNames or RowNames name them. Cells
/// are read on every call, so a change shows at once; every stored edit is
/// logged in Writes.
class TCellStoreModel : public TTypedGridModel {
 public:
  std::map<std::pair<int, int>, TQ6CellInfo> Cells;
  std::vector<std::pair<int, int>> Writes;
  QStringList Items{QStringLiteral("Kohle"), QStringLiteral("Gas"), QStringLiteral("Öl")};
  std::vector<TColType> Types{TColType::ct_String,   TColType::ct_Double,   TColType::ct_Long,
                              TColType::ct_ComboBox, TColType::ct_CheckBox, TColType::ct_String};
  std::map<int, QString> ColNames;
  std::map<int, QString> RowNames;

  TQ6CellInfo& At(int col, int row) { return Cells[{col, row}]; }

  TColType ColType(int col) const override {
    return col >= 0 && col < static_cast<int>(Types.size()) ? Types[static_cast<std::size_t>(col)]
                                                            : TColType::ct_Double;
  }
  QString ColName(int col) const override {
    const auto named = ColNames.find(col);
    return named != ColNames.end() ? named->second : QStringLiteral("Spalte %1").arg(col);
  }
  QString RowName(int row) const override {
    const auto named = RowNames.find(row);
    return named != RowNames.end() ? named->second : QStringLiteral("Zeile %1").arg(row);
  }
  QStringList ComboItems(int /*col*/, int /*row*/) const override { return Items; }
  bool StoreEdit(int col, int row, const TQ6CellInfo& cell) override {
    Writes.emplace_back(col, row);
    Cells[{col, row}] = cell;
    return true;
  }

  /// Fills every data cell of `cols` columns and `rows` rows (the heading
  /// row and name column counted) with values that tell the cells apart.
  void Fill(int cols, int rows, int seed) {
    for (int col = 1; col < cols; ++col)
      for (int row = 1; row < rows; ++row) {
        TQ6CellInfo cell;
        cell.ct = ColType(col);
        const int n = seed + 100 * col + row;
        cell.ciFloat = n + 0.25;
        cell.ciLong = cell.ct == TColType::ct_ComboBox ? n % 3 : n;
        cell.ciName = cell.ct == TColType::ct_ComboBox ? Items[n % 3] : QStringLiteral("Text %1").arg(n);
        cell.ciChecked = n % 2 == 0;
        At(col, row) = cell;
      }
  }

 protected:
  void FillCell(int col, int row, TQ6CellInfo& cell) const override {
    const auto found = Cells.find({col, row});
    if (found != Cells.end()) cell = found->second;
  }
};

/// A TQ6Table over a new model of type TModel, which the test reaches as Store().
template <class TModel = TCellStoreModel>
class TStoreTable : public TQ6Table {
 public:
  explicit TStoreTable(QWidget* parent = nullptr) : TQ6Table(std::make_unique<TModel>(), parent) {}
  TModel& Store() const { return static_cast<TModel&>(Model()); }
};

}  // namespace lirvo::test

#endif
