/// The base of every table of the program: a view over one table model that
/// asks the table (and through it the owner window) for each cell, with
/// active lines, an optional sum row, a popup menu, copying the whole table
/// to the clipboard, pasting a copied table back and exporting it to a
/// workbook.
///
/// Grid coordinates follow the tables' convention: row 0 is the heading row
/// (the view's horizontal header), column 0 the name column, data rows count
/// from 1; the sum row, when shown, is the last row. Model row r is grid row
/// r + 1.
#ifndef UI_FRAMEWORK_TABLE_GRID_H
#define UI_FRAMEWORK_TABLE_GRID_H

#include "ui/framework/number_text.h"
#include "ui/framework/table_cells.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace lirvo {

class TQ6BasicTable;

/// The name of the sheet a table is exported into.
inline const std::string kExportSheetName = "Lirvo Export";

/// The table model of every grid: it holds no cell data, it asks its table.
class TQ6TableModel : public QAbstractTableModel {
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

  explicit TQ6TableModel(TQ6BasicTable& table);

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

  /// Everything changed size or shape (rows, columns).
  void Reset();
  /// Every cell and heading may show something else.
  void Repaint();
  /// Cells of column `col`, grid rows `first` to `last` (-1: the last row).
  void RepaintCol(int col, int first, int last);
  void RepaintRow(int row);

 private:
  /// True for an index of this model inside the grid.
  bool IsCell(const QModelIndex& index) const;

  TQ6BasicTable& FTable;
};

/// The editors of cells, chosen by the cell's type: a line edit that takes
/// only numbers in the user's notation for ct_Fix and ct_Double, one for
/// integers, a drop-down list for combo boxes, a line edit of at most 255
/// characters for texts. Check boxes need no editor.
class TQ6CellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit TQ6CellDelegate(TQ6BasicTable& table);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  /// Hands the edited value to the model; a number text that does not parse
  /// is refused and the cell keeps its value.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 private:
  TQ6BasicTable& FTable;
};

/// The grid base. Derived tables override the virtual operations; the base
/// shows "Col %d" and "Row %d" headings and has no cells of its own.
class TQ6BasicTable : public QTableView {
  Q_OBJECT

 public:
  explicit TQ6BasicTable(QWidget* parent = nullptr);
  ~TQ6BasicTable() override;

  /// Runs the set-up a loaded grid gets: InitCells, the hint, BuildPopupMenu.
  /// Derived tables call it at the end of their constructor.
  void Loaded();

  TQ6TableModel& Model() { return *FModel; }

  int ColCount() const { return FColCount; }
  void SetColCount(int count);
  /// The grid's rows, heading row and sum row included.
  int RowLimit() const { return FRowLimit; }
  void SetRowLimit(int limit);
  /// The data rows: RowLimit less the heading row and, with ShowSum, the sum row.
  int ActiveLines() const;
  void SetActiveLines(int lines);
  /// The last row is a sum row. Switching it on keeps RowLimit, so the last
  /// data row becomes the sum row.
  bool ShowSum() const { return FShowSum; }
  void SetShowSum(bool show);
  bool IsSumRow(int row) const { return FShowSum && row == FRowLimit - 1; }
  /// Whether the user may insert and delete lines; it chooses the hint.
  bool CanInsert() const { return FCanNew; }
  void SetCanInsert(bool canInsert);
  bool CanExport() const { return FCanExport; }
  void SetCanExport(bool v) { FCanExport = v; }
  bool CanImport() const { return FCanImport; }
  void SetCanImport(bool v) { FCanImport = v; }

  /// The popup menu (built by BuildPopupMenu); nullptr before. Owned by the grid.
  QMenu* PopupMenu() const { return FPopupMenu; }
  /// The popup item of `objectName`; nullptr when there is none.
  QAction* FindMenuAction(const QString& objectName) const;
  /// Appends an item with `caption` and `hint` that runs `onClick`; the
  /// item's object name is `objectName`.
  QAction* AddPopupMenuItem(const QString& caption, const QString& hint, const QString& objectName,
                            std::function<void()> onClick);
  /// Opens the popup menu at `globalPos` after UpdatePopupMenu.
  void ShowPopupMenu(const QPoint& globalPos);

  virtual QString GetColName(int col) const;
  virtual QString GetRowName(int row) const;
  /// Fills `cell` with the content of column `col`, row `row`.
  virtual void GetCellInfo(int col, int row, TQ6CellInfo& cell) const = 0;
  /// Stores a pasted cell; the base stores nothing.
  virtual void SetCellInfo(int col, int row, const TQ6CellInfo& cell);
  /// The cell's content as a value.
  TQ6CellInfo CellInfo(int col, int row) const;

  /// May the user change, only see, or not see the cell: the heading row,
  /// the name column and the sum row are read-only in the base.
  virtual TCanEdit CellEditRight(int col, int row) const;
  /// The cell's background; nothing for the view's normal one. The base
  /// paints read-only and hidden cells in the button colour.
  virtual std::optional<QColor> CellBackground(int col, int row, TCanEdit edit) const;
  /// The cell's text colour; nothing for the normal one.
  virtual std::optional<QColor> CellForeground(int col, int row, TCanEdit edit) const;
  /// The items of a combo-box cell.
  virtual QStringList ComboItems(int col, int row) const;
  /// How a number cell is written and edited: ct_Fix fixed-point with the
  /// decimals of the settings, otherwise engineering notation.
  virtual TFieldFormat NumberFormat(int col, TColType ct) const;
  /// A typed edit finished in a read-write cell; false when it was not taken.
  /// The base takes nothing.
  virtual bool StoreEdit(int col, int row, const TQ6CellInfo& cell);
  /// The text the grid shows for the cell.
  QString DisplayText(int col, const TQ6CellInfo& cell) const;

  /// The grid position of the current cell (column, row); (-1, -1) when none.
  QPoint ActiveCell() const;
  /// Repaints every cell and heading.
  void Redraw();

  /// Puts the whole table on the clipboard: tab-separated text, CR LF after
  /// every row, and the private block with the cells of columns 0..30 and
  /// rows 0..100.
  void CopyToClipboard();
  /// Pastes a copied table: asks first, then hands every copied cell that
  /// has a slot, lies inside this grid and has the type of the target cell
  /// to SetCellInfo. A damaged block is refused with a message before any
  /// cell is touched.
  void PasteFromClipboard();
  /// Asks for a workbook file and the sheet's name ("Wähle Arbeitsblatt")
  /// and exports the table into it; a failure is shown.
  void ExportToExcel();
  /// Writes the table into a new workbook `file` with the one sheet
  /// `sheetName`, creating or replacing the file; the file is written only
  /// when every cell was read. Headings go to sheet row 1, row names to
  /// column A, grid cell (c, r) to sheet column c + 1, row r + 1. Raises
  /// EQ6Error naming the file.
  void ExportToExcelFile(const std::filesystem::path& file, const std::string& sheetName = kExportSheetName);
  /// The sheets offered for an export into `file`: those of the workbook there
  /// and the default sheet name.
  static std::vector<std::string> ExportSheetChoices(const std::filesystem::path& file);
  void ImportFromExcel();

 protected:
  /// Installs editors and column widths (the base empties the buffers; the
  /// delegate serves every cell type).
  virtual void InitCells();
  /// Adds "Tabelle kopieren"; derived tables add theirs after calling this.
  virtual void BuildPopupMenu();
  /// Called each time the popup menu opens (nothing in the base).
  virtual void UpdatePopupMenu();
  /// The width of column `col` in pixels; 80 in the base.
  virtual int ColWidth(int col) const;
  /// Gives every column its width.
  void ApplyColumnWidths();
  /// Sets the hint from CanInsert.
  void UpdateHint();

  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

  QString FDummyString;
  double FDummyValue = 0;

 private:
  std::unique_ptr<TQ6TableModel> FModel;
  std::unique_ptr<TQ6CellDelegate> FDelegate;
  QMenu* FPopupMenu = nullptr;  ///< a child of the grid
  int FColCount = 2;
  int FRowLimit = 2;
  bool FShowSum = false;
  bool FCanNew = true;
  bool FCanExport = true;
  bool FCanImport = true;
};

}  // namespace lirvo

#endif
