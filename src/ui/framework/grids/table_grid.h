/// The grid widget of every table of the program: a view over one grid
/// model (grid_model.h) with a popup menu, copying the whole table to the
/// clipboard, pasting a copied table back and exporting it to a workbook.
/// Grid coordinates are those of the grid model.
#ifndef UI_FRAMEWORK_GRIDS_TABLE_GRID_H
#define UI_FRAMEWORK_GRIDS_TABLE_GRID_H

#include "ui/framework/grids/grid_model.h"

#include <QTableView>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace lirvo {

/// The name of the sheet a table is exported into.
inline const std::string kExportSheetName = "Lirvo Export";

class TQ6BasicTable;

/// How a table reaches a workbook: the library of the outside formats
/// installs it (InstallTableWorkbookExport); without it ExportToExcel does nothing.
struct TTableWorkbookExport {
  /// The sheets offered for an export into `file`: those of the workbook
  /// there and the default sheet name.
  std::function<std::vector<std::string>(const std::filesystem::path& file)> SheetChoices;
  /// Writes `table` into `file` as sheet `sheetName`; raises EQ6Error naming the file.
  std::function<void(const TQ6BasicTable& table, const std::filesystem::path& file, const std::string& sheetName)>
      Write;
};
/// Installs the workbook export of every table (empty members: none).
void InstallTableWorkbookExport(TTableWorkbookExport exporter);
/// The workbook export installed.
const TTableWorkbookExport& TableWorkbookExport();

/// The grid widget. It shows the cells, headings and column widths of its
/// grid model, edits them through TGridCellDelegate and offers the table
/// commands; what the cells hold and who may change them is the model's.
class TQ6BasicTable : public QTableView {
  Q_OBJECT

 public:
  /// A grid showing `model` (the grid owns it), loaded (Loaded).
  explicit TQ6BasicTable(std::unique_ptr<TGridModel> model, QWidget* parent = nullptr);
  ~TQ6BasicTable() override;

  /// Shows `model` from now on (the grid owns it) and applies its column
  /// widths; the previous model goes, and with it the selection model.
  void SetGridModel(std::unique_ptr<TGridModel> model);
  TGridModel& Model() const { return *FModel; }

  // The model's shape and cell rules, for the table commands and the owners.
  int ColCount() const { return FModel->ColCount(); }
  int RowLimit() const { return FModel->RowLimit(); }
  int ActiveLines() const { return FModel->ActiveLines(); }
  bool ShowSum() const { return FModel->ShowSum(); }
  bool IsSumRow(int row) const { return FModel->IsSumRow(row); }
  void SetColCount(int count) { FModel->SetColCount(count); }
  void SetRowLimit(int limit) { FModel->SetRowLimit(limit); }
  void SetActiveLines(int lines) { FModel->SetActiveLines(lines); }
  void SetShowSum(bool show) { FModel->SetShowSum(show); }
  QString GetColName(int col) const { return FModel->ColName(col); }
  QString GetRowName(int row) const { return FModel->RowName(row); }
  /// The cell's content as a value.
  TQ6CellInfo CellInfo(int col, int row) const { return FModel->Cell(col, row); }
  TCanEdit CellEditRight(int col, int row) const { return FModel->EditRight(col, row); }
  QString DisplayText(int col, const TQ6CellInfo& cell) const { return FModel->DisplayText(col, cell); }

  /// Whether the user may insert and delete lines; it chooses the hint.
  bool CanInsert() const { return FCanNew; }
  void SetCanInsert(bool canInsert);
  bool CanExport() const { return FCanExport; }
  void SetCanExport(bool v) { FCanExport = v; }
  bool CanImport() const { return FCanImport; }
  void SetCanImport(bool v) { FCanImport = v; }
  /// Lines of text in the heading row, held between 1 and 4. The row is as
  /// high as that many lines of the heading's font, and each column is at
  /// least as wide as its heading needs to stay within them.
  int HeaderLines() const { return FHeaderLines; }
  void SetHeaderLines(int lines);
  /// The least width of column `col` at which its heading, wrapped at word
  /// ends and in bold (the heading of the current column is bold), takes no
  /// more than HeaderLines() lines; the header's margins included.
  int HeadingWidth(int col) const;
  /// The least width of column `col` at which each figure it shows now is
  /// written whole (the cell's margins included); 0 without figures.
  int FiguresWidth(int col) const;

  /// The popup menu (built by BuildPopupMenu); nullptr before. Owned by the grid.
  QMenu* PopupMenu() const { return FPopupMenu; }
  /// The popup item of `objectName`; nullptr when there is none.
  QAction* FindMenuAction(const QString& objectName) const;
  /// Appends an item with `caption` and `hint` that runs `onClick`; the
  /// item's object name is `objectName`.
  QAction* AddPopupMenuItem(const QString& caption, const QString& hint, const QString& objectName,
                            std::function<void()> onClick);
  /// Appends "Erkläre Wert", which hands the grid position of the current
  /// cell (column, row; -1, -1 for none) to `explain`; the item's object name
  /// is "MenuExplain".
  QAction* AddExplainMenuItem(std::function<void(int col, int row)> explain);
  /// Opens the popup menu at `globalPos` after UpdatePopupMenu.
  void ShowPopupMenu(const QPoint& globalPos);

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
  /// to the model's PasteCell. A damaged block is refused with a message
  /// before any cell is touched.
  void PasteFromClipboard();
  /// Asks for a workbook file and the sheet's name ("Wähle Arbeitsblatt")
  /// and exports the table into it through the installed workbook export;
  /// a failure is shown.
  void ExportToExcel();
  void ImportFromExcel();

 protected:
  /// A grid without a model yet: a derived grid whose model asks the grid
  /// gives it one (SetGridModel) once it is built itself.
  explicit TQ6BasicTable(QWidget* parent);
  /// Runs the set-up a loaded grid gets: the hint, BuildPopupMenu.
  void Loaded();
  /// Adds "Tabelle kopieren"; derived tables add theirs after calling this.
  virtual void BuildPopupMenu();
  /// Called each time the popup menu opens (nothing in the base).
  virtual void UpdatePopupMenu();
  /// Gives every column the width its model asks for, or more where its
  /// heading or its figures need more (HeadingWidth, FiguresWidth), and the
  /// heading row its height.
  void ApplyColumnWidths();
  /// Widens the columns `first` to `last` that have less room than `needs`
  /// gives them (HeadingWidth after a heading changed, FiguresWidth after
  /// values changed); narrows none.
  void WidenColumns(int first, int last, int (TQ6BasicTable::*needs)(int) const);
  /// Sets the hint from CanInsert.
  void UpdateHint();

  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  /// Shows `model` (owned from now on) without asking it anything yet.
  void AdoptModel(std::unique_ptr<TGridModel> model);

  std::unique_ptr<TGridModel> FModel;
  std::unique_ptr<TGridCellDelegate> FDelegate;
  QMenu* FPopupMenu = nullptr;  ///< a child of the grid
  int FHeaderLines = 1;
  bool FCanNew = true;
  bool FCanExport = true;
  bool FCanImport = true;
};

}  // namespace lirvo

#endif
