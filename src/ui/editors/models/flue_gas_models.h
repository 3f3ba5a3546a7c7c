/// The grids of the flue-gas editors: the removal efficiency per pollutant
/// of a flue-gas treatment, and the flue-gas table of a combustion plant
/// from raw gas to the ambient concentration.
#ifndef UI_EDITORS_MODELS_FLUE_GAS_MODELS_H
#define UI_EDITORS_MODELS_FLUE_GAS_MODELS_H

#include "ui/editors/models/process_line_models.h"

namespace lirvo {

class TFilter;
class TVerbrennung;

/// The removal efficiency of a flue-gas treatment per pollutant, in per
/// cent: rows 1..9 the classic air pollutants (emission indexes 1..9), rows
/// 10..32 the greenhouse gases (indexes 12..34).
class TFilterFactorsModel : public TOneColGridModel {
  Q_OBJECT

 public:
  static constexpr int kRows = kAirBuiltInRows;

  explicit TFilterFactorsModel(TLirvoRootObject& filter, QObject* parent = nullptr);
  /// The edited treatment; nullptr once it is gone. Borrowed.
  TFilter* Filter() const;

 protected:
  TGridShape WantedShape() const override;
  bool Shows(const TLirvoRootObject& object) const override;
  QString Name(int row) const override;
  double Value(int row) const override;
  bool SetValue(int row, double value) override;

 private:
  TObjectHandle FFilter;
};

/// The flue-gas table of a combustion plant for one of its fuels (0: the
/// mix). Columns: 0 the pollutant, 1 raw gas, 2 inherent capture (%), 3
/// removal of the stages (%), 4 clean gas, 5 ppm, 6 and 7 the emission
/// factor per output and per input (display unit of the emission-factor
/// family; per input on the upper heating value unless the settings count
/// on the lower one), 8 the rate per hour and 9 per year (display mass
/// unit), 10 and 11 the mean and peak ambient concentration. Rows 1..33 the
/// built-in pollutants, from row 34 the plant's user-defined air emissions.
/// Only the mix is edited: the user raw gas (not the values the fuels give),
/// the inherent capture (indexes up to 14) and the user-defined factors.
class TFluegasModel : public TTypedGridModel {
  Q_OBJECT

 public:
  static constexpr int kBuiltInRows = 33;
  static constexpr int kCols = 12;

  explicit TFluegasModel(TLirvoRootObject& plant, QObject* parent = nullptr);
  /// The edited plant; nullptr once it is gone. Borrowed.
  TVerbrennung* Plant() const;
  /// The fuel slot shown (0: all fuels).
  int ActFuel() const { return FActFuel; }
  void SetActFuel(int fuel);
  /// The emission index of built-in row `row` (1..33); 0 for any other row.
  static int EmissionIndex(int row);

  TColType ColType(int col) const override;
  QString ColName(int col) const override;
  QString RowName(int row) const override;
  TCanEdit EditRight(int col, int row) const override;
  std::optional<QColor> Background(int col, int row, TCanEdit edit) const override;
  bool StoreEdit(int col, int row, const TQ6CellInfo& cell) override;
  int ColWidth(int col) const override;

 protected:
  TGridShape WantedShape() const override;
  bool Shows(const TLirvoRootObject& object) const override;
  void FillCell(int col, int row, TQ6CellInfo& cell) const override;

 private:
  double BuiltInValue(const TVerbrennung& plant, int col, int ei) const;
  double UserValue(const TVerbrennung& plant, int col, int i) const;
  /// Columns 7..11 from the factor per output (col 6 value) and the rate per hour.
  double Derived(const TVerbrennung& plant, int col, double factorShown, double rate, double hhv) const;

  TObjectHandle FPlant;
  int FActFuel = 0;
};

}  // namespace lirvo

#endif
