/// The grid models of a mixer's inputs: the five-column table of energy,
/// material and fuel mixers (supplier, its product, amount, transport and
/// distance) and the one-column table of vehicle mixers. Both hold the mixer
/// by GUID, read it on every call, store edits through its setters and end
/// with a sum row over the amounts.
#ifndef UI_EDITORS_MODELS_MIXER_INPUT_MODELS_H
#define UI_EDITORS_MODELS_MIXER_INPUT_MODELS_H

#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/windows/object_window.h"

namespace lirvo {

class TDispatcher;
class TSimpleUnit;


/// Row r (1-based) is input r - 1 of the mixer; the row after the last
/// input the sum row. Amounts are shown in the amount unit (per cent or the
/// output unit), distances in the length family.
class TMixerInputModel : public TAuxGridModel {
  Q_OBJECT

 public:
  explicit TMixerInputModel(TLirvoRootObject& mixer, QObject* parent = nullptr);

  /// The mixer; nullptr once it is gone. Borrowed.
  TDispatcher* Mixer() const;

 protected:
  TGridShape WantedShape() const override;
  bool Shows(const TLirvoRootObject& object) const override;
  /// The rows of the mixer's inputs while the mixer is there.
  bool HasLine(int row) const override;
  QString SupplierText(int row) const override;
  QString ProductText(int row) const override;
  QString TransportText(int row) const override;
  double LineAmount(int row) const override;
  double LineLength(int row) const override;
  bool StoreLineAmount(int row, double value) override;
  bool StoreLineLength(int row, double value) override;

 private:
  TObjectHandle FMixer;
};

/// The inputs of a vehicle mixer: the supplier's name and its value, then the sum.
class TVehicleMixerInputModel : public TOneColGridModel {
  Q_OBJECT

 public:
  explicit TVehicleMixerInputModel(TLirvoRootObject& mixer, QObject* parent = nullptr);

  TDispatcher* Mixer() const;

 protected:
  TGridShape WantedShape() const override;
  bool Shows(const TLirvoRootObject& object) const override;
  QString Name(int row) const override;
  double Value(int row) const override;
  bool SetValue(int row, double value) override;

 private:
  TObjectHandle FMixer;
};

}  // namespace lirvo

#endif
