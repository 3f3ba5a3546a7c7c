/// The base of the result table windows: a table over a result model
/// (result_grid_models.h) with the scope chosen in the window. Also the
/// explanation of a cell: the contributions behind its value, written as an
/// HTML report.
#ifndef UI_VIEWS_RESULTS_RESULT_WINDOW_BASE_H
#define UI_VIEWS_RESULTS_RESULT_WINDOW_BASE_H

#include "project/result_figures.h"
#include "refdata/balance_products.h"
#include "ui/framework/windows/result_window.h"
#include "ui/views/results/result_grid_models.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QBoxLayout;
class QButtonGroup;
class QGroupBox;
class QRadioButton;

namespace lirvo {

class TEinheit;
class TQ6CustomHtmlWriter;
class TQ6BasicTable;
class TScenario;
class TSimpleUnit;

/// The share of `part` in `total` in percent; none when the share means
/// nothing: a total that is 0, or either not a number. A total that is only
/// rounding noise of larger contributions (`gross`, the sum of their
/// magnitudes) counts as 0.
std::optional<double> SharePercent(double part, double total, double gross = 0);

/// Writes the explanation as an HTML table: a heading row (the unit in
/// brackets, "Menge", with factors "Faktor" and "Äquiv", "Anteil"), one row
/// per contribution in the display unit `unit` with its share of the cell
/// ("n/a" where a share means nothing), undefined ones as "Unbekannt" with
/// their turnover, and the bold row "Summe".
void WriteExplanation(TQ6CustomHtmlWriter& writer, const TExplanation& explanation, const TSimpleUnit& unit);

/// A result table window. Opened (or opened again) it binds its table's
/// model to the scenario current then, and stays with that scenario: its
/// caption, rows and figures, a scope change and its "Berechnen" are that
/// scenario's, whatever becomes current later. What the cells show and when
/// is the model's (TResultGridModel). The window chooses the model, offers
/// the scope and the explanations, and keeps its caption current.
///
/// Grid coordinates: column 0 names the options, columns 1..GetColumnCount()
/// the result items; row r (1..options) is option r.
class TFormResult : public TResultWindow {
  Q_OBJECT

 public:
  ~TFormResult() override;

  /// Makes a window of class W, bound to the current scenario and filled.
  template <typename W, typename... Args>
  static std::unique_ptr<W> CreateOne(Args&&... args) {
    auto window = std::make_unique<W>(std::forward<Args>(args)...);
    window->Setup();
    return window;
  }

  TQ6BasicTable& Table() const { return *tblResult; }
  TResultGridModel& Model() const { return *FModel; }
  TScope Scope() const { return FModel->Scope(); }
  /// Chooses the scope as a click on its radio item does.
  void SetScope(TScope scope);
  /// The radio item of a scope (borrowed).
  QRadioButton& ScopeButton(TScope scope) const;
  /// The scenario the rows belong to; nullptr when none (or it is gone). Borrowed.
  TScenario* BoundScenario() const { return FModel->BoundScenario(); }
  /// The number of option rows.
  int OptionRows() const { return FModel->OptionRows(); }
  /// True while the cells show values: the result stores hold the bound
  /// scenario's results (ResultsScenario) and it has as many options as rows.
  bool ShowsValues() const { return FModel->ShowsValues(); }

  /// The value of a cell in base units (0 for cells outside the items).
  double CellValue(int col, int row) const { return FModel->CellValue(col, row); }
  TCompleteness CellCompleteness(int col, int row) const { return FModel->CellCompleteness(col, row); }
  /// What the cell consists of, for the window's scope.
  TExplanation ExplainCell(int col, int row) const { return FModel->ExplainCell(col, row); }
  /// The table's "Erkläre Wert": a cell without contributions or with only
  /// zero contributions is not explained (a message says so); otherwise a
  /// new report window shows the explanation, red when it does not add up.
  virtual void Explain(int col, int row);

  /// The heading of a result column (without unit).
  QString GetColumnName(int col) const { return FModel->ItemName(col); }
  /// The number of result columns.
  int GetColumnCount() const { return FModel->ItemCount(); }
  /// The title of the result category.
  virtual QString GetTitle() const = 0;
  /// The unit the values are shown in (borrowed).
  const TSimpleUnit& Unit() const { return FModel->Unit(); }
  /// The unit in brackets, as the headings show it.
  QString GetUnitLabel() const { return FModel->UnitLabel(); }
  /// The unit the values of result column `col` are shown in (borrowed).
  const TSimpleUnit& ColumnUnit(int col) const { return FModel->ColumnUnit(col); }
  /// The number of product columns.
  int ProductCount() const { return FModel->ProductCount(); }
  /// The product of product column `i` (from 0); nullptr when it is gone. Borrowed.
  TBilanzProdukt* Product(int i) const { return FModel->Product(i); }

  void UpDateUnit(const TEinheit& unit) override;
  void ProjectReplaced() override;
  /// Out of date while the cells show no values (another scenario's results
  /// or a change since), current again when the bound scenario's results are
  /// computed anew.
  void CalcStateChanged(TCalcState state) override;

 protected:
  /// A window over `model`, which its table will own.
  explicit TFormResult(std::unique_ptr<TResultGridModel> model);
  /// Builds the controls and binds the window (the factory calls it once the
  /// derived window is complete).
  void Setup();
  bool RefreshForCurrentScenario() override;
  /// Computes the bound scenario, which stays what it is, or the current
  /// one when the window has none (another project's).
  bool RefreshForOwnScenario() override;
  /// Binds the window to `scenario` after its results were brought up to
  /// date (`computed`: they are); answers whether the cells show values.
  virtual bool Refill(TScenario* scenario, bool computed);
  /// The scenario the rows are bound to.
  const TLirvoRootObject* ShownScenario() const override;
  /// The label of a scope: the view's filter for the local one.
  QString ScopeText(TScope scope) const;
  /// Puts controls of the derived window beside the scope group; nothing in the base.
  virtual void AddTopControls(QBoxLayout& row);

 private:
  void BuildControls();
  void Bind(TScenario* scenario);
  void ScopeClicked(int id);

  QGroupBox* rgScope = nullptr;
  QButtonGroup* FScopeGroup = nullptr;
  std::array<QRadioButton*, 3> FScopeButtons{};
  TQ6BasicTable* tblResult = nullptr;
  /// The table's model: owned here until the table is built, then by the table.
  std::unique_ptr<TResultGridModel> FMadeModel;
  TResultGridModel* FModel;
};

}  // namespace lirvo

#endif
