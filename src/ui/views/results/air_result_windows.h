/// The result windows of air pollutants and greenhouse gases: per option the
/// emission results of the fixed emission kinds and their equivalents, then
/// the project's own air emissions; explanations list the processes behind a
/// value or, for an equivalent, the substances and their weights.
#ifndef UI_VIEWS_RESULTS_AIR_RESULT_WINDOWS_H
#define UI_VIEWS_RESULTS_AIR_RESULT_WINDOWS_H

#include "project/result_figures.h"
#include "refdata/emission_catalogue.h"
#include "ui/views/results/result_window_base.h"

#include <vector>

namespace lirvo {

/// The common part of the emission result windows: a table over an
/// emission result model (fixed columns of emission indexes, the
/// equivalents among them, then product columns).
class TFormEmissionResult : public TFormResult {
  Q_OBJECT

 public:
  TEmissionResultModel& EmissionModel() const { return static_cast<TEmissionResultModel&>(Model()); }
  /// The emission index of column `col`; 0 for product columns and column 0.
  int ColumnEmissionIndex(int col) const { return EmissionModel().ColumnEmissionIndex(col); }
  int FixedColumnCount() const { return EmissionModel().FixedColumnCount(); }

 protected:
  /// `family`: the kind of amounts the window books; `fixed`: the emission
  /// indexes of the fixed columns; `products`: the product list whose
  /// products follow (none: no product columns); `unknownProducts`: whether
  /// a product amount that is not a number is listed as unknown (else left out).
  TFormEmissionResult(TEmissionFamily family, std::vector<TEI_All> fixed, std::optional<TFilteredProducts> products,
                      bool unknownProducts);
};

/// Air pollutants: ozone precursors, SO2 equivalent, SO2 .. NH3, then the
/// project's air emissions (none with the compact display).
class TFormResultAir : public TFormEmissionResult {
  Q_OBJECT

 public:
  TFormResultAir();
  QString GetTitle() const override;
};

/// Greenhouse gases: CO2 equivalent and the 23 gases, then the project's
/// greenhouse gases; the compact display keeps CO2 equivalent, CO2, CH4 and N2O.
class TFormResultGHG : public TFormEmissionResult {
  Q_OBJECT

 public:
  TFormResultGHG();
  QString GetTitle() const override;
};

/// Puts the factories of the result table windows into the window manager.
void RegisterResultWindows();

}  // namespace lirvo

#endif
