/// The grid models of a real process's editor: the auxiliary products, the
/// building materials, the residues with their treatment, the water
/// pollutants and a pipeline's air emissions. Each holds its process by GUID,
/// reads it on every call and stores every edit through the process's
/// setters, so the process is marked changed and results drop out of date.
#ifndef UI_EDITORS_MODELS_PROCESS_LINE_MODELS_H
#define UI_EDITORS_MODELS_PROCESS_LINE_MODELS_H

#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/windows/object_window.h"

namespace lirvo {

class TPipeline;
class TRealProzess;
class TResidualLink;
class TSimpleUnit;

/// The built-in rows of the air-emission grids: the classic pollutants and the greenhouse gases.
inline constexpr int kAirBuiltInRows = 32;
/// The emission index of air-emission grid row `row`: rows 1..9 the classic
/// pollutants (indexes 1..9), rows 10..32 the greenhouse gases (12..34); 0
/// for any other row (a user-defined emission).
int AirEmissionIndex(int row);

/// The grid of a process's input lines: supplier (or residue), product (or
/// treatment process), amount, transport and transport distance, with an
/// optional sum row over the amounts. Amounts are shown in the amount unit
/// and on the upper heating value where that rule holds (those cells in the
/// settings' colour); distances in the length unit.
class TProcessLinesModel : public TAuxGridModel {
  Q_OBJECT

 public:
  TProcessLinesModel(TLirvoRootObject& process, bool sum, QObject* parent = nullptr);

  /// The process; nullptr once it is gone. Borrowed.
  TRealProzess* Process() const;
  /// The number of data rows the process has now.
  virtual int Lines() const = 0;

 protected:
  TGridShape WantedShape() const override;
  bool Shows(const TLirvoRootObject& object) const override;
  /// Rows 1..Lines while the process is there.
  bool HasLine(int row) const override;
  QString SupplierText(int row) const override;
  QString ProductText(int row) const override;
  QString TransportText(int row) const override;
  /// The stored amount times AmountShowFactor.
  double LineAmount(int row) const override;
  double LineLength(int row) const override;
  bool StoreLineAmount(int row, double value) override;
  bool StoreLineLength(int row, double value) override;
  /// The settings' colour for amounts on the upper heating value.
  QColor EditableColour(int col, int row) const override;

  virtual QString SourceName(const TRealProzess& process, int row) const = 0;
  virtual QString ProductName(const TRealProzess& process, int row) const = 0;
  virtual QString TransportName(const TRealProzess& process, int row) const = 0;
  /// Amount and distance of a row in base units, as stored.
  virtual double Amount(const TRealProzess& process, int row) const = 0;
  virtual double Length(const TRealProzess& process, int row) const = 0;
  /// Store an amount or distance in base units; false when not taken.
  virtual bool SetAmount(TRealProzess& process, int row, double value) = 0;
  virtual bool SetLength(TRealProzess& process, int row, double value) = 0;
  /// What the stored amount of data row `row` is multiplied by to be shown
  /// (the heating-value basis); HeatingValueShowFactor of the process's output
  /// here, NaN where the amount cannot be shown.
  virtual double AmountShowFactor(const TRealProzess& process, int row) const;
  /// Whether the amount of data row `row` is shown on the upper heating
  /// value (its cell then takes the settings' colour).
  virtual bool AmountOnUpperHeatingValue(const TRealProzess& process, int row) const;

 private:
  TObjectHandle FProcess;
  bool FSum;
};

/// The auxiliary products: row n is line n of the process's 50 lines, as
/// many rows as the highest line used, with a sum row.
class TAuxProductModel : public TProcessLinesModel {
  Q_OBJECT

 public:
  explicit TAuxProductModel(TLirvoRootObject& process, QObject* parent = nullptr);
  int Lines() const override;

 protected:
  QString SourceName(const TRealProzess& process, int row) const override;
  QString ProductName(const TRealProzess& process, int row) const override;
  QString TransportName(const TRealProzess& process, int row) const override;
  double Amount(const TRealProzess& process, int row) const override;
  double Length(const TRealProzess& process, int row) const override;
  bool SetAmount(TRealProzess& process, int row, double value) override;
  bool SetLength(TRealProzess& process, int row, double value) override;
};

/// The building materials per unit of capacity: row n is material n - 1,
/// with a sum row.
class TBuildingMaterialModel : public TProcessLinesModel {
  Q_OBJECT

 public:
  explicit TBuildingMaterialModel(TLirvoRootObject& process, QObject* parent = nullptr);
  int Lines() const override;

 protected:
  QString SourceName(const TRealProzess& process, int row) const override;
  QString ProductName(const TRealProzess& process, int row) const override;
  QString TransportName(const TRealProzess& process, int row) const override;
  double Amount(const TRealProzess& process, int row) const override;
  double Length(const TRealProzess& process, int row) const override;
  bool SetAmount(TRealProzess& process, int row, double value) override;
  bool SetLength(TRealProzess& process, int row, double value) override;
};

/// The residues: rows 1..5 the built-in residue kinds (emission indexes
/// 35..39), rows 6.. the user-defined residues; per row the residue, its
/// treatment process, amount, transport and distance. A fuel-driven
/// process takes no amount in rows 1 and 2 (it derives them itself).
class TResidueModel : public TProcessLinesModel {
  Q_OBJECT

 public:
  /// The built-in residue rows before the user-defined ones.
  static constexpr int kBuiltInRows = 5;

  explicit TResidueModel(TLirvoRootObject& process, QObject* parent = nullptr);
  int Lines() const override;
  /// The residue line of data row `row`; nullptr beyond the rows. Borrowed.
  TResidualLink* Line(int row) const;
  /// The name of row `row`: the emission name of a built-in row, the
  /// treatment process of a user-defined one.
  QString LineName(int row) const;

  TCanEdit EditRight(int col, int row) const override;

 protected:
  QString SourceName(const TRealProzess& process, int row) const override;
  QString ProductName(const TRealProzess& process, int row) const override;
  QString TransportName(const TRealProzess& process, int row) const override;
  double Amount(const TRealProzess& process, int row) const override;
  double Length(const TRealProzess& process, int row) const override;
  bool SetAmount(TRealProzess& process, int row, double value) override;
  bool SetLength(TRealProzess& process, int row, double value) override;
};

/// The water pollutants: rows 1..6 the built-in ones (emission indexes
/// 40..45), rows 7.. the user-defined ones, in the unit given, on the upper
/// heating value where that rule holds.
class TSewageModel : public TOneColGridModel {
  Q_OBJECT

 public:
  static constexpr int kBuiltInRows = 6;

  explicit TSewageModel(TLirvoRootObject& process, QObject* parent = nullptr);
  TRealProzess* Process() const;

 protected:
  TGridShape WantedShape() const override;
  bool Shows(const TLirvoRootObject& object) const override;
  QString Name(int row) const override;
  double Value(int row) const override;
  bool SetValue(int row, double value) override;
  QColor ValueColour(int row) const override;

 private:
  TObjectHandle FProcess;
};

/// A pipeline's air emissions: rows 1..9 the classic pollutants (indexes
/// 1..9), rows 10..32 the greenhouse gases (12..34), rows 33.. the
/// user-defined air emissions; the factor per output in the mass-factor
/// family for material pipelines, else the emission-factor family, and the
/// yearly emission. A gas pipeline derives CO, NMVOC, H2S, CO2 and CH4 from
/// its leaks: those factors are read-only.
class TPipelineAirModel : public TTypedGridModel {
  Q_OBJECT

 public:
  static constexpr int kBuiltInRows = kAirBuiltInRows;

  explicit TPipelineAirModel(TLirvoRootObject& pipeline, QObject* parent = nullptr);
  TPipeline* Pipeline() const;

  QString ColName(int col) const override;
  QString RowName(int row) const override;
  TCanEdit EditRight(int col, int row) const override;
  bool StoreEdit(int col, int row, const TQ6CellInfo& cell) override;
  int ColWidth(int col) const override;

 protected:
  TGridShape WantedShape() const override;
  bool Shows(const TLirvoRootObject& object) const override;
  void FillCell(int col, int row, TQ6CellInfo& cell) const override;

 private:
  TObjectHandle FPipeline;
};

}  // namespace lirvo

#endif
