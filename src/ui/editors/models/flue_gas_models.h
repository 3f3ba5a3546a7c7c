/// The grids of the flue-gas editors: the removal efficiency per pollutant
/// of a flue-gas treatment, and the flue-gas table of a combustion plant
/// from raw gas to the ambient concentration.
#ifndef UI_EDITORS_MODELS_FLUE_GAS_MODELS_H
#define UI_EDITORS_MODELS_FLUE_GAS_MODELS_H

#include "ui/framework/event_tables.h"
#include "ui/framework/object_window.h"

namespace lirvo {

class TFilter;

/// The removal efficiency of a flue-gas treatment per pollutant, in per
/// cent: rows 1..9 the classic air pollutants (emission indexes 1..9), rows
/// 10..32 the greenhouse gases (indexes 12..34).
class TFilterFactorsModel : public TOneColGridModel {
  Q_OBJECT

 public:
  static constexpr int kRows = 32;

  explicit TFilterFactorsModel(TLirvoRootObject& filter, QObject* parent = nullptr);
  /// The edited treatment; nullptr once it is gone. Borrowed.
  TFilter* Filter() const;
  /// The emission index of data row `row` (1..32).
  static int EmissionIndex(int row) { return row <= 9 ? row : row + 2; }

 protected:
  TGridShape WantedShape() const override;
  bool Shows(const TLirvoRootObject& object) const override;
  QString Name(int row) const override;
  double Value(int row) const override;
  bool SetValue(int row, double value) override;

 private:
  TObjectHandle FFilter;
};

}  // namespace lirvo

#endif
