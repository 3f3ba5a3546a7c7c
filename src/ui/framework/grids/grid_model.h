/// The item model every grid of the program shows: the cell rules (type,
/// value, edit right, colours, sum row, combo items) of one grid over the
/// model objects and the delegate that edits its cells.
///
/// Grid coordinates follow the tables' convention: row 0 is the heading row
/// (the view's horizontal header), column 0 the name column, data rows count
/// from 1; the sum row, when shown, is the last row. Model row r is grid row
/// r + 1.
#ifndef UI_FRAMEWORK_GRIDS_GRID_MODEL_H
#define UI_FRAMEWORK_GRIDS_GRID_MODEL_H

#include "core/context.h"
#include "core/lirvo_list.h"
#include "core/root_object.h"
#include "ui/framework/base/model_notices.h"
#include "ui/framework/controls/number_text.h"
#include "ui/framework/grids/table_cells.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStyledItemDelegate>

#include <optional>

namespace lirvo {

/// The base of every grid's model. It holds no cell data: derived models
/// read the model objects (held by GUID) on every call through the cell-rule
/// hooks below and store typed edits through their setters. The base turns
/// the hooks into roles, flags and validated edits, keeps the shape it last
/// reported to the views, and repaints when a change notice concerns it.
class TGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum TRole {
    /// The cell's value as TQ6CellInfo::AsVariant gives it.
    RawValueRole = Qt::UserRole + 1,
    /// The cell's TColType as an int.
    CellTypeRole,
    /// The cell's TCanEdit as an int.
    CanEditRole,
    /// True on the sum row.
    SumRowRole,
    /// The items of a combo-box cell (QStringList).
    ComboItemsRole,
  };

  explicit TGridModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  /// Takes an edit of a read-write cell: a number (a double, or a text in the
  /// user's notation) for number cells, an integer, a text, an item index
  /// for combo boxes, a check state. Refuses (false, nothing stored) a value
  /// that does not fit the cell's type; a cell that is not read-write.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // The shape as the views know it.
  int ColCount() const { return FShape.Cols; }
  /// The grid's rows, heading row and sum row included.
  int RowLimit() const { return FShape.Rows; }
  /// The last row is a sum row.
  bool ShowSum() const { return FShape.Sum; }
  bool IsSumRow(int row) const { return FShape.Sum && row == FShape.Rows - 1; }
  /// The data rows: RowLimit less the heading row and, with ShowSum, the sum row.
  int ActiveLines() const { return FShape.Rows - 1 - (FShape.Sum ? 1 : 0); }
  // A fixed shape, for models that don't follow one of the model objects.
  void SetColCount(int count);
  void SetRowLimit(int limit);
  void SetActiveLines(int lines);
  /// Switching the sum row on keeps RowLimit, so the last data row becomes the sum row.
  void SetShowSum(bool show);

  // The cell rules.
  virtual QString ColName(int col) const;
  virtual QString RowName(int row) const;
  /// The content of column `col`, row `row` (the heading row and the name
  /// column included).
  virtual TQ6CellInfo Cell(int col, int row) const = 0;
  /// May the user change, only see, or not see the cell: the heading row,
  /// the name column and the sum row are read-only in the base.
  virtual TCanEdit EditRight(int col, int row) const;
  /// The cell's background; nothing for the view's normal one. The base
  /// paints read-only and hidden cells in the button colour.
  virtual std::optional<QColor> Background(int col, int row, TCanEdit edit) const;
  /// The cell's text colour; nothing for the normal one.
  virtual std::optional<QColor> Foreground(int col, int row, TCanEdit edit) const;
  /// The items of a combo-box cell.
  virtual QStringList ComboItems(int col, int row) const;
  /// How a number cell is written and edited: ct_Fix fixed-point with the
  /// decimals of the settings, otherwise engineering notation.
  virtual TFieldFormat NumberFormat(int col, TColType ct) const;
  /// A typed edit of a read-write cell; false when it was not taken. The
  /// base takes nothing.
  virtual bool StoreEdit(int col, int row, const TQ6CellInfo& cell);
  /// A cell pasted from a copied table (of the cell's type); the base hands
  /// it to StoreEdit when the cell is read-write and no sum.
  virtual void PasteCell(int col, int row, const TQ6CellInfo& cell);
  /// The width of column `col` in pixels, which the grid widget gives it; 80 in the base.
  virtual int ColWidth(int col) const;
  /// The text the grid shows for the cell.
  QString DisplayText(int col, const TQ6CellInfo& cell) const;

  // Repaints.
  /// Takes the shape the model objects ask for now and shows everything anew.
  void Reset();
  /// Every cell and heading may show something else.
  void Repaint();
  /// Cells of column `col`, grid rows `first` to `last` (-1: the last row).
  void RepaintCol(int col, int first, int last);
  void RepaintRow(int row);
  /// Follows the model objects: a changed shape resets, else every cell repaints.
  void Refresh();

 signals:
  /// A typed edit of grid cell (col, row) was stored.
  void CellEdited(int col, int row);

 protected:
  struct TGridShape {
    int Cols = 2;
    int Rows = 2;
    bool Sum = false;
    bool operator==(const TGridShape&) const = default;
  };
  /// The shape the model objects ask for now; the base keeps the one set.
  virtual TGridShape WantedShape() const { return FShape; }
  /// Whether a change of `object` shows in this grid; nothing does in the base.
  virtual bool Shows(const TLirvoRootObject& object) const;
  /// Whether the grid shows results, which follow the calculation state.
  virtual bool ShowsResults() const { return false; }

 private:
  /// True for an index of this model inside the grid.
  bool IsCell(const QModelIndex& index) const;
  /// Takes `shape` within a reset.
  void Reshape(const TGridShape& shape);
  void ListenToNotices();

  TGridShape FShape;
};

/// The editors of grid cells, chosen by the cell's type: a line edit that
/// takes only numbers in the user's notation for ct_Fix and ct_Double, one
/// for integers, a drop-down list for combo boxes, a line edit of at most
/// 255 characters for texts. Check boxes need no editor. Works on any
/// TGridModel.
class TGridCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  /// Hands the edited value to the model; a number text that does not parse
  /// is refused and the cell keeps its value.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

}  // namespace lirvo

#endif
