/// The grid models of a conversion's editor: its auxiliary energies, its
/// classic and user-defined air emissions and its greenhouse gases. Each
/// holds its process by GUID, reads it on every call and stores every edit
/// through the process's setters.
#ifndef UI_EDITORS_MODELS_CONVERSION_MODELS_H
#define UI_EDITORS_MODELS_CONVERSION_MODELS_H

#include "ui/editors/models/process_line_models.h"

namespace lirvo {

class TUmwandlung;

/// What a stored auxiliary-energy amount of line `n` of `conversion` is
/// multiplied by to be shown. When the settings do not calculate with the
/// lower heating value and the conversion's output or the output of line
/// n's supplier is a fuel, amounts are shown on the upper heating value:
/// factor = LHV/HHV of the conversion's output / LHV/HHV of the supplier's
/// output (a product that is no fuel counts 1); NaN where a fuel's ratio
/// is 0 or no number (the amount shows "n/a"). Otherwise 1.
double AuxEnergyShowFactor(const TUmwandlung& conversion, int n);
/// Whether that rule holds for line `n`.
bool AuxEnergyOnUpperHeatingValue(const TUmwandlung& conversion, int n);

/// The auxiliary energies: row n is slot n of the conversion's 50, as many
/// rows as the highest slot used, with a sum row; amounts per output unit.
class TAuxEnergyModel : public TProcessLinesModel {
  Q_OBJECT

 public:
  explicit TAuxEnergyModel(TLirvoRootObject& process, QObject* parent = nullptr);
  /// The conversion; nullptr once it is gone or when the process is none. Borrowed.
  TUmwandlung* Conversion() const;
  int Lines() const override;

 protected:
  QString SourceName(const TRealProzess& process, int row) const override;
  QString ProductName(const TRealProzess& process, int row) const override;
  QString TransportName(const TRealProzess& process, int row) const override;
  double Amount(const TRealProzess& process, int row) const override;
  double Length(const TRealProzess& process, int row) const override;
  bool SetAmount(TRealProzess& process, int row, double value) override;
  bool SetLength(TRealProzess& process, int row, double value) override;
  double AmountShowFactor(const TRealProzess& process, int row) const override;
  bool AmountOnUpperHeatingValue(const TRealProzess& process, int row) const override;
};

/// The air emissions of a conversion: rows 1..9 the classic pollutants
/// (emission indexes 1..9), rows 10.. the user-defined air emissions (entry
/// row - 10); factors per output, on the upper heating value where the
/// process's rule holds.
class TConversionAirModel : public TOneColGridModel {
  Q_OBJECT

 public:
  /// The classic pollutants before the user-defined rows.
  static constexpr int kBuiltInRows = 9;

  explicit TConversionAirModel(TLirvoRootObject& process, QObject* parent = nullptr);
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

/// The greenhouse gases of a conversion: rows 1..23 are the emission
/// indexes 12..34 (row + 11), factors per output, on the upper heating value
/// where the process's rule holds.
class TConversionGhgModel : public TOneColGridModel {
  Q_OBJECT

 public:
  static constexpr int kRows = 23;
  /// The emission index of row `row`.
  static constexpr int EmissionIndex(int row) { return row + 11; }

  explicit TConversionGhgModel(TLirvoRootObject& process, QObject* parent = nullptr);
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

}  // namespace lirvo

#endif
