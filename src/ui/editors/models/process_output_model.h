/// The grid of a real process's direct output and co-products (credits) at
/// the bottom of its editor's data page.
#ifndef UI_EDITORS_MODELS_PROCESS_OUTPUT_MODEL_H
#define UI_EDITORS_MODELS_PROCESS_OUTPUT_MODEL_H

#include "ui/framework/grids/grid_model.h"
#include "ui/framework/windows/object_window.h"

namespace lirvo {

class TRealProzess;

/// Row 1 the direct output, rows 2.. the co-products (row r co-product
/// r - 2); columns: the row's kind, the product, the amount per unit of
/// output (only co-products are typed), the unit and the credited process.
/// A co-product's amount is shown as the process states it (the stored
/// credit value, or what its plant data decide) × the co-product's unit
/// factor / the output unit's factor, and a typed one stored back the other
/// way; an amount the plant data decide is not typed.
class TProcessOutputModel : public TGridModel {
  Q_OBJECT

 public:
  explicit TProcessOutputModel(TLirvoRootObject& process, QObject* parent = nullptr);

  /// The process; nullptr once it is gone. Borrowed.
  TRealProzess* Process() const;
  /// The co-product of grid row `row` (0-based in the process's credits):
  /// row - 2 held between 0 and the last co-product.
  int CreditIndex(int row) const;
  /// The shown amount of co-product `i` (display units); NaN when no amount
  /// belongs to a unit of the process's output.
  double ShownCredit(int i) const;

  QString ColName(int col) const override;
  QString RowName(int row) const override;
  TQ6CellInfo Cell(int col, int row) const override;
  TCanEdit EditRight(int col, int row) const override;
  std::optional<QColor> Background(int col, int row, TCanEdit edit) const override;
  bool StoreEdit(int col, int row, const TQ6CellInfo& cell) override;
  int ColWidth(int col) const override;

 protected:
  TGridShape WantedShape() const override;
  bool Shows(const TLirvoRootObject& object) const override;

 private:
  /// The factor between the stored and the shown amount of co-product `i`.
  double CreditFactor(const TRealProzess& process, int i) const;

  TObjectHandle FProcess;
};

}  // namespace lirvo

#endif
