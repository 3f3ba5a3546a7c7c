/// The three table kinds of the program and their models: the general grid
/// with typed columns, the grid of named values in one unit with a sum row,
/// and the grid of a process's auxiliary inputs.
///
/// Each kind comes with a model base whose hooks a grid's own model fills
/// from the model objects (TOneColGridModel, TAuxGridModel), and with a callback model that
/// asks its table's owner through std::function members instead. Every
/// window's grid has a model of its own (the result, turnover, fuel-balance
/// and editor grids); the callback form stays for small tables whose owner
/// holds the values itself. New grids derive a model. Values pass to and from the hooks and callbacks in
/// base units; the tables show them in their display unit.
#ifndef UI_FRAMEWORK_GRIDS_GRID_KINDS_H
#define UI_FRAMEWORK_GRIDS_GRID_KINDS_H

#include "ui/framework/grids/table_grid.h"

#include <functional>

class QAction;

namespace lirvo {

class TQ6Table;
class TQ6OneColTable;
class TQ6AuxTable;
class TSimpleUnit;

/// The model of a grid with typed columns: row 0 holds the column names,
/// column 0 the row names, every other cell is of its column's type with
/// the value FillCell gives it. Derived models give types, names and values.
class TTypedGridModel : public TGridModel {
  Q_OBJECT

 public:
  using TGridModel::TGridModel;

  /// ct_String for column 0 and ct_Double for the others in the base.
  virtual TColType ColType(int col) const;
  /// Hidden cells are empty texts, row 0 the column name, column 0 the row
  /// name; every other cell is of its column's type with FillCell's value.
  TQ6CellInfo Cell(int col, int row) const override;
  /// Read-write cells on the window colour, the others on the button colour.
  std::optional<QColor> Background(int col, int row, TCanEdit edit) const override;
  TFieldFormat NumberFormat(int col, TColType ct) const override;
  /// A pasted combo-box item is found again by its text; one this cell
  /// doesn't offer is left out.
  void PasteCell(int col, int row, const TQ6CellInfo& cell) override;
  /// By the column's type: 200 for texts and combo boxes, 120 for check
  /// boxes, 20 for index cells, 80 for numbers.
  int ColWidth(int col) const override;
  /// Decimals of fixed-point cells; the settings value "comma" until set.
  void SetDecimalPlaces(int decimals) { FDecimalPlaces = decimals; }

 protected:
  /// Fills the value of data cell (col, row); `cell.ct` is set already.
  virtual void FillCell(int col, int row, TQ6CellInfo& cell) const;

 private:
  std::optional<int> FDecimalPlaces;
};

/// The callback model of a TQ6Table: every cell rule asks the table's
/// std::function members.
class TQ6TableModel : public TTypedGridModel {
  Q_OBJECT

 public:
  explicit TQ6TableModel(TQ6Table& table);

  /// OnGetColType; else the typed model's.
  TColType ColType(int col) const override;
  QString ColName(int col) const override;
  QString RowName(int row) const override;
  /// OnGetCanEdit; else read-write for data cells, read-only for the heading
  /// row and column 0.
  TCanEdit EditRight(int col, int row) const override;
  std::optional<QColor> Background(int col, int row, TCanEdit edit) const override;
  QStringList ComboItems(int col, int row) const override;
  bool StoreEdit(int col, int row, const TQ6CellInfo& cell) override;
  int ColWidth(int col) const override;

 protected:
  void FillCell(int col, int row, TQ6CellInfo& cell) const override;

 private:
  TQ6Table& FTable;
};

/// The general grid with typed columns over its callback model: cell values
/// come from OnGetCellData and typed edits go to OnSetCellData; a pasted
/// cell takes the same way into read-write cells.
class TQ6Table : public TQ6BasicTable {
  Q_OBJECT

 public:
  explicit TQ6Table(QWidget* parent = nullptr);

  TQ6TableModel& Model() const { return static_cast<TQ6TableModel&>(TQ6BasicTable::Model()); }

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
  /// Decimals of fixed-point cells; the settings value "comma" until set.
  void SetDecimalPlaces(int decimals) { Model().SetDecimalPlaces(decimals); }

  TColType GetColType(int col) const { return Model().ColType(col); }
  /// Repaints column `col` from row `first` to `last` (-1: the last row).
  void RedrawCol(int col, int first, int last);
  void RedrawRow(int row);
  /// Renews the menu items for callbacks assigned after the grid was built.
  void RebuildPopupMenu();

 protected:
  void BuildPopupMenu() override;
  void UpdatePopupMenu() override;

 private:
  bool FCanPaste = false;
};

/// The model of a grid of two columns: the names of the rows and one value
/// each in a unit, with an optional sum row over the values shown. Derived
/// models give the names and values of the data rows.
class TOneColGridModel : public TGridModel {
  Q_OBJECT

 public:
  explicit TOneColGridModel(QObject* parent = nullptr);

  /// The unit of the values (borrowed; the dimensionless "-" by default).
  const TSimpleUnit& Einheit() const { return *FEinheit; }
  /// Takes the unit (it must outlive its use here) and heads column 1 with its bracketed name.
  void SetEinheit(const TSimpleUnit& unit);
  void SetHeaderLeft(const QString& text);
  void SetHeaderRight(const QString& text);
  bool Scientific() const { return FScientific; }
  void SetScientific(bool scientific);

  /// The value shown in a data row (display unit): the sum of the rows above
  /// on the sum row; else Value times the unit's factor.
  double RowValue(int row) const;
  QString ColName(int col) const override;
  /// "Summe" on the sum row; else Name.
  QString RowName(int row) const override;
  TQ6CellInfo Cell(int col, int row) const override;
  /// Values of data rows are read-write unless ValueEditRight says otherwise.
  TCanEdit EditRight(int col, int row) const override;
  std::optional<QColor> Background(int col, int row, TCanEdit edit) const override;
  /// Hidden values are written in the button colour: they are not to be seen.
  std::optional<QColor> Foreground(int col, int row, TCanEdit edit) const override;
  TFieldFormat NumberFormat(int col, TColType ct) const override;
  /// Hands an edited value to SetValue in the base unit.
  bool StoreEdit(int col, int row, const TQ6CellInfo& cell) override;
  /// NameWidth for column 0, 80 for the values.
  int ColWidth(int col) const override;

 protected:
  /// The name of data row `row`; "Name %d" in the base.
  virtual QString Name(int row) const;
  /// The value of data row `row` in the base unit; the row number in the base.
  virtual double Value(int row) const;
  /// Stores a typed value of data row `row` in the base unit; false (the
  /// base) when not taken.
  virtual bool SetValue(int row, double value);
  /// The edit right of the value of data row `row`, `edit` as the base sees it.
  virtual TCanEdit ValueEditRight(int row, TCanEdit edit) const;
  /// The background of an editable value; the window colour in the base.
  virtual QColor ValueColour(int row) const;
  /// The width of the name column; 280 in the base.
  virtual int NameWidth() const;

 private:
  const TSimpleUnit* FEinheit;
  QString FHeader[2];
  bool FScientific = true;
};

/// The callback model of a TQ6OneColTable: names, values and rights come
/// from the table's std::function members.
class TQ6OneColTableModel : public TOneColGridModel {
  Q_OBJECT

 public:
  explicit TQ6OneColTableModel(TQ6OneColTable& table);

 protected:
  QString Name(int row) const override;
  double Value(int row) const override;
  bool SetValue(int row, double value) override;
  TCanEdit ValueEditRight(int row, TCanEdit edit) const override;
  QColor ValueColour(int row) const override;
  int NameWidth() const override;

 private:
  TQ6OneColTable& FTable;
};

/// The grid of named values in one unit: as wide as its two columns. Made
/// without a model it asks its owner through the callbacks below.
class TQ6OneColTable : public TQ6BasicTable {
  Q_OBJECT

 public:
  /// A table over its callback model.
  explicit TQ6OneColTable(QWidget* parent = nullptr);
  /// A table over `model` (the table owns it); the callbacks go unused.
  explicit TQ6OneColTable(std::unique_ptr<TOneColGridModel> model, QWidget* parent = nullptr);

  TOneColGridModel& Model() const { return static_cast<TOneColGridModel&>(TQ6BasicTable::Model()); }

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

  // The model's display settings.
  const TSimpleUnit& Einheit() const { return Model().Einheit(); }
  void SetEinheit(const TSimpleUnit& unit) { Model().SetEinheit(unit); }
  void SetHeaderLeft(const QString& text) { Model().SetHeaderLeft(text); }
  void SetHeaderRight(const QString& text) { Model().SetHeaderRight(text); }
  bool Scientific() const { return Model().Scientific(); }
  void SetScientific(bool scientific) { Model().SetScientific(scientific); }
  double RowValue(int row) const { return Model().RowValue(row); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  /// Makes the table as wide as its two columns and a vertical scroll bar.
  void FitWidth();
};

/// The model of a grid of a process's supplied inputs: supplier, product,
/// amount, transport and transport distance of each data row, with an
/// optional sum row over the amounts shown. Amounts and distances are read
/// and stored in base units through the hooks and shown in the amount and
/// length unit. Derived models give the rows (their shape, names, values).
class TAuxGridModel : public TGridModel {
  Q_OBJECT

 public:
  enum TColumn { kSupplier, kProduct, kAmount, kTransport, kDistance, kColumns };

  /// `scientific`: amounts in engineering notation until SetScientific says otherwise.
  explicit TAuxGridModel(bool scientific, QObject* parent = nullptr);

  /// The unit of the amounts (borrowed; the dimensionless "-" by default).
  const TSimpleUnit& EinheitMenge() const { return *FEinheitMenge; }
  void SetEinheitMenge(const TSimpleUnit& unit);
  /// The unit of the distances (borrowed; the length family by default).
  const TSimpleUnit& EinheitLength() const { return *FEinheitLength; }
  void SetEinheitLength(const TSimpleUnit& unit);
  void SetLabelSource(const QString& text);
  void SetLabelProduct(const QString& text);
  void SetLabels(const QString& source, const QString& product);
  bool Scientific() const { return FScientific; }
  void SetScientific(bool scientific);

  /// Amount and distance of data row `row` in their display units; 0 for a
  /// row HasLine refuses.
  double ShownAmount(int row) const;
  double ShownDistance(int row) const;
  QString ColName(int col) const override;
  /// "Summe" on the sum row; else the row number.
  QString RowName(int row) const override;
  TQ6CellInfo Cell(int col, int row) const override;
  /// Amount and distance of the lines HasLine takes are read-write.
  TCanEdit EditRight(int col, int row) const override;
  std::optional<QColor> Background(int col, int row, TCanEdit edit) const override;
  TFieldFormat NumberFormat(int col, TColType ct) const override;
  /// Hands an edited amount or distance of a line to StoreAmount or
  /// StoreLength in the base unit.
  bool StoreEdit(int col, int row, const TQ6CellInfo& cell) override;
  int ColWidth(int col) const override;

 protected:
  /// Whether data row `row` has a line to show and take edits (false once
  /// the model object is gone); every row in the base.
  virtual bool HasLine(int row) const;
  /// The texts of a line's supplier, product and transport cells.
  virtual TQ6CellInfo TextCell(const QString& text) const;
  /// "Source n", "Product n" and "Transport n" in the base.
  virtual QString SupplierText(int row) const;
  virtual QString ProductText(int row) const;
  virtual QString TransportText(int row) const;
  /// Amount and distance of a line in base units; the row number in the base.
  virtual double LineAmount(int row) const;
  virtual double LineLength(int row) const;
  /// Store an amount or distance of a line in base units; false (the base)
  /// when not taken.
  virtual bool StoreLineAmount(int row, double value);
  virtual bool StoreLineLength(int row, double value);
  /// The background of an editable amount or distance; the window colour in the base.
  virtual QColor EditableColour(int col, int row) const;

 private:
  const TSimpleUnit* FEinheitMenge;
  const TSimpleUnit* FEinheitLength;
  QString FLabelSource;
  QString FLabelProduct;
  bool FScientific;
};

/// The callback model of a TQ6AuxTable: the rows' texts and values come
/// from the table's std::function members, the rows are named after their
/// supplier.
class TQ6AuxTableModel : public TAuxGridModel {
  Q_OBJECT

 public:
  explicit TQ6AuxTableModel(TQ6AuxTable& table);

  /// "Summe" on the sum row; else the supplier's name.
  QString RowName(int row) const override;

 protected:
  TQ6CellInfo TextCell(const QString& text) const override;
  QString SupplierText(int row) const override;
  QString ProductText(int row) const override;
  QString TransportText(int row) const override;
  double LineAmount(int row) const override;
  double LineLength(int row) const override;
  bool StoreLineAmount(int row, double value) override;
  bool StoreLineLength(int row, double value) override;
  QColor EditableColour(int col, int row) const override;

 private:
  TQ6AuxTable& FTable;
};

/// The auxiliary inputs of a process over its callback model.
class TQ6AuxTable : public TQ6BasicTable {
  Q_OBJECT

 public:
  explicit TQ6AuxTable(QWidget* parent = nullptr);

  TQ6AuxTableModel& Model() const { return static_cast<TQ6AuxTableModel&>(TQ6BasicTable::Model()); }

  std::function<QString(int row)> OnGetSourceName;
  std::function<QString(int row)> OnGetProductName;
  std::function<QString(int row)> OnGetTransportName;
  std::function<double(int row)> OnGetProductValue;
  std::function<void(int row, double value)> OnSetProductValue;
  std::function<double(int row)> OnGetTransportLength;
  std::function<void(int row, double value)> OnSetTransportLength;
  /// May change the background of an editable amount or distance.
  std::function<void(int col, int row, QColor& colour)> OnGetCustomColor;

  const TSimpleUnit& EinheitMenge() const { return Model().EinheitMenge(); }
  void SetEinheitMenge(const TSimpleUnit& unit) { Model().SetEinheitMenge(unit); }
  const TSimpleUnit& EinheitLength() const { return Model().EinheitLength(); }
  void SetEinheitLength(const TSimpleUnit& unit) { Model().SetEinheitLength(unit); }
  void SetLabelSource(const QString& text) { Model().SetLabelSource(text); }
  void SetLabelProduct(const QString& text) { Model().SetLabelProduct(text); }
  bool Scientific() const { return Model().Scientific(); }
  void SetScientific(bool scientific) { Model().SetScientific(scientific); }
  double Amount(int row) const { return Model().ShownAmount(row); }
  double Distance(int row) const { return Model().ShownDistance(row); }
};

}  // namespace lirvo

#endif
