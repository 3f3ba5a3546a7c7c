/// The item models of the result tables: one row per option of the scenario
/// a model is bound to, one column per result item, for the scope chosen.
/// The cells ask the model's result figures whenever a view asks; the
/// scenario and the product columns are held by GUID and looked up anew each
/// time, and the models repaint when the model tells of a change.
#ifndef UI_VIEWS_RESULTS_RESULT_GRID_MODELS_H
#define UI_VIEWS_RESULTS_RESULT_GRID_MODELS_H

#include "core/guid.h"
#include "project/cumulative_demand.h"
#include "project/result_figures.h"
#include "refdata/emission_catalogue.h"
#include "ui/framework/grids/grid_kinds.h"

#include <optional>
#include <vector>

namespace lirvo {

class TBilanzProdukt;
class TEMScenarioOption;
class TLirvoObject;
class TProductCollection;
class TRessource;
class TScenario;
class TSimpleUnit;

/// Numbers in a short engineering notation, so that a column running from
/// milligrams to kilotonnes, or turnovers from a few kilograms to
/// petajoules, stays legible within its width.
TFieldFormat ShortNumberFormat(TFieldFormat format);

/// One of the filtered product lists of the product collection, read through
/// its count and its getter (CountAir and GetFilteredAir, say).
struct TFilteredProducts {
  int (TProductCollection::*Count)() const;
  TLirvoObject* (TProductCollection::*Get)(int) const;
};

/// The balance products of the project's filtered product list `list`; none
/// without a project.
std::vector<TBilanzProdukt*> FilteredProducts(const TFilteredProducts& list);

/// The base of the result table models. Grid: column 0 names the options,
/// columns 1..ItemCount() the result items; data row r is option r of the
/// bound scenario. The cells show values only while the result stores hold
/// the bound scenario's results (ResultsScenario), current or not, and it
/// has as many options as rows, so the numbers of one scenario never appear
/// under the options of another.
class TResultGridModel : public TTypedGridModel {
  Q_OBJECT

 public:
  explicit TResultGridModel(QObject* parent = nullptr);

  /// Binds the rows to the options of `scenario` (nullptr: none), takes the
  /// columns the project offers now and shows everything anew.
  void Bind(const TScenario* scenario);
  /// Forgets the bound scenario (another project's); rows and columns stay
  /// until the next Bind, without values.
  void Unbind();
  /// The bound scenario; nullptr when none or gone. Borrowed.
  TScenario* BoundScenario() const;
  int OptionRows() const { return FOptionRows; }
  /// True while the cells show values (see the class comment).
  bool ShowsValues() const;
  TScope Scope() const { return FScope; }
  /// Shows the values of `scope` from now on.
  void SetScope(TScope scope);

  /// The number of result columns.
  virtual int ItemCount() const = 0;
  /// The name of result column `col`, without unit; empty outside.
  virtual QString ItemName(int col) const = 0;
  /// The unit the values are shown in: the display unit of mass in the base (borrowed).
  virtual const TSimpleUnit& Unit() const;
  /// The unit of result column `col`: Unit() unless a column has its own (borrowed).
  virtual const TSimpleUnit& ColumnUnit(int col) const;
  /// Unit() in brackets, as the headings show it.
  QString UnitLabel() const;
  /// The heading of grid column `col`: "Option" or the column's name, a line
  /// break and the unit in brackets.
  virtual QString ColumnHeading(int col) const;

  /// The value of a cell in base units; 0 outside the items and options.
  double CellValue(int col, int row) const;
  /// How completely the cell's value is defined; cpNone outside.
  TCompleteness CellCompleteness(int col, int row) const;
  /// What the cell consists of in the model's scope; the base knows only the
  /// cell's value.
  virtual TExplanation ExplainCell(int col, int row) const;

  /// The number of product columns (after the fixed ones, where a model has them).
  int ProductCount() const { return static_cast<int>(FProducts.size()); }
  /// The product of product column `i` (from 0); nullptr when it is gone. Borrowed.
  TBilanzProdukt* Product(int i) const;

  QString ColName(int col) const override;
  /// The option's name; empty without scenario.
  QString RowName(int row) const override;
  TCanEdit EditRight(int col, int row) const override;
  /// Blue for a value nothing was booked to, red for one with undefined parts.
  std::optional<QColor> Background(int col, int row, TCanEdit edit) const override;
  TFieldFormat NumberFormat(int col, TColType ct) const override;
  /// Wide enough for a long name ("CO2-Äquivalent") on one line of the heading.
  int ColWidth(int col) const override;

 protected:
  TGridShape WantedShape() const override;
  /// The bound scenario and the products of the columns.
  bool Shows(const TLirvoRootObject& object) const override;
  bool ShowsResults() const override { return true; }
  void FillCell(int col, int row, TQ6CellInfo& cell) const override;
  /// The value of item `col` (1..ItemCount()) in option `opt`, `scope`, in base units.
  virtual double ItemValue(int col, int opt, TScope scope) const = 0;
  /// Its completeness; a full one in the base.
  virtual TCompleteness ItemCompleteness(int col, int opt) const;
  /// Takes what the columns need from the model at a Bind: the base takes
  /// the product columns (ColumnProducts).
  virtual void BindColumns();
  /// The products the product columns show, in column order; none in the base.
  virtual std::vector<TBilanzProdukt*> ColumnProducts() const;
  /// The explanation `explanation` of cell (col, row) with the cell's value.
  TExplanation WithCellValue(TExplanation explanation, int col, int row) const;

 private:
  TGUID FScenario;
  int FOptionRows = 0;
  TScope FScope = TScope::sc_Total;
  std::vector<TGUID> FProducts;
};

/// Emission results: fixed columns of emission indexes (the equivalents
/// among them), then, where asked for, product columns.
class TEmissionResultModel : public TResultGridModel {
  Q_OBJECT

 public:
  /// `family`: the kind of amounts booked; `fixed`: the emission indexes of
  /// the fixed columns; `products`: the product list whose products follow
  /// (none: no product columns); `unknownProducts`: whether a product amount
  /// that is not a number is explained as unknown (else left out).
  TEmissionResultModel(TEmissionFamily family, std::vector<TEI_All> fixed, std::optional<TFilteredProducts> products,
                       bool unknownProducts, QObject* parent = nullptr);

  /// The emission index of column `col`; 0 for product columns and column 0.
  int ColumnEmissionIndex(int col) const;
  int FixedColumnCount() const { return static_cast<int>(FFixed.size()); }
  int ItemCount() const override;
  QString ItemName(int col) const override;
  /// Plain columns: every process in the scope with a turnover in the option
  /// and its amount. Equivalent columns: every substance and own air
  /// emission with its result and its weight in the equivalent.
  TExplanation ExplainCell(int col, int row) const override;

 protected:
  double ItemValue(int col, int opt, TScope scope) const override;
  TCompleteness ItemCompleteness(int col, int opt) const override;
  std::vector<TBilanzProdukt*> ColumnProducts() const override;

 private:
  TEmissionFamily FFamily;
  std::vector<TEI_All> FFixed;
  std::optional<TFilteredProducts> FProductList;
  bool FUnknownProducts;
};

/// Internal, external and total costs of each option in the display
/// currency; for an energy-system scenario also each option's investment
/// and its internal costs per energy demanded.
class TCostResultModel : public TResultGridModel {
  Q_OBJECT

 public:
  static constexpr int kInvestColumn = 4;
  static constexpr int kSpecificCostColumn = 5;

  using TResultGridModel::TResultGridModel;

  /// Three columns; five while the model shows an energy-system scenario.
  int ItemCount() const override { return FIsEMScenario ? 5 : 3; }
  QString ItemName(int col) const override;
  const TSimpleUnit& Unit() const override;
  /// The currency per display unit of energy for costs for the specific
  /// cost, the currency otherwise.
  const TSimpleUnit& ColumnUnit(int col) const override;
  /// Whether the scenario bound last is an energy-system scenario.
  bool IsEMScenario() const { return FIsEMScenario; }
  /// Option `opt` of the bound scenario when that is an energy-system
  /// scenario; nullptr otherwise. Borrowed.
  const TEMScenarioOption* EMOption(int opt) const;

 protected:
  void BindColumns() override;
  double ItemValue(int col, int opt, TScope scope) const override;

 private:
  bool FIsEMScenario = false;
};

/// Direct, investive, fixed-cost and variable-cost employment of each option
/// and their sum.
class TEmploymentResultModel : public TResultGridModel {
  Q_OBJECT

 public:
  using TResultGridModel::TResultGridModel;

  int ItemCount() const override { return 5; }
  QString ItemName(int col) const override;
  const TSimpleUnit& Unit() const override;
  TExplanation ExplainCell(int col, int row) const override;

 protected:
  double ItemValue(int col, int opt, TScope scope) const override;
};

/// Land use of each option: one column, the area of the plants in the scope.
class TAreaResultModel : public TResultGridModel {
  Q_OBJECT

 public:
  using TResultGridModel::TResultGridModel;

  int ItemCount() const override { return 1; }
  /// "total" or "lokal", after the scope.
  QString ItemName(int col) const override;
  const TSimpleUnit& Unit() const override;
  TExplanation ExplainCell(int col, int row) const override;

 protected:
  double ItemValue(int col, int opt, TScope scope) const override;
};

/// The cumulative demand: column 1 the sum of the three resource kinds,
/// 2.. the kinds ("nichterneuerbar", "erneuerbar", "andere") or, in detail,
/// the filtered resources of the product collection; in the energy unit for
/// the two energy demands, the mass unit for raw materials.
class TCumulativeDemandModel : public TResultGridModel {
  Q_OBJECT

 public:
  static constexpr int kSumColumn = 1;
  static constexpr int kFirstKindColumn = 2;

  using TResultGridModel::TResultGridModel;

  TRessourceType RessourceType() const { return FRessourceType; }
  /// Shows the demand of `type` from now on.
  void SetRessourceType(TRessourceType type);
  bool Detailed() const { return FDetailed; }
  /// One column per resource or per kind from now on.
  void SetDetailed(bool detailed);
  /// The resource of grid column `col` in the detailed view; nullptr otherwise. Borrowed.
  TRessource* ColumnResource(int col) const;
  /// The kind of summarised column `col` (2..4).
  static TRessourceKind KindOf(int col);

  int ItemCount() const override;
  QString ItemName(int col) const override;
  const TSimpleUnit& Unit() const override;
  /// A resource column names the resource's kind below its name.
  QString ColumnHeading(int col) const override;
  /// The resources behind the sum or a kind, or the resource itself.
  TExplanation ExplainCell(int col, int row) const override;

 protected:
  double ItemValue(int col, int opt, TScope scope) const override;
  TCompleteness ItemCompleteness(int col, int opt) const override;
  std::vector<TBilanzProdukt*> ColumnProducts() const override;

 private:
  bool FDetailed = false;
  TRessourceType FRessourceType = TRessourceType::rtKEV;
};

}  // namespace lirvo

#endif
