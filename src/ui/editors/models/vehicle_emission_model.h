/// The grid of a vehicle's air-emission factors by driving mode and fuel: a
/// column of averages, then one column per fuel and driving mode; rows for
/// the classic air pollutants, the greenhouse gases and the vehicle's
/// user-defined air emissions.
#ifndef UI_EDITORS_MODELS_VEHICLE_EMISSION_MODEL_H
#define UI_EDITORS_MODELS_VEHICLE_EMISSION_MODEL_H

#include "ui/editors/models/process_line_models.h"

namespace lirvo {

class TVerkehrsmittel;

/// Row r: 1..9 the air pollutants (emission indexes 1..9), 10..32 the
/// greenhouse gases (indexes 12..34), 33.. the user-defined air emissions.
/// Column 1 holds the vehicle's average, which it derives from the mode
/// values; column c ≥ 2 fuel f and mode m of the walk over the fuels. Values
/// are shown in the display entry of the vehicle's emission-factor family.
/// The factors that follow from a fuel (SO2, HCl, HF, CO2) are read-only on
/// a fuel-driven vehicle.
class TVehicleEmissionModel : public TTypedGridModel {
  Q_OBJECT

 public:
  static constexpr int kBuiltInRows = kAirBuiltInRows;

  explicit TVehicleEmissionModel(TLirvoRootObject& vehicle, QObject* parent = nullptr);
  /// The vehicle; nullptr once it is gone. Borrowed.
  TVerkehrsmittel* Vehicle() const;

  /// The fuel slot (1..3) and driving mode (1..9) of value column `col` ≥ 2:
  /// the columns run through the modes of the first fuel in use, then those
  /// of the next; {0, 0} for another column.
  std::pair<int, int> FuelAndMode(int col) const;
  /// The factor a stored value is multiplied by to be shown.
  double DisplayFactor() const;

  QString ColName(int col) const override;
  QString RowName(int row) const override;
  TCanEdit EditRight(int col, int row) const override;
  bool StoreEdit(int col, int row, const TQ6CellInfo& cell) override;
  int ColWidth(int col) const override;
  /// Engineering notation short enough for the narrow value columns.
  TFieldFormat NumberFormat(int col, TColType ct) const override;

 protected:
  TGridShape WantedShape() const override;
  bool Shows(const TLirvoRootObject& object) const override;
  void FillCell(int col, int row, TQ6CellInfo& cell) const override;

 private:
  TObjectHandle FVehicle;
};

}  // namespace lirvo

#endif
