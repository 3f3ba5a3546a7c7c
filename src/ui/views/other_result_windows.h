/// The result windows of costs, employment, land use, solid residues and
/// water pollutants: one row per option of the current scenario, values read
/// from the balance (costs, residues, water pollutants) or formed from the
/// processes' turnovers when painted (employment, land use).
#ifndef UI_VIEWS_OTHER_RESULT_WINDOWS_H
#define UI_VIEWS_OTHER_RESULT_WINDOWS_H

#include "ui/views/air_result_windows.h"

#include <set>
#include <string>
#include <vector>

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
  QString GetColumnName(int col) const override;
  /// Three columns; five while the window shows an energy-system scenario.
  int GetColumnCount() const override { return FIsEMScenario ? 5 : 3; }
  const TSimpleUnit& Unit() const override;
  /// The currency per display unit of energy for costs for the specific
  /// cost (column 5), the currency otherwise.
  const TSimpleUnit& ColumnUnit(int col) const override;
  /// Whether the scenario of the last refresh is an energy-system scenario.
  bool IsEMScenario() const { return FIsEMScenario; }
  /// The cost tables behind a cell: internal costs (column 1), external
  /// costs of the scope (column 2) or both (column 3); the option's
  /// investment listing (column 4) and its internal costs per energy
  /// demanded (column 5).
  void Explain(int col, int row) override;
  /// Cost cells are explained by their tables, not by contributions.
  TExplanation ExplainCell(int col, int row) const override;

 protected:
  void BindColumns() override;
  double ItemValue(int col, int opt, TScope scope) const override;
  TCompleteness ItemCompleteness(int col, int opt) const override;

 private:
  bool FIsEMScenario = false;
};

/// Direct, investive, fixed-cost and variable-cost employment of each option
/// and their sum, formed from the turnovers of the plants in the scope.
class TFormResultEmployment : public TFormResult {
  Q_OBJECT

 public:
  TFormResultEmployment();
  QString GetTitle() const override;
  QString GetColumnName(int col) const override;
  int GetColumnCount() const override { return 5; }
  const TSimpleUnit& Unit() const override;
  TExplanation ExplainCell(int col, int row) const override;
  /// The NACE divisions of the counted plants' costs that have no employment
  /// factor in the active cost set, as the last refresh found them.
  const std::set<int>& MissingFactorDivisions() const { return FMissing; }
  /// The window's line naming those divisions (borrowed).
  QLabel& MissingFactorLabel() const { return *lblMissing; }

 protected:
  bool RefreshForCurrentScenario() override;
  double ItemValue(int col, int opt, TScope scope) const override;
  TCompleteness ItemCompleteness(int col, int opt) const override;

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
  QString GetColumnName(int col) const override;
  int GetColumnCount() const override { return 1; }
  const TSimpleUnit& Unit() const override;
  TExplanation ExplainCell(int col, int row) const override;

 protected:
  double ItemValue(int col, int opt, TScope scope) const override;
  TCompleteness ItemCompleteness(int col, int opt) const override;
};

/// Solid residues: the catalogue's residues, then the project's residue products.
class TFormResultResiduals : public TFormEmissionResult {
  Q_OBJECT

 public:
  TFormResultResiduals();
  QString GetTitle() const override;

 protected:
  std::vector<TBilanzProdukt*> ColumnProducts() const override;
};

/// Water pollutants: the catalogue's pollutants, then the project's own.
class TFormResultSewage : public TFormEmissionResult {
  Q_OBJECT

 public:
  TFormResultSewage();
  QString GetTitle() const override;

 protected:
  std::vector<TBilanzProdukt*> ColumnProducts() const override;
};

/// Puts the factories of the cost, employment, area, residue and water
/// windows into the window manager.
void RegisterOtherResultWindows();

}  // namespace lirvo

#endif
