/// The three table kinds every window uses. None holds data: each asks its
/// owner window through callbacks for names, values and edit rights and
/// hands edited values back the same way. Values pass to and from the owner
/// in base units; the tables show them in their display unit.
#ifndef UI_FRAMEWORK_EVENT_TABLES_H
#define UI_FRAMEWORK_EVENT_TABLES_H

#include "ui/framework/table_grid.h"

#include <functional>

class QAction;

namespace lirvo {

class TSimpleUnit;

/// The general grid with typed columns. Cell values come from OnGetCellData
/// and typed edits go to OnSetCellData; a pasted cell takes the same way
/// into read-write cells.
class TQ6Table : public TQ6BasicTable {
  Q_OBJECT

 public:
  explicit TQ6Table(QWidget* parent = nullptr);

  std::function<TCanEdit(int col, int row)> OnGetCanEdit;
  std::function<QString(int col)> OnGetColName;
  std::function<QString(int row)> OnGetRowName;
  std::function<TColType(int col)> OnGetColType;
  /// May change the default width of a column.
  std::function<void(int col, int& width)> OnGetColWidth;
  /// May change the background of any cell.
  std::function<void(int col, int row, QColor& colour)> OnGetCustomColor;
  /// Fills the value of a data cell; `cell.ct` is set already.
  std::function<void(int col, int row, TQ6CellInfo& cell)> OnGetCellData;
  /// A typed or pasted value of a read-write cell.
  std::function<void(int col, int row, const TQ6CellInfo& cell)> OnSetCellData;
  /// The items of a combo-box cell.
  std::function<QStringList(int col, int row)> OnGetComboItems;
  std::function<void(int col, int row)> OnDoDelete;
  std::function<void(int col, int row)> OnDoExplain;
  std::function<void(int col, int row)> OnDoInsert;
  /// Clears every callback above: for an owner that goes before the grid.
  void DetachHandlers();

  /// Offer "Tabelle einfügen".
  bool CanPaste() const { return FCanPaste; }
  void SetCanPaste(bool canPaste);
  /// Lines of text in the heading row, held between 1 and 4.
  int HeaderLines() const { return FHeaderLines; }
  void SetHeaderLines(int lines);
  /// Decimals of fixed-point cells; the settings value "comma" until set.
  void SetDecimalPlaces(int decimals) { FDecimalPlaces = decimals; }

  /// OnGetColType; else ct_String for column 0 and ct_Double for the others.
  TColType GetColType(int col) const;
  QString GetColName(int col) const override;
  QString GetRowName(int row) const override;
  /// Hidden cells are empty texts, row 0 the column name, column 0 the row
  /// name; every other cell is of its column's type with the owner's value.
  void GetCellInfo(int col, int row, TQ6CellInfo& cell) const override;
  /// A pasted cell goes to the owner when the cell is read-write.
  void SetCellInfo(int col, int row, const TQ6CellInfo& cell) override;
  /// OnGetCanEdit; else read-write for data cells, read-only for the heading
  /// row and column 0.
  TCanEdit CellEditRight(int col, int row) const override;
  std::optional<QColor> CellBackground(int col, int row, TCanEdit edit) const override;
  QStringList ComboItems(int col, int row) const override;
  TFieldFormat NumberFormat(int col, TColType ct) const override;
  bool StoreEdit(int col, int row, const TQ6CellInfo& cell) override;

  /// Repaints column `col` from row `first` to `last` (-1: the last row).
  void RedrawCol(int col, int first, int last);
  void RedrawRow(int row);
  /// Renews the menu items for callbacks assigned after the grid was built.
  void RebuildPopupMenu();

 protected:
  void BuildPopupMenu() override;
  void UpdatePopupMenu() override;
  int ColWidth(int col) const override;

 private:
  bool FCanPaste = false;
  int FHeaderLines = 1;
  std::optional<int> FDecimalPlaces;
};

/// Two columns: the names of the rows and one value each in a unit, with an
/// optional sum row over the values shown.
class TQ6OneColTable : public TQ6BasicTable {
  Q_OBJECT

 public:
  explicit TQ6OneColTable(QWidget* parent = nullptr);

  std::function<int()> OnGetColWidthName;
  /// The value of a data row in the base unit.
  std::function<double(int row)> OnGetData;
  std::function<QString(int row)> OnGetName;
  /// A typed value of a data row in the base unit.
  std::function<void(int row, double value)> OnSetData;
  /// May change the edit right of the value cell of a row.
  std::function<void(int col, int row, TCanEdit& edit)> OnTestProtected;
  /// May change the background of an editable value.
  std::function<void(int row, QColor& colour)> OnGetCustomColor;
  /// Clears every callback above: for an owner that goes before the grid.
  void DetachHandlers();

  /// The unit of the values (borrowed; the dimensionless "-" by default).
  const TSimpleUnit& Einheit() const { return *FEinheit; }
  /// Takes the unit (it must outlive its use here) and heads column 1 with its bracketed name.
  void SetEinheit(const TSimpleUnit& unit);
  void SetHeaderLeft(const QString& text);
  void SetHeaderRight(const QString& text);
  bool Scientific() const { return FScientific; }
  void SetScientific(bool scientific);

  /// The value shown in a data row (display unit): the sum of the rows above
  /// on the sum row; OnGetData times the unit's factor; else the row number.
  double RowValue(int row) const;
  QString GetColName(int col) const override;
  /// "Summe" on the sum row; else OnGetName; else "Name %d".
  QString GetRowName(int row) const override;
  void GetCellInfo(int col, int row, TQ6CellInfo& cell) const override;
  TCanEdit CellEditRight(int col, int row) const override;
  std::optional<QColor> CellBackground(int col, int row, TCanEdit edit) const override;
  std::optional<QColor> CellForeground(int col, int row, TCanEdit edit) const override;
  TFieldFormat NumberFormat(int col, TColType ct) const override;
  /// Hands an edited value back in the base unit.
  bool StoreEdit(int col, int row, const TQ6CellInfo& cell) override;

 protected:
  int ColWidth(int col) const override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  /// Makes the table as wide as its two columns and a vertical scroll bar.
  void FitWidth();

  const TSimpleUnit* FEinheit;
  QString FHeader[2];
  bool FScientific = true;
};

/// The auxiliary inputs of a process: supplier, product, amount, transport
/// and transport distance, with an optional sum row over the amounts.
class TQ6AuxTable : public TQ6BasicTable {
  Q_OBJECT

 public:
  explicit TQ6AuxTable(QWidget* parent = nullptr);

  std::function<QString(int row)> OnGetSourceName;
  std::function<QString(int row)> OnGetProductName;
  std::function<QString(int row)> OnGetTransportName;
  std::function<double(int row)> OnGetProductValue;
  std::function<void(int row, double value)> OnSetProductValue;
  std::function<double(int row)> OnGetTransportLength;
  std::function<void(int row, double value)> OnSetTransportLength;
  /// May change the background of an editable amount or distance.
  std::function<void(int col, int row, QColor& colour)> OnGetCustomColor;

  const TSimpleUnit& EinheitMenge() const { return *FEinheitMenge; }
  void SetEinheitMenge(const TSimpleUnit& unit);
  const TSimpleUnit& EinheitLength() const { return *FEinheitLength; }
  void SetEinheitLength(const TSimpleUnit& unit);
  void SetLabelSource(const QString& text);
  void SetLabelProduct(const QString& text);
  bool Scientific() const { return FScientific; }
  void SetScientific(bool scientific);

  /// Amount and distance of a data row in their display units; the row
  /// number without the callback.
  double Amount(int row) const;
  double Distance(int row) const;
  QString GetColName(int col) const override;
  QString GetRowName(int row) const override;
  void GetCellInfo(int col, int row, TQ6CellInfo& cell) const override;
  TCanEdit CellEditRight(int col, int row) const override;
  std::optional<QColor> CellBackground(int col, int row, TCanEdit edit) const override;
  TFieldFormat NumberFormat(int col, TColType ct) const override;
  bool StoreEdit(int col, int row, const TQ6CellInfo& cell) override;

 protected:
  int ColWidth(int col) const override;

 private:
  const TSimpleUnit* FEinheitMenge;
  const TSimpleUnit* FEinheitLength;
  QString FLabelSource;
  QString FLabelProduct;
  bool FScientific = true;
};

}  // namespace lirvo

#endif
