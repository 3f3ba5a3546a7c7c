/// The window of the cumulative demand of primary energy and raw materials:
/// per option of the computed scenario the energy demand (KEA), the energy
/// consumption (KEV) or the raw materials in mass, summarised by resource
/// kind or per resource, and the explanation of a cell by the resources and
/// extractions behind it.
#ifndef UI_VIEWS_RESULTS_CUMULATIVE_DEMAND_WINDOW_H
#define UI_VIEWS_RESULTS_CUMULATIVE_DEMAND_WINDOW_H

#include "project/cumulative_demand.h"
#include "ui/views/results/result_window_base.h"

#include <array>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace lirvo {

class TRessource;

/// The cumulative demand. Like every result table it binds itself to the
/// scenario current at its last refresh and shows values only while that
/// scenario's results are the ones computed.
///
/// Grid: column 0 the option, 1 the sum of the three kinds, 2.. the kinds
/// ("nichterneuerbar", "erneuerbar", "andere") or, in detail, the filtered
/// resources of the product collection.
class TFormKEA : public TFormResult {
  Q_OBJECT

 public:
  TFormKEA();
  QString GetTitle() const override;
  TCumulativeDemandModel& DemandModel() const { return static_cast<TCumulativeDemandModel&>(Model()); }
  /// The report "Detailanzeige Ressourcenbilanz": the resources behind the
  /// sum or a kind, or the extractions and the four uses of a resource.
  void Explain(int col, int row) override;

  TRessourceType RessourceType() const { return DemandModel().RessourceType(); }
  /// Chooses the demand shown, as a click on its radio item does.
  void SetRessourceType(TRessourceType type);
  bool Detailed() const { return DemandModel().Detailed(); }
  /// Shows one column per resource or per kind, as the radio items do.
  void SetDetailed(bool detailed);
  QRadioButton& TypeButton(TRessourceType type) const;
  QRadioButton& ScaleButton(bool detailed) const;
  /// The resource of grid column `col` in the detailed view; nullptr otherwise. Borrowed.
  TRessource* ColumnResource(int col) const { return DemandModel().ColumnResource(col); }

  /// The aspect the resources' effects are graded by (1 residues, 2
  /// accidents, 3 micro-ecology, 4 land use), as chosen in its combo.
  int Aspect() const;
  /// Chooses the aspect (brought into 1..4), as the combo does.
  void SetAspect(int aspect);
  /// The option the detailed resources are shown for: the row of the
  /// table's current cell, option 1 without one.
  int DetailedResourcesOption() const;
  /// The report "Detaillierte Ressourcen" of option `opt` in the window's
  /// scope, graded by the chosen aspect; nothing while the window shows no
  /// values or for an option outside its rows.
  void ShowDetailedResourcesOf(int opt);
  QComboBox& AspectCombo() const { return *cbAspect; }
  QPushButton& DetailedResourcesButton() const { return *btnDetailedResources; }

 protected:
  void AddTopControls(QBoxLayout& row) override;

 private:
  std::array<QRadioButton*, 2> FScaleButtons{};
  std::array<QRadioButton*, 3> FTypeButtons{};
  QComboBox* cbAspect = nullptr;
  QPushButton* btnDetailedResources = nullptr;
};

/// Puts the window's factory into the window manager.
void RegisterCumulativeDemandWindow();

}  // namespace lirvo

#endif
