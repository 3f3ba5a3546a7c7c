/// The editor window of an energy-system scenario: the options table with
/// each option's demand and whether its supply covers it, and on the page
/// "Daten" the current option's transport and distribution links, its plants
/// and the grids that supply what the plants leave open.
#ifndef UI_EDITORS_SCENARIO_EM_SCENARIO_WINDOW_H
#define UI_EDITORS_SCENARIO_EM_SCENARIO_WINDOW_H

#include "project/em_scenario.h"
#include "ui/editors/scenario/scenario_window.h"

#include <QStringList>

#include <vector>

class QCheckBox;
class QTabWidget;

namespace lirvo {

class TEMBalanceModel;
class TProzess;

/// Every edit goes through the option's setters, which recompute its balance,
/// mark the scenarios modified and the results out of date; the tables then
/// show the new balance. The window holds the scenario through its object
/// and the grid choices by GUID.
class TFormScenarioEM : public TFormScenarioBasic {
  Q_OBJECT

 public:
  explicit TFormScenarioEM(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormScenarioEM() override;

  /// The edited scenario; nullptr once it is gone. Borrowed.
  TEMScenario* EMScenario() const;
  /// The current option; nullptr when none. Borrowed.
  TEMScenarioOption* ActEMOption() const;

  void SetActOpt(int n) override;
  void UpdateOptionTable() override;
  /// Another window changed the scenario or one of its options: the tables
  /// show it, and the current option stays inside the options left.
  void UpdateObj(const TLirvoRootObject& object) override;

  /// The entries of the grid choice of the electric (`electric`) or thermal
  /// grid: "keine Anbindung" first, then the processes without co-products
  /// whose output is electricity (an immaterial carrier) or heat (a carrier
  /// with mass that is not burnt).
  QStringList GridChoices(bool electric) const;
  /// Sets the grid of the current option to choice `index` (0: none).
  void ChooseGrid(bool electric, int index);
  /// Deletes the link of the transport table's active row.
  void DeleteTransport();
  /// Deletes the plant of the generation table's active row.
  void DeleteSupply();
  /// Changes the full-load hours of plant `row` (1..plants) so that the
  /// annual energy of its kind (electric for electricity, thermal for heat)
  /// closes, within the plant's range of hours, and tells the user what was
  /// done. Answers 0 nothing done (no plant, no kind, no demand of the kind,
  /// no energy of the plant), 1 already balanced, 2 hours lowered, 3 raised,
  /// 4 at the lower limit, 5 at the upper limit.
  int AdjustSupply(int row);

  QCheckBox* cbSameDemand;
  QTabWidget* nbEMData;
  TQ6BasicTable* tblTransport;
  TQ6BasicTable* tblSupply;
  TQ6BasicTable* tblBalance;

 protected:
  void SetupData() override;
  void SetSimpleData() override;

 private:
  void BuildOptionColumns();
  void BuildTransportTable();
  void BuildSupplyTable();
  void BuildBalanceTable();
  /// The tables of the current option follow it.
  void RedrawData();
  /// Every table shows what a typed value in `table` changed.
  void RefreshAfterEdits(TQ6BasicTable& table);
  TEMBalanceModel& BalanceModel() const;
};

}  // namespace lirvo

#endif
