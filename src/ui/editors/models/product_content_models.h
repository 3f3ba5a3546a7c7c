/// The composition tables of the fuel windows: the volume shares of a gas
/// with methane as the remainder, and the element contents of a solid or
/// liquid fuel on its three bases. Each holds its fuel by GUID and reads it
/// on every call; edits go through the fuel's setters.
#ifndef UI_EDITORS_MODELS_PRODUCT_CONTENT_MODELS_H
#define UI_EDITORS_MODELS_PRODUCT_CONTENT_MODELS_H

#include "refdata/gas_fuels.h"
#include "refdata/solid_liquid_fuels.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/windows/object_window.h"

#include <optional>

namespace lirvo {

/// The fourteen volume shares of a gas in table order (methane first,
/// hydrogen last) with their sum. Methane is read-only: it is the remainder
/// to 100 %. A share that would leave methane less than nothing is refused
/// with a message naming the room left, and nothing changes.
class TGasContentModel : public TOneColGridModel {
  Q_OBJECT

 public:
  /// Heading row, fourteen components and the sum row.
  static constexpr int kRows = 16;

  explicit TGasContentModel(TLirvoRootObject& gas, QObject* parent = nullptr);

  /// The gas; nullptr once it is gone. Borrowed.
  TGas* Gas() const;
  /// The component of data row `row` (1..14); nothing for other rows.
  static std::optional<TContentGas> ComponentOfRow(int row);
  /// Stores `share` (volume %) as the share of `gc` and methane as the
  /// remainder, with one change notice. Methane itself, a share outside
  /// 0..100 and one larger than the room the other components leave are
  /// refused with a message; answers whether the share was stored.
  bool EnterShare(TContentGas gc, double share);

 protected:
  bool Shows(const TLirvoRootObject& object) const override;
  /// The component's formula; "??" for a row without one.
  QString Name(int row) const override;
  double Value(int row) const override;
  bool SetValue(int row, double value) override;
  /// Methane is read-only.
  TCanEdit ValueEditRight(int row, TCanEdit edit) const override;
  int NameWidth() const override { return 80; }

 private:
  TObjectHandle FGas;
};

/// The element contents of a solid or liquid fuel: rows C, H, S, O, N, Cl,
/// F, ash, water and their sum; columns as received, water-free, water- and
/// ash-free. Which cells take input follows the fuel's edit basis (see
/// EditRightOn); carbon is always the remainder.
class TSolidFuelContentModel : public TTypedGridModel {
  Q_OBJECT

 public:
  /// Heading row, nine contents and the sum row.
  static constexpr int kRows = 11;
  static constexpr int kCols = 4;

  explicit TSolidFuelContentModel(TLirvoRootObject& fuel, QObject* parent = nullptr);

  /// The fuel; nullptr once it is gone. Borrowed.
  TFBrennstoff* Fuel() const;
  /// The content of data row `row` (1..9); nothing for other rows.
  static std::optional<TContentSolidFuel> ContentOfRow(int row);
  /// The basis of column `col` (1..3); nothing for other columns.
  static std::optional<TEditState> BasisOfCol(int col);
  /// The edit right of cell (col, row) when contents are entered on `basis`:
  /// H to F on the chosen basis, water always as received, ash as received
  /// except on the water-free basis; the water cell of the water-free
  /// column and the ash and water cells of the water- and ash-free column
  /// are hidden; everything else is read-only.
  static TCanEdit EditRightOn(TEditState basis, int col, int row);

  /// Stores `value` (mass %, clamped to 0..100) typed into cell (col, row)
  /// through the fuel's setters; a composition the fuel refuses is reported
  /// and changes nothing. Answers whether it was stored.
  bool EnterContent(int col, int row, double value);

  TColType ColType(int col) const override;
  QString ColName(int col) const override;
  QString RowName(int row) const override;
  TCanEdit EditRight(int col, int row) const override;
  bool StoreEdit(int col, int row, const TQ6CellInfo& cell) override;
  /// 60 for the names, 150 for the bases.
  int ColWidth(int col) const override;

 protected:
  bool Shows(const TLirvoRootObject& object) const override;
  void FillCell(int col, int row, TQ6CellInfo& cell) const override;

 private:
  TObjectHandle FFuel;
};

}  // namespace lirvo

#endif
