/// The table of a service's resource inputs: per resource the shares of the
/// cumulative energy demand, energy consumption and material demand per unit
/// of capacity, and a sum row.
#ifndef UI_EDITORS_MODELS_RESOURCE_INPUTS_MODEL_H
#define UI_EDITORS_MODELS_RESOURCE_INPUTS_MODEL_H

#include "core/guid.h"

#include <QAbstractTableModel>

#include <memory>

namespace lirvo {

class TEinheit;
class TQ6BasicService;

/// Rows 0..n-1 are the service's resource inputs, row n the sum row
/// "Summe"; columns "Ressource", "Kumulierter Energieaufwand",
/// "Kumulierter Energieverbrauch", "Kumulierter Stoff-Aufwand". The service
/// is looked up by GUID on every read; a typed value goes into it at once.
class TResourceInputsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int RawValueRole = Qt::UserRole + 1;

  explicit TResourceInputsModel(TQ6BasicService& service, QObject* parent = nullptr);
  ~TResourceInputsModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  /// The service; nullptr when it has left the project. Borrowed.
  TQ6BasicService* Service() const;
  /// The rows changed in number or order (an insert, delete or move).
  void Refresh();
  /// A display unit changed: the derived units follow and the cells repaint.
  void UnitChanged(const TEinheit& unit);
  /// The units of the energy and the material columns.
  const TEinheit& EnergyUnit() const { return *FUnitE; }
  const TEinheit& MassUnit() const { return *FUnitM; }

 private:
  int Inputs() const;
  double Share(int row, int column) const;
  double Sum(int column) const;

  TGUID FGuid;
  TQ6BasicService* FLoose = nullptr;
  std::unique_ptr<TEinheit> FUnitE, FUnitM;
};

}  // namespace lirvo

#endif
