/// The grid models of the generic scenario's window: the table of options
/// with their demand sums, and the table of one demand group of the current
/// option. Each holds its scenario by GUID and reads it on every call.
#ifndef UI_EDITORS_MODELS_SCENARIO_GRID_MODELS_H
#define UI_EDITORS_MODELS_SCENARIO_GRID_MODELS_H

#include "project/generic_scenario.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/windows/object_window.h"

namespace lirvo {

class TScenario;

/// What every grid over one scenario shares: the scenario by GUID, the
/// option whose data the grid shows, and the notices it follows (the
/// scenario's and its options').
class TScenarioGridModel : public TTypedGridModel {
  Q_OBJECT

 public:
  explicit TScenarioGridModel(TLirvoRootObject& scenario, QObject* parent = nullptr);

  /// The scenario; nullptr once it is gone. Borrowed.
  TScenario* Scenario() const;
  /// The number of the option the grid shows (1..); grids of all options ignore it.
  int ActOpt() const { return FActOpt; }
  /// Shows option `n` from now on.
  void SetActOpt(int n);
  /// Whether names are shown in English, as the window shows them.
  bool ShowEnglish() const { return FShowEnglish; }
  void SetShowEnglish(bool english);

 protected:
  bool Shows(const TLirvoRootObject& object) const override;

 private:
  TObjectHandle FScenario;
  int FActOpt = 1;
  bool FShowEnglish = false;
};

/// The options of any scenario: the number and the name of each option,
/// read-only.
class TScenarioOptionsModel : public TScenarioGridModel {
  Q_OBJECT

 public:
  explicit TScenarioOptionsModel(TLirvoRootObject& scenario, QObject* parent = nullptr);

  TColType ColType(int col) const override;
  QString ColName(int col) const override;
  /// The option's number.
  QString RowName(int row) const override;
  TCanEdit EditRight(int col, int row) const override;

 protected:
  /// A row per option.
  TGridShape WantedShape() const override;
  void FillCell(int col, int row, TQ6CellInfo& cell) const override;
};

/// The options of a generic scenario with the sums of their six demand
/// groups in the groups' units.
class TLirvoOptionsModel : public TScenarioOptionsModel {
  Q_OBJECT

 public:
  using TScenarioOptionsModel::TScenarioOptionsModel;

  QString ColName(int col) const override;
  /// The headings wrap between words: a sum column is as wide as its longest word.
  int ColWidth(int col) const override;

 protected:
  TGridShape WantedShape() const override;
  void FillCell(int col, int row, TQ6CellInfo& cell) const override;
};

/// The demands of one group of the current option of a generic scenario:
/// the supplier's name and the amount, as the user enters it (fuels on the
/// upper heating value when the settings say so, passenger and goods
/// demands per vehicle-km without specific input), with their sum.
class TDemandGridModel : public TOneColGridModel {
  Q_OBJECT

 public:
  TDemandGridModel(TLirvoRootObject& scenario, TLirvoDemand group, QObject* parent = nullptr);

  TLirvoDemand Group() const { return FGroup; }
  /// The current option; nullptr when none. Borrowed.
  TLirvoScenarioOption* Option() const;
  /// Shows option `n` from now on.
  void SetActOpt(int n);
  /// Whether passenger and goods demands are entered as transport performance.
  void SetSpecificInput(bool specific);

  /// The value shown for entry `i` in the base unit of the column.
  double ShownDemand(int i) const;
  /// Takes `shown` (as ShownDemand gives it) for entry `i`; a change of at
  /// most 1e-10 is none. Answers whether the entry exists.
  bool EnterDemand(int i, double shown);
  /// Whether entry `i` is shown on the upper heating value.
  bool IsShownOnUpperHeatingValue(int i) const;

 protected:
  TGridShape WantedShape() const override;
  bool Shows(const TLirvoRootObject& object) const override;
  QString Name(int row) const override;
  double Value(int row) const override;
  bool SetValue(int row, double value) override;
  /// Fuels shown on the upper heating value have the settings' colour.
  QColor ValueColour(int row) const override;
  /// A flue-gas stage's row counts in its output unit (DemandRowUnit); the
  /// others in the table's.
  const TSimpleUnit& RowEinheit(int row) const override;

 private:
  /// The factor between stored and shown value of entry `i` (shown = stored / factor).
  double ShowFactor(int i) const;

  TObjectHandle FScenario;
  TLirvoDemand FGroup;
  int FActOpt = 1;
  bool FSpecInput = true;
};

}  // namespace lirvo

#endif
