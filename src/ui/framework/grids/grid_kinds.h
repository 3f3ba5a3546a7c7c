/// The three grid kinds of the program and their model bases: the general
/// grid with typed columns, the grid of named values in one unit with a sum
/// row, and the grid of a process's auxiliary inputs.
///
/// Each kind has a model base whose hooks a grid's own model fills from the
/// model objects (TTypedGridModel, TOneColGridModel, TAuxGridModel). Values
/// pass to and from the hooks in base units; the tables show them in their
/// display unit.
#ifndef UI_FRAMEWORK_GRIDS_GRID_KINDS_H
#define UI_FRAMEWORK_GRIDS_GRID_KINDS_H

#include "ui/framework/grids/table_grid.h"

#include <functional>

namespace lirvo {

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

/// The general grid with typed columns over a model of its own: cell values,
/// edit rights and typed or pasted edits are the model's; the commands
/// (paste, insert, delete) are the table's.
class TQ6Table : public TQ6BasicTable {
  Q_OBJECT

 public:
  /// A table over `model` (the table owns it).
  explicit TQ6Table(std::unique_ptr<TTypedGridModel> model, QWidget* parent = nullptr);

  TTypedGridModel& Model() const { return static_cast<TTypedGridModel&>(TQ6BasicTable::Model()); }

  /// The commands "Neues Element einfügen" and "Element löschen" at the
  /// current cell; each offers its menu item while it is set.
  std::function<void(int col, int row)> OnDoInsert;
  std::function<void(int col, int row)> OnDoDelete;

  /// Offer "Tabelle einfügen".
  bool CanPaste() const { return FCanPaste; }
  void SetCanPaste(bool canPaste);
  /// Decimals of fixed-point cells; the settings value "comma" until set.
  void SetDecimalPlaces(int decimals) { Model().SetDecimalPlaces(decimals); }

  TColType GetColType(int col) const { return Model().ColType(col); }
  /// Repaints column `col` from row `first` to `last` (-1: the last row).
  void RedrawCol(int col, int first, int last);
  void RedrawRow(int row);
  /// Renews the table's own menu items for commands set after the grid was
  /// built; items an owner added (an explanation) stay.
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

  /// The value shown in a data row (display unit): on the sum row the sum
  /// of the rows above counted in the grid's unit; else Value times its
  /// row's unit's factor (RowEinheit).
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
  /// The unit data row `row` is counted in (borrowed); the grid's unit in
  /// the base. A row of another unit is left out of the sum.
  virtual const TSimpleUnit& RowEinheit(int row) const;

 private:
  const TSimpleUnit* FEinheit;
  QString FHeader[2];
  bool FScientific = true;
};

/// The grid of named values in one unit over its model: as wide as its two columns.
class TQ6OneColTable : public TQ6BasicTable {
  Q_OBJECT

 public:
  /// A table over `model` (the table owns it).
  explicit TQ6OneColTable(std::unique_ptr<TOneColGridModel> model, QWidget* parent = nullptr);

  TOneColGridModel& Model() const { return static_cast<TOneColGridModel&>(TQ6BasicTable::Model()); }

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

}  // namespace lirvo

#endif
