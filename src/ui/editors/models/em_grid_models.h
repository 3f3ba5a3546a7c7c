/// The grid models of the energy-management scenario's window: the options
/// with their demands, and for the current option the transport and
/// distribution losses, the generating plants and the grid balance. Each
/// holds its scenario by GUID and reads it on every call.
#ifndef UI_EDITORS_MODELS_EM_GRID_MODELS_H
#define UI_EDITORS_MODELS_EM_GRID_MODELS_H

#include "project/em_scenario.h"
#include "ui/editors/models/scenario_grid_models.h"

#include <vector>

namespace lirvo {

/// Whether the demands of option `row` of `scenario` may be typed: those of
/// every option, or only the first's when the options share the demand.
bool EMDemandEditable(const TEMScenario* scenario, int row);

/// What the grids of the current option of an energy-management scenario share.
class TEMGridModel : public TScenarioGridModel {
  Q_OBJECT

 public:
  using TScenarioGridModel::TScenarioGridModel;

  /// The scenario; nullptr once it is gone. Borrowed.
  TEMScenario* EMScenario() const;
  /// The current option; nullptr when none. Borrowed.
  TEMScenarioOption* EMOption() const;
};

/// The options with the four demands (electric and thermal power and
/// energy) and whether each option's balance closes.
class TEMOptionsModel : public TScenarioOptionsModel {
  Q_OBJECT

 public:
  explicit TEMOptionsModel(TLirvoRootObject& scenario, QObject* parent = nullptr);

  TColType ColType(int col) const override;
  QString ColName(int col) const override;
  TCanEdit EditRight(int col, int row) const override;
  bool StoreEdit(int col, int row, const TQ6CellInfo& cell) override;

 protected:
  TGridShape WantedShape() const override;
  void FillCell(int col, int row, TQ6CellInfo& cell) const override;
};

/// The current option's demand, its transport and distribution systems with
/// length, share and losses, and the demand with losses.
class TEMTransportModel : public TEMGridModel {
  Q_OBJECT

 public:
  explicit TEMTransportModel(TLirvoRootObject& scenario, QObject* parent = nullptr);

  TColType ColType(int col) const override;
  QString ColName(int col) const override;
  QString RowName(int row) const override;
  TCanEdit EditRight(int col, int row) const override;
  bool StoreEdit(int col, int row, const TQ6CellInfo& cell) override;
  int ColWidth(int col) const override;

 protected:
  TGridShape WantedShape() const override;
  void FillCell(int col, int row, TQ6CellInfo& cell) const override;
};

/// The current option's plants: count, full-load hours and generation of
/// each kind, with their sum.
class TEMSupplyModel : public TEMGridModel {
  Q_OBJECT

 public:
  explicit TEMSupplyModel(TLirvoRootObject& scenario, QObject* parent = nullptr);

  TColType ColType(int col) const override;
  QString ColName(int col) const override;
  QString RowName(int row) const override;
  TCanEdit EditRight(int col, int row) const override;
  bool StoreEdit(int col, int row, const TQ6CellInfo& cell) override;
  int ColWidth(int col) const override;

 protected:
  TGridShape WantedShape() const override;
  void FillCell(int col, int row, TQ6CellInfo& cell) const override;
};

/// The current option's electric and thermal grid (a combo box of the
/// processes that may serve) and the demand the grids must balance.
class TEMBalanceModel : public TEMGridModel {
  Q_OBJECT

 public:
  explicit TEMBalanceModel(TLirvoRootObject& scenario, QObject* parent = nullptr);

  /// Finds the processes of the project that may serve as grids.
  void BuildChoices();
  /// "keine Anbindung" first, then the processes without co-products whose
  /// output is electricity (an immaterial carrier) or heat (a carrier with
  /// mass that is not burnt).
  QStringList GridChoices(bool electric) const;
  /// Sets the grid of the current option to choice `index` (0: none).
  void ChooseGrid(bool electric, int index);

  TColType ColType(int col) const override;
  QString ColName(int col) const override;
  QString RowName(int row) const override;
  TCanEdit EditRight(int col, int row) const override;
  QStringList ComboItems(int col, int row) const override;
  bool StoreEdit(int col, int row, const TQ6CellInfo& cell) override;
  int ColWidth(int col) const override;

 protected:
  TGridShape WantedShape() const override;
  void FillCell(int col, int row, TQ6CellInfo& cell) const override;

 private:
  std::vector<TGUID> FGridEl;
  std::vector<TGUID> FGridTh;
};

}  // namespace lirvo

#endif
