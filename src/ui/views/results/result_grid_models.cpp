/*
 * Supplies the result grids with values, headings, units and colours. TResultGridModel does the
 * shared work: Bind remembers the scenario, its option count and the product columns by GUID, and
 * later accesses look the objects up again. The derived models say what a column is called, what
 * it contains and in which unit, and FillCell converts that value for display. Values appear only
 * while the result stores belong to the bound scenario. Row 0 and column 0 hold headings, so
 * options and items count from 1.
 */
#include "ui/views/results/result_grid_models.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/emission_results.h"
#include "project/balance.h"
#include "project/em_scenario.h"
#include "project/result_arrays.h"
#include "project/scenario.h"
#include "refdata/product_collection.h"
#include "ui/framework/base/ui_text.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace lirvo {

namespace {

/// Result view the tables read.
constexpr int kView = 1;

/// Characters of a number in the short notation.
constexpr int kNumberLength = 8;

// Lower limit for value columns; ColWidth widens a column whose name needs more.
constexpr int kValueColumnWidth = 84;

// Completeness colours of the result cells.
const QColor kNothingBooked(0x80, 0x80, 0xFF);
// Background uses this colour for cpPart and the one above for cpNone; other states keep the base
// colour.
const QColor kUndefinedBooked(0xFF, 0x80, 0x80);

const TSchadArray& EmissionArray(int ei) { return EmissionResults("TEmissionResultModel").At(ei, kView); }

/// The display currency per display unit of energy for costs; follows both
/// display choices whenever it is read.
class TCostPerEnergy : public TSimpleUnit {
 public:
  // Callers do not see the name and factor given to the base, because the overrides below work
  // both out on each call.
  TCostPerEnergy() : TSimpleUnit(std::string(), 1, NullGUID) {}
  std::string Name() const override { return UnitCurrency().Name() + "/" + UnitEnergyForCosts().Name(); }
  // FillCell multiplies by this factor, so the currency factor goes on top and the energy factor
  // below: 2 for the currency and 0.5 for the energy give 4.
  double w() const override { return UnitCurrency().w() / UnitEnergyForCosts().w(); }
};

const TSimpleUnit& CostPerEnergyUnit() {
  // One shared object is enough, as it stores neither unit choice, and the returned reference
  // stays valid.
  static const TCostPerEnergy unit;
  return unit;
}

}  // namespace

// The format arrives by value, so settings other than these two are kept from the caller's format.
TFieldFormat ShortNumberFormat(TFieldFormat format) {
  format.Scientific = true;
  format.MaxLength = kNumberLength;
  return format;
}

std::vector<TBilanzProdukt*> FilteredProducts(const TFilteredProducts& list) {
  const TProductCollection* products = ProjectProducts();
  if (!products) return {};
  std::vector<TBilanzProdukt*> result;
  // Entries that are null or of another type are skipped, so the result can be shorter than the
  // count. The order is that of the filtered list, and it becomes the column order.
  for (int i = 0, n = (products->*list.Count)(); i < n; ++i)
    if (auto* product = dynamic_cast<TBilanzProdukt*>((products->*list.Get)(i))) result.push_back(product);
  return result;
}

// ---- TResultGridModel -----------------------------------------------------------------

TResultGridModel::TResultGridModel(QObject* parent) : TTypedGridModel(parent) {}

void TResultGridModel::Bind(const TScenario* scenario) {
  // The scenario must be set before BindColumns, since the cost model looks it up there. Reset
  // comes last, when rows and columns are both known. A null scenario leaves no option rows.
  FScenario = scenario ? scenario->GetGUID() : NullGUID;
  FOptionRows = scenario ? scenario->CountOptions() : 0;
  BindColumns();
  Reset();
}

void TResultGridModel::Unbind() {
  // Rows and product columns stay, so the grid keeps its shape and headings while its cells turn
  // blank. Only a new Bind changes them.
  FScenario = NullGUID;
  Repaint();
}

TScenario* TResultGridModel::BoundScenario() const {
  if (FScenario.IsNull()) return nullptr;
  const TLirvoCollection* scenarios = ProjectCollection(TCollectionSlot::Scenarios);
  if (!scenarios) return nullptr;
  // A scenario that has been deleted is not found by its GUID and gives nullptr, as does an object
  // of another type.
  return dynamic_cast<TScenario*>(scenarios->GetLirvoObjectByGUID(FScenario));
}

bool TResultGridModel::ShowsValues() const {
  const TScenario* bound = BoundScenario();
  // Whichever scenario is current: the stores hold the results of one.
  return bound && bound == ResultsScenario() && bound->CountOptions() == FOptionRows;
}

void TResultGridModel::SetScope(TScope scope) {
  if (scope == FScope) return;
  FScope = scope;
  // The scope changes values but not the number of rows or columns, so a repaint is enough.
  Repaint();
}

// Mass is the default; models of other quantities override this.
const TSimpleUnit& TResultGridModel::Unit() const { return UnitMass(); }

const TSimpleUnit& TResultGridModel::ColumnUnit(int /*col*/) const { return Unit(); }

QString TResultGridModel::UnitLabel() const { return ToQString(Unit().BracketName()); }

QString TResultGridModel::ColumnHeading(int col) const {
  if (col == 0) return _("Option") + QLatin1Char('\n') + UnitLabel();
  return ItemName(col) + QLatin1Char('\n') + ToQString(ColumnUnit(col).BracketName());
}

// The value is in the stored unit, not in the display unit. Whether the stores belong to the bound
// scenario is not checked here; FillCell asks ShowsValues before it calls.
double TResultGridModel::CellValue(int col, int row) const {
  if (col < 1 || col > ItemCount() || row < 1 || row > FOptionRows) return 0;
  return ItemValue(col, row, FScope);
}

TCompleteness TResultGridModel::CellCompleteness(int col, int row) const {
  if (col < 1 || col > ItemCount() || row < 1 || row > FOptionRows) return TCompleteness::cpNone;
  return ItemCompleteness(col, row);
}

TExplanation TResultGridModel::ExplainCell(int col, int row) const { return WithCellValue({}, col, row); }

TExplanation TResultGridModel::WithCellValue(TExplanation explanation, int col, int row) const {
  // This replaces a CellValue already set, so the explanation carries the same number the grid
  // cell is formed from.
  explanation.CellValue = CellValue(col, row);
  return explanation;
}

// By default a cell counts as complete and therefore gets no warning colour.
TCompleteness TResultGridModel::ItemCompleteness(int /*col*/, int /*opt*/) const { return TCompleteness::cpFull; }

TBilanzProdukt* TResultGridModel::Product(int i) const {
  // The index counts from 0 over the product columns alone. Callers may pass a negative one, which
  // gives nullptr.
  if (i < 0 || i >= ProductCount()) return nullptr;
  const TProductCollection* products = ProjectProducts();
  if (!products) return nullptr;
  // A product deleted since the last Bind gives nullptr. Its column stays until then, without a
  // name.
  return dynamic_cast<TBilanzProdukt*>(products->GetLirvoObjectByGUID(FProducts[static_cast<std::size_t>(i)]));
}

void TResultGridModel::BindColumns() {
  // GUIDs are kept instead of pointers so that a deleted product cannot leave a dangling one
  // behind.
  FProducts.clear();
  for (const TBilanzProdukt* product : ColumnProducts()) FProducts.push_back(product->GetGUID());
}

std::vector<TBilanzProdukt*> TResultGridModel::ColumnProducts() const { return {}; }

QString TResultGridModel::ColName(int col) const { return ColumnHeading(col); }

QString TResultGridModel::RowName(int row) const {
  const TScenario* scenario = BoundScenario();
  // The live option count is checked, not FOptionRows, because the scenario may have lost options
  // since it was bound.
  if (!scenario || row < 1 || row > scenario->CountOptions()) return {};
  return ToQString(scenario->GetOptionName(row));
}

TCanEdit TResultGridModel::EditRight(int /*col*/, int /*row*/) const { return TCanEdit::ce_ReadOnly; }

std::optional<QColor> TResultGridModel::Background(int col, int row, TCanEdit edit) const {
  // Blank cells get no completeness colour, as the stores then say nothing about this scenario.
  if (col >= 1 && row >= 1 && ShowsValues()) {
    switch (CellCompleteness(col, row)) {
      case TCompleteness::cpNone: return kNothingBooked;
      case TCompleteness::cpPart: return kUndefinedBooked;
      default: break;
    }
  }
  return TTypedGridModel::Background(col, row, edit);
}

TFieldFormat TResultGridModel::NumberFormat(int col, TColType ct) const {
  return ShortNumberFormat(TTypedGridModel::NumberFormat(col, ct));
}

int TResultGridModel::ColWidth(int col) const {
  if (col == 0) return TTypedGridModel::ColWidth(col);
  const QFontMetrics metrics(QApplication::font("QHeaderView"));
  // The name is measured in the header's font plus 16 pixels: a width of 60 gives 76 and the
  // minimum of 84 wins, a width of 100 gives 116.
  return std::max(kValueColumnWidth, metrics.horizontalAdvance(ItemName(col)) + 16);
}

// One column and one row are added for the headings: 5 items and 3 options make a grid of 6 by 4.
TGridModel::TGridShape TResultGridModel::WantedShape() const { return {ItemCount() + 1, FOptionRows + 1, false}; }

bool TResultGridModel::Shows(const TLirvoRootObject& object) const {
  const TGUID& guid = object.GetGUID();
  // After Unbind the former scenario no longer matches, but the product columns still do.
  return guid == FScenario || std::find(FProducts.begin(), FProducts.end(), guid) != FProducts.end();
}

void TResultGridModel::FillCell(int col, int row, TQ6CellInfo& cell) const {
  if (!ShowsValues()) {
    cell.ct = TColType::ct_String;  // no value: the results are another scenario's or not computed
    return;
  }
  // The conversion comes before the finiteness test, so a result that becomes infinite through the
  // factor is caught too.
  const double value = CellValue(col, row) * ColumnUnit(col).w();
  if (!std::isfinite(value)) {
    // An undefined result (a division without a divisor) is no number to show.
    cell.ct = TColType::ct_String;
    cell.ciName = QStringLiteral("n/a");
    return;
  }
  cell.ciFloat = value;
}

// ---- TEmissionResultModel -------------------------------------------------------------

TEmissionResultModel::TEmissionResultModel(TEmissionFamily family, std::vector<TEI_All> fixed,
                                           std::optional<TFilteredProducts> products, bool unknownProducts,
                                           QObject* parent)
    : TResultGridModel(parent),
      FFamily(family),
      FFixed(std::move(fixed)),
      FProductList(products),
      FUnknownProducts(unknownProducts) {}

int TEmissionResultModel::ColumnEmissionIndex(int col) const {
  // The 0 means "not a fixed column", and the callers use it directly as a condition. An emission
  // index of 0 could therefore not serve as a fixed column.
  if (col < 1 || col > FixedColumnCount()) return 0;
  return FFixed[static_cast<std::size_t>(col - 1)];
}

int TEmissionResultModel::ItemCount() const { return FixedColumnCount() + ProductCount(); }

QString TEmissionResultModel::ItemName(int col) const {
  if (const int ei = ColumnEmissionIndex(col)) return ToQString(GetEmissionName(ei));
  // Product columns follow the fixed ones: with 4 fixed columns, column 5 is product 0. Column 0
  // leads to a negative index and so to an empty name.
  const TBilanzProdukt* product = Product(col - FixedColumnCount() - 1);
  return product ? ToQString(product->GetName()) : QString();
}

double TEmissionResultModel::ItemValue(int col, int opt, TScope scope) const {
  // The argument order differs between the two sources: the array takes scope before option, the
  // product option before scope.
  if (const int ei = ColumnEmissionIndex(col)) return EmissionArray(ei).GetValue(scope, opt);
  const TBilanzProdukt* product = Product(col - FixedColumnCount() - 1);
  return product ? product->GetErg(opt, scope, kView) : 0;
}

TCompleteness TEmissionResultModel::ItemCompleteness(int col, int opt) const {
  if (const int ei = ColumnEmissionIndex(col)) return EmissionArray(ei).GetCompleteness(opt);
  const TBilanzProdukt* product = Product(col - FixedColumnCount() - 1);
  // A product that is gone counts as cpNone, so its cells get the colour for nothing booked.
  return product ? product->GetCompleteness(opt) : TCompleteness::cpNone;
}

std::vector<TBilanzProdukt*> TEmissionResultModel::ColumnProducts() const {
  return FProductList ? FilteredProducts(*FProductList) : std::vector<TBilanzProdukt*>();
}

TExplanation TEmissionResultModel::ExplainCell(int col, int row) const {
  TExplanation explanation;
  // Equivalents have an explanation of their own, separate from plain emissions. If the column is
  // neither a fixed one nor an existing product, the explanation holds just the cell value.
  if (const int ei = ColumnEmissionIndex(col)) {
    const auto index = static_cast<TEI_All>(ei);
    explanation = IsEquivalentIndex(ei) ? ExplainEquivalent(index, row, Scope(), kView)
                                        : ExplainEmission(FFamily, index, row, Scope(), kView);
  } else if (const TBilanzProdukt* product = Product(col - FixedColumnCount() - 1)) {
    explanation = ExplainProductEmission(FFamily, *product, row, Scope(), kView, FUnknownProducts);
  }
  return WithCellValue(std::move(explanation), col, row);
}

// ---- TCostResultModel -----------------------------------------------------------------

QString TCostResultModel::ItemName(int col) const {
  switch (col) {
    case 1: return _("Interne Kosten");
    case 2: return _("Externe Kosten");
    case 3: return _("Interne + Externe Kosten");
    // FIsEMScenario dates from the last Bind, so these headings survive an Unbind.
    case kInvestColumn: return FIsEMScenario ? _("Investitionskosten") : QString();
    case kSpecificCostColumn: return FIsEMScenario ? _("Variable Kosten") : QString();
    default: return {};
  }
}

const TSimpleUnit& TCostResultModel::Unit() const { return UnitCurrency(); }

const TSimpleUnit& TCostResultModel::ColumnUnit(int col) const {
  // Specific costs are money per energy, so the plain currency unit would scale them wrongly.
  if (col == kSpecificCostColumn && FIsEMScenario) return CostPerEnergyUnit();
  return Unit();
}

const TEMScenarioOption* TCostResultModel::EMOption(int opt) const {
  const auto* scenario = dynamic_cast<const TEMScenario*>(BoundScenario());
  // The scenario is looked up anew on each call. The cast of a null or generic scenario gives
  // null, and the range test keeps an outdated row from reaching the scenario.
  return scenario && opt >= 1 && opt <= scenario->CountOptions() ? scenario->EMOption(opt) : nullptr;
}

void TCostResultModel::BindColumns() {
  TResultGridModel::BindColumns();
  // Bind calls this before Reset, so the flag is up to date when the grid asks for its columns
  // again.
  FIsEMScenario = dynamic_cast<const TEMScenario*>(BoundScenario()) != nullptr;
}

double TCostResultModel::ItemValue(int col, int opt, TScope scope) const {
  switch (col) {
    case 1: return SumInternalCosts(opt, scope, kView);
    case 2: return SumExternalCosts(opt, scope, kView);
    case 3: return TotalCosts(opt, scope, kView);
    case kInvestColumn:
      // Without an energy-system option the value is 0, as for an unknown column.
      if (const TEMScenarioOption* option = EMOption(opt)) return option->InvestCost(scope);
      return 0;
    case kSpecificCostColumn:
      if (const TEMScenarioOption* option = EMOption(opt)) return option->GetSpecificCost(scope, kView);
      return 0;
    default: return 0;
  }
}

// ---- TEmploymentResultModel -----------------------------------------------------------

QString TEmploymentResultModel::ItemName(int col) const {
  switch (col) {
    case 1: return _("direkte Beschäftigungseffekte");
    case 2: return _("investive Beschäftigungseffekte");
    case 3: return _("betriebliche Beschäftigungseffekte") + QLatin1Char(' ') + _("Fixe Kosten");
    case 4: return _("betriebliche Beschäftigungseffekte") + QLatin1Char(' ') + _("Variable Kosten");
    case 5: return _("Summe Beschäftigungseffekte");
    default: return {};
  }
}

const TSimpleUnit& TEmploymentResultModel::Unit() const { return UnitEmployment(); }

double TEmploymentResultModel::ItemValue(int col, int opt, TScope scope) const {
  // The column number itself selects the kind of employment, so the numbering in ItemName has to
  // match that of OptionEmployment.
  return OptionEmployment(opt, scope, kView, col);
}

TExplanation TEmploymentResultModel::ExplainCell(int col, int row) const {
  return WithCellValue(ExplainEmployment(col, row, Scope(), kView), col, row);
}

// ---- TAreaResultModel -----------------------------------------------------------------

QString TAreaResultModel::ItemName(int col) const {
  if (col != 1) return {};
  // The heading names the scope being shown, so it changes with SetScope.
  return Scope() == TScope::sc_Total ? _("total") : _("lokal");
}

const TSimpleUnit& TAreaResultModel::Unit() const { return UnitArea(); }

double TAreaResultModel::ItemValue(int col, int opt, TScope scope) const {
  return col == 1 ? OptionArea(opt, scope, kView) : 0;
}

TExplanation TAreaResultModel::ExplainCell(int col, int row) const {
  if (col != 1) return TResultGridModel::ExplainCell(col, row);
  return WithCellValue(ExplainArea(row, Scope(), kView), col, row);
}

// ---- TCumulativeDemandModel -----------------------------------------------------------

TRessourceKind TCumulativeDemandModel::KindOf(int col) { return static_cast<TRessourceKind>(col - kFirstKindColumn); }

void TCumulativeDemandModel::SetRessourceType(TRessourceType type) {
  FRessourceType = type;
  // Unit and values change: every heading and cell anew.
  Reset();
}

void TCumulativeDemandModel::SetDetailed(bool detailed) {
  // The product list is bound in both modes, so switching needs no new Bind; the number of columns
  // does change, which calls for a Reset.
  FDetailed = detailed;
  Reset();
}

// The 1 is the sum column: 7 bound resources give 8 columns in the detailed view, otherwise there
// is one column per resource kind beside the sum.
int TCumulativeDemandModel::ItemCount() const { return 1 + (FDetailed ? ProductCount() : kRessourceKindCount); }

TRessource* TCumulativeDemandModel::ColumnResource(int col) const {
  if (!FDetailed) return nullptr;
  // Columns before the first resource give a negative index, which Product answers with nullptr.
  return dynamic_cast<TRessource*>(Product(col - kFirstKindColumn));
}

QString TCumulativeDemandModel::ItemName(int col) const {
  if (col == kSumColumn) return _("Summe");
  // The range test protects KindOf, which turns a column into an enum value by subtraction without
  // checking it.
  if (col < kFirstKindColumn || col > ItemCount()) return {};
  if (!FDetailed) return ToQString(RenewableKindName(KindOf(col)));
  const TRessource* resource = ColumnResource(col);
  return resource ? ToQString(resource->GetName()) : QString();
}

QString TCumulativeDemandModel::ColumnHeading(int col) const {
  // The unit stands in the first heading alone, because the columns share it. That leaves the
  // second line of a resource column free for the kind of the resource.
  if (col == 0) return _("Option") + QLatin1Char('\n') + UnitLabel();
  const TRessource* resource = ColumnResource(col);
  if (col < kFirstKindColumn || !resource) return ItemName(col);
  return ItemName(col) + QLatin1Char('\n') + ToQString(RenewableKindName(resource->Kind()));
}

// The unit follows the resource type, which is why SetRessourceType resets the grid.
const TSimpleUnit& TCumulativeDemandModel::Unit() const { return CumulativeUnit(FRessourceType); }

std::vector<TBilanzProdukt*> TCumulativeDemandModel::ColumnProducts() const {
  return FilteredProducts({&TProductCollection::CountRessources, &TProductCollection::GetFilteredRessource});
}

double TCumulativeDemandModel::ItemValue(int col, int opt, TScope scope) const {
  // The sum comes from its own function and is not added up from the visible columns, so it does
  // not depend on the detailed switch.
  if (col == kSumColumn) return CumulativeSum(FRessourceType, scope, opt);
  if (!FDetailed) return CumulativeKindValue(FRessourceType, KindOf(col), scope, opt);
  const TRessource* resource = ColumnResource(col);
  return resource ? ResourceValue(*resource, FRessourceType, scope, opt) : 0;
}

TCompleteness TCumulativeDemandModel::ItemCompleteness(int col, int opt) const {
  if (col == kSumColumn) return CumulativeSumCompleteness(FRessourceType, opt);
  if (!FDetailed) return CumulativeKindCompleteness(FRessourceType, KindOf(col), opt);
  // A resource carries no completeness of its own.
  return ItemValue(col, opt, Scope()) != 0 ? TCompleteness::cpFull : TCompleteness::cpZero;
}

TExplanation TCumulativeDemandModel::ExplainCell(int col, int row) const {
  TExplanation explanation = TResultGridModel::ExplainCell(col, row);
  // The base explanation already carries the cell value, which is 0 outside the grid; such a cell
  // is returned without rows.
  if (col < kSumColumn || col > ItemCount() || row < 1 || row > OptionRows()) return explanation;
  std::vector<TDemandLine> lines;
  if (col == kSumColumn) {
    // The empty optional asks for lines without naming a kind, whereas a kind column passes its
    // own.
    lines = ResourceLines(FRessourceType, std::nullopt, Scope(), row);
  } else if (!FDetailed) {
    lines = ResourceLines(FRessourceType, KindOf(col), Scope(), row);
  } else if (const TRessource* resource = ColumnResource(col)) {
    // A single resource cannot be split further, so it is its own only line.
    lines.push_back({resource->GetName(), ResourceValue(*resource, FRessourceType, Scope(), row)});
  }
  for (const TDemandLine& line : lines) {
    TContribution part;
    part.Name = line.Name;
    part.Amount = line.Amount;
    explanation.Rows.push_back(std::move(part));
  }
  return explanation;
}

}  // namespace lirvo
