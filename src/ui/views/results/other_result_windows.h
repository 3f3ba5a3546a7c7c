/// The result windows of costs, employment, land use, solid residues and
/// water pollutants: one row per option of the current scenario, each over
/// its result model.
#ifndef UI_VIEWS_RESULTS_OTHER_RESULT_WINDOWS_H
#define UI_VIEWS_RESULTS_OTHER_RESULT_WINDOWS_H

#include "ui/views/results/air_result_windows.h"

#include <set>

class QLabel;

namespace lirvo {

/// Internal, external and total costs of each option in the display currency;
/// for an energy-system scenario also each option's investment and its
/// internal costs per energy demanded.
class TFormResultCost : public TFormResult {
  Q_OBJECT

 public:
  TFormResultCost();
  QString GetTitle() const override;
  TCostResultModel& CostModel() const { return static_cast<TCostResultModel&>(Model()); }
  /// Whether the scenario of the last refresh is an energy-system scenario.
  bool IsEMScenario() const { return CostModel().IsEMScenario(); }
  /// The cost tables behind a cell: internal costs (column 1), external
  /// costs of the scope (column 2) or both (column 3); the option's
  /// investment listing (column 4) and its internal costs per energy
  /// demanded (column 5).
  void Explain(int col, int row) override;
};

/// Direct, investive, fixed-cost and variable-cost employment of each option
/// and their sum, formed from the turnovers of the plants in the scope.
class TFormResultEmployment : public TFormResult {
  Q_OBJECT

 public:
  TFormResultEmployment();
  QString GetTitle() const override;
  /// The NACE divisions of the counted plants' costs that have no employment
  /// factor in the active cost set, as the last refresh found them.
  const std::set<int>& MissingFactorDivisions() const { return FMissing; }
  /// The window's line naming those divisions (borrowed).
  QLabel& MissingFactorLabel() const { return *lblMissing; }

 protected:
  /// Binds and then checks the plants.
  bool Refill(TScenario* scenario, bool computed) override;

 private:
  /// Looks for plants without yearly output and costs without factors; the
  /// plants are named in one message.
  void CheckPlants();

  std::set<int> FMissing;
  QLabel* lblMissing = nullptr;
};

/// Land use of each option: one column, the area of the plants in the scope.
class TFormResultOther : public TFormResult {
  Q_OBJECT

 public:
  TFormResultOther();
  QString GetTitle() const override;
};

/// Solid residues: the catalogue's residues, then the project's residue products.
class TFormResultResiduals : public TFormEmissionResult {
  Q_OBJECT

 public:
  TFormResultResiduals();
  QString GetTitle() const override;
};

/// Water pollutants: the catalogue's pollutants, then the project's own.
class TFormResultSewage : public TFormEmissionResult {
  Q_OBJECT

 public:
  TFormResultSewage();
  QString GetTitle() const override;
};

/// Puts the factories of the cost, employment, area, residue and water
/// windows into the window manager.
void RegisterOtherResultWindows();

}  // namespace lirvo

#endif
