/// The base of the result tables: one row per option of the current scenario,
/// one column per result item, for the scope chosen in the window; the values
/// are read from the balance's result stores at every paint. Also the
/// explanation of a cell: the contributions behind its value, written as an
/// HTML report.
#ifndef UI_VIEWS_RESULT_WINDOW_BASE_H
#define UI_VIEWS_RESULT_WINDOW_BASE_H

#include "core/guid.h"
#include "project/result_figures.h"
#include "refdata/balance_products.h"
#include "ui/framework/result_window.h"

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
class TLirvoObject;
class TProductCollection;
class TQ6CustomHtmlWriter;
class TQ6Table;
class TGridModel;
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

/// The balance products of one of the project's filtered product lists,
/// read through `count` and `get` (CountAir and GetFilteredAir, say); none
/// without a project.
std::vector<TBilanzProdukt*> ProjectFilteredProducts(int (TProductCollection::*count)() const,
                                                     TLirvoObject* (TProductCollection::*get)(int) const);

/// A result table window. It binds itself at every refresh to the scenario
/// that is current then: its rows are that scenario's options, and the cells
/// show values only while that scenario's results are the ones computed, so
/// the numbers of one scenario never appear under the options of another.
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

  TQ6Table& Table() const { return *tblResult; }
  TGridModel& Model() const;
  TScope Scope() const { return FScope; }
  /// Chooses the scope as a click on its radio item does.
  void SetScope(TScope scope);
  /// The radio item of a scope (borrowed).
  QRadioButton& ScopeButton(TScope scope) const;
  /// The scenario the rows belong to; nullptr when none (or it is gone). Borrowed.
  TScenario* BoundScenario() const;
  /// The number of option rows.
  int OptionRows() const { return FOptionRows; }
  /// True while the cells show values: the bound scenario is the current one
  /// with as many options as rows, and its results are computed.
  bool ShowsValues() const;

  /// The value of a cell in base units (0 for cells outside the items).
  double CellValue(int col, int row) const;
  TCompleteness CellCompleteness(int col, int row) const;
  /// What the cell consists of, for the window's scope.
  virtual TExplanation ExplainCell(int col, int row) const = 0;
  /// The table's "Erkläre Wert": a cell without contributions or with only
  /// zero contributions is not explained (a message says so); otherwise a
  /// new report window shows the explanation, red when it does not add up.
  virtual void Explain(int col, int row);

  /// The heading of a result column (without unit).
  virtual QString GetColumnName(int col) const = 0;
  /// The number of result columns.
  virtual int GetColumnCount() const = 0;
  /// The title of the result category.
  virtual QString GetTitle() const = 0;
  /// The unit the values are shown in (borrowed).
  virtual const TSimpleUnit& Unit() const;
  /// The unit in brackets, as the headings show it.
  QString GetUnitLabel() const;
  /// The unit the values of result column `col` are shown in: Unit() unless
  /// a column has a unit of its own (borrowed).
  virtual const TSimpleUnit& ColumnUnit(int col) const;

  void UpDateUnit(const TEinheit& unit) override;
  void ProjectReplaced() override;
  /// Marks the window out of date when the state drops (the base's), and
  /// current again when the bound scenario's results are computed anew;
  /// the cells follow at once.
  void CalcStateChanged(TCalcState state) override;

 protected:
  TFormResult();
  /// Builds the controls and binds the window (the factory calls it once the
  /// derived window is complete).
  void Setup();
  bool RefreshForCurrentScenario() override;
  /// Takes what a refresh of the derived window needs from the model (its
  /// product columns); nothing in the base.
  virtual void BindColumns();
  /// The value of item `col` (1..GetColumnCount()) in option `opt`, `scope`,
  /// in base units; and its completeness.
  virtual double ItemValue(int col, int opt, TScope scope) const = 0;
  virtual TCompleteness ItemCompleteness(int col, int opt) const = 0;
  /// The label of a scope: the view's filter for the local one.
  QString ScopeText(TScope scope) const;
  /// The heading of grid column `col`: "Option" or the column's name, a line
  /// break and the unit in brackets.
  virtual QString ColumnHeading(int col) const;
  /// Puts controls of the derived window beside the scope group; nothing in the base.
  virtual void AddTopControls(QBoxLayout& row);

 private:
  void BuildControls();
  void Bind();
  void ScopeClicked(int id);
  QString RowName(int row) const;

  QGroupBox* rgScope = nullptr;
  QButtonGroup* FScopeGroup = nullptr;
  std::array<QRadioButton*, 3> FScopeButtons{};
  TQ6Table* tblResult = nullptr;
  TScope FScope = TScope::sc_Total;
  TGUID FScenario;
  int FOptionRows = 0;
};

/// A result window whose columns go on with products of the project's
/// product collection after the fixed items. The product columns are the
/// products of its list at the last refresh, held by GUID.
class TFormProductResult : public TFormResult {
  Q_OBJECT

 public:
  /// The number of product columns.
  int ProductCount() const { return static_cast<int>(FProducts.size()); }
  /// The product of product column `i` (from 0); nullptr when it is gone. Borrowed.
  TBilanzProdukt* Product(int i) const;

 protected:
  TFormProductResult() = default;
  void BindColumns() override;
  /// The products the columns show, in column order (borrowed).
  virtual std::vector<TBilanzProdukt*> ColumnProducts() const = 0;

 private:
  std::vector<TGUID> FProducts;
};

}  // namespace lirvo

#endif
